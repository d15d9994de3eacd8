#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// A one-line banner that scrolls the business's name, tagline and services followed by the
// product's promotional text, in the reading direction of the language. It pauses while the
// pointer rests on it or it is pressed and held, and stops while the application is in the
// background, tickers are muted or reduced motion is asked for; when paused by the user or by
// reduced motion it shows the whole text still.
enum class AdvertisementMotionDirection { leftToRight, rightToLeft };

QString _normalizedAdvertisementLanguage(const QString &language);
Qt::LayoutDirection advertisementTextDirectionForLanguage(const QString &language);
AdvertisementMotionDirection advertisementMotionDirectionForLanguage(const QString &language);
QString professionalAdvertisementLabel(const QString &language);
QString professionalAdvertisementPauseHint(const QString &language);
QString professionalAdvertisementFallback(const QString &language);
QString professionalAdvertisementStatus(const QString &language, bool paused);
QString buildProfessionalAdvertisementText(const QString &shopName, const QString &language, const QString &services,
                                           const QString &tagline);
// One scroll period: 118 ms per code point, clamped to 24,000..110,000 ms.
int professionalAdvertisementDurationMs(const QString &message);
// The message's text size in pixels for the banner's width: 11.2 compact, 11.8 narrow, else 12.6.
double professionalAdvertisementTextPixels(int width);

class ProfessionalAdvertisementTicker : public QWidget
{
    Q_OBJECT

public:
    ProfessionalAdvertisementTicker(const QString &language, const QString &shopName, const QString &tagline,
                                    const QString &services, QWidget *parent = nullptr);
    ~ProfessionalAdvertisementTicker() override;

    // A change of any field restarts the animation from the beginning with its own duration.
    void setFields(const QString &language, const QString &shopName, const QString &tagline, const QString &services);
    void setReduceMotion(bool reduce);
    void setTickerModeEnabled(bool enabled);
    void setAppResumed(bool resumed);

    QString message() const { return m_message; }
    bool isAnimating() const;
    bool showsStillText() const { return m_reduceMotion || m_interactionPaused; }
    // How far the badge's icon and the text area have come in since they last switched between
    // moving and still: 0 at the switch, 1 once its 200 ms fade has run (at once under reduced motion).
    double switchAppearance() const;
    int switchFadeDuration() const;
    bool interactionPaused() const { return m_interactionPaused; }
    int durationMs() const;
    double progress() const;
    // Horizontal shift of the strip for an animation value t (0..1).
    double stripOffset(double t) const;
    int gap() const;
    // Where the message is drawn: between the badge and the status chip.
    QRect textArea() const;
    // The message's font: bold, sized by the width, letter-spaced 0.08 in left-to-right languages.
    QFont messageFont() const;
    // The lines of the still text as drawn, each ceil(1.35 x the text size) high.
    QStringList stillLines() const;
    int lineHeight() const;
    static int minimumCardHeight(int width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    QSize sizeHint() const override;

private:
    void _syncPlayback();
    void _setInteractionPaused(bool paused);
    void rebuildMessage();
    void measureMessage();
    double textWidth() const;
    QStringList stillLinesAt(int areaWidth) const;

    QString m_language;
    QString m_shopName;
    QString m_tagline;
    QString m_services;
    QString m_message;
    QVariantAnimation *m_controller;
    QVariantAnimation *m_switchFade;
    bool m_shownStill = false;
    void fadeInSwitch();
    bool m_interactionPaused = false;
    bool m_reduceMotion = false;
    bool m_tickerModeEnabled = true;
    bool m_appResumed = true;
    mutable double m_textWidth = 1;
    mutable std::optional<QFont> m_measuredFont; // the font m_textWidth was measured in
};
