/*
 * Runs the estimates page: search, filter chips, summary figures, a card for each matching
 * estimate, and the actions on those cards. rebuild() is the one place that draws; typing,
 * choosing a chip, a change in m_state and crossing the width limit all lead to it. It reads the
 * estimates from m_state and narrows them by the filter key and the search text. The actions open
 * modal dialogs, during which the page itself may be destroyed, so they hold a QPointer to it and
 * test it before going on. After a successful change they call reloadState() to bring m_state up
 * to date with the database.
 */
#include "screens/common/document_inputs.h"
#include "screens/estimates/estimates_screen.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/estimates/conversion_review_sheet.h"
#include "screens/estimates/quote_editor_sheet.h"
#include "screens/estimates/quote_rules.h"
#include "services/database/database_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace sheet_kit;
using namespace quote_rules;

namespace {

// Icon code points used by the hero, the tiles and the cards. The filter chips hold theirs in
// their own table.
constexpr char16_t kQuoteGlyph = 0xe873;
constexpr char16_t kSendGlyph = 0xe163;
constexpr char16_t kVerifiedGlyph = 0xef76;
constexpr char16_t kTimerOffGlyph = 0xe426;
constexpr char16_t kShieldGlyph = 0xe9e0;
constexpr char16_t kCalendarGlyph = 0xe935;
constexpr char16_t kEventGlyph = 0xe878;
constexpr char16_t kReceiptGlyph = 0xe8b0;

// A small chip: the icon in the colour beside the tag.
QWidget *iconPill(char16_t glyph, const QString &text, const QColor &color, QWidget *parent, bool latin = false)
{
    auto *chip = new QWidget(parent);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(icons::label(glyph, color, 15, chip));
    row->addWidget(access_kit::pill(text, color, chip, latin));
    return chip;
}

// An icon beside a short line of the card, both in the line's colour.
QWidget *iconLine(char16_t glyph, const QColor &iconColor, const QString &text, const QColor &textColor, QWidget *parent,
                  const char *name)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(icons::label(glyph, iconColor, 15, line));
    auto *label = access_kit::label(text, line, 8, false, textColor, false);
    label->setObjectName(QString::fromLatin1(name));
    row->addWidget(label);
    return line;
}

// The key is the fixed value compared with m_filterKey and used in the button's object name; only
// the label is meant for the reader and translated.
struct FilterChip
{
    const char *key;
    QString label;
    char16_t glyph;
};

const QList<FilterChip> &filterChips()
{
    // Built once and kept for the life of the program. The labels pass through tr_() on every
    // rebuild, so the cached list does not tie the chips to one language.
    static const QList<FilterChip> chips = {{"All", ZELTO_I18N("هەموو"), 0xe5c3},
                                            {"Sent", ZELTO_I18N("چالاک / نێردراو"), 0xe163},
                                            {"Accepted", ZELTO_I18N("قبوڵکراو"), 0xef76},
                                            {"Expired", ZELTO_I18N("بەسەرچوو"), 0xe426}};
    return chips;
}

} // namespace

EstimatesScreen::EstimatesScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("estimatesScreen"));
    QVBoxLayout *column = scrollColumnIn(this, {16, 16, 16, 24});
    // The returned layout belongs to the scrolled page, and that page, not the screen, has to be
    // the parent of the widgets placed in it.
    QWidget *page = column->parentWidget();
    auto *create = iconButton(ZELTO_I18N("پێشنیاری نوێ"), icons::glyph::add, page, true);
    create->setObjectName(QStringLiteral("newQuoteButton"));
    connect(create, &QPushButton::clicked, this, &EstimatesScreen::_create);
    column->addWidget(new SectionTitle(ZELTO_I18N("پێشنیاری نرخ / Estimate"),
                                       ZELTO_I18N("Quotation workspace • کڕیار، کاڵا، نرخ، PDF و گۆڕین بۆ Invoice"), create, kQuoteGlyph,
                                       page));
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("quoteSearchField"));
    m_search->setClearButtonEnabled(true);
    // rebuild() also uses the two holder layouts created further down, so the field must not be
    // given text before they exist.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    // The search field stays while the figures above it and the list below it are rebuilt.
    auto *top = new QWidget(page);
    m_topHolder = new QVBoxLayout(top);
    m_topHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(top);
    column->addWidget(m_search);
    auto *holder = new QWidget(page);
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    column->addStretch(1);
    // The first drawing is done directly, once the search field and both holders are in place.
    // Later state changes go through m_redraw instead.
    rebuild();
    m_redraw = new PageRefresh(this, [this] { rebuild(); });
    // Changes signalled while m_state is loading are skipped, so the page is not redrawn from
    // lists that are still being filled. It relies on a further signal once loading has ended.
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            m_redraw->request();
    });
}

QList<EstimateRecord> EstimatesScreen::visibleEstimates() const
{
    // The time is read once, so that all estimates in this pass are judged against the same moment
    // and none changes sides halfway through.
    const QDateTime now = core::Clock::now();
    QList<EstimateRecord> shown;
    // An estimate must pass both the chip and the search text. The order of m_state.estimates is
    // kept.
    for (const EstimateRecord &estimate : m_state.estimates)
        if (passesFilter(estimate, m_filterKey, now) && passesSearch(estimate, m_search->text()))
            shown.append(estimate);
    return shown;
}

void EstimatesScreen::setFilterKey(const QString &key)
{
    // The key is stored as given; one that matches no chip leaves them all unchecked. Clicking the
    // active chip would toggle it off, but the rebuild draws it checked again because the key has
    // not changed.
    m_filterKey = key;
    rebuild();
}

// Replaces the content above and below the search field while the field itself stays, so typing
// keeps its focus and cursor. The new parts are built without a parent and put into their holders
// at the very end.
void EstimatesScreen::rebuild()
{
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ژمارەی Estimate، ناوی کڕیار، مۆبایل یان ناونیشان")));
    // A rebuild can start from a click on a chip inside the old content. Deleting that content at
    // once would destroy the button while its signal is still being delivered, so it is hidden and
    // detached now and deleted when control returns to the event loop.
    for (QPointer<QWidget> *old : {&m_topContent, &m_content})
        if (*old) {
            (*old)->hide();
            (*old)->setParent(nullptr);
            (*old)->deleteLater();
        }
    // The new widgets have no parent yet from which to inherit a direction, so each gets it
    // explicitly.
    const Qt::LayoutDirection direction = ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight;
    auto *topContent = new QWidget;
    topContent->setLayoutDirection(direction);
    auto *topColumn = new QVBoxLayout(topContent);
    topColumn->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("estimatesContent"));
    content->setLayoutDirection(direction);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QDateTime now = core::Clock::now();
    // The figures cover all estimates, not just those shown, so filtering or searching leaves the
    // hero and the tiles unchanged.
    const Figures f = figures(m_state.estimates, now);

    // Hero.
    QFrame *hero = card(topContent, "quotationHero", kGold, true, 20);
    auto *heroColumn = new QVBoxLayout(hero);
    auto *heroTop = new QHBoxLayout;
    heroTop->addWidget(icons::label(kQuoteGlyph, kGold, 22, hero));
    heroTop->addWidget(access_kit::captionLabel(tr_(QStringLiteral("PROFESSIONAL QUOTATION CENTER")), hero, 9, true, kGold), 1);
    QWidget *nonPosting = iconPill(kShieldGlyph, tr_(QStringLiteral("NON-POSTING")), kGreen, hero, true);
    nonPosting->setObjectName(QStringLiteral("nonPostingBadge"));
    heroTop->addWidget(nonPosting);
    heroColumn->addLayout(heroTop);
    heroColumn->addWidget(text(ZELTO_I18N("پێشنیار → پێداچوونەوە → PDF → قبوڵکردن → Invoice"), hero, 9, false, QColor(0xC9, 0xD1, 0xDB)));
    heroColumn->addWidget(text(ZELTO_I18N("بەهای Estimate ـە چالاکەکان"), hero, 8.5, false, QColor(0xC9, 0xD1, 0xDB)));
    auto *value = access_kit::label(format::dualMoney(f.openValue, m_state.usdRate), hero, 15, true, Qt::white, false);
    value->setObjectName(QStringLiteral("openValue"));
    heroColumn->addWidget(value);
    auto *pills = new QHBoxLayout;
    pills->addWidget(iconPill(kSendGlyph, QString::number(f.open) + QLatin1Char(' ') + tr_(QStringLiteral("چالاک")), kBlue, hero));
    pills->addWidget(iconPill(kVerifiedGlyph, QString::number(f.accepted) + QLatin1Char(' ') + tr_(QStringLiteral("قبوڵکراو")), kGreen, hero));
    pills->addWidget(iconPill(kTimerOffGlyph, QString::number(f.expired) + QLatin1Char(' ') + tr_(QStringLiteral("بەسەرچوو")), kRed, hero));
    pills->addStretch(1);
    heroColumn->addLayout(pills);
    topColumn->addWidget(hero);

    // Metrics.
    auto *metrics = new QGridLayout;
    metrics->setSpacing(9);
    // Remembered so that resizeEvent() can tell whether the current width still fits the layout
    // built here.
    m_builtWide = width() >= 980;
    const int perRow = m_builtWide ? 4 : 2;
    const QList<std::tuple<QString, int, QColor, const char *>> tiles = {
        {ZELTO_I18N("چالاک / نێردراو"), f.open, kBlue, "metricOpen"},
        {ZELTO_I18N("قبوڵکراو"), f.accepted, kGreen, "metricAccepted"},
        {ZELTO_I18N("بەسەرچوو"), f.expired, kRed, "metricExpired"},
        {ZELTO_I18N("هەموو Estimate"), int(m_state.estimates.size()), kGold, "metricAll"},
    };
    for (int i = 0; i < tiles.size(); ++i) {
        const auto &[label, count, color, name] = tiles[i];
        auto *tile = new MetricCard(label, QString::number(count), kQuoteGlyph, color, {}, topContent);
        tile->setObjectName(QString::fromLatin1(name));
        // The index gives the place in the grid: tile 3 lands in row 1, column 1 with two to a
        // row, and in row 0, column 3 with four.
        metrics->addWidget(tile, i / perRow, i % perRow);
    }
    topColumn->addLayout(metrics);

    // Filters.
    // The chips scroll sideways when the page is narrower than their row.
    auto *chipScroll = new QScrollArea(content);
    chipScroll->setObjectName(QStringLiteral("quoteFilterChips"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *chipRow = new QWidget(chipScroll);
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 0, 0, 0);
    // Collects the height of the tallest chip, which the scroll area needs below.
    int chipHeight = 0;
    for (const FilterChip &chip : filterChips()) {
        auto *button = new QPushButton(tr_(chip.label), chipRow);
        button->setObjectName(QStringLiteral("quoteFilter_") + QString::fromLatin1(chip.key));
        button->setCheckable(true);
        button->setChecked(m_filterKey == QLatin1String(chip.key));
        icons::setButtonIcon(button, chip.glyph, kGrey, 16);
        // The click handler keeps its own copy of the key, since it runs long after this loop has
        // ended.
        const QString key = QString::fromLatin1(chip.key);
        connect(button, &QPushButton::clicked, this, [this, key] { setFilterKey(key); });
        chips->addWidget(button);
        chipHeight = std::max(chipHeight, button->sizeHint().height());
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    // Room for the horizontal scroll bar is always included, so the bar does not cover the chips
    // when it appears. Chips 32 high and a bar of 14 give 46.
    chipScroll->setFixedHeight(chipHeight + chipScroll->horizontalScrollBar()->sizeHint().height());
    column->addWidget(chipScroll);

    const QList<EstimateRecord> shown = visibleEstimates();
    auto *countRow = new QHBoxLayout;
    // Counts the estimates that passed the filter and the search, with a separate wording for
    // exactly one.
    auto *count = access_kit::label(ZeltoI18n::counted(shown.size(), QStringLiteral("پێشنیاری نرخ دۆزرایەوە"), QStringLiteral("پێشنیاری نرخ دۆزرایەوە [one]")),
                                    content, 9, true, {}, false);
    count->setObjectName(QStringLiteral("quoteCount"));
    countRow->addWidget(count, 1);
    countRow->addWidget(icons::label(glyph::info, kGrey, 16, content));
    countRow->addWidget(text(ZELTO_I18N("Estimate کۆگا کەم ناکاتەوە تا قبوڵ نەکرێت"), content, 8, false, kGrey));
    column->addLayout(countRow);
    if (shown.isEmpty())
        column->addWidget(new EmptyState(kQuoteGlyph, ZELTO_I18N("هیچ پێشنیاری نرخێک نەدۆزرایەوە"), {}, {}, {}, content));
    // Expiry is decided here with the same moment as the figures, then passed in, so a card and
    // the expired count agree.
    for (const EstimateRecord &estimate : shown)
        column->addWidget(quoteCard(estimate, isExpired(estimate, now), content));
    alignToReadingSide(topContent);
    alignToReadingSide(content);
    // Kept for the next rebuild, which removes exactly these two widgets. Being QPointers, they
    // turn null if the widgets are destroyed some other way.
    m_topContent = topContent;
    m_content = content;
    m_topHolder->addWidget(topContent);
    m_holder->addWidget(content);
}

// The metric tiles stand four to a row from 980 wide: a page built before it had its width is
// laid out again once it has it.
void EstimatesScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit rebuilds: going from 970 to 990 does, from 1000 to 1200 does not.
    // rebuild() updates m_builtWide, so the condition is false again afterwards.
    if ((width() >= 980) != m_builtWide)
        rebuild();
}

// Builds one card and decides what can be done with it. An accepted estimate offers only the PDF;
// an expired one can also be edited or deleted; an open one can be converted as well. The handlers
// capture the estimate by value, because m_state.estimates may be reloaded while a card or one of
// its dialogs is still in use.
QWidget *EstimatesScreen::quoteCard(const EstimateRecord &estimate, bool expired, QWidget *parent)
{
    const bool accepted = isAccepted(estimate);
    // Accepted is tested before expired, so an estimate that became an invoice stays green after
    // its validity date has passed. The badge and the validity text follow the same order.
    const QColor status = accepted ? kGreen : expired ? kRed : kBlue;
    QFrame *box = card(parent, "quoteCard", status);
    box->setProperty("estimateNo", estimate.estimateNo);
    auto *outer = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    row->addWidget(icons::label(kQuoteGlyph, status, 26, box), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(access_kit::latinLabel(estimate.estimateNo, box, 9, true));
    QLabel *statusBadge = access_kit::pill(
        tr_(accepted ? QStringLiteral("قبوڵکراو") : expired ? QStringLiteral("بەسەرچوو") : QStringLiteral("چالاک")), status, box, false);
    statusBadge->setObjectName(QStringLiteral("quoteStatus"));
    top->addWidget(statusBadge);
    top->addStretch(1);
    texts->addLayout(top);
    texts->addWidget(access_kit::label(ZeltoStoredWords::text(estimate.customerName), box, 10.5, true, {}, false));
    QStringList contact;
    // Blank parts are left out before joining, so a customer with only an address gets no stray
    // bullet, and one with neither gets no contact line at all.
    for (const QString &part : {estimate.customerPhone.trimmed(), estimate.customerAddress.trimmed()})
        if (!part.isEmpty())
            contact << part;
    if (!contact.isEmpty())
        texts->addWidget(access_kit::label(contact.join(QStringLiteral(" • ")), box, 8.5, false, kGrey, false));
    // A missing or negative rate counts as 1, as it does in the review sheet and the PDF, so the
    // three agree on the same estimate.
    const double rate = estimate.exchangeRate > 0 ? estimate.exchangeRate : 1;
    auto *amounts = new QVBoxLayout;
    auto *total = access_kit::label(format::transactionMoney(estimate.total, estimate.currency, rate), box, 10, true, kGold, false);
    total->setObjectName(QStringLiteral("quoteTotal"));
    amounts->addWidget(total, 0, Qt::AlignTrailing);
    amounts->addWidget(access_kit::label(format::dualMoney(estimate.total, m_state.usdRate), box, 8, false, kGrey, false), 0,
                       Qt::AlignTrailing);
    amounts->addStretch(1);
    QString validity;
    if (accepted) {
        validity = tr_(QStringLiteral("گۆڕدراوە بۆ Invoice"));
    } else if (expired) {
        validity = tr_(QStringLiteral("کۆتایی:")) + QLatin1Char(' ') + format::dateText(estimate.validUntil);
    } else {
        // Whole days left plus one, so the last day still reads 1 instead of 0. With 12 hours left
        // the division gives 0 and the card shows 1; with 36 hours left it gives 1 and shows 2.
        const qint64 days = core::Clock::now().secsTo(estimate.validUntil) / 86400 + 1;
        validity = tr_(QStringLiteral("تا")) + QLatin1Char(' ') + format::dateText(estimate.validUntil) + QStringLiteral(" • ")
                   + QString::number(days) + QLatin1Char(' ') + tr_(QStringLiteral("ڕۆژ"));
    }
    row->addLayout(texts, 1);
    row->addLayout(amounts);

    // Below a divider: the date, the validity and the actions.
    auto *rule = new QFrame(box);
    rule->setFrameShape(QFrame::HLine);
    outer->addWidget(rule);
    auto *actions = new QHBoxLayout;
    outer->addLayout(actions);
    actions->addWidget(iconLine(kCalendarGlyph, kGrey, format::dateText(estimate.date), kGrey, box, "quoteDate"));
    actions->addWidget(iconLine(kEventGlyph, expired ? kRed : kGold, validity, expired ? kRed : kGrey, box, "quoteValidity"));
    actions->addStretch(1);
    auto *menuButton = new QToolButton(box);
    menuButton->setObjectName(QStringLiteral("quoteActions"));
    icons::setButtonIcon(menuButton, 0xe5d4, kGrey, 20);
    menuButton->setToolTip(tr_(QStringLiteral("کردارەکان")));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    // Adds one menu action; a glyph of 0 means no icon. The connected handler copies run and
    // nothing else from here, so it stays valid after this function returns.
    const auto entry = [&](const char *name, const QString &label, std::function<void()> run, char16_t glyph = 0,
                           const QColor &color = {}) {
        QAction *action = glyph ? menu->addAction(icons::icon(glyph, color, 18), label) : menu->addAction(label);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [run] { run(); });
    };
    if (!accepted)
        entry("edit", tr_(QStringLiteral("دەستکاری")), [this, estimate] { _edit(estimate); });
    entry("pdf", QStringLiteral("PDF / Print"), [this, estimate] { _preview(estimate); });
    // Conversion is offered only while the estimate is open. The Invoice button at the end of the
    // row repeats this condition, so a change to one has to be made to the other.
    if (!accepted && !expired)
        entry("convert", tr_(QStringLiteral("قبوڵکردن → Invoice")), [this, estimate] { _convert(estimate); }, kVerifiedGlyph, kGreen);
    if (!accepted) {
        menu->addSeparator();
        entry("delete", tr_(QStringLiteral("سڕینەوە")), [this, estimate] { _delete(estimate); }, 0xe872, kRed);
    }
    // The menu is a child of the button, so it goes away with the card; setMenu() alone would not
    // take ownership.
    menuButton->setMenu(menu);
    actions->addWidget(menuButton);
    auto *pdf = new QPushButton(QStringLiteral("PDF"), box);
    pdf->setObjectName(QStringLiteral("quotePdfButton"));
    pdf->setToolTip(QStringLiteral("PDF"));
    icons::setButtonIcon(pdf, glyph::pdf, ZeltoColors::inkOnAccent, 18); // on the gold fill
    connect(pdf, &QPushButton::clicked, this, [this, estimate] { _preview(estimate); });
    actions->addWidget(pdf);
    if (!accepted && !expired) {
        auto *invoice = new QPushButton(tr_(QStringLiteral("Invoice")), box);
        invoice->setObjectName(QStringLiteral("quoteInvoiceButton"));
        icons::setButtonIcon(invoice, kReceiptGlyph, ZeltoColors::inkOnAccent, 18); // on the gold fill
        connect(invoice, &QPushButton::clicked, this, [this, estimate] { _convert(estimate); });
        actions->addWidget(invoice);
    }
    return box;
}

QList<SaleItem> EstimatesScreen::linesOf(const EstimateRecord &estimate)
{
    // An estimate without an id has no stored lines to look up and gives an empty list. Otherwise
    // the lines are read from the database on every call, not cached.
    return estimate.id ? m_state.database.getEstimateItems(*estimate.id) : QList<SaleItem>{};
}

// Called after a write has already succeeded. A failure to reload is therefore shown on its own
// and not passed up, where it could be taken for a failure of the write.
void EstimatesScreen::reloadState()
{
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        access_kit::showMessage(this, ZeltoServiceMessages::shown(error));
    }
}

namespace {

EstimatesScreen::ProductCreator &defaultProductCreator()
{
    // A static inside the function is created on first use, so the setter can be called at any
    // point during start-up. It is empty until then and shared by all instances of the screen.
    static EstimatesScreen::ProductCreator creator;
    return creator;
}

} // namespace

void EstimatesScreen::setDefaultProductCreator(ProductCreator creator)
{
    defaultProductCreator() = std::move(creator);
}

// Runs the editor modally and returns true only if it was accepted. An empty estimate means a new
// one.
bool EstimatesScreen::openEditor(const std::optional<EstimateRecord> &estimate, const QList<SaleItem> &lines)
{
    QuoteEditorSheet editor(m_state, estimate, lines, this);
    // The creator set on this screen comes first; the shared default is used only when that one is
    // empty. With neither set, the editor gets no creator.
    editor.createProduct = createProduct;
    if (!editor.createProduct && defaultProductCreator()) {
        AppState *state = &m_state;
        // The editor is passed as the context so that product creation belongs to the dialog in
        // front, not to the page behind it. The pointer is valid because the callback is stored in
        // the editor itself.
        QWidget *context = &editor;
        editor.createProduct = [state, context] { return defaultProductCreator()(context, *state); };
    }
    return editor.exec() == QDialog::Accepted;
}

void EstimatesScreen::_create()
{
    QPointer<EstimatesScreen> guard(this);
    // The guard is tested after the editor has closed, since its event loop may have let the page
    // be destroyed. A cancelled editor skips the reload.
    if (openEditor(std::nullopt, {}) && guard)
        reloadState();
}

void EstimatesScreen::_edit(const EstimateRecord &estimate)
{
    QPointer<EstimatesScreen> guard(this);
    // Read before the editor opens, so it starts with the lines as stored.
    const QList<SaleItem> lines = linesOf(estimate);
    if (guard && openEditor(estimate, lines) && guard)
        reloadState();
}

// The steps run in a fixed order: read the lines, review them, convert, reload, report the invoice
// number. Each step that can let events run is followed by a test of the guard.
void EstimatesScreen::_convert(const EstimateRecord &estimate)
{
    QPointer<EstimatesScreen> guard(this);
    const QList<SaleItem> lines = linesOf(estimate);
    if (!guard)
        return;
    ConversionReviewSheet review(m_state, estimate, lines, this);
    // Leaving the review in any way other than its confirm button ends here, with the database
    // unchanged.
    if (review.exec() != QDialog::Accepted || !guard)
        return;
    QString invoiceNo;
    // Only the conversion is inside this block. reloadState() handles its own errors, so trouble
    // with refreshing is not reported as a failed conversion.
    try {
        invoiceNo = m_state.database.convertEstimateToInvoice(estimate);
    } catch (const std::exception &error) {
        if (guard)
            access_kit::showMessage(this, tr_(QStringLiteral("نەتوانرا Estimate بگۆڕدرێت بۆ Invoice:")) + QLatin1Char(' ')
                                              + ZeltoServiceMessages::shown(error));
        return;
    }
    // Reloading comes before the message, so m_state already reflects the conversion when the
    // invoice number is shown. It may itself open a message, hence the guard test after it.
    reloadState();
    if (guard)
        access_kit::showMessage(this, tr_(QStringLiteral("وەسڵ بە سەرکەوتوویی دروستکرا:")) + QLatin1Char(' ') + invoiceNo, 0,
                                tr_(QStringLiteral("باشە")), [] {});
}

std::optional<InvoiceLanguage> EstimatesScreen::_choosePdfLanguage()
{
    return PdfService::chooseDocumentLanguage(this, tr_(QStringLiteral("زمانی PDF هەڵبژێرە")),
                                              invoice_language::fromCode(m_state.language()));
}

void EstimatesScreen::_preview(const EstimateRecord &estimate)
{
    QPointer<EstimatesScreen> guard(this);
    const std::optional<InvoiceLanguage> language = _choosePdfLanguage();
    // Without a chosen language no document is built.
    if (!language || !guard)
        return;
    // The estimate goes through the same builder as invoices, with isEstimate set, nothing paid
    // and a validity date to mark it as a quotation.
    pdfdoc::InvoiceDocument document;
    // The values are matched to the fields by position, so a field added or moved in the business
    // type needs the same change here. The logo's fit and scale, for example, are not next to each
    // other.
    document.business = {m_state.shopName,     m_state.businessAddress, m_state.businessLogoData,  m_state.pdfLogoFit,
                         m_state.businessPhone, m_state.businessPublicEmail, m_state.businessServices, m_state.pdfLogoScale,
                         m_state.businessSocialLine, m_state.businessTagline, m_state.businessWebsite, m_state.partnerLogos};
    document.invoiceNumber = estimate.estimateNo;
    document.currency = estimate.currency;
    document.exchangeRate = estimate.exchangeRate > 0 ? estimate.exchangeRate : 1;
    document.items = document_inputs::saleLines(linesOf(estimate));
    document.discount = estimate.discount;
    document.taxRate = storedTaxPercent(estimate);
    document.paid = 0;
    document.paymentMethod = QStringLiteral("Quotation");
    document.language = *language;
    document.customerName = estimate.customerName;
    document.customerPhone = estimate.customerPhone;
    document.customerAddress = estimate.customerAddress;
    document.invoiceDate = estimate.date;
    document.validUntil = estimate.validUntil;
    document.documentNote = estimate.note;
    // The saved total is handed over beside the lines, discount and tax, so the document carries
    // the same figure as the card.
    document.totalOverride = estimate.total;
    document.isEstimate = true;
    const QByteArray bytes = PdfService::buildInvoice(document);
    // Choosing a language and building the bytes both come before this point; the page is tested
    // once more because it becomes the parent of the preview.
    if (guard)
        PdfService::previewBytes(this, bytes, estimate.estimateNo, QStringLiteral("پێشنیاری نرخ • ") + estimate.estimateNo,
                                 QStringLiteral("ZELTOVizivoro_Estimate"));
}

void EstimatesScreen::_delete(const EstimateRecord &estimate)
{
    const QString number = estimate.estimateNo;
    // Each language has its own whole sentence because the number sits in a different place:
    // Turkish begins with it, while English puts it after the verb.
    const QString message = ZeltoI18n::pick(
        QStringLiteral("دڵنیایت لە سڕینەوەی ") + number + QStringLiteral("؟\n\nئەم کردارە تەنها پێشنیاری نرخەکە دەسڕێتەوە و کاریگەری لە کۆگا یان قاسە نابێت."),
        QStringLiteral("هل تريد حذف ") + number + QStringLiteral("؟\n\nسيُحذف عرض السعر فقط من دون التأثير في المخزون أو الصندوق."),
        QStringLiteral("آیا از حذف ") + number + QStringLiteral(" مطمئن هستید؟\n\nفقط پیشفاکتور حذف میشود و موجودی یا صندوق تغییر نمیکند."),
        QStringLiteral("Delete ") + number + QStringLiteral("?\n\nOnly the estimate will be deleted; inventory and cash accounts will not change."), number + QStringLiteral(" silinsin mi?\n\nYalnızca teklif silinir; stok ve kasa hesapları değişmez."), m_state.language());
    common::ConfirmOptions options;
    options.cancelText = ZELTO_I18N("پاشگەزبوونەوە");
    options.confirmText = ZELTO_I18N("سڕینەوە");
    options.danger = true;
    options.icon = 0xe872;
    QPointer<EstimatesScreen> guard(this);
    // Declining, or the page disappearing while the question is open, leaves the estimate in
    // place.
    if (!common::confirmDialog(this, ZELTO_I18N("سڕینەوەی پێشنیاری نرخ"), message, options) || !guard)
        return;
    try {
        m_state.database.deleteEstimate(estimate);
    } catch (const std::exception &error) {
        if (guard)
            access_kit::showMessage(this, ZeltoI18n::pick(QStringLiteral("سڕینەوە سەرکەوتوو نەبوو: "), QStringLiteral("تعذر الحذف: "),
                                                          QStringLiteral("حذف انجام نشد: "), QStringLiteral("Could not delete the estimate: "), QStringLiteral("Teklif silinemedi: "))
                                              + ZeltoServiceMessages::shown(error));
        // A failed delete returns before the reload, so the list stays as it was.
        return;
    }
    reloadState();
}
