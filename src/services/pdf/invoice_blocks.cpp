/*
 * Builds the element trees that several printed documents have in common: amounts with a currency
 * label, quantities, header lines and the page footer. The builders take their fonts from a Faces
 * value, so loadAssets comes first and its result is handed to them. footer() is the largest piece
 * and puts together the social row, the partner logos and the QR tile from the unnamed namespace.
 * The QR tile and the logo wall come back null when they have nothing to show, and footer() checks
 * for that before it adds spacing for them.
 */
#include "services/pdf/invoice_blocks.h"

#include "core/errors.h"
#include "core/format/format.h"
#include "services/pdf/pdf_assets.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QPainter>

namespace pdf::invoice {

using namespace pdf::kit;

// Throws FormatError when the built-in logo does not decode, so a caller that gets a result can
// draw brandLogo without testing it.
Assets loadAssets(InvoiceLanguage language)
{
    PdfFontSet set = PdfFontService::load(invoice_language::code(language));
    QImage logo;
    if (!logo.loadFromData(PdfAssets::read(PdfAssets::brandLogoPath)) || logo.isNull())
        throw FormatError(QStringLiteral("The brand logo asset could not be read: ") + PdfAssets::brandLogoPath);
    return Assets{Faces(std::move(set), language), logo};
}

ElementPtr moneyRun(const Faces &f, const QString &amount, const QString &currencyLabel, double size, bool strong,
                    QColor color)
{
    // The figures go through latinText whatever the document language, while the label below goes
    // through scriptText because a currency label may be in Arabic script.
    std::vector<ElementPtr> parts{latinText(f, amount, Run{.size = size, .color = color, .bold = strong})};
    const QString label = currencyLabel.trimmed();
    // A blank label leaves the amount alone, without a trailing gap that would push it away from
    // the cell edge.
    if (!label.isEmpty()) {
        parts.push_back(gap(2.2));
        parts.push_back(scriptText(f, label, Run{.size = size, .color = color, .bold = strong}));
    }
    // The Arabic-script faces stand taller than the Latin ones: the label shares the figures' baseline.
    auto run = std::make_shared<Row>(std::move(parts), Qt::LeftToRight, 0, Align::baseline);
    run->shrinkWrap = true;
    return run;
}

ElementPtr moneyCell(const Faces &f, const QString &amount, const QString &currencyLabel, double density, bool strong)
{
    return box(column(Qt::LeftToRight, {moneyRun(f, amount, currencyLabel, 6.75 * density, strong)}, Align::end),
               BoxStyle{.padding = Insets::symmetric(4 * density, 3.2 * density)});
}

// The quantity uses the same formatter as the prices. The unit is translated first, and an empty
// result leaves only the number, centred in the cell.
ElementPtr quantityCell(const Faces &f, const InvoiceText &labels, const QString &unitLabel, double d, double quantity)
{
    std::vector<ElementPtr> parts{latinText(f, format::money(quantity), Run{.size = 6.75 * d})};
    const QString unit = labels.localizedUnitLabel(unitLabel);
    if (!unit.isEmpty()) {
        parts.push_back(gap(3 * d));
        parts.push_back(faceText(f, f.set().base, unit, f.direction(), Run{.size = 6.45 * d}));
    }
    auto line = std::make_shared<Row>(std::move(parts), Qt::LeftToRight, 0, Align::baseline);
    line->shrinkWrap = true;
    return box(column(Qt::LeftToRight, {line}, Align::center),
               BoxStyle{.padding = Insets::symmetric(4 * d, 3.2 * d)});
}

ElementPtr headerMetaLine(const Faces &f, const QString &label, const QString &value, double d, QColor ink)
{
    // Trimming comes before the colon is added, so a label stored with a trailing space does not
    // print as "Date :".
    const QString labelText = PdfUnicodeService::prepare(label).trimmed() + QLatin1Char(':');
    const QString valueText = PdfUnicodeService::prepare(value);
    const Run run{.size = 6.1 * d, .color = ink};
    ElementPtr labelRun = faceText(f, f.set().base, labelText, f.direction(), run);
    // The value's own script picks its face and direction, not the document language: a numeric
    // date in an Arabic document still runs left to right.
    ElementPtr valueRun = PdfUnicodeService::containsRtlScript(valueText)
                              ? faceText(f, f.set().base, valueText, Qt::RightToLeft, run)
                              : faceText(f, f.set().latin, valueText, Qt::LeftToRight, run);
    // The row below is fixed left to right, so right-to-left order is made by hand here: the value
    // goes first and the label ends up on the right, where reading starts.
    std::vector<ElementPtr> parts = f.rtl() ? std::vector<ElementPtr>{valueRun, gap(3 * d), labelRun}
                                            : std::vector<ElementPtr>{labelRun, gap(3 * d), valueRun};
    auto line = std::make_shared<Row>(std::move(parts), Qt::LeftToRight, 0, Align::baseline);
    line->shrinkWrap = true;
    return line;
}

// An entry that does not decode is dropped, so the result can be shorter than the input and
// positions in the two lists need not match.
QList<QImage> dataUriLogos(const QStringList &dataUris)
{
    QList<QImage> images;
    for (const QString &uri : dataUris) {
        if (auto image = PdfService::_dataUriLogo(uri))
            images.append(*image);
    }
    return images;
}

namespace {

ElementPtr socialChip(const Faces &f, const PdfService::SocialEntry &entry)
{
    const QString mark = entry.mark();
    const QFont markFont = f.font(f.set().latinBold, 4.7);
    // The lambda is stored in the element and runs when the page is painted, after this function
    // has returned, so it captures the mark and font by value.
    auto circle = std::make_shared<Custom>(11, 11, [mark, markFont](QPainter &painter, const QRectF &rect) {
        // Keeps the disc 11 high and centres it in whatever height the row gives: in a rectangle
        // 15 high it starts 2 below the top.
        const QRectF disc(rect.left(), rect.top() + (rect.height() - 11) / 2, 11, 11);
        painter.setPen(QPen(QColor(0xD6, 0xDA, 0xE0), 0.35));
        painter.setBrush(QColor(0xE7, 0xE9, 0xED));
        // Half of the 0.35 stroke lies outside the path, so an inset of 0.2 keeps the outline
        // within the 11 by 11 area.
        painter.drawEllipse(disc.adjusted(0.2, 0.2, -0.2, -0.2));
        painter.setFont(markFont);
        painter.setPen(color::navy);
        painter.drawText(disc, Qt::AlignCenter, mark);
    });
    circle->fixedWidth = 11;
    auto inner = std::make_shared<Row>(
        std::vector<ElementPtr>{circle, gap(3),
                                latinText(f, entry.label(), Run{.size = 5.1, .color = color::slate, .bold = true}),
                                gap(2),
                                withFlex(latinText(f, entry.compactValue(), Run{.size = 5.25, .maxLines = 1}))},
        Qt::LeftToRight, 0, Align::center);
    ElementPtr chip = box(inner, BoxStyle{.fill = color::white,
                                          .border = color::line,
                                          .borderWidth = 0.42,
                                          .radius = 13,
                                          .padding = Insets::symmetric(3, 2)});
    if (entry.destination && !entry.destination->isEmpty())
        chip = std::make_shared<Link>(chip, *entry.destination);
    return withFlex(chip);
}

ElementPtr socialRow(const Faces &f, const QList<PdfService::SocialEntry> &entries)
{
    std::vector<ElementPtr> chips;
    // Only the first five entries are shown, in the order given; the chips share one row and would
    // become too narrow with more.
    for (const auto &entry : entries.mid(0, 5))
        chips.push_back(socialChip(f, entry));
    return std::make_shared<Row>(std::move(chips), Qt::LeftToRight, 3, Align::center);
}

ElementPtr qrTile(const Faces &f, const QList<PdfService::SocialEntry> &entries)
{
    const PdfService::SocialEntry *chosen = nullptr;
    // The outer loop runs over the kinds, so WhatsApp wins over a website wherever it stands in
    // the list. With entries website, whatsapp the second one is chosen; an entry without a
    // destination is passed over.
    for (const QString &kind : {QStringLiteral("whatsapp"), QStringLiteral("website")}) {
        for (const auto &entry : entries) {
            if (entry.kind == kind && entry.destination && !entry.destination->isEmpty()) {
                chosen = &entry;
                break;
            }
        }
        if (chosen)
            break;
    }
    if (!chosen)
        return nullptr;
    const QString caption = chosen->kind == QLatin1String("whatsapp") ? QStringLiteral("WHATSAPP")
                                                                      : QStringLiteral("WEBSITE");
    auto captions = column(Qt::LeftToRight,
                           {latinText(f, caption, Run{.size = 5.4, .bold = true}), vgap(1),
                            latinText(f, QStringLiteral("SCAN / OPEN"), Run{.size = 4.8, .color = color::slate})},
                           Align::start);
    auto inner = std::make_shared<Row>(
        std::vector<ElementPtr>{std::make_shared<QrCode>(*chosen->destination, 31, color::navy), gap(4), captions},
        Qt::LeftToRight, 0, Align::center);
    inner->shrinkWrap = true;
    // The link and the QR code carry the same destination, so clicking the tile and scanning it
    // lead to the same place.
    return std::make_shared<Link>(box(inner, BoxStyle{.fill = color::white,
                                                      .border = color::line,
                                                      .borderWidth = 0.45,
                                                      .radius = 8,
                                                      .padding = Insets::all(3)}),
                                  *chosen->destination);
}

ElementPtr partnerWall(const QList<QImage> &logos)
{
    if (logos.isEmpty())
        return nullptr;
    const QList<QImage> shown = logos.mid(0, 24);
    // Shares 425 among the logos within limits: 10 logos would get 42.5 each and are held to 25,
    // 20 get 21.25, and the full 24 get about 17.7.
    const double w = std::clamp(425.0 / double(shown.size()), 13.5, 25.0);
    std::vector<ElementPtr> cells;
    for (const QImage &logo : shown)
        cells.push_back(std::make_shared<Image>(logo, w, 7.5));
    // One row of logos spaced evenly.
    auto line = std::make_shared<Row>(std::move(cells), Qt::LeftToRight, 0, Align::center,
                                      Row::MainAlign::spaceEvenly);
    return box(line, BoxStyle{.fill = color::white,
                              .border = color::line,
                              .borderWidth = 0.4,
                              .radius = 7,
                              .padding = Insets::symmetric(6, 2)});
}

} // namespace

// Built once for each page. pageIndex counts from zero, so index 0 of 3 prints as "1/3" and index
// 2 is the last page.
ElementPtr footer(const Faces &f, const InvoiceText &labels, const FooterInput &input, int pageIndex, int pageCount)
{
    std::vector<ElementPtr> parts;
    parts.push_back(std::make_shared<Row>(
        std::vector<ElementPtr>{withFlex(std::make_shared<Bar>(color::gold, 1.8), 1),
                                withFlex(std::make_shared<Bar>(color::navy, 1.8), 2),
                                withFlex(std::make_shared<Bar>(color::gold, 1.8), 1)},
        Qt::LeftToRight));
    parts.push_back(vgap(3));

    const bool lastPage = pageIndex + 1 == pageCount;
    // Only the last page carries the social links and logos, which makes its footer taller than
    // the others.
    if (lastPage && (!input.social.isEmpty() || !input.partnerLogos.isEmpty())) {
        std::vector<ElementPtr> stack;
        if (!input.social.isEmpty())
            stack.push_back(socialRow(f, input.social));
        // The wall may be null, and the gap above it is added only when a social row stands there,
        // so logos alone start at the top of the stack.
        if (ElementPtr wall = partnerWall(input.partnerLogos)) {
            if (!stack.empty())
                stack.push_back(vgap(2.5));
            stack.push_back(wall);
        }
        std::vector<ElementPtr> rowParts{withFlex(column(Qt::LeftToRight, std::move(stack)))};
        // The tile is taken from the social entries, so a footer with only partner logos has none
        // and the stack gets the full width.
        if (ElementPtr qr = qrTile(f, input.social)) {
            rowParts.push_back(gap(6));
            rowParts.push_back(qr);
        }
        parts.push_back(std::make_shared<Row>(std::move(rowParts), Qt::LeftToRight, 0, Align::center));
        parts.push_back(vgap(3));
    }

    // Contact items, then the document label, page counter and verification stamp.
    std::vector<ElementPtr> contacts;
    const Run contactRun{.size = 6.2, .color = color::slate, .maxLines = 1};
    for (const QString &item : {input.shopName, input.phone.trimmed(), input.publicEmail.trimmed(),
                                input.businessAddress.trimmed()}) {
        // Tests the prepared text, so an item that has nothing left to print is skipped together
        // with its bullet.
        if (PdfUnicodeService::prepare(item).isEmpty())
            continue;
        // Looks at what has been added so far rather than at the position in the list: with no
        // phone, the shop name and e-mail are still parted by a single bullet.
        if (!contacts.empty())
            contacts.push_back(plainText(f.font(f.set().latin, 5.7), QStringLiteral("•"), color::slate,
                                         Qt::LeftToRight));
        contacts.push_back(scriptText(f, item, contactRun));
    }
    auto contactWrap = std::make_shared<Wrap>(std::move(contacts), Qt::LeftToRight, 3, 1, Align::start);

    const Run metaRun{.size = 6.7, .color = color::slate};
    const QFont latin = f.font(f.set().latin, 6.7);
    const QString pageLabel = labels.label(QStringLiteral("page"));
    // Label, number and page word are separate runs because the words may be right to left while
    // the number and counter must stay left to right. The fixed row direction keeps their order
    // the same in every language.
    std::vector<ElementPtr> meta{
        scriptText(f, input.documentLabel, metaRun),
        plainText(latin, QStringLiteral(": ") + input.documentNumber + QStringLiteral("  |  "), color::slate,
                  Qt::LeftToRight),
        labels.isRtl() ? faceText(f, f.set().base, pageLabel, Qt::RightToLeft, metaRun)
                       : faceText(f, f.set().latin, pageLabel, Qt::LeftToRight, metaRun),
        gap(3),
        plainText(f.font(f.set().latinBold, 6.7),
                  QStringLiteral("%1/%2").arg(pageIndex + 1).arg(pageCount), color::slate, Qt::LeftToRight)};
    if (!input.verificationCode.isEmpty()) {
        meta.push_back(plainText(latin, QStringLiteral("  |  "), color::slate, Qt::LeftToRight));
        meta.push_back(plainText(f.font(f.set().latinBold, 6.2), QStringLiteral("VERIFY ") + input.verificationCode,
                                 color::green, Qt::LeftToRight));
    }
    auto metaRow = std::make_shared<Row>(std::move(meta), Qt::LeftToRight, 0, Align::baseline);
    metaRow->shrinkWrap = true;

    // The contacts take the width that is left and may wrap, while the counter and stamp keep
    // their own; both sides are aligned at the bottom.
    parts.push_back(std::make_shared<Row>(std::vector<ElementPtr>{withFlex(contactWrap), gap(8), metaRow},
                                          Qt::LeftToRight, 0, Align::end));
    return column(Qt::LeftToRight, std::move(parts));
}

} // namespace pdf::invoice
