#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

// An image stored as a data URI, decoded through the safe image service (PNG and JPEG only, within
// maxBytes). Without usable bytes it shows the fallback widget, or an icon.
class SafeDataUriImage : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { contain, cover };

    SafeDataUriImage(const QString &dataUri, Fit fit, int cacheWidth, std::optional<int> cacheHeight, qint64 maxBytes,
                     QWidget *fallback = nullptr, QWidget *parent = nullptr);

    // Replaces the fields; decodes again only when the data URI or the byte limit changed.
    void update(const QString &dataUri, Fit fit, int cacheWidth, std::optional<int> cacheHeight, qint64 maxBytes);

    bool hasImage() const { return !m_image.isNull(); }
    bool hasBytes() const { return m_bytes.has_value(); }
    int decodeCount() const { return m_decodeCount; }
    QSize decodedSize() const { return m_image.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void decode();
    void showFallback(bool show);

    QString m_dataUri;
    Fit m_fit;
    int m_cacheWidth;
    std::optional<int> m_cacheHeight;
    qint64 m_maxBytes;
    QPointer<QWidget> m_fallback;
    std::optional<QByteArray> m_bytes;
    QImage m_image;
    int m_decodeCount = 0;
};
