/*
 * Drives the wallets page and its sheets against a seeded database, from typed fields and clicks
 * to the movements that end up stored. A test usually posts opening money, opens the page, works a
 * sheet and then reads the movements back from the database, newest first. The page and the sheets
 * share the fixture's state, which has to be reloaded after a direct write to the database.
 * Dialogs that the page opens itself are modal, so the steps inside them are set up before the
 * call that opens them. Refusals are checked by the sheet's last message or the page's bar, and
 * stored amounts are in the IQD ledger.
 */
#include "core/format/bidi.h"
#include "screens/wallets/wallet_sheets.h"
#include "screens/wallets/wallets_screen.h"
#include "screens/wallets/screen_helpers.h"
#include "services/database/sql.h"
#include "support/screen_checks.h"
#include "support/page_words.h"

#include "core/format/format.h"
#include "widgets/text.h"

#include <QLabel>
#include <QRegularExpression>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace screen_helpers;
using namespace wallet_sheets;

namespace {

// The names under which the database seeds these wallets; the fixture finds their ids by them.
const QString kCashIqd = QStringLiteral("Cash • IQD");
const QString kCashUsd = QStringLiteral("Cash • USD");

// Gives the tests a page over a seeded database, with the ids of three seeded wallets and helpers
// to fund them and to read back what was stored.
class WalletsTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    WalletsTest()
    {
        iqd = walletId(folder.database(), kCashIqd);
        usd = walletId(folder.database(), kCashUsd);
        fib = walletId(folder.database(), QStringLiteral("FIB"));
    }

    // The amount is in the wallet's own currency and is stored times the rate: 100 USD at 1310
    // becomes 131000 in the ledger. The title Opening cash is also what the menu test looks up.
    void fund(qint64 wallet, const QString &currency, double amount, double rate = 1)
    {
        folder.database().postWalletTransaction(amount, currency, rate, QString(), QStringLiteral("Opening cash"),
                                                QStringLiteral("income"), wallet);
        // The posting goes straight to the database, so the shared state learns of it through this
        // reload.
        state.reload();
    }

    // The default callback does nothing but still counts as a way back, which keeps the back
    // button enabled.
    std::unique_ptr<WalletsScreen> openPage(std::function<void()> back = [] {})
    {
        // Picks up direct database writes made since the last reload, so the page starts from the
        // stored figures.
        state.reload();
        auto screen = std::make_unique<WalletsScreen>(state, std::move(back));
        screen->resize(900, 1000);
        screen->show();
        QApplication::processEvents();
        return screen;
    }

    // Reads the database rather than the shared state, so a check sees what was really stored. The
    // store's order is kept, and the tests rely on the newest movement coming first.
    QList<WalletTransaction> movementsOf(qint64 wallet)
    {
        QList<WalletTransaction> found;
        for (const WalletTransaction &m : folder.database().getWalletTransactions())
            if (m.walletId == wallet)
                found << m;
        return found;
    }

    // The shown text without the isolates that keep numbers whole in right-to-left lines.
    static QString labelText(QWidget *root, const char *name) { return format::withoutIsolates(child<QLabel>(root, name)->text()); }

    qint64 iqd = 0, usd = 0, fib = 0;
};

} // namespace

TEST_F(WalletsTest, PageShowsOneCurrencyAndNarrowsToTheSelectedWallet)
{
    fund(iqd, QStringLiteral("IQD"), 250000);
    fund(fib, QStringLiteral("IQD"), 50000);
    fund(usd, QStringLiteral("USD"), 100, 1310);
    bool wentHome = false;
    auto screen = openPage([&] { wentHome = true; });
    // The page starts on IQD, so the total is 250000 + 50000 and the 100 dollars stay out of it.
    EXPECT_EQ(screen->_currencyView(), QStringLiteral("IQD"));
    EXPECT_EQ(labelText(screen.get(), "walletsTotal"), format::currencyAmount(300000, QStringLiteral("IQD")) + QLatin1Char(' ')
                                                           + format::currencyCompactLabel(QStringLiteral("IQD")));
    // Cash • IQD, FIB, FastPay and Qi Card are the seeded IQD wallets.
    EXPECT_EQ(labelText(screen.get(), "walletsCount"), QStringLiteral("4 ") + tr_(QStringLiteral("صندوق")));
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("walletTile")).size(), 4);
    // One movement for each of the two funded IQD wallets; the other IQD wallets count as wallets
    // but have no history.
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("movementTile")).size(), 2);
    EXPECT_EQ(labelText(screen.get(), "dashboardCount"), QStringLiteral("2 مامەڵە"));

    // Selecting a wallet narrows the history and names it on the banner and the expense button.
    screen->tapWallet(fib);
    // Of the two IQD movements, the one that funded FIB is left.
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("movementTile")).size(), 1);
    // The seeded wallet is named in the page's language.
    EXPECT_EQ(labelText(screen.get(), "selectedWalletText"), QStringLiteral("ئێف ئای بی هەڵبژێردراوە — تەنها مێژووی ئەم صندوقە پیشان دەدرێت."));
    EXPECT_EQ(child<QPushButton>(screen.get(), "walletExpenseButton")->text(), QStringLiteral("خەرجی لە ئێف ئای بی"));
    // The dashboard still covers every wallet of the currency.
    EXPECT_EQ(labelText(screen.get(), "dashboardCount"), QStringLiteral("2 مامەڵە"));
    // Asking for the whole history is the way to drop the selection without changing the currency.
    click(screen.get(), "historyAllButton");
    EXPECT_FALSE(screen->selectedWalletId());

    // Switching the currency switches the wallets and clears the selection.
    screen->tapWallet(iqd);
    // The selected cash wallet holds IQD, so it cannot stay selected in the USD view.
    click(screen.get(), "viewCurrency_USD");
    EXPECT_FALSE(screen->selectedWalletId());
    EXPECT_EQ(labelText(screen.get(), "walletsCount"), QStringLiteral("1 ") + tr_(QStringLiteral("صندوق")));
    EXPECT_EQ(labelText(screen.get(), "walletsTotal"), QStringLiteral("100.00 ") + format::currencyCompactLabel(QStringLiteral("USD")));

    click(screen.get(), "walletsBackButton");
    EXPECT_TRUE(wentHome);
    // An empty callback means there is nowhere to go back to, and the button is disabled instead
    // of failing on a click.
    WalletsScreen noBack(state, {});
    EXPECT_FALSE(child<QPushButton>(&noBack, "walletsBackButton")->isEnabled());
}

TEST_F(WalletsTest, PositionCentreShowsNativeAndLedgerPerCurrency)
{
    // Opening balance and later movement keep their own rates: 100 × 1300 + 50 × 1310 = 130000 +
    // 65500 = 195500 in the ledger, for 150 dollars. Converting the whole 150 at one rate would
    // give another figure.
    const qint64 dollars = folder.database().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("Dollar bank"), 100, 1300);
    fund(dollars, QStringLiteral("USD"), 50, 1310);
    auto screen = openPage();
    auto *tile = child<QWidget>(screen.get(), "position_USD");
    EXPECT_EQ(format::withoutIsolates(tile->findChild<Text *>(QStringLiteral("positionNative"))->text()),
              QStringLiteral("150.00 ") + format::currencyCompactLabel(QStringLiteral("USD")));
    EXPECT_EQ(format::withoutIsolates(tile->findChild<Text *>(QStringLiteral("positionLedger"))->text()),
              QStringLiteral("Ledger: 195,500 IQD"));
    // The position tile is also a switch: a click on it turns the page to its currency.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(screen->_currencyView(), QStringLiteral("USD"));
    // With USD in view the new wallet of kind Bank is listed, and its kind shows as a bank icon.
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("bankIcon")), nullptr);
}

// A frame's look is a sheet that selects it by name: every such frame of the page still carries
// the name its sheet selects, so none draws bare.
TEST_F(WalletsTest, EveryFrameKeepsTheNameItsLookSelects)
{
    fund(iqd, QStringLiteral("IQD"), 250000);
    fund(usd, QStringLiteral("USD"), 100, 1310);
    auto screen = openPage();
    // A selected wallet brings up the banner that names it, so the page is checked with that part
    // in place.
    screen->tapWallet(iqd);
    // Captures the name that a sheet selects at its very start: QFrame#card { gives card. Frames
    // whose sheet begins in another way are skipped.
    const QRegularExpression selector(QStringLiteral("^\\s*QFrame#([A-Za-z0-9_]+)\\s*\\{"));
    int styled = 0;
    for (QFrame *frame : screen->findChildren<QFrame *>()) {
        const QRegularExpressionMatch match = selector.match(frame->styleSheet());
        if (!match.hasMatch())
            continue;
        ++styled;
        EXPECT_EQ(frame->objectName(), match.captured(1));
    }
    // Without this the test would pass on a page where no sheet matches the pattern.
    EXPECT_GT(styled, 0);
}

TEST_F(WalletsTest, MovementSheetChecksThenPostsIncomeAndExpense)
{
    fund(iqd, QStringLiteral("IQD"), 1000);
    auto screen = openPage();
    {
        // The false opens the sheet for a single income or expense; true would make it a transfer
        // between two wallets.
        WalletMovementSheet sheet(state, false, iqd, screen.get());
        sheet.show();
        EXPECT_EQ(labelText(&sheet, "balanceHint"), QStringLiteral("باڵانس: 1,000 IQD"));
        // Text that is no number counts as no amount, so the sheet asks for the missing details.
        type(&sheet, "amountField", QStringLiteral("abc"));
        sheet.save();
        EXPECT_EQ(sheet.lastMessage(), QStringLiteral("زانیارییەکان تەواو بکە."));
        // The second side of the switch is the expense, which is checked against the balance of
        // 1,000.
        click(&sheet, "kindSwitchSecond");
        type(&sheet, "amountField", QStringLiteral("1,000.0005"));
        type(&sheet, "titleField", QStringLiteral("Tea"));
        sheet.save();
        // At most 0.001 above the balance passes the sheet; the store keeps whole dinars.
        EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
    }
    {
        WalletMovementSheet sheet(state, false, iqd, screen.get());
        sheet.show();
        click(&sheet, "kindSwitchSecond");
        // The expense before used up the balance, so even 5 is refused.
        type(&sheet, "amountField", QStringLiteral("5"));
        type(&sheet, "titleField", QStringLiteral("Too much"));
        sheet.save();
        EXPECT_EQ(sheet.lastMessage(), QStringLiteral("باڵانسی والێت بەس نییە."));
        // Back on income the balance no longer limits the amount. The title typed for the refused
        // expense stays in its field and is stored with the income.
        click(&sheet, "kindSwitchFirst");
        type(&sheet, "amountField", QStringLiteral("1,250.5"));
        sheet.save();
        EXPECT_FALSE(sheet.isVisible());
    }
    const QList<WalletTransaction> movements = movementsOf(iqd);
    // The funding, the tea and the income; the refused expense left no movement.
    ASSERT_GE(movements.size(), 3);
    EXPECT_EQ(movements.at(0).title, QStringLiteral("Too much"));
    EXPECT_DOUBLE_EQ(movements.at(0).amount, 1250.5);
    EXPECT_EQ(movements.at(1).type, QStringLiteral("expense"));
    EXPECT_DOUBLE_EQ(movements.at(1).amount, -1000.0005);

    // A wallet whose currency has no rate: nothing is written.
    const qint64 toman = walletId(folder.database(), QStringLiteral("Cash • TOMAN"));
    // The amount and the title are both given, so the missing rate is the one thing left to
    // refuse.
    WalletMovementSheet sheet(state, false, toman, screen.get());
    sheet.show();
    type(&sheet, "amountField", QStringLiteral("10"));
    type(&sheet, "titleField", QStringLiteral("Gift"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("نرخی دراو لە Globalization/Settings دیاری بکە."));
    EXPECT_TRUE(movementsOf(toman).isEmpty());
}

TEST_F(WalletsTest, TransferPreviewsAndStoresBothSides)
{
    // Ten dollars in the source wallet are the limit that the 11 typed later goes past.
    fund(usd, QStringLiteral("USD"), 10, 1310);
    auto screen = openPage();
    WalletMovementSheet sheet(state, true, usd, screen.get());
    sheet.show();
    EXPECT_EQ(sheet.sourceId(), usd);
    sheet.chooseTarget(iqd);
    // The rates are suggested from the two currencies: the dollar rate for the source and 1 for
    // the IQD target.
    EXPECT_EQ(child<QLineEdit>(&sheet, "sourceRateField")->text(), QStringLiteral("1310.0"));
    EXPECT_EQ(child<QLineEdit>(&sheet, "targetRateField")->text(), QStringLiteral("1.0"));
    type(&sheet, "amountField", QStringLiteral("1"));
    // The amount goes through the ledger: 1 × 1310 / 1 = 1310 on the receiving side.
    EXPECT_EQ(labelText(&sheet, "transferPreview"), QStringLiteral("1.00 USD  →  1,310 IQD"));
    // A typed IQD rate changes the preview only; the store keeps rate 1 for the base currency.
    type(&sheet, "targetRateField", QStringLiteral("2"));
    // With 2 as the target rate the same dollar gives 1 × 1310 / 2 = 655.
    EXPECT_EQ(labelText(&sheet, "transferPreview"), QStringLiteral("1.00 USD  →  655 IQD"));
    type(&sheet, "amountField", QStringLiteral("11"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("باڵانسی والێت بەس نییە."));
    // Brings the amount back within the balance, so that the next refusal comes from the empty
    // rate.
    type(&sheet, "amountField", QStringLiteral("1"));
    type(&sheet, "sourceRateField", QString());
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("نرخی FX بۆ هەردوو دراوەکە بنووسە."));
    // Changing a wallet puts the suggested rates back.
    sheet.chooseTarget(fib);
    EXPECT_EQ(child<QLineEdit>(&sheet, "sourceRateField")->text(), QStringLiteral("1310.0"));
    sheet.save();
    EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
    // Read from the receiving wallet: FIB had no movement before, so the transfer's incoming leg
    // is the single one found.
    const QList<WalletTransaction> received = movementsOf(fib);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().type, QStringLiteral("transfer_in"));
    EXPECT_DOUBLE_EQ(received.first().amount, 1310);
    // The group marks the movement as a transfer leg, which rules out editing it on its own.
    EXPECT_TRUE(received.first().transferGroup.startsWith(QStringLiteral("TRX-")));
    // Transfers offer only the adjustment; their stored titles read in Kurdish ("گواستنەوە بۆ ...").
    for (auto *tile : screen->findChildren<QWidget *>(QStringLiteral("movementTile"))) {
        auto *actions = tile->findChild<QToolButton *>(QStringLiteral("movementActions"));
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->menu()->actions().size(), tile->findChild<QLabel *>(QStringLiteral("movementTitle"))->text()
                                                             .startsWith(QStringLiteral("گواستنەوە")) ? 1 : 3);
    }
}

TEST_F(WalletsTest, OpeningChecksForWallets)
{
    auto screen = openPage();
    // The wallets are taken out of the shared state alone; the database keeps them, and the list
    // is put back at the end.
    const QList<WalletAccount> saved = state.wallets;
    state.wallets = {};
    screen->_transaction(false);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("سەرەتا صندوق یان والێتێک دروست بکە."));
    // One wallet is enough for an income or an expense, but a transfer needs a second one to
    // receive the money.
    state.wallets = {saved.first()};
    screen->_transaction(true);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("بۆ گواستنەوە لانیکەم دوو والێت پێویستن."));
    // With no wallets, the reconciliation misses a cashbox to count, and the exchange misses both
    // its USD and its local side.
    state.wallets = {};
    screen->_reconcileCashbox();
    EXPECT_EQ(barText(screen.get()), QStringLiteral("هیچ صندوقی کاش بەردەست نییە؛ سەرەتا صندوقێک دروست بکە."));
    screen->_exchangeCash();
    EXPECT_EQ(barText(screen.get()), QStringLiteral("صندوقی USD و صندوقی دراوی ناوخۆ پێویستن."));
    state.wallets = saved;
}

TEST_F(WalletsTest, NewWalletSheetValidatesAndCreates)
{
    auto screen = openPage();
    NewWalletSheet sheet(state, screen.get());
    sheet.show();
    // The same number of presets that the rules give for Iraq.
    EXPECT_EQ(child<QComboBox>(&sheet, "walletKindChoice")->count(), 9);
    EXPECT_EQ(sheet.code(), QStringLiteral("IQD"));
    // The wallet starts in the base currency, whose rate is 1, so there is no rate to ask for.
    EXPECT_FALSE(child<QWidget>(&sheet, "walletRateField")->isVisible());
    EXPECT_EQ(labelText(&sheet, "walletInfoLine"), QStringLiteral("وڵات: IQ • دراو: IQD • FX: 1"));
    // The currency and the rate are already in order; the missing name alone stops the save.
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("ناو، دراو و نرخی دروست پێویستن."));

    // With CUSTOM chosen, the code comes from the free text field, trimmed and upper-cased: " eur
    // " becomes EUR.
    choose(&sheet, "walletCurrencyChoice", QStringLiteral("CUSTOM"));
    type(&sheet, "walletNameField", QStringLiteral("Euro box"));
    type(&sheet, "customCurrencyField", QStringLiteral(" eur "));
    EXPECT_EQ(sheet.code(), QStringLiteral("EUR"));
    EXPECT_TRUE(child<QWidget>(&sheet, "walletRateField")->isVisible());
    // The name and the code are valid now, but a foreign currency still needs its rate.
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("ناو، دراو و نرخی دروست پێویستن."));
    // The rate is filled in together with the wrong code, so the code is the one thing left to
    // refuse.
    type(&sheet, "customCurrencyField", QStringLiteral("EURO1"));
    type(&sheet, "walletRateField", QStringLiteral("1450"));
    sheet.save();
    EXPECT_TRUE(sheet.isVisible());
    type(&sheet, "customCurrencyField", QStringLiteral("eur"));
    // The opening balance is in the new wallet's currency: 1000 euros are stored as 1000 beside
    // the rate 1450, not multiplied by it.
    type(&sheet, "openingBalanceField", QStringLiteral("1,000"));
    EXPECT_EQ(labelText(&sheet, "walletInfoLine"), QStringLiteral("وڵات: IQ • دراو: EUR • FX: 1,450"));
    sheet.save();
    EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
    const qint64 euro = walletId(folder.database(), QStringLiteral("Euro box"));
    // Stops here when the wallet was not created; otherwise the loop below would find no match and
    // check nothing.
    ASSERT_GT(euro, 0);
    for (const WalletAccount &w : folder.database().getWallets())
        if (w.id == euro) {
            EXPECT_EQ(w.currency, QStringLiteral("EUR"));
            EXPECT_DOUBLE_EQ(w.openingBalance, 1000);
            EXPECT_DOUBLE_EQ(w.openingExchangeRate, 1450);
        }

    // A name in use fails in the store and the sheet stays open.
    NewWalletSheet again(state, screen.get());
    again.show();
    type(&again, "walletNameField", QStringLiteral("FIB"));
    // The sheet's own checks pass, since a name is given and IQD needs no rate. The refusal comes
    // from the store, and its message is shown in Kurdish.
    again.save();
    EXPECT_EQ(again.lastMessage(), QStringLiteral("صندوقێک بەم ناوە پێشتر هەیە"));
}

TEST_F(WalletsTest, ManualMovementEditDeleteAndAdjust)
{
    fund(usd, QStringLiteral("USD"), 200, 1310);
    // Stored as -100 × 1310 = -131000; the edit sheet turns it back into 100.00 and shows the
    // minus as a direction.
    folder.database().postWalletTransaction(-100, QStringLiteral("USD"), 1310, QStringLiteral("note"), QStringLiteral("Fuel"),
                                            QStringLiteral("expense"), usd);
    state.reload();
    // A copy of the newest movement as stored, which also carries the id that the edit has to
    // keep.
    const WalletTransaction fuel = movementsOf(usd).first();
    ASSERT_EQ(fuel.title, QStringLiteral("Fuel"));
    auto screen = openPage();

    {
        ManualMovementEditSheet sheet(state, fuel, screen.get());
        sheet.show();
        EXPECT_EQ(child<QLineEdit>(&sheet, "editAmountField")->text(), QStringLiteral("100.00"));
        // The sign of the stored amount sets the direction: the second side stands for money going
        // out.
        EXPECT_TRUE(child<QPushButton>(&sheet, "directionSwitchSecond")->isChecked());
        // The amount and the title come filled in from the movement, so the missing reason is what
        // stops the save.
        sheet.save();
        EXPECT_EQ(sheet.lastMessage(), QStringLiteral("بڕ، ناونیشان و هۆکاری دەستکاری پێویستن."));
        type(&sheet, "editAmountField", QStringLiteral("80"));
        type(&sheet, "editReasonField", QStringLiteral("Receipt said 80"));
        sheet.save();
        EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
    }
    WalletTransaction edited = movementsOf(usd).first();
    // The new amount keeps the direction and the rate of the movement: 80 × 1310 = 104800, stored
    // as a minus.
    EXPECT_DOUBLE_EQ(edited.amount, -80 * 1310);
    // The edit corrects the stored movement itself and does not add another one beside it.
    EXPECT_EQ(edited.id, fuel.id);

    // A decrease above the balance is refused by the store; the sheet shows its full text.
    {
        for (const WalletAccount &w : state.wallets)
            if (w.id == usd) {
                WalletAdjustmentSheet byWallet(state, edited, w, screen.get());
                byWallet.show();
                click(&byWallet, "adjustDirectionSecond");
                // The balance is 200 - 80 = 120 dollars, so a decrease of 500 is too much. The
                // reason is missing as well, and the sheet reports that first.
                type(&byWallet, "adjustAmountField", QStringLiteral("500"));
                byWallet.save();
                EXPECT_EQ(byWallet.lastMessage(), QStringLiteral("بڕ و هۆکار پێویستن."));
                type(&byWallet, "adjustReasonField", QStringLiteral("Count"));
                byWallet.save();
                // The service's message in the page's language, behind its kind.
                EXPECT_EQ(byWallet.lastMessage(), QStringLiteral("باڵانسی صندوق بەس نییە"));
                // The amount and the reason stay in their fields after the refusal; turned into an
                // increase, the same 500 goes through.
                click(&byWallet, "adjustDirectionFirst");
                byWallet.save();
                EXPECT_FALSE(byWallet.isVisible());
            }
    }
    // An adjustment is a movement of its own, so it is now the newest one and the fuel movement
    // stays as edited.
    const WalletTransaction adjustment = movementsOf(usd).first();
    EXPECT_EQ(adjustment.title, QStringLiteral("Adjustment • Fuel"));
    EXPECT_TRUE(adjustment.note.startsWith(QStringLiteral("Count • ")));
    // The note ends with the id of the movement it adjusts, which lets a reader trace the
    // adjustment to its source.
    EXPECT_TRUE(adjustment.note.endsWith(QStringLiteral("• Source WT-") + QString::number(*edited.id)));
    EXPECT_DOUBLE_EQ(adjustment.amount, 500 * 1310);

    // Delete asks for a reason first.
    onDialog(QStringLiteral("deleteMovementDialog"), [](QDialog *dialog) {
        // The first confirm without a reason leaves the dialog open with a message; after the
        // reason is typed the second one goes through.
        click(dialog, "confirm");
        EXPECT_EQ(qobject_cast<WalletSheet *>(dialog)->lastMessage(), QStringLiteral("هۆکاری سڕینەوە پێویستە."));
        type(dialog, "deleteReasonField", QStringLiteral("Entered twice"));
        click(dialog, "confirm");
    });
    // Does not return until the dialog has closed, which is why the steps inside it are set up
    // above.
    screen->_deleteManualTransaction(edited);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("مامەڵە هەڵەکە سڕایەوە و حسابات نوێ کرانەوە."));
    for (const WalletTransaction &m : movementsOf(usd))
        EXPECT_NE(m.id, edited.id);
}

// Each movement's menu offers the edit and the delete exactly where the store takes them: a
// decrease adjustment has them and is deleted from the page; an expense's own movement, which its
// expense keeps, has only the adjustment, and a tap on it opens nothing.
TEST_F(WalletsTest, TheMenuOffersTheCorrectionsTheStoreTakes)
{
    // Enough to cover the decrease of 5000 and the rent of 20000 that follow.
    fund(iqd, QStringLiteral("IQD"), 100000);
    // A negative amount makes it a decrease adjustment. It is stored under a reference starting
    // with ADJ-, by which it is found below.
    folder.database().postWalletAdjustment(QStringLiteral("Owner"), QStringLiteral("IQD"), 1, -5000, QString(),
                                           QStringLiteral("Counted short"), QStringLiteral("Count"), iqd);
    ExpenseInput rent;
    rent.title = QStringLiteral("Rent");
    rent.amount = 20000;
    rent.walletId = iqd;
    // Adding an expense also posts its movement in the paying wallet, with a reference starting
    // with EXP-.
    folder.database().addExpense(rent);
    auto screen = openPage();
    screen->tapWallet(iqd);

    // Keyed by title, which works because the three movements have different ones: Count, Rent and
    // Opening cash.
    QMap<QString, QStringList> offered;
    WalletTransaction decrease, expenseOwn;
    for (const WalletTransaction &m : movementsOf(iqd)) {
        if (m.reference.startsWith(QLatin1String("ADJ-")))
            decrease = m;
        else if (m.reference.startsWith(QLatin1String("EXP-")))
            expenseOwn = m;
    }
    // A movement that was not found has no id; without this check the steps below would run on
    // empty ones.
    ASSERT_TRUE(decrease.id && expenseOwn.id);
    for (auto *tile : screen->findChildren<QWidget *>(QStringLiteral("movementTile"))) {
        const QString title = tile->findChild<QLabel *>(QStringLiteral("movementTitle"))->text();
        QStringList names;
        // The object names are compared instead of the shown texts, so the check does not depend
        // on the language.
        for (QAction *action : tile->findChild<QToolButton *>(QStringLiteral("movementActions"))->menu()->actions())
            names << action->objectName();
        offered.insert(title, names);
    }
    const QStringList all{QStringLiteral("adjustAction"), QStringLiteral("editAction"), QStringLiteral("deleteAction")};
    EXPECT_EQ(offered.value(QStringLiteral("Count")), all);
    EXPECT_EQ(offered.value(QStringLiteral("Rent")), QStringList{QStringLiteral("adjustAction")});
    EXPECT_EQ(offered.value(QStringLiteral("Opening cash")), all);

    // A tap on the expense's movement opens no sheet.
    auto opened = std::make_shared<bool>(false);
    // Queued before the tap, because a modal sheet would hold the call below until it is closed.
    // The timer would then run inside that sheet's event loop, note it and close it, so the test
    // fails instead of hanging. The shared flag stays alive for as long as the timer's function
    // does.
    QTimer::singleShot(0, [opened] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            *opened = true;
            dialog->reject();
        }
    });
    screen->_editManualTransaction(expenseOwn);
    // When no sheet opens, the timer has had no event loop to run in yet; this runs it before the
    // flag is read.
    QApplication::processEvents();
    EXPECT_FALSE(*opened);

    // The decrease was posted as an adjustment, yet it takes the same way out as a manual
    // movement: a reason and a confirmation.
    onDialog(QStringLiteral("deleteMovementDialog"), [](QDialog *dialog) {
        type(dialog, "deleteReasonField", QStringLiteral("Counted again"));
        click(dialog, "confirm");
    });
    screen->_deleteManualTransaction(decrease);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("مامەڵە هەڵەکە سڕایەوە و حسابات نوێ کرانەوە."));
    for (const WalletTransaction &m : movementsOf(iqd))
        EXPECT_NE(m.id, decrease.id);
}

// A write that went through is never told as failed nor offered again: when the reload after it
// fails, the sheet closes and the page says the write was saved.
TEST_F(WalletsTest, AFailingReloadAfterASavedWriteClosesTheSheet)
{
    fund(iqd, QStringLiteral("IQD"), 100000);
    // The reload counts this table's rows; none of the writes below touches it.
    const auto reloadFails = [this] {
        sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
    };
    // Has to run before the next page is opened, since opening reloads the state and would fail on
    // the missing table.
    const auto reloadMended = [this] {
        sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    };
    // The beginning of the warning, up to its colon. The text after it is left unchecked, so the
    // comparisons use startsWith.
    const QString savedBut = tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"));
    const auto movementCount = [this] {
        return sql::scalar(folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM wallet_transactions")).toInt();
    };
    const auto walletCount = [this] {
        return sql::scalar(folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM wallets")).toInt();
    };
    // Each case gives a function that builds a sheet ready to save and a number that has to change
    // when the write goes through. The cases run in order on the same database, so a later one
    // works on what an earlier one stored.
    const struct {
        const char *name;
        std::function<std::unique_ptr<WalletSheet>(QWidget *page)> fill;
        std::function<int()> count;
    } cases[] = {
        {"income",
         [this](QWidget *page) {
             auto sheet = std::make_unique<WalletMovementSheet>(state, false, iqd, page);
             type(sheet.get(), "amountField", QStringLiteral("500"));
             type(sheet.get(), "titleField", QStringLiteral("Tip"));
             return std::unique_ptr<WalletSheet>(std::move(sheet));
         },
         movementCount},
        {"edit",
         [this](QWidget *page) {
             // The newest movement is the tip of 500 from the case before.
             auto sheet = std::make_unique<ManualMovementEditSheet>(state, movementsOf(iqd).first(), page);
             type(sheet.get(), "editAmountField", QStringLiteral("90000"));
             type(sheet.get(), "editReasonField", QStringLiteral("Counted again"));
             return std::unique_ptr<WalletSheet>(std::move(sheet));
         },
         [this] { return int(movementsOf(iqd).first().amount); }},
        {"adjustment",
         [this](QWidget *page) {
             WalletAccount cash;
             for (const WalletAccount &w : state.wallets)
                 if (w.id == iqd)
                     cash = w;
             auto sheet = std::make_unique<WalletAdjustmentSheet>(state, movementsOf(iqd).first(), cash, page);
             type(sheet.get(), "adjustAmountField", QStringLiteral("100"));
             type(sheet.get(), "adjustReasonField", QStringLiteral("Count"));
             return std::unique_ptr<WalletSheet>(std::move(sheet));
         },
         movementCount},
        {"new wallet",
         [this](QWidget *page) {
             auto sheet = std::make_unique<NewWalletSheet>(state, page);
             // The base currency needs no rate, so a name is enough to save this wallet.
             type(sheet.get(), "walletNameField", QStringLiteral("Drawer"));
             return std::unique_ptr<WalletSheet>(std::move(sheet));
         },
         walletCount},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openPage();
        // Taken after the page is open and before the save, so a difference can come from the save
        // alone.
        const int before = c.count();
        std::unique_ptr<WalletSheet> sheet = c.fill(screen.get());
        sheet->show();
        // The sheet is built, filled and shown while the table is still there; the failure is
        // meant for the reload after the write.
        reloadFails();
        // The sheets are held by their common base class, so the cast finds the type whose save is
        // to be called.
        if (auto *movement = dynamic_cast<WalletMovementSheet *>(sheet.get()))
            movement->save();
        else if (auto *edit = dynamic_cast<ManualMovementEditSheet *>(sheet.get()))
            edit->save();
        else if (auto *adjust = dynamic_cast<WalletAdjustmentSheet *>(sheet.get()))
            adjust->save();
        else if (auto *added = dynamic_cast<NewWalletSheet *>(sheet.get()))
            added->save();
        reloadMended();
        EXPECT_FALSE(sheet->isVisible()) << sheet->lastMessage().toStdString();
        // The last message is for refusals. A saved write leaves it empty and puts its text into
        // the separate warning, which the page repeats on its bar.
        EXPECT_TRUE(sheet->lastMessage().isEmpty()) << sheet->lastMessage().toStdString();
        EXPECT_TRUE(sheet->afterWriteWarning().startsWith(savedBut)) << sheet->afterWriteWarning().toStdString();
        EXPECT_TRUE(barText(screen.get()).startsWith(savedBut)) << barText(screen.get()).toStdString();
        // The closed sheet and the warning would mean little if nothing had been stored; the
        // changed number shows the write stayed.
        EXPECT_NE(c.count(), before);
    }

    // The delete from the page: the movement is gone and the page says it was saved.
    auto screen = openPage();
    // The newest movement is the adjustment stored by the third case; the new wallet after it
    // added none to this one.
    const WalletTransaction wrong = movementsOf(iqd).first();
    onDialog(QStringLiteral("deleteMovementDialog"), [&](QDialog *dialog) {
        type(dialog, "deleteReasonField", QStringLiteral("Entered twice"));
        // The table goes away only once the dialog is open, so the page gets that far undisturbed
        // and the reload after the delete is what fails.
        reloadFails();
        click(dialog, "confirm");
    });
    screen->_deleteManualTransaction(wrong);
    reloadMended();
    EXPECT_TRUE(barText(screen.get()).startsWith(savedBut)) << barText(screen.get()).toStdString();
    for (const WalletTransaction &m : movementsOf(iqd))
        EXPECT_NE(m.id, wrong.id);
}

TEST_F(WalletsTest, CashboxReconciliationPostsOnlyTheVariance)
{
    fund(iqd, QStringLiteral("IQD"), 1250000);
    auto screen = openPage();
    screen->tapWallet(iqd);
    // Opens the reconciliation once, fills it in and either posts it or gives up. The sheet is
    // modal, so the steps are set up before the page opens it, and they carry their own copies of
    // the texts.
    const auto run = [&](const QString &count, const QString &reason, const QString &confirm) {
        onDialog(QStringLiteral("cashboxReconciliationSheet"), [this, count, reason, confirm](QDialog *dialog) {
            auto *sheet = qobject_cast<CashboxReconciliationSheet *>(dialog);
            EXPECT_EQ(sheet->chosenId(), iqd);
            // The count comes filled in with the balance of the system. Nothing is posted before
            // the last run, so it reads 1,250,000 in each of them.
            EXPECT_EQ(child<QLineEdit>(sheet, "countField")->text(), QStringLiteral("1,250,000"));
            type(sheet, "countField", count);
            type(sheet, "reconcileReasonField", reason);
            // The confirmation has to name the id of the chosen wallet; the right word with
            // another number keeps the button disabled.
            type(sheet, "confirmField", QStringLiteral("reconcile 999"));
            EXPECT_FALSE(child<QPushButton>(sheet, "postReconciliationButton")->isEnabled());
            type(sheet, "confirmField", confirm);
            // The button also stays disabled when a variance lacks a long enough reason. The sheet
            // is then rejected, because an open modal dialog would keep the page's call from
            // returning.
            if (child<QPushButton>(sheet, "postReconciliationButton")->isEnabled())
                click(sheet, "postReconciliationButton");
            else
                sheet->reject();
        });
        screen->_reconcileCashbox();
    };
    // The phrase is the word and the wallet's id, accepted here in lower case and with spaces
    // around it.
    const QString confirm = QStringLiteral(" reconcile ") + QString::number(iqd) + QLatin1Char(' ');
    // Without a variance no reason is needed, and no movement is posted: the funding stays the
    // single one. The page keeps the wallet selected.
    run(QStringLiteral("1,250,000"), QString(), confirm);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("قاسە و سیستەم هاوتان و پشکنینەکە لە Audit تۆمار کرا."));
    EXPECT_EQ(movementsOf(iqd).size(), 1);
    EXPECT_EQ(screen->selectedWalletId(), iqd);

    // A shortage needs a reason of ten characters.
    onDialog(QStringLiteral("cashboxReconciliationSheet"), [](QDialog *dialog) {
        // Counted minus system: 1,249,000 - 1,250,000 = -1,000.
        type(dialog, "countField", QStringLiteral("1,249,000"));
        EXPECT_EQ(child<QLabel>(dialog, "varianceBox")->text(), QStringLiteral("-1,000 IQD"));
        EXPECT_EQ(child<QLabel>(dialog, "varianceBox")->property("tone").toString(), QStringLiteral("#ff626b"));
        dialog->reject();
    });
    screen->_reconcileCashbox();
    // Five characters are too few for a reason, so the button stays disabled and the number of
    // movements does not change.
    run(QStringLiteral("1,249,000"), QStringLiteral("short"), confirm);
    EXPECT_EQ(movementsOf(iqd).size(), 1);
    run(QStringLiteral("1,249,000"), QStringLiteral("Counted twice, one note missing"), confirm);
    EXPECT_EQ(barText(screen.get()), QStringLiteral("جیاوازی قاسە بە سەرکەوتوویی و بە Audit تۆمار کرا."));
    // The movement carries the difference of -1000 and not the new count, as an expense because
    // money is missing. Its reference starts with CBR-.
    const WalletTransaction posted = movementsOf(iqd).first();
    EXPECT_EQ(posted.type, QStringLiteral("expense"));
    EXPECT_DOUBLE_EQ(posted.amount, -1000);
    EXPECT_TRUE(posted.reference.startsWith(QStringLiteral("CBR-")));
}

TEST_F(WalletsTest, CashExchangeBetweenIqdAndUsdCashboxes)
{
    fund(iqd, QStringLiteral("IQD"), 2000000);
    auto screen = openPage();
    // The exchange picks its cashboxes from this filtered list, and the page is expected to have
    // checked with enough before a sheet is built.
    const QList<WalletAccount> eligible = CashExchangeSheet::eligible(state.wallets, state.language());
    EXPECT_TRUE(CashExchangeSheet::enough(eligible));
    // The currency in view chooses the side that pays: with IQD in view the sheet starts from the
    // IQD cashbox and aims at the USD one.
    CashExchangeSheet sheet(state, eligible, screen->_currencyView(), screen.get());
    sheet.show();
    EXPECT_EQ(sheet.sourceId(), iqd);
    EXPECT_EQ(sheet.targetId(), usd);
    type(&sheet, "exchangeAmountField", QStringLiteral("1,310,000"));
    // 1,310,000 × 1 / 1310 = 1000 dollars.
    EXPECT_EQ(labelText(&sheet, "exchangePreview"), QStringLiteral("1,310,000 IQD → 1,000.00 USD"));
    EXPECT_EQ(labelText(&sheet, "exchangeRates"), QStringLiteral("Historical rates: 1 / 1,310 IQD"));
    // One dinar above the balance of 2,000,000 is already refused.
    type(&sheet, "exchangeAmountField", QStringLiteral("2,000,001"));
    sheet.save();
    EXPECT_EQ(sheet.lastMessage(), QStringLiteral("بڕ، باڵانس و نرخی هەردوو دراوەکە بپشکنە."));
    type(&sheet, "exchangeAmountField", QStringLiteral("1,310,000"));
    sheet.save();
    EXPECT_FALSE(sheet.isVisible()) << sheet.lastMessage().toStdString();
    const WalletTransaction in = movementsOf(usd).first();
    EXPECT_EQ(in.type, QStringLiteral("fx_in"));
    // The dollar cashbox receives 1000 USD, stored as their ledger value of 1000 × 1310.
    EXPECT_DOUBLE_EQ(in.amount, 1310000);
    // Keeps the pair and both rates with the movement, source first, so the exchange can be read
    // later without today's rates.
    EXPECT_EQ(in.reference, QStringLiteral("IQD/USD • 1.0/1310.0"));

    // With USD in view the direction turns round. The wallets are filtered again, because the
    // exchange above changed the balances.
    CashExchangeSheet back(state, CashExchangeSheet::eligible(state.wallets, state.language()), QStringLiteral("USD"), screen.get());
    back.show();
    EXPECT_EQ(back.sourceId(), usd);
    EXPECT_EQ(back.targetId(), iqd);
    type(&back, "exchangeAmountField", QStringLiteral("100"));
    // 100 × 1310 / 1 = 131000; it is computed in the open sheet and not saved.
    EXPECT_DOUBLE_EQ(back.result(), 131000);
}

TEST_F(WalletsTest, Screenshots)
{
    fund(iqd, QStringLiteral("IQD"), 1250000);
    fund(usd, QStringLiteral("USD"), 420, 1310);
    folder.database().postWalletTransaction(-25000, QStringLiteral("IQD"), 1, QStringLiteral("Office"), QStringLiteral("Tea and sugar"),
                                            QStringLiteral("expense"), iqd);
    auto screen = openPage();
    shot(screen.get(), QStringLiteral("wallets_ku"));
    {
        WalletMovementSheet sheet(state, true, usd, screen.get());
        sheet.resize(600, 760);
        sheet.show();
        shot(&sheet, QStringLiteral("wallet_transfer_ku"));
    }
    // The page was built in Kurdish, so the language is changed in the translations and in the
    // state, announced, and the page refreshed before its English picture is taken.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    announceLanguageChange();
    screen->refresh();
    shot(screen.get(), QStringLiteral("wallets_en"));
    EXPECT_EQ(labelText(screen.get(), "walletsTitle"), QStringLiteral("Wallets & cashboxes"));
    // Built after the language change, so this sheet needs no refresh.
    NewWalletSheet sheet(state, screen.get());
    sheet.show();
    shot(&sheet, QStringLiteral("wallet_new_en"));
}

TEST_F(WalletsTest, ReadsInEveryLanguageAndTheme)
{
    fund(iqd, QStringLiteral("IQD"), 1250000);
    fund(usd, QStringLiteral("USD"), 420, 1310);
    folder.database().postWalletTransaction(-25000, QStringLiteral("IQD"), 1, QStringLiteral("Office"), QStringLiteral("Tea and sugar"),
                                            QStringLiteral("expense"), iqd);
    state.reload();
    screenChecks::Options seeded;
    // Titles and notes are stored as typed and are not translated, so their English words are
    // allowed to appear in the other languages.
    seeded.allowedWords = {QStringLiteral("Office"), QStringLiteral("Tea"), QStringLiteral("and"), QStringLiteral("sugar"),
                           QStringLiteral("Opening"), QStringLiteral("cash")};
    // Tall enough to show the whole page, the history below the fold included.
    seeded.size = QSize(1366, 2300);
    // The page is built by a function, so the check can make a new one when it needs it.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("wallets"),
                                           [&] { return std::make_unique<WalletsScreen>(state, [] {}); }, seeded);
}

TEST_F(WalletsTest, MovementAndNewWalletSheetsReadInEveryLanguageAndTheme)
{
    fund(iqd, QStringLiteral("IQD"), 1250000);
    fund(usd, QStringLiteral("USD"), 420, 1310);
    screenChecks::Options options;
    // The country the owner chose; the sheets name transfers, rates and card brands with their Latin words.
    options.allowedWords = QStringList{QStringLiteral("IQ")} + pageWords::walletSheets();
    options.size = QSize(600, 760);
    // The transfer starts from the USD wallet, so the sheet has a foreign currency to show.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("wallet_transfer"),
                                           [&] { return std::make_unique<WalletMovementSheet>(state, true, usd, nullptr); }, options);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("wallet_new"),
                                           [&] { return std::make_unique<NewWalletSheet>(state, nullptr); }, options);
}

// The wallets count reads as a count: one cashbox is no "cashboxes".
TEST_F(WalletsTest, TheWalletCountReadsAsTheLanguageCounts)
{
    struct Case
    {
        const char *language, *view;
        QString count;
    };
    // Kurdish and Turkish are checked with one wallet; English also with four, where the noun
    // changes its form. The numbers are those of the seeded wallets: one in USD, four in IQD.
    const Case cases[] = {
        {"en", "USD", QStringLiteral("1 cashbox")},
        {"en", "IQD", QStringLiteral("4 cashboxes")},
        {"tr", "USD", QStringLiteral("1 kasa")},
        {"ku", "USD", QStringLiteral("1 صندوق")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language + std::string(" ") + c.view);
        // Both places are set before the page is built, so its texts come out in the right
        // language without a refresh.
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        state.setAppLanguage(QString::fromLatin1(c.language));
        auto screen = openPage();
        // The page may already show this currency, as in the IQD case; the click then leaves the
        // view as it is.
        click(screen.get(), (std::string("viewCurrency_") + c.view).c_str());
        EXPECT_EQ(labelText(screen.get(), "walletsCount"), c.count);
    }
}
