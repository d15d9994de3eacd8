/*
 * Holds the built-in list of business profiles, finds a profile by its code and picks its title
 * for a language.
 */
#include "core/registry/industry_profiles.h"

#include "core/i18n/zelto_i18n.h"
#include "core/registry/app_module_registry.h"

QString IndustryProfile::title(const QString &language) const
{
    // Turkish is answered here because AppLocalizedLabel has no Turkish field and would send tr
    // through the translation engine instead of using titleTr.
    if (ZeltoI18n::normalizeLanguage(language) == QLatin1String("tr"))
        return titleTr;
    return AppLocalizedLabel{titleKu, titleAr, titleFa, titleEn}.resolve(language);
}

const QList<IndustryProfile> &IndustryProfiles::profiles()
{
    static const QList<IndustryProfile> list = {
        IndustryProfile{QStringLiteral("general_trade"), QStringLiteral("ZELTO Zuzozuva — سیستەمی سەرەکی"),
                        QStringLiteral("ZELTO Zuzozuva — النظام الأساسي"), QStringLiteral("ZELTO Zuzozuva — سیستم اصلی"),
                        QStringLiteral("ZELTO Zuzozuva — Core System"), QStringLiteral("ZELTO Zuzozuva — Ana Sistem")},
    };
    return list;
}

const IndustryProfile &IndustryProfiles::byCode(const QString &code)
{
    for (const auto &profile : profiles()) {
        if (profile.code == code)
            return profile;
    }
    // The fallback is whichever profile stands first, so the list must not be empty.
    return profiles().front();
}
