#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "widgets/icon.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

using form_ui::isolated;

namespace {

// Hours typed in a form; blank or unreadable hours are not given.
std::optional<double> typedHours(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QWidget *WorkforceAssetsControlCenterScreen::timeLeaveTab()
{
    QPushButton *attendance = button(t("تۆماری هاتن", "تسجيل الحضور", "ثبت حضور", "Record attendance"),
                                     [this] { recordAttendance(); }, true, "recordAttendance", 0xe614);
    QPushButton *leave = button(t("داواکاری مۆڵەت", "طلب إجازة", "درخواست مرخصی", "Request leave"), [this] { requestLeave(); },
                                true, "requestLeave", 0xe935);
    if (m_lists.employees.isEmpty()) {
        for (QPushButton *b : {attendance, leave}) {
            untrackBusy(b, false);
        }
    }

    QList<QWidget *> requests;
    if (m_lists.leaveRequests.isEmpty())
        requests << empty(t("هیچ داواکارییەکی مۆڵەت نییە", "لا توجد طلبات إجازة", "درخواست مرخصی وجود ندارد", "No leave requests"));
    for (const Row &request : m_lists.leaveRequests) {
        const QString status = request.value(QStringLiteral("status")).toString();
        QList<QWidget *> trailing;
        if (status == QLatin1String("pending")) {
            trailing << iconButton(0xe86c, QColor(0x35, 0xC9, 0x78), t("پەسەندکردن", "موافقة", "تأیید", "Approve"),
                                   [this, request] { decideLeave(request, true); }, "approveLeave")
                     << iconButton(0xe5c9, ZeltoColors::error, t("ڕەتکردنەوە", "رفض", "رد", "Reject"),
                                   [this, request] { decideLeave(request, false); }, "rejectLeave");
        } else {
            trailing << statusChip(status);
        }
        QWidget *line = listRow(icons::label(0xe614, statusColor(status), 22),
                                request.value(QStringLiteral("leave_no")).toString() + QStringLiteral(" • ")
                                    + request.value(QStringLiteral("full_name")).toString(),
                                word(request.value(QStringLiteral("leave_type")).toString()) + QStringLiteral(" • ")
                                    + isolated(request.value(QStringLiteral("start_date")).toString().left(10)
                                               + QStringLiteral(" → ")
                                               + request.value(QStringLiteral("end_date")).toString().left(10))
                                    + QStringLiteral(" • ")
                                    + isolated(QString::number(n(request.value(QStringLiteral("days"))), 'f', 1)),
                                trailing);
        line->setObjectName(QStringLiteral("leaveRow"));
        requests << line;
    }

    QList<QWidget *> records;
    if (m_lists.attendance.isEmpty())
        records << empty(t("هیچ تۆماری ئامادەبوون نییە", "لا توجد سجلات حضور", "سابقه حضور وجود ندارد", "No attendance records"));
    const int shown = std::min<int>(80, int(m_lists.attendance.size()));
    for (int i = 0; i < shown; ++i) {
        const Row &row = m_lists.attendance.at(i);
        const QString status = row.value(QStringLiteral("status")).toString();
        const QString regular = isolated(format::money(n(row.value(QStringLiteral("regular_hours")))));
        const QString overtime = isolated(format::money(n(row.value(QStringLiteral("overtime_hours")))));
        // "8h + 2 OT" ("8 sa + 2 FM" in Turkish); the right-to-left languages name both figures in words.
        auto *hours = new QLabel(ZeltoI18n::isRtl(m_state.language())
                                     ? regular + QStringLiteral(" ") + t("کاتژمێر", "ساعة", "ساعت", "h") + QStringLiteral(" + ")
                                           + overtime + QStringLiteral(" ") + t("کاتی زیادە", "إضافي", "اضافهکاری", "OT")
                                     : regular + ZeltoI18n::pick({}, {}, {}, QStringLiteral("h + "), QStringLiteral(" sa + "), m_state.language())
                                           + overtime
                                           + ZeltoI18n::pick({}, {}, {}, QStringLiteral(" OT"), QStringLiteral(" FM"), m_state.language()));
        QWidget *line = listRow(icons::label(0xe935, statusColor(status), 22), row.value(QStringLiteral("full_name")).toString(),
                                isolated(row.value(QStringLiteral("attendance_date")).toString().left(10))
                                    + QStringLiteral(" • ") + word(status),
                                {hours});
        line->setObjectName(QStringLiteral("attendanceRow"));
        records << line;
    }

    return scroll({buttonRow({attendance, leave}),
                   section(t("داواکارییەکانی مۆڵەت", "طلبات الإجازة", "درخواستهای مرخصی", "Leave requests"),
                           t("ڕێڕەوی پەسەندکردن لەگەڵ مێژووی تەواو", "مسار الموافقة مع سجل كامل",
                             "گردش تأیید با سابقه کامل", "Approval workflow with complete history"),
                           requests),
                   section(t("ئامادەبوونی ئەم دواییە", "الحضور الأخير", "حضور اخیر", "Recent attendance"),
                           t("کاتژمێری ئاسایی و کاتی زیادە", "الساعات العادية والإضافية", "ساعات عادی و اضافهکاری",
                             "Regular hours and overtime"),
                           records)});
}

void WorkforceAssetsControlCenterScreen::recordAttendance()
{
    Options statuses;
    for (const char *status : {"present", "absent", "paid_leave", "unpaid_leave", "holiday", "day_off"})
        statuses.append({QString::fromLatin1(status), word(QString::fromLatin1(status))});
    const auto values = form(
        t("تۆماری هاتن", "تسجيل الحضور", "ثبت حضور", "Record attendance"),
        {{QStringLiteral("employee"), t("کارمەند", "الموظف", "کارمند", "Employee"), {}, true, false, false, employeeOptions()},
         {QStringLiteral("date"), t("بەروار", "التاريخ", "تاریخ", "Date"), today(), true},
         {QStringLiteral("status"), t("دۆخ", "الحالة", "وضعیت", "Status"), {}, false, false, false, statuses},
         {QStringLiteral("regular"), t("کاتژمێری ئاسایی", "الساعات العادية", "ساعات عادی", "Regular hours"), QStringLiteral("8"), false, true},
         {QStringLiteral("overtime"), t("کاتژمێری زیادە", "ساعات إضافية", "ساعات اضافهکاری", "Overtime hours"), QStringLiteral("0"), false, true},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note")}});
    if (!values)
        return;
    run([this, v = *values] {
        service().recordAttendance(v.value(QStringLiteral("employee")).toLongLong(), parseDate(v.value(QStringLiteral("date"))),
                                   v.value(QStringLiteral("status")), typedHours(v.value(QStringLiteral("regular"))),
                                   typedHours(v.value(QStringLiteral("overtime"))), v.value(QStringLiteral("note")), actor());
    },
        t("ئامادەبوون تۆمار کرا", "سُجّل الحضور", "حضور ثبت شد", "Attendance recorded"));
}

void WorkforceAssetsControlCenterScreen::requestLeave()
{
    Options types;
    for (const char *type : {"annual", "sick", "unpaid", "maternity", "bereavement", "other"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    const auto values = form(
        t("داواکاری مۆڵەت", "طلب إجازة", "درخواست مرخصی", "Leave request"),
        {{QStringLiteral("employee"), t("کارمەند", "الموظف", "کارمند", "Employee"), {}, true, false, false, employeeOptions()},
         {QStringLiteral("type"), t("جۆر", "النوع", "نوع", "Type"), {}, false, false, false, types},
         {QStringLiteral("start"), t("دەستپێک", "البداية", "شروع", "Start"), today(), true},
         {QStringLiteral("end"), t("کۆتایی", "النهاية", "پایان", "End"), today(), true},
         {QStringLiteral("reason"), t("هۆکار", "السبب", "دلیل", "Reason"), {}, false, false, true}});
    if (!values)
        return;
    run([this, v = *values] {
        service().requestLeave(v.value(QStringLiteral("employee")).toLongLong(), v.value(QStringLiteral("type")),
                               parseDate(v.value(QStringLiteral("start"))), parseDate(v.value(QStringLiteral("end"))),
                               v.value(QStringLiteral("reason")));
    },
        t("داواکاری مۆڵەت نێردرا", "أُرسل طلب الإجازة", "درخواست مرخصی ثبت شد", "Leave request submitted"));
}

void WorkforceAssetsControlCenterScreen::decideLeave(const Row &request, bool approve)
{
    const auto values = form(approve ? t("پەسەندکردنی مۆڵەت", "الموافقة على الإجازة", "تأیید مرخصی", "Approve leave")
                                     : t("ڕەتکردنەوەی مۆڵەت", "رفض الإجازة", "رد مرخصی", "Reject leave"),
                             {{QStringLiteral("note"), t("تێبینی بڕیار", "ملاحظة القرار", "یادداشت تصمیم", "Decision note"), {},
                               false, false, true}},
                             approve ? t("پەسەندکردن", "موافقة", "تأیید", "Approve") : t("ڕەتکردنەوە", "رفض", "رد", "Reject"));
    if (!values)
        return;
    const qint64 requestId = id(request.value(QStringLiteral("id")));
    run([this, requestId, approve, v = *values] {
        service().decideLeave(requestId, approve, v.value(QStringLiteral("note")), actor());
    },
        approve ? t("مۆڵەت پەسەند کرا", "تمت الموافقة على الإجازة", "مرخصی تأیید شد", "Leave approved")
                : t("مۆڵەت ڕەتکرایەوە", "رُفضت الإجازة", "مرخصی رد شد", "Leave rejected"));
}
