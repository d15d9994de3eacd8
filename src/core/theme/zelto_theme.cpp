/*
 * Builds the light and dark themes and turns them into a Qt palette and a style sheet. _build
 * records the brightness in the global isLightTheme and fills a ZeltoTheme with colours and the
 * language's fonts. palette() then spreads those colours over Qt's roles, and styleSheet() refers
 * to the roles by name, so the sheet shows the right colours only together with that palette. The
 * ZeltoColors functions supply the luminance and surface on which the contrast helpers rely.
 */
#include "core/theme/zelto_theme.h"

#include "core/fonts.h"
#include "core/theme/contrast.h"

#include <array>
#include <cmath>

// Shared by the whole program: _build writes it, while ZeltoColors::surface() and the
// ZeltoContrast functions without a brightness argument read it.
bool isLightTheme = true;

namespace ZeltoColors {


double relativeLuminance(const QColor &color)
{
    // The linear light of each of the 256 channel values, worked out once: the readable inks of a
    // page ask for thousands of these.
    static const std::array<double, 256> linear = [] {
        // 256 entries are enough because red(), green() and blue() return 0 to 255, which also
        // keeps the lookups below in bounds.
        std::array<double, 256> values{};
        for (int channel = 0; channel < 256; ++channel) {
            const double c = channel / 255.0;
            // The sRGB curve is a straight line near black and a power above it. Channel 128 gives
            // c = 0.502 and a linear value of about 0.216, far less than half the light.
            values[size_t(channel)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    // The weights add up to 1, so black gives 0 and white 1. Alpha is ignored: a translucent
    // colour counts as if it were opaque.
    return 0.2126 * linear[size_t(color.red())] + 0.7152 * linear[size_t(color.green())]
        + 0.0722 * linear[size_t(color.blue())];
}

QColor contrastOn(const QColor &background)
{
    // Dark ink goes on bright grounds only: pure green has luminance 0.7152 and gets the ink, pure
    // red has 0.2126 and gets the light text.
    return relativeLuminance(background) > 0.48 ? inkOnAccent : lightText;
}

QColor surface()
{
    // Must match the surface colour set in _build: ZeltoContrast measures against this one, while
    // widgets are painted with the theme's.
    return isLightTheme ? QColor(Qt::white) : darkSurface;
}

} // namespace ZeltoColors

ZeltoTheme ZeltoTheme::forMode(const QString &language, const QString &mode)
{
    // Only the exact text "dark" selects the dark theme; an empty or unknown mode gives the light
    // one.
    return mode == QLatin1String("dark") ? dark(language) : light(language);
}

ZeltoTheme ZeltoTheme::light(const QString &language)
{
    return _build(Brightness::light, language);
}

ZeltoTheme ZeltoTheme::dark(const QString &language)
{
    return _build(Brightness::dark, language);
}

QString ZeltoTheme::_titleFont(const QString &language)
{
    return fonts::titleFamily(language);
}

ZeltoTheme ZeltoTheme::_build(Brightness brightness, const QString &language)
{
    const bool light = brightness == Brightness::light;
    // A side effect of building a theme: the theme built last decides what the global colour
    // functions return, even if it is never applied. Building the other theme just to look at its
    // colours therefore switches them too.
    isLightTheme = light;
    ZeltoTheme theme;
    theme.brightness = brightness;
    theme.language = language;
    theme.bodyFamily = fonts::bodyFamily(language);
    theme.titleFamily = _titleFont(language);
    theme.text = light ? QColor(0x11, 0x11, 0x11) : ZeltoColors::lightText;
    theme.surface = light ? QColor(Qt::white) : ZeltoColors::darkSurface;
    theme.background = light ? QColor(Qt::white) : QColor(0x05, 0x0A, 0x0F);
    theme.fieldFill = light ? QColor(0xF5, 0xF7, 0xFA) : QColor(0x11, 0x1C, 0x27);
    theme.line = light ? QColor(0xD9, 0xDE, 0xE6) : QColor(0x22, 0x30, 0x3D);
    // Alpha runs to 255, so the shadow is about 8 percent black in the light theme and 24 percent
    // in the dark one.
    theme.shadow = QColor(0, 0, 0, light ? 20 : 61);
    return theme;
}

QPalette ZeltoTheme::palette() const
{
    QPalette p;
    // The roles from here on are a contract with styleSheet(), which names them in palette(...). A
    // colour moved to another role must be moved there as well, or the sheet paints with the wrong
    // one.
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    // Base holds the fill of input fields and AlternateBase the surface of cards and dialogs, so a
    // view that alternates its row colours switches between these two.
    p.setColor(QPalette::Base, fieldFill);
    p.setColor(QPalette::AlternateBase, surface);
    p.setColor(QPalette::Text, text);
    // Passes this theme's own brightness instead of relying on isLightTheme, which may by now
    // describe another theme.
    const QColor mutedText = ZeltoContrast::mutedText(isLight());
    p.setColor(QPalette::PlaceholderText, mutedText);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, ZeltoColors::error);
    p.setColor(QPalette::Highlight, ZeltoColors::accent);
    p.setColor(QPalette::HighlightedText, ZeltoColors::inkOnAccent);
    p.setColor(QPalette::ToolTipBase, fieldFill);
    p.setColor(QPalette::ToolTipText, text);
    // Links are gold text: the accent where it reads, a deeper gold on light surfaces. Labels
    // keep no visited links: that role holds the grey of small captions for the style sheets.
    p.setColor(QPalette::Link, ZeltoContrast::accentText(isLight()));
    p.setColor(QPalette::LinkVisited, ZeltoContrast::captionText(isLight()));
    p.setColor(QPalette::Mid, line);
    p.setColor(QPalette::Shadow, shadow);
    // The style sheet's secondary text, the fill of disabled buttons and the scroll handles.
    p.setColor(QPalette::Dark, mutedText);
    QColor mutedSoft = mutedText;
    // The alpha lets the ground show through, so the same grey suits the window, cards and
    // dialogs.
    mutedSoft.setAlphaF(0.20);
    p.setColor(QPalette::Midlight, mutedSoft);
    QColor scrollHandle = mutedText;
    scrollHandle.setAlphaF(0.45);
    p.setColor(QPalette::Light, scrollHandle);
    // Has to follow the plain setColor calls above: those set a role for every colour group and
    // would overwrite the disabled grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, mutedText);
    return p;
}

namespace {

QString css(const QColor &color)
{
    // The #rrggbb form has no place for alpha, so only opaque colours use it. A translucent one is
    // written with its alpha as a fraction, such as 0.16.
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

} // namespace

// Returns the sheet with its %NAME% placeholders filled in. The order of the rules matters: where
// two selectors weigh the same, the later one wins. The :disabled rules stand below the :checked
// ones for this reason, so an outlined button that is both checked and disabled shows muted text.
// Keep that order when adding a variant.
QString ZeltoTheme::styleSheet() const
{
    // The accent, its soft tint and the ink are written into the sheet as fixed colours. They come
    // from ZeltoColors and not from this theme's fields, so they do not make the text differ
    // between themes.
    QColor accentSoft = ZeltoColors::accent;
    accentSoft.setAlphaF(0.16);
    // The same sheet for both themes and every language: the theme's colours are the palette's
    // roles (see palette()), and the language's faces come with the application font. A theme or
    // language switch leaves the sheet as it is, so Qt does not restyle every widget at once.
    QString sheet = QStringLiteral(R"(
QWidget { color: %TEXT%; }
QMainWindow { background: %BG%; }
QDialog { background: %SURFACE%; }
QLabel[role="title"] { font-weight: 900; }
QLabel[role="muted"] { color: %MUTED%; }
*[zeltoIcon="true"] { font-family: "%ICONS%"; font-weight: 400; }
QFrame[role="card"] { background: %SURFACE%; border: 1px solid %LINE%; border-radius: 20px; }
QFrame[role="sheet"] { background: %SURFACE%; border-top-left-radius: 26px; border-top-right-radius: 26px; }
QFrame[role="divider"] { background: %LINE%; max-width: 1px; min-width: 1px; }
QFrame[role="topBar"] { background: %BG%; }
QFrame#settingsPanel { background: %SURFACE%; border: 1px solid %LINE%; border-radius: 18px; }
QFrame#settingsDivider { background: %LINE%; border: none; }
QFrame[role="sidePanel"], QFrame[role="bottomBar"] { background: %SURFACE%; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
  background: %FIELD%; border: 1px solid %LINE%; border-radius: 16px; padding: 14px 15px; font-weight: 600; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 2px solid %ACCENT%; }
QPushButton { background: %ACCENT%; color: %INK%; border: none; border-radius: 16px; padding: 14px 18px; font-weight: 900; }
QPushButton:disabled { background: %MUTEDSOFT%; color: %MUTED%; }
QPushButton:flat { background: transparent; color: %TEXT%; }
QPushButton[variant="outlined"] { background: transparent; color: %TEXT%; border: 1px solid %LINE%; }
QPushButton[variant="text"] { background: transparent; color: %ACCENTTEXT%; padding: 8px 12px; }
QPushButton[variant="tonal"] { background: %ACCENTSOFT%; color: %TEXT%; }
QPushButton[checkable="true"]:!checked:!flat { background: %ACCENTSOFT%; color: %TEXT%; border: 1px solid %LINE%; }
QPushButton:checked, QPushButton[variant="outlined"]:checked, QPushButton[variant="tonal"]:checked,
QPushButton[variant="text"]:checked { background: %ACCENT%; color: %INK%; border: none; }
QPushButton:flat:disabled, QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled {
  background: transparent; color: %MUTED%; }
QPushButton[variant="tonal"]:disabled, QPushButton[checkable="true"]:disabled { background: %MUTEDSOFT%; color: %MUTED%; }
QComboBox QAbstractItemView { background: %SURFACE%; color: %TEXT%; border: 1px solid %LINE%;
  selection-background-color: %ACCENTSOFT%; selection-color: %TEXT%; }
QToolButton { background: transparent; border: none; border-radius: 12px; padding: 6px; }
QToolButton:hover { background: %ACCENTSOFT%; }
QToolTip { background: %FIELD%; color: %TEXT%; border: 1px solid %LINE%; border-radius: 10px; font-size: 11px; font-weight: 700; }
QMenu { background: %SURFACE%; border: 1px solid %LINE%; border-radius: 16px; font-weight: 700; }
QProgressBar { background: %LINE%; border: none; border-radius: 3px; max-height: 6px; }
QProgressBar::chunk { background: %ACCENT%; border-radius: 3px; }
QCheckBox::indicator:checked { background: %ACCENT%; border-radius: 5px; }
QScrollArea { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; border: none; }
QScrollBar::handle { background: %SCROLL%; border-radius: 3px; min-height: 32px; min-width: 32px; }
QScrollBar::handle:hover { background: %ACCENT%; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)");
    // A placeholder is matched with both percent signs, so %MUTED% does not hit the start of
    // %MUTEDSOFT% and these lines may stand in any order. A new placeholder needs its own line
    // here, or it stays in the sheet as plain text.
    sheet.replace(QLatin1String("%SCROLL%"), QLatin1String("palette(light)"));
    sheet.replace(QLatin1String("%TEXT%"), QLatin1String("palette(window-text)"));
    sheet.replace(QLatin1String("%BG%"), QLatin1String("palette(window)"));
    // The role names follow palette() and not their usual Qt meaning: alternate-base is the
    // surface, base the field fill and mid the line colour.
    sheet.replace(QLatin1String("%SURFACE%"), QLatin1String("palette(alternate-base)"));
    sheet.replace(QLatin1String("%FIELD%"), QLatin1String("palette(base)"));
    sheet.replace(QLatin1String("%LINE%"), QLatin1String("palette(mid)"));
    sheet.replace(QLatin1String("%MUTEDSOFT%"), QLatin1String("palette(midlight)"));
    // This is the muted grey, not a dark shade: in the dark theme it is lighter than the surface.
    sheet.replace(QLatin1String("%MUTED%"), QLatin1String("palette(dark)"));
    sheet.replace(QLatin1String("%ACCENTTEXT%"), QLatin1String("palette(link)"));
    sheet.replace(QLatin1String("%ICONS%"), fonts::iconFamily());
    sheet.replace(QLatin1String("%ACCENTSOFT%"), css(accentSoft));
    sheet.replace(QLatin1String("%ACCENT%"), css(ZeltoColors::accent));
    sheet.replace(QLatin1String("%INK%"), css(ZeltoColors::inkOnAccent));
    return sheet;
}
