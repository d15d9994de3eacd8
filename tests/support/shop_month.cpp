/*
 * Enters one month of trade for a shop through the application's own services and returns the
 * totals its books should then show. A script for each of three shops sets a fixed clock,
 * registers the business, enters February's openings and locks that month, then moves the clock
 * forward through March, entry by entry. The expected figures are worked out by hand from the
 * prices and quantities in the script, not read back from the database, so changing an entry means
 * changing its figures too. Later steps reuse ids returned by earlier ones, and the helpers throw
 * when a wallet or product is absent. At the end the clock stays on the shop's last day and the
 * state is reloaded, so pages are built against that date.
 */
#include "support/shop_month.h"

#include "core/clock.h"
#include "services/aftersales/after_sales_service.h"
#include "services/database/database_service.h"
#include "services/database/owner_money.h"
#include "services/database/record_inputs.h"
#include "services/database/sql.h"
#include "services/enterprise/enterprise_intelligence_service.h"
#include "services/enterprise/recurring_document_service.h"
#include "services/erp/erp_service.h"
#include "services/tax/tax_compliance_service.h"
#include "services/workforce/workforce_asset_service.h"
#include "state/app_state.h"

#include <stdexcept>

namespace shop_month {

namespace {

// Every date of the scripts falls in 2026 and is local time. The default hour is ten in the
// morning; hour 0 marks the start of a period or the day a rate takes effect, and late hours mark
// a closing.
QDateTime at(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// Matches the wallet's full name exactly, including the bullet character between kind and
// currency, and skips a wallet without an id. Throws when none matches, so a renamed wallet stops
// the script here and not later with wrong balances.
qint64 walletNamed(DatabaseService &db, const QString &name)
{
    for (const WalletAccount &wallet : db.getWallets()) {
        if (wallet.name == name && wallet.id)
            return *wallet.id;
    }
    throw std::runtime_error("no wallet " + name.toStdString());
}

// Reads the product back from the database so that a purchase or sale line carries the stored
// record with its id. Throws when the id is unknown.
Product saved(DatabaseService &db, qint64 id)
{
    for (const Product &p : db.getProducts()) {
        if (p.id && *p.id == id)
            return p;
    }
    throw std::runtime_error("no product");
}

// Gives the stored row, id included. The scripts dereference that id later, and they read a
// customer again before a payment so that the record reflects the invoices entered since.
Customer savedCustomer(DatabaseService &db, qint64 id)
{
    return Customer::fromMap(sql::selectOne(db.database(), QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id}));
}

// The supplier counterpart of savedCustomer, used before a bill is paid or a purchase is made on a
// supplier that already carries a balance.
Supplier savedSupplier(DatabaseService &db, qint64 id)
{
    return Supplier::fromMap(sql::selectOne(db.database(), QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {id}));
}

// Sets no quantity and no cost: goods come into stock through the purchases and receipts of the
// scripts, which is what the expected stock values are counted from.
qint64 addProduct(DatabaseService &db, const QString &name, const QString &sku, double price, const QString &unit)
{
    Product p;
    p.name = name;
    p.sku = sku;
    p.salePrice = price;
    p.unitLabel = unit;
    return db.addProduct(p);
}

// Each script calls this before it looks up a wallet or enters anything else, since the rest is
// entered in the registered business.
void setUp(AppState &state, const QString &owner, const QString &shop, const QString &phone, const QString &address)
{
    AppState::BusinessRegistration form;
    form.ownerName = owner;
    form.email = QStringLiteral("owner@example.com");
    form.password = QStringLiteral("secret-pass-1");
    form.pin = QStringLiteral("2580");
    form.businessName = shop;
    form.phone = phone;
    form.address = address;
    state.completeBusinessSetup(form);
}

// Locks February, as the owner does once its books are checked.
void lockFebruary(DatabaseService &db, const QString &owner)
{
    // The integrity check comes before the close, and the close takes the end of the period before
    // its start. Each script calls this once its February entries are in and then moves the clock
    // to March, so nothing later is dated in the locked month.
    db.validateAccountingIntegrity(owner);
    db.closeAccountingPeriod(owner, at(2, 28, 23), at(2, 1));
}

// The scripts enter these names and customerOf and supplierOf return them, so a test can find the
// same record on a page. Keeping each name in one constant keeps the two in step.
const QString phoneOwner = QStringLiteral("ئاراس عومەر");
const QString phoneCustomer = QStringLiteral("دیلان کەریم");
const QString phoneSupplier = QStringLiteral("کۆمپانیای ئاسیا بۆ مۆبایل");
const QString wholesaleOwner = QStringLiteral("أحمد الجبوري");
const QString wholesaleCustomer = QStringLiteral("مطعم النخيل");
const QString wholesaleSupplier = QStringLiteral("Gulf Grain Co");

// Trades in two currencies with dinars as the currency of the figures: every dollar amount is
// turned into dinars at 1,310, the one rate used throughout the script.
Figures phoneShop(DatabaseService &db, AppState &state)
{
    core::Clock::setNow(at(2, 26));
    setUp(state, phoneOwner, QStringLiteral("ئاراس مۆبایل"), QStringLiteral("0750 321 9876"),
          QStringLiteral("سلێمانی، شەقامی سالم"));
    const qint64 dinars = walletNamed(db, QStringLiteral("Cash \u2022 IQD"));
    const qint64 dollars = walletNamed(db, QStringLiteral("Cash \u2022 USD"));
    // Opening balances are entered in the wallet's own currency with its rate to the dinar:
    // 3,000,000 at 1, and 1,500 dollars at 1,310, which is 1,965,000 dinars.
    owner_money::setWalletOpeningBalance(db, dinars, 3000000, 1, phoneOwner);
    owner_money::setWalletOpeningBalance(db, dollars, 1500, 1310, phoneOwner);

    const qint64 phone = addProduct(db, QStringLiteral("Galaxy A15"), QStringLiteral("A15-128"), 260000, QStringLiteral("دانە"));
    const qint64 phoneCase = addProduct(db, QStringLiteral("بەرگی مۆبایل"), QStringLiteral("CASE-1"), 7500, QStringLiteral("دانە"));
    const qint64 screen = addProduct(db, QStringLiteral("شاشەی A54"), QStringLiteral("SCR-A54"), 60000, QStringLiteral("دانە"));
    // One serial for each of the six phones bought. The sales below take the first two and then
    // the third, which leaves three phones for the stock figure.
    const QStringList imeis = {QStringLiteral("356789100000011"), QStringLiteral("356789100000029"),
                               QStringLiteral("356789100000037"), QStringLiteral("356789100000045"),
                               QStringLiteral("356789100000052"), QStringLiteral("356789100000060")};

    Supplier asia;
    asia.name = phoneSupplier;
    asia.phone = QStringLiteral("0770 111 2233");
    // The supplier is stored first and then given its new id, so that the purchase below refers to
    // the stored supplier and does not carry a record without an id.
    asia.id = db.addSupplier(asia);
    Supplier market;
    market.name = QStringLiteral("بازاڕی نیشتمان");
    market.id = db.addSupplier(market);

    // Six phones at 150 dollars and a spare screen at 30, 600 dollars paid from the dollar box.
    PurchaseInput bought;
    bought.referenceNumber = db.nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
    // Costs and the paid amount of this purchase are in dollars. The total is 6 × 150 + 30 = 930;
    // with 600 paid, 330 dollars stay owed.
    bought.currency = QStringLiteral("USD");
    bought.exchangeRate = 1310;
    PurchaseItem item;
    item.product = saved(db, phone);
    item.qty = 6;
    item.unitCost = 150;
    bought.items << item;
    // The same item is filled again for the screen. The list already holds its own copy of the
    // phone line, so that line keeps its quantity and cost.
    item.product = saved(db, screen);
    item.qty = 1;
    item.unitCost = 30;
    bought.items << item;
    bought.supplier = asia;
    bought.paid = 600;
    bought.walletId = dollars;
    db.createPurchase(bought);
    // The serials are added after the purchase that brings in the six phones, and before the sales
    // that name them.
    db.addProductSerials(phone, imeis);

    PurchaseInput cases;
    cases.referenceNumber = db.nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
    item.product = saved(db, phoneCase);
    item.qty = 20;
    item.unitCost = 3000;
    cases.items = {item};
    cases.supplier = market;
    // 20 × 3,000 is paid in full from the dinar box, so this supplier adds nothing to the
    // payables.
    cases.paid = 60000;
    cases.walletId = dinars;
    db.createPurchase(cases);
    lockFebruary(db, phoneOwner);

    // March: two phones sold for cash by IMEI.
    core::Clock::setNow(at(3, 2));
    // Builds a sale line from the product as it is stored at the moment of the call. Where serials
    // are given, their number equals the quantity.
    const auto line = [&](qint64 id, double qty, double price, const QStringList &serials = {}) {
        SaleItem sold;
        sold.product = saved(db, id);
        sold.qty = qty;
        sold.unitPrice = price;
        sold.serialNumbers = serials;
        return sold;
    };
    InvoiceInput cash;
    cash.invoiceNumber = db.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
    cash.items = {line(phone, 2, 260000, imeis.mid(0, 2))};
    // Equals 2 × 260,000, so the sale is settled at once and needs no customer.
    cash.paid = 520000;
    cash.walletId = dinars;
    db.createInvoice(cash);

    // A phone and two cases to a credit customer, 50,000 down; she pays 75,000 two days later.
    Customer dilan;
    dilan.name = phoneCustomer;
    dilan.phone = QStringLiteral("0751 444 5566");
    dilan.creditLimit = 1000000;
    // The stored record is used from here on because both the credit invoice and the later payment
    // need the customer's id.
    const Customer credit = savedCustomer(db, db.addCustomer(dilan));
    core::Clock::setNow(at(3, 3));
    InvoiceInput owed;
    owed.invoiceNumber = db.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
    owed.items = {line(phone, 1, 260000, imeis.mid(2, 1)), line(phoneCase, 2, 7500)};
    owed.customer = credit;
    // The invoice comes to 260,000 + 2 × 7,500 = 275,000. The 50,000 down leaves 225,000, and the
    // payment two days later brings the debt to 150,000.
    owed.paid = 50000;
    owed.walletId = dinars;
    db.createInvoice(owed);
    core::Clock::setNow(at(3, 5));
    db.recordCustomerPayment(75000, QStringLiteral("IQD"), credit, core::Clock::now(), QStringLiteral("Cash"),
                             QStringLiteral("بەشێک لە قەرز"), {}, dinars);

    ExpenseInput rent;
    rent.title = QStringLiteral("کرێی دوکان");
    rent.amount = 150000;
    rent.category = QStringLiteral("Rent");
    rent.walletId = dinars;
    db.addExpense(rent);

    // The repair counter: a cracked screen replaced with the spare, an hour and a half of work.
    Customer walkIn;
    walkIn.name = QStringLiteral("هەژار محەمەد");
    walkIn.phone = QStringLiteral("0750 999 8877");
    const qint64 hazhar = db.addCustomer(walkIn);
    AfterSalesService repairs(db);
    // The hourly rate of 10,000 is repeated on the labour entry below: 1.5 hours give 15,000,
    // which with the 60,000 screen makes the 75,000 of the service invoice.
    const qint64 technician = repairs.createTechnician(QStringLiteral("T-1"), QStringLiteral("ڕێبوار"), {},
                                                       QStringLiteral("شاشە"), 10000);
    const qint64 ticket = repairs.createTicket(hazhar, QStringLiteral("repair"), QStringLiteral("normal"),
                                               QStringLiteral("شاشەکەی شکاوە"), QStringLiteral("خەتی لەسەرە"), {},
                                               QStringLiteral("Samsung"), QStringLiteral("A54"),
                                               QStringLiteral("R58N123"), std::nullopt, technician, phoneOwner);
    repairs.diagnose(ticket, phoneOwner, QStringLiteral("شاشە شکاوە"), QStringLiteral("گۆڕینی شاشە"));
    const qint64 warehouse
        = sql::scalar(db.database(), QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'")).toLongLong();
    // The spare screen is reserved before the estimate and consumed after the customer agrees to
    // it. The id returned here links the two steps, as the labour id does for the work.
    const qint64 part = repairs.reservePart(ticket, screen, warehouse, 1, -1);
    const qint64 labour = repairs.addLabor(ticket, technician, QStringLiteral("گۆڕینی شاشە"), 1.5, 10000);
    repairs.submitEstimate(ticket, phoneOwner, 0, 0);
    repairs.decideEstimate(ticket, phoneOwner, true, walkIn.name, {});
    repairs.consumePart(part, 1);
    repairs.completeLabor(labour);
    repairs.transitionTicket(ticket, QStringLiteral("quality_check"), phoneOwner, {});
    // The checklist is read after the ticket enters its quality check, and each entry is ticked
    // off before the ticket is moved to ready.
    for (const QVariantMap &check : repairs.checklist(ticket))
        repairs.setChecklistCompleted(check.value(QStringLiteral("id")).toLongLong(), true, QStringLiteral("ڕێبوار"));
    repairs.transitionTicket(ticket, QStringLiteral("ready"), phoneOwner, {});
    repairs.signOff(ticket, walkIn.name, QStringLiteral("وەرگیرا"));
    // The full 75,000 is paid into the dinar box, so the repair adds to sales and cash but leaves
    // no debt.
    repairs.createServiceInvoice(ticket, QStringLiteral("IQD"), 1, 75000, dinars);
    // The entries above went straight to the database and its services, so the state is reloaded
    // to take them in.
    state.reload();

    Figures f;
    // 2 × 260,000 cash, 260,000 + 2 × 7,500 on credit, the repair's 60,000 screen and 15,000 of work.
    f.sales = 520000 + 275000 + 75000;
    f.expenses = 150000;
    // Phones at 150 dollars, the screen at 30, cases at 3,000, all at 1,310 dinars the dollar.
    const double costOfSales = 3 * 150 * 1310 + 30 * 1310 + 2 * 3000;
    // 870,000 of sales less 634,800 of cost and 150,000 of rent leaves 85,200. The cost is 589,500
    // for three phones, 39,300 for the screen and 6,000 for two cases.
    f.profit = f.sales - costOfSales - f.expenses;
    // Follows the dinar box in the order of the entries: opening, cases bought, cash sale,
    // deposit, customer payment, rent, repair. It ends at 3,510,000.
    const double dinarBox = 3000000 - 60000 + 520000 + 50000 + 75000 - 150000 + 75000;
    const double dollarBox = (1500 - 600) * 1310;
    // The dollar box holds 900 dollars, or 1,179,000 dinars, which brings the total cash to
    // 4,689,000.
    f.cash = dinarBox + dollarBox;
    f.receivables = 275000 - 50000 - 75000;
    // The 330 dollars still owed for the phones and the screen, 432,300 dinars.
    f.payables = (6 * 150 + 30 - 600) * 1310;
    // Three phones and eighteen cases left; the spare screen went into the repair.
    f.stock = 3 * 150 * 1310 + 18 * 3000;
    return f;
}

// Takes goods through the full chain of order, receipt, bill and delivery, where phoneShop records
// purchases and invoices directly. Tax, payroll and a second warehouse come on top.
Figures wholesaler(DatabaseService &db, AppState &state)
{
    core::Clock::setNow(at(2, 25));
    // The language is put on the state before the business is registered; phoneShop leaves the
    // language as it finds it.
    state.setAppLanguage(QStringLiteral("ar"));
    setUp(state, wholesaleOwner, QStringLiteral("شركة الخليج للمواد الغذائية"), QStringLiteral("0780 222 3344"),
          QStringLiteral("البصرة، شارع الكورنيش"));
    const qint64 cash = walletNamed(db, QStringLiteral("Cash \u2022 IQD"));
    owner_money::setWalletOpeningBalance(db, cash, 30000000, 1, wholesaleOwner);
    const qint64 rice = addProduct(db, QStringLiteral("رز بسمتي ٢٥ كغم"), QStringLiteral("RICE-25"), 45000, QStringLiteral("كيس"));
    const qint64 oil = addProduct(db, QStringLiteral("زيت دوار الشمس"), QStringLiteral("OIL-1.8"), 8000, QStringLiteral("قنينة"));
    Supplier gulf;
    gulf.name = wholesaleSupplier;
    gulf.phone = QStringLiteral("+971 4 555 0101");
    const Supplier supplier = savedSupplier(db, db.addSupplier(gulf));
    Customer palms;
    palms.name = wholesaleCustomer;
    palms.phone = QStringLiteral("0770 666 7788");
    palms.creditLimit = 10000000;
    const Customer customer = savedCustomer(db, db.addCustomer(palms));
    lockFebruary(db, wholesaleOwner);

    // March: 100 bags of rice at 30,000 and 200 bottles of oil at 5,000, ordered, approved, received
    // with their lots and billed with 400,000 of freight spread by value.
    core::Clock::setNow(at(3, 2));
    ErpService erp(db);
    const qint64 main = sql::scalar(db.database(), QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'")).toLongLong();
    const qint64 north = erp.addWarehouse(QStringLiteral("البصرة، الزبير"), QStringLiteral("NORTH"), QStringLiteral("المخزن الشمالي"));
    PurchaseItem ordered;
    ordered.product = saved(db, rice);
    ordered.qty = 100;
    ordered.unitCost = 30000;
    PurchaseItem bottles;
    bottles.product = saved(db, oil);
    bottles.qty = 200;
    bottles.unitCost = 5000;
    const qint64 order = erp.createPurchaseOrder(wholesaleOwner, QStringLiteral("IQD"), {ordered, bottles},
                                                 QStringLiteral("طلبية آذار"), supplier, 0, 1, 0);
    erp.submitPurchaseOrder(order);
    erp.approvePurchaseOrder(order, wholesaleOwner, true);
    // The ids of the order's lines, in the order the lines were given: lines.at(0) is the rice and
    // lines.at(1) the oil. The receipt and the bill below both depend on that order.
    QList<qint64> lines;
    for (const QVariantMap &row : erp.purchaseOrderItems(order))
        lines << row.value(QStringLiteral("id")).toLongLong();
    ErpReceiptLine riceLot{lines.at(0), 100, 0, QStringLiteral("RZ-2603"), QDate(2026, 2, 1), QDate(2027, 3, 1)};
    ErpReceiptLine oilLot{lines.at(1), 200, 0, QStringLiteral("ZT-2603"), QDate(2026, 1, 15), QDate(2026, 12, 31)};
    erp.receiveGoods(wholesaleOwner, {riceLot, oilLot}, order, main);
    // Quantities and unit costs repeat those of the order and the receipt, 4,000,000 in all, so
    // that the three agree when they are matched.
    const qint64 bill = erp.createSupplierBill({{lines.at(0), 100, 30000}, {lines.at(1), 200, 5000}}, order,
                                               QStringLiteral("GG-7781"), 0, 0);
    // Added to the bill before it is matched and posted. By value, the rice carries 3,000,000 of
    // the 4,000,000 and so takes 300,000 of freight, 3,000 a bag; the oil takes 100,000, 500 a
    // bottle.
    erp.addLandedCost(QStringLiteral("value"), QStringLiteral("freight"), QStringLiteral("IQD"), bill, 400000);
    // Stops the script when order, receipt and bill disagree, because the expected figures would
    // then describe trade that was never posted.
    if (!erp.matchSupplierBill(bill).value(QStringLiteral("matched")).toBool())
        throw std::runtime_error("the bill does not match its order and receipt");
    // Posting gives the id of the purchase, which ties the supplier payment below to this bill.
    const qint64 purchase = erp.postMatchedSupplierBill(bill);

    DatabaseService::SupplierPaymentInput payment;
    payment.supplier = savedSupplier(db, *supplier.id);
    payment.amount = 2500000;
    payment.purchaseId = purchase;
    payment.walletId = cash;
    db.recordSupplierPayment(payment);

    // Thirty bags to the northern store; its count finds 29.
    core::Clock::setNow(at(3, 3));
    // The transfer comes before the count, which is made in the northern store. Moving goods
    // leaves their value unchanged; the one bag the count misses is what lowers the stock.
    erp.transferStock(wholesaleOwner, main, rice, north, 30);
    erp.postStockCount(wholesaleOwner, {{rice, 29}}, QStringLiteral("كيس ممزق"), north);

    // The standard rate of 15 %, then a sales order of 60 bags and 150 bottles with tax, delivered
    // on credit; the restaurant pays 1,000,000.
    TaxComplianceService tax(db);
    qint64 standard = 0;
    // Takes the first code named STANDARD; once the id is set, later matches are passed over.
    for (const QVariantMap &code : tax.taxCodes()) {
        if (code.value(QStringLiteral("tax_code")).toString() == QLatin1String("STANDARD") && !standard)
            standard = code.value(QStringLiteral("id")).toLongLong();
    }
    // Takes effect on 1 January, before the order and its delivery in March, so the rate is in
    // force on the dates of both.
    tax.addEffectiveTaxRate(standard, QStringLiteral("both"), 15, false, at(1, 1, 0), QStringLiteral("قرار ١"),
                            wholesaleOwner);
    SaleItem sold;
    sold.product = saved(db, rice);
    sold.qty = 60;
    sold.unitPrice = 45000;
    SaleItem soldOil;
    soldOil.product = saved(db, oil);
    soldOil.qty = 150;
    soldOil.unitPrice = 8000;
    const qint64 salesOrder = erp.createSalesOrder(wholesaleOwner, QStringLiteral("IQD"), customer, {sold, soldOil},
                                                   {}, 0, 1, 15);
    erp.confirmSalesOrder(salesOrder, wholesaleOwner);
    core::Clock::setNow(at(3, 4));
    // The sales order becomes an invoice on delivery, a day after it was confirmed. The tax
    // document is captured from that invoice, then finalized, then turned into an e-invoice, each
    // step using the id from the one before.
    const qint64 invoice = erp.fulfillSalesOrder(wholesaleOwner, salesOrder, QStringLiteral("DN-0001"),
                                                 QStringLiteral("سامر"));
    const qint64 document = tax.captureInvoice(invoice, wholesaleOwner);
    tax.finalizeTaxDocument(document, wholesaleOwner);
    tax.generateEInvoice(document, wholesaleOwner, QStringLiteral("UBL-2.1"));
    db.recordCustomerPayment(1000000, QStringLiteral("IQD"), savedCustomer(db, *customer.id), core::Clock::now(),
                             QStringLiteral("Cash"), QStringLiteral("دفعة أولى"), {}, cash);

    // The storekeeper: 600,000 a month, an advance of 150,000 repaid at 50,000 a month.
    WorkforceAssetService staff(db);
    const qint64 khalid = staff.createEmployee(wholesaleOwner, QStringLiteral("IQD"), std::nullopt, QStringLiteral("E-01"),
                                               QStringLiteral("full_time"), 600000, 1, 1.5, 8, QStringLiteral("خالد حسن"),
                                               at(1, 1, 0), QStringLiteral("أمين المخزن"), QStringLiteral("0770 123 0000"));
    // Paid out before the payroll is calculated, so that the first instalment of 50,000 is held
    // back from this month's pay.
    staff.disburseAdvance(wholesaleOwner, at(3, 4), khalid, QStringLiteral("سلفة"), cash, 150000, 50000);
    core::Clock::setNow(at(3, 5));
    const qint64 period = staff.createPayrollPeriod(QStringLiteral("رواتب آذار"), at(3, 1, 0), at(3, 31, 0), at(3, 5),
                                                    wholesaleOwner);
    // The payroll is calculated, approved and posted before its slips are paid.
    staff.calculatePayroll(period, wholesaleOwner);
    staff.approvePayroll(period, wholesaleOwner);
    staff.postPayroll(period, wholesaleOwner);
    // Pays each slip its own net amount as the payroll calculated it. The figures below expect
    // 600,000 − 50,000 = 550,000 to leave the box.
    for (const QVariantMap &slip : staff.payrollSlips(period))
        staff.payPayrollSlip(slip.value(QStringLiteral("id")).toLongLong(), cash,
                             slip.value(QStringLiteral("net_pay")).toDouble(), core::Clock::now(), {}, {}, wholesaleOwner);

    ExpenseInput power;
    power.title = QStringLiteral("كهرباء المخزن");
    power.amount = 250000;
    power.category = QStringLiteral("Utilities");
    power.walletId = cash;
    db.addExpense(power);
    state.reload();

    Figures f;
    // Sales are counted without tax: 2,700,000 of rice and 1,200,000 of oil. The 15 % appears in
    // the receivables and in the tax figure.
    f.sales = 60 * 45000 + 150 * 8000;
    // The freight lands on the goods by value: rice at 33,000 a bag, oil at 5,500 a bottle.
    const double costOfSales = 60 * 33000 + 150 * 5500;
    // The bag missing from the count is written off at its landed cost and counted among the
    // expenses, not in the cost of sales.
    const double missingBag = 33000;
    f.expenses = 250000 + 600000 + missingBag;
    // 3,900,000 − 2,805,000 − 883,000 = 212,000.
    f.profit = f.sales - costOfSales - f.expenses;
    // The advance and the net pay leave the box separately, 150,000 and 550,000, while the
    // expenses carry the full wage of 600,000. The box ends at 27,550,000.
    f.cash = 30000000 - 2500000 - 150000 - (600000 - 50000) + 1000000 - 250000;
    // The customer owes the invoice with its tax, 4,485,000, less the 1,000,000 paid.
    f.receivables = f.sales * 1.15 - 1000000;
    // The supplier is owed the goods and the freight, 4,000,000 + 400,000, less the payment.
    f.payables = 4400000 - 2500000;
    // 39 bags (one missing) and 50 bottles at their landed cost.
    f.stock = 39 * 33000 + 50 * 5500;
    f.tax = f.sales * 0.15;
    return f;
}

const QString pharmacyOwner = QStringLiteral("مریم احمدی");
const QString pharmacyCustomer = QStringLiteral("درمانگاه آرامش");
const QString pharmacySupplier = QStringLiteral("شرکت پخش دارویی زاگرس");

// Covers what the other two scripts leave out: units that hold several pieces, lots with different
// expiry dates, a fixed asset, a recurring invoice, a credit note, a currency exchange and the
// closing of a day.
Figures pharmacy(DatabaseService &db, AppState &state)
{
    core::Clock::setNow(at(2, 24));
    state.setAppLanguage(QStringLiteral("fa"));
    setUp(state, pharmacyOwner, QStringLiteral("داروخانه شفا"), QStringLiteral("0750 444 1122"),
          QStringLiteral("اربیل، شهرک پزشکان"));
    const qint64 dinars = walletNamed(db, QStringLiteral("Cash \u2022 IQD"));
    const qint64 dollars = walletNamed(db, QStringLiteral("Cash \u2022 USD"));
    owner_money::setWalletOpeningBalance(db, dinars, 4000000, 1, pharmacyOwner);
    owner_money::setWalletOpeningBalance(db, dollars, 200, 1310, pharmacyOwner);
    // Medicines are kept by the strip; a box holds ten.
    const qint64 amoxicillin = addProduct(db, QStringLiteral("آموکسی‌سیلین ۵۰۰"), QStringLiteral("AMX-500"), 3000,
                                          QStringLiteral("ورق"));
    const qint64 paracetamol = addProduct(db, QStringLiteral("استامینوفن ۵۰۰"), QStringLiteral("PCM-500"), 1000,
                                          QStringLiteral("ورق"));
    const qint64 sunCream = addProduct(db, QStringLiteral("کرم ضدآفتاب"), QStringLiteral("SUN-50"), 25000,
                                       QStringLiteral("عدد"));
    Supplier zagros;
    zagros.name = pharmacySupplier;
    zagros.phone = QStringLiteral("0750 888 0001");
    const Supplier distributor = savedSupplier(db, db.addSupplier(zagros));
    Customer aramesh;
    aramesh.name = pharmacyCustomer;
    aramesh.phone = QStringLiteral("0751 222 3344");
    aramesh.creditLimit = 2000000;
    const Customer clinic = savedCustomer(db, db.addCustomer(aramesh));
    lockFebruary(db, pharmacyOwner);

    // March: the medicine refrigerator, 2,400,000 from the dinar box, written off over 60 months.
    core::Clock::setNow(at(3, 1));
    WorkforceAssetService staff(db);
    const qint64 equipment = staff.createAssetCategory(QStringLiteral("EQ"), QStringLiteral("straight_line"),
                                                       QStringLiteral("تجهیزات"), 60, 20);
    // The price leaves the dinar box at once, but it reaches the expenses through depreciation,
    // 2,400,000 / 60 = 40,000 a month.
    staff.createAsset(at(3, 1), pharmacyOwner, equipment, QStringLiteral("IQD"), std::nullopt, 2400000, 1, 0,
                      QStringLiteral("wallet"), QStringLiteral("انبار دارو"), QStringLiteral("یخچال دارویی"), {},
                      QStringLiteral("FR-220"), dinars);

    // The clinic's monthly maintenance invoice, to be approved each month.
    EnterpriseIntelligenceService enterprise(db);
    RecurringDocumentService recurring(db, enterprise);
    // This only sets up the template; the month's document is generated and approved further down.
    // None of the figures at the end includes its 75,000.
    recurring.createTemplate(pharmacyOwner, QStringLiteral("MAINT-1"), QStringLiteral("invoice"), at(3, 1),
                             QStringLiteral("monthly"),
                             core::JsonValue::object({{QStringLiteral("amount"), 75000},
                                                      {QStringLiteral("currency"), QStringLiteral("IQD")},
                                                      {QStringLiteral("customer_id"), *clinic.id}}),
                             QStringLiteral("قرارداد نگهداری ماهانه"));

    // 200 strips of each medicine ordered; the amoxicillin comes in two lots, the later-expiring
    // one first on the receipt.
    core::Clock::setNow(at(3, 2));
    ErpService erp(db);
    const qint64 main = sql::scalar(db.database(), QStringLiteral("SELECT id FROM warehouses WHERE code = 'MAIN'")).toLongLong();
    PurchaseItem strips;
    strips.product = saved(db, amoxicillin);
    strips.qty = 200;
    strips.unitCost = 2000;
    PurchaseItem tablets;
    tablets.product = saved(db, paracetamol);
    tablets.qty = 200;
    tablets.unitCost = 500;
    const qint64 order = erp.createPurchaseOrder(pharmacyOwner, QStringLiteral("IQD"), {strips, tablets},
                                                 QStringLiteral("سفارش اسفند"), distributor, 0, 1, 0);
    erp.submitPurchaseOrder(order);
    erp.approvePurchaseOrder(order, pharmacyOwner, true);
    QList<qint64> lines;
    for (const QVariantMap &row : erp.purchaseOrderItems(order))
        lines << row.value(QStringLiteral("id")).toLongLong();
    // The first order line is received in two lots of 100, which together make the 200 ordered and
    // billed. The lots have different expiry dates, November and June 2026.
    erp.receiveGoods(pharmacyOwner,
                     {{lines.at(0), 100, 0, QStringLiteral("AMX-2611"), QDate(2025, 11, 1), QDate(2026, 11, 30)},
                      {lines.at(0), 100, 0, QStringLiteral("AMX-2606"), QDate(2025, 6, 1), QDate(2026, 6, 30)},
                      {lines.at(1), 200, 0, QStringLiteral("PCM-2701"), QDate(2026, 1, 1), QDate(2027, 1, 31)}},
                     order, main);
    const qint64 bill = erp.createSupplierBill({{lines.at(0), 200, 2000}, {lines.at(1), 200, 500}}, order,
                                               QStringLiteral("ZG-1402"), 0, 0);
    if (!erp.matchSupplierBill(bill).value(QStringLiteral("matched")).toBool())
        throw std::runtime_error("the bill does not match its order and receipt");
    const qint64 purchase = erp.postMatchedSupplierBill(bill);
    DatabaseService::SupplierPaymentInput payment;
    payment.supplier = savedSupplier(db, *distributor.id);
    // The bill is 200 × 2,000 + 200 × 500 = 500,000, so 200,000 stays owed to this supplier.
    payment.amount = 300000;
    payment.purchaseId = purchase;
    payment.walletId = dinars;
    db.recordSupplierPayment(payment);

    // A cosmetics supplier the pharmacy already owed 150,000, and ten sun creams at 15,000, 50,000 paid.
    Supplier alborz;
    alborz.name = QStringLiteral("پخش البرز");
    // Set before the supplier is stored, so the old debt is part of the record. With 150,000 of
    // creams and 50,000 paid, 250,000 is owed in the end.
    alborz.openingBalance = 150000;
    alborz.id = db.addSupplier(alborz);
    PurchaseInput creams;
    creams.referenceNumber = db.nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
    PurchaseItem cream;
    cream.product = saved(db, sunCream);
    cream.qty = 10;
    cream.unitCost = 15000;
    creams.items = {cream};
    creams.supplier = savedSupplier(db, *alborz.id);
    creams.paid = 50000;
    creams.walletId = dinars;
    db.createPurchase(creams);

    // Quantity and price are in the unit sold, and the factor says how many stock units it holds.
    // Three boxes at 28,000 with factor 10 make 84,000 of sales and take 30 strips.
    const auto line = [&](qint64 id, double qty, double price, const QString &unit = {}, double factor = 1) {
        SaleItem sold;
        sold.product = saved(db, id);
        sold.qty = qty;
        sold.unitPrice = price;
        sold.unitLabel = unit;
        sold.unitFactor = factor;
        return sold;
    };
    const QString box = QStringLiteral("جعبه");
    // Three boxes of amoxicillin and twenty strips of paracetamol for cash; two sun creams with 10 % tax.
    core::Clock::setNow(at(3, 3));
    InvoiceInput counter;
    counter.invoiceNumber = db.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
    counter.items = {line(amoxicillin, 3, 28000, box, 10), line(paracetamol, 20, 1000)};
    // 3 × 28,000 + 20 × 1,000, paid in full.
    counter.paid = 104000;
    counter.walletId = dinars;
    db.createInvoice(counter);
    InvoiceInput taxed;
    taxed.invoiceNumber = db.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
    taxed.items = {line(sunCream, 2, 25000)};
    taxed.taxRate = 10;
    // 2 × 25,000 = 50,000 plus 10 % tax. The 5,000 goes into cash and the tax figure but not into
    // sales.
    taxed.paid = 55000;
    taxed.walletId = dinars;
    db.createInvoice(taxed);

    // The clinic takes two boxes and fifty strips on credit, returns ten strips, then pays 50,000.
    core::Clock::setNow(at(3, 4));
    InvoiceInput owed;
    owed.invoiceNumber = db.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
    // 56,000 for the boxes and 50,000 for the strips. No payment is given, so the whole 106,000
    // becomes the clinic's debt.
    owed.items = {line(amoxicillin, 2, 28000, box, 10), line(paracetamol, 50, 1000)};
    owed.customer = clinic;
    owed.paymentMethod = QStringLiteral("Credit");
    const qint64 clinicInvoice = db.createInvoice(owed);

    // The part-time assistant: 400,000 a month, an advance of 100,000 repaid at 50,000 a month.
    core::Clock::setNow(at(3, 5));
    const qint64 narges = staff.createEmployee(pharmacyOwner, QStringLiteral("IQD"), std::nullopt, QStringLiteral("E-01"),
                                               QStringLiteral("part_time"), 400000, 1, 1.5, 4, QStringLiteral("نرگس کریمی"),
                                               at(1, 10, 0), QStringLiteral("دستیار داروساز"), QStringLiteral("0750 777 6655"));
    staff.disburseAdvance(pharmacyOwner, at(3, 5), narges, QStringLiteral("پیش‌پرداخت"), dinars, 100000, 50000);

    core::Clock::setNow(at(3, 6));
    InvoiceRecord sale;
    // The credit note needs the stored invoice and its stored line, so both are looked up by the
    // id kept from the sale.
    for (const InvoiceRecord &invoice : db.getInvoices())
        if (invoice.id == clinicInvoice)
            sale = invoice;
    CreditNoteItem back;
    for (const SaleItem &item : db.getInvoiceItems(clinicInvoice))
        if (item.product.id == paracetamol)
            back = CreditNoteItem::fromSaleItem(item);
    // The copied line holds all fifty strips sold, so the quantity is cut to the ten returned. At
    // 1,000 each they take 10,000 off the sales and the debt.
    back.qty = 10;
    db.createCreditNote(sale, {back}, QStringLiteral("بسته باز نشده"), QStringLiteral("مرجوعی"), true);
    core::Clock::setNow(at(3, 8));
    db.recordCustomerPayment(50000, QStringLiteral("IQD"), savedCustomer(db, *clinic.id), core::Clock::now(),
                             QStringLiteral("Cash"), QStringLiteral("علی‌الحساب"), {}, dinars);

    // 189 of the 200 dollars changed into dinars at 1,310.
    core::Clock::setNow(at(3, 10));
    // Adds 247,590 dinars and leaves 11 dollars. The figures value dollars at the same 1,310, so
    // the exchange moves cash between boxes without changing the total.
    db.exchangeCashboxBalance(dollars, QStringLiteral("تبدیل دلار"), dinars, 189, 1310, 1);

    // Today: the maintenance invoice of the month approved, the payroll paid, the month's
    // depreciation run through its last day, and the day closed.
    core::Clock::setNow(at(3, 20, 17));
    // Run with the clock past the template's start on 1 March, so the March document is due.
    // Generating comes first because the loop approves what is then pending.
    recurring.generateDue(pharmacyOwner);
    for (const QVariantMap &due : recurring.pendingOccurrences())
        recurring.reviewOccurrence(pharmacyOwner, true, due.value(QStringLiteral("id")).toLongLong(),
                                   QStringLiteral("قرارداد ماه جاری"));
    const qint64 period = staff.createPayrollPeriod(QStringLiteral("حقوق فروردین"), at(3, 1, 0), at(3, 31, 0), at(3, 20),
                                                    pharmacyOwner);
    staff.calculatePayroll(period, pharmacyOwner);
    staff.approvePayroll(period, pharmacyOwner);
    staff.postPayroll(period, pharmacyOwner);
    for (const QVariantMap &slip : staff.payrollSlips(period))
        staff.payPayrollSlip(slip.value(QStringLiteral("id")).toLongLong(), dinars,
                             slip.value(QStringLiteral("net_pay")).toDouble(), core::Clock::now(), {}, {}, pharmacyOwner);
    // The run reaches 31 March although the clock stands at the 20th. Its charge is therefore
    // dated after the last day and is kept apart in laterExpenses.
    const qint64 run = staff.calculateDepreciation(pharmacyOwner, QStringLiteral("استهلاک ماه"), at(3, 31, 0));
    staff.postDepreciation(run, pharmacyOwner);

    // Every cashbox counted as the books hold it.
    const QMap<qint64, double> balances = db.getWalletBalances();
    // Takes in each active cash wallet, not just the two used above. One without an entry in the
    // balances is counted as zero.
    for (const QVariantMap &cashbox : sql::select(db.database(), QStringLiteral(
             "SELECT id, currency FROM wallets WHERE is_active = 1 AND LOWER(TRIM(kind)) = 'cash'"))) {
        const qint64 id = cashbox.value(QStringLiteral("id")).toLongLong();
        const bool dollarBox = cashbox.value(QStringLiteral("currency")).toString() == QLatin1String("USD");
        // The confirmation text carries the id of the wallet being counted, so it is built anew
        // for each one. The amount stays in the wallet's own currency, with its rate beside it.
        db.reconcileCashbox(pharmacyOwner, QStringLiteral("RECONCILE %1").arg(id), balances.value(id), dollarBox ? 1310 : 1,
                            {}, id);
    }
    // The cash of the books is read after the counts and handed to the closing as the counted
    // amount, so the day closes without a difference. The date in the closing text is the clock's
    // day.
    const double bookCash = db.getExecutiveAccountingSnapshot().value(QStringLiteral("cash")).toDouble();
    db.closeBusinessDay(pharmacyOwner, QStringLiteral("CLOSE DAY 2026-03-20"), core::Clock::now(), {}, bookCash);
    state.reload();

    Figures f;
    // 104,000 and 50,000 at the counter, the clinic's 106,000 less its 10,000 return.
    f.sales = 104000 + 50000 + 106000 - 10000;
    // The assistant's pay; the refrigerator's 40,000 for March is dated the 31st.
    f.expenses = 400000;
    // Kept out of the expenses and the profit, because on the shop's last day this charge still
    // lies ahead.
    f.laterExpenses = 2400000 / 60;
    // Fifty strips of amoxicillin at 2,000, sixty of paracetamol at 500, two creams at 15,000.
    const double costOfSales = 50 * 2000 + 60 * 500 + 2 * 15000;
    // 250,000 − 160,000 − 400,000 gives −310,000: this shop ends its month with a loss, which
    // gives pages a negative profit to show.
    f.profit = f.sales - costOfSales - f.expenses;
    // In order: opening, refrigerator, supplier payment, creams, two counter sales, advance,
    // clinic payment, exchanged dollars, net pay. It comes to 1,256,590.
    const double dinarBox = 4000000 - 2400000 - 300000 - 50000 + 104000 + 55000 - 100000 + 50000 + 189 * 1310
        - (400000 - 50000);
    // The 11 dollars left add 14,410 and make the total 1,271,000.
    f.cash = dinarBox + 11 * 1310;
    f.receivables = 106000 - 10000 - 50000;
    f.payables = (500000 - 300000) + (150000 + 150000 - 50000);
    // 200 − 50 strips of amoxicillin, 200 − 60 of paracetamol with the ten returned back in stock,
    // and 10 − 2 creams, each at its purchase cost: 490,000.
    f.stock = 150 * 2000 + 140 * 500 + 8 * 15000;
    f.tax = 5000;
    return f;
}

} // namespace

// Runs the script of the chosen shop; a value other than the first two runs the pharmacy. The
// clock is then set to the evening of the last day, later than the last entry, and the state is
// reloaded under that time.
Figures enter(Shop shop, DatabaseService &database, AppState &state)
{
    const Figures figures = shop == Shop::phoneShop ? phoneShop(database, state)
                            : shop == Shop::wholesaler ? wholesaler(database, state)
                                                       : pharmacy(database, state);
    core::Clock::setNow(lastDay(shop));
    state.reload();
    return figures;
}

// The day on which both the phone shop and the wholesaler make their last entries.
QDateTime lastDay()
{
    return at(3, 5, 18);
}

// Must not fall before the last clock setting of the shop's script, or entries would lie in the
// future of the pages. The pharmacy runs on to 20 March, where it closes its day at 17:00.
QDateTime lastDay(Shop shop)
{
    return shop == Shop::pharmacy ? at(3, 20, 18) : lastDay();
}

// The customer who buys on credit in that shop's script and still owes part of it at the end.
QString customerOf(Shop shop)
{
    return shop == Shop::phoneShop ? phoneCustomer : shop == Shop::wholesaler ? wholesaleCustomer : pharmacyCustomer;
}

// The supplier who is still owed money at the end of that shop's script. The others entered along
// the way, such as the phone shop's second one, are not returned here.
QString supplierOf(Shop shop)
{
    return shop == Shop::phoneShop ? phoneSupplier : shop == Shop::wholesaler ? wholesaleSupplier : pharmacySupplier;
}

} // namespace shop_month
