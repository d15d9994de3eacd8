// The frame the professional centres stand in, seen through the ERP centre.
#include "screens/common/centre_frame.h"
#include "screens/erp/erp_control_center_screen.h"
#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/page_makeup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A centre of two tabs, each a form drawn anew from what the last read counted.
class FormCentre : public CentreFrame
{
public:
    explicit FormCentre(AppState &state) : CentreFrame(state, QStringLiteral("form"))
    {
        setUp({{0, [] { return QStringLiteral("One"); }, [this] { return form(0); }},
               {0, [] { return QStringLiteral("Two"); }, [this] { return form(1); }}},
              Qt::black);
    }
    int reads = 0;
    using CentreFrame::refresh;

protected:
    Read reading() override
    {
        return [this](DatabaseService &) -> Landing { return [this] { ++reads; }; };
    }

private:
    QWidget *form(int tab)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *name = new QLineEdit(QStringLiteral("read %1").arg(reads), content);
        name->setObjectName(QStringLiteral("name%1").arg(tab));
        column->addWidget(name);
        auto *note = new QPlainTextEdit(content);
        note->setObjectName(QStringLiteral("note%1").arg(tab));
        column->addWidget(note);
        return content;
    }
};

class CentreFrameTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    std::unique_ptr<ErpControlCenterScreen> open()
    {
        auto centre = std::make_unique<ErpControlCenterScreen>(state);
        centre->resize(1100, 860);
        centre->show();
        pageMakeup::loaded(*centre);
        return centre;
    }
    static int visibleCount(QWidget *root, const char *name)
    {
        int count = 0;
        for (QWidget *widget : root->findChildren<QWidget *>(QString::fromLatin1(name)))
            count += widget->isVisibleTo(root) ? 1 : 0;
        return count;
    }
};

TEST_F(CentreFrameTest, F5ReadsAgainBesideTheWindowAndKeepsTheChosenTab)
{
    auto centre = open();
    centre->tabs()->setCurrentIndex(2);
    sql::exec(folder.database().database(),
              QStringLiteral("INSERT INTO warehouses(code, name, is_default, is_active, created_at) "
                             "VALUES ('W2', 'Back store', 0, 1, '2026-01-01T00:00:00.000')"));
    QApplication::setActiveWindow(centre.get());
    centre->tabs()->setFocus();
    QTest::keyClick(centre->tabs(), Qt::Key_F5);
    EXPECT_TRUE(centre->isLoading());
    ASSERT_TRUE(pageMakeup::waitFor([&] { return !centre->isLoading(); }));
    EXPECT_EQ(centre->tabs()->currentIndex(), 2);
    const QStringList texts = pageMakeup::of(centre->tabs()->currentWidget()).texts;
    EXPECT_TRUE(texts.filter(QStringLiteral("Back store")).size() == 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visibleCount(centre.get(), "erpHero"), 1);
}

TEST_F(CentreFrameTest, AFailedReadShowsTheErrorUntilARetryReads)
{
    sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE warehouses RENAME TO warehouses_away"));
    auto centre = open();
    EXPECT_FALSE(centre->loadError().isEmpty());
    EXPECT_EQ(visibleCount(centre.get(), "erpLoadError"), 1);
    EXPECT_TRUE(centre->tabs()->isHidden());
    EXPECT_EQ(visibleCount(centre.get(), "erpHero"), 0);

    sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE warehouses_away RENAME TO warehouses"));
    QTest::mouseClick(centre->findChild<QPushButton *>(QStringLiteral("erpRetry")), Qt::LeftButton);
    pageMakeup::loaded(*centre);
    EXPECT_TRUE(centre->loadError().isEmpty());
    EXPECT_EQ(visibleCount(centre.get(), "erpLoadError"), 0);
    EXPECT_FALSE(centre->tabs()->isHidden());
    EXPECT_EQ(visibleCount(centre.get(), "erpHero"), 1);
}

// What the owner typed outlasts a read beside the window (F5), a language switch and a refresh
// after a write made in another tab; the caret stays where it was. The tab the write came from
// shows its forms as the rows now stand.
TEST_F(CentreFrameTest, TypedTextOutlastsReadsSwitchesAndWritesElsewhere)
{
    auto centre = std::make_unique<FormCentre>(state);
    centre->resize(800, 600);
    centre->show();
    pageMakeup::loaded(*centre);
    const auto field = [&](const char *name) { return centre->findChild<QLineEdit *>(QString::fromLatin1(name)); };
    const auto note = [&](const char *name) { return centre->findChild<QPlainTextEdit *>(QString::fromLatin1(name)); };
    ASSERT_NE(field("name1"), nullptr);
    field("name1")->setText(QStringLiteral("Typed by hand"));
    field("name1")->setModified(true);
    field("name1")->setCursorPosition(5);
    note("note1")->setPlainText(QStringLiteral("A note"));
    note("note1")->document()->setModified(true);

    const struct
    {
        const char *occasion;
        std::function<void()> act;
    } occasions[] = {
        {"a read beside the window", [&] {
             centre->load();
             ASSERT_TRUE(pageMakeup::waitFor([&] { return !centre->isLoading(); }));
         }},
        {"a language switch", [&] {
             QEvent change(QEvent::LanguageChange);
             QCoreApplication::sendEvent(centre.get(), &change);
         }},
        {"a write in the other tab", [&] {
             centre->tabs()->setCurrentIndex(0);
             centre->refresh();
         }},
    };
    for (const auto &occasion : occasions) {
        const int before = centre->reads;
        occasion.act();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SCOPED_TRACE(occasion.occasion);
        ASSERT_EQ(centre->findChildren<QLineEdit *>(QStringLiteral("name1")).size(), 1);
        EXPECT_EQ(field("name1")->text(), QStringLiteral("Typed by hand"));
        EXPECT_TRUE(field("name1")->isModified());
        EXPECT_EQ(field("name1")->cursorPosition(), 5);
        EXPECT_EQ(note("note1")->toPlainText(), QStringLiteral("A note"));
        EXPECT_TRUE(note("note1")->document()->isModified());
        // A field nobody typed into shows what the page was drawn with.
        EXPECT_EQ(field("name0")->text(), QStringLiteral("read %1").arg(centre->reads));
        EXPECT_GE(centre->reads, before);
    }

    centre->tabs()->setCurrentIndex(1);
    centre->refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(field("name1")->text(), QStringLiteral("read %1").arg(centre->reads)) << "the tab of the write starts afresh";
    EXPECT_FALSE(field("name1")->isModified());
    EXPECT_TRUE(note("note1")->toPlainText().isEmpty());
}

} // namespace
