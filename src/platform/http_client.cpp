#include "platform/http_client.h"

#include "platform/network_on_demand.h"

namespace {

// Where the network library cannot be loaded, every exchange fails with the reason.
class UnloadedHttpClient : public HttpClient
{
public:
    explicit UnloadedHttpClient(QString reason) : m_reason(std::move(reason)) { }
    Response get(const QUrl &, const Headers &, std::chrono::milliseconds) override { throw Failure(m_reason.toStdString()); }
    Response post(const QUrl &, const Headers &, const QByteArray &, std::chrono::milliseconds) override
    {
        throw Failure(m_reason.toStdString());
    }
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override
    {
        throw Failure(m_reason.toStdString());
    }

private:
    QString m_reason;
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

// Default for clients without a stream of their own: the whole body is fetched with get() and
// passed on in one piece, so exceptions from get() reach the caller.
HttpClient::Streamed HttpClient::download(const QUrl &url, const Headers &headers, std::chrono::milliseconds timeout,
                                          const Writer &write)
{
    const Response response = get(url, headers, timeout);
    Streamed streamed;
    streamed.status = response.status;
    // An empty body never reaches the writer and so never counts as stopped.
    streamed.stopped = !response.body.isEmpty() && !write(response.body);
    return streamed;
}

HttpClient &HttpClient::instance()
{
    if (installedClient())
        return *installedClient();
    // The network library is loaded with the first exchange, not with the program.
    static HttpClient *const network = [] () -> HttpClient * {
        QString reason;
        if (HttpClient *client = network_on_demand::makeHttpClient(&reason))
            return client;
        // The static keeps this result too, so a failed load is not tried again while the process
        // runs.
        return new UnloadedHttpClient(reason);
    }();
    return *network;
}

void HttpClient::setInstance(HttpClient *client)
{
    installedClient() = client;
}

UrlOpener &UrlOpener::instance()
{
    if (installedOpener())
        return *installedOpener();
    // The factory is read once, on the first call with no opener installed, so it must be
    // registered before that.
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
