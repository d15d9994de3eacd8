#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class QThread;

// Reads for a page on a reader connection on a thread of its own, one read at a time, and lands
// the result on the window's thread. A read asked for while one runs waits for it; only the last
// one asked runs then. Where no reader can be opened (a write-ahead log, a transaction open on the
// window's connection) the read runs on the window's connection at once.
class ReaderLoad : public QObject
{
    Q_OBJECT

public:
    // Applies what was read on the window's thread, or throws the read's error there.
    using Result = std::function<void()>;
    // Reads through the connection it is given and touches nothing of the window.
    using Read = std::function<Result(DatabaseService &)>;
    using Land = std::function<void(const Result &)>;

    explicit ReaderLoad(DatabaseService &database, QObject *parent = nullptr);
    ~ReaderLoad() override;

    // A reader's read that fails is read once more on the window's connection when landing, so an
    // error shown is that connection's own.
    void start(Read read, Land land);
    bool running() const { return bool(m_thread); }

private:
    struct Pending
    {
        Read read;
        Land land;
    };

    DatabaseService &m_database;
    std::unique_ptr<QThread> m_thread;
    std::optional<Pending> m_next;
};
