#pragma once

#include <QColor>
#include <QList>
#include <QLineF>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QImage;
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
    // Keeps the backdrop as drawn for the widget's size, and gives the pixels of one row of it.
    void keep(const QImage &drawn);
    void row(int y, int left, int width, QRgb *into) const;

    // A row of the backdrop is a few runs of one colour each (gradients that change slowly, thin
    // lines): kept as runs, the drawn backdrop takes a small part of a whole image of the window.
    struct Run {
        int end; // one past the run's last pixel
        QRgb colour;
    };
    QSize m_pixels;
    qreal m_ratio = 0;
    bool m_opaque = true;
    std::vector<Run> m_runs;
    // Where each row's runs begin in m_runs, and one past the last row's.
    std::vector<qsizetype> m_rows;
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
