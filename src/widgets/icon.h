#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>

class QAbstractButton;
class QPushButton;
class QTabBar;
class QTabWidget;

// Material icons drawn from the bundled icon font.
namespace icons {

namespace glyph {
constexpr char16_t search = 0xe8b6;
constexpr char16_t sync = 0xe627;
constexpr char16_t arrowBack = 0xe5c4;
constexpr char16_t arrowForward = 0xe5c8;
constexpr char16_t menu = 0xe5d2;
constexpr char16_t person = 0xe7fd;
constexpr char16_t close = 0xe5cd;
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t verified = 0xef76;
constexpr char16_t pending = 0xef64;
constexpr char16_t help = 0xe887;
constexpr char16_t warning = 0xe002;
constexpr char16_t check = 0xe5ca;
constexpr char16_t add = 0xe145;
constexpr char16_t imageNotSupported = 0xf116;
constexpr char16_t brokenImage = 0xe3ad;
constexpr char16_t business = 0xe0af;
constexpr char16_t searchOff = 0xea76;
constexpr char16_t dollar = 0xe227;
constexpr char16_t wallet = 0xe850;
constexpr char16_t chevron = 0xe5cc;
constexpr char16_t chevronStart = 0xe5cb;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t download = 0xf090;
constexpr char16_t campaign = 0xef49;
constexpr char16_t pause = 0xe034;
constexpr char16_t shield = 0xe9e0;
constexpr char16_t route = 0xeacd;
constexpr char16_t translate = 0xe8e2;
constexpr char16_t rtl = 0xe248;
constexpr char16_t ltr = 0xe247;
constexpr char16_t briefcase = 0xe8f9;
constexpr char16_t verifiedBadge = 0xef76;
constexpr char16_t manageAccounts = 0xf02e;
constexpr char16_t dashboard = 0xe871;
constexpr char16_t pointOfSale = 0xf17e;
constexpr char16_t shoppingBag = 0xf1cc;
constexpr char16_t inventory = 0xe1a1;
constexpr char16_t receiptLong = 0xef6e;
constexpr char16_t gridView = 0xe9b0;
} // namespace glyph

QFont font(int pixelSize);
QIcon icon(char16_t glyph, const QColor &color, int size = 24);
// An icon for the theme's surfaces and fields (the actions of a line field): its colour deepened
// or lightened until it stands out there, with room for the anti-aliasing of the strokes.
QIcon readableIcon(char16_t glyph, const QColor &color, int size = 24);
// Gives the button an icon that stays visible on what the button draws under it: on a filled
// button (the accent fill of plain push buttons, a kit's coloured fill) the icon takes the button's
// ink, its text colour; on a transparent or softly tinted one it keeps the colour, deepened or
// lightened to 3:1 against the theme. The icon follows the button's style sheet, the theme and,
// for a checkable button, its chosen state. Calling it again changes the glyph or colour.
void setButtonIcon(QAbstractButton *button, char16_t glyph, const QColor &color, int size = 20);
// Gives a tab an icon that stays visible on what the tab draws under it, chosen or not: the colour
// deepened or lightened to 3:1 there, following the tab bar's style and the theme.
void setTabIcon(QTabBar *tabs, int index, char16_t glyph, const QColor &color, int size = 18);
void setTabIcon(QTabWidget *tabs, int index, char16_t glyph, const QColor &color, int size = 18);
// A label showing one icon.
QLabel *label(char16_t glyph, const QColor &color, int pixelSize, QWidget *parent = nullptr);
void setLabelGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize);
// The same glyph with its shade for each theme in the label's sheet (theme_apply's themedSheet),
// and `extra` declarations for both: a theme switch only polishes it again. Its sheet is the
// label's own and is not to be added to.
void setThemedLabelGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize,
                         const QString &extra = {});
QLabel *themedLabel(char16_t glyph, const QColor &color, int pixelSize, QWidget *parent = nullptr);
// A square button that shows only an icon, on a soft tint of the icon's hue (the solid accent fill
// of push buttons would swallow an icon of the accent's colour); the tooltip is its name.
QPushButton *tintedButton(char16_t glyph, const QColor &color, const QString &tooltip, QWidget *parent,
                          const QString &objectName = {}, int side = 38);

} // namespace icons
