#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QMargins>
#include <QPlainTextEdit>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QColor;
class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Small form and layout elements shared by the centres.
namespace form_ui {

// The text kept left to right inside a right-to-left line (amounts, numbers, codes).
QString isolated(const QString &text);

// A value of a read row as a real: nothing, a non-number or a non-finite number counts as 0.
double number(const QVariant &value);
double number(const QVariantMap &row, const char *column);
// A row's column as a whole number, the fraction dropped (nothing counts as 0).
qint64 wholeNumber(const QVariantMap &row, const char *column = "id");
// A real with two decimals ("12.50").
QString twoDecimals(double value);

// A decimal number typed with a point (thousands commas allowed, core::typedNumber); the fallback
// when the text does not read as one.
double parseNumber(const QString &text, double fallback);

// A labelled line edit (the label is Kurdish and translated).
QLineEdit *lineField(QWidget *parent, const char *objectName, const QString &labelKurdish,
                     const QString &initial = {});
// Lets only a plain decimal number be typed into the field (digits, thousands commas and one
// point, with a leading minus when `allowNegative`): letters and other signs are refused as typed.
void acceptNumbersOnly(QLineEdit *field, bool allowNegative = false);
// A labelled line edit that takes only a number (acceptNumbersOnly).
QLineEdit *numberField(QWidget *parent, const char *objectName, const QString &labelKurdish,
                       const QString &initial = {}, bool allowNegative = false);
QPlainTextEdit *textField(QWidget *parent, const char *objectName, const QString &labelKurdish, int lines,
                          const QString &initial = {});
QComboBox *choice(QWidget *parent, const char *objectName, const QString &labelKurdish);
// The field with its label above it, for a form column.
QWidget *labelled(QWidget *field);

// An ISO-8601 date typed as yyyy-MM-dd; none for a blank text; an invalid date for anything else.
std::optional<QDate> typedDate(const QString &text);

// A 40-pixel square filled with the colour, the icon on it in the ink for the accent.
QLabel *iconTile(char16_t icon, const QColor &fill, QWidget *parent = nullptr);
// A frame outlined in a tint of the colour, its row starting with the icon in that colour.
struct OutlinedRow
{
    QFrame *frame = nullptr;
    QHBoxLayout *row = nullptr;
};
OutlinedRow outlinedRow(const QString &objectName, const QColor &color, int radius, char16_t icon, const QColor &iconColor,
                        int iconSize, const QMargins &margins);

// A vertical scroll area over the widgets (null ones skipped), a stretch below them and no
// horizontal scrolling.
QWidget *scrollColumn(const QList<QWidget *> &children, const QMargins &margins, int spacing);

// A page's busy state: an endless progress bar centred between two stretches of the column.
QProgressBar *addBusyBar(QVBoxLayout *column, QWidget *parent, const char *objectName);

// A page whose first read failed: the icon, the message and the retry button centred in a box
// that takes the rest of the column. Returns the message label.
QLabel *addLoadFailure(QVBoxLayout *column, QWidget *parent, const char *boxName, QLabel *icon,
                       const QString &message, QPushButton *retry);

// The frame of a form sheet: the heading, the content (inside a scroll area when `scrolls`) and a
// row with the two buttons, named "formCancel" and "formConfirm". The confirming button is the
// default one, so Enter confirms; Cancel rejects. With `acceptOnConfirm` the confirming button
// accepts the dialog; without it the caller connects its own checks first.
struct FormSheet
{
    QScrollArea *scroll = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
};
FormSheet layOutFormSheet(QDialog &dialog, QWidget *heading, QWidget *content, QPushButton *cancel,
                          QPushButton *confirm, bool scrolls = true, bool acceptOnConfirm = true);

// Runs the dialog until its save is known: the confirming button runs `save` with the dialog still
// open; a save that fails (false) keeps it open with what was typed, one that succeeds accepts it.
// Returns whether a save succeeded.
bool execUntilSaved(QDialog &dialog, QPushButton *confirm, const std::function<bool()> &save);

// A row of widgets that wraps onto further rows when the width runs out.
class FlowRow : public QWidget
{
    Q_OBJECT

public:
    explicit FlowRow(QWidget *parent = nullptr);
    void add(QWidget *widget);
};

} // namespace form_ui
