#include "widgets/page_alignment.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>

namespace {

const char *const kWanted = pageAlignment::wantedProperty;
const char *const kShown = "pageAlignmentShown";

// Aligns the label anew when the page turns to the other direction.
class Follower : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange) {
            if (auto *label = qobject_cast<QLabel *>(watched))
                followAgain(label);
        }
        return false;
    }

    static void apply(QLabel *label)
    {
        const auto wanted = Qt::Alignment(label->property(kWanted).toInt());
        const Qt::Alignment shown = pageAlignment::resolved(wanted, label->layoutDirection());
        label->setProperty(kShown, int(shown));
        if (label->alignment() != shown)
            label->setAlignment(shown);
    }

    // An alignment set on the label since it was last aligned is the label's own: a relative
    // one is followed from then on, an absolute one is left as it is.
    static void followAgain(QLabel *label)
    {
        const Qt::Alignment current = label->alignment();
        if (int(current) != label->property(kShown).toInt()) {
            if (current & Qt::AlignAbsolute)
                return;
            label->setProperty(kWanted, int(current));
        }
        apply(label);
    }
};

} // namespace

namespace pageAlignment {

Qt::Alignment resolved(Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    if (alignment & Qt::AlignAbsolute)
        return alignment;
    return QStyle::visualAlignment(direction, alignment) | Qt::AlignAbsolute;
}

void follow(QLabel *label, Qt::Alignment alignment)
{
    if (!label)
        return;
    const bool watched = label->property(kWanted).isValid();
    label->setProperty(kWanted, int(alignment));
    if (!watched)
        label->installEventFilter(new Follower(label));
    Follower::apply(label);
}

} // namespace pageAlignment
