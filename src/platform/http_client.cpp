#include "platform/http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

class NetworkHttpClient : public HttpClient
{
public:
    Response get(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout) override
    {
        return run(QByteArrayLiteral("GET"), url, headers, {}, timeout);
    }
    Response post(const QUrl &url, const Headers &headers, const QByteArray &body,
                  std::chrono::milliseconds timeout) override
    {
        return run(QByteArrayLiteral("POST"), url, headers, body, timeout);
    }
    Response deleteResource(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout) override
    {
        return run(QByteArrayLiteral("DELETE"), url, headers, {}, timeout);
    }

private:
    Response run(const QByteArray &verb, const QUrl &url, const Headers &headers, const QByteArray &body,
                 std::chrono::milliseconds timeout)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        timer.start(timeout);
        loop.exec();
        reply->deleteLater();
        if (timedOut)
            throw Timeout("The request timed out after " + std::to_string(timeout.count() / 1000) + " seconds.");
        Response response;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.body = reply->readAll();
        response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (reply->error() != QNetworkReply::NoError && response.status == 0)
            throw Failure(reply->errorString().toStdString());
        return response;
    }
};

class NoUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &) override { return false; }
};

HttpClient *&installedClient()
{
    static HttpClient *client = nullptr;
    return client;
}

UrlOpener *&installedOpener()
{
    static UrlOpener *opener = nullptr;
    return opener;
}

UrlOpener *(*&openerFactory())()
{
    static UrlOpener *(*factory)() = nullptr;
    return factory;
}

} // namespace

HttpClient &HttpClient::instance()
{
    if (installedClient())
        return *installedClient();
    static NetworkHttpClient network;
    return network;
}

void HttpClient::setInstance(HttpClient *client)
{
    installedClient() = client;
}

UrlOpener &UrlOpener::instance()
{
    if (installedOpener())
        return *installedOpener();
    static UrlOpener *fallback = openerFactory() ? openerFactory()() : new NoUrlOpener;
    return *fallback;
}

void UrlOpener::setInstance(UrlOpener *opener)
{
    installedOpener() = opener;
}

void UrlOpener::setDefaultFactory(UrlOpener *(*factory)())
{
    openerFactory() = factory;
}
