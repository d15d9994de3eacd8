/*
 * Creates a purchase and a supplier return through the database, reads the return back, builds its
 * receipt and searches the extracted text for the expected amounts. The tests pass only the new
 * return's id to printed, which loads the row and its lines itself, so what is checked is the
 * stored data and not the input. One test works in dollars at 1,310 on a partly paid purchase, the
 * other in dinars on an unpaid one.
 */
#include "services/database/corrections_fixture.h"

#include "services/pdf/pdf_service.h"
#include "support/pdf_text.h"

// A supplier return printed as the store writes it: its money stays in the purchase's currency and
// its reference value is that money in dinars at the return's rate.
class ReturnReceiptFromTheStore : public CorrectionsTest
{
protected:
    QString printed(qint64 returnId, InvoiceLanguage language, const QString &name)
    {
        // Stays empty when no stored return has the id. The check below then records a failure but
        // does not stop, since the stopping ASSERT macros cannot be used in a function that
        // returns a value.
        QVariantMap stored;
        for (const QVariantMap &candidate : db().getSupplierReturns())
            if (candidate.value(QStringLiteral("id")).toLongLong() == returnId)
                stored = candidate;
        EXPECT_FALSE(stored.isEmpty());
        pdfdoc::ReturnReceiptDocument document;
        document.shopName = QStringLiteral("ZELTO Market");
        document.usdRate = 1310;
        document.language = language;
        document.returnRow = stored;
        document.lines = db().getSupplierReturnItems(returnId);
        return pdf_text::of(PdfService::buildSupplierReturnReceipt(document), name);
    }
};

TEST_F(ReturnReceiptFromTheStore, ADollarReturnPrintsItsDollarsAndTheirDinarValue)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    Product cable = addProduct(QStringLiteral("HDMI cable"), 0, 0);
    // The wallet is filled first, because the purchase pays its 150 dollars from it.
    fund(cashUsd(), 500, QStringLiteral("USD"), 1310);
    // 20 at 10 dollars, 150 paid: sending 10 back is 100 dollars, 50 off the debt and 50 refunded.
    PurchaseInput input = purchase({bought(cable, 20, 10)}, 150, supplier);
    input.currency = QStringLiteral("USD");
    input.exchangeRate = 1310;
    input.walletId = cashUsd();
    const qint64 purchaseId = db().createPurchase(input);
    DatabaseService::SupplierReturnInput sent;
    sent.purchase = purchaseRecord(purchaseId);
    // Reloaded after the purchase, so that the returned line is built on the product as the store
    // now holds it.
    cable = product(*cable.id);
    // 200 bought less 150 paid leaves 50 owed, which takes half of these 100 dollars; the other
    // half is refunded.
    sent.items = {bought(cable, 10, 10)};
    sent.currency = QStringLiteral("USD");
    sent.reason = QStringLiteral("Damaged");
    sent.walletId = cashUsd();
    const qint64 returnId = db().createSupplierReturn(sent);

    const QString english = printed(returnId, InvoiceLanguage::english, QStringLiteral("return_from_store_en"));
    for (const char *shown : {"Return total 100 $", "Payable credit 50 $", "Cash refund 50 $", "10 $", "100 $",
                              "Historical rate 1,310", "Reference value 100 USD"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(shown))) << shown << "\n" << english.toStdString();
    // Divided by the rate a second time, 100 dollars would read 0.08.
    for (const char *wrong : {"0.08", "0.04", "0.01 $"})
        EXPECT_FALSE(english.contains(QString::fromUtf8(wrong))) << wrong;

    const QString kurdish = printed(returnId, InvoiceLanguage::kurdish, QStringLiteral("return_from_store_ku"));
    // 131,000 is the 100 dollars times 1,310.
    for (const char *shown : {"100 $", "50 $", "131,000"})
        EXPECT_TRUE(kurdish.contains(QString::fromUtf8(shown))) << shown << "\n" << kurdish.toStdString();
    EXPECT_FALSE(kurdish.contains(QStringLiteral("0.08")));
}

// In the base currency the rate is 1: the amounts and the reference value are the same dinars.
TEST_F(ReturnReceiptFromTheStore, ADinarReturnPrintsItsDinars)
{
    const Supplier supplier = addSupplier(QStringLiteral("Dara"));
    Product tea = addProduct(QStringLiteral("Tea"), 0, 0);
    // Nothing is paid, so 25,000 is owed and the return of 2 x 2,500 = 5,000 goes wholly to
    // credit; no wallet is named.
    const qint64 purchaseId = db().createPurchase(purchase({bought(tea, 10, 2500)}, 0, supplier));
    DatabaseService::SupplierReturnInput sent;
    sent.purchase = purchaseRecord(purchaseId);
    tea = product(*tea.id);
    sent.items = {bought(tea, 2, 2500)};
    sent.currency = sent.purchase.currency;
    sent.reason = QStringLiteral("Expired");
    const QString english = printed(db().createSupplierReturn(sent), InvoiceLanguage::english,
                                    QStringLiteral("return_from_store_iqd"));
    for (const char *shown : {"Return total 5,000 IQD", "Payable credit 5,000 IQD", "2,500 IQD", "Historical rate 1"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(shown))) << shown << "\n" << english.toStdString();
}
