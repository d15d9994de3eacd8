/*
 * Builds PDF pages from a tree of elements. A parent offers a width, its children answer with
 * preferred widths and heights, and painting then hands down rectangles worked out by the same
 * rules, so both passes must agree for a given width. A document cuts its body into pieces, deals
 * them out to pages between header and footer, and paints page by page onto a canvas. Text is
 * measured against a device kept per thread, so that device has to be set before anything is
 * measured. The threaded render repeats these steps in lockstep on several copies of the document
 * and joins their pages in order.
 */
#include "services/pdf/pdf_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QGuiApplication>
#include <QThreadPool>

#include "core/errors.h"
#include "core/on_demand_library.h"
#include "services/pdf/pdf_canvas.h"
#include "services/pdf/pdf_join.h"

#include <qrencode.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <exception>
#include <latch>
#include <mutex>
#include <thread>

namespace pdf {

namespace {

// Per thread: documents may render on several threads at once.
QPaintDevice *&currentDevice()
{
    static thread_local QPaintDevice *device = nullptr;
    return device;
}

// Makes a device the one this thread measures with, and puts the earlier one back at the end, so
// scopes can nest. The slot is per thread, so a scope has to end on the thread that began it, and
// before its device is destroyed.
struct DeviceScope
{
    explicit DeviceScope(QPaintDevice *device) : previous(currentDevice()) { currentDevice() = device; }
    ~DeviceScope() { currentDevice() = previous; }
    QPaintDevice *previous;
};

// Counts the changes of the font database. Qt empties the font cache of the thread that makes a
// change and no other, so a pool thread that drew before one empties its own before it draws
// again (else it would keep the engines of the fonts as they were). Without a GUI application
// nothing is counted, and the pool is not used.
std::atomic<quint64> *fontChanges()
{
    // The first call decides for the rest of the process: the pointer is set once, and stays null
    // if there was no GUI application at that moment.
    static std::atomic<quint64> *const changes = []() -> std::atomic<quint64> * {
        if (!qGuiApp)
            return nullptr;
        // Not freed, so the pointer handed out stays valid for pool threads until the process
        // ends.
        auto *counter = new std::atomic<quint64>(0);
        // A direct connection counts on the thread that emits the signal, before the emission
        // returns, instead of waiting for the application's event loop.
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [counter] { ++*counter; },
                         Qt::DirectConnection);
        return counter;
    }();
    return changes;
}

// On a pool thread, before it draws: its font cache as fresh as the font database.
void refreshThreadFonts(const std::atomic<quint64> &changes)
{
    // A thread that has not drawn yet holds 0. If the counter stands at 3, its first call empties
    // the cache and notes 3, and a second call at 3 does nothing.
    static thread_local quint64 seen = 0;
    // Read once before the clearing: a change from 3 to 4 that arrives meanwhile leaves 3 noted,
    // so the next call clears again.
    const quint64 now = changes.load();
    if (seen != now) {
        clearThreadFontCache();
        seen = now;
    }
}

// A device at 72 dots per inch for measuring outside a render (one unit is one point).
QPaintDevice *fallbackDevice()
{
    // One image per thread, so that threads measuring at the same time share no paint device.
    static thread_local QImage image = [] {
        QImage device(1, 1, QImage::Format_ARGB32);
        // 72 dots per inch divided by 0.0254 metres per inch is 2834.6, rounded to the whole
        // number the setter takes.
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
        return device;
    }();
    return &image;
}

// The left edge for something of the given width inside the rectangle, with start and end read in
// the direction. For a width of 50 in 0 to 200, start gives 0 left to right and 150 right to left,
// end gives the reverse, and center gives 75 in both. Stretch and baseline count as start.
double startX(Qt::LayoutDirection direction, Align align, const QRectF &rect, double width)
{
    switch (align) {
    case Align::center:
        return rect.left() + (rect.width() - width) / 2;
    case Align::end:
        return direction == Qt::RightToLeft ? rect.left() : rect.right() - width;
    case Align::start:
    case Align::stretch:
    case Align::baseline:
        break;
    }
    return direction == Qt::RightToLeft ? rect.right() - width : rect.left();
}

} // namespace

// The device that text is measured with: the canvas of the render running on this thread, or else
// the 72 dpi image. Layouts keep the metrics of the device they were made with, so a text measured
// before a render does not pick up the canvas later.
QPaintDevice *metricsDevice()
{
    return currentDevice() ? currentDevice() : fallbackDevice();
}

// Ignores the piece number and answers for the whole element. An element that can break between
// pages, as Table does, overrides this together with paintPieces, and the two must use the same
// heights.
double Element::pieceHeight(int, double width) const
{
    return height(width);
}

void Element::paintPieces(QPainter &painter, const QRectF &rect, int, int) const
{
    paint(painter, rect);
}

// ---------------------------------------------------------------------------------------------
// Text

struct Text::Laid
{
    // The width this layout was made for, which laidOut compares with the width asked for.
    double width = -1;
    double height = 0;
    // The font in use, which is smaller than the style's when the text was shrunk to fit.
    QFont font;
    std::unique_ptr<QTextLayout> layout;
};

Text::Text(QString text, TextStyle style, bool shrinkToFit)
    : m_text(std::move(text)), m_style(std::move(style)), m_shrink(shrinkToFit)
{
    // QTextLayout does not break a line at a newline character, but it does at a line separator.
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

Text::~Text() = default;

// Breaks the text into lines and stacks them from y = 0, reporting the total height. A width of 0
// or less turns wrapping off, and maxLines of 0 sets no limit; beyond a limit the remaining text
// is left out without an ellipsis. Line spacing counts between lines only, so three lines of 10
// with a spacing of 2 give 34.
static std::unique_ptr<QTextLayout> makeLayout(const QString &text, const QFont &font, const TextStyle &style,
                                               double width, int maxLines, double *height)
{
    auto layout = std::make_unique<QTextLayout>(text, font, metricsDevice());
    QTextOption option;
    option.setTextDirection(style.direction);
    // Without the absolute flag Qt swaps left and right in right-to-left text; the alignment here
    // already names the real side.
    option.setAlignment(style.alignment | Qt::AlignAbsolute);
    // A word too long for the line is broken inside instead of running past the edge.
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    // Keeps the shaped text after endLayout, as the same layout is measured first and drawn later.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0;
    int count = 0;
    while (true) {
        if (maxLines > 0 && count >= maxLines)
            break;
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        if (width > 0)
            line.setLineWidth(width);
        if (count > 0)
            y += style.lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
    }
    layout->endLayout();
    *height = y;
    return layout;
}

// The width of the widest line without wrapping, measured once and kept, then capped by what is
// available. The kept value does not depend on the argument, so laidOut can ask with a huge one to
// get the natural width.
double Text::preferredWidth(double available) const
{
    if (!m_natural) {
        double ignored = 0;
        auto layout = makeLayout(m_text, m_style.font, m_style, 0, 0, &ignored);
        double widest = 0;
        for (int i = 0; i < layout->lineCount(); ++i)
            widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
        // Rounds up and leaves a little slack, so that laying the text out at this width does not
        // wrap it through a rounding error: 41.234 becomes 4124.4, then 4125, then 41.25.
        m_natural = std::ceil(widest * 100 + 1) / 100;
    }
    return std::min(*m_natural, available);
}

// Keeps one layout, the one for the last width, so that height, baseline and paint at the same
// width share the work. A call with another width replaces it, which ends the life of the
// reference returned before. As this const method writes the cache, two threads must not use one
// Text at the same time.
const Text::Laid &Text::laidOut(double width) const
{
    if (m_cache && std::abs(m_cache->width - width) < 0.01)
        return *m_cache;
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->font = m_style.font;
    if (m_shrink) {
        // Scales the font by the missing width, down to half its size. A natural width of 200 in
        // 150 gives 0.75, so 10 points become 7.5; in 60 the factor stops at 0.5, and only the
        // first line of what then wraps is kept.
        const double natural = preferredWidth(1e9);
        if (natural > width && natural > 0) {
            const double factor = std::max(0.5, width / natural);
            laid->font.setPointSizeF(m_style.font.pointSizeF() * factor);
        }
    }
    // At least 1, because makeLayout takes 0 as a request not to wrap.
    laid->layout = makeLayout(m_text, laid->font, m_style, std::max(width, 1.0),
                              m_shrink ? 1 : m_style.maxLines, &laid->height);
    m_cache = std::move(laid);
    return *m_cache;
}

// An empty text still takes the height of one line, so a blank value does not make its row or
// column collapse.
double Text::height(double width) const
{
    if (m_text.isEmpty())
        return QFontMetricsF(m_style.font, metricsDevice()).height();
    return laidOut(width).height;
}

// The distance from the top to the baseline of the first line, which lets a Row line up texts of
// different sizes.
std::optional<double> Text::baseline(double width) const
{
    if (m_text.isEmpty())
        return QFontMetricsF(m_style.font, metricsDevice()).ascent();
    const Laid &laid = laidOut(width);
    if (laid.layout->lineCount() == 0)
        return std::nullopt;
    const QTextLine line = laid.layout->lineAt(0);
    return line.y() + line.ascent();
}

void Text::paint(QPainter &painter, const QRectF &rect) const
{
    if (m_text.isEmpty())
        return;
    // Reuses the layout made while measuring when the width is unchanged. The height of the
    // rectangle does not clip the text.
    const Laid &laid = laidOut(rect.width());
    painter.save();
    painter.setPen(m_style.color);
    laid.layout->draw(&painter, rect.topLeft());
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Gap, Bar, Custom

Gap::Gap(double width, double height) : m_width(width), m_height(height)
{
    fixedWidth = width;
    // Tells paginate to drop the gap where it would open a page after the first.
    collapsesAtPageTop = true;
}

Bar::Bar(QColor color, double thickness, std::optional<double> width, double band)
    : m_color(color), m_thickness(thickness), m_band(band)
{
    // Without a width the bar takes all the room it is offered.
    fixedWidth = width;
}

double Bar::preferredWidth(double available) const
{
    return fixedWidth ? std::min(*fixedWidth, available) : available;
}

void Bar::paint(QPainter &painter, const QRectF &rect) const
{
    // The rectangle may be higher than the bar is thick; the bar lies in its middle.
    const double top = rect.top() + (rect.height() - m_thickness) / 2;
    painter.fillRect(QRectF(rect.left(), top, rect.width(), m_thickness), m_color);
}

Custom::Custom(double width, double height, std::function<void(QPainter &, const QRectF &)> painter)
    : m_width(width), m_height(height), m_paint(std::move(painter))
{
}

double Custom::preferredWidth(double available) const
{
    return std::min(m_width, available);
}

void Custom::paint(QPainter &painter, const QRectF &rect) const
{
    // Keeps the pen, clip or transform the callback sets from reaching the elements painted after
    // it.
    painter.save();
    m_paint(painter, rect);
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Row

Row::Row(std::vector<ElementPtr> children, Qt::LayoutDirection direction, double spacing, Align cross,
         MainAlign main)
    : m_children(std::move(children)), m_direction(direction), m_spacing(spacing), m_cross(cross), m_main(main)
{
    // A null child stands for a part left out. Dropping it here means that it takes no spacing and
    // that the other methods can use the children without a check.
    std::erase(m_children, nullptr);
}

// Shares the width in three rounds: fixed widths in full, then preferred widths out of what is
// left, then the rest among flex children by weight. With a width of 200, spacing 10 and children
// fixed at 40, preferring 60 and flexible, the last gets 180 - 40 - 60 = 80; two flexible ones of
// weight 1 and 3 would split what is left one to three.
std::vector<double> Row::widths(double width) const
{
    std::vector<double> result(m_children.size(), 0);
    // The count becomes a double before 1 is taken off, since an unsigned 0 - 1 would wrap round;
    // an empty row gets no spacing.
    double remaining = width - m_spacing * std::max<double>(0, double(m_children.size()) - 1);
    double flexTotal = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        const auto &child = m_children[i];
        if (child->fixedWidth) {
            result[i] = *child->fixedWidth;
            remaining -= result[i];
        } else if (child->flex > 0) {
            flexTotal += child->flex;
        }
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        const auto &child = m_children[i];
        if (!child->fixedWidth && child->flex <= 0) {
            // Children are served in order, so when room runs short the later ones get less, down
            // to 0.
            result[i] = std::max(0.0, child->preferredWidth(std::max(0.0, remaining)));
            remaining -= result[i];
        }
    }
    if (flexTotal > 0) {
        const double share = std::max(0.0, remaining);
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (!m_children[i]->fixedWidth && m_children[i]->flex > 0)
                result[i] = share * m_children[i]->flex / flexTotal;
        }
    }
    return result;
}

// A flexible child makes the row ask for all the room there is. With shrinkWrap such a child
// counts with its preferred width instead, and the row stays as narrow as its content.
double Row::preferredWidth(double available) const
{
    const bool hasFlex = std::any_of(m_children.begin(), m_children.end(),
                                     [](const ElementPtr &c) { return c->flex > 0 && !c->fixedWidth; });
    if (hasFlex && !shrinkWrap)
        return available;
    double total = m_spacing * std::max<double>(0, double(m_children.size()) - 1);
    for (const auto &child : m_children)
        total += child->fixedWidth ? *child->fixedWidth : child->preferredWidth(available);
    return std::min(total, available);
}

// How far each child has to move down so that the baselines meet. Baselines at 9 and 6 give
// offsets of 0 and 3, and 9 goes out through shared.
std::vector<double> Row::baselineOffsets(const std::vector<double> &w, double *shared) const
{
    // A child without text stands on the baseline with its bottom edge.
    std::vector<double> above(m_children.size(), 0);
    double highest = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        above[i] = m_children[i]->baseline(w[i]).value_or(m_children[i]->height(w[i]));
        highest = std::max(highest, above[i]);
    }
    for (double &value : above)
        value = highest - value;
    if (shared)
        *shared = highest;
    return above;
}

// In a baseline row the offset counts too, as a small text that is lowered may reach below a
// taller neighbour.
double Row::height(double width) const
{
    const auto w = widths(width);
    const std::vector<double> offsets = m_cross == Align::baseline ? baselineOffsets(w) : std::vector<double>(w.size(), 0);
    double tallest = 0;
    for (size_t i = 0; i < m_children.size(); ++i)
        tallest = std::max(tallest, offsets[i] + m_children[i]->height(w[i]));
    return tallest;
}

// Rows with another alignment report none, so a baseline row around them stands them on their
// bottom edge.
std::optional<double> Row::baseline(double width) const
{
    if (m_cross != Align::baseline || m_children.empty())
        return std::nullopt;
    double shared = 0;
    baselineOffsets(widths(width), &shared);
    return shared;
}

std::vector<QRectF> Row::childRects(const QRectF &rect) const
{
    const auto w = widths(rect.width());
    double used = m_spacing * std::max<double>(0, double(m_children.size()) - 1);
    for (double v : w)
        used += v;
    // Room is left over here only when no flexible child has taken it; when the children need more
    // than the row has, it is 0.
    const double free = std::max(0.0, rect.width() - used);
    double offset = 0;
    double extraSpacing = 0;
    // Turns the free room into a starting offset and extra space between children. With 30 free
    // and two children, center starts at 15, spaceBetween puts 30 between them, and spaceEvenly
    // uses 10 three times.
    switch (m_main) {
    case MainAlign::start:
        break;
    case MainAlign::end:
        offset = free;
        break;
    case MainAlign::center:
        offset = free / 2;
        break;
    case MainAlign::spaceBetween:
        if (m_children.size() > 1)
            extraSpacing = free / double(m_children.size() - 1);
        break;
    case MainAlign::spaceEvenly:
        // The same space before the first child, between every two and after the last.
        extraSpacing = free / double(m_children.size() + 1);
        offset = extraSpacing;
        break;
    }
    const std::vector<double> lowered = m_cross == Align::baseline ? baselineOffsets(w) : std::vector<double>();
    const bool rtl = m_direction == Qt::RightToLeft;
    std::vector<QRectF> rects;
    rects.reserve(m_children.size());
    double cursor = offset;
    for (size_t i = 0; i < m_children.size(); ++i) {
        const auto &child = m_children[i];
        // Stretch gives the child the full height of the row, so that its fill or border reaches
        // the bottom; otherwise it keeps its own height.
        const double h = m_cross == Align::stretch ? rect.height() : child->height(w[i]);
        double y = rect.top();
        if (m_cross == Align::center)
            y += (rect.height() - h) / 2;
        else if (m_cross == Align::end)
            y += rect.height() - h;
        else if (m_cross == Align::baseline)
            y += lowered[i];
        // The cursor runs from the reading start, so right to left the first child stands at the
        // right edge and the order of the children need not be reversed.
        const double x = rtl ? rect.right() - cursor - w[i] : rect.left() + cursor;
        rects.emplace_back(x, y, w[i], h);
        cursor += w[i] + m_spacing + extraSpacing;
    }
    return rects;
}

void Row::paint(QPainter &painter, const QRectF &rect) const
{
    const std::vector<QRectF> rects = childRects(rect);
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->paint(painter, rects[i]);
}

// ---------------------------------------------------------------------------------------------
// Column

Column::Column(std::vector<ElementPtr> children, Qt::LayoutDirection direction, Align cross, double spacing)
    : m_children(std::move(children)), m_direction(direction), m_cross(cross), m_spacing(spacing)
{
    // The index in expandingChild refers to the list after null children are gone.
    std::erase(m_children, nullptr);
}

// A fixed width comes before stretching, and is cut to the column, unlike in a Row. Height and
// paint both get widths from here; if they differed, a text could wrap to more lines than were
// measured.
double Column::childWidth(const ElementPtr &child, double width) const
{
    if (m_cross == Align::stretch && !child->fixedWidth)
        return width;
    if (child->fixedWidth)
        return std::min(*child->fixedWidth, width);
    return std::min(child->preferredWidth(width), width);
}

double Column::preferredWidth(double available) const
{
    double widest = 0;
    for (const auto &child : m_children)
        widest = std::max(widest, child->fixedWidth ? *child->fixedWidth : child->preferredWidth(available));
    return std::min(widest, available);
}

double Column::height(double width) const
{
    double total = m_spacing * std::max<double>(0, double(m_children.size()) - 1);
    for (const auto &child : m_children)
        total += child->height(childWidth(child, width));
    return total;
}

void Column::paint(QPainter &painter, const QRectF &rect) const
{
    // Height the children do not need goes to the chosen child; a negative index means that there
    // is none. In a rectangle 100 high with children of 20 and 30 and no spacing, choosing the
    // second paints it 80 high.
    const double extra = expandingChild >= 0 ? std::max(0.0, rect.height() - height(rect.width())) : 0;
    double y = rect.top();
    for (size_t i = 0; i < m_children.size(); ++i) {
        const auto &child = m_children[i];
        const double w = childWidth(child, rect.width());
        double h = child->height(w);
        if (int(i) == expandingChild)
            h += extra;
        const double x = startX(m_direction, m_cross, rect, w);
        child->paint(painter, QRectF(x, y, w, h));
        y += h + m_spacing;
    }
}

// ---------------------------------------------------------------------------------------------
// Box

Box::Box(ElementPtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) { }

double Box::preferredWidth(double available) const
{
    // The content is measured in the limit less the padding. The limit is applied last, so it wins
    // over a minimum width that is larger.
    double limit = available;
    if (m_style.maxWidth)
        limit = std::min(limit, *m_style.maxWidth);
    double inner = m_child ? m_child->preferredWidth(std::max(0.0, limit - m_style.padding.width())) : 0;
    double width = inner + m_style.padding.width();
    if (m_style.minWidth)
        width = std::max(width, *m_style.minWidth);
    return std::min(width, limit);
}

// A set height replaces the measured one and the minimum as well; the child is not asked, and
// paint does not clip it to the box.
double Box::height(double width) const
{
    if (m_style.height)
        return *m_style.height;
    double h = (m_child ? m_child->height(std::max(0.0, width - m_style.padding.width())) : 0)
             + m_style.padding.height();
    if (m_style.minHeight)
        h = std::max(h, *m_style.minHeight);
    return h;
}

// The child's baseline moved down by the top padding. The border does not count, as it is drawn
// inside the box and takes no room of its own.
std::optional<double> Box::baseline(double width) const
{
    if (!m_child)
        return std::nullopt;
    const auto inner = m_child->baseline(std::max(0.0, width - m_style.padding.width()));
    if (!inner)
        return std::nullopt;
    return m_style.padding.top + *inner;
}

void Box::paint(QPainter &painter, const QRectF &rect) const
{
    if (m_style.fill.alpha() > 0 || (m_style.borderWidth > 0 && m_style.border.alpha() > 0)) {
        painter.save();
        // A pen is centred on its path, so the outline moves in by half the border to keep the
        // stroke inside the rectangle.
        const double half = m_style.borderWidth / 2;
        const QRectF outline = rect.adjusted(half, half, -half, -half);
        painter.setPen(m_style.borderWidth > 0 && m_style.border.alpha() > 0
                           ? QPen(m_style.border, m_style.borderWidth)
                           : QPen(Qt::NoPen));
        painter.setBrush(m_style.fill.alpha() > 0 ? QBrush(m_style.fill) : QBrush(Qt::NoBrush));
        // A large radius gives round ends: for an outline of 60 by 16 it is cut to 8.
        const double radius = std::min(m_style.radius, std::min(outline.width(), outline.height()) / 2);
        if (radius > 0)
            painter.drawRoundedRect(outline, radius, radius);
        else
            painter.drawRect(outline);
        painter.restore();
    }
    if (m_child) {
        const Insets &p = m_style.padding;
        m_child->paint(painter, rect.adjusted(p.left, p.top, -p.right, -p.bottom));
    }
}

// ---------------------------------------------------------------------------------------------
// Wrap

Wrap::Wrap(std::vector<ElementPtr> children, Qt::LayoutDirection direction, double spacing, double runSpacing,
           Align runAlign)
    : m_children(std::move(children)), m_direction(direction), m_spacing(spacing), m_runSpacing(runSpacing),
      m_runAlign(runAlign)
{
    std::erase(m_children, nullptr);
}

// Fills lines from left to right and fixes each line's position once its content is known. The
// rectangles are relative to the wrap's own corner, and the index leads back to the child. Height
// and paint both call this, so they break the lines in the same places.
std::vector<Wrap::Placed> Wrap::place(double width) const
{
    std::vector<Placed> placed;
    std::vector<Placed> run;
    double x = 0, y = 0, runHeight = 0;
    // Closes the current line: finds its shift for the alignment, centres its children in the
    // line's height, and starts the next line below.
    auto flush = [&] {
        double runWidth = run.empty() ? 0 : run.back().rect.right();
        double shift = 0;
        if (m_runAlign == Align::center)
            shift = (width - runWidth) / 2;
        else if (m_runAlign == Align::end)
            shift = width - runWidth;
        for (Placed p : run) {
            p.rect.moveTop(y + (runHeight - p.rect.height()) / 2);
            double left = p.rect.left() + shift;
            // Mirrored after the shift, so end means the left side here. In a width of 200, a
            // child of 50 at 0 moves to 150.
            if (m_direction == Qt::RightToLeft)
                left = width - left - p.rect.width();
            p.rect.moveLeft(left);
            placed.push_back(p);
        }
        run.clear();
        y += runHeight + m_runSpacing;
        runHeight = 0;
        x = 0;
    };
    for (size_t i = 0; i < m_children.size(); ++i) {
        const auto &child = m_children[i];
        const double w = std::min(child->fixedWidth ? *child->fixedWidth : child->preferredWidth(width), width);
        // The first child of a line is taken even when it fills the width, so no empty line
        // arises. With a width of 100, spacing 5 and children of 40, 50 and 30, the second ends at
        // 95 and the third would end at 130, so it starts a new line. The 0.01 absorbs rounding.
        if (!run.empty() && x + w > width + 0.01)
            flush();
        const double h = child->height(w);
        run.push_back({QRectF(x, 0, w, h), int(i)});
        x += w + m_spacing;
        runHeight = std::max(runHeight, h);
    }
    if (!run.empty())
        flush();
    return placed;
}

// The width of all children on one line; wrapping begins when less than that is available.
double Wrap::preferredWidth(double available) const
{
    double total = m_spacing * std::max<double>(0, double(m_children.size()) - 1);
    for (const auto &child : m_children)
        total += child->fixedWidth ? *child->fixedWidth : child->preferredWidth(available);
    return std::min(total, available);
}

double Wrap::height(double width) const
{
    // Taken from the rectangles, because the running y in place also holds the spacing after the
    // last line.
    double bottom = 0;
    for (const Placed &p : place(width))
        bottom = std::max(bottom, p.rect.bottom());
    return bottom;
}

void Wrap::paint(QPainter &painter, const QRectF &rect) const
{
    for (const Placed &p : place(rect.width()))
        m_children[size_t(p.index)]->paint(painter, p.rect.translated(rect.topLeft()));
}

// ---------------------------------------------------------------------------------------------
// Image and QR code

Image::Image(QImage image, double width, double height, bool cover, double radius)
    : m_image(std::move(image)), m_width(width), m_height(height), m_cover(cover), m_radius(radius)
{
    fixedWidth = width;
}

double Image::preferredWidth(double available) const
{
    return std::min(m_width, available);
}

void Image::paint(QPainter &painter, const QRectF &rect) const
{
    // The room for the image stays reserved by the layout and is left blank.
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0)
        return;
    const QRectF box(rect.left() + (rect.width() - m_width) / 2, rect.top() + (rect.height() - m_height) / 2,
                     std::min(m_width, rect.width()), m_height);
    const double sx = box.width() / m_image.width();
    const double sy = box.height() / m_image.height();
    // Cover fills the box and lets the longer side overflow; otherwise the whole image fits
    // inside. An image of 200 by 100 in a box of 50 by 50 has scales 0.25 and 0.5, so it is drawn
    // 100 by 50 with cover and 50 by 25 without.
    const double scale = m_cover ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF drawn(m_image.width() * scale, m_image.height() * scale);
    const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    // Cuts off what cover lets overflow and rounds the corners. It replaces any clip already set,
    // until the restore.
    painter.setClipPath(clip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
    painter.restore();
}

namespace {

// The QR encoder is loaded with the first code drawn, not with the program.
const OnDemandLibrary &qrencode()
{
    static const OnDemandLibrary library(QStringLiteral(ZELTO_QRENCODE_LIBRARY));
    return library;
}

} // namespace

// The grid of the code for the text's UTF-8 bytes, indexed by row and then column, true for dark.
// The 0 lets the library choose the symbol size, and the lowest error correction keeps the grid
// small. When the library returns no code, for instance for a text too long to fit, the grid is
// empty and paint draws just the light square.
std::vector<std::vector<bool>> QrCode::modules(const QString &text)
{
    std::vector<std::vector<bool>> grid;
    const QByteArray bytes = text.toUtf8();
    static const auto encode = ZELTO_ON_DEMAND_FUNCTION(qrencode(), QRcode_encodeData);
    static const auto release = ZELTO_ON_DEMAND_FUNCTION(qrencode(), QRcode_free);
    QRcode *code = encode(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_L);
    if (!code)
        return grid;
    grid.assign(size_t(code->width), std::vector<bool>(size_t(code->width), false));
    // The lowest bit of each byte tells dark from light; the other bits hold the library's own
    // notes and are masked off.
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x)
            grid[size_t(y)][size_t(x)] = code->data[y * code->width + x] & 1;
    }
    // The code was allocated by the library and must be freed by its own function, after the bits
    // are copied.
    release(code);
    return grid;
}

QrCode::QrCode(const QString &text, double size, QColor dark, QColor light)
    : m_modules(modules(text)), m_size(size), m_dark(dark), m_light(light)
{
    fixedWidth = size;
}

void QrCode::paint(QPainter &painter, const QRectF &rect) const
{
    const QRectF box(rect.left(), rect.top(), m_size, m_size);
    painter.fillRect(box, m_light);
    if (m_modules.empty())
        return;
    // Light modules kept free on each side so that scanners can find the code. A grid of 21 counts
    // as 25, so at a size of 50 a module is 2 wide and the grid starts 4 in from the edge.
    const int quiet = 2;
    const int count = int(m_modules.size()) + 2 * quiet;
    const double module = m_size / count;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < int(m_modules.size()); ++y) {
        for (int x = 0; x < int(m_modules.size()); ++x) {
            if (m_modules[size_t(y)][size_t(x)])
                path.addRect(QRectF(box.left() + (x + quiet) * module, box.top() + (y + quiet) * module, module,
                                    module));
        }
    }
    painter.save();
    // Smoothing would leave faint seams between neighbouring dark squares; merging them with
    // simplified takes away the shared edges too.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path.simplified(), m_dark);
    painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Table

Table::Table(std::vector<TableColumn> columns, TableGrid grid, Qt::LayoutDirection direction)
    : m_columns(std::move(columns)), m_grid(grid), m_direction(direction)
{
}

// Left edges in column order, which is reading order. Widths of 30 and 70 in 0 to 100 give 0 and
// 30 left to right, and 70 and 0 right to left.
std::vector<double> Table::columnLefts(const QRectF &rect, const std::vector<double> &widths) const
{
    std::vector<double> lefts;
    lefts.reserve(widths.size());
    double used = 0;
    for (double w : widths) {
        lefts.push_back(m_direction == Qt::RightToLeft ? rect.right() - used - w : rect.left() + used);
        used += w;
    }
    return lefts;
}

void Table::addRow(std::vector<ElementPtr> cells, QColor fill)
{
    // Brings the row to the number of columns, so a cell's index is valid for the widths and
    // edges: missing cells become null and stay blank, extra ones are dropped.
    cells.resize(m_columns.size());
    m_rows.push_back({std::move(cells), fill});
}

// Fixed columns come first and the others share the rest by weight. With a width of 300, one
// column fixed at 60 and weights 1 and 2, the others get 80 and 160. If the fixed ones use up the
// width, the others get 0.
std::vector<double> Table::columnWidths(double width) const
{
    double fixed = 0, relative = 0;
    for (const auto &column : m_columns) {
        if (column.fixed)
            fixed += *column.fixed;
        else
            relative += column.relative;
    }
    const double free = std::max(0.0, width - fixed);
    std::vector<double> widths;
    for (const auto &column : m_columns)
        widths.push_back(column.fixed ? *column.fixed : (relative > 0 ? free * column.relative / relative : 0));
    return widths;
}

// A piece is one row, as high as its tallest cell, so a page break falls between rows and not
// inside one.
double Table::pieceHeight(int piece, double width) const
{
    const auto widths = columnWidths(width);
    double tallest = 0;
    const auto &row = m_rows[size_t(piece)];
    for (size_t c = 0; c < row.cells.size(); ++c) {
        if (row.cells[c])
            tallest = std::max(tallest, row.cells[c]->height(widths[c]));
    }
    return tallest;
}

double Table::height(double width) const
{
    double total = 0;
    for (int i = 0; i < pieceCount(); ++i)
        total += pieceHeight(i, width);
    return total;
}

void Table::paint(QPainter &painter, const QRectF &rect) const
{
    if (!m_rows.empty())
        paintPieces(painter, rect, 0, int(m_rows.size()) - 1);
}

// Draws a run of rows from the top of the rectangle, with row heights measured again by
// pieceHeight. Outer lines are drawn on each call, so a table split over pages is framed on each
// of them. The grid comes after the rows, so fills do not cover it.
void Table::paintPieces(QPainter &painter, const QRectF &rect, int first, int last) const
{
    const auto widths = columnWidths(rect.width());
    const auto lefts = columnLefts(rect, widths);
    std::vector<double> tops;
    double y = rect.top();
    for (int r = first; r <= last; ++r) {
        const double h = pieceHeight(r, rect.width());
        tops.push_back(y);
        const auto &row = m_rows[size_t(r)];
        if (row.fill.alpha() > 0)
            painter.fillRect(QRectF(rect.left(), y, rect.width(), h), row.fill);
        for (size_t c = 0; c < row.cells.size(); ++c) {
            if (row.cells[c])
                row.cells[c]->paint(painter, QRectF(lefts[c], y, widths[c], h));
        }
        y += h;
    }
    const double bottom = y;
    auto line = [&](const GridLine &g, QPointF a, QPointF b) {
        if (g.width <= 0 || g.color.alpha() == 0)
            return;
        painter.save();
        // Flat caps end the line exactly at its end points, so it does not stick out past the
        // table.
        painter.setPen(QPen(g.color, g.width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(a, b);
        painter.restore();
    };
    // Starts at the second row drawn here, since the first one's top edge belongs to the outer
    // line.
    for (size_t i = 1; i < tops.size(); ++i)
        line(m_grid.horizontalInside, {rect.left(), tops[i]}, {rect.right(), tops[i]});
    for (size_t c = 1; c < widths.size(); ++c) {
        // The edge a column shares with the one before it.
        const double x = m_direction == Qt::RightToLeft ? lefts[c - 1] : lefts[c];
        line(m_grid.verticalInside, {x, rect.top()}, {x, bottom});
    }
    line(m_grid.left, {rect.left(), rect.top()}, {rect.left(), bottom});
    line(m_grid.right, {rect.right(), rect.top()}, {rect.right(), bottom});
    line(m_grid.bottom, {rect.left(), bottom}, {rect.right(), bottom});
    line(m_grid.top, {rect.left(), rect.top()}, {rect.right(), rect.top()});
}

// ---------------------------------------------------------------------------------------------
// Document

Document::Document(QMarginsF margins) : m_margins(margins) { }

// Deals the pieces out to pages from top to bottom. A slice is a run of consecutive pieces of one
// element on one page, with its top and total height. The heights come through a function, so one
// render can measure on the spot and the other can read values measured earlier.
std::vector<std::vector<Document::Slice>> Document::paginate(double contentTop, double contentBottom,
                                                             const std::function<double(int, int)> &pieceHeight) const
{
    // Starts with one page, so an empty body still yields a page with its background, header and
    // footer.
    std::vector<std::vector<Slice>> pages(1);
    double y = contentTop;
    for (int e = 0; e < int(m_body.size()); ++e) {
        const auto &element = m_body[size_t(e)];
        for (int piece = 0; piece < element->pieceCount(); ++piece) {
            const bool pageEmpty = pages.back().empty();
            // The first page keeps its leading gap; on later pages a gap at the top is dropped.
            if (pageEmpty && element->collapsesAtPageTop && pages.size() > 1)
                continue;
            const double h = pieceHeight(e, piece);
            // A piece goes to a new page only if the current one holds something. A piece higher
            // than a whole page is therefore placed on an empty one and runs over, instead of
            // opening pages without end. The 0.01 absorbs rounding.
            if (y + h > contentBottom + 0.01 && !pageEmpty) {
                pages.emplace_back();
                y = contentTop;
                if (element->collapsesAtPageTop)
                    continue;
            }
            auto &slices = pages.back();
            // Extends the last slice when this piece follows directly on it. A table of five rows
            // with room for three becomes rows 0 to 2 on one page and 3 to 4 on the next.
            if (!slices.empty() && slices.back().element == e && slices.back().last == piece - 1) {
                slices.back().last = piece;
                slices.back().height += h;
            } else {
                slices.push_back({e, piece, piece, y, h});
            }
            y += h;
        }
    }
    return pages;
}

DocumentInfo Document::info() const
{
    return {m_title, m_author, m_subject, m_creator, producer};
}

// The content area that pages have in common. Header and footer are measured as for page 0 of 1,
// so their height must not depend on the page number. A page 842 high with margins of 40, a header
// of 60 and a footer of 20 leaves 100 to 782; a footer in the margin takes nothing from the
// content.
Document::Frame Document::frame() const
{
    Frame f{};
    const QSizeF page = pageSize();
    f.width = page.width() - m_margins.left() - m_margins.right();
    f.headerHeight = m_header ? m_header(0, 1)->height(f.width) : 0;
    f.footerHeight = m_footer && !m_footerInMargin ? m_footer(0, 1)->height(f.width) : 0;
    f.contentTop = m_margins.top() + f.headerHeight;
    f.contentBottom = page.height() - m_margins.bottom() - f.footerHeight;
    return f;
}

// Paints a range of pages but passes header and footer the page index and count of the whole
// document, so that numbering is right when each thread paints a part.
void Document::paintPages(Canvas &canvas, const Frame &f, const std::vector<std::vector<Slice>> &pages, int first,
                          int last) const
{
    const int pageCount = int(pages.size());
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF pageRect(QPointF(0, 0), pageSize());
    for (int p = first; p <= last; ++p) {
        // The canvas needs no new page for the first one painted, whichever number it has in the
        // document.
        if (p > first)
            canvas.newPage();
        if (m_background)
            m_background(painter, pageRect);
        if (m_header)
            m_header(p, pageCount)->paint(painter, QRectF(m_margins.left(), m_margins.top(), f.width, f.headerHeight));
        for (const Slice &slice : pages[size_t(p)]) {
            m_body[size_t(slice.element)]->paintPieces(
                painter, QRectF(m_margins.left(), slice.top, f.width, slice.height), slice.first, slice.last);
        }
        if (m_footer) {
            const ElementPtr footer = m_footer(p, pageCount);
            const double h = footer->height(f.width);
            double top = f.contentBottom;
            // Stands 10 below the content, but moves up if it would end less than 12 from the
            // page's edge. On a page 842 high with a bottom margin of 40, a footer of 30 goes to
            // the smaller of 812 and 800.
            if (m_footerInMargin)
                top = std::min(pageRect.height() - m_margins.bottom() + 10, pageRect.height() - 12 - h);
            footer->paint(painter, QRectF(m_margins.left(), top, f.width, h));
        }
    }
    // Ended here, because the callers finish the canvas next and the drawing must be complete by
    // then.
    painter.end();
}

Link::Link(ElementPtr child, QString uri) : m_child(std::move(child)), m_uri(std::move(uri))
{
    // Takes over the child's width and flex, so a row or column treats the link like the child
    // itself. The child must not be null.
    fixedWidth = m_child->fixedWidth;
    flex = m_child->flex;
}

void Link::paint(QPainter &painter, const QRectF &rect) const
{
    m_child->paint(painter, rect);
    Canvas::addLink(painter, rect, m_uri);
}

QByteArray Document::render()
{
    Canvas canvas(pageSize());
    QByteArray bytes;
    {
        // Set before frame, since that already measures the header and footer; the text then has
        // the canvas's metrics both when measured and when painted.
        DeviceScope scope(&canvas);
        const Frame f = frame();
        const auto pages = paginate(f.contentTop, f.contentBottom,
                                    [&](int e, int piece) { return m_body[size_t(e)]->pieceHeight(piece, f.width); });
        m_pageCount = int(pages.size());
        paintPages(canvas, f, pages, 0, m_pageCount - 1);
        bytes = canvas.finish();
    }
    return withDocumentInfo(bytes, info());
}

// Renders the same document as render, with the work split over threads. Each thread calls make
// for a copy of its own, as elements cache their layouts and cannot be shared. So make must allow
// calls at the same time and give equal documents: heights measured on one copy decide where
// another paints. The steps are build, measure, paginate and paint, with all threads meeting after
// each one.
QByteArray Document::renderOnThreads(const std::function<std::unique_ptr<Document>()> &make, int threads)
{
    threads = std::max(threads, 1);
    std::vector<std::unique_ptr<Document>> documents(static_cast<size_t>(threads));
    std::vector<QByteArray> parts(static_cast<size_t>(threads));
    // The piece heights of every element, each measured by one thread and read by all.
    std::vector<std::vector<double>> heights;
    // Where each element's pieces start in the run of all pieces of the body.
    std::vector<qsizetype> firstPiece;
    qsizetype pieceTotal = 0;
    std::vector<std::vector<Slice>> pages;
    // The first page each thread paints (one more entry: the page count).
    std::vector<int> firstPage(size_t(threads) + 1, 0);
    // What a thread writes in one step the others may read in the next without a lock. Within a
    // step, threads write to separate entries, or thread 0 alone fills the shared values.
    std::barrier sync(threads);
    std::atomic<bool> failed = false;
    std::mutex errorLock;
    std::exception_ptr error;
    DocumentInfo properties;

    const auto work = [&](int t) {
        // Every thread passes every barrier, also after a failure, so none waits forever.
        const auto step = [&](const std::function<void()> &run) {
            // After a failure the remaining steps are skipped but their barriers are still passed.
            // A thread may also skip its make this way, which is harmless to later steps since
            // they are skipped too.
            if (!failed.load()) {
                try {
                    run();
                } catch (...) {
                    const std::lock_guard lock(errorLock);
                    // Keeps the first exception, which the caller gets once all threads are done.
                    if (!error)
                        error = std::current_exception();
                    failed = true;
                }
            }
            sync.arrive_and_wait();
        };
        std::unique_ptr<Canvas> canvas;
        std::unique_ptr<DeviceScope> scope;
        Frame f{};
        step([&] {
            documents[size_t(t)] = make();
            canvas = std::make_unique<Canvas>(documents[size_t(t)]->pageSize());
            // Made on the thread that will measure and paint, as the current device is kept per
            // thread.
            scope = std::make_unique<DeviceScope>(canvas.get());
            f = documents[size_t(t)]->frame();
            // The tables have the same shape for all copies, so one thread sets them up and the
            // others use them from the next step on. For elements of 1, 5 and 1 pieces, firstPiece
            // is 0, 1 and 6, and the total is 7.
            if (t == 0) {
                properties = documents[0]->info();
                heights.resize(documents[0]->m_body.size());
                firstPiece.resize(heights.size());
                for (size_t e = 0; e < heights.size(); ++e) {
                    heights[e].assign(size_t(documents[0]->m_body[e]->pieceCount()), 0);
                    firstPiece[e] = pieceTotal;
                    pieceTotal += qsizetype(heights[e].size());
                }
            }
        });
        // None where this thread's make failed: the steps after it then run on no thread.
        const Document *const document = documents[size_t(t)].get();
        // Each thread measures one run of the body's pieces and later paints the pages that run
        // starts on, so that it draws mostly the texts it has laid out already.
        const auto shareStart = [&](int share) { return pieceTotal * share / threads; };
        step([&] {
            // Shares adjoin without gap or overlap: 7 pieces on three threads start at 0, 2 and 4
            // and end at 7.
            const qsizetype from = shareStart(t);
            const qsizetype to = shareStart(t + 1);
            for (size_t e = 0; e < heights.size(); ++e) {
                // The part of this element that falls into the share, possibly none. Of an element
                // holding pieces 1 to 5, the share from 2 up to 4 measures the element's own
                // pieces 1 and 2.
                const qsizetype begin = std::max(from, firstPiece[e]);
                const qsizetype end = std::min(to, firstPiece[e] + qsizetype(heights[e].size()));
                for (qsizetype at = begin; at < end; ++at) {
                    const qsizetype piece = at - firstPiece[e];
                    heights[e][size_t(piece)] = document->m_body[e]->pieceHeight(int(piece), f.width);
                }
            }
        });
        step([&] {
            if (t != 0)
                return;
            pages = document->paginate(f.contentTop, f.contentBottom,
                                      [&](int e, int piece) { return heights[size_t(e)][size_t(piece)]; });
            // A share's first page is the page of the first of its pieces that stands on one.
            const int count = int(pages.size());
            // Share 0 keeps page 0 from the initial values. Take shares starting at pieces 0, 2
            // and 4, and pages that end with pieces 2, 4 and 6: firstPage becomes 0, 0, 1, 3, so
            // thread 0 paints nothing, thread 1 page 0 and thread 2 pages 1 and 2.
            int share = 1;
            for (int p = 0; p < count && share < threads; ++p) {
                for (const Slice &slice : pages[size_t(p)]) {
                    const qsizetype last = firstPiece[size_t(slice.element)] + slice.last;
                    // At or past the start, because a share's first piece may be a gap that was
                    // dropped. Several shares can begin on the same page, hence a loop.
                    while (share < threads && last >= shareStart(share))
                        firstPage[size_t(share++)] = p;
                }
            }
            // Shares with no piece on a page start after the last one, and so does the closing
            // entry. The values do not fall from one share to the next, so each page is painted
            // exactly once.
            for (; share <= threads; ++share)
                firstPage[size_t(share)] = count;
        });
        step([&] {
            const int first = firstPage[size_t(t)];
            const int last = firstPage[size_t(t) + 1] - 1;
            // A thread without pages leaves its part empty, and the part is removed before
            // joining.
            if (last >= first) {
                document->paintPages(*canvas, f, pages, first, last);
                parts[size_t(t)] = canvas->finish();
            }
        });
        // Outside the steps, so it also happens after a failure. The scope goes first, since it
        // takes the canvas's pointer out of this thread's slot; a pool thread lives on and would
        // otherwise keep a pointer to a destroyed canvas.
        scope.reset();
        canvas.reset();
        documents[size_t(t)].reset();
    };

    // Shares go to the shared pool's idle threads where it has them: a thread that drew a report
    // before has its fonts loaded already, which a new thread does under Qt's font lock, one
    // thread after the other. Every share must run at once (they meet at each step), so a share
    // no pool thread is free for right now gets a thread of its own.
    std::latch done(threads - 1);
    // Null, and so no use of the pool, for a single thread or without a GUI application.
    std::atomic<quint64> *const changes = threads > 1 ? fontChanges() : nullptr;
    const auto pooled = [&work, &done, changes](int t) {
        // The pointer is not null here, as shares are offered to the pool only when there is a
        // counter.
        refreshThreadFonts(*changes);
        work(t);
        // Pool threads cannot be joined, so the latch tells when they are finished with this
        // function's local variables.
        done.count_down();
    };
    const auto own = [&work, &done](int t) {
        work(t);
        done.count_down();
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        // Returns false when no pool thread is free, instead of queueing. A queued share could
        // wait for a thread while the running shares wait for it at the barrier.
        if (!changes || !QThreadPool::globalInstance()->tryStart([&pooled, t] { pooled(t); }))
            workers.emplace_back(own, t);
    }
    // The calling thread takes share 0, after the others have been started, as it blocks at the
    // first barrier until all have arrived.
    work(0);
    for (std::thread &worker : workers)
        worker.join();
    done.wait();
    // Only after every thread has finished, since they refer to the local variables here, the
    // stored error included.
    if (error)
        std::rethrow_exception(error);
    // The remaining parts stay in thread order, which is page order.
    std::erase_if(parts, [](const QByteArray &part) { return part.isEmpty(); });
    return joinPdfParts(parts, properties);
}

} // namespace pdf
