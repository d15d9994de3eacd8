#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

struct Product;

// What the notification centre computes from its loaded rows: labels, filters, counts, day
// groups and date texts. No widgets; every label is in the active interface language.
namespace notifications {

// One loaded row of app_notifications with its columns read once.
struct Row
{
    QVariantMap map;
    std::optional<qint64> id;
    QString module;   // empty when missing
    QString action;   // empty when missing
    QString severity; // "info" when missing
    bool unread = true;
    QDateTime date; // local; invalid when created_at is missing or does not parse
    QString title;
    QString message;
    QString reference;

    static Row read(const QVariantMap &map);
    // A copy marked read (is_read 1).
    Row markedRead() const;
    bool operator==(const Row &other) const { return map == other.map; }
};

QList<Row> readRows(const QList<QVariantMap> &maps);

// ISO-8601 text converted to local time; invalid when it does not parse.
QDateTime parsedDate(const QVariant &value);

QString moduleLabel(const QString &key);
char16_t moduleIcon(const QString &key);
QString actionLabel(const QString &key);
// A stored title in the interface language: the program's lead words ("Invoice SOI-7",
// "Service ticket JOB-1", "Payroll PAY-1 • posted") and stored words read in the language; numbers
// and names stay as they are; the title of a product, customer or supplier (its module's) is its
// name, shown as typed.
QString titleText(const QString &module, const QString &title);
QString severityLabel(const QString &key);
QColor severityColor(const QString &key);
char16_t severityIcon(const QString &key);

struct Filters
{
    QString search;
    bool unreadOnly = false;
    QString severity = QStringLiteral("all");
    QString module = QStringLiteral("all");
    QString time = QStringLiteral("all");
    bool newestFirst = true;

    bool active() const;
    bool operator==(const Filters &other) const = default;
};

// Positions in `rows` of the rows that pass the filters, in their shown order.
QList<int> visibleRows(const QList<Row> &rows, const Filters &filters, const QDateTime &now);
// Module keys of the rows for the module choice, each once, sorted by label.
QStringList availableModules(const QList<Row> &rows);

struct Counts
{
    int loaded = 0;
    int unread = 0;
    int today = 0;
    int warning = 0;
    int critical = 0;
};
Counts countRows(const QList<Row> &rows, const QDateTime &now);

bool sameDay(const QDateTime &a, const QDateTime &b);
QString dayKey(const QDateTime &date);
QString dayLabel(const QDateTime &date, const QDateTime &now);
QString dateText(const QDateTime &date, const QDateTime &now);
QString exactDate(const QDateTime &date);

// The timeline: a day header before the first row of each day key, then the row.
struct TimelineEntry
{
    int row = -1;  // position in the loaded rows; -1 for a day header
    QString key;   // day key
    QString label; // header label
    int count = 0; // header: visible rows of that day anywhere in the list
};
QList<TimelineEntry> timeline(const QList<Row> &rows, const QList<int> &visible, const QDateTime &now);

// Products at or below their minimum stock, lowest stock first.
QList<Product> stockAlerts(const QList<Product> &products);
// A quantity with no decimals when whole, else exactly two.
QString quantityText(double value);

} // namespace notifications
