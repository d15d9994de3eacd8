#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// What a person does on a sheet: types into a named field, presses a named button.
namespace sheetInput {

// Empties the named field under the host and types the text into it. Key events carry Latin text
// only; other scripts arrive as an input-method commit.
inline void type(QWidget *host, const char *name, const QString &text)
{
    auto *field = host->findChild<QLineEdit *>(QString::fromLatin1(name));
    ASSERT_NE(field, nullptr) << name;
    field->selectAll();
    field->del();
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin)
        QTest::keyClicks(field, text);
    else
        field->insert(text);
}

// Clicks the index-th button of that name under the host.
inline void click(QWidget *host, const char *name, int index = 0)
{
    const auto buttons = host->findChildren<QAbstractButton *>(QString::fromLatin1(name));
    ASSERT_GT(buttons.size(), index) << name;
    QTest::mouseClick(buttons[index], Qt::LeftButton);
}

} // namespace sheetInput
