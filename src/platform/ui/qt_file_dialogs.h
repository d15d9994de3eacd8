#pragma once

#include "platform/file_dialogs.h"

// The desktop open and save dialogs.
class QtFileDialogs : public FileDialogs
{
public:
    std::optional<PickedFile> openFile(const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &defaultName, const QStringList &extensions,
                                    const QByteArray &bytes) override;

    // Makes these the process's default dialogs.
    static void install();
};
