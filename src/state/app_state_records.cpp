#include "state/app_state.h"
#include "state/app_state_records.h"
#include "state/placed_list.h"

#include "core/errors.h"
#include "services/globalization/globalization_service.h"

#include "services/database/database_service.h"
#include "services/database/executive_figures.h"
#include "services/database/ledger_rebuild_aside.h"
#include "services/database/sql.h"
#include "services/database/stop_flag.h"

#include <QRegularExpression>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

// The record lists of the state. The first reload reads every list whole; later reloads ask the
// connection's change journal which rows changed and patch the lists in place: a changed row is
// read again by its id and replaced, inserted at its place in the list's order, or removed. A list
// whose table the journal cannot speak for, and the small lists that other tables feed, are read
// whole when one of their tables changed. Balances and totals are read again after any change.

namespace {

// SQLite's order of two column values: null, then numbers, then texts (byte order), then blobs.
int sqliteOrder(const QVariant &a, const QVariant &b)
{
    const auto rank = [](const QVariant &value) {
        if (value.isNull())
            return 0;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double:
            return 1;
        case QMetaType::QByteArray:
            return 3;
        default:
            return 2;
        }
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ra == 0)
        return 0;
    const QByteArray x = ra == 2 ? a.toString().toUtf8() : a.toByteArray();
    const QByteArray y = ra == 2 ? b.toString().toUtf8() : b.toByteArray();
    const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// The digits of a local date-time in the form the program writes, as one integer; -1 for any other.
qint64 packedDate(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QString)
        return -1;
    // "2026-03-14T10:05:00.000": digits everywhere but at these places, which hold these.
    static constexpr char form[] = "0000-00-00T00:00:00.000";
    const QString text = stored.toString();
    if (text.size() != qsizetype(sizeof form - 1))
        return -1;
    qint64 packed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (form[i] == '0') {
            if (c < u'0' || c > u'9')
                return -1;
            packed = packed * 10 + (c - u'0');
        } else if (c != char16_t(form[i])) {
            return -1;
        }
    }
    return packed;
}

QString unpackedDate(qint64 packed)
{
    static constexpr char form[] = "0000-00-00T00:00:00.000";
    QString text(qsizetype(sizeof form - 1), QLatin1Char('0'));
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (form[i] == '0') {
            text[i] = QLatin1Char(char('0' + packed % 10));
            packed /= 10;
        } else {
            text[i] = QLatin1Char(form[i]);
        }
    }
    return text;
}

QString idList(const QSet<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (const qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// A list kept in "id DESC" order. Changed rows that still belong (filter) are replaced where they
// stand or inserted at their id's place; the rest are removed.
template<typename Record>
void patchById(SQLite::Database &db, QList<Record> &list, const QSet<qint64> &ids, const QString &select,
               const QString &filter = {})
{
    if (ids.isEmpty())
        return;
    QHash<qint64, Record> found;
    QVariantMap row;
    sql::forEach(db,
                 select + QStringLiteral(" WHERE id IN (%1)%2").arg(idList(ids), filter.isEmpty() ? QString()
                                                                                     : QStringLiteral(" AND ") + filter),
                 {}, [&](const SQLite::Statement &statement) {
                     row = sql::rowMap(statement);
                     found.insert(row.value(QStringLiteral("id")).toLongLong(), Record::fromMap(row));
                 });
    const auto position = [&list](qint64 id) {
        return std::lower_bound(list.begin(), list.end(), id,
                                [](const Record &record, qint64 value) { return record.id.value_or(0) > value; })
            - list.begin();
    };
    for (const qint64 id : ids) {
        const qsizetype at = position(id);
        const bool present = at < list.size() && list.at(at).id.value_or(0) == id;
        const auto next = found.find(id);
        if (next == found.end()) {
            if (present)
                list.remove(at);
        } else if (present) {
            list[at] = std::move(*next);
        } else {
            list.insert(at, std::move(*next));
        }
    }
}

} // namespace

DateKey::DateKey(const QVariant &stored)
{
    if (const qint64 packed = packedDate(stored); packed >= 0)
        m_word = quint64(packed) << 1;
    else
        m_word = quint64(quintptr(new const QVariant(stored))) | 1;
}

DateKey::DateKey(const DateKey &other) : m_word(other.m_word)
{
    if (!other.isPacked() && other.m_word != none)
        m_word = quint64(quintptr(new const QVariant(*other.other()))) | 1;
}

DateKey &DateKey::operator=(const DateKey &other)
{
    if (this != &other)
        *this = DateKey(other);
    return *this;
}

DateKey &DateKey::operator=(DateKey &&other) noexcept
{
    if (this != &other) {
        drop();
        m_word = other.m_word;
        other.m_word = none;
    }
    return *this;
}

DateKey::~DateKey()
{
    drop();
}

void DateKey::drop() noexcept
{
    if (!isPacked() && m_word != none)
        delete other();
    m_word = none;
}

QVariant DateKey::stored() const
{
    if (isPacked())
        return QVariant(unpackedDate(qint64(m_word >> 1)));
    return m_word != none ? *other() : QVariant();
}

int DateKey::compare(const QVariant &stored) const
{
    if (isPacked()) {
        // Two texts of the same form order as their digits.
        const qint64 packed = qint64(m_word >> 1);
        if (const qint64 other = packedDate(stored); other >= 0)
            return packed < other ? -1 : packed > other ? 1 : 0;
    }
    return sqliteOrder(this->stored(), stored);
}


struct AppState::RecordSnapshot
{
    QList<Product> products;
    QList<Customer> customers;
    QList<Supplier> suppliers;
    QList<PurchaseRecord> purchases;
    QList<SupplierPaymentRecord> supplierPayments;
    QList<InvoiceRecord> invoices;
    QList<CreditNoteRecord> creditNotes;
    QList<PaymentRecord> payments;
    QList<ExpenseRecord> expenses;
    QList<EstimateRecord> estimates;
    QList<ContractRecord> contracts;
    QList<WalletAccount> wallets;
    QList<WalletTransaction> walletTransactions;
    QMap<qint64, double> walletBalances;
    QMap<QString, double> totals;
    QList<ExchangeRateRecord> exchangeRates;
    QList<ManagerWalletAccount> managerWallets;
    QList<ManagerFinanceTransaction> managerFinanceTransactions;
    QMap<qint64, double> managerWalletBalances;
    QMap<qint64, double> walletHistoricalBaseBalances;
};

namespace {

template<typename Record>
qint64 largestIdOf(const QList<Record> &list)
{
    qint64 largest = 0;
    for (const Record &record : list)
        largest = std::max(largest, record.id.value_or(0));
    return largest;
}

// The rows a list of the table holds; a patched list that holds another number of rows missed a
// change (a table emptied in one step reports no rows to the journal) and is read whole.
qsizetype rowCount(SQLite::Database &db, const char *table, const QString &filter = {})
{
    return qsizetype(sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1%2")
                                         .arg(QLatin1String(table),
                                              filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter))
                         .toLongLong());
}

// The date keys of the table's rows in "date DESC, id DESC" order.
QList<DateKey> dateKeys(SQLite::Database &db, const char *table)
{
    QList<DateKey> keys;
    sql::forEach(db, QStringLiteral("SELECT date FROM %1 ORDER BY date DESC, id DESC").arg(QLatin1String(table)), {},
                 [&](const SQLite::Statement &statement) { keys.append(DateKey(sql::columnValue(statement, 0))); });
    return keys;
}

// A list kept in "date DESC, id DESC" order with its date keys beside it: changed rows are taken
// out, then those that still exist are put back at the place their date and id give.
// `largestId`, where given, is the largest id the list holds: rows above it are new, and a patch of
// new rows alone does not look for them in the list.
template<typename Record>
bool patchByDate(SQLite::Database &db, QList<Record> &list, QList<DateKey> &keys, const QSet<qint64> &ids,
                 const char *table, qint64 *largestId = nullptr)
{
    if (ids.isEmpty())
        return true;
    if (keys.size() != list.size())
        return false;
    const bool allNew = largestId && std::all_of(ids.cbegin(), ids.cend(), [largestId](qint64 id) { return id > *largestId; });
    for (qsizetype i = allNew ? -1 : list.size() - 1; i >= 0; --i) {
        if (ids.contains(list.at(i).id.value_or(0))) {
            list.remove(i);
            keys.remove(i);
        }
    }
    if (largestId) {
        for (const qint64 id : ids)
            *largestId = std::max(*largestId, id);
    }
    sql::forEach(db, QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(QLatin1String(table), idList(ids)), {},
                 [&](const SQLite::Statement &statement) {
                     const QVariantMap row = sql::rowMap(statement);
                     const QVariant date = row.value(QStringLiteral("date"));
                     const qint64 id = row.value(QStringLiteral("id")).toLongLong();
                     // The first place whose row comes after this one in the list's order.
                     qsizetype low = 0;
                     qsizetype high = list.size();
                     while (low < high) {
                         const qsizetype middle = (low + high) / 2;
                         const int order = keys.at(middle).compare(date);
                         const bool before = order > 0 || (order == 0 && list.at(middle).id.value_or(0) > id);
                         if (before)
                             low = middle + 1;
                         else
                             high = middle;
                     }
                     list.insert(low, Record::fromMap(row));
                     keys.insert(low, DateKey(date));
                 });
    return true;
}

} // namespace

namespace {

// The receipts of a slice with their date keys, read together.
struct DatedPayments
{
    QList<PaymentRecord> payments;
    QList<DateKey> dates;
};

// Puts the calling thread below the others of the process.
void yieldToOtherThreads()
{
#if defined(Q_OS_LINUX)
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
#elif defined(Q_OS_WIN)
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

// A value as SQLite orders values of different kinds: nulls, numbers, texts by their bytes, blobs.
struct OrderedValue
{
    enum Kind { Null, Number, Text, Blob } kind = Null;
    bool integral = false;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;

    static OrderedValue of(const QVariant &value)
    {
        OrderedValue ordered;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Bool:
            ordered.kind = Number;
            ordered.integral = true;
            ordered.integer = value.toLongLong();
            ordered.real = double(ordered.integer);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            ordered.kind = Number;
            ordered.real = value.toDouble();
            break;
        case QMetaType::QByteArray:
            ordered.kind = Blob;
            ordered.bytes = value.toByteArray();
            break;
        default:
            ordered.kind = Text;
            ordered.bytes = value.toString().toUtf8();
        }
        return ordered;
    }

    static OrderedValue of(const SQLite::Column &column)
    {
        OrderedValue ordered;
        switch (column.getType()) {
        case SQLITE_INTEGER:
            ordered.kind = Number;
            ordered.integral = true;
            ordered.integer = column.getInt64();
            ordered.real = double(ordered.integer);
            break;
        case SQLITE_FLOAT:
            ordered.kind = Number;
            ordered.real = column.getDouble();
            break;
        case SQLITE_TEXT:
            ordered.kind = Text;
            ordered.bytes = QByteArray::fromRawData(column.getText(), column.getBytes());
            break;
        case SQLITE_BLOB:
            ordered.kind = Blob;
            ordered.bytes = QByteArray::fromRawData(static_cast<const char *>(column.getBlob()), column.getBytes());
            break;
        default:
            break;
        }
        return ordered;
    }

    bool operator<(const OrderedValue &other) const
    {
        if (kind != other.kind)
            return kind < other.kind;
        if (kind == Number)
            return integral && other.integral ? integer < other.integer : real < other.real;
        return bytes < other.bytes;
    }
};

// The slices of a long list are ranges of one column below each other: "c >= ?", "c >= ? AND c < ?"
// with the bound of the slice above as its upper one, …, "c < ?". Their column and the lower bound
// of each but the last, or nothing for slices of another form.
std::optional<std::pair<QString, QList<QVariant>>> rangesOf(const QList<DatabaseService::ListSlice> &slices)
{
    if (slices.size() < 2 || !slices.first().where.endsWith(QLatin1String(" >= ?")))
        return std::nullopt;
    const QString column = slices.first().where.chopped(5);
    static const QRegularExpression identifier(QStringLiteral("^[a-z_]+$"));
    if (!identifier.match(column).hasMatch() || slices.first().params.size() != 1)
        return std::nullopt;
    QList<QVariant> lowers = {slices.first().params.first()};
    const QString middle = column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
    for (qsizetype i = 1; i + 1 < slices.size(); ++i) {
        const DatabaseService::ListSlice &slice = slices.at(i);
        if (slice.where != middle || slice.params.size() != 2 || slice.params.at(1) != lowers.last())
            return std::nullopt;
        lowers.append(slice.params.first());
    }
    const DatabaseService::ListSlice &last = slices.last();
    if (last.where != column + QStringLiteral(" < ?") || last.params.size() != 1 || last.params.first() != lowers.last())
        return std::nullopt;
    return std::pair{column, lowers};
}

// The rows of each slice of a table's list. Slices that are ranges of one column are counted in one
// pass over that column (an index holds it), each value put in its slice by its place among the
// bounds; a count per slice would search the index again for each.
QList<qsizetype> sliceCounts(DatabaseService &database, const char *table, const QList<DatabaseService::ListSlice> &slices)
{
    if (const auto ranges = rangesOf(slices)) {
        std::vector<OrderedValue> lowers;
        for (const QVariant &bound : ranges->second)
            lowers.push_back(OrderedValue::of(bound));
        QList<qsizetype> counts(slices.size(), 0);
        sql::forEach(database.database(),
                     QStringLiteral("SELECT %1 FROM %2").arg(ranges->first, QLatin1String(table)), {},
                     [&](const SQLite::Statement &row) {
                         const OrderedValue value = OrderedValue::of(row.getColumn(0));
                         // A null is in no range.
                         if (value.kind == OrderedValue::Null)
                             return;
                         // The bounds fall from the first slice to the last: the first one the value
                         // reaches is its slice's; below them all, the last slice.
                         const auto reached = std::partition_point(lowers.cbegin(), lowers.cend(),
                                                                   [&](const OrderedValue &lower) { return value < lower; });
                         ++counts[qsizetype(reached - lowers.cbegin())];
                     });
        return counts;
    }
    QList<qsizetype> counts;
    for (const DatabaseService::ListSlice &slice : slices) {
        const QString where = slice.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + slice.where;
        counts.append(qsizetype(
            sql::scalar(database.database(), QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(QLatin1String(table), where),
                        slice.params)
                .toLongLong()));
    }
    return counts;
}

// The page cache of a reader of the long lists (negative: in KiB; SQLite's default is 2,000 KiB).
constexpr int asideReaderCache = -256;

// The invoices and receipts of a long history, read in slices shared out to reader connections on
// threads of their own, with some whole lists beside them (jobs): each reader takes the next task
// as soon as it is done with one, and this connection takes tasks too once it has read the rest,
// so the threads end together. A task that a reader could not do is done here; with no reader
// (the file cannot be shared) all are.
class LongListsAside
{
public:
    using Slices = QList<DatabaseService::ListSlice>;
    using Job = std::function<void(DatabaseService &source)>;

    // Readers that yield run below the other threads of the process (the window's, when nothing
    // waits for the lists), which come first on a busy machine.
    LongListsAside(DatabaseService &database, Slices invoices, Slices payments, std::vector<Job> jobs, int readers,
                   bool evenShort = false, bool yielding = false)
        : m_invoiceSlices(std::move(invoices))
        , m_paymentSlices(std::move(payments))
        , m_jobs(std::move(jobs))
        , m_jobsDone(m_jobs.size(), false)
    {
        m_invoices.plan(sliceCounts(database, "invoices", m_invoiceSlices));
        const QList<qsizetype> paymentCounts = sliceCounts(database, "payments", m_paymentSlices);
        m_payments.plan(paymentCounts);
        m_paymentDates.plan(paymentCounts);
        // A short history is read here alone: a reader first reads the schema, which costs more
        // than reading a short list.
        if (!evenShort && m_invoiceSlices.size() < 2 && m_paymentSlices.size() < 2)
            readers = 0;
        // The whole lists first, then the invoices, then the receipts, which take the invoice
        // numbers of the invoices already in (shareInvoiceNumbers).
        for (size_t i = 0; i < m_jobs.size(); ++i)
            m_tasks.push_back({Task::Job, i});
        for (qsizetype i = 0; i < m_invoiceSlices.size(); ++i)
            m_tasks.push_back({Task::Invoices, size_t(i)});
        for (qsizetype i = 0; i < m_paymentSlices.size(); ++i)
            m_tasks.push_back({Task::Payments, size_t(i)});
        readers = int(std::min<size_t>(size_t(std::max(readers, 0)), m_tasks.size()));
        for (int i = 0; i < readers; ++i) {
            std::unique_ptr<DatabaseService> reader = database.openReader();
            if (!reader)
                break;
            stop_flag::set(*reader, &m_stop);
            m_readers.push_back(std::async(std::launch::async, [this, yielding, reader = std::move(reader)]() mutable {
                if (yielding)
                    yieldToOtherThreads();
                // The connection closes on this thread too: freeing its schema costs about as much
                // as reading it.
                const std::unique_ptr<DatabaseService> closing = std::move(reader);
                try {
                    // Each page of a slice is read once: a page cache of the default size only
                    // holds pages no later slice reads.
                    sql::exec(closing->database(), QStringLiteral("PRAGMA cache_size = %1").arg(asideReaderCache));
                    while (doNext(*closing)) { }
                } catch (...) {
                    // What is left is read by the others.
                }
            }));
        }
    }

    ~LongListsAside()
    {
        // Nothing waits for what the readers would still read.
        m_next = m_tasks.size();
        m_stop = true;
        for (auto &reader : m_readers) {
            if (reader.valid())
                reader.wait();
        }
    }

    // Whether the lists are read on reader connections.
    bool aside() const { return !m_readers.empty(); }
    // Whether every reader is through with its tasks.
    bool readersDone() const
    {
        return std::all_of(m_readers.cbegin(), m_readers.cend(), [](const std::future<void> &reader) {
            return reader.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }

    // Does tasks here until none is left, waits for the readers, does what they could not and joins
    // the lists in order.
    void finish(DatabaseService &database, QList<InvoiceRecord> &invoices, DatedPayments &payments)
    {
        while (doNext(database)) { }
        for (auto &reader : m_readers)
            reader.get();
        m_readers.clear();
        for (size_t i = 0; i < m_jobs.size(); ++i) {
            if (!m_jobsDone[i])
                m_jobs[i](database);
        }
        for (size_t i = 0; i < size_t(m_invoices.slices()); ++i) {
            if (!m_invoices.has(i))
                m_invoices.put(i, readInvoices(database, m_invoiceSlices.at(qsizetype(i))));
        }
        for (size_t i = 0; i < size_t(m_payments.slices()); ++i) {
            if (!m_payments.has(i))
                putPayments(i, read(database, m_paymentSlices.at(qsizetype(i))));
        }
        invoices = m_invoices.take();
        payments.payments = m_payments.take();
        payments.dates = m_paymentDates.take();
    }

private:
    struct Task
    {
        enum Kind { Job, Invoices, Payments } kind;
        size_t index;
    };

    // The texts that each row holds alone are kept for the run as the rows are read.
    static QList<InvoiceRecord> readInvoices(DatabaseService &source, const DatabaseService::ListSlice &slice)
    {
        const records::KeptTexts::Scope keeping;
        return source.getInvoices(slice);
    }

    DatedPayments read(DatabaseService &source, const DatabaseService::ListSlice &slice) const
    {
        DatedPayments read;
        QList<QVariant> dates;
        {
            const records::KeptTexts::Scope keeping(invoiceNumbers());
            read.payments = source.getPayments(slice, dates);
        }
        read.dates.reserve(dates.size());
        for (QVariant &date : dates) {
            read.dates.append(DateKey(date));
            date = QVariant();
        }
        return read;
    }

    // A receipt holds its invoice's number: where the invoices are all in, a receipt read takes its
    // invoice's copy of the text where it is the same, so that the text is held once.
    records::KeptTexts::Scope::Known invoiceNumbers() const
    {
        const std::span<const InvoiceRecord> invoices = m_invoices.placed();
        if (invoices.empty())
            return {};
        return [invoices](qint64 invoiceId, QStringView number) -> const records::KeptText * {
            // The invoices are newest first ("id DESC"); where no id is missing, an invoice stands as
            // far from the first as its id is below the first's.
            const quint64 first = quint64(invoices.front().id.value_or(0));
            // Unsigned, so that no id makes the distance overflow.
            const quint64 distance = first - quint64(invoiceId);
            auto at = distance < invoices.size() ? invoices.begin() + qsizetype(distance) : invoices.end();
            if (at == invoices.end() || at->id != invoiceId)
                at = std::lower_bound(invoices.begin(), invoices.end(), invoiceId,
                                      [](const InvoiceRecord &invoice, qint64 id) { return invoice.id.value_or(0) > id; });
            if (at != invoices.end() && at->id == invoiceId && at->invoiceNo.view() == number)
                return &at->invoiceNo;
            return nullptr;
        };
    }

    // A slice of receipts and their date keys go in together, or apart as a slice whose count
    // changed.
    void putPayments(size_t slice, DatedPayments read)
    {
        if (read.payments.size() != read.dates.size())
            throw StateError(QStringLiteral("The receipts and their dates were read apart."));
        m_payments.put(slice, std::move(read.payments));
        m_paymentDates.put(slice, std::move(read.dates));
    }

    // Does the next task that no one has taken; false when none is left. A task that fails on a
    // reader is left for this connection.
    bool doNext(DatabaseService &source)
    {
        const size_t next = m_next.fetch_add(1);
        if (next >= m_tasks.size())
            return false;
        const Task task = m_tasks[next];
        try {
            switch (task.kind) {
            case Task::Job:
                m_jobs[task.index](source);
                m_jobsDone[task.index] = true;
                break;
            case Task::Invoices:
                m_invoices.put(task.index, readInvoices(source, m_invoiceSlices.at(qsizetype(task.index))));
                break;
            case Task::Payments:
                putPayments(task.index, read(source, m_paymentSlices.at(qsizetype(task.index))));
                break;
            }
        } catch (...) {
            // A failure of this connection goes to the caller: the readers take nothing more.
            if (!source.isReader())
                m_next = m_tasks.size();
            throw;
        }
        return true;
    }

    const Slices m_invoiceSlices;
    const Slices m_paymentSlices;
    const std::vector<Job> m_jobs;
    // One flag per job, each written by the thread that did it (a byte each, not a bit vector).
    std::vector<char> m_jobsDone;
    std::vector<Task> m_tasks;
    records::PlacedList<InvoiceRecord> m_invoices;
    records::PlacedList<PaymentRecord> m_payments;
    records::PlacedList<DateKey> m_paymentDates;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<std::future<void>> m_readers;
};

// A list is read aside only when it gives at least two slices of this many ids; it is then cut in
// slices of about `asideSliceIds` ids, which the readers share out. A slice is held twice while it
// is read (its rows, then the room the list grows into), so slices are kept small.
constexpr qint64 smallestAsideSlice = 15000;
constexpr qint64 asideSliceIds = 2500;

// Beside this connection and the file's check. Each reader first reads the schema; with the rows
// now cheap to read, more than four cost more than they share out. Beside the window too: with
// two, the lists of a long history came in well after the file's verdict.
int asideReaders()
{
    return int(std::clamp<int>(int(std::thread::hardware_concurrency()) - 2, 1, 4));
}

template <class SliceOf>
QList<DatabaseService::ListSlice> asideSlices(SliceOf slices)
{
    if (slices(2, smallestAsideSlice).size() < 2)
        return {DatabaseService::ListSlice{}};
    return slices(64, asideSliceIds);
}

} // namespace

// A whole read of the record lists: the long lists (and the totals and longer lists beside them)
// go to reader connections; read aside, the short lists go there too and the read goes on while
// this connection serves the window.
struct AppState::WholeRead
{
    RecordSnapshot read;
    std::unique_ptr<RecordIndex> index = std::make_unique<RecordIndex>();
    DatedPayments receipts;
    // The connection's stamp when the read began.
    ChangeStamp stamp;
    // Last, so that its readers stop before what they read into goes.
    std::optional<LongListsAside> lists;
};

namespace {

// The short lists, read in a few parts; each part is read whole before it is set.
template<typename Read, typename Index>
std::vector<LongListsAside::Job> shortListJobs(Read &read, Index &index)
{
    return {
        [&read, &index](DatabaseService &source) {
            auto suppliers = source.getSuppliers();
            auto supplierPayments = source.getSupplierPayments();
            auto creditNotes = source.getCreditNotes();
            auto estimates = source.getEstimates();
            auto contracts = source.getContracts();
            SQLite::Database &db = source.database();
            auto creditNoteDates = dateKeys(db, "credit_notes");
            auto supplierPaymentDates = dateKeys(db, "supplier_payments");
            auto contractDates = dateKeys(db, "contracts");
            read.suppliers = std::move(suppliers);
            read.supplierPayments = std::move(supplierPayments);
            read.creditNotes = std::move(creditNotes);
            read.estimates = std::move(estimates);
            read.contracts = std::move(contracts);
            index.creditNoteDates = std::move(creditNoteDates);
            index.supplierPaymentDates = std::move(supplierPaymentDates);
            index.contractDates = std::move(contractDates);
        },
        [&read](DatabaseService &source) {
            auto wallets = source.getWallets();
            auto walletTransactions = source.getWalletTransactions();
            auto walletBalances = source.getWalletBalances();
            auto exchangeRates = source.getExchangeRates();
            auto managerWallets = source.getManagerWallets();
            auto managerFinanceTransactions = source.getManagerFinanceTransactions();
            auto managerWalletBalances = source.getManagerWalletBalances();
            auto historical = source.getWalletHistoricalBaseBalances();
            read.wallets = std::move(wallets);
            read.walletTransactions = std::move(walletTransactions);
            read.walletBalances = std::move(walletBalances);
            read.exchangeRates = std::move(exchangeRates);
            read.managerWallets = std::move(managerWallets);
            read.managerFinanceTransactions = std::move(managerFinanceTransactions);
            read.managerWalletBalances = std::move(managerWalletBalances);
            read.walletHistoricalBaseBalances = std::move(historical);
        },
    };
}

} // namespace

namespace {

// The totals that the record lists give, summed over the lists in their order (so a patched list
// gives what a fresh read of it gives): the figures of the invoices and their credit notes, the
// expenses, the active products and customers, the purchases and the estimates. The ledger's
// figures come from executive_figures::ledgerTotals.
QMap<QString, double> listTotals(const AppState &state)
{
    QHash<qint64, double> reducing;
    for (const CreditNoteRecord &note : state.creditNotes) {
        if (note.reduceCustomerBalance)
            reducing[note.invoiceId] += note.amount;
    }
    double gross = 0;
    double paid = 0;
    double due = 0;
    qint64 count = 0;
    for (const InvoiceRecord &invoice : state.invoices) {
        if (invoice.isVoided)
            continue;
        gross += invoice.total;
        paid += invoice.paid;
        ++count;
        const double credit = reducing.isEmpty() ? 0.0 : reducing.value(invoice.id.value_or(0), 0.0);
        due += std::max(0.0, invoice.total - invoice.paid - credit);
    }
    // Credit notes count against the revenue while their invoice stands (the list is in "id DESC").
    double credited = 0;
    for (const CreditNoteRecord &note : state.creditNotes) {
        const auto at = std::lower_bound(state.invoices.cbegin(), state.invoices.cend(), note.invoiceId,
                                         [](const InvoiceRecord &invoice, qint64 id) { return invoice.id.value_or(0) > id; });
        if (at != state.invoices.cend() && at->id.value_or(0) == note.invoiceId && !at->isVoided)
            credited += note.amount;
    }
    double expenses = 0;
    for (const ExpenseRecord &expense : state.expenses)
        expenses += expense.amount;
    double stockValue = 0;
    qint64 lowStock = 0;
    for (const Product &product : state.products) {
        stockValue += product.stock * product.costPrice;
        if (product.stock <= product.minStock)
            ++lowStock;
    }
    double purchaseValue = 0;
    for (const PurchaseRecord &purchase : state.purchases)
        purchaseValue += purchase.total;

    QMap<QString, double> totals;
    totals.insert(QStringLiteral("revenue"), std::max(gross - credited, 0.0));
    totals.insert(QStringLiteral("paid"), paid);
    totals.insert(QStringLiteral("grossRevenue"), gross);
    totals.insert(QStringLiteral("credited"), credited);
    totals.insert(QStringLiteral("due"), due);
    totals.insert(QStringLiteral("expenses"), expenses);
    totals.insert(QStringLiteral("invoices"), double(count));
    totals.insert(QStringLiteral("products"), double(state.products.size()));
    totals.insert(QStringLiteral("customers"), double(state.customers.size()));
    totals.insert(QStringLiteral("stockValue"), stockValue);
    totals.insert(QStringLiteral("lowStock"), double(lowStock));
    totals.insert(QStringLiteral("purchaseValue"), purchaseValue);
    totals.insert(QStringLiteral("estimates"), double(state.estimates.size()));
    return totals;
}

} // namespace

AppState::WholeReadPtr AppState::startWholeRead(bool aside, bool evenShort)
{
    SQLite::Database &db = database.database();
    WholeReadPtr whole(new WholeRead);
    whole->index->mark = ChangeJournal::of(db.getHandle()).mark();
    RecordSnapshot &read = whole->read;
    const auto invoiceSlices = [&](int count, qint64 smallest) { return database.invoiceSlices(count, smallest); };
    const auto paymentSlices = [&](int count, qint64 smallest) { return database.paymentSlices(count, smallest); };
    // The totals (the ledger is current: summing it only reads) and the longest of the other lists
    // go to the readers too; each job sets its part only once read.
    std::vector<LongListsAside::Job> jobs{
        [&read](DatabaseService &source) { read.totals = executive_figures::ledgerTotals(source); },
        [&read](DatabaseService &source) { read.products = source.getProducts(); },
        [&read](DatabaseService &source) { read.purchases = source.getPurchases(); },
        [&read](DatabaseService &source) { read.expenses = source.getExpenses(); },
        [&read](DatabaseService &source) { read.customers = source.getCustomers(); },
    };
    if (aside) {
        for (auto &job : shortListJobs(read, *whole->index))
            jobs.push_back(std::move(job));
    }
    whole->lists.emplace(database, asideSlices(invoiceSlices), asideSlices(paymentSlices), std::move(jobs),
                         asideReaders(), aside && evenShort, aside);
    if (!aside) {
        for (auto &job : shortListJobs(read, *whole->index))
            job(database);
    }
    return whole;
}

void AppState::finishWholeRead(WholeRead &whole)
{
    whole.lists->finish(database, whole.read.invoices, whole.receipts);
    whole.lists.reset();
    RecordSnapshot &read = whole.read;
    read.payments = std::move(whole.receipts.payments);
    whole.index->paymentDates = std::move(whole.receipts.dates);
    whole.index->largestPaymentId = largestIdOf(read.payments);

    products = std::move(read.products);
    customers = std::move(read.customers);
    suppliers = std::move(read.suppliers);
    purchases = std::move(read.purchases);
    supplierPayments = std::move(read.supplierPayments);
    invoices = std::move(read.invoices);
    creditNotes = std::move(read.creditNotes);
    payments = std::move(read.payments);
    expenses = std::move(read.expenses);
    estimates = std::move(read.estimates);
    contracts = std::move(read.contracts);
    wallets = std::move(read.wallets);
    walletTransactions = std::move(read.walletTransactions);
    walletBalances = std::move(read.walletBalances);
    totals = std::move(read.totals);
    exchangeRates = std::move(read.exchangeRates);
    managerWallets = std::move(read.managerWallets);
    managerFinanceTransactions = std::move(read.managerFinanceTransactions);
    managerWalletBalances = std::move(read.managerWalletBalances);
    walletHistoricalBaseBalances = std::move(read.walletHistoricalBaseBalances);
    totals.insert(listTotals(*this));
    m_recordIndex = std::move(whole.index);
}

bool AppState::patchRecords(const void *connection, qint64 dataVersion)
{
    if (!m_recordIndex || m_recordIndex->connection != connection || m_recordIndex->dataVersion != dataVersion)
        return false;
    SQLite::Database &db = database.database();
    const ChangeJournal &journal = ChangeJournal::of(db.getHandle());
    const ChangeJournal::Mark since = m_recordIndex->mark;
    if (since.epoch != journal.mark().epoch)
        return false;
    // The index stays invalid until the patch is through, so a failure leaves a whole read next.
    std::unique_ptr<RecordIndex> index = std::move(m_recordIndex);
    const ChangeJournal::Mark now = journal.mark();
    const auto changed = [&](const char *table) { return journal.mayHaveChangedSince(since, table); };
    const auto rows = [&](const char *table) { return journal.changedSince(since, table); };
    // Where the journal may have missed a table emptied in one step, each list is counted against
    // its table; where it hears of every delete, a reload reads what the writes changed alone.
    const bool counted = !ChangeJournal::of(db.getHandle()).seesEveryDelete(db.getHandle());

    const auto patchIds = [&](auto &list, const char *table, const QString &select, auto reread,
                              const QString &filter = {}) {
        const auto ids = rows(table);
        if (ids)
            patchById(db, list, *ids, select, filter);
        if (!ids || (counted && rowCount(db, table, filter) != list.size()))
            list = reread();
    };
    patchIds(products, "products", QStringLiteral("SELECT * FROM products"), [&] { return database.getProducts(); },
             QStringLiteral("is_active = 1"));
    patchIds(customers, "customers", QStringLiteral("SELECT * FROM customers"),
             [&] { return database.getCustomers(); }, QStringLiteral("is_active = 1"));
    patchIds(invoices, "invoices",
             QStringLiteral("SELECT id, invoice_no, customer_id, customer_name, date, subtotal, discount, tax, total, "
                            "paid, payment_method, currency, exchange_rate, is_voided, void_reason, voided_at, "
                            "due_date FROM invoices"),
             [&] { return database.getInvoices(); });
    patchIds(expenses, "expenses", QStringLiteral("SELECT * FROM expenses"), [&] { return database.getExpenses(); });
    patchIds(estimates, "estimates", QStringLiteral("SELECT * FROM estimates"),
             [&] { return database.getEstimates(); });

    const auto patchDates = [&](auto &list, QList<DateKey> &keys, const char *table, auto reread,
                                qint64 *largestId = nullptr) {
        const auto ids = rows(table);
        if (!ids || !patchByDate(db, list, keys, *ids, table, largestId)
            || (counted && rowCount(db, table) != list.size())) {
            list = reread();
            keys = dateKeys(db, table);
            if (largestId)
                *largestId = largestIdOf(list);
        }
    };
    patchDates(payments, index->paymentDates, "payments", [&] { return database.getPayments(); },
               &index->largestPaymentId);
    patchDates(creditNotes, index->creditNoteDates, "credit_notes", [&] { return database.getCreditNotes(); });
    patchDates(supplierPayments, index->supplierPaymentDates, "supplier_payments",
               [&] { return database.getSupplierPayments(); });
    patchDates(contracts, index->contractDates, "contracts", [&] { return database.getContracts(); });

    // Small lists, and lists that other tables feed: read whole when one of their tables changed,
    // or when the list no longer holds as many rows as its table gives (an emptied table).
    const auto stale = [&](const auto &list, const char *table, const QString &filter = {}, qsizetype limit = -1) {
        if (!counted)
            return false;
        const qsizetype count = rowCount(db, table, filter);
        return list.size() != (limit < 0 ? count : std::min(count, limit));
    };
    if (changed("suppliers") || stale(suppliers, "suppliers"))
        suppliers = database.getSuppliers();
    if (changed("purchases") || changed("supplier_payments") || changed("supplier_returns")
        || stale(purchases, "purchases"))
        purchases = database.getPurchases();
    bool walletsChanged = changed("wallet_transactions");
    if (changed("wallets") || stale(wallets, "wallets", QStringLiteral("is_active = 1"))) {
        wallets = database.getWallets();
        walletsChanged = true;
    }
    if (changed("wallet_transactions") || stale(walletTransactions, "wallet_transactions", {}, 500)) {
        walletTransactions = database.getWalletTransactions();
        walletsChanged = true;
    }
    if (walletsChanged) {
        walletBalances = database.getWalletBalances();
        walletHistoricalBaseBalances = database.getWalletHistoricalBaseBalances();
    }
    if (changed("exchange_rates") || stale(exchangeRates, "exchange_rates", {}, 90))
        exchangeRates = database.getExchangeRates();
    bool managerChanged = false;
    if (changed("manager_wallets") || stale(managerWallets, "manager_wallets", QStringLiteral("is_active = 1"))) {
        managerWallets = database.getManagerWallets();
        managerChanged = true;
    }
    if (changed("manager_finance_transactions")
        || stale(managerFinanceTransactions, "manager_finance_transactions")) {
        managerFinanceTransactions = database.getManagerFinanceTransactions();
        managerChanged = true;
    }
    if (managerChanged)
        managerWalletBalances = database.getManagerWalletBalances();
    totals = executive_figures::ledgerTotals(database);
    totals.insert(listTotals(*this));

    index->mark = now;
    m_recordIndex = std::move(index);
    return true;
}

void AppState::readRecords(const void *connection, qint64 dataVersion)
{
    if (patchRecords(connection, dataVersion)) {
        m_recordIndex->connection = connection;
        m_recordIndex->dataVersion = dataVersion;
        return;
    }
    if (m_recordsDeferred)
        return;
    // The first read of a start that leaves the lists for after it reads nothing now.
    const bool afterStart = m_firstRecordRead == FirstRecordRead::AfterStart
        || (m_firstRecordRead == FirstRecordRead::AfterStartWhenLong && longHistory());
    if (!m_recordIndex && !m_settled && afterStart) {
        m_recordsDeferred = true;
        return;
    }
    ++m_wholeRecordReads;
    const bool aside = m_firstRecordRead != FirstRecordRead::Here && !m_recordIndex;
    WholeReadPtr whole = startWholeRead(aside, m_firstRecordRead == FirstRecordRead::Aside);
    whole->stamp = changeStamp();
    whole->index->connection = connection;
    whole->index->dataVersion = dataVersion;
    if (aside && whole->lists->aside()) {
        // The lists come in beside the window (takeRecordsAside).
        m_recordsAside = std::move(whole);
        return;
    }
    finishWholeRead(*whole);
}

bool AppState::longHistory()
{
    const auto longList = [](const QList<DatabaseService::ListSlice> &slices) { return slices.size() >= 2; };
    return longList(database.invoiceSlices(2, smallestAsideSlice)) || longList(database.paymentSlices(2, smallestAsideSlice));
}

void AppState::readDeferredRecords(bool aside)
{
    if (!m_recordsDeferred)
        return;
    m_recordsDeferred = false;
    // The totals read the ledger, which is brought up to date first so that reading writes nothing.
    if (!ledger_rebuild_aside::pending(database))
        database.ensureAccountingLedgerCurrent();
    const ChangeStamp before = changeStamp();
    ++m_wholeRecordReads;
    WholeReadPtr whole = startWholeRead(aside, m_firstRecordRead == FirstRecordRead::AfterStart);
    whole->stamp = before;
    whole->index->connection = before.connection;
    whole->index->dataVersion = before.dataVersion;
    if (aside && whole->lists->aside()) {
        m_recordsAside = std::move(whole);
        return;
    }
    finishWholeRead(*whole);
    if (changeStamp() == before)
        m_recordsStamp = before;
    notify();
}

void AppState::WholeReadEnd::operator()(WholeRead *read) const
{
    delete read;
}

bool AppState::recordsAsideRead() const
{
    return m_recordsAside && m_recordsAside->lists->readersDone();
}

void AppState::dropRecordsAside()
{
    m_recordsAside.reset();
}

bool AppState::takeRecordsAside()
{
    if (!m_recordsAside)
        return true;
    const WholeReadPtr whole = std::move(m_recordsAside);
    const ChangeStamp started = whole->stamp;
    finishWholeRead(*whole);
    // A write since the read began leaves the stamp unset: the next reload patches what it changed
    // (the journal's mark is the one from before the read).
    if (changeStamp() == started)
        m_recordsStamp = started;
    notify();
    return true;
}

AppState::~AppState() = default;
