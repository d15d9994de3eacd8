#include "platform/ui/qt_pdf_presenter.h"
#include "screens/startup/startup_bootstrap.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZELTO Zuzozuva"));
    QApplication::setOrganizationName(QStringLiteral("ZELTO"));
    QtPdfPresenter pdfPresenter;
    PdfPresenter::install(&pdfPresenter);
    return ZeltoStartupBootstrap::run(application);
}
