#pragma once

// Drawing helpers shared by the files of the business setup screen.

#include "screens/access/access_kit.h"
#include "screens/access/showcase_kit.h"
#include "widgets/icon.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

namespace setup_kit {

// Material icon code points used by the setup page.
namespace glyph {
constexpr char16_t pointOfSale = 0xf17e;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t wallet = 0xe850;
constexpr char16_t analytics = 0xef3e;
constexpr char16_t cloudDone = 0xe2bf;
constexpr char16_t receiptLong = 0xef6e;
constexpr char16_t cartCheckout = 0xeb88;
constexpr char16_t personAdd = 0xe7fe;
constexpr char16_t arrowDown = 0xe5db;
constexpr char16_t personOutline = 0xe7ff;
constexpr char16_t apartment = 0xea40;
constexpr char16_t pin = 0xf045;
constexpr char16_t rocketLaunch = 0xeb9b;
constexpr char16_t rocket = 0xeba5;
constexpr char16_t gridView = 0xe9b0;
constexpr char16_t accountTree = 0xe97a;
constexpr char16_t hub = 0xe9f4;
constexpr char16_t verifiedUser = 0xe8e8;
constexpr char16_t autoAwesome = 0xe65f;
constexpr char16_t pdf = 0xe415;
constexpr char16_t bank = 0xe84f;
constexpr char16_t menuBook = 0xea19;
constexpr char16_t groups = 0xf233;
constexpr char16_t description = 0xe873;
constexpr char16_t adminPanel = 0xef3d;
constexpr char16_t badge = 0xea67;
constexpr char16_t tune = 0xe429;
constexpr char16_t insights = 0xf092;
constexpr char16_t checklist = 0xe6b1;
constexpr char16_t lock = 0xe897;
constexpr char16_t offlineBolt = 0xe932;
constexpr char16_t translate = 0xe8e2;
constexpr char16_t award = 0xe7af;
constexpr char16_t darkMode = 0xe51c;
constexpr char16_t lightMode = 0xe518;
constexpr char16_t security = 0xe32a;
constexpr char16_t calculate = 0xea5f;
constexpr char16_t storage = 0xe1db;
constexpr char16_t taskDone = 0xe2e6;
constexpr char16_t pendingActions = 0xf1bb;
constexpr char16_t dashboard = 0xe871;
constexpr char16_t storefront = 0xea12;
constexpr char16_t verified = 0xef76;
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t shieldTick = 0xe9e0;
constexpr char16_t healthAndSafety = 0xe1d5;
constexpr char16_t dot = 0xe061;
} // namespace glyph

inline QString rgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// A dark card with a thin gold border (the frames of the gateway, command bar, hero and rail).
// Made inside the page it goes into, its widgets are styled and laid out once: a widget put into
// another parent later is polished again with every widget below it.
inline QFrame *darkBand(const char *name, int radius, QWidget *page = nullptr)
{
    auto *frame = new QFrame(page);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #0A0F17, stop:1 #0E141E);"
                                        " border: 1px solid rgba(216,163,62,110); border-radius: %2px; }")
                             .arg(QString::fromLatin1(name))
                             .arg(radius));
    access_kit::setGround(frame, QColor(0x0E, 0x14, 0x1E)); // the lighter end of the gradient
    return frame;
}

// A card on the theme's surface with a faint border.
inline QFrame *surfaceCard(const char *name, bool light, int radius = 22, const QString &border = {})
{
    auto *frame = new QFrame;
    frame->setObjectName(QString::fromLatin1(name));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                             .arg(QString::fromLatin1(name),
                                  light ? QStringLiteral("rgba(255,255,255,235)") : QStringLiteral("rgba(11,20,29,225)"),
                                  border.isEmpty() ? (light ? QStringLiteral("#E3E8EF") : QStringLiteral("#1E2A38")) : border)
                             .arg(radius));
    access_kit::setGround(frame, light ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x0B, 0x14, 0x1D));
    return frame;
}

// Puts the sheet on the widget unless it has it already: a sheet put on a widget restyles it and
// every widget below it, even when it is the same.
inline void restyle(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// The gold gradient square with a dark icon.
inline QLabel *goldSquare(char16_t icon, int side = 42, QWidget *parent = nullptr)
{
    QLabel *square = icons::label(icon, QColor(0x07, 0x10, 0x19), side / 2, parent);
    square->setFixedSize(side, side);
    square->setStyleSheet(square->styleSheet()
                          + QStringLiteral(" background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #F0C66D, stop:1 #D8A33E);"
                                           " border-radius: %1px;")
                                .arg(side / 3));
    return square;
}

} // namespace setup_kit
