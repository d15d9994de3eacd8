#include "screens/settings/account_page_frame.h"

#include "app/navigator.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

AccountPageFrame::AccountPageFrame(const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent), m_body(body)
{
    setObjectName(QStringLiteral("accountPageFrame"));
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("accountPageBar"));
    bar->setFixedHeight(60);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("accountPageBack"));
    m_back->setIcon(icons::icon(ZeltoI18n::isRtl() ? 0xe5c8 : icons::glyph::arrowBack, ZeltoColors::accent, 24));
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, [this] { goBack(this); });
    row->addWidget(m_back);
    m_title = new Text(title, bar);
    m_title->setObjectName(QStringLiteral("accountPageTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    m_title->setFont(font);
    row->addWidget(m_title, 1);
    column->addWidget(bar);

    body->setParent(this);
    column->addWidget(body, 1);

    auto *back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, [this] { goBack(this); });
}

void AccountPageFrame::goBack(QWidget *page)
{
    Navigator *navigator = Navigator::of(page);
    if (navigator && navigator->top() == page)
        navigator->pop();
}
