#include "widgets/kept_widgets.h"

#include "widgets/common.h"

#include <QLayout>

void KeptWidgets::keep(qint64 id, QWidget *widget)
{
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
        delete item;
    }
}

void KeptWidgets::clear(QLayout *layout)
{
    clearLayout(layout);
    for (const QPointer<QWidget> &widget : std::as_const(m_widgets))
        retireWidget(widget);
    m_widgets.clear();
}
