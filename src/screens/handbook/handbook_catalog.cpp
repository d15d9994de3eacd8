#include "screens/handbook/handbook_catalog.h"

#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"

#include <algorithm>
#include <array>

namespace {

struct Literal
{
    const char *ku;
    const char *ar;
    const char *fa;
    const char *en;

    HandbookText text() const
    {
        return {QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa), QString::fromUtf8(en)};
    }
};

// Material icon code points.
namespace icon {
constexpr char16_t gridView = 0xe9b0;
constexpr char16_t pointOfSale = 0xf17e;
constexpr char16_t addBusiness = 0xe729;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t groups = 0xf233;
constexpr char16_t receiptLong = 0xef6e;
constexpr char16_t currencyExchange = 0xeb70;
constexpr char16_t requestQuote = 0xf1b6;
constexpr char16_t wallet = 0xe850;
constexpr char16_t insights = 0xf092;
constexpr char16_t manageAccounts = 0xf02e;
constexpr char16_t payments = 0xef63;
constexpr char16_t description = 0xe873;
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t homeRepair = 0xf100;
constexpr char16_t corporateFare = 0xf1d0;
constexpr char16_t localShipping = 0xe558;
constexpr char16_t accountBalance = 0xe84f;
constexpr char16_t shoppingBag = 0xf1cc;
constexpr char16_t tune = 0xe429;
constexpr char16_t brandingWatermark = 0xe06b;
constexpr char16_t businessCenter = 0xeb3f;
constexpr char16_t menuBook = 0xea19;
constexpr char16_t apartment = 0xea40;
} // namespace icon

enum Tone { gold, blue, green, orange, purple, red };

constexpr std::array<std::uint32_t, 6> toneColors = {0xFFD8A33E, 0xFF4B8FFF, 0xFF35C978,
                                                     0xFFF39B32, 0xFF8D6CFF, 0xFFFF626B};

// ---- categories ----

enum Category {
    businessManagement,
    sales,
    purchasingInventory,
    finance,
    reporting,
    systemCategory,
    afterSales,
    management,
    accounting,
    control,
    guidance,
};

const Literal categories[] = {
    {"بازرگانی و بەڕێوەبردن", "الأعمال والإدارة", "کسب‌وکار و مدیریت", "Business & management"},
    {"فرۆشتن", "المبيعات", "فروش", "Sales"},
    {"کڕین و کۆگا", "المشتريات والمخزون", "خرید و انبار", "Purchasing & inventory"},
    {"دارایی", "المالية", "مالی", "Finance"},
    {"ڕاپۆرت", "التقارير", "گزارش‌گیری", "Reporting"},
    {"سیستەم", "النظام", "سیستم", "System"},
    {"دوای فرۆشتن", "خدمات ما بعد البيع", "پس از فروش", "After-sales"},
    {"بەڕێوەبردن", "الإدارة", "مدیریت", "Management"},
    {"ژمێریاری", "المحاسبة", "حسابداری", "Accounting"},
    {"کۆنترۆڵ", "الرقابة", "کنترل", "Control"},
    {"ڕێنمایی", "الإرشاد", "راهنمایی", "Guidance"},
};

// ---- the written entries ----

struct EntryRow
{
    const char *coveredKey;
    char16_t icon;
    Tone tone;
    Category category;
    Literal title;
    Literal summary;
    Literal usage;
    Literal connections;
};

const EntryRow entries[] = {
    {"dashboard", icon::gridView, gold, businessManagement,
     {"داشبۆرد و تێڕوانینی گشتی بازرگانی", "لوحة التحكم ونظرة عامة على العمل", "داشبورد و نمای کلی کسب‌وکار",
      "Dashboard & business overview"},
     {"تێڕوانینێکی ڕاستەوخۆی فرۆشتن، وەرگرتنەوەی پارە، قەرز، کۆگا، ڕەوتی پارە و دۆخی بازرگانی لە یەک شوێندا.",
      "نظرة مباشرة على المبيعات والتحصيل والديون والمخزون والتدفق النقدي وحالة العمل في مكان واحد.",
      "نمای زنده‌ای از فروش، وصول، بدهی، انبار، جریان نقدی و وضعیت کسب‌وکار در یک جا.",
      "A live overview of sales, collections, debt, inventory, cash flow and business status in one place."},
     {"لە سەرەتای ڕۆژدا بەکاری بهێنە بۆ ئەوەی بزانیت چی پێویستی بە ئاگاداری خێرا هەیە.",
      "استخدمه في بداية اليوم لمعرفة ما يحتاج إلى اهتمام فوري.",
      "در آغاز روز از آن استفاده کنید تا ببینید چه چیزی فوراً نیاز به توجه دارد.",
      "Use it at the start of the day to see what needs attention immediately."},
     {"پوختەی داتاکانی فرۆشتن، کڕین، پارەدان، جزدانەکان، قەرز و کۆگا پیشان دەدات.",
      "يلخص بيانات المبيعات والمشتريات والمدفوعات والمحافظ والديون والمخزون.",
      "داده‌های فروش، خرید، پرداخت‌ها، کیف‌پول‌ها، بدهی و انبار را خلاصه می‌کند.",
      "It summarizes data from sales, purchases, payments, wallets, debt and inventory."}},
    {"sales", icon::pointOfSale, green, sales,
     {"فرۆشتن / خاڵی فرۆشتن", "المبيعات / نقطة البيع", "فروش / صندوق فروش", "Sales / POS"},
     {"گەڕان/بارکۆد، گرووپی کاڵا، نرخی هەر دێڕێک، کڕیار، دراو، داشکاندن، باج، پارەدان، ژمارەی زنجیرەیی، گەرەنتی و PDF.",
      "بحث/باركود، مجموعات المنتجات، تسعير السطر، العميل، العملة، الخصم، الضريبة، الدفع، الأرقام التسلسلية، الضمان وPDF.",
      "جستجو/بارکد، گروه کالا، قیمت هر ردیف، مشتری، ارز، تخفیف، مالیات، پرداخت، شماره سریال، گارانتی و PDF.",
      "Search/barcode, product groups, line pricing, customer, currency, discount, tax, payment, serials, warranty and PDF."},
     {"بۆ فرۆشتنی ڕۆژانە و دروستکردنی پسوولەی کڕیار بەکاری بهێنە.",
      "استخدمه للبيع اليومي وإنشاء فاتورة العميل.",
      "برای فروش روزانه و صدور فاکتور مشتری از آن استفاده کنید.",
      "Use it for day-to-day selling and creating the customer invoice."},
     {"بە کۆگا، کڕیاران، پارەدانەکان، جزدانەکان، پسوولەکان، ژمارە زنجیرەییەکان و گەرەنتییەوە بەستراوە.",
      "مرتبط بالمخزون والعملاء والمدفوعات والمحافظ والفواتير والأرقام التسلسلية والضمان.",
      "به انبار، مشتریان، پرداخت‌ها، کیف‌پول‌ها، فاکتورها، شماره سریال‌ها و گارانتی متصل است.",
      "Connected to inventory, customers, payments, wallets, invoices, serials and warranty."}},
    {"purchases", icon::addBusiness, orange, purchasingInventory,
     {"کڕین و وەرگرتنی کاڵا", "المشتريات والاستلام", "خرید و دریافت کالا", "Purchases & receiving"},
     {"کڕین لە دابینکەر، دروستکردنی کاڵا، نوێکردنەوەی کۆگا، بڕی دراو/ماوە و بەستنەوە بە جزدان.",
      "الشراء من المورد، إنشاء المنتجات، تحديث المخزون، المدفوع/المتبقي والربط بالمحفظة.",
      "خرید از تأمین‌کننده، ایجاد کالا، به‌روزرسانی انبار، مانده پرداخت‌شده/باقی‌مانده و اتصال به کیف‌پول.",
      "Supplier purchasing, product creation, stock updates, paid/remaining balances and wallet linkage."},
     {"هەر کاتێک کاڵا لە دابینکەرێک وەردەگریت بەکاری بهێنە.",
      "استخدمه كلما استلمت بضاعة من مورد.",
      "هر زمان کالایی از تأمین‌کننده دریافت می‌کنید از آن استفاده کنید.",
      "Use it whenever stock is received from a supplier."},
     {"کۆگا نوێ دەکاتەوە و دەتوانێت قەرزی دابینکەر و جووڵەی جزدان دروست بکات.",
      "يحدّث المخزون ويمكنه إنشاء ذمة دائنة للمورد وحركة في المحفظة.",
      "انبار را به‌روز می‌کند و می‌تواند بدهی به تأمین‌کننده و حرکت کیف‌پول ایجاد کند.",
      "It updates stock and can create supplier payable and wallet movement."}},
    {"products", icon::inventory, purple, purchasingInventory,
     {"کاڵا و کۆگا", "المنتجات والمخزون", "کالاها و انبار", "Products & inventory"},
     {"وێنە، ناو، SKU/بارکۆد، گرووپ، نرخەکان، قازانجی یەکە، کۆگا، سنووری کەمی کۆگا، گەرەنتی و کۆگای ژمارە زنجیرەیی.",
      "الصورة، الاسم، SKU/الباركود، المجموعة، الأسعار، ربح الوحدة، المخزون، حد انخفاض المخزون، الضمان ومخزون الأرقام التسلسلية.",
      "تصویر، نام، SKU/بارکد، گروه، قیمت‌ها، سود واحد، موجودی، حد کمبود موجودی، گارانتی و موجودی سریالی.",
      "Image, name, SKU/barcode, group, prices, unit profit, stock, low-stock threshold, warranty and serial inventory."},
     {"بۆ دروستکردن و ڕاگرتنی زانیاری بنەڕەتی کاڵاکانت بەکاری بهێنە.",
      "استخدمه لبناء بيانات منتجاتك الأساسية وصيانتها.",
      "برای ساخت و نگهداری اطلاعات پایه کالاهای خود از آن استفاده کنید.",
      "Use it to build and maintain your product master data."},
     {"زانیاری دەدات بە خاڵی فرۆشتن، کڕین، پسوولەکان، گەرەنتی و ڕاپۆرتی کۆگا.",
      "يغذّي نقطة البيع والمشتريات والفواتير والضمان وتقارير المخزون.",
      "داده‌های صندوق فروش، خرید، فاکتورها، گارانتی و گزارش انبار را تأمین می‌کند.",
      "It feeds POS, purchases, invoices, warranty and inventory reporting."}},
    {"customers", icon::groups, blue, sales,
     {"کڕیاران", "العملاء", "مشتریان", "Customers"},
     {"ناسنامەی کڕیار، تەلەفۆن، ناونیشان، باڵانسی سەرەتایی، مێژووی پسوولەکان و قەرزی لای کڕیار.",
      "هوية العميل، الهاتف، العنوان، الرصيد الافتتاحي، سجل الفواتير والذمم المدينة.",
      "مشخصات مشتری، تلفن، نشانی، مانده اول دوره، سابقه فاکتورها و مطالبات.",
      "Customer identity, phone, address, opening balance, invoice history and receivables."},
     {"بۆ فرۆشتنی بە ناو، فرۆشتنی قەرز، وەرگرتنەوەی دواتر و مێژووی کڕیار بەکاری بهێنە.",
      "استخدمه للبيع باسم العميل والبيع الآجل والتحصيل اللاحق وسجل العميل.",
      "برای فروش به نام مشتری، فروش نسیه، وصول بعدی و سابقه مشتری از آن استفاده کنید.",
      "Use it for named sales, credit, later collection and customer history."},
     {"بە خاڵی فرۆشتن، پسوولەکان، پارەدانەکان، گرێبەستەکان و کەشفی حسابەوە بەستراوە.",
      "مرتبط بنقطة البيع والفواتير والمدفوعات والعقود وكشوف الحساب.",
      "به صندوق فروش، فاکتورها، پرداخت‌ها، قراردادها و صورت‌حساب‌ها متصل است.",
      "Connected to POS, invoices, payments, contracts and statements."}},
    {"invoices", icon::receiptLong, gold, sales,
     {"پسوولەکان", "الفواتير", "فاکتورها", "Invoices"},
     {"گەڕان/فلتەر، دۆخی پارەدان، گەڕاندنەوە/کریدیت، ژمارە زنجیرەییەکان، PDF، چاپ و هاوبەشکردن.",
      "بحث/تصفية، حالة الدفع، المرتجعات/الإشعارات الدائنة، الأرقام التسلسلية، PDF، الطباعة والمشاركة.",
      "جستجو/فیلتر، وضعیت پرداخت، مرجوعی/اعتبار، شماره سریال‌ها، PDF، چاپ و اشتراک‌گذاری.",
      "Search/filter, payment status, returns/credit, serials, PDF, print and sharing."},
     {"بۆ پێداچوونەوە و بەڕێوەبردنی هەموو پسوولەکانی فرۆشتن بەکاری بهێنە.",
      "استخدمه لمراجعة جميع فواتير المبيعات وإدارتها.",
      "برای بررسی و مدیریت همه فاکتورهای فروش از آن استفاده کنید.",
      "Use it to review and manage every sales invoice."},
     {"بە کڕیاران، پارەدانەکان، پسوولەی کریدیت، گرێبەستەکان، گەرەنتی و ڕاپۆرتەکانەوە بەستراوە.",
      "مرتبط بالعملاء والمدفوعات والإشعارات الدائنة والعقود والضمان والتقارير.",
      "به مشتریان، پرداخت‌ها، یادداشت‌های اعتباری، قراردادها، گارانتی و گزارش‌ها متصل است.",
      "Connected to customers, payments, credit notes, contracts, warranty and reports."}},
    {"exchange_rates", icon::currencyExchange, orange, finance,
     {"ناوەندی نرخی دراو", "مركز أسعار الصرف", "مرکز نرخ ارز", "Exchange-rate center"},
     {"بەڕێوەبردنی نرخی USD ↔ IQD و TOMAN بۆ پیشاندان و ژمێرکاریی یەکگرتووی چەند دراوی.",
      "إدارة مرجعيات USD ↔ IQD وTOMAN لعرض وحسابات متسقة بعدة عملات.",
      "مدیریت نرخ‌های مرجع USD ↔ IQD و TOMAN برای نمایش و محاسبات یکدست چندارزی.",
      "Manage USD ↔ IQD and TOMAN references for consistent multi-currency display and calculations."},
     {"کاتێک نرخی دراو دەگۆڕێت یان پێش تۆمارکردنی مامەڵەی دراوی بیانی بەکاری بهێنە.",
      "استخدمه عند تغيّر أسعار الصرف أو قبل تسجيل معاملات بعملة أجنبية.",
      "هنگام تغییر نرخ ارز یا پیش از ثبت تراکنش‌های ارزی از آن استفاده کنید.",
      "Use it when exchange rates change or before posting foreign-currency transactions."},
     {"نرخەکان لە فرۆشتن، کڕین، جزدانەکان، ڕاپۆرت و PDFـەکاندا دووبارە بەکاردێنەوە.",
      "تُستخدم الأسعار مجدداً في المبيعات والمشتريات والمحافظ والتقارير وملفات PDF.",
      "نرخ‌ها در فروش، خرید، کیف‌پول‌ها، گزارش‌ها و PDFها دوباره استفاده می‌شوند.",
      "Rates are reused by sales, purchasing, wallets, reporting and PDFs."}},
    {"estimates", icon::requestQuote, blue, sales,
     {"نرخنامە و پێشنیاری نرخ", "عروض الأسعار والتسعيرات", "پیش‌فاکتور و استعلام قیمت", "Estimates & quotations"},
     {"نرخنامەی کڕیار بە کاڵا، داشکاندن، باج، ماوەی کارپێکردن، PDF و گۆڕین بۆ پسوولە.",
      "عروض أسعار للعملاء بالأصناف والخصم والضريبة ومدة الصلاحية وPDF والتحويل إلى فاتورة.",
      "پیش‌فاکتور مشتری با اقلام، تخفیف، مالیات، مدت اعتبار، PDF و تبدیل به فاکتور.",
      "Customer quotations with items, discount, tax, validity, PDF and conversion into an invoice."},
     {"پێش کۆتاییهاتنی فرۆشتن بەکاری بهێنە کاتێک کڕیار پێویستی بە نرخنامەیەکی فەرمی هەیە.",
      "استخدمه قبل إتمام البيع عندما يحتاج العميل إلى عرض سعر رسمي.",
      "پیش از قطعی شدن فروش، وقتی مشتری پیش‌فاکتور رسمی می‌خواهد، از آن استفاده کنید.",
      "Use it before a sale is final when the customer needs a formal quote."},
     {"زانیاری کڕیار/کاڵا بەکاردەهێنێت و دواتر دەتوانێت ببێتە پسوولە.",
      "يستخدم بيانات العميل/المنتج ويمكن أن يصبح فاتورة لاحقاً.",
      "از داده‌های مشتری/کالا استفاده می‌کند و بعداً می‌تواند به فاکتور تبدیل شود.",
      "It uses customer/product data and can later become an invoice."}},
    {"finance", icon::wallet, red, finance,
     {"دارایی و خەرجییەکان", "المالية والمصروفات", "مالی و هزینه‌ها", "Finance & expenses"},
     {"هاتن/ڕۆیشتنی پارە، خەرجی ڕۆژانە، پوختەی دارایی و تۆمارکردنی خەرجییەکانی بازرگانی.",
      "الداخل/الخارج النقدي، المصروفات اليومية، الملخص المالي وتسجيل مصروفات العمل.",
      "ورود/خروج وجه نقد، هزینه‌های روزانه، خلاصه مالی و ثبت هزینه‌های کسب‌وکار.",
      "Cash in/out, daily expenses, financial summary and business expense recording."},
     {"بۆ تۆمارکردنی خەرجییە کارگێڕییەکان و چاودێریکردنی ڕەوتی پارە بەکاری بهێنە.",
      "استخدمه لتسجيل المصروفات التشغيلية ومتابعة التدفق النقدي.",
      "برای ثبت هزینه‌های عملیاتی و پایش جریان نقدی از آن استفاده کنید.",
      "Use it to record operating outflows and monitor cash flow."},
     {"بە جزدانەکان، ڕاپۆرتەکان، قازانج/زیان و کۆنترۆڵی بەڕێوەبەرەوە بەستراوە.",
      "مرتبط بالمحافظ والتقارير والأرباح/الخسائر وضوابط المدير.",
      "به کیف‌پول‌ها، گزارش‌ها، سود/زیان و کنترل‌های مدیر متصل است.",
      "Connected to wallets, reports, profit/loss and manager controls."}},
    {"reports", icon::insights, green, reporting,
     {"ڕاپۆرتەکان", "التقارير", "گزارش‌ها", "Reports"},
     {"ڕاپۆرتی ماوەیی فرۆشتن، کڕین، کۆگا، قەرز، خەرجی، پارەدان، جزدان و قازانج/زیان.",
      "تقارير حسب الفترة للمبيعات والمشتريات والمخزون والديون والمصروفات والمدفوعات والمحافظ والأرباح/الخسائر.",
      "گزارش دوره‌ای فروش، خرید، انبار، بدهی، هزینه‌ها، پرداخت‌ها، کیف‌پول‌ها و سود/زیان.",
      "Period-based sales, purchases, inventory, debt, expenses, payments, wallets and profit/loss reporting."},
     {"بۆ پێداچوونەوەی ڕۆژانە، هەفتانە یان مانگانە و بڕیاردانی بەڕێوەبردن بەکاری بهێنە.",
      "استخدمه للمراجعة اليومية أو الأسبوعية أو الشهرية ولقرارات الإدارة.",
      "برای بررسی روزانه، هفتگی یا ماهانه و تصمیم‌های مدیریتی از آن استفاده کنید.",
      "Use it for daily, weekly or monthly review and management decisions."},
     {"داتای بەشە سەرەکییەکانی ژمێریاری کۆدەکاتەوە.",
      "يجمع بيانات وحدات المحاسبة الرئيسية.",
      "داده‌های بخش‌های اصلی حسابداری را یکجا می‌کند.",
      "It consolidates data from the main accounting modules."}},
    {"account", icon::manageAccounts, purple, systemCategory,
     {"هەژمار و ڕێکخستنەکان", "الحساب والإعدادات", "حساب و تنظیمات", "Account & settings"},
     {"ناسنامەی بازرگانی، زمان، ڕووکار، دراو، نرخی USD، ژمارەی نهێنی، زانیاری پەیوەندی و هەڵبژاردەکانی سیستەم.",
      "هوية العمل، اللغة، المظهر، العملة، سعر الدولار، الرمز السري، بيانات الاتصال وتفضيلات النظام.",
      "هویت کسب‌وکار، زبان، پوسته، ارز، نرخ دلار، رمز عبور، اطلاعات تماس و ترجیحات سیستم.",
      "Business identity, language, theme, currency, USD rate, PIN, contact data and system preferences."},
     {"بۆ ڕێکخستنی بنەمای سیستەم و هەڵبژاردەکانی بازرگانی بەکاری بهێنە.",
      "استخدمه لضبط أساس النظام وتفضيلات العمل.",
      "برای پیکربندی پایه سیستم و ترجیحات کسب‌وکار از آن استفاده کنید.",
      "Use it to configure the system foundation and business preferences."},
     {"زۆربەی بەشەکان ڕێکخستنەکانی ناسنامە، زمان، دراو و هەڵبژاردەکان بەکاردەهێنن.",
      "تعتمد معظم الوحدات على إعدادات الهوية واللغة والعملة والتفضيلات.",
      "بیشتر بخش‌ها از تنظیمات هویت، زبان، ارز و ترجیحات استفاده می‌کنند.",
      "Most modules consume identity, language, currency and preference settings."}},
    {"payments", icon::payments, green, finance,
     {"پارەدانی کڕیاران", "مدفوعات العملاء", "دریافت از مشتریان", "Customer payments"},
     {"وەرگرتنی پارە لەسەر پسوولە یان قەرزی کڕیار بە شێوازی پارەدان، ژمارەی ئاماژە و بەستنەوە بە جزدان.",
      "التحصيل مقابل الفواتير أو دين العميل مع طريقة الدفع والمرجع والربط بالمحفظة.",
      "وصول در برابر فاکتورها یا بدهی مشتری با روش پرداخت، شماره مرجع و اتصال به کیف‌پول.",
      "Collect against invoices or customer debt with payment method, reference and wallet linkage."},
     {"کاتێک کڕیارێک هەموو یان بەشێک لە قەرزەکەی دەدات بەکاری بهێنە.",
      "استخدمه عندما يدفع العميل كامل الرصيد المستحق أو جزءاً منه.",
      "وقتی مشتری همه یا بخشی از مانده بدهی خود را می‌پردازد از آن استفاده کنید.",
      "Use it when a customer pays all or part of an outstanding balance."},
     {"قەرزی پسوولە/کڕیار کەم دەکاتەوە و دەتوانێت جزدانی هەڵبژێردراو زیاد بکات.",
      "يخفّض ذمة الفاتورة/العميل ويمكنه زيادة رصيد المحفظة المختارة.",
      "مطالبات فاکتور/مشتری را کم می‌کند و می‌تواند موجودی کیف‌پول انتخاب‌شده را افزایش دهد.",
      "It reduces invoice/customer receivable and can increase the selected wallet."}},
    {"contracts", icon::description, gold, afterSales,
     {"گرێبەست و ڕێککەوتنەکان", "العقود والاتفاقيات", "قراردادها و توافق‌نامه‌ها", "Contracts & agreements"},
     {"ڕێککەوتنی سەربەخۆ یان بەستراو بە پسوولە بە مەرجەکان، گەرەنتی، واژۆ و دەرچوونی PDF.",
      "اتفاقيات مستقلة أو مرتبطة بفاتورة مع الشروط والضمان والتواقيع وإخراج PDF.",
      "توافق‌نامه‌های مستقل یا مرتبط با فاکتور با شرایط، گارانتی، امضاها و خروجی PDF.",
      "Independent or invoice-linked agreements with terms, warranty, signatures and PDF output."},
     {"کاتێک فرۆشتنێک پێویستی بە ڕێککەوتنێکی فەرمی زیاتر لە پسوولە هەیە بەکاری بهێنە.",
      "استخدمه عندما يحتاج البيع إلى اتفاقية رسمية تتجاوز الفاتورة.",
      "وقتی فروشی به توافق‌نامه‌ای رسمی فراتر از فاکتور نیاز دارد از آن استفاده کنید.",
      "Use it when a sale needs a formal agreement beyond the invoice."},
     {"دەتوانێت بگەڕێتەوە بۆ زانیاری پسوولە، کڕیار و گەرەنتی.",
      "يمكن ربطه بمعلومات الفاتورة والعميل والضمان.",
      "می‌تواند به اطلاعات فاکتور، مشتری و گارانتی پیوند بخورد.",
      "It can link back to invoice, customer and warranty information."}},
    {"wallets", icon::wallet, blue, finance,
     {"جزدان و هەژمارە نەختینەکان", "المحافظ والحسابات النقدية", "کیف‌پول‌ها و حساب‌های نقدی", "Wallets & cash accounts"},
     {"جزدانی نەختینە، بانک و مۆبایل بە باڵانسی سەرەتایی، هاتن/ڕۆیشتن، گواستنەوە و مێژووی مامەڵەکان.",
      "محافظ نقدية ومصرفية وإلكترونية برصيد افتتاحي وحركات وارد/صادر وتحويلات وسجل المعاملات.",
      "کیف‌پول‌های نقدی، بانکی و موبایلی با مانده اول دوره، ورود/خروج، انتقال‌ها و سابقه تراکنش‌ها.",
      "Cash, bank and mobile wallets with opening balance, in/out flows, transfers and transaction history."},
     {"بۆ زانینی ئەوەی پارە لە کوێیە و تۆمارکردنی جووڵەی ڕاستەقینەی پارە بەکاری بهێنە.",
      "استخدمه لمعرفة مكان الأموال وتسجيل الحركة النقدية الفعلية.",
      "برای دانستن محل نگهداری پول و ثبت حرکت واقعی وجه نقد از آن استفاده کنید.",
      "Use it to know where money is held and record real cash movement."},
     {"بە فرۆشتن، کڕین، پارەدانەکان، خەرجییەکان و کۆنترۆڵی ڕەوتی پارەوە بەستراوە.",
      "مرتبط بالمبيعات والمشتريات والمدفوعات والمصروفات وضبط التدفق النقدي.",
      "به فروش، خرید، پرداخت‌ها، هزینه‌ها و کنترل جریان نقدی متصل است.",
      "Connected to sales, purchasing, payments, expenses and cash-flow control."}},
    {"warranty", icon::verifiedUser, green, afterSales,
     {"پشکنینی گەرەنتی", "التحقق من الضمان", "استعلام گارانتی", "Warranty verification"},
     {"گەڕان بە ژمارەی زنجیرەیی پسوولە، کڕیار، کاڵا، بەرواری فرۆشتن و دۆخی گەرەنتی دەگەڕێنێتەوە.",
      "البحث بالرقم التسلسلي يعرض الفاتورة والعميل والمنتج وتاريخ البيع وحالة الضمان.",
      "جستجوی شماره سریال، فاکتور، مشتری، کالا، تاریخ فروش و وضعیت گارانتی را برمی‌گرداند.",
      "A serial lookup returns invoice, customer, product, sale date and warranty status."},
     {"کاتێک کڕیارێک بۆ خزمەتگوزاری دوای فرۆشتن یان گەرەنتی دەگەڕێتەوە بەکاری بهێنە.",
      "استخدمه عندما يعود العميل لخدمة ما بعد البيع أو الضمان.",
      "وقتی مشتری برای خدمات پس از فروش یا گارانتی مراجعه می‌کند از آن استفاده کنید.",
      "Use it when a customer returns for after-sales service or warranty."},
     {"تۆمارەکانی ژمارەی زنجیرەیی، کاڵا و پسوولەی فرۆشتن دەخوێنێتەوە.",
      "يقرأ سجلات الأرقام التسلسلية والمنتجات وفواتير المبيعات.",
      "سوابق شماره سریال، کالا و فاکتور فروش را می‌خواند.",
      "It reads serial, product and sales-invoice records."}},
    {"after_sales", icon::homeRepair, purple, afterSales,
     {"ناوەندی خزمەتگوزاری دوای فرۆشتن", "مركز خدمات ما بعد البيع", "مرکز خدمات پس از فروش",
      "After-Sales Service Center"},
     {"چاککردنەوە، مۆڵەتی گەڕاندنەوەی کاڵا، دامەزراندن و چاککردنەوەی ماوەیی بە کارتی کار، ماوەی بەڵێندراوی خزمەت، تەکنیکارەکان، خەمڵاندن، پارچەی یەکەم بەسەرچوو یەکەم دەرچوو، لیستی پشکنین، واژۆی کۆتایی و پسوولە.",
      "الإصلاح وتفويض الإرجاع والتركيب والصيانة مع بطاقات العمل واتفاقية مستوى الخدمة والفنيين والتقديرات وقطع الأقرب انتهاءً أولاً وقوائم الفحص والاعتماد النهائي والفوترة.",
      "تعمیر، تفويض الإرجاع، نصب و نگهداری با کارت کار، اتفاقية مستوى الخدمة، تکنسین‌ها، برآورد هزینه، قطعات الأقرب انتهاءً أولاً، چک‌لیست‌ها، تأیید نهایی و صدور فاکتور.",
      "Repair, RMA, installation and maintenance with job cards, SLA, technicians, estimates, FEFO parts, checklists, sign-off and invoicing."},
     {"لە وەرگرتنەوە تا دەستنیشانکردنی کێشە، پەسەندکردنی خەمڵاندن، چاککردنەوە، کۆنترۆڵی جۆری و ڕادەستکردن بە کڕیار بەکاری بهێنە.",
      "استخدمه من الاستلام مروراً بالتشخيص واعتماد التقدير والإصلاح وضبط الجودة حتى التسليم للعميل.",
      "از پذیرش تا عیب‌یابی، تأیید برآورد، تعمیر، کنترل کیفیت و تحویل به مشتری از آن استفاده کنید.",
      "Use it from intake through diagnosis, estimate approval, repair, quality control and customer delivery."},
     {"بە کڕیاران، ژمارەی زنجیرەیی/گەرەنتی، لۆتەکانی کۆگا، جزدانەکان، پسوولەکان، دەفتەری گشتی و گرێبەستەکانی خزمەتگوزارییەوە بەستراوە.",
      "مرتبط بالعملاء والأرقام التسلسلية/الضمان ودفعات المستودع والمحافظ والفواتير ودفتر الأستاذ وعقود الخدمة.",
      "به مشتریان، سریال/گارانتی، بچ‌های انبار، کیف‌پول‌ها، فاکتورها، دفتر کل و قراردادهای خدمات متصل است.",
      "Connected to customers, serial/warranty, warehouse lots, wallets, invoices, the ledger and service contracts."}},
    {"workforce_assets", icon::corporateFare, gold, management,
     {"ناوەندی کۆنترۆڵی کارمەندان و سامانەکان", "مركز التحكم بالقوى العاملة والأصول", "مرکز کنترل نیروی انسانی و دارایی‌ها",
      "Workforce & Assets Control Center"},
     {"سەرچاوە مرۆییەکان، بەشەکان، کارمەندان، ئامادەبوون، مۆڵەت، پێکهاتەکانی مووچە، پێشەکی، مووچە، PDFـی پسوولەی مووچە، تۆماری سامان، چاککردنەوە، داخوران و لابردن.",
      "الموارد البشرية والأقسام والموظفون والحضور والإجازات ومكونات الراتب والسلف والرواتب وPDF قسيمة الراتب وسجل الأصول والصيانة والإهلاك والاستبعاد.",
      "منابع انسانی، واحدها، کارکنان، حضور و غیاب، مرخصی، اجزای حقوق، مساعده، حقوق و دستمزد، PDF فیش حقوقی، دفتر دارایی، نگهداری، استهلاک و واگذاری.",
      "HR, departments, employees, attendance, leave, components, advances, payroll, payslip PDF, asset register, maintenance, depreciation and disposal."},
     {"بۆ بەڕێوەبردنی تەواوی خولی ژیانی کارمەند و سامان بەکاری بهێنە، لە دامەزراندن/بەدەستهێنانەوە تا پارەدان، داخوران و لابردن.",
      "استخدمه لإدارة دورة حياة الموظف والأصل كاملة، من التعيين/الاقتناء مروراً بالدفع والإهلاك حتى الاستبعاد.",
      "برای مدیریت کامل چرخه عمر کارکنان و دارایی‌ها، از استخدام/خرید تا پرداخت، استهلاک و واگذاری از آن استفاده کنید.",
      "Use it to manage the complete employee and asset lifecycle, from hiring/acquisition through payment, depreciation and disposal."},
     {"بە جزدانەکان، دەفتەری دوولایەنە، ڕاپۆرتە داراییەکان، ئاگادارکردنەوەکان، باکئەپ/گەڕاندنەوە و تۆماری پشکنینەوە بەستراوە.",
      "مرتبط بالمحافظ ودفتر القيد المزدوج والقوائم المالية والإشعارات والنسخ الاحتياطي/الاستعادة وسجل التدقيق.",
      "به کیف‌پول‌ها، دفتر دوطرفه، صورت‌های مالی، اعلان‌ها، پشتیبان‌گیری/بازیابی و ردپای حسابرسی متصل است.",
      "Connected to wallets, the double-entry ledger, financial statements, notifications, backup/restore and the audit trail."}},
    {"suppliers", icon::localShipping, orange, purchasingInventory,
     {"دابینکەران", "الموردون", "تأمین‌کنندگان", "Suppliers"},
     {"پرۆفایلی دابینکەر، کۆی کڕینەکان، قەرزی ماوە، مێژووی پارەدان و یەکلاکردنەوە.",
      "ملف المورد، إجمالي المشتريات، الذمم الدائنة المستحقة، سجل المدفوعات والتسوية.",
      "پرونده تأمین‌کننده، جمع خریدها، بدهی باقی‌مانده، سابقه پرداخت و تسویه.",
      "Supplier profile, total purchases, outstanding payable, payment history and settlement."},
     {"بۆ بەڕێوەبردنی ئەو فرۆشیارانەی لێیان دەکڕیت و ئەو بڕانەی قەرزاریانی بەکاری بهێنە.",
      "استخدمه لإدارة الموردين الذين تشتري منهم والمبالغ المستحقة لهم.",
      "برای مدیریت فروشندگانی که از آن‌ها خرید می‌کنید و مبالغی که به آن‌ها بدهکارید از آن استفاده کنید.",
      "Use it to manage vendors you buy from and amounts owed to them."},
     {"بە کڕینەکان، پسوولەی دابینکەران، پارەدانەکان و جزدانەکانەوە بەستراوە.",
      "مرتبط بالمشتريات وفواتير الموردين والمدفوعات والمحافظ.",
      "به خریدها، فاکتورهای تأمین‌کنندگان، پرداخت‌ها و کیف‌پول‌ها متصل است.",
      "Connected to purchases, supplier invoices, payments and wallets."}},
    {"accounting", icon::accountBalance, purple, accounting,
     {"ناوەندی ژمێریاری پڕۆفیشناڵ", "مركز المحاسبة الاحترافي", "مرکز حسابداری حرفه‌ای", "Davazerovovu Accounting Center"},
     {"سندووقەکان، قەرز، فرۆشتن، کڕین، خەرجی، کۆگا، قازانج و PDF بە جیاکردنەوەی تەواوی دراوەکان.",
      "الصناديق والديون والمبيعات والمشتريات والمصروفات والمخزون والأرباح وPDF مع فصل كامل للعملات.",
      "صندوق‌ها، بدهی، فروش، خرید، هزینه‌ها، انبار، سود و PDF با تفکیک کامل ارزها.",
      "Cashboxes, debt, sales, purchases, expenses, inventory, profit and PDF with complete currency isolation."},
     {"بۆ کۆنترۆڵی تەواوی ژمێریاری و ڕاپۆرتی پڕۆفیشناڵ بەکاری بهێنە.",
      "استخدمه للتحكم المحاسبي الكامل والتقارير الاحترافية.",
      "برای کنترل کامل حسابداری و گزارش‌گیری حرفه‌ای از آن استفاده کنید.",
      "Use it for complete accounting control and professional reporting."},
     {"هەر دراوێک و سندووقەکانی بە جیا پیشان دەدات و هەموو بەشە داراییەکان کۆدەکاتەوە.",
      "يعرض كل عملة وصناديقها بشكل مستقل مع جمع كل الوحدات المالية.",
      "هر ارز و صندوق‌هایش را جداگانه نشان می‌دهد و همه بخش‌های مالی را یکجا می‌کند.",
      "It shows every currency and its cashboxes independently while consolidating all financial modules."}},
    {"recorded_sales", icon::shoppingBag, blue, sales,
     {"کاڵا فرۆشراوەکان و ئەرشیفی فرۆشتن", "الأصناف المباعة وأرشيف المبيعات", "اقلام فروخته‌شده و بایگانی فروش",
      "Sold items & sales archive"},
     {"پێداچوونەوەی کاڵا فرۆشراوەکان و شوێنکەوتنی ئەوەی چی، کەی و لە کام پسوولەدا فرۆشراوە.",
      "مراجعة الأصناف المباعة وتتبع ما بيع ومتى وفي أي فاتورة.",
      "بررسی اقلام فروخته‌شده و پیگیری اینکه چه چیزی، چه زمانی و در کدام فاکتور فروخته شده است.",
      "Review sold items and trace what was sold, when, and on which invoice."},
     {"کاتێک پێویستت بە مێژووی فرۆشتن لە ئاستی کاڵادا هەیە بەکاری بهێنە.",
      "استخدمه عندما تحتاج إلى سجل المبيعات على مستوى الصنف.",
      "وقتی به سابقه فروش در سطح کالا نیاز دارید از آن استفاده کنید.",
      "Use it when you need item-level sales history."},
     {"تۆمارەکانی لە پسوولەکان و دێڕەکانی فرۆشتنەوە وەردەگرێت.",
      "يستمد سجلاته من الفواتير وبنود المبيعات.",
      "سوابق خود را از فاکتورها و ردیف‌های فروش می‌گیرد.",
      "It derives its records from invoices and sales lines."}},
    {"control_center", icon::tune, blue, control,
     {"ناوەندی کۆنترۆڵ", "مركز التحكم", "مرکز کنترل", "Control Center"},
     {"کۆنترۆڵی داتا، ڕاستکردنەوە، کڕین، فرۆشتن، پسوولەکان، کۆگا، خەرجی، ڕەوتی پارە و پشکنین/ئاسایش.",
      "التحكم بالبيانات والتصحيحات والمشتريات والمبيعات والفواتير والمخزون والمصروفات والتدفق النقدي والتدقيق/الأمان.",
      "کنترل داده، اصلاحات، خرید، فروش، فاکتورها، انبار، هزینه‌ها، جریان نقدی و حسابرسی/امنیت.",
      "Data control, corrections, purchases, sales, invoices, stock, expenses, cash flow and audit/security."},
     {"بۆ پێداچوونەوەی کۆنترۆڵکراو، ڕاستکردنەوە و چاودێری لە ئاستی بەڕێوەبەردا بەکاری بهێنە.",
      "استخدمه للمراجعة المضبوطة والتصحيحات والإشراف على مستوى المدير.",
      "برای بررسی کنترل‌شده، اصلاحات و نظارت در سطح مدیر از آن استفاده کنید.",
      "Use it for controlled review, corrections and manager-level oversight."},
     {"بە زۆربەی بەشەکانی بازرگانییەوە دەبەسترێتەوە و کردارە هەستیارەکان دەپارێزێت.",
      "يرتبط بمعظم وحدات العمل مع حماية الإجراءات الحساسة.",
      "به بیشتر بخش‌های کسب‌وکار متصل است و از عملیات حساس محافظت می‌کند.",
      "It connects to most business modules while protecting sensitive actions."}},
    {"supplier_invoices", icon::receiptLong, orange, purchasingInventory,
     {"پسوولەی دابینکەران", "فواتير الموردين", "فاکتورهای تأمین‌کنندگان", "Supplier invoices"},
     {"تۆمارکردن و پێداچوونەوەی پسوولەی دابینکەران بە فرۆشیار، کاڵاکان، دراو/ماوە، PDF و شوێنکەوتنی قەرز.",
      "تسجيل إيصالات الموردين ومراجعتها مع المورد والأصناف والمدفوع/المتبقي وPDF وتتبع الذمم الدائنة.",
      "ثبت و بررسی رسیدهای تأمین‌کنندگان با فروشنده، اقلام، پرداخت‌شده/باقی‌مانده، PDF و پیگیری بدهی.",
      "Record and review supplier receipts with vendor, items, paid/remaining, PDF and payable tracking."},
     {"بۆ هەڵگرتن و بەڕێوەبردنی بەڵگەنامەی کڕین لای دابینکەر بەکاری بهێنە.",
      "استخدمه لحفظ مستند الشراء الخاص بالمورد وإدارته.",
      "برای نگهداری و مدیریت سند خرید طرف تأمین‌کننده از آن استفاده کنید.",
      "Use it to retain and manage the supplier-side purchase document."},
     {"بە دابینکەران، کڕینەکان، قەرزی دابینکەر، جزدانەکان و کۆگاوە بەستراوە.",
      "مرتبط بالموردين والمشتريات والذمم الدائنة والمحافظ والمخزون.",
      "به تأمین‌کنندگان، خریدها، مانده بدهی، کیف‌پول‌ها و انبار متصل است.",
      "Connected to suppliers, purchases, payable balances, wallets and inventory."}},
    {"invoice_identity", icon::brandingWatermark, gold, systemCategory,
     {"براندی پسوولە", "هوية الفاتورة", "برندینگ فاکتور", "Invoice branding"},
     {"لۆگۆی بازرگانی، ناسنامەی پەیوەندی، دروشم، ماڵپەڕ/تۆڕە کۆمەڵایەتییەکان و لۆگۆی هاوبەشەکان بۆ بەڵگەنامە PDFـەکان.",
      "شعار العمل وهوية الاتصال والعبارة التعريفية والموقع/وسائل التواصل وشعارات الشركاء لمستندات PDF.",
      "لوگوی کسب‌وکار، اطلاعات تماس، شعار، وب‌سایت/شبکه‌های اجتماعی و لوگوی شرکا برای اسناد PDF.",
      "Business logo, contact identity, tagline, website/social and partner logos for PDF documents."},
     {"بۆ ئەوەی هەموو پسوولە/بەڵگەنامەیەکی چاپکراو لەسەر براندەکەت بێت بەکاری بهێنە.",
      "استخدمه ليبقى كل مستند أو فاتورة مطبوعة متوافقاً مع هويتك.",
      "برای اینکه همه فاکتورها و اسناد چاپی با برند شما هماهنگ باشند از آن استفاده کنید.",
      "Use it to keep every printed invoice/document on-brand."},
     {"ڕێکخستنەکانی زانیاری دەدەن بە دروستکردنی PDFـی پسوولە و نرخنامە.",
      "تغذّي إعداداته إنشاء ملفات PDF للفواتير وعروض الأسعار.",
      "تنظیمات آن در ساخت PDF فاکتور و پیش‌فاکتور به کار می‌رود.",
      "Its settings feed invoice and estimate PDF generation."}},
    {"manager_center", icon::businessCenter, gold, management,
     {"ناوەندی بەڕێوەبەر", "مركز المدير", "مرکز مدیر", "Manager Center"},
     {"دارایی تایبەتی بەڕێوەبەر، سندووقە پارێزراوەکان، مامەڵەکان، کۆمەڵەی پرۆژەکان، پێوەرە سەرەکییەکان، بەهای بەدەستهاتوو و باڵانسە ماوەکان.",
      "مالية المدير الخاصة والخزائن والمعاملات ومحفظة المشاريع ومؤشرات الأداء والقيمة المكتسبة والأرصدة المستحقة.",
      "مالی خصوصی مدیر، گاوصندوق‌ها، تراکنش‌ها، سبد پروژه‌ها، شاخص‌های کلیدی عملکرد، ارزش کسب‌شده و مانده‌های باز.",
      "Private manager finance, vaults, transactions, project portfolio, KPI, earned value and outstanding balances."},
     {"بۆ چاودێری لە ئاستی بەڕێوەبەرایەتی و شوێنکەوتنی دارایی/پرۆژەی تایبەتی بەڕێوەبەر بەکاری بهێنە.",
      "استخدمه للإشراف التنفيذي وتتبع مالية المدير الخاصة ومشاريعه.",
      "برای نظارت اجرایی و پیگیری مالی و پروژه‌های خصوصی مدیر از آن استفاده کنید.",
      "Use it for executive oversight and private manager finance/project tracking."},
     {"لە ناوەندی کۆنترۆڵ جیاکراوەتەوە بۆ ئەوەی دارایی تایبەت و کۆنترۆڵی داتای بازرگانی جیا بمێننەوە.",
      "منفصل عن مركز التحكم لتبقى المالية الخاصة والتحكم ببيانات العمل منفصلين.",
      "از مرکز کنترل جداست تا مالی خصوصی و کنترل داده‌های کسب‌وکار از هم جدا بمانند.",
      "It is separated from Control Center so private finance and business-data control remain distinct."}},
    {"system_catalog", icon::menuBook, purple, guidance,
     {"کەتەلۆگی پڕۆفیشناڵی سیستەم", "الدليل الاحترافي للنظام", "راهنمای حرفه‌ای سیستم", "Davazerovovu system catalog"},
     {"ڕێنماییەکی تەواو بۆ هەموو بەشەکان، ڕێڕەوی کاری پێشنیارکراو و پەیوەندی نێوان بەشەکان.",
      "دليل كامل لكل الوحدات وسير العمل المقترح والعلاقات بين الوحدات.",
      "راهنمای کامل همه بخش‌ها، روند کاری پیشنهادی و ارتباط میان بخش‌ها.",
      "A complete guide to every module, the recommended workflow and module relationships."},
     {"بۆ ناساندن، ڕاهێنان و وەڵامدانەوەی «ئەم بەشە بۆ چییە؟» بەکاری بهێنە بێ دەستلێدان لە داتای بازرگانی.",
      "استخدمه للتعريف والتدريب والإجابة عن «ما فائدة هذا القسم؟» دون المساس ببيانات العمل.",
      "برای آشنایی، آموزش و پاسخ به «این بخش برای چیست؟» بدون دست زدن به داده‌های کسب‌وکار از آن استفاده کنید.",
      "Use it for onboarding, training and answering “what is this module for?” without touching business data."},
     {"تەنها بۆ خوێندنەوەیە و هەرگیز داتا، پارە، کۆگا یان ڕێکخستنەکان ناگۆڕێت.",
      "للقراءة فقط ولا يغيّر البيانات أو الأموال أو المخزون أو الإعدادات أبداً.",
      "فقط خواندنی است و هرگز داده، پول، انبار یا تنظیمات را تغییر نمی‌دهد.",
      "It is read-only and never changes data, money, inventory or settings."}},
};

const Literal supplementUsage = {
    "ئەم بەشە بەکاربهێنە بۆ بەڕێوەبردنی ئەم بەشەی سیستەم بە شێوەیەکی پڕۆفیشناڵ.",
    "استخدم هذه الوحدة لإدارة هذا الجزء من النظام باحترافية.",
    "از این بخش برای مدیریت حرفه‌ای این قسمت از سیستم استفاده کنید.",
    "Use this module to manage this part of the system professionally.",
};

const Literal supplementConnections = {
    "بە داتابەیسی هاوبەش، دەسەڵاتەکان، ئاگادارکردنەوەکان و تۆماری پشکنینەوە بەستراوە.",
    "مرتبط بقاعدة البيانات المشتركة والصلاحيات والإشعارات وسجل التدقيق.",
    "به پایگاه داده مشترک، مجوزها، اعلان‌ها و ردپای حسابرسی متصل است.",
    "Connected to the shared database, permissions, notifications and audit trail.",
};

// ---- category guidance and verification ----

struct CategoryText
{
    QStringList categories; // English names; empty for the general text
    Literal text;
};

struct CategoryChoice
{
    QStringList categories;
    HandbookText text;
};

QList<CategoryChoice> choices(const QList<CategoryText> &rows)
{
    QList<CategoryChoice> list;
    for (const CategoryText &row : rows)
        list.append(CategoryChoice{row.categories, row.text.text()});
    return list;
}

const QList<CategoryText> &guideRows()
{
    static const QList<CategoryText> table = {
        {{QStringLiteral("Sales")},
         {"پێش تۆمارکردن، کڕیار/کاڵاکان، دراو، نرخ، داشکاندن/باج و ژمارە زنجیرەییە پێویستەکان پشتڕاست بکەرەوە. دوای پاشەکەوتکردن، پسوولە، پارەدان و کەمبوونەوەی کۆگا بپشکنە.",
          "قبل الترحيل تأكد من العميل/الأصناف والعملة والتسعير والخصم/الضريبة والأرقام التسلسلية المطلوبة. بعد الحفظ تحقق من الفاتورة والدفع وانخفاض المخزون.",
          "پیش از ثبت، مشتری/اقلام، ارز، قیمت‌گذاری، تخفیف/مالیات و سریال‌های لازم را تأیید کنید. پس از ذخیره، فاکتور، پرداخت و کاهش موجودی را بررسی کنید.",
          "Before posting, confirm the customer/items, currency, pricing, discount/tax and required serials. After saving, verify the invoice, payment and inventory reduction."}},
        {{QStringLiteral("Purchasing & inventory")},
         {"بە پشتڕاستکردنەوەی دابینکەر، کاڵاکان، بڕ و تێچوو دەست پێبکە. بۆ کاڵای نوێ زانیاری بنەڕەتی/ژمارەی زنجیرەیی/گەرەنتی دروست بکە. دوای تۆمارکردن، کۆگا، قەرزی دابینکەر و دەرچوونی پارە بپشکنە.",
          "ابدأ بالتأكد من المورد والأصناف والكمية والتكلفة. أنشئ البيانات الأساسية/الأرقام التسلسلية/الضمان للأصناف الجديدة. بعد الترحيل تحقق من المخزون وذمة المورد والتدفق النقدي الخارج.",
          "با تأیید تأمین‌کننده، اقلام، مقدار و بهای تمام‌شده شروع کنید. برای کالاهای جدید اطلاعات پایه/سریال/گارانتی بسازید. پس از ثبت، موجودی، بدهی به تأمین‌کننده و خروج وجه نقد را بررسی کنید.",
          "Start by confirming supplier, items, quantity and cost. Create master data/serial/warranty for new items. After posting, verify stock, supplier payable and cash outflow."}},
        {{QStringLiteral("Finance")},
         {"هەموو جووڵەیەکی پارە بە سەرچاوە، جۆری مامەڵە، دراو و جزدانی دروست تۆمار بکە. بۆ گواستنەوە هەردوو لا بپشکنە؛ بۆ قەرز/پارەدان ژمارەی ئاماژە یان تێبینی زیاد بکە بۆ شوێنکەوتن.",
          "سجّل كل حركة نقدية مع المصدر ونوع المعاملة والعملة والمحفظة الصحيحة. في التحويلات تحقق من الطرفين؛ وفي الديون/المدفوعات أضف مرجعاً أو ملاحظة لسهولة التتبع.",
          "هر حرکت وجه نقد را با منبع، نوع تراکنش، ارز و کیف‌پول درست ثبت کنید. در انتقال‌ها هر دو طرف را بررسی کنید؛ برای بدهی/پرداخت شماره مرجع یا یادداشت بگذارید تا قابل پیگیری باشد.",
          "Record every cash movement with source, transaction type, currency and the correct wallet. For transfers verify both sides; for debt/payment add a reference or note for traceability."}},
        {{QStringLiteral("Reporting"), QStringLiteral("Accounting")},
         {"پێش خوێندنەوەی ڕاپۆرت، ماوەی بەروار، دراو و فلتەرەکان دیاری بکە. ژمارە نائاساییەکان تا بەڵگەنامە سەرچاوەکان شوێن بکەوە و پشت بە پوختەیەک مەبەستە بێ پشکنینی مامەڵە بنەڕەتییەکە.",
          "حدّد نطاق التاريخ والعملة وعوامل التصفية قبل قراءة أي تقرير. تتبّع الأرقام غير المعتادة حتى مستنداتها الأصلية ولا تعتمد على ملخص دون التحقق من المعاملة الأساسية.",
          "پیش از خواندن گزارش، بازه تاریخ، ارز و فیلترها را تعیین کنید. اعداد غیرعادی را تا اسناد مبدأ دنبال کنید و بدون بررسی تراکنش اصلی به خلاصه تکیه نکنید.",
          "Set date range, currency and filters before reading a report. Trace unusual numbers back to source documents and do not rely on a summary without checking the underlying transaction."}},
        {{QStringLiteral("After-sales")},
         {"هەمیشە لە پسوولە و ژمارەی زنجیرەیی دروستەوە دەست پێبکە. دۆخی گەڕاندنەوە، بەروارەکانی گەرەنتی، کڕیار و کاڵا پشتڕاست بکەرەوە و هەموو کردارێکی دوای فرۆشتن بە بەڵگەنامە سەرچاوەکەیەوە ببەستەرەوە.",
          "ابدأ دائماً من الفاتورة والرقم التسلسلي الصحيحين. تأكد من حالة الإرجاع وتواريخ الضمان والعميل والصنف، واربط كل إجراء ما بعد البيع بمستنده الأصلي.",
          "همیشه از فاکتور و شماره سریال درست شروع کنید. وضعیت مرجوعی، تاریخ‌های گارانتی، مشتری و کالا را تأیید کنید و هر اقدام پس از فروش را به سند مبدأ آن پیوند دهید.",
          "Always start from the correct invoice and serial. Confirm return status, warranty dates, customer and item, and keep every after-sales action linked to its source document."}},
        {{QStringLiteral("Control"), QStringLiteral("Management")},
         {"بە پێوەرە سەرەکییەکان، هاتن/ڕۆیشتنی پارە و باڵانسە ماوەکان دەست پێبکە، پاشان بچۆ ناو مامەڵە سەرچاوەکە. پێش ڕاستکردنەوە، هۆکار و کاریگەری دواتری لەسەر کۆگا، باڵانسەکان و ڕەوتی پارە بپشکنە.",
          "ابدأ بمؤشرات الأداء والداخل/الخارج النقدي والأرصدة المستحقة، ثم تعمّق في المعاملة الأصلية. قبل التصحيح راجع السبب والأثر اللاحق على المخزون والأرصدة والتدفق النقدي.",
          "با مؤشرات الأداء، ورود/خروج وجه نقد و مانده‌های باز شروع کنید، سپس به تراکنش مبدأ بروید. پیش از اصلاح، علت و اثر بعدی آن بر موجودی، مانده‌ها و جریان نقدی را بررسی کنید.",
          "Start with KPI, cash in/out and outstanding balances, then drill into the source transaction. Before corrections, review cause and downstream impact on stock, balances and cash flow."}},
        {{},
         {"ئەم بەشە بۆ ڕێکخستنی سیستەم و ڕێنماییە. ناسنامەی سەرەکی، زمان، دراو و براند بە وریاییەوە بگۆڕە، چونکە بەڵگەنامە و ڕاپۆرتەکانی تر ئەم ڕێکخستنانە بەکاردەهێنن.",
          "هذا القسم لإعداد النظام والإرشاد. غيّر الهوية الأساسية واللغة والعملة والعلامة التجارية بعناية لأن المستندات والتقارير الأخرى تعتمد على هذه الإعدادات.",
          "این بخش برای پیکربندی سیستم و راهنمایی است. هویت اصلی، زبان، ارز و برند را با دقت تغییر دهید، زیرا اسناد و گزارش‌های دیگر از این تنظیمات استفاده می‌کنند.",
          "This area is for system configuration and guidance. Change core identity, language, currency and branding carefully because other documents and reports consume those settings."}},
    };
    return table;
}

const QList<CategoryText> &verificationRows()
{
    static const QList<CategoryText> table = {
        {{QStringLiteral("Sales")},
         {"پسوولە، دراو/ماوە، کۆگا، دۆخی ژمارەی زنجیرەیی فرۆشراو، باڵانسی کڕیار و جزدان بپشکنە.",
          "تحقق من الفاتورة والمدفوع/المستحق والمخزون وحالة الرقم التسلسلي المباع ورصيد العميل والمحفظة.",
          "فاکتور، پرداخت‌شده/باقی‌مانده، موجودی، وضعیت سریال فروخته‌شده، مانده مشتری و کیف‌پول را بررسی کنید.",
          "Verify invoice, paid/due, stock, sold serial status, customer balance and wallet."}},
        {{QStringLiteral("Purchasing & inventory")},
         {"کۆگای نوێ، تێچوو، پسوولەی دابینکەر، قەرز و ئەو جزدانەی بۆ پارەدان بەکارهاتووە بپشکنە.",
          "تحقق من المخزون الجديد والتكلفة وفاتورة المورد والذمة الدائنة والمحفظة المستخدمة للدفع.",
          "موجودی جدید، بهای تمام‌شده، فاکتور تأمین‌کننده، بدهی و کیف‌پول استفاده‌شده برای پرداخت را بررسی کنید.",
          "Verify new stock, cost, supplier invoice, payable and the wallet used for payment."}},
        {{QStringLiteral("Finance")},
         {"باڵانسی جزدان پێش/دوای مامەڵە، دراو، بڕ، سەرچاوە/ئاماژە و ئەوەی هیچ جووڵەیەکی دووبارە دروست نەبووە بپشکنە.",
          "تحقق من رصيد المحفظة قبل/بعد، والعملة، والمبلغ، والمصدر/المرجع، وعدم إنشاء حركة مكررة.",
          "مانده کیف‌پول قبل/بعد، ارز، مبلغ، منبع/مرجع و اینکه هیچ حرکت تکراری ایجاد نشده باشد را بررسی کنید.",
          "Verify wallet before/after balance, currency, amount, source/reference and that no duplicate movement was created."}},
        {{QStringLiteral("Reporting"), QStringLiteral("Accounting")},
         {"ماوەی بەروار، بەهای سەرەتا/کۆتایی، کۆی گشتی و یەکانگیری لەگەڵ بەڵگەنامە سەرچاوەکان بپشکنە.",
          "تحقق من نطاق التاريخ والقيم الافتتاحية/الختامية والإجماليات ومطابقتها مع المستندات الأصلية.",
          "بازه تاریخ، مقادیر اول/پایان دوره، جمع‌ها و تطبیق با اسناد مبدأ را بررسی کنید.",
          "Verify date range, opening/closing values, totals and reconciliation to source documents."}},
        {{},
         {"تۆماری سەرەکی، بەستنەوەکانی و ئەو نوێکردنەوانەی لە بەشە پەیوەندیدارەکاندا ڕوودەدەن بپشکنە.",
          "تحقق من السجل الأساسي وروابطه والتحديثات الناتجة في الوحدات المرتبطة.",
          "رکورد اصلی، پیوندهای آن و به‌روزرسانی‌های حاصل در بخش‌های مرتبط را بررسی کنید.",
          "Verify the core record, its links and the resulting updates in connected modules."}},
    };
    return table;
}

const QList<CategoryChoice> &guides()
{
    static const QList<CategoryChoice> list = choices(guideRows());
    return list;
}

const QList<CategoryChoice> &verifications()
{
    static const QList<CategoryChoice> list = choices(verificationRows());
    return list;
}

// The first row that names the category, else the general row (the last).
const HandbookText &chosenFor(const QList<CategoryChoice> &table, const QString &englishCategory)
{
    for (const CategoryChoice &row : table) {
        if (row.categories.contains(englishCategory))
            return row.text;
    }
    return table.last().text;
}

// ---- workflow and book ----

struct StepRow
{
    char16_t icon;
    std::uint32_t color;
    Literal title;
    Literal body;
};

const StepRow steps[] = {
    {0xe429, 0xFF4B8FFF, {"١. ڕێکخستن", "١. الإعداد", "۱. راه‌اندازی", "1. Setup"},
     {"ناسنامەی بازرگانی، زمان، دراو، نرخی دراو، ژمارەی نهێنی، جزدانەکان و زانیاری پەیوەندی ڕێکبخە؛ ئەمانە دەبنە بنەمای بەڵگەنامە و ڕاپۆرتەکان.",
      "اضبط هوية العمل واللغة والعملة وأسعار الصرف والرمز السري والمحافظ وبيانات الاتصال؛ فهي أساس المستندات والتقارير.",
      "هویت کسب‌وکار، زبان، ارز، نرخ‌های ارز، رمز عبور، کیف‌پول‌ها و اطلاعات تماس را تنظیم کنید؛ این‌ها پایه اسناد و گزارش‌ها می‌شوند.",
      "Configure business identity, language, currency, exchange rates, PIN, wallets and contact details; these become the foundation of documents and reports."}},
    {0xe1a1, 0xFF8D6CFF, {"٢. بنەمای کۆگا", "٢. أساس المخزون", "۲. پایه انبار", "2. Inventory base"},
     {"کاڵاکان، گرووپەکان، بارکۆد، ژمارە زنجیرەییەکان، گەرەنتی و دابینکەران تۆمار بکە، لەگەڵ نرخی تێچوو/فرۆشتن و سنووری کەمی کۆگا.",
      "سجّل المنتجات والمجموعات والباركود والأرقام التسلسلية والضمان والموردين، مع أسعار التكلفة/البيع وحدود انخفاض المخزون.",
      "کالاها، گروه‌ها، بارکدها، سریال‌ها، گارانتی و تأمین‌کنندگان را همراه با قیمت خرید/فروش و حد کمبود موجودی ثبت کنید.",
      "Register products, groups, barcodes, serials, warranty and suppliers, including cost/sale prices and low-stock thresholds."}},
    {0xe729, 0xFFF39B32, {"٣. کڕین و وەرگرتن", "٣. الشراء والاستلام", "۳. خرید و دریافت", "3. Purchase & receive"},
     {"کڕینەکان تۆمار بکە بۆ ئەوەی کۆگا، قەرزی دابینکەر، پارەدان و جووڵەی جزدان لەگەڵ مامەڵەکەدا ڕێک بمێننەوە.",
      "رحّل المشتريات ليبقى المخزون وذمة المورد والدفع وحركة المحفظة متوافقة مع المعاملة.",
      "خریدها را ثبت کنید تا موجودی، بدهی به تأمین‌کننده، پرداخت و حرکت کیف‌پول با تراکنش هماهنگ بمانند.",
      "Post purchases so stock, supplier payable, payment and wallet movement stay aligned with the transaction."}},
    {0xf17e, 0xFF35C978, {"٤. فرۆشتن و پسوولە", "٤. البيع والفوترة", "۴. فروش و فاکتور", "4. Sell & invoice"},
     {"لە خاڵی فرۆشتن کاڵاکان، کڕیار، دراو و پارەدان هەڵبژێرە؛ ژمارە زنجیرەییە پێویستەکان دیاری بکە و پسوولەی PDFـی کڕیار دروست بکە.",
      "في نقطة البيع اختر الأصناف والعميل والعملة والدفع؛ وحدد الأرقام التسلسلية المطلوبة وأنشئ فاتورة PDF للعميل.",
      "در صندوق فروش اقلام، مشتری، ارز و پرداخت را انتخاب کنید؛ سریال‌های لازم را برگزینید و فاکتور PDF مشتری را بسازید.",
      "In POS choose items, customer, currency and payment; select required serials and generate the customer PDF invoice."}},
    {0xe8e8, 0xFFD8A33E, {"٥. دوای فرۆشتن", "٥. ما بعد البيع", "۵. پس از فروش", "5. After-sales"},
     {"پارەدانی دواتر، گەڕاندنەوە، پسوولەی کریدیت، گرێبەست و پشکنینی گەرەنتی هەموویان بۆ هەمان پسوولە و ژمارەی زنجیرەیی شوێن دەکەوترێن.",
      "تبقى الدفعات اللاحقة والمرتجعات والإشعارات الدائنة والعقود والتحقق من الضمان قابلة للتتبع إلى الفاتورة والرقم التسلسلي نفسيهما.",
      "پرداخت‌های بعدی، مرجوعی‌ها، یادداشت‌های اعتباری، قراردادها و استعلام گارانتی تا همان فاکتور و سریال قابل پیگیری می‌مانند.",
      "Later payments, returns, credit notes, contracts and warranty verification remain traceable to the same invoice and serial."}},
    {0xf092, 0xFFFF626B, {"٦. ڕاپۆرت و کۆنترۆڵ", "٦. التقارير والرقابة", "۶. گزارش و کنترل", "6. Report & control"},
     {"ڕاپۆرتەکان، دەفتەری گشتی، کەشفی حساب، ڕەوتی پارە، ناوەندی بەڕێوەبەر/کۆنترۆڵ و ئامرازەکانی پشکنین بۆ پێداچوونەوە و بڕیاردان بەکاربهێنە.",
      "استخدم التقارير ودفتر الأستاذ وكشوف الحساب والتدفق النقدي ومركز المدير/التحكم وأدوات التدقيق للمراجعة واتخاذ القرار.",
      "از گزارش‌ها، دفتر کل، صورت‌حساب‌ها، جریان نقدی، مرکز مدیر/کنترل و ابزارهای حسابرسی برای بررسی و تصمیم‌گیری استفاده کنید.",
      "Use reports, ledger, statements, cash flow, Manager/Control Center and audit tools for review and decisions."}},
};

const Literal aboutTitle = {"ZELTO چییە؟", "ما هو ZELTO؟", "ZELTO چیست؟", "What is ZELTO?"};
const Literal aboutParagraphs[] = {
    {"ZELTO Zuzozuva Davazerovovu بەشێکە لە ئیکۆسیستەمی Zelto و فرۆشتن، کڕین، کۆگا، قەرز، پارەدان، جزدانەکان، خەرجی، پسوولە، گەرەنتی، گرێبەست و ڕاپۆرت لە یەک سیستەمی کارپێکردنی بەستراودا کۆدەکاتەوە.",
     "ZELTO Zuzozuva Davazerovovu جزء من منظومة Zelto، ويجمع المبيعات والمشتريات والمخزون والديون والمدفوعات والمحافظ والمصروفات والفواتير والضمان والعقود والتقارير في نظام تشغيل واحد مترابط.",
     "ZELTO Zuzozuva Davazerovovu بخشی از اکوسیستم Zelto است و فروش، خرید، انبار، بدهی، پرداخت‌ها، کیف‌پول‌ها، هزینه‌ها، فاکتورها، گارانتی، قراردادها و گزارش‌ها را در یک سیستم عملیاتی یکپارچه گرد می‌آورد.",
     "ZELTO Zuzozuva Davazerovovu is part of Zelto Ecosystem and brings sales, purchasing, inventory, debt, payments, wallets, expenses, invoices, warranty, contracts and reporting into one connected operating system."},
    {"ئامانج ژمێریاری بەستراوە: فرۆشتنێک دەتوانێت کۆگا کەم بکاتەوە، پسوولە دروست بکات، باڵانسی کڕیار و جزدان نوێ بکاتەوە و شوێنەوارێک بۆ ڕاپۆرت و پشکنین بەجێبهێڵێت.",
     "الهدف محاسبة مترابطة: يمكن لعملية بيع أن تخفّض المخزون وتنشئ الفاتورة وتحدّث رصيد العميل والمحفظة وتترك أثراً للتقارير والتدقيق.",
     "هدف، حسابداری یکپارچه است: یک فروش می‌تواند موجودی را کم کند، فاکتور بسازد، مانده مشتری و کیف‌پول را به‌روز کند و ردی برای گزارش‌ها و حسابرسی بگذارد.",
     "The goal is connected accounting: a sale can reduce stock, create the invoice, update customer balance and wallet, and leave a trace for reports and audit."},
};

// ---- fixed texts of the screen ----

const Literal phrases[] = {
    {"کتێبی پڕۆفیشناڵی ZELTO", "الدليل الاحترافي لـ ZELTO", "راهنمای حرفهای ZELTO", "ZELTO Davazerovovu Handbook"},
    {"بەشەکانی پرۆژە — وردەکاری کارکردن", "أقسام المشروع — شرح التشغيل", "بخشهای پروژه — شرح کارکرد",
     "Project modules — operating guide"},
    {"گەڕان بە ناوی بەش، ئەرک یان پەیوەندی...", "ابحث باسم القسم أو الوظيفة أو الارتباط...",
     "جستجو با نام بخش، وظیفه یا ارتباط...", "Search by module, function or connection..."},
    {"پاککردنەوە", "مسح", "پاک کردن", "Clear"},
    {"ڕێنمایی تەواو", "الدليل الكامل", "راهنمای کامل", "Full guide"},
    {"هیچ بەشێک نەدۆزرایەوە.", "لم يتم العثور على قسم.", "بخشی پیدا نشد.", "No module found."},
    {"بەش", "قسم", "بخش", "MODULES"},
    {"زمان", "لغات", "زبان", "LANGUAGES"},
    {"سیستەمی یەکگرتووی حسابات، فرۆشتن، کۆگا، دارایی، ضمان و بەڕێوەبردن",
     "نظام متكامل للحسابات والمبيعات والمخزون والمالية والضمان والإدارة",
     "سیستم یکپارچه حسابداری، فروش، انبار، مالی، گارانتی و مدیریت",
     "Integrated accounting, sales, inventory, finance, warranty and management system"},
    {"ئەمە تەنها لیستی تایبەتمەندییەکان نییە، بەڵکو کتێبی کارپێکردنە: هەر بەشێک چی دەکات، کەی بەکاری بهێنیت و چی نوێ دەکاتەوە.",
     "هذا ليس مجرد قائمة ميزات، بل هو دليل التشغيل: ماذا يفعل كل قسم، ومتى تستخدمه، وماذا يحدّث.",
     "این فقط فهرست امکانات نیست، بلکه راهنمای کار است: هر بخش چه می‌کند، چه زمانی از آن استفاده کنید و چه چیزی را به‌روز می‌کند.",
     "This is not a mere feature list but the operating handbook: what every module does, when to use it and what it updates."},
    {"هەر کارتێک پوختەیەکە. بیکەرەوە بۆ ڕوونکردنەوەی تەواو، ڕێنمایی بەکارهێنان، پەیوەندییەکان و لیستی پشکنین.",
     "كل بطاقة ملخص. افتحها للشرح الكامل وإرشادات الاستخدام والارتباطات وقائمة التحقق.",
     "هر کارت یک خلاصه است. آن را باز کنید تا توضیح کامل، راهنمای استفاده، ارتباط‌ها و چک‌لیست بررسی را ببینید.",
     "Each card is a summary. Open it for full explanation, usage guidance, connections and a verification checklist."},
    {"١. ئەم بەشە چی دەکات؟", "١. ماذا يفعل هذا القسم؟", "۱. این بخش چه کاری انجام میدهد؟", "1. What does this module do?"},
    {"٢. کەی و بۆچی بەکاری بهێنم؟", "٢. متى ولماذا أستخدمه؟", "۲. چه زمانی و چرا استفاده کنم؟",
     "2. When and why should I use it?"},
    {"٣. شێوازی پێشنیارکراوی بەکارهێنان", "٣. طريقة الاستخدام المقترحة", "۳. روش پیشنهادی استفاده",
     "3. Recommended way to use it"},
    {"٤. چی بە چی دەبەسترێتەوە؟", "٤. ما الأقسام المرتبطة؟", "۴. چه بخشهایی مرتبطاند؟", "4. What does it connect to?"},
    {"٥. دوای تۆمارکردن چی بپشکنم؟", "٥. ماذا أتحقق بعد الحفظ؟", "۵. بعد از ذخیره چه چیزی را بررسی کنم؟",
     "5. What should I verify after saving?"},
    {"٦. بنەمای کاری پڕۆفیشناڵ", "٦. قاعدة عمل احترافية", "۶. اصل کار حرفهای", "6. Davazerovovu operating rule"},
    {"پێش سڕینەوە، هەڵوەشاندنەوە یان دەستکاریکردنی مامەڵەیەکی گرنگ، کاریگەرییەکەی لەسەر کۆگا، باڵانسەکان، جزدانەکان و ڕاپۆرتەکان بپشکنە. ZELTO وەک یەک سیستەمی بەستراو دیزاین کراوە، نەک چەند پەڕەیەکی جیاواز.",
     "قبل حذف معاملة مهمة أو إلغائها أو تعديلها، راجع أثرها على المخزون والأرصدة والمحافظ والتقارير. صُمّم ZELTO كنظام واحد مترابط، لا كصفحات منفصلة.",
     "پیش از حذف، ابطال یا ویرایش یک تراکنش مهم، اثر آن را بر موجودی، مانده‌ها، کیف‌پول‌ها و گزارش‌ها بررسی کنید. ZELTO به‌صورت یک سیستم یکپارچه طراحی شده است، نه صفحه‌های جدا از هم.",
     "Before deleting, voiding or editing an important transaction, review its effect on stock, balances, wallets and reports. ZELTO is designed as one connected system, not isolated pages."},
    {"ڕێڕەوی کاری پێشنیارکراوی سیستەم", "سير العمل المقترح للنظام", "روند کاری پیشنهادی سیستم",
     "Recommended system workflow"},
    {"بە ڕێکخستن دەست پێبکە و بە ڕاپۆرت/پشکنین کۆتایی پێبهێنە؛ ئەمە پاکترین ڕێڕەوی کارکردنە لە ZELTO.",
     "ابدأ بالإعداد واختم بالتقارير/التدقيق؛ هذا أوضح مسار تشغيل في ZELTO.",
     "با راه‌اندازی شروع کنید و با گزارش/حسابرسی به پایان برسانید؛ این روشن‌ترین مسیر کار در ZELTO است.",
     "Start with setup and finish with reporting/audit; this is the cleanest operating path through ZELTO."},
    {"کتێبی کارپێکردنی سیستەم", "دليل تشغيل النظام", "کتاب راهنمای کار با سیستم", "The system's operating handbook"},
    {"ئەم کتێبە ڕێگە بە کڕیار یان کارمەند دەدات سیستەمەکە تێبگات و بە دروستی دەست پێبکات بێ ڕێنمایی جیاواز.",
     "يتيح هذا الدليل للعميل أو الموظف فهم النظام والبدء بشكل صحيح دون تعليمات منفصلة.",
     "این راهنما به مشتری یا کارمند امکان می‌دهد سیستم را بفهمد و بدون دستورالعمل جداگانه درست شروع کند.",
     "This handbook lets a customer or staff member understand the system and start correctly without separate instructions."},
};

QString normalizedCode(const QString &language)
{
    return language.trimmed().toLower();
}

} // namespace

QString HandbookText::text(const QString &language) const
{
    const QString code = normalizedCode(language);
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return fa;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("tr"))
        return ZeltoI18n::translateFor(QStringLiteral("tr"), ku);
    return ku;
}

QString handbookPick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                     const QString &language)
{
    const QString chosen = HandbookText{ku, ar, fa, en}.text(language);
    if (normalizedCode(language) == QLatin1String("tr") && chosen.trimmed().isEmpty())
        return en;
    return chosen;
}

namespace handbook {

std::uint32_t toneColor(int tone)
{
    return toneColors.at(std::clamp<std::size_t>(std::size_t(std::max(tone, 0)), 0, toneColors.size() - 1));
}

const QStringList &coveredKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const EntryRow &row : entries)
            list.append(QString::fromUtf8(row.coveredKey));
        return list;
    }();
    return keys;
}

HandbookEntry definitionToEntry(const AppModuleDefinition &definition)
{
    const AppLocalizedLabel &group = AppModuleRegistry::groupTitle(definition.group);
    const auto label = [](const AppLocalizedLabel &l) { return HandbookText{l.ku, l.ar, l.fa, l.en}; };
    return HandbookEntry{definition.icon,
                         toneColor(int(definition.tone)),
                         label(group),
                         label(definition.title),
                         label(definition.subtitle),
                         supplementUsage.text(),
                         supplementConnections.text()};
}

QList<HandbookEntry> registrySupplements(const QList<AppModuleDefinition> &definitions)
{
    QList<HandbookEntry> result;
    for (const AppModuleDefinition &definition : definitions) {
        if (definition.key.startsWith(QLatin1String("_retired_")) || coveredKeys().contains(definition.key))
            continue;
        result.append(definitionToEntry(definition));
    }
    return result;
}

const QList<HandbookEntry> &modules()
{
    static const QList<HandbookEntry> catalogue = [] {
        QList<HandbookEntry> list;
        for (const EntryRow &row : entries) {
            list.append(HandbookEntry{row.icon, toneColors[row.tone], categories[row.category].text(),
                                      row.title.text(), row.summary.text(), row.usage.text(),
                                      row.connections.text()});
        }
        list.append(registrySupplements(AppModuleRegistry::modules()));
        return list;
    }();
    return catalogue;
}

const HandbookText &categoryGuide(const HandbookEntry &entry)
{
    return chosenFor(guides(), entry.category.en);
}

const HandbookText &categoryVerify(const HandbookEntry &entry)
{
    return chosenFor(verifications(), entry.category.en);
}

QList<WorkflowStep> workflow()
{
    QList<WorkflowStep> list;
    for (const StepRow &row : steps)
        list.append(WorkflowStep{row.icon, row.color, row.title.text(), row.body.text()});
    return list;
}

QList<BookChapter> bookChapters()
{
    BookChapter about{1, icon::apartment, aboutTitle.text(), {}};
    for (const Literal &paragraph : aboutParagraphs)
        about.paragraphs.append(paragraph.text());
    return {about};
}

QString phrase(const char *english, const QString &language)
{
    for (const Literal &row : phrases) {
        if (qstrcmp(row.en, english) == 0) {
            return handbookPick(QString::fromUtf8(row.ku), QString::fromUtf8(row.ar), QString::fromUtf8(row.fa),
                                QString::fromUtf8(row.en), language);
        }
    }
    return QString::fromUtf8(english);
}

QString fontFamily(const QString &language)
{
    const QString code = normalizedCode(language);
    if (code == QLatin1String("ar"))
        return QStringLiteral("NotoNaskhArabic");
    if (code == QLatin1String("fa"))
        return QStringLiteral("MjFarsiSimple");
    if (code == QLatin1String("en") || code == QLatin1String("tr") || code == QLatin1String("de"))
        return QStringLiteral("CabinetGrotesk");
    return QStringLiteral("NrtKurdish");
}

double sizeFactor(const QString &language)
{
    return normalizedCode(language) == QLatin1String("ku") ? 1.31 : 1.16;
}

} // namespace handbook
