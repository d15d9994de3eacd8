#pragma once

#include "models/party_records.h"
#include "models/purchase_records.h"
#include "screens/suppliers/supplier_balances.h"

#include <QFrame>
#include "widgets/kept_widgets.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <optional>
#include <vector>

class AppState;
class PageRefresh;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SectionTitle;

// The supplier directory: every supplier with its debt in one chosen currency, the search, the
// add, edit, pay, statement and details actions, and the latest purchase receipts below. Page
// 15 (full directory) and page 23 (debts only, with the payment-voucher panel).
class SuppliersScreen : public QWidget
{
    Q_OBJECT

public:
    // Supplier cards are drawn this many at a time, with "show more" under them.
    static constexpr int kPage = 30;

    SuppliersScreen(AppState &state, bool debtsOnly, QWidget *parent = nullptr);
    bool debtsOnly() const { return m_debtsOnlyPage; }

    QString _currencyView() const;
    // The supplier's whole debt told in the view currency: what is owed in that currency and
    // every other currency's debt at its base value turned at the view currency's rate. A view
    // currency without a rate tells only what is owed in that currency.
    double visibleDebt(const Supplier &supplier) const;
    // Base units per one unit of the view currency; 0 when it has no rate.
    double viewRate() const;
    // An amount of a row in `currency` (`native` in that currency, `base` in base money) told in
    // the view currency; a row of another currency counts nothing in a view without a rate.
    double inView(const QString &currency, double native, double base) const;
    QList<Supplier> shownSuppliers() const;
    QList<PurchaseRecord> shownReceipts() const;
    std::optional<Supplier> _supplierForPurchase(const PurchaseRecord &purchase) const;
    void chooseDisplayCurrency(const QString &code);
    void setDebtOnly(bool on);
    void selectVoucherSupplier(const std::optional<Supplier> &supplier);

    void _addSupplier();
    void _editSupplier(const Supplier &supplier);
    void _paySupplier(const Supplier &supplier, const std::optional<PurchaseRecord> &purchase = std::nullopt);
    void _openVoucherComposer();
    void _openStatement(const Supplier &supplier);
    void _editPurchaseRecord(const PurchaseRecord &purchase);
    void _deletePurchaseRecord(const PurchaseRecord &purchase);
    void _showSupplierDetails(const Supplier &supplier);
    void _openSupplierPaymentPdf(const Supplier &supplier, const suppliers_screen::PaymentGroup &group);

    void refresh();
    // A new search text: the first page of the matching suppliers' cards (kept from the last
    // refresh where they were drawn) and the receipt list below; debts, metrics and the voucher
    // list stay as they are.
    void applySearch();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Debts per currency and purchases of every supplier, and the lower-cased texts the search
    // looks in, made once per refresh so that a keystroke only compares prepared texts.
    struct DirectoryIndex
    {
        QHash<qint64, QList<std::pair<QString, double>>> debts;
        // The whole debt of each supplier in the view currency, and that currency with its rate.
        QHash<qint64, double> wholeDebts;
        QString view;
        double viewRate = 0;
        QHash<qint64, QList<const PurchaseRecord *>> purchases;
        // Per supplier of the state, in its order: name, phone, address, then the reference and
        // note of each of its purchases.
        std::vector<QStringList> supplierTexts;
        // Every purchase, newest first (equal dates in the state's order), with its reference,
        // supplier name and note.
        struct Receipt
        {
            const PurchaseRecord *purchase;
            QString reference;
            QString supplier;
            QString note;
        };
        std::vector<Receipt> receipts;
        // The lists of the state the index was made from: a reload that replaced them makes it again.
        const Supplier *suppliersFrom = nullptr;
        qsizetype supplierCount = -1;
        const PurchaseRecord *purchasesFrom = nullptr;
        qsizetype purchaseCount = -1;
    };
    void rebuildIndex() const;
    void ensureIndex() const;
    // The suppliers the text matches (all for an empty text), biggest debt first.
    QList<Supplier> matchingSuppliers(const QString &query) const;
    QString searchQuery() const;
    // Lays out the cards of the first m_cardLimit of these suppliers; the next ones are made as
    // the scroll comes near the last card laid out.
    void showCards(const QList<Supplier> &shown);
    void followCardScroll();
    void topUpCards();
    QWidget *emptyCards();
    QWidget *supplierCard(const Supplier &supplier);
    void dropCardCache();
    void fillReceipts();
    QString nativeView(double amount) const;

    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    bool m_debtsOnlyPage;
    bool m_debtOnly;
    QString m_displayCurrency;
    std::optional<Supplier> m_selectedSupplier;
    bool m_busy = false;
    mutable DirectoryIndex m_index;

    QLineEdit *m_search = nullptr;
    QPushButton *m_debtChip = nullptr;
    QComboBox *m_voucherSupplier = nullptr;
    QPushButton *m_voucherButton = nullptr;
    QList<QPushButton *> m_currencyButtons;
    QGridLayout *m_metrics = nullptr;
    QVBoxLayout *m_cards = nullptr;
    // Supplier cards by id, built when first shown after a refresh and reused while the search
    // changes; the ids laid out, in order, and how many more are still to be made.
    KeptWidgets m_cardCache;
    QList<qint64> m_shownIds;
    qsizetype m_moreCards = -1;
    qsizetype m_cardLimit = kPage;
    QPointer<QScrollArea> m_cardArea;
    QString m_cardQuery;
    // Receipt tiles by purchase id, reused the same way, and the receipts shown.
    KeptWidgets m_tileCache;
    QList<qint64> m_shownReceiptIds;
    QVBoxLayout *m_receipts = nullptr;
    SectionTitle *m_receiptsHeading = nullptr;
};

// One purchase receipt with its due amount and its pay, edit and delete actions; the pay button
// is shown disabled when no pay action is given.
class PurchaseDebtTile : public QFrame
{
    Q_OBJECT

public:
    PurchaseDebtTile(const PurchaseRecord &purchase, std::function<void()> pay, std::function<void()> edit,
                     std::function<void()> remove, QWidget *parent = nullptr);
};
