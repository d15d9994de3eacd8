#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "widgets/common.h"
#include "widgets/icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using form_ui::isolated;

QWidget *WorkforceAssetsControlCenterScreen::workforceTab()
{
    QPushButton *advance = button(t("پێشەکی مووچە", "سلفة راتب", "مساعده حقوق", "Employee advance"), [this] { addAdvance(); },
                                  false, "addAdvance", 0xef63);
    if (m_lists.employees.isEmpty())
        untrackBusy(advance, false);
    QWidget *actions = buttonRow({button(t("بەش زیاد بکە", "إضافة قسم", "افزودن بخش", "Add department"),
                                         [this] { addDepartment(); }, true, "addDepartment", 0xe145),
                                  button(t("کارمەند زیاد بکە", "إضافة موظف", "افزودن کارمند", "Add employee"),
                                         [this] { addEmployee(); }, true, "addEmployee", 0xe7fe),
                                  advance});

    QList<QWidget *> people;
    if (m_lists.employees.isEmpty())
        people << empty(t("هێشتا هیچ کارمەندێک نییە", "لا يوجد موظفون بعد", "هنوز کارمندی نیست", "No employees yet"));
    for (const Row &employee : m_lists.employees) {
        const QString status = employee.value(QStringLiteral("status")).toString();
        const QColor color = statusColor(status);
        auto *badge = icons::label(0xea67, color, 20);
        badge->setFixedSize(36, 36);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(tinted(color, 0.14).name(QColor::HexArgb)));
        const QString department = employee.value(QStringLiteral("department_name")).toString();
        auto *figures = new QWidget;
        auto *column = new QVBoxLayout(figures);
        column->setContentsMargins(0, 0, 0, 0);
        auto *salary = new QLabel(money(employee.value(QStringLiteral("base_salary"))));
        QFont font = salary->font();
        font.setBold(true);
        salary->setFont(font);
        salary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(salary);
        column->addWidget(statusChip(status), 0, Qt::AlignRight);
        QWidget *line = listRow(badge, employee.value(QStringLiteral("full_name")).toString(),
                                employee.value(QStringLiteral("employee_no")).toString() + QStringLiteral(" • ")
                                    + (department.isEmpty() ? QStringLiteral("—") : department) + QStringLiteral(" • ")
                                    + employee.value(QStringLiteral("job_title")).toString(),
                                {figures});
        line->setObjectName(QStringLiteral("employeeRow"));
        people << line;
    }

    QList<QWidget *> advances;
    if (m_lists.advances.isEmpty())
        advances << empty(t("هیچ پێشەکییەک نییە", "لا توجد سلف", "مساعدهای نیست", "No advances"));
    for (const Row &row : m_lists.advances) {
        QWidget *line = listRow(icons::label(0xef63, QColor(0xF3, 0x9B, 0x32), 22),
                                row.value(QStringLiteral("advance_no")).toString() + QStringLiteral(" • ")
                                    + row.value(QStringLiteral("full_name")).toString(),
                                t("قیست", "القسط", "قسط", "Installment") + QStringLiteral(": ")
                                    + money(row.value(QStringLiteral("installment_amount"))) + QStringLiteral(" • ")
                                    + word(row.value(QStringLiteral("status")).toString()),
                                {boldLabelFor(money(row.value(QStringLiteral("balance"))))});
        line->setObjectName(QStringLiteral("advanceRow"));
        advances << line;
    }

    return scroll({actions,
                   section(t("کارمەندان", "الموظفون", "کارکنان", "Employees"),
                           t("ناسنامە، بەش، ڕۆڵ، مووچە و دۆخی کار", "الهوية والقسم والدور والراتب ودورة العمل",
                             "هویت، بخش، نقش، حقوق و چرخه کار", "Identity, department, role, salary and lifecycle"),
                           people),
                   section(t("پێشەکی کارمەندان", "سلف الموظفين", "مساعدههای کارکنان", "Employee advances"),
                           t("پێدان، قیست و ماوەی ماوە", "الصرف والقسط والرصيد المتبقي", "پرداخت، قسط و مانده باز",
                             "Disbursement, installment and open balance"),
                           advances)});
}

QLabel *WorkforceAssetsControlCenterScreen::boldLabelFor(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void WorkforceAssetsControlCenterScreen::addDepartment()
{
    const auto values = form(t("بەشی نوێ", "قسم جديد", "بخش جدید", "New department"),
                             {{QStringLiteral("code"), t("کۆد", "الرمز", "کد", "Code"), {}, true},
                              {QStringLiteral("name"), t("ناو", "الاسم", "نام", "Name"), {}, true},
                              {QStringLiteral("cost"), t("ناوەندی تێچوو", "مركز التكلفة", "مرکز هزینه", "Cost center")},
                              {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note"), {}, false, false, true}});
    if (!values)
        return;
    run([this, v = *values] {
        service().createDepartment(v.value(QStringLiteral("code")), v.value(QStringLiteral("cost")),
                                   v.value(QStringLiteral("name")), v.value(QStringLiteral("note")));
    },
        t("بەش زیاد کرا", "أُضيف القسم", "بخش افزوده شد", "Department added"));
}

void WorkforceAssetsControlCenterScreen::addEmployee()
{
    Options departments{{QString(), QStringLiteral("—")}};
    for (const Row &department : m_lists.departments)
        departments.append({QString::number(id(department.value(QStringLiteral("id")))),
                            department.value(QStringLiteral("name")).toString()});
    Options types;
    for (const char *type : {"full_time", "part_time", "contract", "temporary"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    const auto values = form(
        t("کارمەندی نوێ", "موظف جديد", "کارمند جدید", "New employee"),
        {{QStringLiteral("no"), t("ژمارەی کارمەند", "رقم الموظف", "شماره کارمند", "Employee no."), {}, true},
         {QStringLiteral("name"), t("ناوی تەواو", "الاسم الكامل", "نام کامل", "Full name"), {}, true},
         {QStringLiteral("department"), t("بەش", "القسم", "بخش", "Department"), {}, false, false, false, departments},
         {QStringLiteral("job"), t("ناونیشانی کار", "المسمى الوظيفي", "عنوان شغلی", "Job title")},
         {QStringLiteral("phone"), t("تەلەفۆن", "الهاتف", "تلفن", "Phone")},
         {QStringLiteral("hire"), t("بەرواری دامەزراندن", "تاريخ التعيين", "تاریخ استخدام", "Hire date"), today(), true},
         {QStringLiteral("type"), t("جۆری کار", "نوع التوظيف", "نوع استخدام", "Employment type"), QStringLiteral("full_time"),
          false, false, false, types},
         {QStringLiteral("salary"), t("مووچەی بنەڕەت", "الراتب الأساسي", "حقوق پایه", "Base salary"), QStringLiteral("0"), true, true},
         {QStringLiteral("hours"), t("کاتژمێری ڕۆژانە", "ساعات يومية", "ساعات روزانه", "Daily hours"), QStringLiteral("8"), true, true},
         {QStringLiteral("overtime"), t("هاوکۆلکەی کاتی زیادە", "معامل العمل الإضافي", "ضریب اضافهکاری", "Overtime multiplier"),
          QStringLiteral("1.5"), true, true}});
    if (!values)
        return;
    run([this, v = *values] {
        const QString department = v.value(QStringLiteral("department"));
        // Salaries in the main currency carry rate 1; another currency its known rate.
        const double rate = format::baseRateForCurrency(m_state.currency, m_state.tomanPerUsd, m_state.usdRate);
        service().createEmployee(actor(), m_state.currency,
                                 department.isEmpty() ? std::nullopt : std::optional<qint64>(department.toLongLong()),
                                 v.value(QStringLiteral("no")), v.value(QStringLiteral("type")),
                                 parseNumber(v.value(QStringLiteral("salary"))), rate > 0 ? rate : 1,
                                 parseNumber(v.value(QStringLiteral("overtime"))),
                                 parseNumber(v.value(QStringLiteral("hours"))), v.value(QStringLiteral("name")),
                                 parseDate(v.value(QStringLiteral("hire"))), v.value(QStringLiteral("job")),
                                 v.value(QStringLiteral("phone")));
    },
        t("کارمەند زیاد کرا", "أُضيف الموظف", "کارمند افزوده شد", "Employee added"));
}

void WorkforceAssetsControlCenterScreen::addAdvance()
{
    const Options wallets = walletOptions();
    if (wallets.isEmpty()) {
        showMessage(t("پێویستە جزدانێکی چالاک هەبێت", "يلزم وجود محفظة نشطة", "یک کیف پول فعال لازم است",
                      "An active wallet is required"));
        return;
    }
    const auto values = form(
        t("پێشەکی مووچە", "سلفة راتب", "مساعده حقوق", "Employee advance"),
        {{QStringLiteral("employee"), t("کارمەند", "الموظف", "کارمند", "Employee"), {}, true, false, false, employeeOptions()},
         {QStringLiteral("amount"), t("بڕ", "المبلغ", "مبلغ", "Amount"), {}, true, true},
         {QStringLiteral("installment"), t("قیستی مووچە", "قسط الراتب", "قسط حقوق", "Payroll installment"), {}, true, true},
         {QStringLiteral("wallet"), t("جزدان", "المحفظة", "کیف پول", "Wallet"), {}, true, false, false, wallets},
         {QStringLiteral("date"), t("بەروار", "التاريخ", "تاریخ", "Date"), today(), true},
         {QStringLiteral("reason"), t("هۆکار", "السبب", "دلیل", "Reason")}});
    if (!values)
        return;
    WorkforceAssetService::ManagerCheck check;
    if (!managerApproval(check))
        return;
    run([this, v = *values, check] {
        service().disburseAdvance(actor(), parseDate(v.value(QStringLiteral("date"))),
                                  v.value(QStringLiteral("employee")).toLongLong(), v.value(QStringLiteral("reason")),
                                  v.value(QStringLiteral("wallet")).toLongLong(),
                                  parseNumber(v.value(QStringLiteral("amount"))),
                                  parseNumber(v.value(QStringLiteral("installment"))), check);
    },
        t("پێشەکی درا", "صُرفت السلفة", "مساعده پرداخت شد", "Advance disbursed"), true);
}
