#pragma once

#include "core/auto_lock.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class QPixmap;

#include <optional>

class AppState;
class Navigator;

// The root application: the main window that holds the page stack, applies the language, theme
// and title, and locks the sessions when the application leaves the foreground.
class ZeltoVizivoroApp : public QWidget
{
    Q_OBJECT

public:
    enum class Lifecycle { Resumed, Inactive, Hidden, Paused, Detached };

    static constexpr int defaultAutoLockSeconds = core::defaultAutoLockSeconds;
    static constexpr int unreadableAutoLockSeconds = core::unreadableAutoLockSeconds;
    static constexpr int minimumAutoLockSeconds = core::minimumAutoLockSeconds;
    static constexpr int maximumAutoLockSeconds = core::maximumAutoLockSeconds;

    explicit ZeltoVizivoroApp(AppState &state, QWidget *parent = nullptr);
    ~ZeltoVizivoroApp() override;

    AppState &state() const { return m_state; }
    Navigator *navigator() const { return m_navigator; }
    // How many times the root was built (the first build included).
    int buildCount() const { return m_buildCount; }
    std::optional<QDateTime> awayMoment() const { return m_awayMoment; }
    // The text scale of the pages: 1.07 in Kurdish, else 1.
    double textScale() const { return m_textScale; }

    // The stored auto-lock text as seconds: not a whole number counts as 120, clamped to 60..86400.
    static int autoLockSeconds(const QString &stored);
    // Whether a theme change fades from the old picture over 200 ms: on a screen, unless the
    // desktop asks for still pictures; none returns to that rule (tests of the fade set it).
    static void setThemeFadeForTesting(std::optional<bool> fade);

    void didChangeAppLifecycleState(Lifecycle lifecycle);
    void _enforceAutoLock();
    void _handleStateChanged();

protected:
    void changeEvent(QEvent *event) override;
    // A window hidden (minimised, or put away by the desktop) leaves the foreground; shown again,
    // it comes back.
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    static bool themeFadeWanted();
    void fadeFrom(const QPixmap &before);
    bool differsFromState() const;
    void applyTextScale(double scale);

    AppState &m_state;
    Navigator *m_navigator;
    QString _language;
    QString _themeMode;
    QString _shopName;
    int m_buildCount = 0;
    bool m_rebuildScheduled = false;
    std::optional<QDateTime> m_awayMoment;
    // The program's font size before the root scaled it.
    std::optional<qreal> m_unscaledPointSize;
    double m_textScale = 1.0;
};
