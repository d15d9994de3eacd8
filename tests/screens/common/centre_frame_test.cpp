// The frame the professional centres stand in, seen through the ERP centre.
#include "screens/common/centre_frame.h"
#include "screens/common/live_part.h"
#include "screens/erp/erp_control_center_screen.h"
#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/page_makeup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A centre of two tabs, each a form showing what the last read counted: drawn anew on every
// occasion, or made once and shown anew in place.
class FormCentre : public CentreFrame
{
public:
    // setUp runs in this body, after the base class is built and m_inPlace is set, so a virtual
    // call made from it reaches the overrides below with the mode already chosen.
    FormCentre(AppState &state, bool inPlace) : CentreFrame(state, QStringLiteral("form")), m_inPlace(inPlace)
    {
        // Titles and pages are both handed over as functions, so neither is made until the frame
        // asks for it, and a page function can be called again when the centre is drawn anew.
        setUp({{0, [] { return QStringLiteral("One"); }, [this] { return form(0); }},
               {0, [] { return QStringLiteral("Two"); }, [this] { return form(1); }}},
              Qt::black);
    }
    // Counts the landings that have run. The fields print it, so a text such as "read 2" tells
    // which read a form was last drawn from.
    int reads = 0;
    using CentreFrame::refresh;

protected:
    // The outer function stands for the work on the database and touches nothing here; the count
    // goes up only when the landing it returns is run.
    Read reading() override
    {
        return [this](DatabaseService &) -> Landing { return [this] { ++reads; }; };
    }
    // Lets one class stand for both ways of drawing, so the same expectations can be run against
    // each.
    bool drawsInPlace() const override { return m_inPlace; }

private:
    // The tab number goes into the object names, giving name0 and note0 on the first page, name1
    // and note1 on the second, so a test can reach either form from the centre.
    QWidget *form(int tab)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *name = new QLineEdit(content);
        name->setObjectName(QStringLiteral("name%1").arg(tab));
        // The field is filled with the current count only while nobody has typed into it.
        // QLineEdit::setText clears the modified flag, so a field filled here still counts as
        // untouched the next time; without the check a refresh in place would overwrite typed
        // text.
        live_part::add(name, [this, name] {
            if (!name->isModified())
                name->setText(QStringLiteral("read %1").arg(reads));
        });
        column->addWidget(name);
        // The note has no live part, so nothing in this form ever fills it. Text found in it later
        // was typed there or carried over by the frame.
        auto *note = new QPlainTextEdit(content);
        note->setObjectName(QStringLiteral("note%1").arg(tab));
        column->addWidget(note);
        return content;
    }
    bool m_inPlace;
};

// A centre of one list whose rows the test sets; each card shows its row's name.
class ListCentre : public CentreFrame
{
public:
    explicit ListCentre(AppState &state) : CentreFrame(state, QStringLiteral("list"))
    {
        setUp({{0, [] { return QStringLiteral("List"); }, [this] {
                    // The label is made without a parent and passed to rowColumn as the thing to
                    // show when there are no rows. cards() later uses its parent to find the
                    // column.
                    auto *empty = new QLabel(QStringLiteral("none"));
                    empty->setObjectName(QStringLiteral("none"));
                    return live_part::rowColumn([this] { return rows; }, [](const HeldRow &row) {
                        // The text is a function that reads through the held row, so a card that
                        // stays can show a changed name without being replaced.
                        auto *card = liveLabel([row] { return row->value(QStringLiteral("name")).toString(); });
                        card->setObjectName(QStringLiteral("card"));
                        return card;
                    }, empty);
                }}},
              Qt::black);
    }
    // Read through the getter given to rowColumn, so a test assigns new rows and then calls
    // refresh to have them shown.
    Rows rows;
    using CentreFrame::refresh;

    // The cards in the order they stand.
    QList<QLabel *> cards() const
    {
        QList<QLabel *> shown;
        // The column has no name of its own and is reached through the placeholder label, so the
        // page must have been made before this is called.
        QWidget *column = findChild<QLabel *>(QStringLiteral("none"))->parentWidget();
        // Walks the layout because its item order is the order on screen; findChildren would
        // follow the order of the child list, which a moved card need not match.
        for (int i = 0; i < column->layout()->count(); ++i) {
            // An item without a widget gives null, which the cast passes on. The placeholder is a
            // QLabel too, so the object name is what tells cards from it.
            auto *label = qobject_cast<QLabel *>(column->layout()->itemAt(i)->widget());
            if (label && label->objectName() == QLatin1String("card"))
                shown << label;
        }
        return shown;
    }

protected:
    // Reads nothing and lands nothing: what the list shows depends on rows alone.
    Read reading() override
    {
        return [](DatabaseService &) -> Landing { return [] {}; };
    }
    bool drawsInPlace() const override { return true; }
};

class CentreFrameTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // Shows the centre before waiting for its first read. A read that fails is accepted here as
    // well, so callers look at loadError themselves.
    std::unique_ptr<ErpControlCenterScreen> open()
    {
        auto centre = std::make_unique<ErpControlCenterScreen>(state);
        centre->resize(1100, 860);
        centre->show();
        pageMakeup::loaded(*centre);
        return centre;
    }
    // isVisibleTo asks whether a widget would show if root did, so one under a hidden parent or on
    // a tab that is not current is not counted.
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
    // Written straight to the database, behind the centre's back, so the new warehouse can appear
    // only if F5 really reads again.
    sql::exec(folder.database().database(),
              QStringLiteral("INSERT INTO warehouses(code, name, is_default, is_active, created_at) "
                             "VALUES ('W2', 'Back store', 0, 1, '2026-01-01T00:00:00.000')"));
    // Key handling in Qt depends on the active window and the focused widget, so both are set
    // before the key is sent.
    QApplication::setActiveWindow(centre.get());
    centre->tabs()->setFocus();
    QTest::keyClick(centre->tabs(), Qt::Key_F5);
    // Checked before the wait: if the key did nothing, the wait would end at once and hide that.
    EXPECT_TRUE(centre->isLoading());
    ASSERT_TRUE(pageMakeup::waitFor([&] { return !centre->isLoading(); }));
    EXPECT_EQ(centre->tabs()->currentIndex(), 2);
    const QStringList texts = pageMakeup::of(centre->tabs()->currentWidget()).texts;
    // Exactly one match rules out both a stale page and a row drawn twice. On failure every text
    // of the tab is printed.
    EXPECT_TRUE(texts.filter(QStringLiteral("Back store")).size() == 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(visibleCount(centre.get(), "erpHero"), 1);
}

TEST_F(CentreFrameTest, AFailedReadShowsTheErrorUntilARetryReads)
{
    // Renamed before the centre opens, so its first read already fails. Renaming rather than
    // dropping keeps the rows for the retry.
    sql::exec(folder.database().database(), QStringLiteral("ALTER TABLE warehouses RENAME TO warehouses_away"));
    auto centre = open();
    EXPECT_FALSE(centre->loadError().isEmpty());
    EXPECT_EQ(visibleCount(centre.get(), "erpLoadError"), 1);
    // The error stands in place of the content: the tabs are hidden and no hero shows beside it.
    EXPECT_TRUE(centre->tabs()->isHidden());
    EXPECT_EQ(visibleCount(centre.get(), "erpHero"), 0);

    // The table must be back before the click, since the click starts the read that is expected to
    // succeed.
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
// shows its forms as the rows now stand. So for a centre drawn anew and for one drawn in place.
TEST_F(CentreFrameTest, TypedTextOutlastsReadsSwitchesAndWritesElsewhere)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "drawn in place" : "drawn anew");
        auto centre = std::make_unique<FormCentre>(state, inPlace);
        centre->resize(800, 600);
        centre->show();
        pageMakeup::loaded(*centre);
        // Looked up by name on each use, because a centre drawn anew replaces its widgets and a
        // pointer kept from before would dangle.
        const auto field = [&](const char *name) { return centre->findChild<QLineEdit *>(QString::fromLatin1(name)); };
        const auto note = [&](const char *name) { return centre->findChild<QPlainTextEdit *>(QString::fromLatin1(name)); };
        ASSERT_NE(field("name1"), nullptr);
        field("name1")->setText(QStringLiteral("Typed by hand"));
        // The order matters: setText clears the modified flag and moves the caret to the end, so
        // both are set afterwards. Position 5 is just after "Typed", distinct from the start and
        // from the end at 13, so a caret that was reset is noticed.
        field("name1")->setModified(true);
        field("name1")->setCursorPosition(5);
        note("note1")->setPlainText(QStringLiteral("A note"));
        // The note keeps its flag on its document, and setPlainText clears it, so it is set after
        // the text.
        note("note1")->document()->setModified(true);

        // These run one after another on the same centre without typing again, so the text has to
        // outlast all three in a row.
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
                 // Sent straight to the centre, so it is handled before sendEvent returns and no
                 // wait is needed.
                 QEvent change(QEvent::LanguageChange);
                 QCoreApplication::sendEvent(centre.get(), &change);
             }},
            {"a write in the other tab", [&] {
                 // The current tab counts as the one the write came from. Choosing tab 0 makes the
                 // typed form on tab 1 the one elsewhere.
                 centre->tabs()->setCurrentIndex(0);
                 centre->refresh();
             }},
        };
        for (const auto &occasion : occasions) {
            const int before = centre->reads;
            occasion.act();
            // Widgets given to deleteLater stay in the tree until this event is delivered. Without
            // the flush, an old name1 could be found beside its successor and the count below
            // would be 2.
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

        // The counterpart of the last occasion: with tab 1 current, the same refresh must drop
        // what was typed. If reads is 2, name1 shows "read 2" and is unmodified again.
        centre->tabs()->setCurrentIndex(1);
        centre->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(field("name1")->text(), QStringLiteral("read %1").arg(centre->reads)) << "the tab of the write starts afresh";
        EXPECT_FALSE(field("name1")->isModified());
        EXPECT_TRUE(note("note1")->toPlainText().isEmpty());
    }
}

// A list drawn in place keeps the card of each row that is read again, showing the row as it now
// stands; a new row gets a card, a row gone takes its card along, and the cards follow the rows'
// order. A key read twice keeps one card a row.
TEST_F(CentreFrameTest, AListKeepsTheCardsOfTheRowsThatStay)
{
    ListCentre centre(state);
    centre.show();
    pageMakeup::loaded(centre);
    // The id identifies a row across refreshes; the name is only what its card shows.
    const auto row = [](int id, const char *name) {
        return CentreFrame::Row{{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromLatin1(name)}};
    };
    const auto names = [&] {
        QStringList shown;
        for (QLabel *card : centre.cards())
            shown << card->text();
        return shown;
    };
    const auto none = [&] { return centre.findChild<QLabel *>(QStringLiteral("none"))->isVisibleTo(&centre); };
    EXPECT_TRUE(none());
    EXPECT_TRUE(centre.cards().isEmpty());

    centre.rows = {row(1, "Rawa"), row(2, "Aram"), row(3, "Dara")};
    centre.refresh();
    ASSERT_EQ(names(), (QStringList{"Rawa", "Aram", "Dara"}));
    EXPECT_FALSE(none());
    // QPointer turns null when its widget is deleted, so these can be compared later and can also
    // show that a card is gone.
    const QPointer<QLabel> first = centre.cards().at(0);
    const QPointer<QLabel> second = centre.cards().at(1);
    const QPointer<QLabel> third = centre.cards().at(2);

    // Row 3 moves from last to first, row 4 is new, row 1 moves to the end under a new name, and
    // row 2 is missing. One refresh thus covers moving, adding, changing and removing.
    centre.rows = {row(3, "Dara"), row(4, "Shilan"), row(1, "Rawa Ali")};
    centre.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(names(), (QStringList{"Dara", "Shilan", "Rawa Ali"}));
    EXPECT_EQ(centre.cards().at(0), third.data());
    EXPECT_EQ(centre.cards().at(2), first.data()) << "the renamed row keeps its card";
    EXPECT_TRUE(second.isNull()) << "the row gone took its card along";
    // cards() sees only what is in the layout; this search also finds a removed card still
    // parented somewhere in the centre.
    EXPECT_EQ(centre.findChildren<QLabel *>(QStringLiteral("card")).size(), 3);

    // Both rows carry id 5, so a lookup by key alone would give one card for two rows. Each must
    // have its own, with its own text.
    centre.rows = {row(5, "Twin"), row(5, "Twin again")};
    centre.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(names(), (QStringList{"Twin", "Twin again"}));

    // Back to no rows: the cards are deleted, not merely hidden, and the placeholder shows again.
    centre.rows.clear();
    centre.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(centre.cards().isEmpty());
    EXPECT_TRUE(centre.findChildren<QLabel *>(QStringLiteral("card")).isEmpty());
    EXPECT_TRUE(none());
}

} // namespace
