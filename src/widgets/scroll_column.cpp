/*
 * Builds a scrolling column inside a widget that has no layout yet, since Qt refuses a second one.
 */
#include "widgets/scroll_column.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout *scrollColumnIn(QWidget *owner, const QMargins &margins, int spacing)
{
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    // The body gets its layout before this call, as QScrollArea requires; the area then owns the
    // body.
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return column;
}
