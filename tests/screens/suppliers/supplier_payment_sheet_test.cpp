#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/format/global_money_runtime.h"
#include "screens/suppliers/supplier_shop_fixture.h"
#include "screens/suppliers/supplier_balances.h"
#include "screens/suppliers/supplier_payment_sheet.h"
#include "services/pdf/pdf_probe.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace suppliers_screen;

namespace {

class SupplierPaymentSheetTest : public SupplierShopFixture
{
protected:
    QString amountField(SupplierPaymentSheet &sheet)
    {
        return sheet.findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
    }

};

} // namespace

// Dollar bills recorded at older rates, paid as a whole account after the dollar rose to 1,500: the
// sheet offers the base money the bills were recorded at (and an opening remainder at today's
// rate), in dinars or in dollars, and paying what it offers clears the account, takes that amount
// from the wallet and prints a voucher that settles the whole debt.
TEST_F(SupplierPaymentSheetTest, TheWholeAccountAfterARateRiseIsPaidAsOffered)
{
    const struct Case {
        const char *name;
        double opening; // dollars owed from before, recorded at 1,300
        QList<std::pair<double, double>> bills; // dollars, rate
        const char *currency;
        const char *offered;
        const char *printed; // the voucher's amount
        double paid; // what leaves the wallet, in its currency
        double owedDollars; // the dollar debt as the sheet and the voucher tell it
    } cases[] = {
        {"one bill paid in dinars", 0, {{100, 1310}}, "IQD", "131,000", "131,000 IQD", 131000, 100},
        {"one bill paid in dollars", 0, {{100, 1310}}, "USD", "87.33", "87.33 USD", 131000.0 / 1500, 100},
        {"opening and two bills in dinars", 50, {{100, 1310}, {200, 1400}}, "IQD", "486,000", "486,000 IQD", 486000, 350},
        {"opening and two bills in dollars", 50, {{100, 1310}, {200, 1400}}, "USD", "324.00", "324 USD", 324, 350},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.usdRate = 1310;
        const Supplier supplier = addSupplier(QStringLiteral("Rebin %1").arg(++n), c.opening, QStringLiteral("USD"), 1300);
        int day = 2;
        for (const auto &[dollars, rate] : c.bills)
            storedPurchase(supplier, box, 1, dollars, 0, day++, QStringLiteral("USD"), rate);
        state.reload();
        state.usdRate = 1500;
        const QString currency = QString::fromLatin1(c.currency);
        const double walletBefore = walletBalance(currency);

        SupplierPaymentSheet sheet(state, fresh(supplier), std::nullopt, nullptr);
        ASSERT_EQ(sheet.debtCurrency(), QStringLiteral("USD"));
        EXPECT_NEAR(sheet._targetDue(), c.owedDollars, 1e-9);
        if (currency == QLatin1String("USD")) {
            EXPECT_EQ(amountField(sheet), QString::fromLatin1(c.offered)); // as the sheet opens
        }
        sheet._selectPaymentCurrency(currency);
        EXPECT_EQ(amountField(sheet), QString::fromLatin1(c.offered));
        EXPECT_EQ(GlobalMoneyRuntime::format(sheet._maximumPayment(), currency), QString::fromLatin1(c.offered));
        sheet._save();
        ASSERT_EQ(sheet.result(), QDialog::Accepted) << messageOf(&sheet).toStdString();

        EXPECT_NEAR(walletBefore - walletBalance(currency), c.paid, 1e-6);
        state.reload();
        EXPECT_TRUE(supplierDebtByCurrency(state, fresh(supplier)).isEmpty());
        EXPECT_NEAR(supplierDebt(state, fresh(supplier)), 0, 1e-6);

        const PaymentGroup group = paymentGroups(paymentsOf(supplier)).first();
        EXPECT_NEAR(group.amount, c.paid * (currency == QLatin1String("USD") ? 1500 : 1), 1e-6);
        const VoucherFigures figures = voucherFigures(state, fresh(supplier), group);
        EXPECT_EQ(figures.currency, QStringLiteral("USD"));
        EXPECT_NEAR(figures.balanceBefore, c.owedDollars, 1e-6);
        EXPECT_NEAR(figures.amount, c.owedDollars, 1e-6);
        EXPECT_NEAR(figures.balanceAfter, 0, 1e-6);
        EXPECT_NEAR(figures.paid, c.paid, 1e-6);
        EXPECT_EQ(figures.paidCurrency, currency);
        ASSERT_EQ(presenter.shown.size(), n);
        const QString printed = PdfProbe(presenter.shown.last().bytes, QStringLiteral("rate_rise_voucher_%1").arg(n)).text();
        EXPECT_TRUE(printed.contains(QString::fromLatin1(c.printed))) << printed.toStdString();
    }
}

// A typed amount above what the whole account can be paid with is refused and nothing is written;
// so is one bill's due typed at today's higher rate.
TEST_F(SupplierPaymentSheetTest, MoreThanTheAccountAtItsRecordedRatesIsRefused)
{
    state.usdRate = 1310;
    const Supplier supplier = addSupplier(QStringLiteral("Rebin"));
    const qint64 bill = storedPurchase(supplier, box, 1, 100, 0, 2, QStringLiteral("USD"), 1310);
    state.reload();
    state.usdRate = 1500;
    const struct {
        const char *name;
        bool oneBill;
        const char *currency;
        const char *typed;
    } cases[] = {
        {"the dollar debt at today's rate, in dinars", false, "IQD", "150,000"},
        {"the dollars owed, at today's rate", false, "USD", "100"},
        {"a cent over the offer", false, "USD", "87.34"},
        {"the bill's dollars, at today's rate", true, "USD", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PurchaseRecord> target;
        if (c.oneBill)
            for (const PurchaseRecord &purchase : state.purchases)
                if (purchase.id == bill)
                    target = purchase;
        SupplierPaymentSheet sheet(state, fresh(supplier), target, nullptr);
        sheet._selectPaymentCurrency(QString::fromLatin1(c.currency));
        type(&sheet, "paymentAmountField", QString::fromLatin1(c.typed));
        sheet._save();
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(messageOf(&sheet), QStringLiteral("بڕی پارە لە قەرزی ماوە زیاترە."));
    }
    EXPECT_TRUE(paymentsOf(supplier).isEmpty());
}

// In Persian the language's currencies are the toman and the dollar, and without a toman rate only
// the dollar: a dinar bill still offers its own currency to settle and to pay in, and the rate line
// names the dinars its figure is in, not the language's local currency.
TEST_F(SupplierPaymentSheetTest, TheSheetNamesTheCurrencyItsFiguresAreIn)
{
    state.setAppLanguage(QStringLiteral("fa"));
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    state.usdRate = 1450;
    state.tomanPerUsd = 0;
    const Supplier alborz = addSupplier(QStringLiteral("Alborz"));
    storedPurchase(alborz, box, 1, 250000, 0, 2, QStringLiteral("IQD"), 1);
    const Supplier pars = addSupplier(QStringLiteral("Pars"));
    storedPurchase(pars, box, 1, 240, 0, 3, QStringLiteral("USD"), 1310);
    state.reload();
    state.usdRate = 1450;
    const struct {
        const char *name;
        Supplier supplier;
        const char *debt;
        const char *rateLine; // the end of the conversion line
        const char *due; // the chip, read from the right figure first
    } cases[] = {
        {"a dinar bill", alborz, "IQD", "• 1 IQD = 1 IQD", "250,000 IQD"},
        {"a dollar bill", pars, "USD", "• 1 دلار = 1,450 IQD", "240.00 دلار"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SupplierPaymentSheet sheet(state, fresh(c.supplier), std::nullopt, nullptr);
        const QString debt = QString::fromLatin1(c.debt);
        ASSERT_EQ(sheet.debtCurrency(), debt);
        for (const char *row : {"debtCurrency_", "paymentCurrency_"}) {
            auto *segment = sheet.findChild<QPushButton *>(QString::fromLatin1(row) + debt);
            ASSERT_NE(segment, nullptr) << row;
            EXPECT_TRUE(segment->isChecked()) << row;
            EXPECT_EQ(segment->text(), format::currencyNativeLabel(debt, QStringLiteral("fa"))) << row;
            EXPECT_NE(sheet.findChild<QPushButton *>(QString::fromLatin1(row) + QStringLiteral("IQD")), nullptr) << row;
        }
        const QString line = format::withoutIsolates(sheet.findChild<QLabel *>(QStringLiteral("paymentConversionLine"))->text());
        EXPECT_TRUE(line.endsWith(QString::fromUtf8(c.rateLine))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("تومان"))) << line.toStdString();
        EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("paymentDueChip"))->text(), format::isolated(QString::fromUtf8(c.due)));
    }
    state.setAppLanguage(QStringLiteral("ku"));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}
