#pragma once

#include <QWidget>

class AppState;
class PageRefresh;
class QResizeEvent;
class QVBoxLayout;

// Home-shell page 8: cash position, money received and spent, customer debt, stock value, share
// bars and the latest expenses; opens the profit-and-loss report.
class OperationsScreen : public QWidget
{
    Q_OBJECT

public:
    struct Figures
    {
        double received = 0;
        double spent = 0;
        double customerDebt = 0;
        double stockValue = 0;
        double cashPosition = 0;
        bool statusGood() const { return cashPosition >= 0; }
        double netCash() const { return received - spent; }
    };

    explicit OperationsScreen(AppState &state, QWidget *parent = nullptr);

    // Received and spent are summed over every movement of the active wallets in the database
    // (transfers and exchanges between wallets left out), not over the movements held in memory.
    const Figures &figures() const { return m_figures; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onStateChanged();
    void readFlows();
    void rebuild();
    QString moneyView(double amount) const;

    AppState &m_state;
    Figures m_figures;
    bool m_wasLoading = false;
    bool m_flowsStale = false;
    PageRefresh *m_redraw = nullptr;
    QVBoxLayout *m_content = nullptr;
    bool m_builtWide = false; // the metric tiles were laid out four to a row
};
