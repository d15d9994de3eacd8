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

// Reads the update manifest over HTTPS, checks it strictly and opens the installer link in the
// browser. Nothing is downloaded or run by the application itself.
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
    static void openInstaller(const ZeltoUpdateInfo &info);
};
