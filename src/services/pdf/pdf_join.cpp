/*
 * Reads PDF files of a plain form, joins several into one and rewrites single ones with new
 * objects or document properties. parse() turns the bytes into a Part, which holds the byte range
 * of each object and the numbers of the main ones, and the other code works on those ranges.
 * Joining renumbers the objects, puts all pages under one page tree and writes a new
 * cross-reference table; with properties it does so on one thread a part. PdfObjects gives read
 * access to one parsed file, and both PdfObjects::with() and withDocumentInfo() end in rewrite().
 * Input that does not fit the expected form throws FormatError.
 */
#include "services/pdf/pdf_join.h"

#include "core/errors.h"

#include <QByteArrayView>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace pdf {

namespace {

// One parsed file. The ranges are offsets into `bytes`, not pointers, so they stay right when a
// Part is moved. A 0 in root, info, pages or metadata means that no reference was found; `kids`
// holds the page objects in page order.
struct Part
{
    QByteArray bytes;
    // The byte range of each object, "N 0 obj" through "endobj", by object number.
    std::map<int, std::pair<qsizetype, qsizetype>> objects;
    int root = 0;
    int info = 0;
    int pages = 0;
    int metadata = 0;
    std::vector<int> kids;
};

[[noreturn]] void malformed(const char *what)
{
    throw FormatError(QStringLiteral("PDF part cannot be joined: ") + QLatin1String(what));
}

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    // Tabs and comments are not skipped, so the code around it relies on files that separate their
    // tokens with spaces and line ends.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    return at;
}

// Reads an unsigned number at `at`; -1 when there is none.
int readNumber(QByteArrayView text, qsizetype &at)
{
    const qsizetype start = at;
    qint64 value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        // The cap keeps the result within an int. It holds for file offsets as well as object
        // numbers, since parse() reads both with this function. On success `at` stands just behind
        // the last digit.
        if (value > 100000000)
            return -1;
        ++at;
    }
    return at == start ? -1 : int(value);
}

// The object referenced after `key` in a dictionary ("/Root 3 0 R" gives 3); 0 when absent.
int referenceAfter(QByteArrayView dictionary, QByteArrayView key)
{
    // Only the first place where the key occurs is looked at, and only generation 0 is accepted:
    // "/Root 3 1 R" gives 0, the same as a missing key.
    const qsizetype found = dictionary.indexOf(key);
    if (found < 0)
        return 0;
    qsizetype at = skipSpace(dictionary, found + key.size());
    const int number = readNumber(dictionary, at);
    if (number < 0 || !dictionary.sliced(at).startsWith(" 0 R"))
        return 0;
    return number;
}

// The dictionary part of an object: everything before its stream data.
QByteArrayView dictionaryOf(QByteArrayView object)
{
    // The cut is before the keyword, so "stream" and the data belong to the remainder. An object
    // without a stream comes back whole with its "endobj", and its remainder is empty.
    const qsizetype stream = object.indexOf("stream\n");
    return stream < 0 ? object : object.first(stream);
}

// Finds the objects through the cross-reference table, not by scanning, so text inside streams
// that looks like an object is no concern. It starts from the last "startxref", reads one table
// that must begin at object 0, takes the root and information references from the trailer,
// measures each object and lists the kids of the page tree. The bytes are kept in the Part.
Part parse(const QByteArray &bytes)
{
    Part part;
    part.bytes = bytes;
    const QByteArrayView text(part.bytes);
    const qsizetype startxref = text.lastIndexOf("startxref");
    if (startxref < 0)
        malformed("no startxref");
    qsizetype at = skipSpace(text, startxref + 9);
    const int xref = readNumber(text, at);
    if (xref < 0 || xref >= text.size() || !text.sliced(xref).startsWith("xref"))
        malformed("no cross-reference table");
    at = skipSpace(text, xref + 4);
    const int first = readNumber(text, at);
    at = skipSpace(text, at);
    const int count = readNumber(text, at);
    if (first != 0 || count <= 0)
        malformed("unexpected cross-reference section");
    at = skipSpace(text, at);
    std::vector<std::pair<qsizetype, int>> offsets;
    for (int number = 0; number < count; ++number) {
        // An entry is ten offset digits, a space, five generation digits, a space and the letter n
        // or f. That makes 18 bytes with the letter at index 17; the line end is left to
        // skipSpace().
        if (at + 18 > text.size())
            malformed("short cross-reference table");
        const QByteArrayView entry = text.sliced(at, 18);
        qsizetype cursor = 0;
        const int offset = readNumber(entry, cursor);
        if (offset < 0)
            malformed("bad cross-reference entry");
        // Cairo lists the numbers it set aside and never wrote as in use, at whatever offset its
        // output had then: an entry counts only where its object stands.
        if (entry[17] == 'n' && offset < text.size()) {
            qsizetype cursor = offset;
            if (readNumber(text, cursor) == number && text.sliced(cursor).startsWith(" 0 obj"))
                offsets.emplace_back(offset, number);
        }
        at = skipSpace(text, at + 18);
    }
    const qsizetype trailer = text.indexOf("trailer", at);
    if (trailer < 0)
        malformed("no trailer");
    const QByteArrayView trailerText = text.sliced(trailer, startxref - trailer);
    part.root = referenceAfter(trailerText, "/Root");
    part.info = referenceAfter(trailerText, "/Info");

    // Sorted by position, each object is bounded by the start of the next one, and the last by the
    // table. With objects at 15 and 80 and an "endobj" at 70, the first range is 15 to 76.
    std::sort(offsets.begin(), offsets.end());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const qsizetype begin = offsets[i].first;
        const qsizetype limit = i + 1 < offsets.size() ? offsets[i + 1].first : xref;
        // The last "endobj" before the limit is taken, because stream data may happen to contain
        // the same word earlier.
        const qsizetype end = text.sliced(0, limit).lastIndexOf("endobj");
        if (begin >= text.size() || end < begin)
            malformed("object without end");
        part.objects[offsets[i].second] = {begin, end + 6};
    }
    const auto body = [&](int number) -> QByteArrayView {
        const auto found = part.objects.find(number);
        // A missing /Root or /Pages reads as number 0, which normally has no object, and so fails
        // here too.
        if (found == part.objects.end())
            malformed("missing object");
        return text.sliced(found->second.first, found->second.second - found->second.first);
    };
    const QByteArrayView catalog = body(part.root);
    part.pages = referenceAfter(catalog, "/Pages");
    part.metadata = referenceAfter(catalog, "/Metadata");
    const QByteArrayView pages = body(part.pages);
    // The kids are taken as they stand, without going down into them, so the page tree is expected
    // to be flat with one kid for each page.
    qsizetype kids = pages.indexOf("/Kids");
    if (kids < 0)
        malformed("page tree without kids");
    kids = pages.indexOf('[', kids);
    const qsizetype close = pages.indexOf(']', kids);
    if (kids < 0 || close < 0)
        malformed("page tree without kids");
    at = skipSpace(pages, kids + 1);
    while (at < close) {
        const int number = readNumber(pages, at);
        if (number < 0 || !pages.sliced(at).startsWith(" 0 R"))
            malformed("bad page reference");
        part.kids.push_back(number);
        // Steps over the four characters of " 0 R" to the next reference or the closing bracket.
        at = skipSpace(pages, at + 4);
    }
    return part;
}

// Copies `text` with every "N 0 R" reference renumbered through `map`.
void appendRenumbered(QByteArray &out, QByteArrayView text, const std::map<int, int> &map)
{
    // `copied` marks how far the source has been written out. Only the number itself is replaced,
    // and the " 0 R" behind it follows with the next run: with 3 mapped to 7, "/F 3 0 R /W 3"
    // becomes "/F 7 0 R /W 3".
    qsizetype at = 0;
    qsizetype copied = 0;
    while (at < text.size()) {
        const char c = text[at];
        // A digit inside a number or behind a decimal point does not begin an object number;
        // otherwise the 5 of "1.5" could be read as one.
        if (c < '0' || c > '9' || (at > 0 && ((text[at - 1] >= '0' && text[at - 1] <= '9') || text[at - 1] == '.'))) {
            ++at;
            continue;
        }
        qsizetype cursor = at;
        const int number = readNumber(text, cursor);
        // The character behind the R must not be a letter or digit, so that the colour operator in
        // "1 0 0 RG" is not taken for a reference to object 0.
        if (number >= 0 && text.sliced(cursor).startsWith(" 0 R")
            && (cursor + 4 == text.size() || !std::isalnum(static_cast<unsigned char>(text[cursor + 4])))) {
            // The objects that later parts lose have no number in the map, so a kept object that
            // refers to one of them makes the join fail. A reference to a page tree becomes 1,
            // which gives each page its new parent.
            const auto found = map.find(number);
            if (found == map.end())
                malformed("reference to an unknown object");
            out.append(text.sliced(copied, at - copied));
            out.append(QByteArray::number(found->second));
            copied = cursor;
        }
        at = cursor;
    }
    out.append(text.sliced(copied));
}


// The joined file's page tree.
constexpr int pagesNumber = 1;

// The joined file's number of every object of the parts: the first part's page tree stands for
// all; later parts lose their catalogue, information, metadata and page tree. Gives the first
// number left over.

int numberObjects(const std::vector<Part> &parts, std::vector<std::map<int, int>> &maps)
{
    // Two parts that each hold a page tree 1, a page 2 and a catalogue 3 give: first part 1, 2, 3;
    // second part 1 and 4, with its catalogue dropped; returned 5. `maps` must already have one
    // entry for each part.
    int next = 2;
    for (size_t p = 0; p < parts.size(); ++p) {
        const Part &part = parts[p];
        for (const auto &[number, range] : part.objects) {
            if (number == part.pages) {
                maps[p][number] = pagesNumber;
                continue;
            }
            if (p > 0 && (number == part.root || number == part.info || number == part.metadata))
                continue;
            maps[p][number] = next++;
        }
    }
    return next;
}

// Declared ahead because PdfObjects::with() needs it; the body stands further down.
QByteArray rewrite(const Part &part, const std::map<int, QByteArray> &replaced, int size, int info);

} // namespace

struct PdfObjects::Data
{
    Part part;
};

// Parses at once, so a malformed file throws here. The views that dictionary() and object() give
// point into the bytes held in `d` and must not outlive this object.
PdfObjects::PdfObjects(const QByteArray &bytes) : d(std::make_unique<Data>())
{
    d->part = parse(bytes);
}

// Defined where Data is a complete type, as the owning pointer needs that to delete it.
PdfObjects::~PdfObjects() = default;

QByteArrayView PdfObjects::dictionary(int number) const
{
    const auto found = d->part.objects.find(number);
    if (found == d->part.objects.end())
        malformed("missing object");
    const QByteArrayView object =
        QByteArrayView(d->part.bytes).sliced(found->second.first, found->second.second - found->second.first);
    // The object's own number is taken off, so the view begins with " 0 obj". A search for
    // references can then not stumble over it.
    qsizetype cursor = 0;
    readNumber(object, cursor);
    return dictionaryOf(object.sliced(cursor));
}

std::vector<int> PdfObjects::pages() const
{
    return d->part.kids;
}

int PdfObjects::reference(QByteArrayView dictionary, QByteArrayView key)
{
    return referenceAfter(dictionary, key);
}

QByteArrayView PdfObjects::object(int number) const
{
    // Gives the text from "N 0 obj" through "endobj", which is the same form that with() takes for
    // its replacements. An unknown number throws.
    const auto found = d->part.objects.find(number);
    if (found == d->part.objects.end())
        malformed("missing object");
    return QByteArrayView(d->part.bytes).sliced(found->second.first, found->second.second - found->second.first);
}

int PdfObjects::size() const
{
    // One more than the highest number, as the trailer's /Size counts it; entry 0 is the free one,
    // so a file without objects has size 1.
    return d->part.objects.empty() ? 1 : d->part.objects.rbegin()->first + 1;
}

QByteArray PdfObjects::with(const std::map<int, QByteArray> &objects) const
{
    // Each given object must be complete, from "N 0 obj" to "endobj" and under the number of its
    // key, because it is written unchanged. Adding object 15 to a file that ends at 12 raises the
    // size from 13 to 16, and 13 and 14 become free entries.
    int size = this->size();
    if (!objects.empty())
        size = std::max(size, objects.rbegin()->first + 1);
    return rewrite(d->part, objects, size, d->part.info);
}

QByteArray joinPdfParts(const std::vector<QByteArray> &inputs)
{
    // No input gives an empty result, and a single input is returned as it is, without being
    // parsed or checked.
    if (inputs.empty())
        return {};
    if (inputs.size() == 1)
        return inputs.front();
    std::vector<Part> parts;
    parts.reserve(inputs.size());
    for (const QByteArray &input : inputs)
        parts.push_back(parse(input));

    std::vector<std::map<int, int>> maps(parts.size());
    const int next = numberObjects(parts, maps);

    qsizetype total = 0;
    for (const QByteArray &input : inputs)
        total += input.size();
    QByteArray out;
    out.reserve(total + 64 * qsizetype(next));
    // The header ("%PDF-1.5" and its binary comment) is what precedes the first object.
    qsizetype firstObject = parts.front().bytes.size();
    // The objects are ordered by number, not by position, so the lowest offset has to be searched
    // for.
    for (const auto &[number, range] : parts.front().objects)
        firstObject = std::min(firstObject, range.first);
    out.append(QByteArrayView(parts.front().bytes).first(firstObject));
    std::vector<qsizetype> offsets(size_t(next), 0);
    int pageCount = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        const Part &part = parts[p];
        const QByteArrayView text(part.bytes);
        pageCount += int(part.kids.size());
        for (const auto &[number, range] : part.objects) {
            const auto mapped = maps[p].find(number);
            // Skips what numberObjects() dropped, and also each part's page tree, which is written
            // once for all of them below.
            if (mapped == maps[p].end() || mapped->second == pagesNumber)
                continue;
            const QByteArrayView object = text.sliced(range.first, range.second - range.first);
            // Past "N 0 obj": the dictionary is renumbered, stream data copied as it is.
            qsizetype cursor = 0;
            readNumber(object, cursor);
            const QByteArrayView rest = object.sliced(cursor);
            const QByteArrayView dictionary = dictionaryOf(rest);
            offsets[size_t(mapped->second)] = out.size();
            out.append(QByteArray::number(mapped->second));
            // Stream data must stay out of the renumbering: its bytes could look like a reference,
            // and a changed length would no longer agree with /Length.
            appendRenumbered(out, dictionary, maps[p]);
            out.append(rest.sliced(dictionary.size()));
            out.append('\n');
        }
    }
    offsets[size_t(pagesNumber)] = out.size();
    out.append("1 0 obj\n<<\n/Type /Pages\n/Kids \n[\n");
    for (size_t p = 0; p < parts.size(); ++p) {
        // The pages follow the order of the inputs, and within a part the order of its own kids. A
        // kid that has no object throws std::out_of_range from at().
        for (const int kid : parts[p].kids)
            out.append(QByteArray::number(maps[p].at(kid)) + " 0 R\n");
    }
    out.append("]\n/Count " + QByteArray::number(pageCount) + "\n>>\nendobj\n");

    const qsizetype xref = out.size();
    out.append("xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n");
    // Cross-reference entries have a fixed width of twenty bytes, hence the ten digits and the
    // space before the line end. Each number below `next` was given to an object that has been
    // written, so no free entries are needed.
    for (int number = 1; number < next; ++number)
        out.append(QByteArray::number(offsets[size_t(number)]).rightJustified(10, '0') + " 00000 n \n");
    out.append("trailer\n<<\n/Size " + QByteArray::number(next));
    if (parts.front().info)
        out.append("\n/Info " + QByteArray::number(maps[0].at(parts.front().info)) + " 0 R");
    out.append("\n/Root " + QByteArray::number(maps[0].at(parts.front().root)) + " 0 R\n>>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n");
    return out;
}

namespace {

// A PDF text string: UTF-16BE with its byte order mark, in hexadecimal.
QByteArray textString(const QString &text)
{
    // Hexadecimal needs no escaping of brackets or backslashes. "A" becomes <FEFF0041>, and a
    // character outside the basic plane takes two units, as QString stores it.
    QByteArray out("<FEFF");
    out.reserve(6 + 4 * text.size());
    for (const QChar c : text)
        out.append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper());
    out.append('>');
    return out;
}

// The literal string after `key` in a dictionary, brackets included; empty when absent.
QByteArrayView literalAfter(QByteArrayView dictionary, QByteArrayView key)
{
    const qsizetype found = dictionary.indexOf(key);
    if (found < 0)
        return {};
    const qsizetype open = skipSpace(dictionary, found + key.size());
    if (open >= dictionary.size() || dictionary[open] != '(')
        return {};
    // Ends at the first closing bracket, so it suits values without nested or escaped brackets,
    // such as the creation date it is used for.
    const qsizetype close = dictionary.indexOf(')', open);
    return close < 0 ? QByteArrayView() : dictionary.sliced(open, close - open + 1);
}

// The name after `key` ("/BaseFont /NotoSans-Regular" gives NotoSans-Regular); empty when absent.
QByteArrayView nameAfter(QByteArrayView dictionary, QByteArrayView key)
{
    const qsizetype found = dictionary.indexOf(key);
    if (found < 0)
        return {};
    const qsizetype slash = skipSpace(dictionary, found + key.size());
    if (slash >= dictionary.size() || dictionary[slash] != '/')
        return {};
    qsizetype end = slash + 1;
    // The name stops at white space or a delimiter, so "/BaseFont /Abc/Type" gives Abc.
    while (end < dictionary.size() && !std::isspace(static_cast<unsigned char>(dictionary[end]))
           && !QByteArrayView("/[]<>()").contains(dictionary[end]))
        ++end;
    return dictionary.sliced(slash + 1, end - slash - 1);
}

// Whether a font name already carries a subset tag ("ABCDEF+").
bool tagged(QByteArrayView name)
{
    // Eight is the shortest name with a tag: six capitals, the plus and one character. Such fonts
    // are passed over, so running the step again adds no second tag.
    if (name.size() < 8 || name[6] != '+')
        return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The object texts in which an embedded font subset gets its tag: the Type0 font, its descendant
// and its descriptor, each named "ABCDEF+Name". The tag follows from the name and the descriptor,
// so that each subset of a joined file has a tag of its own.
std::map<int, QByteArray> subsetTags(const Part &part, const std::function<int(int)> &numberInFile = {})
{
    // The returned texts are what dictionaryOf() gives for the object, still under the part's own
    // numbers; a caller has to append the stream remainder itself. `numberInFile` translates a
    // descriptor's number into the joined file's.
    const QByteArrayView text(part.bytes);
    const auto dictionary = [&](int number) -> QByteArrayView {
        const auto found = part.objects.find(number);
        // An unknown number gives an empty view here instead of an error, so a font with an
        // unusual structure stays untagged and does not stop the document.
        if (found == part.objects.end())
            return {};
        return dictionaryOf(text.sliced(found->second.first, found->second.second - found->second.first));
    };
    std::map<int, QByteArray> renamed;
    const auto rename = [&](int number, QByteArrayView key, QByteArrayView name, const QByteArray &tag) {
        // Starts from the text already changed, if there is one, so that an earlier replacement in
        // the same object is kept. Without the exact key, one space and the name, nothing is
        // stored.
        QByteArray object = renamed.count(number) ? renamed[number] : dictionary(number).toByteArray();
        const QByteArray from = key.toByteArray() + " /" + name.toByteArray();
        const qsizetype at = object.indexOf(from);
        if (at < 0)
            return false;
        object.replace(at, from.size(), key.toByteArray() + " /" + tag + '+' + name.toByteArray());
        renamed[number] = object;
        return true;
    };
    for (const auto &[number, range] : part.objects) {
        const QByteArrayView font = dictionary(number);
        if (!font.contains("/Subtype /Type0"))
            continue;
        const QByteArrayView name = nameAfter(font, "/BaseFont");
        const qsizetype descendants = font.indexOf("/DescendantFonts");
        if (name.isEmpty() || tagged(name) || descendants < 0)
            continue;
        qsizetype at = font.indexOf('[', descendants);
        if (at < 0)
            continue;
        at = skipSpace(font, at + 1);
        // "/DescendantFonts [ 5 0 R ]" gives 5. If no number stands there, the result is -1, the
        // lookups that follow come back empty and the font is skipped.
        const int cid = readNumber(font, at);
        const QByteArrayView cidFont = dictionary(cid);
        const int descriptor = referenceAfter(cidFont, "/FontDescriptor");
        const QByteArrayView described = dictionary(descriptor);
        // Only an embedded font is a subset of one.
        if (!descriptor || !(described.contains("/FontFile2") || described.contains("/FontFile3")))
            continue;
        // The hash runs over text such as "NotoSans-Regular#12". Parts often carry the same font
        // name under the same descriptor number, so the joined number is what tells their subsets
        // apart. It also gives the tags that withDocumentInfo() would give the joined file.
        quint32 hash = 2166136261u;
        for (const char c : name.toByteArray() + '#' + QByteArray::number(numberInFile ? numberInFile(descriptor) : descriptor))
            hash = (hash ^ quint8(c)) * 16777619u;
        QByteArray tag(6, 'A');
        // Each letter is the remainder by 26, so a hash of 27 gives B. The letter is mixed back in
        // before the next one is drawn.
        for (char &c : tag) {
            c = char('A' + hash % 26);
            hash = hash / 26 + 0x9E3779B9u * quint32(c);
        }
        rename(number, "/BaseFont", name, tag);
        // The descendant and the descriptor are renamed only where they carry the same name as the
        // Type0 font. `name` still points into the part's bytes, so the replacement before does
        // not disturb it.
        if (nameAfter(cidFont, "/BaseFont") == name)
            rename(cid, "/BaseFont", name, tag);
        if (nameAfter(described, "/FontName") == name)
            rename(descriptor, "/FontName", name, tag);
    }
    return renamed;
}

} // namespace

namespace {

QString xmlEscaped(QString text)
{
    // The ampersand goes first, since the other two replacements bring in ampersands of their own:
    // "a<b" would otherwise end as "a&amp;lt;b".
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// The XMP packet of the properties: the same title, author, subject, creator and producer as the
// information dictionary.
QByteArray xmpMetadata(const DocumentInfo &info)
{
    // Empty properties are left out, apart from the producer, which is written in any case. The
    // description goes in through a single arg() at the end, whose inserted text is not searched
    // again, so a title that contains "%1" comes through unchanged.
    QString description;
    const auto alternative = [](const QString &text) {
        return QStringLiteral("<rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt>").arg(xmlEscaped(text));
    };
    if (!info.title.isEmpty())
        description += QStringLiteral("<dc:title>") + alternative(info.title) + QStringLiteral("</dc:title>");
    if (!info.author.isEmpty())
        description += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>")
                           .arg(xmlEscaped(info.author));
    if (!info.subject.isEmpty())
        description += QStringLiteral("<dc:description>") + alternative(info.subject)
                     + QStringLiteral("</dc:description>");
    if (!info.creator.isEmpty())
        description += QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>").arg(xmlEscaped(info.creator));
    description += QStringLiteral("<pdf:Producer>%1</pdf:Producer>").arg(xmlEscaped(info.producer));
    return QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                          "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                          "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                          "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                          "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
                          "%1</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
        .arg(description)
        .toUtf8();
}

} // namespace

namespace {

// The information dictionary object of the properties, keeping the creation date.
QByteArray infoObject(int number, const DocumentInfo &info, QByteArrayView created)
{
    // Empty properties get no entry. `created` is copied with its brackets as literalAfter() found
    // it. The text ends at "endobj" without a line end, which the callers add.
    QByteArray dictionary = QByteArray::number(number) + " 0 obj\n<<";
    const std::pair<const char *, const QString *> entries[] = {{"/Title ", &info.title},
                                                                {"/Author ", &info.author},
                                                                {"/Subject ", &info.subject},
                                                                {"/Creator ", &info.creator},
                                                                {"/Producer ", &info.producer}};
    for (const auto &[key, value] : entries) {
        if (!value->isEmpty())
            dictionary.append("\n" + QByteArray(key) + textString(*value));
    }
    if (!created.isEmpty())
        dictionary.append("\n/CreationDate " + created.toByteArray());
    dictionary.append("\n>>\nendobj");
    return dictionary;
}

QByteArray metadataObject(int number, const DocumentInfo &info)
{
    // /Length counts the UTF-8 bytes of the packet, not its characters, and leaves out the line
    // end before "endstream".
    const QByteArray xmp = xmpMetadata(info);
    return QByteArray::number(number) + " 0 obj\n<<\n/Type /Metadata\n/Subtype /XML\n/Length "
        + QByteArray::number(xmp.size()) + "\n>>\nstream\n" + xmp + "\nendstream\nendobj";
}

// Runs `work` for every index below `count`, the first on the calling thread and the others on
// threads of their own.
void onThreads(size_t count, const std::function<void(size_t)> &work)
{
    std::vector<std::thread> threads;
    std::vector<std::exception_ptr> errors(count);
    // An exception that left a thread would terminate the program, so each is caught in the slot
    // of its index. Every thread is joined before one is rethrown, since the work uses the
    // caller's variables; if several failed, the lowest index wins.
    const auto guarded = [&](size_t i) {
        try {
            work(i);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    threads.reserve(count);
    for (size_t i = 1; i < count; ++i)
        threads.emplace_back(guarded, i);
    if (count > 0)
        guarded(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

} // namespace

// Gives the join and the properties in one pass, where withDocumentInfo() on a joined file would
// have to parse and copy it again. The parts are parsed and written in parallel, while the
// numbering in between and the final assembly each run on one thread.
QByteArray joinPdfParts(const std::vector<QByteArray> &inputs, const DocumentInfo &info)
{
    // With one input there is nothing to join, so the properties are set on that file. An empty
    // list arrives there as empty bytes and throws FormatError.
    if (inputs.size() < 2)
        return withDocumentInfo(joinPdfParts(inputs), info);
    const size_t count = inputs.size();
    std::vector<Part> parts(count);
    // Numbered as joinPdfParts numbers them; the information and the metadata come after the
    // last where the first part has none, as withDocumentInfo adds them.
    std::vector<std::map<int, int>> maps(count);
    bool hasInfo = false, hasMetadata = false;
    int infoNumber = 0, metadataNumber = 0, size = 0;
    // Runs once, after all parts are parsed and before any is written. If the parts use numbers up
    // to 39 and the first has neither object, the information gets 40, the metadata 41 and the
    // size is 42.
    const auto number = [&] {
        const int next = numberObjects(parts, maps);
        const Part &front = parts.front();
        int last = next - 1;
        hasInfo = front.info && front.objects.count(front.info);
        infoNumber = hasInfo ? maps[0].at(front.info) : ++last;
        hasMetadata = front.metadata && front.objects.count(front.metadata);
        metadataNumber = hasMetadata ? maps[0].at(front.metadata) : ++last;
        size = last + 1;
    };

    // Each part's objects, renumbered, with their offsets in it.
    std::vector<QByteArray> bodies(count);
    std::vector<std::vector<std::pair<int, qsizetype>>> placed(count);
    // Reads the shared numbering but writes only bodies[p] and placed[p], so the threads need no
    // lock here. The offsets are relative to the body, as its place in the file is not known yet.
    const auto write = [&](size_t p) {
        const Part &part = parts[p];
        const std::map<int, int> &map = maps[p];
        const QByteArrayView text(part.bytes);
        const std::map<int, QByteArray> tags = subsetTags(part, [&map](int object) {
            const auto found = map.find(object);
            return found == map.end() ? object : found->second;
        });
        QByteArray &out = bodies[p];
        out.reserve(part.bytes.size() + 16 * qsizetype(part.objects.size()));
        placed[p].reserve(part.objects.size());
        for (const auto &[object, range] : part.objects) {
            const auto mapped = map.find(object);
            if (mapped == map.end() || mapped->second == pagesNumber)
                continue;
            placed[p].emplace_back(mapped->second, out.size());
            const QByteArrayView whole = text.sliced(range.first, range.second - range.first);
            qsizetype cursor = 0;
            readNumber(whole, cursor);
            const QByteArrayView rest = whole.sliced(cursor);
            // Only the first part's information and metadata have a number in the maps, so only
            // they are replaced here; the creation date is carried over from it.
            if (p == 0 && object == part.info) {
                out.append(infoObject(mapped->second, info, literalAfter(dictionaryOf(rest), "/CreationDate")));
            } else if (p == 0 && object == part.metadata) {
                out.append(metadataObject(mapped->second, info));
            } else {
                // The tagged text begins with the same old number as the object, so the same
                // `cursor` takes it off.
                const auto tagged = tags.find(object);
                const QByteArrayView dictionary =
                    tagged != tags.end() ? QByteArrayView(tagged->second).sliced(cursor) : dictionaryOf(rest);
                const qsizetype start = out.size();
                out.append(QByteArray::number(mapped->second));
                appendRenumbered(out, dictionary, map);
                // The remainder is measured by the original dictionary, because a tagged one is
                // seven bytes longer for each name.
                out.append(rest.sliced(dictionaryOf(rest).size()));
                if (p == 0 && object == part.root && !hasMetadata) {
                    // The search begins at this object, as `out` already holds the ones before it.
                    // The insertion comes after this object's offset was recorded and before that
                    // of the next, so both stay right.
                    const qsizetype open = out.indexOf("<<", start);
                    if (open < 0)
                        malformed("catalogue without dictionary");
                    out.insert(open + 2, "\n/Metadata " + QByteArray::number(metadataNumber) + " 0 R");
                }
            }
            out.append('\n');
        }
    };

    // One thread a part: each reads its part, the first numbers them all, each writes its own.
    // Every thread passes every barrier, also after a failure, so that none waits forever.
    std::barrier meet{std::ptrdiff_t(count)};
    std::atomic<bool> failed = false;
    std::vector<std::exception_ptr> errors(count);
    onThreads(count, [&](size_t p) {
        // Runs one stage and then waits for all parts. A failure is stored instead of thrown, so
        // the thread still reaches the barrier, and the stages after it are skipped by everyone.
        const auto step = [&](const std::function<void()> &run) {
            if (!failed) {
                try {
                    run();
                } catch (...) {
                    errors[p] = std::current_exception();
                    failed = true;
                }
            }
            meet.arrive_and_wait();
        };
        step([&] { parts[p] = parse(inputs[p]); });
        step([&] {
            if (p == 0)
                number();
        });
        // No barrier follows, so an exception from here may leave the function: onThreads()
        // catches it and rethrows it after joining.
        if (!failed)
            write(p);
    });
    // Failures of the parsing and numbering stages surface here, that of the earliest part first.
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }

    const Part &front = parts.front();
    qsizetype total = 0;
    for (const QByteArray &body : bodies)
        total += body.size();
    QByteArray out;
    out.reserve(total + 20 * qsizetype(size) + 16 * qsizetype(size) + 4096);
    qsizetype firstObject = front.bytes.size();
    for (const auto &[object, range] : front.objects)
        firstObject = std::min(firstObject, range.first);
    out.append(QByteArrayView(front.bytes).first(firstObject));
    // The -1 marks a number for which no object was written; such a number becomes a free entry in
    // the table.
    std::vector<qsizetype> offsets(size_t(size), -1);
    for (size_t p = 0; p < count; ++p) {
        const qsizetype base = out.size();
        // Turns the offsets within a body into offsets within the file: an object at 120 in a body
        // that starts at 5000 stands at 5120.
        for (const auto &[object, at] : placed[p])
            offsets[size_t(object)] = base + at;
        out.append(bodies[p]);
    }
    offsets[size_t(pagesNumber)] = out.size();
    int pageCount = 0;
    out.append("1 0 obj\n<<\n/Type /Pages\n/Kids \n[\n");
    for (size_t p = 0; p < count; ++p) {
        pageCount += int(parts[p].kids.size());
        for (const int kid : parts[p].kids) {
            out.append(QByteArray::number(maps[p].at(kid)));
            out.append(" 0 R\n");
        }
    }
    out.append("]\n/Count " + QByteArray::number(pageCount) + "\n>>\nendobj\n");
    // Written only when the first part had none to replace, under the number set aside by
    // `number`; the same goes for the metadata, which the catalogue already refers to.
    if (!hasInfo) {
        offsets[size_t(infoNumber)] = out.size();
        out.append(infoObject(infoNumber, info, {}));
        out.append('\n');
    }
    if (!hasMetadata) {
        offsets[size_t(metadataNumber)] = out.size();
        out.append(metadataObject(metadataNumber, info));
        out.append('\n');
    }
    const qsizetype xref = out.size();
    out.append("xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n");
    // Each entry is twenty bytes: a ten-digit offset, " 00000 n \n" (or a free one).
    const qsizetype entries = out.size();
    // Entry 0 is already there, so size - 1 entries are left. They are filled in place, which is
    // why each must come to exactly twenty bytes.
    out.resize(entries + 20 * qsizetype(size - 1));
    char *entry = out.data() + entries;
    for (int object = 1; object < size; ++object, entry += 20) {
        qsizetype offset = offsets[size_t(object)];
        // Copies the ten bytes behind the offset without the closing null. The digits are then set
        // from the right: 5120 becomes 0000005120, and a free entry gets zeros.
        std::memcpy(entry + 10, offset < 0 ? " 00000 f \n" : " 00000 n \n", 10);
        offset = std::max<qsizetype>(offset, 0);
        for (int digit = 9; digit >= 0; --digit, offset /= 10)
            entry[digit] = char('0' + offset % 10);
    }
    out.append("trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Info " + QByteArray::number(infoNumber)
               + " 0 R\n/Root " + QByteArray::number(maps[0].at(front.root)) + " 0 R\n>>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n");
    return out;
}

namespace {

// The file of the part with whole objects in place of its own or added (numbers up to
// `size`), with the information dictionary `info`, as one revision.
QByteArray rewrite(const Part &part, const std::map<int, QByteArray> &replaced, int size, int info)
{
    // Copies the header and the objects, but not the old table, the trailer or bytes between
    // objects. `size` must lie above every number in the part and in `replaced`, since it sets the
    // length of the offset list. The trailer is made anew with size, information and root alone.
    const QByteArrayView text(part.bytes);
    const auto objectText = [&](int number) {
        const auto &range = part.objects.at(number);
        return text.sliced(range.first, range.second - range.first);
    };
    std::vector<std::pair<qsizetype, int>> order;
    order.reserve(part.objects.size() + replaced.size());
    for (const auto &[number, range] : part.objects)
        order.emplace_back(range.first, number);
    // The file's own objects keep their order, and a replacement takes the place of the original.
    // Added objects come after them by ascending number, as they are appended once the sorting is
    // done.
    std::sort(order.begin(), order.end());
    for (const auto &[number, object] : replaced) {
        if (!part.objects.count(number))
            order.emplace_back(text.size() + number, number);
    }

    qsizetype added = 0;
    for (const auto &[number, object] : replaced)
        added += object.size();
    QByteArray out;
    out.reserve(text.size() + added + 20 * qsizetype(size) + 128);
    // What precedes the first object is the header; this relies on the sorted order.
    out.append(text.first(part.objects.empty() ? text.size() : order.front().first));
    std::vector<qsizetype> offsets(size_t(size), -1);
    for (const auto &[offset, number] : order) {
        offsets[size_t(number)] = out.size();
        const auto found = replaced.find(number);
        out.append(found != replaced.end() ? QByteArrayView(found->second) : objectText(number));
        out.append('\n');
    }
    const qsizetype xref = out.size();
    out.append("xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n");
    // Numbers without an object still need an entry, as the table is one unbroken section from 0.
    for (int number = 1; number < size; ++number) {
        if (offsets[size_t(number)] < 0)
            out.append("0000000000 00000 f \n");
        else
            out.append(QByteArray::number(offsets[size_t(number)]).rightJustified(10, '0') + " 00000 n \n");
    }
    out.append("trailer\n<<\n/Size " + QByteArray::number(size));
    if (info)
        out.append("\n/Info " + QByteArray::number(info) + " 0 R");
    out.append("\n/Root " + QByteArray::number(part.root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xref)
               + "\n%%EOF\n");
    return out;
}

} // namespace

// Collects whole objects in `replaced` and leaves the writing to rewrite(). Font tags, properties
// and metadata go in together, so the file is copied once.
QByteArray withDocumentInfo(const QByteArray &pdf, const DocumentInfo &info)
{
    const Part part = parse(pdf);
    const QByteArrayView text(part.bytes);
    const auto objectText = [&](int number) {
        const auto &range = part.objects.at(number);
        return text.sliced(range.first, range.second - range.first);
    };
    // Whole objects written in place of the file's own, or added.
    std::map<int, QByteArray> replaced;
    for (const auto &[number, dictionary] : subsetTags(part)) {
        const QByteArrayView object = objectText(number);
        // subsetTags() gives only the part before the stream, so the remainder of the original
        // object is put back behind it.
        replaced[number] = dictionary + object.sliced(dictionaryOf(object).size()).toByteArray();
    }
    int last = part.objects.empty() ? 0 : part.objects.rbegin()->first;
    int infoNumber = part.info;
    QByteArrayView created;
    // The date is a view into the part's bytes, so it stays valid although the object it comes
    // from is replaced.
    if (infoNumber && part.objects.count(infoNumber))
        created = literalAfter(dictionaryOf(objectText(infoNumber)), "/CreationDate");
    // A reference to an object that does not exist counts as none. If the file ends at 20 and has
    // neither object, the information becomes 21, the metadata 22 and the size 23.
    if (!infoNumber || !part.objects.count(infoNumber))
        infoNumber = ++last;

    replaced[infoNumber] = infoObject(infoNumber, info, created);

    // The metadata stream, referred to by the catalogue.
    int metadataNumber = part.metadata && part.objects.count(part.metadata) ? part.metadata : 0;
    if (!metadataNumber) {
        metadataNumber = ++last;
        // The catalogue is changed only when the metadata gets a new number; an existing stream is
        // replaced under its old number, which the catalogue already names.
        QByteArray catalog = objectText(part.root).toByteArray();
        const qsizetype open = catalog.indexOf("<<");
        if (open < 0)
            malformed("catalogue without dictionary");
        catalog.insert(open + 2, "\n/Metadata " + QByteArray::number(metadataNumber) + " 0 R");
        replaced[part.root] = catalog;
    }
    replaced[metadataNumber] = metadataObject(metadataNumber, info);

    return rewrite(part, replaced, last + 1, infoNumber);
}

} // namespace pdf
