#include "widgets/theme_apply.h"

#include "core/fonts.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/text.h"

#include <QApplication>
#include <QFont>

void applyInterfaceLanguage(const QString &language, const QString &themeMode)
{
    fonts::registerBundledFonts();
    const QString code = ZeltoI18n::normalizeLanguage(language);
    ZeltoI18n::setLanguage(code);
    const ZeltoTheme theme = ZeltoTheme::forMode(code, themeMode);
    QFont font = QApplication::font();
    font.setFamilies(fonts::resolvedFamilies(theme.bodyFamily));
    QApplication::setFont(font);
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
    QApplication::setLayoutDirection(ZeltoI18n::isRtl(code) ? Qt::RightToLeft : Qt::LeftToRight);
    announceLanguageChange();
}
