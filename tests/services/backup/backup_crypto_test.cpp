/*
 * Exercises the encrypted backup envelope, a compact JSON object whose readable header describes
 * the cipher and key derivation and whose base64 fields carry salt, nonce, cipher text and tag.
 * Small helpers parse an envelope, change one field and turn it back into bytes for decryptJson,
 * and messageOf reduces the outcome to a text the tests compare. Refusals are pinned to their
 * exact wording, so rewording a message in the service means changing it here too. The last test
 * opens an envelope with the OpenSSL command line instead of the service.
 */
#include "services/backup/backup_crypto_service.h"

#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The blank inside belongs to the password; only blanks at the ends are dropped, which the round
// trip checks by opening with two in front and one behind.
const QString password = QStringLiteral("correct horse");

// The Kurdish name takes more UTF-8 bytes than it has characters, so a payload length counted in
// characters would not match payload_bytes. The object has no tables and must still round-trip:
// the crypto layer does not check the shape of a snapshot.
QJsonObject sample()
{
    return QJsonObject{{QStringLiteral("format"), QStringLiteral("zelto_vizivoro_business_backup")},
                       {QStringLiteral("total_rows"), 3},
                       {QStringLiteral("name"), QStringLiteral("کۆگای هەولێر")}};
}

QJsonObject envelopeOf(const QByteArray &bytes)
{
    // Bytes that do not parse give an empty object, so a broken envelope shows up as missing
    // fields in the calling test.
    return QJsonDocument::fromJson(bytes).object();
}

// QJsonObject keeps its keys sorted, so the rebuilt bytes have another key order than encryptJson
// wrote. The cases that still open afterwards show that decryptJson does not depend on the order.
QByteArray bytesOf(const QJsonObject &envelope)
{
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Errors of another type get a prefix, so comparing with the bare message checks the type as well:
// the right words in a plain std::runtime_error would not match.
std::string messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const FormatError &error) {
        return error.what();
    } catch (const std::exception &error) {
        return std::string("not a format error: ") + error.what();
    }
    return "no failure";
}

// Flips one base64 character of a field to another valid one.
QJsonObject altered(QJsonObject envelope, const QString &field)
{
    QString text = envelope.value(field).toString();
    // The field needs at least three characters. In the long fields used here the third one
    // carries data, not padding, so the text still decodes to the same length but to other bytes.
    text[2] = text[2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    envelope.insert(field, text);
    return envelope;
}

} // namespace

TEST(BackupEnvelope, RoundTripsAndWritesItsKeysInOrder)
{
    const QByteArray bytes = BackupCryptoService::encryptJson(sample(), password);
    EXPECT_EQ(BackupCryptoService::decryptJson(bytes, QStringLiteral("  correct horse ")), sample());
    // The order is checked on the raw bytes, because parsing them into a QJsonObject would sort
    // the keys.
    EXPECT_TRUE(bytes.startsWith(R"({"format":"zeltobackup","version":1,"purpose":"zelto_vizivoro_business_backup",)"
                                 R"("cipher":"AES-256-GCM","kdf":"PBKDF2-HMAC-SHA256","iterations":180000,"created_at":")"));
    const QJsonObject envelope = envelopeOf(bytes);
    EXPECT_TRUE(envelope.value(QStringLiteral("created_at")).toString().endsWith(QLatin1Char('Z')));
    EXPECT_EQ(envelope.value(QStringLiteral("payload_bytes")).toInt(),
              QJsonDocument(sample()).toJson(QJsonDocument::Compact).size());
    const QStringList keys = {QStringLiteral("salt"), QStringLiteral("nonce"), QStringLiteral("cipher_text"),
                              QStringLiteral("mac")};
    // Position 0 holds the opening brace, so a key that is present lies beyond it, while a missing
    // key gives -1 and fails the comparison.
    qsizetype last = 0;
    for (const QString &key : keys) {
        const qsizetype at = bytes.indexOf(("\"" + key + "\":").toLatin1());
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    // The GCM tag is kept at its full 128 bits, which is 16 bytes after decoding.
    EXPECT_EQ(QByteArray::fromBase64(envelope.value(QStringLiteral("mac")).toString().toLatin1()).size(), 16);
}

TEST(BackupEnvelope, TwoEncryptionsDifferButBothOpen)
{
    const QJsonObject a = envelopeOf(BackupCryptoService::encryptJson(sample(), password));
    const QJsonObject b = envelopeOf(BackupCryptoService::encryptJson(sample(), password));
    // Object and password are the same both times, so equal texts here would mean that a salt or
    // nonce was used again. GCM does not tolerate a repeated nonce under one key.
    for (const char *key : {"salt", "nonce", "cipher_text"})
        EXPECT_NE(a.value(QLatin1String(key)), b.value(QLatin1String(key))) << key;
    EXPECT_EQ(BackupCryptoService::decryptJson(bytesOf(b), password), sample());
}

// The length rule applies when encrypting and counts the trimmed text: " 1234567 " has nine
// characters but only seven remain. Opening has no length rule, so the same seven characters are
// simply a wrong password, while blanks alone count as no password.
TEST(BackupEnvelope, PasswordRules)
{
    EXPECT_EQ(messageOf([] { BackupCryptoService::encryptJson(sample(), QStringLiteral(" 1234567 ")); }),
              "Backup password must contain at least 8 characters.");
    const QByteArray bytes = BackupCryptoService::encryptJson(sample(), password);
    EXPECT_EQ(messageOf([&] { BackupCryptoService::decryptJson(bytes, QStringLiteral("   ")); }),
              "Backup password is required.");
    EXPECT_EQ(messageOf([&] { BackupCryptoService::decryptJson(bytes, QStringLiteral("1234567")); }),
              "Wrong backup password or damaged backup file.");
}

TEST(BackupEnvelope, DamagedAndForeignEnvelopesAreRefusedWithTheirMessages)
{
    const QJsonObject good = envelopeOf(BackupCryptoService::encryptJson(sample(), password));
    // Works on a fresh copy of the good envelope, so the cases do not build on each other. An
    // undefined value means that the key is left out.
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject e = good;
        if (value.isUndefined())
            e.remove(QLatin1String(key));
        else
            e.insert(QLatin1String(key), value);
        return bytesOf(e);
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Null means that the envelope must open in spite of the change.
        const char *message;
    };
    // Complete JSON that is not an object is called foreign, whereas "5 6" is not one JSON value
    // and is called damaged. An absent or empty purpose and an absent payload_bytes are accepted,
    // but a wrong value in either is refused.
    const Case cases[] = {
        {"empty", {}, "Invalid backup file size."},
        {"not json", "{not json", "Invalid or damaged backup file."},
        {"array", "[1,2]", "This is not a ZELTO Zuzozuva encrypted backup."},
        {"number", "5", "This is not a ZELTO Zuzozuva encrypted backup."},
        {"text", " \"zeltobackup\" ", "This is not a ZELTO Zuzozuva encrypted backup."},
        {"boolean", "true", "This is not a ZELTO Zuzozuva encrypted backup."},
        {"null", "null", "This is not a ZELTO Zuzozuva encrypted backup."},
        {"number and more", "5 6", "Invalid or damaged backup file."},
        {"legacy name", with("format", QStringLiteral("qdbackup")), nullptr},
        {"other format", with("format", QStringLiteral("zip")), "Unsupported ZELTO Zuzozuva backup format."},
        {"version 2", with("version", 2), "Unsupported ZELTO Zuzozuva backup format."},
        {"no purpose", with("purpose", QJsonValue::Undefined), nullptr},
        {"empty purpose", with("purpose", QString()), nullptr},
        {"foreign purpose", with("purpose", QStringLiteral("sync")), "Unsupported ZELTO Zuzozuva backup purpose."},
        {"iterations", with("iterations", 100000), "Unsupported backup security parameters."},
        {"cipher", with("cipher", QStringLiteral("AES-128-CBC")), "Unsupported backup security parameters."},
        {"short salt", with("salt", QStringLiteral("AAAA")), "Incomplete encrypted backup envelope."},
        {"no tag", with("mac", QJsonValue::Undefined), "Incomplete encrypted backup envelope."},
        {"altered cipher text", bytesOf(altered(good, QStringLiteral("cipher_text"))),
         "Wrong backup password or damaged backup file."},
        {"altered tag", bytesOf(altered(good, QStringLiteral("mac"))), "Wrong backup password or damaged backup file."},
        {"length", with("payload_bytes", good.value(QStringLiteral("payload_bytes")).toInt() + 1),
         "Backup payload length verification failed."},
        {"no length", with("payload_bytes", QJsonValue::Undefined), nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageOf([&] { BackupCryptoService::decryptJson(c.bytes, password); }),
                  c.message ? std::string(c.message) : std::string("no failure"))
            << c.name;
}

TEST(BackupEnvelope, APlaintextThatIsNotAnObjectIsInvalidContent)
{
    // The password is right and the envelope intact, so the refusal can only come from looking at
    // the decrypted content.
    for (const QByteArray plaintext : {QByteArray("[1,2,3]"), QByteArray("5"), QByteArray("\"snapshot\""), QByteArray("null")}) {
        const QByteArray bytes = BackupCryptoService::encryptPlaintext(plaintext, password);
        EXPECT_EQ(messageOf([&] { BackupCryptoService::decryptJson(bytes, password); }), "Invalid backup content.")
            << plaintext.constData();
    }
}

// The envelope can be opened without this program: the key is PBKDF2-HMAC-SHA256 of the trimmed
// password over the salt (180,000 rounds, 32 bytes); AES-256-GCM with a 12-byte nonce enciphers
// with AES-256-CTR from the counter block nonce || 00000002, which the OpenSSL command line can
// run. (The command line cannot check the GCM tag; the program does.)
TEST(BackupEnvelope, OpensWithTheOpenSslCommandLine)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    // Encrypting with a padded password and deriving the key below from the bare one shows that
    // trimming comes before key derivation.
    const QByteArray bytes = BackupCryptoService::encryptJson(sample(), QStringLiteral("  ") + password + QStringLiteral(" "));
    const QJsonObject envelope = envelopeOf(bytes);
    const QByteArray salt = QByteArray::fromBase64(envelope.value(QStringLiteral("salt")).toString().toLatin1());
    const QByteArray nonce = QByteArray::fromBase64(envelope.value(QStringLiteral("nonce")).toString().toLatin1());
    const QByteArray cipherText = QByteArray::fromBase64(envelope.value(QStringLiteral("cipher_text")).toString().toLatin1());

    // Closing the write channel gives the child its end of input; without it, decryption would
    // wait for more until the timeout. The checks are EXPECT because ASSERT cannot be used in a
    // lambda that returns a value.
    const auto run = [&](const QStringList &arguments, const QByteArray &input = {}) {
        QProcess process;
        process.start(openssl, arguments);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    const QByteArray key = run({QStringLiteral("kdf"), QStringLiteral("-keylen"), QStringLiteral("32"), QStringLiteral("-kdfopt"),
                                QStringLiteral("digest:SHA256"), QStringLiteral("-kdfopt"), QStringLiteral("pass:") + password,
                                QStringLiteral("-kdfopt"), QStringLiteral("hexsalt:") + QString::fromLatin1(salt.toHex()),
                                QStringLiteral("-kdfopt"), QStringLiteral("iter:180000"), QStringLiteral("PBKDF2")})
                               .trimmed()
                               .replace(':', "");
    // The tool prints the key as hex pairs parted by colons; once those are removed, 32 bytes
    // leave 64 digits.
    ASSERT_EQ(key.size(), 64);
    // 12 nonce bytes give 24 hex digits and the counter adds 8, which makes the 16-byte block. GCM
    // keeps counter 1 for the tag, so the data starts at 2.
    const QByteArray counter = nonce.toHex() + "00000002";
    const QByteArray plain = run({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-aes-256-ctr"), QStringLiteral("-K"),
                                  QString::fromLatin1(key), QStringLiteral("-iv"), QString::fromLatin1(counter)},
                                 cipherText);
    EXPECT_EQ(QJsonDocument::fromJson(plain).object(), sample());
    // Counter mode adds no padding, so the plaintext length must match the header exactly.
    EXPECT_EQ(plain.size(), envelope.value(QStringLiteral("payload_bytes")).toInteger());
}
