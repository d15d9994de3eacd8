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
