/*
 * Drives the customers screen, its editor sheet and the quick sheet as a user would, with key and
 * mouse events, against the fixture's test database. Most tests store a customer, register a
 * handler for the next modal dialog, click a button on the screen, and then compare the stored row
 * and the message shown. The handler has to be registered before the click, because it works
 * inside the dialog that the click opens. Failures are provoked through SQL: deleted rows, a
 * renamed table or a trigger that refuses inserts.
 */
#include "screens/customers/customer_editor_sheet.h"
#include "screens/customers/customers_screen.h"
#include "screens/customers/quick_customer_sheet.h"
#include "support/access_screen_fixture.h"
#include "support/screen_checks.h"
#include "widgets/desktop_habits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace {

class CustomersScreenTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    CustomersScreenTest()
    {
        screen = std::make_unique<CustomersScreen>(state);
        screen->resize(900, 800);
        screen->show();
        // Lets the events queued by show() run before a test starts clicking.
        QApplication::processEvents();
    }

    static void type(QWidget *host, const char *name, const QString &text)
    {
        // One-line fields are tried first, then the multi-line one. The old text is cleared
        // because typed keys would otherwise join it. Key events are used rather than setText, so
        // that handlers bound to user edits run too.
        if (auto *edit = host->findChild<QLineEdit *>(QString::fromLatin1(name))) {
            edit->selectAll();
            edit->del();
            QTest::keyClicks(edit, text);
            return;
        }
        auto *area = host->findChild<QPlainTextEdit *>(QString::fromLatin1(name));
        ASSERT_NE(area, nullptr) << name;
        area->clear();
        QTest::keyClicks(area, text);
    }
    static void click(QWidget *host, const char *name)
    {
        auto *button = host->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // Sent as a mouse event, so a disabled button does not react, just as it would not for a
        // user.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QString field(QWidget *host, const char *name)
    {
        if (auto *edit = host->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return edit->text();
        return host->findChild<QPlainTextEdit *>(QString::fromLatin1(name))->toPlainText();
    }
    Customer storedCustomer(const QString &name, double opening, const QString &currency = QStringLiteral("IQD"))
    {
        Customer customer;
        customer.name = name;
        customer.phone = QStringLiteral("0750 111 2222");
        customer.openingBalance = opening;
        customer.openingCurrency = currency;
        // The limit 500 and the terms 45 differ from a new customer's 0 and 30, so a test can tell
        // kept values from ones filled in afresh.
        customer.creditLimit = 500;
        customer.paymentTermsDays = 45;
        customer.id = folder.database().addCustomer(customer);
        // The row was written directly to the database; the reload brings it into the state that
        // the screen lists from.
        state.reload();
        return customer;
    }
    Customer onlyCustomer()
    {
        const QList<Customer> all = folder.database().getCustomers();
        EXPECT_EQ(all.size(), 1);
        // value(0) gives a default Customer for an empty list, so a missing row shows up as failed
        // comparisons instead of an out-of-range access.
        return all.value(0);
    }

    // As a member of the derived class the screen is destroyed before the fixture base that holds
    // the state it was built on.
    std::unique_ptr<CustomersScreen> screen;
};

} // namespace

TEST_F(CustomersScreenTest, AddingACustomerChecksTheNameAndStoresTheReadValues)
{
    QString error;
    bool currencyOffered = false;
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<CustomerEditorSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(field(sheet, "openingBalanceField"), QStringLiteral("0"));
        EXPECT_EQ(field(sheet, "paymentTermsField"), QStringLiteral("30"));
        // Submitting without a name leaves the sheet open with an error, which is copied here
        // because typing a name clears it again.
        click(sheet, "submitCustomerButton");
        error = sheet->nameError();
        type(sheet, "customerNameField", QStringLiteral("  Shvan Omar "));
        EXPECT_TRUE(sheet->nameError().isEmpty());
        type(sheet, "customerPhoneField", QStringLiteral("0750 123 4567"));
        type(sheet, "customerAddressField", QStringLiteral("Erbil"));
        type(sheet, "openingBalanceField", QStringLiteral("1,500"));
        type(sheet, "creditLimitField", QStringLiteral("-100"));
        type(sheet, "paymentTermsField", QStringLiteral("5000"));
        auto *usd = sheet->findChild<QPushButton *>(QStringLiteral("openingCurrency_USD"));
        // Only noted here and asserted after the dialog has closed: a failed ASSERT inside the
        // handler would return early and leave the dialog without its submit.
        currencyOffered = usd != nullptr;
        if (usd)
            QTest::mouseClick(usd, Qt::LeftButton);
        click(sheet, "submitCustomerButton");
    });
    click(screen.get(), "addCustomerButton");
    EXPECT_EQ(error, QStringLiteral("ناوی کڕیار پێویستە."));
    ASSERT_TRUE(currencyOffered);
    const Customer stored = onlyCustomer();
    EXPECT_EQ(stored.name, QStringLiteral("Shvan Omar"));
    EXPECT_EQ(stored.phone, QStringLiteral("0750 123 4567"));
    EXPECT_EQ(stored.address, QStringLiteral("Erbil"));
    // The comma is dropped from "1,500", the limit -100 is raised to 0 and the terms 5000 are cut
    // to 3650. Choosing dollars also stores the state's dollar rate, 1310, beside the opening.
    EXPECT_DOUBLE_EQ(stored.openingBalance, 1500);
    EXPECT_DOUBLE_EQ(stored.creditLimit, 0);
    EXPECT_EQ(stored.paymentTermsDays, 3650);
    EXPECT_EQ(stored.openingCurrency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(stored.openingExchangeRate, 1310);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("کڕیار بە سەرکەوتوویی زیاد کرا."));
    EXPECT_EQ(screen->visibleCustomers().size(), 1);
}

TEST_F(CustomersScreenTest, EditingShowsTheStoredValuesAndUpdatesTheSameCustomer)
{
    const Customer customer = storedCustomer(QStringLiteral("Dara"), 1500.5);
    QString opening, tag;
    bool infoShown = false;
    onNextModal([&](QDialog *dialog) {
        opening = field(dialog, "openingBalanceField");
        tag = dialog->findChild<QLabel *>(QStringLiteral("customerIdTag"))->text();
        infoShown = dialog->findChild<QWidget *>(QStringLiteral("updateInfoBox")) != nullptr;
        type(dialog, "customerNameField", QStringLiteral("Dara Aziz"));
        type(dialog, "openingBalanceField", QStringLiteral("-250"));
        // Enter in the opening balance submits.
        QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("openingBalanceField")), Qt::Key_Return);
    });
    // With one stored customer, the first button of this name belongs to that customer.
    click(screen.get(), "editCustomerButton");
    EXPECT_EQ(opening, QStringLiteral("1500.50"));
    EXPECT_EQ(tag, QStringLiteral("#") + QString::number(*customer.id));
    EXPECT_TRUE(infoShown);
    const Customer stored = onlyCustomer();
    EXPECT_EQ(stored.id, customer.id);
    EXPECT_EQ(stored.name, QStringLiteral("Dara Aziz"));
    EXPECT_DOUBLE_EQ(stored.openingBalance, -250);
    // The limit and the terms were not touched in the dialog and must come back as stored.
    EXPECT_DOUBLE_EQ(stored.creditLimit, 500);
    EXPECT_EQ(stored.paymentTermsDays, 45);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("زانیاریی کڕیار نوێ کرایەوە."));
}

TEST_F(CustomersScreenTest, AnOpeningCurrencyThatIsNotOfferedStaysUnlessAnotherIsChosen)
{
    storedCustomer(QStringLiteral("Euro buyer"), 10, QStringLiteral("EUR"));
    // Starts at -1 so that a dialog that never opened cannot pass for one with no segment checked.
    int checked = -1;
    onNextModal([&](QDialog *dialog) {
        checked = 0;
        for (auto *segment : dialog->findChildren<QPushButton *>())
            if (segment->objectName().startsWith(QStringLiteral("openingCurrency_")) && segment->isChecked())
                ++checked;
        click(dialog, "submitCustomerButton");
    });
    click(screen.get(), "editCustomerButton");
    EXPECT_EQ(checked, 0);
    // Submitting without choosing a segment must not replace EUR with one of the offered
    // currencies.
    EXPECT_EQ(onlyCustomer().openingCurrency, QStringLiteral("EUR"));
}

TEST_F(CustomersScreenTest, CancellingWritesNothingAndAFailedUpdateShowsTheFullError)
{
    const Customer customer = storedCustomer(QStringLiteral("Gone"), 0);
    onNextModal([&](QDialog *dialog) { click(dialog, "cancelCustomerButton"); });
    click(screen.get(), "addCustomerButton");
    EXPECT_EQ(folder.database().getCustomers().size(), 1);
    EXPECT_TRUE(messageOf(screen.get()).isEmpty());

    // The state is not reloaded after these deletes, so the screen still offers the customer for
    // editing while the update finds no row to change.
    folder.database().database().exec("DELETE FROM party_currency_vizivoro");
    folder.database().database().exec("DELETE FROM customers");
    onNextModal([&](QDialog *dialog) { click(dialog, "submitCustomerButton"); });
    click(screen.get(), "editCustomerButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("دەستکاریکردنی کڕیار سەرکەوتوو نەبوو: کڕیار نەدۆزرایەوە."));
    Q_UNUSED(customer);
}

// A customer stored while the reload after it fails is told as saved with the reason, not as done
// and not as a failure.
TEST_F(CustomersScreenTest, ACustomerWhoseReloadFailsIsToldAsSaved)
{
    storedCustomer(QStringLiteral("Dara"), 0);
    onNextModal([&](QDialog *dialog) {
        type(dialog, "customerNameField", QStringLiteral("Dara Aziz"));
        // The reload counts this table's rows; the customer's own write does not touch it.
        folder.database().database().exec("ALTER TABLE exchange_rates RENAME TO exchange_rates_away");
        // The rename comes after the dialog has opened and just before the submit, so that only
        // the write and the reload behind it run without the table.
        click(dialog, "submitCustomerButton");
    });
    click(screen.get(), "editCustomerButton");
    folder.database().database().exec("ALTER TABLE exchange_rates_away RENAME TO exchange_rates");
    EXPECT_EQ(onlyCustomer().name, QStringLiteral("Dara Aziz"));
    const QString shown = messageOf(screen.get());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))) << shown.toStdString();
    // The message gives a reason but must not carry the table name from the database's own error
    // text.
    EXPECT_FALSE(shown.contains(QStringLiteral("exchange_rates")));
}

TEST_F(CustomersScreenTest, EnterInAnyOneLineFieldAddsTheCustomerAndTheAddressTakesLineBreaks)
{
    DesktopHabits habits(nullptr);
    // Installed on the application, the filter sees the events of every widget, the modal dialog's
    // included. It is taken off once the click has returned.
    qApp->installEventFilter(&habits);
    QString address;
    onNextModal([&](QDialog *dialog) {
        type(dialog, "customerNameField", QStringLiteral("Rebin"));
        auto *area = dialog->findChild<QPlainTextEdit *>(QStringLiteral("customerAddressField"));
        area->setFocus();
        QTest::keyClicks(area, QStringLiteral("Erbil"));
        QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClicks(area, QStringLiteral("100m"));
        address = area->toPlainText();
        // Enter in the address only breaks the line; a dialog that had submitted would be hidden
        // by now.
        EXPECT_TRUE(dialog->isVisible());
        auto *phone = dialog->findChild<QLineEdit *>(QStringLiteral("customerPhoneField"));
        phone->setFocus();
        // No button is clicked in this test, so the stored customer below proves that Enter in the
        // phone field submits on its own.
        QTest::keyClick(phone, Qt::Key_Return);
    });
    click(screen.get(), "addCustomerButton");
    qApp->removeEventFilter(&habits);
    EXPECT_EQ(address, QStringLiteral("Erbil\n100m"));
    const Customer stored = onlyCustomer();
    EXPECT_EQ(stored.name, QStringLiteral("Rebin"));
    EXPECT_EQ(stored.address, QStringLiteral("Erbil\n100m"));
}

TEST_F(CustomersScreenTest, Screenshots)
{
    storedCustomer(QStringLiteral("Shvan Omar"), 1500);
    storedCustomer(QStringLiteral("Lana Karim"), -250, QStringLiteral("USD"));
    screenChecks::Options typed;
    // The names are typed data in Latin letters, allowed on pages whose language is written
    // otherwise.
    typed.allowedWords = {QStringLiteral("Shvan"), QStringLiteral("Omar"), QStringLiteral("Lana"), QStringLiteral("Karim")};
    typed.size = QSize(900, 600);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("customers"),
                                           [&] { return std::make_unique<CustomersScreen>(state); }, typed);
    typed.size = QSize(620, 760);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("customer_editor"), [&] {
        // first() needs a non-empty list; the two customers stored above provide it.
        return std::make_unique<CustomerEditorSheet>(state, state.customers.first(), screen.get());
    }, typed);
    screenChecks::expectReadableEverywhere(state, QStringLiteral("customer_editor_new"), [&] {
        return std::make_unique<CustomerEditorSheet>(state, std::nullopt, screen.get());
    }, typed);
}

TEST_F(CustomersScreenTest, TheQuickSheetStoresAnIqdCustomerAndKeepsTheFormOnFailure)
{
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.setAppLanguage(QStringLiteral("en"));
    QuickCustomerSheet sheet(state, screen.get());
    sheet.show();
    // The name is still empty: the sheet stays open and shows no message bar.
    click(&sheet, "quickCustomerSave");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(messageOf(&sheet).isEmpty());

    // The trigger makes the insert itself fail, so the form's values are valid and only the
    // database refuses them.
    folder.database().database().exec(
        "CREATE TRIGGER refuse_customers BEFORE INSERT ON customers BEGIN SELECT RAISE(ABORT, 'NO_NEW_CUSTOMERS'); END");
    type(&sheet, "quickCustomerName", QStringLiteral(" Lana "));
    type(&sheet, "quickCustomerPhone", QStringLiteral("0770 555"));
    click(&sheet, "quickCustomerSave");
    // An unknown guard code is no sentence: it goes to the log.
    EXPECT_EQ(messageOf(&sheet), QStringLiteral("Customer could not be added: A system error occurred; the details were written to the "
                                                "program's log"));
    // After the failure the sheet is idle again and holds the text exactly as typed, blanks
    // included. The second click can therefore save without retyping, and trimming shows only in
    // the stored name.
    EXPECT_FALSE(sheet.saving());
    EXPECT_EQ(field(&sheet, "quickCustomerName"), QStringLiteral(" Lana "));

    folder.database().database().exec("DROP TRIGGER refuse_customers");
    click(&sheet, "quickCustomerSave");
    ASSERT_TRUE(sheet.result());
    EXPECT_EQ(sheet.result()->id, onlyCustomer().id);
    const Customer stored = onlyCustomer();
    EXPECT_EQ(stored.name, QStringLiteral("Lana"));
    EXPECT_EQ(stored.openingCurrency, QStringLiteral("IQD"));
    EXPECT_DOUBLE_EQ(stored.openingExchangeRate, 1);
    EXPECT_EQ(stored.paymentTermsDays, 30);
}

TEST_F(CustomersScreenTest, TheQuickSheetOpensModallyAndReturnsNothingWhenDismissed)
{
    // A rejected dialog makes open() return an empty result; a saved one returns the customer with
    // the id the database gave it.
    onNextModal([](QDialog *dialog) { dialog->reject(); });
    EXPECT_FALSE(QuickCustomerSheet::open(state, screen.get()));
    onNextModal([](QDialog *dialog) {
        type(dialog, "quickCustomerName", QStringLiteral("Rebin"));
        click(dialog, "quickCustomerSave");
    });
    const auto customer = QuickCustomerSheet::open(state, screen.get());
    ASSERT_TRUE(customer);
    EXPECT_TRUE(customer->id);
    EXPECT_EQ(customer->name, QStringLiteral("Rebin"));
}
