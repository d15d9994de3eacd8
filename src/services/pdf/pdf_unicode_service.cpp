/*
 * Rewrites text into the plain form the PDF writer expects and decides its reading direction.
 * prepare() returns a text at once if nothing in it would change; otherwise it repairs misread
 * UTF-8, unifies line ends, drops or maps characters and then collapses blanks line by line. The
 * repair has to come first, since it brings out the characters the later steps look for.
 * prepareLocalized() adds the Kurdish letters on top, and the direction tests search the prepared
 * result for Arabic script. The one piece of shared state is the presentation-form table, built on
 * first use and read-only afterwards.
 */
#include "services/pdf/pdf_unicode_service.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

// The marks of UTF-8 read as Latin-1: one of Ø Ù Û Ú Â Ã, or "â€", or "ï»¿". Checked by hand rather
// than with a shared pattern, whose every use takes its lock (texts are prepared on several threads).
bool hasMojibakeMarker(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        switch (text[i].unicode()) {
        case 0x00D8:
        case 0x00D9:
        case 0x00DA:
        case 0x00DB:
        case 0x00C2:
        case 0x00C3:
            return true;
        case 0x00E2:
            if (i + 1 < size && text[i + 1].unicode() == 0x20AC)
                return true;
            break;
        case 0x00EF:
            if (i + 2 < size && text[i + 1].unicode() == 0x00BB && text[i + 2].unicode() == 0x00BF)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool isHorizontalBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == 0x00A0 || unit == 0x202F;
}

// Every run of horizontal blanks as one space, then trimmed.
QString collapseBlanks(QStringView line)
{
    QString out;
    out.reserve(line.size());
    bool inRun = false;
    for (const QChar ch : line) {
        if (isHorizontalBlank(ch.unicode())) {
            if (!inRun)
                out.append(QLatin1Char(' '));
            inRun = true;
        } else {
            out.append(ch);
            inRun = false;
        }
    }
    return out.trimmed();
}

bool isRtlScriptUnit(char16_t unit)
{
    return (unit >= 0x0600 && unit <= 0x08FF) || (unit >= 0xFB50 && unit <= 0xFDFF)
        || (unit >= 0xFE70 && unit <= 0xFEFF);
}

bool isUnsafeBidiControl(char16_t unit)
{
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

// Spares tab, line feed and carriage return, which prepare() still has to turn into blanks and
// line ends. The joiners U+200C and U+200D are spared too, because they change how Arabic letters
// connect.
bool isOtherUnsafeControl(char16_t unit)
{
    return unit <= 0x0008 || unit == 0x000B || unit == 0x000C || (unit >= 0x000E && unit <= 0x001F)
        || unit == 0x007F || unit == 0x200B || unit == 0x2060 || unit == 0xFEFF;
}

// Covers the Arabic-Indic and the Extended Arabic-Indic digits: U+06F5 gives 5. The result for
// everything else, ASCII digits included, is -1, since 0 is a real digit.
int digitValue(char32_t codePoint)
{
    if (codePoint >= 0x0660 && codePoint <= 0x0669)
        return int(codePoint - 0x0660);
    if (codePoint >= 0x06F0 && codePoint <= 0x06F9)
        return int(codePoint - 0x06F0);
    return -1;
}

bool isDash(char32_t codePoint)
{
    return (codePoint >= 0x2010 && codePoint <= 0x2014) || codePoint == 0x2212;
}

// Wider than the table behind it, so a hit here still needs the lookup in _presentationToBase().
bool isPresentationUnit(char16_t unit)
{
    return unit >= 0xFB50 && unit <= 0xFEFF;
}

// Whether preparing the text would give it back as it is: nothing to repair, drop, map or collapse,
// no line ends and no blank at either end. Checked first, as most texts of a document are such.
bool preparedAlready(QStringView text)
{
    if (text.isEmpty())
        return true;
    if (text.front().isSpace() || text.back().isSpace())
        return false;
    char16_t previous = 0;
    // An error may go one way alone: a needless false just costs the full road, but true for a
    // text prepare() would change leaves it unprepared. A new rule in prepare() therefore needs
    // its test here too.
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x20 || unit == 0x7F || (unit == u' ' && previous == u' '))
            return false;
        if (unit >= 0x80) {
            // Mojibake marks (checked loosely), no-break blanks, digits to map, unsafe controls,
            // dashes, presentation forms and surrogates all take the full road.
            if ((unit >= 0xC2 && unit <= 0xDB) || unit == 0xE2 || unit == 0xEF || unit == 0xA0 || unit == 0x202F
                || digitValue(unit) >= 0 || isUnsafeBidiControl(unit) || isOtherUnsafeControl(unit)
                || isDash(unit) || isPresentationUnit(unit) || QChar::isSurrogate(unit))
                return false;
        }
        previous = unit;
    }
    return true;
}

} // namespace

// The values are strings because NFKC can turn one form into several letters: U+FEFB becomes lam
// and alef, U+0644 U+0627. The local static is built once, even when several threads arrive
// together.
const QHash<char32_t, QString> &PdfUnicodeService::_presentationToBase()
{
    static const QHash<char32_t, QString> table = [] {
        static const std::pair<char32_t, char32_t> ranges[] = {
            {0xFB50, 0xFBB1}, {0xFBD3, 0xFBDC}, {0xFBDE, 0xFBE9}, {0xFBFC, 0xFBFF}, {0xFE80, 0xFEFC}};
        QHash<char32_t, QString> built;
        for (const auto &[first, last] : ranges) {
            for (char32_t cp = first; cp <= last; ++cp) {
                const char32_t units[] = {cp};
                built.insert(cp, QString::fromUcs4(units, 1).normalized(QString::NormalizationForm_KC));
            }
        }
        return built;
    }();
    return table;
}

QString PdfUnicodeService::_repairMojibake(const QString &text)
{
    QString current = text;
    // Two passes, as a text can be misread twice: é that became "Ã©" and was then misread again
    // needs one pass per layer.
    for (int pass = 0; pass < 2; ++pass) {
        if (!hasMojibakeMarker(current))
            break;
        QByteArray bytes;
        bytes.reserve(current.size());
        bool latin1 = true;
        // Undoing the misreading needs one byte per unit. A single unit above 0xFF rules that out,
        // and the text stays as the last pass left it.
        for (const QChar ch : current) {
            if (ch.unicode() > 0xFF) {
                latin1 = false;
                break;
            }
            bytes.append(char(ch.unicode()));
        }
        if (!latin1)
            break;
        // ConvertInitialBom keeps a leading byte order mark as U+FEFF, which prepare() drops
        // later. The units 0xD8 0xA7 decode to U+0627, while "Âge" has no valid byte after its
        // 0xC2, so the error check leaves it alone.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString decoded = decoder.decode(bytes);
        if (decoder.hasError())
            break;
        if (decoded == current)
            break;
        current = decoded;
    }
    return current;
}

QString PdfUnicodeService::prepare(const QString &text)
{
    if (preparedAlready(text))
        return text;
    QString repaired = _repairMojibake(text);
    // The pair goes first; the other way round, each "\r\n" would become two line ends.
    repaired.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    repaired.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const auto &presentation = _presentationToBase();
    QString mapped;
    mapped.reserve(repaired.size());
    const qsizetype size = repaired.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = repaired.at(i).unicode();
        // Dropped before blanks are collapsed, so two spaces parted by a U+200B still end up as
        // one.
        if (isUnsafeBidiControl(unit) || isOtherUnsafeControl(unit))
            continue;
        char32_t codePoint = unit;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && repaired.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, repaired.at(i + 1).unicode());
            width = 2;
        }
        const auto found = isPresentationUnit(unit) ? presentation.constFind(codePoint) : presentation.constEnd();
        if (found != presentation.constEnd()) {
            mapped.append(*found);
        } else if (const int digit = digitValue(codePoint); digit >= 0) {
            mapped.append(QChar(u'0' + digit));
        } else if (isDash(codePoint)) {
            mapped.append(QLatin1Char('-'));
        } else {
            mapped.append(QStringView(repaired).sliced(i, width));
        }
        i += width - 1;
    }

    QString joined;
    joined.reserve(mapped.size());
    qsizetype start = 0;
    // Each line is trimmed by itself and the whole once more at the end, so blank lines inside
    // stay while those at either end go: "a  b \n c" becomes "a b\nc".
    while (true) {
        const qsizetype end = mapped.indexOf(QLatin1Char('\n'), start);
        joined.append(collapseBlanks(QStringView(mapped).sliced(start, (end < 0 ? mapped.size() : end) - start)));
        if (end < 0)
            break;
        joined.append(QLatin1Char('\n'));
        start = end + 1;
    }
    return joined.trimmed();
}

QString PdfUnicodeService::_normalizeLanguageCode(const QString &code)
{
    QString normalized = code.trimmed().toLower();
    // Keeps what stands before the first separator, so "ckb-IQ" becomes "ckb" and then "ku".
    for (qsizetype i = 0; i < normalized.size(); ++i) {
        if (normalized[i] == QLatin1Char('-') || normalized[i] == QLatin1Char('_')) {
            normalized.truncate(i);
            break;
        }
    }
    if (normalized == QLatin1String("ckb"))
        return QStringLiteral("ku");
    return normalized;
}

QString PdfUnicodeService::prepareLocalized(const QString &text, const QString &languageCode)
{
    // Has to come before the replacements: U+FED9 becomes the kaf U+0643 in prepare() and only
    // then the keheh U+06A9 here.
    QString prepared = prepare(text);
    if (_normalizeLanguageCode(languageCode) == QLatin1String("ku")) {
        prepared.replace(QChar(0x0643), QChar(0x06A9));
        prepared.replace(QChar(0x064A), QChar(0x06CC));
        prepared.replace(QChar(0x0649), QChar(0x06CC));
    }
    return prepared;
}

// One such unit is enough, so Latin text with a single Arabic letter counts as right-to-left.
// Arabic digits alone do not, because prepare() has made them ASCII.
bool PdfUnicodeService::containsRtlScript(const QString &prepared)
{
    for (const QChar ch : prepared) {
        if (isRtlScriptUnit(ch.unicode()))
            return true;
    }
    return false;
}

bool PdfUnicodeService::isRtlPrepared(const QString &prepared)
{
    // Preparing a prepared text again changes its script only where it repairs it once more.
    return hasMojibakeMarker(prepared) ? isRtl(prepared) : containsRtlScript(prepared);
}

bool PdfUnicodeService::isRtl(const QString &text)
{
    return containsRtlScript(prepare(text));
}

Qt::LayoutDirection PdfUnicodeService::directionFor(const QString &text)
{
    return isRtl(text) ? Qt::RightToLeft : Qt::LeftToRight;
}
