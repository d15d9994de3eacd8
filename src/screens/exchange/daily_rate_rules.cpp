/*
 * Turns a language and the typed rates into what the daily rate page shows, converts and stores.
 * modeFor() picks the mode, and several other rules branch on it. A conversion goes through base
 * units: rateFor() gives the base units in one unit of a currency, toBase() multiplies by it and
 * fromBase() divides by it. Zero stands for an unknown rate along that path, so a missing rate
 * ends in 0 and not in a division by zero. Saving needs an order: saveRefusal() has to accept the
 * rates before turkishDatedRates() divides by them.
 */
#include "screens/exchange/daily_rate_rules.h"

#include "core/number_checks.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"

#include <cmath>

namespace daily_rate {

Mode modeFor(const QString &language)
{
    // The whole code has to match after trimming and lowering: " FA " gives persian, while "fa-IR"
    // falls through to standard.
    const QString code = language.trimmed().toLower();
    if (code == QLatin1String("fa"))
        return Mode::persian;
    if (code == QLatin1String("tr"))
        return Mode::turkish;
    return Mode::standard;
}

QString localCurrency(Mode mode)
{
    switch (mode) {
    case Mode::persian: return QStringLiteral("TOMAN");
    case Mode::turkish: return QStringLiteral("TRY");
    case Mode::standard: break;
    }
    return QStringLiteral("IQD");
}

QStringList converterCurrencies(Mode mode)
{
    return {localCurrency(mode), QStringLiteral("USD")};
}

double readValue(const QString &text)
{
    return core::typedNumberOr(text);
}

double rateFor(Mode mode, const QString &currency, const Rates &rates)
{
    // The lira is typed per dollar, so its base rate is crossed through the dollar: 1310 base
    // units and 40 TRY per USD make one lira worth 32.75.
    if (mode == Mode::turkish && currency == QLatin1String("TRY"))
        return rates.tryUsd > 0 ? rates.usdIqd / rates.tryUsd : 0;
    const double rate = format::baseRateForCurrency(currency, rates.tomanUsd, rates.usdIqd);
    return rate > 0 ? rate : 0;
}

double toBase(Mode mode, const QString &currency, double amount, const Rates &rates)
{
    return amount * rateFor(mode, currency, rates);
}

double fromBase(Mode mode, const QString &currency, double amount, const Rates &rates)
{
    const double rate = rateFor(mode, currency, rates);
    return rate > 0 ? amount / rate : 0;
}

double converted(Mode mode, const QString &from, const QString &to, double amount, const Rates &rates)
{
    // With those rates 100 USD become 131000 base units, and 131000 / 32.75 gives 4000 TRY.
    return fromBase(mode, to, toBase(mode, from, amount, rates), rates);
}

namespace {

QString firstOther(const QStringList &codes, const QString &code)
{
    for (const QString &candidate : codes)
        if (candidate != code)
            return candidate;
    return code;
}

} // namespace

void normalizeConverter(Mode mode, QString &from, QString &to)
{
    const QStringList codes = converterCurrencies(mode);
    if (!codes.contains(from))
        from = QStringLiteral("USD");
    if (codes.contains(to) && to != from)
        return;
    to = localCurrency(mode);
    // The local currency can be the one already in from. In Turkish mode TRY to IQD first becomes
    // TRY to TRY, and this step turns the target into USD.
    if (to == from && codes.size() >= 2)
        to = firstOther(codes, from);
}

void pickFrom(Mode mode, const QString &code, QString &from, QString &to)
{
    if (code.isEmpty())
        return;
    from = code;
    // Picking the currency that stands on the other side acts as a swap: with USD to IQD, choosing
    // IQD here leaves IQD to USD.
    if (to == from)
        to = firstOther(converterCurrencies(mode), from);
}

void pickTo(Mode mode, const QString &code, QString &from, QString &to)
{
    if (code.isEmpty())
        return;
    to = code;
    if (from == to)
        from = firstOther(converterCurrencies(mode), to);
}

double headlineValue(Mode mode, double usdRate, double tomanPerUsd, const Rates &typed)
{
    switch (mode) {
    case Mode::persian: return tomanPerUsd;
    case Mode::turkish: return typed.tryUsd;
    case Mode::standard: break;
    }
    return usdRate;
}

QString initialTryText(double usdRate)
{
    const double tryRate = GlobalMoneyRuntime::rateFor(QStringLiteral("TRY"));
    const double usd = GlobalMoneyRuntime::rateFor(QStringLiteral("USD"));
    const double dollar = usd > 0 ? usd : usdRate;
    // The quotient is lira per dollar: 1310 / 32.75 gives 40.
    return tryRate > 0 && dollar > 0 ? format::money(dollar / tryRate) : QString();
}

QString historyValue(Mode mode, const ExchangeRateRecord &record)
{
    double value = 0;
    QString code;
    switch (mode) {
    case Mode::persian:
        value = record.tomanPerUsd;
        code = QStringLiteral("TOMAN");
        break;
    case Mode::turkish: {
        const double usd = GlobalMoneyRuntime::rateFor(QStringLiteral("USD"));
        const double tryRate = GlobalMoneyRuntime::rateFor(QStringLiteral("TRY"));
        value = tryRate > 0 ? (usd > 0 ? usd : record.usdRate) / tryRate : 0;
        code = QStringLiteral("TRY");
        break;
    }
    case Mode::standard:
        value = record.usdRate;
        code = QStringLiteral("IQD");
        break;
    }
    return value > 0 ? QStringLiteral("1 USD = ") + format::money(value) + QLatin1Char(' ') + code : QStringLiteral("—");
}

QString saveRefusal(Mode mode, const Rates &rates, const QString &language)
{
    // Infinity is greater than zero, so the finite test is needed beside the comparison.
    const auto valid = [](double value) { return std::isfinite(value) && value > 0; };
    // This runs before the mode is looked at, so a bad USD rate is reported ahead of a missing
    // toman or lira rate.
    if (!valid(rates.usdIqd))
        return ZeltoI18n::pick(QStringLiteral("نرخی بنەڕەتی هەژمار هەڵەیە؛ سەرەتا لە زمانی کوردی/عەرەبی نرخی USD نوێ بکەرەوە."),
                               QStringLiteral("سعر الأساس المحاسبي غير صالح؛ حدّث سعر USD أولاً من الواجهة العربية/الكردية."),
                               QStringLiteral("نرخ پایه داخلی حسابداری معتبر نیست. ابتدا نرخ پایه دلار را در حالت غیر فارسی بهروزرسانی کنید."),
                               QStringLiteral("The protected accounting benchmark is invalid. Update the USD base rate first."),
                               QStringLiteral("Korunan muhasebe temel kuru geçersiz. Önce USD temel kurunu güncelleyin."), language);
    if (mode == Mode::persian && !valid(rates.tomanUsd))
        return ZeltoI18n::pick(QStringLiteral("بۆ زمانی فارسی نرخی 1 USD بە TOMAN پێویستە."),
                               QStringLiteral("يلزم إدخال سعر 1 USD بالتومان للوضع الفارسي."),
                               QStringLiteral("برای حالت فارسی، نرخ ۱ دلار به تومان الزامی است."),
                               QStringLiteral("A TOMAN per USD rate is required for Persian mode."), QStringLiteral("Farsça mod için USD başına TOMAN kuru gereklidir."), language);
    if (mode == Mode::turkish && !valid(rates.tryUsd))
        return QStringLiteral("Türkiye sistemi için 1 USD karşılığı Türk lirası kuru zorunludur.");
    return {};
}

QList<DatedRate> turkishDatedRates(const QString &baseCurrency, const Rates &rates)
{
    if (baseCurrency == QLatin1String("TRY"))
        return {{QStringLiteral("TRY"), QStringLiteral("USD"), rates.tryUsd}};
    // The lira is the quote here, so its rate is turned over: 40 TRY per USD makes one lira worth
    // 0.025 USD. A tryUsd of 0 would give infinity.
    if (baseCurrency == QLatin1String("USD"))
        return {{QStringLiteral("USD"), QStringLiteral("TRY"), 1 / rates.tryUsd}};
    return {{baseCurrency, QStringLiteral("USD"), rates.usdIqd}, {baseCurrency, QStringLiteral("TRY"), rates.usdIqd / rates.tryUsd}};
}

} // namespace daily_rate
