#pragma once

#include <QList>
#include <QString>

#include <utility>

// Salted hashing of the owner's account password and security PINs.
//
// Stored forms (all text):
//   salt    32 characters, base64url of 24 random bytes; used as text (its UTF-8 bytes are the
//           PBKDF2 salt, the random bytes are never decoded again);
//   strong  "pbkdf2-sha256$210000$" + padded base64url of the 32-byte PBKDF2-HMAC-SHA256 key;
//   legacy  64 lower-case hex digits of SHA-256(salt + "::" + secret), read but never written.
//
// Secrets are used unchanged: callers trim PINs, passwords are never trimmed.
class LocalAuthSecurity
{
public:
    LocalAuthSecurity() = delete;

    static constexpr int kIterations = 210000;
    static constexpr int kKeyLength = 32;
    static constexpr int kSaltBytes = 24;

    static QString createSalt();
    static QString hashPasswordStrong(const QString &secret, const QString &salt);
    static bool isStrongHash(const QString &storedHash);
    // True when the secret matches the stored hash in either form. A strong hash is always
    // derived with 210000 iterations, so one that names another count never matches.
    static bool verifyPasswordStrong(const QString &storedHash, const QString &secret,
                                     const QString &salt);
    // Compares the UTF-8 bytes in constant time; empty texts never match.
    static bool constantTimeEquals(const QString &a, const QString &b);
    // The legacy form, kept to recognise hashes stored by older versions.
    static QString hashPassword(const QString &secret, const QString &salt);
    static bool verifyPassword(const QString &storedHash, const QString &secret, const QString &salt);

    // The settings rows of a new sign-in identity: owner name and e-mail, the password and the PIN
    // under fresh salts, every failure count at 0 and no lock, the manager PIN unset until the
    // owner chooses one in the manager area, the profile marked set up. The secrets are used as
    // given; the caller checks and trims them.
    static QList<std::pair<QString, QString>> identitySettings(const QString &ownerName, const QString &email,
                                                               const QString &password, const QString &pin);
};
