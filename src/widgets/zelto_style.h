#pragma once

#include <QProxyStyle>

// The program's style: the platform style, except that a push button with an icon and a text on
// a right-to-left page draws its icon beside its text, as on a left-to-right page. Qt's push
// button right-aligns its text in the room beside the icon, and a right-to-left painter turns that
// into left: on a button wider than its label the two end up at opposite ends.
class ZeltoStyle : public QProxyStyle
{
public:
    ZeltoStyle();

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // Puts the style on the application once; a style sheet set on it keeps working over it.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
