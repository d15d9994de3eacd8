/*
 * Filters, sorts and sums a product list held in memory, and turns the results into texts and
 * layout numbers for a catalogue page. CatalogueIndex does the slow part once, lower-casing the
 * texts of each product, and its shown() then answers a filter by walking those prepared lists by
 * position. The result is a list of positions, not products, so it is valid only for the list the
 * index was made from. The remaining functions keep no state. Groups and units are compared in
 * their stored form and translated only when a display text is made.
 */
#include "screens/products/product_catalogue_view.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace product_catalogue {

// Matching is exact and case-sensitive, so an empty or unknown text still gives a valid order.
SortKey sortKeyFromText(const QString &key)
{
    if (key == QLatin1String("stock"))
        return SortKey::stock;
    if (key == QLatin1String("price"))
        return SortKey::price;
    if (key == QLatin1String("profit"))
        return SortKey::profit;
    return SortKey::name;
}

// The inverse of sortKeyFromText: a key written by this function reads back as the same key.
QString sortKeyText(SortKey key)
{
    switch (key) {
    case SortKey::stock: return QStringLiteral("stock");
    case SortKey::price: return QStringLiteral("price");
    case SortKey::profit: return QStringLiteral("profit");
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case SortKey::name: break;
    }
    return QStringLiteral("name");
}

// The low-stock filter and the low-stock count both use this test, so they agree. The limit is
// inclusive: 3 in stock with a minimum of 3 is low, and so is 0 with a minimum of 0.
bool isLowStock(const Product &product)
{
    return product.stock <= product.minStock;
}

// In the money the product stores, before any conversion for display. It is negative when the cost
// is above the sale price.
double unitProfit(const Product &product)
{
    return product.salePrice - product.costPrice;
}

// Both amounts arrive as finished texts; no number is formatted or converted here.
QString costProfitLine(const QString &cost, const QString &profit)
{
    return QStringLiteral("Cost ") + cost + QStringLiteral(" \u2022 Profit ") + profit;
}

// Builds a whole index for a single call. A caller that filters the same list repeatedly saves
// that work by keeping a CatalogueIndex.
QVector<int> shownProducts(const QList<Product> &products, const Filter &filter)
{
    return CatalogueIndex(products).shown(filter);
}

// Position i in the haystacks, groups and names belongs to product i, so the three lists must grow
// together in the loop. The product list is a shared copy, which keeps its data alive as long as
// the index.
CatalogueIndex::CatalogueIndex(const QList<Product> &products) : m_products(products)
{
    const qsizetype count = products.size();
    m_haystacks.reserve(count);
    m_groups.reserve(count);
    m_names.reserve(count);
    QSet<QString> seen;
    for (const Product &product : products) {
        QStringList groups = product.allGroups();
        // The fields joined by line breaks, which a one-line query never holds.
        QString haystack = product.name.toLower() + QLatin1Char('\n') + product.sku.toLower() + QLatin1Char('\n')
            + product.description.toLower();
        // The texts of the groups are searched too, so "cam" finds a product in the group "Camera"
        // whose name never mentions it. A blank group stays out of the group names.
        for (const QString &group : groups) {
            haystack += QLatin1Char('\n') + group.toLower();
            if (!group.isEmpty())
                seen.insert(group);
        }
        m_haystacks << haystack;
        m_names << product.name.toLower();
        // Moved last, because the loop above still reads the groups.
        m_groups << std::move(groups);
    }
    // A QSet has no dependable order, so the names are sorted to come out the same each time.
    m_groupNames = QStringList(seen.begin(), seen.end());
    std::sort(m_groupNames.begin(), m_groupNames.end());
}

bool CatalogueIndex::isFor(const QList<Product> &products) const
{
    // Compares the address of the data, not the products, so the check costs the same for any list
    // size. Changing the caller's list detaches it from the copy held here and gives it a new
    // address. A separately built list with equal products also counts as different.
    return products.size() == m_products.size() && products.constData() == m_products.constData();
}

QVector<int> CatalogueIndex::shown(const Filter &filter) const
{
    // Brought to the same lower case as the haystacks. A search of blanks becomes empty and
    // filters nothing.
    const QString query = filter.search.trimmed().toLower();
    const bool allGroups = filter.group == kAllGroups;
    QVector<int> shown;
    shown.reserve(m_products.size());
    for (int i = 0; i < m_products.size(); ++i) {
        const Product &product = m_products.at(i);
        if (filter.lowStockOnly && !isLowStock(product))
            continue;
        // The group must match exactly, including case, unlike the free search.
        if (!allGroups && !m_groups.at(i).contains(filter.group))
            continue;
        // The substring search is the costliest test, so it runs only for products that passed the
        // other two.
        if (!query.isEmpty() && !m_haystacks.at(i).contains(query))
            continue;
        shown.append(i);
    }
    const QList<Product> &products = m_products;
    // Only the positions move; the products stay where they are. std::sort is not stable, so
    // products with equal values may come in any order.
    switch (filter.sort) {
    case SortKey::stock:
        // Lowest stock first, which puts the products that run out at the top; price and profit
        // below run from the highest down.
        std::sort(shown.begin(), shown.end(), [&](int a, int b) { return products.at(a).stock < products.at(b).stock; });
        break;
    case SortKey::price:
        std::sort(shown.begin(), shown.end(),
                  [&](int a, int b) { return products.at(a).salePrice > products.at(b).salePrice; });
        break;
    case SortKey::profit:
        std::sort(shown.begin(), shown.end(),
                  [&](int a, int b) { return unitProfit(products.at(a)) > unitProfit(products.at(b)); });
        break;
    case SortKey::name:
        // Compares the lower-cased names by code unit, so case does not matter but no language's
        // own alphabet is applied.
        std::sort(shown.begin(), shown.end(), [&](int a, int b) { return m_names.at(a) < m_names.at(b); });
        break;
    }
    return shown;
}

// Gives the same names as an index of this list, without preparing the search texts.
QStringList groupNames(const QList<Product> &products)
{
    QSet<QString> seen;
    for (const Product &product : products) {
        for (const QString &group : product.allGroups()) {
            if (!group.isEmpty())
                seen.insert(group);
        }
    }
    QStringList names(seen.begin(), seen.end());
    std::sort(names.begin(), names.end());
    return names;
}

Figures figures(const QList<Product> &products)
{
    Figures result;
    result.total = int(products.size());
    for (const Product &product : products) {
        if (isLowStock(product))
            ++result.lowStock;
        // Negative stock lowers both sums: -2 pieces at a cost of 10 take 20 off the stock value.
        result.stockValue += product.costPrice * product.stock;
        result.retailValue += product.salePrice * product.stock;
    }
    // Never below zero: a stock that cost 100 and would sell for 80 shows 0, not -20.
    result.potentialProfit = std::max(0.0, result.retailValue - result.stockValue);
    return result;
}

QString currencyView(const QString &displayCurrency, const QString &language, double tomanPerUsd, double usdRate)
{
    // The chosen currency is taken without looking at its rate; only the local fallback below
    // needs a rate above zero.
    if (format::commercialCurrenciesForLanguage(language).contains(displayCurrency))
        return displayCurrency;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    if (format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0)
        return local;
    return QStringLiteral("USD");
}

QString statusLine(int shown, int total, const QString &group, const QString &language)
{
    // Each language gets the whole phrase, because the words around the two numbers differ.
    const QString a = QString::number(shown);
    const QString b = QString::number(total);
    QString line = ZeltoI18n::pick(a + QStringLiteral(" لە ") + b + QStringLiteral(" کاڵا"),
                                   a + QStringLiteral(" من ") + b + QStringLiteral(" منتج"),
                                   a + QStringLiteral(" از ") + b + QStringLiteral(" کالا"),
                                   a + QStringLiteral(" of ") + b + QStringLiteral(" products"),
                                   a + QStringLiteral(" / ") + b + QStringLiteral(" ürün"), language);
    if (group != kAllGroups)
        line += QStringLiteral(" • ") + ZeltoStoredWords::text(group, language);
    // Done last, so that numbers inside the group name are covered as well.
    return format::isolateNumbers(line);
}

// A stock of 250 metres with a roll of 100 reads as 250, the unit, then the roll and ×100. The
// factor tells how many base units one package holds.
QString stockBadgeText(const Product &product, const QString &language)
{
    QString text = format::money(product.stock) + QLatin1Char(' ') + ZeltoStoredWords::text(product.unitLabel, language);
    if (product.hasPackageUnit())
        text += QStringLiteral(" • ") + ZeltoStoredWords::text(product.packageUnitLabel, language) + QStringLiteral("×")
            + format::money(product.packageFactor);
    return text;
}

QString groupsText(const Product &product, const QString &language)
{
    QStringList shown;
    for (const QString &group : product.allGroups())
        shown << ZeltoStoredWords::text(group, language);
    return shown.join(QStringLiteral(" • "));
}

// The widths are tested from the widest down and each limit belongs to the larger count: 1100
// gives 4 columns, 1099 gives 3, 500 gives 2 and 499 gives 1.
int cardColumns(int width)
{
    if (width >= 1100)
        return 4;
    if (width >= 760)
        return 3;
    if (width >= 500)
        return 2;
    return 1;
}

// Never fewer than two tiles per line: 560 gives 3 and 559 gives 2.
int overviewColumns(int width)
{
    if (width >= 900)
        return 5;
    if (width >= 560)
        return 3;
    return 2;
}

// A case-sensitive test of the beginning alone; "http" covers https addresses too. Nothing checks
// that the rest is a usable address.
bool isWebImage(const QString &text)
{
    return text.startsWith(QLatin1String("http")) || text.startsWith(QLatin1String("blob:"))
        || text.startsWith(QLatin1String("data:"));
}

} // namespace product_catalogue
