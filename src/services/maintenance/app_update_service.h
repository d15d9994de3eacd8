#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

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
    // Downloads the installer into `folder` under a name of our own and checks its size (when the
    // manifest gives one) and SHA-256; the path of the checked file. Nothing is left behind when a
    // check fails.
    static QString downloadVerifiedInstaller(const ZeltoUpdateInfo &info, const QString &folder);
    // Downloads and checks the installer into the user's download folder, then opens that file.
    static void openInstaller(const ZeltoUpdateInfo &info);
    static constexpr qint64 maxInstallerBytes = qint64(1) << 30;
    // Where openInstaller saves the installer; empty for the user's download folder.
    static inline QString downloadFolder;
};
