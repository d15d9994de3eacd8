/*
 * Turns labels, names, styles and image data into the pieces a PDF page is laid out from. Text
 * helpers first run their string through PdfUnicodeService::prepare, then choose a face and
 * direction from the prepared text, the document or the caller, and end in makeText, which builds
 * the Text element. Faces holds the font set, theme and language those helpers read. Layout
 * helpers wrap elements in shared pointers, so they nest freely. Image helpers report unusable
 * input as nullopt, while a missing label key throws.
 */
#include "services/pdf/pdf_kit.h"

#include "core/errors.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "services/images/safe_image_upload_service.h"
#include "services/pdf/pdf_assets.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace pdf::kit {

QString pick(const Literals &literals, InvoiceLanguage language)
{
    // Turkish is the only case that leaves the switch, because it alone has fallbacks: the
    // explicit text, then a translation of the Kurdish text, then English.
    switch (language) {
    case InvoiceLanguage::kurdish:
        return literals.ku;
    case InvoiceLanguage::arabic:
        return literals.ar;
    case InvoiceLanguage::persian:
        return literals.fa;
    case InvoiceLanguage::english:
        return literals.en;
    case InvoiceLanguage::turkish:
        break;
    }
    if (!literals.tr.isEmpty())
        return literals.tr;
    // A label the pack only half translates keeps Arabic-script words: the English form reads better.
    const QString fromPack = ZeltoI18n::translateTo(literals.ku, QStringLiteral("tr"));
    // A result equal to the Kurdish input counts as untranslated, and one with any Arabic script
    // left in it as only half translated.
    if (!fromPack.isEmpty() && fromPack != literals.ku && !ZeltoI18n::containsArabicScript(fromPack))
        return fromPack;
    return literals.en;
}

// Fills the Turkish text from a catalogue key other than the Kurdish label. Since pick tries a
// non-empty tr first, this overrides its own lookup; an empty result leaves pick's fallbacks in
// force.
Literals turkishFrom(Literals literals, const QString &catalogueKey)
{
    literals.tr = ZeltoI18n::translateTo(catalogueKey, QStringLiteral("tr"));
    return literals;
}

QString storedWord(const QString &stored, InvoiceLanguage language)
{
    return ZeltoStoredWords::forDocument(stored, invoice_language::code(language));
}

// Only the two stored placeholder names are translated. They are matched without surrounding
// spaces, whereas any other name comes back exactly as given, spaces included.
QString partyName(const QString &name, InvoiceLanguage language)
{
    const QString trimmed = name.trimmed();
    if (trimmed == ZeltoStoredWords::word::cashCustomer || trimmed == ZeltoStoredWords::word::cashSupplier)
        return storedWord(trimmed, language);
    return name;
}

// The result refers into the table, so the table must outlive it and must not be changed while the
// reference is in use.
const Literals &lookup(const LiteralTable &table, const QString &key)
{
    const auto found = table.constFind(key);
    if (found == table.constEnd())
        throw StateError(QStringLiteral("Missing document label: ") + key);
    return *found;
}

// The theme is created from m_set, not from the moved-from parameter, so m_set has to be declared
// before m_theme in the class.
Faces::Faces(PdfFontSet set, InvoiceLanguage language)
    : m_set(std::move(set)), m_theme(m_set.createTheme()), m_language(language)
{
}

QFont Faces::font(const PdfFont &face, double size, double letterSpacing) const
{
    QFont font = m_theme.font(face, size);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Expects text already passed through prepare. Right-to-left script ignores latinLetterSpacing,
// because extra space between letters would pull joined Arabic forms apart.
QFont Faces::scriptFont(const QString &prepared, double size, bool bold, double latinLetterSpacing) const
{
    if (PdfUnicodeService::containsRtlScript(prepared))
        return font(bold ? m_set.bold : m_set.base, size);
    return font(bold ? m_set.latinBold : m_set.latin, size, latinLetterSpacing);
}

namespace {

ElementPtr makeText(QString prepared, QFont font, Qt::LayoutDirection direction, const Run &run)
{
    TextStyle style;
    style.font = std::move(font);
    style.color = run.color;
    style.direction = direction;
    // Without an explicit alignment, text starts at the edge its direction reads from.
    style.alignment = run.alignment.value_or(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    style.maxLines = run.maxLines;
    style.lineSpacing = run.lineSpacing;
    return std::make_shared<Text>(std::move(prepared), std::move(style), run.shrinkToFit);
}

} // namespace

// Direction follows the text itself, not the document: a Latin name in an Arabic document is still
// set left to right.
ElementPtr scriptText(const Faces &faces, const QString &text, Run run)
{
    const QString prepared = PdfUnicodeService::prepare(text);
    const bool rtl = PdfUnicodeService::containsRtlScript(prepared);
    QFont font = faces.scriptFont(prepared, run.size, run.bold, run.latinLetterSpacing);
    return makeText(prepared, std::move(font), rtl ? Qt::RightToLeft : Qt::LeftToRight, run);
}

ElementPtr latinText(const Faces &faces, const QString &text, Run run)
{
    const QString prepared = PdfUnicodeService::prepare(text);
    QFont font = faces.font(run.bold ? faces.set().latinBold : faces.set().latin, run.size, run.latinLetterSpacing);
    return makeText(prepared, std::move(font), Qt::LeftToRight, run);
}

// Direction always follows the document, unlike scriptText. Latin text in a right-to-left document
// therefore takes the base faces and the document's direction, without letter spacing.
ElementPtr documentText(const Faces &faces, const QString &text, Run run)
{
    const QString prepared = PdfUnicodeService::prepare(text);
    // Latin-script labels of a left-to-right document take the Latin faces; no letter spacing on
    // Arabic-script runs.
    const bool rtlScript = PdfUnicodeService::containsRtlScript(prepared);
    QFont font = rtlScript || faces.rtl()
                     ? faces.font(run.bold ? faces.set().bold : faces.set().base, run.size)
                     : faces.font(run.bold ? faces.set().latinBold : faces.set().latin, run.size,
                                  run.latinLetterSpacing);
    return makeText(prepared, std::move(font), faces.direction(), run);
}

ElementPtr faceText(const Faces &faces, const PdfFont &face, const QString &text, Qt::LayoutDirection direction,
                    Run run)
{
    const QString prepared = PdfUnicodeService::prepare(text);
    const bool rtlScript = PdfUnicodeService::containsRtlScript(prepared);
    return makeText(prepared, faces.font(face, run.size, rtlScript ? 0 : run.latinLetterSpacing), direction, run);
}

ElementPtr gap(double width, double height)
{
    return std::make_shared<Gap>(width, height);
}

// Clearing the fixed width leaves a spacer that claims height only, rather than one pinned to a
// width of 0.
ElementPtr vgap(double height)
{
    auto element = std::make_shared<Gap>(0, height);
    element->fixedWidth.reset();
    return element;
}

ElementPtr box(ElementPtr child, BoxStyle style)
{
    return std::make_shared<Box>(std::move(child), std::move(style));
}

ElementPtr row(Qt::LayoutDirection direction, std::vector<ElementPtr> children, double spacing, Align cross)
{
    return std::make_shared<Row>(std::move(children), direction, spacing, cross);
}

ElementPtr column(Qt::LayoutDirection direction, std::vector<ElementPtr> children, Align cross)
{
    return std::make_shared<Column>(std::move(children), direction, cross);
}

// Changes the element in place and returns the same pointer, so an element used in two places
// changes in both. The element must not be null.
ElementPtr withFlex(ElementPtr element, double flex)
{
    element->flex = flex;
    return element;
}

ElementPtr withWidth(ElementPtr element, double width)
{
    element->fixedWidth = width;
    return element;
}

ElementPtr centered(ElementPtr child)
{
    return std::make_shared<Row>(std::vector<ElementPtr>{std::move(child)}, Qt::LeftToRight, 0, Align::center,
                                 Row::MainAlign::center);
}

// Uses the text as it stands, without prepare, so a caller with Arabic-script text has to prepare
// it first.
ElementPtr plainText(const QFont &font, const QString &text, QColor color, Qt::LayoutDirection direction,
                     Qt::Alignment alignment)
{
    TextStyle style;
    style.font = font;
    style.color = color;
    style.direction = direction;
    style.alignment = alignment;
    return std::make_shared<Text>(text, style);
}

void paperBackground(QPainter &painter, const QRectF &page)
{
    painter.fillRect(page, QColor(0xFC, 0xFD, 0xFE));
    // The bands are painted after the page fill, which would otherwise cover them: gold from 0 to
    // 7 below the top edge, navy from 7 to 9.
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), 7), color::gold);
    painter.fillRect(QRectF(page.left(), page.top() + 7, page.width(), 2), color::navy);
}

// Infinity and NaN become 0. A tiny negative such as -0.00001 rounds to "-0.0000", which is
// rewritten so that zero has one spelling.
QString fixed4(double value)
{
    if (!std::isfinite(value))
        value = 0;
    QString text = QString::number(value, 'f', 4);
    if (text == QLatin1String("-0.0000"))
        text = QStringLiteral("0.0000");
    return text;
}

QString isoDateTime(const QDateTime &moment)
{
    QString text = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Only UTC moments get a zone mark; others are written as their own clock time with no offset.
    if (moment.timeSpec() == Qt::UTC)
        text += QLatin1Char('Z');
    return text;
}

std::optional<QImage> dataUriImage(const QString &dataUri, qsizetype maxBytes)
{
    static const QRegularExpression pattern(QStringLiteral("^data:image/(png|jpeg|jpg);base64,(.*)$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    const auto match = pattern.match(dataUri.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Line breaks and spaces inside the payload are dropped first, since the strict decoding below
    // would reject them.
    const QByteArray encoded = match.captured(2).remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1();
    // Rejects oversized input before decoding it. The spare 3 allows for padding: with maxBytes
    // 10, ten bytes encode to 16 characters, estimated at 12, which passes. Eleven bytes give the
    // same estimate and are stopped by the exact check after decoding.
    if (encoded.size() / 4 * 3 > maxBytes + 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxBytes)
        return std::nullopt;
    const QByteArray &bytes = decoded.decoded;
    // The leading bytes choose the decoder, not the declared type, so JPEG data labelled as PNG
    // still loads.
    const bool png = bytes.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = bytes.startsWith("\xFF\xD8\xFF");
    if (!png && !jpeg)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes, png ? "PNG" : "JPEG") || image.isNull())
        return std::nullopt;
    return image;
}

// Falls back to the brand logo both when the data URI is refused and when its bytes do not load as
// an image.
std::optional<QImage> shopLogo(const QString &logoDataUri)
{
    if (const auto bytes = SafeImageUploadService::decodeDataUri(logoDataUri, SafeImageUploadService::mainLogoStoredBytes)) {
        const QImage image = QImage::fromData(*bytes);
        if (!image.isNull())
            return image;
    }
    return brandLogo();
}

std::optional<QImage> brandLogo()
{
    // A failed asset read ends in nullopt like an unreadable image, so a missing logo does not
    // stop the caller with an exception.
    try {
        QImage image;
        if (image.loadFromData(PdfAssets::read(PdfAssets::brandLogoPath)) && !image.isNull())
            return image;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

} // namespace pdf::kit
