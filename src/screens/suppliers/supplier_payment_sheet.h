#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"
#include "screens/access/access_kit.h"

#include <optional>

class AppState;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Text;

// The sheet that pays a supplier from a wallet: one bill, or the whole account of one currency
// (the opening balance first, then the oldest bills). It records the payment itself.
class SupplierPaymentSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    SupplierPaymentSheet(AppState &state, const Supplier &supplier, const std::optional<PurchaseRecord> &purchase,
                         QWidget *anchor);

    double _targetDue() const;
    double _debtRate() const;
    double _paymentRate() const;
    double _maximumPayment() const;
    // What the store counts as owed on the target, in base money: a bill's due at its rate, the
    // whole account as a payment of the debt currency settles it.
    double owedBase() const;
    QString debtCurrency() const { return m_debtCurrency; }
    QString paymentCurrency() const { return m_paymentCurrency; }
    QString method() const { return m_method; }
    std::optional<qint64> walletId() const { return m_walletId; }
    bool busy() const { return m_busy; }

    void _selectPaymentCurrency(const QString &code);
    void selectDebtCurrency(const QString &code);
    void selectTarget(std::optional<qint64> purchaseId);
    void selectWallet(std::optional<qint64> walletId);
    void _syncMethodWithWallet();
    void _save();

private:
    std::optional<PurchaseRecord> targetPurchase() const;
    void refresh();

    AppState &m_state;
    Supplier m_supplier;
    bool m_fixedTarget;
    std::optional<qint64> m_targetPurchaseId;
    std::optional<qint64> m_walletId;
    QString m_method = QStringLiteral("Cash");
    QString m_debtCurrency = QStringLiteral("IQD");
    QString m_paymentCurrency = QStringLiteral("IQD");
    bool m_busy = false;
    bool m_refreshing = false;

    QLineEdit *m_amount = nullptr;
    QLineEdit *m_reference = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QComboBox *m_target = nullptr;
    QComboBox *m_wallet = nullptr;
    QComboBox *m_methodChoice = nullptr;
    QPushButton *m_save = nullptr;
    Text *m_dueChip = nullptr;
    Text *m_dueLine = nullptr;
    Text *m_conversion = nullptr;
    Text *m_maximum = nullptr;
    Text *m_balance = nullptr;
    QList<QPushButton *> m_debtSegments;
    QList<QPushButton *> m_paymentSegments;
};

// Opens the payment sheet; true once a payment was recorded.
bool showSupplierPaymentSheet(QWidget *context, AppState &state, const Supplier &supplier,
                              const std::optional<PurchaseRecord> &purchase = std::nullopt);
