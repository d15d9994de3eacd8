#include "services/pdf/pdf_canvas.h"

#include "core/errors.h"
#include "core/on_demand_library.h"
#include "services/pdf/pdf_page_text.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>

#include <QtGui/private/qfont_p.h>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qtextengine_p.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pdf {

namespace {

// cairo's functions, from the library opened the first time a canvas needs one: the program's
// start does not load cairo (nor pixman and the X libraries it brings).
struct Cairo
{
    OnDemandLibrary library{QStringLiteral(ZELTO_CAIRO_LIBRARY)};
    ZELTO_ON_DEMAND_MEMBER(library, cairo_clip);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_create);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_curve_to);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_destroy);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_fill);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_fill_preserve);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_font_face_destroy);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_font_face_set_user_data);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_font_options_create);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_font_options_destroy);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_font_options_set_hint_metrics);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_font_options_set_hint_style);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_ft_font_face_create_for_ft_face);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_ft_scaled_font_lock_face);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_ft_scaled_font_unlock_face);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_get_source);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_identity_matrix);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_image_surface_create);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_image_surface_get_data);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_image_surface_get_stride);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_line_to);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_matrix_init);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_matrix_init_identity);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_matrix_init_scale);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_move_to);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_new_path);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_paint_with_alpha);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_pattern_set_filter);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_pdf_surface_create_for_stream);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_rectangle);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_restore);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_save);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_scale);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_scaled_font_create);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_scaled_font_destroy);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_scaled_font_get_font_face);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_scaled_font_glyph_extents);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_scaled_font_status);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_dash);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_fill_rule);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_line_cap);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_line_join);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_line_width);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_matrix);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_miter_limit);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_source_rgb);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_source_rgba);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_set_source_surface);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_show_page);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_status_to_string);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_stroke);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_surface_destroy);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_surface_finish);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_surface_flush);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_surface_mark_dirty);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_surface_status);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_tag_begin);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_tag_end);
    ZELTO_ON_DEMAND_MEMBER(library, cairo_translate);
};

// Never destroyed: the faces of a thread that ends late in the program's exit are still freed
// through it.
const Cairo &cairo()
{
    static const Cairo *const table = new Cairo;
    return *table;
}

// ---------------------------------------------------------------------------------------------
// Font bytes

// One FreeType library for every face cairo is given; faces are made and freed under its lock
// (FreeType's own rule for a library shared by threads).
struct FreeType
{
    std::mutex lock;
    FT_Library library = nullptr;
    // Font bytes by PostScript name (fonts registered from memory) and by file. The faces of
    // every thread read them in place, so an entry, once made, is never replaced or removed.
    QHash<QByteArray, QByteArray> byName;
    QHash<QByteArray, QByteArray> byFile;

    FreeType() { FT_Init_FreeType(&library); }
};

FreeType &freeType()
{
    static FreeType *instance = new FreeType;
    return *instance;
}

QByteArray postscriptName(const QByteArray &bytes)
{
    FreeType &ft = freeType();
    const std::lock_guard guard(ft.lock);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(ft.library, reinterpret_cast<const FT_Byte *>(bytes.constData()), FT_Long(bytes.size()), 0,
                           &face)
        != 0)
        return {};
    const char *name = FT_Get_Postscript_Name(face);
    QByteArray result = name ? QByteArray(name) : QByteArray();
    FT_Done_Face(face);
    return result;
}

// The bytes of the font a Qt font engine draws with; empty when they cannot be found.
QByteArray fontBytes(QFontEngine *engine)
{
    const QFontEngine::FaceId id = engine->faceId();
    FreeType &ft = freeType();
    if (!id.filename.isEmpty()) {
        {
            const std::lock_guard guard(ft.lock);
            if (const auto found = ft.byFile.constFind(id.filename); found != ft.byFile.constEnd())
                return *found;
        }
        QFile file(QString::fromUtf8(id.filename));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            const std::lock_guard guard(ft.lock);
            // Threads that read one file at once keep the first copy: faces read it in place.
            auto kept = ft.byFile.constFind(id.filename);
            if (kept == ft.byFile.constEnd())
                kept = ft.byFile.insert(id.filename, bytes);
            return *kept;
        }
    }
    const QByteArray name = engine->properties().postscriptName;
    const std::lock_guard guard(ft.lock);
    return ft.byName.value(name);
}

void doneFace(void *face)
{
    const std::lock_guard guard(freeType().lock);
    FT_Done_Face(static_cast<FT_Face>(face));
}

cairo_user_data_key_t faceKey;

// The cairo faces of this thread, by the bytes (kept by FreeType above) and face index they were
// made from: made once per thread, so that the documents of a thread load their glyphs once. No
// FreeType face is used by two threads (a face is not safe for that), so canvases on several
// threads write at once without waiting on one another.
class ThreadFaces
{
public:
    ~ThreadFaces()
    {
        for (auto &[key, face] : m_faces)
            cairo().cairo_font_face_destroy(face);
    }

    cairo_font_face_t *face(const QByteArray &bytes, int index)
    {
        cairo_font_face_t *&face = m_faces[{bytes.constData(), index}];
        if (face)
            return face;
        FT_Face ftFace = nullptr;
        {
            const std::lock_guard guard(freeType().lock);
            if (FT_New_Memory_Face(freeType().library, reinterpret_cast<const FT_Byte *>(bytes.constData()),
                                   FT_Long(bytes.size()), index, &ftFace)
                != 0)
                return nullptr;
        }
        face = cairo().cairo_ft_font_face_create_for_ft_face(ftFace, FT_LOAD_NO_HINTING);
        if (cairo().cairo_font_face_set_user_data(face, &faceKey, ftFace, doneFace) != CAIRO_STATUS_SUCCESS) {
            cairo().cairo_font_face_destroy(face);
            doneFace(ftFace);
            face = nullptr;
        }
        return face;
    }

private:
    std::map<std::pair<const char *, int>, cairo_font_face_t *> m_faces;
};

cairo_font_face_t *cairoFace(const QByteArray &bytes, int index)
{
    static thread_local ThreadFaces faces;
    return faces.face(bytes, index);
}

// ---------------------------------------------------------------------------------------------
// Text

bool ignorable(char16_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

// Appends the UTF-8 form of UTF-16 text, or of its characters from last to first (an unpaired
// surrogate becomes U+FFFD).
void appendUtf8(QByteArray &out, const QChar *chars, qsizetype count, bool reversed)
{
    std::vector<char32_t> backwards;
    for (qsizetype i = 0; i < count; ++i) {
        char32_t c = chars[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < count && chars[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), chars[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (reversed && count > 1)
            backwards.push_back(c);
        else
            appendUtf8(out, c);
    }
    for (auto c = backwards.rbegin(); c != backwards.rend(); ++c)
        appendUtf8(out, *c);
}

} // namespace

ShapedText::~ShapedText()
{
    clear();
}

void ShapedText::clear()
{
    for (QFontEngine *font : m_fonts) {
        if (!font->ref.deref())
            delete font;
    }
    m_fonts.clear();
    m_runs.clear();
    m_glyphs.clear();
    m_clusters.clear();
    m_text.clear();
}

void ShapedText::add(const QTextItem &item, QPointF origin)
{
    const auto &ti = static_cast<const QTextItemInt &>(item);
    const QGlyphLayout &layout = ti.glyphs;
    if (layout.numGlyphs <= 0 || !ti.fontEngine)
        return;
    const int n = layout.numGlyphs;
    const bool rtl = ti.flags & QTextItem::RightToLeft;

    // Positions as Qt's own engines place them, in the text's order; glyphs that are not printed
    // are left out, and `printed[g]` counts the printed glyphs before glyph g.
    std::vector<Glyph> placed;
    placed.reserve(size_t(n));
    std::vector<int> printed(size_t(n) + 1, 0);
    for (int g = 0; g < n; ++g)
        printed[size_t(g) + 1] = printed[size_t(g)] + (layout.attributes[g].dontPrint ? 0 : 1);
    const double y = origin.y();
    QFixed x = QFixed::fromReal(origin.x());
    if (rtl) {
        for (int g = 0; g < n; ++g) {
            if (!layout.attributes[g].dontPrint)
                x += layout.advances[g] + QFixed::fromFixed(layout.justifications[g].space_18d6);
        }
    }
    for (int g = 0; g < n; ++g) {
        if (layout.attributes[g].dontPrint)
            continue;
        if (rtl)
            x -= layout.advances[g];
        placed.push_back({(x + layout.offsets[g].x).toReal(), y + layout.offsets[g].y.toReal(), layout.glyphs[g] & 0xffffff});
        if (rtl)
            x -= QFixed::fromFixed(layout.justifications[g].space_18d6);
        else
            x += layout.advances[g] + QFixed::fromFixed(layout.justifications[g].space_18d6);
    }
    if (placed.empty())
        return;

    QFontEngine *font = ti.fontEngine;
    if (std::find(m_fonts.begin(), m_fonts.end(), font) == m_fonts.end()) {
        font->ref.ref();
        m_fonts.push_back(font);
    }
    Run run{font, qsizetype(m_glyphs.size()), qsizetype(placed.size()), qsizetype(m_clusters.size()), 0,
            qsizetype(m_text.size()), 0, rtl, ti.chars};

    const int chars = ti.chars && ti.logClusters ? ti.num_chars : 0;
    if (chars == 0) {
        m_glyphs.insert(m_glyphs.end(), placed.begin(), placed.end());
        if (rtl)
            std::reverse(m_glyphs.begin() + run.firstGlyph, m_glyphs.end());
        m_runs.push_back(run);
        return;
    }

    // Clusters from the characters' glyph indexes: characters with the same first glyph form
    // one, showing the printed glyphs up to the next one's.
    struct Piece
    {
        int from, end, firstGlyph, glyphs;
    };
    std::vector<Piece> pieces;
    const unsigned short base = *std::min_element(ti.logClusters, ti.logClusters + chars);
    bool ordered = ti.logClusters[0] == base;
    for (int i = 1; i < chars && ordered; ++i)
        ordered = ti.logClusters[i] >= ti.logClusters[i - 1] && ti.logClusters[i] - base < n;
    if (ordered) {
        int pendingFrom = -1;
        for (int i = 0; i < chars;) {
            int end = i + 1;
            while (end < chars && ti.logClusters[end] == ti.logClusters[i])
                ++end;
            const int first = printed[size_t(ti.logClusters[i] - base)];
            const int shown = printed[size_t(end < chars ? ti.logClusters[end] - base : n)] - first;
            if (shown > 0) {
                pieces.push_back({pendingFrom >= 0 ? pendingFrom : i, end, first, shown});
                pendingFrom = -1;
            } else if (!std::all_of(ti.chars + i, ti.chars + end, [](QChar c) { return ignorable(c.unicode()); })) {
                // Characters whose glyphs are all left out join the cluster before them (or the
                // next one); formatting marks alone are left out of the text.
                if (!pieces.empty())
                    pieces.back().end = end;
                else if (pendingFrom < 0)
                    pendingFrom = i;
            }
            i = end;
        }
    }
    if (!ordered || pieces.empty())
        pieces = {{0, chars, 0, int(placed.size())}};

    // Glyphs that stand (almost) where the one before them does, as the letters of a lam-alef
    // or a mark on its letter, are one cluster: text readers take a glyph so close to the last
    // one for a copy of it.
    const double close = 0.1 * font->fontDef.pixelSize;
    std::vector<Piece> merged;
    merged.reserve(pieces.size());
    for (const Piece &piece : pieces) {
        if (!merged.empty() && std::abs(placed[size_t(piece.firstGlyph)].x - placed[size_t(merged.back().firstGlyph)].x) < close) {
            merged.back().end = piece.end;
            merged.back().glyphs += piece.glyphs;
        } else {
            merged.push_back(piece);
        }
    }

    const auto write = [&](const Piece &piece) {
        const qsizetype before = m_text.size();
        appendUtf8(m_text, ti.chars + piece.from, piece.end - piece.from, rtl);
        m_clusters.push_back({int(m_text.size() - before), piece.glyphs});
        if (rtl) {
            for (int g = piece.firstGlyph + piece.glyphs - 1; g >= piece.firstGlyph; --g)
                m_glyphs.push_back(placed[size_t(g)]);
        } else {
            m_glyphs.insert(m_glyphs.end(), placed.begin() + piece.firstGlyph,
                            placed.begin() + piece.firstGlyph + piece.glyphs);
        }
    };
    if (!rtl) {
        std::for_each(merged.begin(), merged.end(), write);
    } else {
        // Text readers take a right-to-left word's glyphs in the order they stand and turn it
        // around, the characters of a cluster too; the words follow in the text's order.
        const auto isSpace = [&](const Piece &piece) {
            return std::all_of(ti.chars + piece.from, ti.chars + piece.end, [](QChar c) { return c.isSpace(); });
        };
        for (size_t k = 0; k < merged.size();) {
            if (isSpace(merged[k])) {
                write(merged[k++]);
                continue;
            }
            size_t end = k + 1;
            while (end < merged.size() && !isSpace(merged[end]))
                ++end;
            for (size_t w = end; w-- > k;)
                write(merged[w]);
            k = end;
        }
    }
    run.clusterCount = qsizetype(m_clusters.size()) - run.firstCluster;
    run.byteCount = qsizetype(m_text.size()) - run.firstByte;
    m_runs.push_back(run);
}

void ShapedText::orderRuns(qsizetype first)
{
    std::stable_sort(m_runs.begin() + first, m_runs.end(),
                     [](const Run &a, const Run &b) { return a.source < b.source; });
}

// ---------------------------------------------------------------------------------------------
// The recorder

namespace {

// Paint metrics of a device at 72 dots per inch.
int pointMetric(QPaintDevice::PaintDeviceMetric metric, QSizeF size)
{
    switch (metric) {
    case QPaintDevice::PdmWidth:
        return qRound(size.width());
    case QPaintDevice::PdmHeight:
        return qRound(size.height());
    case QPaintDevice::PdmWidthMM:
        return qRound(size.width() * 25.4 / 72);
    case QPaintDevice::PdmHeightMM:
        return qRound(size.height() * 25.4 / 72);
    case QPaintDevice::PdmNumColors:
        return INT_MAX;
    case QPaintDevice::PdmDepth:
        return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY:
        return 72;
    case QPaintDevice::PdmDevicePixelRatio:
        return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

class RecordingEngine final : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(AllFeatures) { }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawTextItem(const QPointF &p, const QTextItem &item) override { text.add(item, p); }
    ShapedText text;
};

class RecordingDevice final : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override { return pointMetric(metric, QSizeF(1e6, 1e6)); }
    mutable RecordingEngine engine;
};

} // namespace

struct TextRecorder::Data
{
    RecordingDevice device;
    QPainter painter;
};

TextRecorder::TextRecorder() : d(std::make_unique<Data>())
{
    d->painter.begin(&d->device);
}

TextRecorder::~TextRecorder()
{
    d->painter.end();
}

std::pair<qsizetype, qsizetype> TextRecorder::record(const QTextLayout &layout)
{
    ShapedText &text = d->device.engine.text;
    const qsizetype before = qsizetype(text.runs().size());
    layout.draw(&d->painter, QPointF(0, 0));
    text.orderRuns(before);
    return {before, qsizetype(d->device.engine.text.runs().size()) - before};
}

const ShapedText &TextRecorder::text() const
{
    return d->device.engine.text;
}

// ---------------------------------------------------------------------------------------------
// The canvas

namespace {

void addPath(cairo_t *cr, const QPainterPath &path)
{
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            cairo().cairo_move_to(cr, e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            cairo().cairo_line_to(cr, e.x, e.y);
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                return;
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            cairo().cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

void setMatrix(cairo_t *cr, const QTransform &t)
{
    cairo_matrix_t m;
    cairo().cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    cairo().cairo_set_matrix(cr, &m);
}

void setColor(cairo_t *cr, const QColor &color, double opacity)
{
    const QColor rgb = color.toRgb();
    const double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF(), a = rgb.alphaF() * opacity;
    if (a >= 1)
        cairo().cairo_set_source_rgb(cr, r, g, b);
    else
        cairo().cairo_set_source_rgba(cr, r, g, b, a);
}

class CanvasEngine;

} // namespace

struct Canvas::Data
{
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    QByteArray bytes;
    std::unique_ptr<CanvasEngine> engine;
    // Cairo fonts of the Qt fonts drawn with (each Qt font held while the canvas lives); null for
    // a font whose bytes are not known.
    std::map<QFontEngine *, cairo_scaled_font_t *> fonts;

    // The pages' texts, written by the canvas itself; cairo draws the rest.
    std::unique_ptr<PageTexts> pageTexts;
    // The font of each cairo font in the page texts, and its size.
    struct TextFont
    {
        int id = -1;
        double size = 0, stretch = 1;
    };
    std::map<cairo_scaled_font_t *, TextFont> textFonts;
    void show(cairo_scaled_font_t *font, const QTransform &transform, const QColor &color, double opacity,
              const QPainterPath *clip, std::span<const PageTexts::Glyph> glyphs, std::string_view text,
              std::span<const PageTexts::Cluster> clusters);

    // Glyphs whose text stands elsewhere, to be drawn without text in the colour and place they
    // were gathered with, by font.
    struct Hidden
    {
        QTransform transform;
        QColor color;
        double opacity = -1;
        std::vector<PageTexts::Glyph> glyphs;
    };
    std::map<cairo_scaled_font_t *, Hidden> hidden;
    std::vector<PageTexts::Glyph> &hiddenGlyphs(cairo_scaled_font_t *font, const QTransform &transform,
                                                const QColor &color, double opacity);
    void showHidden(cairo_scaled_font_t *font, Hidden &glyphs);
    void showHidden();

    // What the file's text layer maps each glyph of a face to. The page texts map a glyph to the
    // first text it is written with alone and write every other text on it as a marked span; this
    // follows that choice ahead of the gathered glyphs being written, so that a text the canvas
    // places itself (a folded word, a cluster's text) goes on a glyph whose map it matches.
    struct GlyphTexts
    {
        // By glyph: 0 when not yet mapped, -1 when mapped by a text of the layout, k when mapped
        // to `texts[k - 1]` by the canvas.
        std::vector<int> of;
        std::vector<std::string> texts;
        // Glyphs that show nothing, the space first; found at the first fold.
        std::vector<quint32> blanks;
        bool blanksFound = false;

        int state(quint32 glyph) const { return glyph < of.size() ? of[glyph] : 0; }
        // Notes a glyph written alone with a text of the layout.
        void noteAlone(quint32 glyph)
        {
            if (glyph >= of.size()) {
                if (glyph > 0xffff)
                    return;
                of.resize(size_t(glyph) + 1, 0);
            }
            if (of[glyph] == 0)
                of[glyph] = -1;
        }
        // Whether the glyph written alone with `text` maps to it: taken for it when not yet mapped.
        bool claim(quint32 glyph, std::string_view text)
        {
            if (glyph > 0xffff)
                return false;
            if (glyph >= of.size())
                of.resize(size_t(glyph) + 1, 0);
            int &state = of[glyph];
            if (state == 0) {
                texts.emplace_back(text);
                state = int(texts.size());
                return true;
            }
            return state > 0 && texts[size_t(state - 1)] == text;
        }
    };
    // By face: the page texts keep one map for every size of a face.
    std::map<cairo_font_face_t *, GlyphTexts> glyphTexts;
    cairo_scaled_font_t *lastTextsFont = nullptr;
    GlyphTexts *lastTexts = nullptr;
    GlyphTexts &texts(cairo_scaled_font_t *font);
    void findBlanks(cairo_scaled_font_t *font, GlyphTexts &known);

    // The advances of the glyphs drawn, by font (NaN for a glyph not yet asked for).
    std::map<cairo_scaled_font_t *, std::vector<double>> advances;
    cairo_scaled_font_t *lastAdvanceFont = nullptr;
    std::vector<double> *lastAdvances = nullptr;
    double advance(cairo_scaled_font_t *font, quint32 glyph);

    cairo_scaled_font_t *scaledFont(QFontEngine *engine);
    void showRun(const ShapedText &text, const ShapedText::Run &run, double dx, double dy, const QColor &color);
};

namespace {

cairo_status_t writeTo(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

class CanvasEngine final : public QPaintEngine
{
public:
    explicit CanvasEngine(Canvas::Data *data) : QPaintEngine(AllFeatures), d(data) { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override
    {
        flush();
        return true;
    }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        flush();
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            pen = state.pen();
        if (flags & DirtyBrush)
            brush = state.brush();
        if (flags & DirtyTransform)
            transform = state.transform();
        if (flags & DirtyOpacity)
            opacity = state.opacity();
        if (flags & DirtyHints)
            smooth = state.renderHints() & QPainter::SmoothPixmapTransform;
        if (flags & DirtyClipEnabled)
            clipEnabled = state.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            const Qt::ClipOperation operation = state.clipOperation();
            if (operation == Qt::NoClip) {
                clip.reset();
                clipEnabled = false;
            } else {
                QPainterPath path;
                if (flags & DirtyClipPath) {
                    path = state.clipPath();
                } else {
                    path.addRegion(state.clipRegion());
                }
                path = state.transform().map(path);
                if (operation == Qt::IntersectClip && clip)
                    clip = clip->intersected(path);
                else
                    clip = path;
                clipEnabled = true;
            }
        }
    }

    // Around every drawing: the clip in device space, then the painter's transform.
    void enter()
    {
        cairo().cairo_save(d->cr);
        if (clipEnabled && clip) {
            cairo().cairo_new_path(d->cr);
            addPath(d->cr, *clip);
            cairo().cairo_set_fill_rule(d->cr, clip->fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                           : CAIRO_FILL_RULE_EVEN_ODD);
            cairo().cairo_clip(d->cr);
        }
        setMatrix(d->cr, transform);
        cairo().cairo_new_path(d->cr);
    }
    void leave()
    {
        cairo().cairo_restore(d->cr);
    }

    bool strokes() const { return pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush; }
    bool fills() const { return brush.style() != Qt::NoBrush; }

    // Fills and strokes the current path.
    void paint(bool fill, Qt::FillRule rule)
    {
        cairo_t *cr = d->cr;
        if (fill && fills()) {
            setColor(cr, brush.color(), opacity);
            cairo().cairo_set_fill_rule(cr, rule == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                    : CAIRO_FILL_RULE_EVEN_ODD);
            if (strokes())
                cairo().cairo_fill_preserve(cr);
            else
                cairo().cairo_fill(cr);
        }
        if (strokes()) {
            setColor(cr, pen.color(), opacity);
            const bool cosmetic = pen.isCosmetic() || pen.widthF() <= 0;
            const double width = pen.widthF() > 0 ? pen.widthF() : 1;
            if (cosmetic)
                cairo().cairo_identity_matrix(cr);
            cairo().cairo_set_line_width(cr, width);
            switch (pen.capStyle()) {
            case Qt::SquareCap:
                cairo().cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
                break;
            case Qt::RoundCap:
                cairo().cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                break;
            default:
                cairo().cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
                break;
            }
            switch (pen.joinStyle()) {
            case Qt::BevelJoin:
                cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
                break;
            case Qt::RoundJoin:
                cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                break;
            default:
                cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                cairo().cairo_set_miter_limit(cr, std::max(1.0, pen.miterLimit() * 2));
                break;
            }
            if (pen.style() != Qt::SolidLine) {
                const QList<qreal> pattern = pen.dashPattern();
                std::vector<double> dashes;
                const double unit = std::max(width, 1.0);
                for (const qreal dash : pattern)
                    dashes.push_back(dash * unit);
                cairo().cairo_set_dash(cr, dashes.data(), int(dashes.size()), pen.dashOffset() * unit);
            }
            cairo().cairo_stroke(cr);
        }
        cairo().cairo_new_path(cr);
    }

    void drawPath(const QPainterPath &path) override
    {
        flush();
        if (!fills() && !strokes())
            return;
        enter();
        addPath(d->cr, path);
        paint(true, path.fillRule());
        leave();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        flush();
        if (!fills() && !strokes())
            return;
        enter();
        for (int i = 0; i < count; ++i)
            cairo().cairo_rectangle(d->cr, rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
        paint(true, Qt::WindingFill);
        leave();
    }
    void drawRects(const QRect *rects, int count) override
    {
        std::vector<QRectF> exact(rects, rects + count);
        drawRects(exact.data(), count);
    }

    void drawLines(const QLineF *lines, int count) override
    {
        flush();
        if (!strokes())
            return;
        enter();
        for (int i = 0; i < count; ++i) {
            cairo().cairo_move_to(d->cr, lines[i].x1(), lines[i].y1());
            cairo().cairo_line_to(d->cr, lines[i].x2(), lines[i].y2());
        }
        paint(false, Qt::WindingFill);
        leave();
    }
    void drawLines(const QLine *lines, int count) override
    {
        std::vector<QLineF> exact(lines, lines + count);
        drawLines(exact.data(), count);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        flush();
        if (count <= 0)
            return;
        QPainterPath path(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode != PolylineMode)
            path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        if (mode == PolylineMode) {
            if (!strokes())
                return;
            enter();
            addPath(d->cr, path);
            paint(false, Qt::WindingFill);
            leave();
            return;
        }
        drawPath(path);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> exact(points, points + count);
        drawPolygon(exact.data(), count, mode);
    }

    void drawEllipse(const QRectF &rect) override
    {
        QPainterPath path;
        path.addEllipse(rect);
        drawPath(path);
    }

    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        flush();
        const QRect area = source.toAlignedRect().intersected(image.rect());
        if (area.isEmpty() || rect.isEmpty())
            return;
        const bool alpha = image.hasAlphaChannel();
        const QImage pixels = image.copy(area).convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
        cairo_surface_t *surface = cairo().cairo_image_surface_create(
            alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, pixels.width(), pixels.height());
        cairo().cairo_surface_flush(surface);
        unsigned char *data = cairo().cairo_image_surface_get_data(surface);
        const int stride = cairo().cairo_image_surface_get_stride(surface);
        for (int row = 0; row < pixels.height(); ++row)
            std::memcpy(data + qsizetype(row) * stride, pixels.constScanLine(row), size_t(pixels.width()) * 4);
        cairo().cairo_surface_mark_dirty(surface);
        enter();
        cairo_t *cr = d->cr;
        cairo().cairo_translate(cr, rect.x(), rect.y());
        cairo().cairo_scale(cr, rect.width() / pixels.width(), rect.height() / pixels.height());
        cairo().cairo_set_source_surface(cr, surface, 0, 0);
        cairo().cairo_pattern_set_filter(cairo().cairo_get_source(cr), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_FAST);
        cairo().cairo_rectangle(cr, 0, 0, pixels.width(), pixels.height());
        cairo().cairo_clip(cr);
        cairo().cairo_paint_with_alpha(cr, opacity);
        leave();
        cairo().cairo_surface_destroy(surface);
    }

    // The items of a line come one by one in the order they stand; they are kept until the line
    // ends, to be written in the text's order.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        if (!line.runs().empty() && (std::abs(p.y() - lineY) > 0.01 || pen.color() != lineColor))
            flush();
        line.add(item, p);
        lineY = p.y();
        lineColor = pen.color();
    }

    // Writes what is kept: the line's items, then the glyphs gathered for one text operation.
    void flush()
    {
        flushLine();
        flushGlyphs();
        d->showHidden();
    }

    void flushLine()
    {
        if (line.runs().empty())
            return;
        line.orderRuns(0);
        showText(line, 0, qsizetype(line.runs().size()), 0, 0, lineColor);
        line.clear();
    }

    // Runs of one font and colour that follow one another (a table's cells) are gathered and
    // written as one text operation.
    //
    // With `fold`, a word of one glyph in another font between spaces of the gathered one (the "/"
    // of "38,000 دینار / 29.01 دولار", which the Arabic face lacks) stays in the gathered
    // operation: its text stands there on a glyph of the gathered font that shows nothing, and its
    // own glyph is drawn later, with all of the page's others, under an empty text. Its characters
    // keep their place in the text layer (readers break words at the spaces, so the stand-in's
    // width does not matter), and the cell is written as one operation instead of three, with no
    // change of font in the middle of its line. Clipped text is left as it is (the glyphs drawn
    // later are not clipped).
    void showText(const ShapedText &text, qsizetype first, qsizetype count, double dx, double dy, const QColor &color,
                  bool fold = false)
    {
        for (qsizetype r = first; r < first + count; ++r) {
            const ShapedText::Run &run = text.runs()[size_t(r)];
            cairo_scaled_font_t *scaled = d->scaledFont(run.font);
            const auto clusters = text.clusters(run);
            if (fold && !(clipEnabled && clip) && scaled && gatheredFont && scaled != gatheredFont && gatheredColor == color
                && run.glyphCount == 1 && clusters.size() == 1 && r + 1 < first + count && !gatheredText.empty()
                && gatheredText.back() == ' ' && foldable(text, text.runs()[size_t(r + 1)])
                && foldRun(text, run, scaled, dx, dy))
                continue;
            if (!scaled || clusters.empty()) {
                flushGlyphs();
                d->showRun(text, run, dx, dy, color);
                continue;
            }
            if (gatheredFont != scaled || gatheredColor != color)
                flushGlyphs();
            gatheredFont = scaled;
            gatheredColor = color;
            gatherRun(text, run, scaled, dx, dy);
        }
    }

    // Adds a run to the gathered operation, noting the glyphs it maps in the text layer.
    void gatherRun(const ShapedText &text, const ShapedText::Run &run, cairo_scaled_font_t *scaled, double dx,
                   double dy)
    {
        const size_t from = glyphs.size();
        placeGlyphs(scaled, text.glyphs(run), dx, dy);
        gatheredText.append(text.text(run), size_t(run.byteCount));
        Canvas::Data::GlyphTexts &known = d->texts(scaled);
        size_t at = from;
        for (const ShapedText::Cluster &cluster : text.clusters(run)) {
            if (cluster.glyphs == 1 && cluster.bytes > 0)
                known.noteAlone(glyphs[at].index);
            this->clusters.push_back({cluster.bytes, cluster.glyphs});
            at += size_t(cluster.glyphs);
        }
    }

    // Whether the run after a word to be folded goes on in the gathered font with a space.
    bool foldable(const ShapedText &text, const ShapedText::Run &next)
    {
        return next.byteCount > 0 && text.text(next)[0] == ' ' && !text.clusters(next).empty()
            && d->scaledFont(next.font) == gatheredFont;
    }

    // Adds a word of one glyph in another font to the gathered operation, as above; false when
    // the gathered font has no glyph that shows nothing. The word goes on a blank glyph that maps
    // to it in the text layer where the face has one free; on the space, in a span, otherwise.
    bool foldRun(const ShapedText &text, const ShapedText::Run &run, cairo_scaled_font_t *scaled, double dx, double dy)
    {
        Canvas::Data::GlyphTexts &known = d->texts(gatheredFont);
        if (!known.blanksFound)
            d->findBlanks(gatheredFont, known);
        if (known.blanks.empty())
            return false;
        const std::string_view word(text.text(run), size_t(run.byteCount));
        const size_t from = glyphs.size();
        placeGlyphs(scaled, text.glyphs(run), dx, dy);
        std::vector<PageTexts::Glyph> &hidden = d->hiddenGlyphs(scaled, transform, gatheredColor, opacity);
        hidden.insert(hidden.end(), glyphs.begin() + qsizetype(from), glyphs.end());
        const auto own = std::find_if(known.blanks.begin() + 1, known.blanks.end(),
                                      [&](quint32 glyph) { return known.claim(glyph, word); });
        if (own != known.blanks.end()) {
            glyphs[from].index = *own;
        } else {
            const quint32 space = known.blanks.front();
            glyphs[from].index = space;
            if (known.state(space) == 0) {
                // The first use in a file maps the space glyph to a space; the word is then
                // written as its own text (a glyph maps to the first text it is written with).
                glyphs.insert(glyphs.begin() + qsizetype(from), glyphs[from]);
                clusters.push_back({1, 1});
                gatheredText.push_back(' ');
                known.noteAlone(space);
            }
        }
        clusters.push_back({int(run.byteCount), 1});  // the run's one cluster
        gatheredText.append(word);
        return true;
    }

    // Qt's layout steps from glyph to glyph by advances rounded to 1/64 of a point; the file
    // places a glyph by the font's own advance. A glyph that stands one rounded advance after the
    // one before it on the same baseline is put one exact advance after it instead, so that the
    // file needs no correction for it (a correction after nearly every other glyph otherwise), as
    // long as it stays within kDrift of its laid-out place; every other step (kerning, marks, the
    // words of a right-to-left line) is kept as laid out.
    static constexpr double kDrift = 0.1;
    void placeGlyphs(cairo_scaled_font_t *scaled, std::span<const ShapedText::Glyph> run, double dx, double dy)
    {
        constexpr double kRounding = 1.0 / 64 + 1e-6;
        double x = 0;
        for (size_t i = 0; i < run.size(); ++i) {
            const ShapedText::Glyph &glyph = run[i];
            const double laid = glyph.x + dx;
            const ShapedText::Glyph *before = i > 0 ? &run[i - 1] : nullptr;
            if (before && glyph.y == before->y) {
                const double advance = d->advance(scaled, before->index);
                const bool step = std::abs(glyph.x - before->x - advance) <= kRounding;
                x = step && std::abs(x + advance - laid) <= kDrift ? x + advance : laid;
            } else {
                x = laid;
            }
            glyphs.push_back({glyph.index, x, glyph.y + dy});
        }
    }

    void flushGlyphs()
    {
        if (glyphs.empty())
            return;
        d->show(gatheredFont, transform, gatheredColor, opacity, clipEnabled && clip ? &*clip : nullptr, glyphs,
                gatheredText, clusters);
        glyphs.clear();
        clusters.clear();
        gatheredText.clear();
        gatheredFont = nullptr;
    }

    Canvas::Data *d;
    QPen pen;
    QBrush brush;
    QTransform transform;
    double opacity = 1;
    bool smooth = false;
    bool clipEnabled = false;
    std::optional<QPainterPath> clip;
    ShapedText line;
    double lineY = 0;
    QColor lineColor;
    // The glyphs gathered for one text operation.
    cairo_scaled_font_t *gatheredFont = nullptr;
    QColor gatheredColor;
    std::vector<PageTexts::Glyph> glyphs;
    std::vector<PageTexts::Cluster> clusters;
    // Kept between text operations with its room (a QByteArray frees it when cleared).
    std::string gatheredText;
    // The glyphs of one run drawn on their own.
    std::vector<PageTexts::Glyph> runGlyphs;
    std::vector<PageTexts::Cluster> runClusters;
};

} // namespace

void Canvas::Data::show(cairo_scaled_font_t *font, const QTransform &transform, const QColor &color, double opacity,
                        const QPainterPath *clip, std::span<const PageTexts::Glyph> glyphs, std::string_view text,
                        std::span<const PageTexts::Cluster> clusters)
{
    const TextFont &f = textFonts[font];
    pageTexts->show(f.id, f.size, f.stretch, transform, color, opacity, clip, glyphs, text, clusters);
}

std::vector<PageTexts::Glyph> &Canvas::Data::hiddenGlyphs(cairo_scaled_font_t *font, const QTransform &transform,
                                                          const QColor &color, double opacity)
{
    Hidden &kept = hidden[font];
    if (!kept.glyphs.empty() && (kept.transform != transform || kept.opacity != opacity || kept.color != color))
        showHidden(font, kept);
    kept.transform = transform;
    kept.color = color;
    kept.opacity = opacity;
    return kept.glyphs;
}

double Canvas::Data::advance(cairo_scaled_font_t *font, quint32 glyph)
{
    if (font != lastAdvanceFont) {
        lastAdvanceFont = font;
        lastAdvances = &advances[font];
    }
    const auto measure = [font](quint32 index) {
        const cairo_glyph_t one{index, 0, 0};
        cairo_text_extents_t extents;
        cairo().cairo_scaled_font_glyph_extents(font, &one, 1, &extents);
        return extents.x_advance;
    };
    // A font's glyph indexes are 16 bits; anything past them is measured each time.
    if (glyph > 0xffff)
        return measure(glyph);
    std::vector<double> &known = *lastAdvances;
    if (glyph >= known.size())
        known.resize(size_t(glyph) + 1, std::numeric_limits<double>::quiet_NaN());
    double &advance = known[glyph];
    if (std::isnan(advance))
        advance = measure(glyph);
    return advance;
}

void Canvas::Data::showHidden(cairo_scaled_font_t *font, Hidden &kept)
{
    // One cluster of no characters: the text layer reads nothing of them.
    const PageTexts::Cluster none{0, int(kept.glyphs.size())};
    show(font, kept.transform, kept.color, kept.opacity, nullptr, kept.glyphs, {}, {&none, 1});
    kept.glyphs.clear();
}

void Canvas::Data::showHidden()
{
    for (auto &[font, kept] : hidden) {
        if (!kept.glyphs.empty())
            showHidden(font, kept);
    }
}

Canvas::Data::GlyphTexts &Canvas::Data::texts(cairo_scaled_font_t *font)
{
    if (font != lastTextsFont) {
        lastTextsFont = font;
        lastTexts = &glyphTexts[cairo().cairo_scaled_font_get_font_face(font)];
    }
    return *lastTexts;
}

void Canvas::Data::findBlanks(cairo_scaled_font_t *font, GlyphTexts &known)
{
    known.blanksFound = true;
    FT_Face face = cairo().cairo_ft_scaled_font_lock_face(font);
    if (!face)
        return;
    // The space, then characters the layout leaves out or rarely meets (a carriage return, fixed
    // spaces) whose glyphs may show nothing.
    static constexpr char32_t kBlanks[] = {0x20,   0x0D,   0x00A0, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
                                           0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x202F, 0x205F, 0x3000};
    std::vector<quint32> found;
    for (const char32_t c : kBlanks) {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (c == 0x20 && glyph == 0)
            break;
        if (glyph != 0 && std::find(found.begin(), found.end(), glyph) == found.end())
            found.push_back(glyph);
    }
    cairo().cairo_ft_scaled_font_unlock_face(font);
    // Only glyphs as wide as the space: the text layer gives a word on one the box it had on the
    // space, which is where readers look for the gaps between words.
    double spaceAdvance = 0;
    for (const quint32 glyph : found) {
        const cairo_glyph_t one{glyph, 0, 0};
        cairo_text_extents_t extents;
        cairo().cairo_scaled_font_glyph_extents(font, &one, 1, &extents);
        const bool blank = extents.width == 0 && extents.height == 0;
        if (known.blanks.empty()) {
            if (!blank)
                return;  // a space that shows something: nothing is folded into this face
            spaceAdvance = extents.x_advance;
            known.blanks.push_back(glyph);
        } else if (blank && extents.x_advance == spaceAdvance) {
            known.blanks.push_back(glyph);
        }
    }
}

cairo_scaled_font_t *Canvas::Data::scaledFont(QFontEngine *engine)
{
    const auto found = fonts.find(engine);
    if (found != fonts.end())
        return found->second;
    engine->ref.ref();
    cairo_scaled_font_t *scaled = nullptr;
    const QByteArray bytes = fontBytes(engine);
    if (!bytes.isEmpty()) {
        cairo_font_face_t *face = cairoFace(bytes, engine->faceId().index);
        if (face) {
            cairo_matrix_t size, identity;
            const double pixels = engine->fontDef.pixelSize;
            cairo().cairo_matrix_init_scale(&size, pixels, pixels);
            if (engine->synthesized() & QFontEngine::SynthesizedStretch && engine->fontDef.stretch > 0)
                size.xx *= engine->fontDef.stretch / 100.0;
            cairo().cairo_matrix_init_identity(&identity);
            cairo_font_options_t *options = cairo().cairo_font_options_create();
            cairo().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            scaled = cairo().cairo_scaled_font_create(face, &size, &identity, options);
            cairo().cairo_font_options_destroy(options);
            const int id = pageTexts->font(bytes, engine->faceId().index);
            if (cairo().cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS || id < 0) {
                cairo().cairo_scaled_font_destroy(scaled);
                scaled = nullptr;
            } else {
                textFonts[scaled] = {id, pixels, size.xx / pixels};
            }
        }
    }
    fonts[engine] = scaled;
    return scaled;
}

void Canvas::Data::showRun(const ShapedText &text, const ShapedText::Run &run, double dx, double dy,
                           const QColor &color)
{
    CanvasEngine &e = *engine;
    const auto glyphs = text.glyphs(run);
    cairo_scaled_font_t *scaled = scaledFont(run.font);
    if (!scaled) {
        // A font without known bytes: its outlines, without text.
        QPainterPath path;
        for (const ShapedText::Glyph &glyph : glyphs) {
            QFixedPoint position{QFixed::fromReal(glyph.x + dx), QFixed::fromReal(glyph.y + dy)};
            glyph_t index = glyph.index;
            run.font->addGlyphsToPath(&index, &position, 1, &path, {});
        }
        e.enter();
        setColor(cr, color, e.opacity);
        addPath(cr, path);
        cairo().cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo().cairo_fill(cr);
        e.leave();
        return;
    }
    e.runGlyphs.resize(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
        e.runGlyphs[i] = {glyphs[i].index, glyphs[i].x + dx, glyphs[i].y + dy};
    const auto clusters = text.clusters(run);
    const QPainterPath *clip = e.clipEnabled && e.clip ? &*e.clip : nullptr;
    if (clusters.empty()) {
        show(scaled, e.transform, color, e.opacity, clip, e.runGlyphs, {}, {});
        return;
    }
    e.runClusters.resize(clusters.size());
    GlyphTexts &known = texts(scaled);
    size_t at = 0;
    for (size_t i = 0; i < clusters.size(); ++i) {
        e.runClusters[i] = {clusters[i].bytes, clusters[i].glyphs};
        if (clusters[i].glyphs == 1 && clusters[i].bytes > 0 && at < glyphs.size())
            known.noteAlone(glyphs[at].index);
        at += size_t(clusters[i].glyphs);
    }
    show(scaled, e.transform, color, e.opacity, clip, e.runGlyphs,
         std::string_view(text.text(run), size_t(run.byteCount)), e.runClusters);
}

Canvas::Canvas(QSizeF pageSize) : m_pageSize(pageSize), d(std::make_unique<Data>())
{
    // Whole points, as the page sizes of the print world are given (A4 is 595 by 842).
    d->surface = cairo().cairo_pdf_surface_create_for_stream(writeTo, &d->bytes, qRound(pageSize.width()),
                                                             qRound(pageSize.height()));
    d->cr = cairo().cairo_create(d->surface);
    d->pageTexts = std::make_unique<PageTexts>(qRound(pageSize.height()));
    d->engine = std::make_unique<CanvasEngine>(d.get());
}

Canvas::~Canvas()
{
    if (d->cr)
        cairo().cairo_destroy(d->cr);
    if (d->surface)
        cairo().cairo_surface_destroy(d->surface);
    for (auto &[engine, scaled] : d->fonts) {
        if (scaled)
            cairo().cairo_scaled_font_destroy(scaled);
        if (!engine->ref.deref())
            delete engine;
    }
}

void Canvas::newPage()
{
    d->engine->flush();
    d->pageTexts->endPage();
    cairo().cairo_show_page(d->cr);
}

QByteArray Canvas::finish()
{
    d->engine->flush();
    // The last page is ended here: cairo leaves out a last page with nothing drawn on it.
    d->pageTexts->endPage();
    cairo().cairo_show_page(d->cr);
    cairo().cairo_destroy(d->cr);
    d->cr = nullptr;
    cairo().cairo_surface_finish(d->surface);
    const cairo_status_t status = cairo().cairo_surface_status(d->surface);
    cairo().cairo_surface_destroy(d->surface);
    d->surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        throw FormatError(QStringLiteral("PDF could not be written: ")
                          + QString::fromUtf8(cairo().cairo_status_to_string(status)));
    return d->pageTexts->addTo(d->bytes);
}

void Canvas::drawText(QPainter &painter, QPointF origin, const ShapedText &text, qsizetype firstRun,
                      qsizetype runCount)
{
    auto *canvas = dynamic_cast<Canvas *>(painter.device());
    if (!canvas || !canvas->d->cr)
        return;
    CanvasEngine &engine = *canvas->d->engine;
    engine.flushLine();
    // The painter hands its state to the engine before it draws; these come straight from it.
    if (engine.transform != painter.transform() || engine.opacity != painter.opacity())
        engine.flushGlyphs();
    engine.transform = painter.transform();
    engine.opacity = painter.opacity();
    engine.showText(text, firstRun, runCount, origin.x(), origin.y(), painter.pen().color(), true);
}

void Canvas::addLink(QPainter &painter, const QRectF &area, const QString &uri)
{
    auto *canvas = dynamic_cast<Canvas *>(painter.device());
    if (!canvas || !canvas->d->cr || uri.isEmpty() || area.isEmpty())
        return;
    const QRectF page = painter.transform().mapRect(area);
    // The address goes into a quoted attribute and from there into a PDF string: every byte that
    // either could read as syntax (quotes, backslashes, parentheses, blanks, controls) or that is
    // not ASCII is percent-encoded.
    QByteArray quoted;
    for (const char byte : uri.toUtf8()) {
        const auto u = static_cast<unsigned char>(byte);
        if (u <= 0x20 || u >= 0x7F || std::strchr("\\'\"()<>{}|^`", byte))
            quoted += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            quoted += byte;
    }
    const QByteArray attributes = QStringLiteral("rect=[%1 %2 %3 %4] uri='%5'")
                                      .arg(page.x(), 0, 'f', 3)
                                      .arg(page.y(), 0, 'f', 3)
                                      .arg(page.width(), 0, 'f', 3)
                                      .arg(page.height(), 0, 'f', 3)
                                      .arg(QString::fromLatin1(quoted))
                                      .toUtf8();
    canvas->d->engine->flush();
    cairo_t *cr = canvas->d->cr;
    cairo().cairo_save(cr);
    cairo().cairo_identity_matrix(cr);
    cairo().cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.constData());
    cairo().cairo_tag_end(cr, CAIRO_TAG_LINK);
    cairo().cairo_restore(cr);
}

QPaintEngine *Canvas::paintEngine() const
{
    return d->engine.get();
}

int Canvas::metric(PaintDeviceMetric metric) const
{
    return pointMetric(metric, m_pageSize);
}

void clearThreadFontCache()
{
    QFontCache::instance()->clear();
}

void registerFontData(const QByteArray &bytes)
{
    const QByteArray name = postscriptName(bytes);
    if (name.isEmpty())
        return;
    FreeType &ft = freeType();
    const std::lock_guard guard(ft.lock);
    if (!ft.byName.contains(name))
        ft.byName.insert(name, bytes);
}

} // namespace pdf
