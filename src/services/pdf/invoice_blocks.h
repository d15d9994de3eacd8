#pragma once

#include "services/pdf/invoice_text.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_service.h"

#include <QImage>
#include <QList>

// Blocks shared by the invoice, the quotation and the supplier purchase receipt.
namespace pdf::invoice {

// The fonts of the document language and the built-in brand logo (which must be present).
struct Assets
{
    kit::Faces faces;
    QImage brandLogo;
};
Assets loadAssets(InvoiceLanguage language);

// Amount then currency label, always left to right.
ElementPtr moneyRun(const kit::Faces &f, const QString &amount, const QString &currencyLabel, double size,
                    bool strong, QColor color = kit::color::navy);
ElementPtr moneyCell(const kit::Faces &f, const QString &amount, const QString &currencyLabel, double density = 1,
                     bool strong = false);
ElementPtr quantityCell(const kit::Faces &f, const InvoiceText &labels, const QString &unitLabel, double d,
                        double quantity);
// Pale on the navy header band; a light box passes a dark ink.
ElementPtr headerMetaLine(const kit::Faces &f, const QString &label, const QString &value, double d,
                          QColor ink = kit::color::pale);

struct FooterInput
{
    QString businessAddress;
    QString phone;
    QString publicEmail;
    QString documentNumber;
    QList<QImage> partnerLogos;
    QString shopName;
    QList<PdfService::SocialEntry> social;
    QString verificationCode;
    QString documentLabel;
};
ElementPtr footer(const kit::Faces &f, const InvoiceText &labels, const FooterInput &input, int pageIndex,
                  int pageCount);

QList<QImage> dataUriLogos(const QStringList &dataUris);

} // namespace pdf::invoice
