#include "widgets/professional_advertisement_ticker.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(buildProfessionalAdvertisementText(QStringLiteral("Star Shop"), QStringLiteral("en"), QStringLiteral(" "),
                                                 QStringLiteral("STAR  shop")),
              QStringLiteral("Star Shop     •     ") + fallback);
    EXPECT_EQ(buildProfessionalAdvertisementText(QStringLiteral("A"), QStringLiteral("en"), QStringLiteral("fix\n\nphones"),
                                                 {}),
              QStringLiteral("A     •     fix phones     •     ") + fallback);
    const QString longName(100, QLatin1Char('n'));
    const QString message = buildProfessionalAdvertisementText(longName, QStringLiteral("en"), {}, {});
    EXPECT_TRUE(message.startsWith(QString(89, QLatin1Char('n')) + QChar(0x2026) + QStringLiteral("     •")));
}

TEST(AdvertisementTicker, DurationRule)
{
    const QString english = professionalAdvertisementFallback(QStringLiteral("en"));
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

} // namespace
