/*
 * Opens the customer editor on a dollar customer, changes one field with typed keys, submits, and
 * compares the rate in the sheet's result. The fixture stores the customer and reloads the state
 * first; each case then builds its own sheet, so no edit carries over to the next.
 */
#include "screens/customers/customer_editor_sheet.h"
#include "support/access_screen_fixture.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

// The customer editor hands back the opening's own rate unless the opening itself changes.

namespace {

class CustomerEditorRate : public ::testing::Test, public AccessScreenFixture
{
protected:
    Customer openedInDollars()
    {
        Customer customer;
        customer.name = QStringLiteral("Karwan");
        customer.phone = QStringLiteral("0750 000 0000");
        customer.openingBalance = 100;
        customer.openingCurrency = QStringLiteral("USD");
        // This must differ from today's 1310, or both cases would pass whichever rate the editor
        // handed back.
        customer.openingExchangeRate = 1300;
        customer.id = folder.database().addCustomer(customer);
        state.reload(); // today's dollar rate is 1310
        return customer;
    }
    static void type(QWidget *host, const char *name, const QString &text)
    {
        auto *edit = host->findChild<QLineEdit *>(QString::fromLatin1(name));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(edit, nullptr) << name;
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

TEST_F(CustomerEditorRate, APhoneChangeKeepsTheOpeningRateAndANewOpeningTakesTodays)
{
    const Customer customer = openedInDollars();
    const struct {
        const char *name;
        const char *field;
        const char *text;
        double rate;
    } cases[] = {
        {"phone", "customerPhoneField", "0770 111 1111", 1300},
        {"opening balance", "openingBalanceField", "150", 1310},
    };
    for (const auto &c : cases) {
        CustomerEditorSheet sheet(state, customer, nullptr);
        type(&sheet, c.field, QString::fromLatin1(c.text));
        sheet.submit();
        ASSERT_TRUE(sheet.result().has_value()) << c.name;
        EXPECT_DOUBLE_EQ(sheet.result()->openingExchangeRate, c.rate) << c.name;
    }
}
