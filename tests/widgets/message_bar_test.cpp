/*
 * Checks the message shown over a window, page or dialog: its wording, colours, time, buttons, and
 * its fate when the page below it is switched or closed. The static show functions return the bar,
 * and since one bar serves a window, a later message can come back on the same pointer. Time is
 * judged by the stored duration and by whether the timer runs, so no test waits for seconds to
 * pass. Events are processed after page changes and before geometry is compared, so that pending
 * work is done when the bar is read.
 */
#include "widgets/message_bar.h"

#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Returns the first QTimer found below the bar. The callers use the result without a null check,
// so the bar has to own a timer even when it is not running, and a second timer would make the
// choice ambiguous.
QTimer *timerOf(MessageBar *bar)
{
    return bar->findChild<QTimer *>();
}

// A window holding two pages in a stack, the first one shown.
struct TwoPages
{
    // Declared before the stack, whose initialiser takes its address as parent. The two pages
    // start without a parent and are owned by the stack once added to it.
    QWidget window;
    QStackedWidget *stack = new QStackedWidget(&window);
    QWidget *first = new QWidget;
    QWidget *second = new QWidget;

    TwoPages()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(stack);
        stack->addWidget(first);
        stack->addWidget(second);
        window.resize(700, 500);
        // Shown already here, because a page that is not on screen displays no message.
        window.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST(MessageBar, ATextIsTranslatedWithoutItsKindPrefixAndOneBarServesTheWindow)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    MessageBar *bar = MessageBar::show(&window, QStringLiteral("Bad state: Language pack is not ready."), true);
    ASSERT_NE(bar, nullptr);
    // The expected text goes through the same translation, so the check holds in whatever language
    // is active; only the "Bad state: " prefix has to be gone.
    EXPECT_EQ(bar->text(), ZeltoI18n::translate(QStringLiteral("Language pack is not ready.")));
    EXPECT_TRUE(bar->isVisible());
    // showRaw() leaves the text as given, so here even a prefix of the same kind stays.
    MessageBar *again = MessageBar::showRaw(&window, QStringLiteral("FormatException: kept"));
    EXPECT_EQ(again, bar) << "one bar per window";
    EXPECT_EQ(again->text(), QStringLiteral("FormatException: kept"));
    EXPECT_EQ(MessageBar::current(&window), bar);
}

TEST(MessageBar, EachToneHasItsColourAndTheStandardTime)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    // The plain colour depends on the theme, read once as the table is built; the success and
    // error colours are the same in both themes.
    const struct {
        MessageBar::Tone tone;
        QColor background;
    } cases[] = {{MessageBar::Tone::success, QColor(0x35, 0xC9, 0x78)},
                 {MessageBar::Tone::error, QColor(0xFF, 0x62, 0x6B)},
                 {MessageBar::Tone::plain, isLightTheme ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x11, 0x1C, 0x27)}};
    // All three looks go to one window, so each has to replace the colour left by the look before
    // it.
    for (const auto &c : cases) {
        MessageBar::Look look;
        look.tone = c.tone;
        MessageBar *bar = MessageBar::showRaw(&window, QStringLiteral("a message long enough to have been given more time "
                                                                      "by a rule that counted its letters"),
                                              look);
        EXPECT_EQ(bar->background(), c.background) << int(c.tone);
        EXPECT_EQ(bar->durationMs(), 4000) << int(c.tone);
        EXPECT_TRUE(timerOf(bar)->isActive());
        EXPECT_EQ(bar->actionButton(), nullptr);
    }
    EXPECT_EQ(MessageBar::success(&window, QStringLiteral("done"))->tone(), MessageBar::Tone::success);
    // The boolean form is a shorthand: true gives the error tone.
    EXPECT_EQ(MessageBar::showRaw(&window, QStringLiteral("failed"), true)->tone(), MessageBar::Tone::error);
    // A page's own time and its own ink.
    MessageBar::Look look;
    look.durationMs = 6000;
    look.ink = Qt::white;
    MessageBar *bar = MessageBar::showRaw(&window, QStringLiteral("kept longer"), look);
    EXPECT_EQ(bar->durationMs(), 6000);
    EXPECT_EQ(bar->ink(), QColor(Qt::white));
}

TEST(MessageBar, TheBarGoesWithItsPageWhenAnotherIsShown)
{
    TwoPages pages;
    MessageBar *bar = MessageBar::showRaw(pages.first, QStringLiteral("saved"));
    ASSERT_TRUE(bar->isVisible());
    pages.stack->setCurrentWidget(pages.second);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << "a message does not cover the page shown next";
    // The timer is stopped along with the hiding, so nothing of the old message is left to run
    // out.
    EXPECT_FALSE(timerOf(bar)->isActive());
    pages.stack->setCurrentWidget(pages.first);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << "nor comes back with its page";

    // A page that is not on screen shows no message, though its text is kept, and it leaves the
    // message of the page on screen as it is.
    MessageBar::showRaw(pages.first, QStringLiteral("on screen"));
    // The second page is the hidden one at this point, so its text can be read back through
    // lastText() only, while current() still gives the first page's bar.
    MessageBar::showRaw(pages.second, QStringLiteral("late answer"));
    ASSERT_NE(MessageBar::current(pages.first), nullptr);
    EXPECT_EQ(MessageBar::current(pages.first)->text(), QStringLiteral("on screen"));
    EXPECT_EQ(MessageBar::lastText(pages.second), QStringLiteral("late answer"));
}

TEST(MessageBar, APageThatClosesAsItSpeaksLeavesItsMessageForItsTime)
{
    TwoPages pages;
    pages.stack->setCurrentWidget(pages.second);
    QApplication::processEvents();
    MessageBar *bar = MessageBar::showRaw(pages.second, QStringLiteral("the receipt correction was saved"));
    // Unlike the switch in the test before, the page leaves the stack for good. The first page
    // becomes current, and the bar has to stay up over it.
    pages.stack->removeWidget(pages.second);
    pages.second->deleteLater();
    QApplication::processEvents();
    EXPECT_TRUE(bar->isVisible()) << "the page below is told";
    EXPECT_TRUE(timerOf(bar)->isActive()) << "and the time runs";

    // A message whose action belongs to the page that closed goes with it.
    auto *third = new QWidget;
    pages.stack->addWidget(third);
    pages.stack->setCurrentWidget(third);
    QApplication::processEvents();
    int ran = 0;
    MessageBar::Look waits;
    // Together with an action, 0 means no time limit: the bar waits until it is used or closed.
    waits.durationMs = 0;
    bar = MessageBar::showRaw(third, QStringLiteral("debt added"), waits, {QStringLiteral("Suppliers"), [&] { ++ran; }});
    pages.stack->removeWidget(third);
    third->deleteLater();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    // Going away with its page is not a click, so the action has not run.
    EXPECT_EQ(ran, 0);
}

TEST(MessageBar, AnActionRunsOnceAndABarWithoutTimeCanBeClosed)
{
    TwoPages pages;
    int ran = 0;
    MessageBar::Look waits;
    waits.durationMs = 0;
    MessageBar *bar = MessageBar::showRaw(pages.first, QStringLiteral("Purchase PUR-1 recorded • 12,000 IQD added as debt of Azad"),
                                          waits, {QStringLiteral("Supplier debt"), [&] { ++ran; }});
    ASSERT_NE(bar->actionButton(), nullptr);
    EXPECT_EQ(bar->durationMs(), 0);
    EXPECT_FALSE(timerOf(bar)->isActive()) << "it waits for its action";
    QApplication::processEvents();
    auto *label = bar->findChild<QWidget *>(QStringLiteral("messageBarText"));
    ASSERT_NE(label, nullptr);
    // geometry() is relative to the parent widget, so this comparison is meaningful only while the
    // text and the button share one parent.
    EXPECT_FALSE(label->geometry().intersects(bar->actionButton()->geometry())) << "the button keeps clear of the text";
    bar->actionButton()->click();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(bar->isVisible());

    bar = MessageBar::showRaw(pages.first, QStringLiteral("again"), waits, {QStringLiteral("Open"), [&] { ++ran; }});
    auto *close = bar->findChild<QToolButton *>(QStringLiteral("messageBarClose"));
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->isVisible());
    close->click();
    EXPECT_FALSE(bar->isVisible());
    // The count is still the 1 from the first bar: closing dismisses the message without running
    // its action.
    EXPECT_EQ(ran, 1);

    // Without an action no bar stays for good: a time of 0 is the standard time.
    bar = MessageBar::showRaw(pages.first, QStringLiteral("no action"), waits);
    EXPECT_EQ(bar->durationMs(), 4000);
    EXPECT_TRUE(timerOf(bar)->isActive());
    // The close button is found by name even while hidden, so it has to exist on a bar without an
    // action too.
    EXPECT_FALSE(bar->findChild<QToolButton *>(QStringLiteral("messageBarClose"))->isVisible());
}

TEST(MessageBar, OverADialogTheBarKeepsClearOfItsButtons)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    QDialog dialog(&window);
    auto *column = new QVBoxLayout(&dialog);
    // The stretch pushes the buttons to the lower edge of the dialog, where a bar laid along that
    // edge would cover them.
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    auto *save = new QPushButton(QStringLiteral("Save"), &dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    dialog.resize(520, 360);
    dialog.show();
    QApplication::processEvents();
    MessageBar *bar = MessageBar::showRaw(&dialog, QStringLiteral("The operation was not completed: a long refusal that wraps "
                                                                  "over more than one line of the bar"),
                                          true);
    ASSERT_TRUE(bar->isVisible());
    // Each button's rectangle is mapped into the dialog's coordinates, so that it can be compared
    // with the geometry of a bar lying directly on the dialog.
    for (QPushButton *button : {cancel, save})
        EXPECT_FALSE(bar->geometry().intersects(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())))
            << button->text().toStdString();
    // Making room for the buttons must not push the bar, grown by its wrapped lines, out over the
    // top edge.
    EXPECT_GE(bar->geometry().top(), 0);
}
