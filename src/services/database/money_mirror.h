#pragma once

#include "services/database/database_service.h"

#include <QString>

namespace money_mirror {

// Rewrites the mirror rows of every row of the table, each stamped with `updatedAt`.
void fillStamped(SQLite::Database &db, const DatabaseService::MirroredMoney &money, const QString &updatedAt);

} // namespace money_mirror
