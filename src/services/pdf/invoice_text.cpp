/*
 * Turns label names, payment methods and unit names into wording for a printed invoice or
 * quotation in one of five languages. The language and the invoice-or-quotation choice are set
 * when the object is built, and the methods here only read them. Fixed labels go straight from
 * name to table row to translation. Payment methods and units arrive as free text, so they are
 * first normalised and matched against known spellings, then sent through the same kind of table.
 * Text that matches nothing is handed back trimmed, so an unusual value still prints as it was
 * entered.
 */
#include "services/pdf/invoice_text.h"

#include "core/i18n/stored_words.h"

#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_unicode_service.h"

#include <QRegularExpression>

namespace {

// Translations of the fixed wording, one row per label name. The five strings in a row stand in
// the order Central Kurdish, Arabic, Persian, English, Turkish, and pick() is given only the row
// and the language, so a new row has to keep that order: a swapped pair would print the wrong
// language without any error. Some rows agree in several languages but not in all, such as
// "balance" and "due", which differ in Arabic and English, so they can't be merged.
const pdf::kit::LiteralTable &labels()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls don't rebuild the strings. The two titles have one row for invoices
    // and one for quotations; the text in brackets is part of the key, and label() must produce it
    // exactly, including the space before the bracket.
    static const pdf::kit::LiteralTable table = {
    {QStringLiteral("invoiceTitle (invoice)"), {QStringLiteral("وەسل"), QStringLiteral("فاتورة"), QStringLiteral("فاکتور"), QStringLiteral("INVOICE"), QStringLiteral("FATURA")}},
    {QStringLiteral("invoiceTitle (quotation)"), {QStringLiteral("پيشنیاری نرخ"), QStringLiteral("عرض سعر"), QStringLiteral("پیشفاکتور"), QStringLiteral("QUOTATION"), QStringLiteral("TEKLİF")}},
    {QStringLiteral("brand"), {QStringLiteral("سیستەمی ژميریاری و بەڕيوەبردنی کاروبار"), QStringLiteral("المحاسبة وإدارة الأعمال"), QStringLiteral("حسابداری و مدیریت کسبوکار"), QStringLiteral("BUSINESS ZUZOZUVA"), QStringLiteral("BUSINESS ZUZOZUVA")}},
    {QStringLiteral("tagline"), {QStringLiteral("فرۆشتن • کڕین • کۆگا • وەسل"), QStringLiteral("مبيعات • مشتريات • مخزون"), QStringLiteral("فروش • خرید • انبار"), QStringLiteral("Sales • Purchases • Inventory"), QStringLiteral("Satış • Alış • Stok")}},
    {QStringLiteral("date"), {QStringLiteral("بەروار"), QStringLiteral("التاريخ"), QStringLiteral("تاریخ"), QStringLiteral("Date"), QStringLiteral("Tarih")}},
    {QStringLiteral("payment"), {QStringLiteral("پارەدان"), QStringLiteral("الدفع"), QStringLiteral("پرداخت"), QStringLiteral("Payment"), QStringLiteral("Ödeme")}},
    {QStringLiteral("validUntil"), {QStringLiteral("بەردەوامە تا"), QStringLiteral("ساري حتى"), QStringLiteral("معتبر تا"), QStringLiteral("Valid until"), QStringLiteral("Geçerlilik tarihi")}},
    {QStringLiteral("billTo"), {QStringLiteral("زانیارییەکانی کڕیار"), QStringLiteral("بيانات العميل"), QStringLiteral("مشتری"), QStringLiteral("BILL TO"), QStringLiteral("FATURA ADRESİ")}},
    {QStringLiteral("phone"), {QStringLiteral("ژمارەی تەلەفۆن"), QStringLiteral("رقم الهاتف"), QStringLiteral("تلفن"), QStringLiteral("Phone"), QStringLiteral("Telefon")}},
    {QStringLiteral("address"), {QStringLiteral("ناونیشان"), QStringLiteral("العنوان"), QStringLiteral("آدرس"), QStringLiteral("Address"), QStringLiteral("Adres")}},
    {QStringLiteral("balance"), {QStringLiteral("بڕی ماوە"), QStringLiteral("الرصيد المتبقي"), QStringLiteral("مانده"), QStringLiteral("Balance"), QStringLiteral("Bakiye")}},
    {QStringLiteral("cashCustomer"), {QStringLiteral("کڕیاری نەقدی"), QStringLiteral("عميل نقدي"), QStringLiteral("مشتری نقدی"), QStringLiteral("Cash Customer"), QStringLiteral("Nakit Müşteri")}},
    {QStringLiteral("itemsTitle (invoice)"), {QStringLiteral("کاڵاکانی ئەم وەسڵە"), QStringLiteral("بنود الفاتورة"), QStringLiteral("اقلام"), QStringLiteral("INVOICE ITEMS"), QStringLiteral("FATURA KALEMLERİ")}},
    {QStringLiteral("itemsTitle (quotation)"), {QStringLiteral("کالاکانی پيشنیاری نرخ"), QStringLiteral("بنود عرض السعر"), QStringLiteral("اقلام پیشفاکتور"), QStringLiteral("QUOTATION ITEMS"), QStringLiteral("TEKLİF KALEMLERİ")}},
    {QStringLiteral("product"), {QStringLiteral("ناوی کاڵا"), QStringLiteral("الصنف"), QStringLiteral("کالا"), QStringLiteral("PRODUCT"), QStringLiteral("ÜRÜN")}},
    {QStringLiteral("quantity"), {QStringLiteral("بڕ"), QStringLiteral("الكمية"), QStringLiteral("تعداد"), QStringLiteral("QTY"), QStringLiteral("Miktar")}},
    {QStringLiteral("price"), {QStringLiteral("نرخی یەکە"), QStringLiteral("سعر الوحدة"), QStringLiteral("قیمت"), QStringLiteral("PRICE"), QStringLiteral("FİYAT")}},
    {QStringLiteral("noItems"), {QStringLiteral("هیچ کاڵایەک زیاد نەکراوە"), QStringLiteral("لم تتم إضافة أي صنف"), QStringLiteral("هیچ کالایی اضافه نشده است"), QStringLiteral("No items added"), QStringLiteral("Henüz ürün eklenmedi")}},
    {QStringLiteral("unitPiece"), {QStringLiteral("دانە"), QStringLiteral("قطعة"), QStringLiteral("عدد"), QStringLiteral("PCS"), QStringLiteral("ADET")}},
    {QStringLiteral("unitCarton"), {QStringLiteral("کارتۆن"), QStringLiteral("كرتونة"), QStringLiteral("کارتن"), QStringLiteral("CTN"), QStringLiteral("KOLİ")}},
    {QStringLiteral("unitKilogram"), {QStringLiteral("کیلۆگرام"), QStringLiteral("كيلوغرام"), QStringLiteral("کیلوگرم"), QStringLiteral("kg"), QStringLiteral("kg")}},
    {QStringLiteral("unitMeter"), {QStringLiteral("مەتر"), QStringLiteral("متر"), QStringLiteral("متر"), QStringLiteral("m"), QStringLiteral("m")}},
    {QStringLiteral("subtotal"), {QStringLiteral("کۆی لاوەکی"), QStringLiteral("المجموع الفرعي"), QStringLiteral("جمع جزء"), QStringLiteral("Subtotal"), QStringLiteral("Ara toplam")}},
    {QStringLiteral("discount"), {QStringLiteral("داشکاندن"), QStringLiteral("الخصم"), QStringLiteral("تخفیف"), QStringLiteral("Discount"), QStringLiteral("İndirim")}},
    {QStringLiteral("tax"), {QStringLiteral("باج"), QStringLiteral("الضريبة"), QStringLiteral("مالیات"), QStringLiteral("Tax"), QStringLiteral("Vergi")}},
    {QStringLiteral("total"), {QStringLiteral("کۆ"), QStringLiteral("الإجمالي"), QStringLiteral("جمع کل"), QStringLiteral("TOTAL"), QStringLiteral("Toplam")}},
    {QStringLiteral("paid"), {QStringLiteral("پارەدراو"), QStringLiteral("مدفوع"), QStringLiteral("پرداختشده"), QStringLiteral("PAID"), QStringLiteral("ÖDENDİ")}},
    {QStringLiteral("due"), {QStringLiteral("بڕی ماوە"), QStringLiteral("مستحق"), QStringLiteral("مانده"), QStringLiteral("DUE"), QStringLiteral("Bakiye")}},
    {QStringLiteral("paymentInformation"), {QStringLiteral("زانیارییەکانی پارەدان"), QStringLiteral("بيانات الدفع"), QStringLiteral("اطلاعات پرداخت"), QStringLiteral("PAYMENT INFORMATION"), QStringLiteral("ÖDEME BİLGİLERİ")}},
    {QStringLiteral("quotationSummary"), {QStringLiteral("پوختەی پيشنیاری نرخ"), QStringLiteral("ملخص عرض السعر"), QStringLiteral("خلاصه پیشفاکتور"), QStringLiteral("QUOTATION SUMMARY"), QStringLiteral("TEKLİF ÖZETİ")}},
    {QStringLiteral("nonPostingNotice"), {QStringLiteral("ئەم بەلگەیە تەنها پيشنیاری نرخە؛ تا وەسڵ دروست نەکريت، هیچ گۆڕانکارییەک لە کۆگا یان قاسەدا تۆمار ناکرێت."), QStringLiteral("هذه الوثيقة عرض سعر فقط؛ ولا تُحدِث أي تغيير في المخزون أو الصندوق حتى إصدار الفاتورة."), QStringLiteral("این سند پیشفاکتور است و تا زمان صدور فاکتور، موجودی یا صندوق را تغییر نمیدهد."), QStringLiteral("This quotation does not post stock or cash until converted to an invoice."), QStringLiteral("Bu teklif faturaya dönüştürülene kadar stok veya kasa hareketi oluşturmaz.")}},
    {QStringLiteral("quotationStatus"), {QStringLiteral("پيشنیاری نرخ"), QStringLiteral("عرض سعر"), QStringLiteral("پیشفاکتور"), QStringLiteral("QUOTATION"), QStringLiteral("TEKLİF")}},
    {QStringLiteral("notes"), {QStringLiteral("تێبینییەکان"), QStringLiteral("الملاحظات"), QStringLiteral("یادداشت"), QStringLiteral("NOTES"), QStringLiteral("NOTLAR")}},
    {QStringLiteral("noteBody"), {QStringLiteral("تکایە ئەم وەسلە بۆ تۆمارەکانتان بە پاريزراوی هەلبگرن. بۆ هەر پرسیاريک، پەیوەندی بە فرۆشگاکەوە بکەن."), QStringLiteral("يرجى الاحتفاظ بهذه الفاتورة ضمن سجلاتكم. ولأي استفسار، يرجى التواصل مع المتجر."), QStringLiteral("لطفاً این فاکتور را برای سوابق خود نگهداری کنید. برای هر پرسش با فروشگاه تماس بگیرید."), QStringLiteral("Please keep this invoice for your records. Contact the store for any questions."), QStringLiteral("Lütfen bu faturayı kayıtlarınız için saklayın. Sorularınız için mağazayla iletişime geçin.")}},
    {QStringLiteral("estimateNoteBody"), {QStringLiteral("ئەم بەلگەیە پيشنیاری نرخە؛ پيش هەر گۆڕانکارییەک لە کۆگا یان ژميریاریدا، دەبێت کریار پيشنیارەکە قبوڵ بکات و وەسڵ دروست بکرێت."), QStringLiteral("هذه الوثيقة عرض سعر؛ ويجب اعتمادها من العميل وإصدار فاتورة قبل تسجيل أي تغيير في المخزون أو الحسابات."), QStringLiteral("این سند پیشفاکتور است؛ پیش از هر تغییر در موجودی یا حسابها، تأیید مشتری و صدور فاکتور لازم است."), QStringLiteral("This document is a quotation; customer acceptance and invoice creation are required before stock or balances change."), QStringLiteral("Bu belge bir tekliftir; stok veya bakiyeler değişmeden önce müşterinin kabulü ve fatura oluşturulması gerekir.")}},
    {QStringLiteral("estimateValidityNotice"), {QStringLiteral("نرخ و مەرجەکانی ئەم پيشنیارە تا بەرواری دیاریکراو بەردەوام دەبن."), QStringLiteral("تظل الأسعار والشروط الواردة في هذا العرض سارية حتى التاريخ المحدد."), QStringLiteral("قیمتها و شرایط این پیشفاکتور تا تاریخ درجشده معتبر است."), QStringLiteral("Prices and terms in this quotation remain valid until the date shown."), QStringLiteral("Bu teklifteki fiyat ve koşullar belirtilen tarihe kadar geçerlidir.")}},
    {QStringLiteral("approvalTitle"), {QStringLiteral("پشتڕاستکردنەوەی پێشنیاری نرخ"), QStringLiteral("اعتماد عرض السعر"), QStringLiteral("تأیید پیشفاکتور"), QStringLiteral("QUOTATION APPROVAL"), QStringLiteral("TEKLİF ONAYI")}},
    {QStringLiteral("companyApproval"), {QStringLiteral("پشتراستکردنەوەی کۆمپانیا"), QStringLiteral("اعتماد الشركة"), QStringLiteral("تأیید شرکت"), QStringLiteral("Company approval"), QStringLiteral("Şirket onayı")}},
    {QStringLiteral("customerApproval"), {QStringLiteral("ڕەزامەندی کڕیار"), QStringLiteral("موافقة العميل"), QStringLiteral("تأیید مشتری"), QStringLiteral("Customer acceptance"), QStringLiteral("Müşteri kabulü")}},
    {QStringLiteral("authorizedSignature"), {QStringLiteral("واژووی بەرپرسی ڕێپێدراو"), QStringLiteral("توقيع المسؤول المعتمد"), QStringLiteral("امضای مجاز"), QStringLiteral("Authorized signature"), QStringLiteral("Yetkili imza")}},
    {QStringLiteral("signatureAndDate"), {QStringLiteral("واژوو و بەروار"), QStringLiteral("التوقيع والتاريخ"), QStringLiteral("امضا و تاریخ"), QStringLiteral("Signature & date"), QStringLiteral("İmza ve tarih")}},
    {QStringLiteral("thankYou"), {QStringLiteral("سوپاس بۆ متمانەتان."), QStringLiteral("شكراً لثقتكم بنا."), QStringLiteral("از اعتماد شما سپاسگزاریم."), QStringLiteral("Thank you for your business."), QStringLiteral("Bizi tercih ettiğiniz için teşekkür ederiz.")}},
    {QStringLiteral("page"), {QStringLiteral("لاپەڕە"), QStringLiteral("الصفحة"), QStringLiteral("صفحه"), QStringLiteral("Page"), QStringLiteral("Sayfa")}},
    };
    return table;
}

// Translations for payment methods, in the same column order as labels(). The keys here are row
// names, not the spellings a caller passes in: localizePaymentMethod() first maps the input to one
// of them. A joined name such as "debt or credit" marks a row that serves two input words.
const pdf::kit::LiteralTable &paymentMethods()
{
    // Each key has to be spelled exactly like a value in the map inside localizePaymentMethod().
    // Renaming a row means changing the map as well.
    static const pdf::kit::LiteralTable table = {
    {QStringLiteral("cash"), {QStringLiteral("نەقد"), QStringLiteral("نقداً"), QStringLiteral("نقدی"), QStringLiteral("Cash"), QStringLiteral("Nakit")}},
    {QStringLiteral("card"), {QStringLiteral("کارت"), QStringLiteral("بطاقة"), QStringLiteral("کارت"), QStringLiteral("Card"), QStringLiteral("Kart")}},
    {QStringLiteral("mobile wallet"), {QStringLiteral("والێتی مۆبایل"), QStringLiteral("محفظة إلكترونية"), QStringLiteral("کیف پول موبایل"), QStringLiteral("Mobile wallet"), QStringLiteral("Mobil cüzdan")}},
    {QStringLiteral("quotation"), {QStringLiteral("پيشنیاری نرخ"), QStringLiteral("عرض سعر"), QStringLiteral("پیشفاکتور"), QStringLiteral("Quotation"), QStringLiteral("Teklif")}},
    {QStringLiteral("debt or credit"), {QStringLiteral("قەرز"), QStringLiteral("آجل"), QStringLiteral("نسیه"), QStringLiteral("Credit"), QStringLiteral("Kredi")}},
    {QStringLiteral("bank transfer or transfer"), {QStringLiteral("گواستنەوەی بانکی"), QStringLiteral("تحويل مصرفي"), QStringLiteral("انتقال بانکی"), QStringLiteral("Bank transfer"), QStringLiteral("Banka havalesi")}},
    };
    return table;
}

// Links the accepted spellings of one unit to the label that prints it, so recognising a unit
// stays apart from translating it.
struct UnitWords
{
    // Entries must be lower case and without full stops, because the input is brought to that form
    // before an exact, case-sensitive comparison. An entry such as "Pcs." could not match.
    QStringList words;
    // Name of a row in labels(). It points to a string literal, so nothing has to free it.
    const char *getter;
};

} // namespace

// Both values affect later lookups: the language picks the translation in each table, while the
// estimate flag matters only in label(), for the two titles that have separate invoice and
// quotation rows.
InvoiceText::InvoiceText(InvoiceLanguage language, bool isEstimate) : m_language(language), m_isEstimate(isEstimate)
{
}

// Returns the translated text for a row of labels(). The name must match a row key exactly,
// including case, except for the two titles, which callers pass without the bracketed part.
QString InvoiceText::label(const QString &getter) const
{
    // A copy is needed because the parameter is const and a suffix may be added below.
    QString key = getter;
    // For example, "itemsTitle" on a quotation becomes "itemsTitle (quotation)" and gives
    // "QUOTATION ITEMS" in English; on an invoice it becomes "itemsTitle (invoice)" and gives
    // "INVOICE ITEMS". A further label that differs by document kind needs two such rows and its
    // name added to this condition.
    if (getter == QLatin1String("invoiceTitle") || getter == QLatin1String("itemsTitle"))
        key += m_isEstimate ? QStringLiteral(" (quotation)") : QStringLiteral(" (invoice)");
    // The order is find the row, choose the language, then prepare the chosen string for the PDF,
    // with code() telling the preparation step which language it is handling.
    return PdfUnicodeService::prepareLocalized(pdf::kit::pick(pdf::kit::lookup(labels(), key), m_language), code());
}

// Translates a payment method by reducing its spelling to a known form, mapping that to a row name
// and reading the row. Matching is on the whole text, so "cash" is recognised but "cash on
// delivery" is not.
QString InvoiceText::localizePaymentMethod(const QString &method) const
{
    // Matches a run of whitespace, underscores and hyphens as one separator. The hyphen stands
    // last in the brackets so that it is taken literally and not as a range.
    static const QRegularExpression separators(QStringLiteral("[\\s_-]+"));
    // "  Bank_Transfer " is trimmed to "Bank_Transfer", lowered to "bank_transfer" and ends as
    // "bank transfer". Trimming comes first, since outer spaces would otherwise shrink to a single
    // space and still spoil the match. QString lowers letters independently of the system locale,
    // so "CREDIT" also matches on a Turkish system.
    const QString normalized = method.trimmed().toLower().replace(separators, QStringLiteral(" "));
    // Maps each accepted spelling to its row in paymentMethods(). Synonyms share a row: "debt" and
    // "credit" both lead to "debt or credit". Keys must already be in normalised form, lower case
    // with single spaces.
    static const QHash<QString, QString> keys = {
        {QStringLiteral("cash"), QStringLiteral("cash")},
        {QStringLiteral("card"), QStringLiteral("card")},
        {QStringLiteral("mobile wallet"), QStringLiteral("mobile wallet")},
        {QStringLiteral("quotation"), QStringLiteral("quotation")},
        {QStringLiteral("debt"), QStringLiteral("debt or credit")},
        {QStringLiteral("credit"), QStringLiteral("debt or credit")},
        {QStringLiteral("bank transfer"), QStringLiteral("bank transfer or transfer")},
        {QStringLiteral("transfer"), QStringLiteral("bank transfer or transfer")},
    };
    const auto found = keys.constFind(normalized);
    // An unknown or empty method is returned from the original text, not the normalised one, so
    // its capitals, underscores and hyphens survive. It also skips the preparation step used for
    // translated text.
    if (found == keys.constEnd())
        return method.trimmed();
    // Here *found is the row name, not the caller's spelling, which is why "transfer" and "bank
    // transfer" print the same words.
    return PdfUnicodeService::prepareLocalized(pdf::kit::pick(pdf::kit::lookup(paymentMethods(), *found), m_language),
                                               code());
}

// Translates a unit in three steps: known spellings in several languages, then the program's own
// stored words, then the trimmed input as it is. A unit entered in one language can therefore
// print in another.
QString InvoiceText::localizedUnitLabel(const QString &unitLabel) const
{
    // No spelling appears under two units, so the order of the entries doesn't affect the result.
    // Keep it that way when adding words, because the first match wins. Spelling variants of the
    // same word are listed separately, since the comparison doesn't treat similar letters as
    // equal.
    static const UnitWords units[] = {
        {{QStringLiteral("دانە"), QStringLiteral("دانه"), QStringLiteral("عدد"), QStringLiteral("قطعة"),
          QStringLiteral("قطعه"), QStringLiteral("piece"), QStringLiteral("pieces"), QStringLiteral("pc"),
          QStringLiteral("pcs")},
         "unitPiece"},
        {{QStringLiteral("کارتۆن"), QStringLiteral("كرتون"), QStringLiteral("کارتن"), QStringLiteral("کارتون"),
          QStringLiteral("carton"), QStringLiteral("cartons"), QStringLiteral("ctn")},
         "unitCarton"},
        {{QStringLiteral("مەتر"), QStringLiteral("متر"), QStringLiteral("meter"), QStringLiteral("meters"),
          QStringLiteral("m")},
         "unitMeter"},
        {{QStringLiteral("کیلۆگرام"), QStringLiteral("كيلوغرام"), QStringLiteral("کیلوگرم"), QStringLiteral("kg"),
          QStringLiteral("kgs"), QStringLiteral("kilogram"), QStringLiteral("kilograms")},
         "unitKilogram"},
    };
    // Kept apart from the matching key because the later steps need the text with its original
    // case and full stops.
    const QString trimmed = unitLabel.trimmed();
    // Removes full stops anywhere, not just at the end: "Pcs." becomes "pcs" and "K.G." becomes
    // "kg".
    const QString key = trimmed.toLower().remove(QLatin1Char('.'));
    for (const UnitWords &unit : units) {
        // Going through label() reuses its language choice and PDF preparation. "Pcs." finds
        // "unitPiece", whose row holds "PCS" for English and "ADET" for Turkish.
        if (unit.words.contains(key))
            return label(QString::fromLatin1(unit.getter));
    }
    // A unit the program writes itself (a service line's "service") reads in the document's language.
    if (ZeltoStoredWords::contains(trimmed))
        return ZeltoStoredWords::forDocument(trimmed, code());
    // Units that neither list knows, such as ones a user made up, print as entered apart from
    // outer whitespace.
    return trimmed;
}
