/*
 * Builds the stock page of the control centre, with warehouse cards, reorder suggestions and lots,
 * and the four forms opened from its buttons. The page parts take their rows from m_lists through
 * functions, while the forms fill their choice boxes from m_lists.warehouses and from the products
 * and suppliers in m_state. On confirm a form copies its fields into plain values and hands run()
 * a call into m_erp; what run() returns decides whether the form closes. The stock count form also
 * reads m_erp while it is open, to show the recorded quantity beside the counted one.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The inventory forms confirm with the short word for posting (the bills' button says more in
// Persian).
void postLabel(QPushButton *button)
{
    // Passed to simpleForm as its preparation step, so this text replaces the confirm label given
    // in the call before the dialog opens.
    button->setText(ZeltoI18n::pick(QStringLiteral("Posting"), QStringLiteral("ترحيل"), QStringLiteral("ثبت"),
                                    QStringLiteral("Post"), QStringLiteral("Deftere işle")));
}

} // namespace

using namespace form_ui;

// The row sources are functions over m_lists rather than copies taken here, so a later call sees
// the rows of the latest read. Copying a list into the lambdas would freeze the tab at the moment
// it was built.
QWidget *ErpControlCenterScreen::inventoryTab()
{
    QWidget *warehouses = live_part::rowFlow([this] { return m_lists.warehouses; }, [this](const HeldRow &row) {
        // Label, value, caption, accent and counted line are all functions that hold the row, so a
        // renamed warehouse or a changed default flag shows without building a new card. The
        // default warehouse gets the accent colour, the others blue.
        QWidget *card = metricCard(
            0xe1bd, [row] { return ZeltoI18n::translate(row->value(QStringLiteral("name")).toString()); },
            [row] { return twoDecimals(number(*row, "total_quantity")); },
            [this, row] {
                // The stock value is shown in the application's currency, not one read from the
                // row.
                return ZeltoI18n::translate(QStringLiteral("بەهای کۆگا: "))
                    + money(row->value(QStringLiteral("stock_value")), QVariant(m_state.currency));
            },
            [row] { return number(*row, "is_default") == 1 ? ZeltoColors::accent : ZeltoColors::blue; },
            // The value adds every product's base units, a bag and a bottle alike: say so.
            [row] {
                // The number goes in after translation, so each language can place %1 where its
                // grammar needs it.
                return ZeltoI18n::translate(QStringLiteral("یەکەی بنەڕەت لە %1 کاڵادا"))
                    .arg(isolated(QString::number(wholeNumber(*row, "item_count"))));
            });
        card->setFixedWidth(280);
        return card;
    });
    // At most 30 suggestions are listed, and a shorter list is taken whole. The section heading
    // counts the full list, so with 45 rows it says 45 above 30 entries.
    QWidget *reorder = live_part::rowColumn([this] { return m_lists.reorder.mid(0, 30); }, [this](const HeldRow &held) {
        return compactRow(0xe7f4, held, [](const Row &row) {
            return Compact{row.value(QStringLiteral("product_name")).toString() + QStringLiteral(" • ")
                               + ZeltoFixedNames::shown(row.value(QStringLiteral("warehouse_name")).toString()),
                           ZeltoI18n::pick(QStringLiteral("بەردەست "), QStringLiteral("متوفر "), QStringLiteral("موجود "),
                                           QStringLiteral("On hand "), QStringLiteral("Eldeki "))
                               + isolated(twoDecimals(number(row, "current_qty")))
                               + ZeltoI18n::translate(QStringLiteral(" • پێشنیار "))
                               + isolated(twoDecimals(number(row, "suggested_qty"))),
                           ZeltoColors::orange};
        });
    }, nullptr, 10, [](const Row &row) {
        // A product can be low in several warehouses, so its id alone would not tell the rows
        // apart. The slash keeps the pairs distinct: product 1 in warehouse 23 gives "1/23" and
        // product 12 in warehouse 3 gives "12/3", where plain joining would give "123" for both.
        return row.value(QStringLiteral("product_id")).toString() + QLatin1Char('/')
            + row.value(QStringLiteral("warehouse_id")).toString();
    });
    QWidget *lots = live_part::rowColumn([this] { return m_lists.lots.mid(0, 40); }, [this](const HeldRow &held) {
        return compactRow(0xe86f, held, [](const Row &row) {
            const QVariant days = row.value(QStringLiteral("days_remaining"));
            QColor color = ZeltoColors::blue;
            QString expiry = ZeltoI18n::translate(QStringLiteral("بێ بەسەرچوون"));
            // Null means the lot has no expiry and keeps the blue colour and the text set above.
            // The test must come before the conversion, because a null variant converts to 0 and
            // the lot would look as if it expired today.
            if (!days.isNull()) {
                const qint64 remaining = days.toLongLong();
                // Below zero is past expiry, 0 to 30 is near and 31 or more is far off: -1 gives
                // the error colour, 0 and 30 give orange, 31 gives green.
                color = remaining < 0 ? ZeltoColors::error : (remaining <= 30 ? ZeltoColors::orange : ZeltoColors::green);
                expiry = isolated(QString::number(remaining)) + ZeltoI18n::translate(QStringLiteral(" ڕۆژ"));
            }
            return Compact{row.value(QStringLiteral("product_name")).toString() + QStringLiteral(" • ")
                               + row.value(QStringLiteral("lot_no")).toString(),
                           ZeltoFixedNames::shown(row.value(QStringLiteral("warehouse_name")).toString())
                               + QStringLiteral(" • ") + isolated(twoDecimals(number(row, "quantity_available")))
                               + QStringLiteral(" • ") + expiry,
                           color};
        });
    }, emptyBox(QStringLiteral("هێشتا lot تۆمار نەکراوە.")));
    return scrollBody(
        {section(0xe1bd, QStringLiteral("فرە-کۆگا و کۆنترۆڵی ستۆک"),
                 QStringLiteral("POS لە کۆگای سەرەکی دەفرۆشێت؛ لقەکان بە گواستنەوە کاڵا دەجوڵێنن."),
                 {smallAction(0xe0af, QStringLiteral("کۆگای نوێ"), [this] { addWarehouse(); }, "invNewWarehouse"),
                  filledAction(0xe8d4, QStringLiteral("گواستنەوە [erp transfer]"), [this] { transferStock(); }, "invTransfer"),
                  smallAction(0xe065, QStringLiteral("ژماردنی ستۆک"), [this] { stockCount(); }, "invCount")}),
         warehouses,
         section(0xe7f4, QStringLiteral("Reorder Suggestions"),
                 [this] {
                     // Given as a function, not a finished string, so the count follows m_lists
                     // when the rows are read again.
                     return QString::number(m_lists.reorder.size())
                         + ZeltoI18n::translate(QStringLiteral(" کاڵا گەیشتوونەتە ئاستی داواکردنەوە"));
                 },
                 {smallAction(0xe429, QStringLiteral("ڕێسای Reorder [erp rule action]"), [this] { reorderRule(); }, "invReorderRule")}),
         reorder,
         section(0xe86f, QStringLiteral("Lot / Batch / Expiry"), QStringLiteral("FEFO بۆ فرۆشتن و گواستنەوە خۆکارە.")),
         lots});
}

void ErpControlCenterScreen::addWarehouse()
{
    // The dialog lives on the stack and simpleForm is modal, so the save lambda may capture these
    // locals by reference: they outlast it. The inner lambda given to run() takes copies of the
    // field values instead.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpWarehouseDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QLineEdit *code = lineField(content, "whCode", QStringLiteral("کۆد"));
    QLineEdit *name = lineField(content, "whName", QStringLiteral("ناو"));
    QLineEdit *address = lineField(content, "whAddress", QStringLiteral("ناونیشان"));
    for (QWidget *field : QList<QWidget *>{code, name, address})
        column->addWidget(labelled(field));
    simpleForm(dialog, content, QStringLiteral("کۆگای نوێ"), QStringLiteral("پاشەکەوت"), 480, [&] {
        const QString codeText = code->text();
        const QString nameText = name->text();
        const QString addressText = address->text();
        // The service takes address, code, name, which is not the order of the fields on the form.
        // All three are strings, so a swap would still compile.
        return run([this, codeText, nameText, addressText] { m_erp.addWarehouse(addressText, codeText, nameText); },
            QStringLiteral("کۆگا زیاد کرا."));
    });
}

void ErpControlCenterScreen::transferStock()
{
    // Two warehouses are needed for a source and a different destination, and the preselection of
    // index 1 below relies on it.
    if (m_lists.warehouses.size() < 2 || m_state.products.isEmpty()) {
        message(QStringLiteral("دوو کۆگا و یەک کاڵا پێویستە."));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpTransferDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *from = choice(content, "trFrom", QStringLiteral("لە کۆگای"));
    QComboBox *to = choice(content, "trTo", QStringLiteral("بۆ کۆگای"));
    // The visible name may differ from the stored one, so the id travels as item data and is what
    // the save step reads back.
    for (const Row &row : m_lists.warehouses) {
        from->addItem(ZeltoFixedNames::shown(row.value(QStringLiteral("name")).toString()), row.value(QStringLiteral("id")));
        to->addItem(ZeltoFixedNames::shown(row.value(QStringLiteral("name")).toString()), row.value(QStringLiteral("id")));
    }
    // Both boxes start on their first entry; moving the destination to the second makes the form
    // open with two different warehouses.
    to->setCurrentIndex(1);
    QComboBox *product = choice(content, "trProduct", QStringLiteral("کاڵا"));
    // A product without an id carries an invalid variant, which toLongLong() later turns into 0.
    for (const Product &entry : m_state.products)
        product->addItem(entry.name, entry.id ? QVariant(*entry.id) : QVariant());
    QLineEdit *quantity = numberField(content, "trQuantity", QStringLiteral("بڕ بە یەکەی بنەڕەت"));
    for (QWidget *field : QList<QWidget *>{from, to, product, quantity})
        column->addWidget(labelled(field));
    simpleForm(dialog, content, QStringLiteral("گواستنەوەی ستۆک"), QStringLiteral("Posting"), 520, [&] {
        const qint64 fromId = from->currentData().toLongLong();
        const qint64 toId = to->currentData().toLongLong();
        const qint64 productId = product->currentData().toLongLong();
        // Text that is not a number counts as 0: "2.5" gives 2.5, but "2,5" gives 0 because a
        // comma is not accepted.
        const double qty = fieldNumber(quantity->text(), 0);
        // Source, product and destination ids are all qint64 and the product sits between the two
        // warehouses, so keep this order. The closing true reloads the application state as well,
        // not just the page data.
        return run([this, fromId, toId, productId, qty] { m_erp.transferStock(actor(), fromId, productId, toId, qty); },
            QStringLiteral("ستۆک گوازرایەوە."), true);
    }, postLabel);
}

void ErpControlCenterScreen::stockCount()
{
    // With no warehouse or no product there is nothing to count, so no dialog opens and no message
    // is shown.
    if (m_lists.warehouses.isEmpty() || m_state.products.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpCountDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *warehouse = choice(content, "cntWarehouse", QStringLiteral("کۆگا [warehouse]"));
    for (const Row &row : m_lists.warehouses)
        warehouse->addItem(ZeltoFixedNames::shown(row.value(QStringLiteral("name")).toString()), row.value(QStringLiteral("id")));
    QComboBox *product = choice(content, "cntProduct", QStringLiteral("کاڵا"));
    for (const Product &entry : m_state.products)
        product->addItem(entry.name, entry.id ? QVariant(*entry.id) : QVariant());
    // What the warehouse holds of the product on record, beside the count that replaces it.
    auto *expected = new QLabel(content);
    expected->setObjectName(QStringLiteral("cntExpected"));
    // Finds the chosen product among the stock rows of the chosen warehouse, asking the service
    // again on each change of either box. The widget pointers are captured by value because the
    // connections below keep copies of this lambda.
    const auto showExpected = [this, warehouse, product, expected] {
        const qint64 productId = product->currentData().toLongLong();
        // Stays 0 when the warehouse has no row for the product, so the label reads as zero stock;
        // a blank label is kept for a failed read.
        double quantity = 0;
        try {
            for (const Row &row : m_erp.warehouseStock(warehouse->currentData().toLongLong())) {
                if (wholeNumber(row, "product_id") == productId)
                    quantity = number(row, "quantity");
            }
        } catch (const std::exception &) {
            // Clearing removes the figure of the previous choice, which would otherwise stand
            // beside the new one. Catching here also keeps the exception from leaving a Qt slot.
            expected->clear();
            return;
        }
        expected->setText(ZeltoI18n::translate(QStringLiteral("بڕی تۆمارکراو لە کۆگا:")) + QLatin1Char(' ') + isolated(twoDecimals(quantity)));
    };
    // Connected after the boxes are filled, so adding their first items does not trigger reads.
    // The opening choice therefore needs the direct call below.
    QObject::connect(warehouse, &QComboBox::currentIndexChanged, expected, showExpected);
    QObject::connect(product, &QComboBox::currentIndexChanged, expected, showExpected);
    showExpected();
    QLineEdit *counted = numberField(content, "cntQuantity", QStringLiteral("بڕی ژمێردراو"));
    // The note starts as the same words in every language.
    QLineEdit *note = lineField(content, "cntNote", QStringLiteral("هۆکار/تێبینی"), ZeltoStoredWords::word::physicalCount);
    column->addWidget(labelled(warehouse));
    column->addWidget(labelled(product));
    column->addWidget(expected);
    column->addWidget(labelled(counted));
    column->addWidget(labelled(note));
    simpleForm(dialog, content, QStringLiteral("ژماردنی ستۆک"), QStringLiteral("Posting"), 500, [&] {
        const qint64 warehouseId = warehouse->currentData().toLongLong();
        const qint64 productId = product->currentData().toLongLong();
        // The fallback is -1 rather than 0 because 0 is a real count, an empty shelf. Unreadable
        // text such as "12,5" is thus passed on as -1 and not as a count of nothing.
        const double qty = fieldNumber(counted->text(), -1);
        const QString noteText = note->text();
        return run([this, warehouseId, productId, qty, noteText] {
            // The service takes a list of product and quantity pairs; this form sends one, so a
            // count of 12 for product 7 goes as {{7, 12}}.
            m_erp.postStockCount(actor(), {{productId, qty}}, noteText, warehouseId);
        }, QStringLiteral("Stock count post کرا و valuation/ledger نوێ بوونەوە."), true);
    }, postLabel);
}

void ErpControlCenterScreen::reorderRule()
{
    if (m_lists.warehouses.isEmpty() || m_state.products.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpReorderDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *warehouse = choice(content, "rrWarehouse", QStringLiteral("کۆگا [warehouse]"));
    for (const Row &row : m_lists.warehouses)
        warehouse->addItem(ZeltoFixedNames::shown(row.value(QStringLiteral("name")).toString()), row.value(QStringLiteral("id")));
    QComboBox *product = choice(content, "rrProduct", QStringLiteral("کاڵا"));
    for (const Product &entry : m_state.products)
        product->addItem(entry.name, entry.id ? QVariant(*entry.id) : QVariant());
    QComboBox *supplier = choice(content, "rrSupplier", QStringLiteral("دابینکەری پەسەند"));
    for (const Supplier &entry : m_state.suppliers)
        supplier->addItem(entry.name, entry.id ? QVariant(*entry.id) : QVariant());
    // The product box opens on the first entry, so the limits start from that product; the check
    // at the top guarantees there is one. The target is proposed as twice the minimum, so a
    // minimum stock of 5 gives 5 and 10.
    const double minimumStock = m_state.products.first().minStock;
    QLineEdit *minimum = numberField(content, "rrMinimum", QStringLiteral("Minimum [erp same]"), twoDecimals(minimumStock));
    QLineEdit *target = numberField(content, "rrTarget", QStringLiteral("Target"), twoDecimals(minimumStock * 2));
    // Relies on the box listing the products in the order of m_state.products, so its index is
    // also the list position. The range check covers -1, which Qt sends when nothing is selected.
    // A change of product overwrites limits already typed.
    QObject::connect(product, &QComboBox::currentIndexChanged, content, [this, minimum, target](int index) {
        if (index >= 0 && index < m_state.products.size()) {
            minimum->setText(twoDecimals(m_state.products.at(index).minStock));
            target->setText(twoDecimals(m_state.products.at(index).minStock * 2));
        }
    });
    column->addWidget(labelled(warehouse));
    column->addWidget(labelled(product));
    // With no suppliers the box is left out of the layout, so it must be hidden too, or it would
    // be drawn loose over the other fields.
    if (m_state.suppliers.isEmpty())
        supplier->hide();
    else
        column->addWidget(labelled(supplier));
    auto *limits = new QHBoxLayout;
    limits->addWidget(labelled(minimum));
    limits->addWidget(labelled(target));
    column->addLayout(limits);
    simpleForm(dialog, content, QStringLiteral("ڕێسای Reorder"), QStringLiteral("پاشەکەوت"), 520, [&] {
        const qint64 warehouseId = warehouse->currentData().toLongLong();
        const qint64 productId = product->currentData().toLongLong();
        // The preferred supplier is optional: without suppliers, or when the chosen one has no id,
        // the rule is sent with none. Converting the invalid variant directly would send 0 as if
        // it were an id.
        const std::optional<qint64> supplierId = m_state.suppliers.isEmpty() || !supplier->currentData().isValid()
            ? std::nullopt
            : std::optional<qint64>(supplier->currentData().toLongLong());
        const double minimumValue = fieldNumber(minimum->text(), 0);
        const double targetValue = fieldNumber(target->text(), 0);
        // reloadApp keeps its default here, so the page data is read again but the application
        // state is not.
        return run([this, supplierId, productId, warehouseId, minimumValue, targetValue] {
            m_erp.setReorderRule(supplierId, productId, warehouseId, minimumValue, targetValue);
        }, QStringLiteral("ڕێسای reorder پاشەکەوت کرا."));
    });
}
