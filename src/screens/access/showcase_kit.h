#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QHash>
#include <QLayout>
#include <QList>
#include <QString>

#include <functional>

class QLabel;

// Pieces shared by the showcase panels of the login and business setup screens: width-driven
// layouts for tile grids, wrapping rows and two-part rows, and the small chips and tiles.
namespace showcase {

// A number as two digits, with a leading zero below 10.
QString twoDigits(int number);

// A card that reports a left click anywhere on it.
class ClickableCard : public QFrame
{
public:
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A one-line label that cuts its text with an ellipsis at the width it receives; the whole text
// stays in text().
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A rounded frame tinted with a colour (fill and border at low opacity). The pills and frames below
// are made in the parent given, where they are styled once (a widget with a style sheet of its own
// that is put into a parent later is polished again with every widget below it).
QFrame *tintedFrame(const QColor &color, int radius = 14, int fillAlpha = 22, int borderAlpha = 90,
                    QWidget *parent = nullptr);

// A square holding one icon, tinted with the colour.
QLabel *iconSquare(char16_t glyph, const QColor &color, int side = 34, QWidget *parent = nullptr);

// Eyebrow pill: gold tint and border, a small gold icon and the label in gold heavy type.
QWidget *eyebrow(char16_t glyph, const QString &text, bool latin = false, QWidget *parent = nullptr);
// Status pill: tinted with the colour (fill 7.5 %, border 18 %), icon and label in the colour.
QWidget *statusPill(char16_t glyph, const QString &text, const QColor &color, bool latin = false,
                    QWidget *parent = nullptr);
// Story chip (light or dark surface): a pill on the neutral surface with a small gold icon and a short label.
QWidget *storyChip(char16_t glyph, const QString &text, bool light);
// Preview tile: a small card bordered in the colour; the icon and the two-digit number on the
// first line, the label on the second.
QWidget *previewTile(const QString &number, const QString &text, char16_t glyph, const QColor &color, bool light);

// Equal tiles in rows. The column count follows the width the layout receives: the first step
// whose minimum width is met gives it (steps in descending order; one column otherwise).
class TileGridLayout : public QLayout
{
public:
    struct Step {
        int minWidth;
        int columns;
    };

    // The spacing stands between columns, the row spacing (the same when negative) between rows.
    TileGridLayout(QList<Step> steps, int spacing, QWidget *parent = nullptr, int rowSpacing = -1);
    ~TileGridLayout() override;

    int columnsFor(int width) const;
    // The column count of the last arrangement.
    int columns() const { return m_columns; }
    // The tile width for a grid width: (width - spacing × (columns - 1)) / columns.
    double tileWidthFor(int width) const;
    // Tiles as wide as the given number of times their height, by column count (never lower than
    // a tile needs); without it a row is as high as its highest tile asks.
    void setTileAspect(std::function<double(int columns)> widthPerHeight);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    // The heights asked for since the last invalidation, by width: a layout is asked the same
    // width many times while the page around it is laid out.
    mutable QHash<int, int> m_heights;

    QList<QLayoutItem *> m_items;
    QList<Step> m_steps;
    int m_spacing;
    int m_rowSpacing;
    std::function<double(int)> m_aspect;
    mutable int m_columns = 1;
};

// Items in a row that wraps onto further rows, from the start edge.
class FlowLayout : public QLayout
{
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // Rows are aligned to the end edge instead of the start edge.
    void setAlignEnd(bool end) { m_alignEnd = end; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    // The heights asked for since the last invalidation, by width: a layout is asked the same
    // width many times while the page around it is laid out.
    mutable QHash<int, int> m_heights;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    bool m_alignEnd = false;
};

// Two parts: side by side (start part first, sharing the width by their stretch, a gap between)
// when the layout receives at least the threshold width, else the first above the second.
class SplitLayout : public QLayout
{
public:
    SplitLayout(int threshold, int startStretch, int endStretch, int sideGap, int stackGap, QWidget *parent = nullptr);
    ~SplitLayout() override;

    void setParts(QWidget *start, QWidget *end);
    // The width the end part takes side by side instead of its stretch share.
    void setFixedEndWidth(int width)
    {
        m_fixedEnd = width;
        invalidate();
    }
    bool sideBySideFor(int width) const { return width >= m_threshold; }
    bool sideBySide() const { return m_sideBySide; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    // The heights asked for since the last invalidation, by width: a layout is asked the same
    // width many times while the page around it is laid out.
    mutable QHash<int, int> m_heights;
    std::pair<int, int> sideWidths(int width) const;

    QList<QLayoutItem *> m_items;
    int m_threshold, m_startStretch, m_endStretch, m_sideGap, m_stackGap;
    int m_fixedEnd = 0;
    mutable bool m_sideBySide = false;
};

} // namespace showcase
