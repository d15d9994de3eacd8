#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The operating system's open and save dialogs for documents of a custom type.
class FileDialogs
{
public:
    struct PickedFile
    {
        QString path;
        // Set when the dialog could hand over the content itself.
        std::optional<QByteArray> content;
    };

    virtual ~FileDialogs() = default;
    // One file with one of the extensions (without dots), or nothing when cancelled.
    virtual std::optional<PickedFile> openFile(const QStringList &extensions) = 0;
    // The chosen path, or nothing when cancelled. The bytes are offered for dialogs that write the
    // file themselves; the caller writes them again in any case.
    virtual std::optional<QString> saveFile(const QString &title, const QString &defaultName,
                                            const QStringList &extensions, const QByteArray &bytes) = 0;

    // The dialogs of the process: the desktop dialogs unless others were installed; without an
    // interface every dialog is cancelled.
    static FileDialogs &instance();
    static void setInstance(FileDialogs *dialogs);
    static void setDefaultFactory(FileDialogs *(*factory)());
};
