/*
 * Shows the sheet in which a customer's payment is entered, stores the payment and opens its
 * receipt as a PDF. Controls write into the PaymentEditorModel, and refresh then redraws the
 * widgets from it, so the model decides what is shown. The customer and invoice boxes are read by
 * position, which works because refresh fills them from the same model lists that the handlers ask
 * for again. Saving has a fixed order: refusal check, database write, reload of the state, PDF,
 * close. Once the write has succeeded, later failures are told as messages and the sheet still
 * closes as accepted.
 */
#include "screens/payments/payment_editor_sheet.h"

#include "state/app_state.h"
#include "screens/common/after_write.h"
#include "screens/common/document_inputs.h"
#include "core/i18n/service_messages.h"
#include "core/clock.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/sheet_kit.h"
#include "screens/payments/collection_rules.h"
#include "services/database/database_service.h"
#include "widgets/icon.h"
#include "widgets/directional_icon.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace sheet_kit;
using namespace collection_rules;

namespace {

// Method keys as stored, shown through translation.
const QStringList kMethods = {QStringLiteral("Cash"), QStringLiteral("Bank transfer"), QStringLiteral("Card"),
                              QStringLiteral("Mobile wallet")};

QString customerLine(const Customer &customer)
{
    // The phone number is one left-to-right run: its groups keep their order beside the name.
    const QString phone = customer.phone.trimmed();
    // A customer with a blank phone is shown by name alone, without a dangling separator.
    return phone.isEmpty() ? customer.name : customer.name + QStringLiteral(" • ") + format::isolated(phone);
}

} // namespace

bool PaymentEditorSheet::collect(AppState &state, const std::optional<InvoiceRecord> &invoice, QWidget *anchor)
{
    const QList<InvoiceRecord> outstanding = collection_rules::outstandingInvoices(state.invoices, state.creditNotes);
    // With nothing left to collect the sheet is not opened at all, and the caller gets the same
    // false as after a cancel.
    if (outstanding.isEmpty())
        return false;
    // exec runs its own event loop, and the anchor may be destroyed while it does. The guard then
    // turns null and the result is false even for a stored payment, so the caller does not go on
    // to use a dead widget.
    QPointer<QWidget> guard(anchor);
    PaymentEditorSheet sheet(state, outstanding, invoice, anchor);
    // The sheet reloads the state itself once the payment is stored, and tells a failing reload.
    return sheet.exec() == QDialog::Accepted && guard;
}

// The model refers to the lists inside the state, so the state must outlive the sheet, and a
// reload of the state shows through in the model at once. build has to run before refresh, which
// touches the widgets that build creates.
PaymentEditorSheet::PaymentEditorSheet(AppState &state, const QList<InvoiceRecord> &outstanding,
                                       const std::optional<InvoiceRecord> &initial, QWidget *anchor)
    : BottomSheet(anchor, 720)
    , m_state(state)
    , m_model(outstanding, initial, state.customers, state.creditNotes, state.wallets)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("paymentEditorSheet"));
    setLayoutDirection(ZeltoI18n::isRtl(state.language()) ? Qt::RightToLeft : Qt::LeftToRight);
    build();
    refresh();
}

// Creates the widgets once and connects them. The customer, invoice and wallet boxes, the summary
// and the currency line stay empty here, because their content depends on the model and is filled
// in by refresh.
void PaymentEditorSheet::build()
{
    QVBoxLayout *column = scrollColumnIn(this, {20, 10, 20, 20}, 8);
    QWidget *content = column->parentWidget();
    column->addWidget(handleBar(content), 0, Qt::AlignHCenter);

    auto *top = new QHBoxLayout;
    auto *back = new QPushButton(content);
    back->setObjectName(QStringLiteral("paymentBackButton"));
    icons::setButtonIcon(back, icons::directional(icons::glyph::arrowBack), kGold, 22);
    back->setToolTip(tr_(QStringLiteral("گەڕانەوە")));
    // Leaving this way rejects the dialog, so collect returns false and nothing is stored.
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(back);
    auto *title = text(ZELTO_I18N("بەڵگەی وەرگرتن / سند قبض"), content, 14, true);
    title->setAlignment(Qt::AlignCenter);
    top->addWidget(title, 1);
    // Blank space as wide as the back button balances it on the other side, which keeps the title
    // in the middle.
    top->addSpacing(back->sizeHint().width());
    column->addLayout(top);
    column->addWidget(text(ZELTO_I18N("کڕیار دیاری بکە، پارەکە بە وەسڵێکی دیاریکراو یان بە کۆی حساب دابەش بکە و PDF ـی سند دروست بکە."),
                           content, 8.5, false, kGrey));

    // The target panel.
    QFrame *panel = card(content, "targetPanel", kGold);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->addWidget(pickedLabel(panel, QStringLiteral("١. کڕیار و جۆری سند"), QStringLiteral("١. العميل ونوع السند"),
                                                               QStringLiteral("۱. مشتری و نوع سند"), QStringLiteral("1. Customer & voucher target"),
                                                               QStringLiteral("1. Müşteri ve makbuz hedefi")));
    panelColumn->addWidget(pickedLabel(panel, 
                                            QStringLiteral("سەرەتا کڕیار دیاری بکە، پاشان یەک وەسڵ یان کۆی حساب هەڵبژێرە."),
                                            QStringLiteral("اختر العميل أولاً ثم حدد فاتورة واحدة أو الحساب بالكامل."),
                                            QStringLiteral("ابتدا مشتری را انتخاب کنید، سپس یک فاکتور یا کل حساب را تعیین کنید."),
                                            QStringLiteral("Choose the customer first, then target one invoice or the full account."),
                                            QStringLiteral("Önce müşteriyi seçin, ardından belirli bir fatura veya tüm hesabı seçin.")));
    panelColumn->addWidget(text(ZELTO_I18N("حسابی کڕیار"), panel, 9, true, kGrey));
    m_customer = new QComboBox(panel);
    m_customer->setObjectName(QStringLiteral("paymentCustomerField"));
    // activated comes only from a choice by the user, not from code that changes the index, so
    // filling the box does not select a customer.
    connect(m_customer, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        // The list is worked out again rather than remembered, so it may have become shorter than
        // the one on screen; the bounds check covers that, and the refresh below redraws the box
        // either way.
        const QList<Customer> eligible = m_model.eligibleCustomers();
        if (index < eligible.size())
            m_model.selectCustomer(eligible[index]);
        refresh();
    });
    panelColumn->addWidget(m_customer);

    auto *choice = new QHBoxLayout;
    m_oneInvoice = new TextButton(std::function<QString()>([] {
                                      return ZeltoI18n::pick(QStringLiteral("وەسڵی دیاریکراو"), QStringLiteral("فاتورة محددة"),
                                                             QStringLiteral("فاکتور مشخص"), QStringLiteral("Specific invoice"),
                                                             QStringLiteral("Belirli fatura"));
                                  }),
                                  panel);
    m_oneInvoice->setObjectName(QStringLiteral("specificInvoiceChoice"));
    m_wholeAccount = new TextButton(std::function<QString()>([] {
                                        return ZeltoI18n::pick(QStringLiteral("کۆی حساب"), QStringLiteral("الحساب بالكامل"),
                                                               QStringLiteral("کل حساب"), QStringLiteral("Full account"),
                                                               QStringLiteral("Tüm hesap"));
                                    }),
                                    panel);
    m_wholeAccount->setObjectName(QStringLiteral("fullAccountChoice"));
    for (QPushButton *button : {m_oneInvoice, m_wholeAccount}) {
        button->setCheckable(true);
        choice->addWidget(button, 1);
    }
    // A checkable button flips when clicked, so pressing the one already chosen would leave both
    // unchecked. The model ignores such a press, and refresh then sets both buttons from the model
    // again.
    connect(m_oneInvoice, &QPushButton::clicked, this, [this] {
        m_model.setWholeAccount(false);
        refresh();
    });
    connect(m_wholeAccount, &QPushButton::clicked, this, [this] {
        m_model.setWholeAccount(true);
        refresh();
    });
    panelColumn->addLayout(choice);

    // The caption and the box share one parent so that refresh can hide both together when the
    // whole account is chosen.
    m_invoiceBox = new QWidget(panel);
    auto *invoiceColumn = new QVBoxLayout(m_invoiceBox);
    invoiceColumn->setContentsMargins(0, 0, 0, 0);
    invoiceColumn->addWidget(text(ZELTO_I18N("وەسڵی مەبەست"), m_invoiceBox, 9, true, kGrey));
    m_invoice = new QComboBox(m_invoiceBox);
    m_invoice->setObjectName(QStringLiteral("paymentInvoiceField"));
    // Follows the same rule as the customer box: the position points into customerInvoices, which
    // is asked for again here. Choosing an invoice also replaces the amount and the wallet, hence
    // the full refresh.
    connect(m_invoice, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        const QList<InvoiceRecord> listed = m_model.customerInvoices();
        if (index < listed.size())
            m_model.selectInvoice(listed[index]);
        refresh();
    });
    invoiceColumn->addWidget(m_invoice);
    panelColumn->addWidget(m_invoiceBox);
    column->addWidget(panel);

    m_summary = access_kit::label(QString(), content, 10, true);
    m_summary->setObjectName(QStringLiteral("paymentSummary"));
    column->addWidget(m_summary);

    // Amount, with the fill-all button.
    const auto amountLabel = [this] {
        // Kept as a function and not a finished text, because the currency in the brackets changes
        // with the target invoice; refresh has it evaluated again through retranslate.
        return ZeltoI18n::pick(QStringLiteral("بڕی پارەی وەرگیراو ("), QStringLiteral("المبلغ المستلم ("),
                               QStringLiteral("مبلغ دریافتی ("), QStringLiteral("Amount received ("))
               + m_model.currency() + QLatin1Char(')');
    };
    m_amountLabel = new Text(std::function<QString()>(amountLabel), content);
    column->addWidget(m_amountLabel);
    auto *amountRow = new QHBoxLayout;
    m_amount = new QLineEdit(content);
    m_amount->setObjectName(QStringLiteral("paymentAmountField"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each keystroke reaches the model, but only the currency line is redrawn. A full refresh here
    // would rebuild every box for each typed character.
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &typed) {
        m_model.amount = typed;
        updateCurrencyLine();
    });
    m_fillAll = new TextButton(ZELTO_I18N("هەمووی"), content);
    m_fillAll->setObjectName(QStringLiteral("fillAllButton"));
    // fillAmount changes only the model's text; it is refresh that carries the new amount into the
    // field.
    connect(m_fillAll, &QPushButton::clicked, this, [this] {
        m_model.fillAmount();
        refresh();
    });
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(m_fillAll);
    column->addLayout(amountRow);
    m_currencyLine = access_kit::label(QString(), content, 8.5, false, kGrey);
    m_currencyLine->setObjectName(QStringLiteral("paymentCurrencyLine"));
    column->addWidget(m_currencyLine);

    column->addWidget(text(ZELTO_I18N("شێوازی پارەدان"), content, 9, true, kGrey));
    m_method = new QComboBox(content);
    m_method->setObjectName(QStringLiteral("paymentMethodField"));
    // The translated word is what the user sees, while the untranslated key travels as item data.
    for (const QString &method : kMethods)
        m_method->addItem(tr_(method), method);
    // Reads the key from the item data, so what gets stored does not depend on the interface
    // language.
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_model.method = m_method->itemData(index).toString();
    });
    column->addWidget(m_method);

    column->addWidget(text(ZELTO_I18N("والێتی وەرگرتن"), content, 9, true, kGrey));
    m_wallet = new QComboBox(content);
    m_wallet->setObjectName(QStringLiteral("paymentWalletField"));
    connect(m_wallet, &QComboBox::activated, this, [this](int index) {
        if (m_refreshing || index < 0)
            return;
        // The wallet id is carried by the item itself, so this box needs no second lookup by
        // position. Nothing else depends on the wallet, so no refresh follows.
        m_model.walletId = m_wallet->itemData(index).toLongLong();
    });
    column->addWidget(m_wallet);
    // Names the currency the wallets are limited to. It is a function for the same reason as the
    // amount caption: the currency follows the target invoice.
    m_walletNote = new Text(std::function<QString()>([this] { return tr_(QStringLiteral("تەنها صندوقی")) + QLatin1Char(' ') + m_model.currency(); }),
                            content);
    access_kit::setInk(m_walletNote, kGrey, access_kit::inkMinimum(m_walletNote->font().pointSizeF()));
    column->addWidget(m_walletNote);

    m_reference = lineField(column, content, "paymentReferenceField", ZELTO_I18N("ژمارەی گەڕانەوە / Reference (ئارەزوومەندانە)"));
    // The reference and the note flow only from field to model. refresh leaves both fields alone,
    // so they survive a change of customer or invoice.
    connect(m_reference, &QLineEdit::textChanged, this, [this](const QString &typed) { m_model.reference = typed; });
    m_note = multiLineField(column, content, "paymentNoteField", ZELTO_I18N("تێبینی (ئارەزوومەندانە)"), QString(), 2);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_model.note = m_note->toPlainText(); });

    m_save = iconButton(ZELTO_I18N("تۆمارکردن + سند قبض PDF"), glyph::receipt, content, true);
    m_save->setObjectName(QStringLiteral("savePaymentButton"));
    // In a dialog, Enter in a text field presses an auto-default button. Turning that off here
    // keeps Enter in the amount field from storing a payment.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &PaymentEditorSheet::_save);
    column->addWidget(m_save);
    column->addStretch(1);
    alignToReadingSide(content);
}

// Redraws everything that depends on the model and is called after each change that reaches beyond
// a single field. It rebuilds the boxes from scratch, so positions and model lists agree again
// when it ends.
void PaymentEditorSheet::refresh()
{
    // While this is set, the handlers of the customer, invoice and wallet boxes return at once, so
    // a redraw cannot feed back into the model.
    m_refreshing = true;
    const QList<Customer> eligible = m_model.eligibleCustomers();
    {
        QSignalBlocker block(m_customer);
        m_customer->clear();
        // Stays at -1 when the model's customer is not among the eligible ones. The box then shows
        // no choice, instead of the first name that adding items would have selected.
        int selected = -1;
        for (qsizetype i = 0; i < eligible.size(); ++i) {
            m_customer->addItem(format::isolateNumbers(customerLine(eligible[i])));
            if (m_model.customer && eligible[i].id == m_model.customer->id)
                selected = int(i);
        }
        m_customer->setCurrentIndex(selected);
    }
    const bool hasCustomer = m_model.customer.has_value();
    // Without a customer there is no account to pay as a whole, and setWholeAccount would ignore
    // the press anyway, so both choices are greyed out.
    m_oneInvoice->setEnabled(hasCustomer);
    m_wholeAccount->setEnabled(hasCustomer);
    m_oneInvoice->setChecked(!m_model.wholeAccount);
    m_wholeAccount->setChecked(m_model.wholeAccount);

    m_invoiceBox->setVisible(!m_model.wholeAccount);
    {
        QSignalBlocker block(m_invoice);
        m_invoice->clear();
        const QList<InvoiceRecord> listed = m_model.customerInvoices();
        int selected = listed.isEmpty() ? -1 : 0;
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const InvoiceRecord &open = listed[i];
            m_invoice->addItem(open.invoiceNo + QStringLiteral(" • ") + format::dateTimeText(open.date) + QStringLiteral(" • ")
                               + format::money(m_model.invoiceDue(open)) + QLatin1Char(' ') + open.currency);
            if (m_model.invoice && open.id == m_model.invoice->id)
                selected = int(i);
        }
        m_invoice->setCurrentIndex(selected);
    }

    const QString code = m_model.currency();
    // currentDue already follows the chosen scope, so the same text serves both summaries: the
    // total over the customer's invoices or the due of the one invoice.
    const QString due = format::money(m_model.currentDue()) + QLatin1Char(' ') + code;
    // The summary opens with the customer's name, in whatever script it was typed: a mark of the
    // page's direction in front keeps both lines in the page's order.
    const QString pageMark = ZeltoI18n::isRtl() ? QString(QChar(0x200F)) : QString(QChar(0x200E));
    if (m_model.wholeAccount && m_model.customer) {
        m_summary->setText(pageMark + format::isolateNumbers(
            m_model.customer->name + QStringLiteral(" • ") + QString::number(m_model.customerInvoices().size())
            + ZeltoI18n::pick(QStringLiteral(" وەسڵی ماوە\nکۆی قەرز: "), QStringLiteral(" فاتورة مستحقة\nإجمالي الدين: "),
                              QStringLiteral(" فاکتور باز\nکل بدهی: "), QStringLiteral(" open invoices\nTotal debt: "), QStringLiteral(" açık fatura\nToplam borç: "))
            + due));
    } else if (m_model.invoice) {
        m_summary->setText(pageMark + format::isolateNumbers(ZeltoStoredWords::text(m_model.invoice->customerName) + QStringLiteral(" • ") + m_model.invoice->invoiceNo
                                                  + ZeltoI18n::pick(QStringLiteral("\nپارەی ماوە: "), QStringLiteral("\nالمبلغ المستحق: "),
                                                                    QStringLiteral("\nمانده: "), QStringLiteral("\nAmount due: "),
                                                                    QStringLiteral("\nÖdenecek tutar: "))
                                                  + due));
    } else {
        m_summary->clear();
    }

    m_amountLabel->retranslate();
    // The text is set only when it differs, because setText would move the cursor to the end and
    // disturb typing. The blocker keeps the change from being written back to the model.
    if (m_amount->text() != m_model.amount) {
        QSignalBlocker block(m_amount);
        m_amount->setText(m_model.amount);
    }
    // Called directly because the blocked signal above did not reach it, and because the rate can
    // change with the invoice even when the amount text stays the same.
    updateCurrencyLine();
    // A method that is not in the list has index -1, which is raised to 0, so the box shows the
    // first method instead of going blank.
    m_method->setCurrentIndex(std::max(0, int(kMethods.indexOf(m_model.method))));

    {
        QSignalBlocker block(m_wallet);
        m_wallet->clear();
        int selected = -1;
        const QList<WalletAccount> allowed = m_model.walletsForInvoice();
        for (qsizetype i = 0; i < allowed.size(); ++i) {
            const WalletAccount &wallet = allowed[i];
            // The id can be read without a check because walletsForInvoice leaves out wallets that
            // have none. A wallet without a recorded balance shows 0.
            const double balance = m_state.walletBalances.value(*wallet.id, 0);
            m_wallet->addItem(format::isolateNumbers(ZeltoStoredWords::text(wallet.name) + QStringLiteral(" • ")
                                                     + GlobalMoneyRuntime::format(balance, wallet.currency) + QLatin1Char(' ')
                                                     + wallet.currency),
                              *wallet.id);
            // Listed wallets have ids, so a model without a wallet matches no row and the box
            // shows no choice.
            if (wallet.id == m_model.walletId)
                selected = int(i);
        }
        m_wallet->setCurrentIndex(selected);
    }
    m_walletNote->retranslate();
    m_refreshing = false;
}

void PaymentEditorSheet::updateCurrencyLine()
{
    // The plain product of amount and rate: 10 typed at rate 1,300 is shown as 13,000. It is a
    // preview while typing and does not cut the figure to what is owed, as baseAmount does for the
    // stored value. Unreadable text counts as 0.
    const double base = m_model.typedAmount() * m_model.targetRate();
    m_currencyLine->setText(ZeltoI18n::pick(QStringLiteral("هەردوو دراو: "), QStringLiteral("عرض العملة: "),
                                            QStringLiteral("نمایش ارز: "), QStringLiteral("Currency view: "),
                                            QStringLiteral("Para birimi görünümü: "))
                            + format::localizedDualMoney(base, m_state.usdRate, m_state.language(), m_state.tomanPerUsd));
}

void PaymentEditorSheet::tellAfterClose(const QString &message)
{
    // The message hangs on the anchor because the sheet is about to close; the sheet itself serves
    // only when the anchor is gone. The cast gives both branches the same pointer type.
    QWidget *host = m_anchor ? m_anchor.data() : static_cast<QWidget *>(this);
    access_kit::showMessage(host, message);
}

void PaymentEditorSheet::_save()
{
    // m_saving turns away a second press while a save is under way. It is cleared only when the
    // write fails, so one sheet cannot store its payment twice.
    if (m_saving || !m_model.invoice)
        return;
    m_model.amount = m_amount->text();
    // A refusal returns before anything is locked or written, so the user can correct the entry
    // and press again.
    if (const std::optional<QString> refusal = m_model.refusal()) {
        access_kit::showMessage(this, *refusal);
        return;
    }
    m_saving = true;
    setButtonBusy(m_save, true, glyph::receipt);
    m_save->setText(ZeltoI18n::pick(QStringLiteral("تۆمار دەکرێت..."), QStringLiteral("جارٍ التسجيل..."),
                                    QStringLiteral("در حال ثبت..."), QStringLiteral("Saving...")));
    // Target, time, amounts and due are fixed before the write, so the stored payment and the
    // printed receipt agree. The reload further down may bring in credit notes that currentDue
    // reads live.
    const InvoiceRecord target = *m_model.invoice;
    const QDateTime date = core::Clock::now();
    const double typed = m_model.typedAmount();
    const double due = m_model.currentDue();
    // Two forms of the amount go separate ways: the base amount into the database, the typed one
    // in the invoice's currency onto the receipt.
    const double base = m_model.baseAmount();
    QString receipt;
    try {
        // The whole-account call can read the customer without a check because refusal has already
        // turned away a missing one. Either call returns the receipt number by which the payment's
        // lines are found below.
        if (m_model.wholeAccount)
            receipt = m_state.database.recordCustomerPayment(base, target.currency, *m_model.customer, date, m_model.method,
                                                             m_model.note, m_model.reference, m_model.walletId);
        else
            receipt = m_state.database.recordPayment(base, date, target, m_model.method, m_model.walletId, m_model.note,
                                                     m_model.reference);
    } catch (const std::exception &error) {
        // Nothing was reported as stored, so the sheet is unlocked and stays open with the typed
        // values for another try.
        m_saving = false;
        setButtonBusy(m_save, false, glyph::receipt);
        // Brings back the button's own caption, which the progress text had replaced.
        static_cast<TextButton *>(m_save)->retranslate();
        access_kit::showMessage(this, ZeltoI18n::pick(QStringLiteral("تۆمارکردنی پارەدان سەرکەوتوو نەبوو: "),
                                                      QStringLiteral("تعذر تسجيل الدفع: "), QStringLiteral("ثبت پرداخت ناموفق بود: "),
                                                      QStringLiteral("Payment could not be recorded: "), QStringLiteral("Ödeme kaydedilemedi: "))
                                          + ZeltoServiceMessages::forPerson(error));
        return;
    }

    // The payment is stored: from here on nothing may report it as failed.
    QPointer<PaymentEditorSheet> guard(this);
    const QString reloadWarning = after_write::reload(m_state);
    // The sheet may be gone after the reload, and then no member may be touched any more.
    if (!guard)
        return;
    // The receipt is skipped when the reload reports a problem, since its lines come from
    // m_state.payments, which may not hold the new payment yet. The sheet still closes as accepted
    // because the payment is stored.
    if (!reloadWarning.isEmpty()) {
        tellAfterClose(reloadWarning);
        done(QDialog::Accepted);
        return;
    }
    // Uses the selected customer when there is one, otherwise only the name written on the
    // invoice.
    const pdfdoc::CustomerParty party = voucherParty(m_model.customer, target.customerName);
    const std::optional<qint64> partyId = m_model.customer ? m_model.customer->id : std::nullopt;
    // Needs the reload to have run: the new payments are looked up by receipt number in the
    // reloaded list. A whole-account payment can give several lines here; the typed amount is used
    // only when no payment is found.
    const QList<VoucherAllocation> lines = receiptAllocations(m_state.payments, partyId, receipt, target, typed, m_model.method);
    try {
        // The balance after payment stops at 0: with 100 due, 40 typed leaves 60, and 100.01,
        // which the range allows, leaves 0 instead of a negative balance.
        PaymentVoucherPdfService::openCustomerReceipt(this, lines, target.currency, party, date, m_model.method, typed,
                                                      std::max(0.0, due - typed), due, receipt, document_inputs::issuer(m_state),
                                                      walletName(m_state.wallets, m_model.walletId),
                                                      m_model.note.trimmed(), m_model.reference.trimmed());
    } catch (const std::exception &error) {
        // Checked again because the sheet may have been destroyed while the receipt was being
        // opened. The text says that the payment itself was stored, so that nobody enters it a
        // second time.
        if (guard)
            tellAfterClose(tr_(QStringLiteral("پارەدانەکە تۆمار کرا، بەڵام PDF ـی سند دروست نەکرا:")) + QLatin1Char(' ')
                           + ZeltoServiceMessages::forPerson(error));
    }
    // Reached with or without a PDF, so a failed receipt still ends as accepted and collect can
    // report the stored payment.
    if (guard)
        done(QDialog::Accepted);
}
