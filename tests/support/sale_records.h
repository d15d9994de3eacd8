#pragma once

#include "models/sales_records.h"

// Invoice and credit-note records built in memory, for the rules that read them without a database.
namespace saleRecords {

// An invoice numbered "INV-<id>" of that total with that much paid.
inline InvoiceRecord invoice(qint64 id, double total, double paid)
{
    InvoiceRecord record;
    record.id = id;
    record.invoiceNo = QStringLiteral("INV-%1").arg(id);
    record.total = total;
    record.paid = paid;
    return record;
}

// A credit note on the invoice; `reducesBalance` takes it off what the customer owes.
inline CreditNoteRecord creditNote(qint64 invoiceId, double amount, bool reducesBalance)
{
    CreditNoteRecord note;
    note.invoiceId = invoiceId;
    note.amount = amount;
    note.reduceCustomerBalance = reducesBalance;
    return note;
}

} // namespace saleRecords
