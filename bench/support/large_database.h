#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class DatabaseService;

namespace bench {

// How many records the generated database holds. The full size is three years of a busy shop;
// ZELTO_BENCH_SCALE (a fraction such as 0.05) shrinks every count for quick runs.
struct LargeDatabaseScale
{
    int invoices = 100000;
    int products = 10000;
    int customers = 5000;
    int purchases = 6000;
    int payments = 20000;
    int expenses = 9000;

    static LargeDatabaseScale fromEnvironment();
    QString label() const;
};

// A working copy of the generated database in a temporary folder. The database itself is built
// once through the services (sales, purchases, payments, expenses) and kept in the cache folder
// (ZELTO_BENCH_CACHE, else the system's temporary folder), so later runs only copy it.
class LargeDatabase
{
public:
    LargeDatabase();
    ~LargeDatabase();

    DatabaseService &database() { return *m_database; }
    const LargeDatabaseScale &scale() const { return m_scale; }
    // Ids of the active products, for sales written by a benchmark.
    const std::vector<qint64> &productIds() const { return m_productIds; }
    // Seconds the generation took when this run had to build it, else 0.
    double generationSeconds() const { return m_generationSeconds; }
    // The generated file in the cache, as the generation left it (the working copy is opened).
    const QString &cachedFilePath() const { return m_cachedFilePath; }

private:
    LargeDatabaseScale m_scale;
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_database;
    std::vector<qint64> m_productIds;
    double m_generationSeconds = 0;
    QString m_cachedFilePath;
};

// Builds the database into the folder through the services.
void generateLargeDatabase(const QString &folder, const LargeDatabaseScale &scale);

} // namespace bench
