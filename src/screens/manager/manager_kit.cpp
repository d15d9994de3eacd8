/*
 * Shared building blocks for the manager pages: text and money helpers, PIN checks, deal
 * arithmetic, styled cards and buttons, sheets and dialogs, and the gate in front of the private
 * pages. The display builders return widgets without a parent, so the caller's layout takes them
 * over; several also carry their raw values as dynamic properties. Colours are worked out while a
 * widget is built, so these pieces have to be rebuilt to follow a theme change. Writes go through
 * runWrite, which tells a failed write from a stored one whose follow-up failed. PinGate reads the
 * database to choose between creating a PIN and asking for one, and hands the typed code to its
 * listener through a signal instead of checking it.
 */
#include "screens/manager/manager_kit.h"
#include "screens/common/after_write.h"

#include "core/number_checks.h"
#include "state/app_state.h"
#include "widgets/page_stack.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"
#include "core/local_auth.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/desktop_habits.h"
#include "widgets/full_page.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/sheet_geometry.h"
#include "widgets/text.h"
#include "screens/common/disabled_look.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace manager_kit {

// Moves an accent towards readable text for the current theme. On the light theme the HSV value is
// divided by 1.65, so 165 becomes about 100; on the dark one it is multiplied by 1.15.
QColor ink(const QColor &color)
{
    return isLightTheme ? color.darker(165) : color.lighter(115);
}

QString translated(const AppState &state, const QString &key)
{
    // The catalogue row's own form for the built-in languages keeps its digits as written (the
    // engine would make "٤" read "4"); Turkish, packs and rows without the form go through the engine.
    const QString language = ZeltoI18n::normalizeLanguage(state.language());
    static const QStringList builtIn{QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en")};
    const ZeltoUiPhrase *row = builtIn.contains(language) ? ZeltoCatalogs::phraseCatalog().find(key) : nullptr;
    // Trimming only decides whether the form counts as present; the form itself is returned with
    // its spaces.
    if (row && !row->form(language).trimmed().isEmpty())
        return row->form(language);
    return ZeltoI18n::translateFor(language, key);
}

// The rates and the language are read at the time of the call, so a label filled from this keeps
// its old figure until it is built again.
QString money(const AppState &state, double baseAmount)
{
    return format::localizedDualMoney(baseAmount, state.usdRate, state.language(), state.tomanPerUsd);
}

double parseAmount(const QString &text, double fallback)
{
    return core::typedNumberOr(text, fallback);
}

QString percentText(double rate)
{
    // Adding a half and flooring rounds halves upwards on both sides of zero: 0.125 gives 13%, and
    // -0.125 gives -12%, where std::round would give -13. The rate must be finite for the cast to
    // be defined.
    return QString::number(static_cast<qint64>(std::floor(rate * 100 + 0.5))) + QLatin1Char('%');
}

// Removes the first occurrence of each entry wherever it stands, not just at the start: "Save: Bad
// state: x" becomes "Save: x". The entries are tried once each in list order, so a second copy of
// the same one stays.
QString stripPrefixes(QString text, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0)
            text.remove(at, prefix.size());
    }
    return text;
}

QString cleanError(const std::exception &error)
{
    return stripPrefixes(ZeltoServiceMessages::shown(error), {QStringLiteral("Bad state: "), QStringLiteral("StateError: "),
                                                  QStringLiteral("Invalid argument(s): ")});
}

// Narrower than cleanError: the "StateError: " and "Invalid argument(s): " lead-ins stay in the
// text.
QString withoutBadState(const std::exception &error)
{
    return stripPrefixes(ZeltoServiceMessages::shown(error), {QStringLiteral("Bad state: ")});
}

// Takes no AppState, so unlike translated() it cannot follow the language of a given state.
QString shown(const QString &text)
{
    return ZeltoI18n::translate(text);
}

// The salt and the hash count only as a pair; one without the other is as good as none. A PIN kept
// in the plain setting counts as well. PinGate::refresh picks its form by this answer.
bool managerPinIsSet(DatabaseService &database)
{
    const bool hashed = !database.getSetting(QStringLiteral("manager_finance_pin_salt")).isEmpty()
        && !database.getSetting(QStringLiteral("manager_finance_pin_hash")).isEmpty();
    return hashed || !database.getSetting(QStringLiteral("manager_finance_pin")).isEmpty();
}

// The hashed pair takes precedence: once both parts are there, the plain setting is not consulted,
// even if the hash does not match. With no main PIN stored the answer is false, so createPin then
// accepts any four digits.
bool isMainPin(DatabaseService &database, const QString &pin)
{
    const QString salt = database.getSetting(QStringLiteral("pin_salt"));
    const QString hash = database.getSetting(QStringLiteral("pin_hash"));
    if (!salt.isEmpty() && !hash.isEmpty())
        return LocalAuthSecurity::verifyPasswordStrong(hash, pin, salt);
    const QString plain = database.getSetting(QStringLiteral("pin"));
    // The emptiness test keeps an empty entry from matching a setting that was never filled.
    return !plain.isEmpty() && LocalAuthSecurity::constantTimeEquals(plain, pin);
}

bool isFourDigits(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}$"));
    // In a regular expression "$" also matches just before a final line break, so "1234\n" would
    // pass without the second test. The class holds ASCII digits only, so "٤" is refused.
    return pattern.match(text).hasMatch() && !text.endsWith(QLatin1Char('\n'));
}

// ---- Deal figures ----

DealBook::DealBook(const QList<ManagerDeal> &deals, const QList<ManagerDealEntry> &entries)
    : m_deals(deals), m_entries(entries)
{
}

// A deal without an id has no entries to match and gives an empty list. Matches keep the order of
// the book's entry list.
QList<ManagerDealEntry> DealBook::forDeal(std::optional<qint64> dealId) const
{
    QList<ManagerDealEntry> found;
    if (!dealId)
        return found;
    for (const ManagerDealEntry &entry : m_entries)
        if (entry.dealId == *dealId)
            found << entry;
    return found;
}

// Adds the amounts of one deal and one entry type. The type is compared exactly, case included,
// and a missing id gives 0, which lets the figures below work on a deal that has no id yet.
double DealBook::sum(std::optional<qint64> dealId, const QString &type) const
{
    double total = 0;
    if (!dealId)
        return total;
    for (const ManagerDealEntry &entry : m_entries)
        if (entry.dealId == *dealId && entry.type == type)
            total += entry.amount;
    return total;
}

// The agreed amount and the fee count in full from the start, and entries of type "work" add to
// them: 1000 agreed, a fee of 50 and 200 of work make 1250.
double DealBook::earned(const ManagerDeal &deal) const
{
    return deal.agreedAmount + deal.managerFee + sum(deal.id, QStringLiteral("work"));
}

double DealBook::received(const ManagerDeal &deal) const
{
    return sum(deal.id, QStringLiteral("received"));
}

double DealBook::paid(const ManagerDeal &deal) const
{
    return sum(deal.id, QStringLiteral("paid"));
}

// An overpaid deal owes nothing rather than a negative sum: 1250 earned and 1400 received gives 0.
double DealBook::due(const ManagerDeal &deal) const
{
    return std::max(0.0, earned(deal) - received(deal));
}

// The share of the earned sum already received: 500 of 1250 gives 0.4, and an overpayment stops at
// 1. Earnings at or below the threshold give 0, so a threshold of zero or more also keeps zero out
// of the divisor.
double DealBook::collectionRate(const ManagerDeal &deal, double threshold) const
{
    const double value = earned(deal);
    if (value <= threshold)
        return 0;
    return std::clamp(received(deal) / value, 0.0, 1.0);
}

// Dues are floored at zero per deal before they are added, so one customer's overpayment does not
// cancel another's debt. With 100 earned on each of two deals, and 150 received on the first and
// nothing on the second, due is 100 although earned less received is 50. The rate is taken from
// the sums instead: 150 / 200 = 0.75.
DealBook::Totals DealBook::totals() const
{
    Totals t;
    for (const ManagerDeal &deal : m_deals) {
        t.earned += earned(deal);
        t.received += received(deal);
        t.due += due(deal);
        t.paid += paid(deal);
        // A deal with some other status is counted in t.all alone, so the three counters need not
        // add up to it.
        if (deal.status == QLatin1String("active"))
            ++t.active;
        else if (deal.status == QLatin1String("on_hold"))
            ++t.onHold;
        else if (deal.status == QLatin1String("closed"))
            ++t.closed;
    }
    t.all = int(m_deals.size());
    t.rate = t.earned <= 0 ? 0 : std::clamp(t.received / t.earned, 0.0, 1.0);
    return t;
}

// ---- Display pieces ----

Text *label(const QString &text, double scale, bool bold, const QColor &color, bool wrap)
{
    auto *shownText = new Text(text);
    QFont f = shownText->font();
    f.setBold(bold);
    if (scale != 1.0)
        f.setPointSizeF(f.pointSizeF() * scale);
    shownText->setFont(f);
    shownText->setWordWrap(wrap);
    // An invalid colour means no colour rule, which leaves the text to the palette or an outer
    // style.
    if (color.isValid())
        shownText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    else
        shownText->setStyleSheet(QStringLiteral("background: transparent;"));
    return shownText;
}

QFrame *card(const QColor &accent, const QString &name, double tint)
{
    auto *frame = new QFrame;
    frame->setObjectName(name.isEmpty() ? QStringLiteral("managerCard") : name);
    // Selected by a property, so that the style stays when the card is renamed.
    frame->setProperty("managerCard", true);
    // HexArgb keeps the alpha of the tinted colours; the plain name() form would drop it and paint
    // them opaque.
    frame->setStyleSheet(QStringLiteral("QFrame[managerCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 16px; }")
                             .arg(tinted(accent, tint).name(QColor::HexArgb), tinted(accent, 0.35).name(QColor::HexArgb)));
    return frame;
}

QWidget *iconBox(char16_t glyph, const QColor &color, int size)
{
    // The glyph takes half the box and the corner radius about 0.29 of it, both cut to whole
    // pixels: a box of 34 gets a glyph of 17 and a radius of 9.
    auto *box = icons::label(glyph, color, int(size * 0.5));
    box->setFixedSize(size, size);
    box->setAlignment(Qt::AlignCenter);
    // Appended, not set afresh, so the style that icons::label gave the glyph survives. This needs
    // that style to be bare declarations ending in a semicolon, without a selector.
    box->setStyleSheet(box->styleSheet()
                       + QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(tinted(color, 0.14).name(QColor::HexArgb))
                             .arg(int(size * 0.29)));
    return box;
}

namespace {

// A flat track with a filled part. The rate is clamped on construction, so painting can use it
// directly as a fraction of the width.
class Bar : public QWidget
{
public:
    Bar(double rate, const QColor &color, int height) : m_rate(std::clamp(rate, 0.0, 1.0)), m_color(color)
    {
        setFixedHeight(height);
        setMinimumWidth(40);
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_rate;
    QColor m_color;
};

void Bar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(tinted(m_color, 0.18));
    painter.drawRoundedRect(rect(), radius, radius);
    // Cut to whole pixels: a width of 200 at a rate of 0.333 fills 66. Under one pixel the track
    // alone is shown.
    const int filled = int(width() * m_rate);
    if (filled <= 0)
        return;
    QRect part(0, 0, filled, height());
    // In a right-to-left layout the fill grows from the right edge. QRect::right() is the last
    // pixel inside, hence width() - 1: 50 filled of 200 covers pixels 150 to 199.
    if (layoutDirection() == Qt::RightToLeft)
        part.moveRight(width() - 1);
    painter.setBrush(m_color);
    painter.drawRoundedRect(part, radius, radius);
}

} // namespace

QWidget *progressBar(double rate, const QColor &color, int height)
{
    auto *bar = new Bar(rate, color, height);
    bar->setObjectName(QStringLiteral("managerProgress"));
    // Bar is private to this source file and has no getters, so its figures are mirrored as
    // properties. They are copies: setting them later does not move the bar.
    bar->setProperty("rate", std::clamp(rate, 0.0, 1.0));
    bar->setProperty("barColor", color.name());
    return bar;
}

QWidget *sectionCaption(char16_t glyph, const QString &title, const QString &line)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("sectionCaption"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(iconBox(glyph, kGold, 34));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(label(title, 1.15, true));
    // Without a line no label is made, so the title stands alone with no empty row beneath.
    if (!line.isEmpty())
        texts->addWidget(label(line, 0.9, false, kGrey.darker(isLightTheme ? 125 : 90)));
    layout->addLayout(texts, 1);
    return row;
}

QFrame *kpiCard(const QString &labelText, const QString &value, char16_t glyph, const QColor &color,
                const QString &tag)
{
    QFrame *frame = card(color, QStringLiteral("kpiCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout;
    top->addWidget(iconBox(glyph, color, 34));
    top->addStretch(1);
    auto *tagText = new QLabel(tag);
    tagText->setObjectName(QStringLiteral("kpiTag"));
    QFont tagFont = tagText->font();
    tagFont.setBold(true);
    tagFont.setPointSizeF(tagFont.pointSizeF() * 0.8);
    tagText->setFont(tagFont);
    tagText->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink(color).name()));
    top->addWidget(tagText);
    column->addLayout(top);
    Text *valueText = label(value, 1.1, true);
    valueText->setObjectName(QStringLiteral("kpiValue"));
    column->addWidget(valueText);
    // Wrapping is off and eliding on, so a long caption is shortened on its one line instead of
    // making this card taller than its neighbours.
    Text *title = label(labelText, 0.9, false, kGrey.darker(isLightTheme ? 125 : 90), false);
    title->setObjectName(QStringLiteral("kpiLabel"));
    title->setElided(true);
    column->addWidget(title);
    // Copies of what the card shows, readable without searching its child labels. Changing a
    // property later leaves the visible text as it was.
    frame->setProperty("label", labelText);
    frame->setProperty("value", value);
    frame->setProperty("tag", tag);
    frame->setProperty("accent", color.name());
    return frame;
}

QFrame *darkChip(char16_t glyph, const QString &labelText, const QString &value, const QColor &color,
                 int minimumWidth)
{
    QFrame *frame = card(color, QStringLiteral("darkChip"), 0.08);
    frame->setMinimumWidth(minimumWidth);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(icons::label(glyph, color, 20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    Text *title = label(labelText, 0.85, false, kGrey.darker(isLightTheme ? 125 : 90), false);
    texts->addWidget(title);
    Text *valueText = label(value, 1.0, true);
    valueText->setObjectName(QStringLiteral("chipValue"));
    texts->addWidget(valueText);
    row->addLayout(texts, 1);
    frame->setProperty("label", labelText);
    frame->setProperty("value", value);
    return frame;
}

// Differs from darkChip in that the value takes the accent's ink and the icon is held at the top,
// level with the caption, when the value wraps to a second line.
QFrame *darkMetric(char16_t glyph, const QString &labelText, const QString &value, const QColor &color)
{
    QFrame *frame = card(color, QStringLiteral("darkMetric"), 0.08);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(iconBox(glyph, color, 35), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(label(labelText, 0.85, false, kGrey.darker(isLightTheme ? 125 : 90), false));
    Text *valueText = label(value, 1.0, true, ink(color));
    valueText->setObjectName(QStringLiteral("chipValue"));
    valueText->setProperty("accent", color.name());
    // Two lines at most.
    valueText->setMaximumHeight(2 * valueText->fontMetrics().lineSpacing() + 2);
    texts->addWidget(valueText);
    row->addLayout(texts, 1);
    frame->setProperty("label", labelText);
    frame->setProperty("value", value);
    return frame;
}

QPushButton *button(const QString &text, const QColor &color, bool filled, char16_t glyph, const QString &name)
{
    auto *push = new QPushButton(text);
    if (!name.isEmpty())
        push->setObjectName(name);
    push->setMinimumHeight(40);
    push->setCursor(Qt::PointingHandCursor);
    // On a filled button the text must stand out from the colour itself, on an outlined one from
    // the page behind it, hence the two sources. The icon uses the same colour.
    const QColor textColor = filled ? ZeltoColors::contrastOn(color) : ink(color);
    if (glyph)
        icons::setButtonIcon(push, glyph, textColor, 18);
    // The disabled state needs its own rule in both styles: a filled button fades to 40% of its
    // colour, an outlined one takes the shared rule. That rule is joined on after arg() has run,
    // so a percent sign in it would not be taken for a placeholder.
    if (filled)
        push->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; "
                                           "padding: 8px 14px; font-weight: 700; } QPushButton:disabled { background: %3; }")
                                .arg(color.name(), textColor.name(), tinted(color, 0.4).name(QColor::HexArgb)));
    else
        push->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                                           "border-radius: 12px; padding: 8px 14px; font-weight: 600; } ")
                                    .arg(textColor.name(), tinted(color, 0.35).name(QColor::HexArgb))
                                + disabled_look::outlineRule());
    return push;
}

QToolButton *iconButton(char16_t glyph, const QColor &color, const QString &toolTip, const QString &name)
{
    auto *tool = new QToolButton;
    if (!name.isEmpty())
        tool->setObjectName(name);
    icons::setButtonIcon(tool, glyph, color, 20);
    tool->setIconSize(QSize(20, 20));
    // The button has no text, so the tooltip is what tells its purpose.
    tool->setToolTip(toolTip);
    tool->setAutoRaise(true);
    tool->setCursor(Qt::PointingHandCursor);
    tool->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; padding: 6px; }")
                            .arg(tinted(color, 0.12).name(QColor::HexArgb)));
    return tool;
}

// A row of buttons of which one is chosen. The object name, prefix plus value, is also the key by
// which the click handler finds the chosen button, so the values must differ within a row. The
// callback gets the value, not the visible text, and a click on the button already chosen calls it
// again.
QWidget *segments(const QList<std::pair<QString, QString>> &options, const QString &current, const QString &prefix,
                  const std::function<void(const QString &)> &onChoose, const QList<char16_t> &glyphs)
{
    // Holds its own copy of the glyphs, because the click handlers keep using it after this
    // function has returned. A list shorter than the options, or a zero in it, leaves those
    // buttons without an icon.
    const auto paint = [glyphs](QPushButton *push, int index) {
        if (index < glyphs.size() && glyphs[index])
            push->setIcon(icons::readableIcon(glyphs[index], push->isChecked() ? kGold : kGrey, 18));
    };
    auto *row = new QWidget;
    row->setObjectName(prefix + QStringLiteral("segments"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int index = 0; index < options.size(); ++index) {
        const auto &[value, text] = options[index];
        auto *push = new QPushButton(withLiteralAmpersands(text));
        push->setObjectName(prefix + value);
        push->setProperty("segmentIndex", index);
        push->setCheckable(true);
        push->setChecked(value == current);
        paint(push, index);
        push->setMinimumHeight(36);
        push->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; padding: 6px 10px; "
                                           "background: transparent; color: palette(window-text); } QPushButton:checked { background: %2; "
                                           "border-color: %3; font-weight: 700; }")
                                .arg(tinted(kGrey, 0.5).name(QColor::HexArgb), tinted(kGold, 0.2).name(QColor::HexArgb),
                                     kGold.name()));
        // A copy of its own for the handler, since the caller's option list may be gone by the
        // time of a click.
        const QString chosen = value;
        QObject::connect(push, &QPushButton::clicked, row, [row, chosen, prefix, onChoose, paint] {
            // The buttons are checkable one by one with no exclusive group, so the handler sets
            // them all. This also re-checks the chosen button when a click on it has just switched
            // it off. setChecked does not emit clicked, so the loop does not call the handler
            // again.
            for (auto *other : row->findChildren<QPushButton *>()) {
                other->setChecked(other->objectName() == prefix + chosen);
                paint(other, other->property("segmentIndex").toInt());
            }
            // Comes last, when the whole row already shows the new choice; nothing of the row is
            // used after the callback.
            onChoose(chosen);
        });
        layout->addWidget(push, 1);
    }
    return row;
}

// The current code must be spelled exactly as in the list, since segments compares it as it is,
// while the glyph test ignores case and outer spaces: "usd" gets the dollar sign but is not
// checked when the current code is "USD".
QWidget *currencyChooser(const AppState &state, const QStringList &codes, const QString &current,
                         const std::function<void(const QString &)> &onChoose)
{
    QList<std::pair<QString, QString>> options;
    // A dollar sign for the dollar, a banknote for any other currency.
    QList<char16_t> glyphs;
    for (const QString &code : codes) {
        options.append({code, format::currencyNativeLabel(code, state.language())});
        glyphs.append(code.trimmed().toUpper() == QLatin1String("USD") ? icons::glyph::dollar : char16_t(0xef63));
    }
    return segments(options, current, QStringLiteral("currency_"), onChoose, glyphs);
}

WidthGrid::WidthGrid(std::function<int(int)> columnsFor, int spacing, QWidget *parent)
    : QWidget(parent), m_columnsFor(std::move(columnsFor)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
}

// Takes over a new list and lays it out at once for the present width. Widgets of the previous
// list are neither deleted nor taken out of the grid here; that is left to the caller.
void WidthGrid::setCells(const QList<QWidget *> &cells)
{
    m_cells = cells;
    m_columns = 0;
    place(m_columnsFor(width()));
}

void WidthGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = m_columnsFor(width());
    // Cells move only when the number of columns changes, so dragging a window edge does not
    // rebuild the grid at each step.
    if (columns != m_columns)
        place(columns);
}

void WidthGrid::place(int columns)
{
    columns = std::max(1, columns);
    // removeWidget only takes the cell out of the layout; the widget stays alive under its parent,
    // ready to be added at its new place.
    for (QWidget *cell : std::as_const(m_cells))
        m_grid->removeWidget(cell);
    // A QGridLayout does not give up columns it once had. Going from 4 columns to 2, the last two
    // would keep their stretch of 1 and hold half the width empty, so all are reset before
    // fillGrid sets those in use.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    fillGrid(m_grid, m_cells, columns);
    m_columns = columns;
}

namespace {

// Turns a box layout between side by side and stacked by the width of its holder. It is a child of
// the holder and goes with it; the box is held by a QPointer because it may be deleted sooner.
class WidthFollower : public QObject
{
public:
    WidthFollower(QWidget *holder, QBoxLayout *box, int besideFrom, std::function<void(bool)> also)
        : QObject(holder), m_box(box), m_besideFrom(besideFrom), m_also(std::move(also))
    {
        holder->installEventFilter(this);
        // Applied once right away, so the direction is settled before the first resize arrives.
        apply(holder->width());
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply(static_cast<QWidget *>(watched)->width());
        // The event is only observed; returning true would keep the holder from handling its own
        // resize.
        return false;
    }

private:
    void apply(int width)
    {
        // The limit itself counts as beside: with 700, a width of 700 is side by side and 699 is
        // stacked.
        const bool beside = width >= m_besideFrom;
        if (m_box)
            m_box->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Runs on each resize, not just when the limit is crossed, so the callback has to bear
        // being repeated with the same value.
        if (m_also)
            m_also(beside);
    }
    QPointer<QBoxLayout> m_box;
    int m_besideFrom;
    std::function<void(bool)> m_also;
};

} // namespace

// The follower needs no handle, as the holder owns it. The box may be null when only the callback
// is wanted, and the callback runs for the first time before this returns.
void followWidth(QWidget *holder, QBoxLayout *box, int besideFrom, std::function<void(bool beside)> also)
{
    new WidthFollower(holder, box, besideFrom, std::move(also));
}

// Fills row by row: with 3 columns, the widget at index 4 goes to row 1, column 1, counted from
// zero. Columns without a widget get the same stretch, so a lone card takes about a third of the
// width and does not spread over all of it.
void fillGrid(QGridLayout *grid, const QList<QWidget *> &widgets, int columns)
{
    columns = std::max(1, columns);
    for (int i = 0; i < widgets.size(); ++i)
        grid->addWidget(widgets[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

void TapCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A release outside the card emits nothing, so a press can still be called off by dragging
    // away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

// ---- Dialogs ----

ManagerSheet::ManagerSheet(QWidget *anchor, const QString &name, int maxWidth)
    : QDialog(anchor ? anchor->window() : nullptr), m_maxWidth(maxWidth)
{
    // The name doubles as the style sheet selector below, so it must be usable as an id there. The
    // selector limits the background to the sheet itself and spares the widgets inside it.
    setObjectName(name);
    setModal(true);
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    setStyleSheet(QStringLiteral("QDialog#%1 { background: %2; }").arg(name, ZeltoColors::surface().name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content sits in a scroll area, so a sheet taller than the screen stays reachable. The
    // add functions append to m_body, so the order of the calls is the order on the sheet.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(18, 10, 18, 18);
    m_body->setSpacing(10);
    auto *handle = new QFrame;
    handle->setFixedSize(46, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(kGrey.name()));
    m_body->addWidget(handle, 0, Qt::AlignHCenter);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

void ManagerSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The minimum gives way on a small screen: with 280 available it is 280, not 320. It is set
    // before placing, so that the placement works with the final limit.
    setMinimumHeight(std::min(320, sheet_geometry::availableArea(this).height()));
    sheet_geometry::place(this, m_maxWidth);
}

QLineEdit *ManagerSheet::addField(const QString &name, const QString &labelText, const QString &text,
                                  const QString &suffix)
{
    m_body->addWidget(label(labelText, 0.9, true));
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setMinimumHeight(38);
    row->addWidget(edit, 1);
    // The suffix label can be found later by the field's name plus "Suffix". With an empty suffix
    // no label is made, so there is nothing to find.
    if (!suffix.isEmpty()) {
        Text *suffixText = label(suffix, 0.9, true, kGrey, false);
        suffixText->setObjectName(name + QStringLiteral("Suffix"));
        row->addWidget(suffixText);
    }
    m_body->addLayout(row);
    return edit;
}

QPlainTextEdit *ManagerSheet::addNote(const QString &name, const QString &labelText, const QString &text)
{
    m_body->addWidget(label(labelText, 0.9, true));
    auto *note = new QPlainTextEdit(text);
    note->setObjectName(name);
    note->setFixedHeight(64);
    m_body->addWidget(note);
    return note;
}

// The button accepts the sheet without looking at the fields. Whoever opens the sheet has to check
// the texts afterwards, or keep the button disabled while they do not hold.
QPushButton *ManagerSheet::addConfirm(const QString &name, const QString &labelText, const QColor &color,
                                      char16_t glyph)
{
    QPushButton *confirm = button(labelText, color, true, glyph, name);
    confirm->setMinimumHeight(50);
    DesktopHabits::markMainAction(confirm);
    m_body->addWidget(confirm);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
    return confirm;
}

void ManagerSheet::addTitle(char16_t glyph, const QColor &color, const QString &title, const QString &subtitle)
{
    auto *row = new QHBoxLayout;
    row->addWidget(iconBox(glyph, color, 44));
    auto *texts = new QVBoxLayout;
    Text *titleText = label(title, 1.2, true);
    titleText->setObjectName(QStringLiteral("sheetTitle"));
    texts->addWidget(titleText);
    if (!subtitle.isEmpty())
        texts->addWidget(label(subtitle, 0.9, false, kGrey.darker(isLightTheme ? 125 : 90)));
    row->addLayout(texts, 1);
    m_body->addLayout(row);
}

// Asks for a reason and blocks until the dialog closes. Cancelling or closing it gives nullopt;
// otherwise the result is the trimmed text, at least 3 characters long.
std::optional<QString> reasonDialog(QWidget *context, const AppState &state, const QString &title)
{
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName(QString::fromLatin1(kReasonDialog));
    dialog.setWindowTitle(title);
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(label(title, 1.15, true));
    column->addWidget(label(translated(state, ZELTO_I18N("هۆکار / تێبینی بەڕێوەبەر")),
                            0.9));
    auto *field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("reasonField"));
    field->setFixedHeight(80);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = button(translated(state, ZELTO_I18N("پاشگەزبوونەوە")),
                                 kGrey, false, 0, QStringLiteral("reasonCancel"));
    QPushButton *next = button(translated(state, ZELTO_I18N("بەردەوامبوون")),
                               kGold, true, 0, QStringLiteral("reasonContinue"));
    buttons->addWidget(cancel);
    buttons->addWidget(next);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(next, &QPushButton::clicked, &dialog, [&dialog, field] {
        // Counted after trimming, so " ab " has 2 characters and the dialog just stays open. The
        // same trimming is applied to the result.
        if (field->toPlainText().trimmed().size() >= 3)
            dialog.accept();
    });
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The field is still alive here, since the dialog that owns it lives until the function
    // returns.
    return field->toPlainText().trimmed();
}

// Only the confirming button gives true; cancel, Escape and closing the window all count as no.
// The title, message and confirming text are shown as passed in, so the caller translates them.
bool confirmDialog(QWidget *context, const AppState &state, const QString &title, const QString &message,
                   const QString &confirmText)
{
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName(QString::fromLatin1(kConfirmDialog));
    dialog.setWindowTitle(title);
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(label(title, 1.15, true));
    Text *messageText = label(message);
    messageText->setObjectName(QStringLiteral("confirmMessage"));
    column->addWidget(messageText);
    auto *buttons = new QHBoxLayout;
    QPushButton *cancel = button(translated(state, ZELTO_I18N("پاشگەزبوونەوە")),
                                 kGrey, false, 0, QStringLiteral("confirmCancel"));
    QPushButton *yes = button(confirmText, kRed, true, 0, QStringLiteral("confirmYes"));
    buttons->addWidget(cancel);
    buttons->addWidget(yes);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted;
}

void openFullPage(QWidget *from, const QString &title, QWidget *page, std::function<void()> onClosed)
{
    auto *full = new FullPage(title, page);
    QPointer<QWidget> guard(from);
    // Tied to the destruction of the page, so it runs however the page was left. By then the page
    // is gone, so onClosed must not use it. With "from" as the context, the connection ends when
    // that widget does.
    QObject::connect(full, &QObject::destroyed, from, [guard, onClosed = std::move(onClosed)] {
        if (guard && onClosed)
            onClosed();
    });
    if (PageStack *navigator = PageStack::of(from)) {
        navigator->push(full);
        return;
    }
    // Without a page stack the page becomes a window of its own. Closing a window normally just
    // hides it; without this attribute the page would not be destroyed and onClosed would not run.
    full->setAttribute(Qt::WA_DeleteOnClose);
    full->resize(from->window()->size());
    full->show();
}

void showMessage(QWidget *anchor, const QString &text, bool error)
{
    MessageBar::showRaw(anchor, text, error);
}

// Runs a write and then its follow-up, and reports the outcome. The write returns a warning, or an
// empty text if there is none. If it throws, the error is shown, the follow-up is skipped and the
// result is Written::no. Exceptions not derived from std::exception pass through to the caller.
Written runWrite(QWidget *anchor, const AppState &state, const std::function<QString()> &write,
              const std::function<void()> &followUp,
              const std::function<QString(const std::exception &)> &errorText)
{
    // The callbacks may end up deleting the anchor. In that case the message is dropped, but the
    // result is still returned.
    QPointer<QWidget> guard(anchor);
    QString warning;
    try {
        warning = write();
    } catch (const std::exception &error) {
        if (guard)
            showMessage(anchor, errorText(error), true);
        return Written::no;
    }
    // A separate try, because the write has already gone through. A failure here must not read as
    // a failed save, or the person might enter the same record again; it becomes a warning that
    // replaces the one from the write.
    try {
        if (followUp)
            followUp();
    } catch (const std::exception &error) {
        warning = after_write::savedBut(ZeltoServiceMessages::forPerson(error, state.language()));
    }
    if (warning.isEmpty())
        return Written::yes;
    if (guard)
        showMessage(anchor, warning, false);
    return Written::withWarning;
}

// Translates the bare message and keeps what stood before it. The length of the lead-in is the
// difference of the two sizes: if a text of 30 characters strips down to 19, the first 11 stay and
// the 19 are translated. This relies on the bare text being the end of the full one.
QString fullError(const std::exception &error)
{
    const QString text = ZeltoServiceMessages::shown(error);
    const QString bare = core::strippedErrorText(text);
    return text.left(text.size() - bare.size()) + shown(bare);
}

// ---- PIN gate ----

PinGate::PinGate(AppState &state, std::function<Texts()> texts, int maxWidth, QWidget *parent)
    : QWidget(parent), m_state(state), m_textsFor(std::move(texts)), m_maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("pinGate"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pinGateScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->addWidget(m_scroll);
    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addStretch(1);
    // The panel has the width it is drawn at, so its wrapped lines are given the height they take
    // at that width (a centred widget would be measured at the page's whole width).
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("pinGatePanel"));
    m_panel->setFixedWidth(m_maxWidth);
    m_column = new QVBoxLayout(m_panel);
    row->addWidget(m_panel);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    m_scroll->setWidget(content);
    // The viewport is watched as well as the gate, since a scroll bar that appears narrows the
    // viewport while the gate keeps its size.
    m_scroll->viewport()->installEventFilter(this);
    // Last, because it fills m_column, which has to exist by now.
    refresh();
}

// The panel takes the viewport's width less the margins, up to its largest width.
void PinGate::fitPanel()
{
    // 32 is the left and right margin of 16 each. With a largest width of 420, a viewport of 400
    // gives 368 and one of 600 gives 420.
    const int width = std::clamp(m_scroll->viewport()->width() - 32, 0, m_maxWidth);
    // Set only on a real change, so a resize does not start another round of layout for nothing.
    // The minimum is compared too, since the present width may match while the fixed width is
    // still another.
    if (m_panel->width() != width || m_panel->minimumWidth() != width)
        m_panel->setFixedWidth(width);
}

bool PinGate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitPanel();
    return QWidget::eventFilter(watched, event);
}

void PinGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPanel();
}

// Empties the fields in place, without a rebuild. m_repeat is null while the gate asks for an
// existing PIN.
void PinGate::clear()
{
    if (m_pin)
        m_pin->clear();
    if (m_repeat)
        m_repeat->clear();
}

// A new language needs a rebuild, which discards the fields, so what was typed is carried over by
// hand. Before the first refresh there is no field and nothing to rebuild.
void PinGate::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !m_pin)
        return;
    const QString pin = m_pin->text();
    const QString repeat = m_repeat ? m_repeat->text() : QString();
    const bool creating = m_repeat != nullptr;
    refresh();
    // The rebuild reads the database again and may come out in the other form. Text typed for the
    // old form is then left out, as a new PIN is not an answer to the unlock field.
    if (creating == (m_repeat != nullptr)) {
        m_pin->setText(pin);
        if (m_repeat)
            m_repeat->setText(repeat);
    }
}

// Rebuilds the column for the present language and PIN state. The pointers are reset first, so
// none is left on a removed widget, and they then tell the form: m_repeat is set only while
// creating, m_unlock only while unlocking.
void PinGate::refresh()
{
    m_texts = m_textsFor();
    clearLayout(m_column);
    m_pin = nullptr;
    m_repeat = nullptr;
    m_unlock = nullptr;
    const bool creating = !managerPinIsSet(m_state.database);
    m_column->setSpacing(12);
    m_column->addWidget(iconBox(m_texts.glyph, kGold, 72), 0, Qt::AlignHCenter);
    Text *title = label(m_texts.title, 1.6, true);
    title->setObjectName(QStringLiteral("gateTitle"));
    title->setAlignment(Qt::AlignCenter);
    m_column->addWidget(title);
    Text *line = label(creating ? translated(m_state, ZELTO_I18N("هێشتا کۆدی بەڕێوەبەر دانەنراوە. کۆدێکی ٤ ژمارەیی جیاواز لە کۆدی سەرەکی دابنێ."))
                                : m_texts.line,
                       0.95, false, kGrey.darker(isLightTheme ? 125 : 90));
    line->setAlignment(Qt::AlignCenter);
    line->setObjectName(QStringLiteral("gateLine"));
    m_column->addWidget(line);

    const auto pinField = [this](const QString &name, const QString &labelText) {
        m_column->addWidget(label(labelText, 0.9, true));
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        edit->setEchoMode(QLineEdit::Password);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        edit->setMinimumHeight(44);
        edit->addAction(icons::readableIcon(0xe897, kGrey, 18), QLineEdit::LeadingPosition);
        m_column->addWidget(edit);
        return edit;
    };
    if (creating) {
        m_pin = pinField(QStringLiteral("newManagerPin"),
                         translated(m_state, ZELTO_I18N("کۆدی نوێی بەڕێوەبەر")));
        m_repeat = pinField(QStringLiteral("repeatManagerPin"),
                            translated(m_state, ZELTO_I18N("دووبارەکردنەوەی کۆد")));
        QPushButton *save = button(translated(m_state, ZELTO_I18N("دانانی کۆدی بەڕێوەبەر")),
                                   kGold, true, icons::glyph::verified, QStringLiteral("createPinButton"));
        save->setMinimumHeight(52);
        m_column->addWidget(save);
        connect(save, &QPushButton::clicked, this, &PinGate::createPin);
        // Enter submits from the second field only, when both can be filled in.
        connect(m_repeat, &QLineEdit::returnPressed, this, &PinGate::createPin);
    } else {
        m_pin = pinField(QStringLiteral("managerPinField"),
                         translated(m_state, ZELTO_I18N("کۆدی بەڕێوەبەر")));
        QPushButton *open = button(m_texts.button, kGold, true, icons::glyph::verified, QStringLiteral("unlockButton"));
        open->setMinimumHeight(52);
        m_column->addWidget(open);
        m_unlock = open;
        const auto submit = [this] {
            // The disabled button alone is not enough: a read-only field still reports Enter, so
            // the busy flag is what stops a second submission during a check.
            if (!m_busy)
                Q_EMIT submitted(m_pin->text().trimmed());
        };
        connect(open, &QPushButton::clicked, this, submit);
        connect(m_pin, &QLineEdit::returnPressed, this, submit);
        if (!m_texts.hint.isEmpty()) {
            Text *hint = label(m_texts.hint, 0.85, false, kGrey.darker(isLightTheme ? 125 : 90));
            hint->setAlignment(Qt::AlignCenter);
            m_column->addWidget(hint);
        }
    }
    // The new button and field start out enabled, so a rebuild in the middle of a check has to put
    // the busy state back.
    setBusy(m_busy);
    m_pin->setFocus();
}

// The flag is kept even when there is no unlock button, and the next refresh applies it. The field
// is made read-only instead of disabled, so it keeps the focus and its text during the check.
void PinGate::setBusy(bool busy)
{
    m_busy = busy;
    if (!m_unlock)
        return;
    m_unlock->setProperty("busy", busy);
    m_unlock->setEnabled(!busy);
    m_pin->setReadOnly(busy);
}

// Connected only in the creating form, so both fields exist. The first rule that fails is the one
// reported: four digits, then equal entries, then different from the main PIN. That last test
// needs stored settings, so it is reached only by a well-formed pair. Outer spaces are trimmed, so
// " 1234" counts as 1234.
void PinGate::createPin()
{
    const QString pin = m_pin->text().trimmed();
    const QString repeat = m_repeat->text().trimmed();
    QString problem;
    if (!isFourDigits(pin))
        problem = translated(m_state, ZELTO_I18N("کۆدەکە دەبێت تەنها ٤ ژمارە بێت."));
    else if (pin != repeat)
        problem = translated(m_state, ZELTO_I18N("دوو کۆدەکە وەک یەک نین."));
    else if (isMainPin(m_state.database, pin))
        problem = translated(m_state, ZELTO_I18N("کۆدی بەڕێوەبەر دەبێت جیاواز بێت لە کۆدی سەرەکی."));
    if (!problem.isEmpty()) {
        showMessage(this, problem, true);
        return;
    }
    try {
        // If storing throws, the form and the typed text stay as they are, ready for another try.
        m_state.setSecurityPin(pin, /*manager=*/true);
    } catch (const std::exception &error) {
        showMessage(this, shown(cleanError(error)), true);
        return;
    }
    // The PIN is now stored, so the rebuild switches to the unlock form. Creating a PIN does not
    // open the page; it has to be typed once more.
    refresh();
    showMessage(this,
                translated(m_state, ZELTO_I18N("کۆدی بەڕێوەبەر دانرا؛ ئێستا بۆ کردنەوە بەکاریبهێنە.")),
                false);
}

} // namespace manager_kit
