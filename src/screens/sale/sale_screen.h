#pragma once

#include "screens/sale/sale_form.h"
#include "services/pdf/pdf_inputs.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class BusyRing;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class PageRefresh;
class QVBoxLayout;
class Text;

// The cashier's screen (home-shell page 1): one scrolling column with the header, the currency
// and document-language choosers, the customer card, the status and progress rows, the product
// panel, the cart, the amounts, the payment method and wallet, the summary and the checkout.
class SaleScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SaleScreen(AppState &state, QWidget *parent = nullptr);
    ~SaleScreen() override;

    SaleScreenState &form() { return m_form; }
    const SaleScreenState &form() const { return m_form; }

    // Draws every section again from the form and the application state.
    void redraw();

    // ---- Actions of the controls ----
    void _changeInvoiceCurrency(const QString &code);
    void addProduct(const Product &product);
    void changeQty(int index, double step);
    void _editItemQuantity(int index);
    void _editItemPrice(int index);
    void _editItemSerials(int index);
    void checkout();
    void addCustomerFromSale();
    void _handleBarcode(const QString &code);
    void _openCameraScanner();
    void addNewProductFromSale();
    void _openWarrantyVerifier();
    void _previewProduct(const Product &product);
    void clearCart();

    // ---- Seams of the neighbouring subsystems (set by the application; tests replace them) ----
    // Renders the receipt PDF.
    std::function<QByteArray(const pdfdoc::InvoiceDocument &)> renderInvoicePdf;
    // The product editor for a new product: the saved product as read back after the reload, or
    // none when it was closed without saving. Defaults to the process-wide editor.
    using ProductEditor = std::function<std::optional<Product>(QWidget *context, AppState &state,
                                                               const QStringList &groups)>;
    ProductEditor productEditor;
    static void setDefaultProductEditor(ProductEditor editor);
    // The header's report button: opens the sales report (the period sheet, the document, the
    // preview). The button is disabled while there is none.
    std::function<void(QWidget *context, AppState &state)> openSalesReport;
    // The scan guard: codes are dropped until this long after the last one was handled.
    int barcodeGuardMs = 900;

    // The receipt of the last checkout, for the receipt sheet and tests.
    QString lastInvoiceNumber() const { return m_lastInvoiceNumber; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void refreshEnvironment();
    void drawHeader();
    void drawCurrencySelector();
    void drawLanguageSelector();
    void drawCustomerCard();
    void drawStatusStrip();
    void drawProgress();
    void drawGroups();
    void drawProductList(bool force);
    void appendProductRows(int upTo);
    void drawCart();
    void drawAmounts();
    void drawPaymentTiles();
    void drawWalletPicker();
    void drawSummary();
    void drawCheckoutButton();
    void showMessage(const QString &text, int milliseconds = 4000);
    // Sets a text of a lasting widget now and again on every redraw (language changes).
    void keepTranslated(std::function<void()> apply);
    void showNotFoundBar(const QString &code);
    QString _friendlyCheckoutError(const QString &errorText) const;
    pdfdoc::InvoiceDocument invoiceDocument(const SaleScreenState::Snapshot &sale, const QString &number) const;
    void showReceipt(const SaleScreenState::Snapshot &sale, const QString &number, const QByteArray &bytes);
    void selectCustomer(const std::optional<Customer> &customer);
    void openCustomerResults();

    AppState &m_state;
    SaleScreenState m_form;
    QString m_lastInvoiceNumber;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_currency = nullptr;
    QWidget *m_language = nullptr;
    QWidget *m_customerCard = nullptr;
    Text *m_customerSubtitle = nullptr;
    QLineEdit *m_customerSearch = nullptr;
    QWidget *m_customerResults = nullptr;
    bool m_resultsOpen = false;
    std::optional<qint64> m_shownCustomerId;
    QWidget *m_strip = nullptr;
    QWidget *m_progress = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_inStockChip = nullptr;
    QWidget *m_groups = nullptr;
    QWidget *m_productBox = nullptr;
    QScrollArea *m_productScroll = nullptr;
    QVBoxLayout *m_productRows = nullptr;
    QList<Product> m_listedProducts;
    int m_builtRows = 0;
    QString m_productSignature;
    QWidget *m_cartPill = nullptr;
    QWidget *m_cart = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_taxRate = nullptr;
    QLineEdit *m_paid = nullptr;
    Text *m_discountSuffix = nullptr;
    QComboBox *m_methodChoice = nullptr;
    BusyRing *m_checkoutRing = nullptr;
    QWidget *m_paymentTiles = nullptr;
    QWidget *m_wallet = nullptr;
    QWidget *m_summary = nullptr;
    QPushButton *m_checkout = nullptr;
    QPushButton *m_clear = nullptr;
    bool m_drawing = false;
    PageRefresh *m_redraw = nullptr;
    QList<std::function<void()>> m_retranslate;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
