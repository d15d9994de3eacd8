#pragma once

#include "state/app_state.h"
#include "services/backup/cloud_backup_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PageTitleBar;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The backup and sync centre as a full page with its own title bar and back navigation. Home-
// shell page 32 and the settings open it in normal mode: backup health with the money-mirror
// repair, the encrypted backup file, and the private cloud (server, account, cloud backups, the
// two switches, sync conflicts). The business setup opens it with the recovery mode on, where the
// page also asks for the account e-mail, password and a new PIN, from which the owner identity of
// the restored business is rebuilt (AppState::recoveredIdentitySettings).
//
// After a successful recovery the page reloads the application state, shows its confirmation and
// closes with the result true; closed in any other way it has no result.
class BackupCenterScreen : public QWidget
{
    Q_OBJECT

public:
    // What a recovery restore is asked to do. `identity` gives the owner identity settings to write
    // together with the restored data, for the summary of the backup (its owner e-mail, owner name
    // and business name); it throws when the backup belongs to another account.
    struct RestoreRequest {
        bool recoveryMode = false;
        std::function<AppState::SettingsBatch(const BackupSnapshotInfo &backup)> identity;
        // The backup password typed on the page; empty when the engine is to ask for it.
        QString password;
        // Asked after the backup was decoded and its owner accepted, before anything is replaced.
        std::function<bool(const DecodedBusinessBackup &)> confirm;
    };
    // Reads a backup the user chooses into the database: false when the user cancelled, an
    // exception when the restore failed (nothing may be left half written).
    using RestoreEngine = std::function<bool(AppState &, const RestoreRequest &)>;

    BackupCenterScreen(AppState &state, bool recoveryMode, QWidget *parent = nullptr);

    bool recoveryMode() const { return m_recoveryMode; }
    // Replaces the recovery restore engine of this page. Without one, a recovery reports that
    // restoring a backup file is not available.
    void setRestoreEngine(RestoreEngine engine) { m_engine = std::move(engine); }
    // The engine every new page starts with (installed by the application at start-up).
    static void setDefaultRestoreEngine(RestoreEngine engine);
    // True after a successful recovery; none while open or when closed another way.
    std::optional<bool> result() const { return m_result; }

    void restoreFromFile();
    // ---- Recovery mode ----
    // The recovery button: cloud recovery when a server address is typed, else from a file.
    void _recoverLatest();
    // True when a backup file was restored.
    bool _recoverFromFileJob();
    // Throws with the text for the user at the first field that does not pass.
    void _validateRecoveryCredentials();
    // Closes the page without a result (the back navigation).
    void closeWithoutResult();

    // ---- Normal mode ----
    // Reads the server, session, switches, conflicts, money mirror and cloud backups again.
    void _load();
    // Runs one action of the page: one at a time, failures shown through _friendly.
    void _run(const std::function<void()> &action);
    // Rebuilds the money mirror when it disagrees; the number of issues found before.
    int _repairMoneyIntegrity();
    void _exportFileOrDrive();
    void _importFileOrDrive();
    bool busy() const { return m_busy; }
    const QStringList &moneyIssues() const { return m_moneyIssues; }

    // The failure as the page shows it in the language. The cloud server's own refusal reads as the
    // server wrote it (or as its translation, when the catalogues know it).
    static QString _friendly(const std::exception &error, const QString &language);
    static QString _friendly(const QString &error, const QString &language, bool serverWords = false);
    static QString _friendlyMoneyIssue(const QString &issue, const QString &language);
    // "1023 B", "1 KB", "1.0 MB".
    static QString sizeText(qint64 bytes);

Q_SIGNALS:
    // The page was closed; result() holds the outcome.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct CloudView {
        bool configured = false;
        bool reachable = false;
        bool connected = false;
        bool passphrase = false;
        QString accountEmail;
        bool autoBackup = true;
        bool liveSync = true;
        QString lastBackupAt;
        qint64 openConflicts = 0;
        QList<CloudBackupRecord> backups;
    };

    void finish(std::optional<bool> result);
    QString pageTitle() const;
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa = {},
              const QString &tr = {}) const;
    void say(const QString &text);
    void setBusy(bool busy);
    void loadQuietly();
    QPushButton *actionButton(const QString &label, const char *name, char16_t icon, QWidget *parent,
                              const std::function<void()> &action, bool danger = false);
    // "Cancel" unless the dialog names its own way out.
    bool confirm(const QString &title, const QString &message, const QString &confirmText, bool danger = false,
                 const QString &cancelText = {});
    bool confirmRestore(const DecodedBusinessBackup &decoded);
    // The one place where this page replaces the whole business by a backup (file and cloud
    // restores both pass here): a manager approval belongs here.
    // False when the manager PIN was asked and not given.
    bool restoreDecoded(const DecodedBusinessBackup &decoded);
    static QString afterRestore(const QString &done, const QString &reloadFailed);

    void buildNormalPage();
    QWidget *hero();
    QWidget *noServerCard();
    QWidget *healthCard();
    QWidget *fileSection();
    QWidget *cloudSection();
    QWidget *section(char16_t icon, const QString &title, QWidget *body);
    void saveServer();
    void signIn(bool newAccount);
    void resolveConflicts(bool keepLocal);
    void buildRecoveryPage(QVBoxLayout *column);
    void updateRecoveryMode();
    bool cloudRecoverySelected() const;
    // The health check of the stored server the recovery field shows; the card follows its answer.
    void checkRecoveryServer();
    QWidget *_recoveryModeCard();

    AppState &m_state;
    bool m_recoveryMode;
    RestoreEngine m_engine;
    std::optional<bool> m_result;
    bool m_busy = false;
    bool m_finished = false;
    bool m_loaded = false;
    bool m_cloudExpanded = false;
    PageTitleBar *m_titleBar = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPointer<QLineEdit> m_email;
    QPointer<QLineEdit> m_password;
    QPointer<QLineEdit> m_pin;
    QPointer<QLineEdit> m_server;
    QPointer<QLineEdit> m_pinConfirm;
    QPointer<QLineEdit> m_recoveryBackupPassword;
    QPointer<QWidget> m_backupPasswordRow;
    QPointer<QLabel> m_recoveryHint;
    QVBoxLayout *m_recoveryCardHolder = nullptr;
    bool m_serverReachable = false;
    QPointer<QPushButton> m_restoreButton;
    // The "saved, but …" text of the last file recovery's reload; empty when it went through.
    QString m_reloadFailed;

    // Normal-mode fields keep what was typed across the page's rebuilds.
    QString m_backupPassword;
    QString m_serverText;
    QString m_cloudEmail;
    QString m_cloudPassword;
    QString m_passphrase;
    QStringList m_moneyIssues;
    QString m_lastRepairAt;
    CloudView m_cloud;
    QList<QPointer<QWidget>> m_actions; // disabled while an action runs
};
