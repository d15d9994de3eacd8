/*
 * Lays out the supplier purchase receipt as a PDF and gathers the fields its verification code is
 * made from. buildSupplierPurchaseReceipt() loads faces and logo, works out the balance and the
 * supplier's name, sets up page and footer, then adds the blocks from top to bottom and renders
 * them. Label texts pass through Receipt::pick(), which joins the label table, the document
 * language and the text preparation. Stored totals print as they stand, while the balance and the
 * line totals are calculated here. The loaded assets must live until render() returns, because the
 * footer callback refers to their faces.
 */
#include "services/pdf/invoice_blocks.h"

#include "core/money.h"
#include "core/format/format.h"
#include "services/pdf/pdf_unicode_service.h"

using namespace pdf;
using namespace pdf::kit;

namespace {

// The keys are matched as plain text through Receipt::pick(), so a key changed here has to change
// where it is asked for as well. The texts of a row begin with Kurdish, Arabic, Persian and
// English; the position alone carries the language, so a new row must keep that order.
const LiteralTable &purchaseLabels()
{
    static const LiteralTable table = {
        {QStringLiteral("title (header band)"), {QStringLiteral("وەسلی کڕین لە فرۆشیار"), QStringLiteral("فاتورة شراء من المورّد"), QStringLiteral("فاکتور خرید از تأمینکننده"), QStringLiteral("SUPPLIER PURCHASE RECEIPT"), QStringLiteral("")}},
        {QStringLiteral("supplier caption"), {QStringLiteral("فرۆشیار / دابینکەر"), QStringLiteral("المورّد"), QStringLiteral("تأمینکننده"), QStringLiteral("SUPPLIER"), QStringLiteral("")}},
        {QStringLiteral("phone label"), {QStringLiteral("تەلەفۆن"), QStringLiteral("الهاتف"), QStringLiteral("تلفن"), QStringLiteral("Phone"), QStringLiteral("")}},
        {QStringLiteral("address label"), {QStringLiteral("ناونیشان"), QStringLiteral("العنوان"), QStringLiteral("آدرس"), QStringLiteral("Address"), QStringLiteral("")}},
        {QStringLiteral("payment method caption"), {QStringLiteral("شێوازی پارەدان"), QStringLiteral("طريقة الدفع"), QStringLiteral("روش پرداخت"), QStringLiteral("Payment method"), QStringLiteral("")}},
        {QStringLiteral("total tile"), {QStringLiteral("کۆی گشتی"), QStringLiteral("الإجمالي"), QStringLiteral("جمع کل"), QStringLiteral("Total"), QStringLiteral("")}},
        {QStringLiteral("paid tile"), {QStringLiteral("پارەدراو"), QStringLiteral("المدفوع"), QStringLiteral("پرداختشده"), QStringLiteral("Paid"), QStringLiteral("")}},
        {QStringLiteral("due tile"), {QStringLiteral("ماوە / قەرز"), QStringLiteral("المتبقي"), QStringLiteral("مانده"), QStringLiteral("Due"), QStringLiteral("")}},
        {QStringLiteral("section title"), {QStringLiteral("وردەکاری کاڵاکان"), QStringLiteral("تفاصيل المواد"), QStringLiteral("جزئیات کالاها"), QStringLiteral("PURCHASE ITEMS"), QStringLiteral("")}},
        {QStringLiteral("item column"), {QStringLiteral("کالا"), QStringLiteral("المادة"), QStringLiteral("کالا"), QStringLiteral("Item"), QStringLiteral("")}},
        {QStringLiteral("quantity column"), turkishFrom({QStringLiteral("بر"), QStringLiteral("الكمية"), QStringLiteral("تعداد"), QStringLiteral("Qty"), QStringLiteral("")}, QStringLiteral("بڕ [quantity]"))},
        {QStringLiteral("unit cost column"), {QStringLiteral("نرخی کرین"), QStringLiteral("سعر الشراء"), QStringLiteral("قیمت خرید"), QStringLiteral("Unit cost"), QStringLiteral("")}},
        {QStringLiteral("line total column"), {QStringLiteral("کۆ"), QStringLiteral("المجموع"), QStringLiteral("جمع"), QStringLiteral("Total"), QStringLiteral("")}},
        {QStringLiteral("subtotal line"), {QStringLiteral("کۆی ناوەراست"), QStringLiteral("المجموع الفرعي"), QStringLiteral("جمع جزء"), QStringLiteral("Subtotal"), QStringLiteral("")}},
        {QStringLiteral("discount line"), {QStringLiteral("داشکاندن"), QStringLiteral("الخصم"), QStringLiteral("تخفیف"), QStringLiteral("Discount"), QStringLiteral("")}},
        {QStringLiteral("tax line"), {QStringLiteral("باج"), QStringLiteral("الضريبة"), QStringLiteral("مالیات"), QStringLiteral("Tax"), QStringLiteral("")}},
        {QStringLiteral("grand total line"), {QStringLiteral("کۆی گشتی"), QStringLiteral("الإجمالي"), QStringLiteral("جمع کل"), QStringLiteral("Grand total"), QStringLiteral("")}},
        {QStringLiteral("balance line"), {QStringLiteral("ماوە / قەرز"), QStringLiteral("المتبقي"), QStringLiteral("مانده"), QStringLiteral("Balance due"), QStringLiteral("")}},
        {QStringLiteral("footer document label"), {QStringLiteral("وەسلی کرین"), QStringLiteral("فاتورة شراء"), QStringLiteral("فاکتور خرید"), QStringLiteral("PURCHASE RECEIPT"), QStringLiteral("")}},
    };
    return table;
}

// Bundles what the small builders below need. It owns just the currency label; doc and f are
// references, so a Receipt must not outlive the document data and the assets it was made from.
struct Receipt
{
    const pdfdoc::PurchaseReceiptDocument &doc;
    const Faces &f;
    QString currencyLabel;

    Qt::LayoutDirection dir() const { return f.direction(); }
    // Takes the row's text for the language of the faces, then prepares it with the code of those
    // same faces, so a Kurdish label gets the Kurdish letter forms even where the table is typed
    // with the Arabic ones.
    QString pick(const QString &key) const
    {
        return PdfUnicodeService::prepareLocalized(kit::pick(lookup(purchaseLabels(), key), f.language()), f.code());
    }
    // Purchase amounts are kept in the purchase's own currency and print as stored.
    static QString amount(double value) { return format::money(value); }
};

// The value arrives as finished text so that the caller can put a sign before it, as the discount
// line does. The strong flag switches size, ink and weight together, whereas valueColor recolours
// the amount alone and leaves the label's ink as it is.
ElementPtr summaryLine(const Receipt &r, const QString &label, const QString &value, bool strong = false,
                       std::optional<QColor> valueColor = std::nullopt)
{
    const double size = strong ? 8.8 : 7.7;
    const QColor labelColor = strong ? color::navy : color::slate;
    // The label takes the free width, which pushes the amount to the far end of the row and keeps
    // the amounts of successive lines under one another.
    auto content = row(r.dir(),
                       {withFlex(scriptText(r.f, label, Run{.size = size, .color = labelColor, .bold = strong})), gap(10),
                        invoice::moneyRun(r.f, value, r.currencyLabel, size, strong, valueColor.value_or(labelColor))},
                       0, Align::center);
    return box(content, BoxStyle{.padding = {0, 2.5, 0, 2.5}});
}

// The tile comes back already wrapped in withFlex, so it belongs directly in a row, where tiles
// built this way share the width evenly.
ElementPtr metric(const Receipt &r, const QString &caption, double value, QColor ink)
{
    auto content = column(r.dir(),
                          {documentText(r.f, caption, Run{.size = 6.5, .color = color::slate, .bold = true}), vgap(2),
                           invoice::moneyRun(r.f, Receipt::amount(value), r.currencyLabel, 9.2, true, ink)},
                          Align::start);
    return withFlex(box(content, BoxStyle{.fill = color::white,
                                          .border = color::line,
                                          .borderWidth = 0.6,
                                          .radius = 9,
                                          .padding = {9, 8, 9, 8}}));
}

} // namespace

// These fields decide the verification code in the footer. The code is a hash of their JSON, so
// renaming a key, adding a field or formatting a number differently gives the same purchase
// another code. Note, payment method, unit labels and item descriptions are not among them, so
// editing those leaves the code unchanged. The balance is not listed either, as it follows from
// total and paid.
core::JsonValue PdfService::purchaseVerificationFields(const pdfdoc::PurchaseReceiptDocument &doc)
{
    const auto &p = doc.purchase;
    core::JsonValue items = core::JsonValue::array();
    // Lines are appended in document order, so the same items in another order give another code.
    // A product without an id still gets the "id" key, with a default JsonValue in it, which keeps
    // the shape of each entry the same.
    for (const auto &line : doc.items) {
        items.append(core::JsonValue::object({
            {QStringLiteral("id"), line.product.id ? core::JsonValue(*line.product.id) : core::JsonValue()},
            {QStringLiteral("name"), line.product.name},
            {QStringLiteral("qty"), fixed4(line.qty)},
            {QStringLiteral("unit_cost"), fixed4(line.unitCost)},
        }));
    }
    // The date is cut to its first ten characters, the day part of an ISO stamp such as
    // 2024-03-05T14:30, so the time of day does not affect the code; an invalid date goes in as an
    // empty string. The supplier is the name stored on the purchase, so a different name on the
    // supplier record does not affect it either.
    return core::JsonValue::object({
        {QStringLiteral("type"), QStringLiteral("purchase")},
        {QStringLiteral("number"), p.referenceNo.trimmed()},
        {QStringLiteral("date"), p.date.isValid() ? isoDateTime(p.date).left(10) : QString()},
        {QStringLiteral("supplier"), p.supplierName},
        {QStringLiteral("currency"), format::normalizeCurrency(p.currency)},
        {QStringLiteral("subtotal"), fixed4(p.subtotal)},
        {QStringLiteral("discount"), fixed4(p.discount)},
        {QStringLiteral("tax"), fixed4(p.tax)},
        {QStringLiteral("total"), fixed4(p.total)},
        {QStringLiteral("paid"), fixed4(p.paid)},
        {QStringLiteral("items"), items},
    });
}

QByteArray PdfService::buildSupplierPurchaseReceipt(const pdfdoc::PurchaseReceiptDocument &doc)
{
    const invoice::Assets assets = invoice::loadAssets(doc.language);
    const Faces &f = assets.faces;
    // The shop's own logo comes first; the brand logo from the assets stands in when shopLogo()
    // yields none.
    const QImage logo = shopLogo(doc.business.logoDataUri).value_or(assets.brandLogo);
    const InvoiceText labels(doc.language, false);
    const Receipt r{doc, f, _pdfCurrencyLabel(doc.purchase.currency, doc.language)};
    const auto &p = doc.purchase;
    // An overpayment shows as nothing due rather than as a negative balance: total 100 and paid
    // 120 give 0, while paid 60 gives 40.
    const double due = std::max(0.0, p.total - p.paid);
    // Decided once for both places that show the balance, the due tile and the balance line, so
    // that their colours agree. It relies on core::isOwing() instead of its own comparison with
    // zero.
    const bool settled = !core::isOwing(due);
    // The supplier record's name is preferred, but one that is missing or blank gives way to the
    // name stored on the purchase.
    const QString supplierName = PdfUnicodeService::prepare(partyName(
        doc.supplier && !doc.supplier->name.trimmed().isEmpty() ? doc.supplier->name : p.supplierName, doc.language));

    // QMarginsF takes left, top, right and bottom, so the 92 is the bottom margin, which leaves
    // room for the footer.
    Document document(QMarginsF(28, 28, 28, 92));
    document.setTitle(QStringLiteral("Supplier Purchase ") + p.referenceNo);
    document.setAuthor(doc.business.shopName);
    document.setCreator(doc.business.shopName);
    document.setBackground(paperBackground);
    // Put together once, before any page exists, so the verification hash and the partner logos
    // are worked out a single time however many pages follow. The callback below keeps its own
    // copy and adds the page number and count.
    const invoice::FooterInput footer{doc.business.address, doc.business.phone, doc.business.publicEmail,
                                      p.referenceNo, invoice::dataUriLogos(doc.business.partnerLogos),
                                      doc.business.shopName,
                                      _parseSocialEntries(doc.business.socialLine, doc.business.website),
                                      _verificationCode(purchaseVerificationFields(doc)),
                                      r.pick(QStringLiteral("footer document label"))};
    document.setFooter([&f, labels, footer](int page, int count) { return invoice::footer(f, labels, footer, page, count); },
                       true);

    // Header band.
    auto logoTile = box(centered(std::make_shared<Image>(logo, 38, 38)),
                        BoxStyle{.fill = color::white, .radius = 12, .padding = Insets::all(5), .height = 48});
    // Makes the tile square: the 38 wide image plus 5 of padding on both sides is 48, the same as
    // the height. A change to one of these numbers needs the others adjusted.
    logoTile->fixedWidth = 48;
    auto identity = column(r.dir(),
                           {scriptText(f, doc.business.shopName, Run{.size = 15, .color = color::white, .bold = true}),
                            vgap(2),
                            documentText(f, r.pick(QStringLiteral("title (header band)")),
                                         Run{.size = 8, .color = color::gold, .bold = true})},
                           Align::start);
    auto reference = column(r.dir(),
                            {latinText(f, p.referenceNo, Run{.size = 10, .color = color::white, .bold = true}), vgap(3),
                             latinText(f, p.date.isValid() ? format::dateText(p.date) : QStringLiteral("-"),
                                       Run{.size = 7.2, .color = color::pale})},
                            Align::end);
    // The identity column takes the width that logo and reference leave over, which keeps the
    // reference number and date at the far end even when the shop name is short.
    document.add(box(row(r.dir(), {logoTile, gap(12), withFlex(identity), reference}, 0, Align::center),
                     BoxStyle{.fill = color::navy, .radius = 16, .padding = Insets::all(14)}));
    document.add(vgap(10));

    // Supplier box.
    std::vector<ElementPtr> supplierSide{
        documentText(f, r.pick(QStringLiteral("supplier caption")), Run{.size = 6.5, .color = color::slate, .bold = true}),
        vgap(4), scriptText(f, supplierName, Run{.size = 11, .bold = true}), vgap(5)};
    // The header's meta lines, in a dark ink: pale text would vanish on the white box.
    if (doc.supplier && !doc.supplier->phone.trimmed().isEmpty())
        supplierSide.push_back(invoice::headerMetaLine(f, r.pick(QStringLiteral("phone label")),
                                                       doc.supplier->phone.trimmed(), 1.1, color::inkBlue));
    // The gap is added together with the address, so a supplier without one leaves no loose space
    // at the foot of the column.
    if (doc.supplier && !doc.supplier->address.trimmed().isEmpty()) {
        supplierSide.push_back(vgap(2));
        supplierSide.push_back(invoice::headerMetaLine(f, r.pick(QStringLiteral("address label")),
                                                       doc.supplier->address.trimmed(), 1.1, color::inkBlue));
    }
    std::vector<ElementPtr> paymentSide{
        faceText(f, f.set().base, r.pick(QStringLiteral("payment method caption")), r.dir(),
                 Run{.size = 6.3, .color = color::slate}),
        vgap(2), scriptText(f, labels.localizePaymentMethod(p.paymentMethod), Run{.size = 8, .bold = true})};
    // Prepared before the test for emptiness, so a note made of nothing but blanks or invisible
    // controls adds neither a gap nor an empty line.
    const QString note = PdfUnicodeService::prepare(p.note);
    if (!note.isEmpty()) {
        paymentSide.push_back(vgap(5));
        paymentSide.push_back(scriptText(f, note, Run{.size = 6.7, .color = color::slate, .maxLines = 2}));
    }
    auto paymentColumn = column(r.dir(), std::move(paymentSide), Align::end);
    // Of a fixed width, so that a long note wraps onto its two lines instead of taking the
    // supplier's room.
    paymentColumn->fixedWidth = 170;
    // The supplier column gets what remains after the 14 gap and the 170 wide payment column, so a
    // long name or address wraps within that.
    document.add(box(row(r.dir(), {withFlex(column(r.dir(), std::move(supplierSide), Align::start)), gap(14),
                                   paymentColumn}),
                     BoxStyle{.fill = color::white, .border = color::line, .borderWidth = 0.7, .radius = 13,
                              .padding = Insets::all(12)}));
    document.add(vgap(10));

    // Amount tiles.
    document.add(row(r.dir(),
                     {metric(r, r.pick(QStringLiteral("total tile")), p.total, color::navy),
                      metric(r, r.pick(QStringLiteral("paid tile")), p.paid, color::green),
                      metric(r, r.pick(QStringLiteral("due tile")), due, settled ? color::green : color::red)},
                     7));
    document.add(vgap(12));
    document.add(documentText(f, r.pick(QStringLiteral("section title")), Run{.size = 9.5, .bold = true}));
    document.add(vgap(6));

    // Line table.
    TableGrid grid;
    grid.bottom = {color::line, 0.65};
    grid.horizontalInside = {color::line, 0.45};
    // Five columns: number, item, quantity, unit cost and line total. The header row and each item
    // row must supply five cells in this order.
    auto table = std::make_shared<Table>(
        std::vector<TableColumn>{{1, 26}, {5}, {2}, {2}, {2}}, grid);
    auto headerCell = [&](const QString &text) {
        return box(scriptText(f, text, Run{.size = 6.8, .bold = true}), BoxStyle{.padding = {6, 7, 6, 7}});
    };
    table->addRow({headerCell(QStringLiteral("#")), headerCell(r.pick(QStringLiteral("item column"))),
                   headerCell(r.pick(QStringLiteral("quantity column"))),
                   headerCell(r.pick(QStringLiteral("unit cost column"))),
                   headerCell(r.pick(QStringLiteral("line total column")))},
                  color::mist);
    int index = 0;
    // A purchase without items still prints the table with its header row, and the summary follows
    // as usual.
    for (const auto &line : doc.items) {
        ++index;
        std::vector<ElementPtr> item{scriptText(f, line.product.name, Run{.size = 7.6, .bold = true})};
        // Tested after preparing, like the note above, so a description that prepares to nothing
        // adds no second line to the item cell.
        const QString description = PdfUnicodeService::prepare(line.product.description);
        if (!description.isEmpty())
            item.push_back(scriptText(f, description, Run{.size = 6.2, .color = color::slate, .maxLines = 2}));
        // The line total is multiplied out here, as 3 pieces at 2.50 print 7.50. These products
        // are not added up anywhere in this function; the subtotal below is the stored one.
        table->addRow({box(latinText(f, QString::number(index), Run{.size = 7, .color = Qt::black}),
                           BoxStyle{.padding = Insets::all(6)}),
                       box(column(r.dir(), std::move(item)), BoxStyle{.padding = Insets::all(6)}),
                       invoice::quantityCell(f, labels, line.effectiveUnitLabel(), 0.9, line.qty),
                       invoice::moneyCell(f, Receipt::amount(line.unitCost), r.currencyLabel, 0.95),
                       invoice::moneyCell(f, Receipt::amount(line.qty * line.unitCost), r.currencyLabel, 0.95, true)});
    }
    document.add(table);
    document.add(vgap(12));

    // Summary box at the reading end.
    std::vector<ElementPtr> summary{summaryLine(r, r.pick(QStringLiteral("subtotal line")), Receipt::amount(p.subtotal))};
    // A discount of zero gets no line. The stored amount is positive, so the minus sign is put in
    // front as text: 10 is shown as "-" followed by the formatted 10.
    if (p.discount > 0)
        summary.push_back(summaryLine(r, r.pick(QStringLiteral("discount line")),
                                      QStringLiteral("-") + Receipt::amount(p.discount)));
    // Tax is left out in the same way when it is zero, which lets the subtotal stand directly
    // above the gold rule if there is no discount either.
    if (p.tax > 0)
        summary.push_back(summaryLine(r, r.pick(QStringLiteral("tax line")), Receipt::amount(p.tax)));
    summary.push_back(std::make_shared<Bar>(color::gold, 1, std::nullopt, 16));
    summary.push_back(summaryLine(r, r.pick(QStringLiteral("grand total line")), Receipt::amount(p.total), true));
    summary.push_back(summaryLine(r, r.pick(QStringLiteral("balance line")), Receipt::amount(due), true,
                                  settled ? color::green : color::red));
    auto summaryBox = box(column(r.dir(), std::move(summary)),
                          BoxStyle{.fill = color::cream, .border = color::gold, .borderWidth = 0.5, .radius = 10,
                                   .padding = Insets::all(10)});
    // The fixed width gives the flexible labels in the summary lines a definite room to fill and
    // leaves the rest of the page width free. The surrounding column then moves the box to the end
    // side, which is the left in a right-to-left document.
    summaryBox->fixedWidth = 245;
    document.add(column(r.dir(), {summaryBox}, Align::end));
    return document.render();
}
