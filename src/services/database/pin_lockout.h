#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <utility>

class DatabaseService;

// Failure counting and lockout of a PIN or password check, kept in two settings so that it holds
// across restarts: the fifth failure in a row locks the check for a while and sets the counter
// back to 0; a success clears both.
namespace pin_lockout {

constexpr int maxFailures = 5;
constexpr int pinLockSeconds = 300;

// The two settings keys of one guarded secret.
struct Keys
{
    QString failedAttempts;
    QString lockedUntil;
};

// A lockout end that does not parse (the empty text included) means no lock.
bool isLocked(const QString &lockedUntil, const QDateTime &nowUtc);
bool isLocked(DatabaseService &database, const Keys &keys, const QDateTime &nowUtc);

// Counts one failure in a single transaction, so that two checks that overlap both count.
void recordFailure(DatabaseService &database, const Keys &keys, const QDateTime &nowUtc, int lockSeconds);

// The settings rows that clear the counter and the lock, for a caller's own batch.
QList<std::pair<QString, QString>> cleared(const Keys &keys);

} // namespace pin_lockout
