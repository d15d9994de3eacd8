#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One image the user picked, already scaled and re-encoded by the picker to the requested
// quality and maximum dimensions.
struct PickedImage {
    QString name;
    QByteArray bytes;
};

struct ImagePickRequest {
    int quality = 82;
    int maxWidth = 900;
    int maxHeight = 900;
};

// The operating system's image picker. Throws StateError when the picker itself fails.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;
    // Nothing when the user cancelled.
    virtual std::optional<PickedImage> pickOne(const ImagePickRequest &request) = 0;
    // An empty list when the user cancelled.
    virtual QList<PickedImage> pickMany(const ImagePickRequest &request) = 0;

    // The picker of the process (installed by the interface); none means picking is cancelled.
    static ImagePicker *instance();
    static void setInstance(ImagePicker *picker);
};
