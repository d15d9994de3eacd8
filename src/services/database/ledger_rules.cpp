#include "services/database/ledger_posting.h"
#include "models/party_balances.h"
#include "core/i18n/stored_words.h"
#include "services/database/ledger_totals.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/sql.h"
#include "services/database/owner_money.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

// The rebuild of the system journal: every source type in its fixed order, each row read in a
// stated order (date, then id; openings by id) so that two rebuilds write identical journals.

namespace {

using Line = DatabaseService::PostingLine;
using ledger::JournalPoster;
using ledger::JournalScope;
using ledger::JournalSource;

const QString openingDate = QStringLiteral("2000-01-01T00:00:00.000");
constexpr double smallAmount = 0.0001;

// The wallet movement types written by documents that earlier steps post themselves.
const char *const documentMovementTypes
    = "'sale', 'collection', 'purchase', 'supplier_payment', 'supplier_return_refund', 'transfer_in', "
      "'transfer_out', 'admin_invoice_void', 'admin_invoice_restore', 'employee_advance', 'advance_repayment', "
      "'payroll_payment', 'asset_acquisition', 'asset_maintenance', 'asset_disposal'";

// The two legs of an exchange between two cash boxes: both boxes are on the cash account, so the
// business's cash changes box and currency, never amount, and the legs post nothing.
const char *const ownCashExchangeTypes = "'fx_in', 'fx_out'";

// The account codes are literals: each is made a QString once and shared after.
QString accountCode(const char *code)
{
    thread_local QHash<const void *, QString> codes;
    auto found = codes.constFind(code);
    if (found == codes.constEnd())
        found = codes.insert(code, QString::fromLatin1(code));
    return *found;
}

Line debit(const char *code, double amount)
{
    return {accountCode(code), amount, 0};
}

Line credit(const char *code, double amount)
{
    return {accountCode(code), 0, amount};
}

double clampTo(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Reads columns of the current row by name.
// Column positions of one query by the address of the name the rules pass (always a literal), so
// a rebuild looks each name up once per query instead of once per row.
using ColumnPositions = std::vector<std::pair<const void *, int>>;

class Row
{
public:
    Row(const SQLite::Statement &statement, ColumnPositions &positions)
        : m_statement(const_cast<SQLite::Statement &>(statement))
        , m_positions(positions)
    {
    }
    QString text(const char *column) const
    {
        const SQLite::Column value = at(column);
        const char *text = value.getText(); // "" for a null, never a null string
        return QString::fromUtf8(text, value.getBytes());
    }
    double real(const char *column) const { return at(column).getDouble(); }
    qint64 integer(const char *column) const { return at(column).getInt64(); }
    bool isNull(const char *column) const { return at(column).isNull(); }
    JournalScope scope() const { return {integer("scope_company"), integer("scope_branch")}; }

private:
    SQLite::Column at(const char *column) const
    {
        for (const auto &[name, position] : m_positions) {
            if (name == column)
                return m_statement.getColumn(position);
        }
        m_positions.emplace_back(column, m_statement.getColumnIndex(column));
        return m_statement.getColumn(m_positions.back().second);
    }

    SQLite::Statement &m_statement;
    ColumnPositions &m_positions;
};

class Rebuild
{
public:
    Rebuild(SQLite::Database &db, const DatabaseService::MoneyProfile &profile,
            JournalPoster::Mode mode = JournalPoster::Mode::Write)
        : m_db(db)
        , m_poster(db, profile, mode)
        , m_checking(mode == JournalPoster::Mode::CheckOnly)
    {
    }

    using Rule = void (Rebuild::*)();
    // The rules of a full rebuild in their order.
    static constexpr int ruleCount = 21;
    static const std::array<Rule, ruleCount> &rules()
    {
        static const std::array<Rule, ruleCount> all{
        &Rebuild::walletOpenings,    &Rebuild::customerOpenings,  &Rebuild::supplierOpenings,
        &Rebuild::inventoryAdjustments, &Rebuild::serviceParts,   &Rebuild::invoices,
        &Rebuild::payments,          &Rebuild::purchases,         &Rebuild::supplierPayments,
        &Rebuild::supplierReturns,   &Rebuild::expenses,          &Rebuild::creditNotes,
        &Rebuild::employeeAdvances,  &Rebuild::advanceRepayments, &Rebuild::payrollSlips,
        &Rebuild::payrollPayments,   &Rebuild::assetAcquisitions, &Rebuild::assetDepreciation,
        &Rebuild::assetMaintenance,  &Rebuild::assetDisposals,    &Rebuild::walletAdjustments,
        };
        return all;
    }

    // The table each rule reads its rows from and the alias the rule's query gives it, in the
    // order of rules(): a long rule is read in ranges of that table's rowids.
    struct RuleTable
    {
        const char *table;
        const char *alias;
    };
    static const std::array<RuleTable, ruleCount> &ruleTables()
    {
        static const std::array<RuleTable, ruleCount> all{{
            {"wallets", "w"}, {"customers", "p"}, {"suppliers", "p"}, {"inventory_adjustments", "a"},
            {"service_job_parts", "p"}, {"invoices", "i"}, {"payments", "p"}, {"purchases", "p"},
            {"supplier_payments", "s"}, {"supplier_returns", "s"}, {"expenses", "e"}, {"credit_notes", "c"},
            {"employee_advances", "a"}, {"employee_advance_repayments", "r"}, {"payroll_slips", "s"},
            {"payroll_payments", "pp"}, {"fixed_assets", "a"}, {"asset_depreciation_lines", "l"},
            {"fixed_asset_maintenance", "m"}, {"fixed_asset_disposals", "d"}, {"wallet_transactions", "t"},
        }};
        return all;
    }

    // Reads and posts every source; finish() writes them.
    void readAll()
    {
        for (const Rule rule : rules())
            (this->*rule)();
    }

    // Runs one rule of the rebuild, on the rows whose rowid lies in [low, high] when ranged.
    void runRule(int rule, bool ranged, qint64 low, qint64 high)
    {
        if (ranged)
            m_range = Range{ruleTables()[size_t(rule)].alias, low, high};
        try {
            (this->*rules()[size_t(rule)])();
        } catch (...) {
            m_range.reset();
            throw;
        }
        m_range.reset();
    }

    void finish()
    {
        m_inventoryBeforeReconciliation = m_poster.inventoryMinor();
        inventoryReconciliation(m_inventoryBeforeReconciliation);
        m_poster.flush();
    }

    // Debit less credit on the inventory account over the journals of run() other than the
    // reconciliation.
    qint64 inventoryBeforeReconciliation() const { return m_inventoryBeforeReconciliation; }

    // Posts the stored state of the documents of one source type whose key column equals the
    // value (the incremental posting); the journals they had are deleted by the caller.
    void repost(const QString &sourceType, const char *column, const QVariant &value)
    {
        struct Step
        {
            const char *sourceType;
            void (Rebuild::*rule)();
        };
        static const Step steps[] = {
            {"wallet_opening", &Rebuild::walletOpenings},
            {"customer_opening", &Rebuild::customerOpenings},
            {"supplier_opening", &Rebuild::supplierOpenings},
            {"inventory_adjustment", &Rebuild::inventoryAdjustments},
            {"invoice", &Rebuild::invoices},
            {"payment", &Rebuild::payments},
            {"purchase", &Rebuild::purchases},
            {"supplier_payment", &Rebuild::supplierPayments},
            {"supplier_return", &Rebuild::supplierReturns},
            {"expense", &Rebuild::expenses},
            {"credit_note", &Rebuild::creditNotes},
            {"wallet_adjustment", &Rebuild::walletAdjustments},
        };
        for (const Step &step : steps) {
            if (sourceType != QLatin1String(step.sourceType))
                continue;
            m_only = Filter{QString::fromLatin1(column), value};
            (this->*step.rule)();
            m_only.reset();
            return;
        }
        throw ArgumentError(QStringLiteral("Unknown posting source type: ") + sourceType);
    }

    // The reconciliation of the stock at cost with the inventory account, whose system journals
    // other than the reconciliation add up to the given minor units.
    void inventoryReconciliation(qint64 ledger)
    {
        const DatabaseService::MoneyProfile &profile = m_poster.profile();
        const double stockValue = has("products")
            ? sql::scalar(m_db, QStringLiteral("SELECT COALESCE(SUM(stock * cost_price), 0) FROM products")).toDouble()
            : 0.0;
        const qint64 stock = DatabaseService::_toMinorUnits(stockValue, profile.factor);
        if (stock == ledger)
            return;
        const double amount = DatabaseService::_fromMinorUnits(std::llabs(stock - ledger), profile.factor);
        post(QStringLiteral("inventory_reconciliation"), QVariant(), QStringLiteral("INV-OPENING-RECONCILIATION"),
             openingDate, QStringLiteral("Automatic legacy opening-inventory reconciliation"), profile.currency, 1, {},
             stock > ledger ? QList<Line>{debit("1200", amount), credit("3100", amount)}
                            : QList<Line>{debit("3100", amount), credit("1200", amount)});
    }

    JournalPoster &poster() { return m_poster; }

    // Runs the rules of one stored document on its rows alone, writing nothing: the same reads and
    // the same tests as the rebuild, so a document that passes posts cleanly.
    void check(const QString &documentType, qint64 id)
    {
        struct Step
        {
            const char *documentType;
            void (Rebuild::*rule)();
            const char *column; // the key column of the rule's query that selects the document
        };
        // An invoice's receipts and credit notes post with the invoice's figures and void state.
        static const Step steps[] = {
            {"wallet_opening", &Rebuild::walletOpenings, "w.id"},
            {"customer_opening", &Rebuild::customerOpenings, "p.id"},
            {"supplier_opening", &Rebuild::supplierOpenings, "p.id"},
            {"inventory_adjustment", &Rebuild::inventoryAdjustments, "a.id"},
            {"service_part", &Rebuild::serviceParts, "p.id"},
            {"invoice", &Rebuild::invoices, "i.id"},
            {"invoice", &Rebuild::payments, "p.invoice_id"},
            {"invoice", &Rebuild::creditNotes, "c.invoice_id"},
            {"payment", &Rebuild::payments, "p.id"},
            {"purchase", &Rebuild::purchases, "p.id"},
            {"supplier_payment", &Rebuild::supplierPayments, "s.id"},
            {"supplier_return", &Rebuild::supplierReturns, "s.id"},
            {"expense", &Rebuild::expenses, "e.id"},
            {"credit_note", &Rebuild::creditNotes, "c.id"},
            {"employee_advance", &Rebuild::employeeAdvances, "a.id"},
            {"advance_repayment", &Rebuild::advanceRepayments, "r.id"},
            {"payroll_slip", &Rebuild::payrollSlips, "s.id"},
            {"payroll_payment", &Rebuild::payrollPayments, "pp.id"},
            {"fixed_asset_acquisition", &Rebuild::assetAcquisitions, "a.id"},
            {"asset_depreciation", &Rebuild::assetDepreciation, "l.id"},
            {"asset_maintenance", &Rebuild::assetMaintenance, "m.id"},
            {"fixed_asset_disposal", &Rebuild::assetDisposals, "d.id"},
            {"wallet_adjustment", &Rebuild::walletAdjustments, "t.id"},
        };
        bool known = false;
        for (const Step &step : steps) {
            if (documentType != QLatin1String(step.documentType))
                continue;
            known = true;
            m_only = Filter{QString::fromLatin1(step.column), id};
            (this->*step.rule)();
        }
        m_only.reset();
        if (!known)
            throw ArgumentError(QStringLiteral("Unknown posting source type: ") + documentType);
    }

private:
    struct Filter
    {
        QString column;
        QVariant value;
    };
    struct Range
    {
        const char *alias;
        qint64 low;
        qint64 high;
    };

    // A rule's query marks with {WHERE_ONLY} or {AND_ONLY} where a check limits it to one
    // document, or a rebuild to a range of rowids; the rebuild reads its rows in no order: its
    // poster sorts the journals by their positions, which tell every journal apart, so the
    // trailing ORDER BY is left out.
    QString limited(QString query) const
    {
        const auto condition = [this](const char *lead) {
            if (m_only)
                return QStringLiteral(" %1 %2 = ?").arg(QString::fromLatin1(lead), m_only->column);
            if (m_range)
                return QStringLiteral(" %1 %2.rowid BETWEEN %3 AND %4")
                    .arg(QString::fromLatin1(lead), QString::fromLatin1(m_range->alias))
                    .arg(m_range->low)
                    .arg(m_range->high);
            return QString();
        };
        if (!m_only) {
            const qsizetype order = query.lastIndexOf(QLatin1String(" ORDER BY "));
            if (order >= 0)
                query.truncate(order);
        }
        return query.replace(QLatin1String("{WHERE_ONLY}"), condition("WHERE"))
            .replace(QLatin1String("{AND_ONLY}"), condition("AND"));
    }

    // "alias.company_id AS scope_company, alias.branch_id AS scope_branch" when the table carries
    // a scope, else the head office.
    QString scope(const char *table, const char *alias)
    {
        if (m_checking) // a check writes no journal, so no scope is needed
            return QStringLiteral("1 AS scope_company, 1 AS scope_branch");
        const QString a = QString::fromLatin1(alias);
        const QString key = QString::fromLatin1(table) + QLatin1Char(' ') + a;
        auto found = m_scopes.constFind(key);
        if (found != m_scopes.constEnd())
            return *found;
        const QString columns = hasColumn(table, "branch_id")
            ? QStringLiteral("COALESCE(%1.company_id, 1) AS scope_company, COALESCE(%1.branch_id, 1) AS scope_branch")
                  .arg(a)
            : QStringLiteral("1 AS scope_company, 1 AS scope_branch");
        m_scopes.insert(key, columns);
        return columns;
    }

    // Whether the table has the column, by the PRAGMA statement: the first use of the pragma's
    // table form on a connection declares a virtual table, which the file check's guard takes for
    // a write to the schema and holds until the check is through.
    bool hasColumn(const char *table, const char *column)
    {
        bool found = false;
        sql::forEach(m_db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString::fromLatin1(table)), {},
                     [&](const SQLite::Statement &row) {
                         if (qstrcmp(row.getColumn(1).getText(), column) == 0)
                             found = true;
                     });
        return found;
    }

    bool has(const char *table)
    {
        const QString name = QString::fromLatin1(table);
        auto found = m_tables.constFind(name);
        if (found == m_tables.constEnd())
            found = m_tables.insert(name, sql::tableExists(m_db, name));
        return *found;
    }

    void each(const QString &query, const std::function<void(const Row &)> &visit)
    {
        const sql::Params params = m_only ? sql::Params{m_only->value} : sql::Params{};
        ColumnPositions positions;
        sql::forEach(m_db, limited(query), params,
                     [&](const SQLite::Statement &statement) { visit(Row(statement, positions)); });
    }

    void post(const QString &type, const QVariant &id, const QString &no, const QString &date, const QString &memo,
              const QString &currency, double rate, const JournalScope &scope, const QList<Line> &lines)
    {
        m_poster.post({type, id, no, date, memo, currency, rate, scope}, lines);
    }

    static QString orNumbered(const QString &reference, const char *prefix, qint64 id)
    {
        return reference.isEmpty() ? QString::fromLatin1(prefix) + QString::number(id) : reference;
    }

    void walletOpenings()
    {
        if (!has("wallets"))
            return;
        each(QStringLiteral("SELECT w.id, COALESCE(w.name, '') AS name, COALESCE(w.opening_balance, 0) AS opening, "
                            "COALESCE(w.currency, 'IQD') AS currency, COALESCE(w.opening_exchange_rate, 1) AS rate, %1 "
                            "FROM wallets w WHERE w.is_active = 1{AND_ONLY} ORDER BY w.id")
                 .arg(scope("wallets", "w")),
             [&](const Row &r) {
                 const double opening = r.real("opening");
                 if (std::abs(opening) <= smallAmount)
                     return;
                 const double amount = std::abs(opening) * r.real("rate");
                 const qint64 id = r.integer("id");
                 post(QStringLiteral("wallet_opening"), id, QStringLiteral("WALLET-%1").arg(id), openingDate,
                      QStringLiteral("Opening balance • ") + r.text("name"), r.text("currency"), r.real("rate"),
                      r.scope(),
                      opening >= 0 ? QList<Line>{debit("1000", amount), credit("3100", amount)}
                                   : QList<Line>{debit("3100", amount), credit("1000", amount)});
             });
    }

    // Customers (receivable side) and suppliers (payable side) post their openings alike.
    void partyOpenings(const char *table, const char *type, const char *prefix, const char *memo, bool receivable)
    {
        if (!has(table))
            return;
        each(QStringLiteral("SELECT p.id, COALESCE(p.name, '') AS name, COALESCE(p.opening_balance, 0) AS opening, "
                            "COALESCE(p.opening_currency, 'IQD') AS currency, COALESCE(p.opening_exchange_rate, 1) "
                            "AS rate, %1 FROM %2 p{WHERE_ONLY} ORDER BY p.id")
                 .arg(scope(table, "p"), QString::fromLatin1(table)),
             [&](const Row &r) {
                 if (std::abs(r.real("opening")) <= smallAmount)
                     return;
                 const double amount = r.real("opening") * r.real("rate");
                 const double size = std::abs(amount);
                 const char *party = receivable ? "1100" : "2000";
                 // A positive opening is owed to the business (customer) or by it (supplier).
                 const bool partyDebit = receivable == (amount >= 0);
                 const qint64 id = r.integer("id");
                 post(QString::fromLatin1(type), id, QString::fromLatin1(prefix) + QString::number(id), openingDate,
                      QString::fromUtf8(memo) + r.text("name"), r.text("currency"), r.real("rate"), r.scope(),
                      partyDebit ? QList<Line>{debit(party, size), credit("3100", size)}
                                 : QList<Line>{debit("3100", size), credit(party, size)});
             });
    }

    void customerOpenings()
    {
        partyOpenings("customers", "customer_opening", "CUS-", "Customer opening balance • ", true);
    }

    void supplierOpenings()
    {
        partyOpenings("suppliers", "supplier_opening", "SUP-", "Supplier opening balance • ", false);
    }

    void inventoryAdjustments()
    {
        if (!has("inventory_adjustments"))
            return;
        each(QStringLiteral("SELECT a.id, COALESCE(a.reference_no, '') AS no, COALESCE(a.reason, '') AS reason, "
                            "COALESCE(a.product_name, '') AS product, COALESCE(a.value_delta, 0) AS value, "
                            "COALESCE(a.date, '') AS date, %1 FROM inventory_adjustments a{WHERE_ONLY} "
                            "ORDER BY a.date, a.id")
                 .arg(scope("inventory_adjustments", "a")),
             [&](const Row &r) {
                 const double value = r.real("value");
                 if (std::abs(value) <= smallAmount)
                     return;
                 const QString no = r.text("no");
                 const QString reason = r.text("reason");
                 const bool opening = no.startsWith(QLatin1String("MIG-OPEN-"))
                     || reason.startsWith(QLatin1String("Opening inventory"));
                 const double size = std::abs(value);
                 QList<Line> lines;
                 if (opening)
                     lines = value >= 0 ? QList<Line>{debit("1200", size), credit("3100", size)}
                                        : QList<Line>{debit("3100", size), credit("1200", size)};
                 else
                     lines = value >= 0 ? QList<Line>{debit("1200", size), credit("4900", size)}
                                        : QList<Line>{debit("6100", size), credit("1200", size)};
                 post(QStringLiteral("inventory_adjustment"), r.integer("id"), no, r.text("date"),
                      reason + QStringLiteral(" • ") + r.text("product"), QStringLiteral("IQD"), 1, r.scope(), lines);
             });
    }

    void serviceParts()
    {
        if (!has("service_job_parts") || !has("service_tickets"))
            return;
        each(QStringLiteral("SELECT p.id, COALESCE(t.ticket_no, '') AS no, COALESCE(p.product_name, '') AS product, "
                            "MAX(COALESCE(p.consumed_qty, 0) - COALESCE(p.returned_qty, 0), 0) * "
                            "COALESCE(p.unit_cost, 0) AS value, COALESCE(p.updated_at, '') AS date, %1 "
                            "FROM service_job_parts p JOIN service_tickets t ON t.id = p.ticket_id "
                            "WHERE COALESCE(p.consumed_qty, 0) - COALESCE(p.returned_qty, 0) > 0.0001{AND_ONLY} "
                            "ORDER BY p.updated_at, p.id")
                 .arg(scope("service_tickets", "t")),
             [&](const Row &r) {
                 const double value = r.real("value");
                 if (value <= smallAmount)
                     return;
                 post(QStringLiteral("service_part"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Service part • ") + r.text("product"), QStringLiteral("IQD"), 1, r.scope(),
                      {debit("5000", value), credit("1200", value)});
             });
    }

    void invoices()
    {
        if (!has("invoices"))
            return;
        const QString receipts = has("payments")
            ? QStringLiteral("(SELECT COALESCE(SUM(p.amount), 0) FROM payments p WHERE p.invoice_id = i.id)")
            : QStringLiteral("0");
        each(QStringLiteral(
                 "SELECT i.id, COALESCE(i.invoice_no, '') AS no, COALESCE(i.customer_name, '') AS customer, "
                 "COALESCE(i.date, '') AS date, COALESCE(i.tax, 0) AS tax, COALESCE(i.total, 0) AS total, "
                 "COALESCE(i.paid, 0) AS paid, COALESCE(i.currency, 'IQD') AS currency, "
                 "COALESCE(i.exchange_rate, 1) AS rate, %1 AS receipts, "
                 "(SELECT COALESCE(SUM(COALESCE(ii.qty, 0) * COALESCE(ii.unit_factor, 1) * "
                 "  CASE WHEN ii.cost_snapshot_locked = 1 THEN COALESCE(ii.cost_snapshot, 0) "
                 "  ELSE COALESCE(pr.cost_price, 0) END), 0) "
                 " FROM invoice_items ii LEFT JOIN products pr ON pr.id = ii.product_id "
                 " WHERE ii.invoice_id = i.id) AS cost, %2 "
                 "FROM invoices i WHERE i.is_voided = 0{AND_ONLY} ORDER BY i.date, i.id")
                 .arg(receipts, scope("invoices", "i")),
             [&](const Row &r) {
                 const QString no = r.text("no");
                 const double total = r.real("total");
                 const double tax = r.real("tax");
                 if (total < 0)
                     throw ArgumentError(QStringLiteral("Cannot post invoice ") + no + QStringLiteral(": its total is negative"));
                 const double paid = clampTo(r.real("paid"), 0, total);
                 const double cash = clampTo(paid - r.real("receipts"), 0, total);
                 const double revenue = std::max(total - tax, 0.0);
                 const double receivable = std::max(total - cash, 0.0);
                 const double cost = r.real("cost");
                 post(QStringLiteral("invoice"), r.integer("id"), no, r.text("date"),
                      QStringLiteral("Sales invoice • ") + r.text("customer"), r.text("currency"), r.real("rate"),
                      r.scope(),
                      {debit("1000", cash), debit("1100", receivable), credit("4000", revenue), credit("2100", tax),
                       debit("5000", cost), credit("1200", cost)});
             });
    }

    void payments()
    {
        if (!has("payments") || !has("invoices"))
            return;
        each(QStringLiteral("SELECT p.id, COALESCE(p.reference, '') AS reference, COALESCE(p.customer_name, '') "
                            "AS customer, COALESCE(p.amount, 0) AS amount, COALESCE(p.date, '') AS date, "
                            "COALESCE(p.currency, 'IQD') AS currency, COALESCE(p.exchange_rate, 1) AS rate, %1 "
                            "FROM payments p JOIN invoices i ON i.id = p.invoice_id AND i.is_voided = 0{WHERE_ONLY} "
                            "ORDER BY p.date, p.id")
                 .arg(scope("payments", "p")),
             [&](const Row &r) {
                 const qint64 id = r.integer("id");
                 const double amount = r.real("amount");
                 post(QStringLiteral("payment"), id, orNumbered(r.text("reference"), "PAY-", id), r.text("date"),
                      QStringLiteral("Customer collection • ") + r.text("customer"), r.text("currency"),
                      r.real("rate"), r.scope(), {debit("1000", amount), credit("1100", amount)});
             });
    }

    // Purchases keep their amounts in their own currency; they post in base money.
    void purchases()
    {
        if (!has("purchases"))
            return;
        each(QStringLiteral("SELECT p.id, COALESCE(p.reference_no, '') AS no, COALESCE(p.supplier_name, '') AS "
                            "supplier, COALESCE(p.date, '') AS date, COALESCE(p.subtotal, 0) AS subtotal, "
                            "COALESCE(p.discount, 0) AS discount, COALESCE(p.tax, 0) AS tax, COALESCE(p.total, 0) "
                            "AS total, COALESCE(p.paid, 0) AS paid, COALESCE(p.currency, 'IQD') AS currency, "
                            "COALESCE(p.exchange_rate, 1) AS rate, %1 FROM purchases p{WHERE_ONLY} "
                            "ORDER BY p.date, p.id")
                 .arg(scope("purchases", "p")),
             [&](const Row &r) {
                 const QString no = r.text("no");
                 const double rate = party_balance::effectiveRate(r.real("rate"));
                 const double total = r.real("total") * rate;
                 if (total < 0)
                     throw ArgumentError(QStringLiteral("Cannot post purchase ") + no + QStringLiteral(": its total is negative"));
                 const double paid = clampTo(r.real("paid") * rate, 0, total);
                 const double goods = std::max((r.real("subtotal") - r.real("discount")) * rate, 0.0);
                 const double payable = std::max(total - paid, 0.0);
                 post(QStringLiteral("purchase"), r.integer("id"), no, r.text("date"),
                      QStringLiteral("Inventory purchase • ") + r.text("supplier"), r.text("currency"),
                      r.real("rate"), r.scope(),
                      {debit("1200", goods), debit("1250", r.real("tax") * rate), credit("1000", paid),
                       credit("2000", payable)});
             });
    }

    void supplierPayments()
    {
        if (!has("supplier_payments"))
            return;
        each(QStringLiteral("SELECT s.id, COALESCE(s.reference, '') AS reference, COALESCE(s.supplier_name, '') "
                            "AS supplier, COALESCE(s.amount, 0) AS amount, COALESCE(s.date, '') AS date, "
                            "COALESCE(s.currency, 'IQD') AS currency, COALESCE(s.exchange_rate, 1) AS rate, %1 "
                            "FROM supplier_payments s{WHERE_ONLY} ORDER BY s.date, s.id")
                 .arg(scope("supplier_payments", "s")),
             [&](const Row &r) {
                 const qint64 id = r.integer("id");
                 const double amount = r.real("amount");
                 post(QStringLiteral("supplier_payment"), id, orNumbered(r.text("reference"), "SP-", id),
                      r.text("date"), QStringLiteral("Supplier payment • ") + r.text("supplier"),
                      r.text("currency"), r.real("rate"), r.scope(), {debit("2000", amount), credit("1000", amount)});
             });
    }

    void supplierReturns()
    {
        if (!has("supplier_returns"))
            return;
        const QString cost = has("supplier_return_items")
            ? QStringLiteral("(SELECT COALESCE(SUM(COALESCE(it.qty, 0) * CASE WHEN it.original_unit_cost > 0 "
                             "THEN it.original_unit_cost ELSE COALESCE(it.unit_cost, 0) END), 0) "
                             "FROM supplier_return_items it WHERE it.supplier_return_id = s.id)")
            : QStringLiteral("0");
        each(QStringLiteral("SELECT s.id, COALESCE(s.return_no, '') AS no, COALESCE(s.supplier_name, '') AS supplier, "
                            "COALESCE(s.date, '') AS date, COALESCE(s.amount, 0) AS amount, "
                            "COALESCE(s.payable_credit_amount, 0) AS payable, COALESCE(s.cash_refund_amount, 0) AS "
                            "refund, COALESCE(s.currency, 'IQD') AS currency, COALESCE(s.exchange_rate, 1) AS rate, "
                            "%1 AS cost, %2 FROM supplier_returns s WHERE s.is_voided = 0{AND_ONLY} "
                            "ORDER BY s.date, s.id")
                 .arg(cost, scope("supplier_returns", "s")),
             [&](const Row &r) {
                 // A return keeps its purchase's currency, as the purchase does; it posts in base money.
                 const double rate = party_balance::effectiveRate(r.real("rate"));
                 const double amount = r.real("amount") * rate;
                 const double returned = r.real("cost") * rate;
                 post(QStringLiteral("supplier_return"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Supplier return • ") + r.text("supplier"), r.text("currency"), r.real("rate"),
                      r.scope(),
                      {debit("2000", r.real("payable") * rate), debit("1000", r.real("refund") * rate),
                       debit("6100", std::max(returned - amount, 0.0)), credit("1200", returned),
                       credit("4900", std::max(amount - returned, 0.0))});
             });
    }

    void expenses()
    {
        if (!has("expenses"))
            return;
        each(QStringLiteral("SELECT e.id, e.title IS NULL AS untitled, COALESCE(e.title, '') AS title, "
                            "COALESCE(e.amount, 0) AS amount, COALESCE(e.date, '') AS date, COALESCE(e.currency, "
                            "'IQD') AS currency, COALESCE(e.exchange_rate, 1) AS rate, %1 FROM expenses e{WHERE_ONLY} "
                            "ORDER BY e.date, e.id")
                 .arg(scope("expenses", "e")),
             [&](const Row &r) {
                 const qint64 id = r.integer("id");
                 const double amount = r.real("amount");
                 post(QStringLiteral("expense"), id, QStringLiteral("EXP-%1").arg(id), r.text("date"),
                      r.integer("untitled") ? QStringLiteral("Expense") : r.text("title"), r.text("currency"),
                      r.real("rate"), r.scope(), {debit("6000", amount), credit("1000", amount)});
             });
    }

    void creditNotes()
    {
        if (!has("credit_notes") || !has("invoices"))
            return;
        const bool hasItems = has("credit_note_items");
        each(QStringLiteral("SELECT c.id, c.invoice_id, COALESCE(c.credit_no, '') AS no, COALESCE(c.customer_name, '') "
                            "AS customer, COALESCE(c.amount, 0) AS amount, COALESCE(c.reduce_customer_balance, 0) AS "
                            "reduce, COALESCE(c.date, '') AS date, COALESCE(i.currency, 'IQD') AS currency, "
                            "COALESCE(i.exchange_rate, 1) AS rate, COALESCE(i.total, 0) AS invoice_total, "
                            "COALESCE(i.tax, 0) AS invoice_tax, %1 FROM credit_notes c "
                            "JOIN invoices i ON i.id = c.invoice_id AND i.is_voided = 0{WHERE_ONLY} "
                            "ORDER BY c.date, c.id")
                 .arg(scope("invoices", "i")),
             [&](const Row &r) {
                 const QString no = r.text("no");
                 const double amount = r.real("amount");
                 const double invoiceTotal = r.real("invoice_total");
                 double taxPart = 0;
                 if (invoiceTotal > 0) {
                     if (amount < 0)
                         throw ArgumentError(QStringLiteral("Cannot post credit_note ") + no
                                             + QStringLiteral(": its amount is negative"));
                     taxPart = clampTo(amount * r.real("invoice_tax") / invoiceTotal, 0, amount);
                 }
                 const char *customerSide = r.integer("reduce") == 1 ? "1100" : "2050";
                 const double returnedCost = hasItems ? creditNoteCost(r.integer("id"), r.integer("invoice_id")) : 0;
                 post(QStringLiteral("credit_note"), r.integer("id"), no, r.text("date"),
                      QStringLiteral("Sales return • ") + r.text("customer"), r.text("currency"), r.real("rate"),
                      r.scope(),
                      {debit("4100", amount - taxPart), debit("2100", taxPart), credit(customerSide, amount),
                       debit("1200", returnedCost), credit("5000", returnedCost)});
             });
    }

    double creditNoteCost(qint64 creditNoteId, qint64 invoiceId)
    {
        const QMap<qint64, double> costs = DatabaseService::_invoiceCostByProduct(m_db, invoiceId);
        double total = 0;
        sql::forEach(m_db,
                     QStringLiteral("SELECT ci.product_id, COALESCE(ci.qty, 0), COALESCE(ci.unit_factor, 1), "
                                    "COALESCE(p.cost_price, 0) FROM credit_note_items ci LEFT JOIN products p ON "
                                    "p.id = ci.product_id WHERE ci.credit_note_id = ? ORDER BY ci.id"),
                     {creditNoteId}, [&](const SQLite::Statement &row) {
                         const bool known = !row.getColumn(0).isNull() && costs.contains(row.getColumn(0).getInt64());
                         const double unitCost
                             = known ? costs.value(row.getColumn(0).getInt64()) : row.getColumn(3).getDouble();
                         total += row.getColumn(1).getDouble() * row.getColumn(2).getDouble() * unitCost;
                     });
        return total;
    }

    void employeeAdvances()
    {
        if (!has("employee_advances") || !has("hr_employees"))
            return;
        each(QStringLiteral("SELECT a.id, COALESCE(a.advance_no, '') AS no, COALESCE(e.full_name, '') AS employee, "
                            "COALESCE(a.disbursed_at, a.request_date, '') AS date, COALESCE(a.amount, 0) AS amount, "
                            "COALESCE(a.currency, 'IQD') AS currency, COALESCE(a.exchange_rate, 1) AS rate, %1 "
                            "FROM employee_advances a LEFT JOIN hr_employees e ON e.id = a.employee_id "
                            "WHERE a.status IN ('disbursed', 'settled'){AND_ONLY} "
                            "ORDER BY a.disbursed_at, a.id")
                 .arg(scope("hr_employees", "e")),
             [&](const Row &r) {
                 const double amount = r.real("amount");
                 post(QStringLiteral("employee_advance"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Employee advance • ") + r.text("employee"), r.text("currency"),
                      r.real("rate"), r.scope(), {debit("1400", amount), credit("1000", amount)});
             });
    }

    void advanceRepayments()
    {
        if (!has("employee_advance_repayments") || !has("employee_advances") || !has("hr_employees"))
            return;
        each(QStringLiteral("SELECT r.id, COALESCE(NULLIF(r.reference, ''), a.advance_no, '') AS no, "
                            "COALESCE(e.full_name, '') AS employee, COALESCE(r.repayment_date, '') AS date, "
                            "COALESCE(r.amount, 0) AS amount, %1 FROM employee_advance_repayments r "
                            "JOIN employee_advances a ON a.id = r.advance_id "
                            "LEFT JOIN hr_employees e ON e.id = a.employee_id "
                            "WHERE r.repayment_type = 'cash'{AND_ONLY} "
                            "ORDER BY r.repayment_date, r.id")
                 .arg(scope("hr_employees", "e")),
             [&](const Row &r) {
                 const double amount = r.real("amount");
                 post(QStringLiteral("advance_repayment"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Advance repayment • ") + r.text("employee"), QStringLiteral("IQD"), 1,
                      r.scope(), {debit("1000", amount), credit("1400", amount)});
             });
    }

    void payrollSlips()
    {
        if (!has("payroll_slips") || !has("payroll_periods") || !has("hr_employees"))
            return;
        each(QStringLiteral("SELECT s.id, COALESCE(s.slip_no, '') AS no, COALESCE(p.period_no, '') AS period, "
                            "COALESCE(s.employee_name, '') AS employee, COALESCE(p.posted_at, s.updated_at, '') AS "
                            "date, COALESCE(s.gross_pay, 0) AS gross, COALESCE(s.deduction_total, 0) AS deductions, "
                            "COALESCE(s.advance_deduction, 0) AS advance, COALESCE(s.employer_cost_total, 0) AS "
                            "employer, COALESCE(s.net_pay, 0) AS net, COALESCE(s.currency, 'IQD') AS currency, "
                            "COALESCE(s.exchange_rate, 1) AS rate, %1 FROM payroll_slips s "
                            "JOIN payroll_periods p ON p.id = s.payroll_period_id "
                            "LEFT JOIN hr_employees e ON e.id = s.employee_id "
                            "WHERE p.status IN ('posted', 'paid') AND s.status IN ('posted', 'partially_paid', 'paid'){AND_ONLY} "
                            "ORDER BY p.posted_at, s.id")
                 .arg(scope("hr_employees", "e")),
             [&](const Row &r) {
                 const QString no = r.text("no");
                 const double deductions = r.real("deductions");
                 if (deductions < 0)
                     throw ArgumentError(QStringLiteral("Cannot post payroll_slip ") + no
                                         + QStringLiteral(": its deduction total is negative"));
                 const double advance = clampTo(r.real("advance"), 0, deductions);
                 const double withholdings = std::max(deductions - advance, 0.0);
                 const double employer = r.real("employer");
                 post(QStringLiteral("payroll_slip"), r.integer("id"), no, r.text("date"),
                      ZeltoStoredWords::word::payrollOf + QLatin1Char(' ') + r.text("period") + QStringLiteral(" • ") + r.text("employee"),
                      r.text("currency"), r.real("rate"), r.scope(),
                      {debit("6200", r.real("gross")), debit("6210", employer), credit("1400", advance),
                       credit("2160", withholdings + employer), credit("2150", r.real("net"))});
             });
    }

    void payrollPayments()
    {
        if (!has("payroll_payments") || !has("payroll_slips") || !has("hr_employees"))
            return;
        each(QStringLiteral("SELECT pp.id, COALESCE(pp.payment_no, '') AS no, COALESCE(s.employee_name, '') AS "
                            "employee, COALESCE(pp.payment_date, '') AS date, COALESCE(pp.amount, 0) AS amount, "
                            "COALESCE(pp.currency, 'IQD') AS currency, COALESCE(pp.exchange_rate, 1) AS rate, %1 "
                            "FROM payroll_payments pp JOIN payroll_slips s ON s.id = pp.payroll_slip_id "
                            "LEFT JOIN hr_employees e ON e.id = s.employee_id{WHERE_ONLY} "
                            "ORDER BY pp.payment_date, pp.id")
                 .arg(scope("hr_employees", "e")),
             [&](const Row &r) {
                 const double amount = r.real("amount");
                 post(QStringLiteral("payroll_payment"), r.integer("id"), r.text("no"), r.text("date"),
                      ZeltoStoredWords::word::payrollPayment + QStringLiteral(" • ") + r.text("employee"), r.text("currency"), r.real("rate"),
                      r.scope(), {debit("2150", amount), credit("1000", amount)});
             });
    }

    void assetAcquisitions()
    {
        if (!has("fixed_assets"))
            return;
        each(QStringLiteral("SELECT a.id, COALESCE(a.asset_no, '') AS no, COALESCE(a.name, '') AS name, "
                            "COALESCE(a.acquisition_date, '') AS date, COALESCE(a.acquisition_cost, 0) AS cost, "
                            "COALESCE(a.funding_source, 'opening') AS funding, COALESCE(a.currency, 'IQD') AS "
                            "currency, COALESCE(a.exchange_rate, 1) AS rate, %1 FROM fixed_assets a "
                            "WHERE a.status IN ('active', 'fully_depreciated', 'disposed'){AND_ONLY} "
                            "ORDER BY a.acquisition_date, a.id")
                 .arg(scope("fixed_assets", "a")),
             [&](const Row &r) {
                 const double cost = r.real("cost");
                 const QString funding = r.text("funding");
                 const char *source = funding == QLatin1String("wallet")    ? "1000"
                                    : funding == QLatin1String("payable") ? "2000"
                                                                          : "3100";
                 post(QStringLiteral("fixed_asset_acquisition"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Fixed asset • ") + r.text("name"), r.text("currency"), r.real("rate"),
                      r.scope(), {debit("1300", cost), credit(source, cost)});
             });
    }

    void assetDepreciation()
    {
        if (!has("asset_depreciation_lines") || !has("asset_depreciation_runs") || !has("fixed_assets"))
            return;
        each(QStringLiteral("SELECT l.id, COALESCE(r.run_no, '') AS no, COALESCE(r.through_date, '') AS date, "
                            "COALESCE(l.depreciation_amount, 0) AS amount, %1 FROM asset_depreciation_lines l "
                            "JOIN asset_depreciation_runs r ON r.id = l.depreciation_run_id "
                            "LEFT JOIN fixed_assets a ON a.id = l.asset_id "
                            "WHERE r.status = 'posted' AND l.depreciation_amount > 0.0001{AND_ONLY} "
                            "ORDER BY r.through_date, l.id")
                 .arg(scope("fixed_assets", "a")),
             [&](const Row &r) {
                 const double amount = r.real("amount");
                 post(QStringLiteral("asset_depreciation"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Asset depreciation • ") + r.text("no"), QStringLiteral("IQD"), 1, r.scope(),
                      {debit("6300", amount), credit("1310", amount)});
             });
    }

    void assetMaintenance()
    {
        if (!has("fixed_asset_maintenance") || !has("fixed_assets"))
            return;
        each(QStringLiteral("SELECT m.id, COALESCE(m.maintenance_no, '') AS no, COALESCE(a.name, '') AS name, "
                            "COALESCE(m.completed_date, m.scheduled_date, '') AS date, COALESCE(m.cost, 0) AS cost, "
                            "%1 FROM fixed_asset_maintenance m JOIN fixed_assets a ON a.id = m.asset_id "
                            "WHERE m.status = 'completed' AND m.cost > 0.0001{AND_ONLY} "
                            "ORDER BY m.completed_date, m.id")
                 .arg(scope("fixed_assets", "a")),
             [&](const Row &r) {
                 const double cost = r.real("cost");
                 post(QStringLiteral("asset_maintenance"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Asset maintenance • ") + r.text("name"), QStringLiteral("IQD"), 1, r.scope(),
                      {debit("6310", cost), credit("1000", cost)});
             });
    }

    void assetDisposals()
    {
        if (!has("fixed_asset_disposals") || !has("fixed_assets"))
            return;
        each(QStringLiteral("SELECT d.id, COALESCE(d.disposal_no, '') AS no, COALESCE(a.name, '') AS name, "
                            "COALESCE(d.disposal_date, '') AS date, COALESCE(d.proceeds, 0) AS proceeds, "
                            "COALESCE(d.gain_loss, 0) AS gain_loss, COALESCE(a.acquisition_cost, 0) AS cost, "
                            "COALESCE(a.accumulated_depreciation, 0) AS accumulated, %1 "
                            "FROM fixed_asset_disposals d JOIN fixed_assets a ON a.id = d.asset_id "
                            "WHERE d.status = 'posted'{AND_ONLY} ORDER BY d.disposal_date, d.id")
                 .arg(scope("fixed_assets", "a")),
             [&](const Row &r) {
                 const double result = r.real("gain_loss");
                 QList<Line> lines{debit("1000", r.real("proceeds")), debit("1310", r.real("accumulated"))};
                 if (result < 0)
                     lines << debit("6110", -result);
                 lines << credit("1300", r.real("cost"));
                 if (result > 0)
                     lines << credit("4905", result);
                 post(QStringLiteral("fixed_asset_disposal"), r.integer("id"), r.text("no"), r.text("date"),
                      QStringLiteral("Asset disposal • ") + r.text("name"), QStringLiteral("IQD"), 1, r.scope(),
                      lines);
             });
    }

    // Movements that no document of the earlier steps accounts for. A movement of type expense is
    // skipped only when it is the own movement (EXP- and the id) of an expense that is posted.
    void walletAdjustments()
    {
        if (!has("wallet_transactions") || !has("wallets"))
            return;
        const QString ownExpense = has("expenses")
            ? QStringLiteral("(t.reference LIKE 'EXP-%' AND EXISTS (SELECT 1 FROM expenses e WHERE "
                             "e.id = CAST(SUBSTR(t.reference, 5) AS INTEGER) AND 'EXP-' || e.id = t.reference))")
            : QStringLiteral("0");
        each(QStringLiteral("SELECT t.id, COALESCE(t.type, '') AS type, COALESCE(t.reference, '') AS reference, "
                            "t.title IS NULL AS untitled, "
                            "COALESCE(t.title, '') AS title, COALESCE(t.amount, 0) AS amount, COALESCE(t.date, '') "
                            "AS date, COALESCE(t.currency, 'IQD') AS currency, COALESCE(t.exchange_rate, 1) AS rate, "
                            "%1 FROM wallet_transactions t LEFT JOIN wallets w ON w.id = t.wallet_id "
                            "WHERE NOT (COALESCE(t.type, '') IN (%2) OR COALESCE(t.type, '') IN (%4) OR "
                            "(COALESCE(t.type, '') = 'expense' AND %3)){AND_ONLY} "
                            "ORDER BY t.date, t.id")
                 .arg(scope("wallets", "w"), QString::fromLatin1(documentMovementTypes), ownExpense,
                      QString::fromLatin1(ownCashExchangeTypes)),
             [&](const Row &r) {
                 const double amount = r.real("amount");
                 if (std::abs(amount) <= smallAmount)
                     return;
                 const qint64 id = r.integer("id");
                 const double size = std::abs(amount);
                 // The owner's own money in or out is equity, never income or expense.
                 const QString type = r.text("type");
                 const bool owner = type == owner_money::capitalType
                     || type == owner_money::drawingType;
                 const char *inAccount = owner ? "3000" : "4900";
                 const char *outAccount = owner ? "3000" : "6100";
                 post(QStringLiteral("wallet_adjustment"), id, orNumbered(r.text("reference"), "WT-", id),
                      r.text("date"), r.integer("untitled") ? ZeltoStoredWords::word::walletAdjustment : r.text("title"),
                      r.text("currency"), r.real("rate"), r.scope(),
                      amount > 0 ? QList<Line>{debit("1000", size), credit(inAccount, size)}
                                 : QList<Line>{debit(outAccount, size), credit("1000", size)});
             });
    }

    SQLite::Database &m_db;
    JournalPoster m_poster;
    bool m_checking = false;
    std::optional<Filter> m_only;
    std::optional<Range> m_range;
    qint64 m_inventoryBeforeReconciliation = 0;
    QHash<QString, bool> m_tables;
    QHash<QString, QString> m_scopes;
};

} // namespace


namespace {

// The first and last rowid of a table. Each is its own subquery: SQLite finds a lone MIN or MAX
// of the rowid at one end of the table, where both in one query read the whole table.
QString rowidSpan(const QString &table)
{
    return QStringLiteral("SELECT (SELECT MIN(rowid) FROM \"%1\"), (SELECT MAX(rowid) FROM \"%1\")").arg(table);
}

// The source reads of a full rebuild shared out among the writer and read-only connections to the
// same file, each on a thread of its own. The work is the rules in their order, the long ones cut
// into ranges of rowids; every piece is posted by the poster of the connection that reads it, and
// the writer's poster takes the journals of the others before it writes them all in position
// order, so that the journals are those a rebuild on the writer alone writes. A failure is the one
// of the earliest piece that fails: the one the rules in their order would meet first.
class SourceReads
{
public:
    SourceReads(SQLite::Database &db, const std::vector<SQLite::Database *> &readers,
                const DatabaseService::MoneyProfile &profile)
    {
        if (readers.empty())
            return;
        try {
            planPieces(db, int(readers.size()) + 1);
        } catch (...) {
            for (SQLite::Database *reader : readers)
                endReads(*reader);
            throw;
        }
        m_failures.resize(m_pieces.size());
        for (SQLite::Database *reader : readers) {
            auto worker = std::make_unique<Worker>(*reader, profile);
            Worker *own = worker.get();
            m_workers.push_back(std::move(worker));
            try {
                own->thread = std::thread([this, own] { readOn(*own); });
            } catch (const std::system_error &) {
                endReads(own->db);
                m_workers.pop_back();
                break;
            }
        }
    }

    ~SourceReads() { stop(true); }

    bool active() const { return !m_workers.empty(); }

    // The writer's share of the pieces, then the journals of the readers; throws the failure of the
    // earliest piece that failed.
    void finish(Rebuild &writer)
    {
        take(writer);
        // Every piece is taken: a reader still reading the schema has nothing left to do.
        for (const auto &worker : m_workers) {
            int opening = Worker::Opening;
            if (worker->stage.compare_exchange_strong(opening, Worker::Done))
                sqlite3_interrupt(worker->db.getHandle());
        }
        stop(false);
        std::vector<ledger::JournalPoster *> posters;
        for (const auto &worker : m_workers)
            posters.push_back(&worker->rebuild.poster());
        writer.poster().take(posters);
        for (std::exception_ptr &failure : m_failures) {
            if (failure)
                std::rethrow_exception(failure);
        }
    }

private:
    struct Piece
    {
        int rule;
        bool ranged;
        qint64 low;
        qint64 high;
    };
    struct Worker
    {
        Worker(SQLite::Database &connection, const DatabaseService::MoneyProfile &profile)
            : db(connection)
            , rebuild(connection, profile, ledger::JournalPoster::Mode::Collect)
        {
        }
        enum Stage { Opening, Reading, Done };
        SQLite::Database &db;
        Rebuild rebuild;
        std::atomic<int> stage{Opening};
        std::thread thread;
    };

    // Rules of few rows are one piece; a long one is cut into ranges of its rowids, enough of them
    // for the connections to share it out evenly.
    void planPieces(SQLite::Database &db, int connections)
    {
        const auto &tables = Rebuild::ruleTables();
        for (int rule = 0; rule < Rebuild::ruleCount; ++rule) {
            const QString table = QString::fromLatin1(tables[size_t(rule)].table);
            qint64 first = 0;
            qint64 last = -1;
            if (sql::tableExists(db, table)) {
                try {
                    sql::forEach(db, rowidSpan(table), {},
                                 [&](const SQLite::Statement &row) {
                                     if (!row.getColumn(0).isNull()) {
                                         first = row.getColumn(0).getInt64();
                                         last = row.getColumn(1).getInt64();
                                     }
                                 });
                } catch (const std::exception &) {
                    last = -1; // a table without rowids is read in one piece
                }
            }
            const double span = last >= first ? double(last) - double(first) + 1 : 0;
            const double size = std::max(double(smallestPiece), std::ceil(span / (piecesPerConnection * connections)));
            if (span <= size) {
                m_pieces.push_back({rule, false, 0, 0});
                continue;
            }
            // The first piece reaches down and the last up to every rowid there can be.
            const qint64 step = qint64(size);
            for (qint64 low = first; low <= last; low += step) {
                const bool firstPiece = low == first;
                const bool lastPiece = last - low < step;
                m_pieces.push_back({rule, true, firstPiece ? std::numeric_limits<qint64>::min() : low,
                                    lastPiece ? std::numeric_limits<qint64>::max() : low + step - 1});
                if (lastPiece)
                    break;
            }
        }
    }

    // Runs pieces in their order until none is left, or until a piece before the next has failed.
    void take(Rebuild &rebuild)
    {
        for (;;) {
            const size_t index = m_next.fetch_add(1);
            if (index >= m_pieces.size() || index > m_firstFailure.load())
                return;
            const Piece &piece = m_pieces[index];
            try {
                rebuild.runRule(piece.rule, piece.ranged, piece.low, piece.high);
            } catch (...) {
                m_failures[index] = std::current_exception();
                size_t earlier = m_firstFailure.load();
                while (index < earlier && !m_firstFailure.compare_exchange_weak(earlier, index)) {
                }
            }
        }
    }

    // A reader first reads the schema (a long read for a schema of this size), then takes pieces,
    // unless the others have taken them all by then.
    void readOn(Worker &worker)
    {
        try {
            SQLite::Statement schema(worker.db, "SELECT 1 FROM sqlite_master");
        } catch (const std::exception &) {
            worker.stage.store(Worker::Done);
            endReads(worker.db);
            return;
        }
        int opening = Worker::Opening;
        if (worker.stage.compare_exchange_strong(opening, Worker::Reading))
            take(worker.rebuild);
        endReads(worker.db);
    }

    // Waits for the readers, which end their read transactions, so that the writer may commit; a
    // rebuild that has failed on the writer cuts their reads short.
    void stop(bool interrupt)
    {
        if (m_stopped)
            return;
        m_stopped = true;
        m_firstFailure.store(0); // no further piece is taken
        for (const auto &worker : m_workers) {
            if (interrupt)
                sqlite3_interrupt(worker->db.getHandle());
        }
        for (const auto &worker : m_workers) {
            if (worker->thread.joinable())
                worker->thread.join();
        }
        // A reader whose commit an interrupt cut short still holds its lock.
        for (const auto &worker : m_workers) {
            if (!sqlite3_get_autocommit(worker->db.getHandle()))
                endReads(worker->db);
        }
    }

    // A reader lets go of its read lock as soon as it is done: the writer's cache may need to
    // spill to the file before the readers are all done.
    static void endReads(SQLite::Database &db)
    {
        try {
            db.exec("COMMIT");
        } catch (...) {
        }
    }

    static constexpr int smallestPiece = 256;
    static constexpr double piecesPerConnection = 8;
    std::vector<Piece> m_pieces;
    std::vector<std::exception_ptr> m_failures;
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_firstFailure{std::numeric_limits<size_t>::max()};
    std::vector<std::unique_ptr<Worker>> m_workers;
    bool m_stopped = false;
};

} // namespace

namespace {

// The secondary indexes of the journal tables as (name, statement). The rebuild drops them while it
// rewrites every system journal and builds each again in one sorted pass at the end, which costs
// far less than updating them row by row. The unique entry number index stays, and so do the
// indexes of the journals' dates alone and of the lines' journals alone: the rebuild writes their
// keys in ascending order, so each row only adds its key at the end of the index.
QList<std::pair<QString, QString>> journalIndexes(SQLite::Database &db)
{
    QList<std::pair<QString, QString>> indexes;
    sql::forEach(db, QStringLiteral("SELECT m.name, m.sql FROM sqlite_master m WHERE m.type = 'index' AND m.sql IS NOT NULL "
                                    "AND m.tbl_name IN ('accounting_journal', 'accounting_journal_lines') AND NOT "
                                    "(SELECT count(*) = 1 AND max(i.name) = CASE m.tbl_name WHEN 'accounting_journal' "
                                    "THEN 'entry_date' ELSE 'journal_id' END FROM pragma_index_xinfo(m.name) i "
                                    "WHERE i.key = 1) ORDER BY m.name"),
                 {}, [&](const SQLite::Statement &row) {
                     indexes.append({QString::fromUtf8(row.getColumn(0).getText()),
                                     QString::fromUtf8(row.getColumn(1).getText())});
                 });
    return indexes;
}

// The tables whose foreign keys refer to the table.
QStringList referringTables(SQLite::Database &db, const QString &table)
{
    QStringList tables;
    sql::forEach(db, QStringLiteral("SELECT DISTINCT m.name FROM sqlite_master m, pragma_foreign_key_list(m.name) f "
                                    "WHERE m.type = 'table' AND m.name <> ? AND lower(f.\"table\") = lower(?) "
                                    "ORDER BY m.name"),
                 {table, table},
                 [&](const SQLite::Statement &row) { tables << QString::fromUtf8(row.getColumn(0).getText()); });
    return tables;
}

// A table taken out for a moment: its statement, those of its indexes and triggers (in the order
// they were made, which is the order same-event triggers fire in), and its AUTOINCREMENT counter,
// so that it comes back as it was.
struct SetAside
{
    QString name;
    QString table;
    QStringList dependents;
    QVariant counter;
};

// Drops the table, which no other table may refer to; nothing when it cannot be dropped now (a
// statement of the connection still reading it).
std::optional<SetAside> setAside(SQLite::Database &db, const QString &name)
{
    SetAside aside{name, {}, {}, {}};
    sql::forEach(db, QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL "
                                    "ORDER BY type = 'table' DESC, rowid"),
                 {name}, [&](const SQLite::Statement &row) {
                     const QString sql = QString::fromUtf8(row.getColumn(1).getText());
                     if (QString::fromUtf8(row.getColumn(0).getText()) == QLatin1String("table"))
                         aside.table = sql;
                     else
                         aside.dependents << sql;
                 });
    if (aside.table.isEmpty() || !referringTables(db, name).isEmpty())
        return std::nullopt;
    aside.counter = sql::scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name});
    try {
        sql::exec(db, QStringLiteral("DROP TABLE \"%1\"").arg(name));
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return aside;
}

void bringBack(SQLite::Database &db, const SetAside &aside)
{
    sql::exec(db, aside.table);
    for (const QString &dependent : aside.dependents)
        sql::exec(db, dependent);
    if (aside.counter.isValid())
        sql::exec(db, QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES (?, ?)"),
                  {aside.name, aside.counter});
}

// Deletes every system journal with its lines; true when no other journal is left, so every line
// of the file is one the rebuild writes.
//
// With foreign keys on, SQLite deletes the rows of a table that another table refers to one by one,
// each with its checks and its cascade; with no table referring to it the DELETE frees its pages in
// one step. So the lines (no table refers to them) are dropped and created again, and so is every
// other empty table that refers to the journals, for the moment of the DELETE.
bool deleteSystemJournals(SQLite::Database &db)
{
    const QString journal = QStringLiteral("accounting_journal");
    const QString lines = QStringLiteral("accounting_journal_lines");
    const bool onlySystem = !sql::scalar(db, QStringLiteral("SELECT 1 FROM accounting_journal "
                                                            "WHERE generated_by <> 'system' LIMIT 1")).isValid();
    if (onlySystem) {
        std::vector<SetAside> asides;
        if (auto aside = setAside(db, lines))
            asides.push_back(std::move(*aside));
        else
            sql::exec(db, QStringLiteral("DELETE FROM accounting_journal_lines"));
        for (const QString &table : referringTables(db, journal)) {
            if (table == lines
                || sql::scalar(db, QStringLiteral("SELECT 1 FROM \"%1\" LIMIT 1").arg(table)).isValid())
                continue;
            if (auto aside = setAside(db, table))
                asides.push_back(std::move(*aside));
        }
        sql::exec(db, QStringLiteral("DELETE FROM accounting_journal"));
        for (const SetAside &aside : asides)
            bringBack(db, aside);
        return true;
    }
    sql::exec(db, QStringLiteral("DELETE FROM accounting_journal_lines WHERE journal_id IN "
                                 "(SELECT id FROM accounting_journal WHERE generated_by = 'system')"));
    sql::exec(db, QStringLiteral("DELETE FROM accounting_journal WHERE generated_by = 'system'"));
    return false;
}

} // namespace

namespace {

// The line guard of the journal lines as the schema makes it; JournalPoster::assertLinesValid
// tests the same condition.
const char *const knownLineGuard
    = "CREATE TRIGGER accounting_line_guard_insert BEFORE INSERT ON accounting_journal_lines FOR EACH ROW WHEN "
      "NEW.debit < 0 OR NEW.credit < 0 OR (NEW.debit > 0 AND NEW.credit > 0) OR (NEW.debit = 0 AND NEW.credit = 0) "
      "BEGIN SELECT RAISE(ABORT, 'INVALID_ACCOUNTING_LINE'); END";

// A larger page cache while the rebuild rewrites the journal tables and builds their indexes, so
// that a long history is not read back from the file page by page and the new ledger's pages are
// not spilled to the file before the commit (at 100,000 invoices the rewritten ledger alone is
// some 95 MiB: with 64 MiB, a fifth of the pages were written twice); the size before comes back.
class RebuildCache
{
public:
    explicit RebuildCache(SQLite::Database &db)
        : m_db(db)
        , m_before(sql::scalar(db, QStringLiteral("PRAGMA cache_size")).toLongLong())
    {
        sql::exec(db, QStringLiteral("PRAGMA cache_size = -131072"));
    }
    ~RebuildCache()
    {
        try {
            sql::exec(m_db, QStringLiteral("PRAGMA cache_size = %1").arg(m_before));
        } catch (...) {
        }
    }

private:
    SQLite::Database &m_db;
    qint64 m_before;
};

} // namespace

int DatabaseService::_rebuildReaderCount(SQLite::Database &db)
{
    // A reader first reads the whole schema (some 75 ms of CPU for this one), about what reading
    // ten thousand source rows costs: readers only pay on a long history.
    constexpr double fewestRows = 60000;
    double rows = 0;
    for (const auto &rule : Rebuild::ruleTables()) {
        const QString table = QString::fromLatin1(rule.table);
        if (!sql::tableExists(db, table))
            continue;
        try {
            sql::forEach(db, rowidSpan(table), {}, [&](const SQLite::Statement &span) {
                if (!span.getColumn(0).isNull())
                    rows += span.getColumn(1).getDouble() - span.getColumn(0).getDouble() + 1;
            });
        } catch (const std::exception &) {
        }
    }
    if (rows < fewestRows)
        return 0;
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 2);
}

void DatabaseService::_rebuildAccountingLedger(SQLite::Database &db, const std::vector<SQLite::Database *> &readers)
{
    ledger::rebuildLedger(db, readers, {});
}

void ledger::rebuildLedger(SQLite::Database &db, const std::vector<SQLite::Database *> &readers,
                           const std::function<void()> &beforeWrites)
{
    const DatabaseService::MoneyProfile profile = DatabaseService::_accountingMoneyProfile(db);
    // Each reader holds its read lock from before the first write here, so it reads the state this
    // transaction began with; one that cannot start is left out.
    std::vector<SQLite::Database *> reading;
    for (SQLite::Database *reader : readers) {
        try {
            reader->exec("BEGIN");
            sql::scalar(*reader, QStringLiteral("PRAGMA user_version"));
            reading.push_back(reader);
        } catch (const std::exception &) {
            try {
                reader->exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    SourceReads reads(db, reading, profile);
    const RebuildCache cache(db);
    Rebuild rebuild(db, profile);
    // Every source is read and posted before the first write when the caller has work for that
    // moment; otherwise the old ledger is cleared while the readers read.
    const auto readSources = [&] {
        if (reads.active())
            reads.finish(rebuild);
        else
            rebuild.readAll();
    };
    if (beforeWrites) {
        readSources();
        beforeWrites();
    }
    // An index that cannot be dropped now (a statement of the connection still reading the
    // table) simply stays and is kept up to date row by row.
    QList<std::pair<QString, QString>> dropped;
    for (const auto &index : journalIndexes(db)) {
        try {
            sql::exec(db, QStringLiteral("DROP INDEX ") + index.first);
        } catch (const std::exception &) {
            break;
        }
        dropped.append(index);
    }
    // The scope triggers of the journal table look up the settings and the branch for every
    // row; the poster tests each scope once instead, and the triggers come back as they were.
    QList<std::pair<QString, QString>> lifted;
    sql::forEach(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                                    "tbl_name = 'accounting_journal' AND name LIKE 'enterprise\\_scope\\_%' "
                                    "ESCAPE '\\' ORDER BY name"),
                 {}, [&](const SQLite::Statement &row) {
                     lifted.append({QString::fromUtf8(row.getColumn(0).getText()),
                                    QString::fromUtf8(row.getColumn(1).getText())});
                 });
    // A trigger that cannot be dropped now brings the others back, and the rows pass through all.
    for (qsizetype i = 0; i < lifted.size(); ++i) {
        try {
            sql::exec(db, QStringLiteral("DROP TRIGGER ") + lifted[i].first);
        } catch (const std::exception &) {
            for (qsizetype k = 0; k < i; ++k)
                sql::exec(db, lifted[k].second);
            lifted.clear();
            break;
        }
    }
    // The line guard, when it is the known one, is tested by the poster instead.
    const QVariant lineGuard = sql::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                              "'trigger' AND name = 'accounting_line_guard_insert'"));
    bool lineGuardLifted = false;
    if (lineGuard.toString() == QLatin1String(knownLineGuard)) {
        try {
            sql::exec(db, QStringLiteral("DROP TRIGGER accounting_line_guard_insert"));
            lineGuardLifted = true;
        } catch (const std::exception &) {
        }
    }
    // The account totals are taken in one pass over the lines at the end instead of row by row.
    const bool totalsLifted = ledger_totals::liftTriggers(db);
    // A build of SQLite that overwrites every freed page with zeros would rewrite (and journal) the
    // whole old ledger here, only for the new one to overwrite the same pages moments later; the
    // freed pages are left as they are for the delete, and the setting comes back after it.
    const QVariant secureDelete = sql::scalar(db, QStringLiteral("PRAGMA secure_delete"));
    sql::scalar(db, QStringLiteral("PRAGMA secure_delete = FAST"));
    const bool onlySystem = deleteSystemJournals(db);
    sql::scalar(db, QStringLiteral("PRAGMA secure_delete = %1").arg(secureDelete.toInt()));
    rebuild.poster().setScopeTriggersLifted(!lifted.isEmpty());
    rebuild.poster().setLineGuardLifted(lineGuardLifted);
    // With the connection's foreign key checks off (see synchronizeAccountingLedger) the poster
    // checks the lines' accounts, and the tables that refer to the journals are checked at the end.
    const bool foreignKeysOff = sql::scalar(db, QStringLiteral("PRAGMA foreign_keys")).toInt() == 0;
    if (foreignKeysOff)
        rebuild.poster().checkAccounts();
    if (!beforeWrites)
        readSources();
    rebuild.finish();
    for (const auto &trigger : lifted)
        sql::exec(db, trigger.second);
    if (lineGuardLifted)
        sql::exec(db, lineGuard.toString());
    for (const auto &index : dropped)
        sql::exec(db, index.second);
    // With every line of the file written by this rebuild, the poster's sums are the totals.
    if (onlySystem && totalsLifted) {
        std::vector<std::tuple<QString, qint64, qint64, qint64>> totals;
        for (const auto &[account, total] : rebuild.poster().writtenTotals())
            totals.emplace_back(account, total.debit, total.credit, total.lines);
        ledger_totals::replace(db, totals);
    } else {
        ledger_totals::recompute(db);
    }
    if (foreignKeysOff) {
        for (const QString &table : referringTables(db, QStringLiteral("accounting_journal"))) {
            if (table != QLatin1String("accounting_journal_lines")
                && sql::scalar(db, QStringLiteral("SELECT 1 FROM pragma_foreign_key_check(?) LIMIT 1"), {table}).isValid())
                throw SQLite::Exception("FOREIGN KEY constraint failed", SQLITE_CONSTRAINT);
        }
    }
    if (sql::tableExists(db, QStringLiteral("accounting_posting_state"))) {
        sql::exec(db, QStringLiteral("DELETE FROM accounting_posting_queue"));
        sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO accounting_posting_state(id, base_currency, minor_unit, "
                                     "inventory_minor) VALUES (1, ?, ?, ?)"),
                  {profile.currency, profile.minorUnits, rebuild.inventoryBeforeReconciliation()});
    }
    if (sql::tableExists(db, QStringLiteral("accounting_posting_outbox")))
        sql::exec(db, QStringLiteral("INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                     "VALUES (1, 0, '', ?) ON CONFLICT(id) DO UPDATE SET dirty = 0, "
                                     "dirty_reason = '', changed_at = excluded.changed_at"),
                  {core::nowIsoUtc()});
}

namespace {

// Beyond this many queued documents a full rebuild costs less than posting them one by one.
constexpr int largestIncrementalQueue = 2000;

// The key column of each rule's query that selects one journal's source row.
const char *sourceColumn(const QString &sourceType)
{
    static const std::pair<const char *, const char *> columns[] = {
        {"wallet_opening", "w.id"},     {"customer_opening", "p.id"},     {"supplier_opening", "p.id"},
        {"inventory_adjustment", "a.id"}, {"invoice", "i.id"},            {"payment", "p.id"},
        {"purchase", "p.id"},           {"supplier_payment", "s.id"},     {"supplier_return", "s.id"},
        {"expense", "e.id"},            {"credit_note", "c.id"},          {"wallet_adjustment", "t.id"},
    };
    for (const auto &[type, column] : columns) {
        if (sourceType == QLatin1String(type))
            return column;
    }
    return nullptr;
}

using Target = std::pair<QString, qint64>; // journal source type and source id
using Position = std::pair<QString, QString>; // entry date and posting key

// The journals a queued name reaches: the document itself and those that post with its figures
// (an invoice's receipts and credit notes, an expense's own wallet movement, a wallet's opening
// and movements, the sales and returns that carry a product at its current cost). False for a
// name this routine does not know.
bool addTargets(SQLite::Database &db, const QString &type, qint64 id, std::set<Target> &targets)
{
    const auto addRows = [&](const char *sourceType, const char *query, const QVariant &value) {
        sql::forEach(db, QString::fromLatin1(query), {value}, [&](const SQLite::Statement &row) {
            targets.insert({QString::fromLatin1(sourceType), row.getColumn(0).getInt64()});
        });
    };
    const auto exists = [&](const char *table) { return sql::tableExists(db, QString::fromLatin1(table)); };
    if (type == QLatin1String("inventory"))
        return true;
    if (type == QLatin1String("wallet")) {
        targets.insert({QStringLiteral("wallet_opening"), id});
        if (exists("wallet_transactions"))
            addRows("wallet_adjustment", "SELECT id FROM wallet_transactions WHERE wallet_id = ?", id);
        return true;
    }
    if (type == QLatin1String("product")) {
        if (exists("invoice_items"))
            addRows("invoice", "SELECT DISTINCT invoice_id FROM invoice_items WHERE product_id = ? "
                               "AND invoice_id IS NOT NULL AND COALESCE(cost_snapshot_locked, 0) <> 1", id);
        if (exists("credit_note_items"))
            addRows("credit_note", "SELECT DISTINCT credit_note_id FROM credit_note_items WHERE product_id = ? "
                                   "AND credit_note_id IS NOT NULL", id);
        return true;
    }
    if (!sourceColumn(type))
        return false;
    targets.insert({type, id});
    if (type == QLatin1String("invoice")) {
        if (exists("payments"))
            addRows("payment", "SELECT id FROM payments WHERE invoice_id = ?", id);
        if (exists("credit_notes"))
            addRows("credit_note", "SELECT id FROM credit_notes WHERE invoice_id = ?", id);
    } else if (type == QLatin1String("expense") && exists("wallet_transactions")) {
        addRows("wallet_adjustment", "SELECT id FROM wallet_transactions WHERE reference = ?",
                QStringLiteral("EXP-%1").arg(id));
    }
    return true;
}

int entryCounter(const QString &entryNo)
{
    return entryNo.startsWith(QLatin1String("AUTO-")) ? entryNo.mid(5).toInt() : 0;
}

// Gives the system journals from the position on, and the reconciliation after them, the numbers
// that follow the last journal before that position.
void renumberFrom(SQLite::Database &db, const std::optional<Position> &from)
{
    const QString system = QStringLiteral("generated_by = 'system' AND source_type <> 'inventory_reconciliation'");
    std::vector<std::pair<qint64, QString>> tail;
    const auto collect = [&](const QString &query, const sql::Params &params) {
        sql::forEach(db, query, params, [&](const SQLite::Statement &row) {
            tail.emplace_back(row.getColumn(0).getInt64(), QString::fromUtf8(row.getColumn(1).getText()));
        });
    };
    int counter = 0;
    if (from) {
        counter = entryCounter(sql::scalar(db, QStringLiteral("SELECT entry_no FROM accounting_journal WHERE %1 AND "
                                                              "(entry_date, posting_key) < (?, ?) ORDER BY "
                                                              "entry_date DESC, posting_key DESC LIMIT 1").arg(system),
                                           {from->first, from->second})
                                   .toString());
        collect(QStringLiteral("SELECT id, entry_no FROM accounting_journal WHERE %1 AND (entry_date, posting_key) "
                               ">= (?, ?) ORDER BY entry_date, posting_key").arg(system),
                {from->first, from->second});
    } else {
        // The latest date through the date index, then the last position on it.
        const QVariant latest = sql::scalar(db, QStringLiteral("SELECT entry_date FROM accounting_journal WHERE %1 "
                                                               "ORDER BY entry_date DESC LIMIT 1").arg(system));
        if (latest.isValid())
            counter = entryCounter(sql::scalar(db, QStringLiteral("SELECT entry_no FROM accounting_journal WHERE %1 "
                                                                  "AND entry_date = ? ORDER BY posting_key DESC "
                                                                  "LIMIT 1").arg(system),
                                               {latest})
                                       .toString());
    }
    collect(QStringLiteral("SELECT id, entry_no FROM accounting_journal WHERE generated_by = 'system' AND "
                           "source_type = 'inventory_reconciliation' ORDER BY id"),
            {});
    std::vector<std::pair<qint64, QString>> changed;
    for (const auto &[id, number] : tail) {
        const QString wanted = JournalPoster::entryNumber(++counter);
        if (number != wanted)
            changed.emplace_back(id, wanted);
    }
    // Two passes, so that no number is ever held by two journals at once.
    for (const auto &change : changed)
        sql::exec(db, QStringLiteral("UPDATE accounting_journal SET entry_no = 'TMP-' || id WHERE id = ? AND "
                                     "entry_no NOT LIKE 'TMP-%'"),
                  {change.first});
    for (const auto &[id, number] : changed)
        sql::exec(db, QStringLiteral("UPDATE accounting_journal SET entry_no = ? WHERE id = ?"), {number, id});
}

} // namespace

bool DatabaseService::_postQueuedAccountingDocuments(SQLite::Database &db)
{
    if (!sql::tableExists(db, QStringLiteral("accounting_posting_queue"))
        || !sql::tableExists(db, QStringLiteral("accounting_posting_state")))
        return false;
    const QVariantMap state = sql::selectOne(db, QStringLiteral("SELECT base_currency, minor_unit, inventory_minor "
                                                                "FROM accounting_posting_state WHERE id = 1"));
    const MoneyProfile profile = _accountingMoneyProfile(db);
    if (state.isEmpty() || state.value(QStringLiteral("base_currency")).toString() != profile.currency
        || state.value(QStringLiteral("minor_unit")).toInt() != profile.minorUnits)
        return false;
    const QList<QVariantMap> queued = sql::select(
        db, QStringLiteral("SELECT source_type, source_id FROM accounting_posting_queue LIMIT ?"),
        {largestIncrementalQueue + 1});
    // A flag raised with nothing queued was raised by something other than the triggers.
    if (queued.isEmpty() || queued.size() > largestIncrementalQueue)
        return false;
    std::set<Target> targets;
    for (const QVariantMap &entry : queued) {
        if (!addTargets(db, entry.value(QStringLiteral("source_type")).toString(),
                        entry.value(QStringLiteral("source_id")).toLongLong(), targets))
            return false;
    }

    // The journals the targets had: their positions and their share of the inventory account.
    std::optional<Position> from;
    const auto reach = [&from](const Position &position) {
        if (!from || position < *from)
            from = position;
    };
    qint64 inventory = state.value(QStringLiteral("inventory_minor")).toLongLong();
    std::vector<qint64> obsolete;
    const QString held = QStringLiteral(
        "SELECT j.id, j.entry_date, j.posting_key, (SELECT COALESCE(SUM(l.debit_minor - l.credit_minor), 0) FROM "
        "accounting_journal_lines l WHERE l.journal_id = j.id AND l.account_code = '1200') FROM accounting_journal j "
        "WHERE j.generated_by = 'system' AND j.source_type = ? AND j.source_id = ?");
    for (const Target &target : targets) {
        sql::forEach(db, held, {target.first, target.second}, [&](const SQLite::Statement &row) {
            obsolete.push_back(row.getColumn(0).getInt64());
            reach({QString::fromUtf8(row.getColumn(1).getText()), QString::fromUtf8(row.getColumn(2).getText())});
            inventory -= row.getColumn(3).getInt64();
        });
    }
    sql::forEach(db, QStringLiteral("SELECT id FROM accounting_journal WHERE generated_by = 'system' AND "
                                    "source_type = 'inventory_reconciliation'"),
                 {}, [&](const SQLite::Statement &row) { obsolete.push_back(row.getColumn(0).getInt64()); });
    for (const qint64 id : obsolete) {
        sql::exec(db, QStringLiteral("DELETE FROM accounting_journal_lines WHERE journal_id = ?"), {id});
        sql::exec(db, QStringLiteral("DELETE FROM accounting_journal WHERE id = ?"), {id});
    }

    Rebuild rebuild(db, profile, JournalPoster::Mode::Incremental);
    for (const Target &target : targets)
        rebuild.repost(target.first, sourceColumn(target.first), target.second);
    for (const Position &position : rebuild.poster().positions())
        reach(position);
    inventory += rebuild.poster().inventoryMinor();
    rebuild.inventoryReconciliation(inventory);
    rebuild.poster().flush();
    renumberFrom(db, from);

    sql::exec(db, QStringLiteral("UPDATE accounting_posting_state SET inventory_minor = ? WHERE id = 1"), {inventory});
    sql::exec(db, QStringLiteral("DELETE FROM accounting_posting_queue"));
    sql::exec(db, QStringLiteral("INSERT INTO accounting_posting_outbox(id, dirty, dirty_reason, changed_at) "
                                 "VALUES (1, 0, '', ?) ON CONFLICT(id) DO UPDATE SET dirty = 0, "
                                 "dirty_reason = '', changed_at = excluded.changed_at"),
              {core::nowIsoUtc()});
    return true;
}

void DatabaseService::_assertPostable(SQLite::Database &db, const QString &sourceType, qint64 sourceId)
{
    Rebuild(db, _accountingMoneyProfile(db), JournalPoster::Mode::CheckOnly).check(sourceType, sourceId);
}

void DatabaseService::_assertPostable(const QString &sourceType, const QVariantMap &row)
{
    const auto amount = [&row](const char *column) { return row.value(QString::fromLatin1(column)).toDouble(); };
    const auto number = [&row](const char *column) { return row.value(QString::fromLatin1(column)).toString(); };
    struct Rule
    {
        const char *type;
        const char *numberColumn;
        const char *amountColumn;
        const char *what;
    };
    static const Rule rules[] = {
        {"invoice", "invoice_no", "total", "its total is negative"},
        {"purchase", "reference_no", "total", "its total is negative"},
        {"credit_note", "credit_no", "amount", "its amount is negative"},
        {"payroll_slip", "slip_no", "deduction_total", "its deduction total is negative"},
    };
    for (const Rule &rule : rules) {
        if (sourceType == QLatin1String(rule.type) && amount(rule.amountColumn) < 0)
            throw ArgumentError(QStringLiteral("Cannot post ") + sourceType + QLatin1Char(' ')
                                + number(rule.numberColumn) + QStringLiteral(": ") + QString::fromLatin1(rule.what));
    }
}
