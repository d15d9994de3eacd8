#pragma once

#include "services/database/record_inputs.h"

#include <QString>
#include <QStringList>

#include <optional>

// The product editor's form as plain values: how a product fills it, how typed texts read back and
// which product a save writes. No widgets here.
namespace product_editor {

// The unit entry that opens the custom unit field.
inline const QString kOtherUnit = QStringLiteral("یەکەی تر");
inline const QString kDefaultUnit = QStringLiteral("دانە");

// The eighteen standard units followed by "یەکەی تر".
const QStringList &unitEntries();
// The entry chosen for a stored unit label: the label when it is a standard unit, else "یەکەی تر".
QString unitChoiceFor(const QString &unitLabel);

// Commas removed, then read as a decimal number (blanks around it allowed); the fallback when it
// does not read.
double readNumber(const QString &text, double fallback);
// Eight decimal digits, zero-padded, from a fresh random source.
QString newBarcode();
// Pieces of a serial text split at runs of line breaks and commas, trimmed, blanks dropped.
QStringList splitSerials(const QString &text);

struct Form
{
    QString name;
    QString sku;
    QString sale;
    QString cost;
    QString stock = QStringLiteral("0");
    QString minStock = QStringLiteral("3");
    QString newGroup;
    QStringList selectedGroups{QStringLiteral("General")};
    QString description;
    QString warrantyMonths = QStringLiteral("12");
    QString unitLabel = kDefaultUnit;
    QString packageUnit;
    QString packageFactor = QStringLiteral("1.0");
    QString serialBatch;
    QString saleCurrency;
    QString costCurrency;
    QString unitChoice = kDefaultUnit;
    bool warrantyEnabled = false;
    QString imageData;
};

// The setting that keeps the currencies a product was priced in, and its value for a form
// ("USD|IQD": the sale, then the purchase currency). The prices themselves stay in base money.
QString priceCurrenciesKey(qint64 productId);
QString priceCurrenciesValue(const Form &form);

// The form the sheet opens with; a new product gets a new barcode. An existing product opens in
// the currencies it was priced in (`keptCurrencies`, a value of priceCurrenciesValue) where the
// language offers them and they have a rate, else in the language's starting currency.
Form initialForm(const std::optional<Product> &product, const QString &language, double tomanPerUsd, double usdRate,
                 const QString &keptCurrencies = {});

// The base unit shown in labels: the unit text, "دانە" when blank.
QString baseUnit(const QString &unitLabel);
// The custom unit field's text for a unit: a unit of the list (a stored word) in the page's
// language, any other as typed.
QString shownUnit(const QString &unitLabel, const QString &language = {});
// The unit to store from the custom field's text: the unit the field was filled from while its
// text is still that unit as shown (so "قطعة" left as it stood keeps "دانە"), else the text typed.
QString typedUnit(const QString &typed, const QString &filledFrom, const QString &language = {});
// "1 لفة = 100 مەتر" when the package unit is not blank and the factor reads above 1, else empty.
QString packageLine(const QString &packageUnit, const QString &factorText, const QString &unitLabel);
// The group chips: the existing names in their order, then selected groups not among them.
QStringList chipGroups(const QStringList &existing, const QStringList &selected);
// Adds a trimmed, non-blank group that is not yet selected; true when it was added.
bool addGroup(QStringList &selected, const QString &typed);
// "3 groups selected" with the count's own form of the noun in the language (the active one when empty).
QString groupsSelected(int count, const QString &language = {});

// The price text after moving a price from one currency to another (rates are base units per
// unit; an old rate that is not positive counts as 1). Empty for a price of 0.
QString convertedPrice(const QString &price, double oldRate, double newRate);
// (sale × sale rate) − (cost × purchase rate); a rate that is not positive counts as 0.
double profitPerUnit(const QString &sale, double saleRate, const QString &cost, double costRate);

// The product a save writes. `edited` is the product the sheet was opened with.
Product buildProduct(const Form &form, const std::optional<Product> &edited, double saleRate, double costRate);

} // namespace product_editor
