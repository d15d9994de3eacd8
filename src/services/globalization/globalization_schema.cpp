/*
 * Builds and refreshes the SQLite tables, indexes, seed rows and triggers for languages,
 * currencies, countries, exchange rates, revaluations and the single business profile.
 * GlobalizationSchema::create runs the whole sequence: tables, added columns, indexes, seeds from
 * parent rows to dependent ones, then triggers. The steps can be repeated on an existing file:
 * seeds skip rows whose keys are already there, so edited values survive, and the triggers are
 * dropped and built again. All state lives in the database handed in; the constant arrays here
 * only supply names and starting values. Adding a seed row therefore reaches old files on the next
 * run, while changing one does not alter rows already stored.
 */
#include "services/globalization/globalization_schema.h"

#include "core/clock.h"
#include "services/database/sql.h"

#include <QStringList>

namespace {

// IF NOT EXISTS leaves an older table exactly as it is, so a column added here also needs an entry
// in kColumnPatches to reach existing files. The CHECK lists are the accepted vocabulary for
// modes, statuses and types; seed values must match them, because INSERT OR IGNORE drops a
// violating row without an error. Times are compared as text: valid_until > effective_at is only
// meaningful when both use the same ISO layout. CHECK (id = 1) limits global_business_profiles to
// one row, and deleting a revaluation run takes its lines along through ON DELETE CASCADE.
const char *const kTables = R"SQL(
CREATE TABLE IF NOT EXISTS global_language_packs (
  code TEXT PRIMARY KEY CHECK (length(code) BETWEEN 2 AND 8),
  locale_tag TEXT NOT NULL,
  direction TEXT NOT NULL CHECK (direction IN ('rtl', 'ltr')),
  fallback_code TEXT NOT NULL DEFAULT 'en',
  version INTEGER NOT NULL DEFAULT 1 CHECK (version > 0),
  translation_count INTEGER NOT NULL DEFAULT 0 CHECK (translation_count >= 0),
  canonical_count INTEGER NOT NULL DEFAULT 0 CHECK (canonical_count >= 0),
  completeness REAL NOT NULL DEFAULT 0 CHECK (completeness BETWEEN 0 AND 1),
  pack_json TEXT NOT NULL DEFAULT '{}',
  is_builtin INTEGER NOT NULL DEFAULT 0 CHECK (is_builtin IN (0, 1)),
  is_enabled INTEGER NOT NULL DEFAULT 0 CHECK (is_enabled IN (0, 1)),
  status TEXT NOT NULL DEFAULT 'incomplete' CHECK (status IN ('builtin', 'ready', 'incomplete', 'disabled')),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS global_currency_registry (
  code TEXT PRIMARY KEY CHECK (length(code) BETWEEN 3 AND 5 AND code = upper(code)),
  numeric_code TEXT NOT NULL DEFAULT '',
  name_en TEXT NOT NULL,
  symbol TEXT NOT NULL DEFAULT '',
  minor_units INTEGER NOT NULL DEFAULT 2 CHECK (minor_units BETWEEN 0 AND 4),
  cash_rounding REAL NOT NULL DEFAULT 0 CHECK (cash_rounding >= 0),
  is_iso4217 INTEGER NOT NULL DEFAULT 1 CHECK (is_iso4217 IN (0, 1)),
  parent_currency TEXT NOT NULL DEFAULT '',
  units_per_parent REAL NOT NULL DEFAULT 1 CHECK (units_per_parent > 0),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS global_country_packs (
  country_code TEXT PRIMARY KEY CHECK (length(country_code) = 2 AND country_code = upper(country_code)),
  iso3 TEXT NOT NULL UNIQUE CHECK (length(iso3) = 3 AND iso3 = upper(iso3)),
  region_group TEXT NOT NULL CHECK (region_group IN ('arab', 'iran', 'english', 'global', 'custom')),
  name_ku TEXT NOT NULL,
  name_ar TEXT NOT NULL,
  name_fa TEXT NOT NULL,
  name_en TEXT NOT NULL,
  default_language TEXT NOT NULL REFERENCES global_language_packs(code),
  default_currency TEXT NOT NULL REFERENCES global_currency_registry(code),
  locale_tag TEXT NOT NULL,
  time_zone TEXT NOT NULL,
  date_pattern TEXT NOT NULL DEFAULT 'dd/MM/yyyy',
  time_pattern TEXT NOT NULL DEFAULT 'HH:mm',
  first_weekday INTEGER NOT NULL DEFAULT 6 CHECK (first_weekday BETWEEN 1 AND 7),
  decimal_separator TEXT NOT NULL DEFAULT '.',
  grouping_separator TEXT NOT NULL DEFAULT ',',
  digit_system TEXT NOT NULL DEFAULT 'latn' CHECK (digit_system IN ('latn', 'native')),
  measurement_system TEXT NOT NULL DEFAULT 'metric' CHECK (measurement_system IN ('metric', 'uk', 'us')),
  phone_prefix TEXT NOT NULL DEFAULT '',
  postal_code_label TEXT NOT NULL DEFAULT 'Postal code',
  tax_jurisdiction_code TEXT NOT NULL DEFAULT '',
  compliance_adapter_code TEXT NOT NULL DEFAULT 'GENERIC-UBL',
  config_json TEXT NOT NULL DEFAULT '{}',
  is_preinstalled INTEGER NOT NULL DEFAULT 1 CHECK (is_preinstalled IN (0, 1)),
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS global_address_profiles (
  country_code TEXT PRIMARY KEY REFERENCES global_country_packs(country_code),
  address_template TEXT NOT NULL DEFAULT '{line1}
{city}
{country}',
  admin_area_label TEXT NOT NULL DEFAULT 'State / Province',
  locality_label TEXT NOT NULL DEFAULT 'City',
  postal_code_label TEXT NOT NULL DEFAULT 'Postal code',
  postal_code_required INTEGER NOT NULL DEFAULT 0 CHECK (postal_code_required IN (0, 1)),
  phone_min_length INTEGER NOT NULL DEFAULT 7 CHECK (phone_min_length BETWEEN 3 AND 20),
  phone_max_length INTEGER NOT NULL DEFAULT 15 CHECK (phone_max_length BETWEEN 3 AND 20),
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS global_compliance_adapters (
  adapter_code TEXT PRIMARY KEY,
  country_code TEXT NOT NULL REFERENCES global_country_packs(country_code),
  display_name TEXT NOT NULL,
  document_standard TEXT NOT NULL DEFAULT 'UBL-2.1',
  mode TEXT NOT NULL DEFAULT 'export_only' CHECK (mode IN ('export_only', 'manual_portal', 'api')),
  certification_status TEXT NOT NULL DEFAULT 'export_only'
    CHECK (certification_status IN ('not_configured', 'export_only', 'configured', 'certified')),
  endpoint TEXT NOT NULL DEFAULT '',
  validation_profile TEXT NOT NULL DEFAULT 'UBL-2.1',
  credential_reference TEXT NOT NULL DEFAULT '',
  config_json TEXT NOT NULL DEFAULT '{}',
  last_validated_at TEXT,
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS global_business_profiles (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  country_code TEXT NOT NULL DEFAULT 'IQ' REFERENCES global_country_packs(country_code),
  ui_language TEXT NOT NULL DEFAULT 'ku' REFERENCES global_language_packs(code),
  locale_tag TEXT NOT NULL DEFAULT 'ku_IQ',
  base_currency TEXT NOT NULL DEFAULT 'IQD' REFERENCES global_currency_registry(code),
  reporting_currency TEXT NOT NULL DEFAULT 'USD' REFERENCES global_currency_registry(code),
  allowed_currencies_json TEXT NOT NULL DEFAULT '["IQD","USD"]',
  time_zone TEXT NOT NULL DEFAULT 'Asia/Baghdad',
  date_pattern TEXT NOT NULL DEFAULT 'dd/MM/yyyy',
  time_pattern TEXT NOT NULL DEFAULT 'HH:mm',
  number_locale TEXT NOT NULL DEFAULT 'en_US',
  decimal_separator TEXT NOT NULL DEFAULT '.',
  grouping_separator TEXT NOT NULL DEFAULT ',',
  digit_system TEXT NOT NULL DEFAULT 'latn' CHECK (digit_system IN ('latn', 'native')),
  measurement_system TEXT NOT NULL DEFAULT 'metric' CHECK (measurement_system IN ('metric', 'uk', 'us')),
  fiscal_year_start_month INTEGER NOT NULL DEFAULT 1 CHECK (fiscal_year_start_month BETWEEN 1 AND 12),
  tax_jurisdiction_code TEXT NOT NULL DEFAULT 'IQ-GCT',
  compliance_adapter_code TEXT NOT NULL DEFAULT 'IQ-EXPORT',
  e_invoice_mode TEXT NOT NULL DEFAULT 'export_only' CHECK (e_invoice_mode IN ('export_only', 'manual_portal', 'api')),
  config_version INTEGER NOT NULL DEFAULT 1 CHECK (config_version > 0),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS global_exchange_rates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  base_currency TEXT NOT NULL REFERENCES global_currency_registry(code),
  quote_currency TEXT NOT NULL REFERENCES global_currency_registry(code),
  rate REAL NOT NULL CHECK (rate > 0),
  effective_at TEXT NOT NULL,
  valid_until TEXT CHECK (valid_until IS NULL OR valid_until > effective_at),
  source TEXT NOT NULL DEFAULT 'manual' CHECK (source IN ('manual', 'import', 'provider')),
  provider_reference TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '',
  is_locked INTEGER NOT NULL DEFAULT 0 CHECK (is_locked IN (0, 1)),
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  CHECK (base_currency <> quote_currency),
  UNIQUE (base_currency, quote_currency, effective_at)
);
CREATE TABLE IF NOT EXISTS global_document_profiles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  country_code TEXT NOT NULL REFERENCES global_country_packs(country_code),
  language_code TEXT NOT NULL REFERENCES global_language_packs(code),
  document_type TEXT NOT NULL CHECK (document_type IN ('invoice', 'credit_note', 'debit_note', 'estimate',
    'purchase', 'receipt', 'statement', 'contract')),
  prefix TEXT NOT NULL DEFAULT '',
  next_number INTEGER NOT NULL DEFAULT 1 CHECK (next_number > 0),
  padding INTEGER NOT NULL DEFAULT 6 CHECK (padding BETWEEN 1 AND 12),
  reset_policy TEXT NOT NULL DEFAULT 'yearly' CHECK (reset_policy IN ('never', 'yearly', 'monthly')),
  paper_size TEXT NOT NULL DEFAULT 'A4' CHECK (paper_size IN ('A4', 'LETTER', 'THERMAL80')),
  legal_fields_json TEXT NOT NULL DEFAULT '{}',
  is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  updated_at TEXT NOT NULL,
  UNIQUE (country_code, document_type, language_code)
);
CREATE TABLE IF NOT EXISTS global_revaluation_runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  as_of_date TEXT NOT NULL,
  base_currency TEXT NOT NULL REFERENCES global_currency_registry(code),
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'posted', 'reversed')),
  unrealized_gain REAL NOT NULL DEFAULT 0,
  unrealized_loss REAL NOT NULL DEFAULT 0,
  journal_id INTEGER,
  note TEXT NOT NULL DEFAULT '',
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  posted_at TEXT,
  UNIQUE (as_of_date, base_currency)
);
CREATE TABLE IF NOT EXISTS global_revaluation_lines (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  run_id INTEGER NOT NULL REFERENCES global_revaluation_runs(id) ON DELETE CASCADE,
  account_type TEXT NOT NULL CHECK (account_type IN ('wallet', 'receivable', 'payable', 'bank', 'other')),
  reference_type TEXT NOT NULL DEFAULT '',
  reference_id TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL REFERENCES global_currency_registry(code),
  foreign_amount REAL NOT NULL,
  historical_rate REAL NOT NULL CHECK (historical_rate > 0),
  closing_rate REAL NOT NULL CHECK (closing_rate > 0),
  base_book_value REAL NOT NULL,
  base_revalued_value REAL NOT NULL,
  difference REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS global_migration_runs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  migration_code TEXT NOT NULL,
  from_country TEXT NOT NULL DEFAULT '',
  to_country TEXT NOT NULL DEFAULT '',
  from_base_currency TEXT NOT NULL DEFAULT '',
  to_base_currency TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'preview' CHECK (status IN ('preview', 'approved', 'completed', 'failed', 'cancelled')),
  row_count INTEGER NOT NULL DEFAULT 0 CHECK (row_count >= 0),
  checksum TEXT NOT NULL DEFAULT '',
  report_json TEXT NOT NULL DEFAULT '{}',
  created_by TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  completed_at TEXT
);
CREATE TABLE IF NOT EXISTS global_pack_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  event_type TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_key TEXT NOT NULL,
  payload_json TEXT NOT NULL DEFAULT '{}',
  previous_hash TEXT NOT NULL DEFAULT '',
  event_hash TEXT NOT NULL UNIQUE,
  actor TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
)SQL";

// Files written before the registries were complete hold fewer columns; the missing ones are added
// with their defaults so that every reader sees the full rows.
struct ColumnPatch
{
    // Must name a table that kTables creates, because patchColumns alters it without first testing
    // that it exists.
    const char *table;
    const char *column;
    // Pasted as it stands after the column name in ALTER TABLE. SQLite refuses to add a NOT NULL
    // column without a non-null default, so a definition with NOT NULL has to carry a DEFAULT,
    // which also fills the existing rows.
    const char *definition;
};

// Defaults repeat those in kTables, so an upgraded row reads like a newly inserted one. The
// exception is name_en, which has no default in kTables but needs an empty one here to be addable;
// patchColumns then fills it from the old name column where there is one. The CHECK clauses are
// not repeated, so on an upgraded table a column such as digit_system accepts values that a newly
// created table would reject.
const ColumnPatch kColumnPatches[] = {
    {"global_currency_registry", "numeric_code", "TEXT NOT NULL DEFAULT ''"},
    {"global_currency_registry", "name_en", "TEXT NOT NULL DEFAULT ''"},
    {"global_currency_registry", "cash_rounding", "REAL NOT NULL DEFAULT 0"},
    {"global_currency_registry", "is_iso4217", "INTEGER NOT NULL DEFAULT 1"},
    {"global_currency_registry", "parent_currency", "TEXT NOT NULL DEFAULT ''"},
    {"global_currency_registry", "units_per_parent", "REAL NOT NULL DEFAULT 1"},
    {"global_business_profiles", "locale_tag", "TEXT NOT NULL DEFAULT 'ku_IQ'"},
    {"global_business_profiles", "time_zone", "TEXT NOT NULL DEFAULT 'Asia/Baghdad'"},
    {"global_business_profiles", "digit_system", "TEXT NOT NULL DEFAULT 'latn'"},
    {"global_business_profiles", "measurement_system", "TEXT NOT NULL DEFAULT 'metric'"},
    {"global_business_profiles", "fiscal_year_start_month", "INTEGER NOT NULL DEFAULT 1"},
    {"global_business_profiles", "tax_jurisdiction_code", "TEXT NOT NULL DEFAULT 'IQ-GCT'"},
    {"global_business_profiles", "compliance_adapter_code", "TEXT NOT NULL DEFAULT 'IQ-EXPORT'"},
    {"global_business_profiles", "e_invoice_mode", "TEXT NOT NULL DEFAULT 'export_only'"},
    {"global_business_profiles", "config_version", "INTEGER NOT NULL DEFAULT 1"},
    {"global_exchange_rates", "provider_reference", "TEXT NOT NULL DEFAULT ''"},
    {"global_exchange_rates", "note", "TEXT NOT NULL DEFAULT ''"},
    {"global_exchange_rates", "is_locked", "INTEGER NOT NULL DEFAULT 0"},
    {"global_exchange_rates", "created_by", "TEXT NOT NULL DEFAULT ''"},
};

// Column order follows the lookups: equality columns come first, then the one used for range or
// sorting. In idx_global_rate_pair_date the descending effective_at puts the newest rate of a
// currency pair first, so a search for the latest rate at or before a given time can stop at its
// first match. An index on an absent column is an error, so a column added by patchColumns may be
// indexed here only because the patches run earlier.
const char *const kIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS idx_global_country_region ON global_country_packs(region_group, is_active);
CREATE INDEX IF NOT EXISTS idx_global_country_currency ON global_country_packs(default_currency);
CREATE INDEX IF NOT EXISTS idx_global_currency_active ON global_currency_registry(is_active, code);
CREATE INDEX IF NOT EXISTS idx_global_language_enabled ON global_language_packs(is_enabled, code);
CREATE INDEX IF NOT EXISTS idx_global_rate_pair_date
  ON global_exchange_rates(base_currency, quote_currency, effective_at DESC);
CREATE INDEX IF NOT EXISTS idx_global_adapter_country ON global_compliance_adapters(country_code, is_active);
CREATE INDEX IF NOT EXISTS idx_global_document_country ON global_document_profiles(country_code, document_type);
CREATE INDEX IF NOT EXISTS idx_global_revaluation_status ON global_revaluation_runs(status, as_of_date);
CREATE INDEX IF NOT EXISTS idx_global_revaluation_line_run ON global_revaluation_lines(run_id);
CREATE INDEX IF NOT EXISTS idx_global_migration_status ON global_migration_runs(status, created_at);
CREATE INDEX IF NOT EXISTS idx_global_pack_event_entity ON global_pack_events(entity_type, entity_key, id);
CREATE INDEX IF NOT EXISTS idx_global_pack_event_created ON global_pack_events(created_at);
)SQL";

// Must list each trigger that guardsSql creates. Those statements have no IF NOT EXISTS, so a
// trigger missing from this list would survive dropGuards and make the next create fail because
// the name is already taken. Keep a retired name here for as long as files may still contain that
// trigger.
const char *const kGuardNames[] = {
    "global_base_currency_lock",
    "global_locked_rate_update_guard",
    "global_locked_rate_delete_guard",
    "global_country_in_use_delete_guard",
    "global_currency_in_use_delete_guard",
    "global_builtin_language_delete_guard",
    "global_adapter_api_guard_insert",
    "global_adapter_api_guard_update",
    "global_posted_revaluation_update_guard",
    "global_posted_revaluation_delete_guard",
    "global_posted_revaluation_line_update_guard",
    "global_posted_revaluation_line_delete_guard",
    "global_pack_event_update_guard",
    "global_pack_event_delete_guard",
};

// Returns an SQL condition as text, not an answer. guardsSql embeds it in the base currency
// trigger, so the rows are looked up each time the trigger is evaluated, while the choice of
// tables is fixed when the trigger is built. With only invoices and payments present it gives
// EXISTS (SELECT 1 FROM invoices WHERE COALESCE(is_voided, 0) = 0) OR EXISTS (SELECT 1 FROM
// payments). A table that appears later counts only after create has run again.
QString financialPostingExists(SQLite::Database &db)
{
    // Parts of the posting test whose tables a partial file may lack count as empty.
    QStringList parts;
    // A voided invoice does not lock the base currency. COALESCE makes a null flag count as not
    // voided, so such an invoice does lock it.
    if (sql::tableExists(db, QStringLiteral("invoices")))
        parts << QStringLiteral("EXISTS (SELECT 1 FROM invoices WHERE COALESCE(is_voided, 0) = 0)");
    // For these tables a single row of whatever state is enough to count as a posting. Each is
    // tested for existence first because a trigger that names an absent table fails when it fires,
    // which would block base currency changes altogether.
    for (const char *table : {"purchases", "payments", "expenses", "accounting_journal"}) {
        if (sql::tableExists(db, QLatin1String(table)))
            parts << QStringLiteral("EXISTS (SELECT 1 FROM %1)").arg(QLatin1String(table));
    }
    // The literal 0 is false in SQLite, so with none of the tables present the trigger is still
    // valid SQL but never aborts. The joined text has no outer brackets; whoever embeds it next to
    // an AND must add them, as guardsSql does with (%1).
    return parts.isEmpty() ? QStringLiteral("0") : parts.join(QStringLiteral(" OR "));
}

// Produces the full trigger script for the tables present at this moment. It only builds text: the
// caller must have run dropGuards before executing it, since a second CREATE TRIGGER with the same
// name is an error.
QString guardsSql(SQLite::Database &db)
{
    // Shared by the insert and update triggers so that both enforce one rule. Leaving mode 'api'
    // out makes the condition false, which is why the export_only rows of seedAdapters pass. A row
    // with mode 'api', an endpoint and a profile but status 'configured' is refused, because only
    // 'certified' is accepted; an endpoint of blanks counts as empty after trim.
    const QString apiCondition = QStringLiteral(
        "NEW.mode = 'api' AND (trim(COALESCE(NEW.endpoint, '')) = '' OR trim(COALESCE(NEW.validation_profile, '')) = '' "
        "OR NEW.certification_status <> 'certified')");
    // RAISE(ABORT) undoes the statement that fired the trigger and hands its message to the
    // caller. Most conditions look at OLD, so the state before the change decides: setting
    // is_locked from 0 to 1 passes, but after that the rate can be neither edited nor unlocked.
    // The base currency trigger compares NEW with OLD, so saving the profile again with the same
    // currency is allowed even after postings. Revaluation lines have no status of their own and
    // follow that of their run.
    return QStringLiteral(R"SQL(
CREATE TRIGGER global_base_currency_lock BEFORE UPDATE OF base_currency ON global_business_profiles
WHEN NEW.base_currency <> OLD.base_currency AND (%1)
BEGIN SELECT RAISE(ABORT, 'Base currency is locked after financial posting; use an approved migration.'); END;
CREATE TRIGGER global_locked_rate_update_guard BEFORE UPDATE ON global_exchange_rates WHEN OLD.is_locked = 1
BEGIN SELECT RAISE(ABORT, 'Locked historical exchange rates are immutable.'); END;
CREATE TRIGGER global_locked_rate_delete_guard BEFORE DELETE ON global_exchange_rates WHEN OLD.is_locked = 1
BEGIN SELECT RAISE(ABORT, 'Locked historical exchange rates cannot be deleted.'); END;
CREATE TRIGGER global_country_in_use_delete_guard BEFORE DELETE ON global_country_packs
WHEN EXISTS (SELECT 1 FROM global_business_profiles WHERE country_code = OLD.country_code)
BEGIN SELECT RAISE(ABORT, 'The active business country pack cannot be deleted.'); END;
CREATE TRIGGER global_currency_in_use_delete_guard BEFORE DELETE ON global_currency_registry
WHEN EXISTS (SELECT 1 FROM global_business_profiles WHERE base_currency = OLD.code OR reporting_currency = OLD.code)
BEGIN SELECT RAISE(ABORT, 'An active business currency cannot be deleted.'); END;
CREATE TRIGGER global_builtin_language_delete_guard BEFORE DELETE ON global_language_packs WHEN OLD.is_builtin = 1
BEGIN SELECT RAISE(ABORT, 'Built-in language packs cannot be deleted.'); END;
CREATE TRIGGER global_adapter_api_guard_insert BEFORE INSERT ON global_compliance_adapters WHEN %2
BEGIN SELECT RAISE(ABORT, 'API adapters require a certified profile and endpoint.'); END;
CREATE TRIGGER global_adapter_api_guard_update BEFORE UPDATE ON global_compliance_adapters WHEN %2
BEGIN SELECT RAISE(ABORT, 'API adapters require a certified profile and endpoint.'); END;
CREATE TRIGGER global_posted_revaluation_update_guard BEFORE UPDATE ON global_revaluation_runs
WHEN OLD.status = 'posted'
BEGIN SELECT RAISE(ABORT, 'Posted revaluation runs are immutable; reverse them instead.'); END;
CREATE TRIGGER global_posted_revaluation_delete_guard BEFORE DELETE ON global_revaluation_runs
WHEN OLD.status = 'posted'
BEGIN SELECT RAISE(ABORT, 'Posted revaluation runs cannot be deleted.'); END;
CREATE TRIGGER global_posted_revaluation_line_update_guard BEFORE UPDATE ON global_revaluation_lines
WHEN EXISTS (SELECT 1 FROM global_revaluation_runs WHERE id = OLD.run_id AND status = 'posted')
BEGIN SELECT RAISE(ABORT, 'Posted revaluation lines are immutable.'); END;
CREATE TRIGGER global_posted_revaluation_line_delete_guard BEFORE DELETE ON global_revaluation_lines
WHEN EXISTS (SELECT 1 FROM global_revaluation_runs WHERE id = OLD.run_id AND status = 'posted')
BEGIN SELECT RAISE(ABORT, 'Posted revaluation lines cannot be deleted.'); END;
CREATE TRIGGER global_pack_event_update_guard BEFORE UPDATE ON global_pack_events
BEGIN SELECT RAISE(ABORT, 'Global pack audit events are append-only.'); END;
CREATE TRIGGER global_pack_event_delete_guard BEFORE DELETE ON global_pack_events
BEGIN SELECT RAISE(ABORT, 'Global pack audit events are append-only.'); END;
)SQL")
        .arg(financialPostingExists(db), apiCondition);
}

// Starting values for one row of global_currency_registry. Fields not held here, such as cash
// rounding and the parent currency, are filled in by seedCurrencies.
struct CurrencySeed
{
    // The numeric code is text because leading zeros count: "048" for BHD would become 48 as a
    // number. It is empty for a currency without an ISO number. The symbol is UTF-8 and has to go
    // through u(), while the other three are plain ASCII.
    const char *code, *numeric, *name, *symbol;
    // minor is the number of decimal places, which the table limits to 0 through 4: 3 for KWD, 0
    // for JPY. iso is stored in a column that accepts only 0 or 1, and is 0 here for TOMAN alone.
    int minor, iso;
};

// Must contain each currency named in kCountries, as well as the IQD and USD of the business
// profile, because those columns reference this registry. Codes have to be upper case and three to
// five characters long, which TOMAN just meets; INSERT OR IGNORE would skip a code outside that
// rule without reporting it.
const CurrencySeed kCurrencies[] = {
    // IQD and TOMAN keep the code as their symbol, as every stored file and amount text shows them.
    {"IQD", "368", "Iraqi dinar", "IQD", 0, 1},         {"USD", "840", "US dollar", "$", 2, 1},
    {"EUR", "978", "Euro", "€", 2, 1},                  {"GBP", "826", "Pound sterling", "£", 2, 1},
    {"IRR", "364", "Iranian rial", "﷼", 0, 1},          {"TOMAN", "", "Iranian toman", "TOMAN", 0, 0},
    {"TRY", "949", "Turkish lira", "₺", 2, 1},          {"AED", "784", "UAE dirham", "د.إ", 2, 1},
    {"SAR", "682", "Saudi riyal", "ر.س", 2, 1},         {"KWD", "414", "Kuwaiti dinar", "د.ك", 3, 1},
    {"QAR", "634", "Qatari riyal", "ر.ق", 2, 1},        {"BHD", "048", "Bahraini dinar", "د.ب", 3, 1},
    {"OMR", "512", "Omani rial", "ر.ع.", 3, 1},         {"JOD", "400", "Jordanian dinar", "د.أ", 3, 1},
    {"YER", "886", "Yemeni rial", "ر.ي", 2, 1},         {"LBP", "422", "Lebanese pound", "ل.ل", 2, 1},
    {"SYP", "760", "Syrian pound", "ل.س", 2, 1},        {"EGP", "818", "Egyptian pound", "ج.م", 2, 1},
    {"SDG", "938", "Sudanese pound", "ج.س", 2, 1},      {"LYD", "434", "Libyan dinar", "د.ل", 3, 1},
    {"TND", "788", "Tunisian dinar", "د.ت", 3, 1},      {"DZD", "012", "Algerian dinar", "دج", 2, 1},
    {"MAD", "504", "Moroccan dirham", "د.م.", 2, 1},    {"MRU", "929", "Mauritanian ouguiya", "UM", 2, 1},
    {"SOS", "706", "Somali shilling", "Sh", 2, 1},      {"DJF", "262", "Djiboutian franc", "Fdj", 0, 1},
    {"KMF", "174", "Comorian franc", "CF", 0, 1},       {"ILS", "376", "Israeli new shekel", "₪", 2, 1},
    {"CAD", "124", "Canadian dollar", "C$", 2, 1},      {"AUD", "036", "Australian dollar", "A$", 2, 1},
    {"NZD", "554", "New Zealand dollar", "NZ$", 2, 1},  {"SGD", "702", "Singapore dollar", "S$", 2, 1},
    {"INR", "356", "Indian rupee", "₹", 2, 1},          {"ZAR", "710", "South African rand", "R", 2, 1},
    {"MYR", "458", "Malaysian ringgit", "RM", 2, 1},    {"PHP", "608", "Philippine peso", "₱", 2, 1},
    {"NGN", "566", "Nigerian naira", "₦", 2, 1},        {"KES", "404", "Kenyan shilling", "KSh", 2, 1},
    {"GHS", "936", "Ghanaian cedi", "GH₵", 2, 1},       {"JPY", "392", "Japanese yen", "¥", 0, 1},
    {"CHF", "756", "Swiss franc", "CHF", 2, 1},         {"CNY", "156", "Chinese yuan", "¥", 2, 1},
};

// Starting values for one country pack. Patterns, first weekday, measurement system, tax code and
// adapter code are not stored here, since seedCountries derives them from the country code.
struct CountrySeed
{
    // ku, ar, fa and en are the display names in UTF-8 and are read through u(); en needs it too,
    // because of "Türkiye". The others are read as Latin-1 and must stay plain ASCII. language and
    // currency are keys into the language and currency tables, not free text.
    const char *code, *iso3, *region, *ku, *ar, *fa, *en, *language, *currency, *locale, *zone, *phone;
};

// Each row needs a unique two-letter code and a unique three-letter one, both upper case, or the
// insert is silently skipped. The currency is the one offered by default and need not be an ISO
// code: IR uses TOMAN. Several countries may share a currency, as US and ZZ do with USD. ZZ stands
// for no single country, so its phone prefix is empty and its zone is UTC.
const CountrySeed kCountries[] = {
    {"IQ", "IRQ", "arab", "عێراق", "العراق", "عراق", "Iraq", "ar", "IQD", "ar_IQ", "Asia/Baghdad", "+964"},
    {"SA", "SAU", "arab", "عەرەبستانی سعودی", "المملكة العربية السعودية", "عربستان سعودی", "Saudi Arabia", "ar", "SAR", "ar_SA", "Asia/Riyadh", "+966"},
    {"AE", "ARE", "arab", "ئیماراتی یەکگرتووی عەرەبی", "الإمارات العربية المتحدة", "امارات متحده عربی", "United Arab Emirates", "ar", "AED", "ar_AE", "Asia/Dubai", "+971"},
    {"KW", "KWT", "arab", "کوێت", "الكويت", "کویت", "Kuwait", "ar", "KWD", "ar_KW", "Asia/Kuwait", "+965"},
    {"QA", "QAT", "arab", "قەتەر", "قطر", "قطر", "Qatar", "ar", "QAR", "ar_QA", "Asia/Qatar", "+974"},
    {"BH", "BHR", "arab", "بەحرەین", "البحرين", "بحرین", "Bahrain", "ar", "BHD", "ar_BH", "Asia/Bahrain", "+973"},
    {"OM", "OMN", "arab", "عومان", "عُمان", "عمان", "Oman", "ar", "OMR", "ar_OM", "Asia/Muscat", "+968"},
    {"YE", "YEM", "arab", "یەمەن", "اليمن", "یمن", "Yemen", "ar", "YER", "ar_YE", "Asia/Aden", "+967"},
    {"JO", "JOR", "arab", "ئوردن", "الأردن", "اردن", "Jordan", "ar", "JOD", "ar_JO", "Asia/Amman", "+962"},
    {"LB", "LBN", "arab", "لوبنان", "لبنان", "لبنان", "Lebanon", "ar", "LBP", "ar_LB", "Asia/Beirut", "+961"},
    {"SY", "SYR", "arab", "سوریا", "سوريا", "سوریه", "Syria", "ar", "SYP", "ar_SY", "Asia/Damascus", "+963"},
    {"PS", "PSE", "arab", "فەلەستین", "فلسطين", "فلسطین", "Palestine", "ar", "ILS", "ar_PS", "Asia/Hebron", "+970"},
    {"EG", "EGY", "arab", "میسر", "مصر", "مصر", "Egypt", "ar", "EGP", "ar_EG", "Africa/Cairo", "+20"},
    {"SD", "SDN", "arab", "سودان", "السودان", "سودان", "Sudan", "ar", "SDG", "ar_SD", "Africa/Khartoum", "+249"},
    {"LY", "LBY", "arab", "لیبیا", "ليبيا", "لیبی", "Libya", "ar", "LYD", "ar_LY", "Africa/Tripoli", "+218"},
    {"TN", "TUN", "arab", "تونس", "تونس", "تونس", "Tunisia", "ar", "TND", "ar_TN", "Africa/Tunis", "+216"},
    {"DZ", "DZA", "arab", "جەزائیر", "الجزائر", "الجزایر", "Algeria", "ar", "DZD", "ar_DZ", "Africa/Algiers", "+213"},
    {"MA", "MAR", "arab", "مەغریب", "المغرب", "مراکش", "Morocco", "ar", "MAD", "ar_MA", "Africa/Casablanca", "+212"},
    {"MR", "MRT", "arab", "مۆریتانیا", "موريتانيا", "موریتانی", "Mauritania", "ar", "MRU", "ar_MR", "Africa/Nouakchott", "+222"},
    {"SO", "SOM", "arab", "سۆماڵ", "الصومال", "سومالی", "Somalia", "ar", "SOS", "ar_SO", "Africa/Mogadishu", "+252"},
    {"DJ", "DJI", "arab", "جیبوتی", "جيبوتي", "جیبوتی", "Djibouti", "ar", "DJF", "ar_DJ", "Africa/Djibouti", "+253"},
    {"KM", "COM", "arab", "کۆمۆر", "جزر القمر", "کومور", "Comoros", "ar", "KMF", "ar_KM", "Indian/Comoro", "+269"},
    {"IR", "IRN", "iran", "ئێران", "إيران", "ایران", "Iran", "fa", "TOMAN", "fa_IR", "Asia/Tehran", "+98"},
    {"TR", "TUR", "global", "تورکیا", "تركيا", "ترکیه", "Türkiye", "tr", "TRY", "tr_TR", "Europe/Istanbul", "+90"},
    {"US", "USA", "english", "ئەمریکا", "الولايات المتحدة", "ایالات متحده", "United States", "en", "USD", "en_US", "America/New_York", "+1"},
    {"GB", "GBR", "english", "بەریتانیا", "المملكة المتحدة", "بریتانیا", "United Kingdom", "en", "GBP", "en_GB", "Europe/London", "+44"},
    {"CA", "CAN", "english", "کەنەدا", "كندا", "کانادا", "Canada", "en", "CAD", "en_CA", "America/Toronto", "+1"},
    {"AU", "AUS", "english", "ۆسترالیا", "أستراليا", "استرالیا", "Australia", "en", "AUD", "en_AU", "Australia/Sydney", "+61"},
    {"NZ", "NZL", "english", "نیوزیلەندا", "نيوزيلندا", "نیوزیلند", "New Zealand", "en", "NZD", "en_NZ", "Pacific/Auckland", "+64"},
    {"IE", "IRL", "english", "ئیرلەندا", "أيرلندا", "ایرلند", "Ireland", "en", "EUR", "en_IE", "Europe/Dublin", "+353"},
    {"SG", "SGP", "english", "سینگاپور", "سنغافورة", "سنگاپور", "Singapore", "en", "SGD", "en_SG", "Asia/Singapore", "+65"},
    {"IN", "IND", "english", "هیندستان", "الهند", "هند", "India", "en", "INR", "en_IN", "Asia/Kolkata", "+91"},
    {"ZA", "ZAF", "english", "ئەفریقای باشوور", "جنوب أفريقيا", "آفریقای جنوبی", "South Africa", "en", "ZAR", "en_ZA", "Africa/Johannesburg", "+27"},
    {"MY", "MYS", "english", "مالیزیا", "ماليزيا", "مالزی", "Malaysia", "en", "MYR", "en_MY", "Asia/Kuala_Lumpur", "+60"},
    {"PH", "PHL", "english", "فلیپین", "الفلبين", "فیلیپین", "Philippines", "en", "PHP", "en_PH", "Asia/Manila", "+63"},
    {"NG", "NGA", "english", "نیجیریا", "نيجيريا", "نیجریه", "Nigeria", "en", "NGN", "en_NG", "Africa/Lagos", "+234"},
    {"KE", "KEN", "english", "کینیا", "كينيا", "کنیا", "Kenya", "en", "KES", "en_KE", "Africa/Nairobi", "+254"},
    {"GH", "GHA", "english", "غانا", "غانا", "غنا", "Ghana", "en", "GHS", "en_GH", "Africa/Accra", "+233"},
    {"ZZ", "ZZZ", "global", "نێودەوڵەتی", "دولي", "بینالمللی", "International English", "en", "USD", "en_001", "UTC", ""},
};

// Pairs a document type with its default number prefix. The first value must also appear in the
// document_type CHECK of global_document_profiles; a type added only here would be ignored on
// insert and would never get a profile.
const char *const kDocumentTypes[][2] = {
    {"invoice", "INV"}, {"credit_note", "CRN"}, {"debit_note", "DBN"}, {"estimate", "EST"},
    {"purchase", "PUR"}, {"receipt", "RCT"}, {"statement", "STM"}, {"contract", "CON"},
};

// Decodes the multi-byte literals of the seed tables. QLatin1String would turn each byte into a
// character of its own, so "€", three bytes in UTF-8, would be stored as three wrong characters.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Brings tables that existed before kTables ran up to the columns the later steps write. On a new
// file the loop finds each column present and changes nothing. The final copy from name touches
// only rows whose name_en is still empty, so repeating it does not overwrite a name that was
// edited since. It has to precede seedCurrencies, whose insert names several of the added columns.
void patchColumns(SQLite::Database &db)
{
    // The loop works per column rather than per table, so a file that already has some of the
    // columns receives just the rest.
    for (const ColumnPatch &patch : kColumnPatches) {
        // SQLite has no ADD COLUMN IF NOT EXISTS and reports a duplicate column as an error, hence
        // the test. Table and column names cannot be bound as parameters, so they are put into the
        // text; they come from the constant array, and no outside value should be passed this way.
        if (!sql::columnExists(db, QLatin1String(patch.table), QLatin1String(patch.column)))
            sql::exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(QLatin1String(patch.table), QLatin1String(patch.column),
                                   QLatin1String(patch.definition)));
    }
    // Older registries named the currency in a column of their own.
    if (sql::columnExists(db, QStringLiteral("global_currency_registry"), QStringLiteral("name")))
        sql::exec(db, QStringLiteral("UPDATE global_currency_registry SET name_en = name WHERE name_en = ''"));
}

// Must run before the countries and the business profile, which reference these codes. It gives
// each language a minimal built-in row; the text 'tr' row is completed by activateCompiledTurkish
// afterwards.
void seedLanguages(SQLite::Database &db)
{
    // Read once so that all rows of a run carry the same time, with created_at equal to updated_at
    // on a new row.
    const QString now = core::nowIsoUtc();
    const char *const rows[][3] = {
        {"ku", "ku_IQ", "rtl"}, {"ar", "ar_001", "rtl"}, {"fa", "fa_IR", "rtl"}, {"en", "en_001", "ltr"}, {"tr", "tr_TR", "ltr"},
    };
    for (const auto &row : rows) {
        // The code is the primary key, so an existing pack keeps its version, content and enabled
        // state. The counts of 1 out of 1 with completeness 1 mark the pack as complete without
        // measuring anything. On a new file 'tr' starts here with version 1 and pack '{}', and
        // activateCompiledTurkish then raises it to version 12.
        sql::exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO global_language_packs(code, locale_tag, direction, fallback_code, "
                                 "version, translation_count, canonical_count, completeness, pack_json, is_builtin, "
                                 "is_enabled, status, created_at, updated_at) VALUES (?, ?, ?, 'en', 1, 1, 1, 1, '{}', "
                                 "1, 1, 'builtin', ?, ?)"),
                  {QLatin1String(row[0]), QLatin1String(row[1]), QLatin1String(row[2]), now, now});
    }
    // Demotes a German pack that is marked as built in, instead of deleting it, so rows that
    // reference 'de' stay valid. Since is_builtin becomes 0, the WHERE clause no longer matches on
    // later runs, and a pack that is enabled again afterwards stays enabled.
    sql::exec(db, QStringLiteral("UPDATE global_language_packs SET is_builtin = 0, is_enabled = 0, status = 'incomplete', "
                                 "updated_at = ? WHERE code = 'de' AND is_builtin = 1"),
              {now});
}

// Fills the registry that countries, rates and the business profile refer to, so it has to come
// before them. Existing codes are left alone, including a changed symbol or a currency switched
// off through is_active.
void seedCurrencies(SQLite::Database &db)
{
    const QString now = core::nowIsoUtc();
    for (const CurrencySeed &c : kCurrencies) {
        // The toman is the only seeded currency expressed through another one. One toman is ten
        // rials, so it gets parent IRR and factor 10: 500 TOMAN correspond to 5000 IRR. The other
        // rows get factor 1, which also satisfies the rule that the factor is above zero.
        const bool toman = qstrcmp(c.code, "TOMAN") == 0;
        sql::exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO global_currency_registry(code, numeric_code, name_en, symbol, "
                                 "minor_units, cash_rounding, is_iso4217, parent_currency, units_per_parent, is_active, "
                                 "updated_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 1, ?)"),
                  {QLatin1String(c.code), QLatin1String(c.numeric), QLatin1String(c.name), u(c.symbol), c.minor, c.iso,
                   toman ? QStringLiteral("IRR") : QString(), toman ? 10.0 : 1.0, now});
    }
}

// Expands each CountrySeed into a full pack. Languages and currencies must be seeded first,
// because OR IGNORE skips duplicates and failed checks but does not excuse a missing foreign key
// where those are enforced.
void seedCountries(SQLite::Database &db)
{
    const QString now = core::nowIsoUtc();
    for (const CountrySeed &c : kCountries) {
        const QString code = QLatin1String(c.code);
        // The United States is the one country with its own formats: MM/dd/yyyy, h:mm a, first
        // weekday 7 and the measurement system 'us'. The remaining countries share dd/MM/yyyy,
        // HH:mm and weekday 6.
        const bool us = code == QLatin1String("US");
        // Iraq gets the tax code IQ-GCT, the same one seedBusinessProfile stores, so profile and
        // country pack agree. For other countries the codes are built from the country code: SA
        // becomes SA-GENERIC for tax and SA-EXPORT for the adapter.
        const bool iq = code == QLatin1String("IQ");
        // The three results are exactly the values the measurement_system CHECK accepts. Only US
        // and GB deviate from metric.
        const QString measurement = us ? QStringLiteral("us")
            : code == QLatin1String("GB") ? QStringLiteral("uk")
                                          : QStringLiteral("metric");
        // Separators, digit system and postal label are literals in the statement, so only 20 of
        // the values are bound. The bound list must keep the order of the question marks, which
        // skip over those literals: the measurement system comes straight after the first weekday.
        sql::exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO global_country_packs(country_code, iso3, region_group, name_ku, "
                                 "name_ar, name_fa, name_en, default_language, default_currency, locale_tag, time_zone, "
                                 "date_pattern, time_pattern, first_weekday, decimal_separator, grouping_separator, "
                                 "digit_system, measurement_system, phone_prefix, postal_code_label, "
                                 "tax_jurisdiction_code, compliance_adapter_code, config_json, is_preinstalled, "
                                 "is_active, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '.', ',', "
                                 "'latn', ?, ?, 'Postal code', ?, ?, ?, 1, 1, ?)"),
                  {code, QLatin1String(c.iso3), QLatin1String(c.region), u(c.ku), u(c.ar), u(c.fa), u(c.en),
                   QLatin1String(c.language), QLatin1String(c.currency), QLatin1String(c.locale), QLatin1String(c.zone),
                   us ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"),
                   us ? QStringLiteral("h:mm a") : QStringLiteral("HH:mm"), us ? 7 : 6, measurement,
                   QLatin1String(c.phone), iq ? QStringLiteral("IQ-GCT") : code + QStringLiteral("-GENERIC"),
                   iq ? QStringLiteral("IQ-EXPORT") : code + QStringLiteral("-EXPORT"),
                   QStringLiteral("{\"source\":\"phase6-seed\",\"locale\":\"%1\"}").arg(QLatin1String(c.locale)), now});
    }
}

// Works from the rows of global_country_packs rather than from kCountries, so a country added by
// other means gets an address profile too on the next run. It must therefore follow seedCountries.
// A country that already has a profile keeps it.
void seedAddressProfiles(SQLite::Database &db)
{
    // The first parameter is the template, the second the time. US, for example, gets the label
    // 'State', a required postal code and phone lengths from 7 to 15, whereas IQ gets 'State /
    // Province' and an optional postal code. The postal label is copied from the country pack
    // once; a later change there does not reach the profile.
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO global_address_profiles(country_code, address_template, "
                             "admin_area_label, locality_label, postal_code_label, postal_code_required, "
                             "phone_min_length, phone_max_length, updated_at) "
                             "SELECT country_code, ?, CASE WHEN country_code = 'US' THEN 'State' ELSE 'State / Province' "
                             "END, 'City', postal_code_label, CASE WHEN country_code IN ('US', 'GB', 'CA', 'AU', 'NZ', "
                             "'IE', 'SG', 'TR') THEN 1 ELSE 0 END, 7, 15, ? FROM global_country_packs"),
              {GlobalizationSchema::fullAddressTemplate(), core::nowIsoUtc()});
}

// Creates the adapter that each country pack names in compliance_adapter_code. That column has no
// foreign key, so this step is what makes the name lead to an actual row.
void seedAdapters(SQLite::Database &db)
{
    // The adapter code is the primary key, so when several countries name the same adapter only
    // the first inserted one owns the row and the others are ignored. This applies to packs left
    // on the column default GENERIC-UBL. Iraq yields IQ-EXPORT with the name "Iraq —
    // accountant-reviewed export". Mode and certification both start as export_only, so the API
    // triggers do not object.
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO global_compliance_adapters(adapter_code, country_code, display_name, "
                             "document_standard, mode, certification_status, endpoint, validation_profile, "
                             "credential_reference, config_json, is_active, updated_at) "
                             "SELECT compliance_adapter_code, country_code, name_en || ?, 'UBL-2.1', 'export_only', "
                             "'export_only', '', 'UBL-2.1', '', ?, 1, ? FROM global_country_packs"),
              {QString::fromUtf8(" — accountant-reviewed export"), GlobalizationSchema::exportAdapterConfig(),
               core::nowIsoUtc()});
}

// Writes the one profile row and, where a settings table exists, the matching setting keys.
// Language, currency and country rows must be there already, since the profile references all
// three. An existing profile is not touched, so the language read here matters only the first
// time.
void seedBusinessProfile(SQLite::Database &db)
{
    const QString now = core::nowIsoUtc();
    QString language = QStringLiteral("ku");
    // The settings table is not created by this schema and may be absent, in which case the
    // language stays 'ku'.
    if (sql::tableExists(db, QStringLiteral("settings"))) {
        const QVariant stored =
            sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = 'app_language' LIMIT 1"));
        // An invalid value means that no such key was found, a null one that the key has no
        // content. Both keep the default.
        if (stored.isValid() && !stored.isNull())
            language = stored.toString();
    }
    static const QStringList builtIn{QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                     QStringLiteral("en"), QStringLiteral("tr")};
    // A stored code outside the built-in list, such as 'de' or an empty text, falls back to 'ku'.
    // The column references global_language_packs, and these five codes are the ones seedLanguages
    // provides.
    if (!builtIn.contains(language))
        language = QStringLiteral("ku");
    // Persian and Turkish take the locale of their own country; the others are combined with Iraq,
    // so 'ar' gives ar_IQ and 'en' gives en_IQ.
    const QString locale = language == QLatin1String("fa")   ? QStringLiteral("fa_IR")
        : language == QLatin1String("tr")                    ? QStringLiteral("tr_TR")
                                                             : language + QStringLiteral("_IQ");
    const QString allowed = language == QLatin1String("fa") ? QStringLiteral("[\"TOMAN\",\"USD\"]")
                                                            : QStringLiteral("[\"IQD\",\"USD\"]");
    // The fixed id 1 together with OR IGNORE makes this a one-time insert: the table allows no
    // other id, and on later runs the row is already taken. Changes made by the user, including
    // the base currency and config_version, are thereby kept.
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO global_business_profiles(id, country_code, ui_language, locale_tag, "
                             "base_currency, reporting_currency, allowed_currencies_json, time_zone, date_pattern, "
                             "time_pattern, number_locale, decimal_separator, grouping_separator, digit_system, "
                             "measurement_system, fiscal_year_start_month, tax_jurisdiction_code, "
                             "compliance_adapter_code, e_invoice_mode, config_version, created_at, updated_at) "
                             "VALUES (1, 'IQ', ?, ?, 'IQD', 'USD', ?, 'Asia/Baghdad', 'dd/MM/yyyy', 'HH:mm', 'en_US', "
                             "'.', ',', 'latn', 'metric', 1, 'IQ-GCT', 'IQ-EXPORT', 'export_only', 1, ?, ?)"),
              {language, locale, allowed, now, now});
    // The profile row above is written either way; only the setting keys depend on this table.
    if (!sql::tableExists(db, QStringLiteral("settings")))
        return;
    const char *const settings[][2] = {
        {"global_country_code", "IQ"},      {"global_base_currency", "IQD"}, {"global_reporting_currency", "USD"},
        {"global_time_zone", "Asia/Baghdad"}, {"global_locale_tag", "ku_IQ"}, {"global_digit_system", "latn"},
    };
    for (const auto &setting : settings) {
        // Counting first avoids relying on a unique key in settings, a table defined elsewhere,
        // without which OR IGNORE would add duplicates on every run. A key that exists with an
        // empty value counts as present and is not replaced.
        if (sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM settings WHERE key = ?"), {QLatin1String(setting[0])})
                .toLongLong()
            == 0)
            sql::exec(db, QStringLiteral("INSERT INTO settings(key, value) VALUES (?, ?)"),
                      {QLatin1String(setting[0]), QLatin1String(setting[1])});
    }
}

// Only Iraq in Kurdish and Turkey in Turkish are prepared in advance. Further combinations need
// their own call to ensureDocumentProfiles.
void seedDocumentProfiles(SQLite::Database &db)
{
    const QString now = core::nowIsoUtc();
    // std::pair deduces const char pointers here instead of arrays of differing size, so both
    // entries have one type and can stand in the same initializer list.
    for (const auto &[country, language] : {std::pair{"IQ", "ku"}, std::pair{"TR", "tr"}})
        GlobalizationSchema::ensureDocumentProfiles(db, QLatin1String(country), QLatin1String(language), now);
}

} // namespace

// Holds five placeholders, two more than the column default of global_address_profiles, which
// lacks the region and the postal code. The \n sequences are stored as real line breaks, so each
// placeholder sits on its own line.
QString GlobalizationSchema::fullAddressTemplate()
{
    return QStringLiteral("{line1}\n{city}\n{admin_area}\n{postal_code}\n{country}");
}

// Stored as config_json with every adapter that seedAdapters inserts. The text is copied at that
// moment, so a change here affects new adapters and leaves the stored ones as they are. It must
// remain valid JSON, as nothing here parses it before storing.
QString GlobalizationSchema::exportAdapterConfig()
{
    return QStringLiteral("{\"government_acceptance\":false,\"requires_local_adviser_review\":true}");
}

// Gives one country and language a numbering profile for each entry of kDocumentTypes. Country and
// language must already exist in their tables. The caller passes the time so that the rows share
// its timestamp.
void GlobalizationSchema::ensureDocumentProfiles(SQLite::Database &db, const QString &countryCode,
                                                 const QString &languageCode, const QString &time)
{
    for (const auto &type : kDocumentTypes) {
        // The unique key of country, document type and language protects running numbers: if the
        // invoice profile already stands at next_number 42, the insert is ignored and 42 stays,
        // where a replace would restart at 1. Prefix, reset policy and paper size set by the user
        // are kept in the same way.
        sql::exec(db,
                  QStringLiteral("INSERT OR IGNORE INTO global_document_profiles(country_code, language_code, "
                                 "document_type, prefix, next_number, padding, reset_policy, paper_size, "
                                 "legal_fields_json, is_active, updated_at) VALUES (?, ?, ?, ?, 1, 6, 'yearly', 'A4', "
                                 "'{}', 1, ?)"),
                  {countryCode, languageCode, QLatin1String(type[0]), QLatin1String(type[1]), time});
    }
}

// The order carries the dependencies. Seeds need the complete columns, countries need languages
// and currencies, address profiles and adapters read the countries, and the business and document
// profiles need all of their parents. On a repeated run the triggers of the previous run are still
// active while seeding, so a seed step must not change rows that they protect.
void GlobalizationSchema::create(SQLite::Database &db)
{
    sql::execScript(db, QString::fromUtf8(kTables));
    patchColumns(db);
    sql::execScript(db, QString::fromUtf8(kIndexes));
    seedLanguages(db);
    // Comes after seedLanguages, which has put in the minimal 'tr' row, and before the countries,
    // because TR refers to that language.
    activateCompiledTurkish(db);
    seedCurrencies(db);
    seedCountries(db);
    seedAddressProfiles(db);
    seedAdapters(db);
    seedBusinessProfile(db);
    seedDocumentProfiles(db);
    // The triggers are rebuilt on each run because the posting test inside them depends on which
    // tables exist now. If invoices has been added since the last run, only this drop and rebuild
    // brings it into the base currency lock.
    dropGuards(db);
    sql::execScript(db, guardsSql(db));
}

// IF EXISTS lets this run on a new file or after a partial build. Once it returns, locked rates,
// posted revaluations and pack events can be changed freely until the trigger script is executed
// again, so a caller that uses it on its own has to restore them, for instance through create.
void GlobalizationSchema::dropGuards(SQLite::Database &db)
{
    for (const char *name : kGuardNames)
        sql::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(name)));
}

// Brings the 'tr' pack to its compiled state whether the row is missing, minimal or altered.
// Unlike the other seeds it overwrites differences: a Turkish pack that was disabled is enabled
// again on the next run.
void GlobalizationSchema::activateCompiledTurkish(SQLite::Database &db)
{
    const QString now = core::nowIsoUtc();
    // Takes effect only when there is no 'tr' row yet. Within create, seedLanguages has already
    // added one, so this insert is ignored and the update below does the work.
    sql::exec(db,
              QStringLiteral("INSERT OR IGNORE INTO global_language_packs(code, locale_tag, direction, fallback_code, "
                             "version, translation_count, canonical_count, completeness, pack_json, is_builtin, "
                             "is_enabled, status, created_at, updated_at) VALUES ('tr', 'tr_TR', 'ltr', 'en', 12, 1, 1, "
                             "1.0, ?, 1, 1, 'builtin', ?, ?)"),
              {compiledTurkishPackJson(), now, now});
    // The WHERE clause lists the same fields as the SET part, apart from updated_at, so a row that
    // already matches is not written and keeps its time. A field added to one list belongs in the
    // other too. The columns are NOT NULL, so a plain <> suffices without null handling. The JSON
    // is bound twice, once to store it and once to compare it.
    sql::exec(db,
              QStringLiteral("UPDATE global_language_packs SET locale_tag = 'tr_TR', direction = 'ltr', "
                             "fallback_code = 'en', version = 12, completeness = 1.0, pack_json = ?, is_builtin = 1, "
                             "is_enabled = 1, status = 'builtin', updated_at = ? WHERE code = 'tr' AND (locale_tag <> 'tr_TR' OR "
                             "direction <> 'ltr' OR fallback_code <> 'en' OR version <> 12 OR completeness <> 1.0 OR "
                             "pack_json <> ? OR is_builtin <> 1 OR is_enabled <> 1 OR status <> 'builtin')"),
              {compiledTurkishPackJson(), now, compiledTurkishPackJson()});
}

// A marker that contains no translations itself. activateCompiledTurkish compares it with
// pack_json character by character, so even a changed space or key order makes the next run
// rewrite the row. The version 12 in its SQL is a separate literal and does not follow from this
// text.
QString GlobalizationSchema::compiledTurkishPackJson()
{
    return QStringLiteral("{\"compiled\":true,\"phase\":12}");
}
