#include "screens/branding/branding_rules.h"

#include "core/i18n/zelto_i18n.h"

#include <QRegularExpression>

#include <algorithm>

namespace branding_rules {

namespace {

std::optional<QString> networkOfKey(const QString &key)
{
    if (key.contains(QLatin1String("facebook")) || key == QLatin1String("fb"))
        return QStringLiteral("facebook");
    if (key.contains(QLatin1String("instagram")) || key.contains(QLatin1String("insta")))
        return QStringLiteral("instagram");
    if (key.contains(QLatin1String("tiktok")) || key.contains(QLatin1String("tik tok")))
        return QStringLiteral("tiktok");
    if (key.contains(QLatin1String("whatsapp")) || key.contains(QLatin1String("whats app")) || key == QLatin1String("wa"))
        return QStringLiteral("whatsapp");
    return std::nullopt;
}

std::optional<QString> networkOfAddress(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("facebook.com")))
        return QStringLiteral("facebook");
    if (lower.contains(QLatin1String("instagram.com")))
        return QStringLiteral("instagram");
    if (lower.contains(QLatin1String("tiktok.com")))
        return QStringLiteral("tiktok");
    if (lower.contains(QLatin1String("wa.me")) || lower.contains(QLatin1String("whatsapp.com")))
        return QStringLiteral("whatsapp");
    return std::nullopt;
}

} // namespace

QMap<QString, QString> parseSavedSocial(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("\\s*(?:[•|;\\n\\r]+\\s*)+"));
    QMap<QString, QString> found;
    for (const QString &raw : line.split(separators)) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        std::optional<QString> network;
        QString value = part;
        if (colon > 0) {
            network = networkOfKey(part.left(colon).trimmed().toLower());
            if (network && colon < part.size() - 1)
                value = part.mid(colon + 1).trimmed();
        }
        if (!network)
            network = networkOfAddress(part);
        if (network)
            found.insert(*network, value);
    }
    return found;
}

QString socialPayload(const QString &facebook, const QString &instagram, const QString &tiktok, const QString &whatsapp)
{
    const std::pair<const char *, QString> fields[] = {
        {"Facebook: ", facebook}, {"Instagram: ", instagram}, {"TikTok: ", tiktok}, {"WhatsApp: ", whatsapp}};
    QStringList parts;
    for (const auto &[label, value] : fields)
        if (!value.trimmed().isEmpty())
            parts << QString::fromLatin1(label) + value.trimmed();
    return parts.join(QStringLiteral(" • "));
}

std::optional<QString> refusal(const QString &business, const QString &phone)
{
    if (business.trimmed().size() < 2)
        return ZELTO_I18N("ناوی بیزنس / پڕۆژە بنووسە.");
    if (phone.trimmed().isEmpty())
        return ZELTO_I18N("ژمارەی تەلەفۆنی بیزنس بنووسە.");
    return std::nullopt;
}

QString contactLine(const QString &phone, const QString &email, const QString &website)
{
    QStringList parts;
    for (const QString &part : {phone.trimmed(), email.trimmed(), website.trimmed()})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" • "));
}

int freePartnerPlaces(int count)
{
    return std::max(0, 24 - count);
}

} // namespace branding_rules
