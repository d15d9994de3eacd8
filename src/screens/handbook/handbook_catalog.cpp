/*
 * Supplies the content of the in-app handbook: module entries, workflow steps, a book chapter,
 * category advice and the fixed texts of its screen. The tables hold Kurdish catalogue keys, and
 * Literal::text() turns a key into a HandbookText that carries the languages together. modules()
 * joins the written entries with entries made from the module registry, skipping keys already
 * covered. An entry's English category name then picks its guide and verification text. The
 * modules and advice lists are built on first use and kept, so the phrase catalogue has to be
 * usable before the first call. The language is chosen late, through handbookPick(), so a language
 * switch needs no rebuild.
 */
#include "screens/handbook/handbook_catalog.h"

#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"

#include <algorithm>
#include <array>

namespace {

// A handbook text by its catalogue key (resources/i18n/catalog.handbook.tsv): the Kurdish text, with
// its sense in brackets where the plain word reads another way elsewhere.
struct Literal
{
    // The whole string is the lookup key, including a bracketed sense such as "[finance]". Editing
    // one character here without the same edit in the catalogue makes text() miss its row.
    const char *key;

    // Looks the key up on each call and does not cache. The braces fill HandbookText by position:
    // ku, ar, fa, en, key.
    HandbookText text() const
    {
        // The key is decoded as UTF-8 because it holds Kurdish script, which a Latin-1 conversion
        // would garble.
        const QString k = QString::fromUtf8(key);
        // On a hit the key travels with the four texts, since Turkish is not in this result and is
        // looked up by that key when HandbookText::text() is asked for it.
        if (const ZeltoUiPhrase *row = ZeltoCatalogs::phraseCatalog().find(k))
            return {row->ku, row->ar, row->fa, row->en, k};
        // On a miss the key stands in for every language, so the reader sees Kurdish rather than a
        // blank. The English field is then Kurdish too, so a category with no catalogue row
        // matches no English name in chosenFor() and gets the general advice.
        return {k, k, k, k, k};
    }
};

// Material icon code points.
namespace icon {
// These values lie in the Unicode private use area and fit one UTF-16 unit, which is why char16_t
// is enough. They mean something only in the icon font, so drawing them in a text font gives wrong
// or empty glyphs.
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

// The enumerators serve as indexes into toneColors, so both lists must keep the same order and
// length: green is 2 and gives 0xFF35C978.
enum Tone { gold, blue, green, orange, purple, red };

// Each value is 0xAARRGGBB with a leading FF for full opacity. Without those two digits a colour
// read as ARGB would be fully transparent.
constexpr std::array<std::uint32_t, 6> toneColors = {0xFFD8A33E, 0xFF4B8FFF, 0xFF35C978,
                                                     0xFFF39B32, 0xFF8D6CFF, 0xFFFF626B};

// ---- categories ----

enum Category {
    // The enumerators index the categories table below, so a new one must go in at the same
    // position in both. For example, afterSales is 6 and reads the seventh literal.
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

// Indexed by Category. The English text the catalogue gives for each row is also what guideRows()
// and verificationRows() match on, so rewording that English can move a category to the general
// advice.
const Literal categories[] = {
    {"بازرگانی و بەڕێوەبردن"},
    {"فرۆشتن"},
    {"کڕین و کۆگا [purchasing & inventory]"},
    {"دارایی [finance]"},
    {"ڕاپۆرت [reporting]"},
    {"سیستەم"},
    {"دوای فرۆشتن"},
    {"بەڕێوەبردن"},
    {"ژمێریاری"},
    {"کۆنترۆڵ [control]"},
    {"ڕێنمایی"},
};

// ---- the written entries ----

struct EntryRow
{
    // Compared with the registry's module keys: a registry module with the same key gets no
    // supplement entry, so this written row replaces it. A misspelt key would list the module
    // twice, once from here and once from the registry.
    const char *coveredKey;
    char16_t icon;
    Tone tone;
    Category category;
    Literal title;
    Literal summary;
    Literal usage;
    Literal connections;
};

// Rows are filled by position in the order of EntryRow, with each inner pair of braces making one
// Literal: title, summary, usage, connections. The row order is the order in modules(). Swapping
// two texts still compiles, because the four share a type.
const EntryRow entries[] = {
    {"dashboard", icon::gridView, gold, businessManagement,
     {"داشبۆرد و تێڕوانینی گشتی بازرگانی"},
     {"تێڕوانینێکی ڕاستەوخۆی فرۆشتن، وەرگرتنەوەی پارە، قەرز، کۆگا، ڕەوتی پارە و دۆخی بازرگانی لە یەک شوێندا."},
     {"لە سەرەتای ڕۆژدا بەکاری بهێنە بۆ ئەوەی بزانیت چی پێویستی بە ئاگاداری خێرا هەیە."},
     {"پوختەی داتاکانی فرۆشتن، کڕین، پارەدان، جزدانەکان، قەرز و کۆگا پیشان دەدات."}},
    {"sales", icon::pointOfSale, green, sales,
     {"فرۆشتن / خاڵی فرۆشتن"},
     {"گەڕان/بارکۆد، گرووپی کاڵا، نرخی هەر دێڕێک، کڕیار، دراو، داشکاندن، باج، پارەدان، ژمارەی زنجیرەیی، گەرەنتی و PDF."},
     {"بۆ فرۆشتنی ڕۆژانە و دروستکردنی پسوولەی کڕیار بەکاری بهێنە."},
     {"بە کۆگا، کڕیاران، پارەدانەکان، جزدانەکان، پسوولەکان، ژمارە زنجیرەییەکان و گەرەنتییەوە بەستراوە."}},
    {"purchases", icon::addBusiness, orange, purchasingInventory,
     {"کڕین و وەرگرتنی کاڵا [purchases & receiving]"},
     {"کڕین لە دابینکەر، دروستکردنی کاڵا، نوێکردنەوەی کۆگا، بڕی دراو/ماوە و بەستنەوە بە جزدان."},
     {"هەر کاتێک کاڵا لە دابینکەرێک وەردەگریت بەکاری بهێنە."},
     {"کۆگا نوێ دەکاتەوە و دەتوانێت قەرزی دابینکەر و جووڵەی جزدان دروست بکات."}},
    {"products", icon::inventory, purple, purchasingInventory,
     {"کاڵا و کۆگا [products & inventory]"},
     {"وێنە، ناو، SKU/بارکۆد، گرووپ، نرخەکان، قازانجی یەکە، کۆگا، سنووری کەمی کۆگا، گەرەنتی و کۆگای ژمارە زنجیرەیی."},
     {"بۆ دروستکردن و ڕاگرتنی زانیاری بنەڕەتی کاڵاکانت بەکاری بهێنە."},
     {"زانیاری دەدات بە خاڵی فرۆشتن، کڕین، پسوولەکان، گەرەنتی و ڕاپۆرتی کۆگا."}},
    {"customers", icon::groups, blue, sales,
     {"کڕیاران"},
     {"ناسنامەی کڕیار، تەلەفۆن، ناونیشان، باڵانسی سەرەتایی، مێژووی پسوولەکان و قەرزی لای کڕیار."},
     {"بۆ فرۆشتنی بە ناو، فرۆشتنی قەرز، وەرگرتنەوەی دواتر و مێژووی کڕیار بەکاری بهێنە."},
     {"بە خاڵی فرۆشتن، پسوولەکان، پارەدانەکان، گرێبەستەکان و کەشفی حسابەوە بەستراوە."}},
    {"invoices", icon::receiptLong, gold, sales,
     {"پسوولەکان"},
     {"گەڕان/فلتەر، دۆخی پارەدان، گەڕاندنەوە/کریدیت، ژمارە زنجیرەییەکان، PDF، چاپ و هاوبەشکردن."},
     {"بۆ پێداچوونەوە و بەڕێوەبردنی هەموو پسوولەکانی فرۆشتن بەکاری بهێنە."},
     {"بە کڕیاران، پارەدانەکان، پسوولەی کریدیت، گرێبەستەکان، گەرەنتی و ڕاپۆرتەکانەوە بەستراوە."}},
    {"exchange_rates", icon::currencyExchange, orange, finance,
     {"ناوەندی نرخی دراو"},
     {"بەڕێوەبردنی نرخی USD ↔ IQD و TOMAN بۆ پیشاندان و ژمێرکاریی یەکگرتووی چەند دراوی."},
     {"کاتێک نرخی دراو دەگۆڕێت یان پێش تۆمارکردنی مامەڵەی دراوی بیانی بەکاری بهێنە."},
     {"نرخەکان لە فرۆشتن، کڕین، جزدانەکان، ڕاپۆرت و PDFـەکاندا دووبارە بەکاردێنەوە."}},
    {"estimates", icon::requestQuote, blue, sales,
     {"نرخنامە و پێشنیاری نرخ"},
     {"نرخنامەی کڕیار بە کاڵا، داشکاندن، باج، ماوەی کارپێکردن، PDF و گۆڕین بۆ پسوولە."},
     {"پێش کۆتاییهاتنی فرۆشتن بەکاری بهێنە کاتێک کڕیار پێویستی بە نرخنامەیەکی فەرمی هەیە."},
     {"زانیاری کڕیار/کاڵا بەکاردەهێنێت و دواتر دەتوانێت ببێتە پسوولە."}},
    {"finance", icon::wallet, red, finance,
     {"دارایی و خەرجییەکان"},
     {"هاتن/ڕۆیشتنی پارە، خەرجی ڕۆژانە، پوختەی دارایی و تۆمارکردنی خەرجییەکانی بازرگانی."},
     {"بۆ تۆمارکردنی خەرجییە کارگێڕییەکان و چاودێریکردنی ڕەوتی پارە بەکاری بهێنە."},
     {"بە جزدانەکان، ڕاپۆرتەکان، قازانج/زیان و کۆنترۆڵی بەڕێوەبەرەوە بەستراوە."}},
    {"reports", icon::insights, green, reporting,
     {"ڕاپۆرتەکان"},
     {"ڕاپۆرتی ماوەیی فرۆشتن، کڕین، کۆگا، قەرز، خەرجی، پارەدان، جزدان و قازانج/زیان."},
     {"بۆ پێداچوونەوەی ڕۆژانە، هەفتانە یان مانگانە و بڕیاردانی بەڕێوەبردن بەکاری بهێنە."},
     {"داتای بەشە سەرەکییەکانی ژمێریاری کۆدەکاتەوە."}},
    {"account", icon::manageAccounts, purple, systemCategory,
     {"هەژمار و ڕێکخستنەکان"},
     {"ناسنامەی بازرگانی، زمان، ڕووکار، دراو، نرخی USD، ژمارەی نهێنی، زانیاری پەیوەندی و هەڵبژاردەکانی سیستەم."},
     {"بۆ ڕێکخستنی بنەمای سیستەم و هەڵبژاردەکانی بازرگانی بەکاری بهێنە."},
     {"زۆربەی بەشەکان ڕێکخستنەکانی ناسنامە، زمان، دراو و هەڵبژاردەکان بەکاردەهێنن."}},
    {"payments", icon::payments, green, finance,
     {"پارەدانی کڕیاران"},
     {"وەرگرتنی پارە لەسەر پسوولە یان قەرزی کڕیار بە شێوازی پارەدان، ژمارەی ئاماژە و بەستنەوە بە جزدان."},
     {"کاتێک کڕیارێک هەموو یان بەشێک لە قەرزەکەی دەدات بەکاری بهێنە."},
     {"قەرزی پسوولە/کڕیار کەم دەکاتەوە و دەتوانێت جزدانی هەڵبژێردراو زیاد بکات."}},
    {"contracts", icon::description, gold, afterSales,
     {"گرێبەست و ڕێککەوتنەکان"},
     {"ڕێککەوتنی سەربەخۆ یان بەستراو بە پسوولە بە مەرجەکان، گەرەنتی، واژۆ و دەرچوونی PDF."},
     {"کاتێک فرۆشتنێک پێویستی بە ڕێککەوتنێکی فەرمی زیاتر لە پسوولە هەیە بەکاری بهێنە."},
     {"دەتوانێت بگەڕێتەوە بۆ زانیاری پسوولە، کڕیار و گەرەنتی."}},
    {"wallets", icon::wallet, blue, finance,
     {"جزدان و هەژمارە نەختینەکان"},
     {"جزدانی نەختینە، بانک و مۆبایل بە باڵانسی سەرەتایی، هاتن/ڕۆیشتن، گواستنەوە و مێژووی مامەڵەکان."},
     {"بۆ زانینی ئەوەی پارە لە کوێیە و تۆمارکردنی جووڵەی ڕاستەقینەی پارە بەکاری بهێنە."},
     {"بە فرۆشتن، کڕین، پارەدانەکان، خەرجییەکان و کۆنترۆڵی ڕەوتی پارەوە بەستراوە."}},
    {"warranty", icon::verifiedUser, green, afterSales,
     {"پشکنینی گەرەنتی"},
     {"گەڕان بە ژمارەی زنجیرەیی پسوولە، کڕیار، کاڵا، بەرواری فرۆشتن و دۆخی گەرەنتی دەگەڕێنێتەوە."},
     {"کاتێک کڕیارێک بۆ خزمەتگوزاری دوای فرۆشتن یان گەرەنتی دەگەڕێتەوە بەکاری بهێنە."},
     {"تۆمارەکانی ژمارەی زنجیرەیی، کاڵا و پسوولەی فرۆشتن دەخوێنێتەوە."}},
    {"after_sales", icon::homeRepair, purple, afterSales,
     {"ناوەندی خزمەتگوزاری دوای فرۆشتن"},
     {"چاککردنەوە، مۆڵەتی گەڕاندنەوەی کاڵا، دامەزراندن و چاککردنەوەی ماوەیی بە کارتی کار، ماوەی بەڵێندراوی خزمەت، تەکنیکارەکان، خەمڵاندن، پارچەی یەکەم بەسەرچوو یەکەم دەرچوو، لیستی پشکنین، واژۆی کۆتایی و پسوولە."},
     {"لە وەرگرتنەوە تا دەستنیشانکردنی کێشە، پەسەندکردنی خەمڵاندن، چاککردنەوە، کۆنترۆڵی جۆری و ڕادەستکردن بە کڕیار بەکاری بهێنە."},
     {"بە کڕیاران، ژمارەی زنجیرەیی/گەرەنتی، لۆتەکانی کۆگا، جزدانەکان، پسوولەکان، دەفتەری گشتی و گرێبەستەکانی خزمەتگوزارییەوە بەستراوە."}},
    {"workforce_assets", icon::corporateFare, gold, management,
     {"ناوەندی کۆنترۆڵی کارمەندان و سامانەکان"},
     {"سەرچاوە مرۆییەکان، بەشەکان، کارمەندان، ئامادەبوون، مۆڵەت، پێکهاتەکانی مووچە، پێشەکی، مووچە، PDFـی پسوولەی مووچە، تۆماری سامان، چاککردنەوە، داخوران و لابردن."},
     {"بۆ بەڕێوەبردنی تەواوی خولی ژیانی کارمەند و سامان بەکاری بهێنە، لە دامەزراندن/بەدەستهێنانەوە تا پارەدان، داخوران و لابردن."},
     {"بە جزدانەکان، دەفتەری دوولایەنە، ڕاپۆرتە داراییەکان، ئاگادارکردنەوەکان، باکئەپ/گەڕاندنەوە و تۆماری پشکنینەوە بەستراوە."}},
    {"suppliers", icon::localShipping, orange, purchasingInventory,
     {"دابینکەران"},
     {"پرۆفایلی دابینکەر، کۆی کڕینەکان، قەرزی ماوە، مێژووی پارەدان و یەکلاکردنەوە."},
     {"بۆ بەڕێوەبردنی ئەو فرۆشیارانەی لێیان دەکڕیت و ئەو بڕانەی قەرزاریانی بەکاری بهێنە."},
     {"بە کڕینەکان، پسوولەی دابینکەران، پارەدانەکان و جزدانەکانەوە بەستراوە."}},
    {"accounting", icon::accountBalance, purple, accounting,
     {"ناوەندی ژمێریاری پڕۆفیشناڵ"},
     {"سندووقەکان، قەرز، فرۆشتن، کڕین، خەرجی، کۆگا، قازانج و PDF بە جیاکردنەوەی تەواوی دراوەکان."},
     {"بۆ کۆنترۆڵی تەواوی ژمێریاری و ڕاپۆرتی پڕۆفیشناڵ بەکاری بهێنە."},
     {"هەر دراوێک و سندووقەکانی بە جیا پیشان دەدات و هەموو بەشە داراییەکان کۆدەکاتەوە."}},
    {"recorded_sales", icon::shoppingBag, blue, sales,
     {"کاڵا فرۆشراوەکان و ئەرشیفی فرۆشتن"},
     {"پێداچوونەوەی کاڵا فرۆشراوەکان و شوێنکەوتنی ئەوەی چی، کەی و لە کام پسوولەدا فرۆشراوە."},
     {"کاتێک پێویستت بە مێژووی فرۆشتن لە ئاستی کاڵادا هەیە بەکاری بهێنە."},
     {"تۆمارەکانی لە پسوولەکان و دێڕەکانی فرۆشتنەوە وەردەگرێت."}},
    {"control_center", icon::tune, blue, control,
     {"ناوەندی کۆنترۆڵ"},
     {"کۆنترۆڵی داتا، ڕاستکردنەوە، کڕین، فرۆشتن، پسوولەکان، کۆگا، خەرجی، ڕەوتی پارە و پشکنین/ئاسایش."},
     {"بۆ پێداچوونەوەی کۆنترۆڵکراو، ڕاستکردنەوە و چاودێری لە ئاستی بەڕێوەبەردا بەکاری بهێنە."},
     {"بە زۆربەی بەشەکانی بازرگانییەوە دەبەسترێتەوە و کردارە هەستیارەکان دەپارێزێت."}},
    {"supplier_invoices", icon::receiptLong, orange, purchasingInventory,
     {"پسوولەی دابینکەران"},
     {"تۆمارکردن و پێداچوونەوەی پسوولەی دابینکەران بە فرۆشیار، کاڵاکان، دراو/ماوە، PDF و شوێنکەوتنی قەرز."},
     {"بۆ هەڵگرتن و بەڕێوەبردنی بەڵگەنامەی کڕین لای دابینکەر بەکاری بهێنە."},
     {"بە دابینکەران، کڕینەکان، قەرزی دابینکەر، جزدانەکان و کۆگاوە بەستراوە."}},
    {"invoice_identity", icon::brandingWatermark, gold, systemCategory,
     {"براندی پسوولە"},
     {"لۆگۆی بازرگانی، ناسنامەی پەیوەندی، دروشم، ماڵپەڕ/تۆڕە کۆمەڵایەتییەکان و لۆگۆی هاوبەشەکان بۆ بەڵگەنامە PDFـەکان."},
     {"بۆ ئەوەی هەموو پسوولە/بەڵگەنامەیەکی چاپکراو لەسەر براندەکەت بێت بەکاری بهێنە."},
     {"ڕێکخستنەکانی زانیاری دەدەن بە دروستکردنی PDFـی پسوولە و نرخنامە."}},
    {"manager_center", icon::businessCenter, gold, management,
     {"ناوەندی بەڕێوەبەر [manager center]"},
     {"دارایی تایبەتی بەڕێوەبەر، سندووقە پارێزراوەکان، مامەڵەکان، کۆمەڵەی پرۆژەکان، پێوەرە سەرەکییەکان، بەهای بەدەستهاتوو و باڵانسە ماوەکان."},
     {"بۆ چاودێری لە ئاستی بەڕێوەبەرایەتی و شوێنکەوتنی دارایی/پرۆژەی تایبەتی بەڕێوەبەر بەکاری بهێنە."},
     {"لە ناوەندی کۆنترۆڵ جیاکراوەتەوە بۆ ئەوەی دارایی تایبەت و کۆنترۆڵی داتای بازرگانی جیا بمێننەوە."}},
    {"system_catalog", icon::menuBook, purple, guidance,
     {"کەتەلۆگی پڕۆفیشناڵی سیستەم"},
     {"ڕێنماییەکی تەواو بۆ هەموو بەشەکان، ڕێڕەوی کاری پێشنیارکراو و پەیوەندی نێوان بەشەکان."},
     {"بۆ ناساندن، ڕاهێنان و وەڵامدانەوەی «ئەم بەشە بۆ چییە؟» بەکاری بهێنە بێ دەستلێدان لە داتای بازرگانی."},
     {"تەنها بۆ خوێندنەوەیە و هەرگیز داتا، پارە، کۆگا یان ڕێکخستنەکان ناگۆڕێت."}},
};

// Shared by the entries made from the registry, which supplies a title and subtitle for a module
// but no usage text here. The next literal does the same for connections.
const Literal supplementUsage = {"ئەم بەشە بەکاربهێنە بۆ بەڕێوەبردنی ئەم بەشەی سیستەم بە شێوەیەکی پڕۆفیشناڵ."};

const Literal supplementConnections = {"بە داتابەیسی هاوبەش، دەسەڵاتەکان، ئاگادارکردنەوەکان و تۆماری پشکنینەوە بەستراوە."};

// ---- category guidance and verification ----

struct CategoryText
{
    QStringList categories; // English names; empty for the general text
    Literal text;
};

// The resolved form of CategoryText: the literal has been looked up, so chosenFor() can hand out a
// reference to a stored text instead of building one per call.
struct CategoryChoice
{
    QStringList categories;
    HandbookText text;
};

// Resolves the texts while keeping the row order. The order matters because chosenFor() takes the
// first match and treats the last row as the general one.
QList<CategoryChoice> choices(const QList<CategoryText> &rows)
{
    QList<CategoryChoice> list;
    for (const CategoryText &row : rows)
        list.append(CategoryChoice{row.categories, row.text.text()});
    return list;
}

// Advice on how to work in a module, by category. The names must equal the catalogue's English
// category text exactly, including case and the ampersand. The row without names must stay last,
// so new rows go above it.
const QList<CategoryText> &guideRows()
{
    // A function-local static is built on the first call rather than at program start, so it does
    // not depend on the initialisation order of globals in other source files.
    static const QList<CategoryText> table = {
        {{QStringLiteral("Sales")},
         {"پێش تۆمارکردن، کڕیار/کاڵاکان، دراو، نرخ، داشکاندن/باج و ژمارە زنجیرەییە پێویستەکان پشتڕاست بکەرەوە. دوای پاشەکەوتکردن، پسوولە، پارەدان و کەمبوونەوەی کۆگا بپشکنە."}},
        {{QStringLiteral("Purchasing & inventory")},
         {"بە پشتڕاستکردنەوەی دابینکەر، کاڵاکان، بڕ و تێچوو دەست پێبکە. بۆ کاڵای نوێ زانیاری بنەڕەتی/ژمارەی زنجیرەیی/گەرەنتی دروست بکە. دوای تۆمارکردن، کۆگا، قەرزی دابینکەر و دەرچوونی پارە بپشکنە."}},
        {{QStringLiteral("Finance")},
         {"هەموو جووڵەیەکی پارە بە سەرچاوە، جۆری مامەڵە، دراو و جزدانی دروست تۆمار بکە. بۆ گواستنەوە هەردوو لا بپشکنە؛ بۆ قەرز/پارەدان ژمارەی ئاماژە یان تێبینی زیاد بکە بۆ شوێنکەوتن."}},
        {{QStringLiteral("Reporting"), QStringLiteral("Accounting")},
         {"پێش خوێندنەوەی ڕاپۆرت، ماوەی بەروار، دراو و فلتەرەکان دیاری بکە. ژمارە نائاساییەکان تا بەڵگەنامە سەرچاوەکان شوێن بکەوە و پشت بە پوختەیەک مەبەستە بێ پشکنینی مامەڵە بنەڕەتییەکە."}},
        {{QStringLiteral("After-sales")},
         {"هەمیشە لە پسوولە و ژمارەی زنجیرەیی دروستەوە دەست پێبکە. دۆخی گەڕاندنەوە، بەروارەکانی گەرەنتی، کڕیار و کاڵا پشتڕاست بکەرەوە و هەموو کردارێکی دوای فرۆشتن بە بەڵگەنامە سەرچاوەکەیەوە ببەستەرەوە."}},
        {{QStringLiteral("Control"), QStringLiteral("Management")},
         {"بە پێوەرە سەرەکییەکان، هاتن/ڕۆیشتنی پارە و باڵانسە ماوەکان دەست پێبکە، پاشان بچۆ ناو مامەڵە سەرچاوەکە. پێش ڕاستکردنەوە، هۆکار و کاریگەری دواتری لەسەر کۆگا، باڵانسەکان و ڕەوتی پارە بپشکنە."}},
        {{},
         {"ئەم بەشە بۆ ڕێکخستنی سیستەم و ڕێنماییە. ناسنامەی سەرەکی، زمان، دراو و براند بە وریاییەوە بگۆڕە، چونکە بەڵگەنامە و ڕاپۆرتەکانی تر ئەم ڕێکخستنانە بەکاردەهێنن."}},
    };
    return table;
}

// Advice on what to check after saving, by category. It names fewer categories than guideRows():
// After-sales, Control and Management have a guide of their own but use the general row here. The
// general row must stay last here as well.
const QList<CategoryText> &verificationRows()
{
    static const QList<CategoryText> table = {
        {{QStringLiteral("Sales")},
         {"پسوولە، دراو/ماوە، کۆگا، دۆخی ژمارەی زنجیرەیی فرۆشراو، باڵانسی کڕیار و جزدان بپشکنە."}},
        {{QStringLiteral("Purchasing & inventory")},
         {"کۆگای نوێ، تێچوو، پسوولەی دابینکەر، قەرز و ئەو جزدانەی بۆ پارەدان بەکارهاتووە بپشکنە."}},
        {{QStringLiteral("Finance")},
         {"باڵانسی جزدان پێش/دوای مامەڵە، دراو، بڕ، سەرچاوە/ئاماژە و ئەوەی هیچ جووڵەیەکی دووبارە دروست نەبووە بپشکنە."}},
        {{QStringLiteral("Reporting"), QStringLiteral("Accounting")},
         {"ماوەی بەروار، بەهای سەرەتا/کۆتایی، کۆی گشتی و یەکانگیری لەگەڵ بەڵگەنامە سەرچاوەکان بپشکنە."}},
        {{},
         {"تۆماری سەرەکی، بەستنەوەکانی و ئەو نوێکردنەوانەی لە بەشە پەیوەندیدارەکاندا ڕوودەدەن بپشکنە."}},
    };
    return table;
}

const QList<CategoryChoice> &guides()
{
    // The lookup runs once and the list lives until the program ends, so the references that
    // categoryGuide() returns stay valid.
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
    // The scan stops at the first match, so a category named in two rows would use the earlier
    // one.
    for (const CategoryChoice &row : table) {
        // The general row's list is empty and cannot match, so its text is reached only through
        // the fallback after the loop. The comparison is case-sensitive.
        if (row.categories.contains(englishCategory))
            return row.text;
    }
    // last() needs a non-empty table, which both callers provide, since each table ends with its
    // general row.
    return table.last().text;
}

// ---- workflow and book ----

struct StepRow
{
    // Icon and colour are stored as plain values, not through Tone, so a change to toneColors does
    // not reach the workflow steps.
    char16_t icon;
    std::uint32_t color;
    Literal title;
    Literal body;
};

// The titles carry their own Kurdish numerals, so moving or inserting a step means renumbering the
// titles and their catalogue keys. The icons and colours repeat values from the tables above: the
// first step uses the code of icon::tune and the blue tone.
const StepRow steps[] = {
    {0xe429, 0xFF4B8FFF, {"١. ڕێکخستن"},
     {"ناسنامەی بازرگانی، زمان، دراو، نرخی دراو، ژمارەی نهێنی، جزدانەکان و زانیاری پەیوەندی ڕێکبخە؛ ئەمانە دەبنە بنەمای بەڵگەنامە و ڕاپۆرتەکان."}},
    {0xe1a1, 0xFF8D6CFF, {"٢. بنەمای کۆگا"},
     {"کاڵاکان، گرووپەکان، بارکۆد، ژمارە زنجیرەییەکان، گەرەنتی و دابینکەران تۆمار بکە، لەگەڵ نرخی تێچوو/فرۆشتن و سنووری کەمی کۆگا."}},
    {0xe729, 0xFFF39B32, {"٣. کڕین و وەرگرتن"},
     {"کڕینەکان تۆمار بکە بۆ ئەوەی کۆگا، قەرزی دابینکەر، پارەدان و جووڵەی جزدان لەگەڵ مامەڵەکەدا ڕێک بمێننەوە."}},
    {0xf17e, 0xFF35C978, {"٤. فرۆشتن و پسوولە"},
     {"لە خاڵی فرۆشتن کاڵاکان، کڕیار، دراو و پارەدان هەڵبژێرە؛ ژمارە زنجیرەییە پێویستەکان دیاری بکە و پسوولەی PDFـی کڕیار دروست بکە."}},
    {0xe8e8, 0xFFD8A33E, {"٥. دوای فرۆشتن"},
     {"پارەدانی دواتر، گەڕاندنەوە، پسوولەی کریدیت، گرێبەست و پشکنینی گەرەنتی هەموویان بۆ هەمان پسوولە و ژمارەی زنجیرەیی شوێن دەکەوترێن."}},
    {0xf092, 0xFFFF626B, {"٦. ڕاپۆرت و کۆنترۆڵ"},
     {"ڕاپۆرتەکان، دەفتەری گشتی، کەشفی حساب، ڕەوتی پارە، ناوەندی بەڕێوەبەر/کۆنترۆڵ و ئامرازەکانی پشکنین بۆ پێداچوونەوە و بڕیاردان بەکاربهێنە."}},
};

const Literal aboutTitle = {"ZELTO چییە؟"};
const Literal aboutParagraphs[] = {
    {"ZELTO Zuzozuva Davazerovovu بەشێکە لە ئیکۆسیستەمی Zelto و فرۆشتن، کڕین، کۆگا، قەرز، پارەدان، جزدانەکان، خەرجی، پسوولە، گەرەنتی، گرێبەست و ڕاپۆرت لە یەک سیستەمی کارپێکردنی بەستراودا کۆدەکاتەوە."},
    {"ئامانج ژمێریاری بەستراوە: فرۆشتنێک دەتوانێت کۆگا کەم بکاتەوە، پسوولە دروست بکات، باڵانسی کڕیار و جزدان نوێ بکاتەوە و شوێنەوارێک بۆ ڕاپۆرت و پشکنین بەجێبهێڵێت."},
};

// ---- fixed texts of the screen ----

const Literal phrases[] = {
    {"کتێبی پڕۆفیشناڵی ZELTO"},
    {"بەشەکانی پرۆژە — وردەکاری کارکردن"},
    {"گەڕان بە ناوی بەش، ئەرک یان پەیوەندی..."},
    {"پاککردنەوە"},
    {"ڕێنمایی تەواو"},
    {"هیچ بەشێک نەدۆزرایەوە."},
    {"بەش [handbook modules]"},
    {"زمان [handbook languages]"},
    {"سیستەمی یەکگرتووی حسابات، فرۆشتن، کۆگا، دارایی، ضمان و بەڕێوەبردن"},
    {"ئەمە تەنها لیستی تایبەتمەندییەکان نییە، بەڵکو کتێبی کارپێکردنە: هەر بەشێک چی دەکات، کەی بەکاری بهێنیت و چی نوێ دەکاتەوە."},
    {"هەر کارتێک پوختەیەکە. بیکەرەوە بۆ ڕوونکردنەوەی تەواو، ڕێنمایی بەکارهێنان، پەیوەندییەکان و لیستی پشکنین."},
    {"١. ئەم بەشە چی دەکات؟"},
    {"٢. کەی و بۆچی بەکاری بهێنم؟"},
    {"٣. شێوازی پێشنیارکراوی بەکارهێنان"},
    {"٤. چی بە چی دەبەسترێتەوە؟"},
    {"٥. دوای تۆمارکردن چی بپشکنم؟"},
    {"٦. بنەمای کاری پڕۆفیشناڵ"},
    {"پێش سڕینەوە، هەڵوەشاندنەوە یان دەستکاریکردنی مامەڵەیەکی گرنگ، کاریگەرییەکەی لەسەر کۆگا، باڵانسەکان، جزدانەکان و ڕاپۆرتەکان بپشکنە. ZELTO وەک یەک سیستەمی بەستراو دیزاین کراوە، نەک چەند پەڕەیەکی جیاواز."},
    {"ڕێڕەوی کاری پێشنیارکراوی سیستەم"},
    {"بە ڕێکخستن دەست پێبکە و بە ڕاپۆرت/پشکنین کۆتایی پێبهێنە؛ ئەمە پاکترین ڕێڕەوی کارکردنە لە ZELTO."},
    {"کتێبی کارپێکردنی سیستەم"},
    {"ئەم کتێبە ڕێگە بە کڕیار یان کارمەند دەدات سیستەمەکە تێبگات و بە دروستی دەست پێبکات بێ ڕێنمایی جیاواز."},
};

// Makes codes comparable by ignoring case and outer spaces: " EN " becomes "en". A region suffix
// is kept, so "en-US" becomes "en-us" and does not match "en".
QString normalizedCode(const QString &language)
{
    return language.trimmed().toLower();
}

} // namespace

// Arabic, Persian and English come from the stored fields. Turkish is translated at the moment of
// the call, and any other code, including an empty one, gives the Kurdish text.
QString HandbookText::text(const QString &language) const
{
    const QString code = normalizedCode(language);
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return fa;
    if (code == QLatin1String("en"))
        return en;
    // A text built without a catalogue key, such as a registry label, uses its Kurdish wording as
    // the key for the Turkish translation.
    if (code == QLatin1String("tr"))
        return ZeltoI18n::translateFor(QStringLiteral("tr"), key.isEmpty() ? ku : key);
    return ku;
}

// Adds one rule to HandbookText::text(): a blank Turkish result is replaced by the English text.
// For the other languages a blank field is returned as it is.
QString handbookPick(const HandbookText &text, const QString &language)
{
    const QString chosen = text.text(language);
    // Trimming makes a translation of spaces alone count as missing. The code is normalised again
    // here so that " TR " gets the same fallback as "tr".
    if (normalizedCode(language) == QLatin1String("tr") && chosen.trimmed().isEmpty())
        return text.en;
    return chosen;
}

// For texts that are not in the handbook tables. The key field stays empty, so Turkish is looked
// up by the Kurdish wording.
QString handbookPick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                     const QString &language)
{
    return handbookPick(HandbookText{ku, ar, fa, en}, language);
}

namespace handbook {

// Accepts any number and clamps it to the table: -1 gives index 0, gold, and 9 gives index 5, red.
std::uint32_t toneColor(int tone)
{
    // The max() has to come before the cast. Cast directly, -1 would become a huge unsigned number
    // and clamp to the last colour instead of the first.
    return toneColors.at(std::clamp<std::size_t>(std::size_t(std::max(tone, 0)), 0, toneColors.size() - 1));
}

// Derived from the entries table, so adding a written row there also removes that module from the
// registry supplements, with no second list to maintain.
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

// Builds an entry for a module that has no written row. The registry group becomes the category,
// so the group's English title decides which guide and verification text the entry gets. The
// subtitle serves as the summary.
HandbookEntry definitionToEntry(const AppModuleDefinition &definition)
{
    const AppLocalizedLabel &group = AppModuleRegistry::groupTitle(definition.group);
    // The labels hold four languages and no key, so the key field stays empty and Turkish falls
    // back to a lookup by the Kurdish label.
    const auto label = [](const AppLocalizedLabel &l) { return HandbookText{l.ku, l.ar, l.fa, l.en}; };
    // Filled by position: icon, colour, category, title, summary, usage, connections. The
    // registry's tone is used as a number, so its enumerator order decides the colour taken from
    // toneColors.
    return HandbookEntry{definition.icon,
                         toneColor(int(definition.tone)),
                         label(group),
                         label(definition.title),
                         label(definition.subtitle),
                         supplementUsage.text(),
                         supplementConnections.text()};
}

// Keeps the order of the given definitions and depends on them alone apart from the written keys,
// so it can be called with a list other than the registry's own.
QList<HandbookEntry> registrySupplements(const QList<AppModuleDefinition> &definitions)
{
    QList<HandbookEntry> result;
    for (const AppModuleDefinition &definition : definitions) {
        // Two kinds are left out: keys with the "_retired_" prefix, and keys with a written entry.
        // "wallets" is skipped because the table above describes it.
        if (definition.key.startsWith(QLatin1String("_retired_")) || coveredKeys().contains(definition.key))
            continue;
        result.append(definitionToEntry(definition));
    }
    return result;
}

// Built once and shared. A registry or catalogue change after the first call does not show here,
// while a language switch does, because each text holds its languages side by side.
const QList<HandbookEntry> &modules()
{
    static const QList<HandbookEntry> catalogue = [] {
        QList<HandbookEntry> list;
        for (const EntryRow &row : entries) {
            // Tone and category turn into a colour and a text here. The "sales" row, for instance,
            // takes toneColors[2] and categories[1]. The indexes are not checked, so they rely on
            // the enums and tables having equal length.
            list.append(HandbookEntry{row.icon, toneColors[row.tone], categories[row.category].text(),
                                      row.title.text(), row.summary.text(), row.usage.text(),
                                      row.connections.text()});
        }
        // Supplements are appended after the written entries, so the written handbook order stays
        // in front whatever the registry holds.
        list.append(registrySupplements(AppModuleRegistry::modules()));
        return list;
    }();
    return catalogue;
}

// The reference points into the static guide table, not into the entry, so it stays valid after
// the entry is gone. "Accounting" and "Reporting" share one row.
const HandbookText &categoryGuide(const HandbookEntry &entry)
{
    return chosenFor(guides(), entry.category.en);
}

const HandbookText &categoryVerify(const HandbookEntry &entry)
{
    // Uses the English name whatever language is shown, since the tables are keyed by it.
    // "Control" has no row here and gets the general text, although categoryGuide() has one for
    // it.
    return chosenFor(verifications(), entry.category.en);
}

// Looks up the texts and builds a new list on every call, unlike modules(), so a caller that needs
// it repeatedly should keep the result.
QList<WorkflowStep> workflow()
{
    QList<WorkflowStep> list;
    for (const StepRow &row : steps)
        list.append(WorkflowStep{row.icon, row.color, row.title.text(), row.body.text()});
    return list;
}

// Returns a single chapter, with one paragraph for each row of aboutParagraphs in table order. A
// longer text is made by adding rows there.
QList<BookChapter> bookChapters()
{
    BookChapter about{1, icon::apartment, aboutTitle.text(), {}};
    for (const Literal &paragraph : aboutParagraphs)
        about.paragraphs.append(paragraph.text());
    return {about};
}

// Finds a screen text by its English wording. Each row is resolved as it is scanned, so a call can
// cost one catalogue lookup per row, and the first equal English text wins.
QString phrase(const char *english, const QString &language)
{
    for (const Literal &row : phrases) {
        const HandbookText text = row.text();
        // The match is exact, so a change to the catalogue's English must be repeated in the
        // calling code. A row missing from the catalogue has Kurdish in its English field and is
        // passed over.
        if (text.en == QString::fromUtf8(english))
            return handbookPick(text, language);
    }
    // Without a match the caller's English comes back in every language, so the screen shows
    // readable text instead of a blank.
    return QString::fromUtf8(english);
}

// Picks a family by script: one each for Arabic and Persian, and a shared one for the Latin-script
// codes. Kurdish has no test of its own and is the result for any other code, as in
// HandbookText::text().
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

// Kurdish must match exactly here and is not the fallback for unknown codes: " KU " gives 1.31,
// while an empty code gives 1.16.
double sizeFactor(const QString &language)
{
    return normalizedCode(language) == QLatin1String("ku") ? 1.31 : 1.16;
}

} // namespace handbook
