/*
 * Holds the application's settings and session flags in fields and emits changed() when they are
 * updated. A reload copies the stored settings from the database into the fields, while the
 * language and theme setters store the new value first and then update their field. Timers drive
 * the sync passes and the refresh of the unread count; initialize() starts them, and each
 * completed reload makes sure they still match the loaded settings.
 */
#include "app/app_state.h"

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/globalization/globalization_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

double parseReal(const QString &text, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace

AppState::AppState() : AppState(DatabaseService::instance()) { }

AppState::AppState(DatabaseService &db)
    : database(db)
    , globalization(std::make_unique<GlobalizationService>(db))
{
    m_liveSyncTimer.setInterval(30 * 1000);
    connect(&m_liveSyncTimer, &QTimer::timeout, this, [this] { _performLiveSync(); });
    // Starting a running single-shot timer restarts its wait, so a burst of requests ends in one
    // pass 650 ms after the last of them.
    m_liveSyncDebounce.setSingleShot(true);
    m_liveSyncDebounce.setInterval(650);
    connect(&m_liveSyncDebounce, &QTimer::timeout, this, [this] { _performLiveSync(); });
    m_backupTimer.setInterval(1800 * 1000);
    connect(&m_backupTimer, &QTimer::timeout, this, [this] { _runScheduledBackup(); });
    m_notificationTimer.setInterval(2000);
    connect(&m_notificationTimer, &QTimer::timeout, this, [this] { refreshNotificationCount(); });
}

// Defaulted here, where GlobalizationService is included, because unique_ptr needs the complete
// type to delete it.
AppState::~AppState() = default;

void AppState::notify()
{
    Q_EMIT changed();
}

void AppState::initialize()
{
    _upgradeLocalPinStorage();
    reload();
    QTimer::singleShot(2000, this, [this] { _refreshAccountingIntegrityAfterStartup(); });
    _configureLiveSync();
    _configureBackupSchedule();
    _configureNotificationPolling();
    // A zero delay runs the first pass from the event loop, after initialize() has returned.
    QTimer::singleShot(0, this, [this] { _performLiveSync(); });
}

void AppState::reload()
{
    // reloadOnce() emits changed() midway, so a listener may call back into here. Such a call only
    // leaves a request and returns before fresh values are loaded; the outer call then makes
    // another pass.
    if (m_reloading) {
        m_reloadPending = true;
        return;
    }
    m_reloading = true;
    try {
        do {
            // Cleared before the pass, so that a request made during it survives until the loop
            // condition.
            m_reloadPending = false;
            reloadOnce();
        } while (m_reloadPending);
    } catch (...) {
        // Left set, this flag would turn every later reload() into a mere request that nobody
        // serves.
        m_reloading = false;
        m_reloadPending = false;
        throw;
    }
    m_reloading = false;
}

void AppState::reloadOnce()
{
    loading = true;
    notify();
    try {
        globalization->configureRuntime();
        const auto setting = [&](const char *key, const QString &fallback = {}) {
            return database.getSetting(QString::fromLatin1(key), fallback);
        };
        // These reads go into locals first, so an exception from one of them leaves the settings
        // fields with their previous values.
        const QString shop = setting("shop_name", QStringLiteral("ZELTO Zuzozuva"));
        const QString currencyValue = setting("currency", QStringLiteral("IQD"));
        const QString usd = setting("usd_rate", QStringLiteral("1310"));
        const QString toman = setting("toman_per_usd", QStringLiteral("0"));
        const QString language = setting("app_language", QStringLiteral("ku"));
        const QString theme = setting("app_theme_mode", QStringLiteral("light"));
        const QString setup = setting("profile_setup_complete", QStringLiteral("0"));
        const QString owner = setting("owner_name");
        const QString email = setting("owner_email");
        const QString phone = setting("business_phone");
        const QString address = setting("business_address");
        const QString logo = setting("business_logo_data");
        const QString publicEmail = setting("business_public_email");
        const QString website = setting("business_website");
        const QString tagline = setting("business_tagline");
        const QString services = setting("business_services");
        const QString social = setting("business_social_line");
        const QString partners = setting("business_partner_logos", QStringLiteral("[]"));
        const QString industry = setting("industry_profile_code", QStringLiteral("general_trade"));

        shopName = shop;
        currency = currencyValue;
        usdRate = parseReal(usd, 1310);
        tomanPerUsd = parseReal(toman, 0);
        appLanguage = language.trimmed().toLower();
        if (appLanguage.isEmpty())
            appLanguage = QStringLiteral("ku");
        countryCode = globalization->activeProfile().value(QStringLiteral("country_code")).toString();
        themeMode = theme.trimmed().toLower() == QLatin1String("dark") ? QStringLiteral("dark")
                                                                       : QStringLiteral("light");
        setupComplete = setup == QLatin1String("1");
        ownerName = owner;
        ownerEmail = email;
        businessPhone = phone;
        businessAddress = address;
        businessLogoData = logo;
        businessPublicEmail = publicEmail;
        businessWebsite = website;
        businessTagline = tagline;
        businessServices = services;
        businessSocialLine = social;
        industryProfileCode = industry.trimmed().isEmpty() ? QStringLiteral("general_trade") : industry;

        QStringList logos;
        if (!partners.isEmpty()) {
            const QJsonDocument document = QJsonDocument::fromJson(partners.toUtf8());
            if (document.isArray()) {
                // Null and empty items are dropped and other values become text, so ["a", null, 5]
                // yields "a" and "5". Text that is not a JSON array yields an empty list.
                for (const auto &item : document.array()) {
                    const QString text = item.isString() ? item.toString()
                        : item.isNull()                  ? QString()
                                                         : item.toVariant().toString();
                    if (!text.isEmpty())
                        logos.append(text);
                }
            }
        }
        partnerLogos = logos;

        pdfLogoFit = setting("pdf_logo_fit", QStringLiteral("contain")) == QLatin1String("cover")
            ? QStringLiteral("cover")
            : QStringLiteral("contain");
        // Unreadable text gives 0.92 and numbers are held within 0.55 to 1.0, so "1.4" becomes
        // 1.0.
        pdfLogoScale = std::clamp(parseReal(setting("pdf_logo_scale", QStringLiteral(".92")), 0.92), 0.55, 1.0);
        unreadNotificationCount = database.getUnreadNotificationCount();
    } catch (...) {
        loading = false;
        notify();
        throw;
    }
    // Has to be cleared before _scheduleLiveSync() below, which would otherwise return without
    // starting the debounce.
    loading = false;
    notify();
    _configureLiveSync();
    _configureBackupSchedule();
    _configureNotificationPolling();
    _scheduleLiveSync();
}

void AppState::setAppLanguage(const QString &code)
{
    QString normalized = code.trimmed().toLower();
    if (normalized.isEmpty())
        normalized = QStringLiteral("ku");
    if (normalized == appLanguage)
        return;
    const QString actor = ownerEmail.trimmed().isEmpty() ? QStringLiteral("local-user") : ownerEmail.trimmed();
    // Called before the field changes: if it throws, appLanguage keeps its old value and no signal
    // is sent.
    globalization->setUiLanguage(normalized, actor);
    appLanguage = normalized;
    notify();
}

void AppState::setAppThemeMode(const QString &mode)
{
    const QString value = mode.trimmed().toLower() == QLatin1String("dark") ? QStringLiteral("dark")
                                                                            : QStringLiteral("light");
    // Compared after normalising, so an unknown mode counts as light and causes no write when
    // light is already set.
    if (value == themeMode)
        return;
    database.saveSetting(QStringLiteral("app_theme_mode"), value);
    themeMode = value;
    notify();
}

void AppState::refreshNotificationCount()
{
    const int count = database.getUnreadNotificationCount();
    // Polling calls this every two seconds, so changed() is emitted just for a real difference.
    if (count == unreadNotificationCount)
        return;
    unreadNotificationCount = count;
    notify();
}

int AppState::lowStockCount() const
{
    return 0;
}

int AppState::outOfStockCount() const
{
    return 0;
}

int AppState::notificationBadgeCount() const
{
    return unreadNotificationCount > 0 ? unreadNotificationCount : lowStockCount() + outOfStockCount();
}

void AppState::unlockManagerCenterSession()
{
    if (managerCenterUnlocked)
        return;
    managerCenterUnlocked = true;
    notify();
}

void AppState::lockManagerCenterSession()
{
    if (!managerCenterUnlocked)
        return;
    managerCenterUnlocked = false;
    notify();
}

void AppState::unlockControlCenterSession()
{
    if (controlCenterUnlocked)
        return;
    controlCenterUnlocked = true;
    notify();
}

void AppState::lockControlCenterSession()
{
    if (!controlCenterUnlocked)
        return;
    controlCenterUnlocked = false;
    notify();
}

void AppState::_configureLiveSync()
{
    // Starting an active QTimer would restart its 30 seconds, and reloads coming more often than
    // that would postpone the tick for ever.
    if (!m_liveSyncTimer.isActive())
        m_liveSyncTimer.start();
}

void AppState::_scheduleLiveSync()
{
    if (loading)
        return;
    m_liveSyncDebounce.start();
}

void AppState::_performLiveSync()
{
    if (m_liveSyncRunning)
        return;
    m_liveSyncRunning = true;
    // The cloud sync service plugs in here; without it a pass changes nothing.
    const bool changedLocalData = false;
    m_liveSyncRunning = false;
    if (changedLocalData)
        reload();
}

void AppState::_configureBackupSchedule()
{
    // Left running for the same reason: a reload every 20 minutes would otherwise keep the
    // 30-minute interval from ever ending.
    if (!m_backupTimer.isActive())
        m_backupTimer.start();
}

void AppState::_runScheduledBackup()
{
    refreshNotificationCount();
}

void AppState::_configureNotificationPolling()
{
    // Follows the setup flag both ways, since a reload can find it cleared again.
    if (setupComplete) {
        if (!m_notificationTimer.isActive())
            m_notificationTimer.start();
    } else {
        m_notificationTimer.stop();
    }
}

void AppState::_refreshAccountingIntegrityAfterStartup() { }
