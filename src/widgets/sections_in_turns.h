#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

class QVBoxLayout;
class QWidget;

// How a long page is made: whole at once, or the sections of its first screen at once and the
// sections below them one event-loop turn each after it shows (the program's first window).
enum class PageBuild { Whole, FirstScreenFirst };

// The sections of a page's column, in their order. Under PageBuild::FirstScreenFirst the first
// `atOnce` sections are made when added and the others on the turns after, each put in
// its place before the stretch that ends the column; PageBuild::Whole makes every one when added.
// Starting over for a new column drops what was still due for the old one. The turns wait while an
// event loop opened inside the one the column was closed in runs.
class SectionsInTurns : public QObject
{
public:
    using Make = std::function<QWidget *()>;
    // Called with each section made on a later turn, once it stands in the column.
    using Made = std::function<void(QWidget *section)>;

    explicit SectionsInTurns(QObject *parent);
    ~SectionsInTurns() override;

    void start(QVBoxLayout *column, PageBuild build, int atOnce);
    void add(int spaceAbove, Make make);
    // Ends the column with its stretch; the sections still due follow on later turns, and `done`
    // runs after the last of them (at once when none is due).
    void close(std::function<void()> done = {});
    void onMade(Made made) { m_made = std::move(made); }

    bool due() const { return !m_due.isEmpty(); }
    // Makes every section still due now.
    void finish();
    // Whether any page of the program still has sections due.
    static bool anyDue();

private:
    void takeTurn();
    void makeNext();
    void place(int spaceAbove, QWidget *section, bool beforeStretch);

    QPointer<QVBoxLayout> m_column;
    PageBuild m_build = PageBuild::Whole;
    int m_atOnce = 0;
    int m_added = 0;
    bool m_closed = false;
    QList<std::pair<int, Make>> m_due;
    std::function<void()> m_done;
    Made m_made;
    QTimer m_turn;
    // The depth of the event loop the column was closed in (0: none ran yet); the turns are taken
    // in that loop or an outer one.
    int m_loopLevel = 0;
};
