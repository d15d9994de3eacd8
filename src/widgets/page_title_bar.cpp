/*
 * Lays out a page's heading: a back button, the title, and a row for action buttons added later.
 * Back looks for its page stack at the time of the click, so the bar can be made before its page
 * is put in one. Outside a stack, back closes the window instead.
 */
#include "widgets/page_title_bar.h"

#include "core/theme/zelto_theme.h"
#include "widgets/directional_icon.h"
#include "widgets/icon.h"
#include "widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PageTitleBar::PageTitleBar(const QString &title, QWidget *parent)
    : QFrame(parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(title, this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("pageTitleBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    m_back->setObjectName(QStringLiteral("pageBackButton"));
    m_back->setAutoRaise(true);
    icons::setButtonIcon(m_back, icons::directional(icons::glyph::arrowBack), ZeltoColors::accent, 22);
    // pop removes the stack's top page, whichever page this bar stands on. A bar that is its own
    // window is left open.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (PageStack *stack = PageStack::of(this))
            stack->pop();
        else if (QWidget *page = window(); page && page != this)
            page->close();
    });
    layout->addWidget(m_back);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 900;"));
    // The stretch gives the title the spare width, which keeps the actions at the far end.
    layout->addWidget(m_title, 1);
    layout->addLayout(m_actions);
}

void PageTitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PageTitleBar::title() const
{
    return m_title->text();
}

QToolButton *PageTitleBar::addAction(char16_t glyph, const QString &toolTip, std::function<void()> onTap)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    icons::setButtonIcon(button, glyph, ZeltoColors::accent, 22);
    button->setToolTip(toolTip);
    connect(button, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    // Buttons stand in the order they were added.
    m_actions->addWidget(button);
    return button;
}
