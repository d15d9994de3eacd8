/*
 * Runs the app update page against a fake web client and a fake link opener, so the whole path
 * from manifest to opened installer is tested without a network. The fixture installs both fakes
 * as the process-wide instances and points the download folder at a temporary directory. A test
 * first loads the fake's answers and then builds the screen, because the check starts with the
 * screen. Results are read from child widgets found by object name, from the opener's list and
 * from the files on disk. Downloads finish through the event loop, so tests that press the button
 * wait on downloading().
 */
#include "screens/maintenance/app_update_screen.h"

#include "state/app_state.h"
#include "platform/http_client.h"
#include "services/maintenance/app_update_service.h"
#include "support/temp_data_folder.h"
#include "widgets/message_bar.h"
#include "widgets/progress_ring.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// Picks the answer by the address: a path ending in ".exe" gets the installer, and other addresses
// get the manifest in next. Fill both before the request goes out. The counter is atomic because a
// held download is still running while the test thread goes on and reads it.
class FakeHttp : public HttpClient
{
public:
    Response next;
    Response installer;
    bool fail = false;
    std::atomic<int> calls = 0;
    // When set, the installer is served only once the test releases it (or after five seconds).
    QSemaphore *held = nullptr;
    Response get(const QUrl &url, const Headers &, std::chrono::milliseconds) override
    {
        // Counted before the failure is thrown, so a request that fails offline is included in the
        // count.
        ++calls;
        if (fail)
            throw Failure("offline");
        if (!url.path().endsWith(QLatin1String(".exe")))
            return next;
        // The result of the wait is ignored: after five seconds the installer is served anyway, so
        // a test that never releases the semaphore still ends.
        if (held)
            held->tryAcquire(1, 5000);
        return installer;
    }
    Response post(const QUrl &, const Headers &, const QByteArray &, std::chrono::milliseconds) override { return {}; }
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override { return {}; }
};

class FakeOpener : public UrlOpener
{
public:
    QList<QUrl> opened;
    // Records the address and reports success without launching anything. The length of the list
    // therefore tells how often the page opened something.
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

const QByteArray installerBytes = QByteArray("MZ installer body");

// Builds a manifest with one Windows package. The digest defaults to that of installerBytes, so a
// test that serves another body must pass that body's digest. The size is not derived from the
// bytes, and the caller has to keep it in step with them.
QByteArray manifest(const QString &latest, const QString &minimum, qint64 size,
                    const QString &sha256 = QString::fromLatin1(QCryptographicHash::hash(installerBytes, QCryptographicHash::Sha256).toHex()))
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("latest_version"), latest},
                           {QStringLiteral("minimum_version"), minimum},
                           {QStringLiteral("release_notes"), QJsonObject{{QStringLiteral("en"), QJsonArray{QStringLiteral("Faster reports")}}}},
                           {QStringLiteral("platforms"),
                            QJsonObject{{QStringLiteral("windows"),
                                         QJsonObject{{QStringLiteral("url"), QStringLiteral("https://updates.zelto.app/s.exe")},
                                                     {QStringLiteral("sha256"), sha256},
                                                     {QStringLiteral("size_bytes"), size}}}}}})
        .toJson(QJsonDocument::Compact);
}

class AppUpdateScreenTest : public ::testing::Test
{
protected:
    // The client, the opener and the download folder are static, so they must be in place before a
    // test constructs its screen.
    void SetUp() override
    {
        HttpClient::setInstance(&http);
        UrlOpener::setInstance(&opener);
        http.installer = {200, installerBytes, QStringLiteral("application/octet-stream")};
        AppUpdateService::downloadFolder = downloads.path();
    }
    // Takes the fakes out of the static slots while they still exist: the fixture's members are
    // destroyed after TearDown, and the slots would otherwise point at dead objects.
    void TearDown() override
    {
        AppUpdateService::downloadFolder.clear();
        HttpClient::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
    }
    // Finds the value label by its versionLabel property, since the value labels share one object
    // name. The shown text carries one extra character at either end, which is cut off: a text of
    // seven characters gives the five of "7.2.0". An unknown label gives "<missing>", which makes
    // a failed comparison easy to read.
    QString version(const char *label, AppUpdateScreen &screen)
    {
        for (QLabel *value : screen.findChildren<QLabel *>(QStringLiteral("versionValue")))
            if (value->property("versionLabel").toString() == QLatin1String(label))
                return value->text().mid(1, value->text().size() - 2);
        return QStringLiteral("<missing>");
    }
    // Gives an empty string when the page has no card title, so a comparison fails instead of
    // crashing.
    QString cardTitle(AppUpdateScreen &screen)
    {
        auto *title = screen.findChild<QLabel *>(QStringLiteral("updateCardTitle"));
        return title ? title->text() : QString();
    }

    // Declared before state, which is built from its database. Members are destroyed in reverse
    // order, so the database also outlives the state.
    TempDataFolder folder;
    AppState state{folder.database()};
    FakeHttp http;
    FakeOpener opener;
    QTemporaryDir downloads;
};

} // namespace

TEST_F(AppUpdateScreenTest, ARequiredUpdateIsShownAndTheLinkOpensOnce)
{
    state.appLanguage = QStringLiteral("en");
    // 52,428,800 bytes is 50 × 1024 × 1024, which the page must show as "50 MB". The body really
    // has this size, so the manifest's size and digest both agree with what is served.
    const QByteArray package(52428800, 'x');
    http.installer.body = package;
    http.next = {200,
                 manifest(QStringLiteral("7.2.0"), QStringLiteral("7.2.0"), package.size(),
                          QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex())),
                 QStringLiteral("application/json")};
    AppUpdateScreen screen(state);
    QApplication::processEvents();
    ASSERT_TRUE(screen.result());
    EXPECT_EQ(cardTitle(screen), QStringLiteral("A new version is available"));
    EXPECT_EQ(version("Latest", screen), QStringLiteral("7.2.0"));
    EXPECT_EQ(version("Package", screen), QStringLiteral("50 MB"));
    EXPECT_NE(screen.findChild<QLabel *>(QStringLiteral("updateRequired")), nullptr);
    auto *download = screen.findChild<QPushButton *>(QStringLiteral("updateDownload"));
    ASSERT_NE(download, nullptr);
    QTest::mouseClick(download, Qt::LeftButton);
    // Waiting runs the event loop, which the download needs in order to report back to the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.downloading(); }, 20000));
    // The checked download is opened, never the link itself.
    ASSERT_EQ(opener.opened.size(), 1);
    ASSERT_TRUE(opener.opened.first().isLocalFile());
    QFile saved(opener.opened.first().toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), package);
    EXPECT_TRUE(saved.fileName().startsWith(downloads.path()));
}

TEST_F(AppUpdateScreenTest, AnInstallerThatDoesNotMatchItsDigestIsNeverOffered)
{
    state.appLanguage = QStringLiteral("en");
    // The digest is "ab" 32 times, which makes 64 hex digits: well formed as a SHA-256 value but
    // not that of the served bytes. The size is right, so the digest alone must cause the refusal.
    http.next = {200, manifest(QStringLiteral("7.2.0"), QStringLiteral("7.0.0"), installerBytes.size(), QStringLiteral("ab").repeated(32)),
                 QStringLiteral("application/json")};
    AppUpdateScreen screen(state);
    QApplication::processEvents();
    auto *download = screen.findChild<QPushButton *>(QStringLiteral("updateDownload"));
    ASSERT_NE(download, nullptr);
    QTest::mouseClick(download, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.downloading(); }, 20000));
    EXPECT_TRUE(opener.opened.isEmpty());
    // The rejected bytes must not stay behind in the download folder.
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
    EXPECT_FALSE(MessageBar::lastText(&screen).isEmpty()) << "the refusal is told";
}

TEST_F(AppUpdateScreenTest, TheWindowGoesOnWhileTheInstallerDownloads)
{
    state.appLanguage = QStringLiteral("en");
    http.next = {200, manifest(QStringLiteral("7.2.0"), QStringLiteral("7.0.0"), installerBytes.size()),
                 QStringLiteral("application/json")};
    // Starts with no permits, so the installer request blocks until release() is called below. It
    // is declared before the screen and so outlives it.
    QSemaphore release;
    http.held = &release;
    AppUpdateScreen screen(state);
    screen.show();
    QApplication::processEvents();
    auto *download = screen.findChild<QPushButton *>(QStringLiteral("updateDownload"));
    ASSERT_NE(download, nullptr);
    QTest::mouseClick(download, Qt::LeftButton);
    // The press answers at once: the page waits with its button off, and nothing is opened yet.
    EXPECT_TRUE(screen.downloading());
    EXPECT_TRUE(opener.opened.isEmpty());
    // Looked up again instead of reusing the earlier pointer, so the check also holds if the press
    // made the page build a new button.
    auto *waiting = screen.findChild<QPushButton *>(QStringLiteral("updateDownload"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->isEnabled());
    // The wait shows: a turning ring stands where the button's icon was.
    auto *ring = waiting->findChild<ProgressRing *>(QStringLiteral("buttonBusyRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisibleTo(waiting));
    EXPECT_TRUE(waiting->icon().isNull());
    // Asking to check again while the installer downloads changes nothing.
    const int calls = http.calls;
    QTest::keyClick(&screen, Qt::Key_F5);
    EXPECT_EQ(http.calls, calls);
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.downloading(); }, 20000));
    ASSERT_EQ(opener.opened.size(), 1);
    QFile saved(opener.opened.first().toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), installerBytes);
    // The fake outlives this local semaphore, so it must not keep a pointer to it.
    http.held = nullptr;
    auto *done = screen.findChild<QPushButton *>(QStringLiteral("updateDownload"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->findChild<ProgressRing *>(QStringLiteral("buttonBusyRing")), nullptr);
    EXPECT_FALSE(done->icon().isNull());
}

// After a check that went through, the page checks again on request and shows the newer answer.
TEST_F(AppUpdateScreenTest, ASuccessfulCheckCanBeRunAgain)
{
    state.appLanguage = QStringLiteral("en");
    http.next = {200, manifest(QStringLiteral("7.1.50"), QStringLiteral("7.0.0"), 0), QStringLiteral("application/json")};
    AppUpdateScreen screen(state);
    screen.show();
    QApplication::processEvents();
    ASSERT_TRUE(screen.result());
    EXPECT_EQ(cardTitle(screen), QStringLiteral("Your app is up to date"));
    http.next = {200, manifest(QStringLiteral("7.2.0"), QStringLiteral("7.0.0"), installerBytes.size()), QStringLiteral("application/json")};
    QTest::keyClick(&screen, Qt::Key_F5);
    // One request from opening the page and one from F5.
    EXPECT_EQ(http.calls, 2);
    EXPECT_EQ(cardTitle(screen), QStringLiteral("A new version is available"));
    EXPECT_EQ(version("Latest", screen), QStringLiteral("7.2.0"));
}

TEST_F(AppUpdateScreenTest, UpToDateButRequiredShowsTheNoteWithoutADownload)
{
    state.appLanguage = QStringLiteral("tr");
    // The latest version, 7.1.50, counts as up to date while a minimum of 7.1.60 still counts as
    // required. Together the two expectations fit a running version from 7.1.50 up to, but not
    // including, 7.1.60.
    http.next = {200, manifest(QStringLiteral("7.1.50"), QStringLiteral("7.1.60"), 0), {}};
    AppUpdateScreen screen(state);
    QApplication::processEvents();
    EXPECT_EQ(cardTitle(screen), QStringLiteral("Uygulamanız güncel"));
    EXPECT_EQ(version("Package", screen), QStringLiteral("—"));
    EXPECT_NE(screen.findChild<QLabel *>(QStringLiteral("updateRequired")), nullptr);
    EXPECT_EQ(screen.findChild<QPushButton *>(QStringLiteral("updateDownload")), nullptr);
}

TEST_F(AppUpdateScreenTest, AFailedCheckShowsTheFailureCardAndTryAgainChecksAgain)
{
    state.appLanguage = QStringLiteral("de");
    http.fail = true;
    AppUpdateScreen screen(state);
    QApplication::processEvents();
    EXPECT_TRUE(screen.failed());
    EXPECT_EQ(cardTitle(screen), QStringLiteral("پەیوەندی بە سێرڤەری Update نەکرا"));
    http.fail = false;
    // The second failure is of another kind: the server answers, but with status 500. The page
    // must treat it like the thrown offline error.
    http.next = {500, {}, {}};
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("updateTryAgain")), Qt::LeftButton);
    EXPECT_EQ(http.calls, 2);
    EXPECT_TRUE(screen.failed());
}

TEST(AppUpdateSize, KilobytesAndMegabytes)
{
    // Zero stands for an unknown size and shows a dash. The units step by 1024: 1536 / 1024 gives
    // 1.5 KB, and 52,428,800 / 1,048,576 gives 50 MB.
    EXPECT_EQ(AppUpdateScreen::_size(0), QStringLiteral("—"));
    EXPECT_EQ(AppUpdateScreen::_size(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(AppUpdateScreen::_size(52428800), QStringLiteral("50 MB"));
}
