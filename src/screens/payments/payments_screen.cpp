/*
 * Builds a scrolling page of customer payments: totals on top, then cards for the open invoices,
 * then a filterable payment history. The whole content widget is thrown away and made again by one
 * rebuild, which runs at construction, on a filter choice and when the shared application state
 * reports a change. The long lists are handed to row makers that create cards later, so their
 * callbacks carry their own copies of the records. Taking money is delegated to the payment sheet,
 * and printing to the voucher service. The filter and the back button also depend on show and hide
 * events, because a page may be built before it stands on a stack.
 */
#include "screens/payments/payments_screen.h"

#include "state/app_state.h"
#include "screens/common/document_inputs.h"
#include "core/clock.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/payments/collection_rules.h"
#include "screens/payments/payment_editor_sheet.h"
#include "screens/reports/professional_report_open.h"
#include "widgets/common.h"
#include "widgets/directional_icon.h"
#include "widgets/full_page.h"
#include "widgets/icon.h"
#include "widgets/lazy_rows.h"
#include "widgets/page_refresh.h"
#include "widgets/page_stack.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace sheet_kit;
using namespace collection_rules;

namespace {

// The page of a stack that holds the widget (a full page around it, or the widget itself).
QWidget *stackPageOf(QWidget *widget)
{
    // The walk starts at the widget itself, so a widget that is directly a stack's page is its own
    // answer. Otherwise the nearest ancestor that is a page wins. A null widget, or one outside
    // every stack, gives null, and both callers check for that.
    for (QWidget *current = widget; current; current = current->parentWidget()) {
        if (PageStack::holdsDirectly(current))
            return current;
    }
    return nullptr;
}

} // namespace

// The order matters: the holder must exist before the first rebuild, which adds its content to it.
// The redraw helper is created before the state signal is connected, since the slot uses it.
PaymentsScreen::PaymentsScreen(AppState &state, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_state(state), m_onBack(std::move(onBack)), m_filter(kFilterAll)
{
    setObjectName(QStringLiteral("paymentsScreen"));
    m_holder = scrollColumnIn(this, {});
    rebuild();
    m_redraw = new PageRefresh(this, [this] { rebuild(); });
    // Changes signalled while the state is loading are dropped, which avoids drawing half-loaded
    // lists. The page therefore relies on a change signal that arrives with the loading flag
    // already cleared.
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            m_redraw->request();
    });
}

// A back action given at construction decides at once, wherever the page stands. Without one, the
// answer comes from the stack and can change after construction, so it is computed on every call
// instead of being stored.
bool PaymentsScreen::canGoBack() const
{
    if (m_onBack)
        return true;
    // The walk goes through non-const parent pointers, hence the cast; nothing is modified here.
    QWidget *page = stackPageOf(const_cast<PaymentsScreen *>(this));
    return page && standsAboveAnotherPage(page);
}

// Follows the same precedence as canGoBack: the supplied action replaces the pop, and the two
// never both run.
void PaymentsScreen::onBackRequested()
{
    if (m_onBack) {
        m_onBack();
        return;
    }
    if (QWidget *page = stackPageOf(this))
        popPage(page);
}

// Returns the history to the full list when the page is shown again after really having been left.
// Restoring a minimised window is a spontaneous event and keeps the chosen filter.
void PaymentsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_filterLeft && !event->spontaneous()) {
        // Cleared before the filter is touched, so each departure leads to one reset at most. If
        // the filter is already the full one, the rebuild is skipped and the lists keep the cards
        // made so far.
        m_filterLeft = false;
        if (m_filter != kFilterAll)
            setFilter(kFilterAll);
    }
    // Opened without a back action, the page learns only once it stands on a stack whether
    // there is a page to return to.
    if (m_back)
        m_back->setEnabled(canGoBack());
}

void PaymentsScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window put away is not the page left.
    if (!event->spontaneous())
        m_filterLeft = true;
}

// Rebuilds at once, not through the redraw helper. The flag has to be set first, because rebuild
// reads it to start the new history from its top and then clears it.
void PaymentsScreen::setFilter(const QString &filter)
{
    m_filter = filter;
    m_historyFilterChanged = true;
    rebuild();
}

// Replaces the whole content from the current state. The made-row counts are read from the
// previous row makers before those pointers are overwritten, which lets a plain redraw carry on
// where the lists stood.
void PaymentsScreen::rebuild()
{
    // The old page may hold the button whose click is being handled: let it go after this turn.
    if (m_content) {
        m_content->hide();
        // Detaching takes the old content out of the holder's layout immediately, so it does not
        // share the column with the new content while its deletion is pending.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("paymentsContent"));
    // The direction is set on the content root, from which the child widgets inherit it; a
    // language change shows here with the next rebuild.
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    const QList<InvoiceRecord> outstanding = outstandingInvoices(m_state.invoices, m_state.creditNotes);
    // Summed with the same baseDue function that feeds the cards, so the headline and the list
    // agree. Two invoices with 40 and 60 due give a total of 100 and a count of 2.
    double outstandingTotal = 0;
    for (const InvoiceRecord &invoice : outstanding)
        outstandingTotal += baseDue(invoice, m_state.creditNotes);
    column->addWidget(header(content, !outstanding.isEmpty()));
    column->addWidget(banner(content, !outstanding.isEmpty()));
    // The collected figure is computed from all payments and not from the filtered history, so it
    // stays the same when a chip is chosen.
    column->addWidget(hero(content, collectedTotal(m_state.payments, m_state.invoices), outstandingTotal, int(outstanding.size())));

    column->addWidget(text(ZELTO_I18N("وەسڵە ماوەکان"), content, 12, true));
    column->addWidget(text(ZELTO_I18N("پارەدانێک هەڵبژێرە؛ بڕەکە خۆکارانە لە قەرزی کڕیار و ئەو وەسڵە کەم دەبێتەوە."), content, 8.5,
                           false, kGrey));
    if (outstanding.isEmpty())
        column->addWidget(new EmptyState(glyph::receipt, ZELTO_I18N("هیچ وەسڵێکی ماوە نییە"), {}, {}, {}, content));
    // A shop with years of open credit: every invoice is listed, its card made as it nears the
    // screen. A redraw keeps the cards already scrolled through.
    const qsizetype outstandingMade = m_outstandingRows ? m_outstandingRows->made() : 0;
    const qsizetype historyMade = m_historyRows ? m_historyRows->made() : 0;
    if (!outstanding.isEmpty()) {
        auto *holder = new QWidget(content);
        holder->setObjectName(QStringLiteral("outstandingList"));
        // The callback runs after this method has returned, so it captures the list by value. The
        // credit notes are read from the state at the moment a card is made.
        m_outstandingRows = new LazyRows(
            holder, outstanding.size(),
            [this, outstanding](qsizetype i, QWidget *parent) {
                return outstandingCard(outstanding[i], baseDue(outstanding[i], m_state.creditNotes), parent);
            },
            outstandingMade);
        column->addWidget(holder);
    }

    const QList<PaymentRecord> shown = history(m_state.payments, m_filter, core::Clock::now());
    auto *historyRow = new QHBoxLayout;
    historyRow->addWidget(text(ZELTO_I18N("مێژووی وەرگرتنی پارە"), content, 12, true), 1);
    auto *count = access_kit::label(ZeltoI18n::counted(shown.size(), QStringLiteral("تۆمار"), QStringLiteral("تۆمار [one record]")), content, 9, false, kGrey, false);
    count->setObjectName(QStringLiteral("historyCount"));
    historyRow->addWidget(count);
    column->addLayout(historyRow);
    auto *chips = new QHBoxLayout;
    for (const QString &chip : {kFilterAll, kFilterToday, kFilterCash}) {
        auto *button = new TextButton(chip, content);
        // The chip is not yet in the layout when its name is made, so the count serves as a
        // zero-based index: historyFilter_0 is the full list, historyFilter_1 today,
        // historyFilter_2 cash. Reordering the chips changes these names.
        button->setObjectName(QStringLiteral("historyFilter_") + QString::number(chips->count()));
        button->setCheckable(true);
        // The checked mark follows the stored filter. Clicking the chip that is already active
        // would toggle it off, but the rebuild after the click makes a new row with the right one
        // checked.
        button->setChecked(chip == m_filter);
        connect(button, &QPushButton::clicked, this, [this, chip] { setFilter(chip); });
        chips->addWidget(button);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    if (shown.isEmpty())
        column->addWidget(new EmptyState(glyph::payments, ZELTO_I18N("هێشتا هیچ پارەدانێک تۆمار نەکراوە"), {}, {}, {}, content));
    if (!shown.isEmpty()) {
        // The live invoices once, for the voided mark of every tile made later.
        QSet<qint64> live;
        for (const InvoiceRecord &invoice : m_state.invoices) {
            // Voided invoices and those without an id stay out. With invoice 4 live and invoice 7
            // voided the set is {4}, so a payment on 7 is marked, and so is one whose invoice id
            // is not in the list at all.
            if (!invoice.isVoided && invoice.id)
                live.insert(*invoice.id);
        }
        auto *holder = new QWidget(content);
        holder->setObjectName(QStringLiteral("historyList"));
        m_historyRows = new LazyRows(
            holder, shown.size(),
            [this, shown, live](qsizetype i, QWidget *parent) {
                const PaymentRecord &payment = shown[i];
                // The set is captured by value, like the list, so each tile needs one lookup and
                // no search through the invoices.
                return paymentTile(payment, !live.contains(payment.invoiceId), parent);
            },
            m_historyFilterChanged ? 0 : historyMade);
        column->addWidget(holder);
    }
    // Cleared only after the history rows have been set up, so the next redraw caused by a state
    // change keeps the cards already made.
    m_historyFilterChanged = false;
    column->addStretch(1);
    alignToReadingSide(content);
    m_content = content;
    m_holder->addWidget(content);
}

// Makes the title row with back, report and receive buttons. The report button is enabled even
// when nothing is outstanding.
QWidget *PaymentsScreen::header(QWidget *parent, bool anyOutstanding)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *back = new QPushButton(row);
    back->setObjectName(QStringLiteral("paymentsBackButton"));
    icons::setButtonIcon(back, icons::directional(icons::glyph::arrowBack), kGold, 22);
    back->setToolTip(tr_(QStringLiteral("گەڕانەوە")));
    back->setEnabled(canGoBack());
    connect(back, &QPushButton::clicked, this, &PaymentsScreen::onBackRequested);
    // Every rebuild makes a new button, so the member must be pointed at it again; showEvent later
    // corrects its enabled state through this pointer.
    m_back = back;
    layout->addWidget(back, 0, Qt::AlignTop);
    layout->addWidget(new SectionTitle(ZELTO_I18N("پارەدانەکان"), ZELTO_I18N("وەرگرتن و بەڕێوەبردنی قەرزی کڕیارەکان"), nullptr,
                                       std::nullopt, row),
                      1);
    auto *report = new QPushButton(row);
    report->setObjectName(QStringLiteral("paymentsReportButton"));
    icons::setButtonIcon(report, glyph::pdf, kGold, 22);
    report->setToolTip(tr_(QStringLiteral("کشف حسابی پارەدان / PDF")));
    connect(report, &QPushButton::clicked, this,
            [this] { openProfessionalReport(this, ProfessionalReportKind::payments, m_state); });
    layout->addWidget(report, 0, Qt::AlignTop);
    auto *receive = iconButton(ZELTO_I18N("پارە وەرگرە"), glyph::payments, row, true);
    receive->setObjectName(QStringLiteral("receivePaymentButton"));
    // The payment sheet does not open when no invoice is open, so the button is disabled in that
    // case; the banner's button follows the same rule.
    receive->setEnabled(anyOutstanding);
    connect(receive, &QPushButton::clicked, this, [this] { _showRecordPayment(); });
    layout->addWidget(receive, 0, Qt::AlignTop);
    return row;
}

// A second entry to the same payment sheet as the header's receive button, with the steps spelled
// out in five languages.
QWidget *PaymentsScreen::banner(QWidget *parent, bool anyOutstanding)
{
    QFrame *box = card(parent, "receiptBanner", kGold, false, 16);
    auto *row = new QHBoxLayout(box);
    row->addWidget(icons::label(glyph::receipt, kGold, 30, box));
    auto *texts = new QVBoxLayout;
    Text *title = pickedLabel(box, QStringLiteral("دروستکردنی بەڵگەی وەرگرتن"), QStringLiteral("إنشاء سند قبض"),
                              QStringLiteral("ایجاد سند دریافت"), QStringLiteral("Create receipt voucher"),
                              QStringLiteral("Tahsilat makbuzu oluştur"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    texts->addWidget(pickedLabel(box, QStringLiteral("کڕیار → وەسڵی دیاریکراو یان کۆی حساب → پارە → PDF"),
                                 QStringLiteral("العميل ← فاتورة محددة أو كامل الحساب ← المبلغ ← PDF"),
                                 QStringLiteral("مشتری ← فاکتور مشخص یا کل حساب ← مبلغ ← PDF"),
                                 QStringLiteral("Customer → specific invoice or full account → amount → PDF"),
                                 QStringLiteral("Müşteri → belirli fatura veya tüm hesap → tutar → PDF")));
    row->addLayout(texts, 1);
    auto *voucher = new TextButton(std::function<QString()>([] {
                                       return ZeltoI18n::pick(QStringLiteral("سندی نوێ"), QStringLiteral("سند جديد"),
                                                              QStringLiteral("سند جدید"), QStringLiteral("New voucher"),
                                                              QStringLiteral("Yeni makbuz"));
                                   }),
                                   box);
    voucher->setObjectName(QStringLiteral("newVoucherButton"));
    voucher->setEnabled(anyOutstanding);
    connect(voucher, &QPushButton::clicked, this, [this] { _showRecordPayment(); });
    row->addWidget(voucher);
    return box;
}

// Shows the figures computed by rebuild and calculates nothing itself. The count is that of the
// open invoices, not of the payments.
QWidget *PaymentsScreen::hero(QWidget *parent, double collected, double outstanding, int count)
{
    QFrame *box = card(parent, "paymentHero", kGreen, true, 20);
    auto *column = new QVBoxLayout(box);
    auto *caption = new QHBoxLayout;
    caption->addWidget(icons::label(icons::glyph::wallet, kGreen, 20, box));
    caption->addWidget(access_kit::captionLabel(tr_(QStringLiteral("COLLECTION CENTER")), box, 9, true, kGreen), 1);
    column->addLayout(caption);
    auto *values = new QHBoxLayout;
    // Makes one figure with its caption below; the name becomes the figure's object name, by which
    // it can be found.
    const auto value = [box](const QString &label, const QString &amount, const QColor &color, const char *name) {
        auto *cell = new QVBoxLayout;
        auto *figure = access_kit::label(amount, box, 21, true, color, false);
        figure->setObjectName(QString::fromLatin1(name));
        cell->addWidget(figure);
        cell->addWidget(text(label, box, 8.5, false, QColor(0xC9, 0xD1, 0xDB)));
        return cell;
    };
    values->addLayout(value(ZELTO_I18N("کۆی وەرگیراو"), format::money(collected), kGreen, "collectedTotal"), 1);
    values->addLayout(value(ZELTO_I18N("قەرزی ماوە"), format::money(outstanding), access_kit::kOrange, "outstandingTotal"), 1);
    column->addLayout(values);
    auto *line = access_kit::label(ZeltoI18n::counted(count, QStringLiteral("وەسڵی کراوە"), QStringLiteral("وەسڵی کراوە [one open invoice]")) + QStringLiteral(" • ") + m_state.currency, box, 9, false, {}, false);
    line->setObjectName(QStringLiteral("outstandingCountLine"));
    // The same tint is written as QColor(0xC9, 0xD1, 0xDB) for the captions under the two figures;
    // change both together.
    line->setStyleSheet(QStringLiteral("color: #C9D1DB;"));
    column->addWidget(line);
    return box;
}

// The due amount comes from the caller and is formatted with the invoice's own currency and
// exchange rate, not with today's rate.
QWidget *PaymentsScreen::outstandingCard(const InvoiceRecord &invoice, double due, QWidget *parent)
{
    QFrame *box = card(parent, "outstandingCard", access_kit::kOrange);
    auto *row = new QHBoxLayout(box);
    row->addWidget(icons::label(glyph::receipt, access_kit::kOrange, 26, box));
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::label(ZeltoStoredWords::text(invoice.customerName), box, 10.5, true, {}, false));
    texts->addWidget(access_kit::label(invoice.invoiceNo + QStringLiteral(" • ") + format::dateTimeText(invoice.date), box, 8.5,
                                       false, kGrey));
    auto *remaining = access_kit::label(tr_(QStringLiteral("ماوە:")) + QLatin1Char(' ')
                                            + format::transactionMoney(due, invoice.currency, effectiveRate(invoice.exchangeRate)),
                                        box, 9, true, access_kit::kOrange);
    remaining->setObjectName(QStringLiteral("outstandingDue"));
    texts->addWidget(remaining);
    row->addLayout(texts, 1);
    auto *collect = new TextButton(ZELTO_I18N("وەرگرتن"), box);
    collect->setObjectName(QStringLiteral("collectButton"));
    // The invoice is copied into the handler, because the parameter refers to a list element that
    // need not live as long as the button.
    connect(collect, &QPushButton::clicked, this, [this, invoice] { _showRecordPayment(invoice); });
    row->addWidget(collect);
    return box;
}

// A voided payment stays in the history: its card and amount turn red and the details gain a
// closing mark, while the check icon remains green.
QWidget *PaymentsScreen::paymentTile(const PaymentRecord &payment, bool voided, QWidget *parent)
{
    QFrame *box = card(parent, "paymentTile", voided ? kRed : kGreen);
    auto *tileColumn = new QVBoxLayout(box);
    auto *row = new QHBoxLayout;
    row->addWidget(icons::label(icons::glyph::checkCircle, kGreen, 26, box), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::label(ZeltoStoredWords::text(payment.customerName), box, 10.5, true, {}, false));
    QString details = payment.invoiceNo + QStringLiteral(" • ") + ZeltoStoredWords::text(payment.method) + QStringLiteral(" • ") + payment.currency
                      + QLatin1Char('\n') + format::dateTimeText(payment.date);
    // An empty reference is left out together with its separator, so the line does not end in a
    // lone bullet.
    if (!payment.reference.isEmpty())
        details += QStringLiteral(" • ") + payment.reference;
    if (voided)
        details += QStringLiteral(" • VOIDED / قاسە خۆکارانە گەڕاوەتەوە");
    auto *detailLabel = access_kit::label(details, box, 8.5, false, kGrey);
    detailLabel->setObjectName(QStringLiteral("paymentDetails"));
    // Caps the details at three text lines plus 4 pixels, so a long reference cannot stretch the
    // tile. With a line spacing of 14 the limit is 14 * 3 + 4 = 46.
    detailLabel->setMaximumHeight(detailLabel->fontMetrics().lineSpacing() * 3 + 4);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    auto *amounts = new QVBoxLayout;
    // The main amount uses the rate stored with the payment, while the smaller one below uses the
    // state's current dollar rate. The second can therefore change on a later redraw although the
    // payment did not.
    const double rate = effectiveRate(payment.exchangeRate);
    auto *amount = access_kit::label(QStringLiteral("+") + format::transactionMoney(payment.amount, payment.currency, rate), box, 10,
                                     true, voided ? kRed : kGreen, false);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amounts->addWidget(amount);
    amounts->addWidget(access_kit::label(format::dualMoney(payment.amount, m_state.usdRate), box, 8, false, kGrey, false));
    row->addLayout(amounts);
    tileColumn->addLayout(row);
    auto *pdf = new TextButton(ZELTO_I18N("کردنەوەی PDF"), box);
    pdf->setObjectName(QStringLiteral("paymentPdfButton"));
    icons::setButtonIcon(pdf, glyph::pdf, kGold, 18);
    pdf->setProperty("variant", QStringLiteral("outlined"));
    connect(pdf, &QPushButton::clicked, this, [this, payment] { _openPaymentPdf(payment); });
    tileColumn->addWidget(pdf);
    return box;
}

// An empty invoice, as passed by the header and banner buttons, opens the sheet without a
// preselected one; a card passes its own. The returned flag is not needed here, since this page
// redraws on the state's change signal.
void PaymentsScreen::_showRecordPayment(const std::optional<InvoiceRecord> &invoice)
{
    PaymentEditorSheet::collect(m_state, invoice, this);
}

// Prints a voucher for a payment already stored. Allocation, balances, customer, receipt number
// and wallet name are worked out again from the current records, while currency, date, method,
// note and reference come from the payment itself.
void PaymentsScreen::_openPaymentPdf(const PaymentRecord &payment)
{
    const Reprint reprint = reprintOf(payment, m_state.invoices, m_state.creditNotes, m_state.payments, m_state.customers,
                                      m_state.wallets);
    try {
        // The balance after the payment is passed ahead of the balance before it. Keep that order
        // when editing the call, or the voucher would show the two exchanged. A standard exception
        // raised while opening the voucher ends as a message on this page.
        PaymentVoucherPdfService::openCustomerReceipt(this, {reprint.allocation}, payment.currency, reprint.customer, payment.date,
                                                      payment.method, reprint.amount, reprint.balanceAfter,
                                                      reprint.balanceBefore, reprint.receiptNumber,
                                                      document_inputs::issuer(m_state),
                                                      reprint.walletName, payment.note, payment.reference);
    } catch (const std::exception &error) {
        access_kit::showMessage(this, ZeltoServiceMessages::shown(error));
    }
}
