#pragma once

#include "screens/sale/sale_form.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;

// The modal sheets of the till. Each opens over the anchor's window, waits until it is closed and
// gives its result; none writes to the database unless it says so.
namespace sale_sheets {

// The unit of a product with a package unit; none when dismissed.
std::optional<SaleScreenState::UnitChoice> chooseUnit(QWidget *anchor, const Product &product,
                                                      const SaleScreenState &form);
// The typed quantity of a line; none when cancelled.
std::optional<double> editQuantity(QWidget *anchor, const SaleItem &line);
// The unit price of a line in the invoice currency; none when dismissed.
std::optional<double> editPrice(QWidget *anchor, const SaleItem &line, const SaleScreenState &form);
// A new customer without id (name, phone and address trimmed); none when dismissed.
std::optional<Customer> quickCustomer(QWidget *anchor);
// One distinct serial per unit, checked against the database (the repair of a serial registered to
// another product moves it, once the cashier confirms); none when dismissed.
std::optional<QStringList> enterSerials(QWidget *anchor, AppState &state, const Product &product, int count,
                                        const QStringList &current);
// The warranty lookup by serial number.
void warrantyLookup(QWidget *anchor, AppState &state);

struct Receipt
{
    QByteArray bytes;
    QString invoiceNumber;
    QString currency;
    QString customerText;
    QString paymentMethod;
    QString walletText;
    double total = 0;
    QList<SaleItem> lines;
};
// The receipt sheet after a saved sale; returns when it is closed.
void receipt(QWidget *anchor, const Receipt &receipt);
// The camera scanner sheet; the first non-blank decoded text, or a code typed into its field.
std::optional<QString> scanBarcode(QWidget *anchor);
// The product photo and details.
void previewProduct(QWidget *anchor, const Product &product);
// A small new-product form used while no product editor is installed: writes the product, reloads
// the state and gives the product as read back; none when dismissed.
std::optional<Product> quickProduct(QWidget *anchor, AppState &state, const QStringList &groups);

// A product photo: a data URI through the safe image service, anything else as the fallback icon.
QWidget *productPhoto(const QString &imagePath, const QColor &accent, bool cover, int size, int iconSize,
                      QWidget *parent);

} // namespace sale_sheets
