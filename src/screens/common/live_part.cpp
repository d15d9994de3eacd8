#include "screens/common/live_part.h"

#include "widgets/common.h"

#include <QHash>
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

QWidget *list(std::function<QList<Item>()> items, int spacing)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    struct Made
    {
        QVariant value;
        QPointer<QWidget> widget;
    };
    auto made = std::make_shared<QHash<QString, Made>>();
    add(holder, [holder, column, items = std::move(items), made] {
        QHash<QString, Made> next;
        QList<QWidget *> order;
        for (const Item &item : items()) {
            QString key = item.key;
            while (next.contains(key))
                key += QLatin1Char('+');
            Made kept = made->take(key);
            if (!kept.widget || kept.value != item.value) {
                if (kept.widget)
                    retireWidget(kept.widget);
                kept = {item.value, item.make()};
                kept.widget->setParent(holder);
            }
            order.append(kept.widget);
            next.insert(key, kept);
        }
        for (const Made &gone : std::as_const(*made)) {
            if (gone.widget) {
                column->removeWidget(gone.widget);
                retireWidget(gone.widget);
            }
        }
        *made = std::move(next);
        for (int i = 0; i < order.size(); ++i) {
            if (column->indexOf(order[i]) != i) {
                column->removeWidget(order[i]);
                column->insertWidget(i, order[i]);
            }
            order[i]->show();
        }
    });
    return holder;
}

void setSheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace live_part
