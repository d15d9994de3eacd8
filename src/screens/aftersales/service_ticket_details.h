#pragma once

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AfterSalesService;
class AppState;
class QBoxLayout;
class QDialog;
class QPushButton;
class QVBoxLayout;

// The job card of one service ticket: a summary panel (who and what, the ten actions, the
// estimate) and a work panel (spare parts, labour, checklist, audit history). Every write runs
// through run(): one at a time, then the card and the centre read their data again, and the
// outcome is shown in a message bar. A failure always ends the busy state and is shown.
class ServiceTicketDetails : public QWidget
{
    Q_OBJECT

public:
    using Rows = QList<QVariantMap>;

    ServiceTicketDetails(AppState &state, AfterSalesService &service, qint64 ticketId, Rows technicians,
                         Rows warehouses, std::function<void()> onChanged, QWidget *parent = nullptr);

    // Reads the ticket's details again; a failure shows its text (in place of the card on the
    // first load, in a message bar afterwards).
    void load();
    bool isBusy() const { return m_busy; }
    bool isLoading() const { return m_loading; }
    QString loadError() const { return m_loadError; }
    const QVariantMap &data() const { return m_data; }

    // The buttons of a part row from its reserved, consumed and returned quantities, with the
    // quantity each one offers.
    struct PartButtons
    {
        std::optional<double> consume;
        std::optional<double> giveBack;
        bool release = false;
    };
    static PartButtons partButtons(double reserved, double consumed, double returned);
    // The statuses the status dialog offers from the given one (the first is preselected).
    static QStringList offeredTargets(const QString &status);
    static QString statusText(const QString &status);
    // dd/MM/yyyy  HH:mm of an ISO-8601 date-time, "—" when it does not read as one.
    static QString dateText(const QVariant &value);
    // The exchange rate of the invoice currency against the base currency, 0 when none is known.
    double invoiceRate() const;

    // The actions (public so that tests can drive them with a prepared dialog).
    void assign();
    void diagnose();
    void reservePart();
    void addLabor();
    void estimate();
    void transition();
    void signoff();
    void photo();
    void jobCardPdf();
    void invoice();
    void quantityAction(const QVariantMap &part, bool consume, double maximum);

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A status word the ticket stores (warranty, estimate) in the page's language.
    QString storedWord(const QString &word) const;
    QVariantMap ticket() const;
    Rows list(const char *key) const;
    void rebuild();
    void arrangePanels();
    QWidget *titleBar();
    QWidget *summaryPanel();
    QWidget *workPanel();
    QWidget *partsSection();
    QWidget *laborSection();
    QWidget *checklistSection();
    QWidget *historySection();
    // The event's action in the interface language (an unknown word as stored).
    QString eventLabel(const QString &action) const;
    QWidget *section(const QString &title, const QList<QWidget *> &children, const char *objectName);
    QWidget *line(const QString &label, const QString &value);
    QPushButton *action(char16_t icon, const QString &label, const char *objectName, void (ServiceTicketDetails::*handler)());
    // Runs one write; the action returns a warning to show beside the success (a step after the
    // commit that failed), or empty.
    // Both return whether the action went through.
    bool run(const std::function<QString()> &action, const QString &success, bool reloadApp = false);
    bool runPlain(const std::function<void()> &action, const QString &success, bool reloadApp = false);
    void showFailure(const std::exception &error);
    // A modal form whose confirm button runs `save` with the form still open: a refused save keeps
    // the form and what was typed, its refusal shown over it. True when a save went through.
    bool form(QDialog &dialog, QWidget *content, const QString &title, const std::function<bool()> &save);
    bool form(QDialog &dialog, QWidget *content, const QString &title, const QString &confirm,
              const std::function<bool()> &save);
    void setBusy(bool busy);

    AppState &m_state;
    AfterSalesService &m_service;
    qint64 m_ticketId;
    Rows m_technicians;
    Rows m_warehouses;
    std::function<void()> m_onChanged;

    bool m_loading = true;
    bool m_busy = false;
    QString m_loadError;
    QVariantMap m_data;

    QVBoxLayout *m_root = nullptr;
    QBoxLayout *m_panels = nullptr;
    QWidget *m_summary = nullptr;
    QList<QPointer<QWidget>> m_busyControls;
    // The form being saved: its refusal shows over it.
    QPointer<QDialog> m_savingSheet;
};
