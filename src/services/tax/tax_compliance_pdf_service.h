#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The tax documents as PDF: the snapshot of one tax document with its QR code, and the working
// paper of one tax return. Static builders over the rows the tax service returns.
class TaxCompliancePdfService
{
public:
    TaxCompliancePdfService() = delete;

    static inline const QString documentFilePrefix = QStringLiteral("ZELTO_Tax_Document");
    static inline const QString returnFilePrefix = QStringLiteral("ZELTO_Tax_Return");
    static inline const QString author = QStringLiteral("ZELTO Zuzozuva Davazerovovu");

    // One tax document (draft or finalized); the QR payload may be empty.
    static QByteArray buildTaxDocument(const QVariantMap &document, const QList<QVariantMap> &lines,
                                       const QList<QVariantMap> &breakdowns, const QString &qrPayload,
                                       const QString &languageCode, const QString &shopName,
                                       const QString &businessAddress, const QString &businessPhone);

    // The working paper of a tax return with its lines.
    static QByteArray buildTaxReturn(const QString &languageCode, const QList<QVariantMap> &lines,
                                     const QString &businessName, const QVariantMap &taxReturn);

    // A number or nothing as a real number; nothing (and what is not a number) counts as 0.
    static double _number(const QVariant &value);
    // Two decimals, a point, no grouping, a leading "-" when negative.
    static QString amountText(const QVariant &value);
};
