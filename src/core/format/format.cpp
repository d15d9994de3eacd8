/*
 * Turns amounts, exchange rates, percentages and dates into display text for the interface
 * languages, and sets that text in Unicode isolates so that it keeps its order inside
 * right-to-left words. GlobalMoneyRuntime::configure fills one process-wide state (base currency,
 * rates, digits, symbols, patterns), and nearly everything below reads it; until then built-in
 * defaults apply. Amounts come in base currency, and a rate is the number of base units in one
 * unit of a currency, so dividing converts away from the base. A money text is normally made by
 * normalising the code, converting, rounding, formatting, adding a label and isolating the result
 * last. The state has no lock, so configure must not run while another thread formats.
 */
#include "core/format/format.h"

#include "core/format/bidi.h"

#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// These are objects built at program start, and RuntimeState copies them on its first use, so
// runtime() must not be reached from the static initialisers of other source files.
const QString kIqd = QStringLiteral("IQD");
const QString kUsd = QStringLiteral("USD");
const QString kToman = QStringLiteral("TOMAN");
const QString kTry = QStringLiteral("TRY");
const QString kEur = QStringLiteral("EUR");
// Stands where the figure would be when no rate is known; the trailing space is part of it, so a
// label is appended directly ("— USD").
const QString kDash = QStringLiteral("— ");

// The member initialisers are the rules in force before configure, and what resetForTesting goes
// back to.
struct RuntimeState
{
    bool configured = false;
    QString countryCode = QStringLiteral("IQ");
    QString baseCurrency = kIqd;
    QString reportingCurrency = kUsd;
    QString datePattern = QStringLiteral("dd/MM/yyyy");
    QString timePattern = QStringLiteral("HH:mm");
    QString decimalSeparator = QStringLiteral(".");
    QString groupingSeparator = QStringLiteral(",");
    QStringList allowedCurrencies = {kIqd, kUsd};
    // Each rate is the worth of one unit in base currency: with IQD as base, {USD, 1310} means
    // that a dollar is 1310 dinars.
    QList<std::pair<QString, double>> rates = {{kIqd, 1.0}};
    // A code without an entry counts as having two decimals (see currencyFractionDigits).
    QMap<QString, int> minorUnits = {{kIqd, 0}, {kUsd, 2}, {kToman, 0}};
    QMap<QString, QString> symbols = {{kIqd, QStringLiteral("د.ع")}, {kUsd, QStringLiteral("$")},
                                      {kToman, QStringLiteral("تومان")}};
};

// The state is built on the first call and handed out by reference, so a write through it is seen
// by every later reader.
RuntimeState &runtime()
{
    static RuntimeState state;
    return state;
}

// A fixed locale keeps Latin digits, "," for groups and "." for decimals whatever the system is
// set to; GlobalMoneyRuntime::format relies on exactly these two separators when it swaps them.
const QLocale &usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The number with exactly `decimals` decimals, grouped by three with "," and "." before the
// decimals; a value that rounds to zero has no sign.
QString fixedText(double value, int decimals)
{
    // For -0.004 with two decimals the locale gives "-0.00"; no digit from 1 to 9 is found, so the
    // sign goes and "0.00" is returned. For -0.04 the 4 keeps the sign.
    QString text = usLocale().toString(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-'))) {
        static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
        if (!text.contains(nonZero))
            text.remove(0, 1);
    }
    return text;
}

// Unlike normalizedLanguage, this does not replace an empty language by the interface's, so
// callers that branch on the result send an empty one to their default case.
QString lowered(const QString &language)
{
    return language.trimmed().toLower();
}

// An empty language means the current interface language.
QString normalizedLanguage(const QString &language)
{
    return ZeltoI18n::normalizeLanguage(language.isEmpty() ? ZeltoI18n::language() : language);
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double value)
{
    return std::round(value);
}

} // namespace

// The base currency has to be set before the allowed list and the rates, because both are built
// around it. Allowed currencies and rates are replaced as a whole, while minor units and symbols
// are laid over what the state already holds.
void GlobalMoneyRuntime::configure(const GlobalMoneyProfile &profile)
{
    RuntimeState &state = runtime();
    state.countryCode = profile.countryCode.trimmed().toUpper();
    state.baseCurrency = format::normalizeCurrency(profile.baseCurrency);
    state.reportingCurrency = format::normalizeCurrency(profile.reportingCurrency);
    // A blank pattern falls back to the default, so date and time texts never come out empty for
    // lack of a pattern.
    const QString datePattern = profile.datePattern.trimmed();
    state.datePattern = datePattern.isEmpty() ? QStringLiteral("dd/MM/yyyy") : datePattern;
    const QString timePattern = profile.timePattern.trimmed();
    state.timePattern = timePattern.isEmpty() ? QStringLiteral("HH:mm") : timePattern;
    // The separators are tested without trimming, because a space is a valid grouping separator
    // ("1 234").
    state.decimalSeparator = profile.decimalSeparator.isEmpty() ? QStringLiteral(".") : profile.decimalSeparator;
    state.groupingSeparator = profile.groupingSeparator.isEmpty() ? QStringLiteral(",") : profile.groupingSeparator;

    // Codes are compared after normalising, so "usd" and "USD" make one entry, as do "IRT" and
    // "TOMAN"; a malformed code becomes IQD.
    QStringList allowed;
    for (const QString &code : profile.allowedCurrencies) {
        const QString normalized = format::normalizeCurrency(code);
        if (!allowed.contains(normalized))
            allowed.append(normalized);
    }
    // The base currency is put first only when the profile left it out; otherwise it keeps the
    // place the profile gave it. Either way the list is never empty, which
    // commercialCurrenciesForLanguage counts on.
    if (!allowed.contains(state.baseCurrency))
        allowed.prepend(state.baseCurrency);
    state.allowedCurrencies = allowed;

    // Codes are stored as the profile writes them, while rateFor looks for normalised ones, so the
    // profile must supply codes such as "TOMAN" in their final form.
    QList<std::pair<QString, double>> rates = {{state.baseCurrency, 1.0}};
    for (const auto &[code, rate] : profile.rates) {
        // A code given twice keeps its first position and takes the last rate.
        auto existing = std::find_if(rates.begin(), rates.end(), [&](const auto &row) { return row.first == code; });
        if (existing != rates.end())
            existing->second = rate;
        else
            rates.append({code, rate});
    }
    state.rates = rates;

    // Entries the profile does not mention stay, so IQD, USD and TOMAN keep their default digits
    // and symbols unless it overrides them.
    QMap<QString, int> minorUnits = state.minorUnits;
    for (auto it = profile.minorUnits.constBegin(); it != profile.minorUnits.constEnd(); ++it)
        minorUnits.insert(it.key(), it.value());
    state.minorUnits = minorUnits;
    QMap<QString, QString> symbols = state.symbols;
    for (auto it = profile.symbols.constBegin(); it != profile.symbols.constEnd(); ++it)
        symbols.insert(it.key(), it.value());
    state.symbols = symbols;
    // From here on currencyAmount follows each currency's own digits and the profile's separators
    // instead of the plain money() form.
    state.configured = true;
}

bool GlobalMoneyRuntime::configured() { return runtime().configured; }
QString GlobalMoneyRuntime::countryCode() { return runtime().countryCode; }
QString GlobalMoneyRuntime::baseCurrency() { return runtime().baseCurrency; }
QString GlobalMoneyRuntime::reportingCurrency() { return runtime().reportingCurrency; }
QString GlobalMoneyRuntime::datePattern() { return runtime().datePattern; }
QString GlobalMoneyRuntime::timePattern() { return runtime().timePattern; }
QString GlobalMoneyRuntime::decimalSeparator() { return runtime().decimalSeparator; }
QString GlobalMoneyRuntime::groupingSeparator() { return runtime().groupingSeparator; }
QStringList GlobalMoneyRuntime::allowedCurrencies() { return runtime().allowedCurrencies; }
QList<std::pair<QString, double>> GlobalMoneyRuntime::rates() { return runtime().rates; }
QMap<QString, int> GlobalMoneyRuntime::minorUnits() { return runtime().minorUnits; }
QMap<QString, QString> GlobalMoneyRuntime::symbols() { return runtime().symbols; }

// Iraq keeps the built-in language rules even when a profile is set; any other country code, an
// empty one included, makes the profile's currencies and rates decide.
bool GlobalMoneyRuntime::usesProfileRules()
{
    return runtime().configured && runtime().countryCode != QLatin1String("IQ");
}

// Zero means that no rate is known, so callers must test for a value above zero before dividing.
// The base currency is answered before the list is read and is 1 whatever the list says.
double GlobalMoneyRuntime::rateFor(const QString &currency)
{
    const RuntimeState &state = runtime();
    const QString code = format::normalizeCurrency(currency);
    if (code == state.baseCurrency)
        return 1.0;
    for (const auto &[rateCode, rate] : state.rates) {
        // The comparison also turns a negative or NaN rate into the "unknown" zero.
        if (rateCode == code)
            return rate > 0 ? rate : 0.0;
    }
    return 0.0;
}

// The amount is rounded before it is written, so halves follow roundCurrencyAmount and not the
// locale's own formatting.
QString GlobalMoneyRuntime::format(double amount, const QString &currency)
{
    const RuntimeState &state = runtime();
    const int digits = format::currencyFractionDigits(currency);
    const QString text = fixedText(format::roundCurrencyAmount(amount, currency), digits);
    if (state.decimalSeparator == QLatin1String(".") && state.groupingSeparator == QLatin1String(","))
        return text;
    QString swapped = text;
    // The commas are parked as NUL characters so that the two replacements cannot mix. With "."
    // for groups and "," for decimals, "1,234.50" ends as "1.234,50"; replacing commas by dots
    // directly would leave two dots that could no longer be told apart.
    swapped.replace(QLatin1Char(','), QChar(u'\0'));
    swapped.replace(QLatin1Char('.'), state.decimalSeparator);
    swapped.replace(QChar(u'\0'), state.groupingSeparator);
    return swapped;
}

void GlobalMoneyRuntime::resetForTesting()
{
    runtime() = RuntimeState();
}

namespace format {

// Gives the one spelling that every comparison here uses. Only the form is checked, so an
// unfamiliar "XYZ" passes, while an empty text or "us$" becomes IQD.
QString normalizeCurrency(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper == QLatin1String("IRT"))
        return kToman;
    // Five letters are allowed because TOMAN has five.
    static const QRegularExpression valid(QStringLiteral("^[A-Z]{3,5}$"));
    return valid.match(upper).hasMatch() ? upper : kIqd;
}

// IQD and TOMAN have no decimals even if the profile registers some. Other codes are held between
// 0 and 2, so a registered 3 counts as 2.
int currencyFractionDigits(const QString &currency)
{
    const QString code = normalizeCurrency(currency);
    if (code == kIqd || code == kToman)
        return 0;
    return std::clamp(runtime().minorUnits.value(code, 2), 0, 2);
}

// The amount is scaled so that the last kept digit stands in the units, rounded, and scaled back:
// 12.346 USD goes through 1234.6 and 1235 to 12.35, while 1250.5 IQD has factor 1 and becomes
// 1251.
double roundCurrencyAmount(double amount, const QString &currency)
{
    const double factor = std::pow(10.0, currencyFractionDigits(currency));
    return roundHalfAway(amount * factor) / factor;
}

// Shows up to two decimals without idle zeros: 5 gives "5", 2.5 gives "2.5" and 2.05 stays "2.05".
// The separators are fixed here; the profile's do not apply.
QString money(double amount)
{
    QString text = fixedText(std::round(amount * 100.0) / 100.0, 2);
    // ".00" has to be tested first, since it also ends in a zero: "10.00" would otherwise lose one
    // character and read "10.0".
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    else if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// The currency matters only once a profile is set: 1250.5 IQD reads "1,250.5" before configure
// and, with the default separators, "1,251" after it.
QString currencyAmount(double amount, const QString &currency)
{
    return GlobalMoneyRuntime::configured() ? GlobalMoneyRuntime::format(amount, currency) : money(amount);
}

// The result is above zero in every case, so callers may divide by it unchecked. A missing,
// negative or NaN rate counts as 1, which leaves the amount unconverted.
double rateForCurrency(const QString &currency, double rate)
{
    if (normalizeCurrency(currency) == GlobalMoneyRuntime::baseCurrency() || !(rate > 0))
        return 1.0;
    return rate;
}

// The base is the runtime's base currency, which need not be IQD. With a rate of 1310, 262,000
// becomes 200.
double fromBaseIqd(double baseAmount, const QString &currency, double rate)
{
    return baseAmount / rateForCurrency(currency, rate);
}

// The inverse of fromBaseIqd for the same currency and rate: 200 at 1310 gives 262,000.
double toBaseIqd(const QString &currency, double amount, double rate)
{
    return amount * rateForCurrency(currency, rate);
}

// A rate held by the runtime wins over the rates passed in. Here usdRate is base units for a
// dollar and tomanRate is tomans for a dollar. A result of zero means unknown, which callers have
// to handle.
double baseRateForCurrency(const QString &currency, double tomanRate, double usdRate)
{
    const QString code = normalizeCurrency(currency);
    const double runtimeRate = GlobalMoneyRuntime::rateFor(code);
    if (runtimeRate > 0)
        return runtimeRate;
    if (code == kUsd)
        return usdRate > 0 ? usdRate : 1.0;
    // Both rates are per dollar, so their quotient is the worth of one toman in base units: 1310 /
    // 65,500 = 0.02.
    if (code == kToman)
        return usdRate > 0 && tomanRate > 0 ? usdRate / tomanRate : 0.0;
    return code == GlobalMoneyRuntime::baseCurrency() ? 1.0 : 0.0;
}

// An unknown rate gives 0 here, where toBaseIqd would pass the amount on unconverted; the two are
// not interchangeable.
double toBaseForCurrency(const QString &currency, double amount, double tomanRate, double usdRate)
{
    const double rate = baseRateForCurrency(currency, tomanRate, usdRate);
    return rate > 0 ? amount * rate : 0.0;
}

// Mirrors toBaseForCurrency, the zero for an unknown rate included, which also keeps the division
// away from a zero rate.
double fromBaseForCurrency(const QString &currency, double baseAmount, double tomanRate, double usdRate)
{
    const double rate = baseRateForCurrency(currency, tomanRate, usdRate);
    return rate > 0 ? baseAmount / rate : 0.0;
}

namespace {

// A symbol registered as blank counts as none, so an amount is never left without a label.
QString symbolOrCode(const QString &code)
{
    const QString symbol = runtime().symbols.value(code);
    return symbol.trimmed().isEmpty() ? code : symbol;
}

// An empty result tells the caller to show the code USD instead.
QString usdWord(const QString &language)
{
    if (language == QLatin1String("fa"))
        return QStringLiteral("دلار");
    if (language == QLatin1String("ar") || language == QLatin1String("ku"))
        return QStringLiteral("دولار");
    return {};
}

} // namespace

// The special cases come before the symbol table because they differ from it: Turkish shows the
// code IQD and not the registered Arabic symbol, and the toman's word appears only in Persian
// although it is registered as the symbol for all languages.
QString currencyCompactLabel(const QString &currency, const QString &language)
{
    const QString code = normalizeCurrency(currency);
    const QString lang = normalizedLanguage(language);
    if (code == kUsd) {
        const QString word = usdWord(lang);
        return word.isEmpty() ? kUsd : word;
    }
    if (lang == QLatin1String("tr")) {
        if (code == kIqd || code == kTry)
            return code;
        if (code == kToman)
            return QStringLiteral("Tümen");
    }
    if (code == kToman)
        return lang == QLatin1String("fa") ? QStringLiteral("تومان") : kToman;
    return symbolOrCode(code);
}

// Differs from currencyCompactLabel in Turkish only, where the dollar, dinar and lira are written
// out as names.
QString currencyNativeLabel(const QString &currency, const QString &language)
{
    const QString code = normalizeCurrency(currency);
    const QString lang = normalizedLanguage(language);
    const bool turkish = lang == QLatin1String("tr");
    if (code == kUsd) {
        if (turkish)
            return QStringLiteral("ABD doları");
        const QString word = usdWord(lang);
        return word.isEmpty() ? kUsd : word;
    }
    if (turkish && code == kIqd)
        return QStringLiteral("Irak dinarı");
    if (turkish && code == kTry)
        return QStringLiteral("Türk lirası");
    if (code == kToman) {
        if (lang == QLatin1String("fa"))
            return QStringLiteral("تومان");
        return turkish ? QStringLiteral("Tümen") : kToman;
    }
    return symbolOrCode(code);
}

QString currencyName(const QString &currency, const QString &language)
{
    struct Names
    {
        const char *code, *ku, *ar, *fa, *en, *tr;
    };
    // The columns must stay in the order of the fields of Names, since the rows are filled by
    // position. The words are read back as UTF-8.
    static const Names names[] = {
        {"IQD", "دینار", "دينار", "دینار", "Iraqi dinar", "Irak dinarı"},
        {"USD", "دولار", "دولار", "دلار", "US dollar", "ABD doları"},
        {"TOMAN", "تمەن", "تومان", "تومان", "Toman", "Tümen"},
        {"TRY", "لیرەی تورکی", "ليرة تركية", "لیر ترکیه", "Turkish lira", "Türk lirası"},
        {"EUR", "یۆرۆ", "يورو", "یورو", "Euro", "Euro"},
    };
    const QString code = normalizeCurrency(currency);
    const QString lang = normalizedLanguage(language);
    for (const Names &n : names) {
        if (code != QLatin1String(n.code))
            continue;
        // A language without a column of its own reads the English name.
        const char *word = lang == QLatin1String("ku") ? n.ku
            : lang == QLatin1String("ar")              ? n.ar
            : lang == QLatin1String("fa")              ? n.fa
            : lang == QLatin1String("tr")              ? n.tr
                                                       : n.en;
        return QString::fromUtf8(word);
    }
    // A valid code outside the table is its own name.
    return code;
}

// Under profile rules every allowed currency is listed, so the result can hold one name or more
// than two. Otherwise the text is fixed by language, and one without an entry, such as English,
// gets "USD".
QString localizedCurrencyPairLabel(const QString &language)
{
    if (GlobalMoneyRuntime::usesProfileRules()) {
        // Codes in English; the language's currency names elsewhere.
        const QString lang = normalizedLanguage(language);
        QStringList parts;
        for (const QString &code : GlobalMoneyRuntime::allowedCurrencies())
            parts.append(lang == QLatin1String("en") ? code : currencyName(code, lang));
        return parts.join(QStringLiteral(" + "));
    }
    static const QMap<QString, QString> labels = {
        {QStringLiteral("fa"), QStringLiteral("تومان + دلار")},
        {QStringLiteral("ar"), QStringLiteral("دينار + دولار")},
        {QStringLiteral("ku"), QStringLiteral("دینار + دولار")},
        {QStringLiteral("tr"), QStringLiteral("Türk lirası + ABD doları")},
        {QStringLiteral("de"), QStringLiteral("Euro + US-Dollar")},
    };
    return labels.value(lowered(language), kUsd);
}

// The first source that answers wins: the language pack, then the toman for Iran, then the
// profile's base currency, then the table by language, and IQD at the end.
QString primaryLocalCurrencyForLanguage(const QString &language)
{
    const QString lang = lowered(language);
    if (const ZeltoLanguagePack *pack = ZeltoLanguagePackRegistry::pack(lang)) {
        if (!pack->defaultCurrency.isEmpty())
            return normalizeCurrency(pack->defaultCurrency);
    }
    // This has to precede the usesProfileRules test, which is also true for IR and would return
    // the profile's base currency even where the toman is allowed.
    if (GlobalMoneyRuntime::configured() && GlobalMoneyRuntime::countryCode() == QLatin1String("IR")
        && GlobalMoneyRuntime::allowedCurrencies().contains(kToman))
        return kToman;
    if (GlobalMoneyRuntime::usesProfileRules())
        return GlobalMoneyRuntime::baseCurrency();
    // Kurdish and Arabic have no entry and so take the IQD default.
    static const QMap<QString, QString> local = {
        {QStringLiteral("fa"), kToman},
        {QStringLiteral("tr"), kTry},
        {QStringLiteral("de"), kEur},
        {QStringLiteral("en"), kUsd},
    };
    return local.value(lang, kIqd);
}

// A language pack's own list is returned without checking it against the profile's allowed
// currencies; only the built-in candidates further down are filtered.
QStringList commercialCurrenciesForLanguage(const QString &language)
{
    if (const ZeltoLanguagePack *pack = ZeltoLanguagePackRegistry::pack(ZeltoI18n::normalizeLanguage(language))) {
        if (!pack->allowedCurrencies.isEmpty()) {
            QStringList codes;
            for (const QString &code : pack->allowedCurrencies) {
                const QString normalized = normalizeCurrency(code);
                if (!codes.contains(normalized))
                    codes.append(normalized);
            }
            return codes;
        }
    }
    if (GlobalMoneyRuntime::usesProfileRules())
        return GlobalMoneyRuntime::allowedCurrencies();
    const QString local = primaryLocalCurrencyForLanguage(language);
    // The usual pair is the local currency and the dollar. Where the dollar itself is local, IQD
    // takes the other place, so that USD is not listed twice.
    const QStringList candidates = local == kUsd ? QStringList{kIqd, kUsd} : QStringList{local, kUsd};
    if (!GlobalMoneyRuntime::configured())
        return candidates;
    const QStringList allowed = GlobalMoneyRuntime::allowedCurrencies();
    QStringList kept;
    for (const QString &code : candidates) {
        if (allowed.contains(code))
            kept.append(code);
    }
    // With IQD and USD allowed in Iraq, German's EUR and USD shrink to USD alone. If nothing is
    // left, the whole allowed list is offered, so a choice always remains.
    return kept.isEmpty() ? allowed : kept;
}

namespace {

// Digits, Arabic-Indic ones included, have other direction classes, so a text of digits alone has
// no right-to-left letter by this test.
bool isRtlLetter(QChar c)
{
    const QChar::Direction d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL;
}

// In right-to-left text a signed amount reads sign first, from the right ("دولار 250-" on the
// screen): inside a left-to-right run the sign would sit between the digits and the words. A
// signed number outside a nested isolate goes between RLI and PDI, which keeps its digits whole and
// puts its sign on the reading side.
QString signedNumbersRightToLeft(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), isRtlLetter))
        return text;
    // The sign must not follow a letter or digit, so the hyphens in "A-5" or "2024-05" are not
    // taken for signs. The match ends on a digit or a percent sign, which leaves closing
    // punctuation outside: "-1,250." yields "-1,250".
    static const QRegularExpression signedNumber(QStringLiteral(
        "(?<![\\p{L}\\p{N}])[-+\\x{2212}][0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"
        "(?:[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9},.\\x{066B}\\x{066C}]*[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}])?%?"));
    QString result;
    int depth = 0;
    qsizetype at = 0;
    auto matches = signedNumber.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // The depth carries over from one match to the next by counting the marks in the gap
        // between them; a match itself contains none. A closing mark with nothing open is ignored.
        for (qsizetype i = at; i < match.capturedStart(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == kFirstStrongIsolate || c == kLeftToRightIsolate || c == kRightToLeftIsolate)
                ++depth;
            else if (c == kPopDirectionalIsolate && depth > 0)
                --depth;
        }
        result += text.mid(at, match.capturedStart() - at);
        // Inside an isolate the number is copied unchanged, because that isolate has already set
        // its direction.
        result += depth == 0 ? QChar(kRightToLeftIsolate) + match.captured() + QChar(kPopDirectionalIsolate) : match.captured();
        at = match.capturedEnd();
    }
    result += text.mid(at);
    return result;
}

} // namespace

// Safe to apply twice in the sense that a text which is one whole isolate comes back unchanged, so
// callers may pass on amounts that other functions have already isolated.
QString isolated(const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto opens = [](char16_t c) {
        return c == kFirstStrongIsolate || c == kLeftToRightIsolate || c == kRightToLeftIsolate;
    };
    if (opens(text.front().unicode())) {
        // Already isolated as a whole when the first mark is closed by the last character only.
        int depth = 0;
        // Two isolates side by side start with a mark as well, but the first closes before the
        // last character; the loop then stops and the whole gets an outer isolate. The depth
        // cannot fall below zero, since the first character opens and the loop ends when it
        // returns to zero.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (opens(c)) {
                ++depth;
            } else if (c == kPopDirectionalIsolate && --depth == 0) {
                if (i == text.size() - 1)
                    return text;
                break;
            }
        }
    }
    // A bare signed number ("+12.5%", "-250", "+ 0.00") shown in a right-to-left interface reads
    // sign first as well; first-strong would run it left to right, having no letter to go by.
    static const QRegularExpression bareSigned(QStringLiteral("^[-+\\x{2212}] ?[0-9][0-9,.]*%?$"));
    // Only a number without any label matches, with Latin digits and at most one space after the
    // sign. In a left-to-right interface it falls through to the ordinary first-strong isolate.
    if (ZeltoI18n::isRtlLanguage(ZeltoI18n::language()) && bareSigned.match(text).hasMatch())
        return QChar(kRightToLeftIsolate) + text + QChar(kPopDirectionalIsolate);
    // For "-250 دولار" the result nests two isolates: FSI, RLI, "-250", PDI, the word, PDI. The
    // inner one is added only when the text has right-to-left letters.
    return QChar(kFirstStrongIsolate) + signedNumbersRightToLeft(text) + QChar(kPopDirectionalIsolate);
}

// Only the four isolate characters go; other direction marks, such as the right-to-left mark
// U+200F, stay in the text.
QString withoutIsolates(const QString &text)
{
    QString plain = text;
    plain.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == kFirstStrongIsolate || u == kLeftToRightIsolate || u == kRightToLeftIsolate
            || u == kPopDirectionalIsolate;
    });
    return plain;
}

QString isolateNumbers(const QString &text)
{
    // These ranges also contain the Arabic-Indic digits, so a text with such digits but no letters
    // is processed as well.
    static const QRegularExpression rtlLetter(QStringLiteral("[\\x{0590}-\\x{08FF}\\x{FB1D}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    if (!text.contains(rtlLetter))
        return text;
    // A number: optional code or "$", sign, digits with separators, percent sign, optional code.
    // A code of letters and digits ("INV-T-1", "A4") is one run, so it is never cut apart; it is
    // part of a Latin name, and the name around it goes into the same run ("Galaxy A15 Pro"): set
    // apart, the code would stand on the other side of the words it belongs to.
    static const QRegularExpression number(QStringLiteral(
        "(?<![A-Za-z0-9])(?:[A-Za-z][A-Za-z0-9]*(?:[-_./][A-Za-z0-9]+)* )*"
        "(?=[A-Za-z0-9_./-]*[0-9])[A-Za-z][A-Za-z0-9]*(?:[-_./][A-Za-z0-9]+)*"
        "(?: [A-Za-z][A-Za-z0-9]*(?:[-_./][A-Za-z0-9]+)*(?![A-Za-z0-9]))*|"
        "(?:(?:IQD|USD|EUR|TRY|TOMAN|IRT)\\s?|\\$)?(?<![A-Za-z0-9])[-+\\x{2212}]?[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"
        "(?:[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9},.:/\\x{066B}\\x{066C}-]*[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}])?"
        "(?:[%\\x{066A}])?(?:\\s?(?:IQD|USD|EUR|TRY|TOMAN|IRT)\\b)?|\\b(?:IQD|USD|EUR|TRY|TOMAN|IRT)\\b"));
    // The text is walked once. Stretches outside isolates go through the number pattern in flush,
    // and whole isolates are copied untouched, so a number already isolated is not wrapped again.
    QString result;
    result.reserve(text.size() + 8);
    qsizetype start = 0;
    int depth = 0;
    // Handles the stretch from start to end and leaves start alone; the loop below moves it. The
    // pattern runs on a copy of the stretch, so a match cannot reach into a neighbouring isolate.
    const auto flush = [&](qsizetype end) {
        const QString piece = text.mid(start, end - start);
        qsizetype at = 0;
        auto matches = number.globalMatch(piece);
        while (matches.hasNext()) {
            const auto match = matches.next();
            result += piece.mid(at, match.capturedStart() - at);
            // A signed number reads sign first from the right (see signedNumbersRightToLeft).
            const QString run = match.captured();
            // Only a sign in first place counts: "-250" goes into RLI, while "IQD -250" begins
            // with its code and goes into LRI.
            const bool signedRun = !run.isEmpty() && (run.front() == QLatin1Char('-') || run.front() == QLatin1Char('+')
                                                      || run.front() == QChar(0x2212));
            result += QChar(signedRun ? kRightToLeftIsolate : kLeftToRightIsolate) + run + QChar(kPopDirectionalIsolate);
            at = match.capturedEnd();
        }
        result += piece.mid(at);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == kFirstStrongIsolate || c == kLeftToRightIsolate || c == kRightToLeftIsolate) {
            // Nested openings only raise the depth. The outermost one closes off the plain stretch
            // before it, and start then marks where the isolate begins.
            if (depth++ == 0) {
                flush(i);
                start = i;
            }
        } else if (c == kPopDirectionalIsolate && depth > 0 && --depth == 0) {
            // Copies the isolate with both its marks, hence the + 1, and the next plain stretch
            // starts right behind it.
            result += text.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    if (depth > 0)
        result += text.mid(start); // an isolate left open runs to the end
    else
        flush(text.size());
    return result;
}

// Uses the rate handed in, not the runtime's, and a missing one counts as 1 through
// rateForCurrency. The label is joined before isolating, so that figure and currency stay
// together.
QString moneyInCurrency(const QString &currency, double baseAmount, double rate)
{
    const QString code = normalizeCurrency(currency);
    return isolated(currencyAmount(fromBaseIqd(baseAmount, code, rate), code) + QLatin1Char(' ')
                    + currencyCompactLabel(code));
}

QString transactionMoney(double baseAmount, const QString &currency, double rate)
{
    const QString code = normalizeCurrency(currency);
    const QString text = isolated(currencyAmount(baseAmount / rateForCurrency(code, rate), code) + QLatin1Char(' ')
                                  + currencyCompactLabel(code));
    const QString base = GlobalMoneyRuntime::baseCurrency();
    if (code == base)
        return text;
    // The two amounts are isolated separately, so each keeps its own order around the separator.
    // The base amount goes through money(), which keeps up to two decimals even for a currency
    // that otherwise shows none.
    return text + kDualSeparator + isolated(money(baseAmount) + QLatin1Char(' ') + currencyCompactLabel(base));
}

QString localizedSingleMoney(double baseAmount, const QString &currency, double usdRate, double tomanPerUsd,
                             const QString &language)
{
    const QString code = normalizeCurrency(currency);
    const QString label = currencyCompactLabel(code, normalizedLanguage(language));
    // The two rates change places here: baseRateForCurrency takes the toman rate first, and since
    // both are doubles the compiler would not notice a mix-up.
    const double rate = baseRateForCurrency(code, tomanPerUsd, usdRate);
    // An unknown rate gives a dash with the label instead of a figure in the wrong currency.
    if (!(rate > 0))
        return isolated(kDash + label);
    return isolated(currencyAmount(baseAmount / rate, code) + QLatin1Char(' ') + label);
}

// Converts at the rate passed in for that past amount and does not consult the current rates. For
// the base currency the rate is ignored and taken as 1.
QString historicalCurrencyMoney(const QString &currency, const QString &language, double baseAmount,
                                double historicalRate)
{
    const QString code = normalizeCurrency(currency);
    const QString label = currencyCompactLabel(code, normalizedLanguage(language));
    const double rate = code == GlobalMoneyRuntime::baseCurrency() ? 1.0 : historicalRate;
    if (!(rate > 0))
        return isolated(kDash + label);
    // The sign is dropped, so the caller has to show whether the amount came in or went out.
    return isolated(currencyAmount(std::abs(baseAmount / rate), code) + QLatin1Char(' ') + label);
}

// The two-currency text before its parts are isolated.
static QString dualMoneyPlain(double baseAmount, double usdRate, const QString &language, double tomanPerUsd,
                              const QString &separator)
{
    // The branches below test this plain form, so an empty or unlisted language ends at the
    // dollar-only line; the profile branch picks its labels by the normalised language instead.
    const QString lang = lowered(language);
    const auto A = [](double x, const QString &code) { return currencyAmount(x, code); };
    const auto F = [](double x, const QString &code) { return GlobalMoneyRuntime::format(x, code); };
    const double usd = fromBaseIqd(baseAmount, kUsd, usdRate);
    // Under profile rules the pair is base and reporting currency at the runtime's rates, and the
    // rates passed in play no part.
    if (GlobalMoneyRuntime::usesProfileRules()) {
        const QString base = GlobalMoneyRuntime::baseCurrency();
        const QString reporting = GlobalMoneyRuntime::reportingCurrency();
        const QString labelLanguage = normalizedLanguage(language);
        QString text = F(baseAmount, base) + QLatin1Char(' ') + currencyCompactLabel(base, labelLanguage);
        if (reporting == base)
            return text;
        const double rate = GlobalMoneyRuntime::rateFor(reporting);
        // Without a rate the base amount stands alone: a figure is never replaced by a dash.
        if (!(rate > 0))
            return text;
        return text + separator + F(baseAmount / rate, reporting) + QLatin1Char(' ')
            + currencyCompactLabel(reporting, labelLanguage);
    }
    // The base amount, where the language's own currency has no rate yet; a left-to-right
    // language reads the base currency's code, a right-to-left one the dinar's word (the
    // registry's symbol is the Latin code, which would break the right-to-left line apart).
    const auto inBase = [&](bool rightToLeft) {
        // The dinar's word is used only when the base really is IQD; any other base gets its
        // compact label in a right-to-left language.
        const QString base = GlobalMoneyRuntime::baseCurrency();
        if (rightToLeft && base == kIqd)
            return A(baseAmount, base) + QStringLiteral(" دینار");
        return A(baseAmount, base) + QLatin1Char(' ')
            + (rightToLeft ? currencyCompactLabel(base, normalizedLanguage(language)) : base);
    };
    if (lang == QLatin1String("fa")) {
        const bool known = usdRate > 0 && tomanPerUsd > 0;
        // With 1310 dinars and 65,500 tomans to the dollar, 262,000 dinars / 0.02 = 13,100,000
        // tomans, which matches 200 dollars at 65,500.
        const QString toman = known ? A(baseAmount / (usdRate / tomanPerUsd), kToman) + QStringLiteral(" تومان")
                                    : inBase(true);
        return toman + separator + A(usd, kUsd) + QStringLiteral(" دلار");
    }
    if (lang == QLatin1String("ar"))
        return A(baseAmount, kIqd) + QStringLiteral(" دينار") + separator + A(usd, kUsd) + QStringLiteral(" دولار");
    if (lang == QLatin1String("ku"))
        return A(baseAmount, kIqd) + QStringLiteral(" دینار") + separator + A(usd, kUsd) + QStringLiteral(" دولار");
    // The local rate comes from the runtime, since the parameters carry only dollar and toman
    // rates. usdLabel brings its own leading space, while word gets one here.
    const auto profileLocal = [&](const QString &code, const QString &word, const QString &usdLabel) {
        const double rate = GlobalMoneyRuntime::rateFor(code);
        const QString local = rate > 0 ? F(baseAmount / rate, code) + QLatin1Char(' ') + word : inBase(false);
        return local + separator + A(usd, kUsd) + usdLabel;
    };
    if (lang == QLatin1String("tr"))
        return profileLocal(kTry, QStringLiteral("Türk lirası"), QStringLiteral(" ABD doları"));
    if (lang == QLatin1String("de"))
        return profileLocal(kEur, QStringLiteral("Euro"), QStringLiteral(" US-Dollar"));
    return A(usd, kUsd) + QStringLiteral(" USD");
}

QString localizedDualMoney(double baseAmount, double usdRate, const QString &language, double tomanPerUsd,
                           const QString &separator)
{
    const QString text = dualMoneyPlain(baseAmount, usdRate, language, tomanPerUsd, separator);
    // Splitting at an empty separator would cut the text between characters, so the text is
    // isolated as one piece.
    if (separator.isEmpty())
        return isolated(text);
    // The separator must not occur inside an amount or label: a bare "," would cut "1,250" in two.
    QStringList parts = text.split(separator);
    for (QString &part : parts)
        part = isolated(part);
    return parts.join(separator);
}

// Passes no toman rate, so with the built-in Persian rules the first figure is the base amount,
// not tomans.
QString dualMoney(double baseAmount, double usdRate)
{
    return localizedDualMoney(baseAmount, usdRate, ZeltoI18n::normalizeLanguage(ZeltoI18n::language()), 0);
}

static QString liveExchangeRatePlain(const QString &language, double tomanRate, double usdRate);

// The isolate is added here once, which lets the plain function return from many branches without
// each having to wrap its text.
QString localizedLiveExchangeRate(const QString &language, double tomanRate, double usdRate)
{
    return isolated(liveExchangeRatePlain(language, tomanRate, usdRate));
}

static QString liveExchangeRatePlain(const QString &language, double tomanRate, double usdRate)
{
    const QString lang = lowered(language);
    const auto A = [](double x, const QString &code) { return currencyAmount(x, code); };
    if (GlobalMoneyRuntime::usesProfileRules()) {
        const QString base = GlobalMoneyRuntime::baseCurrency();
        const QString reporting = GlobalMoneyRuntime::reportingCurrency();
        // With base and reporting currency the same there is no rate to quote, so the code stands
        // alone.
        if (reporting == base)
            return base;
        const double rate = GlobalMoneyRuntime::rateFor(reporting);
        if (rate > 0)
            return QStringLiteral("1 ") + reporting + QStringLiteral(" = ") + A(rate, base) + QLatin1Char(' ') + base;
        return QStringLiteral("1 ") + reporting + QStringLiteral(" = — ") + base;
    }
    if (lang == QLatin1String("tr") || lang == QLatin1String("de")) {
        const QString code = lang == QLatin1String("tr") ? kTry : kEur;
        const double localRate = GlobalMoneyRuntime::rateFor(code);
        // Both rates are in base units, so their quotient is the price of a dollar in the local
        // currency: 1310 / 40 = 32.75. If either is unknown the result is 0 and the dash is shown.
        const double x = localRate > 0 ? GlobalMoneyRuntime::rateFor(kUsd) / localRate : 0.0;
        if (x > 0)
            return QStringLiteral("1 USD = ") + A(x, code) + QLatin1Char(' ') + code;
        return QStringLiteral("1 USD = — ") + code;
    }
    if (lang == QLatin1String("en"))
        return kUsd;
    if (lang == QLatin1String("fa")) {
        if (tomanRate > 0)
            return QStringLiteral("1 USD = ") + A(tomanRate, kToman) + QStringLiteral(" تومان");
        return QStringLiteral("1 USD = — تومان");
    }
    // Languages without a branch of their own also end here and read the code IQD.
    const QString word = lang == QLatin1String("ar")   ? QStringLiteral("دينار")
                         : lang == QLatin1String("ku") ? QStringLiteral("دینار")
                                                       : kIqd;
    if (usdRate > 0)
        return QStringLiteral("1 USD = ") + A(usdRate, kIqd) + QLatin1Char(' ') + word;
    return QStringLiteral("1 USD = — ") + word;
}

// The sign's place depends on the language: 25 reads "%25" in Turkish, "25٪" in right-to-left
// languages and "25%" elsewhere.
QString percentText(int value, const QString &language)
{
    const QString code = normalizedLanguage(language);
    const QString number = QString::number(value);
    if (code == QLatin1String("tr"))
        return QLatin1Char('%') + number;
    if (ZeltoI18n::isRtlLanguage(code)) {
        // Kept left to right in its isolate: the Arabic percent sign stands after the digits
        // ("0٪"), never before them as "%0", whatever the words around it.
        return QString(QChar(kLeftToRightIsolate)) + number + QChar(0x066A) + QChar(kPopDirectionalIsolate);
    }
    return number + QLatin1Char('%');
}

// The percent sign follows the digits in all languages, Turkish included, unlike in percentText.
// With sign set, zero and positive values get a plus: 12.5 with one decimal gives "+12.5%".
QString decimalPercentText(double value, int decimals, bool sign, const QString &language)
{
    const QString number = QString::number(value, 'f', std::clamp(decimals, 0, 6)) + QLatin1Char('%');
    const QString written = sign && value >= 0 ? QLatin1Char('+') + number : number;
    if (!ZeltoI18n::isRtlLanguage(normalizedLanguage(language)))
        return written;
    // The left-to-right isolate keeps a sign to the left of its digits, where isolated() would set
    // a bare signed number from the right.
    return QChar(kLeftToRightIsolate) + written + QChar(kPopDirectionalIsolate);
}

// An exact match after trimming and lowering: "fa-IR" does not count, and an empty language is not
// replaced by the interface's.
bool isPersianLanguage(const QString &language)
{
    return lowered(language) == QLatin1String("fa");
}

// The US locale keeps Latin digits, and English names if the pattern asks for month or day names,
// in every interface language. An invalid moment gives an empty text.
QString dateText(const QDateTime &moment)
{
    static const QString fallback = QStringLiteral("dd/MM/yyyy");
    return usLocale().toString(moment, GlobalMoneyRuntime::configured() ? GlobalMoneyRuntime::datePattern() : fallback);
}

QString dateText(const QDate &date)
{
    static const QString fallback = QStringLiteral("dd/MM/yyyy");
    return usLocale().toString(date, GlobalMoneyRuntime::configured() ? GlobalMoneyRuntime::datePattern() : fallback);
}

// Date and time are joined by two spaces in the profile's pattern as well as in the fallback, so
// the layout stays the same when a profile is set.
QString dateTimeText(const QDateTime &moment)
{
    static const QString fallback = QStringLiteral("dd/MM/yyyy  HH:mm");
    const QString pattern = GlobalMoneyRuntime::configured()
        ? GlobalMoneyRuntime::datePattern() + QStringLiteral("  ") + GlobalMoneyRuntime::timePattern()
        : fallback;
    return usLocale().toString(moment, pattern);
}

} // namespace format
