/*
 * Changes wallet balances by hand, outside sales and purchases, by writing or deleting rows in
 * wallet_transactions. Arguments are checked first; the checks that need stored data then run in
 * the same transaction as the writes, so both see one state. Movement amounts are stored
 * multiplied by the exchange rate, while spending checks use the wallet's own currency.
 * Adjustments and deletions also leave an admin action holding the reason, and an exchange writes
 * two rows tied together by a common group.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "core/number_text.h"
#include "services/database/corrections_support.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <cmath>

// The wallets screen's corrections: a signed adjustment with a reason, the deletion of a manual
// movement, and the exchange between a USD cashbox and a cashbox of another currency.

namespace {

// Label for a movement in the admin log: id 42 gives WT-42.
QString walletNumber(qint64 movementId)
{
    return QStringLiteral("WT-%1").arg(movementId);
}

} // namespace

// Posts a signed correction and returns the new movement's id. The change is given in the wallet's
// currency, so -25 at rate 1300 is stored as an expense of -32500. The admin action keeps both the
// native change and the rate, which lets the original figure be recovered.
qint64 DatabaseService::postWalletAdjustment(const QString &actor, const QString &currency, double exchangeRate,
                                             double change, const QString &note, const QString &reason,
                                             const QString &title, qint64 walletId)
{
    // NaN is not equal to 0, so it passes the first test and is caught by isfinite.
    if (change == 0 || !std::isfinite(change))
        throw ArgumentError(QStringLiteral("Adjustment amount must not be zero."));
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw ArgumentError(QStringLiteral("Adjustment reason is required."));
    const QString code = store::normalizedCurrency(currency);
    const double rate = _validatedHistoricalRate(code, exchangeRate);

    SQLite::Database &db = database();
    return sql::transaction<qint64>(db, [&] {
        _requireWalletCurrency(db, walletId, code);
        // Only a withdrawal can overdraw the wallet. The check takes a positive figure in the
        // wallet's currency, hence the sign change and no rate.
        if (change < 0)
            _ensureWalletCanSpend(db, walletId, -change);
        const QString trimmedNote = note.trimmed();
        // The movement shows both texts, as "reason • note", while the admin action below stores
        // them separately.
        const QString movementNote
            = trimmedNote.isEmpty() ? trimmedReason : trimmedReason + QStringLiteral(" \u2022 ") + trimmedNote;
        const QString movementTitle = title.trimmed().isEmpty() ? ZeltoStoredWords::word::walletAdjustment : title.trimmed();
        const double amount = change * rate;
        _postWalletTransaction(db, amount, code, core::nowIsoUtc(), rate,
                               QStringLiteral("ADJ-%1").arg(core::Clock::epochMicros()), movementTitle,
                               change > 0 ? QStringLiteral("income") : QStringLiteral("expense"), walletId, movementNote);
        // Has to be read straight after posting, because a further insert on this connection, such
        // as one for the admin log, would replace the value.
        const qint64 movementId = sql::lastInsertId(db);
        _insertAdminAction(db, QStringLiteral("adjust"), actor, movementId, walletNumber(movementId),
                           QStringLiteral("wallet_transaction"),
                           core::JsonValue::object({{QStringLiteral("wallet_id"), walletId},
                                                    {QStringLiteral("native_delta"), change},
                                                    {QStringLiteral("currency"), code},
                                                    {QStringLiteral("exchange_rate"), rate}}),
                           trimmedReason, trimmedNote, amount, 0);
        return movementId;
    });
}

// Deletes a movement that was entered by hand, keeping a full copy of it in the admin log. The
// lookup, the log entry and the deletion share one transaction, so the row cannot vanish without
// its record.
QString DatabaseService::deleteManualWalletTransaction(qint64 movementId, const QString &reason)
{
    const QString trimmedReason = reason.trimmed();
    if (movementId < 1)
        throw ArgumentError(QStringLiteral("A valid wallet transaction is required."));
    if (trimmedReason.isEmpty())
        throw ArgumentError(QStringLiteral("A deletion reason is required."));
    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        const core::JsonValue snapshot = corrections::rowJson(
            db, QStringLiteral("SELECT * FROM wallet_transactions WHERE id = ?"), {movementId});
        if (snapshot.isNull())
            throw StateError(QStringLiteral("Wallet transaction was not found."));
        // Type, reference and transfer group together decide whether a movement stands alone.
        // Deleting one side of a linked pair or a document's payment would leave the rest without
        // its counterpart.
        if (!corrections::isManualMovement(snapshot.value(QStringLiteral("type")).toString(),
                                           snapshot.value(QStringLiteral("reference")).toString(),
                                           snapshot.value(QStringLiteral("transfer_group")).toString()))
            throw StateError(QStringLiteral("Linked financial movements must be voided from their source document."));
        // The log records the effect of the deletion, so removing a movement of 5000 is entered as
        // -5000.
        _insertAdminAction(db, QStringLiteral("delete"), QStringLiteral("Manager"), movementId,
                           walletNumber(movementId), QStringLiteral("wallet_transaction"),
                           core::JsonValue::object({{QStringLiteral("deleted_snapshot"), snapshot}}), trimmedReason,
                           {}, corrections::negated(snapshot.value(QStringLiteral("amount")).toReal()), 0);
        sql::exec(db, QStringLiteral("DELETE FROM wallet_transactions WHERE id = ?"), {movementId});
    });
    // The ledger is refreshed outside the transaction, so a failure at this point does not undo
    // the deletion.
    return corrections::afterCommit([&] { ensureAccountingLedgerCurrent(); });
}

// Moves money between two active cashboxes, one of them in USD, and returns what the target
// receives in its own currency. The amount is in the source currency: 100 at source rate 1300 and
// target rate 50 yields 100 * 1300 / 50 = 2600.
double DatabaseService::exchangeCashboxBalance(qint64 sourceWalletId, const QString &note, qint64 targetWalletId,
                                               double amount, double sourceRate, double targetRate)
{
    // Writing !(amount > 0) turns away zero and negative amounts alike.
    if (sourceWalletId == targetWalletId || !std::isfinite(amount) || !(amount > 0))
        throw ArgumentError(QStringLiteral("Select two cashboxes and a valid amount."));
    SQLite::Database &db = database();
    return sql::transaction<double>(db, [&] {
        const QVariantMap source = sql::selectOne(
            db, QStringLiteral("SELECT id, kind, currency FROM wallets WHERE id = ? AND is_active = 1"), {sourceWalletId});
        const QVariantMap target = sql::selectOne(
            db, QStringLiteral("SELECT id, kind, currency FROM wallets WHERE id = ? AND is_active = 1"), {targetWalletId});
        // An unknown id and an inactive wallet both give an empty row, so they end in the same
        // error.
        if (source.isEmpty() || target.isEmpty())
            throw StateError(QStringLiteral("Both cashboxes must be active."));
        const auto isCashbox = [](const QVariantMap &wallet) {
            return store::text(wallet, "kind").trimmed().toLower() == QLatin1String("cash");
        };
        if (!isCashbox(source) || !isCashbox(target))
            throw StateError(QStringLiteral("Currency exchange is allowed only between cashboxes."));
        const QString from = store::normalizedCurrency(store::text(source, "currency"));
        const QString to = store::normalizedCurrency(store::text(target, "currency"));
        // Exactly one side must be USD. USD to TRY passes, while IQD to TRY and USD to USD are
        // refused.
        if (from == to || (from != QLatin1String("USD") && to != QLatin1String("USD")))
            throw StateError(QStringLiteral("Exchange requires USD and one different currency."));
        const double fromRate = _validatedHistoricalRate(from, sourceRate);
        const double toRate = _validatedHistoricalRate(to, targetRate);
        const double received = amount * fromRate / toRate;
        // Finite inputs can still overflow to infinity or shrink to zero in this calculation, so
        // the result is checked as well.
        if (!std::isfinite(received) || !(received > 0))
            throw StateError(QStringLiteral("Invalid exchange result."));
        _ensureWalletCanSpend(db, sourceWalletId, amount);

        const qint64 micros = core::Clock::epochMicros();
        // Both rows carry this group value, which marks them as the two halves of one exchange.
        const QString group = QStringLiteral("FX-%1").arg(micros);
        const QString date = core::nowIsoUtc();
        const QString title = QStringLiteral("Currency exchange \u2022 %1 \u2192 %2").arg(from, to);
        const QString reference = QStringLiteral("%1/%2 \u2022 %3/%4")
                                      .arg(from, to, core::shortestNumberText(fromRate),
                                           core::shortestNumberText(toRate));
        // Both rows use this one figure with opposite signs, so the exchange adds up to zero
        // across the wallets. In the example above they are -130000 and 130000.
        const double baseAmount = amount * fromRate;
        const struct {
            qint64 walletId;
            const char *type;
            double amount;
            // A reference to from or to, which both outlive the array.
            const QString &currency;
            double rate;
        } sides[] = {
            {sourceWalletId, "fx_out", -baseAmount, from, fromRate},
            {targetWalletId, "fx_in", baseAmount, to, toRate},
        };
        for (const auto &side : sides) {
            sql::exec(db,
                      QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, reference, "
                                     "transfer_group, date, currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {side.walletId, QString::fromLatin1(side.type), side.amount, title, note.trimmed(), reference,
                       group, date, side.currency, side.rate});
            // The check needs the id of the row just inserted, so it runs inside the loop, before
            // the next insert changes that id.
            _assertPostable(db, QStringLiteral("wallet_adjustment"), sql::lastInsertId(db));
        }
        return received;
    });
}
