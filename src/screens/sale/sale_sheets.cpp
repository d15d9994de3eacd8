/*
 * Builds and runs the modal sheets used during a sale, from choosing a unit to showing the
 * receipt, and makes the photo widget for a product. A sheet function builds its widgets, blocks
 * in exec() and returns once the sheet has closed; those that give an answer return an optional
 * that stays empty when the sheet is dismissed. Their handlers write the answer into a local
 * variable captured by reference, which holds because the function is still waiting in exec().
 * Most sheets are a BottomSheet from makeSheet, owned by a unique_ptr, while the receipt and the
 * photo preview use an Overlay on the stack. Serial entry, warranty lookup and the new product go
 * to the database through AppState; the other sheets hand their answer back and store nothing.
 */
#include "screens/sale/sale_sheets.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "platform/barcode_scanner.h"
#include "screens/access/access_kit.h"
#include "services/database/database_service.h"
#include "services/images/safe_image_upload_service.h"
#include "services/pdf/pdf_service.h"
#include "widgets/busy_ring.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/sheet_geometry.h"
#include "widgets/text.h"
#include "widgets/web_photo.h"
#include "screens/common/disabled_look.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace access_kit;

namespace sale_sheets {

namespace {

// 1100 × 1024 bytes. The limit goes both to the photo widget in productPhoto and to the decoder in
// previewProduct, so the small photo and the large one are held to the same size.
constexpr qint64 kPhotoByteLimit = 1126400;

// A bottom sheet with a grab handle; its content goes into the returned layout.
struct Sheet
{
    BottomSheet *dialog;
    QVBoxLayout *layout;
};

// The caller owns the returned dialog and must delete it: every user puts it straight into a
// unique_ptr. The layout belongs to the dialog and already holds the grab handle, so whatever the
// caller adds stands below it.
Sheet makeSheet(QWidget *anchor, const char *name, int maxWidth = 640)
{
    auto *dialog = new BottomSheet(anchor, maxWidth);
    dialog->setObjectName(QString::fromLatin1(name));
    // Closing must only hide the dialog. If Qt deleted it on close, the caller's unique_ptr would
    // delete it a second time, and handlers still running after accept() would touch freed
    // widgets.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; border-top-left-radius: 22px; border-top-right-radius: 22px; }")
                              .arg(isLightTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141D")));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(18, 10, 18, 18);
    auto *handle = new QFrame(dialog);
    handle->setFixedSize(44, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(124,135,153,140); border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    return {dialog, layout};
}

// Returns the style sheet for one of two looks. Filled takes the colour as its background under
// near-black text, so it needs a light accent such as gold; outlined uses the colour for text and
// border.
QString buttonStyle(const QColor &color, bool filled)
{
    return filled ? QStringLiteral("QPushButton { background: %1; color: #111; border-radius: 12px; padding: 10px 14px; font-weight: bold; }"
                                   " QPushButton:disabled { background: rgba(124,135,153,90); color: #555; }")
                        .arg(color.name())
                  // Outlined: no fill of its own (the application sheet fills plain buttons), the text in
                  // the hue deepened until it reads on the sheet.
                  : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 12px;"
                                   " padding: 10px 14px; font-weight: bold; }")
                            .arg(ZeltoContrast::readable(color).name())
                        + disabled_look::outlineRule();
}

// A small grey label over a bold value; the value label is returned for updates.
QLabel *infoCell(QHBoxLayout *row, QWidget *parent, const QString &title, const QString &value, const char *name)
{
    // The cell is given its parent explicitly because the row it goes into is not yet part of the
    // sheet's layout. The object name is put on the value label, not on the cell.
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(4, 0, 4, 0);
    auto *caption = label(title, box, 8, false, kGrey, false);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    auto *shown = label(value, box, 10, true, {}, false);
    shown->setObjectName(QString::fromLatin1(name));
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    // The rule is added before a cell, and just when the row already holds something, so three
    // cells get two rules and none stands at either edge.
    if (row->count() > 0) {
        auto *rule = new QFrame(parent);
        rule->setFrameShape(QFrame::VLine);
        rule->setStyleSheet(QStringLiteral("color: rgba(124,135,153,80);"));
        row->addWidget(rule);
    }
    // The stretch of 1 gives the cells equal shares of the width, while the rules between them
    // keep their own.
    row->addWidget(box, 1);
    return shown;
}

// The returned row has no parent layout yet; the caller has to add it to one. Its labels already
// belong to the given parent, and an empty subtitle takes up no line.
QHBoxLayout *titleRow(QWidget *parent, char16_t icon, const QString &title, const QString &subtitle, QWidget *trailing = nullptr)
{
    auto *row = new QHBoxLayout;
    row->addWidget(icons::label(icon, kGold, 24, parent));
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(title, parent, 12, true));
    if (!subtitle.isEmpty())
        texts->addWidget(label(subtitle, parent, 8.5, false, kGrey, false));
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    return row;
}

// The whole photo fitted in its box; the wheel zooms it up to four times.
class ZoomableImage : public QScrollArea
{
public:
    // The scroll area keeps the unscaled image and shows a scaled copy in a label. setWidget()
    // passes the label to the scroll area, which deletes it, so the label is created without a
    // parent.
    ZoomableImage(const QImage &image, int minimumHeight, QWidget *parent) : QScrollArea(parent), m_image(image)
    {
        setObjectName(QStringLiteral("previewPhoto"));
        setMinimumHeight(minimumHeight);
        setFrameShape(QFrame::NoFrame);
        setAlignment(Qt::AlignCenter);
        m_label = new QLabel;
        setWidget(m_label);
        show(1);
    }
    double zoom() const { return m_zoom; }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // The two factors are reciprocal, so a notch in undoes a notch out as long as no bound was
        // hit. From 1 the steps go 1.25, 1.5625 and on to about 3.81 after six notches; the
        // seventh would be 4.77 and is held at 4. The lower bound of 1 is the fitted size.
        const double step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        show(std::clamp(m_zoom * step, 1.0, 4.0));
        // Accepting the event keeps the wheel from reaching the widgets behind and, as the base
        // class is not called, from scrolling the photo.
        event->accept();
    }
    // The fit depends on the viewport, so a new size needs a new pixmap at the current zoom. The
    // base class goes first to bring its scrolling up to date with the new size.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        show(m_zoom);
    }

private:
    // This overload hides QWidget::show() within the class: here show(x) sets the zoom and
    // redraws, and does not make the widget visible.
    void show(double zoom)
    {
        m_zoom = zoom;
        // Before there is a usable viewport the box falls back to 400 by the minimum height, since
        // scaling into an empty size would give a null image.
        const QSize box = viewport()->size().isEmpty() ? QSize(400, minimumHeight()) : viewport()->size();
        // Scaling starts from m_image each time and not from the last pixmap, so repeated zooming
        // does not add up blur. In a 400 × 300 box an 800 × 400 photo becomes 400 × 200 at zoom 1
        // and 800 × 400 at zoom 2.
        const QPixmap fitted = QPixmap::fromImage(m_image.scaled(box * zoom, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_label->setPixmap(fitted);
        // The scroll area does not resize its widget here, so the label has to be given the
        // pixmap's size; scrolling becomes possible once that is larger than the viewport.
        m_label->resize(fitted.size());
    }

    QImage m_image;
    QLabel *m_label = nullptr;
    double m_zoom = 1;
};


// A sheet over its window: the window as it stood, darkened, behind one panel. The panel stands
// at the bottom (a click on the dim outside it or a drag down closes it) or in the middle (over
// a barrier that takes the clicks).
class Overlay : public QDialog
{
public:
    enum class Place { bottom, middle };

    // The overlay is tied to the anchor's top-level window, not to the anchor itself, because that
    // whole window is what it covers. The anchor may be null; then there is no window to follow or
    // to copy as a backdrop.
    Overlay(QWidget *anchor, const char *name, Place place, double dimming)
        : QDialog(anchor ? anchor->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog)
        , m_window(anchor ? anchor->window() : nullptr)
        , m_place(place)
        , m_dimming(dimming)
        , m_panel(new QFrame(this))
    {
        setObjectName(QString::fromLatin1(name));
        setModal(true);
        // The overlays here live on the stack, so Qt must not delete them when they close.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        m_panel->setObjectName(QStringLiteral("overlayPanel"));
        const QString corners = place == Place::bottom
            ? QStringLiteral("border-top-left-radius: 22px; border-top-right-radius: 22px;")
            : QStringLiteral("border-radius: 18px;");
        // The rule is bound to the panel's object name so that background and corners stay on the
        // panel and do not spread to the frames and labels inside it.
        m_panel->setStyleSheet(QStringLiteral("#overlayPanel { background: %1; %2 }")
                                   .arg(isLightTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141D"), corners));
        // Watching the window lets the overlay follow it when it moves or changes size. Qt drops
        // the filter by itself when the overlay is destroyed.
        if (m_window)
            m_window->installEventFilter(this);
    }

    QFrame *panel() const { return m_panel; }
    // The panel's size for the area the sheet covers.
    std::function<QSize(const QSize &area)> panelSize;

protected:
    // The geometry is worked out at show time, when the caller has filled the panel and set
    // panelSize; in the constructor the panel is still empty.
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        place();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_backdrop.isNull())
            painter.drawPixmap(0, 0, m_backdrop);
        // Black is laid over the copied window with the dimming as its opacity: 0.35 lets 65 % of
        // the window's brightness through, 0.72 lets 28 % through.
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(m_dimming)));
    }
    // Looks at the window's events without consuming them. The visibility test keeps place() from
    // running between construction and showing, when the panel is not complete.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
            place();
        return QDialog::eventFilter(watched, event);
    }
    // Remembers where the press began, for mouseReleaseEvent to judge. A child that accepts the
    // press, such as a button, keeps it from getting here, so a drag begun on a button does not
    // close the sheet.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->position().toPoint();
        m_pressedOnPanel = m_panel->geometry().contains(m_pressed);
        QDialog::mousePressEvent(event);
    }
    // Closing is decided on release, with the start of the gesture taken into account. A click on
    // the dim must both begin and end outside the panel, so pressing outside and letting go on the
    // panel leaves the sheet open.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QDialog::mouseReleaseEvent(event);
        if (m_place != Place::bottom)
            return;
        const QPoint at = event->position().toPoint();
        // A drag counts when it began on the panel and ended at least 60 pixels lower: from y 300
        // the release at 360 closes, 359 does not. Sideways movement is ignored.
        const bool draggedDown = m_pressedOnPanel && at.y() - m_pressed.y() >= kDragToClose;
        if (draggedDown || (!m_pressedOnPanel && !m_panel->geometry().contains(at)))
            reject();
    }

private:
    static constexpr int kDragToClose = 60;

    // Copies the window, covers the area with the overlay and sets the panel inside it. It runs
    // when the overlay is shown and again whenever the window moves or is resized.
    void place()
    {
        if (!m_window)
            return;
        // The area is in screen coordinates, as setGeometry() needs for a top-level dialog. The
        // grab below wants window coordinates, hence the shift by the window's origin: with the
        // window at (200, 100) an area starting there becomes a rectangle at (0, 0).
        const QRect area = sheet_geometry::overlayArea(m_window);
        // The window under the sheet is painted by the sheet itself: a translucent window would
        // leave the blending to the window system, which a desktop without a compositor shows black.
        m_backdrop = m_window->grab(area.translated(-m_window->mapToGlobal(QPoint(0, 0))));
        setGeometry(area);
        // Without a panelSize function the panel takes its size hint. In both cases it is cut to
        // the area, so the offsets below cannot become negative.
        const QSize size = (panelSize ? panelSize(area.size()) : m_panel->sizeHint()).boundedTo(area.size());
        const int left = (area.width() - size.width()) / 2;
        // In an area of 1000 × 800 a panel of 640 × 500 gets left 180; its top is 300 at the
        // bottom place and 150 in the middle.
        const int top = m_place == Place::bottom ? area.height() - size.height() : (area.height() - size.height()) / 2;
        m_panel->setGeometry(left, top, size.width(), size.height());
    }

    QWidget *m_window;
    Place m_place;
    double m_dimming;
    // A child of the overlay, created in the initialiser list and deleted along with it. Its
    // geometry is set by place() and not by a layout.
    QFrame *m_panel;
    QPixmap m_backdrop;
    QPoint m_pressed;
    // Tells mouseReleaseEvent whether the gesture began on the panel; it is set anew at each press
    // that reaches the overlay.
    bool m_pressedOnPanel = false;
};

} // namespace

// Chooses a widget by the form of the path: a web address gets a WebPhoto, an embedded data URI a
// SafeDataUriImage, and anything else the icon square. Whichever it is comes back with a fixed
// size of size × size, so a grid of products keeps its shape with or without photos.
QWidget *productPhoto(const QString &imagePath, const QColor &accent, bool cover, int size, int iconSize, QWidget *parent)
{
    const auto fallback = [&](QWidget *owner) {
        auto *icon = icons::label(icons::glyph::inventory, accent, iconSize, owner);
        icon->setObjectName(QStringLiteral("photoFallback"));
        icon->setFixedSize(size, size);
        // Appended to the icon label's own style, which would be lost if the new rule simply
        // replaced it.
        icon->setStyleSheet(icon->styleSheet() + QStringLiteral(" background: rgba(%1,%2,%3,31); border-radius: 10px;")
                                                    .arg(accent.red())
                                                    .arg(accent.green())
                                                    .arg(accent.blue()));
        return icon;
    };
    if (WebPhoto::isWebAddress(imagePath)) {
        auto *photo = new WebPhoto(imagePath, cover ? WebPhoto::Fit::cover : WebPhoto::Fit::contain, fallback(nullptr), parent);
        photo->setObjectName(QStringLiteral("productPhoto"));
        photo->setFixedSize(size, size);
        return photo;
    }
    // The comparison is case-sensitive and wants an image type, so a data URI of another kind gets
    // the icon as well.
    if (!imagePath.startsWith(QLatin1String("data:image/")))
        return fallback(parent);
    auto *image = new SafeDataUriImage(imagePath, cover ? SafeDataUriImage::Fit::cover : SafeDataUriImage::Fit::contain, 220, 220,
                                       kPhotoByteLimit, fallback(nullptr), parent);
    image->setObjectName(QStringLiteral("productPhoto"));
    image->setFixedSize(size, size);
    return image;
}

// Offers the base unit and the package, and returns the choice that was clicked. The stock decides
// which of the two can be clicked; if neither can, the sheet can still be dismissed and gives
// nothing.
std::optional<SaleScreenState::UnitChoice> chooseUnit(QWidget *anchor, const Product &product, const SaleScreenState &form)
{
    Sheet sheet = makeSheet(anchor, "unitSheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    std::optional<SaleScreenState::UnitChoice> result;
    auto *name = label(product.name, sheet.dialog, 12, true);
    name->setAlignment(Qt::AlignCenter);
    sheet.layout->addWidget(name);
    auto *caption = label(tr_(QStringLiteral("یەکەی فرۆشتن هەڵبژێرە")), sheet.dialog, 9, false, kGrey);
    caption->setAlignment(Qt::AlignCenter);
    sheet.layout->addWidget(caption);
    const QString unit = tr_(product.unitLabel);
    const QString package = tr_(product.packageUnitLabel);
    // Each row's texts, price, stock test and choice are kept together, so both buttons come from
    // one loop. With a sale price of 500 and a factor of 12 the package row shows the price of
    // 6000. At a stock of 11 just the base unit can be chosen, and at 12 both can.
    const struct
    {
        const char *name;
        char16_t icon;
        QString title;
        QString subtitle;
        double price;
        bool enabled;
        SaleScreenState::UnitChoice choice;
    } options[] = {
        {"unitOption_base", 0xe41c, unit, tr_(QStringLiteral("یەکەی بنەڕەتی")) + QStringLiteral(" • 1 ") + unit, product.salePrice,
         product.stock >= 1, SaleScreenState::baseUnitOf(product)},
        {"unitOption_package", icons::glyph::inventory, package,
         QStringLiteral("1 ") + package + QStringLiteral(" = ") + format::money(product.packageFactor) + QLatin1Char(' ') + unit,
         product.salePrice * product.packageFactor, product.packageFactor <= product.stock + SaleScreenState::kStockTolerance,
         SaleScreenState::packageUnitOf(product)},
    };
    for (const auto &option : options) {
        auto *button = new QPushButton(sheet.dialog);
        button->setObjectName(QString::fromLatin1(option.name));
        button->setEnabled(option.enabled);
        button->setMinimumHeight(62);
        // An outlined row on the sheet's own surface: its texts are coloured for that surface.
        button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid rgba(216,163,62,110); border-radius: 14px; }"
                                             " QPushButton:disabled { border-color: rgba(124,135,153,60); }"));
        auto *row = new QHBoxLayout(button);
        auto *icon = icons::label(option.icon, option.enabled ? kOrange : kGrey, 22, button);
        icon->setFixedSize(38, 38);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        // The labels get their colours by hand, since they lie on the button as separate widgets
        // and the button's style sheet for the disabled state changes just its border.
        texts->addWidget(label(option.title, button, 10, true, option.enabled ? QColor() : kGrey, false));
        texts->addWidget(label(option.subtitle, button, 8, false, kGrey, false));
        row->addLayout(texts, 1);
        row->addWidget(latinLabel(form.moneyText(option.price), button, 9, true, option.enabled ? kOrange : kGrey));
        // The labels cover most of the button. Making them transparent to the mouse lets clicks
        // and hovering reach the button itself wherever the pointer is on the row.
        for (QWidget *child : button->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        const SaleScreenState::UnitChoice choice = option.choice;
        // The choice is copied into the handler, while the result is written by reference and read
        // after exec() returns.
        QObject::connect(button, &QPushButton::clicked, sheet.dialog, [&result, choice, dialog = sheet.dialog] {
            result = choice;
            dialog->accept();
        });
        sheet.layout->addWidget(button);
    }
    sheet.dialog->exec();
    return result;
}

// Returns the new quantity for the line, counted in the line's own unit as line.qty is. The line
// itself is not changed; that is left to the caller.
std::optional<double> editQuantity(QWidget *anchor, const SaleItem &line)
{
    Sheet sheet = makeSheet(anchor, "quantitySheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    std::optional<double> result;
    const bool warranty = line.product.warrantyEnabled;
    const QString unit = tr_(line.effectiveUnitLabel());
    // The stock is counted in base units, so it is divided by the unit's factor to compare with
    // the quantity: 30 pieces at 12 to the package make 2.5 packages. A factor of zero or less
    // would spoil the division, and the plain stock is shown instead.
    const double available = line.unitFactor > 0 ? line.product.stock / line.unitFactor : line.product.stock;
    sheet.layout->addLayout(titleRow(sheet.dialog, 0xe400, tr_(QStringLiteral("دیاریکردنی ژمارەی کاڵا")), line.product.name,
                                     pill(unit, kGold, sheet.dialog, false)));
    auto *cells = new QHBoxLayout;
    infoCell(cells, sheet.dialog, tr_(QStringLiteral("ژمارەی ئێستا")), format::money(line.qty), "currentQty");
    infoCell(cells, sheet.dialog, tr_(QStringLiteral("بەردەست")), format::money(available), "availableQty");
    QLabel *next = infoCell(cells, sheet.dialog, tr_(QStringLiteral("ژمارەی نوێ")), QStringLiteral("—"), "newQty");
    sheet.layout->addLayout(cells);
    sheet.layout->addWidget(label(tr_(QStringLiteral("ژمارە / Quantity")),
                                  sheet.dialog, 9, true, kGrey));
    auto *field = new QLineEdit(sheet.dialog);
    field->setObjectName(QStringLiteral("quantityField"));
    // A product under warranty is sold in whole pieces, so its quantity starts out rounded to an
    // integer and the input hint asks for digits. The hints just steer on-screen keyboards; what
    // is accepted is decided by checkQuantity.
    field->setText(warranty ? QString::number(std::llround(line.qty)) : format::money(line.qty));
    field->setPlaceholderText(warranty ? tr_(QStringLiteral("مثال: 10")) : tr_(QStringLiteral("مثال: 10 یان 2.5")));
    field->setInputMethodHints(warranty ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(field, 1);
    fieldRow->addWidget(label(unit, sheet.dialog, 9, true, kGold, false));
    sheet.layout->addLayout(fieldRow);
    sheet.layout->addWidget(label(tr_(QStringLiteral("ژمارەکە ڕاستەوخۆ بنووسە؛ پێویست ناکات چەند جار + دابگریت.")), sheet.dialog, 8, false, kGrey));
    auto *error = label(QString(), sheet.dialog, 8.5, true, kRed);
    error->setObjectName(QStringLiteral("quantityError"));
    sheet.layout->addWidget(error);
    if (warranty)
        sheet.layout->addWidget(label(tr_(QStringLiteral("ئەم کاڵایە ضمان/سریاڵی هەیە؛ Quantity دەبێت ژمارەی تەواو بێت.")), sheet.dialog, 8.5,
                                      false, kOrange));
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tr_(QStringLiteral("پاشگەزبوونەوە")), sheet.dialog);
    cancel->setObjectName(QStringLiteral("cancelQuantity"));
    cancel->setStyleSheet(buttonStyle(kGrey, false));
    auto *apply = new QPushButton(tr_(QStringLiteral("جێبەجێکردنی ژمارە")), sheet.dialog);
    apply->setObjectName(QStringLiteral("applyQuantity"));
    apply->setStyleSheet(buttonStyle(kGold, true));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply, 1);
    sheet.layout->addLayout(buttons);
    // Runs the text through checkQuantity after each change and shows the outcome in the
    // new-quantity cell, the error line and the apply button. It keeps copies of the line and of
    // the widget pointers, so it does not depend on the caller's line.
    const auto refresh = [=] {
        const SaleScreenState::QuantityCheck check = SaleScreenState::checkQuantity(line, field->text());
        // A value of zero or less appears as a dash, the same sign the cell starts with, while the
        // colour tells whether the quantity is accepted.
        next->setText(check.value > 0 ? format::money(check.value) : QStringLiteral("—"));
        next->setStyleSheet(QStringLiteral("color: %1;").arg(ZeltoContrast::readable(check.acceptable ? kBlue : kRed).name()));
        error->setText(check.error.isEmpty() ? QString() : tr_(check.error));
        error->setVisible(!check.error.isEmpty());
        apply->setEnabled(check.acceptable);
    };
    // Called once by hand because textChanged is connected afterwards; otherwise the button and
    // the error line would not match the quantity the field starts with.
    refresh();
    QObject::connect(field, &QLineEdit::textChanged, sheet.dialog, refresh);
    QObject::connect(cancel, &QPushButton::clicked, sheet.dialog, &QDialog::reject);
    // Checks the text again instead of relying on the disabled button, because Enter in the field
    // comes here as well and does not ask whether the button is enabled.
    const auto finish = [&result, field, line, dialog = sheet.dialog] {
        const SaleScreenState::QuantityCheck check = SaleScreenState::checkQuantity(line, field->text());
        if (!check.acceptable)
            return;
        result = check.value;
        dialog->accept();
    };
    QObject::connect(apply, &QPushButton::clicked, sheet.dialog, finish);
    QObject::connect(field, &QLineEdit::returnPressed, sheet.dialog, finish);
    field->setFocus();
    field->selectAll();
    sheet.dialog->exec();
    return result;
}

// Edits the price of one unit of the line, in the invoice's currency. The price comes back in that
// currency too, not multiplied back by the rate, so the caller has to convert it before putting it
// beside line.unitPrice.
std::optional<double> editPrice(QWidget *anchor, const SaleItem &line, const SaleScreenState &form)
{
    Sheet sheet = makeSheet(anchor, "priceSheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    std::optional<double> result;
    // The line's prices are divided by this rate for display and the entered one is multiplied by
    // it for the cost comparison. It must not be zero. At a rate of 1500 a stored price of 15000
    // is shown as 10.
    const double rate = form.conversionRate();
    const QString currency = form.invoiceCurrency;
    const double catalogue = SaleScreenState::catalogueUnitPrice(line) / rate;
    sheet.layout->addLayout(titleRow(sheet.dialog, 0xe54e, tr_(QStringLiteral("دەستکاری نرخی ئەم وەسڵە")), line.product.name,
                                     pill(currency, kGold, sheet.dialog)));
    auto *cells = new QHBoxLayout;
    infoCell(cells, sheet.dialog, tr_(QStringLiteral("نرخی سەرەکی")), format::money(catalogue) + QLatin1Char(' ') + currency, "cataloguePrice");
    infoCell(cells, sheet.dialog, tr_(QStringLiteral("ژمارە")), format::money(line.qty), "priceQty");
    QLabel *newTotal = infoCell(cells, sheet.dialog, tr_(QStringLiteral("کۆی نوێ")), QString(), "newTotal");
    sheet.layout->addLayout(cells);
    sheet.layout->addWidget(label(tr_(QStringLiteral("نرخی یەک دانە")), sheet.dialog, 9, true, kGrey));
    auto *field = new QLineEdit(format::money(line.unitPrice / rate), sheet.dialog);
    field->setObjectName(QStringLiteral("priceField"));
    field->setPlaceholderText(QStringLiteral("0"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(field, 1);
    fieldRow->addWidget(label(format::currencyCompactLabel(currency), sheet.dialog, 9, true, kGold, false));
    sheet.layout->addLayout(fieldRow);
    sheet.layout->addWidget(label(tr_(QStringLiteral("ئەم گۆڕانکارییە تەنها بۆ ئەم وەسڵەیە؛ نرخی کاڵا لە کۆگا ناگۆڕێت.")), sheet.dialog, 8,
                                  false, kGrey));
    auto *warning = label(tr_(QStringLiteral("ئاگاداری: ئەم نرخە لە نرخی کڕینی تۆمارکراو کەمترە. سیستەم ڕێگەت پێدەدات، بەڵام قازانج/زەرەر بە هەمان نرخ حساب دەکرێت.")),
                          sheet.dialog, 8.5, false, kOrange);
    warning->setObjectName(QStringLiteral("belowCostWarning"));
    sheet.layout->addWidget(warning);
    auto *buttons = new QHBoxLayout;
    auto *restore = new QPushButton(tr_(QStringLiteral("نرخی سەرەکی")), sheet.dialog);
    restore->setObjectName(QStringLiteral("cataloguePriceButton"));
    restore->setStyleSheet(buttonStyle(kGold, false));
    auto *apply = new QPushButton(sheet.dialog);
    apply->setObjectName(QStringLiteral("applyPrice"));
    apply->setStyleSheet(buttonStyle(kGold, true));
    buttons->addWidget(restore, 1);
    buttons->addWidget(apply, 1);
    sheet.layout->addLayout(buttons);
    // Updates the total, the warning and the button from the field's text. Entering 12 for a
    // quantity of 3 gives a new total of 36 in the invoice currency.
    const auto refresh = [=] {
        const double entered = sale_rules::readNumber(field->text());
        newTotal->setText(format::money(entered * line.qty) + QLatin1Char(' ') + currency);
        // Both sides are brought to the stored currency and to the line's unit. With a rate of
        // 1500, a cost of 1200 and a factor of 12 the cost is 14400: an entry of 9 gives 13500 and
        // warns, 10 gives 15000 and does not. The warning does not block the price; zero or less
        // gives no warning but switches the button off.
        warning->setVisible(entered > 0 && entered * rate < line.product.costPrice * line.unitFactor);
        // The catalogue price is the result of a division, so it is compared with a small
        // tolerance and not for equality. The outcome changes just the button's caption and icon;
        // an unchanged price can be applied too.
        const bool changed = std::abs(entered - catalogue) > 1e-6;
        apply->setText(changed ? tr_(QStringLiteral("جێبەجێکردنی نرخی نوێ")) : tr_(QStringLiteral("پشتڕاستکردنەوە")));
        icons::setButtonIcon(apply, changed ? icons::glyph::checkCircle : icons::glyph::check, QColor(0x11, 0x11, 0x11), 18);
        apply->setEnabled(entered > 0);
    };
    refresh();
    QObject::connect(field, &QLineEdit::textChanged, sheet.dialog, refresh);
    // Ends the sheet at once with the calculated catalogue price, whatever the field holds. The
    // number is taken directly and not read back from the formatted cell.
    QObject::connect(restore, &QPushButton::clicked, sheet.dialog, [&result, catalogue, dialog = sheet.dialog] {
        result = catalogue;
        dialog->accept();
    });
    const auto finish = [&result, field, dialog = sheet.dialog] {
        const double entered = sale_rules::readNumber(field->text());
        // Enter reaches this point even while the button is disabled, so the test is repeated.
        // Written as a negation it also turns away a value that is not a number, for which any
        // comparison is false.
        if (!(entered > 0))
            return;
        result = entered;
        dialog->accept();
    };
    QObject::connect(apply, &QPushButton::clicked, sheet.dialog, finish);
    QObject::connect(field, &QLineEdit::returnPressed, sheet.dialog, finish);
    field->setFocus();
    field->selectAll();
    sheet.dialog->exec();
    return result;
}

// Collects a customer's details and returns them without storing them; the caller has to save the
// customer and select it. A name is required, while phone and address may stay empty.
std::optional<Customer> quickCustomer(QWidget *anchor)
{
    Sheet sheet = makeSheet(anchor, "quickCustomerSheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    std::optional<Customer> result;
    sheet.layout->addLayout(titleRow(sheet.dialog, 0xe7fe, tr_(QStringLiteral("زیادکردنی کڕیاری نوێ")),
                                     tr_(QStringLiteral("دوای پاشەکەوتکردن، خۆکارانە بۆ ئەم وەسڵە هەڵدەبژێردرێت"))));
    // Adds a caption and a text field to the sheet in the order of the calls, so the calls below
    // also set the order on screen.
    const auto field = [&sheet](const char *name, const QString &caption, char16_t icon) {
        sheet.layout->addWidget(label(caption, sheet.dialog, 9, true, kGrey));
        auto *edit = new QLineEdit(sheet.dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->addAction(icons::readableIcon(icon, kGold, 18), QLineEdit::LeadingPosition);
        sheet.layout->addWidget(edit);
        return edit;
    };
    QLineEdit *name = field("customerNameField", tr_(QStringLiteral("ناوی کڕیار *")), icons::glyph::person);
    QLineEdit *phone = field("customerPhoneField", tr_(QStringLiteral("ژمارەی مۆبایل")), 0xe0cd);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit *address = field("customerAddressField", tr_(QStringLiteral("ناونیشان")), 0xe55f);
    auto *save = new QPushButton(icons::icon(icons::glyph::check, QColor(0x11, 0x11, 0x11), 18), tr_(QStringLiteral("پاشەکەوتکردن و هەڵبژاردن")),
                                 sheet.dialog);
    save->setObjectName(QStringLiteral("saveCustomer"));
    save->setStyleSheet(buttonStyle(kGold, true));
    sheet.layout->addWidget(save);
    const auto submit = [&result, name, phone, address, dialog = sheet.dialog] {
        // A name of nothing but spaces counts as missing. The message appears over the sheet,
        // which stays open with the other entries kept.
        if (name->text().trimmed().isEmpty()) {
            showMessage(dialog, tr_(QStringLiteral("تکایە ناوی کڕیار بنووسە")));
            return;
        }
        Customer customer;
        customer.name = name->text().trimmed();
        customer.phone = phone->text().trimmed();
        customer.address = address->text().trimmed();
        result = customer;
        dialog->accept();
    };
    // Enter leads from the name to the phone and on to the address, and submits from the last
    // field, so the form can be filled without the mouse.
    QObject::connect(name, &QLineEdit::returnPressed, phone, [phone] { phone->setFocus(); });
    QObject::connect(phone, &QLineEdit::returnPressed, address, [address] { address->setFocus(); });
    QObject::connect(address, &QLineEdit::returnPressed, sheet.dialog, submit);
    QObject::connect(save, &QPushButton::clicked, sheet.dialog, submit);
    name->setFocus();
    sheet.dialog->exec();
    return result;
}

// Asks for one serial per piece and returns them in field order, trimmed, once the database has
// accepted them. Dismissing the sheet returns nothing, which differs from a list. The database may
// be changed on the way: after a confirmation, serials tied to another product are reassigned to
// this one.
std::optional<QStringList> enterSerials(QWidget *anchor, AppState &state, const Product &product, int count,
                                        const QStringList &current)
{
    Sheet sheet = makeSheet(anchor, "serialEntrySheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    std::optional<QStringList> result;
    // Message boxes and the confirmation run event loops of their own, during which the sheet
    // could go away. The guarded pointer turns null in that case and is tested before the sheet is
    // used again.
    QPointer<BottomSheet> dialog(sheet.dialog);
    sheet.layout->addLayout(titleRow(sheet.dialog, 0xe90d, tr_(QStringLiteral("تۆمارکردنی سریاڵ بۆ ضمان")),
                                     tr_(QStringLiteral("هەر سریاڵێک پێش پاشەکەوتکردن لە داتابەیس پشکنین دەکرێت."))));
    // The product's name is isolated: a Latin name with a number in it ("Galaxy A15") keeps its
    // word order inside the right-to-left line.
    QLabel *heading = label(format::isolated(product.name) + QStringLiteral(" • ") + QString::number(count) + QLatin1Char(' ')
                                      + tr_(QStringLiteral("دانە — هەر دانە سریاڵی جیاواز پێویستە.")),
                            sheet.dialog, 9.5, true);
    heading->setObjectName(QStringLiteral("serialProductLine"));
    sheet.layout->addWidget(heading);
    auto *available = new QWidget(sheet.dialog);
    available->setObjectName(QStringLiteral("availableSerials"));
    auto *availableLayout = new QVBoxLayout(available);
    availableLayout->setContentsMargins(0, 0, 0, 0);
    sheet.layout->addWidget(available);
    QList<QLineEdit *> fields;
    for (int k = 1; k <= count; ++k) {
        sheet.layout->addWidget(label(ZeltoI18n::pick(QStringLiteral("سریاڵی دانەی ") + QString::number(k),
                                                      QStringLiteral("الرقم التسلسلي للقطعة ") + QString::number(k),
                                                      QStringLiteral("شماره سریال قطعه ") + QString::number(k),
                                                      QStringLiteral("Serial for item ") + QString::number(k), QStringLiteral("Ürün seri numarası ") + QString::number(k)),
                                      sheet.dialog, 8.5, true, kGrey));
        // Earlier serials are filled in by position. With three pieces and two known serials the
        // third field starts empty; if the count has dropped, the serials beyond it are left out.
        auto *field = new QLineEdit(k - 1 < current.size() ? current.at(k - 1) : QString(), sheet.dialog);
        field->setObjectName(QStringLiteral("serialField_%1").arg(k));
        field->setInputMethodHints(Qt::ImhUppercaseOnly);
        field->addAction(icons::readableIcon(0xef6b, kGold, 18), QLineEdit::LeadingPosition);
        sheet.layout->addWidget(field);
        fields.append(field);
    }
    auto *save = new QPushButton(sheet.dialog);
    save->setObjectName(QStringLiteral("saveSerials"));
    save->setMinimumHeight(52);
    save->setStyleSheet(buttonStyle(kGold, true));
    sheet.layout->addWidget(save);
    BusyRing *const ring = BusyRing::onButton(save, QColor(0x11, 0x11, 0x11));
    // Shared by the redraw function and the save handler. Both capture by copy, so a plain bool
    // would give each its own value and they would drift apart.
    auto saving = std::make_shared<bool>(false);

    std::function<void()> redraw;
    // Brings the sheet in line with the saving flag and rebuilds the list of available serials
    // from a fresh database read. It has to be called after each change of the flag, since nothing
    // watches it.
    redraw = [=, &state] {
        save->setEnabled(!*saving);
        save->setText(*saving ? tr_(QStringLiteral("پشکنینی سریاڵەکان...")) : tr_(QStringLiteral("پشکنین و پاشەکەوتکردنی سریاڵەکان")));
        // While the serials are checked a small ring turns in place of the shield.
        ring->setVisible(*saving);
        if (*saving)
            save->setIcon(QIcon());
        else
            icons::setButtonIcon(save, icons::glyph::shield, QColor(0x11, 0x11, 0x11), 18);
        for (QLineEdit *field : fields)
            field->setEnabled(!*saving);
        // takeAt() hands over the layout item, which must be deleted here, but not the widget in
        // it. The widget is hidden and detached at once, so it is neither painted nor found by
        // name beside its replacement, while its deletion waits for the event loop.
        while (QLayoutItem *item = availableLayout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        QList<ProductSerial> serials;
        if (product.id) {
            try {
                // The list is a help for filling the fields, so a failed read is treated as an
                // empty list and typing serials stays possible. A product without an id is not
                // looked up at all.
                serials = state.database.getProductSerials(*product.id);
            } catch (const std::exception &) {
                serials.clear();
            }
        }
        // Within this function count is the label, not the number of pieces asked for. It shows
        // how many serials were found, even when fewer chips are drawn below.
        auto *count = label(tr_(QStringLiteral("سریاڵە بەردەستەکان:")) + QLatin1Char(' ') + QString::number(serials.size()), available, 9,
                            true, kGreen, false);
        count->setObjectName(QStringLiteral("availableSerialCount"));
        availableLayout->addWidget(count);
        if (serials.isEmpty())
            return;
        auto *chips = new QWidget(available);
        auto *grid = new QGridLayout(chips);
        grid->setContentsMargins(0, 0, 0, 0);
        // At most 100 chips are made, three to a row, to keep the sheet manageable. With 250
        // serials the label says 250 and the last chip, index 99, stands in row 33, column 0.
        const qsizetype shown = std::min<qsizetype>(serials.size(), 100);
        for (qsizetype i = 0; i < shown; ++i) {
            const QString serial = serials.at(i).serialNumber;
            auto *chip = new QPushButton(serial, chips);
            chip->setObjectName(QStringLiteral("serialChip_") + serial);
            chip->setEnabled(!*saving);
            chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgba(53,201,120,120); border-radius: 10px; padding: 3px 8px; }"));
            // Puts the serial into the first empty field and does nothing when the fields are
            // full. Clicking a chip twice can fill two fields with the same serial; the save
            // handler below refuses such a list.
            QObject::connect(chip, &QPushButton::clicked, chip, [fields, serial] {
                for (QLineEdit *field : fields) {
                    if (field->text().trimmed().isEmpty()) {
                        field->setText(serial);
                        return;
                    }
                }
            });
            grid->addWidget(chip, int(i / 3), int(i % 3));
        }
        availableLayout->addWidget(chips);
    };
    redraw();

    // Checks the fields first, then asks the database, and offers a reassignment when a serial
    // belongs to another product. Except for the early refusals, a path that leaves the sheet open
    // runs down to the end, where the flag is cleared and the sheet redrawn.
    QObject::connect(save, &QPushButton::clicked, sheet.dialog, [=, &result, &state] {
        if (*saving)
            return;
        QStringList texts;
        // Case-folded copies serve just to find duplicates: \"ab12\" and \"AB12 \" count as the
        // same serial. The database and the caller get the trimmed text with its case as typed.
        QStringList folded;
        bool refused = false;
        for (QLineEdit *field : fields) {
            const QString text = field->text().trimmed();
            if (text.isEmpty() || folded.contains(text.toCaseFolded()))
                refused = true;
            texts.append(text);
            folded.append(text.toCaseFolded());
        }
        if (refused) {
            showMessage(dialog, tr_(QStringLiteral("هەموو سریاڵەکان بنووسە و هیچ سریاڵێک دووبارە مەکە.")));
            return;
        }
        if (!product.id) {
            showMessage(dialog, tr_(QStringLiteral("ناسنامەی کاڵاکە لە داتابەیس نەدۆزرایەوە.")));
            return;
        }
        *saving = true;
        // The flag is set before this redraw, which is what locks the button, the fields and the
        // chips. It also stops a second click at the top of the handler.
        redraw();
        try {
            state.database.validateProductSerialsForSale(*product.id, texts);
            // The result is stored before the sheet closes. Here the flag stays set, as the sheet
            // is finished and needs no unlocking.
            result = texts;
            dialog->accept();
            return;
        } catch (const std::exception &error) {
            if (!dialog)
                return;
            const QString message = sale_rules::cleanError(ZeltoServiceMessages::shown(error));
            // This case is recognised by the wording of the message. An error without this phrase
            // is simply shown, and no reassignment is offered.
            if (message.contains(QStringLiteral("هی کاڵایەکی ترە"))) {
                const QString name = product.name;
                common::ConfirmOptions options;
                options.confirmText = QStringLiteral("چاککردنەوە");
                options.cancelText = QStringLiteral("هەڵوەشاندنەوە [cancel]");
                options.icon = 0xe869;
                const QString question = ZeltoI18n::pick(
                    QStringLiteral("ئەم سریاڵە لە داتای کۆندا بە کاڵایەکی ترەوە بەستراوە. ئەگەر هێشتا نەفرۆشراوە، دەتوانرێت بە پاراستنی مێژووی داتا بگوازرێتەوە بۆ «")
                        + name + QStringLiteral("». دەتەوێت چاککردنەوەکە جێبەجێ بکرێت؟"),
                    QStringLiteral("هذا الرقم التسلسلي مرتبط بصنف آخر في البيانات القديمة. إذا لم يُبع بعد، فيمكن نقله إلى «") + name
                        + QStringLiteral("» مع الاحتفاظ بسجل البيانات. هل تريد تطبيق الإصلاح؟"),
                    QStringLiteral("این شماره سریال در داده\u200Cهای قدیمی به کالای دیگری متصل است. اگر هنوز فروخته نشده، می\u200Cتوان آن را با حفظ سابقه داده\u200Cها به ")
                        + QStringLiteral("«") + name + QStringLiteral("»") + QStringLiteral(" منتقل کرد. آیا می\u200Cخواهید اصلاح انجام شود؟"),
                    QStringLiteral("This serial number is linked to another item in legacy data. If it has not been sold, it can be reassigned to “")
                        + name + QStringLiteral("” while preserving its history. Apply the repair?"), QStringLiteral("Bu seri numarası eski verilerde başka bir ürüne bağlı. Satılmadıysa geçmişi korunarak “") + name + QStringLiteral("” ürününe yeniden atanabilir. Onarım uygulansın mı?"));
                const bool confirmed = common::confirmDialog(dialog, tr_(QStringLiteral("چاککردنەوەی بەستنی سریاڵ")), question, options);
                // The confirmation ran its own event loop, so the sheet is tested once more before
                // any part of it is used.
                if (!dialog)
                    return;
                if (confirmed) {
                    try {
                        // The serials are first moved to this product and then validated again,
                        // because the move alone does not say that the list can be sold. A failure
                        // in either call goes to the handler below, and no result is set.
                        state.database.reassignAvailableSerialsToProduct(*product.id, texts);
                        state.database.validateProductSerialsForSale(*product.id, texts);
                        if (dialog) {
                            result = texts;
                            dialog->accept();
                        }
                        return;
                    } catch (const std::exception &repairError) {
                        if (dialog)
                            showMessage(dialog, sale_rules::cleanError(ZeltoServiceMessages::shown(repairError)));
                    }
                } else {
                    // Without the user's consent nothing is moved, and the original error is shown
                    // so that the serial can be corrected.
                    showMessage(dialog, message);
                }
            } else {
                showMessage(dialog, message);
            }
        }
        // Reached after an error was shown: the fields are unlocked with their text intact for
        // another try, and the available serials are read again, since a reassignment may have
        // changed them.
        if (dialog) {
            *saving = false;
            redraw();
        }
    });
    sheet.dialog->exec();
    return result;
}

// Looks up a serial and shows its warranty in a card below the field. The sheet stays open for
// further searches and gives nothing back; it just reads from the database.
void warrantyLookup(QWidget *anchor, AppState &state)
{
    Sheet sheet = makeSheet(anchor, "warrantyLookupSheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    sheet.layout->addWidget(label(tr_(QStringLiteral("پشکنینی ضمان بە سریاڵ")), sheet.dialog, 13, true));
    sheet.layout->addWidget(label(tr_(QStringLiteral("Serial Number")), sheet.dialog, 9, true, kGrey));
    auto *row = new QHBoxLayout;
    auto *field = new QLineEdit(sheet.dialog);
    field->setObjectName(QStringLiteral("warrantySerialField"));
    field->addAction(icons::readableIcon(0xe90d, kGold, 18), QLineEdit::LeadingPosition);
    row->addWidget(field, 1);
    auto *find = new QPushButton(QString(), sheet.dialog);
    icons::setButtonIcon(find, icons::glyph::search, QColor(0x11, 0x11, 0x11), 18);
    find->setObjectName(QStringLiteral("findWarranty"));
    find->setStyleSheet(buttonStyle(kGold, true));
    row->addWidget(find);
    sheet.layout->addLayout(row);
    auto *result = new QWidget(sheet.dialog);
    result->setObjectName(QStringLiteral("warrantyResultArea"));
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    sheet.layout->addWidget(result);
    QPointer<BottomSheet> dialog(sheet.dialog);
    // Used by both the button and Enter. The old card is removed before the search, so a failed
    // search cannot leave the previous serial's result standing under the new one.
    const auto search = [=, &state] {
        find->setEnabled(false);
        while (QLayoutItem *item = resultLayout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        std::optional<QVariantMap> row;
        try {
            row = state.database.findWarrantyBySerial(field->text());
        } catch (const std::exception &error) {
            if (dialog)
                showMessage(dialog, sale_rules::cleanError(ZeltoServiceMessages::shown(error)));
        }
        if (!dialog)
            return;
        // The button is enabled before the empty answer is dealt with, otherwise a search without
        // a result would leave it disabled for good. An error or an empty answer leaves the result
        // area without a card.
        find->setEnabled(true);
        if (!row)
            return;
        // The end of the warranty may be missing from the row. The optional goes on to
        // warrantyRuns as it is, and the card then shows a dash for the date.
        const std::optional<QDateTime> end = sale_rules::warrantyEnd(*row);
        const bool runs = sale_rules::warrantyRuns(end, core::Clock::now());
        const QColor color = runs ? kGreen : kRed;
        auto *card = new QFrame(result);
        card->setObjectName(QStringLiteral("warrantyResult"));
        card->setProperty("runs", runs);
        // QLabel is itself a QFrame, so the rule names the card; a plain QFrame rule would draw
        // the border around each text inside it as well.
        card->setStyleSheet(QStringLiteral("QFrame#warrantyResult { background: rgba(%1,%2,%3,35); border: 1px solid %4; border-radius: 14px; }")
                                .arg(color.red())
                                .arg(color.green())
                                .arg(color.blue())
                                .arg(color.name()));
        auto *column = new QVBoxLayout(card);
        auto *status = label(runs ? tr_(QStringLiteral("ضمان بەردەوامە")) : tr_(QStringLiteral("ضمان بەسەرچووە")), card, 11, true, color);
        status->setObjectName(QStringLiteral("warrantyStatus"));
        column->addWidget(status);
        auto *invoice = label(tr_(QStringLiteral("وەسڵ:")) + QLatin1Char(' ') + row->value(QStringLiteral("invoice_no")).toString()
                                  + QStringLiteral(" • ") + tr_(QStringLiteral("کاڵا:")) + QLatin1Char(' ')
                                  + row->value(QStringLiteral("product_name")).toString(),
                              card, 9.5);
        invoice->setObjectName(QStringLiteral("warrantyInvoice"));
        column->addWidget(invoice);
        // The first ten characters of the ISO form are the date, year to day; the time after it is
        // cut off.
        auto *endText = label(tr_(QStringLiteral("کۆتایی:")) + QLatin1Char(' ') + (end ? end->toString(Qt::ISODate).left(10) : QStringLiteral("-")),
                              card, 9.5);
        endText->setObjectName(QStringLiteral("warrantyEnd"));
        column->addWidget(endText);
        resultLayout->addWidget(card);
    };
    QObject::connect(find, &QPushButton::clicked, sheet.dialog, search);
    QObject::connect(field, &QLineEdit::returnPressed, sheet.dialog, search);
    field->setFocus();
    sheet.dialog->exec();
}

// Shows the finished sale with its lines and the buttons for its PDF. The PDF comes ready made in
// the receipt's bytes, so previewing, printing and sharing use the same document and do not create
// it again.
void receipt(QWidget *anchor, const Receipt &receipt)
{
    // No close button: a click on the dim outside the sheet or a drag down closes it.
    Overlay overlay(anchor, "receiptSheet", Overlay::Place::bottom, 0.35);
    auto *panelLayout = new QVBoxLayout(overlay.panel());
    panelLayout->setContentsMargins(0, 10, 0, 0);
    auto *handle = new QFrame(overlay.panel());
    handle->setFixedSize(44, 4);
    handle->setStyleSheet(QStringLiteral("background: rgba(124,135,153,140); border-radius: 2px;"));
    panelLayout->addWidget(handle, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(overlay.panel());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(18, 6, 18, 18);
    scroll->setWidget(content);
    panelLayout->addWidget(scroll);
    // Called by place() when the sheet is shown, after the content has been filled. Wrapped texts
    // make the height depend on the width, so the width is fixed first and the layout is asked for
    // the matching height.
    overlay.panelSize = [content, contentLayout](const QSize &area) {
        const int width = std::min(area.width(), 640);
        const int height = contentLayout->hasHeightForWidth() ? contentLayout->totalHeightForWidth(width)
                                                              : content->sizeHint().height();
        // The 24 pixels leave room for the handle above the scroll area: 10 of margin, 4 of handle
        // and the spacing. In an area of 1200 × 800 a content of 500 gives a panel of 640 × 524; a
        // content of 900 is held at 736, 92 % of the area, and scrolls.
        return QSize(width, std::min(height + 24, int(area.height() * 0.92)));
    };
    auto *badge = icons::label(icons::glyph::check, ZeltoColors::inkOnAccent, 36, content);
    badge->setFixedSize(64, 64);
    badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" background: %1; border-radius: 32px;").arg(kGreen.name()));
    contentLayout->addWidget(badge, 0, Qt::AlignHCenter);
    auto *title = label(tr_(QStringLiteral("وەسڵ بە سەرکەوتوویی دروست کرا")), content, 14, true);
    title->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(title);
    auto *number = latinLabel(receipt.invoiceNumber, content, 12, true, kGold);
    number->setObjectName(QStringLiteral("receiptNumber"));
    number->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(number);

    auto *details = card(content, kGold, !isLightTheme, 14);
    auto *detailLayout = new QVBoxLayout(details);
    // Adds a caption with its value to the details card. The stretch on the caption pushes the
    // values to the far edge, and the emphasised form is larger and gold.
    const auto line = [details, detailLayout](const QString &caption, const QString &value, bool emphasised, const char *name) {
        auto *row = new QHBoxLayout;
        row->addWidget(label(caption, details, 8.5, false, kGrey, false), 1);
        auto *shown = label(value, details, emphasised ? 12 : 10, true, emphasised ? kGold : QColor(), false);
        shown->setObjectName(QString::fromLatin1(name));
        row->addWidget(shown);
        detailLayout->addLayout(row);
    };
    line(tr_(QStringLiteral("کڕیار")), receipt.customerText, false, "receiptCustomer");
    line(tr_(QStringLiteral("پارەدان")), receipt.paymentMethod, false, "receiptMethod");
    line(tr_(QStringLiteral("والێتی وەرگرتن")), receipt.walletText, false, "receiptWallet");
    auto *divider = new QFrame(details);
    divider->setFrameShape(QFrame::HLine);
    detailLayout->addWidget(divider);
    line(tr_(QStringLiteral("کۆی گشتی")), format::money(receipt.total) + QLatin1Char(' ') + receipt.currency, true, "receiptTotal");
    contentLayout->addWidget(details);

    auto *stock = card(content, kGreen, !isLightTheme, 14);
    auto *stockLayout = new QVBoxLayout(stock);
    auto *heading = new QHBoxLayout;
    heading->addWidget(icons::label(icons::glyph::inventory, kGreen, 18, stock));
    heading->addWidget(label(tr_(QStringLiteral("کاڵاکانی دەرچوو لەم وەسڵە")), stock, 9.5, true), 1);
    heading->addWidget(label(tr_(QStringLiteral("کۆد • بڕ • ستۆک")), stock, 8, false, kGrey, false));
    stockLayout->addLayout(heading);
    for (int i = 0; i < receipt.lines.size(); ++i) {
        const SaleItem &item = receipt.lines.at(i);
        auto *row = new QHBoxLayout;
        // The owner's own name for the product, as typed.
        auto *name = new Text([shown = item.product.name] { return shown; }, stock);
        name->setElided(true);
        row->addWidget(name, 1);
        row->addWidget(latinLabel(item.product.sku.isEmpty() ? QStringLiteral("NO-CODE") : item.product.sku, stock, 8, false, kGrey));
        row->addWidget(latinLabel(QStringLiteral("×") + format::money(item.qty), stock, 8.5, true));
        // The stock counts base units, so a package line takes its quantity times its factor.
        const double left = std::max(0.0, item.product.stock - item.qty * (item.unitFactor > 0 ? item.unitFactor : 1));
        auto *remaining = label(tr_(QStringLiteral("ماوە")) + QLatin1Char(' ') + format::money(left), stock, 8.5, true, kGreen, false);
        remaining->setObjectName(QStringLiteral("receiptRemaining_%1").arg(i));
        row->addWidget(remaining);
        stockLayout->addLayout(row);
    }
    contentLayout->addWidget(stock);

    auto *preview = new QPushButton(tr_(QStringLiteral("پیشاندانی وەسڵ / PDF Preview")), content);
    preview->setObjectName(QStringLiteral("receiptPreview"));
    preview->setStyleSheet(buttonStyle(kGold, true));
    contentLayout->addWidget(preview);
    auto *pair = new QHBoxLayout;
    auto *print = new QPushButton(tr_(QStringLiteral("چاپ")), content);
    print->setObjectName(QStringLiteral("receiptPrint"));
    print->setStyleSheet(buttonStyle(kGold, false));
    auto *share = new QPushButton(tr_(QStringLiteral("ناردنی PDF")), content);
    share->setObjectName(QStringLiteral("receiptShare"));
    share->setStyleSheet(buttonStyle(kGold, true));
    pair->addWidget(print, 1);
    pair->addWidget(share, 1);
    contentLayout->addLayout(pair);
    auto *send = new QPushButton(tr_(QStringLiteral("ناردن بۆ WhatsApp / Telegram / شوێنی تر")), content);
    icons::setButtonIcon(send, 0xe163, kGold, 18);
    send->setObjectName(QStringLiteral("receiptSend"));
    send->setFlat(true);
    contentLayout->addWidget(send);

    // The handlers take their own copies of the document and the number. A QByteArray shares its
    // data until one copy is changed, so this does not duplicate the PDF.
    const QByteArray bytes = receipt.bytes;
    const QString invoiceNumber = receipt.invoiceNumber;
    QObject::connect(preview, &QPushButton::clicked, &overlay,
                     [bytes, invoiceNumber, dialog = &overlay] { PdfService::previewBytes(dialog, bytes, invoiceNumber); });
    QObject::connect(print, &QPushButton::clicked, &overlay, [bytes] { PdfService::printBytes(bytes); });
    // The share button and the flat one below it do the same thing: both hand the document over
    // with the invoice number.
    const auto shareBytes = [bytes, invoiceNumber] { PdfService::shareBytes(bytes, invoiceNumber); };
    QObject::connect(share, &QPushButton::clicked, &overlay, shareBytes);
    QObject::connect(send, &QPushButton::clicked, &overlay, shareBytes);
    overlay.exec();
}

// Returns one code, either read by the camera or typed into the field and confirmed with Enter.
// The text comes back untrimmed, and nothing comes back when the sheet is closed without a code.
std::optional<QString> scanBarcode(QWidget *anchor)
{
    Sheet sheet = makeSheet(anchor, "barcodeScannerSheet", 720);
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    // The sheet takes at least 76 % of the window's height, 608 of 800 pixels, so the camera
    // picture has room. Without an anchor it keeps its natural height.
    if (QWidget *window = anchor ? anchor->window() : nullptr)
        sheet.dialog->setMinimumHeight(int(window->height() * 0.76));
    std::optional<QString> result;
    // Makes the first code win. The camera may report the same barcode again before the sheet has
    // closed, and Enter may come at the same moment.
    bool captured = false;
    bool torch = false;
    BarcodeScanner &scanner = BarcodeScanner::instance();

    auto *top = new QHBoxLayout;
    auto *close = new QPushButton(sheet.dialog);
    close->setObjectName(QStringLiteral("closeScanner"));
    icons::setButtonIcon(close, icons::glyph::close, kGrey, 20);
    close->setFlat(true);
    top->addWidget(close);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(tr_(QStringLiteral("سکانی بارکۆد بە کامێرا")), sheet.dialog, 12, true));
    titles->addWidget(label(tr_(QStringLiteral("بارکۆدەکە بخەرە ناو چوارچێوەکە؛ یەکجار خۆکارانە زیاد دەکرێت.")), sheet.dialog, 8.5, false, kGrey));
    top->addLayout(titles, 1);
    auto *torchButton = new QPushButton(sheet.dialog);
    torchButton->setObjectName(QStringLiteral("torchButton"));
    torchButton->setFlat(true);
    icons::setButtonIcon(torchButton, 0xe3e6, kGold, 20);
    top->addWidget(torchButton);
    sheet.layout->addLayout(top);

    auto *preview = new QFrame(sheet.dialog);
    preview->setObjectName(QStringLiteral("cameraPreview"));
    preview->setMinimumHeight(240);
    preview->setStyleSheet(QStringLiteral("QFrame#cameraPreview { background: #05080C; border-radius: 16px; }"));
    auto *previewLayout = new QVBoxLayout(preview);
    auto *frame = new QFrame(preview);
    frame->setFixedSize(250, 170);
    frame->setStyleSheet(QStringLiteral("border: 2px solid %1; border-radius: 12px;").arg(kOrange.name()));
    previewLayout->addWidget(frame, 0, Qt::AlignCenter);
    // A missing camera does not end the sheet: the note is shown and the field below still takes a
    // typed code.
    if (!scanner.isAvailable()) {
        auto *note = label(tr_(QStringLiteral("کامێرا لەم ئامێرەدا بەردەست نییە؛ بارکۆدەکە بنووسە یان بە سکانەری USB بیخوێنەوە.")), preview, 9,
                           false, QColor(0xF4, 0xF7, 0xFA));
        note->setObjectName(QStringLiteral("cameraUnavailable"));
        note->setAlignment(Qt::AlignCenter);
        previewLayout->addWidget(note);
    }
    sheet.layout->addWidget(preview, 1);
    auto *code = new QLineEdit(sheet.dialog);
    code->setObjectName(QStringLiteral("scannerCodeField"));
    code->setPlaceholderText(tr_(QStringLiteral("گەڕان بە ناو یان بارکۆد...")));
    sheet.layout->addWidget(code);
    sheet.layout->addWidget(label(tr_(QStringLiteral("هەر سکانێک تەنها یەک دانە زیاد دەکات و ستۆکی بەردەست پشکنین دەکرێت.")), sheet.dialog, 8.5,
                                  false, kGrey));

    QPointer<BottomSheet> dialog(sheet.dialog);
    // The single way out with a code, shared by the camera and the field. It sets the flag before
    // closing, so a further call while the sheet is closing changes nothing.
    const auto capture = [&result, &captured, dialog](const QString &text) {
        if (captured || !dialog)
            return;
        captured = true;
        result = text;
        dialog->accept();
    };
    QObject::connect(close, &QPushButton::clicked, sheet.dialog, &QDialog::reject);
    QObject::connect(torchButton, &QPushButton::clicked, sheet.dialog, [&scanner, &torch, torchButton] {
        scanner.toggleTorch();
        torch = !torch;
        icons::setButtonIcon(torchButton, torch ? 0xe3e7 : 0xe3e6, kGold, 20);
    });
    QObject::connect(code, &QLineEdit::returnPressed, sheet.dialog, [code, capture] {
        if (!code->text().trimmed().isEmpty())
            capture(code->text());
    });
    // One report may hold several barcodes, some without text. The first one that is not blank is
    // taken and the rest are dropped, so one scan gives one code.
    scanner.start([capture](const BarcodeScanner::Detections &detections) {
        for (const std::optional<QString> &text : detections) {
            if (text && !text->trimmed().isEmpty()) {
                capture(*text);
                return;
            }
        }
    });
    // With the focus in the field, a scanner that types like a keyboard works here too: its
    // characters land in the field and its closing Enter submits them.
    code->setFocus();
    sheet.dialog->exec();
    // The scanner outlives this function, while its callback refers to result and captured on this
    // stack. It has to be stopped before the function returns, whichever way the sheet was closed.
    scanner.stop();
    return result;
}

// Shows one product's photo as large as the window allows, together with its name, groups, code
// and description. It changes nothing and gives nothing back.
void previewProduct(QWidget *anchor, const Product &product)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    // Over a black barrier at 72 %; the close button closes it.
    Overlay overlay(anchor, "productPreview", Overlay::Place::middle, 0.72);
    QFrame *const panel = overlay.panel();
    const int windowWidth = window ? window->width() : 900;
    overlay.panelSize = [panel](const QSize &area) {
        // The panel may take 88 % of the width and 74 % of the height, within fixed bounds. An
        // area of 1000 × 800 gives 880, held at 820, by 592; the content can make the panel
        // smaller than that, but not narrower than 280.
        const QSize most(std::clamp(int(0.88 * area.width()), 280, 820), std::clamp(int(0.74 * area.height()), 300, 720));
        return panel->sizeHint().expandedTo(QSize(280, 0)).boundedTo(most);
    };
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 14);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(product.name, panel, 12, true, {}, false));
    QStringList parts;
    const QStringList groups = product.allGroups();
    if (!groups.isEmpty())
    {
        QStringList shown;
        // Groups are stored in one form and shown through ZeltoStoredWords, so the line carries
        // the words to display and not the stored ones.
        for (const QString &group : groups)
            shown << ZeltoStoredWords::text(group);
        parts << shown.join(QStringLiteral(" • "));
    }
    parts << product.sku;
    auto *groupsLine = label(parts.join(QStringLiteral(" • ")), panel, 8.5, false, kGrey, false);
    groupsLine->setObjectName(QStringLiteral("previewGroups"));
    texts->addWidget(groupsLine);
    if (!product.description.trimmed().isEmpty())
        texts->addWidget(label(product.description.trimmed(), panel, 8.5, false, kGrey, false));
    top->addLayout(texts, 1);
    auto *close = new QPushButton(panel);
    close->setObjectName(QStringLiteral("closePreview"));
    icons::setButtonIcon(close, icons::glyph::close, kGrey, 20);
    close->setToolTip(tr_(QStringLiteral("داخستن")));
    close->setFlat(true);
    QObject::connect(close, &QPushButton::clicked, &overlay, &QDialog::accept);
    top->addWidget(close);
    layout->addLayout(top);
    // Windows from 600 pixels wide get the taller photo box. Without a window the assumed width of
    // 900 leads to the same 380.
    const int boxHeight = windowWidth >= 600 ? 380 : 260;
    // Stays null unless an embedded photo passes the size limit and can be read as an image. A
    // null image leads to the icon further down, so a photo that cannot be decoded does not stop
    // the preview.
    QImage image;
    if (product.imagePath.startsWith(QLatin1String("data:image/"))) {
        if (const auto bytes = SafeImageUploadService::decodeDataUri(product.imagePath, kPhotoByteLimit))
            image.loadFromData(*bytes);
    }
    if (WebPhoto::isWebAddress(product.imagePath)) {
        // The fallback stands until the photo has arrived; then the zoomable photo takes its place.
        auto *box = new QWidget(panel);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        QWidget *waiting = productPhoto(QString(), kGold, false, boxHeight, 54, box);
        boxLayout->addWidget(waiting, 1, Qt::AlignCenter);
        layout->addWidget(box, 1);
        // The result may arrive while the preview is already open. A null image means the photo
        // could not be had, and the icon stays; otherwise the icon is hidden, so the layout gives
        // its space to the zoomable photo.
        WebPhoto::fetchImage(product.imagePath, box, [box, boxLayout, waiting, boxHeight](const QImage &loaded) {
            if (loaded.isNull())
                return;
            waiting->hide();
            boxLayout->addWidget(new ZoomableImage(loaded, boxHeight, box), 1);
        });
    } else if (image.isNull()) {
        QWidget *photo = productPhoto(QString(), kGold, false, boxHeight, 54, panel);
        layout->addWidget(photo, 1, Qt::AlignCenter);
    } else {
        layout->addWidget(new ZoomableImage(image, boxHeight, panel), 1);
    }
    layout->addWidget(latinLabel(QStringLiteral("Pinch / scroll to zoom"), panel, 8, false, kGrey), 0, Qt::AlignHCenter);
    overlay.exec();
}

// Adds a product to the database during a sale and returns it as stored, with its id. An error
// while storing leaves the sheet open with the entries kept, and nothing is returned unless a
// later try succeeds.
std::optional<Product> quickProduct(QWidget *anchor, AppState &state, const QStringList &groups)
{
    Sheet sheet = makeSheet(anchor, "quickProductSheet");
    std::unique_ptr<BottomSheet> owner(sheet.dialog);
    std::optional<Product> result;
    sheet.layout->addLayout(titleRow(sheet.dialog, icons::glyph::inventory, tr_(QStringLiteral("کاڵای نوێ")), QString()));
    const auto field = [&sheet](const char *name, const QString &caption) {
        sheet.layout->addWidget(label(caption, sheet.dialog, 9, true, kGrey));
        auto *edit = new QLineEdit(sheet.dialog);
        edit->setObjectName(QString::fromLatin1(name));
        sheet.layout->addWidget(edit);
        return edit;
    };
    QLineEdit *name = field("productNameField", tr_(QStringLiteral("ناوی کاڵا")));
    QLineEdit *sku = field("productSkuField", tr_(QStringLiteral("بارکۆد / SKU")));
    QLineEdit *price = field("productPriceField", tr_(QStringLiteral("نرخی فرۆشتن")));
    QLineEdit *cost = field("productCostField", tr_(QStringLiteral("نرخی کڕین")));
    QLineEdit *stock = field("productStockField", tr_(QStringLiteral("ستۆک")));
    sheet.layout->addWidget(label(tr_(QStringLiteral("گرووپ")), sheet.dialog, 9, true, kGrey));
    auto *group = new QComboBox(sheet.dialog);
    group->setObjectName(QStringLiteral("productGroupField"));
    group->setEditable(true);
    group->addItems(groups);
    // addItems() makes the first group current, so the text is cleared; otherwise a product would
    // land in that group without anyone having chosen it. Being editable, the box also takes a new
    // group.
    group->setCurrentText(QString());
    sheet.layout->addWidget(group);
    auto *save = new QPushButton(tr_(QStringLiteral("پاشەکەوتکردن")), sheet.dialog);
    save->setObjectName(QStringLiteral("saveProduct"));
    save->setStyleSheet(buttonStyle(kGold, true));
    sheet.layout->addWidget(save);
    QPointer<BottomSheet> dialog(sheet.dialog);
    // Stores first, then reloads the lists, then closes. The order matters: an error from storing
    // must keep the sheet open, while an error from reloading must not.
    QObject::connect(save, &QPushButton::clicked, sheet.dialog, [&, dialog] {
        Product product;
        product.name = name->text().trimmed();
        product.sku = sku->text().trimmed();
        product.salePrice = sale_rules::readNumber(price->text());
        product.costPrice = sale_rules::readNumber(cost->text());
        product.stock = sale_rules::readNumber(stock->text());
        const QString chosenGroup = group->currentText().trimmed();
        // An empty box leaves the category as a new Product has it, instead of overwriting it with
        // an empty text.
        if (!chosenGroup.isEmpty())
            product.category = chosenGroup;
        try {
            // The new id is kept on the product, both to find the stored copy after the reload and
            // so that the caller can refer to the product.
            product.id = state.database.addProduct(product);
        } catch (const std::exception &error) {
            if (dialog)
                showMessage(dialog, tr_(QStringLiteral("هەڵە:")) + QLatin1Char(' ') + sale_rules::cleanError(ZeltoServiceMessages::shown(error)));
            return;
        }
        // The product is stored: the sheet closes even when the lists cannot be read again, so it
        // is not added a second time, and the till says so.
        QString reloadFailure;
        try {
            state.reload();
        } catch (const std::exception &error) {
            reloadFailure = ZeltoServiceMessages::shown(error);
        }
        // The reloaded copy replaces the typed one, so the caller sees the product as the lists
        // hold it. If the reload failed and the product is not in the list, the typed values with
        // the new id are returned.
        for (const Product &saved : state.products) {
            if (saved.id == product.id)
                product = saved;
        }
        result = product;
        if (dialog)
            dialog->accept();
        // The message goes over the anchor and not over the sheet, which has just been closed.
        // Without an anchor it is left out, and the product is returned all the same.
        if (!reloadFailure.isEmpty() && anchor)
            showMessage(anchor, tr_(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:")) + QLatin1Char(' ')
                                    + reloadFailure);
    });
    name->setFocus();
    sheet.dialog->exec();
    return result;
}

} // namespace sale_sheets
