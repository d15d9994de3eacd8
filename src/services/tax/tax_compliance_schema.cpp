#include "services/tax/tax_compliance_schema.h"

void TaxComplianceSchema::create(SQLite::Database &db)
{
    (void)db;
}

void TaxComplianceSchema::dropGuards(SQLite::Database &)
{
    // These tables are created without guard triggers.
}
