#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// One caption of the splash, in its own language and face.
struct _StartupCaption
{
    QString text;
    QString languageName;
    bool rightToLeft;
    QString fontFamily;
};

// The five captions in the order the splash shows them.
const std::array<_StartupCaption, 5> &startupCaptions();

// The pulsing brand logo in its gold ring.
class StartupLogo : public QWidget
{
    Q_OBJECT

public:
    explicit StartupLogo(QWidget *parent = nullptr);
    ~StartupLogo() override;

    // The pulse value t (0 to 1 and back).
    double pulse() const { return m_pulse; }
    void setPulse(double value);
    QVariantAnimation *_controller() const { return m_controller; }
    // The brand logo image it draws.
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QVariantAnimation *m_controller = nullptr;
    double m_pulse = 0;
};

// The box holding one caption; a new caption fades in while sliding up.
class StartupCaptionBox : public QWidget
{
    Q_OBJECT

public:
    explicit StartupCaptionBox(QWidget *parent = nullptr);
    void showCaption(const _StartupCaption &caption, bool animate);
    QString text() const;
    QString languageName() const;
    // The font the caption text is drawn in (its own family).
    QFont textFont() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QSize sizeHint() const override;

private:
    void placeContent(double progress);

    QWidget *m_content;
    QLabel *m_text;
    QLabel *m_language;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_transition;
};

// The splash shown while the start-up runs: logo, title, rotating caption and a progress bar.
class ZeltoStartupView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int captionIntervalMs = 1200;

    explicit ZeltoStartupView(QWidget *parent = nullptr);

    int captionIndex() const { return m_index; }
    const QTimer &captionTimer() const { return m_captionTimer; }
    StartupCaptionBox *captionBox() const { return m_captionBox; }
    StartupLogo *logo() const { return m_logo; }
    // One tick of the caption timer: the next caption.
    void nextCaption();
    // The caption at the index, sliding in when animated.
    void showCaption(int index, bool animate);
    // Holds the caption in place: the timer no longer turns it (a picture of one caption).
    void stopCaptionRotation() { m_captionTimer.stop(); }
    // Says under the captions that another program is using the business file and the start waits.
    void showFileInUse();
    // Its source text in the catalogues.
    static const QString &fileInUseText();
    QLabel *fileInUseLabel() const { return m_fileInUse; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index = 0;
    QTimer m_captionTimer;
    StartupLogo *m_logo;
    StartupCaptionBox *m_captionBox;
    QLabel *m_fileInUse;
};
