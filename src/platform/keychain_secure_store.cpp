/*
 * Stores values in the system keychain and falls back to a JSON file for the keys listed as
 * non-secret. Each public call first tries the keychain through a helper that sorts the result
 * into done, not found or unavailable, and throws StateError for other errors. Secret keys stop
 * there: a read gives nothing, and a write or removal that could not be done is refused.
 * Non-secret keys go on to the file, which is loaded and rewritten as a whole.
 */
#include "platform/keychain_secure_store.h"

#include "core/errors.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end on a local event loop.
QKeychain::Error runJob(QKeychain::Job &job, QString &error)
{
    // The callers keep their jobs on the stack, so a job must not delete itself.
    job.setAutoDelete(false);
    // Keeps the library from storing the value unencrypted when it finds no keychain.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // The call blocks its caller, but other events are still handled meanwhile, so other code may
    // run before it returns.
    loop.exec();
    error = job.errorString();
    return job.error();
}

bool keychainUnavailable(QKeychain::Error error)
{
    // These errors count as having no usable keychain and lead to the fallback. Others, such as a
    // denial by the user, are left for the callers to throw.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError || error == QKeychain::AccessDenied;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service, QSet<QString> nonSecretKeys, QString fallbackFile,
                                         bool useKeychain)
    : m_service(std::move(service))
    , m_nonSecretKeys(std::move(nonSecretKeys))
    , m_fallbackFile(std::move(fallbackFile))
    , m_useKeychain(useKeychain)
{
}

QString KeychainSecureStore::defaultFallbackFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("workspace_registry.json"));
}

KeychainSecureStore::Outcome KeychainSecureStore::keychainRead(const QString &key, QString &value, QString &error)
{
    // The error text stays empty here, so refuse() uses its own message.
    if (!m_useKeychain)
        return Outcome::unavailable;
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error result = runJob(job, error);
    if (result == QKeychain::NoError) {
        value = job.textData();
        return Outcome::done;
    }
    if (result == QKeychain::EntryNotFound)
        return Outcome::notFound;
    if (keychainUnavailable(result))
        return Outcome::unavailable;
    throw StateError(error);
}

KeychainSecureStore::Outcome KeychainSecureStore::keychainWrite(const QString &key, const QString &value,
                                                                QString &error)
{
    if (!m_useKeychain)
        return Outcome::unavailable;
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    const QKeychain::Error result = runJob(job, error);
    if (result == QKeychain::NoError)
        return Outcome::done;
    if (keychainUnavailable(result))
        return Outcome::unavailable;
    throw StateError(error);
}

KeychainSecureStore::Outcome KeychainSecureStore::keychainRemove(const QString &key, QString &error)
{
    if (!m_useKeychain)
        return Outcome::unavailable;
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error result = runJob(job, error);
    // An entry that was not there counts as removed, so removing twice succeeds.
    if (result == QKeychain::NoError || result == QKeychain::EntryNotFound)
        return Outcome::done;
    if (keychainUnavailable(result))
        return Outcome::unavailable;
    throw StateError(error);
}

void KeychainSecureStore::refuse(const QString &error) const
{
    throw StateError(error.isEmpty() ? QStringLiteral("Secure store is not available.") : error);
}

QHash<QString, QString> KeychainSecureStore::readFallback() const
{
    QHash<QString, QString> values;
    QFile file(m_fallbackFile);
    // A file that is missing or cannot be opened reads as empty; content that is not a JSON object
    // also yields no values.
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Entries under keys not listed as non-secret are ignored, and since write() and remove()
        // save what was read here, they vanish from the file at the next save.
        if (it.value().isString() && m_nonSecretKeys.contains(it.key()))
            values.insert(it.key(), it.value().toString());
    }
    return values;
}

void KeychainSecureStore::writeFallback(const QHash<QString, QString> &values) const
{
    QDir().mkpath(QFileInfo(m_fallbackFile).absolutePath());
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), it.value());
    // Writes to a temporary file that replaces the old one on commit, so a failed write leaves the
    // previous content in place.
    QSaveFile file(m_fallbackFile);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(file.errorString());
    // Restricted before the content is written, so the values are not readable by others in the
    // meantime.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw StateError(file.errorString());
    QFile::setPermissions(m_fallbackFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> KeychainSecureStore::read(const QString &key)
{
    QString value;
    QString error;
    switch (keychainRead(key, value, error)) {
    case Outcome::done:
        return value;
    case Outcome::notFound:
    case Outcome::unavailable:
        break;
    }
    // A secret key is never looked up in the file, even if an entry with its name is there.
    if (!m_nonSecretKeys.contains(key))
        return std::nullopt;
    const auto values = readFallback();
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return it.value();
}

void KeychainSecureStore::write(const QString &key, const QString &value)
{
    QString error;
    if (keychainWrite(key, value, error) == Outcome::done)
        return;
    if (!m_nonSecretKeys.contains(key))
        refuse(error);
    // The whole map is read first because writeFallback() replaces the file; saving the new pair
    // alone would drop the other keys.
    auto values = readFallback();
    values.insert(key, value);
    writeFallback(values);
}

void KeychainSecureStore::remove(const QString &key)
{
    QString error;
    const Outcome outcome = keychainRemove(key, error);
    if (!m_nonSecretKeys.contains(key)) {
        if (outcome != Outcome::done)
            refuse(error);
        return;
    }
    // The file is cleared even when the keychain removal succeeded, because read() would otherwise
    // find an older value there.
    auto values = readFallback();
    // Nothing is written when the key was absent, so no file is created just for a removal.
    if (values.remove(key) > 0)
        writeFallback(values);
}
