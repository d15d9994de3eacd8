#include "platform/web_image.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

class NetworkImageLoader : public WebImageLoader
{
public:
    void fetch(const QUrl &url, Done done) override
    {
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
            QTimer::singleShot(0, QCoreApplication::instance(), [done] { done({}); });
            return;
        }
        QNetworkRequest request(url);
        request.setTransferTimeout(timeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = manager().get(request);
        auto answered = std::make_shared<bool>(false);
        const auto answer = [answered, done](const QByteArray &bytes) {
            if (*answered)
                return;
            *answered = true;
            done(bytes);
        };
        // An answer larger than the limit is dropped as soon as it says so or outgrows it.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, answer](qint64 received, qint64 total) {
            if (received > maxBytes || total > maxBytes) {
                answer({});
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
                answer({});
                return;
            }
            const QByteArray bytes = reply->readAll();
            answer(bytes.size() > maxBytes ? QByteArray() : bytes);
        });
    }

private:
    QNetworkAccessManager &manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<QNetworkAccessManager>();
        return *m_manager;
    }

    std::unique_ptr<QNetworkAccessManager> m_manager;
};

WebImageLoader *&installed()
{
    static WebImageLoader *loader = nullptr;
    return loader;
}

} // namespace

WebImageLoader &WebImageLoader::instance()
{
    if (WebImageLoader *loader = installed())
        return *loader;
    static NetworkImageLoader network;
    return network;
}

void WebImageLoader::setInstance(WebImageLoader *loader)
{
    installed() = loader;
}
