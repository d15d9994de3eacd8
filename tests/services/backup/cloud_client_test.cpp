/*
 * Checks how the cloud client talks to its server: which addresses it accepts, how it derives the
 * backup secret, what it sends, and how answers and faults become results or error texts. The
 * fixture tests use an HTTP client that records each call and returns a preset answer or throws,
 * so both the request and the reaction can be examined. The static helpers are tested without a
 * fixture. The last test instead runs against a reference server process, to tell the server's
 * refusals from the client's own failures.
 */
#include "services/backup/cloud_backup_service.h"

#include "core/crypto.h"
#include "core/errors.h"
#include "platform/http_client.h"
#include "platform/secure_store.h"
#include "services/database/database_service.h"
#include "support/reference_cloud_server.h"
#include "support/temp_data_folder.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// All three verbs pass through reply, so recording and faults work the same for each. The preset
// answer and fault stay in force until a test changes them.
class RecordingHttp : public HttpClient
{
public:
    struct Call
    {
        QString verb;
        QUrl url;
        Headers headers;
        QByteArray body;
    };
    // In order of sending, so `last()` is the latest request, including one that ended in a fault.
    QList<Call> calls;
    Response answer{200, "{}", QStringLiteral("application/json")};
    // A fault wins over `answer`; the two kinds throw different types because the service words
    // them differently.
    enum class Fault { none, timeout, failure } fault = Fault::none;

    Response get(const QUrl &url, const Headers &headers, std::chrono::milliseconds) override
    {
        return reply({QStringLiteral("GET"), url, headers, {}});
    }
    Response post(const QUrl &url, const Headers &headers, const QByteArray &body, std::chrono::milliseconds) override
    {
        return reply({QStringLiteral("POST"), url, headers, body});
    }
    Response deleteResource(const QUrl &url, const Headers &headers, std::chrono::milliseconds) override
    {
        return reply({QStringLiteral("DELETE"), url, headers, {}});
    }

private:
    Response reply(Call call)
    {
        // Recorded before any throw, so a failed attempt is still listed.
        calls << call;
        if (fault == Fault::timeout)
            throw Timeout("slow");
        if (fault == Fault::failure)
            throw Failure("Connection refused");
        return answer;
    }
};

// Gives the text of the exception, or "no failure" when the action returns normally, so success
// can be expected in the same table as errors.
std::string failure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

// No server address is set here, so each test starts with the cloud not configured and sets the
// address itself if it needs one.
class CloudClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpClient::setInstance(&http);
        SecureStore::setInstance(&store);
    }
    // Both objects belong to the fixture, so the global pointers are cleared before they are
    // destroyed.
    void TearDown() override
    {
        HttpClient::setInstance(nullptr);
        SecureStore::setInstance(nullptr);
    }
    DatabaseService &db() { return folder.database(); }

    TempDataFolder folder;
    RecordingHttp http;
    InMemorySecureStore store;
    CloudBackupService cloud;
};

} // namespace

TEST(CloudAddresses, OnlyHttpsOrLocalHttpIsAllowed)
{
    // Plain HTTP passes only for the local machine, by name in any case or by IPv4 or IPv6
    // loopback, and a port makes no difference. The last row has no scheme at all and is refused.
    const std::pair<const char *, bool> cases[] = {
        {"https://cloud.example.com", true},     {"http://LocalHost:8080", true}, {"http://127.0.0.1", true},
        {"http://[::1]:9000", true},             {"http://cloud.example.com", false}, {"ftp://cloud.example.com", false},
        {"cloud.example.com", false},
    };
    for (const auto &[address, allowed] : cases)
        EXPECT_EQ(CloudBackupService::_allowedCloudUri(QUrl(QString::fromLatin1(address))), allowed) << address;
    // Outer spaces and all trailing slashes go, while the path "/api" stays, since request paths
    // are appended to this base.
    EXPECT_EQ(CloudBackupService::_normalizeBaseUrl(QStringLiteral("  https://x.example/api/// ")),
              QStringLiteral("https://x.example/api"));
}

// The email is trimmed and lowercased, but the password keeps its spaces. The exact input is
// pinned because any change to the prefix, the separators or the trimming gives the same account a
// different secret.
TEST(CloudSecret, IsTheDigestOfPepperEmailAndPasswordAsTyped)
{
    const QString secret = CloudBackupService::_deriveBackupSecret(QStringLiteral("  Owner@Example.COM "), QStringLiteral(" pass "));
    EXPECT_EQ(secret, QString::fromLatin1(core::crypto::sha256("Pq7Rw2Xn5Tz8Yv3Lm6Kb9Hd4Gf1|owner@example.com| pass ").toHex()));
    // SHA-256 yields 32 bytes, written as two hex digits each.
    EXPECT_EQ(secret.size(), 64);
}

TEST_F(CloudClientTest, TheAddressIsStoredNormalisedAndRefusedWhenInsecure)
{
    cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com/api//"));
    EXPECT_EQ(cloud.serverUrl(db()), QStringLiteral("https://cloud.example.com/api"));
    EXPECT_EQ(failure([&] { cloud.setServerUrl(db(), QStringLiteral("http://cloud.example.com")); }),
              "Cloud server must use HTTPS. HTTP is allowed only for localhost development.");
    // The refused address must not overwrite or clear the one saved before.
    EXPECT_EQ(cloud.serverUrl(db()), QStringLiteral("https://cloud.example.com/api"));
    cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/backups"));
    // The request path is joined on as it stands: a base ending in "/api" gives "/api/api/v1",
    // with no merging of the repeated part.
    EXPECT_EQ(http.calls.last().url.toString(), QStringLiteral("https://cloud.example.com/api/api/v1/backups"));
    // An empty address is not refused as insecure; it switches the cloud off, and requests then
    // fail with their own message.
    cloud.setServerUrl(db(), QString());
    EXPECT_FALSE(cloud.isServerConfigured(db()));
    EXPECT_EQ(failure([&] { cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/backups")); }),
              "Private cloud server is not configured. Use encrypted Backup File / Drive mode instead.");
}

TEST_F(CloudClientTest, AnswersAndFailuresOfTheRequestRoutine)
{
    cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com"));
    // Each run reads `http.answer` and `http.fault` afresh, so the same lambda serves every case
    // below.
    auto call = [&] { cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/x")); };
    struct Case
    {
        int status;
        QByteArray body;
        const char *message;
    };
    // For an error status the text comes from `detail` if the body is an object that has it, from
    // the raw body if that is not JSON, and otherwise from the status number. A 200 is never a
    // failure here, whatever JSON it carries.
    const Case cases[] = {
        {400, R"({"detail":"Email already registered"})", "Email already registered"},
        {502, "<html>bad gateway</html>", "<html>bad gateway</html>"},
        {500, "", "Cloud request failed (500)."},
        {200, "[1,2]", "no failure"},
        // JSON that is not an object is no answer: the failure names the status, not the text.
        {404, R"("Not found")", "Cloud request failed (404)."},
        {500, "42", "Cloud request failed (500)."},
        {200, "true", "no failure"},
    };
    for (const Case &c : cases) {
        http.answer = {c.status, c.body, QStringLiteral("application/json")};
        EXPECT_EQ(failure(call), c.message) << c.status;
    }
    // Success with a body that is not an object gives the caller an empty object, so looking up a
    // key finds nothing instead of failing.
    http.answer = {200, "[1,2]", QStringLiteral("application/json")};
    EXPECT_TRUE(cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/x")).isEmpty());
    // The 200 set above is still in place, but the fault comes first. The thrown text "slow" is
    // replaced by a fixed message, while a connection failure keeps its own text after the prefix.
    http.fault = RecordingHttp::Fault::timeout;
    EXPECT_EQ(failure(call), "Cloud connection timed out. Offline mode is still available.");
    http.fault = RecordingHttp::Fault::failure;
    EXPECT_EQ(failure(call), "Cloud connection failed: Connection refused");
    // The last argument demands a signed-in account. The connection fault is still set, yet the
    // message is about the account, so the token is checked before anything is sent.
    EXPECT_EQ(failure([&] { cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/x"), true); }),
              "Cloud account is not connected.");
}

// Follows one account through login, disconnect and a failed login. The token and secret live in
// the secure store and go with the session; the device id belongs to the installation and must
// stay the same.
TEST_F(CloudClientTest, SignInStoresTheSessionAndDisconnectKeepsTheDevice)
{
    cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com"));
    http.answer = {200, R"({"access_token":"tok-1"})", QStringLiteral("application/json")};
    cloud.login(db(), QStringLiteral(" Sara@Example.com "), QStringLiteral("secret pw"));
    const QJsonObject sent = QJsonDocument::fromJson(http.calls.last().body).object();
    EXPECT_EQ(sent.value(QStringLiteral("email")).toString(), QStringLiteral("sara@example.com"));
    EXPECT_EQ(sent.value(QStringLiteral("password")).toString(), QStringLiteral("secret pw"));
    EXPECT_EQ(sent.value(QStringLiteral("platform")).toString(), QStringLiteral("windows"));
    const QString device = sent.value(QStringLiteral("device_id")).toString();
    // The id is hex digits, a dash and exactly 24 more hex digits; the first part may have any
    // length from one up.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]+-[0-9a-f]{24}$")).match(device).hasMatch()) << device.toStdString();
    // The body's keys go out in their own order, not sorted.
    EXPECT_EQ(http.calls.last().body,
              R"({"email":"sara@example.com","password":"secret pw","device_id":")" + device.toUtf8() + R"(","platform":"windows"})");
    EXPECT_EQ(store.read(CloudBackupService::tokenKey), QStringLiteral("tok-1"));
    // The stored secret equals the one derived from the trimmed, lowercased email, so typing the
    // address differently does not change it.
    EXPECT_EQ(store.read(CloudBackupService::secretKey),
              CloudBackupService::_deriveBackupSecret(QStringLiteral("sara@example.com"), QStringLiteral("secret pw")));
    EXPECT_TRUE(cloud.session(db()).connected);

    cloud.disconnect(db());
    EXPECT_FALSE(cloud.session(db()).connected);
    EXPECT_EQ(cloud.ensureDeviceId(db()), device);
    // A request that does not demand an account still works after disconnecting; an exception here
    // would fail the test.
    cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/x"));
    EXPECT_EQ(failure([&] { cloud._request(db(), QStringLiteral("GET"), QStringLiteral("/api/v1/x"), true); }),
              "Cloud account is not connected.");

    // A 200 without `access_token` is a failed login, and no token may be left in the store that
    // disconnect emptied.
    http.answer = {200, R"({"user":"x"})", QStringLiteral("application/json")};
    EXPECT_EQ(failure([&] { cloud.login(db(), QStringLiteral("a@b.c"), QStringLiteral("pw")); }),
              "Cloud server did not return an access token.");
    EXPECT_FALSE(store.read(CloudBackupService::tokenKey));
}

TEST_F(CloudClientTest, ASessionWithoutStoredSecretsStillKnowsTheEmail)
{
    // The email is read from the database, whereas being connected depends on the secure store,
    // which is empty here.
    db().saveSetting(QStringLiteral("cloud_account_email"), QStringLiteral("kept@example.com"));
    const CloudSession session = cloud.session(db());
    EXPECT_FALSE(session.connected);
    EXPECT_EQ(session.email, QStringLiteral("kept@example.com"));
}

TEST_F(CloudClientTest, TheHealthCheckNeverFails)
{
    // With no address set the check returns false instead of throwing as a request would.
    EXPECT_FALSE(cloud.testServer(db()));
    cloud.setServerUrl(db(), QStringLiteral("https://cloud.example.com"));
    // A 204 with no body is enough to count as reachable.
    http.answer = {204, {}, {}};
    EXPECT_TRUE(cloud.testServer(db()));
    // No headers go out, so the check carries no token.
    EXPECT_TRUE(http.calls.last().headers.isEmpty());
    http.fault = RecordingHttp::Fault::failure;
    EXPECT_FALSE(cloud.testRecoveryServer(db()));
    // Nothing has been saved for this setting, so the result is its default: automatic backup is
    // on.
    EXPECT_TRUE(cloud.getAutoBackup(db()));
    cloud.setLiveSync(db(), false);
    EXPECT_FALSE(cloud.getLiveSync(db()));
}

// Against a server speaking the protocol: its refusals arrive as the server's own words, marked as
// such; the client's own failures are not.
TEST(CloudServerWords, TheServersRefusalsAreMarkedAsItsOwn)
{
    ReferenceCloudServer server;
    // The skip leaves the test before the secure store is installed, so there is nothing to undo
    // on this path.
    if (!server.running())
        GTEST_SKIP() << "python3 is needed for the reference cloud server";
    TempDataFolder folder;
    InMemorySecureStore store;
    SecureStore::setInstance(&store);
    CloudBackupService cloud;
    DatabaseService &db = folder.database();
    cloud.setServerUrl(db, server.url());
    // Creates the account the cases below rely on and leaves the client signed in, which the
    // missing-backup case needs to reach the server.
    cloud.registerAccount(QStringLiteral("Nova"), db, QStringLiteral("aram@example.com"), QStringLiteral("Aram"), QStringLiteral("cloud-pass-1"));
    // Returns whether the failure was marked as the server's, with its text. The specific type is
    // caught first, because the general handler would take it too and the mark would be lost.
    const auto refusal = [](const std::function<void()> &action) -> std::pair<bool, std::string> {
        try {
            action();
        } catch (const CloudServerRefusal &error) {
            return {true, error.what()};
        } catch (const std::exception &error) {
            return {false, error.what()};
        }
        return {false, "no failure"};
    };
    // The cases run in order on one session. The failed login and registration must leave it
    // intact for the missing backup, and the case that disconnects has to stay last.
    const struct {
        const char *name;
        std::function<void()> action;
        bool fromServer;
        const char *message;
    } cases[] = {
        {"wrong password", [&] { cloud.login(db, QStringLiteral("aram@example.com"), QStringLiteral("cloud-pass-2")); }, true,
         "Invalid email or password."},
        {"account taken",
         [&] { cloud.registerAccount(QStringLiteral("Nova"), db, QStringLiteral("Aram@Example.com"), QStringLiteral("Aram"), QStringLiteral("x-pass-12")); },
         true, "An account with this email already exists."},
        {"missing backup", [&] { cloud.downloadBackup(db, 999); }, true, "Backup not found."},
        {"not signed in", [&] {
             // After disconnecting, the client itself turns the listing down, so this failure must
             // not carry the server's mark.
             cloud.disconnect(db);
             cloud.listBackups(db);
         }, false, "Cloud account is not connected."},
    };
    for (const auto &c : cases) {
        const auto [fromServer, message] = refusal(c.action);
        EXPECT_EQ(fromServer, c.fromServer) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
    // `store` is a local variable and there is no fixture to clean up, so the global pointer is
    // cleared before it goes out of scope.
    SecureStore::setInstance(nullptr);
}
