// A column of widgets kept in place by key.
#include "screens/common/live_part.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Row
{
    QString key;
    QString text;
};

class LivePartList : public ::testing::Test
{
protected:
    LivePartList()
    {
        column.reset(live_part::list([this] {
            QList<live_part::Item> items;
            for (const Row &row : rows)
                items.append({row.key, row.text, [this, row] {
                                  ++made;
                                  auto *label = new QLabel(row.text);
                                  label->setObjectName(row.key);
                                  return label;
                              }});
            return items;
        }));
    }
    // The labels in the order the column shows them.
    QStringList shown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList texts;
        for (int i = 0; i < column->layout()->count(); ++i) {
            if (auto *label = qobject_cast<QLabel *>(column->layout()->itemAt(i)->widget()))
                texts << label->text();
        }
        return texts;
    }
    QLabel *labelOf(const QString &key) { return column->findChild<QLabel *>(key); }

    QList<Row> rows{{"a", "A"}, {"b", "B"}, {"c", "C"}};
    int made = 0;
    std::unique_ptr<QWidget> column;
};

TEST_F(LivePartList, KeepsTheWidgetsOfUnchangedRowsAndFollowsTheRowsOrder)
{
    EXPECT_EQ(shown(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(made, 3);
    QPointer<QLabel> a = labelOf("a");
    QPointer<QLabel> b = labelOf("b");
    QPointer<QLabel> c = labelOf("c");

    // Shown again unchanged: nothing is made.
    live_part::showAll(column.get());
    EXPECT_EQ(shown(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(made, 3);

    // A changed row gets a new widget, a gone row takes its widget along, a new row is made, and
    // the kept ones move to the rows' order.
    rows = {{"c", "C"}, {"d", "D"}, {"b", "B2"}};
    live_part::showAll(column.get());
    EXPECT_EQ(shown(), (QStringList{"C", "D", "B2"}));
    EXPECT_EQ(made, 5);
    EXPECT_EQ(labelOf("c"), c.data());
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());

    // A key given twice names two widgets.
    rows = {{"c", "C"}, {"c", "C"}};
    live_part::showAll(column.get());
    EXPECT_EQ(shown(), (QStringList{"C", "C"}));
    EXPECT_EQ(labelOf("c"), c.data());

    rows.clear();
    live_part::showAll(column.get());
    EXPECT_TRUE(shown().isEmpty());
}

} // namespace
