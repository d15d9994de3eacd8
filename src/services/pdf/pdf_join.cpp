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

} // namespace

QByteArray joinPdfParts(const std::vector<QByteArray> &inputs)
{
    if (inputs.empty())
        return {};
    if (inputs.size() == 1)
        return inputs.front();
    std::vector<Part> parts;
    parts.reserve(inputs.size());
    for (const QByteArray &input : inputs)
        parts.push_back(parse(input));

    // New numbers: the first part's page tree stands for all; later parts lose their catalogue,
    // information, metadata and page tree.
    const int pagesNumber = 1;
    int next = 2;
    std::vector<std::map<int, int>> maps(parts.size());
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

    qsizetype total = 0;
    for (const Part &part : parts)
        total += part.bytes.size();
    QByteArray out;
    out.reserve(total + 64 * qsizetype(next));
    // The header ("%PDF-1.4" and its binary comment) is what precedes the first object.
    qsizetype firstObject = parts.front().bytes.size();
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
            appendRenumbered(out, dictionary, maps[p]);
            out.append(rest.sliced(dictionary.size()));
            out.append('\n');
        }
    }
    offsets[size_t(pagesNumber)] = out.size();
    out.append("1 0 obj\n<<\n/Type /Pages\n/Kids \n[\n");
    for (size_t p = 0; p < parts.size(); ++p) {
        for (const int kid : parts[p].kids)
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

} // namespace pdf
