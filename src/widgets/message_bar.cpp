#include "widgets/message_bar.h"

#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

const char *const barProperty = "zeltoMessageBar";

} // namespace

MessageBar::MessageBar(QWidget *window) : QFrame(window), m_label(new QLabel(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("MessageBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    window->setProperty(barProperty, QVariant::fromValue<QObject *>(this));
}

MessageBar *MessageBar::current(QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    QWidget *window = anchor->window();
    auto *bar = qobject_cast<MessageBar *>(window->property(barProperty).value<QObject *>());
    return bar && bar->isVisible() ? bar : nullptr;
}

int MessageBar::durationFor(const QString &text)
{
    return std::clamp(4000 + int(text.size()) * 20, 4000, 6000);
}

MessageBar *MessageBar::show(QWidget *anchor, const QString &text, bool isError)
{
    return showRaw(anchor, ZeltoI18n::translate(core::strippedErrorText(text)), isError);
}

MessageBar *MessageBar::showRaw(QWidget *anchor, const QString &text, bool isError)
{
    if (!anchor)
        return nullptr;
    QWidget *window = anchor->window();
    auto *bar = qobject_cast<MessageBar *>(window->property(barProperty).value<QObject *>());
    if (!bar)
        bar = new MessageBar(window);
    bar->present(text, isError);
    return bar;
}

QString MessageBar::text() const
{
    return m_text;
}

void MessageBar::present(const QString &text, bool isError)
{
    m_error = isError;
    m_text = text;
    // Amounts in a right-to-left message keep their order ("124,000 IQD").
    m_label->setText(format::isolateNumbers(text));
    const QColor background = isError ? ZeltoColors::error : (isLightTheme ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x11, 0x1C, 0x27));
    const QColor foreground = isError ? ZeltoColors::inkOnAccent : (isLightTheme ? QColor(0x11, 0x11, 0x11) : ZeltoColors::lightText);
    const QColor line = isLightTheme ? QColor(0xD9, 0xDE, 0xE6) : QColor(0x22, 0x30, 0x3D);
    setStyleSheet(QStringLiteral("#MessageBar { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "#MessageBar QLabel { color: %3; font-weight: 700; background: transparent; }")
                      .arg(background.name(), line.name(), foreground.name()));
    m_duration = durationFor(text);
    place();
    QFrame::show();
    raise();
    m_timer->start(m_duration);
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    const int margin = 16;
    const int width = std::min(window->width() - 2 * margin, 640);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - margin, std::max(width, 0), height);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}
