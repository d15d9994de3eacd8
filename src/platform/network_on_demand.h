#pragma once

#include <QString>

class HttpClient;
class WebImageLoader;

// The network clients of libzelto_network (platform/network/network_clients), loaded from beside
// the program's libraries on first use so that the start loads neither it nor Qt Network. Each
// returns a new client, or null with the reason when the library cannot be loaded.
namespace network_on_demand {

HttpClient *makeHttpClient(QString *reason);
WebImageLoader *makeImageLoader(QString *reason);

} // namespace network_on_demand
