/*
 * Builds the text part of PDF pages as raw content operators and later grafts it onto a PDF whose
 * pages hold the other drawing. A caller registers fonts with `font`, calls `show` for the runs of
 * a page, closes each page with `endPage` and finally calls `addTo`. The operators gather in one
 * string that `endPage` compresses and clears, while fonts, used glyphs, glyph texts and opacities
 * are shared by all pages. `addTo` needs that shared state complete, because it writes the
 * subsets, width lists and text maps from it.
 */
#include "services/pdf/pdf_page_text.h"

#include "core/errors.h"
#include "services/pdf/pdf_font_subset.h"
#include "services/pdf/pdf_join.h"

#include <QPainterPath>

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

namespace {

// Reports failure as a FormatError; `what` is read as Latin-1 and is not translated. Callers rely
// on it not returning, so they have no code path after it.
[[noreturn]] void unwritable(const char *what)
{
    throw FormatError(QStringLiteral("PDF could not be written: ") + QLatin1String(what));
}

// Reads a big-endian number, as sfnt fonts store them: bytes 01 02 give 258. An offset outside the
// data gives 0 rather than an error, so a cut-off table reads as having no entries, and callers
// have to treat 0 as possible.
quint16 read16(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    // The casts to quint8 keep bytes from 0x80 up from being sign-extended where char is signed.
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

// The halves are checked separately, so with just two bytes left the upper half is kept and the
// lower one reads as 0.
quint32 read32(QByteArrayView bytes, qsizetype at)
{
    return (quint32(read16(bytes, at)) << 16) | read16(bytes, at + 2);
}

// A font's tables by tag; empty when the bytes are not an sfnt font.
std::map<std::string, QByteArrayView> fontTables(QByteArrayView font, int index)
{
    std::map<std::string, QByteArrayView> tables;
    qsizetype directory = 0;
    // A collection holds several fonts: the count is at byte 8 and the offsets of the table
    // directories follow from byte 12. A plain font has its directory at 0, and `index` is then
    // ignored.
    if (read32(font, 0) == 0x74746366) {  // "ttcf"
        if (index < 0 || quint32(index) >= read32(font, 8))
            return tables;
        directory = qsizetype(read32(font, 12 + 4 * qsizetype(index)));
    }
    const int count = read16(font, directory + 4);
    for (int t = 0; t < count; ++t) {
        const qsizetype record = directory + 12 + 16 * qsizetype(t);
        // One record or table reaching past the end discards the whole font, so the views handed
        // back all lie within the data.
        if (record + 16 > font.size())
            return {};
        const quint32 offset = read32(font, record + 8);
        const quint32 length = read32(font, record + 12);
        // The sum is taken in qsizetype: two large 32-bit values added as quint32 could wrap
        // around and pass the test.
        if (qsizetype(offset) + qsizetype(length) > font.size())
            return {};
        // The views point into the font's bytes and are valid just as long as those are.
        tables[std::string(font.data() + record, 4)] = font.sliced(offset, length);
    }
    return tables;
}

// A name of the font's name table (1 the family, 6 the PostScript name), in ASCII.
QByteArray fontName(QByteArrayView names, int id)
{
    const int count = read16(names, 2);
    const qsizetype strings = read16(names, 4);
    QByteArray fallback;
    for (int r = 0; r < count; ++r) {
        const qsizetype record = 6 + 12 * qsizetype(r);
        const int platform = read16(names, record);
        if (read16(names, record + 6) != id)
            continue;
        const qsizetype length = read16(names, record + 8);
        const qsizetype offset = strings + read16(names, record + 10);
        if (offset + length > names.size())
            continue;
        QByteArray name;
        // Platforms 0 and 3 store two bytes a character, and the first such record wins at once. A
        // single-byte name of platform 1 is merely remembered, since a better record may follow.
        if (platform == 3 || platform == 0) {
            // The test on `at + 1` leaves out a stray last byte when the length is odd.
            for (qsizetype at = offset; at + 1 < offset + length; at += 2) {
                const quint16 c = read16(names, at);
                // A space is replaced too, being no more than 0x20, so "Noto Sans" becomes
                // "Noto-Sans".
                name.append(c > 0x20 && c < 0x7F ? char(c) : '-');
            }
            return name;
        }
        if (platform == 1 && fallback.isEmpty()) {
            for (qsizetype at = offset; at < offset + length; ++at)
                fallback.append(names[at] > 0x20 && names[at] < 0x7F ? names[at] : '-');
        }
    }
    return fallback;
}

// A name fit for a PDF name object: letters, digits and a few marks.
QByteArray pdfName(QByteArray name)
{
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != '+')
            c = '-';
    }
    // An empty name would leave a bare slash in the font's objects, hence the fixed substitute.
    return name.isEmpty() ? QByteArray("Font") : name;
}

// A PDF literal string of ASCII text.
QByteArray literal(const QByteArray &text)
{
    // Parentheses and backslashes would end or alter the string, so each gets a backslash: A(b is
    // written as (A\(b). Other bytes pass unchanged, which is enough for the ASCII names that
    // `fontName` gives.
    QByteArray out("(");
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    return out + ')';
}

// Compresses in the zlib format that /FlateDecode reads; `level` trades size for speed.
QByteArray deflated(QByteArrayView data, int level)
{
    // The bound is the worst case for this input, so the buffer cannot be too small. `compress2`
    // then sets `size` to the bytes really written, and the buffer is cut to that.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.data()),
                  uLong(data.size()), level)
        != Z_OK)
        unwritable("compression failed");
    out.truncate(qsizetype(size));
    return out;
}

// A stream object of data already compressed.
QByteArray packedStreamObject(int number, const QByteArray &packed, const QByteArray &entries = {})
{
    QByteArray out = QByteArray::number(number) + " 0 obj\n<< /Length " + QByteArray::number(packed.size())
        + " /Filter /FlateDecode" + entries + " >>\nstream\n";
    out.append(packed);
    out.append("\nendstream\nendobj");
    return out;
}

// Compresses first, because /Length has to state the packed size. `entries` go straight into the
// dictionary and must begin with a space.
QByteArray streamObject(int number, QByteArrayView data, const QByteArray &entries = {})
{
    return packedStreamObject(number, deflated(data, Z_DEFAULT_COMPRESSION), entries);
}

// Writes the lowest 16 bits with leading zeros, so 10 gives 000a; the fixed width lets codes
// follow each other without separators.
void appendHex4(std::string &out, unsigned value)
{
    static constexpr char digits[] = "0123456789abcdef";
    out.push_back(digits[(value >> 12) & 15]);
    out.push_back(digits[(value >> 8) & 15]);
    out.push_back(digits[(value >> 4) & 15]);
    out.push_back(digits[value & 15]);
}

// The UTF-16 code units of UTF-8 text, four hexadecimal digits each (a malformed byte as U+FFFD).
void appendUtf16Hex(std::string &out, std::string_view text)
{
    // The lead byte gives the length of the sequence. If too few bytes remain, the replacement
    // character stands and just one byte is skipped, so the loop still moves forward and reads
    // nothing past the end.
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        int length = 1;
        if (byte < 0x80) {
            c = byte;
        } else if ((byte >> 5) == 6 && i + 1 < text.size()) {
            // The low bits of the lead byte come first, then six from each following byte: C3 A9
            // gives 3 << 6 | 0x29, which is E9.
            c = char32_t(byte & 0x1F) << 6 | (text[i + 1] & 0x3F);
            length = 2;
        } else if ((byte >> 4) == 14 && i + 2 < text.size()) {
            c = char32_t(byte & 0x0F) << 12 | char32_t(text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
            length = 3;
        } else if ((byte >> 3) == 30 && i + 3 < text.size()) {
            c = char32_t(byte & 0x07) << 18 | char32_t(text[i + 1] & 0x3F) << 12 | char32_t(text[i + 2] & 0x3F) << 6
                | (text[i + 3] & 0x3F);
            length = 4;
        }
        i += size_t(length);
        if (c >= 0x10000) {
            // Characters past U+FFFF need a surrogate pair: for U+1F600 the rest is F600, giving
            // D800 + 3D and DC00 + 200, written as d83dde00.
            c -= 0x10000;
            appendHex4(out, unsigned(0xD800 + (c >> 10)));
            appendHex4(out, unsigned(0xDC00 + (c & 0x3FF)));
        } else {
            appendHex4(out, unsigned(c));
        }
    }
}

// A number as PDF writes it: up to four decimals, without trailing zeros.
void appendNumber(std::string &out, double value)
{
    // Values that would round to zero become plain zero, so that "-0" is not written.
    if (std::abs(value) < 0.00005)
        value = 0;
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    if (error != std::errc())
        end = buffer + std::snprintf(buffer, sizeof buffer, "%.4f", value);
    // The decimal point stops the loop, so zeros of the whole part stay: 100.0000 is cut to "100."
    // and then to "100", and 12.5000 to "12.5".
    char *last = end;
    while (last > buffer && last[-1] == '0')
        --last;
    if (last > buffer && last[-1] == '.')
        --last;
    out.append(buffer, size_t(last - buffer));
}

// The buffer holds any 64-bit value with its sign, so the conversion cannot fail for lack of room.
void appendInteger(std::string &out, long value)
{
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, size_t(end - buffer));
}

} // namespace

// The writer's state: what lasts for the whole document comes first, then what `endPage` resets or
// the next text object sets anew. The methods append operators to `out` and remember what they
// wrote, so that an operator is left out when its value is already in force.
struct PageTexts::Data
{
    // A registered font: its metrics, scaled to 1000 units an em as PDF expects, and a record of
    // how the pages use its glyphs.
    struct Font
    {
        // A view of the caller's bytes, read again when `addTo` embeds the font.
        QByteArrayView bytes;
        int faceIndex = 0;
        // Whether the outlines are TrueType; this decides the descendant font's subtype, the key
        // of the font file and whether a subset is tried.
        bool trueType = false;
        double unitsPerEm = 1000;
        // The advance of each glyph in thousandths of an em, whole as the file gives it.
        std::vector<int> widths;
        QByteArray name, family;
        int ascent = 0, descent = 0;
        int box[4] = {0, 0, 0, 0};
        // By glyph: 0 when it maps to no text yet, k when it maps to `texts[k - 1]`.
        std::vector<int> mapped;
        std::vector<std::string> texts;
        // By glyph: whether a page shows it. It selects the glyphs of the subset, the widths and
        // the text map.
        std::vector<bool> used;

        // A glyph past the table has width 0, so the pen does not move for it.
        int width(unsigned long glyph) const { return glyph < widths.size() ? widths[glyph] : 0; }
        // Codes are two bytes, so a larger index cannot be written and is not recorded. The list
        // grows just as far as the highest glyph seen.
        void use(unsigned long glyph)
        {
            if (glyph > 0xffff)
                return;
            if (glyph >= used.size())
                used.resize(size_t(glyph) + 1, false);
            used[glyph] = true;
        }
    };
    std::vector<Font> fonts;
    // Keyed by the address of the bytes rather than their content, so two copies of the same font
    // count as two fonts. Rejected fonts are kept as -1 and are not parsed again.
    std::map<std::pair<const char *, int>, int> fontIds;
    // The distinct opacities in order of first use; the position is the number in the resource
    // name, so entries must not be reordered or removed.
    std::vector<double> alphas;

    double pageHeight = 0;
    // Each page's texts, compressed as the page ends (empty for a page without text).
    std::vector<QByteArray> pages;

    // The state of the page being written.
    std::string out;
    bool started = false;
    bool inText = false;
    // The clip in force, kept as a copy so that it can be compared with the next one by value.
    std::optional<QPainterPath> clip;
    int currentFont = -1;
    QColor color;
    double alpha = 1;
    // The text matrix's linear part (the font's size and direction), the origin of its line in
    // device space, and the pen's place along the line in thousandths of an em.
    double m[4] = {0, 0, 0, 0};
    // Its inverse, from device offsets to text space (zero when it has none).
    double inverse[4] = {0, 0, 0, 0};
    double originX = 0, originY = 0;
    // Kept as a whole number because the adjustments in the glyph array are written whole; the pen
    // therefore matches the reader's without rounding drift.
    long penX = 0;
    bool inArray = false;
    bool inString = false;

    // Runs before the first text of a page, so a page without text keeps `out` empty. The matrix
    // flips the y axis: on a page 842 high, y = 100 from the top lands at 742 from the bottom.
    void start()
    {
        if (started)
            return;
        started = true;
        // The drawing before the texts stands in a saved state of its own: closed here.
        out.append("Q\n1 0 0 -1 0 ");
        appendNumber(out, pageHeight);
        out.append(" cm\n");
    }
    void openArray()
    {
        if (!inArray) {
            out.push_back('[');
            inArray = true;
        }
    }
    void closeString()
    {
        if (inString) {
            out.push_back(')');
            inString = false;
        }
    }
    // The string has to be closed before the array that holds it. Any operator other than glyphs
    // and adjustments needs this call first, as it may not stand inside the array.
    void closeArray()
    {
        closeString();
        if (inArray) {
            out.append("]TJ\n");
            inArray = false;
        }
    }
    // A glyph's two bytes in a literal string, escaped where the string's syntax needs it.
    void appendCode(unsigned code)
    {
        if (!inString) {
            out.push_back('(');
            inString = true;
        }
        const auto plain = [](unsigned byte) {
            return byte != '(' && byte != ')' && byte != '\\' && byte != '\r' && byte != '\n';
        };
        // The usual case, copied without a look at each byte.
        if (plain(code >> 8) && plain(code & 0xff)) {
            const char bytes[2] = {char(code >> 8), char(code & 0xff)};
            out.append(bytes, 2);
            return;
        }
        // Glyph 40 is 00 28, and 28 is an opening parenthesis, so it goes out as 00, a backslash
        // and 28. A bare carriage return would be read back as a line feed and change the glyph,
        // hence the escapes for line ends.
        for (const unsigned byte : {code >> 8, code & 0xff}) {
            switch (byte) {
            case '(':
            case ')':
            case '\\':
                out.push_back('\\');
                out.push_back(char(byte));
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\n':
                out.append("\\n");
                break;
            default:
                out.push_back(char(byte));
            }
        }
    }
    // Forgets the font too, so the next text object selects it again.
    void endText()
    {
        closeArray();
        if (inText) {
            out.append("ET\n");
            inText = false;
            currentFont = -1;
        }
    }
    // Sets or lifts the clip. PDF can narrow a clip but not widen it, so each clip lives between
    // its own q and Q, and a change undoes the old one first.
    void setClip(const QPainterPath *path)
    {
        const bool same = (!path && !clip) || (path && clip && *path == *clip);
        if (same)
            return;
        // Saving state and building paths are not allowed inside a text object, so it is ended
        // before either.
        endText();
        if (clip)
            out.append("Q\n");
        clip.reset();
        if (!path)
            return;
        clip = *path;
        out.append("q\n");
        const int count = path->elementCount();
        for (int i = 0; i < count; ++i) {
            const QPainterPath::Element e = path->elementAt(i);
            // Qt stores a curve as three elements: the first control point, marked as the curve,
            // then the second control point and the end point. All three go into one c operator,
            // and the loop skips the two already used.
            if (e.type == QPainterPath::CurveToElement && i + 2 < count) {
                const QPainterPath::Element c2 = path->elementAt(i + 1), end = path->elementAt(i + 2);
                for (const double v : {e.x, e.y, c2.x, c2.y, end.x, end.y}) {
                    appendNumber(out, v);
                    out.push_back(' ');
                }
                out.append("c\n");
                i += 2;
            } else if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement) {
                appendNumber(out, e.x);
                out.push_back(' ');
                appendNumber(out, e.y);
                out.append(e.type == QPainterPath::MoveToElement ? " m\n" : " l\n");
            }
        }
        // W sets the clip by the winding rule and W* by the even-odd rule; n ends the path without
        // painting it.
        out.append(path->fillRule() == Qt::WindingFill ? "W n\n" : "W* n\n");
    }
    void setColor(const QColor &wanted, double opacity)
    {
        const QColor rgb = wanted.toRgb();
        const double a = rgb.alphaF() * opacity;
        // An invalid colour means none is written yet. Its rgb() equals black, so without the
        // second test black as a page's first colour would be left out.
        if (rgb.rgb() != color.rgb() || !color.isValid()) {
            closeArray();
            appendNumber(out, rgb.redF());
            out.push_back(' ');
            appendNumber(out, rgb.greenF());
            out.push_back(' ');
            appendNumber(out, rgb.blueF());
            out.append(" rg\n");
            color = rgb;
        }
        // Opacity 1 is where a page starts, so opaque text names no graphics state at first. The
        // first other value, say 0.5, becomes /Ta0, which `addTo` defines in the resources.
        if (a != alpha) {
            closeArray();
            auto found = std::find(alphas.begin(), alphas.end(), a);
            if (found == alphas.end())
                found = alphas.insert(alphas.end(), a);
            out.append("/Ta");
            appendInteger(out, long(found - alphas.begin()));
            out.append(" gs\n");
            alpha = a;
        }
    }
    // Starts a line at a device point with the text matrix's linear part.
    void startLine(const double linear[4], double x, double y)
    {
        closeArray();
        const bool sameMatrix = std::equal(linear, linear + 4, m);
        // The products are equal when the matrix has no inverse, or none is set yet; the line then
        // needs a full matrix instead of an offset.
        if (sameMatrix && inverse[0] * inverse[3] != inverse[1] * inverse[2]) {
            // Moves the line's origin by its offset in text space.
            const double dx = x - originX, dy = y - originY;
            const double tx = inverse[0] * dx + inverse[2] * dy;
            const double ty = inverse[1] * dx + inverse[3] * dy;
            appendNumber(out, tx);
            out.push_back(' ');
            appendNumber(out, ty);
            out.append(" Td\n");
            // The origin as the reader has it, from the numbers written.
            const double wx = std::round(tx * 10000) / 10000, wy = std::round(ty * 10000) / 10000;
            originX += m[0] * wx + m[2] * wy;
            originY += m[1] * wx + m[3] * wy;
        } else {
            for (int k = 0; k < 4; ++k) {
                appendNumber(out, linear[k]);
                out.push_back(' ');
                m[k] = linear[k];
            }
            // A size of zero or a flat transform gives 0. The inverse is then zeroed, and each
            // later glyph gets a matrix of its own.
            const double det = m[0] * m[3] - m[1] * m[2];
            if (det != 0) {
                inverse[0] = m[3] / det;
                inverse[1] = -m[1] / det;
                inverse[2] = -m[2] / det;
                inverse[3] = m[0] / det;
            } else {
                std::fill(inverse, inverse + 4, 0.0);
            }
            appendNumber(out, x);
            out.push_back(' ');
            appendNumber(out, y);
            out.append(" Tm\n");
            originX = std::round(x * 10000) / 10000;
            originY = std::round(y * 10000) / 10000;
        }
        penX = 0;
    }

    // Writes one glyph at a device point.
    void glyph(const Font &font, unsigned long index, const double linear[4], double x, double y)
    {
        const bool sameMatrix = std::equal(linear, linear + 4, m);
        bool newLine = !sameMatrix || inverse[0] * inverse[3] == inverse[1] * inverse[2];
        double u = 0;
        if (!newLine) {
            const double dx = x - originX, dy = y - originY;
            u = inverse[0] * dx + inverse[2] * dy;
            const double v = inverse[1] * dx + inverse[3] * dy;
            // Half a thousandth of an em off the line is tolerated, 0.006 points at size 12;
            // beyond that the glyph needs a new line origin.
            newLine = std::abs(v) > 0.0005;
        }
        if (newLine) {
            startLine(linear, x, y);
            u = 0;
        } else {
            // The target is measured from the line's origin, not from the last glyph, so rounding
            // does not add up. Numbers in the array move the pen back: with the pen at 500 and 520
            // wanted, -20 is written.
            const long wanted = std::lround(u * 1000);
            if (wanted != penX) {
                openArray();
                closeString();
                appendInteger(out, penX - wanted);
                penX = wanted;
            }
        }
        openArray();
        appendCode(unsigned(index));
        // The reader moves by the width in the font's /W list, which `addTo` writes from the same
        // `width`; the two must agree or following glyphs shift.
        penX += font.width(index);
    }
};

PageTexts::PageTexts(double pageHeight) : d(std::make_unique<Data>())
{
    d->pageHeight = pageHeight;
}

PageTexts::~PageTexts() = default;

// Reads the needed metrics once and keeps the font under a number that also names it in the pages,
// /T0 for the first.
int PageTexts::font(const QByteArray &bytes, int faceIndex)
{
    const auto key = std::make_pair(bytes.constData(), faceIndex);
    if (const auto found = d->fontIds.find(key); found != d->fontIds.end())
        return found->second;
    int id = -1;
    auto tables = fontTables(bytes, faceIndex);
    // A missing table comes out as an empty view and so fails the size test below. An absent hmtx
    // does not reject the font but leaves its widths at 0.
    const QByteArrayView head = tables["head"], hhea = tables["hhea"], hmtx = tables["hmtx"], maxp = tables["maxp"];
    if (head.size() >= 54 && hhea.size() >= 36 && maxp.size() >= 6) {
        Data::Font font;
        font.bytes = bytes;
        font.faceIndex = faceIndex;
        font.trueType = tables.count("glyf") && tables.count("loca");
        // The lower bound also prevents a division by zero for a damaged head table.
        font.unitsPerEm = std::max<int>(16, read16(head, 18));
        const double scale = 1000.0 / font.unitsPerEm;
        for (int k = 0; k < 4; ++k)
            font.box[k] = int(std::lround(qint16(read16(head, 36 + 2 * k)) * scale));
        font.ascent = int(std::lround(qint16(read16(hhea, 4)) * scale));
        font.descent = int(std::lround(qint16(read16(hhea, 6)) * scale));
        const int glyphs = read16(maxp, 4);
        // A font may list fewer advances than glyphs, and the last one then holds for the rest:
        // with 3 entries, glyph 7 reads entry 2 at byte 8.
        const int metrics = std::max(1, int(read16(hhea, 34)));
        font.widths.resize(size_t(glyphs));
        for (int g = 0; g < glyphs; ++g) {
            const int advance = read16(hmtx, 4 * qsizetype(std::min(g, metrics - 1)));
            // In a font of 2048 units an advance of 1229 becomes 600.
            font.widths[size_t(g)] = int(std::lround(advance * scale));
        }
        font.name = pdfName(fontName(tables["name"], 6));
        font.family = fontName(tables["name"], 1);
        id = int(d->fonts.size());
        d->fonts.push_back(std::move(font));
    }
    d->fontIds[key] = id;
    return id;
}

// The first text a glyph is claimed for stays for the whole document, as a font's text map has one
// entry per glyph. If a Latin A and a Greek Alpha share a glyph, the one shown second gets false,
// and `show` wraps it in a span.
bool PageTexts::claim(int font, unsigned long glyph, std::string_view text)
{
    if (font < 0 || glyph > 0xffff)
        return false;
    Data::Font &f = d->fonts[size_t(font)];
    if (glyph >= f.mapped.size())
        f.mapped.resize(size_t(glyph) + 1, 0);
    int &state = f.mapped[glyph];
    if (state == 0) {
        f.texts.emplace_back(text);
        state = int(f.texts.size());
        return true;
    }
    return f.texts[size_t(state - 1)] == text;
}

// The order of steps matters: a change of clip ends the text object, so it comes before BT, and
// the colour and font are set inside the object, ahead of the glyphs.
void PageTexts::show(int font, double size, double stretch, const QTransform &transform, const QColor &color,
                     double opacity, const QPainterPath *clip, std::span<const Glyph> glyphs, std::string_view text,
                     std::span<const Cluster> clusters)
{
    if (font < 0 || glyphs.empty())
        return;
    Data &s = *d;
    Data::Font &f = s.fonts[size_t(font)];
    s.start();
    s.setClip(clip);
    if (!s.inText) {
        s.out.append("BT\n");
        s.inText = true;
        // BT resets the reader's text matrix. Zeroing ours matches no usable matrix, so the first
        // glyph writes a full Tm.
        std::fill(s.m, s.m + 4, 0.0);
        std::fill(s.inverse, s.inverse + 4, 0.0);
    }
    s.setColor(color, opacity);
    if (s.currentFont != font) {
        s.closeArray();
        s.out.append("/T");
        appendInteger(s.out, font);
        s.out.append(" 1 Tf\n");
        s.currentFont = font;
    }
    // Text space: the glyph's em, upright on the page.
    const double linear[4] = {size * stretch * transform.m11(), size * stretch * transform.m12(), -size * transform.m21(),
                              -size * transform.m22()};
    const auto place = [&](const Glyph &g) {
        // Recorded for glyphs without text as well, as they too need an outline and a width in the
        // embedded font.
        f.use(g.index);
        const QPointF at = transform.map(QPointF(g.x, g.y));
        s.glyph(f, g.index, linear, at.x(), at.y());
    };
    if (clusters.empty()) {
        for (const Glyph &g : glyphs)
            place(g);
        return;
    }
    // `at` walks the glyphs and `byte` the text. For "office" with a ligature the clusters are 1,
    // 3, 1 and 1 bytes with one glyph each, so the second one takes "ffi".
    size_t at = 0;
    size_t byte = 0;
    for (const Cluster &cluster : clusters) {
        // The start is held to the end of the text because substr throws beyond it; negative
        // counts are taken as 0. A cluster without glyphs writes nothing, yet its bytes are still
        // passed over.
        const std::string_view piece = text.substr(std::min(byte, text.size()), size_t(std::max(0, cluster.bytes)));
        byte += size_t(std::max(0, cluster.bytes));
        const size_t end = std::min(glyphs.size(), at + size_t(std::max(0, cluster.glyphs)));
        // `claim` comes last because it records the text: a glyph from a cluster of several, or
        // one without text, must not be tied to it.
        if (end - at == 1 && !piece.empty() && claim(font, glyphs[at].index, piece)) {
            place(glyphs[at]);
        } else if (end > at) {
            // The cluster's glyphs in a span that reads as its text.
            s.closeArray();
            // The feff in front marks the text as UTF-16. For an empty piece nothing follows it,
            // so the glyphs read as nothing.
            s.out.append("/Span<</ActualText<feff");
            appendUtf16Hex(s.out, piece);
            s.out.append(">>>BDC\n");
            for (size_t g = at; g < end; ++g)
                place(glyphs[g]);
            // The end mark is an operator and may not stand inside the glyph array opened by
            // `place`.
            s.closeArray();
            s.out.append("EMC\n");
        }
        at = end;
    }
    // Glyphs past the clusters carry no text of their own.
    for (; at < glyphs.size(); ++at)
        place(glyphs[at]);
}

// Closes what is still open, packs the content and resets the page's state. It must also run for
// pages without text, since `addTo` matches pages by position.
void PageTexts::endPage()
{
    Data &s = *d;
    if (s.started) {
        s.endText();
        if (s.clip)
            s.out.append("Q\n");
    }
    // A faster level for the texts, most of a long document's bytes: about a fifth larger for
    // less than half the time.
    s.pages.push_back(s.out.empty() ? QByteArray() : deflated(QByteArrayView(s.out.data(), qsizetype(s.out.size())), 3));
    s.out.clear();
    s.started = false;
    s.inText = false;
    s.clip.reset();
    s.currentFont = -1;
    s.color = QColor();
    s.alpha = 1;
}

namespace {

// Inserts `entries` into the dictionary after `key` in the object, or adds the key with them.
void addEntries(QByteArray &object, QByteArrayView key, const QByteArray &entries)
{
    const qsizetype found = object.indexOf(key.toByteArray() + " <<");
    if (found >= 0) {
        object.insert(found + key.size() + 3, entries);
        return;
    }
    const qsizetype open = object.indexOf("<<");
    if (open < 0)
        unwritable("resources without dictionary");
    object.insert(open + 2, "\n" + key.toByteArray() + " <<" + entries + " >>");
}

} // namespace

// Leaves the collected state unchanged. New objects and changed copies of existing ones gather in
// `written` by number, and the result is built from the given file and that map.
QByteArray PageTexts::addTo(const QByteArray &pdf) const
{
    const Data &s = *d;
    // Without any text the file goes back as it is, before its pages are counted or parsed.
    const bool anyText = std::any_of(s.pages.begin(), s.pages.end(), [](const QByteArray &page) { return !page.isEmpty(); });
    if (!anyText)
        return pdf;
    const PdfObjects objects(pdf);
    const std::vector<int> pages = objects.pages();
    if (pages.size() != s.pages.size())
        unwritable("the texts' pages are not the file's");
    // New objects are numbered from here on.
    int next = objects.size();
    std::map<int, QByteArray> written;

    // The fonts: a Type0 font over a TrueType CID font, its descriptor, outlines and text map.
    QByteArray fontEntries;
    for (size_t id = 0; id < s.fonts.size(); ++id) {
        const Data::Font &font = s.fonts[id];
        // A font that was registered but not shown gets no objects.
        if (font.used.empty())
            continue;
        const int type0 = next++, cid = next++, descriptor = next++, file = next++, map = next++;
        fontEntries += " /T" + QByteArray::number(qsizetype(id)) + ' ' + QByteArray::number(type0) + " 0 R";
        written[type0] = QByteArray::number(type0) + " 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /" + font.name
            + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) + " 0 R] /ToUnicode "
            + QByteArray::number(map) + " 0 R >>\nendobj";
        std::string widths;
        // Writes runs of neighbouring glyphs as a first number and a list: glyphs 3, 4 and 7 with
        // widths 500, 600 and 250 give "3 [500 600] 7 [250]".
        for (size_t g = 0; g < font.used.size(); ++g) {
            if (!font.used[g])
                continue;
            appendInteger(widths, long(g));
            widths.append(" [");
            size_t last = g;
            while (last < font.used.size() && font.used[last]) {
                if (last > g)
                    widths.push_back(' ');
                appendInteger(widths, font.width(last));
                ++last;
            }
            widths.append("] ");
            // `last` is unused or past the end, so the loop's own step may skip it.
            g = last;
        }
        QByteArray program;
        // The page codes are glyph indexes and the map to glyphs is /Identity, so the embedded
        // program has to keep the original numbering.
        if (font.trueType)
            program = subsetTrueType(font.bytes, font.faceIndex, font.used);
        // An empty subset, or outlines that are not TrueType, means the whole font is embedded.
        const bool subset = !program.isEmpty();
        if (!subset)
            program = font.bytes.toByteArray();
        written[cid] = QByteArray::number(cid) + " 0 obj\n<< /Type /Font /Subtype /"
            + (font.trueType ? "CIDFontType2" : "CIDFontType0") + " /BaseFont /" + font.name
            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
            + QByteArray::number(descriptor) + " 0 R" + (font.trueType ? " /CIDToGIDMap /Identity" : "")
            + " /W [" + QByteArray::fromStdString(widths) + "] >>\nendobj";
        QByteArray box;
        for (int k = 0; k < 4; ++k)
            box += (k ? " " : "") + QByteArray::number(font.box[k]);
        written[descriptor] = QByteArray::number(descriptor) + " 0 obj\n<< /Type /FontDescriptor /FontName /"
            + font.name + (font.family.isEmpty() ? QByteArray() : " /FontFamily " + literal(font.family))
            + " /Flags 32 /FontBBox [" + box + "] /ItalicAngle 0 /Ascent " + QByteArray::number(font.ascent)
            + " /Descent " + QByteArray::number(font.descent) + " /CapHeight " + QByteArray::number(font.box[3])
            + " /StemV 80 /StemH 80 " + (font.trueType ? "/FontFile2 " : "/FontFile3 ") + QByteArray::number(file)
            + " 0 R >>\nendobj";
        // /Length1 is the size before compression, while the stream's own /Length is the packed
        // size.
        written[file] = streamObject(file, program,
                                     (font.trueType ? " /Length1 " + QByteArray::number(program.size())
                                                    : QByteArray(" /Subtype /OpenType")));

        std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo\n"
                           "<< /Registry (Adobe)\n   /Ordering (UCS)\n   /Supplement 0\n>> def\n"
                           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n"
                           "<0000> <ffff>\nendcodespacerange\n";
        std::vector<size_t> mapped;
        // `claim` can also be called from outside for a glyph that is not shown later, so both
        // records are checked.
        for (size_t g = 0; g < font.mapped.size(); ++g) {
            if (font.mapped[g] > 0 && g < font.used.size() && font.used[g])
                mapped.push_back(g);
        }
        // A block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
        // and 50.
        for (size_t from = 0; from < mapped.size(); from += 100) {
            const size_t count = std::min<size_t>(100, mapped.size() - from);
            appendInteger(cmap, long(count));
            cmap.append(" beginbfchar\n");
            for (size_t k = from; k < from + count; ++k) {
                cmap.push_back('<');
                appendHex4(cmap, unsigned(mapped[k]));
                cmap.append("> <");
                appendUtf16Hex(cmap, font.texts[size_t(font.mapped[mapped[k]] - 1)]);
                cmap.append(">\n");
            }
            cmap.append("endbfchar\n");
        }
        cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
        written[map] = streamObject(map, QByteArrayView(cmap.data(), qsizetype(cmap.size())));
    }
    QByteArray alphaEntries;
    for (size_t k = 0; k < s.alphas.size(); ++k) {
        alphaEntries += " /Ta" + QByteArray::number(qsizetype(k)) + " << /CA " + QByteArray::number(s.alphas[k])
            + " /ca " + QByteArray::number(s.alphas[k]) + " >>";
    }

    // The pages: the drawing in a saved state, then the texts; the fonts in their resources.
    const int save = next++;
    written[save] = streamObject(save, "q\n");
    for (size_t p = 0; p < pages.size(); ++p) {
        const QByteArray &text = s.pages[p];
        // A page without text keeps its object and content untouched.
        if (text.isEmpty())
            continue;
        const int content = next++;
        written[content] = packedStreamObject(content, text);
        QByteArray page = objects.object(pages[p]).toByteArray();
        const qsizetype key = page.indexOf("/Contents ");
        // Without /Contents the reference stays 0 and the test below throws before `key` is used
        // as a position.
        int drawing = key < 0 ? 0 : PdfObjects::reference(QByteArrayView(page).sliced(key), "/Contents");
        const int resources = PdfObjects::reference(page, "/Resources");
        // Only a single content reference is handled, with resources that are either a reference
        // or absent. Resources written inside the page object raise the error.
        if (!drawing || (!resources && page.contains("/Resources")))
            unwritable("a page of an unknown shape");
        // Four is the length of " 0 R", so the replaced range runs from the key to the end of its
        // reference.
        const qsizetype end = page.indexOf(" 0 R", key) + 4;
        page.replace(key, end - key,
                     "/Contents [" + QByteArray::number(save) + " 0 R " + QByteArray::number(drawing) + " 0 R "
                         + QByteArray::number(content) + " 0 R]");
        if (!resources) {
            // A page that names no resources gets its own.
            QByteArray own = "\n/Resources << /Font <<" + fontEntries + " >>";
            if (!alphaEntries.isEmpty())
                own += " /ExtGState <<" + alphaEntries + " >>";
            page.insert(page.indexOf("<<") + 2, own + " >>");
        }
        written[pages[p]] = page;
        // Pages can share one resources object; adding the entries again would define the same
        // names twice in it.
        if (resources && !written.count(resources)) {
            QByteArray dictionary = objects.object(resources).toByteArray();
            addEntries(dictionary, "/Font", fontEntries);
            if (!alphaEntries.isEmpty())
                addEntries(dictionary, "/ExtGState", alphaEntries);
            written[resources] = dictionary;
        }
    }
    return objects.with(written);
}

} // namespace pdf
