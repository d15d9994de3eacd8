/*
 * Drives the backup centre, its recovery mode and the production readiness page as a person would,
 * by typing into named fields, clicking named buttons and reading the message shown. Most tests
 * run on a fixture that seeds one business; a second installation with its own database receives
 * the restores, so the source and the result can be compared. File choices come from a fake dialog
 * object, and a confirmation is answered by a handler armed before the click that asks for it. The
 * pages load through the event loop, so events are processed before results are read. A few plain
 * tests call the static wording and layout functions without opening a page, and the cloud tests
 * talk to a local reference server and are skipped when it cannot run.
 */
#include "screens/backup/backup_center_screen.h"
#include "screens/backup/backup_file_restore.h"
#include "screens/backup/production_readiness_screen.h"

#include "core/i18n/service_messages.h"
#include "core/theme/zelto_theme.h"
#include "platform/file_dialogs.h"
#include "screens/access/access_kit.h"
#include "services/database/portable_tables.h"
#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/reference_cloud_server.h"
#include "support/screen_checks.h"
#include "widgets/page_title_bar.h"
#include "widgets/progress_ring.h"
#include "widgets/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Answers file choices without showing a dialog. A test sets the answer before the click; until
// then both members are empty and the caller receives no choice.
class FakeDialogs : public FileDialogs
{
public:
    std::optional<PickedFile> picked;
    std::optional<QString> savePath;
    std::optional<PickedFile> openFile(const QStringList &) override { return picked; }
    // The suggested name, the filters and the bytes are ignored and nothing is written here. The
    // file that tests later read at this path has to be written by the code that asked for it.
    std::optional<QString> saveFile(const QString &, const QString &, const QStringList &, const QByteArray &) override
    {
        return savePath;
    }
};

// Every portable table as rows in storage order; settings without this device's own keys.
QMap<QString, QList<QVariantMap>> portableRows(DatabaseService &db)
{
    // Keyed by table name, so two installations compare table by table and a difference can be
    // reported under the name of its table.
    QMap<QString, QList<QVariantMap>> tables;
    for (const QString &table : portable_tables::names()) {
        if (!sql::tableExists(db.database(), table))
            continue;
        // A table name cannot be bound as an SQL parameter, so it is quoted into the text. The
        // order by rowid makes the list comparison strict about order as well as content, and it
        // needs tables that have a rowid.
        QList<QVariantMap> rows = sql::select(db.database(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        // Only this table mixes business data with values that belong to the device. Leaving those
        // in would make two installations differ even after a complete restore.
        if (table == QLatin1String("settings"))
            rows.removeIf([](const QVariantMap &row) {
                return DatabaseService::_isProtectedLocalSettingKey(row.value(QStringLiteral("key")).toString());
            });
        // An existing table without rows is stored as an empty list, while a missing table has no
        // entry. Reading either with value() gives an empty list, so the two compare as equal.
        tables.insert(table, rows);
    }
    return tables;
}

// One owner, one product and one customer in a temporary database, plus the helpers that open a
// page and work its controls. The fake dialogs are installed for as long as the fixture lives.
class BackupCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    // The product and the customer are written with SQL behind the application state, so the
    // reload comes last; before it the state would not hold them.
    BackupCentreTest()
    {
        FileDialogs::setInstance(&dialogs);
        registerOwner();
        state.setAppLanguage(QStringLiteral("en"));
        SQLite::Database &db = folder.database().database();
        sql::exec(db, QStringLiteral("INSERT INTO products(name, sku, sale_price, cost_price, stock) VALUES ('Tea', 'T-1', 12, 7, 40)"));
        sql::exec(db, QStringLiteral("INSERT INTO customers(name, phone) VALUES ('Dara', '0750')"));
        state.reload();
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the fake object still exists.
    ~BackupCentreTest() override { FileDialogs::setInstance(nullptr); }

    // Opens the normal mode, not the recovery mode, and returns once the first load is in. Before
    // events run the page holds only a loading ring, so a lookup of its fields would find nothing;
    // two passes bring the content.
    static std::unique_ptr<BackupCenterScreen> open(AppState &appState)
    {
        auto screen = std::make_unique<BackupCenterScreen>(appState, false);
        screen->resize(900, 1500);
        screen->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return screen;
    }
    // A missing widget is recorded as a failure under its name, but the null pointer is still
    // returned and the test goes on. For a widget that is expected to be absent, call findChild
    // directly, since this helper would fail the test.
    template<typename T>
    static T *child(QWidget *root, const char *name)
    {
        T *found = root->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clearing first makes the new text replace the old, so an empty value simply leaves the field
    // empty. The text then arrives as key events, as from a keyboard.
    static void type(QWidget *root, const char *name, const QString &value)
    {
        QLineEdit *edit = child<QLineEdit>(root, name);
        edit->clear();
        QTest::keyClicks(edit, value);
    }
    // The events are processed after the click so that work queued by the button's handler can run
    // before the caller reads the message or looks for new widgets.
    static void click(QWidget *root, const char *name)
    {
        QTest::mouseClick(child<QPushButton>(root, name), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Call this before the click that opens the dialog, because the handler is for the next modal
    // one. The two buttons are found by object name, so the answer does not depend on the page
    // language.
    static void answerConfirm(bool yes)
    {
        onNextModal([yes](QDialog *dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(yes ? QStringLiteral("confirm") : QStringLiteral("cancel")), Qt::LeftButton);
        });
    }
    // Saves through the page itself and returns the path of the file. The name is fixed, so a
    // second call in the same test would use the same path. A failed save is recorded but does not
    // stop the caller.
    QString saveBackup(const QString &password)
    {
        auto screen = open(state);
        type(screen.get(), "backupPasswordInput", password);
        const QString path = files.filePath(QStringLiteral("shop.zeltobackup"));
        dialogs.savePath = path;
        click(screen.get(), "saveBackupButton");
        EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Encrypted backup saved. If Drive/iCloud was selected, it is also stored online."));
        return path;
    }

    FakeDialogs dialogs;
    // The directory and the backups saved in it are removed when the fixture is destroyed, so a
    // returned path is good only within its test.
    QTemporaryDir files;
};

// A second installation with a business of its own.
struct OtherInstallation
{
    // Registers no owner and seeds no rows, so the business data found here after a restore came
    // from the backup.
    OtherInstallation() : state(folder.database())
    {
        state.reload();
        state.setAppLanguage(QStringLiteral("en"));
    }
    // Declared before the state because members are built in this order and the state is
    // constructed from this folder's database. Destruction runs the other way, so the database
    // outlives the state.
    TempDataFolder folder;
    AppState state;
};

} // namespace

// Saves on one installation, restores on another and compares the stored rows of both, not only
// the message on the page.
TEST_F(BackupCentreTest, ASavedBackupRestoresIntoAFreshFileTableByTable)
{
    // A currency whose minor units only the restored registry knows.
    folder.database().addWallet(QStringLiteral("TOMAN"), QStringLiteral("Cash"), QStringLiteral("Safe \u2022 TOMAN"), 900000, 1.0 / 65);
    state.reload();
    const QString path = saveBackup(QStringLiteral("backup-pass-1"));
    // Read from the source database after the save; these rows are what the restore has to
    // reproduce.
    const QMap<QString, QList<QVariantMap>> original = portableRows(folder.database());

    OtherInstallation other;
    auto screen = open(other.state);
    type(screen.get(), "backupPasswordInput", QStringLiteral("backup-pass-1"));
    // Only a path is given, so the content has to be read from the saved file. The damaged-file
    // test does the opposite and hands over bytes with a path that leads nowhere.
    dialogs.picked = FileDialogs::PickedFile{path, std::nullopt};
    // The restore replaces the business, so the page asks first; the answer has to be waiting
    // before the click.
    answerConfirm(true);
    click(screen.get(), "restoreBackupButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("File/Drive backup restored."));
    EXPECT_EQ(other.state.shopName, state.shopName);
    // The program's own backup comes back with nothing for the health card to repair.
    EXPECT_EQ(screen->moneyIssues(), QStringList());
    EXPECT_EQ(child<QLabel>(screen.get(), "backupHealthTitle")->text(), QStringLiteral("Backup is healthy and ready"));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("repairMoneyButton")), nullptr);

    // The system journal is derived: each installation posts it anew from the documents.
    const QMap<QString, QList<QVariantMap>> restored = portableRows(other.folder.database());
    // The walk follows the tables of the source, so a table that only the restored side has is not
    // compared. A source table missing after the restore reads as an empty list and fails if the
    // source had rows.
    for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
        if (it.key() != QLatin1String("accounting_journal") && it.key() != QLatin1String("accounting_journal_lines")) {
            EXPECT_EQ(restored.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    // Stands in for the row comparison of the two journal tables skipped above: the rows may
    // differ, but the ledger must still agree with its documents.
    EXPECT_TRUE(other.folder.database().validateAccountingIntegrity().isEmpty());
    // The restore reaches other devices as one snapshot, not as a stream of changes.
    EXPECT_EQ(other.folder.database().getSetting(QStringLiteral("cloud_sync_snapshot_pending")), QStringLiteral("1"));
    EXPECT_EQ(sql::scalar(other.folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM sync_tombstones")).toLongLong(), 0);
}

// Four attempts on one open page, with one comparison of the stored rows at the end that covers
// them all. No answer is armed for the first three, because each must be refused before the page
// asks for confirmation; only the last gets that far.
TEST_F(BackupCentreTest, AWrongPasswordADamagedFileOrACancelChangeNothing)
{
    const QString path = saveBackup(QStringLiteral("backup-pass-1"));
    OtherInstallation other;
    const QMap<QString, QList<QVariantMap>> before = portableRows(other.folder.database());
    auto screen = open(other.state);
    dialogs.picked = FileDialogs::PickedFile{path, std::nullopt};

    // Five characters are answered with the request to enter a password, not with the message
    // about a wrong one, which shows that the refusal comes from the check of the input.
    type(screen.get(), "backupPasswordInput", QStringLiteral("short"));
    click(screen.get(), "restoreBackupButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Enter the backup password."));

    type(screen.get(), "backupPasswordInput", QStringLiteral("not-the-password"));
    click(screen.get(), "restoreBackupButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Wrong backup password or damaged backup file."));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray damaged = file.readAll();
    file.close();
    // The searched text is 15 characters long, so adding 20 lands on the character at index 5 of
    // the encrypted value. This relies on the file being written with no space after the colon;
    // without a match the position would be 19, somewhere else in the file.
    const qsizetype at = damaged.indexOf("\"cipher_text\":\"") + 20;
    // An A becomes B and anything else becomes A, so the byte always changes while the length
    // stays the same. Only the decryption can notice it, and it answers with the same message as
    // for a wrong password.
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    dialogs.picked = FileDialogs::PickedFile{QStringLiteral("/nowhere"), damaged};
    type(screen.get(), "backupPasswordInput", QStringLiteral("backup-pass-1"));
    click(screen.get(), "restoreBackupButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Wrong backup password or damaged backup file."));

    // The file is intact again and the right password is still in the field, so the Cancel is the
    // only thing that stops this restore.
    dialogs.picked = FileDialogs::PickedFile{path, std::nullopt};
    answerConfirm(false);
    click(screen.get(), "restoreBackupButton");
    EXPECT_EQ(portableRows(other.folder.database()), before);
    // A refused or cancelled restore must also release the page, or its buttons would stay blocked
    // for the next attempt.
    EXPECT_FALSE(screen->busy());
}

// Follows a mismatch from the database to the card, through the repair button and back to a
// healthy title.
TEST_F(BackupCentreTest, TheHealthCardRepairsAPlantedMoneyMismatch)
{
    sql::exec(folder.database().database(),
              QStringLiteral("UPDATE operational_money_amounts SET amount_minor = amount_minor + 7 WHERE entity_type = 'wallets' "
                             "AND field_name = 'opening_balance'"));
    // Makes sure that the change above is really seen as a mismatch. Without it the repair could
    // appear to work on data that was never wrong.
    ASSERT_FALSE(folder.database().validateOperationalMoneyIntegrity().isEmpty());
    auto screen = open(state);
    // Only the end of the title is checked, because the number of issues in front of it depends on
    // how many records the validation reports.
    const QString title = child<QLabel>(screen.get(), "backupHealthTitle")->text();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" issue(s) found before backup"))) << title.toStdString();
    // Checks the wording apart from the page, with a fixed input: the table and field name turn
    // into words and the count of 3 is kept.
    EXPECT_EQ(BackupCenterScreen::_friendlyMoneyIssue(QStringLiteral("wallets.opening_balance has 3 minor-unit mismatch(es)"),
                                                      QStringLiteral("en")),
              QStringLiteral("Cashboxes & wallets: 3 opening balance verification record(s) need refresh; source balances are safe."));
    click(screen.get(), "repairMoneyButton");
    // Adds the page's message to a failure of the checks below, so a repair that stopped also
    // shows its reason.
    SCOPED_TRACE(messageOf(screen.get()).toStdString());
    EXPECT_TRUE(folder.database().validateOperationalMoneyIntegrity().isEmpty());
    EXPECT_TRUE(messageOf(screen.get()).startsWith(QStringLiteral("Repaired "))) << messageOf(screen.get()).toStdString();
    EXPECT_EQ(child<QLabel>(screen.get(), "backupHealthTitle")->text(), QStringLiteral("Backup is healthy and ready"));
}

// Checks how raw error texts and byte counts are turned into what a person reads.
TEST(BackupCentreWording, FailuresSizesAndPrefixes)
{
    // The first text is recognised by its content and replaced as a whole by advice. The other two
    // only lose the exception prefix: "FormatException: Invalid backup content." becomes "Invalid
    // backup content."
    const std::pair<const char *, const char *> cases[] = {
        {"Bad state: Backup blocked by operational money integrity: x",
         "Money verification did not complete. Use Repair & verify in Backup Health; no authoritative balance will be changed."},
        {"FormatException: Invalid backup content.", "Invalid backup content."},
        {"Invalid argument(s): Cloud server must use HTTPS.", "Cloud server must use HTTPS."},
    };
    for (const auto &[raw, shown] : cases)
        EXPECT_EQ(BackupCenterScreen::_friendly(QString::fromUtf8(raw), QStringLiteral("en")), QString::fromUtf8(shown)) << raw;
    // The text is 546 characters long, 46 of them before the filler. It still gets its own
    // sentence with the table and record number, where an unrecognised long text gets the general
    // one.
    const QString longText = QStringLiteral("Restore could not migrate invoices record 12: ") + QString(500, QLatin1Char('x'));
    EXPECT_EQ(BackupCenterScreen::_friendly(longText, QStringLiteral("en")),
              QStringLiteral("Restore stopped at invoices record 12. Existing data is safe; retry with this cross-platform repair build."));
    // Both sides of the step at 1024: 1023 is still written in bytes, while 1024 becomes 1 KB
    // without a decimal. 1048576 is 1024 times 1024 and is written with one decimal as 1.0 MB.
    EXPECT_EQ(BackupCenterScreen::sizeText(1023), QStringLiteral("1023 B"));
    EXPECT_EQ(BackupCenterScreen::sizeText(1024), QStringLiteral("1 KB"));
    EXPECT_EQ(BackupCenterScreen::sizeText(1048576), QStringLiteral("1.0 MB"));
}

// What the cloud server said reaches the person on every page; an unknown Latin text of the
// program's own stays the system-failure sentence on a right-to-left page.
TEST(BackupCentreWording, TheServersOwnRefusalReadsAsTheServerWroteIt)
{
    // The general sentence in Kurdish, kept for the check further down that a text unknown to the
    // catalogues is replaced by it.
    const QString systemFailure = ZeltoServiceMessages::forPerson(ZeltoServiceMessages::systemFailure(), QStringLiteral("ku"));
    // Each row gives the source, the text, the page language and the expected result. A null
    // result means that the catalogue's own wording for that language is expected, so the test
    // holds no copy of the translation.
    const struct {
        bool fromServer;
        const char *text, *language, *shown;
    } cases[] = {
        {true, "Invalid email or password.", "ku", "Invalid email or password."},
        {true, "Invalid email or password.", "ar", "Invalid email or password."},
        {true, "Invalid email or password.", "fa", "Invalid email or password."},
        {true, "Invalid email or password.", "en", "Invalid email or password."},
        {true, "Backup not found.", "ku", "Backup not found."},
        // Words the catalogues know read in the page's language, from the server as from the program.
        {true, "Cloud account is not connected.", "ar", nullptr},
        {false, "Cloud account is not connected.", "ar", nullptr},
        {false, "Invalid email or password.", "en", "Invalid email or password."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.language);
        const QString text = QString::fromUtf8(c.text);
        const QString language = QString::fromLatin1(c.language);
        // The text is the same in both branches; only the exception type tells the formatter
        // whether it came from the server. The type therefore decides if an unknown text may be
        // shown.
        const QString shown = c.fromServer ? BackupCenterScreen::_friendly(CloudServerRefusal(text), language)
                                           : BackupCenterScreen::_friendly(StateError(text), language);
        if (c.shown)
            EXPECT_EQ(shown, QString::fromUtf8(c.shown));
        else
            EXPECT_EQ(shown, ZeltoServiceMessages::forPerson(text, language));
    }
    // Keeps the rows with a null result meaningful: if the catalogue returned its input unchanged,
    // they would pass without anything having been translated.
    EXPECT_NE(ZeltoServiceMessages::forPerson(QStringLiteral("Cloud account is not connected."), QStringLiteral("ar")),
              QStringLiteral("Cloud account is not connected."));
    // A text of no catalogue that did not come from the server is not put in front of a person.
    EXPECT_EQ(BackupCenterScreen::_friendly(StateError(QStringLiteral("Invalid email or password.")), QStringLiteral("ku")), systemFailure);
    // The server's long answers follow the page's rules for every long text.
    EXPECT_EQ(BackupCenterScreen::_friendly(CloudServerRefusal(QString(421, QLatin1Char('x'))), QStringLiteral("en")),
              QStringLiteral("Restore did not complete. Your previous data is safe and no partial restore was committed. Please try again."));
}

// The names the fixture typed in Latin letters: the owner, the business, the product and the customer.
namespace {

// Passed to each readability check so that these words are accepted on pages in another script. A
// further Latin name that the fixture puts on one of these pages belongs in this list too.
screenChecks::Options seededOptions()
{
    screenChecks::Options options;
    options.allowedWords = {QStringLiteral("Aram"), QStringLiteral("Ali"), QStringLiteral("Nova"), QStringLiteral("Tea"),
                            QStringLiteral("Dara")};
    return options;
}

} // namespace

// The checker receives a function that builds the page, so it can make a new one for each setting
// it tries. The function opens the cloud section first, since a closed section would leave its
// texts unread.
TEST_F(BackupCentreTest, TheBackupCentreWithItsCloudSectionOpenIsReadableEverywhere)
{
    screenChecks::expectReadableEverywhere(state, QStringLiteral("backup_centre"), [&] {
        auto backup = std::make_unique<BackupCenterScreen>(state, false);
        backup->resize(1366, 900);
        backup->show();
        QApplication::processEvents();
        QApplication::processEvents();
        // The helper has already recorded a missing toggle as a failure; the test of the pointer
        // only lets the function go on and return its page.
        if (auto *toggle = child<QToolButton>(backup.get(), "cloudSectionToggle"))
            toggle->click();
        QApplication::processEvents();
        // This field belongs to the open section, so finding it shows that the click took effect
        // before the page is judged.
        EXPECT_NE(backup->findChild<QLineEdit *>(QStringLiteral("serverUrlInput")), nullptr);
        return backup;
    }, seededOptions());
}

// The same check for the mode chosen by the second constructor argument. The password field with
// the recovery name shows that the right form was built.
TEST_F(BackupCentreTest, TheRecoveryModeIsReadableEverywhere)
{
    screenChecks::expectReadableEverywhere(state, QStringLiteral("backup_recovery"), [&] {
        auto recovery = std::make_unique<BackupCenterScreen>(state, true);
        recovery->resize(1366, 900);
        recovery->show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_NE(recovery->findChild<QLineEdit *>(QStringLiteral("recoveryBackupPasswordInput")), nullptr);
        return recovery;
    }, seededOptions());
}

// The amounts are put out of step on purpose. On clean data an empty list of issues would prove
// nothing; here it shows that the recovery mode did not look for them.
TEST_F(BackupCentreTest, TheRecoveryModeHasItsOwnTitleAndHeaderAndNoHealthCard)
{
    // Mirror issues a recovery must not look at.
    sql::exec(folder.database().database(), QStringLiteral("UPDATE operational_money_amounts SET amount_minor = amount_minor + 7"));
    const struct {
        const char *language, *title, *hero, *subtitle;
    } cases[] = {
        {"en", "Restore existing business", "Secure business recovery", "Cloud or encrypted .zeltobackup • safe atomic restore"},
        {"ar", "استعادة مشروع موجود", "استعادة آمنة للحساب", "سحابة أو ملف نسخة ZELTO مشفر • استعادة ذرية آمنة"},
        {"ku", "گەڕاندنەوەی کاروباری هەبوو", "گەڕاندنەوەی پارێزراوی هەژمار",
         "هەور یان فایلی پارێزراوی کۆپیی یەدەگی ZELTO • گەڕاندنەوەی سەلامەت و یەکجاری"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set in the state and in the translator before the page is constructed,
        // because the page takes its texts from them while it is built.
        state.setAppLanguage(QString::fromLatin1(c.language));
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        BackupCenterScreen recovery(state, true);
        recovery.show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(recovery.findChild<PageTitleBar *>()->title(), QString::fromUtf8(c.title));
        // Right-to-left pages may put the invisible mark U+200F into a label. It is removed from a
        // copy of the text, so the expected strings can be written without it and the label stays
        // as it is.
        const auto bare = [](QLabel *label) { return label->text().remove(QChar(0x200F)); };
        EXPECT_EQ(bare(child<QLabel>(&recovery, "backupHeroTitle")), QString::fromUtf8(c.hero));
        EXPECT_EQ(bare(child<QLabel>(&recovery, "backupHeroSubtitle")), QString::fromUtf8(c.subtitle));
        // Header card first, then the form, then the card of the recovery way.
        QWidget *hero = child<QWidget>(&recovery, "backupHero");
        QWidget *card = child<QWidget>(&recovery, "recoveryModeCard");
        // The widgets may have different parents, so their own positions cannot be compared. Each
        // top edge is mapped into the page first, and a smaller y then means higher on the page.
        EXPECT_LT(hero->mapTo(&recovery, QPoint()).y(), child<QWidget>(&recovery, "recoveryEmailInput")->mapTo(&recovery, QPoint()).y());
        EXPECT_LT(child<QWidget>(&recovery, "restoreFromFileButton")->mapTo(&recovery, QPoint()).y(), card->mapTo(&recovery, QPoint()).y());
        EXPECT_EQ(recovery.findChild<QLabel *>(QStringLiteral("backupHealthTitle")), nullptr);
        EXPECT_TRUE(recovery.moneyIssues().isEmpty());
    }
}

// Builds the page for each setting with its checks finished, so the cards are judged and not the
// waiting state. The callback records a page number and must not be called, because nothing is
// clicked.
TEST_F(BackupCentreTest, TheReadinessPageIsReadableEverywhere)
{
    int opened = -1;
    screenChecks::expectReadableEverywhere(state, QStringLiteral("production_readiness"), [&] {
        auto readiness = std::make_unique<ProductionReadinessScreen>(state, [&](int page) { opened = page; });
        readiness->resize(1366, 900);
        readiness->show();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(readiness->report().has_value());
        // One card for each check in the report; adding or removing a check changes this number
        // and the one in the evidence test.
        EXPECT_EQ(readiness->findChildren<QFrame *>(QStringLiteral("readinessCard")).size(), 20);
        return readiness;
    }, seededOptions());
    EXPECT_EQ(opened, -1);
}

// Follows one report from the running state to the chips, the copied evidence and the navigation,
// then checks the column and wording rules with fixed values.
TEST_F(BackupCentreTest, TheReadinessPageCopiesEvidenceAndOpensTheCentres)
{
    int opened = -1;
    ProductionReadinessScreen screen(state, [&](int page) { opened = page; });
    // The check is already marked as running when the constructor returns, but the report arrives
    // only through the event loop. Both states are tested, before and after the events.
    EXPECT_TRUE(screen.running());
    screen.resize(1000, 1200);
    screen.show();
    QApplication::processEvents();
    QApplication::processEvents();
    // Stops the test here if there is no report, because the next lines read through the optional.
    ASSERT_TRUE(screen.report().has_value());
    EXPECT_FALSE(screen.running());
    const ProductionReadinessReport &report = *screen.report();
    // The expected numbers are taken from the report itself, so the test does not depend on how
    // many checks pass on this installation.
    EXPECT_EQ(child<QLabel>(&screen, "readinessChip_ready")->text(), QStringLiteral("%1 • Ready").arg(report.readyCount()));
    EXPECT_EQ(child<QLabel>(&screen, "readinessChip_blocker")->text(), QStringLiteral("%1 • Blocker").arg(report.blockerCount()));

    QTest::mouseClick(child<QToolButton>(&screen, "readinessCopy"), Qt::LeftButton);
    const QJsonObject evidence = QJsonDocument::fromJson(QApplication::clipboard()->text().toUtf8()).object();
    EXPECT_EQ(evidence.value(QStringLiteral("format")).toString(), QStringLiteral("zelto_production_readiness"));
    // Looks at the raw text because parsing loses the layout: the evidence must be indented by two
    // spaces and begin with the format entry.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("{\n  \"format\"")));
    EXPECT_EQ(evidence.value(QStringLiteral("checks")).toArray().size(), 20);
    // The number at the end of the button's name is the page it opens, and the same 29 must reach
    // the callback.
    QTest::mouseClick(child<QPushButton>(&screen, "readinessPath_29"), Qt::LeftButton);
    EXPECT_EQ(opened, 29);

    // The pairs stand on both sides of each step: 900 gives three columns and 899 two, 560 gives
    // two and 559 one.
    const std::pair<int, int> widths[] = {{1000, 3}, {900, 3}, {899, 2}, {700, 2}, {560, 2}, {559, 1}, {500, 1}};
    for (const auto &[width, columns] : widths)
        EXPECT_EQ(ProductionReadinessScreen::columnsForWidth(width), columns) << width;
    // The status stays a blocker throughout and only the metric changes. The word "error" means
    // that the check did not finish, while "2" is read as a count and put into the sentence of the
    // asked language.
    ProductionReadinessCheck failed{QStringLiteral("foreign_keys"), ProductionCheckStatus::blocker, QStringLiteral("error")};
    EXPECT_EQ(ProductionReadinessScreen::checkDetail(failed, QStringLiteral("en")), QStringLiteral("The check could not complete."));
    failed.metric = QStringLiteral("2");
    EXPECT_EQ(ProductionReadinessScreen::checkDetail(failed, QStringLiteral("en")), QStringLiteral("2 issue(s) found."));
    EXPECT_EQ(ProductionReadinessScreen::checkDetail(failed, QStringLiteral("ar")), QStringLiteral("تم العثور على 2 مشكلة."));
}

// A shown vertical scroll bar narrows the grid: the columns follow the width the cards really have.
TEST_F(BackupCentreTest, TheReadinessGridCountsItsColumnsInsideTheScrollBar)
{
    ProductionReadinessScreen screen(state, [](int) {});
    // The height is low on purpose so that the cards do not fit and the vertical scroll bar has to
    // appear.
    screen.resize(940, 500);
    screen.show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(screen.report().has_value());
    // One more pass, so the grid can be laid out again for the width left beside the scroll bar.
    QApplication::processEvents();
    auto *scroll = screen.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    // Without the bar, 940 less 36 is 904 and would still give three columns. Any bar wider than 4
    // pixels takes the width below 900, and the check below makes sure that this borderline case
    // is the one being tested.
    const int available = scroll->viewport()->width() - 36;
    ASSERT_LT(available, 900);
    // Cards of one column share the same left edge and a set keeps it once, so its size is the
    // number of columns, whatever the number of rows.
    QSet<int> lefts;
    for (QFrame *card : screen.findChildren<QFrame *>(QStringLiteral("readinessCard"))) {
        lefts.insert(card->mapTo(scroll->viewport(), QPoint()).x());
        // The right edge is mapped into the viewport as well, so a grid that has two columns but
        // runs under the scroll bar also fails.
        EXPECT_LE(card->mapTo(scroll->viewport(), QPoint(card->width(), 0)).x(), scroll->viewport()->width());
    }
    EXPECT_EQ(lefts.size(), 2);
}

// Each kind of detail line reads its words in the asked language, Turkish included; a code the
// page does not know shows as it is.
TEST(ProductionReadinessWords, TitlesAndDetailsReadInEveryLanguage)
{
    EXPECT_EQ(ProductionReadinessScreen::checkTitle(QStringLiteral("sync_conflicts"), QStringLiteral("tr")),
              QStringLiteral("Senkron çakışmaları"));
    EXPECT_EQ(ProductionReadinessScreen::checkTitle(QStringLiteral("database_schema"), QStringLiteral("fa")),
              QStringLiteral("طرح پایگاه داده"));
    // No language has a title for this code, so it must come back unchanged and not as an empty
    // text.
    EXPECT_EQ(ProductionReadinessScreen::checkTitle(QStringLiteral("new_check"), QStringLiteral("tr")),
              QStringLiteral("new_check"));
    // The rows cover the different kinds of detail: a pair of versions inside a sentence, a count
    // inside a sentence, a sentence that leaves the count out, a keyword that is translated, and a
    // metric such as 2/3 that is shown as it is.
    const struct
    {
        const char *code;
        ProductionCheckStatus status;
        const char *metric, *language, *shown;
    } cases[] = {
        {"database_schema", ProductionCheckStatus::ready, "58/58", "tr", "Etkin/gerekli sürüm: 58/58"},
        {"database_schema", ProductionCheckStatus::ready, "58/58", "ku", "وەشانی چالاک/پێویست: 58/58"},
        {"sync_conflicts", ProductionCheckStatus::warning, "3", "en", "3 open conflict(s)."},
        {"sync_conflicts", ProductionCheckStatus::warning, "3", "tr", "3 açık çakışma."},
        {"accounting_posting_outbox", ProductionCheckStatus::ready, "0", "tr", "Defter kaynak kayıtlarla güncel."},
        {"accounting_posting_outbox", ProductionCheckStatus::blocker, "4", "ar", "الدفتر يحتاج إلى ترحيل."},
        {"ai_human_approval", ProductionCheckStatus::ready, "review-gated", "tr", "insan onaylı"},
        {"enterprise_scope", ProductionCheckStatus::ready, "2/3", "tr", "2/3"},
    };
    for (const auto &c : cases) {
        const ProductionReadinessCheck check{QString::fromLatin1(c.code), c.status, QString::fromLatin1(c.metric)};
        EXPECT_EQ(ProductionReadinessScreen::checkDetail(check, QString::fromLatin1(c.language)), QString::fromUtf8(c.shown))
            << c.code << " " << c.language;
    }
}

// One page goes through the whole life of a cloud backup. The order matters: the account needs a
// server, the upload needs the account, and the restore and the delete need the uploaded backup.
TEST_F(BackupCentreTest, ThePrivateCloudSectionSignsInUploadsAndDeletes)
{
    ReferenceCloudServer server;
    // The skip leaves the test at once, before the page is opened or a server address is stored.
    if (!server.running())
        GTEST_SKIP() << "python3 is needed for the reference cloud server";
    auto screen = open(state);
    QTest::mouseClick(child<QToolButton>(screen.get(), "cloudSectionToggle"), Qt::LeftButton);
    QApplication::processEvents();
    // Plain HTTP to a host that is not local must be refused when the address is saved. The
    // reference server's own address is accepted straight after it.
    type(screen.get(), "serverUrlInput", QStringLiteral("http://cloud.example.com"));
    click(screen.get(), "serverSaveButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Cloud server must use HTTPS. HTTP is allowed only for localhost development."));
    type(screen.get(), "serverUrlInput", server.url());
    click(screen.get(), "serverSaveButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Private cloud server connected."));

    // The capitals and the space at the end stay in the field for both attempts. Only the password
    // changes, so the first refusal is due to the five-character password and the address is
    // accepted as typed.
    type(screen.get(), "cloudEmailInput", QStringLiteral("Aram@Example.com "));
    type(screen.get(), "cloudPasswordInput", QStringLiteral("12345"));
    click(screen.get(), "cloudRegisterButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Enter a valid email and password."));
    type(screen.get(), "cloudPasswordInput", QStringLiteral("cloud-pass-1"));
    click(screen.get(), "cloudRegisterButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Private cloud account created."));
    // Until a passphrase is set the page says what protects the data.
    EXPECT_TRUE(child<QLabel>(screen.get(), "cloudProtection")->text().contains(QStringLiteral("receives at sign-in")));

    // A long business name stays on one line, cut with an ellipsis.
    const QString longName = QStringLiteral("Nova Trading and Distribution Company of Erbil, Sulaymaniyah, Duhok and Kirkuk");
    // The name is written straight to the database, so the state has to be reloaded before the
    // upload for the page to work with it.
    folder.database().saveSetting(QStringLiteral("shop_name"), longName);
    state.reload();
    click(screen.get(), "cloudUploadButton");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Encrypted backup uploaded to private cloud."));
    // The tile of the new backup must be there before the following lines use its widgets.
    ASSERT_NE(screen->findChild<QPushButton *>(QStringLiteral("cloudRestore_1")), nullptr);
    Text *tileName = child<Text>(screen.get(), "cloudBackupName_1");
    // The narrower page forces the name to be cut. The text then ends in the ellipsis character
    // U+2026, and the tooltip still holds the full name.
    screen->resize(520, 1500);
    QApplication::processEvents();
    EXPECT_TRUE(tileName->text().endsWith(QChar(0x2026))) << tileName->text().toStdString();
    EXPECT_EQ(tileName->toolTip(), longName);
    EXPECT_LE(tileName->width(), screen->width());
    EXPECT_FALSE(child<QLabel>(screen.get(), "cloudLastBackup")->text().endsWith(QStringLiteral("—")));

    // The switch starts as on, so one click turns it off and stores 0.
    child<QCheckBox>(screen.get(), "liveSyncSwitch")->click();
    EXPECT_EQ(setting("cloud_live_sync"), QStringLiteral("0"));

    // A cloud restore asks first: Cancel leaves the business as it was, Restore brings the backup back.
    sql::exec(folder.database().database(), QStringLiteral("INSERT INTO customers(name, phone) VALUES ('Later', '0751')"));
    // Counts the stored rows and not a list held by the state, so the result shows what the
    // restore did to the database.
    const auto customers = [this] {
        return sql::scalar(folder.database().database(), QStringLiteral("SELECT COUNT(*) FROM customers")).toInt();
    };
    // The customer "Later" was added after the upload and is not in the backup. With Dara and
    // Later stored the count is 2, stays 2 after Cancel and becomes 1 after the restore.
    const int withLater = customers();
    answerConfirm(false);
    click(screen.get(), "cloudRestore_1");
    EXPECT_EQ(customers(), withLater);
    // A cancelled restore must not leave a time behind as if it had happened.
    EXPECT_EQ(setting("cloud_last_restore_at"), QString());
    answerConfirm(true);
    click(screen.get(), "cloudRestore_1");
    EXPECT_EQ(messageOf(screen.get()), QStringLiteral("Backup restored successfully."));
    EXPECT_EQ(customers(), withLater - 1);
    EXPECT_FALSE(setting("cloud_last_restore_at").isEmpty());
    // The restored settings must not lose the server session or the list of backups, since the
    // delete below needs this tile.
    ASSERT_NE(screen->findChild<QPushButton *>(QStringLiteral("cloudRestore_1")), nullptr);

    // The delete asks "No" or "Delete"; only "Delete" goes on.
    QString refuse;
    // Answers by hand and not through the helper, because the button's text has to be read before
    // it is clicked. If no dialog appears the text stays empty and the comparison below fails.
    onNextModal([&refuse](QDialog *dialog) {
        QPushButton *no = dialog->findChild<QPushButton *>(QStringLiteral("cancel"));
        refuse = no->text();
        QTest::mouseClick(no, Qt::LeftButton);
    });
    click(screen.get(), "cloudDelete_1");
    EXPECT_EQ(refuse, QStringLiteral("No"));
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("cloudRestore_1")), nullptr);
    answerConfirm(true);
    click(screen.get(), "cloudDelete_1");
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("cloudRestore_1")), nullptr);
    // The service is one shared instance, so the address of this test's server is cleared before
    // the server goes away.
    CloudBackupService::instance().setServerUrl(folder.database(), QString());
}

// On a Kurdish page the server's refusals read as the server wrote them, not as a system failure.
TEST_F(BackupCentreTest, TheServersRefusalsReachAKurdishPage)
{
    ReferenceCloudServer server;
    if (!server.running())
        GTEST_SKIP() << "python3 is needed for the reference cloud server";
    // Set before the page is opened, in the state and in the translator, so the whole page is
    // built in Kurdish.
    state.setAppLanguage(QStringLiteral("ku"));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    auto screen = open(state);
    QTest::mouseClick(child<QToolButton>(screen.get(), "cloudSectionToggle"), Qt::LeftButton);
    QApplication::processEvents();
    type(screen.get(), "serverUrlInput", server.url());
    click(screen.get(), "serverSaveButton");
    // The login button appears only after the server has been accepted; when it is missing, the
    // page's message is printed as the reason.
    ASSERT_NE(screen->findChild<QPushButton *>(QStringLiteral("cloudLoginButton")), nullptr) << messageOf(screen.get()).toStdString();

    // No account has been made on this server yet, so the login is refused by the server and not
    // by the form.
    type(screen.get(), "cloudEmailInput", QStringLiteral("nobody@example.com"));
    type(screen.get(), "cloudPasswordInput", QStringLiteral("cloud-pass-1"));
    click(screen.get(), "cloudLoginButton");
    EXPECT_EQ(messageOf(screen.get()).remove(QChar(0x200F)), QStringLiteral("Invalid email or password."));

    // The account is created, disconnected and then registered again with another password. The
    // refusal of the second attempt also shows that the first one reached the server.
    type(screen.get(), "cloudEmailInput", QStringLiteral("aram@example.com"));
    type(screen.get(), "cloudPasswordInput", QStringLiteral("cloud-pass-1"));
    click(screen.get(), "cloudRegisterButton");
    click(screen.get(), "cloudDisconnectButton");
    type(screen.get(), "cloudEmailInput", QStringLiteral("aram@example.com"));
    type(screen.get(), "cloudPasswordInput", QStringLiteral("cloud-pass-2"));
    click(screen.get(), "cloudRegisterButton");
    EXPECT_EQ(messageOf(screen.get()).remove(QChar(0x200F)), QStringLiteral("An account with this email already exists."));
    // The refused registration must not leave the page signed in to the existing account.
    EXPECT_FALSE(CloudBackupService::instance().session(folder.database()).connected);
    CloudBackupService::instance().setServerUrl(folder.database(), QString());
    // The translator's language is shared by the whole process and outlives the fixture, so it is
    // set back for the tests that follow.
    ZeltoI18n::setLanguage(QStringLiteral("en"));
}

// A file recovery rebuilds the owner from what was typed; a backup whose owner name is blank gives
// the owner the business's name.
TEST_F(BackupCentreTest, AFileRecoveryOfABackupWithoutAnOwnerNameNamesTheOwnerAfterTheBusiness)
{
    // An empty name and a name made only of spaces both count as missing and give "Nova", the name
    // of the business. A real name is kept.
    const struct {
        const char *ownerName, *restoredOwner;
    } cases[] = {
        {"", "Nova"},
        {"   ", "Nova"},
        {"Aram Ali", "Aram Ali"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ownerName);
        folder.database().saveSetting(QStringLiteral("owner_name"), QString::fromUtf8(c.ownerName));
        // Made directly by the service, without the page, so the bytes stay in memory. The
        // password is the one typed as the account password below; the form's separate field for a
        // backup password is left empty.
        const QByteArray bytes = BackupService(folder.database()).createEncryptedBytes(QStringLiteral("account-pass-1"));

        // Each case gets a new installation, because a recovery writes an owner and a business
        // into it.
        OtherInstallation other;
        BackupCenterScreen recovery(other.state, true);
        // The page calls the restore through a function given from outside, so it has to be set
        // before the restore button is clicked.
        recovery.setRestoreEngine(restoreBusinessFromBackupFile);
        recovery.resize(900, 1200);
        recovery.show();
        QApplication::processEvents();
        type(&recovery, "recoveryEmailInput", QStringLiteral("Aram@Example.com"));
        type(&recovery, "recoveryPasswordInput", QStringLiteral("account-pass-1"));
        type(&recovery, "recoveryPinInput", QStringLiteral("4321"));
        type(&recovery, "recoveryPinConfirmInput", QStringLiteral("4321"));
        // Empties the server field, so this recovery rests on the file alone.
        type(&recovery, "recoveryServerInput", QString());
        dialogs.picked = FileDialogs::PickedFile{QStringLiteral("/picked.zeltobackup"), bytes};
        answerConfirm(true);
        click(&recovery, "restoreFromFileButton");
        // The result is optional: it has no value until the page is finished, and true means that
        // the business was recovered.
        EXPECT_EQ(recovery.result(), std::optional<bool>(true));
        EXPECT_EQ(other.folder.database().getSetting(QStringLiteral("owner_name")), QString::fromUtf8(c.restoredOwner));
        // The address typed into the form becomes the owner's address, written in lower case.
        EXPECT_EQ(other.folder.database().getSetting(QStringLiteral("owner_email")), QStringLiteral("aram@example.com"));
        EXPECT_EQ(other.folder.database().getSetting(QStringLiteral("shop_name")), QStringLiteral("Nova"));
        // The running state must show the new owner too, not only the stored setting.
        EXPECT_EQ(other.state.ownerName, QString::fromUtf8(c.restoredOwner));
    }
}

// A restore that went through is never told as failed: when the reload after it fails, the page
// says the backup was restored and that the lists were not refreshed.
TEST_F(BackupCentreTest, ARestoreWhoseReloadFailsSaysItWasRestored)
{
    const QString path = saveBackup(QStringLiteral("backup-pass-1"));
    OtherInstallation other;
    auto screen = open(other.state);
    type(screen.get(), "backupPasswordInput", QStringLiteral("backup-pass-1"));
    dialogs.picked = FileDialogs::PickedFile{path, std::nullopt};
    // The reload counts this table's rows; the restore has written it by then.
    bool armed = true;
    // The signal is used to step in during the reload: when the state reports a change while it is
    // loading, the table is renamed and the next query on it fails. The screen is the context
    // object, so the connection ends with it.
    QObject::connect(&other.state, &AppState::changed, screen.get(), [&] {
        if (!armed || !other.state.loading)
            return;
        // Disarmed before the rename, because the signal can come again and a second rename would
        // fail for want of the table.
        armed = false;
        sql::exec(other.folder.database().database(), QStringLiteral("ALTER TABLE exchange_rates RENAME TO exchange_rates_away"));
    });
    answerConfirm(true);
    click(screen.get(), "restoreBackupButton");
    // Gives the table its name back, so the database is whole again for the checks that follow.
    sql::exec(other.folder.database().database(), QStringLiteral("ALTER TABLE exchange_rates_away RENAME TO exchange_rates"));
    // Shows that the hook really ran; otherwise the message below would not be about the failure
    // that this test set up.
    EXPECT_FALSE(armed);
    const QString shown = messageOf(screen.get());
    // The success comes first, on a line of its own, and the note about the lists follows it.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("File/Drive backup restored.\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ZeltoI18n::translate(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << shown.toStdString();
    // The restored name is in the database, so the failed reload did not undo the restore.
    EXPECT_EQ(other.folder.database().getSetting(QStringLiteral("shop_name")), QStringLiteral("Nova"));
    EXPECT_FALSE(screen->busy());
}

// A recovery page on an installation with a stored server asks it at once: the card is green when
// the server answers, blue when it does not; editing the address forgets the answer.
TEST_F(BackupCentreTest, TheRecoveryCardFollowsTheStoredServersAnswer)
{
    ReferenceCloudServer server;
    if (!server.running())
        GTEST_SKIP() << "python3 is needed for the reference cloud server";
    // The title's style sheet holds its colour as text, so the state of the card can be read
    // without looking at pixels.
    const auto cardColour = [](BackupCenterScreen &page) {
        return page.findChild<QLabel *>(QStringLiteral("recoveryModeTitle"))->styleSheet();
    };
    // The light theme uses a darker shade of the same green. The expected colour is chosen in the
    // same way, so the test holds in both themes.
    const QString green = (isLightTheme ? access_kit::kGreen.darker(185) : access_kit::kGreen).name();
    OtherInstallation other;
    // The address has to be stored before the page is built, because the page asks the stored
    // server when it opens.
    CloudBackupService::instance().setServerUrl(other.folder.database(), server.url());
    BackupCenterScreen recovery(other.state, true);
    recovery.show();
    // No events have run since the page was shown, so no answer can have arrived and the card must
    // not be green yet.
    EXPECT_FALSE(cardColour(recovery).contains(green));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(cardColour(recovery).contains(green)) << cardColour(recovery).toStdString();
    // The added slash still leads to the same server, but the text has changed. That alone must
    // drop the earlier answer until the server is asked again.
    type(&recovery, "recoveryServerInput", server.url() + QStringLiteral("/"));
    EXPECT_FALSE(cardColour(recovery).contains(green));
    CloudBackupService::instance().setServerUrl(other.folder.database(), QString());
}

// Until its first load is in, the page shows a turning ring and nothing else.
TEST_F(BackupCentreTest, UntilTheFirstLoadIsInThePageIsARing)
{
    // Built directly and not with the open helper, which would process the events and finish the
    // load before the ring could be seen.
    BackupCenterScreen screen(state, false);
    screen.show();
    EXPECT_NE(screen.findChild<ProgressRing *>(QStringLiteral("backupLoading")), nullptr);
    EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("backupHero")), nullptr);
    EXPECT_EQ(screen.findChild<QPushButton *>(QStringLiteral("saveBackupButton")), nullptr);
    // After these two passes the ring has given way to the content. The open helper relies on the
    // same two passes, so a load that needed more would affect the other tests too.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("backupHero")), nullptr);
    EXPECT_NE(screen.findChild<QPushButton *>(QStringLiteral("saveBackupButton")), nullptr);
}
