#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/shell_sheets.h"
#include "services/database/database_service.h"
#include "state/app_state.h"
#include "support/screen_checks.h"
#include "support/temp_data_folder.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ShellSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state = std::make_unique<AppState>(folder.database());
        state->reload();
        state->setAppThemeMode(QStringLiteral("light"));
        shell = std::make_unique<HomeShell>(*state);
        shell->sheetCloseDelayMs = 0;
        shell->resize(700, 560);
        shell->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        shell.reset();
        applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
    }

    TempDataFolder folder;
    std::unique_ptr<AppState> state;
    std::unique_ptr<HomeShell> shell;
};

// What a screen shows of a window when nothing blends it with the windows below (a desktop
// without a compositor): the window's own pixels over black.
QImage onPlainScreen(QWidget *window)
{
    const QImage own = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage screen(own.size(), QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    painter.drawImage(0, 0, own);
    return screen;
}

TEST_F(ShellSheetsTest, TheShellSheetsDimThePageBehindThemWhereverTheyOpen)
{
    struct Sheet
    {
        const char *name;
        std::function<QDialog *()> open;
    };
    const Sheet sheets[] = {
        {"account", [&]() -> QDialog * {
             shell->_showAccountCenter();
             return shell->accountSheet();
         }},
        {"modules", [&]() -> QDialog * {
             shell->_showMoreMenu();
             return shell->moduleSheet();
         }},
    };
    const QImage page = shell->grab().toImage();
    for (const Sheet &entry : sheets) {
        SCOPED_TRACE(entry.name);
        QDialog *sheet = entry.open();
        ASSERT_NE(sheet, nullptr);
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet->isVisible());
        const QImage shown = onPlainScreen(sheet);
        const QPoint offset = sheet->mapToGlobal(QPoint(0, 0)) - shell->mapToGlobal(QPoint(0, 0));
        const auto *panel = sheet->findChild<QFrame *>(QStringLiteral("sheetPanel"));
        ASSERT_NE(panel, nullptr);
        ASSERT_GT(panel->y(), 40) << "the sheet leaves some of the page in view";

        // The page above the panel shows through, darkened: a light page turns grey, not black.
        int compared = 0;
        for (int y = 4; y < panel->y() - 4; y += 13) {
            for (int x = 4; x < sheet->width() - 4; x += 17) {
                const QColor under = page.pixelColor(QPoint(x, y) + offset);
                const QColor seen = shown.pixelColor(x, y);
                const auto dimmed = [](int channel) { return int(channel * (1 - BottomSheet::dimming) + 0.5); };
                ASSERT_NEAR(seen.red(), dimmed(under.red()), 2) << x << "," << y;
                ASSERT_NEAR(seen.green(), dimmed(under.green()), 2) << x << "," << y;
                ASSERT_NEAR(seen.blue(), dimmed(under.blue()), 2) << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 20);
        // The panel itself is not dimmed (read in its margin, below the rounded corner).
        EXPECT_EQ(shown.pixelColor(panel->x() + 8, panel->y() + 40), QColor(Qt::white));

        sheet->reject();
        QCoreApplication::processEvents();
    }
}

// Icon glyphs drawn as text on labels: the glyph's colour against what the label shows where the
// glyph is left out (its own fill, the card or bar under it).
QStringList glyphLabelFaults(QWidget *root, const QString &skipped)
{
    QList<QLabel *> labels;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        bool inSkipped = false;
        for (const QWidget *w = label; w && w != root; w = w->parentWidget())
            inSkipped = inSkipped || w->objectName() == skipped;
        if (!inSkipped && label->isVisible() && label->property("zeltoIcon").toBool())
            labels.append(label);
    }
    QStringList texts;
    for (QLabel *label : labels) {
        texts.append(label->text());
        label->setText(QString());
    }
    const QImage bare = root->grab().toImage();
    for (int i = 0; i < labels.size(); ++i)
        labels[i]->setText(texts[i]);
    QStringList faults;
    for (QLabel *label : labels) {
        const QColor ink = label->palette().color(QPalette::WindowText);
        const QColor ground = bare.pixelColor(label->mapTo(root, label->rect().center()));
        const double contrast = ZeltoContrast::ratio(ink, ground);
        if (contrast < 3.0) {
            faults.append(QStringLiteral("icon %1 in #%2: %3:1, %4 on %5")
                              .arg(QString::number(label->text().at(0).unicode(), 16), label->parentWidget()->objectName())
                              .arg(contrast, 0, 'f', 2)
                              .arg(ink.name(), ground.name()));
        }
    }
    return faults;
}

// The icons of the shell's bars and side list, and the texts beside them, in the theme the shell
// was built in and after a switch from the other one, on a wide window (side list) and a narrow one
// (bottom bar).
TEST(ShellIcons, EveryShellIconStandsOutInBothThemesAlsoAfterASwitch)
{
    struct Case
    {
        const char *built;
        const char *shown;
        int width;
    };
    const Case cases[] = {
        {"light", "light", 1280}, {"dark", "dark", 1280}, {"dark", "light", 1280}, {"light", "dark", 1280},
        {"light", "light", 700},  {"dark", "dark", 700},  {"dark", "light", 700},  {"light", "dark", 700},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("built %1, shown %2, %3 wide").arg(c.built, c.shown).arg(c.width).toStdString());
        TempDataFolder folder;
        AppState state(folder.database());
        state.reload();
        state.setAppThemeMode(QString::fromLatin1(c.built));
        // As in the program, the shell is built on its own and then put in the root window.
        QWidget root;
        auto *shell = new HomeShell(state);
        (new QVBoxLayout(&root))->addWidget(shell);
        root.layout()->setContentsMargins(0, 0, 0, 0);
        root.resize(c.width, 720);
        root.show();
        shell->openPage(3);
        QCoreApplication::processEvents();
        if (qstrcmp(c.built, c.shown) != 0) {
            state.setAppThemeMode(QString::fromLatin1(c.shown));
            QCoreApplication::processEvents();
        }

        screenChecks::Options options;
        shell->pages()->setObjectName(QStringLiteral("shellPages"));
        options.skippedObjectNames = {QStringLiteral("shellPages")};
        QStringList faults = screenChecks::iconFaults(&root, options);
        faults += screenChecks::legibilityFaults(&root, options);
        faults += glyphLabelFaults(&root, QStringLiteral("shellPages"));
        for (const QString &fault : faults)
            ADD_FAILURE() << fault.toStdString();
    }
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
}

TEST(ShellSheetsReading, TheAccountAndModuleSheetsReadInEveryLanguageAndTheme)
{
    TempDataFolder folder;
    AppState state(folder.database());
    folder.database().saveSetting(QStringLiteral("owner_name"), QStringLiteral("ئارام کەریم"));
    state.reload();
    const auto shell = [&]() -> std::unique_ptr<QWidget> {
        auto page = std::make_unique<HomeShell>(state);
        page->sheetCloseDelayMs = 0;
        page->resize(1024, 700);
        return page;
    };
    screenChecks::Options options;
    options.size = QSize(1024, 700);
    options.enteredTexts = {QStringLiteral("ئارام کەریم")};
    // The language button names the interface language by its code ("... • KU").
    options.allowedWords = {QStringLiteral("KU"), QStringLiteral("AR"), QStringLiteral("FA")};
    screenChecks::expectSheetReadableEverywhere(
        state, QStringLiteral("account_sheet"), shell,
        [](QWidget *page) { static_cast<HomeShell *>(page)->_showAccountCenter(); }, options);
    screenChecks::expectSheetReadableEverywhere(
        state, QStringLiteral("module_sheet"), shell,
        [](QWidget *page) { static_cast<HomeShell *>(page)->_showMoreMenu(); }, options);
}

} // namespace
