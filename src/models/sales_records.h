#pragma once

#include "models/product.h"
#include "models/record_reader.h"
#include "models/row_fields.h"

#include <optional>

// A row of invoices: a sales invoice header. Every invoice of the file is held for the whole run,
// so its fields are as narrow as their values allow (row_fields.h).
struct InvoiceRecord
{
    records::PackedId id;
    records::KeptText invoiceNo;
    records::PackedId customerId;
    records::SharedText customerName;
    QDateTime date;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
    double paid = 0;
    records::SharedText paymentMethod = u"Cash";
    records::SharedText currency = u"IQD";
    // 0 when absent, as the column default.
    double exchangeRate = 0;
    bool isVoided = false;
    records::SharedText voidReason;
    records::PackedDate voidedAt;
    records::PackedDate dueDate;

    static InvoiceRecord fromMap(const QVariantMap &row);
    // The same from a row of values (long lists).
    static InvoiceRecord fromRow(const records::RowValues &row);
    QVariantMap toMap() const;
    bool operator==(const InvoiceRecord &) const = default;
};

// One line of a sale, an estimate or a quotation.
struct SaleItem
{
    Product product;
    double qty = 0;
    double unitPrice = 0;
    QStringList serialNumbers;
    // Empty means the product's base unit.
    QString unitLabel;
    double unitFactor = 1;

    // Reads the line columns of an invoice_items or estimate_items row.
    static SaleItem fromMap(const QVariantMap &row);
    // The invoice_items columns of the line.
    QVariantMap toMap() const;

    QString effectiveUnitLabel() const;
    double baseQuantity() const { return qty * unitFactor; }
    double total() const { return qty * unitPrice; }
    SaleItem copyWith(std::optional<double> qty = std::nullopt,
        std::optional<double> unitPrice = std::nullopt,
        std::optional<QStringList> serialNumbers = std::nullopt) const;
    bool operator==(const SaleItem &) const = default;
};

// A row of credit_notes: a sales return against one invoice.
struct CreditNoteRecord
{
    records::OptionalId id;
    QString creditNo;
    qint64 invoiceId = 0;
    QString invoiceNo;
    records::OptionalId customerId;
    QString customerName;
    double amount = 0;
    QString reason;
    QString note;
    bool restoreStock = false;
    bool reduceCustomerBalance = true;
    QDateTime date;

    static CreditNoteRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const CreditNoteRecord &) const = default;
};

// One returned line (a credit_note_items row).
struct CreditNoteItem
{
    records::OptionalId productId;
    QString productName;
    double qty = 0;
    double unitPrice = 0;
    QString unitLabel = QStringLiteral("دانە");
    double unitFactor = 1;

    static CreditNoteItem fromMap(const QVariantMap &row);
    // From a returned sale line.
    static CreditNoteItem fromSaleItem(const SaleItem &item);
    QVariantMap toMap() const;
    double total() const { return qty * unitPrice; }
    bool operator==(const CreditNoteItem &) const = default;
};

// A row of payments: a customer receipt against one invoice. Held for the whole run like the
// invoices, with fields as narrow as their values allow.
struct PaymentRecord
{
    records::PackedId id;
    records::PackedInteger invoiceId = 0;
    // Held by its invoice too: a receipt read with the long lists takes the invoice's copy.
    records::KeptText invoiceNo;
    records::PackedId customerId;
    records::SharedText customerName;
    records::SharedText method = u"Cash";
    records::KeptText reference;
    // Most receipts hold one of a few notes (a sale paid at once writes the same one on its receipt).
    records::SharedText note;
    records::PackedId walletId;
    records::SharedText currency = u"IQD";
    // The words above first, then the wider values, so that no room is left between them.
    double amount = 0;
    QDateTime date;
    double exchangeRate = 1;

    static PaymentRecord fromMap(const QVariantMap &row);
    // The same from a row of values (long lists).
    static PaymentRecord fromRow(const records::RowValues &row);
    QVariantMap toMap() const;
    bool operator==(const PaymentRecord &) const = default;
};

// A row of estimates.
struct EstimateRecord
{
    records::OptionalId id;
    QString estimateNo;
    QString customerName = QStringLiteral("Cash Customer");
    QDateTime date;
    QDateTime validUntil;
    double total = 0;
    records::OptionalId customerId;
    QString customerPhone;
    QString customerAddress;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    QString status = QStringLiteral("Draft");
    QString note;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;

    static EstimateRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const EstimateRecord &) const = default;
};

// A row of contracts. Contracts carry no currency: the total is in the base currency.
struct ContractRecord
{
    records::OptionalId id;
    QString contractNo;
    records::OptionalId invoiceId;
    QString invoiceNo;
    QString customerName;
    QString customerPhone;
    QString customerAddress;
    QDateTime date;
    QDateTime validUntil;
    double total = 0;
    QString warranty;
    QString terms;
    QString status = QStringLiteral("Active");

    static ContractRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ContractRecord &) const = default;
};

// A row of product_serials.
struct ProductSerial
{
    records::OptionalId id;
    qint64 productId = 0;
    QString serialNumber;
    QString status = QStringLiteral("available");
    records::OptionalId invoiceId;
    records::OptionalDate soldAt;
    records::OptionalDate warrantyEndsAt;

    static ProductSerial fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const ProductSerial &) const = default;
};
