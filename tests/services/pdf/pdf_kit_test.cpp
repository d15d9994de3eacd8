#include "core/i18n/zelto_i18n.h"
#include "services/pdf/pdf_kit.h"

#include <gtest/gtest.h>

using namespace pdf;

// A document label without a Turkish literal: the Turkish pack's text when it is wholly Turkish,
// else the English literal. A word-by-word fill that leaves Kurdish words in it is never printed.
TEST(PdfKitPick, TurkishWithoutLiteralNeverPrintsArabicScript)
{
    const kit::Literals labels[] = {
        {QStringLiteral("پارەی گەڕاوە بۆ صندوق"), QStringLiteral("المبلغ المسترد للصندوق"), QStringLiteral("وجه برگشتی به صندوق"),
         QStringLiteral("Cash refund"), {}},
        {QStringLiteral("بەهای هاوتا"), QStringLiteral("القيمة المرجعية"), QStringLiteral("ارزش مرجع"),
         QStringLiteral("Reference value"), {}},
        {QStringLiteral("کەمکردنەوەی قەرز"), QStringLiteral("تخفيض المستحق"), QStringLiteral("کاهش بدهی"),
         QStringLiteral("Payable credit"), {}},
        {QStringLiteral("نرخی ميژوویی"), QStringLiteral("سعر الصرف التاريخي"), QStringLiteral("نرخ تاریخی"),
         QStringLiteral("Historical rate"), {}},
        {QStringLiteral("کارتی کاری خزمەتگوزاری"), QStringLiteral("بطاقة عمل الخدمة"), QStringLiteral("کارت کار خدمات"),
         QStringLiteral("SERVICE JOB CARD"), {}},
        {QStringLiteral("وەرگرتن و پشکنین"), QStringLiteral("الاستلام والتشخيص"), QStringLiteral("پذیرش و عیبیابی"),
         QStringLiteral("Intake & diagnosis"), {}},
        {QStringLiteral("هۆکاری هەڵوەشاندنەوە"), QStringLiteral("سبب الإلغاء"), QStringLiteral("دلیل ابطال"),
         QStringLiteral("Void reason"), {}},
        {QStringLiteral("ژمارەی پسوولەی زۆر درێژی نەناسراو"), QStringLiteral("-"), QStringLiteral("-"),
         QStringLiteral("Unknown long receipt number"), {}},
    };
    for (const kit::Literals &label : labels) {
        const QString turkish = kit::pick(label, InvoiceLanguage::turkish);
        EXPECT_FALSE(turkish.isEmpty()) << label.en.toStdString();
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(turkish)) << label.en.toStdString() << " -> " << turkish.toStdString();
    }
}

TEST(PdfKitPick, EachLanguageTakesItsOwnLiteral)
{
    const kit::Literals label{QStringLiteral("بڕ"), QStringLiteral("الكمية"), QStringLiteral("تعداد"), QStringLiteral("Qty"),
                              QStringLiteral("Miktar")};
    EXPECT_EQ(kit::pick(label, InvoiceLanguage::kurdish), label.ku);
    EXPECT_EQ(kit::pick(label, InvoiceLanguage::arabic), label.ar);
    EXPECT_EQ(kit::pick(label, InvoiceLanguage::persian), label.fa);
    EXPECT_EQ(kit::pick(label, InvoiceLanguage::english), label.en);
    EXPECT_EQ(kit::pick(label, InvoiceLanguage::turkish), QStringLiteral("Miktar"));
    // A Turkish document that prints English by rule keeps its English literal.
    const kit::Literals english{QStringLiteral("وەسل"), QStringLiteral("فاتورة"), QStringLiteral("فاکتور"),
                                QStringLiteral("INVOICE"), QStringLiteral("INVOICE")};
    EXPECT_EQ(kit::pick(english, InvoiceLanguage::turkish), QStringLiteral("INVOICE"));
}
