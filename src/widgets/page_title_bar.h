#pragma once

#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The title bar of a full page pushed on the navigator: a back button that removes the page, the
// title and trailing action buttons.
class PageTitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit PageTitleBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Adds an icon button at the end; returns it.
    QToolButton *addAction(char16_t glyph, const QString &toolTip, std::function<void()> onTap);
    QToolButton *backButton() const { return m_back; }

private:
    QToolButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_actions;
};
