#pragma once

#include <QString>

#include <functional>

namespace SQLite {
class Database;
}

// The complete schema of a new database file at the current schema version and the rows it is
// seeded with. The script is generated at build time by running the schema creators (library
// zelto_new_file_tables); a program that links that library calls install() once at start.
namespace new_file_tables {

// The script, in three sections: under "-- step NAME" lines, the tables each creator step first
// makes, as they stand once all the creators have run; under "-- rows", the seeded rows and the
// AUTOINCREMENT counters; under "-- objects", the indexes, triggers and views in the order the
// creators made them. Times and random ids of the seeds are made when the file is: as SQLite's own
// expressions, or as the parameters :now_local, :now_utc and :today (the program's clock).
const char *script();
// useScriptOf(script): the script is put together when a new file is first made.
void install();
// New files are made with this script. Null (the default) leaves them to the creators.
void use(const char *script);
// New files are made with the script `source` gives, asked for when the first one is made.
void useScriptOf(const char *(*source)());

// Makes the whole schema and its seeds on an empty database, in the caller's transaction: the
// tables, then their rows, then the indexes, triggers and views, so that no table is altered and no
// trigger fires. `step` is told each creator step's name as its tables are made. False, with
// nothing done, when no script is in use or the database is not empty.
bool make(SQLite::Database &db, const std::function<void(const QString &step)> &step);

} // namespace new_file_tables
