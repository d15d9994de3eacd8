#pragma once

namespace SQLite {
class Database;
}

// The money mirror and the sync revisions and tombstones are keyed by texts (table, row id and
// column); each is a table of its own key (WITHOUT ROWID), so no separate index repeats the key of
// every row beside a rowid. Their creators make them from these texts, and so does the conversion
// of files made before in the old form.
namespace compact_tables {

inline constexpr const char *moneyMirrorSql = R"SQL(
CREATE TABLE IF NOT EXISTS operational_money_amounts (
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  field_name TEXT NOT NULL,
  currency TEXT NOT NULL,
  minor_unit INTEGER NOT NULL CHECK (minor_unit BETWEEN 0 AND 4),
  amount_minor INTEGER NOT NULL,
  source_amount REAL NOT NULL,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (entity_type, entity_id, field_name)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_operational_money_currency
  ON operational_money_amounts(currency, entity_type, entity_id);
)SQL";

inline constexpr const char *entityRevisionsSql = R"SQL(
CREATE TABLE IF NOT EXISTS sync_entity_revisions (
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  local_revision INTEGER NOT NULL DEFAULT 0 CHECK (local_revision >= 0),
  server_revision INTEGER NOT NULL DEFAULT 0 CHECK (server_revision >= 0),
  updated_at TEXT NOT NULL,
  PRIMARY KEY (entity_type, entity_id)
) WITHOUT ROWID;
)SQL";

inline constexpr const char *tombstonesSql = R"SQL(
CREATE TABLE IF NOT EXISTS sync_tombstones (
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  local_revision INTEGER NOT NULL CHECK (local_revision > 0),
  deleted_at TEXT NOT NULL,
  PRIMARY KEY (entity_type, entity_id)
) WITHOUT ROWID;
)SQL";

// Rebuilds, in the form above and in one savepoint, each of these tables that the file still has
// as a rowid table, with every row as it was. Returns whether they were rebuilt; a failure leaves
// the file as it was (the old form works as before) for the next open to try again.
bool convert(SQLite::Database &db);

} // namespace compact_tables
