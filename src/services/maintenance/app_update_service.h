#pragma once

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

class HttpClient;

// One validated answer of the update manifest.
struct ZeltoUpdateInfo
{
    QString currentVersion;
    QString latestVersion;
    QString minimumVersion;
    QUrl downloadUrl;
    QString sha256;
    qint64 packageSizeBytes = 0;
    QMap<QString, QStringList> releaseNotes; // lower-cased language code to lines
    QString trustedHost;

    bool mandatory() const;
    bool updateAvailable() const;
    // The lines of the language, else the English ones, else none.
    QStringList notesFor(const QString &language) const;
};

// Reads the update manifest over HTTPS and checks it strictly. The installer is downloaded from the
// trusted host into the download folder and offered only when its size and SHA-256 match the
// manifest; the program never runs it itself, it is opened for the user.
class AppUpdateService
{
public:
    AppUpdateService() = delete;

    static inline const QString platformCode = QStringLiteral("windows");
    static inline const QString manifestPath = QStringLiteral("/app/zelto-accounts-update.json");
    // The installation's setting for the update server and its default.
    static inline const QString manifestSettingKey = QStringLiteral("app_update_manifest_url");
    static inline const QString defaultManifestUrl = QStringLiteral("https://updates.zelto.app/app/zelto-accounts-update.json");
    static constexpr qsizetype maxManifestBytes = 262144;

    // The update address from the stored setting: an absolute https URL ending in the manifest
    // path, else the default.
    static QUrl manifestUri(const QString &storedSetting);
    static ZeltoUpdateInfo check(const QUrl &manifestUri);
    // Builds the result from a manifest body (the checks after the download).
    static ZeltoUpdateInfo parseManifest(const QByteArray &body, const QUrl &manifestUri);
    static int compareVersions(const QString &a, const QString &b);
    static bool _validVersion(const QString &text);
    // Downloads the installer into `folder` under a name of our own, streamed into the file and
    // hashed as it arrives (never held whole), and checks its size (when the manifest gives one;
    // a longer body is cut off as soon as it outgrows it) and SHA-256; the path of the checked
    // file. Nothing is left behind when a check fails. Runs on any thread.
    static QString downloadVerifiedInstaller(const ZeltoUpdateInfo &info, const QString &folder);
    static QString downloadVerifiedInstaller(HttpClient &client, const ZeltoUpdateInfo &info, const QString &folder);
    // The same into the installer folder, on a worker thread: the window goes on meanwhile. The
    // future holds the path, or the failure.
    static QFuture<QString> downloadBesideWindow(const ZeltoUpdateInfo &info);
    // Opens a downloaded installer for the user (interface thread).
    static void openDownloadedInstaller(const QString &path);
    // Downloads and checks the installer into the user's download folder, then opens that file.
    static void openInstaller(const ZeltoUpdateInfo &info);
    // Where the installer is saved: `downloadFolder`, else the user's download folder.
    static QString installerFolder();
    static constexpr qint64 maxInstallerBytes = qint64(1) << 30;
    // Where openInstaller saves the installer; empty for the user's download folder.
    static inline QString downloadFolder;
};
