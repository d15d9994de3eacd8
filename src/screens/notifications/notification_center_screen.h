#pragma once

#include "screens/notifications/notification_feed.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppState;
class QLabel;
class QLineEdit;
class QComboBox;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QHBoxLayout;
class QVBoxLayout;

namespace notifications {
class Hero;
class ControlGrid;
class InventoryPanel;
class ActivityFilters;
class NotificationTile;
class DayHeader;
class StateCard;
} // namespace notifications

// Home-shell page 31: what the database recorded, the live stock alerts, a health summary and the
// automatic backup cadence. It reloads itself silently every 2 seconds; a reload that brings
// nothing new leaves the list as it is.
class NotificationCenterScreen : public QWidget
{
    Q_OBJECT

public:
    explicit NotificationCenterScreen(AppState &state, QWidget *parent = nullptr);
    ~NotificationCenterScreen() override;

    // Reads the newest rows and the backup cadence; the loader shows the loading panel meanwhile.
    void _load(bool showLoader = true);
    // Marks the row read (when it is unread and has an id) and opens its details sheet.
    void _openNotification(int row);
    void _markAll();
    void _setCadence(const QString &cadence);
    void _resetFilters();

    QList<int> _visibleNotifications() const;
    QStringList _availableModules() const;
    bool _hasActiveFilters() const { return m_filters.active(); }

    const QList<notifications::Row> &loadedRows() const { return m_notifications; }
    const notifications::Filters &filters() const { return m_filters; }
    QString backupCadence() const { return m_backupCadence; }
    bool savingCadence() const { return m_savingCadence; }
    std::optional<QString> error() const { return m_error; }
    QTimer &refreshTimer() { return m_refreshTimer; }
    // The refresh button's icon makes one full turn while a refresh with the loader starts.
    static constexpr int kRefreshTurnMs = 450;
    const QVariantAnimation *refreshTurn() const { return m_refreshTurn; }
    // How often the timeline was laid out anew, and whether its last layout has placed every row
    // (new tiles are made in batches between event-loop turns).
    int timelineBuilds() const { return m_timelineBuilds; }
    bool timelineComplete() const { return m_pendingEntries.isEmpty(); }
    // Makes the remaining tiles at once.
    void finishTimeline();

    // Filter setters, as the filter bar calls them.
    void setSearchText(const QString &text);
    void setUnreadOnly(bool on);
    void setSeverityFilter(const QString &value);
    void setModuleFilter(const QString &value);
    void setTimeFilter(const QString &value);
    void toggleSortOrder();
    void setShowAllStockAlerts(bool on);

    static constexpr int kTileBatch = 60;

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void drawTopBar();
    void drawList(bool force);
    void placeEntries();
    void placeNextBatch();
    notifications::NotificationTile *tileFor(int row);
    notifications::DayHeader *headerFor(const QString &key);
    void showMessage(const QString &text, bool isError);
    QString loadedTime() const;
    QList<Product> currentStockAlerts() const;

    AppState &m_state;
    QList<notifications::Row> m_notifications;
    bool m_loading = true;
    bool m_reloading = false;
    std::optional<QString> m_error;
    std::optional<QDateTime> m_loadedAt;
    QString m_backupCadence = QStringLiteral("daily");
    bool m_savingCadence = false;
    notifications::Filters m_filters;
    bool m_showAllStockAlerts = false;
    QTimer m_refreshTimer;

    // What the timeline was last laid out from; the same inputs leave it untouched.
    struct TimelineInputs
    {
        quint64 rowsVersion = 0;
        notifications::Filters filters;
        QDate today;
        QString language;
        int listState = -1;
        bool operator==(const TimelineInputs &other) const = default;
    };
    std::optional<TimelineInputs> m_timelineInputs;
    quint64 m_rowsVersion = 0;
    int m_timelineBuilds = 0;
    QList<notifications::TimelineEntry> m_pendingEntries;
    QList<QWidget *> m_placed;

    // Tiles kept by row id (rows without an id by position, as negative keys) and day headers by
    // day key, so that a layout reuses what it can.
    QHash<qint64, notifications::NotificationTile *> m_tiles;
    QHash<QString, notifications::DayHeader *> m_headers;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_markAllButton = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QVariantAnimation *m_refreshTurn = nullptr;
    QIcon m_refreshIcon; // the icon at rest
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_centre = nullptr;
    notifications::Hero *m_hero = nullptr;
    notifications::ControlGrid *m_controls = nullptr;
    notifications::InventoryPanel *m_inventory = nullptr;
    QLabel *m_historyTitle = nullptr;
    QLabel *m_historySubtitle = nullptr;
    QLabel *m_countBadge = nullptr;
    notifications::ActivityFilters *m_filterBar = nullptr;
    notifications::StateCard *m_loadingCard = nullptr;
    notifications::StateCard *m_errorCard = nullptr;
    notifications::StateCard *m_emptyCard = nullptr;
    QWidget *m_timeline = nullptr;
    QVBoxLayout *m_timelineLayout = nullptr;
    QPointer<QWidget> m_sheet;
};
