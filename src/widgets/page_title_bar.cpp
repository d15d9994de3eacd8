#include "widgets/page_title_bar.h"

#include "app/navigator.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageTitleBar::PageTitleBar(const QString &title, QWidget *page, QWidget *parent)
    : QFrame(parent), m_page(page)
{
    setObjectName(QStringLiteral("pageTitleBar"));
    setStyleSheet(QStringLiteral("QFrame#pageTitleBar { border-bottom: 1px solid rgba(216,163,62,70); }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 16, 8);
    row->setSpacing(10);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("pageBackButton"));
    m_back->setFlat(true);
    m_back->setFixedSize(40, 40);
    m_back->setIconSize(QSize(22, 22));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QPushButton::clicked, this, &PageTitleBar::backRequested);
    row->addWidget(m_back);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = m_title->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    m_title->setFont(font);
    row->addWidget(m_title, 1);
}

bool PageTitleBar::canGoBack() const
{
    const Navigator *navigator = Navigator::of(m_page);
    return navigator && navigator->indexOf(m_page) > 0;
}

void PageTitleBar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The arrow points to the start edge of the page's direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QIcon arrow = icons::icon(icons::glyph::arrowBack, ZeltoColors::accent, 22);
    if (rtl)
        arrow = QIcon(arrow.pixmap(44, 44).transformed(QTransform().scale(-1, 1)));
    m_back->setIcon(arrow);
    m_back->setVisible(canGoBack());
}

FullPage::FullPage(const QString &title, QWidget *body, QWidget *parent)
    : QWidget(parent), m_bar(new PageTitleBar(title, this, this)), m_body(body)
{
    setObjectName(QStringLiteral("fullPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(body, 1);
    connect(m_bar, &PageTitleBar::backRequested, this, [this] { popPage(this); });
}

bool popPage(QWidget *page)
{
    Navigator *navigator = Navigator::of(page);
    if (!navigator || navigator->indexOf(page) <= 0)
        return false;
    if (navigator->top() == page) {
        navigator->pop();
        return true;
    }
    navigator->removeWidget(page);
    page->deleteLater();
    return true;
}
