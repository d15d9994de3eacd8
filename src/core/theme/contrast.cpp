/*
 * Measures WCAG contrast and shifts colours until they reach a wanted ratio. fillUnder and the
 * readable functions choose the ground and leave the search to readableOn, which tests each
 * candidate with ratio. The greys and the gold are fixed pairs chosen by theme. Functions that
 * take no brightness follow the global isLightTheme at the time of the call, so a stored result
 * does not follow a later theme switch.
 */
#include "core/theme/contrast.h"

#include "core/theme/zelto_theme.h"

#include <algorithm>

namespace ZeltoContrast {

double ratio(const QColor &a, const QColor &b)
{
    const double la = ZeltoColors::relativeLuminance(a);
    const double lb = ZeltoColors::relativeLuminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor &hue, const QColor &background, double minimum)
{
    QColor color = hue.toRgb();
    color.setAlpha(255);
    const QColor ground = background.toRgb();
    if (ratio(color, ground) >= minimum)
        return color;
    // At luminance 0.18 white reaches 1.05 / 0.23 and black 0.23 / 0.05, both about 4.6, so this
    // picks the direction with more room.
    const bool darken = ZeltoColors::relativeLuminance(ground) > 0.18;
    float h = 0, s = 0, l = 0;
    color.getHslF(&h, &s, &l);
    // Lightness moves in small steps towards black or white; the hue and saturation stay.
    for (int step = 0; step < 100; ++step) {
        l = darken ? std::max(0.0f, l - 0.01f) : std::min(1.0f, l + 0.01f);
        // Qt reports hue -1 for greys; 0 serves as well, since their saturation is 0.
        QColor candidate = QColor::fromHslF(std::max(0.0f, h), s, l);
        if (ratio(candidate, ground) >= minimum)
            return candidate;
        if (l <= 0.0f || l >= 1.0f)
            break;
    }
    // The end of the scale may still miss the minimum: on a ground of luminance 0.18, white gives
    // only about 4.6.
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

QColor mutedText(bool light)
{
    return light ? QColor(0x4F, 0x5A, 0x68) : QColor(0x9C, 0xA7, 0xB7);
}

QColor mutedText()
{
    return mutedText(isLightTheme);
}

QColor disabledText(bool light)
{
    return light ? QColor(0x7C, 0x85, 0x93) : QColor(0x66, 0x71, 0x80);
}

QColor disabledText()
{
    return disabledText(isLightTheme);
}

QColor captionText(bool light)
{
    return light ? QColor(0x39, 0x42, 0x4E) : QColor(0xB8, 0xC1, 0xCE);
}

QColor captionText()
{
    return captionText(isLightTheme);
}

QColor accentText(bool light)
{
    return light ? QColor(0x85, 0x5D, 0x10) : ZeltoColors::accent;
}

QColor accentText()
{
    return accentText(isLightTheme);
}

QColor blend(const QColor &hue, const QColor &ground, double opacity)
{
    const auto mix = [opacity](float a, float b) { return float(a * opacity + b * (1 - opacity)); };
    return QColor::fromRgbF(mix(hue.redF(), ground.redF()), mix(hue.greenF(), ground.greenF()),
                            mix(hue.blueF(), ground.blueF()));
}

QColor fillUnder(const QColor &hue, const QColor &text)
{
    // The text takes the place of the background here, and the fill is what moves.
    return readableOn(hue, text, 5.3);
}

QColor overSurface(const QColor &hue, double opacity)
{
    return blend(hue, ZeltoColors::surface(), opacity);
}

QColor readable(const QColor &hue, double minimum)
{
    return readableOn(hue, ZeltoColors::surface(), minimum);
}

QColor readable(const QColor &hue, double minimum, bool light)
{
    return readableOn(hue, light ? QColor(Qt::white) : ZeltoColors::darkSurface, minimum);
}

double textMinimum(double pointSize)
{
    return pointSize < 9.5 ? 6.5 : 5.3;
}

} // namespace ZeltoContrast
