#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <utility>

// One HTTPS exchange. Calls wait (without blocking the event loop) for the whole response.
class HttpClient
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Response
    {
        int status = 0;
        QByteArray body;
        QString contentType;
    };

    // No complete answer in time.
    class Timeout : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };
    // Network or TLS failure, with the client's own text.
    class Failure : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~HttpClient() = default;
    virtual Response get(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout) = 0;
    virtual Response post(const QUrl &url, const Headers &headers, const QByteArray &body,
                          std::chrono::milliseconds timeout) = 0;
    virtual Response deleteResource(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout) = 0;

    // A GET whose body is handed to `write` piece by piece as it arrives and never held whole; the
    // response carries the status and an empty body. `write` answers false to stop the transfer
    // (the response then says `stopped`). A client that has no stream of its own hands over the
    // whole body at once. Usable on any thread; the calls of one exchange stay on its thread.
    using Writer = std::function<bool(const QByteArray &piece)>;
    struct Streamed
    {
        int status = 0;
        bool stopped = false;
    };
    virtual Streamed download(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout,
                              const Writer &write);

    // The client of the process (the network client unless another was installed).
    static HttpClient &instance();
    static void setInstance(HttpClient *client);
};

// Opens a URL in the default browser; false when it could not be opened.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;

    static UrlOpener &instance();
    static void setInstance(UrlOpener *opener);
    static void setDefaultFactory(UrlOpener *(*factory)());
};
