#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class CappedLabel;
class QBoxLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Text;

// Shared pieces of the purchase form, the supplier pages and the supplier receipt register.
namespace purchasing_kit {

namespace glyph {
constexpr char16_t truck = 0xe558;
constexpr char16_t receipt = 0xef6e;
constexpr char16_t pdf = 0xe415;
constexpr char16_t add = 0xe145;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t remove = 0xe872;
constexpr char16_t payments = 0xef63;
constexpr char16_t history = 0xe889;
constexpr char16_t search = 0xe8b6;
constexpr char16_t check = 0xe5ca;
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t pending = 0xef64;
constexpr char16_t verified = 0xef76;
constexpr char16_t cart = 0xe8cc;
constexpr char16_t inventory = 0xe179;
constexpr char16_t business = 0xe0af;
constexpr char16_t wallet = 0xe850;
constexpr char16_t dollar = 0xe227;
constexpr char16_t exchange = 0xe8d4;
constexpr char16_t camera = 0xe412;
constexpr char16_t photo = 0xe413;
constexpr char16_t save = 0xe161;
constexpr char16_t back = 0xe5c4;
constexpr char16_t close = 0xe5cd;
constexpr char16_t arrowUp = 0xe5d8;
constexpr char16_t arrowDown = 0xe5db;
constexpr char16_t reorder = 0xe8fe;
constexpr char16_t more = 0xe5d4;
constexpr char16_t returnGoods = 0xe860;
constexpr char16_t block = 0xe14b;
constexpr char16_t outbox = 0xe156;
constexpr char16_t admin = 0xef3d;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t share = 0xe80d;
constexpr char16_t deleteForever = 0xe92b;
constexpr char16_t notes = 0xe26c;
constexpr char16_t person = 0xe7fd;
constexpr char16_t people = 0xe7fb;
constexpr char16_t numbers = 0xeac7;
constexpr char16_t store = 0xe8d1;
} // namespace glyph

inline const QColor kGold{0xD8, 0xA3, 0x3E};
inline const QColor kGreen{0x2E, 0xB8, 0x6C};
inline const QColor kOrange{0xE8, 0x8A, 0x1A};
inline const QColor kRed{0xE5, 0x48, 0x4D};
inline const QColor kBlue{0x3F, 0x84, 0xF2};
inline const QColor kGrey{0x7C, 0x87, 0x99};

// A number field as typed: every "," removed, blanks ignored; text that is not a number is 0.
double number(const QString &text);
// The amount with the currency's digits, a space and its compact label, kept left to right.
QString nativeMoney(double amount, const QString &currency);
// Wraps a text so that it keeps its left-to-right order inside right-to-left lines.
QString ltr(const QString &text);

// A label of Kurdish text, translated now and on every language change.
Text *text(const QString &kurdish, QWidget *parent = nullptr, double scale = 1.0, bool bold = false,
           const QColor &color = {});
// A label of a text already in its final language.
Text *plain(const QString &shown, QWidget *parent = nullptr, double scale = 1.0, bool bold = false,
            const QColor &color = {});
// As plain(), showing at most `maxLines` lines of the text at its width, the last one cut with an
// ellipsis.
CappedLabel *cappedPlain(const QString &shown, int maxLines, QWidget *parent = nullptr, double scale = 1.0,
                         bool bold = false, const QColor &color = {});
// A push button with a translated Kurdish label and an optional icon.
QPushButton *button(const QString &kurdish, QWidget *parent, const char *objectName, char16_t icon = 0,
                    bool filled = false, const QColor &color = kGold);
// A small icon button with a translated tooltip.
QPushButton *iconButton(char16_t icon, const QString &kurdishTooltip, QWidget *parent, const char *objectName,
                        const QColor &color = kGold);
// A labelled line field under a translated label; returns the field. A suffix is a label named
// after the field with "Suffix" added.
QLineEdit *field(QBoxLayout *layout, QWidget *parent, const char *objectName, const QString &kurdishLabel,
                 const QString &value = {}, const QString &suffix = {});
// A labelled drop-down; returns it.
QComboBox *choice(QBoxLayout *layout, QWidget *parent, const char *objectName, const QString &kurdishLabel);
// A rounded panel with a thin border.
QWidget *panel(QWidget *parent, const char *objectName, const QColor &accent = {});
// A small rounded tag tinted in its colour, the text as given.
QWidget *badge(const QString &shown, const QColor &color, QWidget *parent = nullptr);
// The same tag on a lighter tint: the fill and the border at the given shares of the colour.
QWidget *badge(const QString &shown, const QColor &color, double fillShare, double borderShare, QWidget *parent);
// An icon label on a rounded tile of its own tint, its glyph shaded to stand out from the tile.
void tintTile(QLabel *icon, const QColor &color, int radius);
// Lays tiles in a grid of four columns from the given width, else two.
void fillMetricGrid(QGridLayout *grid, const QList<QWidget *> &tiles, int availableWidth, int wideFrom = 760);

// Shows the message over the window, translated when it is a Kurdish text of the catalogue.
void message(QWidget *host, const QString &text, int milliseconds = 4000);
// The message with an action at its end (both Kurdish texts, translated): the bar stays until
// the action is used, it is closed, another message replaces it or its page is left.
void message(QWidget *host, const QString &text, const QString &kurdishActionLabel, std::function<void()> action);
// Shows the text as it is (error texts with their kind prefix).
void rawMessage(QWidget *host, const QString &text, int milliseconds = 4000);

// Pushes a page with a title bar above the host's page; runs onClosed once the page is gone.
void pushPage(QWidget *host, const QString &kurdishTitle, QWidget *body, std::function<void()> onClosed = {});
// Pushes a page that draws its own title bar (and back button) above the host's page.
void pushTitledPage(QWidget *host, QWidget *page);
// Closes the page that holds the widget (a pushed page, or its own window).
void closeHostPage(QWidget *widget);

// The audit actor: the signed-in owner's name, else "Manager".
QString actor(const AppState &state);
// Asks for the manager PIN when one is set and for a reason; none when cancelled. The check goes
// to the store, which refuses the action when it answers false.
struct AdminApproval
{
    std::function<bool()> check;
    QString reason;
};
std::optional<AdminApproval> askAdminApproval(QWidget *context, AppState &state, const QString &kurdishTitle);

// The report hook: opens the report of the given kind key through the report service; a test may
// replace it to watch the clicks.
using ReportOpener = std::function<void(QWidget *context, const QString &kind, AppState &state)>;
ReportOpener &reportOpener();
// A PDF report button wired to the hook (disabled while the hook is empty).
QPushButton *reportButton(QWidget *parent, AppState &state, const QString &kind, const QString &kurdishTooltip,
                          const char *objectName);

} // namespace purchasing_kit
