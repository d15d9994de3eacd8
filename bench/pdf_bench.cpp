// Milliseconds per document: a 20-line invoice and a 500-row party statement.
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/pdf_service.h"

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
