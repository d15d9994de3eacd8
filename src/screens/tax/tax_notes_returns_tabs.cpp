#include "screens/tax/tax_compliance_control_center_screen.h"
#include "screens/tax/tax_centre_forms.h"

#include "state/app_state.h"
#include "core/text_safety.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "services/tax/tax_compliance_pdf_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tax_forms;

namespace {

QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

QList<QVariantMap> maps(const QVariant &value)
{
    QList<QVariantMap> rows;
    for (const QVariant &entry : value.toList())
        rows << entry.toMap();
    return rows;
}

// Calls back when the widget is clicked.
class ClickFilter : public QObject
{
public:
    ClickFilter(QWidget *target, std::function<void()> onClick) : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// ---- fiscal notes ----

QWidget *TaxComplianceControlCenterScreen::notesTab()
{
    QList<QWidget *> children{sectionHeader(
        tr_(QStringLiteral("ئاگادارنامەی دائن/مەدینی باج")),
        tr_(QStringLiteral("هەر ئاگادارنامەیەک بە وێنەی کۆتایی باج دەبەسترێتەوە و هۆکار پێویستە.")),
        {action(icons::glyph::add, tr_(QStringLiteral("ئاگادارنامەی نوێ")), [this] { createNote(); }, "taxNewNote",
                true)})};
    if (m_lists.notes.isEmpty())
        children << empty(tr_(QStringLiteral("هیچ ئاگادارنامەیەک نییە")));
    for (const Row &note : m_lists.notes) {
        const bool credit = textOf(note, "note_type") == QLatin1String("credit");
        const QString status = textOf(note, "status");
        QWidget *frame = card(credit ? 0xe0b5 : 0xe0b2, credit ? ZeltoColors::green : ZeltoColors::blue,
                              form_ui::isolated(textOf(note, "note_no")) + QStringLiteral(" • ") + form_ui::isolated(storedWord(textOf(note, "note_type"))),
                              form_ui::isolated(textOf(note, "source_no")) + QStringLiteral(" • ") + textOf(note, "party_name")
                                  + QLatin1Char('\n') + form_ui::isolated(textOf(note, "reason_code")) + QStringLiteral(" • ")
                                  + textOf(note, "reason"),
                              trailingAmount(amount(note.value(QStringLiteral("total_amount")), note.value(QStringLiteral("currency"))),
                                             status));
        frame->setProperty("fiscalNoteId", id(note.value(QStringLiteral("id"))));
        if (status == QLatin1String("draft"))
            new ClickFilter(frame, [this, note] { finalizeNote(note); });
        children << frame;
    }
    return scrollBody(children);
}

void TaxComplianceControlCenterScreen::finalizeNote(const Row &row)
{
    if (isBusy())
        return;
    // A finalized note is frozen with its hash: the user confirms first.
    common::ConfirmOptions options;
    options.cancelText = tr_(QStringLiteral("پاشگەزبوونەوە"));
    options.confirmText = tr_(QStringLiteral("کۆتایی پێبهێنە"));
    options.icon = 0xe897;
    if (!common::confirmDialog(this, tr_(QStringLiteral("کۆتاییهێنانی ئاگادارنامە")),
                               tr_(QStringLiteral("دوای کۆتاییهێنان ئەم ئاگادارنامەیە ناگۆڕدرێت:")) + QLatin1Char(' ')
                                   + form_ui::isolated(textOf(row, "note_no")),
                               options))
        return;
    const qint64 noteId = id(row.value(QStringLiteral("id")));
    run([this, noteId] { m_service.finalizeFiscalNote(noteId, actor()); },
        tr_(QStringLiteral("ئاگادارنامەکە کۆتایی کرا")));
}

void TaxComplianceControlCenterScreen::createNote()
{
    if (isBusy())
        return;
    Rows candidates;
    for (const Row &document : m_lists.documents) {
        if (textOf(document, "status") == QLatin1String("finalized") && textOf(document, "direction") == QLatin1String("sales"))
            candidates << document;
    }
    if (candidates.isEmpty()) {
        message(tr_(QStringLiteral("سەرەتا بەڵگەنامەی باجی فرۆشتن کۆتایی پێبهێنە.")),
                true);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxNoteDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *source = new QComboBox(content);
    source->setObjectName(QStringLiteral("noteSource"));
    for (const Row &document : candidates)
        source->addItem(textOf(document, "source_no") + QStringLiteral(" • ") + textOf(document, "party_name"),
                        id(document.value(QStringLiteral("id"))));
    auto *type = new QComboBox(content);
    type->setObjectName(QStringLiteral("noteType"));
    type->addItem(tr_(QStringLiteral("ئاگادارنامەی دائن")), QStringLiteral("credit"));
    type->addItem(tr_(QStringLiteral("ئاگادارنامەی مەدین")), QStringLiteral("debit"));
    auto *percentage = new QLineEdit(QStringLiteral("100"), content);
    percentage->setObjectName(QStringLiteral("notePercentage"));
    percentage->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *reasonCode = new QLineEdit(QStringLiteral("CORRECTION"), content);
    reasonCode->setObjectName(QStringLiteral("noteReasonCode"));
    auto *reason = new QPlainTextEdit(content);
    reason->setObjectName(QStringLiteral("noteReason"));
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 16);
    layout->addRow(tr_(QStringLiteral("بەڵگەی سەرچاوە")), source);
    layout->addRow(tr_(QStringLiteral("جۆر")), type);
    layout->addRow(tr_(QStringLiteral("ڕێژەی بەڵگە %")), percentage);
    layout->addRow(tr_(QStringLiteral("کۆدی هۆکار")), reasonCode);
    layout->addRow(tr_(QStringLiteral("هۆکار")), reason);
    if (!form(dialog, content, tr_(QStringLiteral("ئاگادارنامەی باجی نوێ")),
              tr_(QStringLiteral("دروستکردن")), 500))
        return;
    bool ok = false;
    double percent = percentage->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(percent))
        percent = 0;
    const std::optional<qint64> sourceId = chosenId(source);
    const QString noteType = type->currentData().toString().isEmpty() ? QStringLiteral("credit") : type->currentData().toString();
    const QString reasonText = reason->toPlainText();
    const QString codeText = reasonCode->text();
    run([&] { m_service.createFullFiscalNote(actor(), noteType, reasonText, codeText, sourceId.value_or(0), percent); },
        tr_(QStringLiteral("ئاگادارنامەی باج دروست کرا")));
}

// ---- returns and audit ----

QWidget *TaxComplianceControlCenterScreen::returnsAuditTab()
{
    QList<QWidget *> children{sectionHeader(
        tr_(QStringLiteral("بەیاننامەکانی باج")),
        tr_(QStringLiteral("هەژمارکردن ← پەسەندکردن ← پێشکەشکردن ← قوفڵکردن؛ بەیاننامەی قوفڵکراو ناگۆڕدرێت.")),
        {action(icons::glyph::add, tr_(QStringLiteral("بەیاننامەی نوێ")), [this] { createReturn(); },
                "taxNewReturn", true)})};
    if (m_lists.returns.isEmpty())
        children << empty(tr_(QStringLiteral("هیچ بەیاننامەیەک نییە")));
    for (const Row &row : m_lists.returns)
        children << returnCard(row);

    auto *spacer = new QWidget;
    spacer->setFixedHeight(18);
    children << spacer;
    const QString count = form_ui::isolated(QString::number(m_lists.auditEvents.size()));
    children << sectionHeader(tr_(QStringLiteral("ڕێڕەوی وردبینیی زنجیرەیی")),
                              count + QLatin1Char(' ') + tr_(QStringLiteral("تۆمار [audit events]")) + QStringLiteral(" • ")
                                  + form_ui::isolated(QStringLiteral("SHA-256")) + QStringLiteral(" • ")
                                  + tr_(QStringLiteral("تەنها زیادکردن")));
    for (const Row &event : m_lists.auditEvents.mid(0, 80)) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("taxAuditRow"));
        frame->setStyleSheet(QStringLiteral("QFrame#taxAuditRow { border: 1px solid %1; border-radius: 10px; }")
                                 .arg(tinted(ZeltoColors::green, 0.5).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 6, 10, 6);
        row->addWidget(icons::label(0xe157, ZeltoColors::green, 20, frame), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        auto *title = new QLabel(form_ui::isolated(textOf(event, "event_no")) + QStringLiteral(" • ")
                                     + form_ui::isolated(storedWord(textOf(event, "action"))),
                                 frame);
        QFont font = title->font();
        font.setWeight(QFont::ExtraBold);
        title->setFont(font);
        column->addWidget(title);
        const QString detail = textOf(event, "entity_type") + QStringLiteral(" #") + textOf(event, "entity_id")
                             + QStringLiteral(" • ") + textOf(event, "created_at") + QLatin1Char('\n') + textOf(event, "event_hash");
        auto *subtitle = new QLabel(form_ui::isolated(detail), frame);
        subtitle->setObjectName(QStringLiteral("auditDetail"));
        subtitle->setWordWrap(true);
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 3 + 4);
        column->addWidget(subtitle);
        row->addLayout(column, 1);
        children << frame;
    }
    return scrollBody(children);
}

QWidget *TaxComplianceControlCenterScreen::returnCard(const Row &row)
{
    const QString status = textOf(row, "status");
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("taxReturnActions"));
    details->setVisible(false);
    auto *buttons = new form_ui::FlowRow(details);
    auto *detailLayout = new QVBoxLayout(details);
    detailLayout->setContentsMargins(16, 0, 16, 14);
    detailLayout->addWidget(buttons);
    const qint64 returnId = id(row.value(QStringLiteral("id")));
    const auto add = [&](const char *name) {
        const QString key = QString::fromLatin1(name);
        if (key == QLatin1String("calculate")) {
            buttons->add(action(0xea5f, QStringLiteral("Calculate"),
                                [this, returnId] {
                                    run([this, returnId] { m_service.calculateTaxReturn(returnId, actor()); },
                                        tr_(QStringLiteral("بەیاننامەکە هەژمار کرا")));
                                },
                                "returnCalculate", true));
        } else if (key == QLatin1String("approve")) {
            buttons->add(action(0xe86c, QStringLiteral("Approve"),
                                [this, returnId] {
                                    run([this, returnId] { m_service.approveTaxReturn(returnId, actor()); },
                                        tr_(QStringLiteral("بەیاننامەکە پەسەند کرا")));
                                },
                                "returnApprove"));
        } else if (key == QLatin1String("filed")) {
            buttons->add(action(0xe163, tr_(QStringLiteral("تۆمارکردنی پێشکەشکردن")), [this, row] { markFiled(row); },
                                "returnFiled"));
        } else if (key == QLatin1String("lock")) {
            buttons->add(action(0xe897, QStringLiteral("Lock"),
                                [this, returnId] {
                                    run([this, returnId] { m_service.lockTaxReturn(returnId, actor()); },
                                        tr_(QStringLiteral("بەیاننامەکە قوفڵ کرا")));
                                },
                                "returnLock"));
        } else if (key == QLatin1String("pdf")) {
            buttons->add(action(0xe415, QStringLiteral("PDF"), [this, row] { shareReturnPdf(row); }, "returnPdf"));
        } else if (key == QLatin1String("json")) {
            buttons->add(action(0xe86f, QStringLiteral("JSON"), [this, row] { saveReturnJson(row); }, "returnJson"));
        }
    };
    static const QHash<QString, QList<const char *>> offered = {
        {QStringLiteral("draft"), {"calculate"}},
        {QStringLiteral("calculated"), {"calculate", "approve", "pdf", "json"}},
        {QStringLiteral("approved"), {"filed", "pdf", "json"}},
        {QStringLiteral("filed"), {"lock", "pdf", "json"}},
        {QStringLiteral("locked"), {"pdf", "json"}},
    };
    for (const char *name : offered.value(status))
        add(name);

    auto *expand = new QToolButton;
    expand->setObjectName(QStringLiteral("returnExpand"));
    expand->setCheckable(true);
    icons::setButtonIcon(expand, 0xe5cf, ZeltoColors::accent, 20);
    expand->setToolTip(tr_(QStringLiteral("کردارەکان [actions]")));
    connect(expand, &QToolButton::toggled, details, &QWidget::setVisible);

    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addWidget(trailingAmount(money(row.value(QStringLiteral("net_tax_due"))), status));
    trailingRow->addWidget(expand, 0, Qt::AlignTop);
    QWidget *frame = card(0xe065, statusColor(status),
                          form_ui::isolated(textOf(row, "return_no")) + QStringLiteral(" • ")
                              + form_ui::isolated(textOf(row, "period_start") + QStringLiteral(" → ") + textOf(row, "period_end")),
                          form_ui::isolated(textOf(row, "jurisdiction_code") + QStringLiteral(" • ") + textOf(row, "integration_mode")),
                          trailing, details);
    frame->setProperty("taxReturnId", returnId);
    return frame;
}

void TaxComplianceControlCenterScreen::createReturn()
{
    if (isBusy())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxReturnDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    QDateEdit *start = dateRow(content, "returnStart", first);
    QDateEdit *end = dateRow(content, "returnEnd", first.addMonths(1).addDays(-1));
    layout->addRow(tr_(QStringLiteral("دەستپێک [period start]")), start);
    layout->addRow(tr_(QStringLiteral("کۆتایی")), end);
    if (!form(dialog, content, tr_(QStringLiteral("بەیاننامەی باجی نوێ")),
              tr_(QStringLiteral("دروستکردن")), 420))
        return;
    const QDateTime periodStart(start->date(), QTime(0, 0));
    const QDateTime periodEnd(end->date(), QTime(0, 0));
    run([&] { m_service.createTaxReturn(actor(), periodEnd, periodStart); },
        tr_(QStringLiteral("بەیاننامەی باج دروست کرا")));
}

void TaxComplianceControlCenterScreen::markFiled(const Row &row)
{
    if (isBusy())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxFiledDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *reference = new QLineEdit(content);
    reference->setObjectName(QStringLiteral("filingReference"));
    layout->addRow(tr_(QStringLiteral("ژمارە/سەرچاوە")), reference);
    reference->setFocus();
    if (!form(dialog, content, tr_(QStringLiteral("ژمارەی پێشکەشکردن")),
              tr_(QStringLiteral("تۆمارکردن")), 420))
        return;
    const qint64 returnId = id(row.value(QStringLiteral("id")));
    const QString text = reference->text();
    run([&] { m_service.markTaxReturnFiled(returnId, actor(), text); },
        tr_(QStringLiteral("پێشکەشکردن تۆمار کرا")));
}

void TaxComplianceControlCenterScreen::shareReturnPdf(const Row &row)
{
    const qint64 returnId = id(row.value(QStringLiteral("id")));
    runUnlessCancelled(
        [this, returnId] {
            const QVariantMap details = m_service.taxReturnDetails(returnId);
            const QVariantMap taxReturn = details.value(QStringLiteral("return")).toMap();
            const QByteArray bytes = TaxCompliancePdfService::buildTaxReturn(
                m_state.language(), maps(details.value(QStringLiteral("lines"))), m_state.shopName, taxReturn);
            QString number = taxReturn.value(QStringLiteral("return_no")).toString();
            if (number.isEmpty())
                number = QStringLiteral("tax_return");
            return saveExport(bytes, core::safeFileName(TaxCompliancePdfService::returnFilePrefix + QLatin1Char('_') + number,
                                                        QStringLiteral("pdf")),
                              QStringLiteral("pdf"));
        },
        tr_(QStringLiteral("PDF ئامادە کرا")));
}

void TaxComplianceControlCenterScreen::saveReturnJson(const Row &row)
{
    if (isBusy())
        return;
    try {
        const QVariantMap details = m_service.taxReturnDetails(id(row.value(QStringLiteral("id"))));
        const QVariantMap taxReturn = details.value(QStringLiteral("return")).toMap();
        const QString payload = taxReturn.value(QStringLiteral("export_payload")).toString();
        if (payload.isEmpty())
            return;
        if (saveExport(payload.toUtf8(), TaxComplianceService::taxReturnExportFileName(taxReturn), QStringLiteral("json")))
            message(tr_(QStringLiteral("JSON ـی بەیاننامە پاشەکەوت کرا")));
    } catch (const std::exception &error) {
        failure(error);
    }
}
