/*
 * Lays a title bar over a body that takes the remaining height, and closes a page only while it
 * stands above another on its PageStack.
 */
#include "widgets/full_page.h"

#include "widgets/page_stack.h"
#include "widgets/page_title_bar.h"

#include <QVBoxLayout>

FullPage::FullPage(const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent), m_bar(new PageTitleBar(title, this)), m_body(body)
{
    setObjectName(QStringLiteral("fullPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(body, 1);
}

bool standsAboveAnotherPage(const QWidget *page)
{
    const PageStack *stack = PageStack::of(page);
    // A page with no stack, or at place 0, gives false.
    return stack && stack->placeOf(page) > 0;
}

bool popPage(QWidget *page)
{
    if (!standsAboveAnotherPage(page))
        return false;
    // Not null here, since the check above needed a stack.
    PageStack *stack = PageStack::of(page);
    // pop() names no page, so one that isn't on top goes through discard().
    if (stack->top() == page)
        stack->pop();
    else
        stack->discard(page);
    return true;
}
