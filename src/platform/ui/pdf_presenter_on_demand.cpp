#include "platform/ui/pdf_presenter_on_demand.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

OnDemandPdfPresenter::OnDemandPdfPresenter() = default;

OnDemandPdfPresenter::~OnDemandPdfPresenter() = default;

QString OnDemandPdfPresenter::libraryPath()
{
    Dl_info info{};
    const QString name = QStringLiteral("libzelto_pdf_preview.so");
    if (dladdr(reinterpret_cast<void *>(&OnDemandPdfPresenter::libraryPath), &info) == 0 || !info.dli_fname)
        return name;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(name);
}

PdfPresenter &OnDemandPdfPresenter::presenter()
{
    if (m_presenter)
        return *m_presenter;
    // The library stays loaded for the rest of the run: its classes may still be in use.
    QLibrary library(libraryPath());
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto make = reinterpret_cast<ZeltoMakePdfPresenter>(library.resolve(ZELTO_PDF_PRESENTER_ENTRY));
    if (!make)
        throw FileSystemError(library.errorString());
    m_presenter.reset(make());
    return *m_presenter;
}

void OnDemandPdfPresenter::preview(QObject *context, const QByteArray &bytes, const QString &title,
                                   const QString &fileName)
{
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
    return presenter().chooseLanguage(context, title, caption, choices, preselected);
}
