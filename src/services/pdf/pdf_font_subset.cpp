/*
 * Builds a smaller TrueType file from a font's bytes. subsetTrueType() reads the table directory,
 * marks the glyphs to keep together with the components of composite glyphs, writes new glyf and
 * loca tables, and assembles a file with a fresh directory and checksums. A dropped glyph keeps an
 * empty entry, so no index moves. Reads past the end of the data yield 0, and a structural problem
 * gives an empty array instead of an exception.
 */
#include "services/pdf/pdf_font_subset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

namespace pdf {

namespace {

quint16 read16(QByteArrayView bytes, qsizetype at)
{
    // A read outside the data gives 0 instead of failing, so a directory offset beyond the file
    // shows up below as an unknown version.
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

quint32 read32(QByteArrayView bytes, qsizetype at)
{
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    return (quint32(read16(bytes, at)) << 16) | read16(bytes, at + 2);
}

void put16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value >> 16));
    put16(out, quint16(value & 0xffff));
}

void set16(QByteArray &out, qsizetype at, quint16 value)
{
    out[at] = char(value >> 8);
    out[at + 1] = char(value & 0xff);
}

void set32(QByteArray &out, qsizetype at, quint32 value)
{
    set16(out, at, quint16(value >> 16));
    set16(out, at + 2, quint16(value & 0xffff));
}

quint32 checksum(QByteArrayView table)
{
    // Adds the table up as big-endian 32-bit words, wrapping on overflow, with a short last word
    // filled up by zero bytes: 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
    quint32 sum = 0;
    for (qsizetype at = 0; at < table.size(); at += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (at + k < table.size() ? quint8(table[at + k]) : 0);
        sum += word;
    }
    return sum;
}

} // namespace

QByteArray subsetTrueType(QByteArrayView font, int index, const std::vector<bool> &used)
{
    // A collection lists the offsets of its fonts' table directories.
    qsizetype directory = 0;
    if (read32(font, 0) == 0x74746366) {  // "ttcf"
        // Offset 8 holds the number of fonts, and their directory offsets follow from 12, so font
        // 1 is looked up at 16. Outside a collection `index` is ignored.
        if (index < 0 || quint32(index) >= read32(font, 8))
            return {};
        directory = qsizetype(read32(font, 12 + 4 * qsizetype(index)));
    }
    const quint32 version = read32(font, directory);
    if (version != 0x00010000 && version != 0x74727565)  // TrueType outlines ("true" on old Macs)
        return {};
    const int tableCount = read16(font, directory + 4);
    std::map<std::string, QByteArrayView> tables;
    for (int t = 0; t < tableCount; ++t) {
        // The directory has a 12-byte header and 16-byte records: tag, checksum, offset, length.
        // Table offsets count from the start of the file, also in a collection.
        const qsizetype record = directory + 12 + 16 * qsizetype(t);
        if (record + 16 > font.size())
            return {};
        const std::string tag(font.data() + record, 4);
        const quint32 offset = read32(font, record + 8);
        const quint32 length = read32(font, record + 12);
        if (qsizetype(offset) + qsizetype(length) > font.size())
            return {};
        tables[tag] = font.sliced(offset, length);
    }
    for (const char *required : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"}) {
        if (!tables.count(required))
            return {};
    }
    const QByteArrayView head = tables["head"];
    const QByteArrayView loca = tables["loca"];
    const QByteArrayView glyf = tables["glyf"];
    // The fields used in this table reach up to its 54th byte; the check also covers the writes at
    // 8 and 50 further down.
    if (head.size() < 54)
        return {};
    const bool longOffsets = read16(head, 50) != 0;
    const int glyphCount = read16(tables["maxp"], 4);
    // loca has one entry more than there are glyphs, so that the last glyph has an end too: 100
    // glyphs with short offsets need 202 bytes.
    if (loca.size() < (longOffsets ? 4 : 2) * qsizetype(glyphCount + 1))
        return {};
    const auto glyphRange = [&](int glyph) -> std::pair<qsizetype, qsizetype> {
        qsizetype from, to;
        if (longOffsets) {
            from = read32(loca, 4 * qsizetype(glyph));
            to = read32(loca, 4 * qsizetype(glyph) + 4);
        } else {
            // Short offsets are stored halved. A range that runs backwards or past glyf becomes an
            // empty glyph.
            from = 2 * qsizetype(read16(loca, 2 * qsizetype(glyph)));
            to = 2 * qsizetype(read16(loca, 2 * qsizetype(glyph) + 2));
        }
        if (to < from || to > glyf.size())
            return {0, 0};
        return {from, to};
    };

    // The glyphs kept: the used ones, glyph 0, and the parts of composite glyphs.
    std::vector<bool> kept(size_t(glyphCount), false);
    std::vector<int> pending;
    const auto keep = [&](int glyph) {
        // A glyph is marked before it is queued, so it is queued once at most, and composites that
        // refer to each other in a circle still come to an end.
        if (glyph >= 0 && glyph < glyphCount && !kept[size_t(glyph)]) {
            kept[size_t(glyph)] = true;
            pending.push_back(glyph);
        }
    };
    keep(0);
    for (size_t g = 0; g < used.size() && g < size_t(glyphCount); ++g) {
        if (used[g])
            keep(int(g));
    }
    while (!pending.empty()) {
        const int glyph = pending.back();
        pending.pop_back();
        const auto [from, to] = glyphRange(glyph);
        // A glyph starts with its contour count and four bounds, ten bytes in all. A negative
        // count means a composite, whose component records follow.
        if (to - from < 10 || qint16(read16(glyf, from)) >= 0)
            continue;
        qsizetype at = from + 10;
        for (;;) {
            if (at + 4 > to)
                break;
            const quint16 flags = read16(glyf, at);
            keep(read16(glyf, at + 2));
            // Each record has flags and a glyph index, then arguments and perhaps a scale. Flags
            // 0x0021 mean word arguments and another component to come, so the next record is 8
            // bytes on.
            at += 4 + ((flags & 0x0001) ? 4 : 2);  // arguments as words or bytes
            if (flags & 0x0008)
                at += 2;  // one scale
            else if (flags & 0x0040)
                at += 4;  // x and y scales
            else if (flags & 0x0080)
                at += 8;  // a two by two matrix
            if (!(flags & 0x0020))
                break;  // no more components
        }
    }

    QByteArray newGlyf;
    QByteArray newLoca;
    newLoca.reserve(4 * qsizetype(glyphCount + 1));
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        // Every glyph gets an entry, kept or not. If glyph 0 has 10 bytes, padded to 12, and glyph
        // 1 is dropped, loca begins 0, 12, 12: glyph 1 starts and ends at the same place.
        put32(newLoca, quint32(newGlyf.size()));
        if (!kept[size_t(glyph)])
            continue;
        const auto [from, to] = glyphRange(glyph);
        newGlyf.append(glyf.sliced(from, to - from));
        while (newGlyf.size() % 4)
            newGlyf.append('\0');
    }
    put32(newLoca, quint32(newGlyf.size()));
    QByteArray newHead = head.toByteArray();
    // The adjustment must be zero while the checksums are taken. The offset format changes to long
    // because newLoca is written with 32-bit entries whatever the source had.
    set32(newHead, 8, 0);   // checksum adjustment, set below
    set16(newHead, 50, 1);  // long offsets

    // The map keeps the tags sorted, which is the order a TrueType directory requires.
    std::map<std::string, QByteArray> out;
    out["head"] = newHead;
    out["loca"] = newLoca;
    out["glyf"] = newGlyf;
    for (const char *copied : {"hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep"}) {
        if (tables.count(copied))
            out[copied] = tables[copied].toByteArray();
    }

    QByteArray file;
    const int count = int(out.size());
    int power = 1, log = 0;
    // Finds the largest power of two within the table count for the binary search fields. Nine
    // tables give power 8 and log 3, so the fields are 128, 3 and 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    put32(file, 0x00010000);
    put16(file, quint16(count));
    put16(file, quint16(power * 16));
    put16(file, quint16(log));
    put16(file, quint16(count * 16 - power * 16));
    qsizetype offset = 12 + 16 * qsizetype(count);
    qsizetype headAt = 0;
    for (const auto &[tag, table] : out) {
        file.append(tag.data(), 4);
        put32(file, checksum(table));
        put32(file, quint32(offset));
        put32(file, quint32(table.size()));
        if (tag == "head")
            headAt = offset;
        // Rounds up to four bytes, 54 to 56, just as the loop below pads the tables. Both loops
        // must keep the same order and padding, or the directory points to the wrong bytes.
        offset += (table.size() + 3) / 4 * 4;
    }
    for (const auto &[tag, table] : out) {
        file.append(table);
        while (file.size() % 4)
            file.append('\0');
    }
    // With this value in the zeroed field, the words of the whole file add up to 0xB1B0AFBA.
    set32(file, headAt + 8, 0xB1B0AFBA - checksum(file));
    return file;
}

} // namespace pdf
