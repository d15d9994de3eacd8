#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/purchases/purchasing_fixture.h"
#include "screens/wallets/wallet_shortfall.h"
#include "support/screen_checks.h"

#include <QLabel>

namespace {

// A first purchase on a fresh install: the cashbox is empty.
class FirstPurchase : public ::testing::Test, public PurchasingFixture
{
protected:
    FirstPurchase()
    {
        clock.emplace(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        cable = addProduct(QStringLiteral("Cable"), 0, 1000);
        azad = addSupplier(QStringLiteral("Azad Trading"));
        state.reload();
    }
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
    qint64 sequenceRows() { return scalar(QStringLiteral("SELECT COUNT(*) FROM document_sequences")).toLongLong(); }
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
    ASSERT_TRUE(shortfallShown(form.get()));
    EXPECT_EQ(format::withoutIsolates(labelText(form.get(), "walletShortfallLine")),
              tr_(QStringLiteral("ئەم صندوقە ناتوانێت ئەم پارەیە بدات. باڵانسی:")) + QStringLiteral(" 0 ")
                  + format::currencyCompactLabel(QStringLiteral("IQD")) + QStringLiteral(" • ") + tr_(QStringLiteral("پێویست:"))
                  + QStringLiteral(" 10,000 ") + format::currencyCompactLabel(QStringLiteral("IQD")));
    click(form.get(), "savePurchaseButton");
    EXPECT_EQ(messageOf(form.get()), QStringLiteral("صندوقەکە پارەی بەس نییە؛ لە خوارەوەی پارەی دراو ڕێگایەک هەڵبژێرە."));
    EXPECT_TRUE(db().getPurchases().isEmpty());
    EXPECT_EQ(sequenceRows(), 0);

    // First way out: pay what the cashbox holds and owe the rest.
    click(form.get(), "lowerPaidButton");
    EXPECT_DOUBLE_EQ(form->totals().paid, 0);
    EXPECT_FALSE(shortfallShown(form.get()));

    // Second way out: the opening cash of the never-used cashbox, then the purchase goes through.
    type(form.get(), "purchasePaidField", QStringLiteral("10000"));
    onNextModal([](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("walletOpeningSheet"));
        type(dialog, "openingAmountField", QStringLiteral("1,000,000"));
        click(dialog, "saveOpeningButton");
    });
    click(form.get(), "fundWalletButton");
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("IQD")), 1000000);
    EXPECT_FALSE(shortfallShown(form.get()));
    click(form.get(), "savePurchaseButton");
    ASSERT_EQ(db().getPurchases().size(), 1);
    EXPECT_EQ(db().getPurchases().first().referenceNo, QStringLiteral("PUR-2026-000001"));
    EXPECT_DOUBLE_EQ(walletBalance(QStringLiteral("IQD")), 990000);

    // A cashbox that has held money gets the owner's capital instead of a new opening.
    type(form.get(), "purchasePaidField", QStringLiteral("0"));
    PurchaseItem line;
    line.product = product(*cable.id);
    line.qty = 1000;
    line.unitCost = 1000;
    form->chooseSupplier(azad);
    form->setLines({line});
    type(form.get(), "purchasePaidField", QStringLiteral("1,000,000"));
    ASSERT_TRUE(shortfallShown(form.get()));
    onNextModal([](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("walletMovementSheet"));
        dialog->reject();
    });
    click(form.get(), "fundWalletButton");
}

TEST_F(FirstPurchase, ShortfallReadsInEveryLanguageAndTheme)
{
    screenChecks::Options options;
    options.allowedWords = {QStringLiteral("Cable"), QStringLiteral("Azad"), QStringLiteral("Trading")};
    options.size = QSize(1000, 1400);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("purchase_shortfall"), [&] {
        auto form = openForm();
        type(form.get(), "purchasePaidField", QStringLiteral("10000"));
        return std::unique_ptr<QWidget>(form.release());
    }, options);
}
