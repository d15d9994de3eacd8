/*
 * Gives each test a throwaway database, seeds it with products, customers, suppliers and money,
 * and builds sale or purchase inputs, so that a test states just the figures it is about. Some
 * rows are written by SQL through raw(), others by the service behind db(); both reach the one
 * database that m_folder owns. To check a broken write, a test arms a trigger, takes a snapshot,
 * runs the write through failure() and compares a second snapshot.
 */
#pragma once

#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A fresh database at a fixed moment (5 March 2026, 10:00 local) with functions that seed the rows a
// business write needs.
class RecordsTest : public ::testing::Test
{
public:
    // Declared before m_folder, so it is constructed first and destroyed last: the database lives
    // wholly within the clock's lifetime.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};

    // The reference belongs to the current folder; fetch it again after freshDatabase(), which
    // destroys the folder it came from.
    DatabaseService &db() { return m_folder->database(); }
    // Starts again on an empty database in a new folder.
    void freshDatabase() { m_folder = std::make_unique<TempDataFolder>(); }
    SQLite::Database &raw() { return db().database(); }

    QVariant scalar(const QString &query, const sql::Params &params = {})
    {
        return sql::scalar(raw(), query, params);
    }
    // Table and condition are pasted into the SQL text, while values are bound through params. The
    // default condition counts the whole table.
    qint64 count(const QString &table, const QString &where = QStringLiteral("1 = 1"), const sql::Params &params = {})
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params).toLongLong();
    }
    QVariantMap row(const QString &query, const sql::Params &params = {})
    {
        return sql::selectOne(raw(), query, params);
    }

    Product addProduct(const QString &name, double stock, double cost = 5, double price = 10,
                       bool warranty = false, int warrantyMonths = 12)
    {
        // The values follow the column list, not the parameter list: price comes before cost and
        // stock here, while the function takes stock, cost, price.
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, warranty_enabled, "
                                 "warranty_months) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {name, QStringLiteral("SKU-") + name, price, cost, stock, warranty ? 1 : 0, warrantyMonths});
        return product(sql::lastInsertId(raw()));
    }
    // Gives a copy of the row as it is now. A later sale does not change a Product already held,
    // so read it again when the current stock matters.
    Product product(qint64 id)
    {
        return Product::fromMap(row(QStringLiteral("SELECT * FROM products WHERE id = ?"), {id}));
    }
    double stockOf(qint64 productId)
    {
        return scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {productId}).toDouble();
    }

    // Goes through the service, unlike addProduct and addSupplier, which insert the row directly.
    // The opening balance is entered at rate 1 whatever the currency.
    Customer addCustomer(const QString &name, double creditLimit = 0, double opening = 0, int terms = 30,
                         const QString &currency = QStringLiteral("IQD"))
    {
        QVariantMap map;
        map.insert(QStringLiteral("name"), name);
        map.insert(QStringLiteral("opening_balance"), opening);
        map.insert(QStringLiteral("opening_currency"), currency);
        map.insert(QStringLiteral("opening_exchange_rate"), 1.0);
        map.insert(QStringLiteral("credit_limit"), creditLimit);
        map.insert(QStringLiteral("payment_terms_days"), terms);
        const qint64 id = db().addCustomer(Customer::fromMap(map));
        return Customer::fromMap(row(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id}));
    }

    qint64 walletNamed(const QString &name)
    {
        return scalar(QStringLiteral("SELECT id FROM wallets WHERE name = ?"), {name}).toLongLong();
    }
    // Nothing here creates these two wallets: the names must match wallets the new database
    // already has.
    qint64 cashIqd() { return walletNamed(QStringLiteral("Cash \u2022 IQD")); }
    qint64 cashUsd() { return walletNamed(QStringLiteral("Cash \u2022 USD")); }
    // Puts money into a wallet with a free movement of the native amount.
    void fund(qint64 walletId, double nativeAmount, const QString &currency = QStringLiteral("IQD"), double rate = 1)
    {
        db().postWalletTransaction(nativeAmount, currency, rate, {}, QStringLiteral("Funding"),
                                   QStringLiteral("income"), walletId);
    }

    // The price is per unit sold, and unitFactor is the number of base units in it: qty 2 with
    // factor 12 takes 24 from the stock but charges 2 times unitPrice.
    static SaleItem line(const Product &product, double qty, double unitPrice, const QStringList &serials = {},
                         double unitFactor = 1)
    {
        SaleItem item;
        item.product = product;
        item.qty = qty;
        item.unitPrice = unitPrice;
        item.serialNumbers = serials;
        item.unitFactor = unitFactor;
        return item;
    }

    // Builds the input without storing it. Wallet, currency, discount and tax keep the defaults of
    // InvoiceInput until the test sets them. If paid falls short of the total, the sale needs a
    // saved customer.
    InvoiceInput sale(const QList<SaleItem> &items, double paid, const QString &method = QStringLiteral("Cash"),
                      std::optional<Customer> customer = std::nullopt)
    {
        InvoiceInput input;
        input.invoiceNumber = QStringLiteral("INV-T-%1").arg(++m_invoiceCounter);
        input.items = items;
        input.paid = paid;
        input.paymentMethod = method;
        input.customer = customer;
        return input;
    }

    InvoiceRecord invoice(qint64 id)
    {
        return InvoiceRecord::fromMap(row(QStringLiteral("SELECT * FROM invoices WHERE id = ?"), {id}));
    }

    // A guard that makes every insert into the table fail, to break a write halfway.
    void failInsertsInto(const QString &table)
    {
        // The name contains the table, so a test can drop the trigger by that name, and arming one
        // table twice fails. ABORT undoes the failing statement; undoing the earlier ones is left
        // to the transaction of the write.
        sql::exec(raw(), QStringLiteral("CREATE TRIGGER forced_failure_%1 BEFORE INSERT ON %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'FORCED_FAILURE'); END")
                             .arg(table));
    }
    // Fires per row, so an UPDATE that matches no row still succeeds. Its name differs from the
    // insert trigger's, so both can guard one table.
    void failUpdatesOf(const QString &table)
    {
        sql::exec(raw(), QStringLiteral("CREATE TRIGGER forced_update_failure_%1 BEFORE UPDATE ON %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'FORCED_FAILURE'); END")
                             .arg(table));
    }
    void failDeletesFrom(const QString &table)
    {
        sql::exec(raw(), QStringLiteral("CREATE TRIGGER forced_delete_failure_%1 BEFORE DELETE ON %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'FORCED_FAILURE'); END")
                             .arg(table));
    }

    // Every row of the tables a business write touches, to prove a failed write left no trace.
    QMap<QString, QList<QVariantMap>> snapshot()
    {
        // Only the tables listed here are compared, so a table whose rows should be watched has to
        // be added.
        static const QStringList tables = {
            QStringLiteral("invoices"),         QStringLiteral("invoice_items"),
            QStringLiteral("payments"),         QStringLiteral("products"),
            QStringLiteral("wallets"),          QStringLiteral("wallet_transactions"),
            QStringLiteral("product_serials"),  QStringLiteral("inventory_lots"),
            QStringLiteral("inventory_lot_movements"), QStringLiteral("credit_notes"),
            QStringLiteral("credit_note_items"), QStringLiteral("estimates"),
            QStringLiteral("estimate_items"),   QStringLiteral("purchases"),
            QStringLiteral("purchase_items"),   QStringLiteral("expenses"),
            QStringLiteral("exchange_rates"),   QStringLiteral("settings"),
            QStringLiteral("admin_action_log"), QStringLiteral("cashbox_reconciliations"),
            QStringLiteral("customers"),        QStringLiteral("party_currency_vizivoro"),
            QStringLiteral("document_sequences"), QStringLiteral("accounting_period_locks"),
            QStringLiteral("daily_financial_closes"), QStringLiteral("contracts"),
            QStringLiteral("warehouse_stock"),
        };
        QMap<QString, QList<QVariantMap>> rows;
        // Ordering by rowid gives unchanged tables the same row order each time, so two snapshots
        // compare equal with ==.
        for (const QString &table : tables)
            rows.insert(table, sql::select(raw(), QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table)));
        return rows;
    }

    // The message of the exception the call throws, prefixed by its kind ("state: ", "argument: ").
    static QString failure(const std::function<void()> &call)
    {
        // The specific kinds are caught before std::exception, because the general handler would
        // otherwise take those that derive from it and their prefix would be lost.
        try {
            call();
        } catch (const StateError &error) {
            return QStringLiteral("state: ") + error.message();
        } catch (const ArgumentError &error) {
            return QStringLiteral("argument: ") + error.message();
        } catch (const std::exception &error) {
            return QStringLiteral("other: ") + QString::fromUtf8(error.what());
        }
        // Reached when the call returns normally, so success can stand among the expected texts in
        // a table of cases.
        return QStringLiteral("no failure");
    }

    Supplier addSupplier(const QString &name, int terms = 30)
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(name, payment_terms_days) VALUES (?, ?)"), {name, terms});
        return Supplier::fromMap(row(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {sql::lastInsertId(raw())}));
    }
    static PurchaseItem bought(const Product &product, double qty, double unitCost, double unitFactor = 1)
    {
        PurchaseItem item;
        item.product = product;
        item.qty = qty;
        item.unitCost = unitCost;
        item.unitFactor = unitFactor;
        return item;
    }
    PurchaseInput purchase(const QList<PurchaseItem> &items, double paid, std::optional<Supplier> supplier = std::nullopt)
    {
        PurchaseInput input;
        input.referenceNumber = QStringLiteral("PUR-T-%1").arg(++m_purchaseNumber);
        input.items = items;
        input.paid = paid;
        input.supplier = supplier;
        return input;
    }
private:
    int m_purchaseNumber = 0;
    // Built with the fixture, so each test begins on its own database. freshDatabase() creates the
    // new folder before the assignment destroys the old one, so the two exist side by side for a
    // moment.
    std::unique_ptr<TempDataFolder> m_folder = std::make_unique<TempDataFolder>();
    int m_invoiceCounter = 0;
};
