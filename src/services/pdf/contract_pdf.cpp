/*
 * Lays out a saved contract as a PDF and returns its bytes. The language code is normalized once
 * at the top of build, and the faces, the reading direction and the labels then follow from that
 * one value. Header and footer are registered as callbacks, while the body is added in reading
 * order: card, agreement text, signature boxes. The callbacks copy the values they need but hold
 * the faces by reference, so rendering has to finish before build returns.
 */
#include "services/pdf/contract_pdf.h"

#include "core/format/format.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QPainter>

using namespace pdf;
using namespace pdf::kit;

namespace {

// The row order is Kurdish, Arabic, Persian, English, Turkish, and nothing in a row names its
// language, so a text put in the wrong place prints in the wrong language. The Turkish place
// repeats the English text, so a change to the English wording has to be made twice. The table is
// built on the first call and shared afterwards.
const LiteralTable &contractLabels()
{
    static const LiteralTable table = {
        {QStringLiteral("title"), {QStringLiteral("گرێبەست و ڕێککەوتن"), QStringLiteral("عقد واتفاقية"), QStringLiteral("قرارداد و توافقنامه"), QStringLiteral("CONTRACT & AGREEMENT"), QStringLiteral("CONTRACT & AGREEMENT")}},
        {QStringLiteral("mark"), {QStringLiteral("بەڵگەی فەرمی"), QStringLiteral("وثيقة رسمية"), QStringLiteral("سند رسمی"), QStringLiteral("OFFICIAL DOCUMENT"), QStringLiteral("OFFICIAL DOCUMENT")}},
        {QStringLiteral("number"), {QStringLiteral("ژمارەی گرێبەست"), QStringLiteral("رقم العقد"), QStringLiteral("شماره قرارداد"), QStringLiteral("Contract No."), QStringLiteral("Contract No.")}},
        {QStringLiteral("customer"), {QStringLiteral("کڕیار"), QStringLiteral("العميل"), QStringLiteral("مشتری"), QStringLiteral("Customer"), QStringLiteral("Customer")}},
        {QStringLiteral("invoice"), {QStringLiteral("وەسڵی پەیوەست"), QStringLiteral("الفاتورة المرتبطة"), QStringLiteral("فاکتور مرتبط"), QStringLiteral("Linked invoice"), QStringLiteral("Linked invoice")}},
        {QStringLiteral("total"), {QStringLiteral("کۆی بڕ"), QStringLiteral("الإجمالي"), QStringLiteral("مبلغ کل"), QStringLiteral("Total"), QStringLiteral("Total")}},
        {QStringLiteral("warranty"), {QStringLiteral("گەرەنتی"), QStringLiteral("الضمان"), QStringLiteral("ضمانت"), QStringLiteral("Warranty"), QStringLiteral("Warranty")}},
        {QStringLiteral("seller signature"), {QStringLiteral("واژووی فرۆشیار: ____________________"), QStringLiteral("توقيع البائع: ____________________"), QStringLiteral("امضای فروشنده: ____________________"), QStringLiteral("Seller signature: ____________________"), QStringLiteral("Seller signature: ____________________")}},
        {QStringLiteral("customer signature"), {QStringLiteral("واژووی کڕیار: ____________________"), QStringLiteral("توقيع العميل: ____________________"), QStringLiteral("امضای مشتری: ____________________"), QStringLiteral("Customer signature: ____________________"), QStringLiteral("Customer signature: ____________________")}},
    };
    return table;
}

const QColor kOrange{0xFF, 0xA0, 0x00};
const QColor kDeepOrange{0xFF, 0x8F, 0x00};
const QColor kDarkOrange{0xFF, 0x6F, 0x00};
const QColor kInk{0x26, 0x32, 0x38};
const QColor kBlueGrey{0x60, 0x7D, 0x8B};
const QColor kCardFill{0xEC, 0xEF, 0xF1};
const QColor kCardBorder{0xCF, 0xD8, 0xDC};
const QColor kWarrantyInk{0x45, 0x5A, 0x64};
const QColor kSignBorder{0xB0, 0xBE, 0xC5};
const QColor kSignLine{0x90, 0xA4, 0xAE};
const QColor kFooterInk{0x75, 0x75, 0x75};
const QColor kPaleYellow{0xFF, 0xF8, 0xE1};
// The fixed parts of the header add up to 1 + 54 + 12 + 1.4 = 68.4 points when the logo frame is
// its tallest item, which leaves 3.6 points to spare. A larger frame or gap has to fit in that
// remainder, or this height must grow.
constexpr double kHeaderHeight = 72;

} // namespace

// Returns the plain text, not yet prepared for drawing: callers pass it through PdfUnicodeService
// themselves. The language code is used as given here, whereas build hands in one it has already
// normalized.
QString ContractPdf::label(const QString &key, const QString &languageCode)
{
    return kit::pick(lookup(contractLabels(), key), invoice_language::fromCode(languageCode));
}

// The two rates are used only for the total. Both are doubles and localizedDualMoney takes them in
// the opposite order, with the language code between them, so an exchange of the two would still
// compile and print a wrong amount.
QByteArray ContractPdf::build(const QString &address, const QString &phone, const ContractRecord &contract,
                              const QString &languageCode, const QString &logoData, const QString &shopName,
                              double tomanPerUsd, double usdRate)
{
    const QString code = PdfFontService::normalizeLanguageCode(languageCode);
    // Must live until the end of build, since the header and footer callbacks refer to it.
    const Faces f(PdfFontService::load(code), invoice_language::fromCode(code));
    const Qt::LayoutDirection dir = f.direction();
    const Qt::Alignment side = f.rtl() ? Qt::AlignRight : Qt::AlignLeft;
    // For captions that stand alone. Text that is joined with other text is prepared again as a
    // whole, as in the helper below.
    const auto localized = [&](const QString &key) { return PdfUnicodeService::prepareLocalized(label(key, code), code); };
    // One card row in the form "caption: value". The two are joined before the final prepare call,
    // so that caption and value are laid out as one line of text and not as two pieces with
    // separate directions.
    const auto line = [&](const QString &key, const QString &value, double size, bool bold, const QColor &color) {
        return documentText(f, PdfUnicodeService::prepare(localized(key) + QStringLiteral(": ") + value),
                            Run{.size = size, .color = color, .bold = bold, .alignment = side});
    };

    const QString total = format::localizedDualMoney(contract.total, usdRate, code, tomanPerUsd);
    // Trimmed first, so that a number made only of spaces counts as no linked invoice and its row
    // is left out of the card.
    const QString invoiceNo = contract.invoiceNo.trimmed();
    // Stays empty when no image can be had from the data; the header then draws a letter in place
    // of the logo.
    const std::optional<QImage> logo = shopLogo(logoData);

    Document document(QMarginsF(38, 42, 38, 42));
    document.setTitle(QStringLiteral("Contract ") + contract.contractNo);
    document.setAuthor(shopName);
    document.setCreator(shopName);

    // Phone first, then address, with blank parts left out before joining, so a shop with only one
    // of them gets no stray bullet.
    const QString contact = [&] {
        QStringList parts;
        for (const QString &part : {phone.trimmed(), address.trimmed()})
            if (!part.isEmpty())
                parts << part;
        return parts.join(QStringLiteral(" • "));
    }();
    // Page number and count are ignored, so the header is the same on each page. The elements are
    // built anew on each call, from copies of the strings and the logo.
    document.setHeader([=, &f](int, int) {
        ElementPtr logoBox;
        if (logo)
            logoBox = std::make_shared<Image>(*logo, 46, 46);
        else
            logoBox = centered(plainText(f.font(f.set().bold, 25), QStringLiteral("Z"), kDeepOrange, Qt::LeftToRight, Qt::AlignHCenter));
        // The 46 point logo and 4 points of padding on both sides make 46 + 8 = 54, the size of
        // the frame. The three numbers have to change together.
        auto frame = box(centered(logoBox), BoxStyle{.fill = Qt::white, .border = kOrange, .borderWidth = 0.8, .radius = 10,
                                                     .padding = Insets::all(4), .minWidth = 54, .maxWidth = 54, .height = 54});
        frame->fixedWidth = 54;
        // Limited to one line because the header has a fixed height: a long shop name that wrapped
        // would push the title below it towards the rule.
        std::vector<ElementPtr> identity{documentText(f, PdfUnicodeService::prepare(shopName),
                                                      Run{.size = 17, .color = kInk, .bold = true, .maxLines = 1,
                                                          .alignment = f.rtl() ? Qt::AlignLeft : Qt::AlignRight})};
        const Run contactRun{.size = 6.5, .color = kBlueGrey, .maxLines = 1,
                             .alignment = f.rtl() ? Qt::AlignLeft : Qt::AlignRight};
        if (f.rtl() && !phone.trimmed().isEmpty() && !address.trimmed().isEmpty()) {
            // On a right-to-left line a phone's digit groups would read from the right ("3344 222
            // 0780"): the phone is laid out left to right on its own, first from the reading side.
            auto phoneText = faceText(f, f.set().base, phone.trimmed(), Qt::LeftToRight,
                                      Run{.size = contactRun.size, .color = contactRun.color, .maxLines = 1});
            // The bullet belongs to the address text, so the phone stays a piece of its own with
            // nothing but digits and its own signs in the left-to-right run.
            auto rest = withFlex(documentText(f, PdfUnicodeService::prepare(QStringLiteral("• ") + address.trimmed()),
                                              contactRun));
            // The gap of a quarter of the font size, 6.5 * 0.25 = 1.625 points, stands in for the
            // space that the joined contact string would have before its bullet.
            auto contactLine = std::make_shared<Row>(std::vector<ElementPtr>{phoneText, rest}, Qt::RightToLeft,
                                                     contactRun.size * 0.25, Align::baseline);
            contactLine->shrinkWrap = true;
            identity.push_back(contactLine);
        } else if (!contact.isEmpty()) {
            identity.push_back(documentText(f, PdfUnicodeService::prepare(contact), contactRun));
        }
        identity.push_back(vgap(3));
        auto title = box(documentText(f, localized(QStringLiteral("title")), Run{.size = 10, .color = kDarkOrange, .bold = true}),
                         BoxStyle{.fill = kPaleYellow, .radius = 8, .padding = Insets::symmetric(9, 4)});
        identity.push_back(title);
        // The logo stands at the top left and the identity at the top right in every direction.
        auto top = row(Qt::LeftToRight, {frame, gap(12), withFlex(column(Qt::LeftToRight, std::move(identity), Align::end))}, 0,
                       Align::start);
        // 72 points high on every page: the content at the top, the rule along the bottom with
        // 12 points above it; the room between goes to the space under the content.
        auto header = std::make_shared<Column>(
            std::vector<ElementPtr>{vgap(1), top, vgap(0), vgap(12), std::make_shared<Bar>(kOrange, 1.4)}, Qt::LeftToRight);
        // Counted from zero, this is the vgap(0) between the content and the 12 point gap. A child
        // inserted before it shifts the index, and the spare room would then open in the wrong
        // place.
        header->expandingChild = 2;
        return box(header, BoxStyle{.padding = Insets::all(0), .height = kHeaderHeight});
    });
    document.setFooter(
        [=, &f](int page, int count) {
            // The label is taken unprepared here because the joined string is prepared as a whole.
            auto left = documentText(f, PdfUnicodeService::prepare(shopName + QStringLiteral(" • ") + label(QStringLiteral("mark"), code)),
                                     Run{.size = 7, .color = kBlueGrey, .bold = true, .maxLines = 1});
            // Kept in the Latin face and left to right in every language, so that the contract
            // number and the page count do not change order. Pages arrive counted from zero: the
            // first of three prints as 1/3.
            auto right = plainText(f.font(f.set().latin, 8), contract.contractNo + QStringLiteral("  •  ") + QString::number(page + 1)
                                                                 + QLatin1Char('/') + QString::number(count),
                                   kFooterInk, Qt::LeftToRight, Qt::AlignRight);
            return column(Qt::LeftToRight, {std::make_shared<Bar>(kCardBorder, 0.7), vgap(8),
                                            row(Qt::LeftToRight, {withFlex(left), gap(8), withFlex(right)}, 0, Align::center)});
        },
        true);

    // The content opens with 16 points of space, on its first page only.
    document.add(vgap(16));
    std::vector<ElementPtr> card{line(QStringLiteral("number"), contract.contractNo, 12, true, kInk), vgap(6),
                                 line(QStringLiteral("customer"), contract.customerName, 10, false, kInk)};
    // The gap is added together with the row, so a contract without an invoice shows no double
    // space between customer and total.
    if (!invoiceNo.isEmpty()) {
        card.push_back(vgap(4));
        card.push_back(line(QStringLiteral("invoice"), invoiceNo, 10, false, kInk));
    }
    card.push_back(vgap(6));
    card.push_back(line(QStringLiteral("total"), total, 10, true, kInk));
    card.push_back(vgap(6));
    card.push_back(line(QStringLiteral("warranty"), contract.warranty, 10, false, kWarrantyInk));
    document.add(box(column(dir, std::move(card), Align::stretch),
                     BoxStyle{.fill = kCardFill, .border = kCardBorder, .borderWidth = 1, .radius = 10, .padding = Insets::all(15)}));
    document.add(vgap(20));

    // The agreement: one element per line so that a long text flows over pages; an empty line
    // takes the room of a line of the text.
    const QString terms = contract.terms.trimmed().isEmpty() ? QStringLiteral("-") : contract.terms.trimmed();
    const Run agreementRun{.size = 11, .color = kInk, .lineSpacing = 5, .alignment = side};
    // Blank terms were replaced by a dash, so the loop runs at least once. Empty parts are kept by
    // the split: "a", an empty line and "b" give three elements.
    for (const QString &paragraph : terms.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty()) {
            // A single space is set instead of an empty string, in the face that belongs to the
            // contract's direction, so that the element has a line of text to take its height
            // from.
            document.add(faceText(f, f.rtl() ? f.set().base : f.set().latin, QStringLiteral(" "), dir, agreementRun));
            continue;
        }
        // Set on the card's side, but read in the direction of its own first letters: an English
        // paragraph in a right-to-left contract keeps its full stop at its end.
        const QString prepared = PdfUnicodeService::prepare(paragraph);
        // The direction is judged on the paragraph as it was typed, before preparation has touched
        // its characters.
        const Qt::LayoutDirection reading = paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        // A right-to-left contract uses the base face throughout, even for an English paragraph.
        // In an English contract the choice is made per paragraph: a Kurdish one takes the base
        // face, an English one the Latin face.
        const bool baseFace = f.rtl() || PdfUnicodeService::containsRtlScript(prepared);
        document.add(faceText(f, baseFace ? f.set().base : f.set().latin, prepared, reading, agreementRun));
    }
    document.add(vgap(28));
    document.add(vgap(10));

    // Builds one box: 205 points of content plus 10 points of padding on both sides give the outer
    // width of 225. Two boxes take 450 of the roughly 519 points between the margins of an A4
    // page, so there is little room to widen them.
    const auto signature = [&](const QString &key) {
        auto rule = std::make_shared<Custom>(205, 16, [](QPainter &painter, const QRectF &rect) {
            // The line is 0.7 points thick and is drawn half of that, 0.35, above the bottom edge,
            // so its full thickness stays inside the element.
            painter.setPen(QPen(kSignLine, 0.7));
            painter.drawLine(QPointF(rect.left(), rect.bottom() - 0.35), QPointF(rect.right(), rect.bottom() - 0.35));
        });
        auto content = column(dir, {documentText(f, localized(key), Run{.size = 9, .color = kInk, .alignment = side}), rule},
                              Align::stretch);
        content->fixedWidth = 205;
        auto framed = box(content, BoxStyle{.border = kSignBorder, .borderWidth = 1, .radius = 8, .padding = Insets::all(10),
                                            .minHeight = 62, .height = 62});
        framed->fixedWidth = 225;
        return framed;
    };
    // The seller's box comes first in reading order, so it stands at the right in a right-to-left
    // contract. The free width goes between the boxes.
    document.add(std::make_shared<Row>(std::vector<ElementPtr>{signature(QStringLiteral("seller signature")),
                                                               signature(QStringLiteral("customer signature"))},
                                       dir, 0, Align::start, Row::MainAlign::spaceBetween));
    return document.render();
}
