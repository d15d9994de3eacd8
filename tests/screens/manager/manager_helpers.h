#pragma once

#include "support/access_screen_fixture.h"

#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

// Acting on the manager screens as the owner would: typing, pressing, answering their sheets.
namespace manager_test {

template <typename T> T *child(QObject *root, const QString &name)
{
    auto *found = root->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

inline void type(QObject *root, const QString &name, const QString &text)
{
    if (auto *edit = root->findChild<QLineEdit *>(name)) {
        edit->setText(text);
        return;
    }
    if (auto *note = child<QPlainTextEdit>(root, name))
        note->setPlainText(text);
}

// Waits while a button shows a check running beside the window (a PIN being hashed).
inline void waitWhileBusy(QPushButton *button)
{
    QPointer<QPushButton> watched(button);
    QElapsedTimer waited;
    waited.start();
    while (watched && watched->property("busy").toBool() && waited.elapsed() < 30000)
        QTest::qWait(5);
    EXPECT_TRUE(!watched || !watched->property("busy").toBool()) << "still busy";
}

inline void press(QObject *root, const QString &name)
{
    if (auto *push = root->findChild<QPushButton *>(name)) {
        EXPECT_TRUE(push->isEnabled()) << name.toStdString();
        QTest::mouseClick(push, Qt::LeftButton);
        waitWhileBusy(push);
        return;
    }
    if (auto *tool = child<QToolButton>(root, name))
        QTest::mouseClick(tool, Qt::LeftButton);
}

inline void choose(QObject *root, const QString &name, const QVariant &value)
{
    auto *box = child<QComboBox>(root, name);
    if (!box)
        return;
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << name.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// Runs the action on the visible dialog with that object name once it is open.
inline void onDialog(const QString &name, const std::function<void(QDialog *)> &action, int attempts = 400)
{
    QTimer::singleShot(attempts == 400 ? 0 : 10, [name, action, attempts] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog && dialog->isVisible() && dialog->objectName() == name) {
                action(dialog);
                return;
            }
        }
        if (attempts > 0)
            onDialog(name, action, attempts - 1);
        else
            ADD_FAILURE() << "no dialog " << name.toStdString();
    });
}

// Answers the manager reason dialog, then (when asked) the confirmation.
inline void answerReason(const QString &reason, bool thenConfirm = false)
{
    onDialog(QStringLiteral("managerReasonDialog"), [reason, thenConfirm](QDialog *dialog) {
        if (thenConfirm)
            onDialog(QStringLiteral("managerConfirmDialog"), [](QDialog *confirm) { press(confirm, QStringLiteral("confirmYes")); });
        type(dialog, QStringLiteral("reasonField"), reason);
        press(dialog, QStringLiteral("reasonContinue"));
    });
}

inline QString barText(QWidget *anchor)
{
    MessageBar *bar = MessageBar::current(anchor);
    return bar ? bar->text() : QString();
}

inline void shot(QWidget *widget, const QString &name)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    AccessScreenFixture::screenshot(widget, name);
}

// Resizes the window until the element it holds is the given width (the element's own measure,
// whatever the margins around it); false when no window width gives exactly that.
inline bool fitElementWidth(QWidget *window, const std::function<QWidget *()> &element, int target, int height = 4000)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        QWidget *shown = element();
        if (!shown)
            return false;
        const int difference = target - shown->width();
        if (difference == 0)
            return true;
        window->resize(window->width() + difference, height);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QWidget *shown = element();
    return shown && shown->width() == target;
}

} // namespace manager_test
