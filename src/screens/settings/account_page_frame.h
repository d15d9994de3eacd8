#pragma once

#include <QString>
#include <QWidget>

class Text;
class QToolButton;

// A section page opened from the settings page as a full page of the application's navigator: a
// title bar with the translated title and a back button over the page's own body.
class AccountPageFrame : public QWidget
{
    Q_OBJECT

public:
    AccountPageFrame(const QString &title, QWidget *body, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }
    QToolButton *backButton() const { return m_back; }
    Text *titleText() const { return m_title; }

    // Removes the top page of the navigator that holds the widget.
    static void goBack(QWidget *page);

private:
    QWidget *m_body;
    QToolButton *m_back;
    Text *m_title;
};
