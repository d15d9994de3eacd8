/*
 * Sets up one small shop for the report tests and gives them short calls that write its sales and
 * expenses. The writes go through the database, and sell and spend then reload the state that the
 * screens are built on. The remaining helpers show a screen, read its visible labels and take
 * screenshots.
 */
#pragma once

#include "support/access_screen_fixture.h"
#include "support/fixed_clock.h"

#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// The text of the label with that object name, or a marker naming the missing label.
inline QString labelText(QWidget *root, const char *name)
{
    // Returning a marker for a null label lets a comparison fail with the name in its message
    // instead of crashing the test.
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// A shop on a fixed day with a product, cash and the helpers that write its documents.
class ReportScreenFixture : public ::testing::Test, public AccessScreenFixture
{
protected:
    ReportScreenFixture()
    {
        SQLite::Database &db = folder.database().database();
        sql::exec(db, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES ('Tea', 'T1', 10000, 6000, 100)"));
        product = Product::fromMap(sql::selectOne(db, QStringLiteral("SELECT * FROM products WHERE sku = 'T1'")));
        // Looks up a cashbox that is already in the database; the wallet's name has to match
        // exactly.
        cashbox = sql::scalar(db, QStringLiteral("SELECT id FROM wallets WHERE name = ?"), {QStringLiteral("Cash \u2022 IQD")}).toLongLong();
        state.reload();
    }

    // Each piece sells for 10,000 and costs 6,000. sell(2, 5000, dara) is therefore an invoice of
    // 20,000 with 15,000 left owing, and a sale with nothing paid is booked as credit.
    qint64 sell(double qty, double paid, std::optional<Customer> customer = std::nullopt)
    {
        InvoiceInput input;
        // Counting up first makes the numbers INV-S-1, INV-S-2 and so on, so no two sales of a
        // test share one.
        input.invoiceNumber = QStringLiteral("INV-S-%1").arg(++m_sales);
        SaleItem item;
        item.product = product;
        item.qty = qty;
        item.unitPrice = product.salePrice;
        input.items = {item};
        input.paid = paid;
        input.paymentMethod = paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        input.customer = customer;
        const qint64 id = folder.database().createInvoice(input);
        state.reload();
        return id;
    }
    void spend(double amount, const QString &title = QStringLiteral("Rent"))
    {
        // The same amount comes in as income before it is spent, so the cashbox ends where it
        // began. Tests that add up income must count it: spend(4000) adds 4,000 to income and to
        // expenses alike.
        folder.database().postWalletTransaction(amount, QStringLiteral("IQD"), 1, {}, QStringLiteral("Funding"),
                                                QStringLiteral("income"), cashbox);
        ExpenseInput expense;
        expense.title = title;
        expense.amount = amount;
        expense.walletId = cashbox;
        folder.database().addExpense(expense);
        state.reload();
    }
    // Reads the stored row back so that the result carries its id. The state is not reloaded here;
    // a sale made afterwards does that.
    Customer customer(const QString &name)
    {
        Customer c;
        c.name = name;
        const qint64 id = folder.database().addCustomer(c);
        return Customer::fromMap(sql::selectOne(folder.database().database(),
                                                QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id}));
    }
    template <typename Screen> void show(Screen &screen)
    {
        screen.resize(1000, 1400);
        screen.show();
        QApplication::processEvents();
    }
    static QStringList texts(QWidget *root)
    {
        // Widgets added to a shown page appear on the next event-loop turn.
        QApplication::processEvents();
        QStringList all;
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisibleTo(root))
                all << bare(label->text());
        return all;
    }
    // The text without the direction marks and isolates that keep amounts whole in a line.
    static QString bare(QString text)
    {
        for (char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F'})
            text.remove(QChar(mark));
        return text;
    }
    // Light and dark, in the language.
    void shots(QWidget *widget, const QString &name, const QString &language)
    {
        // Ends in Kurdish and light whatever was set before, so a caller that needs another
        // language has to set it again.
        state.setAppLanguage(language);
        for (const char *mode : {"light", "dark"}) {
            applyInterfaceLanguage(language, QString::fromLatin1(mode));
            state.setAppThemeMode(QString::fromLatin1(mode));
            QApplication::processEvents();
            screenshot(widget, name + QLatin1Char('_') + language + QLatin1Char('_') + QLatin1String(mode));
        }
        state.setAppLanguage(QStringLiteral("ku"));
        state.setAppThemeMode(QStringLiteral("light"));
        applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
    }

    // Built after the base fixture but before the constructor body, so the seeding and the reload
    // already run on this day.
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
    Product product;
    qint64 cashbox = 0;

private:
    int m_sales = 0;
};
