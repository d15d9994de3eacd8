/*
 * Drives the supplier pages and their sheets against a real database and checks both what they
 * show and what they store. Most tests write suppliers and purchases through the fixture, reload
 * the shared state, build a page or sheet from it and call its methods or type into its named
 * fields. Results are then read back from the database, from the presenter that records previews,
 * or from the widgets. Modal dialogs are answered by handlers set up before the call that opens
 * them. Language, theme and money profile are shared by the whole process, so a test that changes
 * them puts them back.
 */
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "screens/common/starting_shops.h"
#include "screens/shell/shell_sheets.h"
#include "screens/suppliers/supplier_shop_fixture.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/suppliers/party_account_statement_screen.h"
#include "screens/suppliers/purchasing_kit.h"
#include "screens/suppliers/supplier_balances.h"
#include "screens/suppliers/supplier_editor_sheet.h"
#include "screens/suppliers/supplier_invoices_screen.h"
#include "screens/suppliers/supplier_payment_sheet.h"
#include "screens/suppliers/supplier_return_composer.h"
#include "screens/suppliers/supplier_returns_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_probe.h"
#include "support/page_words.h"
#include "support/screen_checks.h"
#include "widgets/capped_label.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"

#include <QApplication>
#include <QTextLayout>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

using namespace suppliers_screen;

namespace {

class SupplierPagesTest : public SupplierShopFixture
{
protected:
    // Reads from the database and not from the state's list, so a test sees a write without
    // reloading. An unknown id records a failure and gives back an empty record, which lets the
    // test run on.
    PurchaseRecord purchase(qint64 id)
    {
        for (const PurchaseRecord &record : db().getPurchases())
            if (record.id == id)
                return record;
        ADD_FAILURE() << "no purchase " << id;
        return {};
    }

    // Two suppliers: one with an opening debt and a partly paid purchase, one
    // with a dollar purchase on credit and a return of part of it.
    void seedForScreenChecks()
    {
        // This supplier owes 25,000 from before and another 25,000 of a 40,000 bill with 15,000
        // paid. It is added first, and the sheet tests below rely on finding it at the front of
        // the state's list.
        const Supplier hawre = addSupplier(QStringLiteral("Hawre Trading"), 25000);
        const Supplier nian = addSupplier(QStringLiteral("Nian Import"));
        storedPurchase(hawre, box, 10, 4000, 15000, 2);
        const qint64 usd = storedPurchase(nian, box, 4, 25, 0, 4, QStringLiteral("USD"), 1310);
        state.reload();
        DatabaseService::SupplierReturnInput back;
        back.purchase = purchase(usd);
        // One of the four boxes goes back: the stored line keeps its price of 25 dollars, so 75 of
        // the 100 remain owed.
        PurchaseItem item = db().getPurchaseItems(usd).first();
        item.qty = 1;
        back.items = {item};
        back.currency = QStringLiteral("USD");
        back.exchangeRate = 1310;
        back.reason = QStringLiteral("Cracked");
        db().createSupplierReturn(back);
        state.reload();
    }
    static screenChecks::Options checkOptions()
    {
        screenChecks::Options options;
        // These words come from the seeded records and stay in Latin letters in whatever language
        // the page is shown. A new name or reason in the seed needs its words added here, or the
        // check would take them for untranslated text.
        options.allowedWords = {QStringLiteral("Box"), QStringLiteral("Hawre"), QStringLiteral("Trading"), QStringLiteral("Nian"),
                                QStringLiteral("Import"), QStringLiteral("Cracked")};
        options.size = QSize(1366, 1300);
        return options;
    }

};

// Makes a payment row in memory for the grouping and voucher functions, which take rows as
// arguments, so nothing has to be stored. The month is fixed at March 2026, so the day must be
// from 1 to 31. An empty purchaseNo stands for a payment to the opening balance.
SupplierPaymentRecord paymentRow(qint64 id, const QString &reference, double amount, int day, const QString &purchaseNo = {})
{
    SupplierPaymentRecord row;
    row.id = id;
    row.supplierId = 1;
    row.reference = reference;
    row.amount = amount;
    row.purchaseNo = purchaseNo;
    row.date = QDateTime(QDate(2026, 3, day), QTime(9, 0));
    return row;
}

} // namespace

// Mixes an opening balance in dollars, a dollar bill of 10 × 20 = 200 and a dinar bill of 5 ×
// 1,000 = 5,000, so a rate applied twice or left out would show in the sums. The second half feeds
// hand-made rows to the payment grouping.
TEST_F(SupplierPagesTest, BalancesReadOpeningPaymentsInTheirCurrencyAndPurchasesInTheirOwn)
{
    const Supplier lana = addSupplier(QStringLiteral("Lana"), 500, QStringLiteral("USD"), 1310);
    storedPurchase(lana, box, 10, 20, 0, 3, QStringLiteral("USD"), 1310);
    storedPurchase(lana, box, 5, 1000, 0, 4);
    DatabaseService::SupplierPaymentInput pay;
    pay.supplier = lana;
    pay.currency = QStringLiteral("USD");
    pay.exchangeRate = 1310;
    pay.amount = 131000; // 100 USD, all of it to the opening balance
    pay.paymentCurrency = QStringLiteral("USD");
    pay.paymentExchangeRate = 1310;
    pay.walletId = wallet(QStringLiteral("USD"));
    db().recordSupplierPayment(pay);
    state.reload();

    // The payment names no bill, so it lowers the opening balance from 500 to 400 dollars and
    // leaves both bills whole.
    EXPECT_NEAR(supplierOpeningRemaining(state, lana), 400, 1e-9);
    const auto debts = supplierDebtByCurrency(state, lana);
    ASSERT_EQ(debts.size(), 2);
    EXPECT_EQ(debts[0].first, QStringLiteral("USD"));
    EXPECT_NEAR(debts[0].second, 600, 1e-9); // 400 opening + 200 of the USD bill
    EXPECT_EQ(debts[1].first, QStringLiteral("IQD"));
    EXPECT_NEAR(debts[1].second, 5000, 1e-9);
    // Base money converts the USD bill at its own rate, never dividing it again.
    EXPECT_NEAR(supplierDebt(state, lana), 400 * 1310 + 200 * 1310 + 5000, 1e-6);
    // The one-pass reading of every supplier gives the same base debt.
    const Supplier azad = addSupplier(QStringLiteral("Azad"), 7000);
    // The supplier added just above reaches the state's list only through this reload, and the
    // loop below walks that list.
    state.reload();
    const QHash<qint64, double> all = allSupplierDebts(state);
    for (const Supplier &supplier : state.suppliers)
        EXPECT_NEAR(all.value(*supplier.id), supplierDebt(state, supplier), 1e-6) << supplier.name.toStdString();
    EXPECT_NEAR(all.value(*azad.id), 7000, 1e-9);

    // The two rows with the same reference and day fold into one group of 100 + 50 = 150 that
    // lists both bills. The row without a reference stands alone and takes its number from its id,
    // hence PV-9. The group of 5 March comes before that of 2 March.
    const QList<PaymentGroup> groups = paymentGroups({paymentRow(1, QStringLiteral("SP-1 • cheque 7"), 100, 2, QStringLiteral("PUR-1")),
                                                      paymentRow(2, QStringLiteral("SP-1 • cheque 7"), 50, 2, QStringLiteral("PUR-2")),
                                                      paymentRow(9, QString(), 30, 5)});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(voucherNumber(groups[0]), QStringLiteral("PV-9"));
    EXPECT_EQ(voucherNumber(groups[1]), QStringLiteral("SP-1"));
    EXPECT_DOUBLE_EQ(groups[1].amount, 150);
    EXPECT_EQ(groups[1].purchaseNumbers, (QStringList{QStringLiteral("PUR-1"), QStringLiteral("PUR-2")}));
    // The number is what stands before a "|" or a typed reference.
    EXPECT_EQ(voucherNumber(paymentGroups({paymentRow(3, QStringLiteral(" SP-4 | moved "), 10, 2)}).first()),
              QStringLiteral("SP-4"));

    // The allocation lines follow the group's rows as the state lists them; each is described by
    // its note, else its method, the opening balance's too.
    SupplierPaymentRecord toBill = paymentRow(12, QStringLiteral("SP-5"), 40, 3, QStringLiteral("PUR-9"));
    // The note is padded with spaces to show that it is trimmed. The other row's note is nothing
    // but spaces and counts as no note, so that row falls back to its method.
    toBill.method = QStringLiteral("Cash");
    toBill.note = QStringLiteral("  second bill  ");
    SupplierPaymentRecord toOpening = paymentRow(11, QStringLiteral("SP-5"), 60, 3);
    toOpening.method = QStringLiteral("Bank");
    toOpening.note = QStringLiteral("  ");
    // The bill's row is given first although its id, 12, is higher than the 11 of the opening row,
    // so sorting by id would swap the two lines.
    const QList<VoucherAllocation> lines = voucherAllocations(state, paymentGroups({toBill, toOpening}).first());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].document, QStringLiteral("PUR-9"));
    EXPECT_EQ(lines[0].details, QStringLiteral("second bill"));
    EXPECT_EQ(lines[1].document, QStringLiteral("OPENING"));
    EXPECT_EQ(lines[1].details, QStringLiteral("Bank"));
    EXPECT_EQ(lines[1].date, toOpening.date);
    // The voucher of a payment just made tells each row's method, the opening row's as such.
    const QList<VoucherAllocation> made = voucherAllocations(state, paymentGroups({toBill, toOpening}).first(), AllocationDetails::method);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].details, QStringLiteral("Cash"));
    EXPECT_EQ(made[1].details, QStringLiteral("Opening balance"));
}

// The account owes 30,000 from before, 40,000 on the older bill and 50,000 on the newer one. A
// payment of 50,000 therefore clears the opening balance and reaches only partly into the older
// bill.
TEST_F(SupplierPagesTest, PayingTheWholeAccountSettlesTheOpeningFirstThenTheOldestBillAndItsReprintKeepsItsNumber)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"), 30000);
    const qint64 older = storedPurchase(azad, box, 10, 4000, 0, 2);
    const qint64 newer = storedPurchase(azad, box, 10, 5000, 0, 6);
    state.reload();
    SupplierPaymentSheet sheet(state, fresh(azad), std::nullopt, nullptr);
    EXPECT_DOUBLE_EQ(sheet._targetDue(), 30000 + 40000 + 50000);
    EXPECT_EQ(sheet.debtCurrency(), QStringLiteral("IQD"));
    // 200,000 is above the 120,000 owed, so the save is refused with a message. The same sheet
    // then takes a smaller amount, which shows that a refusal leaves it usable.
    type(&sheet, "paymentAmountField", QStringLiteral("200,000"));
    sheet._save();
    EXPECT_EQ(messageOf(&sheet), QStringLiteral("بڕی پارە لە قەرزی ماوە زیاترە."));
    type(&sheet, "paymentAmountField", QStringLiteral("50,000"));
    type(&sheet, "paymentReferenceField", QStringLiteral("cheque 7"));
    sheet._save();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);

    const QList<SupplierPaymentRecord> rows = paymentsOf(azad);
    ASSERT_EQ(rows.size(), 2);
    // One payment is stored as two rows, 30,000 for the opening balance and 20,000 for the older
    // bill. The rows are summed by target, so their order does not matter here.
    double opening = 0, toOlder = 0;
    for (const SupplierPaymentRecord &row : rows) {
        // A row without a purchaseId is the share that went to the opening balance. This has to be
        // tested before the optional is read in the next branch.
        if (!row.purchaseId)
            opening += row.amount;
        else if (*row.purchaseId == older)
            toOlder += row.amount;
    }
    EXPECT_DOUBLE_EQ(opening, 30000);
    EXPECT_DOUBLE_EQ(toOlder, 20000);
    EXPECT_DOUBLE_EQ(purchase(newer).due(), 50000);
    EXPECT_NEAR(walletBalance(QStringLiteral("IQD")), 2000000 - 50000, 1e-6);
    ASSERT_EQ(presenter.shown.size(), 1);
    // The stored reference joins the voucher number and the typed text with a bullet, so the part
    // before the first bullet is the number.
    const QString number = rows.first().reference.section(QStringLiteral(" • "), 0, 0);
    EXPECT_TRUE(presenter.shown[0].fileName.contains(number)) << presenter.shown[0].fileName.toStdString();

    // The reprint from the details sheet prints the same number and the same figures, with the
    // reference as it is stored.
    SuppliersScreen directory(state, false);
    // The group is rebuilt from the stored rows, not taken from the sheet that made the payment.
    // Equal file names therefore show that the number can be recovered from storage.
    directory._openSupplierPaymentPdf(fresh(azad), paymentGroups(paymentsOf(azad)).first());
    ASSERT_EQ(presenter.shown.size(), 2);
    EXPECT_EQ(presenter.shown[1].fileName, presenter.shown[0].fileName);
    const QString first = PdfProbe(presenter.shown[0].bytes, QStringLiteral("supplier_voucher_first_ku")).text();
    const QString again = PdfProbe(presenter.shown[1].bytes, QStringLiteral("supplier_voucher_reprint_ku")).text();
    // Both prints carry 50,000 paid, 120,000 owed before and 70,000 left. By the time of the
    // reprint the account owes only 70,000, so the balance before has to be worked out for this
    // payment and cannot be today's debt.
    for (const QString &text : {first, again}) {
        EXPECT_TRUE(text.contains(QStringLiteral("50,000"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("120,000"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("70,000"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("OPENING")));
    }
    EXPECT_TRUE(again.contains(rows.first().reference)) << again.toStdString();
    // The presenter's answer picks the language of the next voucher, so the third one is made in
    // English from the same stored rows.
    presenter.answer = QStringLiteral("en");
    directory._openSupplierPaymentPdf(fresh(azad), paymentGroups(paymentsOf(azad)).first());
    ASSERT_EQ(presenter.shown.size(), 3);
    const QString english = PdfProbe(presenter.shown[2].bytes, QStringLiteral("supplier_voucher_en")).text();
    EXPECT_TRUE(english.contains(number)) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("50,000"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("cheque 7"))) << english.toStdString();
}

// A supplier with nothing yet shows one green block of its opening currency, no pay button and
// both placeholders; a payment spread over many bills keeps its details to two lines, cut with an
// ellipsis.
TEST_F(SupplierPagesTest, TheDetailsSheetOfANewSupplierAndAPaymentOverManyBills)
{
    const Supplier empty = addSupplier(QStringLiteral("Azad"));
    const Supplier lana = addSupplier(QStringLiteral("Lana"));
    // Eight bills of 1,000 on eight days are paid by one payment of 8,000. Its details then name
    // so many bills that they cannot fit in two lines.
    for (int day = 1; day <= 8; ++day)
        storedPurchase(lana, box, 1, 1000, 0, day);
    state.reload();
    DatabaseService::SupplierPaymentInput pay;
    pay.supplier = fresh(lana);
    pay.currency = QStringLiteral("IQD");
    pay.amount = 8000;
    pay.paymentCurrency = QStringLiteral("IQD");
    pay.walletId = wallet(QStringLiteral("IQD"));
    db().recordSupplierPayment(pay);
    state.reload();

    SuppliersScreen directory(state, false);
    directory.resize(460, 700);
    directory.show();
    QApplication::processEvents();
    // The starting values are ones the checks below reject. If the modal never came up they would
    // stay as they are and the test would fail, where a start at zero or false could pass by
    // accident.
    int blocks = -1, placeholders = -1;
    bool payEnabled = true;
    // The handler reads the sheet while it is open and then rejects it. The rejection is what lets
    // the call that opened the sheet return.
    onNextModal([&](QDialog *sheet) {
        QApplication::processEvents();
        blocks = int(sheet->findChildren<QWidget *>(QStringLiteral("balanceBlock")).size());
        placeholders = int(sheet->findChildren<EmptyState *>().size());
        payEnabled = sheet->findChild<QPushButton *>(QStringLiteral("detailsPayButton"))->isEnabled();
        sheet->reject();
    });
    directory._showSupplierDetails(fresh(empty));
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(placeholders, 2);
    EXPECT_FALSE(payEnabled);

    QString shown, full;
    int height = 0, lineSpacing = 0;
    onNextModal([&](QDialog *sheet) {
        QApplication::processEvents();
        auto *details = sheet->findChild<CappedLabel *>(QStringLiteral("paymentTileDetails"));
        ASSERT_NE(details, nullptr);
        shown = details->text();
        full = details->fullText();
        // The shown text is measured again with the label's own font at its content width. The
        // rectangle is 1 << 20 pixels high, so height is no limit, and a result below three line
        // spacings means at most two lines.
        const QFontMetrics metrics(details->font());
        height = metrics.boundingRect(QRect(0, 0, details->contentsRect().width(), 1 << 20), Qt::TextWordWrap, shown).height();
        lineSpacing = metrics.lineSpacing();
        sheet->reject();
    });
    directory._showSupplierDetails(fresh(lana));
    EXPECT_NE(shown, full);
    // The ellipsis may be the single character or three dots. The isolating marks are removed
    // first, since a closing mark after the ellipsis would hide it from endsWith.
    EXPECT_TRUE(format::withoutIsolates(shown).endsWith(QChar(0x2026)) || format::withoutIsolates(shown).endsWith(QStringLiteral("...")))
        << shown.toStdString();
    EXPECT_LT(height, 3 * lineSpacing) << shown.toStdString();
}

// Separates the two steps of a save: storing the payment and previewing its voucher. When only the
// second fails the payment must stand, the sheet must close as accepted, and the user must not be
// led to pay twice.
TEST_F(SupplierPagesTest, APaymentStoredBeforeTheVoucherFailedIsReportedAsSavedAndNotRepeated)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    const qint64 bill = storedPurchase(azad, box, 10, 4000, 0, 2);
    state.reload();
    presenter.failPreview = true;
    // By the time the message is read the sheet has finished, so the message is looked for on the
    // widget the sheet was opened over.
    QWidget host;
    host.resize(800, 600);
    host.show();
    SupplierPaymentSheet sheet(state, fresh(azad), purchase(bill), &host);
    type(&sheet, "paymentAmountField", QStringLiteral("15000"));
    click(&sheet, "savePaymentButton");
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.busy());
    // Only the opening words are compared, which say that the payment was recorded. The rest of
    // the message is left free.
    EXPECT_TRUE(messageOf(&host).startsWith(QStringLiteral("پارەدانەکە تۆمار کرا"))) << messageOf(&host).toStdString();
    click(&sheet, "savePaymentButton"); // a second press cannot pay again
    EXPECT_EQ(paymentsOf(azad).size(), 1);
    // The bill falls from 40,000 to 25,000. A second stored payment of 15,000 would have left
    // 10,000.
    EXPECT_DOUBLE_EQ(purchase(bill).due(), 25000);
}

// The "full account" entry names the whole account, also while the sheet pays one bill.
TEST_F(SupplierPagesTest, TheFullAccountEntryShowsTheWholeAccountWhileOneBillIsPaid)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    const qint64 bill = storedPurchase(azad, box, 10, 4000, 0, 2);
    storedPurchase(azad, box, 5, 2000, 0, 3);
    state.reload();
    SupplierPaymentSheet sheet(state, fresh(azad), purchase(bill), nullptr);
    // Entry 0 is the full account, 40,000 + 10,000 = 50,000. The sheet was opened for one bill, so
    // the current entry is that bill with its 40,000.
    auto *target = sheet.findChild<QComboBox *>(QStringLiteral("paymentTargetChoice"));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(format::withoutIsolates(target->itemText(0)).contains(QStringLiteral("50,000"))) << target->itemText(0).toStdString();
    EXPECT_TRUE(format::withoutIsolates(target->currentText()).contains(QStringLiteral("40,000")))
        << target->currentText().toStdString();
}

// Covers two rules for the rate kept with an opening balance: without a rate nothing is saved, and
// a stored rate is replaced only when the opening amount itself is edited.
TEST_F(SupplierPagesTest, TheEditorRefusesARatelessOpeningCurrencyAndKeepsTheStoredOpeningRate)
{
    state.appLanguage = QStringLiteral("fa");
    // With no toman rate the editor still offers the toman, as the language's own currency. The
    // refusal comes at the save and not when the sheet opens.
    state.tomanPerUsd = 0;
    SupplierEditorSheet sheet(state, std::nullopt, nullptr);
    EXPECT_EQ(sheet.openingCurrency(), QStringLiteral("TOMAN"));
    type(&sheet, "supplierNameField", QStringLiteral("Omid"));
    type(&sheet, "supplierOpeningField", QStringLiteral("2,500,000"));
    sheet.save();
    // The result is an optional. While it is empty the editor has produced no supplier to store.
    EXPECT_FALSE(sheet.result());
    EXPECT_EQ(messageOf(&sheet), QStringLiteral("نرخی ئەم دراوە تۆمار نەکراوە؛ سەرەتا نرخەکە لە ڕێکخستنەکان دابنێ."));
    state.appLanguage = QStringLiteral("ku");

    const Supplier lana = addSupplier(QStringLiteral("Lana"), 500, QStringLiteral("USD"), 1300);
    // The shop's rate moves away from the stored 1300. Editing only the phone keeps 1300, so the
    // worth of the old debt does not shift, while raising the opening from 500 to 600 takes the
    // current 1450.
    state.usdRate = 1450;
    SupplierEditorSheet edit(state, fresh(lana), nullptr);
    type(&edit, "supplierPhoneField", QStringLiteral("0770 000"));
    edit.save();
    ASSERT_TRUE(edit.result());
    EXPECT_DOUBLE_EQ(edit.result()->openingExchangeRate, 1300);
    SupplierEditorSheet raise(state, fresh(lana), nullptr);
    type(&raise, "supplierOpeningField", QStringLiteral("600"));
    raise.save();
    ASSERT_TRUE(raise.result());
    EXPECT_DOUBLE_EQ(raise.result()->openingExchangeRate, 1450);
    EXPECT_DOUBLE_EQ(raise.result()->openingBalance, 600);
}

// A new supplier's opening debt starts in the language's own currency whatever its rate; in a
// Turkish shop without a lira rate a lira debt is refused and the same debt is kept in dollars,
// and once the lira has a rate it is kept at that rate.
TEST_F(SupplierPagesTest, ATurkishShopKeepsAnOpeningDebtInLiraOnlyOnceTheLiraHasARate)
{
    state.appLanguage = QStringLiteral("tr");
    {
        // The inner block destroys this sheet before the money profile changes, so the second half
        // starts with an editor built under the lira rate.
        SupplierEditorSheet sheet(state, std::nullopt, nullptr);
        EXPECT_EQ(sheet.openingCurrency(), QStringLiteral("TRY"));
        type(&sheet, "supplierNameField", QStringLiteral("Demir Ticaret"));
        type(&sheet, "supplierOpeningField", QStringLiteral("1,500"));
        sheet.save();
        EXPECT_FALSE(sheet.result());
        EXPECT_EQ(messageOf(&sheet), QStringLiteral("نرخی ئەم دراوە تۆمار نەکراوە؛ سەرەتا نرخەکە لە ڕێکخستنەکان دابنێ."));
        // Only the currency is switched after the refusal. The typed name and amount are still in
        // the fields, so the same 1,500 is saved as dollars at the shop's 1310.
        click(&sheet, "openingCurrency_USD");
        sheet.save();
        ASSERT_TRUE(sheet.result());
        EXPECT_EQ(sheet.result()->openingCurrency, QStringLiteral("USD"));
        EXPECT_DOUBLE_EQ(sheet.result()->openingExchangeRate, 1310);
        EXPECT_DOUBLE_EQ(sheet.result()->openingBalance, 1500);
    }
    GlobalMoneyProfile withLira;
    withLira.countryCode = QStringLiteral("IQ");
    withLira.baseCurrency = QStringLiteral("IQD");
    withLira.rates = {{QStringLiteral("USD"), 1310.0}, {QStringLiteral("TRY"), 40.0}};
    GlobalMoneyRuntime::configure(withLira);
    SupplierEditorSheet sheet(state, std::nullopt, nullptr);
    EXPECT_EQ(sheet.openingCurrency(), QStringLiteral("TRY"));
    type(&sheet, "supplierNameField", QStringLiteral("Demir Ticaret"));
    type(&sheet, "supplierOpeningField", QStringLiteral("1,500"));
    sheet.save();
    // The profile is shared by the whole process. It is reset before the last assertions, so a
    // failing ASSERT cannot leave the lira rate behind for other tests.
    GlobalMoneyRuntime::resetForTesting();
    state.appLanguage = QStringLiteral("ku");
    ASSERT_TRUE(sheet.result());
    EXPECT_EQ(sheet.result()->openingCurrency, QStringLiteral("TRY"));
    EXPECT_DOUBLE_EQ(sheet.result()->openingExchangeRate, 40);
}

// Tries the same deletion three times: with the reason dialog cancelled, with a wrong PIN and with
// the right one. The first two must leave the bill in the database, and the third must undo its
// stock and write the action log.
TEST_F(SupplierPagesTest, AdministrativeDeleteAsksTheManagerPinAndLogsTheSignedInOwner)
{
    registerOwner();
    state.setSecurityPin(QStringLiteral("9876"), /*manager=*/true);
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    storedPurchase(azad, box, 10, 4000, 0, 2);
    state.reload();
    SupplierInvoicesScreen reg(state);
    reg.resize(1000, 900);
    reg.show();
    // This is a copy and not a reference, so it stays valid when the state's list is rebuilt by a
    // reload.
    const PurchaseRecord bill = state.purchases.first();

    approveNext(3, QStringLiteral("1111"), QString()); // the reason dialog cancelled
    reg._delete(bill);
    EXPECT_EQ(db().getPurchases().size(), 1);
    EXPECT_FALSE(reg.busy());

    // A reason is given this time but the PIN is not the 9876 set above, so the bill stays and the
    // page says that the manager's confirmation is needed.
    approveNext(3, QStringLiteral("1111"), QStringLiteral("typo"));
    reg._delete(bill);
    EXPECT_EQ(db().getPurchases().size(), 1);
    EXPECT_EQ(messageOf(&reg), QStringLiteral("پشتڕاستکردنەوەی PINی بەڕێوەبەر پێویستە."));

    approveNext(3, QStringLiteral("9876"), QStringLiteral("entered twice"));
    reg._delete(bill);
    EXPECT_TRUE(db().getPurchases().isEmpty());
    // The bill had brought in the ten boxes, so deleting it takes the stock back to 0.
    EXPECT_DOUBLE_EQ(product(*box.id).stock, 0);
    // A deletion is logged under the name of the registered owner. The void of a return, tested
    // further down, is logged as the manager instead.
    EXPECT_EQ(scalar(QStringLiteral("SELECT actor FROM admin_action_log WHERE entity_type = 'purchase'")).toString(),
              QStringLiteral("Aram Ali"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT reason FROM admin_action_log WHERE entity_type = 'purchase'")).toString(),
              QStringLiteral("entered twice"));
    EXPECT_EQ(messageOf(&reg), QStringLiteral("وەسڵی فرۆشیار سڕایەوە و کۆگا/صندوق/حسابات نوێکرانەوە."));
}

TEST_F(SupplierPagesTest, TheRegisterFiltersSortsAndSumsEachCurrencyApart)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    const Supplier lana = addSupplier(QStringLiteral("Lana"));
    storedPurchase(azad, box, 10, 1000, 10000, 2);           // IQD, paid
    storedPurchase(azad, box, 10, 2000, 5000, 3);            // IQD, owing 15,000
    storedPurchase(lana, box, 2, 50, 0, 4, QStringLiteral("USD"), 1310); // USD, owing 100
    state.reload();
    SupplierInvoicesScreen reg(state);
    reg.resize(1100, 900);
    EXPECT_EQ(SupplierInvoicesScreen::_dueCount(state.purchases), 2);
    // The paid bill adds nothing, so the dinars come to 15,000 and the dollars to 100. Each amount
    // stands between U+2066 and U+2069, which keep the figure and its code together when the line
    // is shown right to left.
    EXPECT_EQ(SupplierInvoicesScreen::_currencySummary(state.purchases, [](const PurchaseRecord &p) { return p.due(); }),
              QStringLiteral("\u2066") + QStringLiteral("15,000 IQD") + QStringLiteral("\u2069 • \u2066100.00 USD\u2069"));
    // An empty list gives a dash and not a zero, since there is no currency to show a zero in.
    EXPECT_EQ(SupplierInvoicesScreen::_currencySummary({}, [](const PurchaseRecord &p) { return p.total; }), QStringLiteral("—"));
    reg.setFilterDue();
    EXPECT_EQ(reg._filteredPurchases().size(), 2);
    reg.setFilterPaid();
    ASSERT_EQ(reg._filteredPurchases().size(), 1);
    EXPECT_DOUBLE_EQ(reg._filteredPurchases()[0].total, 10000);
    reg.setFilterAll();
    // Ranked by base value: 100 USD at 1,310 outweighs 20,000 IQD.
    reg.setSort(QStringLiteral("highest"));
    EXPECT_EQ(reg._filteredPurchases()[0].currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(reg._filteredPurchases()[1].total, 20000);
    // The remaining debts are ranked by base value too: 100 dollars are 131,000 dinars and come
    // ahead of the 15,000 owed in dinars.
    reg.setSort(QStringLiteral("due"));
    EXPECT_EQ(reg._filteredPurchases()[0].currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(reg._filteredPurchases()[1].due(), 15000);
    reg.setSort(QStringLiteral("oldest"));
    EXPECT_DOUBLE_EQ(reg._filteredPurchases()[0].total, 10000);
    // The spaces around the typed text are ignored. The suppliers share the fixture's phone
    // number, so the receipts of both are found.
    type(&reg, "receiptSearchField", QStringLiteral("  0750 444 "));
    EXPECT_EQ(reg._filteredPurchases().size(), 3); // the suppliers' phone
    type(&reg, "receiptSearchField", QStringLiteral("lana"));
    ASSERT_EQ(reg._filteredPurchases().size(), 1);
    // The count follows the search and not the whole list. The marks that isolate the figure are
    // removed so that the words can be compared as plain text.
    EXPECT_EQ(format::withoutIsolates(labelText(&reg, "resultCount")), QStringLiteral("1 ئەنجام"));
}

// Follows one return from the composer through its stored row, the stock and the wallet to its
// void and its PDF. The bill owes 3,000, so a return of 5,000 has to be split between lowering the
// debt and giving money back.
TEST_F(SupplierPagesTest, AReturnSplitsIntoCreditAndRefundAndItsVoidRestoresEverything)
{
    registerOwner();
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    const qint64 bill = storedPurchase(azad, box, 10, 1000, 7000, 2); // 3,000 still owed
    state.reload();
    SupplierReturnComposer composer(state, nullptr);
    composer._supplier(fresh(azad));
    ASSERT_EQ(composer.sourceLines().size(), 1);
    // Naming the product along with the purchase ticks its line at once, and the price field
    // starts with the purchase price.
    composer._purchase(purchase(bill), box.id);
    ASSERT_EQ(composer.lines().size(), 1);
    EXPECT_TRUE(composer.lines()[0].ticked);
    EXPECT_EQ(composer.lines()[0].priceText, QStringLiteral("1,000"));
    composer.setQuantity(0, QStringLiteral("5"));
    // 5 × 1,000 at the purchase price, of which 3,000 lower the debt.
    EXPECT_DOUBLE_EQ(composer.total(), 5000);
    EXPECT_DOUBLE_EQ(composer.credit(), 3000);
    EXPECT_DOUBLE_EQ(composer.refund(), 2000);
    // A refund has to be paid into some wallet. The one in the return's currency is chosen without
    // asking the user.
    EXPECT_EQ(composer.refundWalletId(), wallet(QStringLiteral("IQD")));
    composer.setQuantity(0, QStringLiteral("50")); // above what remains: counts as 10
    EXPECT_DOUBLE_EQ(composer.lines()[0].qty(), 10);
    // Put back to 5 after the try with 50, so that the figures checked after the save are those of
    // the 3,000 and 2,000 split.
    composer.setQuantity(0, QStringLiteral("5"));
    composer._save();
    EXPECT_EQ(composer.result(), QDialog::Accepted);
    const QList<QVariantMap> returns = db().getSupplierReturns();
    ASSERT_EQ(returns.size(), 1);
    EXPECT_DOUBLE_EQ(returns[0].value(QStringLiteral("payable_credit_amount")).toDouble(), 3000);
    EXPECT_DOUBLE_EQ(returns[0].value(QStringLiteral("cash_refund_amount")).toDouble(), 2000);
    // Five of the ten boxes have left the stock. The wallet paid 7,000 for the bill and took back
    // 2,000, which leaves 1,995,000.
    EXPECT_DOUBLE_EQ(product(*box.id).stock, 5);
    EXPECT_NEAR(walletBalance(QStringLiteral("IQD")), 2000000 - 7000 + 2000, 1e-6);

    SupplierReturnsScreen page(state);
    page.resize(1000, 900);
    page.show();
    QApplication::processEvents();
    ASSERT_EQ(page.rows().size(), 1);
    // The void asks for a reason in a modal dialog. The handler has to be in place first, because
    // the call to void the return does not come back until the dialog is closed.
    onNextModal([](QDialog *dialog) {
        type(dialog, "voidReasonField", QStringLiteral("wrong supplier"));
        click(dialog, "confirm");
    });
    page._void(page.rows().first());
    EXPECT_TRUE(SupplierReturnsScreen::voided(page.rows().first()));
    // The void is the manager's, whoever owns the shop.
    EXPECT_EQ(page.rows().first().value(QStringLiteral("void_actor")).toString(), QStringLiteral("Manager"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT actor FROM admin_action_log WHERE entity_type = 'supplier_return'")).toString(),
              QStringLiteral("Manager"));
    // The void undoes the three effects of the return: the stock is back at 10, the refund has
    // left the wallet again (1,993,000), and the bill owes its 3,000 as before.
    EXPECT_DOUBLE_EQ(product(*box.id).stock, 10);
    EXPECT_NEAR(walletBalance(QStringLiteral("IQD")), 2000000 - 7000, 1e-6);
    EXPECT_DOUBLE_EQ(purchase(bill).due(), 3000);

    presenter.answer = QStringLiteral("en");
    // The page asks for the language through a function that can be replaced. Giving the answer
    // here means that no language dialog has to be handled.
    page.askLanguage = [] { return std::optional<InvoiceLanguage>(InvoiceLanguage::english); };
    page._pdf(page.rows().first(), false);
    ASSERT_EQ(presenter.shown.size(), 1);
    const QString text = PdfProbe(presenter.shown[0].bytes, QStringLiteral("supplier_return_en")).text();
    EXPECT_TRUE(text.contains(page.rows().first().value(QStringLiteral("return_no")).toString())) << text.toStdString();
    page.askLanguage = [] { return std::optional<InvoiceLanguage>(InvoiceLanguage::kurdish); };
    page._pdf(page.rows().first(), true);
    ASSERT_EQ(presenter.shown.size(), 2);
    EXPECT_TRUE(PdfProbe(presenter.shown[1].bytes, QStringLiteral("supplier_return_ku")).text().contains(QStringLiteral("SR")));
}

// A return, a void or a deletion that is stored while the reload after it fails is told as saved,
// with the reason the lists were not refreshed; the composer closes and the write stays done.
TEST_F(SupplierPagesTest, AReturnVoidOrDeletionWhoseReloadFailsIsToldAsSaved)
{
    registerOwner();
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    const qint64 bill = storedPurchase(azad, box, 10, 1000, 7000, 2);
    state.reload();
    // The reload counts this table's rows; neither write touches it.
    const auto reloadFails = [this] { sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away")); };
    // Each renaming away must be followed by this one before the next reload or page, which would
    // otherwise fail on the same table.
    const auto reloadMended = [this] { sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates")); };
    const QString savedBut = QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:");

    QWidget host;
    host.resize(1000, 900);
    host.show();
    // Made on the heap as a child of the host, because its message is read from the host after it
    // has closed. It is deleted by hand before the returns page is built, as the host lives until
    // the end of the test.
    auto *composer = new SupplierReturnComposer(state, &host);
    composer->_supplier(fresh(azad));
    composer->_purchase(purchase(bill), box.id);
    composer->setQuantity(0, QStringLiteral("5"));
    reloadFails();
    composer->_save();
    reloadMended();
    EXPECT_EQ(composer->result(), QDialog::Accepted);
    EXPECT_TRUE(messageOf(&host).startsWith(savedBut)) << messageOf(&host).toStdString();
    // The message gives a reason for the failed refresh but must not repeat the database's own
    // words, so the name of the table may not appear in it.
    EXPECT_FALSE(messageOf(&host).contains(QStringLiteral("exchange_rates")));
    delete composer;
    ASSERT_EQ(db().getSupplierReturns().size(), 1);

    // The state missed the stored return while its reload was failing. It catches up here, once
    // the table has its name back.
    state.reload();
    SupplierReturnsScreen page(state);
    page.resize(1000, 900);
    page.show();
    QApplication::processEvents();
    ASSERT_EQ(page.rows().size(), 1);
    onNextModal([](QDialog *dialog) {
        type(dialog, "voidReasonField", QStringLiteral("wrong supplier"));
        click(dialog, "confirm");
    });
    // The table is taken away only after the page has read its rows, so the void itself still has
    // a row to work on.
    reloadFails();
    page._void(page.rows().first());
    reloadMended();
    EXPECT_TRUE(SupplierReturnsScreen::voided(page.rows().first()));
    EXPECT_TRUE(messageOf(&page).startsWith(savedBut)) << messageOf(&page).toStdString();
    // The stock is back at 10, which shows that the void was stored although the refresh after it
    // failed.
    EXPECT_DOUBLE_EQ(product(*box.id).stock, 10);

    // A receipt deleted from the register.
    state.reload();
    SupplierInvoicesScreen reg(state);
    reg.resize(1000, 900);
    reg.show();
    // No manager PIN is set in this test, so an empty one is passed.
    approveNext(2, QString(), QStringLiteral("entered twice"));
    reloadFails();
    reg._delete(purchase(bill));
    reloadMended();
    EXPECT_TRUE(db().getPurchases().isEmpty());
    EXPECT_TRUE(messageOf(&reg).startsWith(savedBut)) << messageOf(&reg).toStdString();
    // The ordinary success message of a deletion holds this word. It must not appear beside the
    // one that says the lists were not refreshed.
    EXPECT_FALSE(messageOf(&reg).contains(QStringLiteral("سڕایەوە")));
}

// Types quantities and prices into the composer's real fields and compares the figures after each
// entry. The bill owes 3,000, so that amount divides the cases that only lower the debt from the
// one that also needs a refund wallet.
TEST_F(SupplierPagesTest, TheTypedReturnPriceSetsThePreviewTheCurrencyCardAndWhetherALineCounts)
{
    registerOwner();
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    const qint64 bill = storedPurchase(azad, box, 10, 1000, 7000, 2); // 3,000 still owed
    state.reload();
    SupplierReturnComposer composer(state, nullptr);
    composer.resize(1000, 1400);
    composer.show();
    composer._supplier(fresh(azad));
    composer._purchase(purchase(bill), box.id);
    QApplication::processEvents();
    // Looks the widget up again on each call. The refund chooser comes and goes with the refund,
    // so a pointer kept from an earlier case would not tell whether it is there now.
    const auto shown = [&](const char *name) { return composer.findChild<QWidget *>(QString::fromLatin1(name)); };

    // In the second case 3 × 2,000 = 6,000, of which 3,000 clear the debt and 3,000 are refunded,
    // so a wallet is asked for. In the first, 2 × 1,250 = 2,500 stays below the debt and nothing
    // is refunded. The last counts as 10 × 100 = 1,000.
    const struct {
        const char *qty, *price;
        double total, credit, refund;
        bool walletAsked;
    } cases[] = {
        {"2", "1,250", 2500, 2500, 0, false},
        {"3", "2,000", 6000, 3000, 3000, true},
        {"3", "-40", 0, 0, 0, false},   // never below 0
        {"3", "abc", 0, 0, 0, false},   // unreadable counts as 0
        {"50", "100", 1000, 1000, 0, false}, // the quantity counts as the 10 left
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " × " + c.price);
        auto *qty = composer.findChild<QLineEdit *>(QStringLiteral("returnQtyField"));
        auto *price = composer.findChild<QLineEdit *>(QStringLiteral("returnPriceField"));
        ASSERT_TRUE(qty && price);
        qty->setText(QString::fromLatin1(c.qty));
        price->setText(QString::fromLatin1(c.price));
        EXPECT_DOUBLE_EQ(composer.total(), c.total);
        EXPECT_DOUBLE_EQ(composer.credit(), c.credit);
        EXPECT_DOUBLE_EQ(composer.refund(), c.refund);
        EXPECT_EQ(shown("refundWalletChoice") != nullptr, c.walletAsked);
        auto *card = composer.findChild<CurrencyAmountCard *>(QStringLiteral("returnCurrencyCard"));
        // The currency card stands only while the total is above zero, so the two cases with an
        // unusable price must have none.
        EXPECT_EQ(card != nullptr, c.total > 0);
        if (card) {
            EXPECT_EQ(card->currency(), QStringLiteral("IQD"));
        }
        // The typing field keeps its focus and text while the figures follow.
        EXPECT_EQ(composer.findChild<QLineEdit *>(QStringLiteral("returnPriceField")), price);
    }

    // A line without a price does not count: nothing is recorded and nothing is said.
    composer.setPrice(0, QStringLiteral("0"));
    composer._save();
    EXPECT_TRUE(db().getSupplierReturns().isEmpty());
    // The composer has not finished: 0 is what a dialog's result holds before it is accepted.
    EXPECT_EQ(composer.result(), 0);

    // The typed price previews; the store records at the purchase's own cost.
    composer.setQuantity(0, QStringLiteral("4"));
    composer.setPrice(0, QStringLiteral("1,500"));
    // The preview takes the typed price, 4 × 1,500 = 6,000, while the stored amount below is 4 ×
    // 1,000 = 4,000.
    EXPECT_DOUBLE_EQ(composer.total(), 6000);
    composer._save();
    ASSERT_EQ(db().getSupplierReturns().size(), 1);
    EXPECT_DOUBLE_EQ(db().getSupplierReturns()[0].value(QStringLiteral("amount")).toDouble(), 4000);
}

// The purchase carries its own rate of 1310, and the return takes both its currency and that rate.
// The cards show money worked out from a base amount, so the base has to be made at the purchase's
// rate first.
TEST_F(SupplierPagesTest, AReturnOfAForeignPurchaseShowsBaseMoneyAtThePurchaseRate)
{
    const Supplier nian = addSupplier(QStringLiteral("Nian"));
    const qint64 bill = storedPurchase(nian, box, 4, 25, 0, 4, QStringLiteral("USD"), 1310);
    state.reload();
    SupplierReturnComposer composer(state, nullptr);
    composer._supplier(fresh(nian));
    composer._purchase(purchase(bill), box.id);
    EXPECT_EQ(composer.returnCurrency(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(composer.returnRate(), 1310);
    composer.setQuantity(0, QStringLiteral("2"));
    composer.setPrice(0, QStringLiteral("30"));
    // Two boxes at the typed 30 dollars make 60, and 60 × 1310 = 78,600 dinars is the base amount
    // that the card and the line's value are compared with.
    EXPECT_DOUBLE_EQ(composer.total(), 60);
    auto *card = composer.findChild<CurrencyAmountCard *>(QStringLiteral("returnCurrencyCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->currency(), QStringLiteral("USD"));
    // The expected text comes from the display function the amount is meant to agree with.
    // Isolating marks are removed on both sides, because only the figure and its currency matter
    // here.
    EXPECT_EQ(format::withoutIsolates(card->amountText()),
              format::withoutIsolates(currency_display::localizedSingleMoney(60 * 1310, QStringLiteral("USD"), state.usdRate,
                                                                              state.tomanPerUsd)));
    auto *value = composer.findChild<QLabel *>(QStringLiteral("returnLineValue"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), format::localizedDualMoney(60 * 1310, state.usdRate, state.language(), state.tomanPerUsd,
                                                        QStringLiteral("\n")));
}

// A new return and the directory start in the language's currency, or in dollars while that one
// has no rate: a return is stored at its currency's rate, and no debt is kept in a currency
// without one, so a Turkish shop without a lira rate would see every supplier clear in lira.
TEST_F(SupplierPagesTest, TheReturnAndTheDirectoryStartInACurrencyWithARate)
{
    using namespace starting_shops;
    for (const Start &c : starts) {
        SCOPED_TRACE(c.shop.name);
        // The shop has to be applied before the screens are built, since each is asked for its
        // starting currency straight after its construction.
        Opened opened(state, c.shop);
        SupplierReturnComposer composer(state, nullptr);
        EXPECT_EQ(composer.returnCurrency(), c.currency);
        // The directory is tried in both of its modes, the whole list and the debts only, as both
        // must start in the same currency.
        for (const bool debtsOnly : {false, true}) {
            SuppliersScreen directory(state, debtsOnly);
            EXPECT_EQ(directory._currencyView(), c.currency);
        }
    }
}

// Sells one box on credit for 100, collects 60 of it and then voids the invoice. The collection
// alone would leave the customer with a credit of 60, so the statement has to drop it together
// with the invoice.
TEST_F(SupplierPagesTest, TheCustomerStatementLeavesOutCollectionsOfAVoidedInvoice)
{
    Customer dara;
    dara.name = QStringLiteral("Dara");
    dara.id = db().addCustomer(dara);
    // The box has no stock at this point. Stock and sale price are written straight into the
    // table, so that the sale needs no purchase and no supplier.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 10, sale_price = 100 WHERE id = ?"), {*box.id});
    InvoiceInput input;
    input.invoiceNumber = QStringLiteral("INV-V-1");
    SaleItem line;
    line.product = product(*box.id);
    line.qty = 1;
    line.unitPrice = 100;
    input.items = {line};
    input.paid = 0;
    input.paymentMethod = QStringLiteral("Credit");
    input.customer = dara;
    const qint64 invoiceId = db().createInvoice(input);
    // The reload brings the new invoice into the state's list, from which the payment below takes
    // it.
    state.reload();
    db().recordPayment(60, QDateTime(QDate(2026, 3, 20), QTime(11, 0)), state.invoices.first(), QStringLiteral("Cash"), wallet(QStringLiteral("IQD")));
    db().adminVoidInvoice(invoiceId, QStringLiteral("mistake"), {});
    state.reload();
    PartyVizivorOtatementScreen screen(dara, std::nullopt, state);
    EXPECT_TRUE(screen._entries().isEmpty());
}

TEST_F(SupplierPagesTest, DirectoryReadsInEveryLanguageAndTheme)
{
    seedForScreenChecks();
    // The page is handed over as a factory and not as a finished widget, so that it can be built
    // after a language and theme have been set. The labels are then made in the language under
    // test.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("suppliers"),
                                           [&] { return std::make_unique<SuppliersScreen>(state, false); }, checkOptions());
}

TEST_F(SupplierPagesTest, DebtsReadInEveryLanguageAndTheme)
{
    seedForScreenChecks();
    screenChecks::expectReadableEverywhere(state, QStringLiteral("supplier_debts"),
                                           [&] { return std::make_unique<SuppliersScreen>(state, true); }, checkOptions());
}

// A dollar return in Persian: the debt it lowers and the refund each carry their sign inside the
// amount's own run, so that the sign stays beside the figure and not beside the currency word.
TEST_F(SupplierPagesTest, AReturnRowKeepsEachSignBesideItsFigure)
{
    registerOwner();
    // The language is kept both in the state and in the translator, so both are set here and both
    // are put back at the end.
    state.setAppLanguage(QStringLiteral("fa"));
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    const Supplier pars = addSupplier(QStringLiteral("Pars"));
    // The bill is 20 × 12 = 240 dollars on credit. Returning two boxes lowers the debt by 24.00,
    // and with nothing paid there is nothing to refund, so the refund reads 0.00.
    const qint64 bill = storedPurchase(pars, box, 20, 12, 0, 2, QStringLiteral("USD"), 1310);
    state.reload();
    SupplierReturnComposer composer(state, nullptr);
    composer._supplier(fresh(pars));
    composer._purchase(purchase(bill), box.id);
    ASSERT_EQ(composer.lines().size(), 1);
    composer.setQuantity(0, QStringLiteral("2"));
    composer._save();
    ASSERT_EQ(composer.result(), QDialog::Accepted) << messageOf(&composer).toStdString();

    SupplierReturnsScreen page(state);
    page.setLayoutDirection(Qt::RightToLeft);
    page.resize(1000, 900);
    page.show();
    QApplication::processEvents();
    auto *subtitle = page.findChild<QLabel *>(QStringLiteral("returnSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    const QString dollars = QStringLiteral(" ") + format::currencyCompactLabel(QStringLiteral("USD"), QStringLiteral("fa"));
    // Rebuilds the amount as the page writes it, with the figure and the currency word in one
    // left-to-right run. The sign is then put in by the same formatting function that the expected
    // line calls for.
    const auto amount = [&](const char *figure) { return purchasing_kit::ltr(QString::fromLatin1(figure) + dollars); };
    for (const QString &wanted : {QStringLiteral("• بدهی ") + format::signedAmount(QStringLiteral("-"), amount("24.00")),
                                  QStringLiteral("بازپرداخت ") + format::signedAmount(QStringLiteral("+"), amount("0.00"))})
        EXPECT_TRUE(subtitle->text().contains(wanted)) << subtitle->text().toStdString();
    // Read without its marks the line still says what it said.
    EXPECT_TRUE(format::withoutIsolates(subtitle->text()).contains(QStringLiteral("• بدهی -24.00") + dollars))
        << subtitle->text().toStdString();
    state.setAppLanguage(QStringLiteral("ku"));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST_F(SupplierPagesTest, ReceiptRegisterReadsInEveryLanguageAndTheme)
{
    seedForScreenChecks();
    screenChecks::expectReadableEverywhere(state, QStringLiteral("supplier_receipts"),
                                           [&] { return std::make_unique<SupplierInvoicesScreen>(state); }, checkOptions());
}

// The returns page's header button stands beside its title from 580 wide and under it across the
// header when narrower; the metric tiles stand four a row from 760, two below, as the width changes.
TEST_F(SupplierPagesTest, TheReturnsHeaderAndTilesFollowTheWidth)
{
    SupplierReturnsScreen page(state);
    page.resize(1000, 900);
    page.show();
    QApplication::processEvents();
    // Resizes the page by the width the inner widget still lacks. The inner width need not follow
    // the page's one for one, so it tries up to four times and then insists on the exact width, as
    // the cases below sit right on a limit.
    const auto widen = [&page](QWidget *inner, int width) {
        for (int attempt = 0; attempt < 4 && inner->width() != width; ++attempt) {
            page.resize(page.width() + width - inner->width(), 900);
            QApplication::processEvents();
        }
        ASSERT_EQ(inner->width(), width);
    };
    QWidget *header = page.findChild<QWidget *>(QStringLiteral("returnsHeader"));
    auto *create = page.findChild<QPushButton *>(QStringLiteral("newReturnButton"));
    ASSERT_TRUE(header && create);
    // 580 and 579 stand on the two sides of the limit. Going on to 900 shows that the button also
    // moves back up when the header widens again.
    for (const auto &[width, beside] : {std::pair{580, true}, std::pair{579, false}, std::pair{900, true}}) {
        SCOPED_TRACE(width);
        widen(header, width);
        // The first label directly under the header is taken as the title. The button counts as
        // beside it when its top lies above the title's bottom edge.
        const int titleBottom = header->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).first()->geometry().bottom();
        EXPECT_EQ(create->y() < titleBottom, beside);
        // Under the title the button is stretched across the header. Three quarters of the width
        // is asked for, which leaves room for margins.
        if (!beside) {
            EXPECT_GT(create->width(), width * 3 / 4);
        }
    }
    QWidget *metrics = page.findChild<QWidget *>(QStringLiteral("returnsMetrics"));
    ASSERT_NE(metrics, nullptr);
    for (const auto &[width, columns] : {std::pair{760, 4}, std::pair{759, 2}, std::pair{1100, 4}}) {
        SCOPED_TRACE(width);
        widen(metrics, width);
        // Tiles in the same column share their left edge, so the number of different left edges is
        // the number of columns. Hidden tiles are left out, as their position says nothing.
        QSet<int> lefts;
        for (QWidget *tile : metrics->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (tile->isVisible())
                lefts << tile->x();
        EXPECT_EQ(lefts.size(), columns);
    }
}

TEST_F(SupplierPagesTest, ReturnsReadInEveryLanguageAndTheme)
{
    seedForScreenChecks();
    screenChecks::expectReadableEverywhere(state, QStringLiteral("supplier_returns"), [&] {
        auto page = std::make_unique<SupplierReturnsScreen>(state);
        // Loads the returns before the page is handed over, so that the seeded return is among the
        // texts being checked.
        page->_reload();
        return page;
    }, checkOptions());
}

TEST_F(SupplierPagesTest, PaymentAndEditorSheetsReadInEveryLanguageAndTheme)
{
    seedForScreenChecks();
    // Copied out of the state, because the state's list may be rebuilt while the factories still
    // use it. Each build fetches the supplier again by way of the fixture.
    const Supplier hawre = state.suppliers.first();
    screenChecks::Options options = checkOptions();
    options.size = QSize(700, 1000);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("supplier_payment_sheet"),
                                           [&] { return std::make_unique<SupplierPaymentSheet>(state, fresh(hawre), std::nullopt, nullptr); }, options);
    options.size = QSize(700, 900);
    // The tax-number caption is written in English in every language.
    options.allowedWords << pageWords::supplierEditor();
    screenChecks::expectReadableEverywhere(state, QStringLiteral("supplier_editor"),
                                           [&] { return std::make_unique<SupplierEditorSheet>(state, fresh(hawre), nullptr); }, options);
}

TEST_F(SupplierPagesTest, ReturnComposerReadsInEveryLanguageAndTheme)
{
    seedForScreenChecks();
    const Supplier hawre = state.suppliers.first();
    screenChecks::Options options = checkOptions();
    options.size = QSize(1000, 1400);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("supplier_return_composer"), [&] {
        auto composer = std::make_unique<SupplierReturnComposer>(state, nullptr);
        composer->_supplier(fresh(hawre));
        // The purchase has to belong to the supplier chosen on the line before. The last one in
        // the state's list is the older of the two seeded bills, which is this supplier's.
        composer->_purchase(state.purchases.last(), box.id);
        return composer;
    }, options);
}

// The composer opens as a whole page: none of the returns page under it (its header, its history
// title) shows around or below it.
TEST_F(SupplierPagesTest, TheReturnComposerCoversTheWholeWindowItOpensOver)
{
    registerOwner();
    addSupplier(QStringLiteral("Azad"));
    state.reload();
    for (const QSize size : {QSize(760, 720), QSize(640, 480)}) {
        SCOPED_TRACE(size.width());
        QWidget window;
        auto *page = new SupplierReturnsScreen(state, &window);
        window.resize(size);
        page->resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Stays empty unless the composer is found, so a composer that did not open fails the
        // comparison below.
        QRect opened;
        // The click below does not return while the composer is open. This timer therefore fires
        // inside the composer's own event loop, notes its place and rejects it, which lets the
        // click return.
        QTimer::singleShot(0, page, [&] {
            if (auto *composer = qobject_cast<SupplierReturnComposer *>(QApplication::activeModalWidget())) {
                // Composer and window are separate top-level widgets, so their corners can be
                // compared only in global coordinates.
                opened = QRect(composer->mapToGlobal(QPoint(0, 0)), composer->size());
                composer->reject();
            }
        });
        page->findChild<QPushButton *>(QStringLiteral("newReturnButton"))->click();
        EXPECT_EQ(opened, QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
    }
}

// The directory's search over names, phones, addresses and the receipts' references and notes, in
// Kurdish, Arabic and Latin letters and digits, typed a character at a time, then cleared.
TEST_F(SupplierPagesTest, DirectorySearchFindsSuppliersAndReceiptsByEveryText)
{
    const Supplier hawre = addSupplier(QStringLiteral("هاوڕێ بازرگانی"), 25000);
    const Supplier noor = addSupplier(QStringLiteral("شركة النور"));
    const Supplier nian = addSupplier(QStringLiteral("Nian Import"));
    // Phones and addresses are changed in the table itself, before the reload that brings them
    // into the state. The first supplier keeps the fixture's phone, which also begins with 0750,
    // so that a search for 0750 finds two suppliers.
    sql::exec(raw(), QStringLiteral("UPDATE suppliers SET phone = '0770 111 2233', address = 'Erbil 60m' WHERE id = ?"),
              {*noor.id});
    sql::exec(raw(), QStringLiteral("UPDATE suppliers SET phone = '0750 999 0001', address = 'Slemani' WHERE id = ?"),
              {*nian.id});
    storedPurchase(hawre, box, 10, 1000, 10000, 2);
    const qint64 tv = storedPurchase(noor, box, 5, 2000, 0, 3);
    sql::exec(raw(), QStringLiteral("UPDATE purchases SET note = 'تەلەفزیۆن 55' WHERE id = ?"), {tv});
    const qint64 dollars = storedPurchase(nian, box, 2, 50, 0, 4, QStringLiteral("USD"), 1310);
    // The reference is made when the purchase is stored, so it is read back here. It is then typed
    // in lower case to show that letter case does not matter.
    const QString reference = purchase(dollars).referenceNo;
    state.reload();
    SuppliersScreen screen(state, false);
    screen.resize(1000, 1300);
    screen.refresh();

    const QString h = hawre.name, o = noor.name, n = nian.name;
    // The two lists are matched by different texts. Searching 0750 or erbil finds suppliers by
    // phone or address but no receipts. Searching 55 finds one supplier by its phone and another
    // by the note on its receipt, while only that noted receipt is listed.
    struct Case
    {
        QString typed;
        QStringList suppliers;
        QStringList receipts; // by supplier, newest first
    };
    // Biggest debt first: Nian's 100 dollars are 131,000 dinars, then Hawre's 25,000 and Noor's 10,000.
    const Case cases[] = {
        {QString(), {n, h, o}, {n, o, h}},
        {QStringLiteral("nian"), {n}, {n}},
        {QStringLiteral("  NIAN "), {n}, {n}},
        {QStringLiteral("0750"), {n, h}, {}},
        {QStringLiteral("نور"), {o}, {o}},
        {QStringLiteral("هاوڕێ"), {h}, {h}},
        {QStringLiteral("55"), {h, o}, {o}},
        {QStringLiteral("erbil"), {o}, {}},
        {reference.toLower(), {n}, {n}},
        {QStringLiteral("zzz"), {}, {}},
        {QString(), {n, h, o}, {n, o, h}},
    };
    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("supplierSearchField"));
    ASSERT_NE(search, nullptr);
    // A character at a time, as typed (the test keyboard types Latin letters only).
    const auto typeOn = [search](const QString &text) {
        // Each longer prefix is set in turn, so a search runs at each step as it would under a
        // user's fingers. What is left on the page must belong to the full text and not to an
        // earlier prefix.
        search->clear();
        for (qsizetype i = 1; i <= text.size(); ++i)
            search->setText(text.left(i));
    };
    for (const Case &c : cases) {
        typeOn(c.typed);
        QStringList suppliers;
        for (const Supplier &s : screen.shownSuppliers())
            suppliers << s.name;
        QStringList receipts;
        for (const PurchaseRecord &p : screen.shownReceipts())
            receipts << p.supplierName;
        // The cases run on one page without a refresh between them. The last case is empty again
        // and must give the same lists as the first, which shows that clearing the search brings
        // everything back.
        EXPECT_EQ(suppliers, c.suppliers) << c.typed.toStdString();
        EXPECT_EQ(receipts, c.receipts) << c.typed.toStdString();
    }

    // A purchase written after a reload is found without another refresh of the page.
    storedPurchase(nian, box, 1, 70, 0, 5, QStringLiteral("USD"), 1310);
    // Only the state is reloaded and the page is not told. The next search has to notice the new
    // list by itself and find this supplier's second receipt.
    state.reload();
    typeOn(QStringLiteral("nian"));
    EXPECT_EQ(screen.shownReceipts().size(), 2);
}

// A long directory lists every supplier, biggest debt first, making the cards as the scroll comes
// near them instead of behind a "show more"; a new search starts again at its first cards.
TEST_F(SupplierPagesTest, LongRegistersShowEveryReceiptAsItIsScrolledTo)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    // Two full pages and five more receipts, so the first batch cannot hold them and the last one
    // is only partly filled.
    const int count = SupplierInvoicesScreen::kPage * 2 + 5;
    // The days run from 1 to 19 and begin again, as the twentieth receipt gets 1 + 19 % 19 = 1, so
    // the date stays within the month however large the page size is.
    for (int i = 0; i < count; ++i)
        storedPurchase(azad, box, 1, 100 + i, 0, 1 + i % 19);
    state.reload();
    SupplierInvoicesScreen reg(state);
    reg.resize(1000, 900);
    reg.show();
    QCoreApplication::processEvents();
    // Counts the cards visible within the register, so a card that exists but is kept hidden does
    // not count as shown.
    const auto shown = [&] {
        int n = 0;
        for (QWidget *card : reg.findChildren<QWidget *>(QStringLiteral("receiptCard")))
            n += card->isVisibleTo(&reg) ? 1 : 0;
        return n;
    };
    // If all cards were there from the start, the scrolling below would prove nothing, so this has
    // to hold first.
    ASSERT_LT(shown(), count);
    // The page may hold more than one scroll area. The one wanted is the one whose content
    // contains a receipt card.
    QScrollArea *area = nullptr;
    for (QScrollArea *candidate : reg.findChildren<QScrollArea *>())
        if (candidate->widget() && candidate->widget()->isAncestorOf(reg.findChild<QWidget *>(QStringLiteral("receiptCard"))))
            area = candidate;
    ASSERT_NE(area, nullptr);
    // Each jump to the end lets further cards be made, which moves the end further down, so the
    // maximum is read again on each turn. The limit of 20 turns makes a page that stops adding
    // cards fail instead of looping for ever.
    for (int turn = 0; turn < 20 && shown() < count; ++turn) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(shown(), count);
}

// The debts grow with each supplier added, so the last one stored owes the most. It must be among
// the first cards, which shows that the order is settled over the whole list before only a part of
// it is made.
TEST_F(SupplierPagesTest, LongDirectoriesAreMadeAsTheyAreScrolledTo)
{
    const int count = SuppliersScreen::kPage * 3 + 5;
    qint64 biggest = 0;
    for (int i = 0; i < count; ++i)
        biggest = *addSupplier(QStringLiteral("Vendor %1").arg(i, 3, 10, QLatin1Char('0')), 1000 * (i + 1)).id;
    state.reload();
    SuppliersScreen screen(state, false);
    screen.resize(1000, 900);
    screen.show();
    QCoreApplication::processEvents();
    // The cards carry their supplier's id as a property, so the test can tell which suppliers are
    // shown as well as how many.
    const auto shownIds = [&] {
        QList<qint64> ids;
        for (QWidget *card : screen.findChildren<QWidget *>(QStringLiteral("supplierCard")))
            if (card->isVisibleTo(&screen))
                ids << card->property("supplierId").toLongLong();
        return ids;
    };
    const QList<qint64> firstCards = shownIds();
    ASSERT_LT(firstCards.size(), count);
    EXPECT_TRUE(firstCards.contains(biggest));
    // There is no button for more cards: scrolling is the only way on.
    EXPECT_EQ(screen.findChild<QPushButton *>(QStringLiteral("showMoreSuppliers")), nullptr);

    QScrollArea *area = nullptr;
    for (QScrollArea *candidate : screen.findChildren<QScrollArea *>())
        if (candidate->widget() && candidate->widget()->isAncestorOf(screen.findChild<QWidget *>(QStringLiteral("supplierCard"))))
            area = candidate;
    ASSERT_NE(area, nullptr);
    // As in the register above, the end moves down as cards are added, and the number of turns is
    // limited so that a stalled list fails.
    for (int turn = 0; turn < 20 && shownIds().size() < count; ++turn) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(shownIds().size(), count);

    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("supplierSearchField"));
    // The numbers are padded to three digits, so this text matches Vendor 000 to Vendor 009, which
    // are ten suppliers.
    search->setText(QStringLiteral("vendor 00"));
    // Cards of the previous list that were given to deleteLater would still be found by
    // findChildren. Sending the deferred deletions now removes them before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownIds().size(), 10);
    // The scroll goes back to the top before the next search. Left near the end, it could call for
    // more cards at once and hide whether the list began again with its first batch.
    area->verticalScrollBar()->setValue(0);
    search->setText(QStringLiteral("vendor"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LT(shownIds().size(), count);
    EXPECT_TRUE(shownIds().contains(biggest));
}

namespace {

// Every text of the labels under a widget, without the marks that keep amounts whole.
QString shownText(QWidget *root)
{
    QStringList all;
    for (QLabel *label : root->findChildren<QLabel *>())
        all << label->text();
    // The separator keeps the end of one label and the start of the next from joining into a
    // figure that neither of them shows.
    QString text = all.join(QLatin1Char('|'));
    for (char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F'})
        text.remove(QChar(mark));
    return text;
}

// Returns null when the supplier has no card. The tests use this to check that a supplier is left
// out of the debts page, so a caller that needs the card must test for null. The supplier must
// have an id.
QWidget *cardOf(QWidget *screen, const Supplier &supplier)
{
    for (QWidget *card : screen->findChildren<QWidget *>(QStringLiteral("supplierCard")))
        if (card->property("supplierId").toLongLong() == *supplier.id)
            return card;
    return nullptr;
}

} // namespace

// The 4 × 50 = 200 dollars owed must appear as 262,000 dinars in the dinar view, on the card, in
// the payable total and in the pay button's state, both in the directory and on the debts page.
TEST_F(SupplierPagesTest, ADebtInAnotherCurrencyIsOwedInEveryViewOfTheDirectory)
{
    const Supplier nian = addSupplier(QStringLiteral("Nian Import"));
    const Supplier hawre = addSupplier(QStringLiteral("Hawre Trading"));
    storedPurchase(nian, box, 4, 50, 0, 4, QStringLiteral("USD"), 1310); // 200 dollars on credit
    state.reload();

    for (const bool debtsOnly : {false, true}) {
        SuppliersScreen screen(state, debtsOnly);
        ASSERT_EQ(screen._currencyView(), QStringLiteral("IQD"));
        EXPECT_NEAR(screen.visibleDebt(nian), 200 * 1310, 1e-6);
        EXPECT_NEAR(screen.visibleDebt(hawre), 0, 1e-9);
        QWidget *card = cardOf(&screen, nian);
        ASSERT_NE(card, nullptr) << debtsOnly;
        EXPECT_TRUE(labelText(card, "supplierDebtLine").contains(GlobalMoneyRuntime::format(200 * 1310, QStringLiteral("IQD"))));
        // The debt is also shown as it stands, in dollars.
        EXPECT_TRUE(labelText(card, "supplierDebtCurrencies").contains(GlobalMoneyRuntime::format(200, QStringLiteral("USD"))));
        EXPECT_TRUE(child<QPushButton>(card, "supplierPayButton")->isEnabled());
        EXPECT_TRUE(shownText(child<QWidget>(&screen, "metricPayable")).contains(GlobalMoneyRuntime::format(200 * 1310, QStringLiteral("IQD"))));
        EXPECT_TRUE(shownText(child<QWidget>(&screen, "metricOwing")).contains(QStringLiteral("1")));
        // The supplier without a debt keeps its card in the directory and has none on the debts
        // page.
        EXPECT_EQ(cardOf(&screen, hawre) == nullptr, debtsOnly);
    }

    // In dollars the dinar bill is told at the dollar's rate and the dollar debt as it stands.
    storedPurchase(nian, box, 1, 131000, 0, 5); // 131,000 dinars on credit
    state.reload();
    SuppliersScreen screen(state, false);
    screen.chooseDisplayCurrency(QStringLiteral("USD"));
    ASSERT_EQ(screen._currencyView(), QStringLiteral("USD"));
    // The dollar debt is added as it stands and only the dinar bill is divided by the view's rate.
    // At a rate of 1310 that makes 200 + 100 = 300 dollars.
    EXPECT_NEAR(screen.visibleDebt(nian), 200 + 131000 / screen.viewRate(), 1e-6);
    EXPECT_TRUE(labelText(cardOf(&screen, nian), "supplierDebtCurrencies").contains(GlobalMoneyRuntime::format(131000, QStringLiteral("IQD"))));
    // Going back to dinars must give 262,000 + 131,000 = 393,000 again, the same as the balance
    // function, so switching the view leaves no rounding behind.
    screen.chooseDisplayCurrency(QStringLiteral("IQD"));
    EXPECT_NEAR(screen.visibleDebt(nian), 200 * 1310 + 131000, 1e-6);
    EXPECT_NEAR(screen.visibleDebt(nian), supplierDebt(state, nian), 1e-6);

    // A later payment in dollars counts among the later payments of the dinar view too.
    DatabaseService::SupplierPaymentInput pay;
    pay.supplier = nian;
    pay.currency = QStringLiteral("USD");
    pay.exchangeRate = 1310;
    pay.amount = 65500; // 50 dollars
    pay.paymentCurrency = QStringLiteral("USD");
    pay.paymentExchangeRate = 1310;
    pay.walletId = wallet(QStringLiteral("USD"));
    db().recordSupplierPayment(pay);
    state.reload();
    // The screen was built before the payment, so it is told to read the reloaded state again.
    screen.refresh();
    EXPECT_TRUE(shownText(child<QWidget>(&screen, "metricPaid")).contains(GlobalMoneyRuntime::format(65500, QStringLiteral("IQD"))));
    // 50 of the 200 dollars are paid, so 150 × 1310 = 196,500 dinars remain, and with the dinar
    // bill 327,500.
    EXPECT_NEAR(screen.visibleDebt(nian), 150 * 1310 + 131000, 1e-6);
}

// A view currency the shop offers but holds no rate for cannot tell other currencies' debts: they
// count nothing there rather than their base figures under that currency's label.
TEST_F(SupplierPagesTest, AViewCurrencyWithoutARateCountsOnlyItsOwnDebts)
{
    const Supplier nian = addSupplier(QStringLiteral("Nian Import"));
    const Supplier hawre = addSupplier(QStringLiteral("Hawre Trading"));
    storedPurchase(nian, box, 4, 50, 0, 4, QStringLiteral("USD"), 1310); // 200 dollars on credit
    storedPurchase(hawre, box, 1, 131000, 0, 5);                          // 131,000 dinars on credit
    state.reload();
    // The euro is among the allowed currencies but missing from the rates, so it can be chosen for
    // the view although no amount can be turned into it.
    GlobalMoneyProfile withEuro;
    withEuro.countryCode = QStringLiteral("DE");
    withEuro.baseCurrency = QStringLiteral("IQD");
    withEuro.allowedCurrencies = {QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR")};
    withEuro.rates = {{QStringLiteral("USD"), 1310.0}};
    GlobalMoneyRuntime::configure(withEuro);

    for (const bool debtsOnly : {false, true}) {
        SCOPED_TRACE(debtsOnly);
        SuppliersScreen screen(state, debtsOnly);
        screen.chooseDisplayCurrency(QStringLiteral("EUR"));
        ASSERT_EQ(screen._currencyView(), QStringLiteral("EUR"));
        // A rate of 0 is how the page tells that it holds none. Dividing by it is avoided by
        // counting debts in other currencies as nothing.
        EXPECT_DOUBLE_EQ(screen.viewRate(), 0);
        EXPECT_NEAR(screen.visibleDebt(nian), 0, 1e-9);
        EXPECT_NEAR(screen.visibleDebt(hawre), 0, 1e-9);
        EXPECT_FALSE(shownText(child<QWidget>(&screen, "metricPayable")).contains(QStringLiteral("131")));
        // With nothing counted in euros, neither supplier has a debt to show, so the debts page
        // drops both cards while the directory keeps them.
        EXPECT_EQ(cardOf(&screen, nian) == nullptr, debtsOnly);
        EXPECT_EQ(cardOf(&screen, hawre) == nullptr, debtsOnly);
        if (!debtsOnly)
            EXPECT_FALSE(labelText(cardOf(&screen, hawre), "supplierPurchaseLine").contains(QStringLiteral("131")));
        // A currency with a rate still tells every debt.
        screen.chooseDisplayCurrency(QStringLiteral("USD"));
        // The same screen tells the debts again once a currency with a rate is chosen: 131,000 /
        // 1310 = 100 dollars.
        EXPECT_NEAR(screen.visibleDebt(hawre), 100, 1e-6);
    }
    GlobalMoneyRuntime::resetForTesting();
}

// The supplier owes 100,000 dinars and 200 dollars, and 50 dollars are paid on the dollar bill.
// Adding the dinars in at 1310 would put about 76 dollars too much on the voucher.
TEST_F(SupplierPagesTest, AVoucherOfASupplierOwedInTwoCurrenciesPrintsTheDebtOfItsOwnCurrency)
{
    const Supplier rebwar = addSupplier(QStringLiteral("Rebwar"), 100000); // 100,000 dinars owed from before
    const qint64 bill = storedPurchase(rebwar, box, 4, 50, 0, 4, QStringLiteral("USD"), 1310); // 200 dollars
    DatabaseService::SupplierPaymentInput pay;
    pay.supplier = rebwar;
    pay.currency = QStringLiteral("USD");
    pay.exchangeRate = 1310;
    pay.amount = 65500; // 50 dollars
    pay.paymentCurrency = QStringLiteral("USD");
    pay.paymentExchangeRate = 1310;
    pay.walletId = wallet(QStringLiteral("USD"));
    pay.purchaseId = bill;
    db().recordSupplierPayment(pay);
    state.reload();

    const PaymentGroup group = paymentGroups(paymentsOf(rebwar)).first();
    // The figures come from the stored group and the reloaded state, which already holds the
    // payment. The balance after it is therefore what is owed now, and the balance before it has
    // the 50 dollars added back.
    const VoucherFigures figures = voucherFigures(state, fresh(rebwar), group);
    EXPECT_EQ(figures.currency, QStringLiteral("USD"));
    EXPECT_NEAR(figures.amount, 50, 1e-9);
    // The dollars owed before and after; the dinar debt is not turned into dollars.
    EXPECT_NEAR(figures.balanceBefore, 200, 1e-9);
    EXPECT_NEAR(figures.balanceAfter, 150, 1e-9);
    // A reprint after the dollar's rate moved reads the same.
    state.usdRate = 1500;
    // A voucher that used the new rate of 1500 would read the 65,500 base dinars as about 43.67
    // dollars, and the balances of 200 and 150 would no longer hold.
    const VoucherFigures later = voucherFigures(state, fresh(rebwar), group);
    EXPECT_NEAR(later.balanceBefore, 200, 1e-9);
    EXPECT_NEAR(later.balanceAfter, 150, 1e-9);
}

// The amount field names the currency the payment is made in, and follows a change of it.
TEST_F(SupplierPagesTest, ThePaymentAmountNamesThePaymentCurrency)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    storedPurchase(azad, box, 10, 4000, 0, 2);
    state.reload();
    SupplierPaymentSheet sheet(state, fresh(azad), std::nullopt, nullptr);
    // Reads the label again on each call, so the second check sees the text as it is after the
    // currency has changed.
    const auto suffix = [&sheet] { return format::withoutIsolates(labelText(&sheet, "paymentAmountFieldSuffix")); };
    EXPECT_EQ(suffix(), format::currencyCompactLabel(QStringLiteral("IQD")));
    sheet._selectPaymentCurrency(QStringLiteral("USD"));
    EXPECT_EQ(suffix(), format::currencyCompactLabel(QStringLiteral("USD")));
}

// While the payment is recorded and its voucher made, the save button says so; a refused payment
// gives the button its own words back.
TEST_F(SupplierPagesTest, TheSaveButtonSaysThePaymentIsBeingRecorded)
{
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    storedPurchase(azad, box, 10, 4000, 0, 2);
    state.reload();
    SupplierPaymentSheet sheet(state, fresh(azad), std::nullopt, nullptr);
    QString whileSaving;
    // The button carries these words only during the save, and the save does not return until it
    // is over. The preview runs within it, so the text is read from there.
    presenter.onPreview = [&] { whileSaving = child<QPushButton>(&sheet, "savePaymentButton")->text(); };
    type(&sheet, "paymentAmountField", QStringLiteral("10,000"));
    sheet._save();
    // Cleared after the save because the lambda refers to local variables of this test.
    presenter.onPreview = nullptr;
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(whileSaving, QStringLiteral("پارەدان تۆمار دەکرێت..."));
}

// A purchase tile of a supplier named in Latin letters reads right to left on an Arabic page, so
// each label stands beside its own amount.
TEST_F(SupplierPagesTest, APurchaseLineOfALatinNamedSupplierReadsInThePagesDirection)
{
    const Supplier gulf = addSupplier(QStringLiteral("Gulf Grain Co"));
    storedPurchase(gulf, box, 10, 4000, 15000, 2);
    state.reload();
    // Language and theme are set before the page is built, since the line's text is put together
    // with its direction marks when the tile is made.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ar"), QStringLiteral("light"));
    SuppliersScreen screen(state, false);
    screen.resize(1100, 900);
    screen.show();
    QApplication::processEvents();
    auto *detail = screen.findChild<QLabel *>(QStringLiteral("purchaseTileDetail"));
    ASSERT_NE(detail, nullptr);
    // U+2067 opens a right-to-left isolate. Without it the direction of the line would be taken
    // from its first strong letter, and a Latin name could turn the whole line left to right.
    EXPECT_TRUE(detail->text().startsWith(QChar(0x2067))) << detail->text().toStdString();
    EXPECT_TRUE(detail->text().contains(QStringLiteral("Gulf Grain Co")));
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The name, the figures and the receipt number of a supplier named in Latin letters stand on the
// side the page reads from: on the right in Kurdish and Arabic, on the left in English.
TEST_F(SupplierPagesTest, ALatinNamedSupplierStandsOnThePagesReadingSide)
{
    const Supplier gulf = addSupplier(QStringLiteral("Gulf Grain Co"), 25000);
    storedPurchase(gulf, box, 10, 4000, 15000, 2);
    state.reload();
    // The same supplier is shown in two languages read from the right and one read from the left,
    // so an alignment that suits only one side fails in one of them.
    for (const auto &[language, fromRight] : {std::pair{"ku", true}, std::pair{"ar", true}, std::pair{"en", false}}) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        SuppliersScreen screen(state, false);
        screen.resize(1100, 900);
        screen.show();
        QApplication::processEvents();
        auto *card = screen.findChild<QWidget *>(QStringLiteral("supplierCard"));
        ASSERT_NE(card, nullptr);
        auto *tile = screen.findChild<QWidget *>(QStringLiteral("purchaseDebtTile"));
        ASSERT_NE(tile, nullptr);
        QList<QLabel *> lines{card->findChild<QLabel *>(QStringLiteral("supplierName")),
                              card->findChild<QLabel *>(QStringLiteral("supplierDebtLine"))};
        // The receipt number is found by the PUR in its text. Together with the name and the debt
        // line that must make exactly three labels, so a number that is missing or shown twice is
        // caught.
        for (QLabel *label : tile->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("PUR")))
                lines << label;
        ASSERT_EQ(lines.size(), 3) << language;
        for (QLabel *label : lines) {
            ASSERT_NE(label, nullptr) << language;
            // Judged by the columns that were really painted and not by the label's alignment
            // setting, because the direction of the text can move a line to the other side in
            // spite of that setting.
            const auto [first, last] = screenChecks::inkedColumns(label);
            ASSERT_LT(first, last) << language << " " << label->text().toStdString();
            // A short line in a wide label: its ink keeps to one end.
            if (fromRight)
                EXPECT_GT(first, label->width() / 3) << language << " " << label->text().toStdString();
            else
                EXPECT_LT(last, label->width() * 2 / 3) << language << " " << label->text().toStdString();
        }
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// A supplier's card counts its purchases as a count reads: one purchase, two purchases.
TEST_F(SupplierPagesTest, TheCardCountsThePurchasesAsTheLanguageCounts)
{
    const Supplier gulf = addSupplier(QStringLiteral("Gulf Grain Co"), 0);
    // Purchases are only ever added, so the two cases with one purchase have to stand before the
    // one with two.
    const struct
    {
        const char *language, *starts;
    } cases[] = {{"en", "1 purchase • total purchases: "}, {"tr", "1 alış • toplam alış: "}, {"en", "2 purchases • total purchases: "}};
    int stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.starts);
        // The expected text begins with its count, so its first character tells how many purchases
        // to have. This holds for counts of one digit.
        const int wanted = QString::fromUtf8(c.starts).left(1).toInt();
        // The counter outlives the cases, so only the missing purchases are stored: one for the
        // first case, none for the second and one more for the third.
        for (; stored < wanted; ++stored)
            storedPurchase(gulf, box, 10, 4000, 15000, 2);
        state.reload();
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QStringLiteral("light"));
        SuppliersScreen screen(state, false);
        auto *line = screen.findChild<QLabel *>(QStringLiteral("supplierPurchaseLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(format::withoutIsolates(line->text()).startsWith(QString::fromUtf8(c.starts)))
            << format::withoutIsolates(line->text()).toStdString();
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// 7,500 IQD owed is 5.725… dollars, offered as 5.73 when the owner pays in dollars: paying what
// the sheet offers settles the debt; a smaller amount stays a part payment.
TEST_F(SupplierPagesTest, PayingTheOfferedRoundedDollarAmountSettlesADinarDebt)
{
    state.usdRate = 1310;
    // 5.73 × 1310 = 7,506.3, which is above the 7,500 owed. Paying the offered amount must still
    // be accepted and store exactly the 7,500. The typed 5 stores 5 × 1310 = 6,550 and leaves 950
    // owed.
    const struct {
        const char *typed;
        double stored;
    } cases[] = {{nullptr, 7500}, {"5", 6550}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "offered");
        // Each case gets a supplier of its own, so the payment of the first cannot change what the
        // second is offered.
        const Supplier supplier = addSupplier(QStringLiteral("Dara %1").arg(++n), 7500);
        state.reload();
        // Set again after the reload, so that the sheet works with 1310 whatever the reload put
        // there.
        state.usdRate = 1310;
        SupplierPaymentSheet sheet(state, fresh(supplier), std::nullopt, nullptr);
        sheet._selectPaymentCurrency(QStringLiteral("USD"));
        EXPECT_EQ(sheet.findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text(), QStringLiteral("5.73"));
        if (c.typed)
            type(&sheet, "paymentAmountField", QString::fromLatin1(c.typed));
        sheet._save();
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << messageOf(&sheet).toStdString();
        // The rows of the supplier are summed, so the check does not depend on how many rows one
        // payment is split into.
        double stored = 0;
        for (const SupplierPaymentRecord &row : paymentsOf(supplier))
            stored += row.amount;
        EXPECT_NEAR(stored, c.stored, 1e-6);
    }
}

// Where the logical position `at` of a wrapping label's text is drawn, in pixels from the left:
// each paragraph takes its direction from its own text, as such a label lays it out.
static qreal drawnAt(const QLabel *label, int at)
{
    // No line width is set, so the whole text stays on one line and a larger x means further to
    // the right. The index must lie within the label's text.
    QTextLayout layout(label->text(), label->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.lineAt(0).cursorToX(at);
}

// A receipt's line joins the supplier's name (in any script), its phone and the date: the phone
// reads as dialled, and the name comes first on the side the page reads from.
TEST_F(SupplierPagesTest, AReceiptsLineKeepsThePhoneWholeAndTheNameFirst)
{
    const QString name = QStringLiteral("کۆمپانیای ئاسیا");
    const Supplier asia = addSupplier(name);
    storedPurchase(asia, box, 10, 4000, 0, 2);
    state.reload();
    for (const auto &[language, fromRight] : {std::pair{"tr", false}, std::pair{"en", false}, std::pair{"ku", true}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        SupplierInvoicesScreen reg(state);
        reg.resize(1000, 900);
        reg.show();
        QApplication::processEvents();
        // The label is recognised by holding both the last digits of the phone and the supplier's
        // name. It is looked up in a new register for each language.
        QLabel *line = nullptr;
        for (QLabel *label : reg.findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("5566")) && label->text().contains(name))
                line = label;
        ASSERT_NE(line, nullptr);
        const QString text = line->text();
        // The phone is written in groups. In right-to-left text such groups may be placed in
        // reverse order, so the first group must be drawn to the left of the last in each
        // language.
        const qreal dialledFirst = drawnAt(line, int(text.indexOf(QStringLiteral("0750"))));
        const qreal dialledLast = drawnAt(line, int(text.indexOf(QStringLiteral("5566"))));
        EXPECT_LT(dialledFirst, dialledLast) << text.toStdString();
        // The middle of the name is measured, because its ends lie where the direction of the text
        // may change and their position is less certain there.
        const qreal nameAt = drawnAt(line, int(text.indexOf(name) + name.size() / 2));
        if (fromRight)
            EXPECT_GT(nameAt, dialledLast) << text.toStdString();
        else
            EXPECT_LT(nameAt, dialledFirst) << text.toStdString();
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The refund chooser names a built-in wallet in the page's language, its balance and code after it.
TEST_F(SupplierPagesTest, TheRefundWalletChoiceNamesABuiltInWalletInThePagesLanguage)
{
    registerOwner();
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    // With no debt left to lower, the 2 × 1,000 returned below are all refunded, which is what
    // brings the wallet chooser up.
    const qint64 bill = storedPurchase(azad, box, 10, 1000, 10000, 2); // paid in full: a return is refunded
    state.reload();
    const struct {
        const char *language, *name;
    } cases[] = {{"ar", "نقدي • IQD"}, {"en", "Cash • IQD"}, {"tr", "Nakit • IQD"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QStringLiteral("light"));
        SupplierReturnComposer composer(state, nullptr);
        composer.resize(1000, 1400);
        composer.show();
        composer._supplier(fresh(azad));
        composer._purchase(purchase(bill), box.id);
        // The chooser is there only while there is something to refund, so the quantity is set
        // before it is looked for.
        composer.setQuantity(0, QStringLiteral("2"));
        QApplication::processEvents();
        auto *choice = composer.findChild<QComboBox *>(QStringLiteral("refundWalletChoice"));
        ASSERT_NE(choice, nullptr);
        ASSERT_GE(choice->count(), 1);
        // An entry is made of the wallet's name, its balance and the currency code. The built-in
        // name itself holds a bullet and the code, so the start and the end are checked apart and
        // the balance between them is left free.
        const QString item = format::withoutIsolates(choice->itemText(0));
        EXPECT_TRUE(item.startsWith(QString::fromUtf8(c.name) + QStringLiteral(" • "))) << item.toStdString();
        EXPECT_TRUE(item.endsWith(QStringLiteral(" IQD"))) << item.toStdString();
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The register's header holds its buttons beside the titles when it is wide, under its badges when
// it is narrow, and moves them as the window is resized.
TEST_F(SupplierPagesTest, TheRegistersHeaderButtonsStandBesideTheTitlesWhenWide)
{
    SupplierInvoicesScreen reg(state);
    reg.show();
    // The width goes from wide to narrow and back on one register, so the buttons must move both
    // ways and not just start in the right place.
    const std::pair<int, bool> cases[] = {{1100, true}, {600, false}, {900, true}};
    for (const auto &[width, beside] : cases) {
        SCOPED_TRACE(width);
        reg.resize(width, 900);
        // Moving the buttons can call for another layout pass, so the events are processed a few
        // times before positions are read.
        for (int settle = 0; settle < 3; ++settle)
            QApplication::processEvents();
        QWidget *button = child<QWidget>(&reg, "newPurchaseButton");
        QWidget *badgeRow = child<QWidget>(&reg, "receiptCountBadge");
        ASSERT_TRUE(button && badgeRow);
        // The buttons and the badges may have different parents, so both are mapped to the
        // register. Buttons beside the titles stand higher than the badges, and moved ones stand
        // lower.
        EXPECT_EQ(button->mapTo(&reg, QPoint(0, 0)).y() < badgeRow->mapTo(&reg, QPoint(0, 0)).y(), beside);
    }
}

// The register is made before the window gives it its width: its metric tiles stand four to a row
// from 1012 wide, two from 592 and one below, at whatever width it is shown at afterwards.
TEST_F(SupplierPagesTest, TheRegistersMetricTilesFollowTheWidthItIsShownAt)
{
    storedPurchase(addSupplier(QStringLiteral("Azad")), box, 10, 4000, 0, 2);
    state.reload();
    SupplierInvoicesScreen reg(state);
    reg.show();
    QApplication::processEvents();
    // Tiles in one row share their top edge, so the number of different tops among the three tiles
    // is the number of rows. Positions are mapped to the register so that they can be compared.
    const auto rows = [&reg] {
        QSet<int> tops;
        for (const char *name : {"metricPurchased", "metricPaid", "metricDue"})
            if (QWidget *tile = reg.findChild<QWidget *>(QString::fromLatin1(name)))
                tops << tile->mapTo(&reg, QPoint(0, 0)).y();
        return int(tops.size());
    };
    // Three tiles fill one row when four fit, two rows when two fit and three rows when one fits.
    // The last width, 1012, is the exact limit for four and is reached from a narrower width.
    const struct {
        int width, rows;
    } cases[] = {{1100, 1}, {700, 2}, {500, 3}, {1012, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        reg.resize(c.width, 900);
        QApplication::processEvents();
        EXPECT_EQ(rows(), c.rows);
    }
}

// The full view of a receipt rises from the window's bottom to 84 % of it and is dragged by its top
// between 56 % and 96 %. Its amount tiles follow the sheet's own width, not the register's, and its
// buttons go on to a second line when the sheet is narrow.
TEST_F(SupplierPagesTest, TheReceiptSheetRisesFromTheBottomAndLaysOutAtItsOwnWidth)
{
    storedPurchase(addSupplier(QStringLiteral("Azad")), box, 10, 4000, 0, 2);
    state.reload();
    // In the first case the register is 480 wide inside a window of 760. The tiles must still
    // stand in one row, which shows that the sheet measures itself and not the register. In the
    // second both are 420 and things have to wrap.
    const struct {
        int window, page;
        bool tilesInARow, buttonsOnOneLine; // the buttons fit on one line when their words are short
    } cases[] = {{760, 480, true, true}, {420, 420, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        QWidget window;
        window.resize(c.window, 560);
        auto *reg = new SupplierInvoicesScreen(state, &window);
        reg->setGeometry(0, 0, c.page, 560);
        window.show();
        QApplication::processEvents();
        bool seen = false;
        // The call that opens the sheet does not return until the sheet is closed, so the checks
        // run from this timer inside the sheet's event loop. The flag set here tells the outer
        // test that they were reached.
        QTimer::singleShot(0, [&] {
            auto *sheet = qobject_cast<BottomSheet *>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            ASSERT_EQ(sheet->objectName(), QStringLiteral("receiptDetailsSheet"));
            EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft) << "a Kurdish page";
            seen = true;
            QApplication::processEvents();
            auto *panel = sheet->findChild<QFrame *>(QStringLiteral("sheetPanel"));
            ASSERT_NE(panel, nullptr);
            EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.84);
            // The sheet widget is the full area and the panel its visible part, so the panel takes
            // 84 % of the sheet's height, rounded down, and its bottom edge lies on the sheet's.
            EXPECT_EQ(panel->height(), int(sheet->height() * 0.84));
            EXPECT_EQ(panel->geometry().bottom(), sheet->rect().bottom());

            const auto top = [sheet](const char *name) {
                QWidget *part = sheet->findChild<QWidget *>(QString::fromLatin1(name));
                return part ? part->mapTo(sheet, QPoint(0, 0)).y() : -1;
            };
            // Tiles in one row have the same top, so the set then holds a single value.
            const QSet<int> tileTops{top("detailsTotal"), top("detailsPaid"), top("detailsDue")};
            EXPECT_EQ(tileTops.size() == 1, c.tilesInARow);
            QWidget *actions = sheet->findChild<QWidget *>(QStringLiteral("detailsActions"));
            ASSERT_NE(actions, nullptr);
            // Starts one gap below zero because n buttons have n − 1 gaps between them. Three
            // buttons of 100 give −8 + 3 × 108 = 316, which is 300 and two gaps.
            int needed = -8; // the buttons side by side, 8 apart
            for (QPushButton *button : actions->findChildren<QPushButton *>()) {
                needed += button->width() + 8;
                EXPECT_TRUE(actions->rect().contains(button->geometry())) << button->objectName().toStdString();
            }
            // Middles are compared and not tops, with one pixel allowed, so buttons of slightly
            // different height still count as standing on one line.
            const auto middle = [sheet](const char *name) {
                QWidget *part = sheet->findChild<QWidget *>(QString::fromLatin1(name));
                return part ? part->mapTo(sheet, QPoint(0, part->height() / 2)).y() : -1;
            };
            const bool oneLine = std::abs(middle("detailsPdfButton") - middle("detailsDeleteButton")) <= 1;
            // Whether the buttons fit depends on the font, so the expectation is worked out from
            // their real widths. Only the narrow case has a fixed answer.
            EXPECT_EQ(oneLine, needed <= actions->width());
            if (!c.buttonsOnOneLine)
                EXPECT_FALSE(oneLine);

            // Sends press, move and release straight to the panel, grabbing it 10 pixels below its
            // top edge in the middle. A negative distance drags upwards. The global positions are
            // given as well, since the panel itself moves under the pointer.
            const auto drag = [&](int by) {
                const QPoint at(panel->width() / 2, 10);
                const QPointF from = panel->mapToGlobal(QPointF(at));
                const QPointF to = from + QPointF(0, by);
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), from, Qt::LeftButton, Qt::LeftButton, {});
                QApplication::sendEvent(panel, &press);
                QMouseEvent move(QEvent::MouseMove, QPointF(at) + QPointF(0, by), to, Qt::NoButton, Qt::LeftButton, {});
                QApplication::sendEvent(panel, &move);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at) + QPointF(0, by), to, Qt::LeftButton,
                                    Qt::NoButton, {});
                QApplication::sendEvent(panel, &release);
                QApplication::processEvents();
            };
            // Dragging up by the whole height would go past the top, so the share stops at its
            // upper limit of 0.96.
            drag(-sheet->height());
            EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.96);
            // From 0.96 a drag down by 0.42 of the height would reach 0.54, which is below the
            // lower limit, so the share stops at 0.56 and the sheet stays open.
            drag(int(sheet->height() * 0.42));
            EXPECT_DOUBLE_EQ(sheet->heightShare(), 0.56);
            EXPECT_TRUE(sheet->isVisible());
            // Closes the sheet so that the call which opened it returns and the next case can
            // begin.
            sheet->reject();
        });
        reg->_open(state.purchases.first());
        EXPECT_TRUE(seen);
    }
}
