#pragma once

#include "services/database/integrity_gate.h"
#include "services/database/page_check.h"

#include <QStringList>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

// A check of the file run aside that gives its verdict only once the test lets it go: the one it
// is told, or with none told the file's own quick check.
struct HeldCheck
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool let = false;
    QStringList verdict{QStringLiteral("ok")};

    std::function<QStringList(sqlite3 *)> check() const
    {
        return [released = released, verdict = verdict](sqlite3 *connection) {
            released.wait();
            return verdict.isEmpty() ? integrity::quickCheck(connection) : verdict;
        };
    }
    void letGo()
    {
        if (!let)
            release.set_value();
        let = true;
    }
    ~HeldCheck() { letGo(); }
};

// What a quick check reports for a file with a broken page.
inline QStringList damagedVerdict()
{
    return {QStringLiteral("*** in database main ***\nPage 4: btreeInitPage() returns error code 11")};
}

// Reads on (from `table`, holding the file's read lock, or from nothing) until `released` says so
// or a writer interrupts the read; after 20 s it gives up, so that a test that never lets go fails
// instead of hanging. `reading` hears when the read begins and ends. Gives whether it was let go.
inline bool holdReading(sqlite3 *connection, const QByteArray &table, const std::function<bool()> &released,
                        const std::function<void(bool)> &reading = {})
{
    struct Hold
    {
        const std::function<bool()> &released;
        std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    } hold{released};
    sqlite3_progress_handler(
        connection, 1000,
        [](void *held) {
            const auto *hold = static_cast<Hold *>(held);
            return int(hold->released() || std::chrono::steady_clock::now() > hold->end);
        },
        &hold);
    const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM "
                           + (table.isEmpty() ? QByteArray() : table + ", ") + "n";
    sqlite3_stmt *endless = nullptr;
    sqlite3_prepare_v2(connection, sql.constData(), -1, &endless, nullptr);
    if (reading)
        reading(true);
    sqlite3_step(endless);
    if (reading)
        reading(false);
    sqlite3_finalize(endless);
    sqlite3_progress_handler(connection, 0, nullptr, nullptr);
    return released();
}

// A check of the rows that holds at its first table until the test lets it go, stepping aside for
// a write meanwhile as the check of a table does (and taking the table again after it). Let go,
// it finds the rows sound (each table's own check) or, with `damaged`, that first table damaged.
struct HeldRows
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool let = false;
    bool damaged = false;

    using TableCheck = std::function<QStringList(sqlite3 *, const QString &, bool *, bool *)>;
    TableCheck check() const
    {
        auto holding = std::make_shared<std::atomic<bool>>(true);
        return [released = released, damaged = damaged, holding](sqlite3 *connection, const QString &table,
                                                                 bool *interrupted, bool *gone) -> QStringList {
            *gone = false;
            if (!holding->load())
                return integrity::tableCheck(connection, table, interrupted, gone);
            if (!holdUntil(connection, released)) {
                *interrupted = true;
                return {QStringLiteral("interrupted")};
            }
            holding->store(false);
            if (!damaged)
                return integrity::tableCheck(connection, table, interrupted, gone);
            *interrupted = false;
            return damagedVerdict();
        };
    }
    void letGo()
    {
        if (!let)
            release.set_value();
        let = true;
    }
    ~HeldRows() { letGo(); }

private:
    static bool holdUntil(sqlite3 *connection, const std::shared_future<void> &released)
    {
        return holdReading(connection, {}, [&released] {
            return released.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }
};
