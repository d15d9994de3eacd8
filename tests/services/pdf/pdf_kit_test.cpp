/*
 * Pins down which wording a printed label gets in each language and which inline images are
 * accepted. The label tests give kit::pick literals in the order Kurdish, Arabic, Persian,
 * English, Turkish and check its choice. The image test encodes a tiny picture in memory, wraps it
 * in data URIs with true and false claims, and checks whether PdfService::_dataUriLogo returns a
 * value, not what the value holds.
 */
#include "core/i18n/zelto_i18n.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_service.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace pdf;

// A document label without a Turkish literal: the Turkish pack's text when it is wholly Turkish,
// else the English literal. A word-by-word fill that leaves Kurdish words in it is never printed.
TEST(PdfKitPick, TurkishWithoutLiteralNeverPrintsArabicScript)
{
    // The fifth literal, Turkish, is left empty in each row, which forces pick to find a text
    // elsewhere. The last row is a label made up to be unknown.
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
        // Either the pack's Turkish or the English literal passes here; the test fixes the script
        // of the result, not its wording.
        EXPECT_FALSE(ZeltoI18n::containsArabicScript(turkish)) << label.en.toStdString() << " -> " << turkish.toStdString();
    }
}

TEST(PdfKitPick, EachLanguageTakesItsOwnLiteral)
{
    // All five texts differ, so a mix-up between two languages cannot pass unnoticed.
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

// Partner logos and return-line photos take a safe image data URI only: a PNG or JPEG header and
// bytes of the declared kind, whole base64, within 1,126,400 bytes.
TEST(PdfDataUriLogo, TakesOnlyASafeImageDataUri)
{
    // Gives the base64 of a real encoded image without the URI prefix, so each case can pair it
    // with a media type of its choice. The fill is needed because a new QImage has undefined
    // pixels. The buffer writes into bytes, which is declared first and so outlives it.
    const auto encoded = [](const char *format) {
        QImage pixel(3, 3, QImage::Format_RGB32);
        pixel.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        pixel.save(&buffer, format);
        return QString::fromLatin1(bytes.toBase64());
    };
    const QString png = encoded("PNG");
    const QString jpeg = encoded("JPEG");
    // The newline case breaks the base64 after eight characters, two whole groups, so only the
    // line break is wrong. The oversized case has 1126400 / 3 * 4 + 8 = 1,501,872 characters, a
    // multiple of four, which decode to 1,126,404 bytes: four over the limit.
    const struct {
        QString uri;
        bool taken;
    } cases[] = {
        {QStringLiteral("data:image/png;base64,") + png, true},
        {QStringLiteral("data:image/jpeg;base64,") + jpeg, true},
        {QStringLiteral("data:image/jpg;base64,") + jpeg, true},
        {QStringLiteral("data:image/jpeg;base64,") + png, false}, // a PNG said to be a JPEG
        {QStringLiteral("data:image/png;base64,") + jpeg, false},
        {QStringLiteral("data:image/png;base64,") + png.left(8) + QStringLiteral("\n") + png.mid(8), false},
        {QStringLiteral("data:image/gif;base64,") + png, false},
        {QStringLiteral("data:image/png;base64,") + QString(1126400 / 3 * 4 + 8, QLatin1Char('A')), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        // Forty characters show the media type and the start of the data; the oversized URI would
        // flood the log if printed whole.
        SCOPED_TRACE(c.uri.left(40).toStdString());
        EXPECT_EQ(PdfService::_dataUriLogo(c.uri).has_value(), c.taken);
    }
}
