#include "core/fonts.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Faces
{
    int all = 0;
    int icons = 0;
};

Faces systemFaces(FcConfig *config)
{
    Faces faces;
    FcFontSet *set = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; set && i < set->nfont; ++i) {
        ++faces.all;
        FcChar8 *family = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            if (QString::fromUtf8(reinterpret_cast<const char *>(family)) == fonts::iconFamily()) {
                ++faces.icons;
                break;
            }
        }
    }
    return faces;
}

using Config = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;

} // namespace

// The program draws its icons with the face it carries; the system's copies of it (the package
// installs it as TrueType, WOFF and WOFF2) are left out, and every other installed font stays.
TEST(ProgramFontConfiguration, LeavesOutOnlyTheSystemsCopiesOfTheIconFont)
{
    const Config system(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    const Config program(fonts::programConfiguration(), FcConfigDestroy);
    ASSERT_TRUE(system && program);
    const Faces before = systemFaces(system.get());
    const Faces after = systemFaces(program.get());
    EXPECT_EQ(after.icons, 0);
    EXPECT_EQ(after.all, before.all - before.icons);
    EXPECT_GT(after.all, 0);
}
