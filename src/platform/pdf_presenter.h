#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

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
    // The document-language sheet: one tile per language code (with its badge and native name);
    // the code of the tapped tile, or none when the sheet is closed.
    struct LanguageChoice
    {
        QString code;
        QString badge;
        QString name;
        char16_t icon = 0; // a glyph of the icon font shown before the tile's texts; 0 for none
    };
    virtual std::optional<QString> chooseLanguage(QObject *context, const QString &title,
                                                  const QList<LanguageChoice> &choices,
                                                  const std::optional<QString> &preselected) = 0;
    // The same sheet with a grey line under its heading.
    virtual std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QString &caption,
                                                  const QList<LanguageChoice> &choices,
                                                  const std::optional<QString> &preselected)
    {
        Q_UNUSED(caption);
        return chooseLanguage(context, title, choices, preselected);
    }

    static void install(PdfPresenter *presenter);
    static PdfPresenter *installed();
};
