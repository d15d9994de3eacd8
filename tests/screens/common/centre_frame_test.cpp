// The frame the professional centres stand in, seen through the ERP centre.
#include "screens/erp/erp_control_center_screen.h"
#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/page_makeup.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

} // namespace
