/*
 * Turns raw notification records into typed rows and prepares the text, icons, colours, counts and
 * timeline that a notification list shows. Column maps go through readRows, then visibleRows
 * filters and sorts them into a list of positions, and timeline groups those positions under day
 * headers. The positions refer to the row list they were computed from, so the same unchanged list
 * has to be passed to the later step. Functions that judge today or yesterday take the current
 * time as an argument, and one value used throughout keeps filters, counts and labels in
 * agreement. Low stock products are picked and ordered separately, from the product list.
 */
#include "screens/notifications/notification_feed.h"

#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "models/product.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace notifications {

namespace {

// A missing column and a stored null both come back as an empty string, so the text fields of a
// row need no null checks later.
QString textOf(const QVariantMap &map, const QString &column)
{
    const QVariant value = map.value(column);
    return value.isNull() ? QString() : value.toString();
}

// Signs and colours by stored word; the words' forms live in resources/i18n/word_groups.tsv.
struct Sign
{
    const char *key;
    char16_t icon;
};

// Keys compared exactly; anything else reads as the fallback entry of each table.
const Sign moduleSigns[] = {
    {"inventory", 0xe1a1}, {"customers", 0xf233}, {"suppliers", 0xe558}, {"sales", 0xf17e},
    {"purchases", 0xf1cc}, {"expenses", 0xef6e}, {"payments", 0xef63}, {"supplier_payments", 0xef63},
    {"returns", 0xe860}, {"estimates", 0xf1b6}, {"contracts", 0xebcb}, {"wallets", 0xe850},
    {"manager_finance", 0xe26b}, {"manager_people", 0xea67}, {"manager_projects", 0xe97a}, {"backup", 0xe2bf},
};
const Sign systemModule = {"system", 0xf05e};

struct SeveritySign
{
    const char *key;
    QColor color;
    char16_t icon;
};

const SeveritySign severitySigns[] = {
    {"critical", QColor(0xFF, 0x62, 0x6B), 0xe000},
    {"warning", QColor(0xF3, 0x9B, 0x32), 0xe002},
    {"success", QColor(0x35, 0xC9, 0x78), 0xe86c},
};
const SeveritySign infoSeverity = {"info", QColor(0x4B, 0x8F, 0xFF), 0xe7f7};

// Built on the first call and then kept, so the word group is not set up during static
// initialisation.
const ZeltoStoredWords::Group &modules()
{
    static const ZeltoStoredWords::Group group(QStringLiteral("notification_module"), QStringLiteral("system"));
    return group;
}

// Scans the table in order and returns a reference into it, or the fallback itself. The tables and
// fallbacks passed here have static storage, so the reference stays valid; a temporary fallback
// would leave it dangling.
template <typename Table, typename Entry>
const Entry &lookup(const Table &table, const Entry &fallback, const QString &key)
{
    for (const Entry &entry : table) {
        if (key == QLatin1String(entry.key))
            return entry;
    }
    return fallback;
}

const SeveritySign &severityOf(const QString &key)
{
    return lookup(severitySigns, infoSeverity, key);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Pads month and day but not the year: 5 March 2024 gives 2024-03-05.
QString dateOnly(const QDateTime &date)
{
    const QDate day = date.date();
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(twoDigits(day.month()), twoDigits(day.day()));
}

QString timeOnly(const QDateTime &date)
{
    return twoDigits(date.time().hour()) + QLatin1Char(':') + twoDigits(date.time().minute());
}

// Rows without a date sort as 1 January 1970 00:00 local time.
qint64 sortKey(const Row &row)
{
    // Midnight is taken in the local zone, so the value is the zone's offset from UTC rather than
    // a plain 0.
    static const qint64 epochLocal = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return row.date.isValid() ? row.date.toMSecsSinceEpoch() : epochLocal;
}

} // namespace

// Returns an invalid date for null, blank or unreadable text, which callers test with isValid. The
// result is converted to local time because day grouping and the clock texts read its date and
// time parts directly.
QDateTime parsedDate(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text.isEmpty())
        return {};
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return {};
    return parsed.toLocalTime();
}

// Converts one record without failing on odd values: each unusable column falls back to a default,
// and the whole map is kept beside the typed fields.
Row Row::read(const QVariantMap &map)
{
    Row row;
    row.map = map;
    const QVariant id = map.value(QStringLiteral("id"));
    if (!id.isNull() && id.isValid()) {
        bool ok = false;
        const double number = id.toDouble(&ok);
        // The finite check comes before the cast because converting NaN or infinity to an integer
        // is undefined. A rejected id leaves the default of a fresh Row.
        if (ok && std::isfinite(number))
            row.id = static_cast<qint64>(number);
    }
    row.module = textOf(map, QStringLiteral("module"));
    row.action = textOf(map, QStringLiteral("action"));
    const QVariant severity = map.value(QStringLiteral("severity"));
    // A null severity becomes "info" here, so such rows also match a filter set to "info".
    row.severity = severity.isNull() ? QStringLiteral("info") : severity.toString();
    const QVariant isRead = map.value(QStringLiteral("is_read"));
    // Null counts as unread. Other values are cut to a whole number first, so 0 and 0.4 are unread
    // and 1 is read; text that is not a number converts to 0 and is unread too.
    row.unread = isRead.isNull() || static_cast<qint64>(std::trunc(isRead.toDouble())) == 0;
    row.date = parsedDate(map.value(QStringLiteral("created_at")));
    row.title = textOf(map, QStringLiteral("title"));
    row.message = textOf(map, QStringLiteral("message"));
    row.reference = textOf(map, QStringLiteral("reference"));
    return row;
}

// Works on a copy and changes both the map and the flag, since the two must agree if the map is
// read again. The row it is called on stays as it was.
Row Row::markedRead() const
{
    Row copy = *this;
    copy.map.insert(QStringLiteral("is_read"), 1);
    copy.unread = false;
    return copy;
}

QList<Row> readRows(const QList<QVariantMap> &maps)
{
    QList<Row> rows;
    rows.reserve(maps.size());
    for (const QVariantMap &map : maps)
        rows.append(Row::read(map));
    return rows;
}

QString moduleLabel(const QString &key)
{
    return modules().text(key);
}

char16_t moduleIcon(const QString &key)
{
    return lookup(moduleSigns, systemModule, key).icon;
}

QString actionLabel(const QString &key)
{
    // A missing action reads "Activity", one the list does not know as stored.
    const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(
        QStringLiteral("notification_action"), key.isEmpty() ? QStringLiteral("activity") : key);
    return forms ? forms->in(ZeltoI18n::language()) : key;
}

QString titleText(const QString &module, const QString &title)
{
    // A product's, customer's or supplier's title is its name: shown as typed.
    static const QStringList typedNames{QStringLiteral("inventory"),       QStringLiteral("customers"),
                                        QStringLiteral("suppliers"),       QStringLiteral("expenses"),
                                        QStringLiteral("wallets"),         QStringLiteral("manager_finance"),
                                        QStringLiteral("manager_people"),  QStringLiteral("manager_projects")};
    const QString language = ZeltoI18n::language();
    const QString join = QStringLiteral(" \u2022 ");
    // These modules skip translation, so a name that happens to equal a known word is not altered.
    // A title holding the bullet separator is still split and translated piece by piece.
    if (typedNames.contains(module) && !title.contains(join))
        return title;
    QStringList pieces = title.split(join);
    for (QString &piece : pieces) {
        const QString trimmed = piece.trimmed();
        // The whole piece is tried before its lead, so a known phrase that contains blanks is
        // matched in full.
        if (const auto whole = ZeltoStoredWords::groupForms(QStringLiteral("notification_title"), trimmed)) {
            piece = whole->in(language);
            continue;
        }
        // "<lead> <number>": numbers hold no blank, so the lead is all before the last one.
        const qsizetype blank = trimmed.lastIndexOf(QLatin1Char(' '));
        if (blank > 0) {
            if (const auto lead = ZeltoStoredWords::groupForms(QStringLiteral("notification_title"), trimmed.left(blank))) {
                // The tail starts at the blank itself, which keeps the gap: for "Sale 12" the
                // blank is at 4, the lead is "Sale" and the tail is " 12".
                piece = lead->in(language) + trimmed.mid(blank);
                continue;
            }
        }
        piece = ZeltoStoredWords::text(piece, language);
    }
    return pieces.join(join);
}

QString severityLabel(const QString &key)
{
    static const ZeltoStoredWords::Group severities(QStringLiteral("notification_severity"), QStringLiteral("info"));
    return severities.text(key);
}

QColor severityColor(const QString &key)
{
    return severityOf(key).color;
}

char16_t severityIcon(const QString &key)
{
    return severityOf(key).icon;
}

// Sort order is left out, so reversing the list does not count as filtering. A search of blanks is
// inactive too, matching the trimming in visibleRows.
bool Filters::active() const
{
    return !search.trimmed().isEmpty() || unreadOnly || severity != QLatin1String("all")
        || module != QLatin1String("all") || time != QLatin1String("all");
}

// Returns positions in rows, not copies. The tests are joined by "and", and the text search comes
// last because it has to build a string for each row. A time value other than "today" or "week"
// sets no limit.
QList<int> visibleRows(const QList<Row> &rows, const Filters &filters, const QDateTime &now)
{
    const QString query = filters.search.trimmed().toLower();
    const bool allSeverities = filters.severity == QLatin1String("all");
    const bool allModules = filters.module == QLatin1String("all");
    const bool today = filters.time == QLatin1String("today");
    const bool week = filters.time == QLatin1String("week");
    // Labels are the same for every row of a key: computed once per key.
    QHash<QString, QString> modules, actions, severities;
    // The label function runs when a key is first met; later rows with that key reuse the stored
    // text.
    const auto cached = [](QHash<QString, QString> &cache, const QString &key, QString (*label)(const QString &)) {
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.insert(key, label(key));
        return *it;
    };
    QList<int> passing;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        if (filters.unreadOnly && !row.unread)
            continue;
        if (!allSeverities && row.severity != filters.severity)
            continue;
        if (!allModules && row.module != filters.module)
            continue;
        if (today && !(row.date.isValid() && sameDay(row.date, now)))
            continue;
        if (week) {
            if (!row.date.isValid())
                continue;
            // Division drops the part day, so a row 7 days and 23 hours old gives 7 and stays,
            // while one exactly 8 days old is dropped. Rows dated after now give zero or less and
            // stay.
            const qint64 days = row.date.msecsTo(now) / (24LL * 3600 * 1000);
            if (days > 7)
                continue;
        }
        if (!query.isEmpty()) {
            // Searches the displayed labels rather than the stored keys. The fields are joined by
            // blanks, so a query may also match across the end of one field and the start of the
            // next.
            const QString haystack = QStringList{row.title,
                                                 row.message,
                                                 row.reference,
                                                 cached(modules, row.module, moduleLabel),
                                                 cached(actions, row.action, actionLabel),
                                                 cached(severities, row.severity, severityLabel)}
                                         .join(QLatin1Char(' '))
                                         .toLower();
            if (!haystack.contains(query))
                continue;
        }
        passing.append(i);
    }
    // The stable sort keeps rows with equal times in their loaded order, in both directions, so
    // they do not swap places between calls.
    std::stable_sort(passing.begin(), passing.end(), [&](int a, int b) {
        const qint64 left = sortKey(rows.at(a));
        const qint64 right = sortKey(rows.at(b));
        return filters.newestFirst ? left > right : left < right;
    });
    return passing;
}

QStringList availableModules(const QList<Row> &rows)
{
    QSet<QString> seen;
    QList<std::pair<QString, QString>> choices; // label, key
    for (const Row &row : rows) {
        if (row.module.isEmpty() || seen.contains(row.module))
            continue;
        seen.insert(row.module);
        choices.append({moduleLabel(row.module), row.module});
    }
    // Pairs compare by label first and by key when labels are equal, so the order follows the
    // displayed text though keys are returned.
    std::sort(choices.begin(), choices.end());
    QStringList keys;
    for (const auto &choice : choices)
        keys << choice.second;
    return keys;
}

// Counts every row given, without regard to the filters.
Counts countRows(const QList<Row> &rows, const QDateTime &now)
{
    Counts counts;
    counts.loaded = int(rows.size());
    for (const Row &row : rows) {
        counts.unread += row.unread ? 1 : 0;
        counts.warning += row.severity == QLatin1String("warning") ? 1 : 0;
        counts.critical += row.severity == QLatin1String("critical") ? 1 : 0;
        counts.today += row.date.isValid() && sameDay(row.date, now) ? 1 : 0;
    }
    return counts;
}

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

// Identifies a day for grouping and is not meant for sorting, as the parts are unpadded: 5 March
// 2024 gives 2024-3-5. Unlike dayLabel it does not depend on now, so it stays the same when today
// becomes yesterday.
QString dayKey(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("unknown");
    return QStringLiteral("%1-%2-%3").arg(date.date().year()).arg(date.date().month()).arg(date.date().day());
}

namespace {

// Compares calendar days, not elapsed time: at 00:30 a row from 23:50 the evening before is
// yesterday's, though 40 minutes old.
bool isYesterday(const QDateTime &date, const QDateTime &now)
{
    return sameDay(date, now.addSecs(-24 * 3600));
}

} // namespace

QString dayLabel(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid())
        return tr_(QStringLiteral("بێ کات"));
    if (sameDay(date, now))
        return tr_(QStringLiteral("ئەمڕۆ"));
    if (isYesterday(date, now))
        return tr_(QStringLiteral("دوێنێ"));
    return dateOnly(date);
}

QString dateText(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid())
        return tr_(QStringLiteral("کاتی نادیار"));
    const QString separator = QStringLiteral(" • ");
    if (sameDay(date, now))
        return tr_(QStringLiteral("ئەمڕۆ")) + separator + timeOnly(date);
    if (isYesterday(date, now))
        return tr_(QStringLiteral("دوێنێ")) + separator + timeOnly(date);
    return dateOnly(date) + separator + timeOnly(date);
}

QString exactDate(const QDateTime &date)
{
    if (!date.isValid())
        return tr_(QStringLiteral("نادیار"));
    return dateOnly(date) + QStringLiteral("  ") + timeOnly(date) + QLatin1Char(':') + twoDigits(date.time().second());
}

// Expects visible to be sorted by date, since a header is added wherever the day differs from the
// row before; unsorted rows would repeat a day's header. Rows on days A, A, B give header A with
// count 2, two tiles, header B with count 1, one tile.
QList<TimelineEntry> timeline(const QList<Row> &rows, const QList<int> &visible, const QDateTime &now)
{
    // Counted in a first pass because a header comes before its rows yet carries their total.
    QHash<QString, int> perDay;
    QStringList keys;
    keys.reserve(visible.size());
    for (int index : visible) {
        keys << dayKey(rows.at(index).date);
        ++perDay[keys.last()];
    }
    QList<TimelineEntry> entries;
    // Upper bound: with each row on its own day there is one header per tile.
    entries.reserve(visible.size() * 2);
    for (int i = 0; i < visible.size(); ++i) {
        if (i == 0 || keys.at(i) != keys.at(i - 1)) {
            TimelineEntry header;
            header.key = keys.at(i);
            header.label = dayLabel(rows.at(visible.at(i)).date, now);
            header.count = perDay.value(keys.at(i));
            entries.append(header);
        }
        TimelineEntry tile;
        tile.row = visible.at(i);
        tile.key = keys.at(i);
        entries.append(tile);
    }
    return entries;
}

QList<Product> stockAlerts(const QList<Product> &products)
{
    QList<Product> alerts;
    for (const Product &product : products) {
        // Stock equal to the minimum already raises an alert: 5 left with a minimum of 5 is
        // listed. The lowest stock comes first, and ties keep the order of the product list.
        if (product.stock <= product.minStock)
            alerts.append(product);
    }
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const Product &a, const Product &b) { return a.stock < b.stock; });
    return alerts;
}

QString quantityText(double value)
{
    // Whole amounts lose their decimals, others get two: 5.0 gives 5 and 2.5 gives 2.50. Infinity
    // equals its own truncation, so the finite check is what keeps it out of the integer cast.
    if (std::isfinite(value) && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 2);
}

} // namespace notifications
