#pragma once

#include "widgets/page_stack.h"

#include <QStackedWidget>

// The page stack of the root application. Pages are pushed on top; the top page is the one shown.
// A page finds the stack it lives in with Navigator::of(this).
class Navigator : public QStackedWidget, public PageStack
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);

    // The navigator that holds the widget, or null.
    static Navigator *of(const QWidget *widget);

    void push(QWidget *page) override;
    void pop() override;
    void replaceAll(QWidget *page) override;
    void replace(QWidget *page, QWidget *oldPage = nullptr) override;
    QWidget *top() const override { return count() > 0 ? widget(count() - 1) : nullptr; }
    int placeOf(const QWidget *page) const override { return indexOf(page); }
    void discard(QWidget *page) override;
};
