#pragma once

#include "services/database/record_inputs.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The expense register's rules in plain values: how a stored note reads back, the filter, the
// sums, the wallet panel figures and the new expense sheet's wallet choice. No widgets here.
namespace expense_rules {

inline const QString kAllCategories = QStringLiteral("هەموو");
inline const QString kGeneral = QStringLiteral("گشتی");
inline const QString kFallbackMethod = QStringLiteral("کاش / صندوق");

// The eight categories of an expense (Kurdish values).
const QStringList &categories();
// The shown name of a category (or of "هەموو") in a language; other texts come back translated.
QString categoryLabel(const QString &category, const QString &language = {});
// The payment methods of the new expense sheet.
const QStringList &paymentMethods();

struct Tag
{
    QString category;
    QString method;
    QString note;
};
// The category, method and note read from a stored expense note.
Tag tag(const QString &storedNote);
// "[category • method • wallet] note", trimmed.
QString composeNote(const QString &category, const QString &method, const QString &walletName, const QString &typedNote);

// Indexes of the expenses that pass the search and the category, in list order.
QVector<int> shownExpenses(const QList<ExpenseRecord> &expenses, const QString &search, const QString &category);
double sum(const QList<ExpenseRecord> &expenses, const QVector<int> &indexes);
double sum(const QList<ExpenseRecord> &expenses);

// The summary line: "n/N تۆمار • دیارکراو: S • هەموو: A" in the language.
QString summaryLine(int shown, int total, const QString &shownSum, const QString &totalSum, const QString &language = {});
// "12 تۆمار" in the language.
QString recordCount(int count, const QString &language = {});

struct PanelFigures
{
    double today = 0;
    double total = 0;
};
// The wallet's expense movements among the loaded ones, in the wallet's currency.
PanelFigures panelFigures(const QList<WalletTransaction> &movements, qint64 walletId, const QDate &today);
// The panel's wallet: the watched one while it is listed, else the first.
std::optional<WalletAccount> panelWallet(const QList<WalletAccount> &wallets, std::optional<qint64> watched);

// The payment method a wallet's name and kind suggest.
QString walletMethod(const WalletAccount &wallet);
// The first wallet whose method is the given one, else the first wallet.
std::optional<qint64> preferredWalletId(const QList<WalletAccount> &wallets, const QString &method);
// The wallets with an id whose currency is exactly the given one.
QList<WalletAccount> currencyWallets(const QList<WalletAccount> &wallets, const QString &currency);

// The currency of the cashbox the wallet panel starts on: the language's local currency while it
// has a rate and a wallet to pay from, else the first offered currency that has both (a Turkish
// shop without a lira rate shows its dollar cashbox), else the local currency all the same.
QString startingCurrency(const QString &local, const QStringList &offered, const QList<WalletAccount> &wallets,
                         double tomanPerUsd, double usdRate);

} // namespace expense_rules
