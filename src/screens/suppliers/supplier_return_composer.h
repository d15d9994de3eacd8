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

// The dialog in which goods of one saved purchase go back to its supplier. The store values the
// returned goods from the purchase's own recorded costs; the composer shows that valuation (the
// credit against the open debt and the cash refund) before anything is recorded.
class SupplierReturnComposer : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    SupplierReturnComposer(AppState &state, QWidget *anchor);

    struct Line
    {
        PurchaseItem item;
        double returnable = 0;
        QString qtyText = QStringLiteral("0");
        bool ticked = false;
        double qty() const;
    };
    struct SourceLine
    {
        PurchaseRecord purchase;
        PurchaseItem item;
        double returnable = 0;
    };

    // The returnable quantity of a purchase line in its own unit.
    static double returnableQuantity(const PurchaseItem &item, const QMap<qint64, double> &returned);

    const QList<Line> &lines() const { return m_lines; }
    const QList<SourceLine> &sourceLines() const { return m_sourceLines; }
    QList<SourceLine> _visibleSupplierSourceLines() const;
    QList<PurchaseRecord> purchases() const;
    std::optional<PurchaseRecord> selectedPurchase() const { return m_purchase; }
    QString returnCurrency() const { return m_returnCurrency; }
    double returnRate() const;
    std::optional<qint64> refundWalletId() const { return m_walletId; }

    // The store's valuation of the ticked lines: amount, credit and refund (purchase currency).
    double total() const { return m_total; }
    double credit() const { return m_credit; }
    double refund() const { return m_refund; }
    QString valuationError() const { return m_valuationError; }

    void _supplier(const std::optional<Supplier> &supplier);
    void _purchase(const PurchaseRecord &purchase, std::optional<qint64> focusProductId = std::nullopt);
    void tick(int index, bool ticked);
    void setQuantity(int index, const QString &text);
    void chooseWallet(std::optional<qint64> walletId);
    void setReason(const QString &reason);
    void _save();

private:
    QList<PurchaseItem> countingItems() const;
    void revalue();
    void rebuild();
    void refreshSettlement();

    AppState &m_state;
    std::optional<Supplier> m_selectedSupplier;
    std::optional<PurchaseRecord> m_purchase;
    QList<Line> m_lines;
    QList<SourceLine> m_sourceLines;
    std::optional<qint64> m_walletId;
    bool m_saving = false;
    QString m_returnCurrency;
    double m_total = 0, m_credit = 0, m_refund = 0;
    QString m_valuationError;

    QComboBox *m_supplierChoice = nullptr;
    QLineEdit *m_search = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QVBoxLayout *m_steps = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QVBoxLayout *m_settlement = nullptr;
    QWidget *m_settlementBox = nullptr;
    QPushButton *m_record = nullptr;
};
