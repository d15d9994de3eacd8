#include "screens/tax/tax_compliance_control_center_screen.h"
#include "screens/tax/tax_centre_forms.h"

#include "state/app_state.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "widgets/common.h"
#include "widgets/icon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tax_forms;

namespace {

QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

} // namespace

QWidget *TaxComplianceControlCenterScreen::profilesTab()
{
    QList<QWidget *> children{sectionHeader(
        l("ڕێژەی باجی بەرواردار", "نسب ضريبية حسب التاريخ", "نرخ‌های مالیاتی تاریخ‌دار", "Effective-dated tax rates"),
        l("ڕێژەی پێکداچوو ڕێگری لێدەکرێت و ڕێژەی پێشوو پێش نوێ دادەخرێت.",
          "يُمنع التداخل وتُغلق النسبة السابقة قبل الجديدة.",
          "همپوشانی ممنوع است و نرخ قبلی پیش از نرخ جدید بسته می‌شود.",
          "Overlaps are blocked and the previous rate is closed before the new one."),
        {action(icons::glyph::add, l("زیادکردن", "إضافة", "افزودن", "Add rate"), [this] { addRate(); }, "taxAddRate", true)})};
    if (m_lists.taxRates.isEmpty())
        children << empty(l("هیچ ڕێژەیەک ڕێکنەخراوە", "لا توجد نسب مهيأة", "نرخی تنظیم نشده است", "No rates configured"));
    for (const Row &rate : m_lists.taxRates) {
        const QString validTo = textOf(rate, "valid_to").trimmed();
        const QString reference = textOf(rate, "authority_reference").trimmed();
        const QString subtitle = form_ui::isolated(storedWord(textOf(rate, "direction"))) + QStringLiteral(" • ")
                               + form_ui::isolated(textOf(rate, "valid_from")) + QStringLiteral(" → ")
                               + form_ui::isolated(validTo.isEmpty() ? QStringLiteral("∞") : validTo) + QLatin1Char('\n')
                               + (reference.isEmpty() ? l("ژمارەی سەرچاوەی ژمێریار پێویستە", "مرجع المحاسب أو الجهة مطلوب",
                                                          "مرجع حسابدار یا مرجع قانونی لازم است",
                                                          "Accountant authority reference required")
                                                      : form_ui::isolated(storedWord(reference)));
        auto *chips = new QWidget;
        auto *chipColumn = new QVBoxLayout(chips);
        chipColumn->setContentsMargins(0, 0, 0, 0);
        chipColumn->setSpacing(3);
        const bool inclusive = id(rate.value(QStringLiteral("price_includes_tax"))) == 1;
        chipColumn->addWidget(chip(inclusive ? l("باج لەناو نرخدایە", "شامل الضريبة", "شامل مالیات", "Tax inclusive")
                                             : l("باج لە دەرەوەی نرخە", "غير شامل الضريبة", "بدون مالیات", "Tax exclusive"),
                                   ZeltoColors::blue));
        if (textOf(rate, "created_by") == QLatin1String("system"))
            chipColumn->addWidget(chip(storedWord(QStringLiteral("system")), ZeltoColors::muted));
        QWidget *frame = card(icons::glyph::dollar, ZeltoColors::blue,
                              form_ui::isolated(textOf(rate, "tax_code") + QStringLiteral(" • ")
                                                + QString::number(n(rate.value(QStringLiteral("rate_percent"))), 'f', 2)
                                                + QLatin1Char('%')),
                              subtitle, chips);
        frame->setProperty("taxRateCard", true);
        children << frame;
    }

    children << sectionHeader(l("پڕۆفایلی مامەڵەی باج", "ملفات المعاملة الضريبية", "پروفایل‌های رفتار مالیاتی", "Tax treatment profiles"),
                              l("کۆدی باجی بازرگانی، کاڵا، کڕیار و فرۆشیار جیا دیاری بکە.",
                                "عيّن رموز الضريبة للنشاط والمنتج والعميل والمورد بشكل مستقل.",
                                "کدهای مالیاتی کسب‌وکار، کالا، مشتری و تأمین‌کننده را جداگانه تعیین کنید.",
                                "Assign business, product, customer and supplier tax codes independently."));
    auto *profileButtons = new form_ui::FlowRow;
    profileButtons->add(action(0xe0af, l("بازرگانی", "النشاط التجاري", "کسب‌وکار", "Business"), [this] { businessProfile(); },
                               "taxProfileBusiness"));
    profileButtons->add(action(0xe1a1, l("کاڵا", "المنتج", "کالا", "Product"), [this] { productProfile(); }, "taxProfileProduct"));
    profileButtons->add(action(0xef76, l("بەربوون", "الإعفاء", "معافیت", "Exemption"), [this] { addExemption(); },
                               "taxProfileExemption"));
    profileButtons->add(action(0xe7fd, l("کڕیار", "العميل", "مشتری", "Customer"),
                               [this] { partyProfile(QStringLiteral("customer")); }, "taxProfileCustomer"));
    profileButtons->add(action(0xe558, l("فرۆشیار", "المورد", "تأمین‌کننده", "Supplier"),
                               [this] { partyProfile(QStringLiteral("supplier")); }, "taxProfileSupplier"));
    children << profileButtons;

    children << sectionHeader(l("کۆدەکانی باج", "رموز الضريبة", "کدهای مالیاتی", "Tax codes"),
                              l("ستاندارد، سفر، بەربوو و دەرەوەی بوار جیا کراونەتەوە.",
                                "القياسي والصفري والمعفى وخارج النطاق منفصلة.",
                                "استاندارد، صفر، معاف و خارج از شمول جدا شده‌اند.",
                                "Standard, zero, exempt and out-of-scope are separated."));
    auto *codeChips = new form_ui::FlowRow;
    codeChips->setObjectName(QStringLiteral("taxCodeChips"));
    for (const Row &code : m_lists.taxCodes)
        codeChips->add(chip(textOf(code, "tax_code") + QStringLiteral(" • ") + textOf(code, "category"), ZeltoColors::purple));
    children << codeChips;

    if (!m_lists.exemptions.isEmpty()) {
        children << sectionHeader(l("تۆماری بەربوون", "سجل الإعفاءات", "دفتر معافیت‌ها", "Exemption register"),
                                  l("کۆد، بەڵگەنامە و ماوەی کارایی دەپارێزرێن.", "يُحتفظ بالرمز والشهادة وفترة السريان.",
                                    "کد، گواهی و دوره اعتبار نگهداری می‌شوند.",
                                    "Code, certificate and effective period are retained."));
        for (const Row &exemption : m_lists.exemptions) {
            const QString validTo = textOf(exemption, "valid_to").trimmed();
            QWidget *frame = card(0xef76, ZeltoColors::green,
                                  textOf(exemption, "exemption_code") + QStringLiteral(" • ") + textOf(exemption, "description"),
                                  form_ui::isolated(textOf(exemption, "certificate_no")) + QLatin1Char('\n')
                                      + form_ui::isolated(textOf(exemption, "valid_from")) + QStringLiteral(" → ")
                                      + form_ui::isolated(validTo.isEmpty() ? QStringLiteral("∞") : validTo));
            frame->setProperty("taxExemptionCard", true);
            children << frame;
        }
    }
    return scrollBody(children);
}

void TaxComplianceControlCenterScreen::addRate()
{
    if (isBusy() || m_lists.taxCodes.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxRateDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *code = new QComboBox(content);
    code->setObjectName(QStringLiteral("rateCode"));
    fillTaxCodes(code, m_lists.taxCodes);
    const std::optional<qint64> standard = standardCodeId(m_lists.taxCodes);
    selectId(code, standard ? standard : storedId(m_lists.taxCodes.first(), QStringLiteral("id")));
    auto *rate = new QLineEdit(content);
    rate->setObjectName(QStringLiteral("rateValue"));
    rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *direction = new QComboBox(content);
    direction->setObjectName(QStringLiteral("rateDirection"));
    direction->addItem(l("فرۆشتن + کڕین", "بيع + شراء", "فروش + خرید", "Sales + Purchase"), QStringLiteral("both"));
    direction->addItem(l("فرۆشتن", "بيع", "فروش", "Sales"), QStringLiteral("sales"));
    direction->addItem(l("کڕین", "شراء", "خرید", "Purchase"), QStringLiteral("purchase"));
    auto *inclusive = new QCheckBox(l("نرخ باجی تێدایە", "السعر يشمل الضريبة", "قیمت شامل مالیات است", "Price includes tax"), content);
    inclusive->setObjectName(QStringLiteral("rateInclusive"));
    const QDateTime now = QDateTime::currentDateTime();
    QDateEdit *from = dateRow(content, "rateFrom", now.date());
    auto *reference = new QPlainTextEdit(content);
    reference->setObjectName(QStringLiteral("rateReference"));
    reference->setFixedHeight(reference->fontMetrics().lineSpacing() * 2 + 16);
    layout->addRow(l("کۆدی باج", "رمز الضريبة", "کد مالیاتی", "Tax code"), code);
    layout->addRow(l("ڕێژە %", "النسبة %", "نرخ ٪", "Rate %"), rate);
    layout->addRow(l("ئاراستە", "الاتجاه", "جهت", "Direction"), direction);
    layout->addRow(QString(), inclusive);
    layout->addRow(l("کارایی لە", "ساري من", "مؤثر از", "Effective from"), from);
    layout->addRow(l("سەرچاوەی دەسەڵات/ژمێریار", "مرجع الجهة/المحاسب", "مرجع قانونی/حسابدار", "Authority/accountant reference"),
                   reference);
    if (!form(dialog, content, l("ڕێژەی باجی نوێ", "نسبة ضريبية جديدة", "نرخ مالیاتی جدید", "New effective tax rate"),
              l("پاشەکەوت", "حفظ", "ذخیره", "Save"), 460))
        return;
    bool ok = false;
    const double value = rate->text().trimmed().toDouble(&ok);
    const std::optional<qint64> codeId = chosenId(code);
    if (!ok || !std::isfinite(value) || !codeId)
        return;
    // The chosen day at the time of day the sheet was opened.
    const QDateTime effective(from->date(), now.time());
    const QString chosenDirection = direction->currentData().toString().isEmpty() ? QStringLiteral("both")
                                                                                   : direction->currentData().toString();
    const bool includes = inclusive->isChecked();
    const QString authority = reference->toPlainText();
    run([&] { m_service.addEffectiveTaxRate(*codeId, chosenDirection, value, includes, effective, authority, actor()); },
        l("ڕێژەی باج زیاد کرا", "تمت إضافة النسبة الضريبية", "نرخ مالیاتی افزوده شد", "Tax rate added"));
}

void TaxComplianceControlCenterScreen::businessProfile()
{
    if (isBusy())
        return;
    // The stored profile is the seller identity of the e-invoices: the sheet starts from it so that
    // saving again keeps the tax number and the legal name.
    QVariantMap stored;
    try {
        stored = m_service.partyProfile(QStringLiteral("business"));
    } catch (const std::exception &error) {
        failure(error);
        return;
    }
    const auto storedText = [&](const char *key, const QString &fallback) {
        return stored.isEmpty() ? fallback : stored.value(QString::fromLatin1(key)).toString();
    };

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxBusinessDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *legalName = new QLineEdit(storedText("legal_name", m_state.shopName), content);
    legalName->setObjectName(QStringLiteral("businessLegalName"));
    auto *taxNo = new QLineEdit(storedText("tax_registration_no", QString()), content);
    taxNo->setObjectName(QStringLiteral("businessTaxNo"));
    auto *status = new QComboBox(content);
    status->setObjectName(QStringLiteral("businessStatus"));
    status->addItem(l("تۆمارنەکراو", "غير مسجل", "ثبت‌نشده", "Unregistered"), QStringLiteral("unregistered"));
    status->addItem(l("تۆمارکراو", "مسجل", "ثبت‌شده", "Registered"), QStringLiteral("registered"));
    status->addItem(l("بەربوو", "معفى", "معاف", "Exempt"), QStringLiteral("exempt"));
    status->addItem(l("نەناسراو", "غير معروف", "نامعلوم", "Unknown"), QStringLiteral("unknown"));
    selectText(status, storedText("registration_status", QStringLiteral("unregistered")), QStringLiteral("unregistered"));
    auto *code = new QComboBox(content);
    code->setObjectName(QStringLiteral("businessCode"));
    fillTaxCodes(code, m_lists.taxCodes);
    selectId(code, stored.isEmpty() ? standardCodeId(m_lists.taxCodes) : storedId(stored, QStringLiteral("default_tax_code_id")));
    auto *exemption = new QComboBox(content);
    exemption->setObjectName(QStringLiteral("businessExemption"));
    fillExemptions(exemption, m_lists.exemptions, l("نییە", "لا يوجد", "هیچ", "None"));
    selectId(exemption, storedId(stored, QStringLiteral("default_exemption_id")));
    auto *address = new QLineEdit(storedText("address", m_state.businessAddress), content);
    address->setObjectName(QStringLiteral("businessAddress"));
    auto *city = new QLineEdit(storedText("city", QString()), content);
    city->setObjectName(QStringLiteral("businessCity"));
    layout->addRow(l("ناوی یاسایی", "الاسم القانوني", "نام قانونی", "Legal name"), legalName);
    layout->addRow(l("ژمارەی تۆماری باج", "رقم التسجيل الضريبي", "شماره ثبت مالیاتی", "Tax registration no."), taxNo);
    layout->addRow(l("دۆخی تۆمار", "حالة التسجيل", "وضعیت ثبت", "Registration status"), status);
    layout->addRow(l("کۆدی باجی بنەڕەت", "رمز الضريبة الافتراضي", "کد مالیاتی پیش‌فرض", "Default tax code"), code);
    layout->addRow(l("بەڵگەی بەربوون", "سجل الإعفاء", "سند معافیت", "Exemption record"), exemption);
    layout->addRow(l("ناونیشان", "العنوان", "نشانی", "Address"), address);
    layout->addRow(l("شار", "المدينة", "شهر", "City"), city);
    if (!form(dialog, content, l("پڕۆفایلی باجی بازرگانی", "الملف الضريبي للنشاط", "پروفایل مالیاتی کسب‌وکار", "Business tax profile"),
              l("پاشەکەوت", "حفظ", "ذخیره", "Save"), 480))
        return;
    const QString statusValue = status->currentData().toString().isEmpty() ? QStringLiteral("unregistered")
                                                                             : status->currentData().toString();
    const auto values = std::make_tuple(address->text(), chosenId(exemption), chosenId(code), legalName->text(), statusValue,
                                        taxNo->text(), city->text());
    run([&] {
        const auto &[addressText, exemptionId, codeId, name, registration, number, cityText] = values;
        m_service.savePartyProfile(actor(), addressText, exemptionId, codeId, name, QStringLiteral("business"), registration,
                                   number, cityText);
    },
        l("پڕۆفایل پاشەکەوت کرا", "تم حفظ الملف", "پروفایل ذخیره شد", "Tax profile saved"));
}
