#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

class QAbstractButton;

// A small spinning ring: the progress indicator of work whose length is not known. It turns only
// while it is shown.
class BusyRing : public QWidget
{
public:
    BusyRing(const QColor &color, int size, QWidget *parent = nullptr);

    // A ring at the start of the button, hidden until shown; the button keeps its text.
    static BusyRing *onButton(QAbstractButton *button, const QColor &color, int size = 18);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_color;
    int m_angle = 0;
    QBasicTimer m_timer;
};
