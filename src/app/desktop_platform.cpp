/*
 * Builds the desktop adapters and registers them with the interfaces through which other code
 * reaches them.
 */
#include "app/desktop_platform.h"

#include "app/screen_links.h"
#include "platform/ui/desktop_url_opener.h"
#include "platform/ui/file_dialog_image_picker.h"
#include "platform/ui/qt_file_dialogs.h"
#include "services/registry/industry_system_registry.h"

DesktopPlatform::DesktopPlatform()
    : m_secureStore(QStringLiteral("ZELTO Zuzozuva"), IndustrySystemRegistryService::keys(),
                    KeychainSecureStore::defaultFallbackFile())
{
    // Both calls take a member's address, so this object must outlive their use.
    PdfPresenter::install(&m_pdfPresenter);
    SecureStore::setInstance(&m_secureStore);
    FileDialogImagePicker::install();
    QtFileDialogs::install();
    DesktopUrlOpener::install();
    installScreenLinks();
}
