#include "widgets/full_page.h"

#include "app/navigator.h"
#include "widgets/page_title_bar.h"

#include <QVBoxLayout>

FullPage::FullPage(const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent), m_bar(new PageTitleBar(title, this)), m_body(body)
{
    setObjectName(QStringLiteral("fullPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(body, 1);
}

bool standsAboveAnotherPage(const QWidget *page)
{
    const Navigator *navigator = Navigator::of(page);
    return navigator && navigator->indexOf(const_cast<QWidget *>(page)) > 0;
}

bool popPage(QWidget *page)
{
    if (!standsAboveAnotherPage(page))
        return false;
    Navigator *navigator = Navigator::of(page);
    if (navigator->top() == page) {
        navigator->pop();
        return true;
    }
    navigator->removeWidget(page);
    page->deleteLater();
    return true;
}
