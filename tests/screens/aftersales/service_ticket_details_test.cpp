/*
 * Covers the job card of a single service ticket, from small static rules such as the part buttons
 * and status moves to whole runs through its dialogs. The fixture installs a recording PDF
 * presenter and a prepared image picker, so that no platform window opens. Tests seed through the
 * service or raw SQL, open the card with openCard, queue a dialog handler with whenDialog and only
 * then click the action. Results are read from the message bar, from the buttons the card offers
 * afterwards and from the database.
 */
#include "screens/aftersales/service_ticket_details.h"

#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/aftersales/after_sales_ui.h"

#include "platform/image_picker.h"
#include "platform/pdf_presenter.h"
#include "services/aftersales/after_sales_service.h"
#include "services/database/sql.h"
#include "services/erp/erp_service.h"
#include "support/access_screen_fixture.h"
#include "support/screen_checks.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Takes the place of the platform's PDF window. Previews are recorded for the test to read, while
// sharing and printing do nothing.
class RecordingPresenter : public PdfPresenter
{
public:
    // The names add up over all previews, so a test can tell how many there were, while bytes
    // keeps only the latest document.
    QStringList fileNames;
    QByteArray bytes;
    bool fail = false;

    void preview(QObject *, const QByteArray &pdf, const QString &, const QString &fileName) override
    {
        // Throws before anything is recorded, so a failed preview leaves the earlier name and
        // bytes as they were.
        if (fail)
            throw std::runtime_error("preview unavailable");
        fileNames << fileName;
        bytes = pdf;
    }
    void share(const QByteArray &, const QString &) override { }
    void print(const QByteArray &, const QString &) override { }
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        return std::nullopt;
    }
};

// Hands out one prepared image, nothing (a cancelled pick) or a failure.
class PreparedPicker : public ImagePicker
{
public:
    QString name;
    QByteArray bytes;
    bool cancel = false;
    bool fail = false;

    std::unique_ptr<PickedImage> pickImage(const Request &) override
    {
        // Failure is checked before cancelling, so it wins if both flags are set.
        if (fail)
            throw std::runtime_error("photo library permission denied");
        if (cancel)
            return nullptr;
        // Builds a new image from the prepared name and bytes on each call, so one picker serves
        // several cases that change its fields in between.
        return std::make_unique<MemoryPickedImage>(name, bytes);
    }
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &) override { return {}; }
};

// Adds to the common screen fixture one customer, the default warehouse and a service working on
// the same database as the card under test.
class JobCardTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The base classes are built before the members, so the database folder already exists when
    // the service is given its database.
    JobCardTest() : service(folder.database())
    {
        // Both are installed as plain addresses of members. They are ready here because the
        // members are built before the constructor's body runs.
        PdfPresenter::install(&presenter);
        ImagePicker::setInstance(&picker);
        sql::exec(raw(), QStringLiteral("INSERT INTO customers(name, phone) VALUES ('Aram', '0750')"));
        customer = sql::lastInsertId(raw());
        // Test stock is booked to the default warehouse, so a part has to be reserved from this
        // one to find any.
        warehouse = sql::scalar(raw(), QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1 LIMIT 1"))
                        .toLongLong();
    }
    ~JobCardTest() override
    {
        // The destructor's body runs before the members are destroyed, so the installed pointers
        // are cleared while presenter and picker still exist.
        PdfPresenter::install(nullptr);
        ImagePicker::setInstance(nullptr);
    }

    SQLite::Database &raw() { return folder.database().database(); }

    // The interface in English, also across the reloads of the application state.
    void english()
    {
        // The language is stored as well as set, because openCard reloads the state again before
        // it builds the page.
        folder.database().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        state.reload();
    }

    // Inserts the product with stock 0 and then books the quantity through the warehouse, so that
    // the total and the warehouse's own figure come from the same movement. Writing the stock into
    // the insert as well would count it twice.
    qint64 addProduct(const QString &name, double stock, double cost, double price)
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES (?, ?, ?, ?, 0)"),
                  {name, name.toUpper(), price, cost});
        // The id is taken before the stock booking, since rows inserted there would replace the
        // connection's last inserted id.
        const qint64 id = sql::lastInsertId(raw());
        sql::transaction(raw(), [&] { ErpService::_changeWarehouseStock(raw(), warehouse, id, stock); });
        return id;
    }

    // A plain repair ticket with no device, serial, product or technician. Tests that need one of
    // these add it themselves or call createTicket.
    qint64 newTicket()
    {
        return service.createTicket(customer, "repair", "normal", "Screen broken", {}, {}, {}, {}, {}, std::nullopt,
                                    std::nullopt, "Owner");
    }

    // Technicians and warehouses are read here and handed to the page, so they must be seeded
    // before the card is opened. A technician added later needs a new card.
    std::unique_ptr<ServiceTicketDetails> openCard(qint64 ticketId, int width = 1100)
    {
        state.reload();
        ErpService erp(folder.database());
        // The last argument is the page's change callback. It counts into this fixture, so the
        // page must not outlive it; as a local of the test it does not.
        auto page = std::make_unique<ServiceTicketDetails>(state, service, ticketId, service.technicians(),
                                                           erp.warehouses(), [this] { ++changes; });
        page->resize(width, 900);
        page->show();
        return page;
    }

    // Runs the step once the next modal dialog of that name is open.
    static void whenDialog(const QString &name, std::function<void(QDialog *)> step)
    {
        // The timer fires inside the dialog's own event loop, so this has to be called before the
        // click that opens the dialog. Until a visible dialog of that name is found, the search
        // queues itself again.
        QTimer::singleShot(0, [name, step] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget);
                    dialog && dialog->isVisible() && dialog->objectName() == name) {
                    step(dialog);
                    return;
                }
            }
            whenDialog(name, step);
        });
    }

    static void confirm(QDialog *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click(); }

    // Returns an empty text when there is no bar, and in that case leaves isError untouched.
    // Callers therefore start their flag at the opposite of what they expect, so that a missing
    // bar cannot pass.
    QString bar(QWidget *page, bool *isError = nullptr)
    {
        MessageBar *shown = MessageBar::current(page);
        if (!shown)
            return {};
        if (isError)
            *isError = shown->isError();
        return shown->text();
    }

    // Reads the stored status and not the page's label, so the answer does not depend on the
    // language or on a refresh.
    QString status(qint64 id)
    {
        return sql::scalar(raw(), QStringLiteral("SELECT status FROM service_tickets WHERE id = ?"), {id}).toString();
    }

    AfterSalesService service;
    RecordingPresenter presenter;
    PreparedPicker picker;
    qint64 customer = 0;
    qint64 warehouse = 0;
    // Goes up by one each time the card reports a change through the callback given in openCard.
    int changes = 0;
};

// Consume offers what is reserved but not yet consumed, and return offers what is consumed but not
// yet returned. With 2 reserved and 1.5 consumed, that is 0.5 to consume and 1.5 to give back.
TEST(JobCardParts, ButtonsFollowTheQuantities)
{
    // The third row shows that the two limits differ: a rest of 0.00005 is too small to offer for
    // consumption, yet it can still be released. In the last row all that was consumed has come
    // back, so only 1 to consume and the release remain.
    const struct {
        double reserved, consumed, returned;
        std::optional<double> consume, giveBack;
        bool release;
    } cases[] = {
        {2, 2, 0, std::nullopt, 2, false},
        {2, 1.5, 0, 0.5, 1.5, true},
        {2.00005, 2, 0, std::nullopt, 2, true},
        {3, 2, 2, 1, std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.reserved << "/" << c.consumed << "/" << c.returned);
        const auto buttons = ServiceTicketDetails::partButtons(c.reserved, c.consumed, c.returned);
        // Presence is compared first and stops the test on a mismatch, because reading an empty
        // optional on the next lines would be undefined.
        ASSERT_EQ(buttons.consume.has_value(), c.consume.has_value());
        if (c.consume) {
            EXPECT_NEAR(*buttons.consume, *c.consume, 1e-9);
        }
        ASSERT_EQ(buttons.giveBack.has_value(), c.giveBack.has_value());
        if (c.giveBack) {
            EXPECT_NEAR(*buttons.giveBack, *c.giveBack, 1e-9);
        }
        EXPECT_EQ(buttons.release, c.release);
    }
}

TEST(JobCardStatus, TurkishNamesTheWorkshopStepNotTheOtherSenseOfItsKurdishWord)
{
    // "وەرگیراو" is also money received and "ئامادە" also present at work.
    const struct {
        // The Turkish texts contain letters outside ASCII, so they are read as UTF-8 below, while
        // the status words are plain Latin.
        const char *status, *turkish;
    } cases[] = {{"received", "Teslim alındı"}, {"ready", "Hazır"}, {"delivered", "Teslim edildi"}, {"cancelled", "İptal edildi"}};
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    for (const auto &c : cases)
        EXPECT_EQ(after_sales_ui::knownStatusLabel(QLatin1String(c.status)), QString::fromUtf8(c.turkish)) << c.status;
    // The same function must follow a change of language at once, so one status is read again in
    // English.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(after_sales_ui::knownStatusLabel(QStringLiteral("received")), QStringLiteral("Received"));
    // These tests have no fixture to set the language, so Kurdish is put back by hand.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

TEST(JobCardWorkflow, StatusDialogOffersTheMovesOfTheStatus)
{
    // The order of the moves is compared too, not just their presence. A status the workflow does
    // not know, such as "draft" or an empty one, gives an empty list and no error.
    const struct {
        const char *status;
        QStringList offered;
    } cases[] = {
        {"received", {"diagnosed", "in_progress", "cancelled"}},
        {"delivered", {"closed"}},
        {"closed", {}},
        {"draft", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServiceTicketDetails::offeredTargets(QString::fromLatin1(c.status)), c.offered) << c.status;
}

TEST_F(JobCardTest, MissingTicketShowsTheFailureInsteadOfTheSpinner)
{
    // No ticket has this id, so loading must fail. No events are processed before the checks, so
    // the failure has to be on the page by the time openCard returns.
    auto page = openCard(9999);
    EXPECT_FALSE(page->isLoading());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("jobCardLoadError")));
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("jobCardLoading")));
    bool closed = false;
    // The card does not close itself. It only emits the signal, and whoever holds the card decides
    // what happens, so the test listens for it.
    QObject::connect(page.get(), &ServiceTicketDetails::closeRequested, [&] { closed = true; });
    page->findChild<QPushButton *>(QStringLiteral("jobCardClose"))->click();
    EXPECT_TRUE(closed);
}

TEST_F(JobCardTest, TheAssetLineNamesTheProductOrTheTypedBrandAndModel)
{
    english();
    const qint64 phone = addProduct(QStringLiteral("Phone X"), 1, 100, 150);
    // A linked product wins over typed text, a missing brand leaves no blank before the model, and
    // with nothing at all a dash stands in the row.
    const struct {
        const char *brand, *model;
        std::optional<qint64> product;
        const char *shown;
    } cases[] = {
        {"Samsung", "Galaxy A54", std::nullopt, "Samsung Galaxy A54"},
        {"", "ThinkPad T14", std::nullopt, "ThinkPad T14"},
        {"Samsung", "Galaxy A54", phone, "Phone X"},
        {"", "", std::nullopt, "—"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const qint64 id = service.createTicket(customer, "repair", "normal", "No power", {}, {}, QString::fromUtf8(c.brand),
                                               QString::fromUtf8(c.model), {}, c.product, std::nullopt, "Owner");
        auto page = openCard(id);
        QWidget *asset = page->findChild<QWidget *>(QStringLiteral("jobCardAsset"));
        ASSERT_TRUE(asset);
        QStringList texts;
        for (QLabel *label : asset->findChildren<QLabel *>())
            texts << label->text();
        // The list is searched for a label with exactly this text, so "Samsung Galaxy A54" would
        // not pass for "ThinkPad T14", nor would a text with an extra blank.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << texts.join(QLatin1Char('|')).toStdString();
    }
}

// A detail's value stands at the row's end whatever its script: a Latin brand and model on a
// Persian card stand where the Persian values stand, not beside the caption.
TEST_F(JobCardTest, DetailValuesStandAtTheRowsEndWhateverTheirScript)
{
    const qint64 id = service.createTicket(customer, "repair", "normal", "No power", {}, {}, QStringLiteral("Samsung"),
                                           QStringLiteral("Galaxy A54"), {}, std::nullopt, std::nullopt, "Owner");
    for (const auto &[language, rightToLeft] : {std::pair{"fa", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        QApplication::setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        auto page = openCard(id);
        QApplication::processEvents();
        QWidget *asset = page->findChild<QWidget *>(QStringLiteral("jobCardAsset"));
        ASSERT_TRUE(asset);
        QLabel *value = nullptr;
        for (QLabel *label : asset->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("Galaxy")))
                value = label;
        ASSERT_TRUE(value);
        // Measures the columns that are really painted. The label's own geometry would say nothing
        // about where the text stands inside it.
        const auto [first, last] = screenChecks::inkedColumns(value);
        ASSERT_LT(first, last);
        // The position tells something only if the label is much wider than its text. In a label
        // that fits its text closely, the ink would be at both ends at once.
        ASSERT_GT(value->width(), 2 * (last - first)) << "the value fills its row";
        // For a label 600 px wide, the text must end before column 400 on a right-to-left page and
        // start after column 200 on a left-to-right one.
        if (rightToLeft)
            EXPECT_LT(last, value->width() * 2 / 3) << last << " of " << value->width();
        else
            EXPECT_GT(first, value->width() / 3) << first << " of " << value->width();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(JobCardTest, PanelsStandSideBySideFrom980)
{
    const qint64 id = newTicket();
    auto page = openCard(id);
    // The page keeps 12 px on each side of its body.
    page->resize(980 + 24, 900);
    // The page is already visible, so resize() delivers its event at once and the property can be
    // read without processing events. 1004 px leaves a body of 980, which is just enough for two
    // columns.
    EXPECT_TRUE(page->property("sideBySide").toBool());
    page->resize(979 + 24, 900);
    // One pixel less leaves 979, and the panels must stack.
    EXPECT_FALSE(page->property("sideBySide").toBool());
}

// Takes one part from reservation to consumption on a single card and puts refusals in between,
// because a card left busy after a refusal would block the steps that follow.
TEST_F(JobCardTest, PartIsReservedConsumedAndTheFailuresEndTheBusyState)
{
    english();
    const qint64 product = addProduct(QStringLiteral("Glass"), 5, 10, 30);
    const qint64 id = newTicket();
    auto page = openCard(id);

    whenDialog(QStringLiteral("jobCardPartForm"), [](QDialog *dialog) {
        // The price field starts with the product's sale price of 30, not with its cost of 10.
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("partPrice"))->text(), "30.0");
        dialog->findChild<QLineEdit *>(QStringLiteral("partQuantity"))->setText(QStringLiteral("2"));
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("actionPart"))->click();
    EXPECT_EQ(bar(page.get()), "Part reserved");
    // Reserving the part reports one change through the callback, not one for each refresh.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(page->findChildren<QPushButton *>(QStringLiteral("partConsume")).size(), 1);

    // A decimal comma does not read as a number; the service refuses it with the form still open
    // over what was typed, and once it is left the card is usable again.
    QString refusal;
    // Both flags start at false, so the checks after the click pass only if the handler really ran
    // and saw the refusal.
    bool error = false;
    bool stayed = false;
    QString kept;
    whenDialog(QStringLiteral("jobCardQuantityForm"), [&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("partQuantity"))->setText(QStringLiteral("1,5"));
        confirm(dialog);
        // The form's state is noted before Cancel, since afterwards the dialog is closed and its
        // bar can no longer be reached.
        stayed = dialog->isVisible();
        refusal = bar(dialog, &error);
        kept = dialog->findChild<QLineEdit *>(QStringLiteral("partQuantity"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("formCancel"))->click();
    });
    page->findChild<QPushButton *>(QStringLiteral("partConsume"))->click();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(refusal, "Part quantity must be positive");
    EXPECT_EQ(kept, "1,5");
    EXPECT_TRUE(error);
    // The card must have left its busy state once the form is gone, and the next line checks that
    // its actions can be clicked again.
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("actionStatus"))->isEnabled());

    whenDialog(QStringLiteral("jobCardQuantityForm"), [](QDialog *dialog) {
        // The form offers the whole open quantity. The refused attempt consumed nothing, so that
        // is still the full 2.
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("partQuantity"))->text(), "2.0");
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("partConsume"))->click();
    EXPECT_EQ(bar(page.get()), "Part consumed from stock");
    // Nobody changed the status by hand: consuming a part moves the received ticket into work.
    EXPECT_EQ(status(id), "in_progress");
    // Of the 5 in stock 2 were consumed, which leaves 3.
    EXPECT_DOUBLE_EQ(sql::scalar(raw(), QStringLiteral("SELECT stock FROM products WHERE id = ?"), {product}).toDouble(), 3);
    // Nothing is left to consume, so that button is gone, while the 2 consumed pieces can still be
    // returned.
    EXPECT_TRUE(page->findChildren<QPushButton *>(QStringLiteral("partConsume")).isEmpty());
    EXPECT_EQ(page->findChildren<QPushButton *>(QStringLiteral("partReturn")).size(), 1);

    // Quality check without a technician is refused; the status stays.
    whenDialog(QStringLiteral("jobCardStatusForm"), [&](QDialog *dialog) {
        auto *target = dialog->findChild<QComboBox *>(QStringLiteral("statusTarget"));
        // The target is chosen by its stored word in the item data, so the test does not depend on
        // the translated caption.
        target->setCurrentIndex(target->findData(QStringLiteral("quality_check")));
        confirm(dialog);
        refusal = bar(dialog, &error);
        dialog->findChild<QPushButton *>(QStringLiteral("formCancel"))->click();
    });
    page->findChild<QPushButton *>(QStringLiteral("actionStatus"))->click();
    // The consumption moved the ticket into work without a diagnosis, and that is the condition
    // the service names here.
    EXPECT_EQ(refusal, "Diagnosis is required before quality check");
    EXPECT_TRUE(error);
    EXPECT_EQ(status(id), "in_progress");
    EXPECT_FALSE(page->isBusy());
}

// A part names its warehouse by code; the reserve form offers each warehouse as "code • name".
TEST_F(JobCardTest, PartsNameTheirWarehouseByCode)
{
    english();
    // Code and name are made clearly different, so the checks can tell which of the two a label
    // shows.
    sql::exec(raw(), QStringLiteral("UPDATE warehouses SET code = 'WH-7', name = 'Back room' WHERE id = ?"), {warehouse});
    const qint64 product = addProduct(QStringLiteral("Glass"), 5, 10, 30);
    const qint64 id = newTicket();
    service.reservePart(id, product, warehouse, 1, -1);
    auto page = openCard(id);
    QWidget *part = page->findChild<QWidget *>(QStringLiteral("jobPart"));
    ASSERT_TRUE(part);
    QStringList shown;
    // The labels wrap the code in invisible direction marks, U+2066 and U+2069. They are removed
    // so that the bare text can be compared.
    for (QLabel *label : part->findChildren<QLabel *>())
        shown << label->text().remove(QChar(0x2066)).remove(QChar(0x2069));
    EXPECT_TRUE(shown.contains(QStringLiteral("WH-7"))) << shown.join(u'|').toStdString();
    // This looks for a label with exactly the warehouse's name. The code alone has to stand for
    // the warehouse on the part's row.
    EXPECT_FALSE(shown.contains(QStringLiteral("Back room")));

    QString entry;
    whenDialog(QStringLiteral("jobCardPartForm"), [&](QDialog *dialog) {
        entry = dialog->findChild<QComboBox *>(QStringLiteral("partWarehouse"))->currentText();
        dialog->findChild<QPushButton *>(QStringLiteral("formCancel"))->click();
    });
    page->findChild<QPushButton *>(QStringLiteral("actionPart"))->click();
    EXPECT_EQ(entry.remove(QChar(0x2066)).remove(QChar(0x2069)), "WH-7 • Back room");
}

// A refused tick leaves the item as the last load read it.
TEST_F(JobCardTest, ARefusedChecklistTickGoesBack)
{
    // The click ticks the box before the service has answered, so after a refusal the card has to
    // untick it again.
    english();
    const qint64 id = newTicket();
    auto page = openCard(id);
    auto *item = page->findChild<QCheckBox *>(QStringLiteral("checklistItem"));
    ASSERT_TRUE(item);
    ASSERT_FALSE(item->isChecked());
    // The rows are deleted behind the card's back, so it still shows an item that the service can
    // no longer find.
    sql::exec(raw(), QStringLiteral("DELETE FROM service_checklist_items"));
    item->click();
    bool error = false;
    EXPECT_EQ(bar(page.get(), &error), "Checklist item was not found");
    EXPECT_TRUE(error);
    EXPECT_FALSE(item->isChecked());
}

// A refresh that cannot read the ticket leaves the card as it was, without a message.
TEST_F(JobCardTest, AFailingRefreshKeepsTheCardQuietly)
{
    english();
    const qint64 id = newTicket();
    auto page = openCard(id);
    auto *refresh = page->findChild<QAbstractButton *>(QStringLiteral("jobCardRefresh"));
    ASSERT_TRUE(refresh);
    // Foreign keys are switched off first, because with them on SQLite can refuse to drop a table
    // that other rows refer to.
    sql::exec(raw(), QStringLiteral("PRAGMA foreign_keys = OFF"));
    sql::exec(raw(), QStringLiteral("DROP TABLE service_checklist_items"));
    refresh->click();
    QApplication::processEvents();
    // bar() gives an empty text when no message is shown, which is what a quiet failure has to
    // look like.
    EXPECT_EQ(bar(page.get()), QString());
    // The action buttons are still there, so the card was not replaced by the view a failed first
    // load shows.
    EXPECT_TRUE(page->findChild<QAbstractButton *>(QStringLiteral("actionStatus")));
}

// The consumption and the posting to the ledger succeed or fail separately. When only the second
// fails, the user must not be told that the part was not consumed, or they might consume it again.
TEST_F(JobCardTest, ALedgerFailureAfterTheConsumptionIsReportedAsSaved)
{
    english();
    const qint64 product = addProduct(QStringLiteral("Glass"), 5, 10, 30);
    const qint64 id = newTicket();
    const qint64 part = service.reservePart(id, product, warehouse, 2, -1);
    auto page = openCard(id);
    // The trigger aborts only updates that set dirty to 0 in the posting outbox, so the
    // consumption itself goes through and just the bookkeeping step after it fails.
    sql::exec(raw(), QStringLiteral("CREATE TRIGGER forced_ledger_failure BEFORE UPDATE ON accounting_posting_outbox "
                                    "WHEN NEW.dirty = 0 BEGIN SELECT RAISE(ABORT, 'LEDGER_DOWN'); END"));
    whenDialog(QStringLiteral("jobCardQuantityForm"), [](QDialog *dialog) { confirm(dialog); });
    page->findChild<QPushButton *>(QStringLiteral("partConsume"))->click();
    // Starts at true, so the check passes only if a bar was found and says that it is no error.
    bool error = true;
    const QString text = bar(page.get(), &error);
    EXPECT_FALSE(error) << text.toStdString();
    EXPECT_TRUE(text.startsWith("Part consumed from stock")) << text.toStdString();
    // The guard's code is no sentence of the catalogue: it stays in the log.
    EXPECT_TRUE(text.endsWith("\nSaved, but the ledger could not be brought up to date: A system error occurred; the details were "
                              "written to the program's log"))
        << text.toStdString();
    // The full quantity of 2 is stored, so the ledger's failure did not undo the consumption.
    EXPECT_DOUBLE_EQ(
        sql::scalar(raw(), QStringLiteral("SELECT consumed_qty FROM service_job_parts WHERE id = ?"), {part}).toDouble(),
        2);
}

TEST_F(JobCardTest, PhotoTypeComesFromTheBytesAndFailuresAreShown)
{
    english();
    const qint64 id = newTicket();
    auto page = openCard(id);
    // A tiny picture encoded in memory gives real PNG bytes without needing a file.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    {
        // The inner block ends the buffer's life before the bytes are used, so the array is no
        // longer open for writing.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The file name is the same for every case, so only the bytes can decide the type: PNG data
    // named .JPG is stored as image/png, and SVG data is refused in spite of its name. An empty
    // storedType means that no row may be added.
    const struct {
        const char *name;
        QByteArray bytes;
        bool cancel;
        bool fail;
        const char *message;
        const char *storedType;
    } cases[] = {
        {"cancelled", {}, true, false, "", ""},
        {"png named jpg", png, false, false, "Photo added", "data:image/png;base64,"},
        {"svg", QByteArray("<svg onload='alert(1)'/>"), false, false, "Only safe image or PDF attachments are supported",
         ""},
        {"picker fails", {}, false, true, "photo library permission denied", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the message of the case before. Otherwise a cancelled pick, which must stay
        // silent, would seem to have shown it.
        if (MessageBar *shown = MessageBar::current(page.get()))
            shown->hide();
        picker.name = QStringLiteral("PHOTO.JPG");
        picker.bytes = c.bytes;
        picker.cancel = c.cancel;
        picker.fail = c.fail;
        const int before = sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM service_attachments")).toInt();
        page->photo();
        MessageBar *shown = MessageBar::current(page.get());
        // A hidden bar counts as no message, which matches the empty text expected for the
        // cancelled case.
        EXPECT_EQ(shown && shown->isVisible() ? shown->text() : QString(), QString::fromLatin1(c.message));
        EXPECT_FALSE(page->isBusy());
        const int after = sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM service_attachments")).toInt();
        // Compares the change in the row count, because the case that succeeds leaves its row in
        // place for the cases after it.
        EXPECT_EQ(after - before, QByteArray(c.storedType).isEmpty() ? 0 : 1);
        if (after > before) {
            // The newest row comes first, so this reads the attachment just added. The prefix
            // shows the type found from the bytes.
            EXPECT_TRUE(sql::scalar(raw(), QStringLiteral("SELECT data_uri FROM service_attachments ORDER BY id DESC"))
                            .toString()
                            .startsWith(QString::fromLatin1(c.storedType)));
        }
    }
}

// Brings a ticket to the point where it can be billed, checks which rate the card would use, and
// then follows the payment through the invoice into the chosen wallet.
TEST_F(JobCardTest, InvoiceUsesTheTillRateAndAWalletOfItsCurrency)
{
    english();
    const qint64 product = addProduct(QStringLiteral("Glass"), 5, 10, 30);
    const qint64 id = newTicket();
    // reservePart returns the id of the new part, which is consumed at once, so the ticket has
    // used material to bill.
    service.consumePart(service.reservePart(id, product, warehouse, 1, -1), 1);
    service.addLabor(id, std::nullopt, "Fit", 1, 50);
    // Sets the status directly, which spares the test the diagnosis and the other steps the
    // workflow asks for before quality check.
    sql::exec(raw(), QStringLiteral("UPDATE service_tickets SET status = 'quality_check' WHERE id = ?"), {id});
    const qint64 iqd = folder.database().addWallet("IQD", "Cash", "Till", 0, 1);
    // The wallet's own rate of 1310 differs from the till's rate of 1450 below, so the check shows
    // which of the two the card uses.
    const qint64 usd = folder.database().addWallet("USD", "Cash", "Dollars", 0, 1310);
    auto page = openCard(id);

    // Set after openCard, which reloads the state. invoiceRate() must read the current values, as
    // the page is not opened again between the two checks.
    state.currency = QStringLiteral("USD");
    state.usdRate = 1450;
    EXPECT_DOUBLE_EQ(page->invoiceRate(), 1450);
    state.currency = QStringLiteral("IQD");
    EXPECT_DOUBLE_EQ(page->invoiceRate(), 1);

    // Only the wallet of the invoice currency is offered.
    whenDialog(QStringLiteral("jobCardInvoiceForm"), [this, iqd, usd](QDialog *dialog) {
        auto *wallet = dialog->findChild<QComboBox *>(QStringLiteral("invoiceWallet"));
        // findData returns -1 for a value that is not in the list, so the dollar wallet must be
        // missing from an IQD invoice.
        EXPECT_EQ(wallet->findData(usd), -1);
        for (int i = 0; i < wallet->count(); ++i)
            EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT currency FROM wallets WHERE id = ?"),
                                  {wallet->itemData(i)})
                          .toString(),
                      "IQD");
        wallet->setCurrentIndex(wallet->findData(iqd));
        // Only 20 is paid, to show that the typed amount reaches the invoice as its paid sum.
        dialog->findChild<QLineEdit *>(QStringLiteral("invoiceAmount"))->setText(QStringLiteral("20"));
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("actionInvoice"))->click();
    EXPECT_EQ(bar(page.get()), "Service invoice created");
    const QVariantMap invoice = sql::selectOne(raw(), QStringLiteral("SELECT * FROM invoices WHERE source_id = ?"), {id});
    EXPECT_DOUBLE_EQ(invoice.value("paid").toDouble(), 20);
    // Finds the payment through the invoice number in its reference, and so proves that the money
    // went to the chosen wallet and not just to any wallet in IQD.
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT wallet_id FROM wallet_transactions WHERE reference = ?"),
                          {invoice.value("invoice_no")})
                  .toLongLong(),
              iqd);
    EXPECT_DOUBLE_EQ(invoice.value("exchange_rate").toDouble(), 1);

    // The billed part is no longer offered for return.
    EXPECT_TRUE(page->findChildren<QPushButton *>(QStringLiteral("partReturn")).isEmpty());
    // A second request is refused without a dialog.
    page->findChild<QPushButton *>(QStringLiteral("actionInvoice"))->click();
    // No handler was queued for this second click, so the refusal has to come back without a
    // dialog waiting for an answer.
    bool error = false;
    EXPECT_EQ(bar(page.get(), &error), "Service ticket is already invoiced");
    EXPECT_TRUE(error);
}

// The invoice dialog offers the seeded cash wallet in the page's language and a typed name as typed.
TEST_F(JobCardTest, TheInvoiceDialogNamesItsWalletsInThePagesLanguage)
{
    // Two kinds of wallet name meet in one list: the seeded one, which the program can translate,
    // and one typed by the shop, which has to stay as it is.
    const qint64 id = newTicket();
    folder.database().addWallet("IQD", "Cash", QStringLiteral("درج المحل"), 0, 1);
    const QString seededCash = QStringLiteral("Cash • IQD"); // every new shop has it
    for (const char *language : {"ar", "en"}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("dark"));
        state.currency = QStringLiteral("IQD");
        auto page = openCard(id);
        QStringList offered;
        // Only collects the entries and then rejects the form, so no invoice is made and the same
        // ticket serves the second language.
        whenDialog(QStringLiteral("jobCardInvoiceForm"), [&offered](QDialog *dialog) {
            auto *wallet = dialog->findChild<QComboBox *>(QStringLiteral("invoiceWallet"));
            for (int i = 0; i < wallet->count(); ++i)
                offered << wallet->itemText(i);
            dialog->reject();
        });
        page->findChild<QPushButton *>(QStringLiteral("actionInvoice"))->click();
        // The expected text comes from the same table of stored words the program uses, so the
        // test follows a changed translation.
        EXPECT_TRUE(offered.contains(ZeltoStoredWords::text(seededCash, QString::fromLatin1(language))))
            << offered.join(QStringLiteral(" | ")).toStdString();
        // Needed beside the check above: if the table gave the English text back unchanged, that
        // check would pass without any translation.
        if (QString::fromLatin1(language) == QLatin1String("ar"))
            EXPECT_FALSE(offered.contains(seededCash));
        EXPECT_TRUE(offered.contains(QStringLiteral("درج المحل")));
    }
}

TEST_F(JobCardTest, JobCardPdfIsPreviewedUnderTheTicketNumber)
{
    english();
    const qint64 id = newTicket();
    const QString number
        = sql::scalar(raw(), QStringLiteral("SELECT ticket_no FROM service_tickets WHERE id = ?"), {id}).toString();
    auto page = openCard(id);
    page->findChild<QPushButton *>(QStringLiteral("actionJobCardPdf"))->click();
    // Comparing the whole list also shows that a single click made a single preview.
    EXPECT_EQ(presenter.fileNames, QStringList{"ZELTO_Service_Job_Card_" + number + ".pdf"});
    // A PDF file begins with these characters, so the presenter was given a document and not an
    // empty array or an error text.
    EXPECT_TRUE(presenter.bytes.startsWith("%PDF"));
    EXPECT_EQ(bar(page.get()), "Job card PDF prepared");

    // The second run makes the presenter throw. The text of the exception must reach the bar as an
    // error, and the card must not stay busy.
    presenter.fail = true;
    page->findChild<QPushButton *>(QStringLiteral("actionJobCardPdf"))->click();
    bool error = false;
    EXPECT_EQ(bar(page.get(), &error), "preview unavailable");
    EXPECT_TRUE(error);
    EXPECT_FALSE(page->isBusy());
}

// Leads one ticket through assignment, diagnosis, estimate and rejection. The order matters,
// because what the estimate button opens depends on the steps before it.
TEST_F(JobCardTest, WorkflowDialogsSteerTheTicket)
{
    english();
    const qint64 id = newTicket();
    {
        // No active technician: the refusal alone, no dialog.
        auto page = openCard(id);
        // No handler is queued here, so a dialog opening in spite of the missing technician would
        // leave the click waiting.
        page->findChild<QPushButton *>(QStringLiteral("actionAssign"))->click();
        bool error = false;
        EXPECT_EQ(bar(page.get(), &error), "Active technician was not found");
        EXPECT_TRUE(error);
    }
    // The card above was given an empty list of technicians when it was opened, so a new card is
    // needed after this one is added.
    const qint64 tech = service.createTechnician("T-1", "Dara", "", "", 10);
    auto page = openCard(id);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("jobCardSubtitle"))->text(), "Aram • Received");

    whenDialog(QStringLiteral("jobCardAssignForm"), [tech](QDialog *dialog) {
        // The only technician is already selected when the form opens, so confirming is enough to
        // assign them.
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("assignTechnician"))->currentData().toLongLong(), tech);
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("actionAssign"))->click();
    EXPECT_EQ(bar(page.get()), "Technician assigned");

    whenDialog(QStringLiteral("jobCardDiagnoseForm"), [](QDialog *dialog) {
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("diagnosisText"))->setPlainText(QStringLiteral("Cracked"));
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("actionDiagnose"))->click();
    EXPECT_EQ(status(id), "diagnosed");

    // Labor of 2 at a rate of 25 is the only item on the ticket, which makes the expected estimate
    // 2 × 25 = 50.
    service.addLabor(id, tech, "Fit", 2, 25);
    // An empty discount reads as -1, which the estimate takes as no discount.
    whenDialog(QStringLiteral("jobCardEstimateForm"), [](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("estimateDiscount"))->clear();
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("actionEstimate"))->click();
    EXPECT_EQ(bar(page.get()), "Estimate submitted");
    EXPECT_DOUBLE_EQ(
        sql::scalar(raw(), QStringLiteral("SELECT total_estimate FROM service_tickets WHERE id = ?"), {id}).toDouble(),
        50);

    // The same button now opens the decision form, because an estimate has been submitted and
    // waits for its answer.
    whenDialog(QStringLiteral("jobCardDecisionForm"), [](QDialog *dialog) {
        dialog->findChild<QRadioButton *>(QStringLiteral("decisionReject"))->setChecked(true);
        confirm(dialog);
    });
    page->findChild<QPushButton *>(QStringLiteral("actionEstimate"))->click();
    EXPECT_EQ(bar(page.get()), "Estimate rejected");
    // Rejecting the estimate ends the ticket: its status goes to cancelled without a separate
    // status change.
    EXPECT_EQ(status(id), "cancelled");

    // A cancelled ticket offers no status move: no dialog opens.
    page->findChild<QPushButton *>(QStringLiteral("actionStatus"))->click();
    EXPECT_FALSE(page->isBusy());
}

// The actors the program itself writes into the history read in the page's language; a typed
// name reads as typed.
TEST_F(JobCardTest, TheProgramsOwnActorsInTheHistoryReadInThePagesLanguage)
{
    const qint64 id = newTicket();
    // Both events are written directly, since only the name of the actor matters here. The
    // ticket's own creation adds "Owner", which stands for a typed name.
    for (const char *actor : {"Service cashier", "Technician"})
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO service_ticket_events(ticket_id, from_status, to_status, action, note, actor, "
                                 "created_at) VALUES (?, 'received', 'received', 'invoiced', '', ?, '2026-03-05T10:00:00')"),
                  {id, QString::fromLatin1(actor)});
    // absent holds the English words that may not be left on a translated card. It is empty for
    // English, where those words are the right ones.
    struct Case
    {
        const char *language;
        QStringList shown;
        QStringList absent;
    };
    const Case cases[] = {
        {"ku", {QStringLiteral("کاشێری خزمەتگوزاری"), QStringLiteral("تەکنیکیان"), QStringLiteral("Owner")},
         {QStringLiteral("Service cashier"), QStringLiteral("Technician")}},
        {"ar", {QStringLiteral("أمين صندوق الخدمة"), QStringLiteral("الفني")},
         {QStringLiteral("Service cashier"), QStringLiteral("Technician")}},
        {"en", {QStringLiteral("Service cashier"), QStringLiteral("Technician")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QStringLiteral("light"));
        auto page = openCard(id);
        QWidget *history = page->findChild<QWidget *>(QStringLiteral("jobCardHistory"));
        ASSERT_TRUE(history);
        QString text;
        // All labels of the history are joined into one text, so a name is found even where it
        // shares its label with a time or an action.
        for (QLabel *label : history->findChildren<QLabel *>())
            text += label->text() + QLatin1Char('\n');
        for (const QString &word : c.shown)
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
        for (const QString &word : c.absent)
            EXPECT_FALSE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
    }
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// Fills the card with a technician, a diagnosis, a part and labor before the check, so that their
// captions and rows are covered as well.
TEST_F(JobCardTest, JobCardIsReadableInEveryLanguage)
{
    const qint64 product = addProduct(QStringLiteral("Screen"), 5, 10, 30);
    const qint64 tech = service.createTechnician("T-1", "Dara", "", "", 10);
    const qint64 id = newTicket();
    service.assignTechnician(id, tech, "Owner");
    service.diagnose(id, "Owner", "Cracked glass", "Replace screen");
    const qint64 part = service.reservePart(id, product, warehouse, 2, -1);
    // Consuming 1 of the 2 reserved pieces leaves some to consume, some to return and some to
    // release, so the captions of all three part actions are on the card.
    service.consumePart(part, 1);
    service.addLabor(id, tech, "Fit screen", 1.5, 20);
    screenChecks::Options options;
    // The data typed in Latin letters, the codes and the workshop terms every language writes in
    // Latin letters (SLA, IMEI).
    options.allowedWords = {"SLA", "IMEI", "JOB", "T-1", "MAIN", "Screen", "broken", "Owner", "Aram", "Dara", "Cracked",
                            "glass", "Replace", "screen", "Fit"};
    // The Kurdish texts of the job card keep these words in Latin letters.
    screenChecks::Options kurdish = options;
    // Added to a copy, so that the other languages are still held to the shorter list.
    kurdish.allowedWords << "Card" << "Audit";
    // Builds a new card on each call, so the texts are made anew in whatever language is set at
    // that time. The change callback is empty because nothing is changed here.
    const auto build = [this, id] {
        ErpService erp(folder.database());
        auto page = std::make_unique<ServiceTicketDetails>(state, service, id, service.technicians(), erp.warehouses(),
                                                           [] {});
        page->resize(1200, 900);
        return std::unique_ptr<QWidget>(page.release());
    };
    // Kurdish is checked by itself with its two extra words. The second call covers the other four
    // languages with the stricter list.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("after_sales_job_card"), build, kurdish,
                                           {QStringLiteral("ku")});
    screenChecks::expectReadableEverywhere(state, QStringLiteral("after_sales_job_card"), build, options,
                                           {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                                            QStringLiteral("tr")});

    // The invoice action is a caption: in Turkish a word of its own, not the count word "fatura".
    screenChecks::useLanguageAndTheme(state, QStringLiteral("tr"), QStringLiteral("light"));
    // The page is never shown, which is enough here because the caption can be read from the
    // button without painting it.
    const auto page = build();
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("actionInvoice"))->text(), QStringLiteral("Fatura"));
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

} // namespace
