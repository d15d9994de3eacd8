/*
 * Checks that characters which can't be printed or exported are taken out of names and codes when
 * customers, suppliers and products are saved. One loop puts each character from a table into the
 * fields, saves through db() and compares the stored text with a clean version. Adding is covered
 * for all three, updating for customers and products. A last case shows that ordinary text is left
 * alone.
 */
#include "records_fixture.h"

namespace {

class EnteredNamesTest : public RecordsTest
{
};

// Characters a barcode scanner, a paste or a stuck key puts into a name that no document can carry.
const struct {
    // Printed in the trace, since the character itself would not be visible in a failure message.
    const char *name;
    QChar character;
} scannedCharacters[] = {
    {"NUL", QChar(0x00)},          {"start of heading", QChar(0x01)}, {"backspace", QChar(0x08)},
    {"vertical tab", QChar(0x0B)}, {"form feed", QChar(0x0C)},        {"escape", QChar(0x1B)},
    {"GS1 group separator", QChar(0x1D)}, {"U+FFFE", QChar(0xFFFE)},  {"U+FFFF", QChar(0xFFFF)},
};

TEST_F(EnteredNamesTest, CustomersSuppliersAndProductsAreStoredWithoutControlCharacters)
{
    int n = 0;
    for (const auto &c : scannedCharacters) {
        SCOPED_TRACE(c.name);
        // The character sits in the middle, so trimming the ends would not be enough. The growing
        // number keeps the names of the rounds apart, and clean below uses the same n.
        const QString typed = QStringLiteral("Dara") + c.character + QStringLiteral("Omar%1").arg(++n);
        const QString clean = QStringLiteral("DaraOmar%1").arg(n);

        Customer customer;
        customer.name = typed;
        customer.phone = QStringLiteral("0750") + c.character;
        // The line break inside the address must survive while the character at the end goes:
        // cleaning can't simply drop everything below a space.
        customer.address = QStringLiteral("Street 1\nHawler") + c.character;
        const qint64 customerId = db().addCustomer(customer);
        QVariantMap stored = row(QStringLiteral("SELECT name, phone, address FROM customers WHERE id = ?"), {customerId});
        EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), clean);
        EXPECT_EQ(stored.value(QStringLiteral("phone")).toString(), QStringLiteral("0750"));
        EXPECT_EQ(stored.value(QStringLiteral("address")).toString(), QStringLiteral("Street 1\nHawler"));
        // The edit sends the uncleaned name again, so updating has to clean by itself and can't
        // rely on what adding did.
        customer.id = customerId;
        customer.name = typed + QStringLiteral("x");
        db().updateCustomer(customer);
        EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = ?"), {customerId}).toString(),
                  clean + QStringLiteral("x"));

        Supplier supplier;
        supplier.name = typed;
        const qint64 supplierId = db().addSupplier(supplier);
        EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM suppliers WHERE id = ?"), {supplierId}).toString(), clean);

        Product product;
        product.name = typed;
        product.sku = QStringLiteral("SKU") + c.character + QString::number(n);
        const qint64 productId = db().addProduct(product);
        stored = row(QStringLiteral("SELECT name, sku FROM products WHERE id = ?"), {productId});
        EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), clean);
        EXPECT_EQ(stored.value(QStringLiteral("sku")).toString(), QStringLiteral("SKU%1").arg(n));
        product.id = productId;
        product.name = typed + QStringLiteral("y");
        db().updateProduct(product);
        EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM products WHERE id = ?"), {productId}).toString(),
                  clean + QStringLiteral("y"));
    }
    // What a name may hold stays as typed.
    Customer kurdish;
    // Letters outside Latin script, spaces and the ampersand are all valid in a name.
    kurdish.name = QStringLiteral("دارا ئەحمەد & Co.");
    const qint64 id = db().addCustomer(kurdish);
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM customers WHERE id = ?"), {id}).toString(), kurdish.name);
}

} // namespace
