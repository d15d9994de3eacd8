#include "pdf_probe.h"
#include "sample_documents.h"

#include "services/pdf/contract_pdf.h"
#include "services/pdf/payment_voucher_pdf_service.h"
#include "services/pdf/service_job_card_pdf_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// A name or value in another script than the document's stands at the document's reading start,
// on the same side as its caption.

namespace {

using Words = QList<PdfProbe::Word>;

bool sameLine(const PdfProbe::Word &word, double top)
{
    return std::abs(word.box.top() - top) < 1.5;
}

// The top of the first line that holds the word.
std::optional<double> lineOf(const Words &words, const QString &text)
{
    for (const auto &word : words) {
        if (word.text == text)
            return word.box.top();
    }
    return std::nullopt;
}

// The top of the nearest line above the line at `top`.
std::optional<double> lineAbove(const Words &words, double top)
{
    std::optional<double> found;
    for (const auto &word : words) {
        if (word.box.top() < top - 1.5 && (!found || word.box.top() > *found))
            found = word.box.top();
    }
    return found;
}

// The reading start of a line: its left edge, or its right edge in a right-to-left document.
double startEdge(const Words &words, double top, bool rtl)
{
    double edge = rtl ? -1e9 : 1e9;
    for (const auto &word : words) {
        if (sameLine(word, top))
            edge = rtl ? std::max(edge, word.box.right()) : std::min(edge, word.box.left());
    }
    return edge;
}

struct LanguageCase
{
    InvoiceLanguage language;
    const char *code;
    bool rtl;
    // A name in the other script than the document's.
    QString name;
};

const LanguageCase languageCases[] = {
    {InvoiceLanguage::english, "en", false, QStringLiteral("ئاراس محەمەد")},
    {InvoiceLanguage::turkish, "tr", false, QStringLiteral("شركة الخليج")},
    {InvoiceLanguage::arabic, "ar", true, QStringLiteral("Gulf Grain Co")},
    {InvoiceLanguage::persian, "fa", true, QStringLiteral("Gulf Grain Co")},
    {InvoiceLanguage::kurdish, "ku", true, QStringLiteral("Gulf Grain Co")},
};

} // namespace

// The party card of a voucher: caption, name and phone lines all start at the same edge.
TEST(DocumentReadingStart, VoucherPartyNameStandsWithItsCaptionAndPhone)
{
    for (const VoucherKind kind : {VoucherKind::receipt, VoucherKind::disbursement}) {
        for (const LanguageCase &c : languageCases) {
            VoucherInput in = sampleVoucher(kind, c.language);
            in.party = c.name;
            const QString name = QStringLiteral("voucher_party_%1_%2")
                                     .arg(QLatin1String(c.code), kind == VoucherKind::receipt ? "in" : "out");
            const Words words = PdfProbe(PaymentVoucherPdfService::_build(in), name).words(1);
            const auto phone = lineOf(words, QStringLiteral("0770"));
            ASSERT_TRUE(phone) << name.toStdString();
            const auto party = lineAbove(words, *phone);
            ASSERT_TRUE(party) << name.toStdString();
            const auto caption = lineAbove(words, *party);
            ASSERT_TRUE(caption) << name.toStdString();
            const double start = startEdge(words, *caption, c.rtl);
            EXPECT_NEAR(startEdge(words, *party, c.rtl), start, 1.0) << name.toStdString();
            EXPECT_NEAR(startEdge(words, *phone, c.rtl), start, 1.0) << name.toStdString();
        }
    }
}

// The allocation table of a voucher keeps its columns from the left, and each caption starts
// where the values of its column start.
TEST(DocumentReadingStart, VoucherAllocationCaptionsStandOverTheirValues)
{
    for (const LanguageCase &c : languageCases) {
        const QString name = QStringLiteral("voucher_table_%1").arg(QLatin1String(c.code));
        const Words words =
            PdfProbe(PaymentVoucherPdfService::_build(sampleVoucher(VoucherKind::receipt, c.language)), name).words(1);
        const auto values = lineOf(words, QStringLiteral("OPENING"));
        ASSERT_TRUE(values) << name.toStdString();
        const auto captions = lineAbove(words, *values);
        ASSERT_TRUE(captions) << name.toStdString();
        const auto edge = [&](const PdfProbe::Word &word) { return c.rtl ? word.box.right() : word.box.left(); };
        int checked = 0;
        for (const auto &caption : words) {
            if (!sameLine(caption, *captions))
                continue;
            ++checked;
            const bool overValue = std::any_of(words.begin(), words.end(), [&](const PdfProbe::Word &value) {
                return sameLine(value, *values) && std::abs(edge(caption) - edge(value)) < 1.0;
            });
            EXPECT_TRUE(overValue) << name.toStdString() << " " << caption.text.toStdString();
        }
        EXPECT_EQ(checked, 4) << name.toStdString();
    }
}

// The job card's tables run from the reading start, and every value of a row starts where the
// caption of its column starts; a checklist title stands beside its box.
TEST(DocumentReadingStart, JobCardTableValuesStandUnderTheirCaptions)
{
    const QVariantMap ticket{{QStringLiteral("ticket_no"), QStringLiteral("SRV-2026-000012")},
                             {QStringLiteral("status"), QStringLiteral("received")},
                             {QStringLiteral("customer_name"), QStringLiteral("ئاراس محەمەد")}};
    const QList<QVariantMap> parts{{{QStringLiteral("product_name"), QStringLiteral("Screen")},
                                    {QStringLiteral("reserved_qty"), 1},
                                    {QStringLiteral("unit_price"), 85}}};
    // A done item: its box holds an "X".
    const QList<QVariantMap> checklist{{{QStringLiteral("title"), QStringLiteral("Battery")}, {QStringLiteral("is_completed"), 1}}};
    for (const LanguageCase &c : languageCases) {
        const QString name = QStringLiteral("job_card_start_%1").arg(QLatin1String(c.code));
        const PdfProbe probe(ServiceJobCardPdfService::build({}, {}, checklist, {}, {}, QString::fromLatin1(c.code), parts,
                                                             QStringLiteral("ZELTO Service"), {}, ticket),
                             name);
        const Words words = probe.words(1);

        // The checklist item's title stands beside its box.
        std::optional<QRectF> mark, title;
        for (const auto &word : words) {
            if (word.text == QLatin1String("X"))
                mark = word.box;
            if (word.text == QLatin1String("Battery"))
                title = word.box;
        }
        ASSERT_TRUE(mark && title) << name.toStdString();
        EXPECT_LT(c.rtl ? mark->left() - title->right() : title->left() - mark->right(), 12) << name.toStdString();

        const auto values = lineOf(words, QStringLiteral("Screen"));
        ASSERT_TRUE(values) << name.toStdString();
        const auto captions = lineAbove(words, *values);
        ASSERT_TRUE(captions) << name.toStdString();
        // The part column comes first.
        EXPECT_NEAR(startEdge(words, *values, c.rtl), startEdge(words, *captions, c.rtl), 1.0) << name.toStdString();
        const auto edge = [&](const PdfProbe::Word &word) { return c.rtl ? word.box.right() : word.box.left(); };
        int checked = 0;
        for (const auto &value : words) {
            if (!sameLine(value, *values))
                continue;
            ++checked;
            const bool underCaption = std::any_of(words.begin(), words.end(), [&](const PdfProbe::Word &caption) {
                return sameLine(caption, *captions) && std::abs(edge(caption) - edge(value)) < 1.0;
            });
            EXPECT_TRUE(underCaption) << name.toStdString() << " " << value.text.toStdString();
        }
        EXPECT_EQ(checked, 5) << name.toStdString();
    }
}

// An English agreement in a right-to-left contract reads left to right: its full stop stays at
// its end.
TEST(DocumentReadingStart, ContractParagraphReadsInItsOwnDirection)
{
    ContractRecord contract;
    contract.contractNo = QStringLiteral("CON-2026-000004");
    contract.customerName = QStringLiteral("Aras");
    contract.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    contract.terms = QStringLiteral("Warranty of one year.");
    for (const char *code : {"ar", "fa", "ku", "en"}) {
        const QString name = QStringLiteral("contract_terms_%1").arg(QLatin1String(code));
        const Words words = PdfProbe(ContractPdf::build({}, {}, contract, QString::fromLatin1(code), {},
                                                        QStringLiteral("ZELTO Market"), 0, 1310),
                                     name)
                                .words(1);
        const auto warranty = lineOf(words, QStringLiteral("Warranty"));
        ASSERT_TRUE(warranty) << name.toStdString();
        std::optional<QRectF> first, stop;
        for (const auto &word : words) {
            if (!sameLine(word, *warranty))
                continue;
            if (word.text == QLatin1String("Warranty"))
                first = word.box;
            if (word.text.endsWith(QLatin1Char('.')))
                stop = word.box;
        }
        ASSERT_TRUE(first && stop) << name.toStdString();
        EXPECT_GT(stop->left(), first->right()) << name.toStdString();
    }
}
