#include "models/record_reader.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/number_text.h"

#include <QHash>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace records {

namespace {

bool isIntegerType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isRealType(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isNumber(const QVariant &value)
{
    return isIntegerType(value) || isRealType(value);
}

[[noreturn]] void typeError(const char *column, const char *expected, const QVariant &value)
{
    throw FormatError(QStringLiteral("Column %1 holds %2 where %3 is expected")
                          .arg(QString::fromLatin1(column), QString::fromLatin1(value.typeName()),
                              QString::fromLatin1(expected)));
}

qint64 truncated(const QVariant &value)
{
    if (isIntegerType(value))
        return value.toLongLong();
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

} // namespace

namespace {

// The key of a column name. Names are mostly literals, read for every row of long lists: the key
// is kept per name (its text checked, as a pointer may be reused) instead of built each time.
const QString &columnKey(const char *column)
{
    struct Key
    {
        QByteArray name;
        QString key;
    };
    thread_local QHash<const char *, Key> keys;
    Key &entry = keys[column];
    if (entry.name.isNull() || qstrcmp(entry.name.constData(), column) != 0) {
        entry.name = QByteArray(column);
        entry.key = QString::fromLatin1(column);
    }
    return entry.key;
}

// The value of the column, or null when it is absent.
const QVariant *present(const QVariantMap &row, const char *column)
{
    const auto it = row.constFind(columnKey(column));
    if (it == row.constEnd() || !it->isValid() || it->isNull())
        return nullptr;
    return &*it;
}

const QVariant *present(const RowValues &row, const char *column)
{
    const QVariant *value = row.find(column);
    if (!value || !value->isValid() || value->isNull())
        return nullptr;
    return value;
}

} // namespace

RowValues::RowValues(QList<QByteArray> names) : m_names(std::move(names)), m_values(m_names.size()) { }

const QVariant *RowValues::find(const char *column) const
{
    // The names come in the same order on every row, so the place after the last one found is
    // tried first.
    const size_t count = m_places.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t i = (m_nextPlace + step) % count;
        const Place &place = m_places[i];
        if (place.name == column && qstrcmp(place.text.constData(), column) == 0) {
            m_nextPlace = (i + 1) % count;
            return place.column < 0 ? nullptr : &m_values[place.column];
        }
    }
    int found = -1;
    for (int i = 0; i < m_names.size() && found < 0; ++i) {
        if (qstrcmp(m_names[i].constData(), column) == 0)
            found = i;
    }
    m_places.push_back({column, QByteArray(column), found});
    m_nextPlace = 0;
    return found < 0 ? nullptr : &m_values[found];
}

namespace {

template<class Row>
OptionalId readId(const Row &row, const char *column)
{
    const QVariant *value = present(row, column);
    if (!value)
        return std::nullopt;
    if (!isIntegerType(*value))
        typeError(column, "an integer id", *value);
    return value->toLongLong();
}

template<class Row>
OptionalId readAnyNumber(const Row &row, const char *column)
{
    const QVariant *value = present(row, column);
    if (!value)
        return std::nullopt;
    if (!isNumber(*value))
        typeError(column, "a number", *value);
    return truncated(*value);
}

template<class Row>
double readReal(const Row &row, const char *column, double fallback)
{
    const QVariant *value = present(row, column);
    if (!value)
        return fallback;
    if (!isNumber(*value))
        typeError(column, "a number", *value);
    return value->toDouble();
}

template<class Row>
QString readText(const Row &row, const char *column, const QString &fallback);

template<class Row>
bool readFlag(const Row &row, const char *column, int fallback)
{
    const QVariant *value = present(row, column);
    if (!value)
        return fallback == 1;
    if (!isNumber(*value))
        typeError(column, "a number", *value);
    return value->toDouble() == 1.0;
}

} // namespace

bool isAbsent(const QVariantMap &row, const char *column)
{
    return present(row, column) == nullptr;
}

bool isAbsent(const RowValues &row, const char *column)
{
    return present(row, column) == nullptr;
}

OptionalId id(const QVariantMap &row, const char *column)
{
    return readId(row, column);
}

OptionalId id(const RowValues &row, const char *column)
{
    return readId(row, column);
}

OptionalId idAnyNumber(const QVariantMap &row, const char *column)
{
    return readAnyNumber(row, column);
}

OptionalId idAnyNumber(const RowValues &row, const char *column)
{
    return readAnyNumber(row, column);
}

qint64 integer(const QVariantMap &row, const char *column, qint64 fallback)
{
    return readAnyNumber(row, column).value_or(fallback);
}

qint64 integer(const RowValues &row, const char *column, qint64 fallback)
{
    return readAnyNumber(row, column).value_or(fallback);
}

OptionalId optionalInteger(const QVariantMap &row, const char *column)
{
    return readAnyNumber(row, column);
}

OptionalId optionalInteger(const RowValues &row, const char *column)
{
    return readAnyNumber(row, column);
}

double real(const QVariantMap &row, const char *column, double fallback)
{
    return readReal(row, column, fallback);
}

double real(const RowValues &row, const char *column, double fallback)
{
    return readReal(row, column, fallback);
}

QString text(const QVariantMap &row, const char *column, const QString &fallback)
{
    return readText(row, column, fallback);
}

QString text(const RowValues &row, const char *column, const QString &fallback)
{
    return readText(row, column, fallback);
}

bool flag(const QVariantMap &row, const char *column, int fallback)
{
    return readFlag(row, column, fallback);
}

bool flag(const RowValues &row, const char *column, int fallback)
{
    return readFlag(row, column, fallback);
}

QString variantText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isIntegerType(value))
        return QString::number(value.toLongLong());
    if (isRealType(value))
        return core::shortestNumberText(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

namespace {

template<class Row>
QString readText(const Row &row, const char *column, const QString &fallback)
{
    const QVariant *value = present(row, column);
    return value ? variantText(*value) : fallback;
}

} // namespace

namespace {

// A cursor over the trimmed text; every reader advances only on success.
class IsoCursor
{
public:
    explicit IsoCursor(QStringView text) : m_text(text) { }

    bool atEnd() const { return m_at >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text[m_at]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // Exactly n ASCII digits.
    bool digits(int n, int &value)
    {
        if (m_at + n > m_text.size())
            return false;
        int result = 0;
        for (int i = 0; i < n; ++i) {
            const char16_t c = m_text[m_at + i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            result = result * 10 + (c - u'0');
        }
        value = result;
        m_at += n;
        return true;
    }
    // One or more digits; the first three give the milliseconds.
    bool fraction(int &milliseconds)
    {
        const qsizetype start = m_at;
        int result = 0;
        while (!atEnd() && peek().unicode() >= u'0' && peek().unicode() <= u'9') {
            if (m_at - start < 3)
                result = result * 10 + (peek().unicode() - u'0');
            ++m_at;
        }
        const qsizetype count = m_at - start;
        if (count == 0)
            return false;
        for (qsizetype i = count; i < 3; ++i)
            result *= 10;
        milliseconds = result;
        return true;
    }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_at;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

} // namespace

namespace {

// Local date-times without a conversion per value. Qt's own conversion of a wall-clock time takes
// the C library's mktime under one process-wide lock (readers on several threads queue on it), and
// even an instant's conversion takes localtime under it. A day's offset from UTC is found once the
// slow way; when one offset and one daylight state hold for the whole day, a time of that day is
// the day's reference value (built by Qt) with its wall-clock milliseconds replaced: a local
// QDateTime of Qt 6 keeps just those and the state bits. The layout is checked on each day's
// reference values, and days the offset does not cover whole take Qt's own way, so the result is
// always the QDateTime that QDateTime(date, time) gives.
class LocalDays
{
public:
    QDateTime dateTime(QDate date, QTime time)
    {
        refresh();
        const Day &day = dayOf(date);
        if (day.uniform)
            return withWallTime(day.status, wallMSecs(date, time));
        return QDateTime(date, time);
    }

private:
    struct Day
    {
        quint64 status = 0;
        bool uniform = false;
    };

    // Where a QDateTime is not one 64-bit word, no day passes the check below.
    static constexpr bool oneWord = sizeof(QDateTime) == sizeof(quint64);

    // The wall-clock milliseconds since 1970-01-01T00:00 of the date and time.
    static qint64 wallMSecs(QDate date, QTime time)
    {
        constexpr qint64 unixEpochDay = 2440588;
        constexpr qint64 msecsPerDay = 86400000;
        return (date.toJulianDay() - unixEpochDay) * msecsPerDay + time.msecsSinceStartOfDay();
    }

    static quint64 bitsOf(const QDateTime &value)
    {
        quint64 bits = 0;
        if constexpr (oneWord)
            std::memcpy(&bits, static_cast<const void *>(&value), sizeof bits);
        return bits;
    }

    // A value kept inline: the low byte holds the state, the rest the wall-clock milliseconds.
    static QDateTime withWallTime(quint64 status, qint64 wall)
    {
        const quint64 bits = (quint64(wall) << 8) | status;
        QDateTime made; // inline and empty: nothing to release when overwritten
        if constexpr (oneWord)
            std::memcpy(static_cast<void *>(&made), &bits, sizeof bits);
        return made;
    }

    // The state byte of an inline local value that holds exactly the wall-clock time given, or
    // nothing when the value is not kept that way.
    static std::optional<quint64> inlineStatus(const QDateTime &value, qint64 wall)
    {
        constexpr quint64 inlineFlag = 0x01;
        const quint64 bits = bitsOf(value);
        if (!(bits & inlineFlag) || (qint64(bits) >> 8) != wall)
            return std::nullopt;
        return bits & 0xff;
    }

    // The days are found again when TZ changes, and at least once a second where the system's zone
    // may change under a running program. Setting TZ gives it a new text, so its place tells.
    void refresh()
    {
        const char *zone = std::getenv("TZ");
        const auto now = std::chrono::steady_clock::now();
        if (m_built && zone == m_zonePlace && now - m_since < std::chrono::seconds(1))
            return;
        const bool sameZone = m_built && (zone ? m_zoneSet && m_zone == zone : !m_zoneSet);
        m_zonePlace = zone;
        if (sameZone && now - m_since < std::chrono::seconds(1))
            return;
        m_days.clear();
        m_zoneSet = zone != nullptr;
        m_zone = zone ? zone : "";
        m_since = now;
        m_built = true;
        m_system.reset();
    }

    const Day &dayOf(QDate date)
    {
        const qint64 key = date.toJulianDay();
        auto found = m_days.constFind(key);
        if (found == m_days.constEnd())
            found = m_days.insert(key, measure(date));
        return *found;
    }

    // One offset and one daylight state from the start of the day to the start of the next, by the
    // C library and by Qt's zone data alike, with no change of offset within two days either side;
    // the day's first, middle and last values built by Qt are those that the state gives.
    Day measure(QDate date)
    {
        constexpr qint64 largestInline = qint64(1) << 54;
        const QTime first(0, 0);
        const QTime noonTime(12, 0);
        const QTime last(23, 59, 59, 999);
        const QDateTime start(date, first);
        const QDateTime noon(date, noonTime);
        const QDateTime end(date, last);
        const QDateTime next(date.addDays(1), first);
        if (!start.isValid() || !noon.isValid() || !end.isValid() || !next.isValid())
            return {};
        const qint64 wallStart = wallMSecs(date, first);
        if (wallStart < -largestInline || wallStart > largestInline)
            return {};
        const int offset = noon.offsetFromUtc();
        if (start.offsetFromUtc() != offset || end.offsetFromUtc() != offset || next.offsetFromUtc() != offset)
            return {};
        const std::optional<quint64> status = inlineStatus(noon, wallMSecs(date, noonTime));
        if (!status || inlineStatus(start, wallStart) != status || inlineStatus(end, wallMSecs(date, last)) != status
            || bitsOf(withWallTime(*status, wallStart)) != bitsOf(start))
            return {};
        if (!m_system)
            m_system = QTimeZone::systemTimeZone();
        if (!m_system->isValid() || m_system->offsetFromUtc(noon) != offset)
            return {};
        constexpr qint64 twoDays = 2 * 86400000;
        const qint64 at = noon.toMSecsSinceEpoch();
        const bool steady = m_system
                                ->transitions(QDateTime::fromMSecsSinceEpoch(at - twoDays, Qt::UTC),
                                              QDateTime::fromMSecsSinceEpoch(at + twoDays, Qt::UTC))
                                .isEmpty();
        return {*status, steady};
    }

    QHash<qint64, Day> m_days;
    std::string m_zone;
    const char *m_zonePlace = nullptr;
    bool m_zoneSet = false;
    bool m_built = false;
    std::chrono::steady_clock::time_point m_since;
    std::optional<QTimeZone> m_system;
};

} // namespace

QDateTime localDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time);
    thread_local LocalDays days;
    return days.dateTime(date, time);
}

// Reads yyyy-MM-dd, then optionally [T ]HH:mm[:ss[.fff…]], then optionally blanks and a zone
// (Z, ±HH, ±HHmm or ±HH:mm); nothing may follow. Local times are built with the zone of the
// process, which core::resolveLocalTimeZone fixes once.
std::optional<QDateTime> parseIsoDateTime(const QString &input)
{
    static const bool zoneResolved = (core::resolveLocalTimeZone(), true);
    Q_UNUSED(zoneResolved);
    IsoCursor cursor(QStringView(input).trimmed());
    int year = 0, month = 0, day = 0;
    if (!cursor.digits(4, year) || !cursor.take(u'-') || !cursor.digits(2, month) || !cursor.take(u'-')
        || !cursor.digits(2, day))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, milliseconds = 0;
    if (cursor.peek() == u'T' || cursor.peek() == u' ') {
        IsoCursor time = cursor;
        time.take(cursor.peek());
        if (time.digits(2, hour) && time.take(u':') && time.digits(2, minute)) {
            if (time.take(u':')) {
                if (!time.digits(2, second))
                    return std::nullopt;
                if (time.peek() == u'.' || time.peek() == u',') {
                    time.take(time.peek());
                    if (!time.fraction(milliseconds))
                        return std::nullopt;
                }
            }
            cursor = time;
        } else {
            hour = minute = 0; // a blank before a zone, not a time
        }
    }
    cursor.skipSpaces();
    int zoneSign = 0; // 0: local, 2: UTC
    int offsetHours = 0, offsetMinutes = 0;
    if (cursor.take(u'Z') || cursor.take(u'z')) {
        zoneSign = 2;
    } else if (cursor.peek() == u'+' || cursor.peek() == u'-') {
        zoneSign = cursor.peek() == u'-' ? -1 : 1;
        cursor.take(cursor.peek());
        if (!cursor.digits(2, offsetHours))
            return std::nullopt;
        IsoCursor minutes = cursor;
        minutes.take(u':');
        if (minutes.digits(2, offsetMinutes))
            cursor = minutes;
    }
    if (!cursor.atEnd())
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const QTime time(hour, minute, second, milliseconds);
    if (!time.isValid())
        return std::nullopt;
    if (zoneSign == 0)
        return localDateTime(date, time);
    if (zoneSign == 2)
        return QDateTime(date, time, Qt::UTC);
    return QDateTime(date, time, QTimeZone(zoneSign * (offsetHours * 3600 + offsetMinutes * 60)));
}

namespace {

template<class Row>
OptionalDate readOptionalDate(const Row &row, const char *column)
{
    const QVariant *value = present(row, column);
    if (!value)
        return std::nullopt;
    if (value->typeId() == QMetaType::QString)
        return parseIsoDateTime(*static_cast<const QString *>(value->constData()));
    return parseIsoDateTime(variantText(*value));
}

template<class Row>
QDateTime readDate(const Row &row, const char *column, const QDateTime &fallback)
{
    if (const OptionalDate parsed = readOptionalDate(row, column))
        return *parsed;
    return fallback.isValid() ? fallback : core::Clock::now();
}

} // namespace

QDateTime date(const QVariantMap &row, const char *column, const QDateTime &fallback)
{
    return readDate(row, column, fallback);
}

QDateTime date(const RowValues &row, const char *column, const QDateTime &fallback)
{
    return readDate(row, column, fallback);
}

OptionalDate optionalDate(const QVariantMap &row, const char *column)
{
    return readOptionalDate(row, column);
}

OptionalDate optionalDate(const RowValues &row, const char *column)
{
    return readOptionalDate(row, column);
}

QVariant idValue(const OptionalId &value)
{
    return value ? QVariant::fromValue<qint64>(*value) : QVariant();
}

QVariant dateValue(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    return value.timeSpec() == Qt::LocalTime ? core::isoLocal(value) : core::isoUtc(value);
}

QVariant dateValue(const OptionalDate &value)
{
    return value ? dateValue(*value) : QVariant();
}

} // namespace records
