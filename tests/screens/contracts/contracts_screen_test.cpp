/*
 * Drives the contracts page and its draft sheet as a user would, then checks what was stored,
 * shown or handed to the platform. The fixture seeds one product and one customer, fixes the clock
 * and installs a presenter that records PDFs instead of opening them. The sheet is modal, so a
 * test hands onNextModal its steps before clicking the add button and checks the values caught
 * there after the click. Rows written straight to the database reach the page after
 * state.reload(), so that call comes before the page is opened. The PDF tests build documents
 * directly and read their words and positions back.
 */
#include "app/navigator.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "platform/pdf_presenter.h"
#include "screens/contracts/contract_draft_sheet.h"
#include "screens/contracts/contracts_screen.h"
#include "services/database/sql.h"
#include "services/pdf/contract_pdf.h"
#include "services/pdf/pdf_probe.h"
#include "support/screen_checks.h"
#include "support/sheet_input.h"
#include "support/access_screen_fixture.h"
#include "support/fixed_clock.h"
#include "widgets/full_page.h"
#include "widgets/lazy_rows.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace {

using sheetInput::click;
using sheetInput::type;

// Stands in for the platform's preview and share. It keeps the file names in two lists, so a test
// can tell which of the two a button reached.
class RecordingPresenter : public PdfPresenter
{
public:
    QStringList previews, shares;
    QByteArray last;
    // When set, the platform refuses the document with this text of its own.
    QString refusal;
    void preview(QObject *, const QByteArray &bytes, const QString &, const QString &fileName) override
    {
        // The refusal is thrown before anything is recorded, so a refused document leaves the
        // lists as they were.
        if (!refusal.isEmpty())
            throw FileSystemError(refusal);
        previews << fileName;
        last = bytes;
    }
    void share(const QByteArray &bytes, const QString &fileName) override
    {
        if (!refusal.isEmpty())
            throw FileSystemError(refusal);
        shares << fileName;
        last = bytes;
    }
    void print(const QByteArray &, const QString &) override { }
    // Answers with English at once, so that no language question waits for a user during a test.
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        return QStringLiteral("en");
    }
};

// The members are destroyed in reverse order, so the screen goes before the presenter and the
// clock, and the state of the base class outlives them all.
class ContractsScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // Runs after the members are made, so the clock is already fixed while the rows are written.
    ContractsScreenTest()
    {
        PdfPresenter::install(&presenter);
        sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES ('Phone', 'P-1', 250000, 1, 10)"));
        // The product is read back from its row so that it carries the id the database gave it;
        // the sale needs a product that exists.
        phone = Product::fromMap(sql::selectOne(raw(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {sql::lastInsertId(raw())}));
        Customer hawre;
        hawre.name = QStringLiteral("Hawre Ali");
        hawre.phone = QStringLiteral("0750 123 4567");
        hawre.id = db().addCustomer(hawre);
        customer = hawre;
        state.reload();
    }
    // The presenter is a member, so it is uninstalled here, before it is destroyed, and no pointer
    // to it stays behind.
    ~ContractsScreenTest() override { PdfPresenter::install(nullptr); }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    // Sells two phones at 250000, so the total is 500000 and the invoice is paid in full. The
    // reload puts it into state.invoices, where the tests take it from.
    void sale()
    {
        InvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-T-1");
        SaleItem line;
        line.product = phone;
        line.qty = 2;
        line.unitPrice = 250000;
        input.items = {line};
        input.paid = 500000;
        input.customer = customer;
        db().createInvoice(input);
        state.reload();
    }
    // May be called again in one test: the new page takes the place of the earlier one, which is
    // then destroyed. The callback counts the presses of the home button in homes.
    void openScreen()
    {
        screen = std::make_unique<ContractsScreen>(state, [this] { ++homes; });
        screen->resize(900, 1000);
        screen->show();
        QApplication::processEvents();
    }

    // The contract number is made from this moment in milliseconds, so the tests can work it out,
    // or take it beforehand to force a clash.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    RecordingPresenter presenter;
    Product phone;
    Customer customer;
    int homes = 0;
    std::unique_ptr<ContractsScreen> screen;
};

} // namespace

TEST_F(ContractsScreenTest, AStandaloneContractNeedsItsDetailsAndIsSaved)
{
    openScreen();
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("shownCount"))->text(), QStringLiteral("0"));
    QString refused, number;
    // The local variables are caught by reference: they are filled while the sheet is open and
    // checked once the click below has returned.
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ContractDraftSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        number = sheet->draft().number;
        // Saving stays disabled until the box that confirms the review is ticked.
        EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("saveContractButton"))->isEnabled());
        sheet->findChild<QCheckBox *>(QStringLiteral("confirmReviewed"))->click();
        // Customer and product are still empty, so this click is refused with a message and the
        // sheet stays open for the fields to be filled in.
        click(sheet, "saveContractButton");
        refused = messageOf(sheet);
        // The spaces around the name are typed on purpose; the stored name has to come without
        // them.
        type(sheet, "contractCustomer", QStringLiteral("  Lana Karim "));
        type(sheet, "contractProduct", QStringLiteral("Laptop X1"));
        type(sheet, "contractSerial", QStringLiteral("SN-77"));
        EXPECT_TRUE(sheet->agreementText().contains(QStringLiteral("Laptop X1")));
        click(sheet, "saveContractButton");
    });
    click(screen.get(), "addContractButton");
    EXPECT_EQ(refused, QStringLiteral("ناوی دوکان، کڕیار، کاڵا/خزمەتگوزاری یان کاڵاکانی وەسڵ، و دەقی عقد پێویستن."));
    ASSERT_EQ(state.contracts.size(), 1);
    const ContractRecord stored = state.contracts.first();
    EXPECT_EQ(stored.contractNo, number);
    EXPECT_EQ(number, QStringLiteral("CON-") + QString::number(QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch()));
    EXPECT_EQ(stored.customerName, QStringLiteral("Lana Karim"));
    // A contract made without an invoice is stored with no invoice number and a total of 0.
    EXPECT_TRUE(stored.invoiceNo.isEmpty());
    EXPECT_DOUBLE_EQ(stored.total, 0);
    // The warranty was not touched in the sheet, so this is its starting value. The contract runs
    // for one year from the fixed day, 5 March 2026 to 5 March 2027.
    EXPECT_EQ(stored.warranty, QStringLiteral("12 مانگ"));
    EXPECT_EQ(stored.validUntil.date(), QDate(2027, 3, 5));
    // The stored terms open with the title of the sales template, which applies when no other is
    // picked.
    EXPECT_TRUE(stored.terms.startsWith(QStringLiteral("عقدی فرۆشتن، تەسلیمکردن و ضمان")));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("shownCount"))->text(), QStringLiteral("1"));
}

TEST_F(ContractsScreenTest, ALinkedDraftTakesTheInvoiceCustomerItemsAndTotal)
{
    sale();
    openScreen();
    bool manual = false, backToAuto = false;
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ContractDraftSheet *>(dialog);
        click(sheet, "templateWarranty");
        // The invoice is looked up by the start of the customer's phone in Arabic digits, although
        // the phone was stored in ASCII ones.
        type(sheet, "contractInvoiceSearch", QString::fromUtf8("٠٧٥٠ ١٢٣"));
        click(sheet, "invoiceResult");
        QApplication::processEvents();
        EXPECT_FALSE(sheet->standalone());
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("contractCustomer"))->text(), QStringLiteral("Hawre Ali"));
        EXPECT_TRUE(sheet->agreementText().contains(QStringLiteral("Phone (2.0)")));
        // A hand edit stops the automatic text until Reset.
        auto *agreement = sheet->findChild<QPlainTextEdit *>(QStringLiteral("agreementText"));
        // Typed as real key strokes into the text box, since it is the user's own edit that has to
        // turn the automatic text off.
        QTest::keyClicks(agreement, QStringLiteral(" extra"));
        type(sheet, "contractWarranty", QStringLiteral("24 months"));
        // The warranty changes while the text is in the user's hands, so 24 months must not show
        // up in it. Reset then builds the text from the fields as they are now, and the 24 months
        // appear.
        manual = !sheet->autoText() && !sheet->agreementText().contains(QStringLiteral("24 months"));
        click(sheet, "resetTextButton");
        backToAuto = sheet->autoText() && sheet->agreementText().contains(QStringLiteral("24 months"));
        sheet->findChild<QCheckBox *>(QStringLiteral("confirmReviewed"))->click();
        click(sheet, "saveContractButton");
    });
    click(screen.get(), "addContractButton");
    EXPECT_TRUE(manual);
    EXPECT_TRUE(backToAuto);
    ASSERT_EQ(state.contracts.size(), 1);
    const ContractRecord stored = state.contracts.first();
    EXPECT_EQ(stored.invoiceNo, QStringLiteral("INV-T-1"));
    EXPECT_EQ(stored.customerName, QStringLiteral("Hawre Ali"));
    // Two phones at 250000, taken from the invoice and not typed in the sheet.
    EXPECT_DOUBLE_EQ(stored.total, 500000);
    EXPECT_EQ(stored.warranty, QStringLiteral("24 months"));
    // The stored terms begin with the title of the warranty template picked at the start.
    EXPECT_TRUE(stored.terms.startsWith(QStringLiteral("بڕوانامەی ضمانی فەرمی")));

    // The one contract is linked, so the standalone filter leaves nothing and the linked filter
    // shows it.
    click(screen.get(), "contractFilterStandalone");
    EXPECT_TRUE(screen->visibleContracts().isEmpty());
    click(screen.get(), "contractFilterLinked");
    EXPECT_EQ(screen->visibleContracts().size(), 1);
}

TEST_F(ContractsScreenTest, TheItemsPreviewListsEachLineAndTheWarrantyFieldFollowsTheVisibleBlock)
{
    sale();
    openScreen();
    QStringList details;
    bool warrantyInLinkedBlock = false, warrantyInProductBlock = false, warrantyAtStart = false;
    QString missingItems, refused;
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ContractDraftSheet *>(dialog);
        // There is one warranty field, and it moves between the two blocks. The pointer is taken
        // once and stays in use, so the checks below ask which block holds that same widget.
        auto *warranty = sheet->findChild<QLineEdit *>(QStringLiteral("contractWarranty"));
        auto *productBlock = sheet->findChild<QWidget *>(QStringLiteral("productBlock"));
        auto *linkedBlock = sheet->findChild<QWidget *>(QStringLiteral("warrantyBlock"));
        warrantyAtStart = productBlock->isAncestorOf(warranty);
        type(sheet, "contractInvoiceSearch", QStringLiteral("INV-T-1"));
        click(sheet, "invoiceResult");
        QApplication::processEvents();
        // The texts are copied now because the rows change as soon as the sheet is unlinked or
        // takes another invoice.
        for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("invoiceItemDetail")))
            details << format::withoutIsolates(label->text());
        // Being inside the block is not enough: the field must also be visible there, or the user
        // could not reach it.
        warrantyInLinkedBlock = linkedBlock->isAncestorOf(warranty) && warranty->isVisibleTo(sheet);
        click(sheet, "independentButton");
        QApplication::processEvents();
        warrantyInProductBlock = productBlock->isAncestorOf(warranty) && warranty->isVisibleTo(sheet);

        // An invoice whose lines cannot be read: the preview says so, and the typed product is needed.
        InvoiceRecord unread;
        unread.invoiceNo = QStringLiteral("INV-OLD");
        unread.customerName = QStringLiteral("Old customer");
        // Linked directly, because this record is not in the database and no search would find it.
        sheet->linkInvoice(unread);
        for (QLabel *label : sheet->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("وردەکاری کاڵاکانی ئەم وەسڵە بەردەست نییە."))
                missingItems = label->text();
        sheet->findChild<QCheckBox *>(QStringLiteral("confirmReviewed"))->click();
        click(sheet, "saveContractButton");
        // The customer comes from the invoice, but there are no items and no typed product, so the
        // save is refused.
        refused = messageOf(sheet);
        // The refused save leaves the sheet open; closing it lets the click on the add button
        // return.
        sheet->reject();
    });
    click(screen.get(), "addContractButton");
    // The amount is the price of one phone, not the 500,000 of the line.
    EXPECT_EQ(details, QStringList{QStringLiteral("دانە: 2.0  •  250,000 IQD")});
    EXPECT_TRUE(warrantyAtStart);
    EXPECT_TRUE(warrantyInLinkedBlock);
    EXPECT_TRUE(warrantyInProductBlock);
    EXPECT_FALSE(missingItems.isEmpty());
    EXPECT_EQ(refused, QStringLiteral("ناوی دوکان، کڕیار، کاڵا/خزمەتگوزاری یان کاڵاکانی وەسڵ، و دەقی عقد پێویستن."));
    EXPECT_TRUE(state.contracts.isEmpty());
}

// Years of contracts: every one is listed, its tile made as it nears the screen; the figures count
// every contract whatever is shown.
TEST_F(ContractsScreenTest, LongListsShowEveryContractAsItIsScrolledTo)
{
    // Two full batches and 20 rows more, so the list has to grow more than once. The count is
    // even, which makes the linked contracts exactly half of it.
    const int rows = int(LazyRows::kBatch) * 2 + 20;
    for (int i = 0; i < rows; ++i)
        sql::exec(raw(), QStringLiteral("INSERT INTO contracts(contract_no, invoice_no, customer_name, date, valid_until, total) "
                                        "VALUES (?, ?, 'Hawre Ali', '2026-03-01T10:00:00.000', '2027-03-01T10:00:00.000', 1000)"),
                  {QStringLiteral("CON-%1").arg(i), i % 2 ? QStringLiteral("INV-%1").arg(i) : QString()});
    state.reload();
    openScreen();
    const auto tiles = [&] { return int(screen->findChildren<QWidget *>(QStringLiteral("contractTile")).size()); };
    EXPECT_EQ(format::withoutIsolates(screen->findChild<QLabel *>(QStringLiteral("contractsCount"))->text()), QString::number(rows));
    EXPECT_EQ(format::withoutIsolates(screen->findChild<QLabel *>(QStringLiteral("shownCount"))->text()), QString::number(rows));
    // The figures above already count every row while just the first batch of tiles is made.
    EXPECT_EQ(tiles(), LazyRows::kBatch);
    auto *area = screen->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    // Going to the bottom brings the next tiles, which moves the bottom further down, so it is
    // repeated. The limit of 50 steps makes a list that stops growing fail the check below instead
    // of running forever.
    for (int step = 0; step < 50 && tiles() < rows; ++step) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(tiles(), rows);
    // A new filter starts the list from its top; the figures still count every contract.
    click(screen.get(), "contractFilterLinked");
    // The tiles of the earlier list may still wait for their deletion and would be counted along
    // with the new ones, so they are deleted first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(format::withoutIsolates(screen->findChild<QLabel *>(QStringLiteral("shownCount"))->text()), QString::number(rows / 2));
    // Half the rows is one batch and 10 more, so the linked list is also longer than its first
    // batch.
    EXPECT_EQ(tiles(), LazyRows::kBatch);
    EXPECT_EQ(format::withoutIsolates(screen->findChild<QLabel *>(QStringLiteral("contractsCount"))->text()), QString::number(rows));
}

// The manager centre opens the page on a full page of its own, without a callback.
TEST_F(ContractsScreenTest, WithoutACallbackTheHomeButtonReturnsToTheFirstPage)
{
    // Three pages are stacked: home, centre and contracts. The button must go back past the centre
    // to the first one, which leaves a count of 1.
    Navigator navigator;
    navigator.resize(900, 1000);
    navigator.show();
    navigator.push(new QLabel(QStringLiteral("home")));
    navigator.push(new QLabel(QStringLiteral("centre")));
    // The navigator deletes the page when it is left, so the page is held by a QPointer, which
    // then turns null.
    QPointer<FullPage> page = new FullPage(QStringLiteral("Contracts"), new ContractsScreen(state, {}));
    navigator.push(page);
    QApplication::processEvents();
    click(page, "contractsHomeButton");
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator.count(), 1);
    EXPECT_TRUE(page.isNull());
}

TEST_F(ContractsScreenTest, ADuplicateNumberKeepsTheSheetOpenWithTheSaveError)
{
    // The clock stands still, so the sheet opened below gets this very number and its save clashes
    // with the contract stored here.
    db().createContract(QStringLiteral("CON-") + QString::number(QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch()),
                        QStringLiteral("Old"), std::nullopt, QStringLiteral("terms"), QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 0, {});
    state.reload();
    openScreen();
    QString failure;
    bool open = false;
    onNextModal([&](QDialog *sheet) {
        type(sheet, "contractCustomer", QStringLiteral("Lana"));
        type(sheet, "contractProduct", QStringLiteral("Laptop"));
        sheet->findChild<QCheckBox *>(QStringLiteral("confirmReviewed"))->click();
        click(sheet, "saveContractButton");
        // Message and state are read while the sheet is still open. It must stay visible with its
        // save button enabled, so that what was typed is not lost and can be saved again.
        failure = messageOf(sheet);
        open = sheet->isVisible() && sheet->findChild<QPushButton *>(QStringLiteral("saveContractButton"))->isEnabled();
        sheet->reject();
    });
    click(screen.get(), "addContractButton");
    // Only the opening sentence is compared, since the reason follows it.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("پاشەکەوتکردنی عقد سەرکەوتوو نەبوو: "))) << failure.toStdString();
    EXPECT_TRUE(open);
    EXPECT_EQ(state.contracts.size(), 1);
}

TEST_F(ContractsScreenTest, AReloadThatFailsAfterTheSaveSaysTheContractWasSaved)
{
    openScreen();
    onNextModal([&](QDialog *sheet) {
        type(sheet, "contractCustomer", QStringLiteral("Lana"));
        type(sheet, "contractProduct", QStringLiteral("Laptop"));
        sheet->findChild<QCheckBox *>(QStringLiteral("confirmReviewed"))->click();
        // The reload counts this table's rows every time; the contract's write does not touch it.
        sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
        click(sheet, "saveContractButton");
    });
    click(screen.get(), "addContractButton");
    // The message is looked for on the page, because the save itself went through and the sheet is
    // closed.
    const QString shown = messageOf(screen.get());
    // The table gets its name back before the checks, so that the reload at the end can work
    // again.
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    // SQLite's own words about the missing table stay in the log.
    EXPECT_EQ(shown, QStringLiteral("عقدەکە پاشەکەوت کرا.\nنوێکردنەوەی لیستی عقدەکان سەرکەوتوو نەبوو: "
                                    "هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا"));
    EXPECT_FALSE(shown.contains(QStringLiteral("پاشەکەوتکردنی عقد سەرکەوتوو نەبوو"))) << shown.toStdString();
    // The row is counted in the database itself, since the failed reload says nothing about what
    // was written. After a reload that works, the list holds the contract too.
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM contracts")).toInt(), 1);
    state.reload();
    EXPECT_EQ(state.contracts.size(), 1);
}

TEST_F(ContractsScreenTest, ThePdfIsPreviewedAndSharedUnderTheEngineDefaults)
{
    sale();
    const InvoiceRecord invoice = state.invoices.first();
    // The contract takes the invoice made by sale() and terms with an empty line between two
    // paragraphs.
    db().createContract(QStringLiteral("CON-42"), QStringLiteral("Hawre Ali"), invoice, QStringLiteral("Line one\n\nLine two"),
                        QDateTime(QDate(2027, 1, 1), QTime(0, 0)), invoice.total, QStringLiteral("12 months"));
    state.reload();
    openScreen();
    click(screen.get(), "contractPdfButton");
    click(screen.get(), "contractShareButton");
    // Each button was pressed once, so each list holds one name; a preview that also shared, or
    // the other way round, would show up here.
    EXPECT_EQ(presenter.previews, QStringList{QStringLiteral("ZELTOVizivoro_Invoice_CON-42.pdf")});
    EXPECT_EQ(presenter.shares, QStringList{QStringLiteral("ZELTOVizivoro_Invoice_CON-42.pdf")});
    click(screen.get(), "contractsHomeButton");
    // This page was given a callback, so the home button calls it once.
    EXPECT_EQ(homes, 1);
}

TEST_F(ContractsScreenTest, APdfThePlatformRefusesIsToldAsASentenceOfTheInterfaceLanguage)
{
    db().createContract(QStringLiteral("CON-43"), QStringLiteral("Hawre Ali"), std::nullopt, QStringLiteral("terms"),
                        QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 0, {});
    // The refusal is in English on purpose: the message must be a sentence of the interface
    // language without these words.
    presenter.refusal = QStringLiteral("No space left on device");
    // The two cases cover both buttons as well as two languages, the preview in Kurdish and the
    // share in Arabic.
    const struct
    {
        const char *language;
        const char *button;
        QString shown;
    } cases[] = {
        {"ku", "contractPdfButton",
         QStringLiteral("دروستکردن یان ناردنی PDF سەرکەوتوو نەبوو: هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا")},
        {"ar", "contractShareButton",
         QStringLiteral("تعذر إنشاء أو إرسال ملف PDF: حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج")},
    };
    for (const auto &c : cases) {
        // The language is set both for the texts and in the state, and the page is then made anew,
        // so none of its words come from the case before.
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        state.setAppLanguage(QString::fromLatin1(c.language));
        state.reload();
        openScreen();
        click(screen.get(), c.button);
        const QString shown = messageOf(screen.get());
        EXPECT_EQ(shown, c.shown) << c.language;
        EXPECT_FALSE(shown.contains(QStringLiteral("space"))) << shown.toStdString();
    }
    EXPECT_TRUE(presenter.previews.isEmpty());
}

TEST(ContractPdfDocument, PrintsTheCardTheAgreementAndThePageCount)
{
    ContractRecord contract;
    contract.contractNo = QStringLiteral("CON-7");
    contract.customerName = QStringLiteral("Lana Karim");
    contract.invoiceNo = QStringLiteral("INV-9");
    contract.total = 131000;
    contract.warranty = QStringLiteral("12 months");
    QStringList paragraphs;
    // Sixty clauses are more than one page holds, so the agreement runs on to a second page. The
    // last clause is looked for below to show that the text is not cut off at the page's end.
    for (int i = 0; i < 60; ++i)
        paragraphs << QStringLiteral("Clause %1: the parties agree on this point in full.").arg(i + 1);
    contract.terms = paragraphs.join(QLatin1Char('\n'));
    const PdfProbe english(ContractPdf::build(QStringLiteral("Erbil"), QStringLiteral("0750"), contract, QStringLiteral("en"), {},
                                              QStringLiteral("Nova Shop"), 0, 1310),
                           QStringLiteral("contract_en"));
    EXPECT_EQ(english.pageCount(), 2);
    const QString text = english.text();
    EXPECT_TRUE(text.contains(QStringLiteral("CONTRACT & AGREEMENT")));
    EXPECT_TRUE(text.contains(QStringLiteral("Contract No.: CON-7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Linked invoice: INV-9")));
    EXPECT_TRUE(text.contains(QStringLiteral("Clause 60")));
    // The contract number is printed beside the page count. The spaces between may differ in
    // number when the text is read back, so the pattern allows for one or more.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("CON-7\\s+•\\s+2/2"))));
    // The address is passed before the phone, but the phone is printed first.
    EXPECT_TRUE(text.contains(QStringLiteral("0750 • Erbil")));

    // Without the agreement text the same contract fits on one page, and without an invoice number
    // the INV-9 printed above must be gone.
    contract.invoiceNo.clear();
    contract.terms.clear();
    const PdfProbe kurdish(ContractPdf::build({}, {}, contract, QStringLiteral("ku"), {}, QStringLiteral("Nova Shop"), 0, 1310),
                           QStringLiteral("contract_ku"));
    EXPECT_EQ(kurdish.pageCount(), 1);
    EXPECT_FALSE(kurdish.rawText().contains(QStringLiteral("INV-9")));
}

// The header is 72 points high on every page and the content opens with 16 points on the first
// page only; an empty line of the agreement is as tall as a line of it.
TEST(ContractPdfDocument, TheHeaderIsSeventyTwoPointsAndAnEmptyLineIsALine)
{
    ContractRecord contract;
    contract.contractNo = QStringLiteral("CON-8");
    contract.customerName = QStringLiteral("Lana");
    contract.warranty = QStringLiteral("12 months");
    // The empty line stands between Bravo and Charlie, so their distance can be compared with that
    // of Alpha and Bravo, which follow each other directly.
    QStringList lines{QStringLiteral("Alpha one."), QStringLiteral("Bravo two."), QString(), QStringLiteral("Charlie three.")};
    // The fillers push the agreement on to page 2. The number is joined to the word, so each
    // filler line starts with a single word that can be found by its beginning.
    for (int i = 0; i < 70; ++i)
        lines << QStringLiteral("Filler%1 line of the agreement.").arg(i + 1);
    contract.terms = lines.join(QLatin1Char('\n'));
    const PdfProbe pdf(ContractPdf::build({}, {}, contract, QStringLiteral("en"), {}, QStringLiteral("Nova"), 0, 1310),
                       QStringLiteral("contract_spacing_en"));
    // The words of page 2 are read below, so a wrong page count has to end the test here.
    ASSERT_EQ(pdf.pageCount(), 2);
    // Gives the top edge of the first word with exactly this text. A missing word is reported with
    // ADD_FAILURE, because ASSERT cannot be used in a lambda that returns a value.
    const auto top = [](const QList<PdfProbe::Word> &words, const QString &word) {
        for (const PdfProbe::Word &w : words)
            if (w.text == word)
                return w.box.top();
        ADD_FAILURE() << "no word " << word.toStdString();
        return 0.0;
    };
    const QList<PdfProbe::Word> first = pdf.words(1);
    const QList<PdfProbe::Word> second = pdf.words(2);
    const double pitch = top(first, QStringLiteral("Bravo")) - top(first, QStringLiteral("Alpha"));
    // Without this a pitch of 0, as two missing words would give, could let the next comparison
    // pass: 0 is twice 0.
    ASSERT_GT(pitch, 11);
    // From Bravo to Charlie is two steps of a line, one for the empty line and one for Charlie's
    // own.
    EXPECT_NEAR(top(first, QStringLiteral("Charlie")) - top(first, QStringLiteral("Bravo")), 2 * pitch, 0.5);
    // Page 2 begins right under its header: 42 points of margin and the 72 of the header.
    double firstLine = 1000;
    for (const PdfProbe::Word &w : second)
        if (w.text.startsWith(QLatin1String("Filler")))
            firstLine = std::min(firstLine, w.box.top());
    EXPECT_NEAR(firstLine, 42 + 72, 4);
    // Page 1: the header, the 16 points, then the card's 15 points of inner space.
    EXPECT_NEAR(top(first, QStringLiteral("Contract")), 42 + 72 + 16 + 15, 4);
}

TEST_F(ContractsScreenTest, Screenshots)
{
    sale();
    db().createContract(QStringLiteral("CON-1"), QStringLiteral("Hawre Ali"), state.invoices.first(), QStringLiteral("terms"),
                        QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 500000, QStringLiteral("12 مانگ"));
    db().createContract(QStringLiteral("CON-2"), QStringLiteral("Lana"), std::nullopt, QStringLiteral("terms"),
                        QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 0, QStringLiteral("6 مانگ"));
    state.reload();
    openScreen();
    screenChecks::Options seeded;
    // Names and terms typed by the user stay as they are in every language, so these words are
    // allowed in a page of another script.
    seeded.allowedWords = {QStringLiteral("Hawre"), QStringLiteral("Ali"), QStringLiteral("Lana"), QStringLiteral("Phone"),
                           QStringLiteral("terms")};
    seeded.size = QSize(900, 1000);
    // Passes a function and not a page, so that a page can be made anew for the language in force.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("contracts"),
                                           [&] { return std::make_unique<ContractsScreen>(state, std::function<void()>{}); }, seeded);
    // The sheet is checked in a narrower and taller size than the page.
    seeded.size = QSize(760, 1400);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("contract_draft"), [&] {
        // The sheet is given its language when it is made: English under an English interface,
        // Kurdish under any other.
        const auto language = ZeltoI18n::language() == QLatin1String("en") ? contract_texts::Language::en : contract_texts::Language::ku;
        return std::make_unique<ContractDraftSheet>(state, language, screen.get());
    }, seeded);
}

// Kurdish letters that Persian does not use: a Persian page that shows one shows Kurdish words.
TEST_F(ContractsScreenTest, APersianPageShowsNoKurdishWords)
{
    sale();
    // The language is set before the page is opened, so the page is made in Persian from the
    // start.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("fa"), QStringLiteral("light"));
    openScreen();
    static const QRegularExpression kurdish(QStringLiteral("[\\x{06D5}\\x{06CE}\\x{0695}\\x{06B5}\\x{06C6}\\x{06A4}]"));
    // The texts are collected instead of failing at the first one, so that a failure names every
    // Kurdish text left on the page.
    QStringList left;
    for (QLabel *label : screen->findChildren<QLabel *>())
        if (label->isVisibleTo(screen.get()) && label->text().contains(kurdish))
            left << label->text();
    for (QAbstractButton *button : screen->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(screen.get()) && button->text().contains(kurdish))
            left << button->text();
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(" | ")).toStdString();
}

// A shop without contracts yet: the empty list says so in the page's language (in Turkish too,
// whose texts must not stay the English ones).
TEST_F(ContractsScreenTest, TheEmptyPageReadsInEveryLanguage)
{
    // No words are allowed as exceptions here: there are no contracts, so no typed names are
    // expected on the page.
    screenChecks::Options options;
    options.size = QSize(900, 1000);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("contracts_empty"),
                                           [&] { return std::make_unique<ContractsScreen>(state, std::function<void()>{}); }, options);
}
