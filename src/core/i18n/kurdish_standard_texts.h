#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTranslator>

// The toolkit's own texts in Kurdish (standard buttons, message boxes, text-editing menus, the
// calendar), which Qt does not ship for Sorani. Fixed strings, not passed through ZeltoI18n.
class KurdishQtTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit KurdishQtTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

namespace KurdishStandardTexts {

// A named label of the standard texts ("okButtonLabel", "copyButtonLabel", ...), or empty.
QString label(const QString &name);

QString tabLabel(int tabIndex, int tabCount);
QString scrimOnTapHint(const QString &modalRouteContentName);
QString remainingTextFieldCharacterCount(int remaining);
QString dateRangeStartDateSemanticLabel(const QString &formattedDate);
QString dateRangeEndDateSemanticLabel(const QString &formattedDate);
// 2026/03/07, 2026/03 and 03/07, from the date's own fields.
QString formatShortDate(const QDate &date);
QString formatMonthYear(const QDate &date);
QString formatShortMonthDay(const QDate &date);
// Beginning with Sunday.
QStringList narrowWeekdays();

// Whether a locale name such as "ku_IQ" or "ku-Arab" is served by the Kurdish texts.
bool isSupported(const QString &localeName);

// The language the toolkit's own texts and default layout direction are given in: one of the five
// built-in languages as it stands, any other (a language pack's) falls back to the first, ku.
QString toolkitLanguage(const QString &language);
Qt::LayoutDirection toolkitDirection(const QString &language);

// Installs the toolkit texts of toolkitLanguage(language) on the application (the Kurdish
// translator for ku, Qt's own translations, when installed, for the others) and sets its layout
// direction. Safe to call again on every language change.
void install(const QString &language);

} // namespace KurdishStandardTexts
