#pragma once

#include <QString>

// The currency a new document or price starts in.
namespace starting_currency {

// The language's local currency, or USD while the local one has no rate (a Turkish shop before
// its lira rate is set), since an amount cannot be stored without its rate.
QString forLanguage(const QString &language, double tomanPerUsd, double usdRate);

// What a page says, in the interface language, when a currency it was asked to show has no rate
// yet: the message names that currency, so a lira without a rate is not sent to the toman's.
QString missingRateMessage(const QString &currency);

} // namespace starting_currency
