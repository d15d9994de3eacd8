/*
 * Makes the labels, fields, cards and buttons that the customer sheets are put together from. The
 * field builders add a caption and the field to the caller's layout and return the field, while
 * card(), handleBar() and iconButton() leave the placing to the caller. Colours and sizes are
 * applied when a widget is made; alignToReadingSide() and setButtonBusy() work on widgets that
 * already exist and may be called repeatedly.
 */
#include "screens/customers/sheet_kit.h"

#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/access/access_kit.h"
#include "widgets/desktop_habits.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"
#include "widgets/text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QBoxLayout>
#include <QPushButton>

namespace sheet_kit {

Text *text(const QString &kurdish, QWidget *parent, double pointSize, bool bold, const QColor &color)
{
    auto *label = new Text(kurdish, parent);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    // The default colour is invalid and leaves the label in its inherited ink. A given colour is
    // passed on with a contrast minimum that depends on the point size.
    if (color.isValid())
        access_kit::setInk(label, color, access_kit::inkMinimum(pointSize));
    return label;
}

Text *pickedLabel(QWidget *parent, const QString &ku, const QString &ar, const QString &fa, const QString &en,
                  const QString &tr)
{
    // The lambda holds its own copies of the five texts, so the caller's strings may go away
    // before the label asks for its text again.
    auto *label = new Text(std::function<QString()>([=] { return ZeltoI18n::pick(ku, ar, fa, en, tr); }), parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit *lineField(QBoxLayout *layout, QWidget *parent, const char *objectName, const QString &kurdishLabel,
                     const QString &value, const QString &hint)
{
    layout->addWidget(text(kurdishLabel, parent, 9, true, kGrey));
    auto *field = new QLineEdit(value, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    if (!hint.isEmpty())
        field->setPlaceholderText(hint);
    layout->addWidget(field);
    return field;
}

QPlainTextEdit *multiLineField(QBoxLayout *layout, QWidget *parent, const char *objectName,
                               const QString &kurdishLabel, const QString &value, int lines)
{
    layout->addWidget(text(kurdishLabel, parent, 9, true, kGrey));
    auto *field = new QPlainTextEdit(value, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    // Without this, Tab would type a tab character and keyboard users could not leave the field
    // with it.
    field->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(field->font()).lineSpacing();
    // The extra 18 pixels leave room around the text: 3 lines at a spacing of 16 give 66. The
    // height is measured once, with the font the field has now.
    field->setFixedHeight(lineHeight * lines + 18);
    layout->addWidget(field);
    return field;
}

Text *note(QBoxLayout *layout, QWidget *parent, const QString &kurdish)
{
    Text *label = text(kurdish, parent, 8, false, kGrey);
    layout->addWidget(label);
    return label;
}

QWidget *handleBar(QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("sheetHandle"));
    bar->setFixedSize(46, 5);
    bar->setStyleSheet(QStringLiteral("QFrame#sheetHandle { background: #C5CBD3; border-radius: 2px; }"));
    return bar;
}

QFrame *card(QWidget *parent, const char *objectName, const QColor &border, bool dark, int radius)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(objectName));
    // White is used only when the theme is light and the caller did not ask for a dark card. The
    // choice is made once, when the card is created.
    const QColor fill = dark || !isLightTheme ? ZeltoColors::darkSurface : QColor(Qt::white);
    access_kit::setGround(frame, fill);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid rgba(%3,%4,%5,110); border-radius: %6px; }")
                             .arg(frame->objectName(), fill.name(QColor::HexRgb).toUpper())
                             .arg(border.red())
                             .arg(border.green())
                             .arg(border.blue())
                             .arg(radius));
    return frame;
}

QPushButton *iconButton(const QString &kurdish, char16_t glyph, QWidget *parent, bool filled)
{
    auto *button = new TextButton(kurdish, parent);
    button->setMinimumHeight(42);
    if (filled) {
        // Dark ink on gold: white text on the gold fill reads at barely 2:1.
        button->setStyleSheet(QStringLiteral("QPushButton { background: #D8A33E; color: #071019; border-radius: 12px;"
                                             " padding: 6px 14px; font-weight: bold; }"
                                             " QPushButton:disabled { background: #C9B58B; }"));
        // The filled button is the sheet's main action: Enter confirms it.
        DesktopHabits::markMainAction(button);
    }
    // The icon takes the ink of the fill the button ends up with, its own or the application's.
    icons::setButtonIcon(button, glyph, kGold, 18);
    return button;
}

void alignToReadingSide(QWidget *root)
{
    const Qt::Alignment side = root->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    static const char *aligned = "alignedToReadingSide";
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const Qt::Alignment current = label->alignment();
        // A label aligned here before follows a later change of direction; so does one the access
        // kit made to stand where its own direction starts.
        const QVariant follows = label->property(pageAlignment::wantedProperty);
        // A recorded wish takes precedence over the current alignment, which may already be the
        // outcome of an earlier adjustment.
        const Qt::Alignment wanted = follows.isValid() ? Qt::Alignment(follows.toInt()) : current;
        // Plain left without the absolute flag is what a label has by default, so it counts as
        // leading. Centred, right-aligned and absolutely aligned labels stay as they are unless an
        // earlier run marked them.
        const bool leading = label->property(aligned).toBool()
            || ((wanted & Qt::AlignHorizontal_Mask) == Qt::AlignLeft && !(wanted & Qt::AlignAbsolute));
        if (!leading)
            continue;
        // Qt would swap left and right on a right-to-left widget, and the side is already chosen
        // here, hence the absolute flag. The vertical part is kept.
        label->setAlignment(Qt::AlignAbsolute | side | (current & Qt::AlignVertical_Mask));
        // The alignment just set is absolute and would fail the test above next time; the mark
        // lets a later call move the label again.
        label->setProperty(aligned, true);
    }
}

void setButtonBusy(QPushButton *button, bool busy, char16_t glyph)
{
    button->setEnabled(!busy);
    button->setProperty("busy", busy);
    // A progress glyph (hourglass) stands for the small progress circle.
    icons::setButtonIcon(button, busy ? char16_t(0xe88b) : glyph, kGold, 18);
}

} // namespace sheet_kit
