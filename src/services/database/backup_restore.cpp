/*
 * Replaces the business data in the local database with the contents of a JSON snapshot.
 * restoreBackupSnapshot checks the header, sets aside the settings that belong to this device,
 * empties the tables and writes the snapshot rows in the order of portable_tables::names(). Fields
 * pass through portableRestoreValue, which fits them to the declared column type; wallet rows are
 * first repaired by normalizePortableWalletRow. Then the schema steps run, the money mirror is
 * rebuilt, and the wallet count, foreign keys and journal balance are checked, still inside the
 * transaction. The setting enterprise_restore_mode is held at 1 while rows are replaced.
 */
#include "services/database/database_service.h"
#include "services/database/backup_restore.h"

#include "core/errors.h"
#include "core/number_text.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_schema.h"
#include "services/globalization/globalization_schema.h"
#include "services/tax/tax_compliance_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cmath>

namespace {

// Children before parents: the portable tables and the money mirror.
const QStringList &restoreDeleteOrder()
{
    // The literals are joined and split on spaces, so each piece needs its trailing space: without
    // it two names fuse into one that no table has, and the delete loop skips both without an
    // error. "settings" stands last so that the enterprise_restore_mode row survives until the
    // other tables are empty.
    static const QStringList order = QStringLiteral(
        "app_notifications operational_money_amounts "
        "industry_operation_audit industry_operations recurring_document_audit recurring_document_occurrences "
        "recurring_document_templates cashflow_forecasts ai_business_insights ai_accounting_drafts "
        "integration_import_rows integration_import_batches integration_delivery_outbox integration_webhooks "
        "portal_access_tokens enterprise_project_entries enterprise_projects enterprise_budgets "
        "enterprise_cost_centers cashier_shifts enterprise_user_roles enterprise_users enterprise_role_permissions "
        "enterprise_roles enterprise_branches enterprise_companies "
        "global_pack_events global_migration_runs global_revaluation_lines global_revaluation_runs "
        "global_document_profiles global_exchange_rates global_business_profiles global_compliance_adapters "
        "global_address_profiles global_country_packs global_currency_registry global_language_packs "
        "tax_audit_events tax_return_lines tax_return_periods fiscal_note_lines fiscal_notes e_invoice_events "
        "e_invoice_documents tax_document_breakdowns tax_document_lines tax_documents tax_product_profiles "
        "tax_party_profiles tax_exemptions tax_rates tax_codes tax_jurisdictions "
        "fixed_asset_disposals asset_depreciation_lines asset_depreciation_runs fixed_asset_maintenance "
        "fixed_asset_assignments fixed_assets fixed_asset_categories employee_advance_repayments payroll_payments "
        "payroll_slip_lines payroll_slips payroll_periods employee_advances employee_payroll_components "
        "payroll_components hr_leave_requests hr_attendance hr_events hr_employees hr_departments "
        "service_part_lot_allocations service_contract_visits service_signoffs service_attachments "
        "service_checklist_items service_job_labor service_job_parts service_ticket_events service_tickets "
        "service_contracts service_technicians "
        "bank_statement_lines bank_reconciliations receivable_reminders delivery_note_items delivery_notes "
        "sales_order_items sales_orders inventory_lot_movements inventory_lots landed_cost_allocations landed_costs "
        "supplier_bill_items supplier_bills goods_receipt_items goods_receipts approval_events purchase_order_items "
        "purchase_orders stock_count_items stock_counts inventory_transfer_items inventory_transfers "
        "warehouse_reorder_rules warehouse_stock "
        "fiscal_year_closes daily_financial_closes cashbox_reconciliations accounting_period_locks "
        "accounting_integrity_runs accounting_journal_lines accounting_journal accounting_vizivoro document_sequences "
        "inventory_adjustments "
        "manager_deal_entries manager_deals manager_counterparties manager_finance_transactions manager_wallets "
        "admin_action_log "
        "wallet_transactions product_serials supplier_return_items credit_note_items estimate_items purchase_items "
        "invoice_items supplier_payments supplier_returns payments credit_notes contracts estimates expenses "
        "purchases invoices wallets warehouses suppliers customers products exchange_rates settings")
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return order;
}

// What a restore needs to know of a column: the declared type picks the conversion in
// portableRestoreValue, and notNull decides whether a null from the snapshot is left out of the
// insert.
struct Column
{
    QString name;
    QString declaredType;
    bool notNull = false;
};

// Reads the live table, not the snapshot, so the result reflects the schema on this device. A
// table that does not exist gives an empty list, which makes the restore loop skip its rows.
QList<Column> columnsOf(SQLite::Database &db, const QString &table)
{
    QList<Column> columns;
    // The table name comes from the program's own list.
    for (const QVariantMap &row : sql::select(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        columns.append({row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("type")).toString(),
                        row.value(QStringLiteral("notnull")).toLongLong() != 0});
    return columns;
}

// Gives the key as text for the check against protected settings. A key stored as a JSON number is
// turned into text too, so 5 is compared as "5".
QString settingKeyOf(const QJsonObject &row)
{
    const QJsonValue key = row.value(QStringLiteral("key"));
    if (key.isString())
        return key.toString();
    if (key.isDouble())
        return QString::number(key.toDouble(), 'g', 17);
    return {};
}

// Overwrites the value when the key is already there, so the same setting can be written several
// times during one restore.
void putSetting(SQLite::Database &db, const QString &key, const QVariant &value)
{
    sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES (?, ?)"), {key, value});
}

QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

// False for a missing table as well as for a wrong type, but true for an empty array. Callers rely
// on that difference between "not in the snapshot" and "in it with no rows".
bool isArray(const QJsonObject &tables, const char *name)
{
    return tables.value(QLatin1String(name)).isArray();
}

// Keeps whole numbers as 64-bit integers. Going through double alone would round large ones, since
// a double holds every integer only up to 2^53. A value that is not finite becomes an invalid
// QVariant, which is bound like a null.
QVariant jsonNumber(const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    const double number = value.toDouble();
    return std::isfinite(number) ? QVariant(number) : QVariant();
}

} // namespace

namespace backup_restore {

// Chooses by JSON kind first; only strings look at the declared column type. Booleans become 1 or
// 0, arrays and objects become compact JSON text, and text that does not parse as the column's
// number type is kept as it is instead of being lost.
QVariant portableRestoreValue(const QJsonValue &value, const QString &declaredType)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    case QJsonValue::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QJsonValue::Double:
        return jsonNumber(value);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::String:
        break;
    }
    const QString text = value.toString();
    const QString type = declaredType.toUpper();
    const QString trimmed = text.trimmed();
    // INT is tested before the real types, the same precedence SQLite uses for column affinity.
    // For an INTEGER column " 12 " gives 12 and "TRUE" gives 1, while "12.5" does not parse as an
    // integer and stays text, with its original spacing.
    if (type.contains(QLatin1String("INT"))) {
        if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return qint64(1);
        if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return qint64(0);
        bool ok = false;
        const qint64 number = trimmed.toLongLong(&ok);
        return ok ? QVariant(number) : QVariant(text);
    }
    // Fragments are enough because declared types vary: "DECIMAL(10,2)" matches DEC and "NUMERIC"
    // matches NUM. "1.50" becomes 1.5; "nan" and "inf" fail the finite test and stay text.
    for (const char *real : {"REAL", "FLOA", "DOUB", "NUM", "DEC"}) {
        if (type.contains(QLatin1String(real))) {
            bool ok = false;
            const double number = trimmed.toDouble(&ok);
            return ok && std::isfinite(number) ? QVariant(number) : QVariant(text);
        }
    }
    return text;
}

// Reads an integer from a boolean, number or numeric string and gives the fallback for anything
// else. Strings must be whole numbers: "7" gives 7, "7.5" gives the fallback.
qint64 portableRestoreInt(const QJsonValue &value, qint64 fallback)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        const QVariant number = jsonNumber(value);
        if (number.typeId() == QMetaType::LongLong)
            return number.toLongLong();
        const double real = value.toDouble();
        // Fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3. The range test must
        // come before the cast, because converting a double that does not fit into qint64 is
        // undefined behaviour.
        return std::isfinite(real) && std::fabs(real) <= portable_tables::maxWholeNumber ? qint64(std::trunc(real)) : fallback;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return fallback;
}

// Accepts finite numbers and strings that parse to one. Booleans, null, a missing field and "inf"
// give the fallback, so the result is finite whenever the fallback is.
double portableRestoreDouble(const QJsonValue &value, double fallback)
{
    if (value.isDouble() && std::isfinite(value.toDouble()))
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return fallback;
}

// Works on a copy, so fields not named here pass through unchanged. usedNames is shared by the
// rows of one restore and grows with each call; position is the zero-based place in the array and
// supplies an id where the row has none that is usable.
QJsonObject normalizePortableWalletRow(const QJsonObject &row, QSet<QString> &usedNames, int position)
{
    QJsonObject wallet = row;
    // A missing, unreadable or non-positive id becomes position + 1, so the first row gets 1. The
    // number is not compared with ids of other rows; a clash shows up later in the wallet count
    // check.
    qint64 id = portableRestoreInt(row.value(QStringLiteral("id")), position + 1);
    if (id < 1)
        id = position + 1;
    wallet.insert(QStringLiteral("id"), id);

    QString name = row.value(QStringLiteral("name")).isString() ? row.value(QStringLiteral("name")).toString().trimmed()
                                                               : QString();
    if (name.isEmpty())
        name = QStringLiteral("Recovered wallet ") + QString::number(id);
    QString unique = name;
    // Names are compared in lower case but stored as written. "Cash", "Cash", "cash" come out as
    // "Cash", "Cash (2)" and "cash (3)", since "cash (2)" is already taken in lower case.
    for (int counter = 2; usedNames.contains(unique.toLower()); ++counter)
        unique = name + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
    usedNames.insert(unique.toLower());
    wallet.insert(QStringLiteral("name"), unique);

    const QString kind = row.value(QStringLiteral("kind")).toString().trimmed();
    wallet.insert(QStringLiteral("kind"), kind.isEmpty() ? QStringLiteral("Cash") : kind);
    const QString currency = row.value(QStringLiteral("currency")).toString().trimmed().toUpper();
    static const QStringList currencies = {QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("TOMAN"),
                                           QStringLiteral("TRY")};
    // The currency was trimmed and put in upper case above, so " usd " is accepted as USD. A code
    // outside the four listed falls back to IQD.
    wallet.insert(QStringLiteral("currency"), currencies.contains(currency) ? currency : QStringLiteral("IQD"));
    wallet.insert(QStringLiteral("opening_balance"), portableRestoreDouble(row.value(QStringLiteral("opening_balance")), 0));
    double rate = portableRestoreDouble(row.value(QStringLiteral("opening_exchange_rate")), 1);
    // A zero or negative rate is replaced by 1, as is a missing or unreadable one through the
    // fallback above.
    wallet.insert(QStringLiteral("opening_exchange_rate"), rate > 0 ? rate : 1.0);
    const qint64 color = portableRestoreInt(row.value(QStringLiteral("color_value")), 4292136751LL);
    // Out of range colours are moved to the nearest limit: -5 becomes 0, and anything above
    // 0xFFFFFFFF becomes 0xFFFFFFFF.
    wallet.insert(QStringLiteral("color_value"), std::clamp<qint64>(color, 0, 0xFFFFFFFFLL));
    wallet.insert(QStringLiteral("is_active"), portableRestoreInt(row.value(QStringLiteral("is_active")), 1) != 0 ? 1 : 0);
    return wallet;
}

} // namespace backup_restore

// destinationSettings holds protected settings the caller wants in force after the restore; they
// win over the values now in the database. A bad header throws FormatError before the database is
// touched, while later failures throw from inside the transaction.
void DatabaseService::restoreBackupSnapshot(const QJsonObject &snapshot, const QMap<QString, QString> &destinationSettings)
{
    using namespace backup_restore;
    if (snapshot.value(QStringLiteral("format")).toString() != QLatin1String("zelto_vizivoro_business_backup"))
        throw FormatError(QStringLiteral("Unsupported ZELTO Zuzozuva backup file."));
    const QJsonValue schemaValue = snapshot.value(QStringLiteral("database_schema"));
    if (!schemaValue.isUndefined() && !schemaValue.isNull() && !schemaValue.isDouble())
        throw FormatError(QStringLiteral("The backup field database_schema must be a number."));
    // Written as a negated "<=" so that NaN is caught too, since comparisons with NaN are false.
    // It has to precede the cast to qint64 below, which needs a value in range.
    if (schemaValue.isDouble() && !(std::fabs(schemaValue.toDouble()) <= portable_tables::maxWholeNumber))
        throw FormatError(QStringLiteral("Backup schema %1 is %2.")
                              .arg(core::shortestNumberText(schemaValue.toDouble()),
                                   schemaValue.toDouble() > 0 ? QStringLiteral("newer than this application")
                                                              : QStringLiteral("not a valid schema version")));
    // A missing or null schema counts as 0 and is refused by the test for less than 1. Fractions
    // are cut, so 36.9 is treated as 36.
    const qint64 schema = schemaValue.isDouble() ? qint64(std::trunc(schemaValue.toDouble())) : 0;
    if (schema > schemaVersion)
        throw FormatError(QStringLiteral("Backup schema %1 is newer than this application.").arg(schema));
    if (schema < 1)
        throw FormatError(QStringLiteral("Backup schema %1 is not a valid schema version.").arg(schema));
    if (!snapshot.value(QStringLiteral("tables")).isObject())
        throw FormatError(QStringLiteral("Backup tables are missing."));
    const QJsonObject tables = snapshot.value(QStringLiteral("tables")).toObject();

    SQLite::Database &db = database();
    sql::transaction(db, [&] {
        // Must run before columnsOf reads these tables: a snapshot field without a matching column
        // is dropped, and the opening rates would be lost.
        for (const char *table : {"wallets", "customers", "suppliers"})
            _addColumnIfMissing(db, QLatin1String(table), QStringLiteral("opening_exchange_rate"),
                                QStringLiteral("REAL NOT NULL DEFAULT 1"));

        // Collected before the delete loop, which empties settings as well.
        QMap<QString, QVariant> kept;
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT key, value FROM settings"))) {
            const QString key = row.value(QStringLiteral("key")).toString();
            if (_isProtectedLocalSettingKey(key))
                kept.insert(key, row.value(QStringLiteral("value")));
        }
        for (auto it = destinationSettings.constBegin(); it != destinationSettings.constEnd(); ++it) {
            // Only protected keys may be passed in, because the snapshot's rows for those are
            // skipped. Any other key would compete with the value the backup brings. For a key
            // already collected, insert replaces the stored value.
            if (!_isProtectedLocalSettingKey(it.key()))
                throw ArgumentError(QStringLiteral("Restore destination setting is not protected: ") + it.key());
            kept.insert(it.key(), it.value());
        }
        const auto writeKept = [&] {
            for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
                putSetting(db, it.key(), it.value());
            // Comes after the loop on purpose: enterprise_restore_mode is itself a protected key,
            // so kept may hold its earlier value, which must not win while the restore is running.
            putSetting(db, QStringLiteral("enterprise_restore_mode"), QStringLiteral("1"));
        };

        // These drops come before the deletes and inserts, so the triggers and guards they remove
        // do not act on the bulk changes. The schema steps after the row loop follow once the data
        // is in place.
        _dropErpStockCompatibilityTriggers(db);
        _dropWorkforceAssetsPhaseFourTriggers(db);
        TaxComplianceSchema::dropGuards(db);
        GlobalizationSchema::dropGuards(db);
        putSetting(db, QStringLiteral("enterprise_restore_mode"), QStringLiteral("1"));
        _dropNotificationTriggers(db);

        for (const QString &table : restoreDeleteOrder())
            if (sql::tableExists(db, table))
                sql::exec(db, QStringLiteral("DELETE FROM \"%1\"").arg(table));
        // The loop above has just emptied settings, restore mode included, so both the device's
        // settings and the flag are put back before the first row is inserted.
        writeKept();

        const QJsonValue warehouses = tables.value(QStringLiteral("warehouses"));
        const QJsonValue warehouseStock = tables.value(QStringLiteral("warehouse_stock"));
        // When true, the stock column of products is written as 0 instead of the file's figure. It
        // takes schema 37 or later, at least one warehouse and a warehouse_stock array with rows.
        // An empty warehouse_stock is accepted only if products is an empty array too: with three
        // products and no stock rows, the products keep the stock from the file.
        const bool stockReset = schema >= 37 && warehouses.isArray() && !warehouses.toArray().isEmpty()
                                && warehouseStock.isArray()
                                && (!warehouseStock.toArray().isEmpty()
                                    || (isArray(tables, "products") && tables.value(QStringLiteral("products")).toArray().isEmpty()));

        QSet<QString> usedWalletNames;
        // The order comes from the program's list, not from the snapshot, whose object keys carry
        // no useful order. A table missing from the snapshot is not filled and stays as the delete
        // loop left it.
        for (const QString &table : portable_tables::names()) {
            const QJsonValue entry = tables.value(table);
            if (!entry.isArray())
                continue;
            const QList<Column> columns = columnsOf(db, table);
            // The pointers refer to elements of columns, so that list must stay unchanged and
            // alive as long as byName is used.
            QHash<QString, const Column *> byName;
            for (const Column &column : columns)
                byName.insert(column.name, &column);
            const bool settings = table == QLatin1String("settings");
            const bool wallets = table == QLatin1String("wallets");
            const bool products = table == QLatin1String("products");
            const QJsonArray rows = entry.toArray();
            for (int position = 0; position < rows.size(); ++position) {
                if (!rows.at(position).isObject())
                    continue;
                QJsonObject element = rows.at(position).toObject();
                // The backup may come from another device; its protected settings must not replace
                // the ones kept here.
                if (settings && _isProtectedLocalSettingKey(settingKeyOf(element)))
                    continue;
                if (wallets)
                    element = normalizePortableWalletRow(element, usedWalletNames, position);
                QStringList names;
                sql::Params values;
                for (auto field = element.constBegin(); field != element.constEnd(); ++field) {
                    // Fields the live table lacks are ignored, so a snapshot from an older schema
                    // can still be read. It also means that only names of existing columns reach
                    // the SQL text; the values are bound as parameters.
                    const Column *column = byName.value(field.key());
                    if (!column)
                        continue;
                    QVariant value = portableRestoreValue(field.value(), column->declaredType);
                    // Placed before the null test, so a null stock also becomes 0 and is written.
                    if (products && stockReset && column->name == QLatin1String("stock"))
                        value = 0.0;
                    // Leaving the column out lets its default apply; an explicit NULL would break
                    // the NOT NULL constraint.
                    if (value.isNull() && column->notNull)
                        continue;
                    names << column->name;
                    values << value;
                }
                // A product row without a stock field gets 0 as well, so the result does not
                // depend on the column default.
                if (products && stockReset && byName.contains(QStringLiteral("stock")) && !names.contains(QStringLiteral("stock"))) {
                    names << QStringLiteral("stock");
                    values << 0.0;
                }
                if (names.isEmpty())
                    continue;
                QStringList quoted;
                for (const QString &name : names)
                    quoted << QLatin1Char('"') + name + QLatin1Char('"');
                try {
                    const qsizetype idAt = names.indexOf(QStringLiteral("id"));
                    bool written = false;
                    // Wallets are updated in place and inserted only if no row had the id. INSERT
                    // OR REPLACE would delete a conflicting wallet without notice; a plain INSERT
                    // raises an error instead. The id is left out of the assignments and bound
                    // last, for the WHERE clause.
                    if (wallets && idAt >= 0) {
                        QStringList assignments;
                        sql::Params updateValues;
                        for (int i = 0; i < names.size(); ++i) {
                            if (i == idAt)
                                continue;
                            assignments << quoted[i] + QStringLiteral(" = ?");
                            updateValues << values[i];
                        }
                        updateValues << values[idAt];
                        written = !assignments.isEmpty()
                                  && sql::exec(db, QStringLiteral("UPDATE wallets SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))),
                                               updateValues) > 0;
                        if (!written)
                            sql::exec(db, QStringLiteral("INSERT INTO wallets (%1) VALUES (%2)")
                                              .arg(quoted.join(QStringLiteral(", ")),
                                                   QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                                      values);
                    } else {
                        // If two rows of a table share a key, the later one replaces the earlier.
                        // Three names produce the placeholders "?, ?, ?", matching the order of
                        // values.
                        sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                                          .arg(table, quoted.join(QStringLiteral(", ")),
                                               QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                                  values);
                    }
                } catch (const std::exception &error) {
                    // The id as the file gave it: a wallet repaired with a made-up id still reads as its position.
                    const QJsonValue id = rows.at(position).toObject().value(QStringLiteral("id"));
                    // A row with id 12 is reported as 12; the first row without an id is reported
                    // as #1.
                    const QString record = id.isUndefined() || id.isNull()
                                               ? QStringLiteral("#") + QString::number(position + 1)
                                               : (id.isString() ? id.toString() : QString::number(id.toDouble(), 'g', 17));
                    throw StateError(QStringLiteral("Restore could not migrate %1 record %2: %3")
                                         .arg(table, record, firstLine(QString::fromUtf8(error.what()))));
                }
            }
        }
        // Repeated so that the kept values have the last word over what the row loop left in
        // settings, and so that restore mode is 1 while the schema steps below run.
        writeKept();

        _createErpPhaseTwoTables(db);
        _createAfterSalesPhaseThreeTables(db);
        _createWorkforceAssetsPhaseFourTables(db);
        TaxComplianceSchema::create(db);
        GlobalizationSchema::create(db);
        _createPhaseTenEnterpriseTables(db);
        _createPhaseTwelveIntegrityTables(db);
        _createPhaseThirteenEnterpriseFoundation(db);
        EnterpriseIntelligenceSchema::create(db);
        _createPhaseTenEnterpriseTables(db);
        // Switched off only after the schema steps. The remaining steps run with the flag at 0,
        // and that is the value left behind, whatever kept contained.
        putSetting(db, QStringLiteral("enterprise_restore_mode"), QStringLiteral("0"));
        EnterpriseIntelligenceSchema::validateActiveScope(db);
        _backfillInventoryOpeningAdjustments(db);
        _createNotificationTables(db);
        // The mirror triggers priced every row as it came in, before the currency registry and
        // the business profile further down the table list were back: a wallet in a currency
        // whose minor units differ from the fallback came out with another minor amount. The
        // mirror is derived data, so it is written again from the restored rows.
        sql::exec(db, QStringLiteral("DELETE FROM operational_money_amounts"));
        for (const MirroredMoney &money : _mirroredMoney(db))
            _fillOperationalMoney(db, money);

        // Catches rows that were lost or merged. Two wallets with id 3 leave one row, because the
        // second updates the first: expected 2, restored 1. Entries that are not objects count as
        // expected too. A snapshot without a wallets array is not checked.
        if (isArray(tables, "wallets")) {
            const qint64 expected = tables.value(QStringLiteral("wallets")).toArray().size();
            const qint64 restored = sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM wallets")).toLongLong();
            if (expected != restored)
                throw StateError(QStringLiteral("Restore wallet count mismatch: expected %1, restored %2.")
                                     .arg(expected)
                                     .arg(restored));
        }
        // The capture triggers saw every row deleted and written again. Those events describe the
        // restore, not edits: pushed to the other devices they would delete whatever the backup
        // lacks. The restored business travels as one snapshot instead.
        sql::exec(db, QStringLiteral("DELETE FROM sync_change_outbox"));
        sql::exec(db, QStringLiteral("DELETE FROM sync_tombstones"));
        // Must stay after the last writeKept call: the key starts with "cloud_", so kept may hold
        // an older value that would overwrite this one.
        putSetting(db, QStringLiteral("cloud_sync_snapshot_pending"), QStringLiteral("1"));

        const qsizetype violations = sql::select(db, QStringLiteral("PRAGMA foreign_key_check")).size();
        if (violations > 0)
            throw StateError(QStringLiteral("Restore contains %1 foreign-key violation(s)").arg(violations));
        // The LEFT JOIN keeps journals without lines, which count as 0 and fail the minimum of
        // two. Two lines with 500 debit and 500 credit pass; a single line fails even if its
        // amounts are zero. COALESCE is needed because SUM over no values is NULL.
        const QVariant unbalanced = sql::scalar(db, QStringLiteral(R"SQL(
SELECT 1 FROM accounting_journal j
LEFT JOIN accounting_journal_lines l ON l.journal_id = j.id
GROUP BY j.id
HAVING COUNT(l.id) < 2 OR COALESCE(SUM(l.debit_minor), 0) <> COALESCE(SUM(l.credit_minor), 0)
LIMIT 1
)SQL"));
        if (unbalanced.isValid())
            throw StateError(QStringLiteral("Restore contains an unbalanced journal"));
    });
}
