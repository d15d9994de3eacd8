/*
 * Holds list widgets by id so that a redraw can reuse them. A property set on the widget marks it
 * as kept, and emptying a layout hides the marked ones and retires the others. The map holds
 * guarded pointers, so an entry whose widget was destroyed reads as null.
 */
#include "widgets/kept_widgets.h"

#include "widgets/common.h"

#include <QBoxLayout>
#include <QLayout>
#include <QSet>

void KeptWidgets::keep(qint64 id, QWidget *widget)
{
    // The mark travels with the widget, so the static layOut can tell kept ones without the map.
    widget->setProperty("keptWidget", true);
    m_widgets.insert(id, widget);
}

void KeptWidgets::detachFrom(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (widget->property("keptWidget").toBool())
                widget->hide();
            else
                retireWidget(widget);
        }
        // takeAt hands over the item; deleting it leaves its widget alive.
        delete item;
    }
}

void KeptWidgets::drop(qint64 id)
{
    // The entry goes first, so find no longer returns a widget being retired.
    if (QWidget *widget = m_widgets.take(id))
        retireWidget(widget);
}

void KeptWidgets::layOut(QBoxLayout *layout, const QList<QWidget *> &widgets)
{
    const QSet<QWidget *> wanted(widgets.cbegin(), widgets.cend());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget(); widget && !wanted.contains(widget)) {
            if (widget->property("keptWidget").toBool())
                widget->hide();
            else
                retireWidget(widget);
        }
        delete item;
    }
    for (QWidget *widget : widgets) {
        layout->addWidget(widget);
        if (widget->isHidden())
            widget->show();
    }
}

void KeptWidgets::clear(QLayout *layout)
{
    clearLayout(layout);
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets))
        retireWidget(widget);
    m_widgets.clear();
}
