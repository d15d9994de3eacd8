#include "screens/wallets/screen_helpers.h"
#include "screens/wallets/wallet_sheets.h"
#include "screens/wallets/wallets_screen.h"

#include "services/database/sql.h"

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

// A Persian page has no rate for Turkish lira. The day's close asks every cashbox to be counted,
// the lira box too; counted empty, it books nothing and needs no rate. A count that differs from
// the books stops at the missing rate as before.
class EmptyCashboxCount : public ::testing::Test, public AccessScreenFixture
{
protected:
    EmptyCashboxCount()
    {
        state.setAppLanguage(QStringLiteral("fa"));
        lira = folder.database().addWallet(QStringLiteral("TRY"), QStringLiteral("Cash"), QStringLiteral("Lira box"), 0, 1);
        state.reload();
    }

    // Counts the lira box through the page's sheet; the page's message after it.
    QString count(const QString &typed, const QString &reason = {})
    {
        auto screen = std::make_unique<WalletsScreen>(state, [] {});
        screen->resize(900, 1000);
        screen->show();
        QApplication::processEvents();
        onDialog(QStringLiteral("cashboxReconciliationSheet"), [this, typed, reason](QDialog *dialog) {
            choose(dialog, "cashboxChoice", lira);
            type(dialog, "countField", typed);
            type(dialog, "reconcileReasonField", reason);
            type(dialog, "confirmField", QStringLiteral("RECONCILE %1").arg(lira));
            click(dialog, "postReconciliationButton");
        });
        screen->_reconcileCashbox();
        return barText(screen.get());
    }
    qint64 counts()
    {
        return sql::scalar(folder.database().database(),
                           QStringLiteral("SELECT COUNT(*) FROM cashbox_reconciliations WHERE wallet_id = ?"), {lira})
            .toLongLong();
    }

    qint64 lira = 0;
};

} // namespace

TEST_F(EmptyCashboxCount, AnEmptyBoxIsCountedWithoutARate)
{
    EXPECT_EQ(count(QStringLiteral("10"), QStringLiteral("Found under the till")), QStringLiteral("نرخ ارز مشخص نیست."));
    EXPECT_EQ(counts(), 0);

    EXPECT_EQ(count(QStringLiteral("0")), QStringLiteral("صندوق و سیستم منطبقاند و کنترل ثبت شد."));
    EXPECT_EQ(counts(), 1);
    EXPECT_DOUBLE_EQ(state.walletBalances.value(lira, -1), 0);
}
