/*
 * Takes one report from period choice to preview in a single blocking call. The sheet runs its own
 * event loop, so the page can be destroyed while it is open; later steps go through a guarded
 * pointer and stop quietly once the page is gone. A standard exception from building, rendering or
 * previewing ends as a message on the page.
 */
#include "screens/reports/professional_report_open.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/common/document_inputs.h"
#include "screens/reports/report_period_sheet.h"
#include "services/pdf/pdf_service.h"
#include "widgets/message_bar.h"

#include <QPointer>

void openProfessionalReport(QWidget *context, ProfessionalReportKind kind, AppState &state)
{
    if (!context)
        return;
    QPointer<QWidget> page(context);
    // Declared outside the inner scope so it outlives the sheet, which is destroyed before the
    // report is built. Dismissing the sheet returns early, so the dereference below finds a value.
    std::optional<ReportWindow> window;
    {
        ReportPeriodSheet sheet(kind, state.language(), context->window());
        if (sheet.exec() != QDialog::Accepted || !page)
            return;
        window = ProfessionalReportService::_resolveWindow(sheet.preset(), sheet.fromDate(), sheet.toDate(),
                                                           state.language());
    }
    try {
        const ReportDocument document
            = ProfessionalReportService::build(state.database, kind, document_inputs::reportContext(state), *window);
        const QByteArray bytes = ProfessionalReportService::_buildPdf(document);
        // Checked again before the page is handed on as the preview's parent.
        if (!page)
            return;
        PdfService::previewBytes(page, bytes, document.reportId, document.title,
                                 ProfessionalReportService::fileNamePrefix);
    } catch (const std::exception &error) {
        if (!page)
            return;
        const QString prefix = ZeltoI18n::pick(QStringLiteral("دروستکردنی ڕاپۆرت سەرکەوتوو نەبوو: "),
                                               QStringLiteral("تعذر إنشاء التقرير: "), QStringLiteral("گزارش ایجاد نشد: "),
                                               QStringLiteral("Could not create the report: "), QStringLiteral("Rapor oluşturulamadı: "), state.language());
        MessageBar::showRaw(page, prefix + ZeltoServiceMessages::shown(error), true);
    }
}
