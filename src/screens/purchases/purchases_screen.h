#pragma once

#include "models/cash_records.h"
#include "models/party_records.h"
#include "models/purchase_records.h"
#include "screens/purchases/purchase_form_rules.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Text;

// The purchase form: supplier, currency, basket, discount, tax, payment, wallet, note and the
// photo of the supplier's receipt, saved in one store call; with a purchase given it corrects
// that purchase instead. Home-shell page 2, and a page of the register and the directory.
class PageRefresh;

class PurchasesScreen : public QWidget
{
    Q_OBJECT

public:
    PurchasesScreen(AppState &state, std::function<void()> openProducts, std::function<void()> openSuppliers,
                    QWidget *parent = nullptr);
    PurchasesScreen(AppState &state, std::function<void()> openProducts, std::function<void()> openSuppliers,
                    std::optional<PurchaseRecord> purchase, QWidget *parent = nullptr);

    // Runs the openProducts callback the shell gave.
    void openProductsRequested() { if (m_openProducts) m_openProducts(); }
    // Runs the openSuppliers callback the shell gave.
    void openSuppliersRequested() { if (m_openSuppliers) m_openSuppliers(); }

    bool editMode() const { return m_purchase.has_value(); }
    const QList<PurchaseItem> &lines() const { return m_lines; }
    QString purchaseCurrency() const { return m_currency; }
    QString paymentMethod() const { return m_method; }
    bool saving() const { return m_saving; }
    bool loadingPurchase() const { return m_loadingPurchase; }
    QString receiptImageData() const { return m_receiptImageData; }
    purchase_form::Totals totals() const;
    double purchaseRate() const;
    QList<WalletAccount> currencyWallets() const;
    // The cashbox whose money an exchange can bring into the paying wallet, when it holds too little.
    std::optional<qint64> exchangeSource() const;
    void exchangeIntoWallet();
    std::optional<qint64> effectiveWalletId() const;
    std::optional<Supplier> activeSupplier() const;

    // Replaces the basket (tests and the host pages).
    void setLines(const QList<PurchaseItem> &lines);
    void chooseSupplier(const std::optional<Supplier> &supplier);
    void chooseWallet(std::optional<qint64> walletId);
    // The currency selector's action: moves the basket, the discount and the paid amount.
    void changeCurrency(const QString &code);

    void _save();
    void _addLine();
    void _editLine(int index);
    void _addSupplier();
    void _pickReceiptImage(bool fromCamera);
    void _payExistingSupplierDebt();
    void _addNewProductFromPurchase();
    void _ensureLanguageCurrencyPolicy();
    void _loadPurchaseForEdit();

    // Closes the page after a saved correction; the default closes the page that holds the form.
    std::function<void()> closePage;
    // The manager's approval a correction carries when the page's opener already holds one (the
    // open control centre); when empty, saving a correction asks for the manager PIN once one is set.
    std::function<bool()> correctionApproval;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The metric tiles stand four to a row from 760 wide, else two.
    int metricColumns() const;
    void buildForm();
    void refresh();
    void refreshTotals();
    void rebuildLines();
    // The two currency options of the interface language, made again after a switch.
    void rebuildCurrencyOptions();
    // Moves the currency with the basket and the typed discount and paid amount re-expressed;
    // false, and nothing moved, without a rate.
    bool moveCurrency(const QString &target);
    void rebuildSupplierPanel();
    void rebuildPhoto();
    void rebuildMetrics();
    int m_metricColumns = 0;
    void rebuildLowStock();
    void reset();
    void moveLine(int from, int to);

    AppState &m_state;
    std::function<void()> m_openProducts;
    std::function<void()> m_openSuppliers;
    std::optional<PurchaseRecord> m_purchase;

    QList<PurchaseItem> m_lines;
    std::optional<Supplier> m_supplier;
    QString m_currency;
    // The interface language the starting currency was taken for, and whether the owner picked
    // the currency since (an opened purchase keeps its own): unpicked, it follows a switch.
    QString m_currencyStartsFor;
    bool m_currencyPicked = false;
    QString m_method = QStringLiteral("Cash");
    std::optional<qint64> m_walletId;
    bool m_saving = false;
    bool m_loadingPurchase = false;
    bool m_pickingReceipt = false;
    bool m_refreshing = false;
    PageRefresh *m_redraw = nullptr;
    QString m_receiptImageData;

    QStackedWidget *m_stack = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_tax = nullptr;
    QLineEdit *m_paid = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QComboBox *m_supplierChoice = nullptr;
    QComboBox *m_methodChoice = nullptr;
    QComboBox *m_walletChoice = nullptr;
    QWidget *m_paymentRow = nullptr;
    Text *m_walletBalance = nullptr;
    class WalletShortfallNotice *m_shortfall = nullptr;
    Text *m_dueLine = nullptr;
    Text *m_currencyNote = nullptr;
    Text *m_currencyLine = nullptr;
    QWidget *m_warning = nullptr;
    QPushButton *m_saveButton = nullptr;
    QList<QPushButton *> m_currencyButtons;
    QHBoxLayout *m_currencyOptions = nullptr;
    QString m_currencyOptionsLanguage;
    QVBoxLayout *m_linesLayout = nullptr;
    QVBoxLayout *m_supplierStrip = nullptr;
    QVBoxLayout *m_photoLayout = nullptr;
    QVBoxLayout *m_summaryLayout = nullptr;
    QVBoxLayout *m_lowStockLayout = nullptr;
    QGridLayout *m_metrics = nullptr;
};
