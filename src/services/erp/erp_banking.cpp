/*
 * Imports bank statement lines into a reconciliation, pairs them with wallet movements and decides
 * whether statement and book agree. A reconciliation starts as a draft for one wallet and period;
 * importing, matching or a failed finalize moves it to in_progress, and a successful finalize
 * makes it reconciled. Import, both ways of matching and finalize each open a transaction and
 * check inside it that the status is still draft or in_progress, so a reconciled period takes no
 * more of them. The link between the two sides is matched_wallet_transaction_id together with
 * match_status on the statement line, which candidate searches read to leave out movements already
 * taken.
 */
#include "services/erp/erp_service.h"
#include "services/erp/erp_support.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/number_checks.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

// Statement lines carry the currency of the reconciled wallet, and they are set against the
// movement's amount in that currency (the stored base amount divided by its rate), the same
// measure as the book closing balance. A line of another currency is never matched.

namespace {

// The wallet movement's amount in the wallet's own currency.
const char *const nativeAmountSql
    = "(wt.amount / (CASE WHEN wt.exchange_rate > 0 THEN wt.exchange_rate ELSE 1 END))";

// Appended to a WHERE clause whose query names wallet_transactions as wt. It looks at the matched
// lines of every reconciliation, not just the current one, so a movement settled in one period is
// not offered again in another.
const char *const notMatchedElsewhereSql
    = " AND NOT EXISTS (SELECT 1 FROM bank_statement_lines m WHERE m.matched_wallet_transaction_id = wt.id "
      "AND m.match_status = 'matched')";

// Returns the wallet's currency and hands the wallet id back through walletId, which is set only
// when the reconciliation is open. Callers run it inside their transaction, so the status check
// and the writes that depend on it belong together.
QString openReconciliationWallet(SQLite::Database &db, qint64 reconciliationId, qint64 &walletId)
{
    // The LEFT JOIN keeps the row when the wallet is gone, so an empty result means just one
    // thing: the reconciliation is closed or missing. A blank or absent currency reads as IQD.
    const QVariantMap row = sql::selectOne(db,
                                           QStringLiteral("SELECT r.wallet_id, UPPER(COALESCE(NULLIF(TRIM(w.currency), "
                                                          "''), 'IQD')) AS currency FROM bank_reconciliations r "
                                                          "LEFT JOIN wallets w ON w.id = r.wallet_id WHERE r.id = ? "
                                                          "AND r.status IN ('draft', 'in_progress')"),
                                           {reconciliationId});
    if (row.isEmpty())
        throw StateError(QStringLiteral("Reconciliation is closed or missing"));
    walletId = erp::id(row, "wallet_id");
    return erp::text(row, "currency").isEmpty() ? QStringLiteral("IQD") : erp::text(row, "currency");
}

// Tries ISO text first, then the first 19 characters as "yyyy-MM-dd HH:mm:ss", which drops
// anything written after the seconds. Text that fits neither gives the caller's fallback instead
// of an error.
QDateTime readTime(const QString &text, const QDateTime &fallback)
{
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return moment.isValid() ? moment : fallback;
}

// Text bounds around a moment for the (wallet_id, date) index; the exact window is checked on top.
std::pair<QString, QString> dateTextBounds(const QDateTime &moment, int days)
{
    // The bounds compare as text, so "~", which sorts after digits and "T", lets in every time on
    // the last day. For 10 March 2024 and 3 days they are "2024-03-06" and "2024-03-14~": one day
    // wider on each side than the window, so they narrow the index scan without deciding the
    // match.
    return {moment.date().addDays(-days - 1).toString(Qt::ISODate),
            moment.date().addDays(days + 1).toString(Qt::ISODate) + QStringLiteral("~")};
}

// Statement dates are written as four-digit ISO years; anything outside is not a date of a statement.
constexpr int minStatementYear = 1;
constexpr int maxStatementYear = 9999;

bool inStatementYears(const QDate &date)
{
    return date.isValid() && date.year() >= minStatementYear && date.year() <= maxStatementYear;
}

// How a statement amount cell reads.
struct StatementAmount
{
    // The importer treats the two failures differently: NoNumber in an amount column skips the
    // row, while Malformed stops the whole import.
    enum Kind { NoNumber, Number, Malformed } kind;
    // Stays 0 unless kind is Number. The credit minus debit sum relies on this when one of the two
    // cells is blank.
    double value = 0;
};

// A statement amount: an optional sign, digits whose commas group thousands ("1,250,000"), an
// optional point with decimals and an optional exponent; blanks around it are ignored. A cell with
// no digit at all (empty, "n/a") holds no number. A cell with digits that does not read whole in
// that form ("1.000,00", "12,5", "1 000") is malformed: it is never read as its prefix or with its
// commas simply dropped.
StatementAmount readStatementAmount(const QString &cell)
{
    const QString text = cell.trimmed();
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    // Has to come before the pattern test, which would otherwise report cells such as "-" or "n/a"
    // as malformed and stop the import.
    if (!text.contains(digit))
        return {StatementAmount::NoNumber, 0};
    // The whole part is either fully grouped or has no commas at all: "1,250,000" and "1250000"
    // pass, "1250,000" and "1,00,000" do not. The decimals may be missing on either side of the
    // point, so "5." and ".75" both read.
    static const QRegularExpression amount(QStringLiteral(
        R"(^[+-]?(?:(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$)"));
    if (!amount.match(text).hasMatch())
        return {StatementAmount::Malformed, 0};
    bool ok = false;
    // Dropping the commas is sound only after the pattern has shown that they group thousands. The
    // check that follows catches an exponent too large for a double, such as "1e999", which the
    // pattern itself lets through.
    const double value = QString(text).remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {StatementAmount::Malformed, 0};
    return {StatementAmount::Number, value};
}

// A data row with a filled cell beyond the header's columns was cut at a comma that belonged to a
// value (an unquoted "1,000.00" or a description with a comma): its cells no longer line up.
bool overflowsHeader(const QStringList &cells, qsizetype headerSize)
{
    // Empty extra cells are allowed, since trailing commas shift nothing. With the header
    // date,description,amount, the row 2024-03-05,Fee,1,000.00 splits into four cells; the filled
    // fourth one, "000.00", gives it away before the amount is taken as 1.
    for (qsizetype i = headerSize; i < cells.size(); ++i) {
        if (!cells.at(i).isEmpty())
            return true;
    }
    return false;
}

} // namespace

// Lines are counted in a grouped subquery, so the join adds no duplicate reconciliation rows, and
// one without lines shows zeros. Ignored lines are in line_count but in neither of the other two
// counts, so those need not add up to it.
ErpService::Rows ErpService::reconciliations()
{
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT r.*, w.name AS wallet_name, COALESCE(l.line_count, 0) AS line_count,
       COALESCE(l.matched_count, 0) AS matched_count, COALESCE(l.unmatched_count, 0) AS unmatched_count
FROM bank_reconciliations r
LEFT JOIN wallets w ON w.id = r.wallet_id
LEFT JOIN (SELECT reconciliation_id, COUNT(*) AS line_count,
                  SUM(CASE WHEN match_status = 'matched' THEN 1 ELSE 0 END) AS matched_count,
                  SUM(CASE WHEN match_status = 'unmatched' THEN 1 ELSE 0 END) AS unmatched_count
           FROM bank_statement_lines GROUP BY reconciliation_id) l ON l.reconciliation_id = r.id
ORDER BY r.statement_to DESC, r.id DESC
)SQL"));
}

// Opens a draft for whole days and returns its id. Finalize later tests the two balances given
// here against the imported lines and the book, so they must be in the wallet's currency.
qint64 ErpService::createReconciliation(qint64 walletId, const QDateTime &statementFrom, const QDateTime &statementTo,
                                        double openingBalance, double closingBalance, const QString &actor)
{
    // Compares the moments as passed in, before they are widened to whole days, so an end earlier
    // than the start on the same day is refused too.
    if (statementTo < statementFrom)
        throw ArgumentError(QStringLiteral("Statement end date is before start date"));
    core::checkedNumber(core::fields::signedMoney(QStringLiteral("Opening balance")), openingBalance);
    core::checkedNumber(core::fields::signedMoney(QStringLiteral("Closing balance")), closingBalance);
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        // The period runs from 00:00:00 on the first day to 23:59:59 on the last, whatever times
        // were passed in. Finalize uses the stored end as its book cut-off, so movements later on
        // the closing day still count.
        const QString from = core::isoLocal(QDateTime(statementFrom.date(), QTime(0, 0)));
        const QString to = core::isoLocal(QDateTime(statementTo.date(), QTime(23, 59, 59)));
        // Two periods overlap unless one ends before the other begins. A period ending 31 March at
        // 23:59:59 therefore leaves room for one starting 1 April at 00:00:00, while two periods
        // sharing a single day collide. Voided reconciliations do not block their dates.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM bank_reconciliations WHERE wallet_id = ? AND status <> 'voided' "
                                       "AND NOT (statement_to < ? OR statement_from > ?) LIMIT 1"),
                        {walletId, from, to})
                .isValid())
            throw StateError(QStringLiteral("This wallet already has an overlapping reconciliation period"));
        // Taken after the overlap check, so a refused period asks for no number.
        const QString number = _nextNumber(db, QStringLiteral("REC"), QStringLiteral("bank_reconciliation"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO bank_reconciliations(reconciliation_no, wallet_id, statement_from, "
                                 "statement_to, opening_balance, closing_balance, status, created_at, actor, note) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'draft', ?, ?, '')"),
                  {number, walletId, from, to, openingBalance, closingBalance, core::nowIsoLocal(), actor.trimmed()});
        return sql::lastInsertId(db);
    });
}

// Walks the line once with a single quoted flag; a comma ends a cell only while the flag is off.
// The row "Rent, March",500 gives two cells, Rent, March and 500. Cells are trimmed even when
// quoted, an unclosed quote runs to the end of the line, and the result has at least one cell.
QStringList ErpService::_parseCsvRow(const QString &line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote stands for one literal quote. Skipping the second
            // character keeps it from closing the cell.
            if (quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                cell += QLatin1Char('"');
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(',') && !quoted) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no comma after it, so it is added here; this also keeps a trailing empty
    // cell.
    cells << cell.trimmed();
    return cells;
}

// Reads ISO dates first, then three numbers split by a slash, point or hyphen. The time spec of
// the result carries meaning: UTC when the text named a zone, local time otherwise, and the
// importer picks the stored format from it. Returns nullopt for anything that is not a date in
// years 1 to 9999.
std::optional<QDateTime> ErpService::_parseDate(const QString &text)
{
    const QString value = text.trimmed();
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = iso.match(value);
    if (match.hasMatch()) {
        // In the ISO form an impossible date is refused: 2024-02-30 gives nullopt, whereas
        // 2024/02/30 goes through the numeric form below and carries over to 1 March 2024.
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QString fraction = match.captured(7);
        // Padding before the cut makes the digits a true fraction of a second: "5" becomes "500",
        // so 500 ms, and "1234" is cut to 123 ms.
        const int millis = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
        // Parts missing from the text are captured as empty strings and convert to 0, so a date
        // without a time means midnight.
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), millis);
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        const QString zone = match.captured(8);
        if (zone.isEmpty())
            return QDateTime(date, time);
        int offsetSeconds = 0;
        if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
            // Without the colon, "+05:30" and "+0530" are both "0530": 5 * 3600 + 30 * 60 = 19800
            // seconds. For "+03" the minutes part is empty and counts as 0.
            const QString digits = zone.mid(1).remove(QLatin1Char(':'));
            offsetSeconds = (digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60)
                * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        }
        const QDateTime utc = QDateTime(date, time, QTimeZone(offsetSeconds)).toUTC();
        // The year is checked after the conversion because the offset can push a date over the
        // edge: 9999-12-31T23:30-01:00 falls in year 10000 in UTC.
        if (!inStatementYears(utc.date()))
            return std::nullopt;
        return utc;
    }

    static const QRegularExpression separators(QStringLiteral("[/.\\-]"));
    const QStringList parts = value.split(separators);
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A first number of 1901 or more is taken as the year; otherwise the order is day, month,
    // year. So 2024/3/5 and 05/03/2024 are both 5 March 2024, and the middle number is the month
    // either way.
    const bool yearFirst = numbers[0] >= 1901;
    const qint64 year = yearFirst ? numbers[0] : numbers[2];
    const qint64 month = numbers[1];
    const qint64 day = yearFirst ? numbers[2] : numbers[0];
    // Out-of-range days and months carry over; day 0 is the last day of the month before. The sum
    // is taken in 64 bits so that a huge month or day cannot wrap round into a plausible date.
    const qint64 months = year * 12 + (month - 1);
    const qint64 startYear = months / 12;
    // Also protects the line below: a negative month count would give a negative remainder, but
    // its year is below 1 and is turned away here.
    if (startYear < minStatementYear || startYear > maxStatementYear)
        return std::nullopt;
    // Starts from the first of the month and steps forward by day - 1. For 31/14/2023 the count is
    // 2023 * 12 + 13 = 24289, which is February 2024, and 30 days on is 2 March 2024. The step can
    // leave the allowed years again, hence the second check.
    const QDate date = QDate(static_cast<int>(startYear), static_cast<int>(months % 12) + 1, 1).addDays(day - 1);
    if (!inStatementYears(date))
        return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

// Adds the usable rows of a statement as unmatched lines and returns how many were added. A bad
// date, a malformed amount or an overfull row throws out of the transaction instead of being
// skipped, so a statement is not taken in part. Rows with no amount, or an amount of zero, are
// passed over.
int ErpService::importBankCsv(qint64 reconciliationId, const QString &statementText)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\r|\n"));
    // A statement saved by a spreadsheet starts with a byte-order mark: it is no part of the text.
    constexpr QChar byteOrderMark(0xFEFF);
    QStringList lines;
    for (const QString &line : statementText.split(lineBreaks)) {
        QString trimmed = line.trimmed();
        while (trimmed.startsWith(byteOrderMark))
            trimmed = trimmed.mid(1).trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    if (lines.isEmpty())
        throw ArgumentError(QStringLiteral("CSV is empty"));

    // Header names are matched in lower case with underscores for spaces, so "Transaction Date" is
    // found as transaction_date.
    QStringList header = _parseCsvRow(lines.first());
    for (QString &cell : header)
        cell = cell.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
    // A column named "date" wins over "transaction_date" when both exist. A column that is not
    // found has index -1, which cellAt turns into an empty cell.
    const int dateColumn = header.contains(QLatin1String("date")) ? header.indexOf(QLatin1String("date"))
                                                                  : header.indexOf(QLatin1String("transaction_date"));
    const int descriptionColumn = header.indexOf(QLatin1String("description"));
    const int referenceColumn = header.indexOf(QLatin1String("reference"));
    const int amountColumn = header.indexOf(QLatin1String("amount"));
    const int debitColumn = header.indexOf(QLatin1String("debit"));
    const int creditColumn = header.indexOf(QLatin1String("credit"));
    if (dateColumn < 0 || (amountColumn < 0 && debitColumn < 0 && creditColumn < 0))
        throw FormatError(QStringLiteral("CSV needs date and amount, or date/debit/credit columns"));

    // Rows shorter than the header read as empty in the missing columns. For the description or
    // reference that is harmless, but an empty date cell fails the import.
    const auto cellAt = [](const QStringList &cells, int column) {
        return column >= 0 && column < cells.size() ? cells.at(column) : QString();
    };
    SQLite::Database &db = _db();
    return sql::transaction<int>(db, [&] {
        qint64 walletId = 0;
        const QString currency = openReconciliationWallet(db, reconciliationId, walletId);
        // Numbering goes on from the highest line already stored, so a second import adds to the
        // first and keeps the line order.
        qint64 lineNo = sql::scalar(db,
                                    QStringLiteral("SELECT COALESCE(MAX(line_no), 0) FROM bank_statement_lines "
                                                   "WHERE reconciliation_id = ?"),
                                    {reconciliationId})
                            .toLongLong();
        SQLite::Statement insert(db, "INSERT INTO bank_statement_lines(reconciliation_id, line_no, transaction_date, "
                                     "description, reference, amount, currency, match_status) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, 'unmatched')");
        const std::string currencyText = currency.toStdString();
        int added = 0;
        // Row 0 is the header. Error messages use row + 1, which counts the header as row 1 and
        // leaves out blank lines, since those were dropped earlier.
        for (int row = 1; row < lines.size(); ++row) {
            const QStringList cells = _parseCsvRow(lines.at(row));
            const std::optional<QDateTime> date = _parseDate(cellAt(cells, dateColumn));
            if (!date)
                throw FormatError(QStringLiteral("Invalid bank date on CSV row %1").arg(row + 1));
            // Checked before the amount is read, because a row cut at a stray comma can still show
            // a believable number in the amount column.
            if (overflowsHeader(cells, header.size()))
                throw FormatError(QStringLiteral("CSV row %1 has more cells than the header").arg(row + 1));
            const auto amountAt = [&](int column) {
                const StatementAmount read = readStatementAmount(cellAt(cells, column));
                if (read.kind == StatementAmount::Malformed)
                    throw FormatError(QStringLiteral("Invalid bank amount on CSV row %1").arg(row + 1));
                return read;
            };
            double amount = 0;
            // An amount column takes precedence, and debit and credit are then not read at all.
            if (amountColumn >= 0) {
                const StatementAmount read = amountAt(amountColumn);
                if (read.kind == StatementAmount::NoNumber)
                    continue;
                amount = read.value;
            } else {
                // Money in is positive and money out negative, the sign wallet movements are
                // compared with. A credit of 500 with a blank debit gives 500; a debit of 120 with
                // a blank credit gives -120.
                amount = amountAt(creditColumn).value - amountAt(debitColumn).value;
            }
            if (std::abs(amount) <= 0.000001)
                continue;
            // Dates that came with a zone are already in UTC and are written as such; the rest
            // stay local time. Writing both in one format would shift one of the two kinds.
            const QString dateText
                = date->timeSpec() == Qt::UTC || date->timeSpec() == Qt::OffsetFromUTC ? core::isoUtc(*date)
                                                                                       : core::isoLocal(*date);
            insert.reset();
            insert.bind(1, static_cast<int64_t>(reconciliationId));
            // Raised only for rows that are stored, so skipped rows leave no gaps in the
            // numbering.
            insert.bind(2, static_cast<int64_t>(++lineNo));
            insert.bind(3, dateText.toStdString());
            insert.bind(4, cellAt(cells, descriptionColumn).toStdString());
            insert.bind(5, cellAt(cells, referenceColumn).toStdString());
            insert.bind(6, amount);
            insert.bind(7, currencyText);
            insert.exec();
            ++added;
        }
        // Throwing here keeps a file without movements from moving the reconciliation to
        // in_progress.
        if (added == 0)
            throw StateError(QStringLiteral("CSV contained no usable bank movement"));
        sql::exec(db, QStringLiteral("UPDATE bank_reconciliations SET status = 'in_progress' WHERE id = ?"),
                  {reconciliationId});
        return added;
    });
}

// Lines without a match stay in the list with empty book columns. Note that book_amount is the
// stored base amount, so for a wallet in another currency it differs from the line's amount even
// when the two are correctly matched.
ErpService::Rows ErpService::bankStatementLines(qint64 reconciliationId)
{
    return sql::select(_db(), QStringLiteral(R"SQL(
SELECT l.*, wt.date AS book_date, wt.title AS book_title, wt.reference AS book_reference, wt.amount AS book_amount
FROM bank_statement_lines l LEFT JOIN wallet_transactions wt ON wt.id = l.matched_wallet_transaction_id
WHERE l.reconciliation_id = ? ORDER BY l.transaction_date, l.line_no
)SQL"),
                       {reconciliationId});
}

// Closeness in time gives the base score, and an equal reference or a movement title found in the
// line's description adds to it. Same day with equal references gives 0.75 + 0.25 = 1.0; a title
// hit on top makes 1.10, which the caller caps. Amounts are not looked at, as the candidate query
// has already filtered on them.
double ErpService::_bankMatchScore(const QDateTime &lineTime, const QDateTime &movementTime,
                                   const QString &lineReference, const QString &movementReference,
                                   const QString &lineDescription, const QString &movementTitle)
{
    // Counts full 24-hour spans, not calendar days: 23 hours apart is 0 even across midnight, and
    // 36 hours is 1.
    const qint64 days = std::llabs(movementTime.secsTo(lineTime) / 86400);
    double score = days == 0 ? 0.75 : (days == 1 ? 0.65 : 0.55);
    const QString a = lineReference.trimmed().toLower();
    const QString b = movementReference.trimmed().toLower();
    if (!a.isEmpty() && !b.isEmpty() && a == b)
        score += 0.25;
    const QString title = movementTitle.toLower();
    if (!title.isEmpty() && lineDescription.toLower().contains(title))
        score += 0.10;
    return score;
}

// Goes through the open lines in date order and gives each its best movement at once, without
// going back on earlier choices. Returns the number of new matches; lines already matched or
// ignored are left as they are.
int ErpService::autoMatchBankTransactions(qint64 reconciliationId)
{
    SQLite::Database &db = _db();
    return sql::transaction<int>(db, [&] {
        qint64 walletId = 0;
        const QString currency = openReconciliationWallet(db, reconciliationId, walletId);
        const Rows lines = sql::select(db,
                                       QStringLiteral("SELECT id, transaction_date, amount, reference, description, "
                                                      "UPPER(COALESCE(currency, 'IQD')) AS currency FROM "
                                                      "bank_statement_lines WHERE reconciliation_id = ? AND "
                                                      "match_status IN ('unmatched', 'suggested') "
                                                      "ORDER BY transaction_date, line_no"),
                                       {reconciliationId});
        // Candidates lie in the same wallet, within 3 days and within 0.01 of the line's amount.
        // The query runs afresh for each line, so a movement matched earlier in the loop is
        // already excluded by the NOT EXISTS part.
        SQLite::Statement candidates(
            db, (QStringLiteral("SELECT wt.id, wt.date, wt.title, wt.reference FROM wallet_transactions wt "
                                "WHERE wt.wallet_id = ?1 AND wt.date >= ?2 AND wt.date <= ?3 "
                                "AND ABS(julianday(wt.date) - julianday(?4)) <= 3 AND ABS(")
                 + QLatin1String(nativeAmountSql) + QStringLiteral(" - ?5) <= 0.01")
                 + QLatin1String(notMatchedElsewhereSql)
                 + QStringLiteral(" ORDER BY ABS(julianday(wt.date) - julianday(?4)), wt.id"))
                .toStdString());
        SQLite::Statement update(db, "UPDATE bank_statement_lines SET matched_wallet_transaction_id = ?, "
                                     "match_status = 'matched', confidence = ? WHERE id = ?");
        int matched = 0;
        const QDateTime now = core::Clock::now();
        for (const QVariantMap &line : lines) {
            if (erp::text(line, "currency") != currency)
                continue;
            const QDateTime lineTime = readTime(erp::text(line, "transaction_date"), now);
            // A stored line may be in UTC, so it is turned into local time before its text is
            // compared with the movement dates.
            const QString lineTimeText = core::isoLocal(lineTime.toLocalTime());
            const auto bounds = dateTextBounds(lineTime.toLocalTime(), 3);
            candidates.reset();
            candidates.bind(1, static_cast<int64_t>(walletId));
            candidates.bind(2, bounds.first.toStdString());
            candidates.bind(3, bounds.second.toStdString());
            candidates.bind(4, lineTimeText.toStdString());
            candidates.bind(5, erp::num(line, "amount"));
            qint64 bestId = 0;
            double bestScore = -1;
            while (candidates.executeStep()) {
                const QDateTime movementTime = readTime(QString::fromUtf8(candidates.getColumn(1).getText()), lineTime);
                const double score = _bankMatchScore(lineTime, movementTime, erp::text(line, "reference"),
                                                     QString::fromUtf8(candidates.getColumn(3).getText()),
                                                     erp::text(line, "description"),
                                                     QString::fromUtf8(candidates.getColumn(2).getText()));
                // The strict comparison keeps the first of equal scores. As rows come ordered by
                // distance in time and then by id, a tie goes to the nearest movement, then to the
                // lowest id.
                if (score > bestScore) {
                    bestScore = score;
                    bestId = candidates.getColumn(0).getInt64();
                }
            }
            // One day apart is enough alone at 0.65. Two days apart scores 0.55 and needs a title
            // or reference hit; with the title it reaches 0.65, and the small margin keeps
            // floating-point rounding from rejecting that case.
            if (bestId == 0 || bestScore < 0.65 - 1e-9)
                continue;
            update.reset();
            update.bind(1, static_cast<int64_t>(bestId));
            update.bind(2, std::min(bestScore, 1.0));
            update.bind(3, static_cast<int64_t>(erp::id(line, "id")));
            update.exec();
            ++matched;
        }
        sql::exec(db, QStringLiteral("UPDATE bank_reconciliations SET status = 'in_progress' WHERE id = ?"),
                  {reconciliationId});
        return matched;
    });
}

// Lists up to 30 free movements for matching by hand. The net is wider than in automatic matching:
// 7 days instead of 3 and no limit on the amount, which only sets the order, closest first. An
// entry in this list can therefore still be refused by matchBankLine.
ErpService::Rows ErpService::bankMatchCandidates(qint64 reconciliationId, qint64 lineId)
{
    SQLite::Database &db = _db();
    const QVariantMap line = sql::selectOne(db,
                                            QStringLiteral("SELECT l.amount, l.transaction_date, r.wallet_id FROM "
                                                           "bank_statement_lines l JOIN bank_reconciliations r ON "
                                                           "r.id = l.reconciliation_id WHERE l.id = ? AND "
                                                           "l.reconciliation_id = ?"),
                                            {lineId, reconciliationId});
    if (line.isEmpty())
        throw StateError(QStringLiteral("Bank statement line was not found"));
    const QDateTime lineTime = readTime(erp::text(line, "transaction_date"), core::Clock::now()).toLocalTime();
    const auto bounds = dateTextBounds(lineTime, 7);
    return sql::select(db,
                       QStringLiteral("SELECT wt.* FROM wallet_transactions wt WHERE wt.wallet_id = ?1 "
                                      "AND wt.date >= ?2 AND wt.date <= ?3 "
                                      "AND ABS(julianday(wt.date) - julianday(?4)) <= 7")
                           + QLatin1String(notMatchedElsewhereSql) + QStringLiteral(" ORDER BY ABS(")
                           + QLatin1String(nativeAmountSql)
                           + QStringLiteral(" - ?5), ABS(julianday(wt.date) - julianday(?4)), wt.id LIMIT 30"),
                       {line.value(QStringLiteral("wallet_id")), bounds.first, bounds.second, core::isoLocal(lineTime),
                        line.value(QStringLiteral("amount"))});
}

// Links a line to the movement the user picked. No date window applies here, but wallet, currency
// and amount must agree, and the match is stored with full confidence.
void ErpService::matchBankLine(qint64 reconciliationId, qint64 lineId, qint64 walletTransactionId)
{
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // Status is fetched instead of filtered on, so a closed reconciliation and an unknown line
        // give different errors. Requiring both ids keeps a line from being matched through a
        // reconciliation it does not belong to.
        const QVariantMap line = sql::selectOne(
            db,
            QStringLiteral("SELECT l.amount, UPPER(COALESCE(l.currency, 'IQD')) AS currency, r.wallet_id, r.status, "
                           "UPPER(COALESCE(NULLIF(TRIM(w.currency), ''), 'IQD')) AS wallet_currency "
                           "FROM bank_statement_lines l JOIN bank_reconciliations r ON r.id = l.reconciliation_id "
                           "LEFT JOIN wallets w ON w.id = r.wallet_id WHERE l.id = ? AND l.reconciliation_id = ?"),
            {lineId, reconciliationId});
        if (line.isEmpty())
            throw StateError(QStringLiteral("Bank statement line was not found"));
        const QString status = erp::text(line, "status");
        if (status != QLatin1String("draft") && status != QLatin1String("in_progress"))
            throw StateError(QStringLiteral("Reconciliation is closed"));
        // The amount is compared in the wallet's currency: a movement stored as 1,310,000 with a
        // rate of 1310 reads as 1000 and fits a statement line of 1000.
        const QVariantMap movement = sql::selectOne(
            db,
            QStringLiteral("SELECT wt.wallet_id, ") + QLatin1String(nativeAmountSql)
                + QStringLiteral(" AS native FROM wallet_transactions wt WHERE wt.id = ?"),
            {walletTransactionId});
        if (movement.isEmpty() || erp::id(movement, "wallet_id") != erp::id(line, "wallet_id"))
            throw StateError(QStringLiteral("The selected book transaction belongs to another wallet"));
        if (erp::text(line, "currency") != erp::text(line, "wallet_currency"))
            throw StateError(QStringLiteral("Statement line and wallet currencies differ"));
        if (std::abs(erp::num(movement, "native") - erp::num(line, "amount")) > erp::amountTolerance)
            throw StateError(QStringLiteral("Statement and book amounts must be equal"));
        sql::exec(db,
                  QStringLiteral("UPDATE bank_statement_lines SET matched_wallet_transaction_id = ?, match_status = "
                                 "'matched', confidence = 1.0 WHERE id = ?"),
                  {walletTransactionId, lineId});
        sql::exec(db, QStringLiteral("UPDATE bank_reconciliations SET status = 'in_progress' WHERE id = ?"),
                  {reconciliationId});
    });
}

// Takes a line out of the reconciliation. Clearing the link frees its movement for other lines,
// and finalize then leaves the line out of both the movement sum and the unmatched count.
void ErpService::setBankLineIgnored(qint64 lineId)
{
    const int changed = sql::exec(_db(),
                                  QStringLiteral("UPDATE bank_statement_lines SET matched_wallet_transaction_id = NULL, "
                                                 "match_status = 'ignored', confidence = 0 WHERE id = ?"),
                                  {lineId});
    if (changed == 0)
        throw StateError(QStringLiteral("Bank statement line was not found"));
}

// Closes the reconciliation when no line is unmatched, the statement adds up and its closing
// balance equals the book. If a test fails it does not throw: the figures are stored, the status
// becomes in_progress, and the returned map shows which difference remains, so it can be run again
// after corrections.
QVariantMap ErpService::finalizeReconciliation(qint64 reconciliationId)
{
    SQLite::Database &db = _db();
    return sql::transaction<QVariantMap>(db, [&] {
        const QVariantMap rec = sql::selectOne(db,
                                               QStringLiteral("SELECT * FROM bank_reconciliations WHERE id = ? AND "
                                                              "status IN ('draft', 'in_progress')"),
                                               {reconciliationId});
        if (rec.isEmpty())
            throw StateError(QStringLiteral("Reconciliation is closed or missing"));
        const QVariantMap lines = sql::selectOne(
            db,
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN match_status <> 'ignored' THEN amount ELSE 0 END), 0) AS "
                           "movement, COALESCE(SUM(CASE WHEN match_status = 'unmatched' THEN 1 ELSE 0 END), 0) AS "
                           "unmatched FROM bank_statement_lines WHERE reconciliation_id = ?"),
            {reconciliationId});
        // The book balance is the wallet's opening balance plus every movement up to the end of
        // the statement, including those before the period began. Each movement is converted at
        // its own rate before summing.
        const QVariantMap wallet = sql::selectOne(
            db,
            QStringLiteral("SELECT COALESCE(w.opening_balance, 0) + COALESCE((SELECT SUM(") + QLatin1String(nativeAmountSql)
                + QStringLiteral(") FROM wallet_transactions wt WHERE wt.wallet_id = w.id AND wt.date <= ?), 0) AS book "
                                 "FROM wallets w WHERE w.id = ?"),
            {rec.value(QStringLiteral("statement_to")), rec.value(QStringLiteral("wallet_id"))});
        const double book = wallet.isEmpty() ? 0.0 : erp::num(wallet, "book");
        const double closing = erp::num(rec, "closing_balance");
        // Tests the statement against itself: opening 1000 with lines of 500 and -200 must close
        // at 1300. A difference here points to missing, extra or wrongly ignored lines, whatever
        // the book says.
        const double arithmetic = closing - (erp::num(rec, "opening_balance") + erp::num(lines, "movement"));
        // Tests the statement against the book: closing 1300 with a book balance of 1250 leaves
        // 50. This is the figure saved as difference; the arithmetic one is only returned.
        const double bookDifference = closing - book;
        const qint64 unmatched = erp::id(lines, "unmatched");
        const bool reconciled = unmatched == 0 && std::abs(arithmetic) <= erp::amountTolerance
            && std::abs(bookDifference) <= erp::amountTolerance;
        // The book balance and difference are saved on failure too, while reconciled_at stays null
        // until the reconciliation succeeds.
        sql::exec(db,
                  QStringLiteral("UPDATE bank_reconciliations SET book_closing_balance = ?, difference = ?, status = ?, "
                                 "reconciled_at = ? WHERE id = ?"),
                  {book, bookDifference, reconciled ? QStringLiteral("reconciled") : QStringLiteral("in_progress"),
                   reconciled ? QVariant(core::nowIsoLocal()) : QVariant(), reconciliationId});
        QVariantMap result;
        result.insert(QStringLiteral("reconciled"), reconciled);
        result.insert(QStringLiteral("unmatched_statement"), unmatched);
        result.insert(QStringLiteral("statement_arithmetic_difference"), arithmetic);
        result.insert(QStringLiteral("book_difference"), bookDifference);
        result.insert(QStringLiteral("book_closing_balance"), book);
        return result;
    });
}
