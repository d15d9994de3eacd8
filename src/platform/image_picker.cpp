#include "platform/image_picker.h"

namespace {

ImagePicker *&installedPicker()
{
    static ImagePicker *picker = nullptr;
    return picker;
}

} // namespace

ImagePicker *ImagePicker::instance()
{
    return installedPicker();
}

void ImagePicker::setInstance(ImagePicker *picker)
{
    installedPicker() = picker;
}
