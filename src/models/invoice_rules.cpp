/*
 * Decides which sale lines can be rewritten and which payment method an invoice carries.
 * paymentMethodOf passes an invoice's stored figures to paymentMethodFor, so equal figures give
 * equal answers.
 */
#include "models/invoice_rules.h"

#include "core/i18n/stored_words.h"

#include <algorithm>

namespace invoice_rules {

bool isRewritableLine(const SaleItem &line)
{
    return line.product.id.has_value() && line.qty > 0 && line.unitPrice >= 0;
}

QString paymentMethodFor(const QString &method, double total, double paid)
{
    const bool nothingReceived = !(paid > kMoneyTolerance);
    // A negative paid figure counts as 0 and cannot raise the debt: total 0 with paid -5 owes
    // nothing.
    const bool owed = total - std::max(paid, 0.0) > kMoneyTolerance;
    if (nothingReceived && owed) {
        const QString stored = method.trimmed();
        // The till's own word for a sale on account stays as chosen.
        if (stored == ZeltoStoredWords::word::debt || stored == ZeltoStoredWords::word::onCredit)
            return stored;
        return ZeltoStoredWords::word::onCredit;
    }
    // A total of 100 with 10 paid ends here, as does a zero total; the word is returned untrimmed.
    return method;
}

QString paymentMethodOf(const InvoiceRecord &invoice)
{
    return paymentMethodFor(invoice.paymentMethod, invoice.total, invoice.paid);
}

} // namespace invoice_rules
