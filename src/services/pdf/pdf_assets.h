#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The application's asset store as the documents see it: logical paths ("assets/fonts/…",
// "assets/branding/…") resolved to the bundled resources.
class PdfAssets
{
public:
    PdfAssets() = delete;

    static inline const QString brandLogoPath = QStringLiteral("assets/branding/zelto_vizivoro_logo.png");

    // The bytes of the asset; throws FileSystemError with the reason when it cannot be read.
    static QByteArray read(const QString &assetPath);
    // The resource a logical path stands for.
    static QString resourcePath(const QString &assetPath);

    // Tests replace an asset's bytes, or make it missing with std::nullopt.
    static void overrideForTesting(const QString &assetPath, std::optional<QByteArray> bytes);
    static void clearOverrides();
};
