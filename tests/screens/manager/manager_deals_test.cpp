/*
 * Drives the manager's deals page through a real widget and a real database, and checks what it
 * shows, stores and refuses. A test usually writes counterparties, deals and entries straight to
 * the database, then opens the page, which reloads the shared state so that those rows are
 * visible. Dialogs are answered by handlers that poll the event loop, so each handler is queued
 * before the call that opens its dialog. Results are read from the page, the message bar, the
 * database, the wallet balances or the action log. The later tests resize widgets to just either
 * side of each layout threshold.
 */
#include "core/format/bidi.h"
#include "screens/manager/manager_deals_screen.h"
#include "screens/manager/manager_kit.h"
#include "screens/manager/manager_helpers.h"

#include "core/format/format.h"
#include "widgets/text.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QSet>

#include <gtest/gtest.h>

using namespace manager_test;

namespace {

// The row helpers write to the database only; neither the state nor an open page learns of a
// change until something reloads it. Rows added before open() are picked up there, while a test
// that writes afterwards has to call _load() itself if the page should notice.
class ManagerDeals : public ::testing::Test, public AccessScreenFixture
{
protected:
    DatabaseService &db() { return folder.database(); }
    // Takes the first wallet from the loaded state, not from the database. Tests call it before
    // open(), so the state must already hold at least one wallet by then, and that wallet must
    // have an id.
    qint64 wallet() { return *state.managerWallets.first().id; }
    qint64 person(const QString &name, const QString &phone = {}) { return db().addManagerCounterparty(name, phone, {}); }
    // Adds a deal in IQD at rate 1 with no fee, so amounts are stored exactly as given. The add
    // call takes no status, which is why one other than active needs a second write.
    qint64 deal(qint64 who, const QString &title, double agreed, const QString &status = QStringLiteral("active"))
    {
        const qint64 id = db().addManagerDeal(who, title, {}, agreed, 0, QStringLiteral("IQD"), 1);
        if (status != QLatin1String("active"))
            db().updateManagerDealStatus(id, status);
        return id;
    }
    // Reloads the state before building the page, because the rows were written behind its back.
    // The width of 1300 gives three deal columns and no floating button; a test that needs another
    // layout resizes the page itself. The caller owns the page and has to keep it alive while
    // handlers use it.
    std::unique_ptr<ManagerDealsScreen> open()
    {
        state.reload();
        auto page = std::make_unique<ManagerDealsScreen>(state);
        page->resize(1300, 900);
        page->show();
        QApplication::processEvents();
        return page;
    }
    // The newest row is the one with the highest id, so call this right after the action under
    // test, before anything else is logged.
    QVariantMap lastLog()
    {
        return sql::selectOne(db().database(), QStringLiteral("SELECT * FROM admin_action_log ORDER BY id DESC LIMIT 1"));
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // filtering.
    QStringList titles(const QList<ManagerDeal> &deals)
    {
        QStringList found;
        for (const ManagerDeal &d : deals)
            found << d.title;
        return found;
    }
};

} // namespace

TEST_F(ManagerDeals, HeaderPillsFiltersAndSorting)
{
    const qint64 karwan = person(QStringLiteral("Karwan"), QStringLiteral("0750 123"));
    const qint64 shna = person(QStringLiteral("Shna"));
    const qint64 roof = deal(karwan, QStringLiteral("roof repair"), 1000);
    deal(shna, QStringLiteral("Garden"), 3000);
    deal(shna, QStringLiteral("Ads"), 500, QStringLiteral("on_hold"));
    deal(karwan, QStringLiteral("Kitchen"), 200, QStringLiteral("closed"));
    // Pays this deal in full. It stays active, so it still counts in the active pill, but nothing
    // remains due on it.
    db().addManagerDealEntry(roof, QStringLiteral("received"), 1000, wallet(), {}, {}, QStringLiteral("IQD"), 1);
    auto page = open();

    EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("pill_all"))->text(), QStringLiteral("هەموو  4"));
    EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("pill_active"))->text(), QStringLiteral("چالاک  2"));
    EXPECT_EQ(child<QPushButton>(page.get(), QStringLiteral("pill_on_hold"))->text(), QStringLiteral("ڕاگیراو  1"));
    // Counts people, not deals: the four deals belong to two counterparties. The isolate marks
    // placed around text of mixed direction are stripped so that the plain words can be compared.
    EXPECT_EQ(format::withoutIsolates(child<Text>(page.get(), QStringLiteral("headerPeople"))->text()), QStringLiteral("2 کەس"));
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("dealCard")).size(), 4);
    // The page opens sorted by the amount still due, largest first: Garden 3000, Ads 500, Kitchen
    // 200, then the roof repair with 1000 - 1000 = 0.
    EXPECT_EQ(titles(page->_visibleDeals()), (QStringList{QStringLiteral("Garden"), QStringLiteral("Ads"), QStringLiteral("Kitchen"),
                                                          QStringLiteral("roof repair")}));

    // The search ignores case and surrounding blanks, and matches the deal's title and the
    // counterparty's name or phone. "0750" is Karwan's phone, so it finds both his deals, and
    // received_desc puts the roof (1000 received) before Kitchen (0).
    const struct {
        QString search, status, sort;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("all"), QStringLiteral("name_asc"),
         {QStringLiteral("Ads"), QStringLiteral("Garden"), QStringLiteral("Kitchen"), QStringLiteral("roof repair")}},
        {QStringLiteral("ROOF"), QStringLiteral("all"), QStringLiteral("due_desc"), {QStringLiteral("roof repair")}},
        {QStringLiteral("0750"), QStringLiteral("all"), QStringLiteral("received_desc"), {QStringLiteral("roof repair"), QStringLiteral("Kitchen")}},
        {QStringLiteral("shna"), QStringLiteral("on_hold"), QStringLiteral("earned_desc"), {QStringLiteral("Ads")}},
        {QStringLiteral("nobody"), QStringLiteral("all"), QStringLiteral("due_desc"), {}},
    };
    // Search, status and sort are all set on every pass, since the page keeps them from one case
    // to the next. The last case matches nothing, and the checks after the loop rely on that
    // state.
    for (const auto &c : cases) {
        page->searchField()->setText(c.search);
        page->setStatusFilter(c.status);
        page->setSort(c.sort);
        EXPECT_EQ(titles(page->_visibleDeals()), c.expected) << c.search.toStdString();
    }
    // Nothing found: the empty state without the first-deal button, and the reset.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("dealsEmpty")), nullptr);
    EXPECT_EQ(child<QWidget>(page.get(), QStringLiteral("dealsCounter"))->property("subtitle").toString(),
              QStringLiteral("0 لە 4 پڕۆژە پیشان دەدرێت"));
    // The search still holds "nobody" here, so all four deals can return only if the reset clears
    // it too.
    press(page.get(), QStringLiteral("resetFilters"));
    QApplication::processEvents();
    EXPECT_EQ(page->sort(), QStringLiteral("due_desc"));
    EXPECT_EQ(page->_visibleDeals().size(), 4);
    shot(page.get(), QStringLiteral("manager_deals_ku"));
}

TEST_F(ManagerDeals, ClosedDealsRefuseEntriesAndWorkNeedsNoWallet)
{
    const qint64 id = deal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), 1000, QStringLiteral("closed"));
    auto page = open();
    // The handler is queued first because _post() opens the sheet and its outcome is checked as
    // soon as it returns. A handler looks for its dialog at once, then every 10 ms for up to 400
    // more tries, and fails the test if none appears.
    onDialog(QStringLiteral("postEntrySheet"), [](QDialog *sheet) {
        type(sheet, QStringLiteral("postAmount"), QStringLiteral("10"));
        press(sheet, QStringLiteral("postConfirm"));
    });
    page->_post(*page->deal(id), QStringLiteral("work"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("ڕێککەوتنی داخراو تۆماری نوێ وەرناگرێت."));
    EXPECT_TRUE(db().getManagerDealEntries().isEmpty());

    // This write goes past the page, which still holds the deal as closed; _load() has to follow
    // before the deal is fetched again for posting.
    db().updateManagerDealStatus(id, QStringLiteral("active"));
    page->_load();
    onDialog(QStringLiteral("postEntrySheet"), [](QDialog *sheet) {
        press(sheet, QStringLiteral("currency_USD"));
        type(sheet, QStringLiteral("postAmount"), QStringLiteral("100"));
        press(sheet, QStringLiteral("postConfirm"));
    });
    page->_post(*page->deal(id), QStringLiteral("work"));
    ASSERT_EQ(page->entries().size(), 1);
    // Entries are stored in dinars whatever currency was typed: 100 USD at 1310 gives 131000.
    EXPECT_DOUBLE_EQ(page->entries().first().amount, 131000);
    // A work entry records the value of work done and moves no cash, so it carries no wallet. With
    // no title typed, a standard one is filled in.
    EXPECT_FALSE(page->entries().first().managerWalletId);
    EXPECT_EQ(page->entries().first().title, QStringLiteral("بەهای کاری ئەنجامدراو"));
}

TEST_F(ManagerDeals, AnUnchangedCorrectionKeepsTheStoredAmount)
{
    const qint64 id = deal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), 1000);
    db().addManagerDealEntry(id, QStringLiteral("received"), 100000, wallet(), QStringLiteral("First"), {}, QStringLiteral("USD"), 1310);
    auto page = open();
    onDialog(QStringLiteral("entryEditSheet"), [](QDialog *sheet) {
        // The stored 100000 IQD is shown as 100000 / 1310 = 76.34 after rounding. Reading that
        // text back would give 76.34 × 1310 = 100005.4, so an untouched field must keep the stored
        // amount instead of being converted again.
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("editAmount"))->text(), QStringLiteral("76.34"));
        // Queued before the save is pressed, because the save is what brings up the reason dialog,
        // and the press may not return until it has been answered.
        answerReason(QStringLiteral("checked"));
        press(sheet, QStringLiteral("editSave"));
    });
    page->_editEntry(page->entries().first());
    EXPECT_DOUBLE_EQ(page->entries().first().amount, 100000);
    EXPECT_DOUBLE_EQ(state.managerWalletBalances.value(wallet()), 100000);
    // A correction that leaves the amount alone is still logged as an update.
    EXPECT_EQ(lastLog().value(QStringLiteral("action")).toString(), QStringLiteral("update"));

    // A typed change is read at today's rate.
    onDialog(QStringLiteral("entryEditSheet"), [](QDialog *sheet) {
        answerReason(QStringLiteral("more"));
        type(sheet, QStringLiteral("editAmount"), QStringLiteral("1,000"));
        press(sheet, QStringLiteral("editSave"));
    });
    page->_editEntry(page->entries().first());
    // The grouping comma is accepted, and 1,000 USD at 1310 becomes 1310000 IQD.
    EXPECT_DOUBLE_EQ(page->entries().first().amount, 1310000);
}

TEST_F(ManagerDeals, ADealKeepsItsCounterpartyAndRefusalsAreShown)
{
    const qint64 gone = person(QStringLiteral("Gone"));
    // Once Gone is deactivated, Aso is the only active counterparty left. An editor that fell back
    // to an active one would therefore show up as a changed counterpartyId below.
    person(QStringLiteral("Aso"));
    const qint64 id = deal(gone, QStringLiteral("Roof"), 1000);
    // Done before open(), so the page loads with the deal's counterparty already inactive.
    sql::exec(db().database(), QStringLiteral("UPDATE manager_counterparties SET is_active = 0 WHERE id = ?"), {gone});
    auto page = open();
    onDialog(QStringLiteral("dealEditorSheet"), [](QDialog *sheet) {
        answerReason(QStringLiteral("title only"));
        type(sheet, QStringLiteral("editDealTitle"), QStringLiteral("Roof 2"));
        press(sheet, QStringLiteral("editDealSave"));
    });
    page->_editDeal(*page->deal(id));
    const ManagerDeal saved = db().getManagerDeals().first();
    EXPECT_EQ(saved.title, QStringLiteral("Roof 2"));
    EXPECT_EQ(saved.counterpartyId, gone);
    EXPECT_DOUBLE_EQ(saved.agreedAmount, 1000);

    // A status change on a deal removed meanwhile says why.
    const ManagerDeal shown = *page->deal(id);
    // The page is not reloaded after this, so it still lists the deal and the refusal has to come
    // from the attempt to store the new status.
    db().deleteManagerDeal(id, QStringLiteral("elsewhere"));
    page->_setDealStatus(shown, QStringLiteral("closed"));
    EXPECT_EQ(barText(page.get()), QStringLiteral("ڕێککەوتنی بەڕێوەبەر نەدۆزرایەوە."));

    // A new deal with a negative value is refused with the store's message.
    onDialog(QStringLiteral("newDealDialog"), [](QDialog *dialog) {
        type(dialog, QStringLiteral("dealTitle"), QStringLiteral("Bad"));
        type(dialog, QStringLiteral("dealAgreed"), QStringLiteral("-5"));
        press(dialog, QStringLiteral("dealOpen"));
    });
    page->_addDeal();
    EXPECT_EQ(barText(page.get()), QStringLiteral("بەهاکانی ڕێککەوتن نابێت نەرێنی بن"));
}

// A deal priced in dollars shows its amounts at today's rate; saved untouched they keep their
// stored value and rate, and a typed amount is read at today's rate.
TEST_F(ManagerDeals, AnUnchangedDealAmountKeepsItsStoredValue)
{
    const qint64 id = db().addManagerDeal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), {}, 100000, 50000,
                                          QStringLiteral("USD"), 1310);
    auto page = open();
    onDialog(QStringLiteral("dealEditorSheet"), [](QDialog *sheet) {
        // As with entries, the field shows a rounded figure, 100000 / 1310 = 76.34, which cannot
        // be turned back into the exact stored value.
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QStringLiteral("editAgreed"))->text(), QStringLiteral("76.34"));
        answerReason(QStringLiteral("title only"));
        type(sheet, QStringLiteral("editDealTitle"), QStringLiteral("Roof 2"));
        press(sheet, QStringLiteral("editDealSave"));
    });
    page->_editDeal(*page->deal(id));
    ManagerDeal saved = db().getManagerDeals().first();
    EXPECT_DOUBLE_EQ(saved.agreedAmount, 100000);
    // The fee was not touched either. At two decimals it would read 38.17, and converting that
    // back would give 50002.7 instead of 50000.
    EXPECT_DOUBLE_EQ(saved.managerFee, 50000);
    EXPECT_DOUBLE_EQ(saved.exchangeRate, 1310);

    onDialog(QStringLiteral("dealEditorSheet"), [](QDialog *sheet) {
        answerReason(QStringLiteral("new price"));
        type(sheet, QStringLiteral("editAgreed"), QStringLiteral("1,000"));
        press(sheet, QStringLiteral("editDealSave"));
    });
    page->_editDeal(*page->deal(id));
    saved = db().getManagerDeals().first();
    EXPECT_DOUBLE_EQ(saved.agreedAmount, 1310000);
    // An emptied amount is refused.
    onDialog(QStringLiteral("dealEditorSheet"), [](QDialog *sheet) {
        // No reason is queued for this save: the empty fee must be refused before the page asks
        // for one.
        type(sheet, QStringLiteral("editFee"), QString());
        press(sheet, QStringLiteral("editDealSave"));
    });
    page->_editDeal(*page->deal(id));
    EXPECT_EQ(barText(page.get()), QStringLiteral("زانیارییەکان بە دروستی بنووسە."));
}

TEST_F(ManagerDeals, DeletingADealLogsItAndReversesItsMirrors)
{
    const qint64 id = deal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), 1000);
    db().addManagerDealEntry(id, QStringLiteral("received"), 300, wallet(), {}, {}, QStringLiteral("IQD"), 1);
    db().addManagerDealEntry(id, QStringLiteral("received"), 200, wallet(), {}, {}, QStringLiteral("IQD"), 1);
    db().addManagerDealEntry(id, QStringLiteral("paid"), 100, wallet(), {}, {}, QStringLiteral("IQD"), 1);
    auto page = open();
    // One call answers both dialogs. The confirmation handler is queued from inside the reason
    // handler, before Continue is pressed, so it is already waiting when the second dialog opens.
    answerReason(QStringLiteral("cancelled job"), /*thenConfirm=*/true);
    page->_deleteDeal(*page->deal(id));
    EXPECT_TRUE(page->deals().isEmpty());
    const QVariantMap log = lastLog();
    EXPECT_EQ(log.value(QStringLiteral("entity_type")).toString(), QStringLiteral("manager_deal"));
    EXPECT_EQ(log.value(QStringLiteral("action")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(log.value(QStringLiteral("reason")).toString(), QStringLiteral("cancelled job"));
    // The deal had brought in 300 + 200 - 100 = 400, so deleting it logs an effect of -400 and
    // returns the wallet to 0.
    EXPECT_DOUBLE_EQ(log.value(QStringLiteral("cash_effect")).toDouble(), -400);
    EXPECT_DOUBLE_EQ(state.managerWalletBalances.value(wallet()), 0);
}

// The deal editor's date picker speaks the page's language and sets the start it was opened for.
TEST_F(ManagerDeals, TheDatePickerOfTheDealEditorReadsInThePagesLanguage)
{
    const qint64 id = deal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), 1000);
    auto page = open();
    QString okText;
    QString startText;
    // The strings are captured by reference, which works because the handlers run before
    // _editDeal() returns and the locals outlive that call.
    onDialog(QStringLiteral("dealEditorSheet"), [&](QDialog *sheet) {
        // The picker opens from within the sheet, so its handler is queued inside the sheet's
        // handler and ahead of the press on the start button.
        onDialog(QStringLiteral("datePicker"), [&](QDialog *picker) {
            picker->findChild<QCalendarWidget *>(QStringLiteral("calendar"))->setSelectedDate(QDate(2026, 3, 4));
            auto *ok = picker->findChild<QPushButton *>(QStringLiteral("dateOk"));
            okText = ok->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        press(sheet, QStringLiteral("editStart"));
        startText = sheet->findChild<QPushButton *>(QStringLiteral("editStart"))->text();
        // Leaves the editor without saving, so no reason dialog has to be answered.
        sheet->reject();
    });
    page->_editDeal(*page->deal(id));
    EXPECT_EQ(okText, QStringLiteral("باشە"));
    // Checks the year alone, which leaves the page free to write the day and month in its own way.
    EXPECT_TRUE(format::withoutIsolates(startText).contains(QStringLiteral("2026"))) << startText.toStdString();
}

// The header's tiles, its collection row, the control bar and each card's figures follow their
// own widths; the deal columns and the floating "New deal" button follow the page's.
TEST_F(ManagerDeals, EachPartFollowsTheWidthItIsGiven)
{
    const qint64 who = person(QStringLiteral("Karwan"));
    // Four cards are enough to fill the widest layout of three columns and wrap one card onto a
    // second row.
    for (int i = 0; i < 4; ++i)
        deal(who, QStringLiteral("Deal %1").arg(i), 1000);
    auto page = open();
    // The header's figures are drawn in their colours.
    const std::pair<const char *, QColor> tiles[] = {{"totalEarned", manager_kit::kBlue}, {"totalReceived", manager_kit::kGreen},
                                                     {"totalDue", manager_kit::kOrange}, {"totalPaid", manager_kit::kRed}};
    for (const auto &[name, colour] : tiles) {
        QWidget *tile = page->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(tile, nullptr) << name;
        // The accent is stored as text, so it is compared with the colour's #rrggbb name.
        EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("chipValue"))->property("accent").toString(), colour.name()) << name;
    }
    // Returns a lookup instead of a pointer, since fitElementWidth() asks for the element again
    // after each resize and a page may replace its widgets when its layout changes.
    const auto named = [&page](const char *name) {
        return [&page, name] { return page->findChild<QWidget *>(QString::fromLatin1(name)); };
    };
    const auto direction = [&page](const char *name) {
        auto *box = page->findChild<QBoxLayout *>(QString::fromLatin1(name));
        return box ? box->direction() : QBoxLayout::Down;
    };
    // Each threshold is tried at its exact width and one pixel below. The header tiles go from
    // four columns to two under 1000 and to one under 560; a card's figures go from two to one
    // under 420.
    const struct {
        const char *element;
        int width, columns;
    } grids[] = {{"dealsHeaderTiles", 1000, 4}, {"dealsHeaderTiles", 999, 2}, {"dealsHeaderTiles", 560, 2},
                 {"dealsHeaderTiles", 559, 1}, {"dealMinis", 420, 2}, {"dealMinis", 419, 1}};
    for (const auto &c : grids) {
        SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.width));
        // Widens or narrows the whole window by the element's shortfall until the element itself
        // has the wanted width. Failure stops the test, because the column count would then belong
        // to some other width.
        ASSERT_TRUE(fitElementWidth(page.get(), named(c.element), c.width));
        // The cast is unchecked, so only elements that really are a WidthGrid may be listed in the
        // table.
        EXPECT_EQ(static_cast<manager_kit::WidthGrid *>(named(c.element)())->columns(), c.columns);
    }
    const struct {
        const char *element;
        int width;
        bool beside;
        const char *box;
    } rows[] = {{"dealsCollection", 700, true, "dealsCollectionRow"}, {"dealsCollection", 699, false, "dealsCollectionRow"},
                {"dealsControlBar", 780, true, "dealsControlRow"}, {"dealsControlBar", 779, false, "dealsControlRow"}};
    for (const auto &c : rows) {
        SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.width));
        ASSERT_TRUE(fitElementWidth(page.get(), named(c.element), c.width));
        // A horizontal row reports LeftToRight even on a right-to-left page, because Qt mirrors it
        // when placing the widgets and leaves the direction as set.
        EXPECT_EQ(direction(c.box) == QBoxLayout::LeftToRight, c.beside);
    }
    // One row: the sort menu 210 wide; stacked: at full width.
    ASSERT_TRUE(fitElementWidth(page.get(), named("dealsControlBar"), 900));
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("dealsSort"))->width(), 210);
    ASSERT_TRUE(fitElementWidth(page.get(), named("dealsControlBar"), 700));
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("dealsSort"))->width(), 700);

    // The deal columns and the floating button go by the page's width.
    const struct {
        int page, columns;
        bool floating;
    } pages[] = {{1300, 3, false}, {1280, 3, false}, {1279, 2, false}, {820, 2, false}, {819, 1, false},
                 {760, 1, false}, {759, 1, true}, {700, 1, true}};
    for (const auto &c : pages) {
        SCOPED_TRACE(c.page);
        page->resize(c.page, 4000);
        QApplication::processEvents();
        // Cards in the same column share a left edge, so the number of distinct edges is the
        // number of columns. With four cards in three columns, the fourth repeats an edge and the
        // set holds three.
        QSet<int> lefts;
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("dealCard")))
            lefts << card->mapTo(page.get(), QPoint(0, 0)).x();
        EXPECT_EQ(int(lefts.size()), c.columns);
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("floatingNewDeal"))->isVisible(), c.floating);
    }
    // The floating button opens the new deal form.
    bool opened = false;
    onDialog(QStringLiteral("newDealDialog"), [&opened](QDialog *dialog) {
        opened = true;
        dialog->reject();
    });
    // Depends on the loop above ending at a width of 700, where the floating button is visible and
    // can be clicked.
    press(page.get(), QStringLiteral("floatingNewDeal"));
    QApplication::processEvents();
    EXPECT_TRUE(opened);
}

// The details sheet's four figures: one per row below 480 of width, two from 480.
TEST_F(ManagerDeals, TheDetailsFiguresFollowTheSheetsWidth)
{
    const qint64 id = deal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), 1000);
    auto page = open();
    std::vector<std::pair<int, int>> seen;
    onDialog(QStringLiteral("dealDetailsSheet"), [&seen](QDialog *sheet) {
        // Lifts the sheet's own minimum width, which could otherwise stop it from shrinking far
        // enough for the narrow cases.
        sheet->setMinimumWidth(0);
        const auto grid = [sheet] { return sheet->findChild<QWidget *>(QStringLiteral("detailsMetrics")); };
        // Crosses the threshold downwards and then back up, so the grid has to regain its second
        // column as well as lose it. A width that cannot be reached is left out of the list, and
        // the comparison at the end then fails.
        for (const int width : {480, 479, 600})
            if (fitElementWidth(sheet, grid, width, 700))
                seen.push_back({width, static_cast<manager_kit::WidthGrid *>(grid())->columns()});
        sheet->reject();
    });
    page->_details(*page->deal(id));
    const std::vector<std::pair<int, int>> expected{{480, 2}, {479, 1}, {600, 2}};
    EXPECT_EQ(seen, expected);
}

// The search's Clear shows only while the search holds more than blanks, and empties it.
TEST_F(ManagerDeals, TheSearchClearShowsForATypedQueryOnly)
{
    deal(person(QStringLiteral("Karwan")), QStringLiteral("Roof"), 1000);
    auto page = open();
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("dealsSearch"));
    // The clear action is a child of the search field, so it is looked up there and not among the
    // page's buttons.
    auto *clear = search->findChild<QAction *>(QStringLiteral("dealsSearchClear"));
    ASSERT_NE(clear, nullptr);
    // Blanks alone count as no query, while " r " still holds a letter once trimmed and so shows
    // the action.
    const struct {
        const char *text;
        bool shown;
    } cases[] = {{"", false}, {"   ", false}, {"Roof", true}, {" r ", true}};
    for (const auto &c : cases) {
        search->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(clear->isVisible(), c.shown) << '"' << c.text << '"';
    }
    // The last case left " r " in the field, so there is text to remove; emptying it must also
    // hide the action again.
    clear->trigger();
    EXPECT_EQ(search->text(), QString());
    EXPECT_FALSE(clear->isVisible());
}
