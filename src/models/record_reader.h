#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

// The reading rules every record's fromMap follows. "Absent" is a missing key or a null value:
// it never fails and gives the field's default. A value of the wrong kind (a text where a number
// belongs, a real where an id belongs) fails with a FormatError naming the column.
namespace records {

using OptionalId = std::optional<qint64>;
using OptionalDate = std::optional<QDateTime>;

// One row of a query read value by value, for long lists: a column is found by its place, not by
// a lookup of its name in a map for every value of every row. The names are the query's own.
class RowValues
{
public:
    explicit RowValues(QList<QByteArray> names);

    int size() const { return int(m_values.size()); }
    QVariant &operator[](int column) { return m_values[column]; }
    // The value of the named column, or null when the row has no such column. Not for two threads
    // at once: it keeps the places it has found.
    const QVariant *find(const char *column) const;

private:
    QList<QByteArray> m_names;
    QList<QVariant> m_values;
    // The places of the names asked for (-1: not in the row), found by the address of the name
    // (the readers pass literals) and checked against its text.
    struct Place
    {
        const char *name;
        QByteArray text;
        int column;
    };
    mutable std::vector<Place> m_places;
    mutable size_t m_nextPlace = 0;
};

bool isAbsent(const QVariantMap &row, const char *column);

// An integer id; a real number fails.
OptionalId id(const QVariantMap &row, const char *column);
// An id that also accepts a real number, truncated toward zero.
OptionalId idAnyNumber(const QVariantMap &row, const char *column);
// A number truncated toward zero.
qint64 integer(const QVariantMap &row, const char *column, qint64 fallback);
OptionalId optionalInteger(const QVariantMap &row, const char *column);
double real(const QVariantMap &row, const char *column, double fallback);
// The value's text form; an empty text stays empty.
QString text(const QVariantMap &row, const char *column, const QString &fallback);
// True only for a number equal to 1.
bool flag(const QVariantMap &row, const char *column, int fallback);
// An ISO-8601 date or date-time; absent or unreadable gives the fallback (now when not given).
QDateTime date(const QVariantMap &row, const char *column, const QDateTime &fallback = {});
OptionalDate optionalDate(const QVariantMap &row, const char *column);

// The same rules over a row of values.
bool isAbsent(const RowValues &row, const char *column);
OptionalId id(const RowValues &row, const char *column);
OptionalId idAnyNumber(const RowValues &row, const char *column);
qint64 integer(const RowValues &row, const char *column, qint64 fallback);
OptionalId optionalInteger(const RowValues &row, const char *column);
double real(const RowValues &row, const char *column, double fallback);
QString text(const RowValues &row, const char *column, const QString &fallback);
bool flag(const RowValues &row, const char *column, int fallback);
QDateTime date(const RowValues &row, const char *column, const QDateTime &fallback = {});
OptionalDate optionalDate(const RowValues &row, const char *column);

// The local date-time QDateTime(date, time) gives, built without taking Qt's local-time lock for
// most values (see record_reader.cpp).
QDateTime localDateTime(QDate date, QTime time);

// Parses "2026-01-05", "2026-01-05T10:00:00", "2026-01-05 10:00:00.123456", with an optional
// zone ("Z", "+03:00"); without a zone the time is local.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The text form of one JSON element or variant ("5" for an integer, "5.5" for a real).
QString variantText(const QVariant &value);

// Values as a row stores them.
QVariant idValue(const OptionalId &value);
QVariant dateValue(const QDateTime &value);
QVariant dateValue(const OptionalDate &value);

} // namespace records
