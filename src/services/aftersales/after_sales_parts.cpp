/*
 * Manages the spare parts and labour lines of service tickets. A part line is reserved first,
 * which only earmarks stock; consuming it lowers the warehouse stock and the tracked lots, and
 * returning it puts both back. Each line keeps running totals of reserved, consumed and returned
 * quantity, and the limits are checked against these. The lot allocations written on consumption
 * are what a later return reads to find the lots again. Consuming and returning synchronise the
 * accounting ledger after their commit and return the resulting text.
 */
#include "services/aftersales/after_sales_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/number_checks.h"
#include "services/database/corrections_support.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/erp/erp_service.h"

#include <algorithm>

// Spare parts reserved from a warehouse, consumed from its earliest-expiring lots, returned and
// released; labour lines.

namespace {

// A labour line is one job's hours; more than ten thousand is a typing error.
constexpr double maxLaborHours = 10000;

// Slack for rounding when quantities are compared. The lot statements below contain the same
// 0.0001 as a literal, so change them together.
constexpr double partTolerance = 0.0001;

QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

// Throws instead of returning an empty row, so callers can read columns without testing for a
// missing line.
AfterSalesService::Row jobPart(SQLite::Database &db, qint64 jobPartId)
{
    const AfterSalesService::Row row
        = sql::selectOne(db, QStringLiteral("SELECT * FROM service_job_parts WHERE id = ?"), {jobPartId});
    if (row.isEmpty())
        throw StateError(QStringLiteral("Service job part was not found"));
    return row;
}

double number(const QVariantMap &row, const char *column)
{
    return AfterSalesService::_number(row.value(QString::fromLatin1(column)));
}

} // namespace

// A negative unitPrice means that the product's sale price is used. Zero is kept as given, for a
// part that costs the customer nothing.
qint64 AfterSalesService::reservePart(qint64 ticketId, qint64 productId, qint64 warehouseId, double quantity,
                                      double unitPrice, const QString &note)
{
    // Written as a negation so that NaN is rejected along with zero and negative quantities.
    if (!(quantity > 0))
        throw ArgumentError(QStringLiteral("Part quantity must be positive"));
    SQLite::Database &db = m_database.database();
    // The availability check and the insert share one transaction, so the stock figures still hold
    // when the reservation is written.
    return sql::transaction<qint64>(db, [&] {
        // A ticket awaiting approval is not in this list: parts may be reserved for it, and only
        // consumePart() insists on the approval.
        const QString status = text(_ticket(db, ticketId), "status");
        if (QStringList{QStringLiteral("ready"), QStringLiteral("delivered"), QStringLiteral("closed"),
                        QStringLiteral("cancelled")}
                .contains(status))
            throw StateError(QStringLiteral("Parts cannot be added to this service ticket"));
        // Name, SKU and prices are copied into the job line, so later changes to the product do
        // not alter it.
        const Row product = sql::selectOne(
            db, QStringLiteral("SELECT name, sku, cost_price, sale_price FROM products WHERE id = ? AND is_active = 1"),
            {productId});
        if (product.isEmpty())
            throw StateError(QStringLiteral("Product was not found"));
        if (!sql::scalar(db, QStringLiteral("SELECT 1 FROM warehouses WHERE id = ? AND is_active = 1"), {warehouseId})
                 .isValid())
            throw StateError(QStringLiteral("Active warehouse was not found"));
        const double onHand = _number(sql::scalar(
            db, QStringLiteral("SELECT quantity FROM warehouse_stock WHERE warehouse_id = ? AND product_id = ?"),
            {warehouseId, productId}));
        // Sums what other lines still have to take. Consumed parts have already left the on-hand
        // quantity, so only reserved minus consumed is counted. With 10 on hand and a line of 4
        // reserved and 1 consumed, 3 are held and 7 are free. Released or returned lines, and
        // lines of closed or cancelled tickets, hold nothing.
        const double held = _number(sql::scalar(db, QStringLiteral(R"SQL(
SELECT COALESCE(SUM(MAX(p.reserved_qty - p.consumed_qty, 0)), 0) FROM service_job_parts p
JOIN service_tickets t ON t.id = p.ticket_id
WHERE p.product_id = ? AND p.warehouse_id = ? AND p.status NOT IN ('released', 'returned')
  AND t.status NOT IN ('closed', 'cancelled')
)SQL"),
                                                {productId, warehouseId}));
        // Continuing that example, a request for 7 passes and one for 8 is refused; the tolerance
        // absorbs only rounding.
        if (quantity > onHand - held + partTolerance)
            throw StateError(QStringLiteral("Available warehouse stock after reservations is insufficient"));
        const QString now = core::nowIsoLocal();
        // The warehouse stock itself is left alone. The reservation takes effect because this row
        // enters the held sum of the next call.
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_job_parts(ticket_id, product_id, product_name, sku, "
                                 "warehouse_id, requested_qty, reserved_qty, consumed_qty, returned_qty, unit_cost, "
                                 "unit_price, status, note, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, 'reserved', ?, ?, ?)"),
                  {ticketId, productId, text(product, "name"), text(product, "sku"), warehouseId, quantity, quantity,
                   std::max(0.0, number(product, "cost_price")),
                   unitPrice >= 0 ? unitPrice : std::max(0.0, number(product, "sale_price")), note.trimmed(), now,
                   now});
        return sql::lastInsertId(db);
    });
}

// Lowers the reservation to what was consumed, which brings the line's held quantity to zero
// without moving stock. A line of 5 reserved and 2 consumed becomes 2 reserved and keeps the
// status consumed; with nothing consumed it becomes released.
void AfterSalesService::releasePartReservation(qint64 jobPartId)
{
    SQLite::Database &db = m_database.database();
    const Row part = jobPart(db, jobPartId);
    const bool consumed = number(part, "consumed_qty") > partTolerance;
    sql::exec(db,
              QStringLiteral("UPDATE service_job_parts SET reserved_qty = consumed_qty, status = ?, updated_at = ? "
                             "WHERE id = ?"),
              {consumed ? QStringLiteral("consumed") : QStringLiteral("released"), core::nowIsoLocal(), jobPartId});
}

// Spreads a consumed quantity over the lots of one product in one warehouse. It opens no
// transaction, so it has to run inside the caller's. Running out of lots is not an error: for 5
// units with lots of 3 and 1, 4 are allocated and the last unit leaves without a lot.
void AfterSalesService::_consumeTrackedLots(SQLite::Database &db, qint64 jobPartId, qint64 productId,
                                            qint64 warehouseId, double quantity)
{
    // Lots with an expiry date come first, the earliest leading, then undated ones; creation time
    // and id settle ties. The CASE is needed because SQLite sorts NULL before other values and
    // would otherwise put undated lots first.
    const Rows lots = sql::select(db, QStringLiteral(R"SQL(
SELECT id, quantity_available FROM inventory_lots
WHERE warehouse_id = ? AND product_id = ? AND status = 'active' AND quantity_available > 0.0001
ORDER BY CASE WHEN expires_at IS NULL OR TRIM(expires_at) = '' THEN 1 ELSE 0 END, date(expires_at), created_at, id
)SQL"),
                                  {warehouseId, productId});
    double remaining = quantity;
    const QString now = core::nowIsoLocal();
    for (const Row &lot : lots) {
        if (remaining <= partTolerance)
            break;
        const double available = number(lot, "quantity_available");
        const double take = std::min(remaining, available);
        const qint64 lotId = _id(lot.value(QStringLiteral("id"))).value_or(0);
        // Both expressions in the SET see the quantity from before the update, so the status test
        // has to subtract ?1 again. Taking 3 from a lot of 3 leaves 0 and marks it depleted.
        sql::exec(db,
                  QStringLiteral("UPDATE inventory_lots SET quantity_available = quantity_available - ?1, "
                                 "status = CASE WHEN quantity_available - ?1 <= 0.0001 THEN 'depleted' ELSE status END "
                                 "WHERE id = ?2"),
                  {take, lotId});
        // Records which lot supplied how much. returnConsumedPart() relies on these rows to refill
        // the same lots.
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_part_lot_allocations(job_part_id, lot_id, quantity, returned_qty) "
                                 "VALUES (?, ?, ?, 0)"),
                  {jobPartId, lotId, take});
        // Outgoing movements are stored as negative quantities; the return writes positive ones.
        sql::exec(db,
                  QStringLiteral("INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, source_id, "
                                 "quantity, movement_date, note) VALUES (?, 'service_consume', 'service_job_part', ?, "
                                 "?, ?, '')"),
                  {lotId, jobPartId, -take, now});
        remaining -= take;
    }
}

QString AfterSalesService::consumePart(qint64 jobPartId, double quantity)
{
    if (!(quantity > 0))
        throw ArgumentError(QStringLiteral("Part quantity must be positive"));
    SQLite::Database &db = m_database.database();
    // Stock, lots, job line and ticket status change together, so a throw at any step leaves none
    // of them half done.
    sql::transaction(db, [&] {
        const Row part = jobPart(db, jobPartId);
        const qint64 ticketId = _id(part.value(QStringLiteral("ticket_id"))).value_or(0);
        const Row ticket = _ticket(db, ticketId);
        const QString status = text(ticket, "status");
        if (QStringList{QStringLiteral("ready"), QStringLiteral("delivered"), QStringLiteral("closed"),
                        QStringLiteral("cancelled")}
                .contains(status))
            throw StateError(QStringLiteral("Part cannot be consumed for this service ticket"));
        if (status == QLatin1String("awaiting_approval"))
            throw StateError(QStringLiteral("Customer approval is required before consuming service parts"));
        const double reserved = number(part, "reserved_qty");
        // This is the line's new running total, not just this call's quantity. With 5 reserved and
        // 3 consumed, taking 1 gives 4 and partially_consumed, taking 2 gives 5 and consumed, and
        // taking 3 is refused.
        const double consumed = number(part, "consumed_qty") + quantity;
        if (consumed > reserved + partTolerance)
            throw StateError(QStringLiteral("Consumed quantity exceeds the job reservation"));
        const qint64 productId = _id(part.value(QStringLiteral("product_id"))).value_or(0);
        const qint64 warehouseId = _id(part.value(QStringLiteral("warehouse_id"))).value_or(0);
        // The warehouse total drops by the full quantity, while the lots cover only what they can.
        // The two calls belong together, or total and lots drift apart.
        ErpService::_changeWarehouseStock(db, warehouseId, productId, -quantity);
        _consumeTrackedLots(db, jobPartId, productId, warehouseId, quantity);
        const QString now = core::nowIsoLocal();
        sql::exec(db,
                  QStringLiteral("UPDATE service_job_parts SET consumed_qty = ?, status = ?, updated_at = ? WHERE id = ?"),
                  {consumed,
                   reserved <= consumed + partTolerance ? QStringLiteral("consumed")
                                                        : QStringLiteral("partially_consumed"),
                   now, jobPartId});
        // Using a part shows that work has begun, so a ticket in one of these early states moves
        // to in_progress. In other states, such as quality_check, it keeps its status. An existing
        // started_at is preserved.
        if (QStringList{QStringLiteral("received"), QStringLiteral("diagnosed"), QStringLiteral("approved"),
                        QStringLiteral("awaiting_parts")}
                .contains(status)) {
            sql::exec(db,
                      QStringLiteral("UPDATE service_tickets SET status = 'in_progress', started_at = CASE WHEN "
                                     "started_at IS NULL OR started_at = '' THEN ?1 ELSE started_at END, "
                                     "updated_at = ?1 WHERE id = ?2"),
                      {now, ticketId});
            // status still holds the value read before the update, so the event records the step
            // from the old state to in_progress.
            _event(db, QStringLiteral("part_consumed"), QStringLiteral("Technician"), status,
                   text(part, "product_name"), ticketId, QStringLiteral("in_progress"));
        }
        // Checked after the line has its new totals and before the commit, so a refusal undoes the
        // consumption.
        DatabaseService::_assertPostable(db, QStringLiteral("service_part"), jobPartId);
    });
    // Runs outside the transaction: the consumption is already committed when the ledger is
    // synchronised.
    return corrections::afterCommit([&] { m_database.synchronizeAccountingLedger(); });
}

QString AfterSalesService::returnConsumedPart(qint64 jobPartId, double quantity)
{
    if (!(quantity > 0))
        throw ArgumentError(QStringLiteral("Return quantity must be positive"));
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const Row part = jobPart(db, jobPartId);
        // A billed part stays billed: putting it back on the shelf would take its cost out of the
        // books while the customer still owes for it. Voiding the service invoice reopens the ticket.
        if (sql::scalar(db,
                        QStringLiteral("SELECT 1 FROM service_tickets t JOIN invoices i ON i.id = t.invoice_id "
                                       "WHERE t.id = ? AND COALESCE(i.is_voided, 0) = 0"),
                        {part.value(QStringLiteral("ticket_id"))})
                .isValid())
            throw StateError(QStringLiteral("Parts of an invoiced service ticket cannot be returned"));
        const double consumed = number(part, "consumed_qty");
        // Also a running total: with 5 consumed and 2 returned before, at most 3 more can come
        // back.
        const double returned = number(part, "returned_qty") + quantity;
        if (returned > consumed + partTolerance)
            throw StateError(QStringLiteral("Return quantity exceeds consumed service parts"));
        const qint64 productId = _id(part.value(QStringLiteral("product_id"))).value_or(0);
        const qint64 warehouseId = _id(part.value(QStringLiteral("warehouse_id"))).value_or(0);
        ErpService::_changeWarehouseStock(db, warehouseId, productId, quantity);
        const QString now = core::nowIsoLocal();
        double remaining = quantity;
        // Allocations are undone newest first, the reverse of consumption. If 3 came from lot A
        // and then 2 from lot B, returning 3 puts 2 into B and 1 into A.
        const Rows allocations = sql::select(
            db, QStringLiteral("SELECT id, lot_id, quantity, returned_qty FROM service_part_lot_allocations "
                               "WHERE job_part_id = ? ORDER BY id DESC"),
            {jobPartId});
        for (const Row &allocation : allocations) {
            if (remaining <= partTolerance)
                break;
            // Earlier returns may have used up part of an allocation; only the rest is open, and a
            // fully returned one is skipped.
            const double open = number(allocation, "quantity") - number(allocation, "returned_qty");
            if (open <= partTolerance)
                continue;
            const double take = std::min(remaining, open);
            const QVariant lotId = allocation.value(QStringLiteral("lot_id"));
            // A lot that consumption had marked depleted has to become active again, or the lot
            // query in _consumeTrackedLots() would pass over it.
            sql::exec(db,
                      QStringLiteral("UPDATE inventory_lots SET quantity_available = quantity_available + ?, "
                                     "status = 'active' WHERE id = ?"),
                      {take, lotId});
            sql::exec(db,
                      QStringLiteral("UPDATE service_part_lot_allocations SET returned_qty = returned_qty + ? "
                                     "WHERE id = ?"),
                      {take, allocation.value(QStringLiteral("id"))});
            sql::exec(db,
                      QStringLiteral("INSERT INTO inventory_lot_movements(lot_id, movement_type, source_type, "
                                     "source_id, quantity, movement_date, note) VALUES (?, 'service_return', "
                                     "'service_job_part', ?, ?, ?, '')"),
                      {lotId, jobPartId, take, now});
            // Whatever remains after the last allocation was consumed without a lot. The warehouse
            // total already includes it, so nothing more is written for it.
            remaining -= take;
        }
        // consumed_qty stays as it was, and billing uses the difference: 5 consumed and 2 returned
        // bills 3. For the same reason a return does not free room in the reservation, so using
        // the part again takes a new reservation.
        sql::exec(db,
                  QStringLiteral("UPDATE service_job_parts SET returned_qty = ?, status = ?, updated_at = ? WHERE id = ?"),
                  {returned,
                   consumed <= returned + partTolerance ? QStringLiteral("returned")
                                                        : QStringLiteral("partially_consumed"),
                   now, jobPartId});
        DatabaseService::_assertPostable(db, QStringLiteral("service_part"), jobPartId);
    });
    return corrections::afterCommit([&] { m_database.synchronizeAccountingLedger(); });
}

qint64 AfterSalesService::addLabor(qint64 ticketId, std::optional<qint64> technicianId, const QString &description,
                                   double hours, double rate)
{
    if (description.trimmed().isEmpty() || !(hours >= 0) || !(rate >= 0))
        throw ArgumentError(QStringLiteral("Labor description, hours or rate is invalid"));
    // Both calls serve only as checks, and their results are not used. They add upper limits to
    // the sign test above.
    core::checkedNumber({QStringLiteral("Labor hours"), 0, maxLaborHours, false}, hours);
    core::checkedNumber(core::fields::money(QStringLiteral("Labor rate")), rate);
    SQLite::Database &db = m_database.database();
    return sql::transaction<qint64>(db, [&] {
        // Labour can still be added to a ready or delivered ticket, whereas reservePart() refuses
        // both.
        const QString status = text(_ticket(db, ticketId), "status");
        if (status == QLatin1String("closed") || status == QLatin1String("cancelled"))
            throw StateError(QStringLiteral("Closed service ticket cannot be changed"));
        // A line may have no technician and then stores NULL, but one that is named must exist and
        // be active.
        if (technicianId
            && !sql::scalar(db, QStringLiteral("SELECT 1 FROM service_technicians WHERE id = ? AND is_active = 1"),
                            {*technicianId})
                    .isValid())
            throw StateError(QStringLiteral("Active technician was not found"));
        // The total is stored, not worked out on reading: 2.5 hours at 40 gives 100.
        // createServiceInvoice() bills this column, so code that changes hours or rate has to
        // update it as well.
        sql::exec(db,
                  QStringLiteral("INSERT INTO service_job_labor(ticket_id, technician_id, description, hours, rate, "
                                 "total, status, created_at) VALUES (?, ?, ?, ?, ?, ?, 'planned', ?)"),
                  {ticketId, technicianId ? QVariant(*technicianId) : QVariant(), description.trimmed(), hours, rate,
                   hours * rate, core::nowIsoLocal()});
        return sql::lastInsertId(db);
    });
}

void AfterSalesService::completeLabor(qint64 laborId)
{
    // The WHERE clause does the state check, so no separate read is needed. An unknown id, or a
    // line already completed or cancelled, changes no row and ends in the error below; completing
    // a line twice therefore throws.
    const int changed = sql::exec(m_database.database(),
                                  QStringLiteral("UPDATE service_job_labor SET status = 'completed', completed_at = ? "
                                                 "WHERE id = ? AND status IN ('planned', 'in_progress')"),
                                  {core::nowIsoLocal(), laborId});
    if (changed != 1)
        throw StateError(QStringLiteral("Labor line cannot be completed"));
}
