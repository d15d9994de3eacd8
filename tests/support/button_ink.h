#pragma once

#include <QHash>
#include <QImage>
#include <QPushButton>

#include <cstdlib>

namespace buttonInk {

// The columns of the button's picture, inside its border, where something other than its fill is
// drawn across the middle band: its icon and its text.
struct Span
{
    int first = -1;
    int last = -1;
};

inline Span span(QPushButton *button)
{
    const QImage picture = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int scale = int(picture.devicePixelRatio());
    const int w = picture.width(), h = picture.height();
    // The fill is the colour most common on the middle row.
    QHash<QRgb, int> counts;
    for (int x = 0; x < w; ++x)
        ++counts[picture.pixel(x, h / 2)];
    QRgb fill = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            fill = it.key();
        }
    const auto differs = [fill](QRgb c) {
        return std::abs(qRed(c) - qRed(fill)) + std::abs(qGreen(c) - qGreen(fill)) + std::abs(qBlue(c) - qBlue(fill)) > 60;
    };
    Span found;
    const int margin = 6 * scale;
    for (int x = margin; x < w - margin; ++x)
        for (int y = h / 4; y < h * 3 / 4; ++y)
            if (differs(picture.pixel(x, y))) {
                if (found.first < 0)
                    found.first = x / scale;
                found.last = x / scale;
                break;
            }
    return found;
}

// The width the icon and the text take when drawn side by side.
inline int labelWidth(const QPushButton *button)
{
    return button->iconSize().width() + 4 + button->fontMetrics().horizontalAdvance(button->text());
}

} // namespace buttonInk
