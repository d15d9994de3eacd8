#pragma once

#include "screens/common/centre_frame.h"
#include "services/aftersales/after_sales_service.h"
#include "services/erp/erp_service.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QDialog;

// Home-shell page 26: the workshop's service tickets, the job board of open tickets, the technical
// team, service contracts with their visits, and the serial lookup and diagnostic. Every write
// runs through run(): one action at a time, then the page reads its data again and shows the
// outcome in a message bar.
class AfterSalesControlCenterScreen : public CentreFrame
{
    Q_OBJECT

public:
    explicit AfterSalesControlCenterScreen(AppState &state, QWidget *parent = nullptr);

    AfterSalesService &service() { return m_service; }

    // The label of a ticket status or type in the interface language.
    static QString statusLabel(const QString &status);
    static QString typeLabel(const QString &type);
    // dd/MM/yyyy  HH:mm of an ISO-8601 date-time, "—" when it does not read as one.
    static QString dateText(const QVariant &value);

    // The forms of the tabs (public so that tests can drive them with a prepared dialog).
    void createTicket();
    void createTechnician();
    void createContract();
    void scheduleVisit(const QVariantMap &contract);
    // Opens the job card of one ticket over the window; returns when it is closed.
    void openTicket(qint64 ticketId);
    void serialLookup(const QString &text);
    void showDiagnostic();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    Read reading() override;
    QWidget *makeHero() override;
    bool drawsInPlace() const override { return true; }

private:
    QWidget *listShell(QWidget *button, const QList<QWidget *> &items, const QString &title);
    QWidget *emptyList();
    QWidget *ticketCard(const HeldRow &ticket);
    QWidget *ticketsTab(bool openOnly);
    QWidget *teamTab();
    QWidget *contractsTab();
    QWidget *controlTab();
    void showFailure(const std::exception &error);
    // Runs one write; the failure is shown with its kind prefix taken off.
    // Returns whether the action went through.
    bool run(const std::function<void()> &action, const QString &success);
    // A modal form of the content over Cancel and a confirm button; true when confirmed.
    // A modal form whose confirm button runs `save` with the form still open: a refused save keeps
    // the form and what was typed. True when a save went through.
    bool form(QDialog &dialog, QWidget *content, const QString &title, const std::function<bool()> &save);
    bool form(QDialog &dialog, QWidget *content, const QString &title, const QString &confirm,
              const std::function<bool()> &save);

    AfterSalesService m_service;
    ErpService m_erp;

    // The rows of the last read, in the order the read lists them.
    struct Lists
    {
        QVariantMap dashboard;
        Rows tickets;
        Rows technicians;
        Rows contracts;
        Rows visits;
        Rows warehouses;
    };
    Lists m_lists;
};
