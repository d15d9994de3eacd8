#include "screens/accounting/financial_statements_screen.h"
#include "screens/invoices/invoices_screen.h"
#include "screens/products/products_screen.h"
#include "screens/wallets/wallets_screen.h"

#include "starting_shops.h"
#include "support/access_screen_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class StartingPages : public ::testing::Test, public AccessScreenFixture
{
};

// Pages that show every amount converted into one currency open in the language's currency only
// while it has a rate, else in dollars: a Turkish shop without a lira rate would read "— TRY".
TEST_F(StartingPages, PagesOfConvertedAmountsOpenInACurrencyWithARate)
{
    using namespace starting_shops;
    const struct
    {
        const char *page;
        std::function<QString(AppState &)> opened;
    } pages[] = {
        {"invoices", [](AppState &s) { return InvoicesScreen(s, std::nullopt).currencyView(); }},
        {"products", [](AppState &s) { return ProductsScreen(s)._currencyView(); }},
        {"wallets", [](AppState &s) { return WalletsScreen(s, [] {})._currencyView(); }},
        {"financial statements", [](AppState &s) { return FinancialStatementsScreen(s).currencyView(); }},
    };
    for (const Start &c : starts) {
        SCOPED_TRACE(c.shop.name);
        Opened opened(state, c.shop);
        for (const auto &page : pages) {
            SCOPED_TRACE(page.page);
            EXPECT_EQ(page.opened(state), c.currency);
        }
    }
}

} // namespace
