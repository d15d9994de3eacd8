/*
 * Checks a party's account statement at two levels: the free functions of party_statement, fed
 * with literal rows and words, and the screen widget built over an AppState on a test database.
 * The screen tests write their records through db(), reload the state, set its language and only
 * then construct the screen, and they keep to that order. They judge the result by the entries the
 * screen returns and by child widgets looked up by object name, so those names are part of what is
 * tested. Language packs and the application's layout direction are shared by the whole process,
 * so the tests that change them put them back at their end.
 */
#include "screens/suppliers/party_account_statement_screen.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"
#include "services/database/records_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QSet>

namespace {

// Only the day varies in the date, so the day numbers alone put the rows in time order; fields not
// set here keep their defaults.
StatementRow row(const QString &currency, double debit, double credit, int day)
{
    StatementRow r;
    r.date = QDateTime(QDate(2026, 1, day), QTime(9, 0));
    r.currency = currency;
    r.debit = debit;
    r.credit = credit;
    return r;
}

QStringList titles(const QList<PartyStatementEntry> &entries)
{
    QStringList result;
    for (const PartyStatementEntry &entry : entries)
        result << entry.title;
    return result;
}

} // namespace

TEST(PartyStatementBalances, EachCurrencyRunsItsOwnBalanceAndCardsAreInTextOrder)
{
    // The currencies are interleaved on purpose. USD runs 300, 500, 200, 100 while IQD runs 1000,
    // 750, so a single balance shared by both would already fail at the second row, with 1300
    // instead of 1000.
    const auto entries = party_statement::withRunningBalances(
        {row(QStringLiteral("USD"), 300, 0, 1), row(QStringLiteral("IQD"), 1000, 0, 2),
         row(QStringLiteral("USD"), 200, 0, 3), row(QStringLiteral("USD"), 0, 300, 4),
         row(QStringLiteral("IQD"), 0, 250, 5), row(QStringLiteral("USD"), 0, 100, 6)});
    const double balances[] = {300, 1000, 500, 200, 750, 100};
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_DOUBLE_EQ(entries[i].balance, balances[i]) << i;

    // IQD comes first although the first row is USD: the totals are ordered by currency code, not
    // by first appearance. For USD the debits are 300 + 200 = 500 and the credits 300 + 100 = 400,
    // and the closing 100 equals the balance of its last row.
    const auto totals = party_statement::totals(entries);
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].currency, QStringLiteral("IQD"));
    EXPECT_EQ(totals[1].currency, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(totals[1].debit, 500);
    EXPECT_DOUBLE_EQ(totals[1].credit, 400);
    EXPECT_DOUBLE_EQ(totals[1].closing, 100);
}

TEST(PartyStatementTitles, RowTitlesFollowTheLanguage)
{
    // The kind is the English wording that serves as the lookup key, whatever language is shown. "
    // TR " checks that spaces and letter case around a language code make no difference.
    const struct
    {
        const char *language, *kind, *shown;
    } cases[] = {
        {"en", "Payment received", "Receipt voucher"},
        {" TR ", "Supplier payment", "Ödeme makbuzu"},
        {"tr", "Opening balance", "Açılış bakiyesi"},
        {"tr", "Credit note", "İade / alacak dekontu"},
        {"fa", "Balance before system start, customer", "مانده قبل از شروع سیستم"},
        {"ku", "Balance before system start, supplier", "قەرزی پێش دەستپێکردنی سیستەم"},
        {"ar", "Purchase invoice", "فاتورة شراء"},
        // A language without its own column reads Kurdish; a kind the table lacks reads as it is.
        {"de", "Sales invoice", "وەسڵی فرۆشتن"},
        {"tr", "Adjustment row", "Adjustment row"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(party_statement::rowTitle(QString::fromUtf8(c.language), QString::fromUtf8(c.kind)),
                  QString::fromUtf8(c.shown))
            << c.language << " " << c.kind;
}

// The page's own texts: each of the five languages its literal; a language pack reads the Kurdish
// text in its own words, as the page's other texts do.
TEST(PartyStatementTitles, APackLanguageReadsThePagesTextsInItsOwnWords)
{
    ZeltoLanguagePack german;
    german.code = QStringLiteral("de");
    german.direction = QStringLiteral("ltr");
    german.names.set(QStringLiteral("en"), QStringLiteral("German"));
    // The key of a pack's translation is the Kurdish text itself, so it must match, letter for
    // letter, the Kurdish argument given to pick() below.
    german.translations.set(QStringLiteral("کشف حسابی کڕیار"), QStringLiteral("Kundenkontoauszug"));
    ZeltoLanguagePackRegistry::registerPack(german);
    const std::pair<const char *, const char *> cases[] = {
        {"ku", "کشف حسابی کڕیار"}, {"ar", "كشف حساب العميل"}, {" EN ", "Customer statement"}, {"tr", "Müşteri ekstresi"},
        {"fa", "صورتحساب مشتری"},  {"de", "Kundenkontoauszug"},
    };
    // After the language, pick() takes its texts in the order Kurdish, Arabic, Persian, English,
    // Turkish. These are EXPECT checks, which do not leave the test on a failure, so the
    // unregister after the loop is still reached.
    for (const auto &[language, shown] : cases)
        EXPECT_EQ(party_statement::pick(QString::fromLatin1(language), QStringLiteral("کشف حسابی کڕیار"),
                                        QStringLiteral("كشف حساب العميل"), QStringLiteral("صورتحساب مشتری"),
                                        QStringLiteral("Customer statement"), QStringLiteral("Müşteri ekstresi")),
                  QString::fromUtf8(shown))
            << language;
    ZeltoLanguagePackRegistry::unregister(QStringLiteral("de"));
}

class PartyStatementScreenTest : public RecordsTest
{
protected:
    // The database is renewed first because the state is built on what db() returns.
    void SetUp() override
    {
        freshDatabase();
        state = std::make_unique<AppState>(db());
    }
    void reload()
    {
        state->reload();
        // Set after the reload, so the English titles the tests expect hold whatever language the
        // reload leaves in the state.
        state->appLanguage = QStringLiteral("en");
    }

    // Screens receive this state by reference and are locals of the test bodies, so they are gone
    // before the fixture releases it.
    std::unique_ptr<AppState> state;
};

// A sale's own receipt is stored as a payment row, so it shows as a receipt voucher.
TEST_F(PartyStatementScreenTest, ACustomerSeesSalesReceiptsAndOnlyReducingCreditNotes)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 100, 1, 10);
    const Customer dara = addCustomer(QStringLiteral("Dara"));
    const qint64 first = db().createInvoice(sale({line(pen, 10, 10)}, 40, QStringLiteral("Cash"), dara));
    db().recordPayment(30, QDateTime(QDate(2026, 3, 6), QTime(9, 0)), invoice(first), QStringLiteral("Cash"), cashIqd());
    // This invoice is voided straight away, so neither it nor its amount may appear among the
    // expected rows.
    const qint64 voided = db().createInvoice(sale({line(pen, 1, 10)}, 0, QStringLiteral("Cash"), dara));
    db().adminVoidInvoice(voided, QStringLiteral("mistake"), {});
    CreditNoteItem back = CreditNoteItem::fromSaleItem(line(pen, 1, 10));
    back.productId = pen.id;
    // Both notes return the same single pen for 10 and differ only in their reason and last
    // argument; the expected titles have room for just one of them.
    db().createCreditNote(invoice(first), {back}, {}, QStringLiteral("damaged"), true);
    db().createCreditNote(invoice(first), {back}, {}, QStringLiteral("goodwill"), false);
    reload();

    PartyVizivorOtatementScreen screen(dara, std::nullopt, *state);
    const auto entries = screen._entries();
    // The payment of 30 is recorded before the credit notes yet expected after the note, so the
    // rows do not follow the order of recording. The balance runs 100, 60, 50, 20.
    EXPECT_EQ(titles(entries), (QStringList{QStringLiteral("Sales invoice"), QStringLiteral("Receipt voucher"),
                                            QStringLiteral("Credit note"), QStringLiteral("Receipt voucher")}));
    EXPECT_DOUBLE_EQ(entries[1].credit, 40);
    EXPECT_DOUBLE_EQ(entries.last().balance, 100 - 40 - 10 - 30);
    auto *closing = screen.findChild<QLabel *>(QStringLiteral("statementClosing"));
    ASSERT_NE(closing, nullptr);
    EXPECT_TRUE(closing->text().contains(QStringLiteral("20")));
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("statementCount"))->text(), QStringLiteral("4"));
}

// The balance cards stand side by side as far as the page's width goes, at whatever width it is
// shown at after it was made.
TEST_F(PartyStatementScreenTest, TheBalanceCardsWrapByTheWidthThePageIsShownAt)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 100, 1, 10);
    // Wrapping needs more than one card, so Dara gets USD figures beside the sale; the count of
    // two is asserted before any width is tried.
    const Customer dara = addCustomer(QStringLiteral("Dara"), 0, 50, 30, QStringLiteral("USD"));
    db().createInvoice(sale({line(pen, 2, 10)}, 0, QStringLiteral("Cash"), dara));
    reload();
    PartyVizivorOtatementScreen screen(dara, std::nullopt, *state);
    // Counts rows of cards by their distinct top edges. The positions are mapped to the screen
    // because a widget's own y is relative to its parent. Tops of 120 and 120 make one row, 120
    // and 260 make two.
    const auto rows = [&screen] {
        QSet<int> tops;
        for (QWidget *card : screen.findChildren<QWidget *>(QStringLiteral("statementBalanceCard")))
            tops << card->mapTo(&screen, QPoint(0, 0)).y();
        return int(tops.size());
    };
    ASSERT_EQ(screen.findChildren<QWidget *>(QStringLiteral("statementBalanceCard")).size(), 2);
    screen.show();
    // The widths go down and then up again, so the cards must also return to one row after having
    // wrapped.
    const std::pair<int, int> cases[] = {{900, 1}, {400, 2}, {700, 1}};
    for (const auto &[width, expected] : cases) {
        SCOPED_TRACE(width);
        screen.resize(width, 900);
        // Lets the pending resize and layout events run before the positions are measured.
        QApplication::processEvents();
        EXPECT_EQ(rows(), expected);
    }
}

// A void hands the money of the invoice back, so its collections leave the account with it.
TEST_F(PartyStatementScreenTest, AVoidedInvoiceTakesItsCollectionsOffTheStatement)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 100, 1, 10);
    const Customer dara = addCustomer(QStringLiteral("Dara"));
    db().createInvoice(sale({line(pen, 2, 10)}, 0, QStringLiteral("Cash"), dara));
    // The voided sale of 50 has collected 20 at the sale and 10 later. Were only the invoice
    // dropped, those 30 would stay as credits and the balance would end at 20 - 30 = -10 instead
    // of 20.
    const qint64 voided = db().createInvoice(sale({line(pen, 5, 10)}, 20, QStringLiteral("Cash"), dara));
    db().recordPayment(10, QDateTime(QDate(2026, 3, 6), QTime(9, 0)), invoice(voided), QStringLiteral("Cash"), cashIqd());
    db().adminVoidInvoice(voided, QStringLiteral("mistake"), {});
    reload();

    PartyVizivorOtatementScreen screen(dara, std::nullopt, *state);
    const auto entries = screen._entries();
    EXPECT_EQ(titles(entries), QStringList{QStringLiteral("Sales invoice")});
    EXPECT_DOUBLE_EQ(entries.last().balance, 20);
}

TEST_F(PartyStatementScreenTest, ASupplierSeesThePaymentAtPurchaseAndTheLaterVoucherApart)
{
    const Product box = addProduct(QStringLiteral("Box"), 0, 1, 2);
    const Supplier azad = addSupplier(QStringLiteral("Azad"));
    // Money goes into the wallet before anything is paid to the supplier, 80 in all below.
    fund(cashIqd(), 1000);
    const qint64 purchaseId = db().createPurchase(purchase({bought(box, 10, 10)}, 50, azad));
    DatabaseService::SupplierPaymentInput pay;
    pay.supplier = azad;
    pay.amount = 30;
    pay.walletId = cashIqd();
    // Ties the voucher to the purchase, yet it must keep a row of its own and not be added to the
    // 50 paid at purchase.
    pay.purchaseId = purchaseId;
    db().recordSupplierPayment(pay);
    reload();

    PartyVizivorOtatementScreen screen(std::nullopt, azad, *state);
    const auto entries = screen._entries();
    // An ASSERT, because the checks after it index the second and third entries. The balance runs
    // 100, 50, 20.
    ASSERT_EQ(titles(entries), (QStringList{QStringLiteral("Purchase invoice"), QStringLiteral("Initial payment"),
                                            QStringLiteral("Payment voucher")}));
    EXPECT_DOUBLE_EQ(entries[1].credit, 50);
    EXPECT_DOUBLE_EQ(entries[2].credit, 30);
    EXPECT_DOUBLE_EQ(entries.last().balance, 20);
}

TEST_F(PartyStatementScreenTest, APartyWithoutMovementsShowsTheEmptyPanel)
{
    const Customer quiet = addCustomer(QStringLiteral("Quiet"));
    reload();
    PartyVizivorOtatementScreen screen(quiet, std::nullopt, *state);
    EXPECT_TRUE(screen._entries().isEmpty());
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("statementEmpty")), nullptr);
    // An empty statement has the panel in place of the balance cards, while the count label is
    // still there and reads 0.
    EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("statementBalanceCard")), nullptr);
    EXPECT_EQ(screen.findChild<QLabel *>(QStringLiteral("statementCount"))->text(), QStringLiteral("0"));
}

// The method a row names is a stored word: it reads in the page's language, the numbers as they are.
TEST_F(PartyStatementScreenTest, ARowsMethodReadsInThePagesLanguage)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 100, 1, 10);
    const Customer dara = addCustomer(QStringLiteral("Dara"));
    const qint64 sold = db().createInvoice(sale({line(pen, 10, 10)}, 0, QStringLiteral("Credit"), dara));
    db().recordPayment(30, QDateTime(QDate(2026, 3, 6), QTime(9, 0)), invoice(sold), QStringLiteral("Cash"), cashIqd());
    const struct {
        const char *language, *method;
    } cases[] = {{"fa", "نقدی"}, {"ar", "نقدي"}, {"en", "Cash"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Calls the state's own reload, since the fixture's would set English; the loop's language
        // follows it for the same reason of order.
        state->reload();
        state->appLanguage = QString::fromLatin1(c.language);
        const bool english = QString::fromLatin1(c.language) == QLatin1String("en");
        // The direction is set for the application before the screen is constructed, so it already
        // applies while the labels are made.
        QApplication::setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
        PartyVizivorOtatementScreen screen(dara, std::nullopt, *state);
        QStringList descriptions;
        for (QLabel *label : screen.findChildren<QLabel *>(QStringLiteral("statementTileDescription"))) {
            descriptions << label->text();
            // It stands where the page starts reading, whatever its first word.
            const Qt::Alignment start = english ? Qt::AlignLeft : Qt::AlignRight;
            // Qt mirrors AlignLeft and AlignRight in a right-to-left layout unless AlignAbsolute
            // is set, so that flag is required along with the side. The mask leaves the vertical
            // flags out of the comparison.
            EXPECT_EQ(label->alignment() & (Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignRight), Qt::AlignAbsolute | start)
                << label->text().toStdString();
        }
        const QString number = invoice(sold).invoiceNo;
        // The payment's description must equal a whole list entry: the invoice number, unchanged
        // in every language, then the bullet and the translated method.
        EXPECT_TRUE(descriptions.contains(number + QStringLiteral(" • ") + QString::fromUtf8(c.method)))
            << descriptions.join(QStringLiteral(" | ")).toStdString();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// On a Kurdish page a row's reference and its stored words ("Credit") read in Kurdish and stand on
// the page's reading side, under the row's title.
TEST_F(PartyStatementScreenTest, ARowsReferenceAndMethodReadOnTheKurdishPagesSide)
{
    const Product pen = addProduct(QStringLiteral("Pen"), 100, 1, 10);
    const Customer dara = addCustomer(QStringLiteral("Dara"));
    db().createInvoice(sale({line(pen, 1, 10)}, 0, QStringLiteral("Cash"), dara));
    state->reload();
    state->appLanguage = QStringLiteral("ku");
    ZeltoI18n::setLanguage(QStringLiteral("ku"));

    PartyVizivorOtatementScreen screen(dara, std::nullopt, *state);
    // The direction is set on this screen alone and after its construction, so the application's
    // direction stays as it was.
    screen.setLayoutDirection(Qt::RightToLeft);
    auto *description = screen.findChild<QLabel *>(QStringLiteral("statementTileDescription"));
    ASSERT_NE(description, nullptr);
    // Nothing was received: the invoice is written "Credit".
    EXPECT_EQ(description->text(), QStringLiteral("قەرز"));
    // The customer has a single invoice with nothing received, so the first label found under each
    // name belongs to that row. Here only the right-hand flag is tested, whatever other flags are
    // set.
    for (const char *name : {"statementTileReference", "statementTileDescription", "statementTileTitle"}) {
        auto *label = screen.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->alignment() & Qt::AlignRight) << name;
    }
}
