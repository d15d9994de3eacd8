/*
 * Reads sample invoice and payment rows in two ways, by column place and by name from a map, and
 * holds the two results equal. A helper turns each sample map into a row with the same columns, so
 * both readers start from the same data. Good rows are compared as whole records, bad ones by the
 * text of the FormatError they raise. The last test uses a row alone and checks that a lookup goes
 * by the text of the name, not by its pointer.
 */
#include "core/errors.h"
#include "models/record_reader.h"
#include "models/sales_records.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// Long lists read their rows as rows of values, found by place: every record must read the same
// from such a row as from the map of the same row, errors included.

namespace {

// The map gives its entries in key order and does not change between the loops, so the values
// arrive in the order the names did: column n holds the value of name n.
records::RowValues rowOf(const QVariantMap &map)
{
    QList<QByteArray> names;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        names.append(it.key().toLatin1());
    records::RowValues row(names);
    int column = 0;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        row[column++] = it.value();
    return row;
}

// Mixes kinds of value on purpose: a null customer_id, whole numbers among the real amounts
// (discount 0, paid 50), one time with milliseconds and one with a trailing Z. The bad values are
// put into this row too, so it must itself read without error.
QVariantMap invoiceRow()
{
    return {
        {QStringLiteral("id"), qint64(12)},
        {QStringLiteral("invoice_no"), QStringLiteral("INV-12")},
        {QStringLiteral("customer_id"), QVariant()},
        {QStringLiteral("customer_name"), QStringLiteral("ئاراس")},
        {QStringLiteral("date"), QStringLiteral("2026-02-03T10:20:30.456")},
        {QStringLiteral("subtotal"), 100.5},
        {QStringLiteral("discount"), qint64(0)},
        {QStringLiteral("tax"), 2.25},
        {QStringLiteral("total"), 102.75},
        {QStringLiteral("paid"), qint64(50)},
        {QStringLiteral("payment_method"), QStringLiteral("Debt")},
        {QStringLiteral("currency"), QStringLiteral("USD")},
        {QStringLiteral("exchange_rate"), 1310.0},
        {QStringLiteral("is_voided"), qint64(1)},
        {QStringLiteral("void_reason"), QStringLiteral("wrong")},
        {QStringLiteral("voided_at"), QStringLiteral("2026-02-04 08:00:00Z")},
        {QStringLiteral("due_date"), QStringLiteral("2026-03-05")},
    };
}

QVariantMap paymentRow()
{
    return {
        {QStringLiteral("id"), qint64(3)},
        {QStringLiteral("invoice_id"), 12.0}, // a real number is truncated for this column
        {QStringLiteral("invoice_no"), QStringLiteral("INV-12")},
        {QStringLiteral("customer_name"), QStringLiteral("Ali")},
        {QStringLiteral("amount"), 25.5},
        {QStringLiteral("method"), QStringLiteral("Cash")},
        {QStringLiteral("date"), QStringLiteral("2026-02-05T09:00:00.000")},
        {QStringLiteral("wallet_id"), qint64(4)},
        {QStringLiteral("currency"), QVariant()},
    };
}

// The failure's message, or "" when none.
QString failure(const std::function<void()> &read)
{
    // Only FormatError becomes text; another exception leaves the helper and fails the test that
    // called it.
    try {
        read();
    } catch (const FormatError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

TEST(RowValues, RecordsReadTheSameAsFromTheMapOfTheRow)
{
    const FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    QVariantMap textDate = invoiceRow();
    // insert() replaces the value under the existing key, so the row keeps its columns and only
    // the type of the date changes.
    textDate.insert(QStringLiteral("date"), QByteArray("2026-02-03"));
    QVariantMap fewer = invoiceRow();
    fewer.remove(QStringLiteral("date"));
    fewer.remove(QStringLiteral("currency"));
    const struct
    {
        const char *name;
        QVariantMap row;
    } invoices[] = {
        {"every column", invoiceRow()},
        {"a date stored as bytes", textDate},
        {"columns not selected", fewer},
        {"no column", {}},
    };
    for (const auto &c : invoices) {
        const records::RowValues row = rowOf(c.row);
        // Twice over the same row: the second read goes by the places the first one found.
        EXPECT_EQ(InvoiceRecord::fromRow(row), InvoiceRecord::fromMap(c.row)) << c.name;
        EXPECT_EQ(InvoiceRecord::fromRow(row), InvoiceRecord::fromMap(c.row)) << c.name;
    }
    EXPECT_EQ(PaymentRecord::fromRow(rowOf(paymentRow())), PaymentRecord::fromMap(paymentRow()));
    // Pins the figure itself, 12.0 read as 12: the comparison above would also hold if both
    // readers were wrong in the same way.
    EXPECT_EQ(PaymentRecord::fromRow(rowOf(paymentRow())).invoiceId, 12);
}

TEST(RowValues, AValueOfTheWrongKindFailsAsFromTheMap)
{
    // Each case spoils one column of a good row. Text is refused even where it looks like a
    // number, as "10" for the total.
    const struct
    {
        const char *column;
        QVariant value;
    } cases[] = {
        {"id", 12.5},
        {"customer_id", QStringLiteral("7")},
        {"total", QStringLiteral("10")},
        {"is_voided", QStringLiteral("yes")},
    };
    for (const auto &c : cases) {
        QVariantMap map = invoiceRow();
        map.insert(QString::fromLatin1(c.column), c.value);
        const QString fromMap = failure([&] { InvoiceRecord::fromMap(map); });
        // Without a failure from the map both messages could be empty, and the comparison below
        // would pass with nothing refused.
        ASSERT_FALSE(fromMap.isEmpty()) << c.column;
        EXPECT_EQ(failure([&] { InvoiceRecord::fromRow(rowOf(map)); }), fromMap) << c.column;
    }
}

TEST(RowValues, ANameIsFoundByItsTextWhenItsAddressIsReused)
{
    records::RowValues row({QByteArrayLiteral("id"), QByteArrayLiteral("total")});
    row[0] = qint64(5);
    row[1] = 7.5;
    // One buffer serves every lookup, so the pointer stays the same while the text changes; a
    // place remembered by address alone would still give 5 for "total".
    char name[8] = "id";
    ASSERT_NE(row.find(name), nullptr);
    EXPECT_EQ(row.find(name)->toLongLong(), 5);
    std::strcpy(name, "total");
    ASSERT_NE(row.find(name), nullptr);
    EXPECT_EQ(row.find(name)->toDouble(), 7.5);
    std::strcpy(name, "note");
    EXPECT_EQ(row.find(name), nullptr) << "a name the row does not have";
    // A name found earlier must be found again after a miss at the same address.
    std::strcpy(name, "id");
    ASSERT_NE(row.find(name), nullptr);
    EXPECT_EQ(row.find(name)->toLongLong(), 5);
}
