/*
 * Replaces the navigation bar and weekday header of QCalendarWidget with rows of its own, written
 * in the page's language. The static functions derive the heading, the first day and the letters
 * from a language code, which calendarLanguage reduces to ar, fa, en, tr or ku. applyLanguage
 * keeps that code in m_language and fills the widgets from it, so it must run before showPage can
 * write a heading. Arrows and the year menu only ask QCalendarWidget for another page; its
 * currentPageChanged signal then leads back to showPage.
 */
#include "widgets/date_calendar.h"

#include "core/i18n/kurdish_standard_texts.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The languages whose own calendar texts the toolkit has; every other one reads as Kurdish.
QString calendarLanguage(const QString &language)
{
    const QString code = ZeltoI18n::normalizeLanguage(language);
    for (const char *own : {"ar", "fa", "en", "tr"})
        if (code == QLatin1String(own))
            return code;
    return QStringLiteral("ku");
}

QLocale localeOf(const QString &language)
{
    // Naming the country fixes what depends on it, such as the first day of the week, which is
    // Sunday for en_US.
    return QLocale(language == QLatin1String("en") ? QStringLiteral("en_US") : language);
}

QToolButton *navigationButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Reachable with Tab, but a click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

DateCalendar::DateCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("dateCalendar"));
    setGridVisible(false);
    // The heading and the weekday letters are drawn here, in the page's language; week numbers
    // would stand in a column the weekday row does not have.
    setNavigationBarVisible(false);
    setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    auto *bar = new QWidget(this);
    m_bar = bar;
    bar->setObjectName(QStringLiteral("calendarBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    m_previous = navigationButton(bar, QStringLiteral("calendarPreviousMonth"));
    m_heading = navigationButton(bar, QStringLiteral("calendarHeading"));
    m_heading->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_next = navigationButton(bar, QStringLiteral("calendarNextMonth"));
    row->addWidget(m_previous);
    row->addStretch(1);
    row->addWidget(m_heading);
    row->addStretch(1);
    row->addWidget(m_next);
    connect(m_previous, &QToolButton::clicked, this, &QCalendarWidget::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &QCalendarWidget::showNextMonth);
    connect(m_heading, &QToolButton::clicked, this, &DateCalendar::chooseYear);

    auto *weekdays = new QWidget(this);
    m_weekdays = weekdays;
    weekdays->setObjectName(QStringLiteral("calendarWeekdays"));
    auto *letters = new QHBoxLayout(weekdays);
    // No side margins, no spacing and an equal stretch for each label divide the width into seven
    // equal parts, so the letters line up with the table's columns.
    letters->setContentsMargins(0, 2, 0, 2);
    letters->setSpacing(0);
    for (int column = 0; column < 7; ++column) {
        auto *letter = new QLabel(weekdays);
        letter->setObjectName(QStringLiteral("calendarWeekday%1").arg(column));
        letter->setAlignment(Qt::AlignCenter);
        QFont letterFont = letter->font();
        letterFont.setBold(true);
        letter->setFont(letterFont);
        letters->addWidget(letter, 1);
        m_letters.append(letter);
    }

    // The calendar's own column holds its navigation bar (hidden) and its table.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout())) {
        // Once the bar is at index 0, the hidden navigation bar is at 1 and the table at 2, so
        // inserting the weekdays at 2 puts them directly above the table.
        column->insertWidget(0, bar);
        column->insertWidget(2, weekdays);
    }
    connect(this, &QCalendarWidget::currentPageChanged, this, [this] { showPage(); });
    // Comes last because it writes to the buttons and labels made above.
    applyLanguage();
}

QSize DateCalendar::minimumSizeHint() const
{
    QSize size = QCalendarWidget::minimumSizeHint();
    // The two rows are stacked on the table, so their heights add up, while the width only has to
    // suit the widest of the three.
    for (const QWidget *row : {m_bar, m_weekdays}) {
        size.rheight() += row->sizeHint().height();
        size.setWidth(std::max(size.width(), row->minimumSizeHint().width()));
    }
    return size;
}

QSize DateCalendar::sizeHint() const
{
    return minimumSizeHint();
}

QString DateCalendar::headingFor(const QString &language, int year, int month)
{
    const QString code = calendarLanguage(language);
    // formatMonthYear wants a whole date; the 1st exists in every month.
    if (code == QLatin1String("ku"))
        return KurdishStandardTexts::formatMonthYear(QDate(year, month, 1));
    // QString::number keeps the year in Latin digits whatever the locale's own digits are: en,
    // 2026 and 3 give "March 2026".
    return localeOf(code).standaloneMonthName(month, QLocale::LongFormat) + QLatin1Char(' ') + QString::number(year);
}

Qt::DayOfWeek DateCalendar::firstDayFor(const QString &language)
{
    const QString code = calendarLanguage(language);
    return code == QLatin1String("ku") ? Qt::Sunday : localeOf(code).firstDayOfWeek();
}

QStringList DateCalendar::weekdayLettersFor(const QString &language)
{
    const QString code = calendarLanguage(language);
    const int first = firstDayFor(code);
    QStringList letters;
    const QStringList kurdish = KurdishStandardTexts::narrowWeekdays(); // from Sunday
    const QLocale locale = localeOf(code);
    for (int column = 0; column < 7; ++column) {
        // Wraps round the week with days counted from 1. With Sunday first (7), column 0 gives (7
        // - 1 + 0) % 7 + 1 = 7 and column 1 gives 7 % 7 + 1 = 1, Monday. The Kurdish list starts
        // at Sunday, so day % 7 turns 7 into index 0 and leaves Monday at 1.
        const int day = (first - 1 + column) % 7 + 1; // Qt::Monday = 1 .. Qt::Sunday = 7
        letters.append(code == QLatin1String("ku") ? kurdish.at(day % 7)
                                                   : locale.standaloneDayName(day, QLocale::NarrowFormat));
    }
    return letters;
}

QString DateCalendar::heading() const
{
    return m_heading->text();
}

QStringList DateCalendar::weekdayLetters() const
{
    QStringList letters;
    for (const QLabel *letter : m_letters)
        letters.append(letter->text());
    return letters;
}

void DateCalendar::applyLanguage()
{
    m_language = calendarLanguage(ZeltoI18n::language());
    const bool kurdish = m_language == QLatin1String("ku");
    // The table writes its day numbers in the digits of its locale: Latin ones in every language.
    const bool latinDigits = localeOf(m_language).zeroDigit() == QLatin1String("0");
    // Kurdish, and a language whose locale has another zero than "0", take the US English locale,
    // which affects only the table because heading and letters are set separately.
    setLocale(!kurdish && latinDigits ? localeOf(m_language) : QLocale(QLocale::English, QLocale::UnitedStates));
    // Must follow setLocale: on a change of locale QCalendarWidget takes over that locale's first
    // day. The letters below start from the same firstDayFor result, otherwise they would stand
    // over the wrong columns.
    setFirstDayOfWeek(firstDayFor(m_language));
    const QStringList letters = weekdayLettersFor(m_language);
    for (int column = 0; column < m_letters.size(); ++column)
        m_letters.at(column)->setText(letters.at(column));
    m_previous->setToolTip(kurdish ? KurdishStandardTexts::label(QStringLiteral("previousMonthTooltip"))
                                   : QCoreApplication::translate("QCalendarWidget", "Previous Month"));
    m_next->setToolTip(kurdish ? KurdishStandardTexts::label(QStringLiteral("nextMonthTooltip"))
                               : QCoreApplication::translate("QCalendarWidget", "Next Month"));
    // Read back from the tooltips, so these have to be set first.
    m_previous->setAccessibleName(m_previous->toolTip());
    m_next->setAccessibleName(m_next->toolTip());
    placeArrows();
    // A new language does not turn the page, so no currentPageChanged would refresh the heading.
    showPage();
}

void DateCalendar::placeArrows()
{
    // The previous month lies at the start of the reading direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The layout swaps the places of the two buttons by itself on a right-to-left page; only the
    // glyphs have to be exchanged here, while each button keeps its action.
    m_previous->setIcon(icons::icon(rtl ? icons::glyph::chevron : icons::glyph::chevronStart, ZeltoColors::accent, 20));
    m_next->setIcon(icons::icon(rtl ? icons::glyph::chevronStart : icons::glyph::chevron, ZeltoColors::accent, 20));
}

void DateCalendar::showPage()
{
    const QString text = headingFor(m_language, yearShown(), monthShown());
    m_heading->setText(text);
    m_heading->setAccessibleName(text);
}

void DateCalendar::chooseYear()
{
    // The years around the shown one, within the calendar's range; choosing keeps the month.
    const int shown = yearShown();
    // With 2026 shown the menu runs from 2016 to 2036; if the maximum date lies in 2030, it ends
    // at 2030.
    const int first = std::max(shown - 10, minimumDate().year());
    const int last = std::min(shown + 10, maximumDate().year());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("calendarYears"));
    // An action group is exclusive by default, so one year is checked at a time. Group and actions
    // belong to the menu on the stack and go with it.
    auto *years = new QActionGroup(&menu);
    QAction *current = nullptr;
    for (int year = first; year <= last; ++year) {
        QAction *action = menu.addAction(QString::number(year));
        action->setCheckable(true);
        action->setChecked(year == shown);
        action->setData(year);
        years->addAction(action);
        if (year == shown)
            current = action;
    }
    // Passing the current action opens the menu with the shown year at the heading's lower edge.
    // The result is null when the menu is dismissed, and the page then stays.
    const QAction *chosen = menu.exec(m_heading->mapToGlobal(QPoint(0, m_heading->height())), current);
    if (chosen)
        setCurrentPage(chosen->data().toInt(), monthShown());
}

void DateCalendar::changeEvent(QEvent *event)
{
    QCalendarWidget::changeEvent(event);
    // Only the arrows depend on the direction. The setLocale call inside applyLanguage raises
    // LocaleChange, not LanguageChange, so it does not lead back here.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeArrows();
    else if (event->type() == QEvent::LanguageChange)
        applyLanguage();
}

void DateCalendar::showEvent(QShowEvent *event)
{
    // The page's language may have changed since the calendar was made.
    if (calendarLanguage(ZeltoI18n::language()) != m_language)
        applyLanguage();
    QCalendarWidget::showEvent(event);
}
