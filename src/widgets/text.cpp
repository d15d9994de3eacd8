/*
 * Labels and buttons that keep the Kurdish source or a producer instead of a finished string, and
 * work the shown text out again on each language change. In Text, setters store their value and
 * call showText(), which builds the whole string in m_full and hands it, cut or uncut, to QLabel.
 * Resizing cuts m_full again without translating, while language and font events go back through
 * showText(). TextButton follows the same pattern with one retranslate() step.
 */
#include "widgets/text.h"

#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/i18n/zelto_i18n.h"
#include "widgets/page_alignment.h"

#include <QApplication>
#include <QEvent>

#include <iterator>

Text::Text(const QString &kurdish, QWidget *parent) : QLabel(parent), m_source(kurdish)
{
    showText();
}

Text::Text(std::function<QString()> producer, QWidget *parent) : QLabel(parent), m_producer(std::move(producer))
{
    showText();
}

void Text::setSource(const QString &kurdish)
{
    // A producer wins over the source in showText(), so it has to go before the new source can
    // show.
    m_producer = {};
    m_source = kurdish;
    showText();
}

void Text::setProducer(std::function<QString()> producer)
{
    m_producer = std::move(producer);
    showText();
}

void Text::setUpperCase(bool upper)
{
    m_upper = upper;
    showText();
}

void Text::setElided(bool elided)
{
    m_elided = elided;
    // Eliding needs a single line, so it switches word wrap off; turning it off again leaves the
    // wrap as it is then.
    setWordWrap(!elided && wordWrap());
    showText();
}

void Text::setLatinLetterSpacing(qreal pixels)
{
    m_latinSpacing = pixels;
    showText();
}

void spaceLatinLetters(QLabel *label, qreal pixels)
{
    // The choice rests on the text held now, so call this again after the text changes script.
    const qreal wanted = ZeltoI18n::containsArabicScript(label->text()) ? 0 : pixels;
    QFont font = label->font();
    if (font.letterSpacing() == wanted && font.letterSpacingType() == QFont::AbsoluteSpacing)
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, wanted);
    label->setFont(font);
}

void Text::retranslate()
{
    showText();
}

void Text::followPage()
{
    // An alignment that already carries AlignAbsolute is left as it stands.
    if (!(alignment() & Qt::AlignAbsolute))
        pageAlignment::follow(this, alignment());
}

void Text::showText()
{
    followPage();
    // Numbers and amounts inside right-to-left words stay whole.
    m_full = format::isolateNumbers(m_producer ? m_producer() : ZeltoI18n::translate(m_source));
    if (m_upper)
        m_full = ZeltoI18n::upper(m_full);
    m_full = format::pageParagraph(m_full);
    if (m_latinSpacing != 0) {
        const qreal wanted = ZeltoI18n::containsArabicScript(m_full) ? 0 : m_latinSpacing;
        // setFont() raises a FontChange, which brings an elided label back here through
        // changeEvent(), so the font is touched only when the spacing differs.
        if (font().letterSpacing() != wanted) {
            QFont spaced = font();
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, wanted);
            setFont(spaced);
        }
    }
    if (!m_elided) {
        setText(m_full);
        return;
    }
    setToolTip(m_full);
    // Without any width yet the full text is set, and resizeEvent() cuts it later.
    const int available = std::max(0, contentsRect().width());
    setText(available > 0 ? fontMetrics().elidedText(m_full, Qt::ElideRight, available) : m_full);
}

void Text::showEvent(QShowEvent *event)
{
    // Catches an alignment set after the last showText().
    followPage();
    QLabel::showEvent(event);
}

void Text::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        showText();
    else if (event->type() == QEvent::FontChange && m_elided)
        showText();
    QLabel::changeEvent(event);
}

void Text::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Cuts from m_full, not text(), which may already be shortened: a wider label gets its letters
    // back.
    if (m_elided)
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width()));
}

QSize Text::minimumSizeHint() const
{
    if (!m_elided)
        return QLabel::minimumSizeHint();
    // A zero width lets a layout shrink the label below its text.
    return {0, QLabel::minimumSizeHint().height()};
}

int Text::heightForWidth(int width) const
{
    if (!wordWrap() && textFormat() == Qt::PlainText)
        return QLabel::heightForWidth(width);
    // Everything QLabel's answer depends on besides the alignment and format, which stay.
    const QString shown = text();
    const QFont shownFont = font();
    const QMargins margins = contentsMargins();
    // The text and font are part of the match, so changing them needs no clearing of entries.
    // Unused entries hold width -1.
    for (const HeightForWidth &kept : m_heights) {
        if (kept.width == width && kept.margin == margin() && kept.indent == indent() && kept.margins == margins
            && kept.text == shown && kept.font == shownFont)
            return kept.height;
    }
    HeightForWidth &entry = m_heights[m_nextHeight];
    // The slots are reused in turn, 0, 1, 2, 3, 0: a fifth different question replaces the oldest
    // answer.
    m_nextHeight = (m_nextHeight + 1) % int(std::size(m_heights));
    entry = {width, QLabel::heightForWidth(width), shown, shownFont, margins, margin(), indent()};
    return entry.height;
}

void announceLanguageChange()
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent event(QEvent::LanguageChange);
        // Sent directly, not queued: the widget has handled the change before the loop moves on.
        QCoreApplication::sendEvent(widget, &event);
    }
}

TextButton::TextButton(const QString &kurdish, QWidget *parent) : QPushButton(parent), m_source(kurdish)
{
    retranslate();
}

TextButton::TextButton(std::function<QString()> producer, QWidget *parent)
    : QPushButton(parent)
    , m_producer(std::move(producer))
{
    retranslate();
}

void TextButton::retranslate()
{
    // A label such as "Account & settings" shows its ampersand: a single one would mark the next
    // letter as a keyboard shortcut and draw a line under it instead.
    setText(withLiteralAmpersands(m_producer ? m_producer() : ZeltoI18n::translate(m_source)));
}

void TextButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QPushButton::changeEvent(event);
}

QString withLiteralAmpersands(QString text)
{
    // "A & B" becomes "A && B". Apply it once only: a second pass would double the signs again and
    // show two.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
