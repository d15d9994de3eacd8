/*
 * Shows a block of wrapped text by laying it out in a QTextDocument and painting that. The
 * constructor fixes text, direction and line spacing; afterwards only the document's text width
 * changes. Measuring, resizing and painting share that one document, so each sets the width it
 * needs.
 */
#include "screens/handbook/handbook_paragraph.h"

#include "core/format/bidi_text.h"
#include "core/format/bidi.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

HandbookParagraph::HandbookParagraph(const QString &text, const QFont &font, const QColor &color,
                                     Qt::LayoutDirection direction, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(font);
    setLayoutDirection(direction);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(font);
    QTextOption option = m_document.defaultTextOption();
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    // Numbers and amounts inside right-to-left words stay whole, as in every label of the page.
    m_document.setPlainText(format::pageParagraph(format::isolateNumbers(text)));
    // The block format is merged after the text is set, because it applies to the blocks that
    // exist at that moment.
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setLineHeight(kLineHeightPercent, QTextBlockFormat::ProportionalHeight);
    spaced.setLayoutDirection(direction);
    spaced.setAlignment(Qt::AlignLeading);
    cursor.mergeBlockFormat(spaced);
}

QTextBlockFormat HandbookParagraph::blockFormat() const
{
    return m_document.firstBlock().blockFormat();
}

int HandbookParagraph::heightForWidth(int width) const
{
    // The document is laid out at the asked width for measuring, then put back to the widget's own
    // width so that a size query does not disturb what is painted. Widths below 1 are raised to 1,
    // since a negative text width would turn wrapping off.
    m_document.setTextWidth(std::max(1, width));
    // Rounded up so that a fractional last line is not cut off.
    const int height = int(std::ceil(m_document.size().height()));
    m_document.setTextWidth(this->width() > 0 ? this->width() : std::max(1, width));
    return height;
}

QSize HandbookParagraph::sizeHint() const
{
    constexpr int kReadingWidth = 480;
    return {kReadingWidth, heightForWidth(kReadingWidth)};
}

QSize HandbookParagraph::minimumSizeHint() const
{
    // The height follows the width (heightForWidth); alone, the paragraph needs one line.
    return {40, fontMetrics().lineSpacing()};
}

void HandbookParagraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document.setTextWidth(width());
}

void HandbookParagraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The text carries no colour of its own, so the layout takes it from this palette entry.
    context.palette.setColor(QPalette::Text, m_color);
    m_document.documentLayout()->draw(&painter, context);
}
