/*
 * Reads, filters, sums and labels expenses and chooses wallets for them. An expense carries its
 * category and payment method inside its note: composeNote() writes them in front as a bracketed
 * tag, and tag() takes them apart again for the category filter and the list rows. shownExpenses()
 * returns positions and not copies, so its result belongs to the exact list it was given. For a
 * payment, currencyWallets() narrows the wallets to one currency, and preferredWalletId() then
 * looks among them for one whose name or kind suits the method.
 */
#include "screens/expenses/expense_rules.h"

#include "models/party_balances.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_i18n.h"
#include "core/format/format.h"

#include <QRegularExpression>

#include <cmath>

namespace expense_rules {

const QStringList &categories()
{
    // These words are stored in the notes and compared letter by letter by the filter, so changing
    // one cuts off the expenses already saved under it.
    static const QStringList list{kGeneral,
                                  QStringLiteral("کرێ و شوێن"),
                                  QStringLiteral("کارمەند"),
                                  QStringLiteral("گواستنەوە"),
                                  QStringLiteral("کارەبا و ئینتەرنێت"),
                                  QStringLiteral("کڕینی بچووک"),
                                  QStringLiteral("تعمیر و خزمەتگوزاری"),
                                  QStringLiteral("بازاڕگەری")};
    return list;
}

QString categoryLabel(const QString &category, const QString &language)
{
    if (const std::optional<ZeltoStoredWords::Forms> forms = ZeltoStoredWords::groupForms(QStringLiteral("expense_category"), category))
        return forms->in(ZeltoI18n::normalizeLanguage(language.isEmpty() ? ZeltoI18n::language() : language));
    return language.isEmpty() ? ZeltoI18n::translate(category) : ZeltoI18n::translateFor(language, category);
}

const QStringList &paymentMethods()
{
    static const QStringList list{QStringLiteral("Cash"), QStringLiteral("FastPay"), QStringLiteral("FIB"), QStringLiteral("K-Card")};
    return list;
}

Tag tag(const QString &storedNote)
{
    // The first bullet ends the category, and the second group runs on to the closing bracket. For
    // "[A • Cash • Main] taxi" the method is therefore "Cash • Main" and the note is "taxi".
    static const QRegularExpression pattern(QStringLiteral("^\\[([^•\\]]+)\\s*•\\s*([^\\]]+)\\]\\s*(.*)\\z"));
    const QRegularExpressionMatch match = pattern.match(storedNote);
    // A note without such a tag keeps its full text and counts as general.
    if (!match.hasMatch())
        return {kGeneral, kFallbackMethod, storedNote};
    return {match.captured(1).trimmed(), match.captured(2).trimmed(), match.captured(3).trimmed()};
}

QString composeNote(const QString &category, const QString &method, const QString &walletName, const QString &typedNote)
{
    return (QStringLiteral("[") + category + QStringLiteral(" • ") + method + QStringLiteral(" • ") + walletName
            + QStringLiteral("] ") + typedNote.trimmed())
        .trimmed();
}

QVector<int> shownExpenses(const QList<ExpenseRecord> &expenses, const QString &search, const QString &category)
{
    const QString query = search.trimmed().toLower();
    QVector<int> shown;
    for (int i = 0; i < expenses.size(); ++i) {
        const ExpenseRecord &expense = expenses.at(i);
        // The note still holds its tag here, so typing a wallet name or a method finds expenses
        // too.
        if (!query.isEmpty() && !expense.title.toLower().contains(query) && !expense.note.toLower().contains(query))
            continue;
        if (category != kAllCategories && tag(expense.note).category != category)
            continue;
        shown << i;
    }
    return shown;
}

// The positions must come from this same list, as at() has no fallback for one past its end.
double sum(const QList<ExpenseRecord> &expenses, const QVector<int> &indexes)
{
    double total = 0;
    for (int i : indexes)
        total += expenses.at(i).amount;
    return total;
}

double sum(const QList<ExpenseRecord> &expenses)
{
    double total = 0;
    for (const ExpenseRecord &expense : expenses)
        total += expense.amount;
    return total;
}

QString summaryLine(int shown, int total, const QString &shownSum, const QString &totalSum, const QString &language)
{
    const QString head = QString::number(shown) + QLatin1Char('/') + QString::number(total);
    return ZeltoI18n::pick(head + QStringLiteral(" تۆمار • دیارکراو: ") + shownSum + QStringLiteral(" • هەموو: ") + totalSum,
                           head + QStringLiteral(" سجل • المحدد: ") + shownSum + QStringLiteral(" • الكل: ") + totalSum,
                           head + QStringLiteral(" رکورد • انتخاب\u200Cشده: ") + shownSum + QStringLiteral(" • همه: ") + totalSum,
                           head + QStringLiteral(" records • Selected: ") + shownSum + QStringLiteral(" • All: ") + totalSum, head + QStringLiteral(" kayıt • Seçilen: ") + shownSum + QStringLiteral(" • Tümü: ") + totalSum,
                           language);
}

QString recordCount(int count, const QString &language)
{
    const QString n = QString::number(count);
    return ZeltoI18n::pick(n + QStringLiteral(" تۆمار"), n + QStringLiteral(" سجل"), n + QStringLiteral(" رکورد"),
                           n + QStringLiteral(" records"), n + QStringLiteral(" kayıt"), language);
}

PanelFigures panelFigures(const QList<WalletTransaction> &movements, qint64 walletId, const QDate &today)
{
    PanelFigures figures;
    for (const WalletTransaction &movement : movements) {
        if (movement.walletId != walletId || movement.type != QLatin1String("expense"))
            continue;
        // The movement's amount is divided by its rate to get back to the wallet's currency, and
        // the sign is dropped: -13100 at an effective rate of 1310 counts as 10.
        const double native = std::abs(movement.amount / party_balance::effectiveRate(movement.exchangeRate));
        figures.total += native;
        if (movement.date.date() == today)
            figures.today += native;
    }
    return figures;
}

std::optional<WalletAccount> panelWallet(const QList<WalletAccount> &wallets, std::optional<qint64> watched)
{
    if (watched) {
        for (const WalletAccount &wallet : wallets)
            if (wallet.id == watched)
                return wallet;
    }
    if (wallets.isEmpty())
        return std::nullopt;
    return wallets.first();
}

QString walletMethod(const WalletAccount &wallet)
{
    const QString text = (wallet.name + QLatin1Char(' ') + wallet.kind).toLower();
    // The tests look for parts of words in a fixed order, so a text with both "fast" and "fib"
    // gives FastPay, and one that fits none of them counts as cash.
    if (text.contains(QLatin1String("fast")))
        return QStringLiteral("FastPay");
    if (text.contains(QLatin1String("fib")))
        return QStringLiteral("FIB");
    if (text.contains(QLatin1String("k-card")) || text.contains(QLatin1String("kcard")) || text.contains(QLatin1String("key")))
        return QStringLiteral("K-Card");
    return QStringLiteral("Cash");
}

std::optional<qint64> preferredWalletId(const QList<WalletAccount> &wallets, const QString &method)
{
    for (const WalletAccount &wallet : wallets)
        if (walletMethod(wallet) == method)
            return wallet.id;
    // No wallet suits the method, so the first one stands in. A returned id is therefore no proof
    // that the method matches.
    if (wallets.isEmpty())
        return std::nullopt;
    return wallets.first().id;
}

QList<WalletAccount> currencyWallets(const QList<WalletAccount> &wallets, const QString &currency)
{
    QList<WalletAccount> found;
    // Wallets without an id are left out, which lets callers read *wallet.id directly.
    for (const WalletAccount &wallet : wallets)
        if (wallet.id && wallet.currency == currency)
            found << wallet;
    return found;
}

QString startingCurrency(const QString &local, const QStringList &offered, const QList<WalletAccount> &wallets,
                         double tomanPerUsd, double usdRate)
{
    // Both parts are needed: a currency with a rate but no wallet has nothing to pay from, and one
    // without a rate cannot be turned into base units.
    const auto usable = [&](const QString &code) {
        return format::baseRateForCurrency(code, tomanPerUsd, usdRate) > 0 && !currencyWallets(wallets, code).isEmpty();
    };
    if (usable(local))
        return local;
    for (const QString &code : offered)
        if (code != local && usable(code))
            return code;
    return local;
}

} // namespace expense_rules
