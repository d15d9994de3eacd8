#pragma once

#include "platform/image_picker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct SafeImageResult {
    bool cancelled = false;
    std::optional<QString> dataUri;
    std::optional<QString> message;
    qsizetype bytes = 0;

    static SafeImageResult ok(const QString &uri, qsizetype count) { return {false, uri, std::nullopt, count}; }
    static SafeImageResult error(const QString &text) { return {false, std::nullopt, text, 0}; }
    static SafeImageResult cancelledResult() { return {true, std::nullopt, std::nullopt, 0}; }
};

struct SafeImageBatchResult {
    bool cancelled = false;
    QStringList dataUris;
    std::optional<QString> message;
};

// Turns picked images into image data URIs and decides whether a stored text is a safe image:
// only genuine PNG and JPEG bytes (checked by their signature) within the byte limit of the use.
// No operation throws; failures become results with a message in the interface language.
class SafeImageUploadService
{
public:
    SafeImageUploadService() = delete;

    static constexpr qsizetype kMainLogoPickBytes = 921600;
    static constexpr qsizetype kStoredLogoBytes = 1126400;
    static constexpr qsizetype kPartnerLogoBytes = 532480;
    static constexpr qsizetype kPartnerLogosTotalBytes = 5242880;
    static constexpr int kMaxPartnerLogos = 24;
    static constexpr int kMaxPartnerLogosPerPick = 12;
    static constexpr qsizetype kMaxFileBytes = 12582912;

    static bool isSafeDataUri(const QString &text, qsizetype maxBytes);
    static std::optional<QByteArray> decodeDataUri(const QString &text, qsizetype maxBytes);
    static QStringList sanitizePartnerLogos(const QStringList &texts);
    static SafeImageResult encodeFile(const PickedImage &file, const QString &label, qsizetype maxBytes);
    static SafeImageResult pickMainLogo();
    static SafeImageBatchResult pickPartnerLogos(int remainingSlots);
};
