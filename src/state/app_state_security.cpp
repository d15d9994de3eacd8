// Owner credentials: the account password, the main and manager PINs with their failure counters
// and lockouts, checked on the calling thread or with the hashing on a worker; the start-up upgrade
// of plain PINs, the identity rebuilt for a restore and the first-run registration.

#include "state/app_state.h"
#include "state/credential_checks.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/local_auth.h"
#include "services/database/database_service.h"
#include "services/database/pin_lockout.h"
#include "services/database/sql.h"
#include "services/images/safe_image_upload_service.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

// In seconds, so 15 minutes. It applies to the account password only; the PIN families use
// pin_lockout::pinLockSeconds.
constexpr int kPasswordLockSeconds = 900;
// Compared with QString::size(), which counts UTF-16 units. The error texts below spell out their
// own limits, so a change here has to be carried into them.
constexpr int kMinPasswordLength = 8;
// 1100 * 1024 bytes. A business logo that does not pass the check with this limit is stored as an
// empty text and raises no error.
constexpr qsizetype kLogoByteLimit = 1126400;

// The five settings keys of one PIN family.
struct PinFamily {
    // The other four names are built from plain, so plain must stay the first member declared:
    // members are initialised in declaration order. With manager false the keys are "pin",
    // "pin_salt", "pin_hash" and so on; with true they start with "manager_finance_pin".
    explicit PinFamily(bool manager)
        : plain(manager ? QStringLiteral("manager_finance_pin") : QStringLiteral("pin"))
        , salt(plain + QStringLiteral("_salt"))
        , hash(plain + QStringLiteral("_hash"))
        , failedAttempts(plain + QStringLiteral("_failed_attempts"))
        , lockedUntil(plain + QStringLiteral("_locked_until"))
    {
    }
    QString plain;
    QString salt;
    QString hash;
    QString failedAttempts;
    QString lockedUntil;
    pin_lockout::Keys lockout() const { return {failedAttempts, lockedUntil}; }
};

const QString kPasswordFailures = QStringLiteral("auth_failed_attempts");
const QString kPasswordLock = QStringLiteral("auth_locked_until");
// Built from the two strings above, so it has to stay below them: globals of one source file are
// initialised in the order they are defined.
const pin_lockout::Keys kPasswordLockout{kPasswordFailures, kPasswordLock};

// Whole-text matches: QRegularExpression's "$" would also accept a trailing line break, and "\d"
// any Unicode digit; PINs are ASCII digits only.
bool matchesWhole(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

bool isFourDigitPin(const QString &pin)
{
    return matchesWhole(QStringLiteral("[0-9]{4}"), pin);
}

// The wider range is for PINs that are already stored, which may have 4 to 12 digits. A newly
// chosen PIN goes through isFourDigitPin instead.
bool isLegacyPin(const QString &pin)
{
    return matchesWhole(QStringLiteral("[0-9]{4,12}"), pin);
}

bool isAccountEmail(const QString &normalizedEmail)
{
    // Asks for exactly one "@", no white space, and a dot with text on both sides somewhere after
    // the "@". It expects text already passed through normalizedEmail, since a leading or trailing
    // space would fail the match.
    return matchesWhole(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+"), normalizedEmail);
}

QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

} // namespace

namespace {

// A check of a PIN or the password in three steps: what is read before the hashing (interface
// thread), the hashing and what it decides (any thread: it reads and writes nothing), and what is
// written after it (interface thread again). The plain and the threaded checks share all three.
struct CredentialRead
{
    enum class Secret { pin, managerPin, password };
    Secret secret = Secret::pin;
    QDateTime now; // taken once, when the check starts: a lock it sets runs from here
    bool locked = false;
    QString given; // the trimmed PIN, or the password as typed
    // Set for password checks only. A wrong email is not turned away at the read; judge refuses
    // it, so it counts as a failure just like a wrong password.
    bool emailMatches = false;
    // For a PIN, plain is filled only when the salt or the hash is missing, which is the one case
    // where judge looks at it.
    QString salt, hash, plain;

    pin_lockout::Keys lockout() const
    {
        return secret == Secret::password ? kPasswordLockout : PinFamily(secret == Secret::managerPin).lockout();
    }
};

struct CredentialJudgement
{
    enum class Verdict { locked, accepted, refused, noPin };
    // Refused is the default, so each early return in judge that sets no verdict ends as a counted
    // failure in apply.
    Verdict verdict = Verdict::refused;
    AppState::SettingsBatch rows; // written when accepted
};

// Gives the full set of five rows for a PIN family: the plain text is emptied, a new salt and hash
// are set, and the failure counter and lock are reset. It expects trimmed text, throws before any
// hashing when the digits do not fit, and writes nothing itself.
AppState::SettingsBatch pinRows(const QString &trimmed, bool manager, bool allowLegacy)
{
    if (!(allowLegacy ? isLegacyPin(trimmed) : isFourDigitPin(trimmed)))
        throw ArgumentError(QStringLiteral("PIN must contain exactly 4 digits"));
    const PinFamily family(manager);
    const QString salt = LocalAuthSecurity::createSalt();
    const QString hash = LocalAuthSecurity::hashPasswordStrong(trimmed, salt);
    return {
        {family.plain, QString()},
        {family.salt, salt},
        {family.hash, hash},
        {family.failedAttempts, QStringLiteral("0")},
        {family.lockedUntil, QString()},
    };
}

CredentialRead readPinCheck(DatabaseService &database, const QString &pin, bool manager)
{
    CredentialRead read;
    read.secret = manager ? CredentialRead::Secret::managerPin : CredentialRead::Secret::pin;
    const PinFamily family(manager);
    read.now = core::Clock::nowUtc();
    // While locked, the entered PIN and the stored secrets are not read at all; judge then answers
    // from the locked flag alone, without hashing.
    read.locked = pin_lockout::isLocked(database, family.lockout(), read.now);
    if (read.locked)
        return read;
    read.given = pin.trimmed();
    read.salt = database.getSetting(family.salt);
    read.hash = database.getSetting(family.hash);
    if (read.salt.isEmpty() || read.hash.isEmpty())
        read.plain = database.getSetting(family.plain);
    return read;
}

CredentialRead readPasswordCheck(DatabaseService &database, const QString &email, const QString &password)
{
    CredentialRead read;
    read.secret = CredentialRead::Secret::password;
    read.now = core::Clock::nowUtc();
    read.locked = pin_lockout::isLocked(database, kPasswordLockout, read.now);
    if (read.locked)
        return read;
    read.given = password;
    read.emailMatches = normalizedEmail(database.getSetting(QStringLiteral("owner_email"))) == normalizedEmail(email);
    read.salt = database.getSetting(QStringLiteral("auth_password_salt"));
    read.hash = database.getSetting(QStringLiteral("auth_password_hash"));
    return read;
}

// Works on the copied read alone, which is what lets it run on a worker thread. The order of cases
// matters: a lock wins over everything, then the password, then a hashed PIN, and a plain PIN is
// considered only when the salt or hash is missing. The rows it collects take effect only if apply
// accepts them.
CredentialJudgement judge(const CredentialRead &read)
{
    using Verdict = CredentialJudgement::Verdict;
    CredentialJudgement judgement;
    if (read.locked) {
        judgement.verdict = Verdict::locked;
        return judgement;
    }
    if (read.secret == CredentialRead::Secret::password) {
        if (!read.emailMatches || !LocalAuthSecurity::verifyPasswordStrong(read.hash, read.given, read.salt))
            return judgement;
        // The typed password is known only during a successful check, so this is the moment an
        // older hash can be replaced. The salt stays the same, so only the hash row has to change.
        if (!LocalAuthSecurity::isStrongHash(read.hash))
            judgement.rows.append({QStringLiteral("auth_password_hash"),
                                   LocalAuthSecurity::hashPasswordStrong(read.given, read.salt)});
        judgement.rows.append(pin_lockout::cleared(read.lockout()));
        judgement.verdict = Verdict::accepted;
        return judgement;
    }
    const bool manager = read.secret == CredentialRead::Secret::managerPin;
    if (!read.salt.isEmpty() && !read.hash.isEmpty()) {
        if (!LocalAuthSecurity::verifyPasswordStrong(read.hash, read.given, read.salt))
            return judgement;
        // A hash of the older SHA-256 form is replaced by the strong form, same salt.
        if (!LocalAuthSecurity::isStrongHash(read.hash))
            judgement.rows.append({PinFamily(manager).hash, LocalAuthSecurity::hashPasswordStrong(read.given, read.salt)});
        judgement.rows.append(pin_lockout::cleared(read.lockout()));
        judgement.verdict = Verdict::accepted;
    } else if (!read.plain.isEmpty()) {
        if (!LocalAuthSecurity::constantTimeEquals(read.plain, read.given))
            return judgement;
        // A PIN stored plain by an older version is hashed once it has opened.
        judgement.rows = pinRows(read.given, manager, /*allowLegacy=*/true);
        // pinRows has already reset the counter and the lock, so pin_lockout::cleared is not
        // appended here as it is in the hashed case.
        judgement.verdict = Verdict::accepted;
    } else if (manager) {
        // No manager PIN in any form yet: nothing opens the manager area. The main PIN never
        // stands in for it; the manager area asks for a PIN of its own first.
        judgement.verdict = Verdict::noPin;
    }
    // A main PIN with neither a hash nor a plain value stored also arrives here, still refused, so
    // the attempt is counted. The manager case above ends as noPin and is not.
    return judgement;
}

// The writing step shared by the plain and the threaded checks. It returns true only for an
// accepted secret whose rows were saved. Each call with a refused verdict records one more
// failure, so it should run once per check.
bool apply(DatabaseService &database, const CredentialRead &read, const CredentialJudgement &judgement)
{
    using Verdict = CredentialJudgement::Verdict;
    const pin_lockout::Keys lockout = read.lockout();
    switch (judgement.verdict) {
    case Verdict::locked:
    // With no manager PIN stored there was nothing to guess wrong, so no failure is recorded.
    case Verdict::noPin:
        return false;
    case Verdict::accepted:
        // A lock set by other checks while this one was hashing holds.
        if (pin_lockout::isLocked(database, lockout, core::Clock::nowUtc()))
            return false;
        // The cleared counter and any upgraded hash go out in the same batch, after the second
        // look at the lock. That look uses a fresh time, not read.now, because hashing may have
        // taken a while.
        database.saveSettingsBatch(judgement.rows);
        return true;
    case Verdict::refused:
        break;
    }
    // Passes the time the check started, not the time hashing ended. If this failure sets a
    // password lock and the check began at 10:00:00, the lock ends at 10:15:00 however long the
    // hashing took.
    pin_lockout::recordFailure(database, lockout, read.now,
                               read.secret == CredentialRead::Secret::password ? kPasswordLockSeconds
                                                                              : pin_lockout::pinLockSeconds);
    return false;
}

// Raised when besideWindow queues work and lowered when its result arrives, so the first-run
// registration counts here as well as the credential checks.
std::atomic<int> checksRunning{0};

// Guards the pointer below, not the hook's run. A worker takes its own shared copy under the lock
// and calls the hook after releasing it, so a slow hook does not block setBeforeHashing.
QMutex beforeHashingLock;
std::shared_ptr<const std::function<void()>> beforeHashing;

std::shared_ptr<const std::function<void()>> beforeHashingHook()
{
    const QMutexLocker locker(&beforeHashingLock);
    return beforeHashing;
}

// Runs `work` on a worker thread and hands its result (or its error) to `after` on the interface
// thread, in the state's context, once the event loop turns.
template <typename Result>
void besideWindow(AppState &state, std::function<Result()> work,
                  std::function<void(const Result &, std::exception_ptr)> after)
{
    struct Outcome
    {
        Result result{};
        std::exception_ptr error;
    };
    ++checksRunning;
    // The watcher is a child of the state, and the state is also the context of the connection.
    // The handler therefore runs on the state's thread and is not called once the state is gone,
    // which is what lets callers capture a plain pointer to its database.
    auto *watcher = new QFutureWatcher<Outcome>(&state);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &state, [watcher, after] {
        watcher->deleteLater();
        // Lowered before `after` is called, so a callback that asks running() no longer finds its
        // own check counted.
        --checksRunning;
        const Outcome outcome = watcher->result();
        after(outcome.result, outcome.error);
    });
    // QPromise can only be moved, while the task is copied into its callable; the shared pointer
    // makes it copyable and keeps the promise alive until the worker is done.
    auto promise = std::make_shared<QPromise<Outcome>>();
    // Set after the connection is made, so a finished signal cannot slip by before the handler is
    // in place.
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, work] {
        Outcome outcome;
        try {
            if (const auto hook = beforeHashingHook(); hook && *hook)
                (*hook)();
            outcome.result = work();
        } catch (...) {
            // An exception leaving a pool task would end the program, so it travels as data inside
            // the outcome. An error thrown by the hook takes the same way, as the hook runs inside
            // this try.
            outcome.error = std::current_exception();
        }
        // The result must be added before finish(), because the finished handler reads it straight
        // away.
        promise->addResult(outcome);
        promise->finish();
    });
}

// The read runs on the calling thread before this returns. If it throws or finds a lock, done is
// called at once, inside this call; otherwise done comes later from the event loop. Callers must
// cope with both.
void runCheck(AppState &state, const std::function<CredentialRead()> &readCheck, QObject *context,
              credential_checks::Done done)
{
    // Becomes null when the asker is destroyed, and done is then skipped. A null context has the
    // same effect: the check runs and is recorded, but nobody is told.
    QPointer<QObject> receiver(context);
    const auto finish = [receiver, done](bool accepted, std::exception_ptr error) {
        if (receiver && done)
            done(accepted, error);
    };
    CredentialRead read;
    try {
        read = readCheck();
    } catch (...) {
        finish(false, std::current_exception());
        return;
    }
    // A locked check has nothing to hash: it answers at once.
    if (read.locked) {
        finish(false, nullptr);
        return;
    }
    DatabaseService *database = &state.database;
    // The outcome is written even when the asker is gone: a refused PIN counts all the same.
    besideWindow<CredentialJudgement>(
        state, [read] { return judge(read); },
        [database, read, finish](const CredentialJudgement &judgement, std::exception_ptr error) {
            // An error during hashing is passed on without apply, so it is neither accepted nor
            // counted as a failed attempt.
            if (error) {
                finish(false, error);
                return;
            }
            bool accepted = false;
            try {
                accepted = apply(*database, read, judgement);
            } catch (...) {
                finish(false, std::current_exception());
                return;
            }
            // Kept outside the try block: an exception thrown by done itself would otherwise be
            // caught and lead to a second call of done.
            finish(accepted, nullptr);
        });
}

} // namespace

void AppState::setSecurityPin(const QString &pin, bool manager, bool allowLegacy)
{
    database.saveSettingsBatch(securityPinSettings(pin, manager, allowLegacy));
}

// Returns the rows without saving them, so a caller can put them in a batch with other settings.
// Trimming happens here because pinRows expects trimmed text.
AppState::SettingsBatch AppState::securityPinSettings(const QString &pin, bool manager, bool allowLegacy) const
{
    return pinRows(pin.trimmed(), manager, allowLegacy);
}

// Does all three steps on the calling thread, so the caller waits for the hashing, and database
// errors come out as exceptions. checkSecurityPin gives the same answer without that wait.
bool AppState::verifySecurityPin(const QString &pin, bool manager)
{
    const CredentialRead read = readPinCheck(database, pin, manager);
    return apply(database, read, judge(read));
}

bool AppState::verifyAccountPassword(const QString &email, const QString &password)
{
    const CredentialRead read = readPasswordCheck(database, email, password);
    return apply(database, read, judge(read));
}

void credential_checks::checkSecurityPin(AppState &state, const QString &pin, bool manager, QObject *context, Done done)
{
    // The lambda may hold the state by reference because runCheck calls it before returning and
    // does not keep it for the worker.
    runCheck(state, [&state, pin, manager] { return readPinCheck(state.database, pin, manager); }, context,
             std::move(done));
}

void credential_checks::checkAccountPassword(AppState &state, const QString &email, const QString &password,
                                             QObject *context, Done done)
{
    runCheck(state, [&state, email, password] { return readPasswordCheck(state.database, email, password); },
             context, std::move(done));
}

// Hashes ahead of time but leaves the verdict unwritten: ready receives an Approval, and calling
// that is what counts a failure or clears the counter and returns the answer. It should be called
// once, since a refused one records a failure on each call, and not after the state is gone, as it
// holds a pointer to its database. If the context is gone, nothing is recorded, unlike in
// runCheck.
void credential_checks::prepareSecurityPin(AppState &state, const QString &pin, bool manager, QObject *context,
                                           Prepared ready)
{
    QPointer<QObject> receiver(context);
    DatabaseService *database = &state.database;
    const auto hand = [receiver, ready](Approval approval) {
        if (receiver && ready)
            ready(std::move(approval));
    };
    // Errors also reach the caller as an Approval, which throws when called, so ready needs no
    // error argument. The return type is spelled out because rethrowing gives the lambda no bool
    // to deduce.
    const auto failing = [](std::exception_ptr error) { return Approval([error]() -> bool { std::rethrow_exception(error); }); };
    CredentialRead read;
    try {
        read = readPinCheck(state.database, pin, manager);
    } catch (...) {
        hand(failing(std::current_exception()));
        return;
    }
    if (read.locked) {
        // Judging here costs no hashing, since judge returns at once for a locked read; the
        // approval simply answers false.
        hand([database, read] { return apply(*database, read, judge(read)); });
        return;
    }
    besideWindow<CredentialJudgement>(
        state, [read] { return judge(read); },
        [database, read, hand, failing](const CredentialJudgement &judgement, std::exception_ptr error) {
            if (error)
                hand(failing(error));
            else
                hand([database, read, judgement] { return apply(*database, read, judgement); });
        });
}

// The form is copied to the worker, which validates it, cleans the logos and hashes the password
// and PIN. Saving and reloading happen back on the interface thread, even when the context is gone
// by then; only the call of done depends on it.
void credential_checks::completeBusinessSetup(AppState &state, const AppState::BusinessRegistration &registration,
                                              QObject *context, Finished done)
{
    QPointer<QObject> receiver(context);
    AppState *target = &state;
    besideWindow<AppState::SettingsBatch>(
        state, [registration] { return AppState::businessSetupSettings(registration); },
        [target, receiver, done](const AppState::SettingsBatch &rows, std::exception_ptr error) {
            if (!error) {
                try {
                    // Saving comes first so that reload sees the new rows. If reload throws, done
                    // receives that error although the rows have already been saved.
                    target->database.saveSettingsBatch(rows);
                    target->reload();
                } catch (...) {
                    error = std::current_exception();
                }
            }
            if (receiver && done)
                done(error);
        });
}

int credential_checks::running()
{
    return checksRunning.load();
}

// The hook runs on the worker thread just before the work. It is looked up when a task starts, so
// a change also reaches tasks that are queued but not yet running. An empty function removes it.
void credential_checks::setBeforeHashing(std::function<void()> hook)
{
    const QMutexLocker locker(&beforeHashingLock);
    beforeHashing = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

// Uses the same keys and lock length as apply does for a refused password, so failures from both
// paths add up in one counter.
void AppState::_recordPasswordFailure(const QDateTime &nowUtc)
{
    pin_lockout::recordFailure(database, kPasswordLockout, nowUtc, kPasswordLockSeconds);
}

void AppState::_upgradeLocalPinStorage()
{
    // The first settings read of the run: it opens and migrates the database.
    if (database.getSetting(QStringLiteral("profile_setup_complete"), QStringLiteral("0")) != QLatin1String("1"))
        return;
    for (const bool manager : {false, true}) {
        const PinFamily family(manager);
        // A family that already has a hash is left alone, so repeated starts do not hash again or
        // reset its failure counter.
        if (!database.getSetting(family.hash).isEmpty())
            continue;
        const QString plain = database.getSetting(family.plain);
        // An empty value fails the test for 4 to 12 digits, so a family without a PIN is skipped;
        // any other text that does not fit stays as stored. The hashing runs on the calling
        // thread, at most once per family.
        if (isLegacyPin(plain))
            setSecurityPin(plain, manager, /*allowLegacy=*/true);
    }
}

// Only checks and builds rows; saving them is up to the caller. The checks run in order and the
// first failure decides the message, all before any hashing.
AppState::SettingsBatch AppState::recoveredIdentitySettings(const QString &backupOwnerEmail,
                                                            const QString &fallbackName,
                                                            const QString &accountEmail,
                                                            const QString &ownerName,
                                                            const QString &password, const QString &pin)
{
    const QString account = normalizedEmail(accountEmail);
    const QString backupOwner = normalizedEmail(backupOwnerEmail);
    const QString trimmedPin = pin.trimmed();
    if (!isAccountEmail(account))
        throw ArgumentError(QStringLiteral("A valid account email is required."));
    if (password.size() < kMinPasswordLength)
        throw ArgumentError(QStringLiteral("Account password must be at least 8 characters."));
    if (!isFourDigitPin(trimmedPin))
        throw ArgumentError(QStringLiteral("Security PIN must contain exactly 4 digits."));
    // Both addresses are normalised first, so a difference in letter case or outer spaces does not
    // block a restore. A backup without an owner email is refused.
    if (backupOwner.isEmpty() || backupOwner != account)
        throw ArgumentError(QStringLiteral("Backup owner identity does not match this account."));

    // The entered name wins unless it is blank after trimming; then the fallback is used, itself
    // trimmed.
    const QString name = ownerName.trimmed().isEmpty() ? fallbackName.trimmed() : ownerName.trimmed();
    return LocalAuthSecurity::identitySettings(name, account, password, trimmedPin);
}

void AppState::completeBusinessSetup(const BusinessRegistration &form)
{
    database.saveSettingsBatch(businessSetupSettings(form));
    reload();
}

// Uses only the form, which lets the threaded setup run it on a worker. The cheap checks come
// before the logo work and the hashing, and a failed one throws before any rows exist. The
// password is taken as typed, while the other text fields are trimmed.
AppState::SettingsBatch AppState::businessSetupSettings(const BusinessRegistration &form)
{
    const QString email = normalizedEmail(form.email);
    const QString owner = form.ownerName.trimmed();
    const QString pin = form.pin.trimmed();
    if (!isAccountEmail(email))
        throw ArgumentError(QStringLiteral("A valid account email is required."));
    if (owner.size() < 2 || form.password.size() < kMinPasswordLength)
        throw ArgumentError(QStringLiteral("A valid owner name and password are required."));
    if (!isFourDigitPin(pin))
        throw ArgumentError(QStringLiteral("Security PIN must contain exactly 4 digits."));

    // Only the logos returned by the sanitizer are kept. They are stored as one JSON array in a
    // single setting, which is "[]" when there are none.
    QJsonArray partners;
    for (const QString &logo : SafeImageUploadService::sanitizePartnerLogos(form.partnerLogos))
        partners.append(logo);
    const QString logo = SafeImageUploadService::isSafeDataUri(form.logoData, kLogoByteLimit)
        ? form.logoData.trimmed()
        : QString();

    SettingsBatch rows = LocalAuthSecurity::identitySettings(owner, email, form.password, pin);
    rows += {
        {QStringLiteral("shop_name"), form.businessName.trimmed()},
        {QStringLiteral("business_phone"), form.phone.trimmed()},
        {QStringLiteral("business_address"), form.address.trimmed()},
        {QStringLiteral("business_logo_data"), logo},
        {QStringLiteral("business_public_email"), form.publicEmail.trimmed()},
        {QStringLiteral("business_website"), form.website.trimmed()},
        {QStringLiteral("business_tagline"), form.tagline.trimmed()},
        {QStringLiteral("business_services"), form.services.trimmed()},
        {QStringLiteral("business_social_line"), form.socialLine.trimmed()},
        {QStringLiteral("business_partner_logos"),
         QString::fromUtf8(QJsonDocument(partners).toJson(QJsonDocument::Compact))},
        {QStringLiteral("industry_profile_code"), QStringLiteral("general_trade")},
    };
    return rows;
}
