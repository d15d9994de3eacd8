/*
 * Talks to the configured cloud server and keeps the sign-in that its requests depend on. Requests
 * for accounts, backups and sync go through _request, which reads the address from the settings,
 * checks it, adds the stored token when asked and throws on a refusal or a failed connection; only
 * the health check bypasses it. Signing in and registering first make sure of a device id, then
 * send the request, then let _saveSession store token, e-mail and backup secret. Later calls read
 * these back from the secure store each time, so nothing is cached between them.
 */
#include "services/backup/cloud_backup_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "platform/http_client.h"
#include "platform/secure_store.h"
#include "services/database/database_service.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QString notConfigured =
    QStringLiteral("Private cloud server is not configured. Use encrypted Backup File / Drive mode instead.");
const QString httpsOnly = QStringLiteral("Cloud server must use HTTPS. HTTP is allowed only for localhost development.");
constexpr auto requestTimeout = std::chrono::seconds(35);
// The health check carries no backup data, so it gives up sooner than the requests that may.
constexpr auto healthTimeout = std::chrono::seconds(10);

// Picks the text encoding in order: a charset named in the header, then UTF-8 for JSON without
// one, then Latin-1 for the rest.
QString decodeBody(const QByteArray &body, const QString &contentType)
{
    const QString type = contentType.toLower();
    const qsizetype at = type.indexOf(QLatin1String("charset="));
    if (at >= 0) {
        // The 8 skips "charset=" itself. From text/html; charset="utf-8"; x=1 the section call
        // leaves "utf-8" with its quotes, and the next line takes those off, since the encoding
        // lookup expects the bare name.
        QString charset = type.mid(at + 8).section(QLatin1Char(';'), 0, 0).trimmed();
        charset.remove(QLatin1Char('"'));
        if (auto encoding = QStringConverter::encodingForName(charset.toLatin1().constData()))
            return QStringDecoder(*encoding).decode(body);
        // An unknown charset name ends here. Latin-1 gives a character for every byte, so the body
        // still becomes readable text instead of an error.
        return QString::fromLatin1(body);
    }
    if (type.contains(QLatin1String("application/json")))
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

// Reduces a body to an object for _request. Empty text and a JSON array give an empty object. Text
// that is not JSON is wrapped, so a plain "Bad Gateway" becomes {"detail": "Bad Gateway"} and can
// be shown as the reason of a failed request.
QJsonObject answerObject(const QString &text)
{
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // A bare number, string or boolean is JSON all the same: not an object, so no answer.
        try {
            const core::JsonValue value = core::JsonValue::parse(text);
            // An object or array that this parser accepts although QJsonDocument refused it is not
            // dropped: it goes on as detail text below.
            if (!value.isObject() && !value.isArray())
                return {};
        } catch (const std::exception &) {
        }
        return QJsonObject{{QStringLiteral("detail"), text}};
    }
    return document.isObject() ? document.object() : QJsonObject();
}

QString cleanEmail(const QString &email)
{
    return email.trimmed().toLower();
}

} // namespace

// Built on the first call. The class has no data members, so a separately constructed service
// works on the same settings and secure store.
CloudBackupService &CloudBackupService::instance()
{
    static CloudBackupService service;
    return service;
}

// Paths are appended with their own leading slash, so the address must not end in one: "
// host/api// " becomes "host/api". Text made only of slashes becomes empty, which counts as not
// configured.
QString CloudBackupService::_normalizeBaseUrl(const QString &text)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString normalized = text.trimmed();
    normalized.replace(trailingSlashes, QString());
    return normalized;
}

// Accepts https for any named host and http only for this machine. The port and path play no part
// in the decision.
bool CloudBackupService::_allowedCloudUri(const QUrl &address)
{
    if (address.scheme().isEmpty() || address.host().trimmed().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    if (address.scheme() == QLatin1String("http")) {
        const QString host = address.host().toLower();
        // QUrl gives an IPv6 host without its brackets, so [::1] in an address is compared as ::1.
        return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
    }
    return false;
}

// Normalizes on reading as well, so a value that reached the setting by another way than
// setServerUrl still joins correctly with a path.
QString CloudBackupService::serverUrl(DatabaseService &database) const
{
    return _normalizeBaseUrl(database.getSetting(QStringLiteral("cloud_server_url")));
}

// An empty address is accepted and clears the configuration. Others are checked before saving, so
// a refused address leaves the stored one in place.
void CloudBackupService::setServerUrl(DatabaseService &database, const QString &address) const
{
    const QString normalized = _normalizeBaseUrl(address);
    if (!normalized.isEmpty() && !_allowedCloudUri(QUrl(normalized, QUrl::StrictMode)))
        throw ArgumentError(httpsOnly);
    database.saveSetting(QStringLiteral("cloud_server_url"), normalized);
}

bool CloudBackupService::isServerConfigured(DatabaseService &database) const
{
    return !serverUrl(database).isEmpty();
}

// Checks address and token before anything is sent. Only a POST carries the body, and a method
// other than POST or DELETE goes out as a GET. A status from 200 to 299 returns the answer, which
// may be an empty object, so callers must check the fields they need.
QJsonObject CloudBackupService::_request(DatabaseService &database, const QString &method, const QString &path,
                                         bool authenticated, const core::JsonValue &body) const
{
    const QString base = serverUrl(database);
    if (base.isEmpty())
        throw StateError(notConfigured);
    const QUrl url(base + path, QUrl::StrictMode);
    if (!url.isValid())
        throw StateError(QStringLiteral("Invalid private cloud server URL."));
    // Checked again here because the setting can hold an address that did not pass through
    // setServerUrl. It comes before the token is read, so a refused address ends the request
    // first.
    if (!_allowedCloudUri(url))
        throw StateError(httpsOnly);
    HttpClient::Headers headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (authenticated) {
        // Read anew for each request, so a disconnect or a new sign-in takes effect with the next
        // call.
        const std::optional<QString> token = _readSecure(tokenKey);
        if (!token)
            throw StateError(QStringLiteral("Cloud account is not connected."));
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    }
    HttpClient::Response response;
    try {
        HttpClient &client = HttpClient::instance();
        if (method == QLatin1String("POST"))
            response = client.post(url, headers, body.toCompactText().toUtf8(), requestTimeout);
        else if (method == QLatin1String("DELETE"))
            response = client.deleteResource(url, headers, requestTimeout);
        else
            response = client.get(url, headers, requestTimeout);
    } catch (const HttpClient::Timeout &) {
        throw StateError(QStringLiteral("Cloud connection timed out. Offline mode is still available."));
    } catch (const HttpClient::Failure &error) {
        throw StateError(QStringLiteral("Cloud connection failed: ") + QString::fromUtf8(error.what()));
    }
    // Decoded before the status is looked at, because a refusal carries its reason in the body
    // too.
    const QJsonObject answer = answerObject(decodeBody(response.body, response.contentType));
    if (response.status >= 200 && response.status <= 299)
        return answer;
    const QJsonValue detail = answer.value(QStringLiteral("detail"));
    if (!detail.isUndefined() && !detail.isNull()) {
        // A string is used as it is and a list or object as compact JSON. Numbers are formatted
        // separately below, since a QJsonDocument holds only an array or an object at its top: a
        // detail of 404 becomes "404".
        const QString text = detail.isString() ? detail.toString()
                                               : QString::fromUtf8(QJsonDocument::fromVariant(detail.toVariant()).toJson(QJsonDocument::Compact));
        throw CloudServerRefusal(detail.isDouble() ? QString::number(detail.toDouble(), 'g', 17) : text);
    }
    throw StateError(QStringLiteral("Cloud request failed (%1).").arg(response.status));
}

// An empty value counts as missing, so callers have one case to handle for "not signed in" or "no
// secret".
std::optional<QString> CloudBackupService::_readSecure(const QString &key)
{
    try {
        const std::optional<QString> value = SecureStore::instance().read(key);
        if (value && !value->isEmpty())
            return value;
    } catch (const std::exception &) {
        // A store that cannot be read counts as holding nothing.
    }
    return std::nullopt;
}

// Unlike reading and deleting, a failed write reaches the caller: a sign-in must not look complete
// when its token was not kept.
void CloudBackupService::_writeSecure(const QString &key, const QString &value)
{
    try {
        SecureStore::instance().write(key, value);
    } catch (const std::exception &error) {
        throw StateError(QStringLiteral("Secure cloud session storage is unavailable on this device: ")
                         + QString::fromUtf8(error.what()));
    }
}

// Failures are swallowed so that disconnect goes on to the remaining keys.
void CloudBackupService::_deleteSecure(const QString &key)
{
    try {
        SecureStore::instance().remove(key);
    } catch (const std::exception &) {
    }
}

// Joins the time in hexadecimal with 12 random bytes as 24 hex digits. The time 1700000000000 ms
// gives an id starting with "18bcfe56800-".
QString CloudBackupService::_deviceId()
{
    const QByteArray random = core::crypto::randomBytes(12).toHex();
    const qint64 millis = core::Clock::epochMicros() / 1000;
    return QString::number(millis, 16) + QLatin1Char('-') + QString::fromLatin1(random);
}

// Looks in the secure store, then in the settings, and only then makes a new id. The result is
// written to both places, so either copy restores the other; if they differ, the secure store
// wins. Throws when the secure store cannot be written.
QString CloudBackupService::ensureDeviceId(DatabaseService &database) const
{
    QString id = _readSecure(deviceIdKey).value_or(QString());
    if (id.isEmpty())
        id = database.getSetting(QStringLiteral("cloud_device_id"));
    if (id.isEmpty())
        id = _deviceId();
    _writeSecure(deviceIdKey, id);
    database.saveSetting(QStringLiteral("cloud_device_id"), id);
    return id;
}

// Connected means only that a token is stored; the server is not asked whether it still accepts
// it.
CloudSession CloudBackupService::session(DatabaseService &database) const
{
    CloudSession result;
    result.connected = _readSecure(tokenKey).has_value();
    result.email = _readSecure(emailKey).value_or(database.getSetting(QStringLiteral("cloud_account_email")));
    return result;
}

// The session is saved only after _request returns, so a refused sign-in leaves the stored session
// as it was. The device id is kept even then.
void CloudBackupService::login(DatabaseService &database, const QString &email, const QString &password) const
{
    const QString device = ensureDeviceId(database);
    core::JsonValue body = core::JsonValue::object();
    body.insert(QStringLiteral("email"), cleanEmail(email));
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("device_id"), device);
    body.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    _saveSession(database, _request(database, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), false, body),
                 email, password);
}

// The registration answer must carry an access token like a sign-in answer, so the new account is
// connected at once.
void CloudBackupService::registerAccount(const QString &businessName, DatabaseService &database, const QString &email,
                                         const QString &ownerName, const QString &password) const
{
    const QString device = ensureDeviceId(database);
    core::JsonValue body = core::JsonValue::object();
    body.insert(QStringLiteral("email"), cleanEmail(email));
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("owner_name"), ownerName);
    body.insert(QStringLiteral("business_name"), businessName);
    body.insert(QStringLiteral("device_id"), device);
    body.insert(QStringLiteral("platform"), QStringLiteral("windows"));
    _saveSession(database,
                 _request(database, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"), false, body), email,
                 password);
}

void CloudBackupService::_saveSession(DatabaseService &database, const QJsonObject &response, const QString &email,
                                      const QString &password) const
{
    // Checked before the first write, so an answer without a token does not disturb an existing
    // session.
    const QJsonValue token = response.value(QStringLiteral("access_token"));
    const QString text = token.isString() ? token.toString() : QString();
    if (text.isEmpty())
        throw StateError(QStringLiteral("Cloud server did not return an access token."));
    _writeSecure(tokenKey, text);
    _writeSecure(emailKey, cleanEmail(email));
    // With an end-to-end passphrase the password never keys the data; the passphrase is entered
    // again after a new sign-in.
    if (hasEndToEndPassphrase(database))
        _deleteSecure(secretKey);
    else
        _writeSecure(secretKey, backupSecretFor(database, email, password));
    database.saveSetting(QStringLiteral("cloud_account_email"), cleanEmail(email));
}

// Hashes pepper, cleaned e-mail, "|" and password into 64 hex digits. Case and outer spaces of the
// e-mail make no difference, those of the password do. Changing this recipe gives a different
// secret, which does not open envelopes made with the old one.
QString CloudBackupService::_deriveBackupSecret(const QString &email, const QString &password, const QString &pepper)
{
    return QString::fromLatin1(
        core::crypto::sha256((pepper + cleanEmail(email) + QLatin1Char('|') + password).toUtf8()).toHex());
}

// An empty setting means the default pepper. A changed setting reaches the stored secret only when
// a session is saved again.
QString CloudBackupService::backupSecretFor(DatabaseService &database, const QString &email, const QString &password) const
{
    const QString stored = database.getSetting(secretPepperSetting);
    return _deriveBackupSecret(email, password, stored.isEmpty() ? defaultSecretPepper : stored);
}

// Works on this device only; the server is not told. The device id and the passphrase switch stay,
// so a later sign-in comes from the same device and still needs the passphrase if one was in use.
void CloudBackupService::disconnect(DatabaseService &database) const
{
    _deleteSecure(tokenKey);
    _deleteSecure(emailKey);
    _deleteSecure(secretKey);
    database.saveSetting(QStringLiteral("cloud_account_email"), QString());
}

// Calls the client directly because it needs no token and looks only at the status. A missing
// address, a refused one and a failed connection all give false.
bool CloudBackupService::testRecoveryServer(DatabaseService &database) const
{
    const QString base = serverUrl(database);
    if (base.isEmpty())
        return false;
    const QUrl url(base + QStringLiteral("/health"), QUrl::StrictMode);
    if (!url.isValid() || !_allowedCloudUri(url))
        return false;
    try {
        const HttpClient::Response response = HttpClient::instance().get(url, {}, healthTimeout);
        return response.status >= 200 && response.status <= 299;
    } catch (const std::exception &) {
        return false;
    }
}

bool CloudBackupService::testServer(DatabaseService &database) const
{
    return testRecoveryServer(database);
}

// Only a stored "0" means off, so automatic backup is on until someone switches it off.
bool CloudBackupService::getAutoBackup(DatabaseService &database) const
{
    return database.getSetting(QStringLiteral("cloud_auto_backup")) != QLatin1String("0");
}

void CloudBackupService::setAutoBackup(DatabaseService &database, bool on) const
{
    database.saveSetting(QStringLiteral("cloud_auto_backup"), on ? QStringLiteral("1") : QStringLiteral("0"));
}

// On unless "0" is stored, like the automatic backup switch.
bool CloudBackupService::getLiveSync(DatabaseService &database) const
{
    return database.getSetting(QStringLiteral("cloud_live_sync")) != QLatin1String("0");
}

void CloudBackupService::setLiveSync(DatabaseService &database, bool on) const
{
    database.saveSetting(QStringLiteral("cloud_live_sync"), on ? QStringLiteral("1") : QStringLiteral("0"));
}
