#include "services/database/wallet_totals.h"

#include "services/database/sql.h"

#include <QList>
#include <QStringList>
#include <QString>

namespace {

const char *const tableSql = R"SQL(
CREATE TABLE IF NOT EXISTS wallet_movement_totals (
  wallet_id INTEGER PRIMARY KEY,
  base_sum REAL NOT NULL DEFAULT 0,
  base_err REAL NOT NULL DEFAULT 0,
  own_sum REAL NOT NULL DEFAULT 0,
  own_err REAL NOT NULL DEFAULT 0,
  income_sum REAL NOT NULL DEFAULT 0,
  income_err REAL NOT NULL DEFAULT 0,
  out_sum REAL NOT NULL DEFAULT 0,
  out_err REAL NOT NULL DEFAULT 0,
  movement_count INTEGER NOT NULL DEFAULT 0
)
)SQL";

// The four sums kept per wallet, by column prefix.
const char *const sumNames[] = {"base", "own", "income", "out"};

// The values one movement row adds: its base amount, its amount in the wallet's own currency, its
// inflow and its outflow (transfers and exchanges count as neither).
QStringList valuesOf(const QString &row)
{
    const QString base = QStringLiteral("COALESCE(%1.amount, 0)").arg(row);
    return {
        base,
        QStringLiteral("(CASE WHEN %1.exchange_rate > 0 THEN COALESCE(%1.amount, 0) / %1.exchange_rate "
                       "ELSE COALESCE(%1.amount, 0) END)")
            .arg(row),
        QStringLiteral("(CASE WHEN %1.amount > 0 AND COALESCE(%1.type, '') NOT IN ('transfer_in', 'fx_in') "
                       "THEN %2 ELSE 0 END)")
            .arg(row, base),
        QStringLiteral("(CASE WHEN %1.amount < 0 AND COALESCE(%1.type, '') NOT IN ('transfer_out', 'fx_out') "
                       "THEN -%2 ELSE 0 END)")
            .arg(row, base),
    };
}

// One compensated step for each sum: the running sum takes the value, its error column the part of
// the value the addition lost, so sum + err stays the sum a fresh SUM of the values gives (SET reads
// the columns as they were before the statement).
QString addTo(const QStringList &values, const char *sign)
{
    QStringList sets;
    for (int i = 0; i < values.size(); ++i) {
        const QString sum = QString::fromLatin1(sumNames[i]) + QStringLiteral("_sum");
        const QString err = QString::fromLatin1(sumNames[i]) + QStringLiteral("_err");
        const QString x = QStringLiteral("(%1(%2))").arg(QString::fromLatin1(sign), values.at(i));
        sets << QStringLiteral("%1 = %1 + %2").arg(sum, x)
             << QStringLiteral("%2 = %2 + (CASE WHEN ABS(%1) >= ABS(%3) THEN (%1 - (%1 + %3)) + %3 "
                               "ELSE (%3 - (%1 + %3)) + %1 END)")
                    .arg(sum, err, x);
    }
    return sets.join(QStringLiteral(", "));
}

// Adds (sign "+") or takes out (sign "-") the movement NEW or OLD. Plain UPDATE and INSERT ...
// WHERE NOT EXISTS, so an outer statement's conflict policy cannot turn them into a reset of a row;
// a movement without a wallet counts nowhere.
QString apply(const QString &row, const char *sign)
{
    const QStringList values = valuesOf(row);
    const QString s = QString::fromLatin1(sign);
    return QStringLiteral(
               "UPDATE wallet_movement_totals SET %3, movement_count = movement_count %2 1 "
               "WHERE wallet_id = %1.wallet_id;\n"
               "INSERT INTO wallet_movement_totals(wallet_id, base_sum, own_sum, income_sum, out_sum, "
               "movement_count) SELECT %1.wallet_id, %2(%4), %2(%5), %2(%6), %2(%7), %2 1 WHERE %1.wallet_id IS NOT NULL "
               "AND NOT EXISTS (SELECT 1 FROM wallet_movement_totals WHERE wallet_id = %1.wallet_id);\n")
        .arg(row, s, addTo(values, sign), values.at(0), values.at(1), values.at(2), values.at(3));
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
    QStringList old = valuesOf(QStringLiteral("o"));
    for (QString &value : old)
        value = QStringLiteral("(SELECT %1 FROM wallet_transactions o WHERE o.id = NEW.id)").arg(value);
    const QString replaced = QStringLiteral(
        "UPDATE wallet_movement_totals SET %1, movement_count = movement_count - 1 "
        "WHERE wallet_id = (SELECT o.wallet_id FROM wallet_transactions o WHERE o.id = NEW.id);\n")
        .arg(addTo(old, "-"));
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
    const QStringList values = valuesOf(QStringLiteral("t"));
    sql::exec(db, QStringLiteral("DELETE FROM wallet_movement_totals"));
    sql::exec(db, QStringLiteral("INSERT INTO wallet_movement_totals(wallet_id, base_sum, own_sum, income_sum, "
                                 "out_sum, movement_count) SELECT t.wallet_id, TOTAL(%1), TOTAL(%2), TOTAL(%3), "
                                 "TOTAL(%4), COUNT(*) FROM wallet_transactions t WHERE t.wallet_id IS NOT NULL "
                                 "GROUP BY t.wallet_id")
                      .arg(values.at(0), values.at(1), values.at(2), values.at(3)));
}

// Sums an earlier build kept in millionths (each movement rounded) give way to exact ones.
void dropRoundedSums(SQLite::Database &db)
{
    QStringList names;
    sql::forEach(db,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
                                "'wallet_transactions' AND name LIKE 'wallet\\_totals\\_movement\\_%' ESCAPE '\\'"),
                 {}, [&](const SQLite::Statement &row) { names << QString::fromUtf8(row.getColumn(0).getText()); });
    for (const QString &name : names)
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(name));
    sql::exec(db, QStringLiteral("DROP TABLE wallet_movement_totals"));
}

} // namespace

namespace wallet_totals {

void create(SQLite::Database &db)
{
    if (!sql::tableExists(db, QStringLiteral("wallet_transactions")))
        return;
    const QList<Trigger> wanted = triggers();
    const bool kept = sql::tableExists(db, QStringLiteral("wallet_movement_totals"));
    const bool rounded = kept && !sql::columnExists(db, QStringLiteral("wallet_movement_totals"), QStringLiteral("own_sum"));
    if (kept && !rounded
        && sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                          "tbl_name = 'wallet_transactions' AND name LIKE 'wallet\\_totals\\_movement\\_%' "
                                          "ESCAPE '\\'"))
                   .toLongLong()
            == wanted.size())
        return;
    // Sums without all their triggers may have missed movements; they are taken afresh, inside the
    // caller's transaction when there is one.
    sql::savepoint(db, "wallet_totals", [&] {
        if (rounded)
            dropRoundedSums(db);
        sql::exec(db, QString::fromLatin1(tableSql));
        fill(db);
        for (const Trigger &trigger : wanted)
            sql::exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 %2")
                              .arg(QString::fromLatin1(trigger.name), trigger.body));
    });
}

} // namespace wallet_totals
