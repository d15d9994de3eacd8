#pragma once

#include "models/sales_records.h"

#include <QFrame>

#include <functional>

class QLineEdit;
class QLabel;

// The product's picture, 47 × 47 with rounded corners: a stored image data URI, else (a web
// address included, never fetched) the placeholder.
QWidget *quoteProductPhoto(const Product &product, QWidget *parent);

// One editable line of the quote editor: quantity with steps, unit price in the quote currency,
// serial numbers, order buttons and removal. The editor is built afresh from its line whenever the
// line's product, unit or position changes; while the user types it keeps its own texts.
class QuoteLineEditor : public QFrame
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> remove;
        std::function<void()> moveUp, moveDown, moveToTop, moveToBottom; // absent where they cannot move
        std::function<void(double qty, double baseUnitPrice, const QStringList &serials)> change;
    };

    QuoteLineEditor(const SaleItem &line, const QString &currency, double estimateRate, Actions actions,
                    QWidget *parent = nullptr);

    // Reads the fields and hands the line's new values on; a quantity not above 0 removes it.
    void _apply();
    void _step(double delta);

private:
    void showTotal();

    SaleItem m_line;
    QString m_currency;
    double m_rate;
    Actions m_actions;
    QLineEdit *m_qty = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_serials = nullptr;
    QLabel *m_total = nullptr;
};
