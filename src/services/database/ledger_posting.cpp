/*
 * Turns posting lines into journal headers and lines, checked and balanced in whole minor units,
 * and writes them in inserts of many rows. Posting only checks and holds a journal in memory; take
 * moves the held journals of other posters into this one, and flush gives them ids and numbers and
 * writes them. The mode decides how far a journal gets: CheckOnly stops after the checks, Collect
 * holds for a later take, Incremental writes in order of posting and Write sorts by date and
 * posting key first. When triggers or guards are lifted, their tests are made here instead.
 */
#include "services/database/ledger_posting.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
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

// Tested before the conversion, so that an amount too large for an integer never reaches it. With
// a factor of 100 the limit lies near 45 trillion whole units.
bool withinRange(double amount, qint64 factor)
{
    return std::isfinite(amount) && std::abs(amount * double(factor)) <= largestLineMinor;
}

// One journal line in minor units: with a factor of 100, a debit of 12.34 is 1234 here. Balance is
// judged on these integers, because sums of real amounts could differ by tiny fractions.
struct MinorLine
{
    QString accountCode;
    qint64 debit = 0;
    qint64 credit = 0;
};

// Index of the earliest line with the largest value of the chosen side.
using MinorLines = QVarLengthArray<MinorLine, 8>;

// Needs at least one line, as index 0 is returned when nothing is larger. The strict comparison
// keeps the first of equal lines, so the same journal always has its rounding gap put on the same
// line.
int largestLine(const MinorLines &lines, qint64 MinorLine::*side)
{
    int best = 0;
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].*side > lines[best].*side)
            best = i;
    }
    return best;
}

// Made for a prepared statement that is used again and again. SQLite refuses to bind to a
// statement that has been stepped and not reset, so the reset comes first.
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

// The creation time is taken once, so all journals written by one poster carry the same
// created_at, also those it took over from others.
JournalPoster::JournalPoster(SQLite::Database &db, const DatabaseService::MoneyProfile &profile, Mode mode)
    : m_db(db)
    , m_profile(profile)
    , m_mode(mode)
    , m_createdAt(core::nowIsoLocal())
{
}

// Looked up at the first flush, so that a poster made before the old journals are cleared (or
// before the journal table exists) touches nothing of them until it writes.
void JournalPoster::prepareWrites()
{
    // The scope and the next id are read once and then kept. While this poster is in use, nothing
    // else may insert journals, or the ids it counts up itself would collide with theirs.
    if (m_writesPrepared)
        return;
    // This one column decides for both scope columns: without branch_id, company_id is not written
    // either.
    m_hasScope = sql::columnExists(m_db, QStringLiteral("accounting_journal"), QStringLiteral("branch_id"));
    if (m_hasScope) {
        // Settings are stored as text, hence the casts. A missing setting counts as 1.
        const QVariantMap active = sql::selectOne(m_db, QStringLiteral(
            "SELECT CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') "
            "AS INTEGER) AS c, CAST(COALESCE((SELECT value FROM settings WHERE key = "
            "'enterprise_active_branch_id'), '1') AS INTEGER) AS b"));
        m_activeScope = {active.value(QStringLiteral("c")).toLongLong(),
                         active.value(QStringLiteral("b")).toLongLong()};
        m_restoreScope = std::make_unique<SQLite::Statement>(m_db,
            "UPDATE accounting_journal SET company_id = 1, branch_id = 1 WHERE id = ?");
    }
    // Journals take the ids that the table's AUTOINCREMENT would give them, one after the other.
    m_nextJournalId = sql::scalar(m_db, QStringLiteral(
        "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'accounting_journal'), 0), "
        "COALESCE((SELECT MAX(id) FROM accounting_journal), 0)) + 1")).toLongLong();
    // Set last, so that a failure above makes the next flush prepare everything again.
    m_writesPrepared = true;
}

// Journals still held are dropped here, not written; the owner has to flush them or hand them to
// another poster before.
JournalPoster::~JournalPoster() = default;

// Counter 42 gives AUTO-0000042. The flush writes the same form by its own formatting, so the two
// must change together.
QString JournalPoster::entryNumber(int counter)
{
    return QStringLiteral("AUTO-%1").arg(counter, 7, 10, QLatin1Char('0'));
}

// Everything that can refuse a journal comes before the first change of a member, so a throw from
// these checks leaves the journals held so far as they were.
void JournalPoster::post(JournalSource source, const QList<DatabaseService::PostingLine> &lines)
{
    // Reads source by reference and may therefore be called only until source is moved into the
    // held journal below.
    const auto document = [&source] { return source.sourceType + QLatin1Char(' ') + source.sourceNo; };
    MinorLines kept;
    for (const DatabaseService::PostingLine &line : lines) {
        if (!withinRange(line.debit, m_profile.factor) || !withinRange(line.credit, m_profile.factor))
            throw StateError(QStringLiteral("Accounting amount is out of range for ") + document());
        const MinorLine minor{line.accountCode, DatabaseService::_toMinorUnits(line.debit, m_profile.factor),
                              DatabaseService::_toMinorUnits(line.credit, m_profile.factor)};
        // A line that rounds to nothing is left out, since the line guard refuses lines with
        // neither side. A journal left with no lines is no error and simply posts nothing.
        if (minor.debit == 0 && minor.credit == 0)
            continue;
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
    // Rounding each line by itself can open a small gap, and one minor unit per kept line is
    // tolerated. A debit of 100.00 against three credits of 33.333 gives 10000 and 9999: the gap
    // of 1 is within the 4 lines, so the first credit rises to 3334. The smaller side is raised
    // and the larger one never lowered. A wider gap is left alone and refused below.
    if (gap != 0 && std::llabs(gap) <= kept.size()) {
        if (gap < 0)
            kept[largestLine(kept, &MinorLine::debit)].debit += -gap;
        else
            kept[largestLine(kept, &MinorLine::credit)].credit += gap;
        std::tie(debit, credit) = sums();
    }
    if (debit != credit)
        throw StateError(QStringLiteral("Accounting journal is not balanced for ") + document());
    // The line guard's test, here already, so that a check alone refuses what the write would.
    for (const MinorLine &line : kept) {
        // This must follow the balancing, which can create a bad line. A lone credit of 1 has a
        // gap of -1, gets a debit of 1 on the same line and then balances, but carries both sides
        // and is refused here.
        if (line.debit < 0 || line.credit < 0 || (line.debit > 0 && line.credit > 0))
            throw StateError(QStringLiteral("INVALID_ACCOUNTING_LINE"));
    }
    if (m_mode == Mode::CheckOnly)
        return;

    QString key = postingKey(source.sourceType, source.sourceId);
    // Reconciliation journals go behind all others in a rebuild and leave no position to renumber
    // from.
    const bool last = isReconciliation(source.sourceType);
    // Only the incremental posting renumbers from the positions it touched.
    if (!last && m_mode == Mode::Incremental)
        m_positions.emplace_back(source.date, key);
    // The index of the first line is read before the lines are appended below, so it points at the
    // first of them. The key had to be built earlier, as source is moved away here.
    HeldJournal held{std::move(source), std::move(key), last, m_heldLines.size(), size_t(kept.size())};
    for (const MinorLine &line : kept) {
        // Keeps the net of account 1200 over all held journals: a debit of 500 and a credit of 200
        // add 300.
        if (line.accountCode == QLatin1String("1200"))
            m_inventoryMinor += line.debit - line.credit;
        m_heldLines.push_back({line.accountCode, line.debit, line.credit});
    }
    m_held.push_back(std::move(held));
}

// The rank is the place in the list, counted from 1, so invoice is 6 and payment 7. It goes into
// the stored posting keys: inserting a name in the middle would shift the later ranks against keys
// already written, while a type not listed gets 98 and sorts behind the listed ones.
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

// Invoice 42 becomes "06:0000000000000000042". Nineteen digits hold the largest 64-bit id, so no
// id needs more. A source without an id gives "06", which sorts before the keys with an id because
// it is their beginning.
QString JournalPoster::postingKey(const QString &sourceType, const QVariant &sourceId)
{
    // "RR" or "RR:" and the id in 19 digits, so that text order is rank order, then id order.
    const int rank = ruleRank(sourceType);
    char text[32];
    int size = 0;
    if (sourceId.isNull() || !sourceId.isValid())
        size = std::snprintf(text, sizeof text, "%02d", rank);
    else if (qint64 id = sourceId.toLongLong(); id >= 0 && rank < 100) {
        text[0] = char('0' + rank / 10);
        text[1] = char('0' + rank % 10);
        text[2] = ':';
        // Fills the digits from the right, places 21 down to 3, which leaves leading zeros where
        // the id runs out.
        for (int i = 21; i >= 3; --i, id /= 10)
            text[i] = char('0' + id % 10);
        size = 22;
    } else if (id >= 0)
        size = std::snprintf(text, sizeof text, "%02d:%019lld", rank, static_cast<long long>(id));
    else
        return QStringLiteral("%1:").arg(rank, 2, 10, QLatin1Char('0'))
            + QStringLiteral("%1").arg(id, 19, 10, QLatin1Char('0'));
    return QString::fromLatin1(text, size);
}

// The other posters must use the same minor unit factor, because their integers are turned back
// into amounts with this poster's profile. Their order matters too: among journals with equal date
// and key, the one taken first is written first.
void JournalPoster::take(const std::vector<JournalPoster *> &others)
{
    size_t journals = m_held.size();
    size_t lines = m_heldLines.size();
    for (const JournalPoster *other : others) {
        journals += other->m_held.size();
        lines += other->m_heldLines.size();
    }
    m_held.reserve(journals);
    m_heldLines.reserve(lines);
    for (JournalPoster *other : others) {
        const size_t offset = m_heldLines.size();
        std::move(other->m_heldLines.begin(), other->m_heldLines.end(), std::back_inserter(m_heldLines));
        for (HeldJournal &held : other->m_held) {
            held.firstLine += offset;
            m_held.push_back(std::move(held));
        }
        std::move(other->m_positions.begin(), other->m_positions.end(), std::back_inserter(m_positions));
        m_inventoryMinor += other->m_inventoryMinor;
        // The other posters are emptied, so that none of their journals or sums can be counted
        // twice if they are used again.
        other->m_held = {};
        other->m_heldLines = {};
        other->m_positions.clear();
        other->m_inventoryMinor = 0;
    }
}

bool JournalPoster::isReconciliation(const QString &sourceType)
{
    return sourceType == QLatin1String("inventory_reconciliation");
}

void JournalPoster::flush()
{
    // The journals of a collecting poster stay where they are until another poster takes them.
    if (m_mode == Mode::CheckOnly || m_mode == Mode::Collect || m_held.empty())
        return;
    prepareWrites();
    // The journals are visited through their positions in order; the held journals stay in place.
    const std::vector<size_t> order = positionOrder();
    // Runs before the first row is built, so a bad scope stops the flush with nothing of it
    // written.
    if (m_scopeTriggersLifted)
        assertScopesValid();
    // The column counts must equal the number of values added per row below and the question marks
    // in writeRows, since rows are told apart by count alone. The scope adds two to the eleven
    // header values; generated_by is a fixed text and is not counted.
    m_headers.columns = m_hasScope ? 13 : 11;
    m_lines.columns = 7;
    char number[32];
    for (const size_t index : order) {
        const HeldJournal &held = m_held[index];
        const JournalSource &source = held.source;
        // The id is given here and not by the table, so the lines can name their journal before
        // its header is inserted.
        const qint64 journalId = m_nextJournalId++;
        m_headers.addInteger(journalId);
        // A rebuild numbers in sorted order, so the final numbers can be given at once. An
        // incremental posting may belong between older journals and gets a temporary number,
        // unique through its journal id.
        if (m_mode == Mode::Write) {
            const int size = std::snprintf(number, sizeof number, "AUTO-%07d", ++m_counter);
            m_headers.addLatin1(number, size_t(size));
        } else {
            const int size = std::snprintf(number, sizeof number, "TMP-%lld", static_cast<long long>(journalId));
            m_headers.addLatin1(number, size_t(size));
        }
        m_headers.addText(source.date);
        m_headers.addText(source.sourceType);
        m_headers.addVariant(source.sourceId);
        m_headers.addText(source.sourceNo);
        m_headers.addText(source.memo);
        // A blank currency falls back to that of the profile; any other is stored as it came,
        // without trimming.
        m_headers.addText(source.currency.trimmed().isEmpty() ? m_profile.currency : source.currency);
        m_headers.addReal(source.exchangeRate);
        m_headers.addText(m_createdAt);
        m_headers.addText(held.key);
        if (m_hasScope) {
            m_headers.addInteger(source.scope.companyId);
            m_headers.addInteger(source.scope.branchId);
        }
        // The enterprise stamp moves a 1/1 row to the active scope; a source of 1/1 keeps its own.
        if (m_hasScope && !m_scopeTriggersLifted && source.scope.companyId == 1 && source.scope.branchId == 1
            && (m_activeScope.companyId != 1 || m_activeScope.branchId != 1))
            m_restoredJournals.push_back(journalId);
        for (size_t i = held.firstLine; i < held.firstLine + held.lineCount; ++i) {
            const HeldLine &line = m_heldLines[i];
            // Throws on an unknown account if the accounts have been loaded. The totals stay after
            // the flush and keep growing with the next one.
            AccountTotal &total = totalOf(line.accountCode);
            total.debit += line.debit;
            total.credit += line.credit;
            ++total.lines;
            m_lines.addInteger(journalId);
            m_lines.addText(line.accountCode);
            m_lines.addReal(DatabaseService::_fromMinorUnits(line.debit, m_profile.factor));
            m_lines.addReal(DatabaseService::_fromMinorUnits(line.credit, m_profile.factor));
            m_lines.addInteger(line.debit);
            m_lines.addInteger(line.credit);
            m_lines.addInteger(m_profile.minorUnits);
        }
        // Only the headers are counted, as the lines always go out together with their journals.
        // The lines may then exceed one insert, which insertRows splits.
        if (m_headers.rows() >= size_t(rowsPerInsert))
            writeRows();
    }
    writeRows();
    m_held.clear();
    m_heldLines.clear();
    // Its keys point into the account codes of the held lines just cleared, so it must be emptied
    // with them.
    m_totalsByCode.clear();
}

// An incremental poster keeps the order of posting. A rebuild orders by date, then posting key, and
// a journal posted earlier comes first among equals. The dates are compared by their first code
// units packed into integers, which holds every date of the usual form whole; only dates that
// agree there and run longer are compared as texts.
std::vector<size_t> JournalPoster::positionOrder() const
{
    std::vector<size_t> order(m_held.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (m_mode != Mode::Write)
        return order;
    // Six words of four code units hold 24 characters, enough for "2024-03-31T23:10:05.123" with
    // its 23.
    constexpr int words = 6;
    constexpr qsizetype packed = words * 4;
    struct Entry
    {
        std::array<quint64, words> date{};
        qsizetype size = 0;
        size_t index = 0;
    };
    std::vector<Entry> entries;
    entries.reserve(m_held.size());
    std::vector<size_t> last;
    for (size_t i = 0; i < m_held.size(); ++i) {
        // These skip the sort and follow the sorted ones in the order of their posting, whatever
        // their date.
        if (m_held[i].last) {
            last.push_back(i);
            continue;
        }
        const QString &date = m_held[i].source.date;
        Entry entry;
        entry.size = date.size();
        entry.index = i;
        const char16_t *units = reinterpret_cast<const char16_t *>(date.constData());
        // The earlier unit takes the higher bits, so comparing the integers gives the order of the
        // texts: "2024" packs to 0x0032003000320034. Places past the end of a short date stay
        // zero.
        for (qsizetype unit = 0; unit < std::min(entry.size, packed); ++unit)
            entry.date[size_t(unit / 4)] |= quint64(units[unit]) << (16 * (3 - unit % 4));
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.size != b.size || a.size > packed) {
            if (a.size > packed || b.size > packed) {
                const int date = QtPrivate::compareStrings(m_held[a.index].source.date, m_held[b.index].source.date,
                                                           Qt::CaseSensitive);
                if (date != 0)
                    return date < 0;
            } else {
                return a.size < b.size; // the shorter is a prefix of the longer
            }
        }
        if (const int key = QtPrivate::compareStrings(m_held[a.index].key, m_held[b.index].key, Qt::CaseSensitive))
            return key < 0;
        // Makes the order of equal entries definite, as std::sort itself does not keep it.
        return a.index < b.index;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].index;
    std::copy(last.begin(), last.end(), order.begin() + std::ptrdiff_t(entries.size()));
    return order;
}

JournalPoster::AccountTotal &JournalPoster::totalOf(const QString &accountCode)
{
    // The key is only a view of the text, so finding a known account copies no string. The total
    // itself lives in m_writtenTotals under a key of its own.
    AccountTotal *&found = m_totalsByCode[{accountCode.constData(), accountCode.size()}];
    if (!found) {
        if (m_accountsChecked && !m_accounts.contains(accountCode)) {
            // The lookup above has already added an empty entry; it is taken out before the throw.
            m_totalsByCode.remove({accountCode.constData(), accountCode.size()});
            throw SQLite::Exception("FOREIGN KEY constraint failed", SQLITE_CONSTRAINT);
        }
        found = &m_writtenTotals[accountCode];
    }
    return *found;
}

// Takes a snapshot: from now on an account missing from it is refused as the foreign key would
// refuse it, and one added later is unknown until this runs again.
void JournalPoster::checkAccounts()
{
    m_accountsChecked = true;
    m_accounts.clear();
    sql::forEach(m_db, QStringLiteral("SELECT code FROM accounting_vizivoro"), {},
                 [&](const SQLite::Statement &row) { m_accounts.insert(QString::fromUtf8(row.getColumn(0).getText())); });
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
    // Collecting the distinct pairs first means that a thousand journals of two branches cost two
    // queries.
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
    // The column order must follow the order in which flush adds the values.
    const char *headerColumns = m_hasScope
        ? "INSERT INTO accounting_journal(id, entry_no, entry_date, source_type, source_id, source_no, memo, "
          "currency, exchange_rate, created_at, posting_key, company_id, branch_id, generated_by) VALUES "
        : "INSERT INTO accounting_journal(id, entry_no, entry_date, source_type, source_id, source_no, memo, "
          "currency, exchange_rate, created_at, posting_key, generated_by) VALUES ";
    const char *headerRow = m_hasScope ? "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'system')"
                                       : "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'system')";
    insertRows(m_headers, headerColumns, headerRow, m_headerStatements);
    // Has to come after the headers, because it changes rows that must exist by then.
    for (const qint64 journalId : m_restoredJournals)
        runStatement(*m_restoreScope, {journalId});
    m_restoredJournals.clear();
    if (m_lineGuardLifted)
        assertLinesValid();
    // The lines go last, since each names a journal id whose header must be in the table first.
    insertRows(m_lines,
               "INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, debit_minor, "
               "credit_minor, minor_unit) VALUES ",
               "(?, ?, ?, ?, ?, ?, ?)", m_lineStatements);
}

// The test of the line guard: a line carries one side, of more than zero.
void JournalPoster::assertLinesValid() const
{
    const size_t columns = size_t(m_lines.columns);
    for (size_t row = 0; row < m_lines.rows(); ++row) {
        // Columns 2 and 3 are debit and credit in the order flush adds them, so in row 2 they are
        // values 16 and 17. Both were added as reals, which is the member read here.
        const double debit = m_lines.values[row * columns + 2].real;
        const double credit = m_lines.values[row * columns + 3].real;
        if (debit < 0 || credit < 0 || (debit > 0 && credit > 0) || (debit == 0 && credit == 0))
            throw StateError(QStringLiteral("INVALID_ACCOUNTING_LINE"));
    }
}

// SQLite cannot fully close a connection while statements of it are open, so the poster has to go
// before the connection does.
void JournalPoster::StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

// UTF-8 as QString::toUtf8 gives it; a text with a surrogate takes Qt's own conversion.
void JournalPoster::PendingRows::addText(const QString &text)
{
    const size_t offset = texts.size();
    const char16_t *data = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    // Outside the surrogates a code unit needs at most three bytes, so the buffer is grown once to
    // that bound and cut to the true length afterwards.
    texts.resize(offset + size_t(size) * 3);
    char *const start = texts.data() + offset;
    char *out = start;
    bool plain = true;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c >= 0xd800 && c < 0xe000) {
            plain = false;
            break;
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    if (plain) {
        texts.resize(offset + size_t(out - start));
    } else {
        // Drops the bytes written before the surrogate was met, and the whole text is converted
        // anew.
        texts.resize(offset);
        const QByteArray bytes = text.toUtf8();
        texts.append(bytes.constData(), size_t(bytes.size()));
    }
    // Keeps an offset and not a pointer, because the shared buffer can move as it grows.
    values.push_back({Value::Text, 0, 0, offset, texts.size() - offset});
}

// The bytes go in unchanged and are later bound as UTF-8, so the text must be plain ASCII, as the
// entry numbers are.
void JournalPoster::PendingRows::addLatin1(const char *text, size_t size)
{
    values.push_back({Value::Text, 0, 0, texts.size(), size});
    texts.append(text, size);
}

// As sql::bind binds a value.
void JournalPoster::PendingRows::addVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        addNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        addInteger(value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        addInteger(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        addReal(value.toDouble());
        break;
    default:
        addText(value.toString());
    }
}

// Writes the rows with statements of rowsPerInsert rows, the rest with ones of halving sizes, so
// that a rebuild prepares at most a handful of statements per table.
void JournalPoster::insertRows(PendingRows &rows, const char *insert, const char *row, StatementsBySize &statements)
{
    const size_t total = rows.rows();
    const size_t columns = size_t(rows.columns);
    size_t done = 0;
    while (done < total) {
        // If a full insert had 64 rows, 100 rows would go out as 64, 32 and 4. At least one row is
        // left in the loop, so the halving stops at 1 at the latest.
        int size = rowsPerInsert;
        while (size_t(size) > total - done)
            size /= 2;
        StatementHandle &statement = statements[size];
        if (!statement) {
            std::string text = insert;
            for (int i = 0; i < size; ++i) {
                if (i > 0)
                    text += ", ";
                text += row;
            }
            sqlite3_stmt *prepared = nullptr;
            const int rc = sqlite3_prepare_v2(m_db.getHandle(), text.c_str(), int(text.size()), &prepared, nullptr);
            // Takes ownership before the result is looked at. After a failure the handle is empty,
            // so the next use prepares the statement again.
            statement.reset(prepared);
            if (rc != SQLITE_OK) {
                try {
                    throw SQLite::Exception(m_db.getHandle(), rc);
                } catch (...) {
                    sql::rethrowTranslated();
                }
            }
        }
        sqlite3_stmt *handle = statement.get();
        // Every parameter is bound again, so the old bindings need no clearing.
        sqlite3_reset(handle);
        const Value *values = rows.values.data() + done * columns;
        const char *texts = rows.texts.data();
        // The values lie row after row and SQLite counts parameters from 1 through the whole
        // statement: with 7 columns, the first value of the second row is parameter 8.
        for (int i = 0; i < size * int(columns); ++i) {
            const Value &value = values[i];
            switch (value.kind) {
            case Value::Null:
                sqlite3_bind_null(handle, i + 1);
                break;
            case Value::Integer:
                sqlite3_bind_int64(handle, i + 1, value.integer);
                break;
            case Value::Real:
                sqlite3_bind_double(handle, i + 1, value.real);
                break;
            case Value::Text:
                // SQLITE_STATIC means that SQLite keeps the pointer and makes no copy, so the text
                // buffer must not change until the step is done. It is cleared only after the last
                // insert.
                sqlite3_bind_text(handle, i + 1, texts + value.offset, int(value.size), SQLITE_STATIC);
                break;
            }
        }
        const int rc = sqlite3_step(handle);
        if (rc != SQLITE_DONE) {
            try {
                // The error is built before the reset, while the connection still holds the
                // message of the failed step.
                const SQLite::Exception error(m_db.getHandle(), rc);
                sqlite3_reset(handle);
                throw error;
            } catch (...) {
                sql::rethrowTranslated();
            }
        }
        sqlite3_reset(handle);
        done += size_t(size);
    }
    // Reached only when every row is written; after a throw the rows stay in the buffer.
    rows.clear();
}

} // namespace ledger
