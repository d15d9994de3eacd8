/*
 * Passes links to Qt's desktop services and registers itself as the default opener through a
 * factory.
 */
#include "platform/ui/desktop_url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopUrlOpener::install()
{
    UrlOpener::setDefaultFactory([]() -> UrlOpener * { return new DesktopUrlOpener; });
}
