#include "core/i18n/zelto_i18n.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString &activeLanguage()
{
    static QString code = QStringLiteral("ku");
    return code;
}

} // namespace

QString ZeltoI18n::normalizeLanguage(const QString &code)
{
    QString normalized = code.trimmed().toLower();
    const qsizetype cut = normalized.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    if (cut >= 0)
        normalized = normalized.left(cut);
    static const QStringList known = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                      QStringLiteral("en"), QStringLiteral("tr")};
    return known.contains(normalized) ? normalized : QStringLiteral("ku");
}

void ZeltoI18n::setLanguage(const QString &code)
{
    activeLanguage() = normalizeLanguage(code);
}

QString ZeltoI18n::language()
{
    return activeLanguage();
}

QString ZeltoI18n::translate(const QString &kurdish)
{
    return translateTo(kurdish, activeLanguage());
}

QString ZeltoI18n::translateTo(const QString &kurdish, const QString &language)
{
    (void)language;
    return kurdish;
}

QString ZeltoI18n::pick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                        const QString &tr)
{
    const QString lang = activeLanguage();
    if (lang == QLatin1String("ar"))
        return ar;
    if (lang == QLatin1String("fa"))
        return fa;
    if (lang == QLatin1String("en"))
        return en;
    if (lang == QLatin1String("tr"))
        return tr.isEmpty() ? en : tr;
    return ku;
}

bool ZeltoI18n::isRtl(const QString &language)
{
    const QString lang = language.isEmpty() ? activeLanguage() : normalizeLanguage(language);
    return lang == QLatin1String("ku") || lang == QLatin1String("ar") || lang == QLatin1String("fa");
}
