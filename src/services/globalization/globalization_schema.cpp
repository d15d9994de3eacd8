#include "services/globalization/globalization_schema.h"

#include "services/database/sql.h"

void GlobalizationSchema::create(SQLite::Database &db)
{
    sql::execScript(db, QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS global_currency_registry (
  code TEXT PRIMARY KEY CHECK (length(code) BETWEEN 3 AND 5 AND code = upper(code)),
  name TEXT NOT NULL DEFAULT '',
  symbol TEXT NOT NULL DEFAULT '',
  minor_units INTEGER NOT NULL DEFAULT 2 CHECK (minor_units BETWEEN 0 AND 4),
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
INSERT OR IGNORE INTO global_currency_registry(code, name, symbol, minor_units, is_active) VALUES
  ('IQD', 'Iraqi Dinar', 'IQD', 0, 1),
  ('USD', 'US Dollar', '$', 2, 1),
  ('EUR', 'Euro', '€', 2, 1),
  ('TRY', 'Turkish Lira', '₺', 2, 1),
  ('TOMAN', 'Iranian Toman', 'TOMAN', 0, 1);
CREATE TABLE IF NOT EXISTS global_business_profiles (
  id INTEGER PRIMARY KEY,
  country_code TEXT NOT NULL DEFAULT 'IQ',
  base_currency TEXT NOT NULL DEFAULT 'IQD',
  reporting_currency TEXT NOT NULL DEFAULT 'USD',
  allowed_currencies_json TEXT NOT NULL DEFAULT '["IQD","USD"]',
  ui_language TEXT NOT NULL DEFAULT 'ku',
  date_pattern TEXT NOT NULL DEFAULT 'dd/MM/yyyy',
  time_pattern TEXT NOT NULL DEFAULT 'HH:mm',
  decimal_separator TEXT NOT NULL DEFAULT '.',
  grouping_separator TEXT NOT NULL DEFAULT ',',
  number_locale TEXT NOT NULL DEFAULT 'en_US',
  created_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
INSERT OR IGNORE INTO global_business_profiles(id) VALUES (1);
CREATE TABLE IF NOT EXISTS global_language_packs (
  code TEXT PRIMARY KEY,
  locale_tag TEXT NOT NULL DEFAULT '',
  direction TEXT NOT NULL DEFAULT 'ltr',
  fallback_code TEXT NOT NULL DEFAULT 'en',
  version INTEGER NOT NULL DEFAULT 1,
  translation_count INTEGER NOT NULL DEFAULT 0,
  canonical_count INTEGER NOT NULL DEFAULT 0,
  completeness REAL NOT NULL DEFAULT 0,
  pack_json TEXT NOT NULL DEFAULT '{}',
  is_builtin INTEGER NOT NULL DEFAULT 0,
  is_enabled INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'disabled',
  created_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
INSERT OR IGNORE INTO global_language_packs(code, locale_tag, direction, is_builtin, is_enabled, status, completeness) VALUES
  ('ku', 'ku_IQ', 'rtl', 1, 1, 'builtin', 1.0),
  ('ar', 'ar_001', 'rtl', 1, 1, 'builtin', 1.0),
  ('fa', 'fa_IR', 'rtl', 1, 1, 'builtin', 1.0),
  ('en', 'en_001', 'ltr', 1, 1, 'builtin', 1.0);
CREATE TABLE IF NOT EXISTS global_exchange_rates (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  base_currency TEXT NOT NULL,
  quote_currency TEXT NOT NULL,
  rate REAL NOT NULL CHECK (rate > 0),
  effective_at TEXT NOT NULL,
  valid_until TEXT NOT NULL DEFAULT '',
  source TEXT NOT NULL DEFAULT 'manual',
  created_at TEXT NOT NULL DEFAULT (STRFTIME('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
)SQL"));
    activateCompiledTurkish(db);
}

void GlobalizationSchema::activateCompiledTurkish(SQLite::Database &db)
{
    sql::exec(db, QStringLiteral(
        "INSERT INTO global_language_packs(code, locale_tag, direction, is_builtin, is_enabled, status, completeness) "
        "VALUES ('tr', 'tr_TR', 'ltr', 1, 1, 'builtin', 1.0) "
        "ON CONFLICT(code) DO UPDATE SET is_builtin = 1, is_enabled = 1, status = 'builtin'"));
}

void GlobalizationSchema::dropGuards(SQLite::Database &)
{
    // These tables are created without guard triggers.
}
