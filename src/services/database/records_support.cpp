/*
 * Turns loosely typed SQLite rows into typed values and gives the rest of the data layer small
 * rules for currencies and id ranges. RepeatedTexts works under readAll, one instance per query:
 * each column starts with a pool of shared texts and falls back to plain reading once the pool
 * stops paying off. The row readers keep one rule, that an absent or null column gives the
 * caller's fallback. idRange measures a table so that its ids can be split into slices.
 */
#include "services/database/records_support.h"

#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/number_text.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace store {

struct RepeatedTexts::Column
{
    // The transparent hash and comparison let find take a string_view, so looking up a text
    // already held builds no std::string.
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts;
    qint64 rows = 0;
    bool pooled = true;
};

// Defined here because destroying the vector of unique_ptr needs the complete Column type, which
// the header only declares.
RepeatedTexts::RepeatedTexts() = default;
RepeatedTexts::~RepeatedTexts() = default;

QVariant RepeatedTexts::value(const SQLite::Statement &statement, int index)
{
    // Once this many texts are read, a column of nearly as many distinct texts (numbers, dates) is
    // left alone, and so is one of very many distinct texts.
    constexpr qint64 judgedAfter = 2048;
    constexpr size_t mostTexts = 8192;
    const SQLite::Column column = statement.getColumn(index);
    if (column.getType() != SQLITE_TEXT)
        return sql::columnValue(statement, index);
    if (size_t(index) >= m_columns.size())
        m_columns.resize(size_t(index) + 1);
    std::unique_ptr<Column> &pool = m_columns[size_t(index)];
    if (!pool)
        pool = std::make_unique<Column>();
    const std::string_view text(column.getText(), size_t(column.getBytes()));
    if (!pool->pooled)
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    ++pool->rows;
    // The distinctness test runs once, at row 2048: 1844 texts held by then end the pooling (18440
    // > 18432), 1843 do not. Values already handed out survive the clearing, since a QString
    // shares its data by reference count.
    if ((pool->rows == judgedAfter && pool->texts.size() * 10 > size_t(judgedAfter) * 9)
        || pool->texts.size() >= mostTexts) {
        pool->pooled = false;
        pool->texts = {};
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    if (const auto found = pool->texts.find(text); found != pool->texts.end())
        return found->second;
    QString made = QString::fromUtf8(text.data(), qsizetype(text.size()));
    pool->texts.emplace(std::string(text), made);
    return made;
}

QString baseCurrency()
{
    return format::normalizeCurrency(GlobalMoneyRuntime::baseCurrency());
}

QString normalizedCurrency(const QString &code)
{
    return format::normalizeCurrency(code);
}

double real(const QVariantMap &row, const char *column, double fallback)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : fallback;
}

// Reads through double and cuts towards zero, so a text "12.9" gives 12 and -12.9 gives -12; a
// text that is no number gives the fallback.
qint64 integer(const QVariantMap &row, const char *column, qint64 fallback)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? static_cast<qint64>(std::trunc(number)) : fallback;
}

// A stored empty text is returned as it is; the fallback does not replace it.
QString text(const QVariantMap &row, const char *column, const QString &fallback)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (!value.isValid() || value.isNull())
        return fallback;
    return value.toString();
}

QVariant nullableId(const std::optional<qint64> &id)
{
    return id ? QVariant::fromValue<qint64>(*id) : QVariant();
}

QString numberText(double value)
{
    return core::shortestNumberText(value);
}

IdRange idRange(SQLite::Database &db, const QString &table, int count, qint64 smallest)
{
    // One end per query: SQLite finds a lone MIN or MAX at the end of the index, but scans the whole
    // table for the two together.
    const QVariant low = sql::scalar(db, QStringLiteral("SELECT MIN(id) FROM ") + table);
    if (low.isNull())
        return {};
    const QVariant high = sql::scalar(db, QStringLiteral("SELECT MAX(id) FROM ") + table);
    IdRange range{low.toLongLong(), high.toLongLong()};
    // Slices follow the span of ids, gaps included: ids 1 to 1000 with smallest 300 give 3 slices,
    // or 2 when count is 2. The inner max calls prevent a division by zero and keep the upper
    // bound of the clamp from falling below 1.
    range.slices = int(std::clamp<qint64>((range.high - range.low + 1) / std::max<qint64>(smallest, 1), 1,
                                          std::max(count, 1)));
    return range;
}

} // namespace store
