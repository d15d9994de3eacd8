/*
 * Finds what a person could not read on a page: faint text and icons, missing glyphs, words of
 * another language, numbers loose in right-to-left text, dialogs that leave the screen.
 * shownTexts() shows the page if needed and collects its texts for the text checks, while the
 * contrast checks also measure a picture of the window. Each fault is a string that begins with
 * its check's name in brackets, and report() goes by that name to fail the test or only print the
 * fault. The two "Everywhere" functions repeat this for each language in the light and the dark
 * theme.
 */
#include "support/screen_checks.h"

#include "state/app_state.h"
#include "core/fonts.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/capped_label.h"
#include "widgets/theme_apply.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace screenChecks {

namespace {

// The Unicode isolates: left-to-right, right-to-left and first-strong, then the mark that closes
// whichever of them was opened last.
constexpr char32_t kLri = 0x2066;
constexpr char32_t kRli = 0x2067;
constexpr char32_t kFsi = 0x2068;
constexpr char32_t kPdi = 0x2069;

// Latin words that foreignLatinWords() lets pass on each page, compared without regard to case.
const QStringList &builtInWords()
{
    static const QStringList words = {
        QStringLiteral("IQD"),   QStringLiteral("USD"),   QStringLiteral("EUR"),     QStringLiteral("TRY"),
        QStringLiteral("TOMAN"), QStringLiteral("IRT"),   QStringLiteral("ZELTO"),   QStringLiteral("Zuzozuva"),
        QStringLiteral("Vizivoro"),
        // File formats and codes every language writes alike.
        QStringLiteral("PDF"),   QStringLiteral("CSV"),   QStringLiteral("JSON"),    QStringLiteral("SKU"),
        QStringLiteral("QR"),    QStringLiteral("VAT"),
    };
    return words;
}

// The codes that numbersIsolated() counts as part of an amount. There the whole run of letters
// must match, case included, so "Usd" is not taken for a code.
const QStringList &currencyCodes()
{
    static const QStringList codes = {QStringLiteral("IQD"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                      QStringLiteral("TRY"), QStringLiteral("TOMAN"), QStringLiteral("IRT")};
    return codes;
}

// Icon fonts keep their glyphs in these ranges, which is how the checks below tell an icon from a
// letter. The second range spans both private-use planes.
bool isPrivateUse(char32_t c)
{
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD);
}

bool isRtlLetter(char32_t c)
{
    const QChar::Script script = QChar::script(c);
    return QChar::isLetter(c)
        && (script == QChar::Script_Arabic || script == QChar::Script_Hebrew || script == QChar::Script_Syriac
            || script == QChar::Script_Thaana);
}

bool hasRtlLetter(const QString &text)
{
    const auto codepoints = text.toUcs4();
    return std::any_of(codepoints.begin(), codepoints.end(), isRtlLetter);
}

// Characters that draw nothing of their own: blanks, controls, format marks, variation selectors.
bool drawsNoGlyph(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200B;
    }
}

// A label may hold HTML, whose tag names would otherwise be read as Latin words on the page.
QString plain(const QString &text)
{
    if (Qt::mightBeRichText(text))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

// One text that a widget shows.
struct Shown
{
    QWidget *widget;
    QString text;
    bool measured; // the widget draws this text itself and its picture can be measured
};

// Looks at the widget and its parents up to and including the root, so naming a container leaves
// out what it holds.
bool skipped(const QWidget *widget, const QWidget *root, const Options &options)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && options.skippedObjectNames.contains(w->objectName()))
            return true;
        if (w == root)
            break;
    }
    return false;
}

void showIfNeeded(QWidget *root, const Options &options)
{
    QApplication::processEvents(); // children added to a shown page appear on the next turn
    if (root->isVisible())
        return;
    // WA_Resized is set once a widget was given a size of its own; such a page keeps it, and
    // others take the size from the options.
    if (!root->testAttribute(Qt::WA_Resized))
        root->resize(options.size);
    root->show();
    QApplication::processEvents();
}

// Collects the texts of the visible widgets, the root included. Only texts that are sure to be on
// the picture as the widget's own drawing are marked as measured; the rest are read for words and
// glyphs alone.
QList<Shown> shownTexts(QWidget *root, const Options &options)
{
    showIfNeeded(root, options);
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QList<Shown> result;
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || skipped(w, root, options))
            continue;
        const auto add = [&](const QString &text, bool measured) {
            const QString shown = plain(text);
            if (!shown.trimmed().isEmpty())
                result.append({w, shown, measured});
        };
        if (auto *label = qobject_cast<QLabel *>(w)) {
            add(label->text(), true);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            add(button->text(), true);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // An editable combo box shows its value in a line edit of its own, which is a child
            // widget and gets its own turn in this loop.
            if (combo->isEditable())
                continue;
            add(combo->currentText(), true);
            for (int i = 0; i < combo->count(); ++i) {
                // The entries that are not chosen appear only when the list is open, so they are
                // read but not measured.
                if (i != combo->currentIndex())
                    add(combo->itemText(i), false);
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // A placeholder shows only while the field is empty. What stands typed in a field is
            // not collected.
            if (edit->text().isEmpty())
                add(edit->placeholderText(), false);
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), false);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            add(group->title(), false);
        }
    }
    return result;
}

// Names the widget so that it can be found again, for example QLabel#total in #cartPanel "Total".
// The nearest parent with an object name is given, and a text over 60 characters is cut to 57 and
// three dots.
QString describe(const QWidget *widget, const QString &text)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            name += QStringLiteral(" in #") + w->objectName();
            break;
        }
    }
    QString shown = text.simplified();
    if (shown.size() > 60)
        shown = shown.left(57) + QStringLiteral("...");
    return name + QStringLiteral(" \"") + shown + QLatin1Char('"');
}

double luminance(QRgb rgb)
{
    return ZeltoColors::relativeLuminance(QColor(rgb));
}

// The contrast formula of the WCAG, in either order of its arguments: white on black gives (1 +
// 0.05) / (0 + 0.05) = 21, equal colours give 1.
double ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct Measure
{
    // Stays false when too few pixels stand apart from the background; contrast and ink then hold
    // no result.
    bool drawn = false;
    double contrast = 0;
    QRgb ink = 0;
    QRgb background = 0;
};

// The background is the most frequent colour of the picture; ink is every pixel that stands
// apart from it, and the text's contrast is that of its strongest pixels (the core of the
// strokes: small text is mostly anti-aliased edge).
Measure measure(const QImage &picture)
{
    Measure result;
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        // The top byte of an RGB32 pixel is no colour, so it is set to one value before counting,
        // or one colour could be counted as two.
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    int best = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > best) {
            best = it.value();
            result.background = it.key();
        }
    }
    const double backgroundLuminance = luminance(result.background);
    QList<std::pair<double, QRgb>> ink;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const double r = ratio(luminance(it.key()), backgroundLuminance);
        // Shades closer than 1.3:1 to the background count as background. A text that is fainter
        // than this throughout is therefore reported as not drawn rather than as low in contrast.
        if (r >= 1.3) {
            // A colour goes in once per pixel, so that a position in the sorted list below counts
            // pixels and not colours.
            for (int i = 0; i < it.value(); ++i)
                ink.append({r, it.key()});
        }
    }
    // Fewer than four pixels are a speck, not a text.
    if (ink.size() < 4)
        return result;
    std::sort(ink.begin(), ink.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // Steps past the strongest two percent, so a few stray pixels do not decide: of 500 ink pixels
    // the one at index 10 is taken, of fewer than 50 the strongest.
    const auto &core = ink.at(std::min<qsizetype>(ink.size() - 1, ink.size() / 50));
    result.drawn = true;
    result.contrast = core.first;
    result.ink = core.second;
    return result;
}

// Tells whether the family itself has a glyph for the character. Answers are kept for the whole
// run, so a family registered after it was first asked about still counts as absent: fonts have to
// be registered before.
bool familyHas(const QString &family, char32_t c)
{
    static QHash<QString, bool> present;
    static QHash<std::pair<QString, uint>, bool> cache;
    const auto key = std::make_pair(family, uint(c));
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it.value();
    QFont font(family);
    // Without this Qt would borrow the glyph from another font, and a family would seem to have
    // what it lacks.
    font.setStyleStrategy(QFont::NoFontMerging);
    // Qt answers a request for an unknown family with a substitute. Only when the matched name
    // equals the one asked for is the family really there.
    auto known = present.constFind(family);
    if (known == present.constEnd())
        known = present.insert(family, QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0);
    const bool has = known.value() && QFontMetrics(font).inFontUcs4(c);
    cache.insert(key, has);
    return has;
}

// The families the widget asks for, in its own order, and the one Qt matched in the end, which may
// be none of those asked for.
QStringList candidateFamilies(const QWidget *widget)
{
    QStringList families = widget->font().families();
    if (families.isEmpty())
        families.append(widget->font().family());
    const QString matched = QFontInfo(widget->font()).family();
    if (!families.contains(matched))
        families.append(matched);
    return families;
}

// Registration comes before the names are resolved, and both happen once per run.
const QStringList &bundledTextFaces()
{
    static const QStringList faces = [] {
        fonts::registerBundledFonts();
        return fonts::resolvedFamilies(QStringLiteral("CabinetGrotesk"));
    }();
    return faces;
}

// Pads to at least four digits: 0x41 becomes U+0041, while a longer code such as U+1F600 stays as
// it is.
QString hex(char32_t c)
{
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    return ratio(ZeltoColors::relativeLuminance(a), ZeltoColors::relativeLuminance(b));
}

// Works on pieces between blanks and drops a whole piece that is a code or an address before it
// looks for words. "INV" by itself is thus reported unless allowed, and "INV-0007" is not. Single
// letters pass, and a word that occurs twice is listed twice.
QStringList foreignLatinWords(const QString &text, const QStringList &allowedWords)
{
    static const QRegularExpression token(QStringLiteral("\\S+"));
    static const QRegularExpression latinWord(QStringLiteral("\\p{Latin}{2,}"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression digitPattern(QStringLiteral("^[xX]+$"));
    // A web address (with or without a path), an e-mail address or a social handle is written in
    // Latin letters in every language ("www.example.com", "https://cloud.example.com",
    // "facebook.com/page", "aram@nova.iq",
    // "@zelto").
    static const QRegularExpression address(QStringLiteral(
        "^(?:https?://)?(?:[A-Za-z0-9_.+-]+@)?[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)*\\.[A-Za-z]{2,}(?:/[A-Za-z0-9_.~%/-]*)?$"
        "|^@[A-Za-z0-9_.]+$"));
    QStringList foreign;
    auto tokens = token.globalMatch(text);
    while (tokens.hasNext()) {
        const QString piece = tokens.next().captured();
        if (piece.contains(digit) || piece.contains(digitPattern))
            continue; // a code such as "INV-0007" or "A4", or a digit pattern such as "xxx"
        if (piece.contains(address))
            continue;
        // One piece can hold several words: "Offline-first" gives "Offline" and "first", and each
        // must be allowed by itself.
        auto words = latinWord.globalMatch(piece);
        while (words.hasNext()) {
            const QString word = words.next().captured();
            const auto same = [&](const QString &allowed) { return allowed.compare(word, Qt::CaseInsensitive) == 0; };
            if (std::none_of(builtInWords().begin(), builtInWords().end(), same)
                && std::none_of(allowedWords.begin(), allowedWords.end(), same))
                foreign.append(word);
        }
    }
    return foreign;
}

// In a text with right-to-left letters, digits, the dollar sign and currency codes must stand
// inside an isolate, or the display order can tear an amount apart. An amount such as "500 IQD"
// straight after Kurdish words fails at the 5; enclosed between LRI and PDI it passes. Texts
// without such letters pass unread.
bool numbersIsolated(const QString &text)
{
    if (!hasRtlLetter(text))
        return true;
    const auto codepoints = text.toUcs4();
    int depth = 0;
    QString latinRun;
    // Judges the run of Latin letters that has just ended and starts a new one. It has to be
    // called before the depth changes, because the run belongs to the depth it was written at.
    const auto codeOutside = [&] {
        const bool bad = depth == 0 && currencyCodes().contains(latinRun);
        latinRun.clear();
        return bad;
    };
    for (char32_t c : codepoints) {
        if (c == kLri || c == kRli || c == kFsi) {
            if (codeOutside())
                return false;
            ++depth;
            continue;
        }
        if (c == kPdi) {
            if (codeOutside())
                return false;
            // A closing mark without an opening one is ignored; a negative depth would make later
            // text look as if it were isolated.
            depth = std::max(0, depth - 1);
            continue;
        }
        if (c < 0x80 && QChar::isLetter(c)) {
            latinRun.append(QChar(c));
            continue;
        }
        if (codeOutside())
            return false;
        // isDigit() knows the Arabic and Persian digits as well as 0 to 9.
        if (depth == 0 && (QChar::isDigit(c) || c == U'$'))
            return false;
    }
    // A code at the very end has no character after it to end its run, so it is judged here.
    return !codeOutside();
}

// Fails when a signed number starts inside an isolate that runs left to right within right-to-left
// text. "-5" between LRI and PDI fails, the same between RLI and PDI passes. A sign outside
// isolates is not judged here.
bool signsOnReadingSide(const QString &text)
{
    if (!hasRtlLetter(text))
        return true;
    const auto codepoints = text.toUcs4();
    const auto opens = [](char32_t c) { return c == kLri || c == kRli || c == kFsi; };
    const auto isSign = [](char32_t c) { return c == U'-' || c == U'+' || c == 0x2212; };
    // The direction an isolate opened at `at` runs in: FSI takes its first strong letter,
    // skipping nested isolates, and runs left to right without one.
    const auto leftToRight = [&](qsizetype at) {
        // LRI and RLI state their direction. For FSI it is looked up: "-5 IQD" runs left to right
        // because of the I, "-5 دینار" right to left because of the د; signs and digits have no
        // strong direction and decide nothing.
        if (codepoints.at(at) != kFsi)
            return codepoints.at(at) == kLri;
        int depth = 0;
        for (qsizetype i = at + 1; i < codepoints.size(); ++i) {
            const char32_t c = codepoints.at(i);
            if (opens(c)) {
                ++depth;
            } else if (c == kPdi) {
                // At depth 0 this mark closes the isolate being looked at, so the search ends;
                // deeper down it only steps out of a nested one.
                if (depth-- == 0)
                    break;
            } else if (depth == 0) {
                const QChar::Direction d = QChar::direction(c);
                if (d == QChar::DirL)
                    return true;
                if (d == QChar::DirR || d == QChar::DirAL)
                    return false;
            }
        }
        return true;
    };
    QList<bool> levels; // whether each open isolate runs left to right, innermost last
    char32_t previous = 0;
    for (qsizetype i = 0; i < codepoints.size(); ++i) {
        const char32_t c = codepoints.at(i);
        if (opens(c)) {
            levels.append(leftToRight(i));
            // An isolate starts afresh: a sign right after its opening mark counts as leading,
            // whatever stood before the mark.
            previous = 0;
            continue;
        }
        if (c == kPdi) {
            if (!levels.isEmpty())
                levels.removeLast();
            previous = 0;
            continue;
        }
        // A sign counts only right before a digit and not after a letter or digit, so the hyphens
        // in "2026-03-14" and "INV-7" are none.
        const bool startsNumber = isSign(c) && i + 1 < codepoints.size() && QChar::isDigit(codepoints.at(i + 1))
            && !QChar::isLetterOrNumber(previous);
        // The innermost open isolate decides, as it sets the direction in which the sign is drawn.
        if (startsNumber && !levels.isEmpty() && levels.last())
            return false;
        previous = c;
    }
    return true;
}

// Turkish is written in Latin letters too, so this alone cannot tell the two languages apart.
// untranslatedFaults() passes in only texts that also stand on the English page.
QStringList englishWords(const QString &text, const QStringList &allowedWords)
{
    // Words a Turkish page writes as the English one does: product and platform names and their
    // short forms, codes, the language names shown in their own spelling, "PRO" and "NET", and the
    // units Turkish spells as English does.
    static const QStringList alike = {
        QStringLiteral("POS"),      QStringLiteral("PIN"),      QStringLiteral("SQLite"),   QStringLiteral("WhatsApp"),
        QStringLiteral("Facebook"), QStringLiteral("Instagram"), QStringLiteral("TikTok"),  QStringLiteral("Drive"),
        QStringLiteral("FIB"),      QStringLiteral("FastPay"),  QStringLiteral("Qi"),       QStringLiteral("Card"),
        QStringLiteral("ID"),       QStringLiteral("KU"),       QStringLiteral("AR"),       QStringLiteral("FA"),
        QStringLiteral("EN"),       QStringLiteral("TR"),       QStringLiteral("English"),  QStringLiteral("Logo"),
        QStringLiteral("AES"),      QStringLiteral("PRO"),      QStringLiteral("NET"),      QStringLiteral("FB"),
        QStringLiteral("IG"),       QStringLiteral("Gram"),     QStringLiteral("Kilogram"), QStringLiteral("Litre"),
        QStringLiteral("Metre"),    QStringLiteral("Set"),
    };
    return foreignLatinWords(text, allowedWords + alike);
}

QList<char32_t> missingIconGlyphs(const QList<char32_t> &codepoints)
{
    fonts::registerBundledFonts();
    QList<char32_t> missing;
    for (char32_t c : codepoints) {
        if (!familyHas(fonts::iconFamily(), c))
            missing.append(c);
    }
    return missing;
}

namespace {
// Declared ahead for legibilityFaults(); the definition stands with the icon check further down.
QIcon blankLike(const QIcon &kept, const QSize &size, qreal pixelRatio, QIcon::State state);
} // namespace

// Takes one picture of the whole window and measures each text in its own part of it, so that a
// text is judged on the background its parents really draw behind it.
QStringList legibilityFaults(QWidget *root, const Options &options)
{
    const QList<Shown> texts = shownTexts(root, options);
    QWidget *top = root->window();
    // A button's text is measured without its icon, whose strokes would stand in for the letters.
    QList<std::pair<QAbstractButton *, QIcon>> withIcons;
    for (const Shown &item : texts) {
        auto *button = qobject_cast<QAbstractButton *>(item.widget);
        if (item.measured && button && !button->icon().isNull() && !button->iconSize().isEmpty()) {
            withIcons.append({button, button->icon()});
            button->setIcon(blankLike(button->icon(), button->iconSize(), button->devicePixelRatioF(),
                                      button->isChecked() ? QIcon::On : QIcon::Off));
        }
    }
    // measure() reads the lines as 32-bit pixels, so the picture must be in this format.
    const QImage shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The icons go back as soon as the picture is taken, so the page leaves this check as it came.
    for (const auto &[button, icon] : std::as_const(withIcons))
        button->setIcon(icon);
    // Widgets are placed in logical units and the picture is made of device pixels: at a ratio of
    // 2, a label 100 wide covers 200 pixels.
    const qreal scale = shot.devicePixelRatio();
    QStringList faults;
    for (const Shown &item : texts) {
        if (!item.measured)
            continue;
        QWidget *w = item.widget;
        // A button of 100 x 32 is measured on its inner 84 x 20: 8 off each side and 6 off top and
        // bottom. Small ones lose at most a quarter on each side.
        QRect area = w->rect();
        if (auto *label = qobject_cast<QLabel *>(w))
            area = label->contentsRect();
        else // the rounded corners of a button show what lies behind it
            area = area.adjusted(std::min(8, area.width() / 4), std::min(6, area.height() / 4),
                                 -std::min(8, area.width() / 4), -std::min(6, area.height() / 4));
        const QRect seen = w->visibleRegion().boundingRect().intersected(area);
        // A line cut by the edge of its scroll area shows the thin ends of its strokes, not their
        // core: only whole lines are measured.
        if (seen.width() < 4 || seen.height() < std::min(area.height(), w->fontMetrics().height()))
            continue;
        const QPoint origin = w->mapTo(top, seen.topLeft());
        const QRect pixels = QRect(QPoint(qRound(origin.x() * scale), qRound(origin.y() * scale)),
                                   QSize(qRound(seen.width() * scale), qRound(seen.height() * scale)))
                                 .intersected(shot.rect());
        if (pixels.isEmpty())
            continue;
        const Measure m = measure(shot.copy(pixels));
        if (!m.drawn) {
            // Missing ink is a fault only where the whole area was seen; on a partly covered
            // widget the text may lie in the covered part.
            if (seen == area)
                faults.append(QStringLiteral("[legibility] ") + describe(w, item.text) + QStringLiteral(": the text draws no pixels")
                              + (w->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
            continue;
        }
        // A disabled button still says what it would do: it is read at the 3:1 of large text.
        // Other inactive controls are not held to text contrast.
        const bool disabled = !w->isEnabled();
        if (disabled && !qobject_cast<QAbstractButton *>(w))
            continue;
        const auto codepoints = item.text.toUcs4();
        // A text made up only of private-use characters is an icon drawn from a font, held to the
        // lower contrast of graphics.
        const bool iconOnly = std::all_of(codepoints.begin(), codepoints.end(),
                                          [](char32_t c) { return isPrivateUse(c) || drawsNoGlyph(c); });
        const bool large = QFontInfo(w->font()).pixelSize() >= 18;
        // The WCAG limits: 3:1 for large text and graphics, 4.5:1 for other text. Large means here
        // a font matched at 18 pixels or more.
        const double needed = iconOnly || large || disabled ? 3.0 : 4.5;
        // The small margin lets a contrast of exactly 4.5 pass in spite of rounding.
        if (m.contrast + 1e-9 < needed) {
            faults.append(QStringLiteral("[legibility] %1: contrast %2:1 (needs %3:1%4), ink %5 on %6")
                              .arg(describe(w, item.text))
                              .arg(m.contrast, 0, 'f', 2)
                              .arg(needed, 0, 'f', 1)
                              .arg(disabled ? QStringLiteral(", disabled") : QString())
                              .arg(QColor(m.ink).name(), QColor(m.background).name()));
        }
    }
    return faults;
}

// Letters may come from the widget's own families or from the bundled text faces, icons only from
// the widget's own, since a text face has no say in what a private-use code looks like. A glyph
// that only some other installed font has is still reported, once per text.
QStringList glyphFaults(QWidget *root, const Options &options)
{
    QStringList faults;
    for (const Shown &item : shownTexts(root, options)) {
        const QStringList own = candidateFamilies(item.widget);
        QStringList missing;
        for (char32_t c : item.text.toUcs4()) {
            if (drawsNoGlyph(c))
                continue;
            const auto has = [c](const QString &family) { return familyHas(family, c); };
            const bool found = std::any_of(own.begin(), own.end(), has)
                || (!isPrivateUse(c) && std::any_of(bundledTextFaces().begin(), bundledTextFaces().end(), has));
            if (!found && !missing.contains(hex(c)))
                missing.append(hex(c));
        }
        if (!missing.isEmpty())
            faults.append(QStringLiteral("[glyphs] %1: no glyph for %2 in %3")
                              .arg(describe(item.widget, item.text), missing.join(QLatin1Char(' ')),
                                   own.join(QLatin1String(", "))));
    }
    return faults;
}

// The Latin words that the program's own texts in a right-to-left language carry as they are
// written ("Ledger", "COGS", "BUSINESS" in Kurdish), read from that language's catalogue column.
static const QStringList &catalogueLatinWords(const QString &code)
{
    // The catalogue is read once per language. The returned list lives in this hash, so a caller
    // uses it before asking for another language, as languageFaults() does.
    static QHash<QString, QStringList> byLanguage;
    const auto found = byLanguage.constFind(code);
    if (found != byLanguage.constEnd())
        return *found;
    // The position of the language in a catalogue row. Other languages get -1 and with it an empty
    // list.
    const int column = code == QLatin1String("ku") ? 1 : code == QLatin1String("ar") ? 2 : code == QLatin1String("fa") ? 3 : -1;
    static const QRegularExpression latinWord(QStringLiteral("\\p{Latin}{2,}"));
    QSet<QString> words;
    if (column > 0) {
        for (const QStringList &row : ZeltoCatalogs::readTableRows(QStringLiteral("catalog"))) {
            // A row too short to reach this column has no text in this language.
            if (row.size() <= column)
                continue;
            auto matches = latinWord.globalMatch(row.at(column));
            while (matches.hasNext())
                words.insert(matches.next().captured());
        }
    }
    return *byLanguage.insert(code, QStringList(words.begin(), words.end()));
}

// Looks for the wrong script: Latin words in a right-to-left language, Arabic letters or digits in
// the others. Between two languages of the same script it sees no difference; for Turkish,
// untranslatedFaults() fills that gap.
QStringList languageFaults(QWidget *root, const QString &language, const Options &options)
{
    const QString code = ZeltoI18n::normalizeLanguage(language);
    const bool rtl = ZeltoI18n::isRtlLanguage(code);
    const QStringList allowed = options.allowedWords + catalogueLatinWords(code);
    QStringList faults;
    // A copy, because the text is rewritten below before it is judged.
    for (Shown item : shownTexts(root, options)) {
        // A label that cuts its text to its lines is read as the text it was given: a cut word is no word.
        if (auto *capped = qobject_cast<CappedLabel *>(item.widget); capped && capped->text() != capped->fullText())
            item.text = capped->fullText();
        // The owner's own words are blanked out, not cut out: joined up, the words to either side
        // could form a new one.
        for (const QString &entered : options.enteredTexts)
            item.text.replace(entered, QStringLiteral(" "));
        // A label cut to its line with the whole text on hover is read whole: a cut word is no word.
        if (auto *label = qobject_cast<QLabel *>(item.widget);
            label && item.text.endsWith(QChar(0x2026)) && !label->toolTip().isEmpty())
            item.text = label->toolTip();
        if (rtl) {
            const QStringList foreign = foreignLatinWords(item.text, allowed);
            if (!foreign.isEmpty())
                faults.append(QStringLiteral("[language %1] %2: Latin words %3")
                                  .arg(code, describe(item.widget, item.text), foreign.join(QLatin1String(", "))));
        } else {
            const auto codepoints = item.text.toUcs4();
            const bool arabic = std::any_of(codepoints.begin(), codepoints.end(), [](char32_t c) {
                return QChar::script(c) == QChar::Script_Arabic && (QChar::isLetter(c) || QChar::isDigit(c));
            });
            if (arabic)
                faults.append(QStringLiteral("[language %1] %2: Arabic-script text").arg(code, describe(item.widget, item.text)));
        }
    }
    return faults;
}

// Both rules are tried on each text, so one text can give two faults. Pages without right-to-left
// letters give none.
QStringList rtlMoneyFaults(QWidget *root, const Options &options)
{
    QStringList faults;
    for (const Shown &item : shownTexts(root, options)) {
        if (!numbersIsolated(item.text))
            faults.append(QStringLiteral("[rtl money] %1: a number or currency code outside an isolate")
                              .arg(describe(item.widget, item.text)));
        if (!signsOnReadingSide(item.text))
            faults.append(QStringLiteral("[rtl money] %1: the sign of a number in a left-to-right run, drawn between its digits and the words")
                              .arg(describe(item.widget, item.text)));
    }
    return faults;
}

namespace {

// An icon that draws nothing and takes the room of the one shown, so that the widget lays out its
// text as before.
QIcon blankLike(const QIcon &kept, const QSize &size, qreal pixelRatio, QIcon::State state)
{
    // The pixmap can come out smaller than the size asked for, so the blank copies the real size.
    // With the pixel ratio copied too, 48 pixels at a ratio of 2 still take up 24 units.
    const QPixmap shown = kept.pixmap(size, pixelRatio, QIcon::Normal, state);
    QPixmap blank(shown.size());
    blank.fill(Qt::transparent);
    blank.setDevicePixelRatio(shown.devicePixelRatio());
    QIcon icon;
    // The same blank goes in for the checked and unchecked state, so a chosen or hovered widget
    // shows no trace of its icon.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
        icon.addPixmap(blank, mode, QIcon::Off);
        icon.addPixmap(blank, mode, QIcon::On);
    }
    return icon;
}

// A button with only an icon has no text to name it in a report, so its tip and then its
// accessible name stand in.
QString buttonName(const QAbstractButton *button)
{
    if (!button->text().trimmed().isEmpty())
        return plain(button->text());
    if (!button->toolTip().trimmed().isEmpty())
        return plain(button->toolTip());
    return button->accessibleName();
}

} // namespace

// Photographs the window with its icons and again without them, and compares the two. Nothing else
// may change in between: if the blanks took less room, the text would move and its pixels would be
// counted as the icon's. Disabled controls and labels with pictures over 64 units are left out.
QStringList iconFaults(QWidget *root, const Options &options)
{
    showIfNeeded(root, options);
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    // A widget that draws an icon, and how to leave the icon out and put it back.
    struct Drawn
    {
        QWidget *widget;
        QString name;
        std::function<void()> leaveOut;
        std::function<void()> putBack;
        QRect area = {}; // where the icon's owner lies in the widget (a tab); the whole widget when empty
    };
    QList<Drawn> drawn;
    for (QWidget *w : std::as_const(widgets)) {
        // A disabled control draws its icon greyed by the style, as its text: not held to contrast.
        if (!w->isVisible() || !w->isEnabled() || skipped(w, root, options))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->icon().isNull() || button->iconSize().isEmpty())
                continue;
            const QIcon kept = button->icon();
            const QIcon blank = blankLike(kept, button->iconSize(), button->devicePixelRatioF(),
                                          button->isChecked() ? QIcon::On : QIcon::Off);
            // The lambdas hold the icons by value, so the original survives until putBack() even
            // though the button has let go of it.
            drawn.append({button, buttonName(button), [button, blank] { button->setIcon(blank); },
                          [button, kept] { button->setIcon(kept); }});
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            // Each tab's icon on what the tab draws under it, the chosen tab in its own state.
            for (int i = 0; i < tabs->count(); ++i) {
                const QIcon kept = tabs->tabIcon(i);
                if (kept.isNull() || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || tabs->iconSize().isEmpty())
                    continue;
                const QIcon blank = blankLike(kept, tabs->iconSize(), tabs->devicePixelRatioF(),
                                              i == tabs->currentIndex() ? QIcon::On : QIcon::Off);
                // The tab bar is one widget for several icons, so the area keeps each comparison
                // to its own tab.
                drawn.append({tabs, plain(tabs->tabText(i)), [tabs, i, blank] { tabs->setTabIcon(i, blank); },
                              [tabs, i, kept] { tabs->setTabIcon(i, kept); }, tabs->tabRect(i)});
            }
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            const QPixmap kept = label->pixmap();
            if (kept.isNull() || kept.width() > 64 || kept.height() > 64)
                continue; // no pixmap, or a picture rather than an icon (a logo, a photo)
            QPixmap blank(kept.size());
            blank.fill(Qt::transparent);
            blank.setDevicePixelRatio(kept.devicePixelRatio());
            const QString name = !label->toolTip().isEmpty() ? label->toolTip() : label->accessibleName();
            drawn.append({label, name, [label, blank] { label->setPixmap(blank); }, [label, kept] { label->setPixmap(kept); }});
        }
    }
    if (drawn.isEmpty())
        return {};

    // The icon's pixels are those that change when it is left out; what lies under them then is
    // the widget's own background there.
    QWidget *top = root->window();
    const QImage shown = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // All icons are left out together, so two pictures are enough however many icons the page has.
    for (const Drawn &item : std::as_const(drawn))
        item.leaveOut();
    const QImage bare = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const Drawn &item : std::as_const(drawn))
        item.putBack();

    const qreal scale = shown.devicePixelRatio();
    QStringList faults;
    for (const Drawn &item : std::as_const(drawn)) {
        QWidget *button = item.widget;
        const QRect area = item.area.isEmpty() ? button->rect() : item.area;
        // A tab can be scrolled partly out of its bar, so its area is cut to the widget as well as
        // to what is visible.
        const QRect seen = button->visibleRegion().boundingRect().intersected(area).intersected(button->rect());
        if (seen.width() < 4 || seen.height() < 4)
            continue;
        const QPoint origin = button->mapTo(top, seen.topLeft());
        const QRect pixels = QRect(QPoint(qRound(origin.x() * scale), qRound(origin.y() * scale)),
                                   QSize(qRound(seen.width() * scale), qRound(seen.height() * scale)))
                                 .intersected(shown.rect())
                                 .intersected(bare.rect());
        struct Pixel
        {
            double contrast;
            QRgb icon;
            QRgb background;
        };
        QList<Pixel> icon;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto *with = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            const auto *without = reinterpret_cast<const QRgb *>(bare.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                // Only pixels that differ belong to the icon, and the picture without it gives the
                // exact colour behind each of them, which also holds on a gradient.
                if (with[x] != without[x])
                    icon.append({ratio(luminance(with[x]), luminance(without[x])), with[x], without[x]});
            }
        }
        const QString name = describe(button, item.name);
        if (icon.size() < 4) {
            // An icon in the colour of its background changes next to nothing. That is a fault
            // only when the whole area could be seen.
            if (seen == area)
                faults.append(QStringLiteral("[icons] icon not visible: %1: the icon draws no pixels of its own").arg(name));
            continue;
        }
        // As with text, the strongest pixels (the core of the strokes) carry the icon.
        std::sort(icon.begin(), icon.end(), [](const Pixel &a, const Pixel &b) { return a.contrast > b.contrast; });
        // The same two percent step as in measure(): of 400 icon pixels the one at index 8 is
        // taken.
        const Pixel &core = icon.at(std::min<qsizetype>(icon.size() - 1, icon.size() / 50));
        if (core.contrast + 1e-9 < 3.0) {
            faults.append(QStringLiteral("[icons] icon not visible: %1: contrast %2:1 (needs 3:1), icon %3 on %4")
                              .arg(name)
                              .arg(core.contrast, 0, 'f', 2)
                              .arg(QColor(core.icon).name(), QColor(core.background).name()));
        }
    }
    return faults;
}

// Gives the texts just as untranslatedFaults() will compare them, so a list taken from the English
// page can be passed on to the Turkish one.
QStringList visibleTexts(QWidget *root, const Options &options)
{
    QStringList texts;
    for (const Shown &item : shownTexts(root, options))
        texts.append(item.text);
    return texts;
}

QStringList untranslatedFaults(QWidget *root, const QStringList &englishTexts, const Options &options)
{
    QStringList faults;
    for (const Shown &item : shownTexts(root, options)) {
        // Only a text equal as a whole counts; one English word within a Turkish sentence is not
        // noticed here.
        if (!englishTexts.contains(item.text))
            continue;
        // Equal texts are right when they hold nothing but words both languages share, such as
        // "PDF".
        const QStringList words = englishWords(item.text, options.allowedWords);
        if (!words.isEmpty())
            faults.append(QStringLiteral("[untranslated tr] %1: as on the English page (%2)")
                              .arg(describe(item.widget, item.text), words.join(QLatin1String(", "))));
    }
    return faults;
}

// Concerns dialogs that are windows of their own; a page or an embedded sheet gives no fault. The
// frame with its title bar must lie wholly within the screen's available area, which leaves out
// task bars and docks.
QStringList geometryFaults(QWidget *root)
{
    if (!root->isWindow() || !qobject_cast<QDialog *>(root) || !root->screen())
        return {};
    const QRect frame = root->frameGeometry();
    const QRect available = root->screen()->availableGeometry();
    if (available.contains(frame))
        return {};
    const auto text = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return {QStringLiteral("[geometry] %1: frame %2 leaves the available area %3")
                .arg(root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className()) : root->objectName(),
                     text(frame), text(available))};
}

// The legibility check comes first and shows the page, so the geometry check after it sees the
// frame of a shown window. The comparison with the English page is not part of this, as it needs
// that page's texts.
QStringList allFaults(QWidget *root, const Options &options)
{
    QStringList faults = legibilityFaults(root, options);
    faults += geometryFaults(root);
    faults += glyphFaults(root, options);
    faults += languageFaults(root, ZeltoI18n::language(), options);
    faults += rtlMoneyFaults(root, options);
    faults += iconFaults(root, options);
    return faults;
}

namespace {

void report(const QString &name, const QStringList &faults, const Options &options)
{
    for (const QString &fault : faults) {
        // The first word in the brackets names the check: "[language ku]" gives "language", "[rtl
        // money]" gives "rtl".
        const QString check = fault.mid(1, fault.indexOf(QLatin1Char(']')) - 1).section(QLatin1Char(' '), 0, 0);
        // Because only "rtl" is left of "rtl money", an options list that gives the full name is
        // matched separately.
        const bool enforced = std::any_of(options.enforced.begin(), options.enforced.end(), [&](const QString &name) {
            return name == check || (name == QLatin1String("rtl money") && check == QLatin1String("rtl"));
        });
        if (enforced)
            ADD_FAILURE() << name.toStdString() << ": " << fault.toStdString();
        else
            std::cout << "known fault, " << name.toStdString() << ": " << fault.toStdString() << '\n';
    }
}

} // namespace

void expectReadable(QWidget *root, const QString &name, const Options &options, const QStringList &englishTexts)
{
    // The page is shown and its picture saved before the checks run, so that there is a screenshot
    // to look at when one of them fails.
    showIfNeeded(root, options);
    const QString dir = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    root->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    report(name, allFaults(root, options), options);
    if (ZeltoI18n::language() == QLatin1String("tr") && !englishTexts.isEmpty())
        report(name, untranslatedFaults(root, englishTexts, options), options);
}

// Sets the choice in the state first and then applies the same language and theme to the running
// application, so the two agree before a page is built.
void useLanguageAndTheme(AppState &state, const QString &language, const QString &theme)
{
    state.setAppLanguage(language);
    state.setAppThemeMode(theme);
    applyInterfaceLanguage(language, theme);
}

void expectReadableEverywhere(AppState &state, const QString &name,
                              const std::function<std::unique_ptr<QWidget>()> &build, const Options &options,
                              const QStringList &languages)
{
    // The style sheet, palette, font and direction belong to the whole application and are changed
    // by each round, so they are kept here and put back for the tests that follow.
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    const Qt::LayoutDirection direction = QApplication::layoutDirection();
    const QString language = state.appLanguage;
    const QString theme = state.themeMode;
    // Filled by the "en" rounds, so English has to stand before Turkish in the languages;
    // otherwise the list is still empty and the comparison is skipped.
    QStringList english; // the texts of the English page, for the Turkish one
    for (const QString &code : languages) {
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            useLanguageAndTheme(state, code, mode);
            // Built anew after the switch, so the page is seen as it opens in this language and
            // theme, not as it follows a change.
            std::unique_ptr<QWidget> page = build();
            const QString shot = name + QLatin1Char('_') + code + QLatin1Char('_') + mode;
            expectReadable(page.get(), shot, options, english);
            if (code == QLatin1String("en"))
                english += visibleTexts(page.get(), options);
        }
    }
    state.setAppLanguage(language);
    state.setAppThemeMode(theme);
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
    QApplication::setLayoutDirection(direction);
    QApplication::processEvents();
}

namespace {

// The dialog a page opened, modal or not: the active modal widget, else a visible dialog window
// that was not there before.
QDialog *openedDialog(const QList<QPointer<QWidget>> &before)
{
    if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        return modal;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(window);
        // The list holds guarded pointers: one whose window was deleted reads null, so a new
        // dialog that got the same address is not mistaken for the old one.
        if (dialog && dialog->isVisible()
            && std::none_of(before.begin(), before.end(), [dialog](const QPointer<QWidget> &w) { return w == dialog; }))
            return dialog;
    }
    return nullptr;
}

} // namespace

// Opens a sheet from its page in each language and theme, checks it and closes it. The check is
// put on a timer before open() is called, because a modal sheet keeps open() from returning until
// it is closed, and the timer still fires in the sheet's own event loop.
void expectSheetReadableEverywhere(AppState &state, const QString &name,
                                   const std::function<std::unique_ptr<QWidget>()> &build,
                                   const std::function<void(QWidget *page)> &open, const Options &options,
                                   const QStringList &languages)
{
    const QString language = state.appLanguage;
    const QString theme = state.themeMode;
    QStringList english;
    for (const QString &code : languages) {
        for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark")}) {
            useLanguageAndTheme(state, code, mode);
            std::unique_ptr<QWidget> page = build();
            showIfNeeded(page.get(), options);
            // The windows that are there before the sheet opens, the page among them;
            // openedDialog() looks for a dialog that is not in this list.
            QList<QPointer<QWidget>> before;
            for (QWidget *window : QApplication::topLevelWidgets())
                before.append(window);
            const QString shot = name + QLatin1Char('_') + code + QLatin1Char('_') + mode;
            bool checked = false;
            QObject timers; // takes the pending tries along when this round ends
            // Runs once the sheet is up: inside its own event loop when it is modal.
            std::function<void(int)> check = [&](int attempts) {
                QDialog *dialog = openedDialog(before);
                if (!dialog) {
                    // No sheet yet: tries again after 10 ms, up to a hundred times, which makes
                    // about a second.
                    if (attempts > 0)
                        QTimer::singleShot(10, &timers, [&check, attempts] { check(attempts - 1); });
                    return;
                }
                checked = true;
                expectReadable(dialog, shot, options, english);
                if (code == QLatin1String("en"))
                    english += visibleTexts(dialog, options);
                // Closes the sheet without accepting it. For a modal one this also ends its event
                // loop, and open() returns.
                dialog->reject();
            };
            QTimer::singleShot(0, &timers, [&check] { check(100); });
            open(page.get());
            // A sheet that is not modal lets open() return at once, so the loop is turned here
            // until the timer has found it. After a modal one the check is already done and this
            // is passed over.
            for (int turn = 0; turn < 200 && !checked; ++turn) {
                QApplication::processEvents();
                if (!checked)
                    QTest::qWait(5);
            }
            // Without this a sheet that never appears would go unnoticed, since none of its checks
            // would have run.
            EXPECT_TRUE(checked) << shot.toStdString() << ": no sheet opened";
            QApplication::processEvents();
        }
    }
    useLanguageAndTheme(state, language, theme);
    QApplication::processEvents();
}

// Gives the first and last column with a pixel unlike the top left one, which is taken as the
// background. A label that draws nothing gives its width and -1, so first is then greater than
// last.
std::pair<int, int> inkedColumns(QLabel *label)
{
    const QImage picture = label->grab().toImage();
    const QRgb ground = picture.pixel(0, 0);
    int first = picture.width();
    int last = -1;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) != ground) {
                first = std::min(first, x);
                last = std::max(last, x);
                break;
            }
    return {first, last};
}

// Tells the side from the empty part: at a width of 300, text laid out from the right must start
// beyond 100, and text from the left must end before 200. The text has to be short enough to leave
// that third free. A label without ink stops at the first assertion.
void expectInkOnReadingSide(QLabel *label, bool fromRight)
{
    const auto [first, last] = inkedColumns(label);
    ASSERT_LT(first, last) << label->text().toStdString();
    if (fromRight)
        EXPECT_GT(first, label->width() / 3) << first << " of " << label->width();
    else
        EXPECT_LT(last, label->width() * 2 / 3) << last << " of " << label->width();
}

} // namespace screenChecks
