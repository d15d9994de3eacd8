#pragma once

#include "services/database/record_inputs.h"

#include <QString>
#include <QStringList>

// The daily rate centre's rules in plain values: the mode of a language, the converter and the
// checks of a save. No widgets here.
namespace daily_rate {

enum class Mode { standard, persian, turkish };

Mode modeFor(const QString &language);
// TOMAN, TRY or IQD.
QString localCurrency(Mode mode);
// The two currencies the converter offers.
QStringList converterCurrencies(Mode mode);

// The typed rates of the page.
struct Rates
{
    double usdIqd = 0;
    double tomanUsd = 0;
    double tryUsd = 0;
};

// Commas removed, trimmed, read as a decimal number; 0 when it does not read.
double readValue(const QString &text);

// Base units per unit of the currency at the typed rates (0 when unknown).
double rateFor(Mode mode, const QString &currency, const Rates &rates);
double toBase(Mode mode, const QString &currency, double amount, const Rates &rates);
double fromBase(Mode mode, const QString &currency, double amount, const Rates &rates);
double converted(Mode mode, const QString &from, const QString &to, double amount, const Rates &rates);

// Keeps the converter's pair valid for the mode: from stays when offered (else USD); to stays when
// offered and different, else becomes the local currency or the other offered one.
void normalizeConverter(Mode mode, QString &from, QString &to);
// After a pick in one dropdown, the other side moves away from the same currency.
void pickFrom(Mode mode, const QString &code, QString &from, QString &to);
void pickTo(Mode mode, const QString &code, QString &from, QString &to);

// The headline value of the mode (usd rate, toman rate or the typed TRY rate).
double headlineValue(Mode mode, double usdRate, double tomanPerUsd, const Rates &typed);
// The value the TRY field starts with: USD/TRY from the money runtime, or empty.
QString initialTryText(double usdRate);
// "1 USD = 1,310 IQD" for a history row, or "—".
QString historyValue(Mode mode, const ExchangeRateRecord &record);

// The message that refuses a save, or empty when it may go on.
QString saveRefusal(Mode mode, const Rates &rates, const QString &language = {});

// One dated rate the Turkish mode records: one unit of the quote is worth the rate in the base.
struct DatedRate
{
    QString base;
    QString quote;
    double rate = 0;
};
QList<DatedRate> turkishDatedRates(const QString &baseCurrency, const Rates &rates);

} // namespace daily_rate
