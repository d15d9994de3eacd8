#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class AppState;
class QLabel;
class QWidget;

// Checks on what a page or sheet shows, read the way a shop owner reads it. One line in a
// screenshot test runs all of them on the widget as it is drawn now:
//
//     screenChecks::expectReadable(page, QStringLiteral("customers_ku"));
//
// or builds the page anew in every language (ku, ar, fa, en, tr) and both themes and checks each:
//
//     screenChecks::expectReadableEverywhere(state, QStringLiteral("customers"),
//                                            [&] { return std::make_unique<CustomersScreen>(state); });
//
// Every fault is one GoogleTest failure that names the widget, its text and what is wrong. The
// picture is saved as <build>/screenshots/<name>.png (<name>_<language>_<theme>.png for the
// second form). The checks:
//   legibility  the text of every visible label, button and combo box, measured on the grabbed
//               picture of the window, stands out from its background by at least 4.5:1 (3:1 from
//               18 px, and 3:1 on a disabled button, which must still read as what it would do);
//               a text that draws no pixels at all fails;
//   glyphs      every character of a visible text is in the widget's font or in a bundled
//               fallback face; icon characters (private use area) are in the icon font;
//   language    en and tr: no Arabic-script letter; ku, ar and fa: no Latin word outside the
//               allow-list (currency codes, file formats and codes such as "PDF", "CSV", "SKU",
//               "QR", "VAT", the brand, Options::allowedWords);
//   rtl money   in a text with right-to-left letters, every number and currency code stands
//               inside a Unicode isolate (FSI/LRI/RLI … PDI), and no signed number runs left to
//               right there, which draws its sign between the digits and the words;
//   icons       every icon of a visible, enabled button or tab, and every icon-sized picture on a label,
//               stands out from the widget's own background by at least 3:1 (the contrast of
//               meaningful graphics), measured on the picture of the window against the same
//               picture with the icon left out; an icon that draws nothing that stands out fails;
//   untranslated  (Turkish, when the page is also built in English) no visible text is left the
//               same as on the English page while it holds an English word: codes, numbers, the
//               brand, words Turkish writes alike and Options::allowedWords do not count;
//   geometry    a sheet or dialog (a root that is a dialog window) lies with its whole frame inside
//               the available area of its screen.
// User-entered data is left out by seeding it in the page's language or by naming it in Options
// (Options::enteredTexts: the owner's own words, which stay as typed in every language).
namespace screenChecks {

struct Options
{
    // Latin words allowed in right-to-left languages besides the built-in list: data the test
    // typed in Latin letters, codes the user chose.
    QStringList allowedWords;
    // Texts the user typed (names, notes) that the language check leaves out wherever they stand.
    QStringList enteredTexts;
    // Object names of widgets that no check looks at, together with their children.
    QStringList skippedObjectNames;
    // Size a page is shown at when it is not visible yet (the 1366×900 screen of a small shop).
    QSize size{1366, 900};
    // The checks whose faults fail the test: "legibility", "glyphs", "language", "rtl money",
    // "icons", "untranslated". The faults of a check left out are printed as known faults.
    QStringList enforced{QStringLiteral("legibility"), QStringLiteral("glyphs"), QStringLiteral("language"),
                         QStringLiteral("rtl money"), QStringLiteral("icons"),
                         QStringLiteral("untranslated"), QStringLiteral("geometry")};
};

// The faults of one check, one line each; empty when the widget passes. The widget is shown
// (at Options::size) when it is not visible yet.
QStringList legibilityFaults(QWidget *root, const Options &options = {});
QStringList glyphFaults(QWidget *root, const Options &options = {});
QStringList languageFaults(QWidget *root, const QString &language, const Options &options = {});
QStringList rtlMoneyFaults(QWidget *root, const Options &options = {});
QStringList iconFaults(QWidget *root, const Options &options = {});
// A dialog window whose frame leaves its screen's available area; nothing for any other root.
QStringList geometryFaults(QWidget *root);
// The texts of the Turkish page that stay as they are on the English page (`englishTexts`, the
// texts the same page shows in English) although they hold an English word.
QStringList untranslatedFaults(QWidget *root, const QStringList &englishTexts, const Options &options = {});
// The visible texts of the page, as the checks read them.
QStringList visibleTexts(QWidget *root, const Options &options = {});
// All five checks in the active interface language.
QStringList allFaults(QWidget *root, const Options &options = {});

// Saves the picture and adds one test failure per fault of allFaults() in an enforced check. On a
// Turkish page, given the texts of the same page in English (visibleTexts), the faults of
// untranslatedFaults() as well.
void expectReadable(QWidget *root, const QString &name, const Options &options = {},
                    const QStringList &englishTexts = {});

// Puts a language and theme ("light", "dark") on the application (palette, style sheet, layout
// direction, translation engine) and on the state, as the settings page does.
void useLanguageAndTheme(AppState &state, const QString &language, const QString &theme);

// For each language and both themes: useLanguageAndTheme, build the page, expectReadable. The
// state is back in Kurdish and the light theme afterwards.
void expectReadableEverywhere(AppState &state, const QString &name,
                              const std::function<std::unique_ptr<QWidget>()> &build, const Options &options = {},
                              const QStringList &languages = {"ku", "ar", "fa", "en", "tr"});

// For each language and both themes: useLanguageAndTheme, build the page, show it, run `open` on it
// and, on the sheet or dialog that opens (modal or not), expectReadable; the sheet is then closed.
// A page that opens no dialog is one failure. The state is back in Kurdish and the light theme
// afterwards.
void expectSheetReadableEverywhere(AppState &state, const QString &name,
                                   const std::function<std::unique_ptr<QWidget>()> &build,
                                   const std::function<void(QWidget *page)> &open, const Options &options = {},
                                   const QStringList &languages = {"ku", "ar", "fa", "en", "tr"});

// The pieces the checks are made of, for tests of their own.
double contrastRatio(const QColor &a, const QColor &b);
// Latin words of the text (two letters or more) that are not allowed in a right-to-left language.
QStringList foreignLatinWords(const QString &text, const QStringList &allowedWords = {});

// The first and last columns of a label's picture that hold ink (any colour but its top-left
// pixel's), as the label is drawn now; {width, -1} when nothing is drawn.
std::pair<int, int> inkedColumns(QLabel *label);
// Expects a short line drawn in a wide label to keep its ink to the side it reads from: the right
// two thirds when `fromRight`, else the left two thirds.
void expectInkOnReadingSide(QLabel *label, bool fromRight);
// Whether every digit and currency code of a text with right-to-left letters stands inside an
// isolate; always true for a text without right-to-left letters.
bool numbersIsolated(const QString &text);
// Whether every signed number of a text with right-to-left letters reads sign first: false when a
// "-", "+" or "−" that starts a number stands in an isolate that runs left to right (LRI, or FSI
// whose first strong letter is Latin or that has none), where the sign lands between the digits
// and the right-to-left words ("250- دولار" read from the right).
bool signsOnReadingSide(const QString &text);
// The Latin words of a Turkish text shown as on the English page that Turkish does not write alike.
QStringList englishWords(const QString &text, const QStringList &allowedWords = {});
// The icon characters (private use area) that the bundled icon font lacks.
QList<char32_t> missingIconGlyphs(const QList<char32_t> &codepoints);

} // namespace screenChecks
