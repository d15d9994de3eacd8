#include "models/row_fields.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace records {

namespace {

// A table that grows in segments that never move, so that a value is read without a lock while
// others are added (under the owner's lock). Numbers up to `Segments << SegmentBits`.
template<typename T, int SegmentBits, int Segments>
class Segmented
{
public:
    static constexpr quint64 capacity = quint64(Segments) << SegmentBits;

    T &at(quint32 number) const noexcept
    {
        return m_segments[number >> SegmentBits].load(std::memory_order_acquire)[number & mask];
    }
    // Makes the segment of the number where it is not yet; under the owner's lock.
    T &make(quint32 number)
    {
        std::atomic<T *> &segment = m_segments[number >> SegmentBits];
        if (!segment.load(std::memory_order_relaxed))
            segment.store(new T[size_t(1) << SegmentBits](), std::memory_order_release);
        return at(number);
    }

private:
    static constexpr quint32 mask = (quint32(1) << SegmentBits) - 1;
    std::atomic<T *> m_segments[Segments] = {};
};

// Values of the run: none of these is ever freed, as rows of static lists may outlive any order of
// destruction.
template<typename T>
T &forTheRun()
{
    static T *const made = new T;
    return *made;
}

// The integers too wide for a word, each once.
struct WideValues
{
    std::mutex mutex;
    std::unordered_map<qint64, quint32> places;
    Segmented<qint64, 12, 4096> values;
};

} // namespace

namespace narrow {

qint32 wideWord(qint64 value)
{
    WideValues &wide = forTheRun<WideValues>();
    const std::lock_guard lock(wide.mutex);
    const auto [found, added] = wide.places.try_emplace(value, quint32(wide.places.size()));
    if (added) {
        if (found->second >= quint32(lowestHeld - absent - 1)) {
            wide.places.erase(found);
            throw std::length_error("too many distinct wide integers in the rows of one run");
        }
        wide.values.make(found->second) = value;
    }
    return qint32(qint64(absent) + 1 + found->second);
}

qint64 wideValue(qint32 word) noexcept
{
    return forTheRun<WideValues>().values.at(quint32(qint64(word) - absent - 1));
}

} // namespace narrow

namespace {

struct TextHash
{
    size_t operator()(const QString &text) const noexcept { return size_t(qHash(text)); }
};

const QString emptyText;

// The texts of the run by number; number 0 is the empty text.
class TextPool
{
public:
    TextPool() { m_texts.make(0) = &emptyText; }

    quint32 find(const QString &text)
    {
        const std::lock_guard lock(m_mutex);
        const auto [found, added] = m_numbers.try_emplace(text, quint32(m_numbers.size() + 1));
        if (added) {
            if (found->second >= m_texts.capacity) {
                m_numbers.erase(found);
                throw std::length_error("too many distinct shared texts in one run");
            }
            m_texts.make(found->second) = &found->first;
        }
        return found->second;
    }
    const QString &text(quint32 number) const noexcept { return *m_texts.at(number); }

private:
    std::mutex m_mutex;
    std::unordered_map<QString, quint32, TextHash> m_numbers;
    Segmented<const QString *, 14, 16384> m_texts;
};

// Each thread's last finds by the place of the text's characters: the readers of a list hand on
// the same copy of a text that repeats, so most rows find theirs here without the pool's lock.
// A find is checked against the text, as a place may be taken by another text once freed.
quint32 pooled(const QString &text)
{
    struct Found
    {
        const QChar *place;
        qsizetype size;
        quint32 number;
    };
    TextPool &pool = forTheRun<TextPool>();
    // Plain values: nothing to build or destroy per thread.
    thread_local Found recent[256] = {};
    Found &found = recent[(quintptr(text.constData()) >> 4) % std::size(recent)];
    if (found.number && found.place == text.constData() && found.size == text.size()) {
        const QString &copy = pool.text(found.number);
        if (copy.constData() == text.constData() || copy == text)
            return found.number;
    }
    const quint32 number = pool.find(text);
    found = {text.constData(), text.size(), number};
    return number;
}

} // namespace

SharedText::SharedText(const QString &text) : m_number(text.isEmpty() ? 0 : pooled(text)) { }

SharedText::SharedText(const char16_t *text)
{
    const QStringView chars(text);
    if (chars.isEmpty())
        return;
    // Each thread's last finds by the place of the characters, checked against them (the place
    // need not be a literal's).
    struct Found
    {
        const char16_t *place;
        quint32 number;
    };
    thread_local Found recent[16] = {};
    Found &found = recent[(quintptr(text) >> 1) % std::size(recent)];
    if (found.number && found.place == text && forTheRun<TextPool>().text(found.number) == chars) {
        m_number = found.number;
        return;
    }
    m_number = pooled(chars.toString());
    found = {text, m_number};
}

const QString &SharedText::text() const noexcept
{
    return forTheRun<TextPool>().text(m_number);
}

namespace {

// The blocks of kept texts, each taken once and never freed. A thread takes a run of a block for
// itself and fills it without a lock; each text is its length (one unit) and its characters.
struct Keeping
{
    static constexpr int blockBits = 16;
    static constexpr qsizetype blockChars = qsizetype(1) << blockBits;
    static constexpr qsizetype runChars = 4096;
    // Longer texts take a slot: they would leave much of a run unused.
    static constexpr qsizetype longestKept = 1024;

    std::mutex mutex;
    // The blocks made (the last is being handed out) and how far into the last.
    quint32 blocks = 0;
    qsizetype handedOut = blockChars;
    std::atomic<qsizetype> used{0};
    Segmented<char16_t, blockBits, int(KeptTexts::room / blockChars) + 1> chars;
};

// What a thread has left of its run: the place of its next unit, counted from the start of the
// kept space, and how many units are left.
struct Run
{
    quint32 next = 0;
    qsizetype left = 0;
};

// A text in a slot of its own; it goes with the last KeptText that holds it.
struct Slot
{
    QString text;
    std::atomic<quint32> holders{0};
};

struct Slots
{
    std::mutex mutex;
    std::vector<quint32> free;
    quint32 made = 0;
    std::atomic<qsizetype> held{0};
    Segmented<Slot, 12, 32768> slots;
};

thread_local KeptTexts::Scope *currentScope = nullptr;

quint32 slotFor(const QString &text)
{
    Slots &all = forTheRun<Slots>();
    quint32 number = 0;
    {
        const std::lock_guard lock(all.mutex);
        if (!all.free.empty()) {
            number = all.free.back();
            all.free.pop_back();
        } else {
            if (all.made >= all.slots.capacity)
                throw std::length_error("too many texts held in one run");
            number = all.made++;
            all.slots.make(number);
        }
    }
    Slot &slot = all.slots.at(number);
    slot.text = text;
    slot.holders.store(1, std::memory_order_relaxed);
    all.held.fetch_add(1, std::memory_order_relaxed);
    return number;
}

} // namespace

KeptText::KeptText(const QString &text)
{
    if (text.isEmpty())
        return;
    if (currentScope)
        m_word = KeptTexts::keep(text);
    if (!m_word)
        m_word = slotFlag | slotFor(text);
}

QStringView KeptText::view() const noexcept
{
    if (m_word == 0)
        return {};
    if (m_word & slotFlag)
        return forTheRun<Slots>().slots.at(m_word & ~slotFlag).text;
    const char16_t *at = &forTheRun<Keeping>().chars.at(m_word - 1);
    return QStringView(at + 1, qsizetype(at[0]));
}

QString KeptText::text() const
{
    if (m_word & slotFlag)
        return forTheRun<Slots>().slots.at(m_word & ~slotFlag).text;
    const QStringView chars = view();
    return chars.isEmpty() ? QString() : QString::fromRawData(reinterpret_cast<const QChar *>(chars.utf16()), chars.size());
}

void KeptText::retain() const noexcept
{
    if (m_word & slotFlag)
        forTheRun<Slots>().slots.at(m_word & ~slotFlag).holders.fetch_add(1, std::memory_order_relaxed);
}

void KeptText::release() noexcept
{
    if (!(m_word & slotFlag)) {
        m_word = 0;
        return;
    }
    Slots &all = forTheRun<Slots>();
    const quint32 number = m_word & ~slotFlag;
    m_word = 0;
    Slot &slot = all.slots.at(number);
    if (slot.holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    slot.text = QString();
    all.held.fetch_sub(1, std::memory_order_relaxed);
    const std::lock_guard lock(all.mutex);
    all.free.push_back(number);
}

KeptTexts::Scope::Scope(Known known) : m_outer(currentScope), m_known(std::move(known))
{
    currentScope = this;
}

KeptTexts::Scope::~Scope()
{
    currentScope = m_outer;
}

KeptText KeptTexts::forKey(qint64 key, const QString &text)
{
    if (currentScope && currentScope->m_known && !text.isEmpty()) {
        if (const KeptText *known = currentScope->m_known(key, text))
            return *known;
    }
    return KeptText(text);
}

quint32 KeptTexts::keep(QStringView text)
{
    const qsizetype units = text.size() + 1;
    if (text.size() > Keeping::longestKept)
        return 0;
    Keeping &kept = forTheRun<Keeping>();
    thread_local Run run;
    if (units > run.left) {
        const std::lock_guard lock(kept.mutex);
        const qsizetype used = kept.used.load(std::memory_order_relaxed);
        if (used + Keeping::runChars > room)
            return 0;
        if (kept.handedOut + Keeping::runChars > Keeping::blockChars) {
            kept.chars.make(kept.blocks << Keeping::blockBits);
            ++kept.blocks;
            kept.handedOut = 0;
        }
        run.next = ((kept.blocks - 1) << Keeping::blockBits) + quint32(kept.handedOut);
        run.left = Keeping::runChars;
        kept.handedOut += Keeping::runChars;
        kept.used.store(used + Keeping::runChars, std::memory_order_relaxed);
    }
    char16_t *const at = &kept.chars.at(run.next);
    at[0] = char16_t(text.size());
    std::copy_n(text.utf16(), text.size(), at + 1);
    // Word 0 is the empty text.
    const quint32 word = run.next + 1;
    run.next += quint32(units);
    run.left -= units;
    return word;
}

qsizetype KeptTexts::used()
{
    return forTheRun<Keeping>().used.load(std::memory_order_relaxed);
}

qsizetype KeptTexts::slotsHeld()
{
    return forTheRun<Slots>().held.load(std::memory_order_relaxed);
}

} // namespace records
