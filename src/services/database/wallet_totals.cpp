#include "services/database/wallet_totals.h"

#include "services/database/sql.h"

#include <QList>
#include <QString>

namespace {

const char *const tableSql = R"SQL(
CREATE TABLE IF NOT EXISTS wallet_movement_totals (
  wallet_id INTEGER PRIMARY KEY,
  base_micro INTEGER NOT NULL DEFAULT 0,
  own_micro INTEGER NOT NULL DEFAULT 0,
  income_micro INTEGER NOT NULL DEFAULT 0,
  out_micro INTEGER NOT NULL DEFAULT 0,
  movement_count INTEGER NOT NULL DEFAULT 0
)
)SQL";

// The sums of one movement row in millionths: its base amount, its amount in the wallet's own
// currency, its inflow and its outflow (transfers and exchanges count as neither).
struct Sums
{
    QString base, own, income, out;
};

Sums sumsOf(const QString &row)
{
    const QString base = QStringLiteral("CAST(ROUND(COALESCE(%1.amount, 0) * 1000000.0) AS INTEGER)").arg(row);
    return {
        base,
        QStringLiteral("CAST(ROUND((CASE WHEN %1.exchange_rate > 0 THEN COALESCE(%1.amount, 0) / %1.exchange_rate "
                       "ELSE COALESCE(%1.amount, 0) END) * 1000000.0) AS INTEGER)")
            .arg(row),
        QStringLiteral("(CASE WHEN %1.amount > 0 AND COALESCE(%1.type, '') NOT IN ('transfer_in', 'fx_in') "
                       "THEN %2 ELSE 0 END)")
            .arg(row, base),
        QStringLiteral("(CASE WHEN %1.amount < 0 AND COALESCE(%1.type, '') NOT IN ('transfer_out', 'fx_out') "
                       "THEN -%2 ELSE 0 END)")
            .arg(row, base),
    };
}

// Adds (sign "+") or takes out (sign "-") the movement NEW or OLD. Plain UPDATE and INSERT ...
// WHERE NOT EXISTS, so an outer statement's conflict policy cannot turn them into a reset of a row;
// a movement without a wallet counts nowhere.
QString apply(const QString &row, const char *sign)
{
    const Sums sums = sumsOf(row);
    const QString s = QString::fromLatin1(sign);
    return QStringLiteral(
               "UPDATE wallet_movement_totals SET base_micro = base_micro %2 %3, own_micro = own_micro %2 %4, "
               "income_micro = income_micro %2 %5, out_micro = out_micro %2 %6, movement_count = movement_count %2 1 "
               "WHERE wallet_id = %1.wallet_id;\n"
               "INSERT INTO wallet_movement_totals(wallet_id, base_micro, own_micro, income_micro, out_micro, "
               "movement_count) SELECT %1.wallet_id, %2%3, %2%4, %2%5, %2%6, %2 1 WHERE %1.wallet_id IS NOT NULL "
               "AND NOT EXISTS (SELECT 1 FROM wallet_movement_totals WHERE wallet_id = %1.wallet_id);\n")
        .arg(row, s, sums.base, sums.own, sums.income, sums.out);
}

struct Trigger
{
    const char *name;
    QString body;
};

QList<Trigger> triggers()
{
    // A movement written over an existing id (INSERT OR REPLACE) loses the old row without a
    // delete trigger, so the old row is taken out before.
    const Sums old = sumsOf(QStringLiteral("o"));
    const auto ofOld = [](const QString &expression) {
        return QStringLiteral("(SELECT %1 FROM wallet_transactions o WHERE o.id = NEW.id)").arg(expression);
    };
    const QString replaced = QStringLiteral(
        "UPDATE wallet_movement_totals SET base_micro = base_micro - %1, own_micro = own_micro - %2, "
        "income_micro = income_micro - %3, out_micro = out_micro - %4, movement_count = movement_count - 1 "
        "WHERE wallet_id = %5;\n")
        .arg(ofOld(old.base), ofOld(old.own), ofOld(old.income), ofOld(old.out), ofOld(QStringLiteral("o.wallet_id")));
    return {
        {"wallet_totals_movement_replace",
         QStringLiteral("BEFORE INSERT ON wallet_transactions FOR EACH ROW WHEN NEW.id IS NOT NULL AND "
                        "EXISTS (SELECT 1 FROM wallet_transactions o WHERE o.id = NEW.id) BEGIN\n")
             + replaced + QStringLiteral("END")},
        {"wallet_totals_movement_insert",
         QStringLiteral("AFTER INSERT ON wallet_transactions FOR EACH ROW BEGIN\n") + apply(QStringLiteral("NEW"), "+")
             + QStringLiteral("END")},
        {"wallet_totals_movement_delete",
         QStringLiteral("AFTER DELETE ON wallet_transactions FOR EACH ROW BEGIN\n") + apply(QStringLiteral("OLD"), "-")
             + QStringLiteral("END")},
        {"wallet_totals_movement_update",
         QStringLiteral("AFTER UPDATE OF wallet_id, amount, exchange_rate, type ON wallet_transactions FOR EACH ROW "
                        "BEGIN\n")
             + apply(QStringLiteral("OLD"), "-") + apply(QStringLiteral("NEW"), "+") + QStringLiteral("END")},
    };
}

void fill(SQLite::Database &db)
{
    const Sums sums = sumsOf(QStringLiteral("t"));
    sql::exec(db, QStringLiteral("DELETE FROM wallet_movement_totals"));
    sql::exec(db, QStringLiteral("INSERT INTO wallet_movement_totals(wallet_id, base_micro, own_micro, income_micro, "
                                 "out_micro, movement_count) SELECT t.wallet_id, SUM(%1), SUM(%2), SUM(%3), SUM(%4), "
                                 "COUNT(*) FROM wallet_transactions t WHERE t.wallet_id IS NOT NULL GROUP BY t.wallet_id")
                      .arg(sums.base, sums.own, sums.income, sums.out));
}

} // namespace

namespace wallet_totals {

void create(SQLite::Database &db)
{
    if (!sql::tableExists(db, QStringLiteral("wallet_transactions")))
        return;
    const QList<Trigger> wanted = triggers();
    if (sql::tableExists(db, QStringLiteral("wallet_movement_totals"))
        && sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                          "tbl_name = 'wallet_transactions' AND name LIKE 'wallet\\_totals\\_movement\\_%' "
                                          "ESCAPE '\\'"))
                   .toLongLong()
            == wanted.size())
        return;
    // Sums without all their triggers may have missed movements; they are taken afresh, inside the
    // caller's transaction when there is one.
    sql::savepoint(db, "wallet_totals", [&] {
        sql::exec(db, QString::fromLatin1(tableSql));
        fill(db);
        for (const Trigger &trigger : wanted)
            sql::exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 %2")
                              .arg(QString::fromLatin1(trigger.name), trigger.body));
    });
}

} // namespace wallet_totals
