/*
 * Builds the small themed pieces that pages are put together from: headings, empty-list cards,
 * metric tiles, a confirm dialog and a "show more" button. The cards are assembled once in their
 * constructors from nested layouts, share iconTile() for their tinted icons and rgba() for
 * translucent style sheet colours, and leave optional parts as null pointers when their text is
 * blank. Beside them stand helpers for pages that rebuild themselves: clearLayout() empties a
 * layout through retireWidget(), which puts off the deletion so that a click handler can rebuild
 * the page its own button sits on.
 */
#include "widgets/common.h"

#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"
#include "widgets/sheet_frame.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

QColor tinted(const QColor &color, double opacity)
{
    QColor c = color;
    c.setAlphaF(opacity);
    return c;
}

namespace {

// Writes the alpha as a fraction with two decimals, so a colour tinted at 0.14 ends in ",0.14)".
// The plain name() used for solid colours would drop the alpha.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}


QWidget *iconTile(char16_t glyph, const QColor &color, int size, int glyphSize, int radius, QWidget *parent)
{
    // The glyph keeps its hue but a shade that stands out from its own tint.
    auto *tile = icons::label(glyph, ZeltoContrast::readableOn(color, ZeltoContrast::overSurface(color, 0.14), 3.3), glyphSize, parent);
    tile->setFixedSize(size, size);
    // Appended to the label's present sheet, since setStyleSheet() replaces the whole of it. The
    // 0.14 here must match the one the glyph's shade was worked out against above, or the contrast
    // of 3.3 is measured on another background.
    tile->setStyleSheet(tile->styleSheet()
                        + QStringLiteral("background: %1; border-radius: %2px;").arg(rgba(tinted(color, 0.14))).arg(radius));
    return tile;
}

} // namespace

// The title is created without a parent and belongs to the frame once its column joins the outer
// row at the end. The trailing widget is likewise taken over by the frame through the layout. A
// blank subtitle leaves m_subtitle null, so callers of subtitleText() must check it.
SectionTitle::SectionTitle(const QString &title, const QString &subtitle, QWidget *trailing,
                           std::optional<char16_t> icon, QWidget *parent)
    : QFrame(parent)
    , m_title(new Text(title))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (icon)
        row->addWidget(iconTile(*icon, ZeltoColors::accent, 42, 22, 14, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    auto *bar = new QFrame(this);
    bar->setFixedSize(4, 22);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(ZeltoColors::accent.name()));
    titleRow->addWidget(bar);
    setTitleRole(m_title);
    m_title->setElided(true);
    QFont f = m_title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    m_title->setFont(f);
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    if (!subtitle.trimmed().isEmpty()) {
        m_subtitle = new Text(subtitle, this);
        m_subtitle->setProperty("role", QStringLiteral("muted"));
        m_subtitle->setWordWrap(true);
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
}

EmptyState::EmptyState(char16_t icon, const QString &message, const QString &title, const QString &actionLabel,
                       std::function<void()> onAction, QWidget *parent)
    : QFrame(parent)
{
    setProperty("role", QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // The texts take the card's whole width, centred and wrapped: a width of their own (or an
    // aligned column) lets a wrapped line be measured too short and cut off.
    column->addWidget(iconTile(icon, ZeltoColors::accent, 64, 30, 32, this), 0, Qt::AlignHCenter);
    if (!title.trimmed().isEmpty()) {
        m_title = new Text(title, this);
        m_title->setAlignment(Qt::AlignCenter);
        m_title->setWordWrap(true);
        QFont f = m_title->font();
        f.setBold(true);
        m_title->setFont(f);
        column->addWidget(m_title);
    }
    auto *messageText = new Text(message, this);
    messageText->setProperty("role", QStringLiteral("muted"));
    messageText->setAlignment(Qt::AlignCenter);
    messageText->setWordWrap(true);
    column->addWidget(messageText);
    // A label without a callback, or a callback without a label, gives no button, and
    // actionButton() then returns null.
    if (!actionLabel.trimmed().isEmpty() && onAction) {
        m_action = new TextButton(actionLabel, this);
        icons::setButtonIcon(m_action, icons::glyph::add, ZeltoColors::inkOnAccent, 24);
        // The connection holds its own copy of the callback and has the card as its context, so it
        // ends with the card.
        connect(m_action, &QPushButton::clicked, this, [onAction] { onAction(); });
        column->addWidget(m_action, 0, Qt::AlignHCenter);
    }
}

MetricCard::MetricCard(const QString &label, const QString &value, char16_t icon, const QColor &color,
                       const QString &badge, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("MetricCard"));
    // By a property, so that the frame stays when a page names the card.
    setProperty("metricCard", true);
    m_color = color;
    // The selector keeps the frame on the card itself: a bare declaration would also reach the
    // children, such as the small bar at the bottom, which is a QFrame too but lacks the property.
    setStyleSheet(QStringLiteral("QFrame[metricCard=\"true\"] { background: %1; border: 1px solid %2; border-radius: 20px; }")
                      .arg(ZeltoColors::surface().name(), rgba(tinted(color, 0.45))));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    auto *top = new QHBoxLayout;
    top->addWidget(iconTile(icon, color, 38, 20, 12, this));
    top->addStretch(1);
    if (!badge.trimmed().isEmpty()) {
        m_badge = new Text(badge, this);
        // Small text on a tint: the thin strokes of Naskh lose contrast to anti-aliasing.
        const double minimum = std::max(5.8, ZeltoContrast::textMinimum(m_badge->font().pointSizeF()));
        // The floor of 5.8 only ever raises the demand: a textMinimum of 4.5 becomes 5.8, one of 7
        // stays 7. The tint is the same 0.14 that the shade is measured on.
        m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                                   .arg(ZeltoContrast::readableOn(color, ZeltoContrast::overSurface(color, 0.14), minimum).name(),
                                        rgba(tinted(color, 0.14))));
        top->addWidget(m_badge);
    }
    column->addLayout(top);
    // Passed as a function that hands back the captured string, unlike the label and the badge,
    // which are given as plain strings.
    m_value = new Text(std::function<QString()>([value] { return value; }), this);
    m_value->setElided(true);
    QFont f = m_value->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    m_value->setFont(f);
    column->addWidget(m_value);
    auto *labelText = new Text(label, this);
    labelText->setProperty("role", QStringLiteral("muted"));
    labelText->setElided(true);
    column->addWidget(labelText);
    auto *bar = new QFrame(this);
    bar->setFixedSize(36, 4);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(color.name()));
    column->addWidget(bar);
}

// Replaces the value's whole style sheet. The bold, enlarged font was set through setFont(), so it
// is not part of what is replaced.
void MetricCard::showValueInColour()
{
    m_value->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoContrast::readable(m_color).name()));
}

namespace common {

// Runs a nested event loop and returns only when the question is answered, so the caller must
// expect other handlers to have run meanwhile. Rejecting the dialog in another way, such as with
// Escape, counts as a no.
bool confirmDialog(QWidget *context, const QString &title, const QString &message, const ConfirmOptions &options)
{
    QPointer<QWidget> guard(context);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // Lets pending events, including what the lost focus set off, run before the question appears.
    // Their handlers may destroy the context, which is why it is read only through the guard from
    // here on; a null context ends at the same check.
    QCoreApplication::processEvents();
    if (!guard)
        return false;

    const QColor accent = options.danger ? ZeltoColors::error : ZeltoColors::accent;
    QDialog dialog(guard->window());
    dialog.setObjectName(QString::fromLatin1(confirmDialogName));
    dialog.setModal(true);
    // Tied to the object name, so the border and the rounded corners stay off the widgets inside;
    // the name has to be set before the sheet is composed from it.
    dialog.setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 24px; }")
                             .arg(dialog.objectName(), ZeltoColors::surface().name(), rgba(tinted(accent, 0.3))));
    sheet_frame::frame(&dialog);
    auto *column = new QVBoxLayout(&dialog);
    column->setContentsMargins(22, 22, 22, 18);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(iconTile(options.icon, accent, 40, 22, 13, &dialog));
    auto *titleText = new Text(title, &dialog);
    QFont f = titleText->font();
    f.setBold(true);
    titleText->setFont(f);
    titleText->setWordWrap(true);
    titleRow->addWidget(titleText, 1);
    column->addLayout(titleRow);
    auto *messageText = new Text(message, &dialog);
    messageText->setProperty("role", QStringLiteral("muted"));
    messageText->setWordWrap(true);
    column->addWidget(messageText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new TextButton(options.cancelText, &dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoContrast::mutedText().name()));
    auto *confirm = new TextButton(options.confirmText, &dialog);
    // The danger flag picks the button's glyph and the accent colour, but not the tile's icon,
    // which comes from the options.
    icons::setButtonIcon(confirm, options.danger ? icons::glyph::warning : icons::glyph::check,
                         ZeltoColors::contrastOn(accent), 24);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                               .arg(accent.name(), ZeltoColors::contrastOn(accent).name()));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace common

// Hiding comes first because a widget without a parent is a window of its own. deleteLater()
// leaves the object alive until control is back in the event loop, so a widget may be retired from
// its own signal. Null is accepted, which clearLayout() relies on for spacers and nested layouts.
void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Taking item 0 until none is left empties the layout but keeps the layout itself for refilling.
// It must not be null.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A nested layout is emptied before it is deleted, since deleting a layout does not delete
        // its widgets and they would stay on the page. The item is the inner layout itself, so the
        // delete below frees it.
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        retireWidget(item->widget());
        delete item;
    }
}

void useDarkScrollBars(QAbstractScrollArea *area)
{
    if (!area)
        return;
    static const QString style = QStringLiteral(
        "QScrollBar:vertical { background: rgba(255,255,255,10); width: 10px; margin: 2px; border: none; border-radius: 4px; }"
        " QScrollBar:horizontal { background: rgba(255,255,255,10); height: 10px; margin: 2px; border: none; border-radius: 4px; }"
        " QScrollBar::handle { background: rgba(216,163,62,120); border-radius: 3px; min-height: 32px; min-width: 32px; }"
        " QScrollBar::handle:hover { background: rgba(216,163,62,190); }"
        " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        " QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    // Set on the two bars and not on the area, so the area's own style sheet is left as it is.
    area->verticalScrollBar()->setStyleSheet(style);
    area->horizontalScrollBar()->setStyleSheet(style);
}

// The count is captured by value: with 25 rows hidden the label ends in "(25)" for the button's
// whole life, so a list that has grown needs a new button. The callback must not be empty, as the
// click calls it unchecked.
QPushButton *showMoreButton(qsizetype hidden, const QString &objectName, std::function<void()> more, QWidget *parent)
{
    auto *button = new TextButton(std::function<QString()>([hidden] {
                                      return ZeltoI18n::translate(QStringLiteral("پیشاندانی زیاتر"))
                                             + QStringLiteral(" (%1)").arg(hidden);
                                  }),
                                  parent);
    button->setObjectName(objectName);
    // With the button as context, the stored callback is released together with it.
    QObject::connect(button, &QPushButton::clicked, button, [more = std::move(more)] { more(); });
    return button;
}
