/*
 * Checks the asset register and the payslip that WorkforceAssetPdfService builds, together with
 * its small value formatters. Rows are passed in as plain maps, so no database is involved; the
 * PDF then goes through PdfProbe and is searched as text, or by word position where the reading
 * direction matters. English and Turkish pages are compared label by label, while Kurdish and
 * Arabic pages are checked for Latin-script data and for the absence of English headings. Most
 * searches use shows, which ignores blanks and the kind of dash.
 */
#include "services/pdf/pdf_probe.h"

#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "services/workforce/workforce_asset_pdf_service.h"

#include <gtest/gtest.h>

namespace {

// The text without blanks, dashes as hyphens: pdftotext spaces and maps them its own way.
QString flat(QString text)
{
    // The text is a copy, so the caller's string keeps its dashes and blanks.
    text.replace(QChar(0x2014), QLatin1Char('-'));
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
// Both sides are flattened, so "2 • 6000" is searched as "2•6000" and a label broken over two
// lines still matches. Underscores stay: "fully depreciated" does not match a stored
// "fully_depreciated" that was printed as it is.
bool shows(const QString &text, const QString &expected) { return flat(text).contains(flat(expected)); }

// The book value is derived here, so it cannot disagree with the other two amounts. The date
// carries a time, as a stored timestamp does, and the page is expected to show the day.
QVariantMap asset(const QString &no, const QString &name, double cost, double accumulated, const QString &status)
{
    return {{QStringLiteral("asset_no"), no},
            {QStringLiteral("name"), name},
            {QStringLiteral("category_name"), QStringLiteral("Equipment")},
            {QStringLiteral("acquisition_date"), QStringLiteral("2025-03-01T00:00:00.000")},
            {QStringLiteral("acquisition_cost"), cost},
            {QStringLiteral("accumulated_depreciation"), accumulated},
            {QStringLiteral("book_value"), cost - accumulated},
            {QStringLiteral("status"), status}};
}

// Gross 950,000 less 30,000 deducted gives 920,000 net, and 400,000.5 paid is less than that,
// which fits the partially paid status. The work days are a QVariant so that a test can pass a
// whole number or a fraction.
QVariantMap slip(const QVariant &workDays, const QString &department)
{
    return {{QStringLiteral("slip_no"), QStringLiteral("PSL-2025-000007")},
            {QStringLiteral("status"), QStringLiteral("partially_paid")},
            {QStringLiteral("employee_name"), QStringLiteral("Dara Omar")},
            {QStringLiteral("employee_no"), QStringLiteral("E-7")},
            {QStringLiteral("department_name"), department},
            {QStringLiteral("job_title"), QStringLiteral("Cashier")},
            {QStringLiteral("start_date"), QStringLiteral("2025-03-01T00:00:00.000")},
            {QStringLiteral("end_date"), QStringLiteral("2025-03-31T00:00:00.000")},
            {QStringLiteral("work_days"), workDays},
            {QStringLiteral("gross_pay"), 950'000.0},
            {QStringLiteral("deduction_total"), 30'000.0},
            {QStringLiteral("net_pay"), 920'000.0},
            {QStringLiteral("paid_amount"), 400'000.5}};
}

// The sums match the slip: the earning is its gross pay and the deduction its deduction total. The
// advance number inside the first description serves as a landmark in the direction test.
QList<QVariantMap> slipLines()
{
    return {{{QStringLiteral("description"), QStringLiteral("Advance ADV-2025-000001")},
             {QStringLiteral("effect"), QStringLiteral("deduction")},
             {QStringLiteral("quantity"), 1.0},
             {QStringLiteral("amount"), 30'000.0}},
            {{QStringLiteral("description"), QStringLiteral("Payable base salary")},
             {QStringLiteral("effect"), QStringLiteral("earning")},
             {QStringLiteral("quantity"), 1.0},
             {QStringLiteral("amount"), 950'000.0}}};
}

TEST(WorkforceAssetPdf, ValueFormatters)
{
    // Whole amounts print without decimals, others with two, and thousands are not grouped.
    // Rounding comes before that choice: 0.004 rounds to nothing and reads "0", not "0.00". A
    // missing value also reads "0".
    const struct {
        QVariant value;
        const char *money;
    } amounts[] = {
        {1234.5, "1234.50"}, {1000, "1000"}, {0.004, "0"}, {QVariant(), "0"}, {-12.25, "-12.25"}, {1000.5, "1000.50"},
    };
    for (const auto &c : amounts)
        EXPECT_EQ(WorkforceAssetPdfService::_money(c.value), QLatin1String(c.money)) << c.value.toString().toStdString();
    EXPECT_THROW(WorkforceAssetPdfService::_number(QStringLiteral("12")), ArgumentError) << "a text is not a number";

    // A timestamp is cut to its day, the first ten characters. A shorter text such as "2025-3"
    // comes back unchanged, and a missing value gives an empty string.
    EXPECT_EQ(WorkforceAssetPdfService::_dateOnly(QStringLiteral("2025-03-01T00:00:00.000")), QStringLiteral("2025-03-01"));
    EXPECT_EQ(WorkforceAssetPdfService::_dateOnly(QStringLiteral("2025-3")), QStringLiteral("2025-3"));
    EXPECT_EQ(WorkforceAssetPdfService::_dateOnly(QVariant()), QString());
}

TEST(WorkforceAssetPdf, RegisterTotalsTheBookValueAndPrintsStatusesInItsLanguage)
{
    // The oven keeps a book value of 6,000 and the van has 0 left, so the summary reads "2 •
    // 6000": the number of assets, then their total book value.
    const QList<QVariantMap> assets{asset(QStringLiteral("AST-2025-000001"), QStringLiteral("Oven"), 10'000, 4'000,
                                          QStringLiteral("active")),
                                    asset(QStringLiteral("AST-2025-000002"), QStringLiteral("Van"), 5'000, 5'000,
                                          QStringLiteral("fully_depreciated"))};
    const PdfProbe english(WorkforceAssetPdfService::buildAssetRegister(assets, QStringLiteral("en"), QStringLiteral("Nova Shop")),
                           QStringLiteral("workforce_register_en"));
    const QString text = english.text();
    for (const char *expected : {"FIXED ASSET REGISTER", "Nova Shop", "2 • 6000", "AST-2025-000002", "2025-03-01", "10000",
                                 "4000", "fully depreciated", "Book value", "1 / 1"})
        EXPECT_TRUE(shows(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    const PdfProbe kurdish(WorkforceAssetPdfService::buildAssetRegister(assets, QStringLiteral("ku"), QStringLiteral("Nova Shop")),
                           QStringLiteral("workforce_register_ku"));
    // Kurdish labels are not compared here. The asset number shows that the rows were printed, and
    // the missing English heading and stored status word show that those were translated.
    EXPECT_TRUE(kurdish.rawText().contains(QStringLiteral("AST-2025-000001")));
    EXPECT_FALSE(kurdish.rawText().contains(QStringLiteral("FIXED ASSET REGISTER")));
    EXPECT_FALSE(kurdish.rawText().contains(QStringLiteral("fully_depreciated")));

    const PdfProbe turkish(WorkforceAssetPdfService::buildAssetRegister(assets, QStringLiteral("tr"), QStringLiteral("Nova Shop")),
                           QStringLiteral("workforce_register_tr"));
    EXPECT_TRUE(turkish.text().contains(QStringLiteral("DURAN VARLIK DEFTERİ"))) << turkish.text().toStdString();
    EXPECT_TRUE(turkish.text().contains(QStringLiteral("Amortisman")));
    for (const char *expected : {"Kod", "Varlık", "Kategori", "Tarih", "Maliyet", "Defter değeri", "Durum"})
        EXPECT_TRUE(shows(turkish.text(), QString::fromUtf8(expected))) << expected << "\n" << turkish.text().toStdString();
    EXPECT_FALSE(ZeltoI18n::containsArabicScript(turkish.text()));

    // An empty register is still a valid document, with a count and a total of zero.
    const PdfProbe none(WorkforceAssetPdfService::buildAssetRegister({}, QStringLiteral("en"), QStringLiteral("Nova Shop")),
                        QStringLiteral("workforce_register_empty"));
    EXPECT_TRUE(shows(none.text(), QStringLiteral("0 • 0")));

    // Numbers are padded to six digits, so the rows run from AST-2025-000001 to AST-2025-000090,
    // and 90 of them need more than one page.
    QList<QVariantMap> many;
    for (int i = 1; i <= 90; ++i)
        many << asset(QStringLiteral("AST-2025-%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Chair"), 100, 10,
                      QStringLiteral("active"));
    const PdfProbe long_(WorkforceAssetPdfService::buildAssetRegister(many, QStringLiteral("en"), QStringLiteral("Nova Shop")),
                         QStringLiteral("workforce_register_long"));
    ASSERT_GT(long_.pageCount(), 1);
    // Reads the last page alone, so the heading found in it must have been printed again there.
    const QString last = long_.text(long_.pageCount());
    EXPECT_TRUE(last.contains(QStringLiteral("FIXED ASSET REGISTER"))) << "the header repeats";
    EXPECT_TRUE(last.contains(QStringLiteral("AST-2025-000090")));
    // Both markers take the same page count, so a three-page register must end with "3 / 3".
    EXPECT_TRUE(shows(last, QStringLiteral("%1 / %1").arg(long_.pageCount())));
}

TEST(WorkforceAssetPdf, PayslipPrintsLinesTotalsAndPayments)
{
    const QList<QVariantMap> payments{{{QStringLiteral("payment_no"), QStringLiteral("PPM-2025-000003")},
                                       {QStringLiteral("payment_date"), QStringLiteral("2025-03-31T09:00:00.000")},
                                       {QStringLiteral("amount"), 400'000.5}}};
    // The empty department must print as a dash, and 21.5 work days as "21.50".
    const PdfProbe paid(WorkforceAssetPdfService::buildPayslip(slip(21.5, QString()), slipLines(), payments, QStringLiteral("en"),
                                                              QStringLiteral("Nova Shop"), QStringLiteral("Erbil"),
                                                              QStringLiteral("0750 000 0000")),
                        QStringLiteral("workforce_payslip_en"));
    const QString text = paid.text();
    for (const char *expected : {"PAYROLL SLIP", "PSL-2025-000007", "partially paid", "Dara Omar", "Department", "—",
                                 "2025-03-01 — 2025-03-31", "21.50", "Payable base salary", "earning", "deduction", "950000",
                                 "920000", "400000.50", "Payment history", "PPM-2025-000003", "Erbil", "audit document"})
        EXPECT_TRUE(shows(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The slip still says that 400,000.5 was paid. The payment history depends on the list of
    // payments, and with an empty list its heading must not appear.
    const PdfProbe unpaid(WorkforceAssetPdfService::buildPayslip(slip(22, QStringLiteral("Sales")), slipLines(), {},
                                                                QStringLiteral("en"), QStringLiteral("Nova Shop"), {}, {}),
                          QStringLiteral("workforce_payslip_unpaid_en"));
    EXPECT_FALSE(unpaid.text().contains(QStringLiteral("Payment history")));
    EXPECT_TRUE(unpaid.text().contains(QStringLiteral("Sales")));
    // A whole number of days prints as 22, without decimals.
    EXPECT_FALSE(unpaid.text().contains(QStringLiteral("22.00")));

    const PdfProbe arabic(WorkforceAssetPdfService::buildPayslip(slip(22, QStringLiteral("Sales")), slipLines(), payments,
                                                                QStringLiteral("ar"), QStringLiteral("Nova Shop"), {}, {}),
                          QStringLiteral("workforce_payslip_ar"));
    EXPECT_TRUE(arabic.rawText().contains(QStringLiteral("PSL-2025-000007")));
    EXPECT_FALSE(arabic.rawText().contains(QStringLiteral("PAYROLL SLIP")));
}

// The slip's lines run from the page's reading start: in a right-to-left slip the description
// stands on the right of the row and the amount on the left, as the reader meets them.
TEST(WorkforceAssetPdf, PayslipLinesRunFromTheReadingStart)
{
    const struct {
        const char *language;
        bool descriptionOnTheRight;
    } cases[] = {{"en", false}, {"tr", false}, {"ar", true}, {"ku", true}, {"fa", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const PdfProbe probe(WorkforceAssetPdfService::buildPayslip(slip(22, QStringLiteral("Sales")), slipLines(), {},
                                                                   QString::fromLatin1(c.language), QStringLiteral("Nova Shop"),
                                                                   {}, {}),
                             QStringLiteral("workforce_payslip_direction_") + QLatin1String(c.language));
        // Keep this list in a local variable: the two searches below return iterators into it.
        const QList<PdfProbe::Word> words = probe.words(1);
        // The description is split at its blank, so the advance number is a word of its own and
        // marks the row without depending on a translated label.
        const auto advance = std::find_if(words.begin(), words.end(), [](const PdfProbe::Word &w) {
            return w.text == QLatin1String("ADV-2025-000001");
        });
        // The iterator is dereferenced in the next search, so the test has to stop here when the
        // word is missing.
        ASSERT_NE(advance, words.end());
        // The advance line's amount: the 30000 on the same row (the totals card holds another).
        const auto amount = std::find_if(words.begin(), words.end(), [&](const PdfProbe::Word &w) {
            // Two words count as one row when the centres of their boxes differ by less than 4 in
            // height, which leaves out the same amount in the totals card.
            return w.text == QLatin1String("30000") && std::abs(w.box.center().y() - advance->box.center().y()) < 4;
        });
        ASSERT_NE(amount, words.end());
        // The horizontal centres decide the order, so words of different width compare fairly.
        EXPECT_EQ(advance->box.center().x() > amount->box.center().x(), c.descriptionOnTheRight);
    }
}

// Every payslip label has its own Turkish wording: "Miktar" for the quantity, not the "Tutar" of an
// amount, and no Kurdish word left in the page.
TEST(WorkforceAssetPdf, TurkishPayslipPrintsTurkishLabels)
{
    const QList<QVariantMap> payments{{{QStringLiteral("payment_no"), QStringLiteral("PPM-2025-000003")},
                                       {QStringLiteral("payment_date"), QStringLiteral("2025-03-31T09:00:00.000")},
                                       {QStringLiteral("amount"), 400'000.5}}};
    const PdfProbe turkish(WorkforceAssetPdfService::buildPayslip(slip(22, QStringLiteral("Sales")), slipLines(), payments,
                                                                 QStringLiteral("tr"), QStringLiteral("Nova Shop"), {}, {}),
                           QStringLiteral("workforce_payslip_tr"));
    const QString text = turkish.text();
    // The last entries are stored data and not labels: the line descriptions, their effects and
    // the status are expected in Turkish too, while the advance number inside a description stays
    // as it is.
    for (const char *expected : {"MAAŞ BORDROSU", "Çalışan", "Sicil no.", "Departman", "Dönem", "Unvan", "Çalışma günleri",
                                 "Açıklama", "Tür", "Miktar", "Tutar", "Brüt ücret", "Kesintiler", "Net ücret", "Ödenen",
                                 "Ödeme geçmişi", "denetim belgesidir",
                                 // The lines and the status the payroll run stores, in Turkish.
                                 "Ödenecek temel maaş", "Kazanç", "Kesinti", "Avans ADV-2025-000001", "Kısmen ödendi"})
        EXPECT_TRUE(shows(text, QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Searched in the unflattened text, so most entries are single words. "partially" alone would
    // reveal the English status even if the line broke after it.
    for (const char *english : {"PAYROLL SLIP", "Employee", "Quantity", "Gross pay", "Payment history",
                                "Payable base salary", "earning", "deduction", "partially"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(english))) << english;
    EXPECT_FALSE(ZeltoI18n::containsArabicScript(text));
}

} // namespace
