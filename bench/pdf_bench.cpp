// Milliseconds per document: a 20-line invoice, a 500-row party statement and a report of 36,697
// rows drawn on threads and joined, plain and with sums in both currencies (wall time, and the
// CPU time of the whole process); and what writing a finished file's properties (information
// dictionary, subset names) costs on its own.
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/pdf_join.h"
#include "services/pdf/pdf_service.h"
#include "services/reports/professional_report_service.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

pdfdoc::InvoiceDocument invoice(int lines)
{
    pdfdoc::InvoiceDocument doc;
    doc.business.shopName = QStringLiteral("ZELTO Market");
    doc.business.address = QStringLiteral("هەولێر");
    doc.business.socialLine = QStringLiteral("wa: +964 750 123 4567");
    doc.language = InvoiceLanguage::kurdish;
    doc.invoiceNumber = QStringLiteral("INV-2026-000001");
    doc.invoiceDate = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
    for (int i = 0; i < lines; ++i) {
        pdfdoc::SaleLine line;
        line.product.id = i;
        line.product.name = QStringLiteral("کاڵای ژمارە %1").arg(i);
        line.qty = 1 + i % 3;
        line.unitPrice = 1000 * (i + 1);
        doc.items.append(line);
    }
    return doc;
}

void BM_Invoice20Lines(benchmark::State &state)
{
    const auto doc = invoice(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfService::buildInvoice(doc));
    state.SetLabel("ms per document");
}
BENCHMARK(BM_Invoice20Lines)->Unit(benchmark::kMillisecond);

void BM_Statement500Rows(benchmark::State &state)
{
    StatementRecords records;
    for (int i = 0; i < 500; ++i) {
        StatementRecords::Invoice row;
        row.id = i + 1;
        row.invoiceNo = QStringLiteral("INV-%1").arg(i + 1);
        row.customerId = 1;
        row.date = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).addSecs(3600LL * i);
        row.total = 10000 + i;
        row.currency = i % 2 ? QStringLiteral("USD") : QStringLiteral("IQD");
        row.exchangeRate = i % 2 ? 1310 : 1;
        records.invoices.append(row);
    }
    pdfdoc::CustomerParty customer;
    customer.id = 1;
    customer.name = QStringLiteral("ئاراس");
    for (auto _ : state)
        benchmark::DoNotOptimize(PartyStatementPdfService::buildCustomer(customer, InvoiceLanguage::kurdish, records,
                                                                         {QStringLiteral("ZELTO"), {}, {}}));
    state.SetLabel("ms per document");
}
BENCHMARK(BM_Statement500Rows)->Unit(benchmark::kMillisecond);

// A sales list of 36,697 rows in Kurdish, as the long reports of the large shop are; with
// `amounts`, its last column is a sum in both currencies ("38,000 دینار / 29.01 دولار"), as the
// sales report's are, whose slash comes from another face than the Arabic text around it.
ReportDocument longReport(bool amounts = false)
{
    ReportDocument doc;
    doc.title = QStringLiteral("ڕاپۆرتی گشتگیر");
    doc.storeName = QStringLiteral("Bench Market");
    doc.reportId = QStringLiteral("RPT-BENCH");
    doc.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    ReportSection section{QStringLiteral("لیستی فرۆشتن"),
                          {QStringLiteral("بەروار"), QStringLiteral("وەسڵ"), QStringLiteral("کڕیار"), QStringLiteral("کۆ")},
                          {1.0, 1.25, 1.9, 1.05},
                          {}};
    for (int i = 0; i < 36'697; ++i) {
        const int total = 1000 * (1 + i % 97);
        section.rows.append({QStringLiteral("07/03/2026"), QStringLiteral("INV-2026-%1").arg(i, 6, 10, QLatin1Char('0')),
                             QStringLiteral("ئاراس %1").arg(i % 500),
                             amounts ? QStringLiteral("%1 دینار / %2 دولار").arg(total).arg(total / 1310.0, 0, 'f', 2)
                                     : QString::number(1000 + i % 97)});
    }
    doc.sections = {section};
    return doc;
}

// The long report drawn on its threads and joined; the CPU column is the whole process's.
// Argument 1: with the sums in both currencies.
void BM_Report36697Rows(benchmark::State &state)
{
    const ReportDocument doc = longReport(state.range(0) == 1);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = ProfessionalReportService::_buildPdf(doc);
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
        // ZELTO_REPORT_PDF_DIR keeps the file, to compare renders between builds.
        if (const QString dir = qEnvironmentVariable("ZELTO_REPORT_PDF_DIR"); !dir.isEmpty()) {
            QFile file(QDir(dir).filePath(state.range(0) == 1 ? QStringLiteral("long_report_amounts.pdf")
                                                              : QStringLiteral("long_report.pdf")));
            if (file.open(QIODevice::WriteOnly))
                file.write(pdf);
        }
    }
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_Report36697Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The properties pass over a finished file: the 20-line invoice (argument 0) and the long report
// (argument 1).
void BM_DocumentProperties(benchmark::State &state)
{
    const QByteArray bytes = state.range(0) == 0 ? PdfService::buildInvoice(invoice(20))
                                                 : ProfessionalReportService::_buildPdf(longReport());
    const pdf::DocumentInfo info{QStringLiteral("Title"), QStringLiteral("Bench Market"), QStringLiteral("Subject"),
                                 QStringLiteral("Bench Market"), QStringLiteral("ZELTO Zuzozuva")};
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf::withDocumentInfo(bytes, info));
    state.counters["pdf_kb"] = double(bytes.size()) / 1024.0;
}
BENCHMARK(BM_DocumentProperties)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
