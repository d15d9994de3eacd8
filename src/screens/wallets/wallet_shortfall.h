#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// Said in a payment form, next to the paid amount, when the chosen wallet cannot pay it: how much
// the wallet holds, and the two ways out — pay only what it holds and owe the rest, or bring money
// into the wallet: exchanged from another cashbox where one holds money, else put in by the owner.
class WalletShortfallNotice : public QFrame
{
    Q_OBJECT
public:
    // `lowerText` is the first way out in the form's words (pay less, the rest is owed to whom).
    explicit WalletShortfallNotice(const QString &lowerText, QWidget *parent = nullptr);

    // Shown while the paid amount is above the balance by more than the spending tolerance;
    // both amounts are in the wallet's currency. `exchangeFrom` names the cashbox another currency
    // can be exchanged from; without one the owner puts money in.
    void present(double paid, double balance, const QString &currency, const QString &exchangeFrom = {});
    bool isShort() const { return m_short; }
    double balance() const { return m_balance; }
    QString text() const;

    // True when the paid amount cannot be spent from that balance.
    static bool cannotPay(double paid, double balance) { return paid > balance + 0.001; }

Q_SIGNALS:
    // Lower the paid amount to what the wallet holds (never below 0).
    void lowerPaidRequested(double paid);
    // Put money into the wallet.
    void fundRequested();
    // Exchange money into the wallet from the cashbox named.
    void exchangeRequested();

private:
    QLabel *m_line = nullptr;
    QPushButton *m_lower = nullptr;
    QPushButton *m_fund = nullptr;
    QPushButton *m_exchange = nullptr;
    double m_balance = 0;
    bool m_short = false;
};
