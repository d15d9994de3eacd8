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
