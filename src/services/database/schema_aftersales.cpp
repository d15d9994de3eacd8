/*
 * Builds the SQLite schema behind after-sales work: technicians, contracts with their visits,
 * tickets, and the parts, labour, checklists, attachments and sign-offs that hang off a ticket.
 * _createAfterSalesPhaseThreeTables gives invoices two source columns, runs the table script, then
 * drops and recreates three triggers whose text comes from _afterSalesTriggerSql. One trigger
 * holds a finished ticket to its last status; the other two pass ticket inserts and updates on to
 * the notification SQL. The step can be repeated, since tables and indexes already present are
 * skipped, but it needs the invoices table to exist beforehand.
 */
#include "services/database/database_service.h"

#include "services/database/sql.h"

// Service tickets, workshop and service contracts.

namespace {

// Changing a column or CHECK here reaches new databases only, because IF NOT EXISTS leaves a
// present table as it is. Dates are compared as text, so start_date and end_date need one sortable
// form: '2024-2-1' counts as later than '2024-10-01'. An included_visits of 0 lifts the cap on
// used_visits, whereas 3 included refuses a fourth. The 0.0001 slack absorbs REAL rounding: with 2
// reserved, 2.00005 consumed passes and 2.001 fails. Deleting a ticket removes its child rows but
// only clears ticket_id on contract visits, and both need foreign key enforcement switched on for
// the connection.
const char *const afterSalesTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS service_technicians (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  employee_code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  specialization TEXT NOT NULL DEFAULT '',
  hourly_rate REAL NOT NULL DEFAULT 0 CHECK (hourly_rate >= 0),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS service_contracts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  contract_no TEXT NOT NULL UNIQUE,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  customer_name TEXT NOT NULL,
  title TEXT NOT NULL,
  start_date TEXT NOT NULL,
  end_date TEXT NOT NULL,
  coverage TEXT NOT NULL DEFAULT '',
  sla_hours INTEGER NOT NULL DEFAULT 48 CHECK (sla_hours > 0),
  included_visits INTEGER NOT NULL DEFAULT 0 CHECK (included_visits >= 0),
  used_visits INTEGER NOT NULL DEFAULT 0 CHECK (used_visits >= 0),
  price REAL NOT NULL DEFAULT 0 CHECK (price >= 0),
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('draft', 'active', 'expired', 'suspended', 'cancelled')),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  CHECK (start_date <= end_date),
  CHECK (included_visits = 0 OR used_visits <= included_visits)
);
CREATE TABLE IF NOT EXISTS service_tickets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_no TEXT NOT NULL UNIQUE,
  ticket_type TEXT NOT NULL DEFAULT 'repair' CHECK (ticket_type IN ('repair', 'rma', 'installation', 'maintenance')),
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  customer_name TEXT NOT NULL,
  customer_phone TEXT NOT NULL DEFAULT '',
  product_id INTEGER REFERENCES products(id),
  product_name TEXT NOT NULL DEFAULT '',
  serial_no TEXT NOT NULL DEFAULT '',
  brand TEXT NOT NULL DEFAULT '',
  model TEXT NOT NULL DEFAULT '',
  asset_notes TEXT NOT NULL DEFAULT '',
  contract_id INTEGER REFERENCES service_contracts(id),
  source_invoice_id INTEGER REFERENCES invoices(id),
  warranty_status TEXT NOT NULL DEFAULT 'unknown' CHECK (warranty_status IN ('unknown', 'in_warranty', 'out_of_warranty')),
  priority TEXT NOT NULL DEFAULT 'normal' CHECK (priority IN ('low', 'normal', 'high', 'urgent')),
  issue TEXT NOT NULL,
  intake_condition TEXT NOT NULL DEFAULT '',
  accessories TEXT NOT NULL DEFAULT '',
  diagnosis TEXT NOT NULL DEFAULT '',
  resolution TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'received' CHECK (status IN ('draft', 'received', 'diagnosed', 'awaiting_approval',
    'approved', 'awaiting_parts', 'in_progress', 'quality_check', 'ready', 'delivered', 'closed', 'cancelled')),
  assigned_technician_id INTEGER REFERENCES service_technicians(id),
  estimate_status TEXT NOT NULL DEFAULT 'none' CHECK (estimate_status IN ('none', 'draft', 'sent', 'approved', 'rejected')),
  parts_estimate REAL NOT NULL DEFAULT 0 CHECK (parts_estimate >= 0),
  labor_estimate REAL NOT NULL DEFAULT 0 CHECK (labor_estimate >= 0),
  discount REAL NOT NULL DEFAULT 0 CHECK (discount >= 0),
  tax_rate REAL NOT NULL DEFAULT 0 CHECK (tax_rate BETWEEN 0 AND 100),
  total_estimate REAL NOT NULL DEFAULT 0 CHECK (total_estimate >= 0),
  customer_approval_name TEXT NOT NULL DEFAULT '',
  approval_note TEXT NOT NULL DEFAULT '',
  approved_at TEXT,
  opened_at TEXT NOT NULL,
  promised_at TEXT,
  started_at TEXT,
  completed_at TEXT,
  delivered_at TEXT,
  closed_at TEXT,
  invoice_id INTEGER REFERENCES invoices(id) ON DELETE SET NULL,
  created_by TEXT NOT NULL DEFAULT '',
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_service_ticket_invoice ON service_tickets(invoice_id) WHERE invoice_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS service_ticket_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES service_tickets(id) ON DELETE CASCADE,
  from_status TEXT NOT NULL DEFAULT '',
  to_status TEXT NOT NULL DEFAULT '',
  action TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  actor TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS service_job_parts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES service_tickets(id) ON DELETE CASCADE,
  product_id INTEGER NOT NULL REFERENCES products(id),
  product_name TEXT NOT NULL,
  sku TEXT NOT NULL DEFAULT '',
  warehouse_id INTEGER NOT NULL REFERENCES warehouses(id),
  requested_qty REAL NOT NULL CHECK (requested_qty > 0),
  reserved_qty REAL NOT NULL DEFAULT 0 CHECK (reserved_qty >= 0),
  consumed_qty REAL NOT NULL DEFAULT 0 CHECK (consumed_qty >= 0),
  returned_qty REAL NOT NULL DEFAULT 0 CHECK (returned_qty >= 0),
  unit_cost REAL NOT NULL DEFAULT 0 CHECK (unit_cost >= 0),
  unit_price REAL NOT NULL DEFAULT 0 CHECK (unit_price >= 0),
  status TEXT NOT NULL DEFAULT 'reserved' CHECK (status IN ('requested', 'reserved', 'partially_consumed', 'consumed',
    'released', 'returned')),
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  CHECK (consumed_qty <= reserved_qty + 0.0001),
  CHECK (returned_qty <= consumed_qty + 0.0001)
);
CREATE TABLE IF NOT EXISTS service_part_lot_allocations (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  job_part_id INTEGER NOT NULL REFERENCES service_job_parts(id) ON DELETE CASCADE,
  lot_id INTEGER NOT NULL REFERENCES inventory_lots(id),
  quantity REAL NOT NULL CHECK (quantity > 0),
  returned_qty REAL NOT NULL DEFAULT 0 CHECK (returned_qty >= 0),
  CHECK (returned_qty <= quantity + 0.0001)
);
CREATE TABLE IF NOT EXISTS service_job_labor (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES service_tickets(id) ON DELETE CASCADE,
  technician_id INTEGER REFERENCES service_technicians(id),
  description TEXT NOT NULL,
  hours REAL NOT NULL DEFAULT 0 CHECK (hours >= 0),
  rate REAL NOT NULL DEFAULT 0 CHECK (rate >= 0),
  total REAL NOT NULL DEFAULT 0 CHECK (total >= 0),
  status TEXT NOT NULL DEFAULT 'planned' CHECK (status IN ('planned', 'in_progress', 'completed', 'cancelled')),
  started_at TEXT,
  completed_at TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS service_checklist_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES service_tickets(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  is_required INTEGER NOT NULL DEFAULT 1 CHECK (is_required IN (0, 1)),
  is_completed INTEGER NOT NULL DEFAULT 0 CHECK (is_completed IN (0, 1)),
  completed_by TEXT NOT NULL DEFAULT '',
  completed_at TEXT,
  note TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS service_attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL REFERENCES service_tickets(id) ON DELETE CASCADE,
  kind TEXT NOT NULL DEFAULT 'intake' CHECK (kind IN ('intake', 'diagnosis', 'repair', 'quality', 'delivery', 'document')),
  file_name TEXT NOT NULL DEFAULT '',
  data_uri TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS service_signoffs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ticket_id INTEGER NOT NULL UNIQUE REFERENCES service_tickets(id) ON DELETE CASCADE,
  customer_name TEXT NOT NULL,
  signature_data TEXT NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  signed_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS service_contract_visits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  contract_id INTEGER NOT NULL REFERENCES service_contracts(id) ON DELETE CASCADE,
  ticket_id INTEGER REFERENCES service_tickets(id) ON DELETE SET NULL,
  scheduled_at TEXT NOT NULL,
  completed_at TEXT,
  status TEXT NOT NULL DEFAULT 'scheduled' CHECK (status IN ('scheduled', 'completed', 'missed', 'cancelled')),
  note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_service_ticket_status_sla ON service_tickets(status, promised_at);
CREATE INDEX IF NOT EXISTS idx_service_ticket_customer ON service_tickets(customer_id, opened_at);
CREATE INDEX IF NOT EXISTS idx_service_ticket_serial ON service_tickets(serial_no, opened_at);
CREATE INDEX IF NOT EXISTS idx_service_ticket_technician ON service_tickets(assigned_technician_id, status);
CREATE INDEX IF NOT EXISTS idx_service_event_ticket ON service_ticket_events(ticket_id, created_at);
CREATE INDEX IF NOT EXISTS idx_service_part_ticket ON service_job_parts(ticket_id, status);
CREATE INDEX IF NOT EXISTS idx_service_labor_ticket ON service_job_labor(ticket_id, status);
CREATE INDEX IF NOT EXISTS idx_service_contract_customer ON service_contracts(customer_id, status, end_date);
CREATE INDEX IF NOT EXISTS idx_service_visit_schedule ON service_contract_visits(status, scheduled_at);
)SQL";

} // namespace

// Returns complete CREATE TRIGGER statements, one per list entry, because a trigger body holds
// semicolons of its own and must reach SQLite as a single statement. Most values handed to
// _notificationInsertSql are SQL text rather than data: NEW.id stays unevaluated here and takes
// the ticket's value when the trigger fires, and a constant such as 'created' brings its own
// quotes.
QStringList DatabaseService::_afterSalesTriggerSql()
{
    // Becomes the WHEN condition of both notification triggers, so when it is false the body is
    // skipped and the ticket write still goes through. The status guard holds regardless of it.
    // The two-argument arg() fills %1 and %2 in one pass, so a marker inside this text would not
    // be substituted again.
    const QString enabled = _notificationsEnabledSql();
    const QString ticketNo = QStringLiteral("NEW.ticket_no");
    // The single quotes belong to the SQL: for ticket T-7 the expression yields Service ticket
    // T-7.
    const QString title = QStringLiteral("'Service ticket ' || NEW.ticket_no");
    // RAISE(ABORT) undoes the whole statement, so closed to received fails with
    // SERVICE_TICKET_TERMINAL; closed to closed passes, and so do updates of other columns. UPDATE
    // OF goes by the columns named in SET, so saving an unchanged status still fires the update
    // trigger, as 'updated'. There urgent is tested first: an urgent overdue ticket is critical,
    // not warning. datetime() brings promised_at to UTC before the comparison with now; text it
    // cannot parse gives NULL and falls through to info.
    return {
        QStringLiteral("CREATE TRIGGER service_terminal_status_guard BEFORE UPDATE OF status ON service_tickets "
                       "WHEN OLD.status IN ('closed', 'cancelled') AND NEW.status IS NOT OLD.status BEGIN\n"
                       "SELECT RAISE(ABORT, 'SERVICE_TICKET_TERMINAL');\nEND"),
        QStringLiteral("CREATE TRIGGER notification_service_ticket_insert AFTER INSERT ON service_tickets WHEN %1 BEGIN\n%2\nEND")
            .arg(enabled, _notificationInsertSql(QStringLiteral("service"), QStringLiteral("'created'"),
                                                 QStringLiteral("NEW.id"), ticketNo, title,
                                                 QStringLiteral("CASE NEW.priority WHEN 'urgent' THEN 'critical' "
                                                                "WHEN 'high' THEN 'warning' ELSE 'info' END"))),
        QStringLiteral("CREATE TRIGGER notification_service_ticket_update "
                       "AFTER UPDATE OF status, promised_at, priority ON service_tickets WHEN %1 BEGIN\n%2\nEND")
            .arg(enabled,
                 _notificationInsertSql(
                     QStringLiteral("service"),
                     QStringLiteral("CASE WHEN NEW.status IS NOT OLD.status THEN 'status_changed' ELSE 'updated' END"),
                     QStringLiteral("NEW.id"), ticketNo, title,
                     QStringLiteral("CASE WHEN NEW.priority = 'urgent' THEN 'critical' "
                                    "WHEN NEW.promised_at IS NOT NULL AND NEW.promised_at <> '' "
                                    "AND datetime(NEW.promised_at) < datetime('now') "
                                    "AND NEW.status NOT IN ('delivered', 'closed', 'cancelled') THEN 'warning' "
                                    "ELSE 'info' END"))),
    };
}

// Columns come before the index that names them, and tables before the triggers, since SQLite
// refuses an index or trigger on something that is not there yet. Unlike the tables, the triggers
// are rebuilt on each call, so an edit to their SQL also reaches existing databases.
void DatabaseService::_createAfterSalesPhaseThreeTables(SQLite::Database &db)
{
    // SQLite accepts a new NOT NULL column only with a non-null default; invoices already stored
    // therefore read as 'retail'.
    _addColumnIfMissing(db, QStringLiteral("invoices"), QStringLiteral("source_type"),
                        QStringLiteral("TEXT NOT NULL DEFAULT 'retail'"));
    // Has no default, so invoices stored before the column existed hold NULL and readers must
    // allow for it.
    _addColumnIfMissing(db, QStringLiteral("invoices"), QStringLiteral("source_id"), QStringLiteral("INTEGER"));
    // Not unique, so several invoices may share one source. The type leads, which suits lookups by
    // type and id together.
    sql::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoice_source ON invoices(source_type, source_id)"));
    // Read as Latin-1, so the script must stay ASCII. Its partial unique index on invoice_id ties
    // an invoice to one ticket at most, while tickets without an invoice are left out of it.
    sql::execScript(db, QString::fromLatin1(afterSalesTablesSql));
    // These names must match the ones in _afterSalesTriggerSql. The statements there have no IF
    // NOT EXISTS, so a trigger added there but not here fails on the second run, and one renamed
    // without keeping its old name here leaves the old trigger firing beside the new.
    for (const char *name :
         {"service_terminal_status_guard", "notification_service_ticket_insert", "notification_service_ticket_update"})
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS ") + QString::fromLatin1(name));
    // The guard acts before an update and the notifications after a write, so a refused status
    // change leaves no notification whatever the order of creation.
    for (const QString &trigger : _afterSalesTriggerSql())
        sql::exec(db, trigger);
}
