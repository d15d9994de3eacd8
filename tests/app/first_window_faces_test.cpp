#include "app/zelto_vizivoro_app.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/first_screen_faces.h"
#include "state/app_state.h"
#include "services/database/database_service.h"
#include "support/first_window_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A face as the font cache tells faces apart: families, size in pixels, weight and style.
QString faceKey(const QFont &font, int dpi)
{
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * dpi / 72.0));
    return QStringLiteral("%1 | %2 px | %3%4")
        .arg(font.families().join(QLatin1Char(',')))
        .arg(pixels)
        .arg(font.weight())
        .arg(font.italic() ? QStringLiteral(" italic") : QString());
}

// The faces of the texts the window shows, each with one of its texts.
QMap<QString, QString> shownFaces(QWidget &window)
{
    QMap<QString, QString> faces;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *field = qobject_cast<QLineEdit *>(widget))
            text = field->placeholderText() + field->text();
        if (text.trimmed().isEmpty())
            continue;
        widget->ensurePolished();
        faces.insert(faceKey(widget->font(), widget->logicalDpiY()), text);
    }
    return faces;
}

struct FirstWindow {
    const char *name;
    bool setupComplete;
    const char *language;
    QSize size;
};

class FirstWindowFacesTest : public ::testing::TestWithParam<FirstWindow>, protected FirstWindowState
{
};

} // namespace

// The faces loaded while the file opens are the ones the first window's first screen draws its
// texts in: a face missing from them is loaded when the window is made, on the way to the window.
TEST_P(FirstWindowFacesTest, EveryTextOfTheFirstScreenIsInAFaceLoadedAhead)
{
    const FirstWindow &window = GetParam();
    choose(window.setupComplete, window.language);
    ASSERT_EQ(state.appLanguage, QString::fromLatin1(window.language));

    ZeltoVizivoroApp root(state);
    root.resize(window.size);
    root.show();

    QSet<QString> loaded;
    for (const QFont &font : first_screen_faces::faces(state.appLanguage))
        loaded.insert(faceKey(font, root.logicalDpiY()));
    const QMap<QString, QString> shown = shownFaces(root);
    ASSERT_FALSE(shown.isEmpty());
    for (auto face = shown.cbegin(); face != shown.cend(); ++face)
        EXPECT_TRUE(loaded.contains(face.key())) << face.key().toStdString() << " for \"" << face.value().toStdString() << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    FirstScreens, FirstWindowFacesTest,
    ::testing::Values(FirstWindow{"SetupKurdishDesktop", false, "ku", {1920, 1080}},
                      FirstWindow{"SetupKurdishSmall", false, "ku", {1000, 700}},
                      FirstWindow{"SignInKurdishDesktop", true, "ku", {1920, 1080}},
                      FirstWindow{"SignInKurdishSmall", true, "ku", {1000, 700}}),
    [](const ::testing::TestParamInfo<FirstWindow> &info) { return std::string(info.param.name); });
