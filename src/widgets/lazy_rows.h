#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The rows of a long list, made a batch at a time as they come near the screen: the first batch
// at once, the next whenever the scroll area around the holder shows the last rows made. Every
// row of the list can be reached by scrolling, while a list of 20,000 costs what the first batch
// does until the owner scrolls down through it.
class LazyRows : public QObject
{
public:
    // Makes the widget of row `index` (its parent is the holder).
    using Make = std::function<QWidget *(qsizetype index, QWidget *holder)>;

    static constexpr qsizetype kBatch = 50;

    // Fills `holder` (which gets a column of its own) with the first rows of `count`; at least
    // `made` rows are made at once, so that a redraw keeps what was already scrolled through.
    LazyRows(QWidget *holder, qsizetype count, Make make, qsizetype made = kBatch, int spacing = 12);

    qsizetype count() const { return m_count; }
    qsizetype made() const { return m_made; }
    // Makes the next batch; false when every row is made.
    bool more();

private:
    void makeUpTo(qsizetype rows);
    void followScrollArea();
    void topUp();

    QWidget *m_holder;
    QVBoxLayout *m_column;
    qsizetype m_count;
    Make m_make;
    qsizetype m_made = 0;
    QPointer<QScrollArea> m_area;
};

namespace lazy_rows {

// Calls `moved` (in `context`) whenever the scroll area around `inside` scrolls or changes its
// range; returns that scroll area, or nullptr where there is none.
QScrollArea *followScroll(QWidget *inside, QObject *context, const std::function<void()> &moved);
// The row stands within a screen's height below the bottom of the view: the next rows are due.
bool nearTheView(const QScrollArea *area, const QWidget *row);

} // namespace lazy_rows
