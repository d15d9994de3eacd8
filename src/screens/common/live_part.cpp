#include "screens/common/live_part.h"

#include "screens/common/form_ui.h"
#include "widgets/common.h"

#include <QHash>
#include <QBoxLayout>
#include <QLayout>
#include <QList>
#include <QVBoxLayout>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace live_part {

namespace {

class Part : public QObject
{
public:
    Part(QObject *widget, std::function<void()> show) : QObject(widget), m_show(std::move(show)) {}
    void show() { m_show(); }

private:
    std::function<void()> m_show;
};

} // namespace

void add(QObject *widget, std::function<void()> show)
{
    auto *part = new Part(widget, std::move(show));
    part->show();
}

void showAll(QObject *root)
{
    // A part may make its list anew and so delete the parts below it: those are skipped.
    QList<QPointer<Part>> parts;
    for (QObject *child : root->findChildren<QObject *>()) {
        if (auto *part = dynamic_cast<Part *>(child))
            parts.append(part);
    }
    for (const QPointer<Part> &part : std::as_const(parts)) {
        if (part)
            part->show();
    }
}

namespace {

// The key an item goes by: its own, or for a key given before, that key and the item's place
// among those that share it.
QString distinctKey(QHash<QString, int> &seen, const QString &key)
{
    const int repeat = seen[key]++;
    return repeat ? key + QLatin1Char('#') + QString::number(repeat) : key;
}

// Keeps the widgets of the box's layout following `items()`, after `empty` when there is one.
void follow(QWidget *box, std::function<QList<Item>()> items, QWidget *empty)
{
    struct Made
    {
        QVariant value;
        QPointer<QWidget> widget;
    };
    auto made = std::make_shared<QHash<QString, Made>>();
    add(box, [box, empty, items = std::move(items), made] {
        QLayout *layout = box->layout();
        QHash<QString, Made> next;
        QList<QWidget *> order;
        QHash<QString, int> seen;
        for (const Item &item : items()) {
            const QString key = distinctKey(seen, item.key);
            Made kept = made->take(key);
            if (!kept.widget || kept.value != item.value) {
                if (kept.widget) {
                    layout->removeWidget(kept.widget);
                    retireWidget(kept.widget);
                }
                kept = {item.value, item.make()};
                kept.widget->setParent(box);
            }
            order.append(kept.widget);
            next.insert(key, kept);
        }
        for (const Made &gone : std::as_const(*made)) {
            if (gone.widget) {
                layout->removeWidget(gone.widget);
                retireWidget(gone.widget);
            }
        }
        *made = std::move(next);
        // The widgets stand in the items' order, after the empty box.
        const int first = empty ? 1 : 0;
        auto *column = qobject_cast<QBoxLayout *>(layout);
        bool inOrder = true;
        for (int i = 0; i < order.size(); ++i) {
            if (layout->indexOf(order[i]) == first + i)
                continue;
            if (column) {
                column->removeWidget(order[i]);
                column->insertWidget(first + i, order[i]);
            }
            inOrder = false;
        }
        if (!inOrder && !column) {
            for (QWidget *widget : std::as_const(order))
                layout->removeWidget(widget);
            for (QWidget *widget : std::as_const(order))
                layout->addWidget(widget);
        }
        for (QWidget *widget : std::as_const(order))
            widget->show();
        if (empty)
            empty->setVisible(order.isEmpty());
    });
}

// The items of a row list: one card a row, never made anew for a new value of its row, which is
// written into the row the card holds instead.
std::function<QList<Item>()> heldRows(std::function<Rows()> rows, RowCard card, RowKey key)
{
    auto held = std::make_shared<QHash<QString, std::shared_ptr<Row>>>();
    return [held, rows = std::move(rows), card = std::move(card), key = std::move(key)] {
        QHash<QString, std::shared_ptr<Row>> next;
        QList<Item> items;
        QHash<QString, int> seen;
        for (const Row &row : rows()) {
            const QString base = key ? key(row) : row.value(QStringLiteral("id")).toString();
            // The list names a key read twice as this does: the same row holds the same card.
            const QString name = distinctKey(seen, base);
            std::shared_ptr<Row> kept = held->take(name);
            if (kept)
                *kept = row;
            else
                kept = std::make_shared<Row>(row);
            next.insert(name, kept);
            items.append({base, QVariant(), [card, kept] { return card(kept); }});
        }
        *held = std::move(next);
        return items;
    };
}

} // namespace

QWidget *list(std::function<QList<Item>()> items, int spacing, QWidget *empty)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    if (empty)
        column->addWidget(empty);
    follow(box, std::move(items), empty);
    return box;
}

QWidget *rowColumn(std::function<Rows()> rows, RowCard card, QWidget *empty, int spacing, RowKey key)
{
    return list(heldRows(std::move(rows), std::move(card), std::move(key)), spacing, empty);
}

QWidget *rowFlow(std::function<Rows()> rows, RowCard card, RowKey key)
{
    auto *box = new form_ui::FlowRow;
    follow(box, heldRows(std::move(rows), std::move(card), std::move(key)), nullptr);
    return box;
}

void setSheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace live_part
