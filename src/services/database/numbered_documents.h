#pragma once

#include "services/database/record_inputs.h"

class DatabaseService;

// The sale and the purchase as the screens save them: the document number (INV, PUR) is drawn
// inside the document's own transaction, so a refused or failed save leaves every sequence as it
// was. The number the input carries is ignored; the one stored is returned in `number`.
namespace numbered_documents {

qint64 createInvoice(DatabaseService &database, const InvoiceInput &input, QString *number);
qint64 createPurchase(DatabaseService &database, const PurchaseInput &input, QString *number);

} // namespace numbered_documents
