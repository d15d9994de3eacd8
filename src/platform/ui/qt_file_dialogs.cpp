#include "platform/ui/qt_file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QIdentityProxyModel>
#include <QStandardPaths>

namespace {

QString filterFor(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

// Keeps "17.28 KiB" and dates in reading order inside a right-to-left list.
class LeftToRightFigures : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        QVariant value = QIdentityProxyModel::data(index, role);
        if (role == Qt::DisplayRole && index.column() > 0 && value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (!text.isEmpty())
                return QString(QChar(0x2066) + text + QChar(0x2069));
        }
        return value;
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
    QFileDialog dialog(parent, title, startAt.isEmpty() ? startFolder() : startAt, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setLayoutDirection(QGuiApplication::layoutDirection());
    dialog.setProxyModel(new LeftToRightFigures(&dialog));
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
