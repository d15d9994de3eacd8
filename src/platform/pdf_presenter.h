#pragma once

#include <QByteArray>
#include <QString>

class QObject;

// What the platform offers for finished PDF bytes: a preview page with share and print, a share
// facility (saving under a file name) and the system print dialog. The widget adapter is installed
// by the application; tests install their own.
class PdfPresenter
{
public:
    virtual ~PdfPresenter() = default;

    // Returns when the preview page is closed.
    virtual void preview(QObject *context, const QByteArray &bytes, const QString &title,
                         const QString &fileName) = 0;
    // fileName is the name as shown; the adapter writes under a name safe for the file system.
    virtual void share(const QByteArray &bytes, const QString &fileName) = 0;
    virtual void print(const QByteArray &bytes, const QString &jobName) = 0;

    static void install(PdfPresenter *presenter);
    static PdfPresenter *installed();
};
