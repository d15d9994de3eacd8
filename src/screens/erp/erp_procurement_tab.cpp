#include "screens/erp/erp_control_center_screen.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "services/database/database_service.h"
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

QWidget *ErpControlCenterScreen::procurementTab()
{
    QList<QWidget *> children;
    children << section(0xf1cc, QStringLiteral("ڕێڕەوی کڕین و پەسەندکردن"),
                        QStringLiteral("هەموو فاکتورێکی دابینکەر پێش posting لەگەڵ PO و GRN ـەکەی یەکسان دەکرێت."),
                        {filledAction(icons::glyph::add, QStringLiteral("PO ـی نوێ"), [this] { newPurchaseOrder(); },
                                      "erpNewPo")});
    if (m_lists.purchaseOrders.isEmpty())
        children << emptyBox(QStringLiteral("هێشتا هیچ PO یەک نییە."));
    for (const Row &row : m_lists.purchaseOrders)
        children << orderCard(row);
    children << section(0xe2c7, QStringLiteral("فاکتوری دابینکەر و three-way matching"),
                        QStringLiteral("داواکراو ↔ وەرگیراو ↔ فاکتورکراو + landed cost"));
    if (m_lists.supplierBills.isEmpty())
        children << emptyBox(QStringLiteral("هێشتا هیچ فاکتوری دابینکەری ERP نییە."));
    for (const Row &row : m_lists.supplierBills)
        children << billCard(row);
    return scrollBody(children);
}

QWidget *ErpControlCenterScreen::orderCard(const Row &row)
{
    const QString status = row.value(QStringLiteral("status")).toString();
    QList<QWidget *> actions;
    if (status == QLatin1String("draft")) {
        actions << smallAction(0xe163, QStringLiteral("ناردن بۆ پەسەند"), [this, row] {
            run([this, row] { m_erp.submitPurchaseOrder(wholeNumber(row), actor()); }, QStringLiteral("PO نێردرا بۆ پەسەندکردن."));
        }, "poSubmit");
    }
    if (status == QLatin1String("submitted")) {
        actions << smallAction(0xe86c, QStringLiteral("پەسەندکردن"), [this, row] {
            std::function<bool()> check;
            if (!managerApproval(check))
                return;
            run([this, row, check] {
                m_state.database._requireManagerApproval(check);
                m_erp.approvePurchaseOrder(wholeNumber(row), actor(), true);
            }, QStringLiteral("PO پەسەند کرا."));
        }, "poApprove");
        actions << smallAction(0xe5c9, QStringLiteral("ڕەتکردنەوە"), [this, row] { rejectOrder(row); }, "poReject");
    }
    if (status == QLatin1String("approved") || status == QLatin1String("partially_received"))
        actions << smallAction(0xe1bd, QStringLiteral("GRN / وەرگرتن"), [this, row] { receiveOrder(row); }, "poReceive");
    if ((status == QLatin1String("partially_received") || status == QLatin1String("received"))
        && number(row, "received_qty") - number(row, "billed_qty") > 0.0001)
        actions << smallAction(0xef6e, QStringLiteral("فاکتوری دابینکەر"), [this, row] { createBill(row); }, "poBill");

    QWidget *card = recordCard(0xe8cc,
                               {ZeltoI18n::translate(QStringLiteral("کۆی گشتی: "))
                                    + money(row.value(QStringLiteral("total")), row.value(QStringLiteral("currency"))),
                                ZeltoI18n::translate(QStringLiteral("داواکراو ")) + isolated(twoDecimals(number(row, "ordered_qty")))
                                    + ZeltoI18n::translate(QStringLiteral(" • وەرگیراو "))
                                    + isolated(twoDecimals(number(row, "received_qty")))
                                    + ZeltoI18n::translate(QStringLiteral(" • فاکتورکراو "))
                                    + isolated(twoDecimals(number(row, "billed_qty")))
                                    + ZeltoI18n::translate(QStringLiteral(" • وەرگیراوی فاکتورنەکراو "))
                                    + isolated(twoDecimals(number(row, "received_unbilled_qty")))},
                               status,
                               row.value(QStringLiteral("po_no")).toString() + QStringLiteral(" • ")
                                   + row.value(QStringLiteral("supplier_name")).toString(),
                               actions);
    card->setProperty("recordId", wholeNumber(row));
    card->setProperty("recordKind", QStringLiteral("purchase_order"));
    return card;
}

QWidget *ErpControlCenterScreen::billCard(const Row &row)
{
    const QString status = row.value(QStringLiteral("status")).toString();
    QList<QWidget *> actions;
    if (status == QLatin1String("draft") || status == QLatin1String("exception"))
        actions << smallAction(0xe877, QStringLiteral("Matching"), [this, row] { matchBill(row); }, "billMatch");
    if (status == QLatin1String("draft") || status == QLatin1String("matched") || status == QLatin1String("exception"))
        actions << smallAction(0xe558, QStringLiteral("Landed cost"), [this, row] { addLandedCost(row); }, "billLanded");
    if (status == QLatin1String("matched") || status == QLatin1String("posting")) {
        actions << smallAction(0xe5ca, QStringLiteral("Posting"), [this, row] {
            run([this, row] { m_erp.postMatchedSupplierBill(wholeNumber(row), actor()); },
                QStringLiteral("فاکتور post کرا و کۆگا/قەرز/ledger نوێ بوونەوە."), true);
        }, "billPost");
    }
    if (status == QLatin1String("draft") || status == QLatin1String("exception") || status == QLatin1String("matched"))
        actions << smallAction(0xe14b, QStringLiteral("هەڵوەشاندنەوە"), [this, row] { voidBill(row); }, "billVoid");

    QString title = row.value(QStringLiteral("bill_no")).toString();
    const QString supplierNumber = row.value(QStringLiteral("supplier_invoice_no")).toString();
    if (!supplierNumber.isEmpty())
        title += QStringLiteral(" (") + supplierNumber + QLatin1Char(')');
    QWidget *card = recordCard(
        status == QLatin1String("exception") ? 0xe002 : 0xe873,
        {row.value(QStringLiteral("po_no")).toString() + QStringLiteral(" • ")
             + money(row.value(QStringLiteral("total")), row.value(QStringLiteral("currency"))),
         ZeltoI18n::translate(QStringLiteral("Landed cost: "))
             + money(row.value(QStringLiteral("landed_cost")), row.value(QStringLiteral("currency"))),
         localizedMatchNote(row.value(QStringLiteral("match_note")).toString())},
        status, title + QStringLiteral(" • ") + row.value(QStringLiteral("supplier_name")).toString(), actions);
    card->setProperty("recordId", wholeNumber(row));
    card->setProperty("recordKind", QStringLiteral("supplier_bill"));
    return card;
}

void ErpControlCenterScreen::matchBill(const Row &row)
{
    run([this, row] {
        const QVariantMap result = m_erp.matchSupplierBill(wholeNumber(row));
        if (!result.value(QStringLiteral("matched")).toBool()) {
            QStringList parts;
            for (const QString &exception : result.value(QStringLiteral("exceptions")).toStringList())
                parts << localizedMatchNote(exception);
            throw StateError(parts.join(QStringLiteral(" • ")));
        }
    }, QStringLiteral("Three-way matching سەرکەوتوو بوو."));
}

void ErpControlCenterScreen::newPurchaseOrder()
{
    if (m_state.suppliers.isEmpty() || m_state.products.isEmpty()) {
        message(QStringLiteral("سەرەتا دابینکەر و کاڵا زیاد بکە."));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpNewPoDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *supplier = choice(content, "poSupplier", QStringLiteral("دابینکەر"));
    for (const Supplier &entry : m_state.suppliers)
        supplier->addItem(entry.name);
    QComboBox *product = choice(content, "poProduct", QStringLiteral("کاڵا"));
    for (const Product &entry : m_state.products)
        product->addItem(entry.name + QStringLiteral(" • ") + entry.sku);
    QLineEdit *quantity = lineField(content, "poQuantity", QStringLiteral("بڕ"), QStringLiteral("1"));
    QLineEdit *cost = lineField(content, "poUnitCost", QStringLiteral("نرخی یەکە"),
                                twoDecimals(m_state.products.first().costPrice));
    auto *add = new QToolButton(content);
    add->setObjectName(QStringLiteral("poAddLine"));
    icons::setButtonIcon(add, icons::glyph::add, ZeltoColors::accent, 20);
    QLineEdit *discount = lineField(content, "poDiscount", QStringLiteral("داشکاندن"), QStringLiteral("0"));
    QLineEdit *tax = lineField(content, "poTax", QStringLiteral("باج %"), QStringLiteral("0"));
    QPlainTextEdit *note = textField(content, "poNote", QStringLiteral("تێبینی"), 2);
    auto *linesBox = new QWidget(content);
    linesBox->setObjectName(QStringLiteral("poLines"));
    auto *linesColumn = new QVBoxLayout(linesBox);
    linesColumn->setContentsMargins(0, 0, 0, 0);

    column->addWidget(labelled(supplier));
    column->addWidget(labelled(product));
    auto *entryRow = new QHBoxLayout;
    entryRow->addWidget(labelled(quantity));
    entryRow->addWidget(labelled(cost));
    entryRow->addWidget(add, 0, Qt::AlignBottom);
    column->addLayout(entryRow);
    column->addWidget(linesBox);
    auto *amountsRow = new QHBoxLayout;
    amountsRow->addWidget(labelled(discount));
    amountsRow->addWidget(labelled(tax));
    column->addLayout(amountsRow);
    column->addWidget(labelled(note));

    auto lines = std::make_shared<QList<PurchaseItem>>();
    auto confirm = std::make_shared<QPointer<QPushButton>>();
    std::function<void()> redraw;
    redraw = [lines, linesBox, linesColumn, confirm, &redraw] {
        clearLayout(linesColumn);
        for (int i = 0; i < lines->size(); ++i) {
            const PurchaseItem &item = lines->at(i);
            auto *line = new QWidget(linesBox);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new QLabel(item.product.name, line), 1);
            row->addWidget(new QLabel(isolated(QString::number(item.qty, 'f', item.qty == std::floor(item.qty) ? 1 : -1)
                                               + QStringLiteral(" × ") + twoDecimals(item.unitCost)),
                                      line));
            auto *remove = new QToolButton(line);
            remove->setObjectName(QStringLiteral("poRemoveLine"));
            icons::setButtonIcon(remove, icons::glyph::close, ZeltoColors::error, 18);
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
    QObject::connect(product, &QComboBox::currentIndexChanged, content, [this, cost](int index) {
        if (index >= 0 && index < m_state.products.size())
            cost->setText(twoDecimals(m_state.products.at(index).costPrice));
    });
    QObject::connect(add, &QToolButton::clicked, content, [this, lines, product, quantity, cost, &redraw] {
        const double qty = parseNumber(quantity->text(), 0);
        const double unitCost = parseNumber(cost->text(), -1);
        const int index = product->currentIndex();
        if (!(qty > 0) || unitCost < 0 || index < 0 || index >= m_state.products.size())
            return;
        PurchaseItem item;
        item.product = m_state.products.at(index);
        item.qty = qty;
        item.unitCost = unitCost;
        item.unitFactor = 1;
        lines->append(item);
        redraw();
    });
    const bool accepted = simpleForm(dialog, content, QStringLiteral("PO ـی نوێ"), QStringLiteral("دروستکردن"), 620,
                                     [confirm, &redraw](QPushButton *button) {
                                         *confirm = button;
                                         redraw();
                                     });
    if (!accepted || lines->isEmpty())
        return;
    const int supplierIndex = supplier->currentIndex();
    if (supplierIndex < 0 || supplierIndex >= m_state.suppliers.size())
        return;
    const Supplier chosen = m_state.suppliers.at(supplierIndex);
    const QList<PurchaseItem> items = *lines;
    const QString noteText = note->toPlainText();
    const double discountValue = parseNumber(discount->text(), 0);
    const double taxValue = parseNumber(tax->text(), 0);
    const QString currency = m_state.currency;
    run([this, chosen, items, noteText, discountValue, taxValue, currency] {
        m_erp.createPurchaseOrder(actor(), currency, items, noteText, chosen, discountValue, exchangeRateFor(currency),
                                  taxValue);
    }, QStringLiteral("PO بە سەرکەوتوویی دروست کرا."));
}

void ErpControlCenterScreen::rejectOrder(const Row &row)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpRejectDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QPlainTextEdit *reason = textField(content, "rejectReason", QStringLiteral("هۆکار"), 3);
    column->addWidget(labelled(reason));
    if (!simpleForm(dialog, content, QStringLiteral("هۆکاری ڕەتکردنەوەی PO"), QStringLiteral("پاشەکەوت")))
        return;
    const QString text = reason->toPlainText();
    std::function<bool()> check;
    if (!managerApproval(check))
        return;
    run([this, row, text, check] {
        m_state.database._requireManagerApproval(check);
        m_erp.approvePurchaseOrder(wholeNumber(row), actor(), false, text);
    }, QStringLiteral("PO ڕەتکرایەوە و هۆکارەکە تۆمار کرا."));
}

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
    for (const Row &entry : m_lists.warehouses)
        warehouse->addItem(ZeltoFixedNames::shown(entry.value(QStringLiteral("name")).toString()), entry.value(QStringLiteral("id")));
    column->addWidget(labelled(warehouse));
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
        LineFields line{wholeNumber(item),
                        lineField(box, "grnAccepted", QStringLiteral("قبوڵکراو"),
                                  twoDecimals(std::max(number(item, "ordered_qty") - number(item, "received_qty"), 0.0))),
                        lineField(box, "grnRejected", QStringLiteral("ڕەتکراوە"), QStringLiteral("0")),
                        lineField(box, "grnLot", QStringLiteral("لۆت / Batch")),
                        lineField(box, "grnMade", QStringLiteral("MFG YYYY-MM-DD")),
                        lineField(box, "grnExpires", QStringLiteral("بەسەرچوون YYYY-MM-DD"))};
        for (QLineEdit *field : {line.accepted, line.rejected, line.lot, line.made, line.expires})
            grid->addWidget(labelled(field));
        boxColumn->addLayout(grid);
        column->addWidget(box);
        fields.append(line);
    }
    if (!simpleForm(dialog, content, QStringLiteral("GRN / وەرگرتنی کاڵا"), QStringLiteral("Posting ـی GRN"), 700))
        return;

    QList<ErpReceiptLine> lines;
    for (const LineFields &line : fields) {
        ErpReceiptLine receipt;
        receipt.purchaseOrderItemId = line.orderLineId;
        receipt.acceptedQty = parseNumber(line.accepted->text(), 0);
        receipt.rejectedQty = parseNumber(line.rejected->text(), 0);
        if (!(receipt.acceptedQty + receipt.rejectedQty > 0))
            continue;
        receipt.lotNo = line.lot->text();
        // A typed date that is not a date is refused rather than dropped.
        const std::optional<QDate> made = typedDate(line.made->text());
        const std::optional<QDate> expires = typedDate(line.expires->text());
        if ((made && !made->isValid()) || (expires && !expires->isValid())) {
            message(QStringLiteral("بەروار دەبێت بەم شێوەیە بێت: YYYY-MM-DD"), true);
            return;
        }
        receipt.manufacturedAt = made;
        receipt.expiresAt = expires;
        lines.append(receipt);
    }
    const qint64 warehouseId = warehouse->currentData().toLongLong();
    run([this, row, lines, warehouseId] { m_erp.receiveGoods(actor(), lines, wholeNumber(row), warehouseId); },
        QStringLiteral("GRN تۆمار کرا؛ کاڵاکان کاتێک دەچنە کۆگاوە کە فاکتورەکەیان post بکرێت."));
}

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
    QList<std::tuple<qint64, QLineEdit *, QLineEdit *>> fields;
    for (const Row &item : items) {
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(item.value(QStringLiteral("product_name")).toString(), content), 1);
        QLineEdit *qty = lineField(content, "billQty", QStringLiteral("بڕ"),
                                   twoDecimals(std::max(number(item, "received_qty") - number(item, "billed_qty"), 0.0)));
        QLineEdit *cost = lineField(content, "billCost", QStringLiteral("تێچوو"), twoDecimals(number(item, "unit_cost")));
        line->addWidget(labelled(qty));
        line->addWidget(labelled(cost));
        column->addLayout(line);
        fields.append({wholeNumber(item), qty, cost});
    }
    QLineEdit *discount = lineField(content, "billDiscount", QStringLiteral("داشکاندن"), QStringLiteral("0"));
    QLineEdit *tax = lineField(content, "billTax", QStringLiteral("باج %"), QStringLiteral("0"));
    auto *amounts = new QHBoxLayout;
    amounts->addWidget(labelled(discount));
    amounts->addWidget(labelled(tax));
    column->addLayout(amounts);
    if (!simpleForm(dialog, content, QStringLiteral("فاکتوری دابینکەر"), QStringLiteral("تۆمارکردن"), 650))
        return;
    QList<ErpBillLine> lines;
    for (const auto &[orderLineId, qty, cost] : fields) {
        const double quantity = parseNumber(qty->text(), 0);
        if (!(quantity > 0))
            continue;
        lines.append(ErpBillLine{orderLineId, quantity, parseNumber(cost->text(), 0)});
    }
    const QString supplierNumber = supplierNumberField->text();
    const double discountValue = parseNumber(discount->text(), 0);
    const double taxValue = parseNumber(tax->text(), 0);
    run([this, row, lines, supplierNumber, discountValue, taxValue] {
        m_erp.createSupplierBill(lines, wholeNumber(row), supplierNumber, discountValue, taxValue);
    }, QStringLiteral("فاکتور تۆمار کرا؛ ئێستا matching بکە."));
}

void ErpControlCenterScreen::addLandedCost(const Row &row)
{
    const QString currency = row.value(QStringLiteral("currency")).toString().trimmed().isEmpty()
        ? m_state.currency
        : row.value(QStringLiteral("currency")).toString();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpLandedDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QLineEdit *type = lineField(content, "landedType", QStringLiteral("جۆر: گواستنەوە/گومرگ..."),
                                ZeltoI18n::translate(QStringLiteral("گواستنەوە")));
    QLineEdit *amount = lineField(content, "landedAmount", QStringLiteral("بڕی پارە"));
    QComboBox *basis = choice(content, "landedBasis", QStringLiteral("بنەمای دابەشکردن"));
    basis->addItem(ZeltoI18n::translate(QStringLiteral("نرخ")), QStringLiteral("value"));
    basis->addItem(ZeltoI18n::translate(QStringLiteral("بڕ")), QStringLiteral("quantity"));
    basis->addItem(ZeltoI18n::translate(QStringLiteral("یەکسان")), QStringLiteral("equal"));
    for (QWidget *field : QList<QWidget *>{type, amount, basis})
        column->addWidget(labelled(field));
    if (!simpleForm(dialog, content, QStringLiteral("Landed Cost"), QStringLiteral("زیادکردن"), 440))
        return;
    const QString typeText = type->text();
    const double value = parseNumber(amount->text(), 0);
    const QString basisWord = basis->currentData().toString();
    run([this, row, typeText, value, basisWord, currency] {
        m_erp.addLandedCost(basisWord, typeText, currency, wholeNumber(row), value);
    }, QStringLiteral("Landed cost زیاد کرا و لە posting دابەش دەکرێت."));
}

void ErpControlCenterScreen::voidBill(const Row &row)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpVoidDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QPlainTextEdit *reason = textField(content, "voidReason", QStringLiteral("هۆکاری پێویست"), 3);
    column->addWidget(labelled(reason));
    if (!simpleForm(dialog, content, QStringLiteral("هەڵوەشاندنەوەی فاکتوری دابینکەر"), QStringLiteral("پاشەکەوت")))
        return;
    const QString text = reason->toPlainText();
    std::function<bool()> check;
    if (!managerApproval(check))
        return;
    run([this, row, text, check] {
        m_state.database._requireManagerApproval(check);
        m_erp.voidSupplierBill(wholeNumber(row), actor(), text);
    }, QStringLiteral("فاکتور هەڵوەشایەوە؛ دەتوانیت فاکتورێکی ڕاست دروست بکەیت."));
}
