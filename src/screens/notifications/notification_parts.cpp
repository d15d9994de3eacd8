/*
 * Builds the widgets of the notification centre, from the summary card to the details sheet, and
 * keeps them in step with the values handed to them. Constructors lay out labels and buttons once,
 * mostly without words, and the draw() methods then fill in texts, colours and visibility, so a
 * widget needs a draw() before it reads properly. User input leaves through callbacks, and its
 * effect comes back with the next draw(); filters, the chosen cadence and the expanded state are
 * passed in, not decided here. Resize handlers switch between wide and narrow arrangements. The
 * details sheet has no draw(): it is filled from one row when it is built.
 */
#include "screens/notifications/notification_parts.h"

#include "core/i18n/stored_words.h"
#include "widgets/page_alignment.h"

#include "widgets/sheet_geometry.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/showcase_kit.h"
#include "screens/reports/report_ui.h"
#include "screens/common/disabled_look.h"
#include "core/theme/contrast.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/progress_ring.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace notifications {

namespace glyph {
// Code points for the icons helpers. They are passed as a single char16_t, so a glyph outside the
// Basic Multilingual Plane could not be added to this list.
constexpr char16_t bell = 0xe7f4;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t unreadMail = 0xf18a;
constexpr char16_t error = 0xe000;
constexpr char16_t warning = 0xe002;
constexpr char16_t cartMinus = 0xe928;
constexpr char16_t stockBox = 0xe1a1;
constexpr char16_t cloudSync = 0xeb5a;
constexpr char16_t today = 0xe8df;
constexpr char16_t dateRange = 0xe916;
constexpr char16_t month = 0xebcc;
constexpr char16_t shield = 0xe9e0;
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t search = 0xe8b6;
constexpr char16_t dashboard = 0xe871;
constexpr char16_t mail = 0xe158;
constexpr char16_t filterOff = 0xeb32;
constexpr char16_t arrowDown = 0xe5db;
constexpr char16_t arrowUp = 0xe5d8;
constexpr char16_t expandLess = 0xe5ce;
constexpr char16_t expandMore = 0xe5cf;
constexpr char16_t cloudOff = 0xe2c1;
constexpr char16_t searchOff = 0xea76;
constexpr char16_t bellEmpty = 0xe7f5;
constexpr char16_t close = 0xe5cd;
constexpr char16_t check = 0xe5ca;
constexpr char16_t bolt = 0xea0b;
constexpr char16_t chevronEnd = 0xe5cc;
constexpr char16_t chevronStart = 0xe5cb;
constexpr char16_t view = 0xe8f4;
constexpr char16_t event = 0xe878;
constexpr char16_t tag = 0xe9ef;
constexpr char16_t fingerprint = 0xe90d;
constexpr char16_t doneAll = 0xe877;
constexpr char16_t refresh = 0xe5d5;
} // namespace glyph

// Leaves the label alone when the text is unchanged, so the draw() methods can run often without
// touching labels whose values stayed the same.
void setLabel(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Wraps the text in a left-to-right isolate (U+2066 to U+2069), so digits, slashes and codes keep
// their order inside a right-to-left sentence. The result is three characters longer than the
// input: "12" becomes five characters, and an empty text becomes a string that is not empty. Test
// for emptiness before calling this.
QString ltr(const QString &text)
{
    // The left-to-right mark keeps "3 / 1" in order where the isolate alone is not honoured.
    return QString(QChar(0x2066)) + QChar(0x200E) + text + QChar(0x2069);
}

namespace {

// From this width the hero's badge column stands beside its titles.
constexpr int heroHeaderBesideWidth = 620;

// Builds a bare declaration list without a selector. A size or weight of 0 leaves that property
// out, so the label keeps the font it inherits; css(c, 12, 700) yields the colour, "font-size:
// 12px;" and "font-weight: 700;". The colour is written as #rrggbb, which drops any alpha.
QString css(const QColor &color, int pixelSize = 0, int weight = 0)
{
    QString out = QStringLiteral("color: %1; background: transparent;").arg(color.name());
    if (pixelSize > 0)
        out += QStringLiteral("font-size: %1px;").arg(pixelSize);
    // Kept apart from the size, so a caller can pass 0 for the size and still set a weight, as the
    // health values do with 0 and 800.
    if (weight > 0)
        out += QStringLiteral("font-weight: %1;").arg(weight);
    return out;
}

// Creates a styled label with no text; the caller fills it at once or in draw(). The colour is
// written into the style here, so a label whose colour depends on its values needs a new style
// later.
QLabel *text(QWidget *parent, const char *objectName, const QColor &color, int pixelSize = 0, int weight = 0)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setStyleSheet(css(color, pixelSize, weight));
    // A title or message in another script (a product named in Arabic) stands where the page starts.
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// The counterpart of text() for labels limited to a number of lines. Give these their words
// through setFullText() rather than setText(), and expect them to align to the top instead of the
// middle.
CappedLabel *cappedText(QWidget *parent, const char *objectName, const QColor &color, int maxLines, int pixelSize = 0,
                        int weight = 0)
{
    auto *label = new CappedLabel(maxLines, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setStyleSheet(css(color, pixelSize, weight));
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignTop);
    return label;
}

QColor textInk()
{
    return report_ui::textColor();
}

// The theme is read at each call, but callers turn the result into style strings or icons, which
// keep the colour they were made with.
QColor greyInk()
{
    return isLightTheme ? QColor(0x55, 0x5F, 0x70) : QColor(0xA9, 0xB3, 0xC1);
}

// Accent colours pass through here when they are used for text and icons, while translucent
// backgrounds take the raw accent through tinted().
QColor ink(const QColor &color)
{
    return report_ui::ink(color);
}

// Makes a rounded card with its own column layout, which is handed back through `layout` when that
// is not null. A valid `border` colour is thinned to 0.55; without one the neutral line colour is
// used. The card has a parent but no place yet: the caller must add the returned frame to a
// layout.
QFrame *card(QWidget *parent, QVBoxLayout **layout, const QColor &border = {}, const char *objectName = nullptr)
{
    auto *frame = new QFrame(parent);
    if (objectName)
        frame->setObjectName(QLatin1String(objectName));
    // The style selects on this property instead of an object name, so named and unnamed cards
    // share one rule. Labels are QFrames too, but they lack the property and so get no border. Set
    // it before the style sheet, because a property changed afterwards does not restyle the widget
    // by itself.
    frame->setProperty("notificationCard", true);
    frame->setStyleSheet(QStringLiteral("QFrame[notificationCard=\"true\"] { background: %1; border: 1px solid %2; "
                                        "border-radius: 16px; }")
                             .arg(report_ui::cardColor().name(),
                                  (border.isValid() ? tinted(border, 0.55) : report_ui::lineColor()).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    if (layout)
        *layout = column;
    return frame;
}

// The height is fixed and the width is left to the layout, so the same line works between stacked
// rows and as the stretching filler of a day header.
QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(report_ui::lineColor().name()));
    return line;
}

QToolButton *chipButton(QWidget *parent, const char *objectName)
{
    auto *chip = new QToolButton(parent);
    chip->setObjectName(QLatin1String(objectName));
    // Qt flips a checkable button before it emits clicked, so a chip that stands for one choice
    // among several needs its checked state set again from the real value. The draw() methods do
    // that.
    chip->setCheckable(true);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setCursor(Qt::PointingHandCursor);
    // The checked background is a stronger gold tint in the dark theme (0.30) than in the light
    // one (0.22). It is chosen when the chip is made.
    chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 14px; "
                                       "padding: 5px 12px; }"
                                       "QToolButton:checked { background: %4; border-color: %5; font-weight: 700; }"
                                       "QToolButton:disabled { color: %6; }")
                            .arg(textInk().name(), report_ui::cardColor().name(), report_ui::lineColor().name(),
                                 tinted(colour::gold, isLightTheme ? 0.22 : 0.30).name(QColor::HexArgb),
                                 colour::gold.name(), ZeltoContrast::disabledText().name()));
    return chip;
}

// Both forms have a gold outline; `filled` adds the tinted background. The text and icon are left
// to the caller.
QPushButton *pushButton(QWidget *parent, const char *objectName, bool filled)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    // The fill is written with its alpha in the style below. A plain #rrggbb name would turn both
    // the tint and the transparent case into solid colours.
    const QColor fill = filled ? tinted(colour::gold, isLightTheme ? 0.25 : 0.32) : QColor(Qt::transparent);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 12px; "
                                         "padding: 7px 14px; font-weight: 700; }")
                                  .arg(textInk().name(), fill.name(QColor::HexArgb), colour::gold.name())
                              + disabled_look::outlineRule());
    return button;
}

// A button drawn as its gold text alone, without a fill or an outline.
QPushButton *textButton(QWidget *parent, const char *objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-weight: 700; "
                                         "padding: 5px; }")
                              .arg(ink(colour::gold).name()));
    return button;
}

// The button counterpart of setLabel(): an unchanged label is not set again.
void setText(QAbstractButton *button, const QString &label)
{
    if (button->text() != label)
        button->setText(label);
}

// Fixes the icon size at 18 px. Call icons::setButtonIcon() directly where another size is wanted,
// as the filter bar does with 16 and 12.
void setButtonIcon(QAbstractButton *button, char16_t glyphCode, const QColor &color)
{
    icons::setButtonIcon(button, glyphCode, color, 18);
}

// Lays tiles into rows of `columns` with 9 px between them.
void fillGrid(QGridLayout *grid, const QList<QWidget *> &items, int columns)
{
    while (grid->count() > 0)
        grid->takeAt(0);
    // Items fill the grid row by row: with three columns, item 4 lands in row 1, column 1.
    // `columns` must be at least 1, since it divides. The gap comes from the spacing each owner
    // sets on its grid.
    for (int i = 0; i < items.size(); ++i)
        grid->addWidget(items.at(i), i / columns, i % columns);
    // Stretch stays on a grid column after its widgets are gone. Going from six columns to three,
    // columns 3 to 5 must return to 0 or they would still claim width. Six is the widest
    // arrangement used here; a wider one needs a larger bound.
    for (int c = 0; c < 6; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
}

} // namespace

// Draws the glyph 16 px smaller than the tile, which leaves 8 px on each side: a 40 px tile holds
// a 24 px glyph. `size` therefore has to be above 16.
QLabel *iconTile(char16_t glyphCode, const QColor &color, int size, QWidget *parent)
{
    QLabel *label = icons::label(glyphCode, ink(color), size - 16, parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    // The background is appended to the style the label got from icons::label(), because setting a
    // fresh style sheet would discard it.
    label->setStyleSheet(label->styleSheet()
                         + QStringLiteral("background: %1; border-radius: 10px;").arg(tinted(color, 0.18).name(QColor::HexArgb)));
    return label;
}

// Returns an empty pill. Its colour is fixed here, so a badge suits a meaning that does not
// change, such as "out of stock"; the words arrive through setBadge(), setLabel() or setText().
QLabel *badge(const QColor &color, QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px; font-weight: 700;")
                             .arg(ink(color).name(), tinted(color, 0.16).name(QColor::HexArgb)));
    return label;
}

// Only the number is isolated. The word stays outside, so number and word still follow the reading
// direction of the page.
void setBadge(QLabel *badgeLabel, const QString &number, const QString &word)
{
    setLabel(badgeLabel, ltr(number) + QLatin1Char(' ') + word);
}

// ---- Hero ----

Hero::Hero(std::function<void()> markAll, std::function<void()> refresh, QWidget *parent) : QFrame(parent)
{
    // The constructor creates the whole tree without words. Texts are set in draw(), so a change
    // of interface language shows with the next draw instead of needing a new widget.
    setObjectName(QStringLiteral("notificationHero"));
    QVBoxLayout *column = nullptr;
    QFrame *body = card(this, &column, colour::gold);
    // The hero is a bare frame around the card. Zero margins let the card fill it, so the visible
    // border and padding come from the card alone.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body);

    // The badge column stands beside the titles, and under them on a narrow page.
    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    auto *lead = new QHBoxLayout;
    QLabel *bellTile = iconTile(glyph::bell, colour::gold, 48, body);
    lead->addWidget(bellTile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    m_title = text(body, "heroTitle", textInk(), 19, 800);
    m_line = text(body, "heroLine", greyInk());
    m_line->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_line);
    lead->addLayout(titles, 1);
    m_header->addLayout(lead, 1);
    auto *liveColumn = new QVBoxLayout;
    m_live = badge(colour::green, body, "heroLive");
    m_lastRefresh = text(body, "heroLastRefresh", greyInk());
    // A layout mirrors AlignRight in a right-to-left page unless AlignAbsolute is added, so the
    // badge and the refresh time stand at the end side in either direction.
    liveColumn->addWidget(m_live, 0, Qt::AlignRight);
    liveColumn->addWidget(m_lastRefresh, 0, Qt::AlignRight);
    m_header->addLayout(liveColumn);
    column->addLayout(m_header);

    // The tiles get a widget of their own so that placeMetrics() can choose the column count from
    // the width they really have, inside the card's margins.
    m_metricArea = new QWidget(body);
    m_metricGrid = new QGridLayout(m_metricArea);
    m_metricGrid->setContentsMargins(0, 0, 0, 0);
    m_metricGrid->setSpacing(9);
    // draw() pairs its numbers and labels with these tiles by position. Moving, adding or removing
    // an entry means the same change in both arrays there.
    const struct {
        const char *name;
        QColor color;
        char16_t icon;
    } metrics[] = {
        {"metric_all", colour::blue, glyph::receipt},       {"metric_unread", colour::gold, glyph::unreadMail},
        {"metric_critical", colour::red, glyph::error},     {"metric_warning", colour::orange, glyph::warning},
        {"metric_out", colour::red, glyph::cartMinus},      {"metric_low", colour::orange, glyph::stockBox},
    };
    for (const auto &metric : metrics) {
        auto *frame = new QFrame(m_metricArea);
        frame->setObjectName(QLatin1String(metric.name));
        // Selecting by object name keeps the tinted background on the frame itself. A plain QFrame
        // selector would also match the labels inside it.
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                                 .arg(QLatin1String(metric.name), tinted(metric.color, 0.08).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(iconTile(metric.icon, metric.color, 36, frame));
        auto *values = new QVBoxLayout;
        values->setSpacing(0);
        QLabel *value = text(frame, "value", ink(metric.color), 20, 800);
        CappedLabel *label = cappedText(frame, "label", greyInk(), 1);
        values->addWidget(value);
        values->addWidget(label);
        row->addLayout(values, 1);
        // Keeps the frame for placeMetrics() and the two labels for draw(); the icon is not kept
        // because it does not change.
        m_metrics.append({frame, value, label});
    }
    column->addWidget(m_metricArea);

    auto *actions = new QHBoxLayout;
    m_markAll = pushButton(body, "heroMarkAll", true);
    setButtonIcon(m_markAll, glyph::doneAll, ink(colour::gold));
    // The callback is called without a check, and an empty std::function throws when called. Both
    // hero callbacks must therefore be set.
    connect(m_markAll, &QPushButton::clicked, this, [markAll = std::move(markAll)] { markAll(); });
    m_refresh = pushButton(body, "heroRefresh", false);
    setButtonIcon(m_refresh, glyph::refresh, ink(colour::gold));
    connect(m_refresh, &QPushButton::clicked, this, [refresh = std::move(refresh)] { refresh(); });
    m_today = badge(colour::green, body, "heroToday");
    actions->addWidget(m_markAll);
    actions->addWidget(m_refresh);
    actions->addStretch(1);
    actions->addWidget(m_today);
    column->addLayout(actions);
    // Needs m_metrics to be complete. This first placement works from the width the area has
    // before it is laid out; resizeEvent() corrects it once the real width is known.
    placeMetrics();
}

// Chooses the column count from the width of the tile area: 980 px or more gives one row of six,
// 620 to 979 gives two rows of three, and less gives three rows of two. A width of 0 is treated as
// 1000.
void Hero::placeMetrics()
{
    const int width = m_metricArea->width() > 0 ? m_metricArea->width() : 1000;
    const int columns = width >= 980 ? 6 : width >= 620 ? 3 : 2;
    // Most resize steps do not cross a threshold, so the grid is refilled only when the column
    // count changes.
    if (columns == m_columns)
        return;
    m_columns = columns;
    QList<QWidget *> items;
    for (const Metric &metric : m_metrics)
        items << metric.frame;
    fillGrid(m_metricGrid, items, columns);
}

void Hero::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The header is judged by the width of the whole hero and the tiles by the width of their own
    // area, which is narrower by the card's margins. The two can therefore switch at different
    // window widths although both use 620.
    const auto direction = width() >= heroHeaderBesideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_header->direction() != direction)
        m_header->setDirection(direction);
    placeMetrics();
}

// Writes the words and numbers into the existing labels. Whether the two buttons can be pressed is
// decided by the caller and passed in; they stay visible either way.
void Hero::draw(const HeroValues &values)
{
    setLabel(m_title, tr_(QStringLiteral("ناوەندی چاودێری کاروبار")));
    setLabel(m_line, tr_(QStringLiteral("ئاگادارییە گرنگەکان، گۆڕانکارییەکان، کۆگا و پاراستنی داتا لە یەک شوێن.")));
    setLabel(m_live, tr_(QStringLiteral("چاودێری چالاکە")));
    setLabel(m_lastRefresh,
             tr_(QStringLiteral("دوا نوێکردنەوە")) + QStringLiteral(": ")
                 + ltr(values.loadedTime));
    // Follows the order of the tiles in the constructor: all, unread, critical, warning, out of
    // stock, low stock. The count for today is absent here because it has its own badge below.
    const int numbers[] = {values.counts.loaded, values.counts.unread, values.counts.critical,
                           values.counts.warning, values.outOfStock, values.lowStock};
    const QString labels[] = {
        tr_(QStringLiteral("هەموو تۆمارەکان")),
        tr_(QStringLiteral("نەخوێندراو")),
        tr_(QStringLiteral("زۆر گرنگ")),
        tr_(QStringLiteral("ئاگاداری [warnings]")),
        tr_(QStringLiteral("کاڵای نەماو")),
        tr_(QStringLiteral("کۆگای کەم")),
    };
    for (int i = 0; i < m_metrics.size(); ++i) {
        setLabel(m_metrics[i].value, ltr(QString::number(numbers[i])));
        // The caption is limited to one line, so it goes in through setFullText().
        m_metrics[i].label->setFullText(labels[i]);
    }
    setText(m_markAll, tr_(QStringLiteral("هەمووی خوێندراوە")));
    setText(m_refresh, tr_(QStringLiteral("نوێکردنەوە")));
    m_markAll->setEnabled(values.canMarkAll);
    m_refresh->setEnabled(values.canRefresh);
    setBadge(m_today, QString::number(values.counts.today),
             tr_(QStringLiteral("چالاکیی ئەمڕۆ")));
}

// ---- Control grid ----

ControlGrid::ControlGrid(std::function<void(const QString &)> setCadence, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationControls"));
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);

    QVBoxLayout *cadenceColumn = nullptr;
    QFrame *cadenceCard = card(this, &cadenceColumn, {}, "backupCadenceCard");
    auto *head = new QHBoxLayout;
    // The icon and the busy ring are both added to the header, and draw() shows exactly one of
    // them.
    m_cadenceIcon = iconTile(glyph::cloudSync, colour::blue, 40, cadenceCard);
    // While the schedule is saved a small blue ring stands where the icon was.
    m_cadenceBusy = new ProgressRing(colour::blue, 22, cadenceCard);
    m_cadenceBusy->setObjectName(QStringLiteral("cadenceBusy"));
    m_cadenceBusy->hide();
    head->addWidget(m_cadenceIcon);
    head->addWidget(m_cadenceBusy, 0, Qt::AlignCenter);
    auto *titles = new QVBoxLayout;
    m_cadenceTitle = text(cadenceCard, "cadenceTitle", textInk(), 15, 800);
    m_cadenceLine = text(cadenceCard, "cadenceLine", greyInk());
    titles->addWidget(m_cadenceTitle);
    titles->addWidget(m_cadenceLine);
    head->addLayout(titles, 1);
    m_active = badge(colour::green, cadenceCard, "cadenceActive");
    head->addWidget(m_active, 0, Qt::AlignTop);
    cadenceColumn->addLayout(head);
    m_hint = text(cadenceCard, "cadenceHint", greyInk());
    m_hint->setWordWrap(true);
    cadenceColumn->addWidget(m_hint);
    auto *chips = new QHBoxLayout;
    // `value` serves twice: it is handed to setCadence() and it ends the chip's object name, by
    // which draw() finds the chosen chip. The order must match labels[] in draw().
    const struct {
        const char *value;
        char16_t icon;
    } cadences[] = {{"daily", glyph::today}, {"weekly", glyph::dateRange}, {"monthly", glyph::month}};
    for (const auto &cadence : cadences) {
        QToolButton *chip = chipButton(cadenceCard, "cadence");
        // Replaces the shared name given by chipButton(). draw() compares this full name, for
        // example "cadence_weekly", with the current cadence.
        chip->setObjectName(QStringLiteral("cadence_") + QLatin1String(cadence.value));
        // The glyph is stored on the chip because draw() makes the icon again in another colour
        // when the selection changes and needs the code point for it.
        chip->setProperty("glyph", int(cadence.icon));
        const QString value = QLatin1String(cadence.value);
        // Each chip copies setCadence because all of them need it; moving it into the first would
        // leave the others with nothing to call.
        connect(chip, &QToolButton::clicked, this, [this, chip, value, setCadence] {
            // The "selected" property is read after the callback, so a draw() made inside it
            // already counts. Clicking the chosen "daily" chip unchecks it in Qt, "selected" is
            // still true, and the chip is checked again. The callback must not destroy this
            // widget, because the chip is used after it returns.
            setCadence(value);
            // The page redraws the chips; a click on the chosen one must not uncheck it.
            chip->setChecked(chip->property("selected").toBool());
        });
        chips->addWidget(chip);
        m_cadenceChips << chip;
    }
    chips->addStretch(1);
    cadenceColumn->addLayout(chips);
    cadenceColumn->addStretch(1);

    QVBoxLayout *healthColumn = nullptr;
    QFrame *healthCard = card(this, &healthColumn, {}, "operationalHealthCard");
    auto *healthHead = new QHBoxLayout;
    // This icon has no tile behind it, so draw() can replace its glyph and colour without adding a
    // background again.
    m_healthIcon = icons::label(glyph::verifiedUser, ink(colour::green), 26, healthCard);
    m_healthIcon->setObjectName(QStringLiteral("healthIcon"));
    healthHead->addWidget(m_healthIcon);
    auto *healthTitles = new QVBoxLayout;
    m_healthTitle = text(healthCard, "healthTitle", textInk(), 15, 800);
    m_status = text(healthCard, "healthStatus", ink(colour::green), 0, 700);
    healthTitles->addWidget(m_healthTitle);
    healthTitles->addWidget(m_status);
    healthHead->addLayout(healthTitles, 1);
    healthColumn->addLayout(healthHead);
    // draw() holds the same icon list and uses it when a line changes colour. The two lists and
    // the lines[] array there must keep one order.
    const char16_t lineIcons[] = {glyph::unreadMail, glyph::error, glyph::warning, glyph::stockBox};
    const char *lineNames[] = {"health_unread", "health_critical", "health_warning", "health_stock"};
    for (int i = 0; i < 4; ++i) {
        auto *row = new QWidget(healthCard);
        row->setObjectName(QLatin1String(lineNames[i]));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        QLabel *icon = icons::label(lineIcons[i], ink(colour::green), 18, row);
        QLabel *label = text(row, "label", greyInk());
        QLabel *value = text(row, "value", ink(colour::green), 0, 800);
        layout->addWidget(icon);
        layout->addWidget(label, 1);
        layout->addWidget(value);
        healthColumn->addWidget(row);
        // Lines stand between the rows, so none follows the last.
        if (i < 3)
            healthColumn->addWidget(rule(healthCard));
        m_lines.append({icon, label, value});
    }
    // Equal stretch gives both cards the same share when they stand side by side.
    m_row->addWidget(cadenceCard, 1);
    m_row->addWidget(healthCard, 1);
}

void ControlGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 860 px or more the two cards stand beside each other; below that they are stacked,
    // cadence first.
    const auto direction = width() >= 860 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
}

// Shows the given cadence and health numbers. While `saving` is true the ring replaces the icon
// and the chips are disabled, so a second choice cannot be clicked before the first is finished.
void ControlGrid::draw(const QString &cadence, bool saving, const HealthValues &health)
{
    m_cadenceIcon->setVisible(!saving);
    m_cadenceBusy->setVisible(saving);
    setLabel(m_cadenceTitle, tr_(QStringLiteral("پاراستن و خەزنکردنی داتا")));
    setLabel(m_cadenceLine, tr_(QStringLiteral("پلانی خەزنکردنی خۆکار")));
    setLabel(m_active, tr_(QStringLiteral("چالاک [active]")));
    setLabel(m_hint, tr_(QStringLiteral("کاتێک دیاری بکە؛ خەزنکردن بە شێوەی خۆکار کار دەکات کاتێک هەور و دەستگەیشتن بە ڕاژەکار بەردەست بن.")));
    const QString labels[] = {tr_(QStringLiteral("ڕۆژانە")), tr_(QStringLiteral("هەفتانە")),
                              tr_(QStringLiteral("مانگانە"))};
    for (int i = 0; i < m_cadenceChips.size(); ++i) {
        QToolButton *chip = m_cadenceChips.at(i);
        // A cadence that matches no chip name leaves all of them unchecked.
        const bool selected = chip->objectName() == QStringLiteral("cadence_") + cadence;
        // Written before the checked state because the click handler restores the chip from this
        // property.
        chip->setProperty("selected", selected);
        if (chip->text() != labels[i])
            chip->setText(labels[i]);
        // Changing the state from code does not emit clicked, so this cannot call setCadence()
        // again.
        chip->setChecked(selected);
        chip->setEnabled(!saving);
        icons::setButtonIcon(chip, char16_t(chip->property("glyph").toInt()), selected ? textInk() : greyInk(), 18);
    }

    setLabel(m_healthTitle, tr_(QStringLiteral("دۆخی کارکردنی سیستەم")));
    // Critical records or products out of stock call for attention. Unread rows, warnings and low
    // stock do not: with five warnings and nothing critical or sold out, the status stays green.
    const bool attention = health.critical >= 1 || health.outOfStock >= 1;
    const QColor statusColor = attention ? colour::orange : colour::green;
    setLabel(m_status, attention ? tr_(QStringLiteral("پێویستی بە سەرنج هەیە"))
                                 : tr_(QStringLiteral("دۆخەکە ئاساییە")));
    // The status colour depends on the values, so the style from the constructor is replaced here
    // with the same weight of 700.
    m_status->setStyleSheet(css(ink(statusColor), 0, 700));
    icons::setLabelGlyph(m_healthIcon, attention ? glyph::shield : glyph::verifiedUser, ink(statusColor), 26);
    const struct {
        QString label;
        QString value;
        QColor color;
    } lines[] = {
        {tr_(QStringLiteral("ئاگاداری نەخوێندراو")),
         QString::number(health.unread), health.unread == 0 ? colour::green : colour::gold},
        {tr_(QStringLiteral("تۆماری زۆر گرنگ")), QString::number(health.critical),
         health.critical == 0 ? colour::green : colour::red},
        {tr_(QStringLiteral("ئاگاداری پشکنین")),
         QString::number(health.warning), health.warning == 0 ? colour::green : colour::orange},
        {tr_(QStringLiteral("کاڵای نەماو / کەم")),
         QString::number(health.outOfStock) + QStringLiteral(" / ") + QString::number(health.lowStock),
         health.outOfStock == 0 ? colour::orange : colour::red},
    };
    const char16_t lineIcons[] = {glyph::unreadMail, glyph::error, glyph::warning, glyph::stockBox};
    // Pairs each row built in the constructor with its new label, value and colour by position.
    for (int i = 0; i < m_lines.size(); ++i) {
        setLabel(m_lines[i].label, lines[i].label);
        setLabel(m_lines[i].value, ltr(lines[i].value));
        const QString style = css(ink(lines[i].color), 0, 800);
        // The value's style doubles as the record of the last colour. Value and icon share a
        // colour and both start green, so the icon needs a new glyph only when this style changes.
        if (m_lines[i].value->styleSheet() != style) {
            m_lines[i].value->setStyleSheet(style);
            icons::setLabelGlyph(m_lines[i].icon, lineIcons[i], ink(lines[i].color), 18);
        }
        // Holds the accent colour as it was chosen, before ink() adjusts it for text.
        m_lines[i].value->setProperty("colour", lines[i].color.name());
    }
}

// ---- Inventory panel ----

InventoryPanel::InventoryPanel(std::function<void()> toggle, QWidget *parent) : QFrame(parent)
{
    // Builds the frame of the panel without tiles. The tiles depend on the products and are made
    // in draw().
    setObjectName(QStringLiteral("inventoryAlertPanel"));
    QVBoxLayout *column = nullptr;
    QFrame *body = card(this, &column, colour::orange);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body);
    auto *head = new QHBoxLayout;
    head->addWidget(iconTile(glyph::stockBox, colour::gold, 40, body));
    auto *titles = new QVBoxLayout;
    m_title = text(body, "inventoryTitle", textInk(), 15, 800);
    m_subtitle = text(body, "inventorySubtitle", greyInk());
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    head->addLayout(titles, 1);
    m_out = badge(colour::red, body, "inventoryOut");
    m_low = badge(colour::orange, body, "inventoryLow");
    head->addWidget(m_out);
    head->addWidget(m_low);
    column->addLayout(head);
    // A separate widget for the tiles, so their column count follows the width inside the card and
    // the new tiles have a parent.
    m_tileArea = new QWidget(body);
    m_grid = new QGridLayout(m_tileArea);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(9);
    column->addWidget(m_tileArea);
    m_toggle = new QPushButton(body);
    m_toggle->setObjectName(QStringLiteral("inventoryToggle"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 700; padding: 6px; }")
                                .arg(ink(colour::gold).name()));
    // The panel does not change its own state on a click. It reports the click, and the owner
    // passes the new showAll to draw().
    connect(m_toggle, &QPushButton::clicked, this, [toggle = std::move(toggle)] { toggle(); });
    column->addWidget(m_toggle, 0, Qt::AlignHCenter);
}

namespace {

// Builds one complete tile, words included. It is not updated afterwards; draw() replaces tiles
// when their data or the language changes.
QFrame *stockTile(const Product &product, QWidget *parent)
{
    // Zero and negative stock both count as out: red, with the "out" tag. Everything else passed
    // in is shown as low, in orange.
    const bool out = product.stock <= 0;
    const QColor color = out ? colour::red : colour::orange;
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("stockAlertTile"));
    // A product without an id carries 0 here.
    tile->setProperty("productId", product.id.value_or(0));
    tile->setStyleSheet(QStringLiteral("QFrame#stockAlertTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(tinted(color, 0.07).name(QColor::HexArgb), tinted(color, 0.45).name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto *first = new QHBoxLayout;
    first->addWidget(iconTile(out ? glyph::cartMinus : glyph::stockBox, color, 34, tile));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    CappedLabel *name = cappedText(tile, "productName", textInk(), 1, 0, 700);
    name->setFullText(product.name);
    // The name is cut to one line, so the tooltip gives the full text.
    name->setToolTip(product.name);
    CappedLabel *sku = cappedText(tile, "productSku", greyInk(), 1);
    sku->setFullText(ltr(product.sku));
    names->addWidget(name);
    names->addWidget(sku);
    first->addLayout(names, 1);
    QLabel *tag = badge(color, tile, "stockTag");
    tag->setText(out ? tr_(QStringLiteral("نەماوە")) : tr_(QStringLiteral("کەمە")));
    first->addWidget(tag, 0, Qt::AlignTop);
    column->addLayout(first);
    auto *values = new QHBoxLayout;
    // Adds a number with its caption below to the values row, each pair taking an equal share. It
    // captures local variables by reference, so it must not outlive this function.
    const auto mini = [&](const char *objectName, const QString &label, const QString &value, const QColor &ink_) {
        auto *box = new QVBoxLayout;
        box->setSpacing(0);
        QLabel *number = text(tile, objectName, ink_, 0, 800);
        number->setText(ltr(value));
        QLabel *caption = text(tile, "caption", greyInk(), 11);
        caption->setText(label);
        box->addWidget(number);
        box->addWidget(caption);
        values->addLayout(box, 1);
    };
    // Whole quantities have no decimals and others have two: 3 is shown as "3" and 2.5 as "2.50".
    mini("available", tr_(QStringLiteral("بەردەست [available]")), quantityText(product.stock), ink(color));
    auto *divider = new QFrame(tile);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(report_ui::lineColor().name()));
    values->addWidget(divider);
    mini("minimum", tr_(QStringLiteral("سنووری کەم")), quantityText(product.minStock), greyInk());
    column->addLayout(values);
    auto *bar = new QProgressBar(tile);
    bar->setObjectName(QStringLiteral("stockBar"));
    // The bar takes whole numbers, so a range of 1000 gives it steps of a tenth of a percent.
    bar->setRange(0, 1000);
    // The share of the minimum still in stock, held between 0 and 1. Stock 3 with a minimum of 12
    // gives 0.25, which sets the bar to 250; stock -2 gives 0. A minimum of zero or less is
    // replaced by 1 as the divisor, which avoids dividing by zero.
    const double ratio = std::clamp(product.stock / (product.minStock > 0 ? product.minStock : 1.0), 0.0, 1.0);
    bar->setValue(int(std::lround(ratio * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(5);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                           .arg(report_ui::lineColor().name(), color.name()));
    column->addWidget(bar);
    return tile;
}

} // namespace

// Expects a list that already holds nothing but alerts, in the order to show them. The badges and
// the toggle's number count the whole list, even when only six tiles are visible.
void InventoryPanel::draw(const QList<Product> &alerts, bool showAll)
{
    setLabel(m_title, tr_(QStringLiteral("ئاگاداری ڕاستەوخۆی کۆگا")));
    setLabel(m_subtitle, tr_(QStringLiteral("کاڵای نەماو یان گەیشتوو بە سنووری کەمترین بڕ")));
    const int outCount = int(std::count_if(alerts.cbegin(), alerts.cend(), [](const Product &p) { return p.stock <= 0; }));
    setBadge(m_out, QString::number(outCount), tr_(QStringLiteral("نەماو")));
    // Whatever is not out counts as low, without another look at the minimum. Nine alerts with two
    // out of stock give the badges 2 and 7.
    setBadge(m_low, QString::number(alerts.size() - outCount), tr_(QStringLiteral("کەم")));
    // mid() returns fewer when the list is shorter. The order is kept, so a list from
    // stockAlerts() shows its six lowest stocks first.
    const QList<Product> shown = showAll ? alerts : alerts.mid(0, 6);
    // Collects the fields a tile is built from, to tell whether the tiles on screen are still
    // right. A field newly shown in stockTile() must be added here too, or a change in it alone
    // would not reach the screen.
    QList<std::tuple<qint64, double, double, QString, QString>> key;
    for (const Product &product : shown)
        key.append(std::make_tuple(product.id.value_or(0), product.stock, product.minStock, product.name, product.sku));
    const QString language = ZeltoI18n::language();
    // The language is compared as well, because the captions were translated when the tiles were
    // built.
    if (key != m_shown || language != m_language) {
        m_shown = key;
        m_language = language;
        for (QFrame *tile : m_tiles)
            retireWidget(tile);
        m_tiles.clear();
        for (const Product &product : shown)
            m_tiles << stockTile(product, m_tileArea);
        // Forces placeTiles() to fill the grid. Without this it would return early whenever the
        // column count is unchanged, and the new tiles would not be placed.
        m_columns = 0;
        placeTiles();
    }
    // With six alerts or fewer everything is already visible, so there is nothing to expand.
    m_toggle->setVisible(alerts.size() > 6);
    if (alerts.size() > 6) {
        // The total is isolated together with its brackets, as in "(9)", so they do not turn
        // around in a right-to-left text.
        const QString label = showAll ? tr_(QStringLiteral("کەمتر پیشان بدە"))
                                      : tr_(QStringLiteral("هەموو ئاگادارییەکان"))
                + QLatin1Char(' ') + ltr(QStringLiteral("(") + QString::number(alerts.size()) + QLatin1Char(')'));
        // The two states have different words, so a change of state always changes the text;
        // testing the text is enough to keep the icon right.
        if (m_toggle->text() != label) {
            m_toggle->setText(label);
            icons::setButtonIcon(m_toggle, showAll ? glyph::expandLess : glyph::expandMore, ink(colour::gold), 18);
        }
    }
}

// Gives three columns from 960 px, two from 600 and one below. It returns early when the count is
// unchanged, so a caller that has replaced the tiles must set m_columns to 0 first.
void InventoryPanel::placeTiles()
{
    const int width = m_tileArea->width() > 0 ? m_tileArea->width() : 1000;
    const int columns = width >= 960 ? 3 : width >= 600 ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    QList<QWidget *> items;
    for (QFrame *tile : m_tiles)
        items << tile;
    fillGrid(m_grid, items, columns);
}

void InventoryPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeTiles();
}

// ---- Filters ----

ActivityFilters::ActivityFilters(Actions actions, QWidget *parent) : QFrame(parent), m_actions(std::move(actions))
{
    // The bar does not keep the filters. Handlers pass each change to m_actions, and draw() shows
    // the Filters it is given. The handlers call these functions without a check, so each one must
    // be set.
    setObjectName(QStringLiteral("activityFilters"));
    QVBoxLayout *column = nullptr;
    QFrame *body = card(this, &column);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body);
    // Plain declarations without a selector, placed inside the QLineEdit and QComboBox rules below
    // so that both fields look alike.
    const QString fieldStyle = QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 6px 8px;")
                                   .arg((isLightTheme ? QColor(0xF3, 0xF5, 0xF8) : QColor(0x14, 0x20, 0x2B)).name(),
                                        textInk().name(), report_ui::lineColor().name());
    m_fields = new QBoxLayout(QBoxLayout::LeftToRight);
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("notificationSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::readableIcon(glyph::search, greyInk(), 18), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { %1 } QLineEdit:focus { border-color: %2; }")
                                .arg(fieldStyle, colour::gold.name()));
    // textChanged is also emitted when code sets the text, which is why draw() blocks signals
    // before it does so.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &value) { m_actions.search(value); });
    m_module = new QComboBox(body);
    m_module->setObjectName(QStringLiteral("notificationModule"));
    m_module->setStyleSheet(QStringLiteral("QComboBox { %1 } QComboBox:focus { border-color: %2; }")
                                .arg(fieldStyle, colour::gold.name()));
    // activated is emitted for a choice made by the user and not when code sets the index, so
    // draw() cannot trigger the module filter through it.
    connect(m_module, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QString value = m_module->itemData(index).toString();
        // An entry without data counts as "all".
        m_actions.module(value.isEmpty() ? QStringLiteral("all") : value);
    });
    m_fields->addWidget(m_search, 3);
    m_fields->addWidget(m_module, 2);
    column->addLayout(m_fields);

    auto *controlLine = new QWidget(body);
    controlLine->setObjectName(QStringLiteral("filterControls"));
    // The flow layout moves chips to a further line when the bar is too narrow, so this row needs
    // no width threshold of its own.
    auto *controls = new showcase::FlowLayout(6, 6, controlLine);
    controls->setContentsMargins(0, 0, 0, 0);
    m_unread = chipButton(body, "filterUnread");
    icons::setButtonIcon(m_unread, glyph::mail, greyInk(), 16);
    // toggled reacts to changes made by code as well as by clicks, so draw() has to block it when
    // it sets the chip.
    connect(m_unread, &QToolButton::toggled, this, [this](bool on) { m_actions.unreadOnly(on); });
    controls->addWidget(m_unread);
    // The order must match severityLabels[] in draw(). The "all" entry has an invalid colour and
    // therefore gets no dot.
    const struct {
        const char *value;
        QColor dot;
    } severities[] = {{"all", QColor()}, {"critical", colour::red}, {"warning", colour::orange}, {"success", colour::green}};
    for (const auto &severity : severities) {
        QToolButton *chip = chipButton(body, "severity");
        // draw() recognises the active chip by this name, so the suffix must be the same key as in
        // Filters::severity.
        chip->setObjectName(QStringLiteral("severity_") + QLatin1String(severity.value));
        if (severity.dot.isValid())
            icons::setButtonIcon(chip, 0xe061 /* circle */, severity.dot, 12);
        const QString value = QLatin1String(severity.value);
        connect(chip, &QToolButton::clicked, this, [this, value] { m_actions.severity(value); });
        controls->addWidget(chip);
        m_severityChips << chip;
    }
    // The rule for the menu indicator removes the small arrow Qt would draw on the time button.
    // The sort button has no menu and simply shares the style.
    const QString toolStyle = QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 12px; "
                                             "padding: 5px 10px; } QToolButton::menu-indicator { image: none; }")
                                  .arg(textInk().name(),
                                       (isLightTheme ? QColor(0xF3, 0xF5, 0xF8) : QColor(0x14, 0x20, 0x2B)).name(),
                                       report_ui::lineColor().name());
    m_time = new QToolButton(body);
    m_time->setObjectName(QStringLiteral("filterTime"));
    m_time->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    icons::setButtonIcon(m_time, glyph::dateRange, greyInk(), 16);
    m_time->setStyleSheet(toolStyle);
    // The menu opens on a press; the button has no action of its own.
    m_time->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_time);
    menu->setObjectName(QStringLiteral("filterTimeMenu"));
    // A QActionGroup is exclusive by default, so checking one time range unchecks the others. The
    // severity chips have no such group and are all set in draw().
    auto *group = new QActionGroup(menu);
    for (const char *value : {"all", "today", "week"}) {
        QAction *action = menu->addAction(QString());
        action->setObjectName(QStringLiteral("time_") + QLatin1String(value));
        action->setCheckable(true);
        // The key is kept as data because the visible text is translated and changes with the
        // language. draw() compares this data with Filters::time.
        action->setData(QLatin1String(value));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, v = QString::fromLatin1(value)] { m_actions.time(v); });
    }
    m_time->setMenu(menu);
    controls->addWidget(m_time);
    m_sort = new QToolButton(body);
    m_sort->setObjectName(QStringLiteral("filterSort"));
    m_sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sort->setStyleSheet(toolStyle);
    // The button reports a click and keeps no direction of its own. Its words and arrow come from
    // Filters::newestFirst in draw().
    connect(m_sort, &QToolButton::clicked, this, [this] { m_actions.toggleSort(); });
    controls->addWidget(m_sort);
    m_reset = textButton(body, "filterReset");
    icons::setButtonIcon(m_reset, glyph::filterOff, ink(colour::gold), 16);
    connect(m_reset, &QPushButton::clicked, this, [this] { m_actions.reset(); });
    controls->addWidget(m_reset);
    column->addWidget(controlLine);
}

void ActivityFilters::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // From 780 px the search field and the module choice share a line in the proportion 3 to 2;
    // below that they are stacked.
    const auto direction = width() >= 780 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_fields->direction() != direction)
        m_fields->setDirection(direction);
}

// Makes the controls show the given filters without sending those values back as user input. Where
// a connected signal would also react to changes made by code, it is blocked for the moment of the
// change.
void ActivityFilters::draw(const Filters &filters, const QStringList &modules)
{
    const QString placeholder = tr_(QStringLiteral("گەڕان بە ناونیشان، بەش، ژمارە یان وردەکاری..."));
    if (m_search->placeholderText() != placeholder)
        m_search->setPlaceholderText(placeholder);
    // Setting the text moves the cursor to the end, so it is left alone while it already matches.
    // The owner must store what was typed in its filters before it draws, or this puts the older
    // text back.
    if (m_search->text() != filters.search) {
        const QSignalBlocker block(m_search);
        m_search->setText(filters.search);
    }
    const QString language = ZeltoI18n::language();
    // The empty test covers a first draw without modules: the list then equals the remembered
    // empty one, yet the "all" entry still has to be added.
    if (modules != m_modules || language != m_language || m_module->count() == 0) {
        m_modules = modules;
        m_language = language;
        const QSignalBlocker block(m_module);
        m_module->clear();
        // This entry takes index 0 and pushes each module one place down, which the index
        // calculation below allows for.
        m_module->addItem(icons::icon(glyph::dashboard, greyInk(), 16),
                          tr_(QStringLiteral("هەموو بەشەکان")), QStringLiteral("all"));
        for (const QString &key : modules)
            m_module->addItem(moduleLabel(key), key);
    }
    // The second module in the list is entry 2, because "all" is entry 0. A module filter that is
    // not in the list shows entry 0.
    const int shown = modules.contains(filters.module) ? int(modules.indexOf(filters.module)) + 1 : 0;
    if (m_module->currentIndex() != shown) {
        const QSignalBlocker block(m_module);
        m_module->setCurrentIndex(shown);
    }
    {
        // The inner block ends the signal blocking right after the change, so later clicks are
        // reported as usual.
        const QSignalBlocker block(m_unread);
        m_unread->setChecked(filters.unreadOnly);
    }
    setText(m_unread, tr_(QStringLiteral("نەخوێندراو")));
    const QString severityLabels[] = {tr_(QStringLiteral("هەموو ئاستەکان")),
                                      tr_(QStringLiteral("زۆر گرنگ")), tr_(QStringLiteral("ئاگاداری [warning]")),
                                      tr_(QStringLiteral("سەرکەوتوو"))};
    for (int i = 0; i < m_severityChips.size(); ++i) {
        QToolButton *chip = m_severityChips.at(i);
        setText(chip, severityLabels[i]);
        // Each chip is set, not just the chosen one, because the chips are independent buttons and
        // a click may have left an old one checked.
        chip->setChecked(chip->objectName() == QStringLiteral("severity_") + filters.severity);
    }
    // Any value other than "today" or "week" is shown as all time.
    const QString timeLabel = filters.time == QLatin1String("today") ? tr_(QStringLiteral("ئەمڕۆ"))
        : filters.time == QLatin1String("week")                      ? tr_(QStringLiteral("٧ ڕۆژ [7 days]"))
                                                                     : tr_(QStringLiteral("هەموو کات"));
    setText(m_time, timeLabel);
    m_time->setToolTip(tr_(QStringLiteral("فلتەری کات")));
    const QString menuLabels[] = {tr_(QStringLiteral("هەموو کات")),
                                  tr_(QStringLiteral("ئەمڕۆ")),
                                  tr_(QStringLiteral("٧ ڕۆژی ڕابردوو [last 7 days]"))};
    // The entries come back in the order they were added: all, today, week. menuLabels[] relies on
    // that order.
    const QList<QAction *> entries = m_time->menu()->actions();
    for (int i = 0; i < entries.size(); ++i) {
        entries[i]->setText(menuLabels[i]);
        entries[i]->setChecked(entries[i]->data().toString() == filters.time);
    }
    setText(m_sort, filters.newestFirst ? tr_(QStringLiteral("نوێترین یەکەم"))
                                        : tr_(QStringLiteral("کۆنترین یەکەم")));
    // The arrow points down while the newest rows come first and up for the oldest first.
    icons::setButtonIcon(m_sort, filters.newestFirst ? glyph::arrowDown : glyph::arrowUp, greyInk(), 16);
    setText(m_reset, tr_(QStringLiteral("پاککردنەوە [reset]")));
    // The reset button appears only while Filters::active() reports something to reset.
    m_reset->setVisible(filters.active());
}

// ---- Timeline pieces ----

DayHeader::DayHeader(QWidget *parent) : QWidget(parent)
{
    // A dot, the day label, a line that takes the remaining width, and the count at the far end.
    // It is the line's stretch that pushes the count outwards.
    setObjectName(QStringLiteral("activityDayHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 8, 2, 2);
    auto *dot = new QLabel(this);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour::gold.name()));
    m_label = text(this, "dayLabel", textInk(), 0, 800);
    m_count = text(this, "dayCount", greyInk());
    row->addWidget(dot);
    row->addWidget(m_label);
    row->addWidget(rule(this), 1);
    row->addWidget(m_count);
}

// `count` is shown as given, so for a timeline header it is the number of visible rows of that day
// in the whole list, not just those up to the next header.
void DayHeader::draw(const QString &label, int count)
{
    setLabel(m_label, label);
    setLabel(m_count, ltr(QString::number(count)) + QLatin1Char(' ') + tr_(QStringLiteral("تۆمار [events]")));
}

NotificationTile::NotificationTile(QWidget *parent) : QFrame(parent)
{
    // Sets up the parts whose look does not depend on the row. Colours for severity and read state
    // are applied in draw(), so one tile can be drawn again for another row.
    setObjectName(QStringLiteral("notificationTile"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *lead = new QWidget(this);
    // This square has no layout, because the unread dot has to overlap the corner of the icon. Its
    // children are placed by coordinates: the icon covers 42 px from y = 4, and the dot sits above
    // it at y = 0.
    lead->setFixedSize(46, 46);
    m_icon = new QLabel(lead);
    m_icon->setObjectName(QStringLiteral("tileIcon"));
    m_icon->setGeometry(0, 4, 42, 42);
    m_icon->setAlignment(Qt::AlignCenter);
    m_dot = new QLabel(lead);
    m_dot->setObjectName(QStringLiteral("unreadDot"));
    m_dot->setFixedSize(10, 10);
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(colour::gold.name()));
    // Fixed coordinates are not mirrored by Qt, so the side is chosen by hand. Left to right, the
    // 10 px dot starts at 36 and ends at the square's edge of 46; right to left it starts at 0.
    // The direction is read once, at construction.
    m_dot->move(layoutDirection() == Qt::RightToLeft ? 0 : 36, 0);
    row->addWidget(lead, 0, Qt::AlignTop);
    auto *body = new QVBoxLayout;
    body->setSpacing(4);
    auto *pillLine = new QWidget(this);
    pillLine->setObjectName(QStringLiteral("tilePills"));
    auto *pills = new showcase::FlowLayout(6, 4, pillLine);
    pills->setContentsMargins(0, 0, 0, 0);
    m_modulePill = new CompactPill("modulePill", pillLine);
    m_severityPill = new CompactPill("severityPill", pillLine);
    m_time = text(pillLine, "tileTime", greyInk(), 12);
    pills->addWidget(m_modulePill);
    pills->addWidget(m_severityPill);
    pills->addWidget(m_time);
    body->addWidget(pillLine);
    m_title = text(this, "tileTitle", textInk());
    m_title->setWordWrap(true);
    body->addWidget(m_title);
    // Long messages are held to three lines here; the details sheet shows them in full.
    m_message = cappedText(this, "tileMessage", greyInk(), 3);
    body->addWidget(m_message);
    auto *footLine = new QWidget(this);
    footLine->setObjectName(QStringLiteral("tileFoot"));
    auto *foot = new showcase::FlowLayout(8, 4, footLine);
    foot->setContentsMargins(0, 0, 0, 0);
    m_bolt = new QLabel(footLine);
    m_bolt->setObjectName(QStringLiteral("tileBolt"));
    foot->addWidget(m_bolt);
    m_action = new QLabel(footLine);
    m_action->setObjectName(QStringLiteral("tileAction"));
    m_reference = new QLabel(footLine);
    m_reference->setObjectName(QStringLiteral("tileReference"));
    m_reference->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: 1px solid %2; border-radius: 6px; "
                                              "padding: 1px 6px; font-size: 12px;")
                                   .arg(greyInk().name(), report_ui::lineColor().name()));
    m_readState = new QLabel(footLine);
    m_readState->setObjectName(QStringLiteral("tileReadState"));
    foot->addWidget(m_action);
    foot->addWidget(m_reference);
    foot->addWidget(m_readState);
    body->addWidget(footLine);
    row->addLayout(body, 1);
    m_chevron = new QLabel(this);
    m_chevron->setObjectName(QStringLiteral("tileChevron"));
    row->addWidget(m_chevron);
}

namespace {

} // namespace

CompactPill::CompactPill(const char *objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(QLatin1String(objectName));
    // Maximum keeps the pill from growing wider than its content, so it stays a pill where a
    // layout offers more room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(7, 2, 8, 2);
    row->setSpacing(4);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("pillIcon"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pillText"));
    row->addWidget(m_icon);
    row->addWidget(m_text);
}

// Does just the work the change calls for: the style follows the colour, the icon follows glyph or
// colour, and the text follows the label. The remembered values are updated after the comparisons,
// which still need the old ones.
void CompactPill::draw(char16_t glyph, const QString &label, const QColor &color)
{
    if (glyph == m_glyph && color == m_color && label == m_text->text())
        return;
    if (color != m_color) {
        // The name selector limits the background to the pill itself. The QLabel rule gives its
        // icon and text a transparent background and the shared text style.
        setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 9px; } QLabel { background: transparent; "
                                     "color: %3; font-weight: 700; font-size: 12px; }")
                          .arg(objectName(), tinted(color, 0.14).name(QColor::HexArgb), ink(color).name()));
    }
    if (glyph != m_glyph || color != m_color)
        icons::setLabelGlyph(m_icon, glyph, ink(color), 14);
    m_glyph = glyph;
    m_color = color;
    setLabel(m_text, label);
}

QString CompactPill::text() const
{
    return m_text->text();
}

// Shows a row in this tile. `timeText` is passed in ready-made because it can depend on the
// current time, which the row does not know.
void NotificationTile::draw(const Row &row, const QString &timeText)
{
    const QString language = ZeltoI18n::language();
    // Skips tiles that already show this content. The time text is compared too, since a wording
    // relative to now can change while the row stays the same, and the language because the labels
    // are translated.
    if (row.map == m_drawnMap && timeText == m_drawnTime && language == m_drawnLanguage)
        return;
    m_drawnMap = row.map;
    m_drawnTime = timeText;
    m_drawnLanguage = language;
    const QColor color = severityColor(row.severity);
    const bool unread = row.unread;
    setProperty("unread", unread);
    // An unread row has a light tint of its severity colour and a clear border of the same colour;
    // a read row has the plain card look. The dark theme uses a stronger tint, 0.12 instead of
    // 0.07.
    setStyleSheet(QStringLiteral("QFrame#notificationTile { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(unread ? tinted(color, isLightTheme ? 0.07 : 0.12).name(QColor::HexArgb)
                                  : report_ui::cardColor().name(),
                           unread ? tinted(color, 0.75).name(QColor::HexArgb) : report_ui::lineColor().name()));
    icons::setLabelGlyph(m_icon, severityIcon(row.severity), ink(color), 24);
    // Added after setLabelGlyph() to whatever style the label then carries, so the glyph's own
    // style is kept beside the background.
    m_icon->setStyleSheet(m_icon->styleSheet()
                          + QStringLiteral("background: %1; border-radius: 12px;").arg(tinted(color, 0.18).name(QColor::HexArgb)));
    m_dot->setVisible(unread);
    m_modulePill->draw(moduleIcon(row.module), moduleLabel(row.module), colour::gold);
    m_severityPill->draw(severityIcon(row.severity), severityLabel(row.severity), color);
    m_time->setText(ltr(timeText));
    // Trimmed first, so a title made of spaces gets the general system title instead of an empty
    // line.
    const QString title = row.title.trimmed();
    // The program writes its titles from stored words ("Contract " + number); a name stays as typed.
    m_title->setText(title.isEmpty() ? tr_(QStringLiteral("ئاگادارکردنەوەی سیستەم")) : titleText(row.module, title));
    // Unread titles are heavier, 800 against 600, which together with the dot and the state text
    // below marks them without relying on colour alone.
    m_title->setStyleSheet(css(textInk(), 0, unread ? 800 : 600));
    const QString message = row.message.trimmed();
    // An empty message is hidden so that it leaves no gap. It is shown again here when the tile is
    // drawn for a row that has one.
    m_message->setVisible(!message.isEmpty());
    m_message->setFullText(message);
    m_action->setStyleSheet(QStringLiteral("color: %1; background: transparent; font-weight: 700; font-size: 12px;").arg(ink(color).name()));
    icons::setLabelGlyph(m_bolt, glyph::bolt, ink(color), 16);
    m_action->setText(actionLabel(row.action));
    const QString reference = row.reference.trimmed();
    // The emptiness test must use the plain text: after ltr() even an empty reference contains
    // characters, and an empty outlined box would appear.
    m_reference->setVisible(!reference.isEmpty());
    m_reference->setText(ltr(reference));
    m_readState->setStyleSheet(css(unread ? ink(colour::gold) : greyInk(), 12, 700));
    m_readState->setText(unread ? tr_(QStringLiteral("نەخوێندراو"))
                                : tr_(QStringLiteral("خوێندراوەتەوە")));
    // The arrow points in the reading direction of the interface language: left for right-to-left,
    // right otherwise.
    icons::setLabelGlyph(m_chevron, ZeltoI18n::isRtl() ? glyph::chevronStart : glyph::chevronEnd, ink(color), 22);
}

// Opens on release, not on press. Pressing and then dragging off the tile before letting go does
// not open it, and other mouse buttons are ignored. onOpen may be empty; it is called last, so the
// tile is not used after it.
void NotificationTile::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen)
        onOpen();
}

StateCard::StateCard(Kind kind, std::function<void()> action, QWidget *parent) : QFrame(parent), m_kind(kind)
{
    // Indexed by the numeric value of Kind, so this order must follow the enum: loading, error,
    // empty.
    static const char *names[] = {"notificationsLoading", "notificationsError", "notificationsEmpty"};
    setObjectName(QLatin1String(names[int(kind)]));
    const QColor border = kind == Kind::Error ? colour::red : QColor();
    QVBoxLayout *column = nullptr;
    QFrame *body = card(this, &column, border);
    // Exchanges only the background inside the style that card() wrote, which keeps the border and
    // the rounded corners. It finds the colour by its text, so card() must go on writing it with
    // the same name() form.
    if (kind == Kind::Error)
        body->setStyleSheet(body->styleSheet().replace(report_ui::cardColor().name(), tinted(colour::red, 0.06).name(QColor::HexArgb)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(body);
    column->setAlignment(Qt::AlignHCenter);
    // The loading card is just the ring. It returns before the icon, title, line and button are
    // made, so code that uses those members has to rule out this kind first.
    if (kind == Kind::Loading) {
        auto *ring = new ProgressRing(colour::gold, 32, body);
        ring->setObjectName(QStringLiteral("notificationsLoadingRing"));
        column->addSpacing(24);
        column->addWidget(ring, 0, Qt::AlignCenter);
        column->addSpacing(24);
        return;
    }
    m_icon = new QLabel(body);
    m_icon->setObjectName(QStringLiteral("stateIcon"));
    m_icon->setFixedSize(56, 56);
    m_icon->setAlignment(Qt::AlignCenter);
    m_title = text(body, "stateTitle", textInk(), 16, 800);
    m_title->setAlignment(Qt::AlignCenter);
    // The error text takes at most two lines; the empty notice's line is short.
    m_line = cappedText(body, "stateLine", greyInk(), kind == Kind::Error ? 2 : 100, kind == Kind::Error ? 12 : 0);
    m_line->setAlignment(Qt::AlignCenter);
    // "Try again" is outlined; "Reset filters" is a text button, like the bar's own reset.
    m_button = kind == Kind::Error ? pushButton(body, "stateRetry", false) : textButton(body, "stateReset");
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] {
        // The action may be left empty here, as a card without a button has no use for one; the
        // hero's callbacks, in contrast, must be set.
        if (action)
            action();
    });
    column->addWidget(m_icon, 0, Qt::AlignCenter);
    column->addWidget(m_title);
    column->addWidget(m_line);
    column->addWidget(m_button, 0, Qt::AlignCenter);
}

// Fills the card for its fixed kind. The error card uses `errorText` and ignores `filtersActive`;
// the empty card does the reverse.
void StateCard::draw(bool filtersActive, const QString &errorText)
{
    // The loading card has no labels to fill, so this test must come before anything else.
    if (m_kind == Kind::Loading)
        return;
    if (m_kind == Kind::Error) {
        icons::setLabelGlyph(m_icon, glyph::cloudOff, ink(colour::red), 34);
        setLabel(m_title, tr_(QStringLiteral("داتا بار نەبوو")));
        m_line->setFullText(ltr(errorText));
        m_button->setText(tr_(QStringLiteral("هەوڵدانەوە")));
        icons::setButtonIcon(m_button, glyph::refresh, ink(colour::gold), 18);
        return;
    }
    // An empty list has two causes with different advice: the filters hide everything, or there is
    // nothing to show. The icon, title and line all follow the same flag.
    icons::setLabelGlyph(m_icon, filtersActive ? glyph::searchOff : glyph::bellEmpty, ink(colour::blue), 30);
    m_icon->setStyleSheet(m_icon->styleSheet()
                          + QStringLiteral("background: %1; border-radius: 28px;").arg(tinted(colour::blue, 0.14).name(QColor::HexArgb)));
    setLabel(m_title, filtersActive ? tr_(QStringLiteral("هیچ ئەنجامێک نەدۆزرایەوە"))
                                    : tr_(QStringLiteral("هیچ ئاگادارکردنەوەیەک نییە")));
    m_line->setFullText(filtersActive ? tr_(QStringLiteral("فلتەرەکان بگۆڕە یان پاکیان بکەرەوە."))
                                   : tr_(QStringLiteral("کاتێک گۆڕانکاری یان ئاگادارییەک هەبێت لێرە دەردەکەوێت.")));
    m_button->setText(tr_(QStringLiteral("پاککردنەوەی فلتەر")));
    icons::setButtonIcon(m_button, glyph::filterOff, ink(colour::gold), 18);
    // Resetting helps only when filters are the cause, so the button is hidden when there is
    // simply nothing to list.
    m_button->setVisible(filtersActive);
}

// ---- Details sheet ----

QDialog *detailsSheet(const Row &row, QWidget *anchor)
{
    // Builds the sheet for one row and returns it placed but not yet shown, so the caller opens
    // it. The texts are taken from the row now; a later change to the row does not reach an open
    // sheet.
    QWidget *window = anchor->window();
    auto *sheet = new QDialog(window, Qt::FramelessWindowHint | Qt::Dialog);
    sheet->setObjectName(QStringLiteral("notificationDetails"));
    // The sheet deletes itself when it closes, so a plain pointer to it must not be used after
    // that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setModal(true);
    sheet->setStyleSheet(QStringLiteral("QDialog#notificationDetails { background: %1; border: 1px solid %2; "
                                        "border-top-left-radius: 22px; border-top-right-radius: 22px; }")
                             .arg(report_ui::cardColor().name(), report_ui::lineColor().name()));
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *handle = new QFrame(sheet);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour::grey.name()));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent. Ownership follows from the layout and the scroll area: `centre` takes
    // the content, and setWidget() gives `centre` to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("detailsContent"));
    // The content takes about ten twelfths of the width between the two stretches, until it
    // reaches 720 px. On wider windows the extra space goes to the sides and keeps it centred.
    content->setMaximumWidth(720);
    auto *centre = new QWidget;
    auto *centreRow = new QHBoxLayout(centre);
    centreRow->addStretch(1);
    centreRow->addWidget(content, 10);
    centreRow->addStretch(1);
    scroll->setWidget(centre);
    outer->addWidget(scroll, 1);

    auto *column = new QVBoxLayout(content);
    column->setSpacing(12);
    const QColor color = severityColor(row.severity);
    auto *header = new QHBoxLayout;
    header->addWidget(iconTile(severityIcon(row.severity), color, 44, content));
    auto *titles = new QVBoxLayout;
    QLabel *title = text(content, "detailsHeading", textInk(), 17, 800);
    title->setText(tr_(QStringLiteral("وردەکاری ئاگادارکردنەوە")));
    auto *pill = new CompactPill("detailsSeverity", content);
    pill->draw(severityIcon(row.severity), severityLabel(row.severity), color);
    titles->addWidget(title);
    titles->addWidget(pill, 0, Qt::AlignLeading);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(content);
    close->setObjectName(QStringLiteral("detailsClose"));
    icons::setButtonIcon(close, glyph::close, greyInk(), 22);
    close->setAutoRaise(true);
    // The close button rejects and the done button accepts. Both close the sheet; they differ only
    // in the dialog result.
    QObject::connect(close, &QToolButton::clicked, sheet, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    QVBoxLayout *textColumn = nullptr;
    // The card is placed at once and filled afterwards through textColumn. The labels are created
    // as children of `content`, and adding them to that column moves them under the card.
    column->addWidget(card(content, &textColumn));
    QLabel *rowTitle = text(content, "detailsTitle", textInk(), 0, 800);
    rowTitle->setWordWrap(true);
    // Uses the same fallback for a blank title as the tile, so a row has the same heading in the
    // list and here.
    const QString trimmedTitle = row.title.trimmed();
    rowTitle->setText(trimmedTitle.isEmpty() ? tr_(QStringLiteral("ئاگادارکردنەوەی سیستەم"))
                                             : titleText(row.module, trimmedTitle));
    textColumn->addWidget(rowTitle);
    const QString message = row.message.trimmed();
    // The sheet is built once for one row, so a missing message needs no hidden label; it is
    // simply left out.
    if (!message.isEmpty()) {
        QLabel *body = text(content, "detailsMessage", greyInk());
        body->setWordWrap(true);
        body->setText(message);
        textColumn->addWidget(body);
    }

    QVBoxLayout *rows = nullptr;
    column->addWidget(card(content, &rows));
    struct Detail
    {
        char16_t icon;
        QString label;
        QString value;
        // Marks dates, references and ids, which go through ltr(). Module and action names are
        // words of the interface language and follow the page direction.
        bool leftToRight;
        const char *name;
    };
    QList<Detail> details = {
        {glyph::view, tr_(QStringLiteral("بەش [module]")), moduleLabel(row.module), false, "detailModule"},
        {glyph::bolt, tr_(QStringLiteral("کردار")), actionLabel(row.action), false, "detailAction"},
        {glyph::event, tr_(QStringLiteral("کات و ڕێکەوت")), exactDate(row.date), true,
         "detailDate"},
    };
    const QString reference = row.reference.trimmed();
    // Added only when there is one, so the number of lines varies. The record id comes after it
    // and remains the last line.
    if (!reference.isEmpty())
        details.append({glyph::tag, tr_(QStringLiteral("ژمارەی پەیوەندیدار")), reference, true, "detailReference"});
    // The id is optional; a row without one shows a dash instead of a number.
    details.append({glyph::fingerprint, tr_(QStringLiteral("ناسنامەی تۆمار")),
                    row.id ? QString::number(*row.id) : QStringLiteral("—"), true, "detailRecordId"});
    for (int i = 0; i < details.size(); ++i) {
        const Detail &detail = details.at(i);
        auto *line = new QWidget(content);
        line->setObjectName(QLatin1String(detail.name));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(icons::label(detail.icon, ink(colour::gold), 18, line));
        QLabel *label = text(line, "label", greyInk());
        // One fixed width for the labels makes the values of all lines start at the same place.
        label->setFixedWidth(112);
        label->setText(detail.label);
        QLabel *value = text(line, "value", textInk(), 0, 700);
        value->setWordWrap(true);
        value->setText(detail.leftToRight ? ltr(detail.value) : detail.value);
        layout->addWidget(label);
        layout->addWidget(value, 1);
        rows->addWidget(line);
        // Compares with the real number of lines, since the reference may be absent, so no
        // separator follows the last one.
        if (i + 1 < details.size())
            rows->addWidget(rule(content));
    }
    QPushButton *done = pushButton(content, "detailsDone", true);
    done->setText(tr_(QStringLiteral("باشە [done]")));
    icons::setButtonIcon(done, glyph::check, ink(colour::gold), 18);
    QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    column->addWidget(done);
    // Takes up the spare height, which keeps the cards and the button at the top when the content
    // is shorter than the sheet.
    column->addStretch(1);

    // At most 86 % of the screen's height (the content scrolls), at least 360 px within that.
    const int tallest = int(sheet_geometry::availableArea(window).height() * 0.86);
    // With 1000 px available the sheet may grow to 860. With 400 px the limit is 344, and the
    // minimum drops from 360 to 344 as well, so that it does not exceed the maximum.
    sheet->setMaximumHeight(tallest);
    sheet->setMinimumHeight(std::min(360, tallest));
    sheet_geometry::place(sheet, window->width());
    return sheet;
}

} // namespace notifications
