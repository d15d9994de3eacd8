#pragma once

#include "models/accounting_period_summary.h"
#include "services/database/report_records.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;

// The eleven kinds of professional report, in menu order.
enum class ProfessionalReportKind {
    comprehensive,
    sales,
    purchases,
    inventory,
    receivables,
    supplierDebts,
    profitLoss,
    expenses,
    payments,
    wallets,
    customers,
};

namespace report_kind {
const QList<ProfessionalReportKind> &all();
// "comprehensive", "sales", … as the accounting centre names them.
QString key(ProfessionalReportKind kind);
std::optional<ProfessionalReportKind> fromKey(const QString &key);
// The Kurdish title of the kind (translated when drawn).
QString title(ProfessionalReportKind kind);
} // namespace report_kind

enum class ReportPreset { today, week, month, year, custom, all };

// The resolved period of one report; both bounds inclusive.
struct ReportWindow
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    QString label;
};

struct ReportMetric
{
    QString label;
    QString value;
};

struct ReportSection
{
    QString title;
    QStringList headers;
    QList<double> widths;
    QList<QStringList> rows;
    // Columns whose cells print as they stand: what the owner typed (names, numbers, notes) and
    // stored words already read in the document's language. Other cells are the program's own
    // texts, read in the document's language when drawn.
    QList<qsizetype> asTyped = {};
};

struct ReportDocument
{
    QString title;
    QString subtitle;
    QString storeName;
    QString storeLogo;
    QString reportId;
    QString periodLabel;
    QDateTime createdAt;
    QList<ReportMetric> metrics;
    QList<ReportSection> sections;
    QString note;
};

// What a report takes besides the records: language, rates and the business identity.
struct ReportContext
{
    QString language = QStringLiteral("ku");
    double usdRate = 1310;
    double tomanPerUsd = 0;
    QString shopName;
    QString logoData;
};

// Builds every professional report: the period, the document of a kind and its A4 PDF. It keeps
// nothing between calls and writes nothing.
class ProfessionalReportService
{
public:
    ProfessionalReportService() = delete;

    static inline const QString fileNamePrefix = QStringLiteral("ZELTO_Vizivoro_Report");

    static ReportPreset defaultPreset(ProfessionalReportKind kind);
    // Reads the clock; the label is in the given language.
    static ReportWindow _resolveWindow(ReportPreset preset, std::optional<QDate> from, std::optional<QDate> to,
                                       const QString &language);
    static bool _inWindow(const QDateTime &moment, const ReportWindow &window);

    // Summary and records of the window from the database, then the document.
    static ReportDocument build(DatabaseService &database, ProfessionalReportKind kind, const ReportContext &context,
                                const ReportWindow &window);
    static ReportDocument _buildReport(const AccountingPeriodSummary &summary, ProfessionalReportKind kind,
                                       const ReportRecords &records, const ReportContext &context,
                                       const ReportWindow &window);
    // The A4 PDF in the active interface language.
    static QByteArray _buildPdf(const ReportDocument &document);

    // "RPT-", the local time to the millisecond and a per-run sequence: unique within a run and
    // across runs.
    static QString _nextReportId();
    // The reducing credit and the open remainder of an invoice (0 for a voided one).
    static double _invoiceDue(const InvoiceRecord &invoice, double credit);
    // The base value of an amount in a purchase's currency.
    static double purchaseBase(const PurchaseRecord &purchase, double amount);
};
