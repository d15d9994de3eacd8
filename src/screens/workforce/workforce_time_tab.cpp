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
    QPushButton *attendance = button(tr_(QStringLiteral("تۆماری هاتن")),
                                     [this] { recordAttendance(); }, true, "recordAttendance", 0xe614);
    QPushButton *leave = button(tr_(QStringLiteral("داواکاری مۆڵەت [request leave]")), [this] { requestLeave(); },
                                true, "requestLeave", 0xe935);
    if (m_lists.employees.isEmpty()) {
        for (QPushButton *b : {attendance, leave}) {
            untrackBusy(b, false);
        }
    }

    QList<QWidget *> requests;
    if (m_lists.leaveRequests.isEmpty())
        requests << empty(tr_(QStringLiteral("هیچ داواکارییەکی مۆڵەت نییە")));
    for (const Row &request : m_lists.leaveRequests) {
        const QString status = request.value(QStringLiteral("status")).toString();
        QList<QWidget *> trailing;
        if (status == QLatin1String("pending")) {
            trailing << iconButton(0xe86c, QColor(0x35, 0xC9, 0x78), tr_(QStringLiteral("پەسەندکردن")),
                                   [this, request] { decideLeave(request, true); }, "approveLeave")
                     << iconButton(0xe5c9, ZeltoColors::error, tr_(QStringLiteral("ڕەتکردنەوە")),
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
        records << empty(tr_(QStringLiteral("هیچ تۆماری ئامادەبوون نییە")));
    const int shown = std::min<int>(80, int(m_lists.attendance.size()));
    for (int i = 0; i < shown; ++i) {
        const Row &row = m_lists.attendance.at(i);
        const QString status = row.value(QStringLiteral("status")).toString();
        const QString regular = isolated(format::money(n(row.value(QStringLiteral("regular_hours")))));
        const QString overtime = isolated(format::money(n(row.value(QStringLiteral("overtime_hours")))));
        // "8h + 2 OT" ("8 sa + 2 FM" in Turkish); the right-to-left languages name both figures in words.
        auto *hours = new QLabel(ZeltoI18n::isRtl(m_state.language())
                                     ? regular + QStringLiteral(" ") + tr_(QStringLiteral("کاتژمێر [h]")) + QStringLiteral(" + ")
                                           + overtime + QStringLiteral(" ") + tr_(QStringLiteral("کاتی زیادە"))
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
                   section(tr_(QStringLiteral("داواکارییەکانی مۆڵەت")),
                           tr_(QStringLiteral("ڕێڕەوی پەسەندکردن لەگەڵ مێژووی تەواو")),
                           requests),
                   section(tr_(QStringLiteral("ئامادەبوونی ئەم دواییە")),
                           tr_(QStringLiteral("کاتژمێری ئاسایی و کاتی زیادە")),
                           records)});
}

void WorkforceAssetsControlCenterScreen::recordAttendance()
{
    Options statuses;
    for (const char *status : {"present", "absent", "paid_leave", "unpaid_leave", "holiday", "day_off"})
        statuses.append({QString::fromLatin1(status), word(QString::fromLatin1(status))});
    const auto values = form(
        tr_(QStringLiteral("تۆماری هاتن")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, true, false, false, employeeOptions()},
         {QStringLiteral("date"), tr_(QStringLiteral("بەروار")), today(), true},
         {QStringLiteral("status"), tr_(QStringLiteral("دۆخ")), {}, false, false, false, statuses},
         {QStringLiteral("regular"), tr_(QStringLiteral("کاتژمێری ئاسایی")), QStringLiteral("8"), false, true},
         {QStringLiteral("overtime"), tr_(QStringLiteral("کاتژمێری زیادە")), QStringLiteral("0"), false, true},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}});
    if (!values)
        return;
    run([this, v = *values] {
        service().recordAttendance(v.value(QStringLiteral("employee")).toLongLong(), parseDate(v.value(QStringLiteral("date"))),
                                   v.value(QStringLiteral("status")), typedHours(v.value(QStringLiteral("regular"))),
                                   typedHours(v.value(QStringLiteral("overtime"))), v.value(QStringLiteral("note")), actor());
    },
        tr_(QStringLiteral("ئامادەبوون تۆمار کرا")));
}

void WorkforceAssetsControlCenterScreen::requestLeave()
{
    Options types;
    for (const char *type : {"annual", "sick", "unpaid", "maternity", "bereavement", "other"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    const auto values = form(
        tr_(QStringLiteral("داواکاری مۆڵەت")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, true, false, false, employeeOptions()},
         {QStringLiteral("type"), tr_(QStringLiteral("جۆر")), {}, false, false, false, types},
         {QStringLiteral("start"), tr_(QStringLiteral("دەستپێک [start]")), today(), true},
         {QStringLiteral("end"), tr_(QStringLiteral("کۆتایی [end]")), today(), true},
         {QStringLiteral("reason"), tr_(QStringLiteral("هۆکار")), {}, false, false, true}});
    if (!values)
        return;
    run([this, v = *values] {
        service().requestLeave(v.value(QStringLiteral("employee")).toLongLong(), v.value(QStringLiteral("type")),
                               parseDate(v.value(QStringLiteral("start"))), parseDate(v.value(QStringLiteral("end"))),
                               v.value(QStringLiteral("reason")));
    },
        tr_(QStringLiteral("داواکاری مۆڵەت نێردرا")));
}

void WorkforceAssetsControlCenterScreen::decideLeave(const Row &request, bool approve)
{
    const auto values = form(approve ? tr_(QStringLiteral("پەسەندکردنی مۆڵەت"))
                                     : tr_(QStringLiteral("ڕەتکردنەوەی مۆڵەت")),
                             {{QStringLiteral("note"), tr_(QStringLiteral("تێبینی بڕیار")), {},
                               false, false, true}},
                             approve ? tr_(QStringLiteral("پەسەندکردن")) : tr_(QStringLiteral("ڕەتکردنەوە")));
    if (!values)
        return;
    const qint64 requestId = id(request.value(QStringLiteral("id")));
    run([this, requestId, approve, v = *values] {
        service().decideLeave(requestId, approve, v.value(QStringLiteral("note")), actor());
    },
        approve ? tr_(QStringLiteral("مۆڵەت پەسەند کرا"))
                : tr_(QStringLiteral("مۆڵەت ڕەتکرایەوە")));
}
