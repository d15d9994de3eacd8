/*
 * Opens the wallet and expense sheets over a small window and measures whether their content fits
 * and their button icons sit beside the text. The single test goes through two text sizes, five
 * languages and five sheets, 50 openings in all, and hands each shown sheet to two helpers. One
 * helper looks at the scroll areas, the other at the drawn pixels of the named buttons. The
 * application font is enlarged for each round and must be restored before the next, or the sizes
 * would build on one another.
 */
#include "screens/expenses/expenses_screen.h"
#include "screens/wallets/screen_helpers.h"
#include "screens/wallets/wallet_sheets.h"
#include "support/button_ink.h"
#include "support/screen_checks.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace screen_helpers;
using namespace wallet_sheets;

namespace {

// The wallet sheets opened over a 1024×700 window, as on a small laptop.
class WalletSheetFit : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The window has to be sized and shown before a sheet opens over it, since the sheets take it
    // as their parent.
    WalletSheetFit()
    {
        iqd = walletId(folder.database(), QStringLiteral("Cash • IQD"));
        window.resize(1024, 700);
        window.show();
    }
    // Runs while the base fixture's state still exists. The rounds end in Turkish, so the language
    // is set back to Kurdish with the dark theme.
    ~WalletSheetFit() override { screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("dark")); }

    QWidget window;
    qint64 iqd = 0;
};

// The icon and the text are drawn side by side in the middle of the button, whatever its width.
void expectIconBesideText(QPushButton *button)
{
    // A failed ASSERT leaves this helper but not the calling test, so the sheet's remaining
    // buttons are still measured.
    ASSERT_NE(button, nullptr);
    SCOPED_TRACE(button->objectName().toStdString());
    ASSERT_FALSE(button->icon().isNull());
    const buttonInk::Span span = buttonInk::span(button);
    ASSERT_GE(span.first, 0) << "nothing drawn";
    const int label = buttonInk::labelWidth(button);
    // An icon pushed to the button's edge, away from its text, stretches the drawn span; more than
    // 12 pixels beyond the label's own width counts as apart.
    EXPECT_LE(span.last - span.first + 1, label + 12) << "width " << button->width() << " ink " << span.first << ".." << span.last;
    // The middle of the drawing may lie 12 pixels off the button's middle: on a button 300 wide,
    // anywhere from 138 to 162.
    EXPECT_LE(std::abs((span.first + span.last) / 2 - button->width() / 2), 12)
        << "width " << button->width() << " ink " << span.first << ".." << span.last;
}

// No scroll area of the sheet needs to scroll sideways: its content fits its viewport.
void expectNoSidewaysScrolling(QWidget *sheet)
{
    for (QScrollArea *area : sheet->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || !area->widget())
            continue;
        SCOPED_TRACE(area->objectName().toStdString());
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // These names go into the failure text alone, to show which part forces the content wide;
        // they decide nothing.
        QStringList wide;
        for (QWidget *part : area->widget()->findChildren<QWidget *>())
            if (part->isVisible() && part->minimumSizeHint().width() > area->viewport()->width() - 36)
                wide << QStringLiteral("%1 %2 (%3)").arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())
                            .arg(part->minimumSizeHint().width());
        // The minimum width is checked beside the actual one, because content that cannot shrink
        // to the viewport would be cut off or need scrolling.
        EXPECT_LE(area->widget()->minimumSizeHint().width(), area->viewport()->width()) << wide.join(QStringLiteral(", ")).toStdString();
        EXPECT_LE(area->widget()->width(), area->viewport()->width());
    }
}

// One sheet to open: a name for failure messages, a function that builds a fresh sheet for a
// wallet and a parent, and the object names of its buttons that carry an icon.
struct SheetCase
{
    const char *name;
    std::function<std::unique_ptr<QDialog>(AppState &, qint64, QWidget *)> build;
    QStringList iconButtons;
};

} // namespace

TEST_F(WalletSheetFit, SheetsFitASmallWindowAndKeepEachButtonsIconBesideItsText)
{
    const QList<SheetCase> cases{
        {"expense",
         [](AppState &s, qint64 wallet, QWidget *parent) { return std::make_unique<NewExpenseSheet>(s, wallet, parent); },
         {QStringLiteral("saveExpenseButton"), QStringLiteral("method_FastPay"),
          QStringLiteral("method_FIB"), QStringLiteral("method_K-Card")}},
        {"movement",
         [](AppState &s, qint64 wallet, QWidget *parent) { return std::make_unique<WalletMovementSheet>(s, false, wallet, parent); },
         {QStringLiteral("saveMovementButton")}},
        {"transfer",
         [](AppState &s, qint64 wallet, QWidget *parent) { return std::make_unique<WalletMovementSheet>(s, true, wallet, parent); },
         {QStringLiteral("saveMovementButton")}},
        {"opening",
         [](AppState &s, qint64 wallet, QWidget *parent) { return std::make_unique<WalletOpeningSheet>(s, wallet, parent); },
         {QStringLiteral("saveOpeningButton")}},
        {"new wallet", [](AppState &s, qint64, QWidget *parent) { return std::make_unique<NewWalletSheet>(s, parent); },
         {QStringLiteral("createWalletButton")}},
    };
    // At the text size of the tests and at the larger one of a desktop with bigger system text.
    for (const double scale : {1.0, 1.7})
    for (const char *language : {"ku", "ar", "fa", "en", "tr"}) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("dark"));
        // Read after the language change and kept unscaled, so that 1.7 applies to the plain size:
        // a 10 point font becomes 17 and goes back to 10 afterwards.
        const QFont font = QApplication::font();
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * scale);
        QApplication::setFont(larger);
        for (const SheetCase &sheetCase : cases) {
            SCOPED_TRACE(std::string(language) + " " + sheetCase.name + " text x" + std::to_string(scale));
            // The sheet is destroyed at the end of its round, well before the window that is its
            // parent.
            std::unique_ptr<QDialog> sheet = sheetCase.build(state, iqd, &window);
            sheet->show();
            // Layout and painting wait for the event loop, so the sizes are final only after the
            // pending events have run.
            QApplication::processEvents();
            expectNoSidewaysScrolling(sheet.get());
            for (const QString &name : sheetCase.iconButtons)
                expectIconBesideText(sheet->findChild<QPushButton *>(name));
            sheet->hide();
        }
        QApplication::setFont(font);
    }
}
