/*
 * Lays out a bottom sheet for one invoice and turns the same data into a PDF on request. The
 * constructor builds all the widgets once from values moved into members, so the sheet does not
 * follow later changes to the invoice. The label and value rows go through addRow, which shows
 * each pair and also records it for rows(). The PDF button leads to openPdf, which calls buildPdf
 * and hands the bytes to the preview; buildPdf reads the members and the application state, not
 * the widgets.
 */
#include "screens/sold_sales/sold_invoice_details.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/money.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/document_inputs.h"
#include "screens/sold_sales/sold_sales_screen.h"
#include "services/pdf/pdf_service.h"
#include "widgets/code39.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

namespace glyph {
constexpr char16_t receipt = 0xe8b0;
constexpr char16_t qr = 0xef6b;
constexpr char16_t pdf = 0xe415;
} // namespace glyph

// The sales list defines the same two values for its cards. Change both places together, or a card
// and its sheet will show one status in two colours.
const QColor paidColor{0x35, 0xC9, 0x78};
const QColor dueColor{0xF3, 0x9B, 0x32};

// Text made only of spaces counts as blank too; anything else is shown without its outer spaces.
QString blankAsDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text.trimmed();
}

// Makes a titled frame and points body at its layout, replacing whatever the caller's pointer
// held. The frame has no parent yet, so the caller must add it to a layout, which then passes
// ownership to the widget that layout belongs to.
QFrame *detailPanel(const QString &title, char16_t icon, QVBoxLayout *&body)
{
    auto *panel = new QFrame;
    // The name ties the style rule to this one frame. A rule without the selector would also reach
    // the child widgets and draw a border around them.
    panel->setObjectName(QStringLiteral("soldDetailPanel"));
    panel->setStyleSheet(QStringLiteral("#soldDetailPanel { border: 1px solid %1; border-radius: 18px; }")
                             .arg(tinted(ZeltoColors::muted, 0.30).name(QColor::HexArgb)));
    body = new QVBoxLayout(panel);
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->addWidget(icons::label(icon, ZeltoColors::accent, 20));
    auto *name = new Text(title);
    name->setStyleSheet(QStringLiteral("font-weight: 900;"));
    head->addWidget(name, 1);
    body->addLayout(head);
    return panel;
}

} // namespace

// The caller works out the remaining amount, because credit notes count towards it and the sheet
// is not given them. The sheet takes 94 percent of the window's height.
SoldInvoiceDetails::SoldInvoiceDetails(AppState &state, InvoiceRecord invoice, std::optional<Customer> customer,
                                       QList<SaleItem> lines, double due, QWidget *window)
    : BottomSheet(window, 0.94)
    , m_state(state)
    , m_invoice(std::move(invoice))
    , m_customer(std::move(customer))
    , m_lines(std::move(lines))
    , m_due(due)
{
    // One test decides the colour for both the header icon and the remaining amount row, so the
    // two cannot disagree.
    const QColor status = core::isOwing(m_due) ? dueColor : paidColor;

    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::receipt, status, 30));
    auto *titles = new QVBoxLayout;
    auto *number = new QLabel(m_invoice.invoiceNo);
    number->setObjectName(QStringLiteral("soldDetailNumber"));
    number->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 900;"));
    titles->addWidget(number);
    titles->addWidget(new QLabel(format::dateText(m_invoice.date) + QStringLiteral(" • ")
                                 + ZeltoI18n::translate(m_invoice.paymentMethod)));
    header->addLayout(titles, 1);
    auto *pdfButton = new QToolButton;
    pdfButton->setObjectName(QStringLiteral("soldDetailPdf"));
    icons::setButtonIcon(pdfButton, glyph::pdf, ZeltoColors::accent, 22);
    pdfButton->setToolTip(ZeltoI18n::translate(QStringLiteral("PDF")));
    connect(pdfButton, &QToolButton::clicked, this, &SoldInvoiceDetails::openPdf);
    header->addWidget(pdfButton);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("soldDetailClose"));
    icons::setButtonIcon(close, icons::glyph::close, ZeltoColors::muted, 22);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    content()->addLayout(header);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the sheet; otherwise it would stay at its own size inside
    // the scroll area.
    scroll->setWidgetResizable(true);
    auto *bodyWidget = new QWidget;
    auto *body = new QVBoxLayout(bodyWidget);
    body->setSpacing(12);
    scroll->setWidget(bodyWidget);
    // The stretch gives the scroll area all the height left over, while the header above it stays
    // in place during scrolling.
    content()->addWidget(scroll, 1);

    // One pointer serves every panel in turn. Each detailPanel call moves it to the new panel, so
    // the rows of a panel must be added before the next panel is made.
    QVBoxLayout *panelBody = nullptr;
    body->addWidget(detailPanel(QStringLiteral("بارکۆدی وەسڵ / Invoice Barcode"), glyph::qr, panelBody));
    auto *barcodeBox = new QFrame;
    barcodeBox->setObjectName(QStringLiteral("soldBarcodeBox"));
    // White in every theme, since a barcode is read by the contrast of its bars with a light
    // ground.
    barcodeBox->setStyleSheet(QStringLiteral("#soldBarcodeBox { background: white; border: 1px solid #D9D9D9; border-radius: 8px; }"));
    // With margins of 8 above and below, 82 pixels leave at most 66 for the bars.
    barcodeBox->setFixedHeight(82);
    auto *barcodeLayout = new QVBoxLayout(barcodeBox);
    barcodeLayout->setContentsMargins(10, 8, 10, 8);
    barcodeLayout->addWidget(new Code39Painter(barcodeText()));
    panelBody->addWidget(barcodeBox);
    // Shows the cleaned text that was given to the barcode, not the raw number, so the caption can
    // differ from the number in the header.
    auto *barcodeCaption = new QLabel(barcodeText());
    barcodeCaption->setObjectName(QStringLiteral("soldBarcodeText"));
    barcodeCaption->setTextInteractionFlags(Qt::TextSelectableByMouse);
    barcodeCaption->setAlignment(Qt::AlignCenter);
    barcodeCaption->setStyleSheet(QStringLiteral("font-weight: 800; letter-spacing: 1.2px;"));
    panelBody->addWidget(barcodeCaption);

    body->addWidget(detailPanel(QStringLiteral("زانیاری کڕیار"), icons::glyph::person, panelBody));
    // The name comes from the invoice itself, so it is there even without a customer record. Phone
    // and address exist only in that record and fall back to a dash.
    addRow(panelBody, QStringLiteral("ناو"),
           ZeltoStoredWords::text(m_invoice.customerName.isEmpty() ? ZeltoStoredWords::word::cashCustomer : m_invoice.customerName.text()));
    addRow(panelBody, QStringLiteral("مۆبایل"), m_customer ? blankAsDash(m_customer->phone) : QStringLiteral("—"));
    addRow(panelBody, QStringLiteral("ناونیشان"), m_customer ? blankAsDash(m_customer->address) : QStringLiteral("—"));

    body->addWidget(detailPanel(QStringLiteral("کاڵا فرۆشراوەکان"), icons::glyph::inventory, panelBody));
    for (int i = 0; i < m_lines.size(); ++i) {
        const SaleItem &line = m_lines[i];
        auto *row = new QHBoxLayout;
        auto *position = new QLabel(QString::number(i + 1));
        position->setFixedSize(28, 28);
        position->setAlignment(Qt::AlignCenter);
        position->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-weight: 900;")
                                    .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name()));
        // Kept at the top, so the position stays beside the product name when a description or
        // serial numbers make the row taller.
        row->addWidget(position, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(line.product.name);
        name->setObjectName(QStringLiteral("soldLineName"));
        name->setStyleSheet(QStringLiteral("font-weight: 800;"));
        texts->addWidget(name);
        if (!line.product.description.trimmed().isEmpty())
            texts->addWidget(new QLabel(line.product.description));
        if (!line.serialNumbers.isEmpty()) {
            auto *serials = new QLabel(QStringLiteral("Serial: ") + line.serialNumbers.join(QStringLiteral(" • ")));
            serials->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoColors::blue.name()));
            texts->addWidget(serials);
        }
        row->addLayout(texts, 1);
        auto *amounts = new QVBoxLayout;
        // The money formatter is used here for the plain number only; the unit label follows it
        // instead of a currency.
        auto *quantity = new QLabel(format::money(line.qty) + QLatin1Char(' ') + ZeltoI18n::translate(line.effectiveUnitLabel()));
        quantity->setObjectName(QStringLiteral("soldLineQuantity"));
        quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amounts->addWidget(quantity);
        // Quantity times unit price is formed first and then converted by the invoice's rate: 3 at
        // 2500 with a rate of 1500 gives 7500 / 1500 = 5.
        auto *amount = new QLabel(sold_sales::invoiceMoney(m_invoice, line.qty * line.unitPrice));
        amount->setObjectName(QStringLiteral("soldLineAmount"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 800;").arg(ZeltoColors::accent.name()));
        amounts->addWidget(amount);
        row->addLayout(amounts);
        panelBody->addLayout(row);
    }

    body->addWidget(detailPanel(QStringLiteral("پوختەی پارەدان"), icons::glyph::wallet, panelBody));
    addRow(panelBody, QStringLiteral("Subtotal"), sold_sales::invoiceMoney(m_invoice, m_invoice.subtotal));
    addRow(panelBody, QStringLiteral("Discount"), sold_sales::invoiceMoney(m_invoice, m_invoice.discount));
    addRow(panelBody, QStringLiteral("Tax"), sold_sales::invoiceMoney(m_invoice, m_invoice.tax));
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    panelBody->addWidget(divider);
    addRow(panelBody, QStringLiteral("کۆی گشتی"), sold_sales::invoiceMoney(m_invoice, m_invoice.total), true);
    addRow(panelBody, QStringLiteral("پارەی وەرگیراو"), sold_sales::invoiceMoney(m_invoice, m_invoice.paid), false, paidColor);
    // Uses the remainder given to the constructor rather than total minus paid, since credit notes
    // may have entered into it.
    addRow(panelBody, QStringLiteral("ماوە"), sold_sales::invoiceMoney(m_invoice, m_due), true, status);
    addRow(panelBody, QStringLiteral("شێوازی پارەدان"), m_invoice.paymentMethod);
    addRow(panelBody, QStringLiteral("دراو"), m_invoice.currency);
    // The rate row appears for dollar invoices only; for other currencies the list ends with the
    // currency.
    if (m_invoice.currency == QLatin1String("USD"))
        addRow(panelBody, QStringLiteral("Exchange rate"), format::money(m_invoice.exchangeRate));
    // Takes up the spare height, so that a short invoice keeps its panels together at the top.
    body->addStretch(1);
}

// Records the two strings exactly as passed, before any styling, and then shows them at opposite
// ends of one line. The order of calls is therefore the order of rows(). A colour, when given, is
// added after the emphasis style.
void SoldInvoiceDetails::addRow(QLayout *layout, const QString &label, const QString &value, bool emphasis,
                                std::optional<QColor> color)
{
    m_rows.append({label, value});
    auto *row = new QHBoxLayout;
    auto *name = new Text(label);
    name->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(ZeltoColors::muted.name()));
    row->addWidget(name);
    row->addStretch(1);
    auto *shown = new Text(value);
    shown->setObjectName(QStringLiteral("soldDetailValue"));
    QString style = emphasis ? QStringLiteral("font-size: 15px; font-weight: 900;") : QStringLiteral("font-weight: 600;");
    if (color)
        style += QStringLiteral(" color: %1;").arg(color->name());
    shown->setStyleSheet(style);
    row->addWidget(shown);
    // The cast is unchecked, so the layout passed in must really be a QBoxLayout. The vertical
    // layouts from detailPanel are.
    static_cast<QBoxLayout *>(layout)->addLayout(row);
}

QList<std::pair<QString, QString>> SoldInvoiceDetails::rows() const
{
    return m_rows;
}

QString SoldInvoiceDetails::barcodeText() const
{
    return code39::cleaned(m_invoice.invoiceNo);
}

// Assembles the document afresh on each call. The invoice, customer and lines are those the sheet
// was opened with, while the business profile and the language are read at the time of the call.
QByteArray SoldInvoiceDetails::buildPdf() const
{
    pdfdoc::InvoiceDocument document;
    document.business = document_inputs::businessProfile(m_state);
    document.invoiceNumber = m_invoice.invoiceNo;
    document.currency = m_invoice.currency;
    // A missing or negative rate becomes 1, the same rule invoiceMoney uses for the amounts on the
    // sheet.
    document.exchangeRate = m_invoice.exchangeRate > 0 ? m_invoice.exchangeRate : 1;
    document.items = document_inputs::saleLines(m_lines);
    document.discount = m_invoice.discount;
    // The invoice stores tax as an amount but the document takes a rate, so the rate is worked
    // back from subtotal, discount and tax.
    document.taxRate = document_inputs::taxRatePercent(m_invoice.subtotal, m_invoice.discount, m_invoice.tax);
    document.paid = m_invoice.paid;
    document.paymentMethod = m_invoice.paymentMethod;
    document.customer = document_inputs::party(m_customer);
    document.language = document_inputs::documentLanguage(ZeltoI18n::language());
    document.customerName = m_invoice.customerName;
    document.customerPhone = m_customer ? m_customer->phone : QString();
    document.customerAddress = m_customer ? m_customer->address : QString();
    document.invoiceDate = m_invoice.date;
    // The stored total goes along as well, as the invoice's own figure beside the derived tax
    // rate.
    document.totalOverride = m_invoice.total;
    return PdfService::buildInvoice(document);
}

void SoldInvoiceDetails::openPdf()
{
    QByteArray bytes;
    // This runs as a slot, and an exception must not travel out through Qt's event loop. A failed
    // build is logged and returns before the preview is reached.
    try {
        bytes = buildPdf();
    } catch (const std::exception &error) {
        // The sheet stays as it was.
        qWarning().noquote() << "Invoice PDF could not be built:" << error.what();
        return;
    }
    PdfService::previewBytes(this, bytes, m_invoice.invoiceNo, m_invoice.invoiceNo);
}
