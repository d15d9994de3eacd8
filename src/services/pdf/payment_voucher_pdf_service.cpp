/*
 * Builds a one-kind-at-a-time voucher PDF, either for money received from a customer or for money
 * paid to a supplier, and shows it in a preview. The two entry points for customers and suppliers
 * fill a VoucherInput and pass it to open, which gets the document language, writes it into the
 * input, calls _build and hands the bytes to PdfService. _build pairs the input with the loaded
 * fonts in a Voucher, which the drawing helpers share for texts, direction and the choice between
 * the two kinds. The verification code in the footer comes from a fixed set of input fields,
 * gathered separately from the layout.
 */
#include "services/pdf/payment_voucher_pdf_service.h"

#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_service.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QPainter>
#include <QPointer>

using namespace pdf;
using namespace pdf::kit;

namespace {

// Label texts by key, each row in the order Kurdish, Arabic, Persian, English, Turkish; a new row
// has to keep that order. Keys are matched by their text, so renaming one means changing its
// callers as well. Keys ending in ", receipt" and ", disbursement" come in pairs, because callers
// hand over both and the voucher kind picks one.
const LiteralTable &voucherLabels()
{
    // The static local is built on the first call and then shared by later calls, so the returned
    // reference stays valid for the whole run.
    static const LiteralTable table = {
        {QStringLiteral("Title, receipt"), {QStringLiteral("سندی وەرگرتنی پارە"), QStringLiteral("سند قبض"), QStringLiteral("رسید دریافت وجه"), QStringLiteral("CASH RECEIPT VOUCHER"), QStringLiteral("TAHSİLAT MAKBUZU")}},
        {QStringLiteral("Title, disbursement"), {QStringLiteral("سندی پارەدان"), QStringLiteral("سند صرف"), QStringLiteral("سند پرداخت"), QStringLiteral("PAYMENT VOUCHER"), QStringLiteral("ÖDEME MAKBUZU")}},
        {QStringLiteral("Direction line, receipt"), {QStringLiteral("لە کڕیار وەرگیرا"), QStringLiteral("استلمنا من العميل"), QStringLiteral("دریافت از مشتری"), QStringLiteral("Received from customer"), QStringLiteral("Müşteriden tahsil edildi")}},
        {QStringLiteral("Direction line, disbursement"), {QStringLiteral("پارەدرا بە فرۆشیار"), QStringLiteral("دفعنا إلى المورد"), QStringLiteral("پرداخت به تأمینکننده"), QStringLiteral("Paid to supplier"), QStringLiteral("Tedarikçiye ödendi")}},
        {QStringLiteral("Voucher amount"), {QStringLiteral("بڕی سند"), QStringLiteral("مبلغ السند"), QStringLiteral("مبلغ سند"), QStringLiteral("Voucher amount"), QStringLiteral("Makbuz tutarı")}},
        {QStringLiteral("Date"), {QStringLiteral("بەروار"), QStringLiteral("التاريخ"), QStringLiteral("تاریخ"), QStringLiteral("Date"), QStringLiteral("Tarih")}},
        {QStringLiteral("Payment method"), {QStringLiteral("شێوازی پارەدان"), QStringLiteral("طريقة الدفع"), QStringLiteral("روش پرداخت"), QStringLiteral("Payment method"), QStringLiteral("Ödeme yöntemi")}},
        {QStringLiteral("Cashbox / wallet"), {QStringLiteral("صندوق / والێت"), QStringLiteral("الصندوق / المحفظة"), QStringLiteral("صندوق / کیف پول"), QStringLiteral("Cashbox / wallet"), QStringLiteral("Kasa / cüzdan")}},
        {QStringLiteral("Reference"), {QStringLiteral("ژمارەی مامەڵە / ڕیفەرەنس"), QStringLiteral("المرجع / رقم العملية"), QStringLiteral("مرجع / شماره تراکنش"), QStringLiteral("Reference / transaction ID"), QStringLiteral("Referans / işlem no")}},
        {QStringLiteral("Section caption"), {QStringLiteral("دابەشکردنی پارە بەسەر وەسڵەکان"), QStringLiteral("توزيع المبلغ على الفواتير"), QStringLiteral("تخصیص مبلغ به فاکتورها"), QStringLiteral("Allocation to source documents"), QStringLiteral("Tutarın belgelere dağılımı")}},
        {QStringLiteral("Column Document"), {QStringLiteral("وەسڵ"), QStringLiteral("الفاتورة"), QStringLiteral("فاکتور"), QStringLiteral("Document"), QStringLiteral("Belge")}},
        {QStringLiteral("Column Details"), {QStringLiteral("وردەکاری"), QStringLiteral("التفاصيل"), QStringLiteral("جزئیات"), QStringLiteral("Details"), QStringLiteral("Açıklama")}},
        {QStringLiteral("Column Amount"), {QStringLiteral("بڕ"), QStringLiteral("المبلغ"), QStringLiteral("مبلغ"), QStringLiteral("Amount"), QStringLiteral("Tutar")}},
        {QStringLiteral("Balance before"), {QStringLiteral("حساب پێش سند"), QStringLiteral("الرصيد قبل السند"), QStringLiteral("مانده قبل از سند"), QStringLiteral("Balance before"), QStringLiteral("Önceki bakiye")}},
        {QStringLiteral("Balance after"), {QStringLiteral("حساب دوای سند"), QStringLiteral("الرصيد بعد السند"), QStringLiteral("مانده پس از سند"), QStringLiteral("Balance after"), QStringLiteral("Sonraki bakiye")}},
        {QStringLiteral("Notes"), {QStringLiteral("تێبینی"), QStringLiteral("ملاحظات"), QStringLiteral("یادداشت"), QStringLiteral("Notes"), QStringLiteral("Notlar")}},
        {QStringLiteral("Signature 1, receipt"), {QStringLiteral("واژووی وەرگر"), QStringLiteral("توقيع المستلم"), QStringLiteral("امضای دریافتکننده"), QStringLiteral("Receiver signature"), QStringLiteral("Tahsil eden imzası")}},
        {QStringLiteral("Signature 1, disbursement"), {QStringLiteral("واژووی وەرگر / فرۆشیار"), QStringLiteral("توقيع المستفيد / المورد"), QStringLiteral("امضای دریافتکننده / تأمینکننده"), QStringLiteral("Payee / supplier signature"), QStringLiteral("Alıcı / tedarikçi imzası")}},
        {QStringLiteral("Signature 2, receipt"), {QStringLiteral("واژووی کڕیار"), QStringLiteral("توقيع العميل"), QStringLiteral("امضای مشتری"), QStringLiteral("Customer signature"), QStringLiteral("Müşteri imzası")}},
        {QStringLiteral("Signature 2, disbursement"), {QStringLiteral("واژووی پارەدەر"), QStringLiteral("توقيع الدافع"), QStringLiteral("امضای پرداختکننده"), QStringLiteral("Payer signature"), QStringLiteral("Ödeyen imzası")}},
        {QStringLiteral("Approved by"), {QStringLiteral("واژووی پەسەندکەر"), QStringLiteral("توقيع المعتمد"), QStringLiteral("امضای تأییدکننده"), QStringLiteral("Approved by"), QStringLiteral("Onaylayan")}},
        {QStringLiteral("Footer label"), {QStringLiteral("سندی ژمێریاری دروستکراوی سیستەم"), QStringLiteral("مستند محاسبي صادر من النظام"), QStringLiteral("سند حسابداری تولیدشده توسط سیستم"), QStringLiteral("System-generated accounting voucher"), QStringLiteral("Sistem tarafından oluşturulan muhasebe belgesi")}},
        {QStringLiteral("Closing statement"),
         {QStringLiteral("ئەم سندە تەنها بۆ ئەو بڕ و وەسڵانەی سەرەوە دروست کراوە و هەر گۆڕانکارییەک دەبێت لە سیستەمەوە بە تۆماری وردبینی جێبەجێ بکرێت."),
          QStringLiteral("هذا السند خاص بالمبلغ والفواتير المبينة أعلاه، وأي تعديل يجب أن يتم من داخل النظام مع سجل تدقيق."),
          QStringLiteral("این سند فقط مربوط به مبلغ و فاکتورهای فوق است و هر اصلاح باید در سیستم همراه با رد حسابرسی انجام شود."),
          QStringLiteral("This voucher applies only to the amount and source documents listed above. Any correction must be performed in the system with an audit trail."),
          QStringLiteral("Bu makbuz yalnızca yukarıdaki tutar ve belgelere aittir. Her düzeltme sistem içinde denetim iziyle yapılmalıdır.")}},
        {QStringLiteral("Preview title, receipt"),
         {QStringLiteral("سندی وەرگرتنی پارە"), QStringLiteral("سند قبض"), QStringLiteral("رسید دریافت وجه"),
          QStringLiteral("Cash Receipt Voucher"), QStringLiteral("Tahsilat Makbuzu")}},
        {QStringLiteral("Preview title, disbursement"),
         {QStringLiteral("سندی پارەدان"), QStringLiteral("سند صرف"), QStringLiteral("سند پرداخت"),
          QStringLiteral("Payment Voucher"), QStringLiteral("Ödeme Makbuzu")}},
    };
    return table;
}

// Shared greys and the red of the page: hairline for thin rules and borders, cellFill for info
// cells, the note box and every second table row, voucherRed for a paid-out amount and the balance
// before.
const QColor hairline{0xE1, 0xE6, 0xED};
const QColor cellFill{0xF5, 0xF7, 0xFA};
const QColor voucherRed{0xB4, 0x47, 0x47};

// Bundles the input with the fonts of the chosen language. Both members are references, so copying
// a Voucher, as the header and footer callbacks do, copies no data, and the input and the Faces
// must outlive each copy.
struct Voucher
{
    const VoucherInput &in;
    const Faces &f;

    bool receipt() const { return in.kind == VoucherKind::receipt; }
    Qt::LayoutDirection dir() const { return f.direction(); }
    // Finds the row of the key, picks the text of the document language and runs it through
    // prepareLocalized, so the result is meant for drawing on the page.
    QString l(const QString &key) const
    {
        return PdfUnicodeService::prepareLocalized(kit::pick(lookup(voucherLabels(), key), f.language()), f.code());
    }
    // Takes the key of each kind and looks up the one that fits this voucher, which spares callers
    // their own test of receipt().
    QString l(const QString &receiptKey, const QString &disbursementKey) const
    {
        return l(receipt() ? receiptKey : disbursementKey);
    }
    // Captions, addresses, notes and stored words go through scriptText; numbers, money, phones,
    // dates, codes and the shop name go through latinText by way of valueText. A new field has to
    // be put on the matching side.
    ElementPtr labelText(const QString &text, Run run) const { return scriptText(f, text, run); }
    ElementPtr valueText(const QString &text, Run run) const { return latinText(f, text, run); }
    // Puts the normalized currency after the amount. The currency is a parameter because one
    // voucher can show several: that of the paid amount, of the balances and of each allocation.
    static QString money(double amount, const QString &currency)
    {
        return format::money(amount) + QLatin1Char(' ') + format::normalizeCurrency(currency);
    }
    // A bordered cell with a small caption above its value. The flex wrapper lets several cells
    // placed in one row divide its width between them.
    ElementPtr infoCell(const QString &caption, ElementPtr value) const
    {
        return withFlex(box(column(dir(), {labelText(caption, Run{.size = 6.6, .color = color::slate}), vgap(3), value},
                                   Align::start),
                            BoxStyle{.fill = cellFill, .border = hairline, .borderWidth = 0.6, .radius = 6,
                                     .padding = Insets::all(8)}));
    }
};

// Paints the page ground first, since each later strip is drawn over it. From the top edge come 7
// units of gold and then 2 of navy, so the second strip starts at 7 and ends at 9; a navy strip of
// 4 closes the bottom. The two side lines stand 18 units in from the edges, inside the side
// margins of 30 that _build sets, so they stay clear of the content.
void voucherPaperBackground(QPainter &painter, const QRectF &page)
{
    painter.fillRect(page, QColor(0xFD, 0xFD, 0xFE));
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), 7), color::gold);
    painter.fillRect(QRectF(page.left(), page.top() + 7, page.width(), 2), color::navy);
    painter.fillRect(QRectF(page.left(), page.bottom() - 4, page.width(), 4), color::navy);
    painter.setPen(QPen(hairline, 0.55));
    painter.drawLine(QPointF(page.left() + 18, page.top() + 38), QPointF(page.left() + 18, page.bottom() - 38));
    painter.drawLine(QPointF(page.right() - 18, page.top() + 38), QPointF(page.right() - 18, page.bottom() - 38));
}

// Lays out the navy band from optional logo, business details and title badge. The logo box is 50
// wide, the badge 118 and the two gaps 12 each, 192 in all; the flexible business column takes
// what is left. Without a logo its gap goes too, so the fixed part drops to 130.
ElementPtr header(const Voucher &v, const std::optional<QImage> &logo)
{
    std::vector<ElementPtr> parts;
    if (logo) {
        // The padding of 5 on each side of the 50 by 50 box leaves exactly 40 by 40 for the image,
        // so the three sizes have to change together.
        auto logoBox = box(centered(std::make_shared<Image>(*logo, 40, 40)),
                           BoxStyle{.fill = color::white, .border = color::gold, .borderWidth = 1.2, .radius = 11,
                                    .padding = Insets::all(5), .height = 50});
        logoBox->fixedWidth = 50;
        parts.push_back(logoBox);
        parts.push_back(gap(12));
    }
    const auto &b = v.in.business;
    // The shop name may shrink to fit, because the column between logo and badge has a limited
    // width and a long name would not fit at full size.
    std::vector<ElementPtr> business{v.valueText(b.shopName, Run{.size = 13.8, .color = color::white, .bold = true,
                                                                 .shrinkToFit = true})};
    // Address and phone are tested after trimming, so a value of spaces adds no blank line to the
    // band, but the text is drawn as it was given.
    if (!b.address.trimmed().isEmpty())
        business.push_back(v.labelText(b.address, Run{.size = 7, .color = color::pale}));
    if (!b.phone.trimmed().isEmpty())
        business.push_back(v.valueText(b.phone, Run{.size = 7, .color = color::pale}));
    parts.push_back(withFlex(column(v.dir(), std::move(business), Align::start)));
    parts.push_back(gap(12));
    // The badge carries the title and number of the voucher and shows its kind by colour, green
    // for a receipt and gold for a disbursement.
    auto badge = box(column(v.dir(),
                            {v.labelText(v.l(QStringLiteral("Title, receipt"), QStringLiteral("Title, disbursement")),
                                         Run{.size = 9.8, .color = color::white, .bold = true,
                                             .alignment = Qt::AlignHCenter}),
                             vgap(3), v.valueText(v.in.number, Run{.size = 8, .color = color::white, .bold = true})},
                            Align::center),
                     BoxStyle{.fill = v.receipt() ? color::green : color::gold, .border = color::white,
                              .borderWidth = 0.45, .radius = 9, .padding = Insets::symmetric(8, 7)});
    badge->fixedWidth = 118;
    parts.push_back(badge);
    return column(v.dir(), {box(row(v.dir(), std::move(parts), 0, Align::center),
                                BoxStyle{.fill = color::navy, .radius = 12, .padding = Insets::all(13)}),
                            vgap(12)});
}

// One signature field: 26 units of empty space to sign in, a line, and the caption below it.
// Stretch alignment gives the line the full width of the field, and the flex wrapper lets the
// fields of a row share the space.
ElementPtr signature(const Voucher &v, const QString &caption)
{
    return withFlex(column(v.dir(), {vgap(26), std::make_shared<Bar>(color::slate, 0.7), vgap(4),
                                     v.labelText(caption, Run{.size = 7.2, .bold = true, .alignment = Qt::AlignHCenter})},
                           Align::stretch));
}

} // namespace

// Returns the picked text directly, without the prepareLocalized step of Voucher::l, because this
// title goes to the preview and is not drawn on the page.
QString PaymentVoucherPdfService::previewTitle(VoucherKind kind, InvoiceLanguage language)
{
    return pick(lookup(voucherLabels(), kind == VoucherKind::receipt ? QStringLiteral("Preview title, receipt")
                                                                      : QStringLiteral("Preview title, disbursement")),
                language);
}

// Prefers the company and falls back to the name of the supplier when the company is empty or
// holds only spaces. The chosen text is returned untrimmed.
QString PaymentVoucherPdfService::supplierPartyName(const pdfdoc::SupplierParty &supplier)
{
    return supplier.company.trimmed().isEmpty() ? supplier.name : supplier.company;
}

// The values the verification code is made from. Changing a key, a format or the set of fields
// gives different codes for the same voucher. Party, method and wallet go in as stored, and the
// language is left out, so a voucher has the same code in every document language. Note,
// reference, phone and address are not part of it either, so editing them leaves the code
// unchanged.
core::JsonValue PaymentVoucherPdfService::verificationFields(const VoucherInput &in)
{
    // Allocations are added in input order with document, amount and currency; their date and
    // details do not enter the code. An empty document stays empty here, although the table prints
    // a word in its place.
    core::JsonValue allocations = core::JsonValue::array();
    for (const auto &a : in.allocations)
        allocations.append(core::JsonValue::object({{QStringLiteral("document"), a.document},
                                                    {QStringLiteral("amount"), fixed4(a.amount)},
                                                    {QStringLiteral("currency"), format::normalizeCurrency(a.currency)}}));
    // Amounts go through fixed4 and currencies through normalizeCurrency, so the code depends on
    // one agreed spelling of each value and not on how the caller wrote it.
    core::JsonValue fields = core::JsonValue::object({
        {QStringLiteral("type"), in.kind == VoucherKind::receipt ? QStringLiteral("cash_receipt")
                                                                 : QStringLiteral("payment_voucher")},
        {QStringLiteral("number"), in.number.trimmed()},
        {QStringLiteral("date"), isoDateTime(in.date)},
        {QStringLiteral("party"), in.party},
        {QStringLiteral("amount"), fixed4(in.amount)},
        {QStringLiteral("currency"), format::normalizeCurrency(in.currency)},
        {QStringLiteral("method"), in.method},
        {QStringLiteral("wallet"), in.wallet},
        {QStringLiteral("balance_before"), fixed4(in.balanceBefore)},
        {QStringLiteral("balance_after"), fixed4(in.balanceAfter)},
        {QStringLiteral("allocations"), allocations},
    });
    // Named only when it differs, so a voucher paid in the currency of its balances keeps its code.
    if (!in.amountCurrency.isEmpty() && format::normalizeCurrency(in.amountCurrency) != format::normalizeCurrency(in.currency))
        fields.insert(QStringLiteral("amount_currency"), format::normalizeCurrency(in.amountCurrency));
    return fields;
}

// Expects in.language to hold the final choice, since fonts, direction and labels all follow from
// it. Parts appear on the page in the order of the add calls, and the return value holds the bytes
// of the finished PDF.
QByteArray PaymentVoucherPdfService::_build(const VoucherInput &in)
{
    const Faces f(PdfFontService::load(invoice_language::code(in.language)), in.language);
    const Voucher v{in, f};
    const std::optional<QImage> logo = brandLogo();
    const QString title = v.l(QStringLiteral("Title, receipt"), QStringLiteral("Title, disbursement"));
    // Worked out before the footer is set up, because the footer callback keeps its own copy of
    // the code.
    const QString code = PdfService::_verificationCode(verificationFields(in));

    Document document(QMarginsF(30, 30, 30, 34));
    document.setTitle(title + QStringLiteral(" - ") + in.number);
    document.setAuthor(in.business.shopName);
    document.setCreator(QStringLiteral("ZELTO Zuzozuva Davazerovovu"));
    document.setBackground(voucherPaperBackground);
    // The page number and count are ignored, so each page gets the same header. The callback holds
    // v by value, but v still refers to in and f.
    document.setHeader([v, logo](int, int) { return header(v, logo); });
    const QString footerLabel = v.l(QStringLiteral("Footer label"));
    // The page index starts at 0 and is raised by one for print: the first of two pages reads 1/2.
    // Label and code are captured as ready strings, so they are not worked out again per page.
    document.setFooter(
        [v, footerLabel, code](int page, int count) {
            auto line = row(v.dir(), {withFlex(v.labelText(footerLabel, Run{.size = 6.3, .color = color::slate})),
                                      v.valueText(QStringLiteral("VERIFY %1 • ZELTO Zuzozuva • %2/%3")
                                                      .arg(code).arg(page + 1).arg(count),
                                                  Run{.size = 6.3, .color = color::green})},
                            0, Align::center);
            return column(v.dir(), {std::make_shared<Bar>(hairline, 0.6), vgap(7), line});
        },
        false);

    // Party card.
    const QColor accent = v.receipt() ? color::green : color::navy;
    // The party name is fitted to the document language by partyName here, while
    // verificationFields uses the stored name.
    std::vector<ElementPtr> party{
        v.labelText(v.l(QStringLiteral("Direction line, receipt"), QStringLiteral("Direction line, disbursement")),
                    Run{.size = 7.2, .color = color::slate}),
        vgap(3), v.labelText(partyName(in.party, in.language), Run{.size = 14, .bold = true})};
    // The gap is added only if at least one of the two lines follows, so a party without phone and
    // address leaves no hole above the amount.
    if (!in.phone.trimmed().isEmpty() || !in.address.trimmed().isEmpty()) {
        party.push_back(vgap(6));
        if (!in.phone.trimmed().isEmpty())
            party.push_back(v.valueText(in.phone, Run{.size = 7.2, .color = color::slate}));
        if (!in.address.trimmed().isEmpty())
            party.push_back(v.labelText(in.address, Run{.size = 7.2, .color = color::slate}));
    }
    party.push_back(vgap(10));
    // The amount uses amountCurrency when there is one and the balance currency otherwise. With
    // currency IQD and amountCurrency USD, this box shows the amount in USD while both balances
    // further down stay in IQD.
    party.push_back(box(row(v.dir(), {withFlex(v.labelText(v.l(QStringLiteral("Voucher amount")),
                                                           Run{.size = 8, .bold = true})),
                                      v.valueText(Voucher::money(in.amount, in.amountCurrency.isEmpty() ? in.currency : in.amountCurrency),
                                                  Run{.size = 16, .color = v.receipt() ? color::green : voucherRed,
                                                      .bold = true})},
                            0, Align::center),
                        BoxStyle{.fill = color::white, .border = v.receipt() ? color::green : color::gold,
                                 .borderWidth = 0.45, .radius = 9, .padding = {12, 10, 12, 10}}));
    document.add(box(column(v.dir(), std::move(party), Align::stretch),
                     BoxStyle{.fill = v.receipt() ? QColor(0xED, 0xF8, 0xF3) : QColor(0xF0, 0xF3, 0xF8),
                              .border = accent, .borderWidth = 0.8, .radius = 12, .padding = Insets::all(15)}));

    // Information row, reference.
    document.add(vgap(10));
    // Method and wallet are stored words, so they pass through storedWord with the document
    // language; the date is formatted as a value. Stretch alignment keeps the three cells equally
    // high when one text wraps.
    document.add(row(v.dir(),
                     {v.infoCell(v.l(QStringLiteral("Date")),
                                 v.valueText(format::dateTimeText(in.date), Run{.size = 7.8, .bold = true})),
                      v.infoCell(v.l(QStringLiteral("Payment method")), v.labelText(storedWord(in.method, in.language), Run{.size = 7.8, .bold = true})),
                      v.infoCell(v.l(QStringLiteral("Cashbox / wallet")), v.labelText(storedWord(in.wallet, in.language), Run{.size = 7.8, .bold = true}))},
                     7, Align::stretch));
    // A blank reference drops the whole row together with the gap above it.
    if (!in.reference.trimmed().isEmpty()) {
        document.add(vgap(7));
        document.add(row(v.dir(), {v.infoCell(v.l(QStringLiteral("Reference")),
                                              v.valueText(in.reference, Run{.size = 7.8, .bold = true}))}));
    }

    // Allocation table.
    document.add(vgap(12));
    document.add(v.labelText(v.l(QStringLiteral("Section caption")), Run{.size = 10, .bold = true}));
    document.add(vgap(6));
    // The column numbers are relative widths. They add up to 5.95, so the details column with 2.1
    // gets about 35 percent of the table.
    auto table = std::make_shared<Table>(std::vector<TableColumn>{{1.45}, {1.15}, {2.1}, {1.25}},
                                         TableGrid::uniform(hairline, 0.55));
    auto tableCell = [](ElementPtr content) { return box(std::move(content), BoxStyle{.padding = Insets::all(6)}); };
    const Run captionRun{.size = 7, .color = color::white, .bold = true};
    table->addRow({tableCell(v.labelText(v.l(QStringLiteral("Column Document")), captionRun)),
                   tableCell(v.labelText(v.l(QStringLiteral("Date")), captionRun)),
                   tableCell(v.labelText(v.l(QStringLiteral("Column Details")), captionRun)),
                   tableCell(v.labelText(v.l(QStringLiteral("Column Amount")), captionRun))},
                  color::navy);
    // Counts rows for the striping: index 0 is white, 1 is cellFill, 2 is white again. The heading
    // row is added earlier and does not count.
    int index = 0;
    // An empty allocation list adds no rows here, and the table is then printed with its heading
    // alone.
    for (const auto &a : in.allocations) {
        // An allocation without a document number is printed as OPENING, in that form for every
        // language. The first ten characters of the ISO date and time are the day, so
        // 2025-03-09T14:30:00 becomes 2025-03-09. Each row prints its own currency, which may
        // differ from that of the voucher.
        table->addRow({tableCell(v.valueText(a.document.isEmpty() ? QStringLiteral("OPENING") : a.document,
                                             Run{.size = 7.2, .bold = true})),
                       tableCell(v.valueText(isoDateTime(a.date).left(10), Run{.size = 7.1})),
                       tableCell(v.labelText(storedWord(a.details, in.language), Run{.size = 7.1, .color = color::slate})),
                       tableCell(v.valueText(Voucher::money(a.amount, a.currency), Run{.size = 7.2, .bold = true}))},
                      index++ % 2 == 0 ? color::white : cellFill);
    }
    document.add(table);

    // Balances, note, signatures, closing statement.
    document.add(vgap(12));
    // Both balances are shown in in.currency, even if the payment was made in another one. The red
    // and green mark before and after; they do not depend on the sign of the balance or on the
    // voucher kind.
    auto balanceRow = std::make_shared<Row>(
        std::vector<ElementPtr>{
            v.infoCell(v.l(QStringLiteral("Balance before")),
                       v.valueText(Voucher::money(in.balanceBefore, in.currency),
                                   Run{.size = 9.2, .color = voucherRed, .bold = true})),
            v.infoCell(v.l(QStringLiteral("Balance after")),
                       v.valueText(Voucher::money(in.balanceAfter, in.currency),
                                   Run{.size = 9.2, .color = color::green, .bold = true}))},
        v.dir(), 8, Align::stretch);
    document.add(balanceRow);
    // A blank note leaves out the box and its gap. Otherwise the text passes through forDocument
    // with the language code before it is drawn.
    if (!in.note.trimmed().isEmpty()) {
        document.add(vgap(10));
        document.add(box(column(v.dir(), {v.labelText(v.l(QStringLiteral("Notes")),
                                                      Run{.size = 7, .color = color::slate, .bold = true}),
                                          vgap(3),
                                          v.labelText(ZeltoStoredWords::forDocument(in.note, invoice_language::code(in.language)),
                                                      Run{.size = 8})},
                                Align::start),
                         BoxStyle{.fill = cellFill, .border = hairline, .borderWidth = 0.5, .radius = 7,
                                  .padding = Insets::all(9)}));
    }
    document.add(vgap(24));
    // The first two captions depend on the kind: receiver and customer on a receipt, payee or
    // supplier and payer on a disbursement. The approval field is the same on both.
    document.add(row(v.dir(),
                     {signature(v, v.l(QStringLiteral("Signature 1, receipt"), QStringLiteral("Signature 1, disbursement"))),
                      signature(v, v.l(QStringLiteral("Signature 2, receipt"), QStringLiteral("Signature 2, disbursement"))),
                      signature(v, v.l(QStringLiteral("Approved by")))},
                     12));
    document.add(vgap(12));
    document.add(v.labelText(v.l(QStringLiteral("Closing statement")),
                             Run{.size = 6.5, .color = color::slate, .alignment = Qt::AlignHCenter}));
    // Rendering has to finish inside this function, because the header and footer callbacks reach
    // the local f through v.
    return document.render();
}

// Returns no value when no language results from the choice, which open takes as the signal to
// stop without building anything.
std::optional<InvoiceLanguage> PaymentVoucherPdfService::chooseLanguage(QObject *context, const QString &languageCode)
{
    return PdfService::chooseDocumentLanguage(context, QStringLiteral("PDF Language / زمانی سند"),
                                              invoice_language::fromCode(languageCode));
}

// Takes the input by value, so the chosen language can be written into it without touching the
// data of the caller. Order matters: the language must be set before _build and previewTitle read
// it.
void PaymentVoucherPdfService::open(QObject *context, VoucherInput input, const QString &languageCode)
{
    // The context object may be destroyed while the language is being chosen, and QPointer then
    // turns null. Testing context together with guard tells a destroyed object from a null context
    // passed on purpose: with null the test is false and the work goes on.
    QPointer<QObject> guard(context);
    const auto language = chooseLanguage(context, languageCode);
    if (!language || (context && !guard))
        return;
    input.language = *language;
    const QByteArray bytes = _build(input);
    // Checked again after building, so that a context destroyed in the meantime is not passed on
    // to the preview.
    if (context && !guard)
        return;
    PdfService::previewBytes(context, bytes, input.number, previewTitle(input.kind, input.language),
                             input.kind == VoucherKind::receipt ? QStringLiteral("ZELTO_Cash_Receipt")
                                                                : QStringLiteral("ZELTO_Payment_Voucher"));
}

// Three doubles stand side by side in the order amount, balance after, balance before. The
// compiler accepts them in any order, so a caller has to follow this one exactly.
void PaymentVoucherPdfService::openCustomerReceipt(QObject *context, const QList<VoucherAllocation> &allocations,
                                                   const QString &currency, const pdfdoc::CustomerParty &customer,
                                                   const QDateTime &date, const QString &method, double amount,
                                                   double balanceAfter, double balanceBefore, const QString &number,
                                                   const pdfdoc::DocumentIssuer &issuer, const QString &walletName,
                                                   const QString &note, const QString &reference)
{
    // The fields are filled by position, with balance before ahead of balance after, the reverse
    // of the parameter list. Kurdish is just a starting value that open replaces. The empty last
    // field is amountCurrency, so a receipt prints its amount in the currency of its balances.
    VoucherInput input{VoucherKind::receipt, InvoiceLanguage::kurdish, number, date, customer.name, customer.phone,
                       customer.address, amount, currency, method, walletName, reference, note, balanceBefore,
                       balanceAfter, allocations, issuer.business, {}};
    open(context, std::move(input), issuer.interfaceLanguage);
}

// The parameter order differs from openCustomerReceipt: here the note comes before the amounts,
// and the tenth argument is the reference, where the receipt takes the number. Both are strings,
// so a call copied from the other method can compile with the values swapped.
void PaymentVoucherPdfService::openSupplierVoucher(QObject *context, const QList<VoucherAllocation> &allocations,
                                                   const QString &currency, const QDateTime &date, const QString &method,
                                                   const QString &note, double amount, double balanceAfter,
                                                   double balanceBefore, const QString &reference,
                                                   const pdfdoc::DocumentIssuer &issuer,
                                                   const pdfdoc::SupplierParty &supplier, const QString &number,
                                                   const QString &walletName, const QString &amountCurrency)
{
    // Filled by position as for the receipt, but the party is the company or name from
    // supplierPartyName, and amountCurrency is passed through. When that is empty, the amount is
    // shown in currency.
    VoucherInput input{VoucherKind::disbursement, InvoiceLanguage::kurdish, number, date, supplierPartyName(supplier),
                       supplier.phone, supplier.address, amount, currency, method, walletName, reference, note,
                       balanceBefore, balanceAfter, allocations, issuer.business, amountCurrency};
    open(context, std::move(input), issuer.interfaceLanguage);
}
