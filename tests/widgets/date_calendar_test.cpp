#include "widgets/date_calendar.h"
#include "widgets/date_field.h"

#include "core/i18n/zelto_i18n.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct LanguageScope
{
    explicit LanguageScope(const char *language) { ZeltoI18n::setLanguage(QString::fromLatin1(language)); }
    ~LanguageScope() { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

QStringList letters(std::initializer_list<const char *> utf8)
{
    QStringList list;
    for (const char *letter : utf8)
        list.append(QString::fromUtf8(letter));
    return list;
}

// What the pop-up of a date field shows: its heading and the weekday row, read off the widgets.
struct Shown
{
    QString heading;
    QStringList weekdays;
};

Shown popupOf(DateField &field)
{
    auto *calendar = qobject_cast<DateCalendar *>(field.calendarWidget());
    if (!calendar)
        return {};
    calendar->show();
    Shown shown;
    shown.heading = calendar->findChild<QToolButton *>(QStringLiteral("calendarHeading"))->text();
    for (int column = 0; column < 7; ++column)
        shown.weekdays.append(calendar->findChild<QLabel *>(QStringLiteral("calendarWeekday%1").arg(column))->text());
    calendar->hide();
    return shown;
}

} // namespace

// Each language's month heading and weekday letters for 7 March 2026, the letters from the
// language's first day of the week; years are Latin digits in every language.
TEST(DateCalendar, DateFieldPopupReadsInThePageLanguage)
{
    const struct {
        const char *language;
        const char *heading;
        QStringList weekdays;
    } cases[] = {
        {"ku", "2026/03", letters({"ی", "د", "س", "چ", "پ", "ه", "ش"})},
        {"en", "March 2026", letters({"S", "M", "T", "W", "T", "F", "S"})},
        {"tr", "Mart 2026", letters({"P", "S", "Ç", "P", "C", "C", "P"})},
        // A language without calendar texts of its own reads as Kurdish.
        {"de", "2026/03", letters({"ی", "د", "س", "چ", "پ", "ه", "ش"})},
    };
    for (const auto &c : cases) {
        LanguageScope scope(c.language);
        DateField field(QDate(2026, 3, 7));
        const Shown shown = popupOf(field);
        EXPECT_EQ(shown.heading, QString::fromUtf8(c.heading)) << c.language;
        EXPECT_EQ(shown.weekdays, c.weekdays) << c.language;
    }
}

TEST(DateCalendar, ArabicAndPersianStartOnSaturdayWithLatinYears)
{
    for (const char *language : {"ar", "fa"}) {
        LanguageScope scope(language);
        DateField field(QDate(2026, 3, 7));
        const Shown shown = popupOf(field);
        EXPECT_TRUE(shown.heading.endsWith(QStringLiteral(" 2026"))) << language << shown.heading.toStdString();
        EXPECT_EQ(field.calendarWidget()->firstDayOfWeek(), Qt::Saturday) << language;
        EXPECT_EQ(shown.weekdays, DateCalendar::weekdayLettersFor(QString::fromLatin1(language))) << language;
        // The table draws its day numbers in the digits of its locale.
        const QTableView *days = field.calendarWidget()->findChild<QTableView *>();
        EXPECT_EQ(days->locale().toString(28), QStringLiteral("28")) << language;
    }
}

TEST(DateCalendar, HeadingFollowsTheShownMonthAndTheLanguage)
{
    LanguageScope scope("ku");
    DateCalendar calendar;
    calendar.setSelectedDate(QDate(2026, 12, 20));
    calendar.showNextMonth();
    EXPECT_EQ(calendar.heading(), QStringLiteral("2027/01"));
    calendar.setCurrentPage(2025, 3);
    EXPECT_EQ(calendar.heading(), QStringLiteral("2025/03"));

    // Shown again after the pages turned English.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    calendar.show();
    EXPECT_EQ(calendar.heading(), QStringLiteral("March 2025"));
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(calendar.weekdayLetters().first(), QStringLiteral("S"));
}

TEST(DateCalendar, ArrowsTurnTheMonth)
{
    LanguageScope scope("ku");
    DateCalendar calendar;
    calendar.setCurrentPage(2026, 1);
    calendar.findChild<QToolButton *>(QStringLiteral("calendarPreviousMonth"))->click();
    EXPECT_EQ(calendar.heading(), QStringLiteral("2025/12"));
    calendar.findChild<QToolButton *>(QStringLiteral("calendarNextMonth"))->click();
    calendar.findChild<QToolButton *>(QStringLiteral("calendarNextMonth"))->click();
    EXPECT_EQ(calendar.heading(), QStringLiteral("2026/02"));
}

// A calendar laid out at its own size hint shows all six weeks under its heading and weekday row.
TEST(DateCalendar, ItsSizeHintHoldsTheHeadingTheWeekdaysAndSixWeeks)
{
    for (const char *language : {"ku", "fa", "en"}) {
        SCOPED_TRACE(language);
        LanguageScope scope(language);
        DateCalendar calendar;
        calendar.setSelectedDate(QDate(2026, 11, 20));
        calendar.resize(calendar.sizeHint());
        calendar.show();
        QCoreApplication::processEvents();
        EXPECT_GE(calendar.height(), calendar.layout()->minimumSize().height());
        auto *view = calendar.findChild<QTableView *>();
        ASSERT_TRUE(view);
        const int rowHeight = view->rowHeight(0);
        ASSERT_GT(rowHeight, 0);
        EXPECT_GE(view->viewport()->height() + 1, 6 * rowHeight) << view->viewport()->height() << " for rows of " << rowHeight;
    }
}
