#include "services/pdf/pdf_join.h"

#include "core/errors.h"

#include <QByteArrayView>

#include <algorithm>
#include <cctype>
#include <map>

namespace pdf {

namespace {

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
        if (value > 100000000)
            return -1;
        ++at;
    }
    return at == start ? -1 : int(value);
}

// The object referenced after `key` in a dictionary ("/Root 3 0 R" gives 3); 0 when absent.
int referenceAfter(QByteArrayView dictionary, QByteArrayView key)
{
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
    const qsizetype stream = object.indexOf("stream\n");
    return stream < 0 ? object : object.first(stream);
}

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
        if (at + 18 > text.size())
            malformed("short cross-reference table");
        const QByteArrayView entry = text.sliced(at, 18);
        qsizetype cursor = 0;
        const int offset = readNumber(entry, cursor);
        if (offset < 0)
            malformed("bad cross-reference entry");
        if (entry[17] == 'n')
            offsets.emplace_back(offset, number);
        at = skipSpace(text, at + 18);
    }
    const qsizetype trailer = text.indexOf("trailer", at);
    if (trailer < 0)
        malformed("no trailer");
    const QByteArrayView trailerText = text.sliced(trailer, startxref - trailer);
    part.root = referenceAfter(trailerText, "/Root");
    part.info = referenceAfter(trailerText, "/Info");

    std::sort(offsets.begin(), offsets.end());
    for (size_t i = 0; i < offsets.size(); ++i) {
        const qsizetype begin = offsets[i].first;
        const qsizetype limit = i + 1 < offsets.size() ? offsets[i + 1].first : xref;
        const qsizetype end = text.sliced(0, limit).lastIndexOf("endobj");
        if (begin >= text.size() || end < begin)
            malformed("object without end");
        qsizetype cursor = begin;
        if (readNumber(text, cursor) != offsets[i].second || !text.sliced(cursor).startsWith(" 0 obj"))
            malformed("cross-reference entry does not point at its object");
        part.objects[offsets[i].second] = {begin, end + 6};
    }
    const auto body = [&](int number) -> QByteArrayView {
        const auto found = part.objects.find(number);
        if (found == part.objects.end())
            malformed("missing object");
        return text.sliced(found->second.first, found->second.second - found->second.first);
    };
    const QByteArrayView catalog = body(part.root);
    part.pages = referenceAfter(catalog, "/Pages");
    part.metadata = referenceAfter(catalog, "/Metadata");
    const QByteArrayView pages = body(part.pages);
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
        at = skipSpace(pages, at + 4);
    }
    return part;
}

// Copies `text` with every "N 0 R" reference renumbered through `map`.
void appendRenumbered(QByteArray &out, QByteArrayView text, const std::map<int, int> &map)
{
    qsizetype at = 0;
    qsizetype copied = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c < '0' || c > '9' || (at > 0 && ((text[at - 1] >= '0' && text[at - 1] <= '9') || text[at - 1] == '.'))) {
            ++at;
            continue;
        }
        qsizetype cursor = at;
        const int number = readNumber(text, cursor);
        if (number >= 0 && text.sliced(cursor).startsWith(" 0 R")
            && (cursor + 4 == text.size() || !std::isalnum(static_cast<unsigned char>(text[cursor + 4])))) {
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


// The byte range of the data of a stream object, "stream" through "endstream".
std::pair<qsizetype, qsizetype> streamRange(const Part &part, int number)
{
    const auto found = part.objects.find(number);
    if (found == part.objects.end())
        malformed("missing object");
    const QByteArrayView text(part.bytes);
    const QByteArrayView object = text.sliced(found->second.first, found->second.second - found->second.first);
    const QByteArrayView dictionary = dictionaryOf(object);
    if (dictionary.size() == object.size())
        malformed("object without stream");
    const qsizetype begin = dictionary.size() + 7;
    qsizetype at = dictionary.indexOf("/Length");
    if (at < 0)
        malformed("stream without length");
    at = skipSpace(dictionary, at + 7);
    int length = readNumber(dictionary, at);
    if (length >= 0 && dictionary.sliced(at).startsWith(" 0 R")) {
        const auto held = part.objects.find(length);
        if (held == part.objects.end())
            malformed("missing object");
        const QByteArrayView lengthObject = text.sliced(held->second.first, held->second.second - held->second.first);
        qsizetype cursor = lengthObject.indexOf("obj");
        if (cursor < 0)
            malformed("bad stream length");
        cursor = skipSpace(lengthObject, cursor + 3);
        length = readNumber(lengthObject, cursor);
    }
    if (length < 0 || begin + length > object.size())
        malformed("bad stream length");
    return {found->second.first + begin, found->second.first + begin + length};
}

// The page objects a page refers to for itself alone: its content and that content's length, its
// annotations and its resources.
std::vector<int> pageOwnObjects(const Part &part, int page)
{
    const QByteArrayView text(part.bytes);
    const auto body = [&](int number) -> QByteArrayView {
        const auto found = part.objects.find(number);
        if (found == part.objects.end())
            malformed("missing object");
        return dictionaryOf(text.sliced(found->second.first, found->second.second - found->second.first));
    };
    const QByteArrayView dictionary = body(page);
    std::vector<int> own{page};
    if (const int contents = referenceAfter(dictionary, "/Contents")) {
        own.push_back(contents);
        if (const int length = referenceAfter(body(contents), "/Length"))
            own.push_back(length);
    }
    for (const char *key : {"/Annots", "/Resources"}) {
        if (const int number = referenceAfter(dictionary, key))
            own.push_back(number);
    }
    return own;
}

void appendStreamObject(QByteArray &out, int number, QByteArrayView data, bool compressed)
{
    out.append(QByteArray::number(number) + " 0 obj\n<<\n/Length " + QByteArray::number(data.size())
               + (compressed ? "\n/Filter /FlateDecode" : "") + "\n>>\nstream\n");
    out.append(data);
    out.append("\nendstream\nendobj\n");
}

} // namespace

struct PdfObjects::Data
{
    Part part;
};

PdfObjects::PdfObjects(const QByteArray &bytes) : d(std::make_unique<Data>())
{
    d->part = parse(bytes);
}

PdfObjects::~PdfObjects() = default;

QByteArrayView PdfObjects::dictionary(int number) const
{
    const auto found = d->part.objects.find(number);
    if (found == d->part.objects.end())
        malformed("missing object");
    const QByteArrayView object =
        QByteArrayView(d->part.bytes).sliced(found->second.first, found->second.second - found->second.first);
    qsizetype cursor = 0;
    readNumber(object, cursor);
    return dictionaryOf(object.sliced(cursor));
}

QByteArray PdfObjects::streamData(int number) const
{
    const auto [begin, end] = streamRange(d->part, number);
    const QByteArrayView data = QByteArrayView(d->part.bytes).sliced(begin, end - begin);
    if (!dictionary(number).contains("/FlateDecode"))
        return data.toByteArray();
    // qUncompress takes the expected size first; it grows its buffer when the data is longer.
    const quint32 expected = quint32(std::min<qsizetype>(data.size() * 8 + 64, 0x7fffffff));
    QByteArray framed;
    framed.reserve(data.size() + 4);
    framed.append(char(expected >> 24)).append(char(expected >> 16)).append(char(expected >> 8)).append(char(expected));
    framed.append(data);
    QByteArray plain = qUncompress(framed);
    if (plain.isEmpty() && !data.isEmpty())
        malformed("stream cannot be decoded");
    return plain;
}

std::vector<int> PdfObjects::pages() const
{
    return d->part.kids;
}

int PdfObjects::reference(QByteArrayView dictionary, QByteArrayView key)
{
    return referenceAfter(dictionary, key);
}

QByteArray joinPdfParts(const std::vector<QByteArray> &inputs)
{
    std::vector<JoinPart> parts;
    parts.reserve(inputs.size());
    for (const QByteArray &input : inputs)
        parts.push_back({input, false, {}, {}});
    return joinPdfParts(parts);
}

QByteArray joinPdfParts(const std::vector<JoinPart> &inputs)
{
    if (inputs.empty())
        return {};
    const auto plain = [](const JoinPart &part) { return !part.dropLastPage && part.overlays.empty(); };
    if (inputs.size() == 1 && plain(inputs.front()))
        return inputs.front().pdf;
    std::vector<Part> parts;
    parts.reserve(inputs.size());
    for (const JoinPart &input : inputs)
        parts.push_back(parse(input.pdf));

    // New numbers: the first part's page tree stands for all; later parts lose their catalogue,
    // information, metadata and page tree. A dropped page goes with what it alone refers to.
    const int pagesNumber = 1;
    int next = 2;
    std::vector<std::map<int, int>> maps(parts.size());
    // Per part: the pages kept, the overlay object of each (0 for none) and the resources to
    // which the overlay fonts are added.
    std::vector<std::vector<int>> kept(parts.size());
    std::vector<std::vector<int>> overlayNumbers(parts.size());
    std::vector<std::vector<int>> patchedResources(parts.size());
    bool anyOverlay = false;
    for (size_t p = 0; p < parts.size(); ++p) {
        Part &part = parts[p];
        const JoinPart &input = inputs[p];
        kept[p] = part.kids;
        std::vector<int> dropped;
        if (input.dropLastPage) {
            if (kept[p].empty())
                malformed("no page to leave out");
            dropped = pageOwnObjects(part, kept[p].back());
            kept[p].pop_back();
        }
        if (!input.overlays.empty() && input.overlays.size() != kept[p].size())
            malformed("overlays do not match the pages");
        for (const auto &[number, range] : part.objects) {
            if (number == part.pages) {
                maps[p][number] = pagesNumber;
                continue;
            }
            if (p > 0 && (number == part.root || number == part.info || number == part.metadata))
                continue;
            if (std::find(dropped.begin(), dropped.end(), number) != dropped.end())
                continue;
            maps[p][number] = next++;
        }
        overlayNumbers[p].assign(kept[p].size(), 0);
        for (size_t k = 0; k < input.overlays.size(); ++k) {
            if (input.overlays[k].isEmpty())
                continue;
            overlayNumbers[p][k] = next++;
            anyOverlay = true;
            const QByteArrayView text(part.bytes);
            const auto found = part.objects.find(kept[p][k]);
            const QByteArrayView page = dictionaryOf(text.sliced(found->second.first, found->second.second - found->second.first));
            const int resources = referenceAfter(page, "/Resources");
            if (!resources || !referenceAfter(page, "/Contents"))
                malformed("page without contents or resources");
            if (std::find(patchedResources[p].begin(), patchedResources[p].end(), resources) == patchedResources[p].end())
                patchedResources[p].push_back(resources);
        }
    }
    // Saves and restores the graphics state around a page's own content, so that an overlay
    // starts from the page's default state.
    const int saveNumber = anyOverlay ? next++ : 0;
    const int restoreNumber = anyOverlay ? next++ : 0;

    qsizetype total = 0;
    for (const JoinPart &input : inputs) {
        total += input.pdf.size();
        for (const QByteArray &overlay : input.overlays)
            total += overlay.size() + 64;
    }
    QByteArray out;
    out.reserve(total + 64 * qsizetype(next));
    // The header ("%PDF-1.4" and its binary comment) is what precedes the first object.
    qsizetype firstObject = parts.front().bytes.size();
    for (const auto &[number, range] : parts.front().objects)
        firstObject = std::min(firstObject, range.first);
    out.append(QByteArrayView(parts.front().bytes).first(firstObject));
    std::vector<qsizetype> offsets(size_t(next), 0);
    int pageCount = 0;
    QByteArray renumbered;
    for (size_t p = 0; p < parts.size(); ++p) {
        const Part &part = parts[p];
        const JoinPart &input = inputs[p];
        const QByteArrayView text(part.bytes);
        pageCount += int(kept[p].size());
        for (const auto &[number, range] : part.objects) {
            const auto mapped = maps[p].find(number);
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
            const auto page = std::find(kept[p].begin(), kept[p].end(), number);
            const bool overlaid = page != kept[p].end() && overlayNumbers[p][size_t(page - kept[p].begin())] != 0;
            const bool patched = std::find(patchedResources[p].begin(), patchedResources[p].end(), number)
                != patchedResources[p].end();
            if (!overlaid && !patched) {
                appendRenumbered(out, dictionary, maps[p]);
            } else {
                renumbered.clear();
                appendRenumbered(renumbered, dictionary, maps[p]);
                if (overlaid) {
                    const int contents = maps[p].at(referenceAfter(dictionary, "/Contents"));
                    const QByteArray from = "/Contents " + QByteArray::number(contents) + " 0 R";
                    const QByteArray to = "/Contents [" + QByteArray::number(saveNumber) + " 0 R "
                        + QByteArray::number(contents) + " 0 R " + QByteArray::number(restoreNumber) + " 0 R "
                        + QByteArray::number(overlayNumbers[p][size_t(page - kept[p].begin())]) + " 0 R]";
                    if (!renumbered.contains(from))
                        malformed("page contents not found");
                    renumbered.replace(from, to);
                }
                if (patched) {
                    QByteArray entries;
                    for (const auto &[name, font] : input.fonts) {
                        const QByteArray key = '/' + name + ' ';
                        if (renumbered.contains(key))
                            continue;
                        const auto fontNumber = maps[p].find(font);
                        if (fontNumber == maps[p].end())
                            malformed("overlay font not in the part");
                        entries.append('\n' + key + QByteArray::number(fontNumber->second) + " 0 R");
                    }
                    if (!entries.isEmpty()) {
                        const qsizetype fonts = renumbered.indexOf("/Font");
                        const qsizetype open = fonts < 0 ? -1 : renumbered.indexOf("<<", fonts);
                        if (open >= 0) {
                            renumbered.insert(open + 2, entries);
                        } else {
                            const qsizetype start = renumbered.indexOf("<<");
                            if (start < 0)
                                malformed("resources without dictionary");
                            renumbered.insert(start + 2, "\n/Font <<" + entries + "\n>>");
                        }
                    }
                }
                out.append(renumbered);
            }
            out.append(rest.sliced(dictionary.size()));
            out.append('\n');
        }
        for (size_t k = 0; k < input.overlays.size(); ++k) {
            if (const int number = overlayNumbers[p][k]) {
                offsets[size_t(number)] = out.size();
                appendStreamObject(out, number, input.overlays[k], true);
            }
        }
    }
    if (anyOverlay) {
        offsets[size_t(saveNumber)] = out.size();
        appendStreamObject(out, saveNumber, "q", false);
        offsets[size_t(restoreNumber)] = out.size();
        appendStreamObject(out, restoreNumber, "Q", false);
    }
    offsets[size_t(pagesNumber)] = out.size();
    out.append("1 0 obj\n<<\n/Type /Pages\n/Kids \n[\n");
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const int kid : kept[p])
            out.append(QByteArray::number(maps[p].at(kid)) + " 0 R\n");
    }
    out.append("]\n/Count " + QByteArray::number(pageCount) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n");

    const qsizetype xref = out.size();
    out.append("xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n");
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
    while (end < dictionary.size() && !std::isspace(static_cast<unsigned char>(dictionary[end]))
           && !QByteArrayView("/[]<>()").contains(dictionary[end]))
        ++end;
    return dictionary.sliced(slash + 1, end - slash - 1);
}

// Whether a font name already carries a subset tag ("ABCDEF+").
bool tagged(QByteArrayView name)
{
    if (name.size() < 8 || name[6] != '+')
        return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The object texts in which an embedded font subset gets its tag: the Type0 font, its descendant
// and its descriptor, each named "ABCDEF+Name". The tag follows from the name and the descriptor,
// so that each subset of a joined file has a tag of its own.
std::map<int, QByteArray> subsetTags(const Part &part)
{
    const QByteArrayView text(part.bytes);
    const auto dictionary = [&](int number) -> QByteArrayView {
        const auto found = part.objects.find(number);
        if (found == part.objects.end())
            return {};
        return dictionaryOf(text.sliced(found->second.first, found->second.second - found->second.first));
    };
    std::map<int, QByteArray> renamed;
    const auto rename = [&](int number, QByteArrayView key, QByteArrayView name, const QByteArray &tag) {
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
        const int cid = readNumber(font, at);
        const QByteArrayView cidFont = dictionary(cid);
        const int descriptor = referenceAfter(cidFont, "/FontDescriptor");
        const QByteArrayView described = dictionary(descriptor);
        // Only an embedded font is a subset of one.
        if (!descriptor || !(described.contains("/FontFile2") || described.contains("/FontFile3")))
            continue;
        quint32 hash = 2166136261u;
        for (const char c : name.toByteArray() + '#' + QByteArray::number(descriptor))
            hash = (hash ^ quint8(c)) * 16777619u;
        QByteArray tag(6, 'A');
        for (char &c : tag) {
            c = char('A' + hash % 26);
            hash = hash / 26 + 0x9E3779B9u * quint32(c);
        }
        rename(number, "/BaseFont", name, tag);
        if (nameAfter(cidFont, "/BaseFont") == name)
            rename(cid, "/BaseFont", name, tag);
        if (nameAfter(described, "/FontName") == name)
            rename(descriptor, "/FontName", name, tag);
    }
    return renamed;
}

} // namespace

QByteArray withDocumentInfo(const QByteArray &pdf, const DocumentInfo &info)
{
    const Part part = parse(pdf);
    const QByteArrayView text(part.bytes);
    const auto objectText = [&](int number) {
        const auto &range = part.objects.at(number);
        return text.sliced(range.first, range.second - range.first);
    };
    const std::map<int, QByteArray> renamed = subsetTags(part);
    int infoNumber = part.info;
    QByteArrayView created;
    if (infoNumber && part.objects.count(infoNumber))
        created = literalAfter(dictionaryOf(objectText(infoNumber)), "/CreationDate");
    if (!infoNumber || !part.objects.count(infoNumber))
        infoNumber = part.objects.empty() ? 1 : part.objects.rbegin()->first + 1;

    QByteArray dictionary = QByteArray::number(infoNumber) + " 0 obj\n<<";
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
    dictionary.append("\n>>\nendobj\n");

    std::vector<std::pair<qsizetype, int>> order;
    order.reserve(part.objects.size() + 1);
    for (const auto &[number, range] : part.objects)
        order.emplace_back(range.first, number);
    std::sort(order.begin(), order.end());
    const int size = std::max(infoNumber, part.objects.empty() ? 0 : part.objects.rbegin()->first) + 1;

    QByteArray out;
    out.reserve(pdf.size() + dictionary.size() + 20 * qsizetype(size) + 128);
    out.append(text.first(order.empty() ? text.size() : order.front().first));
    std::vector<qsizetype> offsets(size_t(size), -1);
    for (const auto &[offset, number] : order) {
        offsets[size_t(number)] = out.size();
        if (number == infoNumber) {
            out.append(dictionary);
            continue;
        }
        const QByteArrayView object = objectText(number);
        const auto tag = renamed.find(number);
        if (tag == renamed.end()) {
            out.append(object);
        } else {
            // The renamed object up to its stream, if it has one, then the rest as it was.
            out.append(tag->second);
            out.append(object.sliced(dictionaryOf(object).size()));
        }
        out.append('\n');
    }
    if (offsets[size_t(infoNumber)] < 0) {
        offsets[size_t(infoNumber)] = out.size();
        out.append(dictionary);
    }
    const qsizetype xref = out.size();
    out.append("xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n");
    for (int number = 1; number < size; ++number) {
        if (offsets[size_t(number)] < 0)
            out.append("0000000000 00000 f \n");
        else
            out.append(QByteArray::number(offsets[size_t(number)]).rightJustified(10, '0') + " 00000 n \n");
    }
    out.append("trailer\n<<\n/Size " + QByteArray::number(size) + "\n/Info " + QByteArray::number(infoNumber)
               + " 0 R\n/Root " + QByteArray::number(part.root) + " 0 R\n>>\nstartxref\n" + QByteArray::number(xref)
               + "\n%%EOF\n");
    return out;
}

} // namespace pdf
