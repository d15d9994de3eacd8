#pragma once

#include <QByteArray>
#include <QColor>
#include <QTransform>

#include <memory>
#include <span>
#include <string_view>

class QPainterPath;

namespace pdf {

// The texts of a document's pages, written into the pages' content as glyph strings of fonts
// embedded as subsets (Type0 fonts of TrueType outlines, glyph indexes as character codes), with
// a text layer: each glyph shown alone maps to the text it is first shown with (ToUnicode), every
// other cluster is a marked span of its text (ActualText), so that the text extracts as it was
// typed. The pages' other drawing is written elsewhere (by cairo); addTo puts the texts on them.
class PageTexts
{
public:
    struct Glyph
    {
        unsigned long index;
        double x, y;
    };
    // The bytes of the text and the glyphs that show them; a cluster of no bytes shows glyphs
    // that read as nothing.
    struct Cluster
    {
        int bytes, glyphs;
    };

    // `pageHeight` in points: the content is written with the origin at the top left.
    explicit PageTexts(double pageHeight);
    ~PageTexts();
    PageTexts(const PageTexts &) = delete;
    PageTexts &operator=(const PageTexts &) = delete;

    // The font of these bytes (which outlive this object) and face index; -1 when they are not a
    // font the writer can embed.
    int font(const QByteArray &bytes, int faceIndex);

    // Shows glyphs of a font at `size` points (widened by `stretch`), placed by `transform` from
    // the glyphs' coordinates, in `color`, inside `clip` (device coordinates) when given. With no
    // clusters the glyphs carry no text of their own.
    void show(int font, double size, double stretch, const QTransform &transform, const QColor &color, double opacity,
              const QPainterPath *clip, std::span<const Glyph> glyphs, std::string_view text,
              std::span<const Cluster> clusters);
    // Ends the current page.
    void endPage();
    // Whether the glyph of the font written alone with `text` maps to it in the text layer (taken
    // for it when it maps to nothing yet).
    bool claim(int font, unsigned long glyph, std::string_view text);

    // The file cairo wrote for the same pages, with the texts on them. Throws FormatError when
    // its pages are not these pages.
    QByteArray addTo(const QByteArray &pdf) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace pdf
