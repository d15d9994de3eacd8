/*
 * Stacks a title bar, its title translated during construction, over a body widget supplied by the
 * caller; the frame becomes the body's parent and gives it all the height the bar leaves.
 */
#include "screens/settings/account_page_frame.h"

#include "core/i18n/zelto_i18n.h"
#include "widgets/page_title_bar.h"

#include <QVBoxLayout>

AccountPageFrame::AccountPageFrame(const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent), m_body(body), m_bar(new PageTitleBar(ZeltoI18n::translate(title), this))
{
    setObjectName(QStringLiteral("accountPageFrame"));
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    body->setParent(this);
    column->addWidget(body, 1);
}
