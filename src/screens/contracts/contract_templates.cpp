/*
 * Turns a contract draft into the plain text of a sales, warranty or service agreement.
 * templateText maps the document language to one of four written ones, picks a list of lines by
 * kind and language, fills the {token} marks from the draft and joins the lines. Two languages
 * meet here: the document language selects the agreement wording, while the interface language
 * selects the bracketed placeholders for blank fields. Amounts follow neither of these parameters
 * but the app language and rates in Money. The line lists are built on first use and stay
 * unchanged, so repeated calls share them.
 */
#include "screens/contracts/contract_texts.h"

#include "core/format/format.h"
#include "core/number_text.h"
#include "screens/common/starting_currency.h"

#include <QHash>

#include <array>
#include <QRegularExpression>

// The three agreement texts in the four written languages. Each line may hold one {value}; the
// {invoice} line stands for the invoice block, which adds no line when no invoice is linked.

namespace contract_texts {

namespace {

using Lines = QStringList;

// The sales text has 38 entries and uses each of the eight tokens that templateText fills, plus
// the {invoice} marker, once. {warranty} stands in mid-sentence, so its value has to read well
// between "Warranty period:" and "from the delivery date"; a typed "12 months" does. {subject}
// ends its line, which leaves room for a long list of items.
const Lines &salesEn()
{
    // A function-local static is built on the first call, with initialization that is thread-safe
    // in C++, and lives until the program ends. That is why a reference can be returned. The empty
    // QString entries are the blank lines of the finished document, so removing one closes up two
    // paragraphs.
    static const Lines lines = {
        QStringLiteral("SALES, DELIVERY & WARRANTY AGREEMENT"),
        QString(),
        QStringLiteral("Contract No.: {number}"),
        QStringLiteral("Contract date: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("Seller: {seller}"),
        QStringLiteral("Customer: {customer}"),
        QString(),
        QStringLiteral("AGREEMENT SUBJECT"),
        QStringLiteral("The seller has sold and delivered: {subject}"),
        QStringLiteral("Serial number / model: {serial}"),
        QStringLiteral("Total contract value: {value}"),
        QString(),
        QStringLiteral("DELIVERY ACKNOWLEDGEMENT"),
        QStringLiteral("The customer confirms that the product was inspected, received complete and in good working condition, with all agreed accessories, and that the information above is correct."),
        QString(),
        QStringLiteral("PRICE AND PAYMENT"),
        QStringLiteral("The total value above is the approved value for this transaction. Payment details are governed by the linked invoice or receipt. Any unpaid amount remains due from the customer as recorded in the invoice or written agreement."),
        QString(),
        QStringLiteral("POSSESSION AND RISK"),
        QStringLiteral("Possession of the product, and the risk of loss or damage, pass to the customer upon actual delivery following inspection and acceptance, without affecting statutory warranty or any rights that cannot lawfully be waived."),
        QString(),
        QStringLiteral("WARRANTY"),
        QStringLiteral("Warranty period: {warranty} from the delivery date. It covers manufacturing defects only following technical inspection. It excludes breakage, water damage, misuse, impact damage, unauthorised connections, and repairs outside an authorised service centre."),
        QString(),
        QStringLiteral("RETURNS & EXCHANGES"),
        QStringLiteral("Any return or exchange is subject to store policy and applicable law. The original invoice and this agreement are required. Requests are not accepted for customer-caused damage or missing accessories."),
        QString(),
        QStringLiteral("RECORDS AND CUSTOMER DATA"),
        QStringLiteral("The customer shall retain the contract number and invoice for any future service request. Customer data is used only as reasonably necessary to administer the sale, warranty, and after-sales service."),
        QString(),
        QStringLiteral("FINAL TERMS"),
        QStringLiteral("This agreement and its invoice constitute the complete understanding between the parties. Amendments are valid only when written and signed. Disputes will first be settled amicably, then under applicable law."),
        QString(),
        QStringLiteral("Seller signature: ____________________"),
        QStringLiteral("Customer signature: ____________________"),
    };
    return lines;
}

// Has the same 38 entries in the same order as the English sales text. The party lines carry
// "first" and "second" in front of the role, giving two colons on one line; this is harmless
// because filling looks for braces and not for colons. The subject sentence names the seller by
// role, so it does not depend on that numbering.
const Lines &salesKu()
{
    static const Lines lines = {
        QStringLiteral("عقدی فرۆشتن، تەسلیمکردن و ضمان"),
        QString(),
        QStringLiteral("ژمارەی عقد: {number}"),
        QStringLiteral("بەرواری عقد: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("یەکەم: فرۆشیار: {seller}"),
        QStringLiteral("دووەم: کڕیار: {customer}"),
        QString(),
        QStringLiteral("بابەتی عقد"),
        QStringLiteral("فرۆشیار ئەم کاڵایەی فرۆشت و تەسلیمی کرد: {subject}"),
        QStringLiteral("ژمارەی سریاڵ / مۆدێل: {serial}"),
        QStringLiteral("کۆی بڕی عقد: {value}"),
        QString(),
        QStringLiteral("دڵنیابوونەوەی وەرگرتن"),
        QStringLiteral("کڕیار دەیسەلمێنێت کە کاڵاکە پشکنراوە و بە تەواوی و بە دۆخێکی باشی کارکردن و لەگەڵ هەموو پاشکۆ ڕێککەوتووەکان وەریگرتووە، و زانیارییەکانی سەرەوە ڕاستن."),
        QString(),
        QStringLiteral("نرخ و پارەدان"),
        QStringLiteral("بڕی سەرەوە بڕی پەسەندکراوی ئەم مامەڵەیەیە. وردەکاری پارەدان بەپێی وەسڵ یان پسوولەی پەیوەست دەبێت. هەر بڕێکی نەدراو وەک قەرزی کڕیار دەمێنێتەوە بەو شێوەیەی لە وەسڵ یان ڕێککەوتنی نووسراودا تۆمار کراوە."),
        QString(),
        QStringLiteral("گواستنەوەی دەست و مەترسی"),
        QStringLiteral("دەستگرتن بەسەر کاڵاکەدا و مەترسی لەدەستچوون یان زیان، دوای تەسلیمکردنی ڕاستەقینە و پشکنین و پەسەندکردن دەگوازرێتەوە بۆ کڕیار، بەبێ ئەوەی کاریگەری لەسەر ضمانی یاسایی یان ئەو مافانە هەبێت کە بە یاسا دەستبەرداربوونیان ناکرێت."),
        QString(),
        QStringLiteral("ضمان"),
        QStringLiteral("ماوەی ضمان: {warranty} لە بەرواری تەسلیمکردنەوە. تەنها کەموکوڕی دروستکردن دەگرێتەوە دوای پشکنینی تەکنیکی. شکان، زیانی ئاو، بەکارهێنانی هەڵە، زیانی لێدان، پەیوەستکردنی بێ مۆڵەت و چاککردنەوە لە دەرەوەی ناوەندی خزمەتگوزاری ڕێپێدراو ناگرێتەوە."),
        QString(),
        QStringLiteral("گەڕاندنەوە و گۆڕینەوە"),
        QStringLiteral("هەر گەڕاندنەوە یان گۆڕینەوەیەک بەپێی سیاسەتی فرۆشگا و یاسای پەیڕەوکراو دەبێت. وەسڵی ئەسڵی و ئەم عقدە پێویستن. داواکاری بۆ ئەو زیانەی کڕیار هۆکاری بووە یان پاشکۆی ونبوو وەرناگیرێت."),
        QString(),
        QStringLiteral("تۆمار و زانیاری کڕیار"),
        QStringLiteral("کڕیار ژمارەی عقد و وەسڵەکە هەڵدەگرێت بۆ هەر داواکارییەکی خزمەتگوزاری لە داهاتوودا. زانیاری کڕیار تەنها بە ئەندازەی پێویست بۆ بەڕێوەبردنی فرۆشتن، ضمان و خزمەتگوزاری دوای فرۆشتن بەکار دەهێنرێت."),
        QString(),
        QStringLiteral("مەرجە کۆتاییەکان"),
        QStringLiteral("ئەم عقدە و وەسڵەکەی تەواوی تێگەیشتنی نێوان لایەنەکان پێکدەهێنن. هەموارکردن تەنها کاتێک دروستە کە نووسراو و واژووکراو بێت. ناکۆکییەکان سەرەتا بە ڕێککەوتن چارەسەر دەکرێن، پاشان بەپێی یاسای پەیڕەوکراو."),
        QString(),
        QStringLiteral("واژووی فرۆشیار: ____________________"),
        QStringLiteral("واژووی کڕیار: ____________________"),
    };
    return lines;
}

// The subject sentence speaks of the first party and the second party, which the reader resolves
// through the numbered seller and customer lines above it. Swapping those two lines without
// renumbering them would reverse who sold to whom. The entry count and order match the English
// sales text.
const Lines &salesAr()
{
    static const Lines lines = {
        QStringLiteral("عقد بيع وتسليم وضمان"),
        QString(),
        QStringLiteral("رقم العقد: {number}"),
        QStringLiteral("تاريخ العقد: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("أولاً: البائع: {seller}"),
        QStringLiteral("ثانياً: العميل: {customer}"),
        QString(),
        QStringLiteral("موضوع العقد"),
        QStringLiteral("باع الطرف الأول وسلّم الطرف الثاني: {subject}"),
        QStringLiteral("الرقم التسلسلي / الموديل: {serial}"),
        QStringLiteral("القيمة الإجمالية: {value}"),
        QString(),
        QStringLiteral("الإقرار بالاستلام"),
        QStringLiteral("يقر العميل بأنه فحص المنتج واستلمه كاملاً وبحالة تشغيل جيدة مع جميع الملحقات المتفق عليها، وبأن البيانات الواردة أعلاه صحيحة."),
        QString(),
        QStringLiteral("القيمة والسداد"),
        QStringLiteral("القيمة الإجمالية أعلاه هي القيمة المعتمدة لهذه المعاملة. تخضع تفاصيل السداد للفاتورة أو الإيصال المرتبط. ويبقى أي مبلغ غير مسدد مستحقاً على العميل كما هو مسجل في الفاتورة أو الاتفاق المكتوب."),
        QString(),
        QStringLiteral("انتقال الحيازة والمخاطر"),
        QStringLiteral("تنتقل حيازة المنتج ومخاطر فقدانه أو تلفه إلى العميل عند التسليم الفعلي بعد الفحص والقبول، دون المساس بالضمان القانوني أو بأي حقوق لا يجوز التنازل عنها قانوناً."),
        QString(),
        QStringLiteral("الضمان"),
        QStringLiteral("مدة الضمان: {warranty} من تاريخ التسليم. يشمل عيوب التصنيع فقط بعد الفحص الفني. ولا يشمل الكسر أو أضرار الماء أو سوء الاستخدام أو أضرار الصدمات أو التوصيلات غير المعتمدة أو الإصلاح خارج مركز خدمة معتمد."),
        QString(),
        QStringLiteral("الاستبدال والاسترجاع"),
        QStringLiteral("يخضع أي استرجاع أو استبدال لسياسة المتجر والقانون المعمول به. ويلزم تقديم الفاتورة الأصلية وهذا العقد. ولا تُقبل الطلبات المتعلقة بأضرار سببها العميل أو بملحقات مفقودة."),
        QString(),
        QStringLiteral("إشعار الخدمة والبيانات"),
        QStringLiteral("يحتفظ العميل برقم العقد والفاتورة لأي طلب خدمة مستقبلي. وتُستخدم بيانات العميل فقط بالقدر اللازم لإدارة البيع والضمان وخدمة ما بعد البيع."),
        QString(),
        QStringLiteral("أحكام ختامية"),
        QStringLiteral("يشكل هذا العقد وفاتورته كامل الاتفاق بين الطرفين. ولا يصح أي تعديل إلا كتابةً وبتوقيع الطرفين. وتُسوّى النزاعات ودياً أولاً، ثم وفق القانون المعمول به."),
        QString(),
        QStringLiteral("توقيع البائع: ____________________"),
        QStringLiteral("توقيع العميل: ____________________"),
    };
    return lines;
}

// Keeps the 38-entry layout, but the wording is not a line-by-line translation. The returns clause
// says that requests over customer damage or missing accessories are handled under store policy,
// while the other three sales texts say they are not accepted. A change to the terms therefore has
// to be made and read in each language separately.
const Lines &salesFa()
{
    static const Lines lines = {
        QStringLiteral("قرارداد فروش، تحویل و ضمانت"),
        QString(),
        QStringLiteral("شماره قرارداد: {number}"),
        QStringLiteral("تاریخ قرارداد: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("فروشنده: {seller}"),
        QStringLiteral("مشتری: {customer}"),
        QString(),
        QStringLiteral("موضوع قرارداد"),
        QStringLiteral("فروشنده محصول زیر را فروخته و به مشتری تحویل داده است: {subject}"),
        QStringLiteral("شماره سریال / مدل: {serial}"),
        QStringLiteral("ارزش کل قرارداد: {value}"),
        QString(),
        QStringLiteral("تأیید تحویل"),
        QStringLiteral("مشتری تأیید می‌کند که محصول را بررسی کرده، آن را کامل و در وضعیت کارکرد مناسب همراه با همه لوازم توافق‌شده تحویل گرفته و اطلاعات بالا درست است."),
        QString(),
        QStringLiteral("قیمت و پرداخت"),
        QStringLiteral("ارزش کل بالا ارزش تأییدشده این معامله است. جزئیات پرداخت تابع فاکتور یا رسید مرتبط است. هر مبلغ پرداخت‌نشده، همان‌گونه که در فاکتور یا توافق کتبی ثبت شده، بر عهده مشتری باقی می‌ماند."),
        QString(),
        QStringLiteral("تحویل، مالکیت فیزیکی و ریسک"),
        QStringLiteral("تصرف محصول و ریسک از دست رفتن یا آسیب آن، پس از تحویل واقعی و بررسی و پذیرش، به مشتری منتقل می‌شود، بدون آنکه به ضمانت قانونی یا حقوقی که قانوناً قابل اسقاط نیستند لطمه‌ای وارد شود."),
        QString(),
        QStringLiteral("ضمانت"),
        QStringLiteral("مدت ضمانت: {warranty} از تاریخ تحویل. فقط عیوب ساخت را پس از بررسی فنی پوشش می‌دهد. شکستگی، آسیب ناشی از آب، استفاده نادرست، ضربه، اتصالات غیرمجاز و تعمیر خارج از مرکز خدمات مجاز را شامل نمی‌شود."),
        QString(),
        QStringLiteral("تعویض و مرجوعی"),
        QStringLiteral("هرگونه مرجوعی یا تعویض تابع سیاست فروشگاه و قانون حاکم است. ارائه فاکتور اصلی و این قرارداد لازم است. درخواست‌های مربوط به آسیب ناشی از مشتری یا کمبود لوازم جانبی طبق سیاست فروشگاه بررسی می‌شود."),
        QString(),
        QStringLiteral("اطلاعات مشتری و خدمات پس از فروش"),
        QStringLiteral("مشتری شماره قرارداد و فاکتور را برای هر درخواست خدمات آینده نگه می‌دارد. اطلاعات مشتری فقط به اندازه لازم برای اداره فروش، ضمانت و خدمات پس از فروش به کار می‌رود."),
        QString(),
        QStringLiteral("شرایط نهایی"),
        QStringLiteral("این قرارداد و فاکتور آن کل توافق طرفین را تشکیل می‌دهند. اصلاحات فقط به صورت کتبی و با امضا معتبر است. اختلافات ابتدا به صورت دوستانه و سپس طبق قانون حاکم حل می‌شود."),
        QString(),
        QStringLiteral("امضای فروشنده: ____________________"),
        QStringLiteral("امضای مشتری: ____________________"),
    };
    return lines;
}

// A certificate of 30 entries with no {value} line, so the price does not appear in it even when
// an invoice is linked. One blank line follows the {invoice} marker here, against two in the sales
// and service texts. With a blank warranty field the period line reads "Warranty period: — from
// the delivery date."
const Lines &warrantyEn()
{
    static const Lines lines = {
        QStringLiteral("OFFICIAL WARRANTY CERTIFICATE"),
        QString(),
        QStringLiteral("Certificate No.: {number}"),
        QStringLiteral("Issue date: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QStringLiteral("Seller: {seller}"),
        QStringLiteral("Customer: {customer}"),
        QStringLiteral("Product: {subject}"),
        QStringLiteral("Serial number / model: {serial}"),
        QString(),
        QStringLiteral("Warranty period: {warranty} from the delivery date."),
        QString(),
        QStringLiteral("This warranty covers manufacturing defects and technical faults arising from normal use. After inspection, the seller will repair or replace the item as appropriate under store policy."),
        QString(),
        QStringLiteral("This warranty excludes breakage, water or moisture damage, misuse, impact damage, unauthorised accessories or connections, tampering, and repairs outside an authorised service centre."),
        QString(),
        QStringLiteral("WARRANTY CLAIM PROCESS"),
        QStringLiteral("The customer must present the item, this certificate, the original invoice, and a clear description of the fault. The seller may inspect the item before accepting a claim. Inspection alone does not create an obligation to repair or replace unless the fault is confirmed as covered."),
        QString(),
        QStringLiteral("LIMIT OF REMEDY"),
        QStringLiteral("To the extent permitted by law, the seller's responsibility is limited to repairing the covered defect or replacing the item or affected part at its professional discretion. This warranty does not cover data loss, indirect damage, or damage caused by use contrary to the product instructions."),
        QString(),
        QStringLiteral("SERVICE RECORD"),
        QStringLiteral("Any repair or replacement under this certificate will be recorded by the business. It does not extend the original warranty period unless required by law or expressly agreed in writing."),
        QString(),
        QStringLiteral("This certificate and the original invoice must be presented for warranty service. It does not limit any rights provided by applicable law."),
        QString(),
        QStringLiteral("Seller stamp / signature: ____________________"),
        QStringLiteral("Customer signature: ____________________"),
    };
    return lines;
}

// Matches the English certificate entry for entry. The exclusions have no heading of their own:
// the words before the colon introduce the list on the same line. The closing lines leave room for
// a stamp or signature of the seller and a signature of the customer, as fixed underscores that no
// token fills.
const Lines &warrantyKu()
{
    static const Lines lines = {
        QStringLiteral("بڕوانامەی ضمانی فەرمی"),
        QString(),
        QStringLiteral("ژمارەی بڕوانامە: {number}"),
        QStringLiteral("بەرواری دەستنیشانکردن: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QStringLiteral("فرۆشیار: {seller}"),
        QStringLiteral("کڕیار: {customer}"),
        QStringLiteral("کاڵا: {subject}"),
        QStringLiteral("ژمارەی سریاڵ / مۆدێل: {serial}"),
        QString(),
        QStringLiteral("ماوەی ضمان: {warranty} لە بەرواری تەسلیمکردنەوە."),
        QString(),
        QStringLiteral("ئەم ضمانە کەموکوڕی دروستکردن و کێشە تەکنیکییەکانی بەکارهێنانی ئاسایی دەگرێتەوە. دوای پشکنین، فرۆشیار بەپێی سیاسەتی فرۆشگا کاڵاکە چاک دەکاتەوە یان دەیگۆڕێتەوە."),
        QString(),
        QStringLiteral("ضمان ناگرێتەوە: شکان، زیانی ئاو یان شێ، بەکارهێنانی هەڵە، زیانی لێدان، پاشکۆ یان پەیوەستکردنی بێ مۆڵەت، دەستکاریکردن و چاککردنەوە لە دەرەوەی ناوەندی خزمەتگوزاری ڕێپێدراو."),
        QString(),
        QStringLiteral("ڕێکاری داواکاری ضمان"),
        QStringLiteral("کڕیار دەبێت کاڵاکە، ئەم بڕوانامەیە، وەسڵی ئەسڵی و ڕوونکردنەوەیەکی ڕوونی کێشەکە پێشکەش بکات. فرۆشیار دەتوانێت پێش پەسەندکردنی داواکاری کاڵاکە بپشکنێت. پشکنین بە تەنها پابەندبوون بە چاککردنەوە یان گۆڕینەوە دروست ناکات تا ئەو کاتەی دەسەلمێنرێت کێشەکە لە ژێر ضماندایە."),
        QString(),
        QStringLiteral("سنووری بەرپرسیارێتی"),
        QStringLiteral("تا ئەو ئەندازەیەی یاسا ڕێگە دەدات، بەرپرسیارێتی فرۆشیار سنووردارە بە چاککردنەوەی کەموکوڕییە گیراوەکە یان گۆڕینەوەی کاڵاکە یان پارچە زیانلێکەوتووەکە بەپێی بڕیاری پیشەیی خۆی. ئەم ضمانە لەدەستچوونی داتا، زیانی ناڕاستەوخۆ یان زیانی بەکارهێنانی پێچەوانەی ڕێنماییەکانی کاڵا ناگرێتەوە."),
        QString(),
        QStringLiteral("تۆماری خزمەتگوزاری"),
        QStringLiteral("هەر چاککردنەوە یان گۆڕینەوەیەک بەپێی ئەم بڕوانامەیە لەلایەن بیزنسەوە تۆمار دەکرێت. ماوەی ضمانی ئەسڵی درێژ ناکاتەوە مەگەر یاسا داوای بکات یان بە نووسراو ڕێککەوتنی لەسەر کرابێت."),
        QString(),
        QStringLiteral("ئەم بڕوانامەیە و وەسڵی ئەسڵی دەبێت بۆ خزمەتگوزاری ضمان پێشکەش بکرێن. هیچ مافێک کە یاسای پەیڕەوکراو دەیدات سنووردار ناکات."),
        QString(),
        QStringLiteral("مۆر / واژووی فرۆشیار: ____________________"),
        QStringLiteral("واژووی کڕیار: ____________________"),
    };
    return lines;
}

// Also 30 entries, with the exclusions introduced on the same line as in the Kurdish certificate.
// The number and date lines are labelled for a certificate and an issue date, though they are
// filled from the same {number} and {date} values that the contracts use.
const Lines &warrantyAr()
{
    static const Lines lines = {
        QStringLiteral("شهادة ضمان رسمية"),
        QString(),
        QStringLiteral("رقم الشهادة: {number}"),
        QStringLiteral("تاريخ الإصدار: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QStringLiteral("البائع: {seller}"),
        QStringLiteral("العميل: {customer}"),
        QStringLiteral("المنتج: {subject}"),
        QStringLiteral("الرقم التسلسلي / الموديل: {serial}"),
        QString(),
        QStringLiteral("مدة الضمان: {warranty} من تاريخ التسليم."),
        QString(),
        QStringLiteral("يشمل هذا الضمان عيوب التصنيع والأعطال الفنية الناتجة عن الاستخدام العادي. وبعد الفحص يقوم البائع بإصلاح المنتج أو استبداله حسب سياسة المتجر."),
        QString(),
        QStringLiteral("لا يشمل الضمان: الكسر، أضرار الماء أو الرطوبة، سوء الاستخدام، أضرار الصدمات، الملحقات أو التوصيلات غير المعتمدة، العبث، والإصلاح خارج مركز خدمة معتمد."),
        QString(),
        QStringLiteral("إجراءات المطالبة بالضمان"),
        QStringLiteral("يجب على العميل تقديم المنتج وهذه الشهادة والفاتورة الأصلية ووصف واضح للعطل. ويجوز للبائع فحص المنتج قبل قبول المطالبة. ولا ينشئ الفحص وحده التزاماً بالإصلاح أو الاستبدال ما لم يثبت أن العطل مشمول بالضمان."),
        QString(),
        QStringLiteral("حدود الضمان"),
        QStringLiteral("في الحدود التي يسمح بها القانون، تقتصر مسؤولية البائع على إصلاح العيب المشمول أو استبدال المنتج أو الجزء المتضرر وفق تقديره المهني. ولا يشمل هذا الضمان فقدان البيانات أو الأضرار غير المباشرة أو الأضرار الناتجة عن استخدام مخالف لتعليمات المنتج."),
        QString(),
        QStringLiteral("سجل الخدمة"),
        QStringLiteral("يُسجَّل أي إصلاح أو استبدال بموجب هذه الشهادة لدى المتجر. ولا يمدد ذلك مدة الضمان الأصلية ما لم يقتضِ القانون ذلك أو يُتفق عليه كتابةً."),
        QString(),
        QStringLiteral("يجب تقديم هذه الشهادة والفاتورة الأصلية للحصول على خدمة الضمان. ولا تقيد هذه الشهادة أي حقوق يكفلها القانون المعمول به."),
        QString(),
        QStringLiteral("ختم / توقيع البائع: ____________________"),
        QStringLiteral("توقيع العميل: ____________________"),
    };
    return lines;
}

// One entry longer than the other certificates, 31 against 30, because the exclusions get a
// heading line of their own. Code must not assume that the same index means the same clause in two
// languages. templateText walks whichever list it gets from start to end, so the lengths are free
// to differ.
const Lines &warrantyFa()
{
    static const Lines lines = {
        QStringLiteral("گواهی رسمی ضمانت"),
        QString(),
        QStringLiteral("شماره گواهی: {number}"),
        QStringLiteral("تاریخ صدور: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QStringLiteral("فروشنده: {seller}"),
        QStringLiteral("مشتری: {customer}"),
        QStringLiteral("محصول: {subject}"),
        QStringLiteral("شماره سریال / مدل: {serial}"),
        QString(),
        QStringLiteral("مدت ضمانت: {warranty} از تاریخ تحویل."),
        QString(),
        QStringLiteral("این ضمانت عیوب ساخت و ایرادهای فنی ناشی از استفاده عادی را پوشش می‌دهد. پس از بررسی، فروشنده طبق سیاست فروشگاه کالا را تعمیر یا تعویض می‌کند."),
        QString(),
        QStringLiteral("موارد خارج از ضمانت"),
        QStringLiteral("شکستگی، آسیب ناشی از آب یا رطوبت، استفاده نادرست، ضربه، لوازم یا اتصالات غیرمجاز، دستکاری، تعمیر خارج از مرکز خدمات مجاز و آسیب ناشی از استفاده برخلاف دستورالعمل‌ها مشمول ضمانت نیست."),
        QString(),
        QStringLiteral("فرآیند درخواست ضمانت"),
        QStringLiteral("مشتری باید کالا، این گواهی، فاکتور اصلی و شرح روشنی از ایراد را ارائه کند. فروشنده می‌تواند پیش از پذیرش درخواست، کالا را بررسی کند. بررسی به‌تنهایی تعهدی برای تعمیر یا تعویض ایجاد نمی‌کند مگر آنکه مشمول بودن ایراد تأیید شود."),
        QString(),
        QStringLiteral("حدود تعهد"),
        QStringLiteral("تا حدی که قانون اجازه می‌دهد، مسئولیت فروشنده به تعمیر عیب مشمول یا تعویض کالا یا قطعه آسیب‌دیده به تشخیص حرفه‌ای خود محدود است. این ضمانت از دست رفتن داده، خسارت غیرمستقیم یا آسیب ناشی از استفاده برخلاف دستورالعمل کالا را پوشش نمی‌دهد."),
        QString(),
        QStringLiteral("ثبت خدمات"),
        QStringLiteral("هر تعمیر یا تعویض بر اساس این گواهی توسط کسب‌وکار ثبت می‌شود. این کار مدت ضمانت اصلی را تمدید نمی‌کند مگر آنکه قانون الزام کند یا به صورت کتبی توافق شده باشد."),
        QString(),
        QStringLiteral("برای دریافت خدمات ضمانت، ارائه این گواهی و فاکتور اصلی الزامی است. این گواهی هیچ‌یک از حقوق قانونی را محدود نمی‌کند."),
        QString(),
        QStringLiteral("مهر / امضای فروشنده: ____________________"),
        QStringLiteral("امضای مشتری: ____________________"),
    };
    return lines;
}

// The service text has 40 entries and no {warranty} token, so a warranty period typed in the draft
// has no effect on it. {serial} is reused under the label "Reference / model". The duties are
// numbered by hand inside the strings, so adding or removing one means renumbering those after it.
const Lines &serviceEn()
{
    static const Lines lines = {
        QStringLiteral("SERVICE AGREEMENT"),
        QString(),
        QStringLiteral("Contract No.: {number}"),
        QStringLiteral("Contract date: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("PARTIES"),
        QStringLiteral("Service provider: {seller}"),
        QStringLiteral("Customer: {customer}"),
        QString(),
        QStringLiteral("SERVICE SCOPE"),
        QStringLiteral("The provider will deliver: {subject}"),
        QStringLiteral("Reference / model: {serial}"),
        QStringLiteral("Contract value: {value}"),
        QString(),
        QStringLiteral("PROVIDER RESPONSIBILITIES"),
        QStringLiteral("1. Perform the service professionally and to the agreed standard."),
        QStringLiteral("2. Obtain approval before any additional work or cost."),
        QStringLiteral("3. Keep customer information confidential and use it only to perform this service."),
        QString(),
        QStringLiteral("CUSTOMER RESPONSIBILITIES"),
        QStringLiteral("1. Provide required information and access on time."),
        QStringLiteral("2. Pay all due amounts under the invoice or written agreement."),
        QStringLiteral("3. Review the delivered work within a reasonable period."),
        QString(),
        QStringLiteral("FEES AND DELIVERY"),
        QStringLiteral("The value above is governed by the approved invoice or quotation. Work outside the stated scope requires the customer's prior written approval. Delivery begins when the customer has provided the information, materials, and access reasonably required for the service."),
        QString(),
        QStringLiteral("ACCEPTANCE"),
        QStringLiteral("The service is deemed delivered when it is made available to the customer or when delivery notice is issued. The customer shall review it promptly and notify the provider in writing of any material issue within a reasonable time; otherwise, it is deemed accepted to the extent permitted by the nature of the service."),
        QString(),
        QStringLiteral("CONFIDENTIALITY AND OWNERSHIP"),
        QStringLiteral("Each party shall protect the other party's non-public information. Service deliverables pass to the customer after full payment, while the provider retains ownership of its pre-existing tools, methods, and materials unless agreed otherwise in writing."),
        QString(),
        QStringLiteral("GENERAL TERMS"),
        QStringLiteral("Changes are valid only when written and signed by both parties. Disputes will first be settled amicably, then under applicable law."),
        QString(),
        QStringLiteral("Provider signature: ____________________"),
        QStringLiteral("Customer signature: ____________________"),
    };
    return lines;
}

// The scope sentence binds "the first party", which is defined by the party line naming the
// service provider, so those lines must keep their roles. The second provider duty asks for
// advance notice of extra work or cost, where the English text asks for approval. Keep such
// differences in mind when terms are changed in one language.
const Lines &serviceKu()
{
    static const Lines lines = {
        QStringLiteral("عقدی پێشکەشکردنی خزمەتگوزاری"),
        QString(),
        QStringLiteral("ژمارەی عقد: {number}"),
        QStringLiteral("بەرواری عقد: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("لایەنەکانی عقد"),
        QStringLiteral("لایەنی یەکەم (پێشکەشکەری خزمەتگوزاری): {seller}"),
        QStringLiteral("لایەنی دووەم (کڕیار): {customer}"),
        QString(),
        QStringLiteral("سنوری خزمەتگوزاری"),
        QStringLiteral("لایەنی یەکەم پابەندە بە پێشکەشکردنی: {subject}"),
        QStringLiteral("ژمارەی سەرچاوە / مۆدێل: {serial}"),
        QStringLiteral("کۆی بڕی عقد: {value}"),
        QString(),
        QStringLiteral("ئەرکەکانی پێشکەشکەری خزمەتگوزاری"),
        QStringLiteral("1. ئەنجامدانی خزمەتگوزارییەکە بە شێوەیەکی پیشەیی و بەپێی تایبەتمەندیی ڕێککەوتوو."),
        QStringLiteral("2. ئاگادارکردنەوەی کڕیار پێشوەختە لە هەر کارێکی زیادە یان تێچوویەک کە عقدەکە نایگرێتەوە."),
        QStringLiteral("3. پاراستنی نهێنیی زانیاری کڕیار و بەکارهێنانی تەنها بۆ ئەنجامدانی ئەم خزمەتگوزارییە."),
        QString(),
        QStringLiteral("ئەرکەکانی کڕیار"),
        QStringLiteral("1. پێدانی زانیاری و دەستگەیشتنی پێویست لە کاتی خۆیدا."),
        QStringLiteral("2. پارەدانی هەموو بڕە پێویستەکان بەپێی وەسڵ یان ڕێککەوتنی نووسراو."),
        QStringLiteral("3. پێداچوونەوەی کاری تەسلیمکراو لە ماوەیەکی گونجاودا."),
        QString(),
        QStringLiteral("نرخ و جێبەجێکردن"),
        QStringLiteral("بڕی سەرەوە بەپێی وەسڵ یان پێشنیاری نرخی پەسەندکراو دەبێت. کار لە دەرەوەی سنووری دیاریکراو پێویستی بە ڕەزامەندیی نووسراوی پێشوەختەی کڕیار هەیە. جێبەجێکردن دەست پێدەکات کاتێک کڕیار زانیاری، کەرەستە و دەستگەیشتنی پێویستی بۆ خزمەتگوزارییەکە دابین کردبێت."),
        QString(),
        QStringLiteral("تەسلیم و پەسەندکردن"),
        QStringLiteral("خزمەتگوزارییەکە بە تەسلیمکراو دادەنرێت کاتێک دەخرێتە بەردەستی کڕیار یان ئاگاداریی تەسلیمکردن دەردەچێت. کڕیار دەبێت بە خێرایی پێیدا بچێتەوە و لە ماوەیەکی گونجاودا بە نووسراو ئاگاداری پێشکەشکەر بکاتەوە لە هەر کێشەیەکی گرنگ؛ ئەگەرنا بە پەسەندکراو دادەنرێت بەو ئەندازەیەی سروشتی خزمەتگوزارییەکە ڕێگە دەدات."),
        QString(),
        QStringLiteral("نهێنی و مافی بەرهەم"),
        QStringLiteral("هەر لایەنێک زانیارییە نهێنییەکانی لایەنەکەی تر دەپارێزێت. بەرهەمەکانی خزمەتگوزاری دوای پارەدانی تەواو دەگوازرێنەوە بۆ کڕیار، لە کاتێکدا پێشکەشکەر خاوەندارێتیی ئامراز، ڕێگا و کەرەستە پێشووەکانی خۆی دەپارێزێت مەگەر بە نووسراو شتێکی تر ڕێککەوتبن."),
        QString(),
        QStringLiteral("مەرجە گشتییەکان"),
        QStringLiteral("گۆڕانکاری تەنها کاتێک دروستە کە نووسراو بێت و هەردوو لایەن واژووی بکەن. ناکۆکییەکان سەرەتا بە ڕێککەوتن چارەسەر دەکرێن، پاشان بەپێی یاسای پەیڕەوکراو."),
        QString(),
        QStringLiteral("واژووی پێشکەشکەر: ____________________"),
        QStringLiteral("واژووی کڕیار: ____________________"),
    };
    return lines;
}

// Follows the Kurdish service text closely: numbered parties, a scope sentence that refers back to
// the first party, and advance notice of extra work as the second duty. It has 40 entries, with
// two blank lines after the {invoice} marker to set off the parties section.
const Lines &serviceAr()
{
    static const Lines lines = {
        QStringLiteral("عقد تقديم خدمة"),
        QString(),
        QStringLiteral("رقم العقد: {number}"),
        QStringLiteral("تاريخ العقد: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("أطراف العقد"),
        QStringLiteral("الطرف الأول (مقدم الخدمة): {seller}"),
        QStringLiteral("الطرف الثاني (العميل): {customer}"),
        QString(),
        QStringLiteral("نطاق الخدمة"),
        QStringLiteral("يتعهد الطرف الأول بتقديم الخدمة التالية: {subject}"),
        QStringLiteral("الرقم المرجعي / الموديل: {serial}"),
        QStringLiteral("قيمة العقد: {value}"),
        QString(),
        QStringLiteral("التزامات مقدم الخدمة"),
        QStringLiteral("1. تنفيذ الخدمة باحترافية ووفق المواصفات المتفق عليها."),
        QStringLiteral("2. إبلاغ العميل مسبقاً بأي عمل أو تكلفة إضافية غير مشمولة بالعقد."),
        QStringLiteral("3. الحفاظ على سرية بيانات العميل واستخدامها لتنفيذ هذه الخدمة فقط."),
        QString(),
        QStringLiteral("التزامات العميل"),
        QStringLiteral("1. تقديم المعلومات والوصول المطلوبين في الوقت المناسب."),
        QStringLiteral("2. سداد جميع المبالغ المستحقة وفق الفاتورة أو الاتفاق المكتوب."),
        QStringLiteral("3. مراجعة العمل المسلَّم خلال مدة معقولة."),
        QString(),
        QStringLiteral("الأتعاب والتنفيذ"),
        QStringLiteral("تخضع القيمة أعلاه للفاتورة أو عرض السعر المعتمد. ويتطلب أي عمل خارج النطاق المحدد موافقة العميل الكتابية المسبقة. ويبدأ التنفيذ عندما يقدم العميل المعلومات والمواد والوصول اللازم للخدمة بصورة معقولة."),
        QString(),
        QStringLiteral("التسليم والاعتماد"),
        QStringLiteral("تُعد الخدمة مسلَّمة عند إتاحتها للعميل أو عند إصدار إشعار التسليم. وعلى العميل مراجعتها فوراً وإخطار مقدم الخدمة كتابةً بأي مشكلة جوهرية خلال مدة معقولة؛ وإلا عُدّت مقبولة بالقدر الذي تسمح به طبيعة الخدمة."),
        QString(),
        QStringLiteral("السرية والملكية"),
        QStringLiteral("يحافظ كل طرف على المعلومات غير العامة للطرف الآخر. وتنتقل مخرجات الخدمة إلى العميل بعد السداد الكامل، بينما يحتفظ مقدم الخدمة بملكية أدواته وأساليبه ومواده السابقة ما لم يُتفق كتابةً على خلاف ذلك."),
        QString(),
        QStringLiteral("الأحكام العامة"),
        QStringLiteral("لا تصح التعديلات إلا كتابةً وبتوقيع الطرفين. وتُسوّى النزاعات ودياً أولاً، ثم وفق القانون المعمول به."),
        QString(),
        QStringLiteral("توقيع مقدم الخدمة: ____________________"),
        QStringLiteral("توقيع العميل: ____________________"),
    };
    return lines;
}

// Has 41 entries, because the provider has a fourth duty here: telling the customer about
// technical obstacles that noticeably affect the time or result. The other three service texts
// stop at three duties. The scope sentence again relies on the first party being the provider.
const Lines &serviceFa()
{
    static const Lines lines = {
        QStringLiteral("قرارداد ارائه خدمات"),
        QString(),
        QStringLiteral("شماره قرارداد: {number}"),
        QStringLiteral("تاریخ قرارداد: {date}"),
        QStringLiteral("{invoice}"),
        QString(),
        QString(),
        QStringLiteral("طرفین قرارداد"),
        QStringLiteral("طرف اول (ارائهدهنده خدمات): {seller}"),
        QStringLiteral("طرف دوم (مشتری): {customer}"),
        QString(),
        QStringLiteral("موضوع و محدوده خدمات"),
        QStringLiteral("طرف اول متعهد است خدمات زیر را با استاندارد حرفهای ارائه کند: {subject}"),
        QStringLiteral("شماره مرجع / مدل: {serial}"),
        QStringLiteral("ارزش قرارداد: {value}"),
        QString(),
        QStringLiteral("تعهدات ارائهدهنده خدمات"),
        QStringLiteral("1. انجام خدمات به صورت حرفه‌ای و مطابق مشخصات توافق‌شده."),
        QStringLiteral("2. دریافت تأیید مشتری پیش از هرگونه کار یا هزینه اضافی."),
        QStringLiteral("3. محرمانه نگه داشتن اطلاعات مشتری و استفاده از آن فقط برای انجام این خدمات."),
        QStringLiteral("4. اطلاع دادن به مشتری درباره هر مانع فنی که زمان یا نتیجه کار را به طور محسوس تحت تأثیر قرار دهد."),
        QString(),
        QStringLiteral("تعهدات مشتری"),
        QStringLiteral("1. ارائه به‌موقع اطلاعات و دسترسی‌های لازم."),
        QStringLiteral("2. پرداخت همه مبالغ سررسیدشده طبق فاکتور یا توافق کتبی."),
        QStringLiteral("3. بررسی کار تحویل‌شده در مدتی معقول."),
        QString(),
        QStringLiteral("مبلغ، اجرا و تحویل"),
        QStringLiteral("مبلغ بالا تابع فاکتور یا پیش‌فاکتور تأییدشده است. کار خارج از محدوده تعیین‌شده به تأیید کتبی قبلی مشتری نیاز دارد. اجرا زمانی آغاز می‌شود که مشتری اطلاعات، مواد و دسترسی لازم برای خدمات را فراهم کرده باشد."),
        QString(),
        QStringLiteral("پذیرش خدمات"),
        QStringLiteral("خدمات زمانی تحویل‌شده تلقی می‌شود که در اختیار مشتری قرار گیرد یا اعلامیه تحویل صادر شود. مشتری باید آن را بی‌درنگ بررسی کند و هر ایراد مهم را ظرف مدتی معقول کتباً به ارائه‌دهنده اطلاع دهد؛ در غیر این صورت، تا حدی که ماهیت خدمات اجازه می‌دهد، پذیرفته‌شده تلقی می‌شود."),
        QString(),
        QStringLiteral("محرمانگی و مالکیت"),
        QStringLiteral("هر طرف از اطلاعات غیرعمومی طرف دیگر محافظت می‌کند. نتایج خدمات پس از پرداخت کامل به مشتری منتقل می‌شود، در حالی که ارائه‌دهنده مالکیت ابزارها، روش‌ها و مواد پیشین خود را حفظ می‌کند مگر آنکه کتباً به گونه‌ای دیگر توافق شده باشد."),
        QString(),
        QStringLiteral("شرایط عمومی"),
        QStringLiteral("تغییرات فقط به صورت کتبی و با امضای هر دو طرف معتبر است. اختلافات ابتدا به صورت دوستانه و سپس طبق قانون حاکم حل می‌شود."),
        QString(),
        QStringLiteral("امضای ارائهدهنده: ____________________"),
        QStringLiteral("امضای مشتری: ____________________"),
    };
    return lines;
}

// The order is part of the contract with templateLines, which uses these values as array indexes:
// ku is 0, ar is 1, fa is 2 and en is 3. Reordering or inserting a value without changing the
// three tables to match would fetch a text in the wrong language.
enum class Written { ku, ar, fa, en };

// Reduces the document language to one that has agreement texts. Going through this mapping also
// keeps the table index independent of how Language numbers its values. The invoice block uses the
// same result, so its two lines match the language of the text around them.
Written writtenLanguage(Language document)
{
    // There is no default label, so compilers that check enum switches can warn when a language is
    // added to Language but not handled here.
    switch (document) {
    case Language::fa: return Written::fa;
    case Language::ar: return Written::ar;
    case Language::en:
    // There is no Turkish agreement text, so a Turkish document shares the English one.
    case Language::tr: return Written::en;
    case Language::ku: break;
    }
    // Reached for Kurdish, and also for a value outside the enum, so the caller gets a valid index
    // in either case.
    return Written::ku;
}

// Picks the table by kind, then the function in it by language. The tables hold function pointers
// and not finished lists, so asking for one text builds that one and leaves the other eleven alone
// until they are needed. The returned reference points to a static list and stays valid after the
// call.
const Lines &templateLines(Template kind, Written language)
{
    using Table = std::array<const Lines &(*)(), 4>; // ku, ar, fa, en
    // The entries in these three tables must stand in the order of Written. All twelve functions
    // have the same type, so the compiler cannot notice two that are swapped.
    static const Table sales{salesKu, salesAr, salesFa, salesEn};
    static const Table warranty{warrantyKu, warrantyAr, warrantyFa, warrantyEn};
    static const Table service{serviceKu, serviceAr, serviceFa, serviceEn};
    // Sales is the fallback: a kind that is neither service nor warranty, including one added to
    // Template later, gets the sales text until it has a branch here.
    const Table &table = kind == Template::service ? service : kind == Template::warranty ? warranty : sales;
    // The trailing parentheses call the chosen function. For a Persian warranty the index is 2,
    // which selects warrantyFa. The index is not range-checked, so it relies on writtenLanguage
    // returning one of the four values.
    return table[size_t(language)]();
}

// Builds the two lines that replace the {invoice} marker: a label with the number, then a sentence
// tying the document to that invoice. For "A-12" in English the first line is "Linked invoice:
// A-12". The number is added as it is, so an empty one leaves the bare label. The kind is not
// passed in, so a warranty certificate gets the same sentence as a contract.
QStringList invoiceBlock(const QString &invoiceNo, Written language)
{
    switch (language) {
    case Written::ku:
        return {QStringLiteral("وەسڵی پەیوەست: ") + invoiceNo, QStringLiteral("ئەم عقدە تایبەتە بە وەسڵی سەرەوە.")};
    case Written::ar:
        return {QStringLiteral("الفاتورة المرتبطة: ") + invoiceNo, QStringLiteral("هذا العقد خاص بالفاتورة المذكورة أعلاه.")};
    case Written::fa:
        return {QStringLiteral("فاکتور مرتبط: ") + invoiceNo, QStringLiteral("این قرارداد بهطور مشخص مربوط به فاکتور فوق است.")};
    case Written::en: break;
    }
    // English is returned after the switch so that the function has a result on every path, even
    // for a value outside the enum.
    return {QStringLiteral("Linked invoice: ") + invoiceNo, QStringLiteral("This agreement applies specifically to the invoice above.")};
}

// Gives the trimmed value, or a bracketed hint when nothing but whitespace was entered. The hint
// is chosen by the interface language and not by the document language, so an Arabic contract
// edited in an English interface can contain "[Business name]". Seller, customer, serial and typed
// product go through here, which keeps an unfilled field visible in the text.
QString orPlaceholder(const QString &value, Language ui, const QString &ku, const QString &ar, const QString &en)
{
    const QString trimmed = value.trimmed();
    // The trimmed copy is both tested and returned, so "  Shop  " becomes "Shop" and three spaces
    // count as empty.
    return trimmed.isEmpty() ? t(ui, ku, ar, en) : trimmed;
}

// The shortest decimal text with at least one fractional digit ("2.0", "1.5").
QString quantityText(double qty)
{
    return core::shortestNumberText(qty);
}

// Gives the contract value as display text. The amount comes from the linked invoice's total, so
// the result changes with the invoice and not with anything typed in the draft.
QString valueText(const Draft &draft, const Money &money)
{
    // This test has to come first, because the total is read through linkedInvoice below. A
    // standalone draft shows a dash in the value line, and the line itself stays in the document.
    if (!draft.linkedInvoice)
        return QStringLiteral("—");
    // The currency follows the app language held in Money together with the two rates. The
    // document language is not an input, so the same invoice shows the same amount in an Arabic
    // and an English contract under the same settings.
    const QString currency = starting_currency::forLanguage(money.appLanguage, money.tomanPerUsd, money.usdRate);
    // The two rates are passed here as usdRate, then tomanPerUsd, while the call above takes them
    // the other way round. Keep each order when editing these calls.
    return format::localizedSingleMoney(draft.linkedInvoice->total, currency, money.usdRate, money.tomanPerUsd);
}

} // namespace

// Produces the complete text for the draft in its current state, without changing the draft or
// keeping anything from one call to the next. It first settles the values that depend on the
// invoice, then gathers all values by token name, and last walks the template lines. Blank fields
// do not stop it: they show as hints or dashes, so a half-filled draft still gives a readable
// document. Calling it again after a field changes gives a fresh text, without any edits made by
// hand to an earlier result.
QString templateText(const Draft &draft, Language document, Language ui, const Money &money)
{
    // Worked out once and used for both the template and the invoice block, so the two cannot end
    // up in different languages.
    const Written language = writtenLanguage(document);
    QString subject;
    // Three conditions must hold before the items are listed: an invoice is linked, the user wants
    // its items included, and there is at least one. The check for an empty list matters because
    // joining no parts would leave the subject blank, with no placeholder to show that something
    // is missing.
    if (draft.linkedInvoice && draft.includeItems && !draft.invoiceItems.isEmpty()) {
        QStringList parts;
        // Each item becomes its name with the quantity in brackets. Two cables and 1.5 of a wire
        // give "Cable (2.0)" and "Wire (1.5)". The item's own name is used untrimmed, and an empty
        // name gets no placeholder.
        for (const SaleItem &item : draft.invoiceItems)
            parts << item.product.name + QStringLiteral(" (") + quantityText(item.qty) + QLatin1Char(')');
        // The separator is the Arabic comma followed by a space, whatever the document language,
        // so an English contract with the two items above reads "Cable (2.0)، Wire (1.5)".
        subject = parts.join(QStringLiteral("، "));
    } else {
        // The typed product is used for a standalone draft, and also for a linked one whose items
        // are switched off or empty. In the linked case the invoice still supplies the customer
        // and the value.
        subject = orPlaceholder(draft.product, ui, QStringLiteral("[ناوی کاڵا/خزمەتگوزاری]"), QStringLiteral("[اسم المنتج/الخدمة]"),
                                QStringLiteral("[Product / service]"));
    }
    // A linked invoice takes over the customer completely. If its customer name is blank the
    // placeholder appears, even when a name was typed in the draft, because the typed name is not
    // tried as a second choice.
    const QString customer = draft.linkedInvoice ? draft.linkedInvoice->customerName.text() : draft.customer;
    // The keys are the token names without braces and must match the spelling in the templates.
    // All eight values are computed on each call, including ones the chosen text does not use,
    // such as the money value for a warranty. The number goes in as it is, so an empty one leaves
    // only its label. The date is taken from when the draft was opened and not from the clock, so
    // rebuilding the text later does not move the contract date.
    const QHash<QString, QString> values = {
        {QStringLiteral("number"), draft.number},
        {QStringLiteral("date"), format::dateTimeText(draft.openedAt)},
        {QStringLiteral("seller"), orPlaceholder(draft.seller, ui, QStringLiteral("[ناوی دوکان]"), QStringLiteral("[اسم المتجر]"),
                                                 QStringLiteral("[Business name]"))},
        {QStringLiteral("customer"), orPlaceholder(customer, ui, QStringLiteral("[ناوی کڕیار]"), QStringLiteral("[اسم العميل]"),
                                                   QStringLiteral("[Customer name]"))},
        {QStringLiteral("subject"), subject},
        {QStringLiteral("serial"), orPlaceholder(draft.serial, ui, QStringLiteral("[ژمارەی سریاڵ/مۆدێل]"),
                                                 QStringLiteral("[الرقم التسلسلي/الموديل]"), QStringLiteral("[Serial / model]"))},
        {QStringLiteral("value"), valueText(draft, money)},
        {QStringLiteral("warranty"), draft.warranty.trimmed().isEmpty() ? QStringLiteral("—") : draft.warranty.trimmed()},
    };
    // Matches a brace pair around one or more lowercase ASCII letters and captures the name
    // inside. A token with a capital, digit or underscore, such as {Number}, would not match and
    // would be printed literally. Being static, the pattern object is shared by later calls.
    static const QRegularExpression token(QStringLiteral("\\{([a-z]+)\\}"));
    QStringList out;
    // Template order is output order. A blank entry contains no token and passes through as an
    // empty line, which keeps the spacing between sections.
    for (const QString &line : templateLines(draft.kind, language)) {
        // The whole line must equal the marker, because one entry is replaced here by two lines or
        // by none. A marker placed inside a longer line would miss this test and, having no entry
        // in the values, would be printed as "{invoice}".
        if (line == QLatin1String("{invoice}")) {
            // Both lines of the block are appended, without going through token filling, so an
            // invoice number containing braces is kept as it is. Without an invoice the date line
            // is followed directly by the blank lines that come after the marker.
            if (draft.linkedInvoice)
                out << invoiceBlock(draft.linkedInvoice->invoiceNo, language);
            continue;
        }
        // One pass, so a value that looks like a token stays as typed.
        QString filled;
        // Marks the end of the part of the line already copied. It refers to a position in the
        // template line and not in the filled text, so the length of an inserted value does not
        // affect it.
        qsizetype at = 0;
        // Matches are found in the original line from left to right. For "Seller: {seller}" and
        // the value "Shop", the token spans positions 8 to 16: the first eight characters are
        // copied, "Shop" is added, and copying resumes at 16, giving "Seller: Shop". More than one
        // token in a line would work the same way.
        for (auto it = token.globalMatch(line); it.hasNext();) {
            const auto match = it.next();
            // Copies the fixed wording between the previous token and this one. The length is zero
            // when a token starts the line or directly follows another, and then nothing is added.
            filled += line.mid(at, match.capturedStart() - at);
            // The second argument is what an unknown name falls back to: the token with its
            // braces. A misspelled token in a template therefore shows up in the document and does
            // not vanish without a trace. A known name with an empty value still gives the empty
            // value.
            filled += values.value(match.captured(1), match.captured(0));
            at = match.capturedEnd();
        }
        // Adds what follows the last token, such as " from the delivery date." in the warranty
        // line. When the line had no token, the position is still 0 and the whole line is copied
        // here.
        filled += line.mid(at);
        out << filled;
    }
    // Newlines go between lines and not after the last one. With values that hold no line break,
    // the 38-entry sales text gives 39 lines with an invoice, since two lines replace the marker,
    // and 37 without one.
    return out.join(QLatin1Char('\n'));
}

} // namespace contract_texts
