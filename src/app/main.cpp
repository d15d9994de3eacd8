#include "app/desktop_platform.h"
#include "app/zelto_application.h"
#include "core/clock.h"
#include "screens/startup/startup_bootstrap.h"
#include "services/database/new_file_tables.h"

int main(int argc, char *argv[])
{
    core::resolveLocalTimeZone();
    new_file_tables::install();
    ZeltoApplication application(argc, argv);
    ZeltoApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    ZeltoApplication::setOrganizationName(QStringLiteral("ZELTO"));
    DesktopPlatform platform;
    return ZeltoStartupBootstrap::run(application);
}
