#pragma once

#include "screens/shell/shell_sheets.h"
#include "services/reports/professional_report_service.h"

#include <QDate>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The period sheet of a report: six presets, the custom dates and the window they resolve to.
// Accepted by the create button only.
class ReportPeriodSheet : public BottomSheet
{
    Q_OBJECT

public:
    ReportPeriodSheet(ProfessionalReportKind kind, const QString &language, QWidget *window);

    ReportPreset preset() const { return m_preset; }
    std::optional<QDate> fromDate() const { return m_from; }
    std::optional<QDate> toDate() const { return m_to; }
    void choosePreset(ReportPreset preset);
    void setFromDate(const QDate &date);
    void setToDate(const QDate &date);
    QPushButton *createButton() const { return m_create; }
    QString windowLabel() const;

    // The date picker (tests replace it): the picked day, or none when cancelled.
    std::function<std::optional<QDate>(const QDate &initial)> pickDate;

private:
    void rebuild();

    ProfessionalReportKind m_kind;
    QString m_language;
    ReportPreset m_preset;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPushButton *m_create = nullptr;
};
