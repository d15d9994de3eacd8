#pragma once

#include "services/pdf/pdf_join.h"

#include <QByteArray>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QRgb>

#include <vector>

class QPainter;

namespace pdf {

// Glyph runs of long tables kept aside while a part of a document is painted, then written into
// the pages as one text object each (positioned glyph strings), instead of one text operation per
// glyph through the painter. The glyphs are drawn once through the painter on an extra last page,
// so that the part embeds them; that page tells which code each glyph has in the embedded fonts
// and is left out when the parts are joined.
// A glyph of a laid-out text: its index in the font and its origin from the text's origin.
struct Glyph
{
    QPointF position;
    quint32 index;
};

class PageText
{
public:
    // The collector of the part this thread paints, or null (the painter draws).
    static PageText *current();

    // Collects on this thread while it lives.
    class Scope
    {
    public:
        explicit Scope(PageText *text);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        PageText *m_previous;
    };

    // The following runs stand on the next page of the part.
    void beginPage();
    void add(const QPointF &origin, const QGlyphRun &run, QRgb color);
    void add(const QPointF &origin, const QRawFont &font, const Glyph *glyphs, qsizetype count, QRgb color);
    // Draws every collected glyph once, font by font, on the painter's current page.
    void paintSamples(QPainter &painter);
    bool empty() const { return m_glyphCount == 0; }

    // The part as the joiner takes it: its last page (the samples) left out, and the collected
    // text of every page as a compressed content stream. Throws FormatError when the written part
    // is not of the expected shape.
    JoinPart finish(QByteArray part) const;

private:
    struct Run
    {
        int font;
        QRgb color;
        // The run's glyphs in the page's list.
        qsizetype first, count;
    };
    struct Page
    {
        std::vector<Run> runs;
        // Glyph origins on the page, rounded as the painter rounds them (1/64 point).
        std::vector<Glyph> glyphs;
    };
    int fontIndex(const QRawFont &font);

    std::vector<QRawFont> m_fonts;
    // The distinct glyphs of each font, sorted (filled by paintSamples).
    std::vector<std::vector<quint32>> m_samples;
    std::vector<Page> m_pages;
    qsizetype m_glyphCount = 0;
};

// Draws a glyph run in the pen's colour: kept for the page's own text object while a part
// collects, else through the painter.
void drawGlyphRun(QPainter &painter, const QPointF &origin, const QGlyphRun &run);
void drawGlyphs(QPainter &painter, const QPointF &origin, const QRawFont &font, const Glyph *glyphs, qsizetype count);

} // namespace pdf
