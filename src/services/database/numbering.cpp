/*
 * Draws the next free document number and moves its stored counter on. nextDocumentNumber does
 * this in a transaction of its own, while _nextDocumentNumber works on the connection it is given,
 * so a caller already in a transaction can have the draw rolled back together with its document. A
 * draw settles the type and the active company and branch, makes sure the counter row exists,
 * steps past numbers already stored on documents, and then saves the counter.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"

// Document numbers such as INV-2026-000001 from per-type counters in document_sequences, held per
// type, active company, active branch and calendar year.

namespace {

struct NumberedTable
{
    const char *type;
    // A query may use ?1 more than once. The receipt one does so to match a prefix: '!' is the
    // character right after the space, so the range from "N • " up to "N •!" holds exactly the
    // references that start with N, a bullet and spaces around it.
    const char *lookup; // SQL with one parameter, the candidate number
};

// Where a number of each type is stored once used. Receipt numbers are written into the
// reference of every payment of the receipt, alone or followed by " • " and the user's reference.
const NumberedTable numberedTables[] = {
    { "invoice", "SELECT 1 FROM invoices WHERE invoice_no = ?1 LIMIT 1" },
    { "purchase", "SELECT 1 FROM purchases WHERE reference_no = ?1 LIMIT 1" },
    { "customer_receipt",
        "SELECT 1 FROM payments WHERE reference = ?1 "
        "OR (reference >= ?1 || ' \u2022 ' AND reference < ?1 || ' \u2022!') LIMIT 1" },
    { "credit_note", "SELECT 1 FROM credit_notes WHERE credit_no = ?1 LIMIT 1" },
    { "supplier_return", "SELECT 1 FROM supplier_returns WHERE return_no = ?1 LIMIT 1" },
    { "supplier_payment", "SELECT 1 FROM supplier_payments WHERE reference = ?1 LIMIT 1" },
    { "inventory_adjustment",
        "SELECT 1 FROM inventory_adjustments WHERE reference_no = ?1 LIMIT 1" },
    { "manual_journal", "SELECT 1 FROM accounting_journal WHERE entry_no = ?1 LIMIT 1" },
};

// Compares exactly, so the type must have been through canonicalType first. Null means the type
// has no table to look in.
const NumberedTable *numberedTableOf(const QString &type)
{
    for (const NumberedTable &entry : numberedTables) {
        if (type == QLatin1String(entry.type))
            return &entry;
    }
    return nullptr;
}

// Aliases have to end up as one name, or they would count separately: " Sales_Invoice " and
// "invoice" share a counter. Other types pass through trimmed and in lower case.
QString canonicalType(const QString &type)
{
    const QString cleaned = type.trimmed().toLower();
    if (cleaned == QLatin1String("sales_invoice"))
        return QStringLiteral("invoice");
    if (cleaned == QLatin1String("purchase_invoice"))
        return QStringLiteral("purchase");
    return cleaned;
}

struct ActiveScope
{
    qint64 companyId = 1;
    qint64 branchId = 1;
    QString companyCode = QStringLiteral("ZELTO");
    QString branchCode = QStringLiteral("HQ");
};

// The active company and branch with their codes. A file without the enterprise tables numbers as
// the head office of company 1.
ActiveScope readActiveScope(SQLite::Database &db)
{
    static const QString scopeIds
        = QStringLiteral("CAST(COALESCE((SELECT value FROM settings WHERE key = "
                         "'enterprise_active_company_id'), '1') AS INTEGER) AS c, "
                         "CAST(COALESCE((SELECT value FROM settings WHERE key = "
                         "'enterprise_active_branch_id'), '1') AS INTEGER) AS b");
    // Both tables are required because the query names both, and SQLite refuses a statement that
    // mentions a missing table.
    const bool enterprise = sql::tableExists(db, QStringLiteral("enterprise_companies"))
        && sql::tableExists(db, QStringLiteral("enterprise_branches"));
    // The ids come from the settings in either case; only the codes depend on the enterprise
    // tables. An id with no matching row falls back to the code ZELTO or HQ.
    const QVariantMap row = enterprise
        ? sql::selectOne(db,
            QStringLiteral(
                "SELECT s.c AS company_id, s.b AS branch_id, "
                "COALESCE((SELECT code FROM enterprise_companies WHERE id = s.c), 'ZELTO') "
                "AS company_code, "
                "COALESCE((SELECT code FROM enterprise_branches WHERE id = s.b), 'HQ') "
                "AS branch_code FROM (SELECT ")
                + scopeIds + QStringLiteral(") s"))
        : sql::selectOne(db,
            QStringLiteral("SELECT s.c AS company_id, s.b AS branch_id, 'ZELTO' AS company_code, "
                           "'HQ' AS branch_code FROM (SELECT ")
                + scopeIds + QStringLiteral(") s"));
    ActiveScope scope;
    const QVariant company = row.value(QStringLiteral("company_id"));
    const QVariant branch = row.value(QStringLiteral("branch_id"));
    scope.companyId = company.isNull() ? 1 : company.toLongLong();
    scope.branchId = branch.isNull() ? 1 : branch.toLongLong();
    scope.companyCode = row.value(QStringLiteral("company_code")).toString();
    scope.branchCode = row.value(QStringLiteral("branch_code")).toString();
    return scope;
}

// The branch takes precedence over the company. INV stays INV for company 1 at HQ, becomes INV-B2
// for a branch coded b2, and INV-ACME for company 3, coded acme, at HQ.
QString fullPrefixOf(const QString &prefix, const ActiveScope &scope)
{
    if (scope.branchCode != QLatin1String("HQ"))
        return prefix + QLatin1Char('-') + scope.branchCode.toUpper();
    if (scope.companyId != 1)
        return prefix + QLatin1Char('-') + scope.companyCode.toUpper();
    return prefix;
}

QString candidateNumber(const QString &fullPrefix, int year, qint64 counter, int padding)
{
    // The padding is a minimum width: with 6, counter 42 gives 000042, while 1234567 is written in
    // full.
    return fullPrefix + QLatin1Char('-') + QString::number(year) + QLatin1Char('-')
        + QStringLiteral("%1").arg(counter, padding, 10, QLatin1Char('0'));
}

} // namespace

bool DatabaseService::_documentNumberExists(
    SQLite::Database &db, const QString &type, const QString &number)
{
    const NumberedTable *table = numberedTableOf(canonicalType(type));
    // For a type without a lookup no number counts as taken, so the counter alone decides.
    if (!table)
        return false;
    return sql::scalar(db, QString::fromUtf8(table->lookup), { number }).isValid();
}

QString DatabaseService::_nextDocumentNumber(
    SQLite::Database &db, const QString &type, const QString &prefix)
{
    const QString documentType = canonicalType(type);
    const QString documentPrefix = prefix.trimmed().toUpper();
    if (documentType.isEmpty() || documentPrefix.isEmpty())
        throw ArgumentError(QStringLiteral("Document type and prefix are required"));

    const int year = core::Clock::today().year();
    const ActiveScope scope = readActiveScope(db);
    // The key, such as "invoice:1:1:2026", is stored in the document_type column and identifies
    // the counter row. As the year is part of it, the first draw of a new year starts a new row at
    // 1.
    const QString key = documentType + QLatin1Char(':') + QString::number(scope.companyId)
        + QLatin1Char(':') + QString::number(scope.branchId) + QLatin1Char(':')
        + QString::number(year);
    const QString fullPrefix = fullPrefixOf(documentPrefix, scope);

    // Creates the row on the first draw and leaves an existing counter alone. Being a write, it
    // also takes SQLite's write lock before the counter is read, so within a transaction no other
    // connection can draw the same value.
    sql::exec(db,
        QStringLiteral(
            "INSERT OR IGNORE INTO document_sequences(document_type, prefix, next_value, padding, "
            "company_id, branch_id, fiscal_year, updated_at) VALUES (?, ?, 1, 6, ?, ?, ?, ?)"),
        { key, fullPrefix, scope.companyId, scope.branchId, year, core::nowIsoUtc() });

    const QVariantMap row = sql::selectOne(db,
        QStringLiteral(
            "SELECT next_value, padding FROM document_sequences WHERE document_type = ?"),
        { key });
    const QVariant storedNext = row.value(QStringLiteral("next_value"));
    const QVariant storedPadding = row.value(QStringLiteral("padding"));
    qint64 counter = storedNext.isNull() ? 1 : storedNext.toLongLong();
    const int padding = storedPadding.isNull() ? 6 : storedPadding.toInt();

    QString candidate = candidateNumber(fullPrefix, year, counter, padding);
    // Skips numbers that documents already carry: with next_value 7 and both 7 and 8 in use, 9 is
    // returned and 10 is stored. The lookups do not filter by company or branch, so scopes that
    // share a prefix do not repeat each other's numbers.
    while (_documentNumberExists(db, documentType, candidate))
        candidate = candidateNumber(fullPrefix, year, ++counter, padding);

    // The prefix is not part of the key, so a changed prefix carries on from the same counter and
    // is merely noted in the row.
    sql::exec(db,
        QStringLiteral("UPDATE document_sequences SET next_value = ?, prefix = ?, updated_at = ? "
                       "WHERE document_type = ?"),
        { counter + 1, fullPrefix, core::nowIsoUtc(), key });
    return candidate;
}

QString DatabaseService::nextDocumentNumber(const QString &type, const QString &prefix)
{
    SQLite::Database &db = database();
    // When this is the outermost transaction the draw is committed on return, so a document that
    // is then not saved leaves a gap in the sequence.
    return sql::transaction<QString>(db, [&] { return _nextDocumentNumber(db, type, prefix); });
}
