#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The asset register and the payslip of the workforce centre, as PDF bytes.
class WorkforceAssetPdfService
{
public:
    WorkforceAssetPdfService() = delete;

    static inline const QString registerFilePrefix = QStringLiteral("ZELTO_Fixed_Asset_Register");
    static inline const QString payslipFilePrefix = QStringLiteral("ZELTO_Payroll_Slip");

    // Every asset row with cost, accumulated depreciation and book value, in the document language.
    static QByteArray buildAssetRegister(const QList<QVariantMap> &assets, const QString &languageCode,
                                         const QString &businessName);
    // One slip with its lines (ordered by effect) and payments (ordered by date).
    static QByteArray buildPayslip(const QVariantMap &slip, const QList<QVariantMap> &lines,
                                   const QList<QVariantMap> &payments, const QString &languageCode,
                                   const QString &shopName, const QString &businessAddress,
                                   const QString &businessPhone);

    // A row value as a number: nothing is 0; a text or other value is a type error.
    static double _number(const QVariant &value);
    // Two decimals, "." as the mark, no grouping; a trailing ".00" dropped (1000, 1234.50, 0).
    static QString _money(const QVariant &value);
    // The first ten characters (the day of a stored day or moment text).
    static QString _dateOnly(const QVariant &value);
};
