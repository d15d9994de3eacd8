/*
 * Turns a stored product into the texts an editor shows, and those texts back into the product to
 * store. Prices are stored in base money: initialForm divides by the rate of the chosen currency
 * and buildProduct multiplies by it, so the rates given to buildProduct must belong to the
 * currencies in the form. In between, small helpers answer questions about the typed texts, such
 * as the profit, the package line or a price in another currency. Nothing here keeps the form or
 * touches the database.
 */
#include "screens/products/product_editor_form.h"

#include "core/number_checks.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"
#include "screens/common/starting_currency.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace product_editor {

// These are the words saved in products, not translations. Changing one would make products that
// carry the old word open as having a custom unit.
const QStringList &unitEntries()
{
    static const QStringList entries{
        QStringLiteral("دانە"),      QStringLiteral("کیلۆگرام"),  QStringLiteral("گرام"),      QStringLiteral("تەن"),
        QStringLiteral("لیتر"),      QStringLiteral("میلیلیتر"),  QStringLiteral("مەتر"),      QStringLiteral("سەنتیمەتر"),
        QStringLiteral("مەتر دووجا"), QStringLiteral("مەتر سێجا"), QStringLiteral("کارتۆن"),    QStringLiteral("پەکەت"),
        QStringLiteral("سندوق"),     QStringLiteral("کێس"),       QStringLiteral("لفة"),       QStringLiteral("ست"),
        QStringLiteral("جوت"),       QStringLiteral("دزەن"),      kOtherUnit,
    };
    return entries;
}

// An empty label is not in the list either, so it also gives the custom entry.
QString unitChoiceFor(const QString &unitLabel)
{
    const QStringList &entries = unitEntries();
    return entries.indexOf(unitLabel) >= 0 && unitLabel != kOtherUnit ? unitLabel : kOtherUnit;
}

double readNumber(const QString &text, double fallback)
{
    return core::typedNumberOr(text, fallback);
}

QString newBarcode()
{
    // The upper bound is excluded, so the value is at most 99999999 and fits eight digits; 4271
    // becomes "00004271". No check is made against barcodes already in use.
    const quint32 value = QRandomGenerator::system()->bounded(100000000u);
    return QStringLiteral("%1").arg(value, 8, 10, QLatin1Char('0'));
}

QStringList splitSerials(const QString &text)
{
    // "A1,\nB2,, C3" gives A1, B2 and C3. Blanks inside a serial stay, and repeated serials are
    // kept.
    static const QRegularExpression separators(QStringLiteral("[\n,]+"));
    QStringList pieces;
    for (const QString &piece : text.split(separators)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    return pieces;
}

namespace {

// The rate is the base money in one unit of the currency: 3000 at a rate of 1500 shows as 2.
// Without a usable rate the base amount is shown unconverted.
QString priceText(double basePrice, const QString &currency, double tomanPerUsd, double usdRate)
{
    const double rate = format::baseRateForCurrency(currency, tomanPerUsd, usdRate);
    return format::money(rate > 0 ? basePrice / rate : basePrice);
}

} // namespace

QString priceCurrenciesKey(qint64 productId)
{
    return QStringLiteral("product_price_currencies_") + QString::number(productId);
}

// The order matters: initialForm reads the first part as the sale currency and the second as the
// purchase currency.
QString priceCurrenciesValue(const Form &form)
{
    return form.saleCurrency + QLatin1Char('|') + form.costCurrency;
}

Form initialForm(const std::optional<Product> &product, const QString &language, double tomanPerUsd, double usdRate,
                 const QString &keptCurrencies)
{
    Form form;
    // The currencies are settled before the prices, whose texts are computed from them.
    form.saleCurrency = starting_currency::forLanguage(language, tomanPerUsd, usdRate);
    form.costCurrency = form.saleCurrency;
    // A new product keeps the defaults of Form for everything but the currencies and the barcode.
    if (!product) {
        form.sku = newBarcode();
        return form;
    }
    const QStringList kept = keptCurrencies.split(QLatin1Char('|'));
    const auto usable = [&](const QString &code) {
        return format::commercialCurrenciesForLanguage(language).contains(code)
            && format::baseRateForCurrency(code, tomanPerUsd, usdRate) > 0;
    };
    // An empty setting splits into one part and is passed over. The two currencies are judged
    // separately, so one unusable code leaves only its own side on the starting currency.
    if (kept.size() == 2) {
        const QString sale = format::normalizeCurrency(kept.at(0));
        const QString cost = format::normalizeCurrency(kept.at(1));
        if (usable(sale))
            form.saleCurrency = sale;
        if (usable(cost))
            form.costCurrency = cost;
    }
    form.name = product->name;
    form.sku = product->sku;
    form.sale = priceText(product->salePrice, form.saleCurrency, tomanPerUsd, usdRate);
    form.cost = priceText(product->costPrice, form.costCurrency, tomanPerUsd, usdRate);
    form.stock = core::shortestNumberText(product->stock);
    form.minStock = core::shortestNumberText(product->minStock);
    form.selectedGroups = product->allGroups();
    // The same fallback as in buildProduct, so the form shows the group that a save would write.
    if (form.selectedGroups.isEmpty())
        form.selectedGroups = {QStringLiteral("General")};
    form.description = product->description;
    form.warrantyMonths = QString::number(product->warrantyMonths);
    form.unitLabel = product->unitLabel;
    form.packageUnit = product->packageUnitLabel;
    form.packageFactor = core::shortestNumberText(product->packageFactor);
    // The choice is worked out from the label, so a unit outside the standard list opens the
    // custom field.
    form.unitChoice = unitChoiceFor(product->unitLabel);
    form.warrantyEnabled = product->warrantyEnabled;
    form.imageData = product->imagePath;
    return form;
}

QString baseUnit(const QString &unitLabel)
{
    return unitLabel.isEmpty() ? kDefaultUnit : unitLabel;
}

QString shownUnit(const QString &unitLabel, const QString &language)
{
    return ZeltoStoredWords::text(unitLabel, language);
}

QString typedUnit(const QString &typed, const QString &filledFrom, const QString &language)
{
    // Blanks at the ends do not count as a change. With no unit to compare against, the typed text
    // always wins.
    if (!filledFrom.isEmpty() && typed.trimmed() == shownUnit(filledFrom, language).trimmed())
        return filledFrom;
    return typed;
}

QString packageLine(const QString &packageUnit, const QString &factorText, const QString &unitLabel)
{
    const QString unit = packageUnit.trimmed();
    const double factor = readNumber(factorText, 0);
    // Written as a negation so that a factor that is not a number is refused too. A factor of 1
    // says nothing about a conversion and gives no line.
    if (unit.isEmpty() || !(factor > 1))
        return {};
    return QStringLiteral("1 ") + unit + QStringLiteral(" = ") + format::money(factor) + QLatin1Char(' ')
        + baseUnit(unitLabel);
}

QStringList chipGroups(const QStringList &existing, const QStringList &selected)
{
    QStringList chips = existing;
    // A group typed a moment ago may not exist in the catalogue yet; it still gets a chip and can
    // be deselected.
    for (const QString &group : selected) {
        if (!chips.contains(group))
            chips << group;
    }
    return chips;
}

bool addGroup(QStringList &selected, const QString &typed)
{
    const QString group = typed.trimmed();
    // The comparison is case-sensitive, so "camera" can stand beside "Camera".
    if (group.isEmpty() || selected.contains(group))
        return false;
    selected << group;
    return true;
}

QString groupsSelected(int count, const QString &language)
{
    const QString n = QString::number(count);
    const QString code = ZeltoI18n::normalizeLanguage(language.isEmpty() ? ZeltoI18n::language() : language);
    if (code == QLatin1String("en"))
        return n + (count == 1 ? QStringLiteral(" group selected") : QStringLiteral(" groups selected"));
    if (code == QLatin1String("ar")) {
        // Arabic counts: one and two have their own forms, 3 to 10 the plural, 11 and more the singular.
        if (count == 1)
            return QStringLiteral("مجموعة واحدة محددة");
        if (count == 2)
            return QStringLiteral("مجموعتان محددتان");
        // The last two digits decide: 103 leaves 3 and takes the plural, while 111 leaves 11 and
        // 100 leaves 0, which take the singular.
        const int rest = count % 100;
        return n + (rest >= 3 && rest <= 10 ? QStringLiteral(" مجموعات محددة") : QStringLiteral(" مجموعة محددة"));
    }
    // Kurdish, Persian and Turkish keep the noun singular after a number.
    if (code == QLatin1String("fa"))
        return n + QStringLiteral(" گروه انتخاب شد");
    if (code == QLatin1String("tr"))
        return n + QStringLiteral(" grup seçildi");
    return n + QLatin1Char(' ') + ZeltoI18n::translateFor(code, QStringLiteral("گرووپ دیاری کراوە"));
}

QString convertedPrice(const QString &price, double oldRate, double newRate)
{
    const double value = readNumber(price, 0);
    // An unreadable price reads as 0 as well, so the field is emptied rather than filled with a
    // zero.
    if (value == 0)
        return {};
    const double base = value * (oldRate > 0 ? oldRate : 1);
    // The new rate must be above zero; the caller has to check it first. A price of 10 moved from
    // a rate of 1500 to a rate of 1 passes through 15000 in base money and stays 15000.
    return format::money(base / newRate);
}

double profitPerUnit(const QString &sale, double saleRate, const QString &cost, double costRate)
{
    const auto positive = [](double rate) { return rate > 0 ? rate : 0.0; };
    // Both sides are brought to base money before subtracting, so the currencies may differ: 10 at
    // a rate of 1500 less 12000 at a rate of 1 leaves 3000.
    return readNumber(sale, 0) * positive(saleRate) - readNumber(cost, 0) * positive(costRate);
}

// Both rates must be above zero, since a zero rate would store a price of 0. From the edited
// product only the id and the category are read; the form supplies the other values set here.
Product buildProduct(const Form &form, const std::optional<Product> &edited, double saleRate, double costRate)
{
    Product product;
    if (edited)
        product.id = edited->id;
    product.name = form.name.trimmed();
    product.sku = form.sku;
    product.salePrice = readNumber(form.sale, 0) * saleRate;
    product.costPrice = readNumber(form.cost, 0) * costRate;
    product.stock = readNumber(form.stock, 0);
    product.imagePath = form.imageData;
    QStringList groups = form.selectedGroups;
    // A group typed but not yet added is saved as well; a blank or repeated one changes nothing.
    addGroup(groups, form.newGroup);
    if (groups.isEmpty())
        groups << QStringLiteral("General");
    const QString editedCategory = edited ? edited->category.trimmed() : QString();
    // The old category stays while its group is still selected. With the category Camera and the
    // groups Hikvision and Camera it remains Camera; once Camera is deselected it becomes
    // Hikvision.
    product.category = !editedCategory.isEmpty() && groups.contains(editedCategory) ? editedCategory : groups.first();
    product.groups = groups;
    product.description = form.description.trimmed();
    // Text that does not read as a number falls back to 3, the form's own default; the warranty
    // months below fall back to 12 likewise.
    product.minStock = readNumber(form.minStock, 3);
    product.warrantyEnabled = form.warrantyEnabled;
    bool ok = false;
    const qint64 months = form.warrantyMonths.trimmed().toLongLong(&ok);
    product.warrantyMonths = ok ? months : 12;
    const QString unit = form.unitLabel.trimmed();
    product.unitLabel = unit.isEmpty() ? kDefaultUnit : unit;
    product.packageUnitLabel = form.packageUnit.trimmed();
    // A factor of 0 becomes 1 and 5000000 becomes 1000000, so the stored factor never shrinks or
    // cancels the base unit.
    product.packageFactor = std::clamp(readNumber(form.packageFactor, 1), 1.0, 1000000.0);
    return product;
}

} // namespace product_editor
