/*
 * Keeps pages as a stack whose last index is the top, and deletes removed pages through
 * deleteLater(), so a page may request its own removal.
 */
#include "app/navigator.h"

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) { }

Navigator *Navigator::of(const QWidget *widget)
{
    return dynamic_cast<Navigator *>(PageStack::of(widget));
}

void Navigator::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
}

void Navigator::pop()
{
    if (count() < 2)
        return;
    QWidget *page = top();
    removeWidget(page);
    page->deleteLater();
    setCurrentIndex(count() - 1);
}

void Navigator::discard(QWidget *page)
{
    if (indexOf(page) < 0)
        return;
    removeWidget(page);
    page->deleteLater();
}

void Navigator::replaceAll(QWidget *page)
{
    // Pushed first so the stack never becomes empty.
    push(page);
    while (count() > 1) {
        QWidget *old = widget(0);
        removeWidget(old);
        old->deleteLater();
    }
}

void Navigator::replace(QWidget *page, QWidget *oldPage)
{
    QWidget *old = oldPage ? oldPage : top();
    const int index = old ? indexOf(old) : -1;
    if (index < 0) {
        push(page);
        return;
    }
    // Insertion moves the old page up one; replacing B in A, B, C by X gives A, X, C with C shown.
    insertWidget(index, page);
    removeWidget(old);
    old->deleteLater();
    setCurrentIndex(count() - 1);
}
