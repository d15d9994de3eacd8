/*
 * Decodes a data URI into bytes and then into a picture, and paints whichever stage was reached.
 * Missing bytes and bytes that give no picture both leave the image null, which brings up the
 * fallback, or an icon that tells the two apart. The cache size acts while decoding, the fit only
 * while painting.
 */
#include "widgets/safe_data_uri_image.h"

#include "core/theme/zelto_theme.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/icon.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

SafeDataUriImage::SafeDataUriImage(const QString &dataUri, Fit fit, int cacheWidth, std::optional<int> cacheHeight,
                                   qint64 maxBytes, QWidget *fallback, QWidget *parent)
    : QWidget(parent)
    , m_dataUri(dataUri)
    , m_fit(fit)
    , m_cacheWidth(cacheWidth)
    , m_cacheHeight(cacheHeight)
    , m_maxBytes(maxBytes)
    , m_fallback(fallback)
{
    // The fallback becomes a child, deleted with this widget; this must come before decode(),
    // which sizes it and shows or hides it.
    if (m_fallback)
        m_fallback->setParent(this);
    decode();
}

void SafeDataUriImage::update(const QString &dataUri, Fit fit, int cacheWidth, std::optional<int> cacheHeight,
                              qint64 maxBytes)
{
    // Compared before the fields are overwritten. A new cache size alone waits for the next
    // decode.
    const bool redecode = dataUri != m_dataUri || maxBytes != m_maxBytes;
    m_dataUri = dataUri;
    m_fit = fit;
    m_cacheWidth = cacheWidth;
    m_cacheHeight = cacheHeight;
    m_maxBytes = maxBytes;
    if (redecode)
        decode();
    QWidget::update();
}

void SafeDataUriImage::decode()
{
    ++m_decodeCount;
    m_bytes = SafeImageUploadService::decodeDataUri(m_dataUri, m_maxBytes);
    QImage image;
    if (m_bytes) {
        QBuffer buffer;
        buffer.setData(*m_bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize original = reader.size();
        if (original.isValid() && m_cacheWidth > 0) {
            // Without a given height it follows the proportions: 400x300 at width 200 gives 150. A
            // given height makes a box to fit in: 200x100 yields 133x100.
            const int height = m_cacheHeight.value_or(
                std::max(1, int(std::lround(double(original.height()) * m_cacheWidth / std::max(1, original.width())))));
            reader.setScaledSize(original.scaled(m_cacheWidth, height, Qt::KeepAspectRatio));
        }
        image = reader.read();
    }
    // Keep the previous picture while the new one fails to appear only when it decoded.
    m_image = image;
    showFallback(m_image.isNull());
}

void SafeDataUriImage::showFallback(bool show)
{
    if (!m_fallback)
        return;
    m_fallback->setGeometry(rect());
    m_fallback->setVisible(show);
}

void SafeDataUriImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
}

void SafeDataUriImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull()) {
        // The fallback child paints itself. Should it be deleted elsewhere, the QPointer turns
        // null and the icon takes its place.
        if (m_fallback)
            return;
        QPainter painter(this);
        painter.setFont(icons::font(std::max(12, std::min(width(), height()) / 2)));
        painter.setPen(ZeltoColors::muted);
        painter.drawText(rect(), Qt::AlignCenter,
                         QString(QChar(m_bytes ? icons::glyph::brokenImage : icons::glyph::imageNotSupported)));
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // For a 200x100 picture in a 100x100 widget, cover gives 200x100 at x = -50 with the sides
    // clipped, and contain gives 100x50 at y = 25.
    const QSize target = m_image.size().scaled(size(), m_fit == Fit::cover ? Qt::KeepAspectRatioByExpanding
                                                                          : Qt::KeepAspectRatio);
    const QRect box((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    painter.setClipRect(rect());
    painter.drawImage(box, m_image);
}
