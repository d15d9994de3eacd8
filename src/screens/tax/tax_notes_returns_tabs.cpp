/*
 * Builds the page of fiscal notes and the page of tax returns with the audit trail, and carries
 * out the actions their cards and buttons offer. Cards draw on the lists in m_lists, mostly
 * through closures that look a value up when called instead of keeping the one seen at building.
 * An action goes to m_service inside run or runUnlessCancelled, after a dialog where input is
 * needed; the JSON export instead catches its own errors. The status of a return decides which
 * buttons its card has, on the way from draft through calculated, approved and filed to locked.
 */
#include "screens/tax/tax_compliance_control_center_screen.h"
#include "widgets/message_bar.h"
#include "core/format/format.h"
#include "screens/tax/tax_centre_forms.h"

#include "state/app_state.h"
#include "core/text_safety.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "services/tax/tax_compliance_pdf_service.h"
#include "widgets/page_alignment.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QDateTime>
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

// A missing key gives an empty string, so a comparison with a status or type is then simply false
// and callers need not test for the key first. The key is read as Latin-1, which suits the plain
// ASCII column names used here.
QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

// Unpacks a list of maps held in one QVariant, as the lines of a return are. A value that is no
// list gives an empty result, and an entry that is no map becomes an empty map, so the rows keep
// their count and order.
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
    // The target becomes the parent of the filter, so a plain new without a kept pointer is
    // enough: Qt deletes the filter together with the widget it watches.
    ClickFilter(QWidget *target, std::function<void()> onClick) : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
        target->setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on the release of the left button and returns true, which ends the handling of that
    // event. Other events, the press included, return false and go on to the widget as usual.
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
    // The column gets its list through a closure, so it reads m_lists.notes anew when asked, and
    // makes one card per note. Captions, amount and status are closures over the held note for the
    // same reason: they look the values up when they are called.
    QWidget *notes = live_part::rowColumn([this] { return m_lists.notes; }, [this](const HeldRow &note) {
        QWidget *frame = card(
            [this, note] {
                const bool credit = textOf(*note, "note_type") == QLatin1String("credit");
                return Card{credit ? char16_t(0xe0b5) : char16_t(0xe0b2), credit ? ZeltoColors::green : ZeltoColors::blue,
                            form_ui::isolated(textOf(*note, "note_no")) + QStringLiteral(" • ")
                                + form_ui::isolated(storedWord(textOf(*note, "note_type"))),
                            form_ui::isolated(textOf(*note, "source_no")) + QStringLiteral(" • ") + textOf(*note, "party_name")
                                + QLatin1Char('\n') + form_ui::isolated(textOf(*note, "reason_code")) + QStringLiteral(" • ")
                                + textOf(*note, "reason")};
            },
            trailingAmount(
                [note] { return amount(note->value(QStringLiteral("total_amount")), note->value(QStringLiteral("currency"))); },
                [note] { return textOf(*note, "status"); }));
        frame->setProperty("fiscalNoteId", id(note->value(QStringLiteral("id"))));
        // A draft is finalized with a click on it.
        new ClickFilter(frame, [this, note] {
            // The status is read at the time of the click, so a card built for a draft does
            // nothing once the held note shows another status. finalizeNote gets a copy of the
            // row, apart from the held one.
            if (textOf(*note, "status") == QLatin1String("draft"))
                finalizeNote(Row(*note));
        });
        // ClickFilter sets a hand cursor in its constructor, so this has to come after it. The
        // cursor then tells the notes apart: a hand on a draft, an arrow on a note that a click
        // leaves alone.
        live_part::add(frame, [frame, note] {
            frame->setCursor(textOf(*note, "status") == QLatin1String("draft") ? Qt::PointingHandCursor : Qt::ArrowCursor);
        });
        return frame;
    }, empty(QStringLiteral("هیچ Note ـێک نییە")), 8);
    return scrollBody({sectionHeader(QStringLiteral("Credit/Debit Note ـی Fiscal"),
                                     QStringLiteral("هەر note ـێک بە tax snapshot ـی کۆتایی دەبەسترێتەوە و هۆکار پێویستە."),
                                     {action(icons::glyph::add, QStringLiteral("Note ـی نوێ"), [this] { createNote(); },
                                             "taxNewNote", true)}),
                       notes});
}

void TaxComplianceControlCenterScreen::finalizeNote(const Row &row)
{
    // While isBusy holds, the request is dropped, not queued; the user has to click again.
    if (isBusy())
        return;
    // The id is taken out first and captured by value, so the work handed to run needs nothing
    // from the row, which belongs to the caller.
    const qint64 noteId = id(row.value(QStringLiteral("id")));
    run([this, noteId] { m_service.finalizeFiscalNote(noteId, actor()); },
        tr_(QStringLiteral("Note کۆتایی کرا")));
}

// Asks for the source document, kind, percentage and reason of a new note and hands them to the
// service. The dialog and its fields are reached by reference from the form callback, so form must
// be finished with that callback before this method returns.
void TaxComplianceControlCenterScreen::createNote()
{
    if (isBusy())
        return;
    Rows candidates;
    // Only a finalized sales document can be a source. With a finalized sale, a draft sale and a
    // finalized purchase in the list, the box below offers one entry.
    for (const Row &document : m_lists.documents) {
        if (textOf(document, "status") == QLatin1String("finalized") && textOf(document, "direction") == QLatin1String("sales"))
            candidates << document;
    }
    // Stops before a dialog is made, so the source box further down has at least one entry.
    if (candidates.isEmpty()) {
        message(tr_(QStringLiteral("سەرەتا tax document ـی فرۆشتن Finalize بکە.")),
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
    // The label is translated, while the data beside it is the fixed word the service receives;
    // code must compare the data and not the label. Credit is added first, so the box starts on
    // it.
    type->addItem(tr_(QStringLiteral("ئاگادارنامەی دائن")), QStringLiteral("credit"));
    type->addItem(tr_(QStringLiteral("ئاگادارنامەی مەدین")), QStringLiteral("debit"));
    auto *percentage = new QLineEdit(QStringLiteral("100"), content);
    percentage->setObjectName(QStringLiteral("notePercentage"));
    form_ui::acceptNumbersOnly(percentage);
    auto *reasonCode = new QLineEdit(QStringLiteral("CORRECTION"), content);
    reasonCode->setObjectName(QStringLiteral("noteReasonCode"));
    auto *reason = new QPlainTextEdit(content);
    reason->setObjectName(QStringLiteral("noteReason"));
    // Room for three lines of text plus 16 pixels: with a line spacing of 20 the box is 76 high,
    // and longer text scrolls inside it.
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 16);
    layout->addRow(tr_(QStringLiteral("بەڵگەی سەرچاوە")), source);
    layout->addRow(tr_(QStringLiteral("جۆر")), type);
    layout->addRow(tr_(QStringLiteral("ڕێژەی بەڵگە %")), percentage);
    layout->addRow(tr_(QStringLiteral("کۆدی هۆکار")), reasonCode);
    layout->addRow(tr_(QStringLiteral("هۆکار")), reason);
    form(dialog, content, tr_(QStringLiteral("Fiscal Note ـی نوێ")),
          tr_(QStringLiteral("دروستکردن")), 500, [&] {
        bool ok = false;
        double percent = percentage->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(percent))
            percent = 0;
        const std::optional<qint64> sourceId = chosenId(source);
        const QString noteType = type->currentData().toString().isEmpty() ? QStringLiteral("credit") : type->currentData().toString();
        const QString reasonText = reason->toPlainText();
        const QString codeText = reasonCode->text();
        // A source box without a choice sends id 0. Kind, reason and code are three strings side
        // by side in the call, so swapping two of them would compile unnoticed.
        return run([&] { m_service.createFullFiscalNote(actor(), noteType, reasonText, codeText, sourceId.value_or(0), percent); },
            tr_(QStringLiteral("Fiscal Note دروست کرا")));
    });
}

// ---- returns and audit ----

QWidget *TaxComplianceControlCenterScreen::returnsAuditTab()
{
    // Returns come first, each as a card from returnCard that carries its own actions. The audit
    // rows below them are for reading: they get no click filter and no buttons.
    QWidget *returns = live_part::rowColumn([this] { return m_lists.returns; }, [this](const HeldRow &row) { return returnCard(row); },
                                 empty(QStringLiteral("Return نییە")), 8);
    auto *spacer = new QWidget;
    spacer->setFixedHeight(18);
    // Takes the first 80 events in the order of the list, or all of them when there are fewer. The
    // heading counts the whole list, so with 200 events it says 200 above 80 rows.
    QWidget *audit = live_part::rowColumn([this] { return m_lists.auditEvents.mid(0, 80); }, [this](const HeldRow &event) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("taxAuditRow"));
        // The rule names the frame by its object name because QLabel is itself a QFrame: a rule
        // for QFrame alone would draw a border round the labels inside as well. HexArgb keeps the
        // alpha of the tint in the text.
        frame->setStyleSheet(QStringLiteral("QFrame#taxAuditRow { border: 1px solid %1; border-radius: 10px; }")
                                 .arg(tinted(ZeltoColors::green, 0.5).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(10, 6, 10, 6);
        QLabel *glyph = liveGlyph(0xe157, [] { return ZeltoColors::green; }, 20, frame);
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        auto *title = new QLabel(frame);
        QFont font = title->font();
        font.setWeight(QFont::ExtraBold);
        title->setFont(font);
        // Both lines open with an isolated number: they stand where the page starts reading.
        pageAlignment::follow(title, Qt::AlignLeading | Qt::AlignVCenter);
        column->addWidget(title);
        auto *subtitle = new QLabel(frame);
        subtitle->setObjectName(QStringLiteral("auditDetail"));
        pageAlignment::follow(subtitle, Qt::AlignLeading | Qt::AlignTop);
        subtitle->setWordWrap(true);
        // Word wrap could otherwise make a row as tall as its text asks for. Beyond three lines
        // and 4 pixels the detail is cut off.
        subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 3 + 4);
        column->addWidget(subtitle);
        row->addLayout(column, 1);
        // The labels are made empty and filled here, so number, action, time and hash are
        // refreshed together from the held event.
        live_part::add(frame, [this, title, subtitle, event] {
            title->setText(form_ui::isolated(textOf(*event, "event_no")) + QStringLiteral(" • ")
                           + form_ui::isolated(storedWord(textOf(*event, "action"))));
            // The moment is stored in UTC; the card shows it as the program writes every moment.
            const QDateTime moment = QDateTime::fromString(textOf(*event, "created_at"), Qt::ISODateWithMs);
            // Text that cannot be read as an ISO time is shown as stored, so an odd value stays
            // visible. The conversion relies on the text carrying its zone: Qt takes an ISO time
            // without one as local already, and toLocalTime then changes nothing.
            const QString when = moment.isValid() ? format::dateTimeText(moment.toLocalTime()) : textOf(*event, "created_at");
            subtitle->setText(form_ui::isolated(storedWord(textOf(*event, "entity_type")) + QStringLiteral(" #")
                                                + textOf(*event, "entity_id") + QStringLiteral(" • ") + when + QLatin1Char('\n')
                                                + textOf(*event, "event_hash")));
        });
        return frame;
    }, nullptr, 8);
    return scrollBody(
        {sectionHeader(QStringLiteral("Tax Return ـەکان"),
                       QStringLiteral("Calculate → Approve → Filed → Locked؛ دۆخی locked ناگۆڕدرێت."),
                       {action(icons::glyph::add, QStringLiteral("Return ـی نوێ"), [this] { createReturn(); }, "taxNewReturn",
                               true)}),
         returns, spacer,
         sectionHeader(QStringLiteral("Audit Trail ـی Hash-chain"),
                       [this] {
                           return form_ui::isolated(QString::number(m_lists.auditEvents.size())) + QLatin1Char(' ')
                               + tr_(QStringLiteral("تۆمار [audit events]")) + QStringLiteral(" • ")
                               + form_ui::isolated(QStringLiteral("SHA-256")) + QStringLiteral(" • ")
                               + tr_(QStringLiteral("تەنها زیادکردن"));
                       }),
         audit});
}

// Makes one card: a summary, the tax due with the status, and a row of buttons that the arrow
// button opens. The id is taken once, since a return keeps it; status and amount are read from the
// held row at each use, because the actions can change them.
QWidget *TaxComplianceControlCenterScreen::returnCard(const HeldRow &row)
{
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("taxReturnActions"));
    // Starts hidden to match the unchecked arrow button. That button's toggled signal drives the
    // visibility from then on, so no separate open or closed flag is kept.
    details->setVisible(false);
    auto *buttons = new form_ui::FlowRow(details);
    auto *detailLayout = new QVBoxLayout(details);
    detailLayout->setContentsMargins(16, 0, 16, 14);
    detailLayout->addWidget(buttons);
    const qint64 returnId = id(row->value(QStringLiteral("id")));
    // Turns an action key into its button and does nothing for a key it does not know. The closure
    // holds copies of the pointers, the row handle and the id, because the live part below keeps
    // it after returnCard has returned; captures by reference would dangle.
    const auto add = [this, buttons, row, returnId](const QString &key) {
        if (key == QLatin1String("calculate")) {
            // Calculate, approve and lock need no input, so they go straight to run with the id.
            // Filing needs a reference from the user and goes through the dialog of markFiled
            // instead.
            buttons->add(action(0xea5f, fixed(QStringLiteral("Calculate")),
                                [this, returnId] {
                                    run([this, returnId] { m_service.calculateTaxReturn(returnId, actor()); },
                                        tr_(QStringLiteral("Return هەژمار کرا")));
                                },
                                "returnCalculate", true));
        } else if (key == QLatin1String("approve")) {
            buttons->add(action(0xe86c, fixed(QStringLiteral("Approve")),
                                [this, returnId] {
                                    run([this, returnId] { m_service.approveTaxReturn(returnId, actor()); },
                                        tr_(QStringLiteral("Return پەسەند کرا")));
                                },
                                "returnApprove"));
        } else if (key == QLatin1String("filed")) {
            // The copied row lives until markFiled returns, so its dialog keeps working with the
            // same id even if the held row changes meanwhile.
            buttons->add(action(0xe163, QStringLiteral("تۆمارکردنی پێشکەشکردن"), [this, row] { markFiled(Row(*row)); },
                                "returnFiled"));
        } else if (key == QLatin1String("lock")) {
            buttons->add(action(0xe897, fixed(QStringLiteral("Lock")),
                                [this, returnId] {
                                    run([this, returnId] { m_service.lockTaxReturn(returnId, actor()); },
                                        tr_(QStringLiteral("Return قوفڵ کرا")));
                                },
                                "returnLock"));
        } else if (key == QLatin1String("pdf")) {
            buttons->add(action(0xe415, fixed(QStringLiteral("PDF")), [this, row] { shareReturnPdf(Row(*row)); }, "returnPdf"));
        } else if (key == QLatin1String("json")) {
            buttons->add(action(0xe86f, fixed(QStringLiteral("JSON")), [this, row] { saveReturnJson(Row(*row)); }, "returnJson"));
        }
    };
    // The actions of the return's state, made again when it changes.
    auto drawn = std::make_shared<QString>(QStringLiteral("-"));
    // The last status drawn sits behind a shared pointer, so it is remembered from one pass to the
    // next. Its starting value "-" is no key of the table, which lets the first pass go on and
    // draw.
    live_part::add(buttons, [buttons, row, drawn, add] {
        // Buttons appear in the order of the keys. A calculated return still offers calculate, so
        // it can be worked out again before approval; after that the button is gone. The exports
        // begin with the calculated state, and a locked return has nothing else. A status outside
        // the table gives an empty list and so no buttons.
        static const QHash<QString, QStringList> offered = {
            {QStringLiteral("draft"), {QStringLiteral("calculate")}},
            {QStringLiteral("calculated"),
             {QStringLiteral("calculate"), QStringLiteral("approve"), QStringLiteral("pdf"), QStringLiteral("json")}},
            {QStringLiteral("approved"), {QStringLiteral("filed"), QStringLiteral("pdf"), QStringLiteral("json")}},
            {QStringLiteral("filed"), {QStringLiteral("lock"), QStringLiteral("pdf"), QStringLiteral("json")}},
            {QStringLiteral("locked"), {QStringLiteral("pdf"), QStringLiteral("json")}},
        };
        const QString status = textOf(*row, "status");
        // With an unchanged status the buttons stay as they are, which spares deleting and making
        // them at each pass.
        if (status == *drawn)
            return;
        *drawn = status;
        // The old buttons have to go first, or the new ones would join them. When a draft becomes
        // calculated, one button is cleared and four are added.
        clearLayout(buttons->layout());
        for (const QString &key : offered.value(status))
            add(key);
    });

    auto *expand = new QToolButton;
    expand->setObjectName(QStringLiteral("returnExpand"));
    expand->setCheckable(true);
    icons::setButtonIcon(expand, 0xe5cf, ZeltoColors::accent, 20);
    live_part::add(expand, [expand] { expand->setToolTip(tr_(QStringLiteral("کردارەکان [actions]"))); });
    connect(expand, &QToolButton::toggled, details, &QWidget::setVisible);

    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->addWidget(trailingAmount([this, row] { return money(row->value(QStringLiteral("net_tax_due"))); },
                                          [row] { return textOf(*row, "status"); }));
    trailingRow->addWidget(expand, 0, Qt::AlignTop);
    QWidget *frame = card(
        [row] {
            return Card{0xe065, statusColor(textOf(*row, "status")),
                        form_ui::isolated(textOf(*row, "return_no")) + QStringLiteral(" • ")
                            + form_ui::isolated(textOf(*row, "period_start") + QStringLiteral(" → ") + textOf(*row, "period_end")),
                        form_ui::isolated(textOf(*row, "jurisdiction_code") + QStringLiteral(" • ")
                                          + textOf(*row, "integration_mode"))};
        },
        trailing, details);
    frame->setProperty("taxReturnId", returnId);
    return frame;
}

// Proposes the current month as the period and sends whatever dates the pickers hold when the form
// is confirmed.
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
    // The last day is found by going to the first of the next month and one day back, which
    // handles the length of the month and leap years: from 1 February to 1 March, then to 28 or 29
    // February.
    QDateEdit *end = dateRow(content, "returnEnd", first.addMonths(1).addDays(-1));
    layout->addRow(tr_(QStringLiteral("دەستپێک [period start]")), start);
    layout->addRow(tr_(QStringLiteral("کۆتایی")), end);
    form(dialog, content, tr_(QStringLiteral("Tax Return ـی نوێ")),
          tr_(QStringLiteral("دروستکردن")), 420, [&] {
        // Both pickers give a day without a time, so each end is sent as local midnight of its
        // day. The service takes the end before the start, and as both are QDateTime a swap would
        // compile unnoticed.
        const QDateTime periodStart(start->date(), QTime(0, 0));
        const QDateTime periodEnd(end->date(), QTime(0, 0));
        return run([&] { m_service.createTaxReturn(actor(), periodEnd, periodStart); },
            tr_(QStringLiteral("Tax Return دروست کرا")));
    });
}

// Asks for the filing reference and passes it on exactly as typed. The callback reads the row and
// the field by reference, so both must stay alive until form has returned.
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
    form(dialog, content, tr_(QStringLiteral("ژمارەی پێشکەشکردن")),
          tr_(QStringLiteral("تۆمارکردن")), 420, [&] {
        const qint64 returnId = id(row.value(QStringLiteral("id")));
        const QString text = reference->text();
        return run([&] { m_service.markTaxReturnFiled(returnId, actor(), text); },
            tr_(QStringLiteral("پێشکەشکردن تۆمار کرا")));
    });
}

// The row supplies just the id. Header and lines are read again from the service, so the PDF is
// built from the stored return and not from the copy in the list. The result of saveExport is
// handed back to runUnlessCancelled.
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
            // A return without a number still gets a name: the prefix, an underscore and
            // tax_return. safeFileName receives the joined text, so a number with a slash in it
            // passes through there too.
            if (number.isEmpty())
                number = QStringLiteral("tax_return");
            return saveExport(bytes, core::safeFileName(TaxCompliancePdfService::returnFilePrefix + QLatin1Char('_') + number,
                                                        QStringLiteral("pdf")),
                              QStringLiteral("pdf"));
        },
        tr_(QStringLiteral("PDF ئامادە کرا")));
}

// Writes the payload stored with the return instead of building JSON from its fields, so the file
// holds the same text as the record. This works outside run, hence the busy test here and the
// catch that hands an exception to failure.
void TaxComplianceControlCenterScreen::saveReturnJson(const Row &row)
{
    if (isBusy())
        return;
    try {
        const QVariantMap details = m_service.taxReturnDetails(id(row.value(QStringLiteral("id"))));
        const QVariantMap taxReturn = details.value(QStringLiteral("return")).toMap();
        const QString payload = taxReturn.value(QStringLiteral("export_payload")).toString();
        // Without a stored payload there is nothing to write, and the method ends with neither a
        // file nor a message.
        if (payload.isEmpty())
            return;
        // The file goes as it is saved; only a failure to write it is said.
        saveExport(payload.toUtf8(), TaxComplianceService::taxReturnExportFileName(taxReturn), QStringLiteral("json"));
    } catch (const std::exception &error) {
        failure(error);
    }
}
