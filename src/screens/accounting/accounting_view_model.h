#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

struct WalletAccount;

// What the accounting screens work out from the rows the ledger readers return: totals, filters,
// periods, per-currency figures and the checks of their dialogs. No widgets, no database.
namespace accounting_view {

// A number of a row; a missing or null value reads as 0.
double number(const QVariantMap &row, const QString &key);
// A text of a row; a missing or null value reads as the empty text.
QString text(const QVariantMap &row, const QString &key);

// The shown form of a name or memo the ledger writes in English, or of a cashbox the system named:
// the account names and the phrases of its memos ("Sales invoice • Cash Customer") in the interface
// language; a party's name and any other part stay as they were written.
QString ledgerText(const QString &stored);
// A journal's source type ("invoice", "wallet_adjustment") in the interface language; a type the
// table does not know is shown as stored.
QString sourceTypeText(const QString &type);

// ---- Load of the financial statements page ----

// An issue that only says the stock valuation drifted ("Inventory valuation mismatch …").
bool isInventoryOnlyIssue(const QString &issue);
// The integrity gate of the load: issues that are all inventory-only get one resynchronisation and
// a second validation (the callback); any other issue in the list in hand fails with
// "Accounting integrity failed: " and every issue of that list joined by "; " (StateError).
void requireIntegrity(const QStringList &firstIssues, const std::function<QStringList()> &resyncAndValidate);

// ---- Figures of the page ----

struct TrialTotals
{
    double debit = 0;
    double credit = 0;
    bool balanced = false;
};
// Sums over every row, whatever the filter shows.
TrialTotals trialTotals(const QList<QVariantMap> &rows);
// The two totals differ by less than 0.01 (a difference that is not a number is not balanced).
bool isBalanced(double debit, double credit);
// Every row, or with activeOnly the rows whose debit or credit is above 0.001 in absolute value.
QList<QVariantMap> shownTrialRows(const QList<QVariantMap> &rows, bool activeOnly);
// Journals whose memo, source type, source number and entry date contain the trimmed search,
// without regard to case; the entry number is not searched.
QList<QVariantMap> shownJournals(const QList<QVariantMap> &journals, const QString &search);
// Rows whose is_locked is 1.
QList<QVariantMap> lockedPeriods(const QList<QVariantMap> &periodLocks);
int lockedPeriodCount(const QList<QVariantMap> &periodLocks);
// A manual or adjusting journal that is not reversed.
bool reverseOffered(const QVariantMap &journal);
// A journal amount worth highlighting: above 0.001 in absolute value.
bool amountActive(double amount);
// Everything before the first "T" of a stored date-time.
QString dayPart(const QString &stored);
// The trimmed owner name, "Manager" when blank.
QString accountingActor(const QString &ownerName);
// The double under the key, 0 when the map lacks it.
double statementValue(const QMap<QString, double> &statements, const QString &key);

// ---- Display currency ----

// The chosen currency while the language offers it; else the local currency when it has a rate;
// else "USD".
QString currencyView(const QString &displayCurrency, const QString &language, double tomanPerUsd, double usdRate);
// Whether a chosen display currency may be taken ("TOMAN" needs a toman rate).
bool displayCurrencyAllowed(const QString &currency, double tomanPerUsd);

// ---- Manual journal and new account ----

// Rows of the chart whose is_active is 1, in their order.
QList<QVariantMap> activeAccounts(const QList<QVariantMap> &vizivoro);
// Every "," removed, trimmed and read as a decimal number.
std::optional<double> parseAmount(const QString &typed);
// A memo that is not blank, an amount above 0 and two different accounts.
bool manualEntryValid(const QString &memo, const QString &amountText, const QString &debitAccount,
                      const QString &creditAccount);
// The two lines of a manual journal: the debit, then the credit.
QList<QVariantMap> manualJournalLines(const QString &debitAccount, const QString &creditAccount, double amount);
// The offered currencies of the language that have a rate, in their order.
QStringList journalCurrencies(const QString &language, double tomanPerUsd, double usdRate);
// The local currency, or "USD" when it has no rate.
QString initialJournalCurrency(const QString &language, double tomanPerUsd, double usdRate);
// Account types of the new-account menu, in menu order.
const QStringList &accountTypes();

// ---- Period and fiscal-year controls ----

// From the first day of the month of now to now.
std::pair<QDateTime, QDateTime> initialCloseRange(const QDateTime &now);
// A reopen reason of at least 5 characters after trimming.
bool reopenReasonAccepted(const QString &reason);
// The trimmed text read as an integer year.
std::optional<int> parseYear(const QString &typed);
QString fiscalConfirmation(int year);
// The typed confirmation, trimmed and upper-cased, equals "CLOSE " and the year.
bool fiscalConfirmationMatches(const QString &typed, int year);
// label ": " net_profit_minor " (" minor_unit " decimals)".
QString fiscalPreviewLine(const QString &label, const QVariantMap &preview);

} // namespace accounting_view

// The figures of the per-currency accounting centre: one currency over one window.
namespace accounting_center {

enum class Window { month, year, all };
// "_AccountingWindow." and the value's name.
QString windowText(Window window);
// Month: first of the month 00:00 to now; year: 1 January 00:00 to now; all: no bounds.
std::pair<std::optional<QDateTime>, std::optional<QDateTime>> range(Window window, const QDateTime &now);

struct AccountPosition
{
    QString code;
    QString name;
    QString normalSide = QStringLiteral("debit");
    double debit = 0;
    double credit = 0;
    // credit − debit for a credit-normal account, else debit − credit.
    double balance() const;
};

// The maps among the reader's "entries".
QList<QVariantMap> ledgerLines(const QVariantMap &generalLedger);
// One position per account code (lines without a code skipped), sorted by code.
QList<AccountPosition> positions(const QList<QVariantMap> &lines);
double balanceOf(const QList<AccountPosition> &positions, const QString &code);
double sumOf(const QList<AccountPosition> &positions, const QStringList &codes);

struct Figures
{
    double sales = 0;
    double returns = 0;
    double costOfGoodsSold = 0;
    double expenses = 0;
    double otherIncome = 0;
    double grossProfit = 0;
    double netProfit = 0;
    double receivables = 0;
    double payables = 0;
    double inventory = 0;
};
Figures figures(const QList<AccountPosition> &positions);

// |period_debit − period_credit| within 0.01, or 0.5 for a currency without decimals.
bool windowBalanced(const QVariantMap &generalLedger, const QString &currency);
// The lines reversed, the first twelve.
QList<QVariantMap> latestActivity(const QList<QVariantMap> &lines);
// The wallets whose currency equals the code exactly, in their order.
QList<WalletAccount> walletsOf(const QList<WalletAccount> &wallets, const QString &currency);
// The sum of their balances (0 for a wallet without one), rounded to the currency's decimals.
double cashTotal(const QList<WalletAccount> &wallets, const QMap<qint64, double> &balances, const QString &currency);

} // namespace accounting_center
