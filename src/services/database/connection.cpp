#include "services/database/database_service.h"

#include "core/data_folder.h"
#include "core/errors.h"
#include "services/database/compact_tables.h"
#include "services/database/integrity_gate.h"
#include "services/database/ledger_cash.h"
#include "services/database/ledger_rebuild_aside.h"
#include "services/database/new_file_tables.h"
#include "services/database/busy_wait.h"
#include "services/database/sql.h"
#include "services/database/wallet_totals.h"
#include "services/database/stop_flag.h"
#include "services/enterprise/enterprise_intelligence_schema.h"
#include "services/globalization/globalization_schema.h"
#include "services/tax/tax_compliance_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>
#include <unordered_map>

#include <sqlite3.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// SQLite counts its memory behind one process-wide mutex on every allocation, on which readers on
// several threads queue; nothing here reads the counts. Set when the library loads, before SQLite
// starts (later it is refused and changes nothing).
[[maybe_unused]] const int sqliteMemoryCountsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// A new file is made under this name and moved to the real one when complete.
QString creatingPath(const QString &path)
{
    return path + QStringLiteral(".creating");
}

void removeFileWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Makes a rename in the folder survive a power cut.
void syncDirectory(const QString &directory)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(directory);
#endif
}

// The stop flags of the services that have one (stop_flag.h).
std::mutex stopFlagsMutex;
std::unordered_map<const DatabaseService *, const std::atomic<bool> *> stopFlags;

const std::atomic<bool> *stopFlagOf(const DatabaseService &service)
{
    const std::lock_guard lock(stopFlagsMutex);
    const auto found = stopFlags.find(&service);
    return found == stopFlags.end() ? nullptr : found->second;
}

int stopWhenFlagged(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

void watchStopFlag(sqlite3 *handle, const std::atomic<bool> *flag)
{
    if (flag)
        sqlite3_progress_handler(handle, 1000, &stopWhenFlagged, const_cast<std::atomic<bool> *>(flag));
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

} // namespace

DatabaseService &DatabaseService::instance()
{
    static DatabaseService service;
    return service;
}

DatabaseService::DatabaseService(const QString &databasesDirectory) : m_directory(databasesDirectory) { }

DatabaseService::~DatabaseService()
{
    close();
    stop_flag::set(*this, nullptr);
}

QString DatabaseService::_safeWorkspaceCode(const QString &code)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9_]+"));
    QString cleaned = code.trimmed().toLower();
    cleaned.replace(outside, QStringLiteral("_"));
    return cleaned;
}

QString DatabaseService::workspaceDatabaseFileName(const QString &activeCode, const QString &legacyCode)
{
    const QString active = _safeWorkspaceCode(activeCode);
    const QString legacy = _safeWorkspaceCode(legacyCode);
    if (!active.isEmpty() && active != legacy)
        return QStringLiteral("zelto_vizivoro_") + active + QStringLiteral(".db");
    return QStringLiteral("zelto_vizivoro.db");
}

void DatabaseService::configureWorkspace(const QString &activeCode, const QString &legacyCode)
{
    const QString active = _safeWorkspaceCode(activeCode);
    const QString legacy = _safeWorkspaceCode(legacyCode);
    if (active == m_activeWorkspaceCode && legacy == m_legacyWorkspaceCode)
        return;
    close();
    m_activeWorkspaceCode = active;
    m_legacyWorkspaceCode = legacy;
}

void DatabaseService::close()
{
    ledger_rebuild_aside::cancel(*this);
    m_statements.clear();
    m_integrityGate.reset();
    m_db.reset();
}

void DatabaseService::awaitIntegrityCheck()
{
    if (!m_integrityGate)
        return;
    const QStringList findings = m_integrityGate->findings();
    if (findings != QStringList{QStringLiteral("ok")})
        throw FormatError(integrity::damagedFileMessage(databasePath(), findings));
    if (m_optimizePending && m_db) {
        m_optimizePending = false;
        _replaceInvoiceFiguresIndex(*m_db);
        _compactSyncCapture(*m_db);
        _compactMoneyMirror(*m_db);
        compact_tables::convert(*m_db);
        try {
            m_db->exec("PRAGMA optimize");
        } catch (...) { }
        // After the optimize, which would otherwise analyze the tables this query read.
        ledger::queueOwnCashExchangeJournals(*m_db);
    }
}

bool DatabaseService::integrityCheckPending() const
{
    return m_integrityGate && !m_integrityGate->finished();
}

bool DatabaseService::integrityWritesThrough() const
{
    return !m_integrityGate || m_integrityGate->writesThrough();
}

bool DatabaseService::integrityCheckOnLastTables() const
{
    return !m_integrityGate || m_integrityGate->onLastTables();
}

void DatabaseService::setIntegrityWaitView(std::function<void(bool waiting)> view)
{
    m_integrityWaitView = std::move(view);
    if (m_integrityGate)
        m_integrityGate->setWaitView(m_integrityWaitView);
}

QString DatabaseService::databasesDirectory() const
{
    return m_directory.isEmpty() ? database_desktop::databasesPath() : m_directory;
}

QString DatabaseService::databasePath() const
{
    return QDir(databasesDirectory())
        .filePath(workspaceDatabaseFileName(m_activeWorkspaceCode, m_legacyWorkspaceCode));
}

std::unique_ptr<DatabaseService> DatabaseService::openReader()
{
    if (!m_db || m_reader || !sqlite3_get_autocommit(m_db->getHandle()))
        return nullptr;
    if (!QFileInfo(databasePath()).isFile())
        return nullptr;
    // Readers of a write-ahead log may each see another commit; this connection's journal mode
    // tells whether the file is in one.
    if (sql::scalar(*m_db, QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"),
                                                                                       Qt::CaseInsensitive)
        == 0)
        return nullptr;
    auto reader = std::make_unique<DatabaseService>(m_directory);
    reader->m_activeWorkspaceCode = m_activeWorkspaceCode;
    reader->m_legacyWorkspaceCode = m_legacyWorkspaceCode;
    reader->m_reader = true;
    stop_flag::set(*reader, stopFlagOf(*this));
    return reader;
}

SQLite::Database &DatabaseService::database()
{
    if (!m_db) {
        m_db = _open();
        if (const std::atomic<bool> *flag = stopFlagOf(*this))
            watchStopFlag(m_db->getHandle(), flag);
    }
    return *m_db;
}

void stop_flag::set(DatabaseService &service, const std::atomic<bool> *flag)
{
    {
        const std::lock_guard lock(stopFlagsMutex);
        if (flag)
            stopFlags[&service] = flag;
        else
            stopFlags.erase(&service);
    }
    if (service.isOpen())
        watchStopFlag(service.database().getHandle(), flag);
}

void DatabaseService::_runStep(const QString &name, const std::function<void()> &step)
{
    if (m_stepHook)
        m_stepHook(name);
    step();
}

// A new file is made whole from the schema the creators were found to make when the program was
// built; a file that already holds something (or a program without that schema) is left to the
// creators.
void DatabaseService::_makeNewFile(SQLite::Database &db)
{
    if (!new_file_tables::make(db, m_stepHook))
        _onCreate(db);
}

void DatabaseService::_addColumnIfMissing(SQLite::Database &db, const QString &table,
                                          const QString &column, const QString &definition)
{
    bool present = false;
    sql::forEach(db, QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'), {},
                 [&](const SQLite::Statement &row) {
                     if (QString::fromUtf8(row.getColumn("name").getText()) == column)
                         present = true;
                 });
    if (!present)
        sql::exec(db, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column
                          + QLatin1Char(' ') + definition);
}

std::unique_ptr<SQLite::Database> DatabaseService::_open()
{
    const QString directory = databasesDirectory();
    if (directory.isEmpty())
        throw FileSystemError(QStringLiteral("The database folder has not been chosen."));
    QDir().mkpath(directory);

    const QString path = databasePath();
    const QFileInfo existing(path);
    const bool existed = existing.exists();
    if (m_reader) {
        // A reader takes the file as its writer left it: no check, no schema step, no write.
        if (!existed)
            throw FileSystemError(QStringLiteral("The database file %1 does not exist.")
                                      .arg(QDir::toNativeSeparators(path)));
        // A reader is used by one thread at a time, so its calls need not take the connection's
        // mutex (every column read would).
        auto reader = std::make_unique<SQLite::Database>(path.toStdString(),
                                                         SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        sql::waitWhenBusy(reader->getHandle());
        if (sql::scalar(*reader, QStringLiteral("PRAGMA user_version")).toInt() != schemaVersion)
            throw StateError(QStringLiteral("The database file is not at this version's schema."));
        return reader;
    }
    // A first start that stops half-way (killed, power cut) leaves only the temporary file behind,
    // which the next start takes away before it creates the file again.
    removeFileWithCompanions(creatingPath(path));
    // SQLite takes an empty file for a new database and would write a new, empty business into it.
    if (existed && existing.isFile() && existing.size() == 0)
        throw FormatError(QStringLiteral("The database file %1 is empty (0 bytes). It was left unchanged; "
                                         "restore the business from a backup.")
                              .arg(QDir::toNativeSeparators(path)));
    if (!existed) {
        // The schema, its seeds and the version stamp are written under a temporary name; only a
        // complete file is moved to the real name, so no start ever finds a half-made business there.
        const QString creating = creatingPath(path);
        try {
            {
                SQLite::Database db(creating.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                _onConfigure(db);
                sql::transaction(
                    db,
                    [&] {
                        ++m_schemaRuns;
                        _makeNewFile(db);
                        db.exec("PRAGMA user_version = " + std::to_string(schemaVersion));
                    },
                    sql::Lock::Exclusive);
            } // closed: the journal is gone and every page is on disk
            for (const char *suffix : {"-journal", "-wal", "-shm"}) {
                if (QFile::exists(creating + QLatin1String(suffix)))
                    throw FileSystemError(QStringLiteral("The new database file %1 was not closed cleanly.")
                                              .arg(QDir::toNativeSeparators(creating)));
            }
            // Another start that finished first keeps its file; this copy is dropped.
            if (!QFile::rename(creating, path) && !QFileInfo::exists(path))
                throw FileSystemError(QStringLiteral("The new database file could not be moved to %1.")
                                          .arg(QDir::toNativeSeparators(path)));
            syncDirectory(QFileInfo(path).absolutePath());
        } catch (...) {
            removeFileWithCompanions(creating);
            throw;
        }
        removeFileWithCompanions(creating);
    }

    // The start may have opened the file already and read its schema, beside the toolkit.
    std::unique_ptr<SQLite::Database> db = existed ? database_desktop::takeOpenedAhead(path) : nullptr;
    if (!db)
        db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE);
    sql::waitWhenBusy(db->getHandle());
    const bool checkAside = existed && m_integrityAside;
    if (checkAside) {
        m_integrityGate = std::make_unique<IntegrityGate>(path, db->getHandle(), m_integrityCheck, m_tableCheck);
        m_integrityGate->setWaitView(m_integrityWaitView);
    }
    else if (existed)
        _checkFileIntegrity(*db, path);
    // The gate goes with the connection when the open fails.
    struct GateGuard
    {
        std::unique_ptr<IntegrityGate> &gate;
        bool active = true;
        ~GateGuard()
        {
            if (active)
                gate.reset();
        }
    } gateGuard{m_integrityGate};
    _onConfigure(*db);

    const int version = sql::scalar(*db, QStringLiteral("PRAGMA user_version")).toInt();
    if (version > schemaVersion) {
        // A newer program wrote this file; re-stamping it would hide schema this version does not
        // know, so it is refused.
        throw StateError(QStringLiteral(
            "This database was created by a newer version of ZELTO Zuzozuva (schema %1; this "
            "version supports %2). Install the newer version to open it.")
                             .arg(version)
                             .arg(schemaVersion));
    }
    if (version != schemaVersion) {
        // A schema step writes: a file found damaged is refused as such before it starts.
        if (checkAside) {
            if (const QStringList findings = m_integrityGate->findings(); findings != QStringList{QStringLiteral("ok")})
                throw FormatError(integrity::damagedFileMessage(path, findings));
        }
        sql::transaction(
            *db,
            [&] {
                ++m_schemaRuns;
                if (version == 0) {
                    _makeNewFile(*db);
                } else {
                    _onUpgrade(*db, version, schemaVersion);
                }
                db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
            },
            sql::Lock::Exclusive);
    }
    if (checkAside) {
        // Analysis writes its findings into the file, so it waits until the check has passed.
        _repairCriticalSchemaDrift(*db);
        m_optimizePending = true;
    } else {
        _onOpen(*db);
    }
    gateGuard.active = false;
    return db;
}

void DatabaseService::_checkFileIntegrity(SQLite::Database &db, const QString &path)
{
    // Runs before anything is written, so a damaged file is reported exactly as it was found.
    const QStringList problems = integrity::quickCheck(db.getHandle());
    if (problems != QStringList{QStringLiteral("ok")})
        throw FormatError(integrity::damagedFileMessage(path, problems));
}

void DatabaseService::_onConfigure(SQLite::Database &db)
{
    try {
        db.exec("PRAGMA foreign_keys = ON");
    } catch (...) { }
    try {
        db.exec("PRAGMA recursive_triggers = OFF");
    } catch (...) { }
}

void DatabaseService::_onOpen(SQLite::Database &db)
{
    _repairCriticalSchemaDrift(db);
    _replaceInvoiceFiguresIndex(db);
    _compactSyncCapture(db);
    _compactMoneyMirror(db);
    compact_tables::convert(db);
    try {
        db.exec("PRAGMA optimize");
    } catch (...) { }
    // After the optimize, which would otherwise analyze the tables this query read.
    ledger::queueOwnCashExchangeJournals(db);
}

// The invoice figures index gains the customer, so that the debt lists read it alone. Files of
// this schema version made before carry the narrower index; it is swapped once, on open, and a file
// that keeps planner statistics gets them for the new index at once: without them the planner would
// take its first column for a narrow one and read the dated sales through it.
void DatabaseService::_replaceInvoiceFiguresIndex(SQLite::Database &db)
{
    if (!sql::indexExists(db, QStringLiteral("idx_invoices_voided_amounts")))
        return;
    // A savepoint, since the first write may already hold a transaction when the file check ends.
    sql::savepoint(db, "invoice_figures_index", [&] {
        sql::exec(db, QStringLiteral("DROP INDEX IF EXISTS idx_invoices_voided_amounts"));
        sql::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoices_figures ON invoices(is_voided, customer_id, total, paid)"));
        if (sql::tableExists(db, QStringLiteral("sqlite_stat1")))
            sql::exec(db, QStringLiteral("ANALYZE idx_invoices_figures"));
    });
}

void DatabaseService::_repairCriticalSchemaDrift(SQLite::Database &db)
{
    if (sql::scalar(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'purchases' LIMIT 1"))
            .isValid()) {
        _addColumnIfMissing(db, QStringLiteral("purchases"), QStringLiteral("receipt_image_data"),
                            QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    }
    // The wallets' kept sums changed shape within this schema version: a file that holds them in
    // the earlier shape (or without all their triggers) has them taken afresh before any read.
    wallet_totals::create(db);
}

void DatabaseService::_createBaseTables(SQLite::Database &db)
{
    sql::execScript(db, QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  sku TEXT NOT NULL UNIQUE,
  sale_price REAL NOT NULL,
  cost_price REAL NOT NULL,
  stock REAL NOT NULL DEFAULT 0,
  image_path TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT 'General',
  groups_json TEXT NOT NULL DEFAULT '[]',
  description TEXT NOT NULL DEFAULT '',
  min_stock REAL NOT NULL DEFAULT 3,
  warranty_enabled INTEGER NOT NULL DEFAULT 0,
  warranty_months INTEGER NOT NULL DEFAULT 12,
  unit_label TEXT NOT NULL DEFAULT 'دانە',
  package_unit_label TEXT NOT NULL DEFAULT '',
  package_factor REAL NOT NULL DEFAULT 1,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS customers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  opening_balance REAL NOT NULL DEFAULT 0,
  credit_limit REAL NOT NULL DEFAULT 0,
  payment_terms_days INTEGER NOT NULL DEFAULT 30,
  is_active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS invoices (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_no TEXT NOT NULL UNIQUE,
  customer_id INTEGER,
  customer_name TEXT NOT NULL,
  date TEXT NOT NULL,
  subtotal REAL NOT NULL,
  discount REAL NOT NULL,
  tax REAL NOT NULL,
  total REAL NOT NULL,
  paid REAL NOT NULL,
  payment_method TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 0,
  due_date TEXT,
  is_voided INTEGER NOT NULL DEFAULT 0,
  void_reason TEXT NOT NULL DEFAULT '',
  voided_at TEXT
);
CREATE TABLE IF NOT EXISTS invoice_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  invoice_id INTEGER NOT NULL,
  product_id INTEGER,
  product_name TEXT NOT NULL,
  product_sku TEXT NOT NULL DEFAULT '',
  product_image_path TEXT NOT NULL DEFAULT '',
  qty REAL NOT NULL,
  unit_price REAL NOT NULL,
  total REAL NOT NULL,
  cost_snapshot REAL NOT NULL DEFAULT 0,
  cost_snapshot_locked INTEGER NOT NULL DEFAULT 1,
  serial_numbers TEXT NOT NULL DEFAULT '[]',
  unit_label TEXT NOT NULL DEFAULT 'دانە',
  unit_factor REAL NOT NULL DEFAULT 1
);
)SQL"));
}

namespace {

const char *const expensesAndPurchasesSql = R"SQL(
CREATE TABLE IF NOT EXISTS expenses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  amount REAL NOT NULL,
  date TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  category TEXT NOT NULL DEFAULT 'General',
  payment_method TEXT NOT NULL DEFAULT 'Cash',
  wallet_id INTEGER,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS purchases (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  reference_no TEXT NOT NULL UNIQUE,
  supplier_id INTEGER,
  supplier_name TEXT NOT NULL,
  date TEXT NOT NULL,
  subtotal REAL NOT NULL DEFAULT 0,
  discount REAL NOT NULL DEFAULT 0,
  tax REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  paid REAL NOT NULL DEFAULT 0,
  payment_method TEXT NOT NULL DEFAULT 'Cash',
  note TEXT NOT NULL DEFAULT '',
  wallet_id INTEGER,
  currency TEXT NOT NULL DEFAULT 'IQD',
  exchange_rate REAL NOT NULL DEFAULT 1,
  receipt_image_data TEXT NOT NULL DEFAULT ''
);
)SQL";

const char *const settingsSql
    = "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);";

} // namespace

void DatabaseService::_onCreate(SQLite::Database &db)
{
    auto step = [&](const char *name, const std::function<void()> &work) {
        _runStep(QString::fromLatin1(name), work);
    };
    step("base_tables", [&] { _createBaseTables(db); });
    step("_createProductSerialTables", [&] { _createProductSerialTables(db); });
    step("_createPaymentTables", [&] { _createPaymentTables(db); });
    step("_createCreditNoteTables", [&] { _createCreditNoteTables(db); });
    step("expenses_purchases", [&] { sql::execScript(db, QString::fromUtf8(expensesAndPurchasesSql)); });
    step("_createSupplierTables", [&] { _createSupplierTables(db); });
    step("_createSupplierPaymentTables", [&] { _createSupplierPaymentTables(db); });
    step("_createSupplierReturnTables", [&] { _createSupplierReturnTables(db); });
    step("settings", [&] { sql::execScript(db, QString::fromLatin1(settingsSql)); });
    step("_createEstimateTables", [&] { _createEstimateTables(db); });
    step("_createContractTables", [&] { _createContractTables(db); });
    step("_createWalletTables", [&] { _createWalletTables(db); });
    step("_ensureOperationalWallets", [&] { _ensureOperationalWallets(db); });
    step("_createExchangeRateTables", [&] { _createExchangeRateTables(db); });
    step("_createAdminAuditTables", [&] { _createAdminAuditTables(db); });
    step("_createAccountingTables", [&] { _createAccountingTables(db); });
    step("_createAccountingIntegrityTables", [&] { _createAccountingIntegrityTables(db); });
    step("_createErpPhaseTwoTables", [&] { _createErpPhaseTwoTables(db); });
    step("_createAfterSalesPhaseThreeTables", [&] { _createAfterSalesPhaseThreeTables(db); });
    step("_createWorkforceAssetsPhaseFourTables", [&] { _createWorkforceAssetsPhaseFourTables(db); });
    step("TaxComplianceSchema::create", [&] { TaxComplianceSchema::create(db); });
    step("GlobalizationSchema::create", [&] { GlobalizationSchema::create(db); });
    step("_createPhaseTenEnterpriseTables#1", [&] { _createPhaseTenEnterpriseTables(db); });
    step("_createPhaseTwelveIntegrityTables", [&] { _createPhaseTwelveIntegrityTables(db); });
    step("_createPerformanceIndexes", [&] { _createPerformanceIndexes(db); });
    step("seed_settings", [&] {
        const auto plain = [&](const char *key, const QString &value) {
            sql::exec(db, QStringLiteral("INSERT INTO settings(key, value) VALUES (?, ?)"),
                      {QString::fromLatin1(key), value});
        };
        const auto unlessPresent = [&](const char *key, const QString &value) {
            sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO settings(key, value) VALUES (?, ?)"),
                      {QString::fromLatin1(key), value});
        };
        plain("shop_name", QStringLiteral("ZELTO Zuzozuva"));
        plain("currency", QStringLiteral("IQD"));
        plain("usd_rate", QStringLiteral("1310"));
        plain("pin", QString());
        plain("app_language", QStringLiteral("ku"));
        plain("app_theme_mode", QStringLiteral("light"));
        unlessPresent("notification_backup_cadence", QStringLiteral("daily"));
        plain("profile_setup_complete", QStringLiteral("0"));
        unlessPresent("manager_finance_pin", QString());
    });
    step("_createManagerFinanceTables", [&] { _createManagerFinanceTables(db); });
    step("_createManagerDealTables", [&] { _createManagerDealTables(db); });
    step("_createNotificationTables", [&] { _createNotificationTables(db); });
    step("_createPhaseTenEnterpriseTables#2", [&] { _createPhaseTenEnterpriseTables(db); });
    step("_createPhaseThirteenEnterpriseFoundation", [&] { _createPhaseThirteenEnterpriseFoundation(db); });
    step("EnterpriseIntelligenceSchema::create", [&] { EnterpriseIntelligenceSchema::create(db); });
    step("_createPhaseTenEnterpriseTables#3", [&] { _createPhaseTenEnterpriseTables(db); });
    step("_createCurrencyIsolationTables", [&] { _createCurrencyIsolationTables(db); });
    step("_createIndustryOperationsTables", [&] { _createIndustryOperationsTables(db); });
    step("_backfillInventoryOpeningAdjustments", [&] { _backfillInventoryOpeningAdjustments(db); });
}
