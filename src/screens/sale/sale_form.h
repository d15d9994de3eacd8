#pragma once

#include "models/cash_records.h"
#include "models/party_records.h"
#include "models/product.h"
#include "models/sales_records.h"
#include "services/pdf/pdf_font_service.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The sale being rung up at the till, without any widget: the cart, the customer, the typed
// amounts, the currency of the sale and its wallet. Money is held in the base currency; the
// discount and the amount received are typed in the invoice currency.
class SaleScreenState
{
public:
    // What the form reads of the application state; refreshed before every redraw.
    struct Environment
    {
        QString language = QStringLiteral("ku");
        double usdRate = 1310;
        double tomanPerUsd = 0;
        QList<WalletAccount> wallets;
        // The business's own currency (the setting "currency").
        QString baseCurrency = QStringLiteral("IQD");
    };

    static inline const QString kAllGroups = QStringLiteral("هەموو گرووپەکان");
    static inline const QStringList kPaymentMethods = {
        QStringLiteral("Cash"), QStringLiteral("FastPay"), QStringLiteral("FIB"),
        QStringLiteral("K-Card"), QStringLiteral("Transfer"), QStringLiteral("Debt")};

    // Tolerances of the cart rules.
    static constexpr double kStockTolerance = 0.0001;
    static constexpr double kSameUnit = 1e-6;
    static constexpr double kWhole = 1e-6;

    Environment env;

    QList<SaleItem> cart;
    std::optional<Customer> selectedCustomer;
    QString discountInput = QStringLiteral("0");
    QString taxRateInput = QStringLiteral("0");
    QString paidInput = QStringLiteral("0");
    std::optional<QString> searchText;
    QString selectedGroup = kAllGroups;
    QString paymentMethod = QStringLiteral("Cash");
    std::optional<qint64> selectedWalletId;
    QString invoiceCurrency = QStringLiteral("IQD");
    InvoiceLanguage invoiceLanguage = InvoiceLanguage::kurdish;
    bool inStockOnly = false;
    // The interface language the starting currency and document language were taken for, and
    // whether the cashier has since picked either: unpicked, they follow a switch of language.
    QString startsFor;
    bool currencyPicked = false;
    bool documentLanguagePicked = false;
    bool checkoutRunning = false;
    bool barcodeBusy = false;

    // Sets the document language and the starting currency of the environment's language.
    void initState();

    // ---- Figures, computed afresh at every call ----
    double conversionRate() const;
    double subtotal() const;
    double discount() const;
    double taxable() const;
    double taxRate() const;
    double tax() const;
    double total() const;
    double paid() const;
    double due() const;
    QList<WalletAccount> invoiceWallets() const;
    std::optional<qint64> effectiveWalletId() const;
    QString selectedWalletName() const;
    // A base amount in the invoice currency.
    double displayAmount(double baseAmount) const { return baseAmount / conversionRate(); }
    // format::money of the amount in the invoice currency, a blank and the code.
    QString moneyText(double baseAmount) const;

    // ---- Currency policy ----
    static InvoiceLanguage documentLanguageFor(const QString &language);
    QString startingCurrency() const;
    // Keeps the invoice currency among the language's commercial currencies. After a switch of the
    // interface language, a currency and document language the cashier did not pick become those
    // of the new language, so a visit to another language leaves nothing of it behind.
    void _ensureLanguageCurrencyPolicy();
    // The cashier's pick in the invoice language selector.
    void pickDocumentLanguage(InvoiceLanguage language);
    enum class CurrencyChange { unchanged, changed, noRate };
    CurrencyChange _changeInvoiceCurrency(const QString &code);
    // The form after a saved sale.
    void resetAfterSale();

    // ---- Setters of the screen's controls ----
    void setStatePickedValue(const std::optional<Customer> &customer) { selectedCustomer = customer; }
    void storeSearchText(const QString &text) { searchText = text; }
    void storeWalletChoice(std::optional<qint64> walletId) { selectedWalletId = walletId; }
    void storePaymentMethodOrCash(const std::optional<QString> &method) { paymentMethod = method.value_or(QStringLiteral("Cash")); }

    // ---- Cart lines ----
    struct UnitChoice
    {
        double factor = 1;
        QString label;
    };
    static UnitChoice baseUnitOf(const Product &product) { return {1.0, product.unitLabel}; }
    static UnitChoice packageUnitOf(const Product &product) { return {product.packageFactor, product.packageUnitLabel}; }
    // Whether adding asks the unit (a package unit and no warranty).
    static bool asksUnit(const Product &product);
    // Appends a line of 1 or adds 1 to the line of the same product and unit; false when the
    // stock does not cover it.
    bool addLine(const Product &product, const UnitChoice &unit);
    void changeQty(int index, double step);
    void removeLineAt(int index);
    void moveLineUp(int index);
    void moveLineDown(int index);
    void moveLineToTop(int index);
    void moveLineToEnd(int index);
    bool fitsStock(const SaleItem &line, double qty) const;
    // The quantity typed in the quantity sheet: accepted, or the first error text (empty for 0).
    struct QuantityCheck
    {
        double value = 0;
        bool acceptable = false;
        QString error;
    };
    static QuantityCheck checkQuantity(const SaleItem &line, const QString &typed);
    // Sets the quantity of a line; a warranty line keeps at most that many serials.
    void setLineQuantity(int index, double qty);
    void setLineSerials(int index, const QStringList &serials);
    void setLinePrice(int index, double basePrice);
    static double catalogueUnitPrice(const SaleItem &line) { return line.unitFactor * line.product.salePrice; }
    static bool isPriceOverridden(const SaleItem &line);

    // ---- Product panel ----
    static QString _barcodeKey(const QString &code);
    std::optional<Product> productForBarcode(const QList<Product> &products, const QString &code) const;
    static QStringList groupNames(const QList<Product> &products);
    // Falls back to all groups when no product offers the selected one any more.
    void checkSelectedGroup(const QList<Product> &products);
    QList<Product> filteredProducts(const QList<Product> &products) const;

    // ---- The sale snapshot that the checkout posts ----
    struct Snapshot
    {
        QList<SaleItem> lines;
        std::optional<Customer> customer;
        double discount = 0;
        double taxRate = 0;
        double paid = 0;
        QString paymentMethod;
        QString currency;
        double exchangeRate = 1;
        std::optional<qint64> walletId;
        InvoiceLanguage language = InvoiceLanguage::kurdish;
        double total = 0;
        QString walletName;
    };
    Snapshot snapshot() const;
};

// Texts and rules of the till that need no widget.
namespace sale_rules {

// Reads a typed amount: every "," dropped, blanks ignored, 0 when it is not a number.
double readNumber(const QString &text);
// The error text of a failed checkout in the interface language.
QString friendlyCheckoutError(const QString &errorText);
// The error without its first "Bad state: " and its first "Invalid argument(s): ".
QString cleanError(const QString &errorText);
// Customers of the till's search for the typed text.
QList<Customer> matchCustomers(const QList<Customer> &customers, const QString &text);
// The end of a warranty sold at the moment (00:00 local of the carried date); none without a sale date.
std::optional<QDateTime> warrantyEnd(const QVariantMap &warrantyRow);
bool warrantyRuns(const std::optional<QDateTime> &end, const QDateTime &now);

} // namespace sale_rules
