/*
 * Turns the accounting summary of a period and the records loaded for it into a ReportDocument
 * whose metrics and table cells are finished text. A caller resolves a preset to a window, then
 * build brings the ledger up to date, loads the records, in some cases on a second thread, and
 * passes everything to _buildReport, which fills the document in one switch over the kind. Builder
 * lives for a single document and keeps the formatting caches and the sections that several kinds
 * share. The kind table and the report sequence counter are the state shared between calls.
 */
#include "services/reports/professional_report_service.h"

#include "core/clock.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "models/invoice_rules.h"
#include "models/party_balances.h"
#include "models/statement_figures.h"
#include "services/database/database_service.h"
#include "services/reports/report_sources.h"

#include <QAtomicInteger>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <future>
#include <memory>

namespace {

// One row of the table below. The key is read as Latin-1 and compared exactly, while the title is
// UTF-8 and has to go through u8().
struct KindInfo
{
    ProfessionalReportKind kind;
    const char *key;
    const char *title;
};

// The order matters twice: all() returns the kinds in this order, and info() falls back to the
// first row, so comprehensive has to stay on top. A new kind needs a row here, or its key and
// title will read as those of the comprehensive report.
const KindInfo kKinds[] = {
    {ProfessionalReportKind::comprehensive, "comprehensive", "ڕاپۆرتی گشتی و کشف حساب"},
    {ProfessionalReportKind::sales, "sales", "کشف حسابی فرۆشتن"},
    {ProfessionalReportKind::purchases, "purchases", "کشف حسابی کڕین"},
    {ProfessionalReportKind::inventory, "inventory", "کشف حسابی کۆگا و کاڵا"},
    {ProfessionalReportKind::receivables, "receivables", "کشف حسابی قەرزی کڕیار"},
    {ProfessionalReportKind::supplierDebts, "supplierDebts", "کشف حسابی قەرزی دابینکەر"},
    {ProfessionalReportKind::profitLoss, "profitLoss", "ڕاپۆرتی قازانج و زەرەر"},
    {ProfessionalReportKind::expenses, "expenses", "کشف حسابی خەرجی"},
    {ProfessionalReportKind::payments, "payments", "کشف حسابی پارەدان"},
    {ProfessionalReportKind::wallets, "wallets", "کشف حسابی صندوق و والێت"},
    {ProfessionalReportKind::customers, "customers", "ڕاپۆرتی کڕیارەکان"},
};

// Linear search through the table. It returns a reference, which stays valid because the table has
// static storage.
const KindInfo &info(ProfessionalReportKind kind)
{
    for (const KindInfo &entry : kKinds) {
        if (entry.kind == kind)
            return entry;
    }
    return kKinds[0];
}

// The literals here hold Kurdish, Arabic, Persian and Turkish text as UTF-8 bytes, so a Latin-1
// conversion would garble them.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

QString count(qsizetype n)
{
    return QString::number(n);
}

using party_balance::effectiveRate;

QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// Last millisecond of the day, because _inWindow counts the end itself as inside. With midnight as
// the end, the records of the last day would fall out.
QDateTime dayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59, 999));
}

// One customer's standing. The count and the dues stay at zero for a customer without an id, so
// totalDebt is then the opening balance alone.
struct CustomerDebt
{
    Customer customer;
    int invoiceCount = 0;
    double invoiceDues = 0;
    double totalDebt = 0;
};

// One supplier's standing. Unlike CustomerDebt it keeps the opening part as a field, because
// payments tied to no purchase may already have settled some of it.
struct SupplierDebt
{
    Supplier supplier;
    int purchaseCount = 0;
    double purchaseDues = 0;
    double openingRemaining = 0;
    double totalDebt = 0;
};

// Gives one entry per customer record, including those who owe nothing, with the largest debt
// first. The dues come already summed per customer in the records, so no invoice is walked here.
QList<CustomerDebt> customerDebts(const ReportRecords &records)
{
    QList<CustomerDebt> debts;
    debts.reserve(records.customers.size());
    for (const Customer &customer : records.customers) {
        CustomerDebt debt;
        debt.customer = customer;
        if (customer.id) {
            // value() returns a default PartyDebt for a customer who has no entry, so a missing
            // key needs no test of its own.
            const ReportRecords::PartyDebt party = records.customerDebts.value(*customer.id);
            debt.invoiceCount = party.documentCount;
            debt.invoiceDues = party.documentDues;
        }
        debt.totalDebt = party_balance::customerOpeningBase(customer) + debt.invoiceDues;
        debts.append(debt);
    }
    // The stable sort leaves customers with equal debts in the order the records gave them, so the
    // same data prints the same list.
    std::stable_sort(debts.begin(), debts.end(),
                     [](const CustomerDebt &a, const CustomerDebt &b) { return a.totalDebt > b.totalDebt; });
    return debts;
}

// Works in two passes: payments without a purchase are first grouped by supplier, then each
// supplier's opening balance is settled against its own group. Grouping first avoids scanning the
// whole payment list once per supplier.
QList<SupplierDebt> supplierDebts(const ReportRecords &records)
{
    // Payments tied to no purchase, per supplier: the ones that settle its opening balance.
    QHash<qint64, QList<SupplierPaymentRecord>> loose;
    for (const SupplierPaymentRecord &payment : records.supplierPayments) {
        if (!payment.purchaseId)
            loose[payment.supplierId].append(payment);
    }
    QList<SupplierDebt> debts;
    debts.reserve(records.suppliers.size());
    for (const Supplier &supplier : records.suppliers) {
        SupplierDebt debt;
        debt.supplier = supplier;
        if (supplier.id) {
            const ReportRecords::PartyDebt party = records.supplierDebts.value(*supplier.id);
            debt.purchaseCount = party.documentCount;
            debt.purchaseDues = party.documentDues;
        }
        // Payments that name a purchase are left out of this list on purpose: counted here, they
        // would settle the opening balance with money meant for a purchase.
        const double opening = party_balance::supplierOpeningRemaining(
            supplier, supplier.id ? loose.value(*supplier.id) : QList<SupplierPaymentRecord>{});
        // The same function is called twice. With purchase dues of 0 it yields the opening part
        // alone, and with the real dues the full debt, so both columns follow one rule.
        debt.openingRemaining = party_balance::supplierDebt(supplier, opening, 0);
        debt.totalDebt = party_balance::supplierDebt(supplier, opening, debt.purchaseDues);
        debts.append(debt);
    }
    std::stable_sort(debts.begin(), debts.end(),
                     [](const SupplierDebt &a, const SupplierDebt &b) { return a.totalDebt > b.totalDebt; });
    return debts;
}

// Never returns an error for a missing wallet: no id gives a dash, and an id that matches no
// loaded wallet, say 7, gives "Wallet #7", so the payment or movement still shows where it points.
QString walletName(const ReportRecords &records, const std::optional<qint64> &walletId)
{
    if (!walletId)
        return QStringLiteral("—");
    for (const WalletAccount &wallet : records.wallets) {
        // Both sides are optionals. walletId holds a value by now, so a wallet without an id
        // cannot match.
        if (wallet.id == walletId)
            return wallet.name;
    }
    return QStringLiteral("Wallet #") + QString::number(*walletId);
}

// Marks the receiving side of a move between wallets, with or without a currency exchange. The
// wallets report uses it to keep such moves out of the incoming total.
bool isTransferIn(const QString &type)
{
    return type == QLatin1String("transfer_in") || type == QLatin1String("fx_in");
}

// Counterpart of isTransferIn for the paying side, used to keep transfers out of the outgoing
// total.
bool isTransferOut(const QString &type)
{
    return type == QLatin1String("transfer_out") || type == QLatin1String("fx_out");
}

// The document of one kind, filled section by section.
class Builder
{
public:
    // Stores references, not copies, so the summary, the records and the context must outlive the
    // Builder. In _buildReport they are the caller's arguments and do.
    Builder(const AccountingPeriodSummary &summary, const ReportRecords &records, const ReportContext &context)
        : s(summary)
        , r(records)
        , c(context)
    {
        // A pattern that shows no time of day writes a moment as its day.
        const QString pattern =
            GlobalMoneyRuntime::configured() ? GlobalMoneyRuntime::datePattern() : QStringLiteral("dd/MM/yyyy");
        // Case matters: "dd/MM/yyyy" has none of these letters since capital M is the month, so
        // days are cached, while "dd/MM HH:mm" contains H and m and is not. A quoted literal in
        // the pattern may match by chance, which costs the cache but never gives a wrong text.
        m_dayOnly = std::none_of(pattern.begin(), pattern.end(),
                                 [](QChar c) { return QStringView(u"hHmszaApPt").contains(c); });
    }

    // Long lists repeat days; each day is written once when the pattern shows days only. A moment
    // kept in UTC is written on its local day.
    QString dateOf(const QDateTime &stored) const
    {
        // The conversion has to come before the day is taken as a cache key. A moment at 22:30 UTC
        // is 01:30 of the next day at UTC+3, and keyed by its UTC day it would print the wrong
        // date.
        const QDateTime moment = stored.timeSpec() == Qt::LocalTime ? stored : stored.toLocalTime();
        if (!m_dayOnly)
            return format::dateText(moment);
        // The Julian day number is a compact key that differs for each calendar day. It can stand
        // for the moment only because m_dayOnly holds here.
        const qint64 day = moment.date().toJulianDay();
        auto it = m_dates.constFind(day);
        if (it != m_dates.constEnd())
            return it.value();
        const QString text = format::dateText(moment);
        m_dates.insert(day, text);
        return text;
    }

    // Long lists repeat amounts; each distinct amount (by its exact bits) is written once.
    QString dual(double amount) const
    {
        // Comparing bits instead of values keeps 0.0 and -0.0 as separate entries and lets a NaN
        // find its own entry, which == would never do.
        const quint64 key = std::bit_cast<quint64>(amount);
        auto it = m_dual.constFind(key);
        if (it != m_dual.constEnd())
            return it.value();
        // The text also depends on the rates and the language of the context. They are not part of
        // the key because they are fixed for the life of one Builder, so this cache must not be
        // shared between contexts.
        const QString text =
            format::localizedDualMoney(amount, c.usdRate, c.language, c.tomanPerUsd, QStringLiteral(" / "));
        m_dual.insert(key, text);
        return text;
    }
    // Writes money in the currency of the record with the record's own rate. Both vary from row to
    // row, so they belong to the cache key, unlike the context rates that dual() relies on.
    QString movementMoney(double amount, const QString &currency, double rate) const
    {
        MoneyKey key{std::bit_cast<quint64>(amount), std::bit_cast<quint64>(rate), currency};
        auto it = m_movement.constFind(key);
        if (it != m_movement.constEnd())
            return it.value();
        const QString text = format::transactionMoney(amount, currency, rate);
        m_movement.insert(key, text);
        return text;
    }
    // What is still owed on an invoice, given the credit recorded for it. An invoice without an
    // id, or without a credit entry, counts with a credit of 0. The sums and the table cells both
    // call this, so they agree.
    double due(const InvoiceRecord &invoice) const
    {
        return ProfessionalReportService::_invoiceDue(invoice, invoice.id ? r.invoiceCredits.value(*invoice.id) : 0);
    }
    // How an invoice is being paid, as its money stands: the method it reads with ("Credit" while
    // nothing was received); debt for what is still owed, beside the method of what was paid.
    QString paidBy(const InvoiceRecord &invoice) const
    {
        using ZeltoStoredWords::word::debt;
        const QString method = invoice_rules::paymentMethodOf(invoice).trimmed();
        // An invoice may carry either the stored debt word or the English "credit". Both already
        // say that money is owed, so the step below must not add the debt word a second time.
        const bool onCredit = method.compare(debt, Qt::CaseInsensitive) == 0
            || method.compare(QLatin1String("credit"), Qt::CaseInsensitive) == 0;
        QString stored = method;
        // With method "Cash", 40 paid and 60 due, this gives "Cash • " and the debt word; with
        // nothing paid and 100 due, the debt word alone; with 0.005 due, plain "Cash", since
        // remainders up to 0.01 count as settled.
        if (due(invoice) > 0.01 && !onCredit)
            stored = invoice.paid > 0.01 && !method.isEmpty() ? method + QStringLiteral(" • ") + debt : debt;
        return ZeltoStoredWords::forDocument(stored, c.language);
    }
    // A stored word (a method, a wallet kind, a movement type or title) in the document's language.
    QString stored(const QString &value) const
    {
        auto it = m_stored.constFind(value);
        if (it != m_stored.constEnd())
            return it.value();
        const QString text = ZeltoStoredWords::forDocument(value, c.language);
        m_stored.insert(value, text);
        return text;
    }
    // Each total goes through purchaseBase just as the cells of purchasesSection do, so the sum
    // matches the column it stands for.
    double purchasesTotal() const
    {
        double total = 0;
        for (const PurchaseRecord &p : r.purchases)
            total += ProfessionalReportService::purchaseBase(p, p.total);
        return total;
    }
    // Adds the same due() that the rows print. It walks the whole sales list, so callers that need
    // the figure more than once should keep it.
    double salesDue() const
    {
        double total = 0;
        for (const InvoiceRecord &invoice : r.sales)
            total += due(invoice);
        return total;
    }
    // Values stock at cost price, not sale price. A negative stock lowers the sum, as it does in
    // the inventory report, which uses the same product.
    double stockValue() const
    {
        double total = 0;
        for (const Product &p : r.products)
            total += p.stock * p.costPrice;
        return total;
    }

    // The shorter sales table with five columns, used inside the comprehensive report. Headers,
    // widths and row cells are matched by position, so a change to one has to be made in all
    // three.
    ReportSection salesSection(const QString &title) const
    {
        ReportSection section{title,
                              {u8("بەروار"), u8("وەسڵ [invoice column]"), u8("کڕیار"), u8("کۆ"), u8("ماوە")},
                              {1.0, 1.4, 2.4, 1.1, 1.1},
                              {}};
        section.rows.reserve(r.sales.size());
        for (const InvoiceRecord &invoice : r.sales)
            section.rows.append({dateOf(invoice.date), invoice.invoiceNo, stored(invoice.customerName),
                                 dual(invoice.total), dual(due(invoice))});
        // Zero-based column indexes: the invoice number and the customer name. They have to be
        // adjusted when a column is added or moved.
        section.asTyped = {1, 2};
        return section;
    }
    ReportSection purchasesSection(const QString &title) const
    {
        ReportSection section{title,
                              {u8("بەروار"), u8("پسوولە"), u8("دابینکەر"), u8("کۆ"), u8("ماوە")},
                              {1.0, 1.4, 2.4, 1.1, 1.1},
                              {}};
        for (const PurchaseRecord &p : r.purchases)
            section.rows.append({dateOf(p.date), p.referenceNo, stored(p.supplierName),
                                 dual(ProfessionalReportService::purchaseBase(p, p.total)),
                                 dual(ProfessionalReportService::purchaseBase(p, p.due()))});
        section.asTyped = {1, 2};
        return section;
    }
    // Amounts are written through movementMoney in each expense's own currency, unlike the sales
    // and purchase tables, which use dual(). Only the width of the title column is left to the
    // caller.
    ReportSection expensesSection(const QString &title, double titleWidth) const
    {
        ReportSection section{title,
                              {u8("بەروار"), u8("خەرجی"), u8("بڕ"), u8("تێبینی")},
                              {1.0, titleWidth, 1.1, 3.0},
                              {}};
        for (const ExpenseRecord &e : r.expenses)
            section.rows.append({dateOf(e.date), e.title, movementMoney(e.amount, e.currency, e.exchangeRate),
                                 e.note});
        return section;
    }

    // Borrowed from the caller of the constructor and valid only as long as those objects are.
    const AccountingPeriodSummary &s;
    const ReportRecords &r;
    const ReportContext &c;

private:
    // Identifies one formatted movement amount. 100 at rate 1 and 100 at rate 1500 are different
    // texts, and so is the same pair in another currency.
    struct MoneyKey
    {
        quint64 amount;
        quint64 rate;
        QString currency;
        bool operator==(const MoneyKey &) const = default;
        // Has to cover the same fields as the defaulted equality. A field added to the struct
        // joins the comparison by itself but has to be added to this hash by hand.
        friend size_t qHash(const MoneyKey &key, size_t seed = 0) { return qHashMulti(seed, key.amount, key.rate, key.currency); }
    };
    bool m_dayOnly = false;
    // The caches are mutable so that the const formatting methods can fill them. Nothing locks
    // them, so one Builder must stay on one thread, as the local one in _buildReport does.
    mutable QHash<qint64, QString> m_dates;
    mutable QHash<quint64, QString> m_dual;
    mutable QHash<MoneyKey, QString> m_movement;
    mutable QHash<QString, QString> m_stored;
};

// Shared by all reports of the process, which may be built on different threads, hence atomic. It
// starts at 0 with each run.
QAtomicInteger<int> reportSequence;

} // namespace

// The list is built once, on the first call, and the language makes that initialisation
// thread-safe. Later calls return the same list, so the reference stays valid.
const QList<ProfessionalReportKind> &report_kind::all()
{
    static const QList<ProfessionalReportKind> kinds = [] {
        QList<ProfessionalReportKind> list;
        for (const KindInfo &entry : kKinds)
            list.append(entry.kind);
        return list;
    }();
    return kinds;
}

QString report_kind::key(ProfessionalReportKind kind)
{
    return QString::fromLatin1(info(kind).key);
}

// Inverse of key(). The match is exact and case-sensitive, and unlike info() it reports an unknown
// key as nullopt instead of falling back to the comprehensive kind.
std::optional<ProfessionalReportKind> report_kind::fromKey(const QString &key)
{
    for (const KindInfo &entry : kKinds) {
        if (key == QLatin1String(entry.key))
            return entry.kind;
    }
    return std::nullopt;
}

QString report_kind::title(ProfessionalReportKind kind)
{
    return u8(info(kind).title);
}

// Reports on a standing position, such as stock, debts or the customer list, start from the whole
// history, since a month would cut off older debts. Reports on movements start from the current
// month, and so does a kind added without a case here.
ReportPreset ProfessionalReportService::defaultPreset(ProfessionalReportKind kind)
{
    switch (kind) {
    case ProfessionalReportKind::inventory:
    case ProfessionalReportKind::customers:
    case ProfessionalReportKind::receivables:
    case ProfessionalReportKind::supplierDebts:
        return ReportPreset::all;
    default:
        return ReportPreset::month;
    }
}

// Turns a preset into whole local days, with both ends included, and a label in the requested
// language. from and to are read for the custom preset alone. An empty start or end means no limit
// on that side.
ReportWindow ProfessionalReportService::_resolveWindow(ReportPreset preset, std::optional<QDate> from,
                                                       std::optional<QDate> to, const QString &language)
{
    // The clock is read once, so the bounds and the label describe the same day even when midnight
    // passes during the call.
    const QDateTime now = core::Clock::now();
    const QDate today = now.date();
    // The arguments go in the order Kurdish, Arabic, Persian, English, Turkish. All are plain
    // strings, so a swapped pair would compile and show the wrong language.
    const auto label = [&language](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        return ZeltoI18n::pick(u8(ku), u8(ar), u8(fa), u8(en), u8(tr), language);
    };
    const auto range = [](const QDate &a, const QDate &b) {
        return format::dateText(a) + QStringLiteral(" - ") + format::dateText(b);
    };
    ReportWindow window;
    switch (preset) {
    case ReportPreset::today:
        window.start = dayStart(today);
        window.end = dayEnd(today);
        window.label = label("ئەمڕۆ • ", "اليوم • ", "امروز • ", "Today • ",
                             "Bugün • ") + format::dateText(today);
        break;
    case ReportPreset::week: {
        // 518400 seconds are 6 days of 86400. Today is the seventh day, so on the 10th the window
        // runs from the 4th to the end of the 10th.
        window.start = dayStart(today).addSecs(-518400);
        window.end = dayEnd(today);
        window.label = label("7 ڕۆژی کۆتایی • ", "آخر 7 أيام • ", "7 روز گذشته • ", "Last 7 days • ",
                             "Son 7 gün • ")
            + range(window.start->date(), today);
        break;
    }
    case ReportPreset::month: {
        const QDate first(today.year(), today.month(), 1);
        // daysInMonth() covers months of different length, including February in leap years. The
        // window runs to the end of the month, not to today, so entries dated later this month are
        // included.
        const QDate last(today.year(), today.month(), today.daysInMonth());
        window.start = dayStart(first);
        window.end = dayEnd(last);
        window.label = label("ئەم مانگە • ", "هذا الشهر • ", "این ماه • ", "This month • ",
                             "Bu ay • ") + range(first, last);
        break;
    }
    case ReportPreset::year:
        window.start = dayStart(QDate(today.year(), 1, 1));
        window.end = dayEnd(QDate(today.year(), 12, 31));
        window.label = label("ئەم ساڵە • ", "هذه السنة • ", "امسال • ", "This year • ",
                             "Bu yıl • ") + QString::number(today.year());
        break;
    case ReportPreset::custom: {
        // A missing start means today, and a missing end means the same day as the start, so
        // giving only a start yields a single day.
        const QDate a = from.value_or(today);
        const QDate b = to.value_or(a);
        // Puts the days in order, so from the 20th to the 5th becomes the 5th to the 20th. Taken
        // as given, such a window would start after its end and match nothing.
        const QDate first = std::min(a, b);
        const QDate last = std::max(a, b);
        window.start = dayStart(first);
        window.end = dayEnd(last);
        window.label = label("ماوەی دیاریکراو • ", "فترة مخصصة • ", "بازه سفارشی • ", "Custom period • ",
                             "Özel dönem • ")
            + range(first, last);
        break;
    }
    case ReportPreset::all:
        // Both bounds stay empty, which is what makes build treat this as the whole history. The
        // date appears in the label only and does not limit the records.
        window.label = label("هەموو تۆمارەکان تا ", "كل السجلات حتى ", "همه رکوردها تا ", "All records through ",
                             "Bugüne kadar tüm kayıtlar • ")
            + format::dateText(today);
        break;
    }
    return window;
}

// Both ends belong to the window, and a missing bound lets everything through on its side. A
// window with no bounds therefore accepts any moment.
bool ProfessionalReportService::_inWindow(const QDateTime &moment, const ReportWindow &window)
{
    if (window.start && moment < *window.start)
        return false;
    if (window.end && moment > *window.end)
        return false;
    return true;
}

double ProfessionalReportService::_invoiceDue(const InvoiceRecord &invoice, double credit)
{
    return party_balance::invoiceDue(invoice, credit);
}

// The amount is passed apart from the purchase so that its total, its paid part and its due can
// each be put through the same rule.
double ProfessionalReportService::purchaseBase(const PurchaseRecord &purchase, double amount)
{
    return party_balance::purchaseBase(purchase, amount);
}

// Joins a prefix, the time down to the millisecond and a three-digit sequence. The sequence is
// what separates two reports made within the same millisecond.
QString ProfessionalReportService::_nextReportId()
{
    // fetchAndAdd returns the value before the increment, so the 8th report of a run gets 007 and
    // the 1008th gets 007 again; by then the time part differs. Relaxed order is enough because
    // the counter guards no other data.
    const int sequence = reportSequence.fetchAndAddRelaxed(1) % 1000;
    return QStringLiteral("RPT-") + core::Clock::now().toString(QStringLiteral("yyyyMMddHHmmsszzz"))
        + QStringLiteral("%1").arg(sequence, 3, 10, QLatin1Char('0'));
}

// Chooses how the data is read and leaves the content to _buildReport. There are three routes:
// records alone, summary and records one after the other on this connection, or both at once with
// the records on a reader.
ReportDocument ProfessionalReportService::build(DatabaseService &database, ProfessionalReportKind kind,
                                                const ReportContext &context, const ReportWindow &window)
{
    // The record loaders take days, while the summary takes exact moments. The two agree because
    // _resolveWindow makes windows that begin and end on day boundaries.
    const std::optional<QDate> firstDay = window.start ? std::optional(window.start->date()) : std::nullopt;
    const std::optional<QDate> lastDay = window.end ? std::optional(window.end->date()) : std::nullopt;
    // Once the ledger is current, summing a window of it only reads: the records are read meanwhile
    // on a reader connection of their own, or after it here when the file cannot be shared now. The
    // whole history is summed from kept totals, too quickly to be worth a second connection.
    database.ensureAccountingLedgerCurrent();
    // Only the comprehensive, the profit and loss and the sales reports print figures of the
    // summary; the others read their records alone, a long window's sales in halves on this
    // connection and a reader.
    if (kind != ProfessionalReportKind::comprehensive && kind != ProfessionalReportKind::profitLoss
        && kind != ProfessionalReportKind::sales) {
        // Stays null when halves are not wanted, and load then receives a null second connection.
        // Held in a local so that the connection outlives the load call below.
        const std::shared_ptr<DatabaseService> second =
            report_sources::readsInHalves(kind, firstDay, lastDay) ? database.openReader() : nullptr;
        // The empty summary is acceptable only because the cases of these kinds never print a
        // figure from it. A kind that starts to do so must be added to the condition above, or it
        // would show the figures of an empty summary.
        return _buildReport(AccountingPeriodSummary{}, kind,
                            report_sources::load(database, kind, firstDay, lastDay, second.get()), context, window);
    }
    const std::shared_ptr<DatabaseService> reader =
        window.start || window.end ? database.openReader() : std::unique_ptr<DatabaseService>();
    // Reached for a window without bounds, and also when openReader gave no connection. Everything
    // then runs in sequence on the caller's connection.
    if (!reader) {
        const AccountingPeriodSummary summary = database.getAccountingPeriodSummary(window.start, window.end);
        return _buildReport(summary, kind, report_sources::load(database, kind, firstDay, lastDay), context, window);
    }
    // A long window's sales are read in two halves, on this reader and one more.
    const std::shared_ptr<DatabaseService> second =
        report_sources::readsInHalves(kind, firstDay, lastDay) ? database.openReader() : nullptr;
    // The comprehensive report's other records are read here after the summary, while the sales
    // are still being read.
    const bool comprehensive = kind == ProfessionalReportKind::comprehensive;
    // The launch policy forces a thread of its own; a deferred task would run only at get() and
    // lose the overlap. The lambda copies both shared pointers, so the connections live as long as
    // the task, and it does not touch the caller's database. For the comprehensive report it loads
    // as if the kind were sales.
    std::future<ReportRecords> records =
        std::async(std::launch::async, [reader, second, kind = comprehensive ? ProfessionalReportKind::sales : kind,
                                        firstDay, lastDay] {
            return report_sources::load(*reader, kind, firstDay, lastDay, second.get());
        });
    // Should the summary fail, the reading is waited for before the error leaves.
    const AccountingPeriodSummary summary = database.getAccountingPeriodSummary(window.start, window.end);
    // Runs on the caller's connection, after the summary, while the task uses its own readers, so
    // the two never share a connection.
    ReportRecords rest = comprehensive ? report_sources::loadComprehensiveRest(database, firstDay, lastDay) : ReportRecords{};
    // Waits for the task and rethrows here whatever the loading threw. It comes after the work on
    // this connection, since waiting earlier would make the reads sequential again.
    ReportRecords all = records.get();
    // Only here do the sales and the remaining records become one set. rest is moved from and must
    // not be used after this.
    if (comprehensive)
        report_sources::addComprehensiveRest(all, std::move(rest));
    return _buildReport(summary, kind, all, context, window);
}

// Fills the header fields, then one switch case per kind sets subtitle, metrics and sections. It
// reads no database; apart from the clock and the report sequence, it depends on its arguments
// alone.
ReportDocument ProfessionalReportService::_buildReport(const AccountingPeriodSummary &summary,
                                                       ProfessionalReportKind kind, const ReportRecords &records,
                                                       const ReportContext &context, const ReportWindow &window)
{
    const Builder b(summary, records, context);
    ReportDocument doc;
    doc.title = report_kind::title(kind);
    doc.storeName = context.shopName;
    doc.storeLogo = context.logoData;
    doc.reportId = _nextReportId();
    doc.periodLabel = window.label;
    doc.createdAt = core::Clock::now();

    // The ledger figures that the statement cases combine. With R 1000, S 100 and C 500, net sales
    // R - S are 900 and gross profit R - S - C is 400.
    const double R = summary.revenue;
    const double S = summary.salesReturns;
    const double C = summary.costOfGoodsSold;
    const double E = statement_figures::expenses(summary);
    const double O = summary.otherIncome;
    // Taken from the summary instead of being worked out again from the figures above, so the net
    // result has a single source.
    const double N = summary.netProfit();
    // A result of exactly zero is called a profit. The label carries the sign, which is why the
    // metrics pair it with std::abs(N): a result of -250 shows as a loss of 250.
    const auto profitLabel = [N] { return N >= 0 ? u8("قازانج") : u8("زەرەر"); };
    // Same test for the table rows, but those print N with its sign.
    const auto netLabel = [N] { return N >= 0 ? u8("قازانجی پاک") : u8("زەرەری پاک"); };

    switch (kind) {
    case ProfessionalReportKind::comprehensive: {
        doc.subtitle = u8("یەک PDF بۆ فرۆشتن، کڕین، قەرز، خەرجی، قازانج و صندوق");
        // Each of these walks a whole list, so they are worked out once and used in both the
        // metrics and the table.
        const double P = b.purchasesTotal();
        const double D = b.salesDue();
        const double V = b.stockValue();
        doc.metrics = {{u8("فرۆشتنی پاک"), b.dual(R - S)}, {u8("کڕین"), b.dual(P)},
                       {QStringLiteral("COGS"), b.dual(C)},  {u8("خەرجی کردار"), b.dual(E)},
                       {profitLabel(), b.dual(std::abs(N))}, {u8("قەرزی کڕیار"), b.dual(D)},
                       {u8("بەهای کۆگا"), b.dual(V)}};
        ReportSection summarySection{u8("پوختەی دارایی"), {u8("بەش"), u8("بڕ"), u8("ژمارە / دۆخ")}, {2.5, 1.7, 2.3}, {}};
        // Money from the ledger summary stands beside counts taken from the loaded records.
        // Purchases appear for information: the gross profit row subtracts the cost of goods sold,
        // not what was bought.
        summarySection.rows = {
            {u8("فرۆشتنی گشتی"), b.dual(R), count(records.sales.size()) + u8(" وەسڵ")},
            {u8("گەڕاندنەوە"), b.dual(S), count(records.creditNoteCount) + QStringLiteral(" Credit")},
            {u8("فرۆشتنی پاک"), b.dual(R - S), u8("دوای گەڕاندنەوە")},
            {QStringLiteral("COGS"), b.dual(C), u8("تێچووی کاڵای فرۆشراو")},
            {u8("قازانجی گشتی"), b.dual(R - S - C), u8("فرۆشتنی پاک - COGS")},
            {u8("کڕین"), b.dual(P), count(records.purchases.size()) + u8(" پسوولە")},
            {u8("خەرجی"), b.dual(E), u8("خەرجی کردار و خەرجی تر")},
            {netLabel(), b.dual(N), N >= 0 ? QStringLiteral("POSITIVE") : QStringLiteral("NEGATIVE")},
            {u8("قەرزی کڕیار"), b.dual(D), u8("ماوەی وەسڵەکان")},
            {u8("بەهای کۆگای ئێستا"), b.dual(V), count(records.products.size()) + u8(" کاڵا")},
        };
        doc.sections = {summarySection, b.salesSection(u8("فرۆشتن")), b.purchasesSection(u8("کڕین")),
                        b.expensesSection(u8("خەرجییە تۆمارکراوەکان"), 2.0)};
        break;
    }
    case ProfessionalReportKind::sales: {
        doc.subtitle = u8("وردەکاری وەسڵەکان، پارەی وەرگیراو و قەرزی ماوە");
        // Sales as the statements count them, net of tax and of returns, and named so: the table's
        // totals are the invoices' own, tax included.
        double paid = 0;
        // Received money is added up from the invoices themselves, like the due beside it, while
        // net sales come from the summary. The metrics therefore need not add up to one another.
        for (const InvoiceRecord &invoice : records.sales)
            paid += invoice.paid;
        doc.metrics = {{u8("فرۆشتنی پاک"), b.dual(statement_figures::netSales(summary))},
                       {u8("وەرگیراو"), b.dual(paid)},
                       {u8("ماوە"), b.dual(b.salesDue())},
                       {u8("ژمارەی وەسڵ [count]"), count(records.sales.size())}};
        // Seven columns against the five of salesSection: the received amount and the way of
        // paying are added, so the two tables are kept apart.
        ReportSection section{u8("لیستی فرۆشتن"),
                              {u8("بەروار"), u8("وەسڵ [invoice column]"), u8("کڕیار"), u8("کۆ"), u8("وەرگیراو"), u8("ماوە"), u8("پارەدان")},
                              {1.0, 1.25, 1.9, 1.05, 1.05, 1.05, 1.15},
                              {}};
        section.rows.reserve(records.sales.size());
        for (const InvoiceRecord &invoice : records.sales)
            section.rows.append({b.dateOf(invoice.date), invoice.invoiceNo, b.stored(invoice.customerName),
                                 b.dual(invoice.total), b.dual(invoice.paid), b.dual(b.due(invoice)),
                                 b.paidBy(invoice)});
        // Invoice number, customer and way of paying. Column 6 holds text that paidBy has already
        // put into the document's language.
        section.asTyped = {1, 2, 6};
        doc.sections = {section};
        break;
    }
    case ProfessionalReportKind::profitLoss: {
        doc.subtitle = u8("پوختەی داهات، گەڕاندنەوە، خەرجی و ئەنجامی کارکردن");
        doc.note = u8("تێبینی ژمێریاری: ئەم ڕاپۆرتە ڕاستەوخۆ لە ledger ـی دوو-لایەنەوەیە؛ کڕینی کۆگا وەک Inventory "
                      "تۆمار دەکرێت و تەنها COGS ـی کاڵای فرۆشراو لە قازانج کەم دەکرێتەوە.");
        doc.metrics = {{u8("فرۆشتنی پاک"), b.dual(R - S)},
                       {u8("تێچووی کاڵای فرۆشراو"), b.dual(C)},
                       {u8("قازانجی گشتی"), b.dual(R - S - C)},
                       {u8("خەرجی کردار"), b.dual(E)},
                       {profitLabel(), b.dual(std::abs(N))}};
        ReportSection section{u8("پوختەی قازانج و زەرەر"), {u8("بەش"), u8("بڕ"), u8("تێبینی")}, {2.2, 1.4, 3.3}, {}};
        // Deductions are shown by a "- " put before a positive figure, so returns of 100 read as
        // minus 100. A negative figure would carry both signs.
        section.rows = {
            {u8("فرۆشتنی گشتی"), b.dual(R), u8("کۆی وەسڵە چالاکەکان")},
            {u8("گەڕاندنەوە / Credit"), QStringLiteral("- ") + b.dual(S), u8("کەمکراوەتەوە لە فرۆشتن")},
            {u8("فرۆشتنی پاک"), b.dual(R - S), u8("فرۆشتن دوای گەڕاندنەوە")},
            {u8("تێچووی کاڵای فرۆشراو (COGS)"), QStringLiteral("- ") + b.dual(C), u8("تێچووی مێژوویی کاڵای فرۆشراو")},
            {u8("قازانجی گشتی"), b.dual(R - S - C), u8("فرۆشتنی پاک - COGS")},
        };
        // Other income gets a row only when it differs from zero by more than rounding noise, in
        // either direction. The rows that follow are appended one by one so that this one can fall
        // between gross profit and expenses.
        if (std::abs(O) > 0.0001)
            section.rows.append({u8("داهاتی تر"), b.dual(O), u8("داهاتی نا-فرۆشتن")});
        section.rows.append({u8("خەرجی کردار"), QStringLiteral("- ") + b.dual(E), u8("خەرجی کردار و خەرجی تر")});
        section.rows.append({netLabel(), b.dual(N), u8("قازانجی گشتی + داهاتی تر - خەرجی")});
        // Placed after the net result because it takes no part in it: bought stock is an asset
        // until it is sold, and then it counts through the cost of goods sold.
        section.rows.append({u8("کڕینی کۆگا"), b.dual(b.purchasesTotal()),
                             u8("زانیاری سەرمایە/کۆگا؛ لە قازانجی کردار کەم نەکراوەتەوە")});
        doc.sections = {section};
        if (!records.expenses.isEmpty())
            doc.sections.append(b.expensesSection(u8("وردەکاری خەرجییەکان"), 2.1));
        // More than one section means that the expenses were just added, so last() is that table.
        // Its widths are set again, with four values for its four columns; the summary table has
        // three and must not receive them.
        if (doc.sections.size() > 1)
            doc.sections.last().widths = {1.0, 2.1, 1.0, 3.0};
        break;
    }
    case ProfessionalReportKind::payments: {
        doc.subtitle = u8("وەرگرتنی پارە، کڕیار، وەسڵ و شێوازی پارەدان");
        double total = 0;
        // Amounts are added as stored, without a rate, and the sum is written by dual(). The
        // currency and rate of a payment affect only how its own row is written.
        for (const PaymentRecord &p : records.payments)
            total += p.amount;
        const qsizetype n = records.payments.size();
        // An empty list prints a plain 0 as the average instead of dividing by zero. Three
        // payments with a sum of 900 give 300.
        doc.metrics = {{u8("کۆی وەرگیراو"), b.dual(total)},
                       {u8("ژمارەی پارەدان"), count(n)},
                       {u8("ناوەندی پارەدان"), n > 0 ? b.dual(total / double(n)) : QStringLiteral("0")}};
        ReportSection section{u8("مێژووی پارەدان"),
                              {u8("بەروار"), u8("کڕیار"), u8("وەسڵ [invoice column]"), u8("بڕ"), u8("شێواز"), QStringLiteral("Reference")},
                              {1.0, 2.0, 1.3, 1.0, 1.2, 1.4},
                              {}};
        for (const PaymentRecord &p : records.payments)
            section.rows.append({b.dateOf(p.date), b.stored(p.customerName), p.invoiceNo,
                                 b.movementMoney(p.amount, p.currency, p.exchangeRate), b.stored(p.method), p.reference});
        section.asTyped = {1, 2, 4, 5};
        doc.sections = {section};
        break;
    }
    case ProfessionalReportKind::receivables:
    case ProfessionalReportKind::customers: {
        // Both kinds start from the same debts and totals. They differ in the order of the metrics
        // and in the columns, where one breaks the debt down and the other shows the address.
        const QList<CustomerDebt> debts = customerDebts(records);
        double total = 0;
        int indebted = 0;
        for (const CustomerDebt &d : debts) {
            total += d.totalDebt;
            // A debt up to 0.01 is treated as settled and its customer is not counted, though it
            // still enters the total. A negative balance lowers the total in the same way.
            if (d.totalDebt > 0.01)
                ++indebted;
        }
        if (kind == ProfessionalReportKind::receivables) {
            doc.subtitle = u8("قەرزی ماوەی هەر کڕیار بە جیاوازی");
            doc.metrics = {{u8("کۆی قەرز"), b.dual(total)},
                           {u8("کڕیاری قەرزدار"), count(indebted)},
                           {u8("هەموو کڕیار"), count(debts.size())}};
            ReportSection section{u8("قەرزی کڕیاران"),
                                  {u8("کڕیار"), u8("تەلەفۆن"), u8("باڵانسی سەرەتا"), u8("وەسڵ [invoice count column]"), u8("قەرزی وەسڵ"), u8("کۆی قەرز")},
                                  {2.0, 1.35, 1.2, 0.75, 1.15, 1.15},
                                  {}};
            // The opening balance is asked for again with the function customerDebts used, so the
            // columns add up: an opening of 200 and dues of 300 give the 500 in the last one.
            for (const CustomerDebt &d : debts)
                section.rows.append({d.customer.name, d.customer.phone, b.dual(party_balance::customerOpeningBase(d.customer)),
                                     count(d.invoiceCount), b.dual(d.invoiceDues), b.dual(d.totalDebt)});
            section.asTyped = {0, 1};
            doc.sections = {section};
        } else {
            doc.subtitle = u8("زانیاری کڕیار، ژمارەی وەسڵ و باڵانسی ماوە");
            doc.metrics = {{u8("هەموو کڕیار"), count(debts.size())},
                           {u8("کڕیاری قەرزدار"), count(indebted)},
                           {u8("کۆی قەرز"), b.dual(total)}};
            ReportSection section{u8("لیستی کڕیاران"),
                                  {u8("کڕیار"), u8("تەلەفۆن"), u8("ناونیشان"), u8("وەسڵ [invoice count column]"), u8("باڵانس")},
                                  {2.0, 1.4, 2.3, 0.8, 1.2},
                                  {}};
            for (const CustomerDebt &d : debts)
                section.rows.append({d.customer.name, d.customer.phone, d.customer.address, count(d.invoiceCount),
                                     b.dual(d.totalDebt)});
            section.asTyped = {0, 1, 2};
            doc.sections = {section};
        }
        break;
    }
    case ProfessionalReportKind::purchases: {
        doc.subtitle = u8("کڕینەکان، دابینکەر، پارەدراو و قەرزی ماوە");
        double total = 0, paid = 0, due = 0;
        // Each figure is converted per purchase before it is added, since amounts of different
        // purchases need not share a currency. The rows below repeat the same calls, so the
        // metrics equal the column sums.
        for (const PurchaseRecord &p : records.purchases) {
            total += purchaseBase(p, p.total);
            paid += purchaseBase(p, p.paid);
            due += purchaseBase(p, p.due());
        }
        doc.metrics = {{u8("کۆی کڕین"), b.dual(total)},
                       {u8("پارەدراو"), b.dual(paid)},
                       {u8("قەرزی دابینکەر"), b.dual(due)},
                       {u8("ژمارەی پسوولە"), count(records.purchases.size())}};
        ReportSection section{u8("لیستی کڕین"),
                              {u8("بەروار"), u8("پسوولە"), u8("دابینکەر"), u8("کۆ"), u8("پارەدراو"), u8("ماوە"), u8("شێواز")},
                              {1.0, 1.25, 1.8, 1.0, 1.0, 1.0, 1.15},
                              {}};
        for (const PurchaseRecord &p : records.purchases)
            section.rows.append({b.dateOf(p.date), p.referenceNo, b.stored(p.supplierName), b.dual(purchaseBase(p, p.total)),
                                 b.dual(purchaseBase(p, p.paid)), b.dual(purchaseBase(p, p.due())),
                                 b.stored(p.paymentMethod)});
        section.asTyped = {1, 2, 6};
        doc.sections = {section};
        break;
    }
    case ProfessionalReportKind::supplierDebts: {
        doc.subtitle = u8("قەرزی ماوەی دابینکەر و شەریکەکان");
        const QList<SupplierDebt> debts = supplierDebts(records);
        // paidTotal covers the payments in the records whether or not they name a purchase,
        // whereas supplierDebts used only those without one for the opening balance.
        double total = 0, paidTotal = 0;
        int indebted = 0;
        for (const SupplierDebt &d : debts) {
            total += d.totalDebt;
            if (d.totalDebt > 0.01)
                ++indebted;
        }
        // The records hold what was paid with each purchase beside the later payments.
        for (const SupplierPaymentRecord &p : records.supplierPayments)
            paidTotal += p.amount;
        doc.metrics = {{u8("کۆی قەرز"), b.dual(total)},
                       {u8("دابینکەری قەرزدار"), count(indebted)},
                       {u8("هەموو دابینکەر"), count(debts.size())},
                       {u8("پارەدانی تۆمارکراو"), b.dual(paidTotal)}};
        ReportSection debtsSection{u8("قەرزی دابینکەران"),
                                   {u8("دابینکەر"), u8("تەلەفۆن"), u8("باڵانسی سەرەتا"), u8("کڕین"), u8("ماوەی کڕین"), u8("کۆی قەرز")},
                                   {2.0, 1.3, 1.2, 0.75, 1.15, 1.15},
                                   {}};
        for (const SupplierDebt &d : debts)
            debtsSection.rows.append({d.supplier.name, d.supplier.phone, b.dual(d.openingRemaining),
                                      count(d.purchaseCount), b.dual(d.purchaseDues), b.dual(d.totalDebt)});
        debtsSection.asTyped = {0, 1};
        ReportSection paymentsSection{u8("مێژووی پارەدان بۆ فرۆشیاران"),
                                      {u8("بەروار"), u8("فرۆشیار"), u8("پسوولە"), u8("بڕ"), u8("شێواز"), u8("والێت"),
                                       QStringLiteral("Reference")},
                                      {1.0, 1.8, 1.3, 1.0, 1.0, 1.25, 1.5},
                                      {}};
        // A payment without a purchase number gets a translated "Opening / General" in that
        // column, so the cell is not blank. The wallet name goes through stored() because it may
        // be one of the stored words.
        for (const SupplierPaymentRecord &p : records.supplierPayments)
            paymentsSection.rows.append(
                {b.dateOf(p.date), b.stored(p.supplierName),
                 p.purchaseNo.isEmpty() ? ZeltoI18n::translateFor(context.language, QStringLiteral("Opening / General"))
                                        : p.purchaseNo,
                 b.movementMoney(p.amount, p.currency, p.exchangeRate), b.stored(p.method),
                 b.stored(walletName(records, p.walletId)),
                 p.reference});
        paymentsSection.asTyped = {1, 2, 4, 5, 6};
        doc.sections = {debtsSection, paymentsSection};
        break;
    }
    case ProfessionalReportKind::inventory: {
        doc.subtitle = u8("Snapshot ـی ئێستای کۆگا، بەها، نرخ و کەمماوەکان");
        doc.note = u8("ئەم ڕاپۆرتە Snapshot ـی دۆخی ئێستای کۆگایە و بەرواری دروستکردن لە سەرەوە تۆمار کراوە.");
        // The records are const, so the sort needs a list of its own. QList shares its data until
        // begin() is called on this copy, and the caller's order stays untouched.
        QList<Product> products = records.products;
        // Compares by character code and with case, so "B" comes before "a". Products with the
        // same name keep the order of the records.
        std::stable_sort(products.begin(), products.end(),
                         [](const Product &a, const Product &b) { return QString::compare(a.name, b.name) < 0; });
        double cost = 0, sale = 0;
        int low = 0;
        for (const Product &p : products) {
            cost += p.stock * p.costPrice;
            sale += p.stock * p.salePrice;
            // The minimum itself counts as low: with a minimum of 5, a stock of 5 is counted and 6
            // is not. A product with no stock and a minimum of 0 is counted too.
            if (p.stock <= p.minStock)
                ++low;
        }
        doc.metrics = {{u8("ژمارەی کاڵا"), count(products.size())},
                       {u8("بەهای کۆگا / کڕین"), b.dual(cost)},
                       {u8("بەهای فرۆشتن"), b.dual(sale)},
                       {u8("کەمماوە"), count(low)}};
        ReportSection section{u8("لیستی کۆگا"),
                              {QStringLiteral("SKU"), u8("کاڵا"), u8("گرووپ"), u8("ستۆک"), u8("نرخی کڕین"), u8("نرخی فرۆشتن"),
                               u8("بەهای کۆگا")},
                              {1.25, 2.1, 1.25, 0.75, 1.0, 1.0, 1.15},
                              {}};
        section.rows.reserve(products.size());
        for (const Product &p : products)
            section.rows.append({p.sku, p.name, b.stored(p.category), format::money(p.stock), b.dual(p.costPrice),
                                 b.dual(p.salePrice), b.dual(p.stock * p.costPrice)});
        section.asTyped = {0, 1, 2};
        doc.sections = {section};
        break;
    }
    case ProfessionalReportKind::expenses: {
        doc.subtitle = u8("هەموو خەرجییەکان بە بەروار و سەرچاوەی تۆمار");
        double total = 0;
        for (const ExpenseRecord &e : records.expenses)
            total += e.amount;
        const qsizetype n = records.expenses.size();
        doc.metrics = {{u8("کۆی خەرجی"), b.dual(total)},
                       {u8("ژمارەی تۆمار"), count(n)},
                       {u8("ناوەندی خەرجی"), n > 0 ? b.dual(total / double(n)) : QStringLiteral("0")}};
        doc.sections = {b.expensesSection(u8("لیستی خەرجی"), 2.1)};
        break;
    }
    case ProfessionalReportKind::wallets: {
        doc.subtitle = u8("هاتوو، دەرچوو، گواستنەوە و دۆخی صندوقەکان");
        // Ids of the wallets in use. They decide which movements enter the totals and the history;
        // the balances table further down lists inactive wallets as well.
        QSet<qint64> active;
        for (const WalletAccount &w : records.wallets) {
            if (w.isActive && w.id)
                active.insert(*w.id);
        }
        double balance = 0, incoming = 0, outgoing = 0;
        // These balances come ready in the records and are added as they are, without the filter
        // on active wallets that the movements go through.
        for (double value : records.walletHistoricalBaseBalances)
            balance += value;
        // Pointers into records.movements avoid copying each movement. They stay valid because the
        // records are const and outlive this call.
        QList<const WalletTransaction *> moves;
        for (const WalletTransaction &t : records.movements) {
            if (!active.contains(t.walletId))
                continue;
            moves.append(&t);
            // Transfers stay in the history and in the count but not in these sums, since money
            // moved between wallets is neither earned nor spent. A sale of 500, then 200 sent as
            // transfer_out and received as transfer_in, gives 500 incoming, 0 outgoing and 3
            // movements.
            if (t.amount > 0 && !isTransferIn(t.type))
                incoming += t.amount;
            else if (t.amount < 0 && !isTransferOut(t.type))
                outgoing += -t.amount;
        }
        doc.metrics = {{u8("باڵانسی ئێستا"), b.dual(balance)},
                       {u8("هاتوو"), b.dual(incoming)},
                       {u8("دەرچوو"), b.dual(outgoing)},
                       {u8("مامەڵە"), count(moves.size())}};
        ReportSection balances{u8("باڵانسی صندوقەکان"),
                               {u8("صندوق / والێت"), u8("جۆر"), u8("دەستپێک"), u8("باڵانسی ئێستا")},
                               {2.5, 1.4, 1.4, 1.4},
                               {}};
        for (const WalletAccount &w : records.wallets) {
            // Wallet balances are multiplied by the rate first, because movementMoney is given the
            // amount together with the rate that relates it to the wallet's currency. An opening
            // balance of 100 at a rate of 1500 goes in as 150000 with 1500. The current balance
            // uses the same opening rate.
            const double rate = effectiveRate(w.openingExchangeRate);
            const double current = w.id ? records.walletBalances.value(*w.id) : 0;
            balances.rows.append({b.stored(w.name), b.stored(w.kind), b.movementMoney(w.openingBalance * rate, w.currency, rate),
                                  b.movementMoney(current * rate, w.currency, rate)});
        }
        balances.asTyped = {0, 1};
        ReportSection history{u8("مێژووی مامەڵەی والێت"),
                              {u8("بەروار"), u8("والێت"), u8("جۆر"), u8("ناونیشان"), u8("بڕ"), QStringLiteral("Reference")},
                              {1.0, 1.6, 1.0, 1.8, 1.0, 1.5},
                              {}};
        history.rows.reserve(moves.size());
        // Unlike the balances above, movement amounts are passed on without multiplying, each with
        // its own currency and rate.
        for (const WalletTransaction *t : moves)
            history.rows.append({b.dateOf(t->date), b.stored(walletName(records, t->walletId)), b.stored(t->type),
                                 b.stored(t->title),
                                 b.movementMoney(t->amount, t->currency, t->exchangeRate), t->reference});
        history.asTyped = {1, 2, 5};
        doc.sections = {balances, history};
        break;
    }
    }
    return doc;
}
