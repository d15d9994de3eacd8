/*
 * Creates the SQLite tables, indexes and triggers for tax records and seeds a starting profile for
 * Iraq. The triggers are kept as data: guards() lists an event, a refusal condition and an error
 * code for each, and whenOf() turns an entry into a WHEN clause that may follow a different rule
 * while a sync batch is written. Four tables of status steps supply both the normal status tests
 * and the looser sync ones. create() has a fixed order, because later steps read or fill what
 * earlier ones made. It can run again on an existing database: tables and indexes are kept,
 * triggers are rebuilt and seed rows that exist are left alone.
 */
#include "services/tax/tax_compliance_schema.h"

#include "core/clock.h"
#include "services/database/guard_support.h"
#include "services/database/sql.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Dates are stored as text and compared through date(). SQLite accepts a CHECK whose result is
// NULL, so an empty valid_to passes the period check, and the rate overlap guard reads it as open
// ended, just like NULL. IF NOT EXISTS leaves an existing table untouched: a column added to this
// text reaches older databases only through a separate step such as _addColumnIfMissing().
const char *const masterTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS tax_jurisdictions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_code TEXT NOT NULL UNIQUE,
  country_code TEXT NOT NULL,
  name TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  integration_mode TEXT NOT NULL DEFAULT 'export_only' CHECK (integration_mode IN ('export_only', 'api', 'disabled')),
  official_endpoint TEXT NOT NULL DEFAULT '',
  validation_profile TEXT NOT NULL DEFAULT 'UBL-2.1',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  legal_notice TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tax_codes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  tax_code TEXT NOT NULL,
  name TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT 'standard'
    CHECK (category IN ('standard', 'zero', 'exempt', 'out_of_scope', 'withholding')),
  recoverable_percent REAL NOT NULL DEFAULT 100 CHECK (recoverable_percent BETWEEN 0 AND 100),
  requires_exemption_reason INTEGER NOT NULL DEFAULT 0 CHECK (requires_exemption_reason IN (0, 1)),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL,
  UNIQUE (jurisdiction_id, tax_code)
);
CREATE TABLE IF NOT EXISTS tax_rates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tax_code_id INTEGER NOT NULL REFERENCES tax_codes(id),
  direction TEXT NOT NULL DEFAULT 'both' CHECK (direction IN ('sales', 'purchase', 'both')),
  rate_percent REAL NOT NULL CHECK (rate_percent BETWEEN 0 AND 100),
  price_includes_tax INTEGER NOT NULL DEFAULT 0 CHECK (price_includes_tax IN (0, 1)),
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  authority_reference TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  CHECK (valid_to IS NULL OR date(valid_to) >= date(valid_from))
);
CREATE TABLE IF NOT EXISTS tax_exemptions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  exemption_code TEXT NOT NULL,
  description TEXT NOT NULL,
  certificate_no TEXT NOT NULL DEFAULT '',
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL,
  UNIQUE (jurisdiction_id, exemption_code),
  CHECK (valid_to IS NULL OR date(valid_to) >= date(valid_from))
);
CREATE TABLE IF NOT EXISTS tax_party_profiles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  party_type TEXT NOT NULL CHECK (party_type IN ('business', 'customer', 'supplier')),
  party_id INTEGER,
  legal_name TEXT NOT NULL DEFAULT '',
  tax_registration_no TEXT NOT NULL DEFAULT '',
  national_id TEXT NOT NULL DEFAULT '',
  registration_status TEXT NOT NULL DEFAULT 'unregistered'
    CHECK (registration_status IN ('registered', 'unregistered', 'exempt', 'unknown')),
  default_tax_code_id INTEGER REFERENCES tax_codes(id),
  default_exemption_id INTEGER REFERENCES tax_exemptions(id),
  address TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  country_code TEXT NOT NULL DEFAULT 'IQ',
  electronic_address TEXT NOT NULL DEFAULT '',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (jurisdiction_id, party_type, party_id)
);
)SQL";

// Lines and breakdowns copy the tax code, category and rate instead of referring to tax_codes and
// tax_rates, so later changes there do not alter issued documents. Line tables cascade from their
// header, which lets a deleted draft take its lines along, while the delete guards stop this for
// frozen headers. A revision is unique per source; SQLite treats NULLs as distinct, so documents
// without a source_id do not collide. The status lists in the CHECKs must agree with the step
// tables and frozen lists further down.
const char *const documentTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS tax_product_profiles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  sales_tax_code_id INTEGER REFERENCES tax_codes(id),
  purchase_tax_code_id INTEGER REFERENCES tax_codes(id),
  exemption_id INTEGER REFERENCES tax_exemptions(id),
  commodity_code TEXT NOT NULL DEFAULT '',
  classification_note TEXT NOT NULL DEFAULT '',
  valid_from TEXT NOT NULL,
  valid_to TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (jurisdiction_id, product_id, valid_from),
  CHECK (valid_to IS NULL OR date(valid_to) >= date(valid_from))
);
CREATE TABLE IF NOT EXISTS tax_documents (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  source_type TEXT NOT NULL CHECK (source_type IN ('invoice', 'purchase', 'service_invoice', 'supplier_bill', 'manual')),
  source_id INTEGER,
  source_no TEXT NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1 CHECK (revision > 0),
  supersedes_id INTEGER REFERENCES tax_documents(id),
  direction TEXT NOT NULL CHECK (direction IN ('sales', 'purchase')),
  issue_date TEXT NOT NULL,
  party_type TEXT NOT NULL CHECK (party_type IN ('customer', 'supplier', 'cash')),
  party_id INTEGER,
  party_name TEXT NOT NULL,
  party_tax_no TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL,
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  subtotal REAL NOT NULL DEFAULT 0 CHECK (subtotal >= 0),
  discount REAL NOT NULL DEFAULT 0 CHECK (discount >= 0),
  taxable_amount REAL NOT NULL DEFAULT 0 CHECK (taxable_amount >= 0),
  tax_amount REAL NOT NULL DEFAULT 0 CHECK (tax_amount >= 0),
  recoverable_tax REAL NOT NULL DEFAULT 0 CHECK (recoverable_tax >= 0),
  total_amount REAL NOT NULL DEFAULT 0 CHECK (total_amount >= 0),
  source_total REAL NOT NULL DEFAULT 0 CHECK (source_total >= 0),
  discrepancy REAL NOT NULL DEFAULT 0,
  validation_status TEXT NOT NULL DEFAULT 'pending' CHECK (validation_status IN ('pending', 'valid', 'warning', 'invalid')),
  validation_message TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'finalized', 'superseded', 'cancelled')),
  document_hash TEXT NOT NULL DEFAULT '',
  previous_document_hash TEXT NOT NULL DEFAULT '',
  finalized_at TEXT,
  finalized_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (source_type, source_id, revision)
);
CREATE TABLE IF NOT EXISTS tax_document_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tax_document_id INTEGER NOT NULL REFERENCES tax_documents(id) ON DELETE CASCADE,
  line_no INTEGER NOT NULL CHECK (line_no > 0),
  source_line_id INTEGER,
  product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,
  item_name TEXT NOT NULL,
  item_sku TEXT NOT NULL DEFAULT '',
  quantity REAL NOT NULL CHECK (quantity > 0),
  unit_price REAL NOT NULL CHECK (unit_price >= 0),
  gross_amount REAL NOT NULL CHECK (gross_amount >= 0),
  discount_amount REAL NOT NULL DEFAULT 0 CHECK (discount_amount >= 0),
  taxable_amount REAL NOT NULL CHECK (taxable_amount >= 0),
  tax_code TEXT NOT NULL,
  tax_category TEXT NOT NULL,
  rate_percent REAL NOT NULL CHECK (rate_percent BETWEEN 0 AND 100),
  price_includes_tax INTEGER NOT NULL DEFAULT 0 CHECK (price_includes_tax IN (0, 1)),
  tax_amount REAL NOT NULL CHECK (tax_amount >= 0),
  recoverable_tax REAL NOT NULL DEFAULT 0 CHECK (recoverable_tax >= 0),
  line_total REAL NOT NULL CHECK (line_total >= 0),
  exemption_code TEXT NOT NULL DEFAULT '',
  exemption_reason TEXT NOT NULL DEFAULT '',
  UNIQUE (tax_document_id, line_no)
);
CREATE TABLE IF NOT EXISTS tax_document_breakdowns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tax_document_id INTEGER NOT NULL REFERENCES tax_documents(id) ON DELETE CASCADE,
  tax_code TEXT NOT NULL,
  tax_category TEXT NOT NULL,
  rate_percent REAL NOT NULL CHECK (rate_percent BETWEEN 0 AND 100),
  taxable_amount REAL NOT NULL DEFAULT 0 CHECK (taxable_amount >= 0),
  tax_amount REAL NOT NULL DEFAULT 0 CHECK (tax_amount >= 0),
  recoverable_tax REAL NOT NULL DEFAULT 0 CHECK (recoverable_tax >= 0),
  exemption_code TEXT NOT NULL DEFAULT '',
  exemption_reason TEXT NOT NULL DEFAULT '',
  UNIQUE (tax_document_id, tax_code, rate_percent, exemption_code)
);
CREATE TABLE IF NOT EXISTS e_invoice_documents (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tax_document_id INTEGER NOT NULL REFERENCES tax_documents(id),
  format TEXT NOT NULL CHECK (format IN ('UBL-2.1', 'JSON-1.0')),
  document_uuid TEXT NOT NULL UNIQUE,
  profile_id TEXT NOT NULL DEFAULT 'ZELTO-EXPORT-1.0',
  status TEXT NOT NULL DEFAULT 'generated'
    CHECK (status IN ('generated', 'exported', 'submitted', 'accepted', 'rejected', 'cancelled')),
  payload TEXT NOT NULL,
  payload_sha256 TEXT NOT NULL,
  qr_payload TEXT NOT NULL,
  government_reference TEXT NOT NULL DEFAULT '',
  response_code TEXT NOT NULL DEFAULT '',
  response_message TEXT NOT NULL DEFAULT '',
  generated_at TEXT NOT NULL,
  exported_at TEXT,
  submitted_at TEXT,
  responded_at TEXT,
  UNIQUE (tax_document_id, format)
);
CREATE TABLE IF NOT EXISTS e_invoice_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  e_invoice_id INTEGER NOT NULL REFERENCES e_invoice_documents(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL,
  from_status TEXT NOT NULL DEFAULT '',
  to_status TEXT NOT NULL DEFAULT '',
  reference TEXT NOT NULL DEFAULT '',
  message TEXT NOT NULL DEFAULT '',
  payload_sha256 TEXT NOT NULL DEFAULT '',
  actor TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS fiscal_notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  note_no TEXT NOT NULL UNIQUE,
  note_type TEXT NOT NULL CHECK (note_type IN ('credit', 'debit')),
  source_tax_document_id INTEGER NOT NULL REFERENCES tax_documents(id),
  issue_date TEXT NOT NULL,
  reason_code TEXT NOT NULL,
  reason TEXT NOT NULL,
  currency TEXT NOT NULL,
  exchange_rate REAL NOT NULL DEFAULT 1 CHECK (exchange_rate > 0),
  taxable_amount REAL NOT NULL DEFAULT 0 CHECK (taxable_amount >= 0),
  tax_amount REAL NOT NULL DEFAULT 0 CHECK (tax_amount >= 0),
  total_amount REAL NOT NULL DEFAULT 0 CHECK (total_amount >= 0),
  accounting_source_type TEXT NOT NULL DEFAULT '',
  accounting_source_id INTEGER,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'finalized', 'cancelled')),
  document_hash TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  finalized_at TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS fiscal_note_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  fiscal_note_id INTEGER NOT NULL REFERENCES fiscal_notes(id) ON DELETE CASCADE,
  source_tax_line_id INTEGER REFERENCES tax_document_lines(id),
  line_no INTEGER NOT NULL CHECK (line_no > 0),
  description TEXT NOT NULL,
  quantity REAL NOT NULL DEFAULT 1 CHECK (quantity > 0),
  taxable_amount REAL NOT NULL CHECK (taxable_amount >= 0),
  tax_code TEXT NOT NULL,
  rate_percent REAL NOT NULL CHECK (rate_percent BETWEEN 0 AND 100),
  tax_amount REAL NOT NULL CHECK (tax_amount >= 0),
  total_amount REAL NOT NULL CHECK (total_amount >= 0),
  UNIQUE (fiscal_note_id, line_no)
);
CREATE TABLE IF NOT EXISTS tax_return_periods (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  jurisdiction_id INTEGER NOT NULL REFERENCES tax_jurisdictions(id),
  return_no TEXT NOT NULL UNIQUE,
  period_start TEXT NOT NULL,
  period_end TEXT NOT NULL,
  currency TEXT NOT NULL DEFAULT 'IQD',
  status TEXT NOT NULL DEFAULT 'draft'
    CHECK (status IN ('draft', 'calculated', 'approved', 'filed', 'locked', 'voided')),
  taxable_sales REAL NOT NULL DEFAULT 0,
  output_tax REAL NOT NULL DEFAULT 0,
  taxable_purchases REAL NOT NULL DEFAULT 0,
  input_tax REAL NOT NULL DEFAULT 0,
  recoverable_input_tax REAL NOT NULL DEFAULT 0,
  credit_adjustments REAL NOT NULL DEFAULT 0,
  debit_adjustments REAL NOT NULL DEFAULT 0,
  other_adjustments REAL NOT NULL DEFAULT 0,
  net_tax_due REAL NOT NULL DEFAULT 0,
  export_payload TEXT NOT NULL DEFAULT '',
  payload_sha256 TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  approved_by TEXT NOT NULL DEFAULT '',
  filed_reference TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  calculated_at TEXT,
  approved_at TEXT,
  filed_at TEXT,
  locked_at TEXT,
  UNIQUE (jurisdiction_id, period_start, period_end),
  CHECK (date(period_start) <= date(period_end))
);
CREATE TABLE IF NOT EXISTS tax_return_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tax_return_id INTEGER NOT NULL REFERENCES tax_return_periods(id) ON DELETE CASCADE,
  tax_code TEXT NOT NULL,
  tax_category TEXT NOT NULL,
  rate_percent REAL NOT NULL CHECK (rate_percent BETWEEN 0 AND 100),
  taxable_sales REAL NOT NULL DEFAULT 0,
  output_tax REAL NOT NULL DEFAULT 0,
  taxable_purchases REAL NOT NULL DEFAULT 0,
  input_tax REAL NOT NULL DEFAULT 0,
  recoverable_input_tax REAL NOT NULL DEFAULT 0,
  credit_adjustments REAL NOT NULL DEFAULT 0,
  debit_adjustments REAL NOT NULL DEFAULT 0,
  UNIQUE (tax_return_id, tax_code, tax_category, rate_percent)
);
CREATE TABLE IF NOT EXISTS tax_audit_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  event_no TEXT NOT NULL UNIQUE,
  entity_type TEXT NOT NULL,
  entity_id INTEGER NOT NULL,
  action TEXT NOT NULL,
  actor TEXT NOT NULL DEFAULT '',
  event_data_json TEXT NOT NULL DEFAULT '{}',
  previous_hash TEXT NOT NULL DEFAULT '',
  event_hash TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL
);
)SQL";

// The rate index begins with tax_code_id and the return index with jurisdiction_id, the columns
// which the overlap guards compare by equality. The document source index sorts revisions in
// descending order, so the newest revision of a source comes first.
const char *const indexesSql = R"SQL(
CREATE INDEX IF NOT EXISTS idx_tax_rates_effective ON tax_rates(tax_code_id, direction, valid_from, valid_to);
CREATE INDEX IF NOT EXISTS idx_tax_party_lookup ON tax_party_profiles(jurisdiction_id, party_type, party_id);
CREATE INDEX IF NOT EXISTS idx_tax_product_effective ON tax_product_profiles(jurisdiction_id, product_id, valid_from, valid_to);
CREATE INDEX IF NOT EXISTS idx_tax_document_source ON tax_documents(source_type, source_id, revision DESC);
CREATE INDEX IF NOT EXISTS idx_tax_document_period ON tax_documents(jurisdiction_id, direction, issue_date, status);
CREATE INDEX IF NOT EXISTS idx_tax_line_document ON tax_document_lines(tax_document_id, line_no);
CREATE INDEX IF NOT EXISTS idx_e_invoice_status ON e_invoice_documents(status, generated_at);
CREATE INDEX IF NOT EXISTS idx_e_invoice_event ON e_invoice_events(e_invoice_id, created_at);
CREATE INDEX IF NOT EXISTS idx_fiscal_note_period ON fiscal_notes(jurisdiction_id, issue_date, status);
CREATE INDEX IF NOT EXISTS idx_tax_return_period ON tax_return_periods(jurisdiction_id, period_start, period_end);
CREATE INDEX IF NOT EXISTS idx_tax_audit_entity ON tax_audit_events(entity_type, entity_id, created_at);
)SQL";

// Set while a peer's sync batch is written (the apply path sets this switch inside its
// transaction). A batch upserts whole rows, so an unchanged frozen row is written again column by
// column, and it may carry several status steps, or a new header before its lines, at once.
const QString applying = QStringLiteral(
    "COALESCE((SELECT value FROM settings WHERE key = 'sync_capture_suspended'), '0') = '1'");

// The rate overlap condition; {self} excludes the row itself on update.
const char *const rateOverlap =
    "NEW.is_active = 1 AND EXISTS (SELECT 1 FROM tax_rates r WHERE r.tax_code_id = NEW.tax_code_id "
    "AND r.is_active = 1 {self}AND (r.direction = NEW.direction OR r.direction = 'both' OR NEW.direction = 'both') "
    "AND date(r.valid_from) <= date(COALESCE(NULLIF(NEW.valid_to, ''), '9999-12-31')) "
    "AND date(COALESCE(NULLIF(r.valid_to, ''), '9999-12-31')) >= date(NEW.valid_from))";
// Both ends of a period belong to it: a return that ends on the 31st overlaps one that begins on
// the 31st, but not one that begins the day after. Voided returns are ignored on both sides, so
// voiding one frees its period for this test. {self} works as in the rate condition.
const char *const returnOverlap =
    "NEW.status <> 'voided' AND EXISTS (SELECT 1 FROM tax_return_periods p WHERE "
    "p.jurisdiction_id = NEW.jurisdiction_id AND p.status <> 'voided' {self}"
    "AND date(p.period_start) <= date(NEW.period_end) AND date(p.period_end) >= date(NEW.period_start))";

// An UPDATE OF trigger fires when a column is named in SET, even with an unchanged value, so local
// code must not name these columns for a final document. The columns id, supersedes_id, status and
// updated_at are not listed, which leaves room for the step from finalized to superseded. A new
// data column has to be added here to be frozen.
const char *const documentFrozenColumns =
    "jurisdiction_id, source_type, source_id, source_no, revision, direction, issue_date, party_type, party_id, "
    "party_name, party_tax_no, currency, exchange_rate, subtotal, discount, taxable_amount, tax_amount, "
    "recoverable_tax, total_amount, source_total, discrepancy, validation_status, validation_message, "
    "document_hash, previous_document_hash, finalized_at, finalized_by, created_at";
// Apart from id and status, the whole row is listed. The guard looks at the old status, so these
// columns can still be written in the same update that takes a row out of generated.
const char *const eInvoiceFrozenColumns =
    "tax_document_id, format, document_uuid, profile_id, payload, payload_sha256, qr_payload, "
    "government_reference, response_code, response_message, generated_at, exported_at, submitted_at, responded_at";
// All columns except id and status. The hash and finalized_at have to be set before or in the
// update that finalizes the note, while the old status is still draft.
const char *const noteFrozenColumns =
    "jurisdiction_id, note_no, note_type, source_tax_document_id, issue_date, reason_code, reason, currency, "
    "exchange_rate, taxable_amount, tax_amount, total_amount, accounting_source_type, accounting_source_id, "
    "document_hash, created_by, finalized_at, created_at";
// filed_reference, filed_at and locked_at are missing on purpose of the flow: they are filled
// after approval and have two guards of their own. Filing data of an approved return can be
// written only in the update that moves it to filed, and locked_at of a filed return only in the
// one that moves it to locked. A sync batch may also bring filing data with a jump from approved
// straight to locked.
const char *const returnFrozenColumns =
    "jurisdiction_id, return_no, period_start, period_end, currency, taxable_sales, output_tax, taxable_purchases, "
    "input_tax, recoverable_input_tax, credit_adjustments, debit_adjustments, other_adjustments, net_tax_due, "
    "export_payload, payload_sha256, created_by, approved_by, created_at, calculated_at, approved_at";

// These lists are pasted behind IN in the guard conditions. For documents, draft is the one status
// left out, so it is the one in which lines and amounts can change.
const char *const finalDocument = "('finalized', 'superseded', 'cancelled')";
// A generated e-invoice is still open; from exported on its content is fixed.
const char *const frozenEInvoice = "('exported', 'submitted', 'accepted', 'rejected', 'cancelled')";
const char *const finalNote = "('finalized', 'cancelled')";
// Both draft and calculated stay open, so a return can be calculated again until it is approved.
const char *const frozenReturn = "('approved', 'filed', 'locked', 'voided')";

// What a guard tests while a peer's batch is written.
enum class DuringSync {
    Holds,         // the same test
    StandsAside,   // overlap tests: the batch may bring the rows in any order
    ChangedValue,  // a frozen row is refused only when a written value differs from the stored one
    ForwardStatus, // a status may move several steps forward at once, never back
    NewHeader,     // a line under a frozen header, unless the same batch brought that header
};

// One trigger as data. The texts are joined into SQL without escaping, so they must be valid SQL
// fragments, and the code must not contain a single quote.
struct GuardText {
    QString name;
    // Timing, operation and table, for example BEFORE UPDATE OF status ON fiscal_notes.
    // valueChanged() parses this text for its column list and its table, so an update event has to
    // end with ON and the table name.
    QString event;
    // True means refuse. A NULL result does not fire the trigger, so the write goes through.
    QString condition;
    // Becomes the message of RAISE, and so the text that a failed statement reports.
    QString code;
    DuringSync sync;
    // ChangedValue may set it too, as the filing guard does; left empty there, the normal
    // condition is used.
    QString syncCondition = {}; // for ForwardStatus and NewHeader
};

// Status machines: the steps out of each status (staying is always allowed).
using Steps = QList<std::pair<QString, QStringList>>;

// Turns filed and voided into ('filed', 'voided'), ready to stand behind IN. Quotes inside a word
// are not escaped, which suits the status constants it is given.
QString quotedList(const QStringList &words)
{
    QStringList quoted;
    for (const QString &word : words)
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Builds the refusal test, not the permission. For fiscal notes it reads: the status differs, and
// it is not the case that the old one is draft and the new one is finalized or cancelled. A status
// without an entry in the steps matches none of the pairs, so it can no longer be left.
QString statusTest(const Steps &steps)
{
    QStringList allowed;
    for (const auto &[from, to] : steps)
        allowed << QStringLiteral("(OLD.status = '%1' AND NEW.status IN %2)").arg(from, quotedList(to));
    return QStringLiteral("NEW.status <> OLD.status AND NOT (%1)").arg(allowed.join(QStringLiteral(" OR ")));
}

// Every status reachable from each status in one or more steps.
Steps reachable(const Steps &steps)
{
    // Lookup from a status to its direct successors. Final statuses are not in it, and value()
    // then returns an empty list, which ends the walk there.
    QHash<QString, QStringList> next;
    for (const auto &[from, to] : steps)
        next.insert(from, to);
    Steps closure;
    for (const auto &[from, to] : steps) {
        // Walks breadth first from the direct successors. For documents, draft starts with
        // finalized and cancelled; finalized then adds superseded, so draft reaches all three and
        // a batch may bring a draft straight to superseded.
        QStringList found;
        QStringList queue = to;
        while (!queue.isEmpty()) {
            const QString status = queue.takeFirst();
            // Needed for more than tidiness: calculated and draft lead to each other in the return
            // steps, and without this test the queue would never run empty.
            if (found.contains(status))
                continue;
            found << status;
            queue << next.value(status);
        }
        // Entries keep the order of the input, and statuses with no way out get none here either.
        // statusTest() can therefore use the result like a normal step table.
        closure.append({from, found});
    }
    return closure;
}

// Superseded and cancelled have no entry, so they are end states. A finalized document cannot
// return to draft; a correction needs a new revision.
const Steps documentSteps{{QStringLiteral("draft"), {QStringLiteral("finalized"), QStringLiteral("cancelled")}},
                          {QStringLiteral("finalized"), {QStringLiteral("superseded"), QStringLiteral("cancelled")}}};
// Export is optional, since a generated e-invoice may be submitted directly. Once submitted it can
// only be accepted or rejected, no longer cancelled.
const Steps eInvoiceSteps{
    {QStringLiteral("generated"), {QStringLiteral("exported"), QStringLiteral("submitted"), QStringLiteral("cancelled")}},
    {QStringLiteral("exported"), {QStringLiteral("submitted"), QStringLiteral("cancelled")}},
    {QStringLiteral("submitted"), {QStringLiteral("accepted"), QStringLiteral("rejected")}}};
// A note has a single decision to make: both finalized and cancelled are end states.
const Steps noteSteps{{QStringLiteral("draft"), {QStringLiteral("finalized"), QStringLiteral("cancelled")}}};
// The one machine with a way back, from calculated to draft. A return can be voided until it is
// filed; after that, locked is the only step left.
const Steps returnSteps{
    {QStringLiteral("draft"), {QStringLiteral("calculated"), QStringLiteral("voided")}},
    {QStringLiteral("calculated"), {QStringLiteral("approved"), QStringLiteral("draft"), QStringLiteral("voided")}},
    {QStringLiteral("approved"), {QStringLiteral("filed"), QStringLiteral("voided")}},
    {QStringLiteral("filed"), {QStringLiteral("locked")}}};

// The guards in drop order.
QList<GuardText> guards()
{
    const auto s = [](const char *t) { return QString::fromLatin1(t); };
    // Fills {self} with nothing for an insert and with a test against the row's own id for an
    // update, since an updated row would otherwise overlap itself. The inserted text needs its
    // trailing space because AND follows directly. In the rate condition, both clashes with sales
    // and with purchase, while a sales rate and a purchase rate may cover the same days.
    const auto overlap = [](const char *pattern, const char *self) {
        return QString::fromLatin1(pattern).replace(QStringLiteral("{self}"), QString::fromLatin1(self));
    };
    // Looks up the status of the header a line belongs to, with NEW for inserted lines and OLD for
    // stored ones. If there is no such header the lookup is NULL and the guard does not fire, so a
    // missing parent is a matter for the foreign key.
    const auto child = [&s](const char *header, const char *key, const char *row, const char *frozen) {
        return QStringLiteral("(SELECT status FROM %1 WHERE id = %2.%3) IN %4").arg(s(header), s(row), s(key), s(frozen));
    };
    // A new line under a frozen header that this batch did not bring. An upsert of a line that
    // is here already is judged by the update guard.
    const auto oldHeader = [&s, &child](const char *table, const char *header, const char *key, const char *frozen) {
        // The header counts as new when sync_batch_inserts lists its table name and id. Ids are
        // kept as text there, hence the CAST. The last part lets a line pass whose id already
        // exists. Example: a batch that brings finalized document 7 and its lines is accepted, but
        // a later batch adding one more line to document 7 is refused.
        return QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM sync_batch_inserts b WHERE b.entity_type = '%2' "
                              "AND b.entity_id = CAST(NEW.%3 AS TEXT)) AND NOT EXISTS (SELECT 1 FROM %4 WHERE id = NEW.id)")
            .arg(child(header, key, "NEW", frozen), s(header), s(key), s(table));
    };
    // Derives both tests from one step table: locally a single step is allowed, in a batch any
    // status reachable from the old one. Changing the steps therefore changes both rules together.
    const auto status = [&s](const char *name, const char *table, const Steps &steps, const char *code) {
        return GuardText{s(name), QStringLiteral("BEFORE UPDATE OF status ON %1").arg(s(table)), statusTest(steps),
                         s(code), DuringSync::ForwardStatus, statusTest(reachable(steps))};
    };
    // The order matters to guardNames(), dropGuards() and guardsInCreationOrder(); the last one
    // also needs the six document line and breakdown guards to stay next to each other. A
    // condition of 1 is met by each row, which makes the e-invoice events and the audit events
    // append-only. The delete guards use Holds, so a sync batch cannot remove a frozen row either.
    // Lines are frozen through the status of their header, as they have none of their own.
    QList<GuardText> list = {
        {s("tax_rate_overlap_insert_guard"), s("BEFORE INSERT ON tax_rates"), overlap(rateOverlap, ""),
         s("TAX_RATE_PERIOD_OVERLAP"), DuringSync::StandsAside},
        {s("tax_rate_overlap_update_guard"),
         s("BEFORE UPDATE OF tax_code_id, direction, valid_from, valid_to, is_active ON tax_rates"),
         overlap(rateOverlap, "AND r.id <> NEW.id "), s("TAX_RATE_PERIOD_OVERLAP"), DuringSync::StandsAside},
        {s("tax_document_amount_guard"), QStringLiteral("BEFORE UPDATE OF %1 ON tax_documents").arg(s(documentFrozenColumns)),
         QStringLiteral("OLD.status IN %1").arg(s(finalDocument)), s("FINAL_TAX_DOCUMENT_IMMUTABLE"), DuringSync::ChangedValue},
        status("tax_document_status_guard", "tax_documents", documentSteps, "TAX_DOCUMENT_STATUS_INVALID"),
        {s("tax_document_delete_guard"), s("BEFORE DELETE ON tax_documents"),
         QStringLiteral("OLD.status IN %1").arg(s(finalDocument)), s("FINAL_TAX_DOCUMENT_IMMUTABLE"), DuringSync::Holds},
        {s("tax_document_line_insert_guard"), s("BEFORE INSERT ON tax_document_lines"),
         child("tax_documents", "tax_document_id", "NEW", finalDocument), s("FINAL_TAX_DOCUMENT_IMMUTABLE"),
         DuringSync::NewHeader, oldHeader("tax_document_lines", "tax_documents", "tax_document_id", finalDocument)},
        {s("tax_document_line_update_guard"), s("BEFORE UPDATE ON tax_document_lines"),
         child("tax_documents", "tax_document_id", "OLD", finalDocument), s("FINAL_TAX_DOCUMENT_IMMUTABLE"), DuringSync::ChangedValue},
        {s("tax_document_line_delete_guard"), s("BEFORE DELETE ON tax_document_lines"),
         child("tax_documents", "tax_document_id", "OLD", finalDocument), s("FINAL_TAX_DOCUMENT_IMMUTABLE"), DuringSync::Holds},
        {s("tax_breakdown_insert_guard"), s("BEFORE INSERT ON tax_document_breakdowns"),
         child("tax_documents", "tax_document_id", "NEW", finalDocument), s("FINAL_TAX_DOCUMENT_IMMUTABLE"),
         DuringSync::NewHeader, oldHeader("tax_document_breakdowns", "tax_documents", "tax_document_id", finalDocument)},
        {s("tax_breakdown_update_guard"), s("BEFORE UPDATE ON tax_document_breakdowns"),
         child("tax_documents", "tax_document_id", "OLD", finalDocument), s("FINAL_TAX_DOCUMENT_IMMUTABLE"), DuringSync::ChangedValue},
        {s("tax_breakdown_delete_guard"), s("BEFORE DELETE ON tax_document_breakdowns"),
         child("tax_documents", "tax_document_id", "OLD", finalDocument), s("FINAL_TAX_DOCUMENT_IMMUTABLE"), DuringSync::Holds},
        {s("e_invoice_payload_guard"), QStringLiteral("BEFORE UPDATE OF %1 ON e_invoice_documents").arg(s(eInvoiceFrozenColumns)),
         QStringLiteral("OLD.status IN %1").arg(s(frozenEInvoice)), s("E_INVOICE_PAYLOAD_IMMUTABLE"), DuringSync::ChangedValue},
        status("e_invoice_status_guard", "e_invoice_documents", eInvoiceSteps, "E_INVOICE_STATUS_INVALID"),
        {s("e_invoice_delete_guard"), s("BEFORE DELETE ON e_invoice_documents"),
         QStringLiteral("OLD.status IN %1").arg(s(frozenEInvoice)), s("E_INVOICE_IMMUTABLE"), DuringSync::Holds},
        {s("e_invoice_event_update_guard"), s("BEFORE UPDATE ON e_invoice_events"), s("1"),
         s("E_INVOICE_EVENT_IMMUTABLE"), DuringSync::ChangedValue},
        {s("e_invoice_event_delete_guard"), s("BEFORE DELETE ON e_invoice_events"), s("1"),
         s("E_INVOICE_EVENT_IMMUTABLE"), DuringSync::Holds},
        {s("fiscal_note_amount_guard"), QStringLiteral("BEFORE UPDATE OF %1 ON fiscal_notes").arg(s(noteFrozenColumns)),
         QStringLiteral("OLD.status IN %1").arg(s(finalNote)), s("FINAL_FISCAL_NOTE_IMMUTABLE"), DuringSync::ChangedValue},
        status("fiscal_note_status_guard", "fiscal_notes", noteSteps, "FISCAL_NOTE_STATUS_INVALID"),
        {s("fiscal_note_delete_guard"), s("BEFORE DELETE ON fiscal_notes"),
         QStringLiteral("OLD.status IN %1").arg(s(finalNote)), s("FINAL_FISCAL_NOTE_IMMUTABLE"), DuringSync::Holds},
        {s("fiscal_note_line_insert_guard"), s("BEFORE INSERT ON fiscal_note_lines"),
         child("fiscal_notes", "fiscal_note_id", "NEW", finalNote), s("FINAL_FISCAL_NOTE_IMMUTABLE"),
         DuringSync::NewHeader, oldHeader("fiscal_note_lines", "fiscal_notes", "fiscal_note_id", finalNote)},
        {s("fiscal_note_line_update_guard"), s("BEFORE UPDATE ON fiscal_note_lines"),
         child("fiscal_notes", "fiscal_note_id", "OLD", finalNote), s("FINAL_FISCAL_NOTE_IMMUTABLE"), DuringSync::ChangedValue},
        {s("fiscal_note_line_delete_guard"), s("BEFORE DELETE ON fiscal_note_lines"),
         child("fiscal_notes", "fiscal_note_id", "OLD", finalNote), s("FINAL_FISCAL_NOTE_IMMUTABLE"), DuringSync::Holds},
        status("tax_return_status_guard", "tax_return_periods", returnSteps, "TAX_RETURN_STATUS_INVALID"),
        {s("tax_return_overlap_insert_guard"), s("BEFORE INSERT ON tax_return_periods"), overlap(returnOverlap, ""),
         s("TAX_RETURN_PERIOD_OVERLAP"), DuringSync::StandsAside},
        {s("tax_return_overlap_update_guard"),
         s("BEFORE UPDATE OF jurisdiction_id, period_start, period_end, status ON tax_return_periods"),
         overlap(returnOverlap, "AND p.id <> NEW.id "), s("TAX_RETURN_PERIOD_OVERLAP"), DuringSync::StandsAside},
        {s("tax_return_amount_guard"), QStringLiteral("BEFORE UPDATE OF %1 ON tax_return_periods").arg(s(returnFrozenColumns)),
         QStringLiteral("OLD.status IN %1").arg(s(frozenReturn)), s("APPROVED_TAX_RETURN_IMMUTABLE"), DuringSync::ChangedValue},
        {s("tax_return_filing_guard"), s("BEFORE UPDATE OF filed_reference, filed_at ON tax_return_periods"),
         s("OLD.status IN ('filed', 'locked', 'voided') OR (OLD.status = 'approved' AND NEW.status <> 'filed')"),
         s("FILED_TAX_RETURN_IMMUTABLE"), DuringSync::ChangedValue,
         s("OLD.status IN ('filed', 'locked', 'voided') OR (OLD.status = 'approved' AND NEW.status NOT IN ('filed', "
           "'locked'))")},
        {s("tax_return_lock_guard"), s("BEFORE UPDATE OF locked_at ON tax_return_periods"),
         s("OLD.status IN ('locked', 'voided') OR (OLD.status = 'filed' AND NEW.status <> 'locked')"),
         s("LOCKED_TAX_RETURN_IMMUTABLE"), DuringSync::ChangedValue},
        {s("tax_return_delete_guard"), s("BEFORE DELETE ON tax_return_periods"),
         QStringLiteral("OLD.status IN %1").arg(s(frozenReturn)), s("APPROVED_TAX_RETURN_IMMUTABLE"), DuringSync::Holds},
        {s("tax_return_line_insert_guard"), s("BEFORE INSERT ON tax_return_lines"),
         child("tax_return_periods", "tax_return_id", "NEW", frozenReturn), s("APPROVED_TAX_RETURN_IMMUTABLE"),
         DuringSync::NewHeader, oldHeader("tax_return_lines", "tax_return_periods", "tax_return_id", frozenReturn)},
        {s("tax_return_line_update_guard"), s("BEFORE UPDATE ON tax_return_lines"),
         child("tax_return_periods", "tax_return_id", "OLD", frozenReturn), s("APPROVED_TAX_RETURN_IMMUTABLE"), DuringSync::ChangedValue},
        {s("tax_return_line_delete_guard"), s("BEFORE DELETE ON tax_return_lines"),
         child("tax_return_periods", "tax_return_id", "OLD", frozenReturn), s("APPROVED_TAX_RETURN_IMMUTABLE"), DuringSync::Holds},
        {s("tax_audit_update_guard"), s("BEFORE UPDATE ON tax_audit_events"), s("1"), s("TAX_AUDIT_IMMUTABLE"), DuringSync::ChangedValue},
        {s("tax_audit_delete_guard"), s("BEFORE DELETE ON tax_audit_events"), s("1"), s("TAX_AUDIT_IMMUTABLE"), DuringSync::Holds},
    };
    return list;
}

// Creation order: the drop order with the six line and breakdown guards alternating.
QList<GuardText> guardsInCreationOrder()
{
    QList<GuardText> list = guards();
    // Finds a guard by name and gives -1 when there is none. The result is used as an index
    // without a test, so renaming one of the six guards means changing its name in the array below
    // as well.
    const auto at = [&](const char *name) {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].name == QLatin1String(name))
                return i;
        return qsizetype(-1);
    };
    const char *const alternating[] = {"tax_document_line_insert_guard", "tax_breakdown_insert_guard",
                                       "tax_document_line_update_guard", "tax_breakdown_update_guard",
                                       "tax_document_line_delete_guard", "tax_breakdown_delete_guard"};
    // The first of the six sits at the start of their block in guards(), so this is the slot where
    // the reordered block begins.
    const qsizetype first = at(alternating[0]);
    // The guards are copied out before anything is written back. Writing in place would lose
    // entries: the breakdown insert guard goes into the second slot, where the line update guard
    // still stands at that moment.
    QList<GuardText> block;
    for (const char *name : alternating)
        block.append(list[at(name)]);
    // Overwrites six slots in a row. This keeps each guard exactly once only while those slots
    // hold the same six guards; another guard placed among them would be lost and never created.
    for (int i = 0; i < 6; ++i)
        list[first + i] = block[i];
    return list;
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The names come from guards() itself and cannot drift from the triggers that are created.
const QStringList &TaxComplianceSchema::guardNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const GuardText &guard : guards())
            out << guard.name;
        return out;
    }();
    return names;
}

// Tables come first because the added column, the indexes and the column lists of the guards need
// them. The seed comes last, so its rows pass through the finished guards. The settings table must
// exist beforehand, since the guards read the sync switch from it and the seed writes to it.
void TaxComplianceSchema::create(SQLite::Database &db)
{
    sql::execScript(db, QString::fromLatin1(masterTablesSql));
    _addColumnIfMissing(db);
    sql::execScript(db, QString::fromLatin1(documentTablesSql));
    sql::execScript(db, QString::fromLatin1(indexesSql));
    // The insert guards on line tables query this table during a batch, so it has to exist before
    // they can fire.
    guard_support::createSyncBatchInsertsTable(db);
    _createGuards(db);
    _seedIraqExportProfile(db);
}

// Removes the triggers named in guards(), and does nothing for one that is absent. If a guard is
// renamed or taken out of the list, its old trigger is no longer dropped here and stays active in
// existing databases.
void TaxComplianceSchema::dropGuards(SQLite::Database &db)
{
    for (const QString &name : guardNames())
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
}

namespace {

// The test that an update guard's columns (those it names, else all of its table) really change.
QString valueChanged(SQLite::Database &db, const QString &event)
{
    // Captures the optional column list and the table: UPDATE OF locked_at ON tax_return_periods
    // gives locked_at and tax_return_periods, while UPDATE ON tax_audit_events gives an empty list
    // and the table.
    static const QRegularExpression update(QStringLiteral("UPDATE (?:OF (.+) )?ON (\\w+)$"));
    const QRegularExpressionMatch match = update.match(event);
    // An empty capture is turned into an empty list by hand, because splitting an empty string
    // would give a list with one empty column name.
    const QStringList named = match.captured(1).isEmpty() ? QStringList() : match.captured(1).split(QLatin1Char(','));
    return guard_support::valueChangedTest(db, match.captured(2), named);
}

// Builds the WHEN clause. Apart from Holds, the result has a part for local writes and, where a
// batch is tested at all, a second part joined by OR. The sync switch makes the two exclude each
// other, so a row is judged by one rule.
QString whenOf(SQLite::Database &db, const GuardText &guard)
{
    // The full condition, in force while no batch is being written. The switch is read from
    // settings each time the trigger is evaluated, so turning it on or off needs no new triggers.
    const QString local = QStringLiteral("(NOT (%1) AND (%2))").arg(applying, guard.condition);
    switch (guard.sync) {
    case DuringSync::Holds:
        // The delete guards take this path, so frozen rows are protected from a peer's batch
        // exactly as from local code.
        return guard.condition;
    case DuringSync::StandsAside:
        // There is no second part, so during a batch an overlap is not tested.
        return local;
    case DuringSync::ChangedValue:
        // During a batch the row must be frozen and a value must really change before it is
        // refused. A finalized document written again with total_amount 1000 passes if 1000 is
        // stored, but fails with 1200. The database handle is needed here for the column test of
        // the guard's table.
        return QStringLiteral("%1 OR ((%2) AND (%3) AND (%4))")
            .arg(local, applying, guard.syncCondition.isEmpty() ? guard.condition : guard.syncCondition,
                 valueChanged(db, guard.event));
    case DuringSync::ForwardStatus:
    case DuringSync::NewHeader:
        // The sync condition replaces the normal one completely. It must not be empty for these
        // two modes, since empty brackets would make the trigger invalid SQL.
        return QStringLiteral("%1 OR ((%2) AND (%3))").arg(local, applying, guard.syncCondition);
    }
    // All five modes return inside the switch. This line covers a value outside the enum and falls
    // back to the strict condition.
    return guard.condition;
}

} // namespace

// Existing triggers are dropped first, because CREATE TRIGGER fails on a name that is taken and a
// changed condition would otherwise not reach an existing database. Between the two steps the
// tables are without guards.
void TaxComplianceSchema::_createGuards(SQLite::Database &db)
{
    dropGuards(db);
    for (const GuardText &guard : guardsInCreationOrder()) {
        const QString when = whenOf(db, guard);
        // RAISE(ABORT) undoes the current statement and reports the guard's code; earlier work in
        // the same transaction stays. All parts go into one arg() call, so a percent sign inside a
        // condition is not taken for a placeholder.
        sql::exec(db, QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW WHEN %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                          .arg(guard.name, guard.event, when, guard.code));
    }
}

void TaxComplianceSchema::_addColumnIfMissing(SQLite::Database &db)
{
    // Covers databases whose tax_party_profiles table was made without this column, which CREATE
    // TABLE IF NOT EXISTS does not alter. The new column is nullable and has no default, so
    // existing rows get NULL, as SQLite requires for an added foreign key column when foreign keys
    // are enforced.
    if (!sql::columnExists(db, QStringLiteral("tax_party_profiles"), QStringLiteral("default_exemption_id")))
        sql::exec(db, QStringLiteral("ALTER TABLE tax_party_profiles ADD COLUMN default_exemption_id INTEGER "
                                     "REFERENCES tax_exemptions(id)"));
}

// Adds what is missing and leaves existing rows alone: jurisdiction, then its codes, then zero
// rates, then the default setting. A name or notice edited by the user survives later runs, since
// the insert is ignored when the jurisdiction code exists.
void TaxComplianceSchema::_seedIraqExportProfile(SQLite::Database &db)
{
    const QString now = core::nowIsoUtc();
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO tax_jurisdictions(jurisdiction_code, country_code, name, currency, "
                             "integration_mode, official_endpoint, validation_profile, is_active, legal_notice, "
                             "created_at, updated_at) VALUES ('IQ-GCT', 'IQ', ?, 'IQD', 'export_only', '', 'UBL-2.1', "
                             "1, ?, ?, ?)"),
              {QString::fromUtf8("Iraq — General Commission for Taxes"),
               QStringLiteral("Export-ready accounting data only. Rates and filing decisions require authorized tax "
                              "review."),
               now, now});
    // The id is looked up instead of taken from the insert, because an ignored insert creates no
    // row and yields no new id.
    const QVariant id =
        sql::scalar(db, QStringLiteral("SELECT id FROM tax_jurisdictions WHERE jurisdiction_code = 'IQ-GCT'"));
    // Without the jurisdiction there is nothing to attach codes to. The default setting at the end
    // is skipped as well, so it does not point to a row that is not there.
    if (!id.isValid() || id.isNull())
        return;
    // recoverable is a percentage from 0 to 100 and needsReason is 0 or 1; the CHECKs on tax_codes
    // accept nothing else. The category must likewise be one of the words listed there.
    struct Code {
        const char *code;
        const char *name;
        const char *category;
        int recoverable;
        int needsReason;
    };
    // Standard and zero-rated tax is fully recoverable. Exempt and out-of-scope codes recover
    // nothing and require an exemption reason.
    const Code codes[] = {
        {"STANDARD", "Standard — accountant configured", "standard", 100, 0},
        {"ZERO", "Zero-rated", "zero", 100, 0},
        {"EXEMPT", "Exempt", "exempt", 0, 1},
        {"OUT", "Out of scope", "out_of_scope", 0, 1},
    };
    // The unique pair of jurisdiction and code makes a repeated insert a no-op, so a code added to
    // this list later also reaches databases that were seeded before.
    for (const Code &code : codes)
        sql::exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO tax_codes(jurisdiction_id, tax_code, name, category, "
                                 "recoverable_percent, requires_exemption_reason, is_active, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
                  {id, QLatin1String(code.code), QString::fromUtf8(code.name), QLatin1String(code.category),
                   double(code.recoverable), code.needsReason, now});
    // STANDARD is left out because its rate is for the accountant to enter; until then it has no
    // rate row. The other three can be given 0 percent at once.
    for (const char *code : {"ZERO", "EXEMPT", "OUT"}) {
        const QVariant codeId = sql::scalar(
            db, QStringLiteral("SELECT id FROM tax_codes WHERE jurisdiction_id = ? AND tax_code = ?"),
            {id, QLatin1String(code)});
        if (!codeId.isValid() || codeId.isNull())
            continue;
        // tax_rates has no unique key that would make a second insert harmless, so existing rows
        // are counted instead. Inactive rates count too: one that the user has switched off is not
        // replaced by a fresh one.
        if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tax_rates WHERE tax_code_id = ?"), {codeId}).toLongLong() > 0)
            continue;
        // One row serves both directions, and it has an early start and no end date. While it is
        // active, another active rate for the same code whose period meets it is refused by the
        // overlap guard, so it has to be closed or switched off first.
        sql::exec(db,
                  QStringLiteral("INSERT INTO tax_rates(tax_code_id, direction, rate_percent, price_includes_tax, "
                                 "valid_from, valid_to, authority_reference, is_active, created_by, created_at) "
                                 "VALUES (?, 'both', 0, 0, '2000-01-01', NULL, "
                                 "'Non-standard category; verify eligibility', 1, 'system', ?)"),
                  {codeId, now});
    }
    // An existing choice of default jurisdiction is kept; the setting is written only where it
    // does not conflict with a stored row.
    sql::exec(db, QStringLiteral("INSERT OR IGNORE INTO settings(key, value) VALUES ('tax_default_jurisdiction', 'IQ-GCT')"));
}
