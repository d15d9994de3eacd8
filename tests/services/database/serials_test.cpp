/*
 * Exercises product serial numbers through the database service: storing them in batches, moving
 * them between products, checking them before a sale, searching them and finding the warranty of a
 * sold one. Serials are compared without regard to letter case or surrounding blanks, and much of
 * the test data is chosen to show this. Refusals are compared as whole messages, which quote the
 * serial as the caller typed it.
 */
#include "corrections_fixture.h"

class Serials : public CorrectionsTest { };

TEST_F(Serials, BatchesAreCleanedDeduplicatedAndCapped)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 0, 1, 1, true);
    QStringList batch;
    // The batch holds 90 + 30 = 120 entries, above the limit of 100, but the last 30 repeat
    // earlier ones once trimmed and compared without case. It is accepted with 90 rows, so the
    // limit applies after duplicates are dropped.
    for (int i = 0; i < 90; ++i)
        batch.append(QStringLiteral("SN-%1").arg(i));
    for (int i = 0; i < 30; ++i)
        batch.append(QStringLiteral(" sn-%1 ").arg(i));
    db().addProductSerials(*phone.id, batch);
    EXPECT_EQ(count(QStringLiteral("product_serials")), 90);

    // Runs of inner blanks shrink to one, so "  AB   1 " becomes "AB 1" and "ab 1" is its
    // duplicate. The first spelling is the one stored.
    db().addProductSerials(*phone.id, {QStringLiteral("  AB   1 "), QStringLiteral("ab 1")});
    EXPECT_EQ(count(QStringLiteral("product_serials"), QStringLiteral("serial_number = 'AB 1'")), 1);

    // 101 distinct serials stay over the limit even after cleaning.
    QStringList tooMany;
    for (int i = 0; i < 101; ++i)
        tooMany.append(QStringLiteral("X-%1").arg(i));
    EXPECT_EQ(failure([&] { db().addProductSerials(*phone.id, tooMany); }),
              QStringLiteral("state: لە یەکجاردا زۆرترین 100 سریاڵ دەتوانرێت زیاد بکرێت."));
    const Product other = addProduct(QStringLiteral("Other"), 0);
    // NEW-1 is valid and comes before the clashing sn-1, so its absence afterwards shows that a
    // batch is stored whole or not at all.
    EXPECT_EQ(failure([&] { db().addProductSerials(*other.id, {QStringLiteral("NEW-1"), QStringLiteral("sn-1")}); }),
              QStringLiteral("state: سریاڵی «sn-1» پێشتر بۆ کاڵایەکی تر تۆمار کراوە."));
    EXPECT_EQ(count(QStringLiteral("product_serials"), QStringLiteral("serial_number = 'NEW-1'")), 0);
    // 90 from the first batch plus AB 1; neither refused batch added to the phone.
    EXPECT_EQ(db().getProductSerials(*phone.id).size(), 91);
}

TEST_F(Serials, MovingCheckingAndSearching)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 2, 1, 1, true);
    const Product wrong = addProduct(QStringLiteral("Wrong"), 0);
    db().addProductSerials(*wrong.id, {QStringLiteral("A12"), QStringLiteral("B_7"), QStringLiteral("B17")});
    db().createInvoice(sale({line(phone, 1, 1, {QStringLiteral("SOLD-1")})}, 1));

    // The unknown "new" passes, and the refusal names a12 because it belongs to the other product.
    EXPECT_EQ(failure([&] { db().validateProductSerialsForSale(*phone.id, {QStringLiteral("new"), QStringLiteral("a12")}); }),
              QStringLiteral("state: سریاڵی «a12» هی کاڵایەکی ترە و ناتوانرێت بۆ ئەم فرۆشتنە بەکاربهێنرێت."));
    EXPECT_EQ(failure([&] { db().validateProductSerialsForSale(*phone.id, {QStringLiteral("sold-1")}); }),
              QStringLiteral("state: سریاڵی «sold-1» پێشتر فرۆشراوە."));
    EXPECT_EQ(failure([&] { db().reassignAvailableSerialsToProduct(*wrong.id, {QStringLiteral("A12"), QStringLiteral("SOLD-1")}); }),
              QStringLiteral("state: سریاڵی «SOLD-1» پێشتر فرۆشراوە؛ ناتوانرێت بگوازرێتەوە بۆ کاڵایەکی تر."));
    // Only a12 counts as moved; a serial that is not on record adds nothing to the result and
    // raises no error.
    EXPECT_EQ(db().reassignAvailableSerialsToProduct(*phone.id, {QStringLiteral("a12"), QStringLiteral("unknown")}), 1);
    // Moving a serial that is not sold is a repair of the catalogue, not a manager action.
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    EXPECT_EQ(db().reassignAvailableSerialsToProduct(*phone.id, {QStringLiteral("B17")}), 1);
    // No exception is the expected result: A12 now belongs to the phone, and a serial not yet on
    // record may be sold.
    db().validateProductSerialsForSale(*phone.id, {QStringLiteral("A12"), QStringLiteral("brand-new")});

    // The underscore is a plain character, not a wildcard.
    const QList<QVariantMap> found = db().searchProductSerials(QStringLiteral(" B_ "));
    // B17 is still stored, so an underscore taken as a LIKE wildcard would match both B_7 and B17
    // and return two rows.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].value(QStringLiteral("serial_number")).toString(), QStringLiteral("B_7"));
    EXPECT_EQ(db().searchProductSerials(QStringLiteral("SOLD"))[0].value(QStringLiteral("invoice_no")).toString(),
              QStringLiteral("INV-T-1"));
    // A blank query gives no rows instead of matching every serial.
    EXPECT_TRUE(db().searchProductSerials(QStringLiteral("  ")).isEmpty());
}

TEST_F(Serials, WarrantyLookupMatchesWholeSerialsOfLiveInvoicesNewestFirst)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 5, 1, 1, true, 6);
    const qint64 first = db().createInvoice(sale({line(phone, 1, 1, {QStringLiteral("A12")})}, 1));
    // "12" is part of A12, so a substring search would wrongly find it.
    EXPECT_FALSE(db().findWarrantyBySerial(QStringLiteral("12")).has_value());
    const auto hit = db().findWarrantyBySerial(QStringLiteral(" a12 "));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->value(QStringLiteral("invoice_no")).toString(), QStringLiteral("INV-T-1"));
    EXPECT_EQ(hit->value(QStringLiteral("warranty_months")).toInt(), 6);
    // Voiding the invoice hides its serial from the lookup, though the same text found it just
    // before.
    db().adminVoidInvoice(first, QStringLiteral("void"), {});
    EXPECT_FALSE(db().findWarrantyBySerial(QStringLiteral("A12")).has_value());
    EXPECT_FALSE(db().findWarrantyBySerial(QString()).has_value());
}

// A serial is found in either case of its letters, whatever its script, and with the characters
// the stored list escapes.
TEST_F(Serials, WarrantyLookupFindsAnySerialInTheOtherCase)
{
    const Product phone = addProduct(QStringLiteral("Phone"), 5, 1, 1, true, 6);
    const QStringList serials = {QStringLiteral("ÄÖ-77"), QStringLiteral("ΣΝ-5"), QStringLiteral("Q\"7"), QStringLiteral("R\\8"),
                                 QStringLiteral("AB-1")};
    db().createInvoice(sale({line(phone, 5, 1, serials)}, 5));
    // SQLite's built-in case folding covers ASCII letters only, which is why Ä and Σ are tested
    // beside AB-1. The two false cases are prefixes of stored serials: "äö-7" of ÄÖ-77 and "r\" of
    // R\8.
    const std::pair<const char *, bool> cases[] = {
        {"äö-77", true}, {"ÄÖ-77", true}, {"σν-5", true}, {"q\"7", true}, {"R\\8", true}, {"ab-1", true}, {"äö-7", false}, {"r\\", false},
    };
    for (const auto &[typed, found] : cases)
        EXPECT_EQ(db().findWarrantyBySerial(QString::fromUtf8(typed)).has_value(), found) << typed;
}
