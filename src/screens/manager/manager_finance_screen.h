#pragma once

#include "screens/manager/manager_kit.h"
#include "services/database/record_inputs.h"

#include <QWidget>

#include <exception>
#include <optional>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The manager's private vault: the manager wallets and their movements, the business debt, the
// cash fund, and the sheets for private income and expense, the counted cash fund, the manager
// PIN, transfers between manager wallets and the loan from a business wallet.
class ManagerFinanceScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ManagerFinanceScreen(AppState &state, QWidget *parent = nullptr);

    // Figures of the page.
    static double fundsTotal(const AppState &state);
    static double businessDebt(const AppState &state);
    // The first active wallet of kind cash (trimmed, any case), else the first wallet with an id.
    static std::optional<ManagerWalletAccount> cashFundWallet(const AppState &state);
    // The movements whose title, category, reference or note holds the query (any case).
    static QList<ManagerFinanceTransaction> filtered(const AppState &state, const QString &query);
    QString _managerWalletName(qint64 id) const;

    void _addTransaction();
    void _setCashFundBalance();
    void _changePin();
    void _changePinChecked(bool currentOk, std::exception_ptr error, const QString &fresh, const QString &repeat);
    void _managerWalletTransfer();
    void _companyTransfer(bool borrow);
    void openDeals();

    std::optional<qint64> selectedWalletId() const { return m_selectedWalletId; }
    void selectWallet(qint64 id);
    QLineEdit *searchField() const { return m_search; }
    void rebuild();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The catalogue text of the key in the state\'s language.
    QString t(const QString &key) const;
    void fillMovements();
    void message(const QString &text, bool error);

    AppState &m_state;
    bool m_checkingPin = false; // the current code of a change is hashing
    QScrollArea *m_scroll;
    QLineEdit *m_search;
    QVBoxLayout *m_movements = nullptr;
    std::optional<qint64> m_selectedWalletId;
};

// Private income or expense on a manager wallet.
class ManagerMovementSheet : public manager_kit::ManagerSheet
{
    Q_OBJECT
public:
    ManagerMovementSheet(AppState &state, qint64 walletId, QWidget *anchor);
    QString type() const { return m_type; }
    QString category() const { return m_category; }
    QString currency() const { return m_currency; }
    qint64 walletId() const { return m_walletId; }
    QString titleText() const;
    QString amountText() const;
    QString noteText() const;

private:
    AppState &m_state;
    QString m_type = QStringLiteral("expense");
    QString m_category = QStringLiteral("Personal");
    QString m_currency;
    qint64 m_walletId;
    QLineEdit *m_title;
    QLineEdit *m_amount;
    QPlainTextEdit *m_note;
};

// The counted balance of the cash fund.
class CashFundSheet : public manager_kit::ManagerSheet
{
    Q_OBJECT
public:
    CashFundSheet(AppState &state, const ManagerWalletAccount &fund, double currentBalance, QWidget *anchor);
    QString currency() const { return m_currency; }
    QString amountText() const;
    QString noteText() const;
    // The balance in the currency at today's rate (0 without a rate), and its proposed text.
    double displayCurrent(const QString &currency) const;
    QString proposal(const QString &currency) const;

private:
    AppState &m_state;
    double m_current;
    QString m_currency;
    QLineEdit *m_amount;
    QPlainTextEdit *m_note;
};

// A new manager PIN: the current PIN, then the new one twice.
class ManagerPinDialog : public manager_kit::ManagerSheet
{
    Q_OBJECT
public:
    ManagerPinDialog(AppState &state, QWidget *anchor);
    QString current() const;
    QString fresh() const;
    QString repeat() const;

private:
    QLineEdit *m_current;
    QLineEdit *m_new;
    QLineEdit *m_repeat;
};

// A transfer between two manager wallets.
class ManagerTransferSheet : public manager_kit::ManagerSheet
{
    Q_OBJECT
public:
    ManagerTransferSheet(AppState &state, std::optional<qint64> selected, QWidget *anchor);
    static QList<ManagerWalletAccount> offered(const AppState &state);
    qint64 source() const { return m_source; }
    qint64 destination() const { return m_destination; }
    QString currency() const { return m_currency; }
    QString amountText() const;
    QString noteText() const;
    double enteredBase() const;
    bool insufficient() const;
    void selectSource(qint64 id);
    void selectDestination(qint64 id);
    void swapWallets();
    QPushButton *confirmButton() const { return m_confirm; }

private:
    double balanceOf(qint64 id) const;
    void sync();
    void fillLists();

    AppState &m_state;
    QList<ManagerWalletAccount> m_wallets;
    qint64 m_source = 0;
    qint64 m_destination = 0;
    QString m_currency;
    QComboBox *m_sourceList;
    QComboBox *m_destinationList;
    QLineEdit *m_amount;
    QPlainTextEdit *m_note;
    QLabel *m_warning;
    QLabel *m_sourceBalance = nullptr;
    QLabel *m_destinationBalance = nullptr;
    QLabel *m_sourceName = nullptr;
    QLabel *m_destinationName = nullptr;
    QLabel *m_amountSuffix = nullptr;
    QPushButton *m_confirm;
};

// A loan from a business wallet, or its repayment.
class ManagerLoanSheet : public manager_kit::ManagerSheet
{
    Q_OBJECT
public:
    ManagerLoanSheet(AppState &state, bool borrow, qint64 managerWalletId, const QString &currency, QWidget *anchor);
    static QList<WalletAccount> companyWallets(const AppState &state, const QString &currency);
    qint64 managerWalletId() const { return m_managerWallet; }
    qint64 companyWalletId() const { return m_companyWallet; }
    QString currency() const { return m_currency; }
    QString amountText() const;
    QString noteText() const;

private:
    void fillCompanyList();

    AppState &m_state;
    qint64 m_managerWallet;
    qint64 m_companyWallet = 0;
    QString m_currency;
    QComboBox *m_companyList;
    QLineEdit *m_amount;
    QLineEdit *m_note;
};
