/*
 * Checks the compact field types that rows use in place of full optionals, integers, dates and
 * strings, and the store that holds kept texts. Numbers must read back exactly even when they are
 * too wide for the four bytes of their field. SharedText gives equal texts one common copy, while
 * KeptText places its characters in a limited store when a KeptTexts::Scope is open and otherwise
 * in a slot freed with the last copy. That store is shared by the whole run, so the test that
 * fills it has to come last.
 */
#include "models/row_fields.h"
#include "models/sales_records.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <vector>

// The narrow fields of the long lists' rows read as the std::optional, integer and QString they
// stand for.

using records::KeptText;
using records::KeptTexts;
using records::PackedDate;
using records::PackedId;
using records::PackedInteger;
using records::SharedText;

namespace {

// Values about the edges of what a word holds as it is, and far beyond them.
const qint64 integerCases[] = {0, -1, 42, std::numeric_limits<qint32>::max(), qint64(std::numeric_limits<qint32>::max()) + 1,
                               std::numeric_limits<qint32>::min(), qint64(std::numeric_limits<qint32>::min()) + (1 << 24),
                               qint64(std::numeric_limits<qint32>::min()) + (1 << 24) - 1, std::numeric_limits<qint64>::max(),
                               std::numeric_limits<qint64>::min() + 1, std::numeric_limits<qint64>::min(), 5'000'000'000};

} // namespace

TEST(RowFields, AnIdReadsAsTheOptionalItStandsFor)
{
    std::vector<std::optional<qint64>> cases = {std::nullopt};
    // The cases include the smallest 64-bit integer, so no number among them may serve as the mark
    // for an absent id.
    cases.insert(cases.end(), std::begin(integerCases), std::end(integerCases));
    for (const std::optional<qint64> &value : cases) {
        const PackedId id = value;
        EXPECT_EQ(id.has_value(), value.has_value());
        // Converts back to a plain optional first, so this check does not depend on PackedId's own
        // ==.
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
    // Zero is a real value and must differ from an absent id.
    EXPECT_FALSE(PackedId(0) == PackedId());
}

TEST(RowFields, IdsTooWideForAWordCompareAsTheirValues)
{
    for (const qint64 value : integerCases) {
        // Compares the 12 values in 144 pairs. Four bytes cannot tell apart all 64-bit numbers, so
        // two wide values must not become equal merely because their packed forms are short.
        for (const qint64 other : integerCases)
            EXPECT_EQ(PackedId(value) == PackedId(other), value == other) << value << " " << other;
        // Made again on another thread, the same value is the same id.
        const PackedId there = std::async(std::launch::async, [value] { return PackedId(value); }).get();
        EXPECT_TRUE(there == PackedId(value)) << value;
    }
    // The small size is the purpose of these types; a member that made them grow would stop the
    // build.
    static_assert(sizeof(PackedId) == 4 && sizeof(PackedInteger) == 4);
}

TEST(RowFields, AnIntegerReadsAsTheValueItWasGiven)
{
    for (const qint64 value : integerCases) {
        const PackedInteger packed = value;
        EXPECT_EQ(qint64(packed), value);
        EXPECT_TRUE(packed == value);
    }
    // An integer has no absent state: the default is plain 0.
    EXPECT_EQ(qint64(PackedInteger()), 0);
}

TEST(RowFields, ADateReadsAsTheOptionalItStandsFor)
{
    const QDateTime day(QDate(2026, 3, 14), QTime(10, 5));
    const PackedDate none;
    // Goes through std::optional, the form in which the record fields hand dates over.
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

// Equal texts share one object, even across threads, so the addresses returned by text() can be
// compared.
TEST(RowFields, EqualTextsAreOneCopyWhateverThreadMadeThem)
{
    // Stays alive through the test, so the threads have a live copy to find.
    const SharedText here(QStringLiteral("Cash Customer"));
    std::vector<std::future<SharedText>> others;
    for (int i = 0; i < 4; ++i)
        others.push_back(std::async(std::launch::async, [] {
            // Made from characters of its own, not a copy of the text above.
            return SharedText(QString::fromLatin1("Cash ") + QString::fromLatin1("Customer"));
        }));
    // get waits for the thread and hands over the result, whose text must be the very object here
    // refers to.
    for (auto &other : others) {
        const SharedText made = other.get();
        EXPECT_EQ(&made.text(), &here.text());
        EXPECT_TRUE(made == here);
    }
    // Upper and lower case make different texts, while a null and an empty QString count as the
    // same one.
    EXPECT_FALSE(here == SharedText(QStringLiteral("Cash customer")));
    EXPECT_TRUE(SharedText(QString()) == SharedText(QStringLiteral("")));
    EXPECT_TRUE(SharedText().isEmpty());
}

// A text's characters may be freed and their place taken by another text: the place alone never
// gives the text found there before.
// The defaults of the rows' fields come as characters at a place; a place whose characters
// changed gives the text it holds now.
TEST(RowFields, ATextMadeFromCharactersAtAPlaceIsTheTextTheyHoldThen)
{
    // An array and not a pointer to a literal, since its characters are changed below.
    char16_t place[] = u"Cash";
    const SharedText first(place);
    EXPECT_EQ(first.text(), QStringLiteral("Cash"));
    EXPECT_TRUE(SharedText(place) == first);
    // The address stays the same while the text becomes "Wash". A lookup that trusted the address
    // alone would still answer "Cash".
    place[0] = u'W';
    EXPECT_EQ(SharedText(place).text(), QStringLiteral("Wash"));
    // The earlier text has characters of its own and does not follow the change.
    EXPECT_EQ(first.text(), QStringLiteral("Cash"));
    EXPECT_TRUE(SharedText(u"").isEmpty());
}

// The case needs an allocator that hands a freed block out again; AddressSanitizer's never does.
#if defined(__SANITIZE_ADDRESS__)
#define ZELTO_FREED_PLACES_STAY_FREED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTO_FREED_PLACES_STAY_FREED 1
#endif
#endif

TEST(RowFields, ATextWhosePlaceWasUsedBeforeIsFoundByItsCharacters)
{
#ifdef ZELTO_FREED_PLACES_STAY_FREED
    // Ends the test here; otherwise the final check would fail for want of a reused block.
    GTEST_SKIP() << "AddressSanitizer never hands out a freed place again: the case cannot be made";
#endif
    int reused = 0;
    // Whether a freed block is handed out again is up to the allocator, so the attempt is repeated
    // and the successes counted.
    for (int round = 0; round < 200; ++round) {
        const QString text = QString::number(round) + QStringLiteral("-first");
        const SharedText kept(text);
        // An equal text with characters of its own, found as the one kept; then freed.
        QString first = QString::number(round) + QStringLiteral("-first");
        // The temporary finds the text already kept, so it does not hold on to the characters of
        // first, and their block can be freed below.
        EXPECT_TRUE(SharedText(first) == kept);
        // Just the address is kept. After the block is freed it is compared but not read through.
        const QChar *place = first.constData();
        first = QString();
        // "-first" and "-other" have the same length, so the new text asks for a block of the same
        // size and is likely to get the freed one.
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
    // Writing to name must not reach into the row, which still reads "Ali" while name is now
    // "Oli".
    name[0] = QLatin1Char('O');
    EXPECT_EQ(invoice.customerName.text(), QStringLiteral("Ali"));
    EXPECT_EQ(invoice.paymentMethod.text(), QStringLiteral("Cash"));
    EXPECT_EQ(invoice.currency.text(), QStringLiteral("IQD"));
    const QVariantMap map = invoice.toMap();
    EXPECT_EQ(map.value(QStringLiteral("customer_name")).toString(), QStringLiteral("Ali"));
    EXPECT_TRUE(map.value(QStringLiteral("voided_at")).isNull());
}

TEST(KeptTexts, ATextMadeOutsideAScopeIsHeldUntilItsLastCopyGoes)
{
    // Other texts may hold slots or room already, so the checks count from the starting values and
    // not from zero.
    const qsizetype before = KeptTexts::slotsHeld();
    const qsizetype used = KeptTexts::used();
    {
        KeptText text(QStringLiteral("CR-") + QString::number(7));
        EXPECT_FALSE(text.isKept());
        EXPECT_EQ(KeptTexts::slotsHeld(), before + 1);
        // A copy shares the slot and a move passes it on, so the three variables still account for
        // one slot.
        KeptText copy = text;
        KeptText moved = std::move(text);
        // A text moved from is empty by this class's own rule; the language alone does not promise
        // that for a moved object.
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(copy == moved);
        EXPECT_EQ(copy.text(), QStringLiteral("CR-7"));
        // Gives copy a second slot, which is released as soon as copy is assigned again.
        copy = KeptText(QStringLiteral("other"));
        EXPECT_EQ(KeptTexts::slotsHeld(), before + 2);
        copy = moved;
        EXPECT_EQ(KeptTexts::slotsHeld(), before + 1) << "the other text went with its last copy";
        // Clearing one holder leaves the text to the other. The slot goes when the block ends.
        moved.clear();
        EXPECT_EQ(copy, QStringLiteral("CR-7"));
    }
    EXPECT_EQ(KeptTexts::slotsHeld(), before);
    EXPECT_EQ(KeptTexts::used(), used) << "nothing kept for the run";
}

// Being kept depends on the text: an empty or null one takes no room, and one of 5000 characters
// is too long even while a scope is open. These still read back correctly.
TEST(KeptTexts, TextsReadInAScopeAreKeptAndReadTheirCharactersThere)
{
    struct Case
    {
        const char *what;
        QString text;
        bool kept;
    };
    const Case cases[] = {
        {"null", QString(), false},
        {"empty", QString::fromLatin1(""), false},
        {"a number", QStringLiteral("INV-2026-000042"), true},
        {"right to left", QStringLiteral("پسوڵە ٤٢"), true},
        {"long", QString(5000, QLatin1Char('x')), false},
    };
    const KeptTexts::Scope keeping;
    for (const Case &c : cases) {
        const KeptText text(c.text);
        EXPECT_EQ(text.isKept(), c.kept) << c.what;
        EXPECT_EQ(text.isEmpty(), c.text.isEmpty()) << c.what;
        EXPECT_EQ(text.text(), c.text) << c.what;
        EXPECT_TRUE(text == c.text) << c.what;
        // A null header pointer means the QString reads characters it does not own, so no copy was
        // made. The stored characters must outlive such strings.
        if (c.kept)
            EXPECT_EQ(text.text().data_ptr().d_ptr(), nullptr) << c.what << ": no block of its own";
    }
}

// Many threads keep at once, each in runs of its own, with texts that fall across their ends.
TEST(KeptTexts, EachTextKeptReadsItsOwnCharactersWhateverThreadsKeptTexts)
{
    // The length runs from 0 to 96 extra letters and the thread and index are part of the text, so
    // a text read from the wrong place cannot match.
    const auto textOf = [](int thread, int i) {
        return QStringLiteral("R-%1-%2-").arg(thread).arg(i) + QString(i % 97, QChar(u'ا' + i % 20));
    };
    std::vector<std::future<QList<KeptText>>> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.push_back(std::async(std::launch::async, [thread, textOf] {
            QList<KeptText> texts;
            // The scope is opened inside the thread that makes the texts, and the texts are
            // returned after it has closed: they must stay readable beyond both.
            const KeptTexts::Scope keeping;
            for (int i = 0; i < 6000; ++i)
                texts.append(KeptText(textOf(thread, i)));
            return texts;
        }));
    for (int thread = 0; thread < 4; ++thread) {
        const QList<KeptText> texts = threads[size_t(thread)].get();
        for (int i = 0; i < texts.size(); ++i) {
            // Stops at the first wrong text; thousands of further failures would add nothing.
            ASSERT_EQ(texts.at(i).text(), textOf(thread, i)) << thread << " " << i;
            EXPECT_TRUE(texts.at(i).isKept());
        }
    }
}

TEST(KeptTexts, AKeptTextChangedIsACopyAndTheKeptOneStays)
{
    const KeptTexts::Scope keeping;
    const KeptText kept(QStringLiteral("INV-") + QString::number(1042));
    // The QString may read the stored characters directly, so the append has to give it characters
    // of its own before writing. Without that, the change would show in kept as well.
    QString copy = kept;
    copy.append(QLatin1Char('A'));
    copy[0] = QLatin1Char('X');
    EXPECT_EQ(kept, QStringLiteral("INV-1042"));
    EXPECT_EQ(copy, QStringLiteral("XNV-1042A"));
    // Its characters end with it, as every QString's do for whoever asks for them so.
    EXPECT_EQ(QString::fromUtf16(kept.text().utf16()), QStringLiteral("INV-1042"));
}

TEST(KeptTexts, AScopeHandsTheTextItKnowsForTheKeyWhereTheCharactersAreTheSame)
{
    // Made before the scope and captured by reference in its lookup, so it outlives the scope that
    // hands it out.
    const KeptText invoiceNumber(QStringLiteral("INV-7"));
    const KeptTexts::Scope keeping([&](qint64 key, QStringView text) {
        return key == 7 && text == invoiceNumber.view() ? &invoiceNumber : nullptr;
    });
    // Compares addresses, not characters: the known text is reused instead of being stored again.
    EXPECT_EQ(KeptTexts::forKey(7, QStringLiteral("INV-7")).view().utf16(), invoiceNumber.view().utf16());
    // The key is known but the text has changed, so the lookup gives null and the new text is kept
    // for itself.
    const KeptText renamed = KeptTexts::forKey(7, QStringLiteral("OLD-7"));
    EXPECT_EQ(renamed, QStringLiteral("OLD-7"));
    EXPECT_TRUE(renamed.isKept());
    // The characters are equal but the key is not known, so the text gets a place of its own.
    EXPECT_NE(KeptTexts::forKey(8, QStringLiteral("INV-7")).view().utf16(), invoiceNumber.view().utf16());
}

// Last of these: it uses up the room of the run.
TEST(KeptTexts, PastTheRoomATextTakesASlotOfItsOwn)
{
    const QString long_(qsizetype(1000), QLatin1Char('x'));
    const KeptTexts::Scope keeping;
    std::vector<KeptText> texts;
    // Fills the store until less than 4096 is left. The eight texts that follow have over 1000
    // characters each, so at most four of them can still fit and the last must take a slot.
    while (KeptTexts::used() + 4096 <= KeptTexts::room)
        texts.emplace_back(long_ + QString::number(texts.size()));
    for (int i = 0; i < 8; ++i)
        texts.emplace_back(long_ + QString::number(texts.size()));
    EXPECT_LE(KeptTexts::used(), KeptTexts::room);
    EXPECT_FALSE(texts.back().isKept());
    // Samples one text in 997 to show that those stored early are intact; the last, held in a
    // slot, is read separately.
    for (size_t i = 0; i < texts.size(); i += 997)
        ASSERT_EQ(texts[i].text(), long_ + QString::number(i)) << i;
    EXPECT_EQ(texts.back().text(), long_ + QString::number(texts.size() - 1));
}
