/*
 * Checks the functions that turn contract data into text: the choice of language, the keys used
 * for searching, the list filters and the whole agreement. The helpers build a bare draft, invoice
 * or sale line, and each test then fills in what its case needs. Agreement tests split the text of
 * templateText at its line breaks and compare lines by index, so adding or removing one template
 * line moves the indexes and totals checked here. Amounts are compared after
 * format::withoutIsolates has taken out the invisible direction marks around them.
 */
#include "core/i18n/zelto_i18n.h"
#include "core/format/bidi.h"
#include "screens/contracts/contract_texts.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace contract_texts;

namespace {

// The number is a fixed text and is not worked out from openedAt, so a test can compare both as
// they stand. Seller, customer, product and warranty are left unset, which is what brings out the
// placeholders.
Draft standaloneDraft()
{
    Draft draft;
    draft.number = QStringLiteral("CON-1772704800000");
    draft.openedAt = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    return draft;
}

// Every record shares id 1 and the method "Cash". The lookup test relies on the latter: a search
// for "cash" matches the whole list.
InvoiceRecord invoice(const QString &number, const QString &customer, double total = 0)
{
    InvoiceRecord record;
    record.id = 1;
    record.invoiceNo = number;
    record.customerName = customer;
    record.total = total;
    record.paymentMethod = QStringLiteral("Cash");
    return record;
}

// The unit price stays unset here; the item preview test sets it for itself.
SaleItem item(const QString &name, double qty)
{
    SaleItem line;
    line.product.name = name;
    line.qty = qty;
    return line;
}

} // namespace

TEST(ContractTexts, TheInterfaceLanguagePicksTheLiteral)
{
    // A code outside the five languages, such as "de", and an empty one both fall back to Kurdish.
    const std::pair<const char *, Language> codes[] = {
        {"ar", Language::ar}, {"en", Language::en}, {"fa", Language::fa}, {"tr", Language::tr}, {"ku", Language::ku}, {"de", Language::ku}, {"", Language::ku},
    };
    for (const auto &[app, language] : codes)
        EXPECT_EQ(uiLanguage(QString::fromLatin1(app)), language) << app;
    EXPECT_TRUE(isRtl(Language::fa));
    EXPECT_FALSE(isRtl(Language::tr));
    const QString ku = QStringLiteral("سەربەخۆ");
    EXPECT_EQ(t(Language::ku, ku, QStringLiteral("مستقل"), QStringLiteral("Standalone")), ku);
    EXPECT_EQ(t(Language::ar, ku, QStringLiteral("مستقل"), QStringLiteral("Standalone")), QStringLiteral("مستقل"));
    EXPECT_EQ(t(Language::en, ku, QStringLiteral("مستقل"), QStringLiteral("Standalone")), QStringLiteral("Standalone"));
    // No Persian literal is given here, and the expected Persian word is the same as the Arabic
    // one. The next check passes a fifth text, which is Persian's own and wins over the Arabic.
    EXPECT_EQ(t(Language::fa, ku, QStringLiteral("مستقل"), QStringLiteral("Standalone")), QStringLiteral("مستقل"));
    EXPECT_EQ(t(Language::fa, QStringLiteral("زمان"), QStringLiteral("اللغة"), QStringLiteral("Language"), QStringLiteral("زبان")),
              QStringLiteral("زبان"));
    // The fallback changes the digits as well as the word: 12 becomes ۱۲.
    EXPECT_EQ(faFallback(QStringLiteral("12 مانگ")), QStringLiteral("۱۲ ماه"));
}

TEST(ContractTexts, SearchKeysFoldLettersAndPhoneKeysKeepDigits)
{
    // The key is in lower case and loses spaces, punctuation, the underscore and the zero-width
    // non-joiner. Arabic forms of kaf, yeh and teh marbuta turn into the letters a Kurdish
    // keyboard types, so either spelling finds the other.
    const std::pair<const char *, const char *> keys[] = {
        {"INV-2026 / 7", "inv20267"}, {"كريم", "کریم"}, {"فاطمة", "فاطمە"}, {"مى_زان", "میزان"}, {"a\u200Cb", "ab"},
    };
    for (const auto &[text, key] : keys)
        EXPECT_EQ(searchKey(QString::fromUtf8(text)), QString::fromUtf8(key)) << text;
    // Arabic digits become ASCII ones, while Persian digits are dropped like letters and leave an
    // empty key.
    const std::pair<const char *, const char *> phones[] = {
        {"+964 (750) 123", "964750123"}, {"٠٧٥٠ ١٢٣", "0750123"}, {"۰۷۵۰", ""}, {"abc", ""},
    };
    for (const auto &[text, digits] : phones)
        EXPECT_EQ(phoneKey(QString::fromUtf8(text)), QString::fromLatin1(digits)) << text;
}

TEST(ContractTexts, InvoiceLookupMatchesNamesNumbersMethodsAndPhones)
{
    Customer hawre;
    hawre.name = QStringLiteral("Hawre Ali");
    hawre.phone = QStringLiteral("0750 123 4567");
    QList<InvoiceRecord> invoices;
    // Only INV-3 belongs to Hawre, and its record holds just the name, in other case and with two
    // spaces. The phone search therefore has to go from the invoice to the customer by the folded
    // name.
    for (int i = 1; i <= 10; ++i)
        invoices << invoice(QStringLiteral("INV-%1").arg(i), i == 3 ? QStringLiteral("hawre  ali") : QStringLiteral("Other %1").arg(i));
    // The search gives 0750123, which is the start of 07501234567. value(0) yields an empty record
    // when nothing is found, so a miss fails the comparison instead of reading past the list.
    EXPECT_EQ(matchingInvoices(invoices, {hawre}, QStringLiteral("٠٧٥٠١٢٣")).value(0).invoiceNo, QStringLiteral("INV-3"));
    EXPECT_EQ(matchingInvoices(invoices, {hawre}, QStringLiteral("HawreAli")).size(), 1);
    // INV-1 and INV-10 by number, INV-3 by the "1" in its customer's phone.
    EXPECT_EQ(matchingInvoices(invoices, {hawre}, QStringLiteral("inv-1")).size(), 3);
    // A dash folds to an empty key yet is not blank, so it narrows nothing; "cash" fits all ten
    // invoices too. Both give 8 because the result stops there. A search of spaces gives no
    // results at all.
    EXPECT_EQ(matchingInvoices(invoices, {hawre}, QStringLiteral("-")).size(), 8);
    EXPECT_EQ(matchingInvoices(invoices, {hawre}, QStringLiteral("cash")).size(), 8);
    EXPECT_TRUE(matchingInvoices(invoices, {hawre}, QStringLiteral("  ")).isEmpty());
}

TEST(ContractTexts, TheListFiltersAndSearches)
{
    ContractRecord linked;
    linked.contractNo = QStringLiteral("CON-1");
    linked.invoiceNo = QStringLiteral("INV-9");
    linked.customerName = QStringLiteral("Dara");
    ContractRecord alone;
    alone.contractNo = QStringLiteral("CON-2");
    alone.customerName = QStringLiteral("Lana");
    EXPECT_TRUE(passes(linked, Filter::linked, QString()));
    EXPECT_FALSE(passes(alone, Filter::linked, QString()));
    // The spaces and case of the search do not count. The next check shows that filter and search
    // must both hold: "lana" fits the name, but the contract has no invoice.
    EXPECT_TRUE(passes(alone, Filter::standalone, QStringLiteral(" con-")));
    EXPECT_FALSE(passes(alone, Filter::linked, QStringLiteral("lana")));
    EXPECT_TRUE(passes(linked, Filter::all, QStringLiteral("inv-9")));
}

TEST(ContractTexts, AnEmptyStandaloneDraftShowsPlaceholdersInTheInterfaceLanguage)
{
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    Draft draft = standaloneDraft();
    const QString text = templateText(draft, Language::en, Language::ku, {});
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The lines are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 37);
    EXPECT_EQ(lines[0], QStringLiteral("SALES, DELIVERY & WARRANTY AGREEMENT"));
    EXPECT_EQ(lines[2], QStringLiteral("Contract No.: CON-1772704800000"));
    EXPECT_EQ(lines[3], QStringLiteral("Contract date: 05/03/2026  10:30"));
    EXPECT_TRUE(lines[4].isEmpty() && lines[5].isEmpty());
    // The agreement is in English but the placeholder is in Kurdish: labels follow the document's
    // language, placeholders the interface's.
    EXPECT_EQ(lines[6], QStringLiteral("Seller: [ناوی دوکان]"));
    EXPECT_EQ(lines[7], QStringLiteral("Customer: [ناوی کڕیار]"));
    EXPECT_EQ(lines[10], QStringLiteral("The seller has sold and delivered: [ناوی کاڵا/خزمەتگوزاری]"));
    EXPECT_EQ(lines[11], QStringLiteral("Serial number / model: [ژمارەی سریاڵ/مۆدێل]"));
    EXPECT_EQ(lines[12], QStringLiteral("Total contract value: —"));
    EXPECT_TRUE(lines[24].startsWith(QStringLiteral("Warranty period: — from the delivery date.")));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    // A Turkish agreement has the English wording, and its placeholder follows the English
    // interface.
    EXPECT_EQ(templateText(draft, Language::tr, Language::en, {}).split(QLatin1Char('\n'))[6], QStringLiteral("Seller: [Business name]"));
}

TEST(ContractTexts, ALinkedInvoiceBringsItsBlockItemsAndValue)
{
    Draft draft = standaloneDraft();
    draft.linkedInvoice = invoice(QStringLiteral("INV-77"), QStringLiteral("Shvan"), 131000);
    draft.invoiceItems = {item(QStringLiteral("Phone"), 2), item(QStringLiteral("Cover"), 1.5)};
    // The customer of the linked invoice wins over the typed one, so this text must not reach the
    // agreement.
    draft.customer = QStringLiteral("ignored");
    draft.seller = QStringLiteral("  Nova  ");
    draft.warranty = QStringLiteral("6 months");
    const QStringList lines = templateText(draft, Language::en, Language::en, {QStringLiteral("en"), 1310, 0}).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 39);
    EXPECT_EQ(lines[4], QStringLiteral("Linked invoice: INV-77"));
    EXPECT_EQ(lines[5], QStringLiteral("This agreement applies specifically to the invoice above."));
    EXPECT_TRUE(lines[6].isEmpty() && lines[7].isEmpty());
    EXPECT_EQ(lines[8], QStringLiteral("Seller: Nova"));
    EXPECT_EQ(lines[9], QStringLiteral("Customer: Shvan"));
    EXPECT_EQ(lines[12], QStringLiteral("The seller has sold and delivered: Phone (2.0)، Cover (1.5)"));
    // 131000 IQD at 1310 IQD per dollar is 100.
    EXPECT_TRUE(format::withoutIsolates(lines[14]).startsWith(QStringLiteral("Total contract value: 100"))) << lines[14].toStdString();
    // A Turkish shop without a lira rate reads the value in dollars, not as "— TRY".
    const QString turkish = format::withoutIsolates(
        templateText(draft, Language::tr, Language::tr, {QStringLiteral("tr"), 1310, 0}).split(QLatin1Char('\n'))[14]);
    EXPECT_FALSE(turkish.contains(QStringLiteral("—"))) << turkish.toStdString();
    EXPECT_TRUE(turkish.contains(QStringLiteral("100"))) << turkish.toStdString();
    // With the items left out and no product typed, the line goes back to the placeholder although
    // the invoice is still linked.
    draft.includeItems = false;
    EXPECT_EQ(templateText(draft, Language::en, Language::en, {}).split(QLatin1Char('\n'))[12],
              QStringLiteral("The seller has sold and delivered: [Product / service]"));
}

TEST(ContractTexts, EveryTemplateHasItsLinesInEveryLanguage)
{
    // Persian has one line more than the other languages in the warranty and service templates, 30
    // against 29 and 40 against 39, but not in the sales one.
    const std::tuple<Template, Language, int> cases[] = {
        {Template::sales, Language::ku, 37},    {Template::sales, Language::ar, 37},    {Template::sales, Language::fa, 37},
        {Template::warranty, Language::en, 29}, {Template::warranty, Language::ku, 29}, {Template::warranty, Language::fa, 30},
        {Template::service, Language::en, 39},  {Template::service, Language::ar, 39},  {Template::service, Language::fa, 40},
    };
    for (const auto &[kind, language, count] : cases) {
        Draft draft = standaloneDraft();
        draft.kind = kind;
        draft.customer = QStringLiteral("{date}");
        const QString text = templateText(draft, language, Language::ku, {});
        EXPECT_EQ(text.split(QLatin1Char('\n')).size(), count) << int(kind) << " " << int(language);
        EXPECT_FALSE(text.contains(QStringLiteral("{number}")));
        // A value that looks like a placeholder stays as typed.
        EXPECT_TRUE(text.contains(QStringLiteral("{date}")));
    }
    // The linked invoice line stands at index 4 in the warranty template too.
    Draft draft = standaloneDraft();
    draft.kind = Template::warranty;
    draft.linkedInvoice = invoice(QStringLiteral("INV-5"), QStringLiteral("Aso"));
    EXPECT_EQ(templateText(draft, Language::ku, Language::ku, {}).split(QLatin1Char('\n'))[4], QStringLiteral("وەسڵی پەیوەست: INV-5"));
}

// The service agreement's fixed lines read word for word, Persian ones with their letters joined.
TEST(ContractTexts, TheServiceAgreementsFixedLinesReadAsWritten)
{
    Draft draft = standaloneDraft();
    draft.kind = Template::service;
    draft.seller = QStringLiteral("Nova");
    // The invoice brings no items, so the service line shows the product placeholder, in English
    // as the interface is.
    draft.linkedInvoice = invoice(QStringLiteral("INV-5"), QStringLiteral("Aso"));
    const struct {
        Language language;
        const char *line;
    } cases[] = {
        {Language::en, "1. Perform the service professionally and to the agreed standard."},
        {Language::fa, "طرف اول (ارائهدهنده خدمات): Nova"},
        {Language::fa, "تعهدات ارائهدهنده خدمات"},
        {Language::fa, "طرف اول متعهد است خدمات زیر را با استاندارد حرفهای ارائه کند: [Product / service]"},
        {Language::fa, "این قرارداد بهطور مشخص مربوط به فاکتور فوق است."},
        {Language::fa, "امضای ارائهدهنده: ____________________"},
    };
    for (const auto &c : cases) {
        const QStringList lines = templateText(draft, c.language, Language::en, {}).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << c.line;
    }
    // The Arabic literal is empty, so the Persian text cannot have been borrowed from it.
    EXPECT_EQ(t(Language::fa, QStringLiteral("عقد و ڕێککەوتنەکان"), QString(), QStringLiteral("Contracts & agreements")),
              QStringLiteral("قراردادها و توافقنامهها"));
    EXPECT_EQ(faFallback(QStringLiteral("ناردن")), QStringLiteral("اشتراکگذاری"));
}

TEST(ContractTexts, AnItemPreviewLineKeepsTheQuantityAsAPlainDecimal)
{
    // A whole quantity keeps one decimal, and a million is written out instead of in exponent
    // form. The amount is the price of one unit, not of the line: 3 at 25,000 shows 25,000. An
    // item without a name gets a general word in the interface language.
    const struct {
        const char *name;
        double qty;
        double unitPrice;
        Language ui;
        const char *shownName;
        const char *detail;
    } cases[] = {
        {"Phone", 3, 25000, Language::en, "Phone", "Qty: 3.0  •  25,000 IQD"},
        {"Cable", 2.5, 1250, Language::en, "Cable", "Qty: 2.5  •  1,250 IQD"},
        {"Screw", 0.1, 10, Language::en, "Screw", "Qty: 0.1  •  10 IQD"},
        {"Sand", 1000000, 1, Language::en, "Sand", "Qty: 1000000.0  •  1 IQD"},
        {"", 1, 500, Language::en, "Item", "Qty: 1.0  •  500 IQD"},
        {"", 1, 500, Language::ku, "کاڵا", "دانە: 1.0  •  500 IQD"},
        {"", 4, 500, Language::ar, "منتج", "الكمية: 4.0  •  500 IQD"},
    };
    for (const auto &c : cases) {
        SaleItem line = item(QString::fromUtf8(c.name), c.qty);
        line.unitPrice = c.unitPrice;
        EXPECT_EQ(itemName(line, c.ui), QString::fromUtf8(c.shownName)) << c.name;
        EXPECT_EQ(format::withoutIsolates(itemDetail(line, QStringLiteral("IQD"), c.ui)), QString::fromUtf8(c.detail)) << c.qty;
    }
}
