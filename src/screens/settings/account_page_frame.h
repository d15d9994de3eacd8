#pragma once

#include <QString>
#include <QWidget>

class PageTitleBar;

// A section page opened from the settings page as a full page of the application's navigator: the
// standard title bar with the translated title and the back button, over the page's own body.
class AccountPageFrame : public QWidget
{
    Q_OBJECT

public:
    AccountPageFrame(const QString &title, QWidget *body, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    PageTitleBar *titleBar() const { return m_bar; }

private:
    QWidget *m_body;
    PageTitleBar *m_bar;
};
