// Capture of sales invoices and purchases into tax snapshots, line tax resolution, the document
// bundle and finalization.

#include "services/tax/tax_compliance_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/tax/tax_support.h"

#include <algorithm>
#include <cmath>

using tax_support::nullable;
using tax_support::optionalId;
using tax_support::text;

namespace {

// A validity that covers the date: started on or before it, open or ending on or after it.
const char *const covers = "date(%1valid_from) <= date(?) AND (%1valid_to IS NULL OR %1valid_to = '' "
                           "OR date(%1valid_to) >= date(?))";

// The alias must carry its own dot: "p." turns the text into date(p.valid_from) and so on. The two
// question marks stay in the result, so every query built with it binds the date twice in a row.
QString coversSql(const char *alias) { return QString::fromLatin1(covers).arg(QLatin1String(alias)); }

// The issue date of a source: ISO-8601 date or date-time text; the calendar date as written.
std::optional<QDate> issueDateOf(const QVariant &value)
{
    // No value means no date. _capture turns that into an error instead of dating the document
    // today, because the issue date decides which profiles and rates apply.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    QString text = value.toString().trimmed();
    // SQLite-style text such as "2024-03-05 14:30:00" has a space where ISO-8601 has a T. Only the
    // character after the ten-character date is changed, and the size test keeps at(10) in range
    // for shorter text.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The date is taken in the offset the text itself carries and is not converted to local time,
    // so 2024-03-05T23:30:00Z stays 5 March on any machine.
    if (moment.isValid())
        return moment.date();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date;
    return std::nullopt;
}

double real(const QVariantMap &row, const char *key) { return TaxComplianceService::_number(row.value(QLatin1String(key))); }

QString textOr(const QVariantMap &row, const char *key, const QString &fallback)
{
    const QString value = text(row, key);
    return value.isEmpty() ? fallback : value;
}

QVariantList listOf(const QList<QVariantMap> &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows)
        out.append(row);
    return out;
}

} // namespace

qint64 TaxComplianceService::captureInvoice(qint64 invoiceId, const QString &actor)
{
    return _capture(QStringLiteral("invoice"), invoiceId, actor);
}

qint64 TaxComplianceService::capturePurchase(qint64 purchaseId, const QString &actor)
{
    return _capture(QStringLiteral("purchase"), purchaseId, actor);
}

// Builds the tax snapshot of one source document: reads its header and lines, spreads the header
// discount over the lines, resolves a tax rate for each, then stores the totals, the lines and the
// breakdowns. Returns the id of the new tax document. A mismatch with the source total is
// recorded, not thrown, so the caller gets an id in that case too.
qint64 TaxComplianceService::_capture(const QString &sourceType, qint64 sourceId, const QString &actor)
{
    const bool sale = sourceType == QLatin1String("invoice");
    // After this test a source that is not a sale is certainly a purchase, which the two-way
    // choices of table and column names below depend on.
    if (!sale && sourceType != QLatin1String("purchase"))
        throw ArgumentError(QStringLiteral("Unsupported fiscal source"));
    SQLite::Database &db = m_database.database();
    // Reading the source, deleting an earlier draft and inserting its replacement form one
    // transaction, so the numbering of revisions and the rows it is based on belong together.
    return sql::transaction<qint64>(db, [&] {
        const QVariantMap header = sql::selectOne(
            db, sale ? QStringLiteral("SELECT * FROM invoices WHERE id = ? LIMIT 1")
                     : QStringLiteral("SELECT * FROM purchases WHERE id = ? LIMIT 1"),
            {sourceId});
        if (header.isEmpty())
            throw StateError(QStringLiteral("The source document was not found"));
        // Only the invoice branch looks at is_voided; purchases pass without this test.
        if (sale && real(header, "is_voided") > 0)
            throw StateError(QStringLiteral("A voided invoice cannot become a tax document"));
        const QList<QVariantMap> sourceLines = sql::select(
            db, sale ? QStringLiteral("SELECT * FROM invoice_items WHERE invoice_id = ? ORDER BY id")
                     : QStringLiteral("SELECT * FROM purchase_items WHERE purchase_id = ? ORDER BY id"),
            {sourceId});
        if (sourceLines.isEmpty())
            throw StateError(QStringLiteral("The source document has no lines"));
        const QVariantMap jurisdiction = _jurisdiction(db);
        const qint64 jurisdictionId = jurisdiction.value(QStringLiteral("id")).toLongLong();
        const std::optional<QDate> parsedDate = issueDateOf(header.value(QStringLiteral("date")));
        if (!parsedDate)
            throw StateError(QStringLiteral("The source issue date is invalid"));
        const QString issueDate = _date(QDateTime(*parsedDate, QTime(0, 0)));

        const QString direction = sale ? QStringLiteral("sales") : QStringLiteral("purchase");
        const std::optional<qint64> partyId = optionalId(header.value(sale ? QStringLiteral("customer_id") : QStringLiteral("supplier_id")));
        // A sale without a customer id is resolved as party type "cash", which has its own row in
        // the party profiles. A purchase is "supplier" whether or not it has a supplier id.
        const QString partyType = sale ? (partyId ? QStringLiteral("customer") : QStringLiteral("cash")) : QStringLiteral("supplier");
        const QString partyName = sale ? textOr(header, "customer_name", QStringLiteral("Cash customer"))
                                       : textOr(header, "supplier_name", QStringLiteral("Supplier"));
        const QString sourceNo = text(header, sale ? "invoice_no" : "reference_no");

        const double subtotal = real(header, "subtotal");
        // The discount is held between zero and the subtotal: a discount of 100 on a subtotal of
        // 80 counts as 80. The inner max keeps the upper bound from dropping below the lower one
        // when the subtotal is negative, which std::clamp does not allow.
        const double discount = std::clamp(real(header, "discount"), 0.0, std::max(subtotal, 0.0));
        const double sourceTotal = real(header, "total");
        QString currency = text(header, "currency").trimmed();
        if (currency.isEmpty())
            currency = textOr(jurisdiction, "currency", QStringLiteral("IQD"));
        const double sourceRate = real(header, "exchange_rate");
        // A missing, zero or negative rate is stored as 1, meaning no conversion.
        double exchangeRate = sourceRate > 0 ? sourceRate : 1.0;
        // Invoices keep base money whatever currency they were sold in: their tax document is in
        // the base currency, so its amounts and its currency code agree.
        if (sale) {
            currency = tax_support::baseCurrency(db);
            exchangeRate = 1.0;
        }

        // The counterparty's tax number: its profile, else a supplier's own tax number.
        QString partyTaxNo;
        // The party id is bound twice because in SQL "party_id = NULL" is not true for any row.
        // Without an id the first half of the condition finds the row whose party_id is NULL; with
        // an id the second half finds that party's own row.
        const QVariantMap partyProfile = sql::selectOne(
            db, QStringLiteral("SELECT tax_registration_no FROM tax_party_profiles WHERE jurisdiction_id = ? AND party_type = ? "
                               "AND is_active = 1 AND ((? IS NULL AND party_id IS NULL) OR party_id = ?) ORDER BY id LIMIT 1"),
            {jurisdictionId, partyType, nullable(partyId), nullable(partyId)});
        if (!partyProfile.isEmpty())
            partyTaxNo = text(partyProfile, "tax_registration_no");
        else if (!sale && partyId)
            partyTaxNo = sql::scalar(db, QStringLiteral("SELECT tax_number FROM suppliers WHERE id = ?"), {*partyId}).toString();

        QList<TaxCalculatedLine> lines;
        // The running totals are, in order: gross, discount, taxable, tax, recoverable tax and
        // line total. The insert into tax_documents reads them by these positions.
        double sums[6] = {0, 0, 0, 0, 0, 0};
        for (const QVariantMap &source : sourceLines) {
            const double amount = real(source, "total");
            // Each line bears the header discount in proportion to its amount: with a subtotal of
            // 100 and a discount of 10, a line of 40 bears 4 and has a net of 36. A subtotal of
            // about zero gives no share, which avoids dividing by zero.
            const double share = subtotal > 0.000001 ? amount * discount / subtotal : 0.0;
            const double net = std::max(amount - share, 0.0);
            const std::optional<qint64> productId = optionalId(source.value(QStringLiteral("product_id")));
            // The rate is looked up per line, since products in one document may have different
            // tax codes. If any line has no usable code, rate or required exemption, this throws
            // and ends the whole capture.
            const QVariantMap rate = _resolveTax(db, direction, issueDate, jurisdictionId, partyId, partyType, productId);
            const double r = real(rate, "rate_percent");
            const bool inclusive = real(rate, "price_includes_tax") > 0;
            double taxable = net;
            double tax = 0;
            double lineTotal = 0;
            if (inclusive) {
                // With tax included, the net is the final price and the tax is taken out of it: a
                // net of 36 at 20 percent gives 30 taxable and 6 tax, and the line total stays 36.
                taxable = r > 0 ? net / (r / 100 + 1) : net;
                tax = net - taxable;
                lineTotal = net;
            } else {
                // With tax excluded, the tax comes on top: a net of 36 at 20 percent gives 7.2 tax
                // and a line total of 43.2.
                tax = r * taxable / 100;
                lineTotal = taxable + tax;
            }
            // Sales have no recoverable tax. For a purchase it is the tax code's share of the tax:
            // 6 tax at 50 percent recoverable gives 3.
            const double recoverable = sale ? 0.0 : real(rate, "recoverable_percent") * tax / 100;
            TaxCalculatedLine line;
            line.sourceLineId = optionalId(source.value(QStringLiteral("id")));
            line.productId = productId;
            line.itemName = textOr(source, "product_name", QStringLiteral("Item"));
            line.itemCode = text(source, sale ? "product_sku" : "barcode");
            line.quantity = real(source, "qty");
            line.unitPrice = real(source, sale ? "unit_price" : "unit_cost");
            line.grossAmount = _round(amount);
            line.discountAmount = _round(share);
            line.taxableAmount = _round(taxable);
            line.taxAmount = _round(tax);
            line.recoverableTax = _round(recoverable);
            line.lineTotal = _round(lineTotal);
            line.taxCode = text(rate, "tax_code");
            line.taxCategory = textOr(rate, "category", QStringLiteral("standard"));
            line.ratePercent = r;
            line.priceIncludesTax = inclusive;
            line.exemptionCode = text(rate, "exemption_code");
            line.exemptionReason = text(rate, "exemption_reason");
            // The totals add up the rounded line figures, not the raw ones, so the document header
            // equals the sum of its stored lines.
            sums[0] += line.grossAmount;
            sums[1] += line.discountAmount;
            sums[2] += line.taxableAmount;
            sums[3] += line.taxAmount;
            sums[4] += line.recoverableTax;
            sums[5] += line.lineTotal;
            lines.append(line);
        }
        const double totalAmount = _round(sums[5]);
        // Positive when the snapshot comes out above the source total, for example when tax is
        // added to lines whose source total leaves it out.
        const double discrepancy = _round(totalAmount - sourceTotal);
        // One whole unit of difference is accepted in IQD and 0.01 in other currencies. In IQD,
        // 10001 against 10000 is valid and 10002 is a warning. The document is stored either way,
        // but finalizeTaxDocument refuses one with a warning.
        const double tolerance = currency.toUpper() == QLatin1String("IQD") ? 1.0 : 0.01;
        const bool valid = std::fabs(discrepancy) <= tolerance;
        const QString validation = valid ? QStringLiteral("valid") : QStringLiteral("warning");
        const QString message = valid
            ? QStringLiteral("Source and tax snapshot totals agree within currency tolerance.")
            : QStringLiteral("Tax snapshot differs from the source total. Review rates, inclusive pricing and exemptions.");

        // Revision: an open draft is replaced; a finalized snapshot is followed by the next one.
        const QList<QVariantMap> revisions = sql::select(
            db, QStringLiteral("SELECT id, revision, status FROM tax_documents WHERE source_type = ? AND source_id = ? "
                               "ORDER BY revision DESC, id DESC"),
            {sourceType, sourceId});
        // The rows come highest revision first, so the first one gives the next number: after
        // revisions 1 and 2 the new document is 3. The loop below changes this when a draft is
        // found.
        qint64 revision = revisions.isEmpty() ? 1 : revisions.first().value(QStringLiteral("revision")).toLongLong() + 1;
        QVariant supersedes;
        // A replaced draft hands its number on: with revision 2 still a draft, the new document is
        // again 2, so repeated captures leave no gaps. The breakdowns and lines go before the
        // document row they refer to.
        for (const QVariantMap &row : revisions) {
            if (text(row, "status") == QLatin1String("draft")) {
                const QVariant draftId = row.value(QStringLiteral("id"));
                revision = row.value(QStringLiteral("revision")).toLongLong();
                sql::exec(db, QStringLiteral("DELETE FROM tax_document_breakdowns WHERE tax_document_id = ?"), {draftId});
                sql::exec(db, QStringLiteral("DELETE FROM tax_document_lines WHERE tax_document_id = ?"), {draftId});
                sql::exec(db, QStringLiteral("DELETE FROM tax_documents WHERE id = ?"), {draftId});
                break;
            }
        }
        // The latest finalized revision becomes the one this document supersedes. The link is only
        // recorded here; the older document keeps its status until finalizeTaxDocument runs on the
        // new one.
        for (const QVariantMap &row : revisions) {
            if (text(row, "status") == QLatin1String("finalized")) {
                supersedes = row.value(QStringLiteral("id"));
                break;
            }
        }

        const QString now = core::nowIsoUtc();
        // Status is not among the columns, so it takes the table's default. Later captures and
        // finalizeTaxDocument both look for "draft" there.
        sql::exec(db,
                  QStringLiteral("INSERT INTO tax_documents(jurisdiction_id, source_type, source_id, source_no, revision, "
                                 "supersedes_id, direction, issue_date, party_type, party_id, party_name, party_tax_no, "
                                 "currency, exchange_rate, subtotal, discount, taxable_amount, tax_amount, recoverable_tax, "
                                 "total_amount, source_total, discrepancy, validation_status, validation_message, "
                                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?)"),
                  {jurisdictionId, sourceType, sourceId, sourceNo, revision, supersedes, direction, issueDate, partyType,
                   nullable(partyId), partyName, partyTaxNo, currency, exchangeRate, _round(sums[0]), _round(sums[1]),
                   _round(sums[2]), _round(sums[3]), _round(sums[4]), totalAmount, sourceTotal, discrepancy, validation,
                   message, now, now});
        // Must be read before the lines are inserted, because each further insert changes SQLite's
        // last row id.
        const qint64 documentId = sql::lastInsertId(db);
        int lineNo = 0;
        for (const TaxCalculatedLine &line : lines) {
            // Lines are numbered from 1 in the order of the source line ids. The breakdowns and
            // the document bundle sort by this number, so it fixes the order from here on.
            sql::exec(db,
                      QStringLiteral("INSERT INTO tax_document_lines(tax_document_id, line_no, source_line_id, product_id, "
                                     "item_name, item_sku, quantity, unit_price, gross_amount, discount_amount, "
                                     "taxable_amount, tax_code, tax_category, rate_percent, price_includes_tax, tax_amount, "
                                     "recoverable_tax, line_total, exemption_code, exemption_reason) VALUES (?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {documentId, ++lineNo, nullable(line.sourceLineId), nullable(line.productId), line.itemName,
                       line.itemCode, line.quantity, line.unitPrice, line.grossAmount, line.discountAmount,
                       line.taxableAmount, line.taxCode, line.taxCategory, line.ratePercent, line.priceIncludesTax ? 1 : 0,
                       line.taxAmount, line.recoverableTax, line.lineTotal, line.exemptionCode, line.exemptionReason});
        }
        // Reads the lines back from the table, so it has to run after all of them are stored.
        _rebuildBreakdowns(db, documentId);
        _audit(db, QStringLiteral("captured"), actor, documentId, QStringLiteral("tax_document"),
               {{QStringLiteral("source_type"), sourceType},
                {QStringLiteral("source_id"), sourceId},
                {QStringLiteral("source_no"), sourceNo},
                {QStringLiteral("revision"), revision},
                {QStringLiteral("total"), totalAmount},
                {QStringLiteral("tax"), _round(sums[3])},
                {QStringLiteral("discrepancy"), discrepancy},
                {QStringLiteral("validation_status"), validation}});
        return documentId;
    });
}

// Finds the tax code first and then the rate in force on the issue date. The code comes from the
// first place that has one: the product's profile, the party's profile, the general business
// profile, then the code STANDARD. The returned row is the rate with its code's category and
// recoverable percent, plus the exemption texts.
QVariantMap TaxComplianceService::_resolveTax(SQLite::Database &db, const QString &direction, const QString &issueDate,
                                              qint64 jurisdictionId, std::optional<qint64> partyId,
                                              const QString &partyType, std::optional<qint64> productId)
{
    const bool sales = direction == QLatin1String("sales");
    QVariant code;
    QVariant exemption;
    if (productId) {
        const QVariantMap profile = sql::selectOne(
            db, QStringLiteral("SELECT * FROM tax_product_profiles p WHERE p.jurisdiction_id = ? AND p.product_id = ? AND ")
                    + coversSql("p.") + QStringLiteral(" ORDER BY p.valid_from DESC, p.id DESC LIMIT 1"),
            {jurisdictionId, *productId, issueDate, issueDate});
        if (!profile.isEmpty()) {
            code = profile.value(sales ? QStringLiteral("sales_tax_code_id") : QStringLiteral("purchase_tax_code_id"));
            exemption = profile.value(QStringLiteral("exemption_id"));
        }
    }
    const auto empty = [](const QVariant &v) { return !v.isValid() || v.isNull(); };
    // Also runs when a product profile exists but has no code for this direction. The exemption is
    // then replaced together with the code, so a product's exemption is not combined with a
    // party's code. A missing row yields invalid values, which count as empty.
    if (empty(code)) {
        const QVariantMap profile = sql::selectOne(
            db, QStringLiteral("SELECT default_tax_code_id, default_exemption_id FROM tax_party_profiles WHERE jurisdiction_id = ? "
                               "AND party_type = ? AND is_active = 1 AND ((? IS NULL AND party_id IS NULL) OR party_id = ?) "
                               "ORDER BY id LIMIT 1"),
            {jurisdictionId, partyType, nullable(partyId), nullable(partyId)});
        code = profile.value(QStringLiteral("default_tax_code_id"));
        exemption = profile.value(QStringLiteral("default_exemption_id"));
    }
    if (empty(code)) {
        const QVariantMap profile = sql::selectOne(
            db, QStringLiteral("SELECT default_tax_code_id, default_exemption_id FROM tax_party_profiles WHERE jurisdiction_id = ? "
                               "AND party_type = 'business' AND party_id IS NULL AND is_active = 1 ORDER BY id DESC LIMIT 1"),
            {jurisdictionId});
        code = profile.value(QStringLiteral("default_tax_code_id"));
        exemption = profile.value(QStringLiteral("default_exemption_id"));
    }
    // This step sets only the code; the exemption read from the business profile, if there was
    // one, stays.
    if (empty(code))
        code = sql::scalar(db, QStringLiteral("SELECT id FROM tax_codes WHERE jurisdiction_id = ? AND tax_code = 'STANDARD' "
                                              "AND is_active = 1 ORDER BY id LIMIT 1"),
                           {jurisdictionId});
    if (empty(code))
        throw StateError(QStringLiteral("No active tax code is configured"));

    // A rate made for this direction wins over one marked "both", even if the latter started
    // later; only among equals does the newest valid_from decide. The direction is bound twice,
    // once to filter and once to sort.
    QVariantMap rate = sql::selectOne(
        db, QStringLiteral("SELECT r.*, c.tax_code, c.category, c.recoverable_percent, c.requires_exemption_reason "
                           "FROM tax_rates r JOIN tax_codes c ON c.id = r.tax_code_id WHERE r.tax_code_id = ? "
                           "AND r.is_active = 1 AND r.direction IN (?, 'both') AND ")
                + coversSql("r.")
                + QStringLiteral(" ORDER BY CASE WHEN r.direction = ? THEN 0 ELSE 1 END, r.valid_from DESC, r.id DESC LIMIT 1"),
        {code, direction, issueDate, issueDate, direction});
    if (rate.isEmpty())
        throw StateError(QStringLiteral("No effective tax rate exists for the selected date and tax code"));
    // Both keys are set up front so that the caller finds them, blank, when the code needs no
    // exemption. An exemption id from a profile is ignored in that case.
    rate.insert(QStringLiteral("exemption_code"), QString());
    rate.insert(QStringLiteral("exemption_reason"), QString());
    if (_number(rate.value(QStringLiteral("requires_exemption_reason"))) > 0) {
        if (empty(exemption))
            throw StateError(QStringLiteral("This tax category requires a valid exemption reason"));
        // The exemption must itself be active and cover the issue date. One that ended the day
        // before the invoice stops the capture, even though the profile still points to it.
        const QVariantMap found = sql::selectOne(
            db, QStringLiteral("SELECT exemption_code, description FROM tax_exemptions e WHERE e.id = ? AND e.is_active = 1 AND ")
                    + coversSql("e."),
            {exemption, issueDate, issueDate});
        if (found.isEmpty())
            throw StateError(QStringLiteral("The selected exemption is not effective"));
        rate.insert(QStringLiteral("exemption_code"), text(found, "exemption_code"));
        rate.insert(QStringLiteral("exemption_reason"), text(found, "description"));
    }
    return rate;
}

// Sums the stored lines into one row per tax code, category, rate and exemption code. Old rows are
// deleted first, so running it again replaces the breakdowns instead of doubling them.
void TaxComplianceService::_rebuildBreakdowns(SQLite::Database &db, qint64 taxDocumentId)
{
    sql::exec(db, QStringLiteral("DELETE FROM tax_document_breakdowns WHERE tax_document_id = ?"), {taxDocumentId});
    // The exemption reason is not part of the grouping, so lines that differ only in its wording
    // share a row, and MAX picks one of the texts. Groups are inserted in the order their first
    // line appears.
    const QList<QVariantMap> groups = sql::select(
        db, QStringLiteral("SELECT tax_code, tax_category, rate_percent, exemption_code, SUM(taxable_amount) AS taxable, "
                           "SUM(tax_amount) AS tax, SUM(recoverable_tax) AS recoverable, MAX(exemption_reason) AS reason "
                           "FROM tax_document_lines WHERE tax_document_id = ? "
                           "GROUP BY tax_code, tax_category, rate_percent, exemption_code ORDER BY MIN(line_no)"),
        {taxDocumentId});
    // The sums are rounded again because adding rounded doubles can leave a tiny binary remainder.
    for (const QVariantMap &group : groups)
        sql::exec(db, QStringLiteral("INSERT INTO tax_document_breakdowns(tax_document_id, tax_code, tax_category, rate_percent, "
                                     "taxable_amount, tax_amount, recoverable_tax, exemption_code, exemption_reason) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {taxDocumentId, group.value(QStringLiteral("tax_code")), group.value(QStringLiteral("tax_category")),
                   group.value(QStringLiteral("rate_percent")), _round(real(group, "taxable")), _round(real(group, "tax")),
                   _round(real(group, "recoverable")), group.value(QStringLiteral("exemption_code")),
                   text(group, "reason")});
}

// Collects the document with its jurisdiction's details, its lines and its breakdowns into one
// map. finalizeTaxDocument hashes this map, so a column added to these queries or tables also
// changes what is hashed. A document whose jurisdiction row is missing is reported as not found,
// because the join drops it.
QVariantMap TaxComplianceService::_taxDocumentBundle(SQLite::Database &db, qint64 taxDocumentId)
{
    const QVariantMap document = sql::selectOne(
        db, QStringLiteral("SELECT d.*, j.jurisdiction_code, j.country_code, j.name AS jurisdiction_name, j.integration_mode, "
                           "j.validation_profile, j.legal_notice FROM tax_documents d "
                           "JOIN tax_jurisdictions j ON j.id = d.jurisdiction_id WHERE d.id = ? LIMIT 1"),
        {taxDocumentId});
    if (document.isEmpty())
        throw StateError(QStringLiteral("Tax document was not found"));
    const QList<QVariantMap> lines = sql::select(
        db, QStringLiteral("SELECT * FROM tax_document_lines WHERE tax_document_id = ? ORDER BY line_no"), {taxDocumentId});
    const QList<QVariantMap> breakdowns = sql::select(
        db, QStringLiteral("SELECT * FROM tax_document_breakdowns WHERE tax_document_id = ? ORDER BY tax_code, rate_percent"),
        {taxDocumentId});
    return {{QStringLiteral("document"), document},
            {QStringLiteral("lines"), listOf(lines)},
            {QStringLiteral("breakdowns"), listOf(breakdowns)}};
}

QVariantMap TaxComplianceService::taxDocumentDetails(qint64 taxDocumentId)
{
    return _taxDocumentBundle(m_database.database(), taxDocumentId);
}

// Turns a valid draft into the final document: hashes its content together with the hash of the
// document it supersedes, stores both, then retires the older document and its open e-invoices.
// All of it runs in one transaction, so the state that was checked is the state that is hashed.
void TaxComplianceService::finalizeTaxDocument(qint64 taxDocumentId, const QString &actor)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        QVariantMap bundle = _taxDocumentBundle(db, taxDocumentId);
        QVariantMap document = bundle.value(QStringLiteral("document")).toMap();
        if (text(document, "status") != QLatin1String("draft"))
            throw StateError(QStringLiteral("Only a draft tax document can be finalized"));
        // A draft with a warning stays a draft. Capturing the source again replaces it and
        // computes the comparison anew.
        if (text(document, "validation_status") != QLatin1String("valid"))
            throw StateError(QStringLiteral("Resolve the source-total discrepancy before finalizing"));
        const QVariant supersedes = document.value(QStringLiteral("supersedes_id"));
        // Linking each hash to the one before forms a chain: revision 2's hash depends on revision
        // 1's. It stays empty when nothing is superseded.
        QString previous;
        if (supersedes.isValid() && !supersedes.isNull())
            previous = sql::scalar(db, QStringLiteral("SELECT document_hash FROM tax_documents WHERE id = ?"), {supersedes}).toString();

        // These fields are written by finalizing itself, or change afterwards, so they cannot be
        // part of their own hash. The status is hashed as "finalized" although the row still says
        // draft. Anyone recomputing the hash must drop the same keys and set the same status, also
        // after the row has become "superseded".
        for (const char *key : {"document_hash", "previous_document_hash", "finalized_at", "finalized_by", "updated_at"})
            document.remove(QLatin1String(key));
        document.insert(QStringLiteral("status"), QStringLiteral("finalized"));
        QVariantMap material = bundle;
        material.insert(QStringLiteral("document"), document);
        material.insert(QStringLiteral("previous_document_hash"), previous);
        const QString hash = _sha(_canonicalJson(material));

        const QString now = core::nowIsoUtc();
        const QString trimmed = actor.trimmed();
        // The status condition lets this update touch only a row that is still a draft, so a
        // finalized document's hash is not overwritten.
        sql::exec(db, QStringLiteral("UPDATE tax_documents SET status = 'finalized', previous_document_hash = ?, document_hash = ?, "
                                     "finalized_at = ?, finalized_by = ?, updated_at = ? WHERE id = ? AND status = 'draft'"),
                  {previous, hash, now, trimmed, now, taxDocumentId});
        if (supersedes.isValid() && !supersedes.isNull()) {
            sql::exec(db, QStringLiteral("UPDATE tax_documents SET status = 'superseded', updated_at = ? WHERE id = ? "
                                         "AND status = 'finalized'"),
                      {now, supersedes});
            // Only e-invoices in status generated or exported are cancelled; those in other states
            // are left as they are. The old status and payload hash are read before the update, so
            // the event can record what the e-invoice changed from.
            const QList<QVariantMap> payloads = sql::select(
                db, QStringLiteral("SELECT id, status, payload_sha256 FROM e_invoice_documents WHERE tax_document_id = ? "
                                   "AND status IN ('generated', 'exported') ORDER BY id"),
                {supersedes});
            for (const QVariantMap &payload : payloads) {
                sql::exec(db, QStringLiteral("UPDATE e_invoice_documents SET status = 'cancelled' WHERE id = ?"),
                          {payload.value(QStringLiteral("id"))});
                sql::exec(db, QStringLiteral("INSERT INTO e_invoice_events(e_invoice_id, event_type, from_status, to_status, "
                                             "message, payload_sha256, actor, created_at) VALUES (?, 'superseded', ?, "
                                             "'cancelled', ?, ?, ?, ?)"),
                          {payload.value(QStringLiteral("id")), text(payload, "status"),
                           QStringLiteral("Superseded by tax document ") + QString::number(taxDocumentId),
                           text(payload, "payload_sha256"), trimmed, now});
            }
        }
        // The audit entry takes its totals from the stored row, not from the map that was hashed.
        const QVariantMap stored = sql::selectOne(db, QStringLiteral("SELECT total_amount, tax_amount FROM tax_documents WHERE id = ?"),
                                                  {taxDocumentId});
        _audit(db, QStringLiteral("finalized"), actor, taxDocumentId, QStringLiteral("tax_document"),
               {{QStringLiteral("document_hash"), hash},
                {QStringLiteral("previous_document_hash"), previous},
                {QStringLiteral("total_amount"), stored.value(QStringLiteral("total_amount"))},
                {QStringLiteral("tax_amount"), stored.value(QStringLiteral("tax_amount"))}});
    });
}
