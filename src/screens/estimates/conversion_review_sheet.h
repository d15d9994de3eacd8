#pragma once

#include "screens/access/access_kit.h"

#include "models/sales_records.h"

class AppState;

// The last look before a quotation becomes an invoice: every line's product and stock are checked
// against the catalogue, and the confirm button is enabled only when nothing is missing.
class ConversionReviewSheet : public access_kit::BottomSheet
{
    Q_OBJECT

public:
    ConversionReviewSheet(AppState &state, const EstimateRecord &estimate, const QList<SaleItem> &lines, QWidget *anchor);

    const QStringList &problems() const { return m_problems; }

protected:
    // Rises from the bottom of the window, under rounded top corners.
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_problems;
};
