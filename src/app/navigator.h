#pragma once

#include <QStackedWidget>

// The page stack of the root application. Pages are pushed on top; the top page is the one shown.
// A page finds the stack it lives in with Navigator::of(this).
class Navigator : public QStackedWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);

    // The navigator that holds the widget, or null.
    static Navigator *of(const QWidget *widget);

    void push(QWidget *page);
    // Removes the top page (never the last one).
    void pop();
    // Shows the page alone: every other page is removed and deleted.
    void replaceAll(QWidget *page);
    // Replaces the given page (or the top one) by a new one.
    void replace(QWidget *page, QWidget *oldPage = nullptr);
    QWidget *top() const { return count() > 0 ? widget(count() - 1) : nullptr; }
};
