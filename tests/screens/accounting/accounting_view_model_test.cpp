/*
 * Table-driven checks of the pure rules behind the accounting pages: integrity gate, trial
 * balance, journal search and reversal, ledger translations, manual journals, period closing, and
 * the centre's figures. Most tests pass rows as QVariantMap, the shape in which the database
 * returns them, with missing and null values included, and compare plain results without any
 * widget. One test goes further and enters a whole month of business to read its memos in Arabic.
 * Tests that change the process-wide language set it back to Kurdish at their end.
 */
#include "core/errors.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "models/cash_records.h"
#include "screens/accounting/accounting_view_model.h"
#include "support/access_screen_fixture.h"
#include "support/fixed_clock.h"
#include "support/qt_printers.h"
#include "support/shop_month.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace av = accounting_view;
namespace ac = accounting_center;

namespace {

// Builds a database-like row. A key left out and a key with a null QVariant are different inputs,
// and the tests below use both.
QVariantMap rowOf(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap row;
    for (const auto &[key, value] : values)
        row.insert(key, value);
    return row;
}

// A row without the key adds an empty string, so the result keeps one entry per row and its size
// can be used as the row count.
QStringList codesOf(const QList<QVariantMap> &rows, const char *key = "code")
{
    QStringList codes;
    for (const QVariantMap &row : rows)
        codes << row.value(QString::fromLatin1(key)).toString();
    return codes;
}

} // namespace

// The callback stands for the repair: it counts its calls and returns the issues found afterwards.
// At most one repair is made, and just when every issue is about inventory. An inventory mismatch
// that is still there afterwards lets the load go on, while any other issue stops it with all
// issues of that pass joined in their order.
TEST(AccountingIntegrityGate, InventoryOnlyIssuesGetOneResyncAndOtherIssuesFail)
{
    const QString stock = QStringLiteral("Inventory valuation mismatch (stock 10, ledger 5, minor 5)");
    const QString unbalanced = QStringLiteral("Unbalanced journal 7 (gap 3)");
    struct Case {
        const char *name;
        QStringList first;
        QStringList second;
        int expectedResyncs;
        QString expectedFailure; // empty: the load goes on
    };
    const QList<Case> cases{
        {"no issue", {}, {}, 0, {}},
        {"inventory only twice", {stock}, {stock}, 1, {}},
        {"inventory only, then clean", {stock}, {}, 1, {}},
        {"mixed at once", {stock, unbalanced}, {}, 0,
         QStringLiteral("Accounting integrity failed: ") + stock + QStringLiteral("; ") + unbalanced},
        {"second pass reports another issue", {stock}, {unbalanced, stock}, 1,
         QStringLiteral("Accounting integrity failed: ") + unbalanced + QStringLiteral("; ") + stock},
        {"other issue only", {unbalanced}, {}, 0, QStringLiteral("Accounting integrity failed: ") + unbalanced},
    };
    for (const Case &c : cases) {
        // Stays empty unless a StateError is thrown, so one comparison covers both outcomes. An
        // exception of another type is not caught and fails the test.
        int resyncs = 0;
        QString failure;
        try {
            av::requireIntegrity(c.first, [&] {
                ++resyncs;
                return c.second;
            });
        } catch (const StateError &error) {
            failure = error.message();
        }
        EXPECT_EQ(resyncs, c.expectedResyncs) << c.name;
        EXPECT_EQ(failure, c.expectedFailure) << c.name;
    }
}

TEST(AccountingTrialBalance, TotalsAreBalancedBelowOneCentOfDifference)
{
    struct Case {
        double debit;
        double credit;
        bool balanced;
    };
    // A gap of 0.009 passes and one of 0.01 does not, whichever side is larger. NaN must count as
    // unbalanced, so the rule cannot be written as "not above the limit", which NaN would satisfy.
    const QList<Case> cases{{100, 100, true},     {100.009, 100, true},  {100.01, 100, false},
                            {0, 0, true},         {100, 100.02, false},  {std::numeric_limits<double>::quiet_NaN(), 0, false}};
    for (const Case &c : cases)
        EXPECT_EQ(av::isBalanced(c.debit, c.credit), c.balanced) << c.debit << " " << c.credit;

    // Each row holds just one side, and the third a null debit: missing and null amounts both add
    // 0, which leaves 150 against 150.
    const QList<QVariantMap> rows{rowOf({{QStringLiteral("code"), QStringLiteral("1000")}, {QStringLiteral("debit"), 150.0}}),
                                  rowOf({{QStringLiteral("code"), QStringLiteral("4000")}, {QStringLiteral("credit"), 150.0}}),
                                  rowOf({{QStringLiteral("code"), QStringLiteral("1100")}, {QStringLiteral("debit"), QVariant()}})};
    const av::TrialTotals totals = av::trialTotals(rows);
    EXPECT_DOUBLE_EQ(totals.debit, 150);
    EXPECT_DOUBLE_EQ(totals.credit, 150);
    EXPECT_TRUE(totals.balanced);
}

TEST(AccountingTrialBalance, ActiveOnlyKeepsRowsWithMovementAboveOneThousandth)
{
    // Either side can make a row active, and its magnitude counts: A has 0.0005 and is dropped, B
    // has 0.002 on the credit side, D has −5. C has no amounts at all and is read as zero. With
    // the filter off all four stay.
    const QList<QVariantMap> rows{
        rowOf({{QStringLiteral("code"), QStringLiteral("A")}, {QStringLiteral("debit"), 0.0005}, {QStringLiteral("credit"), 0}}),
        rowOf({{QStringLiteral("code"), QStringLiteral("B")}, {QStringLiteral("debit"), 0}, {QStringLiteral("credit"), 0.002}}),
        rowOf({{QStringLiteral("code"), QStringLiteral("C")}}),
        rowOf({{QStringLiteral("code"), QStringLiteral("D")}, {QStringLiteral("debit"), -5.0}}),
    };
    EXPECT_EQ(codesOf(av::shownTrialRows(rows, true)), (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(codesOf(av::shownTrialRows(rows, false)).size(), 4);
}

TEST(AccountingJournalSearch, SearchesMemoSourceAndDateButNotTheEntryNumber)
{
    const QList<QVariantMap> journals{
        rowOf({{QStringLiteral("entry_no"), QStringLiteral("AUTO-0000001")},
               {QStringLiteral("entry_date"), QStringLiteral("2026-03-05T10:00:00.000")},
               {QStringLiteral("source_type"), QStringLiteral("sales_invoice")},
               {QStringLiteral("source_no"), QStringLiteral("INV-1")},
               {QStringLiteral("memo"), QStringLiteral("Sale to Karwan")}}),
        rowOf({{QStringLiteral("entry_no"), QStringLiteral("JRN-2026-000001")},
               {QStringLiteral("entry_date"), QStringLiteral("2025-12-31T09:00:00.000")},
               {QStringLiteral("source_type"), QStringLiteral("manual_journal")},
               {QStringLiteral("source_no"), QVariant()},
               {QStringLiteral("memo"), QStringLiteral("Rent accrual")}}),
    };
    struct Case {
        const char *search;
        QStringList expected;
    };
    // The search is trimmed, ignores case and is matched as one run of characters, not word by
    // word: "accrual rent" finds nothing in "Rent accrual". "accrual manual_journal" matches
    // because the memo and the source type are joined with a space between them. An entry number
    // finds nothing, and an empty search keeps every journal.
    const QList<Case> cases{
        {"", {QStringLiteral("AUTO-0000001"), QStringLiteral("JRN-2026-000001")}},
        {"sales", {QStringLiteral("AUTO-0000001")}},
        {"  KARWAN ", {QStringLiteral("AUTO-0000001")}},
        {"2025-12", {QStringLiteral("JRN-2026-000001")}},
        {"AUTO-000", {}},
        {"accrual rent", {}},
        {"accrual manual_journal", {QStringLiteral("JRN-2026-000001")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codesOf(av::shownJournals(journals, QString::fromLatin1(c.search)), "entry_no"), c.expected) << c.search;
}

TEST(AccountingJournalRows, ReverseIsOfferedOnlyOnOpenManualAndAdjustingJournals)
{
    struct Case {
        QVariant generatedBy;
        QVariant isReversed;
        bool offered;
    };
    // A null reversal flag means the journal is still open, while a null origin gets no button.
    // The flag 0.7 counts as not reversed, so it must not be rounded to 1 on the way to a whole
    // number.
    const QList<Case> cases{
        {QStringLiteral("manual"), 0, true},       {QStringLiteral("adjusting"), QVariant(), true},
        {QStringLiteral("manual"), 1, false},      {QStringLiteral("system"), 0, false},
        {QStringLiteral("reversal"), 0, false},    {QStringLiteral("adjusting"), 0.7, true},
        {QVariant(), 0, false},
    };
    for (const Case &c : cases) {
        const QVariantMap journal = rowOf({{QStringLiteral("generated_by"), c.generatedBy},
                                           {QStringLiteral("is_reversed"), c.isReversed}});
        EXPECT_EQ(av::reverseOffered(journal), c.offered) << c.generatedBy.toString().toStdString();
    }
    // The limit applies to the magnitude, so a negative movement of −0.002 is active. dayPart()
    // accepts a date with or without a time and returns the same day for both.
    EXPECT_FALSE(av::amountActive(0.0004));
    EXPECT_TRUE(av::amountActive(-0.002));
    EXPECT_EQ(av::dayPart(QStringLiteral("2026-03-05T10:00:00.000")), QStringLiteral("2026-03-05"));
    EXPECT_EQ(av::dayPart(QStringLiteral("2026-03-05")), QStringLiteral("2026-03-05"));
}

TEST(AccountingLedgerTexts, SystemNamesAndPhrasesAreTranslatedPartiesAndTypedTextStay)
{
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    struct Case {
        const char *stored;
        const char *shown;
    };
    // The parts around the bullet are looked up separately, which is why "Cash supplier" is
    // translated and a customer's name is not. A phrase has to match in full: "Sales invoices"
    // with its extra letter stays as typed, as does free text. Empty text stays empty.
    for (const Case &c : {Case{"Sales Revenue", "داهاتی فرۆشتن"},
                          Case{"Sales invoice • Karwan", "وەسڵی فرۆشتن • Karwan"},
                          Case{"Inventory purchase • Cash supplier", "کڕینی کاڵا بۆ کۆگا • فرۆشیاری نەقدی"},
                          Case{"Cash • USD", "کاش • USD"},
                          Case{"Owner top-up", "Owner top-up"},
                          Case{"Sales invoices • Karwan", "Sales invoices • Karwan"},
                          Case{"", ""}}) {
        EXPECT_EQ(av::ledgerText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
    }
    EXPECT_EQ(av::sourceTypeText(QStringLiteral("wallet_adjustment")), QStringLiteral("جوڵەی والێت"));
    // A source type without a translation is shown as stored, so a new type is still readable in
    // the journal list.
    EXPECT_EQ(av::sourceTypeText(QStringLiteral("imported_batch")), QStringLiteral("imported_batch"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(av::ledgerText(QStringLiteral("Sales invoice • Karwan")), QStringLiteral("Sales invoice • Karwan"));
    EXPECT_EQ(av::sourceTypeText(QStringLiteral("invoice")), QStringLiteral("Sales invoice"));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// The memos the posting rules compose from the program's own words (a payroll's period, a stock
// count, a product's opening stock) read on an Arabic page in Arabic; numbers and names stay.
TEST(AccountingLedgerTexts, ComposedMemosReadInThePagesLanguage)
{
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    struct Case {
        const char *stored;
        const char *shown;
    };
    // The first two memos carry a document number inside the phrase, so a lookup of the whole part
    // would miss them: "Payroll PAY-2026-000001" has to become the Arabic word followed by the
    // same number. The count memo has three parts, of which the last is a product name that stays.
    for (const Case &c : {Case{"Payroll PAY-2026-000001 • خالد حسن", "رواتب PAY-2026-000001 • خالد حسن"},
                          Case{"Posted warehouse stock count CNT-2026-000001 • Physical count • رز بسمتي",
                               "جرد مخزن مُرحَّل CNT-2026-000001 • جرد فعلي • رز بسمتي"},
                          Case{"Opening inventory entered with product • Galaxy A15",
                               "مخزون افتتاحي أُدخل مع المنتج • Galaxy A15"},
                          Case{"Inventory purchase • Gulf Grain Co", "شراء مخزون • Gulf Grain Co"}}) {
        EXPECT_EQ(av::ledgerText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
}

// The wholesaler's month entered through the services: every memo its ledger holds reads on an
// Arabic page without an English word of the program's, only the supplier's own name, document
// numbers and currency codes in Latin letters.
class MonthOfMemos : public ::testing::Test, public AccessScreenFixture
{
};

TEST_F(MonthOfMemos, EveryMemoOfTheWholesalersLedgerReadsInArabic)
{
    // The clock is fixed before the month is entered and stays so until the test ends, so both the
    // entries and the reading of them see the month's last day.
    FixedClock clock{shop_month::lastDay()};
    shop_month::enter(shop_month::Shop::wholesaler, folder.database(), state);
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    // Two shapes may stay in Latin letters: two to eight capitals followed by dashed groups, such
    // as INV-000042, and a bare group of three capitals, such as USD. A word with a small letter
    // in it matches neither and is reported.
    static const QRegularExpression numbersAndCodes(QStringLiteral("\\b[A-Z]{2,8}(-[0-9A-Z]+)+\\b|\\b[A-Z]{3}\\b"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    const QList<QVariantMap> journals = folder.database().getJournalEntries(500);
    // Without a minimum, an empty ledger would pass the loop below with nothing checked.
    ASSERT_GE(journals.size(), 8);
    for (const QVariantMap &journal : journals) {
        const QString memo = journal.value(QStringLiteral("memo")).toString();
        QString shown = av::ledgerText(memo);
        // The supplier's name is taken out before the pattern runs, so that capitals inside it
        // cannot be cut away first and leave a remainder that no longer matches the name.
        shown.remove(shop_month::supplierOf(shop_month::Shop::wholesaler));
        shown.remove(numbersAndCodes);
        EXPECT_FALSE(shown.contains(latin)) << memo.toStdString() << " -> " << av::ledgerText(memo).toStdString();
    }
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    // The reload configured the process-wide money profile with the shop's rates.
    GlobalMoneyRuntime::resetForTesting();
}

// A name made of spaces counts as no name, so the trim has to come before the test for emptiness.
TEST(AccountingActor, OwnerNameTrimmedElseManager)
{
    EXPECT_EQ(av::accountingActor(QStringLiteral("   ")), QStringLiteral("Manager"));
    EXPECT_EQ(av::accountingActor(QString()), QStringLiteral("Manager"));
    EXPECT_EQ(av::accountingActor(QStringLiteral("  Aram Ali ")), QStringLiteral("Aram Ali"));
}

// The last two arguments are the toman and the dinar rate, 0 meaning that there is none.
TEST(AccountingDisplayCurrency, AChoiceTheLanguageDoesNotOfferFallsBack)
{
    EXPECT_EQ(av::currencyView(QStringLiteral("USD"), QStringLiteral("ku"), 0, 1310), QStringLiteral("USD"));
    // A choice the language does not offer shows the local currency when it has a rate, else dollars.
    EXPECT_EQ(av::currencyView(QStringLiteral("TRY"), QStringLiteral("ku"), 0, 1310), QStringLiteral("IQD"));
    // Persian does not offer the dinar, and its local currency, the toman, has no rate here, so
    // the fallback goes on to dollars.
    EXPECT_EQ(av::currencyView(QStringLiteral("IQD"), QStringLiteral("fa"), 0, 1310), QStringLiteral("USD"));
    EXPECT_FALSE(av::displayCurrencyAllowed(QStringLiteral("TOMAN"), 0));
    // The toman needs a rate above zero to be shown, while the dollar is allowed even when that
    // rate is 0.
    EXPECT_TRUE(av::displayCurrencyAllowed(QStringLiteral("TOMAN"), 60000));
    EXPECT_TRUE(av::displayCurrencyAllowed(QStringLiteral("USD"), 0));
}

TEST(AccountingManualJournal, EntryNeedsMemoPositiveAmountAndTwoAccounts)
{
    struct Case {
        const char *memo;
        const char *amount;
        const char *debit;
        const char *credit;
        bool valid;
    };
    // Spaces around the amount are accepted, while a memo of spaces counts as missing. The two
    // accounts must differ, since a debit and a credit on the same one would cancel out.
    const QList<Case> cases{
        {"Rent", "12,5", "1000", "4000", true},   {"Rent", "1,250.75", "1000", "4000", true},
        {"Rent", "0", "1000", "4000", false},     {"Rent", "-3", "1000", "4000", false},
        {"Rent", "abc", "1000", "4000", false},   {"   ", "10", "1000", "4000", false},
        {"Rent", "10", "1000", "1000", false},    {"Rent", "", "1000", "4000", false},
        {"Rent", " 7 ", "1000", "4000", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(av::manualEntryValid(QString::fromLatin1(c.memo), QString::fromLatin1(c.amount),
                                       QString::fromLatin1(c.debit), QString::fromLatin1(c.credit)),
                  c.valid)
            << c.memo << "|" << c.amount << "|" << c.debit << "|" << c.credit;
    // A comma is a thousands separator and is dropped wherever it stands: "12,5" is read as 125,
    // not 12.5, and "1,250.75" as 1250.75. An amount too large for a double, such as 1e999, is
    // refused rather than turned into infinity.
    EXPECT_DOUBLE_EQ(*av::parseAmount(QStringLiteral("12,5")), 125);
    EXPECT_FALSE(av::parseAmount(QStringLiteral("1e999")).has_value());

    // The debit line comes first and carries an explicit zero credit, and both lines hold the same
    // amount, so the journal balances by construction.
    const QList<QVariantMap> lines = av::manualJournalLines(QStringLiteral("1000"), QStringLiteral("4000"), 125);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value(QStringLiteral("account_code")).toString(), QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("debit")).toDouble(), 125);
    EXPECT_DOUBLE_EQ(lines[0].value(QStringLiteral("credit")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(lines[1].value(QStringLiteral("credit")).toDouble(), 125);
}

TEST(AccountingManualJournal, CurrenciesWithoutRateAreNotOffered)
{
    // A currency without a rate is left out of the list, because a journal in it could not be
    // converted. The first choice follows the same rule: Persian starts on dollars while the toman
    // has no rate, Kurdish on dinars.
    EXPECT_EQ(av::journalCurrencies(QStringLiteral("ku"), 0, 1310), (QStringList{QStringLiteral("IQD"), QStringLiteral("USD")}));
    EXPECT_FALSE(av::journalCurrencies(QStringLiteral("fa"), 0, 1310).contains(QStringLiteral("TOMAN")));
    EXPECT_TRUE(av::journalCurrencies(QStringLiteral("fa"), 60000, 1310).contains(QStringLiteral("TOMAN")));
    EXPECT_EQ(av::initialJournalCurrency(QStringLiteral("fa"), 0, 1310), QStringLiteral("USD"));
    EXPECT_EQ(av::initialJournalCurrency(QStringLiteral("ku"), 0, 1310), QStringLiteral("IQD"));

    // An account must be marked active to be offered: a missing flag counts as inactive, and the
    // text "1" is accepted like the number.
    const QList<QVariantMap> chart{rowOf({{QStringLiteral("code"), QStringLiteral("1000")}, {QStringLiteral("is_active"), 1}}),
                                   rowOf({{QStringLiteral("code"), QStringLiteral("1050")}, {QStringLiteral("is_active"), 0}}),
                                   rowOf({{QStringLiteral("code"), QStringLiteral("1100")}}),
                                   rowOf({{QStringLiteral("code"), QStringLiteral("1200")}, {QStringLiteral("is_active"), "1"}})};
    EXPECT_EQ(codesOf(av::activeAccounts(chart)), (QStringList{QStringLiteral("1000"), QStringLiteral("1200")}));
}

TEST(AccountingPeriodControls, RangesYearsAndConfirmations)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 30));
    // The proposed range runs from midnight on the first of the month to the present moment, not
    // to the end of the month.
    const auto [from, to] = av::initialCloseRange(now);
    EXPECT_EQ(from, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(to, now);

    // The reason needs five characters after trimming: the first text is eight characters long but
    // has just four that count.
    EXPECT_FALSE(av::reopenReasonAccepted(QStringLiteral("  abcd  ")));
    EXPECT_TRUE(av::reopenReasonAccepted(QStringLiteral(" abcde ")));

    struct YearCase {
        const char *typed;
        std::optional<int> year;
    };
    // The whole trimmed text must be a whole number. "20x5" and "2025.5" give no year, rather than
    // the digits that could be read from them.
    for (const YearCase &c : QList<YearCase>{{"2025", 2025}, {" 2024 ", 2024}, {"20x5", std::nullopt}, {"", std::nullopt},
                                              {"2025.5", std::nullopt}})
        EXPECT_EQ(av::parseYear(QString::fromLatin1(c.typed)), c.year) << c.typed;

    struct ConfirmCase {
        const char *typed;
        bool matches;
    };
    // Case and outer spaces are forgiven, but the year must be the one being closed and the gap
    // inside must be a single space.
    for (const ConfirmCase &c : QList<ConfirmCase>{{"CLOSE 2025", true}, {"  close 2025 ", true}, {"CLOSE 2024", false},
                                                   {"CLOSE  2025", false}, {"", false}})
        EXPECT_EQ(av::fiscalConfirmationMatches(QString::fromLatin1(c.typed), 2025), c.matches) << c.typed;

    // The amount is in minor units and is shown together with its number of decimals, so 750 with
    // a minor unit of 0 reads as 750 whole units.
    const QVariantMap preview{{QStringLiteral("net_profit_minor"), 750}, {QStringLiteral("minor_unit"), 0}};
    EXPECT_EQ(av::fiscalPreviewLine(QStringLiteral("Net profit"), preview), QStringLiteral("Net profit: 750 (0 decimals)"));
}

TEST(AccountingCenterWindow, RangesFollowTheWindow)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 30));
    auto [monthStart, monthEnd] = ac::range(ac::Window::month, now);
    EXPECT_EQ(monthStart, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(monthEnd, now);
    auto [yearStart, yearEnd] = ac::range(ac::Window::year, now);
    EXPECT_EQ(yearStart, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(yearEnd, now);
    // All has no bounds at all, rather than a very early start, so callers must handle an empty
    // start and end.
    auto [allStart, allEnd] = ac::range(ac::Window::all, now);
    EXPECT_FALSE(allStart.has_value());
    EXPECT_FALSE(allEnd.has_value());
    // The page uses this text as the object name of its period buttons, so changing it breaks
    // every lookup of them.
    EXPECT_EQ(ac::windowText(ac::Window::year), QStringLiteral("_AccountingWindow.year"));
}

TEST(AccountingCenterFigures, PositionsAndHeadlineFiguresFromTheWindowLines)
{
    // Passing nullptr for the side or the name leaves that key out of the row, which is how the
    // defaults for incomplete lines are tested.
    const auto line = [](const char *code, double debit, double credit, const char *side = "debit",
                         const char *name = nullptr) {
        QVariantMap row{{QStringLiteral("account_code"), QString::fromLatin1(code)},
                        {QStringLiteral("debit"), debit},
                        {QStringLiteral("credit"), credit}};
        if (side)
            row.insert(QStringLiteral("normal_side"), QString::fromLatin1(side));
        if (name)
            row.insert(QStringLiteral("account_name"), QString::fromLatin1(name));
        return row;
    };
    // A sale of 1000 that cost 400, a return of 50, an expense of 120, other income of 30 and 80
    // paid to a supplier, with cash on the other side. The last entries are malformed or
    // incomplete: a line without an account code, one without name and side, and a string in place
    // of a row.
    const QVariantMap ledger{
        {QStringLiteral("entries"),
         QVariantList{line("4000", 0, 1000, "credit", "Sales"), line("1000", 1000, 0, "debit", "Cash"),
                      line("5000", 400, 0), line("1200", 0, 400), line("4100", 50, 0),
                      line("1000", 0, 50), line("6000", 120, 0), line("1000", 0, 120), line("4900", 0, 30, "credit"),
                      line("1000", 30, 0), line("2000", 80, 0, "credit"), line("1000", 0, 80),
                      line("", 5, 0), line("1100", 0, 60, nullptr), QStringLiteral("not a line")}},
        {QStringLiteral("period_debit"), 1680.0},
        {QStringLiteral("period_credit"), 1680.0},
    };
    const QList<QVariantMap> lines = ac::ledgerLines(ledger);
    // Of the 15 entries just the string is dropped here. The line with the empty code is still
    // counted, and is left out later, when lines are grouped into positions.
    EXPECT_EQ(lines.size(), 14);
    const QList<ac::AccountPosition> positions = ac::positions(lines);
    QStringList codes;
    for (const ac::AccountPosition &p : positions)
        codes << p.code;
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1000"), QStringLiteral("1100"), QStringLiteral("1200"),
                                  QStringLiteral("2000"), QStringLiteral("4000"), QStringLiteral("4100"),
                                  QStringLiteral("4900"), QStringLiteral("5000"), QStringLiteral("6000")}));
    // Later cash lines have no name, so the name given by an earlier line must be kept when
    // amounts are added up.
    EXPECT_EQ(positions[0].name, QStringLiteral("Cash"));
    EXPECT_EQ(positions[1].name, QStringLiteral("1100")); // no account name: its code
    EXPECT_EQ(positions[1].normalSide, QStringLiteral("debit"));
    // A debit account's balance is debit minus credit, here 0 − 60; for a credit account it is the
    // reverse, so 80 paid on account 2000 gives 0 − 80. A missing side is treated as debit.
    EXPECT_DOUBLE_EQ(positions[1].balance(), -60); // receivables can fall below 0 in a window
    EXPECT_DOUBLE_EQ(ac::balanceOf(positions, QStringLiteral("2000")), -80); // credit-normal, more debits

    // Gross profit is 1000 − 50 − 400 = 550, and net profit is 550 + 30 − 120 = 460. Inventory and
    // payables keep their negative movements and are not cut off at zero.
    const ac::Figures f = ac::figures(positions);
    EXPECT_DOUBLE_EQ(f.sales, 1000);
    EXPECT_DOUBLE_EQ(f.returns, 50);
    EXPECT_DOUBLE_EQ(f.costOfGoodsSold, 400);
    EXPECT_DOUBLE_EQ(f.grossProfit, 550);
    EXPECT_DOUBLE_EQ(f.otherIncome, 30);
    EXPECT_DOUBLE_EQ(f.expenses, 120);
    EXPECT_DOUBLE_EQ(f.netProfit, 460);
    EXPECT_DOUBLE_EQ(f.inventory, -400);
    EXPECT_DOUBLE_EQ(f.payables, -80);

    // Twelve of the 14 lines are kept and the order is turned round, so the ledger's last line, on
    // account 1100, comes first.
    const QList<QVariantMap> latest = ac::latestActivity(lines);
    ASSERT_EQ(latest.size(), 12);
    EXPECT_EQ(latest.first().value(QStringLiteral("account_code")).toString(), QStringLiteral("1100"));
}

TEST(AccountingCenterFigures, BalanceTestToleranceFollowsTheCurrencyDecimals)
{
    struct Case {
        const char *currency;
        double debit;
        double credit;
        bool balanced;
    };
    // The allowed gap depends on the currency's smallest unit: half a dinar passes and a whole one
    // does not, while for dollars 0.01 passes and 0.02 fails. In doubles 10.01 − 10 comes out
    // slightly below 0.01, so a change to the comparison or to its rounding can flip that case.
    const QList<Case> cases{{"USD", 10, 10, true},    {"USD", 10.02, 10, false}, {"USD", 10.01, 10, true},
                            {"IQD", 1000, 999, false}, {"IQD", 1000, 999.5, true}, {"IQD", 5, 5, true}};
    for (const Case &c : cases) {
        const QVariantMap ledger{{QStringLiteral("period_debit"), c.debit}, {QStringLiteral("period_credit"), c.credit}};
        EXPECT_EQ(ac::windowBalanced(ledger, QString::fromLatin1(c.currency)), c.balanced)
            << c.currency << " " << c.debit << " " << c.credit;
    }
    // A ledger without totals is read as 0 against 0, so it counts as balanced.
    EXPECT_TRUE(ac::windowBalanced(QVariantMap(), QStringLiteral("USD")));
}

TEST(AccountingCenterCash, OnlyCashboxesOfTheCurrencyCount)
{
    const auto wallet = [](qint64 id, const char *currency) {
        WalletAccount w;
        w.id = id;
        w.currency = QString::fromLatin1(currency);
        return w;
    };
    // Wallet 3 has no entry in the balances and adds 0. Wallet 4 is left out because the currency
    // code is compared with its case, so its 7 is not counted.
    const QList<WalletAccount> wallets{wallet(1, "IQD"), wallet(2, "USD"), wallet(3, "IQD"), wallet(4, "iqd")};
    const QMap<qint64, double> balances{{1, 1000.4}, {2, 50}, {4, 7}};
    EXPECT_EQ(ac::walletsOf(wallets, QStringLiteral("IQD")).size(), 2);
    // The dinar total is rounded to whole dinars: 1000.4 + 0 gives 1000.
    EXPECT_DOUBLE_EQ(ac::cashTotal(wallets, balances, QStringLiteral("IQD")), 1000);
    EXPECT_DOUBLE_EQ(ac::cashTotal(wallets, balances, QStringLiteral("USD")), 50);
}
