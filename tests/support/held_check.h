#pragma once

#include "services/database/integrity_gate.h"

#include <QStringList>

#include <functional>
#include <future>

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
