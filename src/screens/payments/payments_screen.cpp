#include "screens/payments/payments_screen.h"

#include "state/app_state.h"
#include "screens/common/document_inputs.h"
#include "core/clock.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "screens/payments/collection_rules.h"
#include "screens/payments/payment_editor_sheet.h"
#include "widgets/common.h"
#include "widgets/directional_icon.h"
#include "widgets/icon.h"
#include "widgets/page_refresh.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace sheet_kit;
using namespace collection_rules;

PaymentsScreen::PaymentsScreen(AppState &state, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_state(state), m_onBack(std::move(onBack)), m_filter(kFilterAll)
{
    setObjectName(QStringLiteral("paymentsScreen"));
    m_holder = scrollColumnIn(this, {});
    rebuild();
    m_redraw = new PageRefresh(this, [this] { rebuild(); });
    connect(&m_state, &AppState::changed, this, [this] {
        if (!m_state.loading)
            m_redraw->request();
    });
}

void PaymentsScreen::setOpenPaymentsReport(std::function<void()> open)
{
    m_openReport = std::move(open);
    rebuild();
}

void PaymentsScreen::setFilter(const QString &filter)
{
    m_filter = filter;
    m_historyShown = kPage;
    rebuild();
}

void PaymentsScreen::rebuild()
{
    // The old page may hold the button whose click is being handled: let it go after this turn.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("paymentsContent"));
    content->setLayoutDirection(ZeltoI18n::isRtl(m_state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    const QList<InvoiceRecord> outstanding = outstandingInvoices(m_state.invoices, m_state.creditNotes);
    double outstandingTotal = 0;
    for (const InvoiceRecord &invoice : outstanding)
        outstandingTotal += baseDue(invoice, m_state.creditNotes);
    column->addWidget(header(content, !outstanding.isEmpty()));
    column->addWidget(banner(content, !outstanding.isEmpty()));
    column->addWidget(hero(content, collectedTotal(m_state.payments, m_state.invoices), outstandingTotal, int(outstanding.size())));

    column->addWidget(text(ZELTO_I18N("وەسڵە ماوەکان"), content, 12, true));
    column->addWidget(text(ZELTO_I18N("پارەدانێک هەڵبژێرە؛ بڕەکە خۆکارانە لە قەرزی کڕیار و ئەو وەسڵە کەم دەبێتەوە."), content, 8.5,
                           false, kGrey));
    if (outstanding.isEmpty())
        column->addWidget(new EmptyState(glyph::receipt, ZELTO_I18N("هیچ وەسڵێکی ماوە نییە"), {}, {}, {}, content));
    // A shop with years of open credit would make a card per invoice: a page at a time.
    for (qsizetype i = 0; i < std::min<qsizetype>(outstanding.size(), m_outstandingShown); ++i)
        column->addWidget(outstandingCard(outstanding[i], baseDue(outstanding[i], m_state.creditNotes), content));
    if (outstanding.size() > m_outstandingShown) {
        column->addWidget(showMoreButton(outstanding.size() - m_outstandingShown, QStringLiteral("showMoreOutstanding"),
                                         [this] {
                                             m_outstandingShown += kPage;
                                             rebuild();
                                         },
                                         content));
    }

    const QList<PaymentRecord> shown = history(m_state.payments, m_filter, core::Clock::now());
    auto *historyRow = new QHBoxLayout;
    historyRow->addWidget(text(ZELTO_I18N("مێژووی وەرگرتنی پارە"), content, 12, true), 1);
    auto *count = access_kit::label(QString::number(shown.size()) + QLatin1Char(' ') + tr_(QStringLiteral("تۆمار")), content, 9, false, kGrey, false);
    count->setObjectName(QStringLiteral("historyCount"));
    historyRow->addWidget(count);
    column->addLayout(historyRow);
    auto *chips = new QHBoxLayout;
    for (const QString &chip : {kFilterAll, kFilterToday, kFilterCash}) {
        auto *button = new TextButton(chip, content);
        button->setObjectName(QStringLiteral("historyFilter_") + QString::number(chips->count()));
        button->setCheckable(true);
        button->setChecked(chip == m_filter);
        connect(button, &QPushButton::clicked, this, [this, chip] { setFilter(chip); });
        chips->addWidget(button);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    if (shown.isEmpty())
        column->addWidget(new EmptyState(glyph::payments, ZELTO_I18N("هێشتا هیچ پارەدانێک تۆمار نەکراوە"), {}, {}, {}, content));
    for (qsizetype i = 0; i < std::min<qsizetype>(shown.size(), m_historyShown); ++i)
        column->addWidget(paymentTile(shown[i], !isOnLiveInvoice(shown[i], m_state.invoices), content));
    if (shown.size() > m_historyShown) {
        column->addWidget(showMoreButton(shown.size() - m_historyShown, QStringLiteral("showMorePayments"),
                                         [this] {
                                             m_historyShown += kPage;
                                             rebuild();
                                         },
                                         content));
    }
    column->addStretch(1);
    alignToReadingSide(content);
    m_content = content;
    m_holder->addWidget(content);
}

QWidget *PaymentsScreen::header(QWidget *parent, bool anyOutstanding)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *back = new QPushButton(row);
    back->setObjectName(QStringLiteral("paymentsBackButton"));
    icons::setButtonIcon(back, icons::directional(icons::glyph::arrowBack), kGold, 22);
    back->setToolTip(tr_(QStringLiteral("گەڕانەوە")));
    back->setEnabled(bool(m_onBack));
    connect(back, &QPushButton::clicked, this, &PaymentsScreen::onBackRequested);
    layout->addWidget(back, 0, Qt::AlignTop);
    layout->addWidget(new SectionTitle(ZELTO_I18N("پارەدانەکان"), ZELTO_I18N("وەرگرتن و بەڕێوەبردنی قەرزی کڕیارەکان"), nullptr,
                                       std::nullopt, row),
                      1);
    auto *report = new QPushButton(row);
    report->setObjectName(QStringLiteral("paymentsReportButton"));
    icons::setButtonIcon(report, glyph::pdf, kGold, 22);
    report->setToolTip(tr_(QStringLiteral("کشف حسابی پارەدان / PDF")));
    report->setEnabled(bool(m_openReport));
    connect(report, &QPushButton::clicked, this, [this] {
        if (m_openReport)
            m_openReport();
    });
    layout->addWidget(report, 0, Qt::AlignTop);
    auto *receive = iconButton(ZELTO_I18N("پارە وەرگرە"), glyph::payments, row, true);
    receive->setObjectName(QStringLiteral("receivePaymentButton"));
    receive->setEnabled(anyOutstanding);
    connect(receive, &QPushButton::clicked, this, [this] { _showRecordPayment(); });
    layout->addWidget(receive, 0, Qt::AlignTop);
    return row;
}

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

QWidget *PaymentsScreen::hero(QWidget *parent, double collected, double outstanding, int count)
{
    QFrame *box = card(parent, "paymentHero", kGold, true, 20);
    auto *column = new QVBoxLayout(box);
    column->addWidget(access_kit::captionLabel(tr_(QStringLiteral("COLLECTION CENTER")), box, 9, true, kGold));
    auto *values = new QHBoxLayout;
    const auto value = [box](const QString &label, const QString &amount, const QColor &color, const char *name) {
        auto *cell = new QVBoxLayout;
        auto *figure = access_kit::label(amount, box, 16, true, color, false);
        figure->setObjectName(QString::fromLatin1(name));
        cell->addWidget(figure);
        cell->addWidget(text(label, box, 8.5, false, QColor(0xC9, 0xD1, 0xDB)));
        return cell;
    };
    values->addLayout(value(ZELTO_I18N("کۆی وەرگیراو"), format::money(collected), kGreen, "collectedTotal"), 1);
    values->addLayout(value(ZELTO_I18N("قەرزی ماوە"), format::money(outstanding), kRed, "outstandingTotal"), 1);
    column->addLayout(values);
    auto *line = access_kit::label(QString::number(count) + QLatin1Char(' ') + tr_(QStringLiteral("وەسڵی کراوە")) + QStringLiteral(" • ") + m_state.currency, box, 9, false, {}, false);
    line->setObjectName(QStringLiteral("outstandingCountLine"));
    line->setStyleSheet(QStringLiteral("color: #C9D1DB;"));
    column->addWidget(line);
    return box;
}

QWidget *PaymentsScreen::outstandingCard(const InvoiceRecord &invoice, double due, QWidget *parent)
{
    QFrame *box = card(parent, "outstandingCard", kRed);
    auto *row = new QHBoxLayout(box);
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::label(ZeltoStoredWords::text(invoice.customerName), box, 10.5, true, {}, false));
    texts->addWidget(access_kit::label(invoice.invoiceNo + QStringLiteral(" • ") + format::dateTimeText(invoice.date), box, 8.5,
                                       false, kGrey));
    auto *remaining = access_kit::label(tr_(QStringLiteral("ماوە:")) + QLatin1Char(' ')
                                            + format::transactionMoney(due, invoice.currency, effectiveRate(invoice.exchangeRate)),
                                        box, 9, true, kRed);
    remaining->setObjectName(QStringLiteral("outstandingDue"));
    texts->addWidget(remaining);
    row->addLayout(texts, 1);
    auto *collect = new TextButton(ZELTO_I18N("وەرگرتن"), box);
    collect->setObjectName(QStringLiteral("collectButton"));
    connect(collect, &QPushButton::clicked, this, [this, invoice] { _showRecordPayment(invoice); });
    row->addWidget(collect);
    return box;
}

QWidget *PaymentsScreen::paymentTile(const PaymentRecord &payment, bool voided, QWidget *parent)
{
    QFrame *box = card(parent, "paymentTile", voided ? kRed : kGreen);
    auto *row = new QHBoxLayout(box);
    auto *texts = new QVBoxLayout;
    texts->addWidget(access_kit::label(ZeltoStoredWords::text(payment.customerName), box, 10.5, true, {}, false));
    QString details = payment.invoiceNo + QStringLiteral(" • ") + ZeltoStoredWords::text(payment.method) + QStringLiteral(" • ") + payment.currency
                      + QLatin1Char('\n') + format::dateTimeText(payment.date);
    if (!payment.reference.isEmpty())
        details += QStringLiteral(" • ") + payment.reference;
    if (voided)
        details += QStringLiteral(" • VOIDED / قاسە خۆکارانە گەڕاوەتەوە");
    auto *detailLabel = access_kit::label(details, box, 8.5, false, kGrey);
    detailLabel->setObjectName(QStringLiteral("paymentDetails"));
    detailLabel->setMaximumHeight(detailLabel->fontMetrics().lineSpacing() * 3 + 4);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    auto *amounts = new QVBoxLayout;
    const double rate = effectiveRate(payment.exchangeRate);
    auto *amount = access_kit::label(QStringLiteral("+") + format::transactionMoney(payment.amount, payment.currency, rate), box, 10,
                                     true, voided ? kRed : kGreen, false);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amounts->addWidget(amount);
    amounts->addWidget(access_kit::label(format::dualMoney(payment.amount, m_state.usdRate), box, 8, false, kGrey, false));
    auto *pdf = new TextButton(ZELTO_I18N("کردنەوەی PDF"), box);
    pdf->setObjectName(QStringLiteral("paymentPdfButton"));
    icons::setButtonIcon(pdf, glyph::pdf, kGold, 18);
    connect(pdf, &QPushButton::clicked, this, [this, payment] { _openPaymentPdf(payment); });
    amounts->addWidget(pdf);
    row->addLayout(amounts);
    return box;
}

void PaymentsScreen::_showRecordPayment(const std::optional<InvoiceRecord> &invoice)
{
    PaymentEditorSheet::collect(m_state, invoice, this);
}

void PaymentsScreen::_openPaymentPdf(const PaymentRecord &payment)
{
    const Reprint reprint = reprintOf(payment, m_state.invoices, m_state.creditNotes, m_state.payments, m_state.customers,
                                      m_state.wallets);
    try {
        PaymentVoucherPdfService::openCustomerReceipt(this, {reprint.allocation}, payment.currency, reprint.customer, payment.date,
                                                      payment.method, reprint.amount, reprint.balanceAfter,
                                                      reprint.balanceBefore, reprint.receiptNumber,
                                                      document_inputs::issuer(m_state),
                                                      reprint.walletName, payment.note, payment.reference);
    } catch (const std::exception &error) {
        access_kit::showMessage(this, tr_(QString::fromUtf8(error.what())));
    }
}
