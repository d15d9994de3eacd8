#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// Words that several screens write the same way in Kurdish: each key has one set of forms, and a
// screen that means something narrower asks for its bracketed key, which still reads the same in
// Kurdish.
class CatalogueSensesTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

struct SenseCase
{
    const char *language;
    const char *key;
    const char *expected;
    const char *where;
};

TEST_F(CatalogueSensesTest, EachKeyShowsTheFormOfItsOwnSense)
{
    const SenseCase cases[] = {
        // One Turkish name for the control centres: the page title, its unlock button, the ERP
        // and workforce centres and the handbook.
        {"tr", "ناوەندی کۆنترۆڵ", "Kontrol Merkezi", "control centre title"},
        {"tr", "کردنەوەی ناوەندی کۆنترۆڵ", "Kontrol Merkezinin kilidini aç", "control centre unlock button"},
        {"tr", "ناوەندی پلاندانی سەرچاوەکان", "ERP Kontrol Merkezi", "ERP centre in the sidebar"},
        {"tr", "ناوەندی کۆنترۆڵی کارمەندان و سامانەکان", "İşgücü ve Varlık Kontrol Merkezi", "handbook"},
        // The backup centre has one Turkish name short enough for its sidebar tile.
        {"tr", "ناوەندی پاشەکەوت و هاوکاتکردن", "Yedekleme ve Senkron", "backup centre in the sidebar"},
        {"tr", "Backup & Sync Center", "Yedekleme ve Senkron", "dashboard"},
        // Stock: the invoice audit, the dashboard and the reports, no longer the setup hero's capitals.
        {"en", "کۆگا", "Inventory", "stock"},
        {"tr", "کۆگا", "Stok", "stock"},
        {"en", "کۆگا [warehouse]", "Warehouse", "ERP and after-sales warehouse pickers"},
        {"ku", "کۆگا [warehouse]", "کۆگا", "ERP and after-sales warehouse pickers"},
        // Cashbox: the wallet picker; the wallets list counts "N cashboxes".
        {"en", "صندوق", "Cashbox", "wallet picker"},
        {"ar", "صندوق", "الصندوق", "wallet picker"},
        {"tr", "صندوق", "Kasa", "wallet picker"},
        {"en", "صندوق [cashboxes]", "cashboxes", "wallets list count"},
        {"ku", "صندوق [cashboxes]", "صندوق", "wallets list count"},
        // Movements: the wallet report metric; the wallet card counts "N movements".
        {"en", "مامەڵە", "Movements", "wallet report"},
        {"en", "مامەڵە [movements]", "movements", "wallet card count"},
        {"tr", "مامەڵە [movements]", "işlem", "wallet card count"},
        {"ku", "مامەڵە [movements]", "مامەڵە", "wallet card count"},
        // Remaining amount: invoices, sale strip, sold sales and reports read alike.
        {"en", "ماوە", "Remaining", "invoice badge, sold sale"},
        {"ar", "ماوە", "المتبقي", "invoice badge, sold sale"},
        {"fa", "ماوە", "مانده", "invoice badge, sold sale"},
        {"en", "ماوە:", "Remaining:", "payments and sold sales"},
        {"en", "پارەی وەرگیراو", "Amount received", "sale, invoices, dashboard"},
        // Returns in the reports.
        {"en", "گەڕاندنەوە", "Returns", "sales report"},
        // Deleting a product from the catalogue; removing a line from an invoice.
        {"en", "سڕینەوەی کاڵا", "Remove product", "product editor"},
        {"en", "سڕینەوەی کاڵا [remove item]", "Remove item", "invoice line"},
        {"ar", "سڕینەوەی کاڵا [remove item]", "حذف المادة", "invoice line"},
        // Voiding a document; declining the serial repair on the sale screen.
        {"en", "هەڵوەشاندنەوە", "Void", "supplier returns, ERP bills"},
        {"en", "هەڵوەشاندنەوە [cancel]", "Cancel", "sale serial repair prompt"},
        {"ku", "هەڵوەشاندنەوە [cancel]", "هەڵوەشاندنەوە", "sale serial repair prompt"},
        // Unit names in the product editor.
        {"en", "مەتر", "Metre", "product unit picker"},
        {"tr", "کارتۆن", "Koli", "product unit picker"},
        // Turkish: the dashboard's money-out caption, the tax profile line, the customer search.
        {"tr", "OUT", "ÇIKIŞ", "dashboard"},
        {"tr", "باج لەناو نرخدایە", "Vergi dahil", "tax profiles"},
        {"tr", "باج لە دەرەوەی نرخە", "Vergi hariç", "tax profiles"},
        {"tr", "گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل", "Müşteri adı veya cep telefonu ile ara", "customers"},
        {"tr", "بەردەوامبوون", "Devam et", "continue buttons"},
        // An amount of money; a quantity of goods (ERP lines, the credit note, the document columns).
        {"tr", "بڕ", "Tutar", "wallets, expenses, payroll"},
        {"en", "بڕ [quantity]", "Quantity", "ERP lines, credit note"},
        {"tr", "بڕ [quantity]", "Miktar", "ERP lines, credit note, receipts"},
        {"ku", "بڕ [quantity]", "بڕ", "ERP lines, credit note"},
        // The job card's job type and opening time against employment type and collecting a payment.
        {"tr", "جۆری کار", "İstihdam türü", "workforce"},
        {"tr", "جۆری کار [job type]", "İş türü", "job card"},
        {"tr", "وەرگرتن", "Tahsil et", "customer payments"},
        {"tr", "وەرگرتن [opened]", "Açılış", "job card"},
        {"ku", "وەرگرتن [opened]", "وەرگرتن", "job card"},
        // The purchase total and balance: not the payslip's gross pay, not a due date.
        {"tr", "کۆی گشتی", "Genel Toplam", "purchase receipt, sale"},
        {"tr", "ماوە / قەرز", "Kalan borç", "purchase receipt"},
        // Debt in a sentence; the manager centre's loan and payables captions keep their capitals.
        {"en", "قەرز", "Debt", "sentences"},
        {"tr", "قەرز", "Borç", "sentences"},
        {"tr", "قەرزی فرۆشیار", "Tedarikçi borcu", "sentences"},
        {"en", "قەرزی فرۆشیار [a/p]", "A/P", "manager control centre"},
        // Plain words read plainly; the setup rail's tiles keep their capitals under keys of their own.
        {"en", "حسابداری", "Accounting", "sentences"},
        {"tr", "حسابداری", "Muhasebe", "sentences"},
        {"en", "حسابداری [accounting rail]", "ACCOUNTING", "setup rail"},
        {"tr", "حسابداری [accounting rail]", "MUHASEBE", "setup rail"},
        {"ku", "حسابداری [accounting rail]", "حسابداری", "setup rail"},
        {"en", "Backup", "Backup", "sentences"},
        {"tr", "Backup", "Yedekleme", "sentences"},
        {"ku", "Backup", "کۆپیی یەدەگ", "sentences"},
        {"tr", "کۆپیی یەدەگ", "Yedekleme", "Kurdish text found through its English key"},
        {"en", "Backup [backup rail]", "BACKUP", "setup rail"},
        {"tr", "Backup [backup rail]", "YEDEKLEME", "setup rail"},
        {"fa", "Backup [backup rail]", "پشتیبان", "setup rail"},
        // Persian texts given whole stand as given, their words joined without a non-joiner.
        {"fa", "پێشنیاری نرخ", "پیشفاکتور", "estimates"},
        {"fa", "پارەدان بە فرۆشیار", "پرداخت به تأمینکننده", "supplier payment"},
        {"fa", "عقد و ڕێککەوتن", "قراردادها و توافقنامهها", "contracts"},
    };
    for (const SenseCase &c : cases) {
        EXPECT_EQ(ZeltoI18n::translateFor(QString::fromUtf8(c.language), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected))
            << c.language << " " << c.key << " (" << c.where << ")";
    }
}

TEST_F(CatalogueSensesTest, TheCompiledTurkishPackAgreesWithTheCatalogue)
{
    const QString search = QStringLiteral("گەڕان بە ناوی کڕیار یان ژمارەی مۆبایل");
    EXPECT_EQ(ZeltoLanguagePackRegistry::translate(QStringLiteral("tr"), search),
              std::optional<QString>(QStringLiteral("Müşteri adı veya cep telefonu ile ara")));
    EXPECT_EQ(ZeltoI18n::pick(search, QString(), QString(), QStringLiteral("Search"), {}, QStringLiteral("tr")),
              QStringLiteral("Müşteri adı veya cep telefonu ile ara"));
}

TEST_F(CatalogueSensesTest, StoredUnitLabelsKeepTheirShortForms)
{
    // A unit stored on a product reads short after a quantity, while the editor shows its full name.
    EXPECT_EQ(ZeltoStoredWords::text(QStringLiteral("مەتر"), QStringLiteral("en")), QStringLiteral("m"));
    EXPECT_EQ(ZeltoStoredWords::text(QStringLiteral("لیتر"), QStringLiteral("en")), QStringLiteral("L"));
    EXPECT_EQ(ZeltoStoredWords::text(QStringLiteral("کارتۆن"), QStringLiteral("ar")), QStringLiteral("كرتونة"));
    EXPECT_EQ(ZeltoI18n::translateFor(QStringLiteral("en"), QStringLiteral("لیتر")), QStringLiteral("Litre"));
}

} // namespace
