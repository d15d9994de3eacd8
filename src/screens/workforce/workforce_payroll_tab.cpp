/*
 * Builds the payroll tab: a row of actions, a card for each pay period and a tile for each slip,
 * plus the forms and service calls behind them. The cards and tiles read their held rows through
 * lambdas, so the status in the row decides which buttons are offered. A period is calculated,
 * approved and then posted, or reopened from approved; a slip takes payments once it is posted.
 * Changes go to the service through run(), and approving, reopening, posting and paying first need
 * a ManagerCheck from managerApproval(). Forms hand back text, which is parsed just before the
 * service call.
 */
#include "screens/workforce/workforce_assets_control_center_screen.h"
#include "widgets/page_alignment.h"
#include "core/format/bidi_text.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "services/workforce/workforce_asset_pdf_service.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <QVBoxLayout>

using form_ui::isolated;

// The lists are passed as lambdas that read m_lists when called, not as copies taken here, so the
// tab isn't tied to the rows that existed when it was built. Each list also gets an empty() widget
// to show when it has no rows.
QWidget *WorkforceAssetsControlCenterScreen::payrollTab()
{
    QPushButton *assign = button(QStringLiteral("Component ببەستەوە"), [this] { assignComponent(); }, false, "assignComponent", 0xe157);
    // Assigning links a component to an employee, so the button needs at least one of each in the
    // lists.
    enableWhen(assign, [this] { return !m_lists.payrollComponents.isEmpty() && !m_lists.employees.isEmpty(); });
    QWidget *actions = buttonRow({button(QStringLiteral("ماوەی مووچە"), [this] { addPayrollPeriod(); }, true, "addPayrollPeriod", 0xe935),
                                  button(QStringLiteral("Component زیاد بکە"), [this] { addComponent(); }, false, "addComponent", 0xe145),
                                  assign});
    QWidget *periods = live_part::rowColumn([this] { return m_lists.payrollPeriods; }, [this](const HeldRow &row) { return periodCard(row); },
                                 empty(QStringLiteral("هیچ ماوەیەکی مووچە نییە")), 6);
    // Only the first 150 slips get a tile, which bounds the number of widgets. With 400 slips the
    // last 250 are not shown here; with 20, mid() simply returns all 20.
    QWidget *slips = live_part::rowColumn([this] { return m_lists.payrollSlips.mid(0, 150); }, [this](const HeldRow &row) { return slipTile(row); },
                               empty(QStringLiteral("هیچ فیشێکی مووچە نییە")), 6);
    // The hint under the periods heading spells out the order of states: draft, calculated,
    // approved, posted, paid. periodCard() offers buttons for the first three only; payment is
    // made on the slips.
    return scroll({actions,
                   section(QStringLiteral("ماوەکانی مووچە"), QStringLiteral("ڕەشنووس ← هەژمارکراو ← پەسەندکراو ← تۆمارکراو ← دراوە"),
                           {periods}),
                   section(QStringLiteral("فیشەکانی مووچە"), QStringLiteral("وردەکاری، مووچەی خالص، پارەدان و PDF"), {slips})});
}

// Makes the card of one period. The lambdas capture the HeldRow by value and look up fields at
// call time, so title, dates, totals and border follow the row's present content. The id is the
// exception: it is read once, since it identifies the period for the service calls.
QWidget *WorkforceAssetsControlCenterScreen::periodCard(const HeldRow &period)
{
    const auto status = [period] { return period->value(QStringLiteral("status")).toString(); };
    const qint64 periodId = id(period->value(QStringLiteral("id")));
    auto *card = new QFrame;
    // The style sheet below selects by this name. Without the selector the border would also be
    // drawn on the labels inside the card, because style sheets pass down to children and QLabel
    // is itself a QFrame.
    card->setObjectName(QStringLiteral("periodCard"));
    live_part::add(card, [card, status] {
        // HexArgb writes the alpha channel into the colour text; the default name() would drop it.
        live_part::setSheet(card, QStringLiteral("QFrame#periodCard { border: 1px solid %1; border-radius: 14px; }")
                                      .arg(tinted(statusColor(status()), 0.5).name(QColor::HexArgb)));
    });
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    QLabel *periodTitle = boldLabelFor([period] {
        // The title is typed in any script: the line keeps the number first in the page's direction.
        return format::pageLine(isolated(period->value(QStringLiteral("period_no")).toString()) + QStringLiteral(" • ")
                                + period->value(QStringLiteral("title")).toString());
    });
    pageAlignment::follow(periodTitle, Qt::AlignLeading | Qt::AlignVCenter);
    titles->addWidget(periodTitle);
    QLabel *dates = liveLabel([period] {
        // The first ten characters are the date part of an ISO timestamp: "2024-05-01T00:00:00"
        // becomes "2024-05-01". Both dates and the arrow are isolated as one piece, so
        // right-to-left text around them can't swap start and end.
        return isolated(period->value(QStringLiteral("start_date")).toString().left(10) + QStringLiteral(" → ")
                        + period->value(QStringLiteral("end_date")).toString().left(10));
    });
    dates->setObjectName(QStringLiteral("rowSubtitle"));
    live_part::add(dates, [dates] {
        // The theme flag is read inside the lambda, so a later run of this part picks the colour
        // for the theme in use then.
        live_part::setSheet(dates, QStringLiteral("color: %1;").arg(isLightTheme ? QStringLiteral("#4A5568") : QStringLiteral("#B8C2D0")));
    });
    titles->addWidget(dates);
    head->addLayout(titles, 1);
    head->addWidget(statusChip(status), 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(liveLabel([this, period] {
        return tr_(QStringLiteral("خالص")) + QStringLiteral(": ") + money(period->value(QStringLiteral("net_total")))
            + QStringLiteral("  •  ") + tr_(QStringLiteral("دراوە")) + QStringLiteral(": ")
            + money(period->value(QStringLiteral("paid_total")));
    }));
    // The actions of the period's state, made again when it changes.
    column->addWidget(stateBox(status, [this, period, periodId, status]() -> QList<QWidget *> {
        const QString now = status();
        QList<QWidget *> actions;
        // Calculation is offered in both states, so a calculated period can be calculated again,
        // for example after a component was assigned, up to the moment it is approved.
        if (now == QLatin1String("draft") || now == QLatin1String("calculated")) {
            actions << button(QStringLiteral("هەژمارکردن"), [this, periodId] {
                run([this, periodId] { service().calculatePayroll(periodId, actor()); }, tr_(QStringLiteral("مووچە هەژمار کرا")));
            }, false, "calculatePayroll", 0xea5f);
        }
        if (now == QLatin1String("calculated")) {
            actions << button(QStringLiteral("پەسەند [approve]"), [this, periodId] {
                // managerApproval() fills the check, which is then copied into the service call.
                // If it returns false nothing is sent and the period stays calculated.
                WorkforceAssetService::ManagerCheck check;
                if (!managerApproval(check))
                    return;
                run([this, periodId, check] { service().approvePayroll(periodId, actor(), check); },
                    tr_(QStringLiteral("مووچە پەسەند کرا")));
            }, true, "approvePayroll", 0xe86c);
        }
        if (now == QLatin1String("approved")) {
            // Row(*period) copies the row at the click, so the confirmation and approval steps
            // work on one fixed row even if the held one changes meanwhile.
            actions << button(QStringLiteral("Post بکە"), [this, period] { confirmPostPayroll(Row(*period)); }, true,
                              "postPayroll", 0xe897);
            // A period whose posting is refused (an advance changed) goes back to calculated.
            actions << button(QStringLiteral("کردنەوەی دووبارە"), [this, periodId] {
                // Undoing an approval needs the same manager check as giving one.
                WorkforceAssetService::ManagerCheck check;
                if (!managerApproval(check))
                    return;
                run([this, periodId, check] { service().reopenPayroll(periodId, actor(), check); },
                    tr_(QStringLiteral("ماوەکە کرایەوە")));
            }, false, "reopenPayroll", 0xe042);
        }
        // States with no action, such as posted, return no widgets at all instead of an empty
        // button row.
        if (actions.isEmpty())
            return {};
        return {buttonRow(actions)};
    }));
    return card;
}

// Makes the tile of one slip, with a PDF button in every state and a pay button only while the
// slip is payable. Both buttons pass a copy of the row taken at the click.
QWidget *WorkforceAssetsControlCenterScreen::slipTile(const HeldRow &slip)
{
    const auto status = [slip] { return slip->value(QStringLiteral("status")).toString(); };
    // A slip can be paid after posting and again after a part payment. Earlier states and a fully
    // paid slip give false.
    const auto payable = [status] { return status() == QLatin1String("posted") || status() == QLatin1String("partially_paid"); };
    // The box is keyed on "pay" or an empty string instead of the raw status. Going from posted to
    // partially_paid leaves the key the same, so the button has no need to be made again.
    QWidget *pay = stateBox([payable] { return payable() ? QStringLiteral("pay") : QString(); },
                            [this, slip, payable]() -> QList<QWidget *> {
                                if (!payable())
                                    return {};
                                return {iconButton(0xef63, QColor(0x35, 0xC9, 0x78), [] { return tr_(QStringLiteral("پارەدان [pay]")); },
                                                   [this, slip] { paySlip(Row(*slip)); }, "paySlip")};
                            });
    QWidget *tile = listRow(
        nullptr,
        [slip] {
            return slip->value(QStringLiteral("slip_no")).toString() + QStringLiteral(" • ")
                + slip->value(QStringLiteral("employee_name")).toString();
        },
        [this, slip, status] {
            return isolated(slip->value(QStringLiteral("period_no")).toString()) + QStringLiteral(" • ") + tr_(QStringLiteral("خالص"))
                + QStringLiteral(": ") + money(slip->value(QStringLiteral("net_pay"))) + QStringLiteral(" • ") + word(status());
        },
        {iconButton(0xe415, ZeltoColors::accent, [] { return QStringLiteral("PDF"); }, [this, slip] { payslipPdf(Row(*slip)); },
                    "slipPdf"),
         pay});
    tile->setObjectName(QStringLiteral("slipTile"));
    return tile;
}

// Asks for a new period, filled in with the current month, and creates it through the service.
void WorkforceAssetsControlCenterScreen::addPayrollPeriod()
{
    const QDate now = core::Clock::today();
    const QDate first(now.year(), now.month(), 1);
    // Stepping to the first of the next month and back one day gives the right month length
    // without a table: from 2024-02-01 to 2024-03-01 to 2024-02-29. December carries over into the
    // next year by itself.
    const QDate last = first.addMonths(1).addDays(-1);
    form(
        tr_(QStringLiteral("ماوەی مووچە [payroll period]")),
        {{QStringLiteral("title"), tr_(QStringLiteral("ناونیشان [title]")), now.toString(QStringLiteral("yyyy-MM")), true},
         {QStringLiteral("start"), tr_(QStringLiteral("دەستپێک [start]")), first.toString(Qt::ISODate), true},
         {QStringLiteral("end"), tr_(QStringLiteral("کۆتایی [end]")), last.toString(Qt::ISODate), true},
         {QStringLiteral("pay"), tr_(QStringLiteral("بەرواری پارەدان")), last.toString(Qt::ISODate)}},
         [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            // A blank pay date is passed on as nullopt, meaning no date, and is never given to
            // parseDate().
            const QString pay = v.value(QStringLiteral("pay"));
            service().createPayrollPeriod(v.value(QStringLiteral("title")), parseDate(v.value(QStringLiteral("start"))),
                                          parseDate(v.value(QStringLiteral("end"))),
                                          pay.isEmpty() ? std::nullopt : std::optional<QDateTime>(parseDate(pay)), actor());
        },
            tr_(QStringLiteral("ماوەی مووچە دروست کرا")));
    });
}

// Asks for a new payroll component. Each option pairs a key with a translated label; the key is
// what reaches the service, so the keys must stay as they are whatever the language.
void WorkforceAssetsControlCenterScreen::addComponent()
{
    Options types, calculations;
    types = {{QStringLiteral("allowance"), tr_(QStringLiteral("دەرماڵە [component type]"))},
             {QStringLiteral("deduction"), tr_(QStringLiteral("لێبڕین [component type]"))},
             {QStringLiteral("employer_cost"), tr_(QStringLiteral("تێچووی خاوەنکار [component type]"))}};
    for (const char *kind : {"fixed", "percent_base"})
        calculations.append({QString::fromLatin1(kind), word(QString::fromLatin1(kind))});
    form(
        tr_(QStringLiteral("پێکهاتەی مووچە")),
        {{QStringLiteral("code"), tr_(QStringLiteral("کۆد")), {}, true},
         {QStringLiteral("name"), tr_(QStringLiteral("ناو")), {}, true},
         {QStringLiteral("type"), tr_(QStringLiteral("جۆر")), {}, false, false, false, types},
         {QStringLiteral("calculation"), tr_(QStringLiteral("هەژمارکردن [calculation]")), {}, false, false, false, calculations},
         {QStringLiteral("value"), tr_(QStringLiteral("بەها")), QStringLiteral("0"), true, true}},
         [&](const QMap<QString, QString> &values) {
        // The values are copied into the inner lambda, so it doesn't depend on the map the form
        // passed in.
        return run([this, v = values] {
            service().createPayrollComponent(v.value(QStringLiteral("code")), v.value(QStringLiteral("name")),
                                             v.value(QStringLiteral("type")), v.value(QStringLiteral("calculation")),
                                             parseNumber(v.value(QStringLiteral("value"))));
        },
            tr_(QStringLiteral("پێکهاتەی مووچە زیاد کرا")));
    });
}

void WorkforceAssetsControlCenterScreen::assignComponent()
{
    Options components;
    for (const Row &component : m_lists.payrollComponents) {
        // Inactive components are left out, so they can't be given to an employee from here. The
        // id is stored as text for the option and turned back into a number when the form is sent.
        if (id(component.value(QStringLiteral("is_active"))) == 1)
            components.append({QString::number(id(component.value(QStringLiteral("id")))),
                               component.value(QStringLiteral("component_code")).toString() + QStringLiteral(" • ")
                                   + component.value(QStringLiteral("name")).toString()});
    }
    form(
        tr_(QStringLiteral("بەستنەوەی پێکهاتە")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, true, false, false, employeeOptions()},
         {QStringLiteral("component"), tr_(QStringLiteral("پێکهاتە")), {}, true, false, false, components},
         {QStringLiteral("value"), tr_(QStringLiteral("بەها")), QStringLiteral("0"), true, true},
         {QStringLiteral("from"), tr_(QStringLiteral("کارا لە")), today(), true}},
         [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            service().assignPayrollComponent(v.value(QStringLiteral("employee")).toLongLong(),
                                             v.value(QStringLiteral("component")).toLongLong(),
                                             parseNumber(v.value(QStringLiteral("value"))), parseDate(v.value(QStringLiteral("from"))));
        },
            tr_(QStringLiteral("پێکهاتە بەسترایەوە")));
    });
}

// Posting fixes the slips and amounts and creates accounting entries, as the question tells the
// user. The order is therefore confirmation, then manager approval, then the service call;
// refusing either of the first two leaves the period approved.
void WorkforceAssetsControlCenterScreen::confirmPostPayroll(const Row &period)
{
    if (!confirm(tr_(QStringLiteral("تۆمارکردنی مووچە")),
                 tr_(QStringLiteral("دوای تۆمارکردن، فیش و بڕەکان ناگۆڕدرێن و تۆماری ژمێریاری دروست دەبێت."))))
        return;
    WorkforceAssetService::ManagerCheck check;
    if (!managerApproval(check))
        return;
    const qint64 periodId = id(period.value(QStringLiteral("id")));
    run([this, periodId, check] { service().postPayroll(periodId, actor(), check); },
        tr_(QStringLiteral("مووچە تۆمار کرا")), true);
}

// Takes a full or partial payment for one slip. The form callback captures by reference, slip
// included, so it is valid only while this function is still running.
void WorkforceAssetsControlCenterScreen::paySlip(const Row &slip)
{
    const Options wallets = walletOptions();
    // Without a wallet to pay from, the form is not opened.
    if (wallets.isEmpty())
        return;
    // The suggested amount is what is still owed: a net pay of 900 with 250 already paid gives
    // 650.
    const double due = n(slip.value(QStringLiteral("net_pay"))) - n(slip.value(QStringLiteral("paid_amount")));
    QString dueText = QString::number(due, 'f', 6);
    // Trailing zeros are cut but one decimal is kept: "1250.500000" becomes "1250.5" and
    // "300.000000" becomes "300.0". Stopping at ".0" protects the zeros of the whole number, so
    // 300 can't shrink to 3.
    while (dueText.endsWith(QLatin1Char('0')) && !dueText.endsWith(QLatin1String(".0")))
        dueText.chop(1);
    form(
        tr_(QStringLiteral("پارەدانی مووچە [payroll payment]")),
        {{QStringLiteral("amount"), tr_(QStringLiteral("بڕ")), dueText, true, true},
         {QStringLiteral("wallet"), tr_(QStringLiteral("جزدان")), {}, true, false, false, wallets},
         {QStringLiteral("date"), tr_(QStringLiteral("بەروار")), today(), true},
         {QStringLiteral("reference"), tr_(QStringLiteral("ڕیفەرەنس"))},
         {QStringLiteral("note"), tr_(QStringLiteral("تێبینی"))}}, [&](const QMap<QString, QString> &values) {
        // Approval is asked for after the form is filled in and before anything is paid. A refusal
        // returns false to the form without calling the service.
        WorkforceAssetService::ManagerCheck check;
        if (!managerApproval(check))
            return false;
        const qint64 slipId = id(slip.value(QStringLiteral("id")));
        return run([this, slipId, check, v = values] {
            service().payPayrollSlip(slipId, v.value(QStringLiteral("wallet")).toLongLong(),
                                     parseNumber(v.value(QStringLiteral("amount"))), parseDate(v.value(QStringLiteral("date"))),
                                     v.value(QStringLiteral("reference")), v.value(QStringLiteral("note")), actor(), check);
        },
            tr_(QStringLiteral("مووچە درا")), true);
    });
}

// Builds the payslip from details loaded by id at this moment, not from the tile's row, because
// the document also needs the slip's lines and payments. Loading, building and preview all happen
// inside run().
void WorkforceAssetsControlCenterScreen::payslipPdf(const Row &slip)
{
    const qint64 slipId = id(slip.value(QStringLiteral("id")));
    run([this, slipId] {
        const QVariantMap details = service().payrollSlipDetails(slipId);
        // The service returns lines and payments as variants, while the PDF builder takes lists of
        // maps. A missing or empty entry turns into an empty list.
        const auto rows = [](const QVariant &value) {
            QList<QVariantMap> list;
            for (const QVariant &item : value.toList())
                list.append(item.toMap());
            return list;
        };
        const QVariantMap row = details.value(QStringLiteral("slip")).toMap();
        const QByteArray bytes = WorkforceAssetPdfService::buildPayslip(
            row, rows(details.value(QStringLiteral("lines"))), rows(details.value(QStringLiteral("payments"))),
            m_state.language(), m_state.shopName, m_state.businessAddress, m_state.businessPhone);
        const QString number = row.value(QStringLiteral("slip_no")).toString();
        // The preview is named after the slip number, with "PAYSLIP" used when the slip has none.
        PdfService::previewBytes(this, bytes, number.isEmpty() ? QStringLiteral("PAYSLIP") : number,
                                 tr_(QStringLiteral("فیشی مووچە")),
                                 WorkforceAssetPdfService::payslipFilePrefix);
    },
        tr_(QStringLiteral("PDF ی مووچە ئامادە کرا")));
}
