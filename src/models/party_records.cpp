/*
 * Moves customer and supplier records between structs and maps keyed by column name. Reading takes
 * each column through the records readers: an absent or null column gets the fallback named beside
 * it, and a numeric column holding something that is not a number throws FormatError. toMap writes
 * back under the same keys, and columnOrder lists those keys in a fixed sequence, which a
 * QVariantMap cannot do because it sorts its keys. A new column has to be added to the struct,
 * fromMap, toMap and columnOrder together.
 */
#include "models/party_records.h"

using namespace records;

Customer Customer::fromMap(const QVariantMap &row)
{
    Customer c;
    // The namespace is spelled out because inside this class a plain id means the member. The
    // reader accepts integer variants only, so a real such as 5.0 throws, and a null leaves the id
    // empty.
    c.id = records::id(row, "id");
    c.name = text(row, "name", {});
    c.phone = text(row, "phone", {});
    c.address = text(row, "address", {});
    c.openingBalance = real(row, "opening_balance", 0);
    // The fallback covers a null or absent column only; an empty text that is stored is kept
    // empty.
    c.openingCurrency = text(row, "opening_currency", QStringLiteral("IQD"));
    // A stored 0 or negative rate comes through unchanged; the fallback of 1 covers only a missing
    // one.
    c.openingExchangeRate = real(row, "opening_exchange_rate", 1);
    c.creditLimit = real(row, "credit_limit", 0);
    // A real value is cut towards zero, so 30.9 reads as 30 days.
    c.paymentTermsDays = integer(row, "payment_terms_days", 30);
    return c;
}

const QStringList &Customer::columnOrder()
{
    static const QStringList order = {
        QStringLiteral("id"),
        QStringLiteral("name"),
        QStringLiteral("phone"),
        QStringLiteral("address"),
        QStringLiteral("opening_balance"),
        QStringLiteral("opening_currency"),
        QStringLiteral("opening_exchange_rate"),
        QStringLiteral("credit_limit"),
        QStringLiteral("payment_terms_days"),
    };
    return order;
}

// An empty id becomes an invalid QVariant under its key, so the map has every column even for an
// unsaved customer, and fromMap reads that back as no id.
QVariantMap Customer::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("address"), address },
        { QStringLiteral("opening_balance"), openingBalance },
        { QStringLiteral("opening_currency"), openingCurrency },
        { QStringLiteral("opening_exchange_rate"), openingExchangeRate },
        { QStringLiteral("credit_limit"), creditLimit },
        { QStringLiteral("payment_terms_days"), paymentTermsDays },
    };
}

Supplier Supplier::fromMap(const QVariantMap &row)
{
    Supplier s;
    s.id = records::id(row, "id");
    s.name = text(row, "name", {});
    s.phone = text(row, "phone", {});
    s.address = text(row, "address", {});
    s.openingBalance = real(row, "opening_balance", 0);
    // These fallbacks repeat the member defaults in the header; keep the two equal, or a row with
    // gaps will differ from a fresh Supplier.
    s.openingCurrency = text(row, "opening_currency", QStringLiteral("IQD"));
    s.openingExchangeRate = real(row, "opening_exchange_rate", 1);
    s.note = text(row, "note", {});
    s.company = text(row, "company", {});
    s.email = text(row, "email", {});
    s.taxNumber = text(row, "tax_number", {});
    s.contactPerson = text(row, "contact_person", {});
    s.paymentTermsDays = integer(row, "payment_terms_days", 30);
    return s;
}

const QStringList &Supplier::columnOrder()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // callers.
    static const QStringList order = {
        QStringLiteral("id"),
        QStringLiteral("name"),
        QStringLiteral("phone"),
        QStringLiteral("address"),
        QStringLiteral("opening_balance"),
        QStringLiteral("opening_currency"),
        QStringLiteral("opening_exchange_rate"),
        QStringLiteral("note"),
        QStringLiteral("company"),
        QStringLiteral("email"),
        QStringLiteral("tax_number"),
        QStringLiteral("contact_person"),
        QStringLiteral("payment_terms_days"),
    };
    return order;
}

QVariantMap Supplier::toMap() const
{
    return {
        { QStringLiteral("id"), idValue(id) },
        { QStringLiteral("name"), name },
        { QStringLiteral("phone"), phone },
        { QStringLiteral("address"), address },
        { QStringLiteral("opening_balance"), openingBalance },
        { QStringLiteral("opening_currency"), openingCurrency },
        { QStringLiteral("opening_exchange_rate"), openingExchangeRate },
        { QStringLiteral("note"), note },
        { QStringLiteral("company"), company },
        { QStringLiteral("email"), email },
        { QStringLiteral("tax_number"), taxNumber },
        { QStringLiteral("contact_person"), contactPerson },
        { QStringLiteral("payment_terms_days"), paymentTermsDays },
    };
}
