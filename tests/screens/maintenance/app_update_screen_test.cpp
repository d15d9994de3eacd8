#include "screens/maintenance/app_update_screen.h"

#include "app/app_state.h"
#include "platform/http_client.h"
#include "support/temp_data_folder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FakeHttp : public HttpClient
{
public:
    Response next;
    bool fail = false;
    int calls = 0;
    Response get(const QUrl &, const Headers &, std::chrono::milliseconds) override
    {
        ++calls;
        if (fail)
            throw Failure("offline");
        return next;
    }
    Response post(const QUrl &, const Headers &, const QByteArray &, std::chrono::milliseconds) override { return {}; }
    Response deleteResource(const QUrl &, const Headers &, std::chrono::milliseconds) override { return {}; }
};

class FakeOpener : public UrlOpener
{
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

QByteArray manifest(const QString &latest, const QString &minimum, qint64 size)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("latest_version"), latest},
                           {QStringLiteral("minimum_version"), minimum},
                           {QStringLiteral("release_notes"), QJsonObject{{QStringLiteral("en"), QJsonArray{QStringLiteral("Faster reports")}}}},
                           {QStringLiteral("platforms"),
                            QJsonObject{{QStringLiteral("windows"),
                                         QJsonObject{{QStringLiteral("url"), QStringLiteral("https://updates.zelto.app/s.exe")},
                                                     {QStringLiteral("sha256"), QStringLiteral("0f").repeated(32)},
                                                     {QStringLiteral("size_bytes"), size}}}}}})
        .toJson(QJsonDocument::Compact);
}

class AppUpdateScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HttpClient::setInstance(&http);
        UrlOpener::setInstance(&opener);
    }
    void TearDown() override
    {
        HttpClient::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
    }
    QString version(const char *label, AppUpdateScreen &screen)
    {
        for (QLabel *value : screen.findChildren<QLabel *>(QStringLiteral("versionValue")))
            if (value->property("versionLabel").toString() == QLatin1String(label))
                return value->text().mid(1, value->text().size() - 2);
        return QStringLiteral("<missing>");
    }
    QString cardTitle(AppUpdateScreen &screen)
    {
        auto *title = screen.findChild<QLabel *>(QStringLiteral("updateCardTitle"));
        return title ? title->text() : QString();
    }

    TempDataFolder folder;
    AppState state{folder.database()};
    FakeHttp http;
    FakeOpener opener;
};

} // namespace

TEST_F(AppUpdateScreenTest, ARequiredUpdateIsShownAndTheLinkOpensOnce)
{
    state.appLanguage = QStringLiteral("en");
    http.next = {200, manifest(QStringLiteral("7.2.0"), QStringLiteral("7.2.0"), 52428800), QStringLiteral("application/json")};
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
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://updates.zelto.app/s.exe"))});
}

TEST_F(AppUpdateScreenTest, UpToDateButRequiredShowsTheNoteWithoutADownload)
{
    state.appLanguage = QStringLiteral("tr");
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
    http.next = {500, {}, {}};
    QTest::mouseClick(screen.findChild<QPushButton *>(QStringLiteral("updateTryAgain")), Qt::LeftButton);
    EXPECT_EQ(http.calls, 2);
    EXPECT_TRUE(screen.failed());
}

TEST(AppUpdateSize, KilobytesAndMegabytes)
{
    EXPECT_EQ(AppUpdateScreen::_size(0), QStringLiteral("—"));
    EXPECT_EQ(AppUpdateScreen::_size(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(AppUpdateScreen::_size(52428800), QStringLiteral("50 MB"));
}
