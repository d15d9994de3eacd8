/*
 * Drives the enterprise page by clicking widgets found by object name, then compares what the
 * widgets, the message bar and the clipboard show with the rows in the database. The fixture fills
 * the database and reloads the shared state, openPage builds a page from that state, and press
 * clicks a button on it. A click that opens a dialog needs its answer armed first, through
 * answerNext or onNextModal, because the checks after the press read what the armed handler
 * recorded. Clipboard clearing and the field order of the recurring hint are tested without the
 * fixture.
 */
#include "screens/enterprise/enterprise_intelligence_center_screen.h"
#include "screens/enterprise/secret_clipboard.h"

#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/page_makeup.h"
#include "support/screen_checks.h"
#include "widgets/common.h"
#include "widgets/message_bar.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

// GoogleTest makes a new fixture object for each TEST_F, so the constructor's settings and
// customer are written again before every test body. Tests reach the database through db() and
// raw() and the page's inputs through state, and a change made in the database counts for a new
// page because openPage reloads state first.
class EnterpriseCentre : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The settings and the customer go straight into the database, so state.reload() has to come
    // last for the state to pick them up. The owner's name is checked again later as the one who
    // assigned a role.
    EnterpriseCentre()
    {
        db().saveSetting(QStringLiteral("owner_name"), QStringLiteral("Aram Ali"));
        db().saveSetting(QStringLiteral("owner_email"), QStringLiteral("aram@example.com"));
        sql::exec(raw(), QStringLiteral("INSERT INTO customers(name) VALUES ('ڕاوە')"));
        // Read right after the insert, since a further insert on the same connection would replace
        // the last id.
        customerId = sql::lastInsertId(raw());
        state.reload();
    }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    QVariant scalar(const QString &query, const sql::Params &params = {}) { return sql::scalar(raw(), query, params); }

    // Reloads the state before building the page, so settings a test saved after the constructor
    // ran are seen. An empty language leaves the state's current one in place. The caller owns the
    // page, and the events run at the end let the size and the tab change take effect before a
    // test looks.
    std::unique_ptr<EnterpriseIntelligenceCenterScreen> openPage(int tab = 0, const QString &language = {})
    {
        state.reload();
        if (!language.isEmpty())
            screenChecks::useLanguageAndTheme(state, language, QStringLiteral("light"));
        auto page = std::make_unique<EnterpriseIntelligenceCenterScreen>(state);
        pageMakeup::loaded(*page);
        page->resize(1100, 900);
        page->show();
        page->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        return page;
    }
    // What a text prompt held and said when the page kept it open after its answer.
    struct Prompt
    {
        // Stays false when the dialog closed on the answer or was cancelled without one; typed and
        // said are filled only together with it.
        bool kept = false;
        QString typed;
        QString said;
    };
    // Answers the next text prompt with the text, or cancels it when there is none. A prompt the
    // page keeps open after the answer (a refusal) is read, then cancelled.
    static std::shared_ptr<Prompt> answerNext(const std::optional<QString> &text)
    {
        // The handler runs after this function has returned, so the record is shared between the
        // caller and the lambda. It holds its final values only once the press that opened the
        // prompt is over.
        auto prompt = std::make_shared<Prompt>();
        onNextModal([text, prompt](QDialog *dialog) {
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("askCancel"));
            if (!text) {
                QTest::mouseClick(cancel, Qt::LeftButton);
                return;
            }
            auto *field = dialog->findChild<QPlainTextEdit *>(QStringLiteral("askField"));
            field->setPlainText(*text);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("askContinue")), Qt::LeftButton);
            // The click is handled before mouseClick returns, so a dialog still visible here did
            // not accept the answer. Its text and message are read before the cancel, which ends
            // the prompt and lets the press that opened it finish.
            if (dialog->isVisible()) {
                prompt->kept = true;
                prompt->typed = field->toPlainText();
                prompt->said = barText(dialog);
                QTest::mouseClick(cancel, Qt::LeftButton);
            }
        });
        return prompt;
    }
    // Looks for QAbstractButton so that one helper serves both push buttons and tool buttons. The
    // ASSERT leaves only this function: with a wrong name the test is marked failed but its next
    // lines still run.
    static void press(QWidget *root, const char *name)
    {
        auto *button = root->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Strips the direction isolates U+2066 to U+2069, which are invisible but would make a
    // comparison with a plain string fail. Gives an empty string when the page has no current bar.
    static QString barText(QWidget *page)
    {
        MessageBar *bar = MessageBar::current(page);
        static const QRegularExpression isolates(QStringLiteral("[\u2066-\u2069]"));
        return bar ? bar->text().remove(isolates) : QString();
    }
    // Takes the first label with a digit inside the card whose metricKey matches and keeps only
    // its digits, so "1,250" gives "1250". A sign or a decimal point is lost too, which suits
    // counts but not amounts. An unknown key, or a card without digits, gives an empty string.
    static QString metric(QWidget *page, const char *key)
    {
        for (auto *card : page->findChildren<MetricCard *>()) {
            if (card->property("metricKey").toString() == QLatin1String(key)) {
                for (auto *label : card->findChildren<QLabel *>()) {
                    if (label->text().contains(QRegularExpression(QStringLiteral("\\d"))))
                        return label->text().remove(QRegularExpression(QStringLiteral("[^0-9]")));
                }
            }
        }
        return {};
    }

    qint64 customerId = 0;
};

// Holds the title and the role chips by QPointer, which turns null when the widget is deleted.
// Comparing them with a new findChild after each switch tells a page that was retranslated from
// one that was rebuilt.
TEST_F(EnterpriseCentre, ASwitchOrAReadShowsTheSamePageInPlace)
{
    auto page = openPage(1);
    QPointer<QLabel> title = page->findChild<QLabel *>(QStringLiteral("enterpriseTitle"));
    QPointer<QWidget> chips = page->findChild<QWidget *>(QStringLiteral("roleChips"));
    ASSERT_TRUE(title && chips);
    // Counted before the first switch; a chip row that was appended to rather than refilled would
    // give a larger number in the loop.
    const int roles = int(chips->findChildren<QLabel *>(QStringLiteral("roleChip")).size());
    const struct
    {
        const char *language, *theme, *title, *owner;
    } switches[] = {{"en", "light", "Enterprise & Intelligence Center", "Owner"},
                    {"tr", "dark", "Kurumsal ve Zekâ Merkezi", "Sahip"},
                    {"fa", "light", "مرکز سازمان و هوشمندی", "مالک"}};
    for (const auto &c : switches) {
        screenChecks::useLanguageAndTheme(state, QString::fromLatin1(c.language), QString::fromLatin1(c.theme));
        QApplication::processEvents();
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("enterpriseTitle")), title.data()) << c.language;
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("roleChips")), chips.data()) << c.language;
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
        QStringList names;
        for (QLabel *chip : chips->findChildren<QLabel *>(QStringLiteral("roleChip")))
            names << chip->text();
        EXPECT_EQ(names.size(), roles);
        EXPECT_TRUE(names.join(QLatin1Char('|')).contains(QString::fromUtf8(c.owner))) << names.join(QLatin1Char('|')).toStdString();
        // In place, the page is the page made anew in that language.
        EnterpriseIntelligenceCenterScreen fresh(state);
        pageMakeup::loaded(fresh);
        // The new page gets the same size and tab as the one on show, because the width alone
        // changes the number of metric columns and would set the two apart for a reason that has
        // nothing to do with the switch.
        fresh.resize(page->size());
        fresh.show();
        fresh.tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        const pageMakeup::Makeup shown = pageMakeup::of(page.get());
        const pageMakeup::Makeup made = pageMakeup::of(&fresh);
        EXPECT_EQ(shown.widgets, made.widgets) << c.language;
        EXPECT_EQ(shown.texts, made.texts) << c.language;
    }
    // The empty note is found below by its Kurdish text, so the page has to be back in that
    // language first.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));

    // A read after a new project: the project shows in place of the empty note, the rest stays.
    QPointer<QWidget> none;
    for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("enterpriseNote"))) {
        if (label->text() == QStringLiteral("هێشتا پڕۆژە نییە."))
            none = label;
    }
    ASSERT_TRUE(none);
    // Written through a separate service object, so the press on refresh is what brings the
    // project onto the page.
    EnterpriseIntelligenceService(db()).createProject(QStringLiteral("Tower"), QStringLiteral("PRJ-1"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("enterpriseRefresh")), Qt::LeftButton);
    // Widgets released with deleteLater go only when their DeferredDelete event is delivered, and
    // processEvents does not deliver it here. Without this line the old note could still be alive
    // at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("roleChips")), chips.data());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("enterpriseTitle")), title.data());
    EXPECT_EQ(metric(page.get(), "active_projects"), QStringLiteral("1"));
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
}

TEST_F(EnterpriseCentre, ShowsTheHeadOfficeAndItsCounts)
{
    auto page = openPage();
    // The readability test at the end walks tabs 0 to 4 by a fixed bound, so a change in this
    // count has to be made there as well.
    EXPECT_EQ(page->tabs()->count(), 5);
    EXPECT_EQ(metric(page.get(), "companies"), QStringLiteral("1"));
    EXPECT_EQ(metric(page.get(), "active_projects"), QStringLiteral("0"));
    // No test code has added a company or a branch: both ids belong to rows the database starts
    // with, and other tests rely on them by number.
    EXPECT_EQ(page->selectedCompanyId(), 1);
    EXPECT_EQ(page->selectedBranchId(), 1);
    // Tests both sides of the breakpoint: a page 760 wide has two metric columns, and one pixel
    // more gives four.
    page->resize(760, 900);
    QApplication::processEvents();
    EXPECT_EQ(page->metricColumns(), 2);
    page->resize(761, 900);
    QApplication::processEvents();
    EXPECT_EQ(page->metricColumns(), 4);
}

// A note that opens with a Latin word ("AI هیچ Journal …") reads from the right on a right-to-left page.
TEST_F(EnterpriseCentre, ANoteThatOpensWithALatinWordReadsAsItsPage)
{
    for (const auto &[language, rightToLeft] : {std::pair{"ku", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        auto page = openPage(0, QString::fromLatin1(language));
        QLabel *note = nullptr;
        // Goes through the tabs until a note with the Latin word turns up, so the test does not
        // depend on which tab holds it.
        for (int tab = 0; tab < page->tabs()->count() && !note; ++tab) {
            page->tabs()->setCurrentIndex(tab);
            QApplication::processEvents();
            for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("enterpriseNote")))
                if (label->text().contains(QStringLiteral("AI ")))
                    note = label;
        }
        ASSERT_TRUE(note);
        // isRightToLeft goes by the first strongly directional character. A Kurdish note whose
        // first such character was the A of "AI" would count as left to right, so something
        // right-to-left has to stand before it.
        EXPECT_EQ(note->text().isRightToLeft(), rightToLeft) << note->text().toStdString();
    }
    // The last pass leaves the state in English, so the language is put back.
    screenChecks::useLanguageAndTheme(state, QStringLiteral("ku"), QStringLiteral("light"));
}

TEST_F(EnterpriseCentre, TheCompanyTheFileStartsWithIsTheBusiness)
{
    // Saved after the constructor's reload; the reload inside openPage is what carries the name to
    // the page.
    db().saveSetting(QStringLiteral("shop_name"), QStringLiteral("Hawler Phones"));
    auto page = openPage(0, QStringLiteral("ar"));
    auto *companies = page->findChild<QComboBox *>(QStringLiteral("companyChooser"));
    ASSERT_TRUE(companies);
    ASSERT_EQ(companies->count(), 1);
    EXPECT_EQ(companies->itemText(0), QStringLiteral("Hawler Phones"));
    // Once renamed it is shown as named.
    sql::exec(raw(), QStringLiteral("UPDATE enterprise_companies SET legal_name = 'Hawler Phones LLC' WHERE id = 1"));
    // The new page is built before the assignment destroys the old one. The old chooser goes with
    // the old page, so the pointer has to be looked up again before it is used.
    page = openPage(0, QStringLiteral("ar"));
    companies = page->findChild<QComboBox *>(QStringLiteral("companyChooser"));
    EXPECT_EQ(companies->itemText(0), QStringLiteral("Hawler Phones LLC"));
}

TEST_F(EnterpriseCentre, CompaniesAndBranchesAreAddedFromOneLine)
{
    auto page = openPage(0, QStringLiteral("en"));
    // Only the first bar separates. The code before it is stored in capitals, and everything after
    // it, the second bar included, is the legal name: "acme | Acme | Trading" becomes ACME and
    // "Acme | Trading".
    answerNext(QStringLiteral("acme | Acme | Trading"));
    press(page.get(), "addCompany");
    EXPECT_EQ(scalar(QStringLiteral("SELECT code || '/' || legal_name FROM enterprise_companies WHERE id = 2")),
              QStringLiteral("ACME/Acme | Trading"));

    // A line the page or the service refuses keeps the prompt with what was typed, saying why.
    const struct
    {
        // The two lines fail at different steps. One has no bar, so it cannot be split; the other
        // splits into two empty parts and is turned down for the missing code and name.
        const char *line, *said;
    } refused[] = {{"no bar here", "Invalid format."}, {"|", "Company code and legal name are required"}};
    for (const auto &c : refused) {
        const auto prompt = answerNext(QString::fromUtf8(c.line));
        press(page.get(), "addCompany");
        EXPECT_TRUE(prompt->kept) << c.line;
        EXPECT_EQ(prompt->typed, QString::fromUtf8(c.line));
        EXPECT_EQ(prompt->said, QString::fromUtf8(c.said));
    }
    // The company the database starts with plus the one added above; the refused lines left no
    // row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM enterprise_companies")).toInt(), 2);

    // The new company has no branch: the branch chooser is empty and Activate does nothing.
    auto *companies = page->findChild<QComboBox *>(QStringLiteral("companyChooser"));
    // The chooser's item data is the company id, so the entry is found by id and not by its
    // position or text.
    const int acme = companies->findData(2);
    companies->setCurrentIndex(acme);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand to stand for that choice.
    Q_EMIT companies->activated(acme);
    QApplication::processEvents();
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("branchChooser"))->count(), 0);
    press(page.get(), "activateScope");
    // Company 2 is chosen on the page, but the saved scope still names company 1 because there was
    // no branch to activate with it.
    EXPECT_EQ(db().getSetting(QStringLiteral("enterprise_active_company_id")), QStringLiteral("1"));

    // The branch goes to the company chosen on the page, id 2, although the active company in the
    // settings is still 1. The code is put in capitals here too.
    answerNext(QStringLiteral("north | North"));
    press(page.get(), "addBranch");
    EXPECT_EQ(scalar(QStringLiteral("SELECT company_id || '/' || code FROM enterprise_branches WHERE id = 2")),
              QStringLiteral("2/NORTH"));
}

TEST_F(EnterpriseCentre, NewUserGetsTheRoleTheOwnerChooses)
{
    auto page = openPage(1);
    // The whole dialog is filled and saved inside the handler, since the dialog is open only
    // during the press below.
    onNextModal([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("userName"))->setText(QStringLiteral("Rawa1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("userDisplayName"))->setText(QStringLiteral("ڕاوە"));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("userSave"));
        // No role chosen yet: nothing can be saved.
        EXPECT_FALSE(save->isEnabled());
        auto *role = dialog->findChild<QComboBox *>(QStringLiteral("userRole"));
        // The item data is the role id; the query below shows that id 4 is the role with the code
        // cashier.
        role->setCurrentIndex(role->findData(4));
        dialog->findChild<QLineEdit *>(QStringLiteral("userPin"))->setText(QStringLiteral("2468"));
        EXPECT_TRUE(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
    });
    press(page.get(), "addUser");
    // Checks three things in one string: the role chosen in the dialog, branch 1 as the scope, and
    // the owner's name from the settings as the one who assigned it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT r.code || '/' || ur.branch_id || '/' || ur.assigned_by FROM "
                                    "enterprise_user_roles ur JOIN enterprise_roles r ON r.id = ur.role_id")),
              QStringLiteral("cashier/1/Aram Ali"));
    // The user name was typed with a capital and is checked here in small letters, so the case of
    // the name must not matter at sign-in.
    EXPECT_TRUE(EnterpriseIntelligenceService(db()).verifyUserPin(QStringLiteral("rawa1"), QStringLiteral("2468")));
}

TEST_F(EnterpriseCentre, PortalTokenGoesToTheClipboardOnceAndIsNotListed)
{
    auto page = openPage(3, QStringLiteral("en"));
    answerNext(QString::number(customerId));
    press(page.get(), "issueToken");
    // The clipboard is the source of the plain token here. The database is compared by hashing
    // this text, as the row keeps token_hash.
    const QString token = QGuiApplication::clipboard()->text();
    EXPECT_EQ(token.size(), 43);
    EXPECT_EQ(barText(page.get()), QStringLiteral("One-time token copied."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT token_hash FROM portal_access_tokens")).toString(),
              EnterpriseIntelligenceService::_hash(token));

    // A customer number that names nobody is said over the prompt, which keeps it.
    const auto nobody = answerNext(QStringLiteral("999"));
    press(page.get(), "issueToken");
    EXPECT_TRUE(nobody->kept);
    EXPECT_EQ(nobody->said, QStringLiteral("Customer was not found"));

    // Unlike 999, which is a number without a customer, this text is not a number at all and gets
    // the format message instead.
    const auto notANumber = answerNext(QStringLiteral("12x"));
    press(page.get(), "issueToken");
    EXPECT_TRUE(notANumber->kept);
    EXPECT_EQ(notANumber->said, QStringLiteral("Invalid format."));
    // Still the one token from the first answer; neither refused prompt wrote a row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM portal_access_tokens")).toInt(), 1);
    // The tab neither lists issued tokens nor revokes them.
    EXPECT_EQ(page->findChild<QAbstractButton *>(QStringLiteral("revokeToken")), nullptr);

    const auto plain = answerNext(QStringLiteral("http://hooks.example.com"));
    press(page.get(), "registerWebhook");
    EXPECT_TRUE(plain->kept);
    EXPECT_EQ(plain->typed, QStringLiteral("http://hooks.example.com"));
    EXPECT_EQ(plain->said, QStringLiteral("Webhook endpoint must use HTTPS"));
    answerNext(QStringLiteral("https://hooks.example.com"));
    press(page.get(), "registerWebhook");
    // The webhook's secret has now replaced the token on the clipboard, and its row is checked the
    // same way, by hash.
    const QString secret = QGuiApplication::clipboard()->text();
    EXPECT_EQ(scalar(QStringLiteral("SELECT secret_hash FROM integration_webhooks")).toString(),
              EnterpriseIntelligenceService::_hash(secret));
}

// The page shows no tokens, so issuing one does not read the page again: a read that would fail
// now leaves the tabs on screen.
TEST_F(EnterpriseCentre, IssuingATokenDoesNotReadThePageAgain)
{
    auto page = openPage(3, QStringLiteral("en"));
    // With foreign keys on, SQLite deletes a table's rows before dropping it and checks references
    // to them. Switching them off lets the drop go through whatever refers to the table.
    sql::exec(folder.database().database(), QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Dropped only after the page has been read once. The next test shows that a load without this
    // table fails, so an empty loadError below means that no second read took place.
    sql::exec(folder.database().database(), QStringLiteral("DROP TABLE ai_business_insights"));
    answerNext(QString::number(customerId));
    press(page.get(), "issueToken");
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 43);
    EXPECT_EQ(barText(page.get()), QStringLiteral("One-time token copied."));
    EXPECT_TRUE(page->loadError().isEmpty()) << page->loadError().toStdString();
    EXPECT_TRUE(page->tabs()->isVisible());
}

// A read that fails once the page is drawn leaves what it shows on screen and says why in red.
TEST_F(EnterpriseCentre, AFailedReadKeepsThePageUnderARedBar)
{
    auto page = openPage(0, QStringLiteral("en"));
    sql::exec(raw(), QStringLiteral("PRAGMA foreign_keys = OFF"));
    sql::exec(raw(), QStringLiteral("DROP TABLE ai_business_insights"));
    // The first read succeeded in openPage, so this one fails on a page that already has something
    // to show.
    page->load();
    pageMakeup::loaded(*page);
    EXPECT_FALSE(page->loadError().isEmpty());
    EXPECT_TRUE(page->tabs()->isVisible());
    // The separate error widget stays hidden when there is a drawn page to keep; the reason goes
    // to the message bar instead.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("enterpriseLoadError"))->isVisible());
    MessageBar *bar = MessageBar::current(page.get());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isError());
}

TEST(SecretClipboard, ClearsTheSecretUnlessSomethingElseWasCopied)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The short lifetime replaces the usual one so that the test can wait it out; 60 ms leaves the
    // 20 ms timer room to fire.
    enterprise_ui::copySecret(QStringLiteral("secret-one"), std::chrono::milliseconds(20));
    EXPECT_EQ(clipboard->text(), QStringLiteral("secret-one"));
    QTest::qWait(60);
    EXPECT_EQ(clipboard->text(), QString());

    enterprise_ui::copySecret(QStringLiteral("secret-two"), std::chrono::milliseconds(20));
    // The clipboard no longer holds the secret when the time is up, so clearing it then would
    // destroy something the user copied.
    clipboard->setText(QStringLiteral("a note the owner copied"));
    QTest::qWait(60);
    EXPECT_EQ(clipboard->text(), QStringLiteral("a note the owner copied"));
    EXPECT_EQ(enterprise_ui::kSecretClipboardLifetime, std::chrono::seconds(30));
}

TEST_F(EnterpriseCentre, AnApprovedRecurringInvoicePostsNoInvoice)
{
    auto page = openPage(2, QStringLiteral("en"));
    // A line has six fields: kind, title, period, customer number, amount and currency. The cases
    // miss one each: five fields, an amount with a thousands comma, a customer that is not a
    // number, and a customer number that does not exist.
    const struct {
        QString line;
        const char *message;
    } refused[] = {
        {QStringLiteral("invoice | Support | monthly | 1 | 250"), "Invalid format."},
        {QStringLiteral("invoice | Support | monthly | 1 | 1,250 | IQD"), "Invalid amount."},
        {QStringLiteral("invoice | Support | monthly | x | 250 | IQD"),
         "Recurring invoice needs a customer"},
        // The amount typed where the customer's number goes: no customer has it.
        {QStringLiteral("invoice | Support | monthly | 250 | %1 | IQD").arg(customerId), "No customer has the number 250"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.line.toStdString());
        const auto prompt = answerNext(c.line);
        press(page.get(), "addRecurring");
        EXPECT_TRUE(prompt->kept);
        EXPECT_EQ(prompt->typed, c.line);
        EXPECT_EQ(prompt->said, QLatin1String(c.message));
    }
    // The kind, the period and the currency are typed in another case than in the lines above, and
    // the line is still accepted.
    answerNext(QStringLiteral("INVOICE | Support plan | Monthly | %1 | 250 | iqd").arg(customerId));
    press(page.get(), "addRecurring");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Recurring schedule added."));
    // The schedule added just above is already due, so one press yields one document waiting for
    // approval.
    press(page.get(), "generateDue");
    EXPECT_EQ(barText(page.get()), QStringLiteral("1 document(s) sent for approval."));

    // A four-character reason is refused before the manager is asked; five are enough.
    const auto shortReason = answerNext(QStringLiteral("ok!!"));
    press(page.get(), "approveOccurrence");
    EXPECT_TRUE(shortReason->kept);
    EXPECT_EQ(shortReason->said, QStringLiteral("Review requires a named actor and clear reason"));
    // The refusal must leave the occurrence as it was, so that the same button can be pressed
    // again with a better reason.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recurring_document_occurrences")).toString(),
              QStringLiteral("awaiting_approval"));
    answerNext(QStringLiteral("agreed"));
    press(page.get(), "approveOccurrence");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recurring_document_occurrences")).toString(),
              QStringLiteral("approved"));
    // Approval changes the status of the occurrence and nothing in the invoices table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM invoices")).toInt(), 0);
    // Once approved, the occurrence no longer offers its approve button, so it cannot be approved
    // twice from the page.
    EXPECT_EQ(page->findChildren<QToolButton *>(QStringLiteral("approveOccurrence")).size(), 0);
}

// The hint of a recurring document reads its fields in the order the line is parsed, from the side
// its page starts: on a right-to-left page the first field stands rightmost and the customer's
// number before the amount, even where the two are words of another script.
TEST(RecurringHint, ReadsInTheOrderTheFieldsAreTaken)
{
    const struct {
        const char *what;
        QString fields;
        // The direction of the page, not of the words. The mixed cases separate the two: Latin
        // placeholders still run from the right on an Arabic page, and an Arabic word does not
        // turn a Turkish line round.
        bool rightToLeft;
    } cases[] = {
        {"Arabic", QString::fromUtf8("invoice | العنوان | monthly | رقم العميل | المبلغ | IQD"), true},
        {"Arabic with Latin placeholders", QString::fromUtf8("فاتورة | العنوان | monthly | customer_id | amount | IQD"), true},
        {"Persian", QString::fromUtf8("invoice | عنوان | monthly | شناسه مشتری | مبلغ | IQD"), true},
        {"Kurdish", QString::fromUtf8("وەسڵ | ناونیشان | مانگانە | ژمارەی کڕیار | بڕ | دراو"), true},
        {"English", QStringLiteral("invoice | title | monthly | customer_id | amount | IQD"), false},
        {"Turkish with an Arabic word", QString::fromUtf8("invoice | başlık | monthly | رقم العميل | tutar | IQD"), false},
    };
    for (const auto &c : cases) {
        const QString line = EnterpriseIntelligenceCenterScreen::fieldOrderLine(c.fields, c.rightToLeft);
        // A label takes the line's direction from the line itself.
        QTextLayout layout(line, QApplication::font());
        // With automatic direction the layout decides from the text alone, so the line itself has
        // to carry the page's direction.
        QTextOption option;
        option.setTextDirection(Qt::LayoutDirectionAuto);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine shown = layout.createLine();
        layout.endLayout();
        ASSERT_TRUE(shown.isValid());
        // Where each field's middle stands, in the order the fields are typed.
        QList<qreal> places;
        int from = 0;
        for (const QString &field : c.fields.split(QLatin1Char('|'))) {
            const QString piece = field.trimmed();
            // Fields are looked up by their text because their positions in the built line need
            // not match those in the input. Searching on from the end of the last field keeps a
            // later one from matching inside an earlier one.
            const int at = line.indexOf(piece, from);
            ASSERT_GE(at, 0) << c.what;
            // The middle is the mean of the two edges, so it comes out the same whichever way the
            // word runs: edges at 10 and 50 give 30 in either order.
            places << (shown.cursorToX(at) + shown.cursorToX(at + int(piece.size()))) / 2;
            from = at + int(piece.size());
        }
        // Each field is compared with the one before it, which fixes the whole order. From the
        // right the middles must fall, as in 300, 240, 180; from the left they must rise.
        for (int i = 1; i < places.size(); ++i) {
            if (c.rightToLeft)
                EXPECT_LT(places[i], places[i - 1]) << c.what << ": field " << i + 1;
            else
                EXPECT_GT(places[i], places[i - 1]) << c.what << ": field " << i + 1;
        }
    }
}

TEST_F(EnterpriseCentre, ACancelledManagerPromptIssuesNoToken)
{
    // A stored PIN hash makes the page ask for the manager. Its value does not matter here, since
    // the prompt is cancelled without a PIN.
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    auto page = openPage(3);
    const auto prompt = answerNext(QString::number(customerId));
    // The PIN prompt opens after the customer dialog; cancel it.
    QTimer::singleShot(50, [] {
        onNextModal([](QDialog *dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("managerPinDialog"));
            dialog->reject();
        });
    });
    press(page.get(), "issueToken");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM portal_access_tokens")).toInt(), 0);
    // The customer prompt is still there to try again.
    EXPECT_TRUE(prompt->kept);
    EXPECT_EQ(prompt->typed, QString::number(customerId));
}

TEST_F(EnterpriseCentre, AnswersAndScansShowInTheMessageBar)
{
    auto page = openPage(4, QStringLiteral("en"));
    answerNext(QStringLiteral("How much are this month sales?"));
    press(page.get(), "askData");
    // The database has no sales, so the answer names the intent it found in the question with a
    // count and an amount of zero. Each press below puts its own text in the bar in place of the
    // last.
    EXPECT_EQ(barText(page.get()), QStringLiteral("{intent: monthly_sales, count: 0, amount: 0}"));
    press(page.get(), "riskScan");
    EXPECT_EQ(barText(page.get()), QStringLiteral("0 risk observations evaluated."));
    press(page.get(), "cashFlow");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Cash-flow forecast updated."));
}

TEST_F(EnterpriseCentre, ReadableInEveryLanguageAndTheme)
{
    EnterpriseIntelligenceService enterprise(db());
    enterprise.createProject(QStringLiteral("Fitout"), QStringLiteral("PRJ-1"));
    screenChecks::Options options;
    // The branch code, the connector terms every language writes in Latin letters (API, HTTPS)
    // and the project typed above.
    options.allowedWords = {QStringLiteral("HQ"), QStringLiteral("API"), QStringLiteral("HTTPS"), QStringLiteral("Fitout")};
    // The Kurdish texts of the centre keep these words in Latin letters.
    screenChecks::Options kurdish = options;
    // Starts from the finished common list, so words meant for every language have to be added
    // before the copy is made.
    kurdish.allowedWords << QStringLiteral("AI") << QStringLiteral("Payable") << QStringLiteral("Aging")
                         << QStringLiteral("due") << QStringLiteral("hosting") << QStringLiteral("delivery")
                         << QStringLiteral("worker") << QStringLiteral("server") << QStringLiteral("deployment")
                         << QStringLiteral("Webhook") << QStringLiteral("Journal") << QStringLiteral("Payment")
                         << QStringLiteral("draft") << QStringLiteral("Cash") << QStringLiteral("flow");
    for (int tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(tab);
        // Makes a new page on each call, so the checks can ask for as many as they need. It refers
        // to the loop's tab and must not be kept beyond the pass; the caller owns the page it
        // returns.
        const auto build = [&] {
            auto page = std::make_unique<EnterpriseIntelligenceCenterScreen>(state);
            pageMakeup::loaded(*page);
            page->tabs()->setCurrentIndex(tab);
            return std::unique_ptr<QWidget>(page.release());
        };
        const QString name = QStringLiteral("enterprise_tab%1").arg(tab);
        // Kurdish is checked in a call of its own because its list is longer. Under one shared
        // list, an untranslated "Payment" or "draft" would slip through in Arabic or Persian.
        screenChecks::expectReadableEverywhere(state, name, build, kurdish, {QStringLiteral("ku")});
        screenChecks::expectReadableEverywhere(state, name, build, options,
                                               {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                                                QStringLiteral("tr")});
    }
}

} // namespace
