#pragma once

class QWidget;

// The stack of full pages a page lives in. The root window's navigator is one; shared elements
// reach it through this interface, so they never depend on the window that holds them.
class PageStack
{
public:
    virtual ~PageStack() = default;

    // The nearest stack among the widget's ancestors, or null.
    static PageStack *of(const QWidget *widget);
    // Whether the widget is itself a page of a stack (its parent is the stack).
    static bool holdsDirectly(const QWidget *widget);

    // Puts the page on top and shows it.
    virtual void push(QWidget *page) = 0;
    // Removes the top page (never the last one).
    virtual void pop() = 0;
    // Shows the page alone: every other page is removed and deleted.
    virtual void replaceAll(QWidget *page) = 0;
    // Puts the page in the place of `oldPage` (the top page when null) and deletes that one; pushes
    // it when the stack does not hold `oldPage`.
    virtual void replace(QWidget *page, QWidget *oldPage = nullptr) = 0;
    virtual QWidget *top() const = 0;
    // The place of the page from the bottom (0 is the first page), -1 when the stack does not hold it.
    virtual int placeOf(const QWidget *page) const = 0;
    // Takes the page out of the stack wherever it stands and deletes it.
    virtual void discard(QWidget *page) = 0;
};
