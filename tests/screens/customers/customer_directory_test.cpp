/*
 * Drives the customers screen as a directory: the card texts, the loading of cards on scroll,
 * deletion, the way to the account statement and the alignment of the money column. Tests store
 * customers in the fixture's database, reload the shared state and then show a screen over it,
 * mostly through the fixture's two helpers. Widgets are found by object name, after pending events
 * have been processed where layout or new cards depend on them. Dialogs are answered by a handler
 * registered before the call that opens them.
 */
#include "screens/customers/customers_screen.h"
#include "core/format/bidi.h"
#include "screens/suppliers/party_account_statement_screen.h"
#include "support/access_screen_fixture.h"
#include "widgets/common.h"
#include "widgets/lazy_rows.h"
#include "widgets/page_title_bar.h"
#include "widgets/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class CustomerDirectoryTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // Writes the customer and reloads the state, so a screen opened afterwards shows it. The
    // returned copy carries the new id, which later calls such as _delete() work with.
    Customer stored(const QString &name, double limit, qint64 terms, const QString &phone = {})
    {
        Customer customer;
        customer.name = name;
        customer.phone = phone;
        customer.creditLimit = limit;
        customer.paymentTermsDays = terms;
        customer.id = folder.database().addCustomer(customer);
        state.reload();
        return customer;
    }
    std::unique_ptr<CustomersScreen> open()
    {
        auto screen = std::make_unique<CustomersScreen>(state);
        screen->resize(900, 700);
        screen->show();
        // Lets the pending show and layout events run, so that callers find a laid-out page.
        QApplication::processEvents();
        return screen;
    }
};

} // namespace

TEST_F(CustomerDirectoryTest, CardsShowPlaceholdersTheCreditLineAndTheCount)
{
    stored(QStringLiteral("Dara"), 0, 30);
    stored(QStringLiteral("Lana"), 250000, 45, QStringLiteral("0750 1"));
    auto screen = open();
    // The count stays whole beside the right-to-left word.
    EXPECT_EQ(screen->findChild<SectionTitle *>()->subtitleText()->text(),
              format::isolated(QStringLiteral("2")) + QStringLiteral(" کڕیار"));
    // The later customer comes first in state.customers, so last() is Dara and first() is Lana. A
    // limit of 0 reads as unlimited credit, not as no credit.
    EXPECT_EQ(CustomersScreen::creditLine(state.customers.last()), QStringLiteral("قەرز: بێ سنوور • 30 ڕۆژ"));
    EXPECT_EQ(CustomersScreen::creditLine(state.customers.first()), QStringLiteral("سنووری قەرز: 250,000 IQD • 45 ڕۆژ"));
    QStringList phones;
    for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("customerPhone")))
        phones << label->text();
    EXPECT_TRUE(phones.contains(QStringLiteral("بێ ژمارە")));
    // Neither customer was given an address, so whichever label comes first must show the
    // fallback.
    EXPECT_EQ(screen->findChildren<QLabel *>(QStringLiteral("customerAddress")).first()->text(),
              QStringLiteral("ناونیشان دیاری نەکراوە"));
    // A fallback stands on one line like a typed value, not broken at every word.
    for (const char *name : {"customerPhone", "customerAddress"}) {
        for (QLabel *label : screen->findChildren<QLabel *>(QString::fromLatin1(name)))
            EXPECT_FALSE(label->wordWrap()) << name;
    }
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    // creditLine() is static and words its text in the language current at the call, so no new
    // screen is needed here.
    EXPECT_EQ(CustomersScreen::creditLine(state.customers.last()), QStringLiteral("Credit: unlimited • 30 days"));
}

// A long directory lists every customer: the cards are made as the list is scrolled to them, a
// redraw keeps them and a new search starts from its top.
TEST_F(CustomerDirectoryTest, ALongDirectoryShowsEveryCustomerAsItIsScrolledTo)
{
    // Two full batches and a part of a third, so the last load is shorter than a batch.
    const int customers = LazyRows::kBatch * 2 + 15;
    for (int i = 0; i < customers; ++i) {
        Customer customer;
        customer.name = QStringLiteral("Customer %1").arg(i, 3, 10, QLatin1Char('0'));
        // Added directly instead of through stored(), which would reload the state for each
        // customer.
        folder.database().addCustomer(customer);
    }
    state.reload();
    auto screen = open();
    // Counts the cards anew at each call, including any that are replaced but not yet destroyed.
    const auto cards = [&] { return int(screen->findChildren<QWidget *>(QStringLiteral("customerCard")).size()); };
    EXPECT_EQ(cards(), LazyRows::kBatch);
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("showMoreCustomers")), nullptr);
    auto *area = screen->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    // Each jump to the bottom may add cards and so move the maximum further down, which is why it
    // is read again every time. The limit of 50 steps ends the loop if the cards stop coming.
    for (int step = 0; step < 50 && cards() < customers; ++step) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(cards(), customers);
    state.reload();
    QApplication::processEvents();
    // processEvents() does not by itself carry out deleteLater(), so deferred deletions are sent
    // explicitly. Otherwise cards replaced by the redraw could still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cards(), customers);
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("customerSearchField"));
    ASSERT_NE(search, nullptr);
    // The word is in every name, so the search filters nobody out. The fall back to one batch can
    // come only from the list starting again.
    search->setText(QStringLiteral("Customer"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cards(), LazyRows::kBatch);
}

TEST_F(CustomerDirectoryTest, DeletingArchivesTheCustomerAfterTheConfirmation)
{
    const Customer dara = stored(QStringLiteral("Dara"), 0, 30);
    auto screen = open();
    // The first round refuses the confirmation: the customer stays in the list and no message
    // appears.
    onNextModal([](QDialog *dialog) { dialog->reject(); });
    screen->_delete(dara);
    EXPECT_EQ(state.customers.size(), 1);
    EXPECT_TRUE(messageOf(screen.get()).isEmpty());
    onNextModal([](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
    });
    screen->_delete(dara);
    EXPECT_TRUE(state.customers.isEmpty());
    // The customer has left state.customers, yet the row is still in the table: deleting hides the
    // record instead of removing it.
    EXPECT_EQ(folder.database().database().execAndGet("SELECT COUNT(*) FROM customers").getInt(), 1);
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("کڕیار سڕایەوە."));
}

TEST_F(CustomerDirectoryTest, TheStatementButtonOpensThePartyStatement)
{
    stored(QStringLiteral("Dara"), 0, 30);
    auto screen = open();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("customerStatementButton")), Qt::LeftButton);
    QApplication::processEvents();
    PartyVizivorOtatementScreen *statement = nullptr;
    // The statement may be a top-level window itself or sit inside one, so both are looked for.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<PartyVizivorOtatementScreen *>(window))
            statement = found;
        else if (auto *inside = window->findChild<PartyVizivorOtatementScreen *>())
            statement = inside;
    }
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(statement->isCustomerStatement());
    // The statement draws its own title bar; the page shows no second one above it.
    EXPECT_EQ(statement->window()->findChildren<PageTitleBar *>().size(), 1);
    // Closed through window(), which is right whether the statement is that window or a child in
    // it.
    statement->window()->close();
}

// The opening balance and its caption end on the same side of the card's money column, the side
// where the page ends: the figure never stands at the far side from the words that name it.
TEST_F(CustomerDirectoryTest, TheOpeningBalanceStandsAboveItsCaptionOnEitherPage)
{
    stored(QStringLiteral("Dara"), 1000000, 30);
    // The layout direction belongs to the whole application, so it is remembered here and put back
    // after the loop.
    const Qt::LayoutDirection before = QApplication::layoutDirection();
    for (const QString language : {QStringLiteral("ku"), QStringLiteral("en")}) {
        ZeltoI18n::setLanguage(language);
        state.setAppLanguage(language);
        // Language and direction are set before a new screen is built for each pass, so its cards
        // are laid out for that page from the start.
        QApplication::setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        auto screen = std::make_unique<CustomersScreen>(state);
        screen->resize(900, 700);
        screen->show();
        QApplication::processEvents();
        QWidget *card = screen->findChild<QWidget *>(QStringLiteral("customerCard"));
        ASSERT_NE(card, nullptr);
        // Gives a label's left and right edges in the card's coordinates, so labels with different
        // parents can be compared. These are the edges of the label's box, not of the drawn text.
        // A missing label fails the check and yields an empty rectangle instead of a null access.
        const auto edges = [card](const char *name) {
            auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
            EXPECT_NE(label, nullptr) << name;
            const QRect shown = label ? QRect(label->mapTo(card, QPoint(0, 0)), label->size()) : QRect();
            return std::pair{shown.left(), shown.right()};
        };
        const auto [figureLeft, figureRight] = edges("customerOpening");
        const auto [captionLeft, captionRight] = edges("customerOpeningCaption");
        const auto [creditLeft, creditRight] = edges("customerCreditLine");
        // A right-to-left page ends on the left, so there the left edges must agree; on the
        // English page the right edges must. The opposite edges are not compared, as the labels
        // may differ in width.
        if (language == QLatin1String("ku")) {
            EXPECT_EQ(figureLeft, captionLeft);
            EXPECT_EQ(figureLeft, creditLeft);
        } else {
            EXPECT_EQ(figureRight, captionRight) << language.toStdString();
            EXPECT_EQ(figureRight, creditRight) << language.toStdString();
        }
    }
    QApplication::setLayoutDirection(before);
}
