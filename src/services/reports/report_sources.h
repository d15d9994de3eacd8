#pragma once

#include "services/database/report_records.h"
#include "services/reports/professional_report_service.h"

#include <QDate>

#include <optional>

class DatabaseService;

namespace report_sources {

// The records one kind of report prints, read with only the columns it uses; every other list
// of the result stays empty. Windows are whole local days, both inclusive. Given a second
// reader, the sales of a window of some weeks are read in two halves at once, the earlier half on
// `second` (the rows and their order are those of one read).
ReportRecords load(DatabaseService &database, ProfessionalReportKind kind, const std::optional<QDate> &firstDay,
                   const std::optional<QDate> &lastDay, DatabaseService *second = nullptr);

// The comprehensive report's records besides its sales (the credit note count, purchases, expenses
// and products), and their place in the records of its sales.
ReportRecords loadComprehensiveRest(DatabaseService &database, const std::optional<QDate> &firstDay,
                                    const std::optional<QDate> &lastDay);
void addComprehensiveRest(ReportRecords &records, ReportRecords rest);

// Whether load() reads this kind and window in halves when given a second reader.
bool readsInHalves(ProfessionalReportKind kind, const std::optional<QDate> &firstDay,
                   const std::optional<QDate> &lastDay);

} // namespace report_sources
