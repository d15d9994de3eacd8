/*
 * Builds the widgets of an accounting screen with Qt: header, control bar, key figures, statement
 * panels, trial balance, journal list, and empty, loading and error states. Figures come in as
 * numbers, strings or QVariantMap rows, amounts become text through the MoneyText function passed
 * along, and taps leave through callbacks, so nothing here loads or stores data. Sections that
 * change shape with their width are Responsive frames, which keep a builder function and run it
 * again whenever their width tier changes; builders therefore capture their data by value.
 * Builders that take no parent return an unparented widget, which the caller must put into a
 * layout or delete. Looks are applied from outside: widgets get object names and the properties
 * role, kind and financialCard, which the selectors in styleSheet() match.
 */
#include "screens/accounting/financial_statements_elements.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/accounting/accounting_view_model.h"
#include "widgets/icon.h"
#include "screens/access/showcase_kit.h"
#include "widgets/page_alignment.h"
#include "widgets/progress_ring.h"
#include "widgets/text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace financial_elements {

namespace glyph {
// These values lie in Unicode's private use area, so they have no standard shape: what appears
// depends on the font that draws them. They are passed around as a single char16_t, which leaves
// no room for a code point above 0xffff.
constexpr char16_t bank = 0xe84f;
constexpr char16_t verified = 0xef76;
constexpr char16_t warning = 0xe002;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t globe = 0xe80b;
constexpr char16_t people = 0xe7fb;
constexpr char16_t addPost = 0xea20;
constexpr char16_t accountTree = 0xe97a;
constexpr char16_t lock = 0xe897;
constexpr char16_t lockOpen = 0xe898;
constexpr char16_t shield = 0xe9e0;
constexpr char16_t gppBad = 0xf012;
constexpr char16_t filter = 0xef4f;
constexpr char16_t filterOff = 0xeb32;
constexpr char16_t search = 0xe8b6;
constexpr char16_t searchOff = 0xea76;
constexpr char16_t close = 0xe5cd;
constexpr char16_t swap = 0xe8d4;
constexpr char16_t undo = 0xe166;
constexpr char16_t error = 0xe000;
constexpr char16_t check = 0xe86c;
constexpr char16_t build = 0xe869;
constexpr char16_t balance = 0xeaf6;
constexpr char16_t trending = 0xe8e5;
constexpr char16_t account = 0xe8f9;
} // namespace glyph

using accounting_view::number;
using accounting_view::text;

// The builder is stored and called again on later tier changes, long after the function that
// created it has returned. Whatever it captures must be a copy, or must outlive this frame.
Responsive::Responsive(QList<int> breakpoints, Builder builder, QWidget *parent)
    : QFrame(parent), m_breakpoints(std::move(breakpoints)), m_builder(std::move(builder))
{
    // Tier 0 is built at once, before any width is known, so the frame has content and a size hint
    // from the start. The first resize then moves it to the tier that fits.
    rebuild(0);
}

// The tier is the number of breakpoints the width has reached, each one inclusive. With {640,
// 1060}, a width of 639 gives tier 0, 640 gives 1 and 1060 gives 2. As they are only counted, the
// order of the breakpoints does not matter, and an empty list stays at tier 0.
void Responsive::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    int tier = 0;
    for (int point : m_breakpoints) {
        if (event->size().width() >= point)
            ++tier;
    }
    // Rebuilding destroys and recreates the whole content, so it happens only when a breakpoint is
    // crossed and not on each pixel of a window drag.
    if (tier != m_tier)
        rebuild(tier);
}

// Replaces the content in a fixed order: rescue the kept widgets, delete the other children,
// delete the layout, run the builder, lay out, show, then tell the ancestors. Object names and
// properties set on the frame itself survive, because only its children are replaced.
void Responsive::rebuild(int tier)
{
    m_tier = tier;
    // Widgets that outlive a rebuild (a search field being typed in) are lifted out first.
    for (QWidget *kept : findChildren<QWidget *>()) {
        // The search is recursive, so a marked widget is found however deep it sits, also inside a
        // nested Responsive. Once lifted out it has no parent and is hidden: the builder has to
        // take it in and show it again, as journalWorkspace does with its search field.
        if (kept->property("keepAlive").toBool()) {
            kept->hide();
            kept->setParent(nullptr);
        }
    }
    // Direct children are enough here, since each one deletes its own descendants. Listing all
    // descendants would leave pointers in the list to widgets already deleted along with their
    // parents.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    // A widget can hold one layout only: while the old one is installed, Qt refuses the layout the
    // builder creates on the same host. Deleting it also removes its nested layouts.
    delete layout();
    // The host handed to the builder is this frame, so a name or property the builder sets on host
    // lands on the Responsive itself.
    m_builder(this, tier);
    // Positions the new children at once in the current rectangle instead of waiting for the next
    // layout pass. A builder that installs no layout is left as it is.
    if (QLayout *built = layout()) {
        built->activate();
        built->setGeometry(rect());
    }
    // Children added to a parent that is already visible do not appear by themselves right away.
    // The attribute test skips those that were explicitly shown or hidden before, so a widget the
    // builder hid on purpose stays hidden.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    }
    // The new content has another height: every enclosing layout, and the scroll area that sizes
    // the page, measure again.
    updateGeometry();
    // A resize can arrive in the middle of the ancestors' own layout pass, so their cached size
    // hints are dropped here and the scroll area gets its request through the event queue, which
    // also takes ownership of the event. The walk ends at the nearest scroll area, or at the
    // top-level widget if there is none.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (up->layout())
            up->layout()->invalidate();
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
            QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
            break;
        }
    }
}

namespace {

// A hue as text ink, darkened or lightened until it reads on the cards and the tints laid over them.
QString colorCss(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(ZeltoContrast::readable(color, 7.0).name());
}

// Holds a label to a number of lines, measured again whenever its font changes (the page's style
// sheet gives its font only once the label stands on the page).
class LineLimit : public QObject
{
public:
    // The label is the parent of this object, so the filter is deleted with it and needs no other
    // owner. The limit is applied once here too, for a label whose font never changes afterwards.
    LineLimit(QLabel *label, int lines) : QObject(label), m_lines(lines) { apply(label); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast relies on this filter being installed on a QLabel and nothing else, which
        // atMostLines guarantees.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::Polish)
            apply(static_cast<QLabel *>(watched));
        // Returning false passes the event on, so the label still reacts to its font change
        // itself.
        return false;
    }

private:
    void apply(QLabel *label) const
    {
        const QMargins margins = label->contentsMargins();
        // Whole lines plus the margins and 2 pixels of slack: with a line spacing of 18, two lines
        // and no margins the limit is 18 * 2 + 0 + 0 + 2 = 38. It is a maximum only, so a shorter
        // text still takes less height.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * m_lines + margins.top() + margins.bottom() + 2);
    }
    int m_lines;
};

// At most the given number of lines: a longer text is cut at the last whole line.
template<typename Label> Label *atMostLines(Label *label, int lines)
{
    // Without wrapping the text would stay on one line and the height limit would have nothing to
    // cut. The label is changed in place and returned with its own type, so the call can be
    // wrapped around the expression that creates it.
    label->setWordWrap(true);
    label->installEventFilter(new LineLimit(label, lines));
    label->setProperty("lineLimit", lines);
    return label;
}

// One line, cut with an ellipsis at the end; the whole text stays as the tooltip.
Text *oneLine(const QString &shown, QWidget *parent, const QString &role = {})
{
    // The string is captured by value because the producer stays with the label after this call.
    // Only the numbers are isolated when the text is produced.
    auto *t = new Text([shown] { return format::isolateNumbers(shown); }, parent);
    if (!role.isEmpty())
        t->setProperty("role", role);
    t->setElided(true);
    return t;
}

// An empty role sets no property, so only the general QLabel rule of styleSheet() applies. An
// invalid colour, the default, sets no style on the label, which then keeps the page's ink; a
// valid one goes into the label's own style sheet, which wins over the page's. Wrapping is on, so
// a caption that must stay on one line has to switch it off afterwards.
Text *label(const QString &source, QWidget *parent, const QString &role = {}, const QColor &color = {})
{
    auto *t = new Text(source, parent);
    if (!role.isEmpty())
        t->setProperty("role", role);
    if (color.isValid())
        t->setStyleSheet(colorCss(color));
    t->setWordWrap(true);
    return t;
}

// A label whose text is already final (money, numbers, names): no translation.
QLabel *plain(const QString &shown, QWidget *parent, const QString &role = {}, const QColor &color = {})
{
    auto *t = new QLabel(format::isolateNumbers(shown), parent);
    if (!role.isEmpty())
        t->setProperty("role", role);
    if (color.isValid())
        t->setStyleSheet(colorCss(color));
    t->setWordWrap(true);
    // An amount isolated whole gives the label no direction of its own: it follows the page.
    pageAlignment::follow(t, t->alignment());
    return t;
}

// The kind is used twice: it selects the rule in styleSheet(), and it picks the icon colour, since
// gold on the gold face of a filled button would vanish. A kind without a rule there leaves the
// button with the platform look.
QPushButton *button(const std::function<QString()> &producer, char16_t icon, const QString &kind,
                    const Callback &tap, QWidget *parent)
{
    auto *b = new TextButton(producer, parent);
    b->setProperty("kind", kind);
    const QColor iconColor = kind == QLatin1String("filled") ? ZeltoColors::inkOnAccent : colors::gold;
    icons::setButtonIcon(b, icon, iconColor, 18);
    b->setCursor(Qt::PointingHandCursor);
    // The callback is copied into the connection, so the caller's own object may go away. An empty
    // callback gives a button that can be pressed but does nothing, where calling an empty
    // std::function would throw.
    QObject::connect(b, &QPushButton::clicked, b, [tap] {
        if (tap)
            tap();
    });
    return b;
}

// Unlike the caption of button(), the tooltip is finished text and not a producer. Callers
// translate it first, and it stays in that language until the button is built again.
QPushButton *iconButton(char16_t icon, const QString &tooltip, const Callback &tap, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setProperty("kind", QStringLiteral("icon"));
    icons::setButtonIcon(b, icon, colors::gold, 20);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [tap] {
        if (tap)
            tap();
    });
    return b;
}

// For layouts nested in a frame that already has its own padding; the style's default margins
// would be added on top of it and push the content out of line.
void clearMargins(QLayout *layout, int spacing = 10)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
}

} // namespace

// The financialCard property is what gives the frame its background, border and rounded corners.
// Properties are matched when the style is applied to the widget, so they are set here at
// creation; one changed later shows only after the widget is polished again.
QFrame *card(QWidget *parent, const QString &objectName)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("financialCard", true);
    return frame;
}

namespace {

class RatioFrame : public QFrame
{
public:
    RatioFrame(double ratio, QWidget *parent) : QFrame(parent), m_ratio(ratio) {}

protected:
    // The height follows the width the grid gives; the content's own minimum still holds.
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        // The ratio is width to height: 344 pixels wide at a ratio of 1.72 asks for 344 / 1.72 =
        // 200 pixels of height.
        const int wanted = int(std::lround(event->size().width() / m_ratio));
        // Setting the minimum makes the parent lay out again, which can send another resize. The
        // wanted height depends on the width alone, so the second pass finds the same value and
        // the exchange ends here.
        if (minimumHeight() != wanted)
            setMinimumHeight(wanted);
    }

private:
    double m_ratio;
};

} // namespace

// A card whose height is at least its width divided by the ratio. It carries the same property as
// card(), so both take the same style rule. The ratio must be above zero, since it is a divisor.
QFrame *ratioCard(double ratio, QWidget *parent, const QString &objectName)
{
    auto *frame = new RatioFrame(ratio, parent);
    frame->setObjectName(objectName);
    frame->setProperty("financialCard", true);
    return frame;
}

QWidget *ledgerStatusPill(bool balanced)
{
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("ledgerStatusPill"));
    pill->setProperty("balanced", balanced);
    const QColor color = balanced ? colors::green : colors::red;
    // The inner arg chain fills the three colour channels into the rgba text first, and the outer
    // call then inserts that text as a whole. The id selector matters: a bare declaration would
    // also reach the icon and the caption and draw a border round each of them.
    pill->setStyleSheet(QStringLiteral("#ledgerStatusPill { border: 1px solid %1; border-radius: 14px; background: %2; }")
                            .arg(color.name(), QStringLiteral("rgba(%1,%2,%3,0.12)")
                                                    .arg(color.red()).arg(color.green()).arg(color.blue())));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    row->addWidget(icons::label(balanced ? glyph::verified : glyph::warning, color, 16, pill));
    // Border and icon use the plain hue, while the caption's colour goes through colorCss and may
    // come out darker or lighter so that it stays readable.
    auto *caption = label(balanced ? QStringLiteral("LEDGER BALANCED") : QStringLiteral("LEDGER OUT OF BALANCE"),
                          pill, QStringLiteral("pill"), color);
    caption->setObjectName(QStringLiteral("ledgerStatusText"));
    // label() turned wrapping on; the pill would otherwise break its caption over two lines when
    // space is short.
    caption->setWordWrap(false);
    row->addWidget(caption);
    return pill;
}

// The balanced flag is captured when the header is made and used again on each tier change, so a
// new ledger status needs a new header.
QWidget *commandHeader(bool balanced, const Callback &refresh)
{
    return new Responsive({620}, [balanced, refresh](QWidget *host, int tier) {
        host->setObjectName(QStringLiteral("commandHeader"));
        auto *outer = new QVBoxLayout(host);
        clearMargins(outer);
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(icons::label(glyph::bank, colors::gold, 34, host));
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        titles->addWidget(label(QStringLiteral("ناوەندی حسابداری"), host, QStringLiteral("pageTitle")));
        titles->addWidget(label(QStringLiteral("FINANCIAL COMMAND CENTER • DOUBLE-ENTRY ERP"), host,
                                QStringLiteral("caption"), colors::grey));
        line->addLayout(titles, 1);
        // This layout has no parent until one of the branches below adds it, and the pill inside
        // has none either. Once the chain of layouts reaches the one installed on host, Qt makes
        // host the parent of the widgets in it, so each branch must attach both line and actions.
        auto *actions = new QHBoxLayout;
        actions->setSpacing(8);
        actions->addWidget(ledgerStatusPill(balanced));
        auto *refreshButton = iconButton(glyph::refresh, ZeltoI18n::translate(QStringLiteral("Refresh")), refresh, host);
        refreshButton->setObjectName(QStringLiteral("headerRefreshButton"));
        actions->addWidget(refreshButton);
        // From 620 pixels on, the status and the refresh button share the line with the titles.
        // Below that they move to a line of their own, and the stretch keeps them at its leading
        // edge.
        if (tier >= 1) {
            line->addLayout(actions);
            outer->addLayout(line);
        } else {
            outer->addLayout(line);
            actions->addStretch(1);
            outer->addLayout(actions);
        }
    });
}

QWidget *currencyStrip(const QString &language, double usdRate, double tomanPerUsd)
{
    auto *strip = card(nullptr, QStringLiteral("currencyStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    row->addWidget(icons::label(glyph::globe, colors::gold, 18, strip));
    // Picked with the given language, not the active one.
    const auto pickCaption = [language] {
        // The texts go in the order Kurdish, Arabic, Persian, English, Turkish. They are all
        // strings, so a swapped pair compiles and shows up only when that language is selected.
        return ZeltoI18n::pick(QStringLiteral("کوردی • پیشاندانی دارایی: دینار + دولار"),
                               QStringLiteral("العربية • العرض المالي: دينار + دولار"),
                               QStringLiteral("فارسی • نمایش مالی: تومان + دلار"),
                               QStringLiteral("English • Financial view: USD"), QStringLiteral("Türkçe • Finansal görünüm"),
                               language);
    };
    auto *caption = new Text(pickCaption, strip);
    caption->setObjectName(QStringLiteral("currencyStripCaption"));
    row->addWidget(caption);
    auto *divider = new QFrame(strip);
    divider->setFixedSize(1, 18);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colors::grey.name()));
    row->addWidget(divider);
    // Here tomanPerUsd goes ahead of usdRate, the reverse of this function's own parameters. Both
    // are doubles, so the compiler will not notice a mix-up. The text is formatted once, and a new
    // rate needs a new strip.
    auto *rate = plain(format::localizedLiveExchangeRate(language, tomanPerUsd, usdRate), strip, {}, colors::grey);
    rate->setObjectName(QStringLiteral("currencyStripRate"));
    row->addWidget(rate, 1);
    return strip;
}

// The buttons are described in a table and made in one loop. To add one, add an entry with a
// unique object name and a kind that styleSheet() knows; the flow layout places them in table
// order.
QWidget *accountingControlBar(int lockedPeriods, const Callback &manualJournal, const Callback &newAccount,
                              const Callback &periods, const Callback &accountingCenter,
                              const Callback &subsidiaryLedger)
{
    auto *bar = card(nullptr, QStringLiteral("accountingControlBar"));
    auto *flow = new showcase::FlowLayout(8, 8, bar);
    flow->setContentsMargins(14, 12, 14, 12);
    // A caption is drawn again on every language switch.
    using Caption = std::function<QString()>;
    const auto caption = [](const QString &ku, const QString &ar, const QString &fa, const QString &en,
                            const QString &tr) -> Caption {
        // The parameters are references, but capturing with [=] copies the strings themselves, so
        // the returned function stays valid after the temporaries passed in are gone.
        return [=] { return ZeltoI18n::pick(ku, ar, fa, en, tr); };
    };
    // The two char pointers refer to string literals, which live as long as the program, so the
    // entries can be copied freely.
    struct ControlButton {
        const char *name;
        Caption caption;
        char16_t icon;
        const char *kind;
        Callback tap;
    };
    // The count is written into the captions once. A language switch produces the text again with
    // the same number, so the bar has to be rebuilt when periods are locked or unlocked. With 0
    // the caption ends in (0) beside an open lock, with 3 it ends in (3) beside a closed one.
    const QString n = QString::number(lockedPeriods);
    const QList<ControlButton> buttons{
        {"accountingCenterButton",
         caption(QStringLiteral("ناوەندی حساباتی پیشەیی"), QStringLiteral("مركز الحسابات الاحترافي"),
                 QStringLiteral("مرکز حسابداری حرفهای"), QStringLiteral("Davazerovovu accounting center"),
                 QStringLiteral("Davazerovovu muhasebe merkezi")),
         glyph::bank, "filled", accountingCenter},
        {"subsidiaryLedgerButton",
         caption(QStringLiteral("دەفتەری وردی لایەنەکان"), QStringLiteral("دفتر الأستاذ المساعد"),
                 QStringLiteral("دفتر تفصیلی اشخاص"), QStringLiteral("Subsidiary ledger"), QStringLiteral("Yardımcı defter")),
         glyph::people, "tonal", subsidiaryLedger},
        {"manualJournalButton",
         caption(QStringLiteral("تۆماری دەستی"), QStringLiteral("قيد يدوي"), QStringLiteral("سند دستی"),
                 QStringLiteral("Manual journal"), QStringLiteral("Elle yevmiye kaydı")),
         glyph::addPost, "tonal", manualJournal},
        {"newAccountButton",
         caption(QStringLiteral("حسابی نوێ"), QStringLiteral("حساب جديد"), QStringLiteral("حساب جدید"),
                 QStringLiteral("New account"), QStringLiteral("Yeni hesap")),
         glyph::accountTree, "outlined", newAccount},
        {"periodsButton",
         caption(QStringLiteral("ماوەکان (") + n + u')', QStringLiteral("الفترات (") + n + u')',
                 QStringLiteral("دورهها (") + n + u')', QStringLiteral("Periods (") + n + u')',
                 QStringLiteral("Dönemler (") + n + u')'),
         lockedPeriods >= 1 ? glyph::lock : glyph::lockOpen, "outlined", periods},
    };
    for (const ControlButton &entry : buttons) {
        // The entry belongs to a list that disappears when this function returns, while the button
        // keeps its producer. The copy is what the producer captures.
        const Caption shown = entry.caption;
        auto *b = button([shown] { return format::isolateNumbers(shown()); }, entry.icon, QString::fromLatin1(entry.kind),
                         entry.tap, bar);
        b->setObjectName(QString::fromLatin1(entry.name));
        // The periods button is recognised by its icon, since no other entry uses the two lock
        // glyphs. The property repeats the state as a word, which can be read without looking at
        // the drawn icon. Giving either glyph to another button would mark that one as well.
        if (entry.icon == glyph::lock || entry.icon == glyph::lockOpen)
            b->setProperty("lockGlyph", entry.icon == glyph::lock ? QStringLiteral("closed") : QStringLiteral("open"));
        flow->addWidget(b);
    }
    return bar;
}

QWidget *heroMiniMetric(const QString &labelText, const QString &value)
{
    auto *tile = card(nullptr, QStringLiteral("heroMiniMetric"));
    // Keeps the tile from being squeezed until its amount breaks up. Three of them side by side
    // with gaps of 10 need 3 * 145 + 2 * 10 = 455 pixels.
    tile->setMinimumWidth(145);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *caption = label(labelText, tile, QStringLiteral("caption"), colors::grey);
    column->addWidget(caption);
    auto *shown = atMostLines(plain(value, tile, QStringLiteral("strong")), 2);
    shown->setObjectName(QStringLiteral("heroMiniValue"));
    column->addWidget(shown);
    return tile;
}

QWidget *heroFinancialOverview(const QString &netProfit, const QString &grossProfit, const QString &sales,
                               const QString &assets, bool balanced)
{
    auto *hero = card(nullptr, QStringLiteral("heroFinancialOverview"));
    auto *outer = new QVBoxLayout(hero);
    outer->setContentsMargins(18, 16, 18, 16);
    // The default capture copies the four amounts and the flag. The amounts arrive as finished
    // text, so crossing the breakpoint moves them about but does not format them again.
    outer->addWidget(new Responsive({720}, [=](QWidget *host, int tier) {
        // The two branches of a conditional expression need a common type, and pointers to two
        // sibling layout classes have none, hence the casts to QBoxLayout. The same pattern
        // returns in the other builders that switch between row and column.
        QBoxLayout *layout = tier >= 1 ? static_cast<QBoxLayout *>(new QHBoxLayout(host))
                                       : static_cast<QBoxLayout *>(new QVBoxLayout(host));
        clearMargins(layout, 14);
        auto *figures = new QVBoxLayout;
        figures->setSpacing(6);
        auto *tag = new QHBoxLayout;
        const QColor shieldColor = balanced ? colors::green : colors::red;
        tag->addWidget(icons::label(balanced ? glyph::shield : glyph::gppBad, shieldColor, 16, host));
        tag->addWidget(label(QStringLiteral("EXECUTIVE SUMMARY"), host, QStringLiteral("caption"), colors::gold));
        tag->addStretch(1);
        figures->addLayout(tag);
        figures->addWidget(label(QStringLiteral("NET PROFIT"), host, QStringLiteral("caption"), colors::grey));
        auto *net = atMostLines(plain(netProfit, host, QStringLiteral("hero")), 2);
        net->setObjectName(QStringLiteral("heroNetProfit"));
        figures->addWidget(net);
        figures->addWidget(label(QStringLiteral("قازانجی پاک / NET PROFIT"), host, QStringLiteral("caption"),
                                 colors::grey));
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(10);
        tiles->addWidget(heroMiniMetric(QStringLiteral("SALES"), sales));
        tiles->addWidget(heroMiniMetric(QStringLiteral("GROSS PROFIT"), grossProfit));
        tiles->addWidget(heroMiniMetric(QStringLiteral("ASSETS"), assets));
        // The stretch factors are wishes and minimum widths come first. At 720 pixels with a gap
        // of 14, four ninths of the remaining 706 would be about 314, but the three tiles need
        // 455, so they get that and the figures take the rest.
        layout->addLayout(figures, 5);
        layout->addLayout(tiles, 4);
    }));
    return hero;
}

// The tile is at least as high as the ratio asks and grows if its texts need more. The ratio is
// chosen by kpiGrid together with the number of columns.
QWidget *professionalKpi(const KpiData &data, double ratio)
{
    auto *tile = ratioCard(ratio, nullptr, QStringLiteral("professionalKpi"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto *iconTile = icons::label(data.icon, colors::gold, 20, tile);
    iconTile->setFixedSize(36, 36);
    iconTile->setAlignment(Qt::AlignCenter);
    // setStyleSheet replaces the whole text, so the new rules are appended to whatever
    // icons::label already put there; setting them alone would drop that.
    iconTile->setStyleSheet(iconTile->styleSheet()
                            + QStringLiteral("background: rgba(216,163,62,0.16); border-radius: 10px;"));
    column->addWidget(iconTile);
    auto *caption = label(data.label, tile, QStringLiteral("caption"), colors::grey);
    caption->setUpperCase(true);
    column->addWidget(caption);
    auto *value = atMostLines(plain(data.value, tile, QStringLiteral("strong")), 2);
    value->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(value);
    column->addWidget(label(data.caption, tile, QStringLiteral("small"), colors::grey));
    // Takes up the height that the ratio adds beyond the content, so the texts stay together at
    // the top instead of spreading out.
    column->addStretch(1);
    return tile;
}

QWidget *kpiGrid(const QList<KpiData> &figures)
{
    auto *grid = new Responsive({640, 1060}, [figures](QWidget *host, int tier) {
        host->setObjectName(QStringLiteral("kpiGrid"));
        // The columns go 1, 2, 4 over the tiers and the ratio goes with them, because a tile's
        // width depends on how many share the row. At 1060 pixels four columns with three gaps of
        // 12 leave 256 each and a height of about 149; at 640 two columns leave 314 each and about
        // 170.
        const int columns = tier == 2 ? 4 : tier == 1 ? 2 : 1;
        const double ratio = tier == 2 ? 1.72 : tier == 1 ? 1.85 : 2.65;
        auto *layout = new QGridLayout(host);
        clearMargins(layout, 12);
        // Figures fill the grid row by row. Index 5 lands in row 1, column 1 with four columns,
        // and in row 2, column 1 with two. An empty list gives an empty grid.
        for (int i = 0; i < figures.size(); ++i)
            layout->addWidget(professionalKpi(figures[i], ratio), i / columns, i % columns);
    });
    return grid;
}

// Each line is looked up in the statements map by its key and formatted with money. Nothing is
// added up here, so the subtotals must already be in the map.
QWidget *statementCard(const QString &title, const QString &subtitle, char16_t icon,
                       const QList<StatementLine> &lines, const QMap<QString, double> &statements,
                       const MoneyText &money)
{
    auto *frame = card(nullptr, QStringLiteral("statementCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(icon, colors::gold, 22, frame));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(label(title, frame, QStringLiteral("sectionTitle")));
    titles->addWidget(label(subtitle, frame, QStringLiteral("small"), colors::grey));
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto *divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);
    for (const StatementLine &line : lines) {
        const double value = accounting_view::statementValue(statements, line.key);
        auto *row = new QHBoxLayout;
        // A subtotal is bolder and larger than the lines it is made of.
        const QString role = line.emphasised ? QStringLiteral("emphasis") : QStringLiteral("line");
        // Ordinary names are grey so that the subtotals stand out. The amounts beside them keep
        // the full ink, and only a value below zero turns red; zero counts as not negative.
        auto *name = label(line.label, frame, role, line.emphasised ? QColor() : colors::grey);
        row->addWidget(name, 1);
        auto *amount = atMostLines(plain(money(value), frame, role, value < 0 ? colors::red : QColor()), 2);
        // The name is built from the key, for example statement_net_profit, so a single amount can
        // be found on the page. It stays unique as long as no key appears in two of the panels,
        // which holds for the two built by statementPanels.
        amount->setObjectName(QStringLiteral("statement_") + line.key);
        amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(amount);
        column->addLayout(row);
    }
    column->addStretch(1);
    return frame;
}

// The second string of each entry is the key statementCard looks up. It has to match the key in
// the statements map exactly, while the first is only the label shown. The flag marks the
// subtotals, which are read from the map like the other lines and not calculated from the ones
// above.
QList<StatementLine> profitAndLossLines()
{
    // Every line between two subtotals, so that each subtotal is the lines above it: gross profit
    // is sales less returns and cost of sales, net profit adds the other income and takes the
    // expenses off.
    return {{QStringLiteral("Sales"), QStringLiteral("sales"), false},
            {QStringLiteral("Sales Returns"), QStringLiteral("returns"), false},
            {QStringLiteral("Cost of Goods Sold"), QStringLiteral("cogs"), false},
            {QStringLiteral("Gross Profit"), QStringLiteral("gross_profit"), true},
            {QStringLiteral("Other Income"), QStringLiteral("other_income"), false},
            {QStringLiteral("Operating Expenses"), QStringLiteral("operating_expenses"), false},
            {QStringLiteral("Other Expenses"), QStringLiteral("other_expenses"), false},
            {QStringLiteral("Net Profit"), QStringLiteral("net_profit"), true}};
}

// The map and the money function are captured by value because both cards are built anew at each
// crossing of 760 pixels. From that width on they stand side by side, below it one under the
// other.
QWidget *statementPanels(const QMap<QString, double> &statements, const MoneyText &money)
{
    return new Responsive({760}, [statements, money](QWidget *host, int tier) {
        host->setObjectName(QStringLiteral("statementPanels"));
        QBoxLayout *layout = tier >= 1 ? static_cast<QBoxLayout *>(new QHBoxLayout(host))
                                       : static_cast<QBoxLayout *>(new QVBoxLayout(host));
        clearMargins(layout, 12);
        layout->addWidget(statementCard(QStringLiteral("Profit & Loss"), QStringLiteral("Operating performance"),
                                        glyph::trending,
                                        profitAndLossLines(),
                                        statements, money));
        layout->addWidget(statementCard(QStringLiteral("Balance Sheet Snapshot"), QStringLiteral("Financial position"),
                                        glyph::balance,
                                        {{QStringLiteral("Assets"), QStringLiteral("assets"), false},
                                         {QStringLiteral("Inventory"), QStringLiteral("inventory"), false},
                                         {QStringLiteral("Receivables"), QStringLiteral("receivables"), false},
                                         {QStringLiteral("Liabilities"), QStringLiteral("liabilities"), false},
                                         {QStringLiteral("Payables"), QStringLiteral("payables"), false}},
                                        statements, money));
    });
}

// The title goes through label() and the subtitle through plain(), so the subtitle must arrive as
// finished text. The trailing widget is optional; when given, the header becomes its parent and
// deletes it along with itself.
QWidget *professionalSectionHeader(const QString &title, const QString &subtitle, char16_t icon, QWidget *trailing)
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto *row = new QHBoxLayout(header);
    clearMargins(row, 12);
    row->addWidget(icons::label(icon, colors::gold, 24, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(label(title, header, QStringLiteral("sectionTitle")));
    auto *sub = plain(subtitle, header, QStringLiteral("small"), colors::grey);
    sub->setObjectName(QStringLiteral("sectionSubtitle"));
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    if (trailing)
        row->addWidget(trailing);
    return header;
}

QPushButton *filterChipButton(bool activeOnly, const Callback &tap)
{
    // The caption names the state in force and not what a tap would do. The state is captured, so
    // the chip does not change by itself: after a tap the owner has to build a new one with the
    // other value.
    auto *chip = button([activeOnly] {
        return ZeltoI18n::translate(activeOnly ? QStringLiteral("ACTIVE ONLY") : QStringLiteral("ALL ZUZOZUVA"));
    }, activeOnly ? glyph::filter : glyph::filterOff, QStringLiteral("chip"), tap, nullptr);
    chip->setObjectName(QStringLiteral("activeOnlyChip"));
    // button() has already set a gold icon of size 18. It is set again because a chip uses 16 and
    // turns grey while the filter is off.
    icons::setButtonIcon(chip, activeOnly ? glyph::filter : glyph::filterOff, activeOnly ? colors::gold : colors::grey, 16);
    // The button's own style sheet wins over the page's rule for chips, which would give the
    // caption the ordinary ink in both states.
    chip->setStyleSheet(colorCss(activeOnly ? colors::gold : colors::grey));
    return chip;
}

namespace {

// A cell of the trial balance grid: its width comes from the column's stretch alone, never from
// its text, so that the heading and every row lay the same columns out at the same place.
template<typename Cell> Cell *gridCell(Cell *cell)
{
    // The existing policy is copied and only its horizontal part changed. This keeps the
    // height-for-width flag that a wrapping label sets, without which a two-line amount would not
    // get its second line. Ignored also drops the label's minimum size hint, so a long figure
    // cannot widen its column.
    QSizePolicy policy = cell->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    cell->setSizePolicy(policy);
    return cell;
}

// The trial balance columns: code (fixed), account, debit, credit, balance.
constexpr int kCodeWidth = 64;
// What is left after the code column and the gaps is split 5 : 3 : 3 : 3, which makes 14 parts. Of
// 700 remaining pixels the account gets 250 and each of the three figures 150.
constexpr int kAccountStretch = 5;
constexpr int kFigureStretch = 3;

} // namespace

// The columns line up with the rows only because both use the same side margins of 4, the same
// code width, the same stretch factors and the default spacing. A change to any of these must be
// made in trialBalanceRow as well.
QWidget *trialHeader()
{
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("trialHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 4, 0);
    auto *code = label(QStringLiteral("CODE"), header, QStringLiteral("caption"), colors::grey);
    code->setFixedWidth(kCodeWidth);
    row->addWidget(code);
    row->addWidget(gridCell(label(QStringLiteral("ACCOUNT"), header, QStringLiteral("caption"), colors::grey)), kAccountStretch);
    for (const char *caption : {"DEBIT", "CREDIT", "BALANCE"}) {
        auto *t = gridCell(label(QString::fromLatin1(caption), header, QStringLiteral("caption"), colors::grey));
        // Headings are placed at the trailing edge in the same way as the cells of moneyCell, so
        // each one stands over its figures.
        pageAlignment::follow(t, Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(t, kFigureStretch);
    }
    return header;
}

namespace {

// The value is already formatted text, so the sign is passed as a separate flag instead of being
// read back out of the string.
QLabel *moneyCell(const QString &value, bool emphasised, bool negative, QWidget *parent)
{
    auto *cell = atMostLines(plain(value, parent, emphasised ? QStringLiteral("strong") : QString(),
                                   negative ? colors::red : QColor()),
                             2);
    pageAlignment::follow(cell, Qt::AlignTrailing | Qt::AlignVCenter);
    return cell;
}

QWidget *compactTrialMetric(const QString &labelText, const QString &value, bool emphasised)
{
    auto *box = new QFrame;
    box->setObjectName(emphasised ? QStringLiteral("compactMetricStrong") : QStringLiteral("compactMetric"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    column->addWidget(label(labelText, box, QStringLiteral("caption"), colors::grey));
    column->addWidget(plain(value, box, emphasised ? QStringLiteral("strong") : QString()));
    return box;
}

// The name goes to the amount label and not to the box, so a lookup by name leads straight to the
// figure.
QWidget *totalMetric(const QString &labelText, const QString &value, const QString &name)
{
    auto *box = new QFrame;
    auto *column = new QVBoxLayout(box);
    clearMargins(column, 2);
    auto *caption = label(labelText, box, QStringLiteral("caption"), colors::grey);
    pageAlignment::follow(caption, Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(caption);
    auto *amount = plain(value, box, QStringLiteral("strong"));
    amount->setObjectName(name);
    pageAlignment::follow(amount, Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(amount);
    return box;
}

} // namespace

QWidget *trialBalanceRow(const QVariantMap &row, const MoneyText &money, bool compact)
{
    const double debit = number(row, QStringLiteral("debit"));
    const double credit = number(row, QStringLiteral("credit"));
    // The balance is debit less credit, so an excess of credit is negative: a debit of 1200
    // against a credit of 1500 gives -300. The negative property is then true, and the wide row
    // shows the amount in red.
    const double balance = debit - credit;
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("trialBalanceRow"));
    frame->setProperty("code", text(row, QStringLiteral("code")));
    frame->setProperty("negative", balance < 0);
    // The wide form is one line under trialHeader. The compact form has no heading above it, so it
    // turns the row into a small card and each figure carries its own caption. Both set the same
    // name on the account label, so it can be found in either form.
    if (!compact) {
        auto *line = new QHBoxLayout(frame);
        line->setContentsMargins(4, 6, 4, 6);
        auto *code = plain(text(row, QStringLiteral("code")), frame, QStringLiteral("strong"), colors::gold);
        // Must stay the same as the width of the CODE heading, otherwise the columns after it
        // shift against the header.
        code->setFixedWidth(kCodeWidth);
        line->addWidget(code);
        // A long account name is cut inside its column instead of pushing the figures along.
        auto *name = gridCell(oneLine(accounting_view::ledgerText(text(row, QStringLiteral("name"))), frame));
        name->setObjectName(QStringLiteral("trialRowName"));
        line->addWidget(name, kAccountStretch);
        line->addWidget(gridCell(moneyCell(money(debit), false, false, frame)), kFigureStretch);
        line->addWidget(gridCell(moneyCell(money(credit), false, false, frame)), kFigureStretch);
        auto *balanceCell = gridCell(moneyCell(money(balance), true, balance < 0, frame));
        balanceCell->setObjectName(QStringLiteral("trialRowBalance"));
        line->addWidget(balanceCell, kFigureStretch);
        return frame;
    }
    frame->setProperty("financialCard", true);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 8);
    auto *head = new QHBoxLayout;
    auto *chip = plain(text(row, QStringLiteral("code")), frame, QStringLiteral("chip"), colors::gold);
    head->addWidget(chip);
    auto *name = oneLine(accounting_view::ledgerText(text(row, QStringLiteral("name"))), frame);
    name->setObjectName(QStringLiteral("trialRowName"));
    head->addWidget(name, 1);
    column->addLayout(head);
    auto *metrics = new QHBoxLayout;
    metrics->addWidget(compactTrialMetric(QStringLiteral("DEBIT"), money(debit), false));
    metrics->addWidget(compactTrialMetric(QStringLiteral("CREDIT"), money(credit), false));
    metrics->addWidget(compactTrialMetric(QStringLiteral("BALANCE"), money(balance), true));
    column->addLayout(metrics);
    return frame;
}

// The colour comes from the caller together with the flag, and the two have to agree: the flag
// picks only the icon and the wording.
QWidget *balanceVerification(bool balanced, const QColor &color)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("balanceVerification"));
    auto *row = new QHBoxLayout(box);
    clearMargins(row, 6);
    row->addWidget(icons::label(balanced ? glyph::check : glyph::error, color, 18, box));
    auto *caption = label(balanced ? QStringLiteral("TRIAL BALANCE VERIFIED") : QStringLiteral("BALANCE DIFFERENCE DETECTED"),
                          box, QStringLiteral("strong"), color);
    caption->setObjectName(QStringLiteral("balanceVerificationText"));
    row->addWidget(caption);
    return box;
}

// The balanced flag is taken as given and not worked out from the two totals, so the caller has to
// make them agree.
QWidget *trialTotals(double totalDebit, double totalCredit, const MoneyText &money, bool balanced, bool compact)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("trialTotals"));
    const QColor status = balanced ? colors::green : colors::red;
    // Both totals are made before the form is chosen and have no parent yet. Each branch must
    // therefore add both to a layout of the frame before it returns, or they would stay outside
    // the window and never be deleted.
    auto *debit = totalMetric(QStringLiteral("TOTAL DEBIT"), money(totalDebit), QStringLiteral("totalDebit"));
    auto *credit = totalMetric(QStringLiteral("TOTAL CREDIT"), money(totalCredit), QStringLiteral("totalCredit"));
    if (!compact) {
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(4, 8, 4, 4);
        row->addWidget(balanceVerification(balanced, status));
        row->addStretch(1);
        row->addWidget(debit);
        row->addSpacing(18);
        row->addWidget(credit);
        return frame;
    }
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 8, 4, 4);
    auto *row = new QHBoxLayout;
    row->addWidget(debit);
    row->addWidget(credit);
    column->addLayout(row);
    column->addWidget(balanceVerification(balanced, status));
    return frame;
}

QWidget *trialBalanceCard(const QList<QVariantMap> &rows, const MoneyText &money, double totalDebit,
                          double totalCredit, bool balanced)
{
    // With no rows the totals and the balanced flag are not shown at all, and the placeholder
    // takes the place of the whole card.
    if (rows.isEmpty())
        return emptyFinancialState(glyph::balance, QStringLiteral("No active account balances"),
                                   QStringLiteral("Zuzozuva with movement will appear here automatically."));
    auto *frame = card(nullptr, QStringLiteral("trialBalanceCard"));
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(14, 12, 14, 12);
    // The rows are copied into the builder, and all of them are created again each time the
    // breakpoint is crossed. The width compared is the one inside the card, at least 28 pixels
    // less than the card itself because of the side margins of 14.
    outer->addWidget(new Responsive({760}, [=](QWidget *host, int tier) {
        // One flag is passed to the heading, the rows and the totals alike, so a table heading
        // never stands over compact cards.
        const bool compact = tier == 0;
        host->setProperty("compact", compact);
        auto *column = new QVBoxLayout(host);
        // Compact rows are separate cards and need a gap of 8. Table rows touch each other, since
        // their own margins already keep them apart.
        clearMargins(column, compact ? 8 : 0);
        if (!compact)
            column->addWidget(trialHeader());
        for (const QVariantMap &row : rows)
            column->addWidget(trialBalanceRow(row, money, compact));
        column->addWidget(trialTotals(totalDebit, totalCredit, money, balanced, compact));
    }));
    return frame;
}

QWidget *journalMeta(const QString &shown)
{
    // A blank text gives no chip at all, so callers have to test for null before adding the result
    // to a layout.
    if (shown.trimmed().isEmpty())
        return nullptr;
    auto *chip = plain(shown, nullptr, QStringLiteral("chip"), colors::grey);
    chip->setObjectName(QStringLiteral("journalMeta"));
    chip->setWordWrap(false);
    return chip;
}

// The active flag chooses the object name, and with it the tinted or the neutral background in
// styleSheet(). It also makes the amount bold in full ink, or plain in grey, so the side that
// carries the amount catches the eye.
QWidget *journalAmount(const QString &labelText, const QString &value, bool active)
{
    auto *box = new QFrame;
    box->setObjectName(active ? QStringLiteral("journalAmountActive") : QStringLiteral("journalAmount"));
    box->setProperty("active", active);
    box->setMinimumWidth(115);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(2);
    column->addWidget(label(labelText, box, QStringLiteral("caption"), colors::grey));
    column->addWidget(plain(value, box, active ? QStringLiteral("strong") : QString(), active ? QColor() : colors::grey));
    return box;
}

QWidget *journalEntryRow(const QVariantMap &journal, const MoneyText &money,
                         const std::function<void(const QVariantMap &)> &reverse)
{
    // The entry is captured by value: the builder and the reverse button both need it after the
    // caller's list may be gone.
    auto *row = new Responsive({680}, [journal, money, reverse](QWidget *host, int tier) {
        auto *layout = tier >= 1 ? static_cast<QBoxLayout *>(new QHBoxLayout(host))
                                 : static_cast<QBoxLayout *>(new QVBoxLayout(host));
        layout->setContentsMargins(4, 8, 4, 8);
        layout->setSpacing(10);
        auto *textPart = new QHBoxLayout;
        textPart->addWidget(icons::label(glyph::swap, colors::gold, 22, host), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(4);
        const QString memo = text(journal, QStringLiteral("memo")).trimmed();
        // The cast gives both branches the type QLabel pointer, since label() returns a Text. A
        // memo of spaces only counts as empty after trimming and gets the general caption instead.
        QLabel *memoLabel = memo.isEmpty()
            ? static_cast<QLabel *>(label(QStringLiteral("Accounting journal entry"), host, QStringLiteral("strong")))
            : plain(accounting_view::ledgerText(memo), host, QStringLiteral("strong"));
        memoLabel->setObjectName(QStringLiteral("journalMemo"));
        atMostLines(memoLabel, 2);
        column->addWidget(memoLabel);
        auto *metas = new QHBoxLayout;
        metas->setSpacing(6);
        // The chips appear in the order source type, source number, day. Blank ones are skipped
        // without leaving a gap.
        for (const QString &meta : {accounting_view::sourceTypeText(text(journal, QStringLiteral("source_type"))),
                                    text(journal, QStringLiteral("source_no")),
                                    accounting_view::dayPart(text(journal, QStringLiteral("entry_date")))}) {
            if (QWidget *chip = journalMeta(meta))
                metas->addWidget(chip);
        }
        metas->addStretch(1);
        column->addLayout(metas);
        textPart->addLayout(column, 1);
        layout->addLayout(textPart, 1);
        auto *amounts = new QHBoxLayout;
        const double debit = number(journal, QStringLiteral("debit"));
        const double credit = number(journal, QStringLiteral("credit"));
        amounts->addWidget(journalAmount(QStringLiteral("DEBIT"), money(debit), accounting_view::amountActive(debit)));
        amounts->addWidget(journalAmount(QStringLiteral("CREDIT"), money(credit), accounting_view::amountActive(credit)));
        // Without an offer the button is left out instead of being disabled, so the amounts move
        // up to the edge in such rows.
        if (accounting_view::reverseOffered(journal)) {
            // The icon button's callback takes no argument, so this wrapper binds the journal of
            // its own row. An empty reverse function leaves the tap without effect.
            auto *undo = iconButton(glyph::undo, ZeltoI18n::translate(QStringLiteral("Reverse journal")),
                                    [reverse, journal] {
                                        if (reverse)
                                            reverse(journal);
                                    },
                                    host);
            undo->setObjectName(QStringLiteral("reverseJournalButton"));
            amounts->addWidget(undo);
        }
        layout->addLayout(amounts);
    });
    // Set on the frame from outside the builder, which runs before this point and again later; the
    // name and properties stay because a rebuild replaces only the content. The id is stored as
    // the QVariant it came in, so its type is not converted.
    row->setObjectName(QStringLiteral("journalEntryRow"));
    row->setProperty("entryNo", text(journal, QStringLiteral("entry_no")));
    row->setProperty("journalId", journal.value(QStringLiteral("id")));
    return row;
}

// The search field is passed in and becomes a child of this widget. Destroying the workspace
// deletes the field too, so an owner who wants to keep it, with its text and cursor, has to give
// it another parent first.
QWidget *journalWorkspace(QLineEdit *search, const QList<QVariantMap> &journals, int loadedCount,
                          const MoneyText &money, const Callback &clearSearch,
                          const std::function<void(const QVariantMap &)> &reverse)
{
    auto *frame = card(nullptr, QStringLiteral("journalWorkspace"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    // Reads as shown of loaded, for example 12 / 200 followed by the translated word. The
    // translation key begins with a space, which is part of the key and separates the word from
    // the number. The text is put together once and reused on each tier change.
    const QString chipText = QString::number(journals.size()) + QStringLiteral(" / ") + QString::number(loadedCount)
        + ZeltoI18n::translate(QStringLiteral(" ENTRIES"));
    auto *top = new Responsive({560}, [search, chipText, clearSearch](QWidget *host, int tier) {
        QBoxLayout *layout = tier >= 1 ? static_cast<QBoxLayout *>(new QHBoxLayout(host))
                                       : static_cast<QBoxLayout *>(new QVBoxLayout(host));
        clearMargins(layout, 8);
        auto *fieldRow = new QHBoxLayout;
        fieldRow->setSpacing(4);
        // The field must carry the keepAlive property. Without it the next tier change would
        // delete it with the other children, and the captured pointer would point to a deleted
        // widget.
        search->setParent(host);
        // Needed because changing the parent hides a widget, and because rebuild hid it explicitly
        // before lifting it out, so the loop there that shows new children passes over it.
        search->show();
        fieldRow->addWidget(search, 1);
        // Whether there is a clear button is decided while this row is being built, from the text
        // in the field at that moment.
        if (!search->text().isEmpty()) {
            auto *clear = iconButton(glyph::close, ZeltoI18n::translate(QStringLiteral("Clear")), clearSearch, host);
            clear->setObjectName(QStringLiteral("clearJournalSearch"));
            fieldRow->addWidget(clear);
        }
        layout->addLayout(fieldRow, 1);
        auto *chip = plain(chipText, host, QStringLiteral("chip"), colors::gold);
        chip->setObjectName(QStringLiteral("journalCountChip"));
        chip->setWordWrap(false);
        layout->addWidget(chip);
    });
    column->addWidget(top);
    auto *divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    divider->setProperty("role", QStringLiteral("divider"));
    column->addWidget(divider);
    // The list holds what is to be shown and not everything loaded, so this message also appears
    // when entries are loaded but none was passed on.
    if (journals.isEmpty()) {
        column->addWidget(emptyFinancialState(glyph::searchOff, QStringLiteral("No journal entries found"),
                                              QStringLiteral("Try another memo, source number or date.")));
    } else {
        for (const QVariantMap &journal : journals)
            column->addWidget(journalEntryRow(journal, money, reverse));
    }
    return frame;
}

// Shared by the trial balance and the journal list, so its wording comes entirely from the caller.
// Title and message both go through label().
QWidget *emptyFinancialState(char16_t icon, const QString &title, const QString &message)
{
    auto *box = card(nullptr, QStringLiteral("emptyFinancialState"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(18, 22, 18, 22);
    column->setAlignment(Qt::AlignCenter);
    auto *glyphLabel = icons::label(icon, colors::gold, 34, box);
    glyphLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(glyphLabel);
    auto *titleText = label(title, box, QStringLiteral("strong"));
    titleText->setAlignment(Qt::AlignCenter);
    titleText->setObjectName(QStringLiteral("emptyTitle"));
    column->addWidget(titleText);
    auto *messageText = label(message, box, QString(), colors::grey);
    messageText->setAlignment(Qt::AlignCenter);
    column->addWidget(messageText);
    return box;
}

namespace {

ProgressRing *busyRing(QWidget *parent, int diameter = 28)
{
    auto *ring = new ProgressRing(colors::gold, diameter, parent);
    ring->setObjectName(QStringLiteral("busyIndicator"));
    return ring;
}

} // namespace

namespace {

// A holder that centres a card of at most the given width; the card keeps its height for width.
QWidget *centredHolder(const QString &name, QFrame *box, int maxWidth)
{
    // The box gets its new parent here, so the caller has no further duty towards it and only has
    // to place the holder.
    auto *holder = new QWidget;
    holder->setObjectName(name);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 24, 0, 0);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    box->setParent(holder);
    // Keeps the minimum from exceeding the maximum: 420 and 460 both give 320, while a limit of
    // 300 would give 300.
    box->setMinimumWidth(qMin(320, maxWidth));
    box->setMaximumWidth(maxWidth);
    // The box gets ten of twelve parts of the width until it reaches its maximum. A holder of 480
    // gives it about 400; at 720 its share would be 600, so it stops at a maximum of 420 and the
    // two stretches divide the rest evenly, which centres it.
    row->addWidget(box, 10);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    return holder;
}

} // namespace

QWidget *financialLoadingState()
{
    auto *box = card(nullptr, QStringLiteral("loadingCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(22, 20, 22, 20);
    // The alignment keeps the ring at its own size in the middle; without it the layout would hand
    // it the full width of the column.
    column->addWidget(busyRing(box), 0, Qt::AlignHCenter);
    auto *caption = label(QStringLiteral("Synchronizing accounting ledger…"), box, QStringLiteral("strong"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return centredHolder(QStringLiteral("financialLoadingState"), box, 420);
}

// The repairing flag is fixed when the panel is built, so the owner builds the panel again when a
// repair starts and when it ends.
QWidget *errorState(const QString &message, const Callback &retry, const Callback &repair, bool repairing)
{
    auto *box = card(nullptr, QStringLiteral("errorCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(10);
    auto *glyphLabel = icons::label(glyph::error, colors::red, 40, box);
    glyphLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(glyphLabel);
    auto *title = label(QStringLiteral("Accounting engine needs attention"), box, QStringLiteral("sectionTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *messageText = new Text(message, box);
    messageText->setObjectName(QStringLiteral("errorMessage"));
    messageText->setWordWrap(true);
    messageText->setAlignment(Qt::AlignCenter);
    // Lets the user mark the message with the mouse and copy it.
    messageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(messageText);
    auto *buttons = new QHBoxLayout;
    auto *repairButton = button([repairing] {
        return ZeltoI18n::translate(repairing ? QStringLiteral("Repairing…") : QStringLiteral("Run repair"));
    }, glyph::build, QStringLiteral("filled"), repair, box);
    repairButton->setObjectName(QStringLiteral("runRepairButton"));
    if (repairing) {
        // The ring stands where the icon stood.
        repairButton->setIcon(QIcon());
        ProgressRing::setInButton(repairButton, true, colors::gold, 18);
    }
    auto *retryButton = button([] { return ZeltoI18n::translate(QStringLiteral("Retry")); }, glyph::refresh,
                               QStringLiteral("outlined"), retry, box);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    // Both buttons are blocked during a repair, so neither a second repair nor a reload can be
    // started from this panel while the first is running.
    repairButton->setEnabled(!repairing);
    retryButton->setEnabled(!repairing);
    buttons->addWidget(repairButton);
    buttons->addWidget(retryButton);
    column->addLayout(buttons);
    return centredHolder(QStringLiteral("financialErrorState"), box, 460);
}

// The theme is read at the moment of the call and the colours are written into the text. After a
// theme change the sheet has to be produced and applied again.
QString styleSheet()
{
    const bool light = isLightTheme;
    const QString surface = light ? QStringLiteral("#FFFFFF") : QStringLiteral("#111C27");
    const QString line = light ? QStringLiteral("#E3E7EE") : QStringLiteral("#22303D");
    const QString ink = light ? QStringLiteral("#111111") : QStringLiteral("#F4F7FA");
    // The markers stand for %1 surface, %2 line, %3 ink and %4 readable gold, and each is replaced
    // wherever it occurs. The second rule takes the border off frames inside a card. It names two
    // types and a property and so outranks the first rule, which is why a tile such as
    // heroMiniMetric inside the hero card keeps its background and corners but shows no border.
    return QStringLiteral(
               "QFrame[financialCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 18px; }"
               "QFrame[financialCard=\"true\"] QFrame { border: none; }"
               "#compactMetric, #journalAmount { background: rgba(124,135,153,0.10); border-radius: 10px; }"
               "#compactMetricStrong, #journalAmountActive { background: rgba(216,163,62,0.16); border-radius: 10px; }"
               "QLabel { color: %3; background: transparent; }"
               "QLabel[role=\"pageTitle\"] { font-size: 22px; font-weight: 800; }"
               "QLabel[role=\"sectionTitle\"] { font-size: 17px; font-weight: 800; }"
               "QLabel[role=\"hero\"] { font-size: 30px; font-weight: 900; }"
               "QLabel[role=\"strong\"] { font-weight: 800; }"
               "QLabel[role=\"line\"] { font-size: 13px; }"
               "QLabel[role=\"emphasis\"] { font-size: 15px; font-weight: 900; }"
               "QLabel[role=\"caption\"] { font-size: 11px; font-weight: 700; }"
               "QLabel[role=\"small\"] { font-size: 11px; }"
               "QLabel[role=\"chip\"] { border: 1px solid %2; border-radius: 9px; padding: 2px 8px; font-size: 11px; }"
               "QFrame[role=\"divider\"] { color: %2; background: %2; max-height: 1px; }"
               "QPushButton[kind=\"filled\"] { background: #D8A33E; color: #071019; border: none; border-radius: 12px;"
               " padding: 8px 14px; font-weight: 800; }"
               "QPushButton[kind=\"tonal\"] { background: rgba(216,163,62,0.18); border: none; border-radius: 12px;"
               " padding: 8px 14px; font-weight: 700; color: %3; }"
               "QPushButton[kind=\"outlined\"], QPushButton[kind=\"chip\"] { background: transparent; border: 1px solid %2;"
               " border-radius: 12px; padding: 7px 12px; font-weight: 700; color: %3; }"
               "QPushButton[kind=\"icon\"] { background: transparent; border: 1px solid %2; border-radius: 10px; padding: 6px; }"
               "QPushButton[kind=\"chip\"]:checked { border-color: #D8A33E; color: %4;"
               " background: rgba(216,163,62,0.14); }"
               "QPushButton:disabled { color: #7C8799; }")
        .arg(surface, line, ink, ZeltoContrast::readable(colors::gold, 7.0).name());
}

} // namespace financial_elements
