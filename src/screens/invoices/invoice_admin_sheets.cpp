// Void, restore and permanent delete of invoices.

#include "screens/invoices/invoice_sheets.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/invoices/invoices_screen.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace invoice_centre;
namespace glyph = invoice_ui::glyph;

namespace {

// The radius is half of the fixed 60 pixel side, which makes the background a circle. The rule is
// appended to the label's style sheet, because replacing it would drop what icons::label put
// there. HexArgb keeps the tint's alpha in the colour name.
QWidget *redIcon(char16_t icon, QWidget *parent)
{
    auto *label = icons::label(icon, kRed, 30, parent);
    label->setFixedSize(60, 60);
    label->setStyleSheet(label->styleSheet()
                         + QStringLiteral("background: %1; border-radius: 30px;").arg(tinted(kRed, 0.14).name(QColor::HexArgb)));
    return label;
}

// The void sheet's sentence, per language.
QString voidSentence(const QString &number, const QString &language)
{
    // The number stands between two translated pieces that carry their own spaces, so changing
    // either piece must keep the space next to the number.
    const QString prefix = ZeltoI18n::pick(QStringLiteral("وەسڵی "), QStringLiteral("ستُعالج الفاتورة "), QStringLiteral("فاکتور "),
                                           QStringLiteral("Invoice "), QStringLiteral("Fatura "), language);
    const QString suffix = ZeltoI18n::pick(
        QStringLiteral(" بە یەک مامەڵە چارەسەر دەکرێت. ئەگەر هەر هەنگاوێک سەرکەوتوو نەبێت، هیچ گۆڕانکارییەک پاشەکەوت نابێت."),
        QStringLiteral(" ضمن معاملة واحدة. إذا فشلت أي خطوة فلن يُحفظ أي تغيير."),
        QStringLiteral(" در یک تراکنش واحد پردازش میشود. اگر هر مرحله ناموفق باشد هیچ تغییری ذخیره نخواهد شد."),
        QStringLiteral(" will be processed in one transaction. If any step fails, no changes will be saved."), QStringLiteral(" tek işlemde yürütülecek. Herhangi bir adım başarısız olursa hiçbir değişiklik kaydedilmez."), language);
    return prefix + number + suffix;
}

// The label of the delete sheet's confirmation field, in the active language.
QString deleteConfirmationLabel(const QString &number)
{
    // Where the number falls differs by language: it follows the verb in English ("Enter 125 to
    // confirm") and precedes it in Kurdish and Turkish, so each wording is joined separately.
    return ZeltoI18n::pick(QStringLiteral("بۆ پشتڕاستکردنەوە ") + number + QStringLiteral(" بنووسە"),
                           QStringLiteral("اكتب ") + number + QStringLiteral(" للتأكيد"),
                           QStringLiteral("برای تأیید ") + number + QStringLiteral(" را وارد کنید"),
                           QStringLiteral("Enter ") + number + QStringLiteral(" to confirm"), QStringLiteral("Onaylamak için ") + number + QStringLiteral(" yazın"));
}

} // namespace

// ---- Void ----

VoidInvoiceSheet::VoidInvoiceSheet(InvoiceDetailsSheet &details)
    : invoice_ui::Sheet(&details, QStringLiteral("voidInvoiceSheet"), 760)
    , m_details(&details)
    , m_screen(&details.screen())
    , m_state(details.screen().appState())
    , m_invoice(details.invoice())
{
    // Builds the whole form, then lets refreshButton set its first state. The reason and the tick
    // decide whether the button works; the note does not take part.
    QVBoxLayout *column = this->column();
    column->addWidget(redIcon(glyph::admin, this), 0, Qt::AlignHCenter);
    column->addWidget(invoice_ui::text(QStringLiteral("ADMIN VOID CONTROL"), this, 0.85, true, kRed), 0, Qt::AlignHCenter);
    column->addWidget(invoice_ui::text(ZELTO_I18N("ڕەشکردنەوەی فول ئۆتۆماتیکی وەسڵ"), this, 1.2, true), 0, Qt::AlignHCenter);
    const QString number = m_invoice.invoiceNo;
    const QString language = m_state.language();
    // The lambda owns copies of the number and language, so the sentence keeps the language that
    // was active when the sheet was built.
    auto *sentence = new Text([number, language] { return voidSentence(number, language); }, this);
    sentence->setObjectName(QStringLiteral("voidSentence"));
    sentence->setWordWrap(true);
    column->addWidget(sentence);

    // These rows are fixed explanations; none of them is computed from this invoice. The effects
    // they describe are left to adminVoidInvoice, so the wording has to be kept in step with it by
    // hand.
    auto *impacts = new QVBoxLayout;
    impacts->setSpacing(8);
    impacts->addWidget(invoice_ui::impactRow(glyph::inventory, kGold, ZELTO_I18N("کۆگا و کاڵا"),
                                             ZELTO_I18N("تەنها بڕی هێشتا فرۆشراو دەگەڕێتەوە؛ گەڕاندنەوەی پێشوو دووبارە ژمێردراو نابێت."), this));
    impacts->addWidget(invoice_ui::impactRow(glyph::qrCode, kBlue, ZELTO_I18N("سریاڵ و ضمان"),
                                             ZELTO_I18N("سریاڵەکانی وەسڵ بە خۆکار ئازاد دەبن و مێژووی ضمان sync دەبێت."), this));
    impacts->addWidget(invoice_ui::impactRow(glyph::wallet, kGreen, ZELTO_I18N("قاسە / Wallet"),
                                             ZELTO_I18N("هەر پارەیەک کە لەم وەسڵەوە چووەتە قاسە بە تۆماری Reversal و تێبینیی ڕوون کەم دەکرێتەوە."),
                                             this));
    impacts->addWidget(invoice_ui::impactRow(glyph::insights, kOrange, ZELTO_I18N("حساب و ڕاپۆرت"),
                                             ZELTO_I18N("وەسڵ لە فرۆشتن، قەرزی کڕیار و KPI ـە چالاکەکان لادەبرێت؛ Payment/Credit history بۆ "
                                                        "Audit دەمێنێتەوە."),
                                             this));
    column->addLayout(impacts);

    column->addWidget(invoice_ui::text(ZELTO_I18N("هۆکاری ڕەشکردنەوە *"), this, 0.9, false, ZeltoColors::muted));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setFixedHeight(60);
    // Connected before m_tick and m_button exist, while refreshButton uses both. Filling in a
    // reason from code therefore has to wait until the button has been created.
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] { refreshButton(); });
    column->addWidget(m_reason);
    column->addWidget(invoice_ui::text(ZELTO_I18N("تێبینی بەڕێوەبەر / Cash note"), this, 0.9, false, ZeltoColors::muted));
    m_note = new QPlainTextEdit(this);
    // Optional: it has no change handler and is not passed to canVoid, but submit hands its text
    // to the database together with the reason.
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(tr_(QStringLiteral("ئەم تێبینییە لە Audit و تۆماری قاسەدا پارێزراو دەبێت")));
    m_note->setFixedHeight(80);
    column->addWidget(m_note);

    m_tick = new QCheckBox(tr_(QStringLiteral("دڵنیام و کاریگەرییە دارایی و کۆگاییەکانم تێگەیشتووە")), this);
    m_tick->setObjectName(QStringLiteral("confirmTick"));
    connect(m_tick, &QCheckBox::toggled, this, [this] { refreshButton(); });
    column->addWidget(m_tick);
    column->addWidget(invoice_ui::text(ZELTO_I18N("هەموو هەنگاوەکان یەکجار commit دەبن یان هەمووی rollback دەبن."), this, 0.85, false,
                                       ZeltoColors::muted));
    m_button = invoice_ui::actionButton(ZELTO_I18N("پشتڕاستکردنەوە و ڕەشکردنەوەی ADMIN"), kRed, true, glyph::block, this,
                                        QStringLiteral("voidButton"));
    connect(m_button, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_button);
    column->addStretch(1);
    resize(720, 900);
    refreshButton();
}

// Derives the tick, button and caption from m_busy and the current input, so it must run after
// every change of m_busy. The field edits and the tick call it through their signals.
void VoidInvoiceSheet::refreshButton()
{
    m_tick->setEnabled(!m_busy);
    m_button->setEnabled(canVoid(m_busy, m_tick->isChecked(), m_reason->toPlainText()));
    // The caption is set on both branches, so a failed attempt gets its normal wording back.
    m_button->setText(m_busy ? tr_(QStringLiteral("هەموو بەشەکان sync دەکرێن...")) : tr_(QStringLiteral("پشتڕاستکردنەوە و ڕەشکردنەوەی ADMIN")));
    invoice_ui::showBusy(m_button, m_busy);
}

// Runs check, manager approval, database write, reload and closing in that order. A failure before
// or during the write leaves the sheet open with its input; after a successful write the sheet
// closes whatever the reload returns.
void VoidInvoiceSheet::submit()
{
    // The button's condition is tested again here, and the id as well, which the button does not
    // consider although it is dereferenced below.
    if (!canVoid(m_busy, m_tick->isChecked(), m_reason->toPlainText()) || !m_invoice.id)
        return;
    // Asked before m_busy is set, so declining needs nothing undone and the form stays as it was.
    const auto approval = invoice_ui::askManagerApproval(this, m_state);
    if (!approval)
        return;
    // Makes canVoid see a running operation. Only the failure path clears it, because success ends
    // with the sheet closing.
    m_busy = true;
    refreshButton();
    try {
        m_state.database.adminVoidInvoice(*m_invoice.id, m_reason->toPlainText(), m_note->toPlainText(),
                                          actorName(m_state.ownerName), *approval);
    } catch (const std::exception &error) {
        // Busy is cleared before the message appears, so the form is usable again and the reason
        // and note can be submitted once more.
        m_busy = false;
        refreshButton();
        MessageBar::showRaw(this, tr_(QStringLiteral("هیچ گۆڕانکارییەک پاشەکەوت نەکرا. هەڵە:")) + QLatin1Char(' ') + invoice_ui::fullError(error),
                            true);
        return;
    }
    // The write has already gone through here, so a false result only suppresses the success
    // message; it does not keep the sheet open.
    const bool reloaded = invoice_sheets::reloadAfterWrite(m_state, m_screen);
    // Local copies let the steps after close() avoid this sheet's members, in case closing
    // destroys it. A QPointer turns null when its object dies, hence the tests before each use.
    QPointer<InvoiceDetailsSheet> details = m_details;
    QPointer<InvoicesScreen> screen = m_screen;
    close();
    if (details)
        details->close();
    // Shown on the screen, since both sheets have been told to close by now.
    if (screen && reloaded)
        MessageBar::show(screen, QStringLiteral("وەسڵ ڕەشکرایەوە؛ قاسە، کۆگا، سریاڵ، قەرز و ڕاپۆرت هەمووی خۆکارانە نوێکرانەوە."));
}

// ---- Delete ----

DeleteInvoiceSheet::DeleteInvoiceSheet(InvoiceDetailsSheet &details)
    : invoice_ui::Sheet(&details, QStringLiteral("deleteInvoiceSheet"), 720)
    , m_details(&details)
    , m_screen(&details.screen())
    , m_state(details.screen().appState())
    , m_invoice(details.invoice())
{
    // Builds the form for removing an invoice for good. Unlike the void sheet it has no tick; the
    // user types into a confirmation field whose label names the invoice number.
    QVBoxLayout *column = this->column();
    column->addWidget(redIcon(glyph::deleteForever, this), 0, Qt::AlignHCenter);
    column->addWidget(invoice_ui::text(ZELTO_I18N("سڕینەوەی هەمیشەیی — ADMIN"), this, 1.2, true), 0, Qt::AlignHCenter);
    column->addWidget(invoice_ui::text(ZELTO_I18N("تەنها وەسڵی پێشتر ڕەشکراو دەتوانرێت بسڕدرێتەوە. پێش سڕینەوە snapshot ـی تەواوی وەسڵ، "
                                                  "کاڵا، payment و credit note لە Audit Log پارێزراو دەبێت. قاسە و کۆگا دووبارە ناگۆڕدرێن "
                                                  "چونکە لە کاتی Void ـدا neutral کران."),
                                       this, 0.9, false, ZeltoColors::muted));
    column->addWidget(invoice_ui::text(ZELTO_I18N("هۆکاری سڕینەوە *"), this, 0.9, false, ZeltoColors::muted));
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    connect(m_reason, &QLineEdit::textChanged, this, [this] { refreshButton(); });
    column->addWidget(m_reason);
    const QString number = m_invoice.invoiceNo;
    auto *label = new Text([number] { return deleteConfirmationLabel(number); }, this);
    label->setObjectName(QStringLiteral("confirmationLabel"));
    column->addWidget(label);
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName(QStringLiteral("confirmationField"));
    // Both fields call refreshButton, which reads m_reason, m_confirmation and m_button, so
    // neither may be given text before the button exists.
    connect(m_confirmation, &QLineEdit::textChanged, this, [this] { refreshButton(); });
    column->addWidget(m_confirmation);
    m_button = invoice_ui::actionButton(ZELTO_I18N("سڕینەوەی هەمیشەیی"), kRed, true, glyph::deleteForever, this,
                                        QStringLiteral("deleteButton"));
    connect(m_button, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(m_button);
    column->addStretch(1);
    resize(680, 560);
    // Last, once everything it reads has been created; it also gives the button its first enabled
    // state.
    refreshButton();
}

void DeleteInvoiceSheet::refreshButton()
{
    // The typed confirmation goes in together with the real number, so canDelete has both to
    // decide on. For invoice 125 the label asks for 125.
    m_button->setEnabled(canDelete(m_busy, m_reason->text(), m_confirmation->text(), m_invoice.invoiceNo));
    invoice_ui::showBusy(m_button, m_busy);
}

// Follows the same order as VoidInvoiceSheet::submit: check, approval, busy, write, reload, close.
// Only the reason goes to the database, as this form has no note.
void DeleteInvoiceSheet::submit()
{
    // The id is tested here because it is dereferenced for the write, and canDelete is not given
    // it.
    if (!canDelete(m_busy, m_reason->text(), m_confirmation->text(), m_invoice.invoiceNo) || !m_invoice.id)
        return;
    const auto approval = invoice_ui::askManagerApproval(this, m_state);
    if (!approval)
        return;
    m_busy = true;
    refreshButton();
    try {
        m_state.database.adminDeleteVoidedInvoice(*m_invoice.id, m_reason->text(), actorName(m_state.ownerName), *approval);
    } catch (const std::exception &error) {
        // The sheet stays open with both fields filled, and clearing busy first allows another
        // attempt.
        m_busy = false;
        refreshButton();
        MessageBar::showRaw(this, invoice_ui::fullError(error), true);
        return;
    }
    const bool reloaded = invoice_sheets::reloadAfterWrite(m_state, m_screen);
    // Copied out of the sheet before close(), for the same reason as in the void sheet.
    QPointer<InvoiceDetailsSheet> details = m_details;
    QPointer<InvoicesScreen> screen = m_screen;
    close();
    if (details)
        details->close();
    if (screen && reloaded)
        MessageBar::show(screen, QStringLiteral("وەسڵ بە هەمیشەیی سڕایەوە؛ Audit snapshot پارێزراوە."));
}

namespace invoice_sheets {

void showVoidInvoiceSheet(InvoiceDetailsSheet &details)
{
    // An invoice without an id has no record to act on, so the request is dropped without a
    // message.
    if (!details.invoice().id)
        return;
    (new VoidInvoiceSheet(details))->present();
}

void showDeleteVoidedInvoiceSheet(InvoiceDetailsSheet &details)
{
    // Deletion is offered only for an invoice already voided, in line with the sheet's text that
    // cash and stock were neutralised at that point and are not changed again.
    if (!details.invoice().id || !details.invoice().isVoided)
        return;
    (new DeleteInvoiceSheet(details))->present();
}

// Works without a sheet of its own: a confirmation dialog and the manager approval are followed
// directly by the write. Messages go to the details sheet on failure and to the screen on success.
void restoreVoidedInvoice(InvoiceDetailsSheet &details)
{
    // A copy, so the id and number stay usable even if the details sheet goes away while a dialog
    // is open.
    const InvoiceRecord invoice = details.invoice();
    if (!invoice.id)
        return;
    // Both widgets can disappear while the user is answering, so they are watched from here on and
    // tested again after each dialog.
    QPointer<InvoiceDetailsSheet> guard(&details);
    QPointer<InvoicesScreen> screen(&details.screen());
    const bool confirmed = common::confirmDialog(
        &details, QStringLiteral("گەڕاندنەوەی وەسڵ"),
        tr_(QStringLiteral("وەسڵی ")) + invoice.invoiceNo + QLatin1Char(' ')
            + tr_(QStringLiteral("دووبارە چالاک دەبێتەوە. کۆگا و سریاڵەکان دووبارە دەخرێنە سەر فرۆشتن و پارەکە بۆ هەمان "
                                 "قاسە/Wallet ـەکان دەگەڕێتەوە. دڵنیایت؟")));
    if (!confirmed || !guard || !screen)
        return;
    // Fetched through the screen only after the test above has shown that it still exists.
    AppState &state = screen->appState();
    const auto approval = invoice_ui::askManagerApproval(guard, state);
    // The approval dialog is a second wait, so the details sheet is tested once more before
    // anything is written.
    if (!approval || !guard)
        return;
    try {
        state.database.adminRestoreVoidedInvoice(*invoice.id, actorName(state.ownerName), *approval);
    } catch (const std::exception &error) {
        // Without the details sheet there is nowhere to show the error, and the function then ends
        // silently.
        if (guard)
            MessageBar::showRaw(guard, tr_(QStringLiteral("گەڕاندنەوە commit نەکرا؛ هیچ بەشێک نەگۆڕا. هەڵە:")) + QLatin1Char(' ')
                                           + invoice_ui::fullError(error),
                                true);
        return;
    }
    const bool reloaded = reloadAfterWrite(state, screen);
    if (!guard || !screen)
        return;
    // Closed even when the reload reports failure, since the details it shows predate the restore;
    // only the success message depends on the reload.
    guard->close();
    if (reloaded)
        MessageBar::show(screen, QStringLiteral("وەسڵ دووبارە چالاک کرایەوە؛ قاسە، کۆگا، سریاڵ و حسابات خۆکارانە sync کرانەوە."));
}

} // namespace invoice_sheets
