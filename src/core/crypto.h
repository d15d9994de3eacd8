#pragma once

#include <QByteArray>

#include <optional>

// Thin wrappers over OpenSSL's libcrypto. Failures of the library throw core::StateError.
namespace core::crypto {

// SHA-256 digest (32 bytes).
QByteArray sha256(const QByteArray &data);
// PBKDF2 with HMAC-SHA-256 as the pseudo-random function.
QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations,
                            int keyLength);
// Bytes from the cryptographically secure random source.
QByteArray randomBytes(int count);
// Compares two byte strings in time that depends only on their lengths: the loop always runs over
// the longer one, wrapping around the shorter. Two empty strings, or one, are never equal.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// AES-256 in GCM mode with no additional data; the tag (16 bytes) is kept apart from the cipher
// text, which is as long as the plaintext.
struct GcmSealed
{
    QByteArray cipherText;
    QByteArray tag;
};
GcmSealed aes256GcmEncrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &plaintext);
// The plaintext, or nothing when the tag does not authenticate the cipher text under the key.
std::optional<QByteArray> aes256GcmDecrypt(const QByteArray &key, const QByteArray &nonce,
                                           const QByteArray &cipherText, const QByteArray &tag);

} // namespace core::crypto
