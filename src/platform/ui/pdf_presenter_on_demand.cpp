/*
 * Stands in for the real PDF presenter and forwards each request to it. The first request goes
 * through presenter(), which loads the library, asks its entry point for a presenter and keeps it;
 * later requests reuse that object.
 */
#include "platform/ui/pdf_presenter_on_demand.h"

#include "core/on_demand_library.h"

OnDemandPdfPresenter::OnDemandPdfPresenter() = default;

OnDemandPdfPresenter::~OnDemandPdfPresenter() = default;

QString OnDemandPdfPresenter::libraryPath()
{
    return OnDemandLibrary::besideProgram(QStringLiteral("libzelto_pdf_preview.so"));
}

PdfPresenter &OnDemandPdfPresenter::presenter()
{
    // Also the state that loaded() reports. If a step below throws, m_presenter stays empty and
    // the next request tries again.
    if (m_presenter)
        return *m_presenter;
    // The library stays loaded for the rest of the run: its classes may still be in use.
    static const OnDemandLibrary library(libraryPath());
    // The trailing call runs the entry point that the lookup returned; the new presenter is owned
    // from here on. Each OnDemandPdfPresenter gets its own, while the static library is shared.
    m_presenter.reset(library.function<ZeltoMakePdfPresenter>(ZELTO_PDF_PRESENTER_ENTRY)());
    return *m_presenter;
}

void OnDemandPdfPresenter::preview(QObject *context, const QByteArray &bytes, const QString &title,
                                   const QString &fileName)
{
    // Blocks until the preview page is closed, as the interface requires.
    presenter().preview(context, bytes, title, fileName);
}

void OnDemandPdfPresenter::share(const QByteArray &bytes, const QString &fileName)
{
    presenter().share(bytes, fileName);
}

void OnDemandPdfPresenter::print(const QByteArray &bytes, const QString &jobName)
{
    presenter().print(bytes, jobName);
}

std::optional<QString> OnDemandPdfPresenter::chooseLanguage(QObject *context, const QString &title,
                                                            const QList<LanguageChoice> &choices,
                                                            const std::optional<QString> &preselected)
{
    return presenter().chooseLanguage(context, title, choices, preselected);
}

std::optional<QString> OnDemandPdfPresenter::chooseLanguage(QObject *context, const QString &title,
                                                            const QString &caption,
                                                            const QList<LanguageChoice> &choices,
                                                            const std::optional<QString> &preselected)
{
    // Forwarded separately because the base class's version of this overload would drop the
    // caption before the real presenter saw it.
    return presenter().chooseLanguage(context, title, caption, choices, preselected);
}
