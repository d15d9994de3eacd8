/*
 * Opens framed dialogs over live windows and checks the dim laid behind them, the width they get
 * and that the dim goes once they close. Each dialog blocks in exec(), so the checks are queued as
 * zero timers beforehand and run inside its event loop. What they see is kept in locals and mostly
 * asserted after exec() returns.
 */
#include "widgets/sheet_frame.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A prompt of one field and two buttons, the content that made the narrowest sheets.
void fillAsAPrompt(QDialog &dialog)
{
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(QStringLiteral("PIN")));
    column->addWidget(new QLineEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("OK")));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    column->addLayout(buttons);
}

// Runs `look` once the dialog shows, then closes it.
void whileOpen(QDialog &dialog, const std::function<void()> &look)
{
    // Queued before exec() blocks, so it fires from the dialog's own loop. reject() is what ends
    // that loop; without it the test would hang.
    QTimer::singleShot(0, &dialog, [&dialog, look] {
        look();
        dialog.reject();
    });
    dialog.exec();
}

// grab() renders the window together with its child widgets, so a dim laid over the page as a
// child shows in the pixel.
int grey(QWidget &window, const QPoint &at)
{
    return qGray(window.grab().toImage().pixel(at));
}

TEST(SheetFrame, ASheetDimsItsWindowWhileOpenAndOpensAtAReadableWidth)
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    const int plain = grey(window, QPoint(20, 20));

    QDialog prompt(&window);
    fillAsAPrompt(prompt);
    // Without this guard the width check below could pass even if frame() did nothing.
    ASSERT_LT(prompt.sizeHint().width(), sheet_frame::kMinimumWidth) << "the prompt alone would be a strip";
    sheet_frame::frame(&prompt);
    QWidget *backdrop = nullptr;
    int dimmed = 0;
    whileOpen(prompt, [&] {
        backdrop = sheet_frame::backdropOf(&window);
        if (backdrop) {
            EXPECT_EQ(backdrop->geometry(), window.rect());
            dimmed = grey(window, QPoint(20, 20));
        }
        EXPECT_GE(prompt.width(), sheet_frame::kMinimumWidth);
    });
    // Only compared with null, as the widget may already be gone once exec() has returned.
    ASSERT_NE(backdrop, nullptr);
    EXPECT_LT(dimmed, plain - 40) << "the page behind the sheet is darkened";
    QApplication::processEvents();
    EXPECT_EQ(sheet_frame::backdropOf(&window), nullptr) << "the dim goes with the sheet";
    EXPECT_EQ(grey(window, QPoint(20, 20)), plain);
}

TEST(SheetFrame, ASheetOverANarrowWindowKeepsInsideItAndOverASheetDimsThatSheet)
{
    QWidget window;
    window.resize(360, 600);
    window.show();
    QApplication::processEvents();
    QDialog form(&window);
    fillAsAPrompt(form);
    sheet_frame::frame(&form);
    // The window is 360 wide, so the minimum must drop to 328.
    EXPECT_EQ(form.minimumWidth(), 360 - 32);

    // A confirmation over the form dims the form, and the window's dim stays under both.
    QDialog confirmation(&form);
    fillAsAPrompt(confirmation);
    sheet_frame::frame(&confirmation);
    bool formDimmed = false, windowDimmed = false;
    // Two loops nest here: the form's timer opens the confirmation, whose exec() must return
    // before the form is rejected.
    QTimer::singleShot(0, &form, [&] {
        whileOpen(confirmation, [&] {
            formDimmed = sheet_frame::backdropOf(&form) != nullptr;
            windowDimmed = sheet_frame::backdropOf(&window) != nullptr;
        });
        form.reject();
    });
    form.exec();
    EXPECT_TRUE(formDimmed);
    EXPECT_TRUE(windowDimmed);

    // A prompt given the window as its parent while the form is open dims the form it stands over.
    QDialog prompt(&window);
    fillAsAPrompt(prompt);
    // Framed while the form is closed, so the form can only be found later, when the prompt opens.
    sheet_frame::frame(&prompt);
    // Cleared so that the true left by the confirmation can't satisfy the last check.
    formDimmed = false;
    QTimer::singleShot(0, &form, [&] {
        whileOpen(prompt, [&] { formDimmed = sheet_frame::backdropOf(&form) != nullptr; });
        form.reject();
    });
    form.exec();
    EXPECT_TRUE(formDimmed);
    QApplication::processEvents();
    EXPECT_EQ(sheet_frame::backdropOf(&window), nullptr);
}

} // namespace
