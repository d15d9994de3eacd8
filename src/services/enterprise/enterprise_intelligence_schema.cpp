#include "services/enterprise/enterprise_intelligence_schema.h"

void EnterpriseIntelligenceSchema::create(SQLite::Database &db)
{
    (void)db;
}
