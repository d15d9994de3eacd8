/*
 * Drives the workforce and assets page the way an owner would and checks the outcome in the
 * database, in the page's message bar and in the names of the PDFs it previews. The fixture
 * supplies a database, a cash wallet and a recording PDF presenter; seed fills a small shop and
 * openPage shows the page on one of its five tabs. Answers to dialogs are arranged before the
 * button that opens them is pressed, so fillForm, answerConfirm and onDialog come ahead of press.
 * Later tests build the page in several languages and directions to check its wording, contrast
 * and the side its text stands on.
 */
#include "screens/workforce/workforce_assets_control_center_screen.h"
#include "screens/wallets/screen_helpers.h"

#include "core/errors.h"
#include "core/theme/contrast.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "widgets/common.h"
#include "platform/pdf_presenter.h"
#include "services/database/sql.h"
#include "services/workforce/workforce_asset_service.h"
#include "support/button_looks.h"
#include "support/fixed_clock.h"
#include "support/page_makeup.h"
#include "support/page_language.h"
#include "support/screen_checks.h"

#include <QTextLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace screen_helpers;

namespace {

// Takes the place of the installed presenter, so that a PDF action ends in a list of names instead
// of a viewer. A preview also checks that the bytes start with the PDF signature, so an empty or
// broken document fails the test that asked for it.
class RecordingPresenter : public PdfPresenter
{
public:
    // Names in the order they were previewed; tests read the size first to prove that one press
    // gave one document.
    QStringList fileNames;
    void preview(QObject *, const QByteArray &bytes, const QString &, const QString &fileName) override
    {
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        fileNames << fileName;
    }
    void share(const QByteArray &, const QString &) override { }
    void print(const QByteArray &, const QString &) override { }
    std::optional<QString> chooseLanguage(QObject *, const QString &, const QList<LanguageChoice> &,
                                          const std::optional<QString> &) override
    {
        // No language is picked here, and the slip and register tests still expect their preview
        // to arrive.
        return std::nullopt;
    }
};

// The bases provide the database folder and the application state, which are therefore ready
// before this class's own members and constructor run. Each test gets its own fixture object, so
// wallets, records and previewed names do not carry over from one test to the next.
class WorkforceCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    WorkforceCentreTest()
    {
        PdfPresenter::install(&presenter);
        db().saveSetting(QStringLiteral("owner_name"), QStringLiteral("ئارام"));
        // Opens with 5,000,000 at rate 1. The payroll test takes its payments out of this wallet
        // and compares the balance with that figure.
        cash = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("سندوق"), 5'000'000, 1);
        // The setting and the wallet were written straight to the database, so the state has to
        // read them again before a page is built on it.
        state.reload();
    }
    ~WorkforceCentreTest() override
    {
        // The presenter is a member and dies after this body, so the installed pointer is cleared
        // while the object still exists.
        PdfPresenter::install(nullptr);
    }

    DatabaseService &db() { return folder.database(); }
    SQLite::Database &raw() { return db().database(); }
    QVariant scalar(const QString &query, const sql::Params &params = {}) { return sql::scalar(raw(), query, params); }

    // Reloads the state first, so rows a test wrote directly are there when the page is built. The
    // page is owned by the caller and goes away with the returned pointer.
    std::unique_ptr<WorkforceAssetsControlCenterScreen> openPage(int tab = 0)
    {
        state.reload();
        auto screen = std::make_unique<WorkforceAssetsControlCenterScreen>(state);
        pageMakeup::loaded(*screen);
        screen->resize(1200, 900);
        screen->show();
        // The tab is chosen after the page's first read has landed, because a read that lands puts
        // the page back on the first tab. Chosen earlier, the request would be undone.
        screen->tabs()->setCurrentIndex(tab);
        QApplication::processEvents();
        return screen;
    }
    // The page in that language (light theme) on the tab.
    std::unique_ptr<WorkforceAssetsControlCenterScreen> openPageIn(const char *language, int tab)
    {
        // The language is switched before the page is constructed, so its texts are built in that
        // language from the start.
        pageLanguage.use(QString::fromLatin1(language));
        return openPage(tab);
    }
    // The same, laid out from the right or from the left.
    std::unique_ptr<WorkforceAssetsControlCenterScreen> openPageIn(const char *language, bool fromRight, int tab)
    {
        pageLanguage.useLaidOut(QString::fromLatin1(language), fromRight);
        return openPage(tab);
    }
    // Prefers a button that is not hidden inside its window, because cards repeat the same name
    // and the tabs not in front are hidden. Without one it falls back to a hidden button of that
    // name, so a null result means that the page has no such button on any tab.
    static QPushButton *find(QWidget *root, const char *name)
    {
        for (QPushButton *button : root->findChildren<QPushButton *>(QString::fromLatin1(name))) {
            if (button->isVisibleTo(root->window()))
                return button;
        }
        return root->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // A dialog opened by the click has to have its answer arranged beforehand. The assertions
    // leave only this helper when they fail, so the calling test goes on after a missing or
    // disabled button and its own checks fail too.
    static void press(QWidget *root, const char *name)
    {
        QPushButton *button = find(root, name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets queued work run, so the caller sees the page after the action and not in the middle
        // of it.
        QApplication::processEvents();
    }
    // Fills the open form: text fields by key, choices by stored value; then saves it.
    static void fillForm(const QMap<QString, QString> &values, bool save = true)
    {
        // The values are copied into the handler because it runs later, during the press, when the
        // map passed by the caller may already be gone. Fields that are not named keep what the
        // form proposed, which the second salary payment relies on.
        onDialog(QStringLiteral("workforceForm"), [values, save](QDialog *dialog) {
            // Every form stands framed over its window, at a width a form reads at.
            EXPECT_TRUE(dialog->property("sheetFrame").toBool());
            EXPECT_GE(dialog->width(), 420);
            for (auto it = values.begin(); it != values.end(); ++it) {
                const QString name = QStringLiteral("field_") + it.key();
                if (auto *combo = dialog->findChild<QComboBox *>(name)) {
                    // Matches the stored value and not the visible text, so the same call works in
                    // every page language. A value that is not offered gives index -1 and leaves
                    // the box without a choice.
                    combo->setCurrentIndex(combo->findData(it.value()));
                } else if (auto *line = dialog->findChild<QLineEdit *>(name)) {
                    line->setText(it.value());
                } else if (auto *text = dialog->findChild<QPlainTextEdit *>(name)) {
                    text->setPlainText(it.value());
                } else {
                    // A misspelt key fails the test here instead of passing silently with the
                    // form's default.
                    ADD_FAILURE() << "no field " << name.toStdString();
                }
            }
            QTest::mouseClick(dialog->findChild<QPushButton *>(save ? QStringLiteral("formSave") : QStringLiteral("formCancel")),
                              Qt::LeftButton);
            // A refused form stays open under its refusal: it is noted and the form cancelled.
            formRefusal().clear();
            // The old refusal is cleared on each run, so a test reads the outcome of its latest
            // form. Cancelling a refused form matters as well: left open, it would stand in the
            // way of the rest of the test.
            if (save && dialog->isVisible()) {
                formRefusal() = barText(dialog);
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
            }
        });
    }
    // The refusal over the form that fillForm saved last, empty when it went through.
    static QString &formRefusal()
    {
        // Kept in a function so the static helpers and the dialog handlers share one text. It
        // lives as long as the program, so it is meaningful only after a form has been run in the
        // current test.
        static QString text;
        return text;
    }
    // Arranged before the press. Where an action asks for a form first and a confirmation
    // afterwards, as disposing of an asset does, fillForm comes first and this second.
    static void answerConfirm(bool yes)
    {
        onDialog(QString::fromLatin1(common::confirmDialogName), [yes](QDialog *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? QStringLiteral("confirm") : QStringLiteral("cancel")),
                              Qt::LeftButton);
        });
    }

    // A small shop: a department, two employees, a category and an asset, named in the language
    // of the page (the checks read shown data as the shop owner typed it).
    void seed(bool english = false)
    {
        // Picks the wording of the typed data. The Kurdish literals hold several bytes to a letter
        // and need UTF-8 decoding, while the English ones are plain Latin.
        const auto n = [english](const char *ku, const char *en) {
            return english ? QString::fromLatin1(en) : QString::fromUtf8(ku);
        };
        // The owner's name is who the page acts as, so decisions made on the page are recorded
        // under the name chosen here.
        db().saveSetting(QStringLiteral("owner_name"), n("ئارام", "Aram"));
        WorkforceAssetService service(db());
        const qint64 sales = service.createDepartment(QStringLiteral("S1"), {}, n("فرۆشتن", "Sales"), {});
        dara = service.createEmployee(n("ئارام", "Aram"), QStringLiteral("IQD"), sales, QStringLiteral("E-1"),
                                      QStringLiteral("full_time"), 1'000'000, 1, 1.5, 8, n("دارا عومەر", "Dara Omar"),
                                      QDateTime(QDate(2024, 1, 1), QTime()), n("فرۆشیار", "Seller"), {});
        // The second employee has no department, so the lists also meet a row without one, and the
        // header counts two active employees.
        service.createEmployee(n("ئارام", "Aram"), QStringLiteral("IQD"), std::nullopt, QStringLiteral("E-2"),
                               QStringLiteral("part_time"), 600'000, 1, 1.5, 8, n("شیلان ئەحمەد", "Shilan Ahmad"),
                               QDateTime(QDate(2024, 1, 1), QTime()), {}, {});
        service.disburseAdvance(n("ئارام", "Aram"), QDateTime::currentDateTime(), dara, {}, cash, 90'000, 30'000);
        // Today's attendance is taken by this record. A test that adds another for the same
        // employee has to give a different date or expect a refusal.
        service.recordAttendance(dara, QDateTime::currentDateTime(), QStringLiteral("present"), 8, 2, {}, n("ئارام", "Aram"));
        // The leave is requested and not decided, which gives the header its one pending request
        // and the time tab its approve button.
        service.requestLeave(dara, QStringLiteral("annual"), QDateTime::currentDateTime().addDays(3),
                             QDateTime::currentDateTime().addDays(4), n("گەشت", "Trip"));
        const qint64 category = service.createAssetCategory(QStringLiteral("EQ"), QStringLiteral("straight_line"),
                                                            n("ئامێر", "Equipment"), 12, 20);
        // Bought in January 2025 for 12,000, in a straight-line category. The depreciation test
        // counts on these figures.
        oven = service.createAsset(QDateTime(QDate(2025, 1, 15), QTime()), n("ئارام", "Aram"), category,
                                   QStringLiteral("IQD"), dara, 12'000, 1, 0, QStringLiteral("opening"),
                                   n("کۆگا", "Store"), n("فڕن", "Oven"), {}, {}, std::nullopt);
        service.scheduleMaintenance(oven, QStringLiteral("inspection"), std::nullopt, {}, QDateTime::currentDateTime(), {});
        // The period runs from the first to the last day of the current month. The end is found by
        // going to the first of the next month and one day back, so February 1 gives March 1 and
        // then the 28th or 29th without a table of month lengths.
        const QDate start(QDate::currentDate().year(), QDate::currentDate().month(), 1);
        const qint64 period = service.createPayrollPeriod(n("مووچەی مانگ", "Monthly pay"), QDateTime(start, QTime()),
                                                          QDateTime(start.addMonths(1).addDays(-1), QTime()), std::nullopt,
                                                          n("ئارام", "Aram"));
        // Leaves the period calculated, not draft, so tests that seed can go straight to approval.
        service.calculatePayroll(period, n("ئارام", "Aram"));
        state.reload();
    }

    RecordingPresenter presenter;
    qint64 cash = 0;
    qint64 dara = 0;
    qint64 oven = 0;
    // Bound to the state from the base class, which is constructed before any member here.
    PageLanguage pageLanguage{state};
};

// ---------------------------------------------------------------- shared pieces

TEST(WorkforceCentrePieces, DatesAndNumbersAreReadStrictly)
{
    // A time after the date is accepted with a space or a T between them and does not change the
    // day read. Day-first order, a day the calendar lacks such as February 30, and an empty text
    // are refused.
    const struct {
        const char *text;
        bool valid;
    } dates[] = {{"2025-02-03", true}, {"2025-02-03 10:00", true}, {"2025-02-03T10:00:00", true},
                 {"03/02/2025", false}, {"2025-02-30", false}, {"", false}};
    for (const auto &c : dates) {
        if (c.valid) {
            EXPECT_EQ(WorkforceAssetsControlCenterScreen::parseDate(QString::fromLatin1(c.text)).date(), QDate(2025, 2, 3)) << c.text;
        } else {
            // Caught by hand because the message matters as well as the type: it is what the owner
            // reads in the form. The failure line is reached only when nothing was thrown.
            try {
                WorkforceAssetsControlCenterScreen::parseDate(QString::fromLatin1(c.text));
                ADD_FAILURE() << c.text;
            } catch (const FormatError &error) {
                EXPECT_STREQ(error.what(), "Use a valid date in YYYY-MM-DD format");
            }
        }
    }
    // Spaces around a number are ignored, but the rest must be a number to its last character.
    // Thus 12x is refused and not read as 12, and 1,000 is refused and not read as 1.
    EXPECT_DOUBLE_EQ(WorkforceAssetsControlCenterScreen::parseNumber(QStringLiteral(" 1500.5 ")), 1500.5);
    for (const char *bad : {"1,000", "", "abc", "12x"})
        EXPECT_THROW(WorkforceAssetsControlCenterScreen::parseNumber(QString::fromLatin1(bad)), FormatError) << bad;
}

TEST(WorkforceCentrePieces, StatusColours)
{
    // An empty status and suspended get the same blue. The comparison is of the whole ARGB value,
    // so a change in opacity fails too.
    const struct {
        const char *status;
        QRgb colour;
    } cases[] = {{"fully_depreciated", 0xFF35C978}, {"partially_paid", 0xFFF39B32}, {"terminated", 0xFFFF626B},
                 {"", 0xFF4B8FFF}, {"suspended", 0xFF4B8FFF}};
    for (const auto &c : cases)
        EXPECT_EQ(WorkforceAssetsControlCenterScreen::statusColor(QString::fromLatin1(c.status)).rgba(), c.colour) << c.status;
}

TEST_F(WorkforceCentreTest, OffersOnlyActiveMainCurrencyWalletsAndNamesTheActor)
{
    db().addWallet(QStringLiteral("USD"), QStringLiteral("Bank"), QStringLiteral("دۆلار"), 100, 1310);
    const qint64 closed = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("داخراو"), 100, 1);
    // Switched off directly in the table, before openPage reloads the state, so the page never
    // sees the wallet as active.
    sql::exec(raw(), QStringLiteral("UPDATE wallets SET is_active = 0 WHERE id = ?"), {closed});
    // A name made of spaces counts as no name, and the actor falls back to a fixed one instead of
    // signing records with blanks.
    db().saveSetting(QStringLiteral("owner_name"), QStringLiteral("   "));
    auto page = openPage();
    QStringList offered;
    for (const auto &[value, label] : page->walletOptions())
        offered << label;
    EXPECT_TRUE(offered.contains(QStringLiteral("سندوق")));
    EXPECT_FALSE(offered.contains(QStringLiteral("دۆلار"))) << "another currency";
    EXPECT_FALSE(offered.contains(QStringLiteral("داخراو"))) << "inactive";
    EXPECT_EQ(page->actor(), QStringLiteral("ZELTO Zuzozuva"));
}

// A built-in wallet ("Cash • IQD", seeded with every shop) keeps its stored name and is offered in
// the page's language; a name the owner typed is offered as typed.
TEST_F(WorkforceCentreTest, OfferedWalletsReadInThePagesLanguage)
{
    db().addWallet(QStringLiteral("IQD"), QStringLiteral("Cash"), QStringLiteral("درج المحل"), 100, 1);
    // One page serves all three languages here: walletOptions gives its labels in the language
    // current at the call, so the page need not be rebuilt between them.
    auto page = openPage();
    for (const char *language : {"ar", "ku", "en"}) {
        ZeltoI18n::setLanguage(QString::fromLatin1(language));
        QStringList offered;
        for (const auto &[value, label] : page->walletOptions())
            offered << label;
        // The expected label comes from the stored-words lookup, so the test follows a change of
        // translation and checks only that the page uses it.
        EXPECT_TRUE(offered.contains(ZeltoStoredWords::text(QStringLiteral("Cash • IQD"), QString::fromLatin1(language))))
            << language << ": " << offered.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(offered.contains(QStringLiteral("درج المحل"))) << language;
    }
    // On an Arabic page neither the Kurdish nor the English word for cash may show through. The
    // wallet added above was typed in Arabic and passes as it stands.
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    for (const auto &[value, label] : page->walletOptions())
        EXPECT_FALSE(label.contains(QStringLiteral("کاش")) || label.contains(QStringLiteral("Cash"))) << label.toStdString();
}

// ---------------------------------------------------------------- the centre

// The header's four figures come from the centre's dashboard (0 while empty), each on one line.
TEST_F(WorkforceCentreTest, HeaderShowsTheFourFiguresOfTheCentre)
{
    // Collects the figures in the order the header holds them. Direction isolates are invisible
    // characters around a number and would make an equal-looking text compare unequal, so they are
    // taken off first.
    const auto figures = [](QWidget *page) {
        QStringList shown;
        for (QLabel *value : page->findChild<QWidget *>(QStringLiteral("workforceHero"))->findChildren<QLabel *>(QStringLiteral("metricValue"))) {
            EXPECT_FALSE(value->wordWrap());
            shown << format::withoutIsolates(value->text());
        }
        return shown;
    };
    auto empty = openPage();
    const QStringList none = figures(empty.get());
    // The size is asserted before any access by position, since reading past the end of the list
    // would stop the whole run.
    ASSERT_EQ(none.size(), 4);
    EXPECT_EQ(none.at(0), QStringLiteral("0"));
    EXPECT_EQ(none.at(1), QStringLiteral("0"));
    seed();
    auto page = openPage();
    // The first two figures are compared with the dashboard read afresh and then with plain
    // numbers. The second pair is needed because a page and a dashboard that were wrong in the
    // same way would still agree.
    const QVariantMap dashboard = WorkforceAssetService(db()).dashboard();
    const QStringList shown = figures(page.get());
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0), format::money(dashboard.value(QStringLiteral("active_employees")).toDouble()));
    EXPECT_EQ(shown.at(1), format::money(dashboard.value(QStringLiteral("pending_leave")).toDouble()));
    EXPECT_EQ(shown.at(0), QStringLiteral("2"));
    EXPECT_EQ(shown.at(1), QStringLiteral("1"));
}

TEST_F(WorkforceCentreTest, EmptyCentreDisablesWhatNeedsRecords)
{
    auto page = openPage();
    EXPECT_EQ(page->tabs()->count(), 5);
    // A department and an employee can be added to an empty shop, as they are what the rest builds
    // on. The disabled buttons on other tabs are reached without opening those tabs, since find
    // falls back to hidden ones.
    EXPECT_TRUE(find(page.get(), "addDepartment")->isEnabled());
    EXPECT_TRUE(find(page.get(), "addEmployee")->isEnabled());
    EXPECT_FALSE(find(page.get(), "addAdvance")->isEnabled());
    EXPECT_FALSE(find(page.get(), "assignComponent")->isEnabled());
    EXPECT_FALSE(find(page.get(), "addAsset")->isEnabled());
    EXPECT_FALSE(find(page.get(), "runDepreciation")->isEnabled());
    EXPECT_FALSE(find(page.get(), "assetRegisterPdf")->isEnabled());
    EXPECT_FALSE(find(page.get(), "recordAttendance")->isEnabled());
}

TEST_F(WorkforceCentreTest, DisabledOutlinedButtonsReadAsDisabledInBothThemes)
{
    for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(theme.toStdString());
        pageLanguage.use(QStringLiteral("en"), theme);
        // The shop is not seeded, which is what keeps both buttons on the assets tab disabled.
        auto page = openPage(3);
        for (const char *name : {"runDepreciation", "assetRegisterPdf"}) {
            SCOPED_TRACE(name);
            QPushButton *button = find(page.get(), name);
            ASSERT_FALSE(button->isEnabled());
            const double disabled = button_looks::textContrast(page.get(), button);
            // The same button is measured in both states, so nothing but the enabled flag differs
            // between the two readings. It is disabled again before the page goes on to the next
            // one.
            button->setEnabled(true);
            const double enabled = button_looks::textContrast(page.get(), button);
            button->setEnabled(false);
            // Legible, yet clearly below the contrast of body text.
            EXPECT_GE(enabled, 4.5);
            EXPECT_GE(disabled, 3.0);
            EXPECT_LT(disabled, 4.5);
        }
    }
}

TEST_F(WorkforceCentreTest, FormsCheckRequiredFieldsAndReportBadDates)
{
    auto page = openPage();
    // A blank required field keeps the form open with its message; cancelling writes nothing.
    onDialog(QStringLiteral("workforceForm"), [](QDialog *dialog) {
        // Spaces alone count as blank: the code field shows its error while the filled name field
        // shows none.
        dialog->findChild<QLineEdit *>(QStringLiteral("field_code"))->setText(QStringLiteral("   "));
        dialog->findChild<QLineEdit *>(QStringLiteral("field_name"))->setText(QStringLiteral("فرۆشتن"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formSave")), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("fieldError_code"))->isVisibleTo(dialog));
        EXPECT_FALSE(dialog->findChild<QLabel *>(QStringLiteral("fieldError_name"))->isVisibleTo(dialog));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    });
    press(page.get(), "addDepartment");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM hr_departments")).toInt(), 0);

    // A hire date that is not YYYY-MM-DD fails the action with the date message, in English.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    // The saved setting is changed along with the running language, because openPage reloads the
    // state from the database before it builds the page.
    db().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
    page = openPage();
    // The refused form stays open with what was typed; the date put right, it saves.
    QString refusal;
    QStringList kept;
    // The handler may capture by reference because it runs inside the press below, while these
    // variables are still alive. It saves twice in the same form, first with a bad date and then
    // with a good one.
    onDialog(QStringLiteral("workforceForm"), [&](QDialog *dialog) {
        type(dialog, "field_no", QStringLiteral("e-9"));
        type(dialog, "field_name", QStringLiteral("Dara"));
        type(dialog, "field_hire", QStringLiteral("03/02/2025"));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("formSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        refusal = barText(dialog);
        if (dialog->isVisible())
            kept = {dialog->findChild<QLineEdit *>(QStringLiteral("field_no"))->text(),
                    dialog->findChild<QLineEdit *>(QStringLiteral("field_name"))->text()};
        // Checked between the two saves, so a row written by the refused attempt cannot be
        // mistaken for the good one.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM hr_employees")).toInt(), 0);
        // The base currency at rate 1, never the dollar rate.
        type(dialog, "field_hire", QDate::currentDate().toString(Qt::ISODate));
        type(dialog, "field_salary", QStringLiteral("750000"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Only reached when the corrected form is refused as well. It reports the reason and
        // closes the form so the test can end.
        if (dialog->isVisible()) {
            ADD_FAILURE() << barText(dialog).toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
        }
    });
    press(page.get(), "addEmployee");
    // The refusal wraps the date parser's own message in the page's sentence for a failed
    // operation.
    EXPECT_EQ(refusal, QStringLiteral("The operation was not completed: Use a valid date in YYYY-MM-DD format"));
    EXPECT_EQ(kept, (QStringList{QStringLiteral("e-9"), QStringLiteral("Dara")}));
    EXPECT_EQ(barText(page.get()), QStringLiteral("Employee added"));
    const QVariantMap employee = sql::selectOne(raw(), QStringLiteral("SELECT * FROM hr_employees"));
    // The number typed as e-9 is stored in capitals, while the form kept it as typed.
    EXPECT_EQ(employee.value(QStringLiteral("employee_no")).toString(), QStringLiteral("E-9"));
    EXPECT_EQ(employee.value(QStringLiteral("currency")).toString(), QStringLiteral("IQD"));
    EXPECT_DOUBLE_EQ(employee.value(QStringLiteral("exchange_rate")).toDouble(), 1);
    EXPECT_TRUE(employee.value(QStringLiteral("department_id")).isNull());
}

// An advance whose amount does not read as a number is refused with the form still open and what
// was typed kept; the amount field takes no letters at all.
TEST_F(WorkforceCentreTest, ARefusedAdvanceKeepsItsFormAndTheAmountTakesNoLetters)
{
    seed();
    auto page = openPage();
    // The seeded shop already has an advance, so the test counts from here and not from zero.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt();
    QString typed, grouped, refusal, keptReason;
    bool stayed = false;
    onDialog(QStringLiteral("workforceForm"), [&](QDialog *dialog) {
        auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("field_amount"));
        // Typed key by key, since keystrokes pass through the field's input rules and a text set
        // by the program does not. Of 12abc only 12 remains.
        QTest::keyClicks(amount, QStringLiteral("12abc"));
        typed = amount->text();
        // Grouping commas and signs are not typed into a number: the field reads as it is saved.
        amount->clear();
        // The sign and the comma are dropped as they are typed and the point is kept, which turns
        // -1,000.5 into 1000.5.
        QTest::keyClicks(amount, QStringLiteral("-1,000.5"));
        grouped = amount->text();
        // A lone point is not blank, so it gets past the required-field check, yet it is no
        // number. That takes the save as far as the refusal this test is about.
        amount->setText(QStringLiteral("."));
        type(dialog, "field_installment", QStringLiteral("10000"));
        auto *wallet = dialog->findChild<QComboBox *>(QStringLiteral("field_wallet"));
        wallet->setCurrentIndex(wallet->findData(QString::number(cash)));
        dialog->findChild<QLineEdit *>(QStringLiteral("field_reason"))->setText(QStringLiteral("Rent"));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("formSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        stayed = dialog->isVisible();
        refusal = barText(dialog);
        keptReason = dialog->findChild<QLineEdit *>(QStringLiteral("field_reason"))->text();
        // Only the amount is put right. The save then succeeds with the wallet, instalment and
        // reason left from the refused attempt, which shows that they were really kept.
        amount->setText(QStringLiteral("50000"));
        QTest::mouseClick(save, Qt::LeftButton);
        if (dialog->isVisible()) {
            ADD_FAILURE() << barText(dialog).toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
        }
    });
    press(page.get(), "addAdvance");
    EXPECT_EQ(typed, QStringLiteral("12"));
    EXPECT_EQ(grouped, QStringLiteral("1000.5"));
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(keptReason, QStringLiteral("Rent"));
    // One more row, not two: the refused save wrote nothing.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt(), before + 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT amount FROM employee_advances ORDER BY id DESC LIMIT 1")).toDouble(), 50'000);
}

TEST_F(WorkforceCentreTest, PayrollRunsFromPeriodToPaidSlip)
{
    // Seeds its own single employee instead of the small shop, so the period holds one slip and
    // the salary of 500,000 is the whole amount to be paid.
    WorkforceAssetService service(db());
    const qint64 staff = service.createEmployee(QStringLiteral("ئارام"), QStringLiteral("IQD"), std::nullopt, QStringLiteral("E-1"),
                                                QStringLiteral("full_time"), 500'000, 1, 1.5, 8, QStringLiteral("دارا"),
                                                QDateTime(QDate(2024, 1, 1), QTime()), {}, {});
    auto page = openPage(2);
    fillForm({{QStringLiteral("title"), QStringLiteral("2025-03")}, {QStringLiteral("start"), QStringLiteral("2025-03-01")},
              {QStringLiteral("end"), QStringLiteral("2025-03-31")}, {QStringLiteral("pay"), QString()}});
    press(page.get(), "addPayrollPeriod");
    const QVariantMap period = sql::selectOne(raw(), QStringLiteral("SELECT * FROM payroll_periods"));
    ASSERT_FALSE(period.isEmpty());
    // The pay date was cleared in the form and is stored empty; it does not fall back to the end
    // date the form proposes.
    EXPECT_EQ(period.value(QStringLiteral("pay_date")).toString(), QString());

    EXPECT_EQ(find(page.get(), "approvePayroll"), nullptr) << "a draft period shows only Calculate";
    // Each step makes the next button available: calculating brings the approval, and approving
    // takes the calculation away. The order of the presses cannot be changed.
    press(page.get(), "calculatePayroll");
    press(page.get(), "approvePayroll");
    EXPECT_EQ(find(page.get(), "calculatePayroll"), nullptr);

    // Declining the confirmation must leave the period approved and its post button in place,
    // since the next press uses it again.
    answerConfirm(false);
    press(page.get(), "postPayroll");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods")).toString(), QStringLiteral("approved"));
    answerConfirm(true);
    press(page.get(), "postPayroll");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods")).toString(), QStringLiteral("posted"));

    // The pay form proposes what is still due.
    const qint64 cashWallet = cash;
    onDialog(QStringLiteral("workforceForm"), [cashWallet](QDialog *dialog) {
        // The proposal is the full 500,000, as nothing has been paid yet. Paying 200,000 of it
        // leaves the slip partially paid.
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("field_amount"))->text(), QStringLiteral("500000.0"));
        dialog->findChild<QLineEdit *>(QStringLiteral("field_amount"))->setText(QStringLiteral("200000"));
        auto *wallet = dialog->findChild<QComboBox *>(QStringLiteral("field_wallet"));
        wallet->setCurrentIndex(wallet->findData(QString::number(cashWallet)));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formSave")), Qt::LeftButton);
    });
    press(page.get(), "paySlip");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_slips WHERE employee_id = ?"), {staff}).toString(),
              QStringLiteral("partially_paid"));
    // No amount is given, so the form's own proposal is saved. That has to be the remaining
    // 300,000, because the period becomes paid right after and the button disappears.
    fillForm({{QStringLiteral("wallet"), QString::number(cash)}});
    press(page.get(), "paySlip");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods")).toString(), QStringLiteral("paid"));
    EXPECT_EQ(find(page.get(), "paySlip"), nullptr);

    press(page.get(), "slipPdf");
    ASSERT_EQ(presenter.fileNames.size(), 1);
    EXPECT_TRUE(presenter.fileNames.first().startsWith(QStringLiteral("ZELTO_Payroll_Slip_PSL-"))) << presenter.fileNames.first().toStdString();
    WorkforceAssetService reader(db());
    // Both payments came out of the wallet: 5,000,000 less 200,000 and 300,000 leaves 4,500,000.
    // The balance is read inside a transaction, and the small tolerance allows for floating-point
    // sums.
    EXPECT_NEAR(sql::transaction<double>(raw(), [&] { return reader._walletBalance(raw(), cash); }), 5'000'000 - 500'000, 1e-6);
}

TEST_F(WorkforceCentreTest, TimeAndLeaveRecordsAttendanceAndDecidesLeave)
{
    seed(true);
    // Saved before openPage reloads the state, so the messages compared below come out in English.
    db().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
    auto page = openPage(1);
    fillForm({{QStringLiteral("note"), QStringLiteral("ok")}}, true);
    press(page.get(), "approveLeave");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Leave approved"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM hr_leave_requests")).toString(), QStringLiteral("approved"));
    // The decision is signed with the owner's name from the settings, which the English seed sets
    // to Aram.
    EXPECT_EQ(scalar(QStringLiteral("SELECT decided_by FROM hr_leave_requests")).toString(), QStringLiteral("Aram"));
    EXPECT_EQ(find(page.get(), "approveLeave"), nullptr) << "a decided request shows its status";

    // The seeded employee already has today's record: a second one is refused and the first kept.
    fillForm({{QStringLiteral("employee"), QString::number(dara)}, {QStringLiteral("status"), QStringLiteral("absent")},
              {QStringLiteral("regular"), QString()}});
    press(page.get(), "recordAttendance");
    EXPECT_TRUE(formRefusal().startsWith(QStringLiteral("The operation was not completed: "))) << formRefusal().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM hr_attendance")).toInt(), 1);
    // The refused record asked for absent, so a row still reading present proves that the first
    // one was neither replaced nor changed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM hr_attendance")).toString(), QStringLiteral("present"));

    // Another day with the hours cleared records no regular hours.
    fillForm({{QStringLiteral("employee"), QString::number(dara)}, {QStringLiteral("date"), QStringLiteral("2025-01-05")},
              {QStringLiteral("status"), QStringLiteral("absent")}, {QStringLiteral("regular"), QString()}});
    press(page.get(), "recordAttendance");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Attendance recorded"));
    // Cleared hours mean zero here, not the hours a normal day would have. The row is picked by
    // its status, as the seeded one is present.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT regular_hours FROM hr_attendance WHERE status = 'absent'")).toDouble(), 0);
}

// An attendance record's hours read "8h + 2 OT" in every language; a leave request leads with its
// title, no glyph before it.
TEST_F(WorkforceCentreTest, AttendanceHoursAndLeaveRowsReadAlikeInEveryLanguage)
{
    seed();
    for (const char *language : {"ku", "ar", "en", "tr"}) {
        SCOPED_TRACE(language);
        auto page = openPageIn(language, 1);
        QWidget *attendance = page->findChild<QWidget *>(QStringLiteral("attendanceRow"));
        ASSERT_NE(attendance, nullptr);
        QStringList texts;
        // All labels of the row are gathered without their direction isolates, so the hours are
        // found wherever the row places them and however the page wraps them.
        for (QLabel *label : attendance->findChildren<QLabel *>())
            texts << format::withoutIsolates(label->text());
        EXPECT_TRUE(texts.contains(QStringLiteral("8h + 2 OT"))) << texts.join(QStringLiteral(" | ")).toStdString();
        QWidget *leave = page->findChild<QWidget *>(QStringLiteral("leaveRow"));
        ASSERT_NE(leave, nullptr);
        // An item that is itself a layout is the column of title and details. A glyph put before
        // it would be a widget, for which layout() gives null.
        ASSERT_NE(leave->layout()->itemAt(0), nullptr);
        EXPECT_NE(leave->layout()->itemAt(0)->layout(), nullptr) << "the title column comes first";
    }
}

// Every read that lands, a refresh or the one after an action, opens the Workforce tab again.
TEST_F(WorkforceCentreTest, EveryReadOpensTheFirstTab)
{
    seed();
    auto page = openPage(3);
    // A plain refresh, with no action behind it, has to bring the page back from the assets tab to
    // the first one.
    page->load();
    pageMakeup::loaded(*page);
    EXPECT_EQ(page->tabs()->currentIndex(), 0);

    page->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    fillForm({{QStringLiteral("note"), QStringLiteral("ok")}}, true);
    press(page.get(), "approveLeave");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM hr_leave_requests")).toString(), QStringLiteral("approved"));
    // Approving the leave wrote to the database, so the page read its records again and went back
    // to the first tab.
    EXPECT_EQ(page->tabs()->currentIndex(), 0);

    // A refused action reads nothing again: the tab stays where the owner is.
    page->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    fillForm({{QStringLiteral("employee"), QString::number(dara)}, {QStringLiteral("status"), QStringLiteral("absent")}});
    press(page.get(), "recordAttendance");
    // The employee already has a record for today, so this save is refused. The refusal is checked
    // first, since a saved record would move the tab for a different reason.
    EXPECT_FALSE(formRefusal().isEmpty());
    EXPECT_EQ(page->tabs()->currentIndex(), 1);
}

// An employee's line ends with the base salary in small bold type over the status word written in
// the status's colour (no chip).
TEST_F(WorkforceCentreTest, AnEmployeesStatusIsWrittenInItsColour)
{
    seed(true);
    auto page = openPageIn("en", 0);
    QWidget *row = page->findChild<QWidget *>(QStringLiteral("employeeRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QWidget *>(QStringLiteral("statusChip")), nullptr);
    auto *status = row->findChild<QLabel *>(QStringLiteral("employeeStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("active"));
    // The status colour is first adjusted for legibility, so the style has to hold the adjusted
    // colour and not the raw one from statusColor.
    EXPECT_TRUE(status->styleSheet().contains(ZeltoContrast::readable(WorkforceAssetsControlCenterScreen::statusColor(
                                                                            QStringLiteral("active")))
                                                  .name()));
    auto *salary = row->findChild<QLabel *>(QStringLiteral("employeeSalary"));
    ASSERT_NE(salary, nullptr);
    EXPECT_TRUE(salary->font().bold());
    // Compared with the row's own title instead of a fixed size, so the check survives a change of
    // the base font.
    EXPECT_LT(salary->font().pointSizeF(), row->findChild<QLabel *>(QStringLiteral("rowTitle"))->font().pointSizeF());
}

TEST_F(WorkforceCentreTest, NewPeriodProposesTheCurrentMonth)
{
    // February of a leap year is the telling case: the proposed end and pay date have to be the
    // 29th, which a fixed month length would miss. The clock is fixed before the page is opened.
    const FixedClock clock(QDateTime(QDate(2028, 2, 15), QTime(10, 0)));
    auto page = openPage(2);
    QMap<QString, QString> proposed;
    onDialog(QStringLiteral("workforceForm"), [&proposed](QDialog *dialog) {
        for (const char *key : {"title", "start", "end", "pay"})
            proposed.insert(QString::fromLatin1(key),
                            dialog->findChild<QLineEdit *>(QStringLiteral("field_") + QLatin1String(key))->text());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("formCancel")), Qt::LeftButton);
    });
    press(page.get(), "addPayrollPeriod");
    const QMap<QString, QString> expected{{QStringLiteral("title"), QStringLiteral("2028-02")},
                                          {QStringLiteral("start"), QStringLiteral("2028-02-01")},
                                          {QStringLiteral("end"), QStringLiteral("2028-02-29")},
                                          {QStringLiteral("pay"), QStringLiteral("2028-02-29")}};
    // All four fields are compared at once, after the form has closed, so a failure shows every
    // proposed value together.
    EXPECT_EQ(proposed, expected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM payroll_periods")).toInt(), 0) << "cancelled";
}

TEST_F(WorkforceCentreTest, ApprovalAsksForTheManagerPinWhenOneIsSet)
{
    seed();
    // The presence of this setting is what makes the approval ask for a pin; without it the other
    // tests approve directly.
    sql::exec(raw(), QStringLiteral("INSERT OR REPLACE INTO settings(key, value) VALUES ('manager_finance_pin_hash', 'x')"));
    auto page = openPage(2);
    onDialog(QStringLiteral("managerPinDialog"), [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    press(page.get(), "approvePayroll");
    // Cancelling the pin leaves the period calculated, so the approve button is still there for
    // the second attempt.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods")).toString(), QStringLiteral("calculated"));

    onDialog(QStringLiteral("managerPinDialog"), [](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("pinField"))->setText(QStringLiteral("0000"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirm")), Qt::LeftButton);
    });
    press(page.get(), "approvePayroll");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods")).toString(), QStringLiteral("calculated"));
    // A pin that is not accepted is told in the bar, and the status above shows that the approval
    // did not go through.
    EXPECT_FALSE(barText(page.get()).isEmpty());
}

TEST_F(WorkforceCentreTest, APostingWhoseLedgerRefreshFailsIsShownAsSavedWithAWarning)
{
    seed();
    db().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
    auto page = openPage(2);
    press(page.get(), "approvePayroll");
    // Makes each insert into the journal fail, and with it the ledger refresh that follows the
    // posting. It is set up after the approval, so only the posting meets it.
    sql::exec(raw(), QStringLiteral("CREATE TRIGGER ledger_down BEFORE INSERT ON accounting_journal "
                                    "BEGIN SELECT RAISE(ABORT, 'LEDGER_DOWN'); END"));
    answerConfirm(true);
    press(page.get(), "postPayroll");
    // The posting stands although the refresh failed. Shown as a plain failure, it would invite
    // the owner to post again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM payroll_periods")).toString(), QStringLiteral("posted"));
    const QString bar = barText(page.get());
    EXPECT_TRUE(bar.startsWith(QStringLiteral("Payroll posted — Saved, but the ledger was not brought up to date: ")))
        << bar.toStdString();
    EXPECT_TRUE(bar.endsWith(QStringLiteral("A system error occurred; the details were written to the program's log"))) << bar.toStdString();
    // The database's own error text stays out of the bar, which gives a general sentence and
    // points to the log.
    EXPECT_FALSE(bar.contains(QStringLiteral("LEDGER_DOWN")));
    sql::exec(raw(), QStringLiteral("DROP TRIGGER ledger_down"));

    // The warning belongs to that posting: the next save on the page is told plainly.
    page->tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    fillForm({{QStringLiteral("code"), QStringLiteral("D2")}, {QStringLiteral("name"), QStringLiteral("Stores")}});
    // The trigger is gone by now, so a leftover warning could only come from the earlier posting.
    // The bar must hold the plain message and nothing after it.
    press(page.get(), "addDepartment");
    EXPECT_EQ(barText(page.get()), QStringLiteral("Department added"));
}

// An advance that is paid while the application's reload after it fails is told as saved, and the
// warning names the application's figures, not the ledger that was brought up to date.
TEST_F(WorkforceCentreTest, AnAdvanceBeforeAFailingReloadNamesTheFiguresNotTheLedger)
{
    seed();
    db().saveSetting(QStringLiteral("app_language"), QStringLiteral("en"));
    auto page = openPage(0);
    // The seeded advance is counted beforehand, so the check below can tell one payment from two.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt();
    fillForm({{QStringLiteral("employee"), QString::number(dara)}, {QStringLiteral("amount"), QStringLiteral("20000")},
              {QStringLiteral("installment"), QStringLiteral("10000")}, {QStringLiteral("wallet"), QString::number(cash)}});
    // The application's reload counts this table's rows; the advance does not touch it.
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
    press(page.get(), "addAdvance");
    // The table gets its name back before anything is checked, so a failed check cannot leave the
    // database without it.
    sql::exec(raw(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    // An empty refusal means that the form closed as saved, although the reload behind it failed.
    // A form left open would tempt the owner to pay the same advance twice.
    EXPECT_EQ(formRefusal(), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM employee_advances")).toInt(), before + 1) << "paid once";
    const QString bar = barText(page.get());
    EXPECT_TRUE(bar.startsWith(QStringLiteral("Advance disbursed — Saved, but refreshing the lists failed: ")))
        << bar.toStdString();
    EXPECT_FALSE(bar.contains(QStringLiteral("ledger"))) << bar.toStdString();
}

TEST_F(WorkforceCentreTest, AssetsTabDepreciatesVoidsAndDisposes)
{
    seed();
    auto page = openPage(3);
    fillForm({{QStringLiteral("through"), QStringLiteral("2025-06-30")}});
    press(page.get(), "runDepreciation");
    // The oven cost 12,000 and loses 6,000 through June 30: 1,000 for each of the six calendar
    // months from January to June, with the month of purchase counted whole.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT total_depreciation FROM asset_depreciation_runs")).toDouble(), 6'000);

    // A calculated run blocks the disposal until it is voided.
    fillForm({{QStringLiteral("type"), QStringLiteral("scrap")}});
    answerConfirm(true);
    press(page.get(), "disposeAsset");
    // The form and the confirmation were both answered, so it is the waiting run that stops the
    // disposal and not a missing answer.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM fixed_assets")).toString(), QStringLiteral("active"));
    answerConfirm(true);
    press(page.get(), "voidDepreciation");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM asset_depreciation_runs")).toString(), QStringLiteral("voided"));

    // A voided run does not block its dates: the same day can be run through again.
    fillForm({{QStringLiteral("through"), QStringLiteral("2025-06-30")}});
    press(page.get(), "runDepreciation");
    answerConfirm(true);
    press(page.get(), "postDepreciation");
    // The asset's own total moves with the posting, so this is the figure the sale below is
    // measured against.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT accumulated_depreciation FROM fixed_assets")).toDouble(), 6'000);

    fillForm({{QStringLiteral("type"), QStringLiteral("sale")}, {QStringLiteral("proceeds"), QStringLiteral("7000")},
              {QStringLiteral("wallet"), QString::number(cash)}});
    answerConfirm(true);
    press(page.get(), "disposeAsset");
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM fixed_assets")).toString(), QStringLiteral("disposed"));
    // The book value is 12,000 less 6,000, so a sale for 7,000 gains 1,000. Without the posted
    // depreciation the same sale would have been a loss of 5,000.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT gain_loss FROM fixed_asset_disposals")).toDouble(), 1'000);
    EXPECT_EQ(find(page.get(), "disposeAsset"), nullptr) << "a disposed asset has no buttons";

    press(page.get(), "assetRegisterPdf");
    ASSERT_EQ(presenter.fileNames.size(), 1);
    EXPECT_EQ(presenter.fileNames.first(), QStringLiteral("ZELTO_Fixed_Asset_Register_ASSET-REGISTER.pdf"));
}

// Runs the readability checks on each of the five tabs in turn, in the given languages. Words
// passed as seeded are data the test typed itself, which may stay in Latin letters on any page.
void expectCentreReadable(AppState &state, const QStringList &languages, const QStringList &seededWords = {})
{
    screenChecks::Options options;
    options.allowedWords = QStringList{QStringLiteral("ADV"), QStringLiteral("AST"), QStringLiteral("PAY"), QStringLiteral("PSL"),
                                       QStringLiteral("LEV"), QStringLiteral("MNT"), QStringLiteral("DEP"),
                                       // The overtime mark of the attendance hours, the same in every language.
                                       QStringLiteral("OT")}
        + seededWords;
    for (int tab = 0; tab < 5; ++tab) {
        screenChecks::expectReadableEverywhere(
            state, QStringLiteral("workforce_tab%1").arg(tab),
            [&state, tab]() -> std::unique_ptr<QWidget> {
                // A new page is built for each combination the check asks for. It is loaded before
                // the tab is chosen, as a landing read would otherwise bring back the first tab
                // and check that one five times.
                auto page = std::make_unique<WorkforceAssetsControlCenterScreen>(state);
                pageMakeup::loaded(*page);
                page->tabs()->setCurrentIndex(tab);
                return page;
            },
            options, languages);
    }
}

TEST_F(WorkforceCentreTest, CentreIsReadableRightToLeft)
{
    // The data is typed in Kurdish, so no Latin names have to be allowed on these pages.
    seed();
    expectCentreReadable(state, {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa")});
}

// No action of a tab reads in Turkish as a phrase made only of the English page's own words.
TEST_F(WorkforceCentreTest, TheActionsOfEveryTabReadInTurkish)
{
    for (int tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(tab);
        // Collected afresh for each tab, so a Turkish button is compared with the English words of
        // its own tab only.
        QSet<QString> englishWords;
        {
            // The block ends the English page before the language changes, so it does not live on
            // while the Turkish page is built.
            auto page = openPageIn("en", tab);
            for (QPushButton *button : page->tabs()->currentWidget()->findChildren<QPushButton *>())
                for (const QString &word : button->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    englishWords.insert(word.toLower());
        }
        auto page = openPageIn("tr", tab);
        for (QPushButton *button : page->tabs()->currentWidget()->findChildren<QPushButton *>()) {
            const QStringList words = button->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 2)
                continue; // one word may be the same in both ("PDF")
            // A phrase fails only when all its words are among the English ones. A Turkish phrase
            // that shares a single word such as PDF passes.
            const bool allEnglish = std::all_of(words.cbegin(), words.cend(),
                                                [&](const QString &word) { return englishWords.contains(word.toLower()); });
            EXPECT_FALSE(allEnglish) << button->objectName().toStdString() << ": " << button->text().toStdString();
        }
    }
    // A calculated period offers its calculation again under a Turkish verb.
    seed();
    // The loop above ran over an empty shop, where no period exists. The seed adds a calculated
    // one, whose card carries this button.
    auto page = openPageIn("tr", 2);
    QPushButton *calculate = find(page.get(), "calculatePayroll");
    ASSERT_NE(calculate, nullptr);
    EXPECT_EQ(calculate->text(), QStringLiteral("Hesapla"));
}

TEST_F(WorkforceCentreTest, CentreIsReadableInEnglishAndTurkish)
{
    // Names and notes are typed in English here, so each of them has to be listed below as an
    // allowed word.
    seed(true);
    // The names the test typed in English.
    expectCentreReadable(state, {QStringLiteral("en"), QStringLiteral("tr")},
                         {QStringLiteral("Aram"), QStringLiteral("Dara"), QStringLiteral("Omar"), QStringLiteral("Shilan"),
                          QStringLiteral("Ahmad"), QStringLiteral("Sales"), QStringLiteral("Seller"), QStringLiteral("Trip"),
                          QStringLiteral("Equipment"), QStringLiteral("Store"), QStringLiteral("Oven"),
                          QStringLiteral("Monthly"), QStringLiteral("pay")});
}

} // namespace

// The header's subtitle is Latin in every language and still stands under the title, where the
// page starts.
TEST_F(WorkforceCentreTest, TheHeadersLatinSubtitleStandsUnderItsTitle)
{
    for (const auto &[language, fromRight] : {std::pair{"ku", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        auto page = openPageIn(language, fromRight, 0);
        QWidget *hero = page->findChild<QWidget *>(QStringLiteral("workforceHero"));
        ASSERT_TRUE(hero);
        QLabel *subtitle = nullptr;
        // The subtitle is known by its first letters, as it reads the same in both languages.
        for (QLabel *label : hero->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("HR")))
                subtitle = label;
        ASSERT_TRUE(subtitle);
        const auto [first, last] = screenChecks::inkedColumns(subtitle);
        ASSERT_LT(first, last);
        // The side can be judged only when there is room to spare. Were the label as narrow as its
        // text, the ink would touch both edges and the next check would pass for either direction.
        ASSERT_GT(subtitle->width(), 2 * (last - first)) << "the subtitle fills its column";
        screenChecks::expectInkOnReadingSide(subtitle, fromRight);
    }
}

// A period's dates are isolated whole, which gives their label no direction of its own: they
// still stand under the period's title, on the side the page reads from.
TEST_F(WorkforceCentreTest, APeriodsDatesStandUnderItsTitle)
{
    seed();
    // One language from each side, so a label fixed to the left or to the right fails in one of
    // the two passes.
    for (const auto &[language, fromRight] : {std::pair{"fa", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        auto page = openPageIn(language, fromRight, 2);
        QWidget *card = page->findChild<QWidget *>(QStringLiteral("periodCard"));
        ASSERT_TRUE(card);
        auto *dates = card->findChild<QLabel *>(QStringLiteral("rowSubtitle"));
        ASSERT_TRUE(dates);
        screenChecks::expectInkOnReadingSide(dates, fromRight);
    }
}

// A period's title is typed in any script: its card reads the number first and the title after
// it, from the side the page starts.
TEST_F(WorkforceCentreTest, APeriodsNumberComesBeforeItsTitleInThePagesDirection)
{
    WorkforceAssetService service(db());
    // The title is Arabic on purpose: on a left-to-right page its letters pull the line the other
    // way, which is where the number could end up on the wrong side.
    service.createPayrollPeriod(QStringLiteral("رواتب آذار"), QDateTime(QDate(2026, 3, 1), QTime()),
                                QDateTime(QDate(2026, 3, 31), QTime()), std::nullopt, QStringLiteral("Aram"));
    for (const auto &[language, fromRight] : {std::pair{"tr", false}, std::pair{"en", false}, std::pair{"ku", true}}) {
        SCOPED_TRACE(language);
        auto page = openPageIn(language, fromRight, 2);
        QWidget *card = page->findChild<QWidget *>(QStringLiteral("periodCard"));
        ASSERT_TRUE(card);
        QLabel *title = nullptr;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("رواتب آذار")))
                title = label;
        ASSERT_TRUE(title);
        const QString text = title->text();
        // The label's text is laid out again with its own font to learn where each part falls. No
        // direction is set on this layout, so the order comes from the text itself.
        QTextLayout layout(text, title->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // Two characters in, the position lies inside the word. At its edge, where the direction
        // may change, one cursor place can belong to either neighbour.
        const qreal number = layout.lineAt(0).cursorToX(int(text.indexOf(QStringLiteral("PAY-"))) + 2);
        const qreal words = layout.lineAt(0).cursorToX(int(text.indexOf(QStringLiteral("رواتب"))) + 2);
        // Positions grow to the right. On a page read from the right, the part that comes first
        // has the larger one, so the comparison turns round with the direction.
        if (fromRight)
            EXPECT_GT(number, words) << text.toStdString();
        else
            EXPECT_LT(number, words) << text.toStdString();
        screenChecks::expectInkOnReadingSide(title, fromRight);
    }
}
