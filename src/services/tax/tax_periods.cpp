// Effective-dated rates, fiscal credit and debit notes, and tax returns.

#include "services/tax/tax_compliance_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/tax/tax_support.h"

#include <cmath>
#include <map>
#include <tuple>

using tax_support::text;

namespace {

// Reads one numeric column by name through the shared conversion, so the calculations below do not
// depend on the type in which the database returned it.
double real(const QVariantMap &row, const char *key) { return TaxComplianceService::_number(row.value(QLatin1String(key))); }

// Wraps the rows for nesting in a result map. The order is kept, which matters where the list is
// hashed.
QVariantList listOf(const QList<QVariantMap> &rows)
{
    QVariantList out;
    for (const QVariantMap &row : rows)
        out.append(row);
    return out;
}


// The factor that turns a tax document's stored amounts into the return's currency. Sales invoices
// keep base money whatever their currency; purchases keep their own currency beside its rate.
double returnFactor(const QVariantMap &row, const QString &returnCurrency, const QString &base)
{
    // Trimmed and put in upper case so that " usd" matches "USD"; calculateTaxReturn prepares the
    // return currency in the same way.
    const QString currency = text(row, "currency").trimmed().toUpper();
    const QString source = text(row, "source_type");
    const bool baseMoney = source == QLatin1String("invoice") || source == QLatin1String("service_invoice");
    // The base-money test matters here. An invoice marked USD still holds base amounts, so a USD
    // return with an IQD base must not take them as dollars; it falls through to the error below.
    if (!baseMoney && currency == returnCurrency)
        return 1.0;
    // The stored rate leads from the document's currency to the base currency. Any other target
    // cannot be reached with it, so the calculation stops instead of mixing currencies.
    if (base != returnCurrency)
        throw StateError(QStringLiteral("Tax return documents cannot be converted into the return currency ") + returnCurrency);
    if (baseMoney)
        return 1.0;
    // A purchase in foreign money is multiplied by its own rate: with a base and return in IQD,
    // 100 USD at a rate of 1300 counts as 130000.
    const double rate = real(row, "exchange_rate");
    return rate > 0 ? rate : 1.0;
}

// One return line while it is summed: a figure stays the integer 0 until a document adds to it.
struct ReturnLine
{
    QString code;
    QString category;
    double rate = 0;
    // The positions follow figureNames. The first five are filled from tax documents and the last
    // two from fiscal notes.
    double figures[7] = {0, 0, 0, 0, 0, 0, 0};
    // Covers the first five figures only, because the two adjustment figures are reported as they
    // stand.
    bool touched[5] = {false, false, false, false, false};
};

// This order is a contract: the array indexes, the column lists of both SQL statements in
// calculateTaxReturn and the net tax formula all rely on it. Reordering the names alone would put
// amounts under the wrong headings.
const char *const figureNames[7] = {"taxable_sales", "output_tax", "taxable_purchases", "input_tax",
                                    "recoverable_input_tax", "credit_adjustments", "debit_adjustments"};

// An untouched figure is handed on as an integer and a touched one as a double, even when its sum
// is zero. The type goes into both the stored line and the hashed payload, so it should not be
// simplified away.
QVariant figureValue(const ReturnLine &line, int i)
{
    if (i < 5 && !line.touched[i])
        return QVariant::fromValue<qint64>(0);
    return line.figures[i];
}

} // namespace

// ---- Effective rates ----

qint64 TaxComplianceService::addEffectiveTaxRate(qint64 taxCodeId, const QString &direction, double ratePercent,
                                                 bool priceIncludesTax, const QDateTime &effectiveDate,
                                                 const QString &authorityReference, const QString &actor)
{
    // "both" stands for one rate that serves sales and purchases, and is what makes the splitting
    // below necessary.
    if (direction != QLatin1String("sales") && direction != QLatin1String("purchase") && direction != QLatin1String("both"))
        throw ArgumentError(QStringLiteral("Tax direction is invalid"));
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!(ratePercent >= 0 && ratePercent <= 100))
        throw ArgumentError(QStringLiteral("Tax rate must be between 0 and 100"));
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        // The rest of the method works with whole days in ISO form, which lets dates be compared
        // as text.
        const QString d = _date(effectiveDate);
        const QString now = core::nowIsoUtc();
        // Both ends of a rate's validity are inclusive, so the old rate must end one day earlier.
        // A new rate from 2024-03-01 closes the old one on 2024-02-29.
        const QString dayBefore = QDate::fromString(d, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
        // Finds the active rates of this code that are valid on the new date and share a direction
        // with the new rate. A "both" on either side overlaps with everything, and a null or empty
        // end date counts as open.
        const QList<QVariantMap> covering = sql::select(
            db, QStringLiteral("SELECT * FROM tax_rates WHERE tax_code_id = ? AND is_active = 1 "
                               "AND (direction = ? OR direction = 'both' OR ? = 'both') AND date(valid_from) <= date(?) "
                               "AND date(COALESCE(NULLIF(valid_to, ''), '9999-12-31')) >= date(?) "
                               "ORDER BY valid_from DESC, id DESC"),
            {taxCodeId, direction, direction, d, d});
        for (const QVariantMap &rate : covering) {
            // A rate that starts on the new date itself would end the day before it began, so it
            // is refused. The error is raised inside the transaction.
            if (text(rate, "valid_from").left(10) >= d)
                throw StateError(QStringLiteral("A tax rate already starts on or after this effective date"));
            sql::exec(db, QStringLiteral("UPDATE tax_rates SET valid_to = ? WHERE id = ?"), {dayBefore, rate.value(QStringLiteral("id"))});
            // A new rate for one direction must not end the old rate for the other. Say "both"
            // holds 5 and sales gets 7 from 2024-07-01: the old row ends on 2024-06-30, a purchase
            // row continues with 5 from 2024-07-01, and the sales row with 7 is added below.
            if (text(rate, "direction") == QLatin1String("both") && direction != QLatin1String("both")) {
                const QVariant oldEnd = rate.value(QStringLiteral("valid_to"));
                // The continuing row takes over the old percentage, price mode, reference, creator
                // and end date, so the other direction sees no change. An empty end date is stored
                // as null, and only the creation time is new.
                sql::exec(db, QStringLiteral("INSERT INTO tax_rates(tax_code_id, direction, rate_percent, price_includes_tax, "
                                             "valid_from, valid_to, authority_reference, is_active, created_by, created_at) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {rate.value(QStringLiteral("tax_code_id")),
                           direction == QLatin1String("sales") ? QStringLiteral("purchase") : QStringLiteral("sales"),
                           rate.value(QStringLiteral("rate_percent")), rate.value(QStringLiteral("price_includes_tax")), d,
                           oldEnd.isValid() && !oldEnd.isNull() && !oldEnd.toString().isEmpty() ? oldEnd : QVariant(),
                           rate.value(QStringLiteral("authority_reference")), rate.value(QStringLiteral("is_active")),
                           rate.value(QStringLiteral("created_by")), now});
            }
        }
        // The new rate has no end date and stays valid until a later call closes it. It is
        // inserted after the loop, so the query above could not pick it up as one of the rates to
        // close.
        sql::exec(db, QStringLiteral("INSERT INTO tax_rates(tax_code_id, direction, rate_percent, price_includes_tax, valid_from, "
                                     "valid_to, authority_reference, created_by, created_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?, ?)"),
                  {taxCodeId, direction, ratePercent, priceIncludesTax ? 1 : 0, d, authorityReference.trimmed(),
                   actor.trimmed(), now});
        // Read directly after the insert, before the audit call can write to the database.
        const qint64 id = sql::lastInsertId(db);
        _audit(db, QStringLiteral("created"), actor, id, QStringLiteral("tax_rate"),
               {{QStringLiteral("tax_code_id"), taxCodeId},
                {QStringLiteral("direction"), direction},
                {QStringLiteral("rate_percent"), ratePercent},
                {QStringLiteral("valid_from"), d},
                {QStringLiteral("price_includes_tax"), priceIncludesTax},
                {QStringLiteral("authority_reference"), authorityReference.trimmed()}});
        return id;
    });
}

// ---- Fiscal notes ----

qint64 TaxComplianceService::createFullFiscalNote(const QString &actor, const QString &noteType, const QString &reason,
                                                  const QString &reasonCode, qint64 sourceTaxDocumentId,
                                                  double percentage)
{
    // Anything that is not "credit" has to be exactly "debit", so from here on one flag is enough
    // to tell the two apart.
    const bool credit = noteType == QLatin1String("credit");
    if (!credit && noteType != QLatin1String("debit"))
        throw ArgumentError(QStringLiteral("Fiscal note type is invalid"));
    // A note over zero percent would have no effect and is refused; NaN fails this form of the
    // test as well.
    if (!(percentage > 0 && percentage <= 100))
        throw ArgumentError(QStringLiteral("Correction percentage must be greater than 0 and at most 100"));
    // Checked after trimming, so text made only of spaces does not count as a reason or a code.
    if (reason.trimmed().isEmpty() || reasonCode.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("A correction reason and code are required"));
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap bundle = _taxDocumentBundle(db, sourceTaxDocumentId);
        const QVariantMap document = bundle.value(QStringLiteral("document")).toMap();
        // The note copies jurisdiction, currency, rate and lines from this document, so the
        // document has to be final first, and purchases are not accepted.
        if (text(document, "status") != QLatin1String("finalized") || text(document, "direction") != QLatin1String("sales"))
            throw StateError(QStringLiteral("Fiscal correction notes require a finalized sales tax document"));
        // One factor scales quantity, taxable amount and tax alike, which keeps the tax rate of
        // each line unchanged.
        const double factor = percentage / 100.0;
        QList<QVariantMap> lines;
        for (const QVariant &line : bundle.value(QStringLiteral("lines")).toList())
            lines.append(line.toMap());

        // Notes of one type on one document never go beyond the whole document, line by line.
        for (const QVariantMap &line : lines) {
            // Drafts count as well, since only cancelled notes are left out, so two open drafts
            // cannot together go past the document. Credit and debit notes are counted separately.
            // With a quantity of 10 and 6 already noted, 40 percent gives 10 and passes, while 50
            // percent gives 11 and is refused.
            const double quantity = real(line, "quantity");
            const double noted = _number(sql::scalar(
                db, QStringLiteral("SELECT COALESCE(SUM(l.quantity), 0.0) FROM fiscal_note_lines l "
                                   "JOIN fiscal_notes n ON n.id = l.fiscal_note_id WHERE n.source_tax_document_id = ? "
                                   "AND n.note_type = ? AND n.status <> 'cancelled' AND l.source_tax_line_id = ?"),
                {sourceTaxDocumentId, noteType, line.value(QStringLiteral("id"))}));
            // The small relative and absolute allowances keep floating-point remainders from
            // blocking a note that uses up exactly what is left.
            if (noted + quantity * factor > quantity * (1 + 1e-9) + 0.000001)
                throw StateError(QStringLiteral("Fiscal notes of one document cannot exceed 100 % of it"));
        }

        // The number is drawn after the checks have passed, so a refused request does not ask for
        // one. Each note type has its own prefix and sequence name.
        const QString noteNo = credit ? _nextNumber(db, QStringLiteral("FCN"), QStringLiteral("credit_note"))
                                      : _nextNumber(db, QStringLiteral("FDN"), QStringLiteral("debit_note"));
        const QString now = core::nowIsoUtc();
        double taxable = 0;
        double tax = 0;
        double total = 0;
        // The header sums are built from unrounded shares and rounded once when written, so small
        // differences do not pile up over many lines.
        for (const QVariantMap &line : lines) {
            taxable += real(line, "taxable_amount") * factor;
            tax += real(line, "tax_amount") * factor;
            total += real(line, "line_total") * factor;
        }
        // The status is not listed, so it comes from the table's default; finalizeFiscalNote
        // accepts a note only while it is 'draft'. The issue date is today's date and not the
        // source document's, and it decides which tax return the note falls into.
        sql::exec(db, QStringLiteral("INSERT INTO fiscal_notes(jurisdiction_id, note_no, note_type, source_tax_document_id, "
                                     "issue_date, reason_code, reason, currency, exchange_rate, taxable_amount, tax_amount, "
                                     "total_amount, accounting_source_type, accounting_source_id, created_by, created_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', NULL, ?, ?)"),
                  {document.value(QStringLiteral("jurisdiction_id")), noteNo, noteType, sourceTaxDocumentId,
                   _date(core::Clock::now()), reasonCode.trimmed().toUpper(), reason.trimmed(),
                   document.value(QStringLiteral("currency")), document.value(QStringLiteral("exchange_rate")),
                   _round(taxable), _round(tax), _round(total), actor.trimmed(), now});
        // Needed as the parent key of the lines, and must be read before they are inserted.
        const qint64 noteId = sql::lastInsertId(db);
        int lineNo = 0;
        // Each line keeps the id of the line it corrects, which the quantity check above and the
        // category lookup in calculateTaxReturn use. The total is built from the rounded parts so
        // that it adds up on paper: 200 taxable and 10 tax at 50 percent give 100, 5 and 105.
        for (const QVariantMap &line : lines) {
            const double lineTaxable = _round(real(line, "taxable_amount") * factor);
            const double lineTax = _round(real(line, "tax_amount") * factor);
            sql::exec(db, QStringLiteral("INSERT INTO fiscal_note_lines(fiscal_note_id, source_tax_line_id, line_no, description, "
                                         "quantity, taxable_amount, tax_code, rate_percent, tax_amount, total_amount) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {noteId, line.value(QStringLiteral("id")), ++lineNo, line.value(QStringLiteral("item_name")),
                       _round(real(line, "quantity") * factor), lineTaxable, line.value(QStringLiteral("tax_code")),
                       line.value(QStringLiteral("rate_percent")), lineTax, _round(lineTaxable + lineTax)});
        }
        _audit(db, QStringLiteral("created"), actor, noteId, QStringLiteral("fiscal_note"),
               {{QStringLiteral("note_no"), noteNo},
                {QStringLiteral("note_type"), noteType},
                {QStringLiteral("source_tax_document_id"), sourceTaxDocumentId},
                {QStringLiteral("percentage"), percentage},
                {QStringLiteral("total_amount"), _round(total)}});
        return noteId;
    });
}

// Turns a draft into a final note and seals it with a hash over the note and its lines. From then
// on it counts in tax returns, which read finalized notes only.
void TaxComplianceService::finalizeFiscalNote(qint64 noteId, const QString &actor)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        QVariantMap note = sql::selectOne(db, QStringLiteral("SELECT * FROM fiscal_notes WHERE id = ? LIMIT 1"), {noteId});
        if (note.isEmpty())
            throw StateError(QStringLiteral("Fiscal note was not found"));
        // A finalized note cannot be sealed again, so its hash and time stay as first written.
        if (text(note, "status") != QLatin1String("draft"))
            throw StateError(QStringLiteral("Only a draft fiscal note can be finalized"));
        // The fixed order by line number is part of the hash: the same lines in another order
        // would give a different value.
        const QList<QVariantMap> lines =
            sql::select(db, QStringLiteral("SELECT * FROM fiscal_note_lines WHERE fiscal_note_id = ? ORDER BY line_no"), {noteId});
        if (lines.isEmpty())
            throw StateError(QStringLiteral("Fiscal note has no lines"));
        // The hash cannot cover itself, and the finalizing time is not part of it either. The
        // status is set to its final value before hashing, so anyone recomputing the hash from the
        // stored row must drop these two fields and leave the status as it is.
        note.remove(QStringLiteral("document_hash"));
        note.remove(QStringLiteral("finalized_at"));
        note.insert(QStringLiteral("status"), QStringLiteral("finalized"));
        const QString hash = _sha(_canonicalJson(QVariantMap{{QStringLiteral("note"), note}, {QStringLiteral("lines"), listOf(lines)}}));
        // The status condition repeats the earlier test inside the statement, so only a row that
        // is still a draft is changed.
        sql::exec(db, QStringLiteral("UPDATE fiscal_notes SET status = 'finalized', document_hash = ?, finalized_at = ? "
                                     "WHERE id = ? AND status = 'draft'"),
                  {hash, core::nowIsoUtc(), noteId});
        _audit(db, QStringLiteral("finalized"), actor, noteId, QStringLiteral("fiscal_note"),
               {{QStringLiteral("document_hash"), hash}});
    });
}

QVariantMap TaxComplianceService::fiscalNoteDetails(qint64 noteId)
{
    SQLite::Database &db = m_database.database();
    // The left join keeps a note readable when its source document is not found. The two joined
    // columns are for display and are not part of the hashed note, so this result cannot be used
    // to recompute the hash.
    const QVariantMap note = sql::selectOne(
        db, QStringLiteral("SELECT n.*, d.source_no, d.party_name FROM fiscal_notes n "
                           "LEFT JOIN tax_documents d ON d.id = n.source_tax_document_id WHERE n.id = ?"),
        {noteId});
    if (note.isEmpty())
        throw StateError(QStringLiteral("Fiscal note was not found"));
    const QList<QVariantMap> lines =
        sql::select(db, QStringLiteral("SELECT * FROM fiscal_note_lines WHERE fiscal_note_id = ? ORDER BY line_no"), {noteId});
    return {{QStringLiteral("note"), note}, {QStringLiteral("lines"), listOf(lines)}};
}

// ---- Tax returns ----

qint64 TaxComplianceService::createTaxReturn(const QString &actor, const QDateTime &periodEnd, const QDateTime &periodStart)
{
    // The order is tested on calendar days, so the time of day plays no part and a return for a
    // single day is allowed.
    const QDate start = periodStart.date();
    const QDate end = periodEnd.date();
    if (start > end)
        throw ArgumentError(QStringLiteral("Tax return start date must not follow end date"));
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        // The return is tied to this jurisdiction, and its calculation takes in documents and
        // notes of the same jurisdiction only.
        const QVariantMap jurisdiction = _jurisdiction(db);
        const QString returnNo = _nextNumber(db, QStringLiteral("TAXR"), QStringLiteral("tax_return"));
        const QString from = _date(periodStart);
        const QString to = _date(periodEnd);
        // Only the period and the currency are stored here; the figures stay open until
        // calculateTaxReturn runs. The currency is copied, so the return keeps it if the
        // jurisdiction's setting changes later.
        sql::exec(db, QStringLiteral("INSERT INTO tax_return_periods(jurisdiction_id, return_no, period_start, period_end, "
                                     "currency, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {jurisdiction.value(QStringLiteral("id")), returnNo, from, to,
                   jurisdiction.value(QStringLiteral("currency")), actor.trimmed(), core::nowIsoUtc()});
        const qint64 id = sql::lastInsertId(db);
        _audit(db, QStringLiteral("created"), actor, id, QStringLiteral("tax_return"),
               {{QStringLiteral("return_no"), returnNo},
                {QStringLiteral("period_start"), from},
                {QStringLiteral("period_end"), to}});
        return id;
    });
}

// Rebuilds a return from scratch: it sums document breakdowns by code, category and rate, adds the
// fiscal notes of the period, then stores the lines, the totals and a hashed export payload. It
// may be repeated until the return is approved.
void TaxComplianceService::calculateTaxReturn(qint64 returnId, const QString &actor)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QVariantMap taxReturn = sql::selectOne(db, QStringLiteral("SELECT * FROM tax_return_periods WHERE id = ?"), {returnId});
        if (taxReturn.isEmpty())
            throw StateError(QStringLiteral("Tax return was not found"));
        const QString status = text(taxReturn, "status");
        // Approval fixes the figures. From then on moveReturn changes the status, and this test
        // keeps the numbers behind it from shifting.
        if (status != QLatin1String("draft") && status != QLatin1String("calculated"))
            throw StateError(QStringLiteral("Approved or filed tax returns cannot be recalculated"));
        // Clears the result of an earlier run; without it a second calculation would add a second
        // set of lines.
        sql::exec(db, QStringLiteral("DELETE FROM tax_return_lines WHERE tax_return_id = ?"), {returnId});

        const QVariant jurisdiction = taxReturn.value(QStringLiteral("jurisdiction_id"));
        const QString from = text(taxReturn, "period_start");
        const QString to = text(taxReturn, "period_end");
        QString returnCurrency = text(taxReturn, "currency").trimmed().toUpper();
        if (returnCurrency.isEmpty())
            returnCurrency = QStringLiteral("IQD");
        // Fetched once and passed to returnFactor for each row, so all rows are converted against
        // the same base.
        const QString base = tax_support::baseCurrency(db);

        // Lines are keyed by code, category and rate, in that order.
        using Key = std::tuple<QString, QString, double>;
        // An ordered map gives the lines the same sequence for the same data, whatever the order
        // of the documents. The rate is compared exactly, so 5 and 5.5 form separate lines.
        std::map<Key, ReturnLine> documentLines;
        // Both ends of the period are included, and the issue date decides, not the date of
        // finalizing. Each row carries its document's currency data because conversion happens per
        // row.
        const QList<QVariantMap> breakdowns = sql::select(
            db, QStringLiteral("SELECT b.tax_code, b.tax_category, b.rate_percent, b.taxable_amount, b.tax_amount, "
                               "b.recoverable_tax, d.direction, d.currency, d.exchange_rate, d.source_type "
                               "FROM tax_document_breakdowns b JOIN tax_documents d ON d.id = b.tax_document_id "
                               "WHERE d.jurisdiction_id = ? AND d.status = 'finalized' "
                               "AND date(d.issue_date) BETWEEN date(?) AND date(?) ORDER BY d.id, b.id"),
            {jurisdiction, from, to});
        for (const QVariantMap &row : breakdowns) {
            // Rows of one line may come from documents in different currencies, so each is
            // converted before it is added.
            const double factor = returnFactor(row, returnCurrency, base);
            const Key key{text(row, "tax_code"), text(row, "tax_category"), real(row, "rate_percent")};
            // The first access creates a line with zero figures and no marks; later rows with the
            // same key add to it.
            ReturnLine &line = documentLines[key];
            line.code = std::get<0>(key);
            line.category = std::get<1>(key);
            line.rate = std::get<2>(key);
            // Marks the figure even when the value is zero, which is how figureValue tells a sum
            // of zero from a figure no document contributed to.
            const auto add = [&](int i, double value) {
                line.figures[i] += value * factor;
                line.touched[i] = true;
            };
            if (text(row, "direction") == QLatin1String("sales")) {
                add(0, real(row, "taxable_amount"));
                add(1, real(row, "tax_amount"));
            } else {
                // The full input tax and its recoverable part are kept apart: the first is
                // reported, the second is what reduces the tax due.
                add(2, real(row, "taxable_amount"));
                add(3, real(row, "tax_amount"));
                add(4, real(row, "recoverable_tax"));
            }
        }
        // Copied into a list first, so that the notes below are matched against document lines and
        // not against the extra lines they create.
        QList<ReturnLine> lines;
        for (auto &[key, line] : documentLines)
            lines.append(line);

        std::map<Key, ReturnLine> extraLines;
        // Notes are chosen by their own issue date, which may lie in a later period than their
        // source document. Currency and source type come from that document because the note's
        // amounts are shares of it. A source line that is not found gives an empty category.
        const QList<QVariantMap> noteLines = sql::select(
            db, QStringLiteral("SELECT l.tax_code, COALESCE(s.tax_category, '') AS tax_category, l.rate_percent, l.tax_amount, "
                               "n.note_type, d.currency, d.exchange_rate, d.source_type FROM fiscal_note_lines l "
                               "JOIN fiscal_notes n ON n.id = l.fiscal_note_id "
                               "JOIN tax_documents d ON d.id = n.source_tax_document_id "
                               "LEFT JOIN tax_document_lines s ON s.id = l.source_tax_line_id "
                               "WHERE n.jurisdiction_id = ? AND n.status = 'finalized' "
                               "AND date(n.issue_date) BETWEEN date(?) AND date(?) ORDER BY n.id, l.line_no"),
            {jurisdiction, from, to});
        for (const QVariantMap &row : noteLines) {
            // Only the tax of a note enters the return; its taxable amount is not read, so taxable
            // sales stay as the documents gave them. The amount stays positive here, and its sign
            // is set in the net formula.
            const double amount = real(row, "tax_amount") * returnFactor(row, returnCurrency, base);
            const int figure = text(row, "note_type") == QLatin1String("credit") ? 5 : 6;
            ReturnLine *target = nullptr;
            for (ReturnLine &line : lines) {
                // A note joins a document line only when code, category and rate are all equal.
                if (line.code == text(row, "tax_code") && line.category == text(row, "tax_category")
                    && line.rate == real(row, "rate_percent")) {
                    target = &line;
                    break;
                }
            }
            // No document line fits, for instance because the corrected sale belongs to an earlier
            // period. The note goes to a line of its own with the category "adjustment", shared by
            // all such notes with the same code and rate.
            if (!target) {
                const Key key{text(row, "tax_code"), QStringLiteral("adjustment"), real(row, "rate_percent")};
                target = &extraLines[key];
                target->code = std::get<0>(key);
                target->category = std::get<1>(key);
                target->rate = std::get<2>(key);
                // Makes the five document figures of such a line come out as floating-point zeros
                // rather than the integer zeros of an untouched figure.
                for (bool &touched : target->touched)
                    touched = true;
            }
            target->figures[figure] += amount;
        }
        // Adjustment lines follow all document lines, each group in key order.
        for (auto &[key, line] : extraLines)
            lines.append(line);

        // The totals are summed from unrounded figures and rounded only when they are stored or
        // exported.
        double totals[7] = {0, 0, 0, 0, 0, 0, 0};
        QVariantList payloadLines;
        for (const ReturnLine &line : lines) {
            sql::Params params{returnId, line.code, line.category, line.rate};
            QVariantMap payloadLine{{QStringLiteral("tax_code"), line.code},
                                    {QStringLiteral("tax_category"), line.category},
                                    {QStringLiteral("rate_percent"), line.rate}};
            // One loop feeds the database row, the payload line and the totals, so the three
            // cannot drift apart. The parameters are added in the column order of the insert
            // below, after the four leading values.
            for (int i = 0; i < 7; ++i) {
                params << figureValue(line, i);
                payloadLine.insert(QLatin1String(figureNames[i]), figureValue(line, i));
                totals[i] += line.figures[i];
            }
            sql::exec(db, QStringLiteral("INSERT INTO tax_return_lines(tax_return_id, tax_code, tax_category, rate_percent, "
                                         "taxable_sales, output_tax, taxable_purchases, input_tax, recoverable_input_tax, "
                                         "credit_adjustments, debit_adjustments) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      params);
            payloadLines.append(payloadLine);
        }
        // Read from the return row and not calculated here; it goes into the net amount and the
        // summary but belongs to no line.
        const double other = real(taxReturn, "other_adjustments");
        // Output tax less recoverable input tax, less credit notes, plus debit notes, plus other
        // adjustments. With 1000, 300, 50, 20 and 0 the result is 670. A negative result is kept
        // and stored as it is.
        const double net = totals[1] - totals[4] - totals[5] + totals[6] + other;
        const QString now = core::nowIsoUtc();
        QVariantMap summary;
        // The summary is rounded while the payload lines are not, so adding up the lines may
        // differ from it in the last decimals.
        for (int i = 0; i < 7; ++i)
            summary.insert(QLatin1String(figureNames[i]), _round(totals[i]));
        summary.insert(QStringLiteral("other_adjustments"), _round(other));
        summary.insert(QStringLiteral("net_tax_due"), _round(net));
        // The calculation time is part of the payload, so each run gives a new hash even when no
        // figure has changed. A hash therefore names one particular run.
        const QVariantMap payload{
            {tax_support::layoutKey(), QStringLiteral("ZELTO Tax Return Export 1.0")},
            {QStringLiteral("jurisdiction_id"), QVariant::fromValue<qint64>(jurisdiction.toLongLong())},
            {QStringLiteral("return_no"), text(taxReturn, "return_no")},
            {QStringLiteral("period_start"), from},
            {QStringLiteral("period_end"), to},
            {QStringLiteral("currency"), text(taxReturn, "currency")},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("lines"), payloadLines},
            {QStringLiteral("generated_at"), now},
            {QStringLiteral("notice"), QStringLiteral("Export-only working paper; review and filing authorization remain "
                                                      "with the business and its tax adviser.")},
        };
        // The text is hashed exactly as it is stored below. Formatting it again after this point
        // would break the match with payload_sha256.
        const QString payloadText = _canonicalJson(payload);
        const QString payloadSha = _sha(payloadText);
        // Figures, payload and hash are written in one statement together with the status
        // 'calculated', which approveTaxReturn requires.
        sql::exec(db, QStringLiteral("UPDATE tax_return_periods SET status = 'calculated', taxable_sales = ?, output_tax = ?, "
                                     "taxable_purchases = ?, input_tax = ?, recoverable_input_tax = ?, credit_adjustments = ?, "
                                     "debit_adjustments = ?, net_tax_due = ?, export_payload = ?, payload_sha256 = ?, "
                                     "calculated_at = ? WHERE id = ?"),
                  {_round(totals[0]), _round(totals[1]), _round(totals[2]), _round(totals[3]), _round(totals[4]),
                   _round(totals[5]), _round(totals[6]), _round(net), payloadText, payloadSha, now, returnId});
        _audit(db, QStringLiteral("calculated"), actor, returnId, QStringLiteral("tax_return"),
               {{QStringLiteral("payload_sha256"), payloadSha}, {QStringLiteral("net_tax_due"), _round(net)}});
    });
}

namespace {

// The shared step behind approving, filing and locking. The SET text is put into the statement
// itself, so it must be fixed text from the code; anything a user typed belongs in the bound
// values.
void moveReturn(DatabaseService &database, qint64 returnId, const QString &actor, const QString &setSql,
                const sql::Params &values, const char *required, const char *error, const char *action,
                const QVariantMap &data = {})
{
    SQLite::Database &db = database.database();
    sql::transaction(db, [&] {
        // The required status is part of the update, so test and change are one step. The bound
        // values must come in the order of the question marks: those of the SET text first, then
        // the id, then the status.
        const int changed = sql::exec(db, QStringLiteral("UPDATE tax_return_periods SET %1 WHERE id = ? AND status = ?").arg(setSql),
                                      sql::Params(values) << returnId << QLatin1String(required));
        // An unknown id and a return in the wrong state both change no row and give the same
        // error. The audit entry is written only after a successful change.
        if (changed != 1)
            throw StateError(QString::fromLatin1(error));
        TaxComplianceService::_audit(db, QLatin1String(action), actor, returnId, QStringLiteral("tax_return"), data);
    });
}

} // namespace

// From 'calculated' to 'approved'. This closes the door on calculateTaxReturn, so the figures that
// were approved are the ones that get filed.
void TaxComplianceService::approveTaxReturn(qint64 returnId, const QString &actor)
{
    moveReturn(m_database, returnId, actor, QStringLiteral("status = 'approved', approved_by = ?, approved_at = ?"),
               {actor.trimmed(), core::nowIsoUtc()}, "calculated", "Only a calculated return can be approved", "approved");
}

void TaxComplianceService::markTaxReturnFiled(qint64 returnId, const QString &actor, const QString &filingReference)
{
    // A blank reference is refused before the database is used. The filing itself happens outside
    // this code; only its reference and time are recorded, and the reference is also copied to the
    // audit entry.
    const QString reference = filingReference.trimmed();
    if (reference.isEmpty())
        throw ArgumentError(QStringLiteral("Manual filing reference is required"));
    moveReturn(m_database, returnId, actor, QStringLiteral("status = 'filed', filed_reference = ?, filed_at = ?"),
               {reference, core::nowIsoUtc()}, "approved", "Only an approved return can be marked as filed",
               "filed_manually", {{QStringLiteral("filed_reference"), reference}});
}

// The last step of the chain from calculated through approved and filed to locked. A return cannot
// skip a step, because each one names the status it must come from.
void TaxComplianceService::lockTaxReturn(qint64 returnId, const QString &actor)
{
    moveReturn(m_database, returnId, actor, QStringLiteral("status = 'locked', locked_at = ?"), {core::nowIsoUtc()}, "filed",
               "Only a filed return can be locked", "locked");
}

QVariantMap TaxComplianceService::taxReturnDetails(qint64 returnId)
{
    SQLite::Database &db = m_database.database();
    // An inner join, so a return whose jurisdiction row is missing is reported as not found. The
    // stored figures are read as they are; nothing is recalculated here.
    const QVariantMap taxReturn = sql::selectOne(
        db, QStringLiteral("SELECT r.*, j.jurisdiction_code, j.name AS jurisdiction_name, j.integration_mode, j.legal_notice "
                           "FROM tax_return_periods r JOIN tax_jurisdictions j ON j.id = r.jurisdiction_id WHERE r.id = ?"),
        {returnId});
    if (taxReturn.isEmpty())
        throw StateError(QStringLiteral("Tax return was not found"));
    // Sorted by code and rate, so an adjustment line appears beside the document lines of its
    // code, unlike in the payload, where adjustments come last.
    const QList<QVariantMap> lines = sql::select(
        db, QStringLiteral("SELECT * FROM tax_return_lines WHERE tax_return_id = ? ORDER BY tax_code, rate_percent"), {returnId});
    return {{QStringLiteral("return"), taxReturn}, {QStringLiteral("lines"), listOf(lines)}};
}
