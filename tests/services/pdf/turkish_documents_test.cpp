/*
 * Builds Turkish receipts, job cards, invoices and quotations from sample data and searches their
 * text for two lists: labels that must be there and labels that must not. expectTurkish does the
 * searching for the document tests. The forbidden lists hold English labels and also Turkish words
 * that would be the wrong sense on that page. Because the search finds parts of words, names and
 * notes in the sample data must not contain a forbidden label. The last two tests ask the label
 * functions directly, without a PDF.
 */
#include "pdf_probe.h"
#include "sample_documents.h"

#include "core/i18n/stored_words.h"
#include "services/pdf/invoice_text.h"
#include "services/pdf/party_statement_pdf_service.h"
#include "services/pdf/pdf_service.h"
#include "services/pdf/service_job_card_pdf_service.h"

#include <gtest/gtest.h>

// Turkish documents read as Turkish: every label a document prints has its Turkish form, in the
// sense the label has on that document, and none of the English labels is left behind.
namespace {

// Filled by position at the calls: wanted labels first, unwanted ones second. The second list may
// also hold Turkish words of a wrong sense, which the failure message reports as English all the
// same.
struct Expected
{
    std::vector<const char *> turkish;
    std::vector<const char *> english;
};

void expectTurkish(const QString &name, const QByteArray &pdf, const Expected &expected)
{
    PdfProbe probe(pdf, name);
    // The returned value is not used; the checks below rest on the text alone.
    probe.pngs();
    // Turns each run of white space, line breaks included, into one space. A label such as "Kalite
    // kontrol listesi" is then found even if it wraps between its words.
    const QString text = probe.text().simplified();
    // The search respects upper and lower case, so a heading in capitals and the same words in a
    // table header count as different labels. The literals are UTF-8 and need fromUtf8 for letters
    // such as "İ".
    for (const char *label : expected.turkish)
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << name.toStdString() << ": missing " << label;
    for (const char *label : expected.english)
        EXPECT_FALSE(text.contains(QString::fromUtf8(label))) << name.toStdString() << ": English left " << label;
}

pdfdoc::ReturnReceiptDocument voidedReturn()
{
    pdfdoc::ReturnReceiptDocument doc = sampleVoidedReturn(InvoiceLanguage::turkish);
    // Inserting a map replaces the values of keys the sample already has and adds the others.
    doc.returnRow.insert({{QStringLiteral("amount"), 40},
                          {QStringLiteral("payable_credit_amount"), 40},
                          {QStringLiteral("note"), QStringLiteral("Box opened")}});
    // Two pieces at 20 make 40, matching the amount above, all of which goes to the payable
    // credit.
    doc.lines = {{{QStringLiteral("product_name"), QStringLiteral("HDMI cable")},
                  {QStringLiteral("qty"), 2},
                  {QStringLiteral("unit_cost"), 20},
                  {QStringLiteral("total"), 40}}};
    return doc;
}

} // namespace

TEST(TurkishDocuments, ReturnReceiptPrintsEveryLabelInTurkish)
{
    pdfdoc::ReturnReceiptDocument doc = voidedReturn();
    // Some entries depend on both lists: "Not" would also be found inside an English "Note", so
    // the page passes when the first is present and the second absent.
    expectTurkish(QStringLiteral("return_tr"), PdfService::buildSupplierReturnReceipt(doc),
                  {{"TEDARİKÇİ İADE FİŞİ", "İptal edildi", "Fiş no.", "Tedarikçi", "Alış fişi", "Tarih",
                    "İade para birimi", "Tarihsel kur", "Ürün", "Miktar", "Fiyat", "Toplam", "İade toplamı",
                    "Borç azaltma", "Kasaya nakit iade", "Referans değer", "Neden", "Not", "İptal nedeni"},
                   {"SUPPLIER RETURN RECEIPT", "VOIDED", "Return no.", "Supplier", "Purchase receipt", "Date",
                    "Return currency", "Historical rate", "Product", "Qty", "Price", "Total", "Payable credit",
                    "Cash refund", "Reference value", "Reason", "Note", "Void reason",
                    // The amount sense of the quantity column's Kurdish word.
                    "Tutar"}});
    // The same document without its flag is a valid return. The status must change to "Aktif", and
    // the label for the void reason has to disappear along with the void.
    doc.returnRow.remove(QStringLiteral("is_voided"));
    expectTurkish(QStringLiteral("return_tr_active"), PdfService::buildSupplierReturnReceipt(doc),
                  {{"Aktif"}, {"ACTIVE", "İptal nedeni"}});
}

TEST(TurkishDocuments, JobCardPrintsEveryLabelInTurkish)
{
    SampleJobCard card;
    // Overrides the sample's status and customer, so the card shows a known name and a job in
    // progress.
    card.ticket.insert({{QStringLiteral("status"), QStringLiteral("in_progress")},
                        {QStringLiteral("customer_name"), QStringLiteral("Aras Mohammed")}});
    const QList<QVariantMap> checklist{{{QStringLiteral("title"), QStringLiteral("Screen test")}}};
    // The action "opened" is written in lower case while the forbidden label is "Opened", so this
    // piece of data cannot be mistaken for an English label.
    const QList<QVariantMap> events{{{QStringLiteral("created_at"), QStringLiteral("2025-01-02T11:00:00")},
                                     {QStringLiteral("action"), QStringLiteral("opened")},
                                     {QStringLiteral("actor"), QStringLiteral("Rebaz")}}};
    // The checklist, event, labour and parts lists are all handed in, so that the sections whose
    // labels are wanted below have content.
    expectTurkish(QStringLiteral("job_card_tr"),
                  ServiceJobCardPdfService::build({}, {}, checklist, events, card.labor, QStringLiteral("tr"), card.parts,
                                                  QStringLiteral("ZELTO Service"), {}, card.ticket),
                  {{"SERVİS İŞ KARTI", "Müşteri", "Cep telefonu", "İş türü", "Cihaz", "Teknisyen", "Açılış",
                    "Garanti", "Kabul ve arıza tespiti", "Müşteri şikâyeti", "Geliş durumu", "Arıza tespiti", "Çözüm",
                    "Yedek parçalar", "Parça", "Ayrılan", "Kullanılan", "İade", "Fiyat", "İşçilik ve saatler",
                    "İşçilik", "Saat", "Toplam", "Durum", "Onay ve fiyat teklifi", "Onay durumu", "Onaylayan",
                    "Teklif toplamı", "Kalite kontrol listesi", "Müşteri teslim imzası", "Müşteri adı", "İmza",
                    "Denetim izi",
                    // The same in every language.
                    "Serial / IMEI", "SLA"},
                   {"SERVICE JOB CARD", "Customer", "Phone", "Job type", "Asset", "Technician", "Opened", "Warranty",
                    "Intake", "diagnosis", "Resolution", "Spare parts", "Reserved", "Consumed", "Returned", "Price",
                    "Labor", "Hours", "Rate", "Total", "Status", "Approval", "Approved by", "Estimate total",
                    "Quality checklist", "sign-off", "Signature", "Audit trail",
                    // The senses the same Kurdish words have on other pages.
                    "İstihdam türü", "Tahsil et"}});
    // The preview's title is a shorter text than the heading printed on the card, "SERVİS İŞ
    // KARTI", and is compared exactly.
    EXPECT_EQ(ServiceJobCardPdfService::previewTitle(QStringLiteral("tr")), QStringLiteral("İş kartı"));
}

TEST(TurkishDocuments, PurchaseReceiptPrintsEveryLabelInItsOwnSense)
{
    // "2 KOLİ" and "5 ADET" join a quantity from samplePurchase with its translated unit, so a
    // change to the sample's quantities has to be followed here. The codes CTN and PCS must not
    // show through.
    expectTurkish(QStringLiteral("purchase_tr"),
                  PdfService::buildSupplierPurchaseReceipt(samplePurchase(InvoiceLanguage::turkish)),
                  {{"TEDARİKÇİ ALIŞ FİŞİ", "Tedarikçi / satıcı", "Telefon", "Adres", "Ödeme yöntemi", "Banka havalesi",
                    "Genel Toplam", "Ödendi", "Kalan borç", "ALIŞ KALEMLERİ", "Ürün", "Miktar", "Birim maliyet",
                    "Toplam", "2 KOLİ", "5 ADET", "Ara toplam", "İndirim", "ALIŞ FİŞİ"},
                   {// The payslip's gross pay and a due date are other senses of the same Kurdish words.
                    "Brüt ücret", "Vade", "Tutar",
                    "SUPPLIER", "Phone", "Address", "Payment method", "Bank transfer", "Total", "Paid", "Due",
                    "PURCHASE ITEMS", "Item", "Qty", "Unit cost", "CTN", "PCS", "Subtotal", "Discount", "Balance due",
                    "PURCHASE RECEIPT"}});
}

TEST(TurkishDocuments, InvoiceAndQuotationPrintTheirLabelsInTurkish)
{
    pdfdoc::InvoiceDocument doc = sampleInvoice(InvoiceLanguage::turkish);
    // Long sentences are checked by their opening words, as with "Lütfen bu faturayı" and "Please
    // keep", so their later wording can change without touching the test.
    expectTurkish(QStringLiteral("invoice_tr"), PdfService::buildInvoice(doc),
                  {{"FATURA", "Satış • Alış • Stok", "FATURA ADRESİ", "FATURA KALEMLERİ", "ÜRÜN", "Miktar", "FİYAT",
                    "2 ADET", "1 KOLİ", "ÖDEME BİLGİLERİ", "NOTLAR", "Lütfen bu faturayı", "Ara toplam", "ÖDENDİ",
                    "Bakiye", "Bizi tercih ettiğiniz için teşekkür ederiz.", "Sayfa"},
                   {"INVOICE", "Sales", "QTY", "Tutar", "PCS", "CTN", "PAYMENT INFORMATION", "Please keep", "Thank you"}});
    // The flag alone turns the invoice into a quotation; items and customer stay the same. The
    // title, the summary, the notes and the approval block must all follow it.
    doc.isEstimate = true;
    expectTurkish(QStringLiteral("quotation_tr"), PdfService::buildInvoice(doc),
                  {{"TEKLİF", "TEKLİF KALEMLERİ", "TEKLİF ÖZETİ", "Bu teklif faturaya", "Bu belge bir tekliftir",
                    "Bu teklifteki fiyat", "TEKLİF ONAYI", "Şirket onayı", "Müşteri kabulü", "Yetkili imza",
                    "İmza ve tarih"},
                   {"QUOTATION", "This quotation", "This document", "Prices and terms", "Company approval",
                    "Customer acceptance", "Authorized signature", "Signature & date"}});
}

TEST(TurkishDocuments, StatementLanguageSheetAsksInTurkish)
{
    // "Sheet title" is the key of the label, not its wording, and the answer must be the exact
    // Turkish sentence.
    EXPECT_EQ(PartyStatementPdfService::_label(InvoiceLanguage::turkish, QStringLiteral("Sheet title")),
              QStringLiteral("Ekstre dilini seçin"));
}

// A sale on credit reads with one word in a language: the till and the lists (the stored word)
// say what the invoice prints for its payment method.
TEST(TurkishDocuments, ACreditSaleReadsWithTheInvoicesWordEverywhere)
{
    const InvoiceText labels(InvoiceLanguage::turkish, false);
    // Both words can be stored as the payment method, so each is tried.
    for (const char *method : {"Debt", "Credit"}) {
        const QString stored = QString::fromLatin1(method);
        // The two sources are compared with each other and not with a fixed word. The translation
        // may change, provided it changes in both places.
        EXPECT_EQ(ZeltoStoredWords::text(stored, QStringLiteral("tr")), labels.localizePaymentMethod(stored)) << method;
    }
}
