/*
 * Computes what the invoice screens show and decides what they allow, without touching a widget or
 * the database. Credit notes are first summed per invoice; those sums and the invoice give its
 * figures, and the figures drive filters, summary and card. InvoiceListIndex keeps this prepared
 * for the whole list: rebuild must run after each change of invoices or credit notes, and
 * shownRows then answers from the prepared rows and remembers its last answer. The remaining
 * functions turn typed text into amounts, check them, and prepare payments, returns, edits, voids
 * and deletes. Amounts are converted between base and invoice currency at displayRate, so that
 * what is shown and what is accepted use one rate.
 */
#include "screens/invoices/invoice_centre.h"

#include "core/number_checks.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "models/invoice_rules.h"
#include "models/party_balances.h"

#include <algorithm>
#include <cmath>

namespace invoice_centre {

namespace glyphs {
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t pendingActions = 0xf1bb;
constexpr char16_t assignmentReturn = 0xe860;
constexpr char16_t block = 0xe14b;
constexpr char16_t priority = 0xe645;
constexpr char16_t verified = 0xef76;
constexpr char16_t deleteForever = 0xe92b;
constexpr char16_t restore = 0xe8b3;
} // namespace glyphs

// The first note of an invoice creates its zeroed sums and later ones add to them. Notes of 50 and
// 30, of which only the first reduces the customer balance, give credited 80, balanceCredit 50 and
// count 2.
CreditIndex::CreditIndex(const QList<CreditNoteRecord> &notes)
{
    m_sums.reserve(notes.size());
    for (const CreditNoteRecord &note : notes) {
        CreditSums &sums = m_sums[note.invoiceId];
        sums.credited += note.amount;
        if (note.reduceCustomerBalance)
            sums.balanceCredit += note.amount;
        ++sums.count;
    }
}

// An invoice without an id, or one without notes, gets zero sums; value() reads without adding an
// entry to the hash.
CreditSums CreditIndex::sumsFor(const InvoiceRecord &invoice) const
{
    return invoice.id ? m_sums.value(*invoice.id) : CreditSums{};
}

// Keeps two credit sums apart: net falls by every note, while due and collectedPart look only at
// the notes that reduce the balance. With total 100, paid 30 and credits of 40, of which 25 reduce
// the balance, due is 45, net 60 and collectedPart 30.
InvoiceFigures InvoiceFigures::of(const InvoiceRecord &invoice, const CreditSums &credits)
{
    InvoiceFigures f;
    f.total = invoice.total;
    f.paid = invoice.paid;
    f.credited = credits.credited;
    f.balanceCredit = credits.balanceCredit;
    f.due = party_balance::invoiceRemainder(invoice, credits.balanceCredit);
    f.net = std::max(invoice.total - credits.credited, 0.0);
    // The inner max keeps the upper bound at 0 or more, as std::clamp requires. With total 100 and
    // a balance credit of 25, a paid amount of 90 counts as 75.
    f.collectedPart = std::clamp(invoice.paid, 0.0, std::max(invoice.total - credits.balanceCredit, 0.0));
    f.hasDue = f.due > kDueThreshold + kMoneyEpsilon;
    f.creditedFlag = credits.credited > kDueThreshold + kMoneyEpsilon;
    f.hasCreditNotes = credits.count > 0;
    return f;
}

double displayRate(const InvoiceRecord &invoice)
{
    return invoice.exchangeRate > 0 ? invoice.exchangeRate : 1.0;
}

QString invoiceMoney(const InvoiceRecord &invoice, double baseAmount)
{
    return format::transactionMoney(baseAmount, invoice.currency, displayRate(invoice));
}

// Built on the first call and kept for the life of the program, so references to its entries stay
// valid. The empty last text of the returned filter goes with filterSheetOrder, which leaves that
// filter out.
const QList<FilterEntry> &filterTable()
{
    static const QList<FilterEntry> table = {
        {InvoiceFilter::all, ZELTO_I18N("هەموو"), 0, kGold, ZELTO_I18N("هەموو وەسڵەکان")},
        {InvoiceFilter::paid, ZELTO_I18N("پارەدراو"), glyphs::checkCircle, kGreen, ZELTO_I18N("تەنها پارەدراوەکان")},
        {InvoiceFilter::due, ZELTO_I18N("ماوە"), glyphs::pendingActions, kRed, ZELTO_I18N("تەنها وەسڵە ماوەکان")},
        {InvoiceFilter::returned, ZELTO_I18N("گەڕاوەکان"), glyphs::assignmentReturn, kOrange, QString()},
        {InvoiceFilter::voided, ZELTO_I18N("ڕەشکراوەکان"), glyphs::block, kRed,
         ZELTO_I18N("تەنها وەسڵە ڕەشکراوەکان")},
    };
    return table;
}

// The search result is dereferenced without a check, so every InvoiceFilter value needs its row in
// filterTable; a new filter has to be added there as well.
const FilterEntry &filterEntry(InvoiceFilter filter)
{
    const QList<FilterEntry> &table = filterTable();
    return *std::find_if(table.begin(), table.end(), [filter](const FilterEntry &entry) { return entry.filter == filter; });
}

QList<InvoiceFilter> filterSheetOrder()
{
    return {InvoiceFilter::all, InvoiceFilter::voided, InvoiceFilter::paid, InvoiceFilter::due};
}

// The voided state is settled before the figures are looked at: a voided invoice passes only the
// voided filter, not even "all". The others may overlap, as an invoice with credit notes and no
// due passes both paid and returned.
bool passesFilter(InvoiceFilter filter, bool voided, const InvoiceFigures &figures)
{
    if (filter == InvoiceFilter::voided)
        return voided;
    if (voided)
        return false;
    switch (filter) {
    case InvoiceFilter::all: return true;
    case InvoiceFilter::paid: return !figures.hasDue;
    case InvoiceFilter::due: return figures.hasDue;
    case InvoiceFilter::returned: return figures.hasCreditNotes;
    // Already answered above; the case is listed so that the switch names every filter.
    case InvoiceFilter::voided: break;
    }
    return false;
}

QString normalizedQuery(const QString &typed)
{
    return typed.trimmed().toLower();
}

// Expects a query from normalizedQuery, because only the invoice texts are lower-cased here; a
// capital letter in the query would never match. An empty query matches every invoice.
bool matchesQuery(const InvoiceRecord &invoice, const QString &query)
{
    if (query.isEmpty())
        return true;
    return invoice.invoiceNo.toLower().contains(query) || invoice.customerName.toLower().contains(query)
        || invoice_rules::paymentMethodOf(invoice).toLower().contains(query);
}

// The clamp matters because the two sums treat credits differently: a credit that leaves the
// customer balance alone lowers net sales but not the collected part, so collected can exceed net
// sales.
double InvoiceSummary::ratio() const
{
    return netSales > 0 ? std::clamp(collected / netSales, 0.0, 1.0) : 0.0;
}

// Rounds to the nearest whole number, so a ratio of 0.996 already reads 100.
int InvoiceSummary::percent() const
{
    return int(std::lround(ratio() * 100));
}

// Row i of m_rows always describes m_invoices[i], so both are filled in the same order and no
// invoice is skipped. Voided invoices keep their row and count in the summary, but add nothing to
// its amounts.
void InvoiceListIndex::rebuild(const QList<InvoiceRecord> &invoices, const QList<CreditNoteRecord> &creditNotes)
{
    m_invoices = invoices;
    // The remembered answer holds row numbers of the previous list, which would point at other
    // invoices or past the end of the new one.
    m_last = {};
    // Must come before the loop, which reads the credit sums of each invoice.
    m_credits = CreditIndex(creditNotes);
    m_rows.clear();
    m_rows.reserve(size_t(invoices.size()));
    m_summary = InvoiceSummary{};
    m_summary.count = int(invoices.size());
    for (const InvoiceRecord &invoice : invoices) {
        Row row;
        row.figures = InvoiceFigures::of(invoice, m_credits.sumsFor(invoice));
        row.number = invoice.invoiceNo.toLower();
        row.customer = invoice.customerName.toLower();
        row.method = invoice_rules::paymentMethodOf(invoice).toLower();
        if (!invoice.isVoided) {
            m_summary.netSales += row.figures.net;
            m_summary.collected += row.figures.collectedPart;
            m_summary.outstanding += row.figures.due;
        }
        m_rows.push_back(std::move(row));
    }
}

// Tests the filter first and then the texts that rebuild lower-cased. Although const, it replaces
// m_last on the way, so calls must not run at the same time on several threads.
QList<int> InvoiceListIndex::shownRows(InvoiceFilter filter, const QString &typedQuery) const
{
    const QString query = normalizedQuery(typedQuery);
    const auto passes = [&](int i) {
        const Row &row = m_rows[size_t(i)];
        return passesFilter(filter, m_invoices[i].isVoided, row.figures)
            && (query.isEmpty() || row.number.contains(query) || row.customer.contains(query)
                || row.method.contains(query));
    };
    QList<int> shown;
    // After "ab", typing "abc" tests only the rows found for "ab". Going back to "a", or changing
    // the filter, scans the whole list again. An empty last query is contained in any query, so
    // the first typed character already starts from the remembered rows.
    if (m_last.valid && m_last.filter == filter && query.contains(m_last.query)) {
        if (query == m_last.query)
            return m_last.rows;
        for (const int i : std::as_const(m_last.rows))
            if (passes(i))
                shown.append(i);
    } else {
        for (int i = 0; i < size(); ++i)
            if (passes(i))
                shown.append(i);
    }
    m_last = {true, filter, query, shown};
    return shown;
}

// Keeps the chosen currency if the language offers it. Otherwise it takes the local currency of
// the language, but only with a rate above 0, and falls back to USD.
QString currencyView(const QString &language, const QString &displayCurrency, double tomanPerUsd, double usdRate)
{
    if (format::commercialCurrenciesForLanguage(language).contains(displayCurrency))
        return displayCurrency;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    return format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0 ? local : QStringLiteral("USD");
}

// Written as !(rate > 0) so that a rate that is not a number also counts as not set.
bool canChooseDisplayCurrency(const QString &code, double tomanPerUsd)
{
    return !(code == QLatin1String("TOMAN") && !(tomanPerUsd > 0));
}

// An amount inside a sentence keeps its own left-to-right order in right-to-left text.
QString isolatedMoney(const InvoiceRecord &invoice, double baseAmount)
{
    // U+2066 opens the isolate and U+2069 closes it; both are needed, or the direction would run
    // on into the words that follow.
    return QChar(0x2066) + invoiceMoney(invoice, baseAmount) + QChar(0x2069);
}

// Accent, badge and footer follow one order of precedence: voided, credited, due, paid. The status
// text skips the credited step, so an invoice that is both credited and due carries the refund
// badge and still states what remains. Keep the chains in step when a state is added.
CardPresentation presentCard(const InvoiceRecord &invoice, const InvoiceFigures &f)
{
    CardPresentation card;
    const bool voided = invoice.isVoided;
    card.accent = voided ? kRed : f.creditedFlag ? kOrange : f.hasDue ? kRed : kGold;
    // The border depends on the due alone, so it can differ from the accent of a voided or
    // credited card.
    card.border = f.hasDue ? kRed : kGold;
    card.badge = voided ? CardBadge::voided : f.creditedFlag ? CardBadge::refund : f.hasDue ? CardBadge::due : CardBadge::paid;
    card.amount = f.creditedFlag ? f.net : f.total;
    if (voided)
        card.statusText = tr_(QStringLiteral("ڕەشکراوەتەوە"));
    else if (!f.hasDue)
        card.statusText = tr_(QStringLiteral("تەواو پارەدراوە"));
    else
        card.statusText = tr_(QStringLiteral("ماوە: ")) + isolatedMoney(invoice, f.due);
    card.statusRed = voided || f.hasDue;
    if (voided) {
        card.footerIcon = glyphs::block;
        card.footerText = tr_(QStringLiteral("ئەم وەسڵە ڕەشکراوەتەوە؛ لە فرۆشتن و قەرزی کڕیار ژمێردراو نییە."));
    } else if (f.creditedFlag) {
        card.footerIcon = glyphs::assignmentReturn;
        card.footerText = tr_(QStringLiteral("Credit Note: ")) + isolatedMoney(invoice, f.credited) + QLatin1Char(' ')
            + tr_(QStringLiteral("لە وەسڵ کەم کرایەوە."));
    } else if (f.hasDue) {
        card.footerIcon = glyphs::priority;
        // Credited invoices were taken by the branch before, so the amount here is simply total
        // less paid.
        card.footerText = isolatedMoney(invoice, f.total - f.paid) + QLatin1Char(' ')
            + tr_(QStringLiteral("بڕی ماوەی ئەم وەسڵەیە."));
    } else {
        card.footerIcon = glyphs::verified;
        card.footerText = tr_(QStringLiteral("پارەدان تەواو کراوە · PDF ئامادەی ناردنە."));
    }
    return card;
}

// No default case, so a compiler can warn when a new badge lacks its text; the empty result after
// the switch only serves values outside the enum.
QString badgeText(CardBadge badge)
{
    switch (badge) {
    case CardBadge::voided: return tr_(QStringLiteral("ڕەشکراوە"));
    case CardBadge::refund: return tr_(QStringLiteral("گەڕاوە"));
    case CardBadge::due: return tr_(QStringLiteral("ماوە"));
    case CardBadge::paid: return tr_(QStringLiteral("پارەدراو"));
    }
    return {};
}

QColor badgeColor(CardBadge badge)
{
    switch (badge) {
    case CardBadge::voided:
    case CardBadge::due: return kRed;
    case CardBadge::refund: return kOrange;
    case CardBadge::paid: return kGreen;
    }
    return kGold;
}

QString customerLabel(const InvoiceRecord &invoice)
{
    if (invoice.customerName.isEmpty())
        return tr_(QStringLiteral("کڕیاری گشتی"));
    // A sale without a customer is stored under the system's own name, shown in the active language.
    return ZeltoStoredWords::text(invoice.customerName);
}

std::optional<double> parseTypedNumber(const QString &typed)
{
    return core::typedNumber(typed);
}

// Zero stands for both a typed 0 and unreadable text, so callers that must tell them apart need
// parseTypedNumber.
double readTypedNumber(const QString &typed)
{
    return parseTypedNumber(typed).value_or(0.0);
}

// Fills the payment field with the due in the invoice currency. acceptedPaymentBase repeats this
// conversion and formatting, so a change here has to be made there too.
QuickPaymentStart quickPaymentStart(const InvoiceRecord &invoice, const InvoiceFigures &figures)
{
    QuickPaymentStart start;
    start.rate = displayRate(invoice);
    start.due = figures.due;
    start.dueInCurrency = format::fromBaseIqd(figures.due, invoice.currency, start.rate);
    start.amountText = format::money(start.dueInCurrency);
    return start;
}

// The typed amount is in the invoice currency, while due and result are in base. Refused are a
// missing wallet, an amount that is zero, negative or unreadable, and a base more than 0.01 over
// the due: for a due of 100, a base of 100.02 gives none.
std::optional<double> acceptedPaymentBase(const InvoiceRecord &invoice, const QString &typed, double due,
                                          bool walletChosen)
{
    const double amount = readTypedNumber(typed);
    const double rate = format::rateForCurrency(invoice.currency, displayRate(invoice));
    // The due as the field offers it settles the due, even where its rounding went up.
    const double offered = readTypedNumber(format::money(format::fromBaseIqd(due, invoice.currency, displayRate(invoice))));
    const double base = party_balance::typedPaymentBase(amount, rate, due, offered);
    if (!walletChosen || !(amount > 0) || base > due + kDueThreshold)
        return std::nullopt;
    return base;
}

// The match is exact and case-sensitive; whatever is neither "delete" nor "void" is presented as a
// restore.
AuditKind auditKind(const QString &action)
{
    if (action == QLatin1String("delete"))
        return {kRed, glyphs::deleteForever, ZELTO_I18N("سڕینەوەی هەمیشەیی")};
    if (action == QLatin1String("void"))
        return {kOrange, glyphs::block, ZELTO_I18N("ڕەشکردنەوەی وەسڵ")};
    return {kGreen, glyphs::restore, ZELTO_I18N("گەڕاندنەوەی وەسڵ")};
}

// Only the plus is added here, because the formatted number brings its own minus. The negated
// comparison also turns a value that is not a number into "0".
QString auditEffectText(double value)
{
    if (!(std::abs(value) > 0.0001))
        return QStringLiteral("0");
    return (value > 0 ? QStringLiteral("+") : QString()) + format::money(value);
}

// Trimming serves only the test for blank; a name that is present is shown as it was stored.
QString auditActor(const AdminActionLogRecord &entry)
{
    const QString actor = entry.actor.trimmed();
    return actor.isEmpty() ? QStringLiteral("Manager") : entry.actor;
}

// With 5 sold and 2 already credited, 3 can be returned. Lines without a product id are left out,
// because the credited quantities are looked up by that id. The chosen quantity starts at 0.
QList<ReturnLine> buildReturnLines(const QList<SaleItem> &lines, const QHash<qint64, double> &credited)
{
    QList<ReturnLine> result;
    for (const SaleItem &item : lines) {
        if (!item.product.id)
            continue;
        ReturnLine line;
        line.item = item;
        line.returnable = std::max(item.qty - credited.value(*item.product.id, 0.0), 0.0);
        if (line.returnable > kQuantityEpsilon)
            result.append(line);
    }
    return result;
}

// The inner max keeps the bounds in order for std::clamp when returnable is negative. Asking for 7
// of 3 gives 3.
double clampReturnQuantity(double value, double returnable)
{
    return std::clamp(value, 0.0, std::max(returnable, 0.0));
}

// 3 becomes "3" and 2.5 becomes "2.50"; the 'f' format keeps large numbers out of exponent form.
QString quantityFieldText(double quantity)
{
    if (quantity == 0)
        return {};
    if (quantity == std::floor(quantity))
        return QString::number(quantity, 'f', 0);
    return QString::number(quantity, 'f', 2);
}

// Uses the same selected() test as creditItemsOf, so the totals describe exactly the items that
// would be credited. 2 at 500 and 1 at 250 give 2 lines, quantity 3 and gross 1250.
ReturnSelection selectionOf(const QList<ReturnLine> &lines)
{
    ReturnSelection selection;
    for (const ReturnLine &line : lines) {
        if (!line.selected())
            continue;
        ++selection.lines;
        selection.quantity += line.chosen;
        selection.gross += line.chosen * line.item.unitPrice;
    }
    return selection;
}

// Copies unit label and factor with the quantity, so that the credited quantity keeps the unit in
// which it was sold.
QList<CreditNoteItem> creditItemsOf(const QList<ReturnLine> &lines)
{
    QList<CreditNoteItem> items;
    for (const ReturnLine &line : lines) {
        if (!line.selected())
            continue;
        CreditNoteItem item;
        item.productId = line.item.product.id;
        item.productName = line.item.product.name;
        item.qty = line.chosen;
        item.unitPrice = line.item.unitPrice;
        item.unitLabel = line.item.effectiveUnitLabel();
        item.unitFactor = line.item.unitFactor;
        items.append(item);
    }
    return items;
}

// In invoice currency, total 100, paid 30 and a credit of 40 give invoiceAfter 60 and open 70; the
// debt becomes 30 with reduceBalance and stays 70 without. The credit is capped at the invoice
// total, and only the reduced debt is held at 0 or more.
CreditImpact creditImpact(const InvoiceRecord &invoice, double grossBase, bool reduceBalance)
{
    const double rate = displayRate(invoice);
    const double total = format::fromBaseIqd(invoice.total, invoice.currency, rate);
    CreditImpact impact;
    impact.credit = std::clamp(format::fromBaseIqd(grossBase, invoice.currency, rate), 0.0, std::max(total, 0.0));
    impact.invoiceAfter = std::max(total - impact.credit, 0.0);
    impact.open = format::fromBaseIqd(invoice.total - invoice.paid, invoice.currency, rate);
    impact.customerDebt = reduceBalance ? std::max(impact.open - impact.credit, 0.0) : impact.open;
    return impact;
}

// The discount is typed in the invoice currency and converted to base before it is compared with
// the subtotal. Tax applies after the discount: subtotal 200, discount 50 and 10 percent give tax
// 15 and total 165. Unreadable discount or tax text counts as 0.
EditTotals editTotals(const QList<SaleItem> &lines, const QString &discountText, const QString &taxText,
                      const InvoiceRecord &invoice, const QList<SaleItem> &keptLines)
{
    EditTotals totals;
    for (const SaleItem &line : lines)
        totals.subtotal += line.qty * line.unitPrice;
    for (const SaleItem &line : keptLines)
        totals.subtotal += line.qty * line.unitPrice;
    const double discount = format::toBaseIqd(invoice.currency, readTypedNumber(discountText), displayRate(invoice));
    totals.discount = std::clamp(discount, 0.0, std::max(totals.subtotal, 0.0));
    totals.taxPercent = std::clamp(readTypedNumber(taxText), 0.0, 100.0);
    totals.tax = std::max(totals.subtotal - totals.discount, 0.0) * totals.taxPercent / 100.0;
    totals.total = totals.subtotal - totals.discount + totals.tax;
    return totals;
}

// The small margin stops binary rounding from reporting a total below an equal paid amount.
bool totalBelowPaid(const EditTotals &totals, double paid)
{
    return totals.total + kQuantityEpsilon < paid;
}

// At least one editable line is required; kept lines count only through the totals. A new total
// below what was already paid blocks saving.
bool canSaveEdit(const QList<SaleItem> &lines, bool saving, const EditTotals &totals, double paid)
{
    return !lines.isEmpty() && !saving && !(paid > totals.total + kQuantityEpsilon);
}

QString initialDiscountText(const InvoiceRecord &invoice)
{
    return format::money(format::fromBaseIqd(invoice.discount, invoice.currency, displayRate(invoice)));
}

// Derives the percentage from the stored amounts, the reverse of editTotals: tax 15 on 200 less 50
// gives "10.00". With almost nothing taxable it returns "0.00" rather than divide by a value near
// zero.
QString initialTaxPercentText(const InvoiceRecord &invoice)
{
    const double taxable = std::max(invoice.subtotal - invoice.discount, 0.0);
    if (!(taxable > kQuantityEpsilon))
        return QString::number(0.0, 'f', 2);
    return QString::number(invoice.tax * 100.0 / taxable, 'f', 2);
}

void addPickedProduct(QList<SaleItem> &lines, const Product &product)
{
    for (SaleItem &line : lines) {
        // The first test is needed because two empty ids compare equal, which would merge
        // different unsaved products. A line that is found keeps its own price and unit and only
        // gains quantity.
        if (line.product.id && line.product.id == product.id) {
            line.qty += 1;
            return;
        }
    }
    SaleItem line;
    line.product = product;
    line.qty = 1;
    line.unitPrice = product.salePrice;
    line.unitLabel.clear();
    line.unitFactor = 1;
    lines.append(line);
}

// The query may match name, sku, category or description. Names are compared by character code, so
// capitals sort before small Latin letters; the stable sort keeps equal names in their given
// order.
QList<Product> pickerProducts(const QList<Product> &products, const QString &typedQuery)
{
    const QString query = normalizedQuery(typedQuery);
    QList<Product> result;
    for (const Product &product : products) {
        if (!product.id)
            continue;
        if (!query.isEmpty() && !product.name.toLower().contains(query) && !product.sku.toLower().contains(query)
            && !product.category.toLower().contains(query) && !product.description.toLower().contains(query))
            continue;
        result.append(product);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Product &a, const Product &b) { return a.name < b.name; });
    return result;
}

// A reason made only of blanks does not count, and busy blocks a second run while the first is
// under way.
bool canVoid(bool busy, bool confirmed, const QString &reason)
{
    return !busy && confirmed && !reason.trimmed().isEmpty();
}

// Instead of a tick, the invoice number itself must be typed; case counts, and only blanks around
// the typed text are ignored.
bool canDelete(bool busy, const QString &reason, const QString &confirmation, const QString &invoiceNo)
{
    return !busy && !reason.trimmed().isEmpty() && confirmation.trimmed() == invoiceNo;
}

// Returns the trimmed name, with the same "Manager" fallback that auditActor uses for a blank
// actor.
QString actorName(const QString &ownerName)
{
    const QString trimmed = ownerName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Manager") : trimmed;
}

} // namespace invoice_centre
