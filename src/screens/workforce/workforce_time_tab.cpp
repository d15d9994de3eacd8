/*
 * Builds the tab for attendance and leave, with the dialogs that record attendance, request leave
 * and decide a request. Leave requests and attendance rows are read from m_lists through closures.
 * A pending request carries two icon buttons, which both lead to decideLeave() with a different
 * flag, while a decided one carries a status chip. The three dialogs work alike: the form's
 * strings are copied into a job for run(), which converts them and calls the service.
 */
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
    QPushButton *attendance = button(QStringLiteral("تۆماری هاتن"), [this] { recordAttendance(); }, true, "recordAttendance", 0xe614);
    QPushButton *leave = button(QStringLiteral("داواکاری مۆڵەت [request leave]"), [this] { requestLeave(); }, true,
                                "requestLeave", 0xe935);
    // Both forms require an employee, so both buttons depend on the same condition.
    for (QPushButton *b : {attendance, leave})
        enableWhen(b, [this] { return !m_lists.employees.isEmpty(); });

    // Row closures capture the request handle by value and read the fields when called, so they do
    // not depend on locals of this builder.
    QWidget *requests = live_part::rowColumn([this] { return m_lists.leaveRequests; }, [this](const HeldRow &request) {
        const auto status = [request] { return request->value(QStringLiteral("status")).toString(); };
        // A pending request is decided here; a decided one shows its status.
        QWidget *decision = stateBox([status] { return status() == QLatin1String("pending") ? QStringLiteral("pending") : QString(); },
                                     [this, request, status]() -> QList<QWidget *> {
                                         if (status() != QLatin1String("pending"))
                                             return {statusChip(status)};
                                         // Row(*request) copies the row at the moment of the
                                         // click. The copy lives until decideLeave() returns, so
                                         // the decision concerns the request that was clicked even
                                         // if the list changes while the dialog is open.
                                         return {iconButton(0xe86c, QColor(0x35, 0xC9, 0x78),
                                                            [] { return tr_(QStringLiteral("پەسەندکردن")); },
                                                            [this, request] { decideLeave(Row(*request), true); }, "approveLeave"),
                                                 iconButton(0xe5c9, ZeltoColors::error,
                                                            [] { return tr_(QStringLiteral("ڕەتکردنەوە")); },
                                                            [this, request] { decideLeave(Row(*request), false); }, "rejectLeave")};
                                     });
        // There is no leading glyph in a leave row; the buttons or the chip go into the trailing
        // list.
        QWidget *line = listRow(
            nullptr,
            [request] {
                return request->value(QStringLiteral("leave_no")).toString() + QStringLiteral(" • ")
                    + request->value(QStringLiteral("full_name")).toString();
            },
            [this, request] {
                // left(10) cuts an ISO timestamp down to its date, so 2024-05-03T09:00:00 shows as
                // 2024-05-03. Both dates and the arrow go through a single isolated() call, which
                // keeps the range in one piece inside right-to-left text. Days carry one decimal,
                // so half a day reads 0.5 and two days read 2.0.
                return word(request->value(QStringLiteral("leave_type")).toString()) + QStringLiteral(" • ")
                    + isolated(request->value(QStringLiteral("start_date")).toString().left(10) + QStringLiteral(" → ")
                               + request->value(QStringLiteral("end_date")).toString().left(10))
                    + QStringLiteral(" • ") + isolated(QString::number(n(request->value(QStringLiteral("days"))), 'f', 1));
            },
            {decision});
        line->setObjectName(QStringLiteral("leaveRow"));
        return line;
    }, empty(QStringLiteral("هیچ داواکارییەکی مۆڵەت نییە")), 6);

    // Shows at most the first 80 rows; mid() simply returns fewer when the list is shorter.
    // Nothing is sorted here, so the order of m_lists.attendance decides which rows appear.
    QWidget *records = live_part::rowColumn([this] { return m_lists.attendance.mid(0, 80); }, [this](const HeldRow &row) {
        const auto status = [row] { return row->value(QStringLiteral("status")).toString(); };
        // format::money() is given a bare number without a currency, so hours get the same number
        // formatting as amounts.
        QLabel *hours = liveLabel([row] {
            // "8h + 2 OT" in every language, read left to right.
            return isolated(format::money(n(row->value(QStringLiteral("regular_hours")))) + QStringLiteral("h + ")
                            + format::money(n(row->value(QStringLiteral("overtime_hours")))) + QStringLiteral(" OT"));
        });
        QWidget *line = listRow(
            rowGlyph(0xe935, [status] { return statusColor(status()); }),
            [row] { return row->value(QStringLiteral("full_name")).toString(); },
            [this, row, status] {
                return isolated(row->value(QStringLiteral("attendance_date")).toString().left(10)) + QStringLiteral(" • ")
                    + word(status());
            },
            {hours});
        line->setObjectName(QStringLiteral("attendanceRow"));
        return line;
    }, empty(QStringLiteral("هیچ تۆماری ئامادەبوون نییە")), 6);

    return scroll({buttonRow({attendance, leave}),
                   section(QStringLiteral("داواکارییەکانی مۆڵەت"), QStringLiteral("ڕێڕەوی پەسەندکردن لەگەڵ مێژووی تەواو"), {requests}),
                   section(QStringLiteral("ئامادەبوونی ئەم دواییە"), QStringLiteral("کاتژمێری ئاسایی و کاتی زیادە"), {records})});
}

void WorkforceAssetsControlCenterScreen::recordAttendance()
{
    // The codes are the keys that reach the service; word() supplies only the visible label.
    Options statuses;
    for (const char *status : {"present", "absent", "paid_leave", "unpaid_leave", "holiday", "day_off"})
        statuses.append({QString::fromLatin1(status), word(QString::fromLatin1(status))});
    // The two hour fields have false in the slot where employee and date have true. They may be
    // cleared, and typedHours() then reports them as not given.
    form(
        tr_(QStringLiteral("تۆماری هاتن")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, true, false, false, employeeOptions()},
         {QStringLiteral("date"), tr_(QStringLiteral("بەروار")), today(), true},
         {QStringLiteral("status"), tr_(QStringLiteral("دۆخ")), {}, false, false, false, statuses},
         {QStringLiteral("regular"), tr_(QStringLiteral("کاتژمێری ئاسایی")), QStringLiteral("8"), false, true},
         {QStringLiteral("overtime"), tr_(QStringLiteral("کاتژمێری زیادە")), QStringLiteral("0"), false, true},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}}, [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            // The service can tell cleared hours from zero hours: a blank field arrives as
            // nullopt, "0" as 0.0.
            service().recordAttendance(v.value(QStringLiteral("employee")).toLongLong(), parseDate(v.value(QStringLiteral("date"))),
                                       v.value(QStringLiteral("status")), typedHours(v.value(QStringLiteral("regular"))),
                                       typedHours(v.value(QStringLiteral("overtime"))), v.value(QStringLiteral("note")), actor());
        },
            tr_(QStringLiteral("ئامادەبوون تۆمار کرا")));
    });
}

void WorkforceAssetsControlCenterScreen::requestLeave()
{
    Options types;
    for (const char *type : {"annual", "sick", "unpaid", "maternity", "bereavement", "other"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    // Start and end both begin as today, so an untouched form asks for a single day.
    form(
        tr_(QStringLiteral("داواکاری مۆڵەت")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, true, false, false, employeeOptions()},
         {QStringLiteral("type"), tr_(QStringLiteral("جۆر")), {}, false, false, false, types},
         {QStringLiteral("start"), tr_(QStringLiteral("دەستپێک [start]")), today(), true},
         {QStringLiteral("end"), tr_(QStringLiteral("کۆتایی [end]")), today(), true},
         {QStringLiteral("reason"), tr_(QStringLiteral("هۆکار")), {}, false, false, true}},
         [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            // The number of days shown in the list is not entered in this form; the service
            // receives just the two dates.
            service().requestLeave(v.value(QStringLiteral("employee")).toLongLong(), v.value(QStringLiteral("type")),
                                   parseDate(v.value(QStringLiteral("start"))), parseDate(v.value(QStringLiteral("end"))),
                                   v.value(QStringLiteral("reason")));
        },
            tr_(QStringLiteral("داواکاری مۆڵەت نێردرا")));
    });
}

void WorkforceAssetsControlCenterScreen::decideLeave(const Row &request, bool approve)
{
    // One dialog serves both outcomes: approve picks the title, the confirm label and, further
    // down, the success message. The handler captures request and approve by reference, so form()
    // has to be done with it before this method returns.
    form(approve ? tr_(QStringLiteral("پەسەندکردنی مۆڵەت"))
                                     : tr_(QStringLiteral("ڕەتکردنەوەی مۆڵەت")),
                             {{QStringLiteral("note"), tr_(QStringLiteral("تێبینی بڕیار")), {},
                               false, false, true}},
                             approve ? tr_(QStringLiteral("پەسەندکردن")) : tr_(QStringLiteral("ڕەتکردنەوە")),
         [&](const QMap<QString, QString> &values) {
        // The id is taken out first so that the job holds a plain number and no reference to the
        // row.
        const qint64 requestId = id(request.value(QStringLiteral("id")));
        return run([this, requestId, approve, v = values] {
            service().decideLeave(requestId, approve, v.value(QStringLiteral("note")), actor());
        },
            approve ? tr_(QStringLiteral("مۆڵەت پەسەند کرا"))
                    : tr_(QStringLiteral("مۆڵەت ڕەتکرایەوە")));
    });
}
