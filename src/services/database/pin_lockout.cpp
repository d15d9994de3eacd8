/*
 * Keeps a failure count and a lock end in the settings and answers from them whether a check is
 * locked. recordFailure moves both values together, and the rows from cleared put them back to
 * their unlocked state.
 */
#include "services/database/pin_lockout.h"

#include "core/clock.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

namespace pin_lockout {

bool isLocked(const QString &lockedUntil, const QDateTime &nowUtc)
{
    if (lockedUntil.trimmed().isEmpty())
        return false;
    const QDateTime end = QDateTime::fromString(lockedUntil.trimmed(), Qt::ISODateWithMs);
    // The lock is over at the very moment it ends.
    return end.isValid() && end.toUTC() > nowUtc;
}

bool isLocked(DatabaseService &database, const Keys &keys, const QDateTime &nowUtc)
{
    return isLocked(database.getSetting(keys.lockedUntil), nowUtc);
}

void recordFailure(DatabaseService &database, const Keys &keys, const QDateTime &nowUtc, int lockSeconds)
{
    SQLite::Database &db = database.database();
    sql::transaction(db, [&] {
        bool ok = false;
        int failures = DatabaseService::_readSetting(db, keys.failedAttempts, QStringLiteral("0")).trimmed().toInt(&ok);
        // A missing or unreadable count starts again from 0.
        if (!ok)
            failures = 0;
        ++failures;
        // With 4 failures stored, this one makes 5: the count returns to 0 and the lock starts.
        if (failures >= maxFailures) {
            DatabaseService::_writeSetting(db, keys.failedAttempts, QStringLiteral("0"));
            DatabaseService::_writeSetting(db, keys.lockedUntil, core::isoUtc(nowUtc.addSecs(lockSeconds)));
        } else {
            DatabaseService::_writeSetting(db, keys.failedAttempts, QString::number(failures));
            // Empties any earlier lock end, so isLocked has to be asked before a failure is
            // counted.
            DatabaseService::_writeSetting(db, keys.lockedUntil, QString());
        }
    });
}

QList<std::pair<QString, QString>> cleared(const Keys &keys)
{
    return {{keys.failedAttempts, QStringLiteral("0")}, {keys.lockedUntil, QString()}};
}

} // namespace pin_lockout
