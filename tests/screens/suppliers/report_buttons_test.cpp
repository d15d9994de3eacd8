/*
 * Runs one parameterised test over five pairs of page and button, checking that a click leads
 * through the period sheet to a PDF preview of the expected report kind. Each row of the table
 * carries a factory for its page, so the test body knows no page class. The body seeds a supplier,
 * reloads the shared state, builds the page and brings the button into view. The handler that
 * answers the modal sheet has to be registered before the click, because the sheet is expected to
 * open and close during it. What the presenter recorded is then compared with a title built from
 * the row's kind.
 */
#include "screens/customers/customers_screen.h"
#include "screens/erp/erp_control_center_screen.h"
#include "screens/purchases/purchases_screen.h"
#include "screens/purchases/purchasing_fixture.h"
#include "screens/reports/report_period_sheet.h"
#include "screens/suppliers/suppliers_screen.h"
#include "services/reports/professional_report_service.h"
#include "support/page_makeup.h"

#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

// The page text names the case in failure messages and becomes the suffix of the test's name, so
// it must be unique and hold only letters, digits or underscores, as GoogleTest demands of such
// names.
struct ReportButtonCase
{
    const char *page;
    const char *button;
    ProfessionalReportKind kind;
    std::function<QWidget *(AppState &)> build;
};

// GoogleTest finds this overload through the argument's namespace and prints the page name, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const ReportButtonCase &entry, std::ostream *out)
{
    *out << entry.page;
}

class ReportButtonsTest : public ::testing::TestWithParam<ReportButtonCase>, public PurchasingFixture
{
};

} // namespace

// Each purchasing and customer page's report button walks the whole report road: the period sheet
// of its kind, then the PDF preview titled with that kind.
TEST_P(ReportButtonsTest, TheButtonOpensThePeriodSheetAndPreviewsTheReportOfItsKind)
{
    const ReportButtonCase &entry = GetParam();
    addSupplier(QStringLiteral("Azad"), 50000);
    state.reload();
    // The factory returns a bare pointer. The unique_ptr owns it at once, so the page is destroyed
    // even when an ASSERT leaves the test early.
    std::unique_ptr<QWidget> page(entry.build(state));
    page->resize(1100, 760);
    page->show();
    QApplication::processEvents();
    // A centre reads its lists beside the window: the button is there once they have landed.
    pageMakeup::waitFor([&] { return page->findChild<QPushButton *>(QString::fromLatin1(entry.button)) != nullptr; });
    auto *push = page->findChild<QPushButton *>(QString::fromLatin1(entry.button));
    ASSERT_NE(push, nullptr) << entry.page;
    // A button on a tab is clicked with its tab shown.
    for (QTabWidget *tabs : page->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(push))
                tabs->setCurrentIndex(i);
    QApplication::processEvents();
    ASSERT_TRUE(push->isVisible()) << entry.page;
    ASSERT_TRUE(push->isEnabled()) << entry.page;

    bool sheetSeen = false;
    // An ASSERT in a lambda leaves only the lambda. The flag is set after the cast has succeeded,
    // so it tells the outer test that the right sheet came up.
    onNextModal([&](QDialog *dialog) {
        auto *sheet = qobject_cast<ReportPeriodSheet *>(dialog);
        ASSERT_NE(sheet, nullptr);
        sheetSeen = true;
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    });
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_TRUE(sheetSeen) << entry.page;
    ASSERT_EQ(presenter.shown.size(), 1) << entry.page;
    EXPECT_EQ(presenter.shown[0].kind, QStringLiteral("preview"));
    EXPECT_EQ(presenter.shown[0].title,
              QStringLiteral("PDF • ") + ZeltoI18n::translate(report_kind::title(entry.kind)));
    EXPECT_TRUE(presenter.shown[0].bytes.startsWith("%PDF"));
}

// The two supplier rows share their button and kind and differ in the flag given to
// SuppliersScreen, so the button is tried in both modes of that page.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReportButtonsTest,
    ::testing::Values(
        ReportButtonCase{"purchases", "purchaseReportButton", ProfessionalReportKind::purchases,
                         [](AppState &s) -> QWidget * { return new PurchasesScreen(s, {}, {}); }},
        ReportButtonCase{"suppliers", "supplierDebtReportButton", ProfessionalReportKind::supplierDebts,
                         [](AppState &s) -> QWidget * { return new SuppliersScreen(s, false); }},
        ReportButtonCase{"supplierDebts", "supplierDebtReportButton", ProfessionalReportKind::supplierDebts,
                         [](AppState &s) -> QWidget * { return new SuppliersScreen(s, true); }},
        ReportButtonCase{"customers", "receivablesReportButton", ProfessionalReportKind::receivables,
                         [](AppState &s) -> QWidget * { return new CustomersScreen(s); }},
        ReportButtonCase{"erpReceivables", "recvPdf", ProfessionalReportKind::receivables,
                         [](AppState &s) -> QWidget * { return new ErpControlCenterScreen(s); }}),
    [](const ::testing::TestParamInfo<ReportButtonCase> &info) { return std::string(info.param.page); });
