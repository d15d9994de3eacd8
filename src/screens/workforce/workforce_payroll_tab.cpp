#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "services/workforce/workforce_asset_pdf_service.h"
#include "widgets/icon.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <QVBoxLayout>

using form_ui::isolated;

QWidget *WorkforceAssetsControlCenterScreen::payrollTab()
{
    QPushButton *assign = button(t("پێکهاتە ببەستەوە", "ربط بند", "تخصیص جزء", "Assign component"), [this] { assignComponent(); },
                                 false, "assignComponent", 0xe157);
    if (m_lists.payrollComponents.isEmpty() || m_lists.employees.isEmpty()) {
        untrackBusy(assign, false);
    }
    QWidget *actions = buttonRow({button(t("ماوەی مووچە", "فترة رواتب", "دوره حقوق", "New payroll period"),
                                         [this] { addPayrollPeriod(); }, true, "addPayrollPeriod", 0xe935),
                                  button(t("پێکهاتە زیاد بکە", "إضافة بند", "افزودن جزء", "Add component"),
                                         [this] { addComponent(); }, false, "addComponent", 0xe145),
                                  assign});
    QList<QWidget *> periods;
    if (m_lists.payrollPeriods.isEmpty())
        periods << empty(t("هیچ ماوەیەکی مووچە نییە", "لا توجد فترات رواتب", "دوره حقوقی وجود ندارد", "No payroll periods"));
    for (const Row &period : m_lists.payrollPeriods)
        periods << periodCard(period);
    QList<QWidget *> slips;
    if (m_lists.payrollSlips.isEmpty())
        slips << empty(t("هیچ فیشێکی مووچە نییە", "لا توجد قسائم رواتب", "فیش حقوقی وجود ندارد", "No payroll slips"));
    const int shown = std::min<int>(150, int(m_lists.payrollSlips.size()));
    for (int i = 0; i < shown; ++i)
        slips << slipTile(m_lists.payrollSlips.at(i));
    return scroll({actions,
                   section(t("ماوەکانی مووچە", "فترات الرواتب", "دورههای حقوق", "Payroll periods"),
                           t("ڕەشنووس ← هەژمارکراو ← پەسەندکراو ← تۆمارکراو ← دراوە",
                             "مسودة ← محسوب ← معتمد ← مرحّل ← مدفوع", "پیشنویس ← محاسبهشده ← تأییدشده ← ثبتشده ← پرداختشده",
                             "Draft → Calculated → Approved → Posted → Paid"),
                           periods),
                   section(t("فیشەکانی مووچە", "قسائم الرواتب", "فیشهای حقوق", "Payroll slips"),
                           t("وردەکاری، مووچەی خالص، پارەدان و PDF", "التفاصيل وصافي الراتب والدفع و PDF",
                             "جزئیات، خالص حقوق، پرداخت و PDF", "Breakdown, net pay, payment and PDF"),
                           slips)});
}

QWidget *WorkforceAssetsControlCenterScreen::periodCard(const Row &period)
{
    const QString status = period.value(QStringLiteral("status")).toString();
    const qint64 periodId = id(period.value(QStringLiteral("id")));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("periodCard"));
    card->setStyleSheet(QStringLiteral("QFrame#periodCard { border: 1px solid %1; border-radius: 14px; }")
                            .arg(tinted(statusColor(status), 0.5).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(boldLabelFor(isolated(period.value(QStringLiteral("period_no")).toString()) + QStringLiteral(" • ")
                                   + period.value(QStringLiteral("title")).toString()));
    auto *dates = new QLabel(isolated(period.value(QStringLiteral("start_date")).toString().left(10) + QStringLiteral(" → ")
                                      + period.value(QStringLiteral("end_date")).toString().left(10)));
    dates->setObjectName(QStringLiteral("rowSubtitle"));
    dates->setStyleSheet(QStringLiteral("color: %1;").arg(isLightTheme ? QStringLiteral("#4A5568") : QStringLiteral("#B8C2D0")));
    titles->addWidget(dates);
    head->addLayout(titles, 1);
    head->addWidget(statusChip(status), 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(new QLabel(t("خالص", "الصافي", "خالص", "Net") + QStringLiteral(": ") + money(period.value(QStringLiteral("net_total")))
                                 + QStringLiteral("  •  ") + t("دراوە", "المدفوع", "پرداختشده", "Paid") + QStringLiteral(": ")
                                 + money(period.value(QStringLiteral("paid_total")))));
    QList<QWidget *> actions;
    if (status == QLatin1String("draft") || status == QLatin1String("calculated")) {
        actions << button(t("هەژمارکردن", "احتساب", "محاسبه", "Calculate"), [this, periodId] {
            run([this, periodId] { service().calculatePayroll(periodId, actor()); },
                t("مووچە هەژمار کرا", "احتُسبت الرواتب", "حقوق محاسبه شد", "Payroll calculated"));
        }, false, "calculatePayroll", 0xea5f);
    }
    if (status == QLatin1String("calculated")) {
        actions << button(t("پەسەند", "اعتماد", "تأیید", "Approve"), [this, periodId] {
            WorkforceAssetService::ManagerCheck check;
            if (!managerApproval(check))
                return;
            run([this, periodId, check] { service().approvePayroll(periodId, actor(), check); },
                t("مووچە پەسەند کرا", "اعتُمدت الرواتب", "حقوق تأیید شد", "Payroll approved"));
        }, true, "approvePayroll", 0xe86c);
    }
    if (status == QLatin1String("approved")) {
        actions << button(t("تۆمارکردنی مووچە", "ترحيل الرواتب", "ثبت حقوق", "Post payroll"),
                          [this, period] { confirmPostPayroll(period); }, true, "postPayroll", 0xe897);
        // A period whose posting is refused (an advance changed) goes back to calculated.
        actions << button(t("کردنەوەی دووبارە", "إعادة فتح", "بازگشایی", "Reopen"), [this, periodId] {
            WorkforceAssetService::ManagerCheck check;
            if (!managerApproval(check))
                return;
            run([this, periodId, check] { service().reopenPayroll(periodId, actor(), check); },
                t("ماوەکە کرایەوە", "أعيد فتح الفترة", "دوره بازگشایی شد", "Payroll reopened"));
        }, false, "reopenPayroll", 0xe042);
    }
    if (!actions.isEmpty())
        column->addWidget(buttonRow(actions));
    return card;
}

QWidget *WorkforceAssetsControlCenterScreen::slipTile(const Row &slip)
{
    const QString status = slip.value(QStringLiteral("status")).toString();
    QList<QWidget *> trailing{iconButton(0xe415, ZeltoColors::accent, QStringLiteral("PDF"), [this, slip] { payslipPdf(slip); },
                                         "slipPdf")};
    if (status == QLatin1String("posted") || status == QLatin1String("partially_paid"))
        trailing << iconButton(0xef63, QColor(0x35, 0xC9, 0x78), t("پارەدان", "دفع", "پرداخت", "Pay"),
                               [this, slip] { paySlip(slip); }, "paySlip");
    QWidget *tile = listRow(icons::label(0xe8b0, statusColor(status), 22),
                            slip.value(QStringLiteral("slip_no")).toString() + QStringLiteral(" • ")
                                + slip.value(QStringLiteral("employee_name")).toString(),
                            isolated(slip.value(QStringLiteral("period_no")).toString()) + QStringLiteral(" • ")
                                + t("خالص", "الصافي", "خالص", "Net") + QStringLiteral(": ")
                                + money(slip.value(QStringLiteral("net_pay"))) + QStringLiteral(" • ") + word(status),
                            trailing);
    tile->setObjectName(QStringLiteral("slipTile"));
    return tile;
}

void WorkforceAssetsControlCenterScreen::addPayrollPeriod()
{
    const QDate now = core::Clock::today();
    const QDate first(now.year(), now.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const auto values = form(
        t("ماوەی مووچە", "فترة رواتب", "دوره حقوق", "Payroll period"),
        {{QStringLiteral("title"), t("ناونیشان", "العنوان", "عنوان", "Title"), now.toString(QStringLiteral("yyyy-MM")), true},
         {QStringLiteral("start"), t("دەستپێک", "البداية", "شروع", "Start"), first.toString(Qt::ISODate), true},
         {QStringLiteral("end"), t("کۆتایی", "النهاية", "پایان", "End"), last.toString(Qt::ISODate), true},
         {QStringLiteral("pay"), t("بەرواری پارەدان", "تاريخ الدفع", "تاریخ پرداخت", "Pay date"), last.toString(Qt::ISODate)}});
    if (!values)
        return;
    run([this, v = *values] {
        const QString pay = v.value(QStringLiteral("pay"));
        service().createPayrollPeriod(v.value(QStringLiteral("title")), parseDate(v.value(QStringLiteral("start"))),
                                      parseDate(v.value(QStringLiteral("end"))),
                                      pay.isEmpty() ? std::nullopt : std::optional<QDateTime>(parseDate(pay)), actor());
    },
        t("ماوەی مووچە دروست کرا", "أُنشئت فترة الرواتب", "دوره حقوق ایجاد شد", "Payroll period created"));
}

void WorkforceAssetsControlCenterScreen::addComponent()
{
    Options types, calculations;
    for (const char *type : {"allowance", "deduction", "employer_cost"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    for (const char *kind : {"fixed", "percent_base"})
        calculations.append({QString::fromLatin1(kind), word(QString::fromLatin1(kind))});
    const auto values = form(
        t("پێکهاتەی مووچە", "بند الراتب", "جزء حقوق", "Payroll component"),
        {{QStringLiteral("code"), t("کۆد", "الرمز", "کد", "Code"), {}, true},
         {QStringLiteral("name"), t("ناو", "الاسم", "نام", "Name"), {}, true},
         {QStringLiteral("type"), t("جۆر", "النوع", "نوع", "Type"), {}, false, false, false, types},
         {QStringLiteral("calculation"), t("هەژمارکردن", "طريقة الحساب", "محاسبه", "Calculation"), {}, false, false, false, calculations},
         {QStringLiteral("value"), t("بەها", "القيمة", "مقدار", "Value"), QStringLiteral("0"), true, true}});
    if (!values)
        return;
    run([this, v = *values] {
        service().createPayrollComponent(v.value(QStringLiteral("code")), v.value(QStringLiteral("name")),
                                         v.value(QStringLiteral("type")), v.value(QStringLiteral("calculation")),
                                         parseNumber(v.value(QStringLiteral("value"))));
    },
        t("پێکهاتەی مووچە زیاد کرا", "أُضيف بند الراتب", "جزء حقوق افزوده شد", "Payroll component added"));
}

void WorkforceAssetsControlCenterScreen::assignComponent()
{
    Options components;
    for (const Row &component : m_lists.payrollComponents) {
        if (id(component.value(QStringLiteral("is_active"))) == 1)
            components.append({QString::number(id(component.value(QStringLiteral("id")))),
                               component.value(QStringLiteral("component_code")).toString() + QStringLiteral(" • ")
                                   + component.value(QStringLiteral("name")).toString()});
    }
    const auto values = form(
        t("بەستنەوەی پێکهاتە", "ربط بند", "تخصیص جزء", "Assign component"),
        {{QStringLiteral("employee"), t("کارمەند", "الموظف", "کارمند", "Employee"), {}, true, false, false, employeeOptions()},
         {QStringLiteral("component"), t("پێکهاتە", "البند", "جزء", "Component"), {}, true, false, false, components},
         {QStringLiteral("value"), t("بەها", "القيمة", "مقدار", "Value"), QStringLiteral("0"), true, true},
         {QStringLiteral("from"), t("کارا لە", "ساري من", "مؤثر از", "Effective from"), today(), true}});
    if (!values)
        return;
    run([this, v = *values] {
        service().assignPayrollComponent(v.value(QStringLiteral("employee")).toLongLong(),
                                         v.value(QStringLiteral("component")).toLongLong(),
                                         parseNumber(v.value(QStringLiteral("value"))), parseDate(v.value(QStringLiteral("from"))));
    },
        t("پێکهاتە بەسترایەوە", "رُبط البند", "جزء تخصیص یافت", "Component assigned"));
}

void WorkforceAssetsControlCenterScreen::confirmPostPayroll(const Row &period)
{
    if (!confirm(t("تۆمارکردنی مووچە", "ترحيل الرواتب", "ثبت حقوق", "Post payroll"),
                 t("دوای تۆمارکردن، فیش و بڕەکان ناگۆڕدرێن و تۆماری ژمێریاری دروست دەبێت.",
                   "بعد الترحيل تصبح القسائم والمبالغ غير قابلة للتعديل وتُنشأ القيود.",
                   "پس از ثبت، فیشها و مبالغ تغییرناپذیرند و سندهای حسابداری ایجاد میشوند.",
                   "After posting, slips and amounts are immutable and journals are created.")))
        return;
    WorkforceAssetService::ManagerCheck check;
    if (!managerApproval(check))
        return;
    const qint64 periodId = id(period.value(QStringLiteral("id")));
    run([this, periodId, check] { service().postPayroll(periodId, actor(), check); },
        t("مووچە تۆمار کرا", "رُحّلت الرواتب", "حقوق ثبت شد", "Payroll posted"), true);
}

void WorkforceAssetsControlCenterScreen::paySlip(const Row &slip)
{
    const Options wallets = walletOptions();
    if (wallets.isEmpty())
        return;
    const double due = n(slip.value(QStringLiteral("net_pay"))) - n(slip.value(QStringLiteral("paid_amount")));
    QString dueText = QString::number(due, 'f', 6);
    while (dueText.endsWith(QLatin1Char('0')) && !dueText.endsWith(QLatin1String(".0")))
        dueText.chop(1);
    const auto values = form(
        t("پارەدانی مووچە", "دفع الراتب", "پرداخت حقوق", "Payroll payment"),
        {{QStringLiteral("amount"), t("بڕ", "المبلغ", "مبلغ", "Amount"), dueText, true, true},
         {QStringLiteral("wallet"), t("جزدان", "المحفظة", "کیف پول", "Wallet"), {}, true, false, false, wallets},
         {QStringLiteral("date"), t("بەروار", "التاريخ", "تاریخ", "Date"), today(), true},
         {QStringLiteral("reference"), t("ڕیفەرەنس", "المرجع", "مرجع", "Reference")},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note")}});
    if (!values)
        return;
    WorkforceAssetService::ManagerCheck check;
    if (!managerApproval(check))
        return;
    const qint64 slipId = id(slip.value(QStringLiteral("id")));
    run([this, slipId, check, v = *values] {
        service().payPayrollSlip(slipId, v.value(QStringLiteral("wallet")).toLongLong(),
                                 parseNumber(v.value(QStringLiteral("amount"))), parseDate(v.value(QStringLiteral("date"))),
                                 v.value(QStringLiteral("reference")), v.value(QStringLiteral("note")), actor(), check);
    },
        t("مووچە درا", "دُفع الراتب", "حقوق پرداخت شد", "Payroll paid"), true);
}

void WorkforceAssetsControlCenterScreen::payslipPdf(const Row &slip)
{
    const qint64 slipId = id(slip.value(QStringLiteral("id")));
    run([this, slipId] {
        const QVariantMap details = service().payrollSlipDetails(slipId);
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
        PdfService::previewBytes(this, bytes, number.isEmpty() ? QStringLiteral("PAYSLIP") : number,
                                 t("فیشی مووچە", "قسيمة الراتب", "فیش حقوقی", "Payroll slip"),
                                 WorkforceAssetPdfService::payslipFilePrefix);
    },
        t("PDF ی مووچە ئامادە کرا", "أُعدّت قسيمة PDF", "PDF فیش حقوق آماده شد", "Payroll PDF prepared"));
}
