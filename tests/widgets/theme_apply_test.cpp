#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Faces
{
    const char *language;
    const char *body;
    const char *title;
};

// The order leaves Persian both from a left-to-right and a right-to-left language.
const Faces faces[] = {
    {"ku", "Noto Sans Arabic", "Noto Sans Arabic"}, {"fa", "Noto Sans Arabic", "Noto Naskh Arabic"},
    {"en", "Noto Sans", "Noto Sans"},               {"fa", "Noto Sans Arabic", "Noto Naskh Arabic"},
    {"ar", "Noto Naskh Arabic", "Noto Naskh Arabic"}, {"tr", "Noto Sans", "Noto Sans"},
    {"ku", "Noto Sans Arabic", "Noto Sans Arabic"},
};

class ThemeApplyTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
        QCoreApplication::processEvents();
    }
};

TEST_F(ThemeApplyTest, OneStyleSheetPerThemeServesEveryLanguage)
{
    for (const char *mode : {"light", "dark"}) {
        applyInterfaceLanguage(QStringLiteral("ku"), QString::fromLatin1(mode));
        const QString sheet = qApp->styleSheet();
        EXPECT_FALSE(sheet.contains(QStringLiteral("font-family: \"Noto"))) << mode;
        for (const Faces &face : faces) {
            applyInterfaceLanguage(QString::fromLatin1(face.language), QString::fromLatin1(mode));
            EXPECT_EQ(qApp->styleSheet(), sheet) << face.language << " " << mode;
            EXPECT_EQ(QApplication::font().families().value(0), QString::fromLatin1(face.body)) << face.language;
        }
    }
}

// Widgets that copy their font to change its weight or size, and titles, show the face of the
// language after every switch, also after Persian's own title face.
TEST_F(ThemeApplyTest, EveryWidgetFollowsTheFaceOfTheLanguage)
{
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *plain = new QLabel(QStringLiteral("کاڵا"), &page);
    column->addWidget(plain);
    auto *bold = new QPushButton(QStringLiteral("پاشەکەوت"), &page);
    column->addWidget(bold);
    auto *title = new QLabel(QStringLiteral("ڕێکخستن"), &page);
    setTitleRole(title);
    column->addWidget(title);
    page.show();
    QCoreApplication::processEvents();
    // Copied once styled, as a selected tile does.
    QFont heavier = bold->font();
    heavier.setBold(true);
    heavier.setPointSizeF(heavier.pointSizeF() * 1.3);
    bold->setFont(heavier);

    for (const Faces &face : faces) {
        applyInterfaceLanguage(QString::fromLatin1(face.language), QStringLiteral("light"));
        QCoreApplication::processEvents();
        EXPECT_EQ(QFontInfo(plain->font()).family(), QString::fromLatin1(face.body)) << face.language;
        EXPECT_EQ(QFontInfo(bold->font()).family(), QString::fromLatin1(face.body)) << face.language;
        EXPECT_TRUE(bold->font().bold()) << face.language;
        EXPECT_EQ(QFontInfo(title->font()).family(), QString::fromLatin1(face.title)) << face.language;
    }

    // A title made while Persian is active starts in the title face.
    applyInterfaceLanguage(QStringLiteral("fa"), QStringLiteral("light"));
    QLabel late(QStringLiteral("عنوان"), &page);
    setTitleRole(&late);
    EXPECT_EQ(QFontInfo(late.font()).family(), QStringLiteral("Noto Naskh Arabic"));
}

// A part left out of a switch (a hidden page) keeps its texts and face until it is caught up,
// then matches the rest of the window.
TEST_F(ThemeApplyTest, ADeferredPartCatchesUpWithTheLanguageAndFace)
{
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *shown = new Text(QStringLiteral("پاشەکەوت"), &window);
    column->addWidget(shown);
    auto *hidden = new QWidget(&window);
    auto *inner = new QVBoxLayout(hidden);
    auto *waiting = new Text(QStringLiteral("پاشەکەوت"), hidden);
    inner->addWidget(waiting);
    column->addWidget(hidden);
    window.show();
    QCoreApplication::processEvents();
    const QString kurdish = waiting->text();

    deferLanguageChanges(hidden);
    applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->text(), ZeltoI18n::translate(QStringLiteral("پاشەکەوت")));
    EXPECT_NE(shown->text(), kurdish);
    EXPECT_EQ(waiting->text(), kurdish);
    EXPECT_TRUE(languageChangesDeferred(hidden));

    catchUpDeferred(hidden);
    EXPECT_FALSE(languageChangesDeferred(hidden));
    EXPECT_EQ(waiting->text(), shown->text());
    EXPECT_EQ(QFontInfo(waiting->font()).family(), QStringLiteral("Noto Sans"));
}

// A new palette alone repaints nothing that the style sheet has coloured: a theme switch styles
// again what can be seen at once, and a deferred part when it catches up.
TEST_F(ThemeApplyTest, AThemeSwitchColoursWhatCanBeSeenAndADeferredPartWhenItCatchesUp)
{
    const ZeltoTheme light = ZeltoTheme::light(QStringLiteral("ku"));
    const ZeltoTheme dark = ZeltoTheme::dark(QStringLiteral("ku"));
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    const auto card = [&] {
        auto *frame = new QFrame(&window);
        frame->setProperty("role", QStringLiteral("card"));
        frame->setFixedSize(120, 60);
        auto *inside = new QVBoxLayout(frame);
        inside->addWidget(new QLabel(QStringLiteral("کاڵا"), frame));
        column->addWidget(frame);
        return frame;
    };
    QFrame *shown = card();
    QFrame *held = card();
    window.show();
    QCoreApplication::processEvents();
    // The card's fill under its top edge, and the ink of its label.
    const auto fill = [](QFrame *frame) {
        const QImage image = frame->grab().toImage();
        return image.pixelColor(image.width() / 2, 4);
    };
    const auto ink = [](QFrame *frame) { return frame->findChild<QLabel *>()->palette().color(QPalette::WindowText); };
    ASSERT_EQ(fill(shown), light.surface);
    ASSERT_EQ(ink(shown), light.text);

    deferLanguageChanges(held);
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("dark"));
    QCoreApplication::processEvents();
    EXPECT_EQ(fill(shown), dark.surface);
    EXPECT_EQ(ink(shown), dark.text);

    catchUpDeferred(held);
    EXPECT_EQ(fill(held), dark.surface);
    EXPECT_EQ(ink(held), dark.text);

    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
    QCoreApplication::processEvents();
    EXPECT_EQ(fill(shown), light.surface);
    EXPECT_EQ(fill(held), light.surface);
    EXPECT_EQ(ink(held), light.text);
}

// A dialog stands on the surface colour, a step above the window behind it, in both themes.
TEST_F(ThemeApplyTest, ADialogStandsOnTheSurface)
{
    for (const char *mode : {"light", "dark"}) {
        applyInterfaceLanguage(QStringLiteral("ku"), QString::fromLatin1(mode));
        const ZeltoTheme theme = ZeltoTheme::forMode(QStringLiteral("ku"), QString::fromLatin1(mode));
        QDialog dialog;
        dialog.resize(160, 80);
        dialog.show();
        QCoreApplication::processEvents();
        const QImage image = dialog.grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), theme.surface) << mode;
    }
}

TEST_F(ThemeApplyTest, AThemedSheetFollowsASwitchInAPageBuiltAsAWindowOfItsOwn)
{
    // The program builds a page on its own (a window while it has no parent, so a theme applied
    // then marks it as one) and only then puts it in the root window; a page built inside its
    // window is the other case.
    const QColor lightInk(0x39, 0x42, 0x4E);
    const QColor darkInk(0xB8, 0xC1, 0xCE);
    for (const bool builtAlone : {true, false}) {
        SCOPED_TRACE(builtAlone ? "page built alone" : "page built in its window");
        applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("dark"));
        QWidget root;
        auto *rootColumn = new QVBoxLayout(&root);
        auto *page = new QWidget(builtAlone ? nullptr : &root);
        auto *caption = new QLabel(QStringLiteral("caption"), page);
        setThemedSheet(caption, QStringLiteral("font-size: 9px;"), QStringLiteral("color: %1;").arg(lightInk.name()),
                       QStringLiteral("color: %1;").arg(darkInk.name()));
        (new QVBoxLayout(page))->addWidget(caption);
        if (builtAlone)
            applyInterfaceLanguage(QStringLiteral("en"), QStringLiteral("dark"));
        rootColumn->addWidget(page);
        root.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(caption->palette().color(QPalette::WindowText), darkInk);

        for (const auto &[mode, ink] : {std::pair{"light", lightInk}, {"dark", darkInk}, {"light", lightInk}}) {
            applyInterfaceLanguage(QStringLiteral("en"), QString::fromLatin1(mode));
            QCoreApplication::processEvents();
            EXPECT_EQ(caption->palette().color(QPalette::WindowText), ink) << mode;
        }
    }
}

} // namespace
