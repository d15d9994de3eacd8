/*
 * Brings an existing database up to the schema and data the program now expects, working straight
 * on the connection passed in. Most steps look for the tables or columns they need and return
 * quietly when these are absent, so databases of different ages can pass through. The wallet steps
 * depend on each other: _migrateCurrencyWallets adds the currency column that
 * _ensureOperationalWallets fills and filters on, and both build cash wallet names in the same
 * form. Repeated runs are mostly harmless because rows already handled no longer match the
 * queries, while the opening-stock valuation relies on a marker in the settings table.
 */
#include "services/database/database_service.h"

#include "core/clock.h"
#include "services/database/sql.h"

#include <QRegularExpression>

// One-time and repeatable data migrations of the upgrade: legacy purchase suppliers, per-currency
// wallets, mis-decoded texts, operational wallets, the retired industry-operations tables and the
// opening-stock valuation.

namespace {

// Key in the settings table whose presence stops the opening-stock valuation from running again.
// Changing this text would make databases that already ran the step run it once more.
const char *const openingMigrationMarker = "inventory_opening_migration_v36";

bool exists(SQLite::Database &db, const char *table)
{
    return sql::tableExists(db, QString::fromLatin1(table));
}

// Reduces a stored currency to a code of three to five capital letters. Null becomes IQD, " usd "
// becomes USD, IRT becomes TOMAN, and text that does not fit the pattern, such as "$" or an empty
// string, falls back to IQD.
QString normalisedWalletCurrency(const QVariant &value)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3,5}$"));
    QString currency = value.isNull() ? QStringLiteral("IQD") : value.toString().trimmed().toUpper();
    // The alias is replaced before the pattern check; IRT would pass that check itself and
    // otherwise survive as a separate currency.
    if (currency == QLatin1String("IRT"))
        currency = QStringLiteral("TOMAN");
    if (!code.match(currency).hasMatch())
        currency = QStringLiteral("IQD");
    return currency;
}

// A wallet that _ensureOperationalWallets inserts by default. The opening balance and active flag
// are not held here because the insert sets them to 0 and 1.
struct SeedWallet {
    const char *name; // UTF-8
    const char *kind;
    const char *currency;
    // Needs 64 bits because the values exceed the signed 32-bit limit of 2147483647.
    qint64 color;
};
// The "Cash • CODE" names are a contract with the functions below: _migrateCurrencyWallets builds
// the same text for its target wallets, and _ensureOperationalWallets finds the main cashbox of a
// currency by it. Renaming one here without changing both would split the balances over two
// wallets.
const SeedWallet seedWallets[] = {
    {"Cash \u2022 IQD", "Cash", "IQD", 4292128567},
    {"Cash \u2022 USD", "Cash", "USD", 4280333446},
    {"Cash \u2022 TOMAN", "Cash", "TOMAN", 4280723098},
    {"Cash \u2022 TRY", "Cash", "TRY", 4293212469},
    {"FIB", "Digital", "IQD", 4280191205},
    {"FastPay", "Digital", "IQD", 4286276095},
    {"Qi Card", "Card", "IQD", 4294937149},
};

// Windows-1252 readings of the bytes 0x80–0x9F (0 where the code page leaves a byte undefined).
const char16_t cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Each statement uses IF NOT EXISTS, so running the script on a database that has these tables
// leaves their rows and columns untouched; a column added here would not reach an existing table.
// The audit table refers to the operations table, and its rows go with a deleted operation when
// SQLite's foreign key enforcement is on.
const char *const industryOperationsSql = R"SQL(
CREATE TABLE IF NOT EXISTS industry_operations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  profile_code TEXT NOT NULL,
  workflow_code TEXT NOT NULL,
  reference TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft' CHECK(status IN ('draft','approved','in_progress','completed','cancelled')),
  amount REAL NOT NULL DEFAULT 0 CHECK(amount>=0),
  currency TEXT NOT NULL,
  operation_date TEXT NOT NULL,
  notes TEXT NOT NULL DEFAULT '',
  payload_json TEXT NOT NULL DEFAULT '{}',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS industry_operation_audit (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  operation_id INTEGER NOT NULL REFERENCES industry_operations(id) ON DELETE CASCADE,
  action TEXT NOT NULL,
  old_status TEXT NOT NULL DEFAULT '',
  new_status TEXT NOT NULL DEFAULT '',
  actor TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_industry_ops_profile_date ON industry_operations(profile_code,operation_date DESC);
)SQL";

} // namespace

// Produces the text that appears when UTF-8 bytes are wrongly read as Windows-1252, one character
// per byte. For example "é" is stored as C3 A9 and comes out as the two characters "Ã©". The
// result therefore has as many characters as the input has UTF-8 bytes.
QString DatabaseService::_windows1252Reading(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString reading;
    reading.reserve(bytes.size());
    for (const char byte : bytes) {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and miss
        // the range test and the table index.
        const auto value = static_cast<unsigned char>(byte);
        // Only 0x80 to 0x9F differ from Latin-1, so 0x95 becomes U+2022 while 0xD8 keeps its own
        // value. Bytes the code page leaves undefined also keep their value, so 0x81 gives U+0081.
        if (value >= 0x80 && value <= 0x9F && cp1252High[value - 0x80] != 0)
            reading += QChar(cp1252High[value - 0x80]);
        else
            reading += QChar(value);
    }
    return reading;
}

// Links old purchases that carry only a supplier's name to a row in suppliers, creating that row
// when no supplier has the name. Purchases that already have a supplier_id are left alone, which
// also means a later run does not revisit linked rows.
void DatabaseService::_migrateLegacyPurchaseSuppliers(SQLite::Database &db)
{
    if (!exists(db, "purchases") || !exists(db, "suppliers")
        || !sql::columnExists(db, QStringLiteral("purchases"), QStringLiteral("supplier_id")))
        return;
    // Blank names and the two cash placeholders are left out, so anonymous cash purchases do not
    // turn into a supplier account.
    const QList<QVariantMap> names = sql::select(
        db, QStringLiteral("SELECT DISTINCT TRIM(supplier_name) AS name FROM purchases "
                           "WHERE supplier_id IS NULL AND TRIM(COALESCE(supplier_name, '')) <> '' "
                           "AND LOWER(TRIM(supplier_name)) NOT IN ('cash supplier', 'cash')"));
    for (const QVariantMap &row : names) {
        const QString name = row.value(QStringLiteral("name")).toString().trimmed();
        // SQLite's TRIM removes only spaces, whereas trimmed() also removes tabs and line breaks,
        // so a name can still become empty here.
        if (name.isEmpty())
            continue;
        // When several suppliers share the name, the lowest id wins, which keeps the choice the
        // same from run to run.
        QVariant id = sql::scalar(db, QStringLiteral("SELECT id FROM suppliers WHERE name = ? ORDER BY id LIMIT 1"),
                                  {name});
        if (!id.isValid()) {
            sql::exec(db, QStringLiteral("INSERT INTO suppliers(name, phone, address, opening_balance, note) "
                                         "VALUES (?, '', '', 0, 'Imported automatically from historical purchases')"),
                      {name});
            id = sql::lastInsertId(db);
        }
        sql::exec(db, QStringLiteral("UPDATE purchases SET supplier_id = ? WHERE supplier_id IS NULL AND supplier_name = ?"),
                  {id, name});
    }
}

// Separates wallets that hold movements in several currencies, so that a wallet's movements agree
// with its own currency. Movements in a foreign code move to a wallet for that code, found by name
// or created. A USD movement in the IQD wallet "FIB" goes to "FIB • USD", while one in a wallet of
// kind cash goes to the shared "Cash • USD".
void DatabaseService::_migrateCurrencyWallets(SQLite::Database &db)
{
    if (!exists(db, "wallets"))
        return;
    // Must come before the wallets are read and before the index on this column is built. Existing
    // wallets take IQD as their currency.
    _addColumnIfMissing(db, QStringLiteral("wallets"), QStringLiteral("currency"),
                        QStringLiteral("TEXT NOT NULL DEFAULT 'IQD'"));
    const bool movementsHaveCurrency = exists(db, "wallet_transactions")
        && sql::columnExists(db, QStringLiteral("wallet_transactions"), QStringLiteral("currency"));
    if (movementsHaveCurrency) {
        // The list is read in full before the loop, so wallets inserted along the way are not
        // visited in this run.
        const QList<QVariantMap> wallets = sql::select(db, QStringLiteral("SELECT * FROM wallets ORDER BY id"));
        for (const QVariantMap &wallet : wallets) {
            const qint64 walletId = wallet.value(QStringLiteral("id")).toLongLong();
            const QString walletCurrency = normalisedWalletCurrency(wallet.value(QStringLiteral("currency")));
            // IS NOT treats NULL as an ordinary value; with <> a movement without a currency would
            // drop out of the result.
            const QList<QVariantMap> codes = sql::select(
                db, QStringLiteral("SELECT DISTINCT UPPER(TRIM(currency)) AS code FROM wallet_transactions "
                                   "WHERE wallet_id = ? AND UPPER(TRIM(currency)) IS NOT ?"),
                {walletId, walletCurrency});
            for (const QVariantMap &codeRow : codes) {
                const QString storedCode = codeRow.value(QStringLiteral("code")).toString();
                const QString code = normalisedWalletCurrency(codeRow.value(QStringLiteral("code")));
                // Codes that differ only as stored text can normalise to the wallet's own
                // currency, for instance NULL in an IQD wallet. They need no other wallet.
                if (code == walletCurrency)
                    continue;
                const QString kind = wallet.value(QStringLiteral("kind")).toString();
                const QString targetName = kind.trimmed().toLower() == QLatin1String("cash")
                    ? QStringLiteral("Cash \u2022 ") + code
                    : wallet.value(QStringLiteral("name")).toString() + QStringLiteral(" \u2022 ") + code;
                QVariant targetId = sql::scalar(
                    db, QStringLiteral("SELECT id FROM wallets WHERE name = ? ORDER BY id LIMIT 1"), {targetName});
                // The new wallet takes kind, colour and active flag from its origin but starts at
                // 0, because the opening balance stays with the original wallet and copying it
                // would count it twice.
                if (!targetId.isValid()) {
                    sql::exec(db, QStringLiteral("INSERT INTO wallets(name, kind, currency, opening_balance, color_value, "
                                                 "is_active) VALUES (?, ?, ?, 0, ?, ?)"),
                              {targetName, kind, code, wallet.value(QStringLiteral("color_value")),
                               wallet.value(QStringLiteral("is_active"))});
                    targetId = sql::lastInsertId(db);
                }
                // Movements are matched by their stored code after trimming and upper-casing only, so
                // a code that normalises differently (IRT, a malformed code) stays where it is.
                if (storedCode == code)
                    sql::exec(db, QStringLiteral("UPDATE wallet_transactions SET wallet_id = ? WHERE wallet_id = ? "
                                                 "AND UPPER(TRIM(currency)) = ?"),
                              {targetId, walletId, code});
            }
        }
        sql::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_wallet_tx_currency "
                                     "ON wallet_transactions(wallet_id, currency, date)"));
    }
    sql::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_wallet_currency_active ON wallets(currency, is_active, id)"));
}

// Restores a Kurdish unit label that was stored after being decoded with the wrong code page. The
// damaged form is computed from the correct word instead of being typed in, and only labels equal
// to it in full are replaced, so custom labels remain and a second run finds nothing.
void DatabaseService::_repairMisdecodedTexts(SQLite::Database &db)
{
    const QString unit = QStringLiteral("دانە");
    const QString misdecoded = _windows1252Reading(unit);
    for (const char *table : {"products", "invoice_items", "purchase_items", "credit_note_items", "estimate_items"}) {
        const QString name = QString::fromLatin1(table);
        if (!sql::columnExists(db, name, QStringLiteral("unit_label")))
            continue;
        sql::exec(db, QStringLiteral("UPDATE %1 SET unit_label = ? WHERE unit_label = ?").arg(name), {unit, misdecoded});
    }
    // No sample customer of this program was ever stored mis-decoded, so the customer part of the
    // repair has no row to find.
}

// Inserts the default wallets, then folds the other active cash wallets of a currency into its
// main one, named "Cash • CODE". Movements are re-pointed, a remaining opening balance becomes a
// movement, and the emptied wallet is deactivated, not deleted. The currency column must already
// exist, since the inserts name it.
void DatabaseService::_ensureOperationalWallets(SQLite::Database &db)
{
    if (!exists(db, "wallets"))
        return;
    // The merge query below selects this column, so it has to be present first. The default of 1
    // leaves openings unscaled.
    _addColumnIfMissing(db, QStringLiteral("wallets"), QStringLiteral("opening_exchange_rate"),
                        QStringLiteral("REAL NOT NULL DEFAULT 1"));
    for (const SeedWallet &seed : seedWallets) {
        // OR IGNORE skips a seed that collides with a uniqueness constraint, so an existing wallet
        // keeps its own colour, balance and active flag.
        sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO wallets(name, kind, currency, opening_balance, color_value, "
                                     "is_active) VALUES (?, ?, ?, 0, ?, 1)"),
                  {QString::fromUtf8(seed.name), QString::fromLatin1(seed.kind), QString::fromLatin1(seed.currency),
                   seed.color});
    }
    const bool hasMovements = exists(db, "wallet_transactions");
    for (const char *codeText : {"IQD", "USD", "TOMAN", "TRY"}) {
        const QString code = QString::fromLatin1(codeText);
        // The name is compared without regard to letter case or outer spaces, but the currency
        // must match exactly. The lowest id is taken if there are several.
        const QVariant canonical = sql::scalar(
            db, QStringLiteral("SELECT id FROM wallets WHERE LOWER(TRIM(name)) = ? AND currency = ? ORDER BY id LIMIT 1"),
            {QStringLiteral("cash \u2022 ") + code.toLower(), code});
        // Without a main cashbox there is nowhere to move balances to, so wallets of this currency
        // stay as they are.
        if (!canonical.isValid())
            continue;
        // Only active wallets are picked, and each one is deactivated at the end of its turn, so a
        // later run does not merge it again.
        const QList<QVariantMap> merged = sql::select(
            db, QStringLiteral("SELECT id, name, opening_balance, opening_exchange_rate FROM wallets "
                               "WHERE id <> ? AND is_active = 1 AND LOWER(TRIM(kind)) = 'cash' "
                               "AND UPPER(TRIM(currency)) = ? ORDER BY id"),
            {canonical, code});
        for (const QVariantMap &wallet : merged) {
            const QVariant walletId = wallet.value(QStringLiteral("id"));
            if (hasMovements)
                sql::exec(db, QStringLiteral("UPDATE wallet_transactions SET wallet_id = ? WHERE wallet_id = ?"),
                          {canonical, walletId});
            const double opening = wallet.value(QStringLiteral("opening_balance")).toDouble();
            // Floating-point residue up to 0.0000001 is treated as zero and gets no movement of
            // its own.
            if (hasMovements && opening != 0 && std::abs(opening) > 0.0000001) {
                const double storedRate = wallet.value(QStringLiteral("opening_exchange_rate")).toDouble();
                // A missing, zero or negative rate counts as 1, so the opening balance is carried
                // over instead of being multiplied away.
                const double rate = storedRate > 0 ? storedRate : 1.0;
                // Opening balances are held in the wallet's currency but movement amounts are
                // multiplied by the rate: an opening of 100 at rate 1300 is posted as 130000 with
                // rate 1300. The reference carries the old wallet's id, for example
                // CASH-MIGRATION-7, so the row can be traced back.
                sql::exec(db, QStringLiteral("INSERT INTO wallet_transactions(wallet_id, type, amount, title, note, "
                                             "reference, date, currency, exchange_rate) "
                                             "VALUES (?, 'cashbox_consolidation', ?, 'Cashbox consolidation', ?, ?, ?, ?, ?)"),
                          {canonical, opening * rate,
                           QStringLiteral("Preserved opening balance from ") + wallet.value(QStringLiteral("name")).toString(),
                           QStringLiteral("CASH-MIGRATION-") + walletId.toString(), core::nowIsoUtc(), code, rate});
            }
            // Comes after the opening has been posted to the main cashbox; clearing it here keeps
            // the same money from being counted in both wallets.
            sql::exec(db, QStringLiteral("UPDATE wallets SET opening_balance = 0, is_active = 0 WHERE id = ?"), {walletId});
        }
    }
}

void DatabaseService::_createIndustryOperationsTables(SQLite::Database &db)
{
    sql::execScript(db, QString::fromLatin1(industryOperationsSql));
}

// Gives each product an opening adjustment for the part of its stock value that recorded documents
// do not explain. That part is stock value minus purchases plus supplier returns plus cost of
// sales minus restocked sales returns. With a stock value of 50, purchases 80, supplier returns
// 10, cost of sales 30 and sales returns 5, the adjustment is 50 - 80 + 10 + 30 - 5 = 5.
void DatabaseService::_backfillInventoryOpeningAdjustments(SQLite::Database &db)
{
    if (sql::scalar(db, QStringLiteral("SELECT 1 FROM settings WHERE key = ?"),
                    {QString::fromLatin1(openingMigrationMarker)})
            .isValid())
        return;
    // The valuation writes into the adjustments table; a file without it runs the step later.
    if (!exists(db, "products") || !exists(db, "inventory_adjustments"))
        return;

    // The query is assembled from parts because SQLite refuses a statement that names a missing
    // column. A part whose probed columns are absent is replaced by a neutral 0, 1 or the current
    // cost.
    const auto has = [&](const char *table, const char *column) {
        return sql::columnExists(db, QString::fromLatin1(table), QString::fromLatin1(column));
    };
    // Converts a line's quantity to stock units, with %1 standing for the table alias. A null,
    // zero or negative factor counts as 1.
    const QString factor = QStringLiteral("(CASE WHEN %1.unit_factor > 0 THEN %1.unit_factor ELSE 1 END)");
    // Spreads the purchase's discount over its lines in proportion. With subtotal 200 and discount
    // 50 the share is 0.75, so a line of 80 counts as 60. MIN caps the discount at the subtotal,
    // which keeps a line from turning negative, and a subtotal of 0 leaves the line total
    // unchanged instead of dividing by zero.
    const QString purchasesValue = has("purchase_items", "total") && has("purchases", "subtotal")
        ? QStringLiteral("(SELECT SUM(pi.total * CASE WHEN pu.subtotal > 0 THEN (pu.subtotal - MIN(pu.discount, pu.subtotal)) "
                         "/ pu.subtotal ELSE 1 END) FROM purchase_items pi INNER JOIN purchases pu ON pu.id = pi.purchase_id "
                         "WHERE pi.product_id = p.id)")
        : QStringLiteral("0");
    // Goods sent back are valued at the cost they were bought for when that is recorded as
    // positive, otherwise at the return line's own cost. Voided returns do not count.
    const QString returnsValue = has("supplier_return_items", "original_unit_cost") && has("supplier_returns", "is_voided")
        ? QStringLiteral("(SELECT SUM(ri.qty * CASE WHEN ri.original_unit_cost > 0 THEN ri.original_unit_cost "
                         "ELSE ri.unit_cost END) FROM supplier_return_items ri INNER JOIN supplier_returns sr "
                         "ON sr.id = ri.supplier_return_id WHERE ri.product_id = p.id AND COALESCE(sr.is_voided, 0) = 0)")
        : QStringLiteral("0");
    const QString itemFactor = has("invoice_items", "unit_factor") ? QString(factor).arg(QStringLiteral("ii")) : QStringLiteral("1");
    // Only a locked snapshot is taken as the cost at the time of sale; other lines use the
    // product's present cost.
    const QString lockedCost = has("invoice_items", "cost_snapshot_locked") && has("invoice_items", "cost_snapshot")
        ? QStringLiteral("(CASE WHEN ii.cost_snapshot_locked = 1 THEN ii.cost_snapshot ELSE p.cost_price END)")
        : QStringLiteral("p.cost_price");
    const QString costOfSales
        = QStringLiteral("(SELECT SUM(ii.qty * %1 * %2) FROM invoice_items ii INNER JOIN invoices iv ON iv.id = ii.invoice_id "
                         "WHERE ii.product_id = p.id AND COALESCE(iv.is_voided, 0) = 0)")
              .arg(itemFactor, lockedCost);
    QString salesReturns = QStringLiteral("0");
    // Only credit notes that put goods back into stock matter here, and only while their invoice
    // is not voided, because a voided invoice is missing from the cost of sales as well.
    if (has("credit_note_items", "qty") && has("credit_notes", "restore_stock") && has("invoice_items", "cost_snapshot")) {
        const QString creditFactor = has("credit_note_items", "unit_factor") ? QString(factor).arg(QStringLiteral("ci"))
                                                                               : QStringLiteral("1");
        const QString lineFactor = has("invoice_items", "unit_factor") ? QString(factor).arg(QStringLiteral("w"))
                                                                       : QStringLiteral("1");
        // The credited invoice's weighted cost of the product; its current cost when the invoice
        // holds no positive quantity of it.
        const QString weightedCost = QStringLiteral(
            "COALESCE((SELECT CASE WHEN SUM(w.qty * %1) > 0 THEN SUM(w.qty * %1 * w.cost_snapshot) / SUM(w.qty * %1) END "
            "FROM invoice_items w WHERE w.invoice_id = cn.invoice_id AND w.product_id = p.id), p.cost_price)")
                                         .arg(lineFactor);
        salesReturns = QStringLiteral("(SELECT SUM(ci.qty * %1 * %2) FROM credit_note_items ci "
                                      "INNER JOIN credit_notes cn ON cn.id = ci.credit_note_id "
                                      "INNER JOIN invoices iv ON iv.id = cn.invoice_id "
                                      "WHERE ci.product_id = p.id AND cn.restore_stock = 1 AND COALESCE(iv.is_voided, 0) = 0)")
                           .arg(creditFactor, weightedCost);
    }
    // The multi-argument arg() fills all four placeholders in one pass, so the order of its
    // arguments must follow %1 to %4. COALESCE turns the NULL that SUM gives for a product without
    // documents into 0; otherwise the whole difference would be NULL.
    const QList<QVariantMap> products = sql::select(
        db, QStringLiteral("SELECT p.id AS id, p.name AS name, p.stock AS stock, p.cost_price AS cost_price, "
                           "COALESCE(p.stock * p.cost_price, 0) - COALESCE(%1, 0) + COALESCE(%2, 0) + COALESCE(%3, 0) "
                           "- COALESCE(%4, 0) AS unexplained FROM products p ORDER BY p.id")
                .arg(purchasesValue, returnsValue, costOfSales, salesReturns));
    for (const QVariantMap &product : products) {
        const double unexplained = product.value(QStringLiteral("unexplained")).toDouble();
        // Differences up to 0.01 are regarded as rounding and get no adjustment.
        if (std::abs(unexplained) <= 0.01)
            continue;
        const QVariant id = product.value(QStringLiteral("id"));
        const QVariant name = product.value(QStringLiteral("name"));
        // The row goes from zero quantity and cost to the present stock and cost, but value_delta
        // holds only the unexplained part, not stock times cost. The reference is fixed per
        // product, such as MIG-OPEN-12, and the early date places the row ahead of later business.
        sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO inventory_adjustments(reference_no, product_id, product_name, "
                                     "quantity_before, quantity_after, unit_cost_before, unit_cost_after, value_delta, "
                                     "reason, actor, date) VALUES (?, ?, ?, 0, ?, 0, ?, ?, "
                                     "'Opening inventory valuation migration', 'system', '2000-01-01T00:00:00.000')"),
                  {QStringLiteral("MIG-OPEN-") + id.toString(), id, name.isNull() ? QString() : name.toString(),
                   product.value(QStringLiteral("stock")), product.value(QStringLiteral("cost_price")), unexplained});
    }
    // Written last, and also when no product needed an adjustment. If an earlier statement throws,
    // the marker is not reached and the step can be tried again.
    _writeSetting(db, QString::fromLatin1(openingMigrationMarker), core::nowIsoUtc());
}
