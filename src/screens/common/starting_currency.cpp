#include "screens/common/starting_currency.h"

#include "core/format/format.h"

namespace starting_currency {

QString forLanguage(const QString &language, double tomanPerUsd, double usdRate)
{
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    return format::baseRateForCurrency(local, tomanPerUsd, usdRate) > 0 ? local : QStringLiteral("USD");
}

} // namespace starting_currency
