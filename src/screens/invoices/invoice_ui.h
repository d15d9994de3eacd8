#pragma once

#include "screens/access/access_kit.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Text;

// Shared pieces of the invoice centre's sheets.
namespace invoice_ui {

namespace glyph {
constexpr char16_t receipt = 0xef6e;
constexpr char16_t pending = 0xef64;
constexpr char16_t payments = 0xef63;
constexpr char16_t person = 0xe7fd;
constexpr char16_t calendar = 0xebcc;
constexpr char16_t wallet = 0xe850;
constexpr char16_t sum = 0xe3a6;
constexpr char16_t check = 0xe5ca;
constexpr char16_t checkCircle = 0xe86c;
constexpr char16_t history = 0xe889;
constexpr char16_t admin = 0xef3d;
constexpr char16_t block = 0xe14b;
constexpr char16_t deleteForever = 0xe92b;
constexpr char16_t restore = 0xe8b3;
constexpr char16_t assignmentReturn = 0xe860;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t pdf = 0xe415;
constexpr char16_t share = 0xe80d;
constexpr char16_t tune = 0xe429;
constexpr char16_t add = 0xe145;
constexpr char16_t search = 0xe8b6;
constexpr char16_t fingerprint = 0xe90d;
constexpr char16_t insights = 0xf092;
constexpr char16_t info = 0xe88e;
constexpr char16_t inventory = 0xe179;
constexpr char16_t qrCode = 0xef6b;
constexpr char16_t bank = 0xe84f;
constexpr char16_t arrowUp = 0xe5d8;
constexpr char16_t arrowDown = 0xe5db;
constexpr char16_t more = 0xe5d4;
constexpr char16_t remove = 0xe15b;
constexpr char16_t close = 0xe5cd;
constexpr char16_t back = 0xe5c4;
constexpr char16_t home = 0xe88a;
constexpr char16_t translate = 0xe8e2;
} // namespace glyph

// A bottom sheet with a drag handle and a scrolling column; opened without blocking.
class Sheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    Sheet(QWidget *anchor, const QString &objectName, int maxWidth = 760);

    QVBoxLayout *column() const { return m_column; }
    // Opens the sheet window-modal and returns at once; the sheet deletes itself when closed.
    void present();
    QSize sizeHint() const override;
    // Makes the sheet take this share of its window's height instead of its content's height.
    void setHeightShare(double share) { m_heightShare = share; }

private:
    double m_heightShare = 0;
    QWidget *m_body;
    QVBoxLayout *m_column;
};

// A hue as text ink: darkened or lightened until it reads on the page and on the tints laid over it.
QColor readableInk(const QColor &hue);
// A label of Kurdish text (translated), optionally bold, coloured (in readable ink) and sized.
Text *text(const QString &kurdish, QWidget *parent, double scale = 1.0, bool bold = false, const QColor &color = {});
// A label of a text already in its final language.
Text *plain(const QString &shown, QWidget *parent, double scale = 1.0, bool bold = false, const QColor &color = {});
// A small rounded tag tinted in its colour.
QWidget *badge(const QString &shown, const QColor &color, QWidget *parent);
// One line of a sheet: gold icon, grey label and, at the far end, the bold value.
QWidget *detailRow(const QString &kurdishLabel, const QString &value, char16_t icon, QWidget *parent,
                   const QColor &valueColor = {});
// A button tinted (filled) or outlined in the colour, with a Kurdish label translated.
QPushButton *actionButton(const QString &kurdish, const QColor &color, bool filled, char16_t icon, QWidget *parent,
                          const QString &objectName);
// While `busy`, a small progress ring turns at the start of an action button in place of its icon.
void showBusy(QPushButton *button, bool busy);
// The icon in a square of the given side tinted with its colour.
QLabel *iconSquare(char16_t icon, const QColor &color, int glyphSize, int side, QWidget *parent);
// A tinted information box with an icon in its tinted square, a bold title and the explanation
// under it. Rows of a sheet stand 8 points apart.
QWidget *impactRow(char16_t icon, const QColor &color, const QString &kurdishTitle, const QString &kurdishText,
                   QWidget *parent);

// The error's full text, kind prefix included.
QString fullError(const std::exception &error);

// Whether a manager PIN is stored.
bool managerPinSet(AppState &state);
// A prompt for the manager PIN that hashes it beside the window while it waits, busy, and answers
// the approval that writes the check's outcome when run (credential_checks::prepareSecurityPin);
// none when cancelled. The title and heading are Kurdish sources, the prompt's own when empty.
std::optional<std::function<bool()>> promptManagerPin(QWidget *context, AppState &state,
                                                      const QString &kurdishTitle = {},
                                                      const QString &kurdishHeading = {});
// The manager approval of an administrative action: an empty check when no manager PIN is set,
// else the approval of promptManagerPin; none when the prompt was cancelled.
std::optional<std::function<bool()>> askManagerApproval(QWidget *context, AppState &state);

} // namespace invoice_ui
