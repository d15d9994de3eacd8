#pragma once

#include <QColor>
#include <QList>
#include <QLineF>
#include <QPixmap>
#include <QSizeF>
#include <QWidget>

class QPainter;

// The setup grid: lines every 42 points over the whole area, every fourth one gold.
class ZeltoSetupGridPainter
{
public:
    static constexpr double spacing = 42;

    struct GridLine {
        QLineF line;
        QColor color;
        double width;
    };

    // The vertical lines left to right, then the horizontal lines top to bottom.
    static QList<GridLine> lines(const QSizeF &size);
    static void paint(QPainter &painter, const QSizeF &size);
};

// The backdrop of the setup page: dark gradient, setup grid, three soft glows and a vignette. It
// takes no pointer input.
class SignupBackground : public QWidget
{
    Q_OBJECT

public:
    explicit SignupBackground(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(QPainter &painter);

    // The backdrop as last drawn, for the widget's size.
    QPixmap m_drawn;
};

// The thin gold connector between two step markers, level with their circles.
class SetupStepLine : public QWidget
{
    Q_OBJECT

public:
    explicit SetupStepLine(int level, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_level;
};
