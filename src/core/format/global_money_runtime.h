#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

// The settings of one money and date profile, as GlobalMoneyRuntime::configure takes them.
struct GlobalMoneyProfile
{
    QStringList allowedCurrencies;
    QString baseCurrency;
    QString countryCode;
    QMap<QString, int> minorUnits;
    QMap<QString, QString> symbols;
    QString datePattern;
    QString decimalSeparator;
    QString groupingSeparator;
    // Currency to base-currency units per unit, in the given order.
    QList<std::pair<QString, double>> rates;
    // Accepted and not kept: every number is formatted with an en_US pattern.
    QString numberLocale;
    QString reportingCurrency;
    QString timePattern;
};

// The process-wide money and date profile. It starts as the Iraqi profile (IQ, IQD, USD) and is
// configured from the globalization profile on every reload; once configured it stays so.
// Interface thread only.
class GlobalMoneyRuntime
{
public:
    GlobalMoneyRuntime() = delete;

    static void configure(const GlobalMoneyProfile &profile);

    static bool configured();
    static QString countryCode();
    static QString baseCurrency();
    static QString reportingCurrency();
    static QString datePattern();
    static QString timePattern();
    static QString decimalSeparator();
    static QString groupingSeparator();
    static QStringList allowedCurrencies();
    static QList<std::pair<QString, double>> rates();
    static QMap<QString, int> minorUnits();
    static QMap<QString, QString> symbols();

    // Configured with a country other than "IQ": the profile's rules replace the per-language ones.
    static bool usesProfileRules();

    // 1 for the base currency, else the stored rate when positive, else 0.
    static double rateFor(const QString &currency);
    // The amount with the currency's decimals and the runtime separators, without a label.
    static QString format(double amount, const QString &currency);

    // Back to the start profile; tests only.
    static void resetForTesting();
};
