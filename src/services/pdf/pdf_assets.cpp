#include "services/pdf/pdf_assets.h"

#include "core/errors.h"

#include <QFile>
#include <QHash>

#include <mutex>

// The resources live in a static library: register them before the first read.
static void initPdfResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(fonts);
        Q_INIT_RESOURCE(pdf);
        return true;
    }();
    (void)done;
}

namespace {

// Logical asset paths of the documents and the bundled faces that stand at them: the Arabic-script
// faces map to Noto Naskh Arabic and Noto Sans Arabic, the Latin faces to Noto Sans.
const QHash<QString, QString> &resourceTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("assets/fonts/NotoNaskhArabic-Regular.ttf"), QStringLiteral(":/fonts/NotoNaskhArabic-Regular.ttf")},
        {QStringLiteral("assets/fonts/NotoNaskhArabic-Bold.ttf"), QStringLiteral(":/fonts/NotoNaskhArabic-Bold.ttf")},
        {QStringLiteral("assets/fonts/Mj_Farsi Simple Normal_0.ttf"), QStringLiteral(":/fonts/NotoSansArabic-Regular.ttf")},
        {QStringLiteral("assets/fonts/ZeltoInvoice-Bold.ttf"), QStringLiteral(":/fonts/NotoSansArabic-Bold.ttf")},
        {QStringLiteral("assets/fonts/CabinetGrotesk-Regular.ttf"), QStringLiteral(":/fonts/NotoSans-Regular.ttf")},
        {QStringLiteral("assets/fonts/CabinetGrotesk-Bold.ttf"), QStringLiteral(":/fonts/NotoSans-Bold.ttf")},
        {PdfAssets::brandLogoPath, QStringLiteral(":/branding/zelto_vizivoro_logo.png")},
    };
    return table;
}

QHash<QString, std::optional<QByteArray>> &overrides()
{
    static QHash<QString, std::optional<QByteArray>> map;
    return map;
}

} // namespace

QString PdfAssets::resourcePath(const QString &assetPath)
{
    return resourceTable().value(assetPath, QStringLiteral(":/") + assetPath);
}

QByteArray PdfAssets::read(const QString &assetPath)
{
    if (const auto found = overrides().constFind(assetPath); found != overrides().constEnd()) {
        if (!found->has_value())
            throw FileSystemError(QStringLiteral("Unable to load asset: \"%1\".").arg(assetPath));
        return **found;
    }
    initPdfResources();
    // The bundled resources never change: each is read once (a document reads its fonts every
    // time) and handed out as shared bytes.
    static std::mutex lock;
    static QHash<QString, QByteArray> read;
    {
        const std::lock_guard guard(lock);
        if (const auto found = read.constFind(assetPath); found != read.constEnd())
            return *found;
    }
    QFile file(resourcePath(assetPath));
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Unable to load asset: \"%1\". %2").arg(assetPath, file.errorString()));
    const QByteArray bytes = file.readAll();
    const std::lock_guard guard(lock);
    auto kept = read.constFind(assetPath);
    if (kept == read.constEnd())
        kept = read.insert(assetPath, bytes);
    return *kept;
}

void PdfAssets::overrideForTesting(const QString &assetPath, std::optional<QByteArray> bytes)
{
    overrides().insert(assetPath, std::move(bytes));
}

void PdfAssets::clearOverrides()
{
    overrides().clear();
}
