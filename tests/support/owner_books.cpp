/*
 * Writes one shop's books through the program's own services and hands each OwnerBooks a copy of
 * the result. filledFolder() looks for a finished folder that belongs to this build of the test
 * program and, if there is none, has enterBooks() fill one, each step using the ids that earlier
 * steps returned. The constructor copies those files into its own folder, installs its own secure
 * store and opens an AppState over the copy, so a test can change its books without touching the
 * shared ones.
 */
#include "support/owner_books.h"

#include "core/i18n/zelto_i18n.h"
#include "services/aftersales/after_sales_service.h"
#include "services/database/database_service.h"
#include "services/database/record_inputs.h"
#include "services/tax/tax_compliance_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <tuple>

namespace {

// Named once because enterBooks() types these texts and enteredTexts() lists them again: both must
// give the same spelling, or a page check takes the owner's data for the program's own words.
const QString shop = QStringLiteral("فرۆشگای ئارام");
const QString owner = QStringLiteral("ئارام عەلی");
const QString sugar = QStringLiteral("شەکری سپی");
const QString tea = QStringLiteral("چای کوردی");
const QString phoneCase = QStringLiteral("بەرگی مۆبایل");
const QString customerName = QStringLiteral("هەژار محەمەد");
const QString debtorName = QStringLiteral("دیلان کەریم");
const QString supplierName = QStringLiteral("کۆمپانیای بەرزان");
const QString rent = QStringLiteral("کرێی دوکان");
const QString issue = QStringLiteral("شاشەی مۆبایلەکە شکاوە");
const QString sack = QStringLiteral("گونیە");
const QString piece = QStringLiteral("دانە");
const QString kilo = QStringLiteral("کیلۆ");
const QString box = QStringLiteral("کارتۆن");
const QString food = QStringLiteral("خۆراک");
const QString accessories = QStringLiteral("ئەکسسوارات");

// Takes the first wallet of that name that has an id. A missing wallet throws, which ends the
// filling instead of leaving entries without their cash box.
qint64 walletNamed(DatabaseService &db, const QString &name)
{
    for (const WalletAccount &wallet : db.getWallets()) {
        if (wallet.name == name && wallet.id)
            return *wallet.id;
    }
    throw std::runtime_error("no wallet " + name.toStdString());
}

// The factor is how many units one package holds: 50 for the sack of sugar, 24 for the box of tea,
// and 1 with an empty package label for goods sold only by the piece.
Product product(const QString &name, const QString &barcode, double cost, double price, const QString &unit,
                const QString &package, double factor, const QString &group)
{
    Product p;
    p.name = name;
    p.sku = barcode;
    p.costPrice = cost;
    p.salePrice = price;
    p.unitLabel = unit;
    p.packageUnitLabel = package;
    p.packageFactor = factor;
    // The group the owner types in the product sheet (left empty, the program stores "General").
    p.category = group;
    p.groups = {group};
    return p;
}

// Reads the product back by its id, so that purchase and sale lines carry the record as stored
// rather than the one typed in.
Product saved(DatabaseService &db, qint64 id)
{
    for (const Product &p : db.getProducts()) {
        if (p.id && *p.id == id)
            return p;
    }
    throw std::runtime_error("no product");
}

// What the setup, stock, till, payment, expense, after-sales and tax pages write, in that order.
void enterBooks(DatabaseService &db, AppState &state)
{
    AppState::BusinessRegistration form;
    form.ownerName = owner;
    form.email = QStringLiteral("aram.ali@example.com");
    form.password = QStringLiteral("secret-pass-1");
    // The same PIN that OwnerBooks::pin offers, so a test can type it at a lock.
    form.pin = QString::fromLatin1(OwnerBooks::pin);
    form.businessName = shop;
    form.phone = QStringLiteral("0750 123 4567");
    form.address = QStringLiteral("هەولێر، شەقامی شەست مەتری");
    form.tagline = QStringLiteral("هەموو پێداویستییەکانی ماڵ");
    state.completeBusinessSetup(form);

    // The name has to match character for character, the bullet U+2022 included, or walletNamed()
    // throws.
    const qint64 cash = walletNamed(db, QStringLiteral("Cash \u2022 IQD"));
    // Starting money that covers the 5,000,000 paid on the purchase and the 124,000 of rent, both
    // booked on this wallet further down.
    db.postWalletTransaction(8000000, QStringLiteral("IQD"), 1, {}, QStringLiteral("پارەی سەرەتایی"),
                             QStringLiteral("income"), cash);

    const qint64 sugarId = db.addProduct(product(sugar, QStringLiteral("6261234500017"), 40000, 62000, kilo, sack, 50, food));
    const qint64 teaId = db.addProduct(product(tea, QStringLiteral("6261234500024"), 9000, 12500, piece, box, 24, food));
    const qint64 caseId = db.addProduct(product(phoneCase, QStringLiteral("6261234500031"), 3000, 7500, piece, {}, 1, accessories));

    Supplier supplier;
    supplier.name = supplierName;
    supplier.phone = QStringLiteral("0770 987 6543");
    supplier.openingBalance = 250000;
    const qint64 supplierId = db.addSupplier(supplier);
    // The purchase below is given this whole object, so it must carry the id it was stored under.
    supplier.id = supplierId;

    Customer customer;
    customer.name = customerName;
    customer.phone = QStringLiteral("0751 222 3344");
    customer.address = QStringLiteral("هەولێر");
    const qint64 customerId = db.addCustomer(customer);
    // The credit sale and the payment are given this object, and the id ties both to the stored
    // customer.
    customer.id = customerId;
    // An opening balance the shop owes this customer: typed as a negative amount in dollars.
    Customer debtor;
    debtor.name = debtorName;
    debtor.phone = QStringLiteral("0750 555 6677");
    debtor.openingBalance = -250;
    debtor.openingCurrency = QStringLiteral("USD");
    debtor.openingExchangeRate = 1310;
    const qint64 debtorId = db.addCustomer(debtor);
    debtor.id = debtorId;

    // A purchase of stock, partly paid from the cash box.
    PurchaseInput purchase;
    purchase.referenceNumber = db.nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
    // Quantities and costs are for the package: 4 sacks of 50 kilos make 200 kilos, and a sack at
    // 2,000,000 is 50 x 40,000, the cost per kilo entered above. Likewise a box of tea at 216,000
    // is 24 x 9,000. The phone cases come singly, hence the empty label and the factor 1.
    for (const auto &[id, qty, cost, unit, factor] :
         {std::tuple{sugarId, 4.0, 2000000.0, sack, 50.0}, std::tuple{teaId, 10.0, 216000.0, box, 24.0},
          std::tuple{caseId, 40.0, 3000.0, QString(), 1.0}}) {
        PurchaseItem item;
        item.product = saved(db, id);
        item.qty = qty;
        item.unitCost = cost;
        item.unitLabel = unit;
        item.unitFactor = factor;
        purchase.items.append(item);
    }
    purchase.supplier = supplier;
    // The lines come to 8,000,000 + 2,160,000 + 120,000 = 10,280,000, so 5,280,000 of the purchase
    // stays unpaid.
    purchase.paid = 5000000;
    purchase.walletId = cash;
    purchase.note = QStringLiteral("بار گەیشت بە باشی");
    db.createPurchase(purchase);

    // A sale paid in cash and one on credit.
    const auto sale = [&](const QList<std::tuple<qint64, double, double>> &lines, double paid,
                          std::optional<Customer> buyer) {
        InvoiceInput input;
        input.invoiceNumber = db.nextDocumentNumber(QStringLiteral("invoice"), QStringLiteral("INV"));
        for (const auto &[id, qty, price] : lines) {
            SaleItem item;
            item.product = saved(db, id);
            item.qty = qty;
            item.unitPrice = price;
            input.items.append(item);
        }
        input.paid = paid;
        input.customer = buyer;
        // A sale with nothing paid names no wallet and goes down as credit; one with a payment is
        // booked on the cash box.
        input.walletId = paid > 0 ? std::optional<qint64>(cash) : std::nullopt;
        input.paymentMethod = paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        return db.createInvoice(input);
    };
    // Paid in full without a customer: 2 x 62,000 + 3 x 12,500 = 161,500. Its id is kept for the
    // tax document below.
    const qint64 paidSale = sale({{sugarId, 2, 62000}, {teaId, 3, 12500}}, 161500, std::nullopt);
    // On credit: 5 x 7,500 + 62,000 = 99,500, of which the payment of 75,000 below leaves 24,500
    // open.
    sale({{caseId, 5, 7500}, {sugarId, 1, 62000}}, 0, customer);

    // The customer pays part of the credit sale.
    db.recordCustomerPayment(75000, QStringLiteral("IQD"), customer, core::Clock::now(), QStringLiteral("Cash"),
                             QStringLiteral("بەشێک لە قەرز"), {}, cash);

    ExpenseInput expense;
    expense.title = rent;
    expense.amount = 124000;
    expense.category = QStringLiteral("Rent");
    expense.note = QStringLiteral("کرێی مانگی یەک");
    expense.walletId = cash;
    db.addExpense(expense);

    AfterSalesService afterSales(db);
    afterSales.createTicket(customerId, QStringLiteral("repair"), QStringLiteral("normal"), issue,
                            QStringLiteral("خەتی لەسەرە"), QStringLiteral("شەحن"), QStringLiteral("Samsung"),
                            QStringLiteral("A54"), QStringLiteral("R58N123"), std::nullopt, std::nullopt, owner);

    // The tax page: the standard rate of the Iraqi code as the owner enters it, then the cash sale
    // captured as a tax document.
    TaxComplianceService tax(db);
    tax.taxCodes();
    // Zero means not found yet: the first code called STANDARD is taken and later ones are passed
    // over.
    qint64 standard = 0;
    for (const QVariantMap &code : tax.taxCodes()) {
        if (code.value(QStringLiteral("tax_code")).toString() == QLatin1String("STANDARD") && !standard)
            standard = code.value(QStringLiteral("id")).toLongLong();
    }
    // The rate starts on 1 January 2026, ahead of entryDay(), so it is already in force when the
    // sale is captured.
    tax.addEffectiveTaxRate(standard, QStringLiteral("both"), 15, false, QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                            QStringLiteral("بڕیاری ژمارە 1"), owner);
    tax.captureInvoice(paidSale, owner);
    state.reload();
}

// The filled file of this test program, entered on first use.
QString filledFolder()
{
    // A static initialised by a lambda runs once per process. If the filling throws, the static
    // stays unset and the next call tries again.
    static const QString folder = [] {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        const QString root = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/owner_books");
        // Named after the build of the program: a rebuilt program enters the books anew.
        const QString name = program.fileName() + QLatin1Char('-') + QString::number(program.lastModified().toSecsSinceEpoch());
        const QString dir = root + QLatin1Char('/') + name;
        // The marker is the last file made before the folder is moved here, so finding it means
        // the books are whole.
        if (QFileInfo::exists(dir + QStringLiteral("/ready")))
            return dir;
        QDir().mkpath(root);
        // Folders of earlier builds of this program are dropped, or each rebuild would leave one
        // more behind.
        for (const QFileInfo &old : QDir(root).entryInfoList({program.fileName() + QStringLiteral("-*")}, QDir::Dirs)) {
            if (old.fileName() != name)
                QDir(old.filePath()).removeRecursively();
        }
        // Entered aside and moved into place, so that test programs run side by side never read a
        // half-written file.
        QTemporaryDir staging(root + QStringLiteral("/staging-XXXXXX"));
        // Removal is done by hand in the two cases that need it: when the filling throws and when
        // the move into place fails.
        staging.setAutoRemove(false);
        try {
            // The store is a local of this block and SecureStore is given its address, so the
            // address is withdrawn on both ways out, after success and in the catch.
            InMemorySecureStore store;
            SecureStore::setInstance(&store);
            DatabaseService db(staging.path());
            AppState state(db);
            state.reload();
            enterBooks(db, state);
            SecureStore::setInstance(nullptr);
        } catch (...) {
            SecureStore::setInstance(nullptr);
            QDir(staging.path()).removeRecursively();
            throw;
        }
        // The database and the state went out of scope with the block above, so the marker is
        // written to a folder that they no longer hold open.
        QFile ready(staging.filePath(QStringLiteral("ready")));
        ready.open(QIODevice::WriteOnly);
        ready.close();
        if (!QDir().rename(staging.path(), dir))
            QDir(staging.path()).removeRecursively(); // another program put it in place first
        return dir;
    }();
    return folder;
}

} // namespace

QDateTime OwnerBooks::entryDay()
{
    return QDateTime(QDate(2026, 3, 14), QTime(12, 0));
}

// The language check blanks such texts out one after another in list order. The full address
// therefore stands before "هەولێر", which it contains: with the short one first, the street would
// remain in the text.
QStringList OwnerBooks::enteredTexts()
{
    return {food, accessories, shop, owner, sugar, tea, phoneCase, customerName, debtorName, supplierName, rent, issue, sack, piece, kilo,
            box, QStringLiteral("هەولێر، شەقامی شەست مەتری"), QStringLiteral("هەموو پێداویستییەکانی ماڵ"),
            QStringLiteral("پارەی سەرەتایی"), QStringLiteral("بار گەیشت بە باشی"), QStringLiteral("بەشێک لە قەرز"),
            QStringLiteral("کرێی مانگی یەک"), QStringLiteral("بڕیاری ژمارە 1"), QStringLiteral("خەتی لەسەرە"), QStringLiteral("شەحن"), QStringLiteral("هەولێر")};
}

// The clock is a member and is set before this body runs, so the fixed day already holds when
// filledFolder() enters the books.
OwnerBooks::OwnerBooks() : clock(entryDay())
{
    const QString source = filledFolder();
    for (const QFileInfo &file : QDir(source).entryInfoList(QDir::Files)) {
        // The marker belongs to the shared folder and is no part of the shop's data.
        if (file.fileName() != QLatin1String("ready"))
            QFile::copy(file.filePath(), folder.filePath(file.fileName()));
    }
    SecureStore::setInstance(&secureStore);
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    state = std::make_unique<AppState>(folder.database());
    state->reload();
}

// The state goes first, while the secure store is still installed and the folder still exists; the
// members themselves are destroyed only after this body.
OwnerBooks::~OwnerBooks()
{
    state.reset();
    SecureStore::setInstance(nullptr);
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}
