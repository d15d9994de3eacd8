#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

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
// and one whose key left goes. A key given twice names its items by their order. The widgets
// stand in the order of the items; with no items `empty` (when given) shows instead.
QWidget *list(std::function<QList<Item>()> items, int spacing = 10, QWidget *empty = nullptr);

// A read row by column name, and a row held by its card: each new read of the row is written into
// it, and the card's own parts then show the row as it now stands.
using Row = QVariantMap;
using Rows = QList<Row>;
using HeldRow = std::shared_ptr<const Row>;
using RowCard = std::function<QWidget *(const HeldRow &)>;
using RowKey = std::function<QString(const Row &)>;
// A list() of cards, one a row of `rows()`, kept while their rows are: a row whose key (its "id"
// unless `key` says otherwise) was there before keeps its card, a new row gets a card made by
// `card`, a row gone takes its card along.
QWidget *rowColumn(std::function<Rows()> rows, RowCard card, QWidget *empty = nullptr, int spacing = 10,
                   RowKey key = {});
// The same cards in a row that wraps onto further rows.
QWidget *rowFlow(std::function<Rows()> rows, RowCard card, RowKey key = {});
// Sets the style sheet only when it differs: each setting restyles the widget and all below it.
void setSheet(QWidget *widget, const QString &sheet);

} // namespace live_part
