#include "services/pdf/pdf_page_text.h"

#include "core/errors.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <zlib.h>

namespace pdf {

namespace {

PageText *&currentText()
{
    static thread_local PageText *text = nullptr;
    return text;
}

[[noreturn]] void unexpected(const char *what)
{
    throw FormatError(QStringLiteral("Page text cannot be written: ") + QLatin1String(what));
}

// How far a glyph may stand from where the painter would put it: its own rounding step.
constexpr double kTolerance = 1.0 / 64;

// The page text is compressed faster than the painter's own streams, to about the same size.
constexpr int kCompression = 3;

double toFixed64(double value)
{
    return std::round(value * 64) / 64;
}

// Writes a number with at most `decimals` decimals, without trailing zeros, at `out`; returns the
// end of what it wrote (at most 24 characters).
char *writeNumber(char *out, double value, int decimals)
{
    static constexpr qint64 kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const qint64 scale = kScale[decimals];
    qint64 scaled = std::llround(value * double(scale));
    if (scaled < 0) {
        *out++ = '-';
        scaled = -scaled;
    }
    char digits[24];
    int length = 0;
    qint64 whole = scaled / scale;
    qint64 fraction = scaled % scale;
    int places = decimals;
    while (places > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    for (int i = 0; i < places; ++i) {
        digits[length++] = char('0' + fraction % 10);
        fraction /= 10;
    }
    if (places > 0)
        digits[length++] = '.';
    do {
        digits[length++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (length > 0)
        *out++ = digits[--length];
    return out;
}

void appendNumber(QByteArray &out, double value, int decimals)
{
    char text[32];
    out.append(text, writeNumber(text, value, decimals) - text);
}

char *writeHex4(char *out, uint code)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out[0] = kHex[(code >> 12) & 15];
    out[1] = kHex[(code >> 8) & 15];
    out[2] = kHex[(code >> 4) & 15];
    out[3] = kHex[code & 15];
    return out + 4;
}

// Compresses the page texts of one part in the zlib format, with one stream reused for all of them
// (a stream of its own per page cost more to set up and tear down than to compress the page).
class PageCompressor
{
public:
    PageCompressor()
    {
        if (deflateInit(&m_stream, kCompression) != Z_OK)
            unexpected("compressor");
    }
    ~PageCompressor() { deflateEnd(&m_stream); }
    PageCompressor(const PageCompressor &) = delete;
    PageCompressor &operator=(const PageCompressor &) = delete;

    QByteArray compress(const QByteArray &content)
    {
        if (deflateReset(&m_stream) != Z_OK)
            unexpected("compressor");
        QByteArray out(qsizetype(deflateBound(&m_stream, uLong(content.size()))), Qt::Uninitialized);
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.constData()));
        m_stream.avail_in = uInt(content.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(out.data());
        m_stream.avail_out = uInt(out.size());
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            unexpected("compressed page text");
        out.truncate(qsizetype(m_stream.total_out));
        return out;
    }

private:
    z_stream m_stream{};
};

qsizetype skipBlank(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t'))
        ++at;
    return at;
}

// The next token of a content stream or an array: a name, a number, a hex string, a bracket or an
// operator.
QByteArrayView nextToken(QByteArrayView text, qsizetype &at)
{
    at = skipBlank(text, at);
    if (at >= text.size())
        return {};
    const qsizetype start = at;
    const char c = text[at];
    if (c == '[' || c == ']') {
        ++at;
        return text.sliced(start, 1);
    }
    if (c == '<') {
        const qsizetype close = text.indexOf('>', at);
        if (close < 0)
            unexpected("open hex string");
        at = close + 1;
        return text.sliced(start, at - start);
    }
    ++at;
    while (at < text.size()) {
        const char d = text[at];
        if (d == ' ' || d == '\n' || d == '\r' || d == '\t' || d == '[' || d == ']' || d == '<' || d == '/'
            || d == '(')
            break;
        ++at;
    }
    return text.sliced(start, at - start);
}

int toInt(QByteArrayView token)
{
    bool ok = false;
    const int value = token.toInt(&ok);
    if (!ok)
        unexpected("number expected");
    return value;
}

// The glyph widths of a CID font (thousandths of the text size), by code.
struct Widths
{
    double fallback = 1000;
    // By code; codes beyond the list, and those the font leaves out, take the fallback.
    std::vector<double> byCode;
    double of(uint code) const
    {
        if (code >= byCode.size())
            return fallback;
        const double width = byCode[code];
        return width < 0 ? fallback : width;
    }
    void set(int code, double width)
    {
        if (code < 0 || code > 0xffff)
            unexpected("glyph code");
        if (size_t(code) >= byCode.size())
            byCode.resize(size_t(code) + 1, -1);
        byCode[size_t(code)] = width;
    }
};

Widths readWidths(const PdfObjects &objects, int fontObject)
{
    const QByteArrayView font = objects.dictionary(fontObject);
    const qsizetype descendants = font.indexOf("/DescendantFonts");
    if (descendants < 0)
        unexpected("font without descendant");
    qsizetype at = font.indexOf('[', descendants);
    if (at < 0)
        unexpected("font without descendant");
    ++at;
    const int descendant = toInt(nextToken(font, at));
    const QByteArrayView cid = objects.dictionary(descendant);
    Widths widths;
    if (const qsizetype dw = cid.indexOf("/DW"); dw >= 0) {
        qsizetype cursor = dw + 3;
        widths.fallback = toInt(nextToken(cid, cursor));
    }
    const qsizetype w = cid.indexOf("/W");
    if (w < 0 || (w + 2 < cid.size() && cid[w + 2] != ' ' && cid[w + 2] != '[' && cid[w + 2] != '\n'))
        return widths;
    at = w + 2;
    if (nextToken(cid, at) != "[")
        unexpected("widths without array");
    // Entries are "first [w1 w2 …]" or "first last w".
    while (true) {
        const QByteArrayView token = nextToken(cid, at);
        if (token == "]")
            break;
        if (token.isEmpty())
            unexpected("open widths array");
        const int first = toInt(token);
        const QByteArrayView next = nextToken(cid, at);
        if (next == "[") {
            for (int code = first;; ++code) {
                const QByteArrayView value = nextToken(cid, at);
                if (value == "]")
                    break;
                if (value.isEmpty())
                    unexpected("open widths array");
                widths.set(code, value.toDouble());
            }
        } else {
            const int last = toInt(next);
            const double value = nextToken(cid, at).toDouble();
            for (int code = first; code <= last; ++code)
                widths.set(code, value);
        }
    }
    return widths;
}

// What the sample page shows of one font: its selection as written ("/F14 6 Tf"), its size and
// the code of each sample glyph, in order.
struct SampleBlock
{
    QByteArray selection;
    QByteArray name;
    double size = 0;
    std::vector<uint> codes;
};

std::vector<SampleBlock> readSamples(QByteArrayView content)
{
    std::vector<SampleBlock> blocks;
    std::vector<QByteArrayView> operands;
    SampleBlock *open = nullptr;
    qsizetype at = 0;
    while (true) {
        const QByteArrayView token = nextToken(content, at);
        if (token.isEmpty())
            break;
        const char c = token[0];
        const bool operand = c == '/' || c == '<' || c == '-' || c == '.' || c == '[' || c == ']'
            || (c >= '0' && c <= '9');
        if (operand) {
            operands.push_back(token);
            continue;
        }
        if (token == "BT") {
            blocks.emplace_back();
            open = &blocks.back();
        } else if (token == "ET") {
            open = nullptr;
        } else if (open && token == "Tf") {
            if (operands.size() != 2 || !operands[0].startsWith('/'))
                unexpected("font selection");
            open->name = operands[0].sliced(1).toByteArray();
            open->size = operands[1].toDouble();
            open->selection = operands[0].toByteArray() + ' ' + operands[1].toByteArray() + " Tf";
        } else if (open && token == "Tm") {
            // A plain text matrix: no synthesized slant or stretch.
            static const QByteArrayView plain[] = {"1", "0", "0", "-1", "0", "0"};
            if (operands.size() != 6 || !std::equal(operands.begin(), operands.end(), std::begin(plain)))
                unexpected("text matrix");
        } else if (open && token == "Tj") {
            if (operands.size() != 1 || operands[0].size() != 6 || operands[0][0] != '<')
                unexpected("glyph string");
            bool ok = false;
            const uint code = operands[0].sliced(1, 4).toUInt(&ok, 16);
            if (!ok)
                unexpected("glyph code");
            open->codes.push_back(code);
        } else if (open && token != "Td") {
            unexpected("operator in a sample");
        }
        operands.clear();
    }
    return blocks;
}

} // namespace

PageText *PageText::current()
{
    return currentText();
}

PageText::Scope::Scope(PageText *text) : m_previous(currentText())
{
    currentText() = text;
}

PageText::Scope::~Scope()
{
    currentText() = m_previous;
}

void PageText::beginPage()
{
    m_pages.emplace_back();
}

int PageText::fontIndex(const QRawFont &font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts[i] == font)
            return int(i);
    }
    m_fonts.push_back(font);
    return int(m_fonts.size()) - 1;
}

void PageText::add(const QPointF &origin, const QGlyphRun &run, QRgb color)
{
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    std::vector<Glyph> glyphs;
    glyphs.reserve(size_t(indexes.size()));
    for (qsizetype i = 0; i < std::min(indexes.size(), positions.size()); ++i)
        glyphs.push_back({positions[i], indexes[i]});
    add(origin, run.rawFont(), glyphs.data(), qsizetype(glyphs.size()), color);
}

void PageText::add(const QPointF &origin, const QRawFont &font, const Glyph *glyphs, qsizetype count, QRgb color)
{
    if (m_pages.empty())
        beginPage();
    if (count <= 0)
        return;
    Page &page = m_pages.back();
    page.runs.push_back({fontIndex(font), color, qsizetype(page.glyphs.size()), count});
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF at = origin + glyphs[i].position;
        page.glyphs.push_back({QPointF(toFixed64(at.x()), toFixed64(at.y())), glyphs[i].index});
    }
    m_glyphCount += count;
}

void PageText::paintSamples(QPainter &painter)
{
    // The distinct glyphs of each font, in order.
    std::vector<std::vector<bool>> seen(m_fonts.size());
    for (const Page &page : m_pages) {
        for (const Run &run : page.runs) {
            auto &marks = seen[size_t(run.font)];
            for (qsizetype g = run.first; g < run.first + run.count; ++g) {
                const quint32 glyph = page.glyphs[size_t(g)].index;
                if (glyph >= marks.size())
                    marks.resize(size_t(glyph) + 1);
                marks[glyph] = true;
            }
        }
    }
    m_samples.assign(m_fonts.size(), {});
    for (size_t f = 0; f < m_fonts.size(); ++f) {
        for (size_t glyph = 0; glyph < seen[f].size(); ++glyph) {
            if (seen[f][glyph])
                m_samples[f].push_back(quint32(glyph));
        }
    }
    painter.save();
    painter.setPen(Qt::black);
    for (size_t f = 0; f < m_fonts.size(); ++f) {
        const auto &glyphs = m_samples[f];
        QGlyphRun sample;
        sample.setRawFont(m_fonts[f]);
        sample.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
        QList<QPointF> positions;
        positions.reserve(qsizetype(glyphs.size()));
        for (size_t i = 0; i < glyphs.size(); ++i)
            positions.append(QPointF(double(i % 50) * 8, double(i / 50) * 8));
        sample.setPositions(positions);
        painter.drawGlyphRun(QPointF(20, 40 + 200 * double(f)), sample);
    }
    painter.restore();
}

JoinPart PageText::finish(QByteArray part) const
{
    const PdfObjects objects(part);
    const std::vector<int> pages = objects.pages();
    if (pages.size() != m_pages.size() + 1)
        unexpected("page count");
    const QByteArrayView samplePage = objects.dictionary(pages.back());
    const std::vector<SampleBlock> blocks = readSamples(objects.streamData(PdfObjects::reference(samplePage, "/Contents")));
    if (blocks.size() != m_fonts.size())
        unexpected("sample fonts");

    // The sample page's fonts by resource name.
    const QByteArrayView resources = objects.dictionary(PdfObjects::reference(samplePage, "/Resources"));
    qsizetype fontDictionary = resources.indexOf("/Font");
    if (fontDictionary < 0)
        unexpected("sample page without fonts");
    fontDictionary = resources.indexOf("<<", fontDictionary);
    const qsizetype fontEnd = resources.indexOf(">>", fontDictionary);
    if (fontDictionary < 0 || fontEnd < 0)
        unexpected("sample page without fonts");
    const QByteArrayView fontEntries = resources.sliced(fontDictionary + 2, fontEnd - fontDictionary - 2);

    struct Face
    {
        QByteArray selection;
        double size = 0;
        // Code by glyph (-1 for none), and the code's width in thousandths of the size.
        std::vector<int> codes;
        Widths widths;
    };
    std::vector<Face> faces(m_fonts.size());
    JoinPart joined;
    QHash<QByteArray, Widths> widthsByName;
    for (size_t f = 0; f < m_fonts.size(); ++f) {
        const SampleBlock &block = blocks[f];
        if (block.codes.size() != m_samples[f].size() || block.size <= 0)
            unexpected("sample glyphs");
        Face &face = faces[f];
        face.selection = block.selection;
        face.size = block.size;
        face.codes.assign(m_samples[f].empty() ? 0 : size_t(m_samples[f].back()) + 1, -1);
        for (size_t g = 0; g < block.codes.size(); ++g)
            face.codes[m_samples[f][g]] = int(block.codes[g]);
        auto known = widthsByName.constFind(block.name);
        if (known == widthsByName.constEnd()) {
            const QByteArray key = '/' + block.name;
            const qsizetype entry = fontEntries.indexOf(key);
            if (entry < 0)
                unexpected("sample font not in resources");
            qsizetype at = entry + key.size();
            const int object = toInt(nextToken(fontEntries, at));
            known = widthsByName.insert(block.name, readWidths(objects, object));
            joined.fonts.emplace_back(block.name, object);
        }
        face.widths = known.value();
    }

    const QByteArrayView firstPage = objects.dictionary(pages.front());
    const qsizetype box = firstPage.indexOf("/MediaBox");
    if (box < 0)
        unexpected("page without size");
    qsizetype at = firstPage.indexOf('[', box) + 1;
    for (int i = 0; i < 3; ++i)
        nextToken(firstPage, at);
    const QByteArray pageHeight = nextToken(firstPage, at).toByteArray();

    joined.overlays.reserve(m_pages.size());
    PageCompressor compressor;
    QByteArray content;
    // One line's operators: its matrix (at most 80 characters), then per glyph at most a shift
    // (24) and its code (4).
    std::vector<char> line;
    for (const Page &page : m_pages) {
        if (page.runs.empty()) {
            joined.overlays.emplace_back();
            continue;
        }
        content.clear();
        content.reserve(qsizetype(page.glyphs.size()) * 6 + 256);
        content.append("q 1 0 0 -1 0 " + pageHeight + " cm BT\n");
        int font = -1;
        std::optional<QRgb> color;
        for (const Run &run : page.runs) {
            const Face &face = faces[size_t(run.font)];
            const Glyph *const glyphs = page.glyphs.data() + run.first;
            if (run.font != font) {
                font = run.font;
                content.append(face.selection).append('\n');
            }
            if (color != run.color) {
                color = run.color;
                appendNumber(content, qRed(run.color) / 255.0, 6);
                content.append(' ');
                appendNumber(content, qGreen(run.color) / 255.0, 6);
                content.append(' ');
                appendNumber(content, qBlue(run.color) / 255.0, 6);
                content.append(" rg\n");
            }
            // Line by line (a cell's text may wrap), each line's glyphs from the left so that the
            // string mostly runs on by the glyphs' own widths.
            const double unit = face.size / 1000;
            const size_t count = size_t(run.count);
            for (size_t begin = 0; begin < count;) {
                size_t end = begin + 1;
                while (end < count && glyphs[end].position.y() == glyphs[begin].position.y())
                    ++end;
                const bool leftward = glyphs[end - 1].position.x() < glyphs[begin].position.x();
                const QPointF &first = glyphs[leftward ? end - 1 : begin].position;
                line.resize(96 + (end - begin) * 30);
                char *out = line.data();
                out = std::copy_n("1 0 0 -1 ", 9, out);
                out = writeNumber(out, first.x(), 6);
                *out++ = ' ';
                out = writeNumber(out, first.y(), 6);
                out = std::copy_n(" Tm[<", 5, out);
                // The text cursor after the last glyph, where the string goes on unless moved.
                double cursor = first.x();
                for (size_t k = 0; k < end - begin; ++k) {
                    const size_t g = leftward ? end - 1 - k : begin + k;
                    const quint32 glyph = glyphs[g].index;
                    const int code = glyph < face.codes.size() ? face.codes[glyph] : -1;
                    if (code < 0)
                        unexpected("glyph without code");
                    // Moves to the glyph's own origin (thousandths of the size, leftwards) when the
                    // string has drifted from it by the painter's own rounding step (1/64 point).
                    const double drift = cursor - glyphs[g].position.x();
                    if (std::abs(drift) >= kTolerance) {
                        const double shift = std::round(drift / unit);
                        *out++ = '>';
                        out = writeNumber(out, shift, 0);
                        *out++ = '<';
                        cursor -= shift * unit;
                    }
                    out = writeHex4(out, uint(code));
                    cursor += face.widths.of(uint(code)) * unit;
                }
                out = std::copy_n(">]TJ\n", 5, out);
                content.append(line.data(), out - line.data());
                begin = end;
            }
        }
        content.append("ET Q\n");
        joined.overlays.push_back(compressor.compress(content));
    }
    joined.pdf = std::move(part);
    joined.dropLastPage = true;
    return joined;
}

namespace {

// Whether the painter draws plain text: page coordinates, no clip, an opaque solid pen.
bool plainPainter(const QPainter &painter)
{
    const QPen pen = painter.pen();
    return painter.transform().type() == QTransform::TxNone && !painter.hasClipping() && painter.opacity() == 1
        && pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
}

} // namespace

void drawGlyphRun(QPainter &painter, const QPointF &origin, const QGlyphRun &run)
{
    PageText *const text = PageText::current();
    if (text && plainPainter(painter) && !run.overline() && !run.underline() && !run.strikeOut())
        text->add(origin, run, painter.pen().color().rgb());
    else
        painter.drawGlyphRun(origin, run);
}

void drawGlyphs(QPainter &painter, const QPointF &origin, const QRawFont &font, const Glyph *glyphs, qsizetype count)
{
    if (PageText *const text = PageText::current(); text && plainPainter(painter)) {
        text->add(origin, font, glyphs, count, painter.pen().color().rgb());
        return;
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(count);
    positions.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        indexes.append(glyphs[i].index);
        positions.append(glyphs[i].position);
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(origin, run);
}

} // namespace pdf
