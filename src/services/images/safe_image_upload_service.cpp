/*
 * Lets the user pick images, tests them against byte limits and their leading signature, and packs
 * them into base64 data URIs; it also checks such URIs again when they come back as text. The
 * pickers hand each chosen file to encodeFile, which answers with a URI or a translated message,
 * so a failing file does not stop the rest of a batch. In the other direction isSafeDataUri and
 * decodeDataUri both begin with _parseDataUri, then compare the declared type with the signature
 * in the bytes. No results are kept between calls.
 */
#include "services/images/safe_image_upload_service.h"

#include "core/i18n/zelto_i18n.h"
#include "core/stack_trace.h"
#include "platform/image_picker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>
#include <QSet>

namespace {

constexpr std::chrono::milliseconds readTimeout{SafeImageUploadService::readTimeoutMs};

// Allows the standard base64 alphabet and at most two closing equals signs; the URL variant with
// minus and underscore does not match. Length is not judged here, so _parseDataUri tests for a
// multiple of four itself.
const QRegularExpression &base64Pattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    return pattern;
}

// The label goes in after translation because its place differs by language: the English text for
// an unreadable file begins with it, the Arabic one ends with it.
QString withLabel(QString text, const QString &label)
{
    return text.replace(QLatin1String("{label}"), label);
}

QString emptyFileMessage(const QString &label)
{
    return withLabel(ZeltoI18n::pick(QStringLiteral("{label} پەڕگەیەکی بەتاڵە."), QStringLiteral("{label} ملف فارغ."),
                                     QStringLiteral("{label} یک فایل خالی است."),
                                     QStringLiteral("{label} is an empty file.")),
                     label);
}

QString fileTooLargeMessage(const QString &label)
{
    return withLabel(ZeltoI18n::pick(QStringLiteral("{label} زۆر گەورەیە؛ وێنەیەکی بچووکتر هەڵبژێرە."),
                                     QStringLiteral("{label} كبير جداً؛ اختر صورة أصغر."),
                                     QStringLiteral("{label} بیش از حد بزرگ است؛ تصویر کوچکتری انتخاب کنید."),
                                     QStringLiteral("{label} is too large; choose a smaller image.")),
                     label);
}

QString unreadableMessage(const QString &label)
{
    return withLabel(ZeltoI18n::pick(QStringLiteral("{label} نەتوانرا بخوێندرێتەوە."), QStringLiteral("تعذرت قراءة {label}."),
                                     QStringLiteral("{label} قابل خواندن نیست."),
                                     QStringLiteral("{label} could not be read.")),
                     label);
}

QString stillTooLargeMessage(const QString &label, qint64 kb)
{
    return withLabel(
               ZeltoI18n::pick(
                   QStringLiteral("{label} دوای کەمکردنەوەش زۆر گەورەیە ({kb} KB). JPG/PNG ـێکی بچووکتر بەکاربهێنە."),
                   QStringLiteral("{label} ما يزال كبيراً بعد الضغط ({kb} KB). استخدم صورة JPG أو PNG أصغر."),
                   QStringLiteral("{label} پس از فشردهسازی همچنان بزرگ است ({kb} KB). از JPG یا PNG کوچکتری استفاده کنید."),
                   QStringLiteral("{label} is still too large after compression ({kb} KB). Use a smaller JPG or PNG image.")),
               label)
        .replace(QLatin1String("{kb}"), QString::number(kb));
}

QString unsupportedMessage(const QString &label)
{
    return withLabel(ZeltoI18n::pick(QStringLiteral("{label} دەبێت وێنەی ڕاستەقینەی JPG یان PNG بێت."),
                                     QStringLiteral("يجب أن يكون {label} صورة JPG أو PNG حقيقية."),
                                     QStringLiteral("{label} باید یک تصویر واقعی JPG یا PNG باشد."),
                                     QStringLiteral("{label} must be a genuine JPG or PNG image.")),
                     label);
}

QString timeoutMessage(const QString &label)
{
    return withLabel(ZeltoI18n::pick(QStringLiteral("خوێندنەوەی {label} زۆری خایاند. تکایە دووبارە هەوڵ بدە."),
                                     QStringLiteral("استغرقت قراءة {label} وقتاً طويلاً. حاول مجدداً."),
                                     QStringLiteral("خواندن {label} بیش از حد طول کشید. دوباره تلاش کنید."),
                                     QStringLiteral("Reading {label} took too long. Please try again.")),
                     label);
}

QString preparationFailedMessage(const QString &label)
{
    return withLabel(ZeltoI18n::pick(QStringLiteral("{label} نەتوانرا ئامادە بکرێت. تکایە وێنەیەکی تر هەڵبژێرە."),
                                     QStringLiteral("تعذر تجهيز {label}. يرجى اختيار صورة أخرى."),
                                     QStringLiteral("{label} آماده نشد. لطفاً تصویر دیگری انتخاب کنید."),
                                     QStringLiteral("{label} could not be prepared. Please choose another image.")),
                     label);
}

// The joined reasons bring their own leading space, so without reasons the sentence ends cleanly
// at its full stop.
QString skippedMessage(int count, const QStringList &reasons)
{
    QString text = ZeltoI18n::pick(QStringLiteral("{count} وێنە زیاد نەکرا.{reasons}"),
                                   QStringLiteral("لم تتم إضافة {count} صورة.{reasons}"),
                                   QStringLiteral("{count} تصویر اضافه نشد.{reasons}"),
                                   QStringLiteral("{count} images were not added.{reasons}"));
    const QString reasonText = reasons.isEmpty() ? QString() : QLatin1Char(' ') + reasons.join(QLatin1Char(' '));
    return text.replace(QLatin1String("{count}"), QString::number(count)).replace(QLatin1String("{reasons}"), reasonText);
}

QString partnerLimitMessage()
{
    return ZeltoI18n::pick(QStringLiteral("سنووری لۆگۆکان یان قەبارەی پارێزراویان پڕ بووە."),
                           QStringLiteral("تم بلوغ حد الشعارات أو مساحة التخزين الآمنة."),
                           QStringLiteral("سقف تعداد لوگوها یا فضای امن ذخیرهسازی پر شده است."),
                           QStringLiteral("The logo count or safe storage limit has been reached."));
}

QString pickerPermissionMessage()
{
    return ZeltoI18n::pick(
        QStringLiteral("دەسەڵاتی کامێرا/وێنە پێنەدراوە. لە ڕێکخستنەکانی ئامێرەکەت ڕێگە بدە و دووبارە هەوڵ بدە."),
        QStringLiteral("تم رفض إذن الكاميرا/الصور. اسمح بالوصول من إعدادات الجهاز ثم حاول مجدداً."),
        QStringLiteral("مجوز دوربین/تصاویر رد شد. دسترسی را از تنظیمات دستگاه فعال و دوباره تلاش کنید."),
        QStringLiteral("Camera or photo permission was denied. Allow access in device Settings, then try again."));
}

QString pickerFailedMessage()
{
    return ZeltoI18n::pick(
        QStringLiteral("هەڵبژاردنی وێنە سەرکەوتوو نەبوو. بەرنامەکە بەردەوامە؛ بە JPG یان PNG دووبارە هەوڵ بدە."),
        QStringLiteral("لم ينجح اختيار الصورة. ما يزال التطبيق مستقراً؛ حاول مجدداً بملف JPG أو PNG."),
        QStringLiteral("انتخاب تصویر موفق نبود. برنامه پایدار است؛ با JPG یا PNG دوباره تلاش کنید."),
        QStringLiteral("Image selection did not complete. The app remains stable; try again with a JPG or PNG file."));
}

// With the abort option a bad character or wrong padding gives an empty optional; the default
// option would skip illegal characters and return whatever bytes remain.
std::optional<QByteArray> decodeBase64(const QString &payload)
{
    const auto result = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// Shared path of the single-image pickers. The height limit comes before the width limit, and both
// are plain numbers, so swapped arguments would still compile.
SafeImageResult pickSingle(int quality, const QString &label, qint64 maxBytes, ImagePicker::Source source,
                           std::optional<int> maxHeight, std::optional<int> maxWidth)
{
    try {
        ImagePicker::Request request;
        request.source = source;
        request.quality = quality;
        request.maxHeight = maxHeight;
        request.maxWidth = maxWidth;
        request.requestFullMetadata = false;
        const std::unique_ptr<PickedImage> picked = ImagePicker::instance().pickImage(request);
        // A null pointer stands for a user who backed out, so it ends without a message instead of
        // as an error.
        if (!picked)
            return SafeImageResult::cancelledResult();
        return SafeImageUploadService::encodeFile(*picked, label, maxBytes);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        qDebug().noquote() << QStringLiteral("Image picker failed: ") + text + QLatin1Char('\n') + core::currentStackTrace();
        return SafeImageResult::error(SafeImageUploadService::_friendlyPickerError(text));
    }
}

} // namespace

// Works out the decoded size without decoding, so an oversized payload is refused before memory is
// spent on its bytes. The image signature is not looked at here; callers compare it with the
// returned type.
std::optional<SafeImageUploadService::_DataUriParts> SafeImageUploadService::_parseDataUri(const QString &text,
                                                                                         qint64 maxBytes)
{
    const QString trimmed = text.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    // Covers a missing comma (-1), one at the very start and one at the very end, which would
    // leave the header or the payload empty.
    if (comma <= 0 || comma == trimmed.size() - 1)
        return std::nullopt;
    const QString header = trimmed.left(comma).toLower();
    QString mime;
    // Both spellings become image/jpeg, the one JPEG name _detectSupportedMime returns, because
    // callers test the two for equality.
    if (header == QLatin1String("data:image/jpeg;base64") || header == QLatin1String("data:image/jpg;base64"))
        mime = QStringLiteral("image/jpeg");
    else if (header == QLatin1String("data:image/png;base64"))
        mime = QStringLiteral("image/png");
    else
        return std::nullopt;
    const QString payload = trimmed.mid(comma + 1);
    if (payload.size() < 4 || payload.size() % 4 != 0 || !base64Pattern().match(payload).hasMatch())
        return std::nullopt;
    const int padding = payload.endsWith(QLatin1String("==")) ? 2 : payload.endsWith(QLatin1Char('=')) ? 1 : 0;
    // Four characters hold three bytes, less the padding: 8 characters ending in two equals signs
    // give 8 * 3 / 4 - 2 = 4 bytes.
    const qint64 byteCount = (qint64(payload.size()) * 3) / 4 - padding;
    if (byteCount < 1 || byteCount > maxBytes)
        return std::nullopt;
    return _DataUriParts{mime, payload, byteCount};
}

// Judges by the leading bytes alone, eight for PNG and three for JPEG. A match does not tell
// whether the rest of the image can be decoded.
std::optional<QString> SafeImageUploadService::_detectSupportedMime(const QByteArray &bytes)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xff\xd8\xff", 3);
    if (bytes.size() >= 8 && bytes.startsWith(png))
        return QStringLiteral("image/png");
    if (bytes.size() >= 3 && bytes.startsWith(jpeg))
        return QStringLiteral("image/jpeg");
    return std::nullopt;
}

// Quick test that decodes just the start: 24 characters give up to 18 bytes, enough for the 8-byte
// PNG signature. The rest of the payload has passed only the alphabet, padding and size tests; use
// decodeDataUri when the bytes themselves are needed.
bool SafeImageUploadService::isSafeDataUri(const QString &text, qint64 maxBytes)
{
    const auto parts = _parseDataUri(text, maxBytes);
    if (!parts)
        return false;
    QString prefix = parts->payload.left(24);
    prefix.truncate(prefix.size() - prefix.size() % 4);
    if (prefix.size() < 4)
        return false;
    const auto bytes = decodeBase64(prefix);
    if (!bytes)
        return false;
    // An unknown signature gives an empty optional, which never equals a string, so it is refused
    // just like a type that contradicts the header.
    return _detectSupportedMime(*bytes) == parts->mimeType;
}

// Decodes the whole payload, unlike isSafeDataUri, and measures the real bytes against the limit
// once more instead of relying on the computed count.
std::optional<QByteArray> SafeImageUploadService::decodeDataUri(const QString &text, qint64 maxBytes)
{
    const auto parts = _parseDataUri(text, maxBytes);
    if (!parts)
        return std::nullopt;
    const auto bytes = decodeBase64(parts->payload);
    if (!bytes || bytes->isEmpty() || bytes->size() > maxBytes)
        return std::nullopt;
    if (_detectSupportedMime(*bytes) != parts->mimeType)
        return std::nullopt;
    return bytes;
}

// An entry that fails a test is skipped without ending the loop, so a smaller logo further on can
// still use the space left. At the per-logo limit of 532480 bytes, nine logos make 4792320, and a
// tenth would pass the total of 5242880.
QStringList SafeImageUploadService::sanitizePartnerLogos(const QStringList &texts)
{
    QStringList result;
    QSet<QString> keys;
    qint64 total = 0;
    for (const QString &raw : texts) {
        if (result.size() >= partnerLogoMaxCount)
            break;
        const QString text = raw.trimmed();
        if (!isSafeDataUri(text, partnerLogoBytes))
            continue;
        // The per-logo limit was applied just above; this parse uses a wide limit and serves to
        // get the byte count for the running total.
        const auto parts = _parseDataUri(text, 1073741824);
        if (!parts || parts->byteCount < 1 || total + parts->byteCount > partnerLogoTotalBytes)
            continue;
        // A short key spares the set from holding whole images as text. Entries that agree in
        // length, first 48 and last 48 characters count as duplicates, and the first one is kept.
        const QString key = QString::number(text.size()) + QLatin1Char(':') + text.left(48) + QLatin1Char(':')
            + text.right(48);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        result.append(text);
        total += parts->byteCount;
    }
    return result;
}

// The fixed English labels serve as lookup keys: changing one in a picker but not here would make
// it fall through and appear untranslated. Partner logos match by pattern and keep their number.
QString SafeImageUploadService::_localizedLabel(const QString &label)
{
    if (label == QLatin1String("Business logo"))
        return ZeltoI18n::pick(QStringLiteral("لۆگۆی کاروبار"), QStringLiteral("شعار النشاط"),
                               QStringLiteral("لوگوی کسبوکار"), QStringLiteral("Business logo"));
    if (label == QLatin1String("Supplier receipt"))
        return ZeltoI18n::pick(QStringLiteral("وێنەی وەسڵی فرۆشیار"), QStringLiteral("صورة وصل المورد"),
                               QStringLiteral("تصویر رسید تأمینکننده"), QStringLiteral("Supplier receipt"));
    static const QRegularExpression partner(QStringLiteral("^Partner logo (\\d+)$"));
    const auto match = partner.match(label);
    if (match.hasMatch()) {
        const QString n = match.captured(1);
        return ZeltoI18n::pick(QStringLiteral("لۆگۆی هاوبەش ") + n, QStringLiteral("شعار الشريك ") + n,
                               QStringLiteral("لوگوی شریک ") + n, QStringLiteral("Partner logo ") + n);
    }
    return label;
}

// Works from the wording of the error, ignoring case. A refusal that mentions neither "permission"
// nor "denied" gets the general message.
QString SafeImageUploadService::_friendlyPickerError(const QString &error)
{
    const QString lower = error.toLower();
    if (lower.contains(QLatin1String("permission")) || lower.contains(QLatin1String("denied")))
        return pickerPermissionMessage();
    return pickerFailedMessage();
}

// Here maxBytes limits the raw file bytes, not the base64 text, which is about a third longer. The
// byte count in the result is the raw one too, so pickPartnerLogos can add it up against its
// total.
SafeImageResult SafeImageUploadService::encodeFile(PickedImage &file, const QString &label, qint64 maxBytes)
{
    const QString name = _localizedLabel(label);
    try {
        const qint64 size = file.length(readTimeout);
        if (size < 1)
            return SafeImageResult::error(emptyFileMessage(name));
        // Tested before reading, so that a huge file is not loaded into memory. This ceiling of 12
        // MiB is the same for each use; the tighter maxBytes follows once the bytes are there.
        if (size > pickedFileMaxBytes)
            return SafeImageResult::error(fileTooLargeMessage(name));
        const QByteArray bytes = file.readAll(readTimeout);
        if (bytes.isEmpty())
            return SafeImageResult::error(unreadableMessage(name));
        // Rounds up to whole kilobytes: one byte over a limit of 532480 gives (532481 + 1023) /
        // 1024 = 521, where rounding down would show 520, the limit itself.
        if (bytes.size() > maxBytes)
            return SafeImageResult::error(stillTooLargeMessage(name, (bytes.size() + 1023) / 1024));
        const auto mime = _detectSupportedMime(bytes);
        if (!mime)
            return SafeImageResult::error(unsupportedMessage(name));
        return SafeImageResult::ok(QStringLiteral("data:") + *mime + QStringLiteral(";base64,")
                                       + QString::fromLatin1(bytes.toBase64()),
                                   bytes.size());
    } catch (const PickedImageTimeout &) {
        // Handlers are tried in order, so this one has to stay ahead of the general one to keep
        // its own message.
        return SafeImageResult::error(timeoutMessage(name));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Safe image encode failed for ") + file.name() + QStringLiteral(": ")
                + QString::fromUtf8(error.what()) + QLatin1Char('\n') + core::currentStackTrace();
        return SafeImageResult::error(preparationFailedMessage(name));
    }
}

SafeImageResult SafeImageUploadService::pickMainLogo()
{
    return pickSingle(82, QStringLiteral("Business logo"), mainLogoPickBytes, ImagePicker::Source::gallery, 900, 900);
}

// The 3000 is the height and the 2200 the width, following the parameter order of pickSingle.
SafeImageResult SafeImageUploadService::pickPurchaseReceipt(bool fromCamera)
{
    return pickSingle(84, QStringLiteral("Supplier receipt"), purchaseReceiptBytes,
                      fromCamera ? ImagePicker::Source::camera : ImagePicker::Source::gallery, 3000, 2200);
}

// When remaining is zero or less, the limit message comes back without the picker being opened.
// The result can carry URIs and a message together, and cancelled stays false even if no file
// succeeded.
SafeImageBatchResult SafeImageUploadService::pickPartnerLogos(int remaining,
                                                              const std::function<void(int, int)> &onProgress)
{
    const int slots = std::clamp(remaining, 0, partnerLogoMaxCount);
    if (slots == 0)
        return SafeImageBatchResult{false, {}, partnerLimitMessage()};
    std::vector<std::unique_ptr<PickedImage>> picked;
    try {
        ImagePicker::Request request;
        request.source = ImagePicker::Source::gallery;
        request.quality = 74;
        request.maxWidth = 720;
        request.maxHeight = 420;
        picked = ImagePicker::instance().pickMultiImage(request);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        qDebug().noquote() << QStringLiteral("Partner image picker failed: ") + text + QLatin1Char('\n')
                + core::currentStackTrace();
        return SafeImageBatchResult{false, {}, _friendlyPickerError(text)};
    }
    if (picked.empty())
        return SafeImageBatchResult::cancelledResult();

    // With 5 slots left and 8 files picked, min(5, 12, 8) = 5 are encoded, and the other 3 count
    // as skipped from the start without being read.
    const int kept = std::min<int>({slots, partnerLogoMaxPerPick, int(picked.size())});
    int skipped = int(picked.size()) - kept;
    if (onProgress)
        onProgress(0, kept);
    QStringList uris;
    QStringList reasons;
    qint64 total = 0;
    for (int i = 0; i < kept; ++i) {
        // Lets waiting interface events run between files, so that progress can be painted. Their
        // handlers run inside this loop and may meet a pick still in progress.
        QCoreApplication::processEvents();
        const SafeImageResult result =
            encodeFile(*picked[size_t(i)], QStringLiteral("Partner logo ") + QString::number(i + 1), partnerLogoBytes);
        // The total covers this pick alone, not logos the caller already holds. A logo refused
        // because of the total was encoded successfully and has no message, so it raises the count
        // without giving a reason.
        if (!result.dataUri || total + result.bytes > partnerLogoTotalBytes) {
            ++skipped;
            if (result.message && reasons.size() < 2)
                reasons.append(*result.message);
        } else {
            uris.append(*result.dataUri);
            total += result.bytes;
        }
        if (onProgress)
            onProgress(i + 1, kept);
    }
    return SafeImageBatchResult{false, uris,
                                skipped > 0 ? std::optional<QString>(skippedMessage(skipped, reasons)) : std::nullopt};
}
