#include "models/row_fields.h"
#include "state/placed_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

// A long list read in slices by four readers at once, each slice moved to its place on the thread
// that read it, while another reader takes the whole list as soon as every slice is in.

using records::KeptText;
using records::KeptTexts;
using records::PlacedList;

namespace {

struct Row
{
    qint64 id = 0;
    KeptText number;
};

QList<Row> sliceOf(int slice, qsizetype count, qint64 firstId)
{
    const KeptTexts::Scope keeping;
    QList<Row> rows;
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 id = firstId - i;
        rows.append(Row{id, KeptText(QStringLiteral("INV-%1-%2").arg(slice).arg(id))});
    }
    return rows;
}

} // namespace

TEST(PlacedListThreads, SlicesPutOnFourThreadsMakeTheWholeListInOrder)
{
    for (int round = 0; round < 20; ++round) {
        const int slices = 24;
        QList<qsizetype> counts;
        for (int s = 0; s < slices; ++s)
            counts.append(500 + 37 * s);
        PlacedList<Row> list;
        list.plan(counts);
        // One slice of the round reads another number of rows than counted: it is joined apart.
        const int changed = round % slices;
        std::atomic<int> next = 0;
        std::atomic<bool> sawWhole = false;
        std::atomic<int> finished = 0;
        std::vector<std::future<void>> readers;
        for (int r = 0; r < 4; ++r)
            readers.push_back(std::async(std::launch::async, [&] {
                for (int s = next++; s < slices; s = next++) {
                    qint64 first = 1'000'000;
                    for (int before = 0; before < s; ++before)
                        first -= counts.at(before);
                    list.put(size_t(s), sliceOf(s, counts.at(s) + (s == changed && round % 2 ? 1 : 0), first));
                }
                ++finished;
            }));
        // A reader of receipts takes the whole list once it is in, as the receipts' readers do.
        std::future<void> watcher = std::async(std::launch::async, [&] {
            for (;;) {
                const bool readersDone = finished == 4;
                const std::span<const Row> whole = list.placed();
                if (!whole.empty()) {
                    sawWhole = true;
                    qint64 expected = 1'000'000;
                    for (const Row &row : whole)
                        ASSERT_EQ(row.id, expected--);
                    return;
                }
                if (readersDone)
                    return;
                std::this_thread::yield();
            }
        });
        for (auto &reader : readers)
            reader.get();
        watcher.get();
        const QList<Row> all = list.take();
        qsizetype total = 0;
        for (const qsizetype count : counts)
            total += count;
        ASSERT_EQ(all.size(), total + (round % 2 ? 1 : 0));
        EXPECT_EQ(sawWhole.load(), round % 2 == 0);
        int slice = 0;
        qsizetype inSlice = 0;
        for (const Row &row : all) {
            while (inSlice >= counts.at(slice) + (slice == changed && round % 2 ? 1 : 0)) {
                ++slice;
                inSlice = 0;
            }
            ASSERT_TRUE(row.number.startsWith(QStringLiteral("INV-%1-").arg(slice)));
            ++inSlice;
        }
    }
}
