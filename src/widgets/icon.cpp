#include "widgets/icon.h"

#include "core/fonts.h"

#include <QPainter>
#include <QPixmap>

namespace icons {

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
    label->setFont(font(pixelSize));
    label->setText(QString(QChar(glyph)));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-family: \"%2\"; font-size: %3px;")
                             .arg(color.name(QColor::HexArgb), fonts::iconFamily())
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

} // namespace icons
