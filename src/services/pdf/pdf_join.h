#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>

#include <utility>
#include <vector>

namespace pdf {

// The objects of a PDF file written by QPdfWriter, found through its cross-reference table.
// Throws FormatError when the file is not of that shape or an object is missing.
class PdfObjects
{
public:
    explicit PdfObjects(const QByteArray &bytes);
    ~PdfObjects();
    // The object's text before any stream data, past "N 0 obj".
    QByteArrayView dictionary(int number) const;
    // The decoded data of a stream object (plain or FlateDecode).
    QByteArray streamData(int number) const;
    // The page objects in order.
    std::vector<int> pages() const;
    // The object referenced after `key` in a dictionary ("/Root 3 0 R" gives 3); 0 when absent.
    static int reference(QByteArrayView dictionary, QByteArrayView key);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// One part of a document, with what the join adds to its pages or leaves out.
struct JoinPart
{
    QByteArray pdf;
    // The last page is not joined (a page drawn only for the fonts it embeds).
    bool dropLastPage = false;
    // Per page, a compressed content stream drawn over the page's own; an empty one adds nothing.
    std::vector<QByteArray> overlays;
    // The fonts the overlays name, added to the resources of the pages that have one: the name
    // ("F14") and the font's object number in the part.
    std::vector<std::pair<QByteArray, int>> fonts;
};

// Joins PDF files written by QPdfWriter into one file whose pages are those of the parts in
// order. The first part gives the catalogue, the information and the metadata; each part keeps its
// own fonts and resources, renumbered. Throws FormatError when a part is not of that shape.
QByteArray joinPdfParts(const std::vector<QByteArray> &parts);
QByteArray joinPdfParts(const std::vector<JoinPart> &parts);

// The properties a document carries in its information dictionary.
struct DocumentInfo
{
    QString title, author, subject, creator, producer;
};

// The file with an information dictionary of exactly these properties (empty ones left out) in
// place of its own, keeping its creation date, and its embedded font subsets named as subsets
// ("ABCDEF+NotoSans-Regular"); written as one revision, so that the file keeps its shape. Throws
// FormatError when the file is not of the shape PdfObjects reads.
QByteArray withDocumentInfo(const QByteArray &pdf, const DocumentInfo &info);

} // namespace pdf
