#pragma once

#include "platform/pdf_presenter.h"

#include <QDialog>

#include <functional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;

// The preview page: a full-window dialog with the finished pages, share and print.
class PdfPreviewPage : public QDialog
{
    Q_OBJECT

public:
    PdfPreviewPage(QWidget *parent, const QByteArray &bytes, const QString &title, const QString &fileName);

    QString title() const;
    QPdfDocument *document() const { return m_document; }

Q_SIGNALS:
    void shareRequested();
    void printRequested();

private:
    QByteArray m_bytes;
    QBuffer *m_buffer = nullptr;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QLabel *m_title = nullptr;
};

// The platform facility over Qt: QPdfView preview, a save dialog for sharing, and printing of the
// document through the print dialog's printer.
class QtPdfPresenter : public PdfPresenter
{
public:
    void preview(QObject *context, const QByteArray &bytes, const QString &title, const QString &fileName) override;
    void share(const QByteArray &bytes, const QString &fileName) override;
    void print(const QByteArray &bytes, const QString &jobName) override;
    std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselected) override;
    std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QString &caption,
                                          const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselected) override;

    // Sends the document itself to the printer the dialog chose: the bytes as they are to a file
    // printer, to the print system's queue where there is one (it prints PDF as vectors), else
    // every page drawn at the printer's resolution. Throws when nothing reached the printer.
    static void sendToPrinter(const QByteArray &bytes, class QPrinter &printer, const QString &jobName);
    // Draws every page of the PDF onto the printer, scaled to its page; the bytes are not re-laid out.
    static void printPages(const QByteArray &bytes, class QPrinter &printer);
    // Writes the bytes to the path through a temporary file.
    static void writeFile(const QByteArray &bytes, const QString &path);
    // Runs an action of the preview page; a failure shows on the page, in the interface language,
    // after the given caption ("The PDF could not be saved: ").
    static void reportFailures(QWidget *page, const QString &caption, const std::function<void()> &action);
};
