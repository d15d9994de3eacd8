/*
 * Lists the manager's private deals with other people, with what each one has earned, received,
 * paid out and still has due, and lets the manager post, edit and delete records. _load() reads
 * counterparties, deals and entries into the screen's lists, and rebuild() draws the page from
 * them, leaving the cards to fillList(). The sheets and dialogs only collect input; the screen's
 * methods check it, turn amounts into base money, write inside runWrite() and load again, so cards
 * are redrawn and not patched. The search field and the floating button outlive the rebuilds,
 * while the rest of the page is made anew.
 */
#include "screens/manager/manager_deals_screen.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/starting_currency.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/date_calendar.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QCalendarWidget>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace manager_kit;

namespace {

// Code points passed as the glyph argument of iconBox(), button(), iconButton() and
// sectionCaption(), shared by the page and the sheets further down.
constexpr char16_t kHandshake = 0xebcb;
constexpr char16_t kTree = 0xe97a;
constexpr char16_t kInsights = 0xf092;
constexpr char16_t kReceivedGlyph = 0xf1e3; // south west
constexpr char16_t kPaidGlyph = 0xf1e1;     // north east
constexpr char16_t kClock = 0xe8b5;
constexpr char16_t kEngineer = 0xea3c;
constexpr char16_t kPersonAdd = 0xe7fe;
constexpr char16_t kAddBusiness = 0xe729;
constexpr char16_t kEdit = 0xe3c9;
constexpr char16_t kDelete = 0xe872;
constexpr char16_t kPlay = 0xe037;
constexpr char16_t kPause = 0xe034;
constexpr char16_t kTaskDone = 0xe876;
constexpr char16_t kFolder = 0xe2c7;
constexpr char16_t kRestart = 0xf053;
constexpr char16_t kSync = 0xe627;

// A status other than on_hold or closed takes the colour of an active deal. _statusText() has the
// same fallback, so the word and its colour stay in step; a new status has to be added to both.
QColor statusColor(const QString &status)
{
    if (status == QLatin1String("on_hold"))
        return kOrange;
    if (status == QLatin1String("closed"))
        return kGreen;
    return kBlue;
}

// Colour and glyph of an entry type, kept together so that the posting sheet's title and the tiles
// in the details sheet show the same type alike.
struct EntryLook {
    QColor color;
    char16_t glyph;
};

// Anything that is neither received nor paid is drawn as work. The type label in the details sheet
// falls back the same way.
EntryLook entryLook(const QString &type)
{
    if (type == QLatin1String("received"))
        return {kGreen, kReceivedGlyph};
    if (type == QLatin1String("paid"))
        return {kRed, kPaidGlyph};
    return {kBlue, kEngineer};
}

// The box is returned without a parent; the layout the caller adds it to hands it to the widget
// that owns that layout.
QComboBox *choiceBox(const QString &name)
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    box->setMinimumHeight(38);
    return box;
}

// The base amount for an amount field: the stored base amount while the text still shows it
// (so an unchanged form never moves stored money), else the typed amount at today's rate.
struct BaseAmount {
    // In base money, ready to be stored.
    double amount = 0;
    // Base money per unit of the chosen currency: at a rate of 1500, a typed 2 stands for 3000.
    double rate = 0;
};

} // namespace

// Creates the parts that live as long as the screen: scroll area, search field and floating
// button. Everything inside the scroll area belongs to one rebuild() and is replaced by the next.
ManagerDealsScreen::ManagerDealsScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("managerDealsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    // Made once and carried from one content widget to the next by rebuild(), so the typed search
    // text survives a reload, a language change and a new column count.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("dealsSearch"));
    m_search->setMinimumHeight(40);
    m_search->addAction(icons::readableIcon(icons::glyph::search, kGrey, 18), QLineEdit::LeadingPosition);
    // Clear shows while the search holds more than blanks.
    QAction *clear = m_search->addAction(icons::readableIcon(icons::glyph::close, kGrey, 18), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("dealsSearchClear"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // Typing refills only the list under the control bar. A full rebuild() here would pull the
    // field out of its parent at each keystroke, while the manager is still typing in it.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.trimmed().isEmpty());
        fillList();
    });
    // Made without text; rebuild() sets the caption so that it follows the language. Its parent is
    // the screen and not the scrolled content, which keeps it in place while the page scrolls.
    m_floatingNewDeal = button({}, kGold, true, kAddBusiness, QStringLiteral("floatingNewDeal"));
    m_floatingNewDeal->setParent(this);
    m_floatingNewDeal->setMinimumHeight(48);
    connect(m_floatingNewDeal, &QPushButton::clicked, this, [this] {
        // Queued, so the click has been fully handled before _addDeal() opens a modal dialog with
        // an event loop of its own.
        QMetaObject::invokeMethod(this, [this] { _addDeal(); }, Qt::QueuedConnection);
    });
    // Must come last: _load() calls rebuild() at once, and that uses the scroll area, the search
    // field and the floating button.
    _load();
}

QString ManagerDealsScreen::t(const QString &key) const
{
    return translated(m_state, key);
}

QString ManagerDealsScreen::moneyView(double amount) const
{
    return money(m_state, amount);
}

void ManagerDealsScreen::error(const QString &text)
{
    showMessage(this, text, true);
}

// Looks through the deals of the last load and returns a copy, or nothing for an unknown id. Ids
// are optional, so a record without one never matches.
std::optional<ManagerDeal> ManagerDealsScreen::deal(qint64 id) const
{
    for (const ManagerDeal &d : m_deals)
        if (d.id && *d.id == id)
            return d;
    return std::nullopt;
}

// Reads all the screen's data again and redraws twice: first the waiting page, then the full page,
// or after a failure the page with the lists held before. The write handlers end here, directly or
// through afterWrite(), so new figures reach the cards this way.
void ManagerDealsScreen::_load()
{
    // Set before rebuild(), which chooses between the waiting page and the full page by this flag
    // and disables the refresh button while it is true.
    m_loading = true;
    rebuild();
    // Watches for the screen being destroyed while the reads run; after that no member may be
    // touched, which is why both the normal path and the handler test it first.
    QPointer<ManagerDealsScreen> guard(this);
    try {
        // Read into locals first. If the second or third read throws, the members still hold the
        // three lists of the former load, and deals, people and entries keep matching one another.
        QList<ManagerCounterparty> counterparties = m_state.database.getManagerCounterparties();
        QList<ManagerDeal> deals = m_state.database.getManagerDeals();
        QList<ManagerDealEntry> entries = m_state.database.getManagerDealEntries();
        if (!guard)
            return;
        m_counterparties = std::move(counterparties);
        m_deals = std::move(deals);
        m_entries = std::move(entries);
    } catch (const std::exception &failure) {
        if (!guard)
            return;
        // Cleared before rebuild(), or the waiting page would be drawn again and the refresh
        // button would stay disabled. The message comes after it, over the page with the former
        // lists.
        m_loading = false;
        rebuild();
        error(t(ZELTO_I18N("هەڵە لە بارکردنی حسابە تایبەتەکان"))
              + QStringLiteral(": ") + ZeltoServiceMessages::shown(failure));
        return;
    }
    m_loading = false;
    rebuild();
}

// Finds the counterparty a deal points to. Callers must handle an empty result: the card and the
// details sheet show "-" for the name, and the search then looks at the deal's own texts alone.
std::optional<ManagerCounterparty> ManagerDealsScreen::_person(qint64 counterpartyId) const
{
    for (const ManagerCounterparty &c : m_counterparties)
        if (c.id && *c.id == counterpartyId)
            return c;
    return std::nullopt;
}

// Words for the stored status keys, also used for the filter pills and the editor's status menu.
// The keys themselves are what is stored and compared, never these translated words.
QString ManagerDealsScreen::_statusText(const QString &status) const
{
    if (status == QLatin1String("closed"))
        return t(ZELTO_I18N("داخراو"));
    if (status == QLatin1String("on_hold"))
        return t(ZELTO_I18N("ڕاگیراو"));
    return t(ZELTO_I18N("چالاک [active 2]"));
}

// Applies the status filter and the search, then sorts what is left. It works on a copy, so
// m_deals keeps its loaded order and each sort starts from that order, not from the result of the
// previous one.
QList<ManagerDeal> ManagerDealsScreen::_visibleDeals() const
{
    // Trimmed, so a search of blanks filters nothing, and lowered once here to be compared with
    // lowered titles, descriptions and names.
    const QString query = m_search->text().trimmed().toLower();
    QList<ManagerDeal> kept;
    for (const ManagerDeal &d : m_deals) {
        if (m_statusFilter != QLatin1String("all") && d.status != m_statusFilter)
            continue;
        if (!query.isEmpty()) {
            const std::optional<ManagerCounterparty> person = _person(d.counterpartyId);
            // One hit in any field is enough. The phone is compared as stored, which suits digits;
            // a query of 750 finds a phone containing 750 anywhere, not just at its start.
            const bool hit = d.title.toLower().contains(query) || d.description.toLower().contains(query)
                || (person && (person->name.toLower().contains(query) || person->phone.contains(query)));
            if (!hit)
                continue;
        }
        kept << d;
    }
    // Taken once for the whole sort, so that the comparisons all read the same figures.
    const DealBook figures = book();
    // Sorts by a figure, largest first. The sort is stable: two deals with 500 due each stay in
    // the order they were loaded in, and the cards don't swap places between refills.
    const auto by = [&](auto key) {
        std::stable_sort(kept.begin(), kept.end(), [&](const ManagerDeal &a, const ManagerDeal &b) { return key(a) > key(b); });
    };
    if (m_sort == QLatin1String("earned_desc"))
        by([&](const ManagerDeal &d) { return figures.earned(d); });
    else if (m_sort == QLatin1String("received_desc"))
        by([&](const ManagerDeal &d) { return figures.received(d); });
    else if (m_sort == QLatin1String("name_asc"))
        std::stable_sort(kept.begin(), kept.end(), [](const ManagerDeal &a, const ManagerDeal &b) {
            // Compares lowered titles by character code, not by the rules of the language, and is
            // the one ascending order here.
            return a.title.toLower() < b.title.toLower();
        });
    else
        by([&](const ManagerDeal &d) { return figures.due(d); });
    return kept;
}

// Needs a full rebuild() and not just fillList(), because the pills take their selected look from
// m_statusFilter when they are built.
void ManagerDealsScreen::setStatusFilter(const QString &status)
{
    m_statusFilter = status;
    rebuild();
}

// Takes one of the keys that buildControlBar() stores as item data. _visibleDeals() treats any
// other key as due_desc.
void ManagerDealsScreen::setSort(const QString &sort)
{
    m_sort = sort;
    rebuild();
}

// Puts search, status and sort back to their starting values together, then rebuilds so that the
// pills and the sort menu show them too.
void ManagerDealsScreen::resetFilters()
{
    const QSignalBlocker block(m_search);
    m_search->clear();
    m_statusFilter = QStringLiteral("all");
    m_sort = QStringLiteral("due_desc");
    rebuild();
}

// The captions are translated when the widgets are built, so a language change is answered by
// building them again; this also turns the layout direction.
void ManagerDealsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// The deal columns and the side insets go by the page's width; the floating "New deal" button
// shows while the page is narrower than 760, at the bottom end corner.
int ManagerDealsScreen::pageColumns() const
{
    // The limits are inclusive: 1280 gives three columns, 1279 two, 820 two and 819 one.
    return width() >= 1280 ? 3 : width() >= 820 ? 2 : 1;
}

int ManagerDealsScreen::sideInset() const
{
    // The steps differ from those of pageColumns(): a page 1200 to 1279 wide already has the 28
    // inset with two columns, and one of 760 to 819 has the 20 inset with one. That is why
    // resizeEvent() compares both values.
    return width() >= 1200 ? 28 : width() >= 760 ? 20 : 14;
}

// Has to run after each change of size, caption or language, since the place depends on all three:
// resizeEvent() covers the first and rebuild() the others.
void ManagerDealsScreen::placeFloatingButton()
{
    m_floatingNewDeal->setVisible(width() < 760);
    m_floatingNewDeal->adjustSize();
    const QSize size = m_floatingNewDeal->sizeHint();
    // The end corner is on the left in a right-to-left language. With a page 400 wide and a button
    // 120 wide, x is 16 there and 264 in a left-to-right one.
    const int x = ZeltoI18n::isRtl(m_state.language()) ? 16 : width() - size.width() - 16;
    m_floatingNewDeal->setGeometry(x, height() - size.height() - 16, size.width(), size.height());
    // The button and the scroll area are siblings; raising it keeps it drawn above the scrolled
    // page and able to take clicks.
    m_floatingNewDeal->raise();
}

// Rebuilds only when a width limit has been crossed. Going from 900 to 1000 keeps two columns and
// the 20 inset, so only the button moves; going from 1190 to 1210 changes the inset to 28 and lays
// the page out again.
void ManagerDealsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (pageColumns() != m_builtColumns || sideInset() != m_builtSide)
        rebuild();
    placeFloatingButton();
}

// Builds the summary card: four money tiles, the collection bar and the two count badges. Its
// figures come from book() and not from _visibleDeals(), so they are not drawn from the filtered
// list.
QWidget *ManagerDealsScreen::buildHeader()
{
    const DealBook::Totals totals = book().totals();
    QFrame *header = card(kGold, QStringLiteral("dealsHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 14, 16, 14);
    auto *top = new QHBoxLayout;
    top->addWidget(iconBox(kTree, kGold, 44));
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(t(ZELTO_I18N("ناوەندی کۆنترۆڵی دارایی تایبەتی بەڕێوەبەر")),
                            1.2, true));
    titles->addWidget(label(t(ZELTO_I18N("ڕێککەوتن، بەهای کار، وەرگرتن، پارەدان، قەرزی ماوە و تۆماری وردبینی لە یەک شوێندا.")),
                            0.9, false, ink(kGrey)));
    top->addLayout(titles, 1);
    top->addWidget(label(QStringLiteral("PRIVATE"), 0.8, true, ink(kGold), false));
    column->addLayout(top);

    // The function maps the grid's own width to a column count: four tiles in a row from 1000, two
    // from 560, one below that.
    auto *tiles = new WidthGrid([](int w) { return w >= 1000 ? 4 : w >= 560 ? 2 : 1; }, 12);
    struct Tile {
        QString name, title;
        double value;
        QColor color;
        char16_t glyph;
    };
    const QList<Tile> list{
        {QStringLiteral("totalEarned"), t(ZELTO_I18N("کۆی بەهای بەدەستهاتوو")),
         totals.earned, kBlue, kInsights},
        {QStringLiteral("totalReceived"), t(ZELTO_I18N("کۆی وەرگیراو [total received]")),
         totals.received, kGreen, kReceivedGlyph},
        {QStringLiteral("totalDue"), t(ZELTO_I18N("ماوە [outstanding]")),
         totals.due, kOrange, kClock},
        {QStringLiteral("totalPaid"), t(ZELTO_I18N("دراو [paid out]")),
         totals.paid, kRed, kPaidGlyph},
    };
    QList<QWidget *> widgets;
    for (const Tile &tile : list) {
        QFrame *chip = darkMetric(tile.glyph, tile.title, moneyView(tile.value), tile.color);
        chip->setObjectName(tile.name);
        widgets << chip;
    }
    // Tile columns from the header's inner width.
    tiles->setObjectName(QStringLiteral("dealsHeaderTiles"));
    tiles->setCells(widgets);
    column->addWidget(tiles);

    // The badges stand beside the bar while the row is at least 700 wide.
    auto *collectionRow = new QWidget;
    collectionRow->setObjectName(QStringLiteral("dealsCollection"));
    auto *collection = new QBoxLayout(QBoxLayout::LeftToRight, collectionRow);
    collection->setObjectName(QStringLiteral("dealsCollectionRow"));
    collection->setContentsMargins(0, 0, 0, 0);
    // followWidth() is given the limit of 700 so that the row can change direction on its own,
    // without a rebuild() of the page.
    followWidth(collectionRow, collection, 700);
    auto *bar = new QVBoxLayout;
    auto *line = new QHBoxLayout;
    line->addWidget(label(t(ZELTO_I18N("ئاستی کۆکردنەوە")),
                          0.9, true),
                    1);
    Text *percent = label(percentText(totals.rate), 0.9, true, ink(kGreen), false);
    percent->setObjectName(QStringLiteral("pageCollection"));
    line->addWidget(percent);
    bar->addLayout(line);
    bar->addWidget(progressBar(totals.rate, kGreen));
    collection->addLayout(bar, 1);
    Text *active = label(QString::number(totals.active) + QLatin1Char(' ')
                             + t(ZELTO_I18N("چالاک [active 2]")),
                         0.9, true, {}, false);
    active->setObjectName(QStringLiteral("headerActive"));
    Text *people = label(QString::number(m_counterparties.size()) + QLatin1Char(' ')
                             + t(ZELTO_I18N("کەس")),
                         0.9, true, {}, false);
    people->setObjectName(QStringLiteral("headerPeople"));
    collection->addWidget(active);
    collection->addWidget(people);
    column->addWidget(collectionRow);
    return header;
}

// Builds the row with search, sort menu and the two create buttons, and below it the status pills.
// The selected states are read from m_sort and m_statusFilter, so those must be set before
// rebuild() runs.
QWidget *ManagerDealsScreen::buildControlBar()
{
    const DealBook::Totals totals = book().totals();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("dealsControlBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setObjectName(QStringLiteral("dealsControlRow"));
    // Set at each build because the field outlives the page and would otherwise keep the
    // placeholder of the former language. Adding it to the row also brings it back under the new
    // content after rebuild() has detached it.
    m_search->setPlaceholderText(t(ZELTO_I18N("گەڕان بە کەس، ژمارە یان کار")));
    row->addWidget(m_search, 1);
    QComboBox *sort = choiceBox(QStringLiteral("dealsSort"));
    sort->addItem(t(ZELTO_I18N("زۆرترین ماوە")), QStringLiteral("due_desc"));
    sort->addItem(t(ZELTO_I18N("زۆرترین بەدەستهاتوو")), QStringLiteral("earned_desc"));
    sort->addItem(t(ZELTO_I18N("زۆرترین وەرگیراو")), QStringLiteral("received_desc"));
    sort->addItem(t(ZELTO_I18N("ناو A-Z")), QStringLiteral("name_asc"));
    // findData() gives -1 for an unknown key; index 0 is due_desc, the same order _visibleDeals()
    // falls back to, so menu and list agree.
    sort->setCurrentIndex(std::max(0, sort->findData(m_sort)));
    // activated comes from the manager's choice only, so setting the index in code above doesn't
    // start another rebuild.
    connect(sort, &QComboBox::activated, this, [this, sort](int i) {
        // The key is copied out now and the call queued, because setSort() replaces the whole
        // control bar, this menu included; the menu's own signal has to be finished by then.
        if (i >= 0)
            QMetaObject::invokeMethod(this, [this, key = sort->itemData(i).toString()] { setSort(key); }, Qt::QueuedConnection);
    });
    row->addWidget(sort);
    QPushButton *person = button(t(ZELTO_I18N("کەسی نوێ")),
                                 kGold, false, kPersonAdd, QStringLiteral("newPersonButton"));
    QPushButton *newDeal = button(t(ZELTO_I18N("پڕۆژەی نوێ [new deal]")),
                                  kGold, true, kAddBusiness, QStringLiteral("newDealButton"));
    connect(person, &QPushButton::clicked, this, [this] { _addPerson(); });
    connect(newDeal, &QPushButton::clicked, this, [this] { _addDeal(); });
    row->addWidget(person);
    row->addWidget(newDeal);
    column->addLayout(row);
    // One row while the bar is at least 780 wide, the sort menu 210 wide; stacked below that,
    // the menu at full width.
    followWidth(bar, row, 780, [sort](bool beside) {
        // setFixedWidth() sets both the minimum and the maximum width, so both have to be lifted
        // again for the stacked layout, or the menu would stay 210 wide.
        if (beside)
            sort->setFixedWidth(210);
        else {
            sort->setMinimumWidth(0);
            sort->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    });

    auto *pills = new QHBoxLayout;
    // One status filter: the key that m_statusFilter is compared with, the caption, the number of
    // deals behind it and its colour.
    struct Pill {
        QString key, text;
        int count;
        QColor color;
    };
    const QList<Pill> list{
        {QStringLiteral("all"), t(ZELTO_I18N("هەموو")), totals.all, kGold},
        {QStringLiteral("active"), _statusText(QStringLiteral("active")), totals.active, kBlue},
        {QStringLiteral("on_hold"), _statusText(QStringLiteral("on_hold")), totals.onHold, kOrange},
        {QStringLiteral("closed"), _statusText(QStringLiteral("closed")), totals.closed, kGreen},
    };
    for (const Pill &p : list) {
        const bool selected = m_statusFilter == p.key;
        auto *pill = new QPushButton(p.text + QStringLiteral("  ") + QString::number(p.count));
        pill->setObjectName(QStringLiteral("pill_") + p.key);
        pill->setCheckable(true);
        // Clicking the pill that is already selected unchecks it for a moment; setStatusFilter()
        // rebuilds even for the same key, and the new pill is checked again.
        pill->setChecked(selected);
        pill->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 12px; color: %2; "
                                           "background: %3; font-weight: 600; }")
                                .arg(tinted(selected ? p.color : kGrey, 0.5).name(QColor::HexArgb),
                                     (selected ? ink(p.color) : ink(kGrey)).name(),
                                     selected ? tinted(p.color, 0.14).name(QColor::HexArgb) : QStringLiteral("transparent")));
        const QString key = p.key;
        connect(pill, &QPushButton::clicked, this, [this, key] {
            // Queued because the rebuild() inside setStatusFilter() replaces the pill whose click
            // is being handled here.
            QMetaObject::invokeMethod(this, [this, key] { setStatusFilter(key); }, Qt::QueuedConnection);
        });
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    column->addLayout(pills);
    return bar;
}

// Builds one deal's card from the loaded lists: name and person, status, collection bar, four
// small figures and a footer that tells whether money is still due. A tap opens _details().
QWidget *ManagerDealsScreen::buildCard(const ManagerDeal &d)
{
    const DealBook figures = book();
    const double due = figures.due(d);
    const double rate = figures.collectionRate(d);
    // The small margin keeps a rest left by floating-point sums from counting as debt: a due of
    // 0.00005 shows as fully collected, one of 0.01 as open. Border and footer both follow this
    // flag.
    const bool open = due > 0.0001;
    auto *tile = new TapCard;
    tile->setObjectName(QStringLiteral("dealCard"));
    // Lets the widget be traced back to its deal; 0 stands for a deal without an id.
    tile->setProperty("dealId", d.id.value_or(0));
    tile->setCursor(Qt::PointingHandCursor);
    // The rule names the card itself, so the frames inside it don't take over its border and
    // background.
    tile->setStyleSheet(QStringLiteral("QFrame#dealCard { border: 1px solid %1; border-radius: 16px; background: %2; }")
                            .arg((open ? tinted(kOrange, 0.55) : tinted(kGrey, 0.35)).name(QColor::HexArgb),
                                 ZeltoColors::surface().name()));
    auto *column = new QVBoxLayout(tile);
    auto *top = new QHBoxLayout;
    top->addWidget(iconBox(kHandshake, kGold, 42));
    auto *names = new QVBoxLayout;
    Text *title = label(d.title, 1.0, true);
    title->setObjectName(QStringLiteral("dealTitle"));
    names->addWidget(title);
    const std::optional<ManagerCounterparty> person = _person(d.counterpartyId);
    // A deal whose counterparty isn't in the loaded list is still shown, with a dash in place of
    // the name.
    QString personLine = person ? person->name : QStringLiteral("-");
    if (person && !person->phone.trimmed().isEmpty())
        personLine += QStringLiteral(" • ") + person->phone;
    Text *who = label(personLine, 0.85, false, ink(kGrey), false);
    who->setObjectName(QStringLiteral("dealPerson"));
    who->setElided(true);
    names->addWidget(who);
    top->addLayout(names, 1);
    Text *status = label(QStringLiteral("● ") + _statusText(d.status), 0.8, true, ink(statusColor(d.status)), false);
    status->setObjectName(QStringLiteral("dealStatus"));
    top->addWidget(status);
    column->addLayout(top);
    if (!d.description.trimmed().isEmpty())
        column->addWidget(label(d.description, 0.85, false, ink(kGrey)));
    auto *collection = new QHBoxLayout;
    collection->addWidget(label(t(ZELTO_I18N("کۆکردنەوە [collection]")), 0.85), 1);
    Text *percent = label(percentText(rate), 0.85, true, {}, false);
    percent->setObjectName(QStringLiteral("dealPercent"));
    collection->addWidget(percent);
    column->addLayout(collection);
    // Green from 0.999 and not from exactly 1, so that a rate such as 0.9995, short only through
    // rounding, looks complete.
    column->addWidget(progressBar(rate, rate >= 0.999 ? kGreen : kGold));
    // Two in a row while the card's inner width is at least 420, else one.
    auto *minis = new WidthGrid([](int w) { return w >= 420 ? 2 : 1; }, 7);
    minis->setObjectName(QStringLiteral("dealMinis"));
    const auto mini = [this](const QString &name, const QString &labelText, double value, const QColor &color) {
        QFrame *box = card(color, name, 0.08);
        auto *c = new QVBoxLayout(box);
        c->setContentsMargins(8, 6, 8, 6);
        c->addWidget(label(labelText, 0.8, false, ink(kGrey), false));
        Text *v = label(moneyView(value), 0.9, true, ink(color));
        v->setObjectName(QStringLiteral("miniValue"));
        c->addWidget(v);
        return static_cast<QWidget *>(box);
    };
    minis->setCells({mini(QStringLiteral("miniEarned"), t(ZELTO_I18N("بەدەستهاتوو")), figures.earned(d), kBlue),
                     mini(QStringLiteral("miniReceived"), t(ZELTO_I18N("وەرگیراو [received]")), figures.received(d), kGreen),
                     mini(QStringLiteral("miniDue"), t(ZELTO_I18N("ماوە [due 2]")), due, kOrange),
                     mini(QStringLiteral("miniPaid"), t(ZELTO_I18N("دراو [paid out]")), figures.paid(d), kRed)});
    column->addWidget(minis);
    Text *footer = label(open ? t(ZELTO_I18N("قەرزی ماوە هەیە"))
                              : t(ZELTO_I18N("کۆکردنەوە تەواوە")),
                         0.85, true, ink(open ? kOrange : kGreen));
    footer->setObjectName(QStringLiteral("dealFooter"));
    column->addWidget(footer);
    // Copied for the handler, because the parameter refers to an element of fillList()'s local
    // list, which is gone by the time the card is tapped.
    const ManagerDeal copy = d;
    connect(tile, &TapCard::tapped, this, [this, copy] {
        // Queued: an action started from the details can load again and replace the cards, this
        // one included, which must not happen inside its own signal.
        QMetaObject::invokeMethod(this, [this, copy] { _details(copy); }, Qt::QueuedConnection);
    });
    return tile;
}

// Replaces the whole content of the scroll area from the members as they are now. The order of the
// first steps matters: rescue the search field, forget the old list layout, and only then take the
// old content out.
void ManagerDealsScreen::rebuild()
{
    // Read while the old content is still in place, since the position belongs to it. Only the
    // full page uses it; the waiting page returns earlier.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The field sits in the old content and is its child; without detaching it first it would
    // share that widget's fate.
    m_search->setParent(nullptr);
    // m_list points into the content about to be taken out. While it is null, fillList() returns
    // at once, so a change of the search text can't reach the old layout or the waiting page.
    m_list = nullptr;
    retireWidget(m_scroll->takeWidget());
    // Remember what this layout was made for: resizeEvent() compares the two values with the
    // current width, and fillList() takes its column count from the first.
    m_builtColumns = pageColumns();
    m_builtSide = sideInset();
    m_floatingNewDeal->setText(t(ZELTO_I18N("پڕۆژەی نوێ [new deal]")));
    placeFloatingButton();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dealsContent"));
    // Set on the content, and thereby inherited by the widgets inside it, from the language in the
    // state.
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    const int side = m_builtSide;
    // Clear of the home shell's bottom bar.
    column->setContentsMargins(side, 16, side, 110);
    column->setSpacing(12);

    auto *bar = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    Text *title = label(t(ZELTO_I18N("دەفتەری پڕۆژە تایبەتەکان")),
                        1.3, true);
    title->setObjectName(QStringLiteral("dealsTitle"));
    titles->addWidget(title);
    titles->addWidget(label(t(ZELTO_I18N("Manager-only financial workspace")), 0.85, false, ink(kGrey)));
    bar->addLayout(titles, 1);
    Text *count = label(QString::number(m_deals.size()) + QLatin1Char(' ')
                            + t(ZELTO_I18N("پڕۆژە [deals]")),
                        0.9, true, ink(kGold), false);
    count->setObjectName(QStringLiteral("dealsCount"));
    bar->addWidget(count);
    m_refresh = iconButton(kSync, kGold, t(ZELTO_I18N("نوێکردنەوە")),
                           QStringLiteral("dealsRefresh"));
    // No second load can be started from here while one is running.
    m_refresh->setEnabled(!m_loading);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, [this] { _load(); }, Qt::QueuedConnection);
    });
    bar->addWidget(m_refresh);
    column->addLayout(bar);

    // The waiting page has no header, control bar or list: m_list stays null and the search field
    // stays without a parent until the next rebuild() puts it back in the control bar.
    if (m_loading) {
        Text *wait = label(t(ZELTO_I18N("بارکردن...")),
                           1.0, true, ink(kGold));
        wait->setObjectName(QStringLiteral("dealsLoading"));
        wait->setAlignment(Qt::AlignCenter);
        column->addWidget(wait);
        column->addStretch(1);
        m_scroll->setWidget(content);
        return;
    }
    column->addWidget(buildHeader());
    column->addWidget(buildControlBar());
    m_list = new QVBoxLayout;
    m_list->setSpacing(10);
    column->addLayout(m_list);
    column->addStretch(1);
    m_scroll->setWidget(content);
    fillList();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

// Refills only the part below the control bar: the counter line and then the cards or the empty
// notice. rebuild() calls it as its last building step, and each change of the search text calls
// it by itself.
void ManagerDealsScreen::fillList()
{
    if (!m_list)
        return;
    clearLayout(m_list);
    const QList<ManagerDeal> visible = _visibleDeals();
    auto *counter = new QHBoxLayout;
    // Shown against all: with 12 deals of which 3 pass the filters, the line gets 3 and 12.
    const QString subtitle = t(ZELTO_I18N("%1 لە %2 پڕۆژە پیشان دەدرێت")).arg(visible.size()).arg(m_deals.size());
    QWidget *caption = sectionCaption(kFolder, t(ZELTO_I18N("پڕۆژە و حسابەکان")),
                                      subtitle);
    caption->setObjectName(QStringLiteral("dealsCounter"));
    caption->setProperty("subtitle", subtitle);
    counter->addWidget(caption, 1);
    // The reset button appears for a status filter or a search that isn't blank. A changed sort
    // order alone doesn't bring it up, as it hides no deal.
    if (m_statusFilter != QLatin1String("all") || !m_search->text().trimmed().isEmpty()) {
        QPushButton *reset = button(t(ZELTO_I18N("سڕینەوەی فلتەرەکان")),
                                    kGold, false, kRestart, QStringLiteral("resetFilters"));
        connect(reset, &QPushButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { resetFilters(); }, Qt::QueuedConnection);
        });
        counter->addWidget(reset);
    }
    auto *counterBox = new QWidget;
    counterBox->setLayout(counter);
    m_list->addWidget(counterBox);

    if (visible.isEmpty()) {
        // Tells an empty book from filters that match nothing. Only the first case offers to
        // create a deal; in the second, the reset button above is the way out.
        const bool none = m_deals.isEmpty();
        auto *empty = new EmptyState(icons::glyph::searchOff,
                                     t(ZELTO_I18N("هیچ پڕۆژەیەک بەو گەڕان و filter ـە نەدۆزرایەوە.")),
                                     {},
                                     none ? t(ZELTO_I18N("دروستکردنی یەکەم پڕۆژە"))
                                          : QString(),
                                     none ? std::function<void()>([this] { _addDeal(); }) : std::function<void()>());
        empty->setObjectName(QStringLiteral("dealsEmpty"));
        m_list->addWidget(empty);
        return;
    }
    auto *gridBox = new QWidget;
    auto *grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    // The column count is the one fixed by the last rebuild(), so the cards agree with the side
    // inset that was set along with it.
    grid->setSpacing(m_builtColumns == 1 ? 9 : 10);
    QList<QWidget *> cards;
    for (const ManagerDeal &d : visible)
        cards << buildCard(d);
    fillGrid(grid, cards, m_builtColumns);
    m_list->addWidget(gridBox);
}

// Asks for the reason that edits and deletions hand to the database. An empty result means that
// the manager backed out, and the callers then stop before writing.
std::optional<QString> ManagerDealsScreen::reason(const QString &title)
{
    return reasonDialog(this, m_state, title);
}

// For changes to entries and the deletion of a deal: the shared state, which the wallet choices
// are read from, is reloaded before the screen's own lists.
void ManagerDealsScreen::afterWrite()
{
    m_state.reload();
    _load();
}

// ---- Details sheet and status ----

namespace {

// Shows one deal with its figures, its entries and the actions on it. It performs no action
// itself: a button puts the follow-up into next and accepts, and _details() runs it once the sheet
// has closed. The content is fixed when the sheet opens, so after an action the deal has to be
// opened again to see the change.
class DealDetailsSheet : public ManagerSheet
{
public:
    DealDetailsSheet(ManagerDealsScreen *page, AppState &state, const ManagerDeal &deal)
        : ManagerSheet(page, QStringLiteral("dealDetailsSheet"))
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        const DealBook figures = page->book();
        const std::optional<ManagerCounterparty> person = page->_person(deal.counterpartyId);
        QFrame *header = card(kGold, QStringLiteral("detailsHeader"));
        auto *headerColumn = new QVBoxLayout(header);
        auto *top = new QHBoxLayout;
        top->addWidget(iconBox(kHandshake, kGold, 42));
        auto *names = new QVBoxLayout;
        names->addWidget(label(deal.title, 1.15, true));
        QString who = person ? person->name : QStringLiteral("-");
        if (person && !person->phone.trimmed().isEmpty())
            who += QStringLiteral(" • ") + person->phone;
        Text *whoText = label(who, 0.85, false, ink(kGrey));
        whoText->setObjectName(QStringLiteral("detailsPerson"));
        names->addWidget(whoText);
        top->addLayout(names, 1);
        top->addWidget(label(QStringLiteral("● ") + page->_statusText(deal.status), 0.8, true, ink(statusColor(deal.status)), false));
        headerColumn->addLayout(top);
        if (!deal.description.trimmed().isEmpty())
            headerColumn->addWidget(label(deal.description, 0.9));
        const double rate = figures.collectionRate(deal);
        auto *progressLine = new QHBoxLayout;
        progressLine->addWidget(label(t(ZELTO_I18N("ڕەوتی کۆکردنەوە")), 0.9), 1);
        Text *percent = label(percentText(rate), 0.9, true, {}, false);
        percent->setObjectName(QStringLiteral("detailsPercent"));
        progressLine->addWidget(percent);
        headerColumn->addLayout(progressLine);
        QWidget *bar = progressBar(rate, rate >= 0.999 ? kGreen : kGold);
        bar->setObjectName(QStringLiteral("detailsProgress"));
        headerColumn->addWidget(bar);
        // Received over earned, the two amounts behind the bar above.
        headerColumn->addWidget(label(money(state, figures.received(deal)) + QStringLiteral(" / ") + money(state, figures.earned(deal)), 0.85, false, ink(kGrey)));
        body()->addWidget(header);

        // One tile per row below 480 of width, two from 480, four from 760.
        auto *metrics = new WidthGrid([](int w) { return w >= 760 ? 4 : w >= 480 ? 2 : 1; }, 8);
        metrics->setObjectName(QStringLiteral("detailsMetrics"));
        const auto metric = [&](const QString &name, const QString &text, double value, const QColor &color) {
            QFrame *box = card(color, name, 0.08);
            auto *c = new QVBoxLayout(box);
            c->addWidget(label(text, 0.8, false, ink(kGrey), false));
            Text *v = label(money(state, value), 0.95, true, ink(color));
            v->setObjectName(QStringLiteral("metricValue"));
            c->addWidget(v);
            return static_cast<QWidget *>(box);
        };
        metrics->setCells({metric(QStringLiteral("metricEarned"), t(ZELTO_I18N("بەهای بەدەستهاتوو")), figures.earned(deal), kBlue),
                           metric(QStringLiteral("metricReceived"), t(ZELTO_I18N("وەرگیراو [received]")), figures.received(deal), kGreen),
                           metric(QStringLiteral("metricDue"), t(ZELTO_I18N("ماوە [outstanding]")), figures.due(deal), kOrange),
                           metric(QStringLiteral("metricPaid"), t(ZELTO_I18N("دراو [paid out]")), figures.paid(deal), kRed)});
        body()->addWidget(metrics);

        body()->addWidget(sectionCaption(icons::glyph::dashboard,
                                         t(ZELTO_I18N("کردارە خێراکان")),
                                         t(ZELTO_I18N("هەر جووڵەیەک بە ژمارەی سەرچاوە و تۆماری وردبینی تۆمار دەکرێت."))));
        auto *actions = new QGridLayout;
        // Makes a button that leaves its work behind for later. The page pointer and a copy of the
        // deal travel in run, so the follow-up doesn't depend on the sheet still existing.
        const auto action = [&](const QString &name, const QString &text, const QColor &color, bool primary, char16_t glyph,
                                std::function<void()> run) {
            QPushButton *push = button(text, color, primary, glyph, name);
            connect(push, &QPushButton::clicked, this, [this, run] {
                next = run;
                accept();
            });
            return static_cast<QWidget *>(push);
        };
        // Five actions over three columns: three in the first row, two in the second.
        fillGrid(actions,
                 {action(QStringLiteral("actionReceive"), t(ZELTO_I18N("وەرگرتن [receive]")), kGreen, true, kReceivedGlyph,
                         [page, deal] { page->_post(deal, QStringLiteral("received")); }),
                  action(QStringLiteral("actionPay"), t(ZELTO_I18N("پارەدان [pay]")), kRed, false, kPaidGlyph,
                         [page, deal] { page->_post(deal, QStringLiteral("paid")); }),
                  action(QStringLiteral("actionWork"), t(ZELTO_I18N("زیادکردنی کار [add work]")), kBlue, false, kEngineer,
                         [page, deal] { page->_post(deal, QStringLiteral("work")); }),
                  action(QStringLiteral("actionEdit"), t(ZELTO_I18N("دەستکاری")), kGold, false, kEdit,
                         [page, deal] { page->_editDeal(deal); }),
                  action(QStringLiteral("actionDelete"), t(ZELTO_I18N("سڕینەوە")), kRed, false, kDelete,
                         [page, deal] { page->_deleteDeal(deal); })},
                 3);
        body()->addLayout(actions);

        // The entries come from the same figures as the totals above, so the list and the amounts
        // describe the same load.
        const QList<ManagerDealEntry> entries = figures.forDeal(deal.id);
        body()->addWidget(sectionCaption(kFolder, t(ZELTO_I18N("دەفتەری حساب")),
                                         t(ZELTO_I18N("%1 تۆمار لەم پڕۆژەیەدا")).arg(entries.size())));
        // There is no return here: the loop below simply has nothing to do, and the status buttons
        // still follow.
        if (entries.isEmpty()) {
            auto *empty = new EmptyState(kFolder, t(ZELTO_I18N("هێشتا هیچ تۆمارێک نییە.")));
            empty->setObjectName(QStringLiteral("entriesEmpty"));
            body()->addWidget(empty);
        }
        for (const ManagerDealEntry &entry : entries) {
            const EntryLook look = entryLook(entry.type);
            // Has to fall back to work for other types, as entryLook() does, or the label would
            // not fit the tile's colour and glyph.
            const QString typeLabel = entry.type == QLatin1String("received")
                ? t(ZELTO_I18N("وەرگیراو [received 2]"))
                : entry.type == QLatin1String("paid") ? t(ZELTO_I18N("دراو [paid entry]"))
                                                      : t(ZELTO_I18N("کار [work]"));
            QFrame *tile = card(look.color, QStringLiteral("entryTile"), 0.04);
            auto *row = new QHBoxLayout(tile);
            row->addWidget(iconBox(look.glyph, look.color, 36));
            auto *texts = new QVBoxLayout;
            Text *title = label((entry.title.isEmpty() ? typeLabel : entry.title) + QStringLiteral("  ·  ") + typeLabel, 0.95, true, {}, false);
            title->setObjectName(QStringLiteral("entryTitle"));
            title->setElided(true);
            texts->addWidget(title);
            if (!entry.note.isEmpty())
                texts->addWidget(label(entry.note, 0.85));
            texts->addWidget(label(format::dateText(entry.date) + QStringLiteral(" • ") + entry.reference, 0.8, false, ink(kGrey), false));
            row->addLayout(texts, 1);
            auto *end = new QVBoxLayout;
            // The amount is held in base money, and money() is the view used for the other figures
            // on this sheet.
            Text *amount = label(money(state, entry.amount), 0.95, true, ink(look.color), false);
            amount->setObjectName(QStringLiteral("entryAmount"));
            end->addWidget(amount);
            // The same amount in the currency it was posted in, using the rate stored with the
            // entry rather than today's, so the line doesn't move with the market.
            end->addWidget(label(format::historicalCurrencyMoney(entry.currency, state.language(), entry.amount, entry.exchangeRate),
                                 0.8, false, ink(kGrey), false));
            auto *buttons = new QHBoxLayout;
            QToolButton *edit = iconButton(kEdit, kGold, t(ZELTO_I18N("دەستکاری")),
                                           QStringLiteral("entryEdit"));
            QToolButton *remove = iconButton(kDelete, kRed, t(ZELTO_I18N("سڕینەوە")),
                                             QStringLiteral("entryDelete"));
            connect(edit, &QToolButton::clicked, this, [this, page, entry] {
                // The entry is copied into the follow-up, since the list it came from lives only
                // as long as this constructor.
                next = [page, entry] { page->_editEntry(entry); };
                accept();
            });
            connect(remove, &QToolButton::clicked, this, [this, page, entry] {
                next = [page, entry] { page->_deleteEntry(entry); };
                accept();
            });
            buttons->addWidget(edit);
            buttons->addWidget(remove);
            end->addLayout(buttons);
            row->addLayout(end);
            body()->addWidget(tile);
        }

        body()->addWidget(sectionCaption(kTaskDone, t(ZELTO_I18N("کۆنترۆڵی دۆخ")),
                                         t(ZELTO_I18N("ڕاگرتن، چالاککردنەوە یان داخستنی فەرمی ئەم پڕۆژەیە."))));
        auto *statuses = new QHBoxLayout;
        struct StatusButton {
            QString status, text;
            QColor color;
            char16_t glyph;
        };
        // These keys are the stored status values; the object names and the call to
        // _setDealStatus() are made from them.
        for (const StatusButton &s : {StatusButton{QStringLiteral("active"), t(ZELTO_I18N("چالاک [active 2]")), kBlue, kPlay},
                                      StatusButton{QStringLiteral("on_hold"), t(ZELTO_I18N("ڕاگیراو")), kOrange, kPause},
                                      StatusButton{QStringLiteral("closed"), t(ZELTO_I18N("داخستن")), kGreen, kTaskDone}}) {
            const bool selected = deal.status == s.status;
            QPushButton *push = button(s.text, s.color, false, selected ? icons::glyph::checkCircle : s.glyph,
                                       QStringLiteral("status_") + s.status);
            // The current status gets a check mark and can't be pressed, so a status change
            // without any change is never written.
            push->setEnabled(!selected);
            const QString status = s.status;
            connect(push, &QPushButton::clicked, this, [this, page, deal, status] {
                next = [page, deal, status] { page->_setDealStatus(deal, status); };
                accept();
            });
            statuses->addWidget(push);
        }
        body()->addLayout(statuses);
    }

    // What to do once the sheet is closed. It stays empty when the manager just dismisses the
    // sheet.
    std::function<void()> next;
};

} // namespace

// Takes the deal as the card held it and runs the chosen follow-up only after exec() has returned.
// The next sheet thus opens in place of this one and not on top of it.
void ManagerDealsScreen::_details(const ManagerDeal &d)
{
    DealDetailsSheet sheet(this, m_state, d);
    if (sheet.exec() == QDialog::Accepted && sheet.next)
        sheet.next();
}

// Writes at once, with neither a reason nor a confirmation, unlike the edits and deletions below;
// another press in the details sheet sets the former status again.
void ManagerDealsScreen::_setDealStatus(const ManagerDeal &d, const QString &status)
{
    // A deal without an id has no stored row to change; the other methods that write to an
    // existing deal or entry make the same test before using the id.
    if (!d.id)
        return;
    // The screen may be destroyed before the follow-up runs; the pointer then reads as null and
    // _load() is skipped.
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.updateManagerDealStatus(*d.id, status);
                 return QString();
             },
             [&] {
                 if (guard)
                     _load();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// ---- Posting ----

namespace {

// Collects one new entry of a fixed type. Received and paid need a wallet, while work moves no
// cash and has none. The sheet checks nothing itself: _post() reads its fields after it is
// accepted.
class PostEntrySheet : public ManagerSheet
{
public:
    PostEntrySheet(ManagerDealsScreen *page, AppState &state, const ManagerDeal &deal, const QString &type,
                   const QList<ManagerWalletAccount> &wallets)
        : ManagerSheet(page, QStringLiteral("postEntrySheet")), m_state(state)
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        const QStringList currencies = format::commercialCurrenciesForLanguage(state.language());
        const QString dealCurrency = format::normalizeCurrency(deal.currency);
        // Starts with the deal's own currency if the current language offers it, otherwise with
        // the usual starting currency, so the chooser begins on a code that it can show.
        currency = currencies.contains(dealCurrency) ? dealCurrency : starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
        const bool cash = type != QLatin1String("work");
        if (cash && !wallets.isEmpty())
            walletId = *wallets.first().id;
        const EntryLook look = entryLook(type);
        const QString subtitle = type == QLatin1String("received")
            ? t(ZELTO_I18N("پارە وەربگرە و قەرزی ماوە کەم بکەرەوە"))
            : type == QLatin1String("paid")
            ? t(ZELTO_I18N("پارەدان لە صندوقێکی تایبەتی بەڕێوەبەر"))
            : t(ZELTO_I18N("زیادکردنی بەهای کاری تەواوبوو بەبێ جووڵەی پارە"));
        addTitle(look.glyph, look.color, deal.title, subtitle);
        // Earned, received and due are repeated here so that the manager can judge the amount
        // without going back to the details.
        const DealBook figures = page->book();
        auto *strip = new QHBoxLayout;
        const auto stripValue = [&](const QString &text, double value, const QColor &color) {
            auto *c = new QVBoxLayout;
            c->addWidget(label(text, 0.8, false, ink(kGrey), false));
            c->addWidget(label(money(state, value), 0.9, true, ink(color)));
            strip->addLayout(c, 1);
        };
        stripValue(t(ZELTO_I18N("بەدەستهاتوو")), figures.earned(deal), kBlue);
        stripValue(t(ZELTO_I18N("وەرگیراو [received]")), figures.received(deal), kGreen);
        stripValue(t(ZELTO_I18N("ماوە [due 2]")), figures.due(deal), kOrange);
        body()->addLayout(strip);
        auto *suffix = new QLabel(format::currencyCompactLabel(currency));
        suffix->setObjectName(QStringLiteral("postCurrencyLabel"));
        body()->addWidget(currencyChooser(state, currencies, currency, [this, suffix](const QString &code) {
            // Only the label changes. A typed 100 stays 100 and is then read as 100 of the new
            // currency, whereas EntryEditSheet refills its field.
            currency = code;
            suffix->setText(format::currencyCompactLabel(code));
        }));
        body()->addWidget(label(format::localizedLiveExchangeRate(state.language(), state.tomanPerUsd, state.usdRate), 0.85, false, ink(kGrey)));
        amount = addField(QStringLiteral("postAmount"), t(ZELTO_I18N("بڕ")));
        body()->addWidget(suffix);
        const QString defaultTitle = type == QLatin1String("received")
            ? t(ZELTO_I18N("پارەی وەرگیراو [payment received]"))
            : type == QLatin1String("paid") ? t(ZELTO_I18N("پارەی دراو [payment made]"))
                                            : t(ZELTO_I18N("بەهای کاری ئەنجامدراو"));
        title = addField(QStringLiteral("postTitle"), t(ZELTO_I18N("ناونیشانی تۆمار")),
                         defaultTitle);
        // For work there is no wallet menu, and walletId stays empty.
        if (cash) {
            body()->addWidget(label(t(ZELTO_I18N("صندوقی بەڕێوەبەر [manager wallet]")), 0.9, true));
            QComboBox *box = choiceBox(QStringLiteral("postWallet"));
            for (const ManagerWalletAccount &w : wallets)
                box->addItem(ZeltoStoredWords::text(w.name), *w.id);
            // The index is set by wallet id, so menu and walletId start on the same wallet.
            box->setCurrentIndex(box->findData(walletId ? QVariant(*walletId) : QVariant()));
            connect(box, &QComboBox::activated, this, [this, box](int i) {
                if (i >= 0)
                    walletId = box->itemData(i).toLongLong();
            });
            body()->addWidget(box);
        }
        note = addNote(QStringLiteral("postNote"), t(ZELTO_I18N("تێبینی / بەڵگە / Reference")));
        addConfirm(QStringLiteral("postConfirm"), t(ZELTO_I18N("تۆمارکردنی مامەڵە")),
                   look.color, 0xe161);
        amount->setFocus();
    }

    AppState &m_state;
    QString currency;
    // Empty for work; for cash, the id chosen in the menu.
    std::optional<qint64> walletId;
    QLineEdit *amount = nullptr;
    QLineEdit *title = nullptr;
    QPlainTextEdit *note = nullptr;
};

// The wallets that can be written to. The menus read the id without testing it and rely on this
// filter.
QList<ManagerWalletAccount> walletChoices(const AppState &state)
{
    QList<ManagerWalletAccount> wallets;
    for (const ManagerWalletAccount &w : state.managerWallets)
        if (w.id)
            wallets << w;
    return wallets;
}

// Today's rate from the state, as base money per unit of the currency. Callers refuse a rate that
// isn't above zero, since multiplying by it would store a worthless amount.
double rateOf(const AppState &state, const QString &currency)
{
    return format::baseRateForCurrency(currency, state.tomanPerUsd, state.usdRate);
}

} // namespace

// Adds a received, paid or work entry to the deal. It stops early when cash has no wallet to go
// to, collects the input, converts it and writes amount and rate together.
void ManagerDealsScreen::_post(const ManagerDeal &d, const QString &type)
{
    const bool cash = type != QLatin1String("work");
    const QList<ManagerWalletAccount> wallets = walletChoices(m_state);
    // Checked before the sheet opens, so that the manager doesn't fill it in for nothing. Work
    // entries pass even without a wallet.
    if (cash && wallets.isEmpty()) {
        error(t(ZELTO_I18N("پێش وەرگرتن یان پارەدان، لانیکەم یەک صندوقی بەڕێوەبەر دروست بکە.")));
        return;
    }
    PostEntrySheet sheet(this, m_state, d, type, wallets);
    const bool yes = sheet.exec() == QDialog::Accepted;
    // Text that can't be read counts as 0, and the next test then ends the method without writing
    // or showing a message.
    const double amount = parseAmount(sheet.amount->text(), 0);
    if (!yes || !(amount > 0) || !d.id)
        return;
    const double rate = rateOf(m_state, sheet.currency);
    // Written as a negated comparison so that a rate that is not a number is refused as well as
    // zero and below.
    if (!(rate > 0)) {
        error(t(ZELTO_I18N("نرخی ئەم دراوە دیاری نییە؛ بەشی نرخی دراو نوێ بکەرەوە.")));
        return;
    }
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 // The amount goes in as base money with the rate that produced it: 50 typed at a
                 // rate of 1500 is passed as 75000 with 1500, from which the original 50 can be
                 // worked out later.
                 m_state.database.addManagerDealEntry(*d.id, type, amount * rate, cash ? sheet.walletId : std::nullopt,
                                                      sheet.title->text().trimmed(), sheet.note->toPlainText().trimmed(),
                                                      sheet.currency, rate);
                 return QString();
             },
             [&] {
                 m_state.reload();
                 if (guard)
                     _load();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// ---- Entry correction and deletion; deal deletion ----

namespace {

// Corrects an entry's type, currency, amount, wallet and texts. It works on a copy of the entry
// and keeps that for base(), which has to know whether the amount was really changed.
class EntryEditSheet : public ManagerSheet
{
public:
    EntryEditSheet(QWidget *page, AppState &state, const ManagerDealEntry &entry)
        : ManagerSheet(page, QStringLiteral("entryEditSheet")), m_state(state), m_entry(entry)
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        // Type, wallet and currency take the entry's values before any widget is made, because the
        // widgets below are set up from them.
        wallets = walletChoices(state);
        type = entry.type;
        walletId = entry.managerWalletId;
        const QStringList currencies = format::commercialCurrenciesForLanguage(state.language());
        const QString stored = format::normalizeCurrency(entry.currency);
        // If the entry's currency isn't offered in this language, another one is preselected. The
        // amount field then shows the stored amount converted to that one, and not the number once
        // typed.
        currency = currencies.contains(stored) ? stored : starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
        addTitle(kEdit, kGold, t(ZELTO_I18N("دەستکاری هاتوو / دەرچوو")),
                 t(ZELTO_I18N("جۆر، دراو، بڕ، صندوق، ناونیشان و تێبینی دەستکاری بکە؛ mirror ـی صندوق بە نرخی ئێستای دراو نوێ دەکرێتەوە.")));
        // Made before the type buttons, whose handler reaches both through syncWallet(); they get
        // their place in the sheet further down.
        walletBox = choiceBox(QStringLiteral("editWallet"));
        walletLabel = label(t(ZELTO_I18N("صندوقی بەڕێوەبەر [manager wallet]")), 0.9, true);
        body()->addWidget(segments({{QStringLiteral("received"), t(ZELTO_I18N("وەرگرتن [receive]"))},
                                    {QStringLiteral("paid"), t(ZELTO_I18N("پارەدان [pay]"))},
                                    {QStringLiteral("work"), t(ZELTO_I18N("کار [work]"))}},
                                   type, QStringLiteral("editType_"), [this](const QString &v) {
                                       // Going to work drops the wallet. Coming back to received
                                       // or paid picks the first wallet and not the earlier one:
                                       // an entry in the second wallet, switched to work and back,
                                       // ends up on the first unless it is chosen again.
                                       type = v;
                                       if (v == QLatin1String("work"))
                                           walletId.reset();
                                       else if (!walletId && !wallets.isEmpty())
                                           walletId = *wallets.first().id;
                                       syncWallet();
                                   }));
        auto *suffix = new QLabel(format::currencyCompactLabel(currency));
        suffix->setObjectName(QStringLiteral("editCurrencyLabel"));
        body()->addWidget(currencyChooser(state, currencies, currency, [this, suffix](const QString &code) {
            // Choosing the current currency again must not touch the field, or a typed amount
            // would be lost. A real change refills it with the stored amount in the new currency
            // and drops what was typed.
            if (code == currency)
                return;
            currency = code;
            suffix->setText(format::currencyCompactLabel(code));
            amount->setText(initialText(code));
        }));
        body()->addWidget(label(format::localizedCurrencyPairLabel(state.language()) + QStringLiteral("  •  ")
                                    + format::localizedLiveExchangeRate(state.language(), state.tomanPerUsd, state.usdRate),
                                0.85, false, ink(kGrey)));
        amount = addField(QStringLiteral("editAmount"), t(ZELTO_I18N("بڕ")), initialText(currency));
        body()->addWidget(suffix);
        body()->addWidget(walletLabel);
        for (const ManagerWalletAccount &w : wallets)
            walletBox->addItem(ZeltoStoredWords::text(w.name), *w.id);
        connect(walletBox, &QComboBox::activated, this, [this](int i) {
            if (i >= 0)
                walletId = walletBox->itemData(i).toLongLong();
        });
        body()->addWidget(walletBox);
        title = addField(QStringLiteral("editTitle"), t(ZELTO_I18N("ناونیشان [title]")), entry.title);
        note = addNote(QStringLiteral("editNote"), t(ZELTO_I18N("تێبینی")), entry.note);
        addConfirm(QStringLiteral("editSave"), t(ZELTO_I18N("پاشەکەوت")), kGold, 0xe161);
        syncWallet();
    }

    // The stored amount at today's rate, formatted just as the field is filled. base() compares
    // against this very text, so both have to use the same formatting.
    QString initialText(const QString &code) const
    {
        return format::money(format::fromBaseForCurrency(code, m_entry.amount, m_state.tomanPerUsd, m_state.usdRate));
    }

    // The stored amount and rate while the amount still reads as the stored amount; otherwise the
    // typed amount at today's rate.
    BaseAmount base() const
    {
        const double rate = rateOf(m_state, currency);
        // Converting back the shown text would shift the money by its rounding. If 100000 at a
        // rate of 1500 shows as 66.67, multiplying gives 100005; returning the stored amount keeps
        // 100000.
        if (amount->text().trimmed() == initialText(currency)) {
            const bool sameCurrency = currency == format::normalizeCurrency(m_entry.currency);
            // The stored rate is kept only for the entry's own currency and when it is above zero.
            // With another currency and an untouched amount, the money stays the same and today's
            // rate of the new currency goes with it.
            return {m_entry.amount, sameCurrency && m_entry.exchangeRate > 0 ? m_entry.exchangeRate : rate};
        }
        return {parseAmount(amount->text(), 0) * rate, rate};
    }

    // Brings the wallet menu in line with type and walletId; called once at the end of the
    // constructor and after each change of type.
    void syncWallet()
    {
        const bool cash = type != QLatin1String("work");
        walletBox->setVisible(cash);
        walletLabel->setVisible(cash);
        // Nothing is selected when there is no wallet or the entry's wallet is no longer listed.
        // In the latter case walletId still holds the old id, and it is saved unless another
        // wallet is picked.
        walletBox->setCurrentIndex(walletId ? walletBox->findData(*walletId) : -1);
    }

    AppState &m_state;
    ManagerDealEntry m_entry;
    QList<ManagerWalletAccount> wallets;
    QString type;
    std::optional<qint64> walletId;
    QString currency;
    QComboBox *walletBox = nullptr;
    Text *walletLabel = nullptr;
    QLineEdit *amount = nullptr;
    QLineEdit *title = nullptr;
    QPlainTextEdit *note = nullptr;
};

} // namespace

// Checks amount and rate first and asks for the reason only then, so that no reason is typed for
// input that gets refused. Backing out of either dialog leaves the entry as it was.
void ManagerDealsScreen::_editEntry(const ManagerDealEntry &entry)
{
    if (!entry.id)
        return;
    EntryEditSheet sheet(this, m_state, entry);
    if (sheet.exec() != QDialog::Accepted)
        return;
    // Used only for the check; what is written comes from sheet.base(), which may give the stored
    // amount instead.
    const double typed = parseAmount(sheet.amount->text(), 0);
    const double rate = rateOf(m_state, sheet.currency);
    if (!(typed > 0)) {
        error(t(ZELTO_I18N("بڕێکی دروست بنووسە.")));
        return;
    }
    if (!(rate > 0)) {
        error(t(ZELTO_I18N("نرخی ئەم دراوە دانەنراوە؛ سەرەتا لە بەشی نرخی دراو نوێی بکەرەوە.")));
        return;
    }
    const std::optional<QString> why = reason(t(ZELTO_I18N("هۆکاری دەستکاری تۆمار")));
    if (!why)
        return;
    const BaseAmount value = sheet.base();
    // The type on the sheet decides, not the one the entry had: an entry changed to work is
    // written without a wallet.
    const bool cash = sheet.type != QLatin1String("work");
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.updateManagerDealEntry(*entry.id, sheet.type, value.amount, cash ? sheet.walletId : std::nullopt,
                                                         sheet.title->text().trimmed(), sheet.note->toPlainText().trimmed(),
                                                         sheet.currency, value.rate, *why);
                 return QString();
             },
             [&] {
                 if (guard)
                     afterWrite();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// Takes two steps before writing, a reason and then a confirmation; backing out of either ends it
// with nothing deleted.
void ManagerDealsScreen::_deleteEntry(const ManagerDealEntry &entry)
{
    if (!entry.id)
        return;
    const std::optional<QString> why = reason(t(ZELTO_I18N("هۆکاری سڕینەوەی تۆمار")));
    if (!why)
        return;
    if (!confirmDialog(this, m_state, t(ZELTO_I18N("سڕینەوەی تۆمار")),
                       t(ZELTO_I18N("ئەم هاتوو/دەرچووە بسڕدرێتەوە؟ cash mirror ـەکەش خۆکارانە پاشگەز دەکرێتەوە.")),
                       t(ZELTO_I18N("سڕینەوە"))))
        return;
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.deleteManagerDealEntry(*entry.id, *why);
                 return QString();
             },
             [&] {
                 if (guard)
                     afterWrite();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// As with a single entry, but the question names the deal and says that its entries go too.
// afterWrite() then reloads the shared state as well as the lists.
void ManagerDealsScreen::_deleteDeal(const ManagerDeal &d)
{
    if (!d.id)
        return;
    const std::optional<QString> why = reason(t(ZELTO_I18N("هۆکاری سڕینەوەی پڕۆژە")));
    if (!why)
        return;
    const QString question = t(ZELTO_I18N("پڕۆژەی «%1» و هەموو هاتوو/دەرچووە پەیوەستەکانی بسڕدرێنەوە؟ cash mirror ـەکان لە دارایی بەڕێوەبەر "
                                          "خۆکارانە پاشگەز دەکرێنەوە و Audit دەمێنێتەوە."))
                                   .arg(d.title);
    if (!confirmDialog(this, m_state, t(ZELTO_I18N("سڕینەوەی ADMIN")),
                       question, t(ZELTO_I18N("سڕینەوە"))))
        return;
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.deleteManagerDeal(*d.id, *why);
                 return QString();
             },
             [&] {
                 if (guard)
                     afterWrite();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// ---- Counterparty and deal editors ----

namespace {

// Asks for name, phone and note of a new counterparty. Create closes the dialog even with a blank
// name; _addPerson() makes that check afterwards and then writes nothing.
class PersonDialog : public ManagerSheet
{
public:
    PersonDialog(QWidget *page, AppState &state) : ManagerSheet(page, QStringLiteral("personDialog"), 500)
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        addTitle(kPersonAdd, kGold, t(ZELTO_I18N("کەسی نوێ بۆ حسابی تایبەت")),
                 t(ZELTO_I18N("ئەم کەسە بۆ کاری تایبەت و بەدواداچوونی حساب تۆمار بکە.")));
        name = addField(QStringLiteral("personName"), t(ZELTO_I18N("ناوی تەواو")));
        phone = addField(QStringLiteral("personPhone"), t(ZELTO_I18N("ژمارەی مۆبایل [phone number]")));
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        note = addNote(QStringLiteral("personNote"), t(ZELTO_I18N("تێبینی / ناسنامە")));
        auto *buttons = new QHBoxLayout;
        QPushButton *cancel = button(t(ZELTO_I18N("پاشگەزبوونەوە")), kGrey, false, 0, QStringLiteral("personCancel"));
        QPushButton *create = button(t(ZELTO_I18N("دروستکردن")), kGold, true, 0, QStringLiteral("personCreate"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(create, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(create);
        body()->addLayout(buttons);
        name->setFocus();
    }
    QLineEdit *name;
    QLineEdit *phone;
    QPlainTextEdit *note;
};

// The new-deal menu shows the phone, which tells people of the same name apart; the editor shows
// the name alone. A blank phone adds no separator.
QString counterpartyLabel(const ManagerCounterparty &c, bool withPhone)
{
    return withPhone && !c.phone.trimmed().isEmpty() ? c.name + QStringLiteral(" • ") + c.phone : c.name;
}

// Two parts side by side while the row has at least `wideFrom` of width, else one above the other.
class PairRow : public QWidget
{
public:
    // Starts side by side; the first resize settles the direction for the real width. A limit of 0
    // keeps the parts side by side at any width.
    explicit PairRow(int wideFrom) : m_wideFrom(wideFrom), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(10);
    }
    // Both parts get the same stretch, so they share the width evenly.
    void add(QWidget *part) { m_layout->addWidget(part, 1); }
    void add(QLayout *part) { m_layout->addLayout(part, 1); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const QBoxLayout::Direction direction = width() >= m_wideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Set only on a real change, so that ordinary resizing doesn't trigger a new layout each
        // time.
        if (m_layout->direction() != direction)
            m_layout->setDirection(direction);
    }

private:
    int m_wideFrom;
    QBoxLayout *m_layout;
};

// An amount field under its caption, with the currency's compact label after it.
QLineEdit *amountField(PairRow *row, const QString &name, const QString &caption, const QString &text, QLabel **suffix)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(label(caption, 0.9, true));
    auto *line = new QHBoxLayout;
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setMinimumHeight(38);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    line->addWidget(edit, 1);
    *suffix = new QLabel;
    (*suffix)->setObjectName(name + QStringLiteral("Suffix"));
    line->addWidget(*suffix);
    column->addLayout(line);
    row->add(column);
    return edit;
}

// Collects a new deal: counterparty, title, scope, currency and two amounts. The list passed in
// must not be empty and each entry must have an id; _addDeal() sees to both.
class NewDealDialog : public ManagerSheet
{
public:
    NewDealDialog(QWidget *page, AppState &state, const QList<ManagerCounterparty> &choices)
        : ManagerSheet(page, QStringLiteral("newDealDialog"), 590)
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        // The same person the menu shows at first, index 0, so leaving the menu alone gives a
        // valid choice.
        counterparty = *choices.first().id;
        currency = starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
        addTitle(icons::glyph::briefcase, kGold,
                 t(ZELTO_I18N("کردنەوەی کاری / پڕۆژەی تایبەت")),
                 t(ZELTO_I18N("ڕێککەوتن، کرێی بەڕێوەبەر و سنووری کار لە یەک شوێندا دیاری بکە.")));
        body()->addWidget(label(t(ZELTO_I18N("لایەنی بەرامبەر")), 0.9, true));
        QComboBox *box = choiceBox(QStringLiteral("dealCounterparty"));
        for (const ManagerCounterparty &c : choices)
            box->addItem(counterpartyLabel(c, true), *c.id);
        connect(box, &QComboBox::activated, this, [this, box](int i) {
            if (i >= 0)
                counterparty = box->itemData(i).toLongLong();
        });
        body()->addWidget(box);
        title = addField(QStringLiteral("dealTitle"), t(ZELTO_I18N("ناونیشانی کار / پڕۆژە")));
        scope = addNote(QStringLiteral("dealScope"), t(ZELTO_I18N("سنوور، مەرج و وردەکاری کار")));
        body()->addWidget(currencyChooser(state, format::commercialCurrenciesForLanguage(state.language()), currency,
                                          [this](const QString &code) {
                                              // Only the labels follow the currency; typed amounts
                                              // stay as they are and are converted by _addDeal()
                                              // at the rate of the currency chosen last.
                                              currency = code;
                                              showSuffixes();
                                          }));
        body()->addWidget(label(format::localizedLiveExchangeRate(state.language(), state.tomanPerUsd, state.usdRate) + QStringLiteral("  •  ")
                                    + t(ZELTO_I18N("بەستراوە بە نرخی دراو")),
                                0.85, false, ink(kGrey)));
        // Side by side while the dialog offers 500 of width.
        auto *amounts = new PairRow(500);
        amounts->setObjectName(QStringLiteral("dealAmounts"));
        agreed = amountField(amounts, QStringLiteral("dealAgreed"), t(ZELTO_I18N("بەهای ڕێککەوتن")), {}, &agreedSuffix);
        fee = amountField(amounts, QStringLiteral("dealFee"), t(ZELTO_I18N("کرێی بەڕێوەبەر")), {}, &feeSuffix);
        body()->addWidget(amounts);
        // Must come after both amountField() calls, which create the labels it writes to.
        showSuffixes();
        auto *buttons = new QHBoxLayout;
        QPushButton *cancel = button(t(ZELTO_I18N("پاشگەزبوونەوە")), kGrey, false, 0, QStringLiteral("dealCancel"));
        QPushButton *open = button(t(ZELTO_I18N("کردنەوەی حساب")), kGold, true, 0, QStringLiteral("dealOpen"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(open, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(cancel);
        buttons->addWidget(open);
        body()->addLayout(buttons);
    }
    void showSuffixes()
    {
        for (QLabel *suffix : {agreedSuffix, feeSuffix})
            suffix->setText(format::currencyCompactLabel(currency));
    }
    qint64 counterparty = 0;
    QString currency;
    QLineEdit *title;
    QPlainTextEdit *scope;
    QLineEdit *agreed;
    QLineEdit *fee;
    QLabel *agreedSuffix = nullptr;
    QLabel *feeSuffix = nullptr;
};

// Edits all the fields of a deal. It holds its own copy of the deal, from which the amount fields
// are refilled and which baseOf() results are measured against through the values passed in.
class DealEditorSheet : public ManagerSheet
{
public:
    DealEditorSheet(ManagerDealsScreen *page, AppState &state, const ManagerDeal &deal, const QList<ManagerCounterparty> &choices)
        : ManagerSheet(page, QStringLiteral("dealEditorSheet")), m_state(state), m_deal(deal)
    {
        const auto t = [&](const QString &key) {
            return translated(state, key);
        };
        // The deal keeps its counterparty unless the manager picks another one.
        counterparty = deal.counterpartyId;
        status = deal.status;
        // A deal without a valid start date begins from the present moment, and saving then stores
        // that.
        start = deal.startDate.isValid() ? deal.startDate : QDateTime::currentDateTime();
        due = deal.dueDate;
        const QStringList currencies = format::commercialCurrenciesForLanguage(state.language());
        const QString stored = format::normalizeCurrency(deal.currency);
        currency = currencies.contains(stored) ? stored : starting_currency::forLanguage(state.language(), state.tomanPerUsd, state.usdRate);
        addTitle(kEdit, kGold, t(ZELTO_I18N("دەستکاری تەواوی پڕۆژە")),
                 t(ZELTO_I18N("لایەنی بەرامبەر، ناونیشان، بەها، کرێی بەڕێوەبەر، دۆخ و بەروارەکان دەستکاری بکە.")));
        body()->addWidget(label(t(ZELTO_I18N("لایەنی بەرامبەر")), 0.9, true));
        QComboBox *box = choiceBox(QStringLiteral("editCounterparty"));
        // A deal may point to a person who isn't among the choices. It then gets a row of its own
        // with a dash, holding the old id, so that saving doesn't move the deal to the first
        // person in the menu.
        bool listed = false;
        for (const ManagerCounterparty &c : choices)
            listed = listed || *c.id == counterparty;
        if (!listed)
            box->addItem(QStringLiteral("—"), counterparty);
        for (const ManagerCounterparty &c : choices)
            box->addItem(counterpartyLabel(c, false), *c.id);
        box->setCurrentIndex(box->findData(counterparty));
        connect(box, &QComboBox::activated, this, [this, box](int i) {
            if (i >= 0)
                counterparty = box->itemData(i).toLongLong();
        });
        body()->addWidget(box);
        title = addField(QStringLiteral("editDealTitle"), t(ZELTO_I18N("ناونیشانی پڕۆژە")), deal.title);
        description = addNote(QStringLiteral("editDescription"), t(ZELTO_I18N("وەسف")), deal.description);
        body()->addWidget(currencyChooser(state, currencies, currency, [this](const QString &code) {
            currency = code;
            showSuffixes();
            // Both fields are filled again from the stored base amounts, so numbers typed before
            // the currency change are dropped and not reread in the new currency.
            agreed->setText(initialText(code, m_deal.agreedAmount));
            fee->setText(initialText(code, m_deal.managerFee));
        }));
        body()->addWidget(label(format::localizedLiveExchangeRate(state.language(), state.tomanPerUsd, state.usdRate), 0.85, false, ink(kGrey)));
        // With a limit of 0 these two stay side by side at any width, unlike the dates below.
        auto *amounts = new PairRow(0);
        amounts->setObjectName(QStringLiteral("editAmounts"));
        agreed = amountField(amounts, QStringLiteral("editAgreed"), t(ZELTO_I18N("بەهای ڕێککەوتن [agreement value]")),
                             initialText(currency, deal.agreedAmount), &agreedSuffix);
        fee = amountField(amounts, QStringLiteral("editFee"), t(ZELTO_I18N("کرێی بەڕێوەبەر")), initialText(currency, deal.managerFee),
                          &feeSuffix);
        body()->addWidget(amounts);
        showSuffixes();
        body()->addWidget(label(t(ZELTO_I18N("دۆخ")), 0.9, true));
        QComboBox *statusBox = choiceBox(QStringLiteral("editStatus"));
        for (const QString &s : {QStringLiteral("active"), QStringLiteral("on_hold"), QStringLiteral("closed")})
            statusBox->addItem(page->_statusText(s), s);
        statusBox->setCurrentIndex(statusBox->findData(status));
        connect(statusBox, &QComboBox::activated, this, [this, statusBox](int i) {
            if (i >= 0)
                status = statusBox->itemData(i).toString();
        });
        body()->addWidget(statusBox);
        // Side by side while the sheet offers 540 of width.
        auto *dates = new PairRow(540);
        dates->setObjectName(QStringLiteral("editDates"));
        startButton = button({}, kGold, false, 0, QStringLiteral("editStart"));
        dueButton = button({}, kGold, false, 0, QStringLiteral("editDue"));
        connect(startButton, &QPushButton::clicked, this, [this] {
            if (const std::optional<QDate> picked = pickDate(start.date(), QDate(2000, 1, 1))) {
                // Only the day is replaced; the time of day of the stored start is kept.
                start = QDateTime(*picked, start.time());
                syncDates();
            }
        });
        connect(dueButton, &QPushButton::clicked, this, [this] {
            // Without a due date the calendar opens 30 days after the start: for a start on 1
            // March that is 31 March. Days before the start can't be picked.
            const QDate from = due ? due->date() : start.date().addDays(30);
            if (const std::optional<QDate> picked = pickDate(from, start.date())) {
                // Takes the time of day from the start, so both ends of the deal carry the same
                // one.
                due = QDateTime(*picked, start.time());
                syncDates();
            }
        });
        dates->add(startButton);
        dates->add(dueButton);
        body()->addWidget(dates);
        syncDates();
        addConfirm(QStringLiteral("editDealSave"), t(ZELTO_I18N("پاشەکەوتکردنی گۆڕانکارییەکان")),
                   kGold, 0xe161);
    }

    void showSuffixes()
    {
        for (QLabel *suffix : {agreedSuffix, feeSuffix})
            suffix->setText(format::currencyCompactLabel(currency));
    }

    // The form a stored amount takes in the field, also used by baseOf() to tell an untouched
    // field from an edited one.
    QString initialText(const QString &code, double stored) const
    {
        return format::money(format::fromBaseForCurrency(code, stored, m_state.tomanPerUsd, m_state.usdRate));
    }

    // The stored amount while its text is unchanged; else the typed amount at today's rate, -1
    // when unreadable.
    double baseOf(QLineEdit *field, double stored) const
    {
        // Returns the very same number and not a reconverted one; the exact comparison in
        // _editDeal() that decides whether the old rate is kept depends on this.
        if (field->text().trimmed() == initialText(currency, stored))
            return stored;
        const double typed = parseAmount(field->text(), -1);
        // Negative values are passed on without the rate, so that _editDeal() can refuse them by
        // sign alone. A missing rate would turn a typed amount into 0, which is why the rate is
        // tested there separately.
        return typed < 0 ? typed : typed * rateOf(m_state, currency);
    }

    // Shows a small modal calendar and returns the chosen day, or nothing when it is closed
    // without accepting, in which case the callers leave their date alone.
    std::optional<QDate> pickDate(const QDate &at, const QDate &minimum)
    {
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("datePicker"));
        auto *c = new QVBoxLayout(&dialog);
        auto *calendar = new DateCalendar;
        calendar->setObjectName(QStringLiteral("calendar"));
        calendar->setMinimumDate(minimum);
        calendar->setMaximumDate(QDate(2100, 1, 1));
        // A starting day before the minimum is moved up to it: 10 May with a minimum of 15 May
        // opens on 15 May.
        calendar->setSelectedDate(at < minimum ? minimum : at);
        c->addWidget(calendar);
        // Double-clicking a day, or pressing Enter on it, accepts just as the button below does.
        connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
        QPushButton *ok = button(translated(m_state, ZELTO_I18N("باشە [ok]")), kGold, true, 0, QStringLiteral("dateOk"));
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        c->addWidget(ok);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return calendar->selectedDate();
    }

    // The buttons serve as the display of both dates, so this has to follow each change of start
    // or due; a deal without a due date shows a dash.
    void syncDates()
    {
        const auto t = [&](const QString &key) {
            return translated(m_state, key);
        };
        startButton->setText(t(ZELTO_I18N("دەستپێک [start]")) + QStringLiteral(": ")
                             + format::dateText(start));
        dueButton->setText(t(ZELTO_I18N("کۆتایی [due]")) + QStringLiteral(": ")
                           + (due ? format::dateText(*due) : QStringLiteral("—")));
    }

    AppState &m_state;
    ManagerDeal m_deal;
    qint64 counterparty = 0;
    QString status;
    QDateTime start;
    std::optional<QDateTime> due;
    QString currency;
    QLineEdit *title;
    QPlainTextEdit *description;
    QLineEdit *agreed = nullptr;
    QLineEdit *fee = nullptr;
    QLabel *agreedSuffix = nullptr;
    QLabel *feeSuffix = nullptr;
    QPushButton *startButton;
    QPushButton *dueButton;
};

// Keeps only people with an id. The dialogs read the ids without testing them and rely on this.
QList<ManagerCounterparty> counterpartyChoices(const QList<ManagerCounterparty> &all)
{
    QList<ManagerCounterparty> choices;
    for (const ManagerCounterparty &c : all)
        if (c.id)
            choices << c;
    return choices;
}

} // namespace

// Adds a counterparty and loads again, so that m_counterparties holds the new person for a
// _addDeal() that called this first. Phone and note may be blank, the name may not.
void ManagerDealsScreen::_addPerson()
{
    PersonDialog dialog(this, m_state);
    if (dialog.exec() != QDialog::Accepted || dialog.name->text().trimmed().isEmpty())
        return;
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.addManagerCounterparty(dialog.name->text().trimmed(), dialog.phone->text().trimmed(),
                                                         dialog.note->toPlainText().trimmed());
                 return QString();
             },
             [&] {
                 if (guard)
                     _load();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// Opens a new deal. A deal needs a counterparty, so with none on record the person dialog comes
// first; if the list is still empty after that, because the manager backed out or the write
// failed, it stops.
void ManagerDealsScreen::_addDeal()
{
    if (m_counterparties.isEmpty()) {
        _addPerson();
        if (m_counterparties.isEmpty())
            return;
    }
    const QList<ManagerCounterparty> choices = counterpartyChoices(m_counterparties);
    if (choices.isEmpty())
        return;
    NewDealDialog dialog(this, m_state, choices);
    if (dialog.exec() != QDialog::Accepted || dialog.title->text().trimmed().isEmpty())
        return;
    // An empty amount field counts as 0, so a deal can be opened before its value or fee is
    // agreed.
    const double agreed = parseAmount(dialog.agreed->text(), 0);
    const double fee = parseAmount(dialog.fee->text(), 0);
    const double rate = rateOf(m_state, dialog.currency);
    if (!(rate > 0)) {
        error(t(ZELTO_I18N("نرخی دراو دیاری نییە؛ سەرەتا لە بەشی نرخی دراو نرخەکە تۆمار بکە.")));
        return;
    }
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 // Both amounts are turned into base money at one rate, which is stored with them:
                 // 200 agreed and a fee of 10 at a rate of 1500 go in as 300000 and 15000.
                 m_state.database.addManagerDeal(dialog.counterparty, dialog.title->text().trimmed(),
                                                 dialog.scope->toPlainText().trimmed(), agreed * rate, fee * rate,
                                                 dialog.currency, rate);
                 return QString();
             },
             [&] {
                 if (guard)
                     _load();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}

// Writes the editor's fields back to the deal. Input is checked as a whole with one message for
// any mistake, and the reason is asked for only after that.
void ManagerDealsScreen::_editDeal(const ManagerDeal &d)
{
    if (!d.id)
        return;
    const QList<ManagerCounterparty> choices = counterpartyChoices(m_counterparties);
    if (choices.isEmpty())
        return;
    DealEditorSheet sheet(this, m_state, d, choices);
    if (sheet.exec() != QDialog::Accepted)
        return;
    // Stored amounts if the fields were left alone, otherwise converted ones; a negative result
    // marks input that can't be used.
    const double agreed = sheet.baseOf(sheet.agreed, d.agreedAmount);
    const double fee = sheet.baseOf(sheet.fee, d.managerFee);
    const double rate = rateOf(m_state, sheet.currency);
    if (sheet.title->text().trimmed().isEmpty() || agreed < 0 || fee < 0 || !(rate > 0)) {
        error(t(ZELTO_I18N("زانیارییەکان بە دروستی بنووسە.")));
        return;
    }
    const std::optional<QString> why = reason(t(ZELTO_I18N("هۆکاری دەستکاری پڕۆژە")));
    if (!why)
        return;
    // The deal keeps its old rate only while neither the amounts nor the currency changed, as when
    // just the title is corrected. Changing the fee alone already moves the deal to today's rate,
    // since one rate is stored for both amounts.
    const bool keepRate = agreed == d.agreedAmount && fee == d.managerFee && sheet.currency == format::normalizeCurrency(d.currency)
        && d.exchangeRate > 0;
    QPointer<ManagerDealsScreen> guard(this);
    runWrite(this, m_state,
             [&] {
                 m_state.database.updateManagerDeal(*d.id, sheet.counterparty, sheet.title->text().trimmed(),
                                                    sheet.description->toPlainText().trimmed(), agreed, fee, sheet.status,
                                                    sheet.start, sheet.due, sheet.currency, keepRate ? d.exchangeRate : rate, *why);
                 return QString();
             },
             [&] {
                 if (guard)
                     _load();
             },
             [](const std::exception &e) { return shown(withoutBadState(e)); });
}
