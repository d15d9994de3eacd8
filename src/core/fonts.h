#pragma once

#include <QString>
#include <QStringList>

// The interface and document font families. The names the product uses ("NrtKurdish",
// "CabinetGrotesk", ...) map to the faces bundled in the ":/fonts/" resource, in one table.
namespace fonts {

// Registers the bundled faces with the font database once; later calls do nothing. Returns the
// number of faces that loaded.
int registerBundledFonts();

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
