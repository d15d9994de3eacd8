/*
 * Runs the cloud backup service against an in-memory server and a real local database, through
 * upload, listing, download, recovery and the automatic backup. The fixture installs the fake
 * server and an in-memory secret store before each test, so what the service posts is kept in the
 * fake and handed back by its later gets. Tests steer the fake through its public fields and
 * compare exception texts or saved settings. A backup must be made while signed in, and the
 * recovery tests then replace the local database while the fake keeps its backups.
 */
#include "services/backup/cloud_backup_service.h"

#include "core/local_auth.h"
#include "platform/http_client.h"
#include "platform/secure_store.h"
#include "services/database/records_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

// A private cloud server in memory: one account, its backups newest first.
class FakeCloud : public HttpClient
{
public:
    QList<QJsonObject> backups; // newest first, each with id, payload and fields
    QString ownerName = QStringLiteral("Sara");
    // Undefined means "not set", so a test can put any real JSON value here, even one that is not
    // an array, and have it sent as `items`.
    QJsonValue listedItems = QJsonValue::Undefined; // replaces the list when set
    // Counts stored backups only: a refused upload and the proxy page both return before the
    // increment.
    int uploads = 0;
    bool refuseUploads = false;
    bool answerWithoutBackup = false; // a 200 that does not show the stored backup (a proxy page)

    // The path alone picks the answer. Headers are ignored, so the fake never notices a missing or
    // wrong token.
    Response get(const QUrl &url, const Headers &, std::chrono::milliseconds) override
    {
        const QString path = url.path();
        if (path == QLatin1String("/api/v1/backups")) {
            QJsonArray items;
            // Each backup is copied by value, so removing the payload here leaves the stored one
            // whole for a later download.
            for (QJsonObject b : backups) {
                b.remove(QStringLiteral("payload"));
                items.append(b);
            }
            return json(QJsonObject{{QStringLiteral("items"), listedItems.isUndefined() ? QJsonValue(items) : listedItems}});
        }
        // The last path segment is the id: "/api/v1/backups/101" gives 101. Text that is not a
        // number gives 0, which no uploaded backup has.
        const qint64 id = path.section(QLatin1Char('/'), -1).toLongLong();
        for (const QJsonObject &b : backups)
            if (b.value(QStringLiteral("id")).toInteger() == id)
                return json(b);
        return {404, R"({"detail":"Backup not found"})", QStringLiteral("application/json")};
    }
    // Uploads go through the two switches before anything is stored. Every other path is answered
    // with the same token whatever the body holds, so the fake accepts any credentials.
    Response post(const QUrl &url, const Headers &, const QByteArray &body, std::chrono::milliseconds) override
    {
        const QJsonObject sent = QJsonDocument::fromJson(body).object();
        if (url.path() == QLatin1String("/api/v1/backups")) {
            if (refuseUploads)
                return {503, R"({"detail":"Storage full"})", QStringLiteral("application/json")};
            if (answerWithoutBackup)
                return {200, "<html>Signed in to the hotel network</html>", QStringLiteral("text/html")};
            ++uploads;
            // The counter has already been raised, so the first stored backup gets id 100 + 1 =
            // 101.
            QJsonObject stored{{QStringLiteral("id"), 100 + uploads},
                               {QStringLiteral("created_at"), QStringLiteral("2026-03-05T07:00:00.000Z")},
                               {QStringLiteral("business_name"), sent.value(QStringLiteral("business_name"))},
                               {QStringLiteral("size_bytes"), sent.value(QStringLiteral("size_bytes"))},
                               {QStringLiteral("payload"), sent.value(QStringLiteral("payload"))}};
            // Prepending keeps the newest backup first, the order in which get lists them.
            backups.prepend(stored);
            QJsonObject listed = stored;
            listed.remove(QStringLiteral("payload"));
            return json(QJsonObject{{QStringLiteral("backup"), listed}});
        }
        // login, register and recover
        return json(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("token")},
                                {QStringLiteral("owner_name"), ownerName}});
    }
    // Reports success but leaves `backups` as it is.
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override { return json({}); }

private:
    static Response json(const QJsonObject &object)
    {
        return {200, QJsonDocument(object).toJson(QJsonDocument::Compact), QStringLiteral("application/json")};
    }
};

// Turns a thrown exception into its text. The fixed "no failure" makes a missing exception show up
// as a plain mismatch in the comparison.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

class CloudBackupsTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        HttpClient::setInstance(&server);
        SecureStore::setInstance(&store);
        cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com"));
    }
    // The fake and the store are members of the fixture and die with it, so the global pointers
    // must be cleared first.
    void TearDown() override
    {
        HttpClient::setInstance(nullptr);
        SecureStore::setInstance(nullptr);
    }
    // Login leaves the token and the derived secret in `store`; uploadBackup fails without them.
    void signIn(const QString &email = QStringLiteral("owner@example.com"))
    {
        cloud.login(db(), email, QStringLiteral("account-password"));
    }
    // Makes a business with exactly one invoice, so a restored copy can be checked by counting.
    // The invoice total of 30 is 3 times 10. The owner email travels inside the backup, and
    // recovery compares it with the signed-in account.
    void seedBusiness(const QString &ownerEmail)
    {
        const Product pen = addProduct(QStringLiteral("Pen"), 40, 2, 10);
        db().createInvoice(sale({line(pen, 3, 10)}, 30));
        db().saveSetting(QStringLiteral("owner_email"), ownerEmail);
    }

    FakeCloud server;
    InMemorySecureStore store;
    CloudBackupService cloud;
};

} // namespace

TEST_F(CloudBackupsTest, AnUploadedBackupComesBackWhole)
{
    // Runs before signIn, while `store` is still empty, so there is no secret to encrypt with.
    EXPECT_EQ(messageOf([&] { cloud.uploadBackup(QStringLiteral("Shop"), db()); }),
              "Cloud encryption key is unavailable. Sign in again.");
    seedBusiness(QStringLiteral("owner@example.com"));
    signIn();
    const CloudBackupRecord record = cloud.uploadBackup(QStringLiteral("Erbil Tools"), db());
    EXPECT_EQ(record.id, 101);
    EXPECT_EQ(record.businessName, QStringLiteral("Erbil Tools"));
    EXPECT_FALSE(db().getSetting(QStringLiteral("cloud_last_backup_at")).isEmpty());

    const QList<CloudBackupRecord> listed = cloud.listBackups(db());
    ASSERT_EQ(listed.size(), 1);
    // Listed entries carry no payload, so the backup is fetched again by id and then decoded with
    // the secret kept since login.
    const DecodedBusinessBackup decoded = cloud.decodeCloudBackup(db(), cloud.downloadBackup(db(), listed.first().id));
    EXPECT_EQ(decoded.info.ownerEmail, QStringLiteral("owner@example.com"));
    EXPECT_EQ(decoded.snapshot.value(QStringLiteral("tables")).toObject().value(QStringLiteral("invoices")).toArray().size(), 1);
}

// Status 200 alone does not count as a backup. The time of the last backup must stay empty,
// because a saved time would put off the next automatic one.
TEST_F(CloudBackupsTest, AnAnswerThatDoesNotShowTheBackupLeavesTheAutomaticBackupDue)
{
    seedBusiness(QStringLiteral("owner@example.com"));
    signIn();
    server.answerWithoutBackup = true;
    EXPECT_EQ(messageOf([&] { cloud.uploadBackup(QStringLiteral("Shop"), db()); }), "Invalid cloud backup response.");
    EXPECT_TRUE(db().getSetting(QStringLiteral("cloud_last_backup_at")).isEmpty());

    server.answerWithoutBackup = false;
    cloud.maybeAutoBackup(QStringLiteral("Shop"), db());
    // The count is 1, not 2, because the proxy page stored nothing.
    EXPECT_EQ(server.uploads, 1);
}

TEST_F(CloudBackupsTest, ListingsKeepObjectsOnly)
{
    signIn();
    // Three entries, of which only the object survives; the number and the string are dropped
    // without an error.
    server.listedItems = QJsonArray{QJsonObject{{QStringLiteral("id"), 7}}, 5, QStringLiteral("x")};
    const QList<CloudBackupRecord> records = cloud.listBackups(db());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().id, 7);
    // An object where the array belongs gives an empty list, not a failure.
    server.listedItems = QJsonObject();
    EXPECT_TRUE(cloud.listBackups(db()).isEmpty());
    // Non-objects are skipped, but an object whose id is text makes the whole listing fail. Only
    // the fact of a failure is checked, not its wording.
    server.listedItems = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("seven")}}};
    EXPECT_NE(messageOf([&] { cloud.listBackups(db()); }), "no failure");
}

TEST_F(CloudBackupsTest, RecoveryRestoresTheLatestBackupWithANewIdentity)
{
    seedBusiness(QStringLiteral("owner@example.com"));
    signIn();
    cloud.uploadBackup(QStringLiteral("Erbil Tools"), db());
    cloud.disconnect(db());

    // The new database has no invoices, so the one counted below can only come from the cloud. The
    // server address is a setting of the database and has to be entered again.
    freshDatabase();
    cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com"));
    // "short" has 5 characters, below the minimum of 8. The fake would accept it, so the refusal
    // comes from the service.
    EXPECT_EQ(messageOf([&] { cloud.recoverLatestBusiness(db(), QStringLiteral("owner@example.com"), QStringLiteral("short"), QStringLiteral("1234")); }),
              "Password must be at least 8 characters.");
    EXPECT_EQ(messageOf([&] {
                  cloud.recoverLatestBusiness(db(), QStringLiteral("owner@example.com"), QStringLiteral("account-password"), QStringLiteral("12a4"));
              }),
              "PIN must contain exactly 4 digits.");
    // The email has spaces and capitals, yet must match the seeded owner. The PIN is six
    // characters with its spaces, and the check below shows that the trimmed "4321" was hashed.
    const CloudBackupRecord record = cloud.recoverLatestBusiness(db(), QStringLiteral(" Owner@Example.com "),
                                                                 QStringLiteral("account-password"), QStringLiteral(" 4321 "));
    EXPECT_EQ(record.businessName, QStringLiteral("Erbil Tools"));
    EXPECT_EQ(count(QStringLiteral("invoices")), 1);
    // The seed saves no owner name; this value is the one the fake sends with its sign-in answer.
    EXPECT_EQ(db().getSetting(QStringLiteral("owner_name")), QStringLiteral("Sara"));
    EXPECT_EQ(db().getSetting(QStringLiteral("profile_setup_complete")), QStringLiteral("1"));
    EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(db().getSetting(QStringLiteral("pin_hash")), QStringLiteral("4321"),
                                                        db().getSetting(QStringLiteral("pin_salt"))));
    // The recovered main PIN does not open the manager area.
    EXPECT_EQ(db().getSetting(QStringLiteral("manager_finance_pin_hash")), QString());
}

TEST_F(CloudBackupsTest, RecoveryRefusesAnotherOwnersBackup)
{
    // The backup names a different owner than the account that signs in below, which is the
    // mismatch recovery must catch.
    seedBusiness(QStringLiteral("someone@else.com"));
    signIn();
    cloud.uploadBackup(QStringLiteral("Other"), db());
    freshDatabase();
    cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com"));
    EXPECT_EQ(messageOf([&] {
                  cloud.recoverLatestBusiness(db(), QStringLiteral("owner@example.com"), QStringLiteral("account-password"), QStringLiteral("4321"));
              }),
              "Cloud backup owner identity does not match the authenticated account.");
    // The backup holds one invoice, so a count of 0 shows that nothing was restored before the
    // refusal.
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
    EXPECT_TRUE(cloud.session(db()).connected);
}

TEST_F(CloudBackupsTest, TheAutomaticBackupFollowsTheCadenceAndReportsFailures)
{
    signIn();
    db().saveSetting(QStringLiteral("notification_backup_cadence"), QStringLiteral("weekly"));
    // 604800 - 3600 = 601200 seconds, one hour short of a week, so a weekly backup is not due yet.
    const QDateTime last = core::Clock::nowUtc().addSecs(-(7 * 86400 - 3600));
    db().saveSetting(QStringLiteral("cloud_last_backup_at"), last.toString(Qt::ISODateWithMs));
    cloud.maybeAutoBackup(QStringLiteral("Shop"), db());
    EXPECT_EQ(server.uploads, 0);
    // A full 604800 seconds ago is already due: the limit itself counts.
    db().saveSetting(QStringLiteral("cloud_last_backup_at"), core::Clock::nowUtc().addSecs(-7 * 86400).toString(Qt::ISODateWithMs));
    cloud.maybeAutoBackup(QStringLiteral("Shop"), db());
    EXPECT_EQ(server.uploads, 1);
    EXPECT_EQ(count(QStringLiteral("app_notifications"), QStringLiteral("action = 'backup_success' AND message = 'Cadence: weekly'")), 1);

    // A time that cannot be read counts as due; otherwise no upload would be tried and no failure
    // reported.
    db().saveSetting(QStringLiteral("cloud_last_backup_at"), QStringLiteral("not a date"));
    server.refuseUploads = true;
    // The call does not throw when the upload fails. The failure ends up as a notification holding
    // the server's detail after a "Bad state: " prefix.
    cloud.maybeAutoBackup(QStringLiteral("Shop"), db());
    EXPECT_EQ(count(QStringLiteral("app_notifications"),
                    QStringLiteral("action = 'backup_failed' AND message = 'Bad state: Storage full'")),
              1);
    // A cadence the service does not know falls back to one day: "hourly" gives 86400 seconds, not
    // 3600.
    EXPECT_EQ(CloudBackupService::autoBackupPeriodSeconds(QStringLiteral("hourly")), 86400);
}
