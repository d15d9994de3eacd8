#pragma once

#include "services/database/record_inputs.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cmath>
#include <optional>

// The rules of the wallets page and its sheets, in plain values: texts in five forms, text repair,
// the currencies offered, the view currency, the page and dashboard figures and the checks the
// sheets make before they write. No widgets here.
namespace wallet_rules {

// One text in the five forms; the language picks Arabic, Persian, English or Turkish, and any other
// code the Kurdish form (translated through the active language's pack).
struct Texts
{
    const char16_t *ku;
    const char16_t *ar;
    const char16_t *fa;
    const char16_t *en;
    const char16_t *tr;
};
QString l(const QString &language, const Texts &texts);
QString l(const QString &language, const QString &ku, const QString &ar, const QString &fa, const QString &en,
          const QString &tr);

// Undoes text whose UTF-8 bytes were once read as Latin-1; at most two passes.
QString cleanWalletText(const QString &text);

// The currencies the page offers: local currency first, then USD, then the rest by code.
QStringList walletCurrencies(const QString &language, const QString &countryCode, const QList<WalletAccount> &wallets);
// The currency the page shows: the chosen one while a wallet has it or it is offered.
QString currencyView(const QString &displayCurrency, const QString &language, const QString &countryCode,
                     const QList<WalletAccount> &wallets);
// Base units per unit: the settings' rate when known, else the money runtime's (0 when none).
double suggestedRate(const QString &currency, double tomanPerUsd, double usdRate);
// GlobalMoneyRuntime::format of the amount, a blank and the compact label.
QString viewMoney(double amount, const QString &currency);

// Native amount of a movement: amount / rate, a rate not above 0 counting as 1.
double nativeAmount(const WalletTransaction &movement);
// Its size in its own currency, never negative.
inline double nativeTransactionAmount(const WalletTransaction &movement) { return std::abs(nativeAmount(movement)); }
// A stored movement the store lets the page edit or delete (wallet_movement::isCorrectable): only
// these are offered the edit and the delete.
bool isEditableManualTransaction(const WalletTransaction &movement);

QList<WalletAccount> viewWallets(const QList<WalletAccount> &wallets, const QString &currency);
double pageTotal(const QList<WalletAccount> &viewWallets, const QMap<qint64, double> &balances, const QString &currency);
QList<WalletTransaction> history(const QList<WalletTransaction> &movements, const QString &currency,
                                 std::optional<qint64> selectedWalletId);

struct Dashboard
{
    double incoming = 0;
    double outgoing = 0;
    double transfers = 0;
    double net = 0;
    int movements = 0;
};
// Today's movements of the view currency, every wallet.
Dashboard dashboard(const QList<WalletTransaction> &movements, const QString &currency, const QDate &today);
// Four metric cards per line above this width, two at or below it.
inline constexpr int kDashboardFourColumnWidth = 620;

// A decimal rate text: a whole rate keeps one decimal place (1310.0); empty when not above 0.
QString rateText(double rate);
// Commas removed, read as a decimal number; 0 when it does not read.
double readAmount(const QString &text);
// A typed amount with its commas removed; blank reads as 0, text that is not a finite number gives
// nothing.
std::optional<double> typedAmount(const QString &text);

// Wallet kinds offered for a country.
QStringList walletKindPresets(const QString &countryCode);

// The owner's trimmed name, or "Manager".
QString actorName(const QString &ownerName);

// The line under the amount in movement mode.
QString rateNote(const QString &currency, const QString &language, double usdRate, double tomanPerUsd);

// The amount of an edited movement as its field starts: the native size with the currency's decimals.
QString editAmountText(const WalletTransaction &movement);

} // namespace wallet_rules
