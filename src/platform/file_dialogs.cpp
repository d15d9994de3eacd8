/*
 * Hands out the installed dialogs, or else a fallback built once from the registered factory, or
 * dialogs that always cancel when there is none.
 */
#include "platform/file_dialogs.h"

namespace {

class NoFileDialogs : public FileDialogs
{
public:
    std::optional<PickedFile> openFile(const QStringList &) override { return std::nullopt; }
    std::optional<QString> saveFile(const QString &, const QString &, const QStringList &, const QByteArray &) override
    {
        return std::nullopt;
    }
};

FileDialogs *&installed()
{
    static FileDialogs *dialogs = nullptr;
    return dialogs;
}

FileDialogs *(*&factory())()
{
    static FileDialogs *(*made)() = nullptr;
    return made;
}

} // namespace

FileDialogs &FileDialogs::instance()
{
    if (installed())
        return *installed();
    // Decided on the first call that finds nothing installed; a factory registered after that has
    // no effect.
    static FileDialogs *fallback = factory() ? factory()() : new NoFileDialogs;
    return *fallback;
}

void FileDialogs::setInstance(FileDialogs *dialogs)
{
    installed() = dialogs;
}

void FileDialogs::setDefaultFactory(FileDialogs *(*made)())
{
    factory() = made;
}
