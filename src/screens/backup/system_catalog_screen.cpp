/*
 * Builds a scrolling handbook page in a language of its own, filters its module cards by a search
 * text and opens a bottom sheet with a module's full guide when its card is clicked. A rebuild
 * creates the whole page anew from the handbook data, while the query, the scroll position and the
 * search focus carry over. Between rebuilds, typing and resizes of the scroll viewport adapt the
 * existing grid and hero. Both read the viewport's width, so the scroll area has to exist first.
 * The sheet receives its content ready made and handles its own placing, dragging and closing.
 */
#include "screens/backup/system_catalog_screen.h"

#include "widgets/sheet_geometry.h"
#include "state/app_state.h"
#include "widgets/page_stack.h"
#include "core/fonts.h"
#include "core/format/bidi.h"
#include "core/format/bidi_text.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/handbook/handbook_catalog.h"
#include "screens/handbook/handbook_flow_layout.h"
#include "screens/handbook/handbook_paragraph.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_title_bar.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The text as far as it fits in the lines at the width, the last line cut with an ellipsis.
QString firstLines(const QString &text, const QFont &font, int width, int lines, Qt::LayoutDirection direction)
{
    // Without a width, as before the first layout, or without any text there is nothing to
    // measure, so the text comes back uncut.
    if (width <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    // Lines break between words where possible and inside a word that is wider than the line, so a
    // long word cannot run past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Remembers where the last permitted line begins. With lines = 2 the second line sets
        // lastStart, and a valid third line then proves that the text is too long.
        if (++count == lines)
            lastStart = line.textStart();
        if (count > lines) {
            layout.endLayout();
            const QFontMetrics metrics(font);
            // The last line takes what is left, cut where it no longer fits.
            const QString rest = text.mid(lastStart).simplified();
            QString cut = metrics.elidedText(rest, Qt::ElideRight, width);
            // The remainder can fit on one line after all, because simplified() has collapsed its
            // line breaks and runs of spaces. The ellipsis is then appended by hand, so the cut
            // stays visible, and the result is elided again in case that extra character makes it
            // too wide.
            if (cut == rest)
                cut = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
            return text.left(lastStart) + cut;
        }
    }
    layout.endLayout();
    return text;
}

// A text of at most a few lines: what does not fit is cut with an ellipsis; the whole text is the
// tooltip.
class LinesText : public Text
{
public:
    // The uncut text is kept in m_full because fit() overwrites the shown text. Each fit starts
    // from m_full, so a card that grows wider can show words again that a narrower one had cut.
    LinesText(const QString &full, int lines) : Text(std::function<QString()>([full] { return full; })), m_full(full), m_lines(lines)
    {
        setToolTip(full);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        Text::resizeEvent(event);
        fit();
    }
    // Fits again on show, since the last resize may have come before the text had its final layout
    // direction, and a change of direction alone does not run fit().
    void showEvent(QShowEvent *event) override
    {
        Text::showEvent(event);
        fit();
    }
    // The base class handles the change first, so that fit() has the last word on which text is
    // shown.
    void changeEvent(QEvent *event) override
    {
        Text::changeEvent(event);
        if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
            fit();
    }

private:
    // The text is prepared for mixed directions before it is cut, so the string that is measured
    // is the same one that is shown. Cutting first could lose characters that the preparation adds
    // around numbers.
    void fit()
    {
        const QString shown = firstLines(format::pageParagraph(format::isolateNumbers(m_full)), font(), contentsRect().width(),
                                         m_lines, layoutDirection());
        // Setting a text can cause a new layout and with it another resize, which leads back here.
        // Leaving an unchanged text alone ends that circle.
        if (text() != shown)
            setText(shown);
    }

    QString m_full;
    int m_lines;
};

// Used by rebuild() for the page's margins and by availableWidth() to take them off again. Both
// have to use the same value, or the column count would be chosen for a width the grid does not
// have.
constexpr int pageMargin = 16;
constexpr int cardGap = 12;

// Material icon code points used only here.
namespace glyph {
constexpr char16_t infoOutline = 0xe88f;
constexpr char16_t lightbulb = 0xe90f;
constexpr char16_t route = 0xeacd;
constexpr char16_t link = 0xe157;
constexpr char16_t factCheck = 0xf0c5;
constexpr char16_t shield = 0xe9e0;
constexpr char16_t menuBook = 0xea19;
constexpr char16_t expandMore = 0xe5cf;
constexpr char16_t expandLess = 0xe5ce;
} // namespace glyph

// Writes a colour for a style sheet with its alpha as a fraction of two decimals: an alpha of 128
// out of 255 becomes 0.50. QColor::name() in its default form would drop the alpha.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

// fromRgba() keeps the top byte as alpha, which the QColor constructor for a QRgb ignores.
// Handbook colours therefore need that byte set: 0xFF112233 is opaque, 0x00112233 is fully
// transparent.
QColor argb(std::uint32_t value)
{
    return QColor::fromRgba(value);
}

// Reads the theme at the moment of the call. The result is written into style sheets as text, so
// widgets already built keep the old colour until they are built again.
QColor lineColor()
{
    return isLightTheme ? QColor(0xD9, 0xDE, 0xE6) : QColor(0x22, 0x30, 0x3D);
}

QColor cardColor()
{
    return isLightTheme ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x11, 0x1C, 0x27);
}

// A frame with rounded corners tinted with a colour.
QFrame *tintedFrame(const QString &name, const QColor &color, double opacity, int radius, QWidget *parent = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The style is bound to the object name, so the border and background do not spread to child
    // widgets. Renaming the frame afterwards would make it lose this look.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                             .arg(name, rgba(tinted(color, opacity)), rgba(tinted(color, 0.28)))
                             .arg(radius));
    return frame;
}

QLabel *iconSquare(char16_t glyphCode, const QColor &color, int side, int glyphSize, QWidget *parent = nullptr)
{
    QLabel *label = icons::label(glyphCode, color, glyphSize, parent);
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    // The corner radius is a quarter of the side in whole pixels: a side of 40 gives 10, a side of
    // 38 gives 9.
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(rgba(tinted(color, 0.16)))
                             .arg(side / 4));
    return label;
}

// Pads with a leading zero and never shortens: 7 becomes "07", 12 stays "12" and 123 stays "123".
QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// A card that runs a callback when clicked.
class TappableFrame : public QFrame
{
public:
    TappableFrame(std::function<void()> onTap, QWidget *parent = nullptr)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

    // Lets a frame be created before its callback can be written, as in _bookChapter(), where the
    // callback needs widgets that are children of the frame.
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }

protected:
    // Acts on release and only inside the frame, so a press can be taken back by dragging off the
    // card. Labels inside the card that ignore the mouse pass the event up to here. The callback
    // may be empty and is then skipped.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// ---- SystemCatalogScreen ----

SystemCatalogScreen::SystemCatalogScreen(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , _language(ZeltoI18n::isLanguageAvailable(state.appLanguage) ? ZeltoI18n::normalizeLanguage(state.appLanguage)
                                                                   : QStringLiteral("ku"))
{
    // The title bar and the scroll area are created once and outlive each rebuild; rebuild()
    // replaces just the page inside the scroll area. It comes last here because it uses both of
    // them.
    setObjectName(QStringLiteral("systemCatalogScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new PageTitleBar(QString(), this);
    m_titleBar->setVisible(false);
    outer->addWidget(m_titleBar);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("handbookScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always shown, the viewport's width does not depend on the page's height.
    // Otherwise a search that shortens the page could remove the bar, widen the viewport and
    // change the number of columns.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(m_scroll, 1);
    // Watches the viewport rather than this widget, because availableWidth() is derived from the
    // viewport, which gets its new size later than the screen does.
    m_scroll->viewport()->installEventFilter(this);
    rebuild();
}

SystemCatalogScreen::~SystemCatalogScreen() = default;

// Looks the English phrase up in the handbook's language, which can differ from the app's once a
// language chip has been clicked. The phrase serves as the key, so rewording it at a call site
// also changes what is looked up.
QString SystemCatalogScreen::_pick(const char *english) const
{
    return handbook::phrase(english, _language);
}

// Follows the handbook's language and not the application's layout direction, so a right-to-left
// handbook can be read inside a left-to-right app.
bool SystemCatalogScreen::isRightToLeft() const
{
    return ZeltoI18n::isRtlLanguage(_language);
}

QString SystemCatalogScreen::_font() const
{
    return handbook::fontFamily(_language);
}

QFont SystemCatalogScreen::_style(double size, int weight) const
{
    QFont font;
    font.setFamilies(fonts::resolvedFamilies(_font()));
    // Scales the nominal size by the language's factor and rounds to whole pixels; with a factor
    // of 1, 8.5 becomes 9 and 11 stays 11. The lower bound is there because Qt accepts only pixel
    // sizes above zero.
    font.setPixelSize(std::max(1, int(std::lround(size * handbook::sizeFactor(_language)))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont SystemCatalogScreen::_latinStyle(double size, int weight) const
{
    QFont font;
    font.setFamilies(fonts::resolvedFamilies(QStringLiteral("CabinetGrotesk")));
    // No language factor is applied, so Latin titles and figures keep their size when the
    // handbook's language changes. A fraction would be cut off, not rounded.
    font.setPixelSize(int(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QColor SystemCatalogScreen::_textColor() const
{
    return isLightTheme ? QColor(0x10, 0x18, 0x22) : ZeltoColors::lightText;
}

namespace {

// A text colour as the page shows it: a meaning hue (gold, green, a module's colour) deepened or
// lightened until it reads on the tinted cards of the theme; small texts need a stronger shade.
QColor shade(const QColor &color, double size)
{
    // Only opaque colours are adjusted for contrast; one that carries transparency is used as
    // given.
    if (color.alpha() < 255)
        return color;
    // The size compared is the nominal one, before the language factor. A card summary at 9 asks
    // for 7.0, a heading at 11 for 5.6.
    return ZeltoContrast::readable(color, size < 10 ? 7.0 : 5.6);
}

} // namespace

// The widget is returned without a parent and belongs to the caller until a layout adopts it.
Text *SystemCatalogScreen::_text(const QString &literal, double size, const QColor &color, int weight)
{
    auto *text = new Text(literal);
    _dress(text, size, color, weight);
    return text;
}

// Sets font, colour, wrapping, direction and alignment together. Callers that want another
// alignment, or a height taken from the font, have to set it after this call, or it is overwritten
// or measured with the wrong font.
void SystemCatalogScreen::_dress(Text *text, double size, const QColor &color, int weight)
{
    text->setFont(_style(size, weight));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(shade(color, size))));
    text->setWordWrap(true);
    text->setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignLeading is mirrored with the layout direction, so it means the right edge in a
    // right-to-left language.
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
}

// Fixed Latin texts (titles, figures, numbers): CabinetGrotesk at a fixed size, left to right.
Text *SystemCatalogScreen::_latinText(const QString &literal, double size, const QColor &color, int weight)
{
    // A fixed label: the same in every language, so it is shown as written, not translated.
    auto *text = new Text(literal);
    text->setProducer([literal] { return literal; });
    text->setFont(_latinStyle(size, weight));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(rgba(shade(color, size))));
    // Stays left to right on a right-to-left page too, which keeps figures such as "3 / 20" in
    // their written order.
    text->setLayoutDirection(Qt::LeftToRight);
    return text;
}

// Changes the language of this screen alone; the app state is not written. Texts, fonts and
// directions are fixed when the widgets are created, so a new language needs a full rebuild. The
// code is stored unchecked, so callers should pass one of the available languages.
void SystemCatalogScreen::setHandbookLanguage(const QString &code)
{
    if (code == _language)
        return;
    _language = code;
    rebuild();
}

void SystemCatalogScreen::rebuild()
{
    // Focus and scroll position have to be read now, while the old page still exists; it is
    // deleted further down when the new page is set.
    const bool searchHadFocus = m_search && m_search->hasFocus();
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    // Only the pointers are dropped. The cards are children of the old grid host and are deleted
    // together with the old page.
    m_cards.clear();
    m_columns = 0;
    // -1 matches neither the narrow (0) nor the wide (1) form, so the next updateHero() cannot
    // return early and gives the new hero its logo and direction.
    m_heroWide = -1;

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("handbookPage"));
    page->setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin + 8);
    column->setSpacing(14);
    column->addWidget(_hero());
    column->addWidget(_languageBar());
    column->addWidget(_searchField());
    column->addWidget(_workflow());
    column->addWidget(_sectionHeader());

    // The host has to exist before the cards are made, because _moduleCard() uses it as their
    // parent.
    m_gridHost = new QWidget(page);
    m_gridHost->setObjectName(QStringLiteral("handbookGrid"));
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(cardGap);
    const QList<HandbookEntry> &entries = handbook::modules();
    // Cards are stored in the order of handbook::modules(), so a module's index is also its card's
    // index. layoutGrid() depends on that when it turns the result of visibleModules() into cards.
    // The number shown on a card is one higher than the index.
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_cards.append(_moduleCard(entries[i], int(i) + 1));
    column->addWidget(m_gridHost);
    m_empty = _emptyState();
    column->addWidget(m_empty);
    column->addWidget(_professionalBook());
    column->addStretch(1);

    // Set before layoutGrid(), which activates the layout of m_page and would otherwise work on
    // the old page.
    m_page = page;
    m_scroll->setWidget(page); // deletes the previous page
    m_heroLogo = nullptr;
    setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    updateTitleBar();
    layoutGrid();
    updateHero();
    // Comes after layoutGrid() has given the page its real height. A scroll bar clamps its value
    // to its range, so setting it earlier could lose the position.
    m_scroll->verticalScrollBar()->setValue(scrollValue);
    if (searchHadFocus)
        m_search->setFocus();
}

// The title is handed over as finished text, so this has to run after each change of language. The
// bar is shown only when PageStack::holdsDirectly() says so for this screen.
void SystemCatalogScreen::updateTitleBar()
{
    m_titleBar->setTitle(ZeltoI18n::translate(_pick("ZELTO Davazerovovu Handbook")));
    m_titleBar->setFont(_style(14, 800));
    m_titleBar->setVisible(PageStack::holdsDirectly(this));
}

// The answer of holdsDirectly() can change when the screen gets a new parent, which may happen
// after construction, so it is asked again on a parent change and on each show.
bool SystemCatalogScreen::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        m_titleBar->setVisible(PageStack::holdsDirectly(this));
    return QWidget::event(event);
}

bool SystemCatalogScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_scroll->viewport()) {
            // The grid is laid out again only when the number of columns changes; within one count
            // the column stretches share out the new width on their own. updateHero() is called on
            // each resize and does its own check.
            if (gridColumns(availableWidth()) != m_columns)
                layoutGrid();
            updateHero();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- hero ----

QWidget *SystemCatalogScreen::_hero()
{
    // The logo is missing here on purpose of order: its size depends on the width, so updateHero()
    // creates it and inserts it in front of the texts.
    QFrame *hero = tintedFrame(QStringLiteral("handbookHero"), ZeltoColors::accent, 0.10, 24);
    m_hero = hero;
    m_heroRow = new QBoxLayout(QBoxLayout::LeftToRight, hero);
    m_heroRow->setContentsMargins(18, 18, 18, 18);
    m_heroRow->setSpacing(16);
    m_heroLogo = nullptr;

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    Text *title = _latinText(QStringLiteral("ZELTO ZUZOZUVA PROFESSIONAL"), 24, _textColor(), 900);
    title->setObjectName(QStringLiteral("heroTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    Text *subtitle = _text(_pick("Integrated accounting, sales, inventory, finance, warranty and management system"), 12,
                           ZeltoColors::accent, 700);
    subtitle->setObjectName(QStringLiteral("heroSubtitle"));
    texts->addWidget(subtitle);
    Text *intro = _text(_pick("This is not a mere feature list but the operating handbook: what every module does, "
                              "when to use it and what it updates."),
                        10.5, ZeltoContrast::mutedText());
    intro->setObjectName(QStringLiteral("heroIntro"));
    texts->addWidget(intro);
    m_heroRow->addLayout(texts, 1);

    m_heroMetrics = new QBoxLayout(QBoxLayout::TopToBottom);
    m_heroMetrics->setSpacing(8);
    m_heroMetrics->addWidget(_heroMetric(QString::number(handbook::modules().size()), _pick("MODULES")));
    m_heroMetrics->addWidget(_heroMetric(QStringLiteral("5"), _pick("LANGUAGES")));
    m_heroMetrics->addStretch(1);
    m_heroRow->addLayout(m_heroMetrics);
    return hero;
}

QWidget *SystemCatalogScreen::_heroMetric(const QString &figure, const QString &label)
{
    QFrame *tile = tintedFrame(QStringLiteral("heroMetric"), ZeltoColors::accent, 0.12, 16);
    tile->setFixedWidth(100);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    Text *value = _latinText(figure, 22, ZeltoColors::accent, 900);
    // Both alignments in this tile replace the ones the text helpers set, so they have to follow
    // the creation of the texts.
    value->setObjectName(QStringLiteral("heroMetricValue"));
    value->setAlignment(Qt::AlignCenter);
    layout->addWidget(value);
    Text *caption = _text(label, 8.5, ZeltoContrast::mutedText(), 700);
    caption->setObjectName(QStringLiteral("heroMetricLabel"));
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return tile;
}

void SystemCatalogScreen::updateHero()
{
    if (!m_hero)
        return;
    // The hero spans the page inside its margins; its own frame and padding come off.
    const int inner = availableWidth() - 2 - m_heroRow->contentsMargins().left() - m_heroRow->contentsMargins().right();
    // Worked through for a viewport of 1000: less the page margins 968, less the frame's border
    // 966, less the row's margins of 18 on each side 930. That 930 is compared with wideHeroWidth.
    const int wide = inner >= wideHeroWidth ? 1 : 0;
    // Runs on each viewport resize, so it stops here unless the width has crossed the threshold
    // since the last call.
    if (wide == m_heroWide)
        return;
    m_heroWide = wide;
    // The logo takes its size as a constructor argument, so it is replaced and not resized.
    // deleteLater() puts the deletion off until the current event, often a resize, has been
    // handled.
    if (m_heroLogo) {
        m_heroRow->removeWidget(m_heroLogo);
        m_heroLogo->deleteLater();
    }
    m_heroLogo = new ZeltoBrandLogo(wide ? 92 : 70, false, m_state.businessLogoData, m_state.shopName, m_hero);
    m_heroLogo->setObjectName(QStringLiteral("heroLogo"));
    m_heroRow->insertWidget(0, m_heroLogo, 0, wide ? Qt::AlignTop : Qt::AlignLeading);
    // The two layouts turn in opposite ways. Wide: logo, texts and metrics stand side by side with
    // the metric tiles stacked. Narrow: the parts are stacked and the tiles stand next to each
    // other.
    m_heroRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_heroMetrics->setDirection(wide ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_hero->setProperty("wide", bool(wide));
}

// ---- language bar ----

QWidget *SystemCatalogScreen::_languageBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("handbookLanguageBar"));
    auto *flow = new HandbookFlowLayout(8, 8, bar);
    QLabel *translateIcon = icons::label(icons::glyph::translate, ZeltoColors::accent, 22, bar);
    translateIcon->setFixedSize(34, 34);
    translateIcon->setAlignment(Qt::AlignCenter);
    flow->addWidget(translateIcon);
    for (const QString &code : ZeltoI18n::availableLanguages()) {
        const bool selected = code == _language;
        auto *chip = new QToolButton(bar);
        chip->setObjectName(QStringLiteral("languageChip_") + code);
        chip->setProperty("languageCode", code);
        chip->setCheckable(true);
        chip->setFixedHeight(34);
        chip->setChecked(selected);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setText(ZeltoI18n::translate(ZeltoI18n::languageName(code, _language)));
        QFont font;
        // Font family and direction follow the language the chip stands for, while the size factor
        // is that of the current handbook language, so the chips share one pixel size.
        font.setFamilies(fonts::resolvedFamilies(handbook::fontFamily(code)));
        font.setPixelSize(int(std::lround(11 * handbook::sizeFactor(_language))));
        font.setWeight(QFont::DemiBold);
        chip->setFont(font);
        chip->setLayoutDirection(ZeltoI18n::isRtlLanguage(code) ? Qt::RightToLeft : Qt::LeftToRight);
        const QColor border = selected ? ZeltoColors::accent : lineColor();
        chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 16px; padding: 5px 14px; }")
                                .arg(selected ? rgba(tinted(ZeltoColors::accent, 0.18)) : rgba(cardColor()),
                                     rgba(selected ? shade(ZeltoColors::accent, 11) : _textColor()), rgba(border)));
        connect(chip, &QToolButton::clicked, this, [this, code] {
            // Run after the click returns: the chip itself is replaced.
            QMetaObject::invokeMethod(this, [this, code] { setHandbookLanguage(code); }, Qt::QueuedConnection);
        });
        flow->addWidget(chip);
    }
    return bar;
}

// ---- search ----

QWidget *SystemCatalogScreen::_searchField()
{
    auto *field = new QFrame;
    field->setObjectName(QStringLiteral("handbookSearch"));
    field->setStyleSheet(QStringLiteral("#handbookSearch { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(rgba(cardColor()), rgba(lineColor())));
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(icons::label(icons::glyph::search, ZeltoColors::accent, 22, field));
    m_search = new QLineEdit(field);
    m_search->setObjectName(QStringLiteral("handbookSearchField"));
    m_search->setFrame(false);
    m_search->setFont(_style(11, 600));
    m_search->setLayoutDirection(isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; padding: 6px 0; }")
                                .arg(rgba(_textColor())));
    m_search->setPlaceholderText(ZeltoI18n::translate(_pick("Search by module, function or connection...")));
    // Puts the query back after a rebuild. It has to precede the connect below: otherwise
    // textChanged would run onQueryChanged() and layoutGrid() while the new clear button and grid
    // do not exist yet.
    m_search->setText(_query);
    connect(m_search, &QLineEdit::textChanged, this, &SystemCatalogScreen::onQueryChanged);
    row->addWidget(m_search, 1);
    m_clear = new QToolButton(field);
    m_clear->setObjectName(QStringLiteral("handbookSearchClear"));
    m_clear->setAutoRaise(true);
    icons::setButtonIcon(m_clear, icons::glyph::close, ZeltoColors::muted, 20);
    m_clear->setToolTip(ZeltoI18n::translate(_pick("Clear")));
    m_clear->setVisible(!_query.isEmpty());
    // Clearing the field emits textChanged, so onQueryChanged() resets the query, hides this
    // button and brings all cards back.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_search->clear(); });
    row->addWidget(m_clear);
    return field;
}

// Keeps the text in _query, from which a rebuild refills the field. Each keystroke filters at
// once; the existing cards are only hidden, shown and moved, not created again.
void SystemCatalogScreen::onQueryChanged(const QString &text)
{
    _query = text;
    m_clear->setVisible(!_query.isEmpty());
    layoutGrid();
}

// Returns indexes into handbook::modules() in their original order. An empty query, or one of
// spaces only, matches each module.
QList<int> SystemCatalogScreen::visibleModules() const
{
    const QList<HandbookEntry> &entries = handbook::modules();
    const QString q = _query.trimmed().toLower();
    QList<int> shown;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!q.isEmpty()) {
            const HandbookEntry &e = entries[i];
            // The query is matched as one piece, without regard to case, against the joined texts
            // in the handbook's current language. "stock report" therefore needs these words next
            // to each other in that order, though one may end a field and the other begin the
            // next.
            const QString haystack = QStringList{e.category.text(_language), e.title.text(_language),
                                                 e.summary.text(_language), e.usage.text(_language),
                                                 e.connections.text(_language)}
                                         .join(QLatin1Char(' '))
                                         .toLower();
            if (!haystack.contains(q))
                continue;
        }
        shown.append(int(i));
    }
    return shown;
}

// ---- section header, grid and cards ----

QWidget *SystemCatalogScreen::_sectionHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("handbookSectionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    auto *bar = new QFrame(header);
    bar->setFixedSize(5, 34);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgba(ZeltoColors::accent)));
    row->addWidget(bar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    Text *heading = _text(_pick("Project modules — operating guide"), 14, _textColor(), 800);
    heading->setObjectName(QStringLiteral("sectionHeading"));
    texts->addWidget(heading);
    texts->addWidget(_text(_pick("Each card is a summary. Open it for full explanation, usage guidance, connections "
                                 "and a verification checklist."),
                           9.5, ZeltoContrast::mutedText()));
    row->addLayout(texts, 1);
    // Created empty; layoutGrid() fills in the count. The badge has to exist before layoutGrid()
    // runs for the first time.
    m_countBadge = _latinText(QString(), 12, ZeltoColors::accent, 800);
    m_countBadge->setObjectName(QStringLiteral("countBadge"));
    // A new style sheet replaces the one from _latinText() completely, so the text colour has to
    // be given again next to the background.
    m_countBadge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                                    .arg(rgba(shade(ZeltoColors::accent, 12)), rgba(tinted(ZeltoColors::accent, 0.14))));
    row->addWidget(m_countBadge, 0, Qt::AlignTop);
    return header;
}

// The width inside the page's margins: a viewport of 792 leaves 760, which is just enough for two
// columns.
int SystemCatalogScreen::availableWidth() const
{
    return m_scroll->viewport()->width() - 2 * pageMargin;
}

// Both limits are inclusive: 759 gives one column, 760 two, 1179 still two and 1180 three.
// layoutGrid() resets the stretch of three columns, so a higher count here needs a change there as
// well.
int SystemCatalogScreen::gridColumns(int width)
{
    return width >= 1180 ? 3 : width >= 760 ? 2 : 1;
}

// layoutGrid() takes both the height of each card and the height of the whole grid from here, so
// the two cannot drift apart.
int SystemCatalogScreen::cardHeight(int columns)
{
    return columns >= 3 ? 174 : columns == 2 ? 180 : 186;
}

// Places the cards that match the query in as many columns as fit, then fixes the grid's height
// and makes the scroll area take it over at once. Filtered cards stay alive as hidden children of
// the grid host.
void SystemCatalogScreen::layoutGrid()
{
    // The layout work below can resize the viewport, and the event filter would then call this
    // method again while the grid is half emptied. The flag turns such a nested call into a no-op,
    // and the guard after it restores the flag on return.
    if (!m_grid || m_layingOut)
        return;
    const QScopedValueRollback<bool> guard(m_layingOut, true);
    const QList<int> shown = visibleModules();
    const int columns = gridColumns(availableWidth());
    m_countBadge->setSource(QStringLiteral("%1 / %2").arg(shown.size()).arg(handbook::modules().size()));
    // takeAt() hands the layout item over to the caller, so it has to be deleted here. That frees
    // the item only; the card widget stays with its parent.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    // A card taken out of the layout keeps its old place and would still be painted there, so all
    // are hidden first and the matches shown again below.
    for (QWidget *card : std::as_const(m_cards))
        card->hide();
    // Columns no longer used need a stretch of 0. After a change from three columns to two, the
    // empty third would otherwise keep its share of the width.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QWidget *card = m_cards[shown[i]];
        card->setFixedHeight(cardHeight(columns));
        // Fills row by row: with three columns, the fifth card (i = 4) goes to row 1, column 1.
        m_grid->addWidget(card, int(i) / columns, int(i) % columns);
        card->show();
    }
    m_columns = columns;
    // The rows of fixed-height cards decide the grid's height, whatever the scroll area offers.
    const int rows = int((shown.size() + columns - 1) / columns);
    // Three rows of 174 with two gaps of 12 make 546. With no match there are 0 rows and the sum
    // is -12, which the lower bound turns into 0.
    m_gridHost->setFixedHeight(std::max(0, rows * cardHeight(columns) + (rows - 1) * cardGap));
    m_gridHost->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    m_countBadge->setMinimumWidth(m_countBadge->sizeHint().width());
    m_gridHost->updateGeometry();
    // Have the scroll area fit the page to its new height now, not on a later pass.
    m_page->layout()->activate();
    // sendEvent() delivers the request before it returns, so the scroll bar already has its new
    // range when rebuild() restores the scroll position.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
}

QWidget *SystemCatalogScreen::_moduleCard(const HandbookEntry &entry, int number)
{
    const QColor color = argb(entry.color);
    // The card shows a number counted from 1, while showModule() expects an index from 0. The
    // callback captures just this index, so it holds no reference to the entry.
    const int position = number - 1;
    auto *card = new TappableFrame([this, position] { showModule(position); }, m_gridHost);
    card->setObjectName(QStringLiteral("moduleCard"));
    card->setProperty("number", number);
    card->setStyleSheet(QStringLiteral("#moduleCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
                            .arg(rgba(tinted(color, 0.08)), rgba(tinted(color, 0.30))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(iconSquare(entry.icon, color, 40, 22, card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    Text *category = _text(entry.category.text(_language), 8.5, color, 700);
    category->setObjectName(QStringLiteral("cardCategory"));
    category->setElided(true);
    titles->addWidget(category);
    Text *title = _text(entry.title.text(_language), 11.5, _textColor(), 800);
    title->setObjectName(QStringLiteral("cardTitle"));
    // Room for two lines and 2 spare pixels: a line spacing of 16 gives 34. The value is read
    // after _text() has set the font, since the default font would give another height.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    titles->addWidget(title);
    top->addLayout(titles, 1);
    Text *badge = _latinText(twoDigits(number), 12, color, 900);
    badge->setObjectName(QStringLiteral("cardNumber"));
    top->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(top);

    // This text bypasses _text() because it shortens itself, so _dress() is called on it directly.
    // The maximum height below matches the two lines allowed here.
    auto *summary = new LinesText(entry.summary.text(_language), 2);
    _dress(summary, 9, ZeltoContrast::mutedText(), 600);
    summary->setObjectName(QStringLiteral("cardSummary"));
    summary->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    summary->setMaximumHeight(summary->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(summary, 1);

    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(rgba(tinted(color, 0.25))));
    column->addWidget(divider);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(icons::label(glyph::menuBook, ZeltoColors::accent, 16, card));
    Text *guide = _text(_pick("Full guide"), 9, ZeltoColors::accent, 700);
    guide->setObjectName(QStringLiteral("cardFullGuide"));
    guide->setElided(true);
    footer->addWidget(guide, 1);
    // The arrow glyph does not turn with the layout direction, so the one pointing left is picked
    // by hand for right-to-left languages.
    QLabel *chevron = icons::label(isRightToLeft() ? icons::glyph::chevronStart : icons::glyph::chevron,
                                   ZeltoColors::accent, 18, card);
    chevron->setObjectName(QStringLiteral("cardChevron"));
    chevron->setProperty("pointsLeft", isRightToLeft());
    footer->addWidget(chevron);
    column->addLayout(footer);
    // Stays hidden until layoutGrid() gives it a cell; it has no place in the grid yet.
    card->hide();
    return card;
}

QWidget *SystemCatalogScreen::_emptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("handbookEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(8);
    column->addWidget(icons::label(icons::glyph::searchOff, ZeltoColors::muted, 44, box), 0, Qt::AlignHCenter);
    Text *message = _text(_pick("No module found."), 11, ZeltoContrast::mutedText(), 700);
    message->setObjectName(QStringLiteral("emptyMessage"));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    // layoutGrid() shows this box when no module matches and hides the grid host in the same step,
    // so one of the two is visible at a time.
    box->hide();
    return box;
}

// ---- workflow and book ----

QWidget *SystemCatalogScreen::_workflow()
{
    QFrame *panel = tintedFrame(QStringLiteral("handbookWorkflow"), ZeltoColors::blue, 0.06, 22);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(icons::label(glyph::route, ZeltoColors::accent, 22, panel));
    Text *title = _text(_pick("Recommended system workflow"), 13, _textColor(), 800);
    title->setObjectName(QStringLiteral("workflowHeading"));
    heading->addWidget(title, 1);
    column->addLayout(heading);
    column->addWidget(_text(_pick("Start with setup and finish with reporting/audit; this is the cleanest operating "
                                  "path through ZELTO."),
                            9.5, ZeltoContrast::mutedText()));
    auto *chips = new QWidget(panel);
    chips->setObjectName(QStringLiteral("workflowChips"));
    auto *flow = new HandbookFlowLayout(9, 9, chips);
    flow->setTileWidths(235, 420);
    // Steps are added in the order of the list, which is also the reading order on the page. The
    // flow layout wraps them as the width allows.
    for (const handbook::WorkflowStep &step : handbook::workflow()) {
        const QColor color = argb(step.color);
        QFrame *chip = tintedFrame(QStringLiteral("workflowChip"), color, 0.10, 16, chips);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);
        row->addWidget(iconSquare(step.icon, color, 38, 20, chip), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        Text *stepTitle = _text(step.title.text(_language), 10.5, _textColor(), 800);
        stepTitle->setObjectName(QStringLiteral("workflowStepTitle"));
        texts->addWidget(stepTitle);
        texts->addWidget(_text(step.body.text(_language), 8.5, ZeltoContrast::mutedText(), 600));
        row->addLayout(texts, 1);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return panel;
}

QWidget *SystemCatalogScreen::_professionalBook()
{
    QFrame *book = tintedFrame(QStringLiteral("handbookBook"), ZeltoColors::accent, 0.07, 22);
    auto *column = new QVBoxLayout(book);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(9);
    Text *title = _latinText(QStringLiteral("ZELTO PROFESSIONAL HANDBOOK"), 20, _textColor(), 900);
    title->setObjectName(QStringLiteral("bookTitle"));
    // font() gives back the widget's font as a copy, so the letter spacing takes effect only once
    // the changed font is set again.
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    title->setFont(font);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(_text(_pick("The system's operating handbook"), 11, ZeltoColors::accent, 700));
    column->addWidget(_text(_pick("This handbook lets a customer or staff member understand the system and start "
                                  "correctly without separate instructions."),
                            9.5, ZeltoContrast::mutedText()));
    for (const handbook::BookChapter &chapter : handbook::bookChapters()) {
        // Title and paragraphs are resolved to the current language here, so the chapter tile
        // holds plain strings and relies on a rebuild for another language.
        QStringList body;
        for (const HandbookText &paragraph : chapter.paragraphs)
            body.append(handbookPick(paragraph, _language));
        column->addWidget(_bookChapter(chapter.number, chapter.icon, handbookPick(chapter.title, _language), body));
    }
    return book;
}

QWidget *SystemCatalogScreen::_bookChapter(int number, char16_t icon, const QString &title, const QStringList &body,
                                           bool initiallyExpanded)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("bookChapter"));
    tile->setStyleSheet(QStringLiteral("#bookChapter { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(rgba(cardColor()), rgba(lineColor())));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto *bodyBox = new QWidget(tile);
    bodyBox->setObjectName(QStringLiteral("bookChapterBody"));
    // Starts without a callback, because the one it needs captures the arrow, which is created
    // further down as a child of this header.
    auto *header = new TappableFrame({}, tile);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(iconSquare(icon, ZeltoColors::accent, 44, 24, header));
    Text *heading = _text(twoDigits(number) + QStringLiteral("  ") + title, 11.5, _textColor(), 800);
    heading->setObjectName(QStringLiteral("bookChapterTitle"));
    row->addWidget(heading, 1);
    QLabel *arrow = icons::label(initiallyExpanded ? glyph::expandLess : glyph::expandMore, ZeltoColors::muted, 22,
                                 header);
    row->addWidget(arrow);
    column->addWidget(header);

    auto *paragraphs = new QVBoxLayout(bodyBox);
    paragraphs->setContentsMargins(0, 0, 0, 0);
    paragraphs->setSpacing(9);
    for (const QString &paragraph : body) {
        // Paragraphs do not go through _dress(), so font, contrast-adjusted colour and direction
        // are passed in. The 9.5 given to shade() has to match the font size, as it selects the
        // stronger contrast for small text.
        auto *text = new HandbookParagraph(paragraph, _style(9.5, 600), shade(ZeltoContrast::mutedText(), 9.5),
                                           isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, bodyBox);
        text->setObjectName(QStringLiteral("bookParagraph"));
        paragraphs->addWidget(text);
    }
    column->addWidget(bodyBox);
    bodyBox->setVisible(initiallyExpanded);
    // The captured pointers stay valid for as long as the callback can run: body, header and arrow
    // all belong to the same tile and are deleted with it.
    header->setOnTap([bodyBox, arrow] {
        // isVisible() also depends on the parents, but a tap can come only while the chapter is on
        // screen, so here it tells whether the body is open.
        const bool expand = !bodyBox->isVisible();
        bodyBox->setVisible(expand);
        icons::setLabelGlyph(arrow, expand ? glyph::expandLess : glyph::expandMore, ZeltoColors::muted, 22);
    });
    return tile;
}

// ---- detail sheet ----

HandbookDetailSheet *SystemCatalogScreen::showModule(int position)
{
    // Builds the guide for one module from an index counted from 0 and opens it in a sheet. An
    // index outside the list gives nullptr and opens nothing. The sheet deletes itself when
    // closed, so a caller must not keep the pointer beyond that.
    const QList<HandbookEntry> &entries = handbook::modules();
    if (position < 0 || position >= entries.size())
        return nullptr;
    const HandbookEntry &entry = entries[position];
    const int number = position + 1;
    const QColor color = argb(entry.color);
    const Qt::LayoutDirection direction = isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("handbookDetail"));
    content->setLayoutDirection(direction);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 12);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(iconSquare(entry.icon, color, 52, 28, content), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    Text *line = _text(twoDigits(number) + QStringLiteral(" • ") + entry.category.text(_language), 9.5, color, 800);
    line->setObjectName(QStringLiteral("detailNumberLine"));
    titles->addWidget(line);
    Text *title = _text(entry.title.text(_language), 17, _textColor(), 900);
    title->setObjectName(QStringLiteral("detailTitle"));
    titles->addWidget(title);
    header->addLayout(titles, 1);
    column->addLayout(header);

    struct Block
    {
        char16_t icon;
        const char *heading;
        QString text;
    };
    // Headings are kept as English keys and resolved with _pick() in the loop below, whereas the
    // texts are already in the handbook's language. The numbers are part of the keys, so
    // reordering the blocks means changing the phrases too.
    const Block blocks[] = {
        {glyph::infoOutline, "1. What does this module do?", entry.summary.text(_language)},
        {glyph::lightbulb, "2. When and why should I use it?", entry.usage.text(_language)},
        {glyph::route, "3. Recommended way to use it", handbook::categoryGuide(entry).text(_language)},
        {glyph::link, "4. What does it connect to?", entry.connections.text(_language)},
        {glyph::factCheck, "5. What should I verify after saving?", handbook::categoryVerify(entry).text(_language)},
        {glyph::shield, "6. Davazerovovu operating rule",
         _pick("Before deleting, voiding or editing an important transaction, review its effect on stock, balances, "
               "wallets and reports. ZELTO is designed as one connected system, not isolated pages.")},
    };
    for (const Block &block : blocks) {
        QFrame *tile = tintedFrame(QStringLiteral("detailBlock"), ZeltoColors::accent, 0.06, 16, content);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(icons::label(block.icon, ZeltoColors::accent, 22, tile), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        Text *heading = _text(_pick(block.heading), 11, _textColor(), 800);
        heading->setObjectName(QStringLiteral("detailBlockHeading"));
        texts->addWidget(heading);
        Text *body = _text(block.text, 9.5, ZeltoContrast::mutedText(), 600);
        body->setObjectName(QStringLiteral("detailBlockText"));
        texts->addWidget(body);
        row->addLayout(texts, 1);
        column->addWidget(tile);
    }
    column->addStretch(1);

    // The parent is the top-level window and not this screen, so the sheet can cover the whole
    // window and does not depend on the page that a rebuild replaces.
    auto *sheet = new HandbookDetailSheet(window(), isRightToLeft(), content);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and does not wait for the sheet to close, so the caller receives it
    // while it is showing.
    sheet->open();
    return sheet;
}

// The dialog itself is the dimmed backdrop, and the panel along its lower edge holds the content.
// No layout manages the panel; place() sets its geometry. The scroll area takes ownership of the
// content. Members are initialised in the order of their declaration, so m_panel has to be
// declared before m_handle, which uses it as parent.
HandbookDetailSheet::HandbookDetailSheet(QWidget *window, bool rtl, QWidget *content)
    : QDialog(window, Qt::FramelessWindowHint | Qt::Dialog)
    , m_window(window)
    , m_panel(new QFrame(this))
    , m_handle(new QWidget(m_panel))
{
    setObjectName(QStringLiteral("handbookDetailSheet"));
    setModal(true);
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Lets the window below show through the black of 0.35 opacity; an opaque dialog would hide
    // it.
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("HandbookDetailSheet { background: rgba(0,0,0,0.35); }"));
    m_panel->setObjectName(QStringLiteral("handbookSheetPanel"));
    m_panel->setStyleSheet(QStringLiteral("#handbookSheetPanel { background: %1; border-top-left-radius: 26px; "
                                          "border-top-right-radius: 26px; }")
                               .arg(ZeltoColors::surface().name()));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(18, 8, 18, 8);
    column->setSpacing(8);
    m_handle->setObjectName(QStringLiteral("sheetDragHandle"));
    m_handle->setFixedSize(120, 20);
    m_handle->setCursor(Qt::SizeVerCursor);
    auto *grip = new QFrame(m_handle);
    // Centred by hand in the 120 by 20 handle, with 40 free on the left and right and 8 above and
    // below. The area that can be grabbed is thus much larger than the visible bar.
    grip->setGeometry(40, 8, 40, 4);
    grip->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgba(tinted(ZeltoColors::muted, 0.5))));
    m_handle->installEventFilter(this);
    column->addWidget(m_handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(m_panel);
    scroll->setObjectName(QStringLiteral("handbookSheetScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Watching the window lets the sheet follow it when it is moved or resized. Without a window
    // the sheet is never placed by place().
    if (m_window)
        m_window->installEventFilter(this);
}

// Any share is accepted and brought into the range from minShare to maxShare, so a drag cannot
// shrink the panel to nothing or push it beyond its highest stop.
void HandbookDetailSheet::setHeightShare(double share)
{
    m_share = std::clamp(share, minShare, maxShare);
    place();
}

void HandbookDetailSheet::place()
{
    if (!m_window)
        return;
    const QRect area = sheet_geometry::overlayArea(m_window);
    setGeometry(area);
    // The panel takes the lower part of the area: with a height of 900 and a share of 0.6 it is
    // 540 high and starts at 360.
    const int height = int(area.height() * m_share);
    m_panel->setGeometry(0, area.height() - height, area.width(), height);
}

// Places the sheet on each show, because changes of the window are ignored while the sheet is
// hidden.
void HandbookDetailSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    place();
}

bool HandbookDetailSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The window's events are only observed here and passed on, so the window still handles them
    // itself.
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        place();
    if (watched == m_handle && m_window) {
        // Only the mouse's events are mouse events: any other reaches here too.
        const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
        // Turns a distance in pixels into a share of the window's height; the lower bound of 1
        // rules out a division by zero.
        const int height = std::max(1, m_window->height());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Global coordinates are needed because the handle moves along with the panel.
            // Positions relative to the handle would shift during the drag and make the panel
            // jump.
            m_dragStartY = int(mouse->globalPosition().y());
            m_dragStartShare = m_share;
            return true;
        case QEvent::MouseMove:
            // Each move is measured from the start of the drag, so rounding does not add up.
            // Dragging down shrinks the sheet: from a share of 0.6, 80 pixels in a window 800 high
            // give 0.6 - 0.1 = 0.5, which is then clamped.
            if (m_dragStartY >= 0)
                setHeightShare(m_dragStartShare - (mouse->globalPosition().y() - m_dragStartY) / height);
            return true;
        case QEvent::MouseButtonRelease:
            if (m_dragStartY >= 0) {
                // Dragged well below the lowest stop: the sheet is pulled away.
                const double wanted = m_dragStartShare - (mouse->globalPosition().y() - m_dragStartY) / height;
                // Ends the drag, so moves without a new press are ignored. The decision below uses
                // the unclamped share, since m_share stops at minShare and could not show how far
                // the pointer went beyond it.
                m_dragStartY = -1;
                if (wanted < minShare - 0.1)
                    reject();
            }
            // The release is consumed here. If it went on to the dialog, a drag that ends above
            // the panel's highest position would count as a click on the backdrop and close the
            // sheet.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Closes the sheet when the mouse is released on the backdrop. Releases that widgets inside the
// panel leave unhandled arrive here too, hence the check against the panel's area.
void HandbookDetailSheet::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    if (!m_panel->geometry().contains(event->position().toPoint()))
        reject();
}
