#include "services/images/safe_image_upload_service.h"

#include "core/i18n/zelto_i18n.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {

struct DataUriParts {
    QString mime;
    QString payload;
    qsizetype bytes = 0;
};

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpegSignature("\xff\xd8\xff", 3);

std::optional<DataUriParts> parseDataUri(const QString &text, qsizetype maxBytes)
{
    const QString trimmed = text.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (comma <= 0 || comma == trimmed.size() - 1)
        return std::nullopt;
    const QString header = trimmed.left(comma).toLower();
    QString mime;
    if (header == QLatin1String("data:image/jpeg;base64") || header == QLatin1String("data:image/jpg;base64"))
        mime = QStringLiteral("image/jpeg");
    else if (header == QLatin1String("data:image/png;base64"))
        mime = QStringLiteral("image/png");
    else
        return std::nullopt;
    const QString payload = trimmed.mid(comma + 1);
    static const QRegularExpression base64(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]+={0,2}")));
    if (payload.size() < 4 || payload.size() % 4 != 0 || !base64.match(payload).hasMatch())
        return std::nullopt;
    const int padding = payload.endsWith(QLatin1String("==")) ? 2 : payload.endsWith(QLatin1Char('=')) ? 1 : 0;
    const qsizetype bytes = payload.size() * 3 / 4 - padding;
    if (bytes < 1 || bytes > maxBytes)
        return std::nullopt;
    return DataUriParts{mime, payload, bytes};
}

std::optional<QString> detectSupportedMime(const QByteArray &bytes)
{
    if (bytes.startsWith(kPngSignature))
        return QStringLiteral("image/png");
    if (bytes.startsWith(kJpegSignature))
        return QStringLiteral("image/jpeg");
    return std::nullopt;
}

QString localizedLabel(const QString &label)
{
    if (label == QLatin1String("Business logo"))
        return ZeltoI18n::pick(QStringLiteral("لۆگۆی کاروبار"), QStringLiteral("شعار النشاط"),
                               QStringLiteral("لوگوی کسبوکار"), label);
    static const QRegularExpression partner(QRegularExpression::anchoredPattern(QStringLiteral("Partner logo ([0-9]+)")));
    const auto match = partner.match(label);
    if (match.hasMatch()) {
        const QString n = match.captured(1);
        return ZeltoI18n::pick(QStringLiteral("لۆگۆی هاوبەش ") + n, QStringLiteral("شعار الشريك ") + n,
                               QStringLiteral("لوگوی شریک ") + n, label);
    }
    return label;
}

QString withLabel(const QString &ku, const QString &ar, const QString &fa, const QString &en, const QString &label)
{
    QString text = ZeltoI18n::pick(ku, ar, fa, en);
    return text.replace(QStringLiteral("{label}"), label);
}

QString pickerFailedMessage(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what()).toLower();
    if (text.contains(QLatin1String("permission")) || text.contains(QLatin1String("denied")))
        return ZeltoI18n::pick(
            QStringLiteral("دەسەڵاتی کامێرا/وێنە پێنەدراوە. لە ڕێکخستنەکانی ئامێرەکەت ڕێگە بدە و دووبارە هەوڵ بدە."),
            QStringLiteral("تم رفض إذن الكاميرا/الصور. اسمح بالوصول من إعدادات الجهاز ثم حاول مجدداً."),
            QStringLiteral("مجوز دوربین/تصاویر رد شد. دسترسی را از تنظیمات دستگاه فعال و دوباره تلاش کنید."),
            QStringLiteral("Camera or photo permission was denied. Allow access in device Settings, then try again."));
    return ZeltoI18n::pick(
        QStringLiteral("هەڵبژاردنی وێنە سەرکەوتوو نەبوو. بەرنامەکە بەردەوامە؛ بە JPG یان PNG دووبارە هەوڵ بدە."),
        QStringLiteral("لم ينجح اختيار الصورة. ما يزال التطبيق مستقراً؛ حاول مجدداً بملف JPG أو PNG."),
        QStringLiteral("انتخاب تصویر موفق نبود. برنامه پایدار است؛ با JPG یا PNG دوباره تلاش کنید."),
        QStringLiteral("Image selection did not complete. The app remains stable; try again with a JPG or PNG file."));
}

} // namespace

bool SafeImageUploadService::isSafeDataUri(const QString &text, qsizetype maxBytes)
{
    const auto parts = parseDataUri(text, maxBytes);
    if (!parts)
        return false;
    const qsizetype prefixLength = std::min<qsizetype>(parts->payload.size(), 24) / 4 * 4;
    if (prefixLength < 4)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(parts->payload.left(prefixLength).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    return detectSupportedMime(decoded.decoded) == parts->mime;
}

std::optional<QByteArray> SafeImageUploadService::decodeDataUri(const QString &text, qsizetype maxBytes)
{
    const auto parts = parseDataUri(text, maxBytes);
    if (!parts)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(parts->payload.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxBytes
        || detectSupportedMime(decoded.decoded) != parts->mime)
        return std::nullopt;
    return decoded.decoded;
}

QStringList SafeImageUploadService::sanitizePartnerLogos(const QStringList &texts)
{
    QStringList result;
    std::set<QString> keys;
    qsizetype total = 0;
    for (const QString &raw : texts) {
        if (result.size() >= kMaxPartnerLogos)
            break;
        const QString text = raw.trimmed();
        if (!isSafeDataUri(text, kPartnerLogoBytes))
            continue;
        const auto parts = parseDataUri(text, 1073741824);
        if (!parts || parts->bytes < 1 || total + parts->bytes > kPartnerLogosTotalBytes)
            continue;
        const QString key = QString::number(text.size()) + QLatin1Char(':') + text.left(48)
            + QLatin1Char(':') + text.right(48);
        if (!keys.insert(key).second)
            continue;
        result.append(text);
        total += parts->bytes;
    }
    return result;
}

SafeImageResult SafeImageUploadService::encodeFile(const PickedImage &file, const QString &rawLabel,
                                                   qsizetype maxBytes)
{
    const QString label = localizedLabel(rawLabel);
    if (file.bytes.isEmpty())
        return SafeImageResult::error(withLabel(QStringLiteral("{label} پەڕگەیەکی بەتاڵە."),
                                                QStringLiteral("{label} ملف فارغ."),
                                                QStringLiteral("{label} یک فایل خالی است."),
                                                QStringLiteral("{label} is an empty file."), label));
    if (file.bytes.size() > kMaxFileBytes)
        return SafeImageResult::error(withLabel(
            QStringLiteral("{label} زۆر گەورەیە؛ وێنەیەکی بچووکتر هەڵبژێرە."),
            QStringLiteral("{label} كبير جداً؛ اختر صورة أصغر."),
            QStringLiteral("{label} بیش از حد بزرگ است؛ تصویر کوچکتری انتخاب کنید."),
            QStringLiteral("{label} is too large; choose a smaller image."), label));
    if (file.bytes.size() > maxBytes) {
        const QString kb = QString::number((file.bytes.size() + 1023) / 1024);
        return SafeImageResult::error(
            withLabel(QStringLiteral("{label} دوای کەمکردنەوەش زۆر گەورەیە ({kb} KB). JPG/PNG ـێکی بچووکتر بەکاربهێنە."),
                      QStringLiteral("{label} ما يزال كبيراً بعد الضغط ({kb} KB). استخدم صورة JPG أو PNG أصغر."),
                      QStringLiteral("{label} پس از فشردهسازی همچنان بزرگ است ({kb} KB). از JPG یا PNG کوچکتری استفاده کنید."),
                      QStringLiteral("{label} is still too large after compression ({kb} KB). Use a smaller JPG or PNG image."),
                      label)
                .replace(QStringLiteral("{kb}"), kb));
    }
    const auto mime = detectSupportedMime(file.bytes);
    if (!mime)
        return SafeImageResult::error(withLabel(
            QStringLiteral("{label} دەبێت وێنەی ڕاستەقینەی JPG یان PNG بێت."),
            QStringLiteral("يجب أن يكون {label} صورة JPG أو PNG حقيقية."),
            QStringLiteral("{label} باید یک تصویر واقعی JPG یا PNG باشد."),
            QStringLiteral("{label} must be a genuine JPG or PNG image."), label));
    return SafeImageResult::ok(QStringLiteral("data:") + *mime + QStringLiteral(";base64,")
                                   + QString::fromLatin1(file.bytes.toBase64()),
                               file.bytes.size());
}

SafeImageResult SafeImageUploadService::pickMainLogo()
{
    ImagePicker *picker = ImagePicker::instance();
    if (!picker)
        return SafeImageResult::cancelledResult();
    try {
        const auto picked = picker->pickOne({82, 900, 900});
        if (!picked)
            return SafeImageResult::cancelledResult();
        return encodeFile(*picked, QStringLiteral("Business logo"), kMainLogoPickBytes);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Image picker failed: " + QString::fromUtf8(error.what());
        return SafeImageResult::error(pickerFailedMessage(error));
    }
}

SafeImageBatchResult SafeImageUploadService::pickPartnerLogos(int remainingSlots)
{
    const int remaining = std::clamp(remainingSlots, 0, kMaxPartnerLogos);
    if (remaining == 0)
        return {false, {}, ZeltoI18n::pick(QStringLiteral("سنووری لۆگۆکان یان قەبارەی پارێزراویان پڕ بووە."),
                                            QStringLiteral("تم بلوغ حد الشعارات أو مساحة التخزين الآمنة."),
                                            QStringLiteral("سقف تعداد لوگوها یا فضای امن ذخیرهسازی پر شده است."),
                                            QStringLiteral("The logo count or safe storage limit has been reached."))};
    ImagePicker *picker = ImagePicker::instance();
    if (!picker)
        return {true, {}, std::nullopt};
    try {
        const QList<PickedImage> picked = picker->pickMany({74, 720, 420});
        if (picked.isEmpty())
            return {true, {}, std::nullopt};
        const qsizetype kept = std::min<qsizetype>({picked.size(), remaining, kMaxPartnerLogosPerPick});
        qsizetype skipped = picked.size() - kept;
        QStringList reasons;
        QStringList uris;
        qsizetype total = 0;
        for (qsizetype i = 0; i < kept; ++i) {
            const SafeImageResult one = encodeFile(picked.at(i), QStringLiteral("Partner logo %1").arg(i + 1),
                                                   kPartnerLogoBytes);
            if (!one.dataUri || total + one.bytes > kPartnerLogosTotalBytes) {
                ++skipped;
                if (one.message && reasons.size() < 2)
                    reasons.append(*one.message);
                continue;
            }
            uris.append(*one.dataUri);
            total += one.bytes;
        }
        std::optional<QString> message;
        if (skipped > 0) {
            const QString tail = reasons.isEmpty() ? QString() : QLatin1Char(' ') + reasons.join(QLatin1Char(' '));
            const QString count = QString::number(skipped);
            message = ZeltoI18n::pick(count + QStringLiteral(" وێنە زیاد نەکرا.") + tail,
                                      QStringLiteral("لم تتم إضافة ") + count + QStringLiteral(" صورة.") + tail,
                                      count + QStringLiteral(" تصویر اضافه نشد.") + tail,
                                      count + QStringLiteral(" images were not added.") + tail);
        }
        return {false, uris, message};
    } catch (const std::exception &error) {
        qDebug().noquote() << "Partner image picker failed: " + QString::fromUtf8(error.what());
        return {false, {}, pickerFailedMessage(error)};
    }
}
