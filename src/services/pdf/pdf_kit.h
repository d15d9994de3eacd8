#pragma once

#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_layout.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

#include <initializer_list>
#include <optional>

// Shared pieces of the documents: the palette, per-language literals, and the text makers that
// choose face, direction and alignment for each run.
namespace pdf::kit {

namespace color {
inline const QColor navy{0x17, 0x20, 0x33};
inline const QColor slate{0x69, 0x77, 0x8B};
inline const QColor gold{0xC9, 0x91, 0x2E};
inline const QColor green{0x19, 0x7A, 0x5B};
inline const QColor red{0xBC, 0x4A, 0x4A};
inline const QColor line{0xE4, 0xE8, 0xEF};
inline const QColor mist{0xF2, 0xF5, 0xF9};
inline const QColor cream{0xFF, 0xF7, 0xE8};
inline const QColor inkBlue{0x34, 0x41, 0x58};
inline const QColor pale{0xE0, 0xE0, 0xE0};
inline const QColor white{0xFF, 0xFF, 0xFF};
} // namespace color

// One text in the five document languages; an empty Turkish text is looked up in the Turkish
// pack (by the Kurdish text), else the English text is used, as it is when the pack's text still
// holds Arabic script.
struct Literals
{
    QString ku, ar, fa, en, tr;
};
using LiteralTable = QHash<QString, Literals>;

QString pick(const Literals &literals, InvoiceLanguage language);
// The literals with the Turkish text of a catalogue key: a label whose Kurdish word means
// something else on other pages names the key of the sense it has on the document.
Literals turkishFrom(Literals literals, const QString &catalogueKey);
// A word the program wrote into the file (the cash customer or supplier, a payment method, a
// composed "Cash • note"), in the document's language; other texts come back as they are.
QString storedWord(const QString &stored, InvoiceLanguage language);
// A party's name: the program's own names for a walk-in party in the document's language, a
// typed name as typed.
QString partyName(const QString &name, InvoiceLanguage language);

// The literal of the key in the table; throws when the key is not there.
const Literals &lookup(const LiteralTable &table, const QString &key);

// The faces of one document and the text runs made with them.
class Faces
{
public:
    Faces(PdfFontSet set, InvoiceLanguage language);

    const PdfFontSet &set() const { return m_set; }
    InvoiceLanguage language() const { return m_language; }
    QString code() const { return invoice_language::code(m_language); }
    // Direction of the document's rows and labels.
    Qt::LayoutDirection direction() const { return m_set.isRtl() ? Qt::RightToLeft : Qt::LeftToRight; }
    bool rtl() const { return m_set.isRtl(); }

    QFont font(const PdfFont &face, double size, double letterSpacing = 0) const;
    // Base or bold face for Arabic-script text, Latin faces otherwise.
    QFont scriptFont(const QString &prepared, double size, bool bold, double latinLetterSpacing = 0) const;

private:
    PdfFontSet m_set;
    PdfTheme m_theme;
    InvoiceLanguage m_language;
};

struct Run
{
    double size = 8;
    QColor color = color::navy;
    bool bold = false;
    int maxLines = 0;
    double lineSpacing = 0;
    std::optional<Qt::Alignment> alignment = std::nullopt;
    double latinLetterSpacing = 0;
    bool shrinkToFit = false;
};

// Prepared text, face and direction by its own script, aligned to its reading start.
ElementPtr scriptText(const Faces &faces, const QString &text, Run run = {});
// Always left to right in the Latin faces.
ElementPtr latinText(const Faces &faces, const QString &text, Run run = {});
// The base or bold face, written in the document's direction (labels of the document).
ElementPtr documentText(const Faces &faces, const QString &text, Run run = {});
// A text in a given face and direction.
ElementPtr faceText(const Faces &faces, const PdfFont &face, const QString &text, Qt::LayoutDirection direction,
                    Run run = {});

ElementPtr gap(double width, double height = 0);
ElementPtr vgap(double height);
ElementPtr box(ElementPtr child, BoxStyle style);
ElementPtr row(Qt::LayoutDirection direction, std::vector<ElementPtr> children, double spacing = 0,
               Align cross = Align::start);
ElementPtr column(Qt::LayoutDirection direction, std::vector<ElementPtr> children, Align cross = Align::stretch);
ElementPtr withFlex(ElementPtr element, double flex = 1);
ElementPtr withWidth(ElementPtr element, double width);
// The child centred both ways in the space it is given.
ElementPtr centered(ElementPtr child);
// A text drawn exactly as given (no preparation), for separators and marks.
ElementPtr plainText(const QFont &font, const QString &text, QColor color, Qt::LayoutDirection direction,
                     Qt::Alignment alignment = Qt::AlignLeft);


// The invoice family's page background: paper, gold band and navy line across the top.
void paperBackground(QPainter &painter, const QRectF &page);

// Fixed-point text with four decimals ("-" for negatives, never "-0.0000").
QString fixed4(double value);
// ISO-8601 local text: milliseconds, three more digits when microseconds are given.
QString isoDateTime(const QDateTime &moment);
// The image of a data URI of a PNG or JPEG image of at most maxBytes bytes, or none.
std::optional<QImage> dataUriImage(const QString &dataUri, qsizetype maxBytes);
// The bundled brand logo, or none when it cannot be read.
std::optional<QImage> brandLogo();
// The logo of every document that carries the shop's: the stored business logo when it decodes as
// a safe PNG or JPEG within the stored limit (as the sign-in's brand mark reads it), else the
// program's mark; none only when neither can be read.
std::optional<QImage> shopLogo(const QString &logoDataUri);

} // namespace pdf::kit
