#include "widgets/message_bar.h"

#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const char *const barProperty = "zeltoMessageBar";

constexpr int kMargin = 16;
constexpr int kGap = 8;

MessageBar *barOf(QWidget *window)
{
    return qobject_cast<MessageBar *>(window->property(barProperty).value<QObject *>());
}

// Whether the widget was taken out of a page stack on its way out (a page popped, replaced or
// discarded), as opposed to a page that stays in its stack under another one.
bool leavingItsStack(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget()))
            if (stack->indexOf(const_cast<QWidget *>(w)) < 0)
                return true;
    }
    return false;
}

} // namespace

MessageBar::MessageBar(QWidget *window)
    : QFrame(window), m_label(new QLabel(this)), m_action(new QPushButton(this)), m_close(new QToolButton(this)),
      m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("MessageBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 12, 12);
    layout->setSpacing(10);
    m_label->setObjectName(QStringLiteral("messageBarText"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_label, 1);
    m_action->setObjectName(QStringLiteral("messageBarAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->hide();
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    m_close->setObjectName(QStringLiteral("messageBarClose"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoRaise(true);
    m_close->hide();
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QToolButton::clicked, this, &MessageBar::dismiss);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The action runs once; the bar goes first, so that what the action opens is not covered.
        const std::function<void()> run = m_run;
        dismiss();
        if (run)
            run();
    });
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MessageBar::dismiss);
    window->installEventFilter(this);
    window->setProperty(barProperty, QVariant::fromValue<QObject *>(this));
    QFrame::hide();
}

MessageBar *MessageBar::current(QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    MessageBar *bar = barOf(anchor->window());
    return bar && bar->isVisible() ? bar : nullptr;
}

QString MessageBar::lastText(QWidget *anchor)
{
    MessageBar *bar = anchor ? barOf(anchor->window()) : nullptr;
    return bar ? bar->m_lastText : QString();
}

MessageBar *MessageBar::show(QWidget *anchor, const QString &text, bool isError)
{
    return showRaw(anchor, ZeltoI18n::translate(core::strippedErrorText(text)), isError);
}

MessageBar *MessageBar::showRaw(QWidget *anchor, const QString &text, bool isError)
{
    Look look;
    look.tone = isError ? Tone::error : Tone::plain;
    return showRaw(anchor, text, look);
}

MessageBar *MessageBar::success(QWidget *anchor, const QString &text)
{
    Look look;
    look.tone = Tone::success;
    return showRaw(anchor, text, look);
}

MessageBar *MessageBar::showRaw(QWidget *anchor, const QString &text, const Look &look, Action action)
{
    if (!anchor)
        return nullptr;
    QWidget *window = anchor->window();
    MessageBar *bar = barOf(window);
    if (!bar)
        bar = new MessageBar(window);
    bar->present(anchor, text, look, std::move(action));
    return bar;
}

QString MessageBar::text() const
{
    return m_text;
}

QColor MessageBar::background() const
{
    switch (m_look.tone) {
    case Tone::success:
        return ZeltoColors::green;
    case Tone::error:
        return ZeltoColors::error;
    case Tone::plain:
        break;
    }
    return isLightTheme ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x11, 0x1C, 0x27);
}

QColor MessageBar::ink() const
{
    if (m_look.ink.isValid())
        return m_look.ink;
    if (m_look.tone != Tone::plain)
        return ZeltoColors::inkOnAccent;
    return isLightTheme ? QColor(0x11, 0x11, 0x11) : ZeltoColors::lightText;
}

QPushButton *MessageBar::actionButton() const
{
    return m_run ? m_action : nullptr;
}

void MessageBar::present(QWidget *anchor, const QString &text, const Look &look, Action action)
{
    m_lastText = text;
    // A page that is not on screen shows nothing, and leaves the bar of the page shown alone; its
    // text stays readable through lastText().
    if (!anchor->isVisible())
        return;
    m_timer->stop();
    m_look = look;
    m_text = text;
    m_run = action.run;
    // A bar without an action always goes by itself.
    m_duration = look.durationMs > 0 ? look.durationMs : m_run ? 0 : defaultDurationMs;
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // Amounts in a right-to-left message keep their order ("124,000 IQD").
    m_label->setText(format::isolateNumbers(text));
    const QColor fill = background();
    const QColor line = m_look.tone == Tone::plain ? (isLightTheme ? QColor(0xD9, 0xDE, 0xE6) : QColor(0x22, 0x30, 0x3D)) : fill;
    setStyleSheet(QStringLiteral("#MessageBar { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "#MessageBar QLabel { color: %3; font-weight: 700; background: transparent;%4 }"
                                 "#MessageBar QPushButton#messageBarAction { background: #D8A33E; color: #10161F;"
                                 " border: none; border-radius: 9px; padding: 6px 12px; font-weight: 600; }"
                                 "#MessageBar QToolButton { border: none; background: transparent; }")
                      .arg(fill.name(), line.name(), ink().name(),
                           m_look.strong ? QStringLiteral(" font-size: 9pt;") : QString()));
    setProperty("strong", m_look.strong);
    m_action->setText(action.label);
    m_action->setVisible(bool(m_run));
    // A bar that waits for its action can be closed without it.
    m_close->setVisible(m_duration == 0);
    if (m_duration == 0) {
        icons::setButtonIcon(m_close, icons::glyph::close, ink(), 18);
        m_close->setToolTip(ZeltoI18n::translate(QStringLiteral("داخستن")));
    }
    follow(anchor);
    place();
    QFrame::show();
    raise();
    if (m_duration > 0)
        m_timer->start(m_duration);
}

void MessageBar::follow(QWidget *anchor)
{
    if (m_anchor == anchor)
        return;
    if (m_anchor && m_anchor != parentWidget())
        m_anchor->removeEventFilter(this);
    m_anchor = anchor;
    if (anchor && anchor != parentWidget())
        anchor->installEventFilter(this);
}

void MessageBar::anchorHidden()
{
    if (!isVisible())
        return;
    QWidget *anchor = m_anchor;
    follow(nullptr);
    // A page that closed itself as it showed the message leaves it for the page that comes back,
    // for its time; a page left for another one takes its message with it, and so does a page that
    // closes under a message whose action belongs to it.
    if (anchor && leavingItsStack(anchor) && !m_run)
        return;
    dismiss();
}

void MessageBar::dismiss()
{
    m_timer->stop();
    m_run = {};
    follow(nullptr);
    QFrame::hide();
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    const int width = std::max(std::min(window->width() - 2 * kMargin, 640), 0);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    QRect bar((window->width() - width) / 2, window->height() - height - kMargin, width, height);
    // Over a dialog the bar keeps clear of the dialog's own buttons: it moves up above each one it
    // would cover, and to the top when there is no room below them.
    if (qobject_cast<QDialog *>(window)) {
        QList<QRect> buttons;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->window() != window || isAncestorOf(button) || !button->isVisibleTo(window))
                continue;
            buttons.append(QRect(button->mapTo(window, QPoint(0, 0)), button->size()));
        }
        for (bool moved = true; moved && bar.top() >= kMargin;) {
            moved = false;
            for (const QRect &button : std::as_const(buttons)) {
                if (bar.intersects(button)) {
                    bar.moveBottom(button.top() - kGap);
                    moved = true;
                }
            }
        }
        if (bar.top() < kMargin)
            bar.moveTop(kMargin);
    }
    setGeometry(bar);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    // A page left for another takes its message along; a window minimised does not.
    if (watched == m_anchor && watched != parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        anchorHidden();
    return QFrame::eventFilter(watched, event);
}
