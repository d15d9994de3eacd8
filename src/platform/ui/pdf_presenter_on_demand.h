#pragma once

#include "platform/pdf_presenter.h"

#include <memory>

// The desktop's PDF presenter (preview, print, share, the document-language sheet) in its own
// library, loaded the first time one of them is asked for: the PDF viewer and the print support
// it links are not loaded with the program.
class OnDemandPdfPresenter : public PdfPresenter
{
public:
    OnDemandPdfPresenter();
    ~OnDemandPdfPresenter() override;

    void preview(QObject *context, const QByteArray &bytes, const QString &title, const QString &fileName) override;
    void share(const QByteArray &bytes, const QString &fileName) override;
    void print(const QByteArray &bytes, const QString &jobName) override;
    std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselected) override;
    std::optional<QString> chooseLanguage(QObject *context, const QString &title, const QString &caption,
                                          const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselected) override;

    bool loaded() const { return bool(m_presenter); }
    // The library's file: beside the library this class is built into.
    static QString libraryPath();

private:
    // Loads the library on the first call; a library that cannot be loaded throws FileSystemError.
    PdfPresenter &presenter();

    std::unique_ptr<PdfPresenter> m_presenter;
};

// The library's one entry point: a new presenter, owned by the caller.
#define ZELTO_PDF_PRESENTER_ENTRY "zelto_make_pdf_presenter"
extern "C" {
using ZeltoMakePdfPresenter = PdfPresenter *(*)();
}
