#pragma once

#include <QWidget>

class SafeDataUriImage;
class Text;

// The brand mark: a gold-framed square holding the business logo (a safe image data URI) or the
// built-in artwork, optionally followed by the wordmark.
class ZeltoBrandLogo : public QWidget
{
    Q_OBJECT

public:
    ZeltoBrandLogo(double size, bool showWordmark, const QString &logoData = {}, const QString &businessName = {},
                   QWidget *parent = nullptr);

    void setBusiness(const QString &logoData, const QString &businessName);

    QString name() const { return m_name; }
    bool usesDataUri() const { return m_image != nullptr; }
    SafeDataUriImage *image() const { return m_image; }
    // round(size x 3) clamped to 96..768: the pixels the logo is decoded to.
    static int cacheExtent(double size);

private:
    void rebuild();

    double m_size;
    bool m_showWordmark;
    QString m_logoData;
    QString m_name;
    QWidget *m_mark = nullptr;
    SafeDataUriImage *m_image = nullptr;
    Text *m_wordmarkName = nullptr;
};
