#pragma once

#include <QString>
#include <QStringList>

#include <future>
#include <thread>

struct _FcConfig;

// The interface and document font families. The names the product uses ("NrtKurdish",
// "CabinetGrotesk", ...) map to the faces bundled in the ":/fonts/" resource, in one table.
namespace fonts {

// Registers the bundled faces with the font database once; later calls do nothing. Returns the
// number of faces that loaded. Waits for SetUpAhead's thread while it reads the configuration.
int registerBundledFonts();

// The system's font configuration with the fonts it lists, less the system's copies of the faces
// the program carries (the icon font): the configuration SetUpAhead makes the program's. Null when
// it cannot be read; the caller owns it (FcConfigDestroy).
_FcConfig *programConfiguration();

// The system's font configuration (its rules and the list of installed fonts, which the first font
// the program draws would read) is read on a thread of its own from the construction on and made
// the program's (programConfiguration; the bundled faces wait for it); once the
// application object exists (applicationReady), the same thread registers the bundled faces and
// fills the font database. A use of the fonts that comes first waits for what is under way or
// does it itself; the destructor waits for the thread.
class SetUpAhead
{
public:
    SetUpAhead();
    ~SetUpAhead();
    SetUpAhead(const SetUpAhead &) = delete;
    SetUpAhead &operator=(const SetUpAhead &) = delete;

    // Called on the main thread once the QGuiApplication is made.
    void applicationReady();

private:
    std::promise<bool> m_ready;
    bool m_told = false;
    std::thread m_thread;
};

// The bundled family that stands for a product family name; unknown names pass unchanged.
QString bundledFamily(const QString &productFamily);

// "MjFarsiSimple", "MjFarsiOutline", "NrtKurdish", "SarchiaKurdish", "NotoNaskhArabic",
// "CabinetGrotesk", "ZeltoInvoice", "Arial".
const QStringList &fallbackChain();

// The body and title families of a language code: ku NrtKurdish, ar NotoNaskhArabic,
// fa MjFarsiSimple (titles MjFarsiOutline), every other language CabinetGrotesk.
QString bodyFamily(const QString &language);
QString titleFamily(const QString &language);

// A family list for QFont::setFamilies: the bundled face of the family, then the bundled faces
// of the fallback chain, without repeats, then the bundled symbol faces (Noto Sans Symbols,
// Noto Sans Symbols2, Noto Sans Math) for arrows, shapes and signs.
QStringList resolvedFamilies(const QString &productFamily);

// The family of the Material icon font.
QString iconFamily();

} // namespace fonts
