// The credit-note sheet: a sales return against one invoice of the invoice centre.

#include "screens/invoices/invoice_sheets.h"

#include "core/i18n/stored_words.h"
#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/invoices/invoices_screen.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace invoice_centre;
namespace glyph = invoice_ui::glyph;

namespace {

// Stored as these Kurdish words whatever the page's language, and read back in the reader's.
const QStringList kReasons = {
    ZeltoStoredWords::word::returnGoodsBack, ZeltoStoredWords::word::returnSurplus, ZeltoStoredWords::word::returnDefect,
    ZeltoStoredWords::word::returnInvoiceError, ZeltoStoredWords::word::returnAgreement,
};

// HexArgb writes the alpha first, as #AARRGGBB, which is the order Qt style sheets read. Plain
// name() would drop the alpha, and the faint tints used by box() would turn into solid colours.
QString rgba(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The style rule is tied to the frame's own object name. A bare QFrame rule would also reach the
// labels inside, because QLabel is a QFrame, and each of them would get its own border and
// background. Frames may share a name, as the line tiles do, since each one carries its own style
// sheet.
QFrame *box(QWidget *parent, const QColor &color, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(name, rgba(tinted(color, 0.06)), rgba(tinted(color, 0.3))));
    return frame;
}

// Puts a muted label above a bold value. The value is text worked out by the caller and is never
// refreshed here, so a figure that changes has to be drawn as a new block, which is what rebuild()
// does. The object name and the "value" property let a block be found and its figure read without
// searching its labels.
QWidget *valueBlock(const QString &kurdishLabel, const QString &value, const QColor &color, QWidget *parent,
                    const QString &name)
{
    auto *block = new QWidget(parent);
    block->setObjectName(name);
    block->setProperty("value", value);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(invoice_ui::text(kurdishLabel, block, 0.85, false, ZeltoColors::muted));
    column->addWidget(invoice_ui::plain(value, block, 1.0, true, color));
    return block;
}

// The label is shown as it stands, because it is a sign such as + or ×, while the tip goes through
// tr_. The tip is translated once, when the button is made; the buttons on the line tiles are made
// anew with every rebuild().
QToolButton *roundButton(const QString &label, const QString &kurdishTip, QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(label);
    button->setToolTip(tr_(kurdishTip));
    button->setFixedSize(34, 34);
    return button;
}

} // namespace

// Works on its own copy of the invoice and owns the return lines, so the choices made here touch
// nothing outside until save(). The constructor builds the parts that stay for the sheet's whole
// life, and leaves two empty holders, m_dynamic and m_impact, for rebuild() to fill. The call to
// rebuild() has to come last: it reads m_reduce and writes to m_impactLayout and m_save, so all
// three must exist by then.
CreditNoteSheet::CreditNoteSheet(InvoiceDetailsSheet &details, QList<ReturnLine> lines, double previouslyCredited)
    : invoice_ui::Sheet(&details, QStringLiteral("creditNoteSheet"), 820)
    , m_details(&details)
    , m_screen(details.screen())
    , m_invoice(details.invoice())
    , m_lines(std::move(lines))
    , m_previouslyCredited(previouslyCredited)
{
    QVBoxLayout *column = this->column();
    const QString code = m_invoice.currency;
    const double rate = displayRate(m_invoice);
    // Takes an amount in the base currency, IQD, and gives it as text in the invoice's currency
    // with the code after it. It captures code and rate by reference, so it may be used only
    // inside this constructor and must not be stored in a connection.
    const auto inCurrency = [&](double base) { return format::money(format::fromBaseIqd(base, code, rate)) + QLatin1Char(' ') + code; };
    const QString customer = customerLabel(m_invoice);

    // Header.
    auto *header = new QHBoxLayout;
    m_back = new QPushButton(QString(), this);
    icons::setButtonIcon(m_back, glyph::back, ZeltoColors::muted, 20);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setToolTip(tr_(QStringLiteral("گەڕانەوە")));
    auto *closeButton = new QPushButton(QString(), this);
    icons::setButtonIcon(closeButton, glyph::close, ZeltoColors::muted, 20);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setToolTip(tr_(QStringLiteral("داخستن")));
    connect(m_back, &QPushButton::clicked, this, &QWidget::close);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    header->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->addWidget(invoice_ui::text(ZELTO_I18N("گەڕاندنەوە / Credit Note"), this, 1.2, true));
    titles->addWidget(invoice_ui::plain(m_invoice.invoiceNo + QStringLiteral(" • ") + customer, this, 0.9, false, ZeltoColors::muted));
    header->addLayout(titles, 1);
    header->addWidget(closeButton);
    column->addLayout(header);
    // Collects the controls that save() turns off during the write and turns on again if it fails.
    // Only widgets that outlive a rebuild() belong here: a button from a line tile would leave a
    // dangling pointer after the next redraw. m_save is left out because its state also depends on
    // the selection.
    m_lockedWhileSaving << m_back << closeButton;

    // Invoice box.
    QFrame *info = box(this, kOrange, QStringLiteral("refundInfoBox"));
    auto *infoColumn = new QVBoxLayout(info);
    auto *infoTop = new QHBoxLayout;
    infoTop->addWidget(invoice_ui::plain(m_invoice.invoiceNo, info, 1.05, true), 1);
    infoTop->addWidget(invoice_ui::badge(ZeltoI18n::translate(QStringLiteral("CREDIT NOTE")), kOrange, info));
    infoColumn->addLayout(infoTop);
    infoColumn->addWidget(invoice_ui::plain(customer, info, 0.9, false, ZeltoColors::muted));
    auto *values = new QHBoxLayout;
    values->addWidget(valueBlock(ZELTO_I18N("کۆی وەسڵ"), inCurrency(m_invoice.total), kGold, info, QStringLiteral("invoiceTotal")));
    values->addWidget(valueBlock(ZELTO_I18N("گەڕاندنەوەی پێشوو"), inCurrency(m_previouslyCredited), kOrange, info,
                                 QStringLiteral("previouslyCredited")));
    // What can still be credited, held at zero from below. A total of 100,000 with 30,000 credited
    // earlier shows 70,000; with 120,000 credited it shows 0 and not a negative amount.
    values->addWidget(valueBlock(ZELTO_I18N("ماوەی گەڕاندنەوە"), inCurrency(std::max(m_invoice.total - m_previouslyCredited, 0.0)),
                                 kGreen, info, QStringLiteral("creditRemaining")));
    infoColumn->addLayout(values);
    column->addWidget(info);

    // Metrics, heading, lines and the impact box change with every choice.
    m_dynamic = new QWidget(this);
    m_dynamicLayout = new QVBoxLayout(m_dynamic);
    m_dynamicLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_dynamic);

    QFrame *reasonCard = box(this, kGold, QStringLiteral("reasonCard"));
    auto *reasonColumn = new QVBoxLayout(reasonCard);
    reasonColumn->addWidget(invoice_ui::text(ZELTO_I18N("هۆکار و تێبینی"), reasonCard, 1.0, true));
    reasonColumn->addWidget(invoice_ui::text(ZELTO_I18N("هۆکاری گەڕاندنەوە"), reasonCard, 0.85, false, ZeltoColors::muted));
    m_reason = new QComboBox(reasonCard);
    m_reason->setObjectName(QStringLiteral("reasonBox"));
    // Each entry shows the translated reason and carries the stored word as its data. save() reads
    // the data, so the reason written to the database does not depend on the language of the page.
    for (const QString &reason : kReasons)
        m_reason->addItem(ZeltoStoredWords::text(reason), reason);
    reasonColumn->addWidget(m_reason);
    m_note = new QPlainTextEdit(reasonCard);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(tr_(QStringLiteral("تێبینی ناوخۆیی (ئارەزوومەندانە)")));
    m_note->setFixedHeight(76);
    reasonColumn->addWidget(m_note);
    column->addWidget(reasonCard);
    m_lockedWhileSaving << m_reason << m_note;

    QFrame *effect = box(this, kGreen, QStringLiteral("effectCard"));
    auto *effectColumn = new QVBoxLayout(effect);
    effectColumn->addWidget(invoice_ui::text(ZELTO_I18N("کاریگەریی دارایی"), effect, 1.0, true));
    // The first state comes from the invoice's own figures: with a total of 50,000 and 20,000
    // paid, 30,000 is open and the box starts checked; with 50,000 paid it starts unchecked. The
    // user can still change it either way.
    m_reduce = new QCheckBox(tr_(QStringLiteral("کەمکردنەوە لە حیسابی کڕیار")), effect);
    m_reduce->setObjectName(QStringLiteral("reduceSwitch"));
    // Only an invoice that still owes something can have its due lowered; a paid one's return
    // becomes the customer's credit.
    m_reduce->setChecked(m_invoice.total - m_invoice.paid > 0.01);
    // Connected only after setChecked() above. Otherwise an invoice with an open amount would fire
    // toggled at once and run rebuild() while m_impactLayout and m_save are not yet made.
    connect(m_reduce, &QCheckBox::toggled, this, [this] { rebuild(); });
    effectColumn->addWidget(m_reduce);
    effectColumn->addWidget(invoice_ui::text(ZELTO_I18N("ئەگەر چالاک بێت، Credit Note لە قەرزی ماوەی کڕیار کەم دەبێتەوە."), effect,
                                             0.85, false, ZeltoColors::muted));
    // An empty holder inside the fixed card. Keeping the prediction apart from the check box lets
    // rebuild() clear it without destroying the very control whose toggled signal may have started
    // the redraw.
    m_impact = new QWidget(effect);
    m_impactLayout = new QVBoxLayout(m_impact);
    m_impactLayout->setContentsMargins(0, 0, 0, 0);
    effectColumn->addWidget(m_impact);
    column->addWidget(effect);
    m_lockedWhileSaving << m_reduce;

    column->addWidget(invoice_ui::text(ZELTO_I18N("پاراستن: نرخ لە وەسڵی سەرەکی وەردەگیرێت، زیاتر لە بڕی فرۆشراو ڕێگە پێنادرێت، و "
                                                  "تۆمارکردن کۆگا و حیسابە پەیوەندیدارەکان نوێ دەکاتەوە."),
                                       this, 0.85, false, ZeltoColors::muted));

    auto *bottom = new QHBoxLayout;
    QPushButton *cancel = invoice_ui::actionButton(ZELTO_I18N("گەڕانەوە"), ZeltoColors::muted, false, 0, this,
                                                   QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    m_save = invoice_ui::actionButton(ZELTO_I18N("تۆمارکردنی Credit Note"), kOrange, true, glyph::check, this,
                                      QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    bottom->addWidget(cancel, 1);
    bottom->addWidget(m_save, 2);
    column->addLayout(bottom);
    m_lockedWhileSaving << cancel;
    setHeightShare(0.94);
    rebuild();
}

// The common end of the minus, plus, "all", clear and leave-the-field actions of one line. The
// index was captured when the tile was drawn, and an index outside the list is ignored. Quantities
// are passed through clampReturnQuantity with the line's returnable amount as the limit, so
// callers may ask for one step too many.
void CreditNoteSheet::setChosen(int line, double quantity)
{
    if (line < 0 || line >= m_lines.size())
        return;
    m_lines[line].chosen = clampReturnQuantity(quantity, m_lines[line].returnable);
    rebuild();
}

// Handles each edit of a quantity field while the user is still in it. Like setChosen() it stores
// the clamped number and redraws, but it then puts the raw text back into the new field. Without
// that, a half-typed entry such as "2." would be replaced by the form quantityFieldText gives, and
// the caret and focus would be lost between two keys.
void CreditNoteSheet::typeChosen(int line, const QString &typed, int cursor)
{
    if (line < 0 || line >= m_lines.size())
        return;
    m_lines[line].chosen = clampReturnQuantity(readTypedNumber(typed), m_lines[line].returnable);
    // The sheet is drawn again around the field being typed in: the new field keeps the text as
    // typed, the caret and the focus.
    m_retyping = true;
    rebuild();
    for (QLineEdit *field : m_dynamic->findChildren<QLineEdit *>(QStringLiteral("quantityField"))) {
        if (field->property("line").toInt() != line || field->isHidden())
            continue;
        // setText() does not emit textEdited, which Qt keeps for edits by the user, so putting the
        // text back does not start another round. It does move the caret to the end, which is why
        // the cursor position is set after it.
        field->setText(typed);
        field->setFocus();
        field->setCursorPosition(cursor);
    }
    // The flag has to cover both the redraw and the focus change. A field that loses focus in
    // between can emit editingFinished, and its handler would then queue a setChosen() that
    // rewrites the entry in the middle of typing.
    m_retyping = false;
}

// Sets every line to its full returnable quantity and redraws once at the end. No clamp is needed,
// since the value is the limit itself.
void CreditNoteSheet::chooseAll()
{
    for (ReturnLine &line : m_lines)
        line.chosen = line.returnable;
    rebuild();
}

// Draws everything that depends on the choices anew from m_lines, the invoice and m_reduce.
// m_lines is the only place where quantities live, so a change must be stored there first and then
// followed by this call. All widgets under m_dynamic and m_impact are replaced, so no pointer to
// one of them may be kept across it.
void CreditNoteSheet::rebuild()
{
    access_kit::clearLayout(m_dynamicLayout);
    const QString code = m_invoice.currency;
    const double rate = displayRate(m_invoice);
    const auto inCurrency = [&](double base) { return format::money(format::fromBaseIqd(base, code, rate)) + QLatin1Char(' ') + code; };
    // One selection feeds the metrics, the impact box and the state of the save button, so the
    // three agree within a drawing.
    const ReturnSelection selection = selectionOf(m_lines);

    auto *metrics = new QHBoxLayout;
    metrics->addWidget(valueBlock(ZELTO_I18N("کاڵای هەڵبژێردراو"), QString::number(selection.lines), kOrange, m_dynamic,
                                  QStringLiteral("selectedLines")));
    metrics->addWidget(valueBlock(ZELTO_I18N("کۆی بڕ"), format::money(selection.quantity), kBlue, m_dynamic,
                                  QStringLiteral("selectedQuantity")));
    metrics->addWidget(valueBlock(ZELTO_I18N("کۆی Credit"), inCurrency(selection.gross), kGreen, m_dynamic,
                                  QStringLiteral("selectedCredit")));
    m_dynamicLayout->addLayout(metrics);

    auto *heading = new QHBoxLayout;
    auto *headingText = new QVBoxLayout;
    headingText->addWidget(invoice_ui::text(ZELTO_I18N("کاڵاکانی وەسڵ"), m_dynamic, 1.05, true));
    headingText->addWidget(invoice_ui::text(ZELTO_I18N("بڕی گەڕاوە بە + / − یان خانەی ژمارە دیاری بکە."), m_dynamic, 0.85,
                                            false, ZeltoColors::muted));
    heading->addLayout(headingText, 1);
    if (!m_lines.isEmpty()) {
        auto *all = new TextButton(ZELTO_I18N("هەمووی"), m_dynamic);
        all->setObjectName(QStringLiteral("allButton"));
        all->setEnabled(!m_saving);
        // The action is queued and runs after the click has been handled. chooseAll() redraws the
        // sheet and with it this button, which must not disappear while its own clicked signal is
        // still being delivered.
        connect(all, &QPushButton::clicked, this, [this] { QMetaObject::invokeMethod(this, [this] { chooseAll(); }, Qt::QueuedConnection); });
        heading->addWidget(all);
    }
    m_dynamicLayout->addLayout(heading);

    if (m_lines.isEmpty())
        m_dynamicLayout->addWidget(
            new EmptyState(glyph::inventory, ZELTO_I18N("هیچ بڕێکی بەردەست بۆ گەڕاندنەوە نییە"), QString(), QString(), {}, m_dynamic));
    // The reference to the line serves only this pass. The connections below capture the index i
    // instead and look the line up again when they run, so they see the quantity of that moment
    // and not the one at drawing time.
    for (int i = 0; i < m_lines.size(); ++i) {
        const ReturnLine &line = m_lines[i];
        QFrame *tile = box(m_dynamic, line.selected() ? kOrange : ZeltoColors::muted, QStringLiteral("returnLine"));
        tile->setProperty("selected", line.selected());
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->addWidget(invoice_ui::plain(line.item.product.name, tile, 1.0, true));
        const QString unitLabel = ZeltoStoredWords::text(line.item.effectiveUnitLabel());
        const QString price = inCurrency(line.item.unitPrice);
        const QString returnable = format::money(line.returnable) + QLatin1Char(' ') + unitLabel;
        // The price and the quantity are captured by value because the lambda lives on in the
        // label after this pass ends. The two captions are translated inside it, each time it is
        // called.
        tileColumn->addWidget(new Text([price, returnable] {
            return tr_(QStringLiteral("نرخ: ")) + price + QStringLiteral("  •  ") + tr_(QStringLiteral("بەردەست: ")) + returnable;
        }, tile));
        if (line.selected()) {
            // The product is taken in the base currency and converted afterwards: 3 chosen at a
            // unit price of 2,500 IQD gives 7,500 IQD, which inCurrency then turns into the
            // invoice's currency.
            auto *lineTotal = invoice_ui::plain(inCurrency(line.chosen * line.item.unitPrice), tile, 1.0, true, kOrange);
            lineTotal->setObjectName(QStringLiteral("lineCredit"));
            tileColumn->addWidget(lineTotal);
        }
        auto *controls = new QHBoxLayout;
        QToolButton *minus = roundButton(QStringLiteral("−"), ZELTO_I18N("کەمکردنەوە"), tile, QStringLiteral("minusButton"));
        minus->setEnabled(line.chosen > 0);
        auto *field = new QLineEdit(quantityFieldText(line.chosen), tile);
        field->setObjectName(QStringLiteral("quantityField"));
        // Remembers which line the field belongs to. typeChosen() finds the new field by this
        // number, since the one that was typed in has been replaced by then.
        field->setProperty("line", i);
        field->setPlaceholderText(QStringLiteral("0"));
        field->setAlignment(Qt::AlignCenter);
        field->setToolTip(tr_(QStringLiteral("بڕ [quantity]")));
        auto *fieldColumn = new QVBoxLayout;
        fieldColumn->setSpacing(2);
        auto *fieldLabel = invoice_ui::text(ZELTO_I18N("بڕ [quantity]"), tile, 0.8, false, ZeltoColors::muted);
        fieldLabel->setObjectName(QStringLiteral("quantityLabel"));
        fieldLabel->setAlignment(Qt::AlignCenter);
        fieldColumn->addWidget(fieldLabel);
        fieldColumn->addWidget(field);
        QToolButton *plus = roundButton(QStringLiteral("+"), ZELTO_I18N("زیادکردن"), tile, QStringLiteral("plusButton"));
        // Stays enabled while anything is left, even less than a whole step. With 2.5 returnable
        // and 2 chosen, a press asks for 3, and setChosen() hands that to the clamp with 2.5 as
        // the limit.
        plus->setEnabled(line.chosen < line.returnable);
        auto *lineAll = new TextButton(ZELTO_I18N("هەمووی"), tile);
        lineAll->setObjectName(QStringLiteral("lineAllButton"));
        controls->addWidget(minus);
        controls->addLayout(fieldColumn, 1);
        controls->addWidget(plus);
        controls->addWidget(lineAll);
        // Defers setChosen() to the event loop, because it redraws the tile whose button or field
        // is sending the signal. The line and the value are copied into the call, and with the
        // sheet as its context Qt drops the call if the sheet is destroyed first.
        const auto change = [this, i](double value) {
            QMetaObject::invokeMethod(this, [this, i, value] { setChosen(i, value); }, Qt::QueuedConnection);
        };
        connect(minus, &QToolButton::clicked, this, [this, i, change] { change(m_lines[i].chosen - 1); });
        connect(plus, &QToolButton::clicked, this, [this, i, change] { change(m_lines[i].chosen + 1); });
        connect(lineAll, &QPushButton::clicked, this, [this, i, change] { change(m_lines[i].returnable); });
        // The figures follow the quantity as it is typed; the field is written in its own form once
        // it is left.
        connect(field, &QLineEdit::textEdited, this, [this, i, field] {
            // Text and caret are read now, while the field is certain to exist. By the time the
            // queued call runs, another redraw may already have replaced it.
            const QString typed = field->text();
            const int cursor = field->cursorPosition();
            QMetaObject::invokeMethod(this, [this, i, typed, cursor] { typeChosen(i, typed, cursor); }, Qt::QueuedConnection);
        });
        // Fires on Enter and when the field is left. Going through setChosen() redraws the tile,
        // so the text takes the form quantityFieldText gives for the stored quantity. m_retyping
        // is tested as the signal arrives, not when the queued call runs, since the flag is
        // already down again by then.
        connect(field, &QLineEdit::editingFinished, this, [this, field, change] {
            if (!m_retyping)
                change(readTypedNumber(field->text()));
        });
        if (line.selected()) {
            QToolButton *clear = roundButton(QStringLiteral("×"), ZELTO_I18N("پاککردنەوە"), tile, QStringLiteral("clearButton"));
            connect(clear, &QToolButton::clicked, this, [change] { change(0); });
            controls->addWidget(clear);
        }
        tileColumn->addLayout(controls);
        m_dynamicLayout->addWidget(tile);
    }

    // The impact prediction.
    access_kit::clearLayout(m_impactLayout);
    // The credit goes in as the gross of the selection in the base currency, together with the
    // invoice and the switch. The results are printed with the invoice's code and without
    // inCurrency, so unlike the metrics above they get no conversion here.
    const CreditImpact impact = creditImpact(m_invoice, selection.gross, m_reduce->isChecked());
    m_impactLayout->addWidget(invoice_ui::text(ZELTO_I18N("کاریگەریی گەڕاندنەوە"), m_impact, 0.95, true));
    auto *impactRow = new QHBoxLayout;
    impactRow->addWidget(valueBlock(ZELTO_I18N("کۆی وەسڵ"), format::money(impact.invoiceAfter) + QLatin1Char(' ') + code, kGold,
                                    m_impact, QStringLiteral("impactInvoice")));
    impactRow->addWidget(valueBlock(ZELTO_I18N("قەرزی کڕیار"), format::money(impact.customerDebt) + QLatin1Char(' ') + code,
                                    m_reduce->isChecked() ? kGreen : ZeltoColors::muted, m_impact,
                                    QStringLiteral("impactCustomer")));
    m_impactLayout->addLayout(impactRow);

    // Needs both an idle sheet and at least one chosen line. As the state is worked out only here,
    // m_saving has to be reset before rebuild() is called, as save() does when the write fails.
    m_save->setEnabled(!m_saving && selection.lines > 0);
}

// Locks the sheet, writes the credit note, reloads the lists and closes. If the write fails, the
// sheet stays open with the quantities, reason and note as they were, so that the user can try
// again.
void CreditNoteSheet::save()
{
    if (m_saving)
        return;
    if (selectionOf(m_lines).lines == 0) {
        MessageBar::show(this, QStringLiteral("تکایە لانیکەم یەک کاڵا و بڕی گەڕاندنەوە دیاری بکە."));
        return;
    }
    // Set before the write, so that a second call to save() returns at once and a redraw in the
    // meantime keeps the save and "all" buttons off.
    m_saving = true;
    for (QWidget *widget : m_lockedWhileSaving)
        widget->setEnabled(false);
    m_save->setText(tr_(QStringLiteral("تۆمار دەکرێت...")));
    m_save->setEnabled(false);
    invoice_ui::showBusy(m_save, true);
    AppState &state = m_screen.appState();
    try {
        state.database.createCreditNote(m_invoice, creditItemsOf(m_lines), m_note->toPlainText().trimmed(),
                                        m_reason->currentData().toString(), m_reduce->isChecked());
    } catch (const std::exception &error) {
        // Undoes the lock in an order that matters: the flag first, then the fixed controls, then
        // rebuild(), which reads the flag to decide on the save button and draws the "all" button
        // enabled again.
        m_saving = false;
        for (QWidget *widget : m_lockedWhileSaving)
            widget->setEnabled(true);
        m_save->setText(tr_(QStringLiteral("تۆمارکردنی Credit Note")));
        invoice_ui::showBusy(m_save, false);
        rebuild();
        MessageBar::showRaw(this, tr_(QStringLiteral("نەتوانرا گەڕاندنەوەکە تۆمار بکرێت:")) + QLatin1Char(' ') + invoice_ui::fullError(error),
                            true);
        return;
    }
    // The credit note is stored by now, so a failed reload must not count as a failed save. The
    // sheet closes either way and stays locked until then. reloadAfterWrite shows its own message
    // on failure, so the success message is left out in that case.
    const bool reloaded = invoice_sheets::reloadAfterWrite(state, &m_screen);
    close();
    if (reloaded)
        MessageBar::show(m_details ? static_cast<QWidget *>(m_details.data()) : &m_screen,
                         QStringLiteral("Credit Note تۆمار کرا؛ کۆگا، وەسڵ و حیسابی کڕیار نوێکرانەوە."));
}

namespace invoice_sheets {

// Works out what can still be returned from the invoice and opens the sheet with it. The items
// sold come from the database, and the quantities already returned are added up over the credit
// notes of this invoice. An invoice without an id is not stored yet and has nothing to return, so
// the call does nothing.
void showRefundSheet(InvoiceDetailsSheet &details)
{
    const InvoiceRecord invoice = details.invoice();
    if (!invoice.id)
        return;
    QPointer<InvoiceDetailsSheet> guard(&details);
    AppState &state = details.screen().appState();
    QList<SaleItem> items;
    // Returned quantity for each product id, over all notes of the invoice. A product missing so
    // far starts at 0, so one note with 2 and another with 3 of the same product give 5. Note
    // lines without a product id are not counted.
    QHash<qint64, double> credited;
    try {
        items = state.database.getInvoiceItems(*invoice.id);
        for (const CreditNoteRecord &note : state.creditNotes) {
            if (note.invoiceId != *invoice.id || !note.id)
                continue;
            for (const CreditNoteItem &line : state.database.getCreditNoteItems(*note.id)) {
                if (line.productId)
                    credited[*line.productId] += line.qty;
            }
        }
    } catch (const std::exception &error) {
        if (guard)
            MessageBar::showRaw(guard, tr_(QStringLiteral("نەتوانرا گەڕاندنەوەکە تۆمار بکرێت:")) + QLatin1Char(' ') + invoice_ui::fullError(error),
                                true);
        return;
    }
    // The guard turns null if the details sheet is destroyed in the meantime. The new sheet takes
    // that one as its parent and reads its invoice, so it cannot be opened without it.
    if (!guard)
        return;
    auto *sheet = new CreditNoteSheet(details, buildReturnLines(items, credited), details.screen().creditedFor(invoice));
    sheet->present();
}

} // namespace invoice_sheets
