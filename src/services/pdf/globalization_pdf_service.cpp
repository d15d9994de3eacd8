/*
 * Builds the global readiness report of a business as a PDF. The raw database-style rows are first
 * reduced to what the business profile refers to: its adapter, its allowed currencies, the enabled
 * language packs and the number of active document profiles for its country. The page is then
 * composed from top to bottom with the helpers of Report, which bind texts, direction and faces to
 * one language. Results such as the audit state and the certification status are printed as they
 * come in; nothing is verified here.
 */
#include "services/pdf/globalization_pdf_service.h"

#include "core/app_version.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_unicode_service.h"

#include <algorithm>

using namespace pdf;
using namespace pdf::kit;

namespace {

const QColor rule{0xE0, 0xE6, 0xEF};
const QColor headerFill{0xF4, 0xF7, 0xFB};
const QColor verified{0x16, 0x84, 0x67};
// Serves both the badge of an audit that did not pass and the border and text of the closing
// notice, so a change of this colour shows in both places.
const QColor review{0xC9, 0x77, 0x24};
const QColor noticeFill{0xFF, 0xF5, 0xE8};

// The parameter order is the order of the languages in a table row, and all five have the same
// type, so two exchanged arguments compile and print the wrong language. The bytes are read as
// UTF-8, which the source file therefore has to be saved in.
Literals lit(const char *ku, const char *ar, const char *fa, const char *en, const char *tr)
{
    return {QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa), QString::fromUtf8(en),
            QString::fromUtf8(tr)};
}

// Keys are plain strings that Report looks up at run time, so a misspelt key is not caught by the
// compiler. The badge texts, the "ISO 4217" caption and the YES and COMMERCIAL values are not in
// the table: they stay the same in all languages.
const LiteralTable &labels()
{
    static const LiteralTable table = {
        {QStringLiteral("heading"), lit("ڕاپۆرتی ئامادەیی جیهانی", "تقرير الجاهزية العالمية", "گزارش آمادگی جهانی",
                                        "GLOBAL READINESS REPORT", "KÜRESEL HAZIRLIK RAPORU")},
        {QStringLiteral("country"), lit("وڵات", "البلد", "کشور", "Country", "Ülke")},
        {QStringLiteral("base"), lit("دراوی بنەڕەت", "العملة الأساسية", "ارز پایه", "Base currency",
                                     "Ana para birimi")},
        {QStringLiteral("reporting"), lit("دراوی ڕاپۆرت", "عملة التقارير", "ارز گزارش", "Reporting currency",
                                          "Raporlama para birimi")},
        {QStringLiteral("ui"), lit("زمانی ڕووکار", "لغة الواجهة", "زبان رابط", "UI language", "Arayüz dili")},
        {QStringLiteral("fiscal"), lit("ساڵی دارایی", "السنة المالية", "سال مالی", "Fiscal start month",
                                       "Mali yıl başlangıç ayı")},
        {QStringLiteral("profiles"), lit("پڕۆفایلی بەڵگە", "ملفات المستندات", "پروفایل سند", "Document profiles",
                                         "Belge profilleri")},
        {QStringLiteral("currencies"), lit("دراوە چالاکەکان", "العملات النشطة", "ارزهای فعال", "ACTIVE CURRENCIES",
                                           "ETKİN PARA BİRİMLERİ")},
        {QStringLiteral("code"), lit("کۆد", "الرمز", "کد", "Code", "Kod")},
        {QStringLiteral("currency"), lit("ناو", "الاسم", "نام", "Currency", "Para birimi")},
        {QStringLiteral("minor"), lit("وردی", "المنازل", "اعشار", "Minor units", "Ondalık basamak")},
        {QStringLiteral("readiness"), lit("زمان و بەڵگە", "اللغات والمستندات", "زبان و اسناد",
                                          "LANGUAGE & DOCUMENT READINESS", "DİL VE BELGE HAZIRLIĞI")},
        {QStringLiteral("languages"), lit("زمانە چالاکەکان", "اللغات المفعلة", "زبانهای فعال", "Enabled languages",
                                          "Etkin diller")},
        {QStringLiteral("compliance"), lit("پابەندی و وەسڵی ئەلیکترۆنی", "الامتثال والفاتورة الإلكترونية",
                                           "انطباق و صورتحساب الکترونیکی", "COMPLIANCE & E-INVOICE",
                                           "UYUM VE E-FATURA")},
        {QStringLiteral("adapter"), lit("بەستەر", "الموصل", "اتصال", "Adapter", "Bağdaştırıcı")},
        {QStringLiteral("mode"), lit("شێواز", "الوضع", "حالت", "Mode", "Mod")},
        {QStringLiteral("certification"), lit("پشتڕاستکردنەوە", "الاعتماد", "گواهی", "Certification",
                                              "Sertifikasyon")},
        {QStringLiteral("disclaimer"),
         lit("ئەم ڕاپۆرتە ئامادەیی تەکنیکی پشتڕاست دەکات، نە پەسەندکردنی یاسایی. نرخەکانی باج و ناردنی حکومی "
             "پێویستیان بە پڕۆفایلی فەرمی و بەستەری پشتڕاستکراو هەیە.",
             "يثبت هذا التقرير الجاهزية التقنية وليس الاعتماد القانوني. تتطلب معدلات الضريبة والإرسال الحكومي "
             "ملفاً رسمياً وموصلاً معتمداً.",
             "این گزارش آمادگی فنی را تأیید میکند نه تأیید حقوقی. نرخ مالیات و ارسال دولتی نیازمند پروفایل رسمی و "
             "اتصال تأییدشده است.",
             "This report verifies technical readiness, not legal certification. Tax rates and government "
             "submission require an official profile and certified adapter.",
             "Bu rapor yasal sertifikasyonu değil, teknik hazırlığı doğrular. Vergi oranları ve resmî gönderim, "
             "resmî bir profil ve sertifikalı bir bağdaştırıcı gerektirir.")},
    };
    return table;
}

// A missing column, an invalid value and a null all become an empty string, so callers need only
// one test for "nothing there". Numbers come back as text: a minor_units of 2 gives "2". It suits
// columns that are shown or compared as text; the flags are read with toInt instead.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// Carries the faces to the small builders below, so that the layout code need not repeat language,
// direction and preparation in each call.
struct Report
{
    // Only a reference: a copy of Report still points to the same Faces, which must outlive the
    // copies too.
    const Faces &f;

    Qt::LayoutDirection dir() const { return f.direction(); }
    // Takes the label in the report's language and prepares it for drawing, so its result should
    // go straight into an element and not through the table again.
    QString l(const char *key) const
    {
        return PdfUnicodeService::prepareLocalized(kit::pick(lookup(labels(), QLatin1String(key)), f.language()),
                                                   f.code());
    }
    // Every text takes its direction and face from its own script.
    ElementPtr t(const QString &value, Run run = {}) const { return scriptText(f, value, run); }
    // One bordered box with a small caption above its value. A blank value, also one of spaces
    // only, is shown as a dash, so that the reader can tell an absent value from a printing fault.
    // The box is flexible and therefore meant to be placed in a row, as fields does.
    ElementPtr field(const QString &label, const QString &value) const
    {
        const QString shown = value.trimmed().isEmpty() ? QStringLiteral("—") : value;
        return withFlex(box(column(dir(), {t(label, Run{.size = 6.2, .color = color::slate, .bold = true}), vgap(2),
                                           t(shown, Run{.size = 8.2, .bold = true})}),
                            BoxStyle{.fill = color::white, .border = rule, .borderWidth = 0.6, .radius = 6,
                                     .padding = Insets::all(8)}));
    }
    // Boxes are 7 points apart and stretched, so that a box whose value wraps does not leave its
    // neighbours shorter. The row follows the reading direction, so the first child stands at the
    // right on a right-to-left page.
    ElementPtr fields(std::vector<ElementPtr> children) const { return row(dir(), std::move(children), 7, Align::stretch); }
    ElementPtr heading(const char *key) const { return t(l(key), Run{.size = 9, .color = color::gold, .bold = true}); }
};

} // namespace

// Made from the country code alone: IQ gives GLOBAL-IQ. It holds no date or counter, so two
// reports for the same country share the number.
QString GlobalizationPdfService::documentNumber(const GlobalBusinessProfile &profile)
{
    return QStringLiteral("GLOBAL-") + profile.countryCode;
}

// The input is only read. Lists without a matching row do not stop the report: the affected places
// show a dash, a zero, a default or a table with only its caption row.
QByteArray GlobalizationPdfService::buildReadinessReport(const ReadinessInput &in)
{
    // The code is normalized, turned into a language and back into a code for loading, so faces
    // and labels are chosen from the same value.
    const InvoiceLanguage language = invoice_language::fromCode(PdfFontService::normalizeLanguageCode(in.language));
    const Faces f(PdfFontService::load(invoice_language::code(language)), language);
    const Report r{f};
    const GlobalBusinessProfile &p = in.profile;

    // The first row with the profile's adapter code wins. Without a match the map stays empty, and
    // the certification further down falls back to export_only.
    QVariantMap adapter;
    for (const QVariantMap &row : in.adapters) {
        if (text(row, "adapter_code") == p.complianceAdapterCode) {
            adapter = row;
            break;
        }
    }
    // Keeps the order of the incoming rows, not that of the allowed list: with USD and IQD allowed
    // and rows IQD, EUR, USD, the table shows IQD and then USD. An allowed code that has no row
    // does not appear.
    QList<QVariantMap> currencies;
    for (const QVariantMap &row : in.currencies) {
        if (p.allowedCurrencies.contains(text(row, "code")))
            currencies.append(row);
    }
    QStringList enabled;
    for (const QVariantMap &row : in.languagePacks) {
        // A missing flag reads as 0 and leaves the pack out. An enabled row with code en and
        // direction ltr becomes "EN (ltr)".
        if (row.value(QStringLiteral("is_enabled")).toInt() == 1)
            enabled << text(row, "code").toUpper() + QStringLiteral(" (") + text(row, "direction") + QLatin1Char(')');
    }
    int profileCount = 0;
    for (const QVariantMap &row : in.documentProfiles) {
        // Both conditions must hold: an inactive profile of the country and an active one of
        // another country are not counted.
        if (text(row, "country_code") == p.countryCode && row.value(QStringLiteral("is_active")).toInt() == 1)
            ++profileCount;
    }

    Document document(QMarginsF(30, 30, 30, 42));
    document.setTitle(QStringLiteral("ZELTO Global Readiness Report"));
    document.setAuthor(in.businessName);
    document.setCreator(QStringLiteral("ZELTO Zuzozuva v") + core::globalVersion);
    const QString footerName = in.businessName + QStringLiteral(" • ZELTO Global v") + core::globalVersion;
    // Report is captured by copy but still refers to the faces in this function, so the document
    // has to be rendered before it returns. Pages are counted from zero: the first of two prints
    // as "1 / 2".
    document.setFooter(
        [r, footerName](int page, int count) {
            // The name at the page's reading start, the page count at its end.
            const Qt::Alignment start = r.f.rtl() ? Qt::AlignRight : Qt::AlignLeft;
            const Qt::Alignment end = r.f.rtl() ? Qt::AlignLeft : Qt::AlignRight;
            return row(r.dir(),
                       {withFlex(r.t(footerName, Run{.size = 6, .color = color::slate, .alignment = start})),
                        withWidth(latinText(r.f, QStringLiteral("%1 / %2").arg(page + 1).arg(count),
                                            Run{.size = 6, .color = color::slate, .alignment = end}),
                                  60)},
                       0, Align::center);
        },
        false);

    // Header with the audit badge.
    const bool audited = in.auditChainValid;
    // The wording is English in every language, hence the Latin text helper instead of the one
    // that goes by script. Text and fill depend on the same flag, so the two cannot disagree.
    auto badge = box(latinText(f, audited ? QStringLiteral("AUDIT VERIFIED") : QStringLiteral("AUDIT REVIEW"),
                               Run{.size = 6.4, .color = color::white, .bold = true}),
                     BoxStyle{.fill = audited ? verified : review, .radius = 20, .padding = {10, 7, 10, 7}});
    auto titles = column(r.dir(),
                         {r.t(in.businessName, Run{.size = 16, .bold = true}), vgap(3),
                          r.t(r.l("heading"), Run{.size = 10, .color = color::gold, .bold = true}), vgap(3),
                          r.t(p.countryCode + QStringLiteral(" • ") + p.localeTag + QStringLiteral(" • ") + p.timeZone,
                              Run{.size = 7, .color = color::slate})},
                         Align::stretch);
    document.add(box(row(r.dir(), {withFlex(titles), gap(10), badge}, 0, Align::center),
                     BoxStyle{.fill = headerFill, .border = rule, .borderWidth = 0.6, .radius = 12,
                              .padding = Insets::all(16)}));

    // The English name is used whatever the report's language; a country row without one, or an
    // empty row, gives the country code.
    const QString countryName = text(in.country, "name_en").isEmpty() ? p.countryCode : text(in.country, "name_en");
    document.add(vgap(12));
    document.add(r.fields({r.field(r.l("country"), countryName), r.field(r.l("base"), p.baseCurrency),
                           r.field(r.l("reporting"), p.reportingCurrency)}));
    document.add(vgap(7));
    document.add(r.fields({r.field(r.l("ui"), p.uiLanguage.toUpper()),
                           r.field(r.l("fiscal"), QString::number(p.fiscalYearStartMonth)),
                           r.field(r.l("profiles"), QString::number(profileCount))}));

    // Currencies.
    document.add(vgap(14));
    document.add(r.heading("currencies"));
    document.add(vgap(6));
    // Table columns run from the left; a right-to-left page reads them from the right.
    std::vector<TableColumn> widths{{0.8}, {2.2}, {1}, {1.1}};
    // Takes the cells by value, so it reverses its own copy. Rows have to be passed through it in
    // left-to-right order, captions and values alike, or they end up under the wrong heading on a
    // right-to-left page.
    const auto ordered = [&r](std::vector<ElementPtr> cells) {
        if (r.f.rtl())
            std::reverse(cells.begin(), cells.end());
        return cells;
    };
    // The widths must be turned round together with the cells and before the table receives them:
    // 0.8, 2.2, 1, 1.1 becomes 1.1, 1, 2.2, 0.8. Otherwise the currency name would be squeezed
    // into a narrow column.
    if (f.rtl())
        std::reverse(widths.begin(), widths.end());
    auto table = std::make_shared<Table>(widths, TableGrid::uniform(rule, 0.6));
    const auto cell = [](ElementPtr content) { return box(std::move(content), BoxStyle{.padding = Insets::all(5)}); };
    const Run caption{.size = 6.3, .color = color::white, .bold = true};
    table->addRow(ordered({cell(r.t(r.l("code"), caption)), cell(r.t(r.l("currency"), caption)),
                           cell(r.t(r.l("minor"), caption)), cell(r.t(QStringLiteral("ISO 4217"), caption))}),
                  color::navy);
    for (const QVariantMap &row : currencies) {
        const Run value{.size = 6.3};
        // Three outcomes: a null or missing flag leaves the cell empty, because nothing is known;
        // 1 prints YES; another value prints COMMERCIAL. The null test has to come first, since
        // toInt would turn a null into 0 and report the currency as commercial.
        const QString iso = row.value(QStringLiteral("is_iso4217")).isNull()
            ? QString()
            : (row.value(QStringLiteral("is_iso4217")).toInt() == 1 ? QStringLiteral("YES")
                                                                    : QStringLiteral("COMMERCIAL"));
        table->addRow(ordered({cell(r.t(text(row, "code"), value)), cell(r.t(text(row, "name_en"), value)),
                               cell(r.t(text(row, "minor_units"), value)), cell(r.t(iso, value))}));
    }
    document.add(table);

    // Languages.
    document.add(vgap(14));
    document.add(r.heading("readiness"));
    document.add(vgap(6));
    // With no enabled pack the joined string is empty and the field shows its dash.
    document.add(r.fields({r.field(r.l("languages"), enabled.join(QStringLiteral(" • ")))}));

    // Compliance.
    const QString certification =
        text(adapter, "certification_status").isEmpty() ? QStringLiteral("export_only") : text(adapter, "certification_status");
    document.add(vgap(14));
    document.add(r.heading("compliance"));
    document.add(vgap(6));
    // Adapter code and mode come from the profile, the certification from the matching adapter
    // row. A code without such a row is therefore still printed, beside export_only.
    document.add(r.fields({r.field(r.l("adapter"), p.complianceAdapterCode), r.field(r.l("mode"), p.eInvoiceMode),
                           r.field(r.l("certification"), certification)}));

    document.add(vgap(10));
    // Added without a condition, so the notice also appears under a verified audit badge: that
    // badge speaks for the audit chain only, not for legal approval.
    document.add(box(r.t(r.l("disclaimer"), Run{.size = 7, .color = review, .bold = true}),
                     BoxStyle{.fill = noticeFill, .border = review, .borderWidth = 0.6, .radius = 7,
                              .padding = Insets::all(10)}));
    return document.render();
}
