/*
 * Seals a JSON object under a password into a JSON envelope, and opens such an envelope again. On
 * the way out the plaintext is encrypted with a key derived from the trimmed password and a fresh
 * salt, and salt, nonce and tag are stored beside the cipher text. On the way back
 * _decryptPlaintext checks size, format and parameters, derives the same key and decrypts;
 * decryptDocument then parses the result. The functions share constants but no state, so the
 * envelope and the password are enough to open a backup.
 */
#include "services/backup/backup_crypto_service.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/json_text.h"
#include "core/json_value_text.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>

#include <cmath>

namespace {

const QString formatName = QStringLiteral("zeltobackup");
// Accepted when opening; new envelopes are written with formatName.
const QString legacyFormatName = QStringLiteral("qdbackup");
const QString purposeName = QStringLiteral("zelto_vizivoro_business_backup");
const QString cipherName = QStringLiteral("AES-256-GCM");
const QString kdfName = QStringLiteral("PBKDF2-HMAC-SHA256");

// Being noreturn, it may end a branch of a function that returns a value, as in the catch blocks
// below.
[[noreturn]] void fail(const char *message)
{
    throw FormatError(QString::fromUtf8(message));
}


// A number truncated toward zero; absent counts as 0.
qint64 wholeNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // The 0 for a missing field then fails the comparisons with version 1 and with the iteration
    // count.
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw FormatError(QStringLiteral("The backup field %1 must be a number.").arg(key));
    const double number = value.toDouble();
    return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
}

// A missing or non-string field reads as empty text and decodes to empty bytes without an error.
// The size checks in _decryptPlaintext are what reject it.
QByteArray base64Field(const QJsonObject &object, const char *key)
{
    const QByteArray text = object.value(QLatin1String(key)).toString().toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("Invalid base64 in backup field %1.").arg(QLatin1String(key)));
    return *decoded;
}

// Whether the text that QJsonDocument refused is a single JSON number, string, boolean or null (valid
// JSON, just not an object), which QJsonDocument does not read at the top level.
bool isJsonScalar(const QString &text)
{
    try {
        const core::JsonValue value = core::JsonValue::parse(text);
        return !value.isObject() && !value.isArray();
    } catch (const std::exception &) {
        // Text that does not parse at all is no scalar, so the callers report bad or damaged JSON
        // and not the wrong kind of content.
        return false;
    }
}

QJsonObject parseObject(const QByteArray &utf8, const char *notObjectMessage)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens on the conversion to QString, so hasError() means something only after
    // this line.
    const QString text = decoder(utf8);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Invalid UTF-8 in backup data."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (isJsonScalar(text))
            fail(notObjectMessage);
        throw FormatError(QStringLiteral("Invalid JSON in backup data: ") + error.errorString());
    }
    if (!document.isObject())
        fail(notObjectMessage);
    return document.object();
}

} // namespace

QByteArray BackupCryptoService::_randomBytes()
{
    return core::crypto::randomBytes(saltBytes);
}

// Both directions must pass the password trimmed, or the keys differ. The 32 bytes are the key
// length of AES-256.
QByteArray BackupCryptoService::_kdf(const QString &trimmedPassword, const QByteArray &salt)
{
    return core::crypto::pbkdf2HmacSha256(trimmedPassword.toUtf8(), salt, iterations, 32);
}

QByteArray BackupCryptoService::encryptJson(const QJsonObject &object, const QString &password)
{
    return encryptPlaintext(QJsonDocument(object).toJson(QJsonDocument::Compact), password);
}

QByteArray BackupCryptoService::encryptPlaintext(const QByteArray &plaintext, const QString &password)
{
    // Trimming comes before the length test, so spaces around the password neither count towards
    // the 8 nor change the key.
    const QString trimmed = password.trimmed();
    if (trimmed.size() < 8)
        fail("Backup password must contain at least 8 characters.");
    const QByteArray salt = _randomBytes();
    const QByteArray key = _kdf(trimmed, salt);
    // GCM must not see the same nonce twice under one key; each call draws both a new salt and a
    // new nonce.
    const QByteArray nonce = core::crypto::randomBytes(nonceBytes);
    // Opening applies the same limit. 180 MiB grows to 240 MiB in base64, which still fits the 256
    // MiB allowed for an envelope.
    if (plaintext.size() > maxPlaintextBytes)
        fail("Backup content is too large.");
    const core::crypto::GcmSealed sealed = core::crypto::aes256GcmEncrypt(key, nonce, plaintext);

    // Every value is a fixed name, a number, a timestamp or base64, so nothing needs escaping.
    const QByteArray cipherText = sealed.cipherText.toBase64();
    QByteArray envelope;
    // The extra 512 bytes are room for the fields around the cipher text, so that the large buffer
    // need not be grown and copied.
    envelope.reserve(cipherText.size() + 512);
    envelope += "{\"format\":\"" + formatName.toLatin1() + "\",\"version\":1,\"purpose\":\"" + purposeName.toLatin1()
                + "\",\"cipher\":\"" + cipherName.toLatin1() + "\",\"kdf\":\"" + kdfName.toLatin1()
                + "\",\"iterations\":" + QByteArray::number(iterations) + ",\"created_at\":\""
                + core::Clock::nowUtc().toString(Qt::ISODateWithMs).toLatin1()
                + "\",\"payload_bytes\":" + QByteArray::number(plaintext.size()) + ",\"salt\":\"" + salt.toBase64()
                + "\",\"nonce\":\"" + nonce.toBase64() + "\",\"cipher_text\":\"";
    envelope += cipherText;
    envelope += "\",\"mac\":\"" + sealed.tag.toBase64() + "\"}";
    return envelope;
}

QJsonObject BackupCryptoService::decryptJson(const QByteArray &envelope, const QString &password)
{
    return decryptDocument(envelope, password).object;
}

BackupCryptoService::DecryptedJson BackupCryptoService::decryptDocument(const QByteArray &envelope, const QString &password)
{
    const QByteArray plaintext = _decryptPlaintext(envelope, password);
    try {
        // The text goes back with the object because QJsonObject sorts its keys, while the text
        // keeps the order they were written in.
        return {parseObject(plaintext, "Invalid backup content."), plaintext};
    } catch (const FormatError &) {
        // Keeps the specific message; other standard exceptions get the general one below.
        throw;
    } catch (const std::exception &) {
        fail("Invalid or damaged backup file.");
    }
}

// The cheap checks run first, so a file of the wrong kind is refused before the costly key
// derivation.
QByteArray BackupCryptoService::_decryptPlaintext(const QByteArray &envelope, const QString &password)
{
    const QString trimmed = password.trimmed();
    if (trimmed.isEmpty())
        fail("Backup password is required.");
    if (envelope.isEmpty() || envelope.size() > maxEnvelopeBytes)
        fail("Invalid backup file size.");
    QJsonObject object;
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(envelope);
        QJsonParseError error;
        // The parser fills in error only when the decoding succeeded, so the tests below ask the
        // decoder first.
        const QJsonDocument document = decoder.hasError() ? QJsonDocument()
                                                          : QJsonDocument::fromJson(envelope, &error);
        // A file holding just 123 is valid JSON but no envelope, so it gets the same message as an
        // array; a file cut short is reported as damaged.
        if (!decoder.hasError() && error.error != QJsonParseError::NoError && isJsonScalar(text))
            fail("This is not a ZELTO Zuzozuva encrypted backup.");
        if (decoder.hasError() || error.error != QJsonParseError::NoError)
            fail("Invalid or damaged backup file.");
        if (!document.isObject())
            fail("This is not a ZELTO Zuzozuva encrypted backup.");
        object = document.object();
    }
    const QString format = core::jsonValueText(object.value(QStringLiteral("format")));
    if ((format != formatName && format != legacyFormatName) || wholeNumber(object, QStringLiteral("version")) != 1)
        fail("Unsupported ZELTO Zuzozuva backup format.");
    const QString purpose = core::jsonValueText(object.value(QStringLiteral("purpose")));
    // An empty purpose passes, any other text must match exactly.
    if (!purpose.isEmpty() && purpose != purposeName)
        fail("Unsupported ZELTO Zuzozuva backup purpose.");
    // _kdf works with the constant and not with the stored count, so the two must be equal.
    // Changing the constant would make existing backups unreadable.
    if (core::jsonValueText(object.value(QStringLiteral("cipher"))) != cipherName
        || core::jsonValueText(object.value(QStringLiteral("kdf"))) != kdfName
        || wholeNumber(object, QStringLiteral("iterations")) != iterations)
        fail("Unsupported backup security parameters.");

    try {
        const QByteArray salt = base64Field(object, "salt");
        const QByteArray nonce = base64Field(object, "nonce");
        const QByteArray cipherText = base64Field(object, "cipher_text");
        const QByteArray tag = base64Field(object, "mac");
        // GCM cipher text is as long as its plaintext, so the plaintext limit can be applied
        // before decrypting.
        if (salt.size() != saltBytes || nonce.size() != nonceBytes || cipherText.isEmpty()
            || cipherText.size() > maxPlaintextBytes || tag.size() != tagBytes)
            fail("Incomplete encrypted backup envelope.");
        const std::optional<QByteArray> plaintext =
            core::crypto::aes256GcmDecrypt(_kdf(trimmed, salt), nonce, cipherText, tag);
        // A wrong password and altered bytes both show up as a tag that does not match, hence one
        // message for the two.
        if (!plaintext)
            fail("Wrong backup password or damaged backup file.");
        const bool hasLength = object.contains(QStringLiteral("payload_bytes"))
                               && !object.value(QStringLiteral("payload_bytes")).isNull();
        // Without a declared length the real one is compared with itself and passes.
        const qint64 declared = hasLength ? wholeNumber(object, QStringLiteral("payload_bytes")) : plaintext->size();
        if (declared != plaintext->size() || plaintext->size() > maxPlaintextBytes)
            fail("Backup payload length verification failed.");
        return *plaintext;
    } catch (const FormatError &) {
        throw;
    } catch (const std::exception &) {
        fail("Invalid or damaged backup file.");
    }
}
