/*
 * Supplies the purchasing pages with their common parts: money text, labels, buttons, fields,
 * panels, messages, page navigation, approval of deletions and report buttons. Parameters named
 * kurdish are source texts that get translated, while those named shown are displayed in their own
 * words. Panels and badges register their background with access_kit, and text colours are then
 * shaded against it. Pages go onto the host's page stack when it has one and open as windows
 * otherwise. Report buttons share a single opener that can be replaced.
 */
#include "screens/suppliers/purchasing_kit.h"

#include "core/number_checks.h"
#include "state/app_state.h"
#include "widgets/page_stack.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/format/global_money_runtime.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "screens/invoices/invoice_ui.h"
#include "screens/reports/professional_report_open.h"
#include "widgets/capped_label.h"
#include "widgets/common.h"
#include "widgets/full_page.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace purchasing_kit {

double number(const QString &text)
{
    return core::typedNumberOr(text);
}

// Wraps the text in a left-to-right isolate and its closing mark, so it keeps its order inside
// right-to-left words and leaves its neighbours alone.
QString ltr(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// The code is normalised once and used for both the amount and the label, so the two cannot
// disagree about the currency.
QString nativeMoney(double amount, const QString &currency)
{
    const QString code = format::normalizeCurrency(currency);
    return ltr(format::currencyAmount(amount, code) + QLatin1Char(' ') + format::currencyCompactLabel(code));
}

namespace {

// The scale multiplies the font the label already has, so styling twice at 1.1 gives 1.21. The
// font must be sized in points, since pointSizeF() is -1 for one sized in pixels. An invalid
// colour leaves the ink alone.
void style(QLabel *label, double scale, bool bold, const QColor &color)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    // The hue is shaded against the panel the label ends up in, so it stays readable in both themes.
    if (color.isValid())
        access_kit::setInk(label, color, access_kit::inkMinimum(font.pointSizeF()));
    label->setWordWrap(true);
}

} // namespace

Text *text(const QString &kurdish, QWidget *parent, double scale, bool bold, const QColor &color)
{
    auto *label = new Text(kurdish, parent);
    style(label, scale, bold, color);
    return label;
}

// The label gets a function that returns the same string each time, so asking for the text again
// does not translate it. Plain format shows markup characters in names literally.
Text *plain(const QString &shown, QWidget *parent, double scale, bool bold, const QColor &color)
{
    // Numbers and codes keep their own order inside right-to-left words.
    auto *label = new Text([text = format::isolateNumbers(shown)] { return text; }, parent);
    label->setTextFormat(Qt::PlainText);
    style(label, scale, bold, color);
    return label;
}

CappedLabel *cappedPlain(const QString &shown, int maxLines, QWidget *parent, double scale, bool bold, const QColor &color)
{
    auto *label = new CappedLabel(maxLines, parent);
    label->setTextFormat(Qt::PlainText);
    style(label, scale, bold, color);
    // Must follow style(), which turns wrapping on; a label capped at one line needs it off.
    label->setWordWrap(maxLines > 1);
    label->setFullText(format::isolateNumbers(shown));
    return label;
}

// An unfilled button gets no style sheet here, and its colour then serves the icon alone. An icon
// of 0 means none.
QPushButton *button(const QString &kurdish, QWidget *parent, const char *objectName, char16_t icon, bool filled,
                    const QColor &color)
{
    auto *push = new TextButton(kurdish, parent);
    push->setObjectName(QString::fromLatin1(objectName));
    push->setMinimumHeight(38);
    push->setCursor(Qt::PointingHandCursor);
    if (filled)
        push->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; "
                                           "font-weight: 700; padding: 6px 14px; } QPushButton:disabled { background: %3; }")
                                .arg(color.name(), ZeltoColors::inkOnAccent.name(), tinted(color, 0.35).name(QColor::HexArgb)));
    // The icon takes the ink of whatever fill the button ends up with (its own, or the accent fill
    // the application gives plain push buttons).
    if (icon)
        icons::setButtonIcon(push, icon, color, 18);
    return push;
}

// The tooltip is translated once, at creation, and stays in that language until the button is made
// again.
QPushButton *iconButton(char16_t icon, const QString &kurdishTooltip, QWidget *parent, const char *objectName,
                        const QColor &color)
{
    return icons::tintedButton(icon, color, ZeltoI18n::translate(kurdishTooltip), parent, QString::fromLatin1(objectName));
}

// Stacks a caption over the input and returns the input. A suffix label takes the input's object
// name with "Suffix" added, so "amount" gives "amountSuffix".
QLineEdit *field(QBoxLayout *layout, QWidget *parent, const char *objectName, const QString &kurdishLabel,
                 const QString &value, const QString &suffix)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(text(kurdishLabel, parent, 0.9, true));
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit(value, parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setClearButtonEnabled(false);
    row->addWidget(edit, 1);
    if (!suffix.isEmpty()) {
        Text *shown = plain(suffix, parent, 0.9, true, kGrey);
        shown->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Suffix"));
        row->addWidget(shown);
    }
    column->addLayout(row);
    layout->addLayout(column);
    return edit;
}

// The box comes back empty; filling it is left to the caller.
QComboBox *choice(QBoxLayout *layout, QWidget *parent, const char *objectName, const QString &kurdishLabel)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(text(kurdishLabel, parent, 0.9, true));
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(objectName));
    column->addWidget(combo);
    layout->addLayout(column);
    return combo;
}

// Without a valid accent the panel takes the palette's base colour and a muted border. The object
// name doubles as the style sheet's id selector, which keeps the border off child frames, so it
// has to be a valid identifier.
QWidget *panel(QWidget *parent, const char *objectName, const QColor &accent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(objectName));
    const QColor border = accent.isValid() ? tinted(accent, 0.45) : tinted(ZeltoColors::muted, 0.30);
    const QString background = accent.isValid() ? tinted(accent, 0.07).name(QColor::HexArgb)
                                                : QStringLiteral("palette(base)");
    // The ground must match the background painted below, because text inside the panel is shaded
    // against it.
    access_kit::setGround(frame, accent.isValid() ? tinted(accent, 0.07) : frame->palette().color(QPalette::Base));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                             .arg(QString::fromLatin1(objectName), background, border.name(QColor::HexArgb)));
    return frame;
}

QWidget *badge(const QString &shown, const QColor &color, QWidget *parent)
{
    return badge(shown, color, 0.14, 0.4, parent);
}

// The shares set how strongly the colour shows in the fill and the border. The size policy stops
// the badge from growing wider than its text.
QWidget *badge(const QString &shown, const QColor &color, double fillShare, double borderShare, QWidget *parent)
{
    auto *label = new QLabel(format::isolateNumbers(shown), parent);
    label->setObjectName(QStringLiteral("badge"));
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The hue is shaded against its own tint, so the tag reads on light and dark panels alike.
    const QColor fill = tinted(color, fillShare);
    access_kit::setGround(label, fill);
    // The sheet is joined with plus signs instead of arg() so that its %1 stays open for the ink
    // colour setInk works out. The ground is set first because the ink depends on it.
    access_kit::setInk(label, color, access_kit::inkMinimum(label->font().pointSizeF()),
                       QStringLiteral("QLabel#badge { color: %1; background: ") + fill.name(QColor::HexArgb)
                           + QStringLiteral("; border: 1px solid ") + tinted(color, borderShare).name(QColor::HexArgb)
                           + QStringLiteral("; border-radius: 9px; padding: 2px 10px; font-weight: 700; }"));
    return label;
}

// Appends to the icon's own style sheet to keep what is there. That sheet must consist of bare
// declarations ending in a semicolon, as a selector block would not combine with these.
void tintTile(QLabel *icon, const QColor &color, int radius)
{
    icon->setStyleSheet(icon->styleSheet()
                        + QStringLiteral(" background: %1; border-radius: %2px;").arg(tinted(color, 0.14).name(QColor::HexArgb)).arg(radius));
    access_kit::setGround(icon, tinted(color, 0.14));
    access_kit::inkIcon(icon, color);
}

// The limit itself counts as wide: with wideFrom at 700, a width of 700 gives four columns and 699
// gives two.
void fillMetricGrid(QGridLayout *grid, const QList<QWidget *> &tiles, int availableWidth, int wideFrom)
{
    access_kit::fillGrid(grid, tiles, availableWidth >= wideFrom ? 4 : 2);
}

void message(QWidget *host, const QString &text, int milliseconds)
{
    if (host)
        access_kit::showMessage(host, ZeltoI18n::translate(text), milliseconds);
}

void message(QWidget *host, const QString &text, const QString &kurdishActionLabel, std::function<void()> action)
{
    if (host)
        access_kit::showMessage(host, ZeltoI18n::translate(text), 0, ZeltoI18n::translate(kurdishActionLabel),
                                std::move(action));
}

// Shows the text as it stands, for wording that is already final; message() would pass it through
// translation.
void rawMessage(QWidget *host, const QString &text, int milliseconds)
{
    if (host)
        access_kit::showMessage(host, text, milliseconds);
}

// onClosed runs when the page is destroyed, whichever way it was closed. It needs a host, which is
// the context of the connection, and it is no longer called once the host is gone.
void pushPage(QWidget *host, const QString &kurdishTitle, QWidget *body, std::function<void()> onClosed)
{
    auto *page = new FullPage(ZeltoI18n::translate(kurdishTitle), body);
    if (onClosed) {
        QPointer<QWidget> guard(host);
        QObject::connect(page, &QObject::destroyed, host, [guard, onClosed] {
            if (guard)
                onClosed();
        });
    }
    pushTitledPage(host, page);
}

void pushTitledPage(QWidget *host, QWidget *page)
{
    page->setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    if (PageStack *navigator = PageStack::of(host)) {
        navigator->push(page);
        return;
    }
    // A window outside the stack has nobody else to delete it. Deletion on close also fires the
    // destroyed signal that pushPage relies on for onClosed.
    page->setAttribute(Qt::WA_DeleteOnClose);
    // Each side is at least the default: a host window of 1200 by 600 gives a page of 1200 by 700.
    page->resize(host ? host->window()->size().expandedTo(QSize(900, 700)) : QSize(900, 700));
    page->show();
}

// Climbs from the widget itself to the nearest FullPage and closes that one alone. If the page
// cannot be popped from a stack it is closed as a window. Without such an ancestor nothing
// happens.
void closeHostPage(QWidget *widget)
{
    for (QWidget *current = widget; current; current = current->parentWidget()) {
        if (auto *page = qobject_cast<FullPage *>(current)) {
            if (!popPage(page))
                page->close();
            return;
        }
    }
}

// A blank owner name gives the fixed word "Manager", which is not translated.
QString actor(const AppState &state)
{
    const QString name = state.ownerName.trimmed();
    return name.isEmpty() ? QStringLiteral("Manager") : name;
}

// Asks for the manager's approval first and for a reason second; giving up at either step returns
// nothing. The approval's function is handed on to the caller and is not run here.
std::optional<AdminApproval> askAdminApproval(QWidget *context, AppState &state, const QString &kurdishTitle)
{
    const std::optional<std::function<bool()>> check = invoice_ui::askManagerApproval(context, state);
    if (!check)
        return std::nullopt;
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName(QStringLiteral("adminReasonDialog"));
    dialog.setModal(true);
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(text(kurdishTitle, &dialog, 1.1, true));
    column->addWidget(text(ZELTO_I18N("هۆکاری سڕینەوە *"), &dialog, 0.9));
    auto *reason = new QPlainTextEdit(&dialog);
    reason->setObjectName(QStringLiteral("adminReasonField"));
    reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 3 + 14);
    column->addWidget(reason);
    auto *row = new QHBoxLayout;
    auto *cancel = new TextButton(ZELTO_I18N("پاشگەزبوونەوە"), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *confirm = new TextButton(ZELTO_I18N("سڕینەوە"), &dialog);
    confirm->setObjectName(QStringLiteral("confirm"));
    // An empty field sends no textChanged signal, so the button has to start disabled. Spaces
    // alone do not enable it.
    confirm->setEnabled(false);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    QObject::connect(reason, &QPlainTextEdit::textChanged, &dialog,
                     [reason, confirm] { confirm->setEnabled(!reason->toPlainText().trimmed().isEmpty()); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Checks the reason again, so a returned approval has a non-blank reason however the dialog
    // came to be accepted.
    if (dialog.exec() != QDialog::Accepted || reason->toPlainText().trimmed().isEmpty())
        return std::nullopt;
    return AdminApproval{*check, reason->toPlainText().trimmed()};
}

// Returns a reference to one shared function, so assigning to it changes what all report buttons
// open. The default ignores a kind it does not know.
ReportOpener &reportOpener()
{
    static ReportOpener opener = [](QWidget *context, const QString &kind, AppState &state) {
        if (const std::optional<ProfessionalReportKind> known = report_kind::fromKey(kind))
            openProfessionalReport(context, *known, state);
    };
    return opener;
}

// Whether the button is enabled is settled at creation, but the opener is looked up again at each
// click, so a later replacement takes effect. The state is held by pointer and must outlive the
// button.
QPushButton *reportButton(QWidget *parent, AppState &state, const QString &kind, const QString &kurdishTooltip,
                          const char *objectName)
{
    QPushButton *push = iconButton(glyph::pdf, kurdishTooltip, parent, objectName);
    push->setEnabled(static_cast<bool>(reportOpener()));
    AppState *target = &state;
    QObject::connect(push, &QPushButton::clicked, push, [push, target, kind] {
        if (const ReportOpener &open = reportOpener())
            open(push, kind, *target);
    });
    return push;
}

} // namespace purchasing_kit
