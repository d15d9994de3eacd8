/*
 * Checks that icons asked for in the accent gold stay visible on push buttons, tool buttons and
 * tabs, in the light and the dark theme. A case sets the theme for the whole application, builds a
 * host widget, gives its controls icons through the shared helpers or the purchasing kit, and
 * expects an empty list from iconFaults. Style, band background and checked state change after the
 * icon is set, because the icon has to suit the final look. Where it matters whether an icon was
 * replaced or kept, cache keys are compared.
 */
#include "core/theme/zelto_theme.h"
#include "screens/suppliers/purchasing_kit.h"
#include "support/screen_checks.h"
#include "widgets/icon.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A button given a gold icon by the shared helper, in the look each case asks for.
struct Look
{
    const char *name;
    QString theme;
    // The word tool is a mark and no style sheet: it makes the button a QToolButton and is not
    // passed to setStyleSheet.
    QString style; // the button's own style sheet
    bool flat;
    bool checkable;
    QString band{}; // the background of the band the button sits in, when not the page
};

// Style sheet and palette belong to the application and outlive a test, so they are saved when the
// fixture is built and put back when it goes; otherwise the last theme set would carry over into
// later tests. The layout direction is not saved but set to left to right. The initializers read
// qApp, so the application must exist first.
class ButtonIconTest : public ::testing::Test
{
protected:
    ButtonIconTest() : m_sheet(qApp->styleSheet()), m_palette(QApplication::palette()) {}
    ~ButtonIconTest() override
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

private:
    QString m_sheet;
    QPalette m_palette;
};

// Puts each fault on its own line for the failure message.
QString faultsText(const QStringList &faults)
{
    return faults.join(QLatin1Char('\n'));
}

TEST_F(ButtonIconTest, AGoldIconStaysVisibleOnEveryKindOfButton)
{
    const Look looks[] = {
        {"accent fill, light", QStringLiteral("light"), {}, false, false},
        {"accent fill, dark", QStringLiteral("dark"), {}, false, false},
        {"flat, light", QStringLiteral("light"), {}, true, false},
        {"flat, dark", QStringLiteral("dark"), {}, true, false},
        {"own gold fill", QStringLiteral("light"), QStringLiteral("QPushButton { background: #D8A33E; color: #071019; }"), false, false},
        {"own red fill", QStringLiteral("dark"), QStringLiteral("QPushButton { background: #B3261E; color: white; }"), false, false},
        {"transparent text button", QStringLiteral("light"), QStringLiteral("QPushButton { background: transparent; }"), false, false},
        {"checkable chip, light", QStringLiteral("light"), {}, false, true},
        {"checkable chip, dark", QStringLiteral("dark"), {}, false, true},
        // A dark header band on the light page: the page's deep gold would sink into it.
        {"flat on a dark band", QStringLiteral("light"), {}, true, false, QStringLiteral("#111B2B")},
        {"flat on a light band", QStringLiteral("dark"), {}, true, false, QStringLiteral("#FFF8EA")},
        {"tool button on a dark band", QStringLiteral("light"), QStringLiteral("tool"), false, false, QStringLiteral("#111B2B")},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        // Comes before the widgets are built, so they start out in this case's theme.
        applyInterfaceLanguage(QStringLiteral("en"), look.theme);
        QWidget host;
        host.resize(320, 120);
        auto *column = new QVBoxLayout(&host);
        auto *band = new QFrame(&host);
        band->setObjectName(QStringLiteral("band"));
        column->addWidget(band);
        auto *row = new QVBoxLayout(band);
        QAbstractButton *button = nullptr;
        if (look.style == QLatin1String("tool")) {
            button = new QToolButton(band);
        } else {
            auto *push = new QPushButton(QStringLiteral("New purchase"), band);
            // setFlat belongs to QPushButton, so it is called before the pointer is kept as the
            // common base class.
            push->setFlat(look.flat);
            button = push;
        }
        button->setObjectName(QStringLiteral("probe"));
        button->setCheckable(look.checkable);
        // The order matters: the button's style and the band's background follow later, so an icon
        // colored once for the ground it has now could sink into the one it ends up on.
        icons::setButtonIcon(button, icons::glyph::add, ZeltoColors::accent, 20);
        if (look.style != QLatin1String("tool"))
            button->setStyleSheet(look.style); // a style set after the icon counts as well
        row->addWidget(button);
        // The selector names the frame, so the background stays on the band and does not cascade
        // to the button inside it.
        if (!look.band.isEmpty()) // set last, as pages often do
            band->setStyleSheet(QStringLiteral("QFrame#band { background: %1; border-radius: 16px; }").arg(look.band));
        EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
        // A checked button may be drawn on another fill, so the same icon is examined again in
        // that state.
        if (look.checkable) {
            button->setChecked(true);
            EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
        }
    }
}

TEST_F(ButtonIconTest, AGoldTabIconStaysVisibleOnEveryTabInBothThemes)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        applyInterfaceLanguage(QStringLiteral("en"), theme);
        QWidget host;
        host.resize(520, 300);
        auto *column = new QVBoxLayout(&host);
        auto *tabs = new QTabWidget(&host);
        tabs->setObjectName(QStringLiteral("probe"));
        // addTab returns the new tab's index, which setTabIcon needs, and the tab widget takes
        // ownership of the empty page.
        for (const char *name : {"Tickets", "Workshop", "Team"})
            icons::setTabIcon(tabs, tabs->addTab(new QWidget, QString::fromLatin1(name)), icons::glyph::add, ZeltoColors::accent);
        column->addWidget(tabs);
        // The first tab added becomes the current one, so this looks at Tickets chosen and the
        // other two not; index 2 then makes Team the chosen tab.
        EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
        tabs->setCurrentIndex(2); // the chosen tab draws its own shape
        EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
    }
}

TEST_F(ButtonIconTest, TheIconFollowsAThemeChange)
{
    applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("light"));
    QWidget host;
    host.resize(320, 120);
    auto *column = new QVBoxLayout(&host);
    auto *flat = new QPushButton(QStringLiteral("Refresh"), &host);
    flat->setFlat(true);
    icons::setButtonIcon(flat, icons::glyph::refresh, ZeltoColors::accent, 20);
    column->addWidget(flat);
    ASSERT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
    // Copies of a QIcon share their cache key, so a different key later shows that the button
    // holds another icon.
    const qint64 light = flat->icon().cacheKey();

    applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("dark"));
    // Lets posted events run, so that a recoloring left to the event loop is done before the key
    // is read.
    QApplication::processEvents();
    EXPECT_NE(flat->icon().cacheKey(), light); // the deep gold of the light page gives way to the accent
    EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
}

TEST_F(ButtonIconTest, AnIconSetLaterByOtherCodeIsKept)
{
    applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("light"));
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *button = new QPushButton(QStringLiteral("Save"), &host);
    column->addWidget(button);
    icons::setButtonIcon(button, icons::glyph::add, ZeltoColors::accent, 20);
    // Plays the part of other code: the icon is made apart from the button and put on with
    // setIcon, without going through setButtonIcon.
    const QIcon own = icons::icon(icons::glyph::check, ZeltoColors::inkOnAccent, 20);
    button->setIcon(own);
    host.show();
    // Showing and restyling the button are occasions on which its icon could be colored anew;
    // afterwards the key must still be that of own.
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2EB86C; }"));
    QApplication::processEvents();
    EXPECT_EQ(button->icon().cacheKey(), own.cacheKey());

    // Asking the helper again takes the button back.
    icons::setButtonIcon(button, icons::glyph::add, ZeltoColors::accent, 20);
    EXPECT_NE(button->icon().cacheKey(), own.cacheKey());
    EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
}

TEST_F(ButtonIconTest, KitButtonsShowTheirIconsFilledOrNot)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        applyInterfaceLanguage(QStringLiteral("en"), theme);
        QWidget host;
        host.resize(360, 200);
        auto *column = new QVBoxLayout(&host);
        // Not filled by the kit: the application's accent fill is what it sits on.
        column->addWidget(purchasing_kit::button(QStringLiteral("کڕینی نوێ"), &host, "plain", purchasing_kit::glyph::cart));
        // This call and the next pass true where the first passes nothing, and the last adds kRed,
        // so one check covers the icon on three different grounds.
        column->addWidget(purchasing_kit::button(QStringLiteral("پاشەکەوت"), &host, "filled", purchasing_kit::glyph::save, true));
        column->addWidget(purchasing_kit::button(QStringLiteral("سڕینەوە"), &host, "red", purchasing_kit::glyph::remove, true,
                                                 purchasing_kit::kRed));
        EXPECT_TRUE(screenChecks::iconFaults(&host).isEmpty()) << faultsText(screenChecks::iconFaults(&host)).toStdString();
    }
}

} // namespace
