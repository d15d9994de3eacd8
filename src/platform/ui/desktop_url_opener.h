#pragma once

#include "platform/http_client.h"

// Opens links with the desktop's default browser.
class DesktopUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
    static void install();
};
