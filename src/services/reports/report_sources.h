#pragma once

#include "services/database/report_records.h"
#include "services/reports/professional_report_service.h"

#include <QDate>

#include <optional>

class DatabaseService;

namespace report_sources {

// The records one kind of report prints, read with only the columns it uses; every other list
// of the result stays empty. Windows are whole local days, both inclusive.
ReportRecords load(DatabaseService &database, ProfessionalReportKind kind, const std::optional<QDate> &firstDay,
                   const std::optional<QDate> &lastDay);

} // namespace report_sources
