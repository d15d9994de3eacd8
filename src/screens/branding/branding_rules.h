#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The social line and the checks of the invoice identity studio, without widgets.
namespace branding_rules {

// The keys of the four networks, in their printing order.
inline const QStringList kNetworks = {QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("tiktok"),
                                      QStringLiteral("whatsapp")};

// The parts of a stored social line by network; a later part overrides an earlier one.
QMap<QString, QString> parseSavedSocial(const QString &line);
// "Facebook: …", "Instagram: …", "TikTok: …", "WhatsApp: …" for the filled fields, joined by " • ".
QString socialPayload(const QString &facebook, const QString &instagram, const QString &tiktok, const QString &whatsapp);
// The Kurdish message that refuses a save, or none.
std::optional<QString> refusal(const QString &business, const QString &phone);
// The non-blank phone, e-mail and website of the preview, joined by " • ".
QString contactLine(const QString &phone, const QString &email, const QString &website);
// Free places on the partner wall.
int freePartnerPlaces(int count);

} // namespace branding_rules
