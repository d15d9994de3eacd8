#include "widgets/icon.h"
#include "widgets/directional_icon.h"

#include "core/fonts.h"
#include "core/theme/contrast.h"

#include <QPainter>
#include <QPushButton>
#include <QPixmap>

#include <QGuiApplication>

namespace icons {

char16_t directional(char16_t glyph)
{
    if (QGuiApplication::layoutDirection() != Qt::RightToLeft)
        return glyph;
    static const std::pair<char16_t, char16_t> mirrored[] = {
        {0xe5c4, 0xe5c8}, // arrow_back, arrow_forward
        {0xe5cb, 0xe5cc}, // chevron_left, chevron_right
        {0xe5e0, 0xe5e1}, // arrow_back_ios, arrow_forward_ios
        {0xe408, 0xe409}, // navigate_before, navigate_next
    };
    for (const auto &[back, forward] : mirrored) {
        if (glyph == back)
            return forward;
        if (glyph == forward)
            return back;
    }
    return glyph;
}

QFont font(int pixelSize)
{
    fonts::registerBundledFonts();
    QFont f(fonts::iconFamily());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QIcon icon(char16_t glyph, const QColor &color, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size * 2 * 5 / 6));
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(glyph)));
    painter.end();
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}

void setLabelGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize)
{
    // An icon is kept at 3:1 against the theme's surface (the contrast of meaningful graphics).
    const QColor shown = ZeltoContrast::readable(color, 3.3);
    label->setFont(font(pixelSize));
    // The style sheet gives every widget the text face; this property keeps the icon face.
    label->setProperty("zeltoIcon", true);
    label->setText(QString(QChar(glyph)));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-family: \"%2\"; font-size: %3px;")
                             .arg(shown.name(QColor::HexArgb), fonts::iconFamily())
                             .arg(pixelSize));
    label->setAlignment(Qt::AlignCenter);
}

QLabel *label(char16_t glyph, const QColor &color, int pixelSize, QWidget *parent)
{
    auto *result = new QLabel(parent);
    setLabelGlyph(result, glyph, color, pixelSize);
    result->setAccessibleName(QString());
    return result;
}

QPushButton *tintedButton(char16_t glyph, const QColor &color, const QString &tooltip, QWidget *parent,
                          const QString &objectName, int side)
{
    auto *push = new QPushButton(parent);
    if (!objectName.isEmpty())
        push->setObjectName(objectName);
    const QColor ink = ZeltoContrast::readable(color, 3.3);
    QColor tint = color;
    tint.setAlphaF(0.14);
    push->setIcon(icon(glyph, ink, 20));
    push->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,%4); border: none; border-radius: 12px; "
                                       "padding: 0; } QPushButton:disabled { background: transparent; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alphaF(), 0, 'f', 2));
    push->setToolTip(tooltip);
    push->setAccessibleName(tooltip);
    push->setFixedSize(side, side);
    push->setCursor(Qt::PointingHandCursor);
    return push;
}

} // namespace icons
