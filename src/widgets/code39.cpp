/*
 * Turns text into Code 39 bars and paints them. encode() frames the text with "*" and takes a
 * nine-element pattern per character from lookup(), bars() scales those patterns to a width, and
 * paintEvent() works the bars out again on each repaint, so only the text is kept. The painter
 * does not call cleaned(): a lower-case letter comes out as the bars of "-" unless the caller
 * cleans the text first.
 */
#include "widgets/code39.h"

#include <QPainter>

#include <optional>

namespace {

// The symbols of each group, in the order of the wide-bar pairs below.
constexpr const char *groups[] = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-. *"};
// The wide space of each group (space index 0..3, i.e. element 1, 3, 5, 7).
constexpr int groupWideSpace[] = {1, 2, 3, 0};
// The two wide bars (bar index 0..4) of the ten members of a group.
constexpr int widePairs[10][2] = {{0, 4}, {1, 4}, {0, 1}, {2, 4}, {0, 2}, {1, 2}, {3, 4}, {0, 3}, {1, 3}, {2, 3}};
// "$", "/", "+" and "%": three wide spaces, no wide bar; the narrow space of each.
constexpr const char *symbols = "$/+%";
constexpr int symbolNarrowSpace[] = {3, 2, 1, 0};

// Builds the pattern from the group tables: bar i is element 2 * i, space i is element 2 * i + 1.
// "A" is member 0 of group 1, so bars 0 and 4 and space 2 are wide, which are elements 0, 8 and 5.
std::optional<code39::Pattern> lookup(QChar character)
{
    // Must come before the cast to char, which drops the high byte: U+0141 would pass for "A"
    // (0x41).
    if (character.unicode() > 0x7F)
        return std::nullopt;
    const char c = char(character.unicode());
    code39::Pattern pattern{};
    for (int group = 0; group < 4; ++group) {
        for (int member = 0; member < 10; ++member) {
            if (groups[group][member] != c)
                continue;
            pattern[2 * widePairs[member][0]] = true;
            pattern[2 * widePairs[member][1]] = true;
            pattern[2 * groupWideSpace[group] + 1] = true;
            return pattern;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (symbols[i] != c)
            continue;
        // For "$" the narrow space is 3, so elements 1, 3 and 5 become wide.
        for (int space = 0; space < 4; ++space)
            pattern[2 * space + 1] = space != symbolNarrowSpace[i];
        return pattern;
    }
    return std::nullopt;
}

double units(const code39::Pattern &pattern)
{
    double sum = 0;
    for (bool wide : pattern)
        sum += wide ? code39::wideUnits : code39::narrowUnits;
    return sum;
}

} // namespace

namespace code39 {

bool isEncodable(QChar character)
{
    return lookup(character).has_value();
}

Pattern pattern(QChar character)
{
    if (const auto found = lookup(character))
        return *found;
    return *lookup(QLatin1Char('-'));
}

std::vector<Pattern> encode(const QString &text)
{
    std::vector<Pattern> result;
    result.reserve(size_t(text.size()) + 2);
    result.push_back(pattern(QLatin1Char('*')));
    for (QChar c : text)
        result.push_back(pattern(c));
    result.push_back(pattern(QLatin1Char('*')));
    return result;
}

QString cleaned(const QString &text)
{
    QString result = text.toUpper();
    for (QChar &c : result) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                             || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                             || QStringLiteral(". $/+%-").contains(c);
        if (!allowed)
            c = QLatin1Char('-');
    }
    return result;
}

std::vector<Bar> bars(const QString &text, double width)
{
    const std::vector<Pattern> patterns = encode(text);
    // Each symbol has three wide elements: 6 + 3 * 2.55 = 13.65 units, or 14.65 with its gap.
    // Empty text still gives the two "*", 29.3 units.
    double total = 0;
    for (const Pattern &p : patterns)
        total += units(p) + gapUnits;
    const double unit = total > 0 ? width / total : 0;
    std::vector<Bar> result;
    result.reserve(patterns.size() * 5);
    double x = 0;
    for (const Pattern &p : patterns) {
        for (int element = 0; element < 9; ++element) {
            const double w = (p[size_t(element)] ? wideUnits : narrowUnits) * unit;
            if (element % 2 == 0)
                result.push_back({x, w});
            x += w;
        }
        // The last character's gap counts in the total as well, so the final bar ends one gap
        // short of the width.
        x += gapUnits * unit;
    }
    return result;
}

} // namespace code39

Code39Painter::Code39Painter(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setMinimumHeight(40);
}

void Code39Painter::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void Code39Painter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A pen would outline the bars and widen them at the cost of the spaces.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const code39::Bar &bar : code39::bars(m_text, width()))
        painter.drawRect(QRectF(bar.x, 0, bar.width, height()));
}
