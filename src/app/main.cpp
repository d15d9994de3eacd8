#include "app/screen_links.h"
#include "core/clock.h"
#include "app/zelto_application.h"
#include "platform/ui/qt_pdf_presenter.h"
#include "platform/keychain_secure_store.h"
#include "platform/ui/desktop_url_opener.h"
#include "platform/ui/file_dialog_image_picker.h"
#include "platform/ui/qt_file_dialogs.h"
#include "screens/startup/startup_bootstrap.h"
#include "services/database/new_file_tables.h"
#include "services/registry/industry_system_registry.h"

int main(int argc, char *argv[])
{
    core::resolveLocalTimeZone();
    new_file_tables::install();
    ZeltoApplication application(argc, argv);
    ZeltoApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    ZeltoApplication::setOrganizationName(QStringLiteral("ZELTO"));
    QtPdfPresenter pdfPresenter;
    PdfPresenter::install(&pdfPresenter);
    KeychainSecureStore secureStore(QStringLiteral("ZELTO Zuzozuva"), IndustrySystemRegistryService::keys(),
                                    KeychainSecureStore::defaultFallbackFile());
    SecureStore::setInstance(&secureStore);
    FileDialogImagePicker::install();
    QtFileDialogs::install();
    DesktopUrlOpener::install();
    installScreenLinks();
    return ZeltoStartupBootstrap::run(application);
}
