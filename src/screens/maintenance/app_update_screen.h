#pragma once

#include "services/maintenance/app_update_service.h"

#include <QWidget>

#include <optional>

class AppState;
class PageTitleBar;
class QVBoxLayout;

// The application update page: checks the update manifest when it opens and on request, shows
// the versions, release notes and installer digest, and opens the installer link.
class AppUpdateScreen : public QWidget
{
    Q_OBJECT

public:
    explicit AppUpdateScreen(AppState &state, QWidget *parent = nullptr);

    void _check();
    void _download();
    static QString _size(qint64 bytes);
    static QString _platformName() { return QStringLiteral("Windows Setup"); }
    // One of the five literals for the state's language.
    QString _text(const char *english) const;

    bool checking() const { return m_checking; }
    const std::optional<ZeltoUpdateInfo> &result() const { return m_info; }
    bool failed() const { return m_failed; }
    bool downloading() const { return m_downloading; }

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    // The pull-down and F5: checks again unless the installer is downloading.
    void checkAgain();

    AppState &m_state;
    std::optional<ZeltoUpdateInfo> m_info;
    bool m_failed = false;
    bool m_checking = false;
    bool m_downloading = false;
    PageTitleBar *m_bar = nullptr;
    QVBoxLayout *m_body = nullptr;
};
