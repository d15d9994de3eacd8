#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "services/database/record_inputs.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class GlobalizationService;

// The one change-notifying application state that every screen receives. It holds the database
// service, the business profile and the other settings values, the record lists that the screens
// display, the session flags of the manager and control centres, and the program's timers.
class AppState : public QObject
{
    Q_OBJECT

public:
    // The application's state over the process-wide database service.
    AppState();
    // A state over its own database service (tests).
    explicit AppState(DatabaseService &database);
    ~AppState() override;

    DatabaseService &database;
    std::unique_ptr<GlobalizationService> globalization;

    bool loading = true;
    QString shopName = QStringLiteral("ZELTO Zuzozuva");
    QString ownerName;
    QString ownerEmail;
    QString businessPhone;
    QString businessAddress;
    QString businessLogoData;
    QString businessPublicEmail;
    QString businessWebsite;
    QString businessTagline;
    QString businessServices;
    QString businessSocialLine;
    QStringList partnerLogos;
    QString industryProfileCode = QStringLiteral("general_trade");
    QString pdfLogoFit = QStringLiteral("contain");
    double pdfLogoScale = 0.92;
    bool setupComplete = false;
    QString currency = QStringLiteral("IQD");
    QString appLanguage = QStringLiteral("ku");
    QString themeMode = QStringLiteral("light");
    QString countryCode = QStringLiteral("IQ");
    bool managerCenterUnlocked = false;
    bool controlCenterUnlocked = false;
    int unreadNotificationCount = 0;
    double usdRate = 1310;
    double tomanPerUsd = 0;
    QString activeWorkspaceCode;
    QString legacyWorkspaceCode;
    QStringList accountingIssues;
    QMap<QString, double> totals;

    // ---- Record lists and balances of the business records store, replaced whole on every reload ----
    QList<Product> products;
    QList<Customer> customers;
    QList<Supplier> suppliers;
    QList<PurchaseRecord> purchases;
    QList<SupplierPaymentRecord> supplierPayments;
    QList<InvoiceRecord> invoices;
    QList<CreditNoteRecord> creditNotes;
    QList<PaymentRecord> payments;
    QList<ExpenseRecord> expenses;
    QList<EstimateRecord> estimates;
    QList<ContractRecord> contracts;
    QList<WalletAccount> wallets;
    QList<WalletTransaction> walletTransactions;
    QList<ExchangeRateRecord> exchangeRates;
    QList<ManagerWalletAccount> managerWallets;
    QList<ManagerFinanceTransaction> managerFinanceTransactions;
    // Wallet id to balance in the wallet's own currency, to historical base balance, and manager
    // wallet id to balance.
    QMap<qint64, double> walletBalances;
    QMap<qint64, double> walletHistoricalBaseBalances;
    QMap<qint64, double> managerWalletBalances;

    const QString &language() const { return appLanguage; }

    // Once, at start-up: opens the database and reads everything; throws when that fails. The
    // check of an existing file goes on beside it: the start settles once the file's pages have
    // passed (writes go from then on, startupSettled), the timers and the other background work
    // start only once the rows have passed too (fileChecked), and a file found damaged at either
    // step keeps them off for good (startupError).
    void initialize();
    // The two first steps of initialize, which it takes itself when they were not taken: the file
    // of the active workspace chosen from the registry of workspaces, then opened (an existing
    // file's check starts beside it). The open may run on another thread before initialize, while
    // nothing else uses the state; initialize then finds the file open.
    void chooseFile();
    void openFile();
    // Where the first reload reads the record lists: here, before initialize returns (the
    // default); on reader connections while the window is up, for a long history or always, the
    // start settling once they are in; or after the start, for a long history (as the program
    // does) or always: the window and the file's check go without them, and they are read beside
    // the window once the start has settled, or at once when something waits for them. Set
    // before initialize.
    enum class FirstRecordRead { Here, AsideWhenLong, Aside, AfterStartWhenLong, AfterStart };
    void setFirstRecordRead(FirstRecordRead where) { m_firstRecordRead = where; }
    // Whether the record lists of the first reload are still being read beside the window.
    bool recordsPending() const { return m_recordsAside != nullptr; }
    // Whether the record lists are left for after the start and their read has not begun.
    bool recordsDeferred() const { return m_recordsDeferred; }
    // Waits for the record lists read beside the window (reading them now when they were left for
    // after the start) and puts them in the state; false when that read failed (the program then
    // ends on the recovery screen, see startupError).
    bool awaitRecords();
    // Whether the start still waits for the check of the file's pages or for the record lists.
    bool startupPending() const { return m_fileVerdict == FileVerdict::Pending || startWaitsForRecords(); }
    // Whether the file's whole verdict (its rows too) is still to come; the start may have settled.
    bool fileCheckPending() const { return verdictPending(); }
    // Takes what the file's check and the lists read beside the window have given by now, at once
    // rather than at the next look of the event loop; the start may settle on it.
    void takeStartupProgress() { _pollStartup(); }
    // Why the start failed after initialize returned (a damaged file); empty while it has not.
    QString startupError() const { return m_startupError; }
    // Reads everything again. A reload asked for while one runs is folded into one more pass
    // after it, so the newest data always lands last.
    void reload();

    void setAppLanguage(const QString &code);
    void setAppThemeMode(const QString &mode);
    // One settings batch with the trimmed profile values, then a reload. An empty industry code
    // keeps the current one.
    void updateBusinessProfile(const QString &ownerName, const QString &ownerEmail,
                               const QString &shopName, const QString &phone,
                               const QString &address, const QString &logoDataUri,
                               const QString &publicEmail, const QString &website,
                               const QString &tagline, const QString &services,
                               const QString &socialLine, const QStringList &partnerLogos,
                               const QString &industryProfileCode = {});

    void refreshNotificationCount();
    // Marks one notification (or every one) read, then refreshes the unread count.
    void markNotificationRead(qint64 id);
    void markAllNotificationsRead();
    int notificationBadgeCount() const;
    int lowStockCount() const;
    int outOfStockCount() const;

    void unlockManagerCenterSession();
    void lockManagerCenterSession();
    void unlockControlCenterSession();
    void lockControlCenterSession();

    // ---- Owner credentials, PIN lockouts and business registration (app_state_security.cpp) ----
    // Every check reads the credential settings afresh; "now" comes from core::Clock.
    struct BusinessRegistration {
        QString ownerName;
        QString email;
        QString password; // used as typed
        QString pin;
        QString businessName;
        QString phone;
        QString address;
        QString logoData;
        QString publicEmail;
        QString website;
        QString tagline;
        QString services;
        QString socialLine;
        QStringList partnerLogos;
    };
    using SettingsBatch = QList<std::pair<QString, QString>>;

    // Hashes a new PIN of the main (or manager) family; ArgumentError for a wrong form.
    void setSecurityPin(const QString &pin, bool manager = false, bool allowLegacy = false);
    bool verifySecurityPin(const QString &pin, bool manager = false);
    bool verifyAccountPassword(const QString &email, const QString &password);
    void _recordPasswordFailure(const QDateTime &nowUtc);
    // Stored PINs of older versions become hashes; the first settings read of the run.
    void _upgradeLocalPinStorage();
    // The owner identity for a restored backup, in writing order; nothing is written.
    SettingsBatch recoveredIdentitySettings(const QString &backupOwnerEmail, const QString &fallbackName,
                                            const QString &accountEmail, const QString &ownerName,
                                            const QString &password, const QString &pin);
    // Stores the first-run registration in one settings batch, then reloads.
    void completeBusinessSetup(const BusinessRegistration &registration);
    // The batch completeBusinessSetup writes: the checks of the form, fresh salts and hashes;
    // reads and writes nothing, so it may run beside the window.
    static SettingsBatch businessSetupSettings(const BusinessRegistration &registration);
    // The rows that updateBusinessProfile and setSecurityPin write, for a caller that stores them
    // together with other settings in one batch; nothing is written.
    SettingsBatch businessProfileSettings(const QString &ownerName, const QString &ownerEmail,
                                          const QString &shopName, const QString &phone,
                                          const QString &address, const QString &logoDataUri,
                                          const QString &publicEmail, const QString &website,
                                          const QString &tagline, const QString &services,
                                          const QString &socialLine, const QStringList &partnerLogos,
                                          const QString &industryProfileCode = {}) const;
    SettingsBatch securityPinSettings(const QString &pin, bool manager = false, bool allowLegacy = false) const;

    // The accounting integrity check run once after start-up; gives the issue texts. Until the
    // ledger exists it finds nothing.
    using IntegrityCheck = std::function<QStringList()>;
    void setIntegrityCheck(IntegrityCheck check) { m_integrityCheck = std::move(check); }
    void _refreshAccountingIntegrityAfterStartup();

    // How many reloads read the record lists whole rather than patching them, for tests.
    int wholeRecordReads() const { return m_wholeRecordReads; }

    // Timer state, for tests.
    bool liveSyncArmed() const { return m_liveSyncTimer.isActive(); }
    bool backupTimerArmed() const { return m_backupTimer.isActive(); }
    bool notificationPollingArmed() const { return m_notificationTimer.isActive(); }

Q_SIGNALS:
    // Emitted whenever a field changes (the "notify listeners" of the state).
    void changed();
    // Emitted once the start no longer waits for the check of the file's pages and the record
    // lists: startupError() tells how it went.
    void startupSettled();
    // Emitted once the file's whole verdict is in and the start has settled, with or after
    // startupSettled: startupError() tells how it went (a file damaged in its rows, found after
    // the start settled, ends the run as a damaged file does).
    void fileChecked();
    // The record lists read after the start could not be read: startupError() tells why.
    void recordsFailed();

private:
    // The file's check: known sound (a new file, or a state without initialize), still running,
    // its pages passed and its rows still being checked, or found damaged.
    enum class FileVerdict { Sound, Pending, PagesPassed, Damaged };
    FileVerdict m_fileVerdict = FileVerdict::Sound;
    bool verdictPending() const
    {
        return m_fileVerdict == FileVerdict::Pending || m_fileVerdict == FileVerdict::PagesPassed;
    }
    // Whether the background work was begun or kept off for good, on the whole verdict.
    bool m_backgroundDecided = true;
    QString m_startupError;
    QTimer m_verdictPoll;
    // Begins the read of the lists left for after the start, once the events of the start are
    // through.
    QTimer m_deferredRead;
    // Takes the check's verdict, a damaged one as the start's failure, which it also gives.
    std::exception_ptr _takeFileVerdict();
    // Settles the start once the check of the file's pages lets writes through.
    void _takePagesVerdict();
    // Takes the record lists read beside the window once the readers are through (or waits for
    // them); a failed read is the start's failure.
    std::exception_ptr _takeRecordsAside();
    // Settles the start once the pages have passed (or the verdict is in) and the lists it waits
    // for are in; once the whole verdict is in too, starts the background work on a sound start,
    // or keeps it off for good. Tells the listeners of each. Work that cannot start (the workspace
    // registry not written) fails the start as a damaged file does; that failure is also given.
    std::exception_ptr _settleStartup();
    void _pollStartup();
    void _startBackgroundWork();
    void _stopBackgroundWork();
    bool backgroundAllowed() const
    {
        return m_fileVerdict == FileVerdict::Sound && !startWaitsForRecords() && m_startupError.isEmpty();
    }
    // Lists read beside the window before the start has settled hold it; a read begun after it
    // does not.
    bool startWaitsForRecords() const { return !m_settled && recordsPending(); }
    bool m_settled = true;
    // The record lists left for after the start (recordsDeferred).
    bool m_recordsDeferred = false;
    // Whether the history is long enough for its lists to be read on reader connections.
    bool longHistory();
    // Begins the read of the lists left for after the start: beside the window, or here, whole.
    void readDeferredRecords(bool aside);
    void _readDeferredRecordsAside();
    void reloadOnce();
    // The record lists and balances of the store (steps 3 and 4 of a reload): patched from the
    // connection's change journal when it can say what changed since the last read, else read
    // whole (app_state_records.cpp).
    struct RecordSnapshot;
    struct RecordIndex;
    struct WholeRead;
    // Ends a whole read where its type is known (app_state_records.cpp).
    struct WholeReadEnd
    {
        void operator()(WholeRead *read) const;
    };
    using WholeReadPtr = std::unique_ptr<WholeRead, WholeReadEnd>;
    void readRecords(const void *connection, qint64 dataVersion);
    WholeReadPtr startWholeRead(bool aside, bool evenShort);
    void finishWholeRead(WholeRead &whole);
    bool takeRecordsAside();
    // Whether the readers of the lists read beside the window are through.
    bool recordsAsideRead() const;
    // Stops that read and forgets it.
    void dropRecordsAside();
    bool patchRecords(const void *connection, qint64 dataVersion);
    std::unique_ptr<RecordIndex> m_recordIndex;
    FirstRecordRead m_firstRecordRead = FirstRecordRead::Here;
    bool m_fileChosen = false;
    WholeReadPtr m_recordsAside;
    std::exception_ptr m_recordsFailure;
    int m_wholeRecordReads = 0;
    // What the database has been through, as far as the record lists can tell: the connection,
    // its own count of changed rows (every insert, update and delete, triggers included), SQLite's
    // data version (commits of other connections) and the business day ("today" figures).
    struct ChangeStamp
    {
        const void *connection = nullptr;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        QDate day;
        bool operator==(const ChangeStamp &other) const = default;
    };
    ChangeStamp changeStamp() const;
    // The stamp of the last record read; a reload whose stamp is the same keeps the lists.
    std::optional<ChangeStamp> m_recordsStamp;
    void _configureLiveSync();
    void _scheduleLiveSync();
    void _performLiveSync();
    void _configureBackupSchedule();
    void _runScheduledBackup();
    void _configureNotificationPolling();
    bool _maybeLiveSync();
    void _maybeAutoBackup();
    QString acceptedLogo(const QString &dataUri) const;
    QStringList acceptedPartnerLogos(const QStringList &logos) const;
    static QString knownIndustryProfileCode(const QString &code);
    void notify();

    QTimer m_liveSyncTimer;
    QTimer m_liveSyncDebounce;
    QTimer m_backupTimer;
    QTimer m_notificationTimer;
    bool m_liveSyncRunning = false;
    bool m_reloading = false;
    bool m_reloadPending = false;
    IntegrityCheck m_integrityCheck;
};
