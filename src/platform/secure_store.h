#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The operating system's protected store for small secrets and a few keys that live outside the
// database. Failures of the store throw StateError with the store's message.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    // The store of the process; tests install their own.
    static SecureStore &instance();
    static void setInstance(SecureStore *store);
};

// A store kept in memory: tests, and machines where no other store is wanted.
class InMemorySecureStore : public SecureStore
{
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    bool failNext = false; // tests: the next call throws

private:
    void maybeFail();
    QHash<QString, QString> m_values;
};
