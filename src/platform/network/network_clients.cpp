/*
 * Carries out HTTP exchanges with Qt Network in two ways. The client's calls block: each builds
 * its own manager, waits in a local event loop until the reply finishes or a timer aborts it, and
 * then returns the result or throws. The image loader returns at once and reports later through
 * its callback, with the bytes or with an empty array when the image is refused or fails. The two
 * extern "C" functions at the end create these objects.
 */
#include "platform/network/network_clients.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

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

    // Hands the body to write piece by piece instead of collecting it. A write that returns false
    // ends the transfer, which is reported through stopped and not as a failure.
    Streamed download(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout,
                      const Writer &write) override
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = manager.get(request);
        // The reply keeps no more than one piece: each is handed on as soon as it is read.
        reply->setReadBufferSize(1 << 20);
        // Waiting in a loop of its own keeps the thread's events running, so other code may run
        // before this call returns.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        bool timedOut = false;
        Streamed streamed;
        const auto handOn = [&] {
            if (streamed.stopped)
                return;
            // A redirect's own body is not the file.
            const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (redirect.isValid())
                return;
            const QByteArray piece = reply->readAll();
            if (!piece.isEmpty() && !write(piece)) {
                // Set before the abort, so that no later signal, nor the last handOn after the
                // loop, reaches write again.
                streamed.stopped = true;
                reply->abort();
            }
        };
        // The loop is the context object of these connections and is destroyed before the manager
        // deletes the reply, so no lambda outlives the locals it captures by reference.
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, handOn);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The timer counts the whole exchange, not the pauses in it: a download that is still
        // receiving data is aborted when the time is up.
        timer.start(timeout);
        loop.exec();
        // Bytes may still be unread when finished ends the loop; this call hands them on.
        if (!streamed.stopped && !timedOut)
            handOn();
        reply->deleteLater();
        if (timedOut)
            throw Timeout("The request timed out after " + std::to_string(timeout.count() / 1000) + " seconds.");
        streamed.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An HTTP error such as 404 also sets error(), but its status makes it an answer for the
        // caller, so it is returned and not thrown.
        if (!streamed.stopped && reply->error() != QNetworkReply::NoError && streamed.status == 0)
            throw Failure(reply->errorString().toStdString());
        return streamed;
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
        // Deletion waits for an event loop or for the manager to go at return, so the reply can
        // still be read below.
        reply->deleteLater();
        // The division drops parts of a second: 2500 ms reads as 2 seconds.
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

class NetworkImageLoader : public WebImageLoader
{
public:
    void fetch(const QUrl &url, Done done) override
    {
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
            // A refused address is answered from the event loop too, so that done does not run
            // inside fetch.
            QTimer::singleShot(0, QCoreApplication::instance(), [done] { done({}); });
            return;
        }
        QNetworkRequest request(url);
        // Qt's transfer timeout counts time in which no bytes move, so a slow image that keeps
        // arriving is not cut off.
        request.setTransferTimeout(timeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = manager().get(request);
        // Shared because each connection below holds its own copy of answer; a plain bool would be
        // copied along and done could run twice.
        auto answered = std::make_shared<bool>(false);
        const auto answer = [answered, done](const QByteArray &bytes) {
            if (*answered)
                return;
            *answered = true;
            done(bytes);
        };
        // An answer larger than the limit is dropped as soon as it says so or outgrows it.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, answer](qint64 received, qint64 total) {
            // total is -1 while the size is unknown; then received alone decides.
            if (received > maxBytes || total > maxBytes) {
                // The empty answer comes first: abort() emits finished, whose handler answers too
                // and is then ignored.
                answer({});
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, answer] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Statuses 200 to 299 pass, while a 304 gives an empty answer. A reply without an HTTP
            // status passes if it has no error.
            if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
                answer({});
                return;
            }
            const QByteArray bytes = reply->readAll();
            answer(bytes.size() > maxBytes ? QByteArray() : bytes);
        });
    }

private:
    // Created at the first accepted address and then reused, so it belongs to the thread of that
    // fetch and can keep connections open between images.
    QNetworkAccessManager &manager()
    {
        if (!m_manager)
            m_manager = std::make_unique<QNetworkAccessManager>();
        return *m_manager;
    }

    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace

// C linkage keeps the name unmangled, so that it can be looked up by name. The caller owns the new
// object.
extern "C" HttpClient *zelto_make_http_client()
{
    return new NetworkHttpClient;
}

extern "C" WebImageLoader *zelto_make_web_image_loader()
{
    return new NetworkImageLoader;
}
