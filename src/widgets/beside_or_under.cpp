/*
 * An event filter owned by the holder moves one widget between two box layouts as the holder's
 * width changes. The constructor places the part once, and each later resize of the holder
 * compares the width again. Which layout currently holds the part is the only record of its side.
 */
#include "widgets/beside_or_under.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class BesideOrUnder : public QObject
{
public:
    BesideOrUnder(QWidget *holder, QBoxLayout *row, QBoxLayout *column, QWidget *part, int threshold,
                  Qt::Alignment besideAlignment)
        : QObject(holder), m_holder(holder), m_row(row), m_column(column), m_part(part), m_threshold(threshold),
          m_alignment(besideAlignment)
    {
        place();
        holder->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_holder && event->type() == QEvent::Resize)
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        // The layouts and the part may be deleted before the holder; their QPointers then read
        // null and nothing is moved.
        if (!m_part || !m_row || !m_column)
            return;
        const bool beside = m_holder->width() >= m_threshold;
        QBoxLayout *wanted = beside ? m_row.data() : m_column.data();
        // Already on the right side, so a resize that doesn't cross the threshold leaves the
        // layouts untouched.
        if (wanted->indexOf(m_part) >= 0)
            return;
        m_row->removeWidget(m_part);
        m_column->removeWidget(m_part);
        if (beside)
            m_row->addWidget(m_part, 0, m_alignment);
        else
            m_column->addWidget(m_part);
    }

    QWidget *m_holder;
    QPointer<QBoxLayout> m_row;
    QPointer<QBoxLayout> m_column;
    QPointer<QWidget> m_part;
    int m_threshold;
    Qt::Alignment m_alignment;
};

} // namespace

void besideOrUnder(QWidget *holder, QBoxLayout *row, QBoxLayout *column, QWidget *part, int threshold,
                   Qt::Alignment besideAlignment)
{
    new BesideOrUnder(holder, row, column, part, threshold, besideAlignment);
}
