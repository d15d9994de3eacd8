#pragma once

#include "core/format/global_money_runtime.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Money, currency and date texts for the active language and money profile. Stored amounts are in
// the base currency; a rate is base units per unit of the currency (a usd rate: base units per
// dollar; a toman rate: tomans per dollar). Nothing here throws for an unknown code or a missing
// rate: codes fall back to "IQD", rates to 0 or 1 as each function says, texts to "— ".
namespace format {

// Two-currency texts join their parts with this.
inline const QString kDualSeparator = QStringLiteral("  •  ");

// Upper-case code; "IRT" reads as "TOMAN"; anything not 3 to 5 capital letters as "IQD".
QString normalizeCurrency(const QString &code);
// 0 for IQD and TOMAN; else the runtime's minor units (2 when unknown) clamped to 0..2.
int currencyFractionDigits(const QString &currency);
// Rounded to the currency's decimals, halves away from zero.
double roundCurrencyAmount(double amount, const QString &currency);

// "#,##0.##" with ASCII digits and no currency label, whatever the runtime separators.
QString money(double amount);
// GlobalMoneyRuntime::format once configured, else money().
QString currencyAmount(double amount, const QString &currency);

// 1 for the base currency or a rate that is not positive, else the rate.
double rateForCurrency(const QString &currency, double rate);
double fromBaseIqd(double baseAmount, const QString &currency, double rate);
double toBaseIqd(const QString &currency, double amount, double rate);
// Base units per unit of the currency, or 0 when no rate is known.
double baseRateForCurrency(const QString &currency, double tomanRate, double usdRate);
double toBaseForCurrency(const QString &currency, double amount, double tomanRate, double usdRate);
double fromBaseForCurrency(const QString &currency, double baseAmount, double tomanRate, double usdRate);

// The short label of a currency in a language (the active language when empty).
QString currencyCompactLabel(const QString &currency, const QString &language = {});
QString currencyNativeLabel(const QString &currency, const QString &language);
QString localizedCurrencyPairLabel(const QString &language);
// The language's name of a currency, the word the money texts put after an amount ("دینار",
// "دولار", "Irak dinarı", "US dollar"); the code itself for a currency without one.
QString currencyName(const QString &currency, const QString &language = {});
QString primaryLocalCurrencyForLanguage(const QString &language);
QStringList commercialCurrenciesForLanguage(const QString &language);

// The base amount in the currency, a space and the compact label in the active language.
QString moneyInCurrency(const QString &currency, double baseAmount, double rate);
// The amount in its currency, and the base amount after it when the currency is not the base.
QString transactionMoney(double baseAmount, const QString &currency, double rate);
QString localizedSingleMoney(double baseAmount, const QString &currency, double usdRate, double tomanPerUsd,
                             const QString &language = {});
// The absolute amount at the document's own rate.
QString historicalCurrencyMoney(const QString &currency, const QString &language, double baseAmount,
                                double historicalRate);
QString localizedDualMoney(double baseAmount, double usdRate, const QString &language, double tomanPerUsd,
                           const QString &separator = kDualSeparator);
QString dualMoney(double baseAmount, double usdRate);
QString localizedLiveExchangeRate(const QString &language, double tomanRate, double usdRate);
bool isPersianLanguage(const QString &language);
// A whole-number percentage as the language writes it: "38%" (English), "%38" (Turkish); in
// Kurdish, Arabic and Persian the number and the Arabic percent sign form one right-to-left
// isolate that reads number first from the right ("٪38" on the screen). The language defaults to
// the interface language.
QString percentText(int value, const QString &language = {});
// A percentage with `decimals` decimals and "%" ("45.0%", "-12.3%"); with `sign`, 0 or more is
// written with "+" ("+100.0%"). In a right-to-left language it stands in a left-to-right isolate,
// so that beside right-to-left words it reads as written, sign before digits ("+100.0%", never
// "100.0%+"). The language defaults to the interface language.
QString decimalPercentText(double value, int decimals = 1, bool sign = false, const QString &language = {});

// "dd/MM/yyyy" until configured, then the profile's date pattern; ASCII digits, no time-zone
// conversion.
QString dateText(const QDateTime &moment);
QString dateText(const QDate &date);
// The date, two spaces and the time ("dd/MM/yyyy  HH:mm" until configured).
QString dateTimeText(const QDateTime &moment);

} // namespace format
