/*
 * Looks up the page stack around a widget through its parents, with dynamic_cast because PageStack
 * is no QObject.
 */
#include "widgets/page_stack.h"

#include <QWidget>

PageStack *PageStack::of(const QWidget *widget)
{
    for (QWidget *current = widget ? widget->parentWidget() : nullptr; current;
         current = current->parentWidget()) {
        if (auto *stack = dynamic_cast<PageStack *>(current))
            return stack;
    }
    return nullptr;
}

bool PageStack::holdsDirectly(const QWidget *widget)
{
    return widget && dynamic_cast<const PageStack *>(widget->parentWidget()) != nullptr;
}
