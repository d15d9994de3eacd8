/*
 * Books money in and out of wallets and reads their balances. A write normalizes the currency,
 * settles the exchange rate, checks the wallet, inserts a row in wallet_transactions and then runs
 * _assertPostable on the new id. The wallet_movement_totals table, which triggers keep in step
 * with those rows, supplies the sums from which balances are read. Transfers, corrections and
 * cashbox counts also record an admin action in the same transaction as the rows they write.
 * Amounts taken in a wallet's own currency are multiplied by the rate before they are stored, and
 * balance reads undo that with the rate kept on each row.
 */
#include "services/database/database_service.h"
#include "services/database/owner_money.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/json_text.h"
#include "core/money.h"
#include "services/database/corrections_support.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// Wallets and their movements: every amount of a movement is in the base currency, signed (+ in,
// - out); a wallet's own-currency balance is its opening balance plus the sum of amount / rate.

namespace {

// Slack in units of the wallet's own currency, for the rounding left by dividing base amounts by
// rates. With a balance of 100, spending 100.0005 passes and 100.002 is refused.
constexpr double spendTolerance = 0.001;

// Opening balance plus the movements converted back into the wallet's currency, from the sums
// kept beside the movements.
const char *const walletBalanceExpression = "w.opening_balance + COALESCE(m.own_sum + m.own_err, 0)";

// Value in the base currency at the rates of the time: the opening balance at its opening rate,
// plus movements that are already stored in base. An opening rate that is null, zero or negative
// counts as 1. For example, 100 opened at 1300 with movements of -26000 gives 130000 - 26000 =
// 104000.
const char *const walletHistoricalBaseExpression
    = "w.opening_balance * (CASE WHEN w.opening_exchange_rate > 0 THEN w.opening_exchange_rate ELSE 1 END) "
      "+ COALESCE(m.base_sum + m.base_err, 0)";

// Evaluates one balance expression for every active wallet, keyed by wallet id. The expression is
// pasted into the SQL text, so it must be a fixed fragment that uses the aliases w and m. The left
// join keeps wallets that have no totals row yet; the COALESCE in the expressions turns their
// movements into 0.
QMap<qint64, double> balanceMap(SQLite::Database &db, const char *expression)
{
    QMap<qint64, double> balances;
    sql::forEach(db,
                 QStringLiteral("SELECT w.id, %1 FROM wallets w LEFT JOIN wallet_movement_totals m "
                                "ON m.wallet_id = w.id WHERE w.is_active = 1 ORDER BY w.id")
                     .arg(QString::fromLatin1(expression)),
                 {}, [&](const SQLite::Statement &row) {
                     const SQLite::Column value = row.getColumn(1);
                     // A null opening balance makes the whole expression null, and such a wallet
                     // is listed with 0 instead of being left out.
                     balances.insert(row.getColumn(0).getInt64(), value.isNull() ? 0.0 : value.getDouble());
                 });
    return balances;
}

} // namespace

// Settles the rate stored with a movement or wallet, in base units per unit of the currency. For
// the base currency the given rate is ignored and 1 is returned, so a caller may pass anything
// there. For other currencies a zero, negative, infinite or NaN rate throws, which keeps later
// divisions by the result away from zero.
double DatabaseService::_validatedHistoricalRate(const QString &currency, double rate)
{
    const QString code = store::normalizedCurrency(currency);
    if (code == store::baseCurrency())
        return 1.0;
    if (std::isfinite(rate) && rate > 0)
        return rate;
    throw ArgumentError(QStringLiteral("A positive historical exchange rate is required for %1.").arg(code));
}

// Throws unless the wallet exists, is active and holds exactly this currency. One count covers all
// three conditions, so the error reads the same whichever of them failed.
void DatabaseService::_requireWalletCurrency(SQLite::Database &db, qint64 walletId, const QString &currency)
{
    // Cached statements run on this service's own connection, which is the one passed.
    Q_ASSERT(&db == &database());
    // Q_ASSERT expands to nothing that runs in release builds, which would leave the parameter
    // unused there.
    Q_UNUSED(db);
    const QString code = store::normalizedCurrency(currency);
    const qint64 count = _cachedScalar(
                                     QStringLiteral("SELECT COUNT(*) FROM wallets WHERE id = ? AND "
                                                    "is_active = 1 AND currency = ?"),
                                     {walletId, code})
                             .toLongLong();
    if (count != 1)
        throw StateError(QStringLiteral("Select an active %1 wallet. Wallet currencies cannot be mixed.").arg(code));
}

// Balance in the wallet's own currency, read from the kept sums. It doesn't look at is_active, and
// an unknown wallet id yields 0 instead of an error, so callers that need an existing wallet check
// that themselves.
double DatabaseService::_walletBalance(SQLite::Database &db, qint64 walletId)
{
    const QVariant value = sql::scalar(
        db,
        QStringLiteral("SELECT %1 FROM wallets w LEFT JOIN wallet_movement_totals m ON m.wallet_id = w.id "
                       "WHERE w.id = ?")
            .arg(QString::fromLatin1(walletBalanceExpression)),
        {walletId});
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

// Takes the amount in the wallet's own currency. The balance is read at the moment of the call, so
// the check belongs in the same transaction as the debit it guards, and before it: once the debit
// is written, the balance already includes it.
void DatabaseService::_ensureWalletCanSpend(SQLite::Database &db, qint64 walletId, double amount)
{
    if (amount > _walletBalance(db, walletId) + spendTolerance)
        throw StateError(QStringLiteral("Insufficient wallet balance"));
}

// The same check for an amount given in the base currency. The wallet must match the currency
// first, because the division only gives a figure comparable with the balance when the rate
// belongs to that currency. A base amount of 26000 at rate 1300 is tested as 20.
void DatabaseService::_ensureWalletCanSpendBase(SQLite::Database &db, qint64 walletId,
                                                const QString &currency, double baseAmount,
                                                double exchangeRate)
{
    const QString code = store::normalizedCurrency(currency);
    const double rate = _validatedHistoricalRate(code, exchangeRate);
    _requireWalletCurrency(db, walletId, code);
    _ensureWalletCanSpend(db, walletId, baseAmount / rate);
}

// Writes one movement whose amount is already signed and in the base currency; unlike
// postWalletTransaction it doesn't multiply by the rate. It opens no transaction and checks no
// balance, so the caller supplies the transaction that holds the insert together with
// _assertPostable and any related rows.
void DatabaseService::_postWalletTransaction(SQLite::Database &db, double amount, const QString &currency,
                                             const QString &date, double exchangeRate,
                                             const QString &reference, const QString &title,
                                             const QString &type, qint64 walletId, const QString &note)
{
    const QString code = store::normalizedCurrency(currency);
    const double rate = _validatedHistoricalRate(code, exchangeRate);
    _requireWalletCurrency(db, walletId, code);
    _cachedExec(
              QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, "
                             "reference, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {walletId, type, amount, title.trimmed(), note.trimmed(), reference.trimmed(), date, code, rate});
    // The insert trigger may itself add a row to wallet_movement_totals, but SQLite restores the
    // last insert id when a trigger ends, so this is still the movement's id.
    _assertPostable(db, QStringLiteral("wallet_adjustment"), sql::lastInsertId(db));
}

// Posts a single movement given in the wallet's own currency, where a positive amount comes in and
// a negative one goes out. All argument and wallet checks run before the transaction opens, so
// refused input writes nothing.
void DatabaseService::postWalletTransaction(double amount, const QString &currency, double exchangeRate,
                                            const QString &note, const QString &title,
                                            const QString &type, qint64 walletId)
{
    if (!std::isfinite(amount))
        throw ArgumentError(QStringLiteral("Amount must be a finite number"));
    if (amount == 0)
        throw ArgumentError(QStringLiteral("Amount must not be zero"));
    // The owner's money goes in as capital and comes out as a drawing, never the other way round.
    if ((type == owner_money::capitalType && amount < 0) || (type == owner_money::drawingType && amount > 0))
        throw ArgumentError(QStringLiteral("Owner capital comes in and a drawing goes out"));
    SQLite::Database &db = database();
    const QString code = store::normalizedCurrency(currency);
    const double rate = _validatedHistoricalRate(code, exchangeRate);
    _requireWalletCurrency(db, walletId, code);
    sql::transaction(db, [&] {
        // The amount is stored in base together with its rate: -20 at 1300 becomes -26000, and the
        // totals divide it by 1300 again to take 20 off the wallet's own balance. The reference
        // stays empty, since no document stands behind the movement.
        sql::exec(db,
                  QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, "
                                 "reference, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, '', ?, ?, ?)"),
                  {walletId, type, amount * rate, title.trimmed(), note.trimmed(), core::nowIsoLocal(), code, rate});
        _assertPostable(db, QStringLiteral("wallet_adjustment"), sql::lastInsertId(db));
    });
}

// The opening balance is kept on the wallet row in the wallet's own currency, not as a movement,
// so it never enters wallet_movement_totals; the balance expressions add it. The opening rate is
// stored because the historical base value needs it.
qint64 DatabaseService::addWallet(const QString &currency, const QString &kind, const QString &name,
                                  double openingBalance, double openingExchangeRate)
{
    const QString code = store::normalizedCurrency(currency);
    const double rate = _validatedHistoricalRate(code, openingExchangeRate);
    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        sql::exec(db,
                  QStringLiteral("INSERT INTO wallets(name, kind, currency, opening_balance, "
                                 "opening_exchange_rate, color_value) VALUES (?, ?, ?, ?, ?, ?)"),
                  {name.trimmed(), kind, code, openingBalance, rate, qint64(0xFFD4AF37)});
        const qint64 id = sql::lastInsertId(db);
        // The check takes the id of the stored row, so it has to follow the insert; sharing the
        // transaction keeps the two together.
        _assertPostable(db, QStringLiteral("wallet_opening"), id);
        return id;
    });
}

QList<WalletAccount> DatabaseService::getWallets()
{
    QList<WalletAccount> wallets;
    // The first matching CASE branch decides the rank, so a wallet of kind cash ranks 1 even when
    // its name is one of those listed further down. Wallets of equal rank follow in id order.
    // Names and kinds are compared trimmed and in lower case.
    const QList<QVariantMap> rows = sql::select(database(), QStringLiteral(R"SQL(
SELECT * FROM wallets WHERE is_active = 1
ORDER BY CASE
  WHEN UPPER(TRIM(currency)) = 'IQD' AND LOWER(TRIM(name)) = ? THEN 0
  WHEN LOWER(TRIM(kind)) = 'cash' THEN 1
  WHEN LOWER(TRIM(name)) = 'fib' THEN 2
  WHEN LOWER(TRIM(name)) = 'fastpay' THEN 3
  WHEN LOWER(TRIM(name)) = 'qi card' THEN 4
  ELSE 5 END, id ASC
)SQL"),
                                                {QStringLiteral("cash \u2022 iqd")});
    wallets.reserve(rows.size());
    for (const QVariantMap &row : rows)
        wallets.append(WalletAccount::fromMap(row));
    return wallets;
}

// Returns at most the 500 newest movements across all wallets together, with the higher id first
// on equal dates. Summing this list doesn't give a balance once there are more rows;
// getWalletBalances does.
QList<WalletTransaction> DatabaseService::getWalletTransactions()
{
    QList<WalletTransaction> movements;
    const QList<QVariantMap> rows = sql::select(
        database(), QStringLiteral("SELECT * FROM wallet_transactions ORDER BY date DESC, id DESC LIMIT 500"));
    movements.reserve(rows.size());
    for (const QVariantMap &row : rows)
        movements.append(WalletTransaction::fromMap(row));
    return movements;
}

// Each value is in its own wallet's currency, so values of different wallets can't be added
// together.
QMap<qint64, double> DatabaseService::getWalletBalances()
{
    return balanceMap(database(), walletBalanceExpression);
}

// Each value is in the base currency, so these can be added across wallets. They use the rates
// stored with the opening balance and the movements, not a current rate.
QMap<qint64, double> DatabaseService::getWalletHistoricalBaseBalances()
{
    return balanceMap(database(), walletHistoricalBaseExpression);
}

// ---- Transfers, manual corrections and cashbox counts ----

double DatabaseService::transferWalletBalanceFlexible(const QString &actor, double fromAmount,
                                                      double fromExchangeRate, qint64 fromWalletId,
                                                      const QString &note, double toExchangeRate,
                                                      qint64 toWalletId)
{
    // The finite test is needed beside the comparison, because NaN <= 0 is false and would pass.
    if (fromWalletId == toWalletId || !std::isfinite(fromAmount) || fromAmount <= 0)
        throw ArgumentError(QStringLiteral("Select two different wallets and a valid amount."));
    SQLite::Database &db = database();
    return sql::transaction<double>(db, [&] {
        const QList<QVariantMap> rows = sql::select(
            db, QStringLiteral("SELECT id, name, currency, is_active FROM wallets "
                               "WHERE is_active = 1 AND id IN (?, ?)"),
            {fromWalletId, toWalletId});
        // A missing or inactive wallet drops out of the result, so fewer than two rows means that
        // one of them can't take part.
        if (rows.size() != 2)
            throw StateError(QStringLiteral("Both wallets must be active."));
        // The query has no ORDER BY, so the rows may come in either order and are told apart by
        // id.
        const QVariantMap &source = store::integer(rows[0], "id") == fromWalletId ? rows[0] : rows[1];
        const QVariantMap &target = store::integer(rows[0], "id") == fromWalletId ? rows[1] : rows[0];
        const QString fromCurrency = store::normalizedCurrency(store::text(source, "currency", QStringLiteral("IQD")));
        const QString toCurrency = store::normalizedCurrency(store::text(target, "currency", QStringLiteral("IQD")));
        const double fromRate = _validatedHistoricalRate(fromCurrency, fromExchangeRate);
        const double toRate = _validatedHistoricalRate(toCurrency, toExchangeRate);
        // Checked in the source wallet's currency before either leg is written.
        _ensureWalletCanSpend(db, fromWalletId, fromAmount);

        // The transfer goes through the base currency: 100 at a source rate of 1300 is worth
        // 130000, which at a target rate of 1000 arrives as 130.
        const double baseValue = fromAmount * fromRate;
        const double toAmount = baseValue / toRate;
        // Even with valid rates the arithmetic can overflow to infinity or underflow to zero, and
        // neither can be booked.
        if (!std::isfinite(toAmount) || toAmount <= 0)
            throw StateError(QStringLiteral("The target exchange amount is invalid."));

        // Both legs carry this key as reference and transfer_group, which pairs them and links
        // them to the admin action. updateManualWalletTransaction hands the same two columns to
        // isManualMovement when it decides whether a row may be edited.
        const QString key = QStringLiteral("TRX-%1").arg(core::Clock::epochMicros());
        const QString date = core::nowIsoUtc();
        const QString sourceName = store::text(source, "name", QStringLiteral("Wallet"));
        const QString targetName = store::text(target, "name", QStringLiteral("Wallet"));
        const QString trimmedNote = note.trimmed();
        const QString insert = QStringLiteral(
            "INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, reference, "
            "transfer_group, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The outgoing leg is negative in base. With the type transfer_out, the totals count it in
        // the balance sums but not in the wallet's outflow.
        sql::exec(db, insert,
                  {fromWalletId, QStringLiteral("transfer_out"), -baseValue,
                   ZeltoStoredWords::word::transferTo + QLatin1Char(' ') + targetName, trimmedNote, key, key, date, fromCurrency, fromRate});
        _assertPostable(db, QStringLiteral("wallet_adjustment"), sql::lastInsertId(db));
        // Multiplying back by the target rate gives the same base value up to rounding, so the two
        // legs cancel out in base. The type transfer_in keeps it out of the wallet's inflow.
        sql::exec(db, insert,
                  {toWalletId, QStringLiteral("transfer_in"), toAmount * toRate,
                   ZeltoStoredWords::word::transferFrom + QLatin1Char(' ') + sourceName, trimmedNote, key, key, date, toCurrency, toRate});
        _assertPostable(db, QStringLiteral("wallet_adjustment"), sql::lastInsertId(db));

        using core::JsonValue;
        const JsonValue metadata = JsonValue::object({
            {QStringLiteral("from_wallet_id"), JsonValue(fromWalletId)},
            {QStringLiteral("from_wallet"), JsonValue(sourceName)},
            {QStringLiteral("from_currency"), JsonValue(fromCurrency)},
            {QStringLiteral("from_amount"), JsonValue(fromAmount)},
            {QStringLiteral("from_rate"), JsonValue(fromRate)},
            {QStringLiteral("to_wallet_id"), JsonValue(toWalletId)},
            {QStringLiteral("to_wallet"), JsonValue(targetName)},
            {QStringLiteral("to_currency"), JsonValue(toCurrency)},
            {QStringLiteral("to_amount"), JsonValue(toAmount)},
            {QStringLiteral("to_rate"), JsonValue(toRate)},
            {QStringLiteral("base_value"), JsonValue(baseValue)},
        });
        _insertAdminAction(db, QStringLiteral("transfer"), actor, fromWalletId, key,
                           QStringLiteral("wallet_transfer"), metadata,
                           trimmedNote.isEmpty() ? ZeltoStoredWords::word::walletTransfer : trimmedNote);
        // The result is in the target wallet's currency, not in base.
        return toAmount;
    });
}

// Rewrites a manual movement in place and records its old and new contents. The amount arrives
// positive in the wallet's currency, and the income flag sets the direction.
void DatabaseService::updateManualWalletTransaction(double amount, const QString &currency,
                                                    double exchangeRate, qint64 movementId, bool income,
                                                    const QString &note, const QString &reason,
                                                    const QString &title, qint64 walletId,
                                                    const QString &actor)
{
    if (movementId < 1 || walletId < 1)
        throw ArgumentError(QStringLiteral("A valid wallet transaction is required."));
    if (!std::isfinite(amount) || amount <= 0)
        throw ArgumentError(QStringLiteral("Amount must be greater than zero."));
    if (title.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Transaction title is required."));
    if (reason.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("A correction reason is required."));
    const QString code = store::normalizedCurrency(currency);
    const double rate = _validatedHistoricalRate(code, exchangeRate);
    // An expense of 20 at rate 1300 is stored as -26000.
    const double newAmount = income ? amount * rate : -(amount * rate);

    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Read inside the transaction, so the snapshot and the difference recorded below describe
        // the row that the update replaces.
        const QVariantMap old
            = sql::selectOne(db, QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {movementId});
        if (old.isEmpty())
            throw StateError(QStringLiteral("Wallet transaction was not found."));
        const QString oldType = store::text(old, "type");
        if (!corrections::isManualMovement(oldType, store::text(old, "reference"), store::text(old, "transfer_group")))
            throw StateError(QStringLiteral("Linked financial movements must be corrected from their source document."));
        // The movement may change wallet here, so the currency is checked against the new one. The
        // update trigger then takes the old values out of the former wallet's totals and adds the
        // new values to this one's.
        _requireWalletCurrency(db, walletId, code);
        // A decrease an earlier build wrote with a type of its own becomes an expense movement as well.
        const QString type = income ? QStringLiteral("income") : QStringLiteral("expense");

        using core::JsonValue;
        // The snapshot holds every column of the old row, while the after object lists just the
        // columns that the update sets.
        JsonValue before = JsonValue::object();
        for (auto it = old.cbegin(); it != old.cend(); ++it)
            before.insert(it.key(), JsonValue::fromVariant(it.value()));
        const QString trimmedTitle = title.trimmed();
        const QString trimmedNote = note.trimmed();
        const JsonValue after = JsonValue::object({
            {QStringLiteral("wallet_id"), JsonValue(walletId)},
            {QStringLiteral("type"), JsonValue(type)},
            {QStringLiteral("amount"), JsonValue(newAmount)},
            {QStringLiteral("title"), JsonValue(trimmedTitle)},
            {QStringLiteral("note"), JsonValue(trimmedNote)},
            {QStringLiteral("currency"), JsonValue(code)},
            {QStringLiteral("exchange_rate"), JsonValue(rate)},
        });
        // The last argument is the change in base currency: correcting -26000 to -39000 records
        // -13000.
        _insertAdminAction(db, QStringLiteral("correct"), actor, movementId,
                           QStringLiteral("WT-%1").arg(movementId), QStringLiteral("wallet_transaction"),
                           JsonValue::object({{QStringLiteral("before"), before}, {QStringLiteral("after"), after}}),
                           reason, trimmedNote, newAmount - store::real(old, "amount"));
        // Date, reference and transfer_group aren't touched, so the corrected movement keeps its
        // place in time.
        sql::exec(db,
                  QStringLiteral("UPDATE wallet_transactions SET wallet_id = ?, type = ?, amount = ?, "
                                 "title = ?, note = ?, currency = ?, exchange_rate = ? WHERE id = ?"),
                  {walletId, type, newAmount, trimmedTitle, trimmedNote, code, rate, movementId});
        _assertPostable(db, QStringLiteral("wallet_adjustment"), movementId);
    });
    // Reached only when the correction went through, and outside its transaction.
    ensureAccountingLedgerCurrent();
}

// Compares a physical count with the booked balance, books the difference as a movement and stores
// the count itself. A count of zero is valid.
QVariantMap DatabaseService::reconcileCashbox(const QString &actor, const QString &confirmation,
                                              double counted, double exchangeRate, const QString &reason,
                                              qint64 walletId)
{
    if (walletId <= 0 || !std::isfinite(counted) || counted < 0)
        throw ArgumentError(QStringLiteral("A cashbox and non-negative physical count are required"));
    // The typed confirmation must name the same wallet, though case and outer spaces don't matter:
    // " reconcile 7" confirms wallet 7 and no other.
    if (actor.trimmed().isEmpty()
        || confirmation.trimmed().toUpper() != QStringLiteral("RECONCILE %1").arg(walletId))
        throw ArgumentError(
            QStringLiteral("Cashbox reconciliation requires actor and RECONCILE %1 confirmation").arg(walletId));

    SQLite::Database &db = database();
    return sql::transaction<QVariantMap>(db, [&] {
        const QVariantMap wallet = sql::selectOne(
            db, QStringLiteral("SELECT * FROM wallets WHERE id = ? AND is_active = 1 "
                               "AND LOWER(TRIM(kind)) = 'cash'"),
            {walletId});
        if (wallet.isEmpty())
            throw StateError(QStringLiteral("Active cashbox not found"));
        const QString code = store::normalizedCurrency(store::text(wallet, "currency", QStringLiteral("IQD")));
        const int decimals = format::currencyFractionDigits(code);
        const qint64 factor = core::minorUnitFactor(decimals);

        const double book = _walletBalance(db, walletId);
        const qint64 bookMinor = _toMinorUnits(book, factor);
        const qint64 countedMinor = _toMinorUnits(counted, factor);
        // Both sides are whole minor units, so this difference is exact. With a factor of 100, a
        // count of 9500 against a book of 10000 gives -500, a shortage of 5.00.
        const qint64 varianceMinor = countedMinor - bookMinor;
        const QString trimmedReason = reason.trimmed();
        // The length is measured after trimming, so spaces can't pad a short reason. A balanced
        // count may leave it empty.
        if (varianceMinor != 0 && trimmedReason.size() < 10)
            throw ArgumentError(QStringLiteral("A detailed variance reason is required"));
        // Only a variance is booked, at the rate: a balanced count (an empty box counted empty)
        // needs none.
        const double rate = varianceMinor != 0 ? _validatedHistoricalRate(code, exchangeRate) : 1.0;
        // Applies to balanced counts too, and comes before anything is written.
        _assertAccountingDateOpen(db, core::Clock::now());

        // Two counts within one clock reading still get their own number.
        qint64 micros = core::Clock::epochMicros();
        // The scalar is invalid when no row has this number, which ends the loop.
        while (sql::scalar(db, QStringLiteral("SELECT 1 FROM cashbox_reconciliations WHERE reconciliation_no = ?"),
                           {QStringLiteral("CBR-%1").arg(micros)})
                   .isValid())
            ++micros;
        const QString number = QStringLiteral("CBR-%1").arg(micros);
        const QString businessDate = core::Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
        const QString created = core::nowIsoUtc();
        // Back to currency units for booking: -500 at a factor of 100 is -5.0.
        const double variance = double(varianceMinor) / double(factor);

        // Stays unset for a balanced count, so the stored reconciliation then points to no
        // movement.
        QVariant movementId;
        if (varianceMinor != 0) {
            // The variance is booked in base with its sign, so the wallet's balance moves to the
            // counted amount; -5.0 at rate 1300 is stored as -6500. The count's number serves as
            // reference and ties the movement to the reconciliation row.
            sql::exec(db,
                      QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, "
                                     "reference, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {walletId, varianceMinor > 0 ? QStringLiteral("income") : QStringLiteral("expense"),
                       variance * rate, ZeltoStoredWords::word::cashboxReconciliation, trimmedReason, number,
                       created, code, rate});
            movementId = sql::lastInsertId(db);
            _assertPostable(db, QStringLiteral("wallet_adjustment"), movementId.toLongLong());
        }
        // Written for balanced counts as well. The number of decimals is stored beside the
        // minor-unit figures, so they can be read back without looking up the currency. The
        // movement comes first because its id goes into this row.
        sql::exec(db,
                  QStringLiteral("INSERT INTO cashbox_reconciliations(wallet_id, reconciliation_no, "
                                 "business_date, currency, minor_unit, book_balance_minor, "
                                 "counted_balance_minor, variance_minor, adjustment_transaction_id, status, "
                                 "actor, reason, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'posted', ?, ?, ?)"),
                  {walletId, number, businessDate, code, decimals, bookMinor, countedMinor, varianceMinor,
                   movementId, actor.trimmed(), trimmedReason, created});
        const qint64 id = sql::lastInsertId(db);

        using core::JsonValue;
        _insertAdminAction(db, QStringLiteral("post"), actor, id, number,
                           QStringLiteral("cashbox_reconciliation"),
                           JsonValue::object({
                               {QStringLiteral("wallet_id"), JsonValue(walletId)},
                               {QStringLiteral("book_minor"), JsonValue(bookMinor)},
                               {QStringLiteral("counted_minor"), JsonValue(countedMinor)},
                               {QStringLiteral("variance_minor"), JsonValue(varianceMinor)},
                               {QStringLiteral("currency"), JsonValue(code)},
                           }),
                           trimmedReason.isEmpty() ? QStringLiteral("balanced_cash_count") : trimmedReason,
                           {}, variance);

        // The three amounts are integers in minor units, and minor_unit is the number of decimals,
        // not the factor: with 2 decimals, 9500 means 95.00.
        QVariantMap result;
        result.insert(QStringLiteral("id"), id);
        result.insert(QStringLiteral("reconciliation_no"), number);
        result.insert(QStringLiteral("book_minor"), bookMinor);
        result.insert(QStringLiteral("counted_minor"), countedMinor);
        result.insert(QStringLiteral("variance_minor"), varianceMinor);
        result.insert(QStringLiteral("currency"), code);
        result.insert(QStringLiteral("minor_unit"), decimals);
        return result;
    });
}
