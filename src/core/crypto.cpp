#include "core/crypto.h"

#include "core/errors.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace core::crypto {

QByteArray sha256(const QByteArray &data)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()),
                   reinterpret_cast<unsigned char *>(digest.data()), &length, EVP_sha256(), nullptr)
            != 1
        || length != 32)
        throw StateError(QStringLiteral("SHA-256 digest failed"));
    return digest;
}

QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations,
                            int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        throw ArgumentError(QStringLiteral("Key derivation parameters must be positive"));
    QByteArray key(keyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), keyLength,
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw StateError(QStringLiteral("PBKDF2 key derivation failed"));
    return key;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(std::max(count, 0), Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw StateError(QStringLiteral("The secure random source failed"));
    return bytes;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    const qsizetype m = a.size();
    const qsizetype n = b.size();
    if (m == 0 || n == 0)
        return false;
    quint64 accumulator = static_cast<quint64>(m ^ n);
    const qsizetype longest = std::max(m, n);
    for (qsizetype i = 0; i < longest; ++i)
        accumulator |= static_cast<unsigned char>(a[i % m]) ^ static_cast<unsigned char>(b[i % n]);
    return accumulator == 0;
}

} // namespace core::crypto
