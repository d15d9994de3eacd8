#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace pdf {

// A TrueType font cut down to the glyphs a document shows, for embedding: the outlines of the
// glyphs marked in `used` (and of the glyphs they are built from, and glyph 0) with their
// indexes kept, so that a glyph's index in the file is its index in the font; the tables a PDF
// reader needs (head, hhea, maxp, hmtx, loca, glyf and the hinting programs). `index` picks the
// font of a collection. Empty when the bytes are not a TrueType font with outlines in a glyf
// table.
QByteArray subsetTrueType(QByteArrayView font, int index, const std::vector<bool> &used);

} // namespace pdf
