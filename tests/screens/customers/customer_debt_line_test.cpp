#include "screens/reports/report_screen_fixture.h"

#include "screens/customers/customers_screen.h"

#include "core/format/format.h"

#include <QLabel>

class CustomerDebtLine : public ReportScreenFixture
{
};

TEST_F(CustomerDebtLine, ACreditSaleShowsOnItsCustomersCardAndAPaidOneDoesNot)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    const Customer lana = customer(QStringLiteral("Lana"));
    sell(2, 0, dara);
    sell(1, product.salePrice, lana);
    state.reload();
    CustomersScreen screen(state);
    show(screen);
    QStringList owing;
    for (QWidget *card : screen.findChildren<QWidget *>(QStringLiteral("customerCard"))) {
        const qint64 id = card->property("customerId").toLongLong();
        if (auto *line = card->findChild<QLabel *>(QStringLiteral("customerDebtLine")))
            owing << QString::number(id) + QLatin1Char(':') + bare(line->text());
    }
    ASSERT_EQ(owing.size(), 1);
    EXPECT_TRUE(owing.first().startsWith(QString::number(*dara.id) + QLatin1Char(':')));
    const QMap<QString, double> totals = state.database.getTotals();
    EXPECT_TRUE(owing.first().contains(format::money(totals.value(QStringLiteral("due"))))) << owing.first().toStdString();
}
