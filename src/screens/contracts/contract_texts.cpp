/*
 * Picks words in the page's language and decides which contracts and invoices match a filter or a
 * typed search. Texts start as Kurdish literals: t returns the matching translation, and where
 * Persian has no text of its own it asks faFallback, which uses the Kurdish text as its key. The
 * invoice search reduces both the typed text and the stored fields with searchKey or phoneKey
 * before comparing them. Nothing is kept between calls except two constant lookup tables, each
 * built on first use.
 */
#include "screens/contracts/contract_texts.h"

#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace contract_texts {

QString code(Language language)
{
    // Kurdish leaves the switch for the final return, so a value outside the enum would also give
    // "ku".
    switch (language) {
    case Language::ar: return QStringLiteral("ar");
    case Language::fa: return QStringLiteral("fa");
    case Language::en: return QStringLiteral("en");
    case Language::tr: return QStringLiteral("tr");
    case Language::ku: break;
    }
    return QStringLiteral("ku");
}

Language uiLanguage(const QString &appLanguage)
{
    // Codes are matched exactly: "en" gives English, while "EN" or an empty string falls to
    // Kurdish.
    static const QHash<QString, Language> known = {{QStringLiteral("ar"), Language::ar},
                                                   {QStringLiteral("en"), Language::en},
                                                   {QStringLiteral("fa"), Language::fa},
                                                   {QStringLiteral("tr"), Language::tr}};
    return known.value(appLanguage, Language::ku);
}

bool isRtl(Language language)
{
    return language != Language::en && language != Language::tr;
}

QString faFallback(const QString &ku)
{
    // A key must equal the caller's Kurdish literal to the letter. Changing a literal at the call
    // without changing it here makes the lookup miss and sends the text to the translation engine.
    static const QHash<QString, QString> table = {
        {QStringLiteral("گەڕانەوە بۆ سەرەکی"), QStringLiteral("بازگشت به خانه")},
        {QStringLiteral("عقد و ڕێککەوتنەکان"), QStringLiteral("قراردادها و توافقنامهها")},
        {QStringLiteral("عقدی ئامادەی چاپ، ضمان و پەیوەندی بە وەسڵی فرۆشتن"), QStringLiteral("قراردادهای آماده چاپ، ضمانت و اتصال به فاکتور فروش")},
        {QStringLiteral("هەموو عقدەکان"), QStringLiteral("همه قراردادها")},
        {QStringLiteral("بە وەسڵ"), QStringLiteral("متصل به فاکتور")},
        {QStringLiteral("هەموو"), QStringLiteral("همه")},
        {QStringLiteral("سەربەخۆ"), QStringLiteral("مستقل")},
        {QStringLiteral("تۆمارەکان"), QStringLiteral("سوابق قرارداد")},
        {QStringLiteral("هیچ عقدێک نەدۆزرایەوە"), QStringLiteral("هیچ قراردادی پیدا نشد")},
        {QStringLiteral("گەڕان بە ناو، ژمارەی عقد یان وەسڵ..."), QStringLiteral("جستجو با نام، شماره قرارداد یا فاکتور...")},
        {QStringLiteral("فرۆشتن و ضمان"), QStringLiteral("فروش و ضمانت")},
        {QStringLiteral("ضمان"), QStringLiteral("ضمانت")},
        {QStringLiteral("خزمەتگوزاری"), QStringLiteral("خدمات")},
        {QStringLiteral("وەسڵ"), QStringLiteral("فاکتور")},
        {QStringLiteral("عقدی سەربەخۆ"), QStringLiteral("قرارداد مستقل")},
        {QStringLiteral("PDF / چاپ"), QStringLiteral("PDF / چاپ")},
        {QStringLiteral("ناردن"), QStringLiteral("اشتراکگذاری")},
        {QStringLiteral("ناسنامەی خۆکار و جێگیر"), QStringLiteral("شناسه خودکار و ثابت")},
        {QStringLiteral("ناوی کڕیار"), QStringLiteral("نام مشتری")},
        {QStringLiteral("ناوی کاڵا/خزمەتگوزاری"), QStringLiteral("نام محصول / خدمت")},
        {QStringLiteral("12 مانگ"), QStringLiteral("۱۲ ماه")},
        {QStringLiteral("پاشەکەوتکردن..."), QStringLiteral("در حال ذخیره...")},
        {QStringLiteral("پاشەکەوتکردنی عقدی فەرمی"), QStringLiteral("ذخیره قرارداد رسمی")},
    };
    const auto found = table.constFind(ku);
    return found != table.constEnd() ? *found : ZeltoI18n::translateFor(QStringLiteral("fa"), ku);
}

QString t(Language ui, const QString &ku, const QString &ar, const QString &en, const QString &fa)
{
    switch (ui) {
    case Language::ar: return ar;
    case Language::en: return en;
    case Language::fa: return fa.isEmpty() ? faFallback(ku) : fa;
    case Language::tr:
        // Turkish hands all four texts to the engine, with a missing Persian one filled in first,
        // as in the case above.
        return ZeltoI18n::pick(ku, ar, fa.isEmpty() ? faFallback(ku) : fa, en, {}, QStringLiteral("tr"));
    case Language::ku: break;
    }
    return ku;
}

QString searchKey(const QString &text)
{
    QString key = text.toLower();
    // Arabic kaf, yeh, alef maksura and teh marbuta become the letters used in Kurdish, so a name
    // typed on an Arabic keyboard meets the same name stored in Kurdish letters. A comparison
    // holds only if both sides pass through here: "INV-10 / A" becomes "inv10a".
    key.replace(QChar(0x0643), QChar(0x06A9));
    key.replace(QChar(0x064A), QChar(0x06CC));
    key.replace(QChar(0x0649), QChar(0x06CC));
    key.replace(QChar(0x0629), QChar(0x06D5));
    key.remove(QChar(0x200C));
    QString out;
    for (const QChar c : key)
        if (!c.isSpace() && c != u'-' && c != u'_' && c != u'/')
            out += c;
    return out;
}

QString phoneKey(const QString &text)
{
    QString digits;
    // The offset from U+0660 carries over to '0', so U+0665 gives '5'. Other characters are
    // dropped: "+964 ٧٥" becomes "96475".
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            digits += QChar(u'0' + (c.unicode() - 0x0660));
    }
    return digits;
}

bool isLinked(const ContractRecord &contract)
{
    return !contract.invoiceNo.isEmpty();
}

bool passes(const ContractRecord &contract, Filter filter, const QString &search)
{
    // Filter::all meets neither condition, so only the search text decides. That text is compared
    // in lower case without the folding of searchKey, so dashes and inner spaces count: "c-12"
    // finds "C-120".
    if ((filter == Filter::linked && !isLinked(contract)) || (filter == Filter::standalone && isLinked(contract)))
        return false;
    const QString query = search.trimmed().toLower();
    return query.isEmpty() || contract.contractNo.toLower().contains(query) || contract.customerName.toLower().contains(query)
           || contract.invoiceNo.toLower().contains(query);
}

QString plainDecimal(double value)
{
    // Infinity and NaN leave early, or ".0" would be put after their text.
    if (!std::isfinite(value))
        return QString::number(value);
    // Format 'f' keeps large numbers out of exponent form. 3 gives "3" and then "3.0"; 2.5 stays
    // "2.5".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString itemName(const SaleItem &line, Language ui)
{
    return line.product.name.isEmpty() ? t(ui, QStringLiteral("کاڵا"), QStringLiteral("منتج"), QStringLiteral("Item"))
                                       : line.product.name;
}

QString itemDetail(const SaleItem &line, const QString &currency, Language ui)
{
    QStringList parts;
    parts << t(ui, QStringLiteral("دانە"), QStringLiteral("الكمية"), QStringLiteral("Qty")) + QStringLiteral(": ")
                 + plainDecimal(line.qty);
    parts << format::money(line.unitPrice) + QLatin1Char(' ') + currency;
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  •  "));
}

QString phoneForInvoice(const InvoiceRecord &invoice, const QList<Customer> &customers)
{
    const QString name = searchKey(invoice.customerName);
    // Customers are tried in list order; when two share a key, the first one's phone is returned,
    // even an empty one.
    for (const Customer &customer : customers)
        if (searchKey(customer.name) == name)
            return customer.phone;
    return {};
}

QList<InvoiceRecord> matchingInvoices(const QList<InvoiceRecord> &invoices, const QList<Customer> &customers,
                                      const QString &search)
{
    QList<InvoiceRecord> found;
    // A blank search finds no invoices here, whereas passes lets a contract through on one.
    if (search.trimmed().isEmpty())
        return found;
    const QString key = searchKey(search);
    const QString digits = phoneKey(search);
    for (const InvoiceRecord &invoice : invoices) {
        // The phone test stands last because it scans the customer list, and || skips it once a
        // field has matched. Without the check on digits, a search such as "ali" would match every
        // invoice, since any text contains the empty string.
        const bool hit = searchKey(invoice.customerName).contains(key) || searchKey(invoice.invoiceNo).contains(key)
                         || searchKey(invoice.paymentMethod).contains(key)
                         || (!digits.isEmpty() && phoneKey(phoneForInvoice(invoice, customers)).contains(digits));
        if (hit)
            found.append(invoice);
        // Tested after the append, so the loop ends with the eighth match and later invoices are
        // not examined.
        if (found.size() == 8)
            break;
    }
    return found;
}

} // namespace contract_texts
