#include "widgets/sections_in_turns.h"

#include <QElapsedTimer>
#include <QThread>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr qint64 kTurnMs = 40;
// While an inner event loop runs, the turns look again this often.
constexpr int kHeldTurnMs = 16;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

QSet<const SectionsInTurns *> &withSectionsDue()
{
    static QSet<const SectionsInTurns *> pages;
    return pages;
}

} // namespace

SectionsInTurns::SectionsInTurns(QObject *parent) : QObject(parent)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &SectionsInTurns::takeTurn);
}

SectionsInTurns::~SectionsInTurns()
{
    withSectionsDue().remove(this);
}

void SectionsInTurns::start(QVBoxLayout *column, PageBuild build, int atOnce)
{
    m_turn.stop();
    m_due.clear();
    withSectionsDue().remove(this);
    m_column = column;
    m_build = build;
    m_atOnce = atOnce;
    m_added = 0;
    m_closed = false;
    m_done = {};
}

void SectionsInTurns::add(int spaceAbove, Make make)
{
    if (m_build == PageBuild::Whole || m_added < m_atOnce)
        place(spaceAbove, make(), false);
    else
        m_due.append({spaceAbove, std::move(make)});
    ++m_added;
}

void SectionsInTurns::close(std::function<void()> done)
{
    if (!m_column)
        return;
    m_column->addStretch(1);
    m_closed = true;
    m_done = std::move(done);
    if (m_due.isEmpty()) {
        if (const auto finished = std::exchange(m_done, {}))
            finished();
        return;
    }
    withSectionsDue().insert(this);
    m_loopLevel = loopLevel();
    m_turn.start();
}

void SectionsInTurns::finish()
{
    m_turn.stop();
    while (due())
        makeNext();
    m_turn.stop();
}

bool SectionsInTurns::anyDue()
{
    return !withSectionsDue().isEmpty();
}

void SectionsInTurns::takeTurn()
{
    // An event loop opened inside the page's own (a dialog, a wait for a short job) runs for its
    // own work: the sections wait until it has returned, so that they neither lengthen that wait
    // nor run under a caller that waits for it.
    if (m_loopLevel > 0 && loopLevel() > m_loopLevel) {
        m_turn.start(kHeldTurnMs);
        return;
    }
    m_turn.setInterval(0);
    makeNext();
}

void SectionsInTurns::makeNext()
{
    // A turn makes sections for a few frames' time: each one put in the column lays the page out
    // and draws it again, so one a turn would cost the page several times over.
    QElapsedTimer turn;
    turn.start();
    while (!m_due.isEmpty() && m_column) {
        const auto [spaceAbove, make] = m_due.takeFirst();
        QWidget *section = make();
        place(spaceAbove, section, m_closed);
        if (m_made)
            m_made(section);
        if (turn.elapsed() >= kTurnMs)
            break;
    }
    if (!m_column)
        return;
    if (!m_due.isEmpty()) {
        if (!m_turn.isActive())
            m_turn.start();
        return;
    }
    m_turn.stop();
    withSectionsDue().remove(this);
    if (const auto finished = std::exchange(m_done, {}))
        finished();
}

void SectionsInTurns::place(int spaceAbove, QWidget *section, bool beforeStretch)
{
    if (!beforeStretch) {
        m_column->addSpacing(spaceAbove);
        m_column->addWidget(section);
        return;
    }
    const int stretch = m_column->count() - 1;
    m_column->insertSpacing(stretch, spaceAbove);
    m_column->insertWidget(stretch + 1, section);
}
