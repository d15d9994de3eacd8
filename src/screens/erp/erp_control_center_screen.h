#pragma once

#include "screens/common/centre_frame.h"
#include "services/erp/erp_service.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QDialog;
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

protected:
    Read reading() override;
    QWidget *makeHero() override;

private:
    // -- page (erp_control_center_screen.cpp) --
    QWidget *controlTab();
    void copyDiagnostic();
    // Runs one write; with reloadApp the application state is reloaded after it.
    void run(const std::function<void()> &action, const QString &successKurdish, bool reloadApp = false);
    QString actor() const;
    // Asks the manager PIN when one is set; false when the user cancelled.
    bool managerApproval(std::function<bool()> &check);
    double exchangeRateFor(const QString &currency) const;

    // Builders.
    QWidget *scrollBody(const QList<QWidget *> &children);
    QWidget *section(char16_t icon, const QString &title, const QString &subtitle, const QList<QWidget *> &actions = {});
    QWidget *recordCard(char16_t icon, const QStringList &lines, const QString &status, const QString &title,
                        const QList<QWidget *> &actions = {});
    QWidget *statusChip(const QString &status);
    QWidget *metricCard(char16_t icon, const QString &label, const QString &value, const QString &caption,
                        const QColor &accent);
    QWidget *compactRow(char16_t icon, const QString &title, const QString &subtitle, const QColor &color);
    QPushButton *smallAction(char16_t icon, const QString &label, std::function<void()> onPress,
                             const char *objectName = nullptr);
    QPushButton *filledAction(char16_t icon, const QString &label, std::function<void()> onPress,
                              const char *objectName = nullptr);
    QWidget *emptyBox(const QString &text);
    // A modal form: the content over Cancel and a confirm button; true when confirmed.
    // The preparation step sees the confirm button before the dialog opens.
    bool simpleForm(QDialog &dialog, QWidget *content, const QString &title, const QString &confirmKurdish,
                    int width = 480, const std::function<void(QPushButton *)> &prepare = {});
    void message(const QString &kurdish, bool error = false);
    QString money(const QVariant &value, const QVariant &currency) const;

    // -- tabs (one file each) --
    QWidget *procurementTab();
    QWidget *orderCard(const Row &row);
    QWidget *billCard(const Row &row);
    void matchBill(const Row &row);
    void newPurchaseOrder();
    void rejectOrder(const Row &row);
    void receiveOrder(const Row &row);
    void createBill(const Row &row);
    void addLandedCost(const Row &row);
    void voidBill(const Row &row);

    QWidget *salesOrdersTab();
    QWidget *salesOrderCard(const Row &row);
    void newSalesOrder();
    void fulfillSalesOrder(const Row &row);
    void cancelSalesOrder(const Row &row);

    QWidget *inventoryTab();
    void addWarehouse();
    void transferStock();
    void stockCount();
    void reorderRule();

    QWidget *bankTab();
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
