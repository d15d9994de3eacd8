#pragma once

#include "services/database/record_inputs.h"

#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class AppState;
class DatabaseService;
class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Text;

// Pieces shared by the manager centre, its vault and deals ledger, and the control centre.
namespace manager_kit {

inline const QColor kGreen{0x35, 0xC9, 0x78};
inline const QColor kRed{0xFF, 0x62, 0x6B};
inline const QColor kBlue{0x4B, 0x8F, 0xFF};
inline const QColor kOrange{0xF3, 0x9B, 0x32};
inline const QColor kGold{0xD8, 0xA3, 0x3E};
inline const QColor kViolet{0x8D, 0x6C, 0xFF};
inline const QColor kGrey{0x7C, 0x87, 0x99};

// The meaning colour as a readable text colour on the theme's surface.
QColor ink(const QColor &color);

// The catalogue text of the key in the state's language.
QString translated(const AppState &state, const QString &key);
// A base-currency amount in the currencies of the state's language.
QString money(const AppState &state, double baseAmount);
// An amount field's text with every "," removed and trimmed, as a decimal number; the fallback
// when it does not read as one.
double parseAmount(const QString &text, double fallback);
// The rate times 100 as a whole number (halves up) and "%".
QString percentText(double rate);
// The error's text with the first occurrence of each prefix removed, in the given order.
QString stripPrefixes(QString text, const QStringList &prefixes);
// "Bad state: ", then "StateError: ", then "Invalid argument(s): " removed.
QString cleanError(const std::exception &error);
// The error's prefixed text with only its first "Bad state: " removed.
QString withoutBadState(const std::exception &error);
// The Kurdish text translated, other text as it is.
QString shown(const QString &text);

// Whether a manager PIN is stored in any form.
bool managerPinIsSet(DatabaseService &database);
// Whether the text is the main PIN (which may never serve as the manager PIN).
bool isMainPin(DatabaseService &database, const QString &pin);
bool isFourDigits(const QString &text);

// Deal figures over the loaded entries; every amount is a stored base amount.
class DealBook
{
public:
    DealBook(const QList<ManagerDeal> &deals, const QList<ManagerDealEntry> &entries);
    QList<ManagerDealEntry> forDeal(std::optional<qint64> dealId) const;
    double sum(std::optional<qint64> dealId, const QString &type) const;
    double earned(const ManagerDeal &deal) const;
    double received(const ManagerDeal &deal) const;
    double paid(const ManagerDeal &deal) const;
    double due(const ManagerDeal &deal) const;
    // 0 when earned is at most the threshold; else received / earned within 0..1.
    double collectionRate(const ManagerDeal &deal, double threshold = 0) const;

    struct Totals {
        double earned = 0, received = 0, due = 0, paid = 0, rate = 0;
        int active = 0, onHold = 0, closed = 0, all = 0;
    };
    Totals totals() const;

private:
    QList<ManagerDeal> m_deals;
    QList<ManagerDealEntry> m_entries;
};

// ---- Display pieces ----
// A label that shows text already in its language (drawn through the translating Text).
Text *label(const QString &text, double scale = 1.0, bool bold = false, const QColor &color = {},
            bool wrap = true);
// A rounded card tinted with the accent colour.
QFrame *card(const QColor &accent, const QString &name = {}, double tint = 0.06);
// A square icon box tinted with the colour.
QWidget *iconBox(char16_t glyph, const QColor &color, int size);
// A thin progress bar filled to the rate in the colour.
QWidget *progressBar(double rate, const QColor &color, int height = 7);
// Icon box, bold title and grey line under it.
QWidget *sectionCaption(char16_t glyph, const QString &title, const QString &line);
// A figure card: icon and tag word on top, the value and the label below.
QFrame *kpiCard(const QString &label, const QString &value, char16_t glyph, const QColor &color,
                const QString &tag);
// A small figure box: icon, label over value.
QFrame *darkChip(char16_t glyph, const QString &label, const QString &value, const QColor &color,
                 int minimumWidth = 155);
// A figure tile: the icon in a tinted 35 square, the label in grey over the value, bold in the
// colour, on at most two lines.
QFrame *darkMetric(char16_t glyph, const QString &label, const QString &value, const QColor &color);
// A filled or outlined button in the colour.
QPushButton *button(const QString &text, const QColor &color, bool filled, char16_t glyph = 0,
                    const QString &name = {});
QToolButton *iconButton(char16_t glyph, const QColor &color, const QString &toolTip, const QString &name = {});
// Exclusive buttons over the currency codes, named "currency_" + code, labelled with the
// currency's native name; onChoose runs with the code the user pressed.
QWidget *currencyChooser(const AppState &state, const QStringList &codes, const QString &current,
                         const std::function<void(const QString &)> &onChoose);
// Exclusive buttons for (value, label) pairs named prefix + value.
// With glyphs, each button shows its glyph before the label, gold while chosen, grey otherwise.
QWidget *segments(const QList<std::pair<QString, QString>> &options, const QString &current, const QString &prefix,
                  const std::function<void(const QString &)> &onChoose, const QList<char16_t> &glyphs = {});
// A grid whose number of columns follows its own width: columnsFor(width) is asked at every
// resize and the cells are laid out anew, a row at a time, when the answer changes. Cells of a
// row share its width equally; a last row that is not full keeps the columns' widths.
class WidthGrid : public QWidget
{
public:
    WidthGrid(std::function<int(int)> columnsFor, int spacing, QWidget *parent = nullptr);
    void setCells(const QList<QWidget *> &cells);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);
    std::function<int(int)> m_columnsFor;
    QGridLayout *m_grid;
    QList<QWidget *> m_cells;
    int m_columns = 0;
};
// Sets the box beside (in the reading direction) while its holder is at least besideFrom wide,
// one under the other below that, and follows the holder's width from then on; also, when given,
// runs with the choice each time it is made.
void followWidth(QWidget *holder, QBoxLayout *box, int besideFrom, std::function<void(bool beside)> also = {});
// Lays the widgets out in rows of the given number of columns, the last row padded.
void fillGrid(QGridLayout *grid, const QList<QWidget *> &widgets, int columns);
// A frame that reports a click.
class TapCard : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// ---- Dialogs ----
// A modal sheet anchored at the bottom of the window with a title and a scrolling body.
class ManagerSheet : public QDialog
{
    Q_OBJECT
public:
    ManagerSheet(QWidget *anchor, const QString &name, int maxWidth = 760);
    QVBoxLayout *body() const { return m_body; }
    QLineEdit *addField(const QString &name, const QString &label, const QString &text = {},
                        const QString &suffix = {});
    QPlainTextEdit *addNote(const QString &name, const QString &label, const QString &text = {});
    QPushButton *addConfirm(const QString &name, const QString &label, const QColor &color, char16_t glyph = 0);
    void addTitle(char16_t glyph, const QColor &color, const QString &title, const QString &subtitle = {});

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_maxWidth;
    QVBoxLayout *m_body;
};

// Asks for a manager reason of at least 3 characters; the trimmed reason or nothing.
std::optional<QString> reasonDialog(QWidget *context, const AppState &state, const QString &title);
// A yes/no question with a red confirm button; true only when confirmed.
bool confirmDialog(QWidget *context, const AppState &state, const QString &title, const QString &message,
                   const QString &confirmText);
inline constexpr const char *kReasonDialog = "managerReasonDialog";
inline constexpr const char *kConfirmDialog = "managerConfirmDialog";

// Pushes the page as a full page above the widget's page and runs onClosed (guarded by the
// widget) once it has been closed. Without a navigator the page is shown as its own window.
void openFullPage(QWidget *from, const QString &title, QWidget *page, std::function<void()> onClosed);

// Shows a floating message (already in its language) over the widget's window.
void showMessage(QWidget *anchor, const QString &text, bool error);

// Runs one write, then its follow-up steps (reloads). A refused write shows its error text and
// returns false. Once the write has committed it returns true: a warning it returns (a ledger
// rebuild that failed) or a failing follow-up step is shown as "saved, with a warning", never as
// a failure of the write.
enum class Written { no, yes, withWarning };
Written runWrite(QWidget *anchor, const AppState &state, const std::function<QString()> &write,
              const std::function<void()> &followUp,
              const std::function<QString(const std::exception &)> &errorText);
// The error's full text with its kind prefix, the message part translated.
QString fullError(const std::exception &error);

// The PIN gate shared by both centres: emblem, title, line, PIN field, button and hint. When no
// manager PIN exists yet it asks for a new one twice instead and stores it. The texts are read
// for each drawing, so a language change draws the gate in the new language, digits kept.
class PinGate : public QWidget
{
    Q_OBJECT
public:
    struct Texts {
        char16_t glyph;
        QString title;
        QString line;
        QString button;
        QString hint;
    };
    // The panel stands centred, at most maxWidth wide, in a column that scrolls when the window
    // is too short for it.
    PinGate(AppState &state, std::function<Texts()> texts, int maxWidth = 520, QWidget *parent = nullptr);
    QLineEdit *pinField() const { return m_pin; }
    void clear();
    // Rebuilds for the present state of the stored PIN.
    void refresh();
    // While a typed PIN is being checked the field and the button wait.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

Q_SIGNALS:
    // A PIN was typed and confirmed, trimmed.
    void submitted(const QString &pin);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createPin();

    AppState &m_state;
    std::function<Texts()> m_textsFor;
    Texts m_texts;
    QLineEdit *m_pin = nullptr;
    QLineEdit *m_repeat = nullptr;
    QPushButton *m_unlock = nullptr;
    QWidget *m_panel = nullptr;
    QVBoxLayout *m_column = nullptr;
    QScrollArea *m_scroll = nullptr;
    int m_maxWidth = 520;
    bool m_busy = false;
    void fitPanel();
};

} // namespace manager_kit
