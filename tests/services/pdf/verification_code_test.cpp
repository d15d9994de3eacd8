/*
 * Pins down the verification code of invoices and purchase receipts: the first 20 hex digits, in
 * capitals, of the SHA-256 digest of a document's fields written as compact JSON. As the code is
 * taken over text, the order of the keys, the number of decimals and the escaping all count, and a
 * change to any of them gives the same document a new code. The tests go from an empty object to a
 * full invoice whose JSON is spelled out by hand.
 */
#include "services/pdf/pdf_service.h"
#include "support/qt_printers.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using core::JsonValue;

namespace {

// Works out the code without PdfService, from the UTF-8 bytes of the JSON. Twenty hex digits are
// the first ten bytes of the digest.
QString expectedCode(const QByteArray &json)
{
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().left(20)).toUpper();
}

} // namespace

TEST(VerificationCode, OfTheEmptyMap)
{
    // An object without members still has the text "{}", and this is the start of that text's
    // SHA-256 digest.
    EXPECT_EQ(PdfService::_verificationCode(JsonValue::object()), QStringLiteral("44136FA355B3678A1146"));
}

TEST(VerificationCode, FollowsInsertionOrderAndEveryDigit)
{
    const JsonValue ab = JsonValue::object({{QStringLiteral("a"), QStringLiteral("1.0000")}, {QStringLiteral("b"), 2}});
    // The same members as above in the other order. A container that sorts its keys would make
    // both texts equal and fail the check below.
    const JsonValue ba = JsonValue::object({{QStringLiteral("b"), 2}, {QStringLiteral("a"), QStringLiteral("1.0000")}});
    EXPECT_NE(PdfService::_verificationCode(ab), PdfService::_verificationCode(ba));
    const JsonValue changed = JsonValue::object({{QStringLiteral("a"), QStringLiteral("1.0001")}, {QStringLiteral("b"), 2}});
    EXPECT_NE(PdfService::_verificationCode(ab), PdfService::_verificationCode(changed));
    const QString code = PdfService::_verificationCode(ab);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{20}$")).match(code).hasMatch()) << code.toStdString();
}

TEST(VerificationCode, OfAFullInvoiceComputedIndependently)
{
    pdfdoc::InvoiceDocument doc;
    // The spaces must be trimmed, the currency put in capitals and the time of day left out of the
    // date before the code is taken.
    doc.invoiceNumber = QStringLiteral(" INV-7 ");
    doc.invoiceDate = QDateTime(QDate(2026, 2, 3), QTime(9, 15, 30));
    doc.currency = QStringLiteral("usd");
    doc.discount = 500;
    doc.taxRate = 10;
    doc.paid = 1000;
    // The two lines give 2 × 1250.5 + 1 × 3 = 2504. The discount is an amount, so 500 comes off,
    // and 10 per cent tax on 2004 adds 200.4.
    pdfdoc::SaleLine line;
    line.product.id = 12;
    line.product.name = QStringLiteral("مۆبایل \"X\"");
    line.qty = 2;
    line.unitPrice = 1250.5;
    // A slash stays as it is in the JSON while a backslash is doubled; the quotes in the name are
    // escaped and its Kurdish letters are kept.
    line.serialNumbers = {QStringLiteral("S/1"), QStringLiteral("S\\2")};
    doc.items = {line};
    // No product id and no serial numbers are set, which must come out as null and as an empty
    // list, not as missing keys.
    pdfdoc::SaleLine loose;
    loose.product.name = QStringLiteral("Cable\tlong");
    loose.qty = 1;
    loose.unitPrice = 3;
    doc.items.append(loose);

    // subtotal 2504, taxable 2004, total 2204.4
    const QByteArray json =
        QStringLiteral("{\"type\":\"invoice\",\"number\":\"INV-7\",\"date\":\"2026-02-03\",\"currency\":\"USD\","
                       "\"subtotal\":\"2504.0000\",\"discount\":\"500.0000\",\"tax_rate\":\"10.0000\","
                       "\"total\":\"2204.4000\",\"paid\":\"1000.0000\",\"items\":["
                       "{\"id\":12,\"name\":\"مۆبایل \\\"X\\\"\",\"qty\":\"2.0000\",\"unit_price\":\"1250.5000\","
                       "\"serials\":[\"S/1\",\"S\\\\2\"]},"
                       "{\"id\":null,\"name\":\"Cable\\tlong\",\"qty\":\"1.0000\",\"unit_price\":\"3.0000\",\"serials\":[]}]}")
            .toUtf8();
    // Comparing the text before the code shows where the fields differ, which two unequal digests
    // could not.
    EXPECT_EQ(PdfService::invoiceVerificationFields(doc).toCompactText().toUtf8(), json);
    EXPECT_EQ(PdfService::_verificationCode(PdfService::invoiceVerificationFields(doc)), expectedCode(json));

    // All figures stay the same, so the flag by itself has to change the code.
    doc.isEstimate = true;
    EXPECT_NE(PdfService::_verificationCode(PdfService::invoiceVerificationFields(doc)), expectedCode(json));
}

TEST(VerificationCode, PurchaseCodeDoesNotDependOnTheLanguage)
{
    pdfdoc::PurchaseReceiptDocument doc;
    doc.purchase.referenceNo = QStringLiteral("PUR-1");
    doc.purchase.date = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
    doc.purchase.total = 100;
    doc.language = InvoiceLanguage::arabic;
    const QString arabic = PdfService::_verificationCode(PdfService::purchaseVerificationFields(doc));
    // Only the language changes between the two codes. The paid amount below then shows that the
    // code still follows the contents.
    doc.language = InvoiceLanguage::english;
    EXPECT_EQ(PdfService::_verificationCode(PdfService::purchaseVerificationFields(doc)), arabic);
    doc.purchase.paid = 50;
    EXPECT_NE(PdfService::_verificationCode(PdfService::purchaseVerificationFields(doc)), arabic);
}
