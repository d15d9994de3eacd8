#pragma once

#include "platform/keychain_secure_store.h"
#include "platform/ui/qt_pdf_presenter.h"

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
    QtPdfPresenter m_pdfPresenter;
    KeychainSecureStore m_secureStore;
};
