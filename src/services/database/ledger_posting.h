#pragma once

#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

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

// The posting routine: converts lines to base-currency minor units, drops empty lines, absorbs a
// rounding gap of at most one minor unit per line, refuses an unbalanced journal and holds the
// journal until flush() writes it.
//
// Journals are ordered by their position: the inventory reconciliation last, every other journal by
// date, then by its posting key (rule rank and source id). A full rebuild numbers and writes them
// in that order, so a journal's "AUTO-" number and id follow its position. An incremental poster
// writes its journals with a provisional number ("TMP-" and the id) that the caller replaces once
// the positions around them are known. A checking poster runs every test and writes nothing (the
// records store's check that a document it stores can be posted). A collecting poster holds the
// journals for a writing poster to take over (a rebuild reading sources on another connection).
class JournalPoster
{
public:
    enum class Mode { Write, Incremental, CheckOnly, Collect };
    JournalPoster(SQLite::Database &db, const DatabaseService::MoneyProfile &profile, Mode mode = Mode::Write);
    ~JournalPoster();

    // Holds the journal, or nothing when every line rounds to zero minor units.
    void post(JournalSource source, const QList<DatabaseService::PostingLine> &lines);
    // Writes the journals held, in position order.
    void flush();
    // Takes over the journals other posters hold, in their order, as if they had been posted here.
    void take(const std::vector<JournalPoster *> &others);

    // Debit, credit (minor units) and line count per account of the lines written so far.
    struct AccountTotal
    {
        qint64 debit = 0;
        qint64 credit = 0;
        qint64 lines = 0;
    };
    const std::map<QString, AccountTotal> &writtenTotals() const { return m_writtenTotals; }

    int journalCount() const { return m_counter; }
    const DatabaseService::MoneyProfile &profile() const { return m_profile; }
    // Debit less credit on the inventory account over every journal posted so far.
    qint64 inventoryMinor() const { return m_inventoryMinor; }
    // Positions (entry date, posting key) of the journals an incremental poster posted so far,
    // other than the reconciliation.
    const std::vector<std::pair<QString, QString>> &positions() const { return m_positions; }

    // The rebuild lifts the scope triggers of the journal table while it writes (they look up the
    // settings and the branch for every row): the poster then tests each scope once and writes
    // the scope of the source as it stands.
    void setScopeTriggersLifted(bool lifted) { m_scopeTriggersLifted = lifted; }
    // The rebuild lifts the line guard too (a trigger program run for every line): the poster
    // then refuses the same lines with the same error before it writes them.
    void setLineGuardLifted(bool lifted) { m_lineGuardLifted = lifted; }
    // A rebuild that writes with the connection's foreign key checks off: the poster refuses a
    // line whose account the chart does not hold, with the error of the check (a line's journal is
    // always one the poster wrote).
    void checkAccounts();

    static QString entryNumber(int counter);
    // The rank of a source type among the rules (the order in which a rebuild posts them).
    static int ruleRank(const QString &sourceType);
    static QString postingKey(const QString &sourceType, const QVariant &sourceId);
    static bool isReconciliation(const QString &sourceType);

private:
    struct HeldLine
    {
        QString accountCode;
        qint64 debit = 0;
        qint64 credit = 0;
    };
    struct HeldJournal
    {
        JournalSource source;
        QString key;
        bool last = false; // the reconciliation
        size_t firstLine = 0;
        size_t lineCount = 0;
    };

    SQLite::Database &m_db;
    DatabaseService::MoneyProfile m_profile;
    Mode m_mode;

    // The values of the rows of one multi-row insert, bound straight from here: texts as UTF-8 in
    // one buffer, so that a row costs no allocation of its own.
    struct Value
    {
        enum Kind { Null, Integer, Real, Text } kind = Null;
        qint64 integer = 0;
        double real = 0;
        size_t offset = 0;
        size_t size = 0;
    };
    struct PendingRows
    {
        int columns = 0;
        std::vector<Value> values;
        std::string texts;
        size_t rows() const { return columns ? values.size() / size_t(columns) : 0; }
        void clear()
        {
            values.clear();
            texts.clear();
        }
        void addNull() { values.push_back({}); }
        void addInteger(qint64 value) { values.push_back({Value::Integer, value, 0, 0, 0}); }
        void addReal(double value) { values.push_back({Value::Real, 0, value, 0, 0}); }
        void addText(const QString &text);
        void addLatin1(const char *text, size_t size);
        void addVariant(const QVariant &value);
    };
    struct StatementDeleter
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    using StatementsBySize = std::map<int, StatementHandle>;
    // Rows of one multi-row insert: far fewer statements to run than one per row.
    static constexpr int rowsPerInsert = 64;
    void insertRows(PendingRows &rows, const char *insert, const char *row, StatementsBySize &statements);
    void writeRows();

    // The journals' indexes in position order (the reconciliation last).
    std::vector<size_t> positionOrder() const;
    AccountTotal &totalOf(const QString &accountCode);

    void prepareWrites();
    bool m_writesPrepared = false;
    int m_counter = 0;
    qint64 m_nextJournalId = 1;
    qint64 m_inventoryMinor = 0;
    bool m_hasScope = false;
    bool m_scopeTriggersLifted = false;
    bool m_lineGuardLifted = false;
    bool m_accountsChecked = false;
    QSet<QString> m_accounts;
    void assertLinesValid() const;
    void assertScopesValid() const;
    JournalScope m_activeScope;
    QString m_createdAt;
    std::vector<HeldJournal> m_held;
    std::vector<HeldLine> m_heldLines;
    std::vector<std::pair<QString, QString>> m_positions;
    PendingRows m_headers;
    PendingRows m_lines;
    std::vector<qint64> m_restoredJournals;
    std::map<QString, AccountTotal> m_writtenTotals;
    // The totals of one flush by the address and size of an account code's characters: the rules
    // share one string per code and connection, so a line finds its total without comparing texts.
    QHash<std::pair<const void *, qsizetype>, AccountTotal *> m_totalsByCode;
    StatementsBySize m_headerStatements;
    StatementsBySize m_lineStatements;
    std::unique_ptr<SQLite::Statement> m_restoreScope;
};

// DatabaseService::_rebuildAccountingLedger inside the caller's transaction (ledger_rules.cpp).
// With `beforeWrites`, every source is read and posted first, then it runs, then the rebuild
// writes.
void rebuildLedger(SQLite::Database &db, const std::vector<SQLite::Database *> &readers,
                   const std::function<void()> &beforeWrites);

} // namespace ledger
