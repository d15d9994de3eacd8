/*
 * Checks the warranty date arithmetic on its own and then the lookup screen over a database. The
 * first tests hand a sale date, a month count and a current time straight to the warranty
 * functions. The fixture then builds a fresh database, the application state over it and a shown
 * screen, whose callback notes the invoice ids it is asked to open. Its tests sell a serial, enter
 * one in the field and read back the kind of body shown and the labels in it.
 */
#include "screens/warranty/warranty_verification_screen.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/records_fixture.h"
#include "support/screen_checks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QDateTime at(int y, int m, int d, int hh = 0, int mm = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

} // namespace

// An overflowing day is carried into the next month, not cut to the month's last day as
// QDate::addMonths would do. January 31 plus one month is February 31: 2025 has 28 days in
// February, leaving March 3, and 2024 has 29, leaving March 2.
TEST(WarrantyEnd, MonthsAreAddedOnTheCalendarAndMissingDaysRollOver)
{
    struct Case
    {
        QDateTime sale;
        int months;
        QDate end;
    };
    const Case cases[] = {
        {at(2025, 1, 31, 15, 30), 1, QDate(2025, 3, 3)},
        {at(2024, 1, 31), 1, QDate(2024, 3, 2)},
        {at(2024, 5, 10, 9), 12, QDate(2025, 5, 10)},
        {at(2025, 11, 15), 3, QDate(2026, 2, 15)},
        {at(2025, 12, 31), 2, QDate(2026, 3, 3)},
        {at(2025, 6, 1), 0, QDate(2025, 6, 1)},
    };
    for (const Case &c : cases) {
        const QDateTime end = warranty::warrantyEnd(c.sale, c.months);
        EXPECT_EQ(end.date(), c.end) << c.sale.toString(Qt::ISODate).toStdString() << " + " << c.months;
        // The end is the start of its day whatever the hour of sale, so the sale at 15:30 also
        // ends at midnight.
        EXPECT_EQ(end.time(), QTime(0, 0));
    }
}

// The end itself is exclusive. Twelve months from 2024-05-10 end at 2025-05-10 00:00, so 23:59 on
// the 9th is still covered and midnight is not.
TEST(WarrantyState, RunsThroughTheDayBeforeTheEnd)
{
    QVariantMap row{{QStringLiteral("date"), QStringLiteral("2024-05-10T11:00:00")},
                    {QStringLiteral("warranty_months"), 12}};
    EXPECT_TRUE(warranty::evaluate(row, at(2025, 5, 9, 23, 59)).valid);
    EXPECT_FALSE(warranty::evaluate(row, at(2025, 5, 10)).valid);
}

TEST(WarrantyState, MissingOrOddValuesHaveTheirFallbacks)
{
    const QDateTime now = at(2025, 1, 1);
    // Without a month count twelve months apply, so a sale on 2024-12-01 is still covered on
    // 2025-01-01.
    const warranty::WarrantyStatus noProduct =
        warranty::evaluate({{QStringLiteral("date"), QStringLiteral("2024-12-01")}}, now);
    EXPECT_EQ(noProduct.months, 12);
    EXPECT_TRUE(noProduct.valid);

    // A fractional count is cut, not rounded: 1.9 gives 1.
    const warranty::WarrantyStatus fraction = warranty::evaluate(
        {{QStringLiteral("date"), QStringLiteral("2024-12-01")}, {QStringLiteral("warranty_months"), 1.9}}, now);
    EXPECT_EQ(fraction.months, 1);

    // A date that cannot be read leaves both dates unset and the warranty not valid, and an unset
    // date prints as a dash.
    const warranty::WarrantyStatus unreadable =
        warranty::evaluate({{QStringLiteral("date"), QStringLiteral("yesterday")}}, now);
    EXPECT_FALSE(unreadable.saleDate);
    EXPECT_FALSE(unreadable.end);
    EXPECT_FALSE(unreadable.valid);
    EXPECT_EQ(warranty::dateText(unreadable.end), QStringLiteral("—"));
    EXPECT_EQ(warranty::dateText(at(2025, 3, 7)), QStringLiteral("07/03/2025"));
}

// The state is built on the fresh database and the screen on the state, so SetUp must keep that
// order. The screen is declared after the state and is therefore destroyed before it.
class WarrantyScreenTest : public RecordsTest
{
protected:
    void SetUp() override
    {
        ZeltoI18n::setLanguage(QStringLiteral("en"));
        freshDatabase();
        state = std::make_unique<AppState>(db());
        screen = std::make_unique<WarrantyVerificationScreen>(*state, [this](qint64 id) { opened.push_back(id); });
        screen->show();
    }
    // The language is set through a static call and outlives the test, so it is put back to
    // Kurdish for whatever runs next.
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    qint64 sell(const Product &product, const QStringList &serials)
    {
        return db().createInvoice(sale({line(product, serials.size(), 100, serials)}, 100.0 * serials.size()));
    }
    void lookUp(const QString &text)
    {
        screen->serialField()->setText(text);
        QTest::keyClick(screen->serialField(), Qt::Key_Return);
    }
    // Finds a value by the Kurdish text in its detailLabel property, which stays Kurdish on this
    // English page. A label that is not there gives a visible marker, so a failed comparison says
    // what went wrong.
    QString detail(const QString &label)
    {
        for (QLabel *value : screen->findChildren<QLabel *>(QStringLiteral("warrantyDetailValue")))
            if (value->property("detailLabel").toString() == label)
                return value->text();
        return QStringLiteral("<missing>");
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<WarrantyVerificationScreen> screen;
    QList<qint64> opened;
};

TEST_F(WarrantyScreenTest, ASerialTypedLooselyFindsItsInvoiceAndOpensIt)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 3, 50, 100, true, 6);
    const qint64 invoiceId = sell(phone, {QStringLiteral("SN-ABC1")});
    EXPECT_EQ(screen->bodyKind(), QStringLiteral("start"));

    // Outer spaces and letter case do not matter to the lookup: this text finds the sale of
    // SN-ABC1, and the detail reads sn-abc1 without the spaces.
    lookUp(QStringLiteral("  sn-abc1 "));
    ASSERT_EQ(screen->bodyKind(), QStringLiteral("result"));
    EXPECT_EQ(detail(QStringLiteral("سریاڵ")), QStringLiteral("sn-abc1"));
    EXPECT_EQ(detail(QStringLiteral("کاڵا")), QStringLiteral("Phone"));
    EXPECT_EQ(detail(QStringLiteral("ژمارەی وەسڵ")), invoice(invoiceId).invoiceNo);
    EXPECT_EQ(detail(QStringLiteral("بەرواری فرۆشتن")), QStringLiteral("05/03/2026"));
    // Six months from the sale on 5 March 2026 end on 5 September, and the month count follows the
    // date.
    EXPECT_TRUE(detail(QStringLiteral("کۆتایی ضمان")).startsWith(QStringLiteral("05/09/2026  •  6")));
    ASSERT_NE(screen->openInvoiceButton(), nullptr);
    QTest::mouseClick(screen->openInvoiceButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<qint64>{invoiceId});
}

TEST_F(WarrantyScreenTest, VoidedSalesAndUnknownSerialsGiveTheEmptyResult)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 3, 50, 100, true);
    const qint64 invoiceId = sell(phone, {QStringLiteral("SN-V1")});
    db().adminVoidInvoice(invoiceId, QStringLiteral("wrong sale"), {});

    lookUp(QStringLiteral("SN-V1"));
    EXPECT_EQ(screen->bodyKind(), QStringLiteral("empty"));
    lookUp(QStringLiteral("NOPE"));
    EXPECT_EQ(screen->bodyKind(), QStringLiteral("empty"));
    // An empty result still counts as a search, which tells it apart from the start body of a
    // screen nobody has used.
    EXPECT_TRUE(screen->searched());
}

TEST_F(WarrantyScreenTest, AnEmptySerialStartsNoLookup)
{
    lookUp(QStringLiteral("   "));
    EXPECT_FALSE(screen->searched());
    EXPECT_EQ(screen->bodyKind(), QStringLiteral("start"));
}

TEST_F(WarrantyScreenTest, AnExpiredWarrantyIsShownAsExpired)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 3, 50, 100, true, 1);
    sell(phone, {QStringLiteral("SN-OLD")});
    // One month from 5 March 2026 ends at midnight on 5 April, so the clock stands on the first
    // moment that is no longer covered.
    core::Clock::setNow(QDateTime(QDate(2026, 4, 5), QTime(0, 0)));
    lookUp(QStringLiteral("SN-OLD"));
    ASSERT_EQ(screen->bodyKind(), QStringLiteral("result"));
    auto *headline = screen->findChild<QLabel *>(QStringLiteral("warrantyHeadline"));
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(headline->text(), ZeltoI18n::translate(QStringLiteral("ضمان بەسەرچووە")));
}

TEST_F(WarrantyScreenTest, ReadsInEveryLanguageAndTheme)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 3, 50, 100, true, 6);
    sell(phone, {QStringLiteral("SN-ABC1")});
    // The check builds pages of its own, so the fixture's screen is dropped first.
    screen.reset();
    screenChecks::Options seeded;
    seeded.allowedWords = {QStringLiteral("Phone")};
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("warranty"), [&] {
        auto page = std::make_unique<WarrantyVerificationScreen>(*state, [](qint64) {});
        page->serialField()->setText(QStringLiteral("SN-ABC1"));
        // Runs the lookup directly, so that each page handed over already shows the result and not
        // the start body.
        page->_find();
        return page;
    }, seeded);
}
