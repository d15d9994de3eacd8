/*
 * Panel with a text and a bar that has no timer of its own: the caller's ticks show and advance it
 * until it is finished.
 */
#include "screens/startup/file_check_indicator.h"

#include "core/i18n/zelto_i18n.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FileCheckIndicator::FileCheckIndicator(QWidget *window, const QString &text)
    : QFrame(window)
    , m_source(text)
{
    setObjectName(QStringLiteral("fileCheckIndicator"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(10);
    m_text = new QLabel(ZeltoI18n::translate(m_source), this);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_text);
    // A bar that sweeps: how long the check still runs is not known.
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 20);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(220);
    layout->addWidget(m_bar);
    hide();
}

void FileCheckIndicator::tick()
{
    ++m_ticks;
    if (isHidden()) {
        // Translated again at each showing, before the resize, so that size and centring fit the
        // current text.
        m_text->setText(ZeltoI18n::translate(m_source));
        adjustSize();
        if (QWidget *window = parentWidget())
            move((window->width() - width()) / 2, (window->height() - height()) / 2);
        show();
        raise();
    }
    // Wraps past the maximum: 19 goes to 20, then 21 % 21 gives 0.
    m_bar->setValue((m_bar->value() + 1) % (m_bar->maximum() + 1));
    repaint();
}

void FileCheckIndicator::finish()
{
    // Bar and tick count keep their values; the next tick centres the panel anew.
    hide();
}
