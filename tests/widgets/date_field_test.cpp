#include "widgets/date_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Types one character as a keyboard of that script sends it: the key of a Latin digit, the text
// alone for any other.
void typeChar(QWidget *field, QChar c)
{
    const int key = c.unicode() < 128 && c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
}

void typeText(QWidget *field, const QString &text)
{
    for (QChar c : text)
        typeChar(field, c);
}

// A click into the shown text just after the given character.
void clickAfter(DateField &field, int characters)
{
    QLineEdit *edit = field.findChild<QLineEdit *>();
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, edit->height() / 2)) < characters)
        ++x;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
}

} // namespace

// 12/13 with the day clicked and 1, 9 typed is 12/19 on every page: left to right or right to
// left, Latin digits or those of an Arabic or Persian keyboard, whatever digits the field shows.
TEST(DateField, DigitsTypedIntoASectionReplaceIt)
{
    const QString latin = QStringLiteral("19");
    const QString arabic = QString::fromUtf8("١٩");
    const QString persian = QString::fromUtf8("۱۹");
    const struct {
        const char *what;
        Qt::LayoutDirection page;
        const char *locale;
        const char *format;
        int clickAfter; // a character of the day's section
        QString typed;
    } cases[] = {
        {"left to right", Qt::LeftToRight, "en_US", "yyyy-MM-dd", 9, latin},
        {"right to left", Qt::RightToLeft, "en_US", "yyyy-MM-dd", 9, latin},
        {"day first, right to left", Qt::RightToLeft, "en_US", "dd/MM/yyyy", 1, latin},
        {"Arabic digits typed", Qt::RightToLeft, "en_US", "yyyy/MM/dd", 9, arabic},
        {"Persian digits typed", Qt::RightToLeft, "en_US", "dd/MM/yyyy", 0, persian},
        {"the field shows Arabic digits, Latin typed", Qt::RightToLeft, "ar_IQ", "yyyy-MM-dd", 9, latin},
        {"the field shows Arabic digits, Persian typed", Qt::RightToLeft, "ar_IQ", "yyyy-MM-dd", 8, persian},
        {"the field shows Persian digits, Arabic typed", Qt::RightToLeft, "fa_IR", "dd/MM/yyyy", 1, arabic},
        {"a short format without leading zeros", Qt::LeftToRight, "en_US", "M/d/yy", 4, latin},
    };
    for (const auto &c : cases) {
        QWidget page;
        page.setLayoutDirection(c.page);
        auto *field = new DateField(QDate(2025, 12, 13), &page);
        field->setLocale(QLocale(QString::fromLatin1(c.locale)));
        if (*c.format)
            field->setDisplayFormat(QString::fromLatin1(c.format));
        field->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
        field->resize(260, 32);
        page.show();
        field->setFocus();
        QApplication::processEvents();
        clickAfter(*field, c.clickAfter);
        ASSERT_EQ(field->currentSection(), QDateTimeEdit::DaySection) << c.what;
        typeText(field, c.typed);
        EXPECT_EQ(field->date(), QDate(2025, 12, 19)) << c.what << ": " << field->findChild<QLineEdit *>()->text().toStdString();
        EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight) << c.what;
    }
}

// A date typed whole from its first section runs on from section to section; a section that is
// being typed takes its further digits instead of starting again.
TEST(DateField, AWholeDateIsTypedAcrossItsSections)
{
    QWidget page;
    page.setLayoutDirection(Qt::RightToLeft);
    auto *field = new DateField(QDate(2025, 12, 13), &page);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    page.show();
    field->setFocus();
    QApplication::processEvents();
    clickAfter(*field, 0);
    typeText(field, QString::fromUtf8("٠٣٠٤٢٠٢٤"));
    EXPECT_EQ(field->date(), QDate(2024, 4, 3)) << field->findChild<QLineEdit *>()->text().toStdString();

    clickAfter(*field, 8);
    ASSERT_EQ(field->currentSection(), QDateTimeEdit::YearSection);
    typeText(field, QStringLiteral("2026"));
    EXPECT_EQ(field->date(), QDate(2026, 4, 3));
}

TEST(DateField, OnlyDecimalDigitsOfAnyScriptAreDigits)
{
    const struct {
        QString typed;
        std::optional<int> value;
    } cases[] = {
        {QStringLiteral("7"), 7}, {QString::fromUtf8("٧"), 7}, {QString::fromUtf8("۷"), 7}, {QStringLiteral("/"), std::nullopt},
        {QStringLiteral("a"), std::nullopt}, {QString::fromUtf8("²"), std::nullopt}, {QStringLiteral("12"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateField::digitValue(c.typed), c.value) << c.typed.toStdString();
}
