#pragma once

#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <SQLiteCpp/Statement.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace ledger {

// Company and branch that a system journal carries: those of its source document.
struct JournalScope
{
    qint64 companyId = 1;
    qint64 branchId = 1;
};

// The header of one system journal.
struct JournalSource
{
    QString sourceType;
    QVariant sourceId; // null for none
    QString sourceNo;
    QString date;
    QString memo;
    QString currency;
    double exchangeRate = 1;
    JournalScope scope;
};

// The posting routine of one rebuild: converts lines to base-currency minor units, drops empty
// lines, absorbs a rounding gap of at most one minor unit per line, refuses an unbalanced journal
// and writes the "AUTO-" numbered header and its lines. Statements are prepared once per rebuild.
// A checking poster runs every test of a post and writes nothing (the records store's check that a
// document it stores can be posted).
class JournalPoster
{
public:
    enum class Mode { Write, CheckOnly };
    JournalPoster(SQLite::Database &db, const DatabaseService::MoneyProfile &profile, Mode mode = Mode::Write);
    ~JournalPoster();

    // Writes the journal, or nothing when every line rounds to zero minor units. Journals are
    // written in batches: flush() writes what is still held, before the tables are read and at the
    // end of a rebuild.
    void post(const JournalSource &source, const QList<DatabaseService::PostingLine> &lines);
    void flush();

    int journalCount() const { return m_counter; }
    const DatabaseService::MoneyProfile &profile() const { return m_profile; }

    static QString entryNumber(int counter);

private:
    SQLite::Database &m_db;
    DatabaseService::MoneyProfile m_profile;
    Mode m_mode;
    // Rows of one multi-row insert: far fewer statements to run than one per row.
    static constexpr int rowsPerInsert = 64;
    using StatementsBySize = std::map<int, std::unique_ptr<SQLite::Statement>>;
    void insertRows(std::vector<sql::Params> &rows, const QString &insert, const QString &row,
                    StatementsBySize &statements);

    int m_counter = 0;
    qint64 m_nextJournalId = 1;
    bool m_hasScope = false;
    JournalScope m_activeScope;
    QString m_createdAt;
    std::vector<sql::Params> m_headers;
    std::vector<sql::Params> m_lines;
    std::vector<qint64> m_restoredJournals;
    StatementsBySize m_headerStatements;
    StatementsBySize m_lineStatements;
    std::unique_ptr<SQLite::Statement> m_restoreScope;
};

} // namespace ledger
