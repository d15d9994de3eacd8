#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

// A page made once and shown anew in place: each part of it that depends on the language, the
// theme or the page's values has a function that draws that part into its widgets. The function
// runs at once and again whenever showLiveParts() is called on a widget above it; it goes with its
// widget.
namespace live_part {

void add(QObject *widget, std::function<void()> show);
// Runs the functions of every part below the root, in the order they were added under each widget.
void showAll(QObject *root);
// One widget of a list kept in place: its key, the value it shows and how to make it.
struct Item
{
    QString key;
    QVariant value;
    std::function<QWidget *()> make;
};
// A column whose widgets follow `items()` each time the parts run: a widget whose key and value
// stay is kept as it is (its own parts run), one whose value changed or whose key is new is made,
// and one whose key left goes. The widgets stand in the order of the items.
QWidget *list(std::function<QList<Item>()> items, int spacing = 10);
// Sets the style sheet only when it differs: each setting restyles the widget and all below it.
void setSheet(QWidget *widget, const QString &sheet);

} // namespace live_part
