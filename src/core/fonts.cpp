#include "core/fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QResource>
#include <QThread>

#include <condition_variable>
#include <mutex>

#include <fontconfig/fontconfig.h>

static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace fonts {

namespace {

const QHash<QString, QString> &familyTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("NrtKurdish"), QStringLiteral("Noto Sans Arabic")},
        {QStringLiteral("SarchiaKurdish"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("NotoNaskhArabic"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("MjFarsiSimple"), QStringLiteral("Noto Sans Arabic")},
        {QStringLiteral("MjFarsiOutline"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("CabinetGrotesk"), QStringLiteral("Noto Sans")},
        {QStringLiteral("ZeltoInvoice"), QStringLiteral("Noto Sans")},
        {QStringLiteral("Arial"), QStringLiteral("Noto Sans")},
    };
    return table;
}

const char *const bundledFiles[] = {
    ":/fonts/NotoNaskhArabic-Regular.ttf", ":/fonts/NotoNaskhArabic-Bold.ttf",
    ":/fonts/NotoSansArabic-Regular.ttf",  ":/fonts/NotoSansArabic-Bold.ttf",
    ":/fonts/NotoSans-Regular.ttf",        ":/fonts/NotoSans-Bold.ttf",
    ":/fonts/NotoSansSymbols-Regular.ttf", ":/fonts/NotoSansSymbols2-Regular.ttf",
    ":/fonts/NotoSansMath-Regular.ttf",    ":/fonts/MaterialIcons-Regular.ttf",
};

// Arrows, shapes, check marks and other signs that the text faces lack.
const QStringList &symbolFamilies()
{
    static const QStringList families = {QStringLiteral("Noto Sans Symbols"), QStringLiteral("Noto Sans Symbols2"),
                                         QStringLiteral("Noto Sans Math")};
    return families;
}

// The system's copies of a face the program carries are left out of the configuration it reads:
// the program draws with its own. The icon font's package also installs the face compressed (WOFF,
// WOFF2), which FreeType unpacks each time it opens it.
const char ownFacesRule[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="family"><string>Material Icons</string></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
)";

// Set while SetUpAhead's thread reads the configuration: the fonts are not used before it is in.
std::mutex configurationMutex;
std::condition_variable configurationRead;
bool configurationPending = false;

void readConfiguration()
{
    FcConfig *config = programConfiguration();
    // The current configuration holds a reference of its own.
    const bool own = config && FcConfigSetCurrent(config);
    if (config)
        FcConfigDestroy(config);
    if (!own)
        FcInit();
    {
        const std::lock_guard lock(configurationMutex);
        configurationPending = false;
    }
    configurationRead.notify_all();
}

void awaitConfiguration()
{
    std::unique_lock lock(configurationMutex);
    configurationRead.wait(lock, [] { return !configurationPending; });
}

} // namespace

FcConfig *programConfiguration()
{
    FcConfig *config = FcInitLoadConfig();
    if (config && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(ownFacesRule), FcFalse)
        && FcConfigBuildFonts(config))
        return config;
    if (config)
        FcConfigDestroy(config);
    return nullptr;
}

int registerBundledFonts()
{
    awaitConfiguration();
    static const int loaded = [] {
        initFontResources();
        int count = 0;
        for (const char *file : bundledFiles) {
            // A face stored as it is in the program is read from there; a copy of it would stay
            // on the heap for the whole run.
            const QResource resource(QString::fromLatin1(file));
            const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                      reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
                : QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id >= 0)
                ++count;
        }
        return count;
    }();
    return loaded;
}

SetUpAhead::SetUpAhead()
{
    // Qt takes the first thread that asks for its thread data as the program's main thread.
    QThread::currentThread();
    {
        const std::lock_guard lock(configurationMutex);
        configurationPending = true;
    }
    m_thread = std::thread([ready = m_ready.get_future()]() mutable {
        readConfiguration();
        if (!ready.get())
            return;
        registerBundledFonts();
        QFontDatabase::families();
    });
}

SetUpAhead::~SetUpAhead()
{
    if (!m_told)
        m_ready.set_value(false);
    m_thread.join();
}

void SetUpAhead::applicationReady()
{
    if (m_told)
        return;
    m_told = true;
    m_ready.set_value(true);
}

QString bundledFamily(const QString &productFamily)
{
    return familyTable().value(productFamily, productFamily);
}

const QStringList &fallbackChain()
{
    static const QStringList chain = {
        QStringLiteral("MjFarsiSimple"),   QStringLiteral("MjFarsiOutline"), QStringLiteral("NrtKurdish"),
        QStringLiteral("SarchiaKurdish"),  QStringLiteral("NotoNaskhArabic"), QStringLiteral("CabinetGrotesk"),
        QStringLiteral("ZeltoInvoice"),    QStringLiteral("Arial"),
    };
    return chain;
}

QString bodyFamily(const QString &language)
{
    if (language == QLatin1String("ku"))
        return QStringLiteral("NrtKurdish");
    if (language == QLatin1String("ar"))
        return QStringLiteral("NotoNaskhArabic");
    if (language == QLatin1String("fa"))
        return QStringLiteral("MjFarsiSimple");
    return QStringLiteral("CabinetGrotesk");
}

QString titleFamily(const QString &language)
{
    return language == QLatin1String("fa") ? QStringLiteral("MjFarsiOutline") : bodyFamily(language);
}

QStringList resolvedFamilies(const QString &productFamily)
{
    QStringList families{bundledFamily(productFamily)};
    for (const QString &name : fallbackChain()) {
        const QString bundled = bundledFamily(name);
        if (!families.contains(bundled))
            families.append(bundled);
    }
    families.append(symbolFamilies());
    return families;
}

QString iconFamily()
{
    return QStringLiteral("Material Icons");
}

} // namespace fonts
