#include "platform/ui/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

QString filterFor(const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

std::optional<FileDialogs::PickedFile> QtFileDialogs::openFile(const QStringList &extensions)
{
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), {}, {}, filterFor(extensions));
    if (path.isEmpty())
        return std::nullopt;
    return PickedFile{path, std::nullopt};
}

std::optional<QString> QtFileDialogs::saveFile(const QString &title, const QString &defaultName,
                                               const QStringList &extensions, const QByteArray &)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                                      folder + QLatin1Char('/') + defaultName, filterFor(extensions));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void QtFileDialogs::install()
{
    FileDialogs::setDefaultFactory([]() -> FileDialogs * { return new QtFileDialogs; });
}
