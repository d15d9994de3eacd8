#pragma once

// The tables of a new database file at the current schema version. The script is generated at
// build time by running the schema creators (library zelto_new_file_tables); a program that links
// that library calls install() once at start.
namespace new_file_tables {

// The CREATE TABLE statement of every table as it stands at the end of the creator step that first
// makes it (with the columns that step adds), under a line "-- step NAME".
const char *script();
// use(script()).
void install();
// New files are made with this script: right before each creator step its tables are created
// with the columns the step adds, so the step adds none by ALTER TABLE. Null (the default) leaves
// the creators alone.
void use(const char *script);

} // namespace new_file_tables
