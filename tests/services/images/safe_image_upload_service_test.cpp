/*
 * Checks which image data URIs the service accepts, how it trims a list of partner logos and what
 * encoding a picked file returns. The test images are a PNG or JPEG signature followed by filler,
 * so type and size can be set freely without a decodable picture. Each text is built from a header
 * and raw bytes, then handed to the service's static functions, and the results are compared with
 * exact values.
 */
#include "services/images/safe_image_upload_service.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpeg("\xff\xd8\xff\xe0", 4);

QString uri(const char *header, const QByteArray &bytes)
{
    return QString::fromLatin1(header) + QLatin1Char(',') + QString::fromLatin1(bytes.toBase64());
}

// The size includes the 8 signature bytes, so it must be at least 8. Changing the fill gives a
// different image of the same size.
QByteArray pngOfSize(qsizetype size, char fill = 'x')
{
    return kPng + QByteArray(size - kPng.size(), fill);
}

} // namespace

TEST(SafeImageUpload, DataUriChecks)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype limit;
        bool safe;
    };
    // The limit applies to decoded bytes, not to the text: 300 bytes become 400 base64 characters
    // and still pass a limit of 300.
    const Case cases[] = {
        {"png", uri("data:image/png;base64", pngOfSize(32)), 1000, true},
        {"jpg header in capitals", uri("DATA:IMAGE/JPG;BASE64", kJpeg + "abcdefgh"), 1000, true},
        {"gif header", uri("data:image/gif;base64", pngOfSize(32)), 1000, false},
        {"charset parameter", uri("data:image/png;charset=utf-8;base64", pngOfSize(32)), 1000, false},
        {"png bytes under jpeg header", uri("data:image/jpeg;base64", pngOfSize(32)), 1000, false},
        {"three bytes", uri("data:image/png;base64", kPng.left(3)), 1000, false},
        {"exactly the limit", uri("data:image/png;base64", pngOfSize(300)), 300, true},
        {"one byte over", uri("data:image/png;base64", pngOfSize(301)), 300, false},
        {"line break", QStringLiteral("data:image/png;base64,iVBO\nRw0KGgo="), 1000, false},
        {"no payload", QStringLiteral("data:image/png;base64,"), 1000, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeImageUploadService::isSafeDataUri(c.text, c.limit), c.safe) << c.name;
}

TEST(SafeImageUpload, PartnerLogosAreCappedDeduplicatedAndSizeLimited)
{
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty << uri("data:image/png;base64", pngOfSize(100 + i));
    EXPECT_EQ(SafeImageUploadService::sanitizePartnerLogos(thirty), thirty.mid(0, 24));

    // The copy with a leading space counts as a duplicate, and the surviving entry is the trimmed
    // text.
    const QString one = uri("data:image/png;base64", pngOfSize(64));
    EXPECT_EQ(SafeImageUploadService::sanitizePartnerLogos({one, QStringLiteral(" ") + one}), QStringList{one});
    EXPECT_TRUE(SafeImageUploadService::sanitizePartnerLogos({uri("data:image/png;base64", pngOfSize(600000))}).isEmpty());

    // Ten logos make 5,200,000 bytes. An eleventh would make 5,720,000 and is dropped, while the
    // 40,000-byte one brings the total to 5,240,000 and still fits.
    QStringList big;
    for (int i = 0; i < 11; ++i)
        big << uri("data:image/png;base64", pngOfSize(520000, char('a' + i)));
    big << uri("data:image/png;base64", pngOfSize(40000));
    const QStringList kept = SafeImageUploadService::sanitizePartnerLogos(big);
    ASSERT_EQ(kept.size(), 11);
    EXPECT_EQ(kept.last(), big.last());
}

TEST(SafeImageUpload, EncodingAPickedFile)
{
    const SafeImageResult png = SafeImageUploadService::encodeFile({QStringLiteral("a.png"), pngOfSize(40)},
                                                                   QStringLiteral("Business logo"), 1000);
    ASSERT_TRUE(png.dataUri.has_value());
    EXPECT_TRUE(png.dataUri->startsWith(QStringLiteral("data:image/png;base64,")));
    EXPECT_EQ(png.bytes, 40);

    // 1,000,000 / 1024 is 976.6, which the message shows as 977 KB; the limit of 921,600 is 900
    // KB.
    const SafeImageResult large = SafeImageUploadService::encodeFile(
        {QStringLiteral("a.png"), pngOfSize(1000000)}, QStringLiteral("Business logo"), 921600);
    EXPECT_FALSE(large.dataUri.has_value());
    ASSERT_TRUE(large.message.has_value());
    EXPECT_TRUE(large.message->contains(QStringLiteral("977 KB"))) << large.message->toStdString();

    EXPECT_FALSE(SafeImageUploadService::encodeFile({QStringLiteral("a.gif"), QByteArray("GIF89a")},
                                                    QStringLiteral("Business logo"), 1000)
                     .dataUri.has_value());
    EXPECT_TRUE(SafeImageUploadService::pickPartnerLogos(0).message.has_value());
}
