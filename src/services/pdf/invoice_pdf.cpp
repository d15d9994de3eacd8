/*
 * Lays out an invoice or an estimate as a PDF and supplies the fields its verification code is
 * made from. buildInvoice works out the figures once, gathers them with the fonts and labels in a
 * Context, and adds the blocks from top to bottom, each block being a function that reads that
 * Context. Amounts stay in the base currency until Context::amount divides them by the exchange
 * rate for printing. invoiceVerificationFields runs the same figuresOf on the same document, so
 * the stamp in the footer rests on the totals that are printed. The isEstimate flag swaps the
 * payment parts for validity and approval parts.
 */
#include "services/pdf/invoice_blocks.h"

#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/money.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QPainter>

using namespace pdf;
using namespace pdf::kit;
using pdf::invoice::moneyRun;

namespace {

double invoiceDensity(InvoiceLanguage language)
{
    switch (language) {
    case InvoiceLanguage::kurdish:
        return 0.92;
    case InvoiceLanguage::english:
    case InvoiceLanguage::turkish:
        return 0.86;
    case InvoiceLanguage::arabic:
    case InvoiceLanguage::persian:
        break;
    }
    return 0.82;
}

// Figures worked out once from the arguments; amounts in the base currency.
struct Figures
{
    // Base-currency units for one unit of the document's currency. Context::amount divides by it,
    // so it must stay above zero.
    double rate = 1;
    double subtotal = 0;
    double taxable = 0;
    double tax = 0;
    double total = 0;
    double due = 0;
    bool fullyPaid = false;
};

// With two items at 50, a discount of 10 and 5% tax, the subtotal is 100, taxable 90, tax 4.5 and
// total 94.5; a payment of 60 leaves 34.5 due.
Figures figuresOf(const pdfdoc::InvoiceDocument &doc)
{
    Figures fig;
    // A missing, zero or negative rate counts as 1, which prints the base amounts unchanged and
    // keeps the later division valid.
    fig.rate = doc.exchangeRate > 0 ? doc.exchangeRate : 1;
    for (const auto &line : doc.items)
        fig.subtotal += line.qty * line.unitPrice;
    // A discount larger than the subtotal stops at zero here, so it cannot produce negative tax.
    fig.taxable = std::max(0.0, fig.subtotal - doc.discount);
    fig.tax = fig.taxable * doc.taxRate / 100;
    // The override replaces the total alone. Subtotal and tax still come from the lines, and the
    // amount due below follows whichever total was taken.
    fig.total = doc.totalOverride ? *doc.totalOverride : fig.taxable + fig.taxable * doc.taxRate / 100;
    // An overpayment shows as nothing due, not as a negative balance.
    fig.due = std::max(0.0, fig.total - doc.paid);
    // The shared core rule decides whether the remainder still counts as a debt. The status badge,
    // the balance line and the totals card read this one flag, so they cannot disagree.
    fig.fullyPaid = !core::isOwing(fig.due);
    return fig;
}

// The text on the document wins over the linked party's record, and blanks count as absent. The
// member pointer names the field to fall back on, so phone and address share this code; without
// either source the result is empty.
QString trimmedOr(const QString &given, const std::optional<pdfdoc::Party> &party, QString pdfdoc::Party::*field)
{
    if (!given.trimmed().isEmpty())
        return given.trimmed();
    if (party)
        return ((*party).*field).trimmed();
    return {};
}

// Everything the blocks of one invoice share.
struct Context
{
    // These three are references, so a Context must not outlive the document, fonts and labels it
    // was made from; buildInvoice holds them for the whole build.
    const pdfdoc::InvoiceDocument &doc;
    const Faces &f;
    const InvoiceText &t;
    Figures fig;
    double d;
    QString currencyLabel;
    QString customerName, customerPhone, customerAddress;
    QString paymentLabel;

    Qt::LayoutDirection dir() const { return f.direction(); }
    // Converts only at the moment of printing: a base amount of 3000 at a rate of 1500 prints as
    // 2. Callers must pass base amounts, since a converted one would be divided twice.
    QString amount(double baseAmount) const { return format::money(baseAmount / fig.rate); }
};

ElementPtr bar(QColor color, double width, double height)
{
    // Bar takes the height before the width, while this helper takes the width first. Keep the
    // difference in mind when replacing one call with the other.
    auto b = std::make_shared<Bar>(color, height, width);
    return b;
}

ElementPtr header(const Context &c, const QImage &logo)
{
    const auto &doc = c.doc;
    const auto &f = c.f;
    const double d = c.d;
    const double scale = std::clamp(doc.business.logoScale, 0.55, 1.0);
    // The gold tile stays 40 * d wide and the scale only changes the padding inside it. At scale 1
    // the padding is 2.5 * d and the image 35 * d; at the lower limit of 0.55 they are 7.9 * d and
    // 24.2 * d.
    const double p = ((1 - scale) * 12 + 2.5) * d;
    // Case and surrounding blanks are ignored, and a value other than "cover", an empty one
    // included, turns cover mode off.
    const bool cover = doc.business.logoFit.trimmed().toLower() == QLatin1String("cover");
    auto logoBox = box(centered(std::make_shared<Image>(logo, 40 * d - 2 * p, 40 * d - 2 * p, cover, 6.5 * d)),
                       BoxStyle{.fill = color::gold, .radius = 10 * d, .padding = Insets::all(p),
                                .height = 40 * d});
    logoBox->fixedWidth = 40 * d;

    std::vector<ElementPtr> identity;
    const QString shop = PdfUnicodeService::prepare(doc.business.shopName);
    identity.push_back(scriptText(f, shop, Run{.size = 12.6 * d, .color = color::white, .bold = true,
                                              .latinLetterSpacing = 0.35}));
    // The fallback keys are shifted against the field names: an empty tagline takes the "brand"
    // label, and empty services further down take the "tagline" label.
    const QString tagline = doc.business.tagline.trimmed().isEmpty() ? c.t.label(QStringLiteral("brand"))
                                                                     : doc.business.tagline;
    identity.push_back(vgap(2 * d));
    identity.push_back(scriptText(f, tagline, Run{.size = 6.4 * d, .color = color::gold}));
    const QString services = doc.business.services.trimmed().isEmpty() ? c.t.label(QStringLiteral("tagline"))
                                                                       : doc.business.services;
    identity.push_back(vgap(2 * d));
    identity.push_back(scriptText(f, services, Run{.size = 6.1 * d, .color = color::pale, .maxLines = 2}));
    QStringList contact;
    // Blank parts are left out before joining, so the line has bullets only between items that are
    // really there.
    for (const QString &part : {doc.business.phone, doc.business.publicEmail, doc.business.website}) {
        if (!part.trimmed().isEmpty())
            contact << part.trimmed();
    }
    const QString address = PdfUnicodeService::prepare(doc.business.address);
    // The gap is added only if a contact line or an address follows, so the column does not end in
    // empty space.
    if (!contact.isEmpty() || !address.isEmpty()) {
        identity.push_back(vgap(2 * d));
        if (!contact.isEmpty())
            identity.push_back(latinText(f, contact.join(QStringLiteral("  •  ")),
                                         Run{.size = 5.6 * d, .color = QColor(0xBD, 0xBD, 0xBD), .maxLines = 2}));
        // The address has its own line because it may be in Arabic script and needs scriptText,
        // while the joined contact line is set as Latin text.
        if (!address.isEmpty()) {
            identity.push_back(vgap(1 * d));
            identity.push_back(scriptText(f, address, Run{.size = 5.6 * d, .color = QColor(0xBD, 0xBD, 0xBD),
                                                          .maxLines = 2}));
        }
    }
    auto identityColumn = withFlex(column(c.dir(), std::move(identity), Align::start));

    std::vector<ElementPtr> document;
    document.push_back(documentText(f, c.t.invoiceTitle(), Run{.size = 12.6 * d, .color = color::white, .bold = true,
                                                               .latinLetterSpacing = 0.35}));
    document.push_back(vgap(3 * d));
    document.push_back(box(latinText(f, QStringLiteral("#") + doc.invoiceNumber,
                                     Run{.size = 6.8 * d, .bold = true}),
                           BoxStyle{.fill = color::gold, .radius = 5 * d, .padding = Insets::symmetric(5 * d, 2 * d)}));
    document.push_back(vgap(1.5 * d));
    document.push_back(invoice::headerMetaLine(
        f, c.t.label(QStringLiteral("date")),
        doc.invoiceDate ? format::dateTimeText(*doc.invoiceDate) : QStringLiteral("-"), d));
    document.push_back(vgap(1 * d));
    // An estimate shows how long it holds in the place where an invoice names its payment method.
    // A missing date prints as a dash so the line keeps its place.
    if (doc.isEstimate)
        document.push_back(invoice::headerMetaLine(
            f, c.t.label(QStringLiteral("validUntil")),
            doc.validUntil ? format::dateText(*doc.validUntil) : QStringLiteral("-"), d));
    else
        document.push_back(invoice::headerMetaLine(f, c.t.label(QStringLiteral("payment")), c.paymentLabel, d));
    auto documentColumn = column(c.dir(), std::move(document), Align::end);

    // The children are listed in reading order and the direction is passed along, so the order is
    // not swapped by hand for right-to-left documents.
    auto content = row(c.dir(), {logoBox, gap(8 * d), identityColumn, gap(7 * d), documentColumn});
    return box(content, BoxStyle{.fill = color::navy,
                                 .border = color::inkBlue,
                                 .borderWidth = 0.7,
                                 .radius = 17,
                                 .padding = Insets::symmetric(12 * d, 10 * d)});
}

ElementPtr badge(const Context &c, const QString &text, QColor fill, QColor ink, double size)
{
    return box(documentText(c.f, text, Run{.size = size, .color = ink, .bold = true}),
               BoxStyle{.fill = fill, .radius = 8, .padding = Insets::symmetric(7 * c.d, 3 * c.d)});
}

// A small labelled box for one customer detail. The wider form allows four lines instead of two
// and a width of 132 to 190 instead of 88 to 126, all times the density; in English that is about
// 114 to 163 against 76 to 108.
ElementPtr detailChip(const Context &c, const QString &label, const QString &value, const PdfFont &valueFace,
                      bool forceValueLtr, bool wider)
{
    const double d = c.d;
    const QString preparedValue = PdfUnicodeService::prepare(value);
    // A phone number is forced left to right so its plus sign and digit groups keep their order;
    // other values follow their own script.
    const Qt::LayoutDirection valueDir = forceValueLtr ? Qt::LeftToRight
                                                       : PdfUnicodeService::directionFor(preparedValue);
    auto content = column(c.dir(),
                          {scriptText(c.f, label, Run{.size = 4.8 * d, .color = color::slate, .bold = true}),
                           vgap(d),
                           faceText(c.f, valueFace, preparedValue, valueDir,
                                    Run{.size = 5.9 * d, .maxLines = wider ? 4 : 2})},
                          Align::start);
    return box(content, BoxStyle{.fill = color::cream,
                                 .border = color::line,
                                 .borderWidth = 0.55,
                                 .radius = 6,
                                 .padding = Insets::symmetric(5 * d, 2.3 * d),
                                 .minWidth = (wider ? 132 : 88) * d,
                                 .maxWidth = (wider ? 190 : 126) * d});
}

// The customer's side takes the spare width and the status side is fixed at 104 * d, so a long
// name or address wraps without squeezing the badge.
ElementPtr customerCard(const Context &c)
{
    const double d = c.d;
    const auto &f = c.f;
    // Extra letter spacing is for left-to-right captions only, as it would pull apart the joined
    // letters of Arabic script.
    const bool ltr = !f.rtl();
    auto caption = row(c.dir(), {bar(color::gold, 2 * d, 9 * d), gap(4 * d),
                                 documentText(f, c.t.label(QStringLiteral("billTo")),
                                              Run{.size = 6.3 * d, .color = color::inkBlue, .bold = true,
                                                  .latinLetterSpacing = ltr ? 0.12 : 0})},
                       0, Align::center);
    // The phone chip is there even without a number and then holds a dash, whereas the address
    // chip is left out when there is no address.
    std::vector<ElementPtr> chips{detailChip(c, c.t.label(QStringLiteral("phone")),
                                             c.customerPhone.isEmpty() ? QStringLiteral("-") : c.customerPhone,
                                             f.set().latin, true, false)};
    if (!c.customerAddress.isEmpty()) {
        // The face follows the script of the address itself, so a Latin address on a Kurdish
        // invoice is still set in the Latin face.
        const PdfFont &face = PdfUnicodeService::containsRtlScript(c.customerAddress) ? f.set().base : f.set().latin;
        chips.push_back(detailChip(c, c.t.label(QStringLiteral("address")), c.customerAddress, face, false, true));
    }
    auto customerSide = withFlex(column(
        c.dir(),
        {caption, vgap(2.5 * d), scriptText(f, c.customerName, Run{.size = 8.5 * d, .bold = true}), vgap(2.5 * d),
         std::make_shared<Wrap>(std::move(chips), c.dir(), 3 * d, 2 * d)},
        Align::start));

    std::vector<ElementPtr> status;
    // The estimate test must come first: figuresOf also fills in an amount due for an estimate,
    // which would otherwise be marked as a debt.
    if (c.doc.isEstimate)
        status.push_back(badge(c, c.t.label(QStringLiteral("quotationStatus")), color::gold, color::navy, 7.1 * d));
    else if (c.fig.fullyPaid)
        status.push_back(badge(c, c.t.label(QStringLiteral("paid")), color::green, color::white, 7.2 * d));
    else
        status.push_back(badge(c, c.t.label(QStringLiteral("due")), color::red, color::white, 7.2 * d));
    status.push_back(vgap(2.5 * d));
    status.push_back(faceText(f, f.set().base,
                              c.t.label(c.doc.isEstimate ? QStringLiteral("validUntil") : QStringLiteral("payment")),
                              c.dir(), Run{.size = 4.9 * d, .color = color::slate}));
    status.push_back(vgap(d));
    if (c.doc.isEstimate) {
        status.push_back(latinText(f, c.doc.validUntil ? format::dateText(*c.doc.validUntil) : QStringLiteral("-"),
                                   Run{.size = 6 * d, .bold = true}));
    } else {
        status.push_back(scriptText(f, c.paymentLabel, Run{.size = 6 * d, .bold = true}));
        // The balance appears only while money is owed, and it is the same figure that the totals
        // card shows as due.
        if (!c.fig.fullyPaid) {
            status.push_back(vgap(2 * d));
            status.push_back(faceText(f, f.set().base, c.t.label(QStringLiteral("balance")), c.dir(),
                                      Run{.size = 4.8 * d, .color = color::slate}));
            status.push_back(vgap(d));
            status.push_back(moneyRun(f, c.amount(c.fig.due), c.currencyLabel, 6.8 * d, true, color::red));
        }
    }
    auto statusSide = withWidth(column(c.dir(), std::move(status), Align::end), 104 * d);

    // Height comes first here, so this is an upright rule 42 * d tall and 0.6 wide. Its height is
    // fixed and does not grow with a long address.
    auto rule = std::make_shared<Bar>(color::line, 42 * d, 0.6);
    auto content = row(c.dir(), {customerSide, gap(7 * d), rule, gap(7 * d), statusSide}, 0, Align::start);
    return box(content, BoxStyle{.fill = color::white,
                                 .border = color::line,
                                 .borderWidth = 0.6,
                                 .radius = 11,
                                 .padding = Insets::symmetric(8 * d, 6 * d)});
}

// Used for estimates only. The sizes are plain numbers without the density factor, so the strip
// looks equally large in every language.
ElementPtr validityStrip(const Context &c)
{
    const auto &f = c.f;
    const QString label = c.t.label(QStringLiteral("validUntil")) + QLatin1Char(':');
    ElementPtr labelRun = f.rtl() ? faceText(f, f.set().bold, label, c.dir(), Run{.size = 7.1, .bold = true})
                                  : faceText(f, f.set().latinBold, label, c.dir(), Run{.size = 7.1, .bold = true});
    ElementPtr date = latinText(f, c.doc.validUntil ? format::dateText(*c.doc.validUntil) : QStringLiteral("-"),
                                Run{.size = 7.1, .bold = true});
    ElementPtr notice = f.rtl() ? faceText(f, f.set().base, c.t.label(QStringLiteral("estimateValidityNotice")),
                                           c.dir(), Run{.size = 6.4, .color = color::slate})
                                : faceText(f, f.set().latin, c.t.label(QStringLiteral("estimateValidityNotice")),
                                           c.dir(), Run{.size = 6.4, .color = color::slate});
    // The notice takes the spare width, which keeps the label and its date together at the far end
    // of the strip.
    auto content = row(c.dir(), {bar(color::gold, 2.5, 12), gap(6), withFlex(notice), gap(9), labelRun, gap(3), date},
                       0, Align::center);
    return box(content, BoxStyle{.fill = color::cream,
                                 .border = color::gold,
                                 .borderWidth = 0.6,
                                 .radius = 11,
                                 .padding = {9, 5, 9, 5}});
}

ElementPtr itemsHeading(const Context &c)
{
    const double d = c.d;
    return row(c.dir(),
               {bar(color::gold, 15 * d, 2 * d), gap(6 * d),
                documentText(c.f, c.t.itemsTitle(), Run{.size = 8.8 * d, .bold = true,
                                                        .latinLetterSpacing = c.f.rtl() ? 0 : 0.15}),
                gap(9 * d), withFlex(std::make_shared<Bar>(color::line, 0.6))},
               0, Align::center);
}

struct CellOptions
{
    bool header = false;
    bool forceLtr = false;
    // Replaces the face only. The direction still comes from the text unless forceLtr is set, so
    // the numeric cells set both.
    std::optional<PdfFont> fontOverride = std::nullopt;
};

ElementPtr cell(const Context &c, const QString &text, CellOptions options)
{
    const double d = c.d;
    const QString prepared = PdfUnicodeService::prepare(text);
    // Script is judged for each cell, so a Latin heading in an Arabic table gets the Latin face.
    // An empty text counts as left to right.
    const bool rtl = !options.forceLtr && PdfUnicodeService::containsRtlScript(prepared);
    PdfFont face = options.fontOverride
                       ? *options.fontOverride
                       : (options.header ? (rtl ? c.f.set().bold : c.f.set().latinBold)
                                         : (rtl ? c.f.set().base : c.f.set().latin));
    // Two lines are the limit, so a long heading or text cannot stretch its row without bound.
    const Run run{.size = (options.header ? 6.25 : 6.75) * d,
                  .color = options.header ? color::white : color::navy,
                  .maxLines = 2};
    return box(faceText(c.f, face, prepared, rtl ? Qt::RightToLeft : Qt::LeftToRight, run),
               BoxStyle{.padding = Insets::symmetric(4 * d, 3.2 * d)});
}

// Only pictures embedded as data URIs are used. A file path or web address gives no image, and
// imageCell then draws the initial instead.
std::optional<QImage> productImage(const pdfdoc::SaleLine &line)
{
    const QString stored = line.product.imagePath.trimmed();
    if (!stored.startsWith(QLatin1String("data:image/")))
        return std::nullopt;
    return dataUriImage(stored, 12582912);
}

ElementPtr imageCell(const Context &c, const std::optional<QImage> &image, const QString &productName)
{
    const double d = c.d;
    ElementPtr content;
    if (image) {
        content = std::make_shared<Image>(*image, 15.5 * d, 15.5 * d, false, 3.1 * d);
    } else {
        const QString name = PdfUnicodeService::prepare(productName).trimmed();
        // The first letter of the product name stands in for a picture, so "charger" shows "C"; a
        // product without a name gets a bullet.
        const QString initial = name.isEmpty() ? QStringLiteral("•") : name.left(1).toUpper();
        content = scriptText(c.f, initial, Run{.size = 7.5 * d, .color = color::gold});
    }
    // The tile has a fixed size whether it holds a picture or a letter, which keeps the column
    // even. With the outer padding of 2.4 * d on both sides the cell comes to 23.3 * d.
    auto tile = box(centered(content), BoxStyle{.fill = color::cream,
                                                .border = color::gold,
                                                .borderWidth = 0.5,
                                                .radius = 4.2 * d,
                                                .padding = Insets::all(1.1 * d),
                                                .height = 18.5 * d});
    tile->fixedWidth = 18.5 * d;
    return box(centered(tile), BoxStyle{.padding = Insets::all(2.4 * d)});
}

ElementPtr productCell(const Context &c, const pdfdoc::SaleLine &line)
{
    const double d = c.d;
    const auto &f = c.f;
    // A line without a product carries a name the program wrote ("Service • " and the work done),
    // whose own words read in the document's language.
    const QString name = PdfUnicodeService::prepare(
        line.product.id ? line.product.name : ZeltoStoredWords::forDocument(line.product.name, c.t.code()));
    // The product name decides the direction of the whole cell, including the detail strip, so an
    // English name reads from the left even in an Arabic invoice.
    const Qt::LayoutDirection nameDir = PdfUnicodeService::directionFor(name);
    std::vector<ElementPtr> parts{scriptText(f, name, Run{.size = 7.7 * d, .bold = true, .maxLines = 1})};
    const QString description = PdfUnicodeService::prepare(line.product.description);
    const QStringList serials = line.serialNumbers;
    // The strip exists only if there is a description or a serial number; otherwise the cell is
    // just the name.
    if (!description.isEmpty() || !serials.isEmpty()) {
        std::vector<ElementPtr> detail;
        // With both parts present the free width is split 6 to 4 in favour of the description. One
        // part alone gets all of it.
        if (!description.isEmpty())
            detail.push_back(withFlex(scriptText(f, description, Run{.size = 5.8 * d, .color = color::inkBlue,
                                                                     .maxLines = 2, .lineSpacing = 0.6}),
                                      serials.isEmpty() ? 1 : 6));
        // The dividing bar and its gaps belong between two parts, so they are left out when only
        // one is shown.
        if (!description.isEmpty() && !serials.isEmpty()) {
            detail.push_back(gap(4 * d));
            detail.push_back(bar(color::gold, 0.55, 12 * d));
            detail.push_back(gap(4 * d));
        }
        if (!serials.isEmpty())
            detail.push_back(withFlex(latinText(f, QStringLiteral("SN: ") + serials.join(QStringLiteral(" · ")),
                                                Run{.size = 5.35 * d, .color = color::slate, .maxLines = 2,
                                                    .lineSpacing = 0.5, .latinLetterSpacing = -0.1}),
                                      description.isEmpty() ? 1 : 4));
        parts.push_back(vgap(0.9 * d));
        parts.push_back(box(row(nameDir, std::move(detail), 0, Align::center),
                            BoxStyle{.fill = color::cream,
                                     .border = color::line,
                                     .borderWidth = 0.4,
                                     .radius = 4.5 * d,
                                     .padding = Insets::symmetric(4 * d, 2 * d)}));
    }
    return box(column(nameDir, std::move(parts), Align::stretch),
               BoxStyle{.padding = Insets::symmetric(5 * d, 2.5 * d)});
}

ElementPtr itemsTable(const Context &c)
{
    // Kurdish is set at a larger density, so its money columns get a bit more room and the product
    // column gives some up, 3.43 against 3.5.
    const bool kurdish = c.doc.language == InvoiceLanguage::kurdish;
    std::vector<TableColumn> columns = kurdish ? std::vector<TableColumn>{{0.38}, {0.46}, {3.43}, {0.68}, {1.22}, {1.28}}
                                               : std::vector<TableColumn>{{0.36}, {0.44}, {3.5}, {0.68}, {1.2}, {1.25}};
    TableGrid grid;
    grid.top = {color::navy, 0.8};
    grid.left = grid.right = grid.bottom = {color::line, 0.6};
    grid.horizontalInside = grid.verticalInside = {color::line, 0.45};
    auto table = std::make_shared<Table>(std::move(columns), grid);
    const PdfFont latin = c.f.set().latin;
    // The second heading is empty because that column holds the pictures. A row must supply its
    // six cells in this column order.
    table->addRow({cell(c, QStringLiteral("#"), {.header = true, .forceLtr = true, .fontOverride = c.f.set().latinBold}),
                   cell(c, QString(), {.header = true}), cell(c, c.t.label(QStringLiteral("product")), {.header = true}),
                   cell(c, c.t.label(QStringLiteral("quantity")), {.header = true}),
                   cell(c, c.t.label(QStringLiteral("price")), {.header = true}),
                   cell(c, c.t.label(QStringLiteral("total")), {.header = true})},
                  color::navy);
    // Without items the table still shows one row, with the message in the product column and
    // dashes around it, and returns before any numbering starts.
    if (c.doc.items.isEmpty()) {
        const QString dash = QStringLiteral("—");
        table->addRow({cell(c, dash, {.forceLtr = true, .fontOverride = latin}),
                       cell(c, dash, {.fontOverride = c.f.set().base}),
                       cell(c, c.t.label(QStringLiteral("noItems")), {.fontOverride = c.f.set().base}),
                       cell(c, dash, {.forceLtr = true, .fontOverride = latin}),
                       cell(c, dash, {.forceLtr = true, .fontOverride = latin}),
                       cell(c, dash, {.forceLtr = true, .fontOverride = latin})});
        return table;
    }
    int index = 0;
    for (const auto &line : c.doc.items) {
        // Raised before use, so numbering starts at 1 and the first row gets the tinted
        // background.
        ++index;
        // The line total is the same quantity times price that figuresOf adds up, so the lines
        // agree with the subtotal before each is rounded for print.
        table->addRow({cell(c, QString::number(index), {.forceLtr = true, .fontOverride = latin}),
                       imageCell(c, productImage(line), line.product.name), productCell(c, line),
                       invoice::quantityCell(c.f, c.t, line.effectiveUnitLabel(), c.d, line.qty),
                       invoice::moneyCell(c.f, c.amount(line.unitPrice), c.currencyLabel),
                       invoice::moneyCell(c.f, c.amount(line.qty * line.unitPrice), c.currencyLabel, 1, true)},
                      index % 2 == 1 ? color::mist : color::white);
    }
    return table;
}

struct SummaryOptions
{
    // When unset, the row is navy if it is heavy and slate if not. The status strip passes white
    // because it sits on a dark fill.
    std::optional<QColor> color = std::nullopt;
    bool highlight = false;
    bool strong = false;
};

ElementPtr summaryRow(const Context &c, const QString &label, double baseAmount, SummaryOptions options)
{
    // A highlighted row is both larger and bold, whereas a strong one is only bold and keeps the
    // size of its neighbours.
    const double size = (options.highlight ? 7.6 : 6.1) * c.d;
    const bool heavy = options.highlight || options.strong;
    const QColor ink = options.color.value_or(heavy ? color::navy : color::slate);
    const QString prepared = PdfUnicodeService::prepare(label);
    // The weight of the label comes from choosing the bold face, while moneyRun gets it as a flag;
    // both must follow the same test or label and amount would differ.
    ElementPtr labelRun = faceText(c.f, heavy ? c.f.set().bold : c.f.set().base, prepared,
                                   PdfUnicodeService::directionFor(prepared), Run{.size = size, .color = ink});
    return row(c.dir(), {withFlex(labelRun), gap(5 * c.d), moneyRun(c.f, c.amount(baseAmount), c.currencyLabel, size,
                                                                    heavy, ink)},
               0, Align::center);
}

ElementPtr totalsCard(const Context &c)
{
    const double d = c.d;
    const auto &t = c.t;
    std::vector<ElementPtr> parts;
    parts.push_back(row(c.dir(),
                        {bar(color::gold, 1.6, 7 * d), gap(4 * d),
                         documentText(c.f, t.label(c.doc.isEstimate ? QStringLiteral("quotationSummary")
                                                                    : QStringLiteral("paymentInformation")),
                                      Run{.size = 6.05 * d, .bold = true})},
                        0, Align::center));
    parts.push_back(vgap(3 * d));
    parts.push_back(summaryRow(c, t.label(QStringLiteral("subtotal")), c.fig.subtotal, {}));
    // Passed with its sign turned so that it reads as a deduction between the subtotal and the
    // tax.
    parts.push_back(summaryRow(c, t.label(QStringLiteral("discount")), -c.doc.discount, {}));
    parts.push_back(summaryRow(c, t.label(QStringLiteral("tax")), c.fig.tax, {}));
    parts.push_back(vgap(2 * d));
    parts.push_back(std::make_shared<Bar>(color::line, 1, std::nullopt, 16));
    parts.push_back(vgap(2 * d));
    parts.push_back(summaryRow(c, t.label(QStringLiteral("total")), c.fig.total, {.highlight = true}));
    // An estimate ends with the notice in place of the payment rows, so no paid or due figure
    // appears on it.
    if (c.doc.isEstimate) {
        parts.push_back(vgap(3 * d));
        parts.push_back(box(documentText(c.f, t.label(QStringLiteral("nonPostingNotice")),
                                         Run{.size = 5.8 * d, .color = color::white, .bold = true,
                                             .alignment = Qt::AlignHCenter}),
                            BoxStyle{.fill = color::navy, .radius = 7 * d, .padding = Insets::symmetric(6 * d, 3 * d)}));
    } else {
        parts.push_back(vgap(2 * d));
        parts.push_back(summaryRow(c, t.label(QStringLiteral("paid")), c.doc.paid, {}));
        parts.push_back(vgap(2 * d));
        // A settled invoice shows what was paid on green, and an open one shows what remains on
        // navy. With a total of 94.5 and 100 paid, the strip reads 100, the money received.
        ElementPtr status = c.fig.fullyPaid
                                ? summaryRow(c, t.label(QStringLiteral("paid")), c.doc.paid,
                                             {.color = color::white, .strong = true})
                                : summaryRow(c, t.label(QStringLiteral("due")), c.fig.due,
                                             {.color = color::white, .strong = true});
        parts.push_back(box(status, BoxStyle{.fill = c.fig.fullyPaid ? color::green : color::navy,
                                             .radius = 7 * d,
                                             .padding = Insets::symmetric(6 * d, 3 * d)}));
    }
    auto card = box(column(c.dir(), std::move(parts)), BoxStyle{.fill = color::cream,
                                                                  .border = color::gold,
                                                                  .borderWidth = 0.5,
                                                                  .radius = 10 * d,
                                                                  .padding = Insets::symmetric(6 * d, 5 * d)});
    // The width is not scaled by the density. Kurdish gets 14 more, and the note card beside it
    // takes whatever is left of the row.
    card->fixedWidth = c.doc.language == InvoiceLanguage::kurdish ? 170 : 156;
    return card;
}

ElementPtr noteCard(const Context &c)
{
    const double d = c.d;
    std::vector<ElementPtr> parts{documentText(c.f, c.t.label(QStringLiteral("notes")), Run{.size = 7.4 * d, .bold = true}),
                                  vgap(4 * d)};
    const QString note = PdfUnicodeService::prepare(c.doc.documentNote);
    // The shop's own note comes before the standard text and brings its own divider, so without a
    // note the standard text follows the title directly.
    if (!note.isEmpty()) {
        parts.push_back(scriptText(c.f, note, Run{.size = 7.25 * d, .maxLines = 4, .lineSpacing = 2.1 * d}));
        parts.push_back(vgap(3 * d));
        parts.push_back(std::make_shared<Bar>(color::line, 0.6));
        parts.push_back(vgap(3 * d));
    }
    // The standard text is always added, in a wording that depends on whether this is an estimate,
    // and is limited to four lines like the note above it.
    parts.push_back(faceText(c.f, c.f.set().base,
                             c.t.label(c.doc.isEstimate ? QStringLiteral("estimateNoteBody") : QStringLiteral("noteBody")),
                             c.dir(), Run{.size = 7.1 * d, .color = color::slate, .maxLines = 4, .lineSpacing = 2 * d}));
    return box(column(c.dir(), std::move(parts)), BoxStyle{.fill = color::mist,
                                                             .border = color::line,
                                                             .borderWidth = 0.7,
                                                             .radius = 9,
                                                             .padding = Insets::all(8 * d),
                                                             .minHeight = 91 * d});
}

// Leaves room to sign between the title and the rule. The box height is fixed at 44, so the two
// boxes side by side match even if one caption is longer.
ElementPtr signatureBox(const Context &c, const QString &title, const QString &caption)
{
    auto content = std::make_shared<Column>(
        std::vector<ElementPtr>{documentText(c.f, title, Run{.size = 6.2, .bold = true}), vgap(0),
                                std::make_shared<Bar>(color::slate, 0.5), vgap(3),
                                faceText(c.f, c.f.set().base, caption, c.dir(), Run{.size = 5.2, .color = color::slate})},
        c.dir(), Align::stretch);
    // Index 1, counted from zero, is the empty vgap(0) after the title. It takes up the spare
    // height and pushes the rule and caption to the bottom; inserting a child before it means
    // changing this number.
    content->expandingChild = 1;
    return withFlex(box(content, BoxStyle{.fill = color::mist,
                                          .border = color::line,
                                          .borderWidth = 0.5,
                                          .radius = 8,
                                          .padding = Insets::all(6),
                                          .height = 44}));
}

ElementPtr approvalBlock(const Context &c)
{
    const auto &t = c.t;
    auto title = row(c.dir(), {bar(color::gold, 2.5, 10), gap(5),
                               documentText(c.f, t.label(QStringLiteral("approvalTitle")), Run{.size = 7.2, .bold = true})},
                     0, Align::center);
    // Each box is already flexible, so the two share the width equally with a space of 8 between
    // them.
    auto boxes = row(c.dir(),
                     {signatureBox(c, t.label(QStringLiteral("customerApproval")), t.label(QStringLiteral("signatureAndDate"))),
                      signatureBox(c, t.label(QStringLiteral("companyApproval")), t.label(QStringLiteral("authorizedSignature")))},
                     8);
    return box(column(c.dir(), {title, vgap(5), boxes}), BoxStyle{.fill = color::white,
                                                                  .border = color::line,
                                                                  .borderWidth = 0.65,
                                                                  .radius = 9,
                                                                  .padding = Insets::all(7)});
}

} // namespace

// The verification code is worked out from these values, so changing a key, a rounding or a trim
// gives a different code for an invoice already printed. Amounts are in the base currency and the
// exchange rate is not among the fields, nor are the customer or the note.
core::JsonValue PdfService::invoiceVerificationFields(const pdfdoc::InvoiceDocument &doc)
{
    const Figures fig = figuresOf(doc);
    core::JsonValue items = core::JsonValue::array();
    for (const auto &line : doc.items) {
        core::JsonValue serials = core::JsonValue::array();
        for (const QString &serial : line.serialNumbers)
            serials.append(serial);
        // A line without a stored product keeps its "id" key with an empty value, so each item has
        // the same set of keys. Quantities and prices go through fixed4 so that they always have
        // one written form.
        items.append(core::JsonValue::object({
            {QStringLiteral("id"), line.product.id ? core::JsonValue(*line.product.id) : core::JsonValue()},
            {QStringLiteral("name"), line.product.name},
            {QStringLiteral("qty"), fixed4(line.qty)},
            {QStringLiteral("unit_price"), fixed4(line.unitPrice)},
            {QStringLiteral("serials"), serials},
        }));
    }
    // The date is cut to its first ten characters, the YYYY-MM-DD part, so the time of day has no
    // influence on the code. A missing date becomes an empty text and the number is trimmed.
    return core::JsonValue::object({
        {QStringLiteral("type"), doc.isEstimate ? QStringLiteral("estimate") : QStringLiteral("invoice")},
        {QStringLiteral("number"), doc.invoiceNumber.trimmed()},
        {QStringLiteral("date"), doc.invoiceDate ? isoDateTime(*doc.invoiceDate).left(10) : QString()},
        {QStringLiteral("currency"), format::normalizeCurrency(doc.currency)},
        {QStringLiteral("subtotal"), fixed4(fig.subtotal)},
        {QStringLiteral("discount"), fixed4(doc.discount)},
        {QStringLiteral("tax_rate"), fixed4(doc.taxRate)},
        {QStringLiteral("total"), fixed4(fig.total)},
        {QStringLiteral("paid"), fixed4(doc.paid)},
        {QStringLiteral("items"), items},
    });
}

// The fonts, labels and figures must be ready before the first block is made, and the assets must
// stay alive until render() returns, because the footer callback still uses them.
QByteArray PdfService::buildInvoice(const pdfdoc::InvoiceDocument &doc)
{
    const invoice::Assets assets = invoice::loadAssets(doc.language);
    // The shop's logo is used when it decodes, otherwise the built-in one. loadAssets has already
    // run by then, so the built-in logo must be readable even for a shop that has its own.
    const QImage logo = shopLogo(doc.business.logoDataUri).value_or(assets.brandLogo);
    const QList<QImage> partners = invoice::dataUriLogos(doc.business.partnerLogos);
    const InvoiceText labels(doc.language, doc.isEstimate);

    // Filled by position, so the order must match the fields of Context. The three empty values
    // are the customer's name, phone and address, set just below; for the name the document's own
    // text comes first, then the linked customer, then the cash customer label.
    Context c{doc, assets.faces, labels, figuresOf(doc), invoiceDensity(doc.language),
              _pdfCurrencyLabel(doc.currency, doc.language), {}, {}, {}, labels.localizePaymentMethod(doc.paymentMethod)};
    // A stored walk-in name ("Cash Customer") prints as the document's own word for it.
    c.customerName = PdfUnicodeService::prepare(
        doc.customerName && !doc.customerName->trimmed().isEmpty()
            ? partyName(doc.customerName->trimmed(), doc.language)
            : (doc.customer && !doc.customer->name.trimmed().isEmpty() ? partyName(doc.customer->name.trimmed(), doc.language)
                                                                        : labels.label(QStringLiteral("cashCustomer"))));
    c.customerPhone = trimmedOr(doc.customerPhone, doc.customer, &pdfdoc::Party::phone);
    // Prepared here so that customerCard's test for an empty address sees the text as it will be
    // printed.
    c.customerAddress = PdfUnicodeService::prepare(trimmedOr(doc.customerAddress, doc.customer, &pdfdoc::Party::address));

    // Also filled by position. Most fields are strings, so two swapped values would still compile
    // and would print in the wrong place.
    invoice::FooterInput footer{doc.business.address, doc.business.phone, doc.business.publicEmail, doc.invoiceNumber,
                                partners, doc.business.shopName, _parseSocialEntries(doc.business.socialLine, doc.business.website),
                                _verificationCode(invoiceVerificationFields(doc)), labels.invoiceTitle()};

    // The bottom margin of 76, against 24 on the other sides, leaves room for the footer, which is
    // tallest on the last page. Adding to the footer means checking this number.
    Document document(QMarginsF(24, 24, 24, 76));
    document.setTitle((doc.isEstimate ? QStringLiteral("Estimate ") : QStringLiteral("Invoice ")) + doc.invoiceNumber);
    document.setAuthor(doc.business.shopName);
    document.setCreator(doc.business.shopName);
    document.setBackground(paperBackground);
    const Faces &faces = assets.faces;
    // The callback copies the labels and footer data but refers to the fonts, which belong to
    // assets in this function.
    document.setFooter([&faces, labels, footer](int page, int count) {
        return invoice::footer(faces, labels, footer, page, count);
    }, true);

    const double d = c.d;
    document.add(header(c, logo));
    document.add(vgap(5 * d));
    document.add(customerCard(c));
    if (doc.isEstimate) {
        document.add(vgap(5 * d));
        document.add(validityStrip(c));
    }
    document.add(vgap(5 * d));
    document.add(itemsHeading(c));
    document.add(vgap(3 * d));
    document.add(itemsTable(c));
    document.add(vgap(5 * d));
    // The note card is flexible and the totals card has a fixed width, so the note gives way. Both
    // start at the same height.
    document.add(row(c.dir(), {withFlex(noteCard(c)), gap(8 * d), totalsCard(c)}, 0, Align::start));
    document.add(vgap(6 * d));
    // Only an estimate asks for signatures; an invoice goes straight on to the closing line.
    if (doc.isEstimate) {
        document.add(approvalBlock(c));
        document.add(vgap(6 * d));
    }
    document.add(faceText(faces, faces.set().base, labels.label(QStringLiteral("thankYou")), c.dir(),
                          Run{.size = 6.6 * d, .color = color::slate, .alignment = Qt::AlignHCenter}));
    // Comes last because the footer prints the page count, which depends on all the blocks added
    // above.
    return document.render();
}
