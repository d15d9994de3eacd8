/*
 * Wraps the hashing, key derivation, random and AES-256-GCM functions of OpenSSL for byte arrays.
 * Each call goes through one shared function table, made when the first of them is needed. Wrong
 * parameters throw ArgumentError and a failing library call throws StateError, but a message that
 * does not decrypt or verify comes back as nullopt, so callers can tell bad data from a broken
 * set-up.
 */
#include "core/crypto.h"

#include "core/errors.h"
#include "core/on_demand_library.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

namespace core::crypto {

namespace {

// The functions of the system's crypto library, which is loaded with the first use, not with the
// program.
struct Library
{
    // Must stay the first member: the entries below are given this library, and members are
    // constructed in the order they are declared.
    OnDemandLibrary library{QStringLiteral(ZELTO_CRYPTO_LIBRARY)};
    ZELTO_ON_DEMAND_MEMBER(library, EVP_Digest);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_sha256);
    ZELTO_ON_DEMAND_MEMBER(library, PKCS5_PBKDF2_HMAC);
    ZELTO_ON_DEMAND_MEMBER(library, RAND_bytes);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_CIPHER_CTX_new);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_CIPHER_CTX_free);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_CIPHER_CTX_ctrl);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_aes_256_gcm);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_EncryptInit_ex);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_EncryptUpdate);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_EncryptFinal_ex);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_DecryptInit_ex);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_DecryptUpdate);
    ZELTO_ON_DEMAND_MEMBER(library, EVP_DecryptFinal_ex);
};

const Library &openssl()
{
    // Made by the first call and kept until the program ends; the language lets only one thread
    // construct it while others wait.
    static const Library library;
    return library;
}

} // namespace

QByteArray sha256(const QByteArray &data)
{
    // The buffer starts uninitialised, so it may be returned only after the call has succeeded and
    // reported all 32 bytes written.
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (openssl().EVP_Digest(data.constData(), static_cast<size_t>(data.size()),
                   reinterpret_cast<unsigned char *>(digest.data()), &length, openssl().EVP_sha256(), nullptr)
            != 1
        || length != 32)
        throw StateError(QStringLiteral("SHA-256 digest failed"));
    return digest;
}

QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations,
                            int keyLength)
{
    // Checked before the buffer is allocated. An empty password or salt is not refused here.
    if (iterations < 1 || keyLength < 1)
        throw ArgumentError(QStringLiteral("Key derivation parameters must be positive"));
    QByteArray key(keyLength, Qt::Uninitialized);
    if (openssl().PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, openssl().EVP_sha256(), keyLength,
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw StateError(QStringLiteral("PBKDF2 key derivation failed"));
    return key;
}

QByteArray randomBytes(int count)
{
    // A count of zero or less gives an empty array without asking the random source. A failure
    // throws, so the uninitialised buffer never reaches the caller as if it were random.
    QByteArray bytes(std::max(count, 0), Qt::Uninitialized);
    if (count > 0 && openssl().RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw StateError(QStringLiteral("The secure random source failed"));
    return bytes;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    const qsizetype m = a.size();
    const qsizetype n = b.size();
    // An empty value equals nothing, not even another empty one; this also keeps the remainders in
    // the loop from dividing by zero.
    if (m == 0 || n == 0)
        return false;
    // Starting from the length difference makes values of unequal length differ even where the
    // shorter one repeats: "ab" against "abab" matches in every byte compared, but 2 ^ 4 leaves 6.
    // The loop collects differences without leaving early, so its number of steps depends on the
    // lengths and not on where the bytes differ.
    quint64 accumulator = static_cast<quint64>(m ^ n);
    const qsizetype longest = std::max(m, n);
    for (qsizetype i = 0; i < longest; ++i)
        accumulator |= static_cast<unsigned char>(a[i % m]) ^ static_cast<unsigned char>(b[i % n]);
    return accumulator == 0;
}

namespace {

// Owns one cipher context and frees it on every way out, the throwing ones included. Copying is
// off because two owners would free the same context twice.
struct CipherContext
{
    CipherContext()
        : ctx(openssl().EVP_CIPHER_CTX_new())
    {
        if (!ctx)
            throw StateError(QStringLiteral("The cipher could not be prepared"));
    }
    ~CipherContext() { openssl().EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext &) = delete;
    CipherContext &operator=(const CipherContext &) = delete;
    EVP_CIPHER_CTX *ctx;
};

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Both directions call this first, because OpenSSL reads the key and nonce through bare pointers
// and is not told the lengths of the arrays behind them.
void requireGcmParameters(const QByteArray &key, const QByteArray &nonce)
{
    if (key.size() != 32 || nonce.size() != 12)
        throw ArgumentError(QStringLiteral("AES-256-GCM needs a 32-byte key and a 12-byte nonce"));
}

} // namespace

GcmSealed aes256GcmEncrypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &plaintext)
{
    requireGcmParameters(key, nonce);
    CipherContext c;
    GcmSealed sealed;
    // GCM output is as long as its input, so the plaintext's size is enough for all pieces; the
    // tag is kept apart.
    sealed.cipherText.resize(plaintext.size());
    sealed.tag.resize(16);
    int length = 0;
    int total = 0;
    // The order matters: the cipher is chosen first, then the nonce length is set, and only then
    // are key and nonce given. A nonce must not be used twice with the same key, and keeping to
    // that is up to the caller.
    if (openssl().EVP_EncryptInit_ex(c.ctx, openssl().EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || openssl().EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1
        || openssl().EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        throw StateError(QStringLiteral("AES-256-GCM could not be started"));
    // EVP lengths are int: feed large plaintexts in pieces.
    constexpr qsizetype piece = 1 << 26;
    // A piece is 67108864 bytes, so a plaintext of 100000000 bytes goes in as 67108864 and then
    // 32891136. An empty plaintext skips the loop and still gets a tag.
    for (qsizetype offset = 0; offset < plaintext.size(); offset += piece) {
        const int chunk = int(std::min(piece, plaintext.size() - offset));
        if (openssl().EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(sealed.cipherText.data()) + total, &length,
                              bytes(plaintext) + offset, chunk)
            != 1)
            throw StateError(QStringLiteral("AES-256-GCM encryption failed"));
        total += length;
    }
    // The tag can be read only after the final step, which completes it over all pieces.
    if (openssl().EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(sealed.cipherText.data()) + total, &length) != 1
        || openssl().EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, 16, sealed.tag.data()) != 1)
        throw StateError(QStringLiteral("AES-256-GCM encryption failed"));
    return sealed;
}

std::optional<QByteArray> aes256GcmDecrypt(const QByteArray &key, const QByteArray &nonce,
                                           const QByteArray &cipherText, const QByteArray &tag)
{
    requireGcmParameters(key, nonce);
    // A tag of another length counts as a failed message, while a wrong key or nonce size has
    // already thrown above.
    if (tag.size() != 16)
        return std::nullopt;
    CipherContext c;
    QByteArray plaintext(cipherText.size(), Qt::Uninitialized);
    int length = 0;
    int total = 0;
    if (openssl().EVP_DecryptInit_ex(c.ctx, openssl().EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || openssl().EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1
        || openssl().EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        throw StateError(QStringLiteral("AES-256-GCM could not be started"));
    constexpr qsizetype piece = 1 << 26;
    for (qsizetype offset = 0; offset < cipherText.size(); offset += piece) {
        const int chunk = int(std::min(piece, cipherText.size() - offset));
        // The bytes written here are not yet verified, so they stay in the local array until the
        // tag has been checked.
        if (openssl().EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(plaintext.data()) + total, &length,
                              bytes(cipherText) + offset, chunk)
            != 1)
            return std::nullopt;
        total += length;
    }
    // The control call takes a pointer to non-const data, hence the copy.
    QByteArray expected = tag;
    // The expected tag has to be set before the final step, which compares it with the computed
    // one. On a mismatch the decrypted bytes are dropped and nullopt is returned; an empty
    // plaintext that verifies is a present, empty array.
    if (openssl().EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, 16, expected.data()) != 1
        || openssl().EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(plaintext.data()) + total, &length) != 1)
        return std::nullopt;
    return plaintext;
}

} // namespace core::crypto
