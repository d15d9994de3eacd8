#pragma once

#include "app/app_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PageTitleBar;
class QLineEdit;
class QPushButton;

// The backup and restore centre as a full page with its own title bar and back navigation. Home-
// shell page 32 opens it with the recovery mode off; the business setup opens it with the recovery
// mode on, where the page also asks for the account e-mail, password and a new PIN, from which the
// owner identity of the restored business is rebuilt (AppState::recoveredIdentitySettings).
//
// After a successful restore the page reloads the application state, shows its confirmation and
// closes with the result true; closed in any other way it has no result.
class BackupCenterScreen : public QWidget
{
    Q_OBJECT

public:
    // What a restore is asked to do. In recovery mode `identity` gives the owner identity settings
    // to write together with the restored data, for the owner e-mail and name stored in the backup;
    // it throws an ArgumentError when the backup belongs to another account. Outside recovery mode
    // it is empty.
    struct RestoreRequest {
        bool recoveryMode = false;
        std::function<AppState::SettingsBatch(const QString &backupOwnerEmail, const QString &backupOwnerName)> identity;
    };
    // Reads a backup the user chooses into the database: false when the user cancelled, an
    // exception when the restore failed (nothing may be left half written).
    using RestoreEngine = std::function<bool(AppState &, const RestoreRequest &)>;

    BackupCenterScreen(AppState &state, bool recoveryMode, QWidget *parent = nullptr);

    bool recoveryMode() const { return m_recoveryMode; }
    // Replaces the restore engine of this page. Without one, a restore reports that restoring a
    // backup file is not available.
    void setRestoreEngine(RestoreEngine engine) { m_engine = std::move(engine); }
    // True after a successful restore; none while open or when closed another way.
    std::optional<bool> result() const { return m_result; }

    void restoreFromFile();
    // Closes the page without a result (the back navigation).
    void closeWithoutResult();

Q_SIGNALS:
    // The page was closed; result() holds the outcome.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void finish(std::optional<bool> result);
    QString pageTitle() const;
    bool identityFieldsValid();

    AppState &m_state;
    bool m_recoveryMode;
    RestoreEngine m_engine;
    std::optional<bool> m_result;
    bool m_busy = false;
    bool m_finished = false;
    PageTitleBar *m_titleBar = nullptr;
    QPointer<QLineEdit> m_email;
    QPointer<QLineEdit> m_password;
    QPointer<QLineEdit> m_pin;
    QPointer<QPushButton> m_restoreButton;
};
