#pragma once

#include "models/record_reader.h"

#include <QStringList>
#include <QVariantMap>

// A row of products.
struct Product
{
    records::OptionalId id;
    QString name;
    QString sku;
    double salePrice = 0;
    double costPrice = 0;
    double stock = 0;
    QString imagePath;
    QString category = QStringLiteral("General");
    // The groups read from groups_json, with the category appended (see fromMap).
    QStringList groups;
    QString description;
    double minStock = 3;
    bool warrantyEnabled = false;
    qint64 warrantyMonths = 12;
    QString unitLabel = QStringLiteral("دانە");
    QString packageUnitLabel;
    double packageFactor = 1;

    static Product fromMap(const QVariantMap &row);
    // The sixteen columns that the product insert and update write (no is_active).
    QVariantMap toMap() const;
    // Those columns in the order the writers list them.
    static const QStringList &columnOrder();

    // The groups, trimmed and without repeats, with the category last unless already present.
    QStringList allGroups() const;
    bool hasPackageUnit() const;

    bool operator==(const Product &) const = default;
};

// The decoded groups of a groups_json text: trimmed element texts, no blanks, no repeats. Text that
// is not a JSON array gives none.
QStringList decodeProductGroups(const QString &json);
