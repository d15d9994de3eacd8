/*
 * Sets up an application state with a registered business over the records database, seeds a small
 * set of documents with known totals, and opens the financial statements page on it. The seed
 * writes to the database directly and then reloads the state, so documents must be seeded before a
 * page is opened. Dialog helpers are queued before the click that opens a modal dialog and act
 * from inside its event loop. Language, layout direction, secure store and money profile are
 * process-wide, so set-up and tear-down put them in a known state around each test.
 */
#pragma once

#include "state/app_state.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "platform/secure_store.h"
#include "screens/accounting/financial_statements_screen.h"
#include "services/database/records_fixture.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A real application state over a database with a few posted documents, and helpers that act on
// the accounting page's dialogs and read its message bar.
class AccountingScreenTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        // The store is installed before the application state is created, so anything the state
        // keeps there goes to memory and not to the platform's real store.
        SecureStore::setInstance(&secureStore);
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        state = std::make_unique<AppState>(db());
        AppState::BusinessRegistration form;
        form.ownerName = QStringLiteral("  Aram Ali ");
        form.email = QStringLiteral("aram@example.com");
        form.password = QStringLiteral("secret-pass");
        form.pin = QStringLiteral("2580");
        form.businessName = QStringLiteral("Nova");
        state->completeBusinessSetup(form);
        state->setSecurityPin(QStringLiteral("2580"), /*manager=*/true);
    }
    void TearDown() override
    {
        // The screen goes first because it was built over the state. The store is unset once the
        // state is gone, since the global pointer would otherwise outlive the member it points to.
        screen.reset();
        state.reset();
        SecureStore::setInstance(nullptr);
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // Each reload configures the process-wide money profile; the next test starts without one.
        GlobalMoneyRuntime::resetForTesting();
    }

    // A stocked product, a cash sale, a credit sale and a paid purchase.
    void seedDocuments()
    {
        // Twenty pens bought at 4 cost the 80 that is paid. Three are sold for 30 in cash and two
        // for 20 on credit, so cash ends at 500 − 80 + 30 = 450 and 15 pens stay in stock. The
        // purchase comes before the sales so that there are pens to sell.
        const Product pen = addProduct(QStringLiteral("Pen"), 0, 0, 10);
        fund(cashIqd(), 500);
        db().createPurchase(purchase({bought(pen, 20, 4)}, 80));
        const Customer karwan = addCustomer(QStringLiteral("Karwan"));
        db().createInvoice(sale({line(product(pen.id.value()), 3, 10)}, 30));
        db().createInvoice(sale({line(product(pen.id.value()), 2, 10)}, 0, QStringLiteral("Credit"), karwan));
        state->reload();
    }

    // One pen of the seeded sale on credit to Karwan comes back, off his balance.
    void returnOnePenOfTheCreditSale()
    {
        // The credit sale is recognised by its total of 20, as the cash sale totals 30, and it is
        // looked up in the state, so seedDocuments() has to run first. Callers wrap this in
        // ASSERT_NO_FATAL_FAILURE because the assertion below ends just this helper.
        InvoiceRecord sold;
        for (const InvoiceRecord &invoice : state->invoices)
            if (invoice.total == 20)
                sold = invoice;
        ASSERT_TRUE(sold.id.has_value());
        CreditNoteItem back;
        back.productId = scalar(QStringLiteral("SELECT id FROM products WHERE name = 'Pen'")).toLongLong();
        back.productName = QStringLiteral("Pen");
        back.qty = 1;
        back.unitPrice = 10;
        db().createCreditNote(sold, {back}, {}, QStringLiteral("Broken"), true);
    }

    // Builds a fresh page and returns once its first load is over, so callers can read it at once.
    // A page from an earlier call is destroyed.
    FinancialStatementsScreen &openScreen(int width = 1400, int height = 1000)
    {
        screen = std::make_unique<FinancialStatementsScreen>(*state);
        screen->resize(width, height);
        screen->show();
        waitLoaded();
        return *screen;
    }
    void waitLoaded()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->isLoading(); }, 20000));
        QApplication::processEvents();
    }

    // Searches the statements page unless another root is given, so openScreen() must come first
    // when there is none. The result is null when nothing matches, which click() turns into a
    // failure.
    template <typename T = QWidget>
    T *find(const char *name, QWidget *root = nullptr)
    {
        return (root ? root : screen.get())->findChild<T *>(QString::fromLatin1(name));
    }
    void click(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Runs the action on the next modal dialog once it is open.
    static void onNextModal(const std::function<void(QDialog *)> &action, int attempts = 200)
    {
        // The first try runs as soon as the event loop turns; later ones follow every 10 ms, about
        // two seconds in all. It then gives up without a failure, so a test has to check that its
        // action ran.
        QTimer::singleShot(attempts == 200 ? 0 : 10, [action, attempts] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog)
                action(dialog);
            else if (attempts > 0)
                onNextModal(action, attempts - 1);
        });
    }
    // Runs the action on the next modal dialog with that object name.
    static void onDialog(const char *name, const std::function<void(QDialog *)> &action, int attempts = 300)
    {
        // Another modal dialog on top is left alone and the wait goes on, for about three seconds.
        // The name is kept as a bare pointer across the timers, so pass a string literal.
        QTimer::singleShot(10, [name, action, attempts] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->objectName() == QLatin1String(name))
                action(dialog);
            else if (attempts > 0)
                onDialog(name, action, attempts - 1);
        });
    }
    static void press(QDialog *dialog, const char *button)
    {
        auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(button));
        if (b)
            b->click();
        else
            ADD_FAILURE() << "no button " << button << " in " << dialog->objectName().toStdString();
    }

    QString shownMessage() const
    {
        MessageBar *bar = MessageBar::current(screen.get());
        return bar ? bar->text() : QString();
    }
    bool messageIsError() const
    {
        MessageBar *bar = MessageBar::current(screen.get());
        return bar && bar->isError();
    }
    void clearMessage()
    {
        if (MessageBar *bar = MessageBar::current(screen.get()))
            bar->hide();
    }

    static void screenshot(QWidget *widget, const QString &name)
    {
        const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        // Let the width-dependent parts settle into their final layout first.
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Declared before the state so that it is destroyed after it, even if tear-down did not reset
    // the members.
    InMemorySecureStore secureStore;
    std::unique_ptr<AppState> state;
    std::unique_ptr<FinancialStatementsScreen> screen;
};
