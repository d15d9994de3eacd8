#pragma once

#include <QList>

#include <atomic>
#include <optional>
#include <span>
#include <vector>

namespace records {

// A long list read in slices, put straight in its place: the rows of every slice are counted
// first and the list is made that long once; a slice read is moved to its place at once (on the
// thread that read it) and goes, so the list and all its slices are never held together. A slice
// that reads another number of rows than was counted (a write came between) is kept apart and
// joined at the end.
template<typename Record>
class PlacedList
{
public:
    void plan(const QList<qsizetype> &counts)
    {
        m_counts = counts;
        m_offsets.clear();
        qsizetype total = 0;
        for (const qsizetype count : counts) {
            m_offsets.append(total);
            total += count;
        }
        // Reserved first: a list made that long by resize alone gets room for up to twice as many.
        // The list is newest first, so the rows of later writes go in at its front: it is made with
        // room there (the first rows, dropped from the front when it is taken), or the first of
        // them would move every row.
        m_list.reserve(total + frontRoom);
        m_list.resize(total + frontRoom);
        m_base = m_list.data() + frontRoom;
        m_placed = std::vector<std::atomic<char>>(size_t(counts.size()));
        m_placedCount = 0;
        m_parts.assign(size_t(counts.size()), std::nullopt);
    }
    qsizetype slices() const { return m_counts.size(); }
    bool has(size_t slice) const { return m_placed[slice] || m_parts[slice]; }
    // Takes the rows of one slice; each slice once, any thread.
    void put(size_t slice, QList<Record> rows)
    {
        if (rows.size() == m_counts.at(qsizetype(slice))) {
            std::move(rows.begin(), rows.end(), m_base + m_offsets.at(qsizetype(slice)));
            m_placed[slice].store(1, std::memory_order_relaxed);
            m_placedCount.fetch_add(1, std::memory_order_release);
        } else {
            m_parts[slice] = std::move(rows);
        }
    }
    // The rows of the whole list while every slice is in its place (any thread may read them then;
    // nothing moves them until take), or none.
    std::span<const Record> placed() const
    {
        if (m_placedCount.load(std::memory_order_acquire) != m_counts.size())
            return {};
        return {m_base, size_t(m_list.size() - frontRoom)};
    }
    // The whole list in slice order, once every slice is in.
    QList<Record> take()
    {
        if (m_placedCount.load(std::memory_order_acquire) == m_counts.size()) {
            // Erased at the front, the rows stay where they are and the room stays before them.
            m_list.remove(0, frontRoom);
            return std::move(m_list);
        }
        QList<Record> joined;
        for (size_t i = 0; i < m_placed.size(); ++i) {
            if (m_placed[i]) {
                const auto from = m_list.begin() + frontRoom + m_offsets.at(qsizetype(i));
                joined.append(QList<Record>(std::make_move_iterator(from),
                                            std::make_move_iterator(from + m_counts.at(qsizetype(i)))));
            } else {
                joined.append(std::move(*m_parts[i]));
                m_parts[i].reset();
            }
        }
        m_list.clear();
        return joined;
    }

private:
    static constexpr qsizetype frontRoom = 1024;
    QList<qsizetype> m_counts;
    QList<qsizetype> m_offsets;
    QList<Record> m_list;
    Record *m_base = nullptr;
    // One flag per slice, each written by the thread that read it, and how many are set.
    std::vector<std::atomic<char>> m_placed;
    std::atomic<qsizetype> m_placedCount{0};
    std::vector<std::optional<QList<Record>>> m_parts;
};

} // namespace records
