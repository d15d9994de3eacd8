/*
 * Tests the shared widgets one by one: translated texts and buttons, titles, cards, currency
 * displays, the brand logo, embedded images and the confirm dialog. Most tests build a widget
 * directly and read back what it shows through its accessors, where a null pointer means that the
 * part was not made. Two process-wide states run through them, the interface language and the
 * money profile. Switching the language does not by itself refresh widgets that exist, so tests
 * call announceLanguageChange after it, and a configured profile is reset at the end of its test.
 */
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Encodes a plain green picture as PNG in memory and wraps it in a data URI, so the image tests
// need no file. Width and height are the only input that varies, which lets a test ask for a
// picture that differs from the last.
QString pngUri(int width = 8, int height = 8)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Sets a language for one block. The destructor always returns to Kurdish, not to the language
// before, so scopes must not be nested. Neither end announces the change: widgets already built
// keep their text until announceLanguageChange is called.
class LanguageScope
{
public:
    explicit LanguageScope(const char *language) { ZeltoI18n::setLanguage(QString::fromLatin1(language)); }
    ~LanguageScope() { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

TEST(TextElement, RetranslatesOnLanguageChange)
{
    // Counts how often the text function is run: once when the label is built and once on the
    // announcement.
    int calls = 0;
    Text produced(std::function<QString()>([&] {
        ++calls;
        return ZeltoI18n::pick(QStringLiteral("بەڵێ"), QStringLiteral("نعم"), QStringLiteral("بله"), QStringLiteral("Yes"));
    }));
    Text kurdish(QStringLiteral("بەڵێ"));
    EXPECT_EQ(produced.text(), QStringLiteral("بەڵێ"));
    LanguageScope english("en");
    // The scope above only switches the language; this call is what makes both labels fetch their
    // text again.
    announceLanguageChange();
    EXPECT_EQ(produced.text(), QStringLiteral("Yes"));
    EXPECT_EQ(kurdish.text(), ZeltoI18n::translate(QStringLiteral("بەڵێ")));
    // A third call would mean that the label asks for its text more often than it has to.
    EXPECT_EQ(calls, 2);
}

// A translated label with an ampersand shows it: no letter becomes a shortcut underlined instead.
TEST(TextElement, ButtonLabelsKeepTheirAmpersand)
{
    // Comes before the buttons, so they are built in English and need no announcement.
    LanguageScope english("en");
    TextButton account(QStringLiteral("ئەکاونت و ڕێکخستن"));
    // A single ampersand in a button's text makes Qt underline the next character and use it as a
    // shortcut. To be shown as a sign it must be doubled, which the button has to do itself.
    TextButton produced(std::function<QString()>([] { return QStringLiteral("Sales & POS"); }));
    for (const TextButton *button : {&account, &produced}) {
        // Both conditions are needed: dropping the ampersand would also leave no mnemonic, and
        // passing it through unchanged would also contain one.
        EXPECT_TRUE(button->text().contains(QLatin1Char('&'))) << button->text().toStdString();
        EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty()) << button->text().toStdString();
    }
}

// What no longer fits is cut from the shown text, so the tooltip must carry the whole of it.
TEST(TextElement, ElidedTextKeepsTheFullTextAsTooltip)
{
    Text text(std::function<QString()>([] { return QStringLiteral("A rather long business name that will not fit"); }));
    text.setElided(true);
    // At 60 pixels the sentence cannot fit, so the shown text has to be shortened.
    text.resize(60, 20);
    text.show();
    EXPECT_EQ(text.toolTip(), QStringLiteral("A rather long business name that will not fit"));
    EXPECT_NE(text.text(), text.toolTip());
}

// Spaced letters break the joining of Arabic-script words, so only Latin text is spaced.
TEST(TextElement, LetterSpacingFollowsTheScriptOfTheShownText)
{
    // Starts in Kurdish, the language the other tests leave behind, so the first check sees Arabic
    // script.
    Text heading(std::function<QString()>([] {
        return ZeltoI18n::pick(QStringLiteral("سیستەمی بازرگانی"), QStringLiteral("نظام تجاري"), QStringLiteral("سیستم تجاری"),
                               QStringLiteral("BUSINESS SYSTEM"));
    }));
    // The asked spacing is remembered rather than applied at once: it shows up as 3 only after the
    // text turns Latin.
    heading.setLatinLetterSpacing(3);
    EXPECT_EQ(heading.font().letterSpacing(), 0);
    {
        LanguageScope english("en");
        announceLanguageChange();
        EXPECT_EQ(heading.font().letterSpacing(), 3);
    }
    // The inner scope has already gone back to Kurdish, but the heading learns of it only here.
    announceLanguageChange();
    EXPECT_EQ(heading.font().letterSpacing(), 0);

    QLabel label(QStringLiteral("نظام"));
    // The helper judges the text the label holds at the time of the call, so it has to be called
    // again after setText below.
    spaceLatinLetters(&label, 2);
    EXPECT_EQ(label.font().letterSpacing(), 0);
    label.setText(QStringLiteral("RECOVERY"));
    spaceLatinLetters(&label, 2);
    EXPECT_EQ(label.font().letterSpacing(), 2);
}

// A subtitle of spaces counts as none: no label is made for it, so it takes up no empty line.
TEST(SectionTitleElement, BlankSubtitleShowsNoLine)
{
    SectionTitle blank(QStringLiteral("کڕیارەکان"), QStringLiteral("   "));
    EXPECT_EQ(blank.subtitleText(), nullptr);
    SectionTitle full(QStringLiteral("کڕیارەکان"), QStringLiteral("هەموو"));
    ASSERT_NE(full.subtitleText(), nullptr);
}

// Each half is left out in turn, first the callback, then the label, which is a single space. A
// button that does nothing, or says nothing, is not made.
TEST(EmptyStateElement, ButtonNeedsBothLabelAndCallback)
{
    EmptyState noCallback(0xe145, QStringLiteral("هیچ"), QString(), QStringLiteral("زیادکردن"));
    EXPECT_EQ(noCallback.actionButton(), nullptr);
    EmptyState blankLabel(0xe145, QStringLiteral("هیچ"), QString(), QStringLiteral(" "), [] {});
    EXPECT_EQ(blankLabel.actionButton(), nullptr);
    int pressed = 0;
    // The title is a blank here, which must drop the title alone and leave the button working.
    EmptyState full(0xe145, QStringLiteral("هیچ"), QStringLiteral(" "), QStringLiteral("زیادکردن"), [&] { ++pressed; });
    ASSERT_NE(full.actionButton(), nullptr);
    EXPECT_EQ(full.titleText(), nullptr) << "blank title shows nothing";
    QTest::mouseClick(full.actionButton(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

// The badge follows the same rule as other optional texts: spaces count as empty and no label is
// made.
TEST(MetricCardElement, BadgeOnlyWhenNotBlank)
{
    MetricCard plain(QStringLiteral("فرۆشتن"), QStringLiteral("1,000"), 0xe8b6, Qt::blue, QStringLiteral("  "));
    EXPECT_EQ(plain.badgeText(), nullptr);
    MetricCard badged(QStringLiteral("فرۆشتن"), QStringLiteral("1,000"), 0xe8b6, Qt::blue, QStringLiteral("+5%"));
    ASSERT_NE(badged.badgeText(), nullptr);
}

// The language decides which cards appear and in which order. The sum is 13,100 dinars at 1,310 to
// the dollar, that is 10 dollars.
TEST(DualCurrencyBreakdownElement, CardsFollowTheLanguageAndWidth)
{
    // The language code is matched without regard to case or the spaces around it. English has a
    // single card, in dollars.
    DualCurrencyBreakdown english(13100, QStringLiteral(" EN "), 1310, 0);
    ASSERT_EQ(english.cards().size(), 1);
    EXPECT_EQ(english.cards().first()->currency(), QStringLiteral("USD"));

    LanguageScope farsi("fa");
    // The last argument is the toman rate per dollar: 13,100 / 1,310 = 10 dollars, and 10 x 650 =
    // 6,500 toman.
    DualCurrencyBreakdown persian(13100, QStringLiteral("fa"), 1310, 650);
    ASSERT_EQ(persian.cards().size(), 2);
    EXPECT_EQ(persian.cards()[0]->currency(), QStringLiteral("TOMAN"));
    // Shown amounts carry invisible isolate marks, which are removed so that the comparison is
    // with what is read.
    EXPECT_EQ(format::withoutIsolates(persian.cards()[0]->amountText()), QStringLiteral("6,500 تومان"));
    EXPECT_EQ(persian.cards()[1]->labelText(), QStringLiteral("دلار"));

    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    DualCurrencyBreakdown kurdish(13100, QStringLiteral("ku"), 1310, 0);
    EXPECT_EQ(kurdish.cards()[0]->currency(), QStringLiteral("IQD"));
    EXPECT_EQ(format::withoutIsolates(kurdish.cards()[0]->amountText()), QStringLiteral("13,100 د.ع"));
    // Before a money profile is configured an amount reads as the plain money text.
    EXPECT_EQ(format::withoutIsolates(kurdish.cards()[1]->amountText()), QStringLiteral("10 دولار"));
    // 13,755 / 1,310 = 10.5, which shows that a fraction is kept, while the whole amount above is
    // written without decimals.
    DualCurrencyBreakdown half(13755, QStringLiteral("ku"), 1310, 0);
    EXPECT_EQ(format::withoutIsolates(half.cards()[1]->amountText()), QStringLiteral("10.5 دولار"));
    // The cards stand side by side from a width of 470 pixels; 469 and 470 test both sides of that
    // limit.
    kurdish.resize(469, 200);
    kurdish.show();
    // The arrangement is read only after the pending show and resize events have been handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(kurdish.sideBySide());
    kurdish.resize(470, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(kurdish.sideBySide());
}

// While the language's own currency has no rate, its card shows the base amount instead of a dash.
TEST(DualCurrencyBreakdownElement, ALocalCurrencyWithoutARateShowsTheBaseAmount)
{
    const struct {
        const char *language;
        // Null passes no label, so the card picks its own. The second case gives a label that
        // names the toman, which must not stay above an amount in dinars.
        const char *localLabel;
        QString amount;
        QString label;
    } cases[] = {
        {"fa", nullptr, "13,100 د.ع", "د.ع"},
        {"fa", "فروش • تومان", "13,100 د.ع", "د.ع"},
        {"tr", nullptr, "13,100 IQD", "Irak dinarı"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        LanguageScope scope(c.language);
        const std::optional<QString> localLabel
            = c.localLabel ? std::optional<QString>(QString::fromUtf8(c.localLabel)) : std::nullopt;
        // The 0 is the missing local rate. The first card then falls back to the dinar in
        // currency, amount and label alike, and the dollar card is not affected.
        DualCurrencyBreakdown breakdown(13100, QString::fromLatin1(c.language), 1310, 0, localLabel);
        ASSERT_EQ(breakdown.cards().size(), 2);
        EXPECT_EQ(breakdown.cards()[0]->currency(), QStringLiteral("IQD"));
        EXPECT_EQ(format::withoutIsolates(breakdown.cards()[0]->amountText()), c.amount);
        EXPECT_EQ(breakdown.cards()[0]->labelText(), c.label);
        // Everything but digits and separators is removed, so the one check works for both
        // languages: 13,100 / 1,310 = 10.
        EXPECT_EQ(format::withoutIsolates(breakdown.cards()[1]->amountText()).remove(QRegularExpression(QStringLiteral("[^0-9.,]"))),
                  QStringLiteral("10"));
    }
}

// A selection that is not on offer falls back to the first code instead of leaving nothing
// highlighted.
TEST(CurrencySelectorElement, UnofferedSelectionHighlightsTheFirstCode)
{
    QStringList reported;
    ProfessionalCurrencySelector selector(QStringLiteral("ku"), QStringLiteral("EUR"),
                                          [&](const QString &code) { reported.append(code); });
    EXPECT_EQ(selector.offeredCodes(), (QStringList{QStringLiteral("IQD"), QStringLiteral("USD")}));
    EXPECT_EQ(selector.highlightedCode(), QStringLiteral("IQD"));
    // The dinar is highlighted already, yet the click is reported all the same: the callback tells
    // of each press, not only of changes.
    QTest::mouseClick(selector.segment(QStringLiteral("IQD")), Qt::LeftButton);
    QTest::mouseClick(selector.segment(QStringLiteral("USD")), Qt::LeftButton);
    EXPECT_EQ(reported, (QStringList{QStringLiteral("IQD"), QStringLiteral("USD")}));
    // The given code is matched without regard to case, and an empty callback is accepted.
    ProfessionalCurrencySelector english(QStringLiteral("en"), QStringLiteral("usd"), {});
    EXPECT_EQ(english.highlightedCode(), QStringLiteral("USD"));
}

// The dinar's sign is Arabic script: a left-to-right language reads its code.
TEST(CurrencySelectorElement, TheDinarReadsAsItsCodeInALeftToRightLanguage)
{
    const struct
    {
        const char *language;
        const char *label;
    } cases[] = {{"en", "IQD"}, {"ku", "د.ع"}, {"ar", "د.ع"}};
    for (const auto &c : cases) {
        ProfessionalCurrencySelector selector(QString::fromLatin1(c.language), QStringLiteral("IQD"), {});
        // The pointer is used on the next line, so a missing segment has to end the test here.
        ASSERT_NE(selector.segment(QStringLiteral("IQD")), nullptr) << c.language;
        EXPECT_EQ(selector.segment(QStringLiteral("IQD"))->text(), QString::fromUtf8(c.label)) << c.language;
    }
}

// The cards and the chooser label the dinar with the profile's symbol, as every other amount of
// the page does (the transaction text beside them).
TEST(CurrencySelectorElement, TheDinarReadsWithTheProfilesSymbolBesideThePagesOtherAmounts)
{
    // A profile whose symbol for the dinar is its Latin code. With it configured, Arabic and
    // Kurdish no longer show the Arabic sign expected in the test above.
    GlobalMoneyProfile iraq;
    iraq.countryCode = QStringLiteral("IQ");
    iraq.baseCurrency = QStringLiteral("IQD");
    iraq.allowedCurrencies = {QStringLiteral("IQD"), QStringLiteral("USD")};
    iraq.symbols = {{QStringLiteral("IQD"), QStringLiteral("IQD")}, {QStringLiteral("USD"), QStringLiteral("$")}};
    iraq.rates = {{QStringLiteral("USD"), 1310.0}};
    GlobalMoneyRuntime::configure(iraq);
    for (const char *language : {"ar", "ku", "en"}) {
        SCOPED_TRACE(language);
        LanguageScope scope(language);
        // The reference is produced by the function that writes the page's other amounts, so the
        // card is compared with what stands beside it and not only with a fixed string.
        const QString page = format::withoutIsolates(format::transactionMoney(13100, QStringLiteral("IQD"), 1));
        ASSERT_EQ(page, QStringLiteral("13,100 IQD"));
        CurrencyAmountCard card(13100, QStringLiteral("IQD"), 1310, 0, QStringLiteral("x"), icons::glyph::wallet, Qt::green);
        EXPECT_EQ(card.amountText(), page);
        ProfessionalCurrencySelector selector(QString::fromLatin1(language), QStringLiteral("IQD"), {});
        ASSERT_NE(selector.segment(QStringLiteral("IQD")), nullptr);
        EXPECT_EQ(selector.segment(QStringLiteral("IQD"))->text(), QStringLiteral("IQD"));
    }
    // The profile belongs to the whole process; left in place it would change the currencies and
    // symbols that later tests expect.
    GlobalMoneyRuntime::resetForTesting();
}

// Under a business profile outside Iraq the chooser and the breakdown offer the profile's
// currencies, as the pages that read the chosen code do.
TEST(CurrencySelectorElement, OffersTheCurrenciesOfTheBusinessProfile)
{
    // A profile without the dinar. Its allowed currencies, in the given order, must replace the
    // dinar and dollar that Kurdish offers when no profile is set.
    GlobalMoneyProfile turkey;
    turkey.countryCode = QStringLiteral("TR");
    turkey.baseCurrency = QStringLiteral("TRY");
    turkey.reportingCurrency = QStringLiteral("USD");
    turkey.allowedCurrencies = {QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR")};
    turkey.rates = {{QStringLiteral("USD"), 32.0}, {QStringLiteral("EUR"), 35.0}};
    GlobalMoneyRuntime::configure(turkey);
    const QStringList profile{QStringLiteral("TRY"), QStringLiteral("USD"), QStringLiteral("EUR")};
    for (const char *language : {"ku", "ar"}) {
        SCOPED_TRACE(language);
        ProfessionalCurrencySelector selector(QString::fromLatin1(language), QStringLiteral("IQD"), {});
        EXPECT_EQ(selector.offeredCodes(), profile);
        // The dinar asked for is not in the profile, so the first of its currencies is
        // highlighted.
        EXPECT_EQ(selector.highlightedCode(), QStringLiteral("TRY"));
        DualCurrencyBreakdown breakdown(3200, QString::fromLatin1(language), 1310, 0);
        ASSERT_EQ(breakdown.cards().size(), 2);
        EXPECT_EQ(breakdown.cards()[0]->currency(), QStringLiteral("TRY"));
    }
    GlobalMoneyRuntime::resetForTesting();
}

// The amount card writes its figure with the profile's decimals and separators.
TEST(CurrencyAmountCardElement, FollowsTheProfilesSeparators)
{
    GlobalMoneyProfile germany;
    germany.countryCode = QStringLiteral("DE");
    germany.baseCurrency = QStringLiteral("EUR");
    germany.allowedCurrencies = {QStringLiteral("EUR"), QStringLiteral("USD")};
    germany.decimalSeparator = QStringLiteral(",");
    germany.groupingSeparator = QStringLiteral(".");
    // One dollar is worth 0.5 euro here, so an amount in euros doubles when shown in dollars.
    germany.rates = {{QStringLiteral("USD"), 0.5}};
    GlobalMoneyRuntime::configure(germany);
    LanguageScope english("en");
    CurrencyAmountCard euros(1234.5, QStringLiteral("EUR"), 1310, 0, QStringLiteral("EUR"), icons::glyph::wallet, Qt::green);
    // Two decimals are written even though the amount has one: 1234.5 becomes 1.234,50.
    EXPECT_EQ(euros.amountText(), QStringLiteral("1.234,50 EUR"));
    // 1234.5 / 0.5 = 2469. The 1310 passed as the dollar rate must not be used; it would give less
    // than one dollar.
    CurrencyAmountCard dollars(1234.5, QStringLiteral("USD"), 1310, 0, QStringLiteral("USD"), icons::glyph::dollar, Qt::blue);
    EXPECT_EQ(dollars.amountText(), QStringLiteral("2.469,00 USD"));
    GlobalMoneyRuntime::resetForTesting();
}

TEST(BrandLogoElement, DecodeSizesNamesAndFallbacks)
{
    // The three results fit three times the logo's size, held between 96 and 768: 60 is raised to
    // 96, 300 stays, and 1,200 is cut to 768.
    EXPECT_EQ(ZeltoBrandLogo::cacheExtent(20), 96);
    EXPECT_EQ(ZeltoBrandLogo::cacheExtent(100), 300);
    EXPECT_EQ(ZeltoBrandLogo::cacheExtent(400), 768);
    // The shop's name is only spaces, so the program's own name is shown instead.
    ZeltoBrandLogo withLogo(100, true, pngUri(), QStringLiteral("  "));
    EXPECT_EQ(withLogo.name(), QStringLiteral("ZELTO Zuzozuva"));
    ASSERT_TRUE(withLogo.usesDataUri());
    // The source is 8 by 8 pixels; the decoded size follows the logo's extent for 100, not the
    // picture.
    EXPECT_EQ(withLogo.image()->decodedSize(), QSize(300, 300));
    EXPECT_EQ(withLogo.accessibleName(), QStringLiteral("ZELTO Zuzozuva Business Management"));
    // Without a comma the URI has no data part, so the logo does not use it. The name's outer
    // spaces are trimmed.
    ZeltoBrandLogo noComma(38, false, QStringLiteral("data:image/png;base64"), QStringLiteral(" Shop "));
    EXPECT_FALSE(noComma.usesDataUri());
    EXPECT_EQ(noComma.accessibleName(), QStringLiteral("Shop"));
}

// The shop's name in capitals follows the language: Turkish keeps the dot of i, the others do not.
TEST(BrandLogoElement, TheNameInCapitalsFollowsALiveLanguageSwitch)
{
    ZeltoI18n::setLanguage(QStringLiteral("tr"));
    ZeltoBrandLogo brand(38, true, {}, QStringLiteral("Yildiz Market"));
    // Finds the label by the part of the name that has no letter i and is therefore the same in
    // both languages. An empty result, when there is no such label, fails the comparison.
    const auto shown = [&brand] {
        for (const QLabel *label : brand.findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("MARKET")))
                return label->text();
        return QString();
    };
    EXPECT_EQ(shown(), QStringLiteral("Y\u0130LD\u0130Z MARKET"));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    announceLanguageChange();
    EXPECT_EQ(shown(), QStringLiteral("YILDIZ MARKET"));
}

// Decoding is the costly step, so decodeCount is followed through a series of updates, each
// changing one thing that should or should not cause it.
TEST(SafeDataUriImageElement, DecodesOnlyWhenTheDataOrLimitChanges)
{
    const QString first = pngUri(8, 8);
    SafeDataUriImage image(first, SafeDataUriImage::Fit::contain, 64, std::nullopt, 100000);
    EXPECT_TRUE(image.hasImage());
    EXPECT_EQ(image.decodeCount(), 1);
    // Fit, width and height all change here, but neither the data nor the byte limit does, so the
    // decoded picture is kept.
    image.update(first, SafeDataUriImage::Fit::cover, 32, 32, 100000);
    EXPECT_EQ(image.decodeCount(), 1);
    image.update(pngUri(4, 4), SafeDataUriImage::Fit::cover, 32, 32, 100000);
    EXPECT_EQ(image.decodeCount(), 2);
    // Only the limit changes. The count still rises, because the data has to be judged again under
    // 10 bytes, and the earlier picture must not remain.
    image.update(pngUri(4, 4), SafeDataUriImage::Fit::cover, 32, 32, 10);
    EXPECT_EQ(image.decodeCount(), 3);
    EXPECT_FALSE(image.hasImage()) << "over the byte limit";

    // Shown in place of the picture when the URI is not accepted; here a GIF type yields no bytes
    // at all.
    auto *fallback = new QWidget;
    SafeDataUriImage gif(QStringLiteral("data:image/gif;base64,R0lGODlh"), SafeDataUriImage::Fit::contain, 32,
                         std::nullopt, 1000, fallback);
    gif.resize(40, 40);
    gif.show();
    EXPECT_FALSE(gif.hasBytes());
    EXPECT_TRUE(fallback->isVisible());
}

TEST(ConfirmDialog, TrueOnlyForTheConfirmButton)
{
    QWidget context;
    context.show();
    // Asks the question and answers it in one call. confirmDialog blocks until the dialog closes,
    // so the answer comes from a timer that fires inside the dialog's own event loop.
    const auto answer = [&](const char *button) {
        auto *poll = new QTimer(&context);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, button] {
            // Null until the dialog has opened; the timer then simply tries again 5 ms later.
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // Stopped before the key or click is sent, so that a further tick cannot press
            // something while the dialog closes.
            poll->stop();
            // The timer is in the middle of its own signal, so it is deleted later and not at
            // once.
            poll->deleteLater();
            if (QString::fromLatin1(button) == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        });
        // Has to run before the next line, which does not return until the dialog has been
        // answered.
        poll->start();
        return common::confirmDialog(&context, QStringLiteral("سڕینەوە"), QStringLiteral("دڵنیایت؟"));
    };
    EXPECT_TRUE(answer("confirm"));
    EXPECT_FALSE(answer("cancel"));
    // Closing with Escape counts as a refusal, the same as the cancel button.
    EXPECT_FALSE(answer("escape"));
}

TEST(ConfirmDialog, GoneContextReturnsFalseWithoutAsking)
{
    auto *doomed = new QWidget;
    // The deletion is queued, so the widget is still alive when confirmDialog is entered and goes
    // away once events are handled.
    QMetaObject::invokeMethod(doomed, [doomed] { delete doomed; }, Qt::QueuedConnection);
    EXPECT_FALSE(common::confirmDialog(doomed, QStringLiteral("a"), QStringLiteral("b")));
    // Nothing may be left open, as no timer is there to answer a dialog.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
