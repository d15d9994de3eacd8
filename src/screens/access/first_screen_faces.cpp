#include "screens/access/first_screen_faces.h"

#include "core/fonts.h"
#include "screens/access/access_kit.h"
#include "widgets/icon.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace first_screen_faces {

namespace {

struct TextFace {
    int pixelSize;
    int weight;
};

// The pixel sizes and weights of the first screens' texts at the screen's 96 dots an inch (a label
// of 9 points is 12 pixels; 13 on a Kurdish page, whose texts read 7 % larger), bold first: the
// headings and pills are most of them.
constexpr TextFace textFaces[] = {
    {12, 700}, {10, 700}, {11, 700}, {13, 700}, {14, 700}, {15, 700}, {16, 700}, {17, 700},
    {9, 700},  {19, 700}, {21, 700}, {29, 700}, {30, 700}, {40, 700}, {12, 900}, {13, 900},
    {11, 400}, {10, 400}, {12, 400}, {13, 400}, {16, 400}, {17, 400}, {19, 400}, {21, 400},
};

// The pixel sizes of the icon glyphs the first screens draw: icons set as text, and icons drawn
// into a picture at twice the resolution (an icon of 22 pixels from a glyph of 36).
constexpr int iconFaces[] = {15, 13, 18, 19, 20, 22, 26, 36, 8};

} // namespace

QList<QFont> faces(const QString &language)
{
    fonts::registerBundledFonts();
    const QString family = access_kit::fontFamilyFor(language);
    QList<QFont> list;
    const auto add = [&list](const QStringList &families, const TextFace &face) {
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(face.pixelSize);
        font.setWeight(QFont::Weight(face.weight));
        list.append(font);
    };
    for (const TextFace &face : textFaces)
        add(fonts::resolvedFamilies(family), face);
    for (int size : iconFaces)
        list.append(icons::font(size));
    // Besides the page's face: the Latin display face of its Latin words and figures (bold, as its
    // badges, numbers and brand lines are), and the Naskh face the language choices name Kurdish
    // and Arabic in.
    const QString latin = fonts::bundledFamily(QStringLiteral("CabinetGrotesk"));
    if (family != latin) {
        for (const TextFace &face : textFaces)
            if (face.weight >= 700)
                add(fonts::resolvedFamilies(QStringLiteral("CabinetGrotesk")), face);
    }
    const QString naskh = fonts::bundledFamily(QStringLiteral("NotoNaskhArabic"));
    if (family != naskh) {
        for (const TextFace face : {TextFace{12, 700}, TextFace{12, 900}, TextFace{13, 900}})
            add(fonts::resolvedFamilies(QStringLiteral("NotoNaskhArabic")), face);
    }
    return list;
}

Loader::Loader(const QString &language) : m_due(faces(language)) {}

bool Loader::loadNext()
{
    if (m_due.isEmpty())
        return false;
    const QFont font = m_due.takeFirst();
    // The metrics load the face for the common script; a line of the language's letters, Latin
    // letters and digits loads it for each script and the fallback face the Latin letters take.
    QFontMetricsF(font).height();
    if (font.styleStrategy() & QFont::NoFontMerging) {
        QFontMetricsF(font).horizontalAdvance(QChar(0xE5CA));
    } else {
        QTextLayout line(QStringLiteral("ئەم کارە ZELTO 2026"), font);
        line.beginLayout();
        line.createLine();
        line.endLayout();
    }
    m_loaded.append(font);
    return !m_due.isEmpty();
}

} // namespace first_screen_faces
