/*
 * Declares a widget over a shared AppState that keeps its own view state: the catalogue filter,
 * the list-or-cards flag and the display currency. The public accessors read that state and the
 * list's view, model and delegate without changing them, while the private refresh and layout
 * methods each cover one part of the screen. A request for the inventory report leaves as a
 * signal, so whoever owns the screen decides how to answer it.
 */
#pragma once

#include "screens/products/product_catalogue_view.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppState;
class PageRefresh;
class ProductItemDelegate;
class ProductListModel;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class Text;
class TextButton;
// Named without its definition, which is enough for a reference to an optional of it; a caller
// that builds the argument of _openEditor needs the full type.
struct Product;

// The product catalogue (home-shell page 3): search, group and low-stock filters, sort order,
// inventory figures in a chosen currency, a compact list or cards, and the product editor.
class ProductsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ProductsScreen(AppState &state, QWidget *parent = nullptr);
    ~ProductsScreen() override;

    QString _currencyView() const;
    // Opens the product editor for a product, or for a new one.
    void _openEditor(const std::optional<Product> &product);
    void _refreshCatalogue();

    // Read by tests and the shell.
    const product_catalogue::Filter &filter() const { return m_filter; }
    bool gridView() const { return m_gridView; }
    QListView *productList() const { return m_list; }
    ProductListModel *productModel() const { return m_model; }
    ProductItemDelegate *productDelegate() const { return m_delegate; }

Q_SIGNALS:
    // The inventory statement PDF was asked for.
    void inventoryReportRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildStaticParts();
    void chooseCurrency(const QString &code);
    void refreshCurrencyChooser();
    void refreshOverview(const product_catalogue::Figures &figures);
    void refreshChips(int lowStockCount);
    void refreshGroupStrip(const QStringList &groups);
    void refreshList(int shown, int total);
    void layoutOverview();
    void layoutList();
    QString money(double baseAmount) const;

    // Held by reference, so the AppState must outlive the screen.
    AppState &m_state;
    PageRefresh *m_redraw = nullptr;
    product_catalogue::Filter m_filter;
    bool m_gridView = false;
    QString m_displayCurrency;

    QVBoxLayout *m_column = nullptr;
    QHBoxLayout *m_currencyRow = nullptr;
    // Reads as null once the chooser widget is deleted, unlike the raw pointers around it, which
    // would be left dangling.
    QPointer<QWidget> m_currencyChooser;
    QLabel *m_summary = nullptr;
    QGridLayout *m_overviewGrid = nullptr;
    QList<QWidget *> m_overviewTiles;
    QList<QLabel *> m_overviewValues;
    QPushButton *m_lowStockTile = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_sort = nullptr;
    TextButton *m_listButton = nullptr;
    TextButton *m_gridButton = nullptr;
    QPushButton *m_allChip = nullptr;
    QPushButton *m_lowChip = nullptr;
    QHBoxLayout *m_groupRow = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_statusRow = nullptr;
    QLabel *m_status = nullptr;
    QListView *m_list = nullptr;
    ProductListModel *m_model = nullptr;
    ProductItemDelegate *m_delegate = nullptr;
    int m_overviewColumns = 0;
    // Owned by the screen alone and null until an index is assigned, so it needs a check or a
    // build before its first use.
    std::unique_ptr<product_catalogue::CatalogueIndex> m_index;
};
