#pragma once

#include "models/sales_records.h"

#include <QString>

// Rules over a sales invoice that the store, the lists and the reports share.
namespace invoice_rules {

// Money below this counts as nothing received or nothing owed.
inline constexpr double kMoneyTolerance = 0.001;

// A line the rewrite of an invoice's lines takes: a saved product, a quantity above 0 and a unit
// price not below 0. Lines without a product (labour on a service invoice, the line of a recurring
// document) are refused.
bool isRewritableLine(const SaleItem &line);

// The payment method an invoice is written with: the given one once money was received on it,
// "Credit" while nothing was received and something is owed, whatever word the sale carried.
QString paymentMethodFor(const QString &method, double total, double paid);

// The payment method an invoice reads as (the same rule over its stored figures, so rows written
// before it read alike).
QString paymentMethodOf(const InvoiceRecord &invoice);

} // namespace invoice_rules
