/*
 * Builds the printable job card for a service ticket and returns it as PDF bytes; it also supplies
 * the localized title for a preview. The build function normalizes the language, loads the
 * matching fonts and adds sections from the header card down to the audit trail. A helper struct
 * turns ticket fields into labelled boxes, table rows and framed sections, filling blanks with a
 * dash. Stored codes are translated on the way to the page, and the fonts must stay alive until
 * rendering ends because the helper only refers to them.
 */
#include "services/pdf/service_job_card_pdf_service.h"

#include "core/i18n/stored_word_groups.h"
#include "services/aftersales/after_sales_service.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

using namespace pdf;
using namespace pdf::kit;

namespace {

// Holds the card's wording per key, with one slot for each language. Keys stay separate even where
// some translations match: "Column Price" and "Column Rate" read the same in the Arabic slot but
// differ in the Persian one. A key used in a t() call has to match its entry here exactly.
const LiteralTable &jobLabels()
{
    static const LiteralTable table = {
        {QStringLiteral("Title"), {QStringLiteral("کارتی کاری خزمەتگوزاری"), QStringLiteral("بطاقة عمل الخدمة"), QStringLiteral("کارت کار خدمات"), QStringLiteral("SERVICE JOB CARD"), QStringLiteral("")}},
        {QStringLiteral("Customer"), {QStringLiteral("کڕیار"), QStringLiteral("العميل"), QStringLiteral("مشتری"), QStringLiteral("Customer"), QStringLiteral("")}},
        {QStringLiteral("Phone"), {QStringLiteral("مۆبایل"), QStringLiteral("الهاتف"), QStringLiteral("تلفن"), QStringLiteral("Phone"), QStringLiteral("")}},
        {QStringLiteral("Job type"), turkishFrom({QStringLiteral("جۆری کار"), QStringLiteral("نوع العمل"), QStringLiteral("نوع کار"), QStringLiteral("Job type"), QStringLiteral("")}, QStringLiteral("جۆری کار [job type]"))},
        {QStringLiteral("Asset"), {QStringLiteral("ئامێر"), QStringLiteral("الجهاز"), QStringLiteral("دستگاه"), QStringLiteral("Asset"), QStringLiteral("")}},
        {QStringLiteral("Technician"), {QStringLiteral("تەکنیکیان"), QStringLiteral("الفني"), QStringLiteral("تکنسین"), QStringLiteral("Technician"), QStringLiteral("")}},
        {QStringLiteral("Opened"), turkishFrom({QStringLiteral("وەرگرتن"), QStringLiteral("الاستلام"), QStringLiteral("پذیرش"), QStringLiteral("Opened"), QStringLiteral("")}, QStringLiteral("وەرگرتن [opened]"))},
        {QStringLiteral("Warranty"), {QStringLiteral("ضمان"), QStringLiteral("الضمان"), QStringLiteral("گارانتی"), QStringLiteral("Warranty"), QStringLiteral("")}},
        {QStringLiteral("Section: intake and diagnosis"), {QStringLiteral("وەرگرتن و پشکنین"), QStringLiteral("الاستلام والتشخيص"), QStringLiteral("پذیرش و عیبیابی"), QStringLiteral("Intake & diagnosis"), QStringLiteral("")}},
        {QStringLiteral("Customer issue"), {QStringLiteral("کێشەی کڕیار"), QStringLiteral("مشكلة العميل"), QStringLiteral("مشکل مشتری"), QStringLiteral("Customer issue"), QStringLiteral("")}},
        {QStringLiteral("Intake condition"), {QStringLiteral("دۆخی وەرگرتن"), QStringLiteral("حالة الاستلام"), QStringLiteral("وضعیت پذیرش"), QStringLiteral("Intake condition"), QStringLiteral("")}},
        {QStringLiteral("Diagnosis"), {QStringLiteral("دیاریکردنی کێشە"), QStringLiteral("التشخيص"), QStringLiteral("عیبیابی"), QStringLiteral("Diagnosis"), QStringLiteral("")}},
        {QStringLiteral("Resolution"), {QStringLiteral("چارەسەر"), QStringLiteral("الحل"), QStringLiteral("راهحل"), QStringLiteral("Resolution"), QStringLiteral("")}},
        {QStringLiteral("Section: spare parts"), {QStringLiteral("پارچەکان"), QStringLiteral("القطع"), QStringLiteral("قطعات"), QStringLiteral("Spare parts"), QStringLiteral("")}},
        {QStringLiteral("Column Part"), {QStringLiteral("پارچە"), QStringLiteral("القطعة"), QStringLiteral("قطعه"), QStringLiteral("Part"), QStringLiteral("")}},
        {QStringLiteral("Column Reserved"), {QStringLiteral("تەرخانکراو"), QStringLiteral("محجوز"), QStringLiteral("رزرو"), QStringLiteral("Reserved"), QStringLiteral("")}},
        {QStringLiteral("Column Consumed"), {QStringLiteral("بەکارهاتوو"), QStringLiteral("مستهلك"), QStringLiteral("مصرف"), QStringLiteral("Consumed"), QStringLiteral("")}},
        {QStringLiteral("Column Returned"), {QStringLiteral("گەڕاوە"), QStringLiteral("مرتجع"), QStringLiteral("برگشتی"), QStringLiteral("Returned"), QStringLiteral("")}},
        {QStringLiteral("Column Price"), {QStringLiteral("نرخ"), QStringLiteral("السعر"), QStringLiteral("قیمت"), QStringLiteral("Price"), QStringLiteral("")}},
        {QStringLiteral("Section: labour"), {QStringLiteral("کار و کاتژمێر"), QStringLiteral("العمل والساعات"), QStringLiteral("کار و ساعت"), QStringLiteral("Labor & hours"), QStringLiteral("")}},
        {QStringLiteral("Column Labor"), {QStringLiteral("کار"), QStringLiteral("العمل"), QStringLiteral("کار"), QStringLiteral("Labor"), QStringLiteral("")}},
        {QStringLiteral("Column Hours"), {QStringLiteral("کاتژمێر"), QStringLiteral("الساعات"), QStringLiteral("ساعت"), QStringLiteral("Hours"), QStringLiteral("")}},
        {QStringLiteral("Column Rate"), {QStringLiteral("نرخ"), QStringLiteral("السعر"), QStringLiteral("نرخ"), QStringLiteral("Rate"), QStringLiteral("")}},
        {QStringLiteral("Column Total"), {QStringLiteral("کۆ"), QStringLiteral("الإجمالي"), QStringLiteral("جمع"), QStringLiteral("Total"), QStringLiteral("")}},
        {QStringLiteral("Column Status"), {QStringLiteral("دۆخ"), QStringLiteral("الحالة"), QStringLiteral("وضعیت"), QStringLiteral("Status"), QStringLiteral("")}},
        {QStringLiteral("Section: approval"), {QStringLiteral("پەسەند و کۆی نرخ"), QStringLiteral("الموافقة والإجمالي"), QStringLiteral("تأیید و جمع برآورد"), QStringLiteral("Approval & estimate"), QStringLiteral("")}},
        {QStringLiteral("Approval status"), {QStringLiteral("دۆخی پەسەند"), QStringLiteral("حالة الموافقة"), QStringLiteral("وضعیت تأیید"), QStringLiteral("Approval status"), QStringLiteral("")}},
        {QStringLiteral("Approved by"), {QStringLiteral("ناوی پەسەندکەر"), QStringLiteral("اسم الموافق"), QStringLiteral("نام تأییدکننده"), QStringLiteral("Approved by"), QStringLiteral("")}},
        {QStringLiteral("Estimate total"), {QStringLiteral("کۆی نرخ"), QStringLiteral("إجمالي التقدير"), QStringLiteral("جمع برآورد"), QStringLiteral("Estimate total"), QStringLiteral("")}},
        {QStringLiteral("Section: checklist"), {QStringLiteral("لیستی پشکنینی کوالێتی"), QStringLiteral("قائمة فحص الجودة"), QStringLiteral("چکلیست کیفیت"), QStringLiteral("Quality checklist"), QStringLiteral("")}},
        {QStringLiteral("Section: sign-off"), {QStringLiteral("واژۆی ڕادەستکردن"), QStringLiteral("توقيع التسليم"), QStringLiteral("امضای تحویل"), QStringLiteral("Customer handover sign-off"), QStringLiteral("")}},
        {QStringLiteral("Customer name"), {QStringLiteral("ناوی کڕیار"), QStringLiteral("اسم العميل"), QStringLiteral("نام مشتری"), QStringLiteral("Customer name"), QStringLiteral("")}},
        {QStringLiteral("Signature"), {QStringLiteral("واژۆ"), QStringLiteral("التوقيع"), QStringLiteral("امضا"), QStringLiteral("Signature"), QStringLiteral("")}},
        {QStringLiteral("Section: audit trail"), {QStringLiteral("مێژووی پشکنین"), QStringLiteral("مسار التدقيق"), QStringLiteral("ردپای حسابرسی"), QStringLiteral("Audit trail"), QStringLiteral("")}},
        {QStringLiteral("Preview title"),
         {QStringLiteral("Job Card"), QStringLiteral("بطاقة العمل"), QStringLiteral("کارت کار"),
          QStringLiteral("Job card"), QString()}},
    };
    return table;
}

const QColor cardFill{0xF3, 0xF6, 0xFA};

// Formats a quantity or amount with two fixed decimals and no digit grouping: 2.5 becomes "2.50"
// and 1250 becomes "1250.00". Missing or unreadable input prints "0.00", not a dash. The result
// consists of characters that tableCell recognizes as numeric.
QString twoDecimals(const QVariant &value)
{
    return QString::number(ServiceJobCardPdfService::_number(value), 'f', 2);
}

// Layout helpers for the card. The struct holds nothing but a reference to the faces, so copying
// it is cheap, but a copy still depends on the same Faces object being alive.
struct JobCard
{
    const Faces &f;

    Qt::LayoutDirection dir() const { return f.direction(); }
    // Looks the key up, picks the slot for the faces' language and prepares the wording for
    // drawing, so the result can go straight into text() or field().
    QString t(const QString &key) const
    {
        return PdfUnicodeService::prepareLocalized(kit::pick(lookup(jobLabels(), key), f.language()), f.code());
    }
    // Reads a field as trimmed text and replaces a missing or blank one with the fallback, a dash
    // unless the caller passes another. Boxes on the card therefore show a dash instead of looking
    // forgotten.
    static QString value(const QVariantMap &map, const QString &key, const QString &fallback = QStringLiteral("—"))
    {
        const QString text = map.value(key).toString().trimmed();
        return text.isEmpty() ? fallback : text;
    }
    // By default the run is built for the script of its content. The forced Latin form skips that
    // and suits phone numbers, serials, dates and page counters, which should keep their
    // left-to-right order on a right-to-left card.
    ElementPtr text(const QString &content, Run run, bool forceLatin = false) const
    {
        if (forceLatin)
            return latinText(f, content, run);
        return scriptText(f, content, run);
    }
    // A small caption above a bold value in a bordered box. The box already carries its flexible
    // wrapper, so callers place it directly in a row and neighbouring fields share the width.
    ElementPtr field(const QString &label, const QString &content, bool forceLatin = false) const
    {
        return withFlex(box(column(dir(), {text(label, Run{.size = 6.2, .color = color::slate, .bold = true}), vgap(2),
                                           text(content, Run{.size = 8, .bold = true}, forceLatin)},
                                   Align::start),
                            BoxStyle{.fill = color::white, .border = color::line, .borderWidth = 0.55, .radius = 6,
                                     .padding = {8, 6, 8, 6}}));
    }
    // Stretching gives the boxes in a row the same height, even when the text in one of them
    // wraps.
    ElementPtr fieldRow(std::vector<ElementPtr> fields) const { return row(dir(), std::move(fields), 7, Align::stretch); }
    // Frames a title and its content. The gap of 10 above the frame is part of the result, so
    // build adds no spacing of its own before a section. The children are taken over and moved in.
    ElementPtr section(const QString &title, std::vector<ElementPtr> children) const
    {
        std::vector<ElementPtr> parts{text(title, Run{.size = 9.3, .color = color::gold, .bold = true}), vgap(7)};
        for (auto &child : children)
            parts.push_back(std::move(child));
        return column(dir(), {vgap(10), box(column(dir(), std::move(parts), Align::stretch),
                                            BoxStyle{.fill = color::white, .border = color::line, .borderWidth = 0.65,
                                                     .radius = 9, .padding = Insets::all(10)})});
    }
    ElementPtr tableCell(const QString &content, bool header) const
    {
        // Matches text made up entirely of digits, spaces and the listed signs, and compiles once
        // for all cells. "12.50" matches and is drawn as Latin; "—", a product name with letters
        // and an empty cell do not, and go by their script.
        static const QRegularExpression numeric(QStringLiteral("^[0-9.,:/+\\- %]+$"));
        const Run run{.size = header ? 6.7 : 6.5, .color = header ? color::white : color::navy, .bold = header};
        return box(text(content, run, numeric.match(content).hasMatch()), BoxStyle{.padding = Insets::all(5)});
    }
    // Creates a table whose header row is already in place, so the next addRow call adds the first
    // data row. The widths and captions belong together by position and need the same count. The
    // shared pointer lets build keep adding rows before placing the table in a section.
    std::shared_ptr<Table> table(const std::vector<double> &widths, const QStringList &captions) const
    {
        std::vector<TableColumn> columns;
        for (double w : widths)
            columns.push_back({w});
        // Columns run from the left edge in every language, as the other documents' tables do.
        auto t = std::make_shared<Table>(std::move(columns), TableGrid::uniform(color::line, 0.5));
        std::vector<ElementPtr> cells;
        for (const QString &caption : captions)
            cells.push_back(tableCell(caption, true));
        t->addRow(std::move(cells), color::navy);
        return t;
    }
    // Appends one data row; the texts must follow the order of the captions given to table().
    void addRow(Table &t, const QStringList &texts) const
    {
        std::vector<ElementPtr> cells;
        for (const QString &content : texts)
            cells.push_back(tableCell(content, false));
        t.addRow(std::move(cells));
    }
};

// Gives a dash for text that does not come from a map and so cannot use JobCard::value. There is
// no trimming here: only a truly empty string is replaced.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// A code the after-sales service stores (a status, a job type, a warranty or estimate word, a
// history step, a checklist item it writes) in the document's language; a code the group lacks and
// a text the user typed print as stored.
QString storedIn(const char *group, const QString &stored, const QString &language)
{
    // The dash is what JobCard::value returns for a blank field, not a stored code, so it passes
    // through without a lookup.
    if (stored.isEmpty() || stored == QStringLiteral("—"))
        return stored;
    return ZeltoStoredWords::Group(QString::fromLatin1(group)).text(stored, language);
}

// Makes a stored timestamp readable by putting a space where the "T" stands. A blank field still
// comes back as the dash.
QString timeText(const QVariantMap &ticket, const QString &key)
{
    return JobCard::value(ticket, key).replace(QLatin1Char('T'), QLatin1Char(' '));
}

} // namespace

// Converts a value to a finite number, with 0 for failure. The finite check matters because text
// such as "nan" can convert successfully and would otherwise be printed.
double ServiceJobCardPdfService::_number(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

// Needs no fonts, so it can be called without building the document. The wording comes back
// without the preparation that JobCard::t applies for drawing on the page.
QString ServiceJobCardPdfService::previewTitle(const QString &languageCode)
{
    return pick(lookup(jobLabels(), QStringLiteral("Preview title")),
                invoice_language::fromCode(PdfFontService::normalizeLanguageCode(languageCode)));
}

// Five of the parameters are lists of the same type, standing in alphabetical order, so the
// compiler will not notice two swapped arguments. Parts, labour and audit trail disappear when
// their list is empty; the checklist and sign-off sections are printed regardless.
QByteArray ServiceJobCardPdfService::build(const QString &businessAddress, const QString &businessPhone,
                                           const QList<QVariantMap> &checklist, const QList<QVariantMap> &events,
                                           const QList<QVariantMap> &labor, const QString &languageCode,
                                           const QList<QVariantMap> &parts, const QString &shopName,
                                           const QList<QVariantMap> &signoff, const QVariantMap &ticket)
{
    // The normalized code is used for the fonts, the language value and the stored-word lookups
    // alike, so the three agree on the language.
    const QString code = PdfFontService::normalizeLanguageCode(languageCode);
    // This local owns the fonts for the whole build. The helper and the footer callback point back
    // to it, so it has to be declared before them and outlast rendering.
    const Faces f(PdfFontService::load(code), invoice_language::fromCode(code));
    const JobCard j{f};
    const QString ticketNo = JobCard::value(ticket, QStringLiteral("ticket_no"));
    const QString opened = timeText(ticket, QStringLiteral("opened_at"));
    const QString promised = timeText(ticket, QStringLiteral("promised_at"));
    // The blank check comes first and the translation second, so a ticket without a status shows
    // the dash.
    const QString status = storedIn("service_status", JobCard::value(ticket, QStringLiteral("status")), code);
    // Shortcuts for ticket fields: v reads one as text or dash, and word also translates it. The
    // word group comes before the field name, so word("service_type", "ticket_type") reads
    // ticket_type and looks it up in the service_type group.
    auto v = [&](const char *key) { return JobCard::value(ticket, QString::fromLatin1(key)); };
    auto word = [&](const char *group, const char *key) { return storedIn(group, v(key), code); };

    Document document(QMarginsF(28, 28, 28, 42));
    document.setTitle(QStringLiteral("Service Job Card ") + ticketNo);
    document.setAuthor(shopName);
    document.setCreator(shopName);
    // Shop name and ticket number are copied into the callback, and so is the helper, though its
    // copy still refers to the local faces. The page index starts at zero, so the first of two
    // pages prints "1 / 2".
    document.setFooter(
        [j, shopName, ticketNo](int page, int count) {
            const Run run{.size = 6, .color = color::slate};
            Run start = run;
            // The text fills the free width of the row, so it is aligned to the reading side
            // explicitly: right on a right-to-left card, left otherwise.
            start.alignment = j.f.rtl() ? Qt::AlignRight : Qt::AlignLeft;
            return box(row(j.dir(), {withFlex(j.text(shopName + QStringLiteral(" • ") + ticketNo, start)), gap(8),
                                     j.text(QStringLiteral("%1 / %2").arg(page + 1).arg(count), run, true)},
                           0, Align::center),
                       BoxStyle{.padding = {0, 8, 0, 0}});
        },
        true);

    // Header card.
    std::vector<ElementPtr> business{j.text(shopName, Run{.size = 15, .bold = true}),
                                     j.text(j.t(QStringLiteral("Title")), Run{.size = 9, .color = color::gold, .bold = true})};
    if (!businessAddress.trimmed().isEmpty())
        business.push_back(j.text(businessAddress, Run{.size = 6.5, .color = color::slate}));
    if (!businessPhone.trimmed().isEmpty())
        business.push_back(j.text(businessPhone, Run{.size = 7, .color = color::slate}, true));
    auto ticketBox = box(column(j.dir(), {j.text(ticketNo, Run{.size = 11, .bold = true}, true),
                                          j.text(status, Run{.size = 7, .color = color::gold, .bold = true})},
                                Align::start),
                         BoxStyle{.fill = color::cream, .border = color::gold, .borderWidth = 1, .radius = 8,
                                  .padding = Insets::all(9)});
    document.add(box(row(j.dir(), {withFlex(column(j.dir(), std::move(business), Align::start)), gap(12), ticketBox}),
                     BoxStyle{.fill = cardFill, .border = color::line, .borderWidth = 1, .radius = 12,
                              .padding = Insets::all(14)}));

    document.add(vgap(10));
    // The ticket facts stand in three rows of three fields. The phone number is forced to Latin so
    // that its digits and plus sign keep their order among right-to-left captions.
    document.add(j.fieldRow({j.field(j.t(QStringLiteral("Customer")), v("customer_name")),
                             j.field(j.t(QStringLiteral("Phone")), v("customer_phone"), true),
                             j.field(j.t(QStringLiteral("Job type")), word("service_type", "ticket_type"))}));
    document.add(vgap(7));
    // The device description is composed by the after-sales service instead of being read from one
    // field, so its blank case is handled by orDash. The serial caption is fixed text with no
    // entry in the label table, as is "SLA" below.
    document.add(j.fieldRow({j.field(j.t(QStringLiteral("Asset")), orDash(AfterSalesService::deviceText(ticket))),
                             j.field(QStringLiteral("Serial / IMEI"), v("serial_no"), true),
                             j.field(j.t(QStringLiteral("Technician")), v("technician_name"))}));
    document.add(vgap(7));
    document.add(j.fieldRow({j.field(j.t(QStringLiteral("Opened")), opened, true),
                             j.field(QStringLiteral("SLA"), promised, true),
                             j.field(j.t(QStringLiteral("Warranty")), word("service_word", "warranty_status"))}));

    // These four long texts are stacked at full width instead of sharing a row. They stay on the
    // card when blank, each showing a dash.
    document.add(j.section(j.t(QStringLiteral("Section: intake and diagnosis")),
                           {j.field(j.t(QStringLiteral("Customer issue")), v("issue")), vgap(6),
                            j.field(j.t(QStringLiteral("Intake condition")), v("intake_condition")), vgap(6),
                            j.field(j.t(QStringLiteral("Diagnosis")), v("diagnosis")), vgap(6),
                            j.field(j.t(QStringLiteral("Resolution")), v("resolution"))}));

    if (!parts.isEmpty()) {
        // The widths act as shares of the table: they add up to 7.2, so the part name with 2.7
        // receives 37.5 percent. The five widths, five captions and five texts per row have to be
        // kept in step.
        auto t = j.table({2.7, 1.1, 1.1, 1.1, 1.2},
                         {j.t(QStringLiteral("Column Part")), j.t(QStringLiteral("Column Reserved")),
                          j.t(QStringLiteral("Column Consumed")), j.t(QStringLiteral("Column Returned")),
                          j.t(QStringLiteral("Column Price"))});
        // Quantities and price go through twoDecimals, so a missing one reads "0.00". A missing
        // product name leaves its cell empty, since the fields are read directly and not through
        // JobCard::value.
        for (const QVariantMap &part : parts)
            j.addRow(*t, {part.value(QStringLiteral("product_name")).toString(),
                          twoDecimals(part.value(QStringLiteral("reserved_qty"))),
                          twoDecimals(part.value(QStringLiteral("consumed_qty"))),
                          twoDecimals(part.value(QStringLiteral("returned_qty"))),
                          twoDecimals(part.value(QStringLiteral("unit_price")))});
        document.add(j.section(j.t(QStringLiteral("Section: spare parts")), {t}));
    }
    if (!labor.isEmpty()) {
        // Same pattern as the parts table, with shares adding up to 7.6. The total is the stored
        // figure and is not worked out from hours and rate. The status is a code, so it is
        // translated; an empty one stays empty.
        auto t = j.table({3.0, 1.0, 1.2, 1.2, 1.2},
                         {j.t(QStringLiteral("Column Labor")), j.t(QStringLiteral("Column Hours")),
                          j.t(QStringLiteral("Column Rate")), j.t(QStringLiteral("Column Total")),
                          j.t(QStringLiteral("Column Status"))});
        for (const QVariantMap &line : labor)
            j.addRow(*t, {line.value(QStringLiteral("description")).toString(),
                          twoDecimals(line.value(QStringLiteral("hours"))), twoDecimals(line.value(QStringLiteral("rate"))),
                          twoDecimals(line.value(QStringLiteral("total"))),
                          storedIn("service_word", line.value(QStringLiteral("status")).toString(), code)});
        document.add(j.section(j.t(QStringLiteral("Section: labour")), {t}));
    }

    // Approval status and name fall back to a dash, but the estimate is read as a number, so a
    // ticket without one shows "0.00".
    document.add(j.section(j.t(QStringLiteral("Section: approval")),
                           {j.fieldRow({j.field(j.t(QStringLiteral("Approval status")), word("service_word", "estimate_status")),
                                        j.field(j.t(QStringLiteral("Approved by")), v("customer_approval_name")),
                                        j.field(j.t(QStringLiteral("Estimate total")),
                                                twoDecimals(ticket.value(QStringLiteral("total_estimate"))), true)})}));

    std::vector<ElementPtr> items;
    // An empty checklist still gets its section, with a single dash in it; the loop that follows
    // then has nothing to add.
    if (checklist.isEmpty())
        items.push_back(j.text(QStringLiteral("—"), Run{.size = 8}, true));
    for (const QVariantMap &item : checklist) {
        // Going through _number lets a stored 1, the text "1" and a true boolean count as done. A
        // missing value, or the word "true" as text, gives 0 and leaves the box open.
        const bool done = _number(item.value(QStringLiteral("is_completed"))) == 1;
        const QFont mark = f.font(f.set().latinBold, 5.5);
        // The tick box is drawn by a callback that may run long after this loop step has ended, so
        // the flag and the font are captured by value.
        auto check = std::make_shared<Custom>(10, 10, [done, mark](QPainter &painter, const QRectF &rect) {
            // Centres a 10 by 10 square in the height received: with a height of 14 the square
            // starts 2 below the top.
            const QRectF square(rect.left(), rect.top() + (rect.height() - 10) / 2, 10, 10);
            painter.setPen(QPen(done ? color::green : color::slate, 0.7));
            painter.setBrush(done ? color::green : color::white);
            // The outline is 0.7 wide and drawn half on each side of its path, so the path is
            // moved in by 0.35. The path is then 9.3 wide and the finished stroke just fills the
            // 10 by 10 square.
            painter.drawRoundedRect(square.adjusted(0.35, 0.35, -0.35, -0.35), 2, 2);
            if (done) {
                painter.setFont(mark);
                painter.setPen(color::white);
                painter.drawText(square, Qt::AlignCenter, QStringLiteral("X"));
            }
        });
        check->fixedWidth = 10;
        // The title may be a standard item written by the service or text typed by a user; the
        // lookup translates the first and leaves the second as stored.
        items.push_back(row(j.dir(), {check, gap(6), withFlex(j.text(storedIn("service_word", item.value(QStringLiteral("title")).toString(), code),
                                                                     Run{.size = 7.2}))},
                            0, Align::center));
        items.push_back(vgap(4));
    }
    document.add(j.section(j.t(QStringLiteral("Section: checklist")), std::move(items)));

    // Only the first sign-off record is printed. With none, an empty map lets the reads below work
    // without further checks.
    const QVariantMap first = signoff.isEmpty() ? QVariantMap() : signoff.first();
    // The dash depends on the key being absent, not on its text being blank: a record with an
    // empty customer name prints an empty field.
    const QString signedBy = first.contains(QStringLiteral("customer_name"))
                                 ? first.value(QStringLiteral("customer_name")).toString()
                                 : QStringLiteral("—");
    // A blank area 42 high with a line along the bottom for a handwritten signature. The 1e6 is
    // far wider than a page; the line runs between the edges of the rectangle handed to the
    // callback, so its length follows the layout. Raising it by 0.35, half the pen width, keeps
    // the stroke inside the area.
    auto signingArea = std::make_shared<Custom>(1e6, 42, [](QPainter &painter, const QRectF &rect) {
        painter.setPen(QPen(color::slate, 0.7));
        painter.drawLine(QPointF(rect.left(), rect.bottom() - 0.35), QPointF(rect.right(), rect.bottom() - 0.35));
    });
    auto signingColumn = withFlex(column(j.dir(), {j.text(j.t(QStringLiteral("Signature")),
                                                          Run{.size = 6.5, .color = color::slate,
                                                              .alignment = Qt::AlignHCenter}),
                                                   signingArea}));
    // Aligning to the end brings the lower edges together, so the signature line sits level with
    // the bottom of the name box.
    std::vector<ElementPtr> signoffParts{row(j.dir(), {j.field(j.t(QStringLiteral("Customer name")), signedBy), gap(12),
                                                      signingColumn},
                                             0, Align::end)};
    // Reading from the empty map gives an empty string, so a card without a sign-off record adds
    // no note.
    const QString note = first.value(QStringLiteral("note")).toString();
    if (!note.isEmpty()) {
        signoffParts.push_back(vgap(7));
        signoffParts.push_back(j.text(note, Run{.size = 7}));
    }
    document.add(j.section(j.t(QStringLiteral("Section: sign-off")), std::move(signoffParts)));

    if (!events.isEmpty()) {
        std::vector<ElementPtr> lines;
        // Prints at most the first 25 events in the order received, so the caller's sorting
        // decides which ones appear: of 40, the last 15 are left out. A shorter list is printed in
        // full.
        for (const QVariantMap &event : events.mid(0, 25)) {
            auto when = j.text(event.value(QStringLiteral("created_at")).toString().replace(QLatin1Char('T'), QLatin1Char(' ')),
                               Run{.size = 5.8, .color = color::slate}, true);
            // The same fixed width for the time in each row makes the descriptions start at one
            // common edge.
            when->fixedWidth = 98;
            // Only the action is a stored code and is translated; the actor is printed as it
            // comes. The bullet is added even when the actor is missing.
            lines.push_back(row(j.dir(), {when, gap(6),
                                          withFlex(j.text(storedIn("service_event", event.value(QStringLiteral("action")).toString(), code)
                                                              + QStringLiteral(" • ")
                                                              + event.value(QStringLiteral("actor")).toString(),
                                                          Run{.size = 6.5}))},
                                0, Align::center));
            lines.push_back(vgap(4));
        }
        document.add(j.section(j.t(QStringLiteral("Section: audit trail")), std::move(lines)));
    }
    // Has to run before the function returns, because the footer callback still reads the local
    // faces.
    return document.render();
}
