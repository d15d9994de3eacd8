/*
 * Keeps staff, leave, payroll, advance and fixed-asset records in one SQLite database, and moves
 * wallet money when such a record costs or brings in cash. Payroll goes forward by status:
 * calculated from attendance, leave, components and open advances, then approved, posted and paid
 * slip by slip. Depreciation likewise is first worked out as a run of lines and touches the assets
 * only when that run is posted. Methods that write several rows do so in one transaction, take a
 * document number inside it and usually add a row to hr_events. Those that affect the accounts
 * synchronise the ledger after that transaction, and a failure there is kept in m_ledgerWarning,
 * which each writing method clears. The list methods only read.
 */
#include "services/workforce/workforce_asset_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "core/number_checks.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <algorithm>
#include <cmath>

namespace {

// Slack for comparing money held as double, where sums and divisions leave tiny remainders.
// Amounts at or below it count as nothing, and limits may be exceeded by that much: a payment of
// 100 passes against a balance of 99.99995.
constexpr double kTolerance = 0.0001;

// Turns a missing id into a null QVariant, so the statement binds SQL NULL. The filters written as
// "? IS NULL OR ..." rely on this to switch themselves off.
QVariant optionalId(const std::optional<qint64> &id) { return id ? QVariant(*id) : QVariant(); }

// Exact, case-sensitive match against a short list of status or type words. Callers pass the text
// untrimmed, so "Sale" or "sale " is refused where "sale" is accepted.
bool oneOf(const QString &value, std::initializer_list<const char *> allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const char *word) { return value == QLatin1String(word); });
}

// Keeps the time of day, unlike _day. It is used for moments such as payments and assignments,
// while _day is used for calendar dates.
QString iso(const QDateTime &moment) { return core::isoLocal(moment); }

} // namespace

SQLite::Database &WorkforceAssetService::_db() { return m_database.database(); }

// ---------------------------------------------------------------- helpers

QString WorkforceAssetService::_day(const QDate &date)
{
    // A day is stored as the text of its midnight, not as a bare date. Queries therefore wrap both
    // the column and the bound value in date(...), so that the comparison is by day and not by the
    // whole text.
    return core::isoLocal(QDateTime(date, QTime(0, 0)));
}

// Drops the time of day, so two moments on the same date give the same stored text.
QString WorkforceAssetService::_day(const QDateTime &moment) { return _day(moment.date()); }

// Reads back a day written by _day or a moment written by iso. It takes the first ten characters
// as the date and throws when they do not form one. Null or blank input also throws, so a caller
// with an optional date has to test for it first, as calculateDepreciation does with
// last_depreciation_date.
QDate WorkforceAssetService::_date(const QVariant &stored)
{
    const QString text = stored.isNull() ? QString() : stored.toString().trimmed();
    QDate date;
    if (text.size() >= 10)
        date = QDate::fromString(text.left(10), Qt::ISODate);
    // Text after the date is accepted only if it begins like a time part. "2024-03-05" and
    // "2024-03-05T00:00:00" both pass, while "2024-03-051" is refused even though its first ten
    // characters are a valid date.
    if (!date.isValid() || (text.size() > 10 && text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' ')))
        throw StateError(QStringLiteral("A saved date is invalid"));
    return date;
}

// The one way numeric columns are read for calculation here. Null becomes 0, so an unset amount
// can be added without a test, but text throws instead of quietly counting as 0 in a money sum.
double WorkforceAssetService::_number(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    // A number is read as one; a text, even one that reads as a number, is a value of another kind.
    const int type = value.typeId();
    bool ok = type != QMetaType::QString && type != QMetaType::QByteArray && type != QMetaType::QChar;
    const double number = ok ? value.toDouble(&ok) : 0;
    if (!ok)
        throw ArgumentError(QStringLiteral("A stored value is not a number"));
    return number;
}

// Keeps "no id" apart from id 0: null gives nullopt, where _number alone would give 0. The value
// passes through a double, which holds whole numbers exactly up to 2^53.
std::optional<qint64> WorkforceAssetService::_id(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    return static_cast<qint64>(_number(value));
}

// Counts the days from start to end, both included, leaving out Friday and Saturday as the
// weekend. For 1 to 31 March 2024 there are five Fridays and five Saturdays, so the result is 21.
// An end before the start gives 0, because the loop never runs. Public holidays are not
// considered.
int WorkforceAssetService::_workdays(const QDate &start, const QDate &end)
{
    int days = 0;
    for (QDate day = start; day <= end; day = day.addDays(1)) {
        const int weekday = day.dayOfWeek();
        if (weekday != Qt::Friday && weekday != Qt::Saturday)
            ++days;
    }
    return days;
}

// Counts the calendar months touched, both ends included, whatever the day of the month. 15
// January to 20 March gives 2 + 1 = 3, and 31 January to 1 February gives 2. Across a year end,
// November 2023 to February 2024 gives 12 - 9 + 1 = 4.
int WorkforceAssetService::_eligibleMonths(const QDate &start, const QDate &through)
{
    if (through < start)
        return 0;
    return (through.year() - start.year()) * 12 + (through.month() - start.month()) + 1;
}

// Gives the total depreciation an asset should have reached by the given day, not the charge for
// one period. calculateDepreciation subtracts what is already accumulated, so months skipped by
// earlier runs are caught up in the next one.
double WorkforceAssetService::_targetDepreciation(const QVariantMap &asset, const QDate &through)
{
    const double cost = _number(asset.value(QStringLiteral("acquisition_cost")));
    const double residual = _number(asset.value(QStringLiteral("residual_value")));
    const int life = static_cast<int>(_number(asset.value(QStringLiteral("useful_life_months"))));
    // The months are capped at the useful life, so the target stops growing once the life is over.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const int months =
        std::clamp(_eligibleMonths(_date(asset.value(QStringLiteral("depreciation_start_date"))), through), 0,
                   std::max(life, 0));
    const double depreciable = std::max(0.0, cost - residual);
    // Leaves early when the start date lies after the day asked for, when the life is 0 or when
    // cost and residual are equal. It also protects the division below: months is at least 1 from
    // here on, and since it is capped at life, life cannot be 0.
    if (months < 1 || depreciable <= kTolerance)
        return 0;
    double target = 0;
    // The declining balance shrinks the value by a yearly rate, with part years as a fractional
    // power. With cost 1000, residual 100 and rate 20, twelve months leave 800 and give 200, and
    // twenty-four months leave 640 and give 360. The value is never taken below the residual.
    if (asset.value(QStringLiteral("depreciation_method")).toString() == QLatin1String("declining_balance")) {
        const double rate = _number(asset.value(QStringLiteral("declining_rate")));
        const double factor = std::pow(1.0 - rate / 100.0, months / 12.0);
        target = cost - std::max(residual, cost * factor);
    } else {
        // Straight line, used for any method word other than declining_balance. With cost 1200,
        // residual 200 and a life of 10 months, three months give 3 * 1000 / 10 = 300.
        target = months * depreciable / life;
    }
    // Last bound for both methods: the result is never negative and never more than cost less
    // residual.
    return std::clamp(target, 0.0, depreciable);
}

// Hands out the next document number and moves the counter on. The callers here run it inside
// their own transaction, so the number is taken together with the row that uses it. The counter
// row is keyed by type word and year, which restarts the numbering each year.
QString WorkforceAssetService::_nextNumber(SQLite::Database &db, const QString &prefix, const QString &typeWord)
{
    // The year comes from the clock and not from the date of the document, so a document dated
    // back to last December is still numbered in the current year.
    const QDateTime now = core::Clock::now();
    const QString year = QString::number(now.date().year());
    const QString key = QStringLiteral("phase4_") + typeWord + QLatin1Char('_') + year;
    const QVariantMap row =
        sql::selectOne(db, QStringLiteral("SELECT next_value FROM document_sequences WHERE document_type = ? LIMIT 1"),
                       {key});
    // A key seen for the first time starts at 1. A stored value is held between 1 and 999,999,999,
    // so a counter of 0 or less cannot yield a zero or negative number.
    qint64 value = 1;
    if (!row.isEmpty())
        value = std::clamp<qint64>(static_cast<qint64>(_number(row.value(QStringLiteral("next_value")))), 1,
                                   999'999'999);
    // next_value holds the number to give out next time, which is why value + 1 is written in both
    // branches. After the first advance of 2025 the row phase4_employee_advance_2025 holds 2.
    if (row.isEmpty())
        sql::exec(db,
                  QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, "
                                 "updated_at) VALUES (?, ?, ?, 6, ?)"),
                  {key, prefix, value + 1, iso(now)});
    else
        sql::exec(db,
                  QStringLiteral("UPDATE document_sequences SET prefix = ?, next_value = ?, padding = 6, "
                                 "updated_at = ? WHERE document_type = ?"),
                  {prefix, value + 1, iso(now), key});
    // Six digits is a minimum width, not a limit. Value 1 with prefix ADV gives ADV-2025-000001,
    // and 1234567 is printed in full with seven digits.
    return prefix + QLatin1Char('-') + year + QLatin1Char('-') + QStringLiteral("%1").arg(value, 6, 10, QLatin1Char('0'));
}

// Adds one row to the history that events() lists. Callers run it in the same transaction as the
// change it describes, so the two belong together. A creation passes no from-status, and a change
// of custody passes neither status. The metadata is stored as compact JSON text.
void WorkforceAssetService::_event(SQLite::Database &db, const QString &action, qint64 entityId,
                                   const QString &entityType, const QString &actor, const QString &note,
                                   const QString &fromStatus, const QString &toStatus, const Metadata &metadata)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO hr_events(entity_type, entity_id, action, from_status, to_status, note, "
                             "actor, metadata_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {entityType, entityId, action, fromStatus, toStatus, note.trimmed(), actor.trimmed(),
               core::JsonValue::object(metadata).toCompactText(), core::nowIsoLocal()});
}

// Writes one movement of a wallet. The amount is signed, because _walletBalance just adds the
// movements up: payouts are passed as negative values and disposal proceeds as a positive one. The
// reference carries the number of the document behind the movement.
void WorkforceAssetService::_walletTransaction(SQLite::Database &db, const QString &date, const QString &note,
                                               const QString &reference, const QString &title, double amount,
                                               const QString &type, qint64 walletId, const QString &currency,
                                               double exchangeRate)
{
    sql::exec(db,
              QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, reference, date, "
                             "currency, exchange_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {walletId, type, amount, title, note.trimmed(), reference, date, currency, exchangeRate});
}

// The balance is worked out from the opening balance and the movements; no stored running balance
// is used. The opening part is multiplied by its own rate and the movements are added as they
// stand: an opening of 100 at rate 2 with movements of -50 gives 150.
double WorkforceAssetService::_walletBalance(SQLite::Database &db, qint64 walletId)
{
    // The rate column may be absent from the database, and naming a missing column would make the
    // whole query fail. The expression is therefore chosen first and falls back to 1. A stored
    // rate of 0 or less also counts as 1, so it cannot wipe out the opening balance.
    const QString rate = sql::columnExists(db, QStringLiteral("wallets"), QStringLiteral("opening_exchange_rate"))
                             ? QStringLiteral("CASE WHEN w.opening_exchange_rate > 0 THEN w.opening_exchange_rate "
                                              "ELSE 1 END")
                             : QStringLiteral("1");
    const QVariantMap row = sql::selectOne(
        db,
        QStringLiteral("SELECT w.opening_balance * %1 AS opening, "
                       "(SELECT COALESCE(SUM(t.amount), 0) FROM wallet_transactions t WHERE t.wallet_id = w.id) "
                       "AS moved FROM wallets w WHERE w.id = ? AND w.is_active = 1")
            .arg(rate),
        {walletId});
    // An inactive wallet gives no row, just like an unknown id, so both are refused here. A wallet
    // without movements still gives a row, since COALESCE turns its empty sum into 0.
    if (row.isEmpty())
        throw StateError(QStringLiteral("Wallet was not found or is inactive"));
    return _number(row.value(QStringLiteral("opening"))) + _number(row.value(QStringLiteral("moved")));
}

QString WorkforceAssetService::_baseCurrency(SQLite::Database &db)
{
    return DatabaseService::_accountingMoneyProfile(db).currency;
}

// Compares the wallet's currency with the base currency, ignoring case and outer spaces. An
// unknown wallet gives an invalid value and passes this test; _requireFunds has already refused it
// by then through _walletBalance.
void WorkforceAssetService::_requireBaseWallet(SQLite::Database &db, qint64 walletId)
{
    const QVariant currency = sql::scalar(db, QStringLiteral("SELECT currency FROM wallets WHERE id = ?"), {walletId});
    if (currency.isValid() && currency.toString().trimmed().toUpper() != _baseCurrency(db).toUpper())
        throw StateError(QStringLiteral("The wallet must be in the main currency"));
}

// Guard to run before money leaves a wallet: the wallet must exist, be active, be in the base
// currency and cover the amount. It reserves nothing, so it belongs in the same transaction as the
// movement that follows. The message names the business case for the user.
void WorkforceAssetService::_requireFunds(SQLite::Database &db, qint64 walletId, double amount, const char *message)
{
    // Reading the balance first means that an unknown or inactive wallet is reported as such
    // before its currency is looked at.
    const double balance = _walletBalance(db, walletId);
    _requireBaseWallet(db, walletId);
    if (amount > balance + kTolerance)
        throw StateError(QString::fromLatin1(message));
}

// Runs after the business transaction has ended, so an exception here does not turn a completed
// payment or posting into a failed call. The text is kept in m_ledgerWarning instead. Moving this
// call inside a transaction, or letting the error through, could make a caller repeat work that is
// already recorded.
void WorkforceAssetService::_syncLedger()
{
    try {
        m_database.synchronizeAccountingLedger();
    } catch (const std::exception &error) {
        m_ledgerWarning = QString::fromUtf8(error.what());
    }
}

// ---------------------------------------------------------------- lists

QList<QVariantMap> WorkforceAssetService::departments()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM hr_departments ORDER BY is_active DESC, name"));
}

QList<QVariantMap> WorkforceAssetService::employees(bool includeTerminated)
{
    // The bound flag switches the status filter: with 1 the first condition holds for every row,
    // with 0 terminated staff are left out. The LEFT JOIN keeps employees who have no department.
    return sql::select(_db(),
                       QStringLiteral("SELECT e.*, d.name AS department_name FROM hr_employees e "
                                      "LEFT JOIN hr_departments d ON d.id = e.department_id "
                                      "WHERE ? = 1 OR e.status <> 'terminated' "
                                      "ORDER BY CASE e.status WHEN 'active' THEN 0 WHEN 'suspended' THEN 1 ELSE 2 END, "
                                      "e.full_name"),
                       {includeTerminated ? 1 : 0});
}

QList<QVariantMap> WorkforceAssetService::attendance(const std::optional<QDateTime> &from,
                                                     const std::optional<QDateTime> &to)
{
    // Each bound is given twice, once for the null test and once for the comparison, so either end
    // may be left open. Both days are included. date(...) removes the time part of the stored text
    // before it is compared.
    return sql::select(_db(),
                       QStringLiteral("SELECT a.*, e.employee_no, e.full_name FROM hr_attendance a "
                                      "JOIN hr_employees e ON e.id = a.employee_id "
                                      "WHERE (? IS NULL OR date(a.attendance_date) >= date(?)) "
                                      "AND (? IS NULL OR date(a.attendance_date) <= date(?)) "
                                      "ORDER BY a.attendance_date DESC, e.full_name"),
                       {from ? QVariant(_day(*from)) : QVariant(), from ? QVariant(_day(*from)) : QVariant(),
                        to ? QVariant(_day(*to)) : QVariant(), to ? QVariant(_day(*to)) : QVariant()});
}

QList<QVariantMap> WorkforceAssetService::leaveRequests(const QString &status)
{
    // The status is bound twice, as the switch and as the filter: an empty one lists all requests,
    // any other must match exactly.
    return sql::select(_db(),
                       QStringLiteral("SELECT l.*, e.employee_no, e.full_name FROM hr_leave_requests l "
                                      "JOIN hr_employees e ON e.id = l.employee_id WHERE ? = '' OR l.status = ? "
                                      "ORDER BY l.requested_at DESC, l.id DESC"),
                       {status, status});
}

QList<QVariantMap> WorkforceAssetService::payrollComponents()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM payroll_components "
                                             "ORDER BY is_active DESC, component_type, name"));
}

QList<QVariantMap> WorkforceAssetService::advances()
{
    // The LEFT JOIN on wallets keeps an advance in the list even when no wallet row matches it.
    // The employee join is strict, so an advance without its employee row would not appear.
    return sql::select(_db(), QStringLiteral("SELECT a.*, e.employee_no, e.full_name, w.name AS wallet_name "
                                             "FROM employee_advances a JOIN hr_employees e ON e.id = a.employee_id "
                                             "LEFT JOIN wallets w ON w.id = a.wallet_id "
                                             "ORDER BY a.request_date DESC, a.id DESC"));
}

QList<QVariantMap> WorkforceAssetService::payrollPeriods()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM payroll_periods ORDER BY end_date DESC, id DESC"));
}

QList<QVariantMap> WorkforceAssetService::payrollSlips(std::optional<qint64> periodId)
{
    // A null period id turns the filter off and lists the slips of all periods. The employee name
    // used for sorting is the one saved on the slip, not the current one.
    return sql::select(_db(),
                       QStringLiteral("SELECT s.*, p.period_no, p.title AS period_title, p.start_date, p.end_date, "
                                      "p.pay_date FROM payroll_slips s JOIN payroll_periods p "
                                      "ON p.id = s.payroll_period_id WHERE ? IS NULL OR s.payroll_period_id = ? "
                                      "ORDER BY p.end_date DESC, s.employee_name"),
                       {optionalId(periodId), optionalId(periodId)});
}

QList<QVariantMap> WorkforceAssetService::events()
{
    // The history grows with nearly every change, so the list is cut to the newest 300 rows. The
    // id settles the order of rows written at the same moment.
    return sql::select(_db(), QStringLiteral("SELECT * FROM hr_events ORDER BY created_at DESC, id DESC LIMIT 300"));
}

QList<QVariantMap> WorkforceAssetService::assetCategories()
{
    return sql::select(_db(), QStringLiteral("SELECT * FROM fixed_asset_categories ORDER BY is_active DESC, name"));
}

QList<QVariantMap> WorkforceAssetService::assets()
{
    // Book value is derived in the query and not stored, so it follows accumulated_depreciation as
    // soon as a run is posted. The residual value is not part of it: cost 1200 with 500
    // accumulated shows 700.
    return sql::select(_db(),
                       QStringLiteral("SELECT a.*, c.name AS category_name, e.full_name AS custodian_name, "
                                      "a.acquisition_cost - a.accumulated_depreciation AS book_value "
                                      "FROM fixed_assets a JOIN fixed_asset_categories c ON c.id = a.category_id "
                                      "LEFT JOIN hr_employees e ON e.id = a.custodian_employee_id "
                                      "ORDER BY CASE a.status WHEN 'active' THEN 0 WHEN 'fully_depreciated' THEN 1 "
                                      "ELSE 2 END, a.asset_no"));
}

QList<QVariantMap> WorkforceAssetService::maintenance()
{
    return sql::select(_db(), QStringLiteral("SELECT m.*, a.asset_no, a.name AS asset_name, w.name AS wallet_name "
                                             "FROM fixed_asset_maintenance m JOIN fixed_assets a ON a.id = m.asset_id "
                                             "LEFT JOIN wallets w ON w.id = m.wallet_id "
                                             "ORDER BY m.scheduled_date DESC, m.id DESC"));
}

QList<QVariantMap> WorkforceAssetService::depreciationRuns()
{
    return sql::select(_db(),
                       QStringLiteral("SELECT * FROM asset_depreciation_runs ORDER BY through_date DESC, id DESC"));
}

QList<QVariantMap> WorkforceAssetService::disposals()
{
    return sql::select(_db(), QStringLiteral("SELECT d.*, a.asset_no, a.name AS asset_name, w.name AS wallet_name "
                                             "FROM fixed_asset_disposals d JOIN fixed_assets a ON a.id = d.asset_id "
                                             "LEFT JOIN wallets w ON w.id = d.wallet_id "
                                             "ORDER BY d.disposal_date DESC, d.id DESC"));
}

QVariantMap WorkforceAssetService::dashboard()
{
    // Pairs of result key and query, each query giving a single number. A new figure needs just
    // one more pair, as long as its query returns one numeric value that _number accepts. The sums
    // are wrapped in COALESCE because SUM over no rows is NULL.
    static const std::pair<const char *, const char *> figures[] = {
        {"active_employees", "SELECT COUNT(*) AS value FROM hr_employees WHERE status = 'active'"},
        {"pending_leave", "SELECT COUNT(*) AS value FROM hr_leave_requests WHERE status = 'pending'"},
        {"open_payroll", "SELECT COUNT(*) AS value FROM payroll_periods WHERE status NOT IN ('paid', 'voided')"},
        {"payroll_payable", "SELECT COALESCE(SUM(net_pay - paid_amount), 0) AS value FROM payroll_slips "
                            "WHERE status IN ('posted', 'partially_paid')"},
        {"advance_balance", "SELECT COALESCE(SUM(balance), 0) AS value FROM employee_advances "
                            "WHERE status IN ('disbursed', 'settled')"},
        {"active_assets", "SELECT COUNT(*) AS value FROM fixed_assets WHERE status IN ('active', 'fully_depreciated')"},
        {"asset_cost", "SELECT COALESCE(SUM(acquisition_cost), 0) AS value FROM fixed_assets WHERE status <> 'retired'"},
        {"asset_book_value", "SELECT COALESCE(SUM(acquisition_cost - accumulated_depreciation), 0) AS value "
                             "FROM fixed_assets WHERE status IN ('active', 'fully_depreciated')"},
        {"maintenance_due", "SELECT COUNT(*) AS value FROM fixed_asset_maintenance WHERE status = 'scheduled' "
                            "AND date(scheduled_date) <= date('now', '+30 days')"},
    };
    QVariantMap result;
    for (const auto &[key, query] : figures)
        result.insert(QString::fromLatin1(key), _number(sql::scalar(_db(), QString::fromLatin1(query))));
    return result;
}

// ---------------------------------------------------------------- departments, employees, advances

qint64 WorkforceAssetService::createDepartment(const QString &code, const QString &costCenter, const QString &name,
                                               const QString &note)
{
    // Forgets the warning of an earlier call, so that after this one a non-empty m_ledgerWarning
    // cannot be mistaken for its result. The other writing methods do the same.
    m_ledgerWarning.clear();
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Department code and name are required"));
    const QString now = core::nowIsoLocal();
    // The code is stored in upper case, so "hr" and "HR" are saved as the same text. A single
    // statement needs no transaction around it.
    sql::exec(_db(),
              QStringLiteral("INSERT INTO hr_departments(department_code, name, cost_center, note, created_at, "
                             "updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {code.trimmed().toUpper(), name.trimmed(), costCenter.trimmed(), note.trimmed(), now, now});
    return sql::lastInsertId(_db());
}

// Checks the employee's pay settings and stores the employee with a "created" event. The base
// salary, daily hours, overtime multiplier, currency and rate saved here are what calculatePayroll
// later works from or copies onto the slip.
qint64 WorkforceAssetService::createEmployee(const QString &actor, const QString &currency,
                                             std::optional<qint64> departmentId, const QString &employeeNo,
                                             const QString &employmentType, double baseSalary, double exchangeRate,
                                             double overtimeMultiplier, double standardDailyHours,
                                             const QString &fullName, const QDateTime &hireDate,
                                             const QString &jobTitle, const QString &phone, const QString &email,
                                             const QString &address, const QString &bankAccount,
                                             const QString &emergencyContact)
{
    m_ledgerWarning.clear();
    if (employeeNo.trimmed().isEmpty() || fullName.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Employee number and full name are required"));
    // A multiplier below 1 would pay overtime at less than the normal hour, and daily hours are
    // the divisor for the hourly rate in calculatePayroll. The checks that follow add upper
    // limits.
    if (baseSalary < 0 || standardDailyHours <= 0 || overtimeMultiplier < 1)
        throw ArgumentError(QStringLiteral("Employee salary or working-hour settings are invalid"));
    core::checkedNumber(core::fields::money(QStringLiteral("Base salary")), baseSalary);
    // A rate that is not above 0 is stored as 1 (below); one above 0 keeps to the rate limits.
    if (exchangeRate > 0)
        core::checkedNumber(core::fields::exchangeRate(), exchangeRate);
    core::checkedNumber({QStringLiteral("Daily hours"), 0, 24, true}, standardDailyHours);
    core::checkedNumber({QStringLiteral("Overtime multiplier"), 1, 100, false}, overtimeMultiplier);
    if (!oneOf(employmentType, {"full_time", "part_time", "contract", "temporary"}))
        throw ArgumentError(QStringLiteral("Employment type is invalid"));
    SQLite::Database &db = _db();
    // Employee and event are written together. The id must be read before _event runs, because the
    // event is an insert too and would change the last inserted id.
    return sql::transaction<qint64>(db, [&] {
        // Salary figures in the base currency carry rate 1, whatever rate the caller offers.
        const bool base = currency.trimmed().toUpper() == _baseCurrency(db).toUpper();
        // With a base currency salary an offered rate of 3.5 becomes 1. A foreign salary keeps
        // 3.5, and falls back to 1 when the rate is 0 or negative.
        const double rate = base || exchangeRate <= 0 ? 1.0 : exchangeRate;
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("INSERT INTO hr_employees(employee_no, department_id, full_name, phone, email, "
                                 "address, job_title, employment_type, hire_date, base_salary, standard_daily_hours, "
                                 "overtime_multiplier, currency, exchange_rate, bank_account, emergency_contact, "
                                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {employeeNo.trimmed().toUpper(), optionalId(departmentId), fullName.trimmed(), phone.trimmed(),
                   email.trimmed().toLower(), address.trimmed(), jobTitle.trimmed(), employmentType, _day(hireDate),
                   baseSalary, standardDailyHours, overtimeMultiplier, currency, rate, bankAccount.trimmed(),
                   emergencyContact.trimmed(), now, now});
        const qint64 id = sql::lastInsertId(db);
        _event(db, QStringLiteral("created"), id, QStringLiteral("employee"), actor, {}, {}, QStringLiteral("active"));
        return id;
    });
}

// Pays an advance out of a wallet and opens a debt that payroll takes back in installments. The
// steps are approval, open accounting date, funds, number, advance row, wallet movement, event and
// the postable check, and after the transaction the ledger. calculatePayroll later plans the
// repayments, and postPayroll books them.
qint64 WorkforceAssetService::disburseAdvance(const QString &actor, const QDateTime &date, qint64 employeeId,
                                              const QString &reason, qint64 walletId, double amount,
                                              double installment, const ManagerCheck &check)
{
    // The form !(x > 0) also refuses NaN, for which x <= 0 would be false. An installment equal to
    // the amount is allowed and means repayment in one go.
    if (!(amount > 0) || !(installment > 0) || installment > amount)
        throw ArgumentError(QStringLiteral("Advance and installment amounts are invalid"));
    m_database._requireManagerApproval(check);
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    const qint64 id = sql::transaction<qint64>(db, [&] {
        DatabaseService::_assertAccountingDateOpen(db, date);
        // Has to run before the movement is written, since the balance is summed from the
        // movements and would otherwise already include this payout.
        _requireFunds(db, walletId, amount, "Wallet balance is insufficient for the employee advance");
        const QString currency = _baseCurrency(db);
        const QString number = _nextNumber(db, QStringLiteral("ADV"), QStringLiteral("employee_advance"));
        const QString now = core::nowIsoLocal();
        // The amount is bound twice, as the sum paid and as the opening balance still owed. The
        // rate is fixed at 1 because _requireFunds has just made sure that the wallet is in the
        // base currency. Status 'disbursed' is what calculatePayroll looks for when it plans
        // repayments.
        sql::exec(db,
                  QStringLiteral("INSERT INTO employee_advances(advance_no, employee_id, request_date, amount, "
                                 "balance, installment_amount, status, wallet_id, currency, exchange_rate, reason, "
                                 "approved_by, approved_at, disbursed_at, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'disbursed', ?, ?, 1, ?, ?, ?, ?, ?)"),
                  {number, employeeId, _day(date), amount, amount, installment, walletId, currency, reason.trimmed(),
                   actor.trimmed(), now, iso(date), now});
        const qint64 advanceId = sql::lastInsertId(db);
        _walletTransaction(db, iso(date), reason, number, ZeltoStoredWords::word::employeeAdvance, -amount,
                           QStringLiteral("employee_advance"), walletId, currency, 1);
        _event(db, QStringLiteral("disbursed"), advanceId, QStringLiteral("advance"), actor, reason, {},
               QStringLiteral("disbursed"), {{QStringLiteral("amount"), amount}, {QStringLiteral("wallet_id"), walletId}});
        // Asked while the transaction is still open and after the advance and its wallet movement
        // exist, so the check sees the finished document.
        DatabaseService::_assertPostable(db, QStringLiteral("employee_advance"), advanceId);
        return advanceId;
    });
    // Placed after the transaction, so the ledger is brought up to date from the stored advance.
    _syncLedger();
    return id;
}

// ---------------------------------------------------------------- attendance and leave

qint64 WorkforceAssetService::recordAttendance(qint64 employeeId, const QDateTime &date, const QString &status,
                                               std::optional<double> regularHours,
                                               std::optional<double> overtimeHours, const QString &note,
                                               const QString &actor)
{
    m_ledgerWarning.clear();
    if (!oneOf(status, {"present", "absent", "paid_leave", "unpaid_leave", "holiday", "day_off"}))
        throw ArgumentError(QStringLiteral("Attendance status is invalid"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QVariant employeeStatus =
            sql::scalar(db, QStringLiteral("SELECT status FROM hr_employees WHERE id = ?"), {employeeId});
        // An unknown employee gives an invalid value and is refused along with a terminated one.
        // Other statuses are let through.
        if (!employeeStatus.isValid() || employeeStatus.toString() == QLatin1String("terminated"))
            throw StateError(QStringLiteral("An active employee is required"));
        // Hours left out are stored as 0; nothing is derived from the status or from the
        // employee's standard day.
        const double regular = regularHours.value_or(0);
        const double overtime = overtimeHours.value_or(0);
        if (regular < 0 || overtime < 0)
            throw ArgumentError(QStringLiteral("Attendance hours cannot be negative"));
        core::checkedNumber(core::fields::dayHours(QStringLiteral("Regular hours")), regular);
        core::checkedNumber(core::fields::dayHours(QStringLiteral("Overtime hours")), overtime);
        // The two figures may each be acceptable while their sum is not: 16 regular with 8
        // overtime hours passes, 16 with 9 is refused.
        if (regular + overtime > 24)
            throw ArgumentError(QStringLiteral("Attendance hours cannot exceed 24 in one day"));
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("INSERT INTO hr_attendance(employee_id, attendance_date, status, check_in, check_out, "
                                 "regular_hours, overtime_hours, note, created_by, created_at, updated_at) "
                                 "VALUES (?, ?, ?, '', '', ?, ?, ?, ?, ?, ?)"),
                  {employeeId, _day(date), status, regular, overtime, note.trimmed(), actor.trimmed(), now, now});
        const qint64 id = sql::lastInsertId(db);
        _event(db, QStringLiteral("recorded"), id, QStringLiteral("attendance"), actor, {}, {}, status);
        return id;
    });
}

// Stores a leave request as pending. It has no effect on pay until decideLeave approves it, and
// then only if its type is unpaid. The dates are compared by day, so start and end may lie on the
// same day at any time.
qint64 WorkforceAssetService::requestLeave(qint64 employeeId, const QString &leaveType, const QDateTime &start,
                                           const QDateTime &end, const QString &reason)
{
    m_ledgerWarning.clear();
    if (end.date() < start.date())
        throw ArgumentError(QStringLiteral("Leave dates are invalid"));
    if (!oneOf(leaveType, {"annual", "sick", "unpaid", "maternity", "bereavement", "other"}))
        throw ArgumentError(QStringLiteral("Leave type is invalid"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QString number = _nextNumber(db, QStringLiteral("LEV"), QStringLiteral("leave"));
        // A request that covers just the weekend, such as Friday to Saturday, has no workdays but
        // is still recorded as one day. Payroll does not read this figure: calculatePayroll counts
        // the workdays again from the dates, within its own period.
        const int days = std::max(1, _workdays(start.date(), end.date()));
        sql::exec(db,
                  QStringLiteral("INSERT INTO hr_leave_requests(leave_no, employee_id, leave_type, start_date, "
                                 "end_date, days, status, reason, requested_at) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?)"),
                  {number, employeeId, leaveType, _day(start), _day(end), static_cast<double>(days), reason.trimmed(),
                   core::nowIsoLocal()});
        const qint64 id = sql::lastInsertId(db);
        _event(db, QStringLiteral("requested"), id, QStringLiteral("leave"), {}, reason, {}, QStringLiteral("pending"));
        return id;
    });
}

// Settles a pending request once; an approved or rejected one cannot be decided again here. An
// approver name is needed for a rejection as well.
void WorkforceAssetService::decideLeave(qint64 leaveId, bool approve, const QString &note, const QString &actor)
{
    m_ledgerWarning.clear();
    if (actor.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Approver name is required"));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // The status is read inside the transaction that changes it, so the test and the update
        // work on the same state. The value is used again as the from-status of the event.
        const QVariant status =
            sql::scalar(db, QStringLiteral("SELECT status FROM hr_leave_requests WHERE id = ?"), {leaveId});
        if (!status.isValid())
            throw StateError(QStringLiteral("Leave request was not found"));
        if (status.toString() != QLatin1String("pending"))
            throw StateError(QStringLiteral("Only a pending leave request can be decided"));
        const QString next = approve ? QStringLiteral("approved") : QStringLiteral("rejected");
        sql::exec(db,
                  QStringLiteral("UPDATE hr_leave_requests SET status = ?, decision_note = ?, decided_at = ?, "
                                 "decided_by = ? WHERE id = ?"),
                  {next, note.trimmed(), core::nowIsoLocal(), actor.trimmed(), leaveId});
        _event(db, next, leaveId, QStringLiteral("leave"), actor, note, status.toString(), next);
    });
}

// ---------------------------------------------------------------- payroll components and periods

qint64 WorkforceAssetService::createPayrollComponent(const QString &code, const QString &name,
                                                     const QString &componentType, const QString &calculationType,
                                                     double defaultValue)
{
    m_ledgerWarning.clear();
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty() || defaultValue < 0)
        throw ArgumentError(QStringLiteral("Payroll component values are invalid"));
    if (!oneOf(componentType, {"allowance", "deduction", "employer_cost"}))
        throw ArgumentError(QStringLiteral("Payroll component type is invalid"));
    if (!oneOf(calculationType, {"fixed", "percent_base"}))
        throw ArgumentError(QStringLiteral("Payroll calculation type is invalid"));
    sql::exec(_db(),
              QStringLiteral("INSERT INTO payroll_components(component_code, name, component_type, calculation_type, "
                             "default_value, is_taxable, created_at) VALUES (?, ?, ?, ?, ?, 0, ?)"),
              {code.trimmed().toUpper(), name.trimmed(), componentType, calculationType, defaultValue,
               core::nowIsoLocal()});
    return sql::lastInsertId(_db());
}

// Links a component to an employee from a given day, with no end date. A value of 0 is allowed and
// has a meaning: calculatePayroll then uses the component's default value.
qint64 WorkforceAssetService::assignPayrollComponent(qint64 employeeId, qint64 componentId, double value,
                                                     const QDateTime &from)
{
    m_ledgerWarning.clear();
    if (value < 0)
        throw ArgumentError(QStringLiteral("Employee payroll component is invalid"));
    sql::exec(_db(),
              QStringLiteral("INSERT INTO employee_payroll_components(employee_id, component_id, value, "
                             "effective_from, effective_to, note) VALUES (?, ?, ?, ?, NULL, '')"),
              {employeeId, componentId, value, _day(from)});
    return sql::lastInsertId(_db());
}

// Opens a payroll period under its own number. Periods that are not voided may not share a day, so
// a day's attendance falls into one period at most and is not paid or cut twice.
qint64 WorkforceAssetService::createPayrollPeriod(const QString &title, const QDateTime &start, const QDateTime &end,
                                                  const std::optional<QDateTime> &payDate, const QString &actor)
{
    m_ledgerWarning.clear();
    if (title.trimmed().isEmpty() || end.date() < start.date())
        throw ArgumentError(QStringLiteral("Payroll title and dates are required"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        // Two ranges overlap when each begins no later than the other ends. With March already
        // stored, a period from 31 March to 30 April is refused and one from 1 April is accepted.
        // The order of the bound values matters: the new end goes with the stored start.
        const QVariant overlap = sql::scalar(
            db,
            QStringLiteral("SELECT id FROM payroll_periods WHERE status <> 'voided' AND date(start_date) <= date(?) "
                           "AND date(end_date) >= date(?) LIMIT 1"),
            {_day(end), _day(start)});
        if (overlap.isValid())
            throw StateError(QStringLiteral("Payroll period overlaps an existing period"));
        const QString number = _nextNumber(db, QStringLiteral("PAY"), QStringLiteral("payroll_period"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO payroll_periods(period_no, title, start_date, end_date, pay_date, "
                                 "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {number, title.trimmed(), _day(start), _day(end), payDate ? _day(*payDate) : QString(),
                   actor.trimmed(), core::nowIsoLocal()});
        const qint64 id = sql::lastInsertId(db);
        _event(db, QStringLiteral("created"), id, QStringLiteral("payroll_period"), actor, {}, {},
               QStringLiteral("draft"));
        return id;
    });
}

// ---------------------------------------------------------------- payroll calculation

void WorkforceAssetService::calculatePayroll(qint64 periodId, const QString &actor)
{
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QVariantMap period =
            sql::selectOne(db, QStringLiteral("SELECT * FROM payroll_periods WHERE id = ?"), {periodId});
        if (period.isEmpty())
            throw StateError(QStringLiteral("Payroll period was not found"));
        const QString before = period.value(QStringLiteral("status")).toString();
        if (before != QLatin1String("draft") && before != QLatin1String("calculated"))
            throw StateError(QStringLiteral("Only draft or calculated payroll can be recalculated"));
        const QDate start = _date(period.value(QStringLiteral("start_date")));
        const QDate end = _date(period.value(QStringLiteral("end_date")));
        // This is the divisor of the daily rate, so it is held at 1 or more even for a period that
        // consists of weekend days alone.
        const int workdays = std::max(1, _workdays(start, end));
        // A second guard beside the period's status: one slip beyond 'calculated' stops the work
        // before the delete below could remove an approved or paid slip.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM payroll_slips WHERE payroll_period_id = ? "
                                       "AND status <> 'calculated' LIMIT 1"),
                        {periodId})
                .isValid())
            throw StateError(QStringLiteral("Approved payroll slips cannot be recalculated"));
        // Old slips are removed so that a repeated calculation leaves one slip per employee. The
        // new ones draw fresh numbers, so a slip number can change between two calculations.
        sql::exec(db, QStringLiteral("DELETE FROM payroll_slips WHERE payroll_period_id = ?"), {periodId});

        // Takes active staff hired by the last day and not terminated before the first. The
        // termination date may be NULL or empty text, and both count as not terminated. The end is
        // bound first to match the hire date test.
        const QList<QVariantMap> staff = sql::select(
            db,
            QStringLiteral("SELECT * FROM hr_employees WHERE status = 'active' AND date(hire_date) <= date(?) "
                           "AND (termination_date IS NULL OR termination_date = '' "
                           "OR date(termination_date) >= date(?)) ORDER BY employee_no"),
            {_day(end), _day(start)});
        if (staff.isEmpty())
            throw StateError(QStringLiteral("No active employees are eligible for this payroll period"));

        double grossTotal = 0, deductionTotal = 0, employerTotal = 0, netTotal = 0;
        const QString now = core::nowIsoLocal();
        for (const QVariantMap &employee : staff) {
            const qint64 employeeId = employee.value(QStringLiteral("id")).toLongLong();
            // In SQLite a comparison yields 1 or 0, so SUM(status = 'absent') counts the matching
            // rows. An employee without attendance rows gets three zeros through COALESCE, which
            // means no cut: missing rows are not treated as absence.
            const QVariantMap counts = sql::selectOne(
                db,
                QStringLiteral("SELECT COALESCE(SUM(status = 'absent'), 0) AS absent, "
                               "COALESCE(SUM(status = 'unpaid_leave'), 0) AS unpaid, "
                               "COALESCE(SUM(overtime_hours), 0) AS overtime FROM hr_attendance "
                               "WHERE employee_id = ? AND date(attendance_date) BETWEEN date(?) AND date(?)"),
                {employeeId, _day(start), _day(end)});
            const double absent = _number(counts.value(QStringLiteral("absent")));
            const double unpaidRows = _number(counts.value(QStringLiteral("unpaid")));
            const double overtimeHours = _number(counts.value(QStringLiteral("overtime")));
            double unpaidLeave = 0;
            // Collects the approved unpaid leave that touches the period, including leave that
            // began before it or ends after it.
            for (const QVariantMap &leave :
                 sql::select(db,
                             QStringLiteral("SELECT start_date, end_date FROM hr_leave_requests WHERE employee_id = ? "
                                            "AND status = 'approved' AND leave_type = 'unpaid' "
                                            "AND date(start_date) <= date(?) AND date(end_date) >= date(?)"),
                             {employeeId, _day(end), _day(start)})) {
                // Cuts the leave to the period before counting. Leave from 28 March to 3 April
                // 2024 counts in the March payroll from the 28th to the 31st, which is two
                // workdays, Thursday and Sunday; the remaining days fall to the next period.
                const QDate from = std::max(_date(leave.value(QStringLiteral("start_date"))), start);
                const QDate to = std::min(_date(leave.value(QStringLiteral("end_date"))), end);
                unpaidLeave += _workdays(from, to);
            }
            // The same day off can appear both as an attendance row and in a leave request. Taking
            // the larger figure avoids charging it twice: one row and two days of leave give 2,
            // not 3.
            const double unpaid = std::max(unpaidRows, unpaidLeave);
            const double base = _number(employee.value(QStringLiteral("base_salary")));
            // Running example: a base of 2100 over 21 workdays gives a daily rate of 100. Two days
            // of absence then cost 200, one unpaid day costs 100, and 1800 remains payable.
            const double daily = base / workdays;
            // The cuts are capped in turn, absence by the base and unpaid leave by what absence
            // has left. With 25 days of absence at 100 on a base of 2100, absence takes all 2100,
            // unpaid leave takes 0 and the payable base is 0, never negative.
            const double absence = std::min(base, daily * absent);
            const double unpaidCut = std::min(std::max(base - absence, 0.0), daily * unpaid);
            const double payable = std::max(base - absence - unpaidCut, 0.0);
            const double hours = _number(employee.value(QStringLiteral("standard_daily_hours")));
            // Without standard hours there is nothing to divide by, and overtime is then worth 0.
            // In the running example 8 hours a day give 12.5 an hour, and 4 hours of overtime at
            // 1.5 give 75. The rate comes from the full base, so absence does not lower it.
            const double hourly = hours > 0 ? daily / hours : 0;
            const double multiplier = _number(employee.value(QStringLiteral("overtime_multiplier")));
            const double overtime = overtimeHours * hourly * multiplier;

            // One slip line, held in memory until the slip row exists and has an id. The effect
            // says on which side the line stands. sourceId means different things by type: for a
            // component it is the assignment, for an advance it is the advance id that postPayroll
            // uses to book the repayment.
            struct Line
            {
                QVariant componentId;
                QString type, description;
                double quantity, rate, amount;
                QString effect;
                QVariant sourceId;
            };
            QList<Line> lines;
            // The amount is what remains after absence and unpaid leave, while the rate shows the
            // full base. The two adjustment lines below therefore explain a cut already made and
            // are not added to the deductions total; adding them would take the money off twice.
            lines.append({{}, QStringLiteral("base"), QStringLiteral("Payable base salary"), 1, base, payable,
                          QStringLiteral("earning"), {}});
            if (absence > kTolerance)
                lines.append({{}, QStringLiteral("absence"), QStringLiteral("Absence adjustment"), absent, daily,
                              absence, QStringLiteral("deduction"), {}});
            if (unpaidCut > kTolerance)
                lines.append({{}, QStringLiteral("unpaid_leave"), QStringLiteral("Unpaid leave adjustment"), unpaid,
                              daily, unpaidCut, QStringLiteral("deduction"), {}});
            if (overtime > kTolerance)
                lines.append({{}, QStringLiteral("overtime"), QStringLiteral("Overtime"), overtimeHours,
                              hourly * multiplier, overtime, QStringLiteral("earning"), {}});

            double allowances = 0, deductions = 0, employerCost = 0;
            // Picks active assignments of active components that are in force on at least one day
            // of the period. The amount is not reduced when the assignment covers just part of it.
            // A missing end date may be NULL or empty text.
            for (const QVariantMap &item : sql::select(
                     db,
                     QStringLiteral("SELECT a.id AS assignment_id, a.value, c.id AS component_id, c.name, "
                                    "c.component_type, c.calculation_type, c.default_value "
                                    "FROM employee_payroll_components a JOIN payroll_components c ON c.id = a.component_id "
                                    "WHERE a.employee_id = ? AND a.is_active = 1 AND c.is_active = 1 "
                                    "AND date(a.effective_from) <= date(?) AND (a.effective_to IS NULL "
                                    "OR a.effective_to = '' OR date(a.effective_to) >= date(?)) "
                                    "ORDER BY c.component_type, c.component_code"),
                     {employeeId, _day(end), _day(start)})) {
                const double assigned = _number(item.value(QStringLiteral("value")));
                // The employee's own value wins when it is above 0; otherwise the component's
                // default applies. Assigning 0 thus cannot switch a component off.
                const double value = assigned > 0 ? assigned : _number(item.value(QStringLiteral("default_value")));
                const QString type = item.value(QStringLiteral("component_type")).toString();
                // The percentage is taken of the payable base, so it shrinks with absence and does
                // not include overtime. 10 percent of 1800 gives 180, not the 210 that the full
                // base would give.
                const double amount =
                    item.value(QStringLiteral("calculation_type")).toString() == QLatin1String("percent_base")
                        ? payable * value / 100
                        : value;
                // Deduction is the starting value, so a component of any type other than the two
                // tested below lowers the pay. An employer cost is recorded and totalled but
                // enters neither gross nor net.
                QString effect = QStringLiteral("deduction");
                if (type == QLatin1String("allowance")) {
                    allowances += amount;
                    effect = QStringLiteral("earning");
                } else if (type == QLatin1String("employer_cost")) {
                    employerCost += amount;
                    effect = QStringLiteral("employer_cost");
                } else {
                    deductions += amount;
                }
                lines.append({item.value(QStringLiteral("component_id")), type, item.value(QStringLiteral("name")).toString(),
                              1, value, amount, effect, item.value(QStringLiteral("assignment_id"))});
            }
            const double gross = payable + overtime + allowances;
            // What is left for advances once the other deductions are covered, so an advance can
            // never push the net below zero. In the example gross is 1800 + 75 + 180 = 2055, and
            // deductions of 55 leave room for 2000.
            double room = std::max(gross - deductions, 0.0);
            double advanceTotal = 0;
            // Open advances are served in order of request date, the oldest first, until the room
            // is used up. The stored balances do not change here; the lines are a plan that
            // postPayroll checks against the balances of that moment.
            for (const QVariantMap &advance :
                 sql::select(db,
                             QStringLiteral("SELECT id, advance_no, balance, installment_amount FROM employee_advances "
                                            "WHERE employee_id = ? AND status = 'disbursed' AND balance > 0.0001 "
                                            "ORDER BY request_date, id"),
                             {employeeId})) {
                if (room <= kTolerance)
                    break;
                // The smallest of the agreed installment, the remaining debt and the room. With an
                // installment of 300 and a debt of 500 it is 300; if the room were 200, it would
                // be 200 and the rest would stay owed.
                const double repay = std::min({_number(advance.value(QStringLiteral("installment_amount"))),
                                               _number(advance.value(QStringLiteral("balance"))), room});
                if (repay <= kTolerance)
                    continue;
                lines.append({{}, QStringLiteral("advance"),
                              QStringLiteral("Advance ") + advance.value(QStringLiteral("advance_no")).toString(), 1,
                              repay, repay, QStringLiteral("deduction"), advance.value(QStringLiteral("id"))});
                room -= repay;
                advanceTotal += repay;
            }
            // The components alone may exceed the gross, so the total is capped: a gross of 500
            // with deductions of 600 stores 500 and a net of 0. In the running example 55 + 300 =
            // 355 leaves a net of 1700.
            const double deductionSum = std::min(gross, deductions + advanceTotal);
            const double net = std::max(gross - deductionSum, 0.0);

            const QString number = _nextNumber(db, QStringLiteral("PSL"), QStringLiteral("payroll_slip"));
            // Number, name, currency and rate are copied from the employee, so the slip keeps them
            // when the employee record changes later. work_days is what remains after absence and
            // unpaid days: 21 - 2 - 1 = 18. deduction_total already contains the advances, and
            // advance_deduction states that share separately.
            sql::exec(db,
                      QStringLiteral("INSERT INTO payroll_slips(slip_no, payroll_period_id, employee_id, employee_no, "
                                     "employee_name, base_salary, payable_base, work_days, absent_days, "
                                     "unpaid_leave_days, overtime_hours, overtime_amount, allowance_total, "
                                     "deduction_total, advance_deduction, employer_cost_total, gross_pay, net_pay, "
                                     "currency, exchange_rate, created_at, updated_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {number, periodId, employeeId, employee.value(QStringLiteral("employee_no")),
                       employee.value(QStringLiteral("full_name")), base, payable, workdays - absent - unpaid, absent,
                       unpaid, overtimeHours, overtime, allowances, deductionSum, advanceTotal, employerCost, gross,
                       net, employee.value(QStringLiteral("currency")), employee.value(QStringLiteral("exchange_rate")),
                       now, now});
            // Read before the lines are inserted, since each insert replaces the last inserted id.
            const qint64 slipId = sql::lastInsertId(db);
            for (const Line &line : lines)
                sql::exec(db,
                          QStringLiteral("INSERT INTO payroll_slip_lines(payroll_slip_id, component_id, line_type, "
                                         "description, quantity, rate, amount, effect, source_id) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {slipId, line.componentId, line.type, line.description, line.quantity, line.rate,
                           line.amount, line.effect, line.sourceId});
            grossTotal += gross;
            deductionTotal += deductionSum;
            employerTotal += employerCost;
            netTotal += net;
        }
        // The totals are sums of the slip figures gathered in the loop, in whatever currency each
        // slip carries. Writing the status here makes the period ready for approvePayroll.
        sql::exec(db,
                  QStringLiteral("UPDATE payroll_periods SET status = 'calculated', gross_total = ?, deduction_total = ?, "
                                 "employer_cost_total = ?, net_total = ?, calculated_at = ? WHERE id = ?"),
                  {grossTotal, deductionTotal, employerTotal, netTotal, now, periodId});
        // The from-status tells a first calculation (draft) from a repeated one (calculated).
        _event(db, QStringLiteral("calculated"), periodId, QStringLiteral("payroll_period"), actor, {}, before,
               QStringLiteral("calculated"),
               {{QStringLiteral("employees"), static_cast<qint64>(staff.size())},
                {QStringLiteral("gross"), grossTotal},
                {QStringLiteral("deductions"), deductionTotal},
                {QStringLiteral("net"), netTotal}});
    });
}

// ---------------------------------------------------------------- approval, posting, payment

void WorkforceAssetService::approvePayroll(qint64 periodId, const QString &approver, const ManagerCheck &check)
{
    m_ledgerWarning.clear();
    if (approver.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Approver name is required"));
    m_database._requireManagerApproval(check);
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QString now = core::nowIsoLocal();
        // The condition on the status makes the test and the change one statement. A changed-row
        // count other than 1 means that the period is unknown or in another status, and the throw
        // stops before the slips are touched.
        if (sql::exec(db,
                      QStringLiteral("UPDATE payroll_periods SET status = 'approved', approved_by = ?, approved_at = ? "
                                     "WHERE id = ? AND status = 'calculated'"),
                      {approver.trimmed(), now, periodId})
            != 1)
            throw StateError(QStringLiteral("Only calculated payroll can be approved"));
        sql::exec(db,
                  QStringLiteral("UPDATE payroll_slips SET status = 'approved', updated_at = ? "
                                 "WHERE payroll_period_id = ? AND status = 'calculated'"),
                  {now, periodId});
        _event(db, QStringLiteral("approved"), periodId, QStringLiteral("payroll_period"), approver, {},
               QStringLiteral("calculated"), QStringLiteral("approved"));
    });
}

// Makes approved payroll final: it books the planned advance repayments, marks slips and period as
// posted and brings the ledger up to date. No wallet is touched; the net pay becomes due and is
// paid through payPayrollSlip.
void WorkforceAssetService::postPayroll(qint64 periodId, const QString &actor, const ManagerCheck &check)
{
    m_database._requireManagerApproval(check);
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QVariant status =
            sql::scalar(db, QStringLiteral("SELECT status FROM payroll_periods WHERE id = ?"), {periodId});
        if (!status.isValid() || status.toString() != QLatin1String("approved"))
            throw StateError(QStringLiteral("Only approved payroll can be posted"));
        const QString now = core::nowIsoLocal();
        // Reads back the advance lines that calculatePayroll stored, with the advance id in
        // source_id. Other line types need no action at posting.
        for (const QVariantMap &line : sql::select(
                 db,
                 QStringLiteral("SELECT l.source_id, l.amount, s.id AS slip_id, s.slip_no FROM payroll_slip_lines l "
                                "JOIN payroll_slips s ON s.id = l.payroll_slip_id "
                                "WHERE s.payroll_period_id = ? AND l.line_type = 'advance'"),
                 {periodId})) {
            const double amount = _number(line.value(QStringLiteral("amount")));
            // Read anew for each line, so a second line on the same advance would see the balance
            // left by the first.
            const QVariantMap advance =
                sql::selectOne(db, QStringLiteral("SELECT status, balance, repaid_amount FROM employee_advances WHERE id = ?"),
                               {line.value(QStringLiteral("source_id"))});
            // Guards against a plan that no longer fits: the advance is gone, is no longer
            // disbursed or owes less than the line takes. One such line stops the posting of the
            // whole period. Getting out of it means reopening the payroll and calculating it
            // again.
            if (advance.isEmpty() || advance.value(QStringLiteral("status")).toString() != QLatin1String("disbursed")
                || amount > _number(advance.value(QStringLiteral("balance"))) + kTolerance)
                throw StateError(
                    QStringLiteral("An employee advance changed after payroll calculation; recalculate payroll"));
            // The tolerance above lets the repayment exceed the debt by a hair, and the max keeps
            // that from leaving a negative balance. A debt of 500 less 300 stays disbursed with
            // 200; a repayment of 500 leaves 0 and settles it, so later payrolls skip it.
            const double balance = std::max(0.0, _number(advance.value(QStringLiteral("balance"))) - amount);
            sql::exec(db,
                      QStringLiteral("UPDATE employee_advances SET repaid_amount = repaid_amount + ?, balance = ?, "
                                     "status = ? WHERE id = ?"),
                      {amount, balance, balance > kTolerance ? QStringLiteral("disbursed") : QStringLiteral("settled"),
                       line.value(QStringLiteral("source_id"))});
            // One row per repayment, tied to both the advance and the slip, so the reduced balance
            // can be traced to the payroll behind it.
            sql::exec(db,
                      QStringLiteral("INSERT INTO employee_advance_repayments(advance_id, payroll_slip_id, "
                                     "repayment_date, amount, repayment_type, reference, created_at) "
                                     "VALUES (?, ?, ?, ?, 'payroll', ?, ?)"),
                      {line.value(QStringLiteral("source_id")), line.value(QStringLiteral("slip_id")), now, amount,
                       line.value(QStringLiteral("slip_no")), now});
        }
        sql::exec(db,
                  QStringLiteral("UPDATE payroll_slips SET status = 'posted', updated_at = ? "
                                 "WHERE payroll_period_id = ? AND status = 'approved'"),
                  {now, periodId});
        sql::exec(db,
                  QStringLiteral("UPDATE payroll_periods SET status = 'posted', posted_at = ? "
                                 "WHERE id = ? AND status = 'approved'"),
                  {now, periodId});
        // Runs after the statuses are set, so each slip is checked in the state in which it will
        // be posted, and before the transaction ends.
        for (const QVariantMap &slip :
             sql::select(db, QStringLiteral("SELECT id FROM payroll_slips WHERE payroll_period_id = ?"), {periodId}))
            DatabaseService::_assertPostable(db, QStringLiteral("payroll_slip"),
                                             slip.value(QStringLiteral("id")).toLongLong());
        _event(db, QStringLiteral("posted"), periodId, QStringLiteral("payroll_period"), actor, {},
               QStringLiteral("approved"), QStringLiteral("posted"));
    });
    _syncLedger();
}

// Takes an approved period back to calculated so that calculatePayroll accepts it again. This is
// the way out when an advance or an attendance row changed after approval. A posted period cannot
// be reopened here, because its repayments are already booked.
void WorkforceAssetService::reopenPayroll(qint64 periodId, const QString &actor, const ManagerCheck &check)
{
    m_ledgerWarning.clear();
    m_database._requireManagerApproval(check);
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        // The approval is erased together with the status, so a recalculated period does not carry
        // the name and time of the earlier approval.
        if (sql::exec(db,
                      QStringLiteral("UPDATE payroll_periods SET status = 'calculated', approved_by = '', "
                                     "approved_at = NULL WHERE id = ? AND status = 'approved'"),
                      {periodId})
            != 1)
            throw StateError(QStringLiteral("Only approved payroll can be reopened"));
        // The slips follow their period back; the status guard lets them only while it is calculated.
        sql::exec(db,
                  QStringLiteral("UPDATE payroll_slips SET status = 'calculated', updated_at = ? "
                                 "WHERE payroll_period_id = ? AND status = 'approved'"),
                  {core::nowIsoLocal(), periodId});
        _event(db, QStringLiteral("reopened"), periodId, QStringLiteral("payroll_period"), actor, {},
               QStringLiteral("approved"), QStringLiteral("calculated"));
    });
}

// Pays all or part of a posted slip from a wallet and keeps three figures in step: the amount paid
// on the slip, the total paid on the period and the wallet's movements. It can be called
// repeatedly until the slip is covered.
void WorkforceAssetService::payPayrollSlip(qint64 slipId, qint64 walletId, double amount, const QDateTime &date,
                                           const QString &reference, const QString &note, const QString &actor,
                                           const ManagerCheck &check)
{
    if (!(amount > 0))
        throw ArgumentError(QStringLiteral("Payroll payment must be positive"));
    m_database._requireManagerApproval(check);
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        DatabaseService::_assertAccountingDateOpen(db, date);
        const QVariantMap slip = sql::selectOne(db, QStringLiteral("SELECT * FROM payroll_slips WHERE id = ?"), {slipId});
        if (slip.isEmpty())
            throw StateError(QStringLiteral("Payroll slip was not found"));
        const QString before = slip.value(QStringLiteral("status")).toString();
        if (before != QLatin1String("posted") && before != QLatin1String("partially_paid"))
            throw StateError(QStringLiteral("Only posted payroll can be paid"));
        const double net = _number(slip.value(QStringLiteral("net_pay")));
        const double paid = _number(slip.value(QStringLiteral("paid_amount")));
        // The limit is what is still due, not the whole net. With a net of 1700 and 1000 paid, 700
        // is accepted and 800 is refused.
        if (amount > net - paid + kTolerance)
            throw StateError(QStringLiteral("Payment is greater than payroll due"));
        _requireFunds(db, walletId, amount, "Wallet balance is insufficient for payroll payment");
        const QString number = _nextNumber(db, QStringLiteral("PPM"), QStringLiteral("payroll_payment"));
        // The payment takes its currency and rate from the slip. The base currency stands in when
        // the slip has none.
        QString currency = slip.value(QStringLiteral("currency")).toString();
        if (currency.isEmpty())
            currency = _baseCurrency(db);
        const double rate = _number(slip.value(QStringLiteral("exchange_rate")));
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("INSERT INTO payroll_payments(payment_no, payroll_slip_id, wallet_id, payment_date, "
                                 "amount, currency, exchange_rate, reference, note, created_by, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {number, slipId, walletId, iso(date), amount, currency, rate, reference.trimmed(), note.trimmed(),
                   actor.trimmed(), now});
        const qint64 paymentId = sql::lastInsertId(db);
        const double newPaid = paid + amount;
        // The tolerance lets a slip close even when the sum of part payments misses the net by a
        // rounding remainder. After 1000 of 1700, a payment of 500 leaves it partially_paid and
        // one of 700 makes it paid.
        const QString after = newPaid + kTolerance >= net ? QStringLiteral("paid") : QStringLiteral("partially_paid");
        sql::exec(db, QStringLiteral("UPDATE payroll_slips SET paid_amount = ?, status = ?, updated_at = ? WHERE id = ?"),
                  {newPaid, after, now, slipId});
        _walletTransaction(db, iso(date), note, number,
                           ZeltoStoredWords::word::payrollPayment + QStringLiteral(" • ") + slip.value(QStringLiteral("employee_name")).toString(),
                           -amount, QStringLiteral("payroll_payment"), walletId, currency, rate);
        const qint64 periodId = slip.value(QStringLiteral("payroll_period_id")).toLongLong();
        // Must follow the update of the slip, since the sums are read back from the slips and have
        // to include this payment. Recomputing the total, rather than adding to the old one, keeps
        // it equal to its slips. Voided slips count neither as due nor as paid.
        const QVariantMap sums = sql::selectOne(
            db,
            QStringLiteral("SELECT COALESCE(SUM(net_pay - paid_amount), 0) AS due, COALESCE(SUM(paid_amount), 0) AS paid "
                           "FROM payroll_slips WHERE payroll_period_id = ? AND status <> 'voided'"),
            {periodId});
        sql::exec(db, QStringLiteral("UPDATE payroll_periods SET paid_total = ? WHERE id = ?"),
                  {_number(sums.value(QStringLiteral("paid"))), periodId});
        // The period turns to paid with the payment that clears its last slip. Until then its
        // status is left as it was, and just paid_total moves.
        if (_number(sums.value(QStringLiteral("due"))) <= kTolerance)
            sql::exec(db, QStringLiteral("UPDATE payroll_periods SET status = 'paid', paid_at = ? WHERE id = ?"),
                      {now, periodId});
        DatabaseService::_assertPostable(db, QStringLiteral("payroll_payment"), paymentId);
        _event(db, QStringLiteral("paid"), slipId, QStringLiteral("payroll_slip"), actor, {}, before, after,
               {{QStringLiteral("amount"), amount}, {QStringLiteral("wallet_id"), walletId}});
    });
    _syncLedger();
}

// Gathers what is needed to show one slip: the slip with its period and employee data, its lines
// and its payments, under the keys slip, lines and payments. Lines come ordered by effect and
// payments by date, the order that WorkforceAssetPdfService::buildPayslip expects.
QVariantMap WorkforceAssetService::payrollSlipDetails(qint64 slipId)
{
    SQLite::Database &db = _db();
    // Name and number come from the slip as saved at calculation, while department and job title
    // are read from the present employee record and may have changed since. A missing pay date or
    // department becomes empty text.
    const QVariantMap slip = sql::selectOne(
        db,
        QStringLiteral("SELECT s.id, s.slip_no, s.payroll_period_id, s.employee_id, s.employee_no, s.employee_name, "
                       "s.base_salary, s.payable_base, s.work_days, s.absent_days, s.unpaid_leave_days, "
                       "s.overtime_hours, s.overtime_amount, s.allowance_total, s.deduction_total, "
                       "s.advance_deduction, s.employer_cost_total, s.gross_pay, s.net_pay, s.paid_amount, s.status, "
                       "s.currency, s.exchange_rate, s.created_at, s.updated_at, p.period_no, p.title AS period_title, "
                       "p.start_date, p.end_date, COALESCE(p.pay_date, '') AS pay_date, "
                       "COALESCE(d.name, '') AS department_name, e.job_title FROM payroll_slips s "
                       "JOIN payroll_periods p ON p.id = s.payroll_period_id "
                       "JOIN hr_employees e ON e.id = s.employee_id "
                       "LEFT JOIN hr_departments d ON d.id = e.department_id WHERE s.id = ?"),
        {slipId});
    if (slip.isEmpty())
        throw StateError(QStringLiteral("Payroll slip was not found"));
    QVariantList lines, payments;
    for (const QVariantMap &line :
         sql::select(db,
                     QStringLiteral("SELECT id, payroll_slip_id, component_id, line_type, description, quantity, rate, "
                                    "amount, effect, source_id FROM payroll_slip_lines WHERE payroll_slip_id = ? "
                                    "ORDER BY effect, id"),
                     {slipId}))
        lines.append(line);
    for (const QVariantMap &payment :
         sql::select(db,
                     QStringLiteral("SELECT id, payment_no, payroll_slip_id, wallet_id, payment_date, amount, currency, "
                                    "exchange_rate, reference, note, created_by, created_at FROM payroll_payments "
                                    "WHERE payroll_slip_id = ? ORDER BY payment_date, id"),
                     {slipId}))
        payments.append(payment);
    return {{QStringLiteral("slip"), slip}, {QStringLiteral("lines"), lines}, {QStringLiteral("payments"), payments}};
}

// ---------------------------------------------------------------- fixed assets

qint64 WorkforceAssetService::createAssetCategory(const QString &code, const QString &method, const QString &name,
                                                  int lifeMonths, double decliningRate)
{
    m_ledgerWarning.clear();
    if (code.trimmed().isEmpty() || name.trimmed().isEmpty() || lifeMonths <= 0)
        throw ArgumentError(QStringLiteral("Asset category values are invalid"));
    if (!oneOf(method, {"straight_line", "declining_balance"}))
        throw ArgumentError(QStringLiteral("Depreciation method is invalid"));
    sql::exec(_db(),
              QStringLiteral("INSERT INTO fixed_asset_categories(category_code, name, useful_life_months, "
                             "depreciation_method, declining_rate, note, created_at) VALUES (?, ?, ?, ?, ?, '', ?)"),
              {code.trimmed().toUpper(), name.trimmed(), lifeMonths, method, decliningRate, core::nowIsoLocal()});
    return sql::lastInsertId(_db());
}

// Registers an asset and, when it is bought from a wallet, pays for it in the same transaction.
// With "payable" or "opening" as funding source no wallet moves. The asset starts as active, which
// makes it eligible for calculateDepreciation.
qint64 WorkforceAssetService::createAsset(const QDateTime &acquisitionDate, const QString &actor, qint64 categoryId,
                                          const QString &currency, std::optional<qint64> custodianId, double cost,
                                          double exchangeRate, double residual, const QString &fundingSource,
                                          const QString &location, const QString &name, const QString &note,
                                          const QString &serialNo, std::optional<qint64> walletId)
{
    // A residual equal to the cost is accepted; such an asset simply never depreciates. The form
    // !(cost > 0) also refuses NaN.
    if (name.trimmed().isEmpty() || !(cost > 0) || residual < 0 || residual > cost)
        throw ArgumentError(QStringLiteral("Fixed asset cost and residual value are invalid"));
    if (!oneOf(fundingSource, {"wallet", "payable", "opening"}))
        throw ArgumentError(QStringLiteral("Asset funding source is invalid"));
    const bool paid = fundingSource == QLatin1String("wallet");
    // Settled before the transaction, so that walletId can be dereferenced below wherever paid is
    // true.
    if (paid && !walletId)
        throw ArgumentError(QStringLiteral("A wallet is required for a paid asset acquisition"));
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    const qint64 id = sql::transaction<qint64>(db, [&] {
        DatabaseService::_assertAccountingDateOpen(db, acquisitionDate);
        const QVariantMap category = sql::selectOne(
            db, QStringLiteral("SELECT * FROM fixed_asset_categories WHERE id = ? AND is_active = 1"), {categoryId});
        if (category.isEmpty())
            throw StateError(QStringLiteral("Active asset category was not found"));
        if (paid)
            _requireFunds(db, *walletId, cost, "Wallet balance is insufficient for asset acquisition");
        // An asset bought in the base currency carries rate 1.
        const bool base = currency.trimmed().toUpper() == _baseCurrency(db).toUpper();
        // A rate of 0 or less also becomes 1 for a foreign currency, so a stored rate is never
        // zero or negative.
        const double rate = base || exchangeRate <= 0 ? 1.0 : exchangeRate;
        const QString number = _nextNumber(db, QStringLiteral("AST"), QStringLiteral("fixed_asset"));
        const QString now = core::nowIsoLocal();
        // Life, method and rate are taken from the category as it is now; changing the category
        // later does not alter this asset's depreciation. The acquisition date is bound twice
        // because depreciation starts on the same day, so the month of purchase counts as the
        // first full month.
        sql::exec(db,
                  QStringLiteral("INSERT INTO fixed_assets(asset_no, category_id, name, serial_no, description, "
                                 "acquisition_date, depreciation_start_date, acquisition_cost, residual_value, "
                                 "useful_life_months, depreciation_method, declining_rate, funding_source, wallet_id, "
                                 "currency, exchange_rate, location, custodian_employee_id, status, note, created_at, "
                                 "updated_at) VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', "
                                 "?, ?, ?)"),
                  {number, categoryId, name.trimmed(), serialNo.trimmed(), _day(acquisitionDate), _day(acquisitionDate),
                   cost, residual, category.value(QStringLiteral("useful_life_months")),
                   category.value(QStringLiteral("depreciation_method")), category.value(QStringLiteral("declining_rate")),
                   fundingSource, optionalId(walletId), currency, rate, location.trimmed(), optionalId(custodianId),
                   note.trimmed(), now, now});
        const qint64 assetId = sql::lastInsertId(db);
        if (paid)
            _walletTransaction(db, iso(acquisitionDate), note, number,
                               ZeltoStoredWords::word::fixedAssetAcquisition + QStringLiteral(" • ") + name.trimmed(), -cost,
                               QStringLiteral("asset_acquisition"), *walletId, currency, rate);
        // The first assignment is recorded only when there is a custodian or a place to record.
        // assignAsset closes it when the asset moves on.
        if (custodianId || !location.trimmed().isEmpty())
            sql::exec(db,
                      QStringLiteral("INSERT INTO fixed_asset_assignments(asset_id, employee_id, location, assigned_at, "
                                     "assigned_by, note) VALUES (?, ?, ?, ?, ?, 'Initial assignment')"),
                      {assetId, optionalId(custodianId), location.trimmed(), iso(acquisitionDate), actor.trimmed()});
        DatabaseService::_assertPostable(db, QStringLiteral("fixed_asset_acquisition"), assetId);
        _event(db, QStringLiteral("acquired"), assetId, QStringLiteral("fixed_asset"), actor, note, {},
               QStringLiteral("active"),
               {{QStringLiteral("cost"), cost}, {QStringLiteral("funding_source"), fundingSource}});
        return assetId;
    });
    _syncLedger();
    return id;
}

// Hands an asset to an employee, a place or both, and keeps the earlier assignments as history.
// The asset row carries a copy of the current custodian and location, which is what the asset list
// shows.
void WorkforceAssetService::assignAsset(const QString &actor, qint64 assetId, const QDateTime &date,
                                        std::optional<qint64> employeeId, const QString &location, const QString &note)
{
    m_ledgerWarning.clear();
    if (!employeeId && location.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("Employee or location is required for asset assignment"));
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QVariant status = sql::scalar(db, QStringLiteral("SELECT status FROM fixed_assets WHERE id = ?"), {assetId});
        if (!status.isValid() || !oneOf(status.toString(), {"active", "fully_depreciated"}))
            throw StateError(QStringLiteral("Only an active asset can be assigned"));
        // Closes the open assignment before the new one is added, so that the update cannot catch
        // the new row. It ends at the moment the new one begins, which leaves no gap in the
        // history.
        sql::exec(db,
                  QStringLiteral("UPDATE fixed_asset_assignments SET status = 'returned', returned_at = ? "
                                 "WHERE asset_id = ? AND status = 'active'"),
                  {iso(date), assetId});
        sql::exec(db,
                  QStringLiteral("INSERT INTO fixed_asset_assignments(asset_id, employee_id, location, assigned_at, "
                                 "assigned_by, note) VALUES (?, ?, ?, ?, ?, ?)"),
                  {assetId, optionalId(employeeId), location.trimmed(), iso(date), actor.trimmed(), note.trimmed()});
        const qint64 assignmentId = sql::lastInsertId(db);
        // Both fields are overwritten, not merged: assigning by location alone clears the
        // custodian, and assigning by employee alone clears the location.
        sql::exec(db,
                  QStringLiteral("UPDATE fixed_assets SET custodian_employee_id = ?, location = ?, updated_at = ? "
                                 "WHERE id = ?"),
                  {optionalId(employeeId), location.trimmed(), core::nowIsoLocal(), assetId});
        _event(db, QStringLiteral("assigned"), assetId, QStringLiteral("fixed_asset"), actor, note, {}, {},
               {{QStringLiteral("assignment_id"), assignmentId},
                {QStringLiteral("employee_id"), employeeId ? core::JsonValue(*employeeId) : core::JsonValue()},
                {QStringLiteral("location"), location.trimmed()}});
    });
}

// Plans work on an asset under its own number. Nothing is paid and no cost is stored at this
// stage; both come with completeMaintenance. The next due date is optional and stored as NULL when
// absent.
qint64 WorkforceAssetService::scheduleMaintenance(qint64 assetId, const QString &type,
                                                  const std::optional<QDateTime> &nextDue, const QString &note,
                                                  const QDateTime &scheduled, const QString &vendor)
{
    m_ledgerWarning.clear();
    if (!oneOf(type, {"preventive", "corrective", "inspection", "upgrade"}))
        throw ArgumentError(QStringLiteral("Asset maintenance type is invalid"));
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QString number = _nextNumber(db, QStringLiteral("MNT"), QStringLiteral("asset_maintenance"));
        sql::exec(db,
                  QStringLiteral("INSERT INTO fixed_asset_maintenance(maintenance_no, asset_id, maintenance_type, "
                                 "scheduled_date, next_due_date, vendor, note, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {number, assetId, type, _day(scheduled), nextDue ? QVariant(_day(*nextDue)) : QVariant(),
                   vendor.trimmed(), note.trimmed(), core::nowIsoLocal()});
        return sql::lastInsertId(db);
    });
}

// Closes scheduled maintenance and pays its cost, if there is any. Work that cost nothing needs no
// wallet, while a cost above 0 without one is refused before the transaction begins, which makes
// the later dereference of walletId valid.
void WorkforceAssetService::completeMaintenance(const QString &actor, const QDateTime &completed, qint64 maintenanceId,
                                                const QString &note, std::optional<qint64> walletId, double cost)
{
    if (cost < 0 || (cost > 0 && !walletId))
        throw ArgumentError(QStringLiteral("A wallet is required for paid maintenance"));
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        DatabaseService::_assertAccountingDateOpen(db, completed);
        const QVariantMap order =
            sql::selectOne(db, QStringLiteral("SELECT * FROM fixed_asset_maintenance WHERE id = ?"), {maintenanceId});
        if (order.isEmpty() || order.value(QStringLiteral("status")).toString() != QLatin1String("scheduled"))
            throw StateError(QStringLiteral("Only scheduled maintenance can be completed"));
        if (cost > 0)
            _requireFunds(db, *walletId, cost, "Wallet balance is insufficient for asset maintenance");
        // A blank note keeps the one written when the work was planned instead of erasing it.
        sql::exec(db,
                  QStringLiteral("UPDATE fixed_asset_maintenance SET status = 'completed', completed_date = ?, cost = ?, "
                                 "wallet_id = ?, note = ? WHERE id = ?"),
                  {iso(completed), cost, optionalId(walletId),
                   note.trimmed().isEmpty() ? order.value(QStringLiteral("note")).toString() : note.trimmed(),
                   maintenanceId});
        // The movement is in the base currency at rate 1, which holds because _requireFunds has
        // accepted the wallet. It refers to the maintenance number given at planning, so no new
        // number is drawn.
        if (cost > 0)
            _walletTransaction(db, iso(completed), note, order.value(QStringLiteral("maintenance_no")).toString(),
                               ZeltoStoredWords::word::fixedAssetMaintenance, -cost, QStringLiteral("asset_maintenance"),
                               *walletId, _baseCurrency(db), 1);
        DatabaseService::_assertPostable(db, QStringLiteral("asset_maintenance"), maintenanceId);
        _event(db, QStringLiteral("completed"), maintenanceId, QStringLiteral("asset_maintenance"), actor, {},
               QStringLiteral("scheduled"), QStringLiteral("completed"),
               {{QStringLiteral("cost"), cost},
                {QStringLiteral("wallet_id"), walletId ? core::JsonValue(*walletId) : core::JsonValue()}});
    });
    _syncLedger();
}

// Works out what each active asset still has to be charged up to a day and stores it as a run with
// lines. The assets themselves do not change until postDepreciation, so a run that turns out wrong
// can be voided without undoing anything.
qint64 WorkforceAssetService::calculateDepreciation(const QString &actor, const QString &note, const QDateTime &through)
{
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    return sql::transaction<qint64>(db, [&] {
        const QString day = _day(through);
        // Runs have to move forward in time: a day on or before that of an existing calculated or
        // posted run is refused. Two open runs for the same day would both start from the same
        // accumulated value and charge it twice. Voided runs do not count, so their day can be
        // used again.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM asset_depreciation_runs WHERE status IN ('calculated', 'posted') "
                                       "AND date(through_date) >= date(?) LIMIT 1"),
                        {day})
                .isValid())
            throw StateError(QStringLiteral("A depreciation run already exists for this or a later date"));
        const QString number = _nextNumber(db, QStringLiteral("DEP"), QStringLiteral("depreciation"));
        const QString now = core::nowIsoLocal();
        // The run is stored before its total is known, because the lines need its id. The total
        // follows once the loop has added them up.
        sql::exec(db,
                  QStringLiteral("INSERT INTO asset_depreciation_runs(run_no, through_date, status, created_by, "
                                 "created_at, calculated_at, note) VALUES (?, ?, 'calculated', ?, ?, ?, ?)"),
                  {number, day, actor.trimmed(), now, now, note.trimmed()});
        const qint64 runId = sql::lastInsertId(db);
        double total = 0;
        for (const QVariantMap &asset :
             sql::select(db,
                         QStringLiteral("SELECT * FROM fixed_assets WHERE status = 'active' "
                                        "AND date(depreciation_start_date) <= date(?) ORDER BY asset_no"),
                         {day})) {
            const double cost = _number(asset.value(QStringLiteral("acquisition_cost")));
            const double residual = _number(asset.value(QStringLiteral("residual_value")));
            const double accumulated = _number(asset.value(QStringLiteral("accumulated_depreciation")));
            const double target = _targetDepreciation(asset, through.date());
            // The charge is the target less what has already been charged, and never more than
            // what is left above the residual. With cost 1200, residual 200, a life of 10 months
            // and 300 accumulated, the fifth month has a target of 500 and is charged 200. An
            // asset already ahead of its target gets 0 and no line.
            const double amount =
                std::min(std::max(0.0, target - accumulated), std::max(0.0, cost - residual - accumulated));
            if (amount <= kTolerance)
                continue;
            const QVariant last = asset.value(QStringLiteral("last_depreciation_date"));
            // An asset never charged before has no last date and counts from its depreciation
            // start. The test comes first because _date throws on null or empty text.
            const QDate from = _date(last.isNull() || last.toString().isEmpty()
                                         ? asset.value(QStringLiteral("depreciation_start_date"))
                                         : last);
            // The accumulated value at this moment is saved as the opening figure, so
            // postDepreciation can tell whether the asset has changed since. In the example the
            // line reads 300 opening, 200 charged, 500 closing and a book value of 700.
            // period_months is informative: the amount does not depend on it.
            sql::exec(db,
                      QStringLiteral("INSERT INTO asset_depreciation_lines(depreciation_run_id, asset_id, "
                                     "opening_accumulated, depreciation_amount, closing_accumulated, closing_book_value, "
                                     "period_months) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {runId, asset.value(QStringLiteral("id")), accumulated, amount, accumulated + amount,
                       cost - (accumulated + amount), std::max(1, _eligibleMonths(from, through.date()))});
            total += amount;
        }
        // A run without any charge is treated as an error, not stored as an empty run, which would
        // otherwise block its own and all earlier days.
        if (total <= kTolerance)
            throw StateError(QStringLiteral("No depreciation is due through the selected date"));
        sql::exec(db, QStringLiteral("UPDATE asset_depreciation_runs SET total_depreciation = ? WHERE id = ?"),
                  {total, runId});
        _event(db, QStringLiteral("calculated"), runId, QStringLiteral("depreciation_run"), actor, note, {},
               QStringLiteral("calculated"), {{QStringLiteral("through_date"), day}, {QStringLiteral("total"), total}});
        return runId;
    });
}

// Carries the closing figures of a calculated run over to the assets and marks the run as posted.
// If a single asset no longer matches its line, the whole run is refused.
void WorkforceAssetService::postDepreciation(qint64 runId, const QString &actor)
{
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        const QVariantMap run = sql::selectOne(db, QStringLiteral("SELECT * FROM asset_depreciation_runs WHERE id = ?"),
                                               {runId});
        if (run.isEmpty() || run.value(QStringLiteral("status")).toString() != QLatin1String("calculated"))
            throw StateError(QStringLiteral("Only calculated depreciation can be posted"));
        const QString now = core::nowIsoLocal();
        const QList<QVariantMap> lines = sql::select(
            db, QStringLiteral("SELECT * FROM asset_depreciation_lines WHERE depreciation_run_id = ? ORDER BY id"), {runId});
        for (const QVariantMap &line : lines) {
            const QVariantMap asset = sql::selectOne(db, QStringLiteral("SELECT * FROM fixed_assets WHERE id = ?"),
                                                     {line.value(QStringLiteral("asset_id"))});
            // The closing figure overwrites the asset's value below, so it is valid only if the
            // asset still stands where the calculation found it. The difference allowed here is
            // 0.01, wider than the tolerance used elsewhere. An asset disposed of or fully
            // depreciated since then also fails.
            if (asset.isEmpty() || asset.value(QStringLiteral("status")).toString() != QLatin1String("active")
                || std::abs(_number(asset.value(QStringLiteral("accumulated_depreciation")))
                            - _number(line.value(QStringLiteral("opening_accumulated"))))
                       > 0.01)
                throw StateError(
                    QStringLiteral("Asset balance changed after depreciation calculation; create a new run"));
            const double closing = _number(line.value(QStringLiteral("closing_accumulated")));
            // Full means that everything above the residual has been charged: at cost 1200 and
            // residual 200 that is 1000. The asset then leaves the active status, and
            // calculateDepreciation no longer picks it up.
            const bool full = closing + kTolerance >= _number(asset.value(QStringLiteral("acquisition_cost")))
                                                          - _number(asset.value(QStringLiteral("residual_value")));
            sql::exec(db,
                      QStringLiteral("UPDATE fixed_assets SET accumulated_depreciation = ?, last_depreciation_date = ?, "
                                     "status = ?, updated_at = ? WHERE id = ?"),
                      {closing, run.value(QStringLiteral("through_date")),
                       full ? QStringLiteral("fully_depreciated") : QStringLiteral("active"), now,
                       line.value(QStringLiteral("asset_id"))});
        }
        sql::exec(db,
                  QStringLiteral("UPDATE asset_depreciation_runs SET status = 'posted', posted_at = ? "
                                 "WHERE id = ? AND status = 'calculated'"),
                  {now, runId});
        // The check is made line by line, because the accounting document here is the line of one
        // asset and not the run as a whole.
        for (const QVariantMap &line : lines)
            DatabaseService::_assertPostable(db, QStringLiteral("asset_depreciation"),
                                             line.value(QStringLiteral("id")).toLongLong());
        _event(db, QStringLiteral("posted"), runId, QStringLiteral("depreciation_run"), actor, {},
               QStringLiteral("calculated"), QStringLiteral("posted"));
    });
    _syncLedger();
}

// Drops a calculated run. No asset has to be restored, since the calculation changed none. A
// posted run cannot be voided here. Voiding frees the day for a new run and lifts the block that
// an open run puts on disposing of its assets.
void WorkforceAssetService::voidDepreciation(qint64 runId, const QString &actor)
{
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    sql::transaction(db, [&] {
        if (sql::exec(db,
                      QStringLiteral("UPDATE asset_depreciation_runs SET status = 'voided' "
                                     "WHERE id = ? AND status = 'calculated'"),
                      {runId})
            != 1)
            throw StateError(QStringLiteral("Only calculated depreciation can be voided"));
        _event(db, QStringLiteral("voided"), runId, QStringLiteral("depreciation_run"), actor, {},
               QStringLiteral("calculated"), QStringLiteral("voided"));
    });
}

// Takes an asset out of use by sale, scrapping or write-off, records the gain or loss against its
// book value and books any proceeds into a wallet. The asset row stays and is marked as disposed.
qint64 WorkforceAssetService::disposeAsset(const QString &actor, qint64 assetId, const QString &buyer,
                                           const QDateTime &date, const QString &type, double proceeds,
                                           const QString &note, std::optional<qint64> walletId)
{
    if (!oneOf(type, {"sale", "scrap", "write_off"}) || proceeds < 0)
        throw ArgumentError(QStringLiteral("Asset disposal values are invalid"));
    if (proceeds > 0 && !walletId)
        throw ArgumentError(QStringLiteral("A wallet is required for disposal proceeds"));
    m_ledgerWarning.clear();
    SQLite::Database &db = _db();
    const qint64 id = sql::transaction<qint64>(db, [&] {
        DatabaseService::_assertAccountingDateOpen(db, date);
        const QVariantMap asset = sql::selectOne(db, QStringLiteral("SELECT * FROM fixed_assets WHERE id = ?"), {assetId});
        const QString before = asset.value(QStringLiteral("status")).toString();
        // An unknown asset gives an empty row and is refused here with the same message as one in
        // a status that cannot be disposed of.
        if (asset.isEmpty() || !oneOf(before, {"active", "fully_depreciated"}))
            throw StateError(QStringLiteral("Only an active asset can be disposed"));
        // A calculated run still holding a line for this asset has to be settled first. After the
        // disposal the asset would no longer be active, and postDepreciation would refuse that run
        // for its other assets as well. It also means that the book value below includes the
        // charge, once posted.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM asset_depreciation_lines l JOIN asset_depreciation_runs r "
                                       "ON r.id = l.depreciation_run_id WHERE l.asset_id = ? AND r.status = 'calculated' "
                                       "LIMIT 1"),
                        {assetId})
                .isValid())
            throw StateError(QStringLiteral("Post or void the calculated depreciation run before disposal"));
        // Money comes in, so the balance does not matter and just the currency is checked. The
        // movement below is written in the base currency at rate 1 and would be wrong for any
        // other wallet.
        if (walletId && proceeds > 0)
            _requireBaseWallet(db, *walletId);
        const double bookValue = std::max(0.0, _number(asset.value(QStringLiteral("acquisition_cost")))
                                                   - _number(asset.value(QStringLiteral("accumulated_depreciation"))));
        // Positive is a gain, negative a loss. An asset with cost 1200 and 500 accumulated has a
        // book value of 700: sold for 800 it brings 100, scrapped for nothing it loses 700.
        const double gainLoss = proceeds - bookValue;
        const QString number = _nextNumber(db, QStringLiteral("DSP"), QStringLiteral("asset_disposal"));
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("INSERT INTO fixed_asset_disposals(disposal_no, asset_id, disposal_date, disposal_type, "
                                 "proceeds, book_value, gain_loss, wallet_id, buyer, status, note, created_by, "
                                 "created_at, posted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'posted', ?, ?, ?, ?)"),
                  {number, assetId, _day(date), type, proceeds, bookValue, gainLoss, optionalId(walletId),
                   buyer.trimmed(), note.trimmed(), actor.trimmed(), now, now});
        const qint64 disposalId = sql::lastInsertId(db);
        // Ends the current assignment at the moment of disposal, in step with the custodian being
        // cleared from the asset just below.
        sql::exec(db,
                  QStringLiteral("UPDATE fixed_asset_assignments SET status = 'returned', returned_at = ? "
                                 "WHERE asset_id = ? AND status = 'active'"),
                  {iso(date), assetId});
        // The custodian is removed while cost and accumulated depreciation stay, so the figures
        // behind the recorded book value can still be read from the asset. The status keeps it out
        // of further assignment, depreciation and disposal.
        sql::exec(db,
                  QStringLiteral("UPDATE fixed_assets SET status = 'disposed', custodian_employee_id = NULL, "
                                 "updated_at = ? WHERE id = ?"),
                  {now, assetId});
        // A positive amount, because the wallet receives the money. Without proceeds no movement
        // is written, even if a wallet was passed.
        if (proceeds > 0)
            _walletTransaction(db, iso(date), note, number,
                               ZeltoStoredWords::word::fixedAssetDisposal + QStringLiteral(" • ") + asset.value(QStringLiteral("name")).toString(),
                               proceeds, QStringLiteral("asset_disposal"), *walletId, _baseCurrency(db), 1);
        DatabaseService::_assertPostable(db, QStringLiteral("fixed_asset_disposal"), disposalId);
        _event(db, QStringLiteral("disposed"), assetId, QStringLiteral("fixed_asset"), actor, note, before,
               QStringLiteral("disposed"),
               {{QStringLiteral("disposal_id"), disposalId},
                {QStringLiteral("book_value"), bookValue},
                {QStringLiteral("proceeds"), proceeds},
                {QStringLiteral("gain_loss"), gainLoss}});
        return disposalId;
    });
    _syncLedger();
    return id;
}
