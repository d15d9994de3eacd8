#pragma once

#include "platform/pdf_presenter.h"

#include <QDialog>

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
// rendered pages through QPrinter.
class QtPdfPresenter : public PdfPresenter
{
public:
    void preview(QObject *context, const QByteArray &bytes, const QString &title, const QString &fileName) override;
    void share(const QByteArray &bytes, const QString &fileName) override;
    void print(const QByteArray &bytes, const QString &jobName) override;
    std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselected) override;

    // Draws every page of the PDF onto the printer, scaled to its page; the bytes are not re-laid out.
    static void printPages(const QByteArray &bytes, class QPrinter &printer);
    // Writes the bytes to the path through a temporary file.
    static void writeFile(const QByteArray &bytes, const QString &path);
};
