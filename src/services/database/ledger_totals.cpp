#include "services/database/ledger_totals.h"

#include "services/database/sql.h"

#include <sqlite3.h>

#include <SQLiteCpp/Statement.h>

#include <QList>
#include <QString>

#include <map>
#include <mutex>
#include <string>
#include <utility>

// Whole-history debit and credit per account, in minor units, kept in the same transaction as the
// journal lines so that the trial balance and the whole-history figures never read every line.
// The triggers use only plain UPDATE and INSERT ... WHERE NOT EXISTS: an outer statement's
// conflict policy (a restore's OR REPLACE) then cannot turn them into a reset of a row.

namespace {

const char *const totalsTableSql = R"SQL(
CREATE TABLE IF NOT EXISTS accounting_account_totals (
  account_code TEXT PRIMARY KEY,
  debit_minor INTEGER NOT NULL DEFAULT 0,
  credit_minor INTEGER NOT NULL DEFAULT 0,
  line_count INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
)SQL";

QString addLine(const QString &row, const char *sign)
{
    return QStringLiteral(
               "UPDATE accounting_account_totals SET debit_minor = debit_minor %2 %1.debit_minor, "
               "credit_minor = credit_minor %2 %1.credit_minor, line_count = line_count %2 1 "
               "WHERE account_code = %1.account_code;\n"
               "INSERT INTO accounting_account_totals(account_code, debit_minor, credit_minor, line_count) "
               "SELECT %1.account_code, %2%1.debit_minor, %2%1.credit_minor, %2 1 WHERE NOT EXISTS "
               "(SELECT 1 FROM accounting_account_totals WHERE account_code = %1.account_code);\n")
        .arg(row, QLatin1String(sign));
}

QList<std::pair<QString, QString>> totalsTriggers()
{
    // A line written over an existing id (INSERT OR REPLACE) loses the old row without a delete
    // trigger, so the old row is taken out before.
    const QString replaced = QStringLiteral(
        "UPDATE accounting_account_totals SET "
        "debit_minor = debit_minor - (SELECT o.debit_minor FROM accounting_journal_lines o WHERE o.id = NEW.id), "
        "credit_minor = credit_minor - (SELECT o.credit_minor FROM accounting_journal_lines o WHERE o.id = NEW.id), "
        "line_count = line_count - 1 "
        "WHERE account_code = (SELECT o.account_code FROM accounting_journal_lines o WHERE o.id = NEW.id);\n");
    return {
        {QStringLiteral("accounting_totals_line_replace"),
         QStringLiteral("BEFORE INSERT ON accounting_journal_lines FOR EACH ROW WHEN NEW.id IS NOT NULL AND "
                        "EXISTS (SELECT 1 FROM accounting_journal_lines o WHERE o.id = NEW.id) BEGIN\n")
             + replaced + QStringLiteral("END")},
        {QStringLiteral("accounting_totals_line_insert"),
         QStringLiteral("AFTER INSERT ON accounting_journal_lines FOR EACH ROW BEGIN\n")
             + addLine(QStringLiteral("NEW"), "+") + QStringLiteral("END")},
        {QStringLiteral("accounting_totals_line_delete"),
         QStringLiteral("AFTER DELETE ON accounting_journal_lines FOR EACH ROW BEGIN\n")
             + addLine(QStringLiteral("OLD"), "-") + QStringLiteral("END")},
        {QStringLiteral("accounting_totals_line_update"),
         QStringLiteral("AFTER UPDATE OF account_code, debit_minor, credit_minor ON accounting_journal_lines "
                        "FOR EACH ROW BEGIN\n")
             + addLine(QStringLiteral("OLD"), "-") + addLine(QStringLiteral("NEW"), "+") + QStringLiteral("END")},
    };
}

bool linesCarryMinorUnits(SQLite::Database &db)
{
    return sql::columnExists(db, QStringLiteral("accounting_journal_lines"), QStringLiteral("debit_minor"))
        && sql::columnExists(db, QStringLiteral("accounting_journal_lines"), QStringLiteral("credit_minor"));
}

void fillTotals(SQLite::Database &db)
{
    sql::exec(db, QStringLiteral("DELETE FROM accounting_account_totals"));
    sql::exec(db, QStringLiteral("INSERT INTO accounting_account_totals(account_code, debit_minor, credit_minor, "
                                 "line_count) SELECT account_code, SUM(debit_minor), SUM(credit_minor), COUNT(*) "
                                 "FROM accounting_journal_lines GROUP BY account_code"));
}

void createTriggers(SQLite::Database &db)
{
    for (const auto &[name, body] : totalsTriggers())
        sql::exec(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + name + QLatin1Char(' ') + body);
}

// The schema version at which the totals of a connection's file were last found complete: the
// schema table of a large file holds hundreds of trigger texts, so it is read only after a change.
int schemaVersion(SQLite::Database &db)
{
    return sql::scalar(db, QStringLiteral("PRAGMA schema_version")).toInt();
}

std::string connectionKey(SQLite::Database &db)
{
    const char *file = sqlite3_db_filename(db.getHandle(), "main");
    return std::to_string(reinterpret_cast<quintptr>(db.getHandle())) + '|' + (file ? file : "");
}

std::mutex checkedMutex;
std::map<std::string, int> checkedAt;

bool knownComplete(SQLite::Database &db)
{
    const std::lock_guard lock(checkedMutex);
    const auto found = checkedAt.find(connectionKey(db));
    return found != checkedAt.end() && found->second == schemaVersion(db);
}

void markComplete(SQLite::Database &db)
{
    const std::lock_guard lock(checkedMutex);
    checkedAt[connectionKey(db)] = schemaVersion(db);
}

} // namespace

namespace ledger_totals {

void create(SQLite::Database &db)
{
    // Lines of a file from before minor units get their columns later; the totals follow then.
    if (knownComplete(db))
        return;
    if (!sql::tableExists(db, QStringLiteral("accounting_journal_lines")) || !linesCarryMinorUnits(db))
        return;
    const bool existed = available(db);
    if (existed && sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                                  "name LIKE 'accounting\\_totals\\_line\\_%' ESCAPE '\\'"))
                           .toLongLong()
            == qint64(totalsTriggers().size())) {
        markComplete(db);
        return;
    }
    sql::execScript(db, QString::fromLatin1(totalsTableSql));
    // Totals without all their triggers may have missed lines; they are taken afresh, inside the
    // caller's transaction when there is one.
    sql::savepoint(db, "account_totals", [&] {
        fillTotals(db);
        createTriggers(db);
    });
}

bool liftTriggers(SQLite::Database &db)
{
    if (!available(db))
        return true;
    for (const auto &trigger : totalsTriggers()) {
        try {
            sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger.first);
        } catch (const std::exception &) {
            createTriggers(db);
            return false;
        }
    }
    return true;
}

void recompute(SQLite::Database &db)
{
    if (!sql::tableExists(db, QStringLiteral("accounting_journal_lines")) || !linesCarryMinorUnits(db))
        return;
    sql::execScript(db, QString::fromLatin1(totalsTableSql));
    fillTotals(db);
    createTriggers(db);
}

void replace(SQLite::Database &db, const std::vector<std::tuple<QString, qint64, qint64, qint64>> &totals)
{
    if (!sql::tableExists(db, QStringLiteral("accounting_journal_lines")) || !linesCarryMinorUnits(db))
        return;
    sql::execScript(db, QString::fromLatin1(totalsTableSql));
    sql::exec(db, QStringLiteral("DELETE FROM accounting_account_totals"));
    SQLite::Statement insert(db, "INSERT INTO accounting_account_totals(account_code, debit_minor, credit_minor, "
                                 "line_count) VALUES (?, ?, ?, ?)");
    for (const auto &[account, debit, credit, lines] : totals) {
        insert.reset();
        sql::bind(insert, {account, debit, credit, lines});
        insert.exec();
    }
    createTriggers(db);
}

bool available(SQLite::Database &db)
{
    // Asked of the connection's schema in memory, not of the schema table.
    return sqlite3_table_column_metadata(db.getHandle(), "main", "accounting_account_totals", nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace ledger_totals
