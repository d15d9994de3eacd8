#include "app/zelto_application.h"
#include "screens/startup/startup_bootstrap.h"

int main(int argc, char *argv[])
{
    ZeltoApplication application(argc, argv);
    ZeltoApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    ZeltoApplication::setOrganizationName(QStringLiteral("ZELTO"));
    return ZeltoStartupBootstrap::run(application);
}
