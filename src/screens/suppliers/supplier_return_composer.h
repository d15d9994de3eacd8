#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"
#include "screens/access/access_kit.h"

#include <optional>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QVBoxLayout;
class Text;

// The dialog in which goods of one saved purchase go back to its supplier. Quantities and return
// prices are typed per line in the purchase's currency; they preview the return total and its split
// into a credit against the open debt and a cash refund. The store values what it records from the
// purchase's own costs.
class SupplierReturnComposer : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    SupplierReturnComposer(AppState &state, QWidget *anchor);

    struct Line
    {
        PurchaseItem item;
        double returnable = 0;
        QString currency;
        double rate = 1;
        QString qtyText = QStringLiteral("0");
        QString priceText;
        bool ticked = false;
        // The typed quantity within 0 and the returnable quantity.
        double qty() const;
        // The typed return price of one unit, never below 0 (return currency).
        double priceBase() const;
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

    // The ticked lines at their typed prices, the part of it that lowers the purchase's open
    // debt, and the rest refunded in cash (return currency).
    double total() const;
    double credit() const;
    double refund() const;

    void _supplier(const std::optional<Supplier> &supplier);
    void _purchase(const PurchaseRecord &purchase, std::optional<qint64> focusProductId = std::nullopt);
    void tick(int index, bool ticked);
    void setQuantity(int index, const QString &text);
    void setPrice(int index, const QString &text);
    void chooseWallet(std::optional<qint64> walletId);
    void setReason(const QString &reason);
    void _save();

protected:
    // Opens as a whole page over its window: the page under it stays hidden.
    void showEvent(QShowEvent *event) override;

private:
    QList<PurchaseItem> countingItems() const;
    void rebuild();
    // The figures that follow every keystroke: line values, the currency card, the settlement.
    void refreshFigures();
    void refreshSettlement();

    AppState &m_state;
    std::optional<Supplier> m_selectedSupplier;
    std::optional<PurchaseRecord> m_purchase;
    QList<Line> m_lines;
    QList<SourceLine> m_sourceLines;
    std::optional<qint64> m_walletId;
    bool m_saving = false;
    QString m_returnCurrency;

    QComboBox *m_supplierChoice = nullptr;
    QLineEdit *m_search = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QVBoxLayout *m_steps = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QVBoxLayout *m_settlement = nullptr;
    QVBoxLayout *m_currencyCard = nullptr;
    QList<Text *> m_lineValues;
    QWidget *m_settlementBox = nullptr;
    QPushButton *m_record = nullptr;
};
