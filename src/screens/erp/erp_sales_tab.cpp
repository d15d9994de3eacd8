/*
 * Builds the sales-order tab: a section with a button for a new order, above a column of order
 * cards drawn from m_lists.salesOrders. Each card offers buttons according to the order's status,
 * and these lead to confirming, fulfilling or cancelling it through m_erp. Creating, fulfilling
 * and cancelling first collect input in a form or dialog, then hand the write to run() together
 * with the text for success. The forms work on copies of a row or on positions in the m_state
 * lists, so those lists and the form's own lists must stay in the same order.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "core/i18n/stored_words.h"
#include "screens/erp/erp_order_form.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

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

QWidget *ErpControlCenterScreen::salesOrdersTab()
{
    // The rows come through a callback that reads m_lists.salesOrders when it is called, not from
    // a list captured while the tab is being built.
    return scrollBody(
        {section(0xe558, QStringLiteral("فەرمان تا گەیاندن و وەسڵ"),
                 QStringLiteral("Available-to-promise • پەسەندکردن • پسوڵەی گەیاندن • وەسڵ • audit"),
                 {filledAction(icons::glyph::add, QStringLiteral("فەرمانی نوێ"), [this] { newSalesOrder(); },
                               "erpNewSalesOrder")}),
         live_part::rowColumn([this] { return m_lists.salesOrders; }, [this](const HeldRow &row) { return salesOrderCard(row); },
                   emptyBox(QStringLiteral("هێشتا فەرمانی فرۆشتن نییە.")))});
}

QWidget *ErpControlCenterScreen::salesOrderCard(const HeldRow &held)
{
    // The status decides the buttons: a draft can be confirmed or cancelled, a confirmed order
    // fulfilled or cancelled, and a processing order only fulfilled. Any other status, such as
    // fulfilled, matches no entry here.
    const QList<CardAction> actions{
        writeAction(statusIn({"draft"}), 0xe86c, QStringLiteral("پەسەندکردن [erp confirm order]"), "soConfirm",
                    [this](qint64 id) { m_erp.confirmSalesOrder(id, actor()); },
                    QStringLiteral("فەرمان پەسەند کرا و ستۆک پارێزرا.")),
        {statusIn({"confirmed", "processing"}), [this](const HeldRow &row) {
             // The button keeps the held row by value, and the click passes on a fresh copy of its
             // data. That copy lives until the call returns, so the dialog's row does not depend
             // on the list staying unchanged meanwhile.
             return smallAction(0xe558, QStringLiteral("گەیاندن و وەسڵ"), [this, row] { fulfillSalesOrder(Row(*row)); },
                                "soFulfill");
         }},
        {statusIn({"draft", "confirmed"}), [this](const HeldRow &row) {
             return smallAction(0xe5c9, QStringLiteral("هەڵوەشاندنەوە [erp cancel order]"), [this, row] { cancelSalesOrder(Row(*row)); },
                                "soCancel");
         }},
    };
    QWidget *card = recordCard(held, [this](const Row &row) {
        const QString status = row.value(QStringLiteral("status")).toString();
        // The line count is cast to a whole number, while the quantities below go through
        // twoDecimals() because they may be fractional.
        QStringList lines{money(row.value(QStringLiteral("total")), row.value(QStringLiteral("currency")))
                              + QStringLiteral(" • ") + isolated(QString::number(static_cast<qint64>(number(row, "line_count"))))
                              + QStringLiteral(" lines"),
                          ZeltoI18n::translate(QStringLiteral("داواکراو ")) + isolated(twoDecimals(number(row, "ordered_qty")))
                              + ZeltoI18n::translate(QStringLiteral(" • گەیەندراو "))
                              + isolated(twoDecimals(number(row, "fulfilled_qty")))};
        const QString deliveryNo = row.value(QStringLiteral("delivery_no")).toString();
        // Delivery and invoice numbers share a third line, added only once the row has a delivery
        // number. Before that the card has two lines.
        if (!deliveryNo.isEmpty())
            lines << deliveryNo + QStringLiteral(" • ") + row.value(QStringLiteral("invoice_no")).toString();
        return Record{status == QLatin1String("fulfilled") ? char16_t(0xf06e) : char16_t(0xe558),
                      row.value(QStringLiteral("order_no")).toString() + QStringLiteral(" • ")
                          + ZeltoStoredWords::text(row.value(QStringLiteral("customer_name")).toString()),
                      status, lines};
    }, actions);
    // These properties let code that holds only the widget tell which record it shows.
    card->setProperty("recordId", wholeNumber(*held));
    card->setProperty("recordKind", QStringLiteral("sales_order"));
    return card;
}

void ErpControlCenterScreen::newSalesOrder()
{
    // The form picks a customer and products by position, so with either list empty there would be
    // nothing valid to pick.
    if (m_state.customers.isEmpty() || m_state.products.isEmpty()) {
        message(QStringLiteral("سەرەتا کڕیار و کاڵا زیاد بکە."));
        return;
    }
    // Both callbacks receive a position in m_state.products; form.products below is filled in that
    // same order, which is what makes the position valid.
    OrderForm form{QLatin1String("so"), QStringLiteral("erpNewSalesOrderDialog"), "Customer", QStringLiteral("کڕیار"), {}, {},
                   "Price", QStringLiteral("نرخ"), [this](int index) { return m_state.products.at(index).salePrice; },
                   [this](int index) { return m_state.products.at(index).name; },
                   QStringLiteral("فەرمانی فرۆشتنی نوێ"), QStringLiteral("تۆمارکردن [erp save order]"), 640, {}};
    for (const Customer &entry : m_state.customers)
        form.parties << entry.name;
    for (const Product &entry : m_state.products)
        form.products << entry.name + QStringLiteral(" • ") + twoDecimals(entry.stock);
    // The entry holds positions, not ids. They are turned back into a customer and products here,
    // before the write starts.
    form.save = [this](const OrderEntry &entry) {
        const Customer chosen = m_state.customers.at(entry.party);
        QList<SaleItem> items;
        for (const OrderLine &line : entry.lines) {
            SaleItem item;
            item.product = m_state.products.at(line.product);
            item.qty = line.quantity;
            item.unitPrice = line.price;
            item.unitLabel = item.product.unitLabel;
            // A factor of 1 goes with the product's own unit label: a quantity of 3 means 3 of
            // that unit.
            item.unitFactor = 1;
            items.append(item);
        }
        const QString noteText = entry.note.trimmed();
        // Read once, so that the order and its exchange rate are based on the same currency.
        const QString currency = m_state.currency;
        return run([this, chosen, items, noteText, entry, currency] {
            m_erp.createSalesOrder(actor(), currency, chosen, items, noteText, entry.discount, exchangeRateFor(currency),
                                   entry.tax);
        }, QStringLiteral("فەرمانی فرۆشتن تۆمار کرا."));
    };
    orderForm(form);
}

void ErpControlCenterScreen::fulfillSalesOrder(const Row &row)
{
    // The dialog is a local and the save callback captures by reference, so simpleForm() must be
    // finished with both before this method returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpFulfillDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QLineEdit *receiver = lineField(content, "soReceiver", QStringLiteral("ناوی وەرگر"));
    QLineEdit *proof = lineField(content, "soProof", QStringLiteral("ژمارەی بەڵگە/واژوو"));
    column->addWidget(labelled(receiver));
    column->addWidget(labelled(proof));
    simpleForm(dialog, content, QStringLiteral("بەڵگەی گەیاندن"), QStringLiteral("گەیاندن و وەسڵ"), 480, [&] {
        const qint64 orderId = static_cast<qint64>(number(row, "id"));
        const QString receiverText = receiver->text().trimmed();
        const QString proofText = proof->text().trimmed();
        // The service takes the proof before the receiver, the reverse of the order of the fields
        // on the form.
        return run([this, orderId, receiverText, proofText] { m_erp.fulfillSalesOrder(actor(), orderId, proofText, receiverText); },
            QStringLiteral("گەیاندن و وەسڵ بە سەرکەوتوویی تۆمار کران."), true);
    });
}

void ErpControlCenterScreen::cancelSalesOrder(const Row &row)
{
    const qint64 orderId = wholeNumber(row);
    askReason("erpCancelOrderDialog", "soCancelReason", QStringLiteral("هۆکاری ورد"),
              QStringLiteral("هەڵوەشاندنەوەی فەرمانی فرۆشتن"), QStringLiteral("هەڵوەشاندنەوەی فەرمان"),
              [&](const QString &text) {
                  // Trimming turns a reason of nothing but spaces into an empty one. Here the
                  // order id comes before the actor, unlike in the create and fulfil calls.
                  return run([this, orderId, reason = text.trimmed()] { m_erp.cancelSalesOrder(orderId, actor(), reason); },
                             QStringLiteral("فەرمان هەڵوەشێنرایەوە."));
              }, QStringLiteral("پاشگەز [erp back]"));
}
