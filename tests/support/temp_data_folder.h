#pragma once

#include "qt_printers.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class DatabaseService;

// A temporary folder for one test, with a database service whose files live in it.
class TempDataFolder
{
public:
    TempDataFolder();
    ~TempDataFolder();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // A database service over this folder (made on first use).
    DatabaseService &database();
    // Forgets the service so the next database() opens the file afresh.
    void reopen();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_database;
};
