/*
 * Tests closing a business day: what the preview works out, what the close stores and locks, and
 * what makes it refuse. Most tests first count every cashbox, because preview and close both turn
 * down a day with an uncounted one and that refusal would hide the rule under test. Failures are
 * compared as text, with "argument:" for bad input, "state:" for a database that does not allow
 * the close, and "no failure" for success. The last test covers the rounding to minor units.
 */
#include "records_fixture.h"

class BusinessDay : public RecordsTest
{
protected:
    // The confirmation phrases and expected dates in the tests spell out this day, so they must
    // change together with it.
    const QDateTime today{QDate(2026, 3, 5), QTime(18, 0)};

    // Counts each active cashbox at exactly its book balance, so no variance arises and no note is
    // needed. Call it after the last money movement of a test, or the counts no longer match the
    // books.
    void countEveryCashbox()
    {
        // Reading the balances once is enough, as a count without variance books nothing. A wallet
        // missing from the map reads as 0.
        const QMap<qint64, double> balances = db().getWalletBalances();
        const QList<QVariantMap> cashboxes = sql::select(raw(), QStringLiteral(
            "SELECT id FROM wallets WHERE is_active = 1 AND LOWER(TRIM(kind)) = 'cash'"));
        for (const QVariantMap &cashbox : cashboxes) {
            const qint64 id = cashbox.value(QStringLiteral("id")).toLongLong();
            // The confirmation must name the wallet being counted. The rate is 1310 for the dollar
            // cashbox and 1000 for all others.
            db().reconcileCashbox(QStringLiteral("Sara"), QStringLiteral("RECONCILE %1").arg(id), balances.value(id),
                                  id == cashUsd() ? 1310 : 1000, {}, id);
        }
    }
};

TEST_F(BusinessDay, CloseFreezesTheFiguresAndLocksTheDate)
{
    fund(cashUsd(), 100, QStringLiteral("USD"), 1310);
    fund(cashIqd(), 10);
    ExpenseInput expense;
    expense.title = QStringLiteral("Courier");
    // The amount is in dinars although it is paid from the dollar cashbox: 131000 / 1310 = 100
    // dollars, exactly what was funded, so that cashbox ends empty.
    expense.amount = 131000;
    expense.walletId = cashUsd();
    expense.currency = QStringLiteral("USD");
    expense.exchangeRate = 1310;
    db().addExpense(expense);
    sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(name) VALUES ('Baran')"));
    PurchaseInput purchase;
    purchase.referenceNumber = QStringLiteral("PUR-1");
    purchase.currency = QStringLiteral("USD");
    purchase.exchangeRate = 1310;
    purchase.supplier = Supplier::fromMap(row(QStringLiteral("SELECT * FROM suppliers")));
    PurchaseItem item;
    item.product = addProduct(QStringLiteral("Ink"), 0, 0);
    item.qty = 1;
    // The unit cost is in dollars: 1 x 100 x 1310 gives the 131000 expected below. No paid amount
    // is set, and the purchase leaves the cash in the books alone.
    item.unitCost = 100;
    purchase.items = {item};
    db().createPurchase(purchase);
    countEveryCashbox();

    const QVariantMap preview = db().previewBusinessDayClose(today, 0);
    EXPECT_EQ(preview.value(QStringLiteral("business_date")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(preview.value(QStringLiteral("expenses_minor")).toLongLong(), 131000);
    EXPECT_EQ(preview.value(QStringLiteral("purchases_minor")).toLongLong(), 131000);
    EXPECT_EQ(preview.value(QStringLiteral("integrity_passed")).toBool(), true);
    // Keeps the published key list and the preview map the same size, so a figure added to one but
    // not the other is noticed.
    EXPECT_EQ(DatabaseService::businessDayCloseKeys().size(), preview.size());

    // The books hold the 10 IQD funded beside the spent dollars.
    EXPECT_EQ(preview.value(QStringLiteral("book_cash_minor")).toLongLong(), 10);
    // Spaces around the actor and the phrase are ignored, and so is the case of the phrase. The
    // declared 10 equals the book cash, so no note is needed.
    const qint64 closeId = db().closeBusinessDay(QStringLiteral(" Owner "), QStringLiteral("  close day 2026-03-05 "), today,
                                                 {}, 10);
    const QVariantMap close = row(QStringLiteral("SELECT * FROM daily_financial_closes WHERE id = ?"), {closeId});
    EXPECT_EQ(close.value(QStringLiteral("status")).toString(), QStringLiteral("closed"));
    EXPECT_EQ(close.value(QStringLiteral("closed_by")).toString(), QStringLiteral("Owner"));
    EXPECT_EQ(close.value(QStringLiteral("expenses_minor")).toLongLong(), 131000);
    // The close row points to the period lock it created; that lock is what refuses later entries
    // for the date.
    const QVariantMap lock = row(QStringLiteral("SELECT * FROM accounting_period_locks WHERE id = ?"),
                                 {close.value(QStringLiteral("period_lock_id"))});
    EXPECT_EQ(lock.value(QStringLiteral("period_name")).toString(), QStringLiteral("Business Day 2026-03-05"));
    EXPECT_EQ(lock.value(QStringLiteral("start_date")).toString(), QStringLiteral("2026-03-05"));
    const QVariantMap log = row(QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    EXPECT_EQ(log.value(QStringLiteral("entity_type")).toString(), QStringLiteral("business_day"));
    EXPECT_EQ(log.value(QStringLiteral("reason")).toString(), QStringLiteral("daily_financial_close"));
    // Declared 10 minus book 10 gives the difference of 0 that is logged.
    EXPECT_EQ(log.value(QStringLiteral("metadata_json")).toString(), QStringLiteral("{\"cash_difference_minor\":0}"));

    // The same valid input a second time: the refusal comes from the stored close, not from the
    // arguments.
    EXPECT_EQ(failure([&] { db().closeBusinessDay(QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-03-05"), today, {}, 10); }),
              QStringLiteral("state: This business day is already closed"));
    // The locked date refuses a new expense of that day, and the stored figures stay.
    ExpenseInput late;
    late.title = QStringLiteral("Late");
    late.amount = 1;
    EXPECT_EQ(failure([&] { db().addExpense(late); }), QStringLiteral("state: ACCOUNTING_PERIOD_LOCKED"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT expenses_minor FROM daily_financial_closes")).toLongLong(), 131000);
}

TEST_F(BusinessDay, ConfirmationAndArgumentRefusals)
{
    // One message covers both a blank actor and a wrong phrase, so the first three cases share it.
    const QString wrong = QStringLiteral("argument: Daily close requires actor and CLOSE DAY 2026-03-05 confirmation");
    struct Case { QString actor; QString confirmation; double cash; QString expected; };
    // The date in the phrase must be zero-padded, and an actor of spaces counts as missing. NaN
    // has its own case because every ordering comparison with it is false, so a plain "less than
    // zero" test would let it through.
    const QList<Case> cases = {
        {QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-3-5"), 0, wrong},
        {QStringLiteral("  "), QStringLiteral("CLOSE DAY 2026-03-05"), 0, wrong},
        {QStringLiteral("Owner"), QStringLiteral("CLOSE 2026-03-05"), 0, wrong},
        {QStringLiteral("Owner"), QStringLiteral("close day 2026-03-05"), -1,
         QStringLiteral("argument: Declared cash must be zero or greater")},
        {QStringLiteral("Owner"), QStringLiteral("close day 2026-03-05"), std::nan(""),
         QStringLiteral("argument: Declared cash must be zero or greater")},
    };
    // No cashbox has been counted here, yet the argument messages appear, so the arguments are
    // checked before the state of the day.
    for (const Case &c : cases)
        EXPECT_EQ(failure([&] { db().closeBusinessDay(c.actor, c.confirmation, today, {}, c.cash); }), c.expected);
}

TEST_F(BusinessDay, EveryActiveCashboxMustBeCountedThatDay)
{
    const QString uncounted = QStringLiteral("state: Reconcile every active cashbox before closing the business day");
    // A new database already has active cashboxes, and none of them is counted yet.
    EXPECT_EQ(failure([&] { db().previewBusinessDayClose(today, 0); }), uncounted);

    // Counted the day before does not count.
    clock.advance(-std::chrono::hours(24));
    countEveryCashbox();
    // Back on the day to be closed, with counts that now date from the day before.
    clock.advance(std::chrono::hours(24));
    EXPECT_EQ(failure([&] { db().previewBusinessDayClose(today, 0); }), uncounted);

    // Bank wallets and inactive cashboxes need no count.
    countEveryCashbox();
    // Both wallets are added after the counting, so neither has a count; the preview passes
    // because of the wallet's kind in one case and its inactive state in the other.
    db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Bank"), 0, 1);
    const qint64 spare = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("Spare drawer"), 0, 1);
    sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE id = ?"), {spare});
    EXPECT_EQ(failure([&] { db().previewBusinessDayClose(today, 0); }), QStringLiteral("no failure"));
}

// A count books only its variance, at the currency's rate: an empty cashbox counted empty needs no
// rate, so a Turkish-lira box no page has a rate for does not hold the day's close. A count that
// differs still needs its rate, and writes nothing without one.
TEST_F(BusinessDay, AnEmptyCashboxIsCountedWithoutARateAndTheDayCloses)
{
    const qint64 lira = db().addWallet(QStringLiteral("TRY"), QStringLiteral("Cash"), QStringLiteral("Lira box"), 0, 1);
    const QString confirm = QStringLiteral("RECONCILE %1").arg(lira);
    // The baseline for both attempts: neither the refused count nor the one without variance may
    // add a movement.
    const qint64 movements = count(QStringLiteral("wallet_transactions"));
    // Counting 5 in an empty box is a variance of 5 that has to be booked, and a rate of 0 cannot
    // value it.
    EXPECT_EQ(failure([&] { db().reconcileCashbox(QStringLiteral("Sara"), confirm, 5, 0, QStringLiteral("Found in the drawer"), lira); }),
              QStringLiteral("argument: A positive historical exchange rate is required for TRY."));
    EXPECT_EQ(count(QStringLiteral("cashbox_reconciliations")), 0);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions")), movements);

    // Counted 0 against a book balance of 0: nothing to value, so the rate of 0 is accepted and
    // the count is still recorded.
    const QVariantMap counted = db().reconcileCashbox(QStringLiteral("Sara"), confirm, 0, 0, {}, lira);
    EXPECT_EQ(counted.value(QStringLiteral("variance_minor")).toLongLong(), 0);
    EXPECT_EQ(count(QStringLiteral("cashbox_reconciliations"), QStringLiteral("wallet_id = ?"), {lira}), 1);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions")), movements);

    // This counts the lira box a second time on the same day, which is allowed.
    countEveryCashbox();
    EXPECT_EQ(failure([&] { db().closeBusinessDay(QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-03-05"), today, {}, 0); }),
              QStringLiteral("no failure"));
}

TEST_F(BusinessDay, CashVarianceNeedsADetailedNote)
{
    countEveryCashbox();
    // Book cash is 0: declaring one minor unit more is a variance.
    EXPECT_EQ(failure([&] { db().closeBusinessDay(QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-03-05"), today,
                                                  QStringLiteral("short"), 1); }),
              QStringLiteral("argument: A detailed reason is required for a daily cash variance"));
    // The same variance with a longer note passes; the five letters of "short" were not detailed
    // enough.
    EXPECT_EQ(failure([&] { db().closeBusinessDay(QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-03-05"), today,
                                                  QStringLiteral("found one dinar under the till"), 1); }),
              QStringLiteral("no failure"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT cash_difference_minor FROM daily_financial_closes")).toLongLong(), 1);
    // Below half a minor unit it rounds away.
    EXPECT_EQ(db().previewBusinessDayClose(today.addDays(0), 0.4).value(QStringLiteral("declared_cash_minor")).toLongLong(), 0);
}

TEST_F(BusinessDay, ExistingPeriodLockRefusesTheCloseAfterThePreview)
{
    countEveryCashbox();
    // The lock covers the whole quarter, so 5 March falls inside it without being named.
    sql::exec(raw(), QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, locked_at) "
                                    "VALUES ('Q1', '2026-01-01', '2026-03-31', 1, '2026-04-01T00:00:00Z')"));
    const qint64 runsBefore = count(QStringLiteral("accounting_integrity_runs"));
    EXPECT_EQ(failure([&] { db().closeBusinessDay(QStringLiteral("Owner"), QStringLiteral("CLOSE DAY 2026-03-05"), today, {}, 0); }),
              QStringLiteral("state: This date is already protected by a period lock"));
    // The integrity run belongs to the preview, which comes before the lock check. Its row stays
    // although the close is refused, while no close row is written.
    EXPECT_GT(count(QStringLiteral("accounting_integrity_runs")), runsBefore);
    EXPECT_EQ(count(QStringLiteral("daily_financial_closes")), 0);
}

TEST_F(BusinessDay, OpenCashierShiftBlocksTheClose)
{
    if (!sql::tableExists(raw(), QStringLiteral("cashier_shifts")))
        GTEST_SKIP() << "no cashier shifts in this schema";
    // With the cashboxes counted, the open shift is the one thing left to refuse.
    countEveryCashbox();
    sql::exec(raw(), QStringLiteral("INSERT INTO cashier_shifts(company_id, branch_id, wallet_id, opened_at, currency, status) "
                                    "SELECT 1, 1, id, '2026-03-05T08:00:00.000Z', 'IQD', 'open' FROM wallets ORDER BY id LIMIT 1"));
    // The insert selects from wallets and would add nothing, without an error, if there were none.
    // Stopping here keeps that from looking like a missing refusal.
    ASSERT_EQ(count(QStringLiteral("cashier_shifts")), 1);
    EXPECT_EQ(failure([&] { db().previewBusinessDayClose(today, 0); }),
              QStringLiteral("state: Close every cashier shift before closing the business day"));
}

TEST(MinorUnits, RoundHalfAwayFromZero)
{
    struct Case { double amount; double factor; qint64 minor; };
    // 12.125 x 100 = 1212.5 is exact in binary, so it is a true tie and goes up to 1213. Rounding
    // half to even would give 1212 there, and -2 and 2 for the last two cases instead of -3 and 3.
    for (const Case &c : {Case{1250.4, 1, 1250}, Case{12.125, 100, 1213}, Case{-2.5, 1, -3}, Case{2.5, 1, 3}})
        EXPECT_EQ(DatabaseService::_toMinorUnits(c.amount, c.factor), c.minor) << c.amount;
}
