/*
 * Hands out the process's store, either the installed one or an in-memory fallback, and implements
 * the in-memory store over a hash.
 */
#include "platform/secure_store.h"

#include "core/errors.h"

namespace {

SecureStore *&installedStore()
{
    static SecureStore *store = nullptr;
    return store;
}

} // namespace

SecureStore &SecureStore::instance()
{
    // Checked on each call, so setInstance(nullptr) brings back the same fallback with the values
    // it already held.
    if (!installedStore()) {
        static InMemorySecureStore fallback;
        return fallback;
    }
    return *installedStore();
}

void SecureStore::setInstance(SecureStore *store)
{
    installedStore() = store;
}

void InMemorySecureStore::maybeFail()
{
    // Cleared before the throw, so one call fails and the next works.
    if (failNext) {
        failNext = false;
        throw StateError(QStringLiteral("Secure store is not available."));
    }
}

std::optional<QString> InMemorySecureStore::read(const QString &key)
{
    maybeFail();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it.value();
}

void InMemorySecureStore::write(const QString &key, const QString &value)
{
    // Runs before the hash is touched, so a failed write leaves the old value.
    maybeFail();
    m_values.insert(key, value);
}

void InMemorySecureStore::remove(const QString &key)
{
    maybeFail();
    m_values.remove(key);
}
