/*
 * Keeps one presenter for the process as a pointer it does not own, null until install().
 */
#include "platform/pdf_presenter.h"

namespace {
PdfPresenter *&slot()
{
    static PdfPresenter *presenter = nullptr;
    return presenter;
}
} // namespace

void PdfPresenter::install(PdfPresenter *presenter)
{
    slot() = presenter;
}

PdfPresenter *PdfPresenter::installed()
{
    return slot();
}
