#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>

#include <utility>
#include <vector>

namespace pdf {

// The objects of a PDF file with one cross-reference table (as the canvas writes them), found
// through that table. Throws FormatError when the file is not of that shape or an object is missing.
class PdfObjects
{
public:
    explicit PdfObjects(const QByteArray &bytes);
    ~PdfObjects();
    // The object's text before any stream data, past "N 0 obj".
    QByteArrayView dictionary(int number) const;
    // The page objects in order.
    std::vector<int> pages() const;
    // The object referenced after `key` in a dictionary ("/Root 3 0 R" gives 3); 0 when absent.
    static int reference(QByteArrayView dictionary, QByteArrayView key);
    // The whole object, "N 0 obj" through "endobj".
    QByteArrayView object(int number) const;
    // One more than the highest object number.
    int size() const;
    // The file with these whole objects ("N 0 obj" through "endobj") in place of its own, or
    // added when their numbers are new; written as one revision, so that it keeps its shape.
    QByteArray with(const std::map<int, QByteArray> &objects) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Joins PDF files of that shape into one file whose pages are those of the parts in
// order. The first part gives the catalogue, the information and the metadata; each part keeps its
// own fonts and resources, renumbered. Throws FormatError when a part is not of that shape.
QByteArray joinPdfParts(const std::vector<QByteArray> &parts);

// The properties a document carries in its information dictionary.
struct DocumentInfo
{
    QString title, author, subject, creator, producer;
};

// The parts joined as joinPdfParts joins them, with the properties withDocumentInfo gives: the
// same file, written in one pass, each part read and copied on a thread of its own.
QByteArray joinPdfParts(const std::vector<QByteArray> &parts, const DocumentInfo &info);

// The file with an information dictionary of exactly these properties (empty ones left out) in
// place of its own, keeping its creation date, and its embedded font subsets named as subsets
// ("ABCDEF+NotoSans-Regular"), and an XMP metadata stream of the same properties; written as one
// revision, so that the file keeps its shape. Throws
// FormatError when the file is not of the shape PdfObjects reads.
QByteArray withDocumentInfo(const QByteArray &pdf, const DocumentInfo &info);

} // namespace pdf
