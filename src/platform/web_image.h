#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

// Loads the bytes of an image named by a web address. fetch() answers exactly once, later, on the
// interface thread: with the bytes, or with empty bytes when nothing usable arrived (a failure, a
// timeout, an answer above maxBytes, or an address that is not http or https).
class WebImageLoader
{
public:
    using Done = std::function<void(const QByteArray &bytes)>;

    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    static constexpr int timeoutMs = 20000;

    virtual ~WebImageLoader() = default;
    virtual void fetch(const QUrl &url, Done done) = 0;

    // The loader of the process (the network one unless another was installed).
    static WebImageLoader &instance();
    static void setInstance(WebImageLoader *loader);
};
