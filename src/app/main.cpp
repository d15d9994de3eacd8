#include "app/desktop_platform.h"
#include "app/start_ahead.h"
#include "app/zelto_application.h"
#include "core/clock.h"
#include "core/data_folder.h"
#include "core/fonts.h"
#include "screens/startup/startup_bootstrap.h"
#include "services/database/integrity_gate.h"
#include "services/database/new_file_tables.h"

int main(int argc, char *argv[])
{
    // While the time zone, the toolkit and its platform are set up: the translations' tables are
    // made, the system's font configuration is read and the data folder is chosen (its candidates
    // are named after the application); the bundled faces are registered once the toolkit is.
    const StartAhead ahead;
    fonts::SetUpAhead fontSetUp;
    ZeltoApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    ZeltoApplication::setOrganizationName(QStringLiteral("ZELTO"));
    // The file's pages are checked from the moment it is found, while it is opened.
    const database_desktop::ChooseAhead dataFolder(&integrity::checkPagesAhead);
    core::resolveLocalTimeZone();
    new_file_tables::install();
    ZeltoApplication application(argc, argv);
    fontSetUp.applicationReady();
    DesktopPlatform platform;
    return ZeltoStartupBootstrap::run(application);
}
