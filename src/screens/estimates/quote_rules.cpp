/*
 * Does the arithmetic, searching and list changes for quotations in free functions that keep no
 * results between calls. A line enters through addProduct(), which folds the unit factor into its
 * price; totals() then needs only quantity times price, while conversionProblems() applies the
 * factor to count stock. Functions that depend on the time take it as an argument, so one moment
 * can serve a whole list. The status rules build on each other: isExpired() asks isAccepted(),
 * statusKey() asks isExpired(), and passesFilter() compares with that key.
 */
#include "screens/estimates/quote_rules.h"

#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/number_checks.h"
#include "core/i18n/zelto_i18n.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quote_rules {

double readNumber(const QString &text)
{
    return core::typedNumberOr(text);
}

double estimateRate(const QString &currency, double quoteRate)
{
    // The base currency is read from the runtime at each call, so the answer follows a change of
    // that setting.
    return format::normalizeCurrency(currency) == GlobalMoneyRuntime::baseCurrency() ? 1 : quoteRate;
}

// Only the discount is converted with the rate, as the line prices are base amounts already. Lines
// worth 100,000 with a base discount of 10,000 and a tax text of "5" give taxable 90,000, tax
// 4,500 and total 94,500.
Totals totals(const QList<SaleItem> &lines, const QString &discountText, const QString &taxText, const QString &currency,
              double rate)
{
    Totals t;
    for (const SaleItem &line : lines)
        t.subtotal += line.qty * line.unitPrice;
    t.discount = format::toBaseIqd(currency, readNumber(discountText), rate);
    // A discount above the subtotal leaves nothing to tax instead of a negative amount; t.discount
    // itself keeps the full value.
    t.taxable = std::max(0.0, t.subtotal - t.discount);
    t.taxRate = readNumber(taxText);
    t.tax = t.taxable * t.taxRate / 100;
    t.total = t.taxable + t.taxable * t.taxRate / 100;
    return t;
}

QStringList groupNames(const QList<Product> &products)
{
    QSet<QString> seen;
    QStringList names;
    for (const Product &product : products)
        for (const QString &group : product.allGroups())
            if (!group.isEmpty() && !seen.contains(group)) {
                seen.insert(group);
                names << group;
            }
    std::sort(names.begin(), names.end());
    return names;
}

QList<Product> catalogue(const QList<Product> &products, const QString &groupFilter, const QString &search)
{
    const QString query = search.trimmed().toLower();
    QList<Product> shown;
    for (const Product &product : products) {
        const QStringList groups = product.allGroups();
        if (groupFilter != kAllGroups && !groups.contains(groupFilter))
            continue;
        // An empty search counts as a hit, so then the group chip alone decides.
        bool hit = query.isEmpty() || product.name.toLower().contains(query) || product.sku.toLower().contains(query)
                   || product.description.toLower().contains(query);
        for (const QString &group : groups)
            hit = hit || group.toLower().contains(query);
        if (hit)
            shown.append(product);
    }
    return shown;
}

std::optional<Product> productByBarcode(const QList<Product> &products, const QString &text)
{
    const QString code = text.trimmed().toLower();
    // Without this check a blank text would match the first product that has no SKU.
    if (code.isEmpty())
        return std::nullopt;
    for (const Product &product : products)
        if (product.sku.trimmed().toLower() == code)
            return product;
    return std::nullopt;
}

bool offersUnitChoice(const Product &product)
{
    return product.hasPackageUnit() && !product.warrantyEnabled;
}

void addProduct(QList<SaleItem> &lines, const Product &product, double unitFactor, const QString &unitLabel)
{
    // The factor is part of the match, so one product can stand on two lines, single and by the
    // package. Factors are doubles, hence the tolerance instead of ==. The sale price is read only
    // for a new line.
    for (SaleItem &line : lines)
        if (line.product.id == product.id && std::abs(line.unitFactor - unitFactor) < 0.000001) {
            line = line.copyWith(line.qty + 1);
            return;
        }
    SaleItem line;
    line.product = product;
    line.qty = 1;
    // The price is for the chosen unit: a sale price of 500 with factor 12 gives 6,000.
    line.unitPrice = product.salePrice * unitFactor;
    line.unitLabel = unitLabel;
    line.unitFactor = unitFactor;
    lines.append(line);
}

QStringList parseSerials(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n\\r]"));
    QStringList serials;
    for (const QString &piece : text.split(separators)) {
        const QString serial = piece.trimmed();
        // The comparison is case-sensitive: "A1; a1, A1" gives A1 and a1. The empty piece between
        // "\r" and "\n" is dropped here too.
        if (!serial.isEmpty() && !serials.contains(serial))
            serials << serial;
    }
    return serials;
}

double steppedQuantity(double quantity, double delta)
{
    // A step past a limit stops at it: 0.5 with a step of -1 gives 0.
    return std::clamp(quantity + delta, 0.0, 999999.0);
}

void moveLine(QList<SaleItem> &lines, qsizetype from, qsizetype to)
{
    if (from < 0 || from >= lines.size())
        return;
    const SaleItem line = lines.takeAt(from);
    // `to` counts in the list after the removal, so it is the line's final index: moving A in A B
    // C D from 0 to 2 gives B C A D. A target beyond the end appends.
    lines.insert(std::clamp<qsizetype>(to, 0, lines.size()), line);
}

QString newQuotationNumber(const QDateTime &now)
{
    const QString millis = QString::number(now.toMSecsSinceEpoch());
    // A 13-digit count keeps its last six digits: 1767225600123 ends the number with 600123. The
    // zero padding keeps the date part at a fixed width.
    return QStringLiteral("QTN-") + QString::number(now.date().year()) + QStringLiteral("%1").arg(now.date().month(), 2, 10, QLatin1Char('0'))
           + QStringLiteral("%1").arg(now.date().day(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') + millis.mid(7);
}

double storedTaxPercent(const EstimateRecord &estimate)
{
    // Also keeps the division below away from a zero or negative base. With subtotal 200, discount
    // 50 and tax 15 the result is 1500 / 150 = 10.
    if (estimate.subtotal <= estimate.discount)
        return 0;
    return estimate.tax * 100 / (estimate.subtotal - estimate.discount);
}

QString storedTaxText(const EstimateRecord &estimate)
{
    if (estimate.subtotal <= estimate.discount)
        return QStringLiteral("0");
    return QString::number(storedTaxPercent(estimate), 'f', 2);
}

QString normalizeCustomerSearch(const QString &text)
{
    QString normalized = text.trimmed().toLower();
    normalized.remove(QRegularExpression(QStringLiteral("[\\s\\-()+]")));
    return normalized;
}

bool customerMatches(const Customer &customer, const QString &query)
{
    const QString q = normalizeCustomerSearch(query);
    if (q.isEmpty())
        return true;
    const QString phone = normalizeCustomerSearch(customer.phone);
    if (normalizeCustomerSearch(customer.name).contains(q) || phone.contains(q))
        return true;
    const auto asciiDigits = [](const QString &text) {
        QString digits;
        for (const QChar c : text)
            if (c >= u'0' && c <= u'9')
                digits += c;
        return digits;
    };
    const QString digits = asciiDigits(query);
    const QString phoneDigits = asciiDigits(customer.phone);
    // The digit comparison starts at three digits, since one or two would match a great many
    // phones.
    if (digits.size() < 3 || phoneDigits.isEmpty())
        return false;
    if (phoneDigits.contains(digits))
        return true;
    // A local number starts with 0 where the international form has the country code: "0750" is
    // not in "964750…", but "750" is. At least three digits must remain, so "075" gets no second
    // try.
    const QString trimmed = digits.startsWith(QLatin1Char('0')) ? digits.mid(1) : digits;
    return trimmed.size() > 2 && phoneDigits.contains(trimmed);
}

QList<Customer> customerOptions(const QList<Customer> &customers, const QString &text)
{
    if (normalizeCustomerSearch(text).isEmpty())
        return customers.mid(0, 12);
    QList<Customer> options;
    for (const Customer &customer : customers) {
        if (!customerMatches(customer, text))
            continue;
        options.append(customer);
        if (options.size() == 30)
            break;
    }
    return options;
}

QString customerDisplay(const Customer &customer)
{
    const QString phone = customer.phone.trimmed();
    return phone.isEmpty() ? customer.name : customer.name + QStringLiteral(" • ") + phone;
}

bool isAccepted(const EstimateRecord &estimate)
{
    return estimate.status.toLower() == QLatin1String("accepted");
}

bool isExpired(const EstimateRecord &estimate, const QDateTime &now)
{
    // The extra day lets a quotation stay open for 24 hours after its valid-until moment. An
    // accepted one does not expire, however old it is.
    return !isAccepted(estimate) && estimate.validUntil < now.addSecs(-86400);
}

QString statusKey(const EstimateRecord &estimate, const QDateTime &now)
{
    return isExpired(estimate, now) ? QStringLiteral("expired") : estimate.status.toLower();
}

bool passesFilter(const EstimateRecord &estimate, const QString &filterKey, const QDateTime &now)
{
    // "All" must be spelled exactly so; the other keys are compared in lower case.
    return filterKey == QLatin1String("All") || filterKey.toLower() == statusKey(estimate, now);
}

bool passesSearch(const EstimateRecord &estimate, const QString &search)
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return true;
    for (const QString &field : {estimate.estimateNo, estimate.customerName, estimate.customerPhone, estimate.customerAddress})
        if (field.toLower().contains(query))
            return true;
    return false;
}

Figures figures(const QList<EstimateRecord> &estimates, const QDateTime &now)
{
    Figures f;
    for (const EstimateRecord &estimate : estimates) {
        if (isAccepted(estimate))
            ++f.accepted;
        else if (isExpired(estimate, now))
            ++f.expired;
        else
            f.openValue += estimate.total;
    }
    // Taken as the remainder, so the three counts add up to the list: 10 quotations with 3
    // accepted and 2 expired leave 5 open, the same ones summed in openValue.
    f.open = int(estimates.size()) - f.accepted - f.expired;
    return f;
}

QStringList conversionProblems(const QList<SaleItem> &lines, const QList<Product> &products)
{
    QStringList problems;
    for (const SaleItem &line : lines) {
        // Stock is read from the given products, not from the copy held in the line. A product
        // without an id is not matched, so two unset ids do not count as the same product.
        const auto found = std::find_if(products.begin(), products.end(),
                                        [&](const Product &p) { return p.id && p.id == line.product.id; });
        if (found == products.end()) {
            problems << line.product.name + QLatin1String(": ") + tr_(QStringLiteral("کاڵاکە لە کۆگا نییە"));
            continue;
        }
        // A factor of 0 or less counts as 1. Stock is held in the product's own unit, so 3
        // packages of 12 need 36.
        const double factor = line.unitFactor > 0 ? line.unitFactor : 1;
        const double needed = line.qty * factor;
        // The small allowance keeps rounding in fractional quantities from being reported as a
        // shortage.
        if (found->stock + 0.0001 < needed)
            problems << line.product.name + QLatin1String(": ") + tr_(QStringLiteral("بەردەست")) + QLatin1Char(' ')
                            + format::money(found->stock) + QLatin1Char(' ') + ZeltoStoredWords::text(found->unitLabel) + QStringLiteral(" • ")
                            + tr_(QStringLiteral("پێویست")) + QLatin1Char(' ') + format::money(needed);
    }
    return problems;
}

} // namespace quote_rules
