/*
 * Holds the arithmetic and rules of one sale in progress: typed texts, cart lines and the currency
 * go in, and money figures, the wallet to use and a snapshot for posting come out. Nothing derived
 * is cached: total() works down through taxable(), subtotal() and discount() to the cart and the
 * typed texts, and conversionRate() links typed amounts to base money. The environment has to be
 * filled before initState() and refreshed before _ensureLanguageCurrencyPolicy(), since both read
 * language and rates from it. The stateless functions at the end word checkout errors, search
 * customers and date warranties.
 */
#include "screens/sale/sale_form.h"

#include "core/i18n/service_messages.h"
#include "core/number_checks.h"
#include "core/clock.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"
#include "models/record_reader.h"
#include "screens/common/starting_currency.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString pick(const QString &ku, const QString &ar, const QString &fa, const QString &en, const QString &tr)
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr);
}

bool validIndex(const QList<SaleItem> &cart, int index)
{
    return index >= 0 && index < cart.size();
}

double positiveFactor(double factor)
{
    return factor > 0 ? factor : 1;
}

} // namespace

// ---- Figures ----

void SaleScreenState::initState()
{
    // Reads env, so that must be filled first. Recording the language in startsFor keeps the first
    // run of _ensureLanguageCurrencyPolicy() from taking the start for a switch of language.
    invoiceLanguage = documentLanguageFor(env.language);
    invoiceCurrency = startingCurrency();
    startsFor = env.language;
    currencyPicked = documentLanguagePicked = false;
}

// Base units for one unit of the invoice currency: at a rate of 1310, a typed 10 is 13,100 in base
// money. A rate not above zero becomes 1, because displayAmount() and paid() divide by the result.
double SaleScreenState::conversionRate() const
{
    const double rate = format::baseRateForCurrency(invoiceCurrency, env.tomanPerUsd, env.usdRate);
    return rate > 0 ? rate : 1;
}

double SaleScreenState::subtotal() const
{
    double sum = 0;
    for (const SaleItem &line : cart)
        sum += line.qty * line.unitPrice;
    return sum;
}

double SaleScreenState::discount() const
{
    return sale_rules::readNumber(discountInput) * conversionRate();
}

double SaleScreenState::taxable() const
{
    return std::max(0.0, subtotal() - discount());
}

double SaleScreenState::taxRate() const
{
    return sale_rules::readNumber(taxRateInput);
}

double SaleScreenState::tax() const
{
    return taxable() * taxRate() / 100;
}

// Tax is charged on what remains after the discount. With a subtotal of 100,000, a discount of
// 10,000 and a rate of 5, the base is 90,000, the tax 4,500 and the total 94,500.
double SaleScreenState::total() const
{
    const double base = taxable();
    return base + base * taxRate() / 100;
}

double SaleScreenState::paid() const
{
    const double rate = conversionRate();
    // The total as the till shows it, rounded to the currency's smallest unit, pays the whole
    // total: what lies below that unit cannot be handed over and is no debt of the customer.
    const double whole = total();
    // The last argument is the total in the invoice currency after rounding. A total of 1,000 at a
    // rate of 1310 is about 0.7634; for a currency kept to two places it shows as 0.76, and typing
    // that settles the full 1,000 instead of 995.6.
    return party_balance::typedPaymentBase(sale_rules::readNumber(paidInput), rate, whole,
                                           format::roundCurrencyAmount(whole / rate, invoiceCurrency));
}

double SaleScreenState::due() const
{
    return std::max(0.0, total() - paid());
}

QList<WalletAccount> SaleScreenState::invoiceWallets() const
{
    QList<WalletAccount> result;
    for (const WalletAccount &wallet : env.wallets) {
        if (wallet.id && wallet.currency == invoiceCurrency)
            result.append(wallet);
    }
    return result;
}

// The cashier's choice counts only while that wallet is in the invoice currency; otherwise the
// first wallet of the currency stands in. An empty result means the currency has no wallet, which
// checkout() refuses once money was received.
std::optional<qint64> SaleScreenState::effectiveWalletId() const
{
    const QList<WalletAccount> wallets = invoiceWallets();
    if (wallets.isEmpty())
        return std::nullopt;
    if (selectedWalletId) {
        for (const WalletAccount &wallet : wallets) {
            if (wallet.id == selectedWalletId)
                return selectedWalletId;
        }
    }
    return wallets.first().id;
}

QString SaleScreenState::selectedWalletName() const
{
    const std::optional<qint64> id = effectiveWalletId();
    for (const WalletAccount &wallet : env.wallets) {
        if (id && wallet.id == id)
            return wallet.name;
    }
    return QStringLiteral("والێت دیاری نەکراوە");
}

QString SaleScreenState::moneyText(double baseAmount) const
{
    // Isolated: "124,000 IQD" stays in that order on a right-to-left button or in a sentence.
    return format::isolated(format::money(displayAmount(baseAmount)) + QLatin1Char(' ') + invoiceCurrency);
}

// ---- Currency policy ----

InvoiceLanguage SaleScreenState::documentLanguageFor(const QString &language)
{
    static const QList<std::pair<QString, InvoiceLanguage>> table = {
        {QStringLiteral("ar"), InvoiceLanguage::arabic},
        {QStringLiteral("fa"), InvoiceLanguage::persian},
        {QStringLiteral("en"), InvoiceLanguage::english},
        {QStringLiteral("tr"), InvoiceLanguage::turkish},
    };
    for (const auto &[code, documentLanguage] : table) {
        if (code == language)
            return documentLanguage;
    }
    return InvoiceLanguage::kurdish;
}

QString SaleScreenState::startingCurrency() const
{
    return starting_currency::forLanguage(env.language, env.tomanPerUsd, env.usdRate);
}

// Works in two stages. A switch of language first replaces what the cashier did not pick. After
// that, whatever currency is set must be among those the language offers, so even a picked one is
// replaced when it is not.
void SaleScreenState::_ensureLanguageCurrencyPolicy()
{
    // Rewrites the typed amounts so that they keep their worth: 10 typed at a rate of 1310 becomes
    // 13,100 at a rate of 1. The old rate has to be read before invoiceCurrency changes, because
    // conversionRate() looks at that field.
    const auto moveTo = [this](const QString &next) {
        const double oldRate = conversionRate();
        const double typedDiscount = sale_rules::readNumber(discountInput);
        const double typedPaid = sale_rules::readNumber(paidInput);
        double newRate = format::baseRateForCurrency(next, env.tomanPerUsd, env.usdRate);
        // Written as a negation so that NaN is caught too. This move cannot be refused, so a
        // currency without a rate goes on at 1, the value conversionRate() will also give for it.
        if (!(newRate > 0))
            newRate = 1;
        // The chosen wallet stays: it counts again once the sale is back in its currency.
        invoiceCurrency = next;
        discountInput = format::money(typedDiscount * oldRate / newRate);
        paidInput = format::money(typedPaid * oldRate / newRate);
    };
    if (startsFor != env.language) {
        startsFor = env.language;
        if (!documentLanguagePicked)
            invoiceLanguage = documentLanguageFor(env.language);
        // A currency the cashier did not pick follows the language, but the business's own
        // currency stays while the new language offers it: a dinar shop switched to English keeps
        // selling in dinars.
        const bool ownCurrencyStays = invoiceCurrency == format::normalizeCurrency(env.baseCurrency)
            && format::commercialCurrenciesForLanguage(env.language).contains(invoiceCurrency);
        if (!currencyPicked && !ownCurrencyStays && startingCurrency() != invoiceCurrency)
            moveTo(startingCurrency());
    }
    if (format::commercialCurrenciesForLanguage(env.language).contains(invoiceCurrency))
        return;
    moveTo(startingCurrency());
}

void SaleScreenState::pickDocumentLanguage(InvoiceLanguage language)
{
    invoiceLanguage = language;
    documentLanguagePicked = true;
}

// Changes the currency on request and converts the typed discount and payment with it. Unlike the
// language policy, it refuses a currency that has no rate, leaving the form untouched, and it
// drops the chosen wallet, so effectiveWalletId() falls back to the first wallet of the new
// currency.
SaleScreenState::CurrencyChange SaleScreenState::_changeInvoiceCurrency(const QString &code)
{
    const QString next = format::normalizeCurrency(code);
    if (next == invoiceCurrency)
        return CurrencyChange::unchanged;
    const double newRate = format::baseRateForCurrency(next, env.tomanPerUsd, env.usdRate);
    if (!(newRate > 0))
        return CurrencyChange::noRate;
    // Both are taken in base money while the old currency still applies. After the assignment
    // below, the same texts would be read at the new rate and change their worth.
    const double baseDiscount = discount();
    const double basePaid = paid();
    invoiceCurrency = next;
    currencyPicked = true;
    selectedWalletId.reset();
    discountInput = format::money(baseDiscount / newRate);
    paidInput = format::money(basePaid / newRate);
    return CurrencyChange::changed;
}

// Search text, group and stock filter stay, so the cashier goes on in the same product view.
// Clearing the two pick flags lets currency and document language follow the interface language
// again.
void SaleScreenState::resetAfterSale()
{
    cart.clear();
    selectedCustomer.reset();
    discountInput = taxRateInput = paidInput = QStringLiteral("0");
    paymentMethod = QStringLiteral("Cash");
    selectedWalletId.reset();
    invoiceCurrency = startingCurrency();
    invoiceLanguage = documentLanguageFor(env.language);
    startsFor = env.language;
    currencyPicked = documentLanguagePicked = false;
}

// ---- Cart lines ----

bool SaleScreenState::asksUnit(const Product &product)
{
    return product.hasPackageUnit() && !product.warrantyEnabled;
}

bool SaleScreenState::fitsStock(const SaleItem &line, double qty) const
{
    // Stock is compared in base units, so the quantity is multiplied up first: 3 boxes of 12 need
    // 36 and do not fit a stock of 35. The tolerance lets a quantity pass that equals the stock
    // but for floating-point error.
    return qty * line.unitFactor <= line.product.stock + kStockTolerance;
}

// Lines are matched by product and unit factor, so one product sold by piece and by box makes two
// lines. Adding to an existing line leaves its unit price alone, so a price edited for this sale
// also covers the added unit.
bool SaleScreenState::addLine(const Product &product, const UnitChoice &unit)
{
    for (SaleItem &line : cart) {
        if (line.product.id != product.id || std::abs(line.unitFactor - unit.factor) >= kSameUnit)
            continue;
        const double baseQty = line.qty * positiveFactor(line.unitFactor);
        if (baseQty + unit.factor > product.stock + kStockTolerance)
            return false;
        line.qty += 1;
        return true;
    }
    SaleItem line;
    line.product = product;
    line.qty = 1;
    // Base price times factor: 500 a piece in a box of 12 gives 6,000 a box. catalogueUnitPrice()
    // multiplies the same two values, so a fresh line does not read as overridden.
    line.unitPrice = product.salePrice * unit.factor;
    line.unitLabel = unit.label;
    line.unitFactor = unit.factor;
    cart.append(line);
    return true;
}

void SaleScreenState::changeQty(int index, double step)
{
    if (!validIndex(cart, index))
        return;
    const double next = cart[index].qty + step;
    // Stepping down from 1 removes the line. This has to come first, as the stock check below only
    // looks at the upper limit.
    if (next <= 0) {
        cart.removeAt(index);
        return;
    }
    if (!fitsStock(cart[index], next))
        return;
    cart[index].qty = next;
}

void SaleScreenState::removeLineAt(int index)
{
    if (validIndex(cart, index))
        cart.removeAt(index);
}

void SaleScreenState::moveLineUp(int index)
{
    if (validIndex(cart, index) && index > 0)
        cart.move(index, index - 1);
}

void SaleScreenState::moveLineDown(int index)
{
    if (validIndex(cart, index) && index + 1 < cart.size())
        cart.move(index, index + 1);
}

void SaleScreenState::moveLineToTop(int index)
{
    if (validIndex(cart, index))
        cart.move(index, 0);
}

void SaleScreenState::moveLineToEnd(int index)
{
    if (validIndex(cart, index))
        cart.move(index, cart.size() - 1);
}

// The first rule that matches gives the error text, while acceptable is worked out separately. A
// typed 0 is therefore not acceptable, yet carries no error. For a warranty product, 1.5 is
// refused as not whole even when the stock would cover it.
SaleScreenState::QuantityCheck SaleScreenState::checkQuantity(const SaleItem &line, const QString &typed)
{
    QuantityCheck check;
    check.value = sale_rules::readNumber(typed);
    const double v = check.value;
    const bool warranty = line.product.warrantyEnabled;
    const bool whole = std::abs(v - std::round(v)) <= kWhole;
    const bool inStock = v * line.unitFactor <= line.product.stock + kStockTolerance;
    if (warranty && !whole)
        check.error = QStringLiteral("کاڵای ضماندار تەنها بە ژمارەی تەواو دەفرۆشرێت.");
    else if (!inStock)
        check.error = QStringLiteral("ژمارەکە لە ستۆکی بەردەست زیاترە.");
    else if (v < 0)
        check.error = QStringLiteral("ژمارە دەبێت لە سفر زیاتر بێت.");
    check.acceptable = v > 0 && (!warranty || whole) && inStock;
    return check;
}

void SaleScreenState::setLineQuantity(int index, double qty)
{
    if (!validIndex(cart, index))
        return;
    SaleItem &line = cart[index];
    line.qty = qty;
    if (line.product.warrantyEnabled) {
        // Serials beyond the new quantity are dropped from the end: going from 3 to 2 keeps the
        // first two. Raising the quantity adds none, so the new units still need theirs entered.
        const qsizetype keep = qsizetype(std::llround(qty));
        if (line.serialNumbers.size() > keep)
            line.serialNumbers = line.serialNumbers.mid(0, keep);
    }
}

void SaleScreenState::setLineSerials(int index, const QStringList &serials)
{
    if (validIndex(cart, index))
        cart[index] = cart[index].copyWith(std::nullopt, std::nullopt, serials);
}

void SaleScreenState::setLinePrice(int index, double basePrice)
{
    if (validIndex(cart, index))
        cart[index].unitPrice = basePrice;
}

bool SaleScreenState::isPriceOverridden(const SaleItem &line)
{
    // Compared with a tolerance, because a price typed in the invoice currency is multiplied by
    // the rate and may miss the catalogue price by a rounding error.
    return std::abs(line.unitPrice - catalogueUnitPrice(line)) > 1e-6;
}

// ---- Product panel ----

QString SaleScreenState::_barcodeKey(const QString &code)
{
    // Applied after lower-casing, as capitals would otherwise be stripped as well. "AB-12/c"
    // becomes "ab12c", and a code without Latin letters or digits becomes empty.
    static const QRegularExpression notKeyChar(QStringLiteral("[^a-z0-9]"));
    QString key = code.trimmed().toLower();
    key.remove(notKeyChar);
    return key;
}

std::optional<Product> SaleScreenState::productForBarcode(const QList<Product> &products, const QString &code) const
{
    const QString key = _barcodeKey(code);
    if (key.isEmpty())
        return std::nullopt;
    // Both sides go through _barcodeKey(), so separators and case do not matter, and the first
    // match in the list wins. The empty key was turned away above because it would match a product
    // whose own code reduces to nothing.
    for (const Product &product : products) {
        if (_barcodeKey(product.sku) == key)
            return product;
    }
    return std::nullopt;
}

QStringList SaleScreenState::groupNames(const QList<Product> &products)
{
    QStringList names;
    for (const Product &product : products) {
        for (const QString &group : product.allGroups()) {
            if (!group.isEmpty() && !names.contains(group))
                names.append(group);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SaleScreenState::checkSelectedGroup(const QList<Product> &products)
{
    if (selectedGroup != kAllGroups && !groupNames(products).contains(selectedGroup))
        selectedGroup = kAllGroups;
}

// A product must pass the search text, the group and the stock filter. An empty search or
// kAllGroups switches its own test off, and the order of the products is kept.
QList<Product> SaleScreenState::filteredProducts(const QList<Product> &products) const
{
    const QString query = searchText.value_or(QString()).trimmed().toLower();
    QList<Product> result;
    for (const Product &product : products) {
        if (!query.isEmpty() && !product.name.toLower().contains(query) && !product.sku.toLower().contains(query)
            && !product.description.toLower().contains(query))
            continue;
        if (selectedGroup != kAllGroups && !product.allGroups().contains(selectedGroup))
            continue;
        if (inStockOnly && !(product.stock > 0))
            continue;
        result.append(product);
    }
    return result;
}

// Freezes the figures at one moment, so that later changes to the form or the rates do not reach a
// sale being posted. Discount, paid and total are in base money; exchangeRate goes with them to
// turn them back into the invoice currency.
SaleScreenState::Snapshot SaleScreenState::snapshot() const
{
    Snapshot s;
    s.lines = cart;
    s.customer = selectedCustomer;
    s.discount = discount();
    s.taxRate = taxRate();
    s.paid = paid();
    s.paymentMethod = paymentMethod;
    s.currency = invoiceCurrency;
    s.exchangeRate = conversionRate();
    s.walletId = effectiveWalletId();
    s.language = invoiceLanguage;
    s.total = total();
    s.walletName = selectedWalletName();
    return s;
}

// ---- Rules without state ----

namespace sale_rules {

double readNumber(const QString &text)
{
    return core::typedNumberOr(text);
}

QString cleanError(const QString &errorText)
{
    QString text = errorText;
    for (const QString &prefix : {QStringLiteral("Bad state: "), QStringLiteral("Invalid argument(s): ")}) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            text.remove(at, prefix.size());
    }
    return text;
}

// The first entry with a matching pattern decides. An unmatched message goes through
// ZeltoServiceMessages::forPerson, and an empty one gets the general sentence, so the cashier
// still reads something.
QString friendlyCheckoutError(const QString &errorText)
{
    const QString text = cleanError(errorText.trimmed());
    // The known failures by the words of their message; a message without its own English shows the
    // error as it came.
    const std::pair<QStringList, QString> known[] = {
        {{QStringLiteral("UNIQUE constraint failed: product_serials.serial_number")},
         pick(QStringLiteral("ئەم ژمارە سریاڵە پێشتر لە سیستەم تۆمار کراوە. سریاڵی دروست هەڵبژێرە یان دۆخی سریاڵەکە بپشکنە."),
              QStringLiteral("هذا الرقم التسلسلي مسجل مسبقاً في النظام. اختر رقماً صحيحاً أو تحقق من حالة الرقم التسلسلي."),
              QStringLiteral("این شماره سریال قبلاً در سیستم ثبت شده است. یک شماره معتبر انتخاب کنید یا وضعیت سریال را بررسی کنید."),
              QStringLiteral("This serial number is already registered. Enter a valid serial number or check its current status."),
              QStringLiteral("Bu seri numarası zaten kayıtlı. Geçerli bir seri numarası girin veya mevcut durumunu kontrol edin."))},
        {{QStringLiteral("Credit sales require a saved customer")},
         pick(QStringLiteral("بۆ فرۆشتنی قەرزدار، کڕیارێکی تۆمارکراو دیاری بکە."), QStringLiteral("للبيع الآجل، اختر عميلاً مسجلاً."),
              QStringLiteral("برای فروش نسیه، یک مشتری ثبت\u200Cشده انتخاب کنید."),
              QStringLiteral("Credit sales require a saved customer."),
              QStringLiteral("Kredili satış için kayıtlı bir müşteri seçin."))},
        {{QStringLiteral("Insufficient stock for")},
         pick(QStringLiteral("بڕی کۆگا بۆ یەکێک لە کاڵاکان بەس نییە. بڕی بەردەست بپشکنە."),
              QStringLiteral("المخزون غير كافٍ لأحد الأصناف. تحقق من الكمية المتاحة."),
              QStringLiteral("موجودی یکی از کالاها کافی نیست. مقدار موجود را بررسی کنید."), text,
              QStringLiteral("Ürünlerden birinin stoku yetersiz. Mevcut miktarı kontrol edin."))},
        {{QStringLiteral("Serialized/warranty items must be sold"), QStringLiteral("Warranty items must be sold"),
          QStringLiteral("unique serial number")},
         pick(QStringLiteral("کاڵای سریاڵدار/ضماندار دەبێت بە دانەی تەواو و بە ژمارە سریاڵی دروست بفرۆشرێت."),
              QStringLiteral("يجب بيع الصنف ذي الرقم التسلسلي/الضمان كوحدات كاملة وبأرقام تسلسلية صحيحة."),
              QStringLiteral("کالای سریال\u200Cدار/گارانتی\u200Cدار باید به واحد کامل و با سریال معتبر فروخته شود."), text,
              QStringLiteral("Seri numaralı/garantili ürünler tam adet olarak ve geçerli seri numaralarıyla satılmalıdır."))},
    };
    // The comparison is case-sensitive and looks for the exact English words of the error. If such
    // a message is reworded at its source, the pattern has to change with it, or the error loses
    // its own translation.
    for (const auto &[patterns, message] : known) {
        for (const QString &pattern : patterns) {
            if (text.contains(pattern))
                return message;
        }
    }
    if (!text.isEmpty())
        return ZeltoServiceMessages::forPerson(text);
    return pick(QStringLiteral("هەڵەیەکی نەناسراو ڕوویدا."), QStringLiteral("حدث خطأ غير معروف."),
                QStringLiteral("یک خطای ناشناخته رخ داد."), QStringLiteral("An unknown error occurred."),
                QStringLiteral("Bilinmeyen bir hata oluştu."));
}

QList<Customer> matchCustomers(const QList<Customer> &customers, const QString &text)
{
    const QString query = text.trimmed().toLower();
    QList<Customer> result;
    for (const Customer &customer : customers) {
        if (query.isEmpty() || customer.name.toLower().contains(query) || customer.phone.toLower().contains(query))
            result.append(customer);
    }
    // Names that start with the query come before those that match elsewhere: for "al", Ali
    // precedes Bilal and Jalal. A customer found by phone alone sorts with the second group, and
    // equal names keep their incoming order.
    std::stable_sort(result.begin(), result.end(), [&query](const Customer &a, const Customer &b) {
        const QString an = a.name.toLower();
        const QString bn = b.name.toLower();
        if (!query.isEmpty()) {
            const bool as = an.startsWith(query);
            const bool bs = bn.startsWith(query);
            if (as != bs)
                return as;
        }
        return an < bn;
    });
    return result;
}

std::optional<QDateTime> warrantyEnd(const QVariantMap &row)
{
    const std::optional<QDateTime> sold = records::parseIsoDateTime(row.value(QStringLiteral("date")).toString());
    if (!sold || !sold->isValid())
        return std::nullopt;
    const QVariant months = row.value(QStringLiteral("warranty_months"));
    // A row without this field, or with null in it, gets 12 months; a stored 0 is passed on as 0.
    const int length = months.isNull() || !months.isValid() ? 12 : months.toInt();
    return QDateTime(core::addMonthsCarry(sold->date(), length), QTime(0, 0));
}

// The end itself still counts: with an end of 10 March 00:00, the warranty runs at that moment but
// not a second later. Without an end it does not run.
bool warrantyRuns(const std::optional<QDateTime> &end, const QDateTime &now)
{
    return end && !(now > *end);
}

} // namespace sale_rules
