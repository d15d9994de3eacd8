#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"

#include <gtest/gtest.h>

namespace {

const QChar FSI(format::kFirstStrongIsolate);
const QChar LRI(format::kLeftToRightIsolate);
const QChar RLI(format::kRightToLeftIsolate);
const QChar PDI(format::kPopDirectionalIsolate);

TEST(Isolates, AWholeTextIsIsolatedOnce)
{
    EXPECT_EQ(format::isolated(QStringLiteral("235,800 IQD")), FSI + QStringLiteral("235,800 IQD") + PDI);
    const QString once = format::isolated(QStringLiteral("1 دولار"));
    EXPECT_EQ(format::isolated(once), once);
    EXPECT_EQ(format::isolated(QString()), QString());
    // Two isolated parts side by side are not one isolate.
    const QString pair = format::isolated(QStringLiteral("1")) + format::isolated(QStringLiteral("2"));
    EXPECT_EQ(format::isolated(pair), FSI + pair + PDI);
}

TEST(Isolates, ASignedAmountBesideRightToLeftWordsReadsSignFirst)
{
    // Left to right inside the amount's isolate, the sign of "-250" would stand between the digits
    // and the word; its own right-to-left isolate puts it on the reading side.
    EXPECT_EQ(format::isolated(QStringLiteral("-250 دولار")), QString(FSI) + RLI + QStringLiteral("-250") + PDI + QStringLiteral(" دولار") + PDI);
    EXPECT_EQ(format::isolated(QStringLiteral("+1,500.50 دینار")),
              QString(FSI) + RLI + QStringLiteral("+1,500.50") + PDI + QStringLiteral(" دینار") + PDI);
    // Latin text, dates, codes and ranges keep their signs as they are.
    EXPECT_EQ(format::isolated(QStringLiteral("-250 USD")), FSI + QStringLiteral("-250 USD") + PDI);
    EXPECT_EQ(format::isolated(QStringLiteral("2026-01-05 دولار")), FSI + QStringLiteral("2026-01-05 دولار") + PDI);
    EXPECT_EQ(format::isolated(QStringLiteral("INV-7 دولار")), FSI + QStringLiteral("INV-7 دولار") + PDI);
    // A bare signed number follows the interface: right to left in Kurdish, as it is in English.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(format::isolated(QStringLiteral("+12.5%")), FSI + QStringLiteral("+12.5%") + PDI);
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    EXPECT_EQ(format::isolated(QStringLiteral("+12.5%")), RLI + QStringLiteral("+12.5%") + PDI);
    EXPECT_EQ(format::isolated(QStringLiteral("12.5%")), FSI + QStringLiteral("12.5%") + PDI);
    const QString owed = format::moneyInCurrency(QStringLiteral("USD"), -262000, 1310);
    EXPECT_EQ(owed, QString(FSI) + RLI + QStringLiteral("-200") + PDI + QStringLiteral(" دولار") + PDI);
}

TEST(Isolates, NumbersInRightToLeftTextAreWrapped)
{
    struct Case
    {
        const char *text;
        const char *expected; // with [ for LRI, { for RLI and ] for PDI
    };
    const Case cases[] = {
        {"ماوە: 235,800 IQD", "ماوە: [235,800 IQD]"},
        {"ماوە: IQD 235,800", "ماوە: [IQD 235,800]"},
        {"داشکاندن 12.5% لە 3 کاڵا", "داشکاندن [12.5%] لە [3] کاڵا"},
        // A signed number runs right to left, so its sign reads first.
        {"قەرز -1,500", "قەرز {-1,500]"},
        {"قەرز -250 IQD", "قەرز {-250 IQD]"},
        {"کۆد INV-0007", "کۆد [INV-0007]"},
        {"بەروار 2026-01-05", "بەروار [2026-01-05]"},
        {"بەروار 15/12/2026", "بەروار [15/12/2026]"},
        {"دراو USD", "دراو [USD]"},
        {"Total 235,800 IQD", "Total 235,800 IQD"}, // no right-to-left letters: unchanged
        {"کۆی گشتی", "کۆی گشتی"},
    };
    for (const Case &c : cases) {
        QString expected = QString::fromUtf8(c.expected);
        if (QString::fromUtf8(c.text) != expected)
            expected.replace(QLatin1Char('['), LRI).replace(QLatin1Char('{'), RLI).replace(QLatin1Char(']'), PDI);
        EXPECT_EQ(format::isolateNumbers(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

TEST(Isolates, RunsAlreadyIsolatedAreLeftAlone)
{
    const QString money = format::isolated(QStringLiteral("235,800 دینار"));
    const QString text = QStringLiteral("ماوە: ") + money + QStringLiteral(" لە 3");
    EXPECT_EQ(format::isolateNumbers(text), QStringLiteral("ماوە: ") + money + QStringLiteral(" لە ") + LRI + QLatin1Char('3') + PDI);
    EXPECT_EQ(format::isolateNumbers(format::isolateNumbers(text)), format::isolateNumbers(text));
    EXPECT_EQ(format::withoutIsolates(format::isolateNumbers(text)), QStringLiteral("ماوە: 235,800 دینار لە 3"));
}

TEST(Isolates, MoneyTextsComeIsolatedPartByPart)
{
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    const QString dual = format::localizedDualMoney(235800, 1310, QStringLiteral("ku"), 0);
    const QStringList parts = dual.split(format::kDualSeparator);
    ASSERT_EQ(parts.size(), 2);
    for (const QString &part : parts) {
        EXPECT_EQ(part.front(), FSI) << part.toStdString();
        EXPECT_EQ(part.back(), PDI) << part.toStdString();
    }
    EXPECT_EQ(format::withoutIsolates(dual), QStringLiteral("235,800 دینار  •  180 دولار"));
    EXPECT_EQ(format::withoutIsolates(format::moneyInCurrency(QStringLiteral("USD"), 262000, 1310)),
              QStringLiteral("200 دولار"));
    EXPECT_EQ(format::moneyInCurrency(QStringLiteral("IQD"), 5000, 1).front(), FSI);
}

} // namespace
