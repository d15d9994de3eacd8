/*
 * Drives the purchase form with a paid amount the wallet cannot cover, and follows each way out to
 * the balances it leaves. The screen tests type a paid amount, wait for the shortfall notice,
 * press one of its buttons and then check the database. FirstPurchase seeds a product and a
 * supplier and opens the form; DollarPurchase builds on it with dinars in hand and a purchase in
 * dollars. The last two tests call the exchange rules directly with tables of cases, so they need
 * neither a form nor a database.
 */
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/purchases/purchasing_fixture.h"
#include "screens/purchases/purchase_form_rules.h"
#include "screens/wallets/wallet_sheets.h"
#include "screens/wallets/wallet_shortfall.h"
#include "core/i18n/stored_words.h"
#include "support/screen_checks.h"

#include <QLabel>

namespace {

// A first purchase on a fresh install: the cashbox is empty.
class FirstPurchase : public ::testing::Test, public PurchasingFixture
{
protected:
    // Both rows are written before the reload, so the state handed to the form already knows them.
    // The clock stands in 2026, the year in the reference number expected after the first save.
    FirstPurchase()
    {
        clock.emplace(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        cable = addProduct(QStringLiteral("Cable"), 0, 1000);
        azad = addSupplier(QStringLiteral("Azad Trading"));
        state.reload();
    }
    // Gives a shown form with a supplier and one line of 10 at 1,000. The total is 10,000, the sum
    // the tests then type as paid, so the whole purchase has to come out of the cashbox.
    std::unique_ptr<PurchasesScreen> openForm()
    {
        auto form = std::make_unique<PurchasesScreen>(state, [] {}, [] {});
        form->resize(1000, 1400);
        form->show();
        QApplication::processEvents();
        form->chooseSupplier(azad);
        PurchaseItem line;
        line.product = cable;
        line.qty = 10;
        line.unitCost = 1000;
        form->setLines({line});
        return form;
    }
    // Zero rows mean that no document number has been drawn yet, which is how the test sees that a
    // refused save used none.
    qint64 sequenceRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM document_sequences")).toLongLong(); }
    // isVisibleTo asks whether the notice would show whenever the form does, so the answer does
    // not depend on the form's own window.
    bool shortfallShown(QWidget *form) { return child<WalletShortfallNotice>(form, "walletShortfall")->isVisibleTo(form); }

    Product cable;
    Supplier azad;
};

} // namespace

TEST_F(FirstPurchase, AnEmptyCashboxSaysSoBesideThePaidAmountAndUsesNoNumber)
{
    auto form = openForm();
    EXPECT_FALSE(shortfallShown(form.get()));
    type(form.get(), "purchasePaidField", QStringLiteral("10000"));
    // An assertion, because the steps below read the notice's label and press its buttons.
    ASSERT_TRUE(shortfallShown(form.get()));
    // The direction isolates are stripped first, so the line can be compared with text put
    // together from plain pieces.
    EXPECT_EQ(format::withoutIsolates(labelText(form.get(), "walletShortfallLine")),
              tr_(QStringLiteral("ئەم صندوقە ناتوانێت ئەم پارەیە بدات. باڵانسی:")) + QStringLiteral(" 0 ")
                  + format::currencyCompactLabel(QStringLiteral("IQD")) + QStringLiteral(" • ") + tr_(QStringLiteral("پێویست:"))
                  + QStringLiteral(" 10,000 ") + format::currencyCompactLabel(QStringLiteral("IQD")));
    // The refused save has to leave nothing behind: a message for the user, no purchase and no row
    // in the number sequences.
    click(form.get(), "savePurchaseButton");
    EXPECT_EQ(messageOf(form.get()), QStringLiteral("صندوقەکە پارەی بەس نییە؛ لە خوارەوەی پارەی دراو ڕێگایەک هەڵبژێرە."));
    EXPECT_TRUE(db().getPurchases().isEmpty());
    EXPECT_EQ(sequenceRows(), 0);

    // First way out: pay what the cashbox holds and owe the rest.
    click(form.get(), "lowerPaidButton");
    // The cashbox holds 0, so the paid amount drops to 0 and all of the 10,000 is owed.
    EXPECT_DOUBLE_EQ(form->totals().paid, 0);
    EXPECT_FALSE(shortfallShown(form.get()));

    // Second way out: the opening cash of the never-used cashbox, then the purchase goes through.
    type(form.get(), "purchasePaidField", QStringLiteral("10000"));
    // The handler is set before the click that opens the sheet, because its steps run while that
    // click is still being handled.
    onNextModal([](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("walletOpeningSheet"));
        type(dialog, "openingAmountField", QStringLiteral("1,000,000"));
        click(dialog, "saveOpeningButton");
    });
    click(form.get(), "fundWalletButton");
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("IQD")), 1000000);
    // The new balance of 1,000,000 covers the 10,000 still typed in the field, so the notice goes
    // without the amount being entered again.
    EXPECT_FALSE(shortfallShown(form.get()));
    click(form.get(), "savePurchaseButton");
    ASSERT_EQ(db().getPurchases().size(), 1);
    // Number 000001 also shows that the refused save above did not use one up.
    EXPECT_EQ(db().getPurchases().first().referenceNo, QStringLiteral("PUR-2026-000001"));
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("IQD")), 990000);

    // A cashbox that has held money gets the owner's capital instead of a new opening.
    type(form.get(), "purchasePaidField", QStringLiteral("0"));
    // 1,000 pieces at 1,000 come to 1,000,000, while the cashbox holds 990,000 after the first
    // purchase. It is 10,000 short, this time with money in it.
    PurchaseItem line;
    // Looked up again by id, since the copy in cable dates from before the first purchase was
    // saved.
    line.product = product(*cable.id);
    line.qty = 1000;
    line.unitCost = 1000;
    form->chooseSupplier(azad);
    form->setLines({line});
    type(form.get(), "purchasePaidField", QStringLiteral("1,000,000"));
    ASSERT_TRUE(shortfallShown(form.get()));
    // Which sheet opens is all that is checked here; rejecting it closes it without an amount
    // being entered.
    onNextModal([](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("walletMovementSheet"));
        dialog->reject();
    });
    click(form.get(), "fundWalletButton");
}

TEST_F(FirstPurchase, ShortfallReadsInEveryLanguageAndTheme)
{
    screenChecks::Options options;
    // The seeded product and supplier names are data and read the same in each language, so they
    // are listed as allowed.
    options.allowedWords = {QStringLiteral("Cable"), QStringLiteral("Azad"), QStringLiteral("Trading")};
    options.size = QSize(1000, 1400);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("purchase_shortfall"), [&] {
        auto form = openForm();
        type(form.get(), "purchasePaidField", QStringLiteral("10000"));
        // Ownership passes on as a plain QWidget; its destructor is virtual, so the form is still
        // destroyed whole.
        return std::unique_ptr<QWidget>(form.release());
    }, options);
}

namespace {

// An Arabic wholesaler buys in dollars. A purchase is paid from a box of its own currency; the
// dinars held in the dinar box come into the dollar box by an exchange at the day's rate, never as
// an opening balance or owner's capital that was not put in.
class DollarPurchase : public FirstPurchase
{
protected:
    // The base constructor has already stored the product and the supplier. Dinars are added here
    // and no dollars, so a dollar purchase meets an empty box while another box could pay.
    DollarPurchase()
    {
        state.setAppLanguage(QStringLiteral("ar"));
        fund(QStringLiteral("IQD"), 5000000);
        state.reload();
    }
    std::unique_ptr<PurchasesScreen> openDollarForm()
    {
        auto form = openForm();
        form->changeCurrency(QStringLiteral("USD"));
        PurchaseItem line;
        line.product = cable;
        line.qty = 10;
        line.unitCost = 150;
        // Replaces the line that openForm set, after the currency change, so 150 is a price in
        // dollars and the total is 10 × 150 = 1,500.
        form->setLines({line});
        return form;
    }
    // Money that came into a wallet other than by an exchange: capital, income, openings.
    qint64 capitalOrOpenings()
    {
        // The funded dinar box may already count here, so the test compares the number before and
        // after instead of expecting zero.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM wallet_transactions WHERE amount > 0 AND type <> 'fx_in'")).toLongLong()
            + scalar(QStringLiteral("SELECT COUNT(*) FROM wallets WHERE opening_balance <> 0")).toLongLong();
    }
};

} // namespace

TEST_F(DollarPurchase, TheWayOutIsAnExchangeFromTheDinarBox)
{
    auto form = openDollarForm();
    const qint64 before = capitalOrOpenings();
    type(form.get(), "purchasePaidField", QStringLiteral("1500"));
    ASSERT_TRUE(shortfallShown(form.get()));
    AccessScreenFixture::screenshot(form.get(), QStringLiteral("purchase_exchange_ar"));
    auto *exchange = child<QPushButton>(form.get(), "exchangeIntoWalletButton");
    ASSERT_NE(exchange, nullptr);
    EXPECT_TRUE(exchange->isVisibleTo(form.get()));
    // With dinars at hand the exchange takes the place of the funding button, so the two are not
    // offered together.
    EXPECT_FALSE(child<QPushButton>(form.get(), "fundWalletButton")->isVisibleTo(form.get()));
    EXPECT_TRUE(format::withoutIsolates(exchange->text())
                    .contains(ZeltoStoredWords::walletText(QStringLiteral("Cash \u2022 IQD"), QStringLiteral("IQD"))))
        << exchange->text().toStdString();

    // Filled inside the handler and checked after the click. If the cast there fails, ASSERT_NE
    // leaves just the lambda, the strings stay empty and the comparisons below fail too.
    QString source, target, amount;
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<wallet_sheets::CashExchangeSheet *>(dialog);
        ASSERT_NE(sheet, nullptr) << dialog->objectName().toStdString();
        source = QString::number(sheet->sourceId());
        target = QString::number(sheet->targetId());
        amount = dialog->findChild<QLineEdit *>(QStringLiteral("exchangeAmountField"))->text();
        AccessScreenFixture::screenshot(dialog, QStringLiteral("purchase_exchange_sheet_ar"));
        click(dialog, "postExchangeButton");
    });
    click(form.get(), "exchangeIntoWalletButton");
    EXPECT_EQ(source, QString::number(wallet(QStringLiteral("IQD"))));
    EXPECT_EQ(target, QString::number(wallet(QStringLiteral("USD"))));
    // The 1,500 dollars the purchase lacks, at 1,310 dinars each.
    EXPECT_EQ(amount, QStringLiteral("1,965,000"));
    // The exchange brings in exactly the 1,500 that was lacking, which is why the purchase leaves
    // the dollar box at 0 further down.
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("USD")), 1500);
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("IQD")), 5000000 - 1965000);
    EXPECT_FALSE(shortfallShown(form.get()));

    click(form.get(), "savePurchaseButton");
    ASSERT_EQ(db().getPurchases().size(), 1);
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("USD")), 0);
    EXPECT_EQ(capitalOrOpenings(), before) << "no capital or opening was booked";
}

// Which box an exchange can bring money from: cashboxes only, one side in dollars, one that holds
// money; none for a bank wallet.
TEST(PurchaseExchangeSource, CashboxesWithOneSideInDollars)
{
    const auto box = [](qint64 id, const char *currency, const char *kind = "Cash") {
        WalletAccount wallet;
        wallet.id = id;
        wallet.currency = QString::fromLatin1(currency);
        wallet.kind = QString::fromLatin1(kind);
        wallet.name = QStringLiteral("Box %1").arg(id);
        return wallet;
    };
    // EUR is missing from this list, which is what rules out the box holding 90 in the last case.
    const QStringList offered = {QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("TOMAN")};
    const struct {
        const char *what;
        QList<WalletAccount> wallets;
        // Balances by wallet id. The target has no entry in any row, as the choice turns on what
        // the other boxes hold.
        QMap<qint64, double> balances;
        qint64 target;
        std::optional<qint64> source;
    } cases[] = {
        {"dinars into the dollar box", {box(1, "IQD"), box(2, "USD")}, {{1, 500000}}, 2, 1},
        {"dollars into the dinar box", {box(1, "IQD"), box(2, "USD")}, {{2, 40}}, 1, 2},
        {"an empty dinar box", {box(1, "IQD"), box(2, "USD")}, {{1, 0}}, 2, std::nullopt},
        {"the first box holding money", {box(1, "IQD"), box(2, "USD"), box(3, "TOMAN")}, {{1, 0}, {3, 90}}, 2, 3},
        {"no pair without dollars", {box(1, "IQD"), box(3, "TOMAN")}, {{3, 90}}, 1, std::nullopt},
        {"a box of the same currency", {box(1, "USD"), box(2, "USD")}, {{1, 90}}, 2, std::nullopt},
        {"a bank wallet pays", {box(1, "IQD"), box(2, "USD", "Bank")}, {{1, 500000}}, 2, std::nullopt},
        {"a bank wallet holds money", {box(1, "IQD", "Bank"), box(2, "USD")}, {{1, 500000}}, 2, std::nullopt},
        {"a currency the page does not offer", {box(1, "EUR"), box(2, "USD")}, {{1, 90}}, 2, std::nullopt},
    };
    // In the fourth case box 1 comes first but holds 0, so it is passed over and box 3 with 90 is
    // chosen. An empty optional stands for no source at all.
    for (const auto &c : cases)
        EXPECT_EQ(purchase_form::exchangeSource(c.wallets, c.balances, c.target, offered), c.source) << c.what;
}

TEST(PurchaseExchangeSource, TheAmountCoversTheShortfallInTheSourcesMinorUnits)
{
    const struct {
        // The rates are dinars for one unit of the currency, and the amount before rounding is
        // shortfall × targetRate / sourceRate: 1,500 × 1,310 / 1 = 1,965,000. Rounding goes up,
        // since rounding down would leave the purchase a little short. The source's balance is the
        // upper limit, so with 1,000,000 dinars the same shortfall gives 1,000,000.
        double shortfall, sourceRate, targetRate;
        const char *sourceCurrency;
        double balance, amount;
    } cases[] = {
        {1500, 1, 1310, "IQD", 5000000, 1965000},   // dollars bought with dinars
        {1.01, 1, 1310, "IQD", 5000000, 1324},      // 1,323.1 dinars round up to a whole dinar
        {131000, 1310, 1, "USD", 500, 100},          // dinars bought with dollars
        {1000, 1310, 1, "USD", 500, 0.77},           // 0.7634 dollars round up to a cent
        {1500, 1, 1310, "IQD", 1000000, 1000000},    // at most what the source holds
        {0, 1, 1310, "IQD", 1000000, 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(purchase_form::exchangeAmount(c.shortfall, c.sourceRate, c.targetRate,
                                                       QString::fromLatin1(c.sourceCurrency), c.balance),
                         c.amount)
            << c.shortfall << " " << c.sourceCurrency;
}
