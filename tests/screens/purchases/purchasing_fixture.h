/*
 * Lets tests drive purchasing screens with real widgets while the database and services behind
 * them stay real; only the clock and the PDF output are replaced. A test usually seeds products,
 * suppliers, wallet money and stored purchases first, then clicks and types by object name, then
 * reads labels, rows or balances back. PDF calls made meanwhile end up in a list the test can
 * inspect. The seeding helpers share one fixed moment, which storing a purchase moves for a while
 * and then puts back.
 */
#pragma once

#include "platform/pdf_presenter.h"
#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/fixed_clock.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

// Records what reaches the platform; the language sheet answers the given language. A preview
// can be made to fail.
class RecordingPresenter : public PdfPresenter
{
public:
    struct Shown
    {
        // kind is "preview" or "share"; a share has no title, so that field stays empty for it.
        QString kind, title, fileName;
        QByteArray bytes;
    };
    QList<Shown> shown;
    // Setting this to nullopt hands the caller no language at all.
    std::optional<QString> answer = QStringLiteral("ku");
    bool failPreview = false;
    // Runs as a preview is asked for, while the page that asked still shows its state.
    std::function<void()> onPreview;

    void preview(QObject *, const QByteArray &bytes, const QString &title, const QString &fileName) override
    {
        // The hook runs before the failure check, so it fires even for a preview that then throws;
        // a failed preview leaves no entry in the list.
        if (onPreview)
            onPreview();
        if (failPreview)
            throw std::runtime_error("preview unavailable");
        shown.append({QStringLiteral("preview"), title, fileName, bytes});
    }
    void share(const QByteArray &bytes, const QString &fileName) override
    {
        shown.append({QStringLiteral("share"), {}, fileName, bytes});
    }
    // Printing is swallowed without a record, so a test cannot see it in the list.
    void print(const QByteArray &, const QString &) override { }
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        return answer;
    }
};

// A real application state over a temporary database at a fixed moment, with seeding helpers and
// small hands for the widgets of the purchasing pages.
class PurchasingFixture : public AccessScreenFixture
{
public:
    // The presenter member is already built when this body runs, and the destructor's body runs
    // before it is destroyed, so the installed pointer never dangles.
    PurchasingFixture() { PdfPresenter::install(&presenter); }
    ~PurchasingFixture() { PdfPresenter::install(nullptr); }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    QVariant scalar(const QString &query, const sql::Params &params = {}) { return sql::scalar(raw(), query, params); }

    // The SKU and sale price are derived: "Rice" at cost 500 gets SKU RIC-1 and sale price 1000.
    // Names sharing their first three letters therefore share a SKU.
    Product addProduct(const QString &name, double stock, double cost, const QString &package = {}, double factor = 1,
                       double minStock = 3)
    {
        sql::exec(raw(),
                  QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock, min_stock, category, "
                                 "package_unit_label, package_factor) VALUES (?, ?, ?, ?, ?, ?, 'General', ?, ?)"),
                  {name, name.left(3).toUpper() + QStringLiteral("-1"), cost * 2, cost, stock, minStock, package, factor});
        // The id belongs to the last insert on this connection, so no other insert may come
        // between the two statements.
        return Product::fromMap(sql::selectOne(raw(), QStringLiteral("SELECT * FROM products WHERE id = ?"),
                                               {sql::lastInsertId(raw())}));
    }
    // Reads the row afresh; a Product kept from addProduct still holds the stock and cost of the
    // moment it was seeded.
    Product product(qint64 id)
    {
        return Product::fromMap(sql::selectOne(raw(), QStringLiteral("SELECT * FROM products WHERE id = ?"), {id}));
    }
    Supplier addSupplier(const QString &name, double opening = 0, const QString &currency = QStringLiteral("IQD"),
                         double rate = 1)
    {
        Supplier supplier;
        supplier.name = name;
        supplier.phone = QStringLiteral("0750 444 5566");
        supplier.openingBalance = opening;
        supplier.openingCurrency = currency;
        supplier.openingExchangeRate = rate;
        // Only the id is filled in from the store; the other fields are returned as set here.
        supplier.id = db().addSupplier(supplier);
        return supplier;
    }
    qint64 wallet(const QString &currency)
    {
        // Wallets are found by display name, a bullet between "Cash" and the currency code, so
        // this text must match the stored name exactly.
        return scalar(QStringLiteral("SELECT id FROM wallets WHERE name = ?"), {QStringLiteral("Cash \u2022 ") + currency})
            .toLongLong();
    }
    void fund(const QString &currency, double amount, double rate = 1)
    {
        db().postWalletTransaction(amount, currency, rate, {}, QStringLiteral("Funding"), QStringLiteral("income"),
                                   wallet(currency));
    }
    // A purchase written straight through the store, on the given day of March.
    qint64 storedPurchase(const Supplier &supplier, const Product &product, double qty, double cost, double paid, int day,
                          const QString &currency = QStringLiteral("IQD"), double rate = 1)
    {
        // The clock moves before the number is drawn and the purchase written, so both happen at
        // 9:00 on that day.
        clock.emplace(QDateTime(QDate(2026, 3, day), QTime(9, 0)));
        PurchaseInput input;
        input.referenceNumber = db().nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
        PurchaseItem item;
        item.product = product;
        item.qty = qty;
        item.unitCost = cost;
        input.items = {item};
        input.paid = paid;
        // Any payment above zero counts as Cash, even a partial one: 10 units at 500 with 2000
        // paid is Cash from the currency's wallet, while 0 paid is Credit with no wallet set.
        input.paymentMethod = paid > 0 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        input.supplier = supplier;
        input.currency = currency;
        input.exchangeRate = rate;
        if (paid > 0)
            input.walletId = wallet(currency);
        const qint64 id = db().createPurchase(input);
        // Back to the fixture's usual moment, the same as the clock member's initial value; the
        // two must stay equal.
        clock.emplace(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        return id;
    }
    double walletBalance(const QString &currency) { return db().getWalletBalances().value(wallet(currency)); }

    // Index counts among children of the same type and name. A missing one records a test failure
    // without stopping the test and yields null, so callers check the pointer.
    template <typename T = QPushButton>
    static T *child(QWidget *host, const char *name, int index = 0)
    {
        const QList<T *> found = host->findChildren<T *>(QString::fromLatin1(name));
        EXPECT_GT(found.size(), index) << name;
        return found.size() > index ? found[index] : nullptr;
    }
    static void click(QWidget *host, const char *name, int index = 0)
    {
        if (auto *button = child<QAbstractButton>(host, name, index))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    static void type(QWidget *host, const char *name, const QString &text, int index = 0)
    {
        // Line edits are tried first and quietly, since value() gives null when out of range; only
        // the text area lookup after it reports a missing field.
        if (auto *edit = host->findChildren<QLineEdit *>(QString::fromLatin1(name)).value(index)) {
            // Selecting and deleting goes through the editing path, so the page gets the signals
            // of a user's edit, and empty text simply leaves the field cleared.
            edit->selectAll();
            edit->del();
            QTest::keyClicks(edit, text);
            return;
        }
        auto *area = child<QPlainTextEdit>(host, name, index);
        if (area) {
            area->clear();
            QTest::keyClicks(area, text);
        }
    }
    static void choose(QWidget *host, const char *name, const QVariant &data)
    {
        auto *combo = child<QComboBox>(host, name);
        if (!combo)
            return;
        const int index = combo->findData(data);
        EXPECT_GE(index, 0) << name;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand for pages listening to it.
        Q_EMIT combo->activated(index);
    }
    static QString labelText(QWidget *host, const char *name)
    {
        auto *label = host->findChild<QLabel *>(QString::fromLatin1(name));
        // The marker tells a missing label apart from one whose text is empty.
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Answers the next dialogs of an administrative action: the confirmation, the manager PIN
    // prompt (when one is expected) and the reason. An empty reason cancels the reason dialog.
    static void approveNext(int dialogs, const QString &pin, const QString &reason)
    {
        if (dialogs <= 0)
            return;
        // Each handler serves one dialog and arms the next with the count lowered by one. A count
        // of 3 covers confirmation, PIN and reason; without a PIN prompt, 2 is enough.
        onNextModal([dialogs, pin, reason](QDialog *dialog) {
            const QString name = dialog->objectName();
            if (name == QLatin1String("managerPinDialog")) {
                // The prompt stays open while the PIN hashes; the next dialog follows its closing.
                QObject::connect(dialog, &QDialog::finished, [dialogs, pin, reason] { approveNext(dialogs - 1, pin, reason); });
                type(dialog, "pinField", pin);
                click(dialog, "confirm");
                return;
            } else if (name == QLatin1String("adminReasonDialog")) {
                if (reason.isEmpty()) {
                    click(dialog, "cancel");
                } else {
                    type(dialog, "adminReasonField", reason);
                    click(dialog, "confirm");
                }
            } else {
                click(dialog, "confirm");
            }
            approveNext(dialogs - 1, pin, reason);
        });
    }

    // Held in an optional so that emplace can replace it; the old clock is destroyed before the
    // new one is built, so two never overlap.
    std::optional<FixedClock> clock{std::in_place, QDateTime(QDate(2026, 3, 20), QTime(10, 0))};
    RecordingPresenter presenter;
};
