/*
 * Stores manual exchange rates and revalues open foreign-currency invoices and purchases against
 * them. A preview compares each open document's book value with its value at the closing rate and
 * saves the differences as a draft run; posting turns those saved lines into one balanced journal
 * entry and marks the run as posted. Posted runs feed back into later previews, whose book values
 * start from the last posted closing rate. The order is therefore rates first, then preview, then
 * posting, and a run can be posted only while it is a draft.
 */
#include "services/globalization/globalization_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/money.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Amounts up to this size count as zero, which absorbs floating-point residue. The preview queries
// repeat the value as a literal, so change them together.
constexpr double kExposureEpsilon = 0.000001;

// One open document, as collected from invoices or purchases before any valuation. The meaning of
// the open amount depends on accountType, so the two kinds must not be summed directly.
struct Exposure
{
    QString accountType;
    QString referenceType;
    qint64 id = 0;
    QString currency;
    // Base money per one unit of the document's currency: the preview divides base amounts by it
    // and multiplies foreign amounts with it.
    double rate = 0;
    double open = 0; // invoices: base money; purchases: the purchase's own currency
};

// Debit and credit amounts per account in minor units, kept in first-use order.
class PostingMap
{
public:
    // Amounts for the same account are merged, so 500 and then 300 on account 6100 give one entry
    // of 800 and later one journal line. A list searched in order is enough for the few accounts
    // used, and keeps the line order predictable.
    void add(const QString &account, qint64 minor)
    {
        for (auto &[code, amount] : m_entries) {
            if (code == account) {
                amount += minor;
                return;
            }
        }
        m_entries.append({account, minor});
    }
    const QList<std::pair<QString, qint64>> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QList<std::pair<QString, qint64>> m_entries;
};

} // namespace

// Takes the calendar date in the moment's own time zone, without converting to UTC: 01:30 on 7
// March 2025 at UTC+3 gives 2025-03-07, although the UTC date is still the 6th. Zero padding makes
// the text sort by date.
QString GlobalizationService::_dateOnly(const QDateTime &moment)
{
    const QDate date = moment.date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Adds a new rate row on each call and leaves earlier rates in place, so the table keeps a history
// by effective date.
void GlobalizationService::saveExchangeRate(const QString &actor, const QString &baseCurrency, const QString &quoteCurrency,
                                            double rate, const QDateTime &effectiveAt, const QString &note, bool locked)
{
    const QString base = format::normalizeCurrency(baseCurrency);
    const QString quote = format::normalizeCurrency(quoteCurrency);
    if (base == quote)
        throw ArgumentError(QStringLiteral("Base and quote currencies must differ."));
    // NaN would pass the comparison, since NaN <= 0 is false, and infinity is greater than zero;
    // isfinite rejects both.
    if (!std::isfinite(rate) || rate <= 0)
        throw ArgumentError(QStringLiteral("Exchange rate must be positive."));
    SQLite::Database &db = _db();
    const qint64 active = sql::scalar(db,
                                      QStringLiteral("SELECT COUNT(*) FROM global_currency_registry "
                                                     "WHERE is_active = 1 AND code IN (?, ?)"),
                                      {base, quote})
                              .toLongLong();
    // Because base and quote differ, as checked above, a count of 2 means that each of them was
    // found and is active.
    if (active != 2)
        throw ArgumentError(QStringLiteral("Both currencies must be active."));
    const QString createdAt = core::nowIsoUtc();
    // Files from before the column admitted null keep an empty text there, which readers treat alike.
    const QList<sql::Column> columns = sql::columnsOf(db, QStringLiteral("global_exchange_rates"));
    const bool untilNotNull = std::any_of(columns.begin(), columns.end(), [](const sql::Column &column) {
        return column.name == QLatin1String("valid_until") && column.notNull;
    });
    // An invalid QVariant is bound as NULL, which a NOT NULL column would reject; there the empty
    // text takes its place.
    const QVariant openEnded = untilNotNull ? QVariant(QString()) : QVariant();
    sql::transaction(db, [&] {
        sql::exec(db,
                  QStringLiteral("INSERT INTO global_exchange_rates(base_currency, quote_currency, rate, effective_at, "
                                 "valid_until, source, provider_reference, note, is_locked, created_by, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, 'manual', '', ?, ?, ?, ?)"),
                  {base, quote, rate, core::isoUtc(effectiveAt), openEnded, note.trimmed(), locked ? 1 : 0,
                   actor.trimmed(), createdAt});
        // Must be read straight after the insert, before the audit call can add a row of its own
        // and change the last id.
        const qint64 id = sql::lastInsertId(db);
        _appendAudit(db, actor, QString::number(id), QStringLiteral("exchange_rate"),
                     QStringLiteral("exchange_rate_saved"),
                     core::JsonValue::object({{QStringLiteral("base"), core::JsonValue(base)},
                                              {QStringLiteral("quote"), core::JsonValue(quote)},
                                              {QStringLiteral("rate"), core::JsonValue(rate)},
                                              {QStringLiteral("locked"), core::JsonValue(locked)}}));
    });
    // Runs after the transaction, so the runtime is refreshed only once the new rate is saved.
    configureRuntime();
}

// Returns the 250 latest rates by effective date; between equal dates the one entered last comes
// first. Older rates stay in the table but are not listed.
QList<QVariantMap> GlobalizationService::exchangeRates()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_exchange_rates ORDER BY effective_at DESC, id DESC "
                                             "LIMIT 250"));
}

QList<QVariantMap> GlobalizationService::revaluationRuns()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_revaluation_runs ORDER BY as_of_date DESC, id DESC"));
}

// Ordering by id returns the lines as the preview inserted them: receivables first, then payables.
// postRevaluation relies on this method for its input.
QList<QVariantMap> GlobalizationService::revaluationLines(qint64 runId)
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM global_revaluation_lines WHERE run_id = ? ORDER BY id"),
                       {runId});
}

// Builds a draft run and returns its id; nothing reaches the journal yet. For example, an invoice
// with 1300 open in base money at rate 1.30 is 1000 foreign units; at a closing rate of 1.35 it is
// worth 1350, a gain of 50.
qint64 GlobalizationService::createRevaluationPreview(const QString &actor, const QDateTime &asOf)
{
    const GlobalBusinessProfile profile = activeProfile();
    const QString base = profile.baseCurrency;
    // Closing rates by currency code, as of the requested moment. They are multiplied with foreign
    // amounts below, so they must be in base money per foreign unit, like the documents' own
    // rates.
    QHash<QString, double> closing;
    for (const auto &[code, rate] : latestRatesForBase(base, asOf))
        closing.insert(code, rate);
    SQLite::Database &db = _db();
    const QString asOfDate = _dateOnly(asOf);

    QList<Exposure> exposures;
    // Each query passed in must return id, currency, exchange_rate and open_amount and have
    // exactly one placeholder, which takes the base currency. Documents in the base currency carry
    // no exchange risk and are filtered out there.
    const auto collect = [&](const QString &query, const char *accountType, const char *referenceType) {
        for (const QVariantMap &row : sql::select(db, query, {base})) {
            Exposure exposure;
            exposure.accountType = QLatin1String(accountType);
            exposure.referenceType = QLatin1String(referenceType);
            exposure.id = row.value(QStringLiteral("id")).toLongLong();
            exposure.currency = row.value(QStringLiteral("currency")).toString();
            exposure.rate = row.value(QStringLiteral("exchange_rate")).toDouble();
            exposure.open = row.value(QStringLiteral("open_amount")).toDouble();
            exposures.append(exposure);
        }
    };
    // Only amounts still owed are collected: paid and overpaid documents drop out, and so do
    // voided invoices.
    collect(QStringLiteral("SELECT id, currency, exchange_rate, total - paid AS open_amount FROM invoices "
                           "WHERE COALESCE(is_voided, 0) = 0 AND total - paid > 0.000001 AND currency <> ? ORDER BY id"),
            "receivable", "invoice");
    collect(QStringLiteral("SELECT id, currency, exchange_rate, total - paid AS open_amount FROM purchases "
                           "WHERE total - paid > 0.000001 AND currency <> ? ORDER BY id"),
            "payable", "purchase");

    // An exposure already revalued by a posted run is carried at that run's closing rate, so a
    // later run books only the movement since then.
    QHash<QString, double> carryingRate;
    // Rows arrive from the oldest posted run to the newest and each insert overwrites the previous
    // one, so the map ends with the latest closing rate per document. Changing the ORDER BY would
    // break this. Drafts and runs in another base currency are ignored.
    const auto carried = sql::select(
        db,
        QStringLiteral("SELECT l.reference_type, l.reference_id, l.closing_rate FROM global_revaluation_lines l "
                       "JOIN global_revaluation_runs r ON r.id = l.run_id WHERE r.status = 'posted' "
                       "AND r.base_currency = ? ORDER BY r.as_of_date, r.id, l.id"),
        {base});
    // The key joins type and id, as in "invoice:42", because an invoice and a purchase can have
    // the same id.
    for (const QVariantMap &row : carried)
        carryingRate.insert(row.value(QStringLiteral("reference_type")).toString() + QLatin1Char(':')
                                + row.value(QStringLiteral("reference_id")).toString(),
                            row.value(QStringLiteral("closing_rate")).toDouble());

    const QString createdAt = core::nowIsoUtc();
    return sql::transaction<qint64>(db, [&] {
        // The run is inserted first with zero totals because the lines need its id; the totals are
        // filled in after the loop.
        sql::exec(db,
                  QStringLiteral("INSERT INTO global_revaluation_runs(as_of_date, base_currency, status, unrealized_gain, "
                                 "unrealized_loss, note, created_by, created_at) VALUES (?, ?, 'draft', 0, 0, '', ?, ?)"),
                  {asOfDate, base, actor.trimmed(), createdAt});
        const qint64 runId = sql::lastInsertId(db);
        double gain = 0;
        double loss = 0;
        for (const Exposure &exposure : exposures) {
            const QString currency = format::normalizeCurrency(exposure.currency);
            const double historical = exposure.rate;
            const double closingRate = closing.value(currency, 0.0);
            // A document without a usable rate of its own, or whose currency has no closing rate,
            // is skipped and gets no line. The exposure_count in the audit entry still includes
            // it.
            if (historical <= 0 || closingRate <= 0 || std::abs(exposure.open) <= kExposureEpsilon)
                continue;
            const bool receivable = exposure.accountType == QLatin1String("receivable");
            // Invoices keep base money; purchases keep their own currency.
            const double foreign = receivable ? exposure.open / historical : exposure.open;
            // Falls back to the document's own rate if no posted run has revalued it. If the
            // invoice above was posted at 1.35 and the rate is now 1.32, its book value is 1350,
            // the new value 1320, and only the loss of 30 since then is recorded.
            const double bookRate = carryingRate.value(exposure.referenceType + QLatin1Char(':')
                                                           + QString::number(exposure.id),
                                                       historical);
            // At the original rate the open amount is already the book value in base money; using
            // it directly avoids the rounding error of dividing and multiplying by the same rate.
            const double book = receivable && bookRate == historical ? exposure.open : foreign * bookRate;
            const double revalued = closingRate * foreign;
            const double difference = revalued - book;
            // A higher value is a gain on money owed to the business but a loss on money it owes.
            // A purchase with 200 units open that moves from 1.30 to 1.35 grows from 260 to 270,
            // which adds 10 to the loss.
            if (difference > 0)
                (receivable ? gain : loss) += difference;
            else if (difference < 0)
                (receivable ? loss : gain) += -difference;
            // A line is stored even if the difference is zero, so the document's closing rate is
            // on record for later runs. historical_rate holds the document's own rate, so after an
            // earlier posted run it need not match base_book_value.
            sql::exec(db,
                      QStringLiteral("INSERT INTO global_revaluation_lines(run_id, account_type, reference_type, "
                                     "reference_id, currency, foreign_amount, historical_rate, closing_rate, "
                                     "base_book_value, base_revalued_value, difference) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?)"),
                      {runId, exposure.accountType, exposure.referenceType, QString::number(exposure.id), currency,
                       foreign, historical, closingRate, book, revalued, difference});
        }
        sql::exec(db, QStringLiteral("UPDATE global_revaluation_runs SET unrealized_gain = ?, unrealized_loss = ? "
                                     "WHERE id = ?"),
                  {gain, loss, runId});
        _appendAudit(db, actor, QString::number(runId), QStringLiteral("revaluation"),
                     QStringLiteral("revaluation_preview_created"),
                     core::JsonValue::object({{QStringLiteral("as_of"), core::JsonValue(asOfDate)},
                                              {QStringLiteral("base_currency"), core::JsonValue(base)},
                                              {QStringLiteral("exposure_count"), core::JsonValue(qint64(exposures.size()))},
                                              {QStringLiteral("gain"), core::JsonValue(gain)},
                                              {QStringLiteral("loss"), core::JsonValue(loss)}}));
        return runId;
    });
}

// Posts the differences saved by the preview without looking up rates again, so the journal
// matches the lines of the draft. Journal, status change and audit entry share one transaction.
void GlobalizationService::postRevaluation(qint64 runId, const QString &actor)
{
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // Filtering on the draft status makes posting a one-time step: for an unknown or already
        // posted run no row is found and nothing is booked.
        const QVariantMap run = sql::selectOne(
            db, QStringLiteral("SELECT * FROM global_revaluation_runs WHERE id = ? AND status = 'draft'"), {runId});
        if (run.isEmpty())
            throw StateError(QStringLiteral("Only a draft revaluation can be posted."));
        const QString base = run.value(QStringLiteral("base_currency")).toString();
        const QString asOfDate = run.value(QStringLiteral("as_of_date")).toString();
        const QVariant storedMinor = sql::scalar(
            db, QStringLiteral("SELECT minor_units FROM global_currency_registry WHERE code = ?"), {base});
        // A missing or null setting counts as 2 decimal places, and a stored value is held between
        // 0 and 4.
        const int minorUnit = std::clamp(storedMinor.isValid() && !storedMinor.isNull() ? storedMinor.toInt() : 2, 0, 4);
        const qint64 factor = core::minorUnitFactor(minorUnit);

        const auto lines = revaluationLines(runId);
        // The differences are added as they are, per kind of movement (a receivable's gain or loss,
        // a payable's growth or shrink); each sum is rounded once with the ledger's rule and goes to
        // one debit and one credit account, so the journal balances in minor units exactly and
        // small differences count together instead of vanishing line by line.
        struct Movement
        {
            QString debit;
            QString credit;
            double sum = 0;
        };
        QList<Movement> movements;
        // A movement is identified by its pair of accounts, and the branches below yield four such
        // pairs. Sums stay unrounded here.
        const auto addTo = [&movements](const QString &debit, const QString &credit, double amount) {
            for (Movement &movement : movements) {
                if (movement.debit == debit && movement.credit == credit) {
                    movement.sum += amount;
                    return;
                }
            }
            movements.append({debit, credit, amount});
        };
        for (const QVariantMap &line : lines) {
            const double difference = line.value(QStringLiteral("difference")).toDouble();
            const QString type = line.value(QStringLiteral("account_type")).toString();
            if (std::abs(difference) <= kExposureEpsilon)
                continue;
            // Debit and credit swap sides with the sign, and the amount is passed as positive. A
            // receivable that rose by 50 debits 1100 and credits 4900; one that fell by 30 debits
            // 6100 and credits 1100.
            if (type == QLatin1String("receivable"))
                addTo(difference > 0 ? QStringLiteral("1100") : QStringLiteral("6100"),
                      difference > 0 ? QStringLiteral("4900") : QStringLiteral("1100"), std::abs(difference));
            else if (type == QLatin1String("payable"))
                addTo(difference > 0 ? QStringLiteral("6100") : QStringLiteral("2000"),
                      difference > 0 ? QStringLiteral("2000") : QStringLiteral("4900"), std::abs(difference));
        }
        PostingMap debits;
        PostingMap credits;
        for (const Movement &movement : std::as_const(movements)) {
            const qint64 minor = core::toMinorUnits(movement.sum, factor);
            // Skipped for both sides at once, so debits and credits stay equal and testing one of
            // them for emptiness is enough below.
            if (minor == 0)
                continue;
            debits.add(movement.debit, minor);
            credits.add(movement.credit, minor);
        }
        // Stays null if there is nothing to book. The run is still marked as posted, with a null
        // journal_id in its row and in the audit entry.
        QVariant journalId;
        const QString now = core::nowIsoUtc();
        if (!debits.isEmpty()) {
            // The amounts are already in base currency, so the entry's exchange rate is 1. Run 7
            // as of 2025-03-31 gets the entry number FXR-2025-03-31-7; the run id keeps two runs
            // for the same date apart.
            sql::exec(db,
                      QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_id, "
                                     "source_no, memo, currency, exchange_rate, generated_by, created_by, is_reversed, "
                                     "created_at) VALUES (?, ?, 'fx_revaluation', ?, ?, ?, ?, 1, 'fx_revaluation', ?, 0, ?)"),
                      {QStringLiteral("FXR-%1-%2").arg(asOfDate).arg(runId), asOfDate, runId,
                       QStringLiteral("FXR-%1").arg(runId),
                       QStringLiteral("Foreign currency revaluation as of ") + asOfDate, base, actor.trimmed(), now});
            journalId = sql::lastInsertId(db);
            // The decimal amounts are derived from the same integers that are stored beside them,
            // so the two forms agree. One side of each line is zero.
            const auto insertLine = [&](const QString &account, qint64 debitMinor, qint64 creditMinor) {
                sql::exec(db,
                          QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, "
                                         "debit_minor, credit_minor, minor_unit) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {journalId, account, DatabaseService::_fromMinorUnits(debitMinor, factor),
                           DatabaseService::_fromMinorUnits(creditMinor, factor), debitMinor, creditMinor, minorUnit});
            };
            for (const auto &[account, minor] : debits.entries())
                insertLine(account, minor, 0);
            for (const auto &[account, minor] : credits.entries())
                insertLine(account, 0, minor);
        }
        // From here on the run's closing rates count as carrying rates in
        // createRevaluationPreview, and the draft check above refuses to post it again.
        sql::exec(db,
                  QStringLiteral("UPDATE global_revaluation_runs SET status = 'posted', journal_id = ?, posted_at = ? "
                                 "WHERE id = ?"),
                  {journalId, now, runId});
        // The count covers the run's saved lines, including those too small to be booked.
        _appendAudit(db, actor, QString::number(runId), QStringLiteral("revaluation"), QStringLiteral("revaluation_posted"),
                     core::JsonValue::object({{QStringLiteral("journal_id"),
                                               journalId.isNull() ? core::JsonValue(nullptr)
                                                                  : core::JsonValue(journalId.toLongLong())},
                                              {QStringLiteral("lines"), core::JsonValue(qint64(lines.size()))}}));
    });
}
