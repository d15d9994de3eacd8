/*
 * Works out whether motion should be reduced from two inputs, the desktop's animation setting and
 * active accessibility, with a forced value for tests above both. The inputs are read at
 * construction and then followed through an accessibility observer, the desktop portal's D-Bus
 * signal, or a new reading on Windows when the program becomes active. Later changes pass through
 * setters that compare the combined answer before and after, and changed() is emitted when it
 * differs. The portal's first answers arrive later through the event loop, so the value can change
 * shortly after start.
 */
#include "platform/motion_preference.h"

#include <QAccessible>
#include <QGuiApplication>

#ifdef ZELTO_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeAnimations = QStringLiteral("enable-animations");
const QString kKdeGlobals = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kKdeAnimationFactor = QStringLiteral("AnimationDurationFactor");

#ifdef ZELTO_HAVE_DBUS
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's values come wrapped in one or two variants.
QVariant unwrapped(QVariant value)
{
    // A loop, so that any depth of wrapping ends in the plain value whose type animationsOffBy()
    // examines.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
#endif

#ifdef Q_OS_WIN
bool windowsAnimationsOff()
{
    BOOL on = TRUE;
    // When the system cannot answer, animations count as on.
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0))
        return false;
    return !on;
}
#endif

} // namespace

#ifdef ZELTO_HAVE_DBUS
// Hears the portal's SettingChanged(namespace, key, value).
class PortalSettingsWatch : public QObject
{
    Q_OBJECT

public:
    explicit PortalSettingsWatch(MotionPreference *owner) : QObject(owner), m_owner(owner) { }

public Q_SLOTS:
    // This signature must match the SLOT() string in readDesktop(), which is resolved at run time;
    // a mismatch would not be caught by the compiler.
    void settingChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        // Shorter messages are ignored, which keeps the three at() calls within range. Signals for
        // unrelated settings come here too and are dropped by animationsOffBy().
        if (arguments.size() >= 3)
            m_owner->applyDesktopSetting(arguments.at(0).toString(), arguments.at(1).toString(), unwrapped(arguments.at(2)));
    }

private:
    MotionPreference *m_owner;
};
#endif

// Registers itself with QAccessible for exactly its own lifetime, so the owner's destructor must
// delete it or callbacks would reach a dead object.
class MotionPreference::AccessibilityWatch : public QAccessible::ActivationObserver
{
public:
    explicit AccessibilityWatch(MotionPreference *owner) : m_owner(owner) { QAccessible::installActivationObserver(this); }
    ~AccessibilityWatch() override { QAccessible::removeActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override { m_owner->setAccessibleNavigation(active); }

private:
    MotionPreference *m_owner;
};

MotionPreference &MotionPreference::instance()
{
    // Created on first use and never destroyed by this function, so the reference stays usable
    // during program exit. The constructor uses qGuiApp on Windows, so the application object must
    // exist by then.
    static MotionPreference *preference = new MotionPreference;
    return *preference;
}

MotionPreference::MotionPreference()
{
    // Set directly and not through the setter, as nobody can be connected to changed() yet.
    m_accessibleNavigation = QAccessible::isActive();
    m_accessibility = new AccessibilityWatch(this);
    readDesktop();
#ifdef Q_OS_WIN
    // Windows announces the change to windows only; it is read again whenever the program comes
    // back to the front.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            setAnimationsOff(windowsAnimationsOff());
    });
#endif
}

MotionPreference::~MotionPreference()
{
    delete m_accessibility;
}

bool MotionPreference::reduceMotion() const
{
    // A forced value wins even when it is false; the real inputs go on being tracked beneath it
    // and count again once it is cleared.
    if (m_forced)
        return *m_forced;
    return m_animationsOff || m_accessibleNavigation;
}

void MotionPreference::setForTesting(std::optional<bool> reduceMotion)
{
    MotionPreference &preference = instance();
    // Taken before the override changes, so that listeners hear of it only if the answer really
    // differs.
    const bool before = preference.reduceMotion();
    preference.m_forced = reduceMotion;
    preference.notify(before);
}

std::optional<bool> MotionPreference::animationsOffBy(const QString &group, const QString &key, const QVariant &value)
{
    // The setting says animations are enabled, so it is negated: false gives true here. A value of
    // another type is treated as unknown, not converted.
    if (group == kGnomeInterface && key == kGnomeAnimations && value.typeId() == QMetaType::Bool)
        return !value.toBool();
    if (group == kKdeGlobals && key == kKdeAnimationFactor) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        // A factor of 0 means animations are off, while 0.5 merely shortens them and gives false.
        if (ok)
            return factor <= 0;
    }
    // No value means the setting says nothing about animations, and the caller leaves its state as
    // it is.
    return std::nullopt;
}

void MotionPreference::applyDesktopSetting(const QString &group, const QString &key, const QVariant &value)
{
    // Both desktops' settings feed the same flag, so the latest recognised report stands.
    if (const std::optional<bool> off = animationsOffBy(group, key, value))
        setAnimationsOff(*off);
}

void MotionPreference::notify(bool before)
{
    // With animations already off, accessibility becoming active leaves the answer true, and
    // nothing is emitted.
    if (reduceMotion() != before)
        Q_EMIT changed(reduceMotion());
}

void MotionPreference::setAnimationsOff(bool off)
{
    const bool before = reduceMotion();
    m_animationsOff = off;
    notify(before);
}

void MotionPreference::setAccessibleNavigation(bool active)
{
    const bool before = reduceMotion();
    m_accessibleNavigation = active;
    notify(before);
}

void MotionPreference::readDesktop()
{
#ifdef Q_OS_WIN
    // Written without notify(), since this runs inside the constructor.
    m_animationsOff = windowsAnimationsOff();
#endif
#ifdef ZELTO_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the current values are requested, so a change made in between is not
    // missed.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"),
                new PortalSettingsWatch(this), SLOT(settingChanged(QDBusMessage)));
    // Asked without waiting: the first window does not wait for the desktop's answer.
    for (const auto &setting : {std::pair{kGnomeInterface, kGnomeAnimations}, std::pair{kKdeGlobals, kKdeAnimationFactor}}) {
        // Copied for the lambda, which runs after this loop and its list are gone.
        const QString group = setting.first;
        const QString key = setting.second;
        QDBusMessage read = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
        read << group << key;
        // Owned by this object until the reply arrives, then released by deleteLater(), because it
        // is still emitting its signal when the handler runs.
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return; // no portal, or a desktop without this setting
            // Takes the same path as a change signal, so a first answer that alters the result
            // also emits changed().
            applyDesktopSetting(group, key, unwrapped(reply.arguments().constFirst()));
        });
    }
#endif
}

#ifdef ZELTO_HAVE_DBUS
#include "motion_preference.moc"
#endif
