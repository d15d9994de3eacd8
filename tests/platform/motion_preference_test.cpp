/*
 * Checks how desktop settings become the reduce-motion preference and when a change of it is
 * announced. The preference is one shared object, so what a test applies would last into the next
 * one. Two small guards deal with that: one puts the state back and the other records the
 * announcements, both through their destructors.
 */
#include "platform/motion_preference.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Gives the desktop's own answer back whatever the test did.
struct DesktopAnswer
{
    // The forced value goes first, so that the desktop setting applied after it, animations on, is
    // the one in force for the next test.
    ~DesktopAnswer()
    {
        MotionPreference::setForTesting(std::nullopt);
        MotionPreference::instance().applyDesktopSetting(QStringLiteral("org.gnome.desktop.interface"),
                                                         QStringLiteral("enable-animations"), true);
    }
};

// The values changed() announced while it lives.
struct Announced
{
    Announced()
    {
        // The connection is kept because the lambda holds a pointer to this object, while the
        // shared sender lives on; without the disconnect a later change would write into a dead
        // list.
        connection = QObject::connect(&MotionPreference::instance(), &MotionPreference::changed,
                                      [this](bool reduce) { values.append(reduce); });
    }
    ~Announced() { QObject::disconnect(connection); }
    QList<bool> values;
    QMetaObject::Connection connection;
};

} // namespace

TEST(MotionPreference, DesktopSettingsThatTurnAnimationsOff)
{
    const QString gnome = QStringLiteral("org.gnome.desktop.interface");
    const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");
    const struct {
        QString group;
        const char *key;
        QVariant value;
        // Three answers: true for animations off, false for on, and no value when the setting says
        // nothing about them, be it an unknown key, a key under the other desktop's group or a
        // value that can't be read.
        std::optional<bool> off;
    } cases[] = {
        {gnome, "enable-animations", false, true},
        {gnome, "enable-animations", true, false},
        // KDE writes its settings as text; a factor of 0 means no animations.
        {kde, "AnimationDurationFactor", QStringLiteral("0"), true},
        {kde, "AnimationDurationFactor", 0.0, true},
        {kde, "AnimationDurationFactor", QStringLiteral("0.5"), false},
        {kde, "AnimationDurationFactor", QStringLiteral("fast"), std::nullopt},
        {gnome, "enable-animations", QStringLiteral("no"), std::nullopt},
        {gnome, "color-scheme", QStringLiteral("prefer-dark"), std::nullopt},
        {kde, "enable-animations", false, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MotionPreference::animationsOffBy(c.group, QString::fromLatin1(c.key), c.value), c.off)
            << c.group.toStdString() << " " << c.key << " " << c.value.toString().toStdString();
}

TEST(MotionPreference, ADesktopChangeIsAnnouncedOnce)
{
    // Declared before the recorder and so destroyed after it: putting the state back is not
    // recorded.
    DesktopAnswer restore;
    MotionPreference &motion = MotionPreference::instance();
    const QString gnome = QStringLiteral("org.gnome.desktop.interface");
    const QString key = QStringLiteral("enable-animations");
    // Starts from a known state before recording begins, so the next call is sure to be a change.
    motion.applyDesktopSetting(gnome, key, true);
    Announced changed;
    motion.applyDesktopSetting(gnome, key, false);
    EXPECT_TRUE(motion.reduceMotion());
    // Neither the same value again nor an unrelated key may add an announcement.
    motion.applyDesktopSetting(gnome, key, false);
    motion.applyDesktopSetting(gnome, QStringLiteral("color-scheme"), QStringLiteral("default"));
    EXPECT_EQ(changed.values, QList<bool>{true});
    motion.applyDesktopSetting(gnome, key, true);
    EXPECT_FALSE(motion.reduceMotion());
    EXPECT_EQ(changed.values, (QList<bool>{true, false}));
}

TEST(MotionPreference, TheTestsValueStandsOverTheDesktops)
{
    DesktopAnswer restore;
    MotionPreference &motion = MotionPreference::instance();
    Announced changed;
    MotionPreference::setForTesting(true);
    EXPECT_TRUE(motion.reduceMotion());
    // The desktop's answer is taken in but stays hidden behind the forced value, so nothing is
    // announced here.
    motion.applyDesktopSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
    EXPECT_TRUE(motion.reduceMotion());
    // Lifting the forced value uncovers the desktop's answer, animations on, which makes the
    // second announcement.
    MotionPreference::setForTesting(std::nullopt);
    EXPECT_FALSE(motion.reduceMotion());
    EXPECT_EQ(changed.values, (QList<bool>{true, false}));
}
