#pragma once

#include "core/json_text.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_inputs.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QObject;

// The invoice family of documents and the way every PDF leaves the program.
class PdfService
{
public:
    PdfService() = delete;

    static inline const QString defaultFileNamePrefix = QStringLiteral("ZELTOVizivoro_Invoice");

    // Shows the bytes in the preview page (share and print live there); returns when it is closed.
    static void previewBytes(QObject *context, const QByteArray &bytes, const QString &number,
                             const std::optional<QString> &screenTitle = std::nullopt,
                             const QString &fileNamePrefix = defaultFileNamePrefix);
    static void shareBytes(const QByteArray &bytes, const QString &number,
                           const QString &fileNamePrefix = defaultFileNamePrefix);
    static void printBytes(const QByteArray &bytes);
    // The document-language sheet (badge and native name per language); none when closed.
    static std::optional<InvoiceLanguage> chooseDocumentLanguage(QObject *context, const QString &title,
                                                                 std::optional<InvoiceLanguage> preselected);

    // prefix + "_" + number + ".pdf", the number as given.
    static QString fileName(const QString &number, const QString &prefix = defaultFileNamePrefix);
    // The name with path separators, reserved and control characters replaced, for writing to disk.
    static QString safeFileName(const QString &fileName);
    // "PDF • " and the translated title, else the number.
    static QString previewTitle(const QString &number, const std::optional<QString> &screenTitle);

    // The 20 upper-case hexadecimal digits of the SHA-256 of the compact JSON of the map.
    static QString _verificationCode(const core::JsonValue &fields);

    static QByteArray buildInvoice(const pdfdoc::InvoiceDocument &document);
    static core::JsonValue invoiceVerificationFields(const pdfdoc::InvoiceDocument &document);

    static QByteArray buildSupplierPurchaseReceipt(const pdfdoc::PurchaseReceiptDocument &document);
    static core::JsonValue purchaseVerificationFields(const pdfdoc::PurchaseReceiptDocument &document);

    static QByteArray buildSupplierReturnReceipt(const pdfdoc::ReturnReceiptDocument &document);

    // Footer social entries of the business profile.
    struct SocialEntry
    {
        QString kind;
        QString value;
        std::optional<QString> destination;
        QString label() const;
        QString mark() const;
        QString compactValue() const;
    };
    static QList<SocialEntry> _parseSocialEntries(const QString &socialLine, const QString &website);
    static std::optional<QString> _socialDestination(const QString &kind, const QString &value);
    static QString _ensureHttps(const QString &text);
    static QString _pdfCurrencyLabel(const QString &currency, InvoiceLanguage language);
    static std::optional<QImage> _dataUriLogo(const QString &dataUri);
};
