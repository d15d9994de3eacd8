// The screen checks on the pages and sheets of a shop whose owner has entered real data, in every
// language and both themes.

#include "screens/customers/customers_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/estimates/estimates_screen.h"
#include "screens/exchange/currency_exchange_screen.h"
#include "screens/expenses/expenses_screen.h"
#include "screens/invoices/invoices_screen.h"
#include "screens/login/login_screen.h"
#include "screens/payments/payments_screen.h"
#include "screens/products/products_screen.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/reports/reports_screen.h"
#include "screens/sale/sale_screen.h"
#include "screens/sold_sales/sold_sales_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "screens/wallets/wallets_screen.h"
#include "support/owner_books.h"
#include "support/page_words.h"
#include "support/screen_checks.h"
#include "widgets/desktop_habits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Build = std::function<std::unique_ptr<QWidget>(AppState &)>;

// A page that can be built on demand. The name is the test parameter, the key for page() and part
// of the label given to the screen checks, so it has to be unique.
struct Page
{
    const char *name;
    Build build;
};

// Turns a screen type and its extra constructor arguments into a Build. The arguments are captured
// by value, because the builder sits in a static list and runs long after make() has returned,
// possibly several times.
template<typename Screen, typename... Args>
Build make(Args... args)
{
    return [=](AppState &state) { return std::make_unique<Screen>(state, args...); };
}

const QList<Page> &pages()
{
    // Built on first use and kept for the rest of the run, so references handed out by page() stay
    // valid. The callbacks some screens ask for do nothing, so a page cannot navigate away through
    // them while it is being checked.
    static const QList<Page> all = {
        {"dashboard", make<DashboardScreen>(std::function<void(int)>([](int) {}), std::function<void()>([] {}))},
        {"sale", make<SaleScreen>()},
        {"purchases", make<PurchasesScreen>(std::function<void()>([] {}), std::function<void()>([] {}))},
        {"products", make<ProductsScreen>()},
        {"customers", make<CustomersScreen>()},
        {"suppliers", make<SuppliersScreen>(false)},
        {"invoices", make<InvoicesScreen>(std::optional<qint64>())},
        {"payments", make<PaymentsScreen>(std::function<void()>([] {}))},
        {"wallets", make<WalletsScreen>(std::function<void()>([] {}))},
        {"expenses", make<ExpensesScreen>()},
        {"estimates", make<EstimatesScreen>()},
        {"sold_sales", make<SoldSalesScreen>()},
        {"exchange", make<CurrencyExchangeScreen>()},
        {"reports", make<ReportsScreen>()},
        {"login", make<LoginScreen>()},
    };
    return all;
}

const Page &page(const QString &name)
{
    for (const Page &p : pages()) {
        if (name == QLatin1String(p.name))
            return p;
    }
    // An unknown name is a mistake in the test tables. GoogleTest catches the exception and
    // reports it as a failure of that one test.
    throw std::runtime_error("no page " + name.toStdString());
}

// Clicks the first visible button whose object name starts with `prefix` and that shows `text`
// (in itself or a label inside it) when a text is given.
void clickButton(QWidget *page, const QString &prefix, const QString &text = {})
{
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        // isVisible() is false until the page itself is shown, so this finds nothing on a page
        // that has only been built. Disabled buttons are passed over because a click on them would
        // do nothing.
        if (!button->objectName().startsWith(prefix) || !button->isVisible() || !button->isEnabled())
            continue;
        if (!text.isEmpty() && !button->text().contains(text)) {
            // A list row can be a button that draws its words in child labels and has no such text
            // itself, so the labels are searched too.
            const QList<QLabel *> labels = button->findChildren<QLabel *>();
            if (std::none_of(labels.begin(), labels.end(), [&](QLabel *l) { return l->text().contains(text); }))
                continue;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        // Stops after one click. The click may rebuild the page and delete buttons, so the
        // pointers collected above must not be used afterwards.
        return;
    }
    // This records a failure without throwing, so the calling code carries on and later checks may
    // fail as a consequence.
    ADD_FAILURE() << "no button " << prefix.toStdString() << " " << text.toStdString();
}

screenChecks::Options ownerOptions()
{
    // Both suites use these options, so a word allowed here is accepted on the pages as well as on
    // the sheets. Owner data, language buttons and the program's own Latin words are kept as
    // separate groups.
    screenChecks::Options options;
    options.enteredTexts = OwnerBooks::enteredTexts();
    // The language buttons name each language in itself.
    for (const char *code : {"ku", "ar", "fa", "en", "tr"})
        options.skippedObjectNames << QStringLiteral("languageButton_") + QLatin1String(code);
    // Typed in Latin letters by the owner: the phone brand and model of the service ticket, the
    // e-mail address of the account.
    options.allowedWords = {QStringLiteral("kg"), QStringLiteral("IQ"), QStringLiteral("Samsung"), QStringLiteral("A54"), QStringLiteral("R58N123"),
                            QStringLiteral("aram"), QStringLiteral("ali"), QStringLiteral("example"),
                            QStringLiteral("com")};
    // The program's own Latin words on the pages and sheets the owner walks through.
    options.allowedWords << pageWords::login() << pageWords::walletSheets() << pageWords::supplierEditor()
                         << pageWords::estimates() << pageWords::till();
    return options;
}

// GoogleTest makes a new fixture for each test, so each one starts with its own OwnerBooks and
// cannot see changes made by another. The screens refer to the state in `books`, which therefore
// has to outlive them.
class OwnerPages : public ::testing::TestWithParam<const char *>
{
protected:
    // OwnerSheets inherits this, so it runs once for each of the two suites. The static local
    // keeps install() to a single call.
    static void SetUpTestSuite()
    {
        // The application's own desktop habits: where a dialog opens and how large it may be.
        static DesktopHabits *habits = DesktopHabits::install(nullptr);
        Q_UNUSED(habits);
    }

    OwnerBooks books;
};

TEST_P(OwnerPages, ReadInEveryLanguageAndTheme)
{
    const Page &shown = page(QString::fromLatin1(GetParam()));
    AppState &state = *books.state;
    const screenChecks::Options options = ownerOptions();
    // Receives a builder rather than a finished widget, so the check can create the page itself,
    // after it has set up what the page is to be shown in.
    screenChecks::expectReadableEverywhere(state, QStringLiteral("owner_") + QLatin1String(shown.name),
                                           [&] { return shown.build(state); }, options);
}

// The names are repeated from pages(): a page added there is not tested until it is listed here,
// and a name missing there makes page() throw. The lambda uses the name as the test's suffix, so
// it may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Filled, OwnerPages,
                         ::testing::Values("dashboard", "sale", "purchases", "products", "customers", "suppliers",
                                           "invoices", "payments", "wallets", "expenses", "estimates", "sold_sales",
                                           "exchange", "reports", "login"),
                         [](const auto &info) { return std::string(info.param); });

// A sheet: the page it opens from and what the owner does there to open it.
struct Sheet
{
    const char *name;
    // Must be a name known to pages().
    const char *page;
    // Gets the built page, which must already be visible for clickButton to find anything.
    std::function<void(QWidget *)> open;
};

const QList<Sheet> &sheets()
{
    // Static, so that the lambdas below can use the two names without capturing them and still
    // find them alive after sheets() has returned.
    static const QString sugar = QStringLiteral("شەکری سپی");
    static const QString phoneCase = QStringLiteral("بەرگی مۆبایل");
    // The phone case has no package unit: a tap puts it in the cart without asking.
    const auto withCaseInCart = [](const char *chip) {
        // Only the pointer is captured, which is enough because the chip names are string literals
        // and live as long as the program.
        return [chip](QWidget *p) {
            clickButton(p, QStringLiteral("productRow_"), phoneCase);
            // Lets events queued by the tap be handled before the chip is looked up, since
            // clickButton sees only what exists and is visible at that moment.
            QApplication::processEvents();
            clickButton(p, QString::fromLatin1(chip));
        };
    };
    static const QList<Sheet> all = {
        {"unit_chooser", "sale", [](QWidget *p) { clickButton(p, QStringLiteral("productRow_"), sugar); }},
        {"price_edit", "sale", withCaseInCart("priceChip_0")},
        {"quantity_edit", "sale", withCaseInCart("qtyChip_0")},
        {"new_product", "products", [](QWidget *p) { clickButton(p, QStringLiteral("newProductButton")); }},
        {"new_customer", "customers", [](QWidget *p) { clickButton(p, QStringLiteral("addCustomerButton")); }},
        {"new_supplier", "suppliers", [](QWidget *p) { clickButton(p, QStringLiteral("addSupplierButton")); }},
        {"payment", "payments", [](QWidget *p) { clickButton(p, QStringLiteral("receivePaymentButton")); }},
        {"new_expense", "expenses", [](QWidget *p) { clickButton(p, QStringLiteral("newExpenseButton")); }},
        {"new_wallet", "wallets", [](QWidget *p) { clickButton(p, QStringLiteral("newWalletButton")); }},
    };
    return all;
}

// A suite of its own, because a parameterised fixture runs all its tests with all its parameters:
// sharing OwnerPages would feed page names to the sheet test and sheet names to the page test.
class OwnerSheets : public OwnerPages
{
};

TEST_P(OwnerSheets, OpenInsideTheScreenAndReadInEveryLanguageAndTheme)
{
    const QString name = QString::fromLatin1(GetParam());
    const auto found = std::find_if(sheets().begin(), sheets().end(), [&](const Sheet &s) { return name == QLatin1String(s.name); });
    // Stops the test here if the name is not in sheets(), before the end iterator would be
    // dereferenced below.
    ASSERT_NE(found, sheets().end());
    const Page &from = page(QString::fromLatin1(found->page));
    AppState &state = *books.state;
    const screenChecks::Options options = ownerOptions();
    screenChecks::expectSheetReadableEverywhere(state, QStringLiteral("owner_sheet_") + name,
                                                [&] { return from.build(state); }, found->open, options);
}

// As with the pages, a sheet is tested only if its name appears both here and in sheets().
INSTANTIATE_TEST_SUITE_P(Filled, OwnerSheets,
                         ::testing::Values("unit_chooser", "price_edit", "quantity_edit", "new_product", "new_customer", "new_supplier", "payment",
                                           "new_expense", "new_wallet"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
