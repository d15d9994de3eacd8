#include "services/tax/tax_compliance_schema.h"

void TaxComplianceSchema::create(SQLite::Database &db)
{
    (void)db;
}
