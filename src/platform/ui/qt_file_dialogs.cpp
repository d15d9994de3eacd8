#include "platform/ui/qt_file_dialogs.h"

#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "widgets/sheet_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString filterFor(const QStringList &extensions)
{
    QStringList patterns, names;
    for (const QString &extension : extensions) {
        patterns << QStringLiteral("*.") + extension;
        names << extension.toUpper();
    }
    // Named by its formats ("CSV (*.csv)"), which read alike in every language.
    return QStringLiteral("%1 (%2)").arg(names.join(QLatin1Char('/')), patterns.join(QLatin1Char(' ')));
}

// The filter's name in the interface language: "Images" of the image picker and the toolkit's
// "All Files"; a name made of format codes stays as it is. After a right-to-left name the
// patterns are opened with a left-to-right isolate, which the line's end closes, so that
// "(*.png *.jpg)" keeps its order (the dialog reads the patterns from the brackets at the end).
QString localizedFilter(const QString &filter)
{
    QStringList entries = filter.split(QStringLiteral(";;"));
    for (QString &entry : entries) {
        const qsizetype open = entry.indexOf(QLatin1Char('('));
        if (open < 0)
            continue;
        QString name = entry.left(open).trimmed();
        if (name == QLatin1String("Images"))
            name = ZeltoI18n::translate(QStringLiteral("وێنەکان"));
        else if (name == QLatin1String("All Files"))
            name = ZeltoI18n::translate(QStringLiteral("هەموو فایلەکان"));
        else if (!ZeltoI18n::containsArabicScript(name))
            continue;
        const QString patterns = entry.mid(open);
        entry = ZeltoI18n::containsArabicScript(name) ? name + QLatin1Char(' ') + QChar(0x2066) + patterns
                                                      : name + QLatin1Char(' ') + patterns;
    }
    return entries.join(QStringLiteral(";;"));
}

QString isolated(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// Keeps "17.28 KiB" and dates in reading order inside a right-to-left list. The toolkit writes a
// file's kind ("plain text document") and its date ("18 Dec 2026 03:01:13") in the system's
// language; they read here in the interface language and as the program writes dates.
class LeftToRightFigures : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || index.column() == 0 || value.typeId() != QMetaType::QString)
            return value;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        const QModelIndex source = mapToSource(index);
        if (files && index.column() == 2) {
            if (files->isDir(source))
                return ZeltoI18n::translate(QStringLiteral("فۆڵدەر"));
            const QString suffix = files->fileInfo(source).suffix();
            if (!suffix.isEmpty())
                return ZeltoI18n::translate(QStringLiteral("فایلی %1")).arg(isolated(suffix.toUpper()));
        }
        if (files && index.column() == 3) {
            const QDateTime modified = files->lastModified(source);
            if (modified.isValid())
                return isolated(format::dateTimeText(modified));
        }
        const QString text = value.toString();
        // Without the file model: the toolkit's English kinds.
        if (index.column() == 2 && text == QLatin1String("Folder"))
            return ZeltoI18n::translate(QStringLiteral("فۆڵدەر"));
        if (index.column() == 2 && text.endsWith(QLatin1String(" File")))
            return ZeltoI18n::translate(QStringLiteral("فایلی %1")).arg(isolated(text.chopped(5)));
        return text.isEmpty() ? value : QVariant(isolated(text));
    }
};

} // namespace

QString QtFileDialogs::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

QStringList QtFileDialogs::run(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                               const QString &title, const QString &startAt, const QString &filter)
{
    QFileDialog dialog(parent, title, startAt.isEmpty() ? startFolder() : startAt, localizedFilter(filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setLayoutDirection(QGuiApplication::layoutDirection());
    dialog.setProxyModel(new LeftToRightFigures(&dialog));
    // Framed over its window dimmed, as the program's own sheets are.
    sheet_frame::frame(&dialog);
    // The program's own words, whole: the toolkit's Arabic cuts "Open" and "Cancel" short.
    dialog.setLabelText(QFileDialog::LookIn, ZeltoI18n::translate(QStringLiteral("بگەڕێ لە:")));
    dialog.setLabelText(QFileDialog::FileName, ZeltoI18n::translate(QStringLiteral("ناوی فایل:")));
    dialog.setLabelText(QFileDialog::FileType, ZeltoI18n::translate(QStringLiteral("جۆری فایلەکان:")));
    dialog.setLabelText(QFileDialog::Accept, ZeltoI18n::translate(mode == QFileDialog::AcceptSave ? QStringLiteral("پاشەکەوتکردن")
                                                                                                  : QStringLiteral("کردنەوە")));
    dialog.setLabelText(QFileDialog::Reject, ZeltoI18n::translate(QStringLiteral("پاشگەزبوونەوە")));
    // Each button as wide as its word.
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        if (qobject_cast<QDialogButtonBox *>(button->parentWidget()))
            button->setMinimumWidth(std::max(button->minimumWidth(),
                                             button->fontMetrics().horizontalAdvance(button->text()) + 32));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<FileDialogs::PickedFile> QtFileDialogs::openFile(const QStringList &extensions)
{
    const QStringList paths = run(QApplication::activeWindow(), QFileDialog::AcceptOpen, QFileDialog::ExistingFile, {},
                                  startFolder(), filterFor(extensions));
    if (paths.isEmpty() || paths.first().isEmpty())
        return std::nullopt;
    return PickedFile{paths.first(), std::nullopt};
}

std::optional<QString> QtFileDialogs::saveFile(const QString &title, const QString &defaultName,
                                               const QStringList &extensions, const QByteArray &)
{
    const QStringList paths = run(QApplication::activeWindow(), QFileDialog::AcceptSave, QFileDialog::AnyFile, title,
                                  startFolder() + QLatin1Char('/') + defaultName, filterFor(extensions));
    if (paths.isEmpty() || paths.first().isEmpty())
        return std::nullopt;
    return paths.first();
}

void QtFileDialogs::install()
{
    FileDialogs::setDefaultFactory([]() -> FileDialogs * { return new QtFileDialogs; });
}
