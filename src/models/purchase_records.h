#pragma once

#include "models/product.h"
#include "models/record_reader.h"

#include <optional>

// A row of purchases (or of the purchase list, whose paid amount includes later settlements).
// Amounts are in the purchase's own currency with its exchange rate beside them.
struct PurchaseRecord
{
    records::OptionalId id;
    QString referenceNo;
    records::OptionalId supplierId;
    QString supplierName = QStringLiteral("Cash supplier");
    QDateTime date;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
    double paid = 0;
    QString paymentMethod = QStringLiteral("Cash");
    QString note;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;
    QString receiptImageData;

    static PurchaseRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    // What is still owed, never below 0.
    double due() const;
    bool operator==(const PurchaseRecord &) const = default;
};

// One purchase line.
struct PurchaseItem
{
    Product product;
    double qty = 0;
    double unitCost = 0;
    QString unitLabel;
    double unitFactor = 1;

    // Reads a purchase_items row.
    static PurchaseItem fromMap(const QVariantMap &row);
    QVariantMap toMap() const;

    QString effectiveUnitLabel() const;
    double baseQuantity() const { return qty * unitFactor; }
    double total() const { return qty * unitCost; }
    // Takes the given unit cost and, when given, the quantity.
    PurchaseItem copyWith(double unitCost, std::optional<double> qty = std::nullopt) const;
    bool operator==(const PurchaseItem &) const = default;
};

// A row of supplier_payments.
struct SupplierPaymentRecord
{
    records::OptionalId id;
    qint64 supplierId = 0;
    QString supplierName;
    // None for a payment against the supplier's opening balance.
    records::OptionalId purchaseId;
    QString purchaseNo;
    double amount = 0;
    QString method = QStringLiteral("Cash");
    QDateTime date;
    records::OptionalId walletId;
    QString reference;
    QString note;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static SupplierPaymentRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const SupplierPaymentRecord &) const = default;
};
