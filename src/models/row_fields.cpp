#include "models/row_fields.h"

#include <QHash>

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
// A hit is checked against the text, as a place may be reused by another text.
const QString *pooled(const QString &text)
{
    thread_local QHash<const QChar *, const QString *> recent;
    const auto found = recent.constFind(text.constData());
    if (found != recent.constEnd()) {
        const QString *copy = *found;
        if (copy->constData() == text.constData() && copy->size() == text.size())
            return copy;
        if (*copy == text)
            return copy;
    }
    const QString *copy = pool().find(text);
    if (recent.size() >= 4096)
        recent.clear();
    recent.insert(text.constData(), copy);
    return copy;
}

} // namespace

const QString SharedText::empty;

SharedText::SharedText(const QString &text) : m_text(text.isEmpty() ? &empty : pooled(text)) { }

} // namespace records
