/*
 * Small builders for the sale screen's widgets: sections that can be emptied and refilled, frames,
 * icon buttons, button style sheets and the table of payment methods. A part of the screen is made
 * once with section; each time its content changes, emptied clears it and hands back the same
 * layout for new widgets. Theme and language are looked up when a helper is called, so what it
 * builds reflects the settings of that moment.
 */
#pragma once

#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "widgets/icon.h"
#include "screens/sale/sale_screen.h"
#include "screens/common/disabled_look.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

// Drawing helpers shared by the files of the sale screen.
namespace sale_ui {

using namespace access_kit;

namespace glyph {
// Each code point fits one UTF-16 unit, so a plain char16_t can carry it to the icon functions.
constexpr char16_t pdf = 0xe415;
constexpr char16_t clearAll = 0xe0b8;
constexpr char16_t exchange = 0xe8d4;
constexpr char16_t language = 0xe894;
constexpr char16_t personSearch = 0xe7fd;
constexpr char16_t personAdd = 0xe7fe;
constexpr char16_t pendingTask = 0xe85f;
constexpr char16_t box = 0xe1a1;
constexpr char16_t money = 0xe227;
constexpr char16_t scanner = 0xe8b6;
constexpr char16_t cart = 0xe8cc;
constexpr char16_t priceTag = 0xe54e;
constexpr char16_t percent = 0xe8e5;
constexpr char16_t notes = 0xe227;
constexpr char16_t flash = 0xe3e7;
constexpr char16_t bank = 0xe84f;
constexpr char16_t card = 0xe870;
constexpr char16_t add = 0xe145;
constexpr char16_t remove = 0xe15b;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t up = 0xe5d8;
constexpr char16_t down = 0xe5db;
constexpr char16_t more = 0xe5d4;
constexpr char16_t trash = 0xe872;
constexpr char16_t fingerprint = 0xe90d;
constexpr char16_t block = 0xe14b;
constexpr char16_t zoom = 0xe8ff;
} // namespace glyph

// The arguments go Kurdish, Arabic, Persian, English, Turkish. They share one type, so the
// compiler does not notice two swapped translations.
inline QString pick(const QString &ku, const QString &ar, const QString &fa, const QString &en, const QString &tr = {})
{
    return ZeltoI18n::pick(ku, ar, fa, en, tr);
}

inline bool dark()
{
    return !isLightTheme;
}

// The widget gets a QVBoxLayout of its own, which emptied relies on when it casts the section's
// layout.
inline QWidget *section(QVBoxLayout *parentLayout, const char *name)
{
    auto *widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    parentLayout->addWidget(widget);
    return widget;
}

// Takes the section's widgets out of the tree at once (a button may be mid-click) and deletes them
// on the next turn of the event loop.
inline void takeItems(QLayout *layout)
{
    // takeAt shortens the layout each time, so the loop ends when it returns null; an empty layout
    // is left as it is.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden before it loses its parent, since a widget without a parent counts as a
            // window of its own.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            // Deleting a layout does not delete the widgets it arranges, so a nested one is
            // emptied first.
            takeItems(inner);
        }
        // For a widget this frees only the layout's wrapper; for a nested layout the item is the
        // layout itself.
        delete item;
    }
}

inline QVBoxLayout *emptied(QWidget *section)
{
    // The cast is unchecked: pass only widgets whose layout is a QVBoxLayout, as section makes
    // them.
    auto *layout = static_cast<QVBoxLayout *>(section->layout());
    takeItems(layout);
    return layout;
}

inline QFrame *framed(QWidget *parent, const QColor &border = kGold, int radius = 16)
{
    return card(parent, border, dark(), radius);
}

// The line of an empty list: centred and wrapped across the whole width, so a long translation
// takes a second line instead of being cut.
inline QLabel *emptyText(const QString &text, QWidget *parent)
{
    QLabel *line = label(text, parent, 10, true, kGrey);
    line->setAlignment(Qt::AlignCenter);
    line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return line;
}

inline QPushButton *iconButton(char16_t icon, const QColor &color, const QString &tooltip, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    icons::setButtonIcon(button, icon, color, 20);
    button->setToolTip(tooltip);
    button->setFlat(true);
    // A 20 px icon in a 36 px square leaves 8 px on each side.
    button->setFixedSize(36, 36);
    return button;
}

inline QString styledButton(const QColor &color, bool filled)
{
    return filled ? QStringLiteral("QPushButton { background: %1; color: #111; border-radius: 10px; padding: 8px 12px; font-weight: bold; }"
                                   " QPushButton:disabled { background: rgba(124,135,153,90); color: #555; }")
                        .arg(color.name())
                  // The outline keeps the hue; the text takes a shade that reads on the page.
                  : QStringLiteral("QPushButton { background: transparent; color: %2; border: 1px solid %1; border-radius: 10px;"
                                   " padding: 8px 12px; font-weight: bold; }")
                            .arg(color.name(), ZeltoContrast::readable(color, 5.3).name())
                        + disabled_look::outlineRule();
}

// value identifies the method in code and label is what the cashier reads, so a label can be
// reworded without touching value.
struct PaymentOption
{
    QString value;
    QString label;
    char16_t icon;
    QColor color;
};

inline const QList<PaymentOption> &paymentOptions()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The K-Card label uses a non-breaking hyphen to stay on one line, while its
    // value has the ordinary one.
    static const QList<PaymentOption> options = {
        {QStringLiteral("Cash"), QStringLiteral("کاش"), glyph::notes, kGreen},
        {QStringLiteral("FastPay"), QStringLiteral("FastPay"), glyph::flash, kOrange},
        {QStringLiteral("FIB"), QStringLiteral("FIB"), glyph::bank, kBlue},
        {QStringLiteral("K-Card"), QStringLiteral("K\u2011Card"), glyph::card, kPurple},
    };
    return options;
}

// The process-wide seam of the neighbouring subsystems.
SaleScreen::ProductEditor &defaultProductEditor();

} // namespace sale_ui
