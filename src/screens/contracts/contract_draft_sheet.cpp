/*
 * Drafts a contract in a bottom sheet: the fields, the contract type and an optional linked
 * invoice fill m_draft, and the agreement text is generated from it until the user edits that
 * text. linkInvoice() and makeIndependent() switch between a linked and a standalone draft; both
 * change m_draft first, then rebuild the invoice part, show the matching blocks and generate the
 * text anew. m_autoText tells whether the text still follows the fields, and m_settingText marks
 * the sheet's own writes. Saving needs the review box ticked and closes the sheet only when the
 * database call succeeds.
 */
#include "screens/contracts/contract_draft_sheet.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/customers/sheet_kit.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace contract_texts;
using namespace sheet_kit;

namespace {

// The warranty period a new draft starts with, worded in the interface language and not in the
// document's. It is free text: the user may overwrite it, and nothing in this sheet reads a length
// of time out of it.
QString defaultWarranty(Language ui)
{
    return t(ui, QStringLiteral("12 مانگ"), QStringLiteral("12 شهراً"), QStringLiteral("12 months"));
}

QLabel *plain(const QString &text, QWidget *parent, double size = 9, bool bold = false, const QColor &color = {})
{
    return access_kit::label(text, parent, size, bold, color);
}

} // namespace

// m_ui words the sheet itself, while m_document is handed to templateText() for the agreement. The
// draft's number, seller and warranty have to be set before build(), which creates the fields from
// them. refreshTemplate() then reads the fields back into the draft, so a seller or warranty set
// only after build() would be overwritten.
ContractDraftSheet::ContractDraftSheet(AppState &state, Language documentLanguage, QWidget *anchor)
    : BottomSheet(anchor, 760), m_state(state), m_document(documentLanguage), m_ui(uiLanguage(state.language()))
{
    setObjectName(QStringLiteral("contractDraftSheet"));
    setLayoutDirection(isRtl(m_ui) ? Qt::RightToLeft : Qt::LeftToRight);
    m_draft.openedAt = core::Clock::now();
    // The number is the opening moment in milliseconds since the epoch, so one second after the
    // epoch would give "CON-1000". It is made once for each sheet, and a save tried again after a
    // failure uses the same number.
    m_draft.number = QStringLiteral("CON-") + QString::number(m_draft.openedAt.toMSecsSinceEpoch());
    m_draft.seller = state.shopName;
    m_draft.warranty = defaultWarranty(m_ui);
    build();
    refreshTemplate();
}

QString ContractDraftSheet::t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    // The member of the same name hides the free function inside this class, so the call has to be
    // qualified. It only adds the interface language.
    return contract_texts::t(m_ui, ku, ar, en, fa);
}

// Creates the widgets from top to bottom and fills in what depends on the draft at the end,
// through the same methods that later refresh it. Those methods touch widgets from several blocks,
// so none of them may run before the blocks exist.
void ContractDraftSheet::build()
{
    auto *column = scrollColumnIn(this, QMargins(18, 12, 18, 20));
    // The layout's parent widget is the scrolled content; the blocks below are made as its
    // children.
    QWidget *content = column->parentWidget();
    column->addWidget(handleBar(content), 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    auto *back = new QPushButton(content);
    back->setObjectName(QStringLiteral("contractBackButton"));
    icons::setButtonIcon(back, icons::glyph::arrowBack, kGold, 22);
    back->setToolTip(t(QStringLiteral("گەڕانەوە بۆ عقدەکان"), QStringLiteral("العودة إلى العقود"), QStringLiteral("Back to contracts")));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(back, 0, Qt::AlignTop);
    head->addWidget(icons::label(0xe90e, kGold, 26, content), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(plain(t(QStringLiteral("عقدی نوێ و ئامادەی چاپ"), QStringLiteral("عقد جديد جاهز للطباعة"),
                              QStringLiteral("New print-ready contract")),
                            content, 13, true));
    titles->addWidget(plain(t(QStringLiteral("تەنها زانیاری کاڵاکە بگۆڕە؛ دەقی عقد خۆکارانە ئامادە دەکرێت."),
                              QStringLiteral("عدّل بيانات المنتج فقط؛ نص العقد جاهز تلقائياً."),
                              QStringLiteral("Edit only product details; the agreement is generated for you.")),
                            content, 8.5, false, kGrey));
    head->addLayout(titles, 1);
    column->addLayout(head);

    QFrame *identity = card(content, "draftIdentity", kGold, false, 12);
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->addWidget(icons::label(icons::glyph::shield, kGold, 22, identity));
    auto *identityTexts = new QVBoxLayout;
    identityTexts->addWidget(plain(t(QStringLiteral("ناسنامەی خۆکار و جێگیر"), QStringLiteral("هوية تلقائية وثابتة"),
                                     QStringLiteral("Automatic, fixed identity")),
                                   identity, 8, false, kGrey));
    auto *number = access_kit::latinLabel(m_draft.number + QStringLiteral(" • ") + format::dateTimeText(m_draft.openedAt), identity, 10, true);
    number->setObjectName(QStringLiteral("draftNumber"));
    identityTexts->addWidget(number);
    identityRow->addLayout(identityTexts, 1);
    column->addWidget(identity);

    // Contract type.
    {
        QFrame *frame = card(content, "templateBlock", kGrey, false, 12);
        auto *body = new QVBoxLayout(frame);
        body->addWidget(plain(t(QStringLiteral("جۆری عقد"), QStringLiteral("نوع العقد"), QStringLiteral("Contract type")), frame, 10, true));
        auto *chips = new QHBoxLayout;
        const QList<std::tuple<Template, QString, const char *>> kinds = {
            {Template::sales, t(QStringLiteral("فرۆشتن و ضمان"), QStringLiteral("بيع وضمان"), QStringLiteral("Sales & warranty")), "templateSales"},
            {Template::warranty, t(QStringLiteral("ضمان"), QStringLiteral("ضمان"), QStringLiteral("Warranty")), "templateWarranty"},
            {Template::service, t(QStringLiteral("خزمەتگوزاری"), QStringLiteral("خدمة"), QStringLiteral("Service")), "templateService"},
        };
        for (const auto &[kind, label, name] : kinds) {
            // QPushButton takes a single & in its text as a shortcut mark, so "Sales & warranty"
            // would lose the sign without this.
            auto *chip = new QPushButton(withLiteralAmpersands(label), frame);
            chip->setObjectName(QString::fromLatin1(name));
            chip->setCheckable(true);
            chip->setChecked(kind == m_draft.kind);
            // chooseTemplate() compares this number with the chosen kind to decide which chip is
            // checked.
            chip->setProperty("kind", int(kind));
            // A copy, because a lambda cannot capture a structured binding before C++20.
            const Template chosen = kind;
            connect(chip, &QPushButton::clicked, this, [this, chosen] { chooseTemplate(chosen); });
            m_templateChips << chip;
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        body->addLayout(chips);
        column->addWidget(frame);
    }
    // Invoice link.
    {
        QFrame *frame = card(content, "invoiceBlock", kGrey, false, 12);
        auto *body = new QVBoxLayout(frame);
        body->addWidget(plain(t(QStringLiteral("پەیوەندی بە وەسڵ"), QStringLiteral("ربط الفاتورة"), QStringLiteral("Invoice link")), frame, 10, true));
        body->addWidget(plain(t(QStringLiteral("بە ناوی کڕیار، مۆبایل یان ژمارەی وەسڵ بگەڕێ، پاشان وەسڵەکە هەڵبژێرە."),
                                QStringLiteral("ابحث باسم العميل أو الهاتف أو رقم الفاتورة ثم اختر الفاتورة."),
                                QStringLiteral("Search by customer name, phone, or invoice number, then select the invoice.")),
                              frame, 8.5, false, kGrey));
        m_search = new QLineEdit(frame);
        m_search->setObjectName(QStringLiteral("contractInvoiceSearch"));
        m_search->setPlaceholderText(t(QStringLiteral("گەڕان بە ناو، مۆبایل یان ژمارەی وەسڵ"), QStringLiteral("البحث بالاسم أو الهاتف أو رقم الفاتورة"),
                                       QStringLiteral("Search name, phone, or invoice number")));
        // Has to come before the findChild() below: Qt creates the clear action here, under an
        // internal object name. If no action has that name, only the tooltip is left out.
        m_search->setClearButtonEnabled(true);
        // The clear button is named only while there is text to clear (it fades out without).
        if (auto *clear = m_search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"))) {
            const QString clearTip = t(QStringLiteral("پاککردنەوەی گەڕان"), QStringLiteral("مسح البحث"), QStringLiteral("Clear search"));
            connect(m_search, &QLineEdit::textChanged, clear,
                    [clear, clearTip](const QString &text) { clear->setToolTip(text.isEmpty() ? QString() : clearTip); });
        }
        // textChanged also fires for changes made in code, so the result list follows when
        // linkInvoice() writes the invoice number here and when makeIndependent() clears the
        // field.
        connect(m_search, &QLineEdit::textChanged, this, &ContractDraftSheet::rebuildResults);
        body->addWidget(m_search);
        m_resultsBox = new QWidget(frame);
        m_results = new QVBoxLayout(m_resultsBox);
        m_results->setContentsMargins(0, 0, 0, 0);
        auto *resultsScroll = new QScrollArea(frame);
        resultsScroll->setWidgetResizable(true);
        resultsScroll->setMaximumHeight(250);
        resultsScroll->setWidget(m_resultsBox);
        resultsScroll->setObjectName(QStringLiteral("invoiceResults"));
        m_resultsArea = resultsScroll;
        body->addWidget(resultsScroll);
        // The linked invoice gets a widget of its own, so rebuildInvoicePart() can clear it
        // without touching the search above or the button below.
        auto *part = new QWidget(frame);
        m_invoicePart = new QVBoxLayout(part);
        m_invoicePart->setContentsMargins(0, 0, 0, 0);
        body->addWidget(part);
        m_independent = new QPushButton(frame);
        m_independent->setObjectName(QStringLiteral("independentButton"));
        connect(m_independent, &QPushButton::clicked, this, &ContractDraftSheet::makeIndependent);
        body->addWidget(m_independent);
        column->addWidget(frame);
    }
    // Parties.
    {
        QFrame *frame = card(content, "partiesBlock", kGrey, false, 12);
        auto *body = new QVBoxLayout(frame);
        body->addWidget(plain(t(QStringLiteral("لایەنەکان"), QStringLiteral("الأطراف"), QStringLiteral("Parties")), frame, 10, true));
        body->addWidget(plain(t(QStringLiteral("ناوی فرۆشیار / دوکان"), QStringLiteral("اسم البائع / المتجر"), QStringLiteral("Seller / business name")), frame, 8.5, true, kGrey));
        m_seller = new QLineEdit(m_draft.seller, frame);
        m_seller->setObjectName(QStringLiteral("contractSeller"));
        body->addWidget(m_seller);
        body->addWidget(plain(t(QStringLiteral("ناوی کڕیار"), QStringLiteral("اسم العميل"), QStringLiteral("Customer name")), frame, 8.5, true, kGrey));
        m_customer = new QLineEdit(frame);
        m_customer->setObjectName(QStringLiteral("contractCustomer"));
        body->addWidget(m_customer);
        // Empty for now: showStandalone() writes the note that fits the kind of draft.
        m_customerNote = plain(QString(), frame, 8, false, kGrey);
        body->addWidget(m_customerNote);
        column->addWidget(frame);
    }
    // Product or service details, or the warranty of a linked draft.
    {
        QFrame *frame = card(content, "productBlock", kGrey, false, 12);
        m_productBlock = frame;
        auto *body = new QVBoxLayout(frame);
        body->addWidget(plain(t(QStringLiteral("زانیاری کاڵا یان خزمەتگوزاری"), QStringLiteral("بيانات المنتج أو الخدمة"), QStringLiteral("Product / service details")), frame, 10, true));
        body->addWidget(plain(t(QStringLiteral("ناوی کاڵا/خزمەتگوزاری"), QStringLiteral("اسم المنتج/الخدمة"), QStringLiteral("Product / service name")), frame, 8.5, true, kGrey));
        m_product = new QLineEdit(frame);
        m_product->setObjectName(QStringLiteral("contractProduct"));
        body->addWidget(m_product);
        body->addWidget(plain(t(QStringLiteral("سریاڵ، مۆدێل یان تایبەتمەندی"), QStringLiteral("الرقم التسلسلي أو الموديل"), QStringLiteral("Serial number, model or technical details")), frame, 8.5, true, kGrey));
        m_serial = new QLineEdit(frame);
        m_serial->setObjectName(QStringLiteral("contractSerial"));
        body->addWidget(m_serial);
        column->addWidget(frame);
    }
    {
        QFrame *frame = card(content, "warrantyBlock", kGrey, false, 12);
        m_warrantyBlock = frame;
        auto *body = new QVBoxLayout(frame);
        body->addWidget(plain(t(QStringLiteral("ضمان و تێبینیی کاڵا"), QStringLiteral("الضمان وملاحظة المنتج"), QStringLiteral("Warranty & item note")), frame, 10, true));
        body->addWidget(plain(t(QStringLiteral("کاڵاکان لە وەسڵە هەڵبژێردراوەکەوە خۆکارانە وەرگیراون؛ لێرە تەنها ضمان دیاری بکە."),
                                QStringLiteral("تم جلب الأصناف تلقائياً من الفاتورة؛ حدّد الضمان فقط هنا."),
                                QStringLiteral("Items are automatically taken from the invoice; set only the warranty here.")),
                              frame, 8.5, false, kGrey));
        column->addWidget(frame);
    }
    // One warranty field, shown in whichever of the two blocks is visible.
    m_warrantyField = new QWidget(content);
    // The field is not in a block yet; showStandalone() puts it into the visible one at the end of
    // build().
    auto *warrantyColumn = new QVBoxLayout(m_warrantyField);
    warrantyColumn->setContentsMargins(0, 0, 0, 0);
    warrantyColumn->addWidget(plain(t(QStringLiteral("ماوەی ضمان"), QStringLiteral("مدة الضمان"), QStringLiteral("Warranty period")),
                                    m_warrantyField, 8.5, true, kGrey));
    m_warranty = new QLineEdit(m_draft.warranty, m_warrantyField);
    m_warranty->setObjectName(QStringLiteral("contractWarranty"));
    warrantyColumn->addWidget(m_warranty);

    // textEdited fires for typing only. When linkInvoice() sets the customer in code, the text is
    // therefore not generated from a sheet that is half switched over; resetText() does it once at
    // the end.
    for (QLineEdit *field : {m_seller, m_customer, m_product, m_serial, m_warranty})
        connect(field, &QLineEdit::textEdited, this, &ContractDraftSheet::refreshTemplate);

    auto *autoBar = new QHBoxLayout;
    m_autoLabel = plain(QString(), content, 8.5, true, kGold);
    m_autoLabel->setObjectName(QStringLiteral("autoTextLabel"));
    autoBar->addWidget(m_autoLabel, 1);
    m_reset = new QPushButton(t(QStringLiteral("نوێکردنەوە"), QStringLiteral("إعادة توليد"), QStringLiteral("Reset")), content);
    m_reset->setObjectName(QStringLiteral("resetTextButton"));
    m_reset->setFlat(true);
    icons::setButtonIcon(m_reset, icons::glyph::refresh, kGold, 16);
    connect(m_reset, &QPushButton::clicked, this, &ContractDraftSheet::resetText);
    autoBar->addWidget(m_reset);
    column->addLayout(autoBar);

    column->addWidget(plain(t(QStringLiteral("دەقی عقد — دەتوانیت دەستکاری بکەیت"), QStringLiteral("نص العقد — قابل للتعديل"),
                              QStringLiteral("Agreement text — editable")),
                            content, 10, true));
    m_agreement = new QPlainTextEdit(content);
    m_agreement->setObjectName(QStringLiteral("agreementText"));
    m_agreement->setPlaceholderText(t(QStringLiteral("دەقی فەرمی خۆکارانە دانراوە؛ تەنها ئەو بەشەی پێویستە بگۆڕە."),
                                      QStringLiteral("النص الرسمي جاهز تلقائياً؛ عدّل فقط ما تحتاجه."),
                                      QStringLiteral("A formal text is ready automatically; edit only what you need.")));
    // Between 12 and 18 lines of text: with a line spacing of 20 the box is 240 to 376 pixels
    // high, and longer agreements scroll inside it.
    m_agreement->setMinimumHeight(QFontMetrics(m_agreement->font()).lineSpacing() * 12);
    m_agreement->setMaximumHeight(QFontMetrics(m_agreement->font()).lineSpacing() * 18 + 16);
    // QPlainTextEdit has no signal for typing alone, so m_settingText separates the sheet's own
    // writes from the user's. The first real edit stops the automatic text, and later edits have
    // nothing more to change here.
    connect(m_agreement, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingText || !m_autoText)
            return;
        m_autoText = false;
        showAutoBar();
    });
    column->addWidget(m_agreement);

    m_confirmed = new QCheckBox(t(QStringLiteral("دڵنیام کە زانیارییەکان پشکنراون"), QStringLiteral("أؤكد مراجعة البيانات"),
                                  QStringLiteral("I confirm the details were reviewed")),
                                content);
    m_confirmed->setObjectName(QStringLiteral("confirmReviewed"));
    column->addWidget(m_confirmed);
    m_save = new QPushButton(t(QStringLiteral("پاشەکەوتکردنی عقدی فەرمی"), QStringLiteral("حفظ العقد الرسمي"), QStringLiteral("Save official contract")),
                             content);
    m_save->setObjectName(QStringLiteral("saveContractButton"));
    icons::setButtonIcon(m_save, icons::glyph::shield, kGold, 18);
    m_save->setMinimumHeight(54);
    m_save->setEnabled(false);
    // A QDialog may choose an auto-default button as the one that Enter presses; this keeps the
    // save button out of that choice.
    m_save->setAutoDefault(false);
    // Dark ink on the gold fill: white reads at barely 2:1.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; color: #071019; border-radius: 12px; font-weight: bold; }"
                                         " QPushButton:disabled { background: #C9B58B; }"));
    // Ticking the box while a save runs must not bring the button back, hence the test of
    // m_saving.
    connect(m_confirmed, &QCheckBox::toggled, this, [this](bool on) { m_save->setEnabled(on && !m_saving); });
    connect(m_save, &QPushButton::clicked, this, &ContractDraftSheet::_save);
    column->addWidget(m_save);
    column->addStretch(1);
    rebuildResults();
    rebuildInvoicePart();
    showStandalone();
    showAutoBar();
    // Comes last, when the labels it is meant for have been made. rebuildInvoicePart() does the
    // same for its own part, whose labels are new after each rebuild.
    alignToReadingSide(content);
}

// Makes the result list anew for the text in the search field. It deletes the result buttons, so
// it must not run inside a click of one of them.
void ContractDraftSheet::rebuildResults()
{
    access_kit::clearLayout(m_results);
    const QString query = m_search->text();
    // A search of nothing but spaces counts as empty: the list is already cleared, and its scroll
    // area is hidden so that it leaves no gap.
    m_resultsArea->setVisible(!query.trimmed().isEmpty());
    if (query.trimmed().isEmpty())
        return;
    const QList<InvoiceRecord> found = matchingInvoices(m_state.invoices, m_state.customers, query);
    if (found.isEmpty())
        m_results->addWidget(plain(t(QStringLiteral("هیچ وەسڵێک بەو گەڕانە نەدۆزرایەوە."), QStringLiteral("لا توجد فاتورة مطابقة للبحث."),
                                     QStringLiteral("No invoice matches this search.")),
                                   nullptr, 8.5, false, kGrey));
    for (const InvoiceRecord &invoice : found) {
        // Puts a line between results and none above the first. The "no match" label cannot count
        // as a row here, since it is added only when the loop has nothing to go through.
        if (m_results->count() > 0) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setObjectName(QStringLiteral("invoiceResultDivider"));
            m_results->addWidget(divider);
        }
        const QString phone = phoneForInvoice(invoice, m_state.customers);
        // Number, phone and total on one line; without a phone its separator is left out too, so
        // the number is followed directly by the total.
        QString details = invoice.invoiceNo + QStringLiteral("  •  ");
        if (!phone.isEmpty())
            details += phone + QStringLiteral("  •  ");
        details += format::money(invoice.total) + QLatin1Char(' ') + m_state.currency;
        auto *button = new QPushButton(ZeltoStoredWords::text(invoice.customerName) + QLatin1Char('\n') + details);
        button->setObjectName(QStringLiteral("invoiceResult"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        // The record is captured by value, because the list of matches is gone by the time a
        // button is clicked.
        connect(button, &QPushButton::clicked, this, [this, invoice] {
            // The click's button goes with the rebuild: link after this turn.
            QTimer::singleShot(0, this, [this, invoice] { linkInvoice(invoice); });
        });
        m_results->addWidget(button);
    }
    m_results->addStretch(1);
}

// Makes the linked invoice's summary, item list and checkbox anew from m_draft, and leaves the
// part empty when nothing is linked. The widgets made here are deleted by the next call, so their
// own signals must not call it directly.
void ContractDraftSheet::rebuildInvoicePart()
{
    access_kit::clearLayout(m_invoicePart);
    if (m_draft.linkedInvoice) {
        const InvoiceRecord &invoice = *m_draft.linkedInvoice;
        QFrame *summaryRow = card(nullptr, "invoiceSummaryRow", kBlue, false, 10);
        auto *summaryLayout = new QHBoxLayout(summaryRow);
        summaryLayout->addWidget(icons::label(sheet_kit::glyph::link, kBlue, 18, summaryRow));
        auto *summary = plain(ZeltoStoredWords::text(invoice.customerName) + QStringLiteral(" • ") + invoice.invoiceNo, summaryRow, 9.5, true);
        summary->setObjectName(QStringLiteral("invoiceSummary"));
        summaryLayout->addWidget(summary, 1);
        auto *summaryTotal = plain(format::money(invoice.total) + QLatin1Char(' ') + m_state.currency, summaryRow, 9.5, true, kBlue);
        summaryTotal->setObjectName(QStringLiteral("invoiceSummaryTotal"));
        summaryLayout->addWidget(summaryTotal);
        m_invoicePart->addWidget(summaryRow);
        // The items in a gold-tinted box: an inventory mark and the fold button, a divider, the rows.
        const QColor ground = ZeltoContrast::blend(kGold, isLightTheme ? QColor(Qt::white) : ZeltoColors::darkSurface, 0.08);
        auto *preview = new QFrame;
        preview->setObjectName(QStringLiteral("itemsPreview"));
        // The rule names this frame because labels and dividers are QFrames too and would
        // otherwise get the border as well.
        preview->setStyleSheet(QStringLiteral("QFrame#itemsPreview { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                   .arg(ground.name(), tinted(kGold, 0.45).name(QColor::HexArgb)));
        access_kit::setGround(preview, ground);
        auto *previewLayout = new QVBoxLayout(preview);
        previewLayout->setContentsMargins(10, 6, 10, 8);
        auto *headerRow = new QHBoxLayout;
        headerRow->addWidget(icons::label(icons::glyph::inventory, kGold, 18, preview));
        // The item count and the fold state are part of the caption: three items read "Invoice
        // items (3) ▲" when open and end in ▼ when folded. It is written only here, so folding
        // needs a rebuild.
        auto *header = new QPushButton(t(QStringLiteral("کاڵاکانی ناو وەسڵ"), QStringLiteral("أصناف الفاتورة"), QStringLiteral("Invoice items"))
                                       + QStringLiteral(" (") + QString::number(m_draft.invoiceItems.size()) + QStringLiteral(") ")
                                       + (m_itemsExpanded ? QStringLiteral("▲") : QStringLiteral("▼")));
        header->setObjectName(QStringLiteral("itemsPreviewHeader"));
        header->setFlat(true);
        connect(header, &QPushButton::clicked, this, [this] {
            // The state flips at once, but the rebuild waits for the event loop: it deletes this
            // very button, whose click is still being handled.
            m_itemsExpanded = !m_itemsExpanded;
            QTimer::singleShot(0, this, &ContractDraftSheet::rebuildInvoicePart);
        });
        headerRow->addWidget(header, 1);
        previewLayout->addLayout(headerRow);
        if (m_itemsExpanded) {
            auto *divider = new QFrame(preview);
            divider->setObjectName(QStringLiteral("itemsPreviewDivider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(tinted(kGold, 0.35).name(QColor::HexArgb)));
            previewLayout->addWidget(divider);
            // The list is empty for an invoice without an id as well as for one whose read gave no
            // items; either way the box says so instead of staying blank.
            if (m_draft.invoiceItems.isEmpty())
                previewLayout->addWidget(plain(t(QStringLiteral("وردەکاری کاڵاکانی ئەم وەسڵە بەردەست نییە."),
                                                 QStringLiteral("تفاصيل أصناف هذه الفاتورة غير متاحة."),
                                                 QStringLiteral("Item details are not available for this invoice.")),
                                               preview, 8.5, false, kGrey));
            for (const SaleItem &item : m_draft.invoiceItems) {
                auto *row = new QWidget(preview);
                row->setObjectName(QStringLiteral("invoiceItemRow"));
                auto *rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 2, 0, 2);
                rowLayout->addWidget(icons::label(icons::glyph::checkCircle, kGreen, 16, row), 0, Qt::AlignTop);
                auto *texts = new QVBoxLayout;
                auto *name = plain(itemName(item, m_ui), row, 9, true);
                name->setObjectName(QStringLiteral("invoiceItemName"));
                texts->addWidget(name);
                auto *detail = plain(itemDetail(item, m_state.currency, m_ui), row, 8, false, kGrey);
                detail->setObjectName(QStringLiteral("invoiceItemDetail"));
                texts->addWidget(detail);
                rowLayout->addLayout(texts, 1);
                previewLayout->addWidget(row);
            }
        }
        m_invoicePart->addWidget(preview);
        // The doubled && shows as one & in a checkbox caption.
        auto *include = new QCheckBox(t(QStringLiteral("پیشاندانی کاڵاکان لە PDF و ناردن"), QStringLiteral("إظهار الأصناف في PDF والإرسال"),
                                        QStringLiteral("Include items in PDF && share")));
        include->setObjectName(QStringLiteral("includeItems"));
        // Set before the signal is connected. The other way round, a ticked box would fire toggled
        // on each rebuild and so ask for the next rebuild without end.
        include->setChecked(m_draft.includeItems);
        connect(include, &QCheckBox::toggled, this, [this](bool on) {
            // Put off like the folding above, since setIncludeItems() rebuilds this part and
            // deletes the checkbox that is still sending its signal.
            QTimer::singleShot(0, this, [this, on] { setIncludeItems(on); });
        });
        m_invoicePart->addWidget(include);
        m_invoicePart->addWidget(plain(m_draft.includeItems
                                           ? t(QStringLiteral("هەموو کاڵاکانی وەسڵەکە لە عقد و PDF دەردەکەون."), QStringLiteral("كل أصناف الفاتورة ستظهر في العقد وPDF."),
                                               QStringLiteral("All invoice items will appear in the contract and PDF."))
                                           : t(QStringLiteral("کاڵاکان تەنها لێرە پیشان دەدرێن، لە PDF نا."), QStringLiteral("الأصناف تظهر هنا فقط، وليس في PDF."),
                                               QStringLiteral("Items are shown here only, not in the PDF.")),
                                       nullptr, 8, false, kGrey));
    }
    alignToReadingSide(m_invoicePart->parentWidget());
}

// Switches the widgets between the standalone and the linked form. It leaves the draft alone, so
// callers change m_draft first and call this afterwards.
void ContractDraftSheet::showStandalone()
{
    const bool alone = standalone();
    m_independent->setText(alone ? t(QStringLiteral("عقدی سەربەخۆ — بەبێ پەیوەندی بە وەسڵ"), QStringLiteral("عقد مستقل — غير مرتبط بفاتورة"),
                                     QStringLiteral("Independent contract — no invoice linked"))
                                 : t(QStringLiteral("کردنی بە عقدی سەربەخۆ"), QStringLiteral("تحويله إلى عقد مستقل"),
                                     QStringLiteral("Make this an independent contract")));
    icons::setButtonIcon(m_independent, alone ? char16_t(0xe897) : char16_t(0xe16f), alone ? kGrey : kGold, 18);
    // With a linked invoice the name is locked, because _save() then takes the customer from the
    // invoice and would ignore whatever was typed here.
    m_customer->setReadOnly(!alone);
    m_customerNote->setText(alone ? t(QStringLiteral("لە عقدی سەربەخۆدا ناوی کڕیار لێرە بنووسە."), QStringLiteral("في العقد المستقل اكتب اسم العميل هنا."),
                                      QStringLiteral("For an independent contract, enter the customer name here."))
                                  : t(QStringLiteral("خۆکارانە لە وەسڵی هەڵبژێردراو وەرگیرا."), QStringLiteral("تم جلبه تلقائياً من الفاتورة المختارة."),
                                      QStringLiteral("Automatically taken from the selected invoice.")));
    // Exactly one of the two blocks shows. The product fields keep their text while hidden, and
    // readFields() still copies it into the draft.
    m_productBlock->setVisible(alone);
    m_warrantyBlock->setVisible(!alone);
    if (auto *block = qobject_cast<QVBoxLayout *>((alone ? m_productBlock : m_warrantyBlock)->layout())) {
        // Adding the shared field to this block's layout also takes it out of the other block and
        // gives it a new parent. Qt hides a widget that changes its parent, so it has to be shown
        // again.
        block->addWidget(m_warrantyField);
        m_warrantyField->show();
    }
}

void ContractDraftSheet::showAutoBar()
{
    m_autoLabel->setText(m_autoText ? QStringLiteral("✦ ") + t(QStringLiteral("دەقی عقد خۆکارانە نوێ دەکرێتەوە"), QStringLiteral("نص العقد يتحدث تلقائياً"),
                                                               QStringLiteral("Agreement text updates automatically"))
                                    : QStringLiteral("✎ ") + t(QStringLiteral("دەق دەستکاری کراوە"), QStringLiteral("تم تعديل النص يدوياً"),
                                                               QStringLiteral("Text was edited manually")));
    // The reset button is offered only after a manual edit, since a text that still follows the
    // fields has nothing to go back to.
    m_reset->setVisible(!m_autoText);
}

// Copies the five text fields into the draft as typed, spaces included; _save() trims where it
// matters. The kind, the linked invoice and its items are not read here, as their own handlers
// write them into the draft directly.
void ContractDraftSheet::readFields()
{
    m_draft.seller = m_seller->text();
    m_draft.customer = m_customer->text();
    m_draft.product = m_product->text();
    m_draft.serial = m_serial->text();
    m_draft.warranty = m_warranty->text();
}

QString ContractDraftSheet::agreementText() const
{
    return m_agreement->toPlainText();
}

void ContractDraftSheet::refreshTemplate()
{
    // Runs even when the text was edited by hand, so that a later reset starts from the current
    // fields. Only the text itself is left alone then, or typing in a field would wipe out the
    // user's edits.
    readFields();
    if (!m_autoText)
        return;
    // setPlainText() fires textChanged before it returns. Without the flag the handler would take
    // the generated text for a manual edit and stop the automatic updates the first time.
    m_settingText = true;
    m_agreement->setPlainText(templateText(m_draft, m_document, m_ui, {m_state.language(), m_state.usdRate, m_state.tomanPerUsd}));
    m_settingText = false;
}

// Changes the contract type and generates the text for it, which replaces a text edited by hand.
void ContractDraftSheet::chooseTemplate(Template kind)
{
    m_draft.kind = kind;
    // A checkable button flips itself when clicked, so a click on the chosen chip would uncheck
    // it. Setting each chip from the kind leaves exactly the chosen one checked.
    for (QPushButton *chip : m_templateChips)
        chip->setChecked(chip->property("kind").toInt() == int(kind));
    resetText();
}

void ContractDraftSheet::resetText()
{
    // Has to be set first: refreshTemplate() leaves the text alone while this is false. Manual
    // edits are dropped here.
    m_autoText = true;
    refreshTemplate();
    showAutoBar();
}

// Links the draft to an invoice. The items are read before anything changes, so a read that throws
// leaves the draft and the sheet as they were.
void ContractDraftSheet::linkInvoice(const InvoiceRecord &invoice)
{
    QList<SaleItem> items;
    // Tells after the database call whether the sheet still exists; no member may be touched when
    // it does not.
    QPointer<ContractDraftSheet> guard(this);
    try {
        // An invoice without an id is still linked, with an empty item list.
        if (invoice.id)
            items = m_state.database.getInvoiceItems(*invoice.id);
    } catch (const std::exception &) {
        return;
    }
    if (!guard)
        return;
    m_draft.linkedInvoice = invoice;
    m_draft.invoiceItems = items;
    // Each newly linked invoice starts with its items unfolded and included, whatever was chosen
    // for the one before.
    m_itemsExpanded = true;
    m_draft.includeItems = true;
    m_customer->setText(invoice.customerName);
    // Fires textChanged when the text differs, which rebuilds the results for this invoice number
    // and deletes the clicked result button. That is why the click calls this method through a
    // timer.
    m_search->setText(invoice.invoiceNo);
    rebuildInvoicePart();
    showStandalone();
    resetText();
}

// Drops the invoice and its items from the draft. The customer field is not cleared: the invoice's
// name stays as a starting value, and showStandalone() makes it editable again.
void ContractDraftSheet::makeIndependent()
{
    m_draft.linkedInvoice.reset();
    m_draft.invoiceItems.clear();
    // Clearing a filled search also empties and hides the result list, through textChanged.
    m_search->clear();
    rebuildInvoicePart();
    showStandalone();
    resetText();
}

// Stores the choice, rebuilds the part so that the note under the checkbox matches it, and
// generates the agreement anew. A text edited by hand is replaced.
void ContractDraftSheet::setIncludeItems(bool include)
{
    m_draft.includeItems = include;
    rebuildInvoicePart();
    resetText();
}

// Checks the draft, marks the sheet as busy and creates the contract. A failure puts the button
// back and keeps what was typed; a success closes the sheet.
void ContractDraftSheet::_save()
{
    // A second call while a save runs, or one without the review box ticked, does nothing,
    // whatever state the button is in.
    if (m_saving || !m_confirmed->isChecked())
        return;
    readFields();
    const QString customer = (m_draft.linkedInvoice ? m_draft.linkedInvoice->customerName.text() : m_draft.customer).trimmed();
    const QString terms = m_agreement->toPlainText().trimmed();
    // Either a product name or at least one item of a linked invoice will do: a blank product with
    // two invoice items passes, while a product of only spaces without an invoice does not.
    const bool hasSubject = !m_draft.product.trimmed().isEmpty() || (m_draft.linkedInvoice && !m_draft.invoiceItems.isEmpty());
    // Nothing has changed up to here, so after the message the user can fill in what is missing
    // and press the button again.
    if (m_draft.seller.trimmed().isEmpty() || customer.isEmpty() || !hasSubject || terms.isEmpty()) {
        access_kit::showMessage(this, t(QStringLiteral("ناوی دوکان، کڕیار، کاڵا/خزمەتگوزاری یان کاڵاکانی وەسڵ، و دەقی عقد پێویستن."),
                                        QStringLiteral("اسم المتجر والعميل والمنتج/الخدمة أو أصناف الفاتورة ونص العقد مطلوبة."),
                                        QStringLiteral("Business, customer, product/service or invoice items, and agreement text are required.")));
        return;
    }
    m_saving = true;
    setButtonBusy(m_save, true, icons::glyph::shield);
    m_save->setText(t(QStringLiteral("پاشەکەوتکردن..."), QStringLiteral("جارٍ الحفظ..."), QStringLiteral("Saving...")));
    QPointer<ContractDraftSheet> guard(this);
    try {
        // The date passed is 365 days after the opening, 365 * 86,400 = 31,536,000 seconds, and
        // does not depend on the warranty text. Without an invoice the total is 0.
        m_state.database.createContract(m_draft.number, customer, m_draft.linkedInvoice, terms, m_draft.openedAt.addSecs(31536000),
                                        m_draft.linkedInvoice ? m_draft.linkedInvoice->total : 0, m_draft.warranty.trimmed());
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("ZELTO CONTRACT SAVE ERROR: ") + core::errorText(error);
        // The error is logged before this test because that needs no member of the sheet, while
        // everything after it does.
        if (!guard)
            return;
        m_saving = false;
        setButtonBusy(m_save, false, icons::glyph::shield);
        m_save->setText(t(QStringLiteral("پاشەکەوتکردنی عقدی فەرمی"), QStringLiteral("حفظ العقد الرسمي"), QStringLiteral("Save official contract")));
        // Follows the checkbox rather than simply enabling the button, so the rule that saving
        // needs the tick also holds after a failure.
        m_save->setEnabled(m_confirmed->isChecked());
        access_kit::showMessage(this, t(QStringLiteral("پاشەکەوتکردنی عقد سەرکەوتوو نەبوو: "), QStringLiteral("تعذر حفظ العقد: "),
                                        QStringLiteral("The contract could not be saved: "))
                                          + ZeltoServiceMessages::shown(error));
        return;
    }
    // m_saving stays true after a success, so _save() cannot create the same contract again while
    // the sheet closes.
    if (guard)
        accept();
}
