/*
 * Converts purchases, their lines and supplier payments between structs and column maps, and works
 * out the few values derived from them. Null or absent columns take fallbacks, so partial rows
 * still load, while wrongly typed numbers throw FormatError. A line's total and a purchase's due
 * are computed from the fields on request and are not stored in the structs, so they follow any
 * change to those fields.
 */
#include "models/purchase_records.h"

#include <algorithm>

using namespace records;

PurchaseRecord PurchaseRecord::fromMap(const QVariantMap &row)
{
    PurchaseRecord r;
    r.id = records::id(row, "id");
    r.referenceNo = text(row, "reference_no", {});
    r.supplierId = records::id(row, "supplier_id");
    r.supplierName = text(row, "supplier_name", QStringLiteral("Cash supplier"));
    // A missing or unreadable date does not throw: the reader gives its fallback date or, when
    // that is not valid, the current clock time.
    r.date = records::date(row, "date");
    // Read before the subtotal, which falls back to it. A row with total 90 and no subtotal gets
    // subtotal 90; in the other order it would get 0.
    r.total = real(row, "total", 0);
    r.subtotal = real(row, "subtotal", r.total);
    r.discount = real(row, "discount", 0);
    r.tax = real(row, "tax", 0);
    r.paid = real(row, "paid", 0);
    r.paymentMethod = text(row, "payment_method", QStringLiteral("Cash"));
    r.note = text(row, "note", {});
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    r.receiptImageData = text(row, "receipt_image_data", {});
    return r;
}

// due() is not written, as it follows from total and paid.
QVariantMap PurchaseRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("reference_no"), referenceNo },
        { QStringLiteral("supplier_id"), idValue(supplierId) },
        { QStringLiteral("supplier_name"), supplierName },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("subtotal"), subtotal },
        { QStringLiteral("discount"), discount },
        { QStringLiteral("tax"), tax },
        { QStringLiteral("total"), total },
        { QStringLiteral("paid"), paid },
        { QStringLiteral("payment_method"), paymentMethod },
        { QStringLiteral("note"), note },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
        { QStringLiteral("receipt_image_data"), receiptImageData },
    };
}

// In the purchase's own currency. Total 100 with 60 paid leaves 40; with 120 paid it gives 0, so
// an overpayment does not show as a negative debt.
double PurchaseRecord::due() const
{
    return std::max(0.0, total - paid);
}

// Fills only the product's id, name and sku (from the barcode column). The product's other fields,
// such as stock, prices and unit label, stay at the Product defaults, so this product must not be
// written back as a full product row.
PurchaseItem PurchaseItem::fromMap(const QVariantMap &row)
{
    PurchaseItem item;
    item.product.id = records::id(row, "product_id");
    item.product.name = text(row, "product_name", {});
    item.product.sku = text(row, "barcode", {});
    item.qty = real(row, "qty", 0);
    item.unitCost = real(row, "unit_cost", 0);
    item.unitLabel = text(row, "unit_label", {});
    item.unitFactor = real(row, "unit_factor", 1);
    return item;
}

// The total is computed from qty and unit cost, and fromMap does not read it back. The cost is per
// line unit: qty 2, cost 5 and factor 12 give a total of 10, though baseQuantity is 24.
QVariantMap PurchaseItem::toMap() const
{
    return {
        { QStringLiteral("product_id"), idValue(product.id) },
        { QStringLiteral("product_name"), product.name },
        { QStringLiteral("barcode"), product.sku },
        { QStringLiteral("qty"), qty },
        { QStringLiteral("unit_cost"), unitCost },
        { QStringLiteral("total"), total() },
        { QStringLiteral("unit_label"), unitLabel },
        { QStringLiteral("unit_factor"), unitFactor },
    };
}

// A blank label falls back to the product's. For a line fresh from fromMap that is the Product
// default, since the row's own label goes to the line.
QString PurchaseItem::effectiveUnitLabel() const
{
    return unitLabel.trimmed().isEmpty() ? product.unitLabel : unitLabel;
}

PurchaseItem PurchaseItem::copyWith(double newUnitCost, std::optional<double> newQty) const
{
    PurchaseItem copy = *this;
    copy.unitCost = newUnitCost;
    // Tests whether a quantity was given, not its value, so an explicit 0 is applied.
    if (newQty)
        copy.qty = *newQty;
    return copy;
}

SupplierPaymentRecord SupplierPaymentRecord::fromMap(const QVariantMap &row)
{
    SupplierPaymentRecord r;
    r.id = records::id(row, "id");
    // A missing supplier reads as 0 here, as this field cannot be empty.
    r.supplierId = integer(row, "supplier_id", 0);
    r.supplierName = text(row, "supplier_name", {});
    // Unlike records::id, this reader also accepts a real number and cuts it, so 7.0 reads as 7.
    // Null stays empty, which must not turn into 0: an empty value means the payment is tied to no
    // purchase.
    r.purchaseId = optionalInteger(row, "purchase_id");
    r.purchaseNo = text(row, "purchase_no", {});
    r.amount = real(row, "amount", 0);
    r.method = text(row, "method", QStringLiteral("Cash"));
    r.date = records::date(row, "date");
    r.walletId = optionalInteger(row, "wallet_id");
    r.reference = text(row, "reference", {});
    r.note = text(row, "note", {});
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

// Empty purchase and wallet ids are written as null variants, so a payment tied to no purchase is
// still so when read back.
QVariantMap SupplierPaymentRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("supplier_id"), supplierId },
        { QStringLiteral("supplier_name"), supplierName },
        { QStringLiteral("purchase_id"), idValue(purchaseId) },
        { QStringLiteral("purchase_no"), purchaseNo },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("method"), method },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("wallet_id"), idValue(walletId) },
        { QStringLiteral("reference"), reference },
        { QStringLiteral("note"), note },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}
