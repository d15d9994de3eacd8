#pragma once

#include <QByteArray>
#include <QChar>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QSizeF>

#include <memory>
#include <span>
#include <vector>

class QFontEngine;
class QPainter;
class QTextLayout;
class QTextItem;

namespace pdf {

// Glyphs shaped by Qt with the characters each cluster of them shows, ready to be written with a
// text layer: runs of one font each, their glyphs at positions from the text's origin.
class ShapedText
{
public:
    struct Glyph
    {
        double x, y;
        quint32 index;
    };
    // A cluster: the bytes of the run's UTF-8 text and the glyphs that show them.
    struct Cluster
    {
        int bytes, glyphs;
    };
    struct Run
    {
        QFontEngine *font;
        qsizetype firstGlyph, glyphCount;
        qsizetype firstCluster, clusterCount;
        qsizetype firstByte, byteCount;
        // Right to left: each word's glyphs and clusters stand from left to right, a cluster's
        // characters from last to first; the words follow in the text's order.
        bool rightToLeft;
        // The characters the run shows, while their text lives (for putting runs in the text's
        // order).
        const QChar *source;
    };

    ShapedText() = default;
    ~ShapedText();
    ShapedText(const ShapedText &) = delete;
    ShapedText &operator=(const ShapedText &) = delete;

    // Appends the glyphs of a text item drawn at `origin`.
    void add(const QTextItem &item, QPointF origin);
    // Puts the runs from `first` on in the order of their characters, when they come from one
    // text (drawn in the order they stand on the line).
    void orderRuns(qsizetype first);
    void clear();

    std::span<const Run> runs() const { return m_runs; }
    std::span<const Glyph> glyphs(const Run &run) const
    {
        return std::span<const Glyph>(m_glyphs).subspan(size_t(run.firstGlyph), size_t(run.glyphCount));
    }
    std::span<const Cluster> clusters(const Run &run) const
    {
        return std::span<const Cluster>(m_clusters).subspan(size_t(run.firstCluster), size_t(run.clusterCount));
    }
    const char *text(const Run &run) const { return m_text.constData() + run.firstByte; }

private:
    std::vector<Run> m_runs;
    std::vector<Glyph> m_glyphs;
    std::vector<Cluster> m_clusters;
    QByteArray m_text;
    // Every font a run names, held until the text goes.
    std::vector<QFontEngine *> m_fonts;
};

// Lays texts down once to be drawn later on a Canvas, as often as they are needed: what the
// layout's lines draw, recorded as shaped text.
class TextRecorder
{
public:
    TextRecorder();
    ~TextRecorder();
    // Records the layout drawn at the origin; returns the runs it added to text().
    std::pair<qsizetype, qsizetype> record(const QTextLayout &layout);
    const ShapedText &text() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// A paint device that writes a PDF, one unit a point: paths and images through cairo, texts by
// its own page texts (PageTexts), with a text layer in which every glyph or cluster maps to the characters it shows (ToUnicode, and
// ActualText for ligatures), so that the text extracts as it was typed in every script.
class Canvas : public QPaintDevice
{
public:
    explicit Canvas(QSizeF pageSize);
    ~Canvas() override;
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    QSizeF pageSize() const { return m_pageSize; }
    // Ends the current page; drawing goes on on the next one.
    void newPage();
    // The finished file. The painter must have ended.
    QByteArray finish();

    // Draws recorded runs at `origin` in the painter's pen colour, if the painter draws on a
    // canvas.
    static void drawText(QPainter &painter, QPointF origin, const ShapedText &text, qsizetype firstRun,
                         qsizetype runCount);
    // Makes the area (in the painter's coordinates) a link to the address on the current page, if
    // the painter draws on a canvas.
    static void addLink(QPainter &painter, const QRectF &area, const QString &uri);

    QPaintEngine *paintEngine() const override;

    // The writer's own state (cairo's surface, the page texts, the fonts), shared with the paint
    // engine.
    struct Data;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_pageSize;
    std::unique_ptr<Data> d;
};

// Makes a font's own bytes known to the canvas, which embeds them for the texts drawn with it
// (fonts registered with Qt from memory carry no file to read them again from).
void registerFontData(const QByteArray &bytes);

// Empties Qt's font cache of the calling thread (Qt empties only the cache of the thread that
// changes the font database).
void clearThreadFontCache();

} // namespace pdf
