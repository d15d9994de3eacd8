#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

// The title bar of a full page pushed above another screen: a back button and the title. The back
// button is shown only while the page stands above another page of the navigator; pressing it
// emits backRequested().
class PageTitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit PageTitleBar(const QString &title, QWidget *page, QWidget *parent = nullptr);

    QPushButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }
    // Whether the page can be closed with the back button (it stands above another page).
    bool canGoBack() const;

Q_SIGNALS:
    void backRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_page;
    QPushButton *m_back;
    QLabel *m_title;
};

// A full page made of a title bar over a body. Back removes it from the navigator.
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

// Removes the page from its navigator when it stands above another page; false otherwise.
bool popPage(QWidget *page);
