#include "widgets/date_field.h"

#include "widgets/date_calendar.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

DateField::DateField(QWidget *parent) : DateField(QDate::currentDate(), parent) { }

DateField::DateField(const QDate &date, QWidget *parent) : QDateEdit(date, parent)
{
    // A date's sections keep their written order; on a right-to-left page the keys and the
    // clicks would otherwise land in mirrored sections.
    setLayoutDirection(Qt::LeftToRight);
    // A click into the text places the caret in a section of its own choosing.
    lineEdit()->installEventFilter(this);
    // Every date field opens the program's calendar, which reads in the page's language.
    setCalendarPopup(true);
    setCalendarWidget(new DateCalendar(this));
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_typing = NoSection;
    return QDateEdit::eventFilter(watched, event);
}

std::optional<int> DateField::digitValue(const QString &typed)
{
    if (typed.size() != 1 || typed.at(0).category() != QChar::Number_DecimalDigit)
        return std::nullopt;
    const int value = typed.at(0).digitValue();
    if (value < 0 || value > 9)
        return std::nullopt;
    return value;
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const std::optional<int> digit = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        ? std::nullopt
        : digitValue(event->text());
    if (!digit) {
        m_typing = NoSection;
        QDateEdit::keyPressEvent(event);
        return;
    }
    // A section holding its whole value takes no further digit: typed into anew, it starts over.
    if (currentSection() != m_typing && !lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
    QKeyEvent shown(event->type(), Qt::Key_0 + *digit, event->modifiers() & ~Qt::KeypadModifier,
                    locale().toString(*digit), event->isAutoRepeat(), ushort(event->count()));
    QDateEdit::keyPressEvent(&shown);
    event->setAccepted(shown.isAccepted());
    m_typing = currentSection();
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    m_typing = NoSection;
    if (calendarPopup()) {
        const QWidget *page = parentWidget();
        calendarWidget()->setLayoutDirection(page ? page->layoutDirection() : QGuiApplication::layoutDirection());
    }
    QDateEdit::mousePressEvent(event);
}

void DateField::focusInEvent(QFocusEvent *event)
{
    m_typing = NoSection;
    QDateEdit::focusInEvent(event);
}
