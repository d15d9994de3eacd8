#include "services/pdf/pdf_unicode_service.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace {

const QRegularExpression &mojibakeMarker()
{
    static const QRegularExpression pattern(
        QStringLiteral("[\u00D8\u00D9\u00DB\u00DA\u00C2\u00C3]|\u00E2\u20AC|\u00EF\u00BB\u00BF|\u00C3.|\u00C2."));
    return pattern;
}

const QRegularExpression &horizontalWhitespace()
{
    static const QRegularExpression pattern(QStringLiteral("[ \t\u00A0\u202F]+"));
    return pattern;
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

bool isOtherUnsafeControl(char16_t unit)
{
    return unit <= 0x0008 || unit == 0x000B || unit == 0x000C || (unit >= 0x000E && unit <= 0x001F)
        || unit == 0x007F || unit == 0x200B || unit == 0x2060 || unit == 0xFEFF;
}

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

} // namespace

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
    for (int pass = 0; pass < 2; ++pass) {
        if (!current.contains(mojibakeMarker()))
            break;
        QByteArray bytes;
        bytes.reserve(current.size());
        bool latin1 = true;
        for (const QChar ch : current) {
            if (ch.unicode() > 0xFF) {
                latin1 = false;
                break;
            }
            bytes.append(char(ch.unicode()));
        }
        if (!latin1)
            break;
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
    QString repaired = _repairMojibake(text);
    repaired.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    repaired.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    const auto &presentation = _presentationToBase();
    QString mapped;
    mapped.reserve(repaired.size());
    const qsizetype size = repaired.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = repaired.at(i).unicode();
        if (isUnsafeBidiControl(unit) || isOtherUnsafeControl(unit))
            continue;
        char32_t codePoint = unit;
        qsizetype width = 1;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && repaired.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, repaired.at(i + 1).unicode());
            width = 2;
        }
        if (const auto found = presentation.constFind(codePoint); found != presentation.constEnd()) {
            mapped.append(*found);
        } else if (const int digit = digitValue(codePoint); digit >= 0) {
            mapped.append(QChar(u'0' + digit));
        } else if (isDash(codePoint)) {
            mapped.append(QLatin1Char('-'));
        } else {
            mapped.append(repaired.mid(i, width));
        }
        i += width - 1;
    }

    QStringList lines = mapped.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.replace(horizontalWhitespace(), QStringLiteral(" ")).trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString PdfUnicodeService::_normalizeLanguageCode(const QString &code)
{
    QString normalized = code.trimmed().toLower();
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    const qsizetype cut = normalized.indexOf(separator);
    if (cut >= 0)
        normalized.truncate(cut);
    if (normalized == QLatin1String("ckb"))
        return QStringLiteral("ku");
    return normalized;
}

QString PdfUnicodeService::prepareLocalized(const QString &text, const QString &languageCode)
{
    QString prepared = prepare(text);
    if (_normalizeLanguageCode(languageCode) == QLatin1String("ku")) {
        prepared.replace(QChar(0x0643), QChar(0x06A9));
        prepared.replace(QChar(0x064A), QChar(0x06CC));
        prepared.replace(QChar(0x0649), QChar(0x06CC));
    }
    return prepared;
}

bool PdfUnicodeService::containsRtlScript(const QString &prepared)
{
    for (const QChar ch : prepared) {
        if (isRtlScriptUnit(ch.unicode()))
            return true;
    }
    return false;
}

bool PdfUnicodeService::isRtl(const QString &text)
{
    return containsRtlScript(prepare(text));
}

Qt::LayoutDirection PdfUnicodeService::directionFor(const QString &text)
{
    return isRtl(text) ? Qt::RightToLeft : Qt::LeftToRight;
}
