/*
 * Builds the styled pieces from which report pages are put together: cards, labels, tiles, bars,
 * chips and a grid. The larger pieces are made from the smaller ones, so a tile is a card holding
 * labels, and label colours pass through one styling helper that adapts them to the theme. Colours
 * are read when a widget is built and written into its style sheet, so pages rebuild their widgets
 * to change how they look.
 */
#include "screens/reports/report_ui.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "widgets/text.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace report_ui {

QColor ink(const QColor &color)
{
    // An invalid colour means "no colour given" and must stay invalid, since the callers test for
    // that.
    if (!color.isValid())
        return color;
    // Qt divides or multiplies the HSV brightness by these percentages: on the light theme a
    // brightness of 210 becomes 210 / 1.75 = 120.
    return isLightTheme ? color.darker(175) : color.lighter(115);
}

QColor cardColor()
{
    return ZeltoColors::surface();
}

QColor textColor()
{
    return isLightTheme ? QColor(0x17, 0x20, 0x33) : ZeltoColors::lightText;
}

// Empty text still yields an opening and closing isolate mark, so the result is not an empty
// string.
QString isolate(const QString &text)
{
    // The program's one isolate rule, which also keeps a signed number's sign on the reading side.
    return text.isEmpty() ? QString(QChar(0x2068)) + QChar(0x2069) : format::isolated(text);
}

QColor lineColor()
{
    return isLightTheme ? QColor(0xD9, 0xDE, 0xE6) : QColor(0x22, 0x30, 0x3D);
}

QFrame *card(QWidget *parent, QVBoxLayout **layout, const QColor &accent)
{
    auto *frame = new QFrame(parent);
    // The style sheet below selects on this property. QLabel is itself a QFrame, so a bare QFrame
    // rule would also draw the border and background on the labels inside the card.
    frame->setProperty("reportCard", true);
    frame->setStyleSheet(QStringLiteral("QFrame[reportCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(cardColor().name(), (accent.isValid() ? accent : lineColor()).name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    // The caller may pass null when it does not need the layout.
    if (layout)
        *layout = column;
    return frame;
}

namespace {

// Defaults add nothing: without a colour, size or weight no style sheet is set and the label keeps
// what it inherits. Wrapping is turned on in every case, so a caller that wants one line turns it
// off afterwards.
void style(QLabel *label, const QColor &color, int pointSize, bool bold)
{
    QString css;
    // The ink conversion happens here, so pass the plain meaning colour; one already converted
    // would be darkened or lightened twice.
    if (color.isValid())
        css += QStringLiteral("color: %1;").arg(ink(color).name());
    if (pointSize > 0)
        css += QStringLiteral("font-size: %1pt;").arg(pointSize);
    if (bold)
        css += QStringLiteral("font-weight: 700;");
    if (!css.isEmpty())
        label->setStyleSheet(css);
    label->setWordWrap(true);
}

} // namespace

Text *label(const QString &kurdish, QWidget *parent, const QColor &color, int pointSize, bool bold)
{
    auto *text = new Text(kurdish, parent);
    style(text, color, pointSize, bold);
    return text;
}

QLabel *plain(const QString &shown, QWidget *parent, const QColor &color, int pointSize, bool bold)
{
    auto *text = new QLabel(format::isolateNumbers(shown), parent);
    style(text, color, pointSize, bold);
    // A figure stands on the reading side of its page, under its caption.
    pageAlignment::follow(text, text->alignment());
    return text;
}

QFrame *tile(QWidget *parent, const QString &kurdishLabel, const QString &value, const QColor &color,
             const QString &subtitle, char16_t icon)
{
    QVBoxLayout *column = nullptr;
    QFrame *frame = card(parent, &column);
    if (icon)
        column->addWidget(icons::label(icon, ink(color), 22, frame));
    // Added even when the text is empty, which lets a caller find this label and give it a text
    // producer of its own.
    column->addWidget(label(kurdishLabel, frame, ZeltoColors::muted, 0, true));
    QLabel *shown = plain(value, frame, color, 13, true);
    shown->setObjectName(QStringLiteral("tileValue"));
    // Keeps the figure on one line; styling has just turned wrapping on.
    shown->setWordWrap(false);
    column->addWidget(shown);
    if (!subtitle.isEmpty())
        column->addWidget(plain(subtitle, frame, color));
    return frame;
}

// The bar and the text are independent: the text is shown as given, even where the progress is cut
// to the range of the bar.
QFrame *progressLine(QWidget *parent, const QString &kurdishLabel, double progress, const QString &valueText,
                     const QColor &color, bool dot)
{
    auto *frame = new QFrame(parent);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    if (dot) {
        auto *mark = new QFrame(frame);
        mark->setObjectName(QStringLiteral("progressDot"));
        mark->setFixedSize(10, 10);
        mark->setStyleSheet(QStringLiteral("QFrame#progressDot { background: %1; border-radius: 5px; }").arg(color.name()));
        top->addWidget(mark, 0, Qt::AlignVCenter);
    }
    top->addWidget(label(kurdishLabel, frame), 1);
    QLabel *value = plain(valueText, frame, color, 0, true);
    value->setObjectName(QStringLiteral("progressValue"));
    value->setWordWrap(false);
    top->addWidget(value);
    column->addLayout(top);
    auto *bar = new QProgressBar(frame);
    bar->setRange(0, 1000);
    // The bar has 1000 steps, so 0.6667 becomes 667. Values below 0 draw an empty bar and values
    // above 1 a full one.
    bar->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                           .arg(lineColor().name(), color.name()));
    column->addWidget(bar);
    return frame;
}

QPushButton *chip(const QString &kurdish, bool checked, QWidget *parent)
{
    auto *button = new TextButton([kurdish] { return format::isolateNumbers(ZeltoI18n::translate(kurdish)); }, parent);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setCursor(Qt::PointingHandCursor);
    // The look is fixed from the state given here. A click toggles the button's own checked state
    // but not this style, so the owner has to rebuild the chips to move the highlight.
    button->setStyleSheet(checked ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 14px; "
                                                   "padding: 6px 14px; font-weight: 700; }")
                                        .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name())
                                  : QStringLiteral("QPushButton { background: transparent; color: %2; border: 1px solid %1; "
                                                   "border-radius: 14px; padding: 6px 14px; }")
                                        .arg(lineColor().name(), textColor().name()));
    return button;
}

QString windowCaption(const std::optional<QDate> &from, const QDate &to)
{
    const auto day = [](const QDate &date) { return format::isolated(format::dateText(date)); };
    if (!from)
        return ZeltoI18n::translate(QStringLiteral("تا %1")).arg(day(to));
    if (*from == to)
        return day(to);
    return ZeltoI18n::translate(QStringLiteral("لە %1 تا %2")).arg(day(*from), day(to));
}

QString percent(double ratio)
{
    const double value = ratio * 100;
    // Negative values are mirrored before rounding: 0.125 gives 12.5 and then 13, and -0.125 gives
    // -13, where a plain floor(value + 0.5) would give -12.
    const double rounded = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    return QString::number(qint64(rounded)) + QLatin1Char('%');
}

void grid(QBoxLayout *into, const QList<QWidget *> &items, int columns)
{
    auto *layout = new QGridLayout;
    layout->setSpacing(10);
    // Zero or negative counts become one column, which also keeps the division below from dividing
    // by zero. With three columns, item 7 lands in row 2, column 1, both counted from zero.
    columns = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i)
        layout->addWidget(items[i], i / columns, i % columns);
    // Empty columns get the same stretch as filled ones, so two tiles in a five-column grid do not
    // spread over the full width.
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    into->addLayout(layout);
}

} // namespace report_ui
