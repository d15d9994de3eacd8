#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A picked image: its name and lazily read content. Reads wait at most the given time and throw
// PickedImageTimeout when that runs out; other failures throw std::exception.
class PickedImage
{
public:
    virtual ~PickedImage() = default;
    virtual QString name() const = 0;
    virtual qint64 length(std::chrono::milliseconds timeout) = 0;
    virtual QByteArray readAll(std::chrono::milliseconds timeout) = 0;
};

class PickedImageTimeout : public std::runtime_error
{
public:
    PickedImageTimeout() : std::runtime_error("timed out") { }
};

// An image already in memory (prepared by a picker, or made by tests).
class MemoryPickedImage : public PickedImage
{
public:
    MemoryPickedImage(QString name, QByteArray bytes) : m_name(std::move(name)), m_bytes(std::move(bytes)) { }
    QString name() const override { return m_name; }
    qint64 length(std::chrono::milliseconds) override { return m_bytes.size(); }
    QByteArray readAll(std::chrono::milliseconds) override { return m_bytes; }

private:
    QString m_name;
    QByteArray m_bytes;
};

// A file on disk, read when asked.
class LocalPickedImage : public PickedImage
{
public:
    explicit LocalPickedImage(QString path) : m_path(std::move(path)) { }
    QString name() const override;
    qint64 length(std::chrono::milliseconds timeout) override;
    QByteArray readAll(std::chrono::milliseconds timeout) override;

private:
    QString m_path;
};

// The operating system's image picker. Implementations throw std::exception when the picker fails
// (its text is examined for "permission" or "denied").
class ImagePicker
{
public:
    enum class Source { gallery, camera };

    struct Request
    {
        Source source = Source::gallery;
        int quality = 100;              // JPEG quality, 0..100
        std::optional<int> maxWidth;    // scale down to fit, keeping the aspect ratio
        std::optional<int> maxHeight;
        bool requestFullMetadata = false;
    };

    virtual ~ImagePicker() = default;
    // One image, or nothing when the user cancelled.
    virtual std::unique_ptr<PickedImage> pickImage(const Request &request) = 0;
    // Several images; empty when the user cancelled.
    virtual std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &request) = 0;

    // The picker of the process: the desktop file dialog unless another was installed.
    static ImagePicker &instance();
    static void setInstance(ImagePicker *picker);
    // Installed by the interface library at start-up.
    static void setDefaultFactory(ImagePicker *(*factory)());

    // Scales a PNG or JPEG down to the request's limits and re-encodes it (JPEG at the request's
    // quality, PNG losslessly); other content is returned unchanged.
    static QByteArray prepareImage(const QByteArray &bytes, const Request &request);
};
