/*
 * Builds a synthetic shop database once per size, keeps it in a cache folder, and gives the
 * running program a private copy to work on. The constructor takes the size from the environment,
 * generates under a lock file when the cache has no completion marker, then copies the file into
 * its temporary folder and opens that copy. Generation seeds products, suppliers and customers
 * first, because the documents pick from them. It then replays a shuffled mix of sales, purchases
 * and expenses, moving the shared clock forward before each one and putting it back at the end.
 */
#include "support/large_database.h"

#include "core/clock.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <random>

namespace bench {

namespace {

// Has to be the name DatabaseService uses inside its folder: the generated file is looked up by it
// in the cache, and the copy is opened through it.
const QString databaseFile = QStringLiteral("zelto_vizivoro.db");

int scaled(int count, double factor)
{
    // The fraction is cut off, but a count never falls below 1: 5000 at 0.05 gives 250, while 5000
    // at 0.0001 gives 0.5, cut to 0 and raised to 1.
    return std::max(1, int(count * factor));
}

// The documents of the three years, in the order they happen; the clock follows them.
QDateTime momentOf(int index, int count)
{
    // Counted back from today, so a database generated on another day carries other dates.
    const QDateTime first(QDate::currentDate().addYears(-3), QTime(8, 0));
    // 64 bits are needed: the span is 94,608,000 seconds, and multiplying it by an index of 23
    // already overflows 32 bits. Index 500 of 1000 lands 547.5 days after the first moment.
    const qint64 span = qint64(3) * 365 * 24 * 3600;
    return first.addSecs(span * index / std::max(1, count));
}

// Products and suppliers are written with plain SQL in one transaction; customers go through the
// service once that transaction has ended.
void seedProductsAndParties(SQLite::Database &db, const LargeDatabaseScale &scale, DatabaseService &service)
{
    // Prices repeat every 50 products and stay above cost: product 7 sells at 2750 and costs 1750.
    // The stock outlasts the full size even if one product took every sale line, 100,000 sales of
    // 3 lines of at most 3 units being 900,000.
    sql::transaction(db, [&] {
        for (int i = 0; i < scale.products; ++i) {
            sql::exec(db,
                      QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, category, min_stock) "
                                     "VALUES (?, ?, ?, ?, ?, ?, 5)"),
                      {QStringLiteral("Product %1").arg(i), QStringLiteral("SKU%1").arg(i, 6, 10, QLatin1Char('0')),
                       1000.0 + (i % 50) * 250, 700.0 + (i % 50) * 150, 1000000.0,
                       QStringLiteral("Category %1").arg(i % 40)});
        }
        // One supplier for 25 customers, so 5000 customers give 200. At least one is made, since
        // each purchase has to pick a supplier.
        for (int i = 0; i < std::max(1, scale.customers / 25); ++i)
            sql::exec(db, QStringLiteral("INSERT INTO suppliers(name, payment_terms_days) VALUES (?, 30)"),
                      {QStringLiteral("Supplier %1").arg(i)});
    });
    for (int i = 0; i < scale.customers; ++i) {
        Customer customer;
        customer.name = QStringLiteral("Customer %1").arg(i);
        customer.phone = QStringLiteral("0750%1").arg(i, 7, 10, QLatin1Char('0'));
        customer.creditLimit = 0;
        service.addCustomer(customer);
    }
}

} // namespace

LargeDatabaseScale LargeDatabaseScale::fromEnvironment()
{
    LargeDatabaseScale scale;
    bool ok = false;
    const double factor = qEnvironmentVariable("ZELTO_BENCH_SCALE").toDouble(&ok);
    // Only a fraction strictly between 0 and 1 shrinks the data; an unset, unreadable or other
    // value, 1 included, keeps the full size.
    if (!ok || factor <= 0 || factor >= 1)
        return scale;
    scale.invoices = scaled(scale.invoices, factor);
    scale.products = scaled(scale.products, factor);
    scale.customers = scaled(scale.customers, factor);
    scale.purchases = scaled(scale.purchases, factor);
    scale.payments = scaled(scale.payments, factor);
    scale.expenses = scaled(scale.expenses, factor);
    return scale;
}

// Also the ending of the cache folder's name, so sizes that differ in these counts are kept apart.
// A scale of 0.05 gives 5000-invoices_500-products_250-customers.
QString LargeDatabaseScale::label() const
{
    return QStringLiteral("%1-invoices_%2-products_%3-customers").arg(invoices).arg(products).arg(customers);
}

void generateLargeDatabase(const QString &folder, const LargeDatabaseScale &scale)
{
    // Destroyed on return, before the caller writes the completion marker and copies the file.
    DatabaseService service(folder);
    SQLite::Database &db = service.database();
    // Generation only: the file is thrown away if the run dies, so it need not survive a crash.
    sql::execScript(db, QStringLiteral("PRAGMA synchronous = OFF"));
    seedProductsAndParties(db, scale, service);
    const QList<qint64> customers = [&] {
        QList<qint64> ids;
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT id FROM customers ORDER BY id")))
            ids.append(row.value(QStringLiteral("id")).toLongLong());
        return ids;
    }();
    // Read once as full rows, so no line needs a query of its own. Prices and costs used below are
    // therefore the seeded ones throughout.
    const QList<QVariantMap> products = sql::select(db, QStringLiteral("SELECT * FROM products ORDER BY id"));
    const QList<QVariantMap> suppliers = sql::select(db, QStringLiteral("SELECT * FROM suppliers ORDER BY id"));
    const qint64 cashbox = sql::scalar(db, QStringLiteral("SELECT id FROM wallets WHERE name = ?"),
                                       {QStringLiteral("Cash \u2022 IQD")})
                               .toLongLong();

    // A fixed seed repeats the same draws in each generation. Every pick advances this one
    // generator, so adding or moving a pick changes all the choices after it.
    std::mt19937 random(20260315);
    const auto pick = [&](int size) { return int(random() % unsigned(std::max(1, size))); };

    // Every kind of document, interleaved in time.
    struct Step { int kind; int index; };
    std::vector<Step> steps;
    for (int i = 0; i < scale.invoices; ++i)
        steps.push_back({0, i});
    for (int i = 0; i < scale.purchases; ++i)
        steps.push_back({1, i});
    for (int i = 0; i < scale.expenses; ++i)
        steps.push_back({2, i});
    // The index counts within its kind, so numbers stay unique after the shuffle but do not follow
    // the dates: INV-G-000001 can fall anywhere in the three years.
    std::shuffle(steps.begin(), steps.end(), random);

    // A credit sale waiting for its two payments, with the invoice as it was read right after its
    // creation.
    struct OpenCredit { InvoiceRecord invoice; int paidParts = 0; };
    std::vector<OpenCredit> openCredit;
    int paymentsLeft = scale.payments;
    QElapsedTimer progress;
    progress.start();
    for (size_t n = 0; n < steps.size(); ++n) {
        // Set before the step's service calls; a payment recorded in the step takes its date from
        // this clock too.
        core::Clock::setNow(momentOf(int(n), int(steps.size())));
        const Step &step = steps[n];
        if (step.kind == 0) {
            InvoiceInput input;
            input.invoiceNumber = QStringLiteral("INV-G-%1").arg(step.index + 1, 6, 10, QLatin1Char('0'));
            for (int line = 0; line < 3; ++line) {
                SaleItem item;
                item.product = Product::fromMap(products.at(pick(int(products.size()))));
                item.qty = 1 + pick(3);
                item.unitPrice = item.product.salePrice;
                input.items.append(item);
            }
            double total = 0;
            for (const SaleItem &item : input.items)
                total += item.qty * item.unitPrice;
            // Every fourth sale is on credit, 25,000 of 100,000. The 20,000 payments settle at
            // most 10,000 of them, so the rest stay open.
            const bool credit = step.index % 4 == 0;
            if (credit) {
                QVariantMap row;
                row.insert(QStringLiteral("id"), customers.at(pick(int(customers.size()))));
                row.insert(QStringLiteral("name"), QStringLiteral("Customer"));
                input.customer = Customer::fromMap(row);
                input.paymentMethod = QStringLiteral("Credit");
                input.paid = 0;
            } else {
                input.paid = total;
            }
            const qint64 id = service.createInvoice(input);
            // Collections follow the credit sales: two halves each, while the payments last.
            if (credit) {
                openCredit.push_back({InvoiceRecord::fromMap(
                                          sql::selectOne(db, QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {id})),
                                      0});
            } else if (paymentsLeft > 0 && !openCredit.empty()) {
                // A sale paid at once also collects half of the oldest open credit sale: a total
                // of 12,000 is paid as 6,000 and 6,000. Both halves come from the stored total,
                // which the first payment does not change.
                OpenCredit &open = openCredit.front();
                service.recordPayment(open.invoice.total / 2, core::Clock::now(), open.invoice, QStringLiteral("Cash"),
                                      std::nullopt);
                --paymentsLeft;
                // The erase ends the life of the reference taken above, so nothing may use it
                // afterwards.
                if (++open.paidParts == 2)
                    openCredit.erase(openCredit.begin());
            }
        } else if (step.kind == 1) {
            PurchaseInput input;
            input.referenceNumber = QStringLiteral("PUR-G-%1").arg(step.index + 1, 6, 10, QLatin1Char('0'));
            input.supplier = Supplier::fromMap(suppliers.at(pick(int(suppliers.size()))));
            input.paymentMethod = QStringLiteral("Credit");
            for (int line = 0; line < 4; ++line) {
                PurchaseItem item;
                item.product = Product::fromMap(products.at(pick(int(products.size()))));
                item.qty = 10 + pick(40);
                item.unitCost = item.product.costPrice;
                input.items.append(item);
            }
            service.createPurchase(input);
        } else {
            ExpenseInput input;
            input.title = QStringLiteral("Expense %1").arg(step.index);
            input.category = QStringLiteral("Operations");
            input.amount = 5000 + pick(20) * 1000;
            input.walletId = cashbox;
            service.addExpense(input);
        }
        if (progress.elapsed() > 30000) {
            std::fprintf(stderr, "large database: %zu of %zu documents\n", n + 1, steps.size());
            progress.restart();
        }
    }
    // Without this, later code in the same process would go on living at the moment of the last
    // document.
    core::Clock::reset();
    sql::execScript(db, QStringLiteral("PRAGMA optimize"));
}

LargeDatabase::LargeDatabase() : m_scale(LargeDatabaseScale::fromEnvironment())
{
    const QString cacheRoot = qEnvironmentVariable("ZELTO_BENCH_CACHE", QDir::tempPath());
    const QString cache = QDir(cacheRoot).filePath(QStringLiteral("zelto_large_database_") + m_scale.label());
    const QString marker = QDir(cache).filePath(QStringLiteral("complete"));
    // Two benchmarks started together share one generation instead of wiping each other's.
    QDir().mkpath(cacheRoot);
    // The lock file lies beside the cache folder, not in it, because the folder is wiped while the
    // lock is held.
    QLockFile generating(cache + QStringLiteral(".lock"));
    // Zero turns off expiry by age. With the default of 30 seconds a waiting process could take
    // over the lock in the middle of a long generation.
    generating.setStaleLockTime(0);
    generating.lock();
    // Checked only under the lock, so a process that waited finds the other's marker and skips the
    // work. A folder without the marker is a leftover of an interrupted run and is cleared.
    if (!QFile::exists(marker)) {
        QDir(cache).removeRecursively();
        QDir().mkpath(cache);
        QElapsedTimer timer;
        timer.start();
        generateLargeDatabase(cache, m_scale);
        m_generationSeconds = timer.elapsed() / 1000.0;
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(m_scale.label()), m_generationSeconds);
        // Written last, so its presence means that the generation ran to its end.
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(m_generationSeconds));
    }
    generating.unlock();
    m_cachedFilePath = QDir(cache).filePath(databaseFile);
    QFile::copy(m_cachedFilePath, m_dir.filePath(databaseFile));
    m_database = std::make_unique<DatabaseService>(m_dir.path());
    for (const QVariantMap &row :
         sql::select(m_database->database(), QStringLiteral("SELECT id FROM products WHERE is_active = 1 ORDER BY id")))
        m_productIds.push_back(row.value(QStringLiteral("id")).toLongLong());
}

// Defined here because the header only declares DatabaseService, and the unique_ptr needs the full
// type to delete it.
LargeDatabase::~LargeDatabase() = default;

} // namespace bench
