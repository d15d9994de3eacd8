/*
 * Lets the user choose images in a file dialog and turns each chosen path into a PickedImage. Both
 * pick methods pass their paths through prepared(), which reads and re-encodes a file in memory
 * or, above a size limit, hands on its path.
 */
#include "platform/ui/file_dialog_image_picker.h"

#include "core/errors.h"
#include "platform/ui/qt_file_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString &imageFilter()
{
    static const QString filter = QStringLiteral("Images (*.png *.jpg *.jpeg)");
    return filter;
}

std::unique_ptr<PickedImage> prepared(const QString &path, const ImagePicker::Request &request)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString());
    // A file too large to keep is handed on unread; the upload service refuses it by its size.
    if (file.size() > 12 * 1024 * 1024)
        return std::make_unique<LocalPickedImage>(path);
    // Files up to and including 12,582,912 bytes (12 MiB) reach this line and are read whole into
    // memory.
    const QByteArray bytes = ImagePicker::prepareImage(file.readAll(), request);
    // Only the last part of the path is kept as the name: "/tmp/a/cat.png" becomes "cat.png".
    return std::make_unique<MemoryPickedImage>(QFileInfo(path).fileName(), bytes);
}

} // namespace

std::unique_ptr<PickedImage> FileDialogImagePicker::pickImage(const Request &request)
{
    const QStringList chosen = QtFileDialogs::run(QApplication::activeWindow(), QFileDialog::AcceptOpen,
                                                  QFileDialog::ExistingFile, {}, {}, imageFilter());
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    // A cancelled dialog gives no path and so a null result, whereas an unreadable file throws.
    if (path.isEmpty())
        return nullptr;
    return prepared(path, request);
}

std::vector<std::unique_ptr<PickedImage>> FileDialogImagePicker::pickMultiImage(const Request &request)
{
    const QStringList paths = QtFileDialogs::run(QApplication::activeWindow(), QFileDialog::AcceptOpen,
                                                 QFileDialog::ExistingFiles, {}, {}, imageFilter());
    std::vector<std::unique_ptr<PickedImage>> images;
    // The dialog's order is kept. A file that cannot be opened throws out of the loop, and the
    // images prepared before it are released.
    for (const QString &path : paths)
        images.push_back(prepared(path, request));
    return images;
}

void FileDialogImagePicker::install()
{
    ImagePicker::setDefaultFactory([]() -> ImagePicker * { return new FileDialogImagePicker; });
}
