/*
 * Checks how the texts and layout direction of Qt's own widgets follow the language code given to
 * KurdishStandardTexts::install(). The results are read back through QCoreApplication::translate()
 * and QGuiApplication::layoutDirection(), which are state of the whole process, so a test inherits
 * what an earlier one installed and must call install() before it looks. The label and date
 * functions are called without a language code. Language packs registered along the way sit in a
 * shared registry and are taken out again at the end of their test.
 */
#include "core/i18n/kurdish_standard_texts.h"
#include "core/i18n/zelto_i18n.h"
#include "core/i18n/zelto_language_pack.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

TEST(KurdishStandardTexts, AnswersTheToolkitContextsInKurdish)
{
    KurdishStandardTexts::install(QStringLiteral("ku"));
    const struct
    {
        const char *context;
        // The lookup key is Qt's source text exactly as written, including the & that marks a
        // shortcut: "&Copy" is found, and its Kurdish answer carries no &.
        const char *source;
        QString kurdish;
    } cases[] = {
        {"QPlatformTheme", "OK", "باشە"},
        {"QPlatformTheme", "Cancel", "پاشگەزبوونەوە"},
        {"QPlatformTheme", "Save", "پاشەکەوتکردن"},
        {"QLineEdit", "&Copy", "کۆپیکردن"},
        {"QLineEdit", "Cu&t", "بڕین"},
        {"QLineEdit", "&Paste", "لکاندن"},
        {"QWidgetTextControl", "Select All", "هەمووی هەڵبژێرە"},
        {"QMessageBox", "Show Details...", "پیشاندانی وردەکاری..."},
        {"QCalendarWidget", "Today", "ئەمڕۆ"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source), c.kurdish) << c.context << " " << c.source;
    // translate() hands back the source text when no translator knows it, so an unknown text in a
    // known context must come back unchanged, not empty.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Not a Qt text"), QStringLiteral("Not a Qt text"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);

    // Switching away has to withdraw the Kurdish answers as well as turn the direction; if they
    // stayed in force, "OK" would still read "باشە" here.
    KurdishStandardTexts::install(QStringLiteral("en"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    KurdishStandardTexts::install(QStringLiteral("fa"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    KurdishStandardTexts::install(QStringLiteral("tr"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("باشە"));
}

// The toolkit's own words and default direction come in the five built-in languages; a language
// pack's language (left to right or right to left) reads them as Kurdish does, right to left.
TEST(KurdishStandardTexts, ALanguageOutsideTheFiveReadsTheToolkitAsKurdish)
{
    // arg() with two strings fills %1 and %2 in a single pass, so text put in for the first can't
    // be mistaken for the second marker.
    const auto pack = [](const char *code, const char *direction) {
        return ZeltoLanguagePack::fromJson(QStringLiteral(R"({"format":"zelto_language_pack","code":"%1","direction":"%2",)"
                                                          R"("names":{"en":"Pack"},"translations":{"داخستن":"Close"}})")
                                               .arg(QLatin1String(code), QLatin1String(direction)));
    };
    ZeltoLanguagePackRegistry::registerPack(pack("de", "ltr"));
    ZeltoLanguagePackRegistry::registerPack(pack("ur", "rtl"));
    // "KU_iq" and "de-AT" show that letter case and a region after _ or - don't count. "xx" and
    // the empty code have no pack registered and still get Kurdish, so the fallback doesn't depend
    // on the registry.
    const struct
    {
        const char *code;
        const char *toolkit;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"ku", "ku", Qt::RightToLeft}, {"KU_iq", "ku", Qt::RightToLeft}, {"ar", "ar", Qt::RightToLeft},
        {"fa", "fa", Qt::RightToLeft}, {"en", "en", Qt::LeftToRight},    {"tr", "tr", Qt::LeftToRight},
        {"de", "ku", Qt::RightToLeft}, {"de-AT", "ku", Qt::RightToLeft}, {"ur", "ku", Qt::RightToLeft},
        {"xx", "ku", Qt::RightToLeft}, {"", "ku", Qt::RightToLeft},
    };
    for (const auto &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(KurdishStandardTexts::toolkitLanguage(code), QLatin1String(c.toolkit)) << c.code;
        EXPECT_EQ(KurdishStandardTexts::toolkitDirection(code), c.direction) << c.code;
        KurdishStandardTexts::install(code);
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction) << c.code;
        // The comparison has to come out false for ar, fa, en and tr, not just true for the
        // others. That catches an answer left over from the row before: "ar" runs straight after
        // "KU_iq".
        const bool kurdish = QLatin1String(c.toolkit) == QLatin1String("ku");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK") == QStringLiteral("باشە"), kurdish) << c.code;
        EXPECT_EQ(QCoreApplication::translate("QCalendarWidget", "Today") == QStringLiteral("ئەمڕۆ"), kurdish) << c.code;
    }
    // Both the registry and the installed language outlive the test, so the packs are removed and
    // Kurdish is put back for whatever runs next.
    ZeltoLanguagePackRegistry::unregister(QStringLiteral("de"));
    ZeltoLanguagePackRegistry::unregister(QStringLiteral("ur"));
    KurdishStandardTexts::install(QStringLiteral("ku"));
}

TEST(KurdishStandardTexts, LabelsAndDateFormats)
{
    EXPECT_EQ(KurdishStandardTexts::label(QStringLiteral("okButtonLabel")), QStringLiteral("باشە"));
    EXPECT_EQ(KurdishStandardTexts::label(QStringLiteral("collapsedHint")), QStringLiteral("کراوەتەوە"));
    EXPECT_EQ(KurdishStandardTexts::label(QStringLiteral("expandedHint")), QStringLiteral("داخراوە"));
    EXPECT_EQ(KurdishStandardTexts::label(QStringLiteral("shareButtonLabel")), QStringLiteral("ناردن"));
    EXPECT_EQ(KurdishStandardTexts::label(QStringLiteral("dateHelpText")), QStringLiteral("مانگ/ڕۆژ/ساڵ"));
    EXPECT_EQ(KurdishStandardTexts::tabLabel(3, 5), QStringLiteral("تابی 3 لە 5"));
    EXPECT_EQ(KurdishStandardTexts::remainingTextFieldCharacterCount(5), QStringLiteral("5 پیت ماوە"));
    EXPECT_EQ(KurdishStandardTexts::scrimOnTapHint(QStringLiteral("X")), QStringLiteral("داخستنی X"));
    // Month and day are padded to two digits: 7 March 2026 gives "2026/03/07", not "2026/3/7".
    EXPECT_EQ(KurdishStandardTexts::formatShortDate(QDate(2026, 3, 7)), QStringLiteral("2026/03/07"));
    EXPECT_EQ(KurdishStandardTexts::formatMonthYear(QDate(2026, 3, 7)), QStringLiteral("2026/03"));
    EXPECT_EQ(KurdishStandardTexts::formatShortMonthDay(QDate(2026, 3, 7)), QStringLiteral("03/07"));
    // One letter a day, Sunday first.
    EXPECT_EQ(KurdishStandardTexts::narrowWeekdays(),
              QStringList({QStringLiteral("ی"), QStringLiteral("د"), QStringLiteral("س"), QStringLiteral("چ"),
                           QStringLiteral("پ"), QStringLiteral("ه"), QStringLiteral("ش")}));
    // The part before _ or - is compared as a whole, without regard to case, so "KU-Arab" passes
    // and "ckb" doesn't. This is stricter than toolkitLanguage(), which answers "ku" even for
    // "xx".
    EXPECT_TRUE(KurdishStandardTexts::isSupported(QStringLiteral("ku_IQ")));
    EXPECT_TRUE(KurdishStandardTexts::isSupported(QStringLiteral("KU-Arab")));
    for (const char *other : {"ar", "fa", "en", "tr", "ckb"})
        EXPECT_FALSE(KurdishStandardTexts::isSupported(QString::fromUtf8(other))) << other;
}

} // namespace
