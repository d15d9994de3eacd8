/*
 * Loads pictures by address, keeps them decoded in memory and paints them in a widget. A request
 * is answered at once from a kept image or a recent failure; otherwise it joins the waiters of its
 * address, and the first of them starts the fetch. The reply is decoded, recorded and handed to
 * all waiters whose context still lives. All widgets share one cache without a lock, so requests
 * and replies belong on one thread.
 */
#include "widgets/web_photo.h"

#include "platform/web_image.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QPainter>

namespace {

struct Waiter
{
    // Turns null when the object is destroyed, which keeps a callback that captured it from
    // running.
    QPointer<QObject> context;
    std::function<void(const QImage &)> done;
};

struct WebPhotoCache
{
    QHash<QString, QImage> images;
    // An address has an entry here exactly while its fetch runs.
    QHash<QString, QList<Waiter>> waiting;
    // Addresses whose last load failed, with the time of the failure: not asked again for a minute,
    // so redrawing a list does not fetch a broken photo over and over.
    QHash<QString, qint64> failedAt;
    static constexpr qint64 retryAfterMs = 60000;

    static WebPhotoCache &get()
    {
        static WebPhotoCache cache;
        return cache;
    }

    // Decodes PNG, JPEG, GIF and WebP only, scaled down to fit maxSide; a null image otherwise.
    static QImage decode(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return {};
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        static const QList<QByteArray> allowed = {"png", "jpeg", "jpg", "gif", "webp"};
        if (!allowed.contains(reader.format().toLower()))
            return {};
        // The size is asked for before the pixels are decoded, so an oversized picture is refused
        // early.
        const QSize original = reader.size();
        if (!original.isValid() || original.width() > 20000 || original.height() > 20000)
            return {};
        // 4000 x 3000 is read as 1024 x 768; smaller pictures keep their size.
        if (std::max(original.width(), original.height()) > WebPhoto::maxSide)
            reader.setScaledSize(original.scaled(WebPhoto::maxSide, WebPhoto::maxSide, Qt::KeepAspectRatio));
        return reader.read();
    }

    void request(const QString &address, QObject *context, std::function<void(const QImage &)> done)
    {
        const auto kept = images.constFind(address);
        if (kept != images.constEnd()) {
            // Runs before request() returns, so the caller must be ready for the answer when it
            // asks.
            done(*kept);
            return;
        }
        const auto failed = failedAt.constFind(address);
        if (failed != failedAt.constEnd() && QDateTime::currentMSecsSinceEpoch() - *failed < retryAfterMs) {
            done({});
            return;
        }
        // Must be read before the next line, which creates the entry: afterwards it would be true
        // every time and no fetch would start.
        const bool running = waiting.contains(address);
        waiting[address].append({context, std::move(done)});
        if (running)
            return;
        WebImageLoader::instance().fetch(QUrl(address), [address](const QByteArray &bytes) {
            WebPhotoCache &cache = get();
            const QImage image = decode(bytes);
            if (!image.isNull()) {
                cache.images.insert(address, image);
                cache.failedAt.remove(address);
            } else {
                cache.failedAt.insert(address, QDateTime::currentMSecsSinceEpoch());
            }
            // The result is recorded and the list taken out before any callback runs, so one that
            // asks for the same address again is answered from the cache and does not alter the
            // list being walked.
            const QList<Waiter> waiters = cache.waiting.take(address);
            for (const Waiter &waiter : waiters) {
                // Checked right before each call, as an earlier callback may have destroyed this
                // context.
                if (waiter.context)
                    waiter.done(image);
            }
        });
    }
};

} // namespace

void WebPhoto::fetchImage(const QString &address, QObject *context, std::function<void(const QImage &)> done)
{
    WebPhotoCache::get().request(address, context, std::move(done));
}

WebPhoto::WebPhoto(const QString &address, Fit fit, QWidget *fallback, QWidget *parent)
    : QWidget(parent), m_address(address), m_fit(fit), m_fallback(fallback)
{
    if (m_fallback) {
        m_fallback->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        m_fallback->show();
    }
    // Comes last because a kept image calls show() from inside the constructor.
    fetchImage(m_address, this, [this](const QImage &image) { show(image); });
}

bool WebPhoto::isWebAddress(const QString &path)
{
    return path.startsWith(QLatin1String("http")) || path.startsWith(QLatin1String("blob:"));
}

void WebPhoto::clearCache()
{
    // Running fetches keep their waiters, and their results enter the emptied cache.
    WebPhotoCache::get().images.clear();
    WebPhotoCache::get().failedAt.clear();
}

// Hides QWidget::show() for calls made on a WebPhoto; a QWidget pointer still reaches that one.
void WebPhoto::show(const QImage &image)
{
    m_image = image;
    if (m_fallback)
        m_fallback->setVisible(m_image.isNull());
    update();
}

void WebPhoto::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
}

void WebPhoto::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // For a 400 x 200 image in a 100 x 100 widget, cover gives 200 x 100 starting at x = -50, with
    // the sides clipped; contain gives 100 x 50 starting at y = 25.
    const QSize target = m_image.size().scaled(size(), m_fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRect box((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    painter.setClipRect(rect());
    painter.drawImage(box, m_image);
}
