/*
 * Holds the fixed table of the program's sections, with their ids, keys, groups, icons, tones,
 * texts in four languages and command labels, and answers lookups on it. buildModules() makes the
 * table on the first call of modules(); visibleModules() filters that table, and
 * quickStartModules() and inGroup() filter the visible list in turn. byId() and maxPageIndex()
 * work on the full table, so a retired section still resolves by its id. Group texts and tone
 * colours come from arrays indexed by enumerator value. languagePackCanonicalKeys() gathers the
 * Kurdish texts, which serve as the keys for language packs.
 */
#include "core/registry/app_module_registry.h"

#include "core/i18n/zelto_i18n.h"

#include <QSet>

#include <algorithm>

namespace {

using G = AppModuleGroup;
using T = AppModuleTone;

// Material icon code points of the sections.
namespace icon {
// The values lie in Unicode's private use area, U+E000 to U+F8FF, so one char16_t holds each of
// them, and they draw as icons only in a font that assigns them.
constexpr char16_t gridView = 0xe9b0;
constexpr char16_t pointOfSale = 0xf17e;
constexpr char16_t addBusiness = 0xe729;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t groups = 0xf233;
// Shared by invoices, payments and supplier_invoices; a new value here changes all three.
constexpr char16_t receiptLong = 0xef6e;
constexpr char16_t currencyExchange = 0xeb70;
constexpr char16_t requestQuote = 0xf1b6;
// Shared by finance and wallets.
constexpr char16_t wallet = 0xe850;
constexpr char16_t insights = 0xf092;
constexpr char16_t manageAccounts = 0xf02e;
constexpr char16_t document = 0xe873;
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t truck = 0xe558;
constexpr char16_t bank = 0xe84f;
constexpr char16_t shoppingBag = 0xf1cc;
constexpr char16_t tune = 0xe429;
constexpr char16_t watermark = 0xe06b;
constexpr char16_t briefcase = 0xe8f9;
constexpr char16_t book = 0xea19;
constexpr char16_t payment = 0xe8a1;
constexpr char16_t assignmentReturn = 0xe860;
// Shared by erp and enterprise_intelligence.
constexpr char16_t hub = 0xe9f4;
constexpr char16_t repair = 0xf100;
constexpr char16_t corporate = 0xf1d0;
constexpr char16_t gavel = 0xe90e;
constexpr char16_t globe = 0xe80b;
constexpr char16_t translate = 0xe8e2;
constexpr char16_t bell = 0xe7f7;
constexpr char16_t cloudSync = 0xeb5a;
constexpr char16_t money = 0xe57d;
constexpr char16_t rocket = 0xeb9b;
// Used only by the retired row, which visibleModules() leaves out.
constexpr char16_t block = 0xe14b;
constexpr char16_t locationPin = 0xe0c8;
} // namespace icon

// Builds one table entry from literals. The labels come in by value and are moved on, so the
// strings made by L() are not copied again. Decoding as UTF-8 matters for commands such as "ERP •
// P2", whose bullet lies outside ASCII.
AppModuleDefinition row(int id, const char *key, G group, char16_t glyph, T tone, AppLocalizedLabel title,
                        AppLocalizedLabel subtitle, const char *command)
{
    // The values are matched to the fields by position, so this order has to follow the
    // declaration of AppModuleDefinition.
    return AppModuleDefinition{id, QString::fromUtf8(key), group, glyph, tone, std::move(title),
                               std::move(subtitle), QString::fromUtf8(command)};
}

// Takes the texts in the fixed order Kurdish, Arabic, Persian, English. All four have the same
// type, so the compiler does not catch a swap; the first needs the most care, since
// languagePackCanonicalKeys() uses it as a key.
AppLocalizedLabel L(const char *ku, const char *ar, const char *fa, const char *en)
{
    return AppLocalizedLabel{QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa),
                             QString::fromUtf8(en)};
}

// Creates the full table, retired row included. modules() is its only caller and keeps the result,
// so the many string conversions here happen once per run.
QList<AppModuleDefinition> buildModules()
{
    // The lists filtered from this table keep its row order, so moving a row moves its section
    // within its group. Ids must stay unique, because byId() stops at the first match. They are
    // not positions: 34 and 35 are unused, so production_readiness, with id 36, is the 35th row. A
    // key starting with _retired_ takes a section out of the visible lists, as row 38 shows; its
    // id stays taken and byId() still finds it. Id 0 is special, since quickStartModules() skips
    // it.
    return {
        row(0, "dashboard", G::daily, icon::gridView, T::gold,
            L("داشبۆرد", "لوحة التحكم", "داشبورد", "Dashboard"),
            L("پوختەی کاروبار", "ملخص الأعمال", "خلاصه کسبوکار", "Business overview"), "HOME"),
        row(1, "sales", G::daily, icon::pointOfSale, T::green,
            L("فرۆشتن", "المبيعات", "فروش", "Sales"),
            L("خاڵی فرۆشتن و وەسڵ", "نقطة البيع والفاتورة", "نقطه فروش و فاکتور", "Point of sale and receipt"),
            "POS"),
        row(2, "purchases", G::operations, icon::addBusiness, T::blue,
            L("کڕین و کۆگا", "المشتريات والمخزون", "خرید و انبار", "Purchases & Inventory"),
            L("کڕین و زیادکردنی ستۆک", "الشراء وإضافة المخزون", "خرید و افزایش موجودی", "Buying and stock intake"),
            "BUY"),
        row(3, "products", G::operations, icon::inventory, T::purple,
            L("کاڵاکان", "المنتجات", "کالاها", "Products"),
            L("کاڵا، وێنە، بارکۆد و ستۆک", "المنتجات والصور والباركود والمخزون", "کالا، تصویر، بارکد و موجودی",
              "Items, images, barcode and stock"),
            "ITEMS"),
        row(4, "customers", G::daily, icon::groups, T::orange,
            L("کڕیارەکان", "العملاء", "مشتریان", "Customers"),
            L("زانیاری، قەرز و مێژووی کڕیار", "البيانات والديون وسجل العميل", "اطلاعات، بدهی و سابقه مشتری",
              "Customer details, debt and history"),
            "CLIENTS"),
        row(5, "invoices", G::daily, icon::receiptLong, T::gold,
            L("وەسڵەکان", "الفواتير", "فاکتورها", "Invoices"),
            L("وەسڵ، پارەدان و گەڕاندنەوە", "الفواتير والمدفوعات والمرتجعات", "فاکتور، پرداخت و مرجوعی",
              "Invoices, payments and returns"),
            "INVOICE"),
        row(6, "exchange_rates", G::finance, icon::currencyExchange, T::blue,
            L("نرخی دراو", "أسعار العملات", "نرخ ارز", "Exchange Rates"),
            L("نرخی ڕۆژانە و گۆڕینی دراو", "الأسعار اليومية وتحويل العملات", "نرخ روزانه و تبدیل ارز",
              "Daily rates and conversion"),
            "FX"),
        row(7, "estimates", G::daily, icon::requestQuote, T::purple,
            L("پێشنیاری نرخ", "عروض الأسعار", "پیشفاکتورها", "Estimates"),
            L("پێشنیار و گۆڕین بۆ وەسڵ", "العرض والتحويل إلى فاتورة", "پیشنهاد و تبدیل به فاکتور",
              "Quotes and invoice conversion"),
            "QUOTE"),
        row(8, "finance", G::finance, icon::wallet, T::red,
            L("دارایی", "المالية", "امور مالی", "Finance"),
            L("هاتوو، دەرچوو و خەرجی", "الإيرادات والمصروفات والنفقات", "دریافت، پرداخت و هزینه",
              "Income, outflow and expenses"),
            "FINANCE"),
        row(9, "reports", G::finance, icon::insights, T::blue,
            L("ڕاپۆرتەکان", "التقارير", "گزارشها", "Reports"),
            L("شیکاری فرۆشتن و قازانج", "تحليل المبيعات والأرباح", "تحلیل فروش و سود", "Sales and profit analytics"),
            "REPORTS"),
        row(10, "account", G::system, icon::manageAccounts, T::gold,
            L("ئەکاونت", "الحساب", "حساب", "Account"),
            L("ناسنامە، پاراستن و ڕێکخستن", "الملف والحماية والإعدادات", "پروفایل، امنیت و تنظیمات",
              "Profile, security and settings"),
            "ACCOUNT"),
        row(11, "payments", G::finance, icon::receiptLong, T::green,
            L("بەڵگەی وەرگرتن", "سند قبض", "سند دریافت", "Receipt Voucher"),
            L("وەرگرتنی پارە، دابەشکردن بەسەر وەسڵ و PDF", "استلام المبلغ وتوزيعه على الفواتير وPDF",
              "دریافت وجه، تخصیص به فاکتورها وPDF", "Receive money, allocate invoices and create PDF"),
            "RECEIPT"),
        row(12, "contracts", G::operations, icon::document, T::gold,
            L("عقد و ڕێککەوتن", "العقود والاتفاقيات", "قراردادها و توافقها", "Contracts & Agreements"),
            L("مەرج، ضمان و واژوو", "الشروط والضمان والتوقيع", "شرایط، ضمانت و امضا", "Terms, warranty and signatures"),
            "CONTRACT"),
        row(13, "wallets", G::finance, icon::wallet, T::gold,
            L("صندوق و والێت", "الصناديق والمحافظ", "صندوقها و کیف پولها", "Cashboxes & Wallets"),
            L("کاش، بانک و والێتی مۆبایل", "النقد والبنك والمحافظ الإلكترونية", "نقد، بانک و کیف پول موبایل",
              "Cash, bank and mobile wallets"),
            "WALLETS"),
        row(14, "warranty", G::operations, icon::verifiedUser, T::green,
            L("پشکنینی ضمان", "التحقق من الضمان", "بررسی گارانتی", "Warranty Verification"),
            L("ضمان و ژمارەی زنجیرەیی", "الضمان والرقم التسلسلي", "گارانتی و شماره سریال", "Warranty and serial lookup"),
            "WARRANTY"),
        row(15, "suppliers", G::operations, icon::truck, T::orange,
            L("فرۆشیاران", "الموردون", "تأمینکنندگان", "Suppliers"),
            L("قەرز، پارەدان و مێژووی فرۆشیار", "ديون ومدفوعات وسجل المورد", "بدهی، پرداخت و سابقه تأمینکننده",
              "Supplier debt, payment and history"),
            "SUPPLIERS"),
        row(16, "accounting", G::finance, icon::bank, T::purple,
            L("حسابداری پیشەیی", "المحاسبة الاحترافية", "حسابداری حرفهای", "Davazerovovu Accounting"),
            L("ناوەندی حسابات و ڕاپۆرتی دارایی", "مركز الحسابات والقوائم المالية", "مرکز حسابداری و صورتهای مالی",
              "Accounting center and financial statements"),
            "LEDGER"),
        row(17, "recorded_sales", G::daily, icon::shoppingBag, T::blue,
            L("فرۆشراوەکان", "المبيعات المسجلة", "فروشهای ثبتشده", "Recorded Sales"),
            L("ئەرشیفی تەواوی فرۆشتن", "أرشيف المبيعات الكامل", "آرشیو کامل فروش", "Complete sales archive"), "SOLD"),
        row(18, "control_center", G::system, icon::tune, T::blue,
            L("ناوەندی کۆنترۆڵ", "مركز التحكم", "مرکز کنترل", "Control Center"),
            L("داتا، چاکسازی، پشکنین و پاراستن", "البيانات والتصحيح والتدقيق والحماية", "داده، اصلاح، ممیزی و امنیت",
              "Data, corrections, audit and security"),
            "CONTROL"),
        row(19, "supplier_invoices", G::operations, icon::receiptLong, T::orange,
            L("وەسڵی فرۆشیاران", "فواتير الموردين", "فاکتورهای تأمینکنندگان", "Supplier Invoices"),
            L("وەسڵ و وردەکاری کڕین", "فواتير وتفاصيل المشتريات", "فاکتور و جزئیات خرید", "Purchase receipts and details"),
            "SUPPLIER BILL"),
        row(20, "invoice_identity", G::system, icon::watermark, T::purple,
            L("ناسنامەی وەسڵ", "هوية الفاتورة", "هویت فاکتور", "Invoice Identity"),
            L("براند، لۆگۆ و شێوازی بەڵگەی چاپ", "العلامة والشعار وتصميم المستند", "برند، لوگو و قالب سند",
              "Branding, logos and PDF layout"),
            "BRANDING"),
        row(21, "manager_center", G::system, icon::briefcase, T::gold,
            L("ناوەندی بەڕێوەبەر", "مركز المدير", "مرکز مدیر", "Manager Center"),
            L("دارایی تایبەت، پڕۆژە و نیشاندەر", "المالية الخاصة والمشاريع والمؤشرات", "مالی خصوصی، پروژه و شاخصها",
              "Private finance, projects and KPIs"),
            "MANAGER"),
        row(22, "system_catalog", G::system, icon::book, T::purple,
            L("کەتەلۆگی سیستەم", "دليل النظام", "راهنمای سیستم", "System Catalog"),
            L("ڕێنمایی مۆدیول و ڕێڕەوی کار", "دليل الوحدات ومسار العمل", "راهنمای ماژولها و گردش کار",
              "Module and workflow guide"),
            "CATALOG"),
        row(23, "supplier_debt", G::finance, icon::payment, T::orange,
            L("بەڵگەی پارەدان", "سند صرف", "سند پرداخت", "Payment Voucher"),
            L("پارەدانی فرۆشیار، دابەشکردن بەسەر وەسڵ و PDF", "دفع المورد وتوزيعه على الفواتير وPDF",
              "پرداخت تأمینکننده، تخصیص به فاکتورها وPDF", "Pay supplier, allocate bills and create PDF"),
            "PAYMENT"),
        row(24, "supplier_returns", G::operations, icon::assignmentReturn, T::orange,
            L("گەڕاندنەوە بۆ فرۆشیار", "المرتجعات إلى المورد", "مرجوعی به تأمینکننده", "Supplier Returns"),
            L("ستۆک، قەرزی دانەوە و والێت", "المخزون والمستحقات والمحفظة", "موجودی، پرداختنی و کیف پول",
              "Stock, payable and wallet"),
            "SUPPLIER RETURN"),
        row(25, "erp", G::enterprise, icon::hub, T::green,
            L("ناوەندی پلاندانی سەرچاوەکان", "مركز تخطيط موارد المؤسسة", "مرکز برنامهریزی منابع سازمان",
              "ERP Control Center"),
            L("فەرمانی کڕین و فرۆشتن، گەیاندن، کۆگا، بانک و قەرز", "أوامر الشراء والبيع والتسليم والمخازن والبنك والديون",
              "سفارش خرید و فروش، تحویل، انبار، بانک و مطالبات",
              "Purchase/sales orders, delivery, warehouses, banking and receivables"),
            "ERP • P2"),
        row(26, "after_sales", G::enterprise, icon::repair, T::purple,
            L("خزمەتگوزاری دوای فرۆشتن", "خدمة ما بعد البيع", "خدمات پس از فروش", "After-Sales Service"),
            L("چاککردنەوە، گەڕاندنەوە، کارتی کار و کاتی خزمەت", "الإصلاح والإرجاع وبطاقة العمل ومدة الخدمة",
              "تعمیر، بازگشت، کارت کار و زمان خدمت", "Repair, RMA, job cards and SLA"),
            "SERVICE • P3"),
        row(27, "workforce_assets", G::enterprise, icon::corporate, T::gold,
            L("کارمەند و موڵک", "الموظفون والأصول", "کارکنان و داراییها", "Workforce & Assets"),
            L("کارمەند، مووچە، موڵک و کەمبوونەوەی نرخ", "الموارد البشرية والرواتب والأصول والإهلاك",
              "منابع انسانی، حقوق، دارایی و استهلاک", "HR, payroll, assets and depreciation"),
            "HR • P4"),
        row(28, "tax_compliance", G::enterprise, icon::gavel, T::blue,
            L("باج و پابەندی یاسایی", "الضرائب والامتثال", "مالیات و انطباق", "Tax & Compliance"),
            L("باج، وەسڵی ئەلیکترۆنی، گەڕاندنەوە و پشکنین", "محرك الضرائب والفوترة والإقرار والتدقيق",
              "موتور مالیات، صورتحساب، اظهارنامه و ممیزی", "Tax engine, e-invoice, returns and audit"),
            "TAX • P5"),
        row(29, "globalization", G::enterprise, icon::globe, T::green,
            L("جیهانیکردن و بازاڕەکان", "التوسع العالمي والأسواق", "جهانیسازی و بازارها", "Globalization & Markets"),
            L("وڵات، زمان، دراو و پابەندی", "الدول واللغات والعملات والامتثال", "کشور، زبان، ارز و انطباق",
              "Countries, languages, currency and compliance"),
            "GLOBAL • P6"),
        row(30, "language_center", G::system, icon::translate, T::purple,
            L("ناوەندی زمانەکان", "مركز اللغات", "مرکز زبانها", "Language Center"),
            L("گۆڕین، زیادکردن و پشکنینی پەکەجی زمان", "تغيير وإضافة وفحص حزم اللغات", "تغییر، افزودن و بررسی بستههای زبان",
              "Switch, add and validate language packs"),
            "LANGUAGE • P7"),
        row(31, "notifications", G::system, icon::bell, T::orange,
            L("ناوەندی ئاگادارکردنەوە", "مركز الإشعارات", "مرکز اعلانها", "Notification Center"),
            L("ئاگاداری ستۆک، قەرز و سیستەم", "تنبيهات المخزون والديون والنظام", "هشدارهای موجودی، بدهی و سیستم",
              "Stock, debt and system alerts"),
            "ALERTS"),
        row(32, "backup_sync", G::system, icon::cloudSync, T::green,
            L("ناوەندی پاشەکەوت و هاوکاتکردن", "مركز النسخ والمزامنة", "مرکز پشتیبانگیری و همگامسازی",
              "Backup & Sync Center"),
            L("پاشەکەوت، گەڕاندنەوە و هاوکاتکردنی ڕاستەوخۆ", "النسخ والاستعادة والمزامنة المباشرة",
              "پشتیبانگیری، بازیابی و همگامسازی زنده", "Backup, restore and live sync"),
            "BACKUP"),
        row(33, "expenses", G::finance, icon::money, T::red,
            L("خەرجیەکان", "المصروفات", "هزینهها", "Expenses"),
            L("تۆمار و چاودێری خەرجی کاروبار", "تسجيل ومتابعة مصروفات العمل", "ثبت و پیگیری هزینههای کسبوکار",
              "Record and track business expenses"),
            "EXPENSES"),
        row(36, "production_readiness", G::system, icon::rocket, T::green,
            L("ئامادەیی بەرهەم", "جاهزية الإنتاج", "آمادگی تولید", "Production Readiness"),
            L("پشکنینی داتا، پاراستن و دەرکردنی کۆتایی", "فحص البيانات والحماية والإصدار النهائي",
              "بررسی داده، حفاظت و انتشار نهایی", "Data, protection and final release checks"),
            "READY • P9"),
        row(37, "enterprise_intelligence", G::enterprise, icon::hub, T::purple,
            L("دامەزراوە و زیرەکی", "المؤسسة والذكاء", "سازمان و هوشمندی", "Enterprise & Intelligence"),
            L("کۆمپانیا، لق، دەسەڵات، پڕۆژە و بڕیاری زیرەک", "الشركات والفروع والصلاحيات والمشاريع والقرارات الذكية",
              "شرکت، شعبه، دسترسی، پروژه و تصمیم هوشمند",
              "Companies, branches, access, projects and decision support"),
            "ENTERPRISE • P14"),
        row(38, "_retired_industry_operations", G::system, icon::block, T::gold, L("", "", "", ""),
            L("", "", "", ""), ""),
        row(39, "location_center", G::system, icon::locationPin, T::blue,
            L("لوکەیشن و لق", "الموقع والفرع", "موقعیت و شعبه", "Location & Branch"),
            L("ناونیشان، خاڵی جوگرافی، ناوچەی گەیاندن و کۆنترۆڵی بەڕێوەبەر", "العنوان والإحداثيات ونطاق التوصيل وتحكم المدير",
              "آدرس، مختصات، محدوده ارسال و کنترل مدیر", "Address, coordinates, delivery zone and manager control"),
            "LOCATION"),
    };
}

struct GroupLabels
{
    AppLocalizedLabel title;
    AppLocalizedLabel subtitle;
};

// Looks up a group's texts by using the enumerator's numeric value as an array index. There is no
// range check, so the argument has to be one of the five groups that groups() lists. The returned
// reference points into a static array and stays valid for the rest of the run.
const GroupLabels &groupLabels(AppModuleGroup group)
{
    // Position carries the meaning here: the entries have to stand in the numeric order of
    // AppModuleGroup, starting from value 0. They read daily, finance, operations, enterprise,
    // system. A new group needs its entry at the matching place, or the index reaches another
    // group's texts or runs past the end.
    static const GroupLabels labels[] = {
        {L("کارە ڕۆژانەکان", "العمل اليومي", "کارهای روزانه", "Daily workspace"),
         L("فرۆشتن و پەیوەندیی ڕۆژانە", "المبيعات والتعاملات اليومية", "فروش و تعاملات روزانه",
           "Sales and daily activity")},
        {L("دارایی و حسابداری", "المالية والمحاسبة", "مالی و حسابداری", "Finance & accounting"),
         L("پارە، قەرز، ڕاپۆرت و ناوەندی حسابات", "النقد والديون والتقارير ومركز الحسابات",
           "وجه نقد، بدهی، گزارش و مرکز حسابداری", "Cash, debt, reporting and accounting center")},
        {L("کڕین، کۆگا و خزمەت", "المشتريات والمخزون والخدمة", "خرید، انبار و خدمات", "Purchasing, stock & service"),
         L("زنجیرەی دابینکردن و دوای فرۆشتن", "سلسلة التوريد وما بعد البيع", "زنجیره تأمین و خدمات پس از فروش",
           "Supply chain and after-sales")},
        {L("ناوەندە پیشەییەکان", "المراكز الاحترافية", "مراکز حرفهای", "Davazerovovu centers"),
         L("پلاندانی سەرچاوەکان، کارمەند، باج و بازاڕی جیهانی", "تخطيط الموارد والموظفون والضرائب والأسواق",
           "برنامهریزی منابع، کارکنان، مالیات و بازارها", "ERP, workforce, tax and markets")},
        {L("سیستەم و بەڕێوەبردن", "النظام والإدارة", "سیستم و مدیریت", "System & administration"),
         L("ڕێکخستن، پاراستن و کۆنترۆڵ", "الإعداد والحماية والتحكم", "تنظیمات، حفاظت و کنترل",
           "Configuration, protection and control")},
    };
    return labels[static_cast<int>(group)];
}

// The registry's shell, language-centre, readiness and enterprise texts that packs must cover.
const char *const extraCanonicalKeys[] = {
    // shell and language centre
    "هەموو بەشەکانی سیستەم", "گەڕان و دەستگەیشتن بە هەموو مۆدیولەکان لە یەک شوێن.", "گەڕان بە ناو یان کار...",
    "هیچ بەشێک نەدۆزرایەوە.", "هەموو کردارە خێراکان", "هەر بەشێکی سیستەم بە یەک کرتە", "ناوەندی زمانەکان",
    "یەک شوێن بۆ گۆڕین، زیادکردن و پشکنینی هەموو زمانەکان.", "زمانی ئێستا", "ئامادە", "ئاڕاستە",
    "بەشی زمانەکان لە کوێیە؟", "مێنیوی لای ڕاست ← ناوەندی زمانەکان", "گۆڕینی زمان و پشکنینی دۆخی پەکەج.",
    "ئەکاونت ← زمان و ناوخۆییکردن", "ڕێکخستنی خێرای زمانی ڕووکار.", "جیهانیکردن ← زمانەکان",
    "دانانی پەکەج، قەڵب و پشکنینی مێژوو.", "دانانی پەکەجی زمان", "کۆپی قەڵبی تورکی", "جیهانیکردن / زمانەکان",
    "پاراستنی پەکەجی زمان", "زمانی سیستەم بە سەرکەوتوویی گۆڕدرا.",
    "قەڵبی تورکی کۆپی کرا؛ وەرگێڕانەکان پڕ بکەرەوە و لێرە دایبنێ.",
    "دەقی پەکەجی پڕکراو لێرە دابنێ. سیستەم شێواز، کۆد، ئاڕاستە و تەواوی وەرگێڕانەکان پشکنین دەکات.",
    "زمان و پەکەجەکانی زمان", "پشکنرا و دانرا", "بۆ گۆڕین کرتە بکە", "هێشتا تەواو نییە", "چالاکە",
    "پاشگەزبوونەوە", "پشکنین و دانان", "دووبارە", "ئەکاونت", "خاوەنی کاروبار", "شوێنی تایبەتی کاروبار",
    "ئۆفلاین ئامادە • داتا پارێزراوە", "ناوەندی ئاگادارکردنەوە", "زمان • ق٧", "جیهانی • ق٦",
    "زمانە بنەڕەتییەکان ناگۆڕدرێن. پەکەجی نوێ تا 98% ـی فەرهەنگ تەواو نەبێت چالاک نابێت؛ داتای حسابداری و "
    "بنکەدراوەش بە گۆڕینی زمان دەستکاری ناکرێن.",
    // production readiness
    "ناوەندی ئامادەیی بەرهەم", "پشکنینی کۆتایی بەرهەم جێبەجێ دەکرێت.",
    "هیچ ڕاگیرکەرێک نەدۆزرایەوە؛ داتای ناوخۆ و پاراستنەکان ئامادەن.",
    "یەک یان زیاتر ڕاگیرکەر هەیە؛ پێش دروستکردنی وەشان چارەسەریان بکە.", "سکیمای داتابەیس",
    "پشکنین تەواو نەبوو؛ دووبارە هەوڵ بدە.", "بەڵگەی پشکنین کۆپی کرا.", "وەشانی داتابەیس", "تەندروستی داتابەیس",
    "پەیوەندی خشتەکان", "هاوسەنگی حسابداری", "تەواوی پاشەکەوت", "چاودێری ئاگادارکردنەوە", "زنجیرەی پشکنینی باج",
    "زنجیرەی پشکنینی جیهانی", "فۆنتی یونیکۆدی بەڵگەکان", "ناسنامەی گەڕاندنەوە", "پشکنینەکە تەواو نەبوو.",
    "هیچ تێکچوونێک نەدۆزرایەوە.", "کێشەی تەندروستی داتابەیس هەیە.", "زنجیرەکە دروست و نەگۆڕدراوە.",
    "زنجیرەکە پێویستی بە پشکنینە.", "ئیمەیڵ و ناسنامەی کاروبار ئامادەن.", "ئیمەیڵی خاوەن تەواو بکە بۆ گەڕاندنەوە.",
    "ئاگاداری", "ڕاگیرکەر", "کۆپی بەڵگە", "ڕێڕەوی کۆتایی", "هەر ناوەندێک ڕاستەوخۆ بکەرەوە بۆ پشکنین یان ڕێکخستن.",
    "پاشەکەوت", "زمانەکان", "بازاڕەکان", "ئاگادارکردنەوە",
    // enterprise centre
    "ناوەندی دامەزراوە و زیرەکی", "کۆمپانیا، لق، دەسەڵات، بودجە، پۆرتاڵ، API و AI بە پشکنینی مرۆڤ.",
    "چالاککردنی کۆمپانیا و لق", "دەسەڵات و جدایی ئەرک", "قازانجی پڕۆژە", "پۆرتاڵ و پەیوەندی دەرەکی",
    "زیرەکی بە کۆنترۆڵی مرۆڤ", "AI هیچ Journal یان Payment ـێک پۆست ناکات؛ تەنها draft و ئاگاداری دروست دەکات.",
    "ماوەی پارەدان (ڕۆژ)", "پشکنینی مەترسی",
};

} // namespace

// Maps a tone to its colour value by array position, as groupLabels() does for groups. The tone
// must be one of the six that have an entry, as the index is not checked.
std::uint32_t appModuleToneColor(AppModuleTone tone)
{
    // Six entries for the six tones that the table uses; a new tone needs its colour at the index
    // equal to its numeric value.
    static constexpr std::uint32_t colors[] = {0xFFD8A33E, 0xFF4B8FFF, 0xFF35C978,
                                               0xFFF39B32, 0xFF8D6CFF, 0xFFFF626B};
    return colors[static_cast<int>(tone)];
}

// Normalises the language code, then leaves the choice among the four stored texts to
// ZeltoI18n::pick().
QString AppLocalizedLabel::resolve(const QString &language) const
{
    // An empty code reads as Kurdish, not as the active language.
    return ZeltoI18n::pick(ku, ar, fa, en, QString(), ZeltoI18n::normalizeLanguage(language));
}

// Gives the command label only when the code normalises to en; for other languages the result is a
// null QString, so a caller has to cope with an empty text. The code is normalised as in
// resolve(), so both functions read it alike.
QString AppModuleDefinition::localizedCommandLabel(const QString &language) const
{
    return ZeltoI18n::normalizeLanguage(language) == QLatin1String("en") ? commandLabel : QString();
}

// The full table, retired row included. As a function-local static it is built by the first call
// and shared by later ones, and C++ guarantees that concurrent first calls build it only once. It
// can also be used from another static object's initialiser, whatever the order of initialisation
// between source files.
const QList<AppModuleDefinition> &AppModuleRegistry::modules()
{
    static const QList<AppModuleDefinition> table = buildModules();
    return table;
}

// The table without the rows whose key starts with _retired_, in the same order; with the present
// rows that is 37 of 38. The filter runs once, on the first call, and the result is then shared by
// reference.
const QList<AppModuleDefinition> &AppModuleRegistry::visibleModules()
{
    static const QList<AppModuleDefinition> visible = [] {
        QList<AppModuleDefinition> list;
        for (const auto &module : modules()) {
            // The prefix on the key is the only mark of retirement; group, icon and empty labels
            // play no part in the decision.
            if (!module.key.startsWith(QLatin1String("_retired_")))
                list.append(module);
        }
        return list;
    }();
    return visible;
}

// Selects a group's visible sections in table order. The list is built anew for each call and
// belongs to the caller, unlike the shared list of visibleModules(). For the system group it holds
// 10 sections: eleven rows name that group, but one of them is retired. A group without visible
// sections gives an empty list.
QList<AppModuleDefinition> AppModuleRegistry::inGroup(AppModuleGroup group)
{
    QList<AppModuleDefinition> list;
    for (const auto &module : visibleModules()) {
        if (module.group == group)
            list.append(module);
    }
    return list;
}

// The visible sections without the dashboard, 36 at present, filtered once and kept. It starts
// from visibleModules(), so a retired row is absent here too without a test of its own.
const QList<AppModuleDefinition> &AppModuleRegistry::quickStartModules()
{
    static const QList<AppModuleDefinition> quick = [] {
        QList<AppModuleDefinition> list;
        for (const auto &module : visibleModules()) {
            // The dashboard is recognised by its id, not by its key or its place, so id 0 has to
            // stay with it.
            if (module.id != 0)
                list.append(module);
        }
        return list;
    }();
    return quick;
}

// Finds the highest id by scanning the full table, which gives 39 now. This is not the number of
// sections: the ids have gaps, so an index from 0 to this value can still have no section, as with
// 34 and 35. Retired rows count as well.
int AppModuleRegistry::maxPageIndex()
{
    int highest = 0;
    for (const auto &module : modules())
        highest = std::max(highest, module.id);
    return highest;
}

// Finds a section by a linear scan, because ids and list positions differ. It searches the full
// table: 38 returns the retired row, while 34 or 40 returns null, which the caller has to check
// for. The pointer refers to an element of the static table, so it stays valid for the rest of the
// run and must not be deleted.
const AppModuleDefinition *AppModuleRegistry::byId(int id)
{
    // The loop variable has to be a reference: with a copy, &module would point at an object that
    // dies at the end of the iteration.
    for (const auto &module : modules()) {
        if (module.id == id)
            return &module;
    }
    return nullptr;
}

// The groups in a fixed order, the one in which languagePackCanonicalKeys() adds their texts. The
// list is written by hand, so a new enumerator has to be added here as well as to groupLabels();
// left out here, its texts would be missing from the pack keys.
const QList<AppModuleGroup> &AppModuleRegistry::groups()
{
    static const QList<AppModuleGroup> all = {AppModuleGroup::daily, AppModuleGroup::finance,
                                              AppModuleGroup::operations, AppModuleGroup::enterprise,
                                              AppModuleGroup::system};
    return all;
}

const AppLocalizedLabel &AppModuleRegistry::groupTitle(AppModuleGroup group)
{
    return groupLabels(group).title;
}

const AppLocalizedLabel &AppModuleRegistry::groupSubtitle(AppModuleGroup group)
{
    return groupLabels(group).subtitle;
}

// Collects the Kurdish texts without repeats: first the title and subtitle of each row, then those
// of the groups, then extraCanonicalKeys. The text itself is the key, so rewording a ku text in
// the tables above replaces a key, and a translation stored under the old wording no longer
// corresponds to it. The result is built anew on each call.
QStringList AppModuleRegistry::languagePackCanonicalKeys()
{
    QStringList keys;
    // The set answers the duplicate test quickly, while the list keeps the order of first
    // appearance, which a QSet would not.
    QSet<QString> seen;
    // A text that occurs twice stays at its first place. For example, the title of language_center
    // comes in with the modules, so its second occurrence in extraCanonicalKeys is skipped.
    const auto add = [&](const QString &text) {
        if (!seen.contains(text)) {
            seen.insert(text);
            keys.append(text);
        }
    };
    for (const auto &module : modules()) {
        add(module.title.ku);
        add(module.subtitle.ku);
    }
    for (const auto group : groups()) {
        add(groupTitle(group).ku);
        add(groupSubtitle(group).ku);
    }
    // The array takes its length from its initialiser, so a new text needs no count to be changed.
    // It does need its comma: C++ joins neighbouring literals, which is how the one long text
    // split over two lines stays a single key, and a forgotten comma would merge two keys in the
    // same way.
    for (const char *text : extraCanonicalKeys)
        add(QString::fromUtf8(text));
    return keys;
}
