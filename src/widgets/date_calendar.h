#pragma once

#include <QCalendarWidget>
#include <QList>
#include <QStringList>

class QLabel;
class QToolButton;

// The calendar of every date field and date picker of the program. Its heading and weekday
// letters read in the language of the pages: in Kurdish the month as 2026/03 over the letters
// ی د س چ پ ه ش from Sunday; in Arabic, Persian, English and Turkish the month's name and the
// year over the language's own narrow day names, from its own first day of the week; any other
// language reads as Kurdish. Numbers are written in Latin digits, as dates are everywhere else.
// The arrows beside the heading turn the month; a click on the heading chooses the year.
class DateCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit DateCalendar(QWidget *parent = nullptr);

    // What the calendar shows now: the heading of the shown month and the weekday letters in
    // column order (from the first day of the week, in reading order).
    QString heading() const;
    QStringList weekdayLetters() const;

    static QString headingFor(const QString &language, int year, int month);
    static Qt::DayOfWeek firstDayFor(const QString &language);
    static QStringList weekdayLettersFor(const QString &language);

    // The calendar's own hints leave out the heading and weekday rows drawn here.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLanguage();
    void showPage();
    void chooseYear();
    void placeArrows();

    QString m_language;
    QWidget *m_bar = nullptr;
    QWidget *m_weekdays = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_heading = nullptr;
    QToolButton *m_next = nullptr;
    QList<QLabel *> m_letters;
};
