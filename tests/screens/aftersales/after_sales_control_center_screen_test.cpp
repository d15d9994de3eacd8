/*
 * Drives the after-sales centre through its real widgets and checks what comes out in message
 * bars, cards and database rows. A test usually seeds rows with raw SQL or AfterSalesService,
 * builds the page with openPage, and then clicks buttons it finds by object name. A form opened by
 * such a click runs its own event loop, so its handler has to be queued with whenDialog before the
 * click, and the click returns once the handler has closed the form. Page and test share the
 * fixture's state object, which openPage reloads so that the page sees the seeded rows and
 * settings.
 */
#include "screens/aftersales/after_sales_control_center_screen.h"

#include "screens/aftersales/service_ticket_details.h"
#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/page_makeup.h"
#include "support/screen_checks.h"
#include "widgets/message_bar.h"

#include <QTextLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The tests count on starting without service rows: several read a table with no WHERE clause and
// take the single row they find as the one they made.
class AfterSalesCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // Goes past the services to the SQLite handle. Writes made here skip the service rules, which
    // lets a test force a status or drop a table, and reads show what was really stored.
    SQLite::Database &raw() { return folder.database().database(); }

    // The interface in English, also across the reloads of the application state.
    void english()
    {
        // The setting is saved before reload(), so that this reload and the later one in openPage
        // both read "en" back.
        folder.database().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        state.reload();
    }

    // Call this after seeding, since the page is built on the state as it stands after the reload.
    // The caller owns the page; as a local of the test it is gone before the fixture and the state
    // it was built on.
    std::unique_ptr<AfterSalesControlCenterScreen> openPage()
    {
        state.reload();
        auto screen = std::make_unique<AfterSalesControlCenterScreen>(state);
        pageMakeup::loaded(*screen);
        // The page has to be shown, not just built: isVisible() on a child such as the message bar
        // is false while its window is hidden.
        screen->resize(1100, 850);
        screen->show();
        return screen;
    }

    qint64 addCustomer(const QString &name)
    {
        // The id must be read before anything else is inserted, because SQLite remembers only the
        // last inserted row of a connection.
        sql::exec(raw(), QStringLiteral("INSERT INTO customers(name, phone) VALUES (?, '0750')"), {name});
        return sql::lastInsertId(raw());
    }

    // Runs the step once the next modal dialog of that name is open.
    static void whenDialog(const QString &name, std::function<void(QDialog *)> step)
    {
        // A zero timer fires only when an event loop runs, so the step waits until the click that
        // follows has opened its dialog. Name and step are captured by value because the caller's
        // arguments are gone by then. Queue one step for one dialog that will open: the search
        // repeats itself until it finds the name.
        QTimer::singleShot(0, [name, step] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget);
                    dialog && dialog->isVisible() && dialog->objectName() == name) {
                    // Returning right after the step matters. The step usually closes the dialog,
                    // and the copied list of top-level widgets could then hold pointers to widgets
                    // that no longer exist.
                    step(dialog);
                    return;
                }
            }
            // The dialog is not up yet, so the search is queued again for the next turn of the
            // event loop instead of blocking here.
            whenDialog(name, step);
        });
    }

    // findChildren goes down through all levels, so the texts of nested cards are included, and
    // hidden labels are too.
    static QStringList labels(QWidget *root)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

// With nothing seeded, the five tiles must still exist with a zero in them, and the four tabs must
// show their empty notice instead of a blank area.
TEST_F(AfterSalesCentreTest, EmptyDatabaseShowsZeroTilesAndNoRecords)
{
    english();
    auto page = openPage();
    ASSERT_TRUE(page->tabs());
    for (const char *key : {"open", "urgent", "sla_breached", "ready", "service_revenue"}) {
        auto *tile = page->findChild<QWidget *>(QStringLiteral("metric_") + QLatin1String(key));
        ASSERT_TRUE(tile) << key;
        // Only the digit is looked for, so a currency or unit beside the number does not matter.
        EXPECT_TRUE(tile->findChild<QLabel *>(QStringLiteral("value"))->text().contains(QLatin1Char('0')));
    }
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_TRUE(page->tabs()->widget(tab)->findChild<QWidget *>(QStringLiteral("afterSalesEmpty"))) << tab;
}

// Runs three stages on one page: a filled form that is stored, an empty form that is refused, and
// a closed ticket that leaves the workshop tab but stays in the ticket list.
TEST_F(AfterSalesCentreTest, NewTicketDialogCreatesTheTicketAndTheWorkshopHidesClosedOnes)
{
    // The form handler never picks a customer, so the stored customer_id checked below shows that
    // the form offers this only customer by itself.
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    auto page = openPage();
    whenDialog(QStringLiteral("afterSalesTicketForm"), [](QDialog *dialog) {
        // The stored priority word is shown in the page's language, "normal" first.
        auto *priority = dialog->findChild<QComboBox *>(QStringLiteral("ticketPriority"));
        // english() is not called here, so the combo shows the Kurdish word, while its item data
        // keeps the stored word that goes to the database.
        EXPECT_EQ(priority->currentText(), QStringLiteral("ئاسایی"));
        EXPECT_EQ(priority->currentData().toString(), QStringLiteral("normal"));
        // The eleven fields scroll on a short window.
        auto *scroll = dialog->findChild<QScrollArea *>();
        // The issue box must lie inside the scrolled content. A scroll area standing beside it
        // would not help on a short window.
        EXPECT_TRUE(scroll && scroll->widget()->isAncestorOf(dialog->findChild<QPlainTextEdit *>(QStringLiteral("ticketIssue"))));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("ticketIssue"))->setPlainText(QStringLiteral("No power"));
        // The blanks around the brand are typed on purpose: the row must hold "Samsung" without
        // them, or the device text below would carry stray spaces.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("ticketBrand")), QStringLiteral(" Samsung "));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("ticketModel")), QStringLiteral("Galaxy A54"));
        dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click();
    });
    // This click returns only after the queued handler has confirmed the form, so the row can be
    // read on the next line.
    page->findChild<QPushButton *>(QStringLiteral("afterSalesNewTicket"))->click();
    const QVariantMap stored = sql::selectOne(raw(), QStringLiteral("SELECT * FROM service_tickets"));
    EXPECT_EQ(stored.value("customer_id").toLongLong(), customer);
    EXPECT_EQ(stored.value("issue").toString(), "No power");
    EXPECT_EQ(stored.value("brand").toString(), "Samsung");
    EXPECT_EQ(stored.value("model").toString(), "Galaxy A54");
    // Follows the stored row through ticketDetails, whose result nests the row under "ticket", to
    // the text that joins brand and model.
    EXPECT_EQ(AfterSalesService::deviceText(page->service().ticketDetails(stored.value("id").toLongLong())
                                                .value("ticket")
                                                .toMap()),
              "Samsung Galaxy A54");
    // The ticket card names the typed device too, not the placeholder.
    const QWidget *card = page->tabs()->widget(0)->findChild<QWidget *>(QStringLiteral("afterSalesCard"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(labels(const_cast<QWidget *>(card)).contains(QStringLiteral("Samsung Galaxy A54"))) << labels(const_cast<QWidget *>(card)).join(u'|').toStdString();

    // An empty issue is refused with the service's message behind the centre's lead text.
    // The form stays open under the refusal.
    bool refusedOpen = false;
    // Capturing by reference is fine because the click further down does not return before this
    // handler has run. If the handler never ran, refusedOpen would stay false and the test would
    // fail.
    whenDialog(QStringLiteral("afterSalesTicketForm"), [&](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click();
        // The bar is looked up on the dialog, where a refusal shows, and has to be read before
        // Cancel closes the form.
        MessageBar *bar = MessageBar::current(dialog);
        refusedOpen = dialog->isVisible() && bar && bar->isError();
        dialog->findChild<QPushButton *>(QStringLiteral("formCancel"))->click();
    });
    page->findChild<QPushButton *>(QStringLiteral("afterSalesNewTicket"))->click();
    EXPECT_TRUE(refusedOpen);
    // Still the one ticket from the first stage: the refused form wrote nothing.
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM service_tickets")).toInt(), 1);

    page->service().createTicket(customer, "rma", "urgent", "Dead", {}, {}, {}, {}, {}, std::nullopt, std::nullopt,
                                 "Owner");
    // Written straight to the table because a new ticket has no direct move to closed. The page
    // knows nothing of this change or of the second ticket until refresh() below.
    sql::exec(raw(), QStringLiteral("UPDATE service_tickets SET status = 'closed' WHERE issue = 'No power'"));
    page->refresh();
    const auto cards = [&](int tab) {
        return page->tabs()->widget(tab)->findChildren<QWidget *>(QStringLiteral("afterSalesCard")).size();
    };
    // Of the two tickets, tab 0 lists both, and tab 1 lists only "Dead", since "No power" is now
    // closed.
    EXPECT_EQ(cards(0), 2);
    EXPECT_EQ(cards(1), 1);
}

// The header's line reads in English on a Kurdish page too; Arabic has its own words.
TEST_F(AfterSalesCentreTest, TheHeaderLineIsTheEnglishTextOnAKurdishPage)
{
    const QString english = QStringLiteral("Repair • RMA • Installation • SLA • Job Card • Parts");
    for (const char *language : {"ku", "ar"}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QLatin1String(language), QStringLiteral("light"));
        auto page = openPage();
        QWidget *hero = page->findChild<QWidget *>(QStringLiteral("afterSalesHero"));
        ASSERT_TRUE(hero);
        // One comparison covers both languages: the English line must be there for "ku" and must
        // be missing for "ar".
        EXPECT_EQ(labels(hero).contains(english), QLatin1String(language) == QLatin1String("ku"));
    }
    // The language lives outside the fixture, so Kurdish is put back before the test ends.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// The urgent ticket and the technician fill the cards, so that the check covers their texts and
// not just the empty notices.
TEST_F(AfterSalesCentreTest, PagesAreReadableInEveryLanguage)
{
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    AfterSalesService service(folder.database());
    service.createTicket(customer, "repair", "urgent", "Screen broken", {}, {}, {}, {}, "SN-1", std::nullopt,
                         std::nullopt, "Owner");
    service.createTechnician("T-1", "Dara", "", "Phones", 10);
    // The data typed in Latin letters and the workshop terms every language writes in Latin
    // letters (SLA, RMA, IMEI, JSON).
    screenChecks::Options options;
    // Words are listed one by one: the issue "Screen broken" needs both "Screen" and "broken". A
    // new Latin text that shows on the page needs its words added here.
    options.allowedWords = {"SLA", "RMA", "IMEI", "JSON", "JOB", "T-1", "Aram", "Screen", "broken", "Dara", "Phones"};
    // The checker gets a function that builds pages instead of one page, so it can ask for a new
    // one whenever it has switched the language.
    const auto build = [this] {
        auto page = std::make_unique<AfterSalesControlCenterScreen>(state);
        pageMakeup::loaded(*page);
        page->resize(1100, 850);
        // Ownership moves from the derived pointer to a QWidget pointer, which gives the lambda
        // the return type the checker takes. QWidget's virtual destructor still destroys the whole
        // screen.
        return std::unique_ptr<QWidget>(page.release());
    };
    screenChecks::expectReadableEverywhere(state, QStringLiteral("after_sales_centre"), build, options);
}

// Follows a contract from two refusals to its creation, then schedules one visit and completes it.
// Each later step depends on the buttons that the step before it brought onto the page.
TEST_F(AfterSalesCentreTest, ContractsAreCreatedAndVisitsScheduled)
{
    english();
    addCustomer(QStringLiteral("Aram"));
    auto page = openPage();
    page->tabs()->setCurrentIndex(3);

    // The refusals come first because the valid case closes the form. Each refused case has a
    // single fault, an empty SLA or a title of blanks, so its message shows which check caught it.
    const struct {
        const char *name;
        const char *title;
        const char *sla;
        const char *message;
    } cases[] = {
        {"cleared SLA", "Yearly care", "", "The operation was not completed: Service contract values are invalid"},
        {"no title", "  ", "48", "The operation was not completed: Service contract dates and title are invalid"},
        {"valid", "Yearly care", "24", "Contract created"},
    };
    // One form through all the cases: a refusal shows over it and keeps it open.
    QStringList shown;
    whenDialog(QStringLiteral("afterSalesContractForm"), [&](QDialog *dialog) {
        for (const auto &c : cases) {
            // Both fields are set in each round, so nothing typed for one case is left over for
            // the next.
            dialog->findChild<QLineEdit *>(QStringLiteral("contractTitle"))->setText(QString::fromLatin1(c.title));
            dialog->findChild<QLineEdit *>(QStringLiteral("contractSla"))->setText(QString::fromLatin1(c.sla));
            dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click();
            // A refusal leaves the form open with the bar over it. After the valid case the form
            // is hidden and the bar is on the page instead, so visibility decides where to look.
            MessageBar *bar = MessageBar::current(dialog->isVisible() ? static_cast<QWidget *>(dialog) : page.get());
            shown << (bar ? bar->text() : QString());
        }
    });
    page->findChild<QPushButton *>(QStringLiteral("afterSalesNewContract"))->click();
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromLatin1(c.message);
    EXPECT_EQ(shown, expected);
    const QVariantMap contract = sql::selectOne(raw(), QStringLiteral("SELECT * FROM service_contracts"));
    EXPECT_EQ(contract.value("sla_hours").toInt(), 24);
    // The handler never touches the number of visits, so 4 is what the form offers by itself.
    EXPECT_EQ(contract.value("included_visits").toInt(), 4);

    // The visit form is confirmed just as it opens, which shows that its own values are enough to
    // be accepted.
    whenDialog(QStringLiteral("afterSalesVisitForm"), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click();
    });
    page->findChild<QToolButton *>(QStringLiteral("contractScheduleVisit"))->click();
    EXPECT_EQ(MessageBar::current(page.get())->text(), "Visit scheduled");
    // This button exists only since the visit was scheduled, so it is looked up now and not
    // before.
    page->findChild<QToolButton *>(QStringLiteral("visitComplete"))->click();
    EXPECT_EQ(MessageBar::current(page.get())->text(), "Visit completed");
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT used_visits FROM service_contracts")).toInt(), 1);
    // The only visit is completed, so no button for completing one may remain.
    EXPECT_FALSE(page->findChild<QToolButton *>(QStringLiteral("visitComplete")));
}

// The history of a serial lists its tickets in a scrolling column, a thin line between two; a
// blank search says "No records".
TEST_F(AfterSalesCentreTest, SerialHistoryListsTheTicketsOfTheSerial)
{
    english();
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    AfterSalesService service(folder.database());
    // Two tickets share one serial, which makes exactly one dividing line between them.
    for (const char *issue : {"No power", "Cracked screen"})
        service.createTicket(customer, "repair", "normal", QString::fromLatin1(issue), {}, {}, {}, {}, QStringLiteral("SN-9"),
                             std::nullopt, std::nullopt, QStringLiteral("Owner"));
    auto page = openPage();
    // The first text differs from the stored "SN-9" by its case and its blanks, so it finds the
    // tickets only if both are ignored. The second is blank once trimmed.
    for (const char *typed : {" sn-9 ", "  "}) {
        SCOPED_TRACE(typed);
        const bool found = QString::fromLatin1(typed).trimmed().size() > 0;
        // Starts at -1, which neither case expects, so a dialog that never opened cannot pass as
        // one with no dividing lines.
        int rules = -1;
        bool scrolls = false;
        QStringList texts;
        whenDialog(QStringLiteral("afterSalesSerialHistory"), [&](QDialog *dialog) {
            rules = int(dialog->findChildren<QFrame *>(QStringLiteral("serialHistoryRule")).size());
            scrolls = dialog->findChild<QScrollArea *>(QStringLiteral("serialHistoryRows")) != nullptr;
            texts = labels(dialog);
            dialog->accept();
        });
        page->serialLookup(QString::fromLatin1(typed));
        EXPECT_EQ(rules, found ? 1 : 0);
        EXPECT_EQ(scrolls, found);
        EXPECT_EQ(texts.contains(QStringLiteral("No records")), !found) << texts.join(u'|').toStdString();
    }
}

// The serial lookup and the diagnostic only read: a failing read opens nothing and says nothing.
TEST_F(AfterSalesCentreTest, AFailingControlToolLeavesTheTabAsItWas)
{
    english();
    // The page is opened while the tables still exist. It must have loaded normally, so that only
    // the two tools meet the failure.
    auto page = openPage();
    // Both reads fail once the tables they join are gone.
    sql::exec(raw(), QStringLiteral("PRAGMA foreign_keys = OFF"));
    sql::exec(raw(), QStringLiteral("DROP TABLE service_technicians"));
    sql::exec(raw(), QStringLiteral("DROP TABLE service_contracts"));
    // The two lambdas have different types, so both are wrapped in std::function to fit one list.
    for (const auto &open : {std::function<void()>([&] { page->serialLookup(QStringLiteral("SN-1")); }),
                             std::function<void()>([&] { page->showDiagnostic(); })}) {
        bool opened = false;
        // whenDialog would wait for one given name. This looks once for any visible dialog, and
        // closes it so that a tool which does open one fails the check below instead of hanging
        // the test.
        QTimer::singleShot(0, [&opened] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible()) {
                    opened = true;
                    dialog->reject();
                }
        });
        open();
        // If the tool returned without running an event loop, the timer is still pending. It must
        // fire here, while the variable it refers to still exists.
        QApplication::processEvents();
        EXPECT_FALSE(opened);
        MessageBar *bar = MessageBar::current(page.get());
        EXPECT_FALSE(bar && bar->isVisible());
    }
}

// A refused switch shows the technician as the last load read them: still active.
TEST_F(AfterSalesCentreTest, ARefusedTechnicianSwitchStaysOn)
{
    english();
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    AfterSalesService service(folder.database());
    // The technician is given an open ticket below, and that open job is what makes the switch
    // refuse.
    const qint64 technician = service.createTechnician(QStringLiteral("T-1"), QStringLiteral("Rebwar"), {}, {}, 10);
    service.createTicket(customer, "repair", "normal", "No power", {}, {}, {}, {}, {}, std::nullopt, technician,
                         QStringLiteral("Owner"));
    auto page = openPage();
    page->tabs()->setCurrentIndex(2);
    QApplication::processEvents();
    auto *active = page->findChild<QCheckBox *>(QStringLiteral("technicianActive"));
    ASSERT_TRUE(active);
    ASSERT_TRUE(active->isChecked());
    // A click turns a checkbox off at once, before the service has answered, so the page must set
    // it back after the refusal.
    active->click();
    MessageBar *bar = MessageBar::current(page.get());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isError());
    EXPECT_EQ(bar->text(), "The operation was not completed: Technician still has open service jobs");
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT is_active FROM service_technicians")).toInt(), 1);

    // A change that goes through moves it.
    sql::exec(raw(), QStringLiteral("UPDATE service_tickets SET status = 'closed'"));
    // The same checkbox is clicked again, so the test also counts on the page keeping this widget
    // after the refusal.
    active->click();
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT is_active FROM service_technicians")).toInt(), 0);
}

TEST_F(AfterSalesCentreTest, TicketCardOpensItsJobCard)
{
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    AfterSalesService service(folder.database());
    const qint64 id = service.createTicket(customer, "repair", "normal", "No power", {}, {}, {}, {}, {}, std::nullopt,
                                           std::nullopt, "Owner");
    auto page = openPage();
    bool opened = false;
    whenDialog(QStringLiteral("afterSalesJobCard"), [&opened, id](QDialog *dialog) {
        auto *details = dialog->findChild<ServiceTicketDetails *>();
        ASSERT_TRUE(details);
        // Compares ids, so a job card opened for some other ticket would not count.
        opened = details->data().value("ticket").toMap().value("id").toLongLong() == id;
        dialog->findChild<QToolButton *>(QStringLiteral("jobCardClose"))->click();
    });
    QWidget *card = page->tabs()->widget(0)->findChild<QWidget *>(QStringLiteral("afterSalesCard"));
    ASSERT_TRUE(card);
    // Sends a real press and release to the card, which is found as a plain QWidget and so has no
    // click() to call.
    QTest::mouseClick(card, Qt::LeftButton);
    // Runs the event loop for a moment, so that anything the click has only queued still happens
    // before the check.
    QTest::qWait(50);
    EXPECT_TRUE(opened);
}

// A ticket number is isolated whole, which gives its label no direction of its own: it still
// stands on the side the page reads from, beside the ticket's icon.
TEST_F(AfterSalesCentreTest, TheTicketNumberStandsOnThePagesReadingSide)
{
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    AfterSalesService(folder.database())
        .createTicket(customer, "repair", "normal", "No power", {}, {}, {}, {}, {}, std::nullopt, std::nullopt, "Owner");
    for (const auto &[language, fromRight] : {std::pair{"fa", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        // The direction is set before the page is built and must match the language: right to left
        // for "fa", left to right for "en".
        QApplication::setLayoutDirection(fromRight ? Qt::RightToLeft : Qt::LeftToRight);
        auto page = openPage();
        QApplication::processEvents();
        QWidget *card = page->tabs()->widget(0)->findChild<QWidget *>(QStringLiteral("afterSalesCard"));
        ASSERT_TRUE(card);
        QLabel *number = nullptr;
        // The number is searched for inside the text because isolating marks surround it, so a
        // comparison with the whole text would miss it.
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("JOB-")))
                number = label;
        ASSERT_TRUE(number);
        screenChecks::expectInkOnReadingSide(number, fromRight);
    }
    // The direction belongs to the whole application, not to the fixture, so it is put back for
    // the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace

// The customer's own words, in whatever script they were typed, start where the page reads from.
TEST_F(AfterSalesCentreTest, TheIssueStandsOnThePagesReadingSideWhateverItsScript)
{
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    // One issue in Arabic script and one in Latin, so that on any of the pages one of them runs
    // against the reading direction.
    AfterSalesService(folder.database())
        .createTicket(customer, "repair", "normal", "شاشەکەی شکاوە", {}, {}, {}, {}, {}, std::nullopt, std::nullopt, "Owner");
    AfterSalesService(folder.database())
        .createTicket(customer, "repair", "normal", "No power", {}, {}, {}, {}, {}, std::nullopt, std::nullopt, "Owner");
    for (const auto &[language, fromRight] : {std::pair{"tr", false}, std::pair{"en", false}, std::pair{"ku", true}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language), QStringLiteral("light"));
        QApplication::setLayoutDirection(fromRight ? Qt::RightToLeft : Qt::LeftToRight);
        auto page = openPage();
        QApplication::processEvents();
        // Counts the labels that were checked. Without it, a page showing neither issue would
        // pass, because the loop would have tested nothing.
        int seen = 0;
        for (QLabel *label : page->tabs()->widget(0)->findChildren<QLabel *>()) {
            if (label->text() != QStringLiteral("شاشەکەی شکاوە") && label->text() != QStringLiteral("No power"))
                continue;
            SCOPED_TRACE(label->text().toStdString());
            ++seen;
            screenChecks::expectInkOnReadingSide(label, fromRight);
        }
        EXPECT_EQ(seen, 2);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

// Where the logical position `at` of the label's text is drawn, in pixels from the left.
static qreal drawnAt(const QLabel *label, int at)
{
    // Lays the text out a second time, since a QLabel does not give out its own layout. The
    // results count from the start of this layout, not from the widget's edge, so compare them
    // only with each other.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    // The base direction decides the order in which Latin and Arabic-script pieces are drawn, so
    // it has to be the label's own.
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.lineAt(0).cursorToX(at);
}

// A technician's line joins the code, the specialty (typed in any script) and the count of open
// jobs: on a left-to-right page they read in that order from the left.
TEST_F(AfterSalesCentreTest, ATechniciansLineReadsCodeSpecialtyAndCountInOrder)
{
    // A right-to-left word between a Latin code and a number is the case in which the drawn order
    // can differ from the order in the string.
    const QString specialty = QStringLiteral("شاشە");
    AfterSalesService(folder.database()).createTechnician(QStringLiteral("T-1"), QStringLiteral("Rebwar"), {}, specialty, 10);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("tr"), QStringLiteral("light"));
    auto page = openPage();
    page->tabs()->setCurrentIndex(2);
    QApplication::processEvents();
    QLabel *line = nullptr;
    for (QLabel *label : page->tabs()->widget(2)->findChildren<QLabel *>())
        if (label->text().contains(specialty))
            line = label;
    ASSERT_TRUE(line);
    const QString text = line->text();
    const int code = text.indexOf(QStringLiteral("T-1"));
    const int word = text.indexOf(specialty);
    // No ticket is seeded, so the count is 0. The search starts at the specialty, so only a zero
    // after it is taken.
    const int count = text.indexOf(QLatin1Char('0'), word);
    ASSERT_GE(code, 0);
    ASSERT_GT(count, word);
    // A right-to-left word begins at its right edge, so its first position has the larger x.
    // Taking the smaller and the larger of both ends gives the real left and right edges.
    const qreal wordLeft = std::min(drawnAt(line, word), drawnAt(line, word + specialty.size()));
    const qreal wordRight = std::max(drawnAt(line, word), drawnAt(line, word + specialty.size()));
    EXPECT_LT(drawnAt(line, code), wordLeft);
    EXPECT_GT(drawnAt(line, count), wordRight);
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
