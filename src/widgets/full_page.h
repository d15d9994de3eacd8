#pragma once

#include <QString>
#include <QWidget>

class PageTitleBar;

// A full page made of a title bar over a body, pushed on the navigator above another screen; the
// title bar's back button removes it again.
class FullPage : public QWidget
{
    Q_OBJECT

public:
    FullPage(const QString &title, QWidget *body, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    PageTitleBar *titleBar() const { return m_bar; }

private:
    PageTitleBar *m_bar;
    QWidget *m_body;
};

// Whether the page stands on its navigator above another page (so it can be closed).
bool standsAboveAnotherPage(const QWidget *page);
// Removes the page from its navigator when it stands above another page; false otherwise.
bool popPage(QWidget *page);
