#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PickedImage;

// The result of one picked image. Cancelled: do nothing; a data URI: success; otherwise show the
// message.
struct SafeImageResult
{
    bool cancelled = false;
    std::optional<QString> dataUri;
    std::optional<QString> message;
    qint64 bytes = 0;

    static SafeImageResult ok(const QString &dataUri, qint64 bytes) { return {false, dataUri, std::nullopt, bytes}; }
    static SafeImageResult error(const QString &message) { return {false, std::nullopt, message, 0}; }
    static SafeImageResult cancelledResult() { return {true, std::nullopt, std::nullopt, 0}; }
};

struct SafeImageBatchResult
{
    bool cancelled = false;
    QStringList dataUris;
    std::optional<QString> message;

    static SafeImageBatchResult cancelledResult() { return {true, {}, std::nullopt}; }
};

// Turns picked images into image data URIs and decides whether a stored data URI is a safe image:
// only genuine PNG and JPEG, checked by their signature bytes, within a byte limit per use. Never
// throws: failures become messages in the interface language, or refusals.
class SafeImageUploadService
{
public:
    static constexpr qint64 mainLogoPickBytes = 921600;
    static constexpr qint64 mainLogoStoredBytes = 1126400;
    static constexpr qint64 partnerLogoBytes = 532480;
    static constexpr int partnerLogoMaxCount = 24;
    static constexpr int partnerLogoMaxPerPick = 12;
    static constexpr qint64 partnerLogoTotalBytes = 5242880;
    static constexpr qint64 purchaseReceiptBytes = 1638400;
    static constexpr qint64 pickedFileMaxBytes = 12582912;
    static constexpr int readTimeoutMs = 20000;

    static bool isSafeDataUri(const QString &text, qint64 maxBytes);
    static std::optional<QByteArray> decodeDataUri(const QString &text, qint64 maxBytes);
    // The usable partner logos of a list, in order: safe, within the per-logo and total limits, at
    // most 24, without duplicates.
    static QStringList sanitizePartnerLogos(const QStringList &texts);

    static SafeImageResult encodeFile(PickedImage &file, const QString &label, qint64 maxBytes);
    static SafeImageResult pickMainLogo();
    static SafeImageResult pickPurchaseReceipt(bool fromCamera);
    static SafeImageBatchResult pickPartnerLogos(int remaining,
                                                 const std::function<void(int done, int total)> &onProgress = {});

    struct _DataUriParts
    {
        QString mimeType;
        QString payload;
        qint64 byteCount = 0;
    };
    static std::optional<_DataUriParts> _parseDataUri(const QString &text, qint64 maxBytes);
    static std::optional<QString> _detectSupportedMime(const QByteArray &bytes);
    static QString _localizedLabel(const QString &label);
    static QString _friendlyPickerError(const QString &error);
};
