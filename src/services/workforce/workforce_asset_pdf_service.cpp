/*
 * Builds two workforce PDFs as byte arrays: a landscape register of fixed assets and a payroll
 * slip for one employee. Both builders resolve the language code first and wrap the fonts, code
 * and direction in a Doc, whose helpers choose the wording and turn it into page elements. They
 * then set the page frame callbacks, add content from top to bottom and render last. Row values
 * arrive as loosely typed maps: amounts pass through _number and _money, which turn null into 0
 * and throw on text, while other fields pass through textOf, which turns null into an empty
 * string. Stored status and line words are translated on the way, and names print as they are.
 */
#include "services/workforce/workforce_asset_pdf_service.h"

#include "core/errors.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_layout.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QMetaType>

#include <cmath>

using namespace pdf;
using namespace pdf::kit;

namespace {

// The palette of both documents. Ink colours the body text and is also what addRow receives for
// the header rows, whose text is white for that reason; changing one means checking the other.
const QColor ink{0x17, 0x20, 0x33};
const QColor gold{0xC9, 0x91, 0x2E};
const QColor grey{0x69, 0x77, 0x8B};
const QColor rule{0xE0, 0xE6, 0xEF};
const QColor mist{0xF4, 0xF7, 0xFB};

// The language side of one document: the fonts together with the wording and text helpers that
// depend on them. The page callbacks capture it by value, so it has to stay copyable.
struct Doc
{
    // The one source of language code and direction, so the wording, the translated status words
    // and the layout cannot disagree.
    Faces faces;

    // Picks one of five wordings in the fixed order Kurdish, Arabic, Persian, English, Turkish.
    // Kurdish is also the answer for a code that matches none of the others. The arguments are
    // plain strings, so swapping two of them compiles and prints the wrong language.
    QString t(const QString &ku, const QString &ar, const QString &fa, const QString &en,
              const QString &tr = {}) const
    {
        // Turkish is the only wording with a default, so a caller may leave it empty; that is why
        // its choice goes to ZeltoI18n::pick with all the wordings, where the other languages take
        // their argument directly.
        const QString code = faces.code();
        QString chosen;
        if (code == QLatin1String("ar"))
            chosen = ar;
        else if (code == QLatin1String("fa"))
            chosen = fa;
        else if (code == QLatin1String("en"))
            chosen = en;
        else if (code == QLatin1String("tr"))
            chosen = ZeltoI18n::pick(ku, ar, fa, en, tr, QStringLiteral("tr"));
        else
            chosen = ku;
        // Only the fixed wordings are prepared here. Values from the rows go straight to text()
        // without this step.
        return PdfUnicodeService::prepareLocalized(chosen, code);
    }
    // A text in its own direction (right to left when it holds Arabic script).
    ElementPtr text(const QString &value, Run run) const { return scriptText(faces, value, run); }
    // The payslip lays out its rows and columns with this direction; the register fixes left to
    // right for its header and footer instead.
    Qt::LayoutDirection dir() const { return faces.direction(); }
};

// Gives an empty string for a null or invalid value, which lets the callers test for emptiness
// instead of checking the variant again.
QString textOf(const QVariant &value)
{
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

// A word the workforce service stores (a status, a line's effect, the wording of a line it
// writes) in the document's language; a word it does not know, and a name the user typed, print
// as stored. An advance line is "Advance " and the advance's number.
QString stored(const QVariant &value, const QString &language)
{
    // Built on the first call and kept for the life of the process, so a table with many rows does
    // not set up the group again for each cell.
    static const ZeltoStoredWords::Group words(QStringLiteral("workforce_word"));
    const QString text = textOf(value);
    static const QString advance = QStringLiteral("Advance ");
    // Splits the line so that only its first word is looked up: "Advance 12" becomes the
    // translation of "Advance", a space and "12". The size test leaves a bare "Advance " with
    // nothing after it to the whole-text lookup below.
    if (text.startsWith(advance) && text.size() > advance.size())
        return words.text(advance.trimmed(), language) + QLatin1Char(' ') + text.mid(advance.size());
    // Empty text returns before the lookup, so a missing status prints as an empty cell.
    return text.isEmpty() ? text : words.text(text, language);
}

} // namespace

// The strict reader behind each amount. Null and invalid count as 0, the listed numeric types
// convert to double, and anything else throws, even a string such as "12.5", so a wrongly typed
// column stops the document instead of printing a false amount.
double WorkforceAssetPdfService::_number(const QVariant &value)
{
    // Must come before the type switch: a null can still carry a type such as QString, which would
    // otherwise reach the throw.
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toDouble();
    default:
        throw ArgumentError(QStringLiteral("A number was expected, not ") + value.toString());
    }
}

// Formats with two decimals and drops them when both are zero: 1250 gives "1250", 12.5 gives
// "12.50". There is no grouping and no currency sign, which is why quantities and work days can
// use it too.
QString WorkforceAssetPdfService::_money(const QVariant &value)
{
    double amount = _number(value);
    QString text = QString::number(amount, 'f', 2);
    // A small negative such as -0.004 rounds to "-0.00". It has to be replaced before the decimals
    // are cut, or it would print as "-0".
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    // Works on the rounded text, so 99.999 becomes "100.00" and then "100".
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    return text;
}

// Keeps the first ten characters, the length of a year-month-day date: "2024-03-05 14:30:00" gives
// "2024-03-05". Shorter text, including empty, returns unchanged. Nothing is parsed, so other date
// layouts would be cut blindly.
QString WorkforceAssetPdfService::_dateOnly(const QVariant &value)
{
    const QString text = textOf(value);
    return text.size() < 10 ? text : text.left(10);
}

// Lists the assets in the order the caller gives them. An empty list still yields a document with
// the column headings and the summary "0 • 0". A cost, depreciation or book value that holds text
// makes the call throw, and no bytes are returned.
QByteArray WorkforceAssetPdfService::buildAssetRegister(const QList<QVariantMap> &assets, const QString &languageCode,
                                                        const QString &businessName)
{
    // The code is normalized, turned into the enum and then back into a code for loading the
    // fonts, so the fonts and the language given to Faces come from the same value.
    const InvoiceLanguage language = invoice_language::fromCode(PdfFontService::normalizeLanguageCode(languageCode));
    const Doc d{Faces(PdfFontService::load(invoice_language::code(language)), language)};

    // Summed before the page header is set, because the header shows the result. Rows without a
    // cost or depreciation add 0.
    double cost = 0;
    double depreciation = 0;
    for (const QVariantMap &asset : assets) {
        cost += _number(asset.value(QStringLiteral("acquisition_cost")));
        depreciation += _number(asset.value(QStringLiteral("accumulated_depreciation")));
    }

    // This title is printed on the page and follows the language; the title in the document
    // properties stays English.
    const QString title = d.t(QStringLiteral("تۆماری موڵکی جێگیر"), QStringLiteral("سجل الأصول الثابتة"),
                              QStringLiteral("دفتر داراییهای ثابت"), QStringLiteral("FIXED ASSET REGISTER"),
                              QStringLiteral("DURAN VARLIK DEFTERİ"));
    Document document(QMarginsF(26, 26, 26, 38));
    document.setLandscape(true);
    document.setTitle(QStringLiteral("Fixed Asset Register"));
    document.setAuthor(businessName);
    document.setCreator(businessName);
    // The number of assets and their total cost less depreciation. Costs of 1000 and 500 with
    // depreciation of 250 and 100 give "2 • 1150". The book value column prints each row's own
    // field and takes no part in this sum.
    const QString summary = QString::number(assets.size()) + QStringLiteral(" • ") + _money(cost - depreciation);
    // Both page arguments are ignored, so the header does not vary from page to page. The values
    // are captured as copies, which keeps the callback independent of this function's locals.
    document.setHeader([d, businessName, title, summary](int, int) {
        return column(Qt::LeftToRight,
                      {row(Qt::LeftToRight,
                           {withFlex(column(Qt::LeftToRight,
                                            {d.text(businessName, Run{.size = 15, .color = ink, .bold = true}),
                                             d.text(title, Run{.size = 9, .color = gold, .bold = true})},
                                            Align::start)),
                            latinText(d.faces, summary, Run{.size = 10, .color = gold, .bold = true})},
                           8, Align::center),
                       vgap(12)});
    });
    // A callback, since the page count is not known while the content is still being added. The
    // page index counts from zero, hence the + 1: index 0 of 3 pages prints "1 / 3".
    document.setFooter(
        [d, businessName](int page, int count) {
            return row(Qt::LeftToRight,
                       {withFlex(d.text(businessName, Run{.size = 6, .color = grey})),
                        latinText(d.faces, QStringLiteral("%1 / %2").arg(page + 1).arg(count),
                                  Run{.size = 6, .color = grey})},
                       8, Align::center);
        },
        true);

    // Eight relative widths, the name being the widest. The heading row and each asset row must
    // supply eight cells in this same order, so a new column means changing all three places.
    auto table = std::make_shared<Table>(
        std::vector<TableColumn>{{0.9}, {1.6}, {1.2}, {0.9}, {0.9}, {0.9}, {0.9}, {1.0}},
        TableGrid::uniform(rule, 0.6));
    const auto cell = [&d](const QString &value, bool header) {
        const Run run = header ? Run{.size = 6.5, .color = color::white, .bold = true} : Run{.size = 6.2, .color = ink};
        return box(d.text(value, run), BoxStyle{.padding = Insets::symmetric(4, 5)});
    };
    table->addRow({cell(d.t(QStringLiteral("کۆد"), QStringLiteral("الرمز"), QStringLiteral("کد"), QStringLiteral("Code"), QStringLiteral("Kod")), true),
                   cell(d.t(QStringLiteral("ناو"), QStringLiteral("الاسم"), QStringLiteral("نام"), QStringLiteral("Asset"), QStringLiteral("Varlık")), true),
                   cell(d.t(QStringLiteral("پۆل"), QStringLiteral("الفئة"), QStringLiteral("دسته"), QStringLiteral("Category"), QStringLiteral("Kategori")), true),
                   cell(d.t(QStringLiteral("بەروار"), QStringLiteral("التاريخ"), QStringLiteral("تاریخ"), QStringLiteral("Date"), QStringLiteral("Tarih")), true),
                   cell(d.t(QStringLiteral("نرخ"), QStringLiteral("التكلفة"), QStringLiteral("بها"), QStringLiteral("Cost"), QStringLiteral("Maliyet")), true),
                   cell(d.t(QStringLiteral("کەمبوونەوە"), QStringLiteral("الاستهلاك"), QStringLiteral("استهلاک"),
                            QStringLiteral("Depreciation"), QStringLiteral("Amortisman")),
                        true),
                   cell(d.t(QStringLiteral("بایی دفتەر"), QStringLiteral("القيمة الدفترية"), QStringLiteral("ارزش دفتری"),
                            QStringLiteral("Book value"), QStringLiteral("Defter değeri")),
                        true),
                   cell(d.t(QStringLiteral("دۆخ"), QStringLiteral("الحالة"), QStringLiteral("وضعیت"), QStringLiteral("Status"), QStringLiteral("Durum")), true)},
                  ink);
    // Only the status is translated; number, name and category print as stored. Missing text
    // leaves an empty cell, while a missing amount prints 0.
    for (const QVariantMap &asset : assets) {
        table->addRow({cell(textOf(asset.value(QStringLiteral("asset_no"))), false),
                       cell(textOf(asset.value(QStringLiteral("name"))), false),
                       cell(textOf(asset.value(QStringLiteral("category_name"))), false),
                       cell(_dateOnly(asset.value(QStringLiteral("acquisition_date"))), false),
                       cell(_money(asset.value(QStringLiteral("acquisition_cost"))), false),
                       cell(_money(asset.value(QStringLiteral("accumulated_depreciation"))), false),
                       cell(_money(asset.value(QStringLiteral("book_value"))), false),
                       cell(stored(asset.value(QStringLiteral("status")), d.faces.code()), false)});
    }
    document.add(table);
    return document.render();
}

// Prints the slip from top to bottom: head card, six detail cards, pay lines, totals, payments and
// a closing note. The totals come from the slip's own fields and are not recalculated from the
// lines or the payments, so the caller must pass figures that belong together.
QByteArray WorkforceAssetPdfService::buildPayslip(const QVariantMap &slip, const QList<QVariantMap> &lines,
                                                  const QList<QVariantMap> &payments, const QString &languageCode,
                                                  const QString &shopName, const QString &businessAddress,
                                                  const QString &businessPhone)
{
    const InvoiceLanguage language = invoice_language::fromCode(PdfFontService::normalizeLanguageCode(languageCode));
    const Doc d{Faces(PdfFontService::load(invoice_language::code(language)), language)};
    // Passed to the rows, the columns and the table below, so the whole slip mirrors for a
    // right-to-left language. An element added without it would break the reading order.
    const Qt::LayoutDirection dir = d.dir();
    // Read once because the document title, the footer and the badge all show it.
    const QString slipNo = textOf(slip.value(QStringLiteral("slip_no")));

    Document document(QMarginsF(30, 30, 30, 42));
    document.setTitle(QStringLiteral("Payroll Slip ") + slipNo);
    document.setAuthor(shopName);
    document.setCreator(shopName);
    // Laid out in the reading direction, so the shop name starts the line and the page counter
    // ends it.
    document.setFooter(
        [d, dir, shopName, slipNo](int page, int count) {
            return row(dir,
                       {withFlex(d.text(shopName + QStringLiteral(" • ") + slipNo, Run{.size = 6, .color = grey})),
                        latinText(d.faces, QStringLiteral("%1 / %2").arg(page + 1).arg(count),
                                  Run{.size = 6, .color = grey})},
                       8, Align::center);
        },
        true);

    // Head card.
    std::vector<ElementPtr> business{
        d.text(shopName, Run{.size = 16, .color = ink, .bold = true}),
        d.text(d.t(QStringLiteral("فیشی مووچە"), QStringLiteral("قسيمة الراتب"), QStringLiteral("فیش حقوقی"),
                   QStringLiteral("PAYROLL SLIP"), QStringLiteral("MAAŞ BORDROSU")),
               Run{.size = 10, .color = gold, .bold = true})};
    // Address and phone are optional. A blank or whitespace-only value adds no element, so the
    // card closes up instead of showing an empty line.
    if (!businessAddress.trimmed().isEmpty())
        business.push_back(d.text(businessAddress, Run{.size = 6.7, .color = grey}));
    if (!businessPhone.trimmed().isEmpty())
        business.push_back(d.text(businessPhone, Run{.size = 6.7, .color = grey}));
    auto badge = box(column(dir,
                            {latinText(d.faces, slipNo, Run{.size = 10, .color = ink, .bold = true}),
                             d.text(stored(slip.value(QStringLiteral("status")), d.faces.code()), Run{.size = 7, .color = gold, .bold = true})},
                            Align::center),
                     BoxStyle{.fill = color::white, .border = gold, .borderWidth = 0.8, .radius = 8,
                              .padding = Insets::all(9)});
    // The business column takes the spare width and the badge keeps its own. The vector is moved
    // into the column, so further business lines have to be pushed before this point.
    document.add(box(row(dir, {withFlex(column(dir, std::move(business), Align::start)), badge}, 10, Align::center),
                     BoxStyle{.fill = mist, .border = rule, .borderWidth = 0.7, .radius = 12, .padding = Insets::all(15)}));

    // One detail card. Blank text is shown as a dash so that the label does not stand over an
    // empty space; the test trims, but the value itself prints untrimmed. Each card is flexible,
    // so the three in a row share its width.
    const auto field = [&d, dir](const QString &label, const QString &value) {
        const QString shown = value.trimmed().isEmpty() ? QStringLiteral("—") : value;
        return withFlex(box(column(dir,
                                   {d.text(label, Run{.size = 6.3, .color = grey, .bold = true}), vgap(2),
                                    d.text(shown, Run{.size = 8.3, .color = ink, .bold = true})},
                                   Align::start),
                            BoxStyle{.fill = color::white, .border = rule, .borderWidth = 0.6, .radius = 6,
                                     .padding = Insets::all(7)}));
    };
    document.add(vgap(10));
    document.add(row(dir,
                     {field(d.t(QStringLiteral("کارمەند"), QStringLiteral("الموظف"), QStringLiteral("کارمند"),
                                QStringLiteral("Employee"), QStringLiteral("Çalışan")),
                            textOf(slip.value(QStringLiteral("employee_name")))),
                      field(d.t(QStringLiteral("ژمارە"), QStringLiteral("الرقم"), QStringLiteral("شماره"),
                                QStringLiteral("Employee no."), QStringLiteral("Sicil no.")),
                            textOf(slip.value(QStringLiteral("employee_no")))),
                      field(d.t(QStringLiteral("بەش"), QStringLiteral("القسم"), QStringLiteral("بخش"),
                                QStringLiteral("Department"), QStringLiteral("Departman")),
                            textOf(slip.value(QStringLiteral("department_name"))))},
                     7, Align::stretch));
    document.add(vgap(7));
    // A missing date leaves its side of the separator empty, and with both missing only the dash
    // is left. Work days go through _money, so a missing count prints 0 where the text cards print
    // a dash, and 21.5 prints as "21.50".
    document.add(row(dir,
                     {field(d.t(QStringLiteral("ماوە"), QStringLiteral("الفترة"), QStringLiteral("دوره"),
                                QStringLiteral("Period"), QStringLiteral("Dönem")),
                            _dateOnly(slip.value(QStringLiteral("start_date"))) + QStringLiteral(" — ")
                                + _dateOnly(slip.value(QStringLiteral("end_date")))),
                      field(d.t(QStringLiteral("ناونیشانی کار"), QStringLiteral("المسمى الوظيفي"),
                                QStringLiteral("عنوان شغلی"), QStringLiteral("Job title"), QStringLiteral("Unvan")),
                            textOf(slip.value(QStringLiteral("job_title")))),
                      field(d.t(QStringLiteral("ڕۆژی کار"), QStringLiteral("أيام العمل"), QStringLiteral("روزهای کاری"),
                                QStringLiteral("Work days"), QStringLiteral("Çalışma günleri")),
                            _money(slip.value(QStringLiteral("work_days"))))},
                     7, Align::stretch));

    // Lines.
    document.add(vgap(12));
    // The columns run from the page's reading start: the description first, on the right of a
    // right-to-left slip.
    auto table = std::make_shared<Table>(std::vector<TableColumn>{{2.8}, {1.0}, {1.2}, {1.3}},
                                         TableGrid::uniform(rule, 0.7), dir);
    const auto cell = [&d](const QString &value, bool header) {
        // Not const, unlike the register's version, because the alignment is set afterwards for
        // right-to-left fonts.
        Run run = header ? Run{.size = 6.8, .color = color::white, .bold = true} : Run{.size = 6.8, .color = ink};
        // Numbers keep to the reading start of their cell too.
        if (d.faces.rtl())
            run.alignment = Qt::AlignRight;
        return box(d.text(value, run), BoxStyle{.padding = Insets::all(6)});
    };
    // Four cells to match the four widths above; the line rows below keep the same order.
    table->addRow({cell(d.t(QStringLiteral("وردەکاری"), QStringLiteral("التفاصيل"), QStringLiteral("شرح"),
                            QStringLiteral("Description"), QStringLiteral("Açıklama")),
                        true),
                   cell(d.t(QStringLiteral("جۆر"), QStringLiteral("النوع"), QStringLiteral("نوع"), QStringLiteral("Type"), QStringLiteral("Tür")), true),
                   cell(d.t(QStringLiteral("بڕ"), QStringLiteral("الكمية"), QStringLiteral("مقدار"), QStringLiteral("Quantity"), QStringLiteral("Miktar")),
                        true),
                   cell(d.t(QStringLiteral("کۆ"), QStringLiteral("المبلغ"), QStringLiteral("مبلغ"), QStringLiteral("Amount"), QStringLiteral("Tutar")), true)},
                  ink);
    // Description and effect are both looked up as stored words, so a description the user typed
    // normally prints unchanged. The amount keeps the sign it is stored with; the effect only
    // fills its own column and does not alter the figure.
    for (const QVariantMap &line : lines) {
        table->addRow({cell(stored(line.value(QStringLiteral("description")), d.faces.code()), false),
                       cell(stored(line.value(QStringLiteral("effect")), d.faces.code()), false),
                       cell(_money(line.value(QStringLiteral("quantity"))), false),
                       cell(_money(line.value(QStringLiteral("amount"))), false)});
    }
    document.add(table);

    // Totals.
    const auto total = [&d, dir](const QString &label, const QVariant &value, const QColor &colour) {
        // The value is formatted here, so callers pass the raw field: a missing total shows as 0,
        // and a text value throws.
        return withFlex(column(dir,
                               {d.text(label, Run{.size = 6.5, .color = grey, .bold = true}),
                                latinText(d.faces, _money(value), Run{.size = 10, .color = colour, .bold = true})},
                               Align::start));
    };
    document.add(vgap(12));
    // The four totals share the width equally. Net pay alone is gold, to stand out from the ink of
    // the others.
    document.add(box(row(dir,
                         {total(d.t(QStringLiteral("کۆی گشتی"), QStringLiteral("الإجمالي"), QStringLiteral("ناخالص"),
                                    QStringLiteral("Gross pay"), QStringLiteral("Brüt ücret")),
                                slip.value(QStringLiteral("gross_pay")), ink),
                          total(d.t(QStringLiteral("لێبڕین"), QStringLiteral("الاستقطاعات"), QStringLiteral("کسورات"),
                                    QStringLiteral("Deductions"), QStringLiteral("Kesintiler")),
                                slip.value(QStringLiteral("deduction_total")), ink),
                          total(d.t(QStringLiteral("خالص"), QStringLiteral("الصافي"), QStringLiteral("خالص"),
                                    QStringLiteral("Net pay"), QStringLiteral("Net ücret")),
                                slip.value(QStringLiteral("net_pay")), gold),
                          total(d.t(QStringLiteral("دراوە"), QStringLiteral("المدفوع"), QStringLiteral("پرداختشده"),
                                    QStringLiteral("Paid"), QStringLiteral("Ödenen")),
                                slip.value(QStringLiteral("paid_amount")), ink)},
                         8, Align::start),
                     BoxStyle{.fill = mist, .border = rule, .borderWidth = 0.7, .radius = 9, .padding = Insets::all(11)}));

    // Without payments the heading is left out as well, and the closing note follows the totals
    // directly.
    if (!payments.isEmpty()) {
        document.add(vgap(12));
        document.add(d.text(d.t(QStringLiteral("مێژووی پارەدان"), QStringLiteral("سجل المدفوعات"),
                                QStringLiteral("سابقه پرداخت"), QStringLiteral("Payment history"), QStringLiteral("Ödeme geçmişi")),
                            Run{.size = 9, .color = gold, .bold = true}));
        document.add(vgap(5));
        for (const QVariantMap &payment : payments) {
            // One line for each payment, such as "P-3 • 2024-05-01 • 250". The date goes through
            // textOf and not _dateOnly, so a time stored with it would print too.
            document.add(latinText(d.faces,
                                   textOf(payment.value(QStringLiteral("payment_no"))) + QStringLiteral(" • ")
                                       + textOf(payment.value(QStringLiteral("payment_date"))) + QStringLiteral(" • ")
                                       + _money(payment.value(QStringLiteral("amount"))),
                                   Run{.size = 7, .color = ink}));
            // Follows the last payment as well, so the closing note sits 21 units below the
            // payments but 18 below the totals when there are none.
            document.add(vgap(3));
        }
    }
    document.add(vgap(18));
    document.add(d.text(d.t(QStringLiteral("ئەم فیشە لە داتای تۆمارکراوی سیستەم دروستکراوە و بەڵگەی پشکنینە."),
                            QStringLiteral("أُنشئت هذه القسيمة من بيانات الرواتب المرحلة وهي وثيقة تدقيق."),
                            QStringLiteral("این فیش از دادههای حقوق ثبتشده تولید شده و سند حسابرسی است."),
                            QStringLiteral("This slip is generated from posted payroll data and is an audit document."),
                            QStringLiteral("Bu bordro, kaydedilmiş maaş verilerinden oluşturulmuştur ve bir denetim "
                                           "belgesidir.")),
                        Run{.size = 6.5, .color = grey}));
    return document.render();
}
