// Owner credentials: the account password, the main and manager PINs with their failure counters
// and lockouts, the start-up upgrade of plain PINs, the identity rebuilt for a restore and the
// first-run registration.

#include "state/app_state.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/local_auth.h"
#include "services/database/database_service.h"
#include "services/database/pin_lockout.h"
#include "services/database/sql.h"
#include "services/images/safe_image_upload_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr int kPasswordLockSeconds = 900;
constexpr int kMinPasswordLength = 8;
constexpr qsizetype kLogoByteLimit = 1126400;

// The five settings keys of one PIN family.
struct PinFamily {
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

bool isLegacyPin(const QString &pin)
{
    return matchesWhole(QStringLiteral("[0-9]{4,12}"), pin);
}

bool isAccountEmail(const QString &normalizedEmail)
{
    return matchesWhole(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+"), normalizedEmail);
}

QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

} // namespace

void AppState::setSecurityPin(const QString &pin, bool manager, bool allowLegacy)
{
    database.saveSettingsBatch(securityPinSettings(pin, manager, allowLegacy));
}

AppState::SettingsBatch AppState::securityPinSettings(const QString &pin, bool manager, bool allowLegacy) const
{
    const QString trimmed = pin.trimmed();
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

bool AppState::verifySecurityPin(const QString &pin, bool manager)
{
    const QDateTime now = core::Clock::nowUtc();
    const PinFamily family(manager);
    if (pin_lockout::isLocked(database, family.lockout(), now))
        return false;

    const QString trimmed = pin.trimmed();
    const QString salt = database.getSetting(family.salt);
    const QString hash = database.getSetting(family.hash);
    if (!salt.isEmpty() && !hash.isEmpty()) {
        if (LocalAuthSecurity::verifyPasswordStrong(hash, trimmed, salt)) {
            SettingsBatch batch;
            // A hash of the older SHA-256 form is replaced by the strong form, same salt.
            if (!LocalAuthSecurity::isStrongHash(hash))
                batch.append({family.hash, LocalAuthSecurity::hashPasswordStrong(trimmed, salt)});
            batch.append(pin_lockout::cleared(family.lockout()));
            database.saveSettingsBatch(batch);
            return true;
        }
    } else {
        const QString plain = database.getSetting(family.plain);
        if (!plain.isEmpty()) {
            if (LocalAuthSecurity::constantTimeEquals(plain, trimmed)) {
                setSecurityPin(trimmed, manager, /*allowLegacy=*/true);
                return true;
            }
        } else if (manager) {
            // No manager PIN in any form yet: nothing opens the manager area. The main PIN never
            // stands in for it; the manager area asks for a PIN of its own first.
            return false;
        }
    }
    pin_lockout::recordFailure(database, family.lockout(), now, pin_lockout::pinLockSeconds);
    return false;
}

bool AppState::verifyAccountPassword(const QString &email, const QString &password)
{
    const QString given = normalizedEmail(email);
    const QDateTime now = core::Clock::nowUtc();
    if (pin_lockout::isLocked(database, kPasswordLockout, now))
        return false;

    const QString storedEmail = database.getSetting(QStringLiteral("owner_email"));
    const QString salt = database.getSetting(QStringLiteral("auth_password_salt"));
    const QString hash = database.getSetting(QStringLiteral("auth_password_hash"));
    if (normalizedEmail(storedEmail) != given
        || !LocalAuthSecurity::verifyPasswordStrong(hash, password, salt)) {
        _recordPasswordFailure(now);
        return false;
    }
    SettingsBatch batch;
    if (!LocalAuthSecurity::isStrongHash(hash))
        batch.append({QStringLiteral("auth_password_hash"), LocalAuthSecurity::hashPasswordStrong(password, salt)});
    batch.append(pin_lockout::cleared(kPasswordLockout));
    database.saveSettingsBatch(batch);
    return true;
}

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
        if (!database.getSetting(family.hash).isEmpty())
            continue;
        const QString plain = database.getSetting(family.plain);
        if (isLegacyPin(plain))
            setSecurityPin(plain, manager, /*allowLegacy=*/true);
    }
}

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
    if (backupOwner.isEmpty() || backupOwner != account)
        throw ArgumentError(QStringLiteral("Backup owner identity does not match this account."));

    const QString name = ownerName.trimmed().isEmpty() ? fallbackName.trimmed() : ownerName.trimmed();
    return LocalAuthSecurity::identitySettings(name, account, password, trimmedPin);
}

void AppState::completeBusinessSetup(const BusinessRegistration &form)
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
    database.saveSettingsBatch(rows);
    reload();
}
