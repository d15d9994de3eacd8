/*
 * Tests how an update manifest is turned into a ZeltoUpdateInfo, and how the installer it names is
 * downloaded. The manifest tests build a valid JSON object, change a part of it with withWindows
 * or by hand, and parse it; failure turns a thrown error into text that can be compared. The
 * installer tests put an HttpClient of their own in place of the network, hand a parsed and
 * adjusted ZeltoUpdateInfo to downloadVerifiedInstaller, and look at both the error and what is
 * left in the folder.
 */
#include "services/maintenance/app_update_service.h"

#include "core/errors.h"
#include "platform/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QUrl manifestUrl(QStringLiteral("https://updates.example.com/app/zelto-accounts-update.json"));
const QString digest = QStringLiteral("ab").repeated(32);

// Without a minimum the key is left out altogether; an empty string is still written as a member,
// and the two are treated differently below.
QJsonObject manifest(const QString &latest, std::optional<QString> minimum = std::nullopt)
{
    QJsonObject root{{QStringLiteral("latest_version"), latest},
                     {QStringLiteral("platforms"),
                      QJsonObject{{QStringLiteral("windows"),
                                   QJsonObject{{QStringLiteral("url"), QStringLiteral("https://updates.example.com/setup.exe")},
                                               {QStringLiteral("sha256"), digest},
                                               {QStringLiteral("size_bytes"), 1536}}}}}};
    if (minimum)
        root.insert(QStringLiteral("minimum_version"), *minimum);
    return root;
}

ZeltoUpdateInfo parse(const QJsonObject &root)
{
    return AppUpdateService::parseManifest(QJsonDocument(root).toJson(QJsonDocument::Compact), manifestUrl);
}

// Catches what derives from std::exception; anything else would escape to the test runner. The
// fixed text returned on success lets one comparison cover both outcomes.
std::string failure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        return error.what();
    }
    return "no failure";
}

QJsonObject withWindows(QJsonObject root, const char *key, const QJsonValue &value)
{
    // toObject returns copies, so each changed level has to be inserted into its parent again,
    // from windows up to the root.
    QJsonObject platforms = root.value(QStringLiteral("platforms")).toObject();
    QJsonObject windows = platforms.value(QStringLiteral("windows")).toObject();
    windows.insert(QLatin1String(key), value);
    platforms.insert(QStringLiteral("windows"), windows);
    root.insert(QStringLiteral("platforms"), platforms);
    return root;
}

} // namespace

TEST(UpdateVersions, ComparedNumericallyWithoutTheBuildNumber)
{
    EXPECT_EQ(AppUpdateService::compareVersions(QStringLiteral("7.10.0"), QStringLiteral("7.9.9")), 1);
    EXPECT_EQ(AppUpdateService::compareVersions(QStringLiteral("7.1"), QStringLiteral("7.1.0")), 0);
    EXPECT_EQ(AppUpdateService::compareVersions(QStringLiteral("7.1.50+12"), QStringLiteral("7.1.50")), 0);
    EXPECT_EQ(AppUpdateService::compareVersions(QStringLiteral("7.1.49"), QStringLiteral("7.1.50")), -1);
    EXPECT_TRUE(AppUpdateService::_validVersion(QStringLiteral("7.1.50+3")));
    // The two-part 7.1 can be compared, with the missing part taken as zero, but it is not valid
    // as a version.
    EXPECT_FALSE(AppUpdateService::_validVersion(QStringLiteral("7.1")));
    EXPECT_FALSE(AppUpdateService::_validVersion(QStringLiteral("v7.1.50")));
}

TEST(UpdateManifest, AvailabilityAndMandatoryFollowTheVersions)
{
    struct Case
    {
        QString latest;
        std::optional<QString> minimum;
        bool available;
        bool mandatory;
    };
    // Without a minimum the latest version is expected to act as one: 7.2.0 is mandatory for
    // 7.1.50, while 7.1.50+12 differs only in its build number and is neither. A minimum equal to
    // the running version forces nothing. The last row shows that the two flags are judged apart:
    // 7.1.60 is required although the newest on offer is 7.1.50.
    const Case cases[] = {
        {QStringLiteral("7.1.50+12"), std::nullopt, false, false},
        {QStringLiteral("7.2.0"), std::nullopt, true, true},
        {QStringLiteral("7.1.51"), QStringLiteral("7.1.0"), true, false},
        {QStringLiteral("7.1.51"), QStringLiteral("7.1.50"), true, false},
        {QStringLiteral("7.1.50"), QStringLiteral("7.1.60"), false, true},
    };
    for (const Case &c : cases) {
        const ZeltoUpdateInfo info = parse(manifest(c.latest, c.minimum));
        EXPECT_EQ(info.updateAvailable(), c.available) << c.latest.toStdString();
        EXPECT_EQ(info.mandatory(), c.mandatory) << c.latest.toStdString();
        EXPECT_EQ(info.currentVersion, QStringLiteral("7.1.50"));
    }
}

TEST(UpdateManifest, SecurityChecks)
{
    const std::string refused = "Update manifest security check failed.";
    // A minimum that is present but empty is refused, unlike one that is absent.
    EXPECT_EQ(failure([] { parse(manifest(QStringLiteral("7.2.0"), QString())); }), refused);
    // Letter case in the digest does not matter, but a trailing space is not trimmed away.
    EXPECT_EQ(failure([] { parse(withWindows(manifest(QStringLiteral("7.2.0")), "sha256", digest.toUpper())); }), "no failure");
    EXPECT_EQ(failure([] { parse(withWindows(manifest(QStringLiteral("7.2.0")), "sha256", digest + QLatin1Char(' '))); }), refused);
    // Host names ignore case, so this is still the host the manifest came from.
    EXPECT_EQ(failure([] {
                  parse(withWindows(manifest(QStringLiteral("7.2.0")), "url", QStringLiteral("https://UPDATES.EXAMPLE.COM/s.exe")));
              }),
              "no failure");
    EXPECT_EQ(failure([] {
                  parse(withWindows(manifest(QStringLiteral("7.2.0")), "url", QStringLiteral("http://updates.example.com/s.exe")));
              }),
              refused);
    EXPECT_EQ(failure([] { parse(withWindows(manifest(QStringLiteral("7.2.0")), "url", QStringLiteral("https://evil.example/s.exe"))); }),
              refused);
    EXPECT_EQ(failure([] { parse(QJsonObject{{QStringLiteral("latest_version"), QStringLiteral("7.2.0")}}); }),
              "Platform update is missing.");
    // Valid JSON, but an array where an object is needed. The empty body after it is reported by
    // its size rather than as an invalid manifest.
    EXPECT_EQ(failure([] { AppUpdateService::parseManifest("[1]", manifestUrl); }), "Invalid update manifest.");
    EXPECT_EQ(failure([] { AppUpdateService::parseManifest({}, manifestUrl); }), "Invalid update manifest size.");
}

TEST(UpdateManifest, TheSizeLimitIsInclusive)
{
    QByteArray body = QJsonDocument(manifest(QStringLiteral("7.2.0"))).toJson(QJsonDocument::Compact);
    // JSON allows blanks after the closing brace, so the padded body stays valid and just its
    // length is tested: exactly the limit passes, one byte more does not.
    body.append(QByteArray(AppUpdateService::maxManifestBytes - body.size(), ' '));
    EXPECT_EQ(failure([&] { AppUpdateService::parseManifest(body, manifestUrl); }), "no failure");
    body.append(' ');
    EXPECT_EQ(failure([&] { AppUpdateService::parseManifest(body, manifestUrl); }), "Invalid update manifest size.");
}

TEST(UpdateManifest, ReleaseNotesAreTrimmedCappedAndFallBackToEnglish)
{
    QJsonArray lines;
    for (int i = 0; i < 40; ++i)
        lines.append(i % 8 == 0 ? QStringLiteral("  ") : QStringLiteral(" line %1 ").arg(i));
    QJsonObject root = manifest(QStringLiteral("7.2.0"));
    root.insert(QStringLiteral("release_notes"),
                QJsonObject{{QStringLiteral("EN"), lines}, {QStringLiteral("ku"), QJsonArray{QStringLiteral("کوردی")}},
                            {QStringLiteral("fa"), QStringLiteral("not a list")}});
    const ZeltoUpdateInfo info = parse(root);
    const QStringList english = info.notesFor(QStringLiteral("ar"));
    ASSERT_EQ(english.size(), 30);
    EXPECT_EQ(english.first(), QStringLiteral("line 1"));
    // The requested language is trimmed and its case ignored, just as the key EN above is found. A
    // language whose value is not a list falls back to English, as a missing one does.
    EXPECT_EQ(info.notesFor(QStringLiteral(" KU ")), QStringList{QStringLiteral("کوردی")});
    EXPECT_EQ(info.notesFor(QStringLiteral("fa")), english);
    EXPECT_TRUE(parse(manifest(QStringLiteral("7.2.0"))).notesFor(QStringLiteral("ar")).isEmpty());
}

TEST(UpdateManifest, TheInstallerSizeIsWholeBytesWithinWhatAnInstallerCanWeigh)
{
    // A fraction is cut off, so 1536.9 becomes 1536. The limit must be tested on the double
    // itself: 1e30 does not fit a qint64, and converting it first would be undefined.
    const struct {
        double announced;
        qint64 kept; // -1: refused
    } cases[] = {{1536, 1536},
                 {1536.9, 1536},
                 {0, 0},
                 {double(AppUpdateService::maxInstallerBytes), AppUpdateService::maxInstallerBytes},
                 {double(AppUpdateService::maxInstallerBytes) + 1, -1},
                 {-1, -1},
                 {1e30, -1}};
    for (const auto &c : cases) {
        ZeltoUpdateInfo info;
        const std::string error = failure([&] {
            info = parse(withWindows(manifest(QStringLiteral("7.2.0")), "size_bytes", c.announced));
        });
        if (c.kept < 0) {
            EXPECT_EQ(error, "The installer size in the update manifest is out of range.") << c.announced;
        } else {
            EXPECT_EQ(error, "no failure") << c.announced;
            EXPECT_EQ(info.packageSizeBytes, c.kept) << c.announced;
        }
    }
    EXPECT_EQ(failure([] { parse(withWindows(manifest(QStringLiteral("7.2.0")), "size_bytes", QStringLiteral("12"))); }),
              "The installer size must be a number.");
}

TEST(UpdateManifest, OfTwoNoteKeysThatDifferOnlyInCaseTheLaterOneWins)
{
    // The members as the file writes them, after the rest of the manifest.
    const auto notesFrom = [](const char *members) {
        // A QJsonObject sorts its members by key, which would put EN before en whatever order was
        // wanted. The notes are therefore spliced into the text: the final brace is chopped off,
        // and the two added braces close the notes and the manifest.
        QByteArray body = QJsonDocument(manifest(QStringLiteral("7.2.0"))).toJson(QJsonDocument::Compact);
        body.chop(1);
        body += QByteArrayLiteral(",\"release_notes\":{") + members + "}}";
        return AppUpdateService::parseManifest(body, manifestUrl).notesFor(QStringLiteral("en"));
    };
    EXPECT_EQ(notesFrom(R"("en":["first"],"EN":["second"])"), QStringList{QStringLiteral("second")});
    EXPECT_EQ(notesFrom(R"("EN":["first"],"en":["second"])"), QStringList{QStringLiteral("second")});
    EXPECT_EQ(notesFrom(R"("En":["first"],"eN":"not a list")"), QStringList{QStringLiteral("first")});
}

TEST(UpdateManifest, TheStoredAddressMustBeAnHttpsManifestAddress)
{
    EXPECT_EQ(AppUpdateService::manifestUri(QStringLiteral("https://mine.example/app/zelto-accounts-update.json")).host(),
              QStringLiteral("mine.example"));
    // An address that does not qualify gives the default one instead of an error.
    EXPECT_EQ(AppUpdateService::manifestUri(QStringLiteral("http://mine.example/app/zelto-accounts-update.json")),
              QUrl(AppUpdateService::defaultManifestUrl));
    EXPECT_EQ(AppUpdateService::manifestUri({}), QUrl(AppUpdateService::defaultManifestUrl));
}

// ---- The installer download ----

namespace {

// Answers get with one prepared response. It does not override download, so an installer fetched
// through it relies on the base class passing the request on to get.
class InstallerServer : public HttpClient
{
public:
    Response answer;
    Response get(const QUrl &, const Headers &, std::chrono::milliseconds) override { return answer; }
    Response post(const QUrl &, const Headers &, const QByteArray &, std::chrono::milliseconds) override { return {}; }
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override { return {}; }
};

} // namespace

TEST(UpdateInstaller, OnlyABodyOfTheAnnouncedSizeAndDigestIsKept)
{
    const QByteArray body("MZ the installer");
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    InstallerServer server;
    HttpClient::setInstance(&server);
    // A size of 0 stands for none announced, so the digest alone has to catch the body cut to 4
    // bytes. The 404 row carries the right body and digest and must still fail. In the last row
    // the link stays the same and the trusted host is changed.
    const struct {
        const char *name;
        int status;
        QByteArray body;
        QString sha256;
        qint64 size;
        QString host;
        bool kept;
    } cases[] = {
        {"matching digest and size", 200, body, sha, body.size(), QStringLiteral("updates.example.com"), true},
        {"no size announced", 200, body, sha, 0, QStringLiteral("updates.example.com"), true},
        {"another digest", 200, body, QStringLiteral("ab").repeated(32), body.size(), QStringLiteral("updates.example.com"), false},
        {"another size", 200, body, sha, body.size() + 1, QStringLiteral("updates.example.com"), false},
        {"a body cut short", 200, body.left(4), sha, 0, QStringLiteral("updates.example.com"), false},
        {"an error answer", 404, body, sha, 0, QStringLiteral("updates.example.com"), false},
        {"a link off the trusted host", 200, body, sha, 0, QStringLiteral("mirror.example.net"), false},
    };
    for (const auto &row : cases) {
        QTemporaryDir folder;
        server.answer = {row.status, row.body, QStringLiteral("application/octet-stream")};
        // The fields are set after parsing, so it is the download's own checks that meet the wrong
        // digest, size or host.
        ZeltoUpdateInfo info = parse(manifest(QStringLiteral("7.2.0+3")));
        info.sha256 = row.sha256;
        info.packageSizeBytes = row.size;
        info.trustedHost = row.host;
        QString path;
        const std::string error = failure([&] { path = AppUpdateService::downloadVerifiedInstaller(info, folder.path()); });
        if (row.kept) {
            EXPECT_EQ(error, "no failure") << row.name;
            QFile saved(path);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << row.name;
            EXPECT_EQ(saved.readAll(), body) << row.name;
            EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("ZELTO-Zuzozuva-Setup-7.2.0-3.exe")) << row.name;
        } else {
            EXPECT_NE(error, "no failure") << row.name;
            // A refused download must leave no partial file behind; each row has a fresh folder,
            // so nothing from an earlier row can show.
            EXPECT_TRUE(QDir(folder.path()).isEmpty()) << row.name;
        }
    }
    // The server is local to this test, so the shared instance must not point to it afterwards.
    HttpClient::setInstance(nullptr);
}

namespace {

// An installer served in pieces; it stops as soon as the receiver asks it to.
class StreamingServer : public HttpClient
{
public:
    QList<QByteArray> pieces;
    int handed = 0;
    Response get(const QUrl &, const Headers &, std::chrono::milliseconds) override { return {}; }
    Response post(const QUrl &, const Headers &, const QByteArray &, std::chrono::milliseconds) override { return {}; }
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override { return {}; }
    // Plays the sending side: hands over the pieces in order until write returns false, and
    // reports in stopped that the receiver ended the transfer.
    Streamed download(const QUrl &, const Headers &, std::chrono::milliseconds, const Writer &write) override
    {
        Streamed streamed{200, false};
        for (const QByteArray &piece : std::as_const(pieces)) {
            // Counted before the write, so the piece that is refused is included.
            ++handed;
            if (!write(piece)) {
                streamed.stopped = true;
                break;
            }
        }
        return streamed;
    }
};

} // namespace

TEST(UpdateInstaller, TheBodyIsWrittenAsItArrivesAndCutOffOnceItOutgrowsItsSize)
{
    StreamingServer server;
    for (int i = 0; i < 1000; ++i)
        server.pieces.append(QByteArray(1024, char('a' + i % 26)));
    QByteArray whole;
    for (const QByteArray &piece : std::as_const(server.pieces))
        whole += piece;
    ZeltoUpdateInfo info = parse(manifest(QStringLiteral("7.2.0")));
    info.sha256 = QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex());

    // Announced at its size, every piece lands in the file and the digest of them all is checked.
    info.packageSizeBytes = whole.size();
    QTemporaryDir folder;
    const QString path = AppUpdateService::downloadVerifiedInstaller(server, info, folder.path());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), whole);
    EXPECT_EQ(server.handed, 1000);

    // Announced smaller, the transfer stops at the first piece past it and nothing is kept.
    server.handed = 0;
    // Four pieces fill the 4096 bytes exactly and are accepted; the fifth would make 5120 and is
    // refused, hence the count of 5 below.
    info.packageSizeBytes = 4 * 1024;
    QTemporaryDir other;
    EXPECT_EQ(failure([&] { AppUpdateService::downloadVerifiedInstaller(server, info, other.path()); }),
              "The downloaded installer does not have the size the update server announced.");
    EXPECT_EQ(server.handed, 5);
    EXPECT_TRUE(QDir(other.path()).isEmpty());
}
