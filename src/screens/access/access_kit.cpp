/*
 * Builds the labels, pills, cards, sheets, messages and small inputs that screens share, and keeps
 * coloured text readable on whatever it stands on. What a label needs for that is stored on
 * widgets as dynamic properties: setGround() records a frame's fill, setInk() a label's hue, least
 * contrast and style sheet. applyInk() finds the ground through the parents, derives a shade and
 * writes it into the sheet, at once and again when the label is shown, moved or restyled. A ground
 * changed in between takes effect at the next such event or through reapplyInk().
 */
#include "screens/access/access_kit.h"

#include "core/fonts.h"
#include "widgets/message_bar.h"

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "widgets/capped_label.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "widgets/sheet_geometry.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVariantAnimation>

namespace access_kit {

// Spaces and case are ignored, so " AR " gives the Naskh family. A code not listed here, an empty
// one included, gets Noto Sans Arabic.
QString fontFamilyFor(const QString &language)
{
    const QString code = language.trimmed().toLower();
    if (code == QLatin1String("ar"))
        return QStringLiteral("Noto Naskh Arabic");
    if (code == QLatin1String("en") || code == QLatin1String("tr") || code == QLatin1String("de"))
        return QStringLiteral("Noto Sans");
    return QStringLiteral("Noto Sans Arabic");
}

namespace {

const char *const kGround = "inkGround";
const char *const kHue = "inkHue";
const char *const kMinimum = "inkMinimum";
const char *const kSheet = "inkSheet";

QColor over(const QColor &tint, const QColor &ground)
{
    return ZeltoContrast::blend(tint, ground, tint.alphaF());
}

void applyInk(QLabel *label)
{
    const QColor hue = label->property(kHue).value<QColor>();
    // Labels that never went through setInk() have no hue and keep their own style.
    if (!hue.isValid())
        return;
    const QString sheet = label->property(kSheet).toString();
    const double minimum = label->property(kMinimum).toDouble();
    // The sheet holds the active theme's shade alone and is set again after a switch restyled
    // the label: rules for both themes under a window's theme flag would make Qt look the flag up
    // on every ancestor of the label each time it is polished.
    const QString wanted =
        sheet.arg(ZeltoContrast::readableOn(hue, groundOf(label, isLightTheme), minimum).name());
    // Setting a style sheet makes Qt style the widget again, so an unchanged one is not set on
    // every show.
    if (label->styleSheet() != wanted)
        label->setStyleSheet(wanted);
}

// Shades the ink of marked labels when they are shown, that is once they sit in their frame, and
// again under a new theme.
class InkFilter : public QObject
{
public:
    using QObject::QObject;
    // Returns false in every case: the filter just watches, and the label still handles the event
    // itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange
            || event->type() == themeRestyledEvent()) {
            if (auto *label = qobject_cast<QLabel *>(watched))
                applyInk(label);
        }
        return false;
    }
};

InkFilter *inkFilter()
{
    // One filter serves all inked labels, as their data sits on the labels. It belongs to the
    // application object, which must exist before the first call.
    static auto *filter = new InkFilter(qApp);
    return filter;
}

const char *const kPageShown = "pageSideShown";

// A label set left to right on its own resolves a leading or trailing alignment by that
// direction, not its page's: it is aligned by the direction of the widget it stands in, again
// when it moves to another one, when that one turns, and when it is shown (after an alignment
// its caller gave it later).
class PageSide : public QObject
{
public:
    // The label is also the QObject parent, so this object is deleted with it and the plain
    // m_label pointer cannot outlive its target.
    explicit PageSide(QLabel *label)
        : QObject(label)
        , m_label(label)
    {
        label->installEventFilter(this);
        watchParent();
        align();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label) {
            if (event->type() == QEvent::ParentChange) {
                // The filter has to move to the new parent before aligning, since align() reads
                // the direction from m_parent.
                watchParent();
                align();
            } else if (event->type() == QEvent::Show || event->type() == QEvent::LayoutDirectionChange) {
                align();
            }
        } else if (watched == m_parent && event->type() == QEvent::LayoutDirectionChange) {
            align();
        }
        return false;
    }

private:
    void watchParent()
    {
        // The old parent is released first, otherwise its later direction changes would still be
        // followed. The QPointer turns null by itself if that parent was deleted.
        if (m_parent)
            m_parent->removeEventFilter(this);
        m_parent = m_label->parentWidget();
        if (m_parent)
            m_parent->installEventFilter(this);
    }

    // Two properties are kept: the alignment wanted, and the one last shown for it. When the
    // label's current alignment differs from the last shown, someone else has set it since, and it
    // becomes the new wanted one. Without the second property, the result of an earlier run would
    // be mistaken for a wish and resolved again.
    void align()
    {
        const QVariant wantedValue = m_label->property(pageAlignment::wantedProperty);
        Qt::Alignment wanted = wantedValue.isValid() ? Qt::Alignment(wantedValue.toInt()) : m_label->alignment();
        const QVariant shownValue = m_label->property(kPageShown);
        const Qt::Alignment current = m_label->alignment();
        if (shownValue.isValid() && int(current) != shownValue.toInt()) {
            // Given since by the caller: an absolute alignment is the caller's own to keep.
            if (current & Qt::AlignAbsolute)
                return;
            wanted = current;
        }
        const Qt::LayoutDirection page = m_parent ? m_parent->layoutDirection() : QGuiApplication::layoutDirection();
        const Qt::Alignment shown = pageAlignment::resolved(wanted, page);
        m_label->setProperty(pageAlignment::wantedProperty, int(wanted));
        m_label->setProperty(kPageShown, int(shown));
        if (current != shown)
            m_label->setAlignment(shown);
    }

    QLabel *m_label;
    QPointer<QWidget> m_parent;
};

} // namespace

// The fill is recorded, not painted. A frame's style sheet must use the same colour, or the shades
// are worked out against a ground that is not on screen.
void setGround(QWidget *frame, const QColor &fill)
{
    frame->setProperty(kGround, fill);
}

QColor groundOf(const QWidget *widget)
{
    return groundOf(widget, isLightTheme);
}

// Walks from the widget itself outwards, collecting translucent fills, and stops at the first
// opaque one. A pill with alpha 30 on a white card gives one tint and a white base, so the result
// is white slightly coloured by the pill. With no opaque fill on the way, the theme's surface is
// the base.
QColor groundOf(const QWidget *widget, bool light)
{
    QList<QColor> tints;
    QColor base;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant ground = w->property(kGround);
        if (!ground.isValid())
            continue;
        const QColor fill = ground.value<QColor>();
        if (fill.alpha() == 255) {
            base = fill;
            break;
        }
        // The walk goes from inside to outside, so prepending leaves the outermost tint first, the
        // order in which they are laid over each other.
        tints.prepend(fill);
    }
    QColor result = base.isValid() ? base : (light ? QColor(Qt::white) : ZeltoColors::darkSurface);
    // Tints from the outermost to the innermost.
    for (const QColor &tint : std::as_const(tints))
        result = over(tint, result);
    return result;
}

// `sheet` needs a %1 where the colour goes. A label may be inked again: the new values replace the
// old ones and the shared filter remains installed once.
void setInk(QLabel *label, const QColor &hue, double minimum, const QString &sheet)
{
    label->setProperty(kHue, hue);
    label->setProperty(kMinimum, minimum);
    label->setProperty(kSheet, sheet);
    label->removeEventFilter(inkFilter());
    label->installEventFilter(inkFilter());
    applyInk(label);
}

// findChildren() searches all levels below `root` but leaves out `root` itself.
void reapplyInk(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->property(kHue).isValid())
            applyInk(label);
    }
}

// Small text needs more contrast: 7 points gives 7.5, 8 points gives at least 5.8, and from 12
// points on the theme's own minimum applies unchanged.
double inkMinimum(double pointSize)
{
    if (pointSize < 8)
        return 7.5;
    return pointSize < 12 ? std::max(5.8, ZeltoContrast::textMinimum(pointSize)) : ZeltoContrast::textMinimum(pointSize);
}

// Turns the fixed colour in the icon's sheet back into a slot: "color: #D8A33E;" becomes "color:
// %1;", which applyInk() fills. The filled sheet has the same form, so the icon can be inked again
// with another colour.
void inkIcon(QLabel *icon, const QColor &color)
{
    static const QRegularExpression shade(QStringLiteral("color: #[0-9a-fA-F]+;"));
    QString sheet = icon->styleSheet();
    sheet.replace(shade, QStringLiteral("color: %1;"));
    setInk(icon, color, 3.6, sheet);
}

namespace {

// The font, wrapping, alignment and ink every label of the kit takes.
void dress(QLabel *widget, double pointSize, bool bold, const QColor &color, bool wrap)
{
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    widget->setFont(font);
    widget->setWordWrap(wrap);
    // Plain text shows characters such as "<" as they are instead of reading them as markup.
    widget->setTextFormat(Qt::PlainText);
    // A name in another script (an Arabic shop on an English page) stands where the page starts.
    pageAlignment::follow(widget, widget->alignment());
    // A colour chosen for its meaning is kept as far as the theme's surface lets it stay readable.
    if (color.isValid())
        setInk(widget, color, inkMinimum(pointSize));
}

// Numbers and amounts inside right-to-left words stay whole; on a right-to-left page a text with
// right-to-left words reads from the right even where it starts with a Latin word
// ("Offline-first و …").
QString shownText(const QString &text)
{
    return format::pageParagraph(format::isolateNumbers(text));
}

} // namespace

QLabel *label(const QString &text, QWidget *parent, double pointSize, bool bold, const QColor &color, bool wrap)
{
    auto *widget = new QLabel(shownText(text), parent);
    dress(widget, pointSize, bold, color, wrap);
    return widget;
}

CappedLabel *cappedLabel(const QString &text, QWidget *parent, int maxLines, double pointSize, bool bold, const QColor &color)
{
    auto *widget = new CappedLabel(maxLines, parent);
    // Wrapping is turned on just when more than one line is allowed. The text follows after font
    // and wrapping are set.
    dress(widget, pointSize, bold, color, maxLines > 1);
    widget->setFullText(shownText(text));
    return widget;
}

QLabel *latinLabel(const QString &text, QWidget *parent, double pointSize, bool bold, const QColor &color)
{
    QLabel *widget = label(text, parent, pointSize, bold, color, false);
    // Right-to-left words in it ("-250 دولار") keep the page's direction, so the amount and its
    // sign read in the same order as the words around them.
    if (!ZeltoI18n::containsArabicScript(text)) {
        widget->setLayoutDirection(Qt::LeftToRight);
        // Not a leak: the label owns it. It is needed because the line above cuts the label off
        // from the page's direction.
        new PageSide(widget);
        // Latin words and figures are drawn in the Latin display face on every page.
        QFont font = widget->font();
        // Starts from the font dress() has set, so size and weight stay and the families alone
        // change.
        font.setFamilies(fonts::resolvedFamilies(QStringLiteral("CabinetGrotesk")));
        widget->setFont(font);
    }
    return widget;
}

QLabel *captionLabel(const QString &text, QWidget *parent, double pointSize, bool bold, const QColor &color)
{
    if (ZeltoI18n::containsArabicScript(text)) {
        // A translated caption that starts with the brand still reads from the right.
        QLabel *caption = label(text, parent, pointSize, bold, color, false);
        // U+200F is an invisible right-to-left mark. Placed first, it decides the direction of the
        // line even when a Latin word follows.
        caption->setText(QChar(0x200F) + caption->text());
        return caption;
    }
    return latinLabel(text, parent, pointSize, bold, color);
}

QFrame *card(QWidget *parent, const QColor &border, bool dark, int radius)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("accessCard"));
    const QString fill = dark ? QStringLiteral("#0B141D") : QStringLiteral("#FFFFFF");
    // The same `fill` goes to the recorded ground and to the style sheet below, so the two cannot
    // drift apart.
    setGround(frame, QColor(fill));
    frame->setStyleSheet(QStringLiteral("QFrame#accessCard { background: %1; border: 1px solid rgba(%2,%3,%4,110);"
                                        " border-radius: %5px; }")
                             .arg(fill)
                             .arg(border.red())
                             .arg(border.green())
                             .arg(border.blue())
                             .arg(radius));
    return frame;
}

namespace {

void dressPill(QLabel *widget, const QColor &color)
{
    // Must come before setInk(), which reads the ground at once. The pill's tint is set on the
    // label itself, so its text is measured against the tint and not just the card behind it.
    setGround(widget, QColor(color.red(), color.green(), color.blue(), 30));
    // The channels are joined in by concatenation so that the %1 in the sheet stays free for the
    // shade. A colour of 200,30,30 gives "rgba(200,30,30,30)" as background.
    const QString channels = QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
    setInk(widget, color, inkMinimum(8),
           QStringLiteral("color: %1; background: rgba(") + channels + QStringLiteral(",30); border: 1px solid rgba(") + channels
               + QStringLiteral(",80); border-radius: 9px; padding: 2px 8px;"));
    widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace

QLabel *pill(const QString &text, const QColor &color, QWidget *parent, bool latin)
{
    // The label is already inked with a plain sheet here; dressPill() then replaces that sheet
    // with the pill's.
    QLabel *widget = latin ? latinLabel(text, parent, 8, true, color) : label(text, parent, 8, true, color, false);
    dressPill(widget, color);
    return widget;
}

QLabel *elidedPill(const QString &text, const QColor &color, QWidget *parent)
{
    QLabel *widget = cappedLabel(text, parent, 1, 8, true, color);
    dressPill(widget, color);
    return widget;
}

void showMessage(QWidget *host, const QString &text, int milliseconds)
{
    showMessage(host, text, milliseconds, QString(), {});
}

namespace {
void showBar(QWidget *host, const QString &text, int milliseconds, const QString &actionLabel,
             const std::function<void()> &action, bool strong)
{
    // A null host is ignored, so callers may report after their widget is gone, provided they pass
    // null.
    if (!host)
        return;
    MessageBar::Look look;
    look.durationMs = milliseconds;
    look.strong = strong;
    MessageBar::showRaw(host, text, look, {actionLabel, action});
}
} // namespace

void showMessage(QWidget *host, const QString &text, int milliseconds, const QString &actionLabel,
                 const std::function<void()> &action)
{
    showBar(host, text, milliseconds, actionLabel, action, false);
}

void showStrongMessage(QWidget *host, const QString &text, int milliseconds)
{
    showBar(host, text, milliseconds, QString(), {}, true);
}

QString lastMessage(QWidget *host)
{
    return MessageBar::lastText(host);
}

void fillGrid(QGridLayout *grid, const QList<QWidget *> &widgets, int columns)
{
    // At least one column, since the count is a divisor below. Five widgets in two columns fill
    // (0,0), (0,1), (1,0), (1,1) and (2,0).
    columns = std::max(1, columns);
    for (int i = 0; i < widgets.size(); ++i)
        grid->addWidget(widgets.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

// The sheet belongs to the anchor's whole window, not to the anchor, so it is modal over that
// window and lives on if the anchor alone is deleted.
BottomSheet::BottomSheet(QWidget *anchor, int maxWidth)
    : QDialog(anchor ? anchor->window() : nullptr), m_maxWidth(maxWidth)
{
    setModal(true);
    setObjectName(QStringLiteral("bottomSheet"));
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed on each show, after the base class has handled the event, so the window's current
    // size counts.
    sheet_geometry::place(this, m_maxWidth);
}

// The order matters. The focused field gets its focus-out event while the old page still stands,
// and the language is set before redraw() so that new texts use it. Storing comes last: a failure
// is logged and the language stays switched for this run. `redraw` must be callable.
void switchLanguage(AppState &state, const QString &code, const std::function<void()> &redraw)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ZeltoI18n::setLanguage(code);
    redraw();
    try {
        state.setAppLanguage(code);
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO language not stored:" << QString::fromUtf8(error.what());
    }
}

void showBusyIcon(QAbstractButton *button, bool busy, char16_t glyph, const QColor &color, int size)
{
    static const char *const spinnerName = "busySpinner";
    // The spinner's presence as a named child is the busy state itself, so no flag is needed. The
    // search is limited to direct children so that it finds this button's own.
    auto *spinner = button->findChild<QVariantAnimation *>(QString::fromLatin1(spinnerName), Qt::FindDirectChildrenOnly);
    if (!busy) {
        // Deleted before the glyph is set, so no later tick can draw the ring over it. Deleting
        // null does nothing.
        delete spinner;
        icons::setButtonIcon(button, glyph, color, size);
        return;
    }
    // A second busy call leaves the running spinner alone, with the colour and size it started
    // with.
    if (spinner)
        return;
    spinner = new QVariantAnimation(button);
    spinner->setObjectName(QString::fromLatin1(spinnerName));
    spinner->setStartValue(0.0);
    spinner->setEndValue(360.0);
    spinner->setDuration(900);
    // Runs until deleted. 0 and 360 degrees look the same, so the loop has no visible jump.
    spinner->setLoopCount(-1);
    const qreal ratio = button->devicePixelRatioF();
    const auto draw = [button, color, size, ratio](qreal angle) {
        QPixmap ring(QSize(size, size) * ratio);
        ring.setDevicePixelRatio(ratio);
        ring.fill(Qt::transparent);
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        // The stroke is an eighth of the size but at least 2: size 24 gives 3, size 12 gives 2.
        // The arc is inset by that width so that its edge is not cut off.
        QPen pen(color, std::max(2.0, size / 8.0));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const qreal inset = pen.widthF();
        // A three-quarter arc, turned by the angle.
        painter.drawArc(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), int(-angle * 16), 270 * 16);
        button->setIcon(QIcon(ring));
        button->setIconSize(QSize(size, size));
    };
    // Draws the first frame at once instead of waiting for the first change of value.
    draw(0);
    QObject::connect(spinner, &QVariantAnimation::valueChanged, button, [draw](const QVariant &value) { draw(value.toReal()); });
    spinner->start();
}

TwoLineEdit::TwoLineEdit(const QString &text, QWidget *parent) : QPlainTextEdit(parent)
{
    setPlainText(text);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(twoLinesHeight());
}

void TwoLineEdit::setText(const QString &text)
{
    // Setting the same text again would move the cursor to the start and clear the undo history.
    if (toPlainText() != text)
        setPlainText(text);
}

void TwoLineEdit::setLeadingIcon(char16_t glyph, const QColor &color)
{
    if (!m_icon) {
        m_icon = icons::label(glyph, color, 18, this);
        // A click on the icon goes through to the editor beneath it.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_icon->setAlignment(Qt::AlignCenter);
        m_icon->setStyleSheet(m_icon->styleSheet() + QStringLiteral(" background: transparent; border: none;"));
    }
    placeIcon();
}

int TwoLineEdit::twoLinesHeight() const
{
    const QMargins frame = contentsMargins();
    // A line spacing of 18, a document margin of 4 and a frame of 1 give 36 + 8 + 2 + 2 = 48.
    return 2 * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + frame.top() + frame.bottom() + 2;
}

QSize TwoLineEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), twoLinesHeight()};
}

QSize TwoLineEdit::minimumSizeHint() const
{
    return {QPlainTextEdit::minimumSizeHint().width(), twoLinesHeight()};
}

void TwoLineEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // The fixed height depends on font and frame, so it is worked out again when either may have
    // changed.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        setFixedHeight(twoLinesHeight());
    if (event->type() == QEvent::LayoutDirectionChange)
        placeIcon();
}

void TwoLineEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    placeIcon();
}

void TwoLineEdit::placeIcon()
{
    if (!m_icon)
        return;
    const int room = 30;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Reserves 30 pixels on the side where reading starts, so the text never runs under the icon.
    setViewportMargins(rtl ? 0 : room, 0, rtl ? room : 0, 0);
    const QMargins frame = contentsMargins();
    const int size = 24;
    // The icon, 24 wide, sits 3 from each edge of the 30. With a width of 300 and a frame of 1,
    // right to left gives x = 272 and an end at 296, 3 short of the frame.
    m_icon->setGeometry(rtl ? width() - frame.right() - room + 3 : frame.left() + 3, frame.top() + document()->documentMargin(), size,
                        size);
    m_icon->raise();
}

} // namespace access_kit
