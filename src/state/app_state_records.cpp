#include "state/app_state.h"
#include "state/app_state_records.h"

#include "services/globalization/globalization_service.h"

#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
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
QList<QVariant> dateKeys(SQLite::Database &db, const char *table)
{
    QList<QVariant> keys;
    sql::forEach(db, QStringLiteral("SELECT date FROM %1 ORDER BY date DESC, id DESC").arg(QLatin1String(table)), {},
                 [&](const SQLite::Statement &statement) { keys.append(sql::columnValue(statement, 0)); });
    return keys;
}

// A list kept in "date DESC, id DESC" order with its date keys beside it: changed rows are taken
// out, then those that still exist are put back at the place their date and id give.
template<typename Record>
bool patchByDate(SQLite::Database &db, QList<Record> &list, QList<QVariant> &keys, const QSet<qint64> &ids,
                 const char *table)
{
    if (ids.isEmpty())
        return true;
    if (keys.size() != list.size())
        return false;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (ids.contains(list.at(i).id.value_or(0))) {
            list.remove(i);
            keys.remove(i);
        }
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
                         const int order = sqliteOrder(keys.at(middle), date);
                         const bool before = order > 0 || (order == 0 && list.at(middle).id.value_or(0) > id);
                         if (before)
                             low = middle + 1;
                         else
                             high = middle;
                     }
                     list.insert(low, Record::fromMap(row));
                     keys.insert(low, date);
                 });
    return true;
}

} // namespace

AppState::~AppState() = default;

namespace {

// The receipts of a slice with their date keys, read together.
struct DatedPayments
{
    QList<PaymentRecord> payments;
    QList<QVariant> dates;
};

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

    LongListsAside(DatabaseService &database, Slices invoices, Slices payments, std::vector<Job> jobs, int readers)
        : m_invoiceSlices(std::move(invoices))
        , m_paymentSlices(std::move(payments))
        , m_jobs(std::move(jobs))
        , m_jobsDone(m_jobs.size(), false)
        , m_invoices(size_t(m_invoiceSlices.size()))
        , m_payments(size_t(m_paymentSlices.size()))
    {
        // A short history is read here alone: a reader first reads the schema, which costs more
        // than reading a short list.
        if (m_invoiceSlices.size() < 2 && m_paymentSlices.size() < 2)
            readers = 0;
        // The whole lists first, then both long lists alternately, so they go on at once.
        for (size_t i = 0; i < m_jobs.size(); ++i)
            m_tasks.push_back({Task::Job, i});
        for (qsizetype i = 0; i < std::max(m_invoiceSlices.size(), m_paymentSlices.size()); ++i) {
            if (i < m_invoiceSlices.size())
                m_tasks.push_back({Task::Invoices, size_t(i)});
            if (i < m_paymentSlices.size())
                m_tasks.push_back({Task::Payments, size_t(i)});
        }
        readers = int(std::min<size_t>(size_t(std::max(readers, 0)), m_tasks.size()));
        for (int i = 0; i < readers; ++i) {
            std::unique_ptr<DatabaseService> reader = database.openReader();
            if (!reader)
                break;
            m_readers.push_back(std::async(std::launch::async, [this, reader = std::move(reader)]() mutable {
                // The connection closes on this thread too: freeing its schema costs about as much
                // as reading it.
                const std::unique_ptr<DatabaseService> closing = std::move(reader);
                try {
                    while (doNext(*closing)) { }
                } catch (...) {
                    // What is left is read by the others.
                }
            }));
        }
    }

    ~LongListsAside()
    {
        for (auto &reader : m_readers) {
            if (reader.valid())
                reader.wait();
        }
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
        for (size_t i = 0; i < m_invoices.size(); ++i) {
            if (!m_invoices[i])
                m_invoices[i] = database.getInvoices(m_invoiceSlices.at(qsizetype(i)));
        }
        for (size_t i = 0; i < m_payments.size(); ++i) {
            if (!m_payments[i])
                m_payments[i] = read(database, m_paymentSlices.at(qsizetype(i)));
        }
        qsizetype invoiceCount = 0;
        qsizetype paymentCount = 0;
        for (const auto &part : m_invoices)
            invoiceCount += part->size();
        for (const auto &part : m_payments)
            paymentCount += part->payments.size();
        invoices.reserve(invoiceCount);
        payments.payments.reserve(paymentCount);
        payments.dates.reserve(paymentCount);
        for (auto &part : m_invoices)
            invoices.append(std::move(*part));
        for (auto &part : m_payments) {
            payments.payments.append(std::move(part->payments));
            payments.dates.append(std::move(part->dates));
        }
    }

private:
    struct Task
    {
        enum Kind { Job, Invoices, Payments } kind;
        size_t index;
    };

    static DatedPayments read(DatabaseService &source, const DatabaseService::ListSlice &slice)
    {
        DatedPayments read;
        read.payments = source.getPayments(slice, read.dates);
        return read;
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
                m_invoices[task.index] = source.getInvoices(m_invoiceSlices.at(qsizetype(task.index)));
                break;
            case Task::Payments:
                m_payments[task.index] = read(source, m_paymentSlices.at(qsizetype(task.index)));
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
    std::vector<std::optional<QList<InvoiceRecord>>> m_invoices;
    std::vector<std::optional<DatedPayments>> m_payments;
    std::atomic<size_t> m_next{0};
    std::vector<std::future<void>> m_readers;
};

// A list is read aside only when it gives at least two slices of this many ids; it is then cut in
// slices of about `asideSliceIds` ids, which the readers share out.
constexpr qint64 smallestAsideSlice = 15000;
constexpr qint64 asideSliceIds = 12000;

int asideReaders()
{
    // Beside this connection and the file's check. Each reader first reads the schema (some 870
    // triggers); with the rows now cheap to read, more than four cost more than they share out.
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

void AppState::readRecordsWhole()
{
    SQLite::Database &db = database.database();
    auto index = std::make_unique<RecordIndex>();
    index->mark = ChangeJournal::of(db.getHandle()).mark();
    RecordSnapshot read;
    const auto invoiceSlices = [&](int count, qint64 smallest) { return database.invoiceSlices(count, smallest); };
    const auto paymentSlices = [&](int count, qint64 smallest) { return database.paymentSlices(count, smallest); };
    // The totals (the ledger is current: summing it only reads) and the longest of the other lists
    // go to the readers too; each job sets its part only once read.
    std::vector<LongListsAside::Job> jobs{
        [&read](DatabaseService &source) { read.totals = source.getTotals(); },
        [&read](DatabaseService &source) { read.products = source.getProducts(); },
        [&read](DatabaseService &source) { read.purchases = source.getPurchases(); },
        [&read](DatabaseService &source) { read.expenses = source.getExpenses(); },
        [&read](DatabaseService &source) { read.customers = source.getCustomers(); },
    };
    LongListsAside aside(database, asideSlices(invoiceSlices), asideSlices(paymentSlices), std::move(jobs),
                         asideReaders());
    read.suppliers = database.getSuppliers();
    read.supplierPayments = database.getSupplierPayments();
    read.creditNotes = database.getCreditNotes();
    read.estimates = database.getEstimates();
    read.contracts = database.getContracts();
    read.wallets = database.getWallets();
    read.walletTransactions = database.getWalletTransactions();
    read.walletBalances = database.getWalletBalances();
    read.exchangeRates = database.getExchangeRates();
    read.managerWallets = database.getManagerWallets();
    read.managerFinanceTransactions = database.getManagerFinanceTransactions();
    read.managerWalletBalances = database.getManagerWalletBalances();
    read.walletHistoricalBaseBalances = database.getWalletHistoricalBaseBalances();
    index->creditNoteDates = dateKeys(db, "credit_notes");
    index->supplierPaymentDates = dateKeys(db, "supplier_payments");
    index->contractDates = dateKeys(db, "contracts");
    DatedPayments receipts;
    aside.finish(database, read.invoices, receipts);
    read.payments = std::move(receipts.payments);
    index->paymentDates = std::move(receipts.dates);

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
    m_recordIndex = std::move(index);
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

    const auto patchIds = [&](auto &list, const char *table, const QString &select, auto reread,
                              const QString &filter = {}) {
        const auto ids = rows(table);
        if (ids)
            patchById(db, list, *ids, select, filter);
        if (!ids || rowCount(db, table, filter) != list.size())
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

    const auto patchDates = [&](auto &list, QList<QVariant> &keys, const char *table, auto reread) {
        const auto ids = rows(table);
        if (!ids || !patchByDate(db, list, keys, *ids, table) || rowCount(db, table) != list.size()) {
            list = reread();
            keys = dateKeys(db, table);
        }
    };
    patchDates(payments, index->paymentDates, "payments", [&] { return database.getPayments(); });
    patchDates(creditNotes, index->creditNoteDates, "credit_notes", [&] { return database.getCreditNotes(); });
    patchDates(supplierPayments, index->supplierPaymentDates, "supplier_payments",
               [&] { return database.getSupplierPayments(); });
    patchDates(contracts, index->contractDates, "contracts", [&] { return database.getContracts(); });

    // Small lists, and lists that other tables feed: read whole when one of their tables changed,
    // or when the list no longer holds as many rows as its table gives (an emptied table).
    const auto stale = [&](const auto &list, const char *table, const QString &filter = {}, qsizetype limit = -1) {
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
    totals = database.getTotals();

    index->mark = now;
    m_recordIndex = std::move(index);
    return true;
}

void AppState::readRecords(const void *connection, qint64 dataVersion)
{
    if (!patchRecords(connection, dataVersion)) {
        readRecordsWhole();
        ++m_wholeRecordReads;
    }
    m_recordIndex->connection = connection;
    m_recordIndex->dataVersion = dataVersion;
}
