#include "widgets/capped_label.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

CappedLabel::CappedLabel(int maxLines, QWidget *parent) : QLabel(parent), m_maxLines(std::max(1, maxLines))
{
    setWordWrap(m_maxLines > 1);
}

void CappedLabel::setFullText(const QString &text)
{
    if (text == m_full && !this->text().isEmpty())
        return;
    m_full = text;
    refit();
}

namespace {

// The text as it fits in `maxLines` lines of `width` pixels.
QString cutToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList shown;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs.at(p);
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QList<std::pair<int, int>> lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines.append({0, 0});
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const bool paragraphGoesOn = l + 1 < lines.size();
            const bool more = paragraphGoesOn || p + 1 < paragraphs.size();
            if (qsizetype(shown.size()) + 1 == maxLines && more) {
                // The last line that may be shown: the rest of its paragraph cut at the width, or the
                // line with an ellipsis after it when later paragraphs are left out.
                const QString rest = paragraph.mid(lines[l].first);
                QString last = paragraphGoesOn ? metrics.elidedText(rest, Qt::ElideRight, width) : rest + QChar(0x2026);
                if (metrics.horizontalAdvance(last) > width)
                    last = metrics.elidedText(rest + QStringLiteral("\u2026\u2026"), Qt::ElideRight, width);
                // Shaped in its faces the cut line may still run a little past the width and put its
                // ellipsis on a line of its own: it is cut shorter until it stands on one line.
                const int oneLine = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, last).height();
                for (int room = width - 4;
                     room > 8 && metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, last).height() > oneLine;
                     room -= 4)
                    last = metrics.elidedText(paragraphGoesOn ? rest : rest + QStringLiteral("\u2026\u2026"), Qt::ElideRight, room);
                shown << last;
                return shown.join(QLatin1Char('\n'));
            }
            QString part = paragraph.mid(lines[l].first, lines[l].second);
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            shown << part;
        }
    }
    // Everything fits: the text as it was given.
    return text;
}

} // namespace

QString CappedLabel::capped(const QString &text, const QFont &font, int width, int maxLines, int maxHeight)
{
    if (width <= 0 || text.isEmpty())
        return text;
    // The most lines whose text, wrapped as the label draws it (in the faces its letters take),
    // stands within the height; one line at least.
    const QFontMetrics metrics(font);
    for (int lines = maxLines; lines > 1 && maxHeight > 0; --lines) {
        const QString shown = cutToLines(text, font, width, lines);
        if (metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, shown).height() <= maxHeight)
            return shown;
    }
    return cutToLines(text, font, width, maxHeight > 0 ? 1 : maxLines);
}

void CappedLabel::setFitsHeight(bool fits)
{
    m_fitsHeight = fits;
    refit();
}

void CappedLabel::refit()
{
    ensurePolished();
    const int width = contentsRect().width() - 2 * margin();
    const int height = m_fitsHeight ? contentsRect().height() - 2 * margin() : -1;
    const QString shown = capped(m_full, font(), width, m_maxLines, height);
    if (text() != shown)
        setText(shown);
}

void CappedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void CappedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // Other faces (a language switch, a style sheet's font) break the lines elsewhere.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

QSize CappedLabel::minimumSizeHint() const
{
    const QSize hint = QLabel::minimumSizeHint();
    return {std::min(hint.width(), 24), hint.height()};
}
