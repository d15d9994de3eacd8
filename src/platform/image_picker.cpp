/*
 * Provides the process's image picker, the reading of picked files from disk, and the shrinking of
 * image bytes to a request's limits. An installed picker comes first, then the product of the
 * default factory, then a picker that cancels everything. prepareImage() uses no picker state and
 * hands back its input whenever it cannot decode or encode it.
 */
#include "platform/image_picker.h"

#include "core/errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace {

ImagePicker *&installedPicker()
{
    static ImagePicker *picker = nullptr;
    return picker;
}

ImagePicker *(*&defaultFactory())()
{
    static ImagePicker *(*factory)() = nullptr;
    return factory;
}

// Used where no interface library installed a picker: every pick is cancelled.
class NoImagePicker : public ImagePicker
{
public:
    std::unique_ptr<PickedImage> pickImage(const Request &) override { return nullptr; }
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &) override { return {}; }
};

} // namespace

QString LocalPickedImage::name() const
{
    return QFileInfo(m_path).fileName();
}

// The timeout is not used for local files, and the size is asked anew on each call.
qint64 LocalPickedImage::length(std::chrono::milliseconds)
{
    const QFileInfo info(m_path);
    if (!info.exists())
        throw FileSystemError(QStringLiteral("File not found: ") + m_path);
    return info.size();
}

QByteArray LocalPickedImage::readAll(std::chrono::milliseconds)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString());
    return file.readAll();
}

ImagePicker &ImagePicker::instance()
{
    if (installedPicker())
        return *installedPicker();
    // Chosen once; a factory set after the first fallback is ignored.
    static ImagePicker *fallback = defaultFactory() ? defaultFactory()() : new NoImagePicker;
    return *fallback;
}

void ImagePicker::setInstance(ImagePicker *picker)
{
    installedPicker() = picker;
}

void ImagePicker::setDefaultFactory(ImagePicker *(*factory)())
{
    defaultFactory() = factory;
}

QByteArray ImagePicker::prepareImage(const QByteArray &bytes, const Request &request)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // The format is detected from the bytes, not from a file name.
    const QByteArray format = reader.format().toLower();
    const bool png = format == "png";
    const bool jpeg = format == "jpeg" || format == "jpg";
    if (!png && !jpeg)
        return bytes;
    QImage image = reader.read();
    if (image.isNull())
        return bytes;
    // A missing limit becomes the image's own size: 4000x3000 with only maxWidth 1000 is fitted
    // into 1000x3000 and comes out as 1000x750.
    const int maxW = request.maxWidth.value_or(image.width());
    const int maxH = request.maxHeight.value_or(image.height());
    const bool tooLarge = image.width() > maxW || image.height() > maxH;
    if (tooLarge)
        image = image.scaled(maxW, maxH, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A PNG that fits keeps its original bytes, while a JPEG that fits is still encoded again so
    // that the requested quality applies.
    if (png && !tooLarge)
        return bytes;
    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, png ? "png" : "jpeg");
    if (!png)
        writer.setQuality(std::clamp(request.quality, 0, 100));
    if (!writer.write(image))
        return bytes;
    return out;
}
