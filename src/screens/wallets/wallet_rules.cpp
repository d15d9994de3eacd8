/*
 * Turns wallets, movements, settings and typed text into the plain values the wallet sheets show
 * and send on. Nothing but constant tables is kept between calls, so a result depends on the
 * arguments and on what the format and GlobalMoneyRuntime calls answer. Currency codes are
 * normalized before a currency is offered or a rate looked up, while lists and totals compare
 * codes exactly as given. Typed numbers pass through typedAmount, and readAmount folds its missing
 * result into 0, so one greater-than-zero test covers bad text as well.
 */
#include "screens/wallets/wallet_rules.h"

#include "models/party_balances.h"
#include "models/wallet_movement_rules.h"
#include "core/number_checks.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace wallet_rules {

QString l(const QString &language, const QString &ku, const QString &ar, const QString &fa, const QString &en,
          const QString &tr)
{
    // The whole code must match after trimming and lowering: " AR " picks Arabic, while "ar-IQ" or
    // an empty code falls through to the Kurdish text.
    const QString code = language.trimmed().toLower();
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return fa;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("tr"))
        return tr;
    return ZeltoI18n::translate(ku);
}

QString l(const QString &language, const Texts &texts)
{
    return l(language, QString::fromUtf16(texts.ku), QString::fromUtf16(texts.ar), QString::fromUtf16(texts.fa),
             QString::fromUtf16(texts.en), QString::fromUtf16(texts.tr));
}

namespace {

bool suspicious(const QString &text)
{
    // UTF-8 writes Arabic script from U+0600 to U+06FF with the lead bytes D8 to DB, and many
    // Latin signs and accented letters with C2 or C3. Read as Latin-1 those bytes become these
    // characters, so finding one hints at misread text; it is no proof, and cleanWalletText still
    // checks the decoded result.
    static const QString marks = QStringLiteral("\u00D8\u00D9\u00DA\u00DB\u00C3\u00C2\uFFFD");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return marks.contains(c); });
}

} // namespace

QString cleanWalletText(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return text;
    // The second pass serves text misread twice. "Ã©" holds the bytes C3 A9, which decode to "é";
    // é is not among the marks, so the loop stops after one pass.
    for (int pass = 0; pass < 2; ++pass) {
        if (!suspicious(text))
            break;
        QByteArray bytes;
        bytes.reserve(text.size());
        bool latin1 = true;
        for (QChar c : text) {
            // A character above FF cannot stand for one Latin-1 byte, so text mixing marks with
            // real Arabic letters is left as it is.
            if (c.unicode() > 0xFF) {
                latin1 = false;
                break;
            }
            bytes.append(char(c.unicode()));
        }
        if (!latin1)
            break;
        const QString decoded = QString::fromUtf8(bytes);
        // A replacement character means the bytes were no valid UTF-8: a genuine "Ø" alone gives
        // the byte D8, fails to decode and is kept.
        if (decoded == text || decoded.contains(QChar(0xFFFD)))
            break;
        text = decoded;
    }
    return text;
}

QStringList walletCurrencies(const QString &language, const QString &countryCode, const QList<WalletAccount> &wallets)
{
    const QString lang = language.toLower();
    const QString country = countryCode.trimmed().toUpper();
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    QStringList codes;
    const auto add = [&codes](const QString &code) {
        if (!code.trimmed().isEmpty() && !codes.contains(code))
            codes << code;
    };
    for (const QString &code : format::commercialCurrenciesForLanguage(language))
        add(code);
    for (const QString &code : GlobalMoneyRuntime::allowedCurrencies())
        add(code);
    for (const WalletAccount &wallet : wallets)
        add(format::normalizeCurrency(wallet.currency));
    add(local);
    add(QStringLiteral("USD"));
    if (lang == QLatin1String("tr") || country == QLatin1String("TR"))
        add(QStringLiteral("TRY"));
    if (lang == QLatin1String("fa") || country == QLatin1String("IR"))
        add(QStringLiteral("TOMAN"));
    if (country == QLatin1String("IQ") || lang == QLatin1String("ku") || lang == QLatin1String("ar"))
        add(QStringLiteral("IQD"));
    // The local currency ranks before USD, and USD before the rest: with IQD as local, EUR, USD,
    // IQD and TRY come out as IQD, USD, EUR, TRY.
    const auto rank = [&local](const QString &code) { return code == local ? 0 : code == QLatin1String("USD") ? 1 : 2; };
    std::sort(codes.begin(), codes.end(), [&](const QString &a, const QString &b) {
        const int ra = rank(a), rb = rank(b);
        return ra != rb ? ra < rb : a < b;
    });
    return codes;
}

QString currencyView(const QString &displayCurrency, const QString &language, const QString &countryCode,
                     const QList<WalletAccount> &wallets)
{
    const QString code = format::normalizeCurrency(displayCurrency);
    // Both sides are normalized, so a wallet's spelling of the code does not matter. A choice
    // neither held nor offered falls back to the language's local currency, then to USD.
    const bool held = std::any_of(wallets.begin(), wallets.end(),
                                  [&](const WalletAccount &w) { return format::normalizeCurrency(w.currency) == code; });
    if (held || walletCurrencies(language, countryCode, wallets).contains(code))
        return code;
    const QString local = format::primaryLocalCurrencyForLanguage(language);
    return local.isEmpty() ? QStringLiteral("USD") : local;
}

double suggestedRate(const QString &currency, double tomanPerUsd, double usdRate)
{
    const QString code = format::normalizeCurrency(currency);
    const double rate = format::baseRateForCurrency(code, tomanPerUsd, usdRate);
    // A result of 0 means neither source knows a rate; callers test for above 0 before they post
    // with it.
    return rate > 0 ? rate : GlobalMoneyRuntime::rateFor(code);
}

QString viewMoney(double amount, const QString &currency)
{
    // A right-to-left label (دلار) keeps the amount whole beside it.
    return format::isolateNumbers(GlobalMoneyRuntime::format(amount, currency) + QLatin1Char(' ') + format::currencyCompactLabel(currency));
}

double nativeAmount(const WalletTransaction &movement)
{
    // The sign survives the division: -131000 at rate 1310 gives -100, and at rate 0 it stays
    // -131000.
    return movement.amount / party_balance::effectiveRate(movement.exchangeRate);
}

bool isEditableManualTransaction(const WalletTransaction &movement)
{
    return movement.id.has_value() && wallet_movement::isCorrectable(movement);
}

QList<WalletAccount> viewWallets(const QList<WalletAccount> &wallets, const QString &currency)
{
    QList<WalletAccount> shown;
    for (const WalletAccount &wallet : wallets)
        if (wallet.currency == currency)
            shown << wallet;
    return shown;
}

double pageTotal(const QList<WalletAccount> &viewWallets, const QMap<qint64, double> &balances, const QString &currency)
{
    double total = 0;
    // A wallet without an id looks up key 0, and a wallet with no balance entry adds 0. Rounding
    // waits until the sum is complete, so small remainders of several wallets are not lost one by
    // one.
    for (const WalletAccount &wallet : viewWallets)
        total += balances.value(wallet.id.value_or(0), 0);
    return format::roundCurrencyAmount(total, currency);
}

QList<WalletTransaction> history(const QList<WalletTransaction> &movements, const QString &currency,
                                 std::optional<qint64> selectedWalletId)
{
    QList<WalletTransaction> shown;
    for (const WalletTransaction &movement : movements) {
        if (movement.currency == currency && (!selectedWalletId || movement.walletId == *selectedWalletId))
            shown << movement;
    }
    return shown;
}

Dashboard dashboard(const QList<WalletTransaction> &movements, const QString &currency, const QDate &today)
{
    // The two legs of a transfer or exchange carry different types. Only the receiving leg is
    // added to transfers, and the sending leg enters no sum, so moving money between wallets is
    // neither counted twice nor shown as spending.
    static const QSet<QString> receiving{QStringLiteral("transfer_in"), QStringLiteral("fx_in")};
    static const QSet<QString> sending{QStringLiteral("transfer_out"), QStringLiteral("fx_out")};
    Dashboard figures;
    for (const WalletTransaction &movement : movements) {
        // A movement stored in UTC counts on the local day it was made.
        if (movement.currency != currency || movement.date.toLocalTime().date() != today)
            continue;
        // Counted before the type is looked at, so sending legs are included. At rate 1, an income
        // of 50, an expense of -20 and both legs of a 100 transfer give 4 movements, incoming 50,
        // outgoing 20, transfers 100 and net 30.
        ++figures.movements;
        const double native = nativeAmount(movement);
        if (receiving.contains(movement.type))
            figures.transfers += native;
        else if (movement.amount > 0 && !sending.contains(movement.type))
            figures.incoming += native;
        else if (movement.amount < 0 && !sending.contains(movement.type))
            figures.outgoing += std::abs(native);
    }
    figures.incoming = format::roundCurrencyAmount(figures.incoming, currency);
    figures.outgoing = format::roundCurrencyAmount(figures.outgoing, currency);
    figures.transfers = format::roundCurrencyAmount(figures.transfers, currency);
    // Built from the rounded figures, so net agrees with the incoming and outgoing returned beside
    // it; transfers stay out.
    figures.net = format::roundCurrencyAmount(figures.incoming - figures.outgoing, currency);
    return figures;
}

QString rateText(double rate)
{
    return rate > 0 && std::isfinite(rate) ? core::shortestNumberText(rate) : QString();
}

double readAmount(const QString &text)
{
    return typedAmount(text).value_or(0);
}

std::optional<double> typedAmount(const QString &text)
{
    // An empty amount field reads as 0 and is refused as such, not as unreadable.
    if (QString(text).remove(QLatin1Char(',')).trimmed().isEmpty())
        return 0.0;
    return core::typedNumber(text);
}

QStringList walletKindPresets(const QString &countryCode)
{
    // These English words double as stored values: the new-wallet sheet shows them translated but
    // hands the word itself to the database, so renaming one changes what new wallets are saved
    // with.
    const QString country = countryCode.trimmed().toUpper();
    if (country == QLatin1String("IQ"))
        return {QStringLiteral("Cash"), QStringLiteral("FIB"),        QStringLiteral("FastPay"),
                QStringLiteral("Qi Card"), QStringLiteral("Bank"),    QStringLiteral("Mastercard"),
                QStringLiteral("Visa"), QStringLiteral("Safe"),       QStringLiteral("Other")};
    if (country == QLatin1String("IR"))
        return {QStringLiteral("Cash"), QStringLiteral("Bank"), QStringLiteral("Card"), QStringLiteral("Mobile Wallet"),
                QStringLiteral("Safe"), QStringLiteral("Other")};
    return {QStringLiteral("Cash"), QStringLiteral("Bank"),          QStringLiteral("Mastercard"), QStringLiteral("Visa"),
            QStringLiteral("Mobile Wallet"), QStringLiteral("Safe"), QStringLiteral("Other")};
}

QString actorName(const QString &ownerName)
{
    const QString name = ownerName.trimmed();
    return name.isEmpty() ? QStringLiteral("Manager") : name;
}

QString rateNote(const QString &currency, const QString &language, double usdRate, double tomanPerUsd)
{
    const bool persian = language.trimmed().toLower() == QLatin1String("fa");
    const QString start = QStringLiteral("1 USD = ");
    // The Persian slot repeats the English text because this branch excludes Persian; for that
    // language USD is quoted in TOMAN below.
    if (currency == QLatin1String("USD") && !persian) {
        const QString rate = start + format::money(usdRate);
        return ZeltoI18n::pick(rate + QStringLiteral(" IQD • نرخی مێژوویی لە مامەڵەکەدا دەپارێزرێت."),
                               rate + QStringLiteral(" IQD • يُحفظ السعر التاريخي داخل المعاملة."),
                               rate + QStringLiteral(" IQD • The historical rate is saved with the transaction."),
                               rate + QStringLiteral(" IQD • The historical rate is saved with the transaction."),
                               rate + QStringLiteral(" IQD • Tarihsel kur işlemle birlikte saklanır."), language);
    }
    if (currency == QLatin1String("USD") && tomanPerUsd > 0)
        return start + format::money(tomanPerUsd) + QStringLiteral(" TOMAN • نرخ تاریخی در همین تراکنش ذخیره میشود.");
    if (currency == QLatin1String("TOMAN") && tomanPerUsd > 0)
        return start + format::money(tomanPerUsd) + QStringLiteral(" TOMAN • دفتر کل یکپارچه باقی میماند.");
    if (currency != QLatin1String("USD") && currency != QLatin1String("TOMAN"))
        return ZeltoI18n::pick(QStringLiteral("هەموو ژمارەکان لە دفتەری بنەڕەتدا بە IQD دەپارێزرێن."),
                               QStringLiteral("تُحفظ جميع القيم في دفتر الأستاذ الأساسي بعملة IQD."),
                               QStringLiteral("همه مقادیر در دفتر کل پایه با IQD نگهداری میشوند."),
                               QStringLiteral("All values are preserved in the base ledger in IQD."),
                               QStringLiteral("Tüm değerler temel defterde IQD olarak saklanır."), language);
    // Left for TOMAN, and for USD in Persian, while the TOMAN rate is not above 0.
    return QStringLiteral("ابتدا نرخ TOMAN را در تنظیمات وارد کنید؛ سیستم هیچ نرخی را حدس نمیزند.");
}

QString editAmountText(const WalletTransaction &movement)
{
    // Written without the sign, which the edit sheet keeps apart as its direction; -131000 at rate
    // 1310 starts as 100.
    return QString::number(nativeTransactionAmount(movement), 'f', format::currencyFractionDigits(movement.currency));
}

} // namespace wallet_rules
