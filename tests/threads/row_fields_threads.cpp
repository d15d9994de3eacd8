#include "models/row_fields.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <future>
#include <thread>
#include <vector>

// The narrow fields of the long lists' rows made, copied, read and let go on several threads at once,
// as the list readers and the window do.

using records::KeptText;
using records::KeptTexts;
using records::PackedId;
using records::SharedText;

namespace {

constexpr int threadCount = 6;

template <typename Work>
void onThreads(Work work)
{
    std::barrier start(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            work(t);
        });
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace

TEST(RowFieldsThreads, SharedTextsMadeOnEveryThreadAtOnceAreOneCopyEach)
{
    std::vector<std::vector<SharedText>> made(threadCount);
    onThreads([&](int t) {
        for (int i = 0; i < 3000; ++i) {
            // Texts every thread makes, from characters of its own, and texts of its own.
            made[size_t(t)].push_back(SharedText(QStringLiteral("customer ") + QString::number(i % 300)));
            made[size_t(t)].push_back(SharedText(QStringLiteral("t%1-%2").arg(t).arg(i)));
            // A literal's place, as the rows' defaults give it.
            made[size_t(t)].push_back(SharedText(u"Cash"));
        }
    });
    for (int t = 0; t < threadCount; ++t) {
        for (int i = 0; i < 3000; ++i) {
            const auto &row = made[size_t(t)];
            ASSERT_TRUE(row[size_t(3 * i)] == made[0][size_t(3 * i)]);
            ASSERT_EQ(row[size_t(3 * i)].text(), QStringLiteral("customer ") + QString::number(i % 300));
            ASSERT_EQ(row[size_t(3 * i + 1)].text(), QStringLiteral("t%1-%2").arg(t).arg(i));
            ASSERT_EQ(&row[size_t(3 * i + 2)].text(), &made[0][2].text());
        }
    }
}

TEST(RowFieldsThreads, WideIdsMadeOnEveryThreadAtOnceReadAsTheirValues)
{
    std::vector<std::vector<PackedId>> made(threadCount);
    onThreads([&](int t) {
        for (qint64 i = 0; i < 20000; ++i)
            made[size_t(t)].push_back(PackedId(qint64(1) << 40 | (i * threadCount + t) % 30000));
    });
    for (int t = 0; t < threadCount; ++t)
        for (qint64 i = 0; i < 20000; ++i)
            ASSERT_EQ(*made[size_t(t)][size_t(i)], qint64(1) << 40 | (i * threadCount + t) % 30000);
}

// Texts kept in scopes on every thread at once, as the readers of the slices keep them, and read on
// the window's thread once handed over.
TEST(RowFieldsThreads, TextsKeptOnEveryThreadAtOnceReadTheirOwnCharactersAnywhere)
{
    const auto textOf = [](int t, int i) { return QStringLiteral("INV-%1-%2").arg(t).arg(i) + QString(i % 40, u'x'); };
    std::vector<std::vector<KeptText>> kept(threadCount);
    onThreads([&](int t) {
        const KeptTexts::Scope keeping;
        for (int i = 0; i < 4000; ++i)
            kept[size_t(t)].push_back(KeptText(textOf(t, i)));
    });
    // Read on other threads than made them, while those keep more.
    onThreads([&](int t) {
        const KeptTexts::Scope keeping;
        const auto &theirs = kept[size_t((t + 1) % threadCount)];
        for (int i = 0; i < int(theirs.size()); ++i) {
            ASSERT_EQ(theirs[size_t(i)].view(), textOf((t + 1) % threadCount, i));
            const KeptText more(textOf(t + threadCount, i));
            ASSERT_EQ(more.text(), textOf(t + threadCount, i));
        }
    });
}

// A text held in a slot of its own is copied to other threads and let go there while its first
// holder lets it go too: it goes with its last copy, and its slot is taken again.
TEST(RowFieldsThreads, ATextInASlotGoesWithItsLastCopyWhateverThreadLetsItGo)
{
    const qsizetype before = KeptTexts::slotsHeld();
    for (int round = 0; round < 50; ++round) {
        std::vector<KeptText> originals;
        for (int i = 0; i < 200; ++i)
            originals.push_back(KeptText(QStringLiteral("REF-%1-%2").arg(round).arg(i)));
        std::vector<std::vector<KeptText>> copies(threadCount);
        std::barrier handed(threadCount + 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] {
                // Each thread takes copies while the originals are held, then the originals go.
                for (const KeptText &original : originals)
                    copies[size_t(t)].push_back(original);
                handed.arrive_and_wait();
                for (size_t i = 0; i < copies[size_t(t)].size(); ++i) {
                    ASSERT_EQ(copies[size_t(t)][i].text(), QStringLiteral("REF-%1-%2").arg(round).arg(i));
                    // New texts take the slots let go meanwhile.
                    const KeptText other(QStringLiteral("OTHER-%1").arg(i));
                    ASSERT_EQ(other.view(), QStringLiteral("OTHER-%1").arg(i));
                }
                copies[size_t(t)].clear();
            });
        handed.arrive_and_wait();
        originals.clear();
        for (std::thread &thread : threads)
            thread.join();
    }
    EXPECT_EQ(KeptTexts::slotsHeld(), before);
}

// The receipts read on one thread take the invoice numbers of invoices read on another, handed over
// as the list readers hand them.
TEST(RowFieldsThreads, AKnownTextTakenOnAnotherThreadIsTheSameText)
{
    std::vector<KeptText> numbers;
    {
        const KeptTexts::Scope keeping;
        for (int i = 0; i < 5000; ++i)
            numbers.push_back(KeptText(QStringLiteral("INV-%1").arg(i)));
    }
    std::vector<std::future<std::vector<KeptText>>> readers;
    for (int t = 0; t < threadCount; ++t)
        readers.push_back(std::async(std::launch::async, [&numbers] {
            const KeptTexts::Scope keeping([&numbers](qint64 key, QStringView text) -> const KeptText * {
                return key >= 0 && key < qint64(numbers.size()) && numbers[size_t(key)].view() == text
                    ? &numbers[size_t(key)]
                    : nullptr;
            });
            std::vector<KeptText> receipts;
            for (int i = 0; i < 5000; ++i)
                receipts.push_back(KeptTexts::forKey(i, QStringLiteral("INV-%1").arg(i)));
            return receipts;
        }));
    for (auto &reader : readers) {
        const std::vector<KeptText> receipts = reader.get();
        for (size_t i = 0; i < receipts.size(); ++i)
            ASSERT_EQ(receipts[i].view().utf16(), numbers[i].view().utf16());
    }
}
