/*
 * Cleans and checks text one code point at a time, for XML, for entered fields and for file names.
 * The cleaners share filtered, which walks the UTF-16 text and lets a callback decide what to
 * append. isWellFormedXml reuses xmlCharactersOnly as a test: if cleaning shortens the text, it
 * held a forbidden character.
 */
#include "core/text_safety.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringView>
#include <QXmlStreamReader>

namespace core {

namespace {

bool isNonCharacter(char32_t u) { return u == 0xFFFE || u == 0xFFFF; }

// Calls keep(code point, text) for each code point; a lone surrogate arrives as itself.
template <typename Keep>
QString filtered(const QString &text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // U+1F600 is stored as D83D DE00: both units reach keep as one piece, and the extra ++i
        // skips the second. The size check comes first so that a high surrogate at the end does
        // not read past the text.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text.at(i + 1));
            keep(u, QStringView(text).mid(i, 2), out);
            ++i;
        } else {
            keep(char32_t(c.unicode()), QStringView(text).mid(i, 1), out);
        }
    }
    return out;
}

bool isSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

} // namespace

bool isXmlCharacter(char32_t u)
{
    if (u < 0x20)
        return u == 0x09 || u == 0x0A || u == 0x0D;
    return !isSurrogate(u) && !isNonCharacter(u) && u <= 0x10FFFF;
}

QString xmlCharactersOnly(const QString &text)
{
    return filtered(text, [](char32_t u, QStringView piece, QString &out) {
        if (isXmlCharacter(u))
            out += piece;
    });
}

QString enteredText(const QString &text)
{
    return filtered(text, [](char32_t u, QStringView piece, QString &out) {
        // Tested before isXmlCharacter, which would accept these three and keep them unchanged.
        if (u == 0x09 || u == 0x0A || u == 0x0D)
            out += QLatin1Char(' ');
        else if (u >= 0x20 && u != 0x7F && isXmlCharacter(u))
            out += piece;
    });
}

bool isWellFormedXml(const QString &text)
{
    QXmlStreamReader reader(text);
    int roots = 0;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // At depth 0 the reader is outside the root element, so nested elements are not
            // counted as roots.
            if (depth == 0)
                ++roots;
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth == 0 && !reader.isWhitespace()) {
            return false;
        }
    }
    // The reader checks names, nesting and entities, but not every character of text content.
    return !reader.hasError() && roots == 1 && xmlCharactersOnly(text).size() == text.size();
}

QString safeFileName(const QString &stem, const QString &extension, const QString &fallback)
{
    const auto plain = [](const QString &text) {
        return filtered(text, [](char32_t u, QStringView piece, QString &out) {
            const bool kept = u == '_' || u == '-' || QChar::isLetterOrNumber(u);
            out += kept && !isSurrogate(u) ? piece.toString() : QStringLiteral("_");
        });
    };
    QString name = plain(stem);
    if (name.isEmpty())
        name = plain(fallback);
    static const QRegularExpression deviceName(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Runs on the cleaned name and before the length check, so the added '_' is counted: "con"
    // becomes "_con".
    if (deviceName.match(name).hasMatch())
        name.prepend(QLatin1Char('_'));
    const QString suffix = extension.isEmpty() ? QString() : QLatin1Char('.') + plain(extension);
    // The extension "pdf" makes a suffix of 4 bytes and leaves 251 for the name.
    const qsizetype room = maxFileNameBytes - suffix.toUtf8().size();
    if (name.toUtf8().size() <= room)
        return name + suffix;
    // Hashes the stem as given, not the cleaned name, so long stems that differ only in replaced
    // characters still get different hashes. The dash and 12 hex digits take 13 bytes.
    const QString hash = QLatin1Char('-')
        + QString::fromLatin1(QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    qsizetype bytes = hash.size();
    qsizetype keep = 0;
    // Advances by whole code points so that a surrogate pair is not split. bytes starts with the
    // hash's size, which reserves its place: of 251 bytes, 238 remain for the stem.
    while (keep < name.size()) {
        const qsizetype width = name.at(keep).isHighSurrogate() ? 2 : 1;
        const qsizetype charBytes = name.mid(keep, width).toUtf8().size();
        if (bytes + charBytes > room)
            break;
        bytes += charBytes;
        keep += width;
    }
    return name.left(keep) + hash + suffix;
}

} // namespace core
