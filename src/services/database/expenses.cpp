/*
 * Records expenses with the wallet movement that pays for each, corrects or deletes the two
 * together, and stores the daily exchange rate. The expense row is inserted first because its id
 * forms the reference of the movement; the admin methods later find that movement by type and
 * reference. They also log an admin action in the same transaction, then synchronize the
 * accounting ledger once it has ended and return the resulting text.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/corrections_support.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// Expenses (each with its wallet movement "EXP-" + id) and the daily exchange rate.

namespace {

// Id 42 gives "EXP-42". Stored movements are looked up by this exact text, so a changed format
// would leave older ones behind on update or delete.
QString expenseReference(qint64 id)
{
    return QStringLiteral("EXP-%1").arg(id);
}

const QString expenseType = QStringLiteral("expense");

} // namespace

void DatabaseService::addExpense(const ExpenseInput &input)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
    if (!(input.amount > 0))
        throw ArgumentError(QStringLiteral("Expense amount must be positive"));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // The input's wallet id may be empty here, with payment method and currency there to
        // settle the wallet; if none results, the expense is refused.
        const std::optional<qint64> wallet = _resolveWalletId(db, input.walletId, input.paymentMethod, input.currency);
        if (!wallet)
            throw StateError(QStringLiteral("Select a wallet for this expense"));
        _ensureWalletCanSpendBase(db, *wallet, input.currency, input.amount, input.exchangeRate);
        // One timestamp for the expense and its movement, so both carry the same date.
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("INSERT INTO expenses(title, amount, date, note, category, payment_method, wallet_id, "
                                 "currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {input.title.trimmed(), input.amount, now, input.note.trimmed(), input.category, input.paymentMethod,
                   *wallet, input.currency, input.exchangeRate});
        const qint64 id = sql::lastInsertId(db);
        // Negative because money leaves the wallet: an expense of 50 posts -50.
        _postWalletTransaction(db, -input.amount, input.currency, now, input.exchangeRate, expenseReference(id),
                               input.title, expenseType, *wallet, input.note);
        _assertPostable(db, QStringLiteral("expense"), id);
    });
}

// Replaces the wallet movement instead of editing it, and rewrites the expense under its old id
// and date. Unlike addExpense, it needs an explicit wallet and does not derive one from the
// payment method.
QString DatabaseService::adminUpdateExpense(qint64 id, const ExpenseInput &input, const QString &reason,
                                         const QString &actor)
{
    if (!(input.amount > 0))
        throw ArgumentError(QStringLiteral("Expense amount must be positive"));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap old = sql::selectOne(db, QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id});
        if (old.isEmpty())
            throw StateError(QStringLiteral("Expense was not found."));
        if (!input.walletId)
            throw StateError(QStringLiteral("Select a wallet for this expense"));
        const qint64 walletId = *input.walletId;
        const QString reference = expenseReference(id);
        // Removed before the spending check, so the old payment does not count against the wallet:
        // with 20 left after an expense of 100, a raise to 110 is measured against 120.
        sql::exec(db, QStringLiteral("DELETE FROM wallet_transactions WHERE type = ? AND reference = ?"),
                  {expenseType, reference});
        _ensureWalletCanSpendBase(db, walletId, input.currency, input.amount, input.exchangeRate);

        // A rate of zero or less is stored as 1, in the expense and in its movement alike.
        const double rate = input.exchangeRate > 0 ? input.exchangeRate : 1.0;
        const QString title = input.title.trimmed();
        const QString category = input.category.trimmed();
        sql::exec(db,
                  QStringLiteral("UPDATE expenses SET title = ?, amount = ?, note = ?, category = ?, payment_method = ?, "
                                 "wallet_id = ?, currency = ?, exchange_rate = ? WHERE id = ?"),
                  {title, input.amount, input.note.trimmed(), category.isEmpty() ? QStringLiteral("General") : category,
                   input.paymentMethod, walletId, input.currency, rate, id});
        // The new movement keeps the expense's original date, so a correction does not shift the
        // spending to today. The present time serves only when no date was stored.
        const QString storedDate = store::text(old, "date");
        _postWalletTransaction(db, -input.amount, input.currency,
                               storedDate.isEmpty() ? core::nowIsoLocal() : storedDate, rate, reference, title,
                               expenseType, walletId, input.note.trimmed());
        _assertPostable(db, QStringLiteral("expense"), id);

        using core::JsonValue;
        // An expense without a wallet is logged as JSON null, not as wallet 0.
        const QVariant oldWallet = old.value(QStringLiteral("wallet_id"));
        _insertAdminAction(db, QStringLiteral("update"), actor, id, reference, QStringLiteral("expense"),
                           JsonValue::object({
                               {QStringLiteral("old_title"), JsonValue(store::text(old, "title"))},
                               {QStringLiteral("old_amount"), JsonValue(store::real(old, "amount", 0))},
                               {QStringLiteral("old_wallet_id"),
                                oldWallet.isNull() ? JsonValue() : JsonValue(oldWallet.toLongLong())},
                               {QStringLiteral("new_title"), JsonValue(title)},
                               {QStringLiteral("new_amount"), JsonValue(input.amount)},
                               {QStringLiteral("new_wallet_id"), JsonValue(walletId)},
                           }),
                           reason, {}, -input.amount);
    });
    // Runs after the transaction call has returned, so the ledger is built from the corrected
    // rows.
    return corrections::afterCommit([&] { synchronizeAccountingLedger(); });
}

// An unknown id changes nothing and logs no action, but the ledger is still synchronized.
QString DatabaseService::adminDeleteExpense(qint64 id, const QString &reason, const QString &actor)
{
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const QVariantMap old = sql::selectOne(db, QStringLiteral("SELECT * FROM expenses WHERE id = ?"), {id});
        if (old.isEmpty())
            return;
        const QString reference = expenseReference(id);
        sql::exec(db, QStringLiteral("DELETE FROM wallet_transactions WHERE type = ? AND reference = ?"),
                  {expenseType, reference});
        sql::exec(db, QStringLiteral("DELETE FROM expenses WHERE id = ?"), {id});
        // The whole row, read before the delete, goes into the action's metadata, so the log still
        // holds the expense's values once the row is gone.
        core::JsonValue metadata = core::JsonValue::object();
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            metadata.insert(it.key(), core::JsonValue::fromVariant(it.value()));
        // The old amount is logged as positive, since the money returns to the wallet;
        // adminUpdateExpense logs the new amount as negative.
        _insertAdminAction(db, QStringLiteral("delete"), actor, id, reference, QStringLiteral("expense"), metadata,
                           reason, {}, store::real(old, "amount", 0));
    });
    return corrections::afterCommit([&] { synchronizeAccountingLedger(); });
}

QList<ExpenseRecord> DatabaseService::getExpenses()
{
    return store::readAll<ExpenseRecord>(database(), QStringLiteral("SELECT * FROM expenses ORDER BY id DESC"));
}

// Overwrites the current rate in the settings and appends a row to the history, in one transaction
// so that the two agree on the USD rate.
void DatabaseService::saveDailyUsdRate(const QDateTime &date, const QString &note, double usdRate, double tomanPerUsd)
{
    // A rate of zero would make every base conversion of the day meaningless.
    if (!std::isfinite(usdRate) || usdRate <= 0)
        throw ArgumentError(QStringLiteral("The USD rate must be greater than zero."));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        _writeSetting(db, QStringLiteral("usd_rate"), store::numberText(usdRate));
        // A toman rate of zero or less leaves the earlier setting in place, though the history row
        // is still written.
        if (tomanPerUsd > 0)
            _writeSetting(db, QStringLiteral("toman_per_usd"), store::numberText(tomanPerUsd));
        sql::exec(db, QStringLiteral("INSERT INTO exchange_rates(usd_rate, toman_per_usd, date, note) VALUES (?, ?, ?, ?)"),
                  {usdRate, std::isfinite(tomanPerUsd) ? tomanPerUsd : 0.0, core::isoLocal(date), note});
    });
}

// The limit counts entries, not days: two rates saved for one day take two of the 90 places.
QList<ExchangeRateRecord> DatabaseService::getExchangeRates()
{
    return store::readAll<ExchangeRateRecord>(database(), QStringLiteral("SELECT * FROM exchange_rates ORDER BY date DESC, id DESC LIMIT 90"));
}
