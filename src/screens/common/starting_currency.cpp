/*
 * Picks the currency to start in from the language and the known rates, and words the message for
 * a currency without a rate.
 */
#include "screens/common/starting_currency.h"

#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"

namespace starting_currency {

QString forLanguage(const QString &language, double tomanPerUsd, double usdRate)
{
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    // A rate of 0 or below counts as not set, and then the answer is USD.
    return format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0 ? local : QStringLiteral("USD");
}

QString missingRateMessage(const QString &currency)
{
    const QString code = format::normalizeCurrency(currency);
    if (code == QLatin1String("TOMAN"))
        return ZeltoI18n::translate(QStringLiteral("سەرەتا نرخی TOMAN لە بەشی نرخی دراو تۆمار بکە."));
    return ZeltoI18n::translate(QStringLiteral("سەرەتا نرخی %1 لە بەشی نرخی دراو تۆمار بکە.")).arg(code);
}

} // namespace starting_currency
