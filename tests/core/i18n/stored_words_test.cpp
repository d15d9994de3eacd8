#include "core/i18n/stored_words.h"
#include "core/errors.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_word_groups.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

using ZeltoStoredWords::text;
namespace word = ZeltoStoredWords::word;

const QString kLanguages[] = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                              QStringLiteral("tr")};

bool hasArabicScript(const QString &s)
{
    static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return arabic.match(s).hasMatch();
}

class StoredWords : public ::testing::Test
{
protected:
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

TEST_F(StoredWords, EveryWrittenWordHasItsFiveForms)
{
    ASSERT_FALSE(ZeltoStoredWords::written().isEmpty());
    for (const QString &stored : ZeltoStoredWords::written()) {
        const auto forms = ZeltoStoredWords::forms(stored);
        ASSERT_TRUE(forms.has_value()) << stored.toStdString();
        for (const QString &language : kLanguages)
            EXPECT_FALSE(forms->in(language).trimmed().isEmpty()) << stored.toStdString() << " in " << language.toStdString();
        // Short codes (RMA) are the same everywhere; every other word is written in the script of its page.
        if (forms->en != forms->ku) {
            EXPECT_TRUE(hasArabicScript(forms->ku)) << stored.toStdString();
            EXPECT_TRUE(hasArabicScript(forms->ar)) << stored.toStdString();
            EXPECT_TRUE(hasArabicScript(forms->fa)) << stored.toStdString();
        }
        EXPECT_FALSE(hasArabicScript(forms->en)) << stored.toStdString();
        EXPECT_FALSE(hasArabicScript(forms->tr)) << stored.toStdString();
    }
}

TEST_F(StoredWords, ShowsStoredTextsInTheLanguage)
{
    const struct
    {
        QString stored;
        QString language;
        QString shown;
    } cases[] = {
        {word::salesReceipt, "ar", "مقبوضات المبيعات"},
        {word::customerCollection, "ku", "وەرگرتنی پارە لە کڕیار"},
        {word::cashCustomer, "tr", "Nakit Müşteri"},
        {word::general, "fa", "عمومی"},
        {word::generalKurdish, "en", "General"},
        {QStringLiteral("  Cash Customer "), "ar", "عميل نقدي"},
        // A wallet name with its currency, in either stored form.
        {QStringLiteral("Cash • IQD"), "ku", "کاش • IQD"},
        {QStringLiteral("کاش • IQD"), "en", "Cash • IQD"},
        // A title with a reference and a name: only the stored word moves.
        {QStringLiteral("Supplier payment • Ahmed Co"), "ar", "دفعة للمورد • Ahmed Co"},
        {QStringLiteral("Transfer to Rawa Bank • USD"), "fa", "انتقال به Rawa Bank • USD"},
        // A wallet the program named reads as the wallets list shows it.
        {QStringLiteral("Transfer to Bank • USD"), "fa", "انتقال به بانک • USD"},
        {QStringLiteral("ڕەشکردنەوەی وەسڵ INV-7"), "en", "Invoice voided INV-7"},
        // The tag of an expense note, then the typed note.
        {QStringLiteral("[گشتی • Cash • Cash • IQD] rent for May"), "ar", "[عام • نقدي • نقدي • IQD] rent for May"},
        {QStringLiteral("[General • FIB]"), "tr", "[Genel • FIB]"},
        // Names the user typed stay as typed.
        {QStringLiteral("Cashier Sara"), "ar", "Cashier Sara"},
        {QStringLiteral("Transfer"), "ku", "گواستنەوە"},
        {QStringLiteral("Transfer toBank"), "ar", "Transfer toBank"},
        {QString(), "ar", QString()},
        // A code that is not available counts as Kurdish.
        {word::salesReceipt, "de", "وەرگرتنی پارەی فرۆشتن"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.stored, c.language), c.shown) << c.stored.toStdString() << " in " << c.language.toStdString();
}

// What the ledger, the manager vault and a sales return store in their own words, read on the
// reader's page; a document number, a name and a typed note keep their place.
TEST_F(StoredWords, MemosTitlesAndReasonsTheProgramComposesReadInThePagesLanguage)
{
    const struct
    {
        QString stored;
        QString language;
        QString shown;
    } cases[] = {
        // A journal memo: a lead word before the period's number, then the employee.
        {QStringLiteral("Payroll PAY-2026-000001 • خالد حسن"), "ar", "رواتب PAY-2026-000001 • خالد حسن"},
        {QStringLiteral("Payroll PAY-2026-000001 • Aram"), "tr", "Bordro PAY-2026-000001 • Aram"},
        // Without a number after it the lead word is no lead word: an account's name stays.
        {QStringLiteral("Payroll Payable"), "ar", "Payroll Payable"},
        {QStringLiteral("Payroll for March"), "ar", "Payroll for March"},
        // A stock count's memo: the count's number, the note it was posted with, the product.
        {QStringLiteral("Posted warehouse stock count CNT-2026-000001 • Physical count • زيت دوار الشمس"), "ar",
         "جرد مخزن مُرحَّل CNT-2026-000001 • جرد فعلي • زيت دوار الشمس"},
        {QStringLiteral("Posted warehouse stock count CNT-2026-000001 • كيس ممزق • رز"), "fa",
         "شمارش ثبت‌شده انبار CNT-2026-000001 • كيس ممزق • رز"},
        {QStringLiteral("Opening inventory entered with product • Galaxy A15"), "ku",
         "ستۆکی سەرەتایی لەگەڵ کاڵاکە تۆمارکرا • Galaxy A15"},
        // The vault's transfers name the other wallet after their lead word; its loans are words.
        {QStringLiteral("گواستنەوە بۆ Rawa Bank"), "ar", "تحويل إلى Rawa Bank"},
        {QStringLiteral("وەرگرتن لە صندوقی بەڕێوەبەر"), "ar", "استلام من صندوق المدير"},
        {QStringLiteral("گواستنەوە بۆ بانکی ڕاوا"), "ar", "تحويل إلى بانکی ڕاوا"},
        {word::vaultLoanFromCompany, "ar", "قرض من صندوق الشركة"},
        {word::vaultRepaymentToCompany, "en", "Loan repayment to the company"},
        {word::companyLoan, "fa", "وام شرکت"},
        {word::internalTransfer, "ar", "تحويل داخلي"},
        // A return's reason is stored in Kurdish whatever page chose it.
        {word::returnGoodsBack, "fa", "کالا برگشت داده شد"},
        {word::returnDefect, "ar", "عيب / خلل"},
        {QStringLiteral("INV-2026-000004 • ") + word::returnInvoiceError + QStringLiteral(" • کارتۆن شکاو"), "en",
         "INV-2026-000004 • Error on the invoice • کارتۆن شکاو"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.stored, c.language), c.shown) << c.stored.toStdString() << " in " << c.language.toStdString();
}

TEST_F(StoredWords, FollowsTheActiveLanguageAndDocumentsTheirOwn)
{
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(text(word::purchaseReceipt), QStringLiteral("دفعة الشراء"));
    EXPECT_EQ(ZeltoStoredWords::forDocument(word::purchaseReceipt, QStringLiteral("tr")), QStringLiteral("Alış ödemesi"));
    EXPECT_EQ(ZeltoStoredWords::forDocument(word::purchaseReceipt, {}), QStringLiteral("Purchase receipt"));
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    EXPECT_EQ(text(word::mainWarehouse), QStringLiteral("Ana depo"));
}

TEST_F(StoredWords, AGroupReadsItsOwnWordsThenTheSharedTableOrItsFallback)
{
    // A service ticket "received" is a device taken in; elsewhere the word is money received.
    const ZeltoStoredWords::Group statuses(QStringLiteral("service_status"), word::draft);
    const ZeltoStoredWords::Group open(QStringLiteral("service_status"));
    const struct
    {
        const ZeltoStoredWords::Group &group;
        QString stored;
        QString language;
        QString shown;
    } cases[] = {
        {statuses, word::received, "tr", "Teslim alındı"},
        {statuses, word::awaitingApproval, "ar", "بانتظار الموافقة"},
        // A closed group reads any other word, the empty one included, as its fallback.
        {statuses, word::posted, "en", "Draft"},
        {statuses, QString(), "ku", "ڕەشنووس"},
        {statuses, QStringLiteral("mystery"), "fa", "پیش‌نویس"},
        // An open group reads other words as the shared table has them, and unknown ones as stored.
        {open, word::posted, "en", ZeltoStoredWords::forms(word::posted)->en},
        {open, QStringLiteral("mystery"), "ar", "mystery"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.group.text(c.stored, c.language), c.shown) << c.stored.toStdString() << " in " << c.language.toStdString();
    EXPECT_FALSE(statuses.contains(word::posted));
    EXPECT_TRUE(open.contains(word::posted));
}

// Every word of a group has its five forms; English and Turkish are never left in Arabic script.
TEST_F(StoredWords, EveryGroupWordHasItsFiveForms)
{
    const QList<QStringList> rows = ZeltoCatalogs::readTableRows(QStringLiteral("word_groups"));
    ASSERT_FALSE(rows.isEmpty());
    for (const QStringList &row : rows) {
        ASSERT_EQ(row.size(), 7) << row.join(QLatin1Char('|')).toStdString();
        const QString word = row.at(0) + QLatin1Char('/') + row.at(1);
        for (int i = 2; i < 7; ++i)
            EXPECT_FALSE(row.at(i).trimmed().isEmpty()) << word.toStdString() << " column " << i;
        EXPECT_FALSE(hasArabicScript(row.at(5))) << word.toStdString();
        EXPECT_FALSE(hasArabicScript(row.at(6))) << word.toStdString();
    }
}

TEST_F(StoredWords, GroupsOfTheCentresReadTheirWordsInTurkish)
{
    const struct
    {
        const char *group, *stored, *language, *shown;
    } cases[] = {
        {"service_event", "estimate_sent", "tr", "Fiyat teklifi gönderildi"},
        {"service_event", "estimate_sent", "ar", "أُرسل التسعير"},
        // English shows the warranty word as stored.
        {"service_word", "in_warranty", "en", "in_warranty"},
        {"service_word", "in_warranty", "tr", "Garanti kapsamında"},
        {"tax_word", "filed", "tr", "Beyan edildi"},
        {"tax_word", "filed", "fa", "ارسال‌شده"},
        {"workforce_word", "paid_leave", "tr", "Ücretli izin"},
        {"workforce_word", "payable", "en", "Zuzozuva payable"},
    };
    for (const auto &c : cases) {
        const ZeltoStoredWords::Group group{QString::fromLatin1(c.group)};
        EXPECT_EQ(group.text(QString::fromLatin1(c.stored), QString::fromLatin1(c.language)), QString::fromUtf8(c.shown))
            << c.group << " " << c.stored << " in " << c.language;
    }
}

TEST_F(StoredWords, ServiceMessagesReachTheUserInTheirLanguage)
{
    const StateError error(QStringLiteral("No effective tax rate exists for the selected date and tax code"));
    const struct
    {
        const char *language;
        QString shown;
    } cases[] = {
        {"ku", "بۆ بەروار و کۆدی باجی هەڵبژێردراو هیچ ڕێژەیەکی باجی کارا نییە"},
        {"ar", "لا توجد نسبة ضريبة سارية للتاريخ ورمز الضريبة المحددين"},
        {"tr", "Seçilen tarih ve vergi kodu için geçerli bir vergi oranı yok"},
    };
    for (const auto &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(ZeltoServiceMessages::shownWithoutPrefix(error), c.shown) << c.language;
        EXPECT_EQ(ZeltoServiceMessages::shown(error), c.shown) << c.language;
    }
}

} // namespace

namespace {

// Values the centres, the job card and the payslip show, stored by the program, read on an Arabic
// page in Arabic (and in Turkish on a Turkish one), never in the Kurdish or English they are stored in.
TEST_F(StoredWords, StoredCodesOfTheCentresReadInThePagesLanguage)
{
    const struct
    {
        const char *group; // empty: the shared table
        const char *stored;
        const char *language;
        const char *shown;
    } cases[] = {
        {"", "کێس", "ar", "كيس"},
        {"", "کێس", "tr", "Torba"},
        {"", "بانکی بەڕێوەبەر", "ar", "بنك المدير"},
        {"", "پارەی تایبەت", "ar", "المال الخاص"},
        {"", "صندوقی بەڕێوەبەر", "ar", "صندوق المدير"},
        // "صندوق" is the Kurdish cashbox an owner may name a wallet, never the Arabic unit "box".
        {"", "صندوق", "en", "صندوق"},
        {"", "Internal transfer", "ar", "تحويل داخلي"},
        {"", "Cash Customer", "ar", "عميل نقدي"},
        {"", "EXEMPT", "ar", "معفى"},
        {"erp_status", "confirmed", "ar", "مؤكد"},
        {"erp_status", "fulfilled", "tr", "Karşılandı"},
        {"tax_word", "exempt", "ar", "معفى"},
        {"service_event", "status_changed", "ar", "تغيّرت الحالة"},
        {"service_word", "Primary fault resolved", "ar", "تم حل العطل الرئيسي"},
        {"service_word", "planned", "ar", "مخطط"},
        {"workforce_word", "Payable base salary", "ar", "الراتب الأساسي المستحق"},
        {"workforce_word", "earning", "ar", "استحقاق"},
    };
    for (const auto &c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        const QString language = QString::fromLatin1(c.language);
        const QString shown = *c.group ? ZeltoStoredWords::Group(QString::fromLatin1(c.group)).text(stored, language)
                                       : text(stored, language);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.group << " " << c.stored << " in " << c.language;
    }
}

} // namespace
