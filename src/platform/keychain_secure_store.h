#pragma once

#include "platform/secure_store.h"

#include <QSet>

// The operating system's keychain through QtKeychain. Where no keychain answers, the keys named
// non-secret at construction live in a per-user file that only its owner can read; every other key
// is refused with the store's error rather than written in the clear.
class KeychainSecureStore : public SecureStore
{
public:
    KeychainSecureStore(QString service, QSet<QString> nonSecretKeys, QString fallbackFile,
                        bool useKeychain = true);

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // The default per-user fallback file.
    static QString defaultFallbackFile();

private:
    enum class Outcome { done, notFound, unavailable };
    Outcome keychainRead(const QString &key, QString &value, QString &error);
    Outcome keychainWrite(const QString &key, const QString &value, QString &error);
    Outcome keychainRemove(const QString &key, QString &error);

    QHash<QString, QString> readFallback() const;
    void writeFallback(const QHash<QString, QString> &values) const;
    [[noreturn]] void refuse(const QString &error) const;

    QString m_service;
    QSet<QString> m_nonSecretKeys;
    QString m_fallbackFile;
    bool m_useKeychain;
};
