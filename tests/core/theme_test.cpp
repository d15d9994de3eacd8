/*
 * Checks the colours, fonts and contrast rules of the light and dark themes. Building a theme also
 * sets the global isLightTheme, so the tests that read it depend on which theme was built last.
 * Font choice goes from a language to a body and a title family, and then to a list of resolved
 * families. The contrast tests work on plain colours and need no theme object.
 */
#include "core/fonts.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ZeltoTheme, OnlyTheExactDarkModeGivesTheDarkTheme)
{
    const struct
    {
        const char *mode;
        bool light;
    } cases[] = {{"dark", false}, {"Dark", true}, {"light", true}, {"", true}, {"night", true}};
    // Matching is exact and case-sensitive: "Dark", an empty mode and an unknown one all fall back
    // to light. The order of the rows makes the global flag change both ways.
    for (const auto &c : cases) {
        const ZeltoTheme theme = ZeltoTheme::forMode(QStringLiteral("ku"), QString::fromLatin1(c.mode));
        EXPECT_EQ(theme.isLight(), c.light) << c.mode;
        EXPECT_EQ(isLightTheme, c.light) << "the last built variant wins";
    }
    // The loop ended on a light theme, so the flag turning false here shows that dark() sets it
    // too. It is read before light() is called further down, which builds another theme.
    const ZeltoTheme dark = ZeltoTheme::dark(QStringLiteral("en"));
    EXPECT_FALSE(isLightTheme);
    EXPECT_EQ(dark.surface, QColor(0x0B, 0x14, 0x1D));
    EXPECT_EQ(dark.background, QColor(0x05, 0x0A, 0x0F));
    EXPECT_EQ(dark.palette().color(QPalette::Highlight), QColor(0xD8, 0xA3, 0x3E));
    // The theme's colours reach the style sheet through the palette: one sheet serves both themes.
    EXPECT_EQ(dark.palette().color(QPalette::AlternateBase), QColor(0x0B, 0x14, 0x1D));
    EXPECT_EQ(dark.styleSheet(), ZeltoTheme::light(QStringLiteral("ku")).styleSheet());
}

TEST(ZeltoTheme, FontFamiliesFollowTheLanguage)
{
    // Persian is the one row whose title family differs from its body family. Turkish and German
    // get the same families as English.
    const struct
    {
        const char *language;
        const char *body;
        const char *title;
    } cases[] = {{"ku", "NrtKurdish", "NrtKurdish"},
                 {"ar", "NotoNaskhArabic", "NotoNaskhArabic"},
                 {"fa", "MjFarsiSimple", "MjFarsiOutline"},
                 {"en", "CabinetGrotesk", "CabinetGrotesk"},
                 {"tr", "CabinetGrotesk", "CabinetGrotesk"},
                 {"de", "CabinetGrotesk", "CabinetGrotesk"}};
    for (const auto &c : cases) {
        const ZeltoTheme theme = ZeltoTheme::light(QString::fromLatin1(c.language));
        EXPECT_EQ(theme.bodyFamily, QString::fromLatin1(c.body)) << c.language;
        EXPECT_EQ(theme.titleFamily, QString::fromLatin1(c.title)) << c.language;
    }
    EXPECT_EQ(fonts::fallbackChain().size(), 8);
    EXPECT_EQ(fonts::fallbackChain().first(), QStringLiteral("MjFarsiSimple"));
    EXPECT_EQ(fonts::fallbackChain().last(), QStringLiteral("Arial"));
    // The family asked for is not the first one resolved: "CabinetGrotesk" gives a list that
    // starts with "Noto Sans".
    const QStringList resolved = fonts::resolvedFamilies(QStringLiteral("CabinetGrotesk"));
    EXPECT_EQ(resolved.first(), QStringLiteral("Noto Sans"));
    EXPECT_EQ(resolved.size(), 6) << "bundled faces without repeats, then the symbol faces";
    EXPECT_EQ(resolved.last(), QStringLiteral("Noto Sans Math"));
}

TEST(ZeltoTheme, BundledFontsRegister)
{
    // The count is exact, so a change to the set of bundled fonts needs this number changed too.
    EXPECT_EQ(fonts::registerBundledFonts(), 10);
}

TEST(ZeltoColors, ContrastOnPicksReadableInk)
{
    const QColor dark(0x07, 0x10, 0x19);
    const QColor light(0xF4, 0xF7, 0xFA);
    EXPECT_EQ(ZeltoColors::contrastOn(Qt::white), dark);
    EXPECT_EQ(ZeltoColors::contrastOn(QColor(0xF0, 0xC6, 0x6D)), dark);
    EXPECT_EQ(ZeltoColors::contrastOn(QColor(0xD8, 0xA3, 0x3E)), light);
    EXPECT_EQ(ZeltoColors::contrastOn(Qt::black), light);
    EXPECT_EQ(ZeltoColors::contrastOn(QColor(0x0B, 0x14, 0x1D)), light);
    // These two golds bracket the switch of ink: a luminance near 0.60 gets the dark ink and one
    // near 0.41 the light ink, so the threshold lies between them.
    EXPECT_NEAR(ZeltoColors::relativeLuminance(QColor(0xF0, 0xC6, 0x6D)), 0.60, 0.02);
    EXPECT_NEAR(ZeltoColors::relativeLuminance(QColor(0xD8, 0xA3, 0x3E)), 0.41, 0.02);
}

// Secondary and gold text keep WCAG AA (4.5:1) on the surfaces and backgrounds of their theme; the
// palette's grey 0x7C8799 and the gold accent on white fall short of it.
TEST(ZeltoColors, SecondaryAndGoldTextReadOnTheirTheme)
{
    const struct
    {
        bool light;
        QColor surface, background;
    } themes[] = {
        {true, Qt::white, Qt::white},
        {false, QColor(0x0B, 0x14, 0x1D), QColor(0x05, 0x0A, 0x0F)},
    };
    // Three inks on two grounds in two themes make twelve ratios. In the light theme both grounds
    // are white, so a light surface of another colour would have to be entered in the table to be
    // covered.
    for (const auto &t : themes) {
        for (const QColor &ground : {t.surface, t.background}) {
            for (const QColor &ink : {ZeltoContrast::mutedText(t.light), ZeltoContrast::captionText(t.light),
                                      ZeltoContrast::accentText(t.light)})
                EXPECT_GE(ZeltoContrast::ratio(ink, ground), 4.5) << ink.name().toStdString() << " on "
                                                                  << ground.name().toStdString();
        }
    }
}

} // namespace
