/*
 * Holds the state the screens share and carries it from the opening of the workspace file to its
 * regular refreshes. The start goes through initialize, which loads the state while the file's
 * check runs; a poll then passes the check's results to _settleStartup, which ends the start and
 * decides whether the timers may run. A reload reads the settings into the fields and goes back to
 * the record lists only when the change stamp differs from the last one. Failures found by the
 * poll are kept in m_startupError and announced by signals, since no caller is there to catch
 * them.
 */
#include "state/app_state.h"
#include "state/app_state_records.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/json_text.h"
#include "core/registry/industry_profiles.h"
#include "services/database/database_service.h"
#include "services/database/ledger_rebuild_aside.h"
#include "services/database/sql.h"
#include "services/globalization/globalization_service.h"
#include "services/images/safe_image_upload_service.h"
#include "services/registry/industry_system_registry.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>

namespace {

double parseReal(const QString &text, double fallback)
{
    // The whole trimmed text must be a number: " 1310 " gives 1310, while an empty text or "12abc"
    // gives the fallback.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

// Work started by a timer has no caller to hand its error to; it is dropped and the timer goes on.
template<typename Work>
void dropErrors(Work &&work)
{
    // Qt does not support an exception that leaves a slot through the event loop, so everything
    // has to be caught here.
    try {
        work();
    } catch (...) {
    }
}

// Looks for the end of the ledger rebuild running beside the window, then reads the state again.
void awaitLedgerRebuild(AppState &state)
{
    // Each look arms at most one next look, 20 ms later. With the state as the timer's context
    // object, a pending look is dropped when the state is destroyed.
    QTimer::singleShot(20, &state, [&state] {
        const std::optional<QString> result = ledger_rebuild_aside::takeResult(state.database);
        if (!result) {
            // No result while a rebuild is pending means look again; no result with nothing
            // pending ends the looks without a reload.
            if (ledger_rebuild_aside::pending(state.database))
                awaitLedgerRebuild(state);
            return;
        }
        // A rebuild that failed leaves the ledger out of date: the reload then builds it here.
        if (!result->isEmpty())
            qWarning().noquote() << QStringLiteral("ZELTO LEDGER REBUILD: ") + *result;
        dropErrors([&state] { state.reload(); });
    });
}

} // namespace

AppState::AppState() : AppState(DatabaseService::instance()) { }

// Only sets intervals and connections; no timer is started here. The database is held by
// reference, so it must outlive the state.
AppState::AppState(DatabaseService &db)
    : database(db)
    , globalization(std::make_unique<GlobalizationService>(db))
{
    m_liveSyncTimer.setInterval(30 * 1000);
    connect(&m_liveSyncTimer, &QTimer::timeout, this, [this] { dropErrors([this] { _performLiveSync(); }); });
    // Starting a running single-shot timer begins its wait anew, so a burst of reloads leads to
    // one sync, 650 ms after the last of them.
    m_liveSyncDebounce.setSingleShot(true);
    m_liveSyncDebounce.setInterval(650);
    connect(&m_liveSyncDebounce, &QTimer::timeout, this,
            [this] { dropErrors([this] { _performLiveSync(); }); });
    m_backupTimer.setInterval(1800 * 1000);
    connect(&m_backupTimer, &QTimer::timeout, this, [this] { dropErrors([this] { _runScheduledBackup(); }); });
    m_notificationTimer.setInterval(2000);
    connect(&m_notificationTimer, &QTimer::timeout, this,
            [this] { dropErrors([this] { refreshNotificationCount(); }); });
    // The check's verdicts are looked for on the event loop, so the window is up while it runs;
    // every few milliseconds, since the start settles on the pages' verdict.
    m_verdictPoll.setInterval(5);
    connect(&m_verdictPoll, &QTimer::timeout, this, &AppState::_pollStartup);
    // An interval of 0 fires on the next turn of the event loop, after the code that started the
    // timer has returned.
    m_deferredRead.setSingleShot(true);
    m_deferredRead.setInterval(0);
    connect(&m_deferredRead, &QTimer::timeout, this, &AppState::_readDeferredRecordsAside);
}


void AppState::notify()
{
    Q_EMIT changed();
}

void AppState::chooseFile()
{
    const IndustrySystemRegistry registry = IndustrySystemRegistryService::instance().load();
    activeWorkspaceCode = registry.activeCode;
    legacyWorkspaceCode = registry.legacyCode;
    // Without an active workspace code the database keeps the configuration it already has.
    if (!activeWorkspaceCode.isEmpty())
        database.configureWorkspace(activeWorkspaceCode, legacyWorkspaceCode);
    m_fileChosen = true;
}

void AppState::openFile()
{
    // Must be set before the next call, which opens the file, for the check to run beside it.
    database.setIntegrityCheckAside(true);
    database.database();
}

void AppState::initialize()
{
    if (!m_fileChosen)
        chooseFile();
    // A later start (another workspace) reads the registry again.
    m_fileChosen = false;
    // The file's check runs beside the first read; writes wait for its pages, and no background
    // work (sync, backup, polling) starts before its whole verdict.
    database.setIntegrityCheckAside(true);
    // Pending makes backgroundAllowed() false, so the reload below can call the _configure methods
    // without starting a timer.
    m_fileVerdict = FileVerdict::Pending;
    m_settled = false;
    m_backgroundDecided = false;
    m_startupError.clear();
    try {
        _upgradeLocalPinStorage();
        // A ledger that was never built is rebuilt beside the window once the check has passed.
        ledger_rebuild_aside::hold(database);
        reload();
    } catch (...) {
        // Puts every start flag in its final position: no later call of _settleStartup can then
        // settle this start again or begin background work for it.
        dropRecordsAside();
        m_recordsDeferred = false;
        _stopBackgroundWork();
        m_fileVerdict = FileVerdict::Damaged;
        m_settled = true;
        m_backgroundDecided = true;
        // What fails on a damaged file is reported as the damage the check found.
        database.awaitIntegrityCheck();
        // Reached only when the check found no damage, since awaitIntegrityCheck would have thrown
        // its own error in place of this one; the caller then gets the error that stopped the
        // load.
        throw;
    }
    // A new file, or a check already through: the verdict is taken now, a damaged one thrown. Pages
    // already through settle the start now.
    if (!database.integrityCheckPending()) {
        // _takeFileVerdict hands its failure back instead of throwing, because the poll calls it
        // too; here there is a caller, so it is thrown.
        if (const std::exception_ptr failure = _takeFileVerdict())
            std::rethrow_exception(failure);
    } else {
        _takePagesVerdict();
    }
    // The poll is needed as long as the lists hold the start or the rows are still being checked.
    if (!m_settled || verdictPending())
        m_verdictPoll.start();
}

// One look at the start's progress, also called directly through takeStartupProgress. It moves the
// verdict on first, then the record lists, and ends the poll when neither has anything left to
// give.
void AppState::_pollStartup()
{
    if (verdictPending() && !database.integrityCheckPending())
        _takeFileVerdict();
    else
        _takePagesVerdict();
    if (m_recordsDeferred && m_fileVerdict == FileVerdict::PagesPassed && m_settled)
        _readDeferredRecordsAside();
    // Lists that hold the start are taken as soon as their readers are through; lists read after
    // the start also wait for the whole verdict.
    if (recordsPending() && recordsAsideRead() && (!verdictPending() || !m_settled))
        _takeRecordsAside();
    // Lists that are deferred but not yet being read do not keep the poll going;
    // _readDeferredRecordsAside starts it again when it needs it.
    if (m_settled && !recordsPending() && !verdictPending())
        m_verdictPoll.stop();
}

void AppState::_takePagesVerdict()
{
    // Acts only on the step from Pending to PagesPassed, so repeated looks do nothing more.
    if (m_fileVerdict != FileVerdict::Pending || !database.integrityWritesThrough())
        return;
    m_fileVerdict = FileVerdict::PagesPassed;
    _settleStartup();
}

std::exception_ptr AppState::_takeFileVerdict()
{
    // A verdict is taken once; a later call gives no failure, even for a file already found
    // damaged.
    if (!verdictPending())
        return {};
    std::exception_ptr failure;
    try {
        // Waits if the check is still running, and throws when it found damage.
        database.awaitIntegrityCheck();
        m_fileVerdict = FileVerdict::Sound;
    } catch (const std::exception &error) {
        failure = std::current_exception();
        m_fileVerdict = FileVerdict::Damaged;
        m_startupError = core::errorText(error);
        // Nothing more is read from a damaged file.
        dropRecordsAside();
    }
    // Settling may start the background work, which can fail by itself. That failure is reported
    // only when the file's own check gave none.
    if (std::exception_ptr notStarted = _settleStartup(); notStarted && !failure)
        failure = notStarted;
    return failure;
}

std::exception_ptr AppState::_takeRecordsAside()
{
    if (!recordsPending())
        return {};
    try {
        takeRecordsAside();
    } catch (const std::exception &error) {
        m_recordsFailure = std::current_exception();
        const QString readError = core::errorText(error);
        // A read that fails on a damaged file fails as the damage the check finds.
        if (verdictPending()) {
            // Waiting here turns the open verdict into a final one. If the file proves sound, the
            // read's own error stays the reported one.
            try {
                database.awaitIntegrityCheck();
                m_fileVerdict = FileVerdict::Sound;
            } catch (const std::exception &damage) {
                m_fileVerdict = FileVerdict::Damaged;
                m_startupError = core::errorText(damage);
                m_recordsFailure = std::current_exception();
            }
        }
        // A damage text set just above takes precedence over the read error.
        if (m_startupError.isEmpty())
            m_startupError = readError;
        // After the start, the failure ends the run as a damaged file ends it.
        if (m_settled) {
            // Before the start has settled no signal is needed here: _settleStartup below sees the
            // error text, settles the start and emits startupSettled.
            _stopBackgroundWork();
            Q_EMIT recordsFailed();
        }
    }
    _settleStartup();
    return m_recordsFailure;
}

bool AppState::awaitRecords()
{
    // A caller that needs the lists now cannot wait for the deferred read, so they are read here
    // with aside set to false. After a failure the read is not tried again.
    if (m_recordsDeferred && !m_recordsFailure) {
        try {
            readDeferredRecords(false);
        } catch (const std::exception &error) {
            m_recordsFailure = std::current_exception();
            m_startupError = core::errorText(error);
            _stopBackgroundWork();
            Q_EMIT recordsFailed();
        }
    }
    _takeRecordsAside();
    // The failure is kept in the member, so a read that failed earlier also gives false.
    return !m_recordsFailure;
}

void AppState::_readDeferredRecordsAside()
{
    // Once the whole verdict is in, or already while the check reads its last tables: its other
    // connections are closed by then, and the lists are taken after the verdict as they would be.
    const bool lastTables = m_fileVerdict == FileVerdict::PagesPassed && m_settled && m_startupError.isEmpty()
        && database.integrityCheckOnLastTables();
    // Called from both the poll and m_deferredRead, so it must tolerate being too early or too
    // late: it returns while the check is not far enough, and once the lists are no longer
    // deferred.
    if (!m_recordsDeferred || !(backgroundAllowed() || lastTables))
        return;
    try {
        readDeferredRecords(true);
    } catch (const std::exception &error) {
        m_recordsFailure = std::current_exception();
        m_startupError = core::errorText(error);
        _stopBackgroundWork();
        Q_EMIT recordsFailed();
        return;
    }
    // The poll may have stopped when the verdict came in, and it is what takes the lists once
    // their readers are through.
    if (recordsPending())
        m_verdictPoll.start();
}

// Makes two separate decisions: whether the start is over, and whether the background work may
// run. If the pages pass while no lists are pending, the first call only settles; when the rows
// pass later, a second call decides. If the whole verdict comes at once, one call does both.
std::exception_ptr AppState::_settleStartup()
{
    if (m_fileVerdict == FileVerdict::Pending)
        return {};
    // An error settles the start even with lists still pending, as nothing is gained by waiting
    // for them.
    const bool settling = !m_settled && (!m_startupError.isEmpty() || !recordsPending());
    const bool deciding = !m_backgroundDecided && !verdictPending() && (m_settled || settling);
    if (!settling && !deciding)
        return {};
    // Both flags are set before any listener is told, so a listener that calls back into the start
    // finds the decision already made and does not repeat it.
    m_settled = true;
    std::exception_ptr notStarted;
    if (deciding) {
        m_backgroundDecided = true;
        if (backgroundAllowed()) {
            try {
                _startBackgroundWork();
            } catch (const std::exception &error) {
                // The error is kept rather than thrown so that the signals below still go out,
                // with startupError() already filled in.
                notStarted = std::current_exception();
                m_startupError = core::errorText(error);
                _stopBackgroundWork();
            }
        } else {
            _stopBackgroundWork();
        }
    }
    if (settling)
        Q_EMIT startupSettled();
    if (deciding)
        Q_EMIT fileChecked();
    // The lists left for after the start are read beside the window from the next turn on, once
    // the check is on its last tables or through.
    if (m_recordsDeferred)
        m_deferredRead.start();
    return notStarted;
}

void AppState::_stopBackgroundWork()
{
    // m_verdictPoll is not in this list: it belongs to the start and stops itself in _pollStartup.
    for (QTimer *timer : {&m_liveSyncTimer, &m_liveSyncDebounce, &m_backupTimer, &m_notificationTimer})
        timer->stop();
}

void AppState::_startBackgroundWork()
{
    // First: when the registry cannot be written the start fails, and nothing else is begun.
    const IndustrySystemRegistry initialized =
        IndustrySystemRegistryService::instance().initializeLegacy(industryProfileCode);
    activeWorkspaceCode = initialized.activeCode;
    legacyWorkspaceCode = initialized.legacyCode;
    // When a rebuild begins, awaitLedgerRebuild watches for its end and reloads, which brings in
    // totals read from the new ledger.
    if (ledger_rebuild_aside::start(database)) {
        notify();
        awaitLedgerRebuild(*this);
    }
    // Needs no dropErrors for standard exceptions: the method turns them into an issue text.
    QTimer::singleShot(2000, this, [this] { _refreshAccountingIntegrityAfterStartup(); });
    // The reload inside initialize made these calls too, but while background work was not
    // allowed, so they had no effect then.
    _configureLiveSync();
    _configureBackupSchedule();
    _configureNotificationPolling();
    // Deferred to the next turn so that _settleStartup can emit its signals before the first sync
    // and backup run.
    QTimer::singleShot(0, this, [this] { dropErrors([this] { _performLiveSync(); }); });
    QTimer::singleShot(0, this, [this] {
        dropErrors([this] {
            _maybeAutoBackup();
            refreshNotificationCount();
        });
    });
}

void AppState::reload()
{
    // Listeners told by notify() may ask for a reload while one runs. Three such requests during
    // one pass set the same flag and cost one more pass, not three.
    if (m_reloading) {
        m_reloadPending = true;
        return;
    }
    // The lists read beside the window come in first; a read that failed fails the reload.
    if (recordsPending()) {
        if (const std::exception_ptr failure = _takeRecordsAside())
            std::rethrow_exception(failure);
    }
    m_reloading = true;
    try {
        do {
            m_reloadPending = false;
            reloadOnce();
        } while (m_reloadPending);
    } catch (...) {
        // Without this reset each later reload would return at the check above and the state would
        // never be refreshed again.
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
        // Comes before the country code is taken from the active profile further down.
        globalization->configureRuntime();
        const auto setting = [&](const char *key, const QString &fallback = {}) {
            return database.getSetting(QString::fromLatin1(key), fallback);
        };
        // The settings are read into locals first, so an error here, in the ledger or in the
        // record lists leaves the profile fields with their previous values.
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
        // The record lists are read again only when something may have changed them. The ledger
        // that the totals read is brought up to date first, so that reading writes nothing (unless
        // it is being rebuilt beside the window: the reload at its end reads the totals again).
        if (!ledger_rebuild_aside::pending(database))
            database.ensureAccountingLedgerCurrent();
        const ChangeStamp before = changeStamp();
        const bool unchanged = m_recordsStamp && *m_recordsStamp == before;
        if (!unchanged) {
            // Cleared before the read, so that a read which throws leaves no stamp and the next
            // reload tries again.
            m_recordsStamp.reset();
            readRecords(before.connection, before.dataVersion);
        }

        shopName = shop;
        currency = currencyValue;
        usdRate = parseReal(usd, 1310);
        tomanPerUsd = parseReal(toman, 0);
        appLanguage = ZeltoI18n::normalizeLanguage(language);
        ZeltoI18n::setLanguage(appLanguage);
        countryCode = globalization->activeProfile().countryCode;
        // Only "dark", in whatever case and spacing, gives the dark theme; an unknown or empty
        // value gives light.
        themeMode = theme.trimmed().toLower() == QLatin1String("dark") ? QStringLiteral("dark")
                                                                       : QStringLiteral("light");
        setupComplete = setup == QLatin1String("1");
        ownerName = owner;
        ownerEmail = email;
        businessPhone = phone;
        businessAddress = address;
        // The filter also applies on reading: a stored logo that is not accepted shows as empty,
        // while the stored setting stays as it is.
        businessLogoData = acceptedLogo(logo);
        businessPublicEmail = publicEmail;
        businessWebsite = website;
        businessTagline = tagline;
        businessServices = services;
        businessSocialLine = social;
        industryProfileCode = knownIndustryProfileCode(industry);

        QStringList logos;
        if (!partners.isEmpty()) {
            // Text that is not valid JSON, or not an array, leaves the list empty instead of
            // failing the reload.
            const QJsonDocument document = QJsonDocument::fromJson(partners.toUtf8());
            if (document.isArray()) {
                for (const auto &item : document.array()) {
                    // A number becomes its text, so 5 gives "5"; a null becomes an empty text and
                    // is left out below.
                    const QString text = item.isString() ? item.toString()
                        : item.isNull()                  ? QString()
                                                         : item.toVariant().toString();
                    if (!text.isEmpty())
                        logos.append(text);
                }
            }
        }
        partnerLogos = acceptedPartnerLogos(logos);

        pdfLogoFit = setting("pdf_logo_fit", QStringLiteral("contain")) == QLatin1String("cover")
            ? QStringLiteral("cover")
            : QStringLiteral("contain");
        // Keeps the scale within 0.55 to 1: a stored "2" gives 1, "0.3" gives 0.55, and a text
        // that is no number gives 0.92.
        pdfLogoScale = std::clamp(parseReal(setting("pdf_logo_scale", QStringLiteral(".92")), 0.92), 0.55, 1.0);
        // Lists that are still being read or were put off get no stamp, otherwise a later reload
        // would take them as up to date.
        if (!unchanged && !recordsPending() && !m_recordsDeferred) {
            // A read that wrote (a ledger brought up to date) counts as a change of its own; the
            // next reload then reads once more and settles.
            if (const ChangeStamp after = changeStamp(); after == before)
                m_recordsStamp = after;
        }
        unreadNotificationCount = database.getUnreadNotificationCount();
    } catch (...) {
        loading = false;
        notify();
        throw;
    }
    loading = false;
    notify();
    // These run after each reload because what they depend on may have changed with it, such as
    // setupComplete for the polling.
    _configureLiveSync();
    _configureBackupSchedule();
    _configureNotificationPolling();
    // Needs loading to be false already. A sync that reloads comes back here and arms another one,
    // and the chain ends when a sync reports nothing to reload.
    _scheduleLiveSync();
}

void AppState::setAppLanguage(const QString &code)
{
    const QString normalized = ZeltoI18n::normalizeLanguage(code);
    if (normalized == appLanguage)
        return;
    const QString email = ownerEmail.trimmed();
    // Stored before the field changes, so a failed write leaves the old language in place. Without
    // an owner e-mail the change is recorded under "local-user".
    globalization->setUiLanguage(normalized, email.isEmpty() ? QStringLiteral("local-user") : email);
    appLanguage = normalized;
    ZeltoI18n::setLanguage(normalized);
    notify();
}

void AppState::setAppThemeMode(const QString &mode)
{
    const QString value = mode.trimmed().toLower() == QLatin1String("dark") ? QStringLiteral("dark")
                                                                            : QStringLiteral("light");
    if (value == themeMode)
        return;
    // Saved first: if the write throws, the field and the screens keep the old theme.
    database.saveSetting(QStringLiteral("app_theme_mode"), value);
    themeMode = value;
    notify();
}

void AppState::updateBusinessProfile(const QString &ownerName, const QString &ownerEmail,
                                     const QString &shopName, const QString &phone,
                                     const QString &address, const QString &logoDataUri,
                                     const QString &publicEmail, const QString &website,
                                     const QString &tagline, const QString &services,
                                     const QString &socialLine, const QStringList &partnerLogos,
                                     const QString &industryProfileCode)
{
    database.saveSettingsBatch(businessProfileSettings(ownerName, ownerEmail, shopName, phone, address, logoDataUri,
                                                       publicEmail, website, tagline, services, socialLine,
                                                       partnerLogos, industryProfileCode));
    // The fields are not set from the arguments but read back, so they hold the trimmed and
    // filtered values that were stored.
    reload();
}

AppState::SettingsBatch AppState::businessProfileSettings(const QString &ownerName, const QString &ownerEmail,
                                                          const QString &shopName, const QString &phone,
                                                          const QString &address, const QString &logoDataUri,
                                                          const QString &publicEmail, const QString &website,
                                                          const QString &tagline, const QString &services,
                                                          const QString &socialLine, const QStringList &partnerLogos,
                                                          const QString &industryProfileCode) const
{
    core::JsonValue logos = core::JsonValue::array();
    for (const QString &logo : acceptedPartnerLogos(partnerLogos))
        logos.append(logo);
    // The parameter hides the field of the same name, hence this-> to reach the current code.
    const QString industry = knownIndustryProfileCode(
        industryProfileCode.isEmpty() ? this->industryProfileCode : industryProfileCode);
    // Only the owner's e-mail is put in lower case; the public one keeps its case.
    return {
        {QStringLiteral("owner_name"), ownerName.trimmed()},
        {QStringLiteral("owner_email"), ownerEmail.trimmed().toLower()},
        {QStringLiteral("shop_name"), shopName.trimmed()},
        {QStringLiteral("business_phone"), phone.trimmed()},
        {QStringLiteral("business_address"), address.trimmed()},
        {QStringLiteral("business_logo_data"), acceptedLogo(logoDataUri)},
        {QStringLiteral("business_public_email"), publicEmail.trimmed()},
        {QStringLiteral("business_website"), website.trimmed()},
        {QStringLiteral("business_tagline"), tagline.trimmed()},
        {QStringLiteral("business_services"), services.trimmed()},
        {QStringLiteral("business_social_line"), socialLine.trimmed()},
        {QStringLiteral("business_partner_logos"), logos.toCompactText()},
        {QStringLiteral("industry_profile_code"), industry},
    };
}

// Logos are kept only when the safe image service accepts them as PNG or JPEG within the limits.
QString AppState::acceptedLogo(const QString &dataUri) const
{
    // A refused logo becomes an empty text, so saving a profile with one clears the stored logo.
    return SafeImageUploadService::isSafeDataUri(dataUri, SafeImageUploadService::mainLogoStoredBytes) ? dataUri
                                                                                                       : QString();
}

QStringList AppState::acceptedPartnerLogos(const QStringList &logos) const
{
    return SafeImageUploadService::sanitizePartnerLogos(logos);
}

QString AppState::knownIndustryProfileCode(const QString &code)
{
    return IndustryProfiles::byCode(code).code;
}

void AppState::refreshNotificationCount()
{
    // The two-second poll comes through here, so listeners are told only when the number has
    // changed.
    const int count = database.getUnreadNotificationCount();
    if (count == unreadNotificationCount)
        return;
    unreadNotificationCount = count;
    notify();
}

void AppState::markNotificationRead(qint64 id)
{
    database.markNotificationRead(id);
    // Counted again from the database rather than reduced by one, so marking the same notification
    // twice does not lower the count twice.
    refreshNotificationCount();
}

void AppState::markAllNotificationsRead()
{
    database.markAllNotificationsRead();
    refreshNotificationCount();
}

// ---- Record lists of the business records store ----

AppState::ChangeStamp AppState::changeStamp() const
{
    // The parts complete each other: SQLite's data version does not move for commits made on this
    // same connection, which the change count covers. Both figures belong to one connection, so
    // the handle is compared as well.
    SQLite::Database &db = database.database();
    ChangeStamp stamp;
    stamp.connection = db.getHandle();
    stamp.changes = sqlite3_total_changes64(db.getHandle());
    stamp.dataVersion = sql::scalar(db, QStringLiteral("PRAGMA data_version")).toLongLong();
    stamp.day = core::Clock::today();
    return stamp;
}

int AppState::lowStockCount() const
{
    // A stock that is not a number counts in neither getter.
    return int(std::count_if(products.cbegin(), products.cend(), [](const Product &product) {
        // Zero is left to outOfStockCount, so no product counts in both. With a minimum of 5, a
        // stock of 3 or 5 is low and 6 is not.
        return product.stock > 0 && product.stock <= product.minStock;
    }));
}

int AppState::outOfStockCount() const
{
    return int(std::count_if(products.cbegin(), products.cend(),
                             [](const Product &product) { return product.stock <= 0; }));
}

int AppState::notificationBadgeCount() const
{
    // Unread notifications hide the stock figures instead of adding to them: 4 unread give 4,
    // while none unread with 2 low and 1 out of stock give 3.
    return unreadNotificationCount > 0 ? unreadNotificationCount : lowStockCount() + outOfStockCount();
}

void AppState::unlockManagerCenterSession()
{
    // The flag lives in memory only, so a new state begins locked. Repeated calls notify nobody.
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
    if (!backgroundAllowed())
        return;
    // Starting an active timer would begin its 30 seconds again, and frequent reloads could then
    // keep it from ever firing.
    if (!m_liveSyncTimer.isActive())
        m_liveSyncTimer.start();
}

void AppState::_scheduleLiveSync()
{
    if (loading || !backgroundAllowed())
        return;
    m_liveSyncDebounce.start();
}

void AppState::_performLiveSync()
{
    // Both the timer and the debounce lead here, and a reload runs listeners; the flag keeps a
    // second sync from starting inside the first.
    if (m_liveSyncRunning)
        return;
    m_liveSyncRunning = true;
    try {
        if (_maybeLiveSync())
            reload();
    } catch (...) {
        // The flag must fall on an error too, or no later sync would run.
        m_liveSyncRunning = false;
        throw;
    }
    m_liveSyncRunning = false;
}

void AppState::_configureBackupSchedule()
{
    if (!backgroundAllowed())
        return;
    // Left alone when active for the same reason as the sync timer: each reload would otherwise
    // push the half-hour back.
    if (!m_backupTimer.isActive())
        m_backupTimer.start();
}

void AppState::_runScheduledBackup()
{
    _maybeAutoBackup();
    refreshNotificationCount();
}

void AppState::_configureNotificationPolling()
{
    // The one timer here that also depends on the settings: a reload that finds the setup
    // incomplete stops it again.
    if (setupComplete && backgroundAllowed()) {
        if (!m_notificationTimer.isActive())
            m_notificationTimer.start();
    } else {
        m_notificationTimer.stop();
    }
}

void AppState::_refreshAccountingIntegrityAfterStartup()
{
    QStringList issues;
    try {
        // A check set through setIntegrityCheck replaces both the ledger update and the validation
        // below.
        if (m_integrityCheck) {
            issues = m_integrityCheck();
        } else {
            // The ledger is brought up to date first, so the validation does not judge one that
            // lags behind the records.
            database.ensureAccountingLedgerCurrent();
            issues = database.validateAccountingIntegrity(QStringLiteral("system"), false, false);
        }
    } catch (const std::exception &error) {
        // A check that could not run is shown as an issue of its own, so an empty list is not
        // mistaken for a passed check.
        accountingIssues = {QStringLiteral("Accounting integrity diagnostic failed: ") + core::errorText(error)};
        notify();
        return;
    }
    if (issues == accountingIssues)
        return;
    accountingIssues = issues;
    notify();
}
