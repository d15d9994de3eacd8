/*
 * Turns rows of the sales tables into records and records back into maps under the same column
 * names. Invoices and receipts are read through templates, so a map and a row of values pass one
 * body and get the same fallbacks; the other types read from a map only. Line totals are written
 * but not read back, as they follow from quantity and price. A line's serial numbers travel as one
 * JSON text. Invoice and receipt texts go into the pool and kept blocks of row_fields.h, so what a
 * read stores also depends on the scope standing on the thread.
 */
#include "models/sales_records.h"

#include "core/clock.h"
#include "core/json_text.h"

using namespace records;

namespace {

// Must stay equal to the default of CreditNoteItem::unitLabel in the header, so that a row without
// a label and a newly made item carry the same one.
const QString pieceLabel = QStringLiteral("دانە");

// Reads a JSON array of texts without letting a parse error out. Blank entries are dropped, but
// those kept are not trimmed: ["A1", " ", " B2"] gives "A1" and " B2". Text that is no array gives
// an empty list.
QStringList decodeTextList(const QString &json)
{
    // Stands outside the try so that the return after the catch can reach it: a failed parse gives
    // an empty list, and a failure at a later item gives the items read before it.
    QStringList values;
    try {
        const core::JsonValue parsed = core::JsonValue::parse(json);
        if (!parsed.isArray())
            return values;
        for (const core::JsonValue &item : parsed.items()) {
            // An item that is not a string, such as a bare number, is turned into text rather than
            // skipped.
            const QString value = item.type() == core::JsonValue::Type::String
                ? item.toString()
                : variantText(item.toVariant());
            if (!value.trimmed().isEmpty())
                values << value;
        }
    } catch (const std::exception &) {
    }
    return values;
}

// The counterpart of decodeTextList. It writes blank entries as they are, and the next decode
// drops them, so a list holding blanks comes back shorter.
QString encodeTextList(const QStringList &values)
{
    std::vector<core::JsonValue> items;
    for (const QString &value : values)
        items.emplace_back(value);
    return core::JsonValue::array(std::move(items)).toCompactText();
}

} // namespace

namespace {

// One body for both row kinds, so a column added here reaches fromMap and fromRow together; toMap
// needs it added by hand. The fallbacks repeat the field defaults of InvoiceRecord and should
// change with them.
template<class Row>
InvoiceRecord readInvoice(const Row &row)
{
    InvoiceRecord r;
    r.id = records::id(row, "id");
    // Becomes a KeptText: kept for the run while a KeptTexts::Scope stands on this thread,
    // otherwise held in a slot that goes with its last holder.
    r.invoiceNo = text(row, "invoice_no", {});
    r.customerId = records::id(row, "customer_id");
    r.customerName = text(row, "customer_name", {});
    r.date = records::date(row, "date");
    r.subtotal = real(row, "subtotal", 0);
    r.discount = real(row, "discount", 0);
    r.tax = real(row, "tax", 0);
    r.total = real(row, "total", 0);
    r.paid = real(row, "paid", 0);
    r.paymentMethod = text(row, "payment_method", QStringLiteral("Cash"));
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    // Falls back to 0, where receipts and estimates fall back to 1, so code that multiplies or
    // divides by an invoice's rate must expect 0.
    r.exchangeRate = real(row, "exchange_rate", 0);
    r.isVoided = flag(row, "is_voided", 0);
    r.voidReason = text(row, "void_reason", {});
    r.voidedAt = optionalDate(row, "voided_at");
    r.dueDate = optionalDate(row, "due_date");
    return r;
}

} // namespace

InvoiceRecord InvoiceRecord::fromMap(const QVariantMap &row)
{
    return readInvoice(row);
}

InvoiceRecord InvoiceRecord::fromRow(const records::RowValues &row)
{
    return readInvoice(row);
}

// The keys must match the columns readInvoice asks for, or a value is lost on the way round. The
// narrow texts are unwrapped with text() so that the map holds plain strings, and the voided flag
// goes out as 1 or 0.
QVariantMap InvoiceRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("invoice_no"), invoiceNo.text() },
        { QStringLiteral("customer_id"), idValue(customerId) },
        { QStringLiteral("customer_name"), customerName.text() },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("subtotal"), subtotal },
        { QStringLiteral("discount"), discount },
        { QStringLiteral("tax"), tax },
        { QStringLiteral("total"), total },
        { QStringLiteral("paid"), paid },
        { QStringLiteral("payment_method"), paymentMethod.text() },
        { QStringLiteral("currency"), currency.text() },
        { QStringLiteral("exchange_rate"), exchangeRate },
        { QStringLiteral("is_voided"), isVoided ? 1 : 0 },
        { QStringLiteral("void_reason"), voidReason.text() },
        { QStringLiteral("voided_at"), dateValue(voidedAt) },
        { QStringLiteral("due_date"), dateValue(dueDate) },
    };
}

// Fills only the product fields that a line row carries; the rest of item.product keeps its
// defaults, so it must not be taken for the full product.
SaleItem SaleItem::fromMap(const QVariantMap &row)
{
    SaleItem item;
    item.product.id = records::id(row, "product_id");
    item.product.name = text(row, "product_name", {});
    // The barcode column is the fallback for the SKU. Whichever is taken, toMap writes it as
    // product_sku.
    item.product.sku = text(row, "product_sku", text(row, "barcode", {}));
    item.product.imagePath = text(row, "product_image_path", {});
    item.product.description = text(row, "product_description", {});
    item.qty = real(row, "qty", 0);
    item.unitPrice = real(row, "unit_price", 0);
    // The fallback is an empty JSON array, so a line without the column gets no serial numbers.
    item.serialNumbers = decodeTextList(text(row, "serial_numbers", QStringLiteral("[]")));
    item.unitLabel = text(row, "unit_label", {});
    // A factor of 1 makes baseQuantity() equal qty. With a factor of 12, a qty of 2 is 24 base
    // units.
    item.unitFactor = real(row, "unit_factor", 1);
    return item;
}

// The total is worked out from the current qty and unit price, without the unit factor, as the
// price is for one unit as sold: 2 boxes of 12 at 6000 give 12000. The unit label goes out as
// held, not as effectiveUnitLabel(), so an empty one still means the base unit when read again.
QVariantMap SaleItem::toMap() const
{
    return {
        { QStringLiteral("product_id"), idValue(product.id) },
        { QStringLiteral("product_name"), product.name },
        { QStringLiteral("product_sku"), product.sku },
        { QStringLiteral("product_image_path"), product.imagePath },
        { QStringLiteral("product_description"), product.description },
        { QStringLiteral("qty"), qty },
        { QStringLiteral("unit_price"), unitPrice },
        { QStringLiteral("total"), total() },
        { QStringLiteral("serial_numbers"), encodeTextList(serialNumbers) },
        { QStringLiteral("unit_label"), unitLabel },
        { QStringLiteral("unit_factor"), unitFactor },
    };
}

// Trimming serves only the test: a label of spaces counts as empty, while " Box " is returned with
// its spaces.
QString SaleItem::effectiveUnitLabel() const
{
    return unitLabel.trimmed().isEmpty() ? product.unitLabel : unitLabel;
}

// An argument left out keeps the line's value. The test is for presence, not for the value, so a
// quantity of 0 or an empty serial list is applied. The serials do not follow a new quantity; a
// caller that changes one passes the other too.
SaleItem SaleItem::copyWith(std::optional<double> newQty, std::optional<double> newUnitPrice,
    std::optional<QStringList> newSerialNumbers) const
{
    SaleItem copy = *this;
    if (newQty)
        copy.qty = *newQty;
    if (newUnitPrice)
        copy.unitPrice = *newUnitPrice;
    if (newSerialNumbers)
        copy.serialNumbers = *newSerialNumbers;
    return copy;
}

// The records:: prefix on id and date is needed in these member functions: the plain names would
// find the record's own fields first.
CreditNoteRecord CreditNoteRecord::fromMap(const QVariantMap &row)
{
    CreditNoteRecord r;
    r.id = records::id(row, "id");
    r.creditNo = text(row, "credit_no", {});
    // A credit note belongs to an invoice, so the id is a plain integer with 0 for a missing one,
    // while the customer may be absent.
    r.invoiceId = integer(row, "invoice_id", 0);
    r.invoiceNo = text(row, "invoice_no", {});
    r.customerId = records::id(row, "customer_id");
    r.customerName = text(row, "customer_name", {});
    r.amount = real(row, "amount", 0);
    r.reason = text(row, "reason", {});
    r.note = text(row, "note", {});
    r.restoreStock = flag(row, "restore_stock", 0);
    // Falls back to true, unlike restoreStock above: a row that does not say otherwise lowers the
    // customer's balance but leaves the stock alone. Both match the header's defaults.
    r.reduceCustomerBalance = flag(row, "reduce_customer_balance", 1);
    r.date = records::date(row, "date");
    return r;
}

QVariantMap CreditNoteRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("credit_no"), creditNo },
        { QStringLiteral("invoice_id"), invoiceId },
        { QStringLiteral("invoice_no"), invoiceNo },
        { QStringLiteral("customer_id"), idValue(customerId) },
        { QStringLiteral("customer_name"), customerName },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("reason"), reason },
        { QStringLiteral("note"), note },
        { QStringLiteral("restore_stock"), restoreStock ? 1 : 0 },
        { QStringLiteral("reduce_customer_balance"), reduceCustomerBalance ? 1 : 0 },
        { QStringLiteral("date"), dateValue(date) },
    };
}

CreditNoteItem CreditNoteItem::fromMap(const QVariantMap &row)
{
    CreditNoteItem item;
    item.productId = records::id(row, "product_id");
    item.productName = text(row, "product_name", {});
    item.qty = real(row, "qty", 0);
    item.unitPrice = real(row, "unit_price", 0);
    item.unitLabel = text(row, "unit_label", pieceLabel);
    item.unitFactor = real(row, "unit_factor", 1);
    return item;
}

// Takes the whole sold quantity, so a caller returning part of a line lowers qty afterwards, and
// total() follows: 5 at 1000 is 5000, and 2 of them 2000. Serial numbers are not carried over.
CreditNoteItem CreditNoteItem::fromSaleItem(const SaleItem &sale)
{
    CreditNoteItem item;
    item.productId = sale.product.id;
    item.productName = sale.product.name;
    item.qty = sale.qty;
    item.unitPrice = sale.unitPrice;
    // The label is resolved now because the credit line holds no product to look its base unit up
    // in later.
    item.unitLabel = sale.effectiveUnitLabel();
    item.unitFactor = sale.unitFactor;
    return item;
}

QVariantMap CreditNoteItem::toMap() const
{
    return {
        { QStringLiteral("product_id"), idValue(productId) },
        { QStringLiteral("product_name"), productName },
        { QStringLiteral("qty"), qty },
        { QStringLiteral("unit_price"), unitPrice },
        { QStringLiteral("total"), total() },
        { QStringLiteral("unit_label"), unitLabel },
        { QStringLiteral("unit_factor"), unitFactor },
    };
}

namespace {

// Shared by both row kinds like readInvoice, with fallbacks that repeat the defaults of
// PaymentRecord.
template<class Row>
PaymentRecord readPayment(const Row &row)
{
    PaymentRecord r;
    r.id = records::id(row, "id");
    r.invoiceId = integer(row, "invoice_id", 0);
    // Needs invoiceId set on the line before, as it is the key of the lookup. If the scope knows
    // the same number under invoice 42, a receipt of invoice 42 takes that text instead of keeping
    // a second copy; otherwise it is made as any KeptText.
    r.invoiceNo = KeptTexts::forKey(r.invoiceId, text(row, "invoice_no", {}));
    r.customerId = records::id(row, "customer_id");
    r.customerName = text(row, "customer_name", {});
    r.amount = real(row, "amount", 0);
    r.method = text(row, "method", QStringLiteral("Cash"));
    r.date = records::date(row, "date");
    r.reference = text(row, "reference", {});
    r.note = text(row, "note", {});
    r.walletId = records::id(row, "wallet_id");
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

} // namespace

PaymentRecord PaymentRecord::fromMap(const QVariantMap &row)
{
    return readPayment(row);
}

PaymentRecord PaymentRecord::fromRow(const records::RowValues &row)
{
    return readPayment(row);
}

// The invoice id is cast because a QVariant is not built from a PackedInteger directly; the map
// gets a plain 64-bit integer.
QVariantMap PaymentRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("invoice_id"), qint64(invoiceId) },
        { QStringLiteral("invoice_no"), invoiceNo.text() },
        { QStringLiteral("customer_id"), idValue(customerId) },
        { QStringLiteral("customer_name"), customerName.text() },
        { QStringLiteral("amount"), amount },
        { QStringLiteral("method"), method.text() },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("reference"), reference.text() },
        { QStringLiteral("note"), note.text() },
        { QStringLiteral("wallet_id"), idValue(walletId) },
        { QStringLiteral("currency"), currency.text() },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}

EstimateRecord EstimateRecord::fromMap(const QVariantMap &row)
{
    EstimateRecord r;
    r.id = records::id(row, "id");
    r.estimateNo = text(row, "estimate_no", {});
    // A missing name reads as a cash customer here, where the invoice, credit note, receipt and
    // contract readers fall back to an empty text.
    r.customerName = text(row, "customer_name", QStringLiteral("Cash Customer"));
    r.date = records::date(row, "date");
    // The fallback is 7 days ahead (7 * 86400 = 604800 seconds), counted from the clock and not
    // from the estimate's own date, so it moves with the moment of reading.
    r.validUntil = records::date(row, "valid_until", core::Clock::now().addSecs(604800));
    r.total = real(row, "total", 0);
    r.customerId = records::id(row, "customer_id");
    r.customerPhone = text(row, "customer_phone", {});
    r.customerAddress = text(row, "customer_address", {});
    r.subtotal = real(row, "subtotal", 0);
    r.discount = real(row, "discount", 0);
    r.tax = real(row, "tax", 0);
    r.status = text(row, "status", QStringLiteral("Draft"));
    r.note = text(row, "note", {});
    r.currency = text(row, "currency", QStringLiteral("IQD"));
    r.exchangeRate = real(row, "exchange_rate", 1);
    return r;
}

QVariantMap EstimateRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("estimate_no"), estimateNo },
        { QStringLiteral("customer_name"), customerName },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("valid_until"), dateValue(validUntil) },
        { QStringLiteral("total"), total },
        { QStringLiteral("customer_id"), idValue(customerId) },
        { QStringLiteral("customer_phone"), customerPhone },
        { QStringLiteral("customer_address"), customerAddress },
        { QStringLiteral("subtotal"), subtotal },
        { QStringLiteral("discount"), discount },
        { QStringLiteral("tax"), tax },
        { QStringLiteral("status"), status },
        { QStringLiteral("note"), note },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("exchange_rate"), exchangeRate },
    };
}

ContractRecord ContractRecord::fromMap(const QVariantMap &row)
{
    ContractRecord r;
    r.id = records::id(row, "id");
    r.contractNo = text(row, "contract_no", {});
    // Optional, unlike the invoice id of a credit note or receipt: a contract may stand without an
    // invoice.
    r.invoiceId = records::id(row, "invoice_id");
    r.invoiceNo = text(row, "invoice_no", {});
    r.customerName = text(row, "customer_name", {});
    r.customerPhone = text(row, "customer_phone", {});
    r.customerAddress = text(row, "customer_address", {});
    r.date = records::date(row, "date");
    // Passes no fallback of its own, so the week that an estimate gets does not apply to
    // contracts.
    r.validUntil = records::date(row, "valid_until");
    r.total = real(row, "total", 0);
    r.warranty = text(row, "warranty", {});
    r.terms = text(row, "terms", {});
    r.status = text(row, "status", QStringLiteral("Active"));
    return r;
}

QVariantMap ContractRecord::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("contract_no"), contractNo },
        { QStringLiteral("invoice_id"), idValue(invoiceId) },
        { QStringLiteral("invoice_no"), invoiceNo },
        { QStringLiteral("customer_name"), customerName },
        { QStringLiteral("customer_phone"), customerPhone },
        { QStringLiteral("customer_address"), customerAddress },
        { QStringLiteral("date"), dateValue(date) },
        { QStringLiteral("valid_until"), dateValue(validUntil) },
        { QStringLiteral("total"), total },
        { QStringLiteral("warranty"), warranty },
        { QStringLiteral("terms"), terms },
        { QStringLiteral("status"), status },
    };
}

// The product is required and reads as 0 when missing. The invoice and both dates may be absent,
// as for a serial not yet sold, which fits the "available" fallback of the status.
ProductSerial ProductSerial::fromMap(const QVariantMap &row)
{
    ProductSerial r;
    r.id = records::id(row, "id");
    r.productId = integer(row, "product_id", 0);
    r.serialNumber = text(row, "serial_number", {});
    r.status = text(row, "status", QStringLiteral("available"));
    r.invoiceId = records::id(row, "invoice_id");
    r.soldAt = optionalDate(row, "sold_at");
    r.warrantyEndsAt = optionalDate(row, "warranty_ends_at");
    return r;
}

QVariantMap ProductSerial::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("serial_number"), serialNumber },
        { QStringLiteral("status"), status },
        { QStringLiteral("invoice_id"), idValue(invoiceId) },
        { QStringLiteral("sold_at"), dateValue(soldAt) },
        { QStringLiteral("warranty_ends_at"), dateValue(warrantyEndsAt) },
    };
}
