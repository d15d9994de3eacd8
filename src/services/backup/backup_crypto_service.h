#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The encrypted backup envelope: compact UTF-8 JSON carrying the key-derivation and cipher
// parameters beside the cipher text of a JSON object (PBKDF2-HMAC-SHA256, 180,000 rounds; AES-256-GCM).
// Failures are FormatErrors with their English messages.
class BackupCryptoService
{
public:
    BackupCryptoService() = delete;

    static constexpr int iterations = 180000;
    static constexpr int saltBytes = 24;
    static constexpr int nonceBytes = 12;
    static constexpr int tagBytes = 16;
    static constexpr qsizetype maxPlaintextBytes = 188743680; // 180 MiB
    static constexpr qsizetype maxEnvelopeBytes = 268435456;  // 256 MiB

    static QByteArray encryptJson(const QJsonObject &object, const QString &password);
    // The same for an object already written as compact UTF-8 JSON (large snapshots are written
    // straight to bytes).
    static QByteArray encryptPlaintext(const QByteArray &plaintext, const QString &password);
    static QJsonObject decryptJson(const QByteArray &envelope, const QString &password);
    // The decrypted object with the JSON text it was read from.
    struct DecryptedJson
    {
        QJsonObject object;
        QByteArray text;
    };
    static DecryptedJson decryptDocument(const QByteArray &envelope, const QString &password);

    static QByteArray _randomBytes();
    static QByteArray _kdf(const QString &trimmedPassword, const QByteArray &salt);

private:
    static QByteArray _decryptPlaintext(const QByteArray &envelope, const QString &password);
};
