#pragma once

#include <QByteArray>

#include <vector>

namespace pdf {

// Joins PDF files written by QPdfWriter into one file whose pages are those of the parts in
// order. The first part gives the catalogue, the information and the metadata; each part keeps its
// own fonts and resources, renumbered. Throws FormatError when a part is not of that shape.
QByteArray joinPdfParts(const std::vector<QByteArray> &parts);

} // namespace pdf
