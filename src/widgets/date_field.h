#pragma once

#include <QDateEdit>

#include <optional>

// The program's date field. Its digits and sections read left to right on every page, as a date
// is written; a digit typed in any script (Latin, Arabic-Indic, Persian) goes in as the digit the
// field shows; and a digit typed into a section that is not being typed starts that section
// afresh, as it does after moving into the section with the keyboard, so a click on the day of
// 12/13 and 1, 9 gives 12/19. The arrows work as ever; the calendar (DateCalendar) pops up from
// the field and reads in the page's direction and language.
class DateField : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);
    explicit DateField(const QDate &date, QWidget *parent = nullptr);

    // The value of a typed decimal digit of any script, none for any other character.
    static std::optional<int> digitValue(const QString &typed);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The section the last digit went into: the next digit goes on with it.
    Section m_typing = NoSection;
};
