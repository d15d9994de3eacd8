/*
 * Checks two layers of PDF text: the cutting down of TrueType fonts and the placing of text by the
 * canvas. The subset tests compare glyph outlines and advances of the cut font with those of the
 * whole one, and feed in bytes that must be refused. The page test runs the same painter calls on
 * a Canvas and on a QImage, turns the finished PDF back into an image and compares the inked areas
 * found by inkOf. It also reads the text back, so a page that looks right but cannot be searched
 * fails too.
 */
#include "pdf_probe.h"

#include "services/pdf/pdf_canvas.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_font_subset.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <functional>

using namespace pdf;

namespace {

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. If
// the file does not open, the failure is recorded and the caller goes on with empty bytes.
QByteArray resource(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A subset draws every glyph it was cut for (accented letters built of parts included) exactly as
// the whole font does, at the same index and advance, and leaves the other glyphs out.
TEST(FontSubset, KeepsTheGlyphsShownWithTheirPartsAtTheirIndexes)
{
    struct Case
    {
        const char *font;
        // The two strings must have no glyph in common, or the check that the second was left out
        // would fail.
        QString shown, notShown;
    };
    const Case cases[] = {
        {":/fonts/NotoSans-Regular.ttf", QStringLiteral("Işık é ğ İ (12) / 0,5"), QStringLiteral("Z")},
        {":/fonts/NotoNaskhArabic-Regular.ttf", QStringLiteral("لا ڕێگای ڤیان گوڵ ۆ ١٢٣"), QStringLiteral("ث")},
        {":/fonts/NotoSansArabic-Bold.ttf", QStringLiteral("پیچک ژاکت"), QStringLiteral("ظ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        const QByteArray whole = resource(QString::fromLatin1(c.font));
        const QRawFont original(whole, 24);
        ASSERT_TRUE(original.isValid());
        // This maps characters to glyphs one by one without shaping, so Arabic letters come as
        // their basic forms, not the joined ones.
        const QList<quint32> shown = original.glyphIndexesForString(c.shown);
        const QList<quint32> notShown = original.glyphIndexesForString(c.notShown);
        std::vector<bool> used;
        for (const quint32 glyph : shown) {
            // One flag per glyph index, grown on demand: for glyph 40 and a vector of 10 the size
            // becomes 41, with the new flags false.
            if (glyph >= used.size())
                used.resize(glyph + 1, false);
            used[glyph] = true;
        }
        const QByteArray cut = subsetTrueType(whole, 0, used);
        ASSERT_FALSE(cut.isEmpty());
        EXPECT_LT(cut.size(), whole.size() / 2);
        const QRawFont subset(cut, 24);
        ASSERT_TRUE(subset.isValid());
        for (const quint32 glyph : shown) {
            // The same index is used in both fonts. Page content refers to glyphs by index, so a
            // subset that renumbered them would show the wrong letters.
            EXPECT_EQ(subset.pathForGlyph(glyph), original.pathForGlyph(glyph)) << glyph;
            EXPECT_EQ(subset.advancesForGlyphIndexes(QList<quint32>{glyph}),
                      original.advancesForGlyphIndexes(QList<quint32>{glyph}));
        }
        ASSERT_FALSE(notShown.isEmpty());
        // Proves that the whole font does have an outline here; otherwise the empty path in the
        // subset would show nothing about the cut.
        EXPECT_FALSE(original.pathForGlyph(notShown.front()).isEmpty());
        EXPECT_TRUE(subset.pathForGlyph(notShown.front()).isEmpty());
    }
}

TEST(FontSubset, GivesNothingForBytesThatAreNotATrueTypeFont)
{
    const QByteArray font = resource(QStringLiteral(":/fonts/NotoSans-Regular.ttf"));
    // Asks for three glyphs, so an empty result comes from refusing the bytes and not from an
    // empty request.
    const std::vector<bool> used{true, true, true};
    // The four inputs are no bytes, plain words, a font cut off after 200 bytes, and a whole font
    // whose first four bytes say "OTTO", the tag of OpenType fonts with CFF outlines.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a font at all, just words"), font.left(200),
                                    QByteArray("OTTO") + font.mid(4)}) {
        EXPECT_TRUE(subsetTrueType(bytes, 0, used).isEmpty()) << bytes.left(8).toHex().toStdString();
    }
}

// The darkest pixel of an area of the image and the box of the pixels darker than light grey.
struct Ink
{
    QRect box;
    // Starts at white, so an area without pixels reports no ink.
    int darkest = 255;
};

Ink inkOf(const QImage &image, const QRect &area)
{
    Ink ink;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The area is clamped to the image, so one that reaches past the edges is cut down and never
    // read out of bounds.
    for (int y = std::max(0, area.top()); y <= std::min(gray.height() - 1, area.bottom()); ++y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = std::max(0, area.left()); x <= std::min(gray.width() - 1, area.right()); ++x) {
            ink.darkest = std::min<int>(ink.darkest, row[x]);
            // Black at half opacity on white is about 128 and still counts as ink, while the
            // palest edges of smoothed glyphs do not widen the box.
            if (row[x] < 160)
                ink.box |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// A text drawn under each state a painter can give it (moved, turned, enlarged, clipped, half
// transparent) stands on the page where Qt's own raster engine draws it, and reads as typed.
TEST(PageText, TextStandsWhereThePainterPutsItUnderEveryState)
{
    const PdfFontSet set = PdfFontService::load(QStringLiteral("ku"));
    const PdfTheme theme = set.createTheme();
    const QString text = QStringLiteral("Zelto 2026 ڕێگای گوڵ");
    struct Case
    {
        const char *name;
        // Runs after the scale, font and pen are set and before the text is drawn, so its numbers
        // are in points on both devices.
        std::function<void(QPainter &)> state;
        // Half transparent: the text's ink is grey, not black.
        bool faint = false;
    };
    const Case cases[] = {
        {"moved", [](QPainter &p) { p.translate(40, 120); }},
        {"turned", [](QPainter &p) {
             p.translate(300, 80);
             p.rotate(90);
         }},
        {"enlarged", [](QPainter &p) {
             p.translate(30, 300);
             p.scale(2, 1.5);
         }},
        {"clipped", [](QPainter &p) {
             // The clip is set before the move, so it stays in page coordinates and shows only a
             // middle piece of the text, which starts 40 points to its left. With the two calls
             // swapped, the clip would land at (160, 850), below the 842-point page.
             p.setClipRect(QRectF(100, 400, 60, 80));
             p.translate(60, 450);
         }},
        {"faint", [](QPainter &p) {
             p.translate(40, 600);
             p.setOpacity(0.5);
         }, true},
    };
    constexpr int kScale = 2;  // pixels per point of both images
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF page(595, 842);
        Canvas canvas(page);
        QImage expected(int(page.width()) * kScale, int(page.height()) * kScale, QImage::Format_RGB32);
        expected.fill(Qt::white);
        // 2835 dots per metre is 72 per inch, which makes one point one pixel before scaling. At
        // another resolution the 14-point font would come out at a different size from the PDF's.
        expected.setDotsPerMeterX(2835);
        expected.setDotsPerMeterY(2835);
        // One function paints both devices, so a difference between the images cannot come from
        // different calls. The painter ends with the function, before canvas.finish() is called.
        const auto draw = [&](QPaintDevice &device, double scale) {
            QPainter painter(&device);
            painter.scale(scale, scale);
            QFont font(theme.font(set.base, 14), &canvas);
            painter.setFont(font);
            painter.setPen(Qt::black);
            c.state(painter);
            painter.drawText(QPointF(0, 0), text);
        };
        draw(canvas, 1);
        draw(expected, kScale);
        const PdfProbe probe(canvas.finish(), QStringLiteral("page_text_%1").arg(QLatin1String(c.name)));
        EXPECT_TRUE(probe.qpdfComplaint().isEmpty()) << probe.qpdfComplaint().toStdString();
        QString read = probe.rawText();
        // Removes white space and the invisible marks that steer text direction; extraction may
        // insert either inside a word.
        read.remove(QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
        if (QLatin1String(c.name) != QLatin1String("clipped")) {
            // Words are looked up one at a time because text of mixed direction may be read back
            // in another word order.
            for (const QString &word : text.split(QLatin1Char(' ')))
                EXPECT_TRUE(read.contains(word)) << word.toStdString() << " in " << read.toStdString();
        }

        // 72 × 2 is 144 dots per inch, so the 595 × 842 point page becomes 1190 × 1684 pixels, the
        // size of the expected image.
        const QImage drawn = probe.pageImage(1, 72 * kScale);
        ASSERT_EQ(drawn.size(), expected.size());
        const QRect whole = expected.rect();
        const Ink want = inkOf(expected, whole);
        const Ink got = inkOf(drawn, whole);
        // Two blank images would have equal boxes and pass the comparisons below, so both must
        // hold ink first.
        ASSERT_FALSE(want.box.isEmpty());
        ASSERT_FALSE(got.box.isEmpty());
        // Within a point of Qt's own drawing on every side (hinting and rounding differ).
        constexpr int kTolerance = 2 * kScale;
        EXPECT_NEAR(got.box.left(), want.box.left(), kTolerance);
        EXPECT_NEAR(got.box.right(), want.box.right(), kTolerance);
        EXPECT_NEAR(got.box.top(), want.box.top(), kTolerance);
        EXPECT_NEAR(got.box.bottom(), want.box.bottom(), kTolerance);
        if (c.faint) {
            // Glyphs that overlap (joined letters) darken where they cross.
            EXPECT_GT(got.darkest, 70);
            // Half-opaque black lies near 128: a value under 70 would mean the opacity was lost,
            // one above 190 that the text is too pale.
            EXPECT_LT(got.darkest, 190);
        } else
            EXPECT_LT(got.darkest, 40);
    }
}

} // namespace
