#pragma once

#include "support/access_screen_fixture.h"

#include "services/database/database_service.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// Acting on the wallet and expense pages as a user: typing, choosing, answering sheets.
namespace screen_helpers {

template <typename T> T *child(QWidget *root, const char *name)
{
    auto *found = root->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Keys for ASCII text, an input-method commit for the rest.
inline void type(QWidget *root, const char *name, const QString &text)
{
    if (auto *edit = root->findChild<QLineEdit *>(QString::fromLatin1(name))) {
        edit->clear();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
        return;
    }
    auto *note = child<QPlainTextEdit>(root, name);
    if (note)
        note->setPlainText(text);
}

inline void click(QWidget *root, const char *name)
{
    auto *button = child<QPushButton>(root, name);
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Picks the entry whose data is the value, as a user choosing it.
inline void choose(QWidget *root, const char *name, const QVariant &value)
{
    auto *box = child<QComboBox>(root, name);
    if (!box)
        return;
    const int index = box->findData(value);
    EXPECT_GE(index, 0) << name;
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

inline QString barText(QWidget *anchor)
{
    MessageBar *bar = MessageBar::current(anchor);
    return bar ? bar->text() : QString();
}

// Runs the action on the visible dialog with that object name once it is open.
inline void onDialog(const QString &name, const std::function<void(QDialog *)> &action, int attempts = 300)
{
    QTimer::singleShot(attempts == 300 ? 0 : 10, [name, action, attempts] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog && dialog->isVisible() && dialog->objectName() == name) {
                action(dialog);
                return;
            }
        }
        if (attempts > 0)
            onDialog(name, action, attempts - 1);
    });
}

inline qint64 walletId(DatabaseService &database, const QString &name)
{
    for (const WalletAccount &wallet : database.getWallets())
        if (wallet.name == name)
            return wallet.id.value_or(0);
    return 0;
}

inline void shot(QWidget *widget, const QString &name)
{
    QApplication::processEvents();
    AccessScreenFixture::screenshot(widget, name);
}

} // namespace screen_helpers
