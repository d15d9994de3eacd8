/*
 * Reads an update manifest, decides whether a newer or required version exists, and downloads the
 * installer, which is opened only after its size and SHA-256 digest have matched. A manifest
 * address from manifestUri goes to check, whose parseManifest fills a ZeltoUpdateInfo; that record
 * then drives the download. The manifest's own host is stored in it as the one host the installer
 * may come from. Failures are thrown as exceptions, and downloadBesideWindow carries them through
 * its future. The steps share the single HttpClient instance unless a caller passes its own.
 */
#include "services/maintenance/app_update_service.h"

#include "core/app_version.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/json_value_text.h"
#include "platform/http_client.h"

#include <QCryptographicHash>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>
#include <memory>

namespace {


// The host must match in full, ignoring case; a subdomain of it is refused, and so is plain http.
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

// Falls back to English only when the language has no entry at all. An entry whose list is empty
// is returned as it is.
QStringList ZeltoUpdateInfo::notesFor(const QString &language) const
{
    const QString code = language.trimmed().toLower();
    if (releaseNotes.contains(code))
        return releaseNotes.value(code);
    return releaseNotes.value(QStringLiteral("en"));
}

// A stored address counts only if it is strict https with a host and exactly the expected path; an
// empty or malformed setting gives the default. Its host matters later, since parseManifest ties
// the download to it.
QUrl AppUpdateService::manifestUri(const QString &storedSetting)
{
    const QUrl stored(storedSetting.trimmed(), QUrl::StrictMode);
    if (stored.isValid() && stored.scheme() == QLatin1String("https") && !stored.host().isEmpty()
        && stored.path() == manifestPath)
        return stored;
    return QUrl(defaultManifestUrl);
}

// Requires three numbers and allows a build number: "1.4.0+12" passes, "1.4" and "v1.4.0" do not.
bool AppUpdateService::_validVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+(?:\\+[0-9]+)?$"));
    return pattern.match(text).hasMatch();
}

// Compares number by number, so 1.10.0 is above 1.9.0, which a text comparison would reverse. The
// part after the plus sign is dropped: 1.4.0+3 and 1.4.0+9 are equal, and a new build number alone
// is no update. Missing pieces, and pieces that are not numbers or overflow, count as 0.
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
    // Passes on the address that was asked for, so the allowed download host comes from the
    // request and not from the manifest's content.
    return parseManifest(response.body, manifest);
}

// Throws FormatError unless the required parts hold, so a returned record has checked versions,
// link and digest.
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
    // Without a minimum the latest version takes its place, which makes the update mandatory for
    // anything older: with 1.2.0 installed and 1.3.0 as latest, mandatory() is true.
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
        // Keys are taken in the order the file writes them, so that of "EN" and "en" the later one
        // wins; QJsonObject holds them sorted.
        QStringList keys;
        try {
            const core::JsonValue parsed = core::JsonValue::parse(text);
            for (const core::JsonValue::Member &member : parsed.member(QStringLiteral("release_notes")).members())
                keys << member.first;
        } catch (const FormatError &) {
            keys = byLanguage.keys();
        }
        for (const QString &key : keys) {
            const QJsonValue value = byLanguage.value(key);
            if (!value.isArray())
                continue;
            QStringList lines;
            for (const QJsonValue &line : value.toArray()) {
                const QString trimmed = core::jsonValueText(line).trimmed();
                if (!trimmed.isEmpty() && lines.size() < 30)
                    lines << trimmed;
            }
            // Keys are stored in lower case because notesFor looks them up that way. A language
            // whose lines are all blank still gets an entry, with an empty list.
            info.releaseNotes.insert(key.toLower(), lines);
        }
    }
    const QJsonValue size = entry.value(QStringLiteral("size_bytes"));
    if (!size.isUndefined() && !size.isNull()) {
        if (!size.isDouble())
            throw FormatError(QStringLiteral("The installer size must be a number."));
        // Truncated to whole bytes; a size no installer can have (below 0, above the largest one
        // taken, not finite) is refused before it is turned into a count.
        const double bytes = std::trunc(size.toDouble());
        if (!std::isfinite(bytes) || bytes < 0 || bytes > double(maxInstallerBytes))
            throw FormatError(QStringLiteral("The installer size in the update manifest is out of range."));
        // A size of 0 is accepted, and so is -0.5, which truncates to zero; the download then
        // treats the size as not announced.
        info.packageSizeBytes = qint64(bytes);
    }
    return info;
}

QString AppUpdateService::downloadVerifiedInstaller(const ZeltoUpdateInfo &info, const QString &folder)
{
    return downloadVerifiedInstaller(HttpClient::instance(), info, folder);
}

// Tests link, digest and version again, since the record may not come straight from parseManifest.
// If the client throws midway, QSaveFile discards the partial file when it is destroyed without a
// commit.
QString AppUpdateService::downloadVerifiedInstaller(HttpClient &client, const ZeltoUpdateInfo &info, const QString &folder)
{
    static const QRegularExpression digest(QStringLiteral("^[a-f0-9]{64}$"));
    if (!onTrustedHost(info.downloadUrl, info.trustedHost))
        throw StateError(QStringLiteral("Untrusted update address."));
    if (!digest.match(info.sha256).hasMatch() || !_validVersion(info.latestVersion))
        throw FormatError(QStringLiteral("Update manifest security check failed."));
    // The file name is ours: only the checked version goes into it, nothing of the link.
    if (!QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("The download folder could not be created."));
    // The plus sign becomes a minus in the name, so version 1.4.0+12 ends in "1.4.0-12.exe".
    const QString path = QDir(folder).filePath(QStringLiteral("ZELTO-Zuzozuva-Setup-%1.exe").arg(QString(info.latestVersion).replace(QLatin1Char('+'), QLatin1Char('-'))));
    // The body goes straight into a file beside the final one, hashed as it arrives; the file
    // takes the final name only once its size and digest are checked, and is dropped otherwise.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(QStringLiteral("The installer could not be saved: ") + file.errorString());
    // An announced size is also the ceiling, so a longer body is cut off early; otherwise the
    // general maximum applies.
    const qint64 limit = info.packageSizeBytes > 0 ? info.packageSizeBytes : maxInstallerBytes;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    bool tooLong = false;
    bool unwritten = false;
    const HttpClient::Streamed answer = client.download(
        info.downloadUrl, {{"Accept", "application/octet-stream"}}, std::chrono::minutes(10), [&](const QByteArray &piece) {
            size += piece.size();
            // The piece that crosses the limit is neither hashed nor written: with 1000 bytes
            // announced, two pieces of 600 stop at the second. Returning false asks the client to
            // end the transfer, and the flags record why.
            if (size > limit) {
                tooLong = true;
                return false;
            }
            hash.addData(piece);
            if (file.write(piece) != piece.size()) {
                unwritten = true;
                return false;
            }
            return true;
        });
    // The order decides which cause is reported. A failed write comes first because it cuts the
    // transfer short, and the status comes before the size, as an error page would otherwise be
    // reported as a wrong length.
    if (unwritten) {
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("The installer could not be saved: ") + file.errorString());
    }
    if (answer.status != 200) {
        file.cancelWriting();
        throw StateError(QStringLiteral("Update server returned %1.").arg(answer.status));
    }
    if (tooLong || size == 0 || (info.packageSizeBytes > 0 && size != info.packageSizeBytes)) {
        file.cancelWriting();
        throw FormatError(QStringLiteral("The downloaded installer does not have the size the update server announced."));
    }
    // Both sides are lower-case hex; the pattern above refuses a digest with capitals.
    if (QString::fromLatin1(hash.result().toHex()) != info.sha256) {
        file.cancelWriting();
        throw FormatError(QStringLiteral("The downloaded installer does not match its SHA-256 and was discarded."));
    }
    if (!file.commit())
        throw FileSystemError(QStringLiteral("The installer could not be saved: ") + file.errorString());
    return path;
}

// The configured folder wins, then the system's download folder, then the temporary one if the
// system names none.
QString AppUpdateService::installerFolder()
{
    QString folder = downloadFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : downloadFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder;
}

QFuture<QString> AppUpdateService::downloadBesideWindow(const ZeltoUpdateInfo &info)
{
    // The client is made here, on the interface thread (its library loads on first use); the
    // exchange itself runs on the worker and keeps to it.
    HttpClient *client = &HttpClient::instance();
    // Worked out before the job starts, so the worker gets its own copy and does not read the
    // shared folder setting.
    const QString folder = installerFolder();
    // A QPromise cannot be copied, so a shared pointer held by the job keeps it alive after this
    // method has returned.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, client, info, folder] {
        try {
            promise->addResult(downloadVerifiedInstaller(*client, info, folder));
        } catch (...) {
            // Hands the exception to whoever asks the future for its result; an exception must not
            // leave a pool job. The finish call after it runs in both cases, so waiting code is
            // released.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// When opening fails the installer stays on disk, and the message names its path so that the user
// can start it by hand.
void AppUpdateService::openDownloadedInstaller(const QString &path)
{
    if (!UrlOpener::instance().open(QUrl::fromLocalFile(path)))
        throw StateError(QStringLiteral("The installer was downloaded to %1 but could not be opened.").arg(QDir::toNativeSeparators(path)));
}

// Blocks the calling thread for the whole download; downloadBesideWindow does the same download on
// a worker and leaves the opening to its caller.
void AppUpdateService::openInstaller(const ZeltoUpdateInfo &info)
{
    openDownloadedInstaller(downloadVerifiedInstaller(info, installerFolder()));
}
