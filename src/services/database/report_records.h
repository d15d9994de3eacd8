#pragma once

#include "models/cash_records.h"
#include "models/party_records.h"
#include "models/product.h"
#include "models/purchase_records.h"
#include "models/sales_records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>

#include <optional>

// What the professional reports read of one period. Window lists hold every row of the period
// (nothing is cut), newest first; the party, product and wallet lists hold every current row.
struct ReportRecords
{
    struct PartyDebt
    {
        int documentCount = 0;
        // Base-currency sum of the open remainders of the party's documents.
        double documentDues = 0;
    };

    // Non-voided invoices of the window, and the reducing credit of each (by invoice id).
    QList<InvoiceRecord> sales;
    QHash<qint64, double> invoiceCredits;
    // Credit notes of live invoices dated in the window.
    int creditNoteCount = 0;
    // Purchases of the window; paid includes linked supplier payments and return credits, in
    // the purchase's own currency.
    QList<PurchaseRecord> purchases;
    QList<ExpenseRecord> expenses;
    // Customer receipts of live invoices dated in the window.
    QList<PaymentRecord> payments;
    // Movements of active wallets dated in the window.
    QList<WalletTransaction> movements;

    QList<Product> products;
    QList<Customer> customers;
    QList<Supplier> suppliers;
    QList<SupplierPaymentRecord> supplierPayments;
    QList<WalletAccount> wallets;
    QMap<qint64, double> walletBalances;
    QMap<qint64, double> walletHistoricalBaseBalances;
    // Non-voided invoices of all dates per customer id, purchases of all dates per supplier id.
    QHash<qint64, PartyDebt> customerDebts;
    QHash<qint64, PartyDebt> supplierDebts;
};

// Wallet movement sums of a period, per currency, type and whether the wallet is active. Amounts
// in are the positive stored (base) amounts, amounts out the absolute negative ones; native sums
// divide each by its rate (a rate not above 0 counts as 1).
struct WalletFlowRow
{
    QString currency;
    QString type;
    bool activeWallet = true;
    double inBase = 0;
    double outBase = 0;
    double inNative = 0;
    double outNative = 0;
    int movements = 0;
};
