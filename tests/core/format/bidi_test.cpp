#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"

#include <QTextLayout>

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
        // A word of letters and digits is part of its Latin name, which stays whole around it.
        {"مۆبایلی Galaxy A15 فرۆشرا", "مۆبایلی [Galaxy A15] فرۆشرا"},
        {"Samsung Galaxy S24 Ultra • 2 دانە", "[Samsung Galaxy S24 Ultra] • [2] دانە"},
        {"کاڵای iPhone15 بە 1,250 USD", "کاڵای [iPhone15] بە [1,250 USD]"},
        {"کۆد INV-T-1 و A4", "کۆد [INV-T-1] و [A4]"},
        // A Latin word beside an amount stays apart from it.
        {"پارەدان بە FIB 5,000 IQD", "پارەدان بە FIB [5,000 IQD]"},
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

// Laid out in a right-to-left line, a Latin product name reads as typed, from left to right, and
// so does an amount beside right-to-left words.
TEST(Isolates, NamesAndAmountsReadAsTypedInARightToLeftLine)
{
    const struct
    {
        const char *before, *run, *after;
    } cases[] = {
        {"مۆبایلی ", "Galaxy A15", " فرۆشرا"},
        {"", "Galaxy A15", " • ٣ دانە"},
        {"کاڵای ", "Redmi Note 13 Pro", ""},
        {"کاڵای ", "Samsung S24 Ultra", " کۆتایی هات"},
        {"ماوە: ", "235,800 IQD", " لە کۆی گشتی"},
        {"قەرز ", "INV-T-1", " داخرا"},
    };
    for (const auto &c : cases) {
        const QString before = QString::fromUtf8(c.before);
        const QString run = QString::fromUtf8(c.run);
        const QString shown = format::isolateNumbers(before + run + QString::fromUtf8(c.after));
        QTextLayout layout(shown);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(4000);
        layout.endLayout();
        // Each character of the run stands to the right of the one before it. A cursor is placed
        // only between two characters of one word, where its place is not ambiguous.
        const qsizetype start = shown.indexOf(run.front());
        qreal previous = -1;
        for (qsizetype i = 1, at = start + 1; i < run.size(); ++i, ++at) {
            while (shown.at(at) != run.at(i))
                ++at; // past an isolate mark
            const QChar before = shown.at(at - 1);
            if (run.at(i) == QLatin1Char(' ') || before == QLatin1Char(' ') || before != run.at(i - 1))
                continue;
            const qreal x = line.cursorToX(int(at));
            EXPECT_GT(x, previous) << c.run << " at " << i;
            previous = x;
        }
        EXPECT_GT(previous, 0) << c.run;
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
