#pragma once

#include "screens/invoices/invoice_centre.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// The shown invoices of the invoice centre as a list model over the prepared index; the card
// texts are made only for the rows that are drawn.
class InvoiceListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        RowRole = Qt::UserRole + 1, // row in the index
        InvoiceIdRole,
        NumberRole,
        CustomerRole,
        DateRole,
        MethodRole,
        AmountRole,
        StatusRole,
        StatusRedRole,
        BadgeRole,
        BadgeColorRole,
        FooterRole,
        FooterIconRole,
        AccentRole,
        BorderRole,
        HasDueRole,
    };

    explicit InvoiceListModel(QObject *parent = nullptr);

    // The index must outlive the model's use of it; the rows are positions in it.
    void setRows(const invoice_centre::InvoiceListIndex *index, QList<int> rows);
    int indexRow(int listRow) const { return m_rows.value(listRow, -1); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const invoice_centre::InvoiceListIndex *m_index = nullptr;
    QList<int> m_rows;
};

// Draws one invoice card per row: preview tile, number and badge, customer, date and method
// pills, amount with its status line, and the footer strip.
class InvoiceCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCardHeight = 150;
    static constexpr int kGap = 12;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
