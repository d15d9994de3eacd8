/*
 * Derives and checks the salted hashes kept for the owner's password and PIN. New hashes come from
 * hashPasswordStrong(); verifyPasswordStrong() takes either stored form and picks the strong or
 * the legacy derivation by the prefix of the stored text. Both paths hash the offered secret again
 * with the stored salt and compare the complete texts in constant time, so nothing is decoded from
 * a stored hash. identitySettings() combines these steps into the rows of a new identity.
 */
#include "core/local_auth.h"

#include "core/crypto.h"

namespace {

// Part of the stored format: changing it would send existing strong hashes down the legacy path,
// where they could not match.
const QString kStrongPrefix = QStringLiteral("pbkdf2-sha256$");

} // namespace

QString LocalAuthSecurity::createSalt()
{
    // 24 bytes are a multiple of three, so base64 gives exactly 32 characters and there is no
    // padding to omit.
    const QByteArray bytes = core::crypto::randomBytes(kSaltBytes);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString LocalAuthSecurity::hashPasswordStrong(const QString &secret, const QString &salt)
{
    const QByteArray key
        = core::crypto::pbkdf2HmacSha256(secret.toUtf8(), salt.toUtf8(), kIterations, kKeyLength);
    return kStrongPrefix + QString::number(kIterations) + QLatin1Char('$')
        + QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding));
}

bool LocalAuthSecurity::isStrongHash(const QString &storedHash)
{
    return storedHash.startsWith(kStrongPrefix);
}

bool LocalAuthSecurity::verifyPasswordStrong(const QString &storedHash, const QString &secret,
                                             const QString &salt)
{
    // An entry with no salt or no hash, such as the manager PIN before it is set, is refused
    // before any key derivation runs.
    if (salt.isEmpty() || storedHash.isEmpty())
        return false;
    if (isStrongHash(storedHash))
        return constantTimeEquals(hashPasswordStrong(secret, salt), storedHash);
    return verifyPassword(storedHash, secret, salt);
}

bool LocalAuthSecurity::constantTimeEquals(const QString &a, const QString &b)
{
    return core::crypto::constantTimeEquals(a.toUtf8(), b.toUtf8());
}

QString LocalAuthSecurity::hashPassword(const QString &secret, const QString &salt)
{
    const QByteArray material = (salt + QStringLiteral("::") + secret).toUtf8();
    return QString::fromLatin1(core::crypto::sha256(material).toHex());
}

bool LocalAuthSecurity::verifyPassword(const QString &storedHash, const QString &secret,
                                       const QString &salt)
{
    if (salt.isEmpty() || storedHash.isEmpty())
        return false;
    // Constant time as well: a stored legacy hash is as much a secret as a strong one.
    return constantTimeEquals(hashPassword(secret, salt), storedHash);
}

QList<std::pair<QString, QString>> LocalAuthSecurity::identitySettings(const QString &ownerName, const QString &email,
                                                                       const QString &password, const QString &pin)
{
    // Separate salts keep the two hashes different even when the password and the PIN are the same
    // text.
    const QString passwordSalt = createSalt();
    const QString pinSalt = createSalt();
    // The PIN goes in only as a salted hash; the plain pin row is written empty.
    return {
        {QStringLiteral("owner_name"), ownerName},
        {QStringLiteral("owner_email"), email},
        {QStringLiteral("auth_password_salt"), passwordSalt},
        {QStringLiteral("auth_password_hash"), hashPasswordStrong(password, passwordSalt)},
        {QStringLiteral("pin"), QString()},
        {QStringLiteral("pin_salt"), pinSalt},
        {QStringLiteral("pin_hash"), hashPasswordStrong(pin, pinSalt)},
        {QStringLiteral("pin_failed_attempts"), QStringLiteral("0")},
        {QStringLiteral("pin_locked_until"), QString()},
        {QStringLiteral("manager_finance_pin"), QString()},
        {QStringLiteral("manager_finance_pin_salt"), QString()},
        {QStringLiteral("manager_finance_pin_hash"), QString()},
        {QStringLiteral("manager_finance_pin_failed_attempts"), QStringLiteral("0")},
        {QStringLiteral("manager_finance_pin_locked_until"), QString()},
        {QStringLiteral("auth_failed_attempts"), QStringLiteral("0")},
        {QStringLiteral("auth_locked_until"), QString()},
        {QStringLiteral("profile_setup_complete"), QStringLiteral("1")},
    };
}
