/*
 * Reads a stored social line into one value per network and builds such a line again from four
 * fields, beside the small checks and joins of the identity studio. Reading goes piece by piece: a
 * label before the first colon decides the network, and only when it names none do the web
 * addresses inside the piece decide. Each function works from its arguments alone, so the screen
 * can call them while the user types.
 */
#include "screens/branding/branding_rules.h"

#include "core/i18n/zelto_i18n.h"

#include <QRegularExpression>

#include <algorithm>

namespace branding_rules {

namespace {

// Expects a trimmed, lower-case key. Full names match anywhere in it, so "my facebook page"
// counts, while the short forms "fb" and "wa" must be the whole key: as a mere part, "wa" would
// also match "software".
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

// Every network whose web address the piece holds: one piece may name several.
QStringList networksOfAddress(const QString &text)
{
    const QString lower = text.toLower();
    QStringList networks;
    if (lower.contains(QLatin1String("facebook.com")))
        networks << QStringLiteral("facebook");
    if (lower.contains(QLatin1String("instagram.com")))
        networks << QStringLiteral("instagram");
    if (lower.contains(QLatin1String("tiktok.com")))
        networks << QStringLiteral("tiktok");
    if (lower.contains(QLatin1String("wa.me")) || lower.contains(QLatin1String("whatsapp.com")))
        networks << QStringLiteral("whatsapp");
    return networks;
}

} // namespace

QMap<QString, QString> parseSavedSocial(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("\\s*[•|\\n;]+\\s*"));
    QMap<QString, QString> found;
    for (const QString &raw : line.split(separators)) {
        const QString part = raw.trimmed();
        // Separators with blanks between them, as in "a • | b", leave an empty piece, which is
        // dropped here.
        if (part.isEmpty())
            continue;
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            if (const std::optional<QString> network = networkOfKey(part.left(colon).trimmed().toLower())) {
                found.insert(*network, colon < part.size() - 1 ? part.mid(colon + 1).trimmed() : part);
                continue;
            }
        }
        for (const QString &network : networksOfAddress(part))
            found.insert(network, part);
    }
    return found;
}

QString socialPayload(const QString &facebook, const QString &instagram, const QString &tiktok, const QString &whatsapp)
{
    // The labels must stay readable to networkOfKey, since a saved line is split again by
    // parseSavedSocial when the editor opens.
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
    // The name is tested first, so when both are missing its message is the one shown. One letter
    // among blanks counts as size 1 and is refused.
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
    // With 20 logos 4 places are left; a count above 24 gives 0 and not a negative number.
    return std::max(0, 24 - count);
}

} // namespace branding_rules
