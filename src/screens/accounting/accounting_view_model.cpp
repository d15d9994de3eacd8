/*
 * Turns stored accounting rows into the figures, labels and filtered lists a screen shows, and
 * checks typed entries, closing years and confirmations before they are used. Rows arrive as loose
 * key-value maps, and number() and text() read most fields so that a missing or null one becomes 0
 * or an empty string. In the second namespace, data runs in one direction: ledgerLines() extracts
 * the entries, positions() sums them per account, and figures() derives profit and balances from
 * those sums. Nothing is kept between calls except constant lookup tables.
 */
#include "screens/accounting/accounting_view_model.h"

#include "core/number_checks.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/stored_words.h"
#include "models/cash_records.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace accounting_view {

// A missing, null or unconvertible value counts as 0, so one bad field can't break a sum. The
// result therefore can't tell an absent amount from a real zero.
double number(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : 0;
}

// Missing and null both come back empty, so callers such as positions() need only one isEmpty()
// test.
QString text(const QVariantMap &row, const QString &key)
{
    const QVariant value = row.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

namespace {

// The texts the ledger writes itself: the chart's account names, the phrases its memos start with,
// the names it gives a sale or purchase without a party and the names of the cashboxes it opens.
const QSet<QString> &ledgerPhrases()
{
    // Matching is exact and case-sensitive on a whole part: "Sales invoice" is found, "sales
    // invoice" is not. A phrase reworded where it is written must be reworded here too, or it no
    // longer takes the direct translation path.
    static const QSet<QString> phrases = {
        QStringLiteral("Cash, Bank & Wallets"), QStringLiteral("Zuzozuva Receivable"), QStringLiteral("Inventory"),
        QStringLiteral("Recoverable Purchase Tax"), QStringLiteral("Property, Plant & Equipment"),
        QStringLiteral("Accumulated Depreciation"), QStringLiteral("Employee Advances"), QStringLiteral("Zuzozuva Payable"),
        QStringLiteral("Customer Credits / Refunds Payable"), QStringLiteral("Sales Tax Payable"),
        QStringLiteral("Payroll Payable"), QStringLiteral("Payroll Withholdings Payable"), QStringLiteral("Owner Equity"),
        QStringLiteral("Opening Balance Equity"), QStringLiteral("Retained Earnings"), QStringLiteral("Sales Revenue"),
        QStringLiteral("Sales Returns & Allowances"), QStringLiteral("Other Income"), QStringLiteral("Gain on Asset Disposal"),
        QStringLiteral("Cost of Goods Sold"), QStringLiteral("Operating Expenses"), QStringLiteral("Other / Wallet Expenses"),
        QStringLiteral("Loss on Asset Disposal"), QStringLiteral("Salaries & Wages"), QStringLiteral("Employer Payroll Costs"),
        QStringLiteral("Depreciation Expense"), QStringLiteral("Fixed Asset Maintenance"),
        QStringLiteral("Sales invoice"), QStringLiteral("Customer collection"), QStringLiteral("Inventory purchase"),
        QStringLiteral("Sales return"), QStringLiteral("Supplier payment"), QStringLiteral("Supplier return"),
        QStringLiteral("Opening balance"), QStringLiteral("Employee advance"), QStringLiteral("Advance repayment"),
        QStringLiteral("Payroll payment"), QStringLiteral("Fixed asset"), QStringLiteral("Asset depreciation"),
        QStringLiteral("Asset disposal"), QStringLiteral("Asset maintenance"), QStringLiteral("Service part"),
        QStringLiteral("Wallet adjustment"), QStringLiteral("Expense"), QStringLiteral("Cash Customer"),
        QStringLiteral("Cash supplier"), QStringLiteral("Automatic legacy opening-inventory reconciliation"),
        QStringLiteral("Cash"), QStringLiteral("FIB"), QStringLiteral("FastPay"), QStringLiteral("Qi Card"),
    };
    return phrases;
}

} // namespace

// The stored text is translated piece by piece. "Sales invoice • Ali" is split into two parts, the
// first is found among the ledger phrases and the second goes to the stored words, then both are
// joined again with the same separator. Text without the separator is handled as a single part.
QString ledgerText(const QString &stored)
{
    static const QString separator = QStringLiteral(" • ");
    QStringList parts = stored.split(separator);
    for (QString &part : parts) {
        // The chart's and the posting rules' phrases, else the words the program stores (a payroll's
        // or a stock count's lead word, an adjustment's reason); a name the user typed stays.
        part = ledgerPhrases().contains(part) ? ZeltoI18n::translate(part) : ZeltoStoredWords::text(part);
    }
    return parts.join(separator);
}

// An unlisted code is returned unchanged, so a new source type shows as its raw code instead of a
// blank. The Kurdish text is the key handed to the translator, so editing it also changes the
// lookup.
QString sourceTypeText(const QString &type)
{
    static const std::pair<const char *, const char *> names[] = {
        {"invoice", "تۆماری وەسڵی فرۆشتن"},
        {"payment", "تۆماری وەرگرتنی پارە"},
        {"purchase", "کڕینی کاڵا"},
        {"supplier_payment", "پارەدان بە فرۆشیار"},
        {"supplier_return", "گەڕاندنەوە بۆ فرۆشیار"},
        {"expense", "پسوولەی خەرجی"},
        {"credit_note", "پسوولەی گەڕاندنەوە"},
        {"wallet_adjustment", "جوڵەی والێت"},
        {"wallet_opening", "باڵانسی سەرەتای والێت"},
        {"customer_opening", "باڵانسی سەرەتای کڕیار"},
        {"supplier_opening", "باڵانسی سەرەتای فرۆشیار"},
        {"inventory_adjustment", "ڕێکخستنی کۆگا"},
        {"inventory_reconciliation", "یەکسانکردنەوەی کۆگا"},
        {"manual_journal", "تۆماری دەستی"},
        {"adjusting_journal", "تۆماری ڕێکخستن"},
        {"journal_reversal", "پێچەوانەکردنەوەی تۆمار"},
        {"fiscal_year_close", "داخستنی ساڵی دارایی"},
        {"fiscal_year_close_reversal", "پێچەوانەکردنەوەی داخستنی ساڵ"},
        {"employee_advance", "پێشەکیی کارمەند"},
        {"advance_repayment", "گەڕاندنەوەی پێشەکی"},
        {"payroll_slip", "پسوولەی مووچە"},
        {"payroll_payment", "پارەدانی مووچە"},
        {"fixed_asset_acquisition", "کڕینی سەرمایەی جێگیر"},
        {"fixed_asset_disposal", "فرۆشتنی سەرمایەی جێگیر"},
        {"asset_depreciation", "داخورانی سەرمایە"},
        {"asset_maintenance", "چاککردنەوەی سەرمایە"},
        {"service_part", "پارچەی خزمەتگوزاری"},
    };
    for (const auto &[code, kurdish] : names) {
        if (type == QLatin1String(code))
            return ZeltoI18n::translate(QString::fromUtf8(kurdish));
    }
    return type;
}

// The decision rests on the wording at the start of the issue. If that wording changes where the
// issue is produced, requireIntegrity() will treat an inventory mismatch as a blocking error.
bool isInventoryOnlyIssue(const QString &issue)
{
    return issue.startsWith(QLatin1String("Inventory valuation mismatch"));
}

namespace {

// True for an empty list as well, which is how requireIntegrity() lets a ledger without issues
// pass.
bool allInventoryOnly(const QStringList &issues)
{
    return std::all_of(issues.begin(), issues.end(), isInventoryOnlyIssue);
}

} // namespace

// Inventory mismatches get one resync and are tolerated if they remain; any other issue throws
// StateError. With one inventory issue and one other, the resync is skipped and the error lists
// both, joined by "; ". If the resync itself returns a different kind of issue, that throws too.
void requireIntegrity(const QStringList &firstIssues, const std::function<QStringList()> &resyncAndValidate)
{
    QStringList issues = firstIssues;
    // The emptiness test is needed because allInventoryOnly() accepts an empty list; without it
    // the resync would run on a ledger that has no issues.
    if (!issues.isEmpty() && allInventoryOnly(issues))
        issues = resyncAndValidate();
    if (!allInventoryOnly(issues))
        throw StateError(QStringLiteral("Accounting integrity failed: ") + issues.join(QStringLiteral("; ")));
}

TrialTotals trialTotals(const QList<QVariantMap> &rows)
{
    TrialTotals totals;
    for (const QVariantMap &row : rows) {
        totals.debit += number(row, QStringLiteral("debit"));
        totals.credit += number(row, QStringLiteral("credit"));
    }
    totals.balanced = isBalanced(totals.debit, totals.credit);
    return totals;
}

// The tolerance absorbs the rounding left by adding doubles: 100 against 100.009 balances, 100
// against 100.02 does not. A NaN difference counts as unbalanced.
bool isBalanced(double debit, double credit)
{
    const double difference = std::abs(debit - credit);
    return !std::isnan(difference) && difference < 0.01;
}

// Each side is tested by itself, not the net, so an account with debit 50 and credit 50 stays
// visible although its balance is 0. Negative amounts count by their size.
QList<QVariantMap> shownTrialRows(const QList<QVariantMap> &rows, bool activeOnly)
{
    if (!activeOnly)
        return rows;
    QList<QVariantMap> shown;
    for (const QVariantMap &row : rows) {
        if (std::abs(number(row, QStringLiteral("debit"))) > 0.001
            || std::abs(number(row, QStringLiteral("credit"))) > 0.001)
            shown << row;
    }
    return shown;
}

// The search ignores case and runs on the stored values, not on their translations. A blank search
// returns the whole list.
QList<QVariantMap> shownJournals(const QList<QVariantMap> &journals, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return journals;
    // The fields are joined in this order with one space, so a search can span two neighbours:
    // "invoice 12" finds source type "invoice" with number "12". Reordering the keys changes such
    // matches.
    static const QStringList searched{QStringLiteral("memo"), QStringLiteral("source_type"),
                                      QStringLiteral("source_no"), QStringLiteral("entry_date")};
    QList<QVariantMap> shown;
    for (const QVariantMap &journal : journals) {
        QStringList parts;
        for (const QString &key : searched) {
            const QVariant value = journal.value(key);
            if (value.isValid() && !value.isNull())
                parts << value.toString();
        }
        if (parts.join(QLatin1Char(' ')).toLower().contains(needle))
            shown << journal;
    }
    return shown;
}

// Only a flag of 1 counts as locked; a row without the flag reads as 0 and is left out.
QList<QVariantMap> lockedPeriods(const QList<QVariantMap> &periodLocks)
{
    QList<QVariantMap> locked;
    for (const QVariantMap &row : periodLocks) {
        if (qint64(number(row, QStringLiteral("is_locked"))) == 1)
            locked << row;
    }
    return locked;
}

int lockedPeriodCount(const QList<QVariantMap> &periodLocks)
{
    return int(lockedPeriods(periodLocks).size());
}

// Only manual and adjusting entries qualify, and only while not yet reversed. A journal without
// the is_reversed field reads as 0 and so still qualifies.
bool reverseOffered(const QVariantMap &journal)
{
    const QString generatedBy = text(journal, QStringLiteral("generated_by"));
    return (generatedBy == QLatin1String("manual") || generatedBy == QLatin1String("adjusting"))
        && qint64(number(journal, QStringLiteral("is_reversed"))) == 0;
}

// Uses the same 0.001 threshold as shownTrialRows(); change both together, or rows and amounts
// will disagree on what counts as zero.
bool amountActive(double amount)
{
    return std::abs(amount) > 0.001;
}

// "2024-03-05T10:30" gives "2024-03-05"; a value without a "T" is returned whole.
QString dayPart(const QString &stored)
{
    const qsizetype t = stored.indexOf(QLatin1Char('T'));
    return t < 0 ? stored : stored.left(t);
}

QString accountingActor(const QString &ownerName)
{
    const QString trimmed = ownerName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Manager") : trimmed;
}

double statementValue(const QMap<QString, double> &statements, const QString &key)
{
    return statements.value(key, 0.0);
}

// A display currency that belongs to the language is kept without looking at its rate. Otherwise
// the language's local currency is used if it has a positive rate, and USD if not.
QString currencyView(const QString &displayCurrency, const QString &language, double tomanPerUsd, double usdRate)
{
    if (format::commercialCurrenciesForLanguage(language).contains(displayCurrency))
        return displayCurrency;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    return format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0 ? local : QStringLiteral("USD");
}

bool displayCurrencyAllowed(const QString &currency, double tomanPerUsd)
{
    // Written as a negated "greater than" so that a NaN rate is refused along with zero and
    // negative ones.
    return !(currency == QLatin1String("TOMAN") && !(tomanPerUsd > 0));
}

QList<QVariantMap> activeAccounts(const QList<QVariantMap> &vizivoro)
{
    QList<QVariantMap> active;
    for (const QVariantMap &row : vizivoro) {
        if (qint64(number(row, QStringLiteral("is_active"))) == 1)
            active << row;
    }
    return active;
}

std::optional<double> parseAmount(const QString &typed)
{
    return core::typedNumber(typed);
}

bool manualEntryValid(const QString &memo, const QString &amountText, const QString &debitAccount,
                      const QString &creditAccount)
{
    const std::optional<double> amount = parseAmount(amountText);
    // The optional is tested before it is dereferenced, so text that is not a number fails here.
    // Equal accounts are refused because the entry would cancel itself out.
    return !memo.trimmed().isEmpty() && amount && *amount > 0 && debitAccount != creditAccount;
}

// Both lines carry the same amount on opposite sides, so the entry balances by construction. The
// amount is not checked here; manualEntryValid() is the test that it is positive.
QList<QVariantMap> manualJournalLines(const QString &debitAccount, const QString &creditAccount, double amount)
{
    return {
        QVariantMap{{QStringLiteral("account_code"), debitAccount},
                    {QStringLiteral("debit"), amount},
                    {QStringLiteral("credit"), 0.0}},
        QVariantMap{{QStringLiteral("account_code"), creditAccount},
                    {QStringLiteral("debit"), 0.0},
                    {QStringLiteral("credit"), amount}},
    };
}

// Currencies without a positive rate are dropped and the language's order is kept. The list can be
// empty when no rate is set.
QStringList journalCurrencies(const QString &language, double tomanPerUsd, double usdRate)
{
    QStringList offered;
    for (const QString &code : format::commercialCurrenciesForLanguage(language)) {
        if (format::baseRateForCurrency(code, tomanPerUsd, usdRate) > 0)
            offered << code;
    }
    return offered;
}

QString initialJournalCurrency(const QString &language, double tomanPerUsd, double usdRate)
{
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    return format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0 ? local : QStringLiteral("USD");
}

const QStringList &accountTypes()
{
    static const QStringList types{QStringLiteral("asset"),   QStringLiteral("liability"),
                                   QStringLiteral("equity"),  QStringLiteral("revenue"),
                                   QStringLiteral("contra_revenue"), QStringLiteral("expense")};
    return types;
}

// On 17 March at 14:30 the range runs from 1 March 00:00 to 14:30 that day. The start is built in
// local time, so the moment passed in should be local as well.
std::pair<QDateTime, QDateTime> initialCloseRange(const QDateTime &now)
{
    const QDate today = now.date();
    return {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), now};
}

// Counts after trimming, so padding with spaces doesn't help: "  ok  " has length 2 and is
// refused.
bool reopenReasonAccepted(const QString &reason)
{
    return reason.trimmed().size() >= 5;
}

// The whole text must be an integer: "2024a" and an empty field give no value. The number is not
// limited to a range of years.
std::optional<int> parseYear(const QString &typed)
{
    bool ok = false;
    const int year = typed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

QString fiscalConfirmation(int year)
{
    return QStringLiteral("CLOSE ") + QString::number(year);
}

// Only the typed side is upper-cased, so the expected phrase must stay in capitals. " close 2024 "
// matches for 2024, but two spaces between the words do not.
bool fiscalConfirmationMatches(const QString &typed, int year)
{
    return typed.trimmed().toUpper() == fiscalConfirmation(year);
}

// The profit is printed in minor units, unscaled, with the number of decimals beside it: 12345 and
// 2 give "12345 (2 decimals)". Reading integers directly avoids the precision a double loses on
// very large amounts.
QString fiscalPreviewLine(const QString &label, const QVariantMap &preview)
{
    return label + QStringLiteral(": ") + QString::number(preview.value(QStringLiteral("net_profit_minor")).toLongLong())
        + QStringLiteral(" (") + QString::number(preview.value(QStringLiteral("minor_unit")).toLongLong())
        + QStringLiteral(" decimals)");
}

} // namespace accounting_view

namespace accounting_center {

using accounting_view::number;

QString windowText(Window window)
{
    // Indexed by the enum's numeric value, so this order must follow the enumerators, starting at
    // 0. A new window needs an entry here and a case in range().
    static const char *const names[] = {"month", "year", "all"};
    return QStringLiteral("_AccountingWindow.") + QLatin1String(names[int(window)]);
}

// An absent bound means no limit, which is what the "all" window returns on both ends. As in
// initialCloseRange(), the start is in local time.
std::pair<std::optional<QDateTime>, std::optional<QDateTime>> range(Window window, const QDateTime &now)
{
    const QDate today = now.date();
    switch (window) {
    case Window::month:
        return {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), now};
    case Window::year:
        return {QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)), now};
    case Window::all:
        break;
    }
    return {std::nullopt, std::nullopt};
}

// Positive means the account stands on its normal side: a credit account with debit 20 and credit
// 100 gives 80. Any side other than "credit" is treated as debit.
double AccountPosition::balance() const
{
    return normalSide == QLatin1String("credit") ? credit - debit : debit - credit;
}

QList<QVariantMap> ledgerLines(const QVariantMap &generalLedger)
{
    QList<QVariantMap> lines;
    for (const QVariant &entry : generalLedger.value(QStringLiteral("entries")).toList()) {
        if (entry.typeId() == QMetaType::QVariantMap)
            lines << entry.toMap();
    }
    return lines;
}

// Groups the lines by account code and skips those without one. The first line seen for a code
// fixes its name and normal side; later lines only add to the sums.
QList<AccountPosition> positions(const QList<QVariantMap> &lines)
{
    QList<AccountPosition> result;
    QMap<QString, qsizetype> indexOfCode;
    for (const QVariantMap &line : lines) {
        const QString code = accounting_view::text(line, QStringLiteral("account_code"));
        if (code.isEmpty())
            continue;
        auto found = indexOfCode.constFind(code);
        if (found == indexOfCode.constEnd()) {
            AccountPosition position;
            position.code = code;
            const QVariant name = line.value(QStringLiteral("account_name"));
            position.name = name.isValid() && !name.isNull() ? name.toString() : code;
            const QVariant side = line.value(QStringLiteral("normal_side"));
            position.normalSide = side.isValid() && !side.isNull() ? side.toString() : QStringLiteral("debit");
            // The size before the append is the index of the new element, so this insert must come
            // first. Indexes are stored instead of pointers because appending can move the
            // elements.
            found = indexOfCode.insert(code, result.size());
            result << position;
        }
        AccountPosition &position = result[*found];
        position.debit += number(line, QStringLiteral("debit"));
        position.credit += number(line, QStringLiteral("credit"));
    }
    // Codes compare as text, so "10000" would sort before "2000". Sorting invalidates the stored
    // indexes, so it has to wait until all lines are added.
    std::sort(result.begin(), result.end(),
              [](const AccountPosition &a, const AccountPosition &b) { return a.code < b.code; });
    return result;
}

// An account without lines has no position and yields 0, so figures() works on a partly used
// chart.
double balanceOf(const QList<AccountPosition> &positions, const QString &code)
{
    double sum = 0;
    for (const AccountPosition &position : positions) {
        if (position.code == code)
            sum += position.balance();
    }
    return sum;
}

double sumOf(const QList<AccountPosition> &positions, const QStringList &codes)
{
    double sum = 0;
    for (const QString &code : codes)
        sum += balanceOf(positions, code);
    return sum;
}

// Sales 1000, returns 50 and goods cost 600 give a gross profit of 350; other income 20 and
// expenses 100 then give a net profit of 270. Returns are subtracted, which relies on the lines
// marking that account as debit-sided. Receivables, payables and inventory cover only the lines
// the positions were built from.
Figures figures(const QList<AccountPosition> &positions)
{
    Figures f;
    f.sales = balanceOf(positions, QStringLiteral("4000"));
    f.returns = balanceOf(positions, QStringLiteral("4100"));
    f.costOfGoodsSold = balanceOf(positions, QStringLiteral("5000"));
    f.expenses = sumOf(positions, {QStringLiteral("6000"), QStringLiteral("6100"), QStringLiteral("6110"),
                                   QStringLiteral("6200"), QStringLiteral("6210"), QStringLiteral("6300"),
                                   QStringLiteral("6310")});
    f.otherIncome = sumOf(positions, {QStringLiteral("4900"), QStringLiteral("4905")});
    f.grossProfit = f.sales - f.returns - f.costOfGoodsSold;
    f.netProfit = f.grossProfit + f.otherIncome - f.expenses;
    f.receivables = balanceOf(positions, QStringLiteral("1100"));
    f.payables = balanceOf(positions, QStringLiteral("2000"));
    f.inventory = balanceOf(positions, QStringLiteral("1200"));
    return f;
}

bool windowBalanced(const QVariantMap &generalLedger, const QString &currency)
{
    const double difference = std::abs(number(generalLedger, QStringLiteral("period_debit"))
                                       - number(generalLedger, QStringLiteral("period_credit")));
    // A currency without decimals allows a difference of up to half a unit, so 0.4 passes there
    // but fails where decimals exist. Unlike isBalanced(), the limit itself is accepted.
    const double tolerance = format::currencyFractionDigits(currency) != 0 ? 0.01 : 0.5;
    return difference <= tolerance;
}

// Walks backwards from the end, so lines in date order come out newest first. Of 30 lines it
// returns the 30th down to the 19th.
QList<QVariantMap> latestActivity(const QList<QVariantMap> &lines)
{
    QList<QVariantMap> latest;
    for (auto it = lines.crbegin(); it != lines.crend() && latest.size() < 12; ++it)
        latest << *it;
    return latest;
}

QList<WalletAccount> walletsOf(const QList<WalletAccount> &wallets, const QString &currency)
{
    QList<WalletAccount> result;
    for (const WalletAccount &wallet : wallets) {
        if (wallet.currency == currency)
            result << wallet;
    }
    return result;
}

// Only wallets in the given currency are added, so nothing is converted. A wallet without an id is
// skipped and one without a recorded balance adds 0. Rounding happens once, on the sum, so
// per-wallet rounding errors don't build up.
double cashTotal(const QList<WalletAccount> &wallets, const QMap<qint64, double> &balances, const QString &currency)
{
    double sum = 0;
    for (const WalletAccount &wallet : walletsOf(wallets, currency)) {
        if (wallet.id)
            sum += balances.value(*wallet.id, 0.0);
    }
    return format::roundCurrencyAmount(sum, currency);
}

} // namespace accounting_center
