#include "app/zelto_vizivoro_app.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "state/app_state.h"
#include "support/first_window_state.h"

#include <QApplication>
#include <QEvent>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// Counts the style changes each living object is told of: an object's count goes with it, so
// that one made later at the same address (a screen built again for another width) counts anew.
class StyleChanges : public QObject
{
public:
    QHash<const QObject *, int> counts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange && counts[watched]++ == 0)
            connect(watched, &QObject::destroyed, this, [this, watched] { counts.remove(watched); });
        return false;
    }
};

struct FirstWindow {
    const char *name;
    bool setupComplete;
    const char *language;
};

class FirstWindowStylingTest : public ::testing::TestWithParam<FirstWindow>, protected FirstWindowState
{
};

} // namespace

// A widget with a style sheet of its own that is put into another parent is styled again with
// every widget below it; a first screen built from blocks made on their own and moved into place
// styled its deepest labels once for every level above them. A widget without a sheet of its own
// is styled when it is first shown, and at most once more when a sheet above it changes.
TEST_P(FirstWindowStylingTest, AWidgetWithoutASheetOfItsOwnIsStyledAtMostTwice)
{
    const FirstWindow &window = GetParam();
    choose(window.setupComplete, window.language);

    StyleChanges changes;
    qApp->installEventFilter(&changes);
    ZeltoVizivoroApp root(state);
    root.resize(1920, 1000);
    root.show();
    qApp->removeEventFilter(&changes);

    int looked = 0;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        if (!widget->styleSheet().isEmpty())
            continue;
        ++looked;
        EXPECT_LE(changes.counts.value(widget), 2)
            << widget->metaObject()->className() << " \"" << widget->objectName().toStdString() << "\" in "
            << (widget->parentWidget() ? widget->parentWidget()->objectName().toStdString() : std::string());
    }
    EXPECT_GT(looked, 10);
}

INSTANTIATE_TEST_SUITE_P(FirstScreens, FirstWindowStylingTest,
                         ::testing::Values(FirstWindow{"SetupKurdish", false, "ku"}, FirstWindow{"SetupEnglish", false, "en"},
                                           FirstWindow{"SignInKurdish", true, "ku"}, FirstWindow{"SignInArabic", true, "ar"}),
                         [](const ::testing::TestParamInfo<FirstWindow> &info) { return std::string(info.param.name); });
