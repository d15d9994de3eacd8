// The invoice details sheet, the quick payment with its cash receipt, and the invoice PDF reprints.

#include "screens/invoices/invoice_sheets.h"

#include "state/app_state.h"
#include "screens/common/document_inputs.h"
#include "core/clock.h"
#include "core/format/bidi_text.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/invoice_rules.h"
#include "platform/pdf_presenter.h"
#include "screens/invoices/invoices_screen.h"
#include "services/database/database_service.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace invoice_centre;
namespace glyph = invoice_ui::glyph;

namespace {

// These words are both the translation keys for the list and the values handed to recordPayment
// and to the receipt. Changing one changes what is recorded, not just what is shown.
const QStringList kPaymentMethods = {QStringLiteral("Cash"), QStringLiteral("Bank transfer"), QStringLiteral("Card"),
                                     QStringLiteral("Mobile wallet")};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(tinted(ZeltoColors::muted, 0.3).name(QColor::HexArgb)));
    return line;
}

// Finds the saved customer of an invoice, by id first and then by name. The name is also tried
// when the id is set but matches nobody. Names are compared without outer spaces but with case, so
// "Shop A " matches "Shop A" and not "shop a"; of several customers with the same name, the first
// in the list is taken. An empty name matches nobody.
std::optional<Customer> invoiceCustomer(const AppState &state, const InvoiceRecord &invoice)
{
    if (invoice.customerId) {
        for (const Customer &customer : state.customers) {
            if (customer.id == invoice.customerId)
                return customer;
        }
    }
    const QString name = invoice.customerName.trimmed();
    if (!name.isEmpty()) {
        for (const Customer &customer : state.customers) {
            if (customer.name.trimmed() == name)
                return customer;
        }
    }
    return std::nullopt;
}

} // namespace

// ---- Details sheet ----

namespace {

// Joins the invoice with the credit sums the screen holds for it. The constructor and follow()
// both use it, so a refreshed sheet is worked out in the same way as a new one.
invoice_centre::InvoiceFigures figuresOf(const InvoicesScreen &screen, const InvoiceRecord &invoice)
{
    return InvoiceFigures::of(invoice, invoice_centre::CreditSums{screen.creditedFor(invoice), screen.customerCreditFor(invoice), 0});
}

} // namespace

// Keeps a copy of the invoice and its figures, draws them, and then follows the application state:
// after a payment, credit note or edit, the reload of the lists leads to follow(), which redraws
// the sheet. Dialogs opened from here therefore need not update it themselves.
InvoiceDetailsSheet::InvoiceDetailsSheet(InvoicesScreen &screen, const InvoiceRecord &invoice)
    : invoice_ui::Sheet(&screen, QStringLiteral("invoiceDetailsSheet"))
    , m_screen(screen)
    , m_invoice(invoice)
    , m_figures(figuresOf(screen, invoice))
{
    draw();
    // Added once, after the first drawing. draw() puts its content at position 0, so later
    // contents also land above this stretch and stay at the top of the sheet.
    column()->addStretch(1);
    // With the sheet as context, the connection ends when the sheet is destroyed. A change
    // signalled while the state is still loading is passed over.
    connect(&screen.appState(), &AppState::changed, this, [this] {
        if (!m_screen.appState().loading)
            follow();
    });
    resize(640, 760);
}

// Takes over the newest record of the same invoice and redraws. If the invoice is no longer in the
// list, the sheet keeps showing what it had. The check for an id comes first because two empty ids
// compare equal, and an unsaved invoice could otherwise be mistaken for another one.
void InvoiceDetailsSheet::follow()
{
    if (!m_invoice.id)
        return;
    for (const InvoiceRecord &current : std::as_const(m_screen.appState().invoices)) {
        if (current.id != m_invoice.id)
            continue;
        const invoice_centre::InvoiceFigures figures = figuresOf(m_screen, current);
        m_invoice = current;
        m_figures = figures;
        draw();
        return;
    }
}

// Builds the whole content again from m_invoice and m_figures, so both must be up to date before
// the call, as follow() takes care of. Rows and buttons are never changed in place. Which buttons
// appear depends on whether the invoice is voided and whether something is still due.
void InvoiceDetailsSheet::draw()
{
    // The old rows go later: the action drawing the sheet may have started from one of them.
    if (m_content) {
        column()->removeWidget(m_content);
        retireWidget(m_content);
    }
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("invoiceDetailsContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    // Position 0 keeps the new content above the stretch that the constructor adds once at the
    // end.
    this->column()->insertWidget(0, m_content);
    QWidget *const parent = m_content;
    const auto money = [this](double amount) { return invoiceMoney(m_invoice, amount); };

    auto *header = new QHBoxLayout;
    auto *tile = icons::label(glyph::receipt, kGold, 22, parent);
    tile->setFixedSize(42, 42);
    header->addWidget(tile);
    auto *number = invoice_ui::plain(m_invoice.invoiceNo, parent, 1.25, true);
    number->setObjectName(QStringLiteral("invoiceNumber"));
    header->addWidget(number, 1);
    // Voided is tested first, so a voided invoice shows that badge even when its figures still
    // have an amount due.
    const CardBadge badge = m_invoice.isVoided ? CardBadge::voided : m_figures.hasDue ? CardBadge::due : CardBadge::paid;
    header->addWidget(invoice_ui::badge(badgeText(badge), badgeColor(badge), parent));
    column->addLayout(header);

    column->addWidget(invoice_ui::detailRow(ZELTO_I18N("کڕیار"), ZeltoStoredWords::text(m_invoice.customerName), glyph::person, parent));
    column->addWidget(invoice_ui::detailRow(ZELTO_I18N("بەروار"), format::dateTimeText(m_invoice.date), glyph::calendar, parent));
    column->addWidget(invoice_ui::detailRow(ZELTO_I18N("شێوازی پارەدان"), ZeltoStoredWords::text(invoice_rules::paymentMethodOf(m_invoice)), glyph::payments, parent));
    column->addWidget(divider(parent));
    column->addWidget(invoice_ui::detailRow(ZELTO_I18N("کۆی گشتی"), money(m_figures.total), glyph::sum, parent, kGold));
    // The credit and the total after it appear only when something was credited. Without a credit
    // the second total would just repeat the first.
    if (m_figures.credited > 0) {
        column->addWidget(invoice_ui::detailRow(ZELTO_I18N("گەڕاندنەوە / Credit note"),
                                                format::signedAmount(QStringLiteral("- "), money(m_figures.credited)), glyph::assignmentReturn,
                                                parent, kOrange));
        column->addWidget(invoice_ui::detailRow(ZELTO_I18N("کۆی دوای گەڕاندنەوە"), money(m_figures.net), glyph::sum, parent, kGold));
    }
    column->addWidget(invoice_ui::detailRow(ZELTO_I18N("پارەی وەرگیراو"), money(m_figures.paid), glyph::checkCircle, parent, kGreen));
    // The colour follows the threshold and not zero: an amount at or below kDueThreshold is shown
    // in green as settled, so a tiny remainder does not turn the row red.
    column->addWidget(invoice_ui::detailRow(ZELTO_I18N("پارەی ماوە"), money(m_figures.due), glyph::pending, parent,
                                            m_figures.due <= kDueThreshold ? kGreen : kRed));

    // Makes one action button, connects it and appends it to the column, so the order of the calls
    // below is the order on the sheet. The reference captures are good only while draw() runs; the
    // action itself is copied into the connection and must capture nothing but this.
    const auto add = [&](const QString &label, const QColor &color, bool filled, char16_t icon, const QString &name,
                         auto action) {
        QPushButton *button = invoice_ui::actionButton(label, color, filled, icon, parent, name);
        connect(button, &QPushButton::clicked, this, action);
        column->addWidget(button);
        return button;
    };
    // The two branches offer different actions: a voided invoice can be restored or deleted for
    // good, while an active one can be paid, edited, returned or voided. The PDF row after them is
    // shown in both cases.
    if (m_invoice.isVoided) {
        column->addWidget(invoice_ui::detailRow(ZELTO_I18N("دۆخ"), tr_(QStringLiteral("وەسڵ ڕەشکراوەتەوە")), glyph::block, parent, kRed));
        if (!m_invoice.voidReason.isEmpty())
            column->addWidget(invoice_ui::detailRow(ZELTO_I18N("هۆکار"), m_invoice.voidReason, glyph::info, parent));
        add(ZELTO_I18N("گەڕاندنەوەی وەسڵ بۆ دۆخی چالاک"), kGold, true, glyph::restore, QStringLiteral("restoreButton"),
            [this] { invoice_sheets::restoreVoidedInvoice(*this); });
        add(ZELTO_I18N("مێژووی کردارەکانی بەڕێوەبەر / Audit"), kBlue, false, glyph::history, QStringLiteral("auditButton"),
            [this] { invoice_sheets::showAdminHistorySheet(this, m_screen.appState(), m_invoice); });
        add(ZELTO_I18N("سڕینەوەی هەمیشەیی — ADMIN"), kRed, false, glyph::deleteForever, QStringLiteral("deleteButton"),
            [this] { invoice_sheets::showDeleteVoidedInvoiceSheet(*this); });
    } else {
        // Offered only while the figures show an amount due. After the last payment the redraw
        // through follow() takes the button away.
        if (m_figures.hasDue)
            add(ZELTO_I18N("پارەدان لە وەسڵەوە"), kGreen, true, glyph::payments, QStringLiteral("payButton"),
                [this] { quickPayment(); });
        add(ZELTO_I18N("دەستکاری کاڵاکانی وەسڵ"), kGold, true, glyph::edit, QStringLiteral("editButton"),
            [this] { invoice_sheets::editInvoice(*this); });
        add(ZELTO_I18N("گەڕاندنەوەی کاڵا / Credit Note"), kOrange, false, glyph::assignmentReturn,
            QStringLiteral("creditNoteButton"), [this] { invoice_sheets::showRefundSheet(*this); });
        auto *info = new QFrame(parent);
        info->setObjectName(QStringLiteral("adminInfo"));
        // The rule names the frame so that the labels inside it, which are frames to Qt as well,
        // do not pick up the red border.
        info->setStyleSheet(QStringLiteral("QFrame#adminInfo { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(tinted(kRed, 0.06).name(QColor::HexArgb), tinted(kRed, 0.3).name(QColor::HexArgb)));
        auto *infoRow = new QHBoxLayout(info);
        infoRow->addWidget(icons::label(glyph::admin, kRed, 18, info), 0, Qt::AlignTop);
        infoRow->addWidget(invoice_ui::text(ZELTO_I18N("ADMIN CONTROL • ڕەشکردنەوە بە Transaction ـێکی یەکپارچە: کۆگا، سریاڵ، "
                                                       "قاسە/Wallet، قەرزی کڕیار و ڕاپۆرت هەمووی خۆکارانە sync دەبن."),
                                            info, 0.9, false, ZeltoColors::muted),
                           1);
        column->addWidget(info);
        add(ZELTO_I18N("ڕەشکردنەوەی ADMIN • فول ئۆتۆماتیک"), kRed, false, glyph::block, QStringLiteral("voidButton"),
            [this] { invoice_sheets::showVoidInvoiceSheet(*this); });
        QPushButton *audit = invoice_ui::actionButton(ZELTO_I18N("مێژووی Admin / Audit"), kBlue, false, glyph::history, parent,
                                                      QStringLiteral("auditButton"));
        audit->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-weight: 700; }")
                                 .arg(invoice_ui::readableInk(kBlue).name()));
        connect(audit, &QPushButton::clicked, this,
                [this] { invoice_sheets::showAdminHistorySheet(this, m_screen.appState(), m_invoice); });
        column->addWidget(audit);
    }
    auto *pdfRow = new QHBoxLayout;
    QPushButton *pdf = invoice_ui::actionButton(QStringLiteral("PDF"), kGold, false, glyph::pdf, parent, QStringLiteral("pdfButton"));
    QPushButton *share = invoice_ui::actionButton(ZELTO_I18N("ناردن"), kGold, true, glyph::share, parent, QStringLiteral("shareButton"));
    connect(pdf, &QPushButton::clicked, this, [this] { previewInvoice(); });
    connect(share, &QPushButton::clicked, this, [this] { shareInvoice(); });
    pdfRow->addWidget(pdf);
    pdfRow->addWidget(share);
    column->addLayout(pdfRow);
}

// Looks through all descendants by object name, and gives null when there is no such button. As
// the buttons depend on the invoice's state, callers have to test the result and should not keep
// the pointer across a draw().
QPushButton *InvoiceDetailsSheet::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// The start values are worked out at the moment of the press, from the figures the sheet shows
// then. The payment sheet keeps them unchanged while it is open.
void InvoiceDetailsSheet::quickPayment()
{
    auto *sheet = new QuickPaymentSheet(*this, quickPaymentStart(m_invoice, m_figures));
    sheet->present();
}

// Asks for a language, builds the PDF and shows it. A dismissed choice ends the call without a
// message, while errors from reading the items or building the document end in the message bar.
// The sheet may be gone when the choice returns, so the guard is tested before members are used
// again.
void InvoiceDetailsSheet::previewInvoice()
{
    QPointer<InvoiceDetailsSheet> guard(this);
    const auto language = invoice_sheets::chooseInvoiceLanguage(this);
    if (!language || !guard)
        return;
    try {
        const QByteArray bytes = invoice_sheets::buildInvoicePdf(m_screen.appState(), m_invoice, *language);
        // Tested a second time because the preview takes this sheet as its host.
        if (!guard)
            return;
        PdfService::previewBytes(this, bytes, m_invoice.invoiceNo);
    } catch (const std::exception &error) {
        if (guard)
            MessageBar::showRaw(this, tr_(QStringLiteral("نەتوانرا PDF ـی وەسڵەکە بکرێتەوە:")) + QLatin1Char(' ')
                                          + invoice_ui::fullError(error),
                                true);
    }
}

// Takes the same path as previewInvoice() and ends in sharing. shareBytes gets only the bytes and
// the invoice number, not the sheet, so the guard is needed again only for the error message.
void InvoiceDetailsSheet::shareInvoice()
{
    QPointer<InvoiceDetailsSheet> guard(this);
    const auto language = invoice_sheets::chooseInvoiceLanguage(this);
    if (!language || !guard)
        return;
    try {
        const QByteArray bytes = invoice_sheets::buildInvoicePdf(m_screen.appState(), m_invoice, *language);
        PdfService::shareBytes(bytes, m_invoice.invoiceNo);
    } catch (const std::exception &error) {
        if (guard)
            MessageBar::showRaw(this, tr_(QStringLiteral("نەتوانرا PDF ـی وەسڵەکە بنێردرێت:")) + QLatin1Char(' ')
                                          + invoice_ui::fullError(error),
                                true);
    }
}

// ---- Quick payment ----

QuickPaymentSheet::QuickPaymentSheet(InvoiceDetailsSheet &details, const QuickPaymentStart &start)
    : invoice_ui::Sheet(&details, QStringLiteral("quickPaymentSheet"), 620)
    , m_details(&details)
    , m_invoice(details.invoice())
    , m_start(start)
{
    AppState &state = details.screen().appState();
    QVBoxLayout *column = this->column();
    const QString number = m_invoice.invoiceNo;
    column->addWidget(new Text([number] { return tr_(QStringLiteral("پارەدان بۆ ")) + number; }, this));
    // The due amount comes from the start values and is formatted with the rate stored beside it.
    // The text is fixed when the sheet opens, and save() checks the payment against the same
    // start.due, so the limit shown and the limit used come from one source.
    const QString dueText = format::transactionMoney(start.due, m_invoice.currency, start.rate);
    auto *due = new Text([dueText] { return tr_(QStringLiteral("پارەی ماوە: ")) + dueText; }, this);
    due->setObjectName(QStringLiteral("dueLine"));
    due->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(kOrange.name()));
    column->addWidget(due);

    column->addWidget(invoice_ui::text(ZELTO_I18N("بڕی وەرگیراو"), this, 0.9, false, ZeltoColors::muted));
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(icons::label(glyph::payments, kGreen, 20, this));
    m_amount = new QLineEdit(start.amountText, this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(invoice_ui::plain(format::currencyCompactLabel(m_invoice.currency), this));
    column->addLayout(amountRow);

    column->addWidget(invoice_ui::text(ZELTO_I18N("شێوازی پارەدان"), this, 0.9, false, ZeltoColors::muted));
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("methodBox"));
    // Shows the translated method but carries the untranslated word as data, which is what save()
    // and finish() read.
    for (const QString &method : kPaymentMethods)
        m_method->addItem(tr_(method), method);
    column->addWidget(m_method);

    column->addWidget(invoice_ui::text(ZELTO_I18N("والێتی وەرگرتن"), this, 0.9, false, ZeltoColors::muted));
    m_wallet = new QComboBox(this);
    m_wallet->setObjectName(QStringLiteral("walletBox"));
    // Lists only stored wallets in the invoice's own currency, so an invoice in USD offers USD
    // wallets and nothing else. If there are none, the box stays empty and its current data is
    // invalid, which save() recognises as no wallet.
    for (const WalletAccount &wallet : state.wallets) {
        if (!wallet.id || wallet.currency != m_invoice.currency)
            continue;
        // A wallet without an entry among the balances is shown with 0.
        const double balance = state.walletBalances.value(*wallet.id, 0.0);
        m_wallet->addItem(icons::icon(glyph::bank, ZeltoColors::muted, 18),
                          ZeltoStoredWords::text(wallet.name) + QStringLiteral(" • ") + GlobalMoneyRuntime::format(balance, wallet.currency)
                              + QLatin1Char(' ') + wallet.currency,
                          *wallet.id);
    }
    column->addWidget(m_wallet);
    const QString walletHint = QStringLiteral("تەنها صندوقی ") + m_invoice.currency;
    column->addWidget(new Text([walletHint] { return tr_(walletHint); }, this));

    m_save = invoice_ui::actionButton(ZELTO_I18N("تۆمارکردن + سند قبض PDF"), kGreen, true, glyph::check, this,
                                      QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    column->addWidget(m_save);
    column->addStretch(1);
    resize(600, 520);
}

// Checks the entry, records the payment and hands over to finish(). An entry that is refused, or a
// write that fails, leaves the sheet open with what was typed. Without the details sheet there is
// no way to the application state, so nothing is done.
void QuickPaymentSheet::save()
{
    if (!m_details)
        return;
    // The test for valid data matters because toLongLong() on an empty choice gives 0, which would
    // look like a real wallet id.
    const std::optional<qint64> walletId = m_wallet->currentData().isValid()
        ? std::optional<qint64>(m_wallet->currentData().toLongLong())
        : std::nullopt;
    // Gets the amount as typed, the due of the time of opening, and whether a wallet was chosen.
    // An empty result means refused; otherwise it holds the amount that goes to the database.
    const auto base = acceptedPaymentBase(m_invoice, m_amount->text(), m_start.due, walletId.has_value());
    if (!base) {
        MessageBar::show(this, QStringLiteral("بڕ یان والێت دروست نییە."), true);
        return;
    }
    QString receipt;
    try {
        receipt = m_details->screen().appState().database.recordPayment(*base, core::Clock::now(), m_invoice,
                                                                          m_method->currentData().toString(), walletId);
    } catch (const std::exception &error) {
        MessageBar::showRaw(this, invoice_ui::fullError(error), true);
        return;
    }
    // Called outside the try block, since the payment is recorded by now. A problem while the
    // receipt is made must not appear as a failed payment, or the user might enter it twice.
    finish(receipt);
}

// Runs after the payment is stored: it closes this sheet, reloads the lists, opens the cash
// receipt and then closes the details. A failure in the reload or in the receipt is reported but
// does not undo the payment.
void QuickPaymentSheet::finish(const QString &receiptNumber)
{
    // The amount in the invoice's currency, as the user entered it. The receipt uses this one,
    // while the base amount found in save() goes only to the database.
    const double typed = readTypedNumber(m_amount->text());
    const QString method = m_method->currentData().toString();
    // With no wallet chosen this is -1, so the search below finds nothing and the receipt shows a
    // dash for the wallet.
    const qint64 walletId = m_wallet->currentData().isValid() ? m_wallet->currentData().toLongLong() : -1;
    QPointer<InvoiceDetailsSheet> details = m_details;
    hide();
    close();
    if (!details)
        return;
    InvoicesScreen &screen = details->screen();
    AppState &state = screen.appState();
    // The payment went through: when the lists cannot be read again, the details and their pay
    // button go, the page says it was recorded, and the receipt still opens.
    if (!invoice_sheets::reloadAfterWrite(state, &screen))
        details->close();
    // The receipt needs a host that is on screen. If the details sheet was closed above or is
    // hidden, the invoice screen takes its place.
    QWidget *const context = details && details->isVisible() ? static_cast<QWidget *>(details.data()) : &screen;

    pdfdoc::CustomerParty customer;
    // The name on the invoice is the fallback. When the invoice has a customer id that is found in
    // the list, the saved record replaces the whole party, including the name. Unlike
    // invoiceCustomer(), there is no search by name here.
    customer.name = m_invoice.customerName;
    if (m_invoice.customerId) {
        for (const Customer &saved : state.customers) {
            if (saved.id == m_invoice.customerId) {
                // Filled by position, so the order of these values has to match the fields of
                // CustomerParty.
                customer = {saved.id, saved.name, saved.phone, saved.address, saved.openingBalance,
                            saved.openingCurrency, saved.creditLimit, int(saved.paymentTermsDays)};
                break;
            }
        }
    }
    QString walletName = QStringLiteral("—");
    for (const WalletAccount &wallet : state.wallets) {
        if (wallet.id && *wallet.id == walletId)
            walletName = wallet.name;
    }
    // A receipt can list several invoices; this one has a single entry, so its amount equals the
    // total passed below.
    const VoucherAllocation allocation{m_invoice.invoiceNo, m_invoice.date, typed, m_invoice.currency, method};
    try {
        // The due before the payment and the remainder after it are both given in the invoice's
        // currency. With 100 due, 40 typed leaves 60; anything typed above 100 leaves 0 and not a
        // negative remainder.
        PaymentVoucherPdfService::openCustomerReceipt(context, {allocation}, m_invoice.currency, customer,
                                                      core::Clock::now(), method, typed,
                                                      std::max(m_start.dueInCurrency - typed, 0.0), m_start.dueInCurrency,
                                                      receiptNumber, document_inputs::issuer(state), walletName);
    } catch (const std::exception &error) {
        MessageBar::showRaw(&screen,
                            tr_(QStringLiteral("پارەدان تۆمار کرا، بەڵام PDF ـی پسوولە نەکرایەوە:")) + QLatin1Char(' ')
                                + invoice_ui::fullError(error),
                            true);
    }
    // Closed only after the receipt has been opened, because the details sheet may be its host. If
    // the reload failed, it has been closed already.
    if (details)
        details->close();
}

// ---- PDFs ----

namespace invoice_sheets {

// Lets the user pick the language of the PDF. The result is empty both when no presenter is
// installed and when the choice is dismissed; the callers treat the two alike and simply stop.
std::optional<InvoiceLanguage> chooseInvoiceLanguage(QObject *context)
{
    PdfPresenter *presenter = PdfPresenter::installed();
    if (!presenter)
        return std::nullopt;
    // translate, language, text fields, globe, translate
    static const char16_t kIcons[] = {0xe8e2, 0xe894, 0xe262, 0xe80b, 0xe8e2};
    QList<PdfPresenter::LanguageChoice> choices;
    int index = 0;
    for (InvoiceLanguage language : invoice_language::all) {
        const QString code = invoice_language::code(language);
        // The index moves on for every language, including one skipped below, so leaving one out
        // does not shift the icons of those after it. Past the end the last icon is repeated:
        // index 5 becomes min(5, 4) = 4.
        const char16_t icon = kIcons[std::min<int>(index++, int(std::size(kIcons)) - 1)];
        // Turkish is offered only when its translation is available; the other languages are
        // listed without this check.
        if (language == InvoiceLanguage::turkish && !ZeltoI18n::isLanguageAvailable(code))
            continue;
        choices.append({code, ZeltoI18n::languageName(code), ZeltoI18n::documentLanguageTitle(code), icon});
    }
    const auto chosen = presenter->chooseLanguage(context, tr_(QStringLiteral("زمانی PDF هەڵبژێرە")),
                                                  QStringLiteral("Choose the language for this invoice"), choices, std::nullopt);
    if (!chosen)
        return std::nullopt;
    return invoice_language::fromCode(*chosen);
}

// Gathers everything the PDF needs: the lines from the database, the shop's details from the
// state, and the amounts from the invoice passed in. It catches nothing, so callers must be ready
// for exceptions. An invoice without an id is built with no lines.
QByteArray buildInvoicePdf(AppState &state, const InvoiceRecord &invoice, InvoiceLanguage language)
{
    pdfdoc::InvoiceDocument document;
    if (invoice.id) {
        document.items = document_inputs::saleLines(state.database.getInvoiceItems(*invoice.id));
    }
    const std::optional<Customer> customer = invoiceCustomer(state, invoice);
    document.business.shopName = state.shopName;
    document.business.address = state.businessAddress;
    document.business.logoDataUri = state.businessLogoData;
    document.business.logoFit = state.pdfLogoFit;
    document.business.phone = state.businessPhone;
    document.business.publicEmail = state.businessPublicEmail;
    document.business.services = state.businessServices;
    document.business.logoScale = state.pdfLogoScale;
    document.business.socialLine = state.businessSocialLine;
    document.business.tagline = state.businessTagline;
    document.business.website = state.businessWebsite;
    document.business.partnerLogos = state.partnerLogos;
    document.currency = invoice.currency;
    document.invoiceNumber = invoice.invoiceNo;
    document.paymentMethod = invoice_rules::paymentMethodOf(invoice);
    document.exchangeRate = invoice.exchangeRate;
    document.paid = invoice.paid;
    document.language = language;
    // Without a matching customer record the party keeps its default, and the document relies on
    // the separate name, phone and address below.
    if (customer)
        document.customer = pdfdoc::Party{customer->id, customer->name, customer->phone, customer->address};
    // The name comes from the invoice itself, so the PDF keeps the one written on it even if the
    // customer record now has another. Phone and address come from the record and are empty when
    // none is found.
    document.customerName = invoice.customerName;
    document.customerPhone = customer ? customer->phone : QString();
    document.customerAddress = customer ? customer->address : QString();
    document.invoiceDate = invoice.date;
    // Hands over the stored total, so that the document need not rely on a sum of its lines.
    document.totalOverride = invoice.total;
    document.discount = invoice.discount;
    // The invoice stores the tax as an amount, so the rate is worked back from it: a subtotal of
    // 1,000 with a discount of 100 and a tax of 45 gives 45 * 100 / 900 = 5 percent. When the
    // discount reaches or exceeds the subtotal the rate is 0, which avoids dividing by zero or
    // showing a negative rate.
    document.taxRate = invoice.subtotal > invoice.discount ? invoice.tax * 100.0 / (invoice.subtotal - invoice.discount) : 0.0;
    return PdfService::buildInvoice(document);
}

// Refreshes the lists after something has been written. It turns an exception into a message and
// false, so that callers can tell a failed refresh from a failed write and do not offer to repeat
// the write. Without a message host the failure is known only from the return value.
bool reloadAfterWrite(AppState &state, QWidget *messageHost)
{
    try {
        state.reload();
        return true;
    } catch (const std::exception &error) {
        if (messageHost)
            MessageBar::showRaw(messageHost,
                                tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")) + QLatin1Char(' ')
                                    + invoice_ui::fullError(error),
                                true);
        return false;
    }
}

} // namespace invoice_sheets
