#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLayout;

// Widgets of a list kept by record id across redraws: a redraw takes them out of the layout (hidden,
// kept) and puts back the ones it shows; widgets not kept are retired.
class KeptWidgets
{
public:
    QWidget *find(qint64 id) const { return m_widgets.value(id); }
    void keep(qint64 id, QWidget *widget);
    // Empties the layout, keeping the kept widgets hidden for the next redraw.
    void detachFrom(QLayout *layout);
    // Empties the layout and retires every kept widget too.
    void clear(QLayout *layout);
    // Retires the kept widget of that id, if any, so that the next redraw makes it anew.
    void drop(qint64 id);

    // Puts these widgets in the layout, in order: kept widgets that stay are neither hidden nor
    // shown again, kept ones left out are hidden, and other widgets left out are retired.
    static void layOut(QBoxLayout *layout, const QList<QWidget *> &widgets);

private:
    QHash<qint64, QPointer<QWidget>> m_widgets;
};
