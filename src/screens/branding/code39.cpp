/*
 * Turns text into Code 39 bars: a table gives nine narrow or wide elements per character, and the
 * layout walks them with a running x position. totalUnits and bars have to walk the same symbol
 * with the same widths and gaps, because bars divides the given width by that sum to get the size
 * of one unit. In both, a character outside the table takes the pattern of "-".
 */
#include "screens/branding/code39.h"

#include <QHash>

namespace code39 {

namespace {

const QHash<QChar, QString> &table()
{
    // Built once, on the first call, and handed out by reference. "*" is in the table because
    // symbolOf frames the text with it.
    static const QHash<QChar, QString> patterns = {
        {u'0', QStringLiteral("nnnwwnwnn")}, {u'1', QStringLiteral("wnnwnnnnw")}, {u'2', QStringLiteral("nnwwnnnnw")},
        {u'3', QStringLiteral("wnwwnnnnn")}, {u'4', QStringLiteral("nnnwwnnnw")}, {u'5', QStringLiteral("wnnwwnnnn")},
        {u'6', QStringLiteral("nnwwwnnnn")}, {u'7', QStringLiteral("nnnwnnwnw")}, {u'8', QStringLiteral("wnnwnnwnn")},
        {u'9', QStringLiteral("nnwwnnwnn")}, {u'A', QStringLiteral("wnnnnwnnw")}, {u'B', QStringLiteral("nnwnnwnnw")},
        {u'C', QStringLiteral("wnwnnwnnn")}, {u'D', QStringLiteral("nnnnwwnnw")}, {u'E', QStringLiteral("wnnnwwnnn")},
        {u'F', QStringLiteral("nnwnwwnnn")}, {u'G', QStringLiteral("nnnnnwwnw")}, {u'H', QStringLiteral("wnnnnwwnn")},
        {u'I', QStringLiteral("nnwnnwwnn")}, {u'J', QStringLiteral("nnnnwwwnn")}, {u'K', QStringLiteral("wnnnnnnww")},
        {u'L', QStringLiteral("nnwnnnnww")}, {u'M', QStringLiteral("wnwnnnnwn")}, {u'N', QStringLiteral("nnnnwnnww")},
        {u'O', QStringLiteral("wnnnwnnwn")}, {u'P', QStringLiteral("nnwnwnnwn")}, {u'Q', QStringLiteral("nnnnnnwww")},
        {u'R', QStringLiteral("wnnnnnwwn")}, {u'S', QStringLiteral("nnwnnnwwn")}, {u'T', QStringLiteral("nnnnwnwwn")},
        {u'U', QStringLiteral("wwnnnnnnw")}, {u'V', QStringLiteral("nwwnnnnnw")}, {u'W', QStringLiteral("wwwnnnnnn")},
        {u'X', QStringLiteral("nwnnwnnnw")}, {u'Y', QStringLiteral("wwnnwnnnn")}, {u'Z', QStringLiteral("nwwnwnnnn")},
        {u'-', QStringLiteral("nwnnnnwnw")}, {u'.', QStringLiteral("wwnnnnwnn")}, {u' ', QStringLiteral("nwwnnnwnn")},
        {u'$', QStringLiteral("nwnwnwnnn")}, {u'/', QStringLiteral("nwnwnnnwn")}, {u'+', QStringLiteral("nwnnnwnwn")},
        {u'%', QStringLiteral("nnnwnwnwn")}, {u'*', QStringLiteral("nwnnwnwnn")},
    };
    return patterns;
}

QString patternOrDash(QChar character)
{
    return pattern(character).value_or(table().value(u'-'));
}

double elementUnits(QChar element)
{
    return element == u'w' ? kWide : kNarrow;
}

} // namespace

std::optional<QString> pattern(QChar character)
{
    const auto found = table().constFind(character);
    if (found == table().constEnd())
        return std::nullopt;
    return *found;
}

QString cleanInvoiceNumber(const QString &number)
{
    // Capitals come first, so that small letters survive the filter below: "inv_7" becomes "INV_7"
    // and then "INV-7". A "*" in the number also becomes "-", since it marks the start and end of
    // the symbol.
    QString cleaned = number.toUpper();
    for (QChar &c : cleaned) {
        const bool data = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'.' || c == u' ' || c == u'$'
                          || c == u'/' || c == u'+' || c == u'%' || c == u'-';
        if (!data)
            c = u'-';
    }
    return cleaned;
}

QString symbolOf(const QString &text)
{
    return QLatin1Char('*') + text + QLatin1Char('*');
}

double totalUnits(const QString &text)
{
    // Each pattern in the table has six narrow and three wide elements, so a character takes 6 + 3
    // × 2.55 + 1 = 14.65 units with its gap. Empty text still has its two "*" and gives 29.3.
    double units = 0;
    for (const QChar c : symbolOf(text)) {
        for (const QChar element : patternOrDash(c))
            units += elementUnits(element);
        units += kGap;
    }
    return units;
}

QList<Bar> bars(const QString &text, double width)
{
    QList<Bar> laid;
    // The sum is never zero, thanks to the two "*". Empty text across a width of 293 gives a unit
    // of 10.
    const double unit = width / totalUnits(text);
    double x = 0;
    for (const QChar c : symbolOf(text)) {
        const QString elements = patternOrDash(c);
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const double w = elementUnits(elements[i]) * unit;
            // Elements 0, 2, 4, 6 and 8 are bars and the odd ones are spaces, which only move x
            // on.
            if (i % 2 == 0)
                laid.append({x, w});
            x += w;
        }
        x += kGap * unit;
    }
    return laid;
}

} // namespace code39
