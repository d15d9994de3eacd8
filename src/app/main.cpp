#include "app/desktop_platform.h"
#include "app/zelto_application.h"
#include "core/clock.h"
#include "core/fonts.h"
#include "core/i18n/zelto_catalogs.h"
#include "screens/startup/startup_bootstrap.h"
#include "services/database/new_file_tables.h"

int main(int argc, char *argv[])
{
    // The catalogue and the system's font configuration are read while the time zone, the
    // toolkit and its platform are set up; the bundled faces are registered once the toolkit is.
    const ZeltoCatalogs::ReadAhead catalogue;
    fonts::SetUpAhead fontSetUp;
    core::resolveLocalTimeZone();
    new_file_tables::install();
    ZeltoApplication application(argc, argv);
    fontSetUp.applicationReady();
    ZeltoApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    ZeltoApplication::setOrganizationName(QStringLiteral("ZELTO"));
    DesktopPlatform platform;
    return ZeltoStartupBootstrap::run(application);
}
