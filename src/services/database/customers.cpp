/*
 * Stores new customers and reads the active customers and products. A customer's opening figures
 * are written twice in one transaction, to the customers row and to a per-currency account row,
 * and then checked for posting. _upsertPartyCurrencyAccount and _keptOpeningRate take the party
 * type or table as an argument, so they are not tied to customers.
 */
#include "services/database/database_service.h"

#include "models/party_balances.h"
#include "core/clock.h"
#include "services/database/entered_records.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// Customers with their opening account per currency, and the product catalogue reader.

void DatabaseService::_upsertPartyCurrencyAccount(SQLite::Database &db, double creditLimit, const QString &currency,
                                                  double openingBalance, double openingExchangeRate,
                                                  qint64 partyId, const QString &partyType, int paymentTermsDays)
{
    const QString now = core::nowIsoUtc();
    // A row that clashes on a unique key is deleted and written anew, so both timestamps become
    // the time of this write. The currency is normalized first, so that different spellings do not
    // make separate accounts.
    sql::exec(db,
              QStringLiteral("INSERT OR REPLACE INTO party_currency_vizivoro(party_type, party_id, currency, "
                             "opening_balance, opening_exchange_rate, credit_limit, payment_terms_days, created_at, "
                             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {partyType, partyId, store::normalizedCurrency(currency), openingBalance,
               party_balance::effectiveRate(openingExchangeRate), creditLimit, paymentTermsDays, now, now});
}

double DatabaseService::_keptOpeningRate(SQLite::Database &db, const QString &table, qint64 partyId,
                                         double openingBalance, const QString &openingCurrency, double offeredRate)
{
    // Call this before the party's row is updated, since it compares the offered values with the
    // stored ones. The table name is put into the text because SQL cannot bind an identifier.
    const QVariantMap stored = sql::selectOne(
        db, QStringLiteral("SELECT opening_balance, opening_currency, opening_exchange_rate FROM %1 WHERE id = ?")
                .arg(table),
        {partyId});
    if (stored.isEmpty())
        return offeredRate;
    // The rate is part of the opening itself: only a new opening amount or currency takes today's rate.
    const bool sameBalance = std::abs(store::real(stored, "opening_balance", 0) - openingBalance) < 0.000001;
    // Both sides are normalized, so a mere difference in spelling does not count as a new
    // currency.
    const bool sameCurrency = store::normalizedCurrency(store::text(stored, "opening_currency"))
        == store::normalizedCurrency(openingCurrency);
    const double storedRate = store::real(stored, "opening_exchange_rate", 0);
    // With 500 stored at rate 1300, saving 500 again with 1450 offered keeps 1300, while changing
    // the balance to 600 takes 1450. A stored rate of zero or less is not kept.
    if (sameBalance && sameCurrency && storedRate > 0)
        return storedRate;
    return offeredRate;
}

qint64 DatabaseService::addCustomer(const Customer &typed)
{
    // The typed record is prepared before the transaction opens, and both rows below are written
    // from that one result.
    const Customer customer = store::enteredParty(typed);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        sql::exec(db,
                  QStringLiteral("INSERT INTO customers(name, phone, address, opening_balance, opening_currency, "
                                 "opening_exchange_rate, credit_limit, payment_terms_days) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {customer.name, customer.phone, customer.address, customer.openingBalance, customer.openingCurrency,
                   customer.openingExchangeRate, customer.creditLimit, customer.paymentTermsDays});
        // Read at once, because the account insert that follows would change the last inserted id.
        const qint64 id = sql::lastInsertId(db);
        _upsertPartyCurrencyAccount(db, customer.creditLimit, customer.openingCurrency, customer.openingBalance,
                                    customer.openingExchangeRate, id, QStringLiteral("customer"),
                                    customer.paymentTermsDays);
        // Runs after both rows exist. If the opening cannot be posted, the exception undoes the
        // new customer too.
        _assertPostable(db, QStringLiteral("customer_opening"), id);
        return id;
    });
}

// Customers with is_active other than 1 stay in the table but are not listed. Newest come first.
QList<Customer> DatabaseService::getCustomers()
{
    return store::readAll<Customer>(database(), QStringLiteral("SELECT * FROM customers WHERE is_active = 1 ORDER BY id DESC"));
}

QList<Product> DatabaseService::getProducts()
{
    return store::readAll<Product>(database(), QStringLiteral("SELECT * FROM products WHERE is_active = 1 ORDER BY id DESC"));
}
