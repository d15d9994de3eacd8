#pragma once

#include "core/json_text.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class DatabaseService;
namespace SQLite {
class Database;
}

// Departments, employees, attendance, leave, payroll and fixed assets over the one database.
// Writes that move money check the paying wallet, validate their postable figures in their own
// transaction and bring the ledger up to date after they commit. A ledger rebuild that fails
// after the commit does not undo the write: it is kept as ledgerWarning() for the caller.
class WorkforceAssetService
{
public:
    using ManagerCheck = std::function<bool()>;
    using Metadata = std::vector<core::JsonValue::Member>;

    explicit WorkforceAssetService(DatabaseService &database) : m_database(database) { }

    // ---- lists ----
    QList<QVariantMap> departments();
    QList<QVariantMap> employees(bool includeTerminated = false);
    QList<QVariantMap> attendance(const std::optional<QDateTime> &from = std::nullopt,
                                  const std::optional<QDateTime> &to = std::nullopt);
    QList<QVariantMap> leaveRequests(const QString &status = {});
    QList<QVariantMap> payrollComponents();
    QList<QVariantMap> advances();
    QList<QVariantMap> payrollPeriods();
    QList<QVariantMap> payrollSlips(std::optional<qint64> periodId = std::nullopt);
    QList<QVariantMap> events();
    QList<QVariantMap> assetCategories();
    QList<QVariantMap> assets();
    QList<QVariantMap> maintenance();
    QList<QVariantMap> depreciationRuns();
    QList<QVariantMap> disposals();
    QVariantMap dashboard();

    // ---- departments, employees, advances ----
    qint64 createDepartment(const QString &code, const QString &costCenter, const QString &name,
                            const QString &note);
    qint64 createEmployee(const QString &actor, const QString &currency, std::optional<qint64> departmentId,
                          const QString &employeeNo, const QString &employmentType, double baseSalary,
                          double exchangeRate, double overtimeMultiplier, double standardDailyHours,
                          const QString &fullName, const QDateTime &hireDate, const QString &jobTitle,
                          const QString &phone, const QString &email = {}, const QString &address = {},
                          const QString &bankAccount = {}, const QString &emergencyContact = {});
    qint64 disburseAdvance(const QString &actor, const QDateTime &date, qint64 employeeId, const QString &reason,
                           qint64 walletId, double amount, double installment, const ManagerCheck &check = {});

    // ---- attendance and leave ----
    qint64 recordAttendance(qint64 employeeId, const QDateTime &date, const QString &status,
                            std::optional<double> regularHours, std::optional<double> overtimeHours,
                            const QString &note, const QString &actor);
    qint64 requestLeave(qint64 employeeId, const QString &leaveType, const QDateTime &start, const QDateTime &end,
                        const QString &reason);
    void decideLeave(qint64 leaveId, bool approve, const QString &note, const QString &actor);

    // ---- payroll ----
    qint64 createPayrollComponent(const QString &code, const QString &name, const QString &componentType,
                                  const QString &calculationType, double defaultValue);
    // Every assignment stays active with an open end; later assignments of a component pay beside it.
    qint64 assignPayrollComponent(qint64 employeeId, qint64 componentId, double value, const QDateTime &from);
    qint64 createPayrollPeriod(const QString &title, const QDateTime &start, const QDateTime &end,
                               const std::optional<QDateTime> &payDate, const QString &actor);
    void calculatePayroll(qint64 periodId, const QString &actor);
    void approvePayroll(qint64 periodId, const QString &approver, const ManagerCheck &check = {});
    void postPayroll(qint64 periodId, const QString &actor, const ManagerCheck &check = {});
    // Takes an approved period back to calculated (its slips with it), so a period whose posting
    // is refused, for instance by an advance that changed, can be calculated again.
    void reopenPayroll(qint64 periodId, const QString &actor, const ManagerCheck &check = {});
    void payPayrollSlip(qint64 slipId, qint64 walletId, double amount, const QDateTime &date,
                        const QString &reference, const QString &note, const QString &actor,
                        const ManagerCheck &check = {});
    QVariantMap payrollSlipDetails(qint64 slipId);

    // ---- fixed assets ----
    qint64 createAssetCategory(const QString &code, const QString &method, const QString &name, int lifeMonths,
                               double decliningRate);
    qint64 createAsset(const QDateTime &acquisitionDate, const QString &actor, qint64 categoryId,
                       const QString &currency, std::optional<qint64> custodianId, double cost, double exchangeRate,
                       double residual, const QString &fundingSource, const QString &location, const QString &name,
                       const QString &note, const QString &serialNo, std::optional<qint64> walletId);
    void assignAsset(const QString &actor, qint64 assetId, const QDateTime &date, std::optional<qint64> employeeId,
                     const QString &location, const QString &note);
    qint64 scheduleMaintenance(qint64 assetId, const QString &type, const std::optional<QDateTime> &nextDue,
                               const QString &note, const QDateTime &scheduled, const QString &vendor);
    void completeMaintenance(const QString &actor, const QDateTime &completed, qint64 maintenanceId,
                             const QString &note, std::optional<qint64> walletId, double cost);
    qint64 calculateDepreciation(const QString &actor, const QString &note, const QDateTime &through);
    void postDepreciation(qint64 runId, const QString &actor);
    // A calculated run that can no longer be posted is voided, so it stops blocking later runs
    // and the disposal of its assets.
    void voidDepreciation(qint64 runId, const QString &actor);
    qint64 disposeAsset(const QString &actor, qint64 assetId, const QString &buyer, const QDateTime &date,
                        const QString &type, double proceeds, const QString &note, std::optional<qint64> walletId);

    // The error of the ledger rebuild after the last committed write, empty when it succeeded.
    QString ledgerWarning() const { return m_ledgerWarning; }

    // ---- helpers ----
    static int _workdays(const QDate &start, const QDate &end);
    static int _eligibleMonths(const QDate &start, const QDate &through);
    static double _targetDepreciation(const QVariantMap &asset, const QDate &through);
    static QDate _date(const QVariant &stored);
    static QString _day(const QDateTime &moment);
    static QString _day(const QDate &date);
    static double _number(const QVariant &value);
    static std::optional<qint64> _id(const QVariant &value);

    QString _nextNumber(SQLite::Database &db, const QString &prefix, const QString &typeWord);
    void _event(SQLite::Database &db, const QString &action, qint64 entityId, const QString &entityType,
                const QString &actor = {}, const QString &note = {}, const QString &fromStatus = {},
                const QString &toStatus = {}, const Metadata &metadata = {});
    void _walletTransaction(SQLite::Database &db, const QString &date, const QString &note,
                            const QString &reference, const QString &title, double amount, const QString &type,
                            qint64 walletId, const QString &currency, double exchangeRate);
    double _walletBalance(SQLite::Database &db, qint64 walletId);

private:
    SQLite::Database &_db();
    QString _baseCurrency(SQLite::Database &db);
    // Refuses a wallet whose currency is not the base currency: the amounts are base money.
    void _requireBaseWallet(SQLite::Database &db, qint64 walletId);
    void _requireFunds(SQLite::Database &db, qint64 walletId, double amount, const char *message);
    void _syncLedger();

    DatabaseService &m_database;
    QString m_ledgerWarning;
};
