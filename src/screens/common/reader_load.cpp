#include "screens/common/reader_load.h"

#include "services/database/database_service.h"

#include <QThread>

#include <exception>

namespace {

ReaderLoad::Result failedWith(std::exception_ptr error)
{
    return [error] { std::rethrow_exception(error); };
}

// The read inside one read transaction, so that every list sees the same state of the file;
// none when it failed.
std::optional<ReaderLoad::Result> readConsistently(DatabaseService &reader, const ReaderLoad::Read &read)
{
    try {
        SQLite::Database &db = reader.database();
        db.exec("BEGIN");
        try {
            ReaderLoad::Result result = read(reader);
            db.exec("COMMIT");
            return result;
        } catch (const std::exception &) {
            db.exec("ROLLBACK");
            throw;
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

ReaderLoad::Result readHere(DatabaseService &database, const ReaderLoad::Read &read)
{
    try {
        return read(database);
    } catch (...) {
        return failedWith(std::current_exception());
    }
}

} // namespace

ReaderLoad::ReaderLoad(DatabaseService &database, QObject *parent)
    : QObject(parent)
    , m_database(database)
{
}

ReaderLoad::~ReaderLoad()
{
    if (m_thread)
        m_thread->wait();
}

void ReaderLoad::start(Read read, Land land)
{
    if (m_thread) {
        m_next = Pending{std::move(read), std::move(land)};
        return;
    }
    std::unique_ptr<DatabaseService> reader;
    try {
        reader = m_database.openReader();
    } catch (const std::exception &) {
        reader.reset();
    }
    if (!reader) {
        land(readHere(m_database, read));
        return;
    }
    auto result = std::make_shared<std::optional<Result>>();
    m_thread.reset(QThread::create([reader = std::move(reader), read, result]() mutable {
        *result = readConsistently(*reader, read);
        reader.reset(); // the connection closes on this thread
    }));
    connect(m_thread.get(), &QThread::finished, this, [this, read, land, result] {
        m_thread->wait();
        m_thread.reset();
        QPointer<ReaderLoad> self(this);
        // A read the reader could not do is read again here, so the error shown is this connection's.
        land(*result ? **result : readHere(m_database, read));
        if (self && m_next && !m_thread) {
            Pending next = std::move(*m_next);
            m_next.reset();
            start(std::move(next.read), std::move(next.land));
        }
    });
    m_thread->start();
}
