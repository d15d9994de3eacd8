#pragma once

#include "services/pdf/pdf_font_service.h"

#include <QString>

// The fixed texts of the invoice family (invoice, quotation, purchase receipt) in one document
// language, prepared for the PDF.
class InvoiceText
{
public:
    InvoiceText(InvoiceLanguage language, bool isEstimate);

    InvoiceLanguage language() const { return m_language; }
    bool isEstimate() const { return m_isEstimate; }
    bool isRtl() const { return invoice_language::isRtl(m_language); }
    QString code() const { return invoice_language::code(m_language); }

    // The label of the getter name ("brand", "subtotal", …); invoiceTitle and itemsTitle follow
    // the document kind.
    QString label(const QString &getter) const;
    QString invoiceTitle() const { return label(QStringLiteral("invoiceTitle")); }
    QString itemsTitle() const { return label(QStringLiteral("itemsTitle")); }

    QString localizePaymentMethod(const QString &method) const;
    // The document's own unit name for the known piece, carton, meter and kilogram words.
    QString localizedUnitLabel(const QString &unitLabel) const;

private:
    InvoiceLanguage m_language;
    bool m_isEstimate;
};
