#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// A photo named by a web address ("http…" or "blob:…"). It shows the fallback widget until the
// image has arrived and decoded, and keeps showing it when loading fails. Each address is fetched
// once while its first load runs; a photo that arrived is kept (at most maxSide points on its longer
// side) and one that failed is not asked for again within a minute.
class WebPhoto : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { contain, cover };

    static constexpr int maxSide = 1024;

    WebPhoto(const QString &address, Fit fit, QWidget *fallback, QWidget *parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    static bool isWebAddress(const QString &path);
    // Hands the decoded image of the address to done (a null image when it could not be loaded),
    // unless context is gone by then; from the kept images at once when it is there.
    static void fetchImage(const QString &address, QObject *context, std::function<void(const QImage &)> done);
    // Forgets the kept images and failures (tests start from an empty cache).
    static void clearCache();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const QImage &image);

    QString m_address;
    Fit m_fit;
    QPointer<QWidget> m_fallback;
    QImage m_image;
};
