/*
 * Tests the scrolling advertisement strip, from its text rules up to its painted pixels. The first
 * cases call the free functions that choose directions, join the message and time one pass; the
 * rest build a widget, give it a width and read its state. Font size, gap and number of still
 * lines follow from the width, so the widget is resized before they are read. Hover is played by
 * events sent straight to the widget. The badge's dot and the faded edges are judged on grabbed
 * images.
 */
#include "widgets/professional_advertisement_ticker.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QVariantAnimation>

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A code outside the known ones, such as xx, is normalized to ku and so gets right-to-left text
// moving left to right. Motion runs against the reading direction, so new text enters on the side
// where reading goes on.
TEST(AdvertisementTicker, DirectionsFollowTheLanguage)
{
    EXPECT_EQ(advertisementTextDirectionForLanguage(QStringLiteral("tr")), Qt::LeftToRight);
    EXPECT_EQ(advertisementMotionDirectionForLanguage(QStringLiteral("tr")), AdvertisementMotionDirection::rightToLeft);
    EXPECT_EQ(advertisementTextDirectionForLanguage(QStringLiteral("en-US")), Qt::LeftToRight);
    for (const char *language : {"ku", "ar", "fa", "xx"}) {
        EXPECT_EQ(advertisementTextDirectionForLanguage(QString::fromLatin1(language)), Qt::RightToLeft) << language;
        EXPECT_EQ(advertisementMotionDirectionForLanguage(QString::fromLatin1(language)),
                  AdvertisementMotionDirection::leftToRight);
    }
    EXPECT_EQ(_normalizedAdvertisementLanguage(QStringLiteral("xx")), QStringLiteral("ku"));
    EXPECT_EQ(professionalAdvertisementLabel(QStringLiteral("tr")), QStringLiteral("ÖNE ÇIKAN"));
}

TEST(AdvertisementTicker, MessageJoinsDistinctCleanParts)
{
    const QString fallback = professionalAdvertisementFallback(QStringLiteral("en"));
    EXPECT_EQ(buildProfessionalAdvertisementText({}, QStringLiteral("en"), {}, {}), fallback);
    // The blank part is dropped, and so is the last one: with its double space collapsed and case
    // ignored, it equals the name already in the message.
    EXPECT_EQ(buildProfessionalAdvertisementText(QStringLiteral("Star Shop"), QStringLiteral("en"), QStringLiteral(" "),
                                                 QStringLiteral("STAR  shop")),
              QStringLiteral("Star Shop     •     ") + fallback);
    EXPECT_EQ(buildProfessionalAdvertisementText(QStringLiteral("A"), QStringLiteral("en"), QStringLiteral("fix\n\nphones"),
                                                 {}),
              QStringLiteral("A     •     fix phones     •     ") + fallback);
    // A name of 100 letters is cut to 90 characters, 89 of its own and the ellipsis, before the
    // separator follows.
    const QString longName(100, QLatin1Char('n'));
    const QString message = buildProfessionalAdvertisementText(longName, QStringLiteral("en"), {}, {});
    EXPECT_TRUE(message.startsWith(QString(89, QLatin1Char('n')) + QChar(0x2026) + QStringLiteral("     •")));
}

TEST(AdvertisementTicker, DurationRule)
{
    const QString english = professionalAdvertisementFallback(QStringLiteral("en"));
    // Each character counted here adds 118 ms: 748 × 118 = 88264. The result is held between 24000
    // and 110000, so 933 × 118 = 110094 comes down to 110000, while 203 × 118 = 23954 and the
    // empty text go up to 24000.
    EXPECT_EQ(english.toUcs4().size(), 748);
    EXPECT_EQ(professionalAdvertisementDurationMs(english), 88264);
    EXPECT_EQ(professionalAdvertisementDurationMs(QString(933, QLatin1Char('x'))), 110000);
    EXPECT_EQ(professionalAdvertisementDurationMs(QString(203, QLatin1Char('x'))), 24000);
    EXPECT_EQ(professionalAdvertisementDurationMs(QString()), 24000);
}

TEST(AdvertisementTicker, PausesOnHoverAndStopsInTheBackground)
{
    ProfessionalAdvertisementTicker ticker(QStringLiteral("en"), QStringLiteral("Shop"), {}, {});
    ticker.resize(1100, 70);
    ticker.show();
    EXPECT_TRUE(ticker.isAnimating());
    EXPECT_EQ(ticker.durationMs(), professionalAdvertisementDurationMs(ticker.message()));

    // sendEvent delivers the event before it returns, so the state can be checked on the next line
    // with no event loop running.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&ticker, &enter);
    EXPECT_FALSE(ticker.isAnimating());
    EXPECT_TRUE(ticker.showsStillText());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&ticker, &leave);
    EXPECT_TRUE(ticker.isAnimating());
    EXPECT_FALSE(ticker.showsStillText());

    ticker.setAppResumed(false);
    EXPECT_FALSE(ticker.isAnimating());
    EXPECT_FALSE(ticker.showsStillText()) << "the background does not switch to the still text";
    ticker.setAppResumed(true);
    EXPECT_TRUE(ticker.isAnimating());

    ticker.setReduceMotion(true);
    EXPECT_FALSE(ticker.isAnimating());
    EXPECT_TRUE(ticker.showsStillText());
    ticker.grab();
}

// A pause on hover and its end bring the new look in over 200 ms; reduced motion switches at once.
TEST(AdvertisementTicker, MovingAndStillTextTakeTheirTurnWithAShortFade)
{
    ProfessionalAdvertisementTicker ticker(QStringLiteral("en"), QStringLiteral("Shop"), {}, {});
    ticker.resize(1100, 70);
    ticker.show();
    EXPECT_EQ(ticker.switchAppearance(), 1.0);
    EXPECT_EQ(ticker.switchFadeDuration(), 200);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&ticker, &enter);
    // No event loop has run since the event, so the fade has had next to none of its 200 ms; 1.0
    // here would mean a switch at once.
    EXPECT_LT(ticker.switchAppearance(), 0.5) << "the still text has only begun to come in";
    ticker.grab();
    // qWaitFor runs the event loop, which the fade needs in order to advance, and stops as soon as
    // the value is 1.0. The limit is five times the fade, which leaves room on a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticker.switchAppearance() == 1.0; }, 1000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&ticker, &leave);
    EXPECT_LT(ticker.switchAppearance(), 0.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticker.switchAppearance() == 1.0; }, 1000));

    ticker.setReduceMotion(true);
    EXPECT_EQ(ticker.switchAppearance(), 1.0);
}

// The two ends of a pass lie one period apart. English moves left and starts at 0; Kurdish moves
// right, so it starts at a negative offset and ends at 0.
TEST(AdvertisementTicker, StripShiftsByOnePeriod)
{
    ProfessionalAdvertisementTicker english(QStringLiteral("en"), {}, {}, {});
    english.resize(1100, 70);
    EXPECT_EQ(english.gap(), 72);
    EXPECT_DOUBLE_EQ(english.stripOffset(0), 0.0);
    ProfessionalAdvertisementTicker kurdish(QStringLiteral("ku"), {}, {}, {});
    kurdish.resize(500, 70);
    EXPECT_EQ(kurdish.gap(), 40);
    EXPECT_DOUBLE_EQ(kurdish.stripOffset(1), 0.0);
    EXPECT_LT(kurdish.stripOffset(0), 0.0);
    EXPECT_DOUBLE_EQ(english.stripOffset(1) + english.stripOffset(0), english.stripOffset(1));
    kurdish.setFields(QStringLiteral("en"), QStringLiteral("New"), {}, {});
    EXPECT_TRUE(kurdish.message().startsWith(QStringLiteral("New")));
    EXPECT_DOUBLE_EQ(kurdish.progress(), 0.0);
}

TEST(AdvertisementTicker, TextStyleFollowsTheWidthAndTheDirection)
{
    const struct {
        const char *language;
        int width;
        double pixels;
        // Rounding up gives 16 for 11.2 × 1.35 = 15.12 and for 11.8 × 1.35 = 15.93, and 18 for
        // 12.6 × 1.35 = 17.01.
        int lineHeight; // ceil(pixels x 1.35)
        // 0.08 px is 5.12 of Qt's 64ths and is kept as 5, about 0.078, hence the tolerance below.
        // Kurdish and Arabic expect 0, as added space would pull joined letters apart.
        double letterSpacing;
    } cases[] = {
        {"en", 360, 11.2, 16, 0.08}, {"en", 600, 11.8, 16, 0.08}, {"en", 1100, 12.6, 18, 0.08},
        {"tr", 1100, 12.6, 18, 0.08}, {"ku", 360, 11.2, 16, 0}, {"ar", 1100, 12.6, 18, 0},
    };
    for (const auto &c : cases) {
        ProfessionalAdvertisementTicker ticker(QString::fromLatin1(c.language), QStringLiteral("Shop"), {}, {});
        ticker.resize(c.width, 70);
        const QFont font = ticker.messageFont();
        // QFont's pixel size is a whole number, so a size such as 12.6 px has to be held in
        // points; points × dpi / 72 gives the pixels back. At 96 dpi, 12.6 px is 9.45 points.
        EXPECT_NEAR(font.pointSizeF() * ticker.logicalDpiY() / 72.0, c.pixels, 1e-9) << c.language << " " << c.width;
        EXPECT_EQ(font.weight(), QFont::Bold) << c.language;
        EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing) << c.language;
        // Qt keeps letter spacing in 64ths of a pixel.
        EXPECT_NEAR(font.letterSpacing(), c.letterSpacing, 1.0 / 64) << c.language;
        EXPECT_EQ(ticker.lineHeight(), c.lineHeight) << c.language << " " << c.width;
    }
}

// The still text: up to four wrapped lines when narrow, one line otherwise; a message longer than
// that ends in an ellipsis, a short one stands whole. The card grows to hold the lines.
TEST(AdvertisementTicker, StillTextIsCutToItsLines)
{
    const struct {
        int width;
        int lines;
    } cases[] = {{600, 4}, {360, 4}, {1100, 1}, {800, 1}};
    for (const auto &c : cases) {
        ProfessionalAdvertisementTicker ticker(QStringLiteral("en"), QStringLiteral("Shop"), {}, {});
        ticker.resize(c.width, 70);
        ticker.setReduceMotion(true);
        const QStringList lines = ticker.stillLines();
        ASSERT_EQ(lines.size(), c.lines) << c.width;
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << c.width << " " << lines.last().toStdString();
        // A single line ends in the ellipsis, which the message does not have at that place, so
        // its last character is taken off before comparing. With four lines the first is uncut and
        // compared whole.
        EXPECT_TRUE(ticker.message().startsWith(lines.first().chopped(lines.size() == 1 ? 1 : 0))) << c.width;
        const QFontMetricsF metrics(ticker.messageFont());
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), ticker.textArea().width() + 1) << c.width;
        EXPECT_GE(ticker.heightForWidth(c.width), ProfessionalAdvertisementTicker::minimumCardHeight(c.width));
        EXPECT_GE(ticker.heightForWidth(c.width), c.lines * ticker.lineHeight()) << c.width;
    }
    // The English fallback alone: the four lines hold less than all of it.
    ProfessionalAdvertisementTicker ticker(QStringLiteral("en"), {}, {}, {});
    ticker.resize(600, 70);
    ticker.setReduceMotion(true);
    // Joining with spaces puts back those lost at the line breaks, so a shorter result comes from
    // cut text and not from the wrapping.
    EXPECT_LT(ticker.stillLines().join(QLatin1Char(' ')).size(), ticker.message().size());
}

// Live, a green dot sits on the badge's icon; paused, the pause icon stands alone.
TEST(AdvertisementTicker, TheBadgeCarriesAGreenDotWhileLive)
{
    // Counts green pixels in the columns left of the text area, stopping 12 px short of it. A
    // pixel of red 46, green 184, blue 108 counts; a gold one of 216, 163, 62 passes on green but
    // fails on red.
    const auto greenInBadge = [](ProfessionalAdvertisementTicker &ticker) {
        const QImage shot = ticker.grab().toImage();
        int green = 0;
        for (int x = 0; x < ticker.textArea().left() - 12; ++x)
            for (int y = 0; y < shot.height(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                green += c.green() > 150 && c.red() < 90 && c.blue() < 140;
            }
        return green;
    };
    ProfessionalAdvertisementTicker ticker(QStringLiteral("en"), QStringLiteral("Shop"), {}, {});
    ticker.resize(600, 70); // narrow: no status chip
    ticker.show();
    EXPECT_GT(greenInBadge(ticker), 4);
    ticker.setReduceMotion(true);
    EXPECT_EQ(greenInBadge(ticker), 0);
}

// A page the shell keeps aside hides the banner: it stops there without turning still, and runs
// again when shown.
TEST(AdvertisementTicker, AHiddenBannerStops)
{
    ProfessionalAdvertisementTicker ticker(QStringLiteral("ku"), QStringLiteral("Shop"), {}, {});
    ticker.resize(1100, 70);
    ticker.show();
    ASSERT_TRUE(ticker.isAnimating());
    ticker.hide();
    EXPECT_FALSE(ticker.isAnimating());
    EXPECT_FALSE(ticker.showsStillText());
    ticker.show();
    EXPECT_TRUE(ticker.isAnimating());
}

TEST(AdvertisementTicker, StripIsMeasuredInTheFontItIsDrawnIn)
{
    for (const int width : {1100, 600, 360}) {
        ProfessionalAdvertisementTicker ticker(QStringLiteral("ar"), QStringLiteral("Gulf Grain Co"), {}, {});
        ticker.resize(width, 70);
        // The period is the text's advance rounded up, plus 2 px, plus the gap. An advance of
        // 431.3 gives 432 + 2 = 434, and with a gap of 72 the strip starts at -506.
        const double text = std::ceil(QFontMetricsF(ticker.messageFont()).horizontalAdvance(ticker.message())) + 2;
        // Arabic runs left to right: the strip starts one period to the left.
        EXPECT_DOUBLE_EQ(-ticker.stripOffset(0), text + ticker.gap()) << width;
    }
}

TEST(AdvertisementTicker, LettersFadeOutAtTheEdgesOfTheTextArea)
{
    for (const char *language : {"ar", "en"}) {
        SCOPED_TRACE(language);
        ProfessionalAdvertisementTicker ticker(QString::fromLatin1(language), QStringLiteral("Gulf Grain Co"), {}, {});
        ticker.resize(1100, 70);
        ticker.show();
        auto *animation = ticker.findChild<QVariantAnimation *>();
        ASSERT_TRUE(animation);
        // Paused so that the clock cannot move the strip between grabs; setCurrentTime then puts
        // it at a chosen moment. The three moments lie below 24000 ms, the shortest duration a
        // message gets.
        animation->pause();
        const QRect area = ticker.textArea();
        ASSERT_GT(area.width(), 100);
        // Three moments of the scroll: whatever letters pass the edges, the edge columns stay the ground.
        QList<QImage> shots;
        for (const int ms : {4000, 9500, 15000}) {
            animation->setCurrentTime(ms);
            shots << ticker.grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
        int differing = 0;
        int inside = 0;
        for (const int x : {area.left(), area.right(), area.left() + area.width() / 2}) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                // Adds up the differences of the three color channels: from (20, 30, 40) to (60,
                // 70, 80) is 120, over the limit of 24 but not over 120.
                const auto far = [&](const QImage &a, const QImage &b, int limit) {
                    const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
                    return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > limit;
                };
                // The low limit finds movement in the middle column. The high one serves the edges
                // and also compares the first shot with the last, since two changes of 70 each
                // stay under it but may add up to 140.
                const bool differs = far(shots[0], shots[1], 24) || far(shots[1], shots[2], 24);
                // At the edge a letter may leave a faint trace, never its ink (a fifth of it at most).
                const bool strong = far(shots[0], shots[1], 120) || far(shots[1], shots[2], 120) || far(shots[0], shots[2], 120);
                if (x == area.left() + area.width() / 2)
                    inside += differs;
                else
                    differing += strong;
            }
        }
        // Without this, a strip that draws nothing or never moves would pass the edge check.
        EXPECT_GT(inside, 0) << "the letters move in the middle of the area";
        EXPECT_EQ(differing, 0) << "letters drawn at the edge columns";
    }
}

} // namespace
