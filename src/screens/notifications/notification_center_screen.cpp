/*
 * Shows the notification page and keeps it in step with the database and the app state. _load
 * reads the rows, compares them with the loaded ones and ends in redraw, which hands counts, stock
 * figures and filters to the panels and leaves the list to drawList. The list is rebuilt only when
 * its recorded inputs differ; placeEntries then clears the layout and placeNextBatch fills it with
 * kept and new widgets. Code that changes the loaded rows must therefore raise m_rowsVersion
 * before it calls redraw. User actions change a member or the stored data first and then redraw.
 */
#include "screens/notifications/notification_center_screen.h"

#include "state/app_state.h"
#include "core/i18n/service_messages.h"
#include "core/clock.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/notifications/notification_parts.h"
#include "screens/reports/report_ui.h"
#include "services/backup/cloud_backup_service.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/pull_to_refresh.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace notifications;

namespace {

constexpr char16_t doneAllGlyph = 0xe877;
constexpr char16_t refreshGlyph = 0xe5d5;
constexpr char16_t searchGlyph = 0xe8b6;

QToolButton *barButton(char16_t glyph, QWidget *parent, const char *objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    icons::setButtonIcon(button, glyph, report_ui::ink(colour::gold), 24);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The match is exact and case-sensitive: "weekly" passes, while "Weekly" or an empty text does
// not, and _load then falls back to "daily".
bool isCadence(const QString &value)
{
    return value == QLatin1String("daily") || value == QLatin1String("weekly") || value == QLatin1String("monthly");
}

} // namespace

NotificationCenterScreen::NotificationCenterScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("notificationCenter"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("notificationTopBar"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(20, 10, 20, 10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(top);
    m_title->setObjectName(QStringLiteral("notificationTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 800; color: %1;").arg(report_ui::textColor().name()));
    m_subtitle = new QLabel(top);
    m_subtitle->setObjectName(QStringLiteral("notificationSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;")
                                  .arg((isLightTheme ? QColor(0x55, 0x5F, 0x70) : QColor(0xA9, 0xB3, 0xC1)).name()));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    topRow->addLayout(titles, 1);
    m_markAllButton = barButton(doneAllGlyph, top, "notificationMarkAll");
    connect(m_markAllButton, &QToolButton::clicked, this, [this] { _markAll(); });
    m_refreshButton = barButton(refreshGlyph, top, "notificationRefresh");
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { _load(true); });
    topRow->addWidget(m_markAllButton);
    topRow->addWidget(m_refreshButton);
    m_refreshTurn = new QVariantAnimation(this);
    m_refreshTurn->setObjectName(QStringLiteral("notificationRefreshTurn"));
    m_refreshTurn->setDuration(kRefreshTurnMs);
    m_refreshTurn->setStartValue(0.0);
    m_refreshTurn->setEndValue(360.0);
    // Draws one frame of the turn by rotating the kept upright icon, not the frame before it, so
    // blur from resampling does not build up.
    connect(m_refreshTurn, &QVariantAnimation::valueChanged, this, [this](const QVariant &angle) {
        // A value reported while the turn is not running must not replace the button's icon.
        if (m_refreshTurn->state() != QAbstractAnimation::Running)
            return;
        const QSize size = m_refreshButton->iconSize();
        const qreal ratio = m_refreshButton->devicePixelRatioF();
        const QPixmap still = m_refreshIcon.pixmap(size, ratio);
        // The pixmap is sized in device pixels, while the painter works in logical ones once the
        // ratio is set. With a 24 px icon at ratio 2, a 48 px pixmap is turned about (12, 12).
        QPixmap turned(still.size());
        turned.setDevicePixelRatio(still.devicePixelRatio());
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        // Moves the origin to the centre, turns, and moves it back, so the icon spins in place
        // instead of swinging around its top left corner.
        painter.translate(centre);
        painter.rotate(angle.toDouble());
        painter.translate(-centre);
        painter.drawPixmap(0, 0, still);
        painter.end();
        m_refreshButton->setIcon(QIcon(turned));
    });
    // Puts the upright icon back, so that no rotated frame stays on the button and the next turn
    // starts from a clean copy.
    connect(m_refreshTurn, &QVariantAnimation::finished, this, [this] { m_refreshButton->setIcon(m_refreshIcon); });
    page->addWidget(top);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("notificationBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("notificationHolder"));
    auto *centre = new QHBoxLayout(holder);
    m_centre = centre;
    centre->setContentsMargins(16, 12, 16, 24);
    auto *content = new QWidget(holder);
    content->setObjectName(QStringLiteral("notificationContent"));
    content->setMaximumWidth(1240);
    // The 1:100:1 stretches give the content nearly the whole width until it reaches its 1240
    // maximum; beyond that the two sides share what is left and the content stays centred.
    centre->addStretch(1);
    centre->addWidget(content, 100);
    centre->addStretch(1);
    m_scroll->setWidget(holder);
    // The body can always be pulled down to read the list again, without the loader.
    new PullToRefresh(m_scroll, colour::gold, [this] { _load(false); });
    page->addWidget(m_scroll, 1);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_hero = new Hero([this] { _markAll(); }, [this] { _load(true); }, content);
    column->addWidget(m_hero);
    m_controls = new ControlGrid([this](const QString &cadence) { _setCadence(cadence); }, content);
    column->addWidget(m_controls);
    m_inventory = new InventoryPanel([this] { setShowAllStockAlerts(!m_showAllStockAlerts); }, content);
    column->addWidget(m_inventory);

    auto *heading = new QHBoxLayout;
    heading->addWidget(iconTile(searchGlyph, colour::gold, 40, content));
    auto *headingTitles = new QVBoxLayout;
    headingTitles->setSpacing(0);
    m_historyTitle = new QLabel(content);
    m_historyTitle->setObjectName(QStringLiteral("historyTitle"));
    m_historyTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: %1;").arg(report_ui::textColor().name()));
    m_historySubtitle = new QLabel(content);
    m_historySubtitle->setObjectName(QStringLiteral("historySubtitle"));
    m_historySubtitle->setStyleSheet(m_subtitle->styleSheet());
    headingTitles->addWidget(m_historyTitle);
    headingTitles->addWidget(m_historySubtitle);
    heading->addLayout(headingTitles, 1);
    m_countBadge = badge(colour::blue, content, "shownBadge");
    heading->addWidget(m_countBadge);
    column->addLayout(heading);

    ActivityFilters::Actions actions;
    actions.search = [this](const QString &value) { setSearchText(value); };
    actions.unreadOnly = [this](bool on) { setUnreadOnly(on); };
    actions.severity = [this](const QString &value) { setSeverityFilter(value); };
    actions.module = [this](const QString &value) { setModuleFilter(value); };
    actions.time = [this](const QString &value) { setTimeFilter(value); };
    actions.toggleSort = [this] { toggleSortOrder(); };
    actions.reset = [this] { _resetFilters(); };
    m_filterBar = new ActivityFilters(std::move(actions), content);
    column->addWidget(m_filterBar);

    m_loadingCard = new StateCard(StateCard::Kind::Loading, {}, content);
    m_errorCard = new StateCard(StateCard::Kind::Error, [this] { _load(true); }, content);
    m_emptyCard = new StateCard(StateCard::Kind::Empty, [this] { _resetFilters(); }, content);
    m_timeline = new QWidget(content);
    m_timeline->setObjectName(QStringLiteral("notificationTimeline"));
    m_timelineLayout = new QVBoxLayout(m_timeline);
    m_timelineLayout->setContentsMargins(0, 0, 0, 0);
    m_timelineLayout->setSpacing(9);
    column->addWidget(m_loadingCard);
    column->addWidget(m_errorCard);
    column->addWidget(m_emptyCard);
    column->addWidget(m_timeline);
    column->addStretch(1);

    // redraw touches the top bar, the panels, the cards and the timeline, so it has to come after
    // all of them are created. It also gives the labels their first texts.
    redraw();

    m_refreshTimer.setInterval(2000);
    // The silent poll also serves as the retry after a failed load: a later success clears the
    // error without a press on the button.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (!m_loading)
            _load(false);
    });
    m_refreshTimer.start();
    // The first read waits for the event loop, so the constructor returns without touching the
    // database. With this page as context the call is dropped if the page is gone by then.
    QTimer::singleShot(0, this, [this] { _load(true); });
}

NotificationCenterScreen::~NotificationCenterScreen()
{
    m_refreshTimer.stop();
}

// ---- Loading ----

void NotificationCenterScreen::_load(bool showLoader)
{
    // Only one load runs at a time. A request that arrives during another, for example from code
    // reached through the state, is dropped, not queued.
    if (m_reloading)
        return;
    m_reloading = true;
    if (showLoader) {
        m_loading = true;
        m_error.reset();
        // A turn under way goes on to its end.
        if (m_refreshTurn->state() != QAbstractAnimation::Running) {
            // The icon is taken only while no turn is running; during a turn the button holds a
            // rotated frame, which would then be kept as the upright one.
            m_refreshIcon = m_refreshButton->icon();
            m_refreshTurn->start();
        }
        redraw();
    }
    // The calls into the state may end with this page deleted. The guard is checked after them,
    // before a member is touched again.
    QPointer<NotificationCenterScreen> guard(this);
    try {
        const QList<QVariantMap> maps = m_state.database.getAppNotifications();
        const QString cadence = m_state.database.getSetting(QStringLiteral("notification_backup_cadence"),
                                                            QStringLiteral("daily"));
        m_state.refreshNotificationCount();
        if (!guard)
            return;
        // The sizes are compared first, so the loop runs only over lists of equal length and both
        // indexes stay in range. Equal rows leave m_rowsVersion alone, and a silent poll that
        // finds nothing new does not rebuild the timeline.
        const bool changed = maps.size() != m_notifications.size() || [&] {
            for (int i = 0; i < maps.size(); ++i) {
                if (maps.at(i) != m_notifications.at(i).map)
                    return true;
            }
            return false;
        }();
        if (changed) {
            m_notifications = readRows(maps);
            ++m_rowsVersion;
        }
        // A stored value outside the three known ones is shown as "daily"; the setting itself is
        // not rewritten here.
        m_backupCadence = isCadence(cadence) ? cadence : QStringLiteral("daily");
        // Set only on success, so after a failure the page still tells the time of the last good
        // read.
        m_loadedAt = core::Clock::now();
        m_loading = false;
        m_error.reset();
    } catch (const std::exception &failure) {
        if (!guard)
            return;
        // The rows already loaded are kept. The error card takes the list's place, but the counts
        // and the hero go on showing the last good data.
        m_loading = false;
        m_error = ZeltoServiceMessages::forPerson(failure);
    }
    // Cleared before redraw, so that a load started from the drawing would not be turned away.
    m_reloading = false;
    redraw();
}

// ---- Derived values ----

QList<int> NotificationCenterScreen::_visibleNotifications() const
{
    return visibleRows(m_notifications, m_filters, core::Clock::now());
}

QStringList NotificationCenterScreen::_availableModules() const
{
    return availableModules(m_notifications);
}

QString NotificationCenterScreen::loadedTime() const
{
    if (!m_loadedAt)
        return tr_(QStringLiteral("هێشتا نەنوێکراوەتەوە"));
    return m_loadedAt->toString(QStringLiteral("HH:mm"));
}

QList<Product> NotificationCenterScreen::currentStockAlerts() const
{
    // Stock alerts come from the products held by the state, not from the rows _load reads, so
    // each redraw picks up the present stock.
    return stockAlerts(m_state.products);
}

// ---- Drawing ----

void NotificationCenterScreen::redraw()
{
    const QDateTime now = core::Clock::now();
    // Counted over every loaded row, whatever the filters hide. "Mark all" therefore stays enabled
    // while the unread rows are filtered out, which fits _markAll, as it works on all rows too.
    const Counts counts = countRows(m_notifications, now);
    drawTopBar();
    m_markAllButton->setEnabled(counts.unread > 0);
    m_refreshButton->setEnabled(!m_loading);

    HeroValues hero;
    hero.counts = counts;
    hero.outOfStock = m_state.outOfStockCount();
    hero.lowStock = m_state.lowStockCount();
    hero.loadedTime = loadedTime();
    hero.canMarkAll = counts.unread > 0;
    hero.canRefresh = !m_loading;
    m_hero->draw(hero);

    HealthValues health;
    health.unread = counts.unread;
    health.critical = counts.critical;
    health.warning = counts.warning;
    health.outOfStock = hero.outOfStock;
    health.lowStock = hero.lowStock;
    m_controls->draw(m_backupCadence, m_savingCadence, health);

    const QList<Product> alerts = currentStockAlerts();
    m_inventory->setVisible(!alerts.isEmpty());
    if (!alerts.isEmpty())
        m_inventory->draw(alerts, m_showAllStockAlerts);

    setLabel(m_historyTitle, tr_(QStringLiteral("مێژووی چالاکییەکان")));
    setLabel(m_historySubtitle, tr_(QStringLiteral("هەموو گۆڕانکارییەکان بە وردەکاری، کات، بەش و ئاست")));
    m_filterBar->draw(m_filters, _availableModules());
    // Not forced, so typing in a field or a poll without news costs no rebuild unless an input of
    // the list really changed.
    drawList(false);
}

void NotificationCenterScreen::drawTopBar()
{
    setLabel(m_title, tr_(QStringLiteral("ناوەندی ئاگادارکردنەوە [notification center]")));
    setLabel(m_subtitle, tr_(QStringLiteral("چاودێری کۆگا، چالاکی و خەزنکردنی داتا")));
    const QString markAll = tr_(QStringLiteral("هەمووی وەک خوێندراو دیاری بکە"));
    // The tip is set only when its text differs, as redraw runs at every poll and setting a tip
    // sends the widget a change event.
    if (m_markAllButton->toolTip() != markAll)
        m_markAllButton->setToolTip(markAll);
    const QString refresh = tr_(QStringLiteral("نوێکردنەوە"));
    if (m_refreshButton->toolTip() != refresh)
        m_refreshButton->setToolTip(refresh);
}

void NotificationCenterScreen::drawList(bool force)
{
    // 0 loading, 1 error, 2 list or empty.
    const int listState = m_loading ? 0 : m_error ? 1 : 2;
    m_loadingCard->setVisible(listState == 0);
    m_errorCard->setVisible(listState == 1);
    if (listState == 1)
        m_errorCard->draw(false, *m_error);

    // Everything the list depends on. The day is included so that the list is built again after
    // midnight, and the language so that its texts are drawn anew. A value that later affects the
    // list has to be added here, or its change will not show.
    const TimelineInputs inputs{m_rowsVersion, m_filters, core::Clock::today(), ZeltoI18n::language(), listState};
    if (!force && m_timelineInputs && *m_timelineInputs == inputs)
        return;
    m_timelineInputs = inputs;

    const QList<int> visible = listState == 2 ? _visibleNotifications() : QList<int>();
    m_countBadge->setVisible(!m_notifications.isEmpty());
    // Shown over loaded: 3 rows passing the filters out of 12 give "3/12". While loading or after
    // an error the first number is 0.
    setBadge(m_countBadge, QString::number(visible.size()) + QLatin1Char('/') + QString::number(m_notifications.size()),
             tr_(QStringLiteral("پیشاندراو")));
    const bool empty = listState == 2 && visible.isEmpty();
    m_emptyCard->setVisible(empty);
    if (empty)
        m_emptyCard->draw(m_filters.active());
    m_timeline->setVisible(listState == 2 && !visible.isEmpty());
    if (listState != 2)
        return;
    // Marks a new build. A batch still waiting from the build before compares its number with this
    // one and stops.
    ++m_timelineBuilds;
    m_pendingEntries = timeline(m_notifications, visible, core::Clock::now());
    placeEntries();
}

NotificationTile *NotificationCenterScreen::tileFor(int row)
{
    const Row &data = m_notifications.at(row);
    // Rows without an id get a negative key from their position: row 0 gives -1 and row 4 gives
    // -5, which keeps them apart from ids of zero and up. placeEntries and placeNextBatch work out
    // the same key and must stay in step with this.
    const qint64 key = data.id ? *data.id : -1 - row;
    NotificationTile *tile = m_tiles.value(key);
    if (!tile) {
        tile = new NotificationTile(m_timeline);
        m_tiles.insert(key, tile);
    }
    tile->onOpen = [this, key] {
        // Found again at the press: the rows may have been replaced since the tile was drawn.
        for (int i = 0; i < m_notifications.size(); ++i) {
            const Row &candidate = m_notifications.at(i);
            if ((candidate.id ? *candidate.id : -1 - i) == key) {
                // Opening may mark the row read and rebuild the list, so it waits until the tile's
                // own press handling has returned.
                QTimer::singleShot(0, this, [this, i] { _openNotification(i); });
                return;
            }
        }
    };
    return tile;
}

DayHeader *NotificationCenterScreen::headerFor(const QString &key)
{
    // One header is kept per day key and used again by later builds; the caller draws it with the
    // present label and count.
    DayHeader *header = m_headers.value(key);
    if (!header) {
        header = new DayHeader(m_timeline);
        m_headers.insert(key, header);
    }
    return header;
}

void NotificationCenterScreen::placeEntries()
{
    // Take every placed widget out of the layout; the ones still wanted go back in the new order.
    // The list is hidden meanwhile, so that hiding and showing its rows lays nothing out.
    const bool shown = m_timeline->isVisibleTo(this);
    m_timeline->hide();
    while (m_timelineLayout->count() > 0)
        delete m_timelineLayout->takeAt(0);
    for (QWidget *widget : std::as_const(m_placed))
        widget->hide();
    // Emptied before widgets are retired below, so the list keeps no pointer to one that is let
    // go.
    m_placed.clear();
    // Tiles and headers whose rows or days are gone are let go.
    QSet<qint64> liveTiles;
    // Live tiles are judged by all loaded rows, not just the visible ones, so a tile hidden by a
    // filter is kept and comes back without being built again. Headers are judged by the days of
    // the new list only.
    for (int i = 0; i < m_notifications.size(); ++i)
        liveTiles.insert(m_notifications.at(i).id ? *m_notifications.at(i).id : -1 - i);
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!liveTiles.contains(it.key())) {
            retireWidget(it.value());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    QSet<QString> liveDays;
    for (const TimelineEntry &entry : std::as_const(m_pendingEntries))
        liveDays.insert(entry.key);
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        if (!liveDays.contains(it.key())) {
            retireWidget(it.value());
            it = m_headers.erase(it);
        } else {
            ++it;
        }
    }
    placeNextBatch();
    m_timeline->setVisible(shown);
}

void NotificationCenterScreen::placeNextBatch()
{
    const bool shown = m_timeline->isVisibleTo(this);
    m_timeline->hide();
    // Restores the visibility on both ways out, the early return between batches and the normal
    // end. When called from placeEntries the list is already hidden and stays so until that method
    // shows it.
    struct Restore
    {
        QWidget *timeline;
        bool shown;
        ~Restore() { timeline->setVisible(shown); }
    } restore{m_timeline, shown};
    const QDateTime now = core::Clock::now();
    int made = 0;
    while (!m_pendingEntries.isEmpty()) {
        const TimelineEntry entry = m_pendingEntries.takeFirst();
        QWidget *widget = nullptr;
        if (entry.row < 0) {
            DayHeader *header = headerFor(entry.key);
            header->draw(entry.label, entry.count);
            widget = header;
        } else {
            // Has to be asked before tileFor, which adds a missing tile to the map; afterwards
            // every tile would look like a known one.
            const bool isNew = !m_tiles.contains(m_notifications.at(entry.row).id ? *m_notifications.at(entry.row).id
                                                                                   : -1 - entry.row);
            NotificationTile *tile = tileFor(entry.row);
            tile->draw(m_notifications.at(entry.row), dateText(m_notifications.at(entry.row).date, now));
            widget = tile;
            // Only newly made tiles count towards the batch. Headers and reused tiles are cheap,
            // so a rebuild that needs no new tile is placed in one go.
            made += isNew ? 1 : 0;
        }
        m_timelineLayout->addWidget(widget);
        widget->show();
        m_placed.append(widget);
        // New tiles are made a batch at a time so that the page stays responsive.
        if (made >= kTileBatch && !m_pendingEntries.isEmpty()) {
            QPointer<NotificationCenterScreen> guard(this);
            // Without this number a batch from an older build would go on beside the new one, both
            // taking entries from the same queue.
            const quint64 version = m_timelineBuilds;
            QTimer::singleShot(0, this, [guard, version] {
                if (guard && quint64(guard->m_timelineBuilds) == version)
                    guard->placeNextBatch();
            });
            return;
        }
    }
}

void NotificationCenterScreen::finishTimeline()
{
    // Each call takes at least one entry, so the loop ends. The timers it leaves behind find the
    // queue empty and place nothing.
    while (!m_pendingEntries.isEmpty())
        placeNextBatch();
}

// ---- Actions ----

void NotificationCenterScreen::_openNotification(int row)
{
    // The row is checked again because the press is handled a turn of the event loop later.
    // Nothing opens while a sheet is already up.
    if (row < 0 || row >= m_notifications.size() || m_sheet)
        return;
    // A copy, as redraw and the loop below may change the loaded rows while the sheet still needs
    // this one.
    Row shown = m_notifications.at(row);
    if (shown.unread && shown.id) {
        QPointer<NotificationCenterScreen> guard(this);
        try {
            m_state.markNotificationRead(*shown.id);
            if (!guard)
                return;
            shown = shown.markedRead();
            // The loaded rows are updated in place, so the tile looks read at once instead of at
            // the next poll. The id is known to be set here, so rows without one never match.
            for (Row &loaded : m_notifications) {
                if (loaded.id == shown.id)
                    loaded = shown;
            }
            ++m_rowsVersion;
            redraw();
        } catch (const std::exception &) {
            // The row stays unread; the sheet opens all the same.
            if (!guard)
                return;
        }
    }
    QDialog *sheet = detailsSheet(shown, this);
    m_sheet = sheet;
    sheet->open();
}

void NotificationCenterScreen::_markAll()
{
    if (countRows(m_notifications, core::Clock::now()).unread == 0)
        return;
    QPointer<NotificationCenterScreen> guard(this);
    try {
        m_state.markAllNotificationsRead();
        if (!guard)
            return;
        // Reached only after the state has stored the change; if that throws, the rows keep their
        // unread look and only the message appears.
        for (Row &row : m_notifications)
            row = row.markedRead();
        ++m_rowsVersion;
        redraw();
        showMessage(tr_(QStringLiteral("هەموو ئاگادارکردنەوەکان خوێندرانەوە.")),
                    false);
    } catch (const std::exception &) {
        if (guard)
            showMessage(tr_(QStringLiteral("کردارەکە سەرکەوتوو نەبوو.")),
                        true);
    }
}

void NotificationCenterScreen::_setCadence(const QString &cadence)
{
    // Choosing the present cadence does nothing, and a second choice is ignored while one is being
    // saved, so the value to fall back to stays the right one.
    if (cadence == m_backupCadence || m_savingCadence)
        return;
    const QString previous = m_backupCadence;
    // The new choice is shown before it is saved; the catch block puts the previous one back.
    m_backupCadence = cadence;
    m_savingCadence = true;
    redraw();
    QPointer<NotificationCenterScreen> guard(this);
    try {
        m_state.database.saveSetting(QStringLiteral("notification_backup_cadence"), cadence);
        m_state.database.addSystemNotification(QStringLiteral("backup_schedule"), QStringLiteral("Backup schedule updated"),
                                               cadence, QStringLiteral("success"));
        CloudBackupService::instance().maybeAutoBackup(m_state.shopName, m_state.database);
        if (!guard)
            return;
        // Cleared before _load, whose closing redraw would otherwise still draw the controls as
        // saving.
        m_savingCadence = false;
        _load(false);
        showMessage(tr_(QStringLiteral("کاتی خەزنکردنی خۆکار نوێکرایەوە.")),
                    false);
    } catch (const std::exception &) {
        if (!guard)
            return;
        m_backupCadence = previous;
        showMessage(tr_(QStringLiteral("گۆڕینی کاتی خەزنکردن سەرکەوتوو نەبوو.")),
                    true);
    }
    // Success passes here as well, which draws the controls even when _load returned at once
    // because another load was under way.
    m_savingCadence = false;
    redraw();
}

void NotificationCenterScreen::_resetFilters()
{
    // The sort order is left as the user set it; only what narrows the list is reset.
    m_filters.search.clear();
    m_filters.unreadOnly = false;
    m_filters.severity = QStringLiteral("all");
    m_filters.module = QStringLiteral("all");
    m_filters.time = QStringLiteral("all");
    redraw();
}

void NotificationCenterScreen::setSearchText(const QString &text)
{
    m_filters.search = text;
    redraw();
}

void NotificationCenterScreen::setUnreadOnly(bool on)
{
    m_filters.unreadOnly = on;
    redraw();
}

void NotificationCenterScreen::setSeverityFilter(const QString &value)
{
    m_filters.severity = value;
    redraw();
}

void NotificationCenterScreen::setModuleFilter(const QString &value)
{
    m_filters.module = value;
    redraw();
}

void NotificationCenterScreen::setTimeFilter(const QString &value)
{
    m_filters.time = value;
    redraw();
}

void NotificationCenterScreen::toggleSortOrder()
{
    m_filters.newestFirst = !m_filters.newestFirst;
    redraw();
}

void NotificationCenterScreen::setShowAllStockAlerts(bool on)
{
    m_showAllStockAlerts = on;
    redraw();
}

void NotificationCenterScreen::showMessage(const QString &text, bool isError)
{
    // Bold white on red for a failure, on green otherwise.
    MessageBar::Look look;
    look.tone = isError ? MessageBar::Tone::error : MessageBar::Tone::success;
    look.ink = Qt::white;
    MessageBar::showRaw(this, text, look);
}

void NotificationCenterScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The base class has handled the event already. redraw sets the texts again, and drawList
    // rebuilds because the language is one of its inputs.
    if (event->type() == QEvent::LanguageChange)
        redraw();
}

void NotificationCenterScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wider side margins on a wide page.
    const int side = width() >= 1100 ? 32 : 16;
    // Setting margins starts a new layout pass, so it is done only when the width crosses the
    // limit.
    if (m_centre->contentsMargins().left() != side)
        m_centre->setContentsMargins(side, 12, side, 24);
}

void NotificationCenterScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        // F5 does the same as the refresh button, with the loader and the turning icon, and is not
        // passed on to the parent.
        _load(true);
        return;
    }
    QWidget::keyPressEvent(event);
}
