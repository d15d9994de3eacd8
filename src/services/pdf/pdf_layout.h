#pragma once

#include "services/pdf/pdf_join.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;

namespace pdf {
class Canvas;
}

// A small box layout over QPainter for the documents: texts, rows, columns, boxes, wraps, images,
// QR codes and tables, flowed over A4 pages whose footers know the page count. Lengths are points.
namespace pdf {

struct Insets
{
    double left = 0, top = 0, right = 0, bottom = 0;
    static Insets all(double v) { return {v, v, v, v}; }
    static Insets symmetric(double horizontal, double vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }
    double width() const { return left + right; }
    double height() const { return top + bottom; }
};

class Element
{
public:
    virtual ~Element() = default;
    // The width the element wants out of the available width.
    virtual double preferredWidth(double available) const { return available; }
    virtual double height(double width) const = 0;
    virtual void paint(QPainter &painter, const QRectF &rect) const = 0;
    // Distance from the top to the baseline of the first text line, for elements that hold text.
    virtual std::optional<double> baseline(double) const { return std::nullopt; }

    // Page breaks: an element is one piece unless it can be cut (tables between rows).
    virtual int pieceCount() const { return 1; }
    virtual double pieceHeight(int piece, double width) const;
    virtual void paintPieces(QPainter &painter, const QRectF &rect, int first, int last) const;

    // In a row: a fixed width, or a share of the free width.
    std::optional<double> fixedWidth;
    double flex = 0;
    // Skipped at the top of a page.
    bool collapsesAtPageTop = false;
};
using ElementPtr = std::shared_ptr<Element>;

// Cross-axis placement; `baseline` (rows only) sets the first text lines of the children on one
// baseline, so that runs of different faces and sizes read as one line.
enum class Align { start, center, end, stretch, baseline };

struct TextStyle
{
    QFont font;
    QColor color = QColor(0x17, 0x20, 0x33);
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // Horizontal: Qt::AlignLeft, AlignRight or AlignHCenter (taken literally, not mirrored).
    Qt::Alignment alignment = Qt::AlignLeft;
    int maxLines = 0;
    double lineSpacing = 0;
};

class Text : public Element
{
public:
    Text(QString text, TextStyle style, bool shrinkToFit = false);
    ~Text() override;
    double preferredWidth(double available) const override;
    double height(double width) const override;
    void paint(QPainter &painter, const QRectF &rect) const override;
    std::optional<double> baseline(double width) const override;
    const QString &text() const { return m_text; }

private:
    struct Laid;
    const Laid &laidOut(double width) const;
    QString m_text;
    TextStyle m_style;
    bool m_shrink;
    mutable std::unique_ptr<Laid> m_cache;
    mutable std::optional<double> m_natural;
};

class Gap : public Element
{
public:
    Gap(double width, double height);
    double preferredWidth(double) const override { return m_width; }
    double height(double) const override { return m_height; }
    void paint(QPainter &, const QRectF &) const override { }

private:
    double m_width, m_height;
};

// A filled bar: a rule across the width, or a fixed-size bar.
class Bar : public Element
{
public:
    Bar(QColor color, double thickness, std::optional<double> width = std::nullopt, double band = 0);
    double preferredWidth(double available) const override;
    double height(double) const override { return std::max(m_thickness, m_band); }
    void paint(QPainter &painter, const QRectF &rect) const override;

private:
    QColor m_color;
    double m_thickness;
    double m_band;
};

class Row : public Element
{
public:
    enum class MainAlign { start, end, center, spaceBetween, spaceEvenly };
    Row(std::vector<ElementPtr> children, Qt::LayoutDirection direction, double spacing = 0,
        Align cross = Align::start, MainAlign main = MainAlign::start);
    double preferredWidth(double available) const override;
    double height(double width) const override;
    void paint(QPainter &painter, const QRectF &rect) const override;
    std::optional<double> baseline(double width) const override;
    // Where each child is painted inside `rect`, in the order of the children.
    std::vector<QRectF> childRects(const QRectF &rect) const;
    bool shrinkWrap = false;

private:
    std::vector<double> widths(double width) const;
    // Top offset of each child on the shared baseline, and that baseline (Align::baseline).
    std::vector<double> baselineOffsets(const std::vector<double> &widths, double *shared = nullptr) const;
    std::vector<ElementPtr> m_children;
    Qt::LayoutDirection m_direction;
    double m_spacing;
    Align m_cross;
    MainAlign m_main;
};

class Column : public Element
{
public:
    Column(std::vector<ElementPtr> children, Qt::LayoutDirection direction, Align cross = Align::stretch,
           double spacing = 0);
    double preferredWidth(double available) const override;
    double height(double width) const override;
    void paint(QPainter &painter, const QRectF &rect) const override;
    // Extra height goes to this child (filling a box of a set height).
    int expandingChild = -1;

private:
    double childWidth(const ElementPtr &child, double width) const;
    std::vector<ElementPtr> m_children;
    Qt::LayoutDirection m_direction;
    Align m_cross;
    double m_spacing;
};

struct BoxStyle
{
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    double radius = 0;
    Insets padding;
    std::optional<double> minWidth = std::nullopt, maxWidth = std::nullopt, minHeight = std::nullopt,
                          height = std::nullopt;
};

class Box : public Element
{
public:
    Box(ElementPtr child, BoxStyle style);
    double preferredWidth(double available) const override;
    double height(double width) const override;
    void paint(QPainter &painter, const QRectF &rect) const override;
    std::optional<double> baseline(double width) const override;

private:
    ElementPtr m_child;
    BoxStyle m_style;
};

// The child, with the area it is painted in made a link to an address (nothing when the address is
// empty). Sizes, flex and fixed width are the child's.
class Link : public Element
{
public:
    Link(ElementPtr child, QString uri);
    double preferredWidth(double available) const override { return m_child->preferredWidth(available); }
    double height(double width) const override { return m_child->height(width); }
    void paint(QPainter &painter, const QRectF &rect) const override;
    std::optional<double> baseline(double width) const override { return m_child->baseline(width); }
    const QString &uri() const { return m_uri; }

private:
    ElementPtr m_child;
    QString m_uri;
};

class Wrap : public Element
{
public:
    Wrap(std::vector<ElementPtr> children, Qt::LayoutDirection direction, double spacing, double runSpacing,
         Align runAlign = Align::start);
    double preferredWidth(double available) const override;
    double height(double width) const override;
    void paint(QPainter &painter, const QRectF &rect) const override;

private:
    struct Placed
    {
        QRectF rect;
        int index;
    };
    std::vector<Placed> place(double width) const;
    std::vector<ElementPtr> m_children;
    Qt::LayoutDirection m_direction;
    double m_spacing, m_runSpacing;
    Align m_runAlign;
};

class Image : public Element
{
public:
    Image(QImage image, double width, double height, bool cover = false, double radius = 0);
    double preferredWidth(double available) const override;
    double height(double) const override { return m_height; }
    void paint(QPainter &painter, const QRectF &rect) const override;

private:
    QImage m_image;
    double m_width, m_height;
    bool m_cover;
    double m_radius;
};

class QrCode : public Element
{
public:
    QrCode(const QString &text, double size, QColor dark, QColor light = Qt::white);
    double preferredWidth(double) const override { return m_size; }
    double height(double) const override { return m_size; }
    void paint(QPainter &painter, const QRectF &rect) const override;
    // Module grid of the text at error-correction level L (empty when it cannot be encoded).
    static std::vector<std::vector<bool>> modules(const QString &text);

private:
    std::vector<std::vector<bool>> m_modules;
    double m_size;
    QColor m_dark, m_light;
};

// A painted element of its own (checkbox marks and the like).
class Custom : public Element
{
public:
    Custom(double width, double height, std::function<void(QPainter &, const QRectF &)> painter);
    double preferredWidth(double available) const override;
    double height(double) const override { return m_height; }
    void paint(QPainter &painter, const QRectF &rect) const override;

private:
    double m_width, m_height;
    std::function<void(QPainter &, const QRectF &)> m_paint;
};

struct TableColumn
{
    double relative = 1;
    std::optional<double> fixed = std::nullopt;
};

struct GridLine
{
    QColor color = Qt::transparent;
    double width = 0;
};

struct TableGrid
{
    GridLine top, bottom, left, right, horizontalInside, verticalInside;
    static TableGrid uniform(QColor color, double width)
    {
        const GridLine line{color, width};
        return {line, line, line, line, line, line};
    }
};

// Columns run from the left, or from the right in a right-to-left table (the first column and the
// first cell of every row at the right edge). Rows may be cut between pages; the caption row
// stands once.
class Table : public Element
{
public:
    Table(std::vector<TableColumn> columns, TableGrid grid, Qt::LayoutDirection direction = Qt::LeftToRight);
    void addRow(std::vector<ElementPtr> cells, QColor fill = Qt::transparent);
    double height(double width) const override;
    void paint(QPainter &painter, const QRectF &rect) const override;
    int pieceCount() const override { return int(m_rows.size()); }
    double pieceHeight(int piece, double width) const override;
    void paintPieces(QPainter &painter, const QRectF &rect, int first, int last) const override;

private:
    struct TableRow
    {
        std::vector<ElementPtr> cells;
        QColor fill;
    };
    std::vector<double> columnWidths(double width) const;
    // The left edge of each column inside `rect`.
    std::vector<double> columnLefts(const QRectF &rect, const std::vector<double> &widths) const;
    std::vector<TableColumn> m_columns;
    TableGrid m_grid;
    Qt::LayoutDirection m_direction;
    std::vector<TableRow> m_rows;
};

// One flowing A4 section: background, optional repeated header, footer on every page, body.
class Document
{
public:
    using PageElement = std::function<ElementPtr(int pageIndex, int pageCount)>;

    explicit Document(QMarginsF margins);
    void setTitle(const QString &title) { m_title = title; }
    void setAuthor(const QString &author) { m_author = author; }
    void setSubject(const QString &subject) { m_subject = subject; }
    void setCreator(const QString &creator) { m_creator = creator; }
    // A4 turned a quarter: 841.89 points wide, 595.28 high.
    void setLandscape(bool landscape) { m_landscape = landscape; }
    QSizeF pageSize() const
    {
        return m_landscape ? QSizeF(pageHeight, pageWidth) : QSizeF(pageWidth, pageHeight);
    }
    // The properties written into the file's information dictionary and its metadata.
    DocumentInfo info() const;
    void setBackground(std::function<void(QPainter &, const QRectF &)> background)
    {
        m_background = std::move(background);
    }
    void setHeader(PageElement header) { m_header = std::move(header); }
    // In the bottom margin (anchored to its bottom), or taking room above the bottom margin.
    void setFooter(PageElement footer, bool inBottomMargin)
    {
        m_footer = std::move(footer);
        m_footerInMargin = inBottomMargin;
    }
    void add(ElementPtr element) { m_body.push_back(std::move(element)); }

    // Lays out and paints every page; returns the PDF bytes.
    QByteArray render();
    int pageCount() const { return m_pageCount; }

    // Renders one document on several threads: each builds its own copy with `make` (texts are
    // laid out with the fonts of the thread that draws them), measures a share of every element's
    // pieces, paginates from the shared heights and paints a run of pages into its own PDF; the
    // parts are joined into one file. `make` must build the same document every time.
    static QByteArray renderOnThreads(const std::function<std::unique_ptr<Document>()> &make, int threads);

    // A4 upright.
    static constexpr double pageWidth = 595.2756;  // 210 mm
    static constexpr double pageHeight = 841.8898; // 297 mm
    // The one producer every document names.
    static inline const QString producer = QStringLiteral("ZELTO Zuzozuva");

private:
    struct Slice
    {
        int element;
        int first, last;
        double top, height;
    };
    struct Frame
    {
        double width, headerHeight, footerHeight, contentTop, contentBottom;
    };
    std::vector<std::vector<Slice>> paginate(double contentTop, double contentBottom,
                                             const std::function<double(int, int)> &pieceHeight) const;
    Frame frame() const;
    void paintPages(Canvas &canvas, const Frame &frame, const std::vector<std::vector<Slice>> &pages, int first,
                    int last) const;

    QMarginsF m_margins;
    QString m_title, m_author, m_subject, m_creator;
    bool m_landscape = false;
    std::function<void(QPainter &, const QRectF &)> m_background;
    PageElement m_header, m_footer;
    bool m_footerInMargin = true;
    std::vector<ElementPtr> m_body;
    int m_pageCount = 0;
};

// The device whose metrics texts are measured with while a document renders.
QPaintDevice *metricsDevice();

} // namespace pdf
