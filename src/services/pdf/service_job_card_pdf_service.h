#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The job card of one after-sales service ticket, from the ticket details as maps.
class ServiceJobCardPdfService
{
public:
    ServiceJobCardPdfService() = delete;

    static QByteArray build(const QString &businessAddress, const QString &businessPhone,
                            const QList<QVariantMap> &checklist, const QList<QVariantMap> &events,
                            const QList<QVariantMap> &labor, const QString &languageCode,
                            const QList<QVariantMap> &parts, const QString &shopName,
                            const QList<QVariantMap> &signoff, const QVariantMap &ticket);
    // The value as a real number, 0 when it is missing or not a number.
    static double _number(const QVariant &value);
    // The preview title in the interface language.
    static QString previewTitle(const QString &languageCode);
};
