/*
 * Checks how a page finds the stack it stands on and how it leaves it, through popPage() or its
 * back button. The small stack used here keeps its order in QStackedWidget's indexes, the last
 * being the top. Discarded pages leave at once but are deleted later.
 */
#include "widgets/full_page.h"
#include "widgets/page_stack.h"
#include "widgets/page_title_bar.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A stack of pages of the widgets' own, so that they are tried without the application's window.
class PlainStack : public QStackedWidget, public PageStack
{
public:
    void push(QWidget *page) override
    {
        addWidget(page);
        setCurrentWidget(page);
    }
    void pop() override
    {
        // The last page stays, so the stack does not become empty by going back.
        if (count() < 2)
            return;
        discard(top());
        setCurrentIndex(count() - 1);
    }
    void replaceAll(QWidget *page) override
    {
        // Pushing first puts the new page at the end; removing index 0 until one is left then
        // spares it.
        push(page);
        while (count() > 1)
            discard(widget(0));
    }
    void replace(QWidget *page, QWidget *oldPage) override
    {
        QWidget *old = oldPage ? oldPage : top();
        // With the old page at 1, the new one takes 1 and the old one moves to 2 before it goes.
        insertWidget(indexOf(old), page);
        discard(old);
    }
    QWidget *top() const override { return count() > 0 ? widget(count() - 1) : nullptr; }
    int placeOf(const QWidget *page) const override { return indexOf(page); }
    void discard(QWidget *page) override
    {
        removeWidget(page);
        // Deferred, so a page can be discarded from within its own button's click.
        page->deleteLater();
    }
};

FullPage *page(const QString &title)
{
    return new FullPage(title, new QLabel(title));
}

} // namespace

TEST(PageStack, APageFindsTheStackItStandsOnThroughAnyDepth)
{
    PlainStack stack;
    FullPage *first = page(QStringLiteral("first"));
    stack.push(first);
    EXPECT_EQ(PageStack::of(first), &stack);
    EXPECT_EQ(PageStack::of(first->body()), &stack);
    EXPECT_EQ(PageStack::of(&stack), nullptr);
    QWidget loose;
    EXPECT_EQ(PageStack::of(&loose), nullptr);
    EXPECT_EQ(PageStack::of(nullptr), nullptr);
}

TEST(PageStack, TheBackButtonAndPopPageRemoveOnlyPagesAboveAnother)
{
    PlainStack stack;
    FullPage *first = page(QStringLiteral("first"));
    FullPage *second = page(QStringLiteral("second"));
    FullPage *third = page(QStringLiteral("third"));
    stack.push(first);
    stack.push(second);
    stack.push(third);

    EXPECT_FALSE(standsAboveAnotherPage(first));
    EXPECT_FALSE(popPage(first)); // the last page stays
    EXPECT_TRUE(standsAboveAnotherPage(second));

    // A page below the top leaves without moving what is shown.
    QPointer<QWidget> middle(second);
    EXPECT_TRUE(popPage(second));
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.top(), third);
    // Runs the deletions queued by deleteLater(), as no event loop is running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(middle.isNull());

    QTest::mouseClick(third->titleBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.currentWidget(), first);
    QTest::mouseClick(first->titleBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(stack.count(), 1);
}
