/*
 * Checks that a label made by access_kit::latinLabel keeps its line left to right while its
 * alignment follows the page it stands in. Each test builds a small page with a direction, makes
 * the label on it, changes something (alignment, parent or page direction) and reads the side back
 * through one masking helper. Sides are compared with Qt::AlignAbsolute, because a plain left or
 * right is mirrored by Qt in a right-to-left widget.
 */
#include "screens/access/access_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Drops the vertical bits, so that a stored AlignVCenter does not upset the comparison, and keeps
// the absolute flag, so a side that Qt could still mirror does not pass for a fixed one.
Qt::Alignment side(const QLabel *label)
{
    return label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute);
}

// A Latin label keeps its line left to right, yet stands where its page puts it.
TEST(LatinLabel, StandsOnThePagesSideWhileItsLineRunsLeftToRight)
{
    struct Case
    {
        const char *name;
        Qt::LayoutDirection page;
        Qt::Alignment wanted; // 0: the label's own default, filling its column
        Qt::Alignment shown;
    };
    const Case cases[] = {
        {"filling a right-to-left column", Qt::RightToLeft, {}, Qt::AlignRight | Qt::AlignAbsolute},
        {"leading on a right-to-left page", Qt::RightToLeft, Qt::AlignLeading, Qt::AlignRight | Qt::AlignAbsolute},
        {"trailing on a right-to-left page", Qt::RightToLeft, Qt::AlignTrailing, Qt::AlignLeft | Qt::AlignAbsolute},
        {"filling a left-to-right column", Qt::LeftToRight, {}, Qt::AlignLeft | Qt::AlignAbsolute},
        {"trailing on a left-to-right page", Qt::LeftToRight, Qt::AlignTrailing, Qt::AlignRight | Qt::AlignAbsolute},
        {"centred", Qt::RightToLeft, Qt::AlignHCenter, Qt::AlignHCenter | Qt::AlignAbsolute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget page;
        page.setLayoutDirection(c.page);
        QLabel *label = access_kit::latinLabel(QStringLiteral("INV-000042"), &page);
        // A zero alignment is not passed on: calling setAlignment with it would test a caller's
        // choice instead of the label's untouched default.
        if (c.wanted)
            label->setAlignment(c.wanted | Qt::AlignVCenter);
        auto *row = new QHBoxLayout(&page);
        row->addWidget(label, 1);
        page.resize(400, 40);
        page.show();
        EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(side(label), c.shown);
        EXPECT_TRUE(label->alignment() & Qt::AlignVCenter);
    }
}

TEST(LatinLabel, FollowsThePageItIsMovedToAndThePageTurning)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto *column = new QWidget(&page);
    column->setLayoutDirection(Qt::LeftToRight);
    // Made on one widget, laid out in another: the one it stands in is its page.
    QLabel *label = access_kit::latinLabel(QStringLiteral("#12"), &page);
    EXPECT_EQ(side(label), Qt::AlignRight | Qt::AlignAbsolute);
    (new QHBoxLayout(column))->addWidget(label);
    // addWidget on the column's layout reparents the label from the right-to-left page to the
    // left-to-right column, so its side flips without a show.
    EXPECT_EQ(side(label), Qt::AlignLeft | Qt::AlignAbsolute);
    column->setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(side(label), Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight);
}

TEST(LatinLabel, AnAbsoluteSideTheCallerChoosesIsKept)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    QLabel *label = access_kit::latinLabel(QStringLiteral("MODULES"), &page);
    label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    page.show();
    // Turning the page both ways would move a side that follows the page; an explicit left with
    // AlignAbsolute has to survive both turns.
    page.setLayoutDirection(Qt::LeftToRight);
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(side(label), Qt::AlignLeft | Qt::AlignAbsolute);
}

TEST(LatinLabel, ATextWithRightToLeftWordsKeepsThePagesDirection)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    QLabel *label = access_kit::latinLabel(QStringLiteral("-250 دولار"), &page);
    EXPECT_EQ(label->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(side(label), Qt::AlignRight | Qt::AlignAbsolute);
}

} // namespace
