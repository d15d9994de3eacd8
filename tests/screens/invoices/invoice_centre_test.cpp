// The invoice centre's figures, filters, search, summaries and sheet arithmetic, without a window.

#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/invoices/invoice_centre.h"
#include "support/sale_records.h"

#include <gtest/gtest.h>

#include <optional>

using namespace invoice_centre;

namespace {

using saleRecords::creditNote;

// Sets the subtotal equal to the total, so these invoices carry no discount or tax unless a test
// changes the record afterwards. The id matters beyond identity: credit notes are matched to an
// invoice by it.
InvoiceRecord invoiceOf(qint64 id, double total, double paid, bool voided = false)
{
    InvoiceRecord invoice = saleRecords::invoice(id, total, paid);
    invoice.subtotal = total;
    invoice.isVoided = voided;
    return invoice;
}

} // namespace

TEST(InvoiceFiguresTest, DueNetAndCollectedFollowTheCreditNotes)
{
    // Each credit is an amount and whether it reduces the customer's balance. That flag decides if
    // the note lowers the due; the net goes down by the note either way.
    struct Case
    {
        const char *name;
        double total, paid;
        QList<std::pair<double, bool>> credits;
        double due, net, collected;
        bool hasDue, credited;
    };
    // With total 100, paid 50 and a credit of 30, the net is 70 in both credit rows, but the due
    // is 100 - 50 - 30 = 20 when the note reduces the balance and 50 when it does not. In the
    // overpaid row 100 was paid against a net of 60, so the collected part is capped at 60 and the
    // due stops at 0 instead of going to -40.
    const Case cases[] = {
        {"unpaid", 100, 0, {}, 100, 100, 0, true, false},
        {"paid in full", 100, 100, {}, 0, 100, 100, false, false},
        {"exactly 0.01 left has no due", 100, 99.99, {}, 0.01, 100, 99.99, false, false},
        {"balance credit lowers the due", 100, 50, {{30, true}}, 20, 70, 50, true, true},
        {"credit not reducing the balance keeps the due", 100, 50, {{30, false}}, 50, 70, 50, true, true},
        {"overpaid after a balance credit counts total minus credit", 100, 100, {{40, true}}, 0, 60, 60, false, true},
        {"two notes add up", 100, 0, {{10, true}, {15, false}}, 90, 75, 0, true, true},
    };
    for (const Case &c : cases) {
        QList<CreditNoteRecord> notes;
        for (const auto &[amount, reduce] : c.credits)
            notes.append(creditNote(1, amount, reduce));
        notes.append(creditNote(2, 999, true)); // another invoice's note never counts
        const CreditIndex index(notes);
        const InvoiceRecord invoice = invoiceOf(1, c.total, c.paid);
        const InvoiceFigures f = InvoiceFigures::of(invoice, index.sumsFor(invoice));
        // A tolerance is needed because 100 - 99.99 is not exactly 0.01 in binary floating point.
        // The flags below are compared exactly, so that same row also checks that a remainder of a
        // hair over 0.01 still counts as nothing due.
        EXPECT_NEAR(f.due, c.due, 1e-9) << c.name;
        EXPECT_NEAR(f.net, c.net, 1e-9) << c.name;
        EXPECT_NEAR(f.collectedPart, c.collected, 1e-9) << c.name;
        EXPECT_EQ(f.hasDue, c.hasDue) << c.name;
        EXPECT_EQ(f.creditedFlag, c.credited) << c.name;
    }
}

TEST(InvoiceFilterTest, EachFilterPassesItsInvoices)
{
    // A default set of figures has no due and no credit notes, so it serves as the settled
    // invoice. The other two change a single flag, which keeps each row of the table about one
    // condition.
    InvoiceFigures paid;
    InvoiceFigures due;
    due.hasDue = true;
    InvoiceFigures returned;
    returned.hasCreditNotes = true;
    struct Case
    {
        InvoiceFilter filter;
        bool voided;
        const InvoiceFigures *figures;
        bool passes;
    };
    // Voiding is passed apart from the figures and outranks them: the all, due and returned
    // filters turn a voided invoice away even when its figures would fit. The voided filter looks
    // the other way round and accepts a voided invoice that still has a due.
    const Case cases[] = {
        {InvoiceFilter::all, false, &paid, true},      {InvoiceFilter::all, true, &paid, false},
        {InvoiceFilter::paid, false, &paid, true},     {InvoiceFilter::paid, false, &due, false},
        {InvoiceFilter::due, false, &due, true},       {InvoiceFilter::due, true, &due, false},
        {InvoiceFilter::returned, false, &returned, true}, {InvoiceFilter::returned, false, &paid, false},
        {InvoiceFilter::returned, true, &returned, false}, {InvoiceFilter::voided, true, &due, true},
        {InvoiceFilter::voided, false, &paid, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(passesFilter(c.filter, c.voided, *c.figures), c.passes)
            << filterEntry(c.filter).label.toStdString() << " voided=" << c.voided;
    EXPECT_EQ(filterTable().size(), 5);
    EXPECT_EQ(filterEntry(InvoiceFilter::all).label, QStringLiteral("هەموو"));
    // The sheet offers four of the five filters and in its own order: returned is absent, and
    // voided comes second. A filter added to the table therefore does not reach the sheet unless
    // this order is extended too.
    EXPECT_EQ(filterSheetOrder(),
              (QList<InvoiceFilter>{InvoiceFilter::all, InvoiceFilter::voided, InvoiceFilter::paid, InvoiceFilter::due}));
}

TEST(InvoiceListIndexTest, SearchMatchesNumberCustomerOrMethod)
{
    QList<InvoiceRecord> invoices;
    // The ids run 3, 2, 1 while the rows run 0, 1, 2, so an answer that returned ids instead of
    // positions in the rebuilt list would fail here.
    InvoiceRecord a = invoiceOf(3, 100, 100);
    a.customerName = QStringLiteral("Shwan Ali");
    a.paymentMethod = QStringLiteral("Cash");
    InvoiceRecord b = invoiceOf(2, 100, 0);
    b.customerName = QStringLiteral("Dara");
    b.paymentMethod = QStringLiteral("Card");
    InvoiceRecord c = invoiceOf(1, 50, 50, true);
    c.paymentMethod = QStringLiteral("Cash");
    invoices << a << b << c;
    InvoiceListIndex index;
    // The note belongs to the second invoice and does not reduce its balance, so row 1 is both due
    // and returned and must show up under either filter.
    index.rebuild(invoices, {creditNote(2, 10, false)});

    struct Case
    {
        InvoiceFilter filter;
        QString query;
        QList<int> rows;
    };
    // Queries are trimmed and matched without regard to case, and a query of blanks counts as no
    // query. The filter is applied together with the text: "cash" finds row 0 under all and row 2
    // under voided, though both invoices were paid that way.
    const Case cases[] = {
        {InvoiceFilter::all, QString(), {0, 1}},
        {InvoiceFilter::all, QStringLiteral("   "), {0, 1}},
        {InvoiceFilter::all, QStringLiteral("  SHWAN "), {0}},
        {InvoiceFilter::all, QStringLiteral("cash"), {0}},
        {InvoiceFilter::voided, QStringLiteral("cash"), {2}},
        // Nothing received on the card invoice: it reads, and is found, as on credit.
        {InvoiceFilter::all, QStringLiteral("credit"), {1}},
        {InvoiceFilter::all, QStringLiteral("card"), {}},
        {InvoiceFilter::all, QStringLiteral("inv-2"), {1}},
        {InvoiceFilter::due, QString(), {1}},
        {InvoiceFilter::paid, QString(), {0}},
        {InvoiceFilter::returned, QString(), {1}},
        {InvoiceFilter::all, QStringLiteral("nobody"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(index.shownRows(c.filter, c.query), c.rows) << c.query.toStdString();
}

// Typed a character at a time, deleted back, the filter changed between keystrokes and the list
// rebuilt with other invoices: every answer is the one a look at every invoice gives.
TEST(InvoiceListIndexTest, TypingOnNarrowsToTheSameRowsAsAFullLook)
{
    // Rows 0, 3, 6 and 9 are unpaid, row 7 is voided and the six names come round twice, so the
    // filters and the queries each cut the list differently. Arabic script, digits and an empty
    // name are among the names.
    QList<InvoiceRecord> invoices;
    const char *names[] = {"ئاراس محەمەد", "سارا أحمد", "Shwan Ali", "Shwana", "0750 123 4567", ""};
    for (int i = 0; i < 12; ++i) {
        InvoiceRecord invoice = invoiceOf(i + 1, 100, i % 3 == 0 ? 0 : 100, i == 7);
        invoice.customerName = QString::fromUtf8(names[i % 6]);
        invoice.paymentMethod = i % 2 ? QStringLiteral("Cash") : QStringLiteral("Credit");
        invoices << invoice;
    }
    InvoiceListIndex index;
    index.rebuild(invoices, {creditNote(3, 10, true)});
    // The reference answer tests every row from scratch with the same filter and match functions.
    // It carries nothing over from one query to the next, so a difference from shownRows points at
    // rows wrongly kept or lost between keystrokes.
    const auto fullLook = [](const InvoiceListIndex &list, InvoiceFilter filter, const QString &typed) {
        QList<int> rows;
        for (int i = 0; i < list.size(); ++i)
            if (passesFilter(filter, list.invoice(i).isVoided, list.figures(i))
                && matchesQuery(list.invoice(i), normalizedQuery(typed)))
                rows.append(i);
        return rows;
    };
    // The order of the steps is the test, since one index answers them in turn. Going from "shwan"
    // to "shwana" may narrow the previous rows, but going back, changing the filter or typing
    // something unrelated has to bring back rows that the previous answer had dropped.
    const std::pair<InvoiceFilter, const char *> steps[] = {
        {InvoiceFilter::all, "s"},       {InvoiceFilter::all, "sh"},      {InvoiceFilter::all, "shwan"},
        {InvoiceFilter::all, "shwana"},  {InvoiceFilter::all, "shwan"},   {InvoiceFilter::due, "shwan"},
        {InvoiceFilter::due, "shwan "},  {InvoiceFilter::all, "ئا"},      {InvoiceFilter::all, "ئاراس"},
        {InvoiceFilter::all, "أحمد"},    {InvoiceFilter::all, "0750"},    {InvoiceFilter::all, "0750 123"},
        {InvoiceFilter::all, "inv-1"},   {InvoiceFilter::all, "inv-10"},  {InvoiceFilter::all, "inv-1"},
        {InvoiceFilter::paid, "cash"},   {InvoiceFilter::paid, "cashx"},  {InvoiceFilter::all, ""},
        {InvoiceFilter::returned, ""},   {InvoiceFilter::voided, "c"},    {InvoiceFilter::all, "CR"},
    };
    for (const auto &[filter, typed] : steps) {
        const QString text = QString::fromUtf8(typed);
        EXPECT_EQ(index.shownRows(filter, text), fullLook(index, filter, text)) << typed;
    }
    // A rebuild forgets the last answer.
    index.shownRows(InvoiceFilter::all, QStringLiteral("shwan"));
    // Row 0 had an Arabic-script name and was not among the rows found for "shwan". The new query
    // only extends that text, so if the old answer outlived the rebuild, row 0 would be missing
    // from the result.
    invoices[0].customerName = QStringLiteral("Shwan Dara");
    index.rebuild(invoices, {});
    EXPECT_EQ(index.shownRows(InvoiceFilter::all, QStringLiteral("shwan d")), QList<int>{0});
}

TEST(InvoiceListIndexTest, SummaryCountsVoidedInvoicesOnlyInTheCount)
{
    // With no invoices the net sales are 0, and the ratio has to come out as 0 instead of a
    // division by zero.
    InvoiceListIndex empty;
    empty.rebuild({}, {});
    EXPECT_EQ(empty.summary().count, 0);
    EXPECT_EQ(empty.summary().ratio(), 0);
    EXPECT_EQ(empty.summary().percent(), 0);

    InvoiceListIndex index;
    // The third invoice is voided and large on purpose: its 1,000 would stand out in the sums, yet
    // it appears only in the count of 3. The first one nets 200 - 50 = 150, and the percentage is
    // 150 collected of 250 net, or 60.
    index.rebuild({invoiceOf(1, 200, 50), invoiceOf(2, 100, 100), invoiceOf(3, 1000, 1000, true)},
                  {creditNote(1, 50, false)});
    const InvoiceSummary &s = index.summary();
    EXPECT_EQ(s.count, 3);
    EXPECT_DOUBLE_EQ(s.netSales, 250);   // 150 + 100
    EXPECT_DOUBLE_EQ(s.collected, 150);  // 50 + 100
    EXPECT_DOUBLE_EQ(s.outstanding, 150); // the credit does not reduce the balance
    EXPECT_EQ(s.percent(), 60);
}

TEST(InvoiceCurrencyViewTest, TomanNeedsARate)
{
    // Only the toman choice depends on the rate here: 0 refuses it and 60000 allows it, while the
    // dollar is accepted even at 0. A currency that cannot be used as a view, such as EUR below,
    // falls back to the language's own, IQD for "ku".
    EXPECT_FALSE(canChooseDisplayCurrency(QStringLiteral("TOMAN"), 0));
    EXPECT_TRUE(canChooseDisplayCurrency(QStringLiteral("TOMAN"), 60000));
    EXPECT_TRUE(canChooseDisplayCurrency(QStringLiteral("USD"), 0));
    EXPECT_EQ(currencyView(QStringLiteral("ku"), QStringLiteral("USD"), 0, 1310), QStringLiteral("USD"));
    EXPECT_EQ(currencyView(QStringLiteral("ku"), QStringLiteral("EUR"), 0, 1310), QStringLiteral("IQD"));
}

TEST(InvoiceCardTest, BadgeStatusAndFooterFollowTheInvoice)
{
    // The expected status texts are the "ku" ones and the language is shared by the whole process,
    // so the test sets it itself and does not depend on which test ran before.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    struct Case
    {
        const char *name;
        InvoiceRecord invoice;
        QList<CreditNoteRecord> notes;
        CardBadge badge;
        QColor accent;
        QString status;
    };
    // The badge follows an order of precedence. The voided invoice has 100 unpaid yet is not shown
    // as due, and the credited one is fully paid yet gets the refund badge, while its status text
    // still says it is paid in full. Swapping the checks in presentCard would break one of these
    // two rows.
    const Case cases[] = {
        {"voided", invoiceOf(1, 100, 0, true), {}, CardBadge::voided, kRed, QStringLiteral("ڕەشکراوەتەوە")},
        {"credited", invoiceOf(1, 100, 100), {creditNote(1, 20, true)}, CardBadge::refund, kOrange, QStringLiteral("تەواو پارەدراوە")},
        {"due", invoiceOf(1, 100, 40), {}, CardBadge::due, kRed, QStringLiteral("ماوە: 60")},
        {"paid", invoiceOf(1, 100, 100), {}, CardBadge::paid, kGold, QStringLiteral("تەواو پارەدراوە")},
    };
    for (const Case &c : cases) {
        const CreditIndex index(c.notes);
        const CardPresentation card = presentCard(c.invoice, InvoiceFigures::of(c.invoice, index.sumsFor(c.invoice)));
        EXPECT_EQ(card.badge, c.badge) << c.name;
        EXPECT_EQ(card.accent, c.accent) << c.name;
        // The invisible direction marks are stripped before comparing, since they would otherwise
        // sit between the words and the amount. Comparing the start alone leaves room for text
        // after the amount.
        EXPECT_TRUE(format::withoutIsolates(card.statusText).startsWith(c.status)) << c.name << " " << card.statusText.toStdString();
    }
    const InvoiceRecord credited = invoiceOf(1, 100, 100);
    const CreditIndex index({creditNote(1, 20, true)});
    const CardPresentation card = presentCard(credited, InvoiceFigures::of(credited, index.sumsFor(credited)));
    EXPECT_DOUBLE_EQ(card.amount, 80) << "net is shown once credited";
    EXPECT_TRUE(format::withoutIsolates(card.footerText).startsWith(QStringLiteral("پسوولەی گەڕاندنەوە: 20")));
}

TEST(InvoiceAuditTest, EffectTextsAndActor)
{
    // An effect of 0.00005 in either direction is treated as zero, so it reads "0" without a sign.
    // Larger values get an explicit plus or minus, with thousands grouped.
    const std::pair<double, const char *> cases[] = {
        {0.00005, "0"}, {-0.00005, "0"}, {0, "0"}, {1500, "+1,500"}, {-1500, "-1,500"}, {2.5, "+2.5"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(auditEffectText(value), QString::fromUtf8(text)) << value;
    AdminActionLogRecord entry;
    // An actor of blanks is treated like a missing one and replaced by "Manager", so an audit row
    // still names somebody.
    entry.actor = QStringLiteral("   ");
    EXPECT_EQ(auditActor(entry), QStringLiteral("Manager"));
    entry.actor = QStringLiteral("Aram");
    EXPECT_EQ(auditActor(entry), QStringLiteral("Aram"));
    EXPECT_EQ(auditKind(QStringLiteral("delete")).title, QStringLiteral("سڕینەوەی هەمیشەیی"));
    EXPECT_EQ(auditKind(QStringLiteral("void")).title, QStringLiteral("ڕەشکردنەوەی وەسڵ"));
    EXPECT_EQ(auditKind(QStringLiteral("restore")).title, QStringLiteral("گەڕاندنەوەی وەسڵ"));
}

TEST(TypedNumberTest, CommasAreDroppedAndLettersReadAsZero)
{
    // The comma is a thousands separator that is simply removed: "1,250" is 1250, not 1.25. Text
    // that is no number reads as 0 here, and a minus sign is kept, so range checks are left to the
    // callers.
    const std::pair<const char *, double> cases[] = {
        {"1,250", 1250}, {" 1,000 ", 1000}, {"abc", 0}, {"", 0}, {"2.5", 2.5}, {"-3", -3},
    };
    for (const auto &[typed, value] : cases)
        EXPECT_DOUBLE_EQ(readTypedNumber(QString::fromUtf8(typed)), value) << typed;
    // The parsing variant keeps the difference that readTypedNumber drops: "x" gives an empty
    // result here, not 0.
    EXPECT_FALSE(parseTypedNumber(QStringLiteral("x")).has_value());
}

TEST(QuickPaymentTest, AmountsStartAndAreCheckedInTheInvoiceCurrency)
{
    // The due is held in dinars while the amount is typed in the invoice's currency: 1,310 dinars
    // at a rate of 1,310 is offered as "1".
    InvoiceRecord usd = invoiceOf(1, 1310, 0);
    usd.currency = QStringLiteral("USD");
    usd.exchangeRate = 1310;
    InvoiceFigures f = InvoiceFigures::of(usd, {});
    const QuickPaymentStart start = quickPaymentStart(usd, f);
    EXPECT_EQ(start.amountText, QStringLiteral("1"));
    // At 1,310 the typed 1.01 is 1,323.10 dinars, more than the due, and is refused. The last
    // argument tells whether a wallet is chosen; without one even a correct amount is refused, as
    // is an amount of 0.
    EXPECT_FALSE(acceptedPaymentBase(usd, QStringLiteral("1.01"), f.due, true));
    EXPECT_DOUBLE_EQ(*acceptedPaymentBase(usd, QStringLiteral("1"), f.due, true), 1310);
    EXPECT_FALSE(acceptedPaymentBase(usd, QStringLiteral("1"), f.due, false)) << "no wallet";
    EXPECT_FALSE(acceptedPaymentBase(usd, QStringLiteral("0"), f.due, true));

    InvoiceRecord toman = invoiceOf(2, 1000, 0);
    toman.currency = QStringLiteral("TOMAN");
    // The rate is dinars per unit, so a cheap currency has one below 1: 1,000 / 0.02 = 50,000
    // toman. The offered text contains a comma and must be accepted back exactly as offered.
    toman.exchangeRate = 0.02;
    f = InvoiceFigures::of(toman, {});
    EXPECT_EQ(quickPaymentStart(toman, f).amountText, QStringLiteral("50,000"));
    EXPECT_NEAR(*acceptedPaymentBase(toman, QStringLiteral("50,000"), f.due, true), 1000, 1e-9);
}

// A dinar due on a dollar invoice at 1,310 is offered rounded to cents: the offered amount settles
// the due exactly, rounded up or down; any other amount is what it is in dinars.
TEST(QuickPaymentTest, TheDueAsOfferedSettlesTheInvoice)
{
    // An empty base means the amount is refused. 5.73 dollars is 7,506.30 dinars, 6.30 above the
    // due, and is accepted only because it equals the offer; 5.74 is 7,519.40 and gets no such
    // allowance. The match is on the amount, not on the text, so "5.730" settles the invoice as
    // well.
    const struct {
        double due;
        const char *offered;
        const char *typed;
        std::optional<double> base;
    } cases[] = {
        {7500, "5.73", "5.73", 7500},  // 5.7252: up, 7,506.30 in dinars
        {7495, "5.72", "5.72", 7495},  // 5.7214: down, 7,493.20 in dinars
        {7500, "5.73", "5.730", 7500}, // the same amount typed otherwise
        {7500, "5.73", "5.72", 5.72 * 1310},
        {7500, "5.73", "5.74", std::nullopt},
        {7500, "5.73", "5.7", 5.7 * 1310},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        InvoiceRecord usd = invoiceOf(1, c.due, 0);
        usd.currency = QStringLiteral("USD");
        usd.exchangeRate = 1310;
        const InvoiceFigures f = InvoiceFigures::of(usd, {});
        EXPECT_EQ(quickPaymentStart(usd, f).amountText, QString::fromLatin1(c.offered));
        const std::optional<double> base = acceptedPaymentBase(usd, QString::fromLatin1(c.typed), f.due, true);
        ASSERT_EQ(base.has_value(), c.base.has_value());
        if (base)
            EXPECT_NEAR(*base, *c.base, 1e-9);
    }
}

TEST(ReturnLinesTest, ReturnableQuantitiesAndSelection)
{
    // Product 7 has nothing credited yet. Product 8 was sold once and credited once, which leaves
    // 1 - 1 = 0, and the third line's product has no id, so there is nothing a credit note could
    // refer to.
    Product a;
    a.id = 7;
    a.name = QStringLiteral("Cable");
    Product unsaved;
    SaleItem lineA;
    lineA.product = a;
    lineA.qty = 2.5;
    lineA.unitPrice = 100;
    SaleItem lineB = lineA;
    lineB.product.id = 8;
    lineB.qty = 1;
    SaleItem lineC = lineA;
    lineC.product = unsaved;
    QList<ReturnLine> lines = buildReturnLines({lineA, lineB, lineC}, {{8, 1.0}});
    ASSERT_EQ(lines.size(), 1) << "a fully credited line and an unsaved product are left out";
    EXPECT_DOUBLE_EQ(lines[0].returnable, 2.5);

    // The clamp holds a quantity between 0 and what can still be returned. The field text shows
    // two decimals only for a fraction and stays empty for 0, so an untouched line does not read
    // as a typed zero.
    EXPECT_DOUBLE_EQ(clampReturnQuantity(3, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(clampReturnQuantity(-1, 2.5), 0);
    EXPECT_EQ(quantityFieldText(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(quantityFieldText(2), QStringLiteral("2"));
    EXPECT_EQ(quantityFieldText(0), QString());

    // A quantity this small counts as nothing in both the selection and the list of items. The two
    // must agree, or the sheet could count a line that is then not sent.
    lines[0].chosen = 0.00005;
    EXPECT_EQ(selectionOf(lines).lines, 0);
    EXPECT_TRUE(creditItemsOf(lines).isEmpty()) << "0.00005 is not sent";
    lines[0].chosen = 2;
    const ReturnSelection selection = selectionOf(lines);
    EXPECT_EQ(selection.lines, 1);
    EXPECT_DOUBLE_EQ(selection.gross, 200);
    const QList<CreditNoteItem> items = creditItemsOf(lines);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].productId, 7);
    EXPECT_EQ(items[0].unitLabel, QStringLiteral("دانە"));
}

TEST(ReturnLinesTest, ImpactBoxPredictsTheInvoiceAndTheDebt)
{
    InvoiceRecord invoice = invoiceOf(1, 100, 30);
    invoice.exchangeRate = 0; // shown at rate 1
    // The invoice has 100 total and 30 paid, so 70 is open. A credit of 80 leaves an invoice of 20
    // and would push the debt to -10, which is held at 0.
    CreditImpact on = creditImpact(invoice, 80, true);
    EXPECT_DOUBLE_EQ(on.credit, 80);
    EXPECT_DOUBLE_EQ(on.invoiceAfter, 20);
    EXPECT_DOUBLE_EQ(on.open, 70);
    EXPECT_DOUBLE_EQ(on.customerDebt, 0) << "never below 0";
    // Without the balance reduction the same credit leaves the debt at the open 70.
    CreditImpact off = creditImpact(invoice, 80, false);
    EXPECT_DOUBLE_EQ(off.customerDebt, 70);
    EXPECT_DOUBLE_EQ(creditImpact(invoice, 500, true).credit, 100) << "at most the invoice total";
}

TEST(EditTotalsTest, DiscountAndTaxAreClamped)
{
    Product p;
    p.id = 1;
    SaleItem line;
    line.product = p;
    line.qty = 2;
    line.unitPrice = 50;
    const InvoiceRecord invoice = invoiceOf(1, 100, 0);
    struct Case
    {
        const char *discount, *tax;
        double total;
    };
    // The line is 2 x 50 = 100. A discount of 500 is cut to the subtotal, giving 0. Tax is cut to
    // 100 percent and taken after the discount, so 10 and 150 give 90 + 90 = 180. "1,0" loses its
    // comma and is 10, which gives 90 + 9 = 99.
    const Case cases[] = {
        {"0", "0", 100}, {"500", "10", 0}, {"10", "150", 180}, {"10", "abc", 90}, {"1,0", "10", 99},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(editTotals({line}, QString::fromUtf8(c.discount), QString::fromUtf8(c.tax), invoice).total, c.total, 1e-9)
            << c.discount << " / " << c.tax;

    // The stored invoice has a tax amount, not a percentage, so the percentage is worked back from
    // the discounted base: 9 / (100 - 10) is 10 percent. An invoice of 0 has no base to divide by
    // and starts at "0.00".
    InvoiceRecord taxed = invoiceOf(1, 99, 0);
    taxed.subtotal = 100;
    taxed.discount = 10;
    taxed.tax = 9;
    EXPECT_EQ(initialTaxPercentText(taxed), QStringLiteral("10.00"));
    EXPECT_EQ(initialTaxPercentText(invoiceOf(1, 0, 0)), QStringLiteral("0.00"));

    // The new total is 100. It may equal the paid amount but not fall below it, so 100.01 paid
    // blocks the save. An edit without lines is blocked too, and so is one with the flag set, even
    // though its figures are fine.
    const EditTotals low = editTotals({line}, QStringLiteral("0"), QStringLiteral("0"), invoice);
    EXPECT_TRUE(canSaveEdit({line}, false, low, 100));
    EXPECT_FALSE(canSaveEdit({line}, false, low, 100.01)) << "below the paid amount";
    EXPECT_TRUE(totalBelowPaid(low, 100.01));
    EXPECT_FALSE(canSaveEdit({}, false, low, 0));
    EXPECT_FALSE(canSaveEdit({line}, true, low, 0));
}

TEST(EditTotalsTest, PickingAProductAlreadyOnTheInvoiceAddsOne)
{
    // Picked lines are matched by product id. The first pick adds a line of quantity 1 at the sale
    // price with a unit factor of 1; picking the same product again raises that line's quantity
    // and keeps its place in the list.
    Product p;
    p.id = 4;
    p.salePrice = 12;
    Product q;
    q.id = 5;
    q.salePrice = 7;
    QList<SaleItem> lines;
    addPickedProduct(lines, p);
    addPickedProduct(lines, q);
    addPickedProduct(lines, p);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].qty, 2);
    EXPECT_DOUBLE_EQ(lines[1].unitPrice, 7);
    EXPECT_DOUBLE_EQ(lines[1].unitFactor, 1);
}

TEST(AdminSheetRulesTest, VoidAndDeleteButtons)
{
    // A void needs a reason that is not blank, the tick, and the first flag unset; each of these
    // three lines breaks one of the conditions and the fourth meets them all.
    EXPECT_FALSE(canVoid(false, true, QStringLiteral("   ")));
    EXPECT_FALSE(canVoid(false, false, QStringLiteral("wrong")));
    EXPECT_FALSE(canVoid(true, true, QStringLiteral("wrong")));
    EXPECT_TRUE(canVoid(false, true, QStringLiteral("x")));
    const QString number = QStringLiteral("INV-2026-000001");
    // The typed number is trimmed before it is compared but must match letter for letter, so the
    // lower-case form does not unlock the button. The reason must not be blank here either.
    EXPECT_TRUE(canDelete(false, QStringLiteral("dup"), QStringLiteral("  INV-2026-000001 "), number));
    EXPECT_FALSE(canDelete(false, QStringLiteral("dup"), QStringLiteral("inv-2026-000001"), number));
    EXPECT_FALSE(canDelete(false, QStringLiteral(" "), number, number));
    EXPECT_FALSE(canDelete(true, QStringLiteral("dup"), number, number));
    EXPECT_EQ(actorName(QStringLiteral("  ")), QStringLiteral("Manager"));
    EXPECT_EQ(actorName(QStringLiteral(" Aram ")), QStringLiteral("Aram"));
}
