#pragma once

#include "platform/http_client.h"
#include "platform/web_image.h"

// The library of the network clients (libzelto_network), with Qt Network. The program does not
// link it: network_on_demand loads it beside the program's libraries the first time an exchange
// or a web image is asked for, and makes its clients through these entries.
extern "C" HttpClient *zelto_make_http_client();
extern "C" WebImageLoader *zelto_make_web_image_loader();
