/*
 * Shows the invoice page: a currency selector, totals, a search that also finds serial numbers,
 * filter chips and a list whose rows open a details sheet. build() creates the lasting widgets,
 * and the refresh functions fill them from m_index, which is derived from the invoices and credit
 * notes in AppState. A state change marks the index stale and queues a redraw, and refresh()
 * rebuilds the index before it draws. Filter, search text and display currency belong to the
 * screen and redraw only the parts they touch. The list model receives row numbers into m_index
 * rather than invoices.
 */
#include "screens/invoices/invoices_screen.h"

#include "screens/common/starting_currency.h"
#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/invoices/invoice_list_model.h"
#include "screens/invoices/invoice_sheets.h"
#include "screens/invoices/invoice_ui.h"
#include "screens/reports/professional_report_open.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/currency_display.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/page_refresh.h"
#include "widgets/text.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace invoice_centre;
namespace glyph = invoice_ui::glyph;

namespace {

// Same #AARRGGBB form as the helper in invoice_ui.cpp, which sits in an unnamed namespace there
// and cannot be reached from here.
QString rgba(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// A 44-point ring of the collection ratio, green on a grey track, with a payments icon inside.
class PaymentRing : public QWidget
{
public:
    // The ratio is fixed for the ring's lifetime; refreshSummary() makes a new ring for new
    // figures.
    PaymentRing(double ratio, QWidget *parent) : QWidget(parent), m_ratio(ratio)
    {
        setFixedSize(44, 44);
        setObjectName(QStringLiteral("paymentRing"));
        setProperty("ratio", ratio);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 5 wide and centred on the outline, so 2.5 of it falls outside the ellipse. An
        // inset of 3 keeps the stroke within the 44 by 44 widget.
        const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
        painter.setPen(QPen(tinted(ZeltoColors::muted, 0.25), 5));
        painter.drawEllipse(ring);
        painter.setPen(QPen(kGreen, 5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 90 *
        // 16 therefore starts at the top and the negative span runs clockwise: a ratio of 0.25
        // gives -1440, a quarter of the ring.
        painter.drawArc(ring, 90 * 16, -int(m_ratio * 360 * 16));
        painter.setFont(icons::font(18));
        painter.setPen(kGreen);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph::payments)));
    }

private:
    double m_ratio;
};

// The name serves as object name and as the selector in the style sheet, so it has to be a plain
// identifier without spaces.
QWidget *summaryMetric(const QString &kurdishLabel, const QString &value, const QColor &color, char16_t icon,
                       QWidget *parent, const QString &name)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // Holds the full amount even when the label below has to cut it short.
    box->setProperty("value", value);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                           .arg(name, rgba(tinted(color, 0.08)), rgba(tinted(color, 0.3))));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(icons::label(icon, color, 18, box));
    auto *column = new QVBoxLayout;
    auto *shown = invoice_ui::plain(value, box, 1.05, true, color);
    shown->setWordWrap(false);
    shown->setElided(true);
    column->addWidget(shown);
    column->addWidget(invoice_ui::text(kurdishLabel, box, 0.9, false, ZeltoColors::muted));
    row->addLayout(column, 1);
    return box;
}

} // namespace

// The order matters: build() makes the widgets that refresh() fills, and m_redraw exists before
// the signal that can lead to it is connected. The requested invoice comes last, when the page
// already has its content.
InvoicesScreen::InvoicesScreen(AppState &state, std::optional<qint64> invoiceId, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("invoicesScreen"));
    // Kept in a member so that the action can be replaced; the report button tests it for being
    // empty before the call.
    openSalesReport = [](QWidget *context, AppState &appState) {
        openProfessionalReport(context, ProfessionalReportKind::sales, appState);
    };
    m_displayCurrency = starting_currency::forLanguage(m_state.language(), m_state.tomanPerUsd, m_state.usdRate);
    build();
    m_redraw = new PageRefresh(this, [this] { refresh(); });
    // The handler only marks and queues. Rebuilding waits for the redraw, so a burst of changes
    // does not rebuild the index once per signal.
    connect(&m_state, &AppState::changed, this, [this] {
        m_indexStale = true;
        scheduleRefresh();
    });
    refresh();
    setRequestedInvoiceId(invoiceId);
}

InvoicesScreen::~InvoicesScreen() = default;

// Only an id that differs from the current one opens a sheet. Passing nullopt clears the memory,
// after which the same id counts as new: the calls 7, 7, nullopt, 7 make two requests.
void InvoicesScreen::setRequestedInvoiceId(std::optional<qint64> invoiceId)
{
    const bool fresh = invoiceId && invoiceId != m_invoiceId;
    // Stored before openRequestedInvoice(), which reads the id from this member.
    m_invoiceId = invoiceId;
    if (fresh) {
        ++m_openRequests;
        openRequestedInvoice();
    }
}

void InvoicesScreen::openRequestedInvoice()
{
    if (!m_invoiceId)
        return;
    const qint64 id = *m_invoiceId;
    QPointer<InvoicesScreen> guard(this);
    // Waits for the next pass of the event loop, so the constructor, which can lead here, has
    // finished before a sheet opens on the screen. The id is captured by value, so a later request
    // does not redirect this one.
    QTimer::singleShot(0, this, [guard, id] {
        if (!guard)
            return;
        // Searches the invoices as they stand when the timer fires. An id that is not among them
        // opens nothing and shows no message.
        for (const InvoiceRecord &invoice : guard->m_state.invoices) {
            if (invoice.id == id) {
                guard->showInvoiceDetails(invoice);
                return;
            }
        }
    });
}

// Must run once and before the first refresh(), which uses these widgets unchecked. Content that
// depends on data stays empty or provisional until then.
void InvoicesScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 0);
    outer->setSpacing(10);

    // Title bar with its four buttons.
    auto *buttons = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    // An invalid accent selects the neutral look with a muted icon and no fill. Each button is
    // also added to m_topButtons, where the member function topButton() finds it by its object
    // name.
    const auto topButton = [&](const QString &name, char16_t icon, const QColor &accent, auto action) {
        auto *button = new QToolButton(buttons);
        button->setObjectName(name);
        button->setFixedSize(42, 42);
        icons::setButtonIcon(button, icon, accent.isValid() ? accent : ZeltoColors::muted, 21);
        button->setIconSize(QSize(21, 21));
        button->setStyleSheet(accent.isValid()
                                  ? QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                        .arg(rgba(tinted(accent, 0.12)), rgba(tinted(accent, 0.4)))
                                  : QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; }")
                                        .arg(rgba(tinted(ZeltoColors::muted, 0.35))));
        connect(button, &QToolButton::clicked, this, action);
        buttonRow->addWidget(button);
        m_topButtons.append(button);
    };
    topButton(QStringLiteral("filterButton"), glyph::tune, QColor(), [this] { showFilterSheet(); });
    topButton(QStringLiteral("auditCentreButton"), glyph::admin, kOrange, [this] { showGlobalAdminHistorySheet(); });
    topButton(QStringLiteral("salesReportButton"), glyph::pdf, kBlue, [this] {
        if (openSalesReport)
            openSalesReport(this, m_state);
    });
    topButton(QStringLiteral("addInvoiceButton"), glyph::add, kGold,
              [this] { MessageBar::show(this, QStringLiteral("بەشی زیادکردنی وەسڵ بکەرەوە")); });
    // The 0 stands only until refreshHeader() gives the subtitle a producer with the real count.
    auto *title = new SectionTitle(ZELTO_I18N("وەسڵەکان"), QStringLiteral("0"), buttons);
    m_subtitle = title->subtitleText();
    outer->addWidget(title);

    // A lasting host for a short-lived child: refreshHeader() empties this layout and puts a new
    // selector into it.
    m_currencyHost = new QWidget(this);
    m_currencyLayout = new QVBoxLayout(m_currencyHost);
    m_currencyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_currencyHost);

    m_summaryHost = new QFrame(this);
    m_summaryHost->setObjectName(QStringLiteral("invoiceSummary"));
    m_summaryHost->setStyleSheet(QStringLiteral("QFrame#invoiceSummary { border: 1px solid %1; border-radius: 20px; }")
                                     .arg(rgba(tinted(kGold, 0.35))));
    m_summaryLayout = new QVBoxLayout(m_summaryHost);
    m_summaryLayout->setContentsMargins(14, 12, 14, 12);
    outer->addWidget(m_summaryHost);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("invoiceSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(icons::readableIcon(glyph::search, ZeltoColors::muted, 20), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 14px; padding: 10px; background: %1; }")
                                .arg(rgba(tinted(ZeltoColors::muted, 0.1))));
    // The search affects the serial hits and the list. The summary is taken over the index without
    // regard to the query, so it is left alone.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        refreshSerialPanel();
        refreshList();
    });
    outer->addWidget(m_search);

    m_serialPanel = new QFrame(this);
    m_serialPanel->setObjectName(QStringLiteral("serialPanel"));
    m_serialPanel->setStyleSheet(QStringLiteral("QFrame#serialPanel { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                     .arg(rgba(tinted(kBlue, 0.07)), rgba(tinted(kBlue, 0.3))));
    m_serialLayout = new QVBoxLayout(m_serialPanel);
    m_serialLayout->setContentsMargins(12, 10, 12, 10);
    // Stays hidden until refreshSerialPanel() has at least one hit to show.
    m_serialPanel->hide();
    outer->addWidget(m_serialPanel);

    auto *chips = new QScrollArea(this);
    chips->setFrameShape(QFrame::NoFrame);
    chips->setWidgetResizable(true);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chips->setFixedHeight(48);
    auto *chipHost = new QWidget(chips);
    m_chipRow = new QHBoxLayout(chipHost);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(8);
    // Chips are appended in the order of filterTable(). filterChip() and refreshChips() pair chip
    // i with table entry i, so an entry skipped here would shift the pairs after it.
    for (const FilterEntry &entry : filterTable()) {
        auto *chip = new TextButton(entry.label, chipHost);
        chip->setObjectName(QStringLiteral("filterChip"));
        chip->setProperty("filterLabel", entry.label);
        chip->setCheckable(true);
        // Copied out of the entry so that the handler holds the value itself and not a reference
        // into the table.
        const InvoiceFilter filter = entry.filter;
        connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
    m_chipRow->addStretch(1);
    chips->setWidget(chipHost);
    outer->addWidget(chips);

    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(glyph::receipt, kGold, 20, this));
    heading->addWidget(invoice_ui::text(ZELTO_I18N("لیستی وەسڵەکان"), this, 1.05, true));
    heading->addStretch(1);
    m_resultCount = invoice_ui::plain(QString(), this, 0.95, false, ZeltoColors::muted);
    m_resultCount->setWordWrap(false);
    heading->addWidget(m_resultCount);
    outer->addLayout(heading);

    m_model = new InvoiceListModel(this);
    m_delegate = new InvoiceCardDelegate(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("invoiceList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Lets the view measure one item and reuse that size for the rest, which holds only while the
    // delegate gives each card the same size.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the view gets mouse moves only while a button is pressed, so hovering
    // would go unnoticed.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The index carries the row within the filtered list; openRow() translates it into a row of
    // m_index.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    outer->addWidget(m_list, 1);

    // Takes turns with the list: refreshList() shows one and hides the other.
    m_empty = new EmptyState(glyph::receipt, ZELTO_I18N("هیچ وەسڵێک بەو گەڕانە نەدۆزرایەوە"), QString(), QString(), {}, this);
    m_empty->setObjectName(QStringLiteral("invoiceEmptyState"));
    m_empty->hide();
    outer->addWidget(m_empty);
    outer->addStretch(0);
}

// Gives nullptr when no button carries the name, so the result needs a test before use.
QToolButton *InvoicesScreen::topButton(const QString &name) const
{
    for (QToolButton *button : m_topButtons) {
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

// Finds the filter's position in the table and takes the chip at the same position. value(i) gives
// nullptr where an index beyond the list would be an error.
QPushButton *InvoicesScreen::filterChip(InvoiceFilter filter) const
{
    const QList<FilterEntry> &table = filterTable();
    for (int i = 0; i < table.size(); ++i) {
        if (table[i].filter == filter)
            return m_chips.value(i);
    }
    return nullptr;
}

// Only the chips and the list depend on the filter, so the totals keep covering the whole index.
void InvoicesScreen::setFilter(InvoiceFilter filter)
{
    m_filter = filter;
    refreshChips();
    refreshList();
}

QString InvoicesScreen::currencyView() const
{
    // The namespace must be spelled out, because inside the class the bare name finds this member.
    // Language and rates are read anew on each call, so the view follows a change in either.
    return invoice_centre::currencyView(m_state.language(), m_displayCurrency, m_state.tomanPerUsd, m_state.usdRate);
}

void InvoicesScreen::chooseDisplayCurrency(const QString &code)
{
    // A refused code leaves m_displayCurrency and the figures as they were; the user only sees the
    // message.
    if (!canChooseDisplayCurrency(code, m_state.tomanPerUsd)) {
        MessageBar::showRaw(this, starting_currency::missingRateMessage(code));
        return;
    }
    m_displayCurrency = code;
    // The header is redrawn to make the selector show the new choice, and the summary to convert
    // its amounts. The list is not touched.
    refreshHeader();
    refreshSummary();
}

// Builds a fresh index over the credit notes for a single answer, so the result reflects the
// current state even while m_index is stale. For many invoices, build one CreditIndex and reuse
// it.
double InvoicesScreen::creditedFor(const InvoiceRecord &invoice) const
{
    return CreditIndex(m_state.creditNotes).creditedFor(invoice);
}

double InvoicesScreen::customerCreditFor(const InvoiceRecord &invoice) const
{
    return CreditIndex(m_state.creditNotes).customerCreditFor(invoice);
}

// Brings the index up to date before handing it out. The reference points at the member itself, so
// a later rebuild changes what the caller sees.
const InvoiceListIndex &InvoicesScreen::listIndex()
{
    rebuildIndexIfStale();
    return m_index;
}

void InvoicesScreen::rebuildIndexIfStale()
{
    if (!m_indexStale)
        return;
    // The flag is cleared only after the rebuild, so an exception on the way leaves the index
    // marked stale and the next call tries again.
    m_index.rebuild(m_state.invoices, m_state.creditNotes);
    m_indexStale = false;
}

// Merges requests: the first call sets the flag and queues a timer, and later calls return until
// refresh() clears it. Three change signals from one action thus lead to one redraw request.
void InvoicesScreen::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QPointer<InvoicesScreen> guard(this);
    QTimer::singleShot(0, this, [guard] {
        // If refresh() has run directly in the meantime, for example from showEvent(), the flag is
        // already down and the second redraw is dropped.
        if (guard && guard->m_refreshQueued)
            guard->m_redraw->request();
    });
}

void InvoicesScreen::refresh()
{
    // Cleared first, so that a change arriving during the redraw can queue another one.
    m_refreshQueued = false;
    // Must precede the header and the summary, which read m_index without checking whether it is
    // stale.
    rebuildIndexIfStale();
    // Set on each redraw because the language, and with it the reading direction, can change while
    // the page exists.
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    refreshHeader();
    refreshSummary();
    // The line edit takes a finished string and not a producer, so its translation is renewed
    // here.
    m_search->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ژمارەی وەسڵ، ناوی کڕیار...")));
    refreshSerialPanel();
    refreshChips();
    refreshList();
}

void InvoicesScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Draws at once instead of queueing, so a page whose data changed while it was hidden does not
    // first appear with old figures.
    if (m_indexStale)
        refresh();
}

void InvoicesScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The test on m_search restricts this to the time after build() has made the widgets that a
    // redraw needs.
    if (event->type() == QEvent::LanguageChange && m_search)
        scheduleRefresh();
}

void InvoicesScreen::refreshHeader()
{
    const int count = m_index.summary().count;
    // The producer captures the count by value and so does not depend on m_index afterwards. The
    // two sources read the same in Kurdish; the bracketed tag gives the singular a key of its own.
    m_subtitle->setProducer([count] { return ZeltoI18n::counted(count, QStringLiteral("وەسڵی تۆمارکراو"), QStringLiteral("وەسڵی تۆمارکراو [one saved invoice]")); });

    access_kit::clearLayout(m_currencyLayout);
    auto *selector = new ProfessionalCurrencySelector(m_state.language(), currencyView(),
                                                      [this](const QString &code) {
                                                          // Choosing a currency redraws the header, which
                                                          // clears away the very selector that is calling. The
                                                          // zero timer lets its callback return first.
                                                          QTimer::singleShot(0, this, [this, code] { chooseDisplayCurrency(code); });
                                                      },
                                                      m_currencyHost);
    m_currencyLayout->addWidget(selector, 0, ZeltoI18n::isRtl() ? Qt::AlignLeft : Qt::AlignRight);
}

// Rebuilds the card from nothing instead of updating labels, so no figure from an earlier currency
// or state is left behind. It reads the index as it is, so the caller sees to its freshness.
void InvoicesScreen::refreshSummary()
{
    access_kit::clearLayout(m_summaryLayout);
    const InvoiceSummary &summary = m_index.summary();
    const QString language = m_state.language();
    const QString view = currencyView();
    // The amounts on this card share one view, so the sales, collected and outstanding figures can
    // be compared directly.
    const auto shown = [&](double amount) {
        return format::localizedSingleMoney(amount, view, m_state.usdRate, m_state.tomanPerUsd, language);
    };
    QWidget *host = m_summaryHost;

    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(glyph::insights, kGold, 22, host));
    auto *titles = new QVBoxLayout;
    titles->addWidget(invoice_ui::text(ZELTO_I18N("پوختەی وەسڵەکان"), host, 1.05, true));
    titles->addWidget(invoice_ui::text(ZELTO_I18N("دۆخی فرۆشتن و کۆکردنەوەی پارە"), host, 0.9, false, ZeltoColors::muted));
    heading->addLayout(titles, 1);
    // Copied because summary refers into m_index, while the badge's producer lives on after this
    // function has returned.
    const int count = summary.count;
    auto *countBadge = new Text([count] { return ZeltoI18n::counted(count, QStringLiteral("وەسڵ"), QStringLiteral("وەسڵ [one invoice]")); }, host);
    countBadge->setObjectName(QStringLiteral("countBadge"));
    countBadge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                                  .arg(invoice_ui::readableInk(kGold).name(), rgba(tinted(kGold, 0.14))));
    heading->addWidget(countBadge);
    m_summaryLayout->addLayout(heading);

    auto *figures = new QHBoxLayout;
    auto *sales = new QVBoxLayout;
    sales->addWidget(invoice_ui::text(ZELTO_I18N("کۆی فرۆشتن"), host, 0.9, false, ZeltoColors::muted));
    auto *salesValue = invoice_ui::plain(shown(summary.netSales), host, 1.4, true);
    salesValue->setObjectName(QStringLiteral("netSalesValue"));
    sales->addWidget(salesValue);
    figures->addLayout(sales, 1);
    figures->addWidget(new PaymentRing(summary.ratio(), host));
    auto *ratio = new QVBoxLayout;
    ratio->addWidget(invoice_ui::text(ZELTO_I18N("ڕێژەی وەرگرتن"), host, 0.9, false, ZeltoColors::muted));
    auto *percent = invoice_ui::plain(QString::number(summary.percent()) + QLatin1Char('%'), host, 1.2, true, kGreen);
    percent->setObjectName(QStringLiteral("collectionPercent"));
    ratio->addWidget(percent);
    figures->addLayout(ratio);
    m_summaryLayout->addLayout(figures);

    // The alternatives come in the order Kurdish, Arabic, Persian, English, Turkish. The currency
    // in the label changes with the language: IQD in the first two, toman in Persian.
    const QString localLabel = ZeltoI18n::pick(QStringLiteral("فرۆشتن • IQD"), QStringLiteral("المبيعات • IQD"),
                                               QStringLiteral("فروش • تومان"), QStringLiteral("Sales • USD"), QStringLiteral("Satışlar • USD"), language);
    const QString usdLabel = ZeltoI18n::pick(QStringLiteral("فرۆشتن • USD"), QStringLiteral("المبيعات • USD"),
                                             QStringLiteral("فروش • دلار"), QStringLiteral("Sales • USD"), QStringLiteral("Satışlar • USD"), language);
    // Receives the unconverted net sales and both rates instead of the chosen view, so picking
    // another display currency does not change what is passed here.
    m_summaryLayout->addWidget(
        new DualCurrencyBreakdown(summary.netSales, language, m_state.usdRate, m_state.tomanPerUsd, localLabel, usdLabel, host));

    auto *metrics = new QHBoxLayout;
    metrics->addWidget(summaryMetric(ZELTO_I18N("پارەی وەرگیراو"), shown(summary.collected), kGreen, glyph::checkCircle,
                                     host, QStringLiteral("collectedMetric")));
    metrics->addWidget(summaryMetric(ZELTO_I18N("ماوە"), shown(summary.outstanding), kRed, glyph::pending, host,
                                     QStringLiteral("outstandingMetric")));
    m_summaryLayout->addLayout(metrics);
}

// Clears and hides the panel first, so each early return below leaves it out of sight: an empty
// query, a failed lookup and a search without hits.
void InvoicesScreen::refreshSerialPanel()
{
    access_kit::clearLayout(m_serialLayout);
    m_serialPanel->hide();
    const QString query = normalizedQuery(m_search->text());
    if (query.isEmpty())
        return;
    QList<QVariantMap> rows;
    // The lookup runs for each edit of the search text. If it fails, only this panel is missing
    // and the list of invoices still follows the query.
    try {
        rows = m_state.database.searchProductSerials(query);
    } catch (const std::exception &) {
        return;
    }
    if (rows.isEmpty())
        return;
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(glyph::fingerprint, kBlue, 18, m_serialPanel));
    heading->addWidget(invoice_ui::text(ZELTO_I18N("دۆزینەوە بە سریاڵ"), m_serialPanel, 1.0, true, kBlue), 1);
    m_serialLayout->addLayout(heading);
    // mid() copes with fewer rows than the limit; further hits are dropped without a notice.
    for (const QVariantMap &row : rows.mid(0, kSerialHitsShown)) {
        auto *line = new QWidget(m_serialPanel);
        line->setObjectName(QStringLiteral("serialHit"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        auto *texts = new QVBoxLayout;
        const QString title = row.value(QStringLiteral("serial_number")).toString() + QStringLiteral(" • ")
            + row.value(QStringLiteral("product_name")).toString();
        const QString invoiceNo = row.value(QStringLiteral("invoice_no")).toString();
        // A serial without an invoice number shows the word for available in its place.
        const QString subtitle = (invoiceNo.isEmpty() ? tr_(QStringLiteral("بەردەست")) : invoiceNo) + QStringLiteral(" • ")
            + row.value(QStringLiteral("customer_name")).toString();
        auto *titleText = invoice_ui::plain(title, line, 0.95, true);
        titleText->setObjectName(QStringLiteral("serialTitle"));
        texts->addWidget(titleText);
        texts->addWidget(invoice_ui::plain(subtitle, line, 0.85, false, ZeltoColors::muted));
        layout->addLayout(texts, 1);
        // Only the exact status "sold" gives the orange tag; another value, or none, is shown as
        // available in green.
        const bool sold = row.value(QStringLiteral("status")).toString() == QLatin1String("sold");
        layout->addWidget(invoice_ui::badge(sold ? tr_(QStringLiteral("فرۆشراو")) : tr_(QStringLiteral("بەردەست")),
                                            sold ? kOrange : kGreen, line));
        m_serialLayout->addWidget(line);
    }
    // Shown last, once its rows are in place.
    m_serialPanel->show();
}

void InvoicesScreen::refreshChips()
{
    const QList<FilterEntry> &table = filterTable();
    // Relies on build() having added one chip per table entry in the same order.
    for (int i = 0; i < m_chips.size(); ++i) {
        const FilterEntry &entry = table[i];
        const bool selected = entry.filter == m_filter;
        QPushButton *chip = m_chips[i];
        // A checkable button toggles itself when clicked, so a click on the current chip would
        // leave it unchecked. Setting the state from m_filter puts it back and unchecks the
        // others.
        chip->setChecked(selected);
        if (entry.icon)
            icons::setButtonIcon(chip, entry.icon, selected ? entry.color : ZeltoColors::muted, 18);
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                                      " border-radius: 16px; padding: 6px 14px; font-weight: 700; }")
                                           .arg(invoice_ui::readableInk(entry.color).name(), rgba(tinted(entry.color, 0.14)),
                                                rgba(tinted(entry.color, 0.5)))
                                     : QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 16px; padding: 6px 14px; }")
                                           .arg(rgba(tinted(ZeltoColors::muted, 0.35))));
    }
}

// Rebuilds a stale index itself, because a filter or search change can arrive before the queued
// redraw has run.
void InvoicesScreen::refreshList()
{
    rebuildIndexIfStale();
    QList<int> rows = m_index.shownRows(m_filter, m_search->text());
    // Counted before the move below, which leaves rows without dependable content.
    const int shown = int(rows.size());
    // The row numbers mean something only together with the index they were taken from, so both
    // are handed over at once.
    m_model->setRows(&m_index, std::move(rows));
    m_resultCount->setProducer([shown] { return ZeltoI18n::counted(shown, QStringLiteral("دەرئەنجام"), QStringLiteral("دەرئەنجام [one result]")); });
    // Exactly one of the two is visible: with 0 rows the empty notice, otherwise the list.
    m_list->setVisible(shown > 0);
    m_empty->setVisible(shown == 0);
}

// With a filter that shows rows 4 and 9 of the index, list row 1 leads to index row 9. A negative
// result means there is no such row, and nothing opens.
void InvoicesScreen::openRow(int listRow)
{
    const int row = m_model->indexRow(listRow);
    if (row < 0)
        return;
    showInvoiceDetails(m_index.invoice(row));
}

// A row opened in the list and an invoice requested by id both end here.
void InvoicesScreen::showInvoiceDetails(const InvoiceRecord &invoice)
{
    auto *sheet = new InvoiceDetailsSheet(*this, invoice);
    sheet->present();
}

void InvoicesScreen::showFilterSheet()
{
    // No pointer is kept, as the sheet deletes itself on closing.
    auto *sheet = new invoice_ui::Sheet(this, QStringLiteral("invoiceFilterSheet"), 520);
    QVBoxLayout *column = sheet->column();
    column->addWidget(invoice_ui::text(ZELTO_I18N("فلتەری وەسڵەکان"), sheet, 1.15, true));
    // This order is separate from that of the chips, so entries are looked up by filter and not by
    // position.
    for (InvoiceFilter filter : filterSheetOrder()) {
        const FilterEntry &row = filterEntry(filter);
        auto *entry = new TextButton(row.sheetEntry, sheet);
        entry->setObjectName(QStringLiteral("filterEntry"));
        // Carries the same label as the matching chip, although the visible text here is the
        // longer-lived sheetEntry source.
        entry->setProperty("filterLabel", row.label);
        entry->setMinimumHeight(44);
        if (row.icon)
            icons::setButtonIcon(entry, row.icon, row.color, 20);
        entry->setProperty("current", filter == m_filter);
        // Inside this block the name row means the new layout and hides the table entry of the
        // same name.
        if (filter == m_filter) {
            // The current filter's entry carries a green check at its end.
            auto *row = new QHBoxLayout(entry);
            row->setContentsMargins(0, 0, 12, 0);
            // The stretch takes up the free width and pushes the check to the trailing end, on the
            // left in a right-to-left layout.
            row->addStretch(1);
            QWidget *check = icons::label(glyph::check, kGreen, 20, entry);
            check->setObjectName(QStringLiteral("currentFilterCheck"));
            row->addWidget(check);
        }
        entry->setStyleSheet(QStringLiteral("QPushButton { text-align: start; border: 1px solid %1; border-radius: 12px; padding: 8px 12px; }")
                                 .arg(rgba(tinted(filter == m_filter ? kGreen : ZeltoColors::muted, 0.4))));
        // The sheet is the context object, so the connection ends with it. The filter is applied
        // before close(), so the page behind is already up to date when the sheet goes away.
        connect(entry, &QPushButton::clicked, sheet, [this, sheet, filter] {
            setFilter(filter);
            sheet->close();
        });
        column->addWidget(entry);
    }
    column->addStretch(1);
    // Replaces the 640 by 640 that the Sheet constructor sets, as this list is short.
    sheet->resize(520, 360);
    sheet->present();
}

void InvoicesScreen::showGlobalAdminHistorySheet()
{
    // The namespace is needed here too, since the bare name would find this member, which takes no
    // arguments.
    invoice_sheets::showGlobalAdminHistorySheet(this, m_state);
}
