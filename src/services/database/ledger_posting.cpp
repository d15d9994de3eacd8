#include "services/database/ledger_posting.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>

namespace ledger {

namespace {

// The largest size of one line in minor units: beyond 2^52 a real amount no longer holds every
// integer, and the sums of a journal could overflow.
constexpr double largestLineMinor = 4503599627370496.0;

bool withinRange(double amount, qint64 factor)
{
    return std::isfinite(amount) && std::abs(amount * double(factor)) <= largestLineMinor;
}

struct MinorLine
{
    QString accountCode;
    qint64 debit = 0;
    qint64 credit = 0;
};

// Index of the earliest line with the largest value of the chosen side.
int largestLine(const QList<MinorLine> &lines, qint64 MinorLine::*side)
{
    int best = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].*side > lines[best].*side)
            best = i;
    }
    return best;
}

void runStatement(SQLite::Statement &statement, const sql::Params &params)
{
    // Every parameter is bound again, so the old bindings need no clearing.
    statement.reset();
    sql::bind(statement, params);
    try {
        statement.exec();
    } catch (...) {
        sql::rethrowTranslated();
    }
}

} // namespace

JournalPoster::JournalPoster(SQLite::Database &db, const DatabaseService::MoneyProfile &profile, Mode mode)
    : m_db(db)
    , m_profile(profile)
    , m_mode(mode)
    , m_createdAt(core::nowIsoLocal())
{
    if (m_mode == Mode::CheckOnly)
        return;
    m_hasScope = sql::columnExists(db, QStringLiteral("accounting_journal"), QStringLiteral("branch_id"));
    if (m_hasScope) {
        const QVariantMap active = sql::selectOne(db, QStringLiteral(
            "SELECT CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') "
            "AS INTEGER) AS c, CAST(COALESCE((SELECT value FROM settings WHERE key = "
            "'enterprise_active_branch_id'), '1') AS INTEGER) AS b"));
        m_activeScope = {active.value(QStringLiteral("c")).toLongLong(),
                         active.value(QStringLiteral("b")).toLongLong()};
        m_restoreScope = std::make_unique<SQLite::Statement>(db,
            "UPDATE accounting_journal SET company_id = 1, branch_id = 1 WHERE id = ?");
    }
    // Journals take the ids that the table's AUTOINCREMENT would give them, one after the other.
    m_nextJournalId = sql::scalar(db, QStringLiteral(
        "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'accounting_journal'), 0), "
        "COALESCE((SELECT MAX(id) FROM accounting_journal), 0)) + 1")).toLongLong();
}

JournalPoster::~JournalPoster() = default;

QString JournalPoster::entryNumber(int counter)
{
    return QStringLiteral("AUTO-%1").arg(counter, 7, 10, QLatin1Char('0'));
}

void JournalPoster::post(const JournalSource &source, const QList<DatabaseService::PostingLine> &lines)
{
    const QString document = source.sourceType + QLatin1Char(' ') + source.sourceNo;
    QList<MinorLine> kept;
    for (const DatabaseService::PostingLine &line : lines) {
        if (!withinRange(line.debit, m_profile.factor) || !withinRange(line.credit, m_profile.factor))
            throw StateError(QStringLiteral("Accounting amount is out of range for ") + document);
        const MinorLine minor{line.accountCode, DatabaseService::_toMinorUnits(line.debit, m_profile.factor),
                              DatabaseService::_toMinorUnits(line.credit, m_profile.factor)};
        if (minor.debit == 0 && minor.credit == 0)
            continue;
        // A negative side would be refused by the line guard; name the document instead.
        if (minor.debit < 0 || minor.credit < 0)
            throw StateError(QStringLiteral("Accounting line is negative for ") + document);
        kept.append(minor);
    }
    if (kept.isEmpty())
        return;

    const auto sums = [&kept] {
        qint64 debit = 0;
        qint64 credit = 0;
        for (const MinorLine &line : kept) {
            debit += line.debit;
            credit += line.credit;
        }
        return std::pair{debit, credit};
    };
    auto [debit, credit] = sums();
    const qint64 gap = debit - credit;
    if (gap != 0 && std::llabs(gap) <= kept.size()) {
        if (gap < 0)
            kept[largestLine(kept, &MinorLine::debit)].debit += -gap;
        else
            kept[largestLine(kept, &MinorLine::credit)].credit += gap;
        std::tie(debit, credit) = sums();
    }
    if (debit != credit)
        throw StateError(QStringLiteral("Accounting journal is not balanced for ") + document);
    if (m_mode == Mode::CheckOnly)
        return;

    HeldJournal held{source, postingKey(source.sourceType, source.sourceId), isReconciliation(source.sourceType),
                     m_heldLines.size(), size_t(kept.size())};
    if (!held.last)
        m_positions.emplace_back(source.date, held.key);
    for (const MinorLine &line : kept) {
        if (line.accountCode == QLatin1String("1200"))
            m_inventoryMinor += line.debit - line.credit;
        m_heldLines.push_back({line.accountCode, line.debit, line.credit});
    }
    m_held.push_back(std::move(held));
}

int JournalPoster::ruleRank(const QString &sourceType)
{
    static const char *const ranks[] = {
        "wallet_opening", "customer_opening", "supplier_opening", "inventory_adjustment", "service_part",
        "invoice", "payment", "purchase", "supplier_payment", "supplier_return", "expense", "credit_note",
        "employee_advance", "advance_repayment", "payroll_slip", "payroll_payment", "fixed_asset_acquisition",
        "asset_depreciation", "asset_maintenance", "fixed_asset_disposal", "wallet_adjustment",
        "inventory_reconciliation",
    };
    for (int i = 0; i < int(std::size(ranks)); ++i) {
        if (sourceType == QLatin1String(ranks[i]))
            return i + 1;
    }
    return 98;
}

QString JournalPoster::postingKey(const QString &sourceType, const QVariant &sourceId)
{
    // "RR" or "RR:" and the id in 19 digits, so that text order is rank order, then id order.
    const int rank = ruleRank(sourceType);
    char text[32];
    int size = 0;
    if (sourceId.isNull() || !sourceId.isValid())
        size = std::snprintf(text, sizeof text, "%02d", rank);
    else if (const qint64 id = sourceId.toLongLong(); id >= 0)
        size = std::snprintf(text, sizeof text, "%02d:%019lld", rank, static_cast<long long>(id));
    else
        return QStringLiteral("%1:").arg(rank, 2, 10, QLatin1Char('0'))
            + QStringLiteral("%1").arg(id, 19, 10, QLatin1Char('0'));
    return QString::fromLatin1(text, size);
}

bool JournalPoster::isReconciliation(const QString &sourceType)
{
    return sourceType == QLatin1String("inventory_reconciliation");
}

void JournalPoster::flush()
{
    if (m_mode == Mode::CheckOnly || m_held.empty())
        return;
    if (m_mode == Mode::Write) {
        std::stable_sort(m_held.begin(), m_held.end(), [](const HeldJournal &a, const HeldJournal &b) {
            if (a.last != b.last)
                return b.last;
            if (a.source.date != b.source.date)
                return a.source.date < b.source.date;
            return a.key < b.key;
        });
    }
    if (m_scopeTriggersLifted)
        assertScopesValid();
    for (const HeldJournal &held : m_held) {
        const JournalSource &source = held.source;
        const qint64 journalId = m_nextJournalId++;
        const QString number = m_mode == Mode::Write ? entryNumber(++m_counter)
                                                     : QStringLiteral("TMP-%1").arg(journalId);
        const QString currency = source.currency.trimmed().isEmpty() ? m_profile.currency : source.currency;
        sql::Params header{journalId, number, source.date, source.sourceType, source.sourceId, source.sourceNo,
                           source.memo, currency, source.exchangeRate, m_createdAt, held.key};
        if (m_hasScope)
            header << source.scope.companyId << source.scope.branchId;
        m_headers.push_back(header);
        // The enterprise stamp moves a 1/1 row to the active scope; a source of 1/1 keeps its own.
        if (m_hasScope && !m_scopeTriggersLifted && source.scope.companyId == 1 && source.scope.branchId == 1
            && (m_activeScope.companyId != 1 || m_activeScope.branchId != 1))
            m_restoredJournals.push_back(journalId);
        for (size_t i = held.firstLine; i < held.firstLine + held.lineCount; ++i) {
            const HeldLine &line = m_heldLines[i];
            AccountTotal &total = m_writtenTotals[line.accountCode];
            total.debit += line.debit;
            total.credit += line.credit;
            ++total.lines;
            m_lines.push_back({journalId, line.accountCode,
                               DatabaseService::_fromMinorUnits(line.debit, m_profile.factor),
                               DatabaseService::_fromMinorUnits(line.credit, m_profile.factor), line.debit,
                               line.credit, m_profile.minorUnits});
        }
        if (m_headers.size() >= size_t(rowsPerInsert))
            writeRows();
    }
    writeRows();
    m_held.clear();
    m_heldLines.clear();
}

// The test of the journal table's scope guard, once per scope instead of once per row: outside a
// restore every journal names an active branch of its company.
void JournalPoster::assertScopesValid() const
{
    if (!m_hasScope)
        return;
    const bool restoring = sql::scalar(m_db, QStringLiteral("SELECT COALESCE((SELECT value FROM settings WHERE key = "
                                                            "'enterprise_restore_mode'), '0') = '1'")).toBool();
    if (restoring)
        return;
    std::set<std::pair<qint64, qint64>> scopes;
    for (const HeldJournal &held : m_held)
        scopes.insert({held.source.scope.companyId, held.source.scope.branchId});
    for (const auto &[company, branch] : scopes) {
        if (!sql::scalar(m_db, QStringLiteral("SELECT 1 FROM enterprise_branches WHERE id = ? AND company_id = ? "
                                              "AND is_active = 1"), {branch, company}).isValid())
            throw StateError(QStringLiteral("INVALID_ENTERPRISE_SCOPE"));
    }
}

void JournalPoster::writeRows()
{
    const QString headerColumns = m_hasScope
        ? QStringLiteral("INSERT INTO accounting_journal(id, entry_no, entry_date, source_type, source_id, source_no, "
                         "memo, currency, exchange_rate, created_at, posting_key, company_id, branch_id, "
                         "generated_by) VALUES ")
        : QStringLiteral("INSERT INTO accounting_journal(id, entry_no, entry_date, source_type, source_id, source_no, "
                         "memo, currency, exchange_rate, created_at, posting_key, generated_by) VALUES ");
    const QString headerRow = m_hasScope ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'system')")
                                         : QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'system')");
    insertRows(m_headers, headerColumns, headerRow, m_headerStatements);
    for (const qint64 journalId : m_restoredJournals)
        runStatement(*m_restoreScope, {journalId});
    m_restoredJournals.clear();
    insertRows(m_lines,
               QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                              "debit_minor, credit_minor, minor_unit) VALUES "),
               QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"), m_lineStatements);
}

// Writes the rows with statements of rowsPerInsert rows, the rest with ones of halving sizes, so
// that a rebuild prepares at most a handful of statements per table.
void JournalPoster::insertRows(std::vector<sql::Params> &rows, const QString &insert, const QString &row,
                               StatementsBySize &statements)
{
    size_t done = 0;
    while (done < rows.size()) {
        int size = rowsPerInsert;
        while (size_t(size) > rows.size() - done)
            size /= 2;
        std::unique_ptr<SQLite::Statement> &statement = statements[size];
        if (!statement) {
            QStringList values;
            for (int i = 0; i < size; ++i)
                values << row;
            const QString text = insert + values.join(QStringLiteral(", "));
            statement = std::make_unique<SQLite::Statement>(m_db, text.toStdString());
        }
        sql::Params params;
        for (int i = 0; i < size; ++i)
            params << rows[done + size_t(i)];
        runStatement(*statement, params);
        done += size_t(size);
    }
    rows.clear();
}

} // namespace ledger
