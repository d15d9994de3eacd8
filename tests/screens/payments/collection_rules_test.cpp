/*
 * Checks the money rules for collecting on customer invoices: what is still owed, which amounts
 * are accepted, what the history and receipts show, and how the payment editor puts these
 * together. Invoice totals, payments made and credit notes are held in base currency, and the due
 * is divided by the invoice's exchange rate for display and entry. The editor model starts from
 * the outstanding invoices, picks customer, amount and wallet from them, and converts the typed
 * amount back to base currency. The small builders at the top fill only the fields that these
 * rules need.
 */
#include "core/i18n/zelto_i18n.h"
#include "screens/payments/collection_rules.h"
#include "screens/payments/payment_editor_model.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace collection_rules;

namespace {

// `total` and `paid` are in base currency even when `currency` is not: 131000 at a rate of 1310 is
// an invoice of 100 USD. `day` sets the date within one month, which is how the editor tests make
// one invoice older than another.
InvoiceRecord invoice(qint64 id, const QString &number, std::optional<qint64> customer, double total, double paid,
                      const QString &currency = QStringLiteral("IQD"), double rate = 1, int day = 1)
{
    InvoiceRecord record;
    record.id = id;
    record.invoiceNo = number;
    record.customerId = customer;
    record.customerName = customer ? QStringLiteral("Customer %1").arg(*customer) : QStringLiteral("Walk-in");
    record.total = total;
    record.paid = paid;
    record.currency = currency;
    record.exchangeRate = rate;
    record.date = QDateTime(QDate(2026, 3, day), QTime(9, 0));
    return record;
}

// The customer is fixed to 1 and the invoice number is derived from the invoice id, so a test that
// needs another number overwrites it afterwards.
PaymentRecord payment(qint64 id, qint64 invoiceId, double amount, const QDateTime &date,
                      const QString &method = QStringLiteral("Cash"), const QString &reference = {})
{
    PaymentRecord record;
    record.id = id;
    record.invoiceId = invoiceId;
    record.invoiceNo = QStringLiteral("INV-%1").arg(invoiceId);
    record.customerId = 1;
    record.customerName = QStringLiteral("Customer 1");
    record.amount = amount;
    record.date = date;
    record.method = method;
    record.reference = reference;
    return record;
}

Customer customer(qint64 id, const QString &name)
{
    Customer record;
    record.id = id;
    record.name = name;
    return record;
}

WalletAccount wallet(qint64 id, const QString &currency)
{
    WalletAccount record;
    record.id = id;
    record.name = QStringLiteral("Cash • ") + currency;
    record.currency = currency;
    return record;
}

// `reduces` decides whether the note lowers what the customer owes; a note without it must leave
// the due alone.
CreditNoteRecord credit(qint64 invoiceId, double amount, bool reduces)
{
    CreditNoteRecord record;
    record.invoiceId = invoiceId;
    record.amount = amount;
    record.reduceCustomerBalance = reduces;
    return record;
}

} // namespace

TEST(CollectionRules, TheAmountFillHasSeparatorsAndAtMostTwoDecimalsInEveryCurrency)
{
    // Amounts are rounded to cents and then lose their trailing zeros, so 99.999 becomes 100 and
    // 12.0 becomes 12.
    const std::tuple<double, const char *> cases[] = {
        {12345.6, "12,345.6"}, {99.456, "99.46"},        {150000.4, "150,000.4"}, {12.5, "12.5"},
        {12.0, "12"},          {1234567.25, "1,234,567.25"}, {99.999, "100"},      {0, "0"},
    };
    for (const auto &[due, text] : cases) {
        EXPECT_EQ(amountFillText(due), QString::fromLatin1(text)) << due;
        // The offered text must pass the range check when it is read back, even after rounding up:
        // 99.46 is 0.004 above a due of 99.456, which is inside the one-cent tolerance. Zero is
        // exempt because an amount of 0 is refused.
        EXPECT_TRUE(due == 0 || amountInRange(readAmount(amountFillText(due)), due)) << due;
    }
}

TEST(CollectionRules, AnAmountMustBeAboveZeroAndWithinACentOfTheDue)
{
    // The pair 100.01 and 100.011 marks the edge of the tolerance. Typed separators are accepted,
    // while empty or non-numeric text ends up refused just like zero.
    const std::tuple<const char *, double, bool> cases[] = {
        {"100", 100, true},   {"100.01", 100, true}, {"100.011", 100, false}, {"1,500", 1500, true},
        {"0", 100, false},    {"", 100, false},      {"abc", 100, false},     {"-5", 100, false},
        {"12.5", 12.5, true}, {"0.01", 0.02, true},
    };
    for (const auto &[typed, due, accepted] : cases)
        EXPECT_EQ(amountInRange(readAmount(QString::fromLatin1(typed)), due), accepted) << typed << " of " << due;
}

TEST(CollectionRules, TheRangeMessageFollowsTheLanguage)
{
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(amountRangeMessage(1250.5, QStringLiteral("USD")), QStringLiteral("Amount must be greater than 0 and no more than 1,250.5 USD."));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    // Only the sentence is translated; digits, separators and the currency code stay the same as
    // in English.
    EXPECT_EQ(amountRangeMessage(60000, QStringLiteral("IQD")),
              QStringLiteral("بڕی پارە دەبێت لە 0 زیاتر و لە 60,000 IQD کەمتر یان یەکسان بێت."));
}

TEST(CollectionRules, CreditNotesThatReduceTheBalanceLowerTheDue)
{
    const InvoiceRecord usd = invoice(1, QStringLiteral("INV-1"), 1, 131000, 0, QStringLiteral("USD"), 1310);
    // Only the first note counts for invoice 1: the second does not reduce the balance and the
    // third belongs to invoice 2. So 131000 - 13100 = 117900 in base currency, and 117900 / 1310 =
    // 90 USD.
    const QList<CreditNoteRecord> notes = {credit(1, 13100, true), credit(1, 5000, false), credit(2, 9999, true)};
    EXPECT_DOUBLE_EQ(baseDue(usd, notes), 117900);
    EXPECT_DOUBLE_EQ(invoiceDue(usd, notes), 90);
    // Fully credited: not outstanding.
    const InvoiceRecord credited = invoice(2, QStringLiteral("INV-2"), 1, 9999, 0);
    // A voided invoice still has 500 unpaid on paper, so it has to be excluded by its flag and not
    // by its due.
    InvoiceRecord voided = invoice(3, QStringLiteral("INV-3"), 1, 500, 0);
    voided.isVoided = true;
    // INV-4 has 10 - 9.995 = 0.005 left, less than a cent, and is treated as settled. Only INV-1
    // remains open.
    const QList<InvoiceRecord> open = outstandingInvoices({usd, credited, voided, invoice(4, QStringLiteral("INV-4"), 1, 10, 9.995)}, notes);
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().invoiceNo, QStringLiteral("INV-1"));
    // A rate that is not above 0 counts as 1.
    EXPECT_DOUBLE_EQ(invoiceDue(invoice(5, QStringLiteral("INV-5"), 1, 80, 0, QStringLiteral("USD"), 0), {}), 80);
}

TEST(CollectionRules, HistoryFiltersByTodayAndTheExactCashMethod)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
    // Payments 1 and 2 lie minutes apart on either side of midnight, so today means the calendar
    // day. Payment 3 differs from Cash only in case and must not pass the cash filter.
    const QList<PaymentRecord> payments = {
        payment(1, 1, 10, QDateTime(QDate(2026, 3, 5), QTime(0, 5))),
        payment(2, 1, 20, QDateTime(QDate(2026, 3, 4), QTime(23, 59)), QStringLiteral("Cash")),
        payment(3, 1, 30, now, QStringLiteral("cash")),
        payment(4, 1, 40, now, QStringLiteral("Card")),
    };
    // Dereferences the optional id directly, which holds here because the payment() helper sets
    // one.
    const auto ids = [](const QList<PaymentRecord> &kept) {
        QList<qint64> out;
        for (const auto &p : kept)
            out << *p.id;
        return out;
    };
    EXPECT_EQ(ids(history(payments, kFilterAll, now)), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(ids(history(payments, kFilterToday, now)), (QList<qint64>{1, 3, 4}));
    EXPECT_EQ(ids(history(payments, kFilterCash, now)), (QList<qint64>{1, 2}));
}

TEST(CollectionRules, PaymentsOnVoidedInvoicesAreNotCollected)
{
    InvoiceRecord voided = invoice(2, QStringLiteral("INV-2"), 1, 100, 50);
    voided.isVoided = true;
    const QList<InvoiceRecord> invoices = {invoice(1, QStringLiteral("INV-1"), 1, 100, 30), voided};
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
    const QList<PaymentRecord> payments = {payment(1, 1, 30, at), payment(2, 2, 50, at)};
    // The 50 paid on the voided invoice is left out of the total, although the payment record
    // itself is still in the list.
    EXPECT_DOUBLE_EQ(collectedTotal(payments, invoices), 30);
    EXPECT_TRUE(isOnLiveInvoice(payments[0], invoices));
    EXPECT_FALSE(isOnLiveInvoice(payments[1], invoices));
}

TEST(CollectionRules, AReprintShowsTheInvoiceBalanceAroundThatPayment)
{
    const QList<InvoiceRecord> invoices = {invoice(1, QStringLiteral("INV-1"), 1, 100, 80)};
    // The invoice of 100 has 80 paid and 20 due. The later payment of 50 took it from 70 to 20,
    // and the earlier one of 30 from 100 to 70, so a reprint must show the balance of its own time
    // and not today's.
    const QList<PaymentRecord> payments = {
        payment(7, 1, 50, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), QStringLiteral("Cash"), QStringLiteral("CR-2026-000002 • bank slip 9")),
        payment(6, 1, 30, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QStringLiteral("Cash"), QStringLiteral("CR-2026-000001")),
    };
    const QList<Customer> customers = {customer(1, QStringLiteral("Shvan"))};
    const Reprint second = reprintOf(payments[0], invoices, {}, payments, customers, {wallet(4, QStringLiteral("IQD"))});
    EXPECT_DOUBLE_EQ(second.balanceBefore, 70);
    EXPECT_DOUBLE_EQ(second.balanceAfter, 20);
    EXPECT_DOUBLE_EQ(second.amount, 50);
    EXPECT_EQ(second.receiptNumber, QStringLiteral("CR-2026-000002 • bank slip 9"));
    // The name comes from the customer list and not from the one stored on the payment.
    EXPECT_EQ(second.customer.name, QStringLiteral("Shvan"));
    // The helper sets no wallet on the payment. The matching IQD wallet in the list is not assumed
    // in its place; a dash is shown.
    EXPECT_EQ(second.walletName, QStringLiteral("—"));
    // The line is dated by the invoice, two days before this payment.
    EXPECT_EQ(second.allocation.date, invoices[0].date);
    const Reprint first = reprintOf(payments[1], invoices, {}, payments, customers, {});
    EXPECT_DOUBLE_EQ(first.balanceBefore, 100);
    EXPECT_DOUBLE_EQ(first.balanceAfter, 70);
    EXPECT_EQ(first.receiptNumber, QStringLiteral("CR-2026-000001"));
}

TEST(CollectionRules, TheReprintNumberIsCutOnlyAtABar)
{
    PaymentRecord p = payment(9, 1, 1, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // Text after a bullet belongs to the number, while text from a bar onwards is dropped and the
    // rest trimmed. A blank reference falls back to the payment id, here CR-9.
    const std::pair<const char *, const char *> cases[] = {
        {"CR-1 • note", "CR-1 • note"}, {" CR-2 | imported ", "CR-2"}, {"CR-3", "CR-3"}, {"   ", "CR-9"}, {"", "CR-9"},
    };
    for (const auto &[reference, number] : cases) {
        // The bullet takes several bytes, so these literals have to be read as UTF-8; reading them
        // as Latin-1 would garble it.
        p.reference = QString::fromUtf8(reference);
        EXPECT_EQ(reprintReceiptNumber(p), QString::fromUtf8(number)) << reference;
    }
    p.id.reset();
    p.reference.clear();
    // With neither a reference nor an id, the payment's time in milliseconds serves as the number.
    EXPECT_EQ(reprintReceiptNumber(p), QStringLiteral("CR-") + QString::number(p.date.toMSecsSinceEpoch()));
}

TEST(CollectionRules, AWholeAccountReceiptListsItsOwnPaymentsByInvoiceNumber)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(10, 0));
    PaymentRecord second = payment(2, 8, 40, at, QStringLiteral("Cash"), QStringLiteral("CR-5"));
    second.invoiceNo = QStringLiteral("INV-8");
    // The reference carries a note after the receipt number and must still match CR-5, while CR-50
    // below must not, so comparing plain prefixes would be wrong.
    PaymentRecord first = payment(3, 7, 60, at, QStringLiteral("Cash"), QStringLiteral("CR-5 • cheque 7"));
    first.invoiceNo = QStringLiteral("INV-7");
    // Another receipt whose number begins with this one's.
    PaymentRecord other = payment(4, 7, 1, at, QStringLiteral("Cash"), QStringLiteral("CR-50"));
    // The payments go in with INV-8 first and come out by invoice number. The invoice and the 100
    // passed along are not used, because matching payments were found.
    const auto lines = receiptAllocations({second, first, other}, 1, QStringLiteral("CR-5"), invoice(7, QStringLiteral("INV-7"), 1, 60, 0),
                                          100, QStringLiteral("Cash"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].document, QStringLiteral("INV-7"));
    EXPECT_DOUBLE_EQ(lines[0].amount, 60);
    EXPECT_EQ(lines[1].document, QStringLiteral("INV-8"));
    EXPECT_DOUBLE_EQ(lines[1].amount, 40);
    // Without any matching payment a single line is made from the arguments. It shows the 25 that
    // was passed and not the invoice total of 60, with the payment method as its details.
    const auto fallback = receiptAllocations({}, std::nullopt, QStringLiteral("CR-6"), invoice(7, QStringLiteral("INV-7"), 1, 60, 0), 25,
                                             QStringLiteral("Card"));
    ASSERT_EQ(fallback.size(), 1);
    EXPECT_DOUBLE_EQ(fallback[0].amount, 25);
    EXPECT_EQ(fallback[0].details, QStringLiteral("Card"));
}

// The shared starting data for the editor tests. Each test gets a fresh copy, so some replace
// `outstanding` or `wallets` before they build the model. Customer 3 has no open invoice, and two
// wallets share USD so that the choice between them can be checked. At 1310 the two USD invoices
// are worth 100 and 200.
class PaymentEditorModelTest : public ::testing::Test
{
protected:
    QList<Customer> customers = {customer(1, QStringLiteral("zana")), customer(2, QStringLiteral("Aram")), customer(3, QStringLiteral("Idle"))};
    QList<CreditNoteRecord> notes;
    QList<WalletAccount> wallets = {wallet(10, QStringLiteral("IQD")), wallet(11, QStringLiteral("USD")), wallet(12, QStringLiteral("USD"))};
    // Newest first, as the centre lists them.
    QList<InvoiceRecord> outstanding = {
        invoice(5, QStringLiteral("INV-5"), 2, 70, 0, QStringLiteral("IQD"), 1, 4),
        invoice(4, QStringLiteral("INV-4"), 1, 131000, 0, QStringLiteral("USD"), 1310, 3),
        invoice(3, QStringLiteral("INV-3"), 2, 60, 0, QStringLiteral("IQD"), 1, 2),
        invoice(2, QStringLiteral("INV-2"), 1, 262000, 0, QStringLiteral("USD"), 1310, 1),
        invoice(1, QStringLiteral("INV-1"), std::nullopt, 40, 0),
    };
};

TEST_F(PaymentEditorModelTest, StartsOnTheFirstOutstandingInvoiceWithItsCustomerAndWallet)
{
    // Without a target invoice the model takes the first in the list, INV-5, and derives the
    // customer, the amount and the IQD wallet from it.
    PaymentEditorModel model(outstanding, std::nullopt, customers, notes, wallets);
    EXPECT_EQ(model.invoice->invoiceNo, QStringLiteral("INV-5"));
    EXPECT_EQ(model.customer->name, QStringLiteral("Aram"));
    EXPECT_EQ(model.amount, QStringLiteral("70"));
    EXPECT_EQ(model.walletId, 10);
    QStringList eligible;
    for (const Customer &c : model.eligibleCustomers())
        eligible << c.name;
    // Sorted by name, the reverse of their order in `customers`. The customer without an open
    // invoice is not offered.
    EXPECT_EQ(eligible, (QStringList{QStringLiteral("Aram"), QStringLiteral("zana")}));
}

TEST_F(PaymentEditorModelTest, ChoosingACustomerTargetsTheOldestInvoiceInItsCurrency)
{
    PaymentEditorModel model(outstanding, std::nullopt, customers, notes, wallets);
    model.selectCustomer(customers[0]);
    // INV-4 comes first in the list, but INV-2 is older and is therefore the target, so the oldest
    // debt is paid first.
    EXPECT_EQ(model.invoice->invoiceNo, QStringLiteral("INV-2"));
    EXPECT_EQ(model.currency(), QStringLiteral("USD"));
    EXPECT_EQ(model.amount, QStringLiteral("200"));
    // Wallets 11 and 12 both hold USD; the first in the list is chosen.
    EXPECT_EQ(model.walletId, 11);
    QStringList listed;
    for (const InvoiceRecord &i : model.customerInvoices())
        listed << i.invoiceNo;
    EXPECT_EQ(listed, (QStringList{QStringLiteral("INV-4"), QStringLiteral("INV-2")}));
    model.setWholeAccount(true);
    // The whole account is the sum of both USD invoices, 100 + 200.
    EXPECT_EQ(model.amount, QStringLiteral("300"));
    // A customer without open invoices changes nothing.
    model.selectCustomer(customers[2]);
    // The previous customer stays selected, so the model is not left with a customer who has
    // nothing to collect.
    EXPECT_EQ(model.customer->name, QStringLiteral("zana"));
}

TEST_F(PaymentEditorModelTest, AnInvoiceWithoutCustomerIsCollectedAloneAndChecksComeInOrder)
{
    // The last invoice has no customer, and there is no account whose other invoices could be
    // collected with it. That is why the request for the whole account is ignored.
    PaymentEditorModel model(outstanding, outstanding.last(), customers, notes, wallets);
    EXPECT_FALSE(model.customer);
    EXPECT_TRUE(model.customerInvoices().isEmpty());
    model.setWholeAccount(true);
    EXPECT_FALSE(model.wholeAccount);
    EXPECT_FALSE(model.refusal());
    // Two cents above the due of 40, which is beyond the one-cent tolerance.
    model.amount = QStringLiteral("40.02");
    EXPECT_TRUE(model.refusal());
    model.amount = QStringLiteral("40");
    // The amount is valid again at this point, so the missing wallet is the only reason left for a
    // refusal.
    model.walletId.reset();
    EXPECT_EQ(model.refusal(), QStringLiteral("تکایە والێتی وەرگرتن هەڵبژێرە"));
}

// A fractional due in a currency without minor units is offered as it stands, and the offered
// figure, rounded either way, settles exactly what is owed.
TEST_F(PaymentEditorModelTest, TheOfferedDueIsAcceptedAndPaysWhatIsOwed)
{
    // `typedBack` is the base amount that the untouched offer must produce. For the USD case 7500
    // / 1310 is about 5.725 and is offered as 5.73; multiplied back that would be 7506.3, yet the
    // model must return exactly the 7500 owed.
    const struct {
        double total;
        const char *currency;
        double rate;
        const char *offered;
        double typedBack;
    } cases[] = {
        {12345.6, "IQD", 1, "12,345.6", 12345.6},
        {99.456, "IQD", 1, "99.46", 99.456},
        {99.454, "IQD", 1, "99.45", 99.454},
        {1500.6, "TOMAN", 1, "1,500.6", 1500.6},
        {7500, "USD", 1310, "5.73", 7500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offered);
        outstanding = {invoice(9, QStringLiteral("INV-9"), 1, c.total, 0, QString::fromLatin1(c.currency), c.rate)};
        wallets = {wallet(20, QString::fromLatin1(c.currency))};
        PaymentEditorModel model(outstanding, std::nullopt, customers, notes, wallets);
        EXPECT_EQ(model.amount, QString::fromLatin1(c.offered));
        EXPECT_FALSE(model.refusal());
        EXPECT_DOUBLE_EQ(model.baseAmount(), c.typedBack);
        // With a single open invoice the whole account equals that invoice, so the rounding must
        // come out the same on this path.
        model.setWholeAccount(true);
        EXPECT_EQ(model.amount, QString::fromLatin1(c.offered));
        EXPECT_DOUBLE_EQ(model.baseAmount(), c.typedBack);
    }
    // A smaller amount stays a part payment.
    PaymentEditorModel model(outstanding, std::nullopt, customers, notes, wallets);
    // `outstanding` still holds the last case, 7500 at 1310. An amount of 5 is not the offered
    // figure, so it is converted plainly: 5 * 1310 = 6550.
    model.amount = QStringLiteral("5");
    EXPECT_DOUBLE_EQ(model.baseAmount(), 6550);
}

TEST_F(PaymentEditorModelTest, WithoutAWalletInTheCurrencyNoneIsChosen)
{
    wallets = {wallet(10, QStringLiteral("IQD"))};
    // The target is INV-4, a USD invoice. The IQD wallet must not be offered or chosen as a
    // substitute, and the refusal asks for a wallet even though the amount is fine.
    PaymentEditorModel model(outstanding, outstanding[1], customers, notes, wallets);
    EXPECT_TRUE(model.walletsForInvoice().isEmpty());
    EXPECT_FALSE(model.walletId);
    EXPECT_EQ(model.refusal(), QStringLiteral("تکایە والێتی وەرگرتن هەڵبژێرە"));
}
