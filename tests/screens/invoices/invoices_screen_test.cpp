// The invoice centre built on a real state over a temporary database, used as a person would.

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "platform/pdf_presenter.h"
#include "platform/secure_store.h"
#include "screens/invoices/invoice_list_model.h"
#include "screens/invoices/invoice_sheets.h"
#include "screens/invoices/invoices_screen.h"
#include "screens/invoices/invoice_ui.h"
#include "services/database/records_fixture.h"
#include "support/pin_hashing.h"
#include "support/screen_checks.h"
#include "widgets/common.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace invoice_centre;

namespace {

// Takes the place of the real presenter, so documents built by the screen are noted in a list
// instead of being opened. Tests read the kind of action and the file name from it and set the
// answer of the language question in advance.
class FakePresenter : public PdfPresenter
{
public:
    QStringList shown; // "preview <file>" / "share <file>"
    // An empty answer plays the user who closes the language sheet without choosing.
    std::optional<QString> answer = QStringLiteral("en");
    int languageSheets = 0;

    void preview(QObject *, const QByteArray &bytes, const QString &, const QString &fileName) override
    {
        // Real PDF data starts with this marker, so the check catches an empty or failed document
        // without looking at its content.
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        shown.append(QStringLiteral("preview ") + fileName);
    }
    void share(const QByteArray &bytes, const QString &fileName) override
    {
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        shown.append(QStringLiteral("share ") + fileName);
    }
    void print(const QByteArray &, const QString &) override {}
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        ++languageSheets;
        return answer;
    }
    // Keeps what the sheet would have shown and then hands over to the shorter overload, so one
    // question is counted once and gets the same answer whichever overload the screen calls.
    std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QString &caption,
                                          const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselected) override
    {
        lastCaption = caption;
        lastChoices = choices;
        lastPreselected = preselected;
        return chooseLanguage(context, title, choices, preselected);
    }
    QString lastCaption;
    QList<LanguageChoice> lastChoices;
    std::optional<QString> lastPreselected;
};

// Adds an application state and a screen to the database fixture. Tests write sales straight to
// the database, open the screen, act on its widgets and then check both the database and what the
// screen shows.
class InvoicesScreenTest : public RecordsTest
{
protected:
    // The substitute store and presenter are installed before the state and the screen exist, so
    // nothing built later in the test can reach the real ones. The texts compared in these tests
    // are the "ku" ones, hence the language.
    void SetUp() override
    {
        SecureStore::setInstance(&m_store);
        PdfPresenter::install(&presenter);
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        state = std::make_unique<AppState>(db());
        state->reload();
    }
    // The screen holds a reference to the state and goes first. The installed pointers are cleared
    // at the end because the presenter and the store are members of this fixture and would
    // otherwise be left dangling for the next test.
    void TearDown() override
    {
        screen.reset();
        state.reset();
        PdfPresenter::install(nullptr);
        SecureStore::setInstance(nullptr);
    }

    InvoicesScreen &openScreen(std::optional<qint64> invoiceId = std::nullopt)
    {
        // Sales made through db() bypass the state, so it is reloaded here before the page reads
        // it. When a page is already open, the new one is built before the old one is destroyed by
        // the assignment.
        state->reload();
        screen = std::make_unique<InvoicesScreen>(*state, invoiceId);
        screen->resize(900, 1400);
        screen->show();
        settle();
        return *screen;
    }
    // Handling one event can queue another, so several rounds are run. Deferred deletions are sent
    // explicitly because processEvents does not deliver them outside a running event loop; without
    // this, closed sheets would linger as objects.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A visible sheet of that name anywhere under the screen.
    template <typename T = QWidget>
    T *sheet(const QString &name)
    {
        // Looks among the top-level windows first and then inside the screen, since a sheet may be
        // either. Only a visible widget counts, so a null result is what tests use to show that a
        // sheet has closed. The first visible match decides: if it is not of the asked type, the
        // result is null too.
        settle();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == name && widget->isVisible())
                return qobject_cast<T *>(widget);
        }
        for (auto *widget : screen->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                return qobject_cast<T *>(widget);
        }
        return nullptr;
    }

    QString messageOn(QWidget *widget)
    {
        // No message bar gives an empty text, so a test that expects a message fails on the
        // comparison instead of on a null pointer.
        MessageBar *bar = MessageBar::current(widget);
        return bar ? bar->text() : QString();
    }

    // Searches the rows currently listed, after the filter and the search. A result of -1
    // therefore means "not shown", not "does not exist".
    int rowOf(const QString &invoiceNo)
    {
        InvoiceListModel *model = screen->listModel();
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i).data(InvoiceListModel::NumberRole).toString() == invoiceNo)
                return i;
        }
        return -1;
    }

    InvoiceDetailsSheet *openDetails(const QString &invoiceNo)
    {
        const int row = rowOf(invoiceNo);
        EXPECT_GE(row, 0) << invoiceNo.toStdString();
        QListView *list = screen->listView();
        // The row has to be scrolled into view before its rectangle is taken, as the click goes to
        // a position inside the viewport. The click is sent to the viewport because that is the
        // widget of a list view that receives the mouse.
        list->scrollTo(screen->listModel()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(screen->listModel()->index(row)).center());
        return sheet<InvoiceDetailsSheet>(QStringLiteral("invoiceDetailsSheet"));
    }

    // The list opened afresh (on the given filter) and the invoice's details opened from it.
    InvoiceDetailsSheet *openDetailsOf(qint64 id, InvoiceFilter filter = InvoiceFilter::all)
    {
        InvoicesScreen &page = openScreen();
        // Voided invoices are not listed under the starting filter, so a test that wants the
        // details of one has to pass the voided filter here.
        if (filter != InvoiceFilter::all)
            QTest::mouseClick(page.filterChip(filter), Qt::LeftButton);
        return openDetails(numberOf(id));
    }

    // The sheet a button of the details opens, or null when it opened none.
    template <typename T>
    T *openFromDetails(InvoiceDetailsSheet *details, const QString &buttonName, const QString &sheetName)
    {
        // A details sheet that did not open is passed on as null, which lets calls be chained; the
        // test then checks the last result once.
        if (!details)
            return nullptr;
        click(details, buttonName);
        return sheet<T>(sheetName);
    }
    QuickPaymentSheet *openPayment(InvoiceDetailsSheet *details)
    {
        return openFromDetails<QuickPaymentSheet>(details, QStringLiteral("payButton"), QStringLiteral("quickPaymentSheet"));
    }
    CreditNoteSheet *openCreditNote(InvoiceDetailsSheet *details)
    {
        return openFromDetails<CreditNoteSheet>(details, QStringLiteral("creditNoteButton"), QStringLiteral("creditNoteSheet"));
    }
    VoidInvoiceSheet *openVoid(InvoiceDetailsSheet *details)
    {
        return openFromDetails<VoidInvoiceSheet>(details, QStringLiteral("voidButton"), QStringLiteral("voidInvoiceSheet"));
    }

    // The list opened afresh, the invoice's details and its editor opened from them.
    InvoiceEditSheet *openEditor(qint64 id)
    {
        return openFromDetails<InvoiceEditSheet>(openDetailsOf(id), QStringLiteral("editButton"),
                                                 QStringLiteral("invoiceEditSheet"));
    }

    // The button must be enabled, because Qt drops a mouse click on a disabled one without a word
    // and the test would go on as if it had been pressed. A failed assertion here leaves only this
    // helper, so callers still check what the click should have opened.
    static void click(QWidget *parent, const QString &buttonName)
    {
        auto *button = parent->findChild<QAbstractButton *>(buttonName);
        ASSERT_NE(button, nullptr) << buttonName.toStdString();
        ASSERT_TRUE(button->isEnabled()) << buttonName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Presses the named button of the next modal dialog of that name once it is open.
    static void onDialog(const QString &dialogName, const std::function<void(QDialog *)> &action, int attempts = 100)
    {
        // This has to be armed before the click that opens the dialog: a modal dialog blocks that
        // click until it closes, and the timer fires inside the dialog's own event loop. It looks
        // again every 10 ms, about a second in all by default. Name and action are captured by
        // value because the caller's scope may be gone by then.
        QTimer::singleShot(10, [dialogName, action, attempts] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                if (dialog && dialog->objectName() == dialogName && dialog->isVisible()) {
                    action(dialog);
                    return;
                }
            }
            if (attempts > 0)
                onDialog(dialogName, action, attempts - 1);
        });
    }

    // Confirms the next confirmation prompt once it is open.
    static void confirmNextPrompt()
    {
        // Call this before the click that brings up the prompt, for the same reason as onDialog.
        onDialog(QString::fromLatin1(common::confirmDialogName),
                 [](QDialog *dialog) { QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton); });
    }

    // The reload after the next write reads a table that is gone.
    void breakTheReload() { sql::exec(raw(), QStringLiteral("DROP TABLE expenses")); }
    // Only the start of the message is compared; it ends in a colon and the cause of the failed
    // reload follows it.
    void expectSavedButNotReloaded()
    {
        const QString shown = messageOn(screen.get());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))) << shown.toStdString();
    }

    qint64 sell(const QList<SaleItem> &items, double paid, const QString &method = QStringLiteral("Cash"),
                std::optional<Customer> customer = std::nullopt)
    {
        // Writes to the database directly, without telling the state. A page that is already open
        // does not know of the sale until the state is reloaded.
        return db().createInvoice(sale(items, paid, method, customer));
    }
    // A sale to the customer Shwan, on account for what is not paid.
    qint64 sellOnAccount(const QList<SaleItem> &items, double paid = 0)
    {
        // The customer is created on the first call and reused afterwards, so several sales in one
        // test belong to the same account.
        if (!m_shwan)
            m_shwan = addCustomer(QStringLiteral("Shwan"));
        return sell(items, paid, QStringLiteral("Cash"), m_shwan);
    }
    QString numberOf(qint64 id) { return invoice(id).invoiceNo; }

    FakePresenter presenter;
    std::unique_ptr<AppState> state;
    std::unique_ptr<InvoicesScreen> screen;

private:
    InMemorySecureStore m_store;
    std::optional<Customer> m_shwan;
};

} // namespace

TEST_F(InvoicesScreenTest, AnEmptyBookShowsZeroAndTheEmptyMessage)
{
    // Nothing has been sold, so the net sales behind the percentage are 0 and it must still read
    // "0%". The list makes way for the empty message, while the title and the result count both
    // say 0.
    InvoicesScreen &page = openScreen();
    EXPECT_EQ(format::withoutIsolates(page.titleSubtitle()->text()), QStringLiteral("0 وەسڵی تۆمارکراو"));
    auto *percent = page.summaryCard()->findChild<QLabel *>(QStringLiteral("collectionPercent"));
    ASSERT_NE(percent, nullptr);
    EXPECT_EQ(percent->text(), QStringLiteral("0%"));
    EXPECT_TRUE(page.emptyState()->isVisible());
    EXPECT_FALSE(page.listView()->isVisible());
    EXPECT_EQ(format::withoutIsolates(page.resultCount()->text()), QStringLiteral("0 دەرئەنجام"));
}

TEST_F(InvoicesScreenTest, SearchAndFiltersNarrowTheList)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const Customer shwan = addCustomer(QStringLiteral("Shwan"));
    // Three sales that differ in what the filters and the search look at: one paid in cash, one
    // owed by a named customer, and one paid in cash but voided. Each chip below should leave
    // exactly one of them.
    const qint64 paid = sell({line(cable, 1, 10)}, 10);
    const qint64 due = sell({line(cable, 2, 10)}, 0, QStringLiteral("Card"), shwan);
    const qint64 voided = sell({line(cable, 1, 10)}, 10);
    db().adminVoidInvoice(voided, QStringLiteral("test"), {});
    InvoicesScreen &page = openScreen();

    EXPECT_EQ(format::withoutIsolates(page.titleSubtitle()->text()), QStringLiteral("3 وەسڵی تۆمارکراو")) << "voided invoices count in the title";
    EXPECT_EQ(page.listModel()->rowCount(), 2);
    EXPECT_EQ(rowOf(numberOf(voided)), -1);

    // The keys are sent one at a time, so the list is narrowed at every letter as it would be for
    // a person typing. "shw" matches the customer's name regardless of case.
    QTest::keyClicks(page.searchField(), QStringLiteral("shw"));
    EXPECT_EQ(page.listModel()->rowCount(), 1);
    EXPECT_EQ(rowOf(numberOf(due)), 0);
    page.searchField()->clear();
    QTest::keyClicks(page.searchField(), QStringLiteral("cash"));
    EXPECT_EQ(page.listModel()->rowCount(), 1) << "the method matches; the voided one is filtered out";
    EXPECT_EQ(rowOf(numberOf(paid)), 0);
    page.searchField()->clear();

    const std::pair<InvoiceFilter, qint64> chips[] = {
        {InvoiceFilter::due, due}, {InvoiceFilter::paid, paid}, {InvoiceFilter::voided, voided}};
    // The row count of 1 and the position 0 together prove that the chip shows the expected
    // invoice and nothing else. The chips are pressed one after the other, so each press must also
    // replace the previous filter.
    for (const auto &[filter, expected] : chips) {
        QTest::mouseClick(page.filterChip(filter), Qt::LeftButton);
        EXPECT_EQ(page.listModel()->rowCount(), 1) << filterEntry(filter).label.toStdString();
        EXPECT_EQ(rowOf(numberOf(expected)), 0);
        EXPECT_TRUE(page.filterChip(filter)->isChecked());
    }
    EXPECT_EQ(page.listModel()->index(0).data(InvoiceListModel::BadgeRole).toString(), QStringLiteral("ڕەشکراوە"));
    // No credit note has been made in this test, so this filter is the one that leaves the list
    // empty and brings up the empty message.
    QTest::mouseClick(page.filterChip(InvoiceFilter::returned), Qt::LeftButton);
    EXPECT_TRUE(page.emptyState()->isVisible());
    EXPECT_EQ(page.emptyState()->findChildren<QLabel *>().size() > 0, true);

    // The filter sheet sets the filter and closes.
    QTest::mouseClick(page.topButton(QStringLiteral("filterButton")), Qt::LeftButton);
    QWidget *filters = sheet(QStringLiteral("invoiceFilterSheet"));
    ASSERT_NE(filters, nullptr);
    // Four entries, since the sheet leaves out the returned filter that the page offers as a chip.
    // They follow the order of filterSheetOrder: entry 0 is all and entry 1 is voided.
    const auto entries = filters->findChildren<QPushButton *>(QStringLiteral("filterEntry"));
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[1]->property("filterLabel").toString(), QStringLiteral("ڕەشکراوەکان"));
    QTest::mouseClick(entries[0], Qt::LeftButton);
    // The page was on the returned filter, so this shows that the entry really changed it. The two
    // invoices that are not voided are listed again.
    EXPECT_EQ(page.filter(), InvoiceFilter::all);
    EXPECT_EQ(sheet(QStringLiteral("invoiceFilterSheet")), nullptr);
    EXPECT_EQ(page.listModel()->rowCount(), 2);
    // Opened again, the entry of the current filter carries the check.
    QTest::mouseClick(page.topButton(QStringLiteral("filterButton")), Qt::LeftButton);
    filters = sheet(QStringLiteral("invoiceFilterSheet"));
    ASSERT_NE(filters, nullptr);
    const auto again = filters->findChildren<QPushButton *>(QStringLiteral("filterEntry"));
    ASSERT_EQ(again.size(), 4);
    for (int i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i]->findChild<QWidget *>(QStringLiteral("currentFilterCheck")) != nullptr, i == 0) << i;
    filters->close();
}

// A sale made while the page is hidden (behind another page of the shell) is on the list the
// moment the page is shown again; the hidden page draws nothing for it before then.
TEST_F(InvoicesScreenTest, ASaleMadeWhileHiddenIsListedWhenShownAgain)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 first = sell({line(cable, 1, 10)}, 10);
    InvoicesScreen &page = openScreen();
    ASSERT_EQ(page.listModel()->rowCount(), 1);
    page.hide();

    // The sale is in the database at once, but the state learns of it from the reload on the next
    // line. The hidden page gets that news as well and must leave its list as it is.
    const qint64 second = sell({line(cable, 2, 10)}, 20);
    state->reload();
    settle();
    EXPECT_EQ(page.listModel()->rowCount(), 1) << "a hidden page waits";

    page.show();
    // Checked before the event loop has run again, so the refresh has to happen within show()
    // itself. If it were queued for later, the old list could be painted first.
    EXPECT_EQ(page.listModel()->rowCount(), 2) << "drawn before the first paint";
    settle();
    EXPECT_GE(rowOf(numberOf(second)), 0);
    EXPECT_GE(rowOf(numberOf(first)), 0);
    EXPECT_EQ(format::withoutIsolates(page.titleSubtitle()->text()), QStringLiteral("2 وەسڵی تۆمارکراو"));
}

TEST_F(InvoicesScreenTest, SerialLookupShowsAtMostSixRows)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 10, 5, 10, /*warranty=*/true);
    QStringList serials;
    // Eight serials match the typed text, more than the panel shows, so the count below proves the
    // limit and not merely the number of hits. The query is in lower case and still finds them.
    for (int i = 1; i <= 8; ++i)
        serials << QStringLiteral("SN-77-%1").arg(i);
    db().addProductSerials(*phone.id, serials);
    InvoicesScreen &page = openScreen();
    EXPECT_FALSE(page.serialPanel()->isVisible());
    QTest::keyClicks(page.searchField(), QStringLiteral("sn-77"));
    EXPECT_TRUE(page.serialPanel()->isVisible());
    EXPECT_EQ(page.serialPanel()->findChildren<QWidget *>(QStringLiteral("serialHit")).size(), kSerialHitsShown);
}

TEST_F(InvoicesScreenTest, TomanWithoutARateIsRefused)
{
    InvoicesScreen &page = openScreen();
    // No toman rate has been saved in this database, so the choice must leave the view as it was
    // and say why. Keeping the earlier value also avoids relying on which currency the page
    // started with.
    const QString before = page.currencyView();
    page.chooseDisplayCurrency(QStringLiteral("TOMAN"));
    EXPECT_EQ(page.currencyView(), before);
    EXPECT_EQ(messageOn(&page), QStringLiteral("سەرەتا نرخی TOMAN لە بەشی نرخی دراو تۆمار بکە."));
    // The second button replaces the first message, so the comparison below also shows that the
    // bar carries the latest text.
    QTest::mouseClick(page.topButton(QStringLiteral("addInvoiceButton")), Qt::LeftButton);
    EXPECT_EQ(messageOn(&page), QStringLiteral("بەشی زیادکردنی وەسڵ بکەرەوە"));
}

TEST_F(InvoicesScreenTest, TheSummaryStartsInTheLanguagesCurrencyWhileItHasARate)
{
    // "ku" starts in dinars. "fa" starts in toman only when there is a rate for it; with a rate of
    // 0 it falls back to dollars, as toman amounts could not be worked out.
    const struct {
        const char *language;
        const char *tomanPerUsd;
        QString view;
    } cases[] = {
        {"ku", "0", QStringLiteral("IQD")},
        {"fa", "0", QStringLiteral("USD")},
        {"fa", "60000", QStringLiteral("TOMAN")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.tomanPerUsd);
        // Both settings are written before openScreen, whose reload brings them into the state; a
        // page opened without that reload would still see the previous round's values.
        db().saveSetting(QStringLiteral("app_language"), QString::fromLatin1(c.language));
        db().saveSetting(QStringLiteral("toman_per_usd"), QString::fromLatin1(c.tomanPerUsd));
        EXPECT_EQ(openScreen().currencyView(), c.view);
    }
    // The language is shared by the whole process and the last round left it at "fa", so it is put
    // back for whatever runs next.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST_F(InvoicesScreenTest, TheRequestedInvoiceOpensOnArrivalAndOnlyOncePerId)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sell({line(cable, 1, 10)}, 10);
    // The id is handed to the constructor, as when another part of the program leads to an
    // invoice. The sheet must be open by the time the first events have been handled, without a
    // click on the list.
    InvoicesScreen &page = openScreen(id);
    auto *details = sheet<InvoiceDetailsSheet>(QStringLiteral("invoiceDetailsSheet"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->invoice().id, id);
    details->close();
    // The details were closed by hand, so setting the same id again must not bring them back. A
    // page that is handed its id repeatedly would otherwise keep reopening the sheet.
    page.setRequestedInvoiceId(id);
    EXPECT_EQ(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr) << "the same id does not reopen";
    page.setRequestedInvoiceId(9999);
    EXPECT_EQ(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr) << "an unknown id is ignored";
    // The two requests are the one from the constructor and the one for 9999. The repeated id is
    // not counted, while the unknown id is counted even though it opened nothing.
    EXPECT_EQ(page.openRequests(), 2);
}

TEST_F(InvoicesScreenTest, DetailsOfferTheActionsOfTheInvoiceState)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    // One invoice per state: settled, owing and voided. The actions are decided by the state, so a
    // missing button, not a disabled one, is what the checks look for.
    const qint64 paid = sell({line(cable, 1, 10)}, 10);
    const qint64 due = sellOnAccount({line(cable, 1, 10)});
    const qint64 voided = sell({line(cable, 1, 10)}, 10);
    db().adminVoidInvoice(voided, QStringLiteral("wrong"), {});
    InvoicesScreen &page = openScreen();

    InvoiceDetailsSheet *details = openDetails(numberOf(paid));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->button(QStringLiteral("payButton")), nullptr) << "nothing is due";
    EXPECT_NE(details->button(QStringLiteral("editButton")), nullptr);
    EXPECT_NE(details->button(QStringLiteral("creditNoteButton")), nullptr);
    EXPECT_NE(details->button(QStringLiteral("voidButton")), nullptr);
    details->close();

    details = openDetails(numberOf(due));
    ASSERT_NE(details, nullptr);
    EXPECT_NE(details->button(QStringLiteral("payButton")), nullptr);
    details->close();

    // The voided invoice is not in the starting list, so its chip has to be pressed before
    // openDetails can find a row for it.
    QTest::mouseClick(page.filterChip(InvoiceFilter::voided), Qt::LeftButton);
    details = openDetails(numberOf(voided));
    ASSERT_NE(details, nullptr);
    // A voided invoice takes no payment, edit, credit note or second void. What remains is
    // bringing it back, deleting it, reading its trail and printing it.
    for (const char *absent : {"payButton", "editButton", "creditNoteButton", "voidButton"})
        EXPECT_EQ(details->button(QString::fromLatin1(absent)), nullptr) << absent;
    for (const char *present : {"restoreButton", "deleteButton", "auditButton", "pdfButton"})
        EXPECT_NE(details->button(QString::fromLatin1(present)), nullptr) << present;
}

TEST_F(InvoicesScreenTest, AQuickPaymentIsRecordedAndPrintsItsReceipt)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    // Three pieces at 1,000 with nothing paid leave 3,000 due, which the sheet offers with its
    // thousands separator.
    const qint64 due = sellOnAccount({line(cable, 3, 1000)});
    QuickPaymentSheet *payment = openPayment(openDetailsOf(due));
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->amountField()->text(), QStringLiteral("3,000"));
    EXPECT_GE(payment->walletBox()->count(), 1);

    // One dinar above the due is refused, and the stored invoice must still show nothing paid. The
    // sheet stays open, so the next attempt uses the same one.
    payment->amountField()->setText(QStringLiteral("3,001"));
    QTest::mouseClick(payment->saveButton(), Qt::LeftButton);
    EXPECT_EQ(messageOn(payment), QStringLiteral("بڕ یان والێت دروست نییە."));
    EXPECT_DOUBLE_EQ(invoice(due).paid, 0);

    // A part payment typed with a comma. It must give one payment row and one receipt, and both
    // sheets close because their figures are out of date.
    payment->amountField()->setText(QStringLiteral("1,250"));
    QTest::mouseClick(payment->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(invoice(due).paid, 1250);
    EXPECT_EQ(count(QStringLiteral("payments"), QStringLiteral("invoice_id = ?"), {due}), 1);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].startsWith(QStringLiteral("preview ZELTO_Cash_Receipt_CR"))) << presenter.shown[0].toStdString();
    EXPECT_EQ(sheet(QStringLiteral("quickPaymentSheet")), nullptr);
    EXPECT_EQ(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr);
    // 1,750 is still owed, so the status must begin with the word for what remains. Five
    // characters are that word and its colon, without the direction marks and the amount after
    // them.
    EXPECT_EQ(screen->listModel()->index(rowOf(numberOf(due))).data(InvoiceListModel::StatusRole).toString().left(5),
              QStringLiteral("ماوە:"));
}

// 7,500 dinars due on a dollar invoice at 1,310 are offered as 5.73 dollars (7,506.30 dinars):
// the offered amount settles the invoice.
TEST_F(InvoicesScreenTest, TheOfferedDollarAmountOfADinarDueSettlesTheInvoice)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 due = sellOnAccount({line(cable, 1, 7500)});
    // The fixture's sale is in dinars, so the stored row is changed to a dollar invoice. This has
    // to come before openDetailsOf, which reloads the state.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET currency = 'USD', exchange_rate = 1310 WHERE id = ?"), {due});
    QuickPaymentSheet *payment = openPayment(openDetailsOf(due));
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->amountField()->text(), QStringLiteral("5.73"));
    ASSERT_GE(payment->walletBox()->count(), 1);
    QTest::mouseClick(payment->saveButton(), Qt::LeftButton);
    settle();
    // The message is read only if the check fails, as gtest does not evaluate the streamed text
    // otherwise. That matters because the sheet may already be deleted when the payment succeeds.
    EXPECT_EQ(sheet(QStringLiteral("quickPaymentSheet")), nullptr) << messageOn(payment).toStdString();
    // Exactly 7,500 is recorded, not the 7,506.30 that 5.73 dollars would come to. Both the
    // invoice and the payment row are checked, so the two cannot drift apart.
    EXPECT_DOUBLE_EQ(invoice(due).paid, 7500);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM payments WHERE invoice_id = ?"), {due}).toDouble(), 7500);
}

// The payment went through: when the lists cannot be read again the details sheet closes, so its
// old figures and its pay button are not offered again, and the page says it was recorded.
TEST_F(InvoicesScreenTest, APaymentThatWentThroughClosesTheDetailsWhenTheListsCannotBeReloaded)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 due = sellOnAccount({line(cable, 3, 1000)});
    QuickPaymentSheet *payment = openPayment(openDetailsOf(due));
    ASSERT_NE(payment, nullptr);
    payment->amountField()->setText(QStringLiteral("1,000"));
    // The table is dropped only once the sheets are open, because opening them reloads the state
    // and would fail first. The payment itself does not need this table, so it is stored and only
    // the reload after it fails.
    breakTheReload();
    QTest::mouseClick(payment->saveButton(), Qt::LeftButton);
    settle();

    EXPECT_DOUBLE_EQ(invoice(due).paid, 1000);
    EXPECT_EQ(sheet(QStringLiteral("quickPaymentSheet")), nullptr);
    EXPECT_EQ(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr) << "a payment that went through is not offered again";
    expectSavedButNotReloaded();
    // The receipt of what was recorded still opens.
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].startsWith(QStringLiteral("preview ZELTO_Cash_Receipt_CR"))) << presenter.shown[0].toStdString();
}

TEST_F(InvoicesScreenTest, AnInvoiceWithoutAWalletOfItsCurrencyCannotBePaid)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 due = sellOnAccount({line(cable, 1, 100)});
    // The dinar wallets are switched off before the page is opened and its state reloaded. The
    // offered amount is valid, so the refusal below can only come from the empty wallet list; it
    // uses the same sentence as a wrong amount.
    sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE currency = 'IQD'"));
    QuickPaymentSheet *payment = openPayment(openDetailsOf(due));
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->walletBox()->count(), 0);
    QTest::mouseClick(payment->saveButton(), Qt::LeftButton);
    EXPECT_EQ(messageOn(payment), QStringLiteral("بڕ یان والێت دروست نییە."));
}

TEST_F(InvoicesScreenTest, InvoicePdfIsPreviewedAndSharedInTheChosenLanguage)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sell({line(cable, 1, 10)}, 10);
    InvoiceDetailsSheet *details = openDetailsOf(id);
    ASSERT_NE(details, nullptr);
    click(details, QStringLiteral("pdfButton"));
    click(details, QStringLiteral("shareButton"));
    // From here on the language sheet is closed without a choice. The third press must add
    // nothing, so the list below holds the two documents from before.
    presenter.answer = std::nullopt;
    click(details, QStringLiteral("pdfButton"));
    const QString file = QStringLiteral("ZELTOVizivoro_Invoice_") + numberOf(id) + QStringLiteral(".pdf");
    EXPECT_EQ(presenter.shown, (QStringList{QStringLiteral("preview ") + file, QStringLiteral("share ") + file}))
        << "closing the language sheet builds nothing";
    EXPECT_NE(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr) << "the details sheet stays open";

    // The language sheet: its grey line, no language chosen in advance, one tile per document language.
    EXPECT_EQ(presenter.lastCaption, QStringLiteral("Choose the language for this invoice"));
    EXPECT_FALSE(presenter.lastPreselected.has_value());
    QStringList codes;
    // The tiles are compared with the names from ZeltoI18n, so they follow a change there. An icon
    // of 0 would mean a language was added without one.
    for (const PdfPresenter::LanguageChoice &choice : presenter.lastChoices) {
        codes << choice.code;
        EXPECT_EQ(choice.badge, ZeltoI18n::languageName(choice.code));
        EXPECT_EQ(choice.name, ZeltoI18n::documentLanguageTitle(choice.code));
        EXPECT_NE(choice.icon, 0) << choice.code.toStdString();
    }
    // Turkish is expected only where the program offers it, which keeps the test valid in both
    // cases. The order counts as well, since the lists are compared as a whole.
    QStringList expected = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en")};
    if (ZeltoI18n::isLanguageAvailable(QStringLiteral("tr")))
        expected << QStringLiteral("tr");
    EXPECT_EQ(codes, expected);
}

TEST_F(InvoicesScreenTest, ACreditNoteIsSavedFromTheReturnSheet)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    // Two and a half pieces at 100, fully paid. The fraction matters: whole steps cannot land on
    // 2.5, so the last step up has to stop at the limit.
    const qint64 id = sell({line(cable, 2.5, 100)}, 250);
    CreditNoteSheet *refund = openCreditNote(openDetailsOf(id));
    ASSERT_NE(refund, nullptr);
    EXPECT_FALSE(refund->saveButton()->isEnabled());
    // A paid invoice owes nothing to lower: its return starts as the customer's credit.
    EXPECT_FALSE(refund->findChild<QCheckBox *>(QStringLiteral("reduceSwitch"))->isChecked());

    QTest::mouseClick(refund->saveButton(), Qt::LeftButton); // disabled: nothing happens
    // The steps give 1, 2 and then 2.5 instead of 3. The button is looked up again for each press,
    // and the events are handled in between, so the test does not hold on to a button the sheet
    // may have replaced.
    for (int i = 0; i < 3; ++i) {
        click(refund, QStringLiteral("plusButton"));
        settle();
    }
    EXPECT_DOUBLE_EQ(refund->lines()[0].chosen, 2.5);
    // At the limit there is nothing more to return, so the plus button is off. A step down takes a
    // whole piece from 2.5 and lands on 1.5, not back on 2.
    EXPECT_FALSE(refund->findChild<QToolButton *>(QStringLiteral("plusButton"))->isEnabled());
    EXPECT_EQ(refund->findChild<QLineEdit *>(QStringLiteral("quantityField"))->text(), QStringLiteral("2.50"));
    click(refund, QStringLiteral("minusButton"));
    settle();
    EXPECT_DOUBLE_EQ(refund->lines()[0].chosen, 1.5);
    // The third entry of the reason list, whose text is compared with the stored row below;
    // reordering the list would change what is saved here. The note's outer blanks should not
    // reach the database.
    refund->reasonBox()->setCurrentIndex(2);
    refund->noteField()->setPlainText(QStringLiteral("  shelf  "));
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    settle();

    ASSERT_EQ(count(QStringLiteral("credit_notes"), QStringLiteral("invoice_id = ?"), {id}), 1);
    const QVariantMap note = row(QStringLiteral("SELECT * FROM credit_notes WHERE invoice_id = ?"), {id});
    EXPECT_EQ(note.value(QStringLiteral("reason")).toString(), QStringLiteral("کەموکوڕی / عەیب"));
    EXPECT_EQ(note.value(QStringLiteral("note")).toString(), QStringLiteral("shelf"));
    // 1.5 pieces at 100 give 150. The balance flag is stored as 0 because the switch began
    // unticked for a paid invoice and was not touched.
    EXPECT_NEAR(note.value(QStringLiteral("amount")).toDouble(), 150, 1e-6);
    EXPECT_EQ(note.value(QStringLiteral("reduce_customer_balance")).toInt(), 0);
    EXPECT_EQ(sheet(QStringLiteral("creditNoteSheet")), nullptr);
    ASSERT_NE(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr) << "the details sheet stays open";
    EXPECT_EQ(messageOn(sheet(QStringLiteral("invoiceDetailsSheet"))),
              QStringLiteral("پسوولەی گەڕاندنەوە تۆمار کرا؛ کۆگا، وەسڵ و حیسابی کڕیار نوێکرانەوە."));
    EXPECT_EQ(screen->listModel()->index(rowOf(numberOf(id))).data(InvoiceListModel::BadgeRole).toString(),
              QStringLiteral("گەڕاوە"));

    // The invoice is now locked for editing.
    sheet<InvoiceDetailsSheet>(QStringLiteral("invoiceDetailsSheet"))->close();
    InvoiceDetailsSheet *details = openDetails(numberOf(id));
    ASSERT_NE(details, nullptr);
    // The edit button is still there and enabled; the refusal comes when it is pressed. An edit
    // would rewrite the lines that the credit note refers to, so the editor must not open.
    click(details, QStringLiteral("editButton"));
    EXPECT_EQ(sheet(QStringLiteral("invoiceEditSheet")), nullptr);
    EXPECT_EQ(messageOn(details), QStringLiteral("ئەم وەسڵە پسوولەی گەڕاندنەوەی تۆمارکراوی هەیە؛ سەرەتا ئەو تۆمارە چارەسەر "
                                                 "بکە پاشان وەسڵ دەستکاری بکە."));
}

// The quantity field is labelled and read as it is typed: the figures and the save button follow
// each key while the field keeps the text, the caret and the focus; leaving it writes it in its
// own form, clamped to what can be returned.
TEST_F(InvoicesScreenTest, AReturnQuantityIsReadAsItIsTyped)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sell({line(cable, 3, 100)}, 300);
    CreditNoteSheet *refund = openCreditNote(openDetailsOf(id));
    ASSERT_NE(refund, nullptr);
    auto *caption = refund->findChild<QLabel *>(QStringLiteral("quantityLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("بڕ"));

    // The field is looked up anew each time and hidden ones are passed over, so the test still
    // finds the current field if the sheet has rebuilt its line.
    const auto field = [&] {
        for (QLineEdit *found : refund->findChildren<QLineEdit *>(QStringLiteral("quantityField")))
            if (!found->isHidden())
                return found;
        return static_cast<QLineEdit *>(nullptr);
    };
    field()->setFocus();
    // "1." is a number only half typed. It already counts as 1 and enables the button, but writing
    // it back as "1" would swallow the point and turn the next key into 15 instead of 1.5.
    QTest::keyClicks(field(), QStringLiteral("1."));
    settle();
    EXPECT_DOUBLE_EQ(refund->lines()[0].chosen, 1);
    EXPECT_EQ(field()->text(), QStringLiteral("1.")) << "the text stays as typed";
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(refund->saveButton()->isEnabled());
    QTest::keyClicks(field(), QStringLiteral("5"));
    settle();
    EXPECT_DOUBLE_EQ(refund->lines()[0].chosen, 1.5);
    // The credit of the line follows the typed text without leaving the field: 1.5 x 100 = 150.
    EXPECT_EQ(refund->findChild<QLabel *>(QStringLiteral("lineCredit"))->text(), QStringLiteral("150 IQD"));

    // More than was sold is held at what can be returned; leaving the field shows it.
    field()->selectAll();
    // The 9 replaces the selected text. The chosen quantity is held at the 3 sold right away,
    // while the field itself is corrected only when the focus moves on.
    QTest::keyClicks(field(), QStringLiteral("9"));
    settle();
    EXPECT_DOUBLE_EQ(refund->lines()[0].chosen, 3);
    refund->saveButton()->setFocus();
    settle();
    EXPECT_EQ(field()->text(), QStringLiteral("3"));
}

// The details sheet a return was made from shows the invoice as it now stands: the credit, the
// total after it and what is still due; a payment from it starts at that due, which the store takes.
TEST_F(InvoicesScreenTest, TheDetailsSheetFollowsAReturnMadeFromIt)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sellOnAccount({line(cable, 3, 100)});
    InvoiceDetailsSheet *details = openDetailsOf(id);
    ASSERT_NE(details, nullptr);
    // Finds a row by its label and returns its value, or "(none)" if the sheet has no such row.
    // The sheet is captured by reference, so after the variable is set again further down, the
    // same helper reads the current sheet.
    const auto shown = [&](const char *label) {
        for (QWidget *row : details->findChildren<QWidget *>(QStringLiteral("detailRow")))
            if (row->property("label").toString() == QString::fromUtf8(label))
                return format::withoutIsolates(row->property("value").toString());
        return QStringLiteral("(none)");
    };
    // The expected amounts go through the program's own formatter, so the checks are about the
    // figures and do not break when the way money is written changes.
    const auto iqd = [](double amount) {
        return format::withoutIsolates(format::transactionMoney(amount, QStringLiteral("IQD"), 1));
    };
    EXPECT_EQ(shown("پارەی ماوە"), iqd(300));
    EXPECT_EQ(shown("گەڕاندنەوە / Credit note"), QStringLiteral("(none)"));

    CreditNoteSheet *refund = openCreditNote(details);
    ASSERT_NE(refund, nullptr);
    // One of three pieces is returned. The invoice still owes, so the credit of 100 lowers its due
    // from 300 to 200 without touching the switch.
    refund->setChosen(0, 1);
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(sheet(QStringLiteral("creditNoteSheet")), nullptr);

    // The sheet is fetched again instead of reusing the old pointer, in case it was replaced while
    // following the return.
    details = sheet<InvoiceDetailsSheet>(QStringLiteral("invoiceDetailsSheet"));
    ASSERT_NE(details, nullptr) << "the details sheet stays open";
    // The original total stays at 300 and the reduced one appears in a row of its own, so both
    // remain readable beside the due of 200.
    EXPECT_EQ(shown("کۆی گشتی"), iqd(300));
    EXPECT_EQ(shown("کۆی دوای گەڕاندنەوە"), iqd(200));
    EXPECT_EQ(shown("پارەی ماوە"), iqd(200));
    EXPECT_EQ(details->figures().due, 200);

    QuickPaymentSheet *payment = openPayment(details);
    ASSERT_NE(payment, nullptr);
    // The payment has to start from the reduced due. Had the sheet kept the old figures, it would
    // offer 300, which is more than the invoice owes.
    EXPECT_EQ(payment->amountField()->text(), QStringLiteral("200"));
    ASSERT_GT(payment->walletBox()->count(), 0);
    // No language is chosen for the receipt, so none is built; the test is only about the payment
    // being stored.
    presenter.answer = std::nullopt;
    QTest::mouseClick(payment->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_NEAR(invoice(id).paid, 200, 1e-6);
}

// An invoice that still owes lowers its due by the return at first; a return past what it owes
// is refused with a sentence saying what to do, and the sheet keeps what was chosen.
TEST_F(InvoicesScreenTest, AReturnLowersTheDueOnlyOfAnInvoiceThatStillOwes)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    // Four pieces at 100 with 250 paid leave 150 owing. Returning all four is a credit of 400, far
    // above what can be taken off the due.
    const qint64 id = sellOnAccount({line(cable, 4, 100)}, 250);
    CreditNoteSheet *refund = openCreditNote(openDetailsOf(id));
    ASSERT_NE(refund, nullptr);
    auto *reduce = refund->findChild<QCheckBox *>(QStringLiteral("reduceSwitch"));
    EXPECT_TRUE(reduce->isChecked());
    refund->chooseAll();
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(count(QStringLiteral("credit_notes"), QStringLiteral("invoice_id = ?"), {id}), 0);
    EXPECT_TRUE(messageOn(refund).contains(QStringLiteral("گەڕاندنەوەکە لە قەرزی ماوەی وەسڵەکە زیاترە")))
        << messageOn(refund).toStdString();
    // The refusal must leave the sheet usable: the chosen quantity is still there, so the user
    // only has to change the switch and save again.
    EXPECT_DOUBLE_EQ(refund->lines()[0].chosen, 4);
    // With the switch off the credit no longer has to fit into the remaining due, and the same
    // return of 400 is stored with the balance flag at 0.
    reduce->setChecked(false);
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(count(QStringLiteral("credit_notes"), QStringLiteral("invoice_id = ? AND reduce_customer_balance = 0"), {id}), 1);
}

TEST_F(InvoicesScreenTest, ACreditNoteRefusedByTheStoreShowsTheFullError)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sell({line(cable, 1, 100)}, 100);
    CreditNoteSheet *refund = openCreditNote(openDetailsOf(id));
    ASSERT_NE(refund, nullptr);
    refund->chooseAll();
    // The invoice is voided behind the open sheet, which still holds the earlier record. The sheet
    // sees no obstacle, so the refusal has to come from the store and be shown word for word.
    db().adminVoidInvoice(id, QStringLiteral("meanwhile"), {});
    QTest::mouseClick(refund->saveButton(), Qt::LeftButton);
    EXPECT_EQ(messageOn(refund), QStringLiteral("نەتوانرا گەڕاندنەوەکە تۆمار بکرێت: ڕەشکردنەوە/Credit Note بۆ وەسڵی "
                                                "ڕەشکراو ڕێگەپێدراو نییە؛ سەرەتا وەسڵەکە بگەڕێنەوە."));
    EXPECT_TRUE(refund->saveButton()->isEnabled()) << "the saving flag is cleared";
}

TEST_F(InvoicesScreenTest, EditingALineRewritesTheInvoice)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const Product plug = addProduct(QStringLiteral("Plug"), 20, 2, 7);
    // Two cables at 10 on account. The plug is not on the invoice yet and is added in the editor,
    // so the save has to change one line and insert another.
    const qint64 id = sellOnAccount({line(cable, 2, 10)});
    auto *editor = openEditor(id);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->lines().size(), 1);
    // The invoice's customer is chosen; the cash entry is listed first but cannot be chosen, since
    // the store would keep the customer under the cash name.
    auto *customers = editor->findChild<QComboBox *>(QStringLiteral("customerBox"));
    EXPECT_EQ(customers->currentText(), QStringLiteral("Shwan"));
    EXPECT_EQ(customers->itemText(0), QStringLiteral("Cash Customer / بێ کڕیار"));
    EXPECT_FALSE(qobject_cast<QStandardItemModel *>(customers->model())->item(0)->isEnabled());
    // The amounts name their unit after the field.
    const auto unitOf = [&](const char *name) {
        auto *label = editor->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("(none)");
    };
    EXPECT_EQ(unitOf("taxSuffix"), QStringLiteral("%"));
    // The price field carries its label above it.
    EXPECT_EQ(unitOf("priceLabel"), QStringLiteral("نرخ"));
    EXPECT_TRUE(editor->findChild<QLabel *>(QStringLiteral("priceLabel"))->isVisible());
    EXPECT_EQ(unitOf("discountSuffix"), format::currencyCompactLabel(QStringLiteral("IQD")));
    EXPECT_EQ(unitOf("priceSuffix"), format::currencyCompactLabel(QStringLiteral("IQD")));
    click(editor, QStringLiteral("plusButton"));
    settle();
    EXPECT_DOUBLE_EQ(editor->lines()[0].qty, 3);
    auto *price = editor->findChild<QLineEdit *>(QStringLiteral("priceField"));
    // The old price is selected first so that the typed 12 replaces it instead of being added to
    // it. The line takes the new price while the focus is still in the field.
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(editor->lines()[0].unitPrice, 12);
    editor->addProduct(plug);
    editor->discountField()->setText(QStringLiteral("3"));
    // Three cables at 12, one plug at 7 and a discount of 3 give 40. The editor's figures must
    // match what is stored after the save.
    EXPECT_DOUBLE_EQ(editor->totals().total, 36 + 7 - 3);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    settle();

    const InvoiceRecord saved = invoice(id);
    EXPECT_DOUBLE_EQ(saved.total, 40);
    EXPECT_DOUBLE_EQ(saved.discount, 3);
    EXPECT_EQ(count(QStringLiteral("invoice_items"), QStringLiteral("invoice_id = ?"), {id}), 2);
    // The sale took 2 of the 50 cables and the edited invoice has 3, so 47 must remain. Taking the
    // new quantity without giving back the old one would leave 45.
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 47);
    EXPECT_DOUBLE_EQ(stockOf(*plug.id), 19);
    EXPECT_EQ(sheet(QStringLiteral("invoiceEditSheet")), nullptr);
    EXPECT_EQ(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr);
    EXPECT_EQ(messageOn(screen.get()), QStringLiteral("وەسڵەکە بە سەرکەوتوویی دەستکاری کرا؛ کۆگا و کۆی گشتی نوێکرانەوە."));
}

TEST_F(InvoicesScreenTest, TheEditorShowsAndTakesAmountsInTheInvoiceCurrency)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    // At 1,310 a stored price of 13,100 dinars is shown as 10 dollars, and a typed 12 is stored as
    // 12 x 1,310 = 15,720. On the dinar invoice the same stored rate must be ignored, or a typed
    // 12 would be multiplied as well.
    const struct {
        const char *currency;
        double storedRate;
        QString shownPrice;
        double typedStored; // base price after typing 12
    } cases[] = {
        {"USD", 1310, QStringLiteral("10"), 15720},
        // The base currency is shown and entered at rate 1 whatever rate it stores.
        {"IQD", 1310, QStringLiteral("13,100"), 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.currency);
        const qint64 id = sellOnAccount({line(cable, 1, 13100)});
        sql::exec(raw(), QStringLiteral("UPDATE invoices SET currency = ?, exchange_rate = ? WHERE id = ?"),
                  {QString::fromLatin1(c.currency), c.storedRate, id});
        auto *editor = openEditor(id);
        ASSERT_NE(editor, nullptr);
        auto *price = editor->findChild<QLineEdit *>(QStringLiteral("priceField"));
        EXPECT_EQ(price->text(), c.shownPrice);
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("12"));
        EXPECT_DOUBLE_EQ(editor->lines()[0].unitPrice, c.typedStored);
        // Both sheets are closed before the next round, so that a search by name cannot find the
        // ones of the previous invoice.
        editor->close();
        sheet<InvoiceDetailsSheet>(QStringLiteral("invoiceDetailsSheet"))->close();
        settle();
    }
}

TEST_F(InvoicesScreenTest, AnEditThatWentThroughIsReportedAsSavedWhenTheListsCannotBeReloaded)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sellOnAccount({line(cable, 2, 10)});
    auto *editor = openEditor(id);
    ASSERT_NE(editor, nullptr);
    click(editor, QStringLiteral("plusButton"));
    settle();
    // As with the payment, the table goes only after the editor is open. The edit is stored and
    // the reload after it fails, and the total of 3 x 10 = 30 proves the first part.
    breakTheReload();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    settle();

    EXPECT_DOUBLE_EQ(invoice(id).total, 30);
    EXPECT_EQ(sheet(QStringLiteral("invoiceEditSheet")), nullptr) << "a save that went through is not offered again";
    expectSavedButNotReloaded();
}

TEST_F(InvoicesScreenTest, AnEditBelowThePaidAmountCannotBeSavedAndStoreErrorsAreShown)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 5);
    // Two cables at 10, fully paid, which leaves 3 of 5 in stock. The paid 20 is the floor for the
    // first half of the test, and the stock of 5 the ceiling for the second.
    const qint64 id = sell({line(cable, 2, 10)}, 20);
    auto *editor = openEditor(id);
    ASSERT_NE(editor, nullptr);
    // The figures follow a price as it is typed, before the field is left.
    auto *price = editor->findChild<QLineEdit *>(QStringLiteral("priceField"));
    price->setFocus();
    price->selectAll();
    // At a price of 5 the total is 10, below the 20 paid, so saving is blocked and the warning
    // shown while the field still has the focus. One piece less makes it 5 and must not lift the
    // block.
    QTest::keyClicks(price, QStringLiteral("5"));
    EXPECT_TRUE(price->hasFocus());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->findChild<QWidget *>(QStringLiteral("paidWarning"))->isHidden());
    click(editor, QStringLiteral("minusButton"));
    settle();
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("paidWarning"))->isVisible());

    // More than the stock: the store refuses and the editor keeps the changes.
    for (int i = 0; i < 6; ++i) {
        click(editor, QStringLiteral("plusButton"));
        settle();
    }
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(messageOn(editor), QStringLiteral("نەتوانرا وەسڵەکە نوێ بکرێتەوە: ستۆکی Cable بەس نییە"));
    EXPECT_DOUBLE_EQ(editor->lines()[0].qty, 7);
    // The stored invoice keeps its total of 20, so the refused edit left nothing half written.
    EXPECT_DOUBLE_EQ(invoice(id).total, 20);
}

TEST_F(InvoicesScreenTest, LinesOfArchivedProductsCountInTheEditorsFigures)
{
    // A paid invoice of a cable still on sale and a lamp since taken out of the catalogue.
    const Product cable = addProduct(QStringLiteral("Cable"), 10);
    const Product lamp = addProduct(QStringLiteral("Lamp"), 1);
    // Paid in full, 2 x 10 + 30 = 50, so leaving the lamp out of the figures would make the
    // invoice look overpaid at once.
    const qint64 id = sellOnAccount({line(cable, 2, 10), line(lamp, 1, 30)}, 50);
    db().deleteProduct(*lamp.id);
    auto *editor = openEditor(id);
    ASSERT_NE(editor, nullptr);
    // The lamp can no longer be edited, so it is held apart from the editable lines. Code that
    // adds up an edited invoice has to take both lists.
    ASSERT_EQ(editor->lines().size(), 1);
    ASSERT_EQ(editor->keptLines().size(), 1);

    // The figures are the invoice's: 20 + 30, so the paid 50 does not block the save.
    EXPECT_DOUBLE_EQ(editor->totals().subtotal, 50);
    EXPECT_DOUBLE_EQ(editor->totals().total, 50);
    EXPECT_FALSE(editor->findChild<QWidget *>(QStringLiteral("paidWarning"))->isVisible());
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    // The discount is limited by the whole invoice, the kept line included.
    editor->discountField()->setText(QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(editor->totals().discount, 45);
    EXPECT_FALSE(editor->saveButton()->isEnabled()) << "50 paid is above the new total of 5";
    editor->discountField()->setText(QStringLiteral("0"));
    // Three cables and the kept lamp make 30 + 30 = 60, which is what must be stored.
    click(editor, QStringLiteral("plusButton"));
    settle();
    EXPECT_DOUBLE_EQ(editor->totals().total, 60);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    settle();

    EXPECT_DOUBLE_EQ(invoice(id).total, 60);
    EXPECT_EQ(count(QStringLiteral("invoice_items"), QStringLiteral("invoice_id = ?"), {id}), 2);
    // The lamp's line has to survive the save with its product and quantity; a save that wrote
    // back only the editable lines would lose it.
    EXPECT_EQ(count(QStringLiteral("invoice_items"), QStringLiteral("invoice_id = ? AND product_id = ? AND qty = 1"),
                    {id, *lamp.id}),
              1);
    // One more cable left the stock, 10 - 3 = 7, and the lamp stays at 0: the kept line is neither
    // given back nor taken twice.
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 7);
    EXPECT_DOUBLE_EQ(stockOf(*lamp.id), 0);
}

TEST_F(InvoicesScreenTest, AnInvoiceWithALineWithoutAProductIsRefusedBeforeEditing)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 10);
    // The second line, with the highest id, becomes the one without a product. It counts for 25 of
    // the total of 35, so an editor that skipped it would shrink the invoice.
    const qint64 id = sellOnAccount({line(cable, 1, 10), line(cable, 1, 25)});
    // A labour line of a service invoice is stored without a product.
    sql::exec(raw(),
              QStringLiteral("UPDATE invoice_items SET product_id = NULL, product_name = 'Fit screen' WHERE id = "
                             "(SELECT MAX(id) FROM invoice_items WHERE invoice_id = ?)"),
              {id});
    InvoiceDetailsSheet *details = openDetailsOf(id);
    ASSERT_NE(details, nullptr);
    click(details, QStringLiteral("editButton"));
    EXPECT_EQ(sheet(QStringLiteral("invoiceEditSheet")), nullptr);
    // The refusal names the line, so the user can tell which one stands in the way. The stored
    // total must stay at 35.
    EXPECT_EQ(messageOn(details),
              QStringLiteral("نەتوانرا وەسڵەکە نوێ بکرێتەوە: کاڵای وەسڵ دروست نییە \u2022 Fit screen"));
    EXPECT_DOUBLE_EQ(invoice(id).total, 35);
}

TEST_F(InvoicesScreenTest, InvoicesOnCreditReadAsCreditNotCash)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 20);
    const qint64 cash = sell({line(cable, 1, 10)}, 10);
    const qint64 onAccount = sellOnAccount({line(cable, 1, 10)});
    // 4 of 10 received, so this invoice has a due and still counts as cash. What decides between
    // cash and credit is whether anything was received at all.
    const qint64 part = sellOnAccount({line(cable, 1, 10)}, 4);
    // A row written before the rule: nothing received, yet "Cash".
    const qint64 older = sellOnAccount({line(cable, 1, 10)});
    // The stored method is forced back to "Cash" with nothing paid. The list must go by the
    // payment and read it as credit, which is why the search for "cash" below finds two rows and
    // not three.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET payment_method = 'Cash' WHERE id = ?"), {older});
    openScreen();
    const auto method = [&](qint64 id) {
        return screen->listModel()->index(rowOf(numberOf(id))).data(InvoiceListModel::MethodRole).toString();
    };
    EXPECT_EQ(method(cash), QStringLiteral("کاش"));
    EXPECT_EQ(method(onAccount), QStringLiteral("قەرز"));
    EXPECT_EQ(method(part), QStringLiteral("کاش")) << "partly paid: the method of the money received";
    EXPECT_EQ(method(older), QStringLiteral("قەرز"));

    // Searching for "cash" finds the invoices paid in cash only.
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("invoiceSearch"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("cash"));
    settle();
    EXPECT_EQ(screen->listModel()->rowCount(), 2);
    EXPECT_GE(rowOf(numberOf(cash)), 0);
    EXPECT_GE(rowOf(numberOf(part)), 0);
}

TEST_F(InvoicesScreenTest, VoidRestoreAndDeleteWithTheirMessagesAndAuditRows)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sell({line(cable, 2, 10)}, 20);
    const QString number = numberOf(id);
    // The owner's name is saved with blanks around it, and before openScreen so that the reload
    // picks it up. It should appear trimmed as the actor in the void reason and in the audit rows.
    db().saveSettingsBatch({{QStringLiteral("owner_name"), QStringLiteral("  Aram ")}});
    InvoicesScreen &page = openScreen();

    // The trail starts empty.
    InvoiceDetailsSheet *details = openDetails(number);
    ASSERT_NE(details, nullptr);
    click(details, QStringLiteral("auditButton"));
    QWidget *trail = sheet(QStringLiteral("adminHistorySheet"));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(format::withoutIsolates(trail->findChild<QLabel *>(QStringLiteral("auditCount"))->text()), QStringLiteral("0 تۆمار"));
    trail->close();

    // Void.
    VoidInvoiceSheet *voidSheet = openVoid(details);
    ASSERT_NE(voidSheet, nullptr);
    EXPECT_FALSE(voidSheet->voidButton()->isEnabled());
    // The tick alone is not enough: with a reason of blanks the button stays off, and it is usable
    // once the reason has real text.
    QTest::keyClicks(voidSheet->reasonField(), QStringLiteral("   "));
    voidSheet->confirmTick()->setChecked(true);
    EXPECT_FALSE(voidSheet->voidButton()->isEnabled()) << "a blank reason";
    voidSheet->reasonField()->setPlainText(QStringLiteral("Wrong price"));
    voidSheet->noteField()->setPlainText(QStringLiteral("cash back"));
    QTest::mouseClick(voidSheet->voidButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(invoice(id).isVoided);
    // The reason, the note and the actor are joined into one stored text. The two sold cables are
    // back, so the stock is at its starting 50.
    EXPECT_EQ(invoice(id).voidReason, QStringLiteral("Wrong price • cash back • ADMIN: Aram"));
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 50);
    EXPECT_EQ(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr);
    EXPECT_EQ(messageOn(&page), QStringLiteral("وەسڵ ڕەشکرایەوە؛ قاسە، کۆگا، سریاڵ، قەرز و ڕاپۆرت هەمووی خۆکارانە نوێکرانەوە."));

    // Restore after confirming.
    QTest::mouseClick(page.filterChip(InvoiceFilter::voided), Qt::LeftButton);
    details = openDetails(number);
    ASSERT_NE(details, nullptr);
    // Armed before the click, because the restore button waits in the prompt until it is answered.
    // A restore takes the two cables out of the stock again, which leaves 48.
    confirmNextPrompt();
    click(details, QStringLiteral("restoreButton"));
    settle();
    EXPECT_FALSE(invoice(id).isVoided);
    EXPECT_DOUBLE_EQ(stockOf(*cable.id), 48);
    EXPECT_EQ(messageOn(&page), QStringLiteral("وەسڵ دووبارە چالاک کرایەوە؛ قاسە، کۆگا، سریاڵ و حسابات خۆکارانە ڕێکخرانەوە."));

    // Void again, then delete for good.
    db().adminVoidInvoice(id, QStringLiteral("Duplicate"), {}, QStringLiteral("Aram"));
    state->reload();
    settle();
    details = openDetails(number);
    ASSERT_NE(details, nullptr);
    click(details, QStringLiteral("deleteButton"));
    auto *deleteSheet = sheet<DeleteInvoiceSheet>(QStringLiteral("deleteInvoiceSheet"));
    ASSERT_NE(deleteSheet, nullptr);
    QTest::keyClicks(deleteSheet->reasonField(), QStringLiteral("Duplicate"));
    // The number is typed in lower case first and must not unlock the deletion. Blanks around the
    // right number are forgiven.
    QTest::keyClicks(deleteSheet->confirmationField(), number.toLower());
    EXPECT_FALSE(deleteSheet->deleteButton()->isEnabled()) << "letter case counts";
    deleteSheet->confirmationField()->setText(QStringLiteral("  ") + number + QStringLiteral(" "));
    EXPECT_TRUE(deleteSheet->deleteButton()->isEnabled());
    QTest::mouseClick(deleteSheet->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(count(QStringLiteral("invoices"), QStringLiteral("id = ?"), {id}), 0);
    EXPECT_EQ(messageOn(&page), QStringLiteral("وەسڵ بە هەمیشەیی سڕایەوە؛ وێنەی وردبینی پارێزراوە."));
    EXPECT_EQ(format::withoutIsolates(page.titleSubtitle()->text()), QStringLiteral("0 وەسڵی تۆمارکراو"));

    // The audit centre keeps every entry of the deleted invoice, newest first, with its number.
    QTest::mouseClick(page.topButton(QStringLiteral("auditCentreButton")), Qt::LeftButton);
    QWidget *centre = sheet(QStringLiteral("adminAuditCentre"));
    ASSERT_NE(centre, nullptr);
    const auto tiles = centre->findChildren<QWidget *>(QStringLiteral("auditTile"));
    // One tile for each of the four actions, though the invoice itself is gone: the trail must not
    // depend on the invoice's row.
    ASSERT_EQ(tiles.size(), 4);
    QStringList actions;
    for (QWidget *tile : tiles)
        actions << tile->property("action").toString();
    EXPECT_EQ(actions, (QStringList{QStringLiteral("delete"), QStringLiteral("void"), QStringLiteral("restore"),
                                    QStringLiteral("void")}));
    EXPECT_EQ(format::withoutIsolates(tiles[0]->findChild<QLabel *>(QStringLiteral("auditInvoiceNumber"))->text()), QStringLiteral("وەسڵ: ") + number);
    // The last tile is the oldest entry, the first void, with the actor, reason and note as they
    // were entered in the sheet.
    EXPECT_EQ(tiles[3]->findChild<QLabel *>(QStringLiteral("auditActor"))->text(),
              QStringLiteral("بەڕێوەبەر: Aram • هۆکار: Wrong price"));
    EXPECT_EQ(tiles[3]->findChild<QLabel *>(QStringLiteral("auditNote"))->text(), QStringLiteral("تێبینی: cash back"));
}

TEST_F(InvoicesScreenTest, ARestoreRefusedForStockKeepsTheDetailsOpen)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 2);
    const qint64 id = sell({line(cable, 2, 10)}, 20);
    db().adminVoidInvoice(id, QStringLiteral("x"), {});
    // The void gave both cables back, and the stock is then emptied as if they had been sold
    // elsewhere. The restore needs 2 and finds 0, so it must change nothing and name the product.
    sql::exec(raw(), QStringLiteral("UPDATE products SET stock = 0 WHERE id = ?"), {*cable.id});
    InvoiceDetailsSheet *details = openDetailsOf(id, InvoiceFilter::voided);
    ASSERT_NE(details, nullptr);
    confirmNextPrompt();
    click(details, QStringLiteral("restoreButton"));
    settle();
    EXPECT_TRUE(invoice(id).isVoided);
    ASSERT_NE(sheet(QStringLiteral("invoiceDetailsSheet")), nullptr);
    EXPECT_EQ(messageOn(details), QStringLiteral("گەڕاندنەوە جێگیر نەکرا؛ هیچ بەشێک نەگۆڕا. هەڵە: کۆگای «Cable» بڕی "
                                                 "پێویستی تێدا نییە بۆ گەڕاندنەوەی وەسڵ."));
}

TEST_F(InvoicesScreenTest, AManagerPinGuardsTheVoid)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    const qint64 id = sell({line(cable, 1, 10)}, 10);
    // Once a manager PIN is set, a reason and a tick no longer suffice; the void button brings up
    // a PIN prompt first.
    state->setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    VoidInvoiceSheet *voidSheet = openVoid(openDetailsOf(id));
    ASSERT_NE(voidSheet, nullptr);
    voidSheet->reasonField()->setPlainText(QStringLiteral("Wrong"));
    voidSheet->confirmTick()->setChecked(true);

    // Arms the answer for the next PIN prompt. It must be called before the press on the void
    // button, which does not return until the prompt is closed.
    const auto typePin = [](const QString &pin) {
        onDialog(QStringLiteral("managerPinDialog"), [pin](QDialog *dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("pinField")), pin);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
        });
    };
    typePin(QStringLiteral("1111"));
    QTest::mouseClick(voidSheet->voidButton(), Qt::LeftButton);
    settle();
    // A wrong PIN leaves the invoice untouched and the sheet open with its inputs, so the second
    // attempt below needs nothing but the right PIN.
    EXPECT_FALSE(invoice(id).isVoided);
    EXPECT_EQ(messageOn(voidSheet),
              QStringLiteral("هیچ گۆڕانکارییەک پاشەکەوت نەکرا. هەڵە: پشتڕاستکردنەوەی PINی بەڕێوەبەر پێویستە."));
    EXPECT_TRUE(voidSheet->voidButton()->isEnabled());

    typePin(QStringLiteral("4321"));
    QTest::mouseClick(voidSheet->voidButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(invoice(id).isVoided);
}

TEST_F(InvoicesScreenTest, Screenshots)
{
    const Product cable = addProduct(QStringLiteral("Cable"), 50);
    // One paid, one partly paid and one with a return, so the list shows different badges, amounts
    // and status texts when it is checked.
    sell({line(cable, 1, 25000)}, 25000);
    const qint64 due = sellOnAccount({line(cable, 2, 25000)}, 10000);
    const qint64 returned = sell({line(cable, 3, 25000)}, 75000);
    db().createCreditNote(invoice(returned), {CreditNoteItem::fromSaleItem(line(cable, 1, 25000))}, {},
                          QStringLiteral("کەموکوڕی / عەیب"), false);
    InvoicesScreen &page = openScreen();
    screenChecks::Options seeded;
    // Product and customer names are data and are not translated, so these two are exempted from
    // the check of the texts.
    seeded.allowedWords = {QStringLiteral("Cable"), QStringLiteral("Shwan")};
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("invoices_screen"),
                                           [&] { return std::make_unique<InvoicesScreen>(*state, std::nullopt); }, seeded);
    seeded.size = QSize(760, 900);
    const InvoiceRecord open = invoice(due);
    // The sheet gets a copy of the record and the page opened above as its parent, so that page
    // has to outlive the check.
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("invoice_details_sheet"),
                                           [&] { return std::make_unique<InvoiceDetailsSheet>(page, open); }, seeded);
}

TEST_F(InvoicesScreenTest, TheManagerPromptHashesBesideTheWindowAndWaitsBusy)
{
    // Setting a PIN starts the counter of failed attempts at 0, which the first round relies on.
    state->setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    const auto failures = [this] { return db().getSetting(QStringLiteral("manager_finance_pin_failed_attempts")); };
    // An empty approval means the prompt was cancelled and no function came back. Otherwise the
    // value is what that function answers when it is run, and the count is the stored number of
    // failures afterwards.
    struct Case { QString typed; bool cancelWhileHashing; std::optional<bool> approved; QString failuresAfter; };
    const QList<Case> cases = {
        {QStringLiteral("0000"), false, false, QStringLiteral("1")},
        {QStringLiteral("4321"), false, true, QStringLiteral("0")},
        {QStringLiteral("0000"), true, std::nullopt, QStringLiteral("0")},
    };
    QWidget host;
    host.show();
    for (const Case &c : cases) {
        // Keeps the hashing from finishing until letGo is called, so the dialog can be looked at
        // while it is busy.
        HeldHashing held;
        struct Busy { bool fieldEnabled = true; bool confirmEnabled = true; QString confirmText; int running = 0; } busy;
        onDialog(QStringLiteral("managerPinDialog"), [&](QDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("pinField"));
            auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirm"));
            QTest::keyClicks(field, c.typed);
            QTest::mouseClick(confirm, Qt::LeftButton);
            // A second press while hashing starts no second check.
            QMetaObject::invokeMethod(field, "returnPressed");
            QMetaObject::invokeMethod(confirm, "clicked");
            // Noted inside the dialog's event loop, as the widgets may be gone once the prompt
            // returns; the checks follow after that.
            busy = {field->isEnabled(), confirm->isEnabled(), confirm->text(), credential_checks::running()};
            if (c.cancelWhileHashing)
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
            // Released last, after the state was noted and any cancel pressed. If it came earlier,
            // the dialog might finish before either happened.
            held.letGo();
        });
        // Blocks until the dialog closes. What it returns is a function and not yet a verdict: the
        // caller runs it as part of the guarded write.
        const std::optional<std::function<bool()>> approval = invoice_ui::askManagerApproval(&host, *state);
        EXPECT_FALSE(busy.fieldEnabled);
        EXPECT_FALSE(busy.confirmEnabled);
        EXPECT_EQ(busy.confirmText, QStringLiteral("چاوەڕێبە..."));
        EXPECT_EQ(busy.running, 1);
        waitForPinChecks();
        // One entry despite the three presses proves that a single check ran, and the thread must
        // differ from the window's, which would freeze during the hashing otherwise.
        ASSERT_EQ(held.threads().size(), 1) << c.typed.toStdString();
        EXPECT_NE(held.threads().first(), QCoreApplication::instance()->thread());
        EXPECT_EQ(failures(), QStringLiteral("0")) << "nothing is written before the guarded write runs the approval";
        ASSERT_EQ(approval.has_value(), c.approved.has_value());
        if (approval) {
            ASSERT_TRUE(*approval);
            // Running the approval gives the verdict and writes the counter: a wrong PIN is stored
            // as failure 1 and a right one leaves 0. After a cancel there is nothing to run, so
            // the counter stays where it was.
            EXPECT_EQ((*approval)(), *c.approved);
        }
        EXPECT_EQ(failures(), c.failuresAfter);
        // Setting the PIN again brings the counter back to 0. Without it, the failure stored by
        // the first round would break the check for "0" in the second.
        state->setSecurityPin(QStringLiteral("4321"), /*manager=*/true);
    }
}

// A busy action button turns a small ring in place of its icon, and has its icon back after.
TEST(InvoiceActionButton, ABusyButtonTurnsARingInPlaceOfItsIcon)
{
    QWidget host;
    QPushButton *button = invoice_ui::actionButton(QStringLiteral("سڕینەوەی هەمیشەیی"), QColor(0xBC, 0x4A, 0x4A), true, 0xe92b, &host,
                                                   QStringLiteral("deleteButton"));
    host.show();
    EXPECT_FALSE(button->icon().isNull());
    // The ring does not exist on an idle button; it is first there once the button is shown as
    // busy.
    EXPECT_EQ(button->findChild<QWidget *>(QStringLiteral("busyRing")), nullptr);
    invoice_ui::showBusy(button, true);
    auto *ring = button->findChild<QWidget *>(QStringLiteral("busyRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(button->icon().isNull());
    // Busy is set twice and cleared once. The calls are not counted, and the second must not
    // remember the emptied icon as the one to bring back, or the last check would find no icon.
    invoice_ui::showBusy(button, true);
    invoice_ui::showBusy(button, false);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(button->icon().isNull());
}
