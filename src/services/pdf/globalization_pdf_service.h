#pragma once

#include "services/globalization/globalization_service.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

// The global readiness report: an A4 summary of the business profile's markets, currencies,
// languages, document profiles, e-invoice adapter and audit chain. It reads no database; the
// caller passes the rows it has loaded.
class GlobalizationPdfService
{
public:
    struct ReadinessInput
    {
        GlobalBusinessProfile profile;
        QVariantMap country;              // the profile's active country pack, or empty
        QList<QVariantMap> currencies;    // active registry rows, code order
        QList<QVariantMap> languagePacks; // built in first, then by code
        QList<QVariantMap> adapters;
        QList<QVariantMap> documentProfiles;
        bool auditChainValid = false;
        QString language; // document language code
        QString businessName;
    };

    static QByteArray buildReadinessReport(const ReadinessInput &input);

    static inline const QString fileNamePrefix = QStringLiteral("ZELTO_Global_Readiness");
    // "GLOBAL-" and the profile's country code.
    static QString documentNumber(const GlobalBusinessProfile &profile);
};
