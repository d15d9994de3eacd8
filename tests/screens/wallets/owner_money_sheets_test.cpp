/*
 * Drives the opening-balance sheet and the owner's movement sheet the way a user does, then checks
 * what reached the database. Widgets are found by object name through the screen helpers, and
 * sheets are either opened from the page's button or built directly on the shared state. Results
 * are read back from the wallet row, the wallet's transactions and the financial statements, so a
 * sheet that merely closes does not pass. Cashbox ids are looked up once per test, and a last test
 * renders both sheets across languages and themes.
 */
#include "core/format/bidi.h"
#include "screens/wallets/screen_helpers.h"
#include "screens/wallets/wallet_sheets.h"
#include "screens/wallets/wallets_screen.h"
#include "support/screen_checks.h"
#include "services/database/owner_money.h"
#include "services/database/sql.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace screen_helpers;
using namespace wallet_sheets;

namespace {

// The opening balance of a cashbox and the owner's capital and drawings, as the owner enters them.
class OwnerMoneySheets : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The cashboxes are found by their exact stored names. The lookup gives 0 when no name
    // matches, so a renamed default cashbox shows up as failures in every test that uses the id.
    OwnerMoneySheets()
    {
        iqd = walletId(folder.database(), QStringLiteral("Cash • IQD"));
        usd = walletId(folder.database(), QStringLiteral("Cash • USD"));
    }

    QVariantMap walletRow(qint64 id)
    {
        return sql::selectOne(folder.database().database(), QStringLiteral("SELECT * FROM wallets WHERE id = ?"), {id});
    }
    // Ordered by id, so the last entry is the movement written most recently.
    QList<QVariantMap> movements(qint64 id)
    {
        return sql::select(folder.database().database(),
                           QStringLiteral("SELECT type, amount, title FROM wallet_transactions WHERE wallet_id = ? ORDER BY id"), {id});
    }

    qint64 iqd = 0, usd = 0;
};

} // namespace

TEST_F(OwnerMoneySheets, OpeningSheetStoresTheOpeningBalanceOfTheChosenCashbox)
{
    WalletsScreen page(state, [] {});
    page.resize(900, 1000);
    page.show();
    // The page's button opens the sheet on the first cashbox of the view currency.
    onDialog(QStringLiteral("walletOpeningSheet"), [&](QDialog *dialog) {
        auto *sheet = static_cast<WalletOpeningSheet *>(dialog);
        EXPECT_EQ(sheet->chosenId(), iqd);
        // Visibility is asked relative to the sheet, so the answer depends on whether the field
        // itself was hidden and not on the state of the window.
        EXPECT_FALSE(child<QWidget>(sheet, "openingRateField")->isVisibleTo(sheet));
        type(sheet, "openingAmountField", QStringLiteral("1,000,000"));
        click(sheet, "saveOpeningButton");
    });
    // The handler above has to be queued before this click, because it waits on a timer for the
    // sheet to open. If no sheet appears, its retries end quietly and the balance checks below
    // fail instead.
    click(&page, "openingBalanceButton");
    EXPECT_DOUBLE_EQ(walletRow(iqd).value(QStringLiteral("opening_balance")).toDouble(), 1000000);
    // An opening balance lives in the wallet row and leaves no movement in the history.
    EXPECT_TRUE(movements(iqd).isEmpty());
    // The test does not reload the state itself, so this holds only if saving through the sheet
    // refreshed the balances.
    EXPECT_DOUBLE_EQ(state.walletBalances.value(iqd), 1000000);

    // A foreign cashbox asks for the rate of the opening day; a text that is not a number is refused.
    WalletOpeningSheet sheet(state, usd, &page);
    sheet.show();
    EXPECT_TRUE(child<QWidget>(&sheet, "openingRateField")->isVisibleTo(&sheet));
    type(&sheet, "openingAmountField", QStringLiteral("abc"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("زانیارییەکان تەواو بکە."));
    type(&sheet, "openingAmountField", QStringLiteral("250"));
    type(&sheet, "openingRateField", QStringLiteral("1300"));
    sheet.save();
    EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
    EXPECT_DOUBLE_EQ(walletRow(usd).value(QStringLiteral("opening_exchange_rate")).toDouble(), 1300);
    // Both openings count as equity in dinars: 1,000,000 at one to one plus 250 × 1300 = 325,000,
    // together 1,325,000.
    EXPECT_DOUBLE_EQ(folder.database().getFinancialStatements().value(QStringLiteral("equity")), 1000000 + 250 * 1300);
}

TEST_F(OwnerMoneySheets, OpeningCoveredByAClosedPeriodIsRefusedWithTheWayOut)
{
    // The end of the period is passed before its start. A closed period as far back as 2000 is
    // enough to block the opening balance.
    folder.database().closeAccountingPeriod(QStringLiteral("Owner"), QDateTime(QDate(2000, 12, 31), QTime(23, 0)),
                                            QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // The period was closed directly on the database, so the state is reloaded before a sheet is
    // built on it.
    state.reload();
    WalletOpeningSheet sheet(state, iqd, nullptr);
    sheet.show();
    type(&sheet, "openingAmountField", QStringLiteral("5000"));
    sheet.save();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.lastMessage(), tr_(QStringLiteral("ماوەیەکی داخراو باڵانسی سەرەتا دەگرێتەوە؛ پارە وەک سەرمایەی خاوەن زیاد بکە.")));
    EXPECT_DOUBLE_EQ(walletRow(iqd).value(QStringLiteral("opening_balance")).toDouble(), 0);
}

TEST_F(OwnerMoneySheets, MovementSheetRecordsTheOwnersCapitalAndDrawings)
{
    struct Case
    {
        WalletMovementSheet::Kind kind;
        const char *amount;
        QString type;
        double stored;
        QString refusal; // empty when the movement is saved
    };
    // The order matters, since the cases share one cashbox: 300,000 goes in, 300,001 is refused
    // for being one too many, and 40,000 comes out, leaving 260,000.
    const Case cases[] = {
        {WalletMovementSheet::Kind::OwnerCapital, "300,000", owner_money::capitalType, 300000, {}},
        // A drawing takes money out: no more than the cashbox holds.
        {WalletMovementSheet::Kind::OwnerDrawing, "300,001", {}, 0, QStringLiteral("باڵانسی والێت بەس نییە.")},
        {WalletMovementSheet::Kind::OwnerDrawing, "40,000", owner_money::drawingType, -40000, {}},
    };
    for (const Case &c : cases) {
        // Counted before the sheet opens, so a refusal is shown to have written no row as well as
        // to have given its message.
        const qsizetype before = movements(iqd).size();
        WalletMovementSheet sheet(state, false, iqd, nullptr);
        sheet.show();
        sheet.chooseKind(c.kind);
        EXPECT_FALSE(child<QLabel>(&sheet, "kindNote")->text().isEmpty());
        type(&sheet, "amountField", QString::fromLatin1(c.amount));
        type(&sheet, "titleField", QStringLiteral("Owner"));
        sheet.save();
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(sheet.lastMessage(), c.refusal) << c.amount;
            EXPECT_EQ(movements(iqd).size(), before) << c.amount;
            continue;
        }
        EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
        const QVariantMap stored = movements(iqd).constLast();
        EXPECT_EQ(stored.value(QStringLiteral("type")).toString(), c.type);
        // The sign carries the direction: 40,000 typed as a drawing is stored as -40,000.
        EXPECT_DOUBLE_EQ(stored.value(QStringLiteral("amount")).toDouble(), c.stored);
    }
    const QMap<QString, double> statements = folder.database().getFinancialStatements();
    // Equity is 300,000 - 40,000 = 260,000, while profit stays 0 because the owner's own money is
    // neither income nor expense.
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("equity")), 260000);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("net_profit")), 0);
}

TEST_F(OwnerMoneySheets, SheetsReadInEveryLanguageAndTheme)
{
    owner_money::setWalletOpeningBalance(folder.database(), iqd, 1000000, 1, QStringLiteral("Owner"));
    owner_money::setWalletOpeningBalance(folder.database(), usd, 420, 1310, QStringLiteral("Owner"));
    state.reload();
    screenChecks::Options options;
    options.size = QSize(600, 760);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("wallet_movement"), [&] {
        auto sheet = std::make_unique<WalletMovementSheet>(state, false, iqd, nullptr);
        sheet->chooseKind(WalletMovementSheet::Kind::OwnerCapital);
        return sheet;
    }, options);
    // The dollar cashbox is used because its sheet also shows the rate field, which the dinar one
    // hides.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("wallet_opening"),
                                           [&] { return std::make_unique<WalletOpeningSheet>(state, usd, nullptr); }, options);
}
