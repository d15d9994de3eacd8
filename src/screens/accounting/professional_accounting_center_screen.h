#pragma once

#include "models/cash_records.h"
#include "screens/accounting/accounting_view_model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QScrollArea;

// The per-currency accounting centre: the double-entry ledger of one currency over one window
// (month, year, all), its balance test, eight headline figures, the cashboxes of the currency, a
// summary per account, the report buttons and the latest ledger lines. It only reads.
class ProfessionalAccountingCenterScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ProfessionalAccountingCenterScreen(AppState &state, QWidget *parent = nullptr);

    struct CenterData
    {
        QVariantMap generalLedger;
        QList<QVariantMap> lines;
        QList<accounting_center::AccountPosition> positions;
        QList<WalletAccount> wallets;
        double cashTotal = 0;
    };

    QString currency() const { return m_currency; }
    accounting_center::Window window() const { return m_window; }
    bool isLoading() const { return m_loading; }
    const std::optional<CenterData> &data() const { return m_data; }
    QString loadError() const { return m_error; }

    // Base-currency units per unit, 0 without a rate.
    double rate(const QString &currency) const;
    QString money(double amount) const;
    void setWindow(accounting_center::Window window);
    // A currency without a rate is ignored.
    void setCurrency(const QString &code);
    void refresh();

    // Opens the report flow of a kind ("comprehensive", "sales", …); the report service of the
    // application sets it. Without one the button says the reports are not available yet.
    std::function<void(QWidget *context, const QString &kind, AppState &state)> openReport;

Q_SIGNALS:
    void loadFinished();

private:
    void startLoad();
    void load(int generation);
    void rebuild();
    QWidget *content(QWidget *parent);
    void pdf(const QString &kind);
    QString _l(const QString &ku, const QString &ar, const QString &fa, const QString &en,
               const QString &tr = {}) const;

    AppState &m_state;
    QString m_currency;
    accounting_center::Window m_window = accounting_center::Window::month;
    bool m_loading = false;
    int m_generation = 0;
    std::optional<CenterData> m_data;
    QString m_error;
    QScrollArea *m_scroll = nullptr;
};
