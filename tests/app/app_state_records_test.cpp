/*
 * Seeds a temporary database with three products and one fully paid invoice, then checks what one
 * AppState::reload() makes of it. The data is written before the state is built, so each expected
 * figure follows by hand from the rows: 2 sold at 10 and paid in full gives 20.
 */
#include "app/app_state.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

TEST(AppStateRecords, ReloadFillsTheListsBalancesAndStockCounts)
{
    FixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    TempDataFolder folder;
    DatabaseService &db = folder.database();
    SQLite::Database &raw = db.database();
    // In stock, low (at its minimum), and out of stock.
    sql::exec(raw, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, min_stock) VALUES "
                                  "('Plenty', 'A', 10, 5, 50, 3), ('Low', 'B', 10, 5, 3, 3), ('None', 'C', 10, 5, 0, 3)"));
    SaleItem item;
    item.product = Product::fromMap(sql::selectOne(raw, QStringLiteral("SELECT * FROM products WHERE sku = 'A'")));
    item.qty = 2;
    item.unitPrice = 10;
    InvoiceInput input;
    input.invoiceNumber = QStringLiteral("INV-1");
    input.items = {item};
    input.paid = 20;
    db.createInvoice(input);

    AppState state(db);
    int notifications = 0;
    QObject::connect(&state, &AppState::changed, [&] { ++notifications; });
    state.reload();
    EXPECT_FALSE(state.loading);
    // A lower bound, so further signals during a reload do not fail the test.
    EXPECT_GE(notifications, 2);
    EXPECT_EQ(state.products.size(), 3);
    EXPECT_EQ(state.invoices.size(), 1);
    EXPECT_EQ(state.payments.size(), 1);
    EXPECT_EQ(state.wallets.size(), 7);
    EXPECT_EQ(state.walletTransactions.size(), 1);
    EXPECT_EQ(state.managerWallets.size(), 4);
    const qint64 cash = sql::scalar(raw, QStringLiteral("SELECT id FROM wallets WHERE name = ?"), {QStringLiteral("Cash \u2022 IQD")})
                            .toLongLong();
    EXPECT_DOUBLE_EQ(state.walletBalances.value(cash), 20);
    EXPECT_DOUBLE_EQ(state.walletHistoricalBaseBalances.value(cash), 20);
    EXPECT_DOUBLE_EQ(state.totals.value(QStringLiteral("grossRevenue")), 20);
    EXPECT_DOUBLE_EQ(state.totals.value(QStringLiteral("walletBalance")), 20);
    // A stock equal to the minimum (3 of 3) counts as low, while the product with none left counts
    // as out of stock and not as low too.
    EXPECT_EQ(state.lowStockCount(), 1);
    EXPECT_EQ(state.outOfStockCount(), 1);
    // Without unread notifications the badge shows 2, which equals the two stock counts above
    // added together.
    EXPECT_EQ(state.notificationBadgeCount(), state.unreadNotificationCount > 0 ? state.unreadNotificationCount : 2);
}
