/*
 * Builds the schema and seed rows of an empty database by running one prepared SQL text. use() or
 * useScriptOf() registers that text, and the first make() fetches it, splits it by its marker
 * lines and keeps the result in a single mutex-guarded static. make() then passes the sections to
 * run(), which executes them statement by statement and fills in the clock parameters. make() goes
 * on reading the kept split after the lock is released, so registration belongs before a make(),
 * never during one.
 */
#include "services/database/new_file_tables.h"

#include "core/clock.h"
#include "services/database/sql.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace new_file_tables {

namespace {

struct Script
{
    std::vector<std::pair<QString, std::string>> steps; // creator step, its tables
    std::string rows;
    std::string objects;
};

// The text in use, put together and split into its sections when a new file is first made: most
// starts open a file that exists, and the two took milliseconds of every start.
struct ScriptInUse
{
    std::mutex lock;
    const char *(*source)() = nullptr;
    const char *text = nullptr;
    std::optional<Script> split;
};

ScriptInUse &scriptInUse()
{
    static ScriptInUse script;
    return script;
}

Script splitScript(const char *text)
{
    Script script;
    enum { Steps, Rows, Objects } section = Steps;
    for (const QByteArray &line : QByteArray(text).split('\n')) {
        if (line.startsWith("-- step ")) {
            section = Steps;
            // The name is what follows the 8 characters of the marker, so "-- step sales" opens a
            // step called "sales". Lines after it are collected in that step until another marker
            // comes.
            script.steps.emplace_back(QString::fromUtf8(line.mid(8)), std::string());
            continue;
        }
        if (line == "-- rows") {
            section = Rows;
            continue;
        }
        if (line == "-- objects") {
            section = Objects;
            continue;
        }
        // Text ahead of the first step marker belongs to no step and is dropped; without this test
        // back() below would be called on an empty vector.
        if (section == Steps && script.steps.empty())
            continue;
        std::string &into = section == Rows ? script.rows
            : section == Objects            ? script.objects
                                            : script.steps.back().second;
        into.append(line.constData(), size_t(line.size()));
        // split() removed the line break. It has to come back, or an SQL "--" comment would
        // swallow the line after it.
        into += '\n';
    }
    return script;
}

// The script in use, split on first use; none when no script is in use.
const Script *splitInUse()
{
    ScriptInUse &script = scriptInUse();
    const std::lock_guard guard(script.lock);
    // A source that returns null leaves the text unset, so it is asked again on the next call.
    if (!script.text && script.source)
        script.text = script.source();
    if (!script.text)
        return nullptr;
    if (!script.split)
        script.split = splitScript(script.text);
    // Points into the static, so it stays valid only until use() or useScriptOf() resets the
    // split.
    return &*script.split;
}

// Runs every statement of the text, binding the clock's parameters where a statement names them.
void run(SQLite::Database &db, const std::string &text, const QByteArray &local, const QByteArray &utc,
         const QByteArray &today)
{
    const char *at = text.c_str();
    const char *const end = at + text.size();
    while (at < end) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        // SQLite compiles just the first statement and sets the tail to the text after it, which
        // is how the loop advances. Each statement is compiled after the earlier ones have run, so
        // it can refer to tables they made.
        int rc = sqlite3_prepare_v2(db.getHandle(), at, int(end - at), &statement, &tail);
        if (rc != SQLITE_OK)
            throw SQLite::Exception(db.getHandle(), rc);
        at = tail;
        if (!statement)
            continue; // white space at the end
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(statement, sqlite3_finalize);
        for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
            const char *name = sqlite3_bind_parameter_name(statement, i);
            const QByteArray *value = !name                          ? nullptr
                : qstrcmp(name, ":now_local") == 0 ? &local
                : qstrcmp(name, ":now_utc") == 0   ? &utc
                : qstrcmp(name, ":today") == 0     ? &today
                                                   : nullptr;
            // An unbound parameter would silently be NULL in the seeds, so an unknown or nameless
            // one stops the run instead.
            if (!value)
                throw SQLite::Exception(std::string("unknown parameter in the new file's script: ")
                                        + (name ? name : "?"));
            sqlite3_bind_text(statement, i, value->constData(), int(value->size()), SQLITE_TRANSIENT);
        }
        // Rows a statement returns are discarded, but it must be stepped to SQLITE_DONE to take
        // full effect.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw SQLite::Exception(db.getHandle(), rc);
    }
}

} // namespace

void use(const char *text)
{
    ScriptInUse &script = scriptInUse();
    const std::lock_guard guard(script.lock);
    // Clearing the source as well means that use(nullptr) leaves nothing to fetch, and make()
    // returns false.
    script.source = nullptr;
    script.text = text;
    script.split.reset();
}

void useScriptOf(const char *(*source)())
{
    ScriptInUse &script = scriptInUse();
    const std::lock_guard guard(script.lock);
    script.source = source;
    script.text = nullptr;
    script.split.reset();
}

bool make(SQLite::Database &db, const std::function<void(const QString &step)> &step)
{
    const Script *inUse = splitInUse();
    if (!inUse || sql::scalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() != 0)
        return false;
    const Script &script = *inUse;
    // The clock is read once, so every bound time in the file comes from the same moment.
    const QDateTime now = core::Clock::now();
    const QByteArray local = core::isoLocal(now).toUtf8();
    const QByteArray utc = core::isoUtc(now).toUtf8();
    const QByteArray today = now.date().toString(Qt::ISODate).toUtf8();
    for (const auto &[name, tables] : script.steps) {
        if (step)
            step(name);
        run(db, tables, local, utc, today);
    }
    // The seeds refer to one another in the order the creators wrote them, not table by table.
    db.exec("PRAGMA defer_foreign_keys = ON");
    run(db, script.rows, local, utc, today);
    run(db, script.objects, local, utc, today);
    return true;
}

} // namespace new_file_tables
