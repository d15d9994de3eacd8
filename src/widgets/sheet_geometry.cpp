#include "widgets/sheet_geometry.h"

#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace sheet_geometry {

namespace {

// A sheet whose content grows after it was placed (a message, a list that fills) is moved back
// inside the screen instead of running off its edge.
class KeepInside : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *dialog = static_cast<QWidget *>(watched);
            const QScreen *screen = dialog->screen();
            if (screen) {
                const QRect available = screen->availableGeometry();
                const QSize extra = dialog->frameGeometry().size() - dialog->geometry().size();
                QRect frame(dialog->pos(), dialog->size() + extra.expandedTo(QSize(0, 0)));
                frame.moveLeft(std::clamp(frame.left(), available.left(),
                                          std::max(available.left(), available.right() - frame.width() + 1)));
                frame.moveTop(std::clamp(frame.top(), available.top(),
                                         std::max(available.top(), available.bottom() - frame.height() + 1)));
                if (frame.topLeft() != dialog->pos())
                    dialog->move(frame.topLeft());
            }
        }
        return false;
    }
};

class PlaceWhenShown : public QObject
{
public:
    PlaceWhenShown(QDialog *dialog, int width, std::function<void(QDialog *)> then)
        : QObject(dialog), m_width(width), m_then(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QDialog *>(watched);
            place(dialog, m_width);
            if (m_then)
                m_then(dialog);
        }
        return false;
    }

private:
    int m_width;
    std::function<void(QDialog *)> m_then;
};

QWidget *ownerWindow(const QDialog *dialog)
{
    QWidget *parent = dialog->parentWidget();
    return parent ? parent->window() : nullptr;
}

// What the window system adds around the dialog. Before the first show the frame is not known yet:
// the owner window's frame stands in for it.
QSize frameExtra(const QDialog *dialog)
{
    QSize extra = dialog->frameGeometry().size() - dialog->size();
    if (extra.isEmpty() && !(dialog->windowFlags() & Qt::FramelessWindowHint)) {
        if (const QWidget *owner = ownerWindow(dialog); owner && owner->isVisible())
            extra = extra.expandedTo(owner->frameGeometry().size() - owner->size());
    }
    return extra.expandedTo(QSize(0, 0));
}

int wantedHeight(const QWidget *widget, int width)
{
    const int hinted = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return std::max({hinted, widget->sizeHint().height(), widget->minimumSizeHint().height()});
}

// The height the content asks for: once it scrolls inside the sheet, the height of what scrolls.
// A sheet that scrolls its own column asks for the whole column too, not for the few lines a
// scroll area hints at, so that it opens as tall as the room allows.
int contentHeight(const QDialog *dialog, int width)
{
    const auto *area = dialog->findChild<QScrollArea *>(QStringLiteral("sheetScrollArea"), Qt::FindDirectChildrenOnly);
    if (area && area->widget())
        return wantedHeight(area->widget(), width);
    int height = wantedHeight(dialog, width);
    for (const QScrollArea *own : dialog->findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!own->widget() || !own->widgetResizable() || own->isHidden())
            continue;
        const int scrolled = wantedHeight(own->widget(), width) + 2 * own->frameWidth();
        height += std::max(0, scrolled - own->sizeHint().height());
    }
    return height;
}

// Moves the dialog's layout into a scroll area that fills the dialog.
void scrollInside(QDialog *dialog)
{
    QLayout *layout = dialog->layout();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sheetScrollContent"));
    content->setLayout(layout);
    auto *area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("sheetScrollArea"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    // The old layout had raised the minimum height to its whole content.
    dialog->setMinimumSize(0, 0);
    outer->activate();
}

bool scrollsAlready(const QDialog *dialog)
{
    return dialog->property("zeltoScrolls").toBool()
        || dialog->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

QRect availableArea(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (const auto *dialog = qobject_cast<const QDialog *>(window); dialog && !dialog->isVisible()) {
        if (const QWidget *owner = ownerWindow(dialog))
            window = owner;
    }
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void place(QDialog *dialog, int width)
{
    if (!dialog)
        return;
    const QRect available = availableArea(dialog);
    if (available.isEmpty())
        return;
    const QSize extra = frameExtra(dialog);
    const QSize room = (available.size() - extra).expandedTo(QSize(1, 1));
    const QWidget *owner = ownerWindow(dialog);

    if (dialog->layout()) {
        int chosen = width > 0 ? width : dialog->width();
        if (width > 0 && owner && owner->isVisible())
            chosen = std::min(chosen, owner->width());
        chosen = std::clamp(chosen, std::min(dialog->minimumWidth(), room.width()), room.width());
        if (!scrollsAlready(dialog) && contentHeight(dialog, chosen) > room.height()) {
            dialog->setProperty("zeltoScrolls", true);
            scrollInside(dialog);
        } else if (dialog->layout()->minimumSize().height() > room.height() && !dialog->property("zeltoScrolls").toBool()) {
            // Even its own scroll area cannot take the content below the room: one more around it.
            dialog->setProperty("zeltoScrolls", true);
            scrollInside(dialog);
        }
        if (const QSize bounded = dialog->minimumSize().boundedTo(room); bounded != dialog->minimumSize())
            dialog->setMinimumSize(bounded);
        if (const QSize bounded = dialog->maximumSize().boundedTo(room); bounded != dialog->maximumSize())
            dialog->setMaximumSize(bounded);
        // A sheet asks for the height of its content; any other dialog keeps the height it was given.
        const int height = width > 0 ? contentHeight(dialog, chosen) : dialog->height();
        dialog->resize(QSize(chosen, std::max(height, dialog->minimumHeight())).boundedTo(room));
    } else {
        if (const QSize bounded = dialog->maximumSize().boundedTo(room); bounded != dialog->maximumSize())
            dialog->setMaximumSize(bounded);
        dialog->resize(dialog->size().boundedTo(room));
    }

    // Centred on the window it belongs to, then kept whole on the screen.
    const QSize frameSize = dialog->size() + extra;
    const QPoint centre = owner && owner->isVisible() ? owner->frameGeometry().center() : available.center();
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(centre);
    frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height() + 1)));
    dialog->move(frame.topLeft());
    if (!dialog->property("zeltoKeptInside").toBool()) {
        dialog->setProperty("zeltoKeptInside", true);
        dialog->installEventFilter(new KeepInside(dialog));
    }
}

void placeWhenShown(QDialog *dialog, int width, std::function<void(QDialog *)> then)
{
    if (dialog && !dialog->property("zeltoPlacedWhenShown").toBool()) {
        dialog->setProperty("zeltoPlacedWhenShown", true);
        dialog->installEventFilter(new PlaceWhenShown(dialog, width, std::move(then)));
    }
}

QRect overlayArea(const QWidget *window)
{
    if (!window)
        return {};
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect available = availableArea(window);
    return available.isEmpty() ? area : area.intersected(available);
}

} // namespace sheet_geometry
