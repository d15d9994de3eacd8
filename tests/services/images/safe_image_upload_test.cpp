/*
 * Exercises the whole path of an uploaded image: parsing and checking data URIs, trimming partner
 * logo lists, encoding a picked file, and running the picker with its messages and logging. Fakes
 * stand in for the picked file and the platform picker, so sizes, timeouts and errors can be set
 * directly. The picker fake is installed as the global instance for each fixture test and removed
 * afterwards. The current language is global too, so tests that compare message text first fix it
 * through a scope object.
 */
#include "core/i18n/zelto_i18n.h"
#include "platform/image_picker.h"
#include "services/images/safe_image_upload_service.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QBuffer>
#include <QImage>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using S = SafeImageUploadService;

// The length is passed explicitly so the array holds exactly these 8 bytes, whatever they contain.
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray jpegSignature("\xff\xd8\xff", 3);

// Bytes that start with a signature and are padded to an exact size (varied so that URIs differ).
QByteArray imageBytes(const QByteArray &signature, qint64 size, char fill = 'a')
{
    // The signature counts towards the size: a PNG of 100 bytes is 8 signature bytes and 92 of
    // filler. A size below the signature's length would not be honoured.
    QByteArray bytes = signature;
    bytes.append(QByteArray(size - signature.size(), fill));
    return bytes;
}

// Header and bytes are joined without any check, so a test can pair a header with content that
// contradicts it.
QString uri(const QString &header, const QByteArray &bytes)
{
    return header + QLatin1Char(',') + QString::fromLatin1(bytes.toBase64());
}

QString pngUri(qint64 size, char fill = 'a')
{
    return uri(QStringLiteral("data:image/png;base64"), imageBytes(pngSignature, size, fill));
}

// Unlike the padded signatures, this is a complete image that a decoder can read. The buffer
// writes straight into the byte array, so that array must be declared first and outlive it.
QByteArray realPng()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Switches the global language for the length of a block. The destructor sets "ku" rather than the
// language that was active before, so nesting two scopes would not bring the outer one back.
class LanguageScope
{
public:
    explicit LanguageScope(const char *language) { ZeltoI18n::setLanguage(QString::fromLatin1(language)); }
    ~LanguageScope() { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

TEST(SafeDataUri, HeadersArePngOrJpegWithBase64Only)
{
    const QByteArray jpeg = imageBytes(jpegSignature, 32);
    EXPECT_TRUE(S::isSafeDataUri(uri(QStringLiteral("DATA:IMAGE/JPG;BASE64"), jpeg), 100));
    // The jpg spelling is normalised, so later code sees a single MIME type for JPEG.
    EXPECT_EQ(S::_parseDataUri(uri(QStringLiteral("DATA:IMAGE/JPG;BASE64"), jpeg), 100)->mimeType,
              QStringLiteral("image/jpeg"));
    EXPECT_TRUE(S::isSafeDataUri(uri(QStringLiteral("data:image/jpeg;base64"), jpeg), 100));
    // Whitespace around the whole text is tolerated, unlike whitespace inside the payload, which
    // the next test refuses.
    EXPECT_TRUE(S::isSafeDataUri(QStringLiteral("  ") + pngUri(40) + QStringLiteral("\n"), 100));
    for (const char *header : {"data:image/gif;base64", "data:image/png;charset=utf-8;base64", "data:image/png",
                               "image/png;base64", ""}) {
        EXPECT_FALSE(S::isSafeDataUri(uri(QString::fromLatin1(header), imageBytes(pngSignature, 40)), 100)) << header;
    }
    EXPECT_FALSE(S::isSafeDataUri(QStringLiteral("data:image/png;base64,"), 100));
    EXPECT_FALSE(S::isSafeDataUri(QStringLiteral(",AAAA"), 100));
}

TEST(SafeDataUri, PayloadMustBeStrictBase64)
{
    // 40 bytes encode to 56 characters ending in two pad characters. The variants below damage
    // that payload one way at a time.
    const QString good = pngUri(40);
    const QString payload = good.mid(good.indexOf(QLatin1Char(',')) + 1);
    const QString header = QStringLiteral("data:image/png;base64,");
    // Dropping a character leaves 55, which is not a multiple of four. The space and the asterisk
    // replace a character instead, so the length stays 56 and the character itself must be the
    // reason for refusal. The last variant puts the padding first.
    for (const QString &bad : {payload.left(payload.size() - 1), payload.left(8) + QStringLiteral("\n") + payload.mid(8),
                               payload.left(8) + QStringLiteral(" ") + payload.mid(9),
                               payload.left(8) + QStringLiteral("*") + payload.mid(9), QStringLiteral("=AAA")}) {
        EXPECT_FALSE(S::_parseDataUri(header + bad, 1000)) << bad.toStdString();
        EXPECT_FALSE(S::decodeDataUri(header + bad, 1000)) << bad.toStdString();
    }
    EXPECT_FALSE(S::decodeDataUri(header + QStringLiteral("A==="), 1000)) << "three pad characters";
}

TEST(SafeDataUri, SignatureMustMatchTheDeclaredType)
{
    // The bytes carry a valid PNG signature and fit the limit, so the mismatch with the declared
    // type is what gets them refused.
    const QString pngAsJpeg = uri(QStringLiteral("data:image/jpeg;base64"), imageBytes(pngSignature, 40));
    EXPECT_FALSE(S::isSafeDataUri(pngAsJpeg, 100));
    EXPECT_FALSE(S::decodeDataUri(pngAsJpeg, 100));
    EXPECT_FALSE(S::isSafeDataUri(uri(QStringLiteral("data:image/png;base64"), QByteArray("GIF89a-----")), 100));
    // Four characters without padding decode to three bytes. Parsing accepts them because it looks
    // at form and size; the signature is compared in a later step, which is where this text fails.
    const QString tiny = QStringLiteral("data:image/png;base64,iVBO");
    ASSERT_TRUE(S::_parseDataUri(tiny, 100));
    EXPECT_EQ(S::_parseDataUri(tiny, 100)->byteCount, 3);
    EXPECT_FALSE(S::isSafeDataUri(tiny, 100)) << "three bytes cannot carry the PNG signature";
}

TEST(SafeDataUri, ByteLimitIsExact)
{
    // 100, 101 and 102 bytes all encode to 136 characters, with two, one and no pad characters.
    // The exact count therefore has to come from the padding: 136 / 4 * 3 = 102, less the pads.
    for (qint64 size : {100, 101, 102}) {
        const QString text = pngUri(size);
        EXPECT_EQ(S::_parseDataUri(text, 1000)->byteCount, size) << "padding " << size;
        EXPECT_TRUE(S::isSafeDataUri(text, size));
        EXPECT_FALSE(S::isSafeDataUri(text, size - 1));
        ASSERT_TRUE(S::decodeDataUri(text, size));
        EXPECT_EQ(S::decodeDataUri(text, size)->size(), size);
        EXPECT_FALSE(S::decodeDataUri(text, size - 1));
    }
    // The same exactness is checked at the real stored limit, where one byte more is refused.
    const QString logo = pngUri(S::mainLogoStoredBytes);
    EXPECT_TRUE(S::isSafeDataUri(logo, S::mainLogoStoredBytes));
    EXPECT_FALSE(S::isSafeDataUri(pngUri(S::mainLogoStoredBytes + 1), S::mainLogoStoredBytes));
}

TEST(SanitizePartnerLogos, KeepsAtMostTwentyFourDistinctSafeLogos)
{
    // Every entry has its own size, so none is a duplicate and the cap of 24 alone decides. The
    // first ones are kept, in their order.
    QStringList thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append(pngUri(64 + i));
    const QStringList kept = S::sanitizePartnerLogos(thirty);
    ASSERT_EQ(kept.size(), 24);
    EXPECT_EQ(kept, thirty.mid(0, 24));

    const QString logo = pngUri(64);
    // Trimming comes before the comparison, so the spaced copy is a duplicate. Unusable and null
    // strings are skipped without spoiling the rest of the list.
    EXPECT_EQ(S::sanitizePartnerLogos({logo, QStringLiteral(" ") + logo, QStringLiteral("1"), QString()}),
              QStringList{logo});
    EXPECT_TRUE(S::sanitizePartnerLogos({pngUri(600000)}).isEmpty());
}

TEST(SanitizePartnerLogos, TotalLimitLetsASmallerLaterLogoIn)
{
    QStringList logos;
    // The fill letter differs per logo; with equal contents they would collapse into one and the
    // total would not be reached.
    for (int i = 0; i < 11; ++i)
        logos.append(pngUri(520000, char('a' + i)));
    const QString small = pngUri(40000);
    logos.append(small);
    const QStringList kept = S::sanitizePartnerLogos(logos);
    ASSERT_EQ(kept.size(), 11);
    // The eleventh logo is skipped, not treated as the end of the list, so the small one after it
    // still gets its turn.
    EXPECT_EQ(kept.mid(0, 10), logos.mid(0, 10));
    EXPECT_EQ(kept.last(), small);
}

// A picked file with a size and content of its own; reading can time out or fail.
class FakeImage : public PickedImage
{
public:
    // A negative reported size means the real length of the bytes. Any other value lets a test
    // claim a size without allocating it.
    FakeImage(QByteArray bytes, qint64 reportedSize = -1) : m_bytes(std::move(bytes)), m_size(reportedSize) { }
    QString name() const override { return QStringLiteral("fake.png"); }
    qint64 length(std::chrono::milliseconds) override { return m_size >= 0 ? m_size : m_bytes.size(); }
    QByteArray readAll(std::chrono::milliseconds) override
    {
        // Counted before either exception, so failed attempts are included. With both flags set,
        // the timeout wins.
        ++reads;
        if (timeout)
            throw PickedImageTimeout();
        if (fail)
            throw std::runtime_error("disk error");
        return m_bytes;
    }
    bool timeout = false;
    bool fail = false;
    int reads = 0;

private:
    QByteArray m_bytes;
    qint64 m_size;
};

TEST(EncodeFile, TurnsAGenuineImageIntoADataUri)
{
    const QByteArray png = realPng();
    FakeImage file(png);
    const SafeImageResult result = S::encodeFile(file, QStringLiteral("Business logo"), S::mainLogoPickBytes);
    ASSERT_TRUE(result.dataUri);
    // The bytes are encoded exactly as they were picked, with no recompression at this stage.
    EXPECT_EQ(*result.dataUri, QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    EXPECT_EQ(result.bytes, png.size());
    EXPECT_TRUE(S::isSafeDataUri(*result.dataUri, S::mainLogoStoredBytes));
}

TEST(EncodeFile, FailuresGiveTheirMessages)
{
    LanguageScope english("en");
    // Braces are needed here: with parentheses the line would declare a function instead of an
    // object.
    FakeImage empty{QByteArray()};
    EXPECT_EQ(S::encodeFile(empty, QStringLiteral("Business logo"), 100).message,
              QStringLiteral("Business logo is an empty file."));

    // The claimed 13,000,000 bytes exceed the limit while the content is empty. Getting the size
    // message rather than the empty-file one shows that the reported length is what counts.
    FakeImage huge(QByteArray(), 13000000);
    EXPECT_EQ(S::encodeFile(huge, QStringLiteral("Business logo"), S::pickedFileMaxBytes).message,
              QStringLiteral("Business logo is too large; choose a smaller image."));
    EXPECT_EQ(huge.reads, 0) << "refused without being read";

    // This file is small enough to be read but over the limit for the logo, so it gets the other
    // size message, with 1,000,000 / 1024 rounded to 977 KB.
    FakeImage big(imageBytes(pngSignature, 1000000));
    EXPECT_EQ(S::encodeFile(big, QStringLiteral("Business logo"), S::mainLogoPickBytes).message,
              QStringLiteral("Business logo is still too large after compression (977 KB). Use a smaller JPG or PNG image."));

    // At 12 bytes it fits the limit of 100, so the signature is the reason for refusal.
    FakeImage gif(QByteArray("GIF89a------"));
    EXPECT_EQ(S::encodeFile(gif, QStringLiteral("Partner logo 3"), 100).message,
              QStringLiteral("Partner logo 3 must be a genuine JPG or PNG image."));

    FakeImage slow(realPng());
    slow.timeout = true;
    EXPECT_EQ(S::encodeFile(slow, QStringLiteral("Supplier receipt"), 100000).message,
              QStringLiteral("Reading Supplier receipt took too long. Please try again."));

    // A general read error gets its own wording, apart from the timeout, and its text "disk error"
    // is not shown to the person.
    FakeImage broken(realPng());
    broken.fail = true;
    EXPECT_EQ(S::encodeFile(broken, QStringLiteral("Product image"), 100000).message,
              QStringLiteral("Product image could not be prepared. Please choose another image."));
}

TEST(EncodeFile, LabelsAndMessagesFollowTheLanguage)
{
    FakeImage empty{QByteArray()};
    {
        LanguageScope kurdish("ku");
        EXPECT_EQ(S::encodeFile(empty, QStringLiteral("Business logo"), 100).message,
                  QStringLiteral("لۆگۆی کاروبار پەڕگەیەکی بەتاڵە."));
        // The English label acts as the key: the words are translated and the number is carried
        // over.
        EXPECT_EQ(S::_localizedLabel(QStringLiteral("Partner logo 12")), QStringLiteral("لۆگۆی هاوبەش 12"));
    }
    {
        LanguageScope arabic("ar");
        EXPECT_EQ(S::encodeFile(empty, QStringLiteral("Supplier receipt"), 100).message,
                  QStringLiteral("صورة وصل المورد ملف فارغ."));
    }
    {
        LanguageScope persian("fa");
        EXPECT_EQ(S::_localizedLabel(QStringLiteral("Business logo")), QStringLiteral("لوگوی کسبوکار"));
        // Without a number after it, the text does not match the partner logo pattern and comes
        // back unchanged.
        EXPECT_EQ(S::_localizedLabel(QStringLiteral("Partner logo x")), QStringLiteral("Partner logo x"));
    }
    {
        // Turkish has forms of its own rather than the English ones.
        LanguageScope turkish("tr");
        EXPECT_EQ(S::encodeFile(empty, QStringLiteral("Business logo"), 100).message,
                  QStringLiteral("İşletme logosu boş bir dosya."));
        EXPECT_EQ(S::_localizedLabel(QStringLiteral("Partner logo 3")), QStringLiteral("Ortak logosu 3"));
    }
}

// A picker that hands out prepared images, or fails.
class FakePicker : public ImagePicker
{
public:
    std::unique_ptr<PickedImage> pickImage(const Request &request) override
    {
        // The request is recorded before an error or an empty result, so a test can inspect the
        // settings even when nothing was picked.
        last = request;
        ++calls;
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        // A null result is how a cancelled pick is reported.
        if (images.isEmpty())
            return nullptr;
        // Each single pick uses up one prepared image, whereas the multiple pick below copies the
        // list and leaves it in place.
        return std::make_unique<MemoryPickedImage>(QStringLiteral("a.png"), images.takeFirst());
    }
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &request) override
    {
        last = request;
        ++calls;
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        std::vector<std::unique_ptr<PickedImage>> list;
        for (const QByteArray &bytes : images)
            list.push_back(std::make_unique<MemoryPickedImage>(QStringLiteral("p.png"), bytes));
        return list;
    }
    QList<QByteArray> images;
    QString error;
    Request last;
    int calls = 0;
};

// Installs the fake for each test. The global instance points at a member of the fixture, so it
// must be reset in TearDown, before that member is destroyed. The language scope is a member as
// well and lasts as long as the fixture.
class PickerTest : public ::testing::Test
{
protected:
    void SetUp() override { ImagePicker::setInstance(&picker); }
    void TearDown() override { ImagePicker::setInstance(nullptr); }
    FakePicker picker;
    LanguageScope english{"en"};
};

TEST_F(PickerTest, SinglePicksUseTheirSettings)
{
    // No image is prepared, so the pick counts as cancelled, yet the request has been recorded and
    // its settings can be checked.
    EXPECT_TRUE(S::pickMainLogo().cancelled);
    EXPECT_EQ(picker.last.quality, 82);
    EXPECT_EQ(picker.last.maxWidth, 900);
    EXPECT_EQ(picker.last.maxHeight, 900);
    EXPECT_FALSE(picker.last.requestFullMetadata);

    picker.images = {realPng()};
    const SafeImageResult receipt = S::pickPurchaseReceipt(true);
    EXPECT_TRUE(receipt.dataUri);
    EXPECT_EQ(picker.last.source, ImagePicker::Source::camera);
    EXPECT_EQ(picker.last.quality, 84);
    EXPECT_EQ(picker.last.maxWidth, 2200);
    EXPECT_EQ(picker.last.maxHeight, 3000);
}

TEST_F(PickerTest, PickerFailuresBecomeFriendlyMessages)
{
    // The text of the error decides the message: this one leads to the permission advice, while an
    // unrelated failure gets the general wording.
    picker.error = QStringLiteral("Photo access DENIED by user");
    EXPECT_EQ(S::pickMainLogo().message,
              QStringLiteral("Camera or photo permission was denied. Allow access in device Settings, then try again."));
    picker.error = QStringLiteral("channel broke");
    EXPECT_EQ(S::pickPartnerLogos(3).message,
              QStringLiteral("Image selection did not complete. The app remains stable; try again with a JPG or PNG file."));
}

TEST_F(PickerTest, FailuresAreLoggedWithTheErrorAndTheCalls)
{
    struct Case {
        const char *what;
        std::function<void(FakePicker &)> run;
        QString markedLine;
    };
    // The first two cases fail inside the picker, the third inside the encoder. The picker passed
    // to each case is the installed instance, so setting its error affects the service call that
    // follows.
    const std::vector<Case> cases = {
        {"single pick", [](FakePicker &p) { p.error = QStringLiteral("channel broke"); S::pickMainLogo(); },
         QStringLiteral("Image picker failed: channel broke")},
        {"partner pick", [](FakePicker &p) { p.error = QStringLiteral("channel broke"); S::pickPartnerLogos(3); },
         QStringLiteral("Partner image picker failed: channel broke")},
        {"encoding",
         [](FakePicker &) {
             FakeImage broken(realPng());
             broken.fail = true;
             S::encodeFile(broken, QStringLiteral("Product image"), 100000);
         },
         QStringLiteral("Safe image encode failed for fake.png: disk error")},
    };
    for (const Case &c : cases) {
        // Earlier cases leave their error set on the shared picker, so it is cleared before each
        // run.
        picker.error.clear();
        LogCapture log;
        c.run(picker);
        // These are assertions that stop the test, because the lines below index into the message
        // and its parts.
        ASSERT_EQ(log.messages().size(), 1) << c.what;
        const QStringList lines = log.messages().constFirst().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2) << c.what;
        EXPECT_EQ(lines[0], c.markedLine) << c.what;
        // The calls follow, from where the failure was met: inside the service's library.
        EXPECT_TRUE(lines[1].startsWith(QLatin1String("#0 "))) << c.what;
        EXPECT_TRUE(lines[1].contains(QLatin1String("libzelto_core"))) << c.what << log.text().toStdString();
    }

    // A read that runs out of time is the person's to retry, not a fault: nothing is logged.
    FakeImage slow(realPng());
    slow.timeout = true;
    LogCapture log;
    S::encodeFile(slow, QStringLiteral("Supplier receipt"), 100000);
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST_F(PickerTest, PartnerPickWithoutSlotsDoesNotOpenThePicker)
{
    // Zero free slots is answered with a message, not as a cancellation, and the call count shows
    // that the picker stayed closed.
    const SafeImageBatchResult result = S::pickPartnerLogos(0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.dataUris.isEmpty());
    EXPECT_EQ(result.message, QStringLiteral("The logo count or safe storage limit has been reached."));
    EXPECT_EQ(picker.calls, 0);
    EXPECT_TRUE(S::pickPartnerLogos(5).cancelled) << "nothing picked";
    EXPECT_EQ(picker.last.quality, 74);
    EXPECT_EQ(picker.last.maxWidth, 720);
    EXPECT_EQ(picker.last.maxHeight, 420);
}

TEST_F(PickerTest, PartnerPickKeepsTwelveAndCountsTheRest)
{
    // Fifteen distinct images and 24 free slots: the cap of twelve per pick is what cuts the
    // batch, and the other three are reported as not added.
    for (int i = 0; i < 15; ++i)
        picker.images.append(imageBytes(pngSignature, 100 + i));
    QList<std::pair<int, int>> progress;
    const SafeImageBatchResult result = S::pickPartnerLogos(24, [&](int done, int total) { progress.append({done, total}); });
    EXPECT_EQ(result.dataUris.size(), 12);
    EXPECT_EQ(result.message, QStringLiteral("3 images were not added."));
    // One call before any work and one after each image give 1 + 12 = 13. The total is the capped
    // 12, not the 15 that were picked.
    ASSERT_EQ(progress.size(), 13);
    EXPECT_EQ(progress.first(), std::make_pair(0, 12));
    EXPECT_EQ(progress.last(), std::make_pair(12, 12));
}

TEST_F(PickerTest, PartnerPickCollectsTwoReasons)
{
    // All five fail the signature check. The message counts every failure but quotes only the
    // first two reasons, with logo numbers starting at 1.
    for (int i = 0; i < 5; ++i)
        picker.images.append(QByteArray("not an image ") + QByteArray::number(i));
    const SafeImageBatchResult result = S::pickPartnerLogos(24);
    EXPECT_TRUE(result.dataUris.isEmpty());
    EXPECT_EQ(result.message, QStringLiteral("5 images were not added. Partner logo 1 must be a genuine JPG or PNG "
                                             "image. Partner logo 2 must be a genuine JPG or PNG image."));
}

TEST(ImagePickerPrepare, ScalesDownToTheLimits)
{
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    ImagePicker::Request request;
    request.maxWidth = 200;
    request.maxHeight = 200;
    request.quality = 80;
    const QImage prepared = QImage::fromData(ImagePicker::prepareImage(jpeg, request));
    // The width needs a factor of 200 / 1000 = 0.2, and applying it to both sides keeps the
    // proportions: 500 becomes 100, not 200.
    EXPECT_EQ(prepared.size(), QSize(200, 100));
    // Bytes that cannot be decoded as an image are returned unchanged instead of causing an error.
    EXPECT_EQ(ImagePicker::prepareImage("plain text", request), QByteArray("plain text"));
}

} // namespace
