/*
 * Follows the exchange rate of a customer's opening balance through updateCustomer(). Each test
 * opens a customer in dollars, edits a copy and offers another rate, then reads back what was
 * stored. The offered rate may count only when the opening amount or currency changes as well;
 * otherwise the customer row, the currency table and the journal must all stay as they were.
 */
#include "records_fixture.h"

// An edit of a customer keeps the rate at which the opening balance was recorded.

class CustomerOpeningRate : public RecordsTest
{
protected:
    // 100 USD opened at 1300.
    Customer openInDollars()
    {
        Customer customer;
        customer.name = QStringLiteral("Karwan");
        customer.phone = QStringLiteral("0750 000 0000");
        customer.openingBalance = 100;
        customer.openingCurrency = QStringLiteral("USD");
        customer.openingExchangeRate = 1300;
        const qint64 id = db().addCustomer(customer);
        return stored(id);
    }
    Customer stored(qint64 id)
    {
        return Customer::fromMap(row(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id}));
    }
    QList<QVariantMap> openingJournal(qint64 id)
    {
        // The journal is read only after a synchronization, so that it reflects the customer as
        // now stored. The fixed order by account lets two readings be compared as lists.
        db().synchronizeAccountingLedger();
        return sql::select(raw(), QStringLiteral("SELECT l.account_code, l.debit_minor, l.credit_minor "
                                                 "FROM accounting_journal j JOIN accounting_journal_lines l "
                                                 "ON l.journal_id = j.id WHERE j.source_type = 'customer_opening' "
                                                 "AND j.source_id = ? ORDER BY l.account_code"),
                           {id});
    }
};

TEST_F(CustomerOpeningRate, AChangeOfPhoneLeavesTheOpeningJournalAlone)
{
    const Customer customer = openInDollars();
    const QList<QVariantMap> journal = openingJournal(*customer.id);
    // Without this, two empty journals would compare as equal at the end and prove nothing.
    ASSERT_FALSE(journal.isEmpty());

    Customer edited = customer;
    edited.phone = QStringLiteral("0770 111 1111");
    edited.openingExchangeRate = 1310; // today's rate, as the editor offers it
    db().updateCustomer(edited);

    EXPECT_EQ(stored(*customer.id).phone, QStringLiteral("0770 111 1111"));
    EXPECT_DOUBLE_EQ(stored(*customer.id).openingExchangeRate, 1300);
    // The rate is kept in a second table too, which must not drift from the customer row.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT opening_exchange_rate FROM party_currency_vizivoro WHERE "
                                           "party_type = 'customer' AND party_id = ? AND currency = 'USD'"),
                            {*customer.id})
                         .toDouble(),
                     1300);
    EXPECT_EQ(openingJournal(*customer.id), journal);
}

TEST_F(CustomerOpeningRate, ANewOpeningAmountOrCurrencyTakesTheOfferedRate)
{
    // Each case changes one thing and keeps the other at 100 or USD, so either alone must be
    // enough to take the new rate.
    const struct {
        const char *name;
        double balance;
        const char *currency;
    } cases[] = {
        {"amount", 150, "USD"},
        {"currency", 100, "IQD"},
    };
    for (const auto &c : cases) {
        // Every case starts from an empty database, free of the customer and rates of the one
        // before.
        freshDatabase();
        Customer edited = openInDollars();
        edited.openingBalance = c.balance;
        edited.openingCurrency = QString::fromLatin1(c.currency);
        edited.openingExchangeRate = 1310;
        db().updateCustomer(edited);
        EXPECT_DOUBLE_EQ(stored(*edited.id).openingExchangeRate, 1310) << c.name;
    }
}
