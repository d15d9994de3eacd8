#pragma once

#include "screens/exchange/daily_rate_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class PageRefresh;

// The daily rate centre (home-shell page 6): the daily USD rate (the toman rate in Persian, the
// lira rate in Turkish), a two-currency converter on the typed rates and the newest saved rates.
class CurrencyExchangeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit CurrencyExchangeScreen(AppState &state, QWidget *parent = nullptr);

    // Records one dated rate of the Turkish mode (actor, rate, note). Unset, the Turkish mode
    // stores the daily rate only.
    std::function<void(const QString &actor, const daily_rate::DatedRate &rate, const QString &note)> recordDatedRate;

    void save();
    bool saving() const { return m_saving; }
    daily_rate::Rates typedRates() const;
    QString fromCurrency() const { return m_from; }
    QString toCurrency() const { return m_to; }
    void chooseFrom(const QString &code);
    void chooseTo(const QString &code);
    double convertedAmount() const;
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString lang() const;
    daily_rate::Mode mode() const;
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa, const QString &tr = {}) const;
    void build();

    AppState &m_state;
    QString m_usdIqd;
    QString m_tomanUsd;
    QString m_tryUsd;
    QString m_amount = QStringLiteral("100");
    QString m_note;
    QString m_from = QStringLiteral("USD");
    QString m_to = QStringLiteral("IQD");
    bool m_saving = false;
    QString m_builtLanguage;
    QPointer<QWidget> m_content;
    QVBoxLayout *m_outer = nullptr;
    // A language or theme change asks for the page to be built again, a state change for a refresh.
    bool m_buildPending = false;
    PageRefresh *m_redraw = nullptr;
};
