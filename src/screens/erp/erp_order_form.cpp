/*
 * Builds the modal form for a new order from an OrderForm description, which supplies the texts,
 * the choices, the prices and the save step. The lines added so far live in one shared list that
 * the add button, the remove buttons and the confirm step work on. A change to that list is
 * followed by redraw, which rebuilds the visible rows and sets whether confirm can be pressed. On
 * confirm, the fields and the list are packed into an OrderEntry and handed to form.save, whose
 * result goes back to simpleForm.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "screens/erp/erp_order_form.h"
#include "screens/common/form_ui.h"

#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"
#include "widgets/icon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace form_ui;

namespace {

// Whole values keep one decimal, so 3 becomes "3.0", while other values use Qt's default of six
// significant digits: 2.5 stays "2.5" and 1234.567 is shown as "1234.57". This affects the row
// text only; the line keeps the full double.
QString plainDecimal(double value)
{
    return value == std::floor(value) ? QString::number(value, 'f', 1) : QString::number(value);
}

} // namespace

void ErpControlCenterScreen::orderForm(const OrderForm &form)
{
    // Object names are the form's prefix plus a part, so prefix "po" and part "Quantity" give
    // "poQuantity". This keeps the names of different order forms apart.
    const auto name = [&form](const char *part) { return (form.prefix + QLatin1String(part)).toLatin1(); };
    QDialog dialog(this);
    dialog.setObjectName(form.dialogName);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *party = choice(content, name(form.partyName), form.partyLabel);
    party->addItems(form.parties);
    QComboBox *product = choice(content, name("Product"), QStringLiteral("کاڵا"));
    product->addItems(form.products);
    QLineEdit *quantity = numberField(content, name("Quantity"), QStringLiteral("بڕ [quantity]"), QStringLiteral("1"));
    // The first product's price is asked for at once, so the caller must supply at least one
    // product before opening the form.
    QLineEdit *price = numberField(content, name(form.priceName), form.priceLabel, twoDecimals(form.price(0)));
    auto *add = new QToolButton(content);
    add->setObjectName(QString::fromLatin1(name("AddLine")));
    add->setToolTip(ZeltoI18n::translate(QStringLiteral("زیادکردنی ڕیز")));
    icons::setButtonIcon(add, icons::glyph::add, ZeltoColors::accent, 20);
    QLineEdit *discount = numberField(content, name("Discount"), QStringLiteral("داشکاندن"), QStringLiteral("0"));
    QLineEdit *tax = numberField(content, name("Tax"), QStringLiteral("باج %"), QStringLiteral("0"));
    QPlainTextEdit *note = textField(content, name("Note"), QStringLiteral("تێبینی"), 2);
    auto *linesBox = new QWidget(content);
    linesBox->setObjectName(QString::fromLatin1(name("Lines")));
    auto *linesColumn = new QVBoxLayout(linesBox);
    linesColumn->setContentsMargins(0, 0, 0, 0);

    column->addWidget(labelled(party));
    column->addWidget(labelled(product));
    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(labelled(quantity));
    entryRow->addWidget(labelled(price));
    entryRow->addWidget(add, 0, Qt::AlignBottom);
    column->addLayout(entryRow);
    column->addWidget(linesBox);
    auto *amounts = new QHBoxLayout;
    amounts->addWidget(labelled(discount));
    amounts->addWidget(labelled(tax));
    column->addLayout(amounts);
    column->addWidget(labelled(note));

    // Shared ownership lets the redraw, add and remove handlers hold the same list. The confirm
    // button is held through a QPointer because it does not exist yet here and reads as null until
    // simpleForm hands it over.
    auto lines = std::make_shared<QList<OrderLine>>();
    auto confirm = std::make_shared<QPointer<QPushButton>>();
    const QString removeName = QString::fromLatin1(name("RemoveLine"));
    std::function<void()> redraw;
    // redraw captures itself and form by reference, so both must outlive every click in the
    // dialog. They do so as long as this function has not returned.
    redraw = [&form, lines, linesBox, linesColumn, confirm, removeName, &redraw] {
        clearLayout(linesColumn);
        for (int i = 0; i < lines->size(); ++i) {
            const OrderLine &item = lines->at(i);
            auto *line = new QWidget(linesBox);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new QLabel(form.productName(item.product), line), 1);
            row->addWidget(new QLabel(isolated(plainDecimal(item.quantity) + QStringLiteral(" × ") + twoDecimals(item.price)), line));
            auto *remove = new QToolButton(line);
            remove->setObjectName(removeName);
            icons::setButtonIcon(remove, icons::glyph::close, ZeltoColors::error, 18);
            // The captured index stays right because a removal rebuilds all rows. After removing
            // row 0 of three, the former row 1 is rebuilt with index 0.
            QObject::connect(remove, &QToolButton::clicked, line, [lines, i, &redraw] {
                lines->removeAt(i);
                redraw();
            });
            row->addWidget(remove);
            linesColumn->addWidget(line);
        }
        if (*confirm)
            (*confirm)->setEnabled(!lines->isEmpty());
    };
    // Connected after the products were added, so filling the list does not trigger it. Choosing
    // another product replaces the price field, including a price typed by hand.
    QObject::connect(product, &QComboBox::currentIndexChanged, content, [&form, price](int index) {
        if (index >= 0 && index < form.products.size())
            price->setText(twoDecimals(form.price(index)));
    });
    QObject::connect(add, &QToolButton::clicked, content, [&form, lines, product, quantity, price, &redraw] {
        const double qty = fieldNumber(quantity->text(), 0);
        const double unitPrice = fieldNumber(price->text(), -1);
        const int index = product->currentIndex();
        // Written as !(qty > 0) so that NaN is refused along with zero and negatives. A price of 0
        // is accepted, but a negative one is not, including the -1 passed to fieldNumber above.
        if (!(qty > 0) || unitPrice < 0 || index < 0 || index >= form.products.size())
            return;
        // Lines are not merged: adding the same product twice gives two entries, each with its own
        // quantity and price.
        lines->append(OrderLine{index, qty, unitPrice});
        redraw();
    });
    simpleForm(
        dialog, content, form.title, form.confirm, form.width,
        [&] {
            // Party and product are list positions, not database ids. The caller turns them back
            // into records, so its lists must keep their order while the form is open.
            const int partyIndex = party->currentIndex();
            if (lines->isEmpty() || partyIndex < 0 || partyIndex >= form.parties.size())
                return false;
            return form.save(OrderEntry{partyIndex, *lines, note->toPlainText(), fieldNumber(discount->text(), 0),
                                        fieldNumber(tax->text(), 0)});
        },
        [confirm, &redraw](QPushButton *button) {
            *confirm = button;
            // The first redraw runs with an empty list, so confirm starts disabled and is enabled
            // once a line is added.
            redraw();
        });
}
