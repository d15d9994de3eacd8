/*
 * Drives purchasing from order to posted supplier bill: two live lists of cards, and the dialogs
 * their buttons open. A row's status decides which buttons its card offers, so an order moves
 * through submitting, approving, receiving and billing, and a bill through matching, landed cost
 * and posting. The dialogs read their fields on confirm and pass plain values to m_erp inside run,
 * whose result tells the form whether the step succeeded. Rows come from m_lists, while suppliers,
 * products and the main currency come from m_state.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "screens/erp/erp_order_form.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/text.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace form_ui;

// The lists are given as functions rather than finished rows, so each can be read from m_lists
// again when the live part asks for it. The empty box stands in when a list has no rows.
QWidget *ErpControlCenterScreen::procurementTab()
{
    return scrollBody(
        {section(0xf1cc, QStringLiteral("ڕێڕەوی کڕین و پەسەندکردن"),
                 QStringLiteral("هەموو فاکتورێکی دابینکەر پێش posting لەگەڵ PO و GRN ـەکەی یەکسان دەکرێت."),
                 {filledAction(icons::glyph::add, QStringLiteral("PO ـی نوێ"), [this] { newPurchaseOrder(); }, "erpNewPo")}),
         live_part::rowColumn([this] { return m_lists.purchaseOrders; }, [this](const HeldRow &row) { return orderCard(row); },
                   emptyBox(QStringLiteral("هێشتا هیچ PO یەک نییە."))),
         section(0xe2c7, QStringLiteral("فاکتوری دابینکەر و three-way matching"),
                 QStringLiteral("داواکراو ↔ وەرگیراو ↔ فاکتورکراو + landed cost")),
         live_part::rowColumn([this] { return m_lists.supplierBills; }, [this](const HeldRow &row) { return billCard(row); },
                   emptyBox(QStringLiteral("هێشتا هیچ فاکتوری دابینکەری ERP نییە.")))});
}

// Builds one order's card. The actions are conditions paired with button makers, so the set of
// buttons follows the row's status instead of being fixed when the card is made.
QWidget *ErpControlCenterScreen::orderCard(const HeldRow &held)
{
    // The steps by status: draft can be submitted; submitted can be approved or rejected; approved
    // and partially_received can be received; partially_received and received can be billed. A
    // partially received order can therefore offer both receiving and billing, which lets the
    // goods of one delivery be invoiced before the next arrives.
    const QList<CardAction> actions{
        writeAction(statusIn({"draft"}), 0xe163, QStringLiteral("ناردن بۆ پەسەند"), "poSubmit",
                    [this](qint64 id) { m_erp.submitPurchaseOrder(id); }, QStringLiteral("PO نێردرا بۆ پەسەندکردن.")),
        writeAction(statusIn({"submitted"}), 0xe86c, QStringLiteral("پەسەندکردن"), "poApprove",
                    [this](qint64 id) { m_erp.approvePurchaseOrder(id, actor(), true); }, QStringLiteral("PO پەسەند کرا.")),
        {statusIn({"submitted"}), [this](const HeldRow &row) {
             // The button keeps the held row and reads it on click, so the dialog starts from the
             // row as it is then. Row(*row) makes a copy, so the dialog's values stay the same
             // even if the held row is refreshed while it is open.
             return smallAction(0xe5c9, QStringLiteral("ڕەتکردنەوە"), [this, row] { rejectOrder(Row(*row)); }, "poReject");
         }},
        {statusIn({"approved", "partially_received"}), [this](const HeldRow &row) {
             return smallAction(0xe1bd, QStringLiteral("GRN / وەرگرتن"), [this, row] { receiveOrder(Row(*row)); }, "poReceive");
         }},
        {[](const Row &row) {
             // Billing needs received goods that no bill covers yet. With 10 received and 4
             // billed, 6 remain and the button shows; with 10 and 10 it does not. The 0.0001
             // margin keeps a tiny rounding remainder of the doubles from counting as unbilled
             // goods.
             return statusIn({"partially_received", "received"})(row)
                 && number(row, "received_qty") - number(row, "billed_qty") > 0.0001;
         },
         [this](const HeldRow &row) {
             return smallAction(0xef6e, QStringLiteral("فاکتوری دابینکەر"), [this, row] { createBill(Row(*row)); }, "poBill");
         }},
    };
    // The text is built from the row passed to this function, not from the captured card row, so
    // it can be produced again for newer data.
    QWidget *card = recordCard(held, [this](const Row &row) {
        return Record{0xe8cc,
                      row.value(QStringLiteral("po_no")).toString() + QStringLiteral(" • ")
                          + row.value(QStringLiteral("supplier_name")).toString(),
                      row.value(QStringLiteral("status")).toString(),
                      {ZeltoI18n::translate(QStringLiteral("کۆی گشتی: "))
                           + money(row.value(QStringLiteral("total")), row.value(QStringLiteral("currency"))),
                       ZeltoI18n::translate(QStringLiteral("داواکراو ")) + isolated(twoDecimals(number(row, "ordered_qty")))
                           + ZeltoI18n::translate(QStringLiteral(" • وەرگیراو "))
                           + isolated(twoDecimals(number(row, "received_qty")))
                           + ZeltoI18n::translate(QStringLiteral(" • فاکتورکراو "))
                           + isolated(twoDecimals(number(row, "billed_qty")))
                           + ZeltoI18n::translate(QStringLiteral(" • وەرگیراوی فاکتورنەکراو "))
                           + isolated(twoDecimals(number(row, "received_unbilled_qty")))}};
    }, actions);
    // The id alone does not tell an order from a bill, since both kinds of card store theirs under
    // recordId. recordKind has to be read together with it.
    card->setProperty("recordId", wholeNumber(*held));
    card->setProperty("recordKind", QStringLiteral("purchase_order"));
    return card;
}

// Works like orderCard, with the bill's own statuses and actions.
QWidget *ErpControlCenterScreen::billCard(const HeldRow &held)
{
    // A bill in exception can be matched again, given more landed cost or voided, but it cannot be
    // posted until it is matched. Posting is offered for matched and also for posting, so a bill
    // that is still in that state can be posted again. Once a bill is in posting, it can no longer
    // be voided or given landed cost from here.
    const QList<CardAction> actions{
        {statusIn({"draft", "exception"}), [this](const HeldRow &row) {
             return smallAction(0xe877, QStringLiteral("Matching"), [this, row] { matchBill(Row(*row)); }, "billMatch");
         }},
        {statusIn({"draft", "matched", "exception"}), [this](const HeldRow &row) {
             return smallAction(0xe558, QStringLiteral("Landed cost"), [this, row] { addLandedCost(Row(*row)); }, "billLanded");
         }},
        writeAction(statusIn({"matched", "posting"}), 0xe5ca, QStringLiteral("Posting"), "billPost",
                    [this](qint64 id) { m_erp.postMatchedSupplierBill(id); },
                    QStringLiteral("فاکتور post کرا و کۆگا/قەرز/ledger نوێ بوونەوە."), true),
        {statusIn({"draft", "exception", "matched"}), [this](const HeldRow &row) {
             return smallAction(0xe14b, QStringLiteral("هەڵوەشاندنەوە"), [this, row] { voidBill(Row(*row)); }, "billVoid");
         }},
    };
    QWidget *card = recordCard(held, [this](const Row &row) {
        const QString status = row.value(QStringLiteral("status")).toString();
        QString title = row.value(QStringLiteral("bill_no")).toString();
        const QString supplierNumber = row.value(QStringLiteral("supplier_invoice_no")).toString();
        // The supplier's own number is optional, so the brackets appear only when there is one:
        // bill "B-7" with supplier number "55" reads "B-7 (55)".
        if (!supplierNumber.isEmpty())
            title += QStringLiteral(" (") + supplierNumber + QLatin1Char(')');
        return Record{status == QLatin1String("exception") ? char16_t(0xe002) : char16_t(0xe873),
                      title + QStringLiteral(" • ") + row.value(QStringLiteral("supplier_name")).toString(), status,
                      {row.value(QStringLiteral("po_no")).toString() + QStringLiteral(" • ")
                           + money(row.value(QStringLiteral("total")), row.value(QStringLiteral("currency"))),
                       ZeltoI18n::translate(QStringLiteral("Landed cost: "))
                           + money(row.value(QStringLiteral("landed_cost")), row.value(QStringLiteral("currency"))),
                       localizedMatchNote(row.value(QStringLiteral("match_note")).toString())}};
    }, actions);
    card->setProperty("recordId", wholeNumber(*held));
    card->setProperty("recordKind", QStringLiteral("supplier_bill"));
    return card;
}

// Matching can finish without an error and still find differences, so the result map has to be
// checked as well as the call.
void ErpControlCenterScreen::matchBill(const Row &row)
{
    run([this, row] {
        const QVariantMap result = m_erp.matchSupplierBill(wholeNumber(row));
        // A mismatch is turned into an exception so that the action does not end normally, which
        // would count as a successful match. Each difference is localized on its own before they
        // are joined into one message.
        if (!result.value(QStringLiteral("matched")).toBool()) {
            QStringList parts;
            for (const QString &exception : result.value(QStringLiteral("exceptions")).toStringList())
                parts << localizedMatchNote(exception);
            throw StateError(parts.join(QStringLiteral(" • ")));
        }
    }, QStringLiteral("Three-way matching سەرکەوتوو بوو."));
}

// Fills an OrderForm for a purchase, then translates the positions that come back into suppliers
// and products for m_erp.
void ErpControlCenterScreen::newPurchaseOrder()
{
    // Both lists must have entries: the form asks for the price of product 0 as soon as it opens,
    // and an order cannot be saved without a supplier.
    if (m_state.suppliers.isEmpty() || m_state.products.isEmpty()) {
        message(QStringLiteral("سەرەتا دابینکەر و کاڵا زیاد بکە."));
        return;
    }
    // The values are given in the order in which OrderForm declares its fields, so a field added
    // or moved there must be matched here. The empty braces are the party list, the product list
    // and save, all filled in below before the form is shown.
    OrderForm form{QLatin1String("po"), QStringLiteral("erpNewPoDialog"), "Supplier", QStringLiteral("دابینکەر"), {}, {},
                   "UnitCost", QStringLiteral("نرخی یەکە [erp unit cost]"),
                   [this](int index) { return m_state.products.at(index).costPrice; },
                   [this](int index) { return m_state.products.at(index).name; },
                   QStringLiteral("PO ـی نوێ [erp order form]"), QStringLiteral("دروستکردن"), 620, {}};
    // Parties and products are appended in the order of m_state, without skipping any. Position 2
    // in the form is thus position 2 in m_state, which the price, name and save functions rely on.
    for (const Supplier &entry : m_state.suppliers)
        form.parties << entry.name;
    // The choice shows name and SKU, to tell products of the same name apart, whereas an added
    // line shows the name alone through productName.
    for (const Product &entry : m_state.products)
        form.products << entry.name + QStringLiteral(" • ") + entry.sku;
    form.save = [this](const OrderEntry &entry) {
        // The supplier and the products are copied out by position first, so the action run below
        // works on these copies and no longer depends on list positions.
        const Supplier chosen = m_state.suppliers.at(entry.party);
        QList<PurchaseItem> items;
        for (const OrderLine &line : entry.lines) {
            PurchaseItem item;
            item.product = m_state.products.at(line.product);
            item.qty = line.quantity;
            item.unitCost = line.price;
            // The form has no choice of unit, so each line goes in with a factor of 1 and with the
            // quantity as typed.
            item.unitFactor = 1;
            items.append(item);
        }
        // The currency is read once, so the order and the exchange rate looked up for it refer to
        // the same currency.
        const QString currency = m_state.currency;
        return run([this, chosen, items, entry, currency] {
            m_erp.createPurchaseOrder(actor(), currency, items, entry.note, chosen, entry.discount,
                                      exchangeRateFor(currency), entry.tax);
        }, QStringLiteral("PO بە سەرکەوتوویی دروست کرا."));
    };
    orderForm(form);
}

void ErpControlCenterScreen::rejectOrder(const Row &row)
{
    askReason("erpRejectDialog", "rejectReason", QStringLiteral("هۆکار"), QStringLiteral("هۆکاری ڕەتکردنەوەی PO"),
              QStringLiteral("پاشەکەوت"), [&](const QString &text) {
                  // Rejection goes through the same call as approval: false marks the refusal and
                  // the typed text is its reason. The result of run is returned so that the reason
                  // dialog learns whether the step succeeded.
                  return run([this, row, text] { m_erp.approvePurchaseOrder(wholeNumber(row), actor(), false, text); },
                             QStringLiteral("PO ڕەتکرایەوە و هۆکارەکە تۆمار کرا."));
              });
}

// Records a delivery against an order, with one box of fields for each order item. A failed read
// of the items or an empty warehouse list ends it before a dialog is built.
void ErpControlCenterScreen::receiveOrder(const Row &row)
{
    Rows items;
    try {
        items = m_erp.purchaseOrderItems(wholeNumber(row));
    } catch (const std::exception &) {
        return;
    }
    if (m_lists.warehouses.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpReceiveDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *warehouse = choice(content, "grnWarehouse", QStringLiteral("کۆگای وەرگرتن"));
    // The shown name may differ from the stored one, so the warehouse id travels as the entry's
    // data and is read back from there on confirm.
    for (const Row &entry : m_lists.warehouses)
        warehouse->addItem(ZeltoFixedNames::shown(entry.value(QStringLiteral("name")).toString()), entry.value(QStringLiteral("id")));
    column->addWidget(labelled(warehouse));
    // Keeps an order item's id next to the fields typed for it, so that the confirm step needs
    // neither the item rows nor their order. The pointers do not own the fields; those belong to
    // their parent widgets.
    struct LineFields
    {
        qint64 orderLineId;
        QLineEdit *accepted;
        QLineEdit *rejected;
        QLineEdit *lot;
        QLineEdit *made;
        QLineEdit *expires;
    };
    QList<LineFields> fields;
    for (const Row &item : items) {
        auto *box = new QFrame(content);
        box->setFrameShape(QFrame::StyledPanel);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(new QLabel(item.value(QStringLiteral("product_name")).toString(), box));
        auto *grid = new QHBoxLayout;
        // The accepted quantity starts at what is still to come: 10 ordered and 4 received offers
        // 6. If more was received than ordered, say 12 of 10, the difference of -2 is raised to 0.
        LineFields line{wholeNumber(item),
                        numberField(box, "grnAccepted", QStringLiteral("قبوڵکراو"),
                                  twoDecimals(std::max(number(item, "ordered_qty") - number(item, "received_qty"), 0.0))),
                        numberField(box, "grnRejected", QStringLiteral("ڕەتکراوە"), QStringLiteral("0")),
                        lineField(box, "grnLot", QStringLiteral("لۆت / Batch")),
                        lineField(box, "grnMade", QStringLiteral("MFG YYYY-MM-DD")),
                        lineField(box, "grnExpires", QStringLiteral("بەسەرچوون YYYY-MM-DD"))};
        for (QLineEdit *field : {line.accepted, line.rejected, line.lot, line.made, line.expires})
            grid->addWidget(labelled(field));
        boxColumn->addLayout(grid);
        column->addWidget(box);
        fields.append(line);
    }
    simpleForm(dialog, content, QStringLiteral("GRN / وەرگرتنی کاڵا"), QStringLiteral("Posting ـی GRN"), 700, [&] {

        QList<ErpReceiptLine> lines;
        for (const LineFields &line : fields) {
            ErpReceiptLine receipt;
            receipt.purchaseOrderItemId = line.orderLineId;
            receipt.acceptedQty = fieldNumber(line.accepted->text(), 0);
            receipt.rejectedQty = fieldNumber(line.rejected->text(), 0);
            // An item with nothing accepted and nothing rejected is left out, and its dates are
            // not checked. An item with only rejected goods, such as 0 accepted and 2 rejected, is
            // still recorded.
            if (!(receipt.acceptedQty + receipt.rejectedQty > 0))
                continue;
            receipt.lotNo = line.lot->text();
            // A typed date that is not a date is refused rather than dropped.
            const std::optional<QDate> made = typedDate(line.made->text());
            const std::optional<QDate> expires = typedDate(line.expires->text());
            // A date without a value is allowed and stays unset in the receipt. A single invalid
            // date stops the whole confirm before m_erp is called, so no part of the delivery is
            // recorded and the form keeps what was typed.
            if ((made && !made->isValid()) || (expires && !expires->isValid())) {
                message(QStringLiteral("بەروار دەبێت بەم شێوەیە بێت: YYYY-MM-DD"), true);
                return false;
            }
            receipt.manufacturedAt = made;
            receipt.expiresAt = expires;
            lines.append(receipt);
        }
        // One warehouse is chosen for the whole delivery, so splitting goods between warehouses
        // takes separate receipts.
        const qint64 warehouseId = warehouse->currentData().toLongLong();
        return run([this, row, lines, warehouseId] { m_erp.receiveGoods(actor(), lines, wholeNumber(row), warehouseId); },
            QStringLiteral("GRN تۆمار کرا؛ کاڵاکان کاتێک دەچنە کۆگاوە کە فاکتورەکەیان post بکرێت."));
    });
}

// Creates a supplier bill from an order's items, following the pattern of receiveOrder: read the
// items, offer the open quantities, and collect the lines on confirm.
void ErpControlCenterScreen::createBill(const Row &row)
{
    Rows items;
    try {
        items = m_erp.purchaseOrderItems(wholeNumber(row));
    } catch (const std::exception &) {
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpBillDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QLineEdit *supplierNumberField = lineField(content, "billSupplierNo", QStringLiteral("ژمارەی فاکتوری دابینکەر"));
    column->addWidget(labelled(supplierNumberField));
    // Each tuple holds the order item's id, its quantity field and its cost field, in the order in
    // which the confirm step unpacks them.
    QList<std::tuple<qint64, QLineEdit *, QLineEdit *>> fields;
    for (const Row &item : items) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(item.value(QStringLiteral("product_name")).toString(), content), 1);
        // The offered quantity is what was received but not yet billed: 6 received and 2 billed
        // gives 4. It is not held below 0, and it is based on received rather than ordered goods.
        QLineEdit *qty = numberField(content, "billQty", QStringLiteral("بڕ [erp bill qty]"),
                                   twoDecimals(std::max(number(item, "received_qty") - number(item, "billed_qty"), 0.0)));
        // The cost starts from the order's unit cost, but it can be changed to what the supplier
        // really charged.
        QLineEdit *cost = numberField(content, "billCost", QStringLiteral("تێچوو"), twoDecimals(number(item, "unit_cost")));
        line->addWidget(labelled(qty));
        line->addWidget(labelled(cost));
        column->addLayout(line);
        fields.append({wholeNumber(item), qty, cost});
    }
    QLineEdit *discount = numberField(content, "billDiscount", QStringLiteral("داشکاندن"), QStringLiteral("0"));
    QLineEdit *tax = numberField(content, "billTax", QStringLiteral("باج %"), QStringLiteral("0"));
    auto *amounts = new QHBoxLayout;
    amounts->addWidget(labelled(discount));
    amounts->addWidget(labelled(tax));
    column->addLayout(amounts);
    simpleForm(dialog, content, QStringLiteral("فاکتوری دابینکەر"), QStringLiteral("تۆمارکردن"), 650, [&] {
        QList<ErpBillLine> lines;
        for (const auto &[orderLineId, qty, cost] : fields) {
            const double quantity = fieldNumber(qty->text(), 0);
            // Setting a quantity to 0 is how an item is left off this bill. Its cost is then
            // ignored.
            if (!(quantity > 0))
                continue;
            lines.append(ErpBillLine{orderLineId, quantity, fieldNumber(cost->text(), 0)});
        }
        // The fields are read before run, so the action carries plain values and does not touch
        // the dialog's widgets.
        const QString supplierNumber = supplierNumberField->text();
        const double discountValue = fieldNumber(discount->text(), 0);
        const double taxValue = fieldNumber(tax->text(), 0);
        return run([this, row, lines, supplierNumber, discountValue, taxValue] {
            m_erp.createSupplierBill(lines, wholeNumber(row), supplierNumber, discountValue, taxValue);
        }, QStringLiteral("فاکتور تۆمار کرا؛ ئێستا matching بکە."));
    });
}

// Adds an extra cost, such as freight, to a bill, together with the rule for spreading it over the
// bill's lines.
void ErpControlCenterScreen::addLandedCost(const Row &row)
{
    // The amount is recorded in the bill's currency. A bill whose currency is missing or only
    // spaces falls back to the main currency.
    const QString currency = row.value(QStringLiteral("currency")).toString().trimmed().isEmpty()
        ? m_state.currency
        : row.value(QStringLiteral("currency")).toString();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpLandedDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QLineEdit *type = lineField(content, "landedType", QStringLiteral("جۆر: گواستنەوە/گومرگ..."),
                                ZeltoI18n::translate(QStringLiteral("گواستنەوە [erp freight]")));
    QLineEdit *amount = numberField(content, "landedAmount", QStringLiteral("بڕی پارە"));
    QComboBox *basis = choice(content, "landedBasis", QStringLiteral("بنەمای دابەشکردن"));
    // The labels change with the language, while the words value, quantity and equal stay fixed as
    // the entries' data. Those words are what m_erp receives, so they must not be translated.
    basis->addItem(ZeltoI18n::translate(QStringLiteral("نرخ [erp basis value]")), QStringLiteral("value"));
    basis->addItem(ZeltoI18n::translate(QStringLiteral("بڕ [erp basis quantity]")), QStringLiteral("quantity"));
    basis->addItem(ZeltoI18n::translate(QStringLiteral("یەکسان")), QStringLiteral("equal"));
    for (QWidget *field : QList<QWidget *>{type, amount, basis})
        column->addWidget(labelled(field));
    simpleForm(dialog, content, QStringLiteral("Landed Cost"), QStringLiteral("زیادکردن"), 440, [&] {
        const QString typeText = type->text();
        const double value = fieldNumber(amount->text(), 0);
        const QString basisWord = basis->currentData().toString();
        return run([this, row, typeText, value, basisWord, currency] {
            m_erp.addLandedCost(basisWord, typeText, currency, wholeNumber(row), value);
        }, QStringLiteral("Landed cost زیاد کرا و لە posting دابەش دەکرێت."));
    });
}

void ErpControlCenterScreen::voidBill(const Row &row)
{
    askReason("erpVoidDialog", "voidReason", QStringLiteral("هۆکاری پێویست"),
              QStringLiteral("هەڵوەشاندنەوەی فاکتوری دابینکەر"), QStringLiteral("پاشەکەوت"), [&](const QString &text) {
                  // The row and the reason are copied into the action, and actor() is asked for
                  // when the action runs. The returned result tells the reason dialog whether the
                  // bill was voided.
                  return run([this, row, text] { m_erp.voidSupplierBill(wholeNumber(row), actor(), text); },
                             QStringLiteral("فاکتور هەڵوەشایەوە؛ دەتوانیت فاکتورێکی ڕاست دروست بکەیت."));
              });
}
