#pragma once

#include "platform/keychain_secure_store.h"
#include "platform/ui/pdf_presenter_on_demand.h"

// The desktop's adapters (PDF preview, secure store, pickers, dialogs, links) and the screen
// links, installed while this object lives. Made once the application object and its names
// exist.
class DesktopPlatform
{
public:
    DesktopPlatform();
    DesktopPlatform(const DesktopPlatform &) = delete;
    DesktopPlatform &operator=(const DesktopPlatform &) = delete;

private:
    OnDemandPdfPresenter m_pdfPresenter;
    KeychainSecureStore m_secureStore;
};
