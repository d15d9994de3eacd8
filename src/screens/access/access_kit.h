#pragma once

#include "widgets/common.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

class AppState;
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

// A label showing a text that is already in its final language.
QLabel *label(const QString &text, QWidget *parent, double pointSize = 10, bool bold = false,
              const QColor &color = {}, bool wrap = true);
// A label that keeps its line left to right whatever the page direction (Latin capitals, codes).
QLabel *latinLabel(const QString &text, QWidget *parent, double pointSize = 9, bool bold = true,
                   const QColor &color = {});
// A framed, rounded card.
QFrame *card(QWidget *parent, const QColor &border, bool dark, int radius = 18);
// A small rounded tag tinted in its colour.
QLabel *pill(const QString &text, const QColor &color, QWidget *parent, bool latin = true);
// A floating message bar over the window of the host, hidden after the given time. Shown
// messages stay readable for tests through lastMessage().
void showMessage(QWidget *host, const QString &text, int milliseconds = 4000);
QString lastMessage(QWidget *host);
// Removes every item of a layout (widgets are retired, see widgets/common.h).
using ::clearLayout;

// Switches the screen's language at once (the redraw callback runs with the new language active),
// then stores it; a language that cannot be stored is logged and the screen keeps the new one.
void switchLanguage(AppState &state, const QString &code, const std::function<void()> &redraw);
// Lays the widgets out in rows of the given number of columns.
void fillGrid(QGridLayout *grid, const QList<QWidget *> &widgets, int columns);

// A modal sheet anchored to the bottom of the main window.
class BottomSheet : public QDialog
{
    Q_OBJECT
public:
    explicit BottomSheet(QWidget *anchor, int maxWidth = 760);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_anchor;
    int m_maxWidth;
};

} // namespace access_kit
