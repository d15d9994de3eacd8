/*
 * Lazily creates one database service per folder and keeps it until reset.
 */
#include "temp_data_folder.h"

#include "services/database/database_service.h"

TempDataFolder::TempDataFolder() = default;
// Defaulted here, where DatabaseService is complete, so unique_ptr can delete it.
TempDataFolder::~TempDataFolder() = default;

DatabaseService &TempDataFolder::database()
{
    if (!m_database)
        m_database = std::make_unique<DatabaseService>(m_dir.path());
    return *m_database;
}

void TempDataFolder::reopen()
{
    // References returned by database() earlier dangle from here on.
    m_database.reset();
}
