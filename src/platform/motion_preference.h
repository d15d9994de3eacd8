#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

// Whether the desktop asks for still pictures instead of moving ones: its "animations" switch is
// off (on Linux GNOME's enable-animations or KDE's animation speed at 0, read through the desktop
// settings portal; on Windows "Show animations in Windows"), or an assistive technology such as a
// screen reader is navigating the program. Elsewhere animations are on. changed() follows every
// change the desktop announces; the portal's answer arrives after the first read, so until then
// animations count as on.
class MotionPreference : public QObject
{
    Q_OBJECT

public:
    static MotionPreference &instance();

    bool reduceMotion() const;
    bool animationsOff() const { return m_animationsOff; }
    bool accessibleNavigation() const { return m_accessibleNavigation; }

    // What the desktop would say, for tests; none returns to the desktop's own answer.
    static void setForTesting(std::optional<bool> reduceMotion);

    // Whether a setting of the desktop settings portal turns animations off: GNOME's
    // enable-animations false, KDE's AnimationDurationFactor 0. None for a setting that says
    // nothing of animations.
    static std::optional<bool> animationsOffBy(const QString &group, const QString &key, const QVariant &value);
    // A setting the desktop read or announced.
    void applyDesktopSetting(const QString &group, const QString &key, const QVariant &value);

Q_SIGNALS:
    void changed(bool reduceMotion);

private:
    MotionPreference();
    ~MotionPreference() override;

    void setAnimationsOff(bool off);
    void setAccessibleNavigation(bool active);
    void notify(bool before);
    void readDesktop();

    bool m_animationsOff = false;
    bool m_accessibleNavigation = false;
    std::optional<bool> m_forced;

    class AccessibilityWatch;
    AccessibilityWatch *m_accessibility = nullptr;

};
