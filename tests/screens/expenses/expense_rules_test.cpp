/*
 * Checks the rules behind the expenses page: reading and writing the bracketed part of a note,
 * filtering and adding up expenses, the wording per language, and the choice of wallet and
 * currency. An expense has no separate fields for category and payment method in these tests; both
 * are packed into the note, so the filter depends on the note being read back correctly. The rules
 * are plain functions and the language is passed in as an argument, so the tests share no state
 * and can run in any order.
 */
#include "screens/expenses/expense_rules.h"
#include "core/i18n/stored_words.h"

#include <gtest/gtest.h>

using namespace expense_rules;

namespace {

// Sets just the fields the filter and the sums read; the category comes from the note, so a test
// chooses it by the bracket text it passes.
ExpenseRecord expense(const QString &title, double amount, const QString &note)
{
    ExpenseRecord e;
    e.title = title;
    e.amount = amount;
    e.note = note;
    return e;
}

// The currency defaults to IQD, so a test names it only for wallets in another one.
WalletAccount wallet(qint64 id, const QString &name, const QString &kind, const QString &currency = QStringLiteral("IQD"))
{
    WalletAccount w;
    w.id = id;
    w.name = name;
    w.kind = kind;
    w.currency = currency;
    return w;
}

} // namespace

// The category ends at the first separator, and the method is the rest up to the closing bracket.
// A wallet called "Cash • IQD" holds a separator itself, so the method reads "Cash • Cash • IQD".
// Without a bracket part the general category and the fallback method apply, and the text stays
// whole.
TEST(ExpenseNote, ReadsTheBracketPartBack)
{
    const struct {
        QString note;
        QString category, method, rest;
    } cases[] = {
        {QStringLiteral("[کارمەند • Cash • Cash • IQD] Salary"), QStringLiteral("کارمەند"), QStringLiteral("Cash • Cash • IQD"),
         QStringLiteral("Salary")},
        {QStringLiteral("[گشتی • FIB • FIB]"), kGeneral, QStringLiteral("FIB • FIB"), QString()},
        {QString(), kGeneral, kFallbackMethod, QString()},
        {QStringLiteral("plain note"), kGeneral, kFallbackMethod, QStringLiteral("plain note")},
        // A line break in the typed part: no match, the whole note stays.
        {QStringLiteral("[گشتی • Cash • W] a\nb"), kGeneral, kFallbackMethod, QStringLiteral("[گشتی • Cash • W] a\nb")},
    };
    for (const auto &c : cases) {
        const Tag read = tag(c.note);
        EXPECT_EQ(read.category, c.category) << c.note.toStdString();
        EXPECT_EQ(read.method, c.method) << c.note.toStdString();
        EXPECT_EQ(read.note, c.rest) << c.note.toStdString();
    }
    // Writing is the counterpart of reading: the typed text is trimmed, and blank text leaves no
    // trailing space after the bracket.
    EXPECT_EQ(composeNote(kGeneral, QStringLiteral("Cash"), QStringLiteral("Box"), QStringLiteral("  tea ")),
              QStringLiteral("[گشتی • Cash • Box] tea"));
    EXPECT_EQ(composeNote(kGeneral, QStringLiteral("Cash"), QStringLiteral("Box"), QStringLiteral("  ")), QStringLiteral("[گشتی • Cash • Box]"));
}

// The result is a list of positions in the given expenses, not copies, and sum takes the same
// positions: {0, 2} gives 500 + 900 = 1400. The search ignores case and also looks into the note,
// so "fib" finds the rent by its method. The tea has no note and therefore counts as general. Both
// conditions must hold, which leaves "tea" among the staff expenses empty.
TEST(ExpenseFilter, SearchAndCategoryApplyTogether)
{
    const QList<ExpenseRecord> expenses{
        expense(QStringLiteral("Shop rent"), 500, QStringLiteral("[کرێ و شوێن • FIB • FIB] May")),
        expense(QStringLiteral("Tea"), 20, QString()),
        expense(QStringLiteral("Salary"), 900, QStringLiteral("[کارمەند • Cash • Cash • IQD] Aram")),
    };
    const struct {
        QString search, category;
        QVector<int> expected;
    } cases[] = {
        {QString(), kAllCategories, {0, 1, 2}},
        {QStringLiteral("   "), kAllCategories, {0, 1, 2}},
        {QStringLiteral("fib"), kAllCategories, {0}},
        {QStringLiteral("ARAM"), kAllCategories, {2}},
        {QString(), kGeneral, {1}},
        {QStringLiteral("tea"), QStringLiteral("کارمەند"), {}},
        {QString(), QStringLiteral("کارمەند"), {2}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shownExpenses(expenses, c.search, c.category), c.expected) << c.search.toStdString();
    EXPECT_DOUBLE_EQ(sum(expenses, {0, 2}), 1400);
    EXPECT_DOUBLE_EQ(sum(expenses), 1420);
}

// The first number is the shown count, the second the full count, and the two amounts arrive as
// ready-made texts. The Persian wording contains a zero-width non-joiner, written as an escape so
// that it stays visible in the source.
TEST(ExpenseTexts, SummaryAndCountPerLanguage)
{
    EXPECT_EQ(summaryLine(1, 3, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("ku")),
              QStringLiteral("1/3 تۆمار • دیارکراو: S • هەموو: A"));
    EXPECT_EQ(summaryLine(1, 3, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("en")),
              QStringLiteral("1/3 records • Selected: S • All: A"));
    EXPECT_EQ(summaryLine(0, 2, QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("fa")),
              QStringLiteral("0/2 رکورد • انتخاب\u200Cشده: S • همه: A"));
    EXPECT_EQ(recordCount(4, QStringLiteral("ar")), QStringLiteral("4 سجل"));
}

// The name is looked at before the kind, and FastPay before FIB, so "FastPay FIB" is FastPay
// although both words occur. The kinds "Card" and "K-Card" lead to the same method.
TEST(ExpenseWallets, MethodFromNameAndKind)
{
    const struct {
        QString name, kind, method;
    } cases[] = {
        {QStringLiteral("FastPay FIB"), QStringLiteral("Digital"), QStringLiteral("FastPay")},
        {QStringLiteral("My fib"), QStringLiteral("Digital"), QStringLiteral("FIB")},
        {QStringLiteral("Card"), QStringLiteral("K-Card"), QStringLiteral("K-Card")},
        {QStringLiteral("Keys"), QStringLiteral("Card"), QStringLiteral("K-Card")},
        {QStringLiteral("Cash • IQD"), QStringLiteral("Cash"), QStringLiteral("Cash")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(walletMethod(wallet(1, c.name, c.kind)), c.method) << c.name.toStdString();

    const QList<WalletAccount> wallets{wallet(1, QStringLiteral("Cash • IQD"), QStringLiteral("Cash")),
                                       wallet(2, QStringLiteral("FIB"), QStringLiteral("Digital")),
                                       wallet(3, QStringLiteral("Cash • USD"), QStringLiteral("Cash"), QStringLiteral("USD"))};
    // The list is narrowed to one currency first, then searched for the method. FIB finds wallet
    // 2; no dinar wallet is FastPay, so the first one is taken; with no wallet in the currency
    // there is no id at all.
    EXPECT_EQ(preferredWalletId(currencyWallets(wallets, QStringLiteral("IQD")), QStringLiteral("FIB")), 2);
    EXPECT_EQ(preferredWalletId(currencyWallets(wallets, QStringLiteral("IQD")), QStringLiteral("FastPay")), 1);
    EXPECT_EQ(preferredWalletId(currencyWallets(wallets, QStringLiteral("EUR")), QStringLiteral("Cash")), std::nullopt);
    // An unknown id, such as that of a wallet no longer in the list, falls back to the first
    // wallet, and an empty list gives none.
    EXPECT_EQ(panelWallet(wallets, 3)->id, 3);
    EXPECT_EQ(panelWallet(wallets, 99)->id, 1);
    EXPECT_FALSE(panelWallet({}, 1));
}

// Expenses are stored as negative amounts and reported as positive dollars: 2620 / 1310 = 2. A
// rate of 0 must not divide, so the 5 is taken as it stands, which makes 7 in total and 2 for
// today. Income and the movement of wallet 2 are left out.
TEST(ExpensePanel, SumsTheWalletsExpenseMovements)
{
    const QDate today(2026, 12, 15);
    const auto movement = [](qint64 wallet, const QString &type, double amount, double rate, const QDate &date) {
        WalletTransaction m;
        m.walletId = wallet;
        m.type = type;
        m.amount = amount;
        m.exchangeRate = rate;
        m.date = QDateTime(date, QTime(9, 0));
        return m;
    };
    const PanelFigures figures = panelFigures({movement(1, QStringLiteral("expense"), -2620, 1310, today),
                                               movement(1, QStringLiteral("expense"), -5, 0, today.addDays(-1)),
                                               movement(1, QStringLiteral("income"), 100, 1, today),
                                               movement(2, QStringLiteral("expense"), -70, 1, today)},
                                              1, today);
    EXPECT_DOUBLE_EQ(figures.today, 2);
    EXPECT_DOUBLE_EQ(figures.total, 7);
}

// The Kurdish word is the stored key, so Kurdish returns it unchanged and other languages look up
// their label from it. The entry for all categories goes through the same function.
TEST(ExpenseCategories, ShownInTheLanguageWithTheirOwnWording)
{
    EXPECT_EQ(categories().size(), 8);
    EXPECT_EQ(categoryLabel(QStringLiteral("گواستنەوە"), QStringLiteral("en")), QStringLiteral("Transport"));
    EXPECT_EQ(categoryLabel(QStringLiteral("گواستنەوە"), QStringLiteral("ku")), QStringLiteral("گواستنەوە"));
    EXPECT_EQ(categoryLabel(kAllCategories, QStringLiteral("ar")), QStringLiteral("الكل"));
    EXPECT_EQ(categoryLabel(QStringLiteral("بازاڕگەری"), QStringLiteral("tr")), QStringLiteral("Pazarlama"));
}

// A currency is usable when it has both a rate and a wallet. The last two arguments are the lira
// rate, 0 here, and the dollar rate, 1310.
TEST(ExpenseSheet, StartsOnAUsableCurrency)
{
    const QList<WalletAccount> wallets{wallet(1, QStringLiteral("Cash • IQD"), QStringLiteral("Cash")),
                                       wallet(2, QStringLiteral("Cash • USD"), QStringLiteral("Cash"), QStringLiteral("USD")),
                                       wallet(3, QStringLiteral("Cash • TRY"), QStringLiteral("Cash"), QStringLiteral("TRY"))};
    // This list keeps the dinar and lira wallets. The lira then lacks a rate and the dollar lacks
    // a wallet, so neither offered currency can be used.
    const QList<WalletAccount> noDollar{wallets.at(0), wallets.at(2)};
    const struct {
        QString local;
        QStringList offered;
        QList<WalletAccount> wallets;
        QString expected;
    } cases[] = {
        // The local currency with a rate and a wallet stays.
        {QStringLiteral("IQD"), {QStringLiteral("IQD"), QStringLiteral("USD")}, wallets, QStringLiteral("IQD")},
        // No lira rate: the dollar cashbox.
        {QStringLiteral("TRY"), {QStringLiteral("TRY"), QStringLiteral("USD")}, wallets, QStringLiteral("USD")},
        // No wallet in the local currency: the next offered one that has one.
        {QStringLiteral("USD"), {QStringLiteral("USD"), QStringLiteral("IQD")}, {wallets.at(0)}, QStringLiteral("IQD")},
        // Nothing usable: the local currency, so the sheet says what is missing.
        {QStringLiteral("TRY"), {QStringLiteral("TRY"), QStringLiteral("USD")}, noDollar, QStringLiteral("TRY")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startingCurrency(c.local, c.offered, c.wallets, 0, 1310), c.expected) << c.local.toStdString();
}

// An expense with no bracket part names the cash box as its method in the page's own words.
TEST(ExpenseNote, TheFallbackMethodReadsInEveryLanguage)
{
    const struct { const char *language; QString shown; } cases[] = {
        {"ku", QStringLiteral("کاش / صندوق")},
        {"ar", QStringLiteral("نقدي / صندوق")},
        {"fa", QStringLiteral("نقدی / صندوق")},
        {"en", QStringLiteral("Cash / cashbox")},
        {"tr", QStringLiteral("Nakit / kasa")},
    };
    for (const auto &each : cases)
        EXPECT_EQ(ZeltoStoredWords::text(tag(QStringLiteral("plain note")).method, QString::fromLatin1(each.language)), each.shown)
            << each.language;
}
