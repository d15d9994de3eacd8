#include "widgets/capped_label.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

// A text is cut to the lines it may take at the label's width, and to those its height holds when
// that is given, the last one ending in an ellipsis; a text that fits is left as it was given.
TEST(CappedLabelTest, CutsToItsLinesAtItsWidthAndHeight)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    const QString paragraph = QStringLiteral("Backup finished and the cloud copy was checked against the local file "
                                             "before the next cadence started again today");
    const struct {
        const char *name;
        QString text;
        int maxLines;
        int maxHeight;
        int shownLines; // the most lines shown; 0 when the text is left whole
    } cases[] = {
        {"long paragraph, three lines", paragraph + QLatin1Char(' ') + paragraph, 3, -1, 3},
        {"long paragraph, one line", paragraph, 1, -1, 1},
        {"short text", QStringLiteral("Backup done"), 3, -1, 0},
        {"four short lines", QStringLiteral("a\nb\nc\nd"), 3, -1, 3},
        {"three short lines", QStringLiteral("a\nb\nc"), 3, -1, 0},
        {"room for two of three lines", paragraph + QLatin1Char(' ') + paragraph, 3, 2 * line + 2, 2},
        {"room for less than a line", paragraph, 3, line / 2, 1},
        {"room for more than the lines", paragraph + QLatin1Char(' ') + paragraph, 3, 10 * line, 3},
        {"short text in room for one", QStringLiteral("Backup done"), 3, line, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = CappedLabel::capped(c.text, font, 160, c.maxLines, c.maxHeight);
        if (!c.shownLines) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        // The font's own ellipsis, or three points where it has none.
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
        const QStringList lines = shown.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), c.shownLines);
        for (const QString &text : lines)
            EXPECT_LE(metrics.horizontalAdvance(text), 160) << text.toStdString();
    }
}
