#include "platform/network_on_demand.h"

#include "core/errors.h"
#include "core/on_demand_library.h"

namespace network_on_demand {

namespace {

const OnDemandLibrary &library()
{
    static const OnDemandLibrary network(OnDemandLibrary::besideProgram(QStringLiteral("libzelto_network.so")));
    return network;
}

template <class Made>
Made *make(const char *entry, QString *reason)
{
    try {
        return library().function<Made *(*)()>(entry)();
    } catch (const core::Error &error) {
        if (reason)
            *reason = error.message();
        return nullptr;
    }
}

} // namespace

HttpClient *makeHttpClient(QString *reason)
{
    return make<HttpClient>("zelto_make_http_client", reason);
}

WebImageLoader *makeImageLoader(QString *reason)
{
    return make<WebImageLoader>("zelto_make_web_image_loader", reason);
}

} // namespace network_on_demand
