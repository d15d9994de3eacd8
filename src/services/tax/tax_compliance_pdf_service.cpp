/*
 * Builds two kinds of tax PDF from rows of named values: one tax document with its lines, tax
 * breakdown and optional QR code, and the working paper of a tax return. Each builder first loads
 * a theme for the requested language, then sets the header and footer callbacks, adds its blocks
 * from top to bottom and returns the result of render(). The theme picks the label language, the
 * font face and the text side, and it mirrors table columns for right-to-left languages. Totals
 * are printed as the rows give them; the one figure worked out here is the net adjustment of a
 * return line. A missing or unreadable amount prints as 0.00.
 */
#include "services/tax/tax_compliance_pdf_service.h"

#include "core/i18n/stored_word_groups.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace pdf;
using namespace pdf::kit;

namespace {

namespace ink = pdf::kit::color;

// Look of the tax documents: the fonts of the document language and the page elements.
struct TaxPdfTheme
{
    // The helpers below ask this member for the language, its code and its direction, so they need
    // no language argument of their own.
    Faces faces;

    // The code is normalized once and the result is used for both the fonts and the label
    // language, so the two cannot end up on different languages.
    static TaxPdfTheme load(const QString &languageCode)
    {
        const QString code = PdfFontService::normalizeLanguageCode(languageCode);
        return TaxPdfTheme{Faces(PdfFontService::load(code), invoice_language::fromCode(code))};
    }

    Qt::LayoutDirection dir() const { return faces.direction(); }

    // A label in the document language, from its Kurdish, Arabic, Persian, English and Turkish forms.
    QString t(const char *ku, const char *ar, const char *fa, const char *en, const char *tr) const
    {
        // The members are filled by position, so the order ku, ar, fa, en, tr has to match the
        // order in Literals. All five are plain strings, and a swap would compile and show the
        // wrong language.
        const Literals literals{QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa),
                                QString::fromUtf8(en), QString::fromUtf8(tr)};
        // Labels are prepared here, after the choice of language. Row values such as a party name
        // do not take this path and reach text() as they were stored.
        return PdfUnicodeService::prepareLocalized(kit::pick(literals, faces.language()), faces.code());
    }

    // Arabic-script text right to left in the language's face, anything else in the Latin face.
    ElementPtr text(const QString &value, double size, bool bold = false, QColor color = ink::navy,
                    bool forceLatin = false, std::optional<Qt::Alignment> alignment = std::nullopt) const
    {
        // In a right-to-left document every text keeps to the right edge of its box.
        if (!alignment && faces.rtl())
            alignment = Qt::AlignRight;
        // An alignment given by the caller wins, as with the centred captions and the badge
        // letter. In a left-to-right document without one it stays unset and the text element
        // decides.
        const Run run{.size = size, .color = color, .bold = bold, .alignment = alignment};
        // forceLatin is meant for numbers, codes, dates and hashes, which keep the Latin face in a
        // Kurdish, Arabic or Persian document too.
        return forceLatin ? latinText(faces, value, run) : scriptText(faces, value, run);
    }

    ElementPtr sectionTitle(const QString &value) const
    {
        return column(dir(), {text(value, 8.5, true, ink::gold), vgap(5)});
    }

    ElementPtr header(const QString &title, const QString &meta, const QString &subtitle) const
    {
        auto initial = text(QStringLiteral("Z"), 18, true, ink::white, true, Qt::AlignHCenter);
        // The badge is square because two separate places say 36: the height in the box style and
        // the width in the wrapper. Change both together.
        auto badge = withWidth(box(centered(initial), BoxStyle{.fill = ink::navy, .radius = 9, .padding = Insets{}, .height = 36}), 36);
        // The flexible column takes the width that the badge, the gaps and the meta text leave
        // over, so a long title has to fit in that remainder.
        auto titles = withFlex(column(dir(), {text(title, 10.5, true), text(subtitle, 8.1, true, ink::gold)}));
        return column(dir(), {row(dir(), {badge, gap(10), titles, gap(8), text(meta, 6.5, false, ink::slate, true)}, 0,
                                  Align::center),
                              vgap(9), std::make_shared<Bar>(ink::line, 0.7), vgap(12)});
    }

    ElementPtr footer(int page, int count) const
    {
        // The page index counts from 0 while the count is a plain total, hence the + 1: the first
        // of three pages prints 1 / 3.
        const auto ends = std::make_shared<Row>(
            std::vector<ElementPtr>{text(QStringLiteral("ZELTO ZUZOZUVA • PHASE 5 COMPLIANCE"), 5.5, false, ink::slate, true),
                                    text(QStringLiteral("%1 / %2").arg(page + 1).arg(count), 5.5, false, ink::slate, true)},
            dir(), 0, Align::center, Row::MainAlign::spaceBetween);
        return column(dir(), {std::make_shared<Bar>(ink::line, 0.5), vgap(7), ends});
    }

    // The flexible wrapper lets the fields of one row share its width. forceLatin applies to the
    // value alone; the label keeps the face of the document language.
    ElementPtr field(const QString &label, const QString &value, bool forceLatin = false) const
    {
        return withFlex(box(column(dir(), {text(label, 5.8, true, ink::slate), vgap(2), text(value, 7.2, true, ink::navy, forceLatin)},
                                   Align::stretch),
                            BoxStyle{.border = ink::line, .borderWidth = 0.5, .radius = 7, .padding = {8, 6, 8, 6}}));
    }

    // The amount is bold in both cases. The bold flag makes the label bold as well and raises the
    // amount from size 7 to 8.2, which sets the last total of a panel apart from the ones above
    // it.
    ElementPtr total(const QString &label, const QVariant &amount, const QString &currency, bool bold = false) const
    {
        const QString value = TaxCompliancePdfService::amountText(amount) + QLatin1Char(' ') + currency;
        const auto ends = std::make_shared<Row>(
            std::vector<ElementPtr>{text(label, 6.8, bold), text(value, bold ? 8.2 : 7, true, ink::navy, true)}, dir(), 8,
            Align::center, Row::MainAlign::spaceBetween);
        return box(ends, BoxStyle{.padding = {0, 2.5, 0, 2.5}});
    }

    ElementPtr hashBox(const QString &hash) const
    {
        // An absent hash arrives here as an empty string, and one made of spaces counts the same.
        // The replacement wording does not pass through t(), so it reads the same in each document
        // language.
        const QString shown = hash.trimmed().isEmpty() ? QStringLiteral("DRAFT — NOT FINALIZED") : hash.trimmed();
        return box(column(dir(), {text(t("SHA-256 ـی بەڵگە", "بصمة SHA-256", "اثر SHA-256", "Document SHA-256", "Belge SHA-256"),
                                       5.8, true, ink::slate),
                                  vgap(2), text(shown, 5.7, false, ink::navy, true)},
                          Align::stretch),
                   BoxStyle{.fill = ink::mist, .radius = 7, .padding = Insets::all(8)});
    }

    // A panel of a set width against the right edge of the page.
    static ElementPtr atRightEdge(ElementPtr panel, double width)
    {
        // The direction is fixed instead of taken from dir(): the empty flexible element then
        // fills the left side and pushes the panel to the right in both writing directions.
        return row(Qt::LeftToRight, {withFlex(vgap(0)), withWidth(std::move(panel), width)});
    }

    // Returns a grid that already holds its caption row. Columns and captions belong together by
    // position and must have the same length; callers give them in left-to-right order and leave
    // the mirroring to this method and addRow().
    std::shared_ptr<Table> table(std::vector<TableColumn> columns, const QStringList &captions, double size,
                                 Insets padding) const
    {
        // Tables run from the reading start: the first column on the right in a right-to-left document.
        QStringList ordered = captions;
        // Widths and captions are reversed together, so each caption keeps its own width: #, Item,
        // Qty becomes Qty, Item, #. Both lists are copies, and the caller's order is not touched.
        if (faces.rtl()) {
            std::reverse(columns.begin(), columns.end());
            std::reverse(ordered.begin(), ordered.end());
        }
        auto grid = std::make_shared<Table>(std::move(columns), TableGrid::uniform(ink::line, 0.45));
        std::vector<ElementPtr> cells;
        // Captions are centred explicitly, because text() would otherwise set them to the right
        // edge in a right-to-left document.
        for (const QString &caption : ordered)
            cells.push_back(box(text(caption, size, true, ink::white, false, Qt::AlignHCenter), BoxStyle{.padding = padding}));
        grid->addRow(std::move(cells), ink::navy);
        return grid;
    }

    // Values must follow the order of the captions given to table(). The reversal here repeats the
    // one made there; without it a right-to-left document would show each value under the wrong
    // caption. Size and padding are not remembered by the theme, so callers pass the same ones for
    // each row.
    void addRow(Table &grid, const QStringList &values, double size, Insets padding) const
    {
        QStringList ordered = values;
        if (faces.rtl())
            std::reverse(ordered.begin(), ordered.end());
        std::vector<ElementPtr> cells;
        for (const QString &value : ordered)
            cells.push_back(box(text(value, size), BoxStyle{.padding = padding}));
        grid.addRow(std::move(cells));
    }
};

// An absent key and a stored null both give the fallback, which is empty unless the caller sets
// one. A stored empty or blank string comes back unchanged, so callers that care about blanks trim
// the result themselves.
QString textOf(const QVariantMap &row, const char *key, const QString &missing = {})
{
    const QVariant value = row.value(QString::fromLatin1(key));
    return value.isNull() || !value.isValid() ? missing : value.toString();
}

// Text made only of spaces also becomes the dash. Other text is returned as it came, with its
// outer spaces.
QString orDash(const QString &value)
{
    return value.trimmed().isEmpty() ? QStringLiteral("—") : value;
}

// A blank currency becomes IQD, so no amount is printed without a unit. The builders call this
// once on the header row and use the result for the line amounts too; a currency in a line row is
// not read.
QString currencyOf(const QVariantMap &row)
{
    const QString currency = textOf(row, "currency").trimmed();
    return currency.isEmpty() ? QStringLiteral("IQD") : currency;
}

// The stored rate is a percentage already, not a fraction: 15 gives 15.00%. A missing rate gives
// 0.00%.
QString percentText(const QVariant &value)
{
    return TaxCompliancePdfService::amountText(value) + QLatin1Char('%');
}

// A status or mode the tax service stores, in the document's language as the tax centre reads it.
QString storedWord(const QString &stored, const TaxPdfTheme &theme)
{
    // The word group is built on the first call and reused afterwards. That works across languages
    // because the language code is passed with each lookup.
    static const ZeltoStoredWords::Group words(QStringLiteral("tax_word"));
    // Blank input goes back unchanged instead of being looked up, which lets orDash() still turn
    // it into a dash.
    return stored.trimmed().isEmpty() ? stored : words.text(stored.trimmed(), theme.faces.code());
}

} // namespace

double TaxCompliancePdfService::_number(const QVariant &value)
{
    // Text such as abc fails the conversion and gives 0. NaN and infinity can convert with ok set
    // to true, so they need the second test; without it they would reach the page as words instead
    // of digits.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

QString TaxCompliancePdfService::amountText(const QVariant &value)
{
    const double number = _number(value);
    // The sign comes from the value itself, so a negative zero prints as 0.00; thousands are
    // grouped with commas, as on the other documents.
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    // The absolute value is formatted and the sign is put in front afterwards: 1234567.891 gives
    // 1,234,567.89 and -1234.5 gives -1,234.50. The fixed US English locale keeps digits and
    // separators the same whatever the system or document language is.
    const QString digits = grouped.toString(std::abs(number), 'f', 2);
    return number < 0 ? QLatin1Char('-') + digits : digits;
}

// The blocks are printed in the order they are added: notice, identity fields, lines, breakdown,
// totals, hash, contact. Empty lines or breakdowns are allowed; their tables then hold the caption
// row and nothing else.
QByteArray TaxCompliancePdfService::buildTaxDocument(const QVariantMap &document, const QList<QVariantMap> &lines,
                                                      const QList<QVariantMap> &breakdowns, const QString &qrPayload,
                                                      const QString &languageCode, const QString &shopName,
                                                      const QString &businessAddress, const QString &businessPhone)
{
    const TaxPdfTheme theme = TaxPdfTheme::load(languageCode);
    const Qt::LayoutDirection dir = theme.dir();
    const QString currency = currencyOf(document);
    const QString sourceNo = textOf(document, "source_no");
    // Ties the currency of the document to each amount, so 1500 prints as 1,500.00 IQD. A value
    // that is absent from a line becomes 0.00 with the same currency.
    const auto money = [&](const QVariant &value) { return amountText(value) + QLatin1Char(' ') + currency; };

    Document pdf(QMarginsF(28, 28, 28, 34));
    pdf.setTitle(QStringLiteral("Tax document ") + sourceNo);
    pdf.setAuthor(author);
    pdf.setSubject(QStringLiteral("Immutable fiscal snapshot and tax breakdown"));
    pdf.setCreator(author);
    const QString subtitle = theme.t("بەڵگەی باج و وەسڵی ئەلیکترۆنی", "مستند الضريبة والفاتورة الإلكترونية",
                                     "سند مالیات و صورتحساب الکترونیکی", "Tax & e‑Invoice Document",
                                     "Vergi ve e‑Fatura Belgesi");
    const QString meta = sourceNo + QStringLiteral(" • ") + textOf(document, "issue_date");
    // The header and footer are callbacks for the page layout. They capture copies of the theme
    // and the strings, so they do not depend on local variables still being alive when a page is
    // drawn.
    pdf.setHeader([theme, shopName, meta, subtitle](int, int) { return theme.header(shopName, meta, subtitle); });
    pdf.setFooter([theme](int page, int count) { return theme.footer(page, count); }, false);

    // Compliance notice with the verification QR code.
    std::vector<ElementPtr> notice{
        withFlex(column(dir, {theme.text(theme.t("دۆخی یاسایی: تەنها هەناردە و پشکنینی ژمێریاری",
                                                 "الوضع القانوني: تصدير ومراجعة محاسبية فقط",
                                                 "وضعیت قانونی: فقط خروجی و بررسی حسابداری",
                                                 "Legal mode: accounting export and review only",
                                                 "Yasal durum: yalnızca muhasebe dışa aktarımı ve incelemesi"),
                                         8.2, true, ink::gold),
                              vgap(3),
                              theme.text(theme.t("ئەم بەڵگەیە بەڵگەی پەسەندکردنی حکومی نییە. ڕێژە و پێشکەشکردن دەبێت لەلایەن ژمێریار یان ڕاوێژکاری باجەوە پشتڕاست بکرێتەوە.",
                                                 "هذا المستند ليس إثبات قبول حكومي. يجب مراجعة المعدلات والإقرار من محاسب أو مستشار ضريبي مخول.",
                                                 "این سند گواه پذیرش دولتی نیست. نرخها و اظهار باید توسط حسابدار یا مشاور مالیاتی مجاز بررسی شود.",
                                                 "This document is not evidence of government acceptance. Rates and filing must be reviewed by an authorized accountant or tax adviser.",
                                                 "Bu belge resmî kabulün kanıtı değildir. Oranlar ve beyan, yetkili bir muhasebeci veya vergi danışmanı tarafından incelenmelidir."),
                                         7.1, false, ink::slate)}))};
    // Without a payload both the QR block and the gap before it are left out, and the flexible
    // notice text gets the whole row. Trimming is for this test only: the code encodes the payload
    // exactly as it was given.
    if (!qrPayload.trimmed().isEmpty()) {
        notice.push_back(gap(12));
        notice.push_back(column(dir, {std::make_shared<QrCode>(qrPayload, 62, Qt::black),
                                      vgap(2),
                                      theme.text(QStringLiteral("ZELTO VERIFY"), 5.2, true, ink::navy, true,
                                                 Qt::AlignHCenter)},
                                Align::center));
    }
    // The notice elements are moved into the row here, so the QR block has to be appended before
    // this call and the vector must not be used after it.
    pdf.add(box(row(dir, std::move(notice), 0, Align::center),
                BoxStyle{.fill = ink::cream, .border = ink::gold, .borderWidth = 0.55, .radius = 8,
                         .padding = Insets::all(11)}));

    pdf.add(vgap(10));
    // Absent values show a dash instead of an empty box. The status is translated first and tested
    // for blanks afterwards, which works because storedWord() passes blanks through.
    pdf.add(row(dir,
                {theme.field(theme.t("ژمارەی بەڵگە", "رقم المستند", "شماره سند", "Document no.", "Belge no."),
                             orDash(sourceNo), true),
                 gap(6),
                 theme.field(theme.t("بەروار", "التاريخ", "تاریخ", "Issue date", "Düzenleme tarihi"),
                             orDash(textOf(document, "issue_date")), true),
                 gap(6),
                 theme.field(theme.t("دۆخ", "الحالة", "وضعیت", "Status", "Durum"),
                             orDash(storedWord(textOf(document, "status"), theme)))},
                0, Align::stretch));
    pdf.add(vgap(6));
    pdf.add(row(dir,
                {theme.field(theme.t("لایەنی مامەڵە", "طرف المعاملة", "طرف معامله", "Counterparty",
                                     "Karşı taraf"),
                             orDash(textOf(document, "party_name"))),
                 gap(6),
                 theme.field(theme.t("ژمارەی باج", "الرقم الضريبي", "شماره مالیاتی", "Tax registration no.",
                                     "Vergi kimlik no."),
                             orDash(textOf(document, "party_tax_no").trimmed()), true)},
                0, Align::stretch));

    pdf.add(vgap(10));
    pdf.add(theme.sectionTitle(theme.t("هێڵەکانی بەڵگە", "بنود المستند", "ردیفهای سند", "Document lines",
                                       "Belge satırları")));
    const Insets linePadding = Insets::all(4);
    // Seven widths, seven captions and the seven values of each row below depend on the same
    // order. A new column has to be added in all three places. The number column has a fixed width
    // of 18, unlike the others.
    auto lineTable = theme.table({{.fixed = 18}, {2.4}, {0.65}, {1.05}, {1.05}, {0.95}, {1.05}},
                                 {QStringLiteral("#"),
                                  theme.t("کاڵا/خزمەت", "الصنف/الخدمة", "کالا/خدمت", "Item/service", "Ürün/hizmet"),
                                  theme.t("بڕ", "الكمية", "تعداد", "Qty", "Miktar"),
                                  theme.t("بنەما", "الأساس", "مبنای مالیات", "Taxable", "Matrah"),
                                  theme.t("کۆد/ڕێژە", "الرمز/النسبة", "کد/نرخ", "Code/rate", "Kod/oran"),
                                  theme.t("باج", "الضريبة", "مالیات", "Tax", "Vergi"),
                                  theme.t("کۆ", "الإجمالي", "جمع", "Total", "Toplam")},
                                 6.2, linePadding);
    for (const QVariantMap &line : lines) {
        // The quantity shares the amount format without a currency, so 3 pieces print as 3.00.
        // Code and rate share one cell, for example STANDARD / 15.00%.
        theme.addRow(*lineTable,
                     {textOf(line, "line_no"), textOf(line, "item_name"), amountText(line.value(QStringLiteral("quantity"))),
                      money(line.value(QStringLiteral("taxable_amount"))),
                      textOf(line, "tax_code") + QStringLiteral(" / ") + percentText(line.value(QStringLiteral("rate_percent"))),
                      money(line.value(QStringLiteral("tax_amount"))), money(line.value(QStringLiteral("line_total")))},
                     6.2, linePadding);
    }
    pdf.add(lineTable);

    pdf.add(vgap(10));
    pdf.add(theme.sectionTitle(theme.t("پوختەی باج", "ملخص الضريبة", "خلاصه مالیات", "Tax breakdown",
                                       "Vergi dökümü")));
    const Insets breakdownPadding{5, 4, 5, 4};
    auto breakdownTable = theme.table({{1}, {1}, {1}, {1}, {1}},
                                      {theme.t("کۆد", "الرمز", "کد", "Code", "Kod"),
                                       theme.t("ڕێژە", "النسبة", "نرخ", "Rate", "Oran"),
                                       theme.t("بنەما", "الأساس", "مبنا", "Taxable", "Matrah"),
                                       theme.t("باج", "الضريبة", "مالیات", "Tax", "Vergi"),
                                       theme.t("باجی وەرگیراو", "الضريبة القابلة للاسترداد", "مالیات بازیافتی", "Recoverable",
                                               "İndirilebilir")},
                                      6.3, breakdownPadding);
    // Nothing is grouped or added up here. Each row must already be the sum for its code and rate,
    // as the breakdown table in the database holds it.
    for (const QVariantMap &breakdown : breakdowns) {
        theme.addRow(*breakdownTable,
                     {textOf(breakdown, "tax_code"), percentText(breakdown.value(QStringLiteral("rate_percent"))),
                      money(breakdown.value(QStringLiteral("taxable_amount"))),
                      money(breakdown.value(QStringLiteral("tax_amount"))),
                      money(breakdown.value(QStringLiteral("recoverable_tax")))},
                     6.3, breakdownPadding);
    }
    pdf.add(breakdownTable);

    pdf.add(vgap(10));
    // The three totals are read from the document row, not summed from the lines, so the page
    // shows the stored figures even where rounding would make a sum of the printed lines differ.
    pdf.add(TaxPdfTheme::atRightEdge(
        box(column(dir, {theme.total(theme.t("بنەمای باج", "المبلغ الخاضع", "مبلغ مشمول", "Taxable amount",
                                             "Vergi matrahı"),
                                     document.value(QStringLiteral("taxable_amount")), currency),
                         theme.total(theme.t("کۆی باج", "إجمالي الضريبة", "جمع مالیات", "Total tax",
                                             "Toplam vergi"),
                                     document.value(QStringLiteral("tax_amount")), currency),
                         std::make_shared<Bar>(ink::line, 0.5),
                         theme.total(theme.t("کۆی گشتی", "الإجمالي العام", "جمع کل", "Grand total",
                                             "Genel toplam"),
                                     document.value(QStringLiteral("total_amount")), currency, true)}),
            BoxStyle{.fill = ink::mist, .radius = 8, .padding = Insets::all(10)}),
        250));

    pdf.add(vgap(12));
    // The schema gives document_hash an empty default, so a draft that has not received a hash
    // prints the draft wording of hashBox().
    pdf.add(theme.hashBox(textOf(document, "document_hash")));

    // Phone comes first, then the address. Blank parts are dropped before joining, so the bullet
    // appears only between two real values, and with neither part the gap is left out as well.
    QStringList contact;
    if (!businessPhone.trimmed().isEmpty())
        contact << businessPhone.trimmed();
    if (!businessAddress.trimmed().isEmpty())
        contact << businessAddress.trimmed();
    if (!contact.isEmpty()) {
        pdf.add(vgap(8));
        pdf.add(theme.text(contact.join(QStringLiteral(" • ")), 6.3, false, ink::slate));
    }
    return pdf.render();
}

// Follows the same frame as the tax document, but without a QR code and a contact line. The
// parameters come in another order than in buildTaxDocument(): the language is first and the
// header row last.
QByteArray TaxCompliancePdfService::buildTaxReturn(const QString &languageCode, const QList<QVariantMap> &lines,
                                                   const QString &businessName, const QVariantMap &taxReturn)
{
    const TaxPdfTheme theme = TaxPdfTheme::load(languageCode);
    const Qt::LayoutDirection dir = theme.dir();
    const QString currency = currencyOf(taxReturn);
    const QString returnNo = textOf(taxReturn, "return_no");
    // Takes a double, unlike its namesake in buildTaxDocument(), because the adjustment column is
    // calculated. The other cells pass through _number() first, which turns absent values into 0.
    const auto money = [&](double value) { return amountText(value) + QLatin1Char(' ') + currency; };

    Document pdf(QMarginsF(30, 30, 30, 34));
    pdf.setTitle(QStringLiteral("Tax return ") + returnNo);
    pdf.setAuthor(author);
    pdf.setCreator(author);
    // The period stands in the header where a tax document shows its number and issue date, so it
    // appears in the Latin face.
    const QString period = textOf(taxReturn, "period_start") + QStringLiteral(" → ") + textOf(taxReturn, "period_end");
    const QString subtitle = theme.t("ڕاپۆرتی باج", "ورقة عمل الإقرار الضريبي", "کاربرگ اظهارنامه مالیاتی",
                                     "Tax Return Working Paper", "Vergi Beyannamesi Çalışma Kâğıdı");
    pdf.setHeader([theme, businessName, period, subtitle](int, int) { return theme.header(businessName, period, subtitle); });
    pdf.setFooter([theme](int page, int count) { return theme.footer(page, count); }, false);

    pdf.add(box(theme.text(theme.t("ئەمە پەڕەی کاری تەنها هەناردەکردنە و پێش پێشکەشکردن پێویستی بە پشکنینی ژمێریار یان ڕاوێژکاری باج هەیە.",
                                   "هذه ورقة عمل للتصدير فقط وتتطلب مراجعة المحاسب أو المستشار الضريبي قبل الإقرار.",
                                   "این کاربرگ فقط برای خروجی است و پیش از اظهار به بررسی حسابدار یا مشاور مالیاتی نیاز دارد.",
                                   "This is an export-only working paper and requires accountant/tax-adviser review before filing.",
                                   "Bu, yalnızca dışa aktarım amaçlı bir çalışma kâğıdıdır ve beyandan önce muhasebeci/vergi danışmanı incelemesi gerektirir."),
                           7.2, true, ink::gold),
                BoxStyle{.fill = ink::cream, .border = ink::gold, .borderWidth = 0.5, .radius = 8,
                         .padding = Insets::all(10)}));
    pdf.add(vgap(10));
    // A blank mode is treated as export_only, the default of the jurisdictions table, and is
    // replaced before the lookup so that the fallback is translated like a stored mode.
    const QString mode = textOf(taxReturn, "integration_mode").trimmed();
    pdf.add(row(dir,
                {theme.field(theme.t("ژمارە", "رقم الإقرار", "شماره", "Return no.", "Beyanname no."), returnNo,
                             true),
                 gap(6),
                 theme.field(theme.t("دۆخ", "الحالة", "وضعیت", "Status", "Durum"),
                             storedWord(textOf(taxReturn, "status"), theme)),
                 gap(6),
                 theme.field(theme.t("سیستەمی ناردن", "وضع الإرسال", "روش ارسال", "Submission mode",
                                     "Gönderim yöntemi"),
                             storedWord(mode.isEmpty() ? QStringLiteral("export_only") : mode, theme))},
                0, Align::stretch));
    pdf.add(vgap(10));

    const Insets padding{4, 5, 4, 5};
    // Six widths, captions and row values share one order. The first column is wider (1.3 against
    // 1) because it holds both the code and the rate.
    auto grid = theme.table({{1.3}, {1}, {1}, {1}, {1}, {1}},
                            {theme.t("کۆد/ڕێژە", "الرمز/النسبة", "کد/نرخ", "Code/rate", "Kod/oran"),
                             theme.t("فرۆشتنی مشمول", "المبيعات الخاضعة", "فروش مشمول", "Taxable sales",
                                     "Vergiye tabi satışlar"),
                             theme.t("باجی فرۆشتن", "ضريبة المخرجات", "مالیات فروش", "Output tax",
                                     "Hesaplanan vergi"),
                             theme.t("کڕینی مشمول", "المشتريات الخاضعة", "خرید مشمول", "Taxable purchases",
                                     "Vergiye tabi alışlar"),
                             theme.t("باجی وەرگیراو", "ضريبة المدخلات القابلة للاسترداد", "مالیات قابل بازیافت", "Recoverable input",
                                     "İndirilecek vergi"),
                             theme.t("ڕێکخستن", "التسويات", "تعدیلات", "Adjustments", "Düzeltmeler")},
                            6.1, padding);
    for (const QVariantMap &line : lines) {
        // Debit adjustments add and credit adjustments take away: 500 debit and 200 credit print
        // as 300.00, the reverse as -300.00. A missing side counts as 0.
        const double adjustment =
            _number(line.value(QStringLiteral("debit_adjustments"))) - _number(line.value(QStringLiteral("credit_adjustments")));
        theme.addRow(*grid,
                     {textOf(line, "tax_code") + QStringLiteral(" / ") + percentText(line.value(QStringLiteral("rate_percent"))),
                      money(_number(line.value(QStringLiteral("taxable_sales")))),
                      money(_number(line.value(QStringLiteral("output_tax")))),
                      money(_number(line.value(QStringLiteral("taxable_purchases")))),
                      money(_number(line.value(QStringLiteral("recoverable_input_tax")))), money(adjustment)},
                     6.1, padding);
    }
    pdf.add(grid);
    pdf.add(vgap(12));

    // Hands over the raw value, not text, because total() does the formatting. An absent key ends
    // up as 0.00.
    const auto value = [&](const char *key) { return taxReturn.value(QString::fromLatin1(key)); };
    // Credit and debit adjustments have a line each here, while the table above shows their
    // difference per tax code. The net tax due is the stored figure of the return and is not
    // recalculated from the lines printed above it.
    pdf.add(TaxPdfTheme::atRightEdge(
        box(column(dir, {theme.total(theme.t("باجی فرۆشتن", "ضريبة المخرجات", "مالیات فروش", "Output tax",
                                             "Hesaplanan vergi"), value("output_tax"),
                                     currency),
                         theme.total(theme.t("باجی کڕینی وەرگیراو", "ضريبة المدخلات القابلة للاسترداد", "مالیات خرید قابل بازیافت",
                                             "Recoverable input", "İndirilecek vergi"),
                                     value("recoverable_input_tax"), currency),
                         theme.total(theme.t("ڕێکخستنی قەرزدەر", "تسويات دائنة", "تعدیلات بستانکار", "Credit adjustments",
                                             "Alacak düzeltmeleri"),
                                     value("credit_adjustments"), currency),
                         theme.total(theme.t("ڕێکخستنی قەرزدار", "تسويات مدينة", "تعدیلات بدهکار", "Debit adjustments",
                                             "Borç düzeltmeleri"),
                                     value("debit_adjustments"), currency),
                         std::make_shared<Bar>(ink::line, 0.5),
                         theme.total(theme.t("باجی کۆتایی", "صافي الضريبة المستحقة", "خالص مالیات پرداختنی", "Net tax due",
                                             "Ödenecek net vergi"),
                                     value("net_tax_due"), currency, true)}),
            BoxStyle{.fill = ink::mist, .radius = 8, .padding = Insets::all(10)}),
        270));
    pdf.add(vgap(12));
    // A return passes payload_sha256 where a tax document passes document_hash. The column is
    // empty by default, and the box then shows the draft wording.
    pdf.add(theme.hashBox(textOf(taxReturn, "payload_sha256")));
    return pdf.render();
}
