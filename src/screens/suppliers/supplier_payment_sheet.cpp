/*
 * Pays a supplier from one wallet, against a single bill or the whole account in one currency. The
 * target and the two currencies are kept in members; what is owed is worked out in the base
 * currency, then divided by the payment rate to give the most that can be paid. A choice of
 * target, currency or wallet updates those members, picks a matching method and ends in refresh(),
 * which refills the boxes and labels from them. Saving checks the amount, records it through the
 * database service, reloads the state and opens the voucher. A failure before the record keeps the
 * sheet open; one after it only warns.
 */
#include "screens/suppliers/supplier_payment_sheet.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "models/party_balances.h"
#include "screens/common/document_inputs.h"
#include "screens/customers/sheet_kit.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_balances.h"
#include "services/database/database_service.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "widgets/icon.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <cmath>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace purchasing_kit;
using namespace suppliers_screen;

namespace {

// These are the stored names, listed in the order the method box shows them.
// _syncMethodWithWallet() assigns the same spellings and refresh() finds the row by them, so a
// renamed entry has to change in both places.
const QStringList kMethods = {QStringLiteral("Cash"), QStringLiteral("FastPay"), QStringLiteral("FIB"),
                              QStringLiteral("K-Card"), QStringLiteral("Bank"), QStringLiteral("Transfer")};

// The result is also written into the amount field, where _save() parses it back, so the value can
// come back rounded to the digits shown.
QString runtimeMoney(double amount, const QString &currency)
{
    return GlobalMoneyRuntime::format(amount, format::normalizeCurrency(currency));
}

// The label takes a producer in place of fixed text, so refresh() can bring it up to date with
// retranslate() after a currency or target changes. An invalid colour, the default, leaves the
// label's ink as it is.
Text *picked(QWidget *parent, std::function<QString()> producer, double scale = 1.0, bool bold = false,
             const QColor &color = {})
{
    auto *label = new Text(std::move(producer), parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    // The hue is shaded against the sheet, so it stays readable in both themes.
    if (color.isValid())
        access_kit::setInk(label, color, access_kit::inkMinimum(font.pointSizeF()));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The target and both currencies are settled before any widget is built, because the label
// producers and the currency buttons read them. Passing a purchase locks the sheet to that bill:
// the target box is disabled and selectTarget() returns at once.
SupplierPaymentSheet::SupplierPaymentSheet(AppState &state, const Supplier &supplier,
                                           const std::optional<PurchaseRecord> &purchase, QWidget *anchor)
    : access_kit::BottomSheet(anchor, 720)
    , m_state(state)
    , m_supplier(supplier)
    , m_fixedTarget(purchase.has_value())
{
    setObjectName(QStringLiteral("supplierPaymentSheet"));
    const QString language = state.language();
    // A bill brings its own currency. Without one the first debt listed for the supplier decides,
    // and a supplier with no debt gets the main local currency of the language.
    if (purchase) {
        m_targetPurchaseId = purchase->id;
        m_debtCurrency = format::normalizeCurrency(purchase->currency);
    } else {
        const auto debts = supplierDebtByCurrency(state, supplier);
        m_debtCurrency = debts.isEmpty() ? format::primaryLocalCurrencyForLanguage(language) : debts.first().first;
    }
    m_paymentCurrency = m_debtCurrency;

    QVBoxLayout *column = scrollColumnIn(this, {18, 10, 18, 18}, 9);
    QWidget *body = column->parentWidget();
    column->addWidget(sheet_kit::handleBar(body), 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::payments, kGold, 28, body));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(ZELTO_I18N("بەڵگەی پارەدان / سند صرف"), body, 1.2, true));
    titles->addWidget(plain(supplier.name, body, 0.95, false, kGrey));
    header->addLayout(titles, 1);
    // Amounts beside a currency word are isolated by their first letter, so that a right-to-left
    // word follows the figure as the page reads.
    m_dueChip = picked(body, [this] { return format::isolated(runtimeMoney(_targetDue(), m_debtCurrency) + QLatin1Char(' ')
                                                              + format::currencyCompactLabel(m_debtCurrency)); },
                       1.0, true, kOrange);
    m_dueChip->setObjectName(QStringLiteral("paymentDueChip"));
    header->addWidget(m_dueChip);
    QPushButton *back = iconButton(glyph::back, ZELTO_I18N("گەڕانەوە"), body, "paymentBackButton");
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(back);
    column->addLayout(header);

    column->addWidget(picked(body, [] {
        return ZeltoI18n::pick(QStringLiteral("٢. جۆری پارەدان: یەک وەسڵی کڕین یان کۆی حساب"),
                               QStringLiteral("٢. نوع الدفع: فاتورة شراء واحدة أو كامل الحساب"),
                               QStringLiteral("۲. نوع پرداخت: یک فاکتور خرید یا کل حساب"),
                               QStringLiteral("2. Payment target: one purchase bill or full account"),
                               QStringLiteral("2. Ödeme hedefi: bir alış faturası veya tüm hesap"));
    }, 0.95, true, kBlue));
    column->addWidget(picked(body, [] {
        return ZeltoI18n::pick(QStringLiteral("وەسڵ / کۆی حساب"), QStringLiteral("الفاتورة / كامل الحساب"),
                               QStringLiteral("فاکتور / کل حساب"), QStringLiteral("Bill / full account"),
                               QStringLiteral("Fatura / tüm hesap"));
    }, 0.9, true));
    m_target = new QComboBox(body);
    m_target->setObjectName(QStringLiteral("paymentTargetChoice"));
    m_target->setEnabled(!m_fixedTarget);
    column->addWidget(m_target);
    // The whole-account row carries no data, so its invalid QVariant becomes an empty target. The
    // activated signal comes from the user's choice only, so refresh() can clear and refill the
    // box without starting another selection.
    connect(m_target, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_target->itemData(index);
        selectTarget(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });

    // The language's currencies, then those the supplier is owed in and the base currency, so that
    // a debt in a currency the language does not offer is named and can be paid in its own money.
    QStringList currencies = format::commercialCurrenciesForLanguage(language);
    // The debt currency is added by itself because it need not be among the supplier's debts: with
    // no debts it comes from the language. The check for codes already listed keeps one button per
    // currency.
    QStringList owedIn{m_debtCurrency};
    for (const auto &debt : supplierDebtByCurrency(state, supplier))
        owedIn.append(debt.first);
    owedIn.append(format::normalizeCurrency(GlobalMoneyRuntime::baseCurrency()));
    for (const QString &code : owedIn)
        if (!currencies.contains(code))
            currencies.append(code);
    // Builds one button per currency, once for the debt and once for the payment. The click
    // handler copies the callback and the code because it outlives this constructor, while the row
    // lambda can capture by reference as it is used only here. The "currency" property is what
    // refresh() compares to decide which button is checked.
    const auto segmentRow = [&](QList<QPushButton *> &segments, const char *prefix, std::function<void(QString)> choose) {
        auto *row = new QHBoxLayout;
        for (const QString &code : currencies) {
            auto *segment = new QPushButton(format::currencyNativeLabel(code, language), body);
            segment->setObjectName(QString::fromLatin1(prefix) + code);
            segment->setCheckable(true);
            segment->setProperty("currency", code);
            connect(segment, &QPushButton::clicked, this, [choose, code] { choose(code); });
            segments.append(segment);
            row->addWidget(segment);
        }
        column->addLayout(row);
    };
    segmentRow(m_debtSegments, "debtCurrency_", [this](const QString &code) { selectDebtCurrency(code); });
    // Turkish puts the currency before the word for debt, so it can't share the prefix, currency,
    // colon order of the other languages.
    m_dueLine = picked(body, [this] {
        const QString label = format::currencyCompactLabel(m_debtCurrency);
        const QString amount = format::money(_targetDue());
        if (ZeltoI18n::language() == QLatin1String("tr"))
            return label + QStringLiteral(" borç: ") + amount;
        return ZeltoI18n::pick(QStringLiteral("قەرز بە "), QStringLiteral("الدين بعملة "), QStringLiteral("بدهی به "),
                               QStringLiteral("Amount due in "))
            + label + QStringLiteral(": ") + amount;
    }, 0.95, true);
    m_dueLine->setObjectName(QStringLiteral("paymentDueLine"));
    column->addWidget(m_dueLine);

    column->addWidget(picked(body, [] {
        return ZeltoI18n::pick(QStringLiteral("دراوی پارەدان / صندوق"), QStringLiteral("عملة الدفع / الصندوق"),
                               QStringLiteral("ارز پرداخت / صندوق"), QStringLiteral("Payment currency / wallet"),
                               QStringLiteral("Ödeme para birimi / kasa"));
    }, 1.0, true));
    segmentRow(m_paymentSegments, "paymentCurrency_", [this](const QString &code) { _selectPaymentCurrency(code); });
    // With 100 owed at a debt rate of 1 and a payment rate of 0.5, the line shows 100 = 200, then
    // 1 = 0.5 in the base currency.
    m_conversion = picked(body, [this] {
        // The rate is in base units per unit of the payment currency: it is named by the base currency.
        const QString base = format::normalizeCurrency(GlobalMoneyRuntime::baseCurrency());
        const QString paying = format::currencyCompactLabel(m_paymentCurrency);
        // Each amount with its currency is one piece; the line reads in the page's direction.
        return format::pageLine(format::isolated(format::money(_targetDue()) + QLatin1Char(' ') + format::currencyCompactLabel(m_debtCurrency))
                                + QStringLiteral(" = ")
                                + format::isolated(runtimeMoney(_maximumPayment(), m_paymentCurrency) + QLatin1Char(' ') + paying)
                                + QStringLiteral(" • ") + format::isolated(QStringLiteral("1 ") + paying) + QStringLiteral(" = ")
                                + format::isolated(runtimeMoney(_paymentRate(), base) + QLatin1Char(' ') + format::currencyCompactLabel(base)));
    }, 0.9, false, kGrey);
    m_conversion->setObjectName(QStringLiteral("paymentConversionLine"));
    column->addWidget(m_conversion);

    m_amount = field(column, body, "paymentAmountField", ZELTO_I18N("بڕی پارە"), {},
                     format::currencyCompactLabel(m_paymentCurrency));
    // The field names the payment currency, whichever is chosen.
    if (auto *suffix = body->findChild<Text *>(QStringLiteral("paymentAmountFieldSuffix")))
        suffix->setProducer([this] { return ltr(format::currencyCompactLabel(m_paymentCurrency)); });
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_maximum = picked(body, [this] {
        return ZeltoI18n::pick(QStringLiteral("زۆرترین بڕ: "), QStringLiteral("الحد الأقصى: "),
                               QStringLiteral("حداکثر مبلغ: "), QStringLiteral("Maximum: "), QStringLiteral("Azami tutar: "))
            + format::isolated(runtimeMoney(_maximumPayment(), m_paymentCurrency) + QLatin1Char(' ')
                               + format::currencyCompactLabel(m_paymentCurrency));
    }, 0.85, false, kGrey);
    column->addWidget(m_maximum);

    m_wallet = choice(column, body, "paymentWalletChoice", ZELTO_I18N("صندوق / والێتی پارەدان"));
    connect(m_wallet, &QComboBox::activated, this, [this](int index) {
        const QVariant id = m_wallet->itemData(index);
        selectWallet(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    // With no wallet chosen, or a wallet without a balance entry, the figure is 0. It can be
    // labelled with the payment currency because only wallets in that currency are listed.
    m_balance = picked(body, [this] {
        const double balance = m_walletId ? m_state.walletBalances.value(*m_walletId, 0) : 0;
        return (tr_(QStringLiteral("باڵانسی بەردەست:")) + QStringLiteral(" "))
            + format::isolated(format::money(balance) + QLatin1Char(' ') + format::currencyCompactLabel(m_paymentCurrency));
    }, 0.85, false, kGrey);
    column->addWidget(m_balance);
    m_methodChoice = choice(column, body, "paymentMethodChoice", ZELTO_I18N("شێوازی پارەدان"));
    // Each method shows its own name in the page's language and keeps the stored one as data.
    for (const QString &method : kMethods)
        m_methodChoice->addItem(ZeltoStoredWords::text(method), method);
    connect(m_methodChoice, &QComboBox::activated, this, [this](int index) {
        m_method = index >= 0 ? m_methodChoice->itemData(index).toString() : QStringLiteral("Cash");
    });
    m_reference = field(column, body, "paymentReferenceField", ZELTO_I18N("Reference / ژمارەی مامەڵە"));
    m_note = sheet_kit::multiLineField(column, body, "paymentNoteField", ZELTO_I18N("تێبینی"), {}, 2);
    column->addWidget(text(ZELTO_I18N("پارەدانەکە هەمان کات لە والێت کەم دەبێتەوە، لە مێژووی فرۆشیار تۆمار دەکرێت و "
                                      "قەرزی کڕین خۆکارانە نوێ دەبێتەوە."),
                           body, 0.85, false, kBlue));
    m_save = button(ZELTO_I18N("تۆمارکردن + سند صرف PDF"), body, "savePaymentButton", glyph::check, true);
    m_save->setMinimumHeight(50);
    connect(m_save, &QPushButton::clicked, this, &SupplierPaymentSheet::_save);
    column->addWidget(m_save);

    // Start: the wallet and the amount of the chosen currency.
    for (const WalletAccount &wallet : state.wallets)
        if (wallet.id && format::normalizeCurrency(wallet.currency) == m_paymentCurrency) {
            m_walletId = wallet.id;
            break;
        }
    // A bill starts at its own due; the whole account at what it can be paid with.
    m_amount->setText(runtimeMoney(m_targetPurchaseId ? _targetDue() : _maximumPayment(), m_paymentCurrency));
    // The method follows from the wallet picked above and refresh() displays both, so these calls
    // have to come in this order.
    _syncMethodWithWallet();
    refresh();
    m_amount->setFocus();
    sheet_kit::alignToReadingSide(body);
}

// Searches the current purchase list by id on each call instead of keeping a copy, so the due and
// rate follow a reload. The result is empty for the whole account and also when the id is no
// longer in the list.
std::optional<PurchaseRecord> SupplierPaymentSheet::targetPurchase() const
{
    if (!m_targetPurchaseId)
        return std::nullopt;
    for (const PurchaseRecord &purchase : m_state.purchases)
        if (purchase.id == m_targetPurchaseId)
            return purchase;
    return std::nullopt;
}

// The amount is in the debt currency. For the whole account it covers the debt in that one
// currency, not the sum over all currencies. A bill that can't be found counts as 0, which
// disables saving.
double SupplierPaymentSheet::_targetDue() const
{
    if (m_targetPurchaseId) {
        const std::optional<PurchaseRecord> purchase = targetPurchase();
        return purchase ? purchase->due() : 0;
    }
    return debtIn(supplierDebtByCurrency(m_state, m_supplier), m_debtCurrency);
}

// Gives the rate that turns the debt currency into base units. A bill uses the rate stored with
// it, so its worth does not move with the current rates; the whole account uses the current rates.
// A rate that is zero or negative is replaced by 1.
double SupplierPaymentSheet::_debtRate() const
{
    if (const std::optional<PurchaseRecord> purchase = targetPurchase())
        return effectiveRate(purchase->exchangeRate);
    const double rate = format::baseRateForCurrency(m_debtCurrency, m_state.tomanPerUsd, m_state.usdRate);
    return rate > 0 ? rate : 1;
}

// The payment is valued at the current rate, even when the bill keeps an older one. The result is
// above zero in every case, which _maximumPayment() and _save() need because they divide by it.
double SupplierPaymentSheet::_paymentRate() const
{
    const double rate = format::baseRateForCurrency(m_paymentCurrency, m_state.tomanPerUsd, m_state.usdRate);
    return rate > 0 ? rate : 1;
}

// Turns the base debt into the payment currency: 150 base units at a payment rate of 0.5 give 300.
// The result is not rounded here; rounding comes with the formatting.
double SupplierPaymentSheet::_maximumPayment() const
{
    return owedBase() / _paymentRate();
}

// This is the common measure for the offered maximum and for the limit in _save(), so the two have
// to keep using it together. A bill with 40 due at a rate of 1.5 owes 60 base units. For the whole
// account the ledger works out the figure from the suppliers, purchases and payments.
double SupplierPaymentSheet::owedBase() const
{
    if (m_targetPurchaseId)
        return _targetDue() * _debtRate();
    const party_balance::SupplierLedger ledger{m_state.suppliers, m_state.purchases, m_state.supplierPayments};
    return ledger.debtBaseIn(m_supplier, m_debtCurrency, _debtRate());
}

// The currency is set first because the maximum and its rate depend on it. The old wallet is
// dropped, since it may hold another currency, and the first matching one is taken. An amount
// already typed is replaced by the new maximum. The debt and target choices also end here, passing
// the unchanged currency just to have all this worked out again.
void SupplierPaymentSheet::_selectPaymentCurrency(const QString &code)
{
    m_paymentCurrency = format::normalizeCurrency(code);
    m_amount->setText(runtimeMoney(_maximumPayment(), m_paymentCurrency));
    m_walletId.reset();
    for (const WalletAccount &wallet : m_state.wallets)
        if (wallet.id && format::normalizeCurrency(wallet.currency) == m_paymentCurrency) {
            m_walletId = wallet.id;
            break;
        }
    _syncMethodWithWallet();
    refresh();
}

// While a bill is the target its own currency stands, so the call has no effect. For the whole
// account it changes which of the supplier's debts is being paid.
void SupplierPaymentSheet::selectDebtCurrency(const QString &code)
{
    if (m_targetPurchaseId)
        return;
    m_debtCurrency = format::normalizeCurrency(code);
    _selectPaymentCurrency(m_paymentCurrency);
}

// An empty id means the whole account. That case, and an id that is not found, falls back to the
// first debt listed or the language's local currency, as at the start. The payment currency is
// kept, while the amount and wallet are chosen anew.
void SupplierPaymentSheet::selectTarget(std::optional<qint64> purchaseId)
{
    if (m_fixedTarget)
        return;
    m_targetPurchaseId = purchaseId;
    if (const std::optional<PurchaseRecord> purchase = targetPurchase()) {
        m_debtCurrency = format::normalizeCurrency(purchase->currency);
    } else {
        const auto debts = supplierDebtByCurrency(m_state, m_supplier);
        m_debtCurrency = debts.isEmpty() ? format::primaryLocalCurrencyForLanguage(m_state.language()) : debts.first().first;
    }
    _selectPaymentCurrency(m_paymentCurrency);
}

// The typed amount is left alone because the wallets on offer share the payment currency. The
// method is picked again, which can replace one the user chose by hand.
void SupplierPaymentSheet::selectWallet(std::optional<qint64> walletId)
{
    m_walletId = walletId;
    _syncMethodWithWallet();
    refresh();
}

void SupplierPaymentSheet::_syncMethodWithWallet()
{
    // The test of m_walletId is needed because two empty optionals compare equal: without it, no
    // choice would match a wallet that has no id. When nothing matches, the current method stays.
    const auto wallet = std::find_if(m_state.wallets.begin(), m_state.wallets.end(),
                                     [this](const WalletAccount &w) { return m_walletId && w.id == m_walletId; });
    if (wallet == m_state.wallets.end())
        return;
    const QString words = (wallet->name + QLatin1Char(' ') + wallet->kind).toLower();
    // The first match wins, so a wallet named "Fast Bank" gives FastPay, not Bank. Words that
    // match nothing give Cash, and Transfer can only be chosen by hand.
    if (words.contains(QLatin1String("fast")))
        m_method = QStringLiteral("FastPay");
    else if (words.contains(QLatin1String("fib")))
        m_method = QStringLiteral("FIB");
    else if (words.contains(QLatin1String("k-card")) || words.contains(QLatin1String("kcard")))
        m_method = QStringLiteral("K-Card");
    else if (words.contains(QLatin1String("bank")) || words.contains(QStringLiteral("بانک")))
        m_method = QStringLiteral("Bank");
    else
        m_method = QStringLiteral("Cash");
}

// Refills the boxes and labels from the members and the state, and leaves the amount, reference
// and note as typed. The flag stops a nested call from clearing a box that is still being filled.
void SupplierPaymentSheet::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const QString language = m_state.language();
    m_target->clear();
    // This row has no item data, which is how the handler recognises the whole account. With a
    // bill selected _targetDue() is that bill's due, so the account's debt has to be read
    // separately.
    m_target->addItem(ZeltoI18n::pick(QStringLiteral("کۆی حساب / دابەشکردن بەسەر کۆنترین وەسڵەکان • "),
                                      QStringLiteral("كامل الحساب / توزيع على أقدم الفواتير • "),
                                      QStringLiteral("کل حساب / تخصیص به قدیمیترین فاکتورها • "),
                                      QStringLiteral("Full account / allocate oldest bills • "),
                                      QStringLiteral("Tüm hesap / en eski faturalara dağıt • "))
                      + format::isolated(runtimeMoney(m_targetPurchaseId ? debtIn(supplierDebtByCurrency(m_state, m_supplier), m_debtCurrency)
                                                                         : _targetDue(),
                                                      m_debtCurrency)
                                         + QLatin1Char(' ') + format::currencyCompactLabel(m_debtCurrency)));
    QList<PurchaseRecord> open;
    for (const PurchaseRecord &purchase : purchasesOf(m_state, m_supplier))
        if (purchaseHasDue(purchase))
            open.append(purchase);
    // Oldest bills come first, and the stable sort keeps bills of the same date in the order they
    // were found.
    std::stable_sort(open.begin(), open.end(),
                     [](const PurchaseRecord &a, const PurchaseRecord &b) { return a.date < b.date; });
    for (const PurchaseRecord &purchase : open)
        m_target->addItem(purchase.referenceNo + QStringLiteral(" • ")
                              + format::transactionMoney(purchaseBase(purchase, purchase.due()), purchase.currency,
                                                         effectiveRate(purchase.exchangeRate)),
                          QVariant(*purchase.id));
    // findData() gives -1 for a bill that is not among the open ones; the lower limit of 0 then
    // keeps the box on its first row instead of blank.
    m_target->setCurrentIndex(m_targetPurchaseId ? std::max(0, m_target->findData(QVariant(*m_targetPurchaseId))) : 0);
    for (QPushButton *segment : m_debtSegments)
        segment->setChecked(segment->property("currency").toString() == m_debtCurrency);
    for (QPushButton *segment : m_paymentSegments)
        segment->setChecked(segment->property("currency").toString() == m_paymentCurrency);

    // Only stored wallets in the payment currency are listed, so the amount can be compared with
    // the wallet's balance without conversion.
    m_wallet->clear();
    for (const WalletAccount &wallet : m_state.wallets) {
        if (!wallet.id || format::normalizeCurrency(wallet.currency) != m_paymentCurrency)
            continue;
        m_wallet->addItem(format::isolateNumbers(ZeltoStoredWords::text(wallet.name) + QStringLiteral(" • ")
                                                 + format::money(m_state.walletBalances.value(*wallet.id, 0)) + QLatin1Char(' ')
                                                 + wallet.currency),
                          QVariant(*wallet.id));
    }
    // An index of -1 leaves the box with no selection, so a missing wallet is visible instead of
    // the first row seeming chosen.
    m_wallet->setCurrentIndex(m_walletId ? m_wallet->findData(QVariant(*m_walletId)) : -1);
    const int methodIndex = m_methodChoice->findData(m_method);
    m_methodChoice->setCurrentIndex(methodIndex);
    for (Text *label : {m_dueChip, m_dueLine, m_conversion, m_maximum, m_balance})
        label->retranslate();
    if (auto *suffix = findChild<Text *>(QStringLiteral("paymentAmountFieldSuffix")))
        suffix->retranslate();
    // The due is in the debt currency and has to exceed 0.01, so a remainder of exactly one
    // hundredth can't be paid here. The typed amount is not looked at until _save().
    m_save->setEnabled(!m_busy && _targetDue() > 0.01 && m_walletId.has_value());
    Q_UNUSED(language);
    m_refreshing = false;
}

// Checks run before anything is written, and each one that fails returns with the sheet still open
// and the entries kept. The amount is compared with the debt in base units but with the wallet in
// the payment currency.
void SupplierPaymentSheet::_save()
{
    if (m_busy)
        return;
    const double amount = number(m_amount->text());
    const double owed = owedBase();
    double base = amount * _paymentRate();
    // Written as a negation so that a result that is not a number is refused as well as zero and
    // negative ones.
    if (!(base > 0)) {
        message(this, ZELTO_I18N("بڕی پارە دەبێت لە سفر زیاتر بێت."));
        return;
    }
    // The most the sheet offers is the debt rounded to the payment currency's smallest unit: within
    // half of that unit of the debt, either way, the payment settles the debt exactly.
    const double halfUnit = 0.5 * std::pow(10.0, -format::currencyFractionDigits(m_paymentCurrency)) * _paymentRate();
    if (std::abs(base - owed) <= halfUnit + 1e-9)
        base = owed;
    if (base > owed + 0.01) {
        message(this, ZELTO_I18N("بڕی پارە لە قەرزی ماوە زیاترە."));
        return;
    }
    if (!m_walletId) {
        message(this, ZELTO_I18N("سەرەتا صندوق / والێتێک هەڵبژێرە."));
        return;
    }
    // Settling the debt exactly can raise the base above what was typed, so the larger figure is
    // tested: 10.0004 base at a rate of 0.001 needs 10000.4 from the wallet, not the typed 10000.
    // The margin of 0.001 allows for rounding.
    if (std::max(amount, base / _paymentRate()) > m_state.walletBalances.value(*m_walletId, 0) + 0.001) {
        message(this, ZELTO_I18N("باڵانسی والێتەکە بۆ ئەم پارەدانە بەس نییە."));
        return;
    }
    // The flag has to be set before refresh(), which disables the save button by it; a second call
    // to _save() also stops at it.
    m_busy = true;
    sheet_kit::setButtonBusy(m_save, true, glyph::check);
    m_save->setText(tr_(QStringLiteral("پارەدان تۆمار دەکرێت...")));
    refresh();

    DatabaseService::SupplierPaymentInput input;
    input.supplier = m_supplier;
    input.purchaseId = m_targetPurchaseId;
    input.currency = m_debtCurrency;
    input.exchangeRate = _debtRate();
    // The amount is passed in base units, already matched to the debt, and not as typed. The two
    // currencies go with it, each with its own rate.
    input.amount = base;
    input.paymentCurrency = m_paymentCurrency;
    input.paymentExchangeRate = _paymentRate();
    input.walletId = *m_walletId;
    input.method = m_method;
    input.externalReference = m_reference->text();
    input.note = m_note->toPlainText();
    // From here on this name hides the number() function that parsed the amount above.
    QString number;
    try {
        number = m_state.database.recordSupplierPayment(input);
    } catch (const std::exception &error) {
        // The flag is cleared before refresh() so that the save button can be enabled again for
        // another try.
        m_busy = false;
        sheet_kit::setButtonBusy(m_save, false, glyph::check);
        static_cast<TextButton *>(m_save)->retranslate();
        refresh();
        rawMessage(this, (tr_(QStringLiteral("پارەدان سەرکەوتوو نەبوو:")) + QStringLiteral(" ")) + ZeltoServiceMessages::shown(error), 6000);
        return;
    }

    // The payment is stored: from here on the sheet closes whatever happens, so that a retry can
    // never pay the supplier twice.
    QPointer<SupplierPaymentSheet> guard(this);
    // The name is copied before the reload, which can replace the wallet list it is read from.
    const QString walletName = [&] {
        for (const WalletAccount &wallet : m_state.wallets)
            if (wallet.id == m_walletId)
                return wallet.name;
        return QStringLiteral("—");
    }();
    QString warning;
    try {
        m_state.reload();
        if (!guard)
            return;
        // Collects the records of this supplier that carry the new document number, so that the
        // voucher is built from what was stored and not from the form.
        QList<SupplierPaymentRecord> rows;
        for (const SupplierPaymentRecord &row : m_state.supplierPayments)
            if (m_supplier.id && row.supplierId == *m_supplier.id && party_balance::referenceOfDocument(row.reference, number))
                rows.append(row);
        if (rows.isEmpty())
            throw StateError(QStringLiteral("Supplier payment was not found"));
        const QList<PaymentGroup> groups = paymentGroups(rows);
        // The figures are read after the reload, so they take in the new payment. In the call
        // below the balance after it is passed ahead of the balance before it.
        const VoucherFigures figures = voucherFigures(m_state, m_supplier, groups.first());
        PaymentVoucherPdfService::openSupplierVoucher(
            this, voucherAllocations(m_state, groups.first(), AllocationDetails::method), figures.currency, groups.first().date, m_method,
            m_note->toPlainText().trimmed(), figures.paid, figures.balanceAfter, figures.balanceBefore,
            m_reference->text().trimmed(), document_inputs::issuer(m_state),
            document_inputs::supplierParty(m_supplier), figures.number,
            walletName, figures.paidCurrency);
    } catch (const std::exception &error) {
        warning = ZeltoServiceMessages::shown(error);
    }
    // The sheet may have been destroyed during the reload or while the voucher was opened, so no
    // member may be touched before this check.
    if (!guard)
        return;
    if (!warning.isEmpty()) {
        // The sheet closes right after this, so the message is attached to the parent when there
        // is one.
        QWidget *anchor = parentWidget() ? parentWidget() : this;
        rawMessage(anchor, (tr_(QStringLiteral("پارەدانەکە تۆمار کرا، بەڵام دوای تۆمارکردن ئاگادارییەک هات:")) + QStringLiteral(" ")) + number
                               + QStringLiteral(" • ") + warning,
                   6000);
    }
    m_busy = false;
    accept();
}

// Runs the sheet modally and blocks until it closes. True means the payment was recorded, even if
// the voucher could not be opened; leaving by the back button gives false.
bool showSupplierPaymentSheet(QWidget *context, AppState &state, const Supplier &supplier,
                              const std::optional<PurchaseRecord> &purchase)
{
    SupplierPaymentSheet sheet(state, supplier, purchase, context);
    return sheet.exec() == QDialog::Accepted;
}
