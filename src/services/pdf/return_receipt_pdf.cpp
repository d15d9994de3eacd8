/*
 * Builds the PDF receipt for goods returned to a supplier and hands it back as bytes. One function
 * reads the return row, settles currency, rate and void state, then adds blocks to a document from
 * top to bottom: header, identity strip, currency and rate, line table, totals, reasons and, for a
 * voided return, the void details. A small helper struct keeps the document data, fonts and
 * currency label together and turns text and amounts into styled cells. Fonts and data are held by
 * reference, so they have to stay alive until the final render call.
 */
#include "services/pdf/invoice_blocks.h"

#include "core/format/format.h"
#include "services/pdf/pdf_unicode_service.h"

using namespace pdf;
using namespace pdf::kit;

namespace {

// Maps an internal key to its wording in five language slots. The key is a lookup name shared with
// the t() calls below and is not itself printed, so renaming one here means renaming it at its
// call site too. Even English output comes from a slot: "Column Qty" prints as "Qty".
const LiteralTable &returnLabels()
{
    // A function-local static is built once, on the first call, and later calls return the same
    // table by reference.
    static const LiteralTable table = {
        {QStringLiteral("Document title"), {QStringLiteral("وەسڵی گەڕاندنەوە بۆ فرۆشیار"), QStringLiteral("إيصال مرتجع إلى المورد"), QStringLiteral("رسید مرجوعی به فروشنده"), QStringLiteral("SUPPLIER RETURN RECEIPT"), QStringLiteral("")}},
        {QStringLiteral("Status, active"), {QStringLiteral("چالاک"), QStringLiteral("نشط"), QStringLiteral("فعال"), QStringLiteral("ACTIVE"), QStringLiteral("")}},
        {QStringLiteral("Status, voided"), {QStringLiteral("هەڵوەشاوەتەوە"), QStringLiteral("ملغي"), QStringLiteral("باطل شده"), QStringLiteral("VOIDED"), QStringLiteral("")}},
        {QStringLiteral("Return no."), {QStringLiteral("ژمارەی وەسل"), QStringLiteral("رقم الإيصال"), QStringLiteral("شماره رسید"), QStringLiteral("Return no."), QStringLiteral("")}},
        {QStringLiteral("Supplier"), {QStringLiteral("فرۆشیار"), QStringLiteral("المورد"), QStringLiteral("فروشنده"), QStringLiteral("Supplier"), QStringLiteral("")}},
        {QStringLiteral("Purchase receipt"), {QStringLiteral("وەسلی کڕین"), QStringLiteral("فاتورة الشراء"), QStringLiteral("فاکتور خرید"), QStringLiteral("Purchase receipt"), QStringLiteral("")}},
        {QStringLiteral("Date"), {QStringLiteral("بەروار"), QStringLiteral("التاريخ"), QStringLiteral("تاریخ"), QStringLiteral("Date"), QStringLiteral("")}},
        {QStringLiteral("Return currency"), {QStringLiteral("دراوی گەڕاندنەوە"), QStringLiteral("عملة المرتجع"), QStringLiteral("ارز مرجوعی"), QStringLiteral("Return currency"), QStringLiteral("")}},
        {QStringLiteral("Historical rate"), {QStringLiteral("نرخی ميژوویی"), QStringLiteral("سعر الصرف التاريخي"), QStringLiteral("نرخ تاریخی"), QStringLiteral("Historical rate"), QStringLiteral("")}},
        {QStringLiteral("Column Product"), {QStringLiteral("کاڵا"), QStringLiteral("الصنف"), QStringLiteral("کالا"), QStringLiteral("Product"), QStringLiteral("")}},
        {QStringLiteral("Column Qty"), turkishFrom({QStringLiteral("بڕ"), QStringLiteral("الكمية"), QStringLiteral("تعداد"), QStringLiteral("Qty"), QStringLiteral("")}, QStringLiteral("بڕ [quantity]"))},
        {QStringLiteral("Column Price"), {QStringLiteral("نرخ"), QStringLiteral("السعر"), QStringLiteral("قیمت"), QStringLiteral("Price"), QStringLiteral("")}},
        {QStringLiteral("Column Total"), {QStringLiteral("کۆ"), QStringLiteral("الإجمالي"), QStringLiteral("جمع"), QStringLiteral("Total"), QStringLiteral("")}},
        {QStringLiteral("Return total"), {QStringLiteral("کۆی گەڕاندنەوە"), QStringLiteral("إجمالي المرتجع"), QStringLiteral("جمع مرجوعی"), QStringLiteral("Return total"), QStringLiteral("")}},
        {QStringLiteral("Payable credit"), {QStringLiteral("کەمکردنەوەی قەرز"), QStringLiteral("تخفيض المستحق"), QStringLiteral("کاهش بدهی"), QStringLiteral("Payable credit"), QStringLiteral("")}},
        {QStringLiteral("Cash refund"), {QStringLiteral("پارەی گەڕاوە بۆ صندوق"), QStringLiteral("المبلغ المسترد للصندوق"), QStringLiteral("وجه برگشتی به صندوق"), QStringLiteral("Cash refund"), QStringLiteral("")}},
        {QStringLiteral("Reference value"), {QStringLiteral("بەهای هاوتا"), QStringLiteral("القيمة المرجعية"), QStringLiteral("ارزش مرجع"), QStringLiteral("Reference value"), QStringLiteral("")}},
        {QStringLiteral("Reason"), {QStringLiteral("هۆکار"), QStringLiteral("السبب"), QStringLiteral("دلیل"), QStringLiteral("Reason"), QStringLiteral("")}},
        {QStringLiteral("Note"), {QStringLiteral("تێبینی"), QStringLiteral("ملاحظات"), QStringLiteral("یادداشت"), QStringLiteral("Note"), QStringLiteral("")}},
        {QStringLiteral("Void reason"), {QStringLiteral("هۆکاری هەڵوەشاندنەوە"), QStringLiteral("سبب الإلغاء"), QStringLiteral("دلیل ابطال"), QStringLiteral("Void reason"), QStringLiteral("")}},
    };
    return table;
}

// Shared by the status badge and the void-reason box, so both signs of a voided return carry the
// same tint.
const QColor voidFill{0xFF, 0xEB, 0xEE};

double number(const QVariantMap &map, const QString &key, double fallback = 0)
{
    bool ok = false;
    const double value = map.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Bundles what the cell builders need so that calls stay short. It is filled by position as
// document, faces, label, so the order of the fields matters.
struct ReturnReceipt
{
    // The document and the faces are references to objects owned outside the struct, which must
    // outlive it; only the currency label is a copy of its own.
    const pdfdoc::ReturnReceiptDocument &doc;
    const Faces &f;
    QString currencyLabel;

    Qt::LayoutDirection dir() const { return f.direction(); }
    // Finds the key's row, picks the slot for the receipt's language and passes it through the
    // localized preparation step. The result is ready to draw, which is why labeledCell uses its
    // label as it comes.
    QString t(const QString &key) const
    {
        return PdfUnicodeService::prepareLocalized(kit::pick(lookup(returnLabels(), key), f.language()), f.code());
    }
    // Returns a field of the return row as prepared text. A missing key gives an invalid variant,
    // whose string is empty, so callers can test the result with isEmpty().
    QString value(const QString &key) const { return PdfUnicodeService::prepare(doc.returnRow.value(key).toString()); }

    // Text direction follows the content while alignment follows the document: a Latin supplier
    // name on a right-to-left receipt is laid out left to right yet sits at the right edge.
    // Passing an alignment overrides only that second choice, as the centred identity strip does.
    ElementPtr cell(const QString &text, bool strong = false, std::optional<Qt::Alignment> alignment = std::nullopt) const
    {
        const QString prepared = PdfUnicodeService::prepare(text);
        const bool rtl = PdfUnicodeService::containsRtlScript(prepared);
        const Qt::Alignment align = alignment.value_or(f.rtl() ? Qt::AlignRight : Qt::AlignLeft);
        return box(faceText(f, strong ? f.set().bold : f.set().base, prepared,
                            rtl ? Qt::RightToLeft : Qt::LeftToRight, Run{.size = 7.2, .alignment = align}),
                   BoxStyle{.padding = {5, 6, 5, 6}});
    }

    // Puts a label and its value on one row, the label taking the free width so the value is
    // pushed to the far end. The label must already be prepared, as t() returns it; the value is
    // prepared here.
    ElementPtr labeledCell(const QString &label, const QString &valueText, QColor ink = color::navy,
                           bool strong = false) const
    {
        const QString prepared = PdfUnicodeService::prepare(valueText);
        const bool rtl = PdfUnicodeService::containsRtlScript(prepared);
        // The value's own script picks the font as well as the direction. Right-to-left text uses
        // the document's face, and the rest, such as amounts, uses the Latin face, so a number
        // looks the same on receipts in different languages.
        ElementPtr valueRun = rtl ? faceText(f, strong ? f.set().bold : f.set().base, prepared, Qt::RightToLeft,
                                             Run{.size = 7.2, .color = ink, .alignment = Qt::AlignRight})
                                  : faceText(f, strong ? f.set().latinBold : f.set().latin, prepared, Qt::LeftToRight,
                                             Run{.size = 7.2, .color = ink, .alignment = Qt::AlignLeft});
        return box(row(dir(), {withFlex(faceText(f, strong ? f.set().bold : f.set().base, label, dir(),
                                                 Run{.size = 7.2, .color = ink})),
                               gap(7), valueRun},
                       0, Align::center),
                   BoxStyle{.padding = {5, 6, 5, 6}});
    }

    // Shows the quantity followed by its unit, for example a number, a gap of 3 and then the unit.
    // The order is fixed left to right in every language, and an empty unit adds neither the gap
    // nor a text element.
    ElementPtr quantityCell(double qty, const QString &unitLabel) const
    {
        std::vector<ElementPtr> parts{latinText(f, format::money(qty), Run{.size = 7.2})};
        const QString unit = PdfUnicodeService::prepare(unitLabel);
        if (!unit.isEmpty()) {
            parts.push_back(gap(3));
            parts.push_back(scriptText(f, unit, Run{.size = 7.2}));
        }
        auto line = std::make_shared<Row>(std::move(parts), Qt::LeftToRight, 0, Align::end);
        // The row is narrowed to its content so that the surrounding column can centre number and
        // unit as one group.
        line->shrinkWrap = true;
        return box(column(Qt::LeftToRight, {line}, Align::center), BoxStyle{.padding = {5, 6, 5, 6}});
    }

    // One line of the totals box: label on the flexible side, amount with the receipt's currency
    // label at the other end. The strong form changes size, ink and weight together, and label and
    // amount share the same size and ink.
    ElementPtr summaryLine(const QString &label, double amount, bool strong = false) const
    {
        const double size = strong ? 8.8 : 7.7;
        const QColor ink = strong ? color::navy : color::slate;
        return box(row(dir(),
                       {withFlex(scriptText(f, label, Run{.size = size, .color = ink, .bold = strong})), gap(10),
                        invoice::moneyRun(f, format::money(amount), currencyLabel, size, strong, ink)},
                       0, Align::center),
                   BoxStyle{.padding = {0, 2.5, 0, 2.5}});
    }
};

} // namespace

// Lays the receipt out in reading order, since blocks appear in the order they are added. Values
// used in several places, such as the void flag, rate and currency label, are settled first so the
// sections cannot disagree about them.
QByteArray PdfService::buildSupplierReturnReceipt(const pdfdoc::ReturnReceiptDocument &doc)
{
    // The assets own the faces that f, the helper struct and the footer callback refer to, so this
    // local has to live until render() returns.
    const invoice::Assets assets = invoice::loadAssets(doc.language);
    const Faces &f = assets.faces;
    const QVariantMap &ret = doc.returnRow;
    // Only a value that converts to exactly 1 counts as voided; a missing field converts to 0 and
    // leaves the receipt active.
    const bool voided = ret.value(QStringLiteral("is_voided")).toInt() == 1;
    // The default applies only when the key is absent. A currency that is present but empty still
    // goes through normalizeCurrency.
    const QString currency = ret.contains(QStringLiteral("currency"))
                                 ? format::normalizeCurrency(ret.value(QStringLiteral("currency")).toString())
                                 : QStringLiteral("IQD");
    // The rate multiplies the amount further down, so it must be a positive number. Missing or
    // unreadable input becomes 1 in number(), and zero or a negative rate becomes 1 in the check
    // that follows; 1500 passes unchanged.
    double rate = number(ret, QStringLiteral("exchange_rate"), 1);
    if (!(rate > 0))
        rate = 1;
    const ReturnReceipt r{doc, f, _pdfCurrencyLabel(currency, doc.language)};
    // A shop logo that cannot be obtained leaves the optional empty, and the brand logo takes its
    // place, so the header box has an image to show either way.
    const QImage logo = shopLogo(doc.businessLogo).value_or(assets.brandLogo);
    const QString shopName = PdfUnicodeService::prepare(doc.shopName);
    const QString address = PdfUnicodeService::prepare(doc.businessAddress);

    Document document(QMarginsF(30, 30, 30, 30));
    document.setTitle(QStringLiteral("Supplier Return ") + r.value(QStringLiteral("return_no")));
    document.setAuthor(doc.shopName);
    document.setCreator(doc.shopName);
    document.setBackground(paperBackground);
    const QString phone = doc.businessPhone.trimmed();
    const QString email = doc.businessPublicEmail.trimmed();
    // The footer is a callback because the page count is not known while blocks are being added.
    // The texts are captured by value, but the faces by reference. Phone and email were trimmed
    // beforehand, so a blank one adds no lone bullet.
    document.setFooter(
        [&f, shopName, phone, email](int page, int count) {
            const Run run{.size = 6, .color = color::slate};
            std::vector<ElementPtr> items;
            if (!shopName.isEmpty())
                items.push_back(scriptText(f, shopName, run));
            if (!phone.isEmpty())
                items.push_back(latinText(f, QStringLiteral("• ") + phone, run));
            if (!email.isEmpty())
                items.push_back(latinText(f, QStringLiteral("• ") + email, run));
            // Page numbers arrive counted from zero, hence the added 1: page 0 of 3 prints as "1 /
            // 3". The counter stays left to right so the two numbers do not swap on right-to-left
            // receipts.
            auto counter = plainText(f.font(f.set().latin, 6), QStringLiteral("%1 / %2").arg(page + 1).arg(count),
                                     color::slate, Qt::LeftToRight);
            return box(row(f.direction(), {withFlex(std::make_shared<Wrap>(std::move(items), f.direction(), 4, 1)),
                                           gap(8), counter},
                           0, Align::center),
                       BoxStyle{.padding = {0, 6, 0, 0}});
        },
        false);

    // Header row.
    auto logoBox = box(centered(std::make_shared<Image>(logo, 46, 46)),
                       BoxStyle{.fill = color::white, .border = color::line, .borderWidth = 1, .radius = 12,
                                .padding = Insets::all(5), .height = 56});
    // The width matches the box height of 56, which is the 46 image plus 5 of padding on both
    // sides, so the frame stays square.
    logoBox->fixedWidth = 56;
    // The lines beside the logo are collected first because the address is optional. The vector is
    // moved into the header row below, so further lines have to be added before that point.
    std::vector<ElementPtr> title{faceText(f, f.set().bold, shopName, PdfUnicodeService::directionFor(shopName),
                                           Run{.size = 16, .alignment = f.rtl() ? Qt::AlignRight : Qt::AlignLeft}),
                                  faceText(f, f.set().bold, r.t(QStringLiteral("Document title")), r.dir(),
                                           Run{.size = 10, .color = color::gold})};
    if (!address.isEmpty())
        title.push_back(faceText(f, f.set().base, address, PdfUnicodeService::directionFor(address),
                                 Run{.size = 6.5, .color = color::slate, .alignment = f.rtl() ? Qt::AlignRight : Qt::AlignLeft}));
    const QColor statusInk = voided ? color::red : color::green;
    auto status = box(faceText(f, f.set().bold, r.t(voided ? QStringLiteral("Status, voided") : QStringLiteral("Status, active")),
                               r.dir(), Run{.size = 9, .color = statusInk}),
                      BoxStyle{.fill = voided ? voidFill : QColor(0xE8, 0xF5, 0xE9), .border = statusInk, .borderWidth = 1,
                               .radius = 8, .padding = {10, 7, 10, 7}});
    document.add(row(r.dir(), {logoBox, gap(12), withFlex(column(r.dir(), std::move(title), Align::stretch)), status}));
    document.add(vgap(14));

    // Identity strip.
    auto identityColumn = [&](const QString &caption, const QString &value) {
        return withFlex(column(r.dir(), {r.cell(caption, false, Qt::AlignHCenter), r.cell(value, true, Qt::AlignHCenter)}));
    };
    // Keeps what stands before the first "T" and so drops the time of day. A value without a "T"
    // passes through whole.
    const QString date = r.value(QStringLiteral("date")).section(QLatin1Char('T'), 0, 0);
    document.add(box(row(r.dir(), {identityColumn(r.t(QStringLiteral("Return no.")), r.value(QStringLiteral("return_no"))),
                                   identityColumn(r.t(QStringLiteral("Supplier")), r.value(QStringLiteral("supplier_name"))),
                                   identityColumn(r.t(QStringLiteral("Purchase receipt")), r.value(QStringLiteral("purchase_no"))),
                                   identityColumn(r.t(QStringLiteral("Date")), date)}),
                     BoxStyle{.fill = color::mist, .radius = 10, .padding = Insets::all(11)}));
    document.add(vgap(7));
    // The rate shown here is the checked one, so a return without a usable rate displays 1, the
    // same figure the reference value is worked out with.
    document.add(box(row(r.dir(), {withFlex(r.labeledCell(r.t(QStringLiteral("Return currency")), r.currencyLabel,
                                                          color::navy, true)),
                                   withFlex(r.labeledCell(r.t(QStringLiteral("Historical rate")), format::money(rate)))}),
                     BoxStyle{.fill = color::cream, .border = color::gold, .borderWidth = 0.6, .radius = 9,
                              .padding = {11, 8, 11, 8}}));
    document.add(vgap(12));

    // Line table.
    auto table = std::make_shared<Table>(std::vector<TableColumn>{{1, 24}, {3}, {1.1}, {1.4}, {1.5}},
                                         TableGrid::uniform(color::line, 0.6));
    auto caption = [&](const QString &text) {
        return box(faceText(f, f.set().bold, text, r.dir(), Run{.size = 7, .color = color::white}),
                   BoxStyle{.padding = Insets::all(6)});
    };
    table->addRow({caption(QStringLiteral("#")), caption(r.t(QStringLiteral("Column Product"))),
                   caption(r.t(QStringLiteral("Column Qty"))), caption(r.t(QStringLiteral("Column Price"))),
                   caption(r.t(QStringLiteral("Column Total")))},
                  color::navy);
    int index = 0;
    // Item numbers are this loop's own count, starting at 1, and not a stored field. Numeric
    // fields that are missing print as a formatted 0.
    for (const QVariantMap &line : doc.lines) {
        ++index;
        std::vector<ElementPtr> product;
        // The thumbnail is optional. When no image comes back, the product name has the whole cell
        // to itself.
        if (auto image = _dataUriLogo(line.value(QStringLiteral("image_path")).toString())) {
            auto thumb = box(centered(std::make_shared<Image>(*image, 20, 20)),
                             BoxStyle{.border = color::line, .borderWidth = 1, .radius = 4.5, .padding = Insets::all(2),
                                      .height = 24});
            // The image of 20 plus 2 of padding on both sides gives 24, equal to the box height.
            thumb->fixedWidth = 24;
            // Its margin stands on its right side in either direction.
            if (f.rtl()) {
                // In a right-to-left row the first child lands at the right edge, so the gap goes
                // in before the thumbnail here and after it in the other direction.
                product.push_back(gap(5));
                product.push_back(thumb);
            } else {
                product.push_back(thumb);
                product.push_back(gap(5));
            }
        }
        product.push_back(withFlex(r.cell(line.value(QStringLiteral("product_name")).toString(), true)));
        table->addRow({r.cell(QString::number(index), false, Qt::AlignHCenter),
                       box(row(r.dir(), std::move(product), 0, Align::center), BoxStyle{.padding = Insets::all(3)}),
                       r.quantityCell(number(line, QStringLiteral("qty")), line.value(QStringLiteral("unit_label")).toString()),
                       invoice::moneyCell(f, format::money(number(line, QStringLiteral("unit_cost"))), r.currencyLabel),
                       invoice::moneyCell(f, format::money(number(line, QStringLiteral("total"))), r.currencyLabel, 1, true)},
                      color::white);
    }
    document.add(table);
    document.add(vgap(12));

    // Totals box at the reading end. The store keeps a return's money in its purchase's currency;
    // the reference value is the amount in base money at the return's rate.
    const double amount = number(ret, QStringLiteral("amount"));
    // Total, credit and refund are printed as stored and are not calculated from one another. Only
    // the reference value is computed: an amount of 20 at a rate of 1500 passes 30000 on for
    // formatting, and with the fallback rate of 1 it equals the amount.
    auto totals = box(column(r.dir(), {r.summaryLine(r.t(QStringLiteral("Return total")), amount, true),
                                       r.summaryLine(r.t(QStringLiteral("Payable credit")),
                                                     number(ret, QStringLiteral("payable_credit_amount"))),
                                       r.summaryLine(r.t(QStringLiteral("Cash refund")),
                                                     number(ret, QStringLiteral("cash_refund_amount"))),
                                       r.labeledCell(r.t(QStringLiteral("Reference value")),
                                                     format::localizedDualMoney(amount * rate, doc.usdRate, invoice_language::code(doc.language),
                                                                          doc.tomanPerUsd, QStringLiteral("  •  ")))}),
                      BoxStyle{.fill = color::cream, .border = color::gold, .borderWidth = 1, .radius = 10,
                               .padding = Insets::all(11)});
    totals->fixedWidth = 250;
    document.add(column(r.dir(), {totals}, Align::end));
    document.add(vgap(10));
    document.add(r.labeledCell(r.t(QStringLiteral("Reason")), r.value(QStringLiteral("reason"))));
    // The reason row above is printed even when empty, whereas the note gets a row only if it has
    // text.
    const QString note = r.value(QStringLiteral("note"));
    if (!note.isEmpty())
        document.add(r.labeledCell(r.t(QStringLiteral("Note")), note));
    if (voided) {
        document.add(vgap(8));
        // Joins the reason, the time and the person with bullets, turning the "T" inside the
        // timestamp into a space. The separators are fixed, so an empty field still leaves its
        // bullet in place.
        const QString details = r.value(QStringLiteral("void_reason")) + QStringLiteral(" • ")
                              + r.value(QStringLiteral("voided_at")).replace(QLatin1Char('T'), QLatin1Char(' '))
                              + QStringLiteral(" • ") + r.value(QStringLiteral("void_actor"));
        document.add(box(r.labeledCell(r.t(QStringLiteral("Void reason")), details, color::red, true),
                         BoxStyle{.fill = voidFill, .border = color::red, .borderWidth = 1, .radius = 8,
                                  .padding = Insets::all(10)}));
    }
    // Rendering happens while the assets and the document data are still in scope, which the
    // footer callback depends on.
    return document.render();
}
