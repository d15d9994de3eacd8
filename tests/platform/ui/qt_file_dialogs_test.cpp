/*
 * Opens the real file dialogs and checks their starting folder, their texts and their layout
 * direction in several languages. A dialog blocks its caller until it closes, so each helper first
 * queues a zero timer, then calls run(); the timer fires in the dialog's own event loop, copies
 * what is shown into a result and rejects the dialog. The interface language is shared by the
 * whole process, so the fixture sets it back to Kurdish after each test. Lists of files fill in
 * the background, and the helpers that read them poll for a limited time.
 */
#include "platform/ui/qt_file_dialogs.h"

#include "core/format/format.h"
#include "core/i18n/kurdish_standard_texts.h"
#include "core/i18n/zelto_i18n.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractProxyModel>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Holds plain copies, since the dialog and its labels are gone by the time the test compares them.
// Empty texts mean that no dialog or no such label was found.
struct SeenDialog
{
    QString folder;
    QString lookIn;
    QString fileName;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Opens the real dialog, reads it once it shows, and cancels it.
SeenDialog openAndRead(QFileDialog::AcceptMode mode, const QString &startAt = {})
{
    SeenDialog seen;
    // Must be queued before run(), which does not return while the dialog is open.
    QTimer::singleShot(0, [&seen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.folder = QDir(dialog->directory()).absolutePath();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel")))
            seen.lookIn = label->text();
        if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel")))
            seen.fileName = label->text();
        seen.direction = dialog->layoutDirection();
        // Ends the dialog's event loop, so that run() can return; a cancelled dialog must give no
        // files, which is checked below.
        dialog->reject();
    });
    const QStringList chosen = QtFileDialogs::run(nullptr, mode, QFileDialog::AnyFile, {}, startAt, QStringLiteral("PDF (*.pdf)"));
    EXPECT_TRUE(chosen.isEmpty());
    return seen;
}

class QtFileDialogsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ZeltoI18n::setLanguage(QStringLiteral("ku"));
        KurdishStandardTexts::install(QStringLiteral("ku"));
    }

    // Both calls are needed: one sets the program's language, the other puts in the matching texts
    // for the toolkit's own widgets.
    static void useLanguage(const char *code)
    {
        ZeltoI18n::setLanguage(QString::fromLatin1(code));
        KurdishStandardTexts::install(QString::fromLatin1(code));
    }
};

TEST_F(QtFileDialogsTest, OpensInTheDocumentsFolder)
{
    // A home of its own, so the machine's folders stay untouched.
    const QTemporaryDir home;
    // Kept to be put back at the end, because the environment belongs to the whole process and
    // later tests read it too.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    // Asked for only after the variables are set, so the answer lies inside the temporary home.
    // The folder itself does not exist yet, which the next check relies on.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without the folder the dialogs start at home, never in the working folder.
    EXPECT_EQ(QtFileDialogs::startFolder(), QDir::homePath());
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(QtFileDialogs::startFolder(), documents);
    useLanguage("en");
    EXPECT_EQ(openAndRead(QFileDialog::AcceptOpen).folder, QDir(documents).absolutePath());
    // A full path given to a save dialog opens the folder that holds the file, here the same
    // documents folder.
    EXPECT_EQ(openAndRead(QFileDialog::AcceptSave, documents + QStringLiteral("/report.pdf")).folder,
              QDir(documents).absolutePath());
    qputenv("HOME", oldHome);
    // An unset variable reads as empty, so empty is put back as unset and not as a variable with
    // no text.
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(QtFileDialogsTest, SpeaksKurdishFromTheProgramsOwnTable)
{
    useLanguage("ku");
    const SeenDialog seen = openAndRead(QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.lookIn, QStringLiteral("بگەڕێ لە:"));
    EXPECT_EQ(seen.fileName, QStringLiteral("ناوی فایل:"));
    EXPECT_EQ(seen.direction, Qt::RightToLeft);
}

TEST_F(QtFileDialogsTest, SpeaksArabicWithQtsTranslations)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The Arabic texts come from Qt's own translation file, which a machine may lack; the test is
    // then skipped, not failed.
    if (!QFile::exists(folder + QStringLiteral("/qtbase_ar.qm")))
        GTEST_SKIP() << "qtbase_ar.qm is not installed in " << folder.toStdString() << " (package qt6-translations-l10n)";
    useLanguage("ar");
    // Asks the translator directly first, so a translation that did not load shows up apart from a
    // fault in the dialog.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    const SeenDialog seen = openAndRead(QFileDialog::AcceptOpen);
    EXPECT_TRUE(ZeltoI18n::containsArabicScript(seen.lookIn)) << seen.lookIn.toStdString();
    EXPECT_TRUE(ZeltoI18n::containsArabicScript(seen.fileName)) << seen.fileName.toStdString();
    EXPECT_EQ(seen.direction, Qt::RightToLeft);
    // Back to English: the toolkit's own texts again.
    useLanguage("en");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// What a dialog shows in the interface language: its buttons, its filter and the kind of a folder.
struct SeenWords
{
    QStringList buttons;
    QString filter;
    QString folderKind;
    // Starts true and is cleared by the first button whose text is wider than the button.
    bool buttonsWhole = true;
};

// Where the character at `index` stands on a line laid out right to left.
double xOnAnRtlLine(const QString &text, qsizetype index)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Far wider than any text used here, so the whole text stays on the one line that is laid out
    // and every index has a place on it.
    line.setLineWidth(100000);
    layout.endLayout();
    return line.cursorToX(int(index));
}

SeenWords readWords(QFileDialog::AcceptMode mode, const QString &folder, const QString &filter)
{
    SeenWords seen;
    QTimer::singleShot(0, [&seen, folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QPushButton *button : dialog->findChild<QDialogButtonBox *>()->findChildren<QPushButton *>()) {
            seen.buttons << button->text();
            // A label wider than its button would be cut, even though text() still gives the full
            // word.
            if (button->fontMetrics().horizontalAdvance(button->text()) > button->width())
                seen.buttonsWhole = false;
        }
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            seen.filter = types->currentText();
        if (QAbstractItemModel *model = dialog->proxyModel()) {
            // The folder's own listing: the kind of the sub-folder made for the test.
            QElapsedTimer waited;
            waited.start();
            // The file model reads the folder in the background, so the row may not be there at
            // first. The loop looks again for up to three seconds and leaves as soon as the kind
            // has a text.
            while (waited.elapsed() < 3000) {
                const auto *files = qobject_cast<QFileSystemModel *>(
                    static_cast<QAbstractProxyModel *>(model)->sourceModel());
                // Column 2 of QFileSystemModel is the kind. While the row is missing the index is
                // invalid, maps to an invalid one and gives an empty text.
                const QModelIndex source = files ? files->index(folder + QStringLiteral("/sub"), 2) : QModelIndex();
                const QModelIndex shown = static_cast<QAbstractProxyModel *>(model)->mapFromSource(source);
                seen.folderKind = shown.data().toString();
                if (!seen.folderKind.isEmpty())
                    break;
                // Lets the model's results arrive; without running events here the list would not
                // change while the loop waits.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
        }
        dialog->reject();
    });
    QtFileDialogs::run(nullptr, mode, QFileDialog::AnyFile, {}, folder, filter);
    return seen;
}

TEST_F(QtFileDialogsTest, SpeaksThePageLanguageWithWholeWords)
{
    const QTemporaryDir folder;
    // Gives the dialog's list one folder whose kind can be read.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    struct Case
    {
        const char *language;
        QFileDialog::AcceptMode mode;
        QStringList buttons;
        QString filter;
        QString folderKind;
    };
    // The expected texts as shown. In the image filters the name is translated and the patterns
    // follow U+2066, which starts a left-to-right run inside the right-to-left line; "PDF" stays
    // as it is.
    const Case cases[] = {
        {"ar", QFileDialog::AcceptOpen, {QStringLiteral("فتح"), QStringLiteral("إلغاء")},
         QStringLiteral("الصور \u2066(*.png *.jpg)"), QStringLiteral("مجلد")},
        {"ar", QFileDialog::AcceptSave, {QStringLiteral("حفظ"), QStringLiteral("إلغاء")}, QStringLiteral("PDF (*.pdf)"),
         QStringLiteral("مجلد")},
        {"ku", QFileDialog::AcceptOpen, {QStringLiteral("کردنەوە"), QStringLiteral("پاشگەزبوونەوە")},
         QStringLiteral("وێنەکان \u2066(*.png *.jpg)"), QStringLiteral("فۆڵدەر")},
        {"fa", QFileDialog::AcceptOpen, {QStringLiteral("بازکردن"), QStringLiteral("انصراف")},
         QStringLiteral("تصاویر \u2066(*.png *.jpg)"), QStringLiteral("پوشه")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        // The filter passed in is the English one, chosen by what the expected text contains, so
        // the test sees the dialog translate it.
        const bool images = c.filter.contains(QLatin1String("png"));
        const SeenWords seen = readWords(c.mode, folder.path(), images ? QStringLiteral("Images (*.png *.jpg)")
                                                                       : QStringLiteral("PDF (*.pdf)"));
        // Only the named buttons are asked for; the dialog may have others.
        for (const QString &button : c.buttons)
            EXPECT_TRUE(seen.buttons.contains(button)) << seen.buttons.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(seen.buttonsWhole) << seen.buttons.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(seen.filter, c.filter);
        EXPECT_EQ(seen.folderKind, c.folderKind);
        // Laid out right to left, the patterns keep their order and their brackets round them (each
        // piece measured after its first character, inside its own run).
        const auto at = [&](const QString &piece) { return xOnAnRtlLine(seen.filter, seen.filter.indexOf(piece) + 1); };
        // A smaller x is further left: the opening bracket must come before the patterns, and png
        // before jpg, as they were written.
        EXPECT_LT(at(QStringLiteral("(")), at(QStringLiteral("*.")));
        if (images)
            EXPECT_LT(at(QStringLiteral("png")), at(QStringLiteral("jpg"))) << seen.filter.toStdString();
    }
}

// The kind and the date of a file as the dialog's list shows them.
QStringList readFileColumns(const QString &path)
{
    QStringList seen;
    QTimer::singleShot(0, [&seen, path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *model = static_cast<QAbstractProxyModel *>(dialog->proxyModel());
        // Without a proxy or a file model behind it this is null, the loop is passed over and the
        // result stays empty.
        const auto *files = model ? qobject_cast<QFileSystemModel *>(model->sourceModel()) : nullptr;
        QElapsedTimer waited;
        waited.start();
        while (files && waited.elapsed() < 3000) {
            const QModelIndex kind = model->mapFromSource(files->index(path, 2));
            const QModelIndex date = model->mapFromSource(files->index(path, 3));
            // Both columns must be filled before they are taken, so the caller gets either two
            // texts or none.
            if (!kind.data().toString().isEmpty() && !date.data().toString().isEmpty()) {
                seen = QStringList{kind.data().toString(), date.data().toString()};
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        dialog->reject();
    });
    QtFileDialogs::run(nullptr, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, {}, QFileInfo(path).absolutePath(),
                       QStringLiteral("ZELTOBACKUP (*.zeltobackup)"));
    return seen;
}

// A backup file in the list: its kind in the interface language (the toolkit names it from the
// system's language) and its date as the program writes dates, with no month name.
TEST_F(QtFileDialogsTest, AFilesKindAndDateReadInThePageLanguage)
{
    const QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/shop.zeltobackup");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    // Read after the file is closed, so it is the time of the last write, the same one the list
    // shows.
    const QDateTime modified = QFileInfo(path).lastModified();
    struct Case
    {
        const char *language;
        QString kind;
    };
    // The suffix stands between U+2066 and U+2069, which keep it a left-to-right piece of its own;
    // the word for a file comes before it in Arabic and Kurdish, after it in English.
    const Case cases[] = {
        {"ar", QStringLiteral("ملف ") + QChar(0x2066) + QStringLiteral("ZELTOBACKUP") + QChar(0x2069)},
        {"ku", QStringLiteral("فایلی ") + QChar(0x2066) + QStringLiteral("ZELTOBACKUP") + QChar(0x2069)},
        {"en", QChar(0x2066) + QStringLiteral("ZELTOBACKUP") + QChar(0x2069) + QStringLiteral(" file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        const QStringList seen = readFileColumns(path);
        // An empty list means the wait ran out; stopping here keeps the at() calls below within
        // bounds.
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen.at(0), c.kind);
        EXPECT_EQ(seen.at(1), QChar(0x2066) + format::dateTimeText(modified) + QChar(0x2069));
    }
}

} // namespace
