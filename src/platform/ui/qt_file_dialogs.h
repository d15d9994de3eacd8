#pragma once

#include "platform/file_dialogs.h"

#include <QFileDialog>

class QWidget;

// The desktop open and save dialogs.
class QtFileDialogs : public FileDialogs
{
public:
    std::optional<PickedFile> openFile(const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &defaultName, const QStringList &extensions,
                                    const QByteArray &bytes) override;

    // Makes these the process's default dialogs.
    static void install();

    // The folder the dialogs open in: the user's documents, else the home folder.
    static QString startFolder();

    // Runs the toolkit's dialog in the page's direction, starting in `startAt` (a folder, or a file path
    // to suggest a name): the chosen paths, or none when cancelled. File sizes read left to right on
    // right-to-left pages.
    static QStringList run(QWidget *parent, QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                           const QString &title, const QString &startAt, const QString &filter);
};
