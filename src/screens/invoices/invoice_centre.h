#pragma once

#include "models/audit_records.h"
#include "models/sales_records.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The figures, filters, search and summaries of the invoice centre, kept apart from the widgets.
// Every amount is in the base currency unless a name says otherwise.
namespace invoice_centre {

// An invoice has a remaining due only above this; the same bound makes the credited flag.
inline constexpr double kDueThreshold = 0.01;
// Binary rounding of cent amounts stays below this; a due of exactly 0.01 is not a due.
inline constexpr double kMoneyEpsilon = 1e-9;
inline constexpr int kSerialHitsShown = 6;
// A return or edit quantity counts only above this.
inline constexpr double kQuantityEpsilon = 0.0001;

inline const QColor kRed{0xFF, 0x62, 0x6B};
inline const QColor kOrange{0xF3, 0x9B, 0x32};
inline const QColor kGreen{0x35, 0xC9, 0x78};
inline const QColor kGold{0xD8, 0xA3, 0x3E};
inline const QColor kBlue{0x4B, 0x8F, 0xFF};

// The credit notes of one invoice, summed.
struct CreditSums
{
    double credited = 0;      // every credit note
    double balanceCredit = 0; // those that reduce the customer balance
    int count = 0;
};

// Credit-note sums per invoice id, built once from the credit-note list.
class CreditIndex
{
public:
    CreditIndex() = default;
    explicit CreditIndex(const QList<CreditNoteRecord> &notes);

    CreditSums sumsFor(const InvoiceRecord &invoice) const;
    double creditedFor(const InvoiceRecord &invoice) const { return sumsFor(invoice).credited; }
    double customerCreditFor(const InvoiceRecord &invoice) const { return sumsFor(invoice).balanceCredit; }
    bool hasCreditNotes(const InvoiceRecord &invoice) const { return sumsFor(invoice).count > 0; }

private:
    QHash<qint64, CreditSums> m_sums;
};

// What the list, the summary and the details sheet show of one invoice.
struct InvoiceFigures
{
    double total = 0;
    double paid = 0;
    double credited = 0;
    double balanceCredit = 0;
    double due = 0;           // max(total - paid - balance credit, 0)
    double net = 0;           // max(total - credited, 0)
    double collectedPart = 0; // paid within 0 .. max(total - balance credit, 0)
    bool hasDue = false;
    bool creditedFlag = false;
    bool hasCreditNotes = false;

    static InvoiceFigures of(const InvoiceRecord &invoice, const CreditSums &credits);
};

// The invoice's exchange rate, or 1 when it is not above 0.
double displayRate(const InvoiceRecord &invoice);
// The amount in the invoice currency with its base amount beside it (the card and sheet form).
QString invoiceMoney(const InvoiceRecord &invoice, double baseAmount);
// The same between a left-to-right isolate and its end, for amounts inside sentences.
QString isolatedMoney(const InvoiceRecord &invoice, double baseAmount);

enum class InvoiceFilter { all, paid, due, returned, voided };

struct FilterEntry
{
    InvoiceFilter filter;
    QString label;      // the Kurdish chip label, also the stored choice
    char16_t icon;      // 0: none
    QColor color;
    QString sheetEntry; // empty: not offered in the filter sheet
};

// The five filters in chip order.
const QList<FilterEntry> &filterTable();
const FilterEntry &filterEntry(InvoiceFilter filter);
// The sheet entries in their order: all, voided, paid, due.
QList<InvoiceFilter> filterSheetOrder();
bool passesFilter(InvoiceFilter filter, bool voided, const InvoiceFigures &figures);

// The query as the list uses it: trimmed and lower-cased.
QString normalizedQuery(const QString &typed);
// Number, customer name or payment method contains the (normalised) query.
bool matchesQuery(const InvoiceRecord &invoice, const QString &query);

struct InvoiceSummary
{
    int count = 0; // every invoice, voided ones included
    double netSales = 0;
    double collected = 0;
    double outstanding = 0;

    // collected / net sales within 0..1, 0 without sales.
    double ratio() const;
    int percent() const;
};

// The invoice list of the state with its figures and search keys, built once per reload so that
// each keystroke only scans prepared texts.
class InvoiceListIndex
{
public:
    void rebuild(const QList<InvoiceRecord> &invoices, const QList<CreditNoteRecord> &creditNotes);

    int size() const { return int(m_rows.size()); }
    const InvoiceRecord &invoice(int row) const { return m_invoices[row]; }
    const InvoiceFigures &figures(int row) const { return m_rows[size_t(row)].figures; }
    const CreditIndex &credits() const { return m_credits; }
    const InvoiceSummary &summary() const { return m_summary; }

    // Rows passing the filter and the typed query, in list order.
    QList<int> shownRows(InvoiceFilter filter, const QString &typedQuery) const;

private:
    struct Row
    {
        InvoiceFigures figures;
        QString number;
        QString customer;
        QString method;
    };
    QList<InvoiceRecord> m_invoices;
    std::vector<Row> m_rows;
    CreditIndex m_credits;
    InvoiceSummary m_summary;
    // The last answer: a query that holds the last one (a character typed on) can only match rows
    // that it matched, so only those are looked at again.
    struct LastShown
    {
        bool valid = false;
        InvoiceFilter filter = InvoiceFilter::all;
        QString query;
        QList<int> rows;
    };
    mutable LastShown m_last;
};

// ---- Display currency of the summary ----
QString currencyView(const QString &language, const QString &displayCurrency, double tomanPerUsd, double usdRate);
// False for TOMAN while no toman rate is set.
bool canChooseDisplayCurrency(const QString &code, double tomanPerUsd);

// ---- The invoice card ----
enum class CardBadge { voided, refund, due, paid };

struct CardPresentation
{
    QColor accent;
    QColor border;
    CardBadge badge = CardBadge::paid;
    double amount = 0;     // net when credited, else total
    QString statusText;    // translated
    bool statusRed = false;
    char16_t footerIcon = 0;
    QString footerText;    // translated
};

CardPresentation presentCard(const InvoiceRecord &invoice, const InvoiceFigures &figures);
// The translated badge text.
QString badgeText(CardBadge badge);
QColor badgeColor(CardBadge badge);
QString customerLabel(const InvoiceRecord &invoice);

// ---- Typed numbers ----
// Every "," removed and blanks trimmed; none when it does not read as a finite number.
std::optional<double> parseTypedNumber(const QString &typed);
// As above, 0 when unreadable.
double readTypedNumber(const QString &typed);

// ---- Quick payment ----
struct QuickPaymentStart
{
    double rate = 1;
    double due = 0;
    double dueInCurrency = 0;
    QString amountText;
};
QuickPaymentStart quickPaymentStart(const InvoiceRecord &invoice, const InvoiceFigures &figures);
// The base amount of a typed payment when it may be recorded (a wallet chosen, above 0, within
// the due + 0.01), else none.
std::optional<double> acceptedPaymentBase(const InvoiceRecord &invoice, const QString &typed, double due,
                                          bool walletChosen);

// ---- Audit history ----
struct AuditKind
{
    QColor color;
    char16_t icon;
    QString title; // Kurdish
};
AuditKind auditKind(const QString &action);
// "+1,500", "-1,500" or "0" for values within 0.0001 of 0.
QString auditEffectText(double value);
QString auditActor(const AdminActionLogRecord &entry);

// ---- Credit notes ----
struct ReturnLine
{
    SaleItem item;
    double returnable = 0;
    double chosen = 0;

    bool selected() const { return chosen > kQuantityEpsilon; }
};
// One line per invoice line of a saved product with something left to return; credited holds the
// quantity already credited per product id.
QList<ReturnLine> buildReturnLines(const QList<SaleItem> &lines, const QHash<qint64, double> &credited);
double clampReturnQuantity(double value, double returnable);
// Two decimals for a fractional quantity, none for a whole one, empty for 0.
QString quantityFieldText(double quantity);

struct ReturnSelection
{
    int lines = 0;
    double quantity = 0;
    double gross = 0; // base currency
};
ReturnSelection selectionOf(const QList<ReturnLine> &lines);
QList<CreditNoteItem> creditItemsOf(const QList<ReturnLine> &lines);

// The prediction under the reduce switch, in the invoice currency.
struct CreditImpact
{
    double credit = 0;
    double invoiceAfter = 0;
    double open = 0;
    double customerDebt = 0;
};
CreditImpact creditImpact(const InvoiceRecord &invoice, double grossBase, bool reduceBalance);

// ---- Editing ----
struct EditTotals
{
    double subtotal = 0;
    double discount = 0; // base, clamped to 0..subtotal
    double taxPercent = 0;
    double tax = 0;
    double total = 0;
};
// The figures of the invoice the editor would save: its lines and the lines it keeps as they are
// (products no longer in the active catalogue).
EditTotals editTotals(const QList<SaleItem> &lines, const QString &discountText, const QString &taxText,
                      const InvoiceRecord &invoice, const QList<SaleItem> &keptLines = {});
bool totalBelowPaid(const EditTotals &totals, double paid);
bool canSaveEdit(const QList<SaleItem> &lines, bool saving, const EditTotals &totals, double paid);
QString initialDiscountText(const InvoiceRecord &invoice);
QString initialTaxPercentText(const InvoiceRecord &invoice);
// Adds 1 to the first line of the product, else appends a new line at the sale price.
void addPickedProduct(QList<SaleItem> &lines, const Product &product);
// Products of the picker: with an id, matching the query, sorted by name.
QList<Product> pickerProducts(const QList<Product> &products, const QString &typedQuery);

// ---- Void and delete ----
bool canVoid(bool busy, bool confirmed, const QString &reason);
bool canDelete(bool busy, const QString &reason, const QString &confirmation, const QString &invoiceNo);
QString actorName(const QString &ownerName);

} // namespace invoice_centre
