#include "widgets/zelto_style.h"

#include "widgets/text.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <typeinfo>

namespace {

// A push button that Qt's push button paints: any other subclass may paint itself and is left alone.
QPushButton *plainButton(QObject *object)
{
    auto *button = qobject_cast<QPushButton *>(object);
    if (!button)
        return nullptr;
    const std::type_info &type = typeid(*button);
    return type == typeid(QPushButton) || type == typeid(TextButton) ? button : nullptr;
}

} // namespace

ZeltoStyle::ZeltoStyle() : QProxyStyle(QApplication::style() ? QApplication::style()->name() : QString()) {}

void ZeltoStyle::install()
{
    static QPointer<QStyle> installed;
    if (installed)
        return;
    installed = new ZeltoStyle;
    QApplication::setStyle(installed);
}

void ZeltoStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (plainButton(widget))
        widget->installEventFilter(this);
}

void ZeltoStyle::unpolish(QWidget *widget)
{
    if (plainButton(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

// Paints a right-to-left push button with its label laid out right to left but drawn by a
// left-to-right painter, so that the text keeps the alignment the style gives it, next to the icon.
// The widget's own style draws it, so a style sheet on the button still applies.
bool ZeltoStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QProxyStyle::eventFilter(watched, event);
    QPushButton *button = plainButton(watched);
    if (!button || button->layoutDirection() != Qt::RightToLeft || button->icon().isNull() || button->text().isEmpty())
        return QProxyStyle::eventFilter(watched, event);
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = QStyleOptionButton::None;
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (button->menu())
        option.features |= QStyleOptionButton::HasMenu;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->isDown())
        option.state |= QStyle::State_Sunken;
    if (button->isChecked())
        option.state |= QStyle::State_On;
    if (!button->isFlat() && !button->isDown())
        option.state |= QStyle::State_Raised;
    // A right-to-left isolate keeps the words in their order under the left-to-right painter, a
    // Latin word at either end ("PDF ـی …") included.
    option.text = QChar(0x2067) + button->text() + QChar(0x2069);
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStylePainter painter(button);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawControl(QStyle::CE_PushButton, option);
    return true;
}
