/*
 * Builds the tab that lists employees and salary advances, together with the dialogs that add a
 * department, an employee or an advance. The lists come from m_lists through closures, and each
 * row reads its fields through a HeldRow handle whenever its text or colour is asked for. A dialog
 * delivers its input as a map of strings keyed by field name; the submit handler copies that map
 * into a job for run(), and the job converts the strings and calls the service. Advances take one
 * more step, a manager approval between submitting and paying out.
 */
#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "core/theme/contrast.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "core/i18n/zelto_i18n.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using form_ui::isolated;

QWidget *WorkforceAssetsControlCenterScreen::workforceTab()
{
    QPushButton *advance = button(QStringLiteral("پێشەکی مووچە"), [this] { addAdvance(); }, false, "addAdvance", 0xef63);
    // The advance form needs an employee to choose, so the button depends on the list having one.
    // Wallets are not tested here but in addAdvance(), when the button is clicked.
    enableWhen(advance, [this] { return !m_lists.employees.isEmpty(); });
    QWidget *actions = buttonRow({button(QStringLiteral("بەش زیاد بکە"), [this] { addDepartment(); }, true, "addDepartment", 0xe145),
                                  button(QStringLiteral("کارمەند زیاد بکە"), [this] { addEmployee(); }, true, "addEmployee", 0xe7fe),
                                  advance});

    // The first closure supplies the rows, the second builds the widget for one row, and empty()
    // is the placeholder. Look values up inside the inner closures: a string read once in the
    // builder would keep the value it had when the row was built.
    QWidget *people = live_part::rowColumn([this] { return m_lists.employees; }, [this](const HeldRow &employee) {
        // The handle is captured by value, so the closure stays usable after the row builder has
        // returned. Badge and status label share it and therefore show the same field.
        const auto status = [employee] { return employee->value(QStringLiteral("status")).toString(); };
        auto *badge = new QLabel;
        // The 18px radius in the sheet below is half of this side, which turns the square into a
        // circle. Change the two together.
        badge->setFixedSize(36, 36);
        live_part::add(badge, [badge, status] {
            const QColor color = statusColor(status());
            showGlyph(badge, 0xea67, color, 20);
            badge->setAlignment(Qt::AlignCenter);
            // HexArgb keeps the alpha channel in the colour name, which the default #RRGGBB form
            // drops, so any transparency of the tint reaches the style sheet.
            live_part::setSheet(badge, QStringLiteral("background: %1; border-radius: 18px;")
                                           .arg(tinted(color, 0.14).name(QColor::HexArgb)));
        });
        auto *figures = new QWidget;
        auto *column = new QVBoxLayout(figures);
        column->setContentsMargins(0, 0, 0, 0);
        // The base salary small and bold, under it the status word in its colour.
        QLabel *salary = boldLabelFor([this, employee] { return money(employee->value(QStringLiteral("base_salary"))); });
        salary->setObjectName(QStringLiteral("employeeSalary"));
        // Scaling a copy of the label's own font keeps its weight and family: 12 points become
        // 10.2. The arithmetic relies on a font that is sized in points, not pixels.
        QFont small = salary->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        salary->setFont(small);
        pageAlignment::follow(salary, Qt::AlignTrailing | Qt::AlignVCenter);
        column->addWidget(salary);
        auto *state = new QLabel;
        state->setObjectName(QStringLiteral("employeeStatus"));
        pageAlignment::follow(state, Qt::AlignTrailing | Qt::AlignVCenter);
        live_part::add(state, [this, state, status] {
            state->setText(word(status()));
            // The raw status code is kept beside the text, because the text holds only what word()
            // makes of it.
            state->setProperty("status", status());
            // This colour is used for lettering, so it passes through ZeltoContrast::readable
            // first; the badge uses the status colour directly.
            live_part::setSheet(state, QStringLiteral("color: %1;").arg(ZeltoContrast::readable(statusColor(status())).name()));
        });
        column->addWidget(state);
        QWidget *line = listRow(
            badge, [employee] { return employee->value(QStringLiteral("full_name")).toString(); },
            [employee] {
                // An employee without a department gets a dash, so the line keeps its three parts,
                // as in "12 • — • Cashier".
                const QString department = employee->value(QStringLiteral("department_name")).toString();
                return employee->value(QStringLiteral("employee_no")).toString() + QStringLiteral(" • ")
                    + (department.isEmpty() ? QStringLiteral("—") : department) + QStringLiteral(" • ")
                    + employee->value(QStringLiteral("job_title")).toString();
            },
            {figures});
        line->setObjectName(QStringLiteral("employeeRow"));
        return line;
    }, empty(QStringLiteral("هێشتا هیچ کارمەندێک نییە")), 6);

    // The figure at the end of an advance row is the balance, not the amount first paid out; the
    // instalment and the status stand in the second line.
    QWidget *advances = live_part::rowColumn([this] { return m_lists.advances; }, [this](const HeldRow &row) {
        QWidget *line = listRow(
            rowGlyph(0xef63, [] { return QColor(0xF3, 0x9B, 0x32); }),
            [row] {
                return row->value(QStringLiteral("advance_no")).toString() + QStringLiteral(" • ")
                    + row->value(QStringLiteral("full_name")).toString();
            },
            [this, row] {
                return tr_(QStringLiteral("قیست")) + QStringLiteral(": ") + money(row->value(QStringLiteral("installment_amount")))
                    + QStringLiteral(" • ") + word(row->value(QStringLiteral("status")).toString());
            },
            {boldLabelFor([this, row] { return money(row->value(QStringLiteral("balance"))); })});
        line->setObjectName(QStringLiteral("advanceRow"));
        return line;
    }, empty(QStringLiteral("هیچ پێشەکییەک نییە")), 6);

    return scroll({actions, section(QStringLiteral("کارمەندان"), QStringLiteral("ناسنامە، بەش، ڕۆڵ، مووچە و دۆخی کار"), {people}),
                   section(QStringLiteral("پێشەکی کارمەندان"), QStringLiteral("پێدان، قیست و ماوەی ماوە"), {advances})});
}

void WorkforceAssetsControlCenterScreen::addDepartment()
{
    // The field initialisers are positional: key, label, initial value, then three flags, then the
    // choices. A flag further along needs the earlier ones written out, as in the note field.
    form(tr_(QStringLiteral("بەشی نوێ")),
                             {{QStringLiteral("code"), tr_(QStringLiteral("کۆد")), {}, true},
                              {QStringLiteral("name"), tr_(QStringLiteral("ناو")), {}, true},
                              {QStringLiteral("cost"), tr_(QStringLiteral("ناوەندی تێچوو"))},
                              {QStringLiteral("note"), tr_(QStringLiteral("تێبینی")), {}, false, false, true}},
         [&](const QMap<QString, QString> &values) {
        // The job takes its own copy of the map, since values is only a reference that belongs to
        // the caller of this handler.
        return run([this, v = values] {
            // The service expects the cost centre before the name, unlike the form. All four
            // arguments are strings, so the compiler would not notice a swap.
            service().createDepartment(v.value(QStringLiteral("code")), v.value(QStringLiteral("cost")),
                                       v.value(QStringLiteral("name")), v.value(QStringLiteral("note")));
        },
            tr_(QStringLiteral("بەش زیاد کرا")));
    });
}

void WorkforceAssetsControlCenterScreen::addEmployee()
{
    // The first choice has an empty key and stands for no department; the submit handler turns
    // that key into nullopt.
    Options departments{{QString(), QStringLiteral("—")}};
    for (const Row &department : m_lists.departments)
        departments.append({QString::number(id(department.value(QStringLiteral("id")))),
                            department.value(QStringLiteral("name")).toString()});
    Options types;
    // The code is the key that reaches the service and word() gives only the label. The form's
    // initial value "full_time" has to match one of these keys.
    for (const char *type : {"full_time", "part_time", "contract", "temporary"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    form(
        tr_(QStringLiteral("کارمەندی نوێ")),
        {{QStringLiteral("no"), tr_(QStringLiteral("ژمارەی کارمەند")), {}, true},
         {QStringLiteral("name"), tr_(QStringLiteral("ناوی تەواو")), {}, true},
         {QStringLiteral("department"), tr_(QStringLiteral("بەش [department]")), {}, false, false, false, departments},
         {QStringLiteral("job"), tr_(QStringLiteral("ناونیشانی کار"))},
         {QStringLiteral("phone"), tr_(QStringLiteral("تەلەفۆن"))},
         {QStringLiteral("hire"), tr_(QStringLiteral("بەرواری دامەزراندن")), today(), true},
         {QStringLiteral("type"), tr_(QStringLiteral("جۆری کار")), QStringLiteral("full_time"),
          false, false, false, types},
         {QStringLiteral("salary"), tr_(QStringLiteral("مووچەی بنەڕەت")), QStringLiteral("0"), true, true},
         {QStringLiteral("hours"), tr_(QStringLiteral("کاتژمێری ڕۆژانە")), QStringLiteral("8"), true, true},
         {QStringLiteral("overtime"), tr_(QStringLiteral("هاوکۆلکەی کاتی زیادە")),
          QStringLiteral("1.5"), true, true}}, [&](const QMap<QString, QString> &values) {
        return run([this, v = values] {
            // The empty key must be tested before converting, because toLongLong() on an empty
            // string gives 0, which would be passed on as a department id.
            const QString department = v.value(QStringLiteral("department"));
            // Salaries in the main currency carry rate 1; another currency its known rate.
            const double rate = format::baseRateForCurrency(m_state.currency, m_state.tomanPerUsd, m_state.usdRate);
            // A rate that is zero, negative or NaN falls back to 1. Among the numbers, the
            // overtime factor comes before the daily hours (1.5, then 8 by default), the reverse
            // of the form's order.
            service().createEmployee(actor(), m_state.currency,
                                     department.isEmpty() ? std::nullopt : std::optional<qint64>(department.toLongLong()),
                                     v.value(QStringLiteral("no")), v.value(QStringLiteral("type")),
                                     parseNumber(v.value(QStringLiteral("salary"))), rate > 0 ? rate : 1,
                                     parseNumber(v.value(QStringLiteral("overtime"))),
                                     parseNumber(v.value(QStringLiteral("hours"))), v.value(QStringLiteral("name")),
                                     parseDate(v.value(QStringLiteral("hire"))), v.value(QStringLiteral("job")),
                                     v.value(QStringLiteral("phone")));
        },
            tr_(QStringLiteral("کارمەند زیاد کرا")));
    });
}

void WorkforceAssetsControlCenterScreen::addAdvance()
{
    // Fetched once, so the list tested for emptiness is the same list the form offers.
    const Options wallets = walletOptions();
    if (wallets.isEmpty()) {
        showMessage(tr_(QStringLiteral("پێویستە wallet ـێکی چالاک هەبێت")));
        return;
    }
    form(
        tr_(QStringLiteral("پێشەکی مووچە")),
        {{QStringLiteral("employee"), tr_(QStringLiteral("کارمەند [employee]")), {}, true, false, false, employeeOptions()},
         {QStringLiteral("amount"), tr_(QStringLiteral("بڕ")), {}, true, true},
         {QStringLiteral("installment"), tr_(QStringLiteral("قیستی مووچە")), {}, true, true},
         {QStringLiteral("wallet"), tr_(QStringLiteral("جزدان")), {}, true, false, false, wallets},
         {QStringLiteral("date"), tr_(QStringLiteral("بەروار")), today(), true},
         {QStringLiteral("reason"), tr_(QStringLiteral("هۆکار"))}}, [&](const QMap<QString, QString> &values) {
        // Approval is asked for after the form is submitted. If it is refused, the handler returns
        // false before run() is reached, so nothing is paid out.
        WorkforceAssetService::ManagerCheck check;
        if (!managerApproval(check))
            return false;
        // check is local to the handler, so the job captures it by value, like the form values.
        return run([this, v = values, check] {
            service().disburseAdvance(actor(), parseDate(v.value(QStringLiteral("date"))),
                                      v.value(QStringLiteral("employee")).toLongLong(), v.value(QStringLiteral("reason")),
                                      v.value(QStringLiteral("wallet")).toLongLong(),
                                      parseNumber(v.value(QStringLiteral("amount"))),
                                      parseNumber(v.value(QStringLiteral("installment"))), check);
        },
            tr_(QStringLiteral("پێشەکی درا")), true);
    });
}
