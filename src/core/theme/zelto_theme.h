#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

// Process-wide: true while the light theme is active. The theme builder sets it; screens read it to
// choose their own light or dark colours.
extern bool isLightTheme;

namespace ZeltoColors {

inline const QColor accent{0xD8, 0xA3, 0x3E};
inline const QColor secondary{0xF0, 0xC6, 0x6D};
inline const QColor error{0xFF, 0x62, 0x6B};
inline const QColor inkOnAccent{0x07, 0x10, 0x19};
inline const QColor muted{0x7C, 0x87, 0x99};
inline const QColor blue{0x4B, 0x8F, 0xFF};
inline const QColor green{0x35, 0xC9, 0x78};
inline const QColor orange{0xF3, 0x9B, 0x32};
inline const QColor purple{0x8D, 0x6C, 0xFF};
inline const QColor darkSurface{0x0B, 0x14, 0x1D};
inline const QColor lightText{0xF4, 0xF7, 0xFA};

// A readable text colour on a background: dark ink when its WCAG relative luminance is above
// 0.48, otherwise the light text colour.
QColor contrastOn(const QColor &background);
// The WCAG 2 relative luminance of an sRGB colour.
double relativeLuminance(const QColor &color);

// Surface (cards, sheets) for the active theme.
QColor surface();

} // namespace ZeltoColors

// The one visual theme in its light or dark variant for an interface language.
class ZeltoTheme
{
public:
    enum class Brightness { light, dark };

    // The dark theme when the mode is exactly "dark", otherwise the light theme.
    static ZeltoTheme forMode(const QString &language, const QString &mode);
    static ZeltoTheme light(const QString &language);
    static ZeltoTheme dark(const QString &language);

    Brightness brightness = Brightness::light;
    QString language;
    QString bodyFamily;  // product family name (core/fonts maps it to a bundled face)
    QString titleFamily;

    QColor text;
    QColor surface;
    QColor background;
    QColor fieldFill;
    QColor line;
    QColor shadow;

    bool isLight() const { return brightness == Brightness::light; }
    QPalette palette() const;
    // The style sheet of every standard control, built from the tokens.
    QString styleSheet() const;

    static QString _titleFont(const QString &language);

private:
    static ZeltoTheme _build(Brightness brightness, const QString &language);
};
