#include "platform/web_image.h"

#include "platform/network_on_demand.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Where the network library cannot be loaded, every image arrives empty.
class UnloadedImageLoader : public WebImageLoader
{
public:
    void fetch(const QUrl &, Done done) override
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [done] { done({}); });
    }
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
    // The network library is loaded with the first image asked for, not with the program.
    static WebImageLoader *const network = [] () -> WebImageLoader * {
        if (WebImageLoader *loader = network_on_demand::makeImageLoader(nullptr))
            return loader;
        return new UnloadedImageLoader;
    }();
    return *network;
}

void WebImageLoader::setInstance(WebImageLoader *loader)
{
    installed() = loader;
}
