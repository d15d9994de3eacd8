/*
 * Drives the payments page and its payment sheet through real widget events, over a database that
 * each test fills first. A test makes credit sales, reloads the shared state, builds the page,
 * registers a handler for the next modal dialog and then clicks the button that opens it. The
 * handler has to be registered before that click, because it works the sheet while the sheet is
 * open; what it saw is kept in locals and checked after the click returns. Results are then read
 * from three places: the stored payments, the labels on the page and the documents handed to the
 * PDF presenter. The clock rests at 5 March 2026, 10:00, and the day filter and the dates of the
 * sales are measured against it.
 */
#include "app/navigator.h"
#include "platform/pdf_presenter.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/access/access_kit.h"
#include "screens/payments/payment_editor_sheet.h"
#include "screens/payments/payments_screen.h"
#include "services/database/sql.h"
#include "support/screen_checks.h"
#include "support/access_screen_fixture.h"
#include "support/fixed_clock.h"
#include "widgets/full_page.h"
#include "widgets/lazy_rows.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace {

// Records what reaches the platform; the language sheet answers English.
class RecordingPresenter : public PdfPresenter
{
public:
    // The fields stand in the order title, file name, bytes, while preview() takes the bytes
    // first. The braces in preview() fill them by position, so a change of order here has to be
    // made there too.
    struct Shown
    {
        QString title, fileName;
        QByteArray bytes;
    };
    // Grows only when a preview succeeds, so its size is the number of documents that got through.
    QList<Shown> shown;
    // When set, the platform refuses the document with this text of its own.
    QString refusal;
    void preview(QObject *, const QByteArray &bytes, const QString &title, const QString &fileName) override
    {
        // Throws before the append, so a refused document leaves no entry in the list.
        if (!refusal.isEmpty())
            throw FileSystemError(refusal);
        shown.append({title, fileName, bytes});
    }
    // Sharing and printing leave no trace here; a test that needs to see them has to record them
    // first.
    void share(const QByteArray &, const QString &) override { }
    void print(const QByteArray &, const QString &) override { }
    // Answers without looking at the languages offered, which is why the voucher's title is
    // expected in English even while the page itself is in Kurdish.
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        return QStringLiteral("en");
    }
};

// The screen is declared last and so destroyed first among the members, while the customer, the
// presenter, the clock and the state of the base fixture are still alive. Keep new members that
// the screen depends on above it.
class PaymentsScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    PaymentsScreenTest()
    {
        PdfPresenter::install(&presenter);
        // With 1,000 in stock and one piece per sale, no test comes near running out.
        sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES ('Cable', 'C-1', 10, 5, 1000)"));
        // Reads the row back by its new id, so the product carries the database's own id and
        // defaults. The id must be taken before anything else is inserted on this connection.
        product = Product::fromMap(sql::selectOne(raw(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {sql::lastInsertId(raw())}));
        Customer shvan;
        shvan.name = QStringLiteral("Shvan");
        shvan.phone = QStringLiteral("0750 111");
        // The returned id is kept on the customer, since the sales and the rows inserted by hand
        // both refer to it.
        shvan.id = db().addCustomer(shvan);
        customer = shvan;
    }
    // The destructor body runs before the members go, so the presenter is taken out of the
    // platform while it still exists.
    ~PaymentsScreenTest() override { PdfPresenter::install(nullptr); }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }

    // A credit sale of the amount (base currency) on the given day of March.
    qint64 creditSale(double amount, int day, const QString &currency = QStringLiteral("IQD"), double rate = 1,
                      bool withCustomer = true)
    {
        // emplace() destroys the clock in force before it builds the next one, so two fixed clocks
        // are not alive together. The sale is made at 09:00 on its own day, and the clock then
        // goes back to 5 March, so the days passed in should lie before that.
        clock.emplace(QDateTime(QDate(2026, 3, day), QTime(9, 0)));
        InvoiceInput input;
        // Numbers run INV-T-1, INV-T-2 and so on within a test, so sorting by number gives the
        // order of sale while there are fewer than ten.
        input.invoiceNumber = QStringLiteral("INV-T-%1").arg(++counter);
        SaleItem line;
        line.product = product;
        line.qty = 1;
        // The price is in base money even for a dollar sale: 16,375 at a rate of 1,310 is an
        // invoice of 12.5 dollars.
        line.unitPrice = amount;
        input.items = {line};
        // Nothing is paid at the sale, so the whole amount is open for the page to collect.
        input.paid = 0;
        input.paymentMethod = QStringLiteral("Credit");
        input.currency = currency;
        input.exchangeRate = rate;
        if (withCustomer)
            input.customer = customer;
        const qint64 id = db().createInvoice(input);
        clock.emplace(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        return id;
    }
    void openScreen()
    {
        // Sales and raw SQL go straight to the database, so the state is read again before the
        // page is built from it. On a second call the new page is built while the former one still
        // exists, and the assignment then destroys the former.
        state.reload();
        screen = std::make_unique<PaymentsScreen>(state, [this] { ++backs; });
        screen->resize(900, 1000);
        screen->show();
        QApplication::processEvents();
    }
    QString labelText(const char *name) const
    {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label gives a text that no test expects, so the comparison fails with a
        // readable message instead of crashing on a null pointer.
        return label ? label->text() : QStringLiteral("<none>");
    }
    QList<PaymentRecord> storedPayments() { return db().getPayments(); }
    static void typeAmount(QWidget *sheet, const QString &amount)
    {
        auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"));
        // Empties the field and then types key by key, so the text passes through the field's own
        // key handling as a user's would. The sheet must contain the amount field; it is not
        // checked for null.
        field->selectAll();
        field->del();
        QTest::keyClicks(field, amount);
    }
    static void save(QWidget *sheet)
    {
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("savePaymentButton")), Qt::LeftButton);
    }
    static void clickIn(QWidget *host, const char *name, int index = 0)
    {
        const auto buttons = host->findChildren<QPushButton *>(QString::fromLatin1(name));
        // The index chooses among buttons that share a name, as the cards of a list do. A failed
        // assertion leaves only this helper: the calling test runs on without the click.
        ASSERT_GT(buttons.size(), index) << name;
        QTest::mouseClick(buttons[index], Qt::LeftButton);
    }

    // Optional so that creditSale() can replace it. It is set before the constructor's body runs,
    // so the product and the customer are also created under the fixed time.
    std::optional<FixedClock> clock{std::in_place, QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    RecordingPresenter presenter;
    Product product;
    Customer customer;
    int counter = 0;
    int backs = 0;
    std::unique_ptr<PaymentsScreen> screen;
};

} // namespace

TEST_F(PaymentsScreenTest, WithoutOpenInvoicesTheCreateButtonsAreDisabled)
{
    openScreen();
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("receivePaymentButton"))->isEnabled());
    EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("newVoucherButton"))->isEnabled());
    // The label wraps its numbers in invisible direction marks; they are taken off so that the
    // plain text can be compared.
    EXPECT_EQ(format::withoutIsolates(labelText("outstandingCountLine")), QStringLiteral("0 وەسڵی کراوە • IQD"));
    clickIn(screen.get(), "paymentsBackButton");
    EXPECT_EQ(backs, 1);
}

// The manager centre opens the page on a full page of its own, without a back action.
TEST_F(PaymentsScreenTest, WithoutABackActionTheBackClosesThePageAndTheReportStillOpens)
{
    state.reload();
    // A page standing alone, with no callback and no full page around it, has nothing to go back
    // to, so its button is disabled. It has no parent either and is deleted by hand.
    auto *loose = new PaymentsScreen(state, {});
    loose->show();
    QApplication::processEvents();
    EXPECT_FALSE(loose->findChild<QPushButton *>(QStringLiteral("paymentsBackButton"))->isEnabled());
    delete loose;

    Navigator navigator;
    navigator.resize(900, 1000);
    navigator.show();
    navigator.push(new QLabel(QStringLiteral("centre")));
    auto *payments = new PaymentsScreen(state, {});
    // The guarded pointer turns null once the page is destroyed, which lets the end of the test
    // tell a closed page from one merely hidden.
    QPointer<FullPage> page = new FullPage(QStringLiteral("Payments"), payments);
    navigator.push(page);
    QApplication::processEvents();

    auto *report = payments->findChild<QPushButton *>(QStringLiteral("paymentsReportButton"));
    ASSERT_TRUE(report->isEnabled());
    // Starts false, so the check fails both when no dialog opens and when the payment sheet opens
    // in place of the report's own.
    bool periodSheet = false;
    onNextModal([&](QDialog *dialog) {
        periodSheet = dialog->objectName() != QLatin1String("paymentEditorSheet");
        // Closes the dialog so that the click that opened it can return.
        dialog->reject();
    });
    QTest::mouseClick(report, Qt::LeftButton);
    EXPECT_TRUE(periodSheet);

    auto *back = payments->findChild<QPushButton *>(QStringLiteral("paymentsBackButton"));
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QApplication::processEvents();
    // Outside a running event loop processEvents() leaves deleteLater() requests waiting, so they
    // are delivered explicitly before the pointer is checked. The one page left on the navigator
    // is the "centre" label.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator.count(), 1);
    EXPECT_TRUE(page.isNull());
}

TEST_F(PaymentsScreenTest, WhatCustomersStillOweReadsInOrange)
{
    creditSale(60000, 1);
    openScreen();
    for (const char *name : {"outstandingTotal", "outstandingDue"}) {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        // Compares the colour the label carries as a property, so the check does not depend on
        // rendered pixels.
        EXPECT_EQ(label->property("inkHue").value<QColor>(), access_kit::kOrange) << name;
    }
}

TEST_F(PaymentsScreenTest, TheHeroFiguresReadInLargeType)
{
    creditSale(60000, 1);
    openScreen();
    for (const char *name : {"collectedTotal", "outstandingTotal"}) {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        // A font sized in pixels reports -1 here, so this also holds the figures to a size given
        // in points.
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 21) << name;
        EXPECT_TRUE(label->font().bold()) << name;
    }
}

TEST_F(PaymentsScreenTest, CollectingOneInvoiceChecksTheAmountStoresThePaymentAndOpensTheVoucher)
{
    creditSale(60000, 1);
    openScreen();
    EXPECT_EQ(labelText("outstandingTotal"), QStringLiteral("60,000"));
    QString tooMuch, shownAmount;
    bool closed = false;
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<PaymentEditorSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        shownAmount = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
        // The refused amount comes first because a successful save closes the sheet. It is 0.02
        // above the due of 60,000, so even a small excess has to be turned down.
        typeAmount(sheet, QStringLiteral("60,000.02"));
        save(sheet);
        tooMuch = messageOf(sheet);
        typeAmount(sheet, QStringLiteral("25,000"));
        auto *reference = sheet->findChild<QLineEdit *>(QStringLiteral("paymentReferenceField"));
        // The blanks around the text are typed on purpose: the stored reference has to end in
        // "slip 7" without them.
        QTest::keyClicks(reference, QStringLiteral(" slip 7 "));
        save(sheet);
        closed = !sheet->isVisible();
    });
    clickIn(screen.get(), "collectButton");
    EXPECT_EQ(shownAmount, QStringLiteral("60,000"));
    EXPECT_EQ(tooMuch, QStringLiteral("بڕی پارە دەبێت لە 0 زیاتر و لە 60,000 IQD کەمتر یان یەکسان بێت."));
    EXPECT_TRUE(closed);
    const QList<PaymentRecord> payments = storedPayments();
    ASSERT_EQ(payments.size(), 1);
    EXPECT_DOUBLE_EQ(payments[0].amount, 25000);
    const QString reference = payments[0].reference;
    EXPECT_TRUE(reference.endsWith(QStringLiteral(" • slip 7"))) << reference.toStdString();
    // The stored reference is the receipt number, a separator and the typed text. The part before
    // the first separator is therefore the number that must also appear in the PDF's file name.
    const QString receipt = reference.section(QStringLiteral(" • "), 0, 0);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].fileName, QStringLiteral("ZELTO_Cash_Receipt_") + receipt + QStringLiteral(".pdf"));
    EXPECT_EQ(presenter.shown[0].title, QStringLiteral("PDF • Cash Receipt Voucher"));
    EXPECT_TRUE(presenter.shown[0].bytes.startsWith("%PDF"));
    // The page follows the reload.
    EXPECT_EQ(labelText("collectedTotal"), QStringLiteral("25,000"));
    // 60,000 less the 25,000 just collected.
    EXPECT_EQ(labelText("outstandingTotal"), QStringLiteral("35,000"));
}

TEST_F(PaymentsScreenTest, AWholeAccountPaymentIsSpreadOldestFirst)
{
    creditSale(60, 1);
    creditSale(70, 2);
    openScreen();
    QString summary;
    onNextModal([&](QDialog *sheet) {
        // The choice is made before the amount is typed, because changing it refills the amount
        // field.
        clickIn(sheet, "fullAccountChoice");
        summary = sheet->findChild<QLabel *>(QStringLiteral("paymentSummary"))->text();
        typeAmount(sheet, QStringLiteral("100"));
        save(sheet);
    });
    clickIn(screen.get(), "receivePaymentButton");
    // The right-to-left mark keeps the Latin name from turning the Kurdish page's lines around.
    EXPECT_EQ(format::withoutIsolates(summary), QChar(0x200F) + QStringLiteral("Shvan • 2 وەسڵی ماوە\nکۆی قەرز: 130 IQD"));
    EXPECT_TRUE(screenChecks::numbersIsolated(summary));
    QList<PaymentRecord> payments = storedPayments();
    ASSERT_EQ(payments.size(), 2);
    // Sorted by invoice number so that the test does not depend on the order in which payments are
    // returned. Of the 100 paid, the first invoice takes its full 60 and the second the remaining
    // 40 of its 70.
    std::sort(payments.begin(), payments.end(), [](const auto &a, const auto &b) { return a.invoiceNo < b.invoiceNo; });
    EXPECT_DOUBLE_EQ(payments[0].amount, 60);
    EXPECT_DOUBLE_EQ(payments[1].amount, 40);
    // Two payments are stored, one for each invoice, but the customer gets a single voucher.
    EXPECT_EQ(presenter.shown.size(), 1);
}

// A typed part payment stays when the choice already made is tapped again; only a change of the
// choice refills the amount with the new due.
TEST_F(PaymentsScreenTest, TheAmountIsRefilledOnlyWhenTheTargetChoiceChanges)
{
    creditSale(60, 1);
    creditSale(70, 2);
    openScreen();
    // The steps run on one open sheet, each starting from what the last one left. The account's
    // due is 60 + 70 = 130, and going back to the single invoice gives that invoice's 70, not the
    // 25 typed earlier.
    const struct {
        const char *typed;  // typed before the tap, or none
        const char *tapped;
        const char *shown;  // the amount field after the tap
    } steps[] = {
        {"25", "specificInvoiceChoice", "25"},  // the choice already made
        {nullptr, "fullAccountChoice", "130"},  // a change: the whole debt
        {"45", "fullAccountChoice", "45"},
        {nullptr, "specificInvoiceChoice", "70"}, // back to the target invoice's due
        {"10", "specificInvoiceChoice", "10"},
    };
    QStringList shown;
    onNextModal([&](QDialog *sheet) {
        for (const auto &step : steps) {
            if (step.typed)
                typeAmount(sheet, QString::fromLatin1(step.typed));
            clickIn(sheet, step.tapped);
            shown << sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
        }
        // Saved once after all the steps, so the single stored payment must carry the last typed
        // amount, 10.
        save(sheet);
    });
    clickIn(screen.get(), "receivePaymentButton");
    QStringList expected;
    for (const auto &step : steps)
        expected << QString::fromLatin1(step.shown);
    EXPECT_EQ(shown, expected);
    const QList<PaymentRecord> payments = storedPayments();
    ASSERT_EQ(payments.size(), 1);
    EXPECT_DOUBLE_EQ(payments[0].amount, 10);
}

TEST_F(PaymentsScreenTest, AUsdInvoiceIsCollectedInDollarsAndAMissingWalletIsTold)
{
    creditSale(16375, 1, QStringLiteral("USD"), 1310);
    openScreen();
    QString offered, noWallet;
    onNextModal([&](QDialog *sheet) {
        offered = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
        save(sheet);
    });
    clickIn(screen.get(), "collectButton");
    // 16,375 / 1,310 = 12.5 dollars are offered, while the payment is stored in base money as
    // 16,375 with the currency kept beside it.
    EXPECT_EQ(offered, QStringLiteral("12.5"));
    ASSERT_EQ(storedPayments().size(), 1);
    EXPECT_DOUBLE_EQ(storedPayments()[0].amount, 16375);
    EXPECT_EQ(storedPayments()[0].currency, QStringLiteral("USD"));

    creditSale(1310, 2, QStringLiteral("USD"), 1310);
    // The first invoice is settled, so the sale of one dollar is the one left to collect. The
    // wallet is switched off before the reload, and the page already open has to pick up both
    // changes from it.
    sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE currency = 'USD'"));
    state.reload();
    onNextModal([&](QDialog *sheet) {
        save(sheet);
        noWallet = messageOf(sheet);
        // A refused save leaves the sheet open, so it must be closed here for the outer click to
        // return.
        sheet->reject();
    });
    clickIn(screen.get(), "collectButton");
    EXPECT_EQ(noWallet, QStringLiteral("تکایە والێتی وەرگرتن هەڵبژێرە"));
    EXPECT_EQ(storedPayments().size(), 1);
}

TEST_F(PaymentsScreenTest, AStoreRefusalKeepsTheSheetOpenWithTheTypedValues)
{
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    const qint64 id = creditSale(500, 1);
    openScreen();
    QString failure, kept;
    bool open = false;
    onNextModal([&](QDialog *sheet) {
        // Voids the invoice while the sheet is already open. The sheet still holds the old data
        // and lets the amount through, so the refusal comes from the database service.
        sql::exec(raw(), QStringLiteral("UPDATE invoices SET is_voided = 1 WHERE id = ?"), {id});
        typeAmount(sheet, QStringLiteral("200"));
        save(sheet);
        failure = messageOf(sheet);
        kept = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
        open = sheet->isVisible();
        // The saving flag must be down again after a failure, with the sheet still visible and the
        // typed 200 in place.
        EXPECT_FALSE(qobject_cast<PaymentEditorSheet *>(sheet)->saving());
        sheet->reject();
    });
    clickIn(screen.get(), "collectButton");
    EXPECT_EQ(failure, QStringLiteral("Payment could not be recorded: Cannot record a payment against a voided invoice"));
    EXPECT_EQ(kept, QStringLiteral("200"));
    EXPECT_TRUE(open);
    EXPECT_TRUE(storedPayments().isEmpty());
}

TEST_F(PaymentsScreenTest, AFailureAfterThePaymentIsStoredClosesTheSheetAndSaysItWasSaved)
{
    // The reload counts this table's rows; the payment's own write does not touch it.
    const auto reloadFails = [this] { sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away")); };
    const auto reloadMended = [this] { sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates")); };
    // Two failures that come after the payment is stored, each in two languages: the reload of the
    // lists, and the making of the voucher's PDF. The expected texts say that the payment was
    // saved and give only a general system error as the cause.
    const struct
    {
        const char *language;
        bool reloadFailing;
        QString shown;
    } cases[] = {
        {"ku", true,
         QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو: "
                        "هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا")},
        {"ar", true, QStringLiteral("تم الحفظ، لكن تحديث القوائم فشل: حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج")},
        {"ku", false,
         QStringLiteral("پارەدانەکە تۆمار کرا، بەڵام PDF ـی سند دروست نەکرا: "
                        "هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا")},
        {"ar", false, QStringLiteral("تم تسجيل الدفعة، لكن تعذر إنشاء PDF السند: حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج")},
    };
    int day = 0;
    for (const auto &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        state.setAppLanguage(QString::fromLatin1(c.language));
        creditSale(500, ++day);
        openScreen();
        // Exactly one failure is set up in each pass: either the presenter refuses or the table is
        // away. An empty text clears the refusal left by an earlier pass.
        presenter.refusal = c.reloadFailing ? QString() : QStringLiteral("No space left on device");
        const qsizetype before = storedPayments().size();
        bool closed = false;
        QString shown;
        onNextModal([&](QDialog *sheet) {
            typeAmount(sheet, QStringLiteral("200"));
            // The table is taken away only now, after the page and the sheet have been built, so
            // the first thing to miss it is the work started by the save.
            if (c.reloadFailing)
                reloadFails();
            save(sheet);
            closed = !sheet->isVisible();
            // Read from the page and not from the sheet, since the sheet has closed by then.
            shown = messageOf(screen.get());
            if (c.reloadFailing)
                reloadMended(); // the page's own reload after the sheet reads again
        });
        clickIn(screen.get(), "collectButton");
        EXPECT_EQ(shown, c.shown) << c.language;
        // Pieces of the raw causes: the renamed table, the device's refusal and the name of the
        // exception type. None of them may reach the user.
        for (const char *raw : {"exchange_rates", "space", "FileSystem"})
            EXPECT_FALSE(shown.contains(QLatin1String(raw))) << shown.toStdString();
        EXPECT_TRUE(closed);
        // Payments from earlier passes stay in the database, so the count is compared with the one
        // taken just before.
        EXPECT_EQ(storedPayments().size(), before + 1);
    }
}

TEST_F(PaymentsScreenTest, HistoryFiltersAndReprintsAVoucher)
{
    const qint64 first = creditSale(100, 1);
    // The payment is dated one minute before 5 March begins, so the filter for today must leave it
    // out although it is only some ten hours old.
    db().recordPayment(30, QDateTime(QDate(2026, 3, 4), QTime(23, 59)), *[&] {
        // Static so that the record outlives the lambda, whose returned pointer is dereferenced
        // for the call.
        static InvoiceRecord found;
        for (const auto &i : db().getInvoices())
            if (i.id == first)
                found = i;
        return &found;
    }(), QStringLiteral("Card"), std::nullopt);
    openScreen();
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("paymentTile")).size(), 1);
    clickIn(screen.get(), "historyFilter_1");
    EXPECT_EQ(screen->filter(), QStringLiteral("ئەمڕۆ"));
    // Gives the page a chance to redraw its history before the tiles are counted.
    QApplication::processEvents();
    EXPECT_TRUE(screen->findChildren<QWidget *>(QStringLiteral("paymentTile")).isEmpty());
    clickIn(screen.get(), "historyFilter_0");
    QApplication::processEvents();
    clickIn(screen.get(), "paymentPdfButton");
    // The payment was recorded directly and not through the sheet, so the only document shown is
    // the reprint.
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].fileName.startsWith(QStringLiteral("ZELTO_Cash_Receipt_CR-")));
}

// The shell keeps the page built while another is shown: leaving it lets its history filter go.
TEST_F(PaymentsScreenTest, TheHistoryFilterIsAllEachTimeThePageIsOpened)
{
    openScreen();
    clickIn(screen.get(), "historyFilter_2");
    ASSERT_EQ(screen->filter(), QStringLiteral("نەقد"));
    screen->hide();
    // Hiding alone does not change the filter yet; the return to "all" is seen once the page has
    // been shown again.
    EXPECT_EQ(screen->filter(), QStringLiteral("نەقد"));
    screen->show();
    QApplication::processEvents();
    EXPECT_EQ(screen->filter(), QStringLiteral("هەموو"));
    auto *all = screen->findChild<QPushButton *>(QStringLiteral("historyFilter_0"));
    ASSERT_NE(all, nullptr);
    // The button must agree with the filter: a reset value with the old button still marked would
    // mislead the user.
    EXPECT_TRUE(all->isChecked());
}

TEST_F(PaymentsScreenTest, Screenshots)
{
    creditSale(60000, 1);
    creditSale(16375, 2, QStringLiteral("USD"), 1310);
    openScreen();
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Shvan"), QStringLiteral("Cable")};
    seeded.size = QSize(900, 1000);
    // The lambda builds a new page whenever it is called. The empty callback is spelled out with
    // its type because make_unique cannot deduce one from bare braces.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("payments"),
                                           [&] { return std::make_unique<PaymentsScreen>(state, std::function<void()>{}); }, seeded);
    seeded.size = QSize(720, 1000);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("payment_editor"), [&] {
        // The open invoices are worked out from the state at each call, so every sheet is built
        // from current data. The page opened above serves as its parent and must stay alive while
        // the sheets exist.
        return std::make_unique<PaymentEditorSheet>(state, collection_rules::outstandingInvoices(state.invoices, state.creditNotes),
                                                    std::nullopt, screen.get());
    }, seeded);
}

// Years of open credit and receipts: every row is listed, its card made as it nears the screen, so
// the page opens at the cost of the first cards; the totals count every row.
TEST_F(PaymentsScreenTest, LongListsShowEveryRowAsTheyAreScrolledTo)
{
    // Two full batches and a part of a third, so both the loading of whole batches and the short
    // last one are passed through.
    const int rows = LazyRows::kBatch * 2 + 20;
    for (int i = 0; i < rows; ++i) {
        // Written by SQL, which means the paid column has to be kept in step by hand: each invoice
        // of 1,000 has 100 paid, matched by one payment row of 100, and stays open with 900.
        sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, discount, "
                                        "tax, total, paid, payment_method, currency, exchange_rate) VALUES (?, ?, 'Shvan', "
                                        "'2026-03-01T10:00:00.000', 1000, 0, 0, 1000, 100, 'Credit', 'IQD', 1)"),
                  {QStringLiteral("INV-L-%1").arg(i), *customer.id});
        // The highest id is that of the invoice inserted just above, which ties each payment to
        // its own invoice.
        sql::exec(raw(), QStringLiteral("INSERT INTO payments(invoice_id, invoice_no, customer_id, customer_name, amount, method, "
                                        "date) VALUES (?, ?, ?, 'Shvan', 100, 'Cash', '2026-03-02T10:00:00.000')"),
                  {sql::scalar(raw(), QStringLiteral("SELECT MAX(id) FROM invoices")), QStringLiteral("INV-L-%1").arg(i),
                   *customer.id});
    }
    openScreen();
    const auto count = [&](const char *name) { return int(screen->findChildren<QWidget *>(QString::fromLatin1(name)).size()); };
    // The total covers all the rows although only the first batch of tiles has been made.
    EXPECT_EQ(labelText("collectedTotal"), format::money(100.0 * rows));
    // The count opens the line, and taking three characters fits only while the number of rows has
    // three digits. Mind this when changing the batch size.
    EXPECT_EQ(format::withoutIsolates(labelText("historyCount")).left(3), QString::number(rows));
    EXPECT_EQ(count("outstandingCard"), LazyRows::kBatch);
    EXPECT_EQ(count("paymentTile"), LazyRows::kBatch);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("showMoreOutstanding")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("showMorePayments")), nullptr);

    // Scrolling down to the end brings every card of both lists.
    auto *area = screen->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    // The maximum is read again at each step because the page grows as cards are added. The limit
    // of 50 ends the loop with a failed check if cards stop coming.
    for (int step = 0; step < 50 && count("paymentTile") < rows; ++step) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(count("outstandingCard"), rows);
    EXPECT_EQ(count("paymentTile"), rows);
    // A redraw keeps what was scrolled through; a new filter starts the history from its top.
    state.reload();
    // Setting the filter it already has counts as a new start for the history, which falls back to
    // its first batch, while the open invoices keep all their cards.
    screen->setFilter(screen->filter());
    // Replaced tiles waiting for deletion would still be found as children and spoil the count, so
    // they are removed first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count("outstandingCard"), rows);
    EXPECT_EQ(count("paymentTile"), LazyRows::kBatch);
}

// The sheet's summary names the customer (typed in any script), the invoice and what is due: it
// reads in the page's direction, so the caption stays before its amount.
TEST_F(PaymentsScreenTest, TheSummaryLinesReadInThePagesDirectionWhateverTheCustomersScript)
{
    creditSale(60000, 1);
    // The name is stored both with the customer and on the invoice, so both are changed. It is the
    // same right-to-left name in each pass, which leaves the page's language as the only thing
    // that can alter the direction.
    sql::exec(raw(), QStringLiteral("UPDATE customers SET name = 'هەژار محەمەد'"));
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET customer_name = 'هەژار محەمەد'"));
    for (const auto &[language, fromRight] : {std::pair{"tr", false}, std::pair{"en", false}, std::pair{"ku", true}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        openScreen();
        QString summary;
        onNextModal([&](QDialog *dialog) {
            summary = dialog->findChild<QLabel *>(QStringLiteral("paymentSummary"))->text();
            dialog->reject();
        });
        clickIn(screen.get(), "collectButton");
        // A label lays its lines out as one paragraph, in the direction its text opens with.
        ASSERT_EQ(summary.count(QLatin1Char('\n')), 1);
        // The first character with a direction of its own decides this result. In Turkish and
        // English a summary that simply opened with the Kurdish name would read from the right and
        // fail.
        EXPECT_EQ(summary.isRightToLeft(), fromRight) << summary.toStdString();
    }
    // Puts back Kurdish, the language in which the tests that choose none expect their texts.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// 7,500 IQD at 1,310 is 5.725… dollars, offered as 5.73: paying what the sheet offers settles the
// invoice, for one invoice and for the whole account; a smaller amount stays a part payment.
TEST_F(PaymentsScreenTest, PayingTheOfferedRoundedDollarAmountSettlesTheInvoice)
{
    // The offered 5.73 dollars come to 7,506.3 in base money, more than the debt, yet exactly
    // 7,500 must be stored. The typed 5 dollars are taken at face value: 5 × 1,310 = 6,550.
    const struct {
        const char *choice;
        const char *typed;
        double stored;
    } cases[] = {{nullptr, nullptr, 7500}, {"fullAccountChoice", nullptr, 7500}, {nullptr, "5", 6550}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : (c.typed ? c.typed : "offered"));
        // Clears the earlier pass: without its payments the sum below starts from nothing, and
        // with its invoices marked as paid the new sale is the only one open.
        sql::exec(raw(), QStringLiteral("DELETE FROM payments"));
        sql::exec(raw(), QStringLiteral("UPDATE invoices SET paid = total"));
        creditSale(7500, 1, QStringLiteral("USD"), 1310);
        openScreen();
        QString offered, refusal;
        onNextModal([&](QDialog *sheet) {
            if (c.choice)
                clickIn(sheet, c.choice);
            offered = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
            if (c.typed)
                typeAmount(sheet, QString::fromLatin1(c.typed));
            save(sheet);
            // A sheet still visible means the save was refused. Its message is kept for the
            // failure output, and the sheet is closed so that the test goes on instead of hanging.
            if (sheet->isVisible()) {
                refusal = messageOf(sheet);
                sheet->reject();
            }
        });
        clickIn(screen.get(), c.choice ? "receivePaymentButton" : "collectButton");
        EXPECT_EQ(offered, QStringLiteral("5.73"));
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        double stored = 0;
        for (const PaymentRecord &payment : storedPayments())
            stored += payment.amount;
        EXPECT_NEAR(stored, c.stored, 1e-6);
    }
}

// Dollar invoices sold at older rates, collected after the dollar rose to 1,500: the due offered
// is each invoice's dollars at its own rate, and collecting what is offered clears the invoices and
// brings exactly that into the dollar wallet.
TEST_F(PaymentsScreenTest, DollarInvoicesAfterARateRiseAreCollectedAsOffered)
{
    const struct Case {
        const char *name;
        // 131,000 / 1,310 = 100 dollars and 280,000 / 1,400 = 200, so the account owes 300.
        // Dividing the same debts by the new rate of 1,500 would offer about 87.33 and 274
        // instead.
        QList<std::pair<double, double>> sales; // base money, rate
        const char *choice;
        const char *offered;
    } cases[] = {
        {"one invoice", {{131000, 1310}}, nullptr, "100"},
        {"the whole account of one invoice", {{131000, 1310}}, "fullAccountChoice", "100"},
        {"the whole account of invoices at two rates", {{131000, 1310}, {280000, 1400}}, "fullAccountChoice", "300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql::exec(raw(), QStringLiteral("UPDATE invoices SET paid = total"));
        int day = 1;
        for (const auto &[amount, rate] : c.sales)
            creditSale(amount, day++, QStringLiteral("USD"), rate);
        const qint64 dollars
            = sql::scalar(raw(), QStringLiteral("SELECT id FROM wallets WHERE currency = 'USD' ORDER BY id LIMIT 1")).toLongLong();
        // Payments of earlier passes remain in the wallet, so the balance is taken before
        // collecting and only the difference is checked.
        const double before = db().getWalletBalances().value(dollars);
        state.usdRate = 1500;
        openScreen();
        QString offered, refusal;
        onNextModal([&](QDialog *sheet) {
            if (c.choice)
                clickIn(sheet, c.choice);
            offered = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"))->text();
            save(sheet);
            if (sheet->isVisible()) {
                refusal = messageOf(sheet);
                sheet->reject();
            }
        });
        clickIn(screen.get(), c.choice ? "receivePaymentButton" : "collectButton");
        EXPECT_EQ(offered, QString::fromLatin1(c.offered));
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_NEAR(db().getWalletBalances().value(dollars) - before, collection_rules::readAmount(offered), 1e-6);
        // The small margin absorbs floating-point rounding; beyond it, no invoice may be left with
        // anything due.
        EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM invoices WHERE paid < total - 0.000001")).toInt(), 0);
    }
}

// The hero's line counts the open invoices as the language counts them.
TEST_F(PaymentsScreenTest, TheOpenInvoiceCountReadsAsTheLanguageCounts)
{
    const struct {
        const char *language, *starts;
        int invoices;
    } cases[] = {{"en", "1 open invoice • IQD", 1}, {"ar", "1 فاتورة مفتوحة • IQD", 1}, {"en", "2 open invoices • IQD", 2},
                 {"ar", "2 فواتير مفتوحة • IQD", 2}};
    // Carried across the cases, so each pass sells only what is missing: one, none, one, none.
    // Sales are not removed, so the cases must be listed with their counts not falling.
    int sold = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.starts);
        for (; sold < c.invoices; ++sold)
            creditSale(60000, sold + 1);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QStringLiteral("light"));
        openScreen();
        auto *line = screen->findChild<QLabel *>(QStringLiteral("outstandingCountLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(format::withoutIsolates(line->text()), QString::fromUtf8(c.starts));
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
