/*
 * Finds the keys of one nested object in raw JSON text by walking its bytes with a small cursor.
 * memberOrder descends one path level per turn of its outer loop: it passes over the members of
 * the current object, remembers where the wanted value starts, then puts the cursor back there and
 * starts again. Reader holds just a position and an end pointer, so its calls must follow the
 * order of the JSON grammar, and the caller's bytes must outlive it.
 */
#include "services/backup/snapshot_key_order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cstring>

namespace snapshot_key_order {

namespace {

class Reader
{
public:
    explicit Reader(QByteArrayView json) : m_at(json.data()), m_end(json.data() + json.size())
    {
        // A UTF-8 byte order mark would stand before the first brace and make the first take('{')
        // fail.
        if (json.startsWith("\xEF\xBB\xBF"))
            m_at += 3;
    }

    const char *position() const { return m_at; }
    void moveTo(const char *position) { m_at = position; }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // Past the character when it is next (after white space).
    bool take(char c)
    {
        skipSpace();
        if (m_at >= m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool next(char c)
    {
        skipSpace();
        return m_at < m_end && *m_at == c;
    }

    // From the opening quote to past the closing one. A quote closes the string when the
    // backslashes before it are even in number.
    bool skipString()
    {
        // The reader must already stand on the opening quote, as that byte is passed unchecked.
        // start stops the backward count of backslashes at the string's own first character.
        const char *start = ++m_at;
        for (;;) {
            const void *quote = std::memchr(m_at, '"', size_t(m_end - m_at));
            if (!quote)
                return false;
            const char *at = static_cast<const char *>(quote);
            const char *back = at;
            while (back > start && back[-1] == '\\')
                --back;
            m_at = at + 1;
            // After one backslash the quote is part of the text and the search goes on; after two,
            // they are an escaped backslash and the quote closes the string.
            if ((at - back) % 2 == 0)
                return true;
        }
    }

    // The key under the reader, decoded as a parsed document would decode it.
    std::optional<QString> readKey()
    {
        if (!next('"'))
            return std::nullopt;
        const char *start = m_at;
        if (!skipString())
            return std::nullopt;
        const QByteArrayView quoted(start, m_at - start);
        const QByteArrayView raw = quoted.sliced(1, quoted.size() - 2);
        if (!raw.contains('\\'))
            return QString::fromUtf8(raw);
        // Qt's parser takes an array or object at the top, so the quoted key is wrapped in
        // brackets to have its escapes decoded.
        const QJsonDocument document = QJsonDocument::fromJson('[' + quoted.toByteArray() + ']');
        if (!document.isArray() || !document.array().at(0).isString())
            return std::nullopt;
        return document.array().at(0).toString();
    }

    // Past one value of any kind; strings are passed whole, so brackets inside them do not count.
    bool skipValue()
    {
        skipSpace();
        if (m_at >= m_end)
            return false;
        if (*m_at == '"')
            return skipString();
        if (*m_at != '{' && *m_at != '[') {
            // A number or bare word is not validated. It may also run to the end of the text; the
            // missing brace is then caught by memberOrder.
            while (m_at < m_end && !std::strchr(",}] \t\r\n", *m_at))
                ++m_at;
            return true;
        }
        // Both bracket kinds share one counter: [1,{"a":2}] goes 1, 2, 1, 0 and ends there.
        qsizetype depth = 0;
        while (m_at < m_end) {
            const char c = *m_at;
            if (c == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                ++m_at;
                return true;
            }
            ++m_at;
        }
        return false;
    }

private:
    const char *m_at;
    const char *m_end;
};

} // namespace

std::optional<QStringList> memberOrder(QByteArrayView json, const QStringList &path)
{
    Reader reader(json);
    for (qsizetype level = 0;; ++level) {
        // An empty path makes the outermost object the wanted one.
        const bool wanted = level == path.size();
        if (!reader.take('{'))
            return std::nullopt;
        QStringList keys;
        QSet<QString> seen;
        const char *member = nullptr;
        if (!reader.take('}')) {
            do {
                const std::optional<QString> key = reader.readKey();
                if (!key || !reader.take(':'))
                    return std::nullopt;
                if (wanted) {
                    if (!seen.contains(*key)) {
                        seen.insert(*key);
                        keys << *key;
                    }
                } else if (*key == path.at(level)) {
                    reader.skipSpace();
                    member = reader.position();
                }
                if (!reader.skipValue())
                    return std::nullopt;
            } while (reader.take(','));
            if (!reader.take('}'))
                return std::nullopt;
        }
        // The closing brace has been seen by now, so a truncated object gives nothing instead of a
        // partial list.
        if (wanted)
            return keys;
        if (!member)
            return std::nullopt;
        reader.moveTo(member);
    }
}

} // namespace snapshot_key_order
