#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class DatabaseService;
namespace SQLite {
class Database;
}

// The company and branch that new business rows belong to.
struct EnterpriseScope
{
    qint64 branchId = 1;
    qint64 companyId = 1;
};

// A webhook registration: the signing secret, handed out once, and the new row.
struct WebhookRegistration
{
    QString secret;
    qint64 webhookId = 0;
};

// Organisation, planning, intelligence, portal and webhook operations of the enterprise centre.
// Holds only the database service; the active scope is read from the settings at every call.
class EnterpriseIntelligenceService
{
public:
    using Row = QVariantMap;
    using Rows = QList<QVariantMap>;
    // The manager approval of a sensitive action (see DatabaseService::_requireManagerApproval).
    using ManagerCheck = std::function<bool()>;

    explicit EnterpriseIntelligenceService(DatabaseService &database);

    // ---- organisation ----
    EnterpriseScope activeContext();
    void activate(qint64 branchId, qint64 companyId);
    Rows companies();
    Rows branches();
    Rows roles();
    // The permissions of one role, in code order.
    QStringList rolePermissions(qint64 roleId);
    qint64 createCompany(const QString &code, const QString &legalName, const QString &tradingName = {},
                         const QString &taxNumber = {}, const QString &baseCurrency = QStringLiteral("IQD"),
                         const QString &countryCode = QStringLiteral("IQ"));
    qint64 createBranch(const QString &code, qint64 companyId, const QString &name, const QString &address = {},
                        const QString &phone = {});
    // A PIN, when given, is kept as a salted PBKDF2 hash.
    qint64 createUser(const QString &displayName, const QString &username, const QString &pin = {});
    // The user and the role chosen for them in one transaction; a failing role assignment leaves no
    // user behind. Asks the manager approval when a manager PIN is set.
    qint64 createUserWithRole(const QString &displayName, const QString &username, qint64 roleId,
                              std::optional<qint64> branchId, const QString &assignedBy,
                              const QString &pin = {}, const ManagerCheck &check = {});
    void assignRole(const QString &assignedBy, std::optional<qint64> branchId, qint64 roleId, qint64 userId);
    // Users with their roles joined as text ("Cashier @ HQ, Auditor").
    Rows users();
    // True when the user is active and the PIN matches the stored hash.
    bool verifyUserPin(const QString &username, const QString &pin);

    // ---- planning and intelligence ----
    qint64 createProject(const QString &name, const QString &projectNo, std::optional<qint64> customerId = std::nullopt,
                         qint64 budgetMinor = 0, const QString &currency = QStringLiteral("IQD"));
    Rows projectProfitability();
    Rows forecastCashflow();
    int detectRisks();
    Rows openInsights();
    // Ordered answer entries (key, value).
    QList<std::pair<QString, QVariant>> askReadOnly(const QString &question);
    QList<std::pair<QString, QVariant>> dashboard();

    // ---- portal and webhooks ----
    static constexpr int kDefaultPortalTokenDays = 90;
    // Issues a token for an existing customer, valid for the given number of days, behind the
    // manager PIN; only its hash is stored.
    QString issuePortalToken(qint64 customerId, const QString &label = QStringLiteral("Customer self-service"),
                             int validDays = kDefaultPortalTokenDays, const ManagerCheck &check = {});
    WebhookRegistration registerWebhook(const QString &endpoint,
                                        const QString &eventCode = QStringLiteral("business.document.posted"),
                                        const ManagerCheck &check = {});

    static QString _token();
    static QString _hash(const QString &secret);
    static qint64 _integer(const QVariant &value);
    static QString _stamp();

private:
    SQLite::Database &db();

    DatabaseService &m_database;
};

// The answer entries as "{key: value, ...}", numbers as the database returns them.
QString enterpriseAnswerText(const QList<std::pair<QString, QVariant>> &answer);
