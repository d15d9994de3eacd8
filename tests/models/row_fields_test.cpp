#include "models/row_fields.h"
#include "models/sales_records.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <vector>

// The one-word fields of the long lists' rows read as the std::optional and QString they stand for.

using records::PackedDate;
using records::PackedId;
using records::SharedText;

TEST(RowFields, AnIdReadsAsTheOptionalItStandsFor)
{
    const std::optional<qint64> cases[] = {std::nullopt, 0, -1, 42, std::numeric_limits<qint64>::max(),
                                           std::numeric_limits<qint64>::min() + 1};
    for (const std::optional<qint64> &value : cases) {
        const PackedId id = value;
        EXPECT_EQ(id.has_value(), value.has_value());
        EXPECT_EQ(std::optional<qint64>(id), value);
        EXPECT_EQ(id.value_or(7), value.value_or(7));
        EXPECT_TRUE(id == value);
        if (value) {
            EXPECT_TRUE(id == *value);
            EXPECT_EQ(*id, *value);
        } else {
            EXPECT_FALSE(id == 0) << "an absent id equals no number";
            EXPECT_THROW(id.value(), std::bad_optional_access);
        }
    }
    EXPECT_FALSE(PackedId(0) == PackedId());
}

TEST(RowFields, ADateReadsAsTheOptionalItStandsFor)
{
    const QDateTime day(QDate(2026, 3, 14), QTime(10, 5));
    const PackedDate none;
    const PackedDate some = std::optional<QDateTime>(day);
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(std::optional<QDateTime>(none), std::nullopt);
    EXPECT_TRUE(some.has_value());
    EXPECT_EQ(some->date(), day.date());
    EXPECT_TRUE(some == day);
    EXPECT_FALSE(none == QDateTime()) << "an absent date is not an empty one, as with std::optional";
    EXPECT_FALSE(none == some);
    EXPECT_EQ(none.value_or(day), day);
}

TEST(RowFields, EqualTextsAreOneCopyWhateverThreadMadeThem)
{
    const SharedText here(QStringLiteral("Cash Customer"));
    std::vector<std::future<SharedText>> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(std::async(std::launch::async, [] {
            // Made from characters of its own, not a copy of the text above.
            return SharedText(QString::fromLatin1("Cash ") + QString::fromLatin1("Customer"));
        }));
    for (auto &other : others) {
        const SharedText made = other.get();
        EXPECT_EQ(&made.text(), &here.text());
        EXPECT_TRUE(made == here);
    }
    EXPECT_FALSE(here == SharedText(QStringLiteral("Cash customer")));
    EXPECT_TRUE(SharedText(QString()) == SharedText(QStringLiteral("")));
    EXPECT_TRUE(SharedText().isEmpty());
}

// A text's characters may be freed and their place taken by another text: the place alone never
// gives the text found there before.
TEST(RowFields, ATextWhosePlaceWasUsedBeforeIsFoundByItsCharacters)
{
    int reused = 0;
    for (int round = 0; round < 200; ++round) {
        const QString text = QString::number(round) + QStringLiteral("-first");
        const SharedText kept(text);
        // An equal text with characters of its own, found as the one kept; then freed.
        QString first = QString::number(round) + QStringLiteral("-first");
        EXPECT_TRUE(SharedText(first) == kept);
        const QChar *place = first.constData();
        first = QString();
        const QString second = QString::number(round) + QStringLiteral("-other");
        reused += second.constData() == place;
        EXPECT_EQ(SharedText(second).text(), second);
        EXPECT_EQ(kept.text(), text);
    }
    EXPECT_GT(reused, 0) << "no place was used again: the case is not made";
}

TEST(RowFields, ARowKeepsItsTextsWhenTheTextItWasGivenChanges)
{
    QString name = QStringLiteral("Ali");
    InvoiceRecord invoice;
    invoice.customerName = name;
    name[0] = QLatin1Char('O');
    EXPECT_EQ(invoice.customerName.text(), QStringLiteral("Ali"));
    EXPECT_EQ(invoice.paymentMethod.text(), QStringLiteral("Cash"));
    EXPECT_EQ(invoice.currency.text(), QStringLiteral("IQD"));
    const QVariantMap map = invoice.toMap();
    EXPECT_EQ(map.value(QStringLiteral("customer_name")).toString(), QStringLiteral("Ali"));
    EXPECT_TRUE(map.value(QStringLiteral("voided_at")).isNull());
}

// Texts kept for the run read their characters where they are kept; many threads keep at once.
TEST(KeptTexts, EachTextKeptReadsItsOwnCharactersWhateverThreadsKeptTexts)
{
    using records::KeptTexts;
    // Texts long enough that some fall across the end of a block of kept characters.
    const auto textOf = [](int thread, int i) {
        return QStringLiteral("R-%1-%2-").arg(thread).arg(i) + QString(i % 97, QChar(u'ا' + i % 20));
    };
    std::vector<std::future<QList<QString>>> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.push_back(std::async(std::launch::async, [thread, textOf] {
            QList<QString> texts;
            for (int i = 0; i < 6000; ++i)
                texts.append(textOf(thread, i));
            KeptTexts::Batch batch;
            for (QString &text : texts)
                batch.keep(text);
            return texts;
        }));
    for (int thread = 0; thread < 4; ++thread) {
        const QList<QString> texts = threads[size_t(thread)].get();
        for (int i = 0; i < texts.size(); ++i) {
            QString text = texts.at(i);
            ASSERT_EQ(text, textOf(thread, i)) << thread << " " << i;
            EXPECT_EQ(text.data_ptr().d_ptr(), nullptr) << "kept where texts are kept";
        }
    }
}

TEST(KeptTexts, AKeptTextChangedIsACopyAndTheKeptOneStays)
{
    const QString kept = records::KeptTexts::keep(QStringLiteral("INV-") + QString::number(1042));
    QString copy = kept;
    copy.append(QLatin1Char('A'));
    copy[0] = QLatin1Char('X');
    EXPECT_EQ(kept, QStringLiteral("INV-1042"));
    EXPECT_EQ(copy, QStringLiteral("XNV-1042A"));
    // Its characters end with it, as every QString's do for whoever asks for them so.
    EXPECT_EQ(QString::fromUtf16(kept.utf16()), QStringLiteral("INV-1042"));
}

TEST(KeptTexts, TextsThatGainNothingAndTextsPastTheRoomStayAsTheyAre)
{
    using records::KeptTexts;
    struct Case
    {
        const char *what;
        QString text;
    };
    const Case cases[] = {
        {"null", QString()},
        {"empty", QString::fromLatin1("")},
        {"literal (no block of its own)", QStringLiteral("Cash")},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        const qsizetype used = KeptTexts::used();
        KeptTexts::Batch().keep(text);
        EXPECT_EQ(text.isNull(), c.text.isNull()) << c.what;
        EXPECT_EQ(text.constData(), c.text.constData()) << c.what;
        EXPECT_EQ(KeptTexts::used(), used) << c.what;
    }
    // Up to the room, then no more: the text past it keeps its own block.
    const QString long_(qsizetype(64 * 1024), QLatin1Char('x'));
    while (KeptTexts::used() + long_.size() <= KeptTexts::room) {
        const qsizetype used = KeptTexts::used();
        QString text = long_ + QString();
        text.detach();
        KeptTexts::Batch().keep(text);
        ASSERT_EQ(KeptTexts::used(), used + long_.size());
    }
    QString past = long_;
    past.detach();
    const QChar *own = past.constData();
    KeptTexts::Batch().keep(past);
    EXPECT_EQ(past.constData(), own);
    EXPECT_LE(KeptTexts::used(), KeptTexts::room);
}
