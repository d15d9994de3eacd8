#include "widgets/sections_in_turns.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A column of five sections, the first one at once, closed on a turn of a running event loop as
// the program's first window is; `inner` runs on the turn after, inside that loop.
struct Column
{
    QWidget page;
    QVBoxLayout *layout = new QVBoxLayout(&page);
    SectionsInTurns sections{&page};
    int made = 0;

    void closeInLoop(const std::function<void()> &inner)
    {
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&] {
            sections.start(layout, PageBuild::FirstScreenFirst, 1);
            for (int i = 0; i < 5; ++i) {
                sections.add(4, [this] {
                    ++made;
                    return new QLabel(QStringLiteral("section"));
                });
            }
            sections.close([&outer] { outer.quit(); });
            QTimer::singleShot(0, &outer, inner);
        });
        QTimer::singleShot(5000, &outer, &QEventLoop::quit);
        outer.exec();
    }
};

TEST(SectionsInTurns, AnInnerEventLoopMakesNoSectionAndTheOuterOneMakesThemAfterIt)
{
    Column column;
    int madeInside = -1;
    column.closeInLoop([&] {
        // A short wait of its own, as a keychain job's or a dialog's loop.
        QEventLoop inner;
        QTimer::singleShot(60, &inner, &QEventLoop::quit);
        const int before = column.made;
        inner.exec();
        madeInside = column.made - before;
    });
    EXPECT_EQ(madeInside, 0);
    EXPECT_EQ(column.made, 5);
    EXPECT_FALSE(column.sections.due());
}

TEST(SectionsInTurns, FinishMakesEverySectionEvenInsideAnInnerEventLoop)
{
    Column column;
    column.closeInLoop([&] {
        QEventLoop inner;
        QTimer::singleShot(0, &inner, [&] {
            column.sections.finish();
            inner.quit();
        });
        inner.exec();
    });
    EXPECT_EQ(column.made, 5);
    EXPECT_FALSE(column.sections.due());
}

} // namespace
