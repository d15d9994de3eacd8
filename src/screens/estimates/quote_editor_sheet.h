#pragma once

#include "screens/access/access_kit.h"
#include "screens/estimates/quote_rules.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

class AppState;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The sheet in which one quotation is composed or changed, like the point of sale but without
// touching stock or cash. Closes accepted after a save, rejected from its close button.
class QuoteEditorSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    QuoteEditorSheet(AppState &state, const std::optional<EstimateRecord> &estimate, const QList<SaleItem> &lines,
                     QWidget *anchor);

    // The unit of a product with a package unit: factor and label, or none when dismissed. Opens
    // the unit sheet unless replaced.
    std::function<std::optional<std::pair<double, QString>>(const Product &)> chooseUnit;
    // Creates a product from inside the editor; the new-product button is disabled while none is set.
    std::function<std::optional<Product>()> createProduct;
    // The validity date picker; none when cancelled. Opens a calendar unless replaced.
    std::function<std::optional<QDate>(const QDate &initial, const QDate &first, const QDate &last)> pickDate;

    // ---- Operations of the editor ----
    void _selectCustomer(const std::optional<Customer> &customer);
    void _quickCustomer();
    void _addProduct(const Product &product);
    void _barcodeLookup();
    void _newProduct();
    void _changeCurrency(const QString &code);
    void _chooseExpiry();
    void _save();

    // ---- What the editor holds ----
    const QList<SaleItem> &lines() const { return m_lines; }
    quote_rules::Totals totals() const;
    double estimateRate() const { return quote_rules::estimateRate(m_currency, m_rate); }
    QString currency() const { return m_currency; }
    const std::optional<Customer> &selectedCustomer() const { return m_customer; }
    QDateTime validUntil() const { return m_validUntil; }
    QList<Product> _catalogue() const;
    bool saving() const { return m_saving; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Rises from the bottom of the window, under rounded top corners.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *customerPanel();
    QWidget *cataloguePanel();
    QWidget *commercialPanel();
    void rebuildCustomerResults();
    void rebuildCatalogue();
    void rebuildGroups();
    void rebuildCart();
    void scheduleCartRebuild();
    void refreshTotals();
    void refreshCurrency();
    void rememberDiscountBase();

    AppState &m_state;
    std::optional<EstimateRecord> m_estimate;
    bool m_editing = false;
    QList<SaleItem> m_lines;
    std::optional<Customer> m_customer;
    QDateTime m_validUntil;
    bool m_saving = false;
    QString m_currency = QStringLiteral("IQD");
    double m_rate = 1;
    QString m_groupFilter = quote_rules::kAllGroups;
    bool m_cartRebuildPending = false;

    QLabel *m_headerCount = nullptr;
    QLineEdit *m_customerSearch = nullptr;
    QListWidget *m_customerResults = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_search = nullptr;
    QBoxLayout *m_groups = nullptr;
    QVBoxLayout *m_catalogue = nullptr;
    QScrollArea *m_catalogueScroll = nullptr;
    QVBoxLayout *m_cart = nullptr;
    QLabel *m_cartSubtitle = nullptr;
    QList<QPushButton *> m_currencySegments;
    QLabel *m_rateLine = nullptr;
    QLineEdit *m_discount = nullptr;
    QLineEdit *m_tax = nullptr;
    QLabel *m_expiry = nullptr;
    QLabel *m_discountSuffix = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QLabel *m_subtotalText = nullptr;
    QLabel *m_discountText = nullptr;
    QLabel *m_taxText = nullptr;
    QLabel *m_totalText = nullptr;
    QPushButton *m_save = nullptr;
};
