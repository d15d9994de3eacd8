/*
 * Runs the enterprise functions on top of the database: the active scope, companies, branches,
 * roles and users, projects, the cash flow forecast, risk findings, simple questions, dashboard
 * counts, portal tokens and webhooks. The object keeps nothing but a reference to DatabaseService.
 * Methods that work for one company or branch read the scope from settings at each call, so
 * activate() affects the next call at once. Steps that must succeed together share a transaction.
 * PINs, tokens and webhook secrets are stored only as hashes, and a new token or secret leaves
 * through the return value alone.
 */
#include "services/enterprise/enterprise_intelligence_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/local_auth.h"
#include "core/number_text.h"
#include "services/database/database_service.h"
#include "services/database/pin_lockout.h"
#include "services/database/sql.h"

#include <QDateTime>
#include <QUrl>

using core::ArgumentError;
using core::StateError;

namespace {

// A webhook endpoint as it may be stored: an absolute https address with a host, without control
// characters that could end the request line or add a header, read by QUrl in strict mode. (The
// table itself takes only https addresses.) Gives the endpoint trimmed, its case kept.
QString checkedWebhookEndpoint(const QString &endpoint)
{
    // Trimming comes before the character check, so a line break pasted at the end is dropped
    // while one in the middle is refused.
    const QString trimmed = endpoint.trimmed();
    const QString invalid = QStringLiteral("Webhook endpoint is not a valid address");
    for (const QChar c : trimmed) {
        // Covers the control codes below 0x20, which include carriage return and line feed, then
        // 0x7F to 0x9F. A plain space is 0x20 and passes this test; it is left to the strict
        // parser.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            throw ArgumentError(invalid);
    }
    // In its default tolerant mode QUrl repairs some mistakes, and the text that was checked would
    // no longer be the text that is stored.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.scheme().toLower() != QLatin1String("https") || !trimmed.toLower().startsWith(QLatin1String("https://")))
        throw ArgumentError(QStringLiteral("Webhook endpoint must use HTTPS"));
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw ArgumentError(invalid);
    return trimmed;
}

// The settings that count one enterprise user's wrong PINs and hold the user's lockout.
pin_lockout::Keys userPinLockout(qint64 userId)
{
    // Keyed by id, so each user has a separate count. User 7 gets
    // enterprise_user_7_pin_failed_attempts and enterprise_user_7_pin_locked_until. Changing this
    // pattern would orphan the counts and locks already stored.
    const QString prefix = QStringLiteral("enterprise_user_%1_pin").arg(userId);
    return {prefix + QStringLiteral("_failed_attempts"), prefix + QStringLiteral("_locked_until")};
}

// One statement reads both settings, so the pair cannot come from two different moments. Having no
// FROM, it gives exactly one row. The fallback to 1 has to match the expressions the schema puts
// in its triggers, or the service and the triggers would disagree about the active scope.
const char *const activeScopeSql
    = "SELECT CAST(COALESCE((SELECT value FROM settings WHERE key = 'enterprise_active_company_id'), '1') "
      "AS INTEGER) AS company_id, CAST(COALESCE((SELECT value FROM settings WHERE key = "
      "'enterprise_active_branch_id'), '1') AS INTEGER) AS branch_id";

// A missing id becomes an empty QVariant and not 0, because 0 would be taken for an id and match
// no parent row.
QVariant nullable(const std::optional<qint64> &id)
{
    return id ? QVariant(*id) : QVariant();
}

// For queries that return a single number; if there is no row, _integer turns the empty value into
// 0.
qint64 count(SQLite::Database &db, const QString &query, const sql::Params &params = {})
{
    return EnterpriseIntelligenceService::_integer(sql::scalar(db, query, params));
}

} // namespace

EnterpriseIntelligenceService::EnterpriseIntelligenceService(DatabaseService &database)
    : m_database(database)
{
}

// Asked from DatabaseService at each use, so this class neither owns nor stores a connection.
SQLite::Database &EnterpriseIntelligenceService::db()
{
    return m_database.database();
}

// Reads numbers from SQL results strictly. No value and NULL both give 0, so a caller that must
// tell them from a real 0 has to test beforehand. Text is refused even when it looks numeric: "12"
// throws.
qint64 EnterpriseIntelligenceService::_integer(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
        // The cast cuts the fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
        return qint64(value.toDouble());
    default:
        throw ArgumentError(QStringLiteral("Expected a number"));
    }
}

QString EnterpriseIntelligenceService::_stamp()
{
    return core::nowIsoUtc();
}

QString EnterpriseIntelligenceService::_token()
{
    // 32 random bytes make 44 base64 characters, the last of them padding, so the token has 43.
    // The URL alphabet uses - and _ in place of + and /, which lets a token stand in an address
    // without escaping.
    return QString::fromLatin1(core::crypto::randomBytes(32).toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString EnterpriseIntelligenceService::_hash(const QString &secret)
{
    // No salt is added, so the same secret gives the same 64 hex digits each time and a row can be
    // found by its hash. That suits the long random values of _token(); PINs take the salted path
    // in createUser.
    return QString::fromLatin1(core::crypto::sha256(secret.toUtf8()).toHex());
}

// ---- organisation ----

EnterpriseScope EnterpriseIntelligenceService::activeContext()
{
    // Only reads what is stored and does not test that the branch is active. That is the task of
    // activate(), and of validateActiveScope when the schema is set up.
    const Row row = sql::selectOne(db(), QString::fromLatin1(activeScopeSql));
    EnterpriseScope scope;
    scope.companyId = _integer(row.value(QStringLiteral("company_id")));
    scope.branchId = _integer(row.value(QStringLiteral("branch_id")));
    return scope;
}

// The branch comes first and the company second. Both are plain integers, so swapped arguments
// compile and show up only as an invalid scope, or as a wrong one where both pairs happen to
// exist.
void EnterpriseIntelligenceService::activate(qint64 branchId, qint64 companyId)
{
    SQLite::Database &database = db();
    sql::transaction(database, [&] {
        // Checked inside the transaction that writes, so the branch cannot be switched off between
        // the test and the change. The branch must belong to the given company, and both must be
        // active.
        const QVariant found = sql::scalar(database,
                                           QStringLiteral("SELECT 1 FROM enterprise_branches b JOIN enterprise_companies c "
                                                          "ON c.id = b.company_id WHERE b.id = ? AND b.company_id = ? "
                                                          "AND c.is_active = 1 AND b.is_active = 1"),
                                           {branchId, companyId});
        if (!found.isValid())
            throw StateError(QStringLiteral("The company/branch scope is invalid"));
        const QString put = QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)");
        // The two settings change together or not at all; half a change could pair the new company
        // with a branch of the previous one. Ids are stored as text, and the readers cast them
        // back.
        sql::exec(database, put, {QStringLiteral("enterprise_active_company_id"), QString::number(companyId)});
        sql::exec(database, put, {QStringLiteral("enterprise_active_branch_id"), QString::number(branchId)});
    });
}

EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::companies()
{
    // Inactive companies are included, so a caller offering a choice has to look at is_active.
    return sql::select(db(), QStringLiteral("SELECT * FROM enterprise_companies ORDER BY legal_name, id"));
}

EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::branches()
{
    // Lists the branches of all companies, inactive ones too. The flag is 1 for a head office, so
    // descending order puts those first.
    return sql::select(db(), QStringLiteral("SELECT * FROM enterprise_branches ORDER BY is_head_office DESC, name, id"));
}

EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::roles()
{
    // Counting in a subquery keeps a role without permissions in the list with 0. The number
    // counts stored rows, not what they cover: as seeded, the owner with its single "*" shows 1
    // and the accountant 4.
    return sql::select(db(), QStringLiteral("SELECT r.*, (SELECT COUNT(*) FROM enterprise_role_permissions p "
                                            "WHERE p.role_id = r.id) AS permission_count "
                                            "FROM enterprise_roles r ORDER BY r.name"));
}

// An unknown role id gives an empty list, the same as a role without permissions.
QStringList EnterpriseIntelligenceService::rolePermissions(qint64 roleId)
{
    QStringList codes;
    for (const Row &row : sql::select(db(),
                                      QStringLiteral("SELECT permission_code FROM enterprise_role_permissions "
                                                     "WHERE role_id = ? ORDER BY permission_code"),
                                      {roleId}))
        codes << row.value(QStringLiteral("permission_code")).toString();
    return codes;
}

qint64 EnterpriseIntelligenceService::createCompany(const QString &code, const QString &legalName,
                                                    const QString &tradingName, const QString &taxNumber,
                                                    const QString &baseCurrency, const QString &countryCode)
{
    if (code.trimmed().isEmpty() || legalName.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Company code and legal name are required"));
    SQLite::Database &database = db();
    // Code, currency and country are trimmed and upper-cased, so " ab1 " and "AB1" are one code
    // for the UNIQUE constraint. A code already taken therefore surfaces as a database error, not
    // as an ArgumentError.
    sql::exec(database,
              QStringLiteral("INSERT INTO enterprise_companies(code, legal_name, trading_name, tax_number, "
                             "base_currency, country_code, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
              {code.trimmed().toUpper(), legalName.trimmed(), tradingName.trimmed(), taxNumber.trimmed(),
               baseCurrency.trimmed().toUpper(), countryCode.trimmed().toUpper(), _stamp()});
    // Has to follow the insert directly, since a further insert on the same connection would
    // change the id it returns.
    return sql::lastInsertId(database);
}

qint64 EnterpriseIntelligenceService::createBranch(const QString &code, qint64 companyId, const QString &name,
                                                   const QString &address, const QString &phone)
{
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Branch code and name are required"));
    SQLite::Database &database = db();
    // Codes are unique within a company, so companies 1 and 2 may each have a "B1". A branch made
    // here is never a head office, because the flag is written as 0.
    sql::exec(database,
              QStringLiteral("INSERT INTO enterprise_branches(company_id, code, name, address, phone, is_head_office, "
                             "created_at) VALUES (?, ?, ?, ?, ?, 0, ?)"),
              {companyId, code.trimmed().toUpper(), name.trimmed(), address.trimmed(), phone.trimmed(), _stamp()});
    return sql::lastInsertId(database);
}

qint64 EnterpriseIntelligenceService::createUser(const QString &displayName, const QString &username,
                                                 const QString &pin)
{
    // Lower-cased here and again in verifyUserPin. The two must stay the same, or a user stored as
    // "sara" could not be found after typing "Sara".
    const QString user = username.trimmed().toLower();
    if (user.isEmpty() || displayName.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Username and display name are required"));
    QString salt;
    QString hash;
    // A blank PIN is allowed and leaves the hash empty. Such a user shows has_pin 0 in users() and
    // fails each PIN check until a hash is stored.
    if (!pin.trimmed().isEmpty()) {
        salt = LocalAuthSecurity::createSalt();
        // Each user gets a fresh salt, so two users with the same PIN have different hashes. The
        // PIN is trimmed before hashing, just as before checking.
        hash = LocalAuthSecurity::hashPasswordStrong(pin.trimmed(), salt);
    }
    SQLite::Database &database = db();
    sql::exec(database,
              QStringLiteral("INSERT INTO enterprise_users(username, display_name, pin_hash, pin_salt, created_at) "
                             "VALUES (?, ?, ?, ?, ?)"),
              {user, displayName.trimmed(), hash, salt, _stamp()});
    return sql::lastInsertId(database);
}

// Checks the input first, then asks for approval, and only then writes, so a request with empty
// names or no role does not reach the manager. User and role assignment share one transaction: if
// the assignment fails, no user without a role is left behind.
qint64 EnterpriseIntelligenceService::createUserWithRole(const QString &displayName, const QString &username,
                                                         qint64 roleId, std::optional<qint64> branchId,
                                                         const QString &assignedBy, const QString &pin,
                                                         const ManagerCheck &check)
{
    if (username.trimmed().isEmpty() || displayName.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Username and display name are required"));
    if (roleId <= 0)
        throw ArgumentError(QStringLiteral("Choose a role for the new user"));
    // No result is looked at, so a refusal can stop this method only by throwing.
    m_database._requireManagerApproval(check);
    SQLite::Database &database = db();
    return sql::transaction<qint64>(database, [&] {
        // Gives a plain message for a missing role, and holds even on a connection that does not
        // enforce foreign keys.
        if (!sql::scalar(database, QStringLiteral("SELECT 1 FROM enterprise_roles WHERE id = ?"), {roleId}).isValid())
            throw StateError(QStringLiteral("The chosen role was not found"));
        const qint64 userId = createUser(displayName, username, pin);
        assignRole(assignedBy, branchId, roleId, userId);
        return userId;
    });
}

void EnterpriseIntelligenceService::assignRole(const QString &assignedBy, std::optional<qint64> branchId,
                                               qint64 roleId, qint64 userId)
{
    // A repeated assignment is ignored, and the first assigned_at and assigned_by stay. Without a
    // branch the role is stored with a NULL branch, where the table's UNIQUE would not catch a
    // repeat; the partial index idx_user_role_global does. The same role may be held once without
    // a branch and again for single branches.
    sql::exec(db(),
              QStringLiteral("INSERT OR IGNORE INTO enterprise_user_roles(user_id, role_id, branch_id, assigned_at, "
                             "assigned_by) VALUES (?, ?, ?, ?, ?)"),
              {userId, roleId, nullable(branchId), _stamp(), assignedBy.trimmed()});
}

EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::users()
{
    // Builds one text of roles per user. Joining ' @ ' with a NULL branch code gives NULL, which
    // COALESCE turns into nothing, so a user may show "Auditor, Cashier @ HQ". The inner query
    // sorts the labels before group_concat joins them. The hash itself is not returned, only
    // whether there is one.
    return sql::select(
        db(), QStringLiteral("SELECT u.id, u.username, u.display_name, u.is_active, u.pin_hash <> '' AS has_pin, "
                             "COALESCE((SELECT group_concat(label, ', ') FROM (SELECT r.name || COALESCE(' @ ' || "
                             "b.code, '') AS label FROM enterprise_user_roles ur JOIN enterprise_roles r ON r.id = "
                             "ur.role_id LEFT JOIN enterprise_branches b ON b.id = ur.branch_id WHERE ur.user_id = "
                             "u.id ORDER BY r.name, b.code)), '') AS roles "
                             "FROM enterprise_users u ORDER BY u.display_name, u.id"));
}

// Answers yes or no without a reason, so a caller cannot tell an unknown name, a missing PIN, a
// lock and a wrong PIN apart.
bool EnterpriseIntelligenceService::verifyUserPin(const QString &username, const QString &pin)
{
    const Row row = sql::selectOne(db(),
                                   QStringLiteral("SELECT id, pin_hash, pin_salt FROM enterprise_users WHERE username = ? "
                                                  "AND is_active = 1"),
                                   {username.trimmed().toLower()});
    const QString hash = row.value(QStringLiteral("pin_hash")).toString();
    // Reached by an unknown name, an inactive user and a user without a PIN. Nothing is counted,
    // as there is either no user id to count against or no PIN to protect.
    if (hash.isEmpty())
        return false;
    // The owner's PIN rules: five wrong PINs in a row lock this user's PIN for five minutes.
    const pin_lockout::Keys keys = userPinLockout(row.value(QStringLiteral("id")).toLongLong());
    // Taken once, so the lock test and a recorded failure use the same moment.
    const QDateTime now = core::Clock::nowUtc();
    // Tested before the PIN, so during a lock even the right PIN is refused, and further tries
    // neither count nor extend the lock.
    if (pin_lockout::isLocked(m_database, keys, now))
        return false;
    // A blank PIN is not passed to the hash check but still falls through to the failure count, so
    // it costs a try like a wrong one.
    if (!pin.trimmed().isEmpty()
        && LocalAuthSecurity::verifyPasswordStrong(hash, pin.trimmed(), row.value(QStringLiteral("pin_salt")).toString())) {
        // Clearing the count on success is what makes the limit apply to wrong PINs in a row: four
        // wrong, one right and four wrong again do not lock.
        m_database.saveSettingsBatch(pin_lockout::cleared(keys));
        return true;
    }
    pin_lockout::recordFailure(m_database, keys, now, pin_lockout::pinLockSeconds);
    return false;
}

// ---- planning and intelligence ----

qint64 EnterpriseIntelligenceService::createProject(const QString &name, const QString &projectNo,
                                                    std::optional<qint64> customerId, qint64 budgetMinor,
                                                    const QString &currency)
{
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    // The project lands in the active company and branch. project_no is unique across all
    // companies, not per company, so a number used elsewhere makes the insert fail. The budget is
    // in minor units of the currency, and start_date takes the local time where created_at columns
    // in this class take UTC.
    sql::exec(database,
              QStringLiteral("INSERT INTO enterprise_projects(company_id, branch_id, project_no, name, customer_id, "
                             "status, start_date, budget_minor, currency) VALUES (?, ?, ?, ?, ?, 'active', ?, ?, ?)"),
              {scope.companyId, scope.branchId, projectNo.trimmed(), name.trimmed(), nullable(customerId),
               core::nowIsoLocal(), budgetMinor, currency.trimmed().toUpper()});
    return sql::lastInsertId(database);
}

EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::projectProfitability()
{
    // Entries are summed per project before the join, so a project stays one row however many
    // entries it has. Revenue of 500 and 300 with a cost of 200 gives a profit of 600. The LEFT
    // JOIN keeps projects without entries, and COALESCE shows them with zeros. Projects of all
    // companies are listed.
    return sql::select(
        db(), QStringLiteral("SELECT p.*, COALESCE(t.revenue, 0) AS revenue_minor, COALESCE(t.cost, 0) AS cost_minor, "
                             "COALESCE(t.revenue, 0) - COALESCE(t.cost, 0) AS profit_minor FROM enterprise_projects p "
                             "LEFT JOIN (SELECT project_id, SUM(CASE WHEN entry_type = 'revenue' THEN amount_minor "
                             "ELSE 0 END) AS revenue, SUM(CASE WHEN entry_type = 'cost' THEN amount_minor ELSE 0 END) "
                             "AS cost FROM enterprise_project_entries GROUP BY project_id) t ON t.project_id = p.id "
                             "ORDER BY p.start_date DESC, p.id DESC"));
}

// Replaces the stored forecast of the active scope and returns the new rows. Each day and currency
// pair gets a row, even with nothing due, so a chart has no gaps. Inflow is the unpaid part of
// invoices due that day and outflow the unpaid part of purchases.
EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::forecastCashflow()
{
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    const QString today = core::Clock::nowUtc().date().toString(Qt::ISODate);
    // The registry table may be absent, and then the factor is 1. With it, 2 minor units give 100
    // and 3 give 1000; a currency that is not registered makes the CASE fall to ELSE and also
    // gives 1.
    const QString factorSql = sql::tableExists(database, QStringLiteral("global_currency_registry"))
        ? QStringLiteral("CASE (SELECT minor_units FROM global_currency_registry g WHERE g.code = c.code LIMIT 1) "
                         "WHEN 1 THEN 10 WHEN 2 THEN 100 WHEN 3 THEN 1000 WHEN 4 THEN 10000 ELSE 1 END")
        : QStringLiteral("1");
    // The day list starts at n = 0 and grows while n is below 30, giving today and the 30 days
    // after it, 31 in all. With two currencies that makes 62 rows. MAX with two arguments works
    // per document, so an overpaid one counts as 0 instead of lowering the others. IS, unlike =,
    // also matches a NULL currency to a NULL code. The numbered parameters let three values serve
    // many places, so their order must stay day, company, branch.
    const QString query = QStringLiteral(
        "WITH RECURSIVE days(d, n) AS (SELECT date(?1), 0 UNION ALL SELECT date(d, '+1 day'), n + 1 FROM days "
        "WHERE n < 30), "
        "currencies(code) AS (SELECT currency FROM invoices WHERE company_id = ?2 UNION "
        "SELECT currency FROM purchases WHERE company_id = ?2 UNION "
        "SELECT base_currency FROM enterprise_companies WHERE id = ?2) "
        "SELECT days.d AS day, c.code AS currency, %1 AS factor, "
        "COALESCE((SELECT SUM(MAX(i.total - i.paid, 0)) FROM invoices i WHERE i.company_id = ?2 AND i.branch_id = ?3 "
        "AND COALESCE(i.is_voided, 0) = 0 AND date(COALESCE(i.due_date, i.date)) = days.d AND i.currency IS c.code), 0) "
        "AS inflow, "
        "COALESCE((SELECT SUM(MAX(p.total - p.paid, 0)) FROM purchases p WHERE p.company_id = ?2 AND p.branch_id = ?3 "
        "AND date(COALESCE(p.due_date, p.date)) = days.d AND p.currency IS c.code), 0) AS outflow "
        "FROM days CROSS JOIN currencies c ORDER BY days.d, c.code")
                              .arg(factorSql);

    // One transaction: a failure keeps the previous forecast.
    sql::transaction(database, [&] {
        sql::exec(database, QStringLiteral("DELETE FROM cashflow_forecasts WHERE company_id = ? AND branch_id IS ?"),
                  {scope.companyId, scope.branchId});
        const Rows rows = sql::select(database, query, {today, scope.companyId, scope.branchId});
        const QString generatedAt = _stamp();
        for (const Row &row : rows) {
            // Keeps the factor between 1 and 10000. A missing value comes out of _integer as 0,
            // which would otherwise reach the conversion.
            const qint64 factor = std::clamp<qint64>(_integer(row.value(QStringLiteral("factor"))), 1, 10000);
            const qint64 inflow = DatabaseService::_toMinorUnits(row.value(QStringLiteral("inflow")).toDouble(), factor);
            const qint64 outflow
                = DatabaseService::_toMinorUnits(row.value(QStringLiteral("outflow")).toDouble(), factor);
            const QVariant code = row.value(QStringLiteral("currency"));
            // The confidence is a constant, not worked out from the data. net_minor is the
            // difference of two amounts already converted, so it agrees exactly with the stored
            // inflow and outflow, and it is negative when more is due out than in.
            sql::exec(database,
                      QStringLiteral("INSERT OR REPLACE INTO cashflow_forecasts(company_id, branch_id, forecast_date, "
                                     "currency, inflow_minor, outflow_minor, net_minor, confidence, generated_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, 0.65, ?)"),
                      {scope.companyId, scope.branchId, row.value(QStringLiteral("day")),
                       code.isNull() ? QStringLiteral("IQD") : code.toString(), inflow, outflow, inflow - outflow,
                       generatedAt});
        }
    });
    return sql::select(database,
                       QStringLiteral("SELECT * FROM cashflow_forecasts WHERE company_id = ? AND branch_id IS ? "
                                      "ORDER BY forecast_date, currency"),
                       {scope.companyId, scope.branchId});
}

// Runs each rule over the active company and files the matches as open insights under the active
// branch. The result counts matches, not new insights: running it twice on unchanged data with
// three matches returns 3 both times, while the second run adds nothing.
int EnterpriseIntelligenceService::detectRisks()
{
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    // A new rule needs only another entry here. MIN(id) keeps the key of a duplicate group steady:
    // purchases 4 and 9 are filed under 4, and a third copy with id 12 still is. The 0.0001 in the
    // cost rule absorbs rounding in stored prices, so 9.99995 against a cost of 10 is let by and
    // 9.99 is reported.
    const struct {
        // Together with the scope, the entity and the row's id, this identifies an open insight.
        // Renaming a type would file the same findings a second time.
        const char *type;
        const char *severity;
        const char *entity;
        const char *title;
        const char *detail;
        // Takes the company as ?1 and must return a column named id; its other columns become the
        // evidence. The expense average includes the expense under test. Amounts 10, 10, 10, 10
        // and 100 average 28, and 100 is above 84, so it is reported. With 10, 10 and 100 the
        // average is 40 and the limit 120, so it is not: a category needs more than three expenses
        // before one can stand out.
        const char *query;
    } rules[] = {
        {"duplicate_purchase", "critical", "purchase", "Possible duplicate supplier invoice",
         "Supplier, reference and amount match another purchase.",
         "SELECT MIN(id) AS id, supplier_id, reference_no, total, COUNT(*) AS matches FROM purchases "
         "WHERE company_id = ?1 GROUP BY supplier_id, reference_no, total HAVING COUNT(*) > 1"},
        {"below_cost_sale", "warning", "invoice", "Sale below recorded cost", "A sold line is below its locked COGS cost.",
         "SELECT i.id, i.invoice_no, ii.product_name, ii.unit_price, ii.cost_snapshot FROM invoice_items ii "
         "JOIN invoices i ON i.id = ii.invoice_id WHERE i.company_id = ?1 AND COALESCE(i.is_voided, 0) = 0 "
         "AND ii.unit_price + 0.0001 < ii.cost_snapshot LIMIT 100"},
        {"expense_anomaly", "warning", "expense", "Unusual expense", "Expense is above three times its category average.",
         "SELECT e.id, e.title, e.amount, e.category FROM expenses e WHERE e.company_id = ?1 AND e.amount > 3 * "
         "(SELECT AVG(x.amount) FROM expenses x WHERE x.company_id = ?1 AND x.category IS e.category) LIMIT 100"},
    };
    int counter = 0;
    sql::transaction(database, [&] {
        const QString detectedAt = _stamp();
        for (const auto &rule : rules) {
            const Rows matches = sql::select(database, QString::fromLatin1(rule.query), {scope.companyId});
            for (const Row &row : matches) {
                // OR IGNORE leans on the index over open insights, so a finding that is still open
                // keeps its first time and evidence. Once it is dismissed the index no longer
                // covers it, and data that still matches opens it again. The whole row is saved as
                // JSON, which preserves the figures as they were when found.
                sql::exec(database,
                          QStringLiteral("INSERT OR IGNORE INTO ai_business_insights(company_id, branch_id, "
                                         "insight_type, severity, entity_type, entity_id, title, detail, "
                                         "evidence_json, status, detected_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                         "'open', ?)"),
                          {scope.companyId, scope.branchId, QString::fromLatin1(rule.type),
                           QString::fromLatin1(rule.severity), QString::fromLatin1(rule.entity),
                           row.value(QStringLiteral("id")), QString::fromLatin1(rule.title),
                           QString::fromLatin1(rule.detail), core::JsonValue::fromVariant(row).toCompactText(),
                           detectedAt});
                // Counts ignored inserts as well. An invoice with two lines below cost adds 2 here
                // but has one open insight, because both rows carry the same invoice id.
                ++counter;
            }
        }
    });
    return counter;
}

EnterpriseIntelligenceService::Rows EnterpriseIntelligenceService::openInsights()
{
    // The CASE ranks severities because their alphabetical order would put info before warning.
    // Within one severity the newest come first. Insights of all companies are included.
    return sql::select(db(), QStringLiteral("SELECT * FROM ai_business_insights WHERE status = 'open' ORDER BY "
                                            "CASE severity WHEN 'critical' THEN 0 WHEN 'warning' THEN 1 ELSE 2 END, "
                                            "detected_at DESC, id DESC"));
}

// Picks one of two fixed queries by keyword, and the question's text never becomes part of the
// SQL. The pairs come back as a list and not a map, so enterpriseAnswerText prints them in the
// order given here.
QList<std::pair<QString, QVariant>> EnterpriseIntelligenceService::askReadOnly(const QString &question)
{
    const QString text = question.trimmed().toLower();
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    // Looks for parts of words, so "sale" also finds "sales" and "wholesale". The keywords are
    // written in lower case to match the lowered question.
    const auto holds = [&text](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (text.contains(QString::fromUtf8(word)))
                return true;
        }
        return false;
    };
    // Sales are tested first, so a question with both "sales" and "debt" gets the sales answer.
    if (holds({"sale", "فرۆشت", "satış"})) {
        const QDate today = core::Clock::nowUtc().date();
        // Compared with the date column as text, which works because year, month and day come
        // first in both. On any day in May the limit is 1 May at midnight, by the UTC calendar.
        const QString monthStart = QDate(today.year(), today.month(), 1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
        const Row row = sql::selectOne(database,
                                       QStringLiteral("SELECT COUNT(*) AS count, COALESCE(SUM(total), 0) AS amount "
                                                      "FROM invoices WHERE company_id = ? AND branch_id = ? AND "
                                                      "COALESCE(is_voided, 0) = 0 AND date >= ?"),
                                       {scope.companyId, scope.branchId, monthStart});
        return {{QStringLiteral("intent"), QStringLiteral("monthly_sales")},
                {QStringLiteral("count"), row.value(QStringLiteral("count"))},
                {QStringLiteral("amount"), row.value(QStringLiteral("amount"))}};
    }
    if (holds({"debt", "قەرز", "borç"})) {
        // The unpaid part is cut off at 0 for each invoice before summing. With 100 of which 40 is
        // paid and 50 of which 70 is paid, the answer is 60 and not 40: one overpayment does not
        // hide another debt.
        const QVariant amount = sql::scalar(database,
                                            QStringLiteral("SELECT COALESCE(SUM(MAX(total - paid, 0)), 0) FROM invoices "
                                                           "WHERE company_id = ? AND branch_id = ? AND "
                                                           "COALESCE(is_voided, 0) = 0"),
                                            {scope.companyId, scope.branchId});
        return {{QStringLiteral("intent"), QStringLiteral("receivables")}, {QStringLiteral("amount"), amount}};
    }
    // A question without a known keyword is a normal answer with its own intent, not an error, so
    // callers need not catch anything for it.
    return {{QStringLiteral("intent"), QStringLiteral("unsupported")},
            {QStringLiteral("message"), QStringLiteral("Ask about monthly sales or receivables.")}};
}

// Mixes two reaches: the counts in the table below cover all companies, while the two recurring
// figures cover the active company and branch only.
QList<std::pair<QString, QVariant>> EnterpriseIntelligenceService::dashboard()
{
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    const QString today = core::Clock::nowUtc().date().toString(Qt::ISODate);
    QList<std::pair<QString, QVariant>> result;
    result.append({QStringLiteral("company_id"), scope.companyId});
    result.append({QStringLiteral("branch_id"), scope.branchId});
    // Queries here run without parameters, so a count that depends on the scope has to be added
    // separately, as the recurring ones are. Deliveries count as pending after a failure too, but
    // not while being sent or once dead.
    const struct {
        const char *key;
        const char *query;
    } counts[] = {
        {"companies", "SELECT COUNT(*) FROM enterprise_companies WHERE is_active = 1"},
        {"branches", "SELECT COUNT(*) FROM enterprise_branches WHERE is_active = 1"},
        {"users", "SELECT COUNT(*) FROM enterprise_users WHERE is_active = 1"},
        {"open_shifts", "SELECT COUNT(*) FROM cashier_shifts WHERE status = 'open'"},
        {"active_projects", "SELECT COUNT(*) FROM enterprise_projects WHERE status = 'active'"},
        {"open_insights", "SELECT COUNT(*) FROM ai_business_insights WHERE status = 'open'"},
        {"pending_drafts", "SELECT COUNT(*) FROM ai_accounting_drafts WHERE status = 'needs_review'"},
        {"pending_deliveries", "SELECT COUNT(*) FROM integration_delivery_outbox WHERE status IN ('pending', 'failed')"},
    };
    for (const auto &entry : counts)
        result.append({QString::fromLatin1(entry.key), count(database, QString::fromLatin1(entry.query))});
    // Due means the next run is today or earlier and not past the template's end. A template with
    // its next run on 5 March and its end on 1 March is finished and not counted, though still
    // active. date() drops any time of day, so a run stamped for this evening counts as due
    // already.
    result.append({QStringLiteral("due_recurring"),
                   count(database,
                         QStringLiteral("SELECT COUNT(*) FROM recurring_document_templates WHERE company_id = ? AND "
                                        "branch_id = ? AND status = 'active' AND date(next_run_on) <= date(?) AND "
                                        "(end_on IS NULL OR date(next_run_on) <= date(end_on))"),
                         {scope.companyId, scope.branchId, today})});
    // Occurrences carry no company or branch of their own, so the scope comes from their template.
    result.append({QStringLiteral("pending_recurring_approval"),
                   count(database,
                         QStringLiteral("SELECT COUNT(*) FROM recurring_document_occurrences o JOIN "
                                        "recurring_document_templates t ON t.id = o.template_id WHERE o.status = "
                                        "'awaiting_approval' AND t.company_id = ? AND t.branch_id = ?"),
                         {scope.companyId, scope.branchId})});
    return result;
}

// ---- portal and webhooks ----

QString EnterpriseIntelligenceService::issuePortalToken(qint64 customerId, const QString &label, int validDays,
                                                        const ManagerCheck &check)
{
    // A bearer credential ends, and it names a customer that exists: a token for an id not yet
    // used would open the account of whoever gets that id later.
    if (validDays < 1 || validDays > 3650)
        throw ArgumentError(QStringLiteral("Token validity must be between 1 and 3650 days"));
    // Asked after the range check, so a request that could not succeed anyway does not reach the
    // manager.
    m_database._requireManagerApproval(check);
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    return sql::transaction<QString>(database, [&] {
        // Shares the transaction with the insert, so the customer cannot disappear in between.
        // party_id has no foreign key, as it may mean a customer or a supplier, so this test is
        // what ties the token to a real customer.
        if (!sql::scalar(database, QStringLiteral("SELECT 1 FROM customers WHERE id = ?"), {customerId}).isValid())
            throw StateError(QStringLiteral("Customer was not found"));
        // Only its hash goes into the table, so the returned text is the one chance to pass it on;
        // a lost token has to be replaced by a new one.
        const QString token = _token();
        // One moment serves for both columns, so a token for 30 days expires exactly 30 days after
        // its created_at.
        const QDateTime now = core::Clock::nowUtc();
        sql::exec(database,
                  QStringLiteral("INSERT INTO portal_access_tokens(company_id, party_type, party_id, token_hash, label, "
                                 "expires_at, created_at) VALUES (?, 'customer', ?, ?, ?, ?, ?)"),
                  {scope.companyId, customerId, _hash(token), label.trimmed(), core::isoUtc(now.addDays(validDays)),
                   core::isoUtc(now)});
        return token;
    });
}

WebhookRegistration EnterpriseIntelligenceService::registerWebhook(const QString &endpoint, const QString &eventCode,
                                                                   const ManagerCheck &check)
{
    // Comes before the approval, so a malformed address is refused without asking the manager.
    const QString trimmed = checkedWebhookEndpoint(endpoint);
    m_database._requireManagerApproval(check);
    const EnterpriseScope scope = activeContext();
    SQLite::Database &database = db();
    WebhookRegistration registration;
    // Made fresh for each registration. The same event and endpoint cannot be registered twice in
    // a company: the UNIQUE constraint makes the insert fail, and the first secret stays in force.
    // Endpoints that differ only in case count as different.
    registration.secret = _token();
    // Only the hash is kept; the secret goes back to the caller once.
    sql::exec(database,
              QStringLiteral("INSERT INTO integration_webhooks(company_id, event_code, endpoint, secret_hash, "
                             "created_at) VALUES (?, ?, ?, ?, ?)"),
              {scope.companyId, eventCode.trimmed(), trimmed, _hash(registration.secret), _stamp()});
    registration.webhookId = sql::lastInsertId(database);
    return registration;
}

// Prints the pairs in their order, for example {intent: receivables, amount: 60}. Keys and texts
// are neither quoted nor escaped, so the result is for reading and cannot be parsed as JSON.
QString enterpriseAnswerText(const QList<std::pair<QString, QVariant>> &answer)
{
    QStringList parts;
    for (const auto &[key, value] : answer) {
        QString text;
        // Doubles take their own path so that their text comes from shortestNumberText and not
        // from QVariant's conversion. Other types use toString(), and an empty value leaves
        // nothing after the colon.
        if (value.typeId() == QMetaType::Double)
            text = core::shortestNumberText(value.toDouble());
        else
            text = value.toString();
        parts << key + QStringLiteral(": ") + text;
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}
