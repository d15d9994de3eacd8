#pragma once

#include "state/app_state.h"
#include "services/database/change_journal.h"

#include <QList>
#include <QVariant>

#include <memory>

// The stored date of a row as SQLite orders it, in one word. A local date-time in the form the
// program writes ("2026-03-14T10:05:00.000") is kept as the integer of its digits, which orders
// such texts as their bytes do, without a text of its own; any other value is kept as it is, the
// word holding its address.
class DateKey
{
public:
    DateKey() = default;
    explicit DateKey(const QVariant &stored);
    DateKey(const DateKey &other);
    DateKey(DateKey &&other) noexcept : m_word(other.m_word) { other.m_word = none; }
    DateKey &operator=(const DateKey &other);
    DateKey &operator=(DateKey &&other) noexcept;
    ~DateKey();
    // Below zero, zero or above zero as this key comes before, with or after the stored value in
    // SQLite's order (null, numbers, texts by their bytes, blobs).
    int compare(const QVariant &stored) const;
    QVariant stored() const;

private:
    // The digits shifted up by one bit, or the address of another value with the lowest bit set
    // (no value: that bit alone).
    static constexpr quint64 none = 1;
    bool isPacked() const { return !(m_word & 1); }
    void drop() noexcept;
    const QVariant *other() const { return reinterpret_cast<const QVariant *>(quintptr(m_word & ~quint64(1))); }
    quint64 m_word = none;
};

// Sort keys of the lists kept in "date DESC, id DESC" order, parallel to the lists, and the mark
// of the change journal at the last read.
struct AppState::RecordIndex
{
    ChangeJournal::Mark mark;
    const void *connection = nullptr;
    qint64 dataVersion = -1;
    QList<DateKey> paymentDates;
    // The largest id of the receipts' list: a receipt above it is new.
    qint64 largestPaymentId = 0;
    QList<DateKey> creditNoteDates;
    QList<DateKey> supplierPaymentDates;
    QList<DateKey> contractDates;
};
