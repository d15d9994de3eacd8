/*
 * Supplies Kurdish wording for Qt's own texts and switches the application between translators
 * when the language changes. The texts come from one catalogue table, loaded on first use and
 * shared by the translator and label. install reduces the language to one of five codes, replaces
 * the translator of the previous call and sets the layout direction from the same code. The
 * remaining functions build short labels and dates from fixed patterns.
 */
#include "core/i18n/kurdish_standard_texts.h"

#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QPointer>

#include <memory>

namespace {

struct StandardTexts
{
    // Keyed by context, a null character and the source text. A C string cannot contain that
    // character, so "ab" with "c" and "a" with "bc" stay two different keys.
    QHash<QString, QString> byContext;
    QHash<QString, QString> labels;

    StandardTexts()
    {
        for (const QStringList &row : ZeltoCatalogs::readTableRows(QStringLiteral("qt_standard_ku"))) {
            if (row.size() < 3)
                continue;
            if (row.at(0) == QLatin1String("material"))
                labels.insert(row.at(1), row.at(2));
            else
                byContext.insert(row.at(0) + QChar(u'\0') + row.at(1), row.at(2));
        }
    }
};

const StandardTexts &texts()
{
    static const StandardTexts instance;
    return instance;
}

QString twoDigits(int value)
{
    // Pads with zeros to a width of two: 3 gives "03", while a longer number is not cut.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

KurdishQtTranslator::KurdishQtTranslator(QObject *parent) : QTranslator(parent) { }

// The disambiguation and the count are ignored, so a text reads the same for every number.
QString KurdishQtTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    const QString key = QString::fromUtf8(context) + QChar(u'\0') + QString::fromUtf8(sourceText);
    // A missing key gives a null string, which Qt takes as untranslated; it then tries the next
    // translator and finally shows the source text.
    return texts().byContext.value(key);
}

namespace KurdishStandardTexts {

QString label(const QString &name)
{
    return texts().labels.value(name);
}

QString tabLabel(int tabIndex, int tabCount)
{
    return QStringLiteral("تابی %1 لە %2").arg(tabIndex).arg(tabCount);
}

QString scrimOnTapHint(const QString &modalRouteContentName)
{
    return QStringLiteral("داخستنی ") + modalRouteContentName;
}

QString remainingTextFieldCharacterCount(int remaining)
{
    return QString::number(remaining) + QStringLiteral(" پیت ماوە");
}

QString dateRangeStartDateSemanticLabel(const QString &formattedDate)
{
    return QStringLiteral("بەرواری دەستپێک ") + formattedDate;
}

QString dateRangeEndDateSemanticLabel(const QString &formattedDate)
{
    return QStringLiteral("بەرواری کۆتایی ") + formattedDate;
}

QString formatShortDate(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/')
        + twoDigits(date.day());
}

QString formatMonthYear(const QDate &date)
{
    return QString::number(date.year()) + QLatin1Char('/') + twoDigits(date.month());
}

QString formatShortMonthDay(const QDate &date)
{
    return twoDigits(date.month()) + QLatin1Char('/') + twoDigits(date.day());
}

QStringList narrowWeekdays()
{
    return {QStringLiteral("ی"), QStringLiteral("د"), QStringLiteral("س"), QStringLiteral("چ"),
            QStringLiteral("پ"), QStringLiteral("ه"), QStringLiteral("ش")};
}

bool isSupported(const QString &localeName)
{
    return ZeltoLanguagePackRegistry::normalizeCode(localeName) == QLatin1String("ku");
}

QString toolkitLanguage(const QString &language)
{
    static const QStringList languages = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                          QStringLiteral("en"), QStringLiteral("tr")};
    const QString code = ZeltoI18n::normalizeLanguage(language);
    // The direction is derived from this result too, so a language outside the five gets the
    // direction of "ku", not its own.
    return languages.contains(code) ? code : languages.first();
}

Qt::LayoutDirection toolkitDirection(const QString &language)
{
    return ZeltoI18n::isRtlLanguage(toolkitLanguage(language)) ? Qt::RightToLeft : Qt::LeftToRight;
}

void install(const QString &language)
{
    // The application owns the translator as its parent. The guarded pointer turns null when the
    // translator is deleted, so a later call cannot delete it a second time.
    static QPointer<QTranslator> installed;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString code = toolkitLanguage(language);
    if (code == QLatin1String("ku")) {
        installed = new KurdishQtTranslator(application);
        QCoreApplication::installTranslator(installed);
    } else {
        auto *translator = new QTranslator(application);
        if (translator->load(QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            installed = translator;
            QCoreApplication::installTranslator(translator);
        } else {
            // With no Qt file for the language, nothing is installed and installed stays null, so
            // Qt's source texts show.
            delete translator;
        }
    }
    // Layout direction exists only for GUI applications; under a plain QCoreApplication just the
    // translator changes.
    if (qobject_cast<QGuiApplication *>(application))
        QGuiApplication::setLayoutDirection(toolkitDirection(code));
}

} // namespace KurdishStandardTexts
