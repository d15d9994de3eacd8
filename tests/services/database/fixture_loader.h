/*
 * Replays a fixture script into a database file so that tests can start from an older schema.
 * build opens the file on its own connection and hands it to run inside one transaction. run
 * collects plain SQL lines and executes them whenever it meets a directive, so statements and
 * directives take effect in script order. Includes call run again on the same connection, and
 * table creators are looked up by name and called on the service with that connection.
 */
#pragma once

#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_schema.h"
#include "services/globalization/globalization_schema.h"
#include "services/tax/tax_compliance_schema.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Builds an old-version database file from an SQL script under tests/fixtures. Besides plain SQL a
// script may hold, each on a line of its own:
//   -- @include FILE                  the statements of another script, in place
//   -- @column TABLE COLUMN DEF...    the column, when the table exists and lacks it
//   -- @creator NAME                  the program's table creator of that name (it makes whole tables)
//   -- @when-table TABLE ... -- @end  the lines between, only when the table exists
namespace fixture {

// Throws when the script cannot be opened, because an empty result would pass for a script without
// statements. The directory macro must expand to a plain string literal, since it is joined with
// the slash at compile time.
inline QString readScript(const QString &name)
{
    QFile file(QStringLiteral(ZELTO_TEST_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// Finds a creator by its exact, case-sensitive name; a new creator needs an entry here before a
// script can use it. The map is static and built on the first call, so its entries take the
// service as a parameter: capturing s would tie them to the service of that first call.
inline std::function<void(SQLite::Database &)> creator(DatabaseService &s, const QString &name)
{
    using Db = SQLite::Database;
    static const QMap<QString, std::function<void(DatabaseService &, Db &)>> creators = {
        {QStringLiteral("_createPaymentTables"), [](DatabaseService &d, Db &db) { d._createPaymentTables(db); }},
        {QStringLiteral("_createSupplierTables"), [](DatabaseService &d, Db &db) { d._createSupplierTables(db); }},
        {QStringLiteral("_createContractTables"), [](DatabaseService &d, Db &db) { d._createContractTables(db); }},
        {QStringLiteral("_createCreditNoteTables"), [](DatabaseService &d, Db &db) { d._createCreditNoteTables(db); }},
        {QStringLiteral("_createWalletTables"), [](DatabaseService &d, Db &db) { d._createWalletTables(db); }},
        {QStringLiteral("_createExchangeRateTables"), [](DatabaseService &d, Db &db) { d._createExchangeRateTables(db); }},
        {QStringLiteral("_createProductSerialTables"), [](DatabaseService &d, Db &db) { d._createProductSerialTables(db); }},
        {QStringLiteral("_createSupplierPaymentTables"), [](DatabaseService &d, Db &db) { d._createSupplierPaymentTables(db); }},
        {QStringLiteral("_migrateLegacyPurchaseSuppliers"), [](DatabaseService &d, Db &db) { d._migrateLegacyPurchaseSuppliers(db); }},
        {QStringLiteral("_createAdminAuditTables"), [](DatabaseService &d, Db &db) { d._createAdminAuditTables(db); }},
        {QStringLiteral("_createAccountingTables"), [](DatabaseService &d, Db &db) { d._createAccountingTables(db); }},
        {QStringLiteral("_createManagerFinanceTables"), [](DatabaseService &d, Db &db) { d._createManagerFinanceTables(db); }},
        {QStringLiteral("_createManagerDealTables"), [](DatabaseService &d, Db &db) { d._createManagerDealTables(db); }},
        {QStringLiteral("_createSupplierReturnTables"), [](DatabaseService &d, Db &db) { d._createSupplierReturnTables(db); }},
        {QStringLiteral("_createAccountingIntegrityTables"), [](DatabaseService &d, Db &db) { d._createAccountingIntegrityTables(db); }},
        {QStringLiteral("_createErpPhaseTwoTables"), [](DatabaseService &d, Db &db) { d._createErpPhaseTwoTables(db); }},
        {QStringLiteral("_createAfterSalesPhaseThreeTables"), [](DatabaseService &d, Db &db) { d._createAfterSalesPhaseThreeTables(db); }},
        {QStringLiteral("_createWorkforceAssetsPhaseFourTables"), [](DatabaseService &d, Db &db) { d._createWorkforceAssetsPhaseFourTables(db); }},
        {QStringLiteral("TaxComplianceSchema::create"), [](DatabaseService &, Db &db) { TaxComplianceSchema::create(db); }},
        {QStringLiteral("GlobalizationSchema::create"), [](DatabaseService &, Db &db) { GlobalizationSchema::create(db); }},
        {QStringLiteral("GlobalizationSchema::activateCompiledTurkish"), [](DatabaseService &, Db &db) { GlobalizationSchema::activateCompiledTurkish(db); }},
        {QStringLiteral("_createPhaseTenEnterpriseTables"), [](DatabaseService &d, Db &db) { d._createPhaseTenEnterpriseTables(db); }},
        {QStringLiteral("_createPhaseTwelveIntegrityTables"), [](DatabaseService &d, Db &db) { d._createPhaseTwelveIntegrityTables(db); }},
        {QStringLiteral("_createNotificationTables"), [](DatabaseService &d, Db &db) { d._createNotificationTables(db); }},
        {QStringLiteral("_backfillInventoryOpeningAdjustments"), [](DatabaseService &d, Db &db) { d._backfillInventoryOpeningAdjustments(db); }},
        {QStringLiteral("_migrateCurrencyWallets"), [](DatabaseService &d, Db &db) { d._migrateCurrencyWallets(db); }},
        {QStringLiteral("_createCurrencyIsolationTables"), [](DatabaseService &d, Db &db) { d._createCurrencyIsolationTables(db); }},
        {QStringLiteral("_createPhaseThirteenEnterpriseFoundation"), [](DatabaseService &d, Db &db) { d._createPhaseThirteenEnterpriseFoundation(db); }},
        {QStringLiteral("EnterpriseIntelligenceSchema::create"), [](DatabaseService &, Db &db) { EnterpriseIntelligenceSchema::create(db); }},
        {QStringLiteral("_createPerformanceIndexes"), [](DatabaseService &d, Db &db) { d._createPerformanceIndexes(db); }},
        {QStringLiteral("_ensureOperationalWallets"), [](DatabaseService &d, Db &db) { d._ensureOperationalWallets(db); }},
        {QStringLiteral("_createIndustryOperationsTables"), [](DatabaseService &d, Db &db) { d._createIndustryOperationsTables(db); }},
    };
    const auto found = creators.find(name);
    if (found == creators.end())
        throw std::runtime_error("unknown fixture creator " + name.toStdString());
    const auto call = found.value();
    // Holds the service by reference, so the returned function must not outlive it. The table
    // entry itself is copied.
    return [&s, call](SQLite::Database &db) { call(s, db); };
}

// A statement may span several lines, but a directive must not stand in the middle of one, because
// the part before it would be executed unfinished.
inline void run(DatabaseService &service, SQLite::Database &db, const QString &scriptName)
{
    QString pending;
    const auto flush = [&] {
        if (!pending.trimmed().isEmpty())
            sql::execScript(db, pending);
        pending.clear();
    };
    // A flag and not a depth: the first @end closes the block, so @when-table blocks must not be
    // nested.
    bool skipping = false;
    for (const QString &line : readScript(scriptName).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // The line is trimmed first, so directives may be indented. Ordinary SQL comments do not
        // match the prefix and stay in the SQL text.
        if (trimmed.startsWith(QLatin1String("-- @"))) {
            const QStringList words = trimmed.mid(4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString directive = words.value(0);
            // Handled before the skipping test, since otherwise a skipped block would never end.
            // The flush runs the lines of an active block; for a skipped one nothing is pending.
            if (directive == QLatin1String("end")) {
                flush();
                skipping = false;
                continue;
            }
            if (skipping)
                continue;
            // Earlier SQL must run first: a CREATE TABLE just above a @when-table or @column for
            // that table has to be visible to the existence check.
            flush();
            if (directive == QLatin1String("include")) {
                // The included script has its own pending text and skipping flag, so a block left
                // open there ends with that script. A script must not include itself, directly or
                // through others.
                run(service, db, words.value(1));
            } else if (directive == QLatin1String("column")) {
                // For "-- @column items size REAL DEFAULT 0" the table is items, the column is
                // size and the definition is "REAL DEFAULT 0". Runs of spaces in the definition
                // shrink to one.
                if (sql::tableExists(db, words.value(1)))
                    DatabaseService::_addColumnIfMissing(db, words.value(1), words.value(2), words.mid(3).join(QLatin1Char(' ')));
            } else if (directive == QLatin1String("creator")) {
                creator(service, words.value(1))(db);
            } else if (directive == QLatin1String("when-table")) {
                skipping = !sql::tableExists(db, words.value(1));
            } else {
                // Also reached when no word follows the prefix, as value(0) then gives an empty
                // string.
                throw std::runtime_error("unknown fixture directive " + directive.toStdString());
            }
            continue;
        }
        // Puts back the newline that split removed; without it an SQL comment would swallow the
        // statement on the next line.
        if (!skipping)
            pending += line + QLatin1Char('\n');
    }
    // Runs the statements that follow the last directive.
    flush();
}

// Writes the database file of the service's workspace from the script, outside the service's own
// connection, as an older version of the program would have left it.
inline void build(DatabaseService &service, const QString &scriptName)
{
    // Creates the file if it is missing but does not empty an existing one, and the directory must
    // already be there.
    SQLite::Database db(service.databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Scripts must not hold their own BEGIN, because SQLite does not nest transactions.
    sql::transaction(db, [&] { run(service, db, scriptName); });
}

} // namespace fixture
