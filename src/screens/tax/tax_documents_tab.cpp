/*
 * Lays out the tab of captured tax documents and the e-invoices generated from them, and carries
 * out the actions on both. The cards draw from the rows in m_lists and redraw in place, while
 * writes go to m_service through run(), which brings the changed rows back to the same cards. A
 * document moves from capture as a draft, through finalizing once its totals agree with the
 * source, to e-invoice generation, which saves the payload to a file and only then marks it
 * exported. The buttons on a card follow that order, so a step is offered only when the document's
 * status allows it.
 */
#include "screens/tax/tax_compliance_control_center_screen.h"

#include "state/app_state.h"
#include "core/text_safety.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/tax/tax_compliance_pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A missing key or a null value gives an empty string, so the status comparisons below simply fail
// to match instead of needing their own checks. The key is read as Latin-1, which fits the plain
// column names used here.
QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

} // namespace

// Both row columns take a function instead of a list, so each redraw reads m_lists as it stands
// after the latest load. Only the documents column is given a placeholder for having no rows; the
// e-invoice column passes nullptr and has just its header above it.
QWidget *TaxComplianceControlCenterScreen::documentsTab()
{
    return scrollBody(
        {sectionHeader(QStringLiteral("Tax Snapshot و E‑Invoice"),
                       QStringLiteral("پێش UBL/JSON کۆتایی پێبهێنە؛ پەیامی هەناردەکراو ناگۆڕدرێت."),
                       {action(icons::glyph::add, QStringLiteral("فرۆشتن [sale]"), [this] { pickSource(true); }, "taxCaptureSale",
                               true),
                        action(0xe854, QStringLiteral("کڕین [purchase]"), [this] { pickSource(false); }, "taxCapturePurchase")}),
         live_part::rowColumn([this] { return m_lists.documents; }, [this](const HeldRow &row) { return documentCard(row); },
                   empty(QStringLiteral("هیچ بەڵگەیەکی باج نییە")), 8),
         sectionHeader(QStringLiteral("وەسڵە ئەلیکترۆنییە دروستکراوەکان"),
                       QStringLiteral("QR ـی ZELTO و SHA-256 و هەموو قۆناغەکان تۆمار دەکرێن.")),
         live_part::rowColumn([this] { return m_lists.eInvoices; }, [this](const HeldRow &row) { return eInvoiceCard(row); }, nullptr, 8)});
}

// Builds the card once and leaves its changing parts to closures over the held row: the validation
// note, the action buttons, and the texts and amounts of the card itself. Values that must follow
// a reload have to be read inside those closures, not here in the body.
QWidget *TaxComplianceControlCenterScreen::documentCard(const HeldRow &row)
{
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("taxDocumentDetails"));
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 4, 0, 0);
    auto *note = new QLabel(details);
    note->setObjectName(QStringLiteral("taxValidationMessage"));
    note->setWordWrap(true);
    column->addWidget(note);
    auto *buttons = new form_ui::FlowRow(details);
    column->addWidget(buttons);
    // The two messages of the capture, in the interface language.
    live_part::add(note, [this, note, row] {
        const QString validation = textOf(*row, "validation_status");
        // The stored message is the fallback. It is replaced for "valid" and "warning", which have
        // wording in the interface language; with another validation status the user sees the
        // message as the row holds it.
        QString noteText = textOf(*row, "validation_message");
        if (validation == QLatin1String("valid"))
            noteText = tr_(QStringLiteral("کۆی سەرچاوە و وێنەی باج لە سنووری ڕێگەپێدراوی دراودا یەکن."));
        else if (validation == QLatin1String("warning")) {
            const QString currency = textOf(*row, "currency");
            noteText = tr_(QStringLiteral("وێنەی باج لە کۆی سەرچاوە جیاوازە. ڕێژە، نرخی باج‌لەخۆگر و بەربوونەکان بپشکنە."));
            // The two totals that differ, and the ways the snapshot can come to agree: it is never
            // finalized as it stands.
            noteText += QLatin1Char('\n') + tr_(QStringLiteral("کۆی سەرچاوە:")) + QLatin1Char(' ')
                      + amount(row->value(QStringLiteral("source_total")), currency) + QStringLiteral(" • ")
                      + tr_(QStringLiteral("کۆی وێنەی باج:")) + QLatin1Char(' ')
                      + amount(row->value(QStringLiteral("total_amount")), currency);
            // The advice on how to bring the totals together is added only for drafts, since the
            // buttons it refers to, opening the profiles tab and capturing again, are drawn only
            // for a draft that is not valid.
            if (textOf(*row, "status") == QLatin1String("draft"))
                noteText += QLatin1Char('\n')
                          + tr_(QStringLiteral("تەنها بەڵگەیەک کۆتایی پێدێت کە لەگەڵ سەرچاوەکەی یەک بگرێتەوە. ئەگەر ئەم "
                                               "مامەڵەیە پێش دانانی باجەکەی کراوە، لە «ڕێژە و پڕۆفایل» بۆ کاڵاکانی، "
                                               "لایەنەکەی یان بازرگانییەکە لە بەرواری مامەڵەکەوە کۆدی سفر یان بەربوو "
                                               "دابنێ، پاشان لە سەرچاوە دووبارە دروستی بکەرەوە؛ ئەگەرنا سەرچاوەکە ڕاست "
                                               "بکەرەوە."));
        }
        note->setText(para(noteText));
        const bool valid = validation == QLatin1String("valid");
        // The coloured bar stands at the side where reading starts: right in a right-to-left
        // layout, left otherwise. Green is kept for "valid" alone, so a warning and an unknown or
        // empty status all get the error colour.
        live_part::setSheet(note, QStringLiteral("QLabel#taxValidationMessage { border: none; border-%1: 3px solid %2; padding: 2px 6px; }")
                                      .arg(layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                                           (valid ? ZeltoColors::green : ZeltoColors::error).name()));
        note->setProperty("valid", valid);
    });
    // The actions of the document's state, made again when it changes.
    auto drawn = std::make_shared<QString>();
    // The key of the last drawn state is held in a shared pointer because it must outlive this
    // call and persist between redraws. A mismatched draft has the key "draft" and an agreeing one
    // "draft/valid", so a recapture that makes the totals agree rebuilds the buttons, while a
    // reload that changes neither part leaves them alone. Anything new that decides which buttons
    // appear must also go into this key.
    live_part::add(buttons, [this, buttons, row, drawn] {
        const QString status = textOf(*row, "status");
        const bool valid = textOf(*row, "validation_status") == QLatin1String("valid");
        const QString state = status + (valid ? QStringLiteral("/valid") : QString());
        if (state == *drawn)
            return;
        *drawn = state;
        clearLayout(buttons->layout());
        const qint64 documentId = id(row->value(QStringLiteral("id")));
        // Only "draft" and "finalized" have actions. With another status the row of buttons stays
        // empty after the clearing above.
        if (status == QLatin1String("draft")) {
            QPushButton *finalize = action(
                0xe897, fixed(QStringLiteral("Finalize")),
                [this, documentId] {
                    run([this, documentId] { m_service.finalizeTaxDocument(documentId, actor()); },
                        tr_(QStringLiteral("بەڵگەی باج کۆتایی کرا")));
                },
                "taxFinalize", true);
            if (!valid) {
                // The button leaves the busy tracking before it is disabled, so that the end of
                // some other action does not enable it again while the totals still differ.
                untrackBusy(finalize);
                finalize->setEnabled(false);
                live_part::add(finalize, [finalize] {
                    finalize->setToolTip(tr_(QStringLiteral("تا وێنەی باج لەگەڵ سەرچاوەکەی یەک نەگرێتەوە کۆتایی پێنایەت.")));
                });
            }
            buttons->add(finalize);
            // A snapshot that differs from its source is replaced by capturing the source again once
            // its rates, profiles or the source itself are put right; it is never finalized as it is.
            if (!valid) {
                buttons->add(action(0xe8b8, QStringLiteral("ڕێژە و پڕۆفایل"), [this] { tabs()->setCurrentIndex(profilesTabIndex); },
                                    "taxOpenProfiles"));
                // The source type decides which capture is repeated: "invoice" goes to the sale
                // capture and everything else to the purchase capture. The source id, not the tax
                // document's id, is what capture() expects.
                const bool sale = textOf(*row, "source_type") == QLatin1String("invoice");
                const qint64 sourceId = id(row->value(QStringLiteral("source_id")));
                buttons->add(action(
                    0xe5d5, QStringLiteral("دووبارە دروستکردنەوە لە سەرچاوە"),
                    [this, sale, sourceId] { capture(sale, sourceId); }, "taxRecapture"));
            }
        } else if (status == QLatin1String("finalized")) {
            // These actions take a copy of the row at the moment of the click, so a reload during
            // the action cannot change the values it is working with.
            buttons->add(action(0xe86f, fixed(QStringLiteral("UBL 2.1")),
                                [this, row] { generateAndSave(Row(*row), QStringLiteral("UBL-2.1")); }, "taxUbl"));
            buttons->add(action(0xe86f, fixed(QStringLiteral("JSON 1.0")),
                                [this, row] { generateAndSave(Row(*row), QStringLiteral("JSON-1.0")); }, "taxJson"));
            buttons->add(action(0xe415, fixed(QStringLiteral("PDF + QR")), [this, row] { shareDocumentPdf(Row(*row)); },
                                "taxDocumentPdf"));
        }
    });

    QWidget *frame = card(
        [this, row] {
            // For source number INV-7 at revision 2 the title reads "INV-7 • r2"; a missing
            // revision shows as r0, because id() counts nothing as 0. The line below the party and
            // date pairs the validation word with the discrepancy in the document's own currency.
            const QString currency = textOf(*row, "currency");
            const QString validation = textOf(*row, "validation_status");
            return Card{textOf(*row, "direction") == QLatin1String("sales") ? char16_t(0xe0b2) : char16_t(0xe0b5),
                        statusColor(textOf(*row, "status")),
                        form_ui::isolated(textOf(*row, "source_no") + QStringLiteral(" • r")
                                          + QString::number(id(row->value(QStringLiteral("revision"))))),
                        textOf(*row, "party_name") + QStringLiteral(" • ") + form_ui::isolated(textOf(*row, "issue_date"))
                            + QLatin1Char('\n') + form_ui::isolated(storedWord(validation)) + QStringLiteral(" • Δ ")
                            + amount(row->value(QStringLiteral("discrepancy")), currency)};
        },
        trailingAmount([row] { return amount(row->value(QStringLiteral("total_amount")), textOf(*row, "currency")); },
                       [row] { return textOf(*row, "status"); }),
        details);
    frame->setProperty("taxDocumentId", id(row->value(QStringLiteral("id"))));
    return frame;
}

QWidget *TaxComplianceControlCenterScreen::eInvoiceCard(const HeldRow &row)
{
    // Read once when the card is built: the export button and the property below keep this id,
    // while the icon colour and texts are read from the row at each redraw.
    const qint64 eInvoiceId = id(row->value(QStringLiteral("id")));
    auto *exportButton = new QToolButton;
    exportButton->setObjectName(QStringLiteral("taxEInvoiceExport"));
    icons::setButtonIcon(exportButton, icons::glyph::download, ZeltoColors::accent, 20);
    live_part::add(exportButton, [exportButton] { exportButton->setToolTip(tr_(QStringLiteral("هەناردەکردن"))); });
    connect(exportButton, &QToolButton::clicked, this, [this, eInvoiceId] { saveEInvoice(eInvoiceId); });
    trackBusy(exportButton);
    QWidget *frame = card([this, row] {
        return Card{0xef6b, statusColor(textOf(*row, "status")),
                    form_ui::isolated(textOf(*row, "source_no")) + QStringLiteral(" • ") + form_ui::isolated(textOf(*row, "format")),
                    form_ui::isolated(storedWord(textOf(*row, "status"))) + QStringLiteral(" • ")
                        + form_ui::isolated(textOf(*row, "document_uuid")) + QLatin1Char('\n')
                        + form_ui::isolated(QStringLiteral("SHA-256 ") + textOf(*row, "payload_sha256"))};
    }, exportButton);
    frame->setProperty("eInvoiceId", eInvoiceId);
    return frame;
}

// Lets the user choose one source record and passes its id to capture(). Nothing is written while
// the picker is open, and a failed query is reported before a dialog is made.
void TaxComplianceControlCenterScreen::pickSource(bool sale)
{
    if (isBusy())
        return;
    QList<QVariantMap> candidates;
    try {
        SQLite::Database &db = m_state.database.database();
        // Both queries rename their columns to number and party, so one loop can build the list
        // for either kind. Sales leave out voided invoices, and a null is_voided counts as not
        // voided. Each list holds at most the 100 newest records, with the id settling the order
        // within a date.
        candidates = sale ? sql::select(db, QStringLiteral("SELECT id, invoice_no AS number, customer_name AS party, date, total, "
                                                           "currency FROM invoices WHERE COALESCE(is_voided, 0) = 0 "
                                                           "ORDER BY date DESC, id DESC LIMIT 100"))
                          : sql::select(db, QStringLiteral("SELECT id, reference_no AS number, supplier_name AS party, date, "
                                                           "total, currency FROM purchases ORDER BY date DESC, id DESC "
                                                           "LIMIT 100"));
    } catch (const std::exception &error) {
        failure(error);
        return;
    }

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxSourcePicker"));
    dialog.setModal(true);
    dialog.setLayoutDirection(layoutDirection());
    const QString title = sale ? tr_(QStringLiteral("وەسڵێکی فرۆشتن هەڵبژێرە"))
                               : tr_(QStringLiteral("کڕینێک هەڵبژێرە"));
    dialog.setWindowTitle(title);
    // The dialog is sized from the window's height: in a window 1000 high it opens at 720 and can
    // be resized between 450 and 920. Its width is half the page but at least 480.
    const int height = window() ? window()->height() : 800;
    dialog.resize(std::max(480, width() / 2), int(height * 0.72));
    dialog.setMinimumHeight(int(height * 0.45));
    dialog.setMaximumHeight(std::max(int(height * 0.92), dialog.minimumHeight()));
    auto *column = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(title, &dialog);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    column->addWidget(heading);
    qint64 chosen = 0;
    if (candidates.isEmpty()) {
        column->addWidget(empty(tr_(QStringLiteral("هیچ تۆمارێک نییە [no records]"))));
        column->addStretch();
    } else {
        auto *list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("taxSourceList"));
        for (const QVariantMap &candidate : candidates) {
            auto *item = new QListWidgetItem(
                icons::icon(sale ? 0xef6e : 0xe8cc, ZeltoColors::accent, 20),
                form_ui::isolated(textOf(candidate, "number")) + QStringLiteral(" • ") + textOf(candidate, "party") + QLatin1Char('\n')
                    + form_ui::isolated(textOf(candidate, "date")) + QStringLiteral(" • ")
                    + amount(candidate.value(QStringLiteral("total")), candidate.value(QStringLiteral("currency"))),
                list);
            // The record id travels with the list item, so the click handler needs neither the
            // row's position nor its displayed text.
            item->setData(Qt::UserRole, id(candidate.value(QStringLiteral("id"))));
        }
        // A single click both chooses and closes. The handler captures the local variables by
        // reference, which holds because exec() below does not return until the dialog has closed.
        connect(list, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem *item) {
            chosen = item->data(Qt::UserRole).toLongLong();
            dialog.accept();
        });
        column->addWidget(list, 1);
    }
    // The dialog is accepted only by clicking an item, so closing it, or finding it empty, ends
    // here with no capture. The check on chosen also rejects a record whose id was missing and
    // came through as 0.
    if (dialog.exec() != QDialog::Accepted || chosen <= 0)
        return;
    capture(sale, chosen);
}

// Shared by the picker and by the recapture button of a mismatched draft. The id belongs to the
// invoice or purchase, and the flag must match its kind, since it alone selects the service call.
void TaxComplianceControlCenterScreen::capture(bool sale, qint64 sourceId)
{
    run([this, sale, sourceId] {
        if (sale)
            m_service.captureInvoice(sourceId, actor());
        else
            m_service.capturePurchase(sourceId, actor());
    },
        tr_(QStringLiteral("وێنەی باج دروست کرا")));
}

void TaxComplianceControlCenterScreen::shareDocumentPdf(const Row &row)
{
    const qint64 documentId = id(row.value(QStringLiteral("id")));
    runUnlessCancelled(
        [this, documentId] {
            const QVariantMap details = m_service.taxDocumentDetails(documentId);
            const QVariantMap document = details.value(QStringLiteral("document")).toMap();
            QString qr;
            // The QR payload comes from the loaded e-invoices, not from the document details read
            // above. The first match in list order wins, and a document with no e-invoice is
            // printed with an empty QR text.
            for (const Row &eInvoice : m_lists.eInvoices) {
                if (id(eInvoice.value(QStringLiteral("tax_document_id"))) == documentId) {
                    qr = eInvoice.value(QStringLiteral("qr_payload")).toString();
                    break;
                }
            }
            const auto maps = [](const QVariant &value) {
                QList<QVariantMap> rows;
                for (const QVariant &entry : value.toList())
                    rows << entry.toMap();
                return rows;
            };
            const QByteArray bytes = TaxCompliancePdfService::buildTaxDocument(
                document, maps(details.value(QStringLiteral("lines"))), maps(details.value(QStringLiteral("breakdowns"))), qr,
                m_state.language(), m_state.shopName, m_state.businessAddress, m_state.businessPhone);
            QString number = document.value(QStringLiteral("source_no")).toString();
            if (number.isEmpty())
                number = QStringLiteral("tax_document");
            // The result of the save dialog is returned as the action's own, so a cancelled save
            // ends without the success message.
            return saveExport(bytes, core::safeFileName(TaxCompliancePdfService::documentFilePrefix + QLatin1Char('_') + number,
                                                        QStringLiteral("pdf")),
                              QStringLiteral("pdf"));
        },
        tr_(QStringLiteral("PDF ـی باج ئامادە کرا")));
}

// Generating and saving are two separate steps: once generation has succeeded the e-invoice
// exists, and cancelling the save dialog leaves it in the list, where its own export button can
// save it later.
void TaxComplianceControlCenterScreen::generateAndSave(const Row &row, const QString &format)
{
    const qint64 documentId = id(row.value(QStringLiteral("id")));
    // Stays 0 when run() refuses or the service throws, which is how the check below knows there
    // is nothing to save. The action writes to it by reference, so run() must have finished the
    // action by the time it returns.
    qint64 generated = 0;
    run([&] { generated = id(m_service.generateEInvoice(documentId, actor(), format).value(QStringLiteral("id"))); },
        tr_(QStringLiteral("وەسڵی ئەلیکترۆنی دروست کرا")));
    if (generated > 0)
        saveEInvoice(generated);
}

// The file is saved outside run(), which is why this method checks for a running action and
// reports errors itself. Only the marking that follows is a write through run().
void TaxComplianceControlCenterScreen::saveEInvoice(qint64 eInvoiceId)
{
    if (isBusy())
        return;
    // The row is read again: a payload cancelled or superseded since the last load is refused.
    QVariantMap row;
    bool completed = false;
    try {
        row = m_service.eInvoiceForExport(eInvoiceId);
        // "UBL-2.1" is saved as xml and any other format as json. The text must match the format
        // name that generateAndSave() is given by the buttons.
        const bool xml = row.value(QStringLiteral("format")).toString() == QLatin1String("UBL-2.1");
        completed = saveExport(row.value(QStringLiteral("payload")).toString().toUtf8(),
                               TaxComplianceService::eInvoiceFileName(row), xml ? QStringLiteral("xml") : QStringLiteral("json"));
    } catch (const std::exception &error) {
        failure(error);
        return;
    }
    // The e-invoice is marked exported only after the save went through, so a cancelled dialog
    // leaves its record as it was.
    if (!completed)
        return;
    run([this, eInvoiceId] { m_service.markEInvoiceExported(eInvoiceId, actor()); },
        tr_(QStringLiteral("وەسڵی ئەلیکترۆنی هەناردە کرا")));
}
