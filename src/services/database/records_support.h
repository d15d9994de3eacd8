#pragma once

#include "models/record_reader.h"
#include "services/database/sql.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// Small rules shared by the business record files of the data layer.
namespace store {

// Column values of one query, row after row, with the texts that repeat from row to row (a
// method, a currency, a customer's name) kept once and shared by every row that holds them; a
// column whose texts keep differing (numbers, dates) is no longer looked up.
class RepeatedTexts
{
public:
    RepeatedTexts();
    ~RepeatedTexts();
    RepeatedTexts(const RepeatedTexts &) = delete;
    RepeatedTexts &operator=(const RepeatedTexts &) = delete;

    QVariant value(const SQLite::Statement &statement, int index);

private:
    struct Column;
    std::vector<std::unique_ptr<Column>> m_columns;
};

// The base currency of the money runtime (GlobalMoneyRuntime), normalised.
QString baseCurrency();

// Currency codes pass through format::normalizeCurrency before use.
QString normalizedCurrency(const QString &code);

// An exchange rate that is not greater than 0 (or not a number) counts as 1.
inline double rateOrOne(double rate)
{
    return std::isfinite(rate) && rate > 0 ? rate : 1.0;
}

// A purchase keeps its amounts in its own currency; this is its value in the base currency.
inline double purchaseBaseAmount(double amount, double exchangeRate)
{
    return amount * rateOrOne(exchangeRate);
}

inline double clampValue(double value, double low, double high)
{
    return std::clamp(value, low, std::max(low, high));
}

inline double notBelowZero(double value)
{
    return value > 0 ? value : 0.0;
}

// A value read from a row: null or missing gives the fallback.
double real(const QVariantMap &row, const char *column, double fallback = 0);
qint64 integer(const QVariantMap &row, const char *column, qint64 fallback = 0);
QString text(const QVariantMap &row, const char *column, const QString &fallback = {});

// A nullable integer as a bound parameter.
QVariant nullableId(const std::optional<qint64> &id);

// The stored text of a real number, as settings and logs keep it ("1310.0").
QString numberText(double value);

// Every row of the query as a record, read one row at a time into one reused row (the lists of a
// reload hold up to hundreds of thousands of rows). A record that reads a row of values finds its
// columns by place; the others read a map. `visit` sees each row after its record is made.
template<typename Record, typename Visit>
QList<Record> readAll(SQLite::Database &db, const QString &query, const sql::Params &params, Visit visit)
{
    QList<Record> records;
    RepeatedTexts values;
    if constexpr (requires(const records::RowValues &row) { Record::fromRow(row); }) {
        std::optional<records::RowValues> row;
        sql::forEach(db, query, params, [&](const SQLite::Statement &statement) {
            const int columns = statement.getColumnCount();
            if (!row) {
                QList<QByteArray> names;
                for (int i = 0; i < columns; ++i)
                    names.append(QByteArray(statement.getColumnName(i)));
                row.emplace(std::move(names));
            }
            for (int i = 0; i < columns; ++i)
                (*row)[i] = values.value(statement, i);
            records.append(Record::fromRow(*row));
            visit(*row);
        });
    } else {
        QVariantMap row;
        std::vector<QVariantMap::iterator> slots;
        sql::forEach(db, query, params, [&](const SQLite::Statement &statement) {
            const int columns = statement.getColumnCount();
            if (slots.empty()) {
                for (int i = 0; i < columns; ++i)
                    row.insert(QString::fromUtf8(statement.getColumnName(i)), QVariant());
                for (int i = 0; i < columns; ++i)
                    slots.push_back(row.find(QString::fromUtf8(statement.getColumnName(i))));
            }
            for (int i = 0; i < columns; ++i)
                *slots[size_t(i)] = values.value(statement, i);
            records.append(Record::fromMap(row));
            visit(row);
        });
    }
    // The room the list grew by, beyond its rows, goes back (long lists stay for the whole run).
    if (records.capacity() > records.size() + records.size() / 8)
        records.squeeze();
    return records;
}

template<typename Record>
QList<Record> readAll(SQLite::Database &db, const QString &query, const sql::Params &params = {})
{
    return readAll<Record>(db, query, params, [](const auto &) { });
}

// The id range of a table and how many slices of at least `smallest` ids it gives, at most `count`
// (one for an empty table).
struct IdRange
{
    qint64 low = 0;
    qint64 high = 0;
    int slices = 1;
};
IdRange idRange(SQLite::Database &db, const QString &table, int count, qint64 smallest);

} // namespace store
