#include "app/zelto_vizivoro_app.h"

#include "state/app_state.h"
#include "app/navigator.h"
#include "core/clock.h"
#include "core/i18n/kurdish_standard_texts.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "platform/motion_preference.h"
#include "screens/login/login_screen.h"
#include "screens/setup/business_setup_screen.h"
#include "services/database/database_service.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr double kurdishTextScale = 1.07;

// The login screen (it opens the handbook itself).
LoginScreen *loginScreen(AppState &state, Navigator *navigator, PageBuild build = PageBuild::Whole)
{
    return new LoginScreen(state, navigator, build);
}

ZeltoVizivoroApp::Lifecycle fromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return ZeltoVizivoroApp::Lifecycle::Resumed;
    case Qt::ApplicationInactive:
        return ZeltoVizivoroApp::Lifecycle::Inactive;
    case Qt::ApplicationHidden:
        return ZeltoVizivoroApp::Lifecycle::Hidden;
    case Qt::ApplicationSuspended:
        return ZeltoVizivoroApp::Lifecycle::Paused;
    }
    return ZeltoVizivoroApp::Lifecycle::Inactive;
}

} // namespace

ZeltoVizivoroApp::ZeltoVizivoroApp(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_navigator(new Navigator(this))
    , _language(state.appLanguage)
    , _themeMode(state.themeMode)
    , _shopName(state.shopName)
{
    setMinimumSize(960, 640);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);

    connect(&m_state, &AppState::changed, this, &ZeltoVizivoroApp::_handleStateChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { didChangeAppLifecycleState(fromApplicationState(state)); });

    build();
    // The first screen is built at the size the window is shown at (the screen's free area, as a
    // main window is placed), so that it is not built once more for that size when it shows.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        resize(screen->availableGeometry().size().expandedTo(minimumSize()));
        m_navigator->resize(size());
    }
    // The first window shows its first screen before the sections below it are made.
    if (m_state.setupComplete)
        m_navigator->push(loginScreen(m_state, m_navigator, PageBuild::FirstScreenFirst));
    else
        m_navigator->push(new BusinessSetupScreen(m_state, m_navigator, PageBuild::FirstScreenFirst));
}

ZeltoVizivoroApp::~ZeltoVizivoroApp()
{
    // The scale is the root's: the program's font goes back to its own size with it.
    if (m_unscaledPointSize && m_textScale != 1.0) {
        QFont font = QApplication::font();
        font.setPointSizeF(*m_unscaledPointSize);
        QApplication::setFont(font);
    }
}

void ZeltoVizivoroApp::build()
{
    ++m_buildCount;
    ZeltoI18n::setLanguage(_language);
    const QString shop = m_state.shopName.trimmed();
    setWindowTitle(shop.isEmpty() ? ZeltoI18n::translate(QStringLiteral("Business System")) : m_state.shopName);
    isLightTheme = _themeMode != QLatin1String("dark");
    applyInterfaceLanguage(_language, _themeMode);
    // The toolkit's texts and the default direction are those of a built-in language (ku for a
    // language pack's); the screens that set their own direction follow the pack.
    KurdishStandardTexts::install(_language);
    setLayoutDirection(KurdishStandardTexts::toolkitDirection(_language));

    applyTextScale(_language == QLatin1String("ku") ? kurdishTextScale : 1.0);
}

void ZeltoVizivoroApp::applyTextScale(double scale)
{
    // On the program's font, so that every window over the root (dialogs, sheets, menus) reads it,
    // and each once: the root and its pages set no size of their own.
    QFont font = QApplication::font();
    if (!m_unscaledPointSize)
        m_unscaledPointSize = font.pointSizeF();
    font.setPointSizeF(*m_unscaledPointSize * scale);
    m_textScale = scale;
    if (font == QApplication::font())
        return;
    QApplication::setFont(font);
    refreshWidgetFonts();
}

bool ZeltoVizivoroApp::differsFromState() const
{
    return m_state.appLanguage != _language || m_state.themeMode != _themeMode || m_state.shopName != _shopName;
}

void ZeltoVizivoroApp::_handleStateChanged()
{
    if (!differsFromState() || m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    // After the current event, so a burst of notifications rebuilds once with the newest values.
    QTimer::singleShot(0, this, [this] {
        m_rebuildScheduled = false;
        if (!differsFromState())
            return;
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        // The window as it stood, for the theme change to fade from.
        QPixmap before;
        if (m_state.themeMode != _themeMode && isVisible() && themeFadeWanted())
            before = grab();
        _language = m_state.appLanguage;
        _themeMode = m_state.themeMode;
        _shopName = m_state.shopName;
        build();
        if (!before.isNull())
            fadeFrom(before);
    });
}

namespace {

std::optional<bool> &forcedThemeFade()
{
    static std::optional<bool> forced;
    return forced;
}

} // namespace

void ZeltoVizivoroApp::setThemeFadeForTesting(std::optional<bool> fade)
{
    forcedThemeFade() = fade;
}

bool ZeltoVizivoroApp::themeFadeWanted()
{
    if (forcedThemeFade())
        return *forcedThemeFade();
    return QGuiApplication::platformName() != QLatin1String("offscreen") && !MotionPreference::instance().reduceMotion();
}

void ZeltoVizivoroApp::fadeFrom(const QPixmap &before)
{
    // A picture of the old theme over the new one, fading out; clicks go through to the page.
    auto *cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("themeFade"));
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(before);
    cover->setGeometry(rect());
    auto *opacity = new QGraphicsOpacityEffect(cover);
    opacity->setOpacity(1.0);
    cover->setGraphicsEffect(opacity);
    cover->show();
    cover->raise();
    auto *fade = new QPropertyAnimation(opacity, "opacity", cover);
    fade->setDuration(200);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

int ZeltoVizivoroApp::autoLockSeconds(const QString &stored)
{
    return core::autoLockSeconds(stored);
}

void ZeltoVizivoroApp::didChangeAppLifecycleState(Lifecycle lifecycle)
{
    switch (lifecycle) {
    case Lifecycle::Paused:
    case Lifecycle::Hidden:
    case Lifecycle::Detached:
        if (!m_awayMoment)
            m_awayMoment = core::Clock::nowUtc();
        m_state.lockManagerCenterSession();
        m_state.lockControlCenterSession();
        break;
    case Lifecycle::Resumed:
        _enforceAutoLock();
        break;
    case Lifecycle::Inactive:
        break;
    }
}

void ZeltoVizivoroApp::_enforceAutoLock()
{
    const std::optional<QDateTime> away = std::exchange(m_awayMoment, std::nullopt);
    if (!away || !m_state.setupComplete)
        return;
    const int seconds = autoLockSeconds(m_state.database.getSetting(
        QStringLiteral("security_auto_lock_seconds"), QString::number(defaultAutoLockSeconds)));
    if (away->secsTo(core::Clock::nowUtc()) < seconds)
        return;
    m_navigator->replaceAll(loginScreen(m_state, m_navigator));
}

void ZeltoVizivoroApp::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    didChangeAppLifecycleState(Lifecycle::Hidden);
}

void ZeltoVizivoroApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a return counts: the first showing has nothing to measure.
    if (m_awayMoment)
        didChangeAppLifecycleState(Lifecycle::Resumed);
}

void ZeltoVizivoroApp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Desktop window managers report a minimised window only through the window state.
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
    const bool isMinimized = windowState().testFlag(Qt::WindowMinimized);
    if (isMinimized && !wasMinimized)
        didChangeAppLifecycleState(Lifecycle::Hidden);
    else if (wasMinimized && !isMinimized)
        didChangeAppLifecycleState(Lifecycle::Resumed);
}
