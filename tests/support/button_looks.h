#pragma once

#include "core/theme/contrast.h"

#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace button_looks {

// The strongest contrast between the text half of a button without a fill and the surface inside
// its outline, as drawn on the page that holds it.
inline double textContrast(QWidget *page, QPushButton *button)
{
    const QImage image = page->grab(QRect(button->mapTo(page, QPoint(0, 0)), button->size())).toImage();
    const QColor surface = image.pixelColor(5, image.height() / 2);
    double strongest = 1;
    for (int x = image.width() / 2; x < image.width() * 85 / 100; ++x) {
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            strongest = std::max(strongest, ZeltoContrast::ratio(image.pixelColor(x, y), surface));
    }
    return strongest;
}

// An outlined button reads as pressable while enabled, and disabled as legible yet unavailable:
// its text well below the contrast of body text. The button is left as it was.
inline void expectReadsAsDisabledWhenDisabled(QWidget *page, QPushButton *button)
{
    const bool wasEnabled = button->isEnabled();
    button->setEnabled(true);
    const double enabled = textContrast(page, button);
    button->setEnabled(false);
    const double disabled = textContrast(page, button);
    button->setEnabled(wasEnabled);
    EXPECT_GE(enabled, 4.5);
    EXPECT_GE(disabled, 3.0);
    EXPECT_LT(disabled, 4.5);
}

} // namespace button_looks
