#include "models/row_fields.h"

#include <QHash>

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

} // namespace records
