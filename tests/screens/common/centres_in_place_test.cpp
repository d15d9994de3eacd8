// The professional centres are made once: a language switch, a theme switch, a reload of the
// state, a read beside the window and a refresh after a write show the same widgets anew, and
// the centre then matches one made fresh in that language and theme.
#include "state/app_state.h"
#include "screens/common/centre_frame.h"
#include "screens/aftersales/after_sales_control_center_screen.h"
#include "screens/erp/erp_control_center_screen.h"
#include "services/database/sql.h"
#include "screens/tax/tax_compliance_control_center_screen.h"
#include "screens/workforce/workforce_assets_control_center_screen.h"
#include "services/aftersales/after_sales_service.h"
#include "services/erp/erp_service.h"
#include "services/tax/tax_compliance_service.h"
#include "services/workforce/workforce_asset_service.h"
#include "support/access_screen_fixture.h"
#include "support/page_makeup.h"
#include "support/screen_checks.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Opens centres on a seeded database and lets their pending work finish. The seeds are public
// because the case table calls them through a CentresInPlace reference, which protected access
// from the test's derived class would not allow.
class CentresInPlace : public ::testing::Test, public AccessScreenFixture
{
protected:
    // Done in the destructor so that it also happens when an ASSERT leaves the test early. The
    // fixture base, and state with it, is still alive at this point.
    ~CentresInPlace() override { screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light")); }

    // Takes ownership of the raw pointer that make returns. The checks are EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<CentreFrame> open(const std::function<CentreFrame *(AppState &)> &make)
    {
        std::unique_ptr<CentreFrame> centre(make(state));
        centre->resize(1280, 860);
        centre->show();
        EXPECT_TRUE(pageMakeup::waitFor([&] { return !centre->isLoading(); }));
        settle();
        EXPECT_TRUE(centre->loadError().isEmpty()) << centre->loadError().toStdString();
        return centre;
    }

    // Every tab shown once, the last one left on screen.
    static void visitEveryTab(CentreFrame &centre)
    {
        // Whatever waits for its tab to be shown has had its chance after this, so the live centre
        // and a fresh one are compared from the same footing, both with the last tab current.
        for (int i = 0; i < centre.tabs()->count(); ++i) {
            centre.tabs()->setCurrentIndex(i);
            settle();
        }
    }

public:
    static void settle()
    {
        // Handling one event can post others, so several passes are made. processEvents leaves
        // deferred deletes alone, hence the separate flush, without which discarded widgets would
        // still be counted.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A supplier, a product and a purchase order waiting for approval.
    void seedErp()
    {
        SQLite::Database &db = folder.database().database();
        sql::exec(db, QStringLiteral("INSERT INTO suppliers(name) VALUES ('Acme Trading')"));
        Supplier supplier;
        // The id has to be fetched before the product is inserted, since that insert replaces the
        // last id.
        supplier.id = sql::lastInsertId(db);
        supplier.name = QStringLiteral("Acme Trading");
        sql::exec(db, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) "
                                     "VALUES ('Cable', 'C-1', 20, 10, 0)"));
        PurchaseItem item;
        item.product.id = sql::lastInsertId(db);
        item.product.name = QStringLiteral("Cable");
        item.qty = 2;
        item.unitCost = 5;
        ErpService erp(folder.database());
        // The order is first created and then submitted; the second step is what puts it up for
        // approval.
        const qint64 order = erp.createPurchaseOrder(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), {item}, {},
                                                     supplier, 0, 1, 0);
        erp.submitPurchaseOrder(order);
        // The rows were written through the database and a service made here, so state is told to
        // read them again before a centre opens.
        state.reload();
    }

    // A finalized tax snapshot of a sale under a standard rate, and a draft one.
    void seedTax()
    {
        SQLite::Database &db = folder.database().database();
        TaxComplianceService service(folder.database());
        // The STANDARD code is not inserted here: the fixture's database must already hold it, as
        // its id ties the rate to the code.
        const qint64 standard = sql::scalar(db, QStringLiteral("SELECT id FROM tax_codes WHERE tax_code = 'STANDARD'")).toLongLong();
        // The rate starts in 2020, well before the invoices of March 2026, so it is in force on
        // their date.
        service.addEffectiveTaxRate(standard, QStringLiteral("both"), 15, false, QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                    QStringLiteral("MOF-2020/7"), QStringLiteral("Aram Ali"));
        for (const char *number : {"S-1", "S-2"}) {
            // The amounts agree with the rate of 15: a subtotal of 1000 gives a tax of 150 and a
            // total of 1150, paid in full.
            sql::exec(db, QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, "
                                         "paid, payment_method, currency, exchange_rate) VALUES (?, 'Rawa', "
                                         "'2026-03-14T10:00:00.000', 1000, 0, 150, 1150, 1150, 'Cash', 'IQD', 1)"),
                      {QString::fromLatin1(number)});
            const qint64 invoice = sql::lastInsertId(db);
            // The line goes in before the capture, so the snapshot is taken of a complete invoice.
            // Its 4 at 250 make up the subtotal of 1000.
            sql::exec(db, QStringLiteral("INSERT INTO invoice_items(invoice_id, product_name, qty, unit_price, total) "
                                         "VALUES (?, 'Cable', 4, 250, 1000)"),
                      {invoice});
            const qint64 document = service.captureInvoice(invoice, QStringLiteral("Aram Ali"));
            // The third character tells the two apart: S-1 is finalized, S-2 stays a draft, so the
            // centre has both states to show.
            if (number[2] == '1')
                service.finalizeTaxDocument(document, QStringLiteral("Aram Ali"));
        }
        state.reload();
    }

    // Two employees, an advance, an attendance record and a pending leave request.
    void seedWorkforce()
    {
        WorkforceAssetService service(folder.database());
        // Made first because the first employee is placed in it. The second has no department,
        // which covers that case too.
        const qint64 sales = service.createDepartment(QStringLiteral("S1"), {}, QStringLiteral("Sales"), {});
        const qint64 dara = service.createEmployee(QStringLiteral("Aram"), QStringLiteral("IQD"), sales, QStringLiteral("E-1"),
                                                   QStringLiteral("full_time"), 1'000'000, 1, 1.5, 8, QStringLiteral("Dara Omar"),
                                                   QDateTime(QDate(2024, 1, 1), QTime()), QStringLiteral("Seller"), {});
        service.createEmployee(QStringLiteral("Aram"), QStringLiteral("IQD"), std::nullopt, QStringLiteral("E-2"),
                               QStringLiteral("part_time"), 600'000, 1, 1.5, 8, QStringLiteral("Shilan Ahmad"),
                               QDateTime(QDate(2024, 1, 1), QTime()), {}, {});
        // Dated from the current moment, so the attendance falls on the day of the run and the
        // leave, three to four days ahead, is still to come whenever the test runs.
        service.recordAttendance(dara, QDateTime::currentDateTime(), QStringLiteral("present"), 8, 2, {}, QStringLiteral("Aram"));
        service.requestLeave(dara, QStringLiteral("annual"), QDateTime::currentDateTime().addDays(3),
                             QDateTime::currentDateTime().addDays(4), QStringLiteral("Trip"));
        state.reload();
    }

    // A technician and an urgent repair ticket.
    void seedAfterSales()
    {
        SQLite::Database &db = folder.database().database();
        sql::exec(db, QStringLiteral("INSERT INTO customers(name, phone) VALUES ('Aram', '0750')"));
        // Fetched before the service writes anything, since a later insert would change the last
        // id.
        const qint64 customer = sql::lastInsertId(db);
        AfterSalesService service(folder.database());
        service.createTicket(customer, "repair", "urgent", "Screen broken", {}, {}, {}, {}, "SN-1", std::nullopt, std::nullopt,
                             "Owner");
        service.createTechnician("T-1", "Dara", "", "Phones", 10);
        state.reload();
    }
};

// One centre to check: a name for the failure trace, a maker whose result the caller must own, and
// the seed that gives its pages something to show.
struct CentreCase
{
    const char *name;
    std::function<CentreFrame *(AppState &)> make;
    std::function<void(CentresInPlace &)> seed;
};

TEST_F(CentresInPlace, KeepTheirWidgetsAcrossSwitchesReadsAndWrites)
{
    const CentreCase centres[] = {
        {"erp", [](AppState &s) { return new ErpControlCenterScreen(s); }, [](CentresInPlace &t) { t.seedErp(); }},
        {"tax", [](AppState &s) { return new TaxComplianceControlCenterScreen(s); }, [](CentresInPlace &t) { t.seedTax(); }},
        {"workforce", [](AppState &s) { return new WorkforceAssetsControlCenterScreen(s); },
         [](CentresInPlace &t) { t.seedWorkforce(); }},
        {"after-sales", [](AppState &s) { return new AfterSalesControlCenterScreen(s); },
         [](CentresInPlace &t) { t.seedAfterSales(); }},
    };
    for (const CentreCase &centre : centres) {
        SCOPED_TRACE(centre.name);
        // All cases share one database, so the rows of earlier cases are still there for later
        // ones. Seeding comes before opening, so the first read finds the rows.
        centre.seed(*this);
        // The case before ended in Arabic, so each one is brought back to the same starting point.
        screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
        std::unique_ptr<CentreFrame> live = open(centre.make);
        visitEveryTab(*live);
        // Taken after every tab was visited, so widgets made on a first visit are included. The
        // guarded pointers show later whether any of them was deleted.
        const auto before = live->findChildren<QWidget *>();
        const QList<QPointer<QWidget>> kept(before.begin(), before.end());
        for (const char *language : {"en", "ar"}) {
            SCOPED_TRACE(language);
            // English comes with dark and Arabic with light. Starting from Kurdish in light, each
            // round therefore changes both the language and the theme.
            screenChecks::useLanguageAndTheme(state, QString::fromLatin1(language),
                                              QString::fromLatin1(language[0] == 'e' ? "dark" : "light"));
            settle();
            // Each occasion is settled before the next begins, so its effects are not mixed up
            // with work still queued from the one before.
            state.reload();
            settle();
            live->load();
            ASSERT_TRUE(pageMakeup::waitFor([&] { return !live->isLoading(); }));
            settle();
            live->refresh();
            settle();
            const pageMakeup::Makeup switched = pageMakeup::of(live.get());
            // Made by the same maker from the same state, after the switch, so it shows what a
            // centre looks like that never lived through one.
            std::unique_ptr<CentreFrame> fresh = open(centre.make);
            visitEveryTab(*fresh);
            const pageMakeup::Makeup made = pageMakeup::of(fresh.get());
            // Comparing widgets as well as texts catches a part that was doubled or lost even
            // where the texts alone would not tell.
            EXPECT_EQ(switched.widgets, made.widgets) << "nothing doubled, nothing left out";
            EXPECT_EQ(switched.texts, made.texts);
        }
        // Checked once, after both rounds: matching a fresh centre is not enough, since one
        // rebuilt from scratch would match as well.
        EXPECT_TRUE(std::all_of(kept.begin(), kept.end(), [](const QPointer<QWidget> &widget) { return !widget.isNull(); }))
            << "no widget of the centre is made anew";
    }
}

} // namespace
