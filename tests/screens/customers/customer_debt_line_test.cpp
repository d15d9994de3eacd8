/*
 * Checks that the debt line and the collect button on a customer's card follow what that customer
 * still owes on invoices. The tests write sales, and in one of them credit notes, through the
 * fixture, build a CustomersScreen on the shared state, and read its widgets back by object name
 * and by the card's customerId property. Records written straight to the database are followed by
 * state.reload() before the screen is built from them. The last test also acts on the card: it
 * collects through the payment sheet in a modal handler and compares the stored payments before
 * and after.
 */
#include "screens/reports/report_screen_fixture.h"

#include "screens/customers/customers_screen.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "platform/pdf_presenter.h"
#include "screens/payments/payment_editor_sheet.h"

#include <QAction>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

class CustomerDebtLine : public ReportScreenFixture
{
};

TEST_F(CustomerDebtLine, ACreditSaleShowsOnItsCustomersCardAndAPaidOneDoesNot)
{
    const Customer dara = customer(QStringLiteral("Dara"));
    const Customer lana = customer(QStringLiteral("Lana"));
    // Dara pays nothing on two teas and so owes 20,000, while Lana pays the full price of one and
    // owes nothing.
    sell(2, 0, dara);
    sell(1, product.salePrice, lana);
    state.reload();
    CustomersScreen screen(state);
    show(screen);
    // Each entry is the customer's id, a colon and the line's text, so one list shows both who
    // owes and how much.
    QStringList owing;
    for (QWidget *card : screen.findChildren<QWidget *>(QStringLiteral("customerCard"))) {
        const qint64 id = card->property("customerId").toLongLong();
        if (auto *line = card->findChild<QLabel *>(QStringLiteral("customerDebtLine")))
            owing << QString::number(id) + QLatin1Char(':') + bare(line->text());
    }
    // This has to be an ASSERT, because first() below may not be called on an empty list.
    ASSERT_EQ(owing.size(), 1);
    EXPECT_TRUE(owing.first().startsWith(QString::number(*dara.id) + QLatin1Char(':')));
    // Dara is the only debtor here, so the database's overall due figure must equal the amount on
    // that one card.
    const QMap<QString, double> totals = state.database.getTotals();
    EXPECT_TRUE(owing.first().contains(format::money(totals.value(QStringLiteral("due"))))) << owing.first().toStdString();
}

TEST_F(CustomerDebtLine, AReturnThatLowersTheBalanceLowersTheCardsDebtAsTheCollectionCountsIt)
{
    // Two teas on credit for each customer (20,000), then a return of some of them.
    const struct {
        const char *name;
        double returned;
        bool lowersBalance;
        const char *shown; // the card's debt line, empty for none
    } cases[] = {
        {"Dara", 1, true, "10,000"},
        {"Lana", 1, false, "20,000"},
        {"Soz", 2, true, ""},
    };
    // Cards carry a customer id and the cases only a name, so the ids are kept to match the two
    // after the loop.
    QHash<QString, qint64> ids;
    for (const auto &c : cases) {
        const Customer who = customer(QString::fromLatin1(c.name));
        ids.insert(QString::fromLatin1(c.name), *who.id);
        const qint64 invoiceId = sell(2, 0, who);
        InvoiceRecord invoice;
        // This search runs before the reload below, so it relies on sell() having already put the
        // new invoice into state.invoices. Without a match, a default InvoiceRecord would go into
        // createCreditNote().
        for (const InvoiceRecord &held : state.invoices)
            if (held.id == invoiceId)
                invoice = held;
        CreditNoteItem item = CreditNoteItem::fromSaleItem(state.database.getInvoiceItems(invoiceId).first());
        // Only the quantity differs from the stored sale line. Returning 1 of 2 teas takes 10,000
        // off the 20,000 debt when the balance is lowered and nothing when it is not; returning 2
        // of 2 clears it.
        item.qty = c.returned;
        state.database.createCreditNote(invoice, {item}, {}, QStringLiteral("Returned"), c.lowersBalance);
    }
    state.reload();
    // One screen holds all three customers, so each card is checked with the other debts present
    // beside it.
    CustomersScreen screen(state);
    show(screen);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *card = nullptr;
        for (QWidget *shown : screen.findChildren<QWidget *>(QStringLiteral("customerCard")))
            if (shown->property("customerId").toLongLong() == ids.value(QString::fromLatin1(c.name)))
                card = shown;
        ASSERT_TRUE(card);
        auto *line = card->findChild<QLabel *>(QStringLiteral("customerDebtLine"));
        const bool owes = *c.shown != '\0';
        // A card without debt has no label at all, rather than an empty one. The ASSERT also keeps
        // the next step from reading through a null line.
        ASSERT_EQ(line != nullptr, owes);
        if (owes) {
            EXPECT_TRUE(bare(line->text()).contains(QString::fromLatin1(c.shown))) << bare(line->text()).toStdString();
        }
        // The collect button beside it is offered exactly when the card shows a debt.
        EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("collectCustomerButton"))->isEnabled(), owes);
    }
}

TEST_F(CustomerDebtLine, ADollarDebtReadsWithItsCentsAndItsFigureBeforeItsWord)
{
    // The language is set before the screen is built, so that the card's texts are made in Arabic.
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    const Customer dara = customer(QStringLiteral("Dara"));
    InvoiceInput input;
    input.invoiceNumber = QStringLiteral("INV-USD-1");
    SaleItem item;
    item.product = product;
    item.qty = 4;
    item.unitPrice = product.salePrice;
    input.items = {item};
    input.currency = QStringLiteral("USD");
    // Four teas at 10,000 come to 40,000, which at 1000 to the dollar is the 40.00 expected on the
    // card.
    input.exchangeRate = 1000;
    input.paymentMethod = QStringLiteral("Credit");
    input.customer = dara;
    folder.database().createInvoice(input);
    state.reload();
    CustomersScreen screen(state);
    show(screen);
    auto *line = screen.findChild<QLabel *>(QStringLiteral("customerDebtLine"));
    ASSERT_TRUE(line);
    // One first-strong isolate: on a right-to-left page the figure reads first, then its word,
    // as on the invoice pages; a left-to-right one would put the word first.
    const QString word = format::currencyCompactLabel(QStringLiteral("USD"));
    EXPECT_TRUE(line->text().contains(QChar(format::kFirstStrongIsolate) + QStringLiteral("40.00 ") + word))
        << line->text().toStdString();
    EXPECT_FALSE(line->text().contains(QChar(format::kLeftToRightIsolate)));
    // The language is set by a static call, not on this screen, so it is put to ku again at the
    // end.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

namespace {

// The voucher's language sheet is closed without a choice, so no preview opens.
class NoVoucherPresenter : public PdfPresenter
{
public:
    // The empty bodies mean that a call which does arrive opens no window that could hold up the
    // test.
    void preview(QObject *, const QByteArray &, const QString &, const QString &) override { }
    void share(const QByteArray &, const QString &) override { }
    void print(const QByteArray &, const QString &) override { }
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        return std::nullopt;
    }
};

// Returns the first card that carries the customer's id, or null if none does. The customer must
// already be stored, since its id is dereferenced.
QWidget *cardOf(QWidget &screen, const Customer &customer)
{
    for (QWidget *card : screen.findChildren<QWidget *>(QStringLiteral("customerCard")))
        if (card->property("customerId").toLongLong() == *customer.id)
            return card;
    return nullptr;
}

} // namespace

TEST_F(CustomerDebtLine, TheCardTakesACollectionOnTheCustomersOldestInvoice)
{
    NoVoucherPresenter presenter;
    PdfPresenter::install(&presenter);
    const Customer dara = customer(QStringLiteral("Dara"));
    const Customer lana = customer(QStringLiteral("Lana"));
    sell(1, 0, dara);     // 10,000 open, the older one
    sell(2, 5000, dara);  // 15,000 open
    sell(1, product.salePrice, lana);
    CustomersScreen screen(state);
    show(screen);

    // Only a customer who owes on an invoice is offered the collection, on the card and in its menu.
    const struct {
        Customer who;
        bool offered;
    } cases[] = {{dara, true}, {lana, false}};
    for (const auto &c : cases) {
        QWidget *card = cardOf(screen, c.who);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->findChild<QPushButton *>(QStringLiteral("collectCustomerButton"))->isEnabled(), c.offered);
        EXPECT_EQ(card->findChild<QAction *>(QStringLiteral("collect"))->isEnabled(), c.offered);
    }

    // The sales above may have left payments of their own, so the ids present before the
    // collection are noted and taken out again later.
    QSet<qint64> paymentsBefore;
    for (const PaymentRecord &p : state.database.getPayments())
        paymentsBefore.insert(p.id.value_or(0));
    QString customerShown, amountShown;
    // The handler is registered before the click that opens the sheet. It copies what it sees into
    // the outer strings, so they can be checked once the sheet is gone. A failing ASSERT in here
    // leaves only the lambda, and strings not yet filled stay empty and fail the checks below.
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<PaymentEditorSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->model().customer.has_value());
        customerShown = sheet->model().customer->name;
        auto *amount = sheet->findChild<QLineEdit *>(QStringLiteral("paymentAmountField"));
        amountShown = amount->text();
        // The sheet opens with an amount already in the field, which is cleared first so that the
        // typed figure replaces it instead of being added to it.
        amount->selectAll();
        amount->del();
        QTest::keyClicks(amount, QStringLiteral("4,000"));
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("savePaymentButton")), Qt::LeftButton);
    });
    QTest::mouseClick(cardOf(screen, dara)->findChild<QPushButton *>(QStringLiteral("collectCustomerButton")), Qt::LeftButton);
    EXPECT_EQ(customerShown, QStringLiteral("Dara"));
    // The suggestion is the open amount of the older invoice, not the 25,000 that Dara owes on
    // both.
    EXPECT_EQ(amountShown, QStringLiteral("10,000"));
    QList<PaymentRecord> receipts = state.database.getPayments();
    receipts.removeIf([&](const PaymentRecord &p) { return paymentsBefore.contains(p.id.value_or(0)); });
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_DOUBLE_EQ(receipts.first().amount, 4000);
    // The receipt belongs to the first sale. The 4,000 is a part payment, less than the 10,000
    // open there.
    EXPECT_EQ(receipts.first().invoiceNo, QStringLiteral("INV-S-1"));
    EXPECT_EQ(receipts.first().customerId, dara.id);
    // Clears the installed pointer before the presenter, a local of this test, is destroyed.
    PdfPresenter::install(nullptr);
}
