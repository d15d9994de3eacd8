#pragma once

#include "models/product.h"
#include "screens/notifications/notification_feed.h"
#include "widgets/capped_label.h"

#include <QFrame>
#include <QLabel>
#include <QList>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDialog;
class QGridLayout;
class QLineEdit;
class ProgressRing;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The panels and list pieces of the notification centre. They keep no state of their own: the
// page hands them values when it redraws and they call back into the page.
namespace notifications {

// Status colours shared by every panel.
namespace colour {
inline const QColor blue{0x4B, 0x8F, 0xFF};
inline const QColor gold{0xD8, 0xA3, 0x3E};
inline const QColor green{0x35, 0xC9, 0x78};
inline const QColor orange{0xF3, 0x9B, 0x32};
inline const QColor red{0xFF, 0x62, 0x6B};
inline const QColor grey{0x7C, 0x87, 0x99};
} // namespace colour

// Sets a label's text only when it changed (a redraw every 2 s stays cheap).
void setLabel(QLabel *label, const QString &text);

using ::CappedLabel;

// Text kept left to right inside a right-to-left line.
QString ltr(const QString &text);
QLabel *iconTile(char16_t glyph, const QColor &color, int size, QWidget *parent);
QLabel *badge(const QColor &color, QWidget *parent, const char *objectName);
void setBadge(QLabel *badge, const QString &number, const QString &word);

struct HeroValues
{
    Counts counts;
    int outOfStock = 0;
    int lowStock = 0;
    QString loadedTime;
    bool canMarkAll = false;
    bool canRefresh = false;
};

class Hero : public QFrame
{
    Q_OBJECT

public:
    Hero(std::function<void()> markAll, std::function<void()> refresh, QWidget *parent = nullptr);
    void draw(const HeroValues &values);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeMetrics();

    QBoxLayout *m_header;
    QLabel *m_title;
    QLabel *m_line;
    QLabel *m_live;
    QLabel *m_lastRefresh;
    QWidget *m_metricArea;
    QGridLayout *m_metricGrid;
    struct Metric
    {
        QFrame *frame;
        QLabel *value;
        CappedLabel *label;
    };
    QList<Metric> m_metrics;
    int m_columns = 0;
    QPushButton *m_markAll;
    QPushButton *m_refresh;
    QLabel *m_today;
};

struct HealthValues
{
    int unread = 0;
    int critical = 0;
    int warning = 0;
    int outOfStock = 0;
    int lowStock = 0;
};

// The backup-cadence card and the operational-health card, side by side from 860 px.
class ControlGrid : public QWidget
{
    Q_OBJECT

public:
    ControlGrid(std::function<void(const QString &)> setCadence, QWidget *parent = nullptr);
    void draw(const QString &cadence, bool saving, const HealthValues &health);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_row;
    // cadence card
    QLabel *m_cadenceIcon;
    ProgressRing *m_cadenceBusy;
    QLabel *m_cadenceTitle;
    QLabel *m_cadenceLine;
    QLabel *m_active;
    QLabel *m_hint;
    QList<QToolButton *> m_cadenceChips;
    // health card
    QLabel *m_healthIcon;
    QLabel *m_healthTitle;
    QLabel *m_status;
    struct Line
    {
        QLabel *icon;
        QLabel *label;
        QLabel *value;
    };
    QList<Line> m_lines;
};

class InventoryPanel : public QFrame
{
    Q_OBJECT

public:
    InventoryPanel(std::function<void()> toggle, QWidget *parent = nullptr);
    void draw(const QList<Product> &alerts, bool showAll);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles();

    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_out;
    QLabel *m_low;
    QWidget *m_tileArea;
    QGridLayout *m_grid;
    QList<QFrame *> m_tiles;
    QPushButton *m_toggle;
    QList<std::tuple<qint64, double, double, QString, QString>> m_shown;
    QString m_language;
    int m_columns = 0;
};

// The search field, the module choice and the row of filter controls.
class ActivityFilters : public QFrame
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void(const QString &)> search;
        std::function<void(bool)> unreadOnly;
        std::function<void(const QString &)> severity;
        std::function<void(const QString &)> module;
        std::function<void(const QString &)> time;
        std::function<void()> toggleSort;
        std::function<void()> reset;
    };
    ActivityFilters(Actions actions, QWidget *parent = nullptr);
    void draw(const Filters &filters, const QStringList &modules);
    QLineEdit *searchField() const { return m_search; }
    QComboBox *moduleChoice() const { return m_module; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Actions m_actions;
    QBoxLayout *m_fields;
    QLineEdit *m_search;
    QComboBox *m_module;
    QToolButton *m_unread;
    QList<QToolButton *> m_severityChips;
    QToolButton *m_time;
    QToolButton *m_sort;
    QPushButton *m_reset;
    QStringList m_modules;
    QString m_language;
};

class DayHeader : public QWidget
{
    Q_OBJECT

public:
    explicit DayHeader(QWidget *parent = nullptr);
    void draw(const QString &label, int count);

private:
    QLabel *m_label;
    QLabel *m_count;
};

// A small rounded pill tinted with its colour: an icon and a text, both in that colour.
class CompactPill : public QFrame
{
    Q_OBJECT

public:
    explicit CompactPill(const char *objectName, QWidget *parent = nullptr);
    void draw(char16_t glyph, const QString &label, const QColor &color);
    QString text() const;
    char16_t glyph() const { return m_glyph; }

private:
    QLabel *m_icon;
    QLabel *m_text;
    char16_t m_glyph = 0;
    QColor m_color;
};

// One notification in the timeline; a press anywhere opens it.
class NotificationTile : public QFrame
{
    Q_OBJECT

public:
    explicit NotificationTile(QWidget *parent = nullptr);
    // Draws the row anew only when it or its time text changed.
    void draw(const Row &row, const QString &timeText);
    std::function<void()> onOpen;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVariantMap m_drawnMap;
    QString m_drawnTime;
    QString m_drawnLanguage;
    QLabel *m_icon;
    QLabel *m_dot;
    CompactPill *m_modulePill;
    CompactPill *m_severityPill;
    QLabel *m_time;
    QLabel *m_title;
    CappedLabel *m_message;
    QLabel *m_bolt;
    QLabel *m_action;
    QLabel *m_reference;
    QLabel *m_readState;
    QLabel *m_chevron;
};

// The loading, error and empty states of the list area.
class StateCard : public QFrame
{
    Q_OBJECT

public:
    enum class Kind { Loading, Error, Empty };
    StateCard(Kind kind, std::function<void()> action, QWidget *parent = nullptr);
    void draw(bool filtersActive = false, const QString &errorText = {});

private:
    Kind m_kind;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    CappedLabel *m_line = nullptr;
    QPushButton *m_button = nullptr;
};

// The details of one row as a sheet at the bottom of the window.
QDialog *detailsSheet(const Row &row, QWidget *anchor);

} // namespace notifications
