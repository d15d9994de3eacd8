// The administrative history of invoices: the trail of one invoice and the audit centre of all.

#include "screens/invoices/invoice_sheets.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace invoice_centre;
namespace glyph = invoice_ui::glyph;

namespace {

// HexArgb writes the alpha in front of the colour digits, so a translucent tint stays translucent
// in a style sheet; plain name() would drop the alpha and paint it solid.
QString rgba(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// A small rounded pill of icon and text. The text arrives finished and translated and is also kept
// in the "text" property, so it can be read without searching the child labels.
QWidget *auditMetric(char16_t icon, const QString &shown, const QColor &color, QWidget *parent)
{
    auto *pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("auditMetric"));
    pill->setProperty("text", shown);
    // The selector names this object, so the background does not spread to the labels inside the
    // pill, one of which may itself be a frame.
    pill->setStyleSheet(QStringLiteral("QFrame#auditMetric { background: %1; border-radius: 9px; }").arg(rgba(tinted(color, 0.12))));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(icons::label(icon, color, 11, pill));
    row->addWidget(invoice_ui::plain(shown, pill, 0.85, true, color));
    return pill;
}

// Builds one entry from top to bottom: title and time, the optional invoice number, who and why,
// the optional note, then the cash and stock effects. auditKind supplies colour, icon and title
// together, and an action it does not know gets the look of a restore.
QWidget *auditTile(const AdminActionLogRecord &entry, bool showInvoiceNumber, QWidget *parent)
{
    const AuditKind kind = auditKind(entry.action);
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("auditTile"));
    tile->setProperty("action", entry.action);
    tile->setStyleSheet(QStringLiteral("QFrame#auditTile { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(rgba(tinted(kind.color, 0.07)), rgba(tinted(kind.color, 0.3))));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(invoice_ui::iconSquare(kind.icon, kind.color, 20, 38, tile), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(invoice_ui::text(kind.title, tile, 1.0, true), 1);
    top->addWidget(invoice_ui::plain(format::dateTimeText(entry.createdAt), tile, 0.85, false, ZeltoColors::muted));
    column->addLayout(top);
    // Only the audit centre asks for the number, and an entry with a blank one gets no line at
    // all.
    if (showInvoiceNumber && !entry.entityNo.trimmed().isEmpty()) {
        const QString number = entry.entityNo;
        auto *line = new Text([number] { return tr_(QStringLiteral("وەسڵ: ")) + number; }, tile);
        line->setObjectName(QStringLiteral("auditInvoiceNumber"));
        line->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(kGold.name()));
        column->addWidget(line);
    }
    const QString actor = auditActor(entry);
    const QString reason = entry.reason;
    // The lambdas in this tile capture copies, not the entry: the list of entries is local to the
    // function that opens the sheet and may be gone when a text is composed again.
    auto *who = new Text([actor, reason] {
        return tr_(QStringLiteral("بەڕێوەبەر: ")) + actor + QLatin1Char(' ') + tr_(QStringLiteral("• هۆکار: ")) + reason;
    }, tile);
    who->setObjectName(QStringLiteral("auditActor"));
    who->setWordWrap(true);
    column->addWidget(who);
    // A blank note leaves out its line, while the line above always appears, even with an empty
    // reason.
    if (!entry.note.trimmed().isEmpty()) {
        const QString note = entry.note;
        auto *noteLine = new Text([note] { return tr_(QStringLiteral("تێبینی: ")) + note; }, tile);
        noteLine->setObjectName(QStringLiteral("auditNote"));
        noteLine->setWordWrap(true);
        column->addWidget(noteLine);
    }
    auto *metrics = new QHBoxLayout;
    // Both pills are always present; an effect within 0.0001 of zero reads "0" instead of hiding
    // its pill.
    metrics->addWidget(auditMetric(glyph::wallet, tr_(QStringLiteral("قاسە")) + QLatin1Char(' ') + auditEffectText(entry.cashEffect),
                                   kBlue, tile));
    metrics->addWidget(auditMetric(glyph::inventory, tr_(QStringLiteral("کۆگا")) + QLatin1Char(' ') + auditEffectText(entry.stockEffect),
                                   kGold, tile));
    metrics->addStretch(1);
    column->addLayout(metrics);
    row->addLayout(column, 1);
    return tile;
}

// The common part of both histories. The caller passes a heading without a parent, and this
// function hands it to the sheet, so it must not be used for a second sheet. heightShare is the
// part of the screen height that the list may fill.
void showHistory(QWidget *context, const QList<AdminActionLogRecord> &entries, const QString &name, QWidget *heading,
                 const QString &emptyMessage, bool showNumbers, double heightShare)
{
    auto *sheet = new invoice_ui::Sheet(context, name);
    heading->setParent(sheet);
    sheet->column()->addWidget(heading);
    if (entries.isEmpty()) {
        sheet->column()->addWidget(new EmptyState(glyph::history, emptyMessage, QString(), QString(), {}, sheet));
    } else {
        auto *list = new QScrollArea(sheet);
        list->setObjectName(QStringLiteral("auditList"));
        list->setWidgetResizable(true);
        list->setFrameShape(QFrame::NoFrame);
        auto *body = new QWidget(list);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (const AdminActionLogRecord &entry : entries)
            column->addWidget(auditTile(entry, showNumbers, body));
        // The stretch takes the spare height, so a few tiles stay together at the top instead of
        // spreading out.
        column->addStretch(1);
        list->setWidget(body);
        // Without a context or a screen the height counts as 900, which keeps the limits below
        // usable.
        const QScreen *screen = context && context->screen() ? context->screen() : nullptr;
        const int screenHeight = screen ? screen->availableGeometry().height() : 900;
        list->setMaximumHeight(int(screenHeight * heightShare));
        // Reserves 120 pixels per entry for at most four entries, but never more than the maximum.
        // With a height of 900 and a share of 0.58 the maximum is 522: two entries reserve 240,
        // four or more reserve 480.
        list->setMinimumHeight(std::min(int(screenHeight * heightShare), 120 * int(std::min<qsizetype>(entries.size(), 4))));
        sheet->column()->addWidget(list, 1);
    }
    sheet->present();
}

} // namespace

namespace invoice_sheets {

// Opens the trail of one saved invoice. Without an id there is nothing to look up, and a failed
// read ends quietly: in both cases no sheet appears.
void showAdminHistorySheet(QWidget *context, AppState &state, const InvoiceRecord &invoice)
{
    if (!invoice.id)
        return;
    // The pointer turns null if the context is destroyed, so the check after the read stops the
    // sheet from being built on a dead widget. A null context ends there too.
    QPointer<QWidget> guard(context);
    QList<AdminActionLogRecord> entries;
    try {
        entries = state.database.getAdminActions(*invoice.id);
    } catch (const std::exception &) {
        return;
    }
    if (!guard)
        return;
    auto *heading = new QWidget;
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icons::label(glyph::admin, kGold, 22, heading));
    auto *titles = new QVBoxLayout;
    titles->addWidget(invoice_ui::text(QStringLiteral("ADMIN AUDIT TRAIL"), heading, 1.05, true));
    titles->addWidget(invoice_ui::plain(invoice.invoiceNo, heading, 0.85, false, ZeltoColors::muted));
    row->addLayout(titles, 1);
    const int count = int(entries.size());
    auto *countText = new Text([count] { return ZeltoI18n::counted(count, QStringLiteral("تۆمار"), QStringLiteral("تۆمار [one record]")); }, heading);
    countText->setObjectName(QStringLiteral("auditCount"));
    row->addWidget(countText);
    // The tiles leave out the invoice number, since the heading already shows it.
    showHistory(context, entries, QStringLiteral("adminHistorySheet"), heading,
                ZELTO_I18N("هێشتا هیچ کرداری Admin لەم وەسڵە تۆمار نەکراوە"), false, 0.58);
}

// The same flow over the whole log. Here the entries belong to different invoices, so each tile
// names its own, and the list may take a larger share of the screen.
void showGlobalAdminHistorySheet(QWidget *context, AppState &state)
{
    QPointer<QWidget> guard(context);
    QList<AdminActionLogRecord> entries;
    try {
        entries = state.database.getAdminActionLog();
    } catch (const std::exception &) {
        return;
    }
    if (!guard)
        return;
    auto *heading = new QWidget;
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icons::label(glyph::admin, kOrange, 22, heading));
    auto *titles = new QVBoxLayout;
    titles->addWidget(invoice_ui::text(QStringLiteral("ADMIN CONTROL • AUDIT CENTER"), heading, 1.05, true));
    titles->addWidget(invoice_ui::text(ZELTO_I18N("ڕەشکردنەوە، گەڕاندنەوە و سڕینەوەی هەموو وەسڵەکان"), heading, 0.85, false,
                                       ZeltoColors::muted));
    row->addLayout(titles, 1);
    showHistory(context, entries, QStringLiteral("adminAuditCentre"), heading,
                ZELTO_I18N("هێشتا هیچ کرداری Admin تۆمار نەکراوە"), true, 0.68);
}

} // namespace invoice_sheets
