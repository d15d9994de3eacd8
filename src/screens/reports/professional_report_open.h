#pragma once

#include "services/reports/professional_report_service.h"

class AppState;
class QWidget;

// The whole road of a professional report from a page: period sheet, ledger summary, document,
// PDF, preview. Returns when the preview is closed, the sheet dismissed or the failure shown.
void openProfessionalReport(QWidget *context, ProfessionalReportKind kind, AppState &state);
