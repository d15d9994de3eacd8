/*
 * Checks that rows which post to the ledger stay fixed once their posting day lies in a locked
 * period. SetUp creates the rows through the workforce and ERP services, or by statement for the
 * service part, keeps their ids and inserts the lock last. The tests pick rows through those id
 * fields and write by statement, by service call or by apply, which wraps a row in a sync batch as
 * a peer would send it. They cover changes and copies that must fail, columns that stay free, and
 * new rows judged by their date.
 */
#include "records_fixture.h"
#include "schema_fixture.h"

#include "services/erp/erp_service.h"
#include "services/workforce/workforce_asset_service.h"

#include <QJsonArray>
#include <QJsonObject>

// Rows of the workforce, asset, ERP and service tables post to the ledger on their own day. Once
// that day is locked, such a row is neither added, changed nor removed: not by the services, not
// by a statement, not by a peer's sync batch.

namespace {

QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(9, 0)); }

// The members are public because the tests form pointers such as &PostingLocks::advance. A class
// derived from the fixture, as TEST_F makes, could not do that through the base's name if they
// were protected.
class PostingLocks : public RecordsTest
{
public:
    // In January and February: an advance, a posted and paid payroll, two assets (one depreciated,
    // maintained and disposed), a received and billed order and a consumed service part. Then
    // January and February are locked.
    void SetUp() override
    {
        cash = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("Cash"), 10'000'000, 1);
        const qint64 employee = staff.createEmployee(QStringLiteral("Owner"), QStringLiteral("IQD"), std::nullopt,
                                                     QStringLiteral("E-1"), QStringLiteral("full_time"), 300'000, 1,
                                                     1.5, 8, QStringLiteral("Shilan"), at(2025, 1, 1),
                                                     QStringLiteral("Clerk"), {});
        advance = staff.disburseAdvance(QStringLiteral("Owner"), at(2026, 2, 3), employee, {}, cash, 90'000, 30'000);
        period = staff.createPayrollPeriod(QStringLiteral("February"), at(2026, 2, 1), at(2026, 2, 28), std::nullopt,
                                           QStringLiteral("Owner"));
        // The period is calculated, approved and posted before its slip is read and paid: a later
        // test needs a posted period, whose posted_at it tries to move to March.
        staff.calculatePayroll(period, QStringLiteral("Owner"));
        staff.approvePayroll(period, QStringLiteral("Owner"));
        staff.postPayroll(period, QStringLiteral("Owner"));
        slip = scalar(QStringLiteral("SELECT id FROM payroll_slips WHERE payroll_period_id = ?"), {period}).toLongLong();
        staff.payPayrollSlip(slip, cash, 1'000, at(2026, 2, 10), {}, {}, QStringLiteral("Owner"));
        payment = scalar(QStringLiteral("SELECT id FROM payroll_payments")).toLongLong();

        const qint64 category = staff.createAssetCategory(QStringLiteral("EQ"), QStringLiteral("straight_line"),
                                                          QStringLiteral("Equipment"), 12, 20);
        asset = staff.createAsset(at(2026, 1, 2), QStringLiteral("Owner"), category, QStringLiteral("IQD"), std::nullopt,
                                  120'000, 1, 0, QStringLiteral("opening"), {}, QStringLiteral("Oven"), {}, {},
                                  std::nullopt);
        // Calculated before the second asset is created, so the oven is the one asset the run can
        // cover and the query below finds its line.
        run = staff.calculateDepreciation(QStringLiteral("Owner"), {}, at(2026, 2, 28));
        staff.postDepreciation(run, QStringLiteral("Owner"));
        depreciationLine = scalar(QStringLiteral("SELECT id FROM asset_depreciation_lines WHERE depreciation_run_id = ?"),
                                  {run}).toLongLong();
        maintenance = staff.scheduleMaintenance(asset, QStringLiteral("corrective"), std::nullopt, {}, at(2026, 2, 4), {});
        staff.completeMaintenance(QStringLiteral("Owner"), at(2026, 2, 5), maintenance, {}, cash, 500);
        // Disposal gets an asset of its own, since a later test tries to dispose of the oven and
        // must find it still in use when the lock refuses.
        const qint64 scrapped = staff.createAsset(at(2026, 2, 2), QStringLiteral("Owner"), category, QStringLiteral("IQD"),
                                                  std::nullopt, 50'000, 1, 0, QStringLiteral("opening"), {},
                                                  QStringLiteral("Fan"), {}, {}, std::nullopt);
        disposal = staff.disposeAsset(QStringLiteral("Owner"), scrapped, {}, at(2026, 2, 8), QStringLiteral("scrap"), 0, {},
                                      std::nullopt);

        const Product cable = addProduct(QStringLiteral("Cable"), 0, 10, 20);
        const Supplier supplier = addSupplier(QStringLiteral("Acme"));
        PurchaseItem item;
        item.product = cable;
        item.qty = 4;
        item.unitCost = 10;
        const qint64 order = erp.createPurchaseOrder(QStringLiteral("Owner"), QStringLiteral("IQD"), {item}, {}, supplier, 0, 1, 0);
        erp.submitPurchaseOrder(order);
        erp.approvePurchaseOrder(order, QStringLiteral("Owner"), true);
        const qint64 orderLine = erp.purchaseOrderItems(order).first().value(QStringLiteral("id")).toLongLong();
        ErpReceiptLine received;
        received.purchaseOrderItemId = orderLine;
        received.acceptedQty = 4;
        receipt = erp.receiveGoods(QStringLiteral("Owner"), {received}, order, mainWarehouse());
        // Four pieces at 10, the same as ordered and received, leave matchSupplierBill no
        // difference to object to before the bill is posted.
        bill = erp.createSupplierBill({ErpBillLine{orderLine, 4, 10}}, order, {}, 0, 0);
        erp.matchSupplierBill(bill);
        erp.postMatchedSupplierBill(bill);

        const Customer customer = addCustomer(QStringLiteral("Rawa"));
        sql::exec(raw(), QStringLiteral("INSERT INTO service_tickets(ticket_no, customer_id, customer_name, issue, opened_at, "
                                        "updated_at) VALUES ('ST-1', ?, 'Rawa', 'Screen', ?, ?)"),
                  {*customer.id, core::nowIsoLocal(), core::nowIsoLocal()});
        // The parameters are built before the insert runs, so lastInsertId still gives the
        // ticket's id. The timestamps come from the clock, which stands at 28 February and so puts
        // the consumed part in the locked range.
        sql::exec(raw(), QStringLiteral("INSERT INTO service_job_parts(ticket_id, product_id, product_name, warehouse_id, "
                                        "requested_qty, reserved_qty, consumed_qty, unit_cost, status, created_at, updated_at) "
                                        "VALUES (?, ?, 'Cable', ?, 1, 1, 1, 10, 'consumed', ?, ?)"),
                  {sql::lastInsertId(raw()), *cable.id, mainWarehouse(), core::nowIsoLocal(), core::nowIsoLocal()});
        part = sql::lastInsertId(raw());

        // 28 February plus five days is 5 March, outside the lock. From here on today lies in an
        // open period, and a refusal must come from the date a row carries.
        february.advance(std::chrono::hours(24 * 5));
        // Has to follow the rows above, whose dates lie inside it and would be refused. One lock
        // spans both months, because the oven was acquired on 2 January.
        sql::exec(raw(), QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, locked_by, "
                                        "locked_at) VALUES ('2026-01-01 — 2026-02-28', '2026-01-01', '2026-02-28', "
                                        "'Owner', ?)"),
                  {core::nowIsoUtc()});
        // Everything above was sent long ago.
        db().clearSyncChangeOutbox();
    }

    qint64 mainWarehouse()
    {
        return scalar(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1 ORDER BY id LIMIT 1")).toLongLong();
    }
    // Gives the row with its column names as keys, the shape that apply sends as the row of an
    // event.
    QVariantMap stored(const QString &table, qint64 id)
    {
        return row(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
    }
    // Sends one row as an upsert in a batch of its own and returns what failure reports: the error
    // text, or "no failure" when the batch was accepted.
    QString apply(const QString &table, const QVariantMap &values)
    {
        const QString id = values.value(QStringLiteral("id")).toString();
        const QJsonObject event{{QStringLiteral("entity_type"), table},
                                {QStringLiteral("entity_id"), id},
                                {QStringLiteral("operation"), QStringLiteral("upsert")},
                                {QStringLiteral("row"), QJsonObject::fromVariantMap(values)}};
        const QJsonObject batch{{QStringLiteral("format"), QStringLiteral("zelto_delta_batch")},
                                {QStringLiteral("format_version"), 1},
                                {QStringLiteral("events"), QJsonArray{event}}};
        // Counted up before the call, so a refused batch uses up its number too. The first call
        // sends b-1 with number 1, the next b-2 with 2, and no two sends in a test share an id.
        ++batches;
        return failure([&] {
            db().applyRemoteDeltaBatch(QStringLiteral("b-%1").arg(batches), QStringLiteral("peer"), {}, batch,
                                       QStringLiteral("h"), batches);
        });
    }

    // Constructed with the fixture object, so the date already holds when SetUp runs and rows
    // stamped with the current time fall on 28 February.
    FixedClock february{at(2026, 2, 28)};
    WorkforceAssetService staff{db()};
    ErpService erp{db()};
    // SetUp fills these in. They share one type so that a single kind of member pointer can name
    // any of them in the case tables.
    qint64 cash = 0, advance = 0, period = 0, slip = 0, payment = 0, asset = 0, run = 0, depreciationLine = 0;
    qint64 maintenance = 0, disposal = 0, receipt = 0, bill = 0, part = 0;
    int batches = 0;
};

// A table, one of its rows and a change of what or when that row posts.
struct PostingCase
{
    const char *table;
    qint64 PostingLocks::*row;
    const char *column;
    QVariant value;
};

} // namespace

// Each case tries three forbidden writes, a direct update, a peer's changed row and a peer's copy
// under a new id, and then one permitted write, the unchanged row. The date cases move a row to 5
// or 31 March, so they are refused only if the day already stored counts as well as the new one.
TEST_F(PostingLocks, ARowPostedInALockedPeriodIsNeitherChangedNorCopiedOnAnyPath)
{
    const PostingCase cases[] = {
        {"employee_advances", &PostingLocks::advance, "amount", 95'000.0},
        {"payroll_periods", &PostingLocks::period, "posted_at", QStringLiteral("2026-03-05T09:00:00.000")},
        {"payroll_slips", &PostingLocks::slip, "currency", QStringLiteral("USD")},
        {"payroll_payments", &PostingLocks::payment, "payment_date", QStringLiteral("2026-03-05T09:00:00.000")},
        {"fixed_assets", &PostingLocks::asset, "acquisition_cost", 130'000.0},
        {"asset_depreciation_runs", &PostingLocks::run, "through_date", QStringLiteral("2026-03-31T00:00:00.000")},
        {"asset_depreciation_lines", &PostingLocks::depreciationLine, "depreciation_amount", 1.0},
        {"fixed_asset_maintenance", &PostingLocks::maintenance, "cost", 700.0},
        {"fixed_asset_disposals", &PostingLocks::disposal, "proceeds", 10.0},
        {"supplier_bills", &PostingLocks::bill, "invoice_date", QStringLiteral("2026-03-05T09:00:00.000")},
        {"goods_receipts", &PostingLocks::receipt, "received_at", QStringLiteral("2026-03-05T09:00:00.000")},
        {"service_job_parts", &PostingLocks::part, "returned_qty", 1.0},
    };
    // What the posting tables hold; the accepted re-sends also bring the ledger up to date.
    QStringList postingTables;
    for (const PostingCase &c : cases)
        postingTables << QLatin1String(c.table);
    // Keeps the entries of the tables under test. Each entry begins with its table's name and a
    // colon, and section takes the part before the first colon.
    const auto contents = [&] {
        QStringList kept;
        for (const QString &entry : schema_test::tableContents(raw()))
            if (postingTables.contains(entry.section(QLatin1Char(':'), 0, 0)))
                kept << entry;
        return kept;
    };
    const QStringList before = contents();
    for (const PostingCase &c : cases) {
        const QString table = QLatin1String(c.table);
        SCOPED_TRACE(c.table);
        const qint64 id = this->*c.row;
        QVariantMap changed = stored(table, id);
        // An id left at 0 by SetUp would give an empty row, and the checks after it would mean
        // nothing.
        ASSERT_FALSE(changed.isEmpty());
        const QVariantMap original = changed;
        changed.insert(QLatin1String(c.column), c.value);

        // A posted bill is final anyway; whichever of its guards answers first refuses.
        const auto refused = [&](const QString &error) {
            return error.contains(QLatin1String("ACCOUNTING_PERIOD_LOCKED"))
                || (table == QLatin1String("supplier_bills") && error.contains(QLatin1String("POSTED_SUPPLIER_BILL_IMMUTABLE")));
        };
        // A statement on this device.
        const QString statement = failure([&] {
            sql::exec(raw(), QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(table, QLatin1String(c.column)),
                      {c.value, id});
        });
        EXPECT_TRUE(refused(statement)) << statement.toStdString();
        // A peer's change of the row, and the row copied under a new id.
        const QString rewritten = apply(table, changed);
        EXPECT_TRUE(refused(rewritten)) << rewritten.toStdString();
        QVariantMap copy = original;
        // An unused id makes the upsert add a row instead of changing one, so here the lock on new
        // rows is tested.
        copy.insert(QStringLiteral("id"), id + 1000);
        const QString copied = apply(table, copy);
        // No exception for the bill here: the copy is a new row, so the guard on posted bills is
        // not accepted as an answer.
        EXPECT_TRUE(copied.contains(QLatin1String("ACCOUNTING_PERIOD_LOCKED"))) << copied.toStdString();
        // The row sent again unchanged is fine.
        EXPECT_EQ(apply(table, original), QStringLiteral("no failure"));
    }
    EXPECT_EQ(contents(), before);
}

TEST_F(PostingLocks, ValuesThePostingDoesNotReadStayFreeInALockedPeriod)
{
    // A repayment lowers an advance disbursed in a locked period; a later run depreciates an asset
    // bought in one; notes and places change.
    const struct {
        const char *table;
        qint64 PostingLocks::*row;
        const char *column;
        QVariant value;
    } cases[] = {
        {"employee_advances", &PostingLocks::advance, "balance", 60'000.0},
        {"fixed_assets", &PostingLocks::asset, "accumulated_depreciation", 20'000.0},
        {"fixed_assets", &PostingLocks::asset, "location", QStringLiteral("Shop")},
        {"payroll_slips", &PostingLocks::slip, "paid_amount", 2'000.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const qint64 id = this->*c.row;
        EXPECT_EQ(failure([&] {
                      sql::exec(raw(), QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(QLatin1String(c.table), QLatin1String(c.column)),
                                {c.value, id});
                  }),
                  QStringLiteral("no failure"));
        // A statement can succeed and change nothing, so the value is read back. The balance of
        // 60'000, for example, is the 90'000 advance less 30'000.
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(QLatin1String(c.column), QLatin1String(c.table)), {id}),
                  c.value);
    }
}

TEST_F(PostingLocks, NewPostingRowsDatedInALockedPeriodAreRefused)
{
    const qint64 employee = scalar(QStringLiteral("SELECT id FROM hr_employees")).toLongLong();
    const qint64 category = scalar(QStringLiteral("SELECT id FROM fixed_asset_categories")).toLongLong();
    const QStringList before = schema_test::tableContents(raw());
    // All dated 20 February while the clock stands at 5 March, so the refusal depends on the date
    // passed in and not on today.
    const struct {
        const char *name;
        std::function<void()> call;
    } services[] = {
        {"advance", [&] { staff.disburseAdvance(QStringLiteral("Owner"), at(2026, 2, 20), employee, {}, cash, 1'000, 1'000); }},
        {"asset", [&] {
             staff.createAsset(at(2026, 2, 20), QStringLiteral("Owner"), category, QStringLiteral("IQD"), std::nullopt, 9'000,
                               1, 0, QStringLiteral("opening"), {}, QStringLiteral("Desk"), {}, {}, std::nullopt);
         }},
        {"payroll payment", [&] { staff.payPayrollSlip(slip, cash, 1'000, at(2026, 2, 20), {}, {}, QStringLiteral("Owner")); }},
        {"disposal", [&] {
             staff.disposeAsset(QStringLiteral("Owner"), asset, {}, at(2026, 2, 20), QStringLiteral("scrap"), 0, {}, std::nullopt);
         }},
    };
    for (const auto &s : services) {
        SCOPED_TRACE(s.name);
        // The call after the stream operator is evaluated only when the expectation fails, so a
        // passing case runs the service once.
        EXPECT_TRUE(failure(s.call).startsWith(QStringLiteral("state: ACCOUNTING_PERIOD_LOCKED"))) << failure(s.call).toStdString();
    }
    // The same rows written by a peer: an advance and an asset as they would come from its tables.
    QVariantMap peerAdvance = stored(QStringLiteral("employee_advances"), advance);
    // A new id and number keep the copy apart from the stored advance, which leaves the date as
    // the reason for refusal.
    peerAdvance.insert(QStringLiteral("id"), advance + 50);
    peerAdvance.insert(QStringLiteral("advance_no"), QStringLiteral("ADV-PEER"));
    peerAdvance.insert(QStringLiteral("request_date"), QStringLiteral("2026-02-20T00:00:00.000"));
    peerAdvance.insert(QStringLiteral("disbursed_at"), QStringLiteral("2026-02-20T09:00:00.000"));
    QVariantMap peerAsset = stored(QStringLiteral("fixed_assets"), asset);
    peerAsset.insert(QStringLiteral("id"), asset + 50);
    peerAsset.insert(QStringLiteral("asset_no"), QStringLiteral("AST-PEER"));
    peerAsset.insert(QStringLiteral("acquisition_date"), QStringLiteral("2026-02-20T00:00:00.000"));
    // Built by hand, as SetUp records no repayment. It belongs to the existing advance and has its
    // own date in the locked range.
    const QVariantMap repayment{{QStringLiteral("id"), 1},
                                {QStringLiteral("advance_id"), advance},
                                {QStringLiteral("repayment_date"), QStringLiteral("2026-02-20T09:00:00.000")},
                                {QStringLiteral("amount"), 5'000.0},
                                {QStringLiteral("repayment_type"), QStringLiteral("cash")},
                                {QStringLiteral("created_at"), QStringLiteral("2026-02-20T09:00:00.000")}};
    EXPECT_TRUE(apply(QStringLiteral("employee_advances"), peerAdvance).contains(QLatin1String("ACCOUNTING_PERIOD_LOCKED")));
    EXPECT_TRUE(apply(QStringLiteral("fixed_assets"), peerAsset).contains(QLatin1String("ACCOUNTING_PERIOD_LOCKED")));
    EXPECT_TRUE(apply(QStringLiteral("employee_advance_repayments"), repayment).contains(QLatin1String("ACCOUNTING_PERIOD_LOCKED")));
    EXPECT_EQ(schema_test::tableContents(raw()), before);

    // In the open period both are fine.
    peerAsset.insert(QStringLiteral("acquisition_date"), QStringLiteral("2026-03-02T00:00:00.000"));
    // The same row with acquisition_date moved to 2 March is accepted, so the date alone caused
    // the refusal above.
    EXPECT_EQ(apply(QStringLiteral("fixed_assets"), peerAsset), QStringLiteral("no failure"));
    // The desk from the list of services again, with no change but the date.
    EXPECT_GT(staff.createAsset(at(2026, 3, 2), QStringLiteral("Owner"), category, QStringLiteral("IQD"), std::nullopt, 9'000,
                                1, 0, QStringLiteral("opening"), {}, QStringLiteral("Desk"), {}, {}, std::nullopt),
              0);
}
