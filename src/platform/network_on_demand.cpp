#include "platform/network_on_demand.h"

#include "core/errors.h"
#include "core/on_demand_library.h"
#include "platform/network/network_clients.h"

namespace network_on_demand {

namespace {

const OnDemandLibrary &library()
{
    static const OnDemandLibrary network(OnDemandLibrary::besideProgram(QStringLiteral("libzelto_network.so")));
    return network;
}

// The client that the library's entry (found by `entry`) makes; null, with the reason, when the
// library or the entry cannot be loaded.
template <class Make>
auto make(Make entry, QString *reason) -> decltype(entry()())
{
    try {
        return entry()();
    } catch (const core::Error &error) {
        if (reason)
            *reason = error.message();
        return nullptr;
    }
}

} // namespace

HttpClient *makeHttpClient(QString *reason)
{
    return make([] { return ZELTO_ON_DEMAND_FUNCTION(library(), zelto_make_http_client); }, reason);
}

WebImageLoader *makeImageLoader(QString *reason)
{
    return make([] { return ZELTO_ON_DEMAND_FUNCTION(library(), zelto_make_web_image_loader); }, reason);
}

} // namespace network_on_demand
