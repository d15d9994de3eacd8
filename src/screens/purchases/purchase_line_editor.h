#pragma once

#include "models/purchase_records.h"
#include "screens/access/access_kit.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Text;

// The sheet in which one purchase line is chosen or corrected: product, unit, quantity and cost.
class PurchaseLineEditor : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    PurchaseLineEditor(const QList<Product> &products, const QString &currency, const std::optional<PurchaseItem> &line,
                       const std::optional<Product> &preselected, QWidget *anchor);

    const std::optional<PurchaseItem> &result() const { return m_result; }
    // The products listed under the current search (the chosen one always among them).
    QList<Product> listedProducts() const;
    std::optional<Product> selectedProduct() const { return m_selected; }
    QString unitLabel() const { return m_unitLabel; }
    double unitFactor() const { return m_unitFactor; }

    void chooseProduct(const Product &product);
    // Chooses the base (false) or the package unit (true).
    void chooseUnit(bool package);
    void confirm();

private:
    void refresh();

    QList<Product> m_products;
    QString m_currency;
    std::optional<PurchaseItem> m_line;
    std::optional<Product> m_selected;
    QString m_unitLabel = QStringLiteral("دانە");
    double m_unitFactor = 1;
    std::optional<PurchaseItem> m_result;

    QLineEdit *m_search;
    QLineEdit *m_qty;
    QLineEdit *m_cost;
    QVBoxLayout *m_list;
    QWidget *m_listHolder;
    Text *m_count;
    QWidget *m_selectedTag;
    QWidget *m_units;
    QPushButton *m_baseUnit;
    QPushButton *m_packageUnit;
    Text *m_unitInfo;
    Text *m_costLabel;
    QPushButton *m_confirm;
};

// One basket line with its total and the controls that move, edit and remove it. An action that
// is not given leaves its control disabled.
class PurchaseLineCard : public QFrame
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> edit, moveUp, moveDown, moveToFirst, moveToLast, remove;
    };
    PurchaseLineCard(const PurchaseItem &line, const QString &currency, Actions actions, QWidget *parent = nullptr);
};

// The line editor as a sheet; the line, or none when it was dismissed.
std::optional<PurchaseItem> showPurchaseLineEditor(QWidget *context, const QList<Product> &products,
                                                   const QString &currency,
                                                   const std::optional<PurchaseItem> &line = std::nullopt,
                                                   const std::optional<Product> &preselected = std::nullopt);
