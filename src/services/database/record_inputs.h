#pragma once

#include "core/json_text.h"
#include "models/accounting_period_summary.h"
#include "models/cash_records.h"
#include "models/manager_records.h"
#include "models/party_records.h"
#include "models/product.h"
#include "models/purchase_records.h"
#include "models/sales_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The arguments of the larger writes of the business records store, as plain values so that a
// caller names every field it sets.

struct InvoiceInput
{
    QString currency = QStringLiteral("IQD");
    // None, or a customer without id, is the walk-in buyer.
    std::optional<Customer> customer;
    double discount = 0;
    double exchangeRate = 1;
    QString invoiceNumber;
    QList<SaleItem> items;
    // Taken now, in the base currency.
    double paid = 0;
    QString paymentMethod = QStringLiteral("Cash");
    double taxRate = 0;
    // None lets the payment method choose the wallet.
    std::optional<qint64> walletId;
};

struct PurchaseInput
{
    QString currency = QStringLiteral("IQD");
    double discount = 0;
    double exchangeRate = 1;
    // Unit costs are in the purchase's currency.
    QList<PurchaseItem> items;
    QString note;
    // In the purchase's currency.
    double paid = 0;
    QString paymentMethod = QStringLiteral("Cash");
    QString referenceNumber;
    std::optional<Supplier> supplier;
    double taxRate = 0;
    std::optional<QDateTime> date;
    QString receiptImageData;
    std::optional<qint64> walletId;
};

struct EstimateInput
{
    QString currency = QStringLiteral("IQD");
    std::optional<Customer> customer;
    QString customerAddress;
    QString customerName;
    QString customerPhone;
    double discount = 0;
    QString estimateNumber;
    double exchangeRate = 1;
    QList<SaleItem> items;
    QString note;
    double taxRate = 0;
    QDateTime validUntil;
};

struct ExpenseInput
{
    QString title;
    // In the base currency (the paid amount times the rate).
    double amount = 0;
    QString category = QStringLiteral("General");
    QString note;
    QString paymentMethod = QStringLiteral("Cash");
    std::optional<qint64> walletId;
    QString currency = QStringLiteral("IQD");
    double exchangeRate = 1;
};
