#include "screens/erp/erp_control_center_screen.h"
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

namespace {

QString plainDecimal(double value)
{
    return value == std::floor(value) ? QString::number(value, 'f', 1) : QString::number(value);
}

} // namespace

QWidget *ErpControlCenterScreen::salesOrdersTab()
{
    QList<QWidget *> children;
    children << section(0xe558, QStringLiteral("فەرمان تا گەیاندن و وەسڵ"),
                        QStringLiteral("Available-to-promise • پەسەندکردن • پسوڵەی گەیاندن • وەسڵ • audit"),
                        {filledAction(icons::glyph::add, QStringLiteral("فەرمانی نوێ"), [this] { newSalesOrder(); },
                                      "erpNewSalesOrder")});
    if (m_lists.salesOrders.isEmpty())
        children << emptyBox(QStringLiteral("هێشتا هیچ فەرمانێکی فرۆشتن نییە."));
    for (const Row &row : m_lists.salesOrders)
        children << salesOrderCard(row);
    return scrollBody(children);
}

QWidget *ErpControlCenterScreen::salesOrderCard(const Row &row)
{
    const QString status = row.value(QStringLiteral("status")).toString();
    const qint64 orderId = static_cast<qint64>(number(row, "id"));
    QList<QWidget *> actions;
    if (status == QLatin1String("draft")) {
        actions << smallAction(0xe86c, QStringLiteral("پەسەندکردن"), [this, orderId] {
            run([this, orderId] { m_erp.confirmSalesOrder(orderId, actor()); },
                QStringLiteral("فەرمان پەسەند کرا و کاڵاکان گلدرانەوە."));
        }, "soConfirm");
    }
    if (status == QLatin1String("confirmed") || status == QLatin1String("processing"))
        actions << smallAction(0xe558, QStringLiteral("گەیاندن و وەسڵ"), [this, row] { fulfillSalesOrder(row); },
                               "soFulfill");
    if (status == QLatin1String("draft") || status == QLatin1String("confirmed"))
        actions << smallAction(0xe5c9, QStringLiteral("هەڵوەشاندنەوەی فەرمان"), [this, row] { cancelSalesOrder(row); },
                               "soCancel");

    QStringList lines{money(row.value(QStringLiteral("total")), row.value(QStringLiteral("currency")))
                          + QStringLiteral(" • ") + isolated(QString::number(static_cast<qint64>(number(row, "line_count"))))
                          + QStringLiteral(" lines"),
                      ZeltoI18n::translate(QStringLiteral("داواکراو ")) + isolated(twoDecimals(number(row, "ordered_qty")))
                          + ZeltoI18n::translate(QStringLiteral(" • گەیەندراو ")) + isolated(twoDecimals(number(row, "fulfilled_qty")))};
    const QString deliveryNo = row.value(QStringLiteral("delivery_no")).toString();
    if (!deliveryNo.isEmpty())
        lines << deliveryNo + QStringLiteral(" • ") + row.value(QStringLiteral("invoice_no")).toString();
    QWidget *card = recordCard(status == QLatin1String("fulfilled") ? 0xf06e : 0xe558, lines, status,
                               row.value(QStringLiteral("order_no")).toString() + QStringLiteral(" • ")
                                   + row.value(QStringLiteral("customer_name")).toString(),
                               actions);
    card->setProperty("recordId", orderId);
    card->setProperty("recordKind", QStringLiteral("sales_order"));
    return card;
}

void ErpControlCenterScreen::newSalesOrder()
{
    if (m_state.customers.isEmpty() || m_state.products.isEmpty()) {
        message(QStringLiteral("سەرەتا کڕیار و کاڵا زیاد بکە."));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpNewSalesOrderDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *customer = choice(content, "soCustomer", QStringLiteral("کڕیار"));
    for (const Customer &entry : m_state.customers)
        customer->addItem(entry.name);
    QComboBox *product = choice(content, "soProduct", QStringLiteral("کاڵا"));
    for (const Product &entry : m_state.products)
        product->addItem(entry.name + QStringLiteral(" • ") + twoDecimals(entry.stock));
    QLineEdit *quantity = lineField(content, "soQuantity", QStringLiteral("بڕ"), QStringLiteral("1"));
    QLineEdit *price = lineField(content, "soPrice", QStringLiteral("نرخ"), twoDecimals(m_state.products.first().salePrice));
    auto *add = new QToolButton(content);
    add->setObjectName(QStringLiteral("soAddLine"));
    add->setToolTip(ZeltoI18n::translate(QStringLiteral("زیادکردنی ڕیز")));
    icons::setButtonIcon(add, icons::glyph::add, ZeltoColors::accent, 20);
    QLineEdit *discount = lineField(content, "soDiscount", QStringLiteral("داشکاندن"), QStringLiteral("0"));
    QLineEdit *tax = lineField(content, "soTax", QStringLiteral("باج %"), QStringLiteral("0"));
    QPlainTextEdit *note = textField(content, "soNote", QStringLiteral("تێبینی"), 2);
    auto *linesBox = new QWidget(content);
    auto *linesColumn = new QVBoxLayout(linesBox);
    linesColumn->setContentsMargins(0, 0, 0, 0);

    column->addWidget(labelled(customer));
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

    auto lines = std::make_shared<QList<SaleItem>>();
    auto confirm = std::make_shared<QPointer<QPushButton>>();
    std::function<void()> redraw;
    redraw = [lines, linesBox, linesColumn, confirm, &redraw] {
        clearLayout(linesColumn);
        for (int i = 0; i < lines->size(); ++i) {
            const SaleItem &item = lines->at(i);
            auto *line = new QWidget(linesBox);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new QLabel(item.product.name, line), 1);
            row->addWidget(new QLabel(isolated(plainDecimal(item.qty) + QStringLiteral(" × ") + twoDecimals(item.unitPrice)), line));
            auto *remove = new QToolButton(line);
            remove->setObjectName(QStringLiteral("soRemoveLine"));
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
    QObject::connect(product, &QComboBox::currentIndexChanged, content, [this, price](int index) {
        if (index >= 0 && index < m_state.products.size())
            price->setText(twoDecimals(m_state.products.at(index).salePrice));
    });
    QObject::connect(add, &QToolButton::clicked, content, [this, lines, product, quantity, price, &redraw] {
        const double qty = parseNumber(quantity->text(), 0);
        const double unitPrice = parseNumber(price->text(), -1);
        const int index = product->currentIndex();
        if (!(qty > 0) || unitPrice < 0 || index < 0 || index >= m_state.products.size())
            return;
        SaleItem item;
        item.product = m_state.products.at(index);
        item.qty = qty;
        item.unitPrice = unitPrice;
        item.unitLabel = item.product.unitLabel;
        item.unitFactor = 1;
        lines->append(item);
        redraw();
    });
    const bool accepted = simpleForm(dialog, content, QStringLiteral("فەرمانی فرۆشتنی نوێ"), QStringLiteral("پاشەکەوت"),
                                     640, [confirm, &redraw](QPushButton *button) {
                                         *confirm = button;
                                         redraw();
                                     });
    if (!accepted || lines->isEmpty())
        return;
    const int customerIndex = customer->currentIndex();
    if (customerIndex < 0 || customerIndex >= m_state.customers.size())
        return;
    const Customer chosen = m_state.customers.at(customerIndex);
    const QList<SaleItem> items = *lines;
    const QString noteText = note->toPlainText().trimmed();
    const double discountValue = parseNumber(discount->text(), 0);
    const double taxValue = parseNumber(tax->text(), 0);
    const QString currency = m_state.currency;
    run([this, chosen, items, noteText, discountValue, taxValue, currency] {
        m_erp.createSalesOrder(actor(), currency, chosen, items, noteText, discountValue, exchangeRateFor(currency),
                               taxValue);
    }, QStringLiteral("فەرمانی فرۆشتن پاشەکەوت کرا."));
}

void ErpControlCenterScreen::fulfillSalesOrder(const Row &row)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpFulfillDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QLineEdit *receiver = lineField(content, "soReceiver", QStringLiteral("ناوی وەرگر"));
    QLineEdit *proof = lineField(content, "soProof", QStringLiteral("ژمارەی بەڵگە/واژوو"));
    column->addWidget(labelled(receiver));
    column->addWidget(labelled(proof));
    if (!simpleForm(dialog, content, QStringLiteral("بەڵگەی گەیاندن"), QStringLiteral("گەیاندن و وەسڵ")))
        return;
    const qint64 orderId = static_cast<qint64>(number(row, "id"));
    const QString receiverText = receiver->text().trimmed();
    const QString proofText = proof->text().trimmed();
    run([this, orderId, receiverText, proofText] { m_erp.fulfillSalesOrder(actor(), orderId, proofText, receiverText); },
        QStringLiteral("گەیاندن و وەسڵ تۆمار کران."), true);
}

void ErpControlCenterScreen::cancelSalesOrder(const Row &row)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpCancelOrderDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QPlainTextEdit *reason = textField(content, "soCancelReason", QStringLiteral("هۆکاری ورد"), 3);
    column->addWidget(labelled(reason));
    if (!simpleForm(dialog, content, QStringLiteral("هەڵوەشاندنەوەی فەرمانی فرۆشتن"),
                    QStringLiteral("هەڵوەشاندنەوەی فەرمان")))
        return;
    const qint64 orderId = static_cast<qint64>(number(row, "id"));
    const QString text = reason->toPlainText().trimmed();
    run([this, orderId, text] { m_erp.cancelSalesOrder(orderId, actor(), text); },
        QStringLiteral("فەرمانی فرۆشتن هەڵوەشێندرایەوە."));
}
