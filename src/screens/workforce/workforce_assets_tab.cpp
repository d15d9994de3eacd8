#include "screens/workforce/workforce_assets_control_center_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "services/workforce/workforce_asset_pdf_service.h"
#include "widgets/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <QVBoxLayout>

using form_ui::isolated;

namespace {

std::optional<qint64> chosenId(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional<qint64>(value.toLongLong());
}

// A whole number of months, typed without a fraction.
int typedMonths(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw FormatError(QStringLiteral("Invalid number: ") + text.trimmed());
    return value;
}

} // namespace

QWidget *WorkforceAssetsControlCenterScreen::assetsTab()
{
    QPushButton *add = button(t("موڵک زیاد بکە", "إضافة أصل", "افزودن دارایی", "Add asset"), [this] { addAsset(); }, true,
                              "addAsset", 0xe145);
    QPushButton *depreciation = button(t("هەژمارکردنی کەمبوونەوە", "احتساب الاستهلاك", "محاسبه استهلاک", "Run depreciation"),
                                       [this] { runDepreciation(); }, false, "runDepreciation", 0xe8e3);
    QPushButton *pdf = button(t("تۆماری PDF", "سجل PDF", "دفتر PDF", "Asset register PDF"), [this] { assetRegisterPdf(); },
                              false, "assetRegisterPdf", 0xe415);
    if (m_lists.assetCategories.isEmpty()) {
        untrackBusy(add, false);
    }
    if (m_lists.assets.isEmpty()) {
        for (QPushButton *b : {depreciation, pdf}) {
            untrackBusy(b, false);
        }
    } else {
        // The register can be printed while another action runs.
        untrackBusy(pdf);
    }
    QWidget *actions = buttonRow({button(t("پۆلی موڵک", "فئة أصل", "دسته دارایی", "Asset category"),
                                         [this] { addAssetCategory(); }, true, "addAssetCategory", 0xe574),
                                  add, depreciation, pdf});

    QList<QWidget *> register_;
    if (m_lists.assets.isEmpty())
        register_ << empty(t("هیچ موڵکێکی جێگیر نییە", "لا توجد أصول ثابتة", "دارایی ثابتی وجود ندارد", "No fixed assets"));
    for (const Row &asset : m_lists.assets)
        register_ << assetCard(asset);

    QList<QWidget *> runs;
    if (m_lists.depreciationRuns.isEmpty())
        runs << empty(t("هیچ خولێکی کەمبوونەوە نییە", "لا توجد دورات استهلاك", "دوره استهلاکی وجود ندارد", "No depreciation runs"));
    for (const Row &runRow : m_lists.depreciationRuns) {
        const QString status = runRow.value(QStringLiteral("status")).toString();
        QList<QWidget *> trailing;
        if (status == QLatin1String("calculated")) {
            trailing << button(t("تۆمارکردن", "ترحيل", "ثبت", "Post"), [this, runRow] { confirmPostDepreciation(runRow); }, true,
                               "postDepreciation");
            // A run that can no longer be posted is voided, so it stops blocking later runs and disposals.
            trailing << button(t("پووچەڵکردنەوە", "إلغاء", "ابطال", "Void"), [this, runRow] { voidDepreciation(runRow); }, false,
                               "voidDepreciation");
        } else {
            trailing << statusChip(status);
        }
        QWidget *line = listRow(icons::label(0xe8e3, statusColor(status), 22),
                                runRow.value(QStringLiteral("run_no")).toString() + QStringLiteral(" • ")
                                    + runRow.value(QStringLiteral("through_date")).toString().left(10),
                                money(runRow.value(QStringLiteral("total_depreciation"))), trailing);
        line->setObjectName(QStringLiteral("depreciationRow"));
        runs << line;
    }

    QList<QWidget *> orders;
    if (m_lists.maintenance.isEmpty())
        orders << empty(t("هیچ تۆماری چاکسازی نییە", "لا توجد سجلات صيانة", "سابقه نگهداری وجود ندارد", "No maintenance records"));
    for (const Row &order : m_lists.maintenance) {
        const QString status = order.value(QStringLiteral("status")).toString();
        QList<QWidget *> trailing;
        if (status == QLatin1String("scheduled"))
            trailing << iconButton(0xe2e6, QColor(0x35, 0xC9, 0x78), t("تەواوکردن", "إكمال", "تکمیل", "Complete"),
                                   [this, order] { completeMaintenance(order); }, "completeMaintenance");
        else
            trailing << statusChip(status);
        QWidget *line = listRow(icons::label(0xe869, statusColor(status), 22),
                                order.value(QStringLiteral("maintenance_no")).toString() + QStringLiteral(" • ")
                                    + order.value(QStringLiteral("asset_name")).toString(),
                                isolated(order.value(QStringLiteral("scheduled_date")).toString().left(10)) + QStringLiteral(" • ")
                                    + word(order.value(QStringLiteral("maintenance_type")).toString()),
                                trailing);
        line->setObjectName(QStringLiteral("maintenanceRow"));
        orders << line;
    }

    return scroll({actions,
                   section(t("تۆماری موڵک", "سجل الأصول", "دفتر داراییها", "Asset register"),
                           t("نرخ، کەمبوونەوەی کۆکراوە، بایی دفتەر و بەرپرسیار", "التكلفة والاستهلاك المتراكم والقيمة الدفترية والعهدة",
                             "بها، استهلاک انباشته، ارزش دفتری و متصدی", "Cost, accumulated depreciation, book value and custodian"),
                           register_),
                   section(t("خولەکانی کەمبوونەوە", "دورات الاستهلاك", "دورههای استهلاک", "Depreciation runs"),
                           t("هەژمارکراو و تۆمارکردنی نەگۆڕ", "محسوبة وترحيل غير قابل للتعديل", "محاسبهشده و ثبت تغییرناپذیر",
                             "Calculated and immutable posting"),
                           runs),
                   section(t("چاکسازی و بەکارهێنان", "الصيانة والعهدة", "نگهداری و تحویل", "Maintenance & custody"),
                           t("چاکسازی خشتەکراو و تەواوکراو بە جزدانەوە بەستراوە", "صيانة مجدولة ومكتملة مرتبطة بالمحفظة",
                             "نگهداری زمانبندیشده و تکمیلشده مرتبط با کیف پول", "Scheduled/completed maintenance linked to wallet"),
                           orders)});
}

QWidget *WorkforceAssetsControlCenterScreen::assetCard(const Row &asset)
{
    const QString status = asset.value(QStringLiteral("status")).toString();
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("assetCard"));
    card->setStyleSheet(QStringLiteral("QFrame#assetCard { border: 1px solid %1; border-radius: 14px; }")
                            .arg(tinted(statusColor(status), 0.5).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(0xe0af, ZeltoColors::accent, 24), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(boldLabelFor(isolated(asset.value(QStringLiteral("asset_no")).toString()) + QStringLiteral(" • ")
                                   + asset.value(QStringLiteral("name")).toString()));
    const QString location = asset.value(QStringLiteral("location")).toString();
    auto *where = new QLabel(asset.value(QStringLiteral("category_name")).toString() + QStringLiteral(" • ")
                             + (location.isEmpty() ? QStringLiteral("—") : location));
    where->setObjectName(QStringLiteral("rowSubtitle"));
    where->setStyleSheet(QStringLiteral("color: %1;").arg(isLightTheme ? QStringLiteral("#4A5568") : QStringLiteral("#B8C2D0")));
    titles->addWidget(where);
    head->addLayout(titles, 1);
    head->addWidget(statusChip(status), 0, Qt::AlignTop);
    column->addLayout(head);
    column->addWidget(new QLabel(t("نرخ", "التكلفة", "بها", "Cost") + QStringLiteral(": ")
                                 + money(asset.value(QStringLiteral("acquisition_cost"))) + QStringLiteral("  •  ")
                                 + t("بایی دفتەر", "القيمة الدفترية", "ارزش دفتری", "Book") + QStringLiteral(": ")
                                 + money(asset.value(QStringLiteral("book_value")))));
    if (status == QLatin1String("active") || status == QLatin1String("fully_depreciated")) {
        column->addWidget(buttonRow(
            {button(t("ڕادەستکردن", "تسليم", "تحویل", "Assign"), [this, asset] { assignAsset(asset); }, false, "assignAsset"),
             button(t("چاکسازی", "صيانة", "نگهداری", "Maintenance"), [this, asset] { scheduleMaintenance(asset); }, false,
                    "scheduleMaintenance"),
             button(t("فرۆشتن/لابردن", "بيع/استبعاد", "فروش/واگذاری", "Dispose"), [this, asset] { disposeAsset(asset); }, false,
                    "disposeAsset")}));
    }
    return card;
}

void WorkforceAssetsControlCenterScreen::addAssetCategory()
{
    const Options methods{{QStringLiteral("straight_line"), word(QStringLiteral("straight_line"))},
                          {QStringLiteral("declining_balance"), word(QStringLiteral("declining_balance"))}};
    const auto values = form(
        t("پۆلی موڵک", "فئة أصل", "دسته دارایی", "Asset category"),
        {{QStringLiteral("code"), t("کۆد", "الرمز", "کد", "Code"), {}, true},
         {QStringLiteral("name"), t("ناو", "الاسم", "نام", "Name"), {}, true},
         {QStringLiteral("life"), t("تەمەنی بەکارهێنان / مانگ", "العمر الإنتاجي / أشهر", "عمر مفید / ماه", "Useful life / months"),
          QStringLiteral("60"), true, true},
         {QStringLiteral("method"), t("شێواز", "الطريقة", "روش", "Method"), {}, false, false, false, methods},
         {QStringLiteral("rate"), t("ڕێژەی کەمبوونەوە %", "نسبة التناقص %", "نرخ نزولی %", "Declining rate %"), QStringLiteral("20"),
          false, true}});
    if (!values)
        return;
    run([this, v = *values] {
        service().createAssetCategory(v.value(QStringLiteral("code")), v.value(QStringLiteral("method")),
                                      v.value(QStringLiteral("name")), typedMonths(v.value(QStringLiteral("life"))),
                                      parseNumber(v.value(QStringLiteral("rate"))));
    },
        t("پۆلی موڵک زیاد کرا", "أُضيفت فئة الأصل", "دسته دارایی افزوده شد", "Asset category added"));
}

void WorkforceAssetsControlCenterScreen::addAsset()
{
    Options categories;
    for (const Row &category : m_lists.assetCategories) {
        if (id(category.value(QStringLiteral("is_active"))) == 1)
            categories.append({QString::number(id(category.value(QStringLiteral("id")))),
                               category.value(QStringLiteral("name")).toString()});
    }
    const Options wallets = walletOptions();
    Options funding{{QStringLiteral("opening"), word(QStringLiteral("opening"))},
                    {QStringLiteral("payable"), word(QStringLiteral("payable"))}};
    if (!wallets.isEmpty())
        funding.append({QStringLiteral("wallet"), word(QStringLiteral("wallet"))});
    Options walletChoice{{QString(), QStringLiteral("—")}};
    walletChoice.append(wallets);
    Options custodians{{QString(), QStringLiteral("—")}};
    custodians.append(employeeOptions());
    const auto values = form(
        t("موڵکی جێگیری نوێ", "أصل ثابت جديد", "دارایی ثابت جدید", "New fixed asset"),
        {{QStringLiteral("category"), t("پۆل", "الفئة", "دسته", "Category"), {}, true, false, false, categories},
         {QStringLiteral("name"), t("ناو", "الاسم", "نام", "Name"), {}, true},
         {QStringLiteral("serial"), t("ژمارەی زنجیرە", "الرقم التسلسلي", "شماره سریال", "Serial no.")},
         {QStringLiteral("date"), t("بەرواری کڕین", "تاريخ الاقتناء", "تاریخ تحصیل", "Acquisition date"), today(), true},
         {QStringLiteral("cost"), t("نرخی کڕین", "تكلفة الاقتناء", "بهای تحصیل", "Acquisition cost"), {}, true, true},
         {QStringLiteral("residual"), t("بەهای ماوە", "القيمة المتبقية", "ارزش اسقاط", "Residual value"), QStringLiteral("0"), true, true},
         {QStringLiteral("funding"), t("سەرچاوەی پارە", "مصدر التمويل", "منبع تأمین", "Funding source"), {}, false, false, false, funding},
         {QStringLiteral("wallet"), t("جزدان ئەگەر درابێت", "المحفظة عند الدفع", "کیف پول در صورت پرداخت", "Wallet if paid"), {}, false,
          false, false, walletChoice},
         {QStringLiteral("location"), t("شوێن", "الموقع", "محل", "Location")},
         {QStringLiteral("employee"), t("بەرپرسیار", "المسؤول", "متصدی", "Custodian"), {}, false, false, false, custodians},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note"), {}, false, false, true}});
    if (!values)
        return;
    run([this, v = *values] {
        // An asset bought in the main currency carries rate 1.
        const double rate = format::baseRateForCurrency(m_state.currency, m_state.tomanPerUsd, m_state.usdRate);
        service().createAsset(parseDate(v.value(QStringLiteral("date"))), actor(), v.value(QStringLiteral("category")).toLongLong(),
                              m_state.currency, chosenId(v.value(QStringLiteral("employee"))),
                              parseNumber(v.value(QStringLiteral("cost"))), rate > 0 ? rate : 1,
                              parseNumber(v.value(QStringLiteral("residual"))), v.value(QStringLiteral("funding")),
                              v.value(QStringLiteral("location")), v.value(QStringLiteral("name")), v.value(QStringLiteral("note")),
                              v.value(QStringLiteral("serial")), chosenId(v.value(QStringLiteral("wallet"))));
    },
        t("موڵکی جێگیر زیاد کرا", "أُضيف الأصل الثابت", "دارایی ثابت افزوده شد", "Fixed asset added"), true);
}

void WorkforceAssetsControlCenterScreen::assignAsset(const Row &asset)
{
    Options employees{{QString(), QStringLiteral("—")}};
    employees.append(employeeOptions());
    const auto values = form(
        t("ڕادەستکردنی موڵک", "تسليم أصل", "تحویل دارایی", "Assign asset"),
        {{QStringLiteral("employee"), t("کارمەند", "الموظف", "کارمند", "Employee"), {}, false, false, false, employees},
         {QStringLiteral("location"), t("شوێن", "الموقع", "محل", "Location"), asset.value(QStringLiteral("location")).toString()},
         {QStringLiteral("date"), t("بەروار", "التاريخ", "تاریخ", "Date"), today(), true},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note")}});
    if (!values)
        return;
    const qint64 assetId = id(asset.value(QStringLiteral("id")));
    run([this, assetId, v = *values] {
        service().assignAsset(actor(), assetId, parseDate(v.value(QStringLiteral("date"))),
                              chosenId(v.value(QStringLiteral("employee"))), v.value(QStringLiteral("location")),
                              v.value(QStringLiteral("note")));
    },
        t("موڵک ڕادەست کرا", "سُلّم الأصل", "دارایی تحویل شد", "Asset assigned"));
}

void WorkforceAssetsControlCenterScreen::scheduleMaintenance(const Row &asset)
{
    Options types;
    for (const char *type : {"preventive", "corrective", "inspection", "upgrade"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    const auto values = form(
        t("پلانی چاکسازی", "جدولة صيانة", "برنامه نگهداری", "Schedule maintenance"),
        {{QStringLiteral("type"), t("جۆر", "النوع", "نوع", "Type"), {}, false, false, false, types},
         {QStringLiteral("date"), t("بەرواری خشتەکراو", "التاريخ المجدول", "تاریخ برنامه", "Scheduled date"), today(), true},
         {QStringLiteral("next"), t("بەرواری داهاتوو", "الموعد التالي", "سررسید بعدی", "Next due date")},
         {QStringLiteral("vendor"), t("دابینکەر", "المورد", "تأمینکننده", "Vendor")},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note")}});
    if (!values)
        return;
    const qint64 assetId = id(asset.value(QStringLiteral("id")));
    run([this, assetId, v = *values] {
        const QString next = v.value(QStringLiteral("next"));
        service().scheduleMaintenance(assetId, v.value(QStringLiteral("type")),
                                      next.isEmpty() ? std::nullopt : std::optional<QDateTime>(parseDate(next)),
                                      v.value(QStringLiteral("note")), parseDate(v.value(QStringLiteral("date"))),
                                      v.value(QStringLiteral("vendor")));
    },
        t("چاکسازی خشتە کرا", "جُدولت الصيانة", "نگهداری برنامهریزی شد", "Maintenance scheduled"));
}

void WorkforceAssetsControlCenterScreen::completeMaintenance(const Row &order)
{
    Options wallets{{QString(), QStringLiteral("—")}};
    wallets.append(walletOptions());
    const auto values = form(
        t("تەواوکردنی چاکسازی", "إكمال الصيانة", "تکمیل نگهداری", "Complete maintenance"),
        {{QStringLiteral("date"), t("بەرواری تەواوبوون", "تاريخ الإكمال", "تاریخ تکمیل", "Completion date"), today(), true},
         {QStringLiteral("cost"), t("تێچوو", "التكلفة", "هزینه", "Cost"), QStringLiteral("0"), true, true},
         {QStringLiteral("wallet"), t("جزدان", "المحفظة", "کیف پول", "Wallet"), {}, false, false, false, wallets},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note")}});
    if (!values)
        return;
    const qint64 orderId = id(order.value(QStringLiteral("id")));
    run([this, orderId, v = *values] {
        service().completeMaintenance(actor(), parseDate(v.value(QStringLiteral("date"))), orderId,
                                      v.value(QStringLiteral("note")), chosenId(v.value(QStringLiteral("wallet"))),
                                      parseNumber(v.value(QStringLiteral("cost"))));
    },
        t("چاکسازی تەواو کرا", "اكتملت الصيانة", "نگهداری تکمیل شد", "Maintenance completed"), true);
}

void WorkforceAssetsControlCenterScreen::runDepreciation()
{
    const auto values = form(
        t("هەژمارکردنی کەمبوونەوە", "احتساب الاستهلاك", "محاسبه استهلاک", "Calculate depreciation"),
        {{QStringLiteral("through"), t("تا بەرواری", "حتى تاريخ", "تا تاریخ", "Through date"), today(), true},
         {QStringLiteral("note"), t("تێبینی", "ملاحظة", "یادداشت", "Note")}},
        t("هەژمارکردن", "احتساب", "محاسبه", "Calculate"));
    if (!values)
        return;
    run([this, v = *values] {
        service().calculateDepreciation(actor(), v.value(QStringLiteral("note")), parseDate(v.value(QStringLiteral("through"))));
    },
        t("کەمبوونەوە هەژمار کرا", "احتُسب الاستهلاك", "استهلاک محاسبه شد", "Depreciation calculated"));
}

void WorkforceAssetsControlCenterScreen::confirmPostDepreciation(const Row &runRow)
{
    if (!confirm(t("تۆمارکردنی کەمبوونەوە", "ترحيل الاستهلاك", "ثبت استهلاک", "Post depreciation"),
                 t("دوای تۆمارکردن، خولەکە ناگۆڕدرێت و بایی دفتەری موڵکەکان نوێ دەبێتەوە.",
                   "بعد الترحيل تصبح الدورة غير قابلة للتعديل وتُحدَّث القيم الدفترية.",
                   "پس از ثبت، دوره تغییرناپذیر است و ارزش دفتری داراییها بهروز میشود.",
                   "After posting, the run is immutable and asset book values are updated.")))
        return;
    const qint64 runId = id(runRow.value(QStringLiteral("id")));
    run([this, runId] { service().postDepreciation(runId, actor()); },
        t("کەمبوونەوە تۆمار کرا", "رُحّل الاستهلاك", "استهلاک ثبت شد", "Depreciation posted"), true);
}

void WorkforceAssetsControlCenterScreen::voidDepreciation(const Row &runRow)
{
    if (!confirm(t("پووچەڵکردنەوەی خول", "إلغاء الدورة", "ابطال دوره", "Void depreciation"),
                 t("ئەم خولە هەرگیز تۆمار ناکرێت و ڕێگری لە خولی نوێ و لابردنی موڵک ناکات.",
                   "لن تُرحّل هذه الدورة أبداً ولن تمنع دورات جديدة أو استبعاد الأصول.",
                   "این دوره هرگز ثبت نمیشود و مانع دوره جدید یا واگذاری دارایی نمیشود.",
                   "The run will never be posted and no longer blocks new runs or disposals.")))
        return;
    const qint64 runId = id(runRow.value(QStringLiteral("id")));
    run([this, runId] { service().voidDepreciation(runId, actor()); },
        t("خولەکە پووچەڵ کرایەوە", "أُلغيت الدورة", "دوره باطل شد", "Depreciation voided"));
}

void WorkforceAssetsControlCenterScreen::disposeAsset(const Row &asset)
{
    Options types;
    for (const char *type : {"sale", "scrap", "write_off"})
        types.append({QString::fromLatin1(type), word(QString::fromLatin1(type))});
    Options wallets{{QString(), QStringLiteral("—")}};
    wallets.append(walletOptions());
    const auto values = form(
        t("لابردنی موڵک", "استبعاد أصل", "واگذاری دارایی", "Dispose asset"),
        {{QStringLiteral("type"), t("جۆر", "النوع", "نوع", "Type"), {}, false, false, false, types},
         {QStringLiteral("date"), t("بەروار", "التاريخ", "تاریخ", "Date"), today(), true},
         {QStringLiteral("proceeds"), t("داهات", "العائد", "عواید", "Proceeds"), QStringLiteral("0"), true, true},
         {QStringLiteral("wallet"), t("جزدان", "المحفظة", "کیف پول", "Wallet"), {}, false, false, false, wallets},
         {QStringLiteral("buyer"), t("کڕیار", "المشتري", "خریدار", "Buyer")},
         {QStringLiteral("note"), t("هۆکار / تێبینی", "السبب / ملاحظة", "دلیل / یادداشت", "Reason / note"), {}, false, false, true}});
    if (!values)
        return;
    if (!confirm(t("پشتڕاستکردنەوەی لابردن", "تأكيد الاستبعاد", "تأیید واگذاری", "Confirm disposal"),
                 t("لابردنەکە تۆمار دەکرێت و موڵکەکە لە کار دەکەوێت.", "سيُرحّل الاستبعاد ويُخرج الأصل من الخدمة.",
                   "واگذاری ثبت میشود و دارایی از خدمت خارج میشود.",
                   "The disposal will post and remove the asset from service.")))
        return;
    const qint64 assetId = id(asset.value(QStringLiteral("id")));
    run([this, assetId, v = *values] {
        service().disposeAsset(actor(), assetId, v.value(QStringLiteral("buyer")), parseDate(v.value(QStringLiteral("date"))),
                               v.value(QStringLiteral("type")), parseNumber(v.value(QStringLiteral("proceeds"))),
                               v.value(QStringLiteral("note")), chosenId(v.value(QStringLiteral("wallet"))));
    },
        t("موڵک لابرا", "استُبعد الأصل", "دارایی واگذار شد", "Asset disposed"), true);
}

void WorkforceAssetsControlCenterScreen::assetRegisterPdf()
{
    run([this] {
        const QByteArray bytes = WorkforceAssetPdfService::buildAssetRegister(m_lists.assets, m_state.language(), m_state.shopName);
        PdfService::previewBytes(this, bytes, QStringLiteral("ASSET-REGISTER"),
                                 t("تۆماری موڵک", "سجل الأصول", "دفتر داراییها", "Asset register"),
                                 WorkforceAssetPdfService::registerFilePrefix);
    },
        t("PDF ی تۆماری موڵک ئامادە کرا", "أُعدّ سجل الأصول PDF", "PDF دفتر داراییها آماده شد", "Asset register PDF prepared"));
}
