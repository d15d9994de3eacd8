/*
 * Replaces the opening balance and rate of one active wallet and logs the correction with the old
 * and new figures. Argument checks come first; the lookup, the period checks, the update, the log
 * entry and a final posting check then run in that order inside one sql::transaction call.
 * Refusals are thrown as ArgumentError or StateError, and those about the wallet or the period
 * come before anything is written.
 */
#include "services/database/owner_money.h"

#include "core/errors.h"
#include "core/json_text.h"
#include "services/database/database_service.h"
#include "services/database/records_support.h"
#include "services/database/sql.h"

#include <QDateTime>

#include <cmath>

void owner_money::setWalletOpeningBalance(DatabaseService &database, qint64 walletId,
    double openingBalance, double openingExchangeRate, const QString &actor)
{
    // Zero and negative balances pass; NaN and infinities do not.
    if (walletId < 1 || !std::isfinite(openingBalance))
        throw ArgumentError(QStringLiteral("A wallet and a valid opening balance are required"));
    SQLite::Database &db = database.database();
    sql::transaction(db, [&] {
        const QVariantMap wallet = sql::selectOne(db,
            QStringLiteral("SELECT * FROM wallets WHERE id = ? AND is_active = 1"), { walletId });
        if (wallet.isEmpty())
            throw StateError(QStringLiteral("Active wallet not found"));
        const QString code = store::normalizedCurrency(store::text(wallet, "currency"));
        // The rate returned here, not the caller's argument, is what gets stored, logged and used
        // for the difference.
        const double rate = database._validatedHistoricalRate(code, openingExchangeRate);
        // The opening posts at the fixed opening date, before every document: a locked period on
        // that date, or any closed fiscal year, already reports the balances it would change.
        database._assertAccountingDateOpen(db, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        if (sql::tableExists(db, QStringLiteral("fiscal_year_closes"))) {
            // With several closed years the earliest is named in the error, since one closed year
            // is enough to refuse.
            const QVariant closed = sql::scalar(db,
                QStringLiteral("SELECT fiscal_year FROM fiscal_year_closes WHERE status = 'closed' "
                               "ORDER BY fiscal_year LIMIT 1"));
            if (closed.isValid())
                throw StateError(QStringLiteral("ACCOUNTING_PERIOD_LOCKED:") + closed.toString());
        }
        // Both old values come from the row selected before the update, so the log can still show
        // them afterwards.
        const double oldBalance = store::real(wallet, "opening_balance");
        const double oldRate = store::real(wallet, "opening_exchange_rate", 1);
        sql::exec(db,
            QStringLiteral(
                "UPDATE wallets SET opening_balance = ?, opening_exchange_rate = ? WHERE id = ?"),
            { openingBalance, rate, walletId });
        using core::JsonValue;
        const QString who = actor.trimmed().isEmpty() ? QStringLiteral("Manager") : actor.trimmed();
        // The last argument is the change in value after conversion: going from 100 at rate 1.5 to
        // 120 at rate 2 logs 240 - 150 = 90. An old rate of zero or less counts as 1 there, while
        // before_rate keeps the stored figure.
        database._insertAdminAction(db, QStringLiteral("correct"), who, walletId,
            QStringLiteral("WALLET-%1").arg(walletId), QStringLiteral("wallet_opening"),
            JsonValue::object({ { QStringLiteral("currency"), JsonValue(code) },
                { QStringLiteral("before"), JsonValue(oldBalance) },
                { QStringLiteral("before_rate"), JsonValue(oldRate) },
                { QStringLiteral("after"), JsonValue(openingBalance) },
                { QStringLiteral("after_rate"), JsonValue(rate) } }),
            QStringLiteral("Opening balance"), QString(),
            openingBalance * rate - oldBalance * (oldRate > 0 ? oldRate : 1));
        // Called after the update, so that it runs against the new opening values already in the
        // row.
        database._assertPostable(db, QStringLiteral("wallet_opening"), walletId);
    });
}
