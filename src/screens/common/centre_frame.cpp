#include "screens/common/centre_frame.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/reader_load.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// The scroll area a tab's content is, or holds at its top.
QScrollArea *scrollOf(QWidget *content)
{
    if (!content)
        return nullptr;
    if (auto *area = qobject_cast<QScrollArea *>(content))
        return area;
    return content->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

CentreFrame::CentreFrame(AppState &state, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_name(name)
{
    m_reader = new ReaderLoad(state.database, this);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(12, 12, 12, 12);
    m_root->setSpacing(8);

    // The busy bar stands in the middle of the page while the lists are read.
    m_busyBox = new QWidget(this);
    auto *busy = new QVBoxLayout(m_busyBox);
    m_busyBar = new QProgressBar(m_busyBox);
    m_busyBar->setObjectName(name + QStringLiteral("Loading"));
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: %1; }").arg(ZeltoColors::accent.name()));
    busy->addStretch();
    busy->addWidget(m_busyBar);
    busy->addStretch();
    m_root->addWidget(m_busyBox, 1);

    m_failure = new QWidget(this);
    m_failure->setObjectName(name + QStringLiteral("LoadError"));
    auto *failure = new QVBoxLayout(m_failure);
    failure->setAlignment(Qt::AlignCenter);
    failure->addWidget(icons::label(0xe000, ZeltoColors::error, 48, m_failure), 0, Qt::AlignHCenter);
    m_failureText = new QLabel(m_failure);
    m_failureText->setObjectName(name + QStringLiteral("LoadErrorText"));
    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignCenter);
    failure->addWidget(m_failureText);
    m_retry = new TextButton(QStringLiteral("دووبارە هەوڵبدەوە"), m_failure);
    m_retry->setObjectName(name + QStringLiteral("Retry"));
    icons::setButtonIcon(m_retry, icons::glyph::refresh, ZeltoColors::accent, 18);
    connect(m_retry, &QPushButton::clicked, this, [this] { load(); });
    failure->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_root->addWidget(m_failure, 1);

    m_heroHolder = new QWidget(this);
    m_heroLayout = new QVBoxLayout(m_heroHolder);
    m_heroLayout->setContentsMargins(0, 0, 0, 0);
    m_root->addWidget(m_heroHolder);
    m_root->addStretch();

    auto *again = new QAction(this);
    again->setShortcut(QKeySequence(Qt::Key_F5));
    again->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QAction::triggered, this, [this] {
        if (!m_busy)
            load();
    });
    addAction(again);
}

CentreFrame::~CentreFrame() = default;

void CentreFrame::setUp(const QList<Tab> &tabs, const QColor &tabIconColor, QTabWidget *tabWidget)
{
    m_tabs = tabWidget ? tabWidget : new QTabWidget;
    m_tabs->setParent(this);
    m_tabs->setObjectName(m_name + QStringLiteral("Tabs"));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabIconColor = tabIconColor;
    for (const Tab &tab : tabs) {
        Page page;
        page.tab = tab;
        page.holder = new QWidget;
        page.layout = new QVBoxLayout(page.holder);
        page.layout->setContentsMargins(0, 0, 0, 0);
        const int index = m_tabs->addTab(page.holder, QString());
        if (tab.icon)
            icons::setTabIcon(m_tabs, index, tab.icon, tabIconColor);
        m_pages.append(page);
    }
    retranslateTabs();
    // The tabs take the place of the closing stretch.
    delete m_root->takeAt(m_root->count() - 1);
    m_root->addWidget(m_tabs, 1);
    load();
}

void CentreFrame::load()
{
    m_loading = true;
    m_error.clear();
    showView();
    m_reader->start(reading(), [this](const ReaderLoad::Result &result) { land(result); });
}

void CentreFrame::refresh()
{
    std::function<void()> result;
    try {
        result = reading()(m_state.database);
    } catch (...) {
        result = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    land(result);
}

void CentreFrame::land(const std::function<void()> &result)
{
    m_loading = false;
    try {
        result();
        m_error.clear();
    } catch (const std::exception &error) {
        m_error = core::errorText(error);
    }
    if (m_error.isEmpty()) {
        rowsLanded();
        redraw();
    }
    showView();
    Q_EMIT loaded();
}

void CentreFrame::showView()
{
    setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    const bool failed = !m_loading && !m_error.isEmpty();
    const bool shown = !m_loading && !failed;
    m_busyBox->setVisible(m_loading);
    m_failureText->setText(m_error);
    m_failure->setVisible(failed);
    m_heroHolder->setVisible(shown && m_hero);
    if (m_tabs)
        m_tabs->setVisible(shown);
}

void CentreFrame::replace(QWidget *&content, QVBoxLayout *layout, QWidget *next)
{
    int scrolled = -1;
    if (QScrollArea *area = scrollOf(content))
        scrolled = area->verticalScrollBar()->value();
    if (content) {
        // The old content may hold the control whose action is drawing the page: it goes later.
        layout->removeWidget(content);
        retireWidget(content);
    }
    content = next;
    if (!next)
        return;
    layout->addWidget(next);
    if (QScrollArea *area = scrollOf(next); area && scrolled > 0)
        PageRefresh::restoreScroll(area->verticalScrollBar(), scrolled);
}

void CentreFrame::redraw()
{
    // The hero and every tab register their controls again as they are made.
    m_busyControls.clear();
    replace(m_hero, m_heroLayout, makeHero());
    for (Page &page : m_pages)
        replace(page.content, page.layout, page.tab.build());
    for (const QPointer<QWidget> &control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!m_busy);
    }
}

void CentreFrame::trackBusy(QWidget *control)
{
    m_busyControls.append(control);
    control->setEnabled(!m_busy);
}

void CentreFrame::untrackBusy(QWidget *control, bool enabled)
{
    m_busyControls.removeAll(control);
    control->setEnabled(enabled);
}

void CentreFrame::setBusy(bool busy)
{
    m_busy = busy;
    m_busyControls.removeAll(nullptr);
    for (const QPointer<QWidget> &control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!busy);
    }
}

void CentreFrame::retranslateTabs()
{
    for (int i = 0; i < m_pages.size(); ++i) {
        // "&&": a single ampersand would mark a shortcut letter.
        const QString label = m_pages[i].tab.label ? m_pages[i].tab.label() : QString();
        m_tabs->setTabText(i, QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void CentreFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_tabs)
        return;
    retranslateTabs();
    // A read in progress lands in the new language; a failure keeps its box.
    if (!m_loading && m_error.isEmpty())
        redraw();
    showView();
}
