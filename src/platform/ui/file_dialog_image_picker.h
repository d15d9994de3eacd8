#pragma once

#include "platform/image_picker.h"

// The desktop image picker: a file dialog for PNG and JPEG files; the chosen images are scaled and
// re-encoded to the request's limits before they are handed on. A desktop has no camera here, so a
// camera request opens the same dialog.
class FileDialogImagePicker : public ImagePicker
{
public:
    std::unique_ptr<PickedImage> pickImage(const Request &request) override;
    std::vector<std::unique_ptr<PickedImage>> pickMultiImage(const Request &request) override;

    // Makes this the process's default picker.
    static void install();
};
