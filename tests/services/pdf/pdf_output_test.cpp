/*
 * Drives the PDF output services against a fake platform that records each preview, share and
 * print and answers the language sheet from a preset value. The fixture installs the fake before
 * each of its tests and removes it afterwards, because the static services reach the platform
 * through whatever presenter is installed. Tests call a service, then read back the titles, file
 * names and bytes that arrived. The last test follows the whole path from voucher or statement
 * data through the language choice to a rendered preview, and reads the result with PdfProbe.
 */
#include "pdf_probe.h"

#include "state/app_state.h"
#include "platform/pdf_presenter.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "core/errors.h"
#include "core/i18n/zelto_language_pack.h"
#include "support/qt_printers.h"
#include "support/temp_data_folder.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Records what reaches the platform and answers the language sheet as told.
class RecordingPresenter : public PdfPresenter
{
public:
    // One call to the platform. Fields a call does not carry stay empty: a share has no title, a
    // print has no file name and keeps its job name in the title.
    struct Shown
    {
        QString kind, title, fileName;
        QByteArray bytes;
    };
    QList<Shown> shown;
    // An empty optional stands for a sheet closed without a choice.
    std::optional<QString> answer = QStringLiteral("en");
    // Overwritten by each sheet; empty when the caller preselected nothing.
    std::optional<QString> preselected;
    QString sheetTitle;
    // Deleted while the sheet is open, to imitate a screen that closes before the user has chosen.
    QObject *deleteOnSheet = nullptr;

    void preview(QObject *, const QByteArray &bytes, const QString &title, const QString &fileName) override
    {
        shown.append({QStringLiteral("preview"), title, fileName, bytes});
    }
    void share(const QByteArray &bytes, const QString &fileName) override
    {
        shown.append({QStringLiteral("share"), {}, fileName, bytes});
    }
    void print(const QByteArray &bytes, const QString &jobName) override
    {
        shown.append({QStringLiteral("print"), jobName, {}, bytes});
    }
    std::optional<QString> chooseLanguage(QObject *, const QString &title, const QList<LanguageChoice> &choices,
                                          const std::optional<QString> &preselect) override
    {
        // Checked inside the fake, so each test that opens a sheet also checks that five languages
        // are offered, even while an extra language pack is registered.
        EXPECT_EQ(choices.size(), 5);
        sheetTitle = title;
        preselected = preselect;
        // The pointer is cleared before the delete, so a later sheet cannot delete the same object
        // again.
        if (deleteOnSheet)
            delete std::exchange(deleteOnSheet, nullptr);
        // The answer is given even after the screen was deleted, so the caller has to notice the
        // loss itself.
        return answer;
    }
};

class PdfOutputTest : public ::testing::Test
{
protected:
    void SetUp() override { PdfPresenter::install(&presenter); }
    // The presenter is a member of the fixture and dies with it, so it must be uninstalled first
    // or the platform would keep a dangling pointer.
    void TearDown() override { PdfPresenter::install(nullptr); }
    RecordingPresenter presenter;
};

} // namespace

TEST_F(PdfOutputTest, PreviewShareAndPrintPassTheBytesUnchanged)
{
    const QByteArray bytes("%PDF-1.4 test");
    // With only a number given, the title is built from that number and the file name gets the
    // invoice prefix. The next call replaces both.
    PdfService::previewBytes(nullptr, bytes, QStringLiteral("INV/1 A"));
    PdfService::previewBytes(nullptr, bytes, QStringLiteral("E-1"), QStringLiteral("پێشنیاری نرخ • E-1"),
                             QStringLiteral("ZELTOVizivoro_Estimate"));
    PdfService::shareBytes(bytes, QStringLiteral("INV/1 A"));
    PdfService::printBytes(bytes);
    ASSERT_EQ(presenter.shown.size(), 4);
    EXPECT_EQ(presenter.shown[0].title, QStringLiteral("PDF • INV/1 A"));
    // The slash and the blank are still there: the presenter receives the name as composed, and
    // safeFileName() does the cleaning for the disk.
    EXPECT_EQ(presenter.shown[0].fileName, QStringLiteral("ZELTOVizivoro_Invoice_INV/1 A.pdf"));
    EXPECT_EQ(presenter.shown[1].title, QStringLiteral("PDF • پێشنیاری نرخ • E-1"));
    EXPECT_EQ(presenter.shown[1].fileName, QStringLiteral("ZELTOVizivoro_Estimate_E-1.pdf"));
    EXPECT_EQ(presenter.shown[2].fileName, presenter.shown[0].fileName);
    EXPECT_EQ(presenter.shown[3].title, QStringLiteral("Document"));
    for (const auto &shown : presenter.shown)
        EXPECT_EQ(shown.bytes, bytes);
}

TEST_F(PdfOutputTest, OnDiskNamesAreSafe)
{
    // Each forbidden character, control character or blank becomes one underscore, so "../../"
    // turns into six. Dots at the start or end are replaced too, a reserved Windows device name
    // gets a leading underscore, the extension is written in lower case, and an empty name falls
    // back to "document.pdf".
    const std::pair<const char *, const char *> cases[] = {
        {"ZELTOVizivoro_Invoice_INV/1 A.pdf", "ZELTOVizivoro_Invoice_INV_1_A.pdf"},
        {"a\\b:c*d?e\"f<g>h|i.pdf", "a_b_c_d_e_f_g_h_i.pdf"},
        {"../../etc/passwd", "______etc_passwd.pdf"},
        {"CON.pdf", "_CON.pdf"},
        {"name\x01\x1f.PDF", "name__.pdf"},
        {"trailing. ", "trailing__.pdf"},
        {"", "document.pdf"},
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(PdfService::safeFileName(QString::fromUtf8(given)), QString::fromUtf8(expected)) << given;
    // Letters outside ASCII must survive, or names in Kurdish would be reduced to underscores.
    EXPECT_EQ(PdfService::safeFileName(QStringLiteral("ZELTO_Cash_Receipt_CR-ههولێر.pdf")),
              QStringLiteral("ZELTO_Cash_Receipt_CR-ههولێر.pdf"));
    // A long document number still gives a name the file system takes.
    const QString longName = PdfService::fileName(QStringLiteral("INV-") + QString(420, QLatin1Char('9')));
    // The limit counts UTF-8 bytes, not characters. Here 26 characters of prefix, 420 digits and
    // ".pdf" make 450, which shows that fileName() itself does not shorten.
    EXPECT_GT(longName.toUtf8().size(), 255);
    const QString written = PdfService::safeFileName(longName);
    EXPECT_LE(written.toUtf8().size(), 255);
    EXPECT_TRUE(written.startsWith(QStringLiteral("ZELTOVizivoro_Invoice_INV-999")));
    // The cut has to come out of the stem, so that the file keeps its type.
    EXPECT_TRUE(written.endsWith(QStringLiteral(".pdf")));
}

TEST_F(PdfOutputTest, VoucherAsksTheLanguageThenPreviews)
{
    QObject screen;
    presenter.answer = QStringLiteral("en");
    // The stored code is trimmed and put in lower case before it is preselected. The answer
    // differs from it on purpose, to show that the sheet's choice wins.
    const auto language = PaymentVoucherPdfService::chooseLanguage(&screen, QStringLiteral(" TR "));
    EXPECT_EQ(presenter.preselected.value_or(QString()), QStringLiteral("tr"));
    EXPECT_EQ(presenter.sheetTitle, QStringLiteral("PDF Language / زمانی سند"));
    ASSERT_TRUE(language.has_value());
    EXPECT_EQ(*language, InvoiceLanguage::english);
    EXPECT_EQ(PaymentVoucherPdfService::previewTitle(VoucherKind::receipt, InvoiceLanguage::english),
              QStringLiteral("Cash Receipt Voucher"));
    EXPECT_EQ(PaymentVoucherPdfService::previewTitle(VoucherKind::disbursement, InvoiceLanguage::turkish),
              QStringLiteral("Ödeme Makbuzu"));

    // A code the sheet does not offer preselects Kurdish.
    PaymentVoucherPdfService::chooseLanguage(&screen, QStringLiteral("de"));
    EXPECT_EQ(presenter.preselected.value_or(QString()), QStringLiteral("ku"));
    // A closed sheet yields no language at all; the preselected one is not used in its place.
    presenter.answer.reset();
    EXPECT_FALSE(PaymentVoucherPdfService::chooseLanguage(&screen, QStringLiteral("ku")).has_value());
}

TEST_F(PdfOutputTest, SupplierPartyIsTheCompanyWhenGiven)
{
    pdfdoc::SupplierParty supplier;
    supplier.name = QStringLiteral("Karwan");
    EXPECT_EQ(PaymentVoucherPdfService::supplierPartyName(supplier), QStringLiteral("Karwan"));
    // A company of blanks counts as not given, so the person's name is used.
    supplier.company = QStringLiteral("   ");
    EXPECT_EQ(PaymentVoucherPdfService::supplierPartyName(supplier), QStringLiteral("Karwan"));
    // Trimming only decides whether there is a company; the name itself is returned with its
    // leading blank.
    supplier.company = QStringLiteral(" Aso Trading");
    EXPECT_EQ(PaymentVoucherPdfService::supplierPartyName(supplier), QStringLiteral(" Aso Trading"));
}

TEST_F(PdfOutputTest, StatementSheetTitleFollowsTheInterfaceLanguage)
{
    PartyStatementPdfService::_chooseLanguage(nullptr, QStringLiteral("ar"));
    EXPECT_EQ(presenter.sheetTitle, QStringLiteral("اختر لغة كشف الحساب"));
    EXPECT_FALSE(presenter.preselected.has_value());
    PartyStatementPdfService::_chooseLanguage(nullptr, QStringLiteral("ku"));
    EXPECT_EQ(presenter.sheetTitle, QStringLiteral("زمانی کشف حساب هەڵبژێرە"));
    // A language pack's interface asks in its own words, not in Kurdish.
    ZeltoLanguagePack german;
    german.code = QStringLiteral("de");
    german.direction = QStringLiteral("ltr");
    german.names.set(QStringLiteral("en"), QStringLiteral("German"));
    // The Kurdish title is the key under which the pack's translation is found, so it must match
    // the text expected above exactly.
    german.translations.set(QStringLiteral("زمانی کشف حساب هەڵبژێرە"), QStringLiteral("Sprache des Kontoauszugs wählen"));
    ZeltoLanguagePackRegistry::registerPack(german);
    PartyStatementPdfService::_chooseLanguage(nullptr, QStringLiteral("de"));
    EXPECT_EQ(presenter.sheetTitle, QStringLiteral("Sprache des Kontoauszugs wählen"));
    // The registry outlives this test, so the pack is taken out again to keep it from changing
    // later ones.
    ZeltoLanguagePackRegistry::unregister(QStringLiteral("de"));
    EXPECT_EQ(PartyStatementPdfService::_date(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2024"));
}

TEST(PdfOutputWithoutPlatform, FailsClearly)
{
    // Uninstalled here explicitly, so the result does not depend on which tests ran before. A
    // print without a platform must throw instead of being dropped silently.
    PdfPresenter::install(nullptr);
    EXPECT_THROW(PdfService::printBytes(QByteArray("x")), StateError);
}

TEST_F(PdfOutputTest, OpenedVoucherIsPreviewedUnderItsPrefixAndSkippedForAClosedScreen)
{
    // Declared before the state that uses its database, and therefore destroyed after it.
    TempDataFolder folder;
    AppState state(folder.database());
    state.shopName = QStringLiteral("ZELTO Market");
    state.appLanguage = QStringLiteral("en");
    const pdfdoc::DocumentIssuer issuer{{state.shopName, state.businessPhone, state.businessAddress},
                                        state.language()};
    pdfdoc::CustomerParty customer;
    customer.name = QStringLiteral("Aras");
    const QDateTime paidAt(QDate(2026, 1, 4), QTime(10, 0));
    QObject screen;
    PaymentVoucherPdfService::openCustomerReceipt(&screen, {}, QStringLiteral("IQD"), customer, paidAt,
                                                  QStringLiteral("Cash"), 5000, 0, 5000, QStringLiteral("CR-9"), issuer,
                                                  QStringLiteral("Main"));
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].title, QStringLiteral("PDF • Cash Receipt Voucher"));
    EXPECT_EQ(presenter.shown[0].fileName, QStringLiteral("ZELTO_Cash_Receipt_CR-9.pdf"));
    EXPECT_TRUE(presenter.shown[0].bytes.startsWith("%PDF"));

    // A reprint from the stored payment gives the same stamp.
    PaymentVoucherPdfService::openCustomerReceipt(&screen, {}, QStringLiteral("IQD"), customer, paidAt,
                                                  QStringLiteral("Cash"), 5000, 0, 5000, QStringLiteral("CR-9"), issuer,
                                                  QStringLiteral("Main"));
    ASSERT_EQ(presenter.shown.size(), 2);
    // Returns the 20 hexadecimal digits printed after VERIFY, or an empty string when there are
    // none. Both probes write to the same file, each reading its own bytes before the next one
    // replaces them.
    auto stampOf = [](const QByteArray &bytes) {
        PdfProbe probe(bytes, QStringLiteral("voucher_reprint"));
        const auto match = QRegularExpression(QStringLiteral("VERIFY ([0-9A-F]{20})")).match(probe.text());
        return match.captured(1);
    };
    // Checked first, because two missing stamps would also compare equal.
    EXPECT_FALSE(stampOf(presenter.shown[0].bytes).isEmpty());
    EXPECT_EQ(stampOf(presenter.shown[0].bytes), stampOf(presenter.shown[1].bytes));

    // The fake deletes this object during the sheet, so the test must not delete it or use it
    // afterwards.
    auto *closing = new QObject;
    presenter.deleteOnSheet = closing;
    pdfdoc::SupplierParty supplier;
    supplier.name = QStringLiteral("Aso");
    PaymentVoucherPdfService::openSupplierVoucher(closing, {}, QStringLiteral("IQD"), paidAt, QStringLiteral("Cash"), {},
                                                  100, 0, 100, {}, issuer, supplier, QStringLiteral("SP-1"),
                                                  QStringLiteral("Main"));
    // A language was still answered, so the unchanged count shows that the voucher was dropped
    // because its screen had gone.
    EXPECT_EQ(presenter.shown.size(), 2);

    presenter.answer.reset();
    PartyStatementPdfService::openCustomer(&screen, customer, {}, issuer);
    EXPECT_EQ(presenter.shown.size(), 2);
    presenter.answer = QStringLiteral("ku");
    // The customer's id supplies the number in the statement's file name: 12 gives CUS-12.
    customer.id = 12;
    PartyStatementPdfService::openCustomer(&screen, customer, {}, issuer);
    ASSERT_EQ(presenter.shown.size(), 3);
    EXPECT_EQ(presenter.shown[2].fileName, QStringLiteral("ZELTO_Customer_Statement_CUS-12.pdf"));
    EXPECT_EQ(presenter.shown[2].title, QStringLiteral("PDF • کشف حسابی کڕیار"));
}
