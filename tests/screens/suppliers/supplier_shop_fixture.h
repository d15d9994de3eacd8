#pragma once

#include "screens/purchases/purchasing_fixture.h"
#include "screens/suppliers/supplier_balances.h"

#include <gtest/gtest.h>

// A shop with a product to buy and money in its dinar and dollar boxes, as the supplier pages
// and the payment sheet are tried on.
class SupplierShopFixture : public ::testing::Test, public PurchasingFixture
{
protected:
    SupplierShopFixture()
    {
        box = addProduct(QStringLiteral("Box"), 0, 0);
        fund(QStringLiteral("IQD"), 2000000);
        fund(QStringLiteral("USD"), 1000, 1310);
        state.reload();
    }
    // The supplier as the reloaded state holds it.
    Supplier fresh(const Supplier &supplier)
    {
        return suppliers_screen::supplierById(state, supplier.id).value_or(supplier);
    }
    QList<SupplierPaymentRecord> paymentsOf(const Supplier &supplier)
    {
        QList<SupplierPaymentRecord> rows;
        for (const SupplierPaymentRecord &row : db().getSupplierPayments())
            if (row.supplierId == *supplier.id)
                rows.append(row);
        return rows;
    }

    Product box;
};
