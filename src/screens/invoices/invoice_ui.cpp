/*
 * Builds the widgets and prompts from which invoice sheets are assembled: a scrolling bottom
 * sheet, labels, tags, rows, buttons and a blocking PIN prompt. Label colours pass through
 * readableInk before they are used, while tints go through rgba so that their alpha reaches the
 * style sheet. Widgets are created under the parent the caller passes in, and the caller places
 * them in a layout. The PIN prompt hands back an approval to be run later, and askManagerApproval
 * decides whether the prompt is needed.
 */
#include "screens/invoices/invoice_ui.h"

#include "state/app_state.h"
#include "state/credential_checks.h"
#include "core/errors.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/busy_ring.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/sheet_frame.h"
#include "screens/common/disabled_look.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace invoice_ui {

namespace {

// Gives #AARRGGBB, which a Qt style sheet reads with its alpha; plain name() would give #RRGGBB
// and turn a tint opaque. Black at alpha 128 becomes #80000000.
QString rgba(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The scale multiplies the label's current point size, so 1.1 on a 10 point font gives 11. An
// invalid colour, the default of text() and plain(), sets no style sheet here.
void styleLabel(QLabel *label, double scale, bool bold, const QColor &color)
{
    QFont font = label->font();
    // At 1.0 the size is not written, so it does not become an explicit setting of this label.
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    // Shown values can hold characters such as < or &; Qt's automatic detection could take them
    // for markup.
    label->setTextFormat(Qt::PlainText);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(readableInk(color).name()));
}

} // namespace

// Labels, badges and outlined buttons take their ink from here, so a change of the 7.0 target
// shifts them together.
QColor readableInk(const QColor &hue)
{
    return ZeltoContrast::readable(hue, 7.0);
}

// Builds the fixed frame, a handle above a scroll area, and leaves m_column empty for the caller
// to fill through column(). The sheet must be created with new, because WA_DeleteOnClose deletes
// it.
Sheet::Sheet(QWidget *anchor, const QString &objectName, int maxWidth) : access_kit::BottomSheet(anchor, maxWidth)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *handle = new QFrame(this);
    handle->setFixedSize(44, 5);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(rgba(tinted(ZeltoColors::muted, 0.5))));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    // The body follows the viewport's width, so wrapped labels reflow and only surplus height has
    // to scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    QWidget *body = m_body;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(20, 12, 20, 20);
    m_column->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    resize(640, 640);
}

// Measures m_body because a scroll area's own hint is capped and would not follow long content. A
// body 400 wide gives 440, raised to the floor of 480; one 600 wide gives 640.
QSize Sheet::sizeHint() const
{
    const QSize content = m_body->sizeHint();
    const int width = std::max(content.width() + 40, 480);
    // A share of 0 means that the height follows the content. A share of 0.5 under a 900 high
    // window gives 450; without a parent there is no window to measure, so the content decides
    // again.
    if (m_heightShare > 0 && parentWidget())
        return {width, int(parentWidget()->window()->height() * m_heightShare)};
    return {width, content.height() + 40};
}

void Sheet::present()
{
    // Modality must be set before show(), as Qt ignores a change on a window that is already
    // visible.
    setWindowModality(Qt::WindowModal);
    show();
    raise();
}

// The string is a translation source, so finished text such as an amount or a customer's name
// belongs in plain() instead.
Text *text(const QString &kurdish, QWidget *parent, double scale, bool bold, const QColor &color)
{
    auto *label = new Text(kurdish, parent);
    styleLabel(label, scale, bold, color);
    return label;
}

// The producer owns a copy of the string and returns it unchanged, so running it again cannot
// alter the text.
Text *plain(const QString &shown, QWidget *parent, double scale, bool bold, const QColor &color)
{
    auto *label = new Text([shown] { return shown; }, parent);
    styleLabel(label, scale, bold, color);
    return label;
}

// The text is shown as given, so the caller translates it first, as refreshSerialPanel does with
// tr_.
QWidget *badge(const QString &shown, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(shown, parent);
    label->setObjectName(QStringLiteral("badge"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel#badge { color: %1; background: %2; border: 1px solid %3; border-radius: 9px;"
                                        " padding: 2px 10px; font-weight: 700; }")
                             .arg(readableInk(color).name(), rgba(tinted(color, 0.14)), rgba(tinted(color, 0.4))));
    // Maximum keeps the tag as narrow as its text when the layout has width to spare.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

QWidget *detailRow(const QString &kurdishLabel, const QString &value, char16_t icon, QWidget *parent,
                   const QColor &valueColor)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detailRow"));
    // The row keeps the untranslated label and the full value, which the visible labels may show
    // translated or cut short.
    row->setProperty("label", kurdishLabel);
    row->setProperty("value", value);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(icons::label(icon, ZeltoColors::accent, 18, row));
    layout->addWidget(text(kurdishLabel, row, 1.0, false, ZeltoColors::muted));
    layout->addStretch(1);
    auto *shown = plain(value, row, 1.0, true, valueColor);
    // styleLabel has just turned wrapping on, so this must come after plain(); a long value is cut
    // on one line instead.
    shown->setWordWrap(false);
    shown->setElided(true);
    shown->setObjectName(QStringLiteral("value"));
    layout->addWidget(shown, 2, Qt::AlignVCenter);
    shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return row;
}

QPushButton *actionButton(const QString &kurdish, const QColor &color, bool filled, char16_t icon, QWidget *parent,
                          const QString &objectName)
{
    auto *button = new TextButton(kurdish, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(44);
    // The ink is picked first, from the original colour; the fill is then adjusted to that ink, so
    // these two steps cannot be swapped.
    const QColor ink = filled ? ZeltoColors::contrastOn(color) : readableInk(color);
    // A fill under light text is deepened until the text reads on it.
    const QColor fill = filled && ink == ZeltoColors::lightText ? ZeltoContrast::fillUnder(color, ink) : color;
    // An icon of 0 leaves the button with its text alone.
    if (icon)
        icons::setButtonIcon(button, icon, ink, 20);
    // showBusy reads this back to draw its ring in the button's own ink.
    button->setProperty("zeltoInk", ink);
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px;"
                                                  " padding: 8px 16px; font-weight: 700; }"
                                                  "QPushButton:disabled { background: %3; color: %4; }")
                                       .arg(fill.name(), ink.name(), rgba(tinted(fill, 0.3)), rgba(tinted(ink, 0.6)))
                                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                                  " border-radius: 14px; padding: 8px 16px; font-weight: 700; }")
                                           .arg(ink.name(), rgba(tinted(color, 0.6)))
                                       + disabled_look::outlineRule());
    return button;
}

// The ring is created on the first busy call and then kept as a child of the button. Its hidden
// state also tells whether the idle icon is in place.
void showBusy(QPushButton *button, bool busy)
{
    auto *ring = button->findChild<BusyRing *>(QString(), Qt::FindDirectChildrenOnly);
    if (!ring) {
        // A button that has not been busy has nothing to undo, so no ring is made for it.
        if (!busy)
            return;
        // A button without the property yields an invalid colour, and the ring falls back to the
        // muted one.
        const QColor ink = button->property("zeltoInk").value<QColor>();
        ring = BusyRing::onButton(button, ink.isValid() ? ink : ZeltoColors::muted, 18);
    }
    // The test on the ring keeps a repeated busy call from saving the already emptied icon over
    // the real one. isHidden() is used since isVisible() is also false while the window itself is
    // not shown.
    if (busy && ring->isHidden()) {
        button->setProperty("zeltoIdleIcon", QVariant::fromValue(button->icon()));
        button->setIcon(QIcon());
    } else if (!busy && !ring->isHidden()) {
        button->setIcon(button->property("zeltoIdleIcon").value<QIcon>());
    }
    ring->setVisible(busy);
}

QLabel *iconSquare(char16_t icon, const QColor &color, int glyphSize, int side, QWidget *parent)
{
    QLabel *square = icons::label(icon, color, glyphSize, parent);
    square->setObjectName(QStringLiteral("iconSquare"));
    square->setFixedSize(side, side);
    square->setAlignment(Qt::AlignCenter);
    // The radius is worked out in integers from left to right: a side of 34 gives 102 / 10 = 10.
    // Dividing 3 by 10 first would give 0.
    square->setStyleSheet(QStringLiteral("QLabel#iconSquare { background: %1; border-radius: %2px; }")
                              .arg(rgba(tinted(color, 0.14)))
                              .arg(side * 3 / 10));
    return square;
}

QWidget *impactRow(char16_t icon, const QColor &color, const QString &kurdishTitle, const QString &kurdishText,
                   QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("impactRow"));
    box->setStyleSheet(QStringLiteral("QFrame#impactRow { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(rgba(tinted(color, 0.07)), rgba(tinted(color, 0.35))));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    // Aligned to the top so that the square stays beside the title when the explanation wraps over
    // several lines.
    row->addWidget(iconSquare(icon, color, 18, 34, box), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->addWidget(text(kurdishTitle, box, 1.0, true));
    column->addWidget(text(kurdishText, box, 0.9, false, ZeltoColors::muted));
    row->addLayout(column, 1);
    return box;
}

QString fullError(const std::exception &error)
{
    return ZeltoServiceMessages::shown(error);
}

bool managerPinSet(AppState &state)
{
    return state.database.managerPinIsSet();
}

// Blocks in exec() until the dialog is accepted or rejected. The handlers capture locals by
// reference, which holds because these outlive the dialog.
std::optional<std::function<bool()>> promptManagerPin(QWidget *context, AppState &state, const QString &kurdishTitle,
                                                      const QString &kurdishHeading)
{
    // Declared before the dialog, which reads them until it is gone.
    bool checking = false;
    std::function<bool()> approval;
    QDialog dialog(context ? context->window() : nullptr);
    dialog.setObjectName(QStringLiteral("managerPinDialog"));
    sheet_frame::frame(&dialog);
    dialog.setModal(true);
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    if (!kurdishTitle.isEmpty())
        dialog.setWindowTitle(tr_(kurdishTitle));
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(text(kurdishHeading.isEmpty() ? ZELTO_I18N("PINی بەڕێوەبەر بنووسە") : kurdishHeading, &dialog, 1.1, true));
    auto *field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("pinField"));
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new TextButton(ZELTO_I18N("پاشگەزبوونەوە"), &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    // The label is a producer that reads the flag, so retranslate() is enough to switch between
    // the confirm and the waiting text.
    auto *confirm = new TextButton([&checking] {
        return checking ? tr_(QStringLiteral("چاوەڕێبە...")) : tr_(QStringLiteral("پشتڕاستکردنەوە"));
    },
                                   &dialog);
    confirm->setObjectName(QStringLiteral("confirm"));
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    // The PIN is hashed while the prompt stays open and busy; the approval it answers writes the
    // check's outcome only when the guarded write runs it.
    const auto check = [&checking, &approval, &dialog, &state, field, confirm] {
        // Return and the confirm button both lead here. The flag is not cleared again, so one
        // prompt starts one check.
        if (checking)
            return;
        checking = true;
        field->setEnabled(false);
        confirm->setEnabled(false);
        confirm->retranslate();
        credential_checks::prepareSecurityPin(state, field->text(), /*manager=*/true, &dialog,
                                              [&approval, &dialog](credential_checks::Approval ready) {
                                                  // The approval must be stored before accept() ends
                                                  // exec(), because the test below reads both.
                                                  approval = std::move(ready);
                                                  dialog.accept();
                                              });
    };
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, check);
    QObject::connect(field, &QLineEdit::returnPressed, &dialog, check);
    if (dialog.exec() != QDialog::Accepted || !approval)
        return std::nullopt;
    return approval;
}

// Callers have three outcomes to tell apart: nullopt for a cancelled prompt, an empty function
// when no PIN is set, and a callable one. Test the function before running it, as calling an empty
// std::function throws std::bad_function_call.
std::optional<std::function<bool()>> askManagerApproval(QWidget *context, AppState &state)
{
    if (!managerPinSet(state))
        return std::function<bool()>();
    return promptManagerPin(context, state);
}

} // namespace invoice_ui
