#pragma once

#include "screens/common/centre_frame.h"
#include "services/erp/erp_service.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QDialog;
class QLabel;
class QPushButton;

// Home-shell page 25: purchase orders to bills, sales orders to delivery, warehouses, bank
// reconciliation and receivables, with the ERP health counters. Every write runs through run():
// one action at a time, then the page data is read again and the outcome shown in a message bar.
class ErpControlCenterScreen : public CentreFrame
{
    Q_OBJECT

public:
    explicit ErpControlCenterScreen(AppState &state, QWidget *parent = nullptr);

    // Display helpers shared by the tabs (public for tests).
    static QString money(const QVariant &value, const QString &currency, const QString &fallbackCurrency);
    static QString dateText(const QVariant &value);
    static QString statusLabel(const QString &status);
    static QColor statusColor(const QString &status);
    // The match note with its fixed English phrases in the interface language.
    static QString localizedMatchNote(const QString &note);
    // A number typed into one of the centre's fields, with a point as the decimal point. A comma,
    // meant as a decimal point or to group thousands, leaves it no number: the fallback is taken.
    static double fieldNumber(const QString &text, double fallback);

protected:
    Read reading() override;
    QWidget *makeHero() override;
    bool drawsInPlace() const override { return true; }

private:
    // -- page (erp_control_center_screen.cpp) --
    QWidget *controlTab();
    void copyDiagnostic();
    // Runs one write; with reloadApp the application state is reloaded after it.
    // Returns whether the action went through.
    bool run(const std::function<void()> &action, const QString &successKurdish, bool reloadApp = false);
    QString actor() const;
    double exchangeRateFor(const QString &currency) const;

    // Builders. A card shows its row as it stands each time the page is shown anew.
    QWidget *scrollBody(const QList<QWidget *> &children);
    QWidget *section(char16_t icon, const QString &title, const QString &subtitle, const QList<QWidget *> &actions = {});
    QWidget *section(char16_t icon, const QString &title, std::function<QString()> subtitle,
                     const QList<QWidget *> &actions = {});
    struct Record
    {
        char16_t icon = 0;
        QString title;
        QString status;
        QStringList lines;
    };
    // An action of a card, there while its row is in a state that allows it.
    struct CardAction
    {
        std::function<bool(const Row &)> shown;
        std::function<QPushButton *(const HeldRow &)> make;
    };
    // Whether a row's status is one of the words.
    static std::function<bool(const Row &)> statusIn(std::initializer_list<const char *> words);
    // An action that runs one write on its row's id.
    CardAction writeAction(std::function<bool(const Row &)> shown, char16_t icon, const QString &label, const char *objectName,
                           std::function<void(qint64)> write, const QString &successKurdish, bool reloadApp = false);
    QWidget *recordCard(const HeldRow &row, std::function<Record(const Row &)> describe,
                        const QList<CardAction> &actions = {});
    static QLabel *statusChip();
    static void showStatus(QLabel *chip, const QString &status);
    QWidget *metricCard(char16_t icon, const QString &label, std::function<QString()> value,
                        std::function<QString()> caption, const QColor &accent);
    // `counted`, when given, is a small line under the value saying what the value counts.
    QWidget *metricCard(char16_t icon, std::function<QString()> label, std::function<QString()> value,
                        std::function<QString()> caption, std::function<QColor()> accent,
                        std::function<QString()> counted = {});
    struct Compact
    {
        QString title;
        QString subtitle;
        QColor color;
    };
    QWidget *compactRow(char16_t icon, const HeldRow &row, std::function<Compact(const Row &)> describe);
    QPushButton *plainAction(char16_t icon, const QString &label, std::function<void()> onPress, const char *objectName);
    QPushButton *smallAction(char16_t icon, const QString &label, std::function<void()> onPress,
                             const char *objectName = nullptr);
    QPushButton *filledAction(char16_t icon, const QString &label, std::function<void()> onPress,
                              const char *objectName = nullptr);
    QWidget *emptyBox(const QString &text);
    // A modal form: the content over Cancel and a confirm button. The confirm button runs `save`
    // with the form still open; a refused save keeps the form and what was typed. True when a save
    // went through. The preparation step sees the confirm button before the dialog opens.
    bool simpleForm(QDialog &dialog, QWidget *content, const QString &title, const QString &confirmKurdish, int width,
                    const std::function<bool()> &save, const std::function<void(QPushButton *)> &prepare = {},
                    const QString &cancelKurdish = QStringLiteral("پاشگەزبوونەوە"));
    // A form asking for a reason, which `save` receives with the form still open (as simpleForm).
    bool askReason(const char *dialogName, const char *fieldName, const QString &labelKurdish, const QString &title,
                   const QString &confirmKurdish, const std::function<bool(const QString &reason)> &save,
                   const QString &cancelKurdish = QStringLiteral("پاشگەزبوونەوە"));
    void message(const QString &kurdish, bool error = false);
    QString money(const QVariant &value, const QVariant &currency) const;

    // -- tabs (one file each) --
    QWidget *procurementTab();
    QWidget *orderCard(const HeldRow &row);
    QWidget *billCard(const HeldRow &row);
    void matchBill(const Row &row);
    // The new purchase or sales order: the party, the lines, the amounts and the note.
    struct OrderLine;
    struct OrderEntry;
    struct OrderForm;
    void orderForm(const OrderForm &form);
    void newPurchaseOrder();
    void rejectOrder(const Row &row);
    void receiveOrder(const Row &row);
    void createBill(const Row &row);
    void addLandedCost(const Row &row);
    void voidBill(const Row &row);

    QWidget *salesOrdersTab();
    QWidget *salesOrderCard(const HeldRow &row);
    void newSalesOrder();
    void fulfillSalesOrder(const Row &row);
    void cancelSalesOrder(const Row &row);

    QWidget *inventoryTab();
    void addWarehouse();
    void transferStock();
    void stockCount();
    void reorderRule();

    QWidget *bankTab();
    QWidget *reconciliationCard(const HeldRow &row);
    void newReconciliation();
    void importCsv(const Row &row);
    void bankLines(const Row &row);
    void manualBankMatch(const Row &reconciliation, const Row &line);
    void finalizeBank(const Row &row);

    QWidget *receivablesTab();
    void generateReminders();
    void customerStatement();

    ErpService m_erp;

    // The rows of the last read, in the order the read lists them.
    struct Lists
    {
        QList<std::pair<QString, qint64>> dashboard;
        Rows purchaseOrders;
        Rows supplierBills;
        Rows warehouses;
        Rows reorder;
        Rows lots;
        Rows reconciliations;
        Rows aging;
        Rows reminders;
        Rows salesOrders;
    };
    Lists m_lists;
};
