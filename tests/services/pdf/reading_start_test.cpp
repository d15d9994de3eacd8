/*
 * Renders job cards and contracts, reads page 1 back as words with their boxes, and compares the
 * boxes to see what stands left of what. The job card and terms tests find an anchor word's height
 * with lineOf and then keep to words at that height through sameLine, so matching text on other
 * lines does not count. The phone test looks for its digit groups over the whole page and uses
 * their height to pick out the address. A word that is not found ends the test before its missing
 * box is read.
 */
#include "pdf_probe.h"
#include "sample_documents.h"

#include "services/pdf/contract_pdf.h"
#include "services/pdf/service_job_card_pdf_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// Where tables start, and paragraphs that read in their own direction.

namespace {

using Words = QList<PdfProbe::Word>;

bool sameLine(const PdfProbe::Word &word, double top)
{
    // Tops on one printed line can differ slightly, so a gap below 1.5 still counts: 100 and 101.4
    // match, 100 and 101.5 do not.
    return std::abs(word.box.top() - top) < 1.5;
}

// The top of the first line that holds the word.
std::optional<double> lineOf(const Words &words, const QString &text)
{
    // Takes the first exact, case-sensitive match in the probe's word order; a word with
    // punctuation attached, such as "Screen:", is passed over.
    for (const auto &word : words) {
        if (word.text == text)
            return word.box.top();
    }
    return std::nullopt;
}

const char *const languageCodes[] = {"en", "tr", "ar", "fa", "ku"};

} // namespace

// The job card's tables keep their columns from the left edge in every language: the part's name
// stands left of its price on a right-to-left card as well.
TEST(DocumentReadingStart, JobCardTablesRunFromTheLeftInEveryLanguage)
{
    const QVariantMap ticket{{QStringLiteral("ticket_no"), QStringLiteral("SRV-2026-000012")},
                             {QStringLiteral("status"), QStringLiteral("received")},
                             {QStringLiteral("customer_name"), QStringLiteral("ئاراس محەمەد")}};
    // The price is entered as 85 but looked up below as "85.00", the form in which the card prints
    // it.
    const QList<QVariantMap> parts{{{QStringLiteral("product_name"), QStringLiteral("Screen")},
                                    {QStringLiteral("reserved_qty"), 1},
                                    {QStringLiteral("unit_price"), 85}}};
    for (const char *code : languageCodes) {
        const QString name = QStringLiteral("job_card_start_%1").arg(QLatin1String(code));
        const Words words = PdfProbe(ServiceJobCardPdfService::build({}, {}, {}, {}, {}, QString::fromLatin1(code), parts,
                                                                     QStringLiteral("ZELTO Service"), {}, ticket),
                                     name)
                                .words(1);
        const auto values = lineOf(words, QStringLiteral("Screen"));
        ASSERT_TRUE(values) << name.toStdString();
        std::optional<QRectF> part, price;
        for (const auto &word : words) {
            if (!sameLine(word, *values))
                continue;
            if (word.text == QLatin1String("Screen"))
                part = word.box;
            if (word.text == QLatin1String("85.00"))
                price = word.box;
        }
        ASSERT_TRUE(part && price) << name.toStdString();
        EXPECT_LT(part->left(), price->left()) << name.toStdString();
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
    // The last word carries the full stop that the test follows; terms without one would leave
    // stop empty.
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
            // The stop may be read as part of "year." or as a word of its own; endsWith accepts
            // both.
            if (word.text.endsWith(QLatin1Char('.')))
                stop = word.box;
        }
        ASSERT_TRUE(first && stop) << name.toStdString();
        // Laid out right to left, the stop would land on the left of "Warranty"; it has to begin
        // beyond that word's right edge.
        EXPECT_GT(stop->left(), first->right()) << name.toStdString();
    }
}

// The header's contact line: a phone written in digit groups keeps its groups in their order beside
// an address in another script, and stands first on the line's reading side.
TEST(DocumentReadingStart, TheContractsPhoneKeepsItsDigitGroupsInOrder)
{
    ContractRecord contract;
    contract.contractNo = QStringLiteral("CON-2026-000009");
    contract.customerName = QStringLiteral("Gulf Grain Co");
    contract.terms = QStringLiteral("Warranty of one year.");
    // The phone's side follows the contract's language, not the address's script: the same Arabic
    // address has the phone on its right in "ar" and on its left in "en".
    const struct {
        const char *code;
        QString address;
        bool phoneOnTheRight;
    } cases[] = {
        {"ar", QStringLiteral("البصرة، شارع الجزائر"), true},
        {"ku", QStringLiteral("هەولێر، شەقامی ٦٠"), true},
        {"en", QStringLiteral("البصرة، شارع الجزائر"), false},
        {"en", QStringLiteral("Erbil, 60 Street"), false},
    };
    for (const auto &c : cases) {
        // The address length tells the two "en" cases apart: the Erbil address gives
        // contract_phone_en_16, the longer Arabic one another name.
        const QString name = QStringLiteral("contract_phone_%1_%2").arg(QLatin1String(c.code)).arg(c.address.size());
        SCOPED_TRACE(name.toStdString());
        const Words words = PdfProbe(ContractPdf::build(c.address, QStringLiteral("0780 222 3344"), contract,
                                                        QString::fromLatin1(c.code), {}, QStringLiteral("ZELTO Market"), 0, 1310),
                                     name)
                                .words(1);
        std::optional<QRectF> first, middle, last;
        for (const auto &word : words) {
            if (word.text == QLatin1String("0780"))
                first = word.box;
            else if (word.text == QLatin1String("222"))
                middle = word.box;
            else if (word.text == QLatin1String("3344"))
                last = word.box;
        }
        ASSERT_TRUE(first && middle && last);
        EXPECT_LT(first->right(), middle->left());
        EXPECT_LT(middle->right(), last->left());
        // The address's words: the line's words with letters (the reader gives them in page order).
        double addressLeft = 1e9, addressRight = -1;
        for (const auto &word : words) {
            // Digits are not letters, so "60" and the phone's own groups stay out of the address's
            // extent; "Erbil, 60 Street" is measured from "Erbil," to "Street".
            const bool letters = std::any_of(word.text.cbegin(), word.text.cend(), [](QChar ch) { return ch.isLetter(); });
            if (letters && std::abs(word.box.center().y() - first->center().y()) < 3) {
                addressLeft = std::min(addressLeft, word.box.left());
                addressRight = std::max(addressRight, word.box.right());
            }
        }
        // Still -1 when no address word was found; without this stop the left-hand case would pass
        // against the starting 1e9.
        ASSERT_GE(addressRight, 0);
        if (c.phoneOnTheRight)
            EXPECT_GT(first->left(), addressRight);
        else
            EXPECT_LT(last->right(), addressLeft);
    }
}
