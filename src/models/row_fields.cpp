#include "models/row_fields.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <unordered_set>

namespace records {

namespace {

struct TextHash
{
    size_t operator()(const QString &text) const noexcept { return size_t(qHash(text)); }
};

// The texts of the run. A set's nodes stay where they are made, so a row may point at one; the
// pool is never freed (rows of static lists may outlive any order of destruction).
class TextPool
{
public:
    const QString *find(const QString &text)
    {
        const std::lock_guard lock(m_mutex);
        return &*m_texts.insert(text).first;
    }

private:
    std::mutex m_mutex;
    std::unordered_set<QString, TextHash> m_texts;
};

TextPool &pool()
{
    static TextPool *const texts = new TextPool;
    return *texts;
}

// Each thread's last finds by the place of the text's characters: the readers of a list hand on
// the same copy of a text that repeats, so most rows find theirs here without the pool's lock.
// A find is checked against the text, as a place may be taken by another text once freed.
const QString *pooled(const QString &text)
{
    struct Found
    {
        const QChar *place;
        qsizetype size;
        const QString *copy;
    };
    // Plain values: nothing to build or destroy per thread.
    thread_local Found recent[256] = {};
    Found &found = recent[(quintptr(text.constData()) >> 4) % std::size(recent)];
    if (found.copy && found.place == text.constData() && found.size == text.size()
        && (found.copy->constData() == text.constData() || *found.copy == text))
        return found.copy;
    const QString *copy = pool().find(text);
    found = {text.constData(), text.size(), copy};
    return copy;
}

} // namespace

const QString SharedText::empty;

SharedText::SharedText(const QString &text) : m_text(text.isEmpty() ? &empty : pooled(text)) { }

namespace {

// The blocks of kept texts: each taken once, used front to back, never freed.
struct Keeping
{
    static constexpr qsizetype blockChars = 128 * 1024;
    std::mutex mutex;
    char16_t *next = nullptr;
    qsizetype left = 0;
    std::atomic<qsizetype> used{0};
};

Keeping &keeping()
{
    static Keeping *const kept = new Keeping;
    return *kept;
}

} // namespace

KeptTexts::Batch::Batch()
{
    keeping().mutex.lock();
}

KeptTexts::Batch::~Batch()
{
    keeping().mutex.unlock();
}

void KeptTexts::Batch::keep(QString &text)
{
    Keeping &kept = keeping();
    const qsizetype size = text.size();
    const qsizetype used = kept.used.load(std::memory_order_relaxed);
    if (size == 0 || !text.data_ptr().d_ptr() || used + size > room)
        return;
    if (size > kept.left) {
        const qsizetype chars = std::max(size, Keeping::blockChars);
        kept.next = static_cast<char16_t *>(std::malloc(size_t(chars) * sizeof(char16_t)));
        kept.left = kept.next ? chars : 0;
        if (!kept.next)
            return;
    }
    char16_t *const at = kept.next;
    std::copy_n(reinterpret_cast<const char16_t *>(text.constData()), size, at);
    kept.next += size;
    kept.left -= size;
    kept.used.store(used + size, std::memory_order_relaxed);
    text = QString::fromRawData(reinterpret_cast<const QChar *>(at), size);
}

QString KeptTexts::keep(const QString &text)
{
    QString kept = text;
    Batch().keep(kept);
    return kept;
}

qsizetype KeptTexts::used()
{
    return keeping().used.load(std::memory_order_relaxed);
}

} // namespace records
