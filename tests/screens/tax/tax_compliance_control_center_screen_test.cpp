#include "screens/tax/tax_compliance_control_center_screen.h"

#include "../wallets/screen_helpers.h"
#include "platform/file_dialogs.h"
#include "services/database/sql.h"
#include "services/tax/tax_compliance_schema.h"
#include "services/tax/tax_compliance_service.h"
#include "support/button_looks.h"
#include "support/page_makeup.h"
#include "support/screen_checks.h"
#include "core/i18n/service_messages.h"
#include "core/format/bidi.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"

#include <algorithm>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

// The save dialog as a user answers it: cancelled, or saved into a temporary folder.
class RecordingFileDialogs : public FileDialogs
{
public:
    // Stays as set until a test changes it. It is looked at after the name is recorded and
    // whileOpen has run, so a cancelled save still leaves its offered name behind.
    bool cancel = false;
    // Runs while the dialog is open (the user acting on the page meanwhile).
    std::function<void()> whileOpen;
    // Grows by one name for each save request, cancelled ones included, so last() is the newest
    // request and size() counts them all.
    QStringList offeredNames;
    // Changes only when a save is accepted. After a cancelled save it still points at the file
    // accepted before, or is empty if there was none.
    QString lastPath;

    std::optional<PickedFile> openFile(const QStringList &) override { return std::nullopt; }
    // The bytes handed in are ignored and only a path is returned. The file at that path is
    // written by the caller, so lastBytes() shows what was really saved, not what was offered.
    std::optional<QString> saveFile(const QString &, const QString &defaultName, const QStringList &,
                                    const QByteArray &) override
    {
        offeredNames << defaultName;
        // The callback is taken out of the member before it runs. If it sets off another save,
        // that one finds whileOpen empty and does not call it again.
        if (whileOpen)
            std::exchange(whileOpen, {})();
        if (cancel)
            return std::nullopt;
        // The name is joined to the folder as it stands, so a slash in it would point into a
        // subfolder that does not exist. The file can only be written there if the page offers a
        // plain file name.
        lastPath = folder.path() + QLatin1Char('/') + defaultName;
        return lastPath;
    }
    // Gives an empty array when the file cannot be opened, as before the first accepted save. A
    // check on the content then fails instead of crashing.
    QByteArray lastBytes() const
    {
        QFile file(lastPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    // Removes itself and the files in it when the fixture goes, so saved files do not pass from
    // one test to the next.
    QTemporaryDir folder;
};

class TaxCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    TaxCentreTest()
    {
        // Set before a page is opened, so that saves reach this object and no real dialog waits
        // for an answer.
        FileDialogs::setInstance(&dialogs);
        // The owner's name is what the page signs its actions with. Tests look for it in
        // finalized_by and created_by, so a change here has to be made there too.
        db().saveSetting(QStringLiteral("owner_name"), QStringLiteral("Aram Ali"));
        db().saveSetting(QStringLiteral("shop_name"), QStringLiteral("Nova"));
        // The settings were written straight to the database, and the state has to read them again
        // before a page is built on it.
        state.reload();
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while dialogs still exists. Without this it would point at a dead object in the next test.
    ~TaxCentreTest() override { FileDialogs::setInstance(nullptr); }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    QVariant scalar(const QString &query, const sql::Params &params = {}) { return sql::scalar(raw(), query, params); }

    qint64 standardCode()
    {
        return scalar(QStringLiteral("SELECT id FROM tax_codes WHERE tax_code = 'STANDARD'")).toLongLong();
    }
    // 15 % for sales and purchases alike, in force from the start of 2020. It therefore covers the
    // sale of 14 March 2026 that addSale stores, which is what makes the snapshot's tax 150.
    void addStandardRate()
    {
        TaxComplianceService(db()).addEffectiveTaxRate(standardCode(), QStringLiteral("both"), 15, false,
                                                       QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                       QStringLiteral("MOF-2020/7"), QStringLiteral("Aram Ali"));
    }
    // A sale of 1000 plus 15 % tax (1150), as the point of sale stores it.
    qint64 addSale(const QString &number)
    {
        // Written by SQL, so no tax document comes with it and the test decides when to capture.
        // The row agrees with itself: 4 x 250 = 1000 on its single line, plus 150 tax gives 1150,
        // fully paid.
        sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, paid, "
                                        "payment_method, currency, exchange_rate) VALUES (?, 'Rawa', '2026-03-14T10:00:00.000', "
                                        "1000, 0, 150, 1150, 1150, 'Cash', 'IQD', 1)"),
                  {number});
        // Read before the item is inserted, because that insert replaces the connection's last id
        // and the invoice's own would be lost.
        const qint64 invoice = sql::lastInsertId(raw());
        sql::exec(raw(), QStringLiteral("INSERT INTO invoice_items(invoice_id, product_name, qty, unit_price, total) "
                                        "VALUES (?, 'Cable', 4, 250, 1000)"),
                  {invoice});
        return invoice;
    }
    // Adds the rate itself, and before the capture, which works out the tax from the rate in
    // force. Tests that call this do not call addStandardRate as well.
    qint64 finalizedSale(const QString &number)
    {
        addStandardRate();
        TaxComplianceService service(db());
        const qint64 document = service.captureInvoice(addSale(number), QStringLiteral("Aram Ali"));
        service.finalizeTaxDocument(document, QStringLiteral("Aram Ali"));
        return document;
    }

    // Reloads the state first, so rows a test wrote by SQL are seen. The tab is chosen only after
    // the page has loaded, since a read opens the first tab and would undo the choice. The width
    // of 1100 is the least at which the overview tiles stand in one row.
    std::unique_ptr<TaxComplianceControlCenterScreen> openPage(int tab = 0)
    {
        state.reload();
        auto page = std::make_unique<TaxComplianceControlCenterScreen>(state);
        pageMakeup::loaded(*page);
        page->resize(1100, 900);
        page->show();
        if (page->tabs())
            page->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        return page;
    }
    // Needs a page that has its tabs; there is no null check here as there is in openPage.
    static QWidget *currentTab(TaxComplianceControlCenterScreen *page) { return page->tabs()->currentWidget(); }
    // The first enabled control of that name on the open tab (cards repeat their action names).
    static void press(TaxComplianceControlCenterScreen *page, const char *name)
    {
        // A tab just chosen is laid out before a person can press in it.
        QApplication::processEvents();
        // Searches the open tab only, so a button in the page's header has to be found and clicked
        // by other means. Disabled buttons are passed over, which is why tests that expect one
        // look it up themselves.
        for (QAbstractButton *button : currentTab(page)->findChildren<QAbstractButton *>(QString::fromLatin1(name))) {
            if (button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                // Leaves at once after the click. The action may have redrawn the page, and the
                // remaining pointers in the list could then belong to deleted buttons.
                return;
            }
        }
        // Records a failure but does not stop the test, so the checks after the press still run
        // and may fail in its wake.
        ADD_FAILURE() << "no enabled control " << name;
    }
    // All cards share one object name, and a property tells their kinds apart. property() gives an
    // invalid value for a property that was never set, so a card counts as soon as it carries the
    // property, whatever its value.
    static QList<QWidget *> cardsWith(QWidget *root, const char *property)
    {
        QList<QWidget *> found;
        for (QWidget *widget : root->findChildren<QWidget *>(QStringLiteral("taxCard"))) {
            if (widget->property(property).isValid())
                found << widget;
        }
        return found;
    }

    RecordingFileDialogs dialogs;
};

// ---- display rules ----

TEST(TaxCentreRules, StatusWordsTakeTheirColours)
{
    const struct {
        const char *status;
        QColor color;
    } cases[] = {{"finalized", ZeltoColors::green}, {"locked", ZeltoColors::green},  {"draft", ZeltoColors::blue},
                 {"calculated", ZeltoColors::blue}, {"exported", ZeltoColors::accent}, {"rejected", ZeltoColors::error},
                 {"cancelled", ZeltoColors::error}, {"superseded", ZeltoColors::muted}, {"", ZeltoColors::muted}};
    // The status is added to the message because a mismatch does not stop the loop, and the
    // colours alone would not tell which row was wrong.
    for (const auto &c : cases)
        EXPECT_EQ(TaxComplianceControlCenterScreen::statusColor(QString::fromLatin1(c.status)), c.color) << c.status;
}

TEST(TaxCentreRules, FailureTextsReadWithoutKindPrefixOrRawCode)
{
    // Two rules are tried: a leading kind and the spaces after it are dropped, however many there
    // are, and a bare code is exchanged for a whole sentence.
    const struct {
        const char *raw;
        const char *shown;
    } cases[] = {{"Invalid argument(s): Manual filing reference is required", "Manual filing reference is required"},
                 {"Bad state:   Only a draft tax document can be finalized", "Only a draft tax document can be finalized"},
                 {"Unsupported operation: x", "x"},
                 {"FILED_TAX_RETURN_IMMUTABLE", "This tax return is filed and cannot change"},
                 {"FormatException: bad", "bad"}};
    for (const auto &c : cases)
        EXPECT_EQ(ZeltoServiceMessages::forPerson(QString::fromLatin1(c.raw), QStringLiteral("en")), QString::fromLatin1(c.shown));
}

// Text that is no number and a value that is not there both give 0 instead of an error. An id is
// cut, not rounded: 7.9 becomes 7, not 8.
TEST(TaxCentreRules, MissingNumbersCountAsZero)
{
    EXPECT_EQ(TaxComplianceControlCenterScreen::n(QVariant()), 0.0);
    EXPECT_EQ(TaxComplianceControlCenterScreen::n(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(TaxComplianceControlCenterScreen::n(2.5), 2.5);
    EXPECT_EQ(TaxComplianceControlCenterScreen::id(QVariant()), 0);
    EXPECT_EQ(TaxComplianceControlCenterScreen::id(7.9), 7);
}

// ---- page ----

TEST_F(TaxCentreTest, AFailedLoadIsShownWithRetryAndTheActorFallsBackToTheProductName)
{
    // Takes away one table the page reads, so that its load fails in the database itself.
    sql::exec(raw(), QStringLiteral("DROP TABLE tax_audit_events"));
    auto page = openPage();
    EXPECT_FALSE(page->loadError().isEmpty());
    EXPECT_TRUE(page->tabs()->isHidden());
    ASSERT_NE(page->findChild<QPushButton *>(QStringLiteral("taxRetry")), nullptr);

    // Puts the missing table back beside those still standing. The page does not notice by itself;
    // it takes the press on Retry, and then a wait for the new read, before the tabs return.
    TaxComplianceSchema::create(raw());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("taxRetry")), Qt::LeftButton);
    pageMakeup::loaded(*page);
    EXPECT_TRUE(page->loadError().isEmpty());
    ASSERT_FALSE(page->tabs()->isHidden());
    EXPECT_EQ(page->tabs()->count(), 5);

    // Three spaces stand for a name that is filled in but blank. It has to count as no name, or
    // actions would be signed with white space.
    db().saveSetting(QStringLiteral("owner_name"), QStringLiteral("   "));
    state.reload();
    EXPECT_EQ(page->actor(), QStringLiteral("ZELTO Zuzozuva"));
}

TEST_F(TaxCentreTest, OverviewShowsFiguresAndATamperedChainTurnsTheBadgeRed)
{
    finalizedSale(QStringLiteral("S-1"));
    auto page = openPage();
    // A tile that is not found gives an empty text, so the check on it fails and the test goes on
    // without using a null pointer.
    const auto value = [&](const char *metric) {
        auto *tile = page->findChild<QWidget *>(QStringLiteral("metric_") + QLatin1String(metric));
        return tile ? tile->findChild<QLabel *>(QStringLiteral("metricValue"))->text() : QString();
    };
    EXPECT_TRUE(value("configured_rates").contains(QLatin1Char('1')));
    EXPECT_TRUE(value("final_documents").contains(QLatin1Char('1')));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("taxAuditBadge"))->findChild<QLabel *>(QStringLiteral("heroBadgeText"))->text().contains(
        QStringLiteral("Audit سالمە")));
    EXPECT_EQ(cardsWith(currentTab(page.get()), "taxDocumentId").size(), 1);

    // The guards come off first so that the update below can change an event already stored.
    // Altering one field of the oldest event is enough for the badge to change its text.
    TaxComplianceSchema::dropGuards(raw());
    sql::exec(raw(), QStringLiteral("UPDATE tax_audit_events SET actor = 'Mallory' WHERE id = (SELECT MIN(id) FROM tax_audit_events)"));
    page->refresh();
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("taxAuditBadge"))->findChild<QLabel *>(QStringLiteral("heroBadgeText"))->text().contains(
        QStringLiteral("کێشەی Audit")));
    QWidget *exportBadge = page->findChild<QWidget *>(QStringLiteral("taxExportBadge"));
    ASSERT_NE(exportBadge, nullptr);
    EXPECT_EQ(exportBadge->findChild<QLabel *>(QStringLiteral("heroBadgeText"))->text(), QStringLiteral("Export-only"));

    // Four tiles in a row from 1100 wide, two rows of two below that; the open tab stays.
    const auto tileRows = [&] {
        // The layout is looked up again on each call, not kept. A QGridLayout does not lower its
        // row count when items are taken out, so going back from two rows to one shows only on a
        // fresh grid.
        auto *grid = qobject_cast<QGridLayout *>(page->findChild<QWidget *>(QStringLiteral("taxMetrics"))->layout());
        return grid ? grid->rowCount() : 0;
    };
    page->resize(1200, 900);
    QApplication::processEvents();
    EXPECT_EQ(tileRows(), 1);
    // Another tab than the first is chosen before the page is narrowed, so the check below can
    // tell that a new arrangement of the tiles, unlike a read, leaves the open tab alone.
    page->tabs()->setCurrentIndex(1);
    page->resize(900, 900);
    QApplication::processEvents();
    EXPECT_EQ(tileRows(), 2);
    EXPECT_EQ(page->tabs()->currentIndex(), 1);

    // The width that counts is the window's: beside a navigation rail the page is narrower.
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *rail = new QWidget(&window);
    // Of the window's 1200, the rail leaves the page at most 940. Judged by its own width the page
    // would show two rows of tiles; judged by the window's it shows one.
    rail->setFixedWidth(260);
    row->addWidget(rail);
    row->addWidget(page.get());
    window.resize(1200, 900);
    window.show();
    QApplication::processEvents();
    EXPECT_LT(page->width(), 1100);
    EXPECT_EQ(tileRows(), 1);
    // The page has to leave the window before the test ends. The window was declared later and is
    // destroyed first, and it would delete the page as its child; the unique_ptr would then delete
    // it a second time.
    row->removeWidget(page.get());
    page->setParent(nullptr);
}

TEST_F(TaxCentreTest, ASalePickedFromThePickerIsCapturedAndFinalized)
{
    addStandardRate();
    addSale(QStringLiteral("S-7"));
    // A voided sale beside the good one. The picker must leave it out, so the list holds one entry
    // and not two.
    sql::exec(raw(), QStringLiteral("INSERT INTO invoices(invoice_no, customer_name, date, subtotal, discount, tax, total, paid, "
                                    "payment_method, is_voided) VALUES ('VOID-1', 'X', '2026-03-15', 5, 0, 0, 5, 5, 'Cash', 1)"));
    auto page = openPage(2);
    int offered = 0;
    // Set up before the press, because the picker opens while the press is still being handled.
    // The count is carried out by reference and checked once the press has returned.
    onDialog(QStringLiteral("taxSourcePicker"), [&](QDialog *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("taxSourceList"));
        offered = list->count();
        // The click goes to the viewport, since that is the widget of a list that takes mouse
        // events and the one visualItemRect measures from.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    });
    press(page.get(), "taxCaptureSale");
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(barText(page.get()), QStringLiteral("وێنەی باج دروست کرا"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_documents")).toString(), QStringLiteral("draft"));

    // The capture made the page read again, which opened the first tab, so the documents tab has
    // to be chosen before its button can be pressed.
    page->tabs()->setCurrentIndex(2);
    press(page.get(), "taxFinalize");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_documents")).toString(), QStringLiteral("finalized"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT finalized_by FROM tax_documents")).toString(), QStringLiteral("Aram Ali"));
}

// A sale made before the shop charged tax differs from its snapshot under today's rate. The draft is
// not a dead end: once the treatment is put right, the card captures its source again, and the new
// draft replaces the old one and can be finalized.
TEST_F(TaxCentreTest, ADraftThatDiffersFromItsSourceIsCapturedAgainFromItsCard)
{
    addStandardRate();
    const qint64 invoice = addSale(QStringLiteral("S-9"));
    // Turns the sale into one made without tax: its total is now 1000, while a snapshot at 15 %
    // still comes to 1150. That difference of 150 is what gives the draft its warning.
    sql::exec(raw(), QStringLiteral("UPDATE invoices SET tax = 0, total = 1000, paid = 1000 WHERE id = ?"), {invoice});
    TaxComplianceService service(db());
    service.captureInvoice(invoice, QStringLiteral("Aram Ali"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT validation_status FROM tax_documents")).toString(), QStringLiteral("warning"));

    auto page = openPage(2);
    // Looked up directly, because press skips disabled buttons and would report a failure here.
    auto *finalize = currentTab(page.get())->findChild<QPushButton *>(QStringLiteral("taxFinalize"));
    ASSERT_NE(finalize, nullptr);
    EXPECT_FALSE(finalize->isEnabled());
    EXPECT_EQ(finalize->toolTip(), tr_(QStringLiteral("تا وێنەی باج لەگەڵ سەرچاوەکەی یەک نەگرێتەوە کۆتایی پێنایەت.")));
    // The card says which totals differ and what can be done, in the page's language.
    const QString said = format::withoutIsolates(
        currentTab(page.get())->findChild<QLabel *>(QStringLiteral("taxValidationMessage"))->text()).remove(QChar(0x200F));
    // The direction marks were taken out above so that label and amount can be compared as plain
    // text. 1000.00 is the invoice as altered, and 1150.00 is the snapshot, 1000 plus 15 %.
    EXPECT_TRUE(said.contains(tr_(QStringLiteral("کۆی سەرچاوە:")) + QStringLiteral(" 1000.00 IQD"))) << said.toStdString();
    EXPECT_TRUE(said.contains(tr_(QStringLiteral("کۆی وێنەی باج:")) + QStringLiteral(" 1150.00 IQD"))) << said.toStdString();
    EXPECT_TRUE(said.contains(tr_(QStringLiteral("تەنها بەڵگەیەک کۆتایی پێدێت کە لەگەڵ سەرچاوەکەی یەک بگرێتەوە. ئەگەر ئەم "
                                                 "مامەڵەیە پێش دانانی باجەکەی کراوە، لە «ڕێژە و پڕۆفایل» بۆ کاڵاکانی، "
                                                 "لایەنەکەی یان بازرگانییەکە لە بەرواری مامەڵەکەوە کۆدی سفر یان بەربوو "
                                                 "دابنێ، پاشان لە سەرچاوە دووبارە دروستی بکەرەوە؛ ئەگەرنا سەرچاوەکە ڕاست "
                                                 "بکەرەوە."))));
    shot(page.get(), QStringLiteral("tax_differing_draft_ku"));
    // The way: the rates and profiles, where the sale's treatment is set.
    press(page.get(), "taxOpenProfiles");
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
    page->tabs()->setCurrentIndex(2);

    // Captured again as it stands: still one draft of revision 1, still a warning.
    press(page.get(), "taxRecapture");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_documents")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT validation_status FROM tax_documents")).toString(), QStringLiteral("warning"));

    // The business's default treatment for those sales is zero-rated: captured again, it agrees.
    const qint64 zero = scalar(QStringLiteral("SELECT id FROM tax_codes WHERE tax_code = 'ZERO'")).toLongLong();
    // With the zero code the snapshot is 1000 plus nothing, which equals the sale's own 1000. The
    // profile is stored through the service and not the page, so the draft changes only when it is
    // captured again.
    service.savePartyProfile(QStringLiteral("Aram Ali"), {}, std::nullopt, zero, QStringLiteral("Nova"),
                             QStringLiteral("business"), QStringLiteral("unregistered"), {});
    page->tabs()->setCurrentIndex(2);
    press(page.get(), "taxRecapture");
    EXPECT_EQ(barText(page.get()), QStringLiteral("وێنەی باج دروست کرا"));
    // The new snapshot took the old draft's place: there is still one row, and its revision has
    // not gone up.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_documents")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT revision FROM tax_documents")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT validation_status FROM tax_documents")).toString(), QStringLiteral("valid"));

    page->tabs()->setCurrentIndex(2);
    // Once draft and source agree, the card no longer offers to capture again, and finalizing is
    // open.
    EXPECT_TRUE(currentTab(page.get())->findChildren<QPushButton *>(QStringLiteral("taxRecapture")).isEmpty());
    press(page.get(), "taxFinalize");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_documents")).toString(), QStringLiteral("finalized"));
}

TEST_F(TaxCentreTest, AnEInvoiceIsMarkedExportedOnlyWhenTheSaveIsCompleted)
{
    // The slash in the number is there for the file name: S-1/2 has to come out as S-1_2.
    finalizedSale(QStringLiteral("S-1/2"));
    auto page = openPage(2);
    dialogs.cancel = true;
    press(page.get(), "taxUbl");
    // The e-invoice is stored before the dialog is answered, so a cancelled save leaves a row
    // behind. It stays at generated, and the later export starts from that row.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM e_invoice_documents")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents")).toString(), QStringLiteral("generated"));
    EXPECT_EQ(dialogs.offeredNames, QStringList{QStringLiteral("ZELTO_EInvoice_S-1_2_UBL-2_1.xml")});

    dialogs.cancel = false;
    page->tabs()->setCurrentIndex(2);
    press(page.get(), "taxEInvoiceExport");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents")).toString(), QStringLiteral("exported"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("وەسڵی ئەلیکترۆنی هەناردە کرا"));
    // The file must hold the stored payload exactly. The bytes are read as UTF-8, so text changed
    // by another encoding would show up here.
    EXPECT_EQ(QString::fromUtf8(dialogs.lastBytes()), scalar(QStringLiteral("SELECT payload FROM e_invoice_documents")).toString());
}

// Each read draws the page anew on its first tab: after an action, the header's refresh and a
// Retry. An action that fails reads nothing and leaves the tab where it was.
TEST_F(TaxCentreTest, EveryReadOpensTheFirstTabAndAFailedActionKeepsItsTab)
{
    finalizedSale(QStringLiteral("S-1"));
    auto page = openPage(2);
    // With cancel left at false, one press both creates the e-invoice and saves it, so the status
    // goes straight to exported.
    press(page.get(), "taxUbl");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM e_invoice_documents")).toString(), QStringLiteral("exported"));
    EXPECT_EQ(page->tabs()->currentIndex(), 0);

    page->tabs()->setCurrentIndex(3);
    // The refresh button stands outside the tabs, where press does not look, so it is clicked
    // directly.
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("taxRefresh")), Qt::LeftButton);
    pageMakeup::loaded(*page);
    EXPECT_EQ(page->tabs()->currentIndex(), 0);

    page->tabs()->setCurrentIndex(2);
    // Makes the database refuse the next e-invoice, so the action fails partway. It is created
    // only now because the first e-invoice of this test had to be stored without hindrance.
    sql::exec(raw(), QStringLiteral("CREATE TRIGGER refuse_e_invoice BEFORE INSERT ON e_invoice_documents "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    press(page.get(), "taxJson");
    EXPECT_TRUE(barText(page.get()).startsWith(QStringLiteral("کردارەکە جێبەجێ نەبوو:"))) << barText(page.get()).toStdString();
    EXPECT_EQ(page->tabs()->currentIndex(), 2);

    sql::exec(raw(), QStringLiteral("DROP TABLE tax_audit_events"));
    // This time a whole read fails, not an action. load() is followed by a wait before its error
    // is looked at, as the clicks on refresh and Retry are.
    page->load();
    pageMakeup::loaded(*page);
    ASSERT_FALSE(page->loadError().isEmpty());
    // The red shield over the failure.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("taxLoadErrorIcon"))->text(), QString(QChar(0xf014)));
    TaxComplianceSchema::create(raw());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("taxRetry")), Qt::LeftButton);
    pageMakeup::loaded(*page);
    ASSERT_TRUE(page->loadError().isEmpty());
    EXPECT_EQ(page->tabs()->currentIndex(), 0);
}

TEST_F(TaxCentreTest, WhileOneActionRunsTheOthersAreDisabledAndIgnored)
{
    finalizedSale(QStringLiteral("S-1"));
    auto page = openPage(2);
    bool disabled = false;
    dialogs.cancel = true;
    // Runs in the middle of the PDF action, while its save dialog is open, which is the moment the
    // page must be busy. click() on a disabled button does nothing, so a row in
    // e_invoice_documents would mean the second action got through.
    dialogs.whileOpen = [&] {
        auto *ubl = currentTab(page.get())->findChild<QPushButton *>(QStringLiteral("taxUbl"));
        disabled = page->isBusy() && !ubl->isEnabled();
        ubl->click();
    };
    // When this returns, the dialog has been answered with a cancel and the action is over, so the
    // checks below see the page after it.
    press(page.get(), "taxDocumentPdf");
    EXPECT_TRUE(disabled);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM e_invoice_documents")).toInt(), 0);
    // A cancelled save says nothing and leaves the page ready.
    EXPECT_EQ(MessageBar::current(page.get()), nullptr);
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(currentTab(page.get())->findChild<QPushButton *>(QStringLiteral("taxUbl"))->isEnabled());
}

TEST_F(TaxCentreTest, TheDocumentPdfIsSavedUnderASafeName)
{
    // A number with a step to the parent folder, a slash and a colon, all of which could lead a
    // file astray or be refused as a name.
    finalizedSale(QStringLiteral("../S:1"));
    auto page = openPage(2);
    press(page.get(), "taxDocumentPdf");
    ASSERT_EQ(dialogs.offeredNames.size(), 1);
    const QString name = dialogs.offeredNames.first();
    EXPECT_TRUE(name.startsWith(QStringLiteral("ZELTO_Tax_Document_"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral("S_1.pdf"))) << name.toStdString();
    // The last four characters, .pdf, are left out, so the search covers only the part made from
    // the document's number.
    for (const char *unsafe : {"/", "\\", "..", ":"})
        EXPECT_FALSE(name.chopped(4).contains(QString::fromLatin1(unsafe))) << name.toStdString();
    // A PDF file opens with these four characters, which shows that a real document was written
    // and not an empty or failed one.
    EXPECT_TRUE(dialogs.lastBytes().startsWith("%PDF"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("PDF ـی باج ئامادە کرا"));
}

TEST_F(TaxCentreTest, ANoteIsCreatedAndADraftFinalizedByATap)
{
    // No sale is finalized yet, so there is nothing a note could refer to. The press brings a
    // message and no sheet.
    auto page = openPage(3);
    press(page.get(), "taxNewNote");
    EXPECT_EQ(barText(page.get()), QStringLiteral("سەرەتا tax document ـی فرۆشتن Finalize بکە."));

    finalizedSale(QStringLiteral("S-1"));
    page = openPage(3);
    // The percentage takes no letters; an empty one reads as 0, which the service refuses with the
    // sheet still open and its reason kept.
    bool refusedOpen = false;
    QString keptReason;
    onDialog(QStringLiteral("taxNoteDialog"), [&](QDialog *dialog) {
        type(dialog, "notePercentage", QStringLiteral("abc"));
        type(dialog, "noteReason", QStringLiteral("Wrong price"));
        click(dialog, "formConfirm");
        refusedOpen = dialog->isVisible() && MessageBar::current(dialog) && MessageBar::current(dialog)->isError()
            && barText(dialog).startsWith(QStringLiteral("کردارەکە جێبەجێ نەبوو: "));
        keptReason = dialog->findChild<QPlainTextEdit *>(QStringLiteral("noteReason"))->toPlainText();
        // Counted while the sheet is still open, to show that the refused confirm stored nothing.
        // The count after closing shows the same for the cancel.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_notes")).toInt(), 0);
        // The refusal left the sheet open, so the handler has to close it itself.
        click(dialog, "formCancel");
    });
    press(page.get(), "taxNewNote");
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(keptReason, QStringLiteral("Wrong price"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_notes")).toInt(), 0);

    page->tabs()->setCurrentIndex(3);
    onDialog(QStringLiteral("taxNoteDialog"), [](QDialog *dialog) {
        choose(dialog, "noteType", QStringLiteral("debit"));
        type(dialog, "notePercentage", QStringLiteral("50"));
        type(dialog, "noteReason", QStringLiteral("Price rise"));
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxNewNote");
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fiscal_notes")).toInt(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT note_no FROM fiscal_notes")).toString().startsWith(QStringLiteral("FDN-")));

    // Chooses the tab and finds the card anew on each call, since finalizing redraws the page and
    // the old card may be gone. A failed ASSERT in here leaves only this lambda, not the test.
    const auto tapNote = [&] {
        page->tabs()->setCurrentIndex(3);
        QList<QWidget *> notes = cardsWith(currentTab(page.get()), "fiscalNoteId");
        ASSERT_EQ(notes.size(), 1);
        QTest::mouseClick(notes.first(), Qt::LeftButton, {}, QPoint(5, 5));
        QApplication::processEvents();
    };
    // A tap on the draft finalizes it at once: no question is asked first.
    bool asked = false;
    // Stands by for a question that should not come. If one did, it would be noted and turned
    // down, and the draft would stay unfinalized.
    onDialog(QString::fromLatin1(common::confirmDialogName), [&asked](QDialog *dialog) {
        asked = true;
        dialog->reject();
    });
    tapNote();
    EXPECT_FALSE(asked);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM fiscal_notes")).toString(), QStringLiteral("finalized"));
    EXPECT_EQ(barText(page.get()), tr_(QStringLiteral("Note کۆتایی کرا")));
    // A finalized note does nothing when tapped.
    const QString hash = scalar(QStringLiteral("SELECT document_hash FROM fiscal_notes")).toString();
    tapNote();
    EXPECT_FALSE(asked);
    // The status reads finalized whether or not the second tap did something, so the hash is
    // compared instead: finalizing again with another result would change it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT document_hash FROM fiscal_notes")).toString(), hash);
}

TEST_F(TaxCentreTest, AReturnRunsItsLifeCycleFromItsCard)
{
    finalizedSale(QStringLiteral("S-1"));
    auto page = openPage(4);
    onDialog(QStringLiteral("taxReturnDialog"), [](QDialog *dialog) {
        // The whole of March 2026, so that the sale of the 14th falls inside the period.
        dialog->findChild<QDateEdit *>(QStringLiteral("returnStart"))->setDate(QDate(2026, 3, 1));
        dialog->findChild<QDateEdit *>(QStringLiteral("returnEnd"))->setDate(QDate(2026, 3, 31));
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxNewReturn");
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_return_periods")).toInt(), 1);

    // An action can redraw the page on its first tab with new cards, so the tab and the opened
    // cards are set up again before each press. setChecked(true) leaves an open card open, where a
    // click would close it.
    const auto step = [&](const char *button) {
        page->tabs()->setCurrentIndex(4);
        for (QToolButton *expand : currentTab(page.get())->findChildren<QToolButton *>(QStringLiteral("returnExpand")))
            expand->setChecked(true);
        press(page.get(), button);
    };
    // A draft offers Calculate only.
    EXPECT_TRUE(currentTab(page.get())->findChildren<QPushButton *>(QStringLiteral("returnPdf")).isEmpty());
    step("returnCalculate");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_return_periods")).toString(), QStringLiteral("calculated"));
    // The one sale in the period carries 150 tax and there are no purchases to set against it, so
    // 150 is due.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT net_tax_due FROM tax_return_periods")).toDouble(), 150);

    // The JSON file is saved without a word on the page.
    const QString saidBefore = barText(page.get());
    step("returnJson");
    // Compared with the text from before the press, because a message from an earlier step may
    // still be standing.
    EXPECT_EQ(barText(page.get()), saidBefore);
    // The expected name is worked out by the service from the stored row, so this checks that the
    // page offers that same name without fixing its form here.
    EXPECT_EQ(dialogs.offeredNames.last(), TaxComplianceService::taxReturnExportFileName(
                                               sql::selectOne(raw(), QStringLiteral("SELECT * FROM tax_return_periods"))));
    EXPECT_EQ(QString::fromUtf8(dialogs.lastBytes()), scalar(QStringLiteral("SELECT export_payload FROM tax_return_periods")).toString());

    step("returnApprove");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_return_periods")).toString(), QStringLiteral("approved"));

    // A missing reference is refused over the sheet, which stays open; cancelled, the card is ready.
    QString refusal;
    onDialog(QStringLiteral("taxFiledDialog"), [&](QDialog *dialog) {
        click(dialog, "formConfirm");
        // If the sheet had closed, the refusal stays empty and the check below fails, so this
        // proves both the message and the open sheet.
        refusal = dialog->isVisible() ? barText(dialog) : QString();
        click(dialog, "formCancel");
    });
    step("returnFiled");
    EXPECT_EQ(refusal, QStringLiteral("کردارەکە جێبەجێ نەبوو: ژمارەی پێشکەشکردنی دەستی پێویستە"));
    // Cancelling the sheet has to release the page. If it stayed busy, the button would remain
    // disabled and the second try below could not be made.
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(currentTab(page.get())->findChild<QPushButton *>(QStringLiteral("returnFiled"))->isEnabled());
    onDialog(QStringLiteral("taxFiledDialog"), [](QDialog *dialog) {
        type(dialog, "filingReference", QStringLiteral("GCT-2026-03"));
        click(dialog, "formConfirm");
    });
    step("returnFiled");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_return_periods")).toString(), QStringLiteral("filed"));

    step("returnLock");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_return_periods")).toString(), QStringLiteral("locked"));
    // The number is given out by the program, so it is read from the row to build the expected
    // file name. A locked return can still be printed.
    const QString number = scalar(QStringLiteral("SELECT return_no FROM tax_return_periods")).toString();
    step("returnPdf");
    EXPECT_EQ(dialogs.offeredNames.last(), QStringLiteral("ZELTO_Tax_Return_") + number + QStringLiteral(".pdf"));
    EXPECT_TRUE(dialogs.lastBytes().startsWith("%PDF"));
}

TEST_F(TaxCentreTest, TheBusinessSheetStartsFromTheStoredProfile)
{
    auto page = openPage(1);
    onDialog(QStringLiteral("taxBusinessDialog"), [](QDialog *dialog) {
        type(dialog, "businessLegalName", QStringLiteral("Nova Trading LLC"));
        type(dialog, "businessTaxNo", QStringLiteral("IQ-300100"));
        choose(dialog, "businessStatus", QStringLiteral("registered"));
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxProfileBusiness");
    EXPECT_EQ(barText(page.get()), QStringLiteral("پڕۆفایل پاشەکەوت کرا"));

    // Saving again without touching anything keeps the tax number and the issuer's legal name.
    page->tabs()->setCurrentIndex(1);
    QString shownName;
    QString shownTaxNo;
    // Only reads the fields and confirms. If the sheet opened blank, this save would write the
    // blanks over the profile, which is why both the shown values and the stored ones are checked.
    onDialog(QStringLiteral("taxBusinessDialog"), [&](QDialog *dialog) {
        shownName = dialog->findChild<QLineEdit *>(QStringLiteral("businessLegalName"))->text();
        shownTaxNo = dialog->findChild<QLineEdit *>(QStringLiteral("businessTaxNo"))->text();
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxProfileBusiness");
    EXPECT_EQ(shownName, QStringLiteral("Nova Trading LLC"));
    EXPECT_EQ(shownTaxNo, QStringLiteral("IQ-300100"));
    const QVariantMap stored = page->service().partyProfile(QStringLiteral("business"));
    EXPECT_EQ(stored.value(QStringLiteral("tax_registration_no")).toString(), QStringLiteral("IQ-300100"));
    EXPECT_EQ(stored.value(QStringLiteral("legal_name")).toString(), QStringLiteral("Nova Trading LLC"));
    EXPECT_EQ(stored.value(QStringLiteral("registration_status")).toString(), QStringLiteral("registered"));
}

// The party sheet reads no stored profile: it opens on the starting values, and only a supplier's
// own tax number follows the supplier chosen.
TEST_F(TaxCentreTest, ThePartySheetStartsAfreshWhateverThePartyStores)
{
    sql::exec(raw(), QStringLiteral("INSERT INTO suppliers(name, tax_number) VALUES ('Asos', 'SUP-1'), ('Baran', 'SUP-2')"));
    const qint64 baran = scalar(QStringLiteral("SELECT id FROM suppliers WHERE name = 'Baran'")).toLongLong();
    // Gives Baran a stored profile that differs from the sheet's starting values in status, tax
    // number and national id, so that a value taken from it would stand out.
    TaxComplianceService(db()).savePartyProfile(QStringLiteral("Aram Ali"), {}, std::nullopt, std::nullopt, QStringLiteral("Baran"),
                                                QStringLiteral("supplier"), QStringLiteral("exempt"), QStringLiteral("STORED-9"),
                                                {}, QStringLiteral("N-77"), baran);
    auto page = openPage(1);
    // Collects what the sheet shows in order: SUP-1 and unknown on opening, SUP-2 and unknown once
    // Baran is chosen, with no national id, then SUP-1 again. STORED-9, exempt and N-77 must not
    // appear.
    QStringList seen;
    onDialog(QStringLiteral("taxPartyDialog"), [&](QDialog *dialog) {
        const auto taxNo = [&] { return dialog->findChild<QLineEdit *>(QStringLiteral("partyTaxNo"))->text(); };
        const auto status = [&] { return dialog->findChild<QComboBox *>(QStringLiteral("partyStatus"))->currentData().toString(); };
        seen << taxNo() << status();
        choose(dialog, "partyChoice", baran);
        seen << taxNo() << status() << dialog->findChild<QLineEdit *>(QStringLiteral("partyNationalId"))->text();
        dialog->findChild<QComboBox *>(QStringLiteral("partyChoice"))->setCurrentIndex(0);
        seen << taxNo();
        click(dialog, "formCancel");
    });
    press(page.get(), "taxProfileSupplier");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("SUP-1"), QStringLiteral("unknown"), QStringLiteral("SUP-2"),
                                 QStringLiteral("unknown"), QString(), QStringLiteral("SUP-1")}));

    page->tabs()->setCurrentIndex(1);
    // There are suppliers in this test but no customer, so the same kind of button gives a message
    // here and opens no sheet.
    press(page.get(), "taxProfileCustomer");
    EXPECT_EQ(barText(page.get()), QStringLiteral("سەرەتا لایەنی بازرگانی زیاد بکە."));
}

TEST_F(TaxCentreTest, RatesAndExemptionsAreAddedFromTheirSheets)
{
    auto page = openPage(1);
    // A refused rate keeps the sheet open with its refusal over it; put right, it saves.
    QString refusal;
    QString typed;
    onDialog(QStringLiteral("taxRateDialog"), [&](QDialog *dialog) {
        // The field drops the letters and keeps the digits, so 1x5y0 becomes 150. That is above
        // 100 and is refused on confirm, not while typing.
        type(dialog, "rateValue", QStringLiteral("1x5y0"));
        typed = dialog->findChild<QLineEdit *>(QStringLiteral("rateValue"))->text();
        click(dialog, "formConfirm");
        refusal = barText(dialog);
        // Replaces the 150 still in the field. The same sheet is used again after its refusal, so
        // one opening covers both the refused and the accepted rate.
        type(dialog, "rateValue", QStringLiteral("12.5"));
        choose(dialog, "rateDirection", QStringLiteral("sales"));
        dialog->findChild<QCheckBox *>(QStringLiteral("rateInclusive"))->setChecked(true);
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxAddRate");
    EXPECT_EQ(typed, QStringLiteral("150"));
    EXPECT_EQ(refusal, QStringLiteral("کردارەکە جێبەجێ نەبوو: ڕێژەی باج دەبێت لە نێوان 0 و 100 بێت"));
    // Picks the new rate out by the person who made it, so that other rates in the table do not
    // matter.
    const QVariantMap rate = sql::selectOne(raw(), QStringLiteral("SELECT * FROM tax_rates WHERE created_by = 'Aram Ali'"));
    EXPECT_DOUBLE_EQ(rate.value(QStringLiteral("rate_percent")).toDouble(), 12.5);
    EXPECT_EQ(rate.value(QStringLiteral("direction")).toString(), QStringLiteral("sales"));
    EXPECT_EQ(rate.value(QStringLiteral("price_includes_tax")).toInt(), 1);

    // A rate the program made carries the fixed SYSTEM mark, in Kurdish too.
    sql::exec(raw(), QStringLiteral("UPDATE tax_rates SET created_by = 'system' WHERE created_by = 'Aram Ali'"));
    // The update went past the page, so it has to read again before the label can change.
    page->refresh();
    page->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    const QList<QLabel *> labels = currentTab(page.get())->findChildren<QLabel *>();
    // The label has to be shown within the page as well as exist; isVisibleTo asks this relative
    // to the page, so a label in a hidden part does not count.
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [&](QLabel *label) {
        return format::withoutIsolates(label->text()) == QStringLiteral("SYSTEM") && label->isVisibleTo(page.get());
    }));

    page->tabs()->setCurrentIndex(1);
    onDialog(QStringLiteral("taxExemptionDialog"), [](QDialog *dialog) {
        type(dialog, "exemptionCode", QStringLiteral("EX-1"));
        type(dialog, "exemptionReason", QStringLiteral("Diplomatic"));
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxProfileExemption");
    // The sheet's end date was left alone, so the exemption must be stored without one, either as
    // null or as an empty text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_exemptions WHERE exemption_code = 'EX-1' AND "
                                    "(valid_to IS NULL OR valid_to = '')"))
                  .toInt(),
              1);
    page->tabs()->setCurrentIndex(1);
    EXPECT_EQ(cardsWith(currentTab(page.get()), "taxExemptionCard").size(), 1);
}

TEST_F(TaxCentreTest, AProductProfileTakesTheStandardCodeForBothDirections)
{
    auto page = openPage(1);
    press(page.get(), "taxProfileProduct");
    EXPECT_EQ(barText(page.get()), QStringLiteral("کاڵا و کۆدی باج پێویستن."));

    // Added while the page is open. The page is not built again and the state is not reloaded, so
    // the button has to find the new product when it is pressed.
    sql::exec(raw(), QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES ('Cable', 'C-1', 20, 10, 0)"));
    const qint64 product = sql::lastInsertId(raw());
    page->tabs()->setCurrentIndex(1);
    onDialog(QStringLiteral("taxProductDialog"), [](QDialog *dialog) {
        // Only the commodity code is typed. The tax codes are left as the sheet opens, which is
        // how the checks below learn that it starts on the standard code for sales and purchases.
        type(dialog, "productCommodity", QStringLiteral("8544"));
        click(dialog, "formConfirm");
    });
    press(page.get(), "taxProfileProduct");
    EXPECT_EQ(barText(page.get()), QStringLiteral("پڕۆفایلی کاڵا پاشەکەوت کرا"));
    const QVariantMap stored = sql::selectOne(raw(), QStringLiteral("SELECT * FROM tax_product_profiles WHERE product_id = ?"), {product});
    EXPECT_EQ(stored.value(QStringLiteral("sales_tax_code_id")).toLongLong(), standardCode());
    EXPECT_EQ(stored.value(QStringLiteral("purchase_tax_code_id")).toLongLong(), standardCode());
    EXPECT_EQ(stored.value(QStringLiteral("commodity_code")).toString(), QStringLiteral("8544"));
    EXPECT_TRUE(stored.value(QStringLiteral("exemption_id")).isNull());
}

TEST_F(TaxCentreTest, TheChosenTabLeavesRoomAroundItsBoldText)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ku")}) {
        SCOPED_TRACE(language.toStdString());
        state.setAppLanguage(language);
        for (int index = 0; index < 5; ++index) {
            auto page = openPage(index);
            ASSERT_NE(page->tabs(), nullptr);
            QTabBar *bar = page->tabs()->tabBar();
            QFont bold = bar->font();
            // The text is measured in bold, as a chosen tab draws it. Bold letters run wider, so a
            // tab sized for the normal weight would crowd or cut its text.
            bold.setWeight(QFont::Bold);
            // A tab's text holds a visible & as &&. Measured as stored it would be one sign too
            // wide, and the room left would come out too small.
            const QString text = bar->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"));
            // A margin on either side of the bold text, as the tabs not chosen have around theirs.
            const int room = bar->tabRect(index).width() - QFontMetrics(bold).horizontalAdvance(text);
            // The room is what both sides have together: a tab 120 wide around a text of 95 leaves
            // 25 and passes, while a text of 105 leaves 15 and fails.
            EXPECT_GE(room, 20) << text.toStdString() << " in a tab " << bar->tabRect(index).width() << " px wide";
        }
    }
}

// An audit card's lines open with an isolated number; they stand where the page starts reading,
// and the kind of record the event is about reads in the page's language.
TEST_F(TaxCentreTest, AnAuditCardReadsFromThePagesSideInItsLanguage)
{
    finalizedSale(QStringLiteral("S-1"));
    // English shows the stored word itself, while Arabic and Kurdish show a translation. Each row
    // also says from which side its page is read.
    const struct {
        const char *language;
        bool fromRight;
        QString document;
    } cases[] = {{"ar", true, QStringLiteral("مستند ضريبي")},
                 {"ku", true, QStringLiteral("بەڵگەی باج")},
                 {"en", false, QStringLiteral("tax_document")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QStringLiteral("dark"));
        // The direction belongs to the whole application, so it is set before the page is built
        // and put back to left-to-right at the end for the tests that follow.
        QApplication::setLayoutDirection(c.fromRight ? Qt::RightToLeft : Qt::LeftToRight);
        auto page = openPage(4);
        QStringList details;
        QLabel *first = nullptr;
        for (QLabel *detail : currentTab(page.get())->findChildren<QLabel *>(QStringLiteral("auditDetail"))) {
            // All the texts are gathered so that the message of a failed search can show what was
            // on the page instead.
            details << detail->text();
            if (!first && detail->text().contains(c.document))
                first = detail;
        }
        ASSERT_NE(first, nullptr) << details.join(QStringLiteral(" | ")).toStdString();
        if (c.fromRight)
            EXPECT_FALSE(details.join(QLatin1Char(' ')).contains(QStringLiteral("tax_")));
        const auto [left, right] = screenChecks::inkedColumns(first);
        // A label without visible ink could pass one of the position checks by accident, so it is
        // ruled out first.
        ASSERT_LT(left, right);
        // Looks at where the ink stands, not at the alignment that was set. In a label 600 wide,
        // right-to-left text has to reach past column 540, and left-to-right text has to begin
        // before column 60.
        if (c.fromRight)
            EXPECT_GT(right, first->width() * 9 / 10) << right << " of " << first->width();
        else
            EXPECT_LT(left, first->width() / 10) << left << " of " << first->width();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(TaxCentreTest, PagesAreReadableInEveryLanguage)
{
    finalizedSale(QStringLiteral("S-1"));
    // Codes, formats, stored words and seeded data shown as they are in every language, and the
    // "E‑Invoice" tile, which has no other form.
    screenChecks::Options options;
    options.allowedWords = {"UBL", "JSON", "QR", "SHA", "ZELTO", "Rawa", "export_only", "Nova", "GCT", "IQ-GCT",
                            "Non", "category", "verify", "local", "eligibility", "OF", "SCOPE", "OUT_OF_SCOPE",
                            "captured", "created", "finalized", "rate", "TAU", "USD", "IQD", "STANDARD", "ZERO",
                            "EXEMPT", "OUT", "SYSTEM", "FINALIZED", "both", "valid", "Accountant", "memo", "Invoice"};
    // The jurisdiction's name and the audit hashes are stored data.
    options.skippedObjectNames = {"taxHeroSubtitle", "auditDetail"};
    // The right-to-left pages keep in Latin letters only the formats and hashes and the seeded party
    // and shop: the tax codes the jurisdiction defines and their categories read in the page's language.
    screenChecks::Options rtl;
    // The SYSTEM mark of a rate the program made is the same in every language.
    rtl.allowedWords = {"UBL", "JSON", "QR", "SHA", "GCT", "IQ-GCT", "Rawa", "Nova", "SYSTEM"};
    // The "E‑Invoice" tile's word is the same in every language.
    rtl.skippedObjectNames = {"auditDetail", "metricLabel_e_invoices"};
    // The Kurdish texts of the notes and returns tabs keep these tax words in Latin letters.
    screenChecks::Options kurdish = rtl;
    // Added to a copy, so these words are allowed in Kurdish only; in Arabic and Persian they
    // still count as untranslated. The copy is taken after rtl is filled, or it would lack the
    // shared words.
    kurdish.allowedWords << "Calculate" << "Approve" << "Filed" << "Locked" << "note" << "tax" << "snapshot"
                         << "Audit" << "Trail" << "Hash" << "chain" << "Credit" << "Debit" << "Fiscal" << "Return"
                         << "Invoice";
    for (int tab = 0; tab < 5; ++tab) {
        // A builder is handed over instead of a finished page, so that a page can be made anew
        // once a language and theme are set. The tab is captured by value, as the loop goes on
        // changing it.
        const auto build = [this, tab] {
            auto page = std::make_unique<TaxComplianceControlCenterScreen>(state);
            pageMakeup::loaded(*page);
            page->resize(1100, 850);
            if (page->tabs())
                page->tabs()->setCurrentIndex(tab);
            return std::unique_ptr<QWidget>(page.release());
        };
        const QString name = QStringLiteral("tax_centre_tab%1").arg(tab);
        // The languages are split over three calls because each group allows different words:
        // Kurdish the most tax terms in Latin letters, Arabic and Persian only formats and names,
        // English and Turkish the stored codes too.
        screenChecks::expectReadableEverywhere(state, name, build, kurdish, {QStringLiteral("ku")});
        screenChecks::expectReadableEverywhere(state, name, build, rtl, {QStringLiteral("ar"), QStringLiteral("fa")});
        screenChecks::expectReadableEverywhere(state, name, build, options, {QStringLiteral("en"), QStringLiteral("tr")});
    }
}

} // namespace

TEST_F(TaxCentreTest, OutlinedActionsReadAsDisabledInBothThemes)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        // Set before the page is built, so the button is made in the theme under test.
        screenChecks::useLanguageAndTheme(state, QStringLiteral("tr"), theme);
        auto page = openPage(0);
        auto *button = page->findChild<QPushButton *>(QStringLiteral("taxQuickPurchase"));
        ASSERT_NE(button, nullptr);
        button_looks::expectReadsAsDisabledWhenDisabled(page.get(), button);
    }
    // The loop ends on Turkish and the dark theme; this goes back to Kurdish and light, so the
    // last round's choice is not left behind.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}
