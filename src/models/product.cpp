/*
 * Reads and writes product rows and keeps the product's group list tidy. Groups are stored as a
 * JSON array in one text column: fromMap decodes it and adds the category, while toMap encodes
 * what allGroups gives. Both directions go through appendUnique, so group texts are trimmed, not
 * blank and not repeated. The other columns use the records readers with a fallback for null or
 * absent values.
 */
#include "models/product.h"

#include "core/json_text.h"

namespace {

// Trims before testing, so " A " and "A" count as one group. The comparison is case-sensitive: "a"
// and "A" both stay. First occurrences keep their order.
void appendUnique(QStringList &list, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty() && !list.contains(trimmed))
        list << trimmed;
}

} // namespace

// Parsing finishes before anything is appended, so malformed text gives an empty list rather than
// an exception. As an example, ["A", " A ", null, 5] gives "A" and "5".
QStringList decodeProductGroups(const QString &json)
{
    QStringList groups;
    try {
        const core::JsonValue parsed = core::JsonValue::parse(json);
        if (!parsed.isArray())
            return groups;
        for (const core::JsonValue &item : parsed.items()) {
            switch (item.type()) {
            case core::JsonValue::Type::Null:
                break;
            case core::JsonValue::Type::String:
                appendUnique(groups, item.toString());
                break;
            case core::JsonValue::Type::Array:
            case core::JsonValue::Type::Object:
                // A nested array or object is kept as one group named by its compact JSON text,
                // not flattened.
                appendUnique(groups, item.toCompactText());
                break;
            default:
                // Numbers and booleans become their text, such as "5" or "true".
                appendUnique(groups, records::variantText(item.toVariant()));
            }
        }
    } catch (const std::exception &) {
        // Unreadable groups are no groups.
    }
    return groups;
}

Product Product::fromMap(const QVariantMap &row)
{
    using namespace records;
    Product p;
    p.id = records::id(row, "id");
    p.name = text(row, "name", {});
    p.sku = text(row, "sku", {});
    p.salePrice = real(row, "sale_price", 0);
    p.costPrice = real(row, "cost_price", 0);
    p.stock = real(row, "stock", 0);
    p.imagePath = text(row, "image_path", {});
    // Trimmed first because the decoded groups are trimmed too; otherwise " Tools " would be added
    // beside "Tools".
    const QString category = text(row, "category", {}).trimmed();
    p.groups = decodeProductGroups(text(row, "groups_json", QStringLiteral("[]")));
    if (!category.isEmpty() && !p.groups.contains(category))
        p.groups << category;
    // A blank category becomes General after the groups are filled, so groups does not receive it
    // here; allGroups adds it later.
    p.category = category.isEmpty() ? QStringLiteral("General") : category;
    p.description = text(row, "description", {});
    p.minStock = real(row, "min_stock", 3);
    // Only a numeric 1 reads as true, and any other number as false. toMap writes 1 or 0 to match.
    p.warrantyEnabled = flag(row, "warranty_enabled", 0);
    p.warrantyMonths = integer(row, "warranty_months", 12);
    p.unitLabel = text(row, "unit_label", QStringLiteral("دانە"));
    p.packageUnitLabel = text(row, "package_unit_label", {});
    p.packageFactor = real(row, "package_factor", 1);
    return p;
}

// Cleans the list again because groups and category are public fields that may have changed since
// fromMap.
QStringList Product::allGroups() const
{
    QStringList result;
    for (const QString &group : groups)
        appendUnique(result, group);
    appendUnique(result, category);
    return result;
}

// Needs both a label and a factor above 1. The small margin keeps a factor that is 1 apart from
// rounding from counting as a package: 12 passes, 1.0000001 does not.
bool Product::hasPackageUnit() const
{
    return !packageUnitLabel.trimmed().isEmpty() && packageFactor > 1.000001;
}

const QStringList &Product::columnOrder()
{
    static const QStringList order = {
        QStringLiteral("id"),
        QStringLiteral("name"),
        QStringLiteral("sku"),
        QStringLiteral("sale_price"),
        QStringLiteral("cost_price"),
        QStringLiteral("stock"),
        QStringLiteral("image_path"),
        QStringLiteral("category"),
        QStringLiteral("groups_json"),
        QStringLiteral("description"),
        QStringLiteral("min_stock"),
        QStringLiteral("warranty_enabled"),
        QStringLiteral("warranty_months"),
        QStringLiteral("unit_label"),
        QStringLiteral("package_unit_label"),
        QStringLiteral("package_factor"),
    };
    return order;
}

QVariantMap Product::toMap() const
{
    // Encodes allGroups rather than groups, so the category is stored among them: groups "A" with
    // category "B" is written as ["A","B"].
    std::vector<core::JsonValue> items;
    for (const QString &group : allGroups())
        items.emplace_back(group);
    return {
        { QStringLiteral("id"), records::idValue(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("sku"), sku },
        { QStringLiteral("sale_price"), salePrice },
        { QStringLiteral("cost_price"), costPrice },
        { QStringLiteral("stock"), stock },
        { QStringLiteral("image_path"), imagePath },
        { QStringLiteral("category"), category },
        { QStringLiteral("groups_json"), core::JsonValue::array(std::move(items)).toCompactText() },
        { QStringLiteral("description"), description },
        { QStringLiteral("min_stock"), minStock },
        { QStringLiteral("warranty_enabled"), warrantyEnabled ? 1 : 0 },
        { QStringLiteral("warranty_months"), warrantyMonths },
        { QStringLiteral("unit_label"), unitLabel },
        { QStringLiteral("package_unit_label"), packageUnitLabel },
        { QStringLiteral("package_factor"), packageFactor },
    };
}
