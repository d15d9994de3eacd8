/*
 * Builds the pieces that forms and pages are put together from, and reads numbers and dates out of
 * rows and typed text. The field builders keep the untranslated label in the "fieldLabel"
 * property, which labelled() reads back to write a caption above the field. A form dialog is laid
 * out by layOutFormSheet(); when its save can fail it is then run by execUntilSaved(), which needs
 * acceptOnConfirm to have been false. Several builders return widgets without a parent, which
 * belong to the caller until they are put into a layout or given one.
 */
#include "screens/common/form_ui.h"

#include "core/i18n/zelto_i18n.h"
#include "core/number_checks.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/sheet_frame.h"
#include "widgets/text.h"

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace form_ui {

namespace {

// A minimal flow layout: items left to right (or right to left), wrapping at the width.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(6);
    }
    ~FlowLayout() override
    {
        // takeAt(0) gives null once the list is empty, which ends the loop. QLayout leaves its
        // items to the subclass to delete; the widgets themselves belong to the parent widget.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, and Qt walks a layout by counting up until it
    // gets that null.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures at the given width without moving an item, so Qt may ask as often as it likes.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, false);
    }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override
    {
        // The widest and the tallest single item, not their sum, since items can wrap: 80x24 and
        // 120x20 give 120x24. The height really needed comes from heightForWidth().
        QSize size;
        for (QLayoutItem *item : m_items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    // Places the items, or only measures them, and returns the height used. With a width of 200, a
    // spacing of 6 and three items of 90x20, the first two start at 0 and 96; the third would end
    // at 282, so it wraps to y 26 and the height is 46. Without items it is 0.
    int arrange(const QRect &rect, bool measureOnly) const
    {
        const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
        int x = 0;
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem *item : m_items) {
            const QSize hint = item->sizeHint();
            // An item wider than the whole row stays on the line it starts: without the x > 0 test
            // it would wrap from an empty line and leave a gap above.
            if (x > 0 && x + hint.width() > rect.width()) {
                x = 0;
                y += lineHeight + spacing();
                lineHeight = 0;
            }
            if (!measureOnly) {
                // QRect::right() is the last pixel inside, hence the + 1: in a 200-pixel row
                // starting at 0, a first item of 90 gets left 199 - 0 - 90 + 1 = 110 and ends at
                // pixel 199.
                const int left = rtl ? rect.right() - x - hint.width() + 1 : rect.x() + x;
                item->setGeometry(QRect(QPoint(left, y), hint));
            }
            x += hint.width() + spacing();
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

QString isolated(const QString &text)
{
    // U+2068 opens an isolate whose direction follows its first strong letter, or left to right
    // when it has none, as with bare digits; U+2069 closes it. The marks stay in the string, so
    // the result is for showing, not for comparing or parsing.
    return QChar(0x2068) + text + QChar(0x2069);
}

double number(const QVariant &value)
{
    // Stays false for a null value, so null, unreadable text and NaN or infinity all end at the
    // same 0.
    bool ok = false;
    const double read = value.isNull() ? 0.0 : value.toDouble(&ok);
    return ok && std::isfinite(read) ? read : 0.0;
}

double number(const QVariantMap &row, const char *column)
{
    return number(row.value(QLatin1String(column)));
}

qint64 wholeNumber(const QVariantMap &row, const char *column)
{
    // Truncates towards zero: 12.9 gives 12 and -12.9 gives -12. The value passes through a
    // double, which holds whole numbers exactly up to 2^53.
    return qint64(std::trunc(number(row, column)));
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

QLabel *iconTile(char16_t icon, const QColor &fill, QWidget *parent)
{
    QLabel *tile = icons::label(icon, ZeltoColors::inkOnAccent, 22, parent);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(fill.name()));
    return tile;
}

OutlinedRow outlinedRow(const QString &objectName, const QColor &color, int radius, char16_t icon, const QColor &iconColor,
                        int iconSize, const QMargins &margins)
{
    OutlinedRow made;
    made.frame = new QFrame;
    made.frame->setObjectName(objectName);
    // The selector names the frame because QLabel is a QFrame too: a bare QFrame rule would draw
    // the border around the icon and the labels inside as well.
    made.frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: %3px; }")
                                  .arg(objectName, tinted(color, 0.5).name(QColor::HexArgb))
                                  .arg(radius));
    made.row = new QHBoxLayout(made.frame);
    made.row->setContentsMargins(margins);
    made.row->addWidget(icons::label(icon, iconColor, iconSize, made.frame));
    return made;
}

double parseNumber(const QString &text, double fallback)
{
    return core::typedNumberOr(text, fallback);
}

void acceptNumbersOnly(QLineEdit *field, bool allowNegative)
{
    // Both patterns also match an empty text and a lone point, so a field that passes may still
    // hold no number; parseNumber() needs its fallback for that.
    static const QRegularExpression unsignedNumber(QStringLiteral("[0-9,]*\\.?[0-9]*"));
    static const QRegularExpression signedNumber(QStringLiteral("-?[0-9,]*\\.?[0-9]*"));
    field->setValidator(new QRegularExpressionValidator(allowNegative ? signedNumber : unsignedNumber, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QLineEdit *numberField(QWidget *parent, const char *objectName, const QString &labelKurdish, const QString &initial,
                       bool allowNegative)
{
    QLineEdit *field = lineField(parent, objectName, labelKurdish, initial);
    acceptNumbersOnly(field, allowNegative);
    return field;
}

QLineEdit *lineField(QWidget *parent, const char *objectName, const QString &labelKurdish, const QString &initial)
{
    auto *field = new QLineEdit(initial, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setPlaceholderText(ZeltoI18n::translate(labelKurdish));
    field->setProperty("fieldLabel", labelKurdish);
    return field;
}

QPlainTextEdit *textField(QWidget *parent, const char *objectName, const QString &labelKurdish, int lines,
                          const QString &initial)
{
    auto *field = new QPlainTextEdit(initial, parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setPlaceholderText(ZeltoI18n::translate(labelKurdish));
    field->setProperty("fieldLabel", labelKurdish);
    // The height is fixed from the font at creation: with a line spacing of 18, four lines give 18
    // * 4 + 16 = 88 pixels.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 16);
    return field;
}

QComboBox *choice(QWidget *parent, const char *objectName, const QString &labelKurdish)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setProperty("fieldLabel", labelKurdish);
    return box;
}

QWidget *labelled(QWidget *field)
{
    // The box takes over the field's present parent, so this has to be read before the field is
    // moved into the box. The caller then lays out the box, not the field.
    auto *box = new QWidget(field->parentWidget());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new Text(field->property("fieldLabel").toString(), box));
    field->setParent(box);
    column->addWidget(field);
    return box;
}

std::optional<QDate> typedDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Text that is no date, such as "2024-02-30", gives a filled optional holding an invalid
    // QDate. Callers have to test both the optional and isValid().
    return QDate::fromString(trimmed, Qt::ISODate);
}

bool execUntilSaved(QDialog &dialog, QPushButton *confirm, const std::function<bool()> &save)
{
    bool saved = false;
    // The lambda refers to locals of this function; exec() below blocks until the dialog closes,
    // so they exist while it runs. After a failed save the next click simply runs `save` again.
    QObject::connect(confirm, &QPushButton::clicked, &dialog, [&dialog, &save, &saved] {
        if (save()) {
            saved = true;
            dialog.accept();
        }
    });
    dialog.exec();
    return saved;
}

FlowRow::FlowRow(QWidget *parent)
    : QWidget(parent)
{
    // Giving the parent installs the layout on this widget, which then owns it; add() finds it
    // again through layout().
    new FlowLayout(this);
}

void FlowRow::add(QWidget *widget)
{
    widget->setParent(this);
    layout()->addWidget(widget);
}

QWidget *scrollColumn(const QList<QWidget *> &children, const QMargins &margins, int spacing)
{
    auto *scroll = new QScrollArea;
    // Makes the content follow the viewport's width. Without it the content would keep its own
    // width and, with the horizontal bar off, be cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    for (QWidget *child : children) {
        if (child)
            column->addWidget(child);
    }
    column->addStretch();
    scroll->setWidget(content);
    return scroll;
}

QProgressBar *addBusyBar(QVBoxLayout *column, QWidget *parent, const char *objectName)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(objectName));
    // An empty range puts QProgressBar into its endless, busy form.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    column->addStretch();
    column->addWidget(bar);
    column->addStretch();
    return bar;
}

QLabel *addLoadFailure(QVBoxLayout *column, QWidget *parent, const char *boxName, QLabel *icon,
                       const QString &message, QPushButton *retry)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(boxName));
    auto *inner = new QVBoxLayout(box);
    inner->setAlignment(Qt::AlignCenter);
    inner->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = new QLabel(message, box);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
    retry->setParent(box);
    inner->addWidget(retry, 0, Qt::AlignHCenter);
    column->addWidget(box, 1);
    return text;
}

FormSheet layOutFormSheet(QDialog &dialog, QWidget *heading, QWidget *content, QPushButton *cancel,
                          QPushButton *confirm, bool scrolls, bool acceptOnConfirm)
{
    // `scroll` stays null when the sheet is laid out without scrolling, so callers have to check
    // it before use.
    FormSheet sheet{nullptr, cancel, confirm};
    sheet_frame::frame(&dialog);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(heading);
    if (scrolls) {
        sheet.scroll = new QScrollArea(&dialog);
        sheet.scroll->setWidgetResizable(true);
        sheet.scroll->setFrameShape(QFrame::NoFrame);
        sheet.scroll->setWidget(content);
        // The stretch gives spare height to the scroll area, and the button row below stays in
        // view while the content scrolls.
        column->addWidget(sheet.scroll, 1);
    } else {
        column->addWidget(content);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel->setParent(&dialog);
    confirm->setParent(&dialog);
    cancel->setObjectName(QStringLiteral("formCancel"));
    confirm->setObjectName(QStringLiteral("formConfirm"));
    confirm->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (acceptOnConfirm)
        QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    return sheet;
}

} // namespace form_ui
