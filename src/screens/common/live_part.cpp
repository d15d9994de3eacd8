#include "screens/common/live_part.h"

#include <QList>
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

void setSheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace live_part
