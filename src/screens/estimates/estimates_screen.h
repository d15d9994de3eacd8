#pragma once

#include "models/sales_records.h"
#include "services/pdf/pdf_font_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QLineEdit;
class QResizeEvent;
class QVBoxLayout;

// Home-shell page 7: quotations are created, found, printed, changed, converted into invoices and
// deleted here. A quotation touches neither stock nor cash until it is converted.
class PageRefresh;

class EstimatesScreen : public QWidget
{
    Q_OBJECT

public:
    explicit EstimatesScreen(AppState &state, QWidget *parent = nullptr);

    void _create();
    void _edit(const EstimateRecord &estimate);
    void _convert(const EstimateRecord &estimate);
    void _preview(const EstimateRecord &estimate);
    std::optional<InvoiceLanguage> _choosePdfLanguage();
    void _delete(const EstimateRecord &estimate);

    void setFilterKey(const QString &key);
    QString filterKey() const { return m_filterKey; }
    // The quotations shown under the filter and the search text.
    QList<EstimateRecord> visibleEstimates() const;

    // Creates a product from inside the quote editor; passed on to every editor it opens.
    std::function<std::optional<Product>()> createProduct;
    // The product creator every quotations page falls back to (installed at start-up).
    using ProductCreator = std::function<std::optional<Product>(QWidget *context, AppState &state)>;
    static void setDefaultProductCreator(ProductCreator creator);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *quoteCard(const EstimateRecord &estimate, bool expired, QWidget *parent);
    // Opens the quote editor; true after a save.
    bool openEditor(const std::optional<EstimateRecord> &estimate, const QList<SaleItem> &lines);
    QList<SaleItem> linesOf(const EstimateRecord &estimate);
    void reloadState();

    AppState &m_state;
    QString m_filterKey = QStringLiteral("All");
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_topHolder = nullptr;
    QVBoxLayout *m_holder = nullptr;
    QPointer<QWidget> m_topContent;
    QPointer<QWidget> m_content;
    PageRefresh *m_redraw = nullptr;
    bool m_builtWide = false; // the metric tiles were laid out four to a row
};
