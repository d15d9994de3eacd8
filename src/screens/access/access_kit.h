#pragma once

#include "widgets/common.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

class AppState;
class CappedLabel;
class QAbstractButton;
class QBoxLayout;
class QGridLayout;

// Small interface pieces shared by the login, business setup and settings screens.
namespace access_kit {

inline const QColor kGold{0xD8, 0xA3, 0x3E};
inline const QColor kGreen{0x35, 0xC9, 0x78};
inline const QColor kOrange{0xF3, 0x9B, 0x32};
inline const QColor kPurple{0x8D, 0x6C, 0xFF};
inline const QColor kBlue{0x4B, 0x8F, 0xFF};
inline const QColor kRed{0xFF, 0x62, 0x6B};
inline const QColor kGrey{0x7C, 0x87, 0x99};

// The bundled face for a display language: Noto Naskh Arabic for ar, Noto Sans Arabic for ku, fa
// and other right-to-left packs, Noto Sans for Latin languages.
QString fontFamilyFor(const QString &language);

// The fill a frame's texts are read on. A frame with an opaque fill (a dark card in the light
// theme) or a tint (a low-opacity fill over its own ground) names it here; labels and icons with
// a meaning colour take their readable shade against it when they are shown. Texts in no marked
// frame are read on the theme's surface.
void setGround(QWidget *frame, const QColor &fill);
// The colour a widget's text is read on: the marked fills of its ancestors, tints laid over the
// nearest opaque one (the theme's surface when none is marked).
QColor groundOf(const QWidget *widget);
// The same in the light or the dark theme.
QColor groundOf(const QWidget *widget, bool light);
// Gives the label the hue, shaded to reach the ratio against its ground once it is shown.
// `sheet` is the label's style sheet with "%1" where the colour goes.
void setInk(QLabel *label, const QColor &hue, double minimum, const QString &sheet = QStringLiteral("color: %1;"));
// Shades the ink of every label below the root again (after a theme switch).
void reapplyInk(QWidget *root);
// The ratio asked of a label's text at a point size: room for the anti-aliasing of small text and
// the thin strokes of the Naskh face.
double inkMinimum(double pointSize);
// An icon label (widgets/icon) whose colour follows its ground, kept at 3:1 with some room.
void inkIcon(QLabel *icon, const QColor &color);

// A label showing a text that is already in its final language.
QLabel *label(const QString &text, QWidget *parent, double pointSize = 10, bool bold = false,
              const QColor &color = {}, bool wrap = true);
// As label(), showing at most `maxLines` lines of the text at the width it receives, the last one
// cut with an ellipsis (text() is what shows).
CappedLabel *cappedLabel(const QString &text, QWidget *parent, int maxLines, double pointSize = 10, bool bold = false,
                         const QColor &color = {});
// A label that keeps its line left to right whatever the page direction (Latin capitals, codes,
// amounts); a text with right-to-left words keeps the page direction.
QLabel *latinLabel(const QString &text, QWidget *parent, double pointSize = 9, bool bold = true,
                   const QColor &color = {});
// A short caption: kept left to right in the Latin face while it is Latin (capitals, codes), a
// plain label once it is translated into a right-to-left language.
QLabel *captionLabel(const QString &text, QWidget *parent, double pointSize = 9, bool bold = true,
                     const QColor &color = {});
// A framed, rounded card.
QFrame *card(QWidget *parent, const QColor &border, bool dark, int radius = 18);
// A small rounded tag tinted in its colour.
QLabel *pill(const QString &text, const QColor &color, QWidget *parent, bool latin = true);
// A pill whose text, too long for the width it receives, is cut with an ellipsis on its one line.
QLabel *elidedPill(const QString &text, const QColor &color, QWidget *parent);
// The window's message bar (widgets/message_bar) over the host's page, hidden after the given
// time. Shown messages stay readable for tests through lastMessage().
void showMessage(QWidget *host, const QString &text, int milliseconds = 4000);
// The same bar with an action button at its end ("messageBarAction"): a tap hides the bar and
// runs the action. A time of 0 or less keeps the bar until its action is used, it is closed or
// its page goes.
void showMessage(QWidget *host, const QString &text, int milliseconds, const QString &actionLabel,
                 const std::function<void()> &action);
// The same bar with its words in bold small type, for a message that answers the owner's own entry
// (a refused PIN).
void showStrongMessage(QWidget *host, const QString &text, int milliseconds = 4000);
QString lastMessage(QWidget *host);
// Removes every item of a layout (widgets are retired, see widgets/common.h).
using ::clearLayout;

// Switches the screen's language at once (the redraw callback runs with the new language active),
// then stores it; a language that cannot be stored is logged and the screen keeps the new one.
void switchLanguage(AppState &state, const QString &code, const std::function<void()> &redraw);
// Lays the widgets out in rows of the given number of columns.
void fillGrid(QGridLayout *grid, const QList<QWidget *> &widgets, int columns);

// A modal sheet at most `maxWidth` wide, centred on the main window and inside the screen.
class BottomSheet : public QDialog
{
    Q_OBJECT
public:
    explicit BottomSheet(QWidget *anchor, int maxWidth = 760);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_maxWidth;
};

// While busy, a small ring turns in place of the button's icon; otherwise the button shows the
// glyph. Called again while busy, the ring goes on turning.
void showBusyIcon(QAbstractButton *button, bool busy, char16_t glyph, const QColor &color, int size = 20);

// A text input two lines high for an address or a short description: the words wrap and a longer
// text scrolls; Tab moves to the next input. An icon can lead the text, at the start side.
class TwoLineEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TwoLineEdit(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // Replaces the text only when it differs (the cursor stays where it was otherwise).
    void setText(const QString &text);
    void setLeadingIcon(char16_t glyph, const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int twoLinesHeight() const;
    void placeIcon();

    QLabel *m_icon = nullptr;
};

} // namespace access_kit
