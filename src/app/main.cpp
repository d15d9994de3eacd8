#include "app/zelto_application.h"
#include "platform/ui/qt_pdf_presenter.h"
#include "screens/startup/startup_bootstrap.h"

int main(int argc, char *argv[])
{
    ZeltoApplication application(argc, argv);
    ZeltoApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    ZeltoApplication::setOrganizationName(QStringLiteral("ZELTO"));
    QtPdfPresenter pdfPresenter;
    PdfPresenter::install(&pdfPresenter);
    return ZeltoStartupBootstrap::run(application);
}
