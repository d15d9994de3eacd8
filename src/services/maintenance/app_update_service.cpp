#include "services/maintenance/app_update_service.h"

#include "core/app_version.h"
#include "core/errors.h"
#include "core/json_value_text.h"
#include "platform/http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace {


bool onTrustedHost(const QUrl &url, const QString &trustedHost)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
           && url.host().toLower() == trustedHost.toLower();
}

} // namespace

bool ZeltoUpdateInfo::mandatory() const
{
    return AppUpdateService::compareVersions(currentVersion, minimumVersion) < 0;
}

bool ZeltoUpdateInfo::updateAvailable() const
{
    return AppUpdateService::compareVersions(latestVersion, currentVersion) > 0;
}

QStringList ZeltoUpdateInfo::notesFor(const QString &language) const
{
    const QString code = language.trimmed().toLower();
    if (releaseNotes.contains(code))
        return releaseNotes.value(code);
    return releaseNotes.value(QStringLiteral("en"));
}

QUrl AppUpdateService::manifestUri(const QString &storedSetting)
{
    const QUrl stored(storedSetting.trimmed(), QUrl::StrictMode);
    if (stored.isValid() && stored.scheme() == QLatin1String("https") && !stored.host().isEmpty()
        && stored.path() == manifestPath)
        return stored;
    return QUrl(defaultManifestUrl);
}

bool AppUpdateService::_validVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+(?:\\+[0-9]+)?$"));
    return pattern.match(text).hasMatch();
}

int AppUpdateService::compareVersions(const QString &a, const QString &b)
{
    const auto pieces = [](const QString &version) {
        QList<qint64> numbers;
        for (const QString &piece : version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 number = piece.toLongLong(&ok);
            numbers << (ok ? number : 0);
        }
        return numbers;
    };
    const QList<qint64> left = pieces(a);
    const QList<qint64> right = pieces(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = left.value(i, 0);
        const qint64 y = right.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

ZeltoUpdateInfo AppUpdateService::check(const QUrl &manifest)
{
    const HttpClient::Response response = HttpClient::instance().get(
        manifest, {{"Accept", "application/json"}, {"Cache-Control", "no-cache"}}, std::chrono::seconds(15));
    if (response.status != 200)
        throw StateError(QStringLiteral("Update server returned %1.").arg(response.status));
    return parseManifest(response.body, manifest);
}

ZeltoUpdateInfo AppUpdateService::parseManifest(const QByteArray &body, const QUrl &manifest)
{
    if (body.isEmpty() || body.size() > maxManifestBytes)
        throw FormatError(QStringLiteral("Invalid update manifest size."));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(body);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("The update manifest is not valid UTF-8."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("The update manifest is not valid JSON: ") + error.errorString());
    if (!document.isObject())
        throw FormatError(QStringLiteral("Invalid update manifest."));
    const QJsonObject root = document.object();
    const QJsonValue platforms = root.value(QStringLiteral("platforms"));
    if (!platforms.isObject() || !platforms.toObject().value(platformCode).isObject())
        throw FormatError(QStringLiteral("Platform update is missing."));
    const QJsonObject entry = platforms.toObject().value(platformCode).toObject();

    ZeltoUpdateInfo info;
    info.currentVersion = core::applicationVersion;
    info.trustedHost = manifest.host().toLower();
    info.latestVersion = core::jsonValueText(root.value(QStringLiteral("latest_version"))).trimmed();
    const QJsonValue minimum = root.value(QStringLiteral("minimum_version"));
    info.minimumVersion = minimum.isUndefined() || minimum.isNull() ? info.latestVersion : core::jsonValueText(minimum).trimmed();
    const QString link = core::jsonValueText(entry.value(QStringLiteral("url")));
    info.downloadUrl = QUrl(link, QUrl::StrictMode);
    info.sha256 = core::jsonValueText(entry.value(QStringLiteral("sha256"))).toLower();
    static const QRegularExpression digest(QStringLiteral("^[a-f0-9]{64}$"));
    if (!_validVersion(info.latestVersion) || !_validVersion(info.minimumVersion) || link.isEmpty()
        || !onTrustedHost(info.downloadUrl, info.trustedHost) || !digest.match(info.sha256).hasMatch())
        throw FormatError(QStringLiteral("Update manifest security check failed."));

    const QJsonValue notes = root.value(QStringLiteral("release_notes"));
    if (notes.isObject()) {
        const QJsonObject byLanguage = notes.toObject();
        for (auto it = byLanguage.constBegin(); it != byLanguage.constEnd(); ++it) {
            if (!it.value().isArray())
                continue;
            QStringList lines;
            for (const QJsonValue &line : it.value().toArray()) {
                const QString trimmed = core::jsonValueText(line).trimmed();
                if (!trimmed.isEmpty() && lines.size() < 30)
                    lines << trimmed;
            }
            info.releaseNotes.insert(it.key().toLower(), lines);
        }
    }
    const QJsonValue size = entry.value(QStringLiteral("size_bytes"));
    if (!size.isUndefined() && !size.isNull()) {
        if (!size.isDouble())
            throw FormatError(QStringLiteral("The installer size must be a number."));
        info.packageSizeBytes = qint64(std::trunc(size.toDouble()));
    }
    return info;
}

QString AppUpdateService::downloadVerifiedInstaller(const ZeltoUpdateInfo &info, const QString &folder)
{
    static const QRegularExpression digest(QStringLiteral("^[a-f0-9]{64}$"));
    if (!onTrustedHost(info.downloadUrl, info.trustedHost))
        throw StateError(QStringLiteral("Untrusted update address."));
    if (!digest.match(info.sha256).hasMatch() || !_validVersion(info.latestVersion))
        throw FormatError(QStringLiteral("Update manifest security check failed."));
    const HttpClient::Response response =
        HttpClient::instance().get(info.downloadUrl, {{"Accept", "application/octet-stream"}}, std::chrono::minutes(10));
    if (response.status != 200)
        throw StateError(QStringLiteral("Update server returned %1.").arg(response.status));
    const qint64 size = response.body.size();
    if (size == 0 || size > maxInstallerBytes || (info.packageSizeBytes > 0 && size != info.packageSizeBytes))
        throw FormatError(QStringLiteral("The downloaded installer does not have the size the update server announced."));
    const QString actual = QString::fromLatin1(QCryptographicHash::hash(response.body, QCryptographicHash::Sha256).toHex());
    if (actual != info.sha256)
        throw FormatError(QStringLiteral("The downloaded installer does not match its SHA-256 and was discarded."));
    // The file name is ours: only the checked version goes into it, nothing of the link.
    if (!QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("The download folder could not be created."));
    const QString path = QDir(folder).filePath(QStringLiteral("ZELTO-Zuzozuva-Setup-%1.exe").arg(QString(info.latestVersion).replace(QLatin1Char('+'), QLatin1Char('-'))));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != size || !file.commit())
        throw FileSystemError(QStringLiteral("The installer could not be saved: ") + file.errorString());
    return path;
}

void AppUpdateService::openInstaller(const ZeltoUpdateInfo &info)
{
    QString folder = downloadFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : downloadFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString path = downloadVerifiedInstaller(info, folder);
    if (!UrlOpener::instance().open(QUrl::fromLocalFile(path)))
        throw StateError(QStringLiteral("The installer was downloaded to %1 but could not be opened.").arg(QDir::toNativeSeparators(path)));
}
