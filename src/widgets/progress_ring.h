#pragma once

#include <QColor>
#include <QWidget>

class QAbstractButton;
class QTimer;

// A small circular busy indicator: an arc in the colour that turns while the ring is shown. It
// turns only while visible, so a ring on a hidden page costs nothing.
class ProgressRing : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressRing(const QColor &color, int diameter = 28, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    int diameter() const { return m_diameter; }
    bool isTurning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // While busy, a small ring stands inside the button on its start side, where an icon would
    // stand; once not busy it goes. Returns the ring while busy, else null.
    static ProgressRing *setInButton(QAbstractButton *button, bool busy, const QColor &color, int diameter = 16);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void standAtStart();

    QColor m_color;
    int m_diameter;
    int m_angle = 0;
    QTimer *m_timer;
};
