#include "widgets/theme_apply.h"

#include "core/fonts.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/text.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

void applyInterfaceLanguage(const QString &language, const QString &themeMode)
{
    fonts::registerBundledFonts();
    const QString code = ZeltoI18n::normalizeLanguage(language);
    ZeltoI18n::setLanguage(code);
    const ZeltoTheme theme = ZeltoTheme::forMode(code, themeMode);
    QFont font = QApplication::font();
    font.setFamilies(fonts::resolvedFamilies(theme.bodyFamily));
    // Each of these restyles every widget of the program, so only a real change is applied.
    if (font != QApplication::font())
        QApplication::setFont(font);
    if (const QPalette palette = theme.palette(); palette != QApplication::palette())
        QApplication::setPalette(palette);
    if (const QString sheet = theme.styleSheet(); sheet != qApp->styleSheet())
        qApp->setStyleSheet(sheet);
    QApplication::setLayoutDirection(ZeltoI18n::isRtl(code) ? Qt::RightToLeft : Qt::LeftToRight);
    announceLanguageChange();
}
