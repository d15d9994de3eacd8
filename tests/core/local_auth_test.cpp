/*
 * Pins the stored forms and the checks of LocalAuthSecurity, then SHA-256 and random bytes from
 * core::crypto. The constants tie one fixed salt to known hashes, so hashing is compared with
 * values computed elsewhere and not with itself. The same constants then feed the verification
 * tests, first as accepted pairs and then with single inputs altered. A change to the hash format,
 * the iteration count or the way salt and secret are combined shows up here as a mismatch with
 * already stored hashes.
 */
#include "core/crypto.h"
#include "core/local_auth.h"
#include "support/qt_printers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Reference values made outside this program with the OpenSSL command line:
//   openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:1234
//       -kdfopt salt:AAECAwQFBgcICQoLDA0ODxAREhMUFRYX -kdfopt iter:210000 PBKDF2
//   printf '%s' 'AAECAwQFBgcICQoLDA0ODxAREhMUFRYX::1234' | openssl dgst -sha256
const QString kSalt = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYX"); // base64url of bytes 0..23
// Stored form: scheme, iteration count and base64 digest, split by dollar signs. The salt is not
// part of it, so callers must keep the salt and pass it in again. PBKDF2 takes the salt as its 32
// characters of text, not as the 24 bytes they decode to.
const QString kStrong1234
    = QStringLiteral("pbkdf2-sha256$210000$jNwFpcJWgQiFdOhIjlxv6dD20n5nPl5IfqAmv6UDovw=");
// Hash of "pässwörd 1" with kSalt; it pins how characters outside ASCII become bytes before
// hashing.
const QString kStrongUnicode
    = QStringLiteral("pbkdf2-sha256$210000$0OUDzEmA7VACJMcrqPWdzWvDPz8cO0cHdkloidnwVqc=");
// Older form: bare lower-case hex of SHA-256 over salt, two colons and secret, with no scheme
// prefix.
const QString kLegacy1234
    = QStringLiteral("cb368449119f9ebd4c718c3b5907147826bf5f45c137f1f138d425a505c76a63");

} // namespace

TEST(LocalAuthSecurity, SaltIsThirtyTwoBase64UrlCharactersAndFresh)
{
    // 24 bytes are 192 bits, which is exactly 32 characters of 6 bits, so no padding sign may
    // appear.
    const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{32}$"));
    const QString first = LocalAuthSecurity::createSalt();
    const QString second = LocalAuthSecurity::createSalt();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
}

TEST(LocalAuthSecurity, StrongHashMatchesIndependentReference)
{
    EXPECT_EQ(LocalAuthSecurity::hashPasswordStrong(QStringLiteral("1234"), kSalt), kStrong1234);
    EXPECT_EQ(LocalAuthSecurity::hashPasswordStrong(QString::fromUtf8("pässwörd 1"), kSalt),
              kStrongUnicode);
    // The prefix takes 21 characters and the base64 of 32 bytes takes 44, which gives 65.
    EXPECT_EQ(kStrong1234.size(), 65);
    // 32 bytes leave two over after ten groups of three, so standard base64 ends in one padding
    // sign. The digest keeps it, unlike the salt.
    EXPECT_TRUE(kStrong1234.endsWith(QLatin1Char('=')));
}

TEST(LocalAuthSecurity, StrongHashDependsOnSaltAndIsDeterministic)
{
    const QString other = LocalAuthSecurity::createSalt();
    const QString a = LocalAuthSecurity::hashPasswordStrong(QStringLiteral("1234"), other);
    EXPECT_NE(a, kStrong1234);
    EXPECT_EQ(a, LocalAuthSecurity::hashPasswordStrong(QStringLiteral("1234"), other));
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$210000$")));
    EXPECT_EQ(a.size(), 65);
}

TEST(LocalAuthSecurity, LegacyHashMatchesIndependentReference)
{
    EXPECT_EQ(LocalAuthSecurity::hashPassword(QStringLiteral("1234"), kSalt), kLegacy1234);
    EXPECT_FALSE(LocalAuthSecurity::isStrongHash(kLegacy1234));
    EXPECT_TRUE(LocalAuthSecurity::isStrongHash(kStrong1234));
}

TEST(LocalAuthSecurity, VerificationAcceptsBothStoredForms)
{
    EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(kStrong1234, QStringLiteral("1234"), kSalt));
    EXPECT_FALSE(LocalAuthSecurity::verifyPasswordStrong(kStrong1234, QStringLiteral("1235"), kSalt));
    // The strong check also takes the legacy form, so accounts that still hold an old hash can log
    // in through the same call.
    EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(kLegacy1234, QStringLiteral("1234"), kSalt));
    EXPECT_FALSE(LocalAuthSecurity::verifyPasswordStrong(kLegacy1234, QStringLiteral("1235"), kSalt));
    EXPECT_TRUE(LocalAuthSecurity::verifyPassword(kLegacy1234, QStringLiteral("1234"), kSalt));
}

// Each row departs from a pair that verifies, so a refusal comes from the altered part. Upper-case
// hex is refused because the comparison respects case, and the PIN is hashed with its spaces, so
// trimming is up to the caller. Cutting the strong hash to 64 characters drops just its padding
// sign, and that is enough to fail.
TEST(LocalAuthSecurity, RefusedVariants)
{
    struct Case {
        const char *name;
        QString stored;
        QString secret;
        QString salt;
    };
    const Case cases[] = {
        {"empty salt", kStrong1234, QStringLiteral("1234"), QString()},
        {"empty stored hash", QString(), QStringLiteral("1234"), kSalt},
        {"empty salt, legacy", kLegacy1234, QStringLiteral("1234"), QString()},
        {"other iteration count",
         QStringLiteral("pbkdf2-sha256$100000$jNwFpcJWgQiFdOhIjlxv6dD20n5nPl5IfqAmv6UDovw="),
         QStringLiteral("1234"), kSalt},
        {"legacy in upper case", kLegacy1234.toUpper(), QStringLiteral("1234"), kSalt},
        {"untrimmed PIN", kStrong1234, QStringLiteral(" 1234 "), kSalt},
        {"other salt", kStrong1234, QStringLiteral("1234"), LocalAuthSecurity::createSalt()},
        {"truncated strong hash", kStrong1234.left(64), QStringLiteral("1234"), kSalt},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(LocalAuthSecurity::verifyPasswordStrong(c.stored, c.secret, c.salt)) << c.name;
}

// Two empty strings count as unequal, so a missing hash cannot match a missing result. The
// precomposed é is two UTF-8 bytes and e with a combining accent is three, so they differ although
// they look alike; no normalisation takes place.
TEST(LocalAuthSecurity, ConstantTimeEquals)
{
    struct Case {
        QString a;
        QString b;
        bool equal;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc"), true},
        {QStringLiteral("abc"), QStringLiteral("abcabc"), false}, // wraps around, lengths differ
        {QStringLiteral("abcabc"), QStringLiteral("abc"), false},
        {QString(), QString(), false},
        {QStringLiteral("a"), QString(), false},
        {QStringLiteral("abc"), QStringLiteral("abd"), false},
        {QString::fromUtf8("ژمارە"), QString::fromUtf8("ژمارە"), true},
        {QString::fromUtf8("é"), QString::fromUtf8("e\u0301"), false}, // compared as UTF-8 bytes
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocalAuthSecurity::constantTimeEquals(c.a, c.b), c.equal) << c.a.toStdString() << " / " << c.b.toStdString();
}

TEST(Crypto, ShaAndRandom)
{
    EXPECT_EQ(core::crypto::sha256(QByteArray()).toHex(),
              QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(core::crypto::randomBytes(24).size(), 24);
    EXPECT_NE(core::crypto::randomBytes(16), core::crypto::randomBytes(16));
}
