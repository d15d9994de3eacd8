#pragma once

#include "services/database/record_inputs.h"

class DatabaseService;

// The sale and the purchase as the screens save them: the document number (INV, PUR) is drawn
// inside the document's own transaction, so a refused or failed save leaves every sequence as it
// was. The number the input carries is ignored; the one stored is returned in `number`.
namespace numbered_documents {

qint64 createInvoice(DatabaseService &database, const InvoiceInput &input, QString *number);
qint64 createPurchase(DatabaseService &database, const PurchaseInput &input, QString *number);

// Stores the input through `store(input, &drawn)` with its number cleared, so that the store draws
// one, and hands the drawn number back in `number` when asked.
template <typename Input, typename Store>
qint64 storeWithDrawnNumber(Input input, QString Input::*numberField, QString *number, Store store)
{
    (input.*numberField).clear();
    QString drawn;
    const qint64 id = store(input, &drawn);
    if (number)
        *number = drawn;
    return id;
}

} // namespace numbered_documents
