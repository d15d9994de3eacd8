#pragma once

#include <QDateTime>
#include <QString>

#include <limits>
#include <optional>

// Fields of one word for the rows of the long lists (every invoice and receipt of the file is held
// for the whole run): each reads as the std::optional or QString it stands for.
namespace records {

// An id that may be absent. Absent is kept as the smallest integer, which no row of the program
// takes as an id.
class PackedId
{
public:
    constexpr PackedId() noexcept = default;
    constexpr PackedId(std::nullopt_t) noexcept { }
    constexpr PackedId(qint64 value) noexcept : m_value(value) { }
    constexpr PackedId(const std::optional<qint64> &value) noexcept : m_value(value ? *value : absent) { }

    constexpr operator std::optional<qint64>() const noexcept
    {
        return has_value() ? std::optional<qint64>(m_value) : std::nullopt;
    }
    constexpr bool has_value() const noexcept { return m_value != absent; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    constexpr qint64 operator*() const noexcept { return m_value; }
    qint64 value() const { return std::optional<qint64>(*this).value(); }
    constexpr qint64 value_or(qint64 fallback) const noexcept { return has_value() ? m_value : fallback; }
    constexpr void reset() noexcept { m_value = absent; }

    friend constexpr bool operator==(PackedId, PackedId) noexcept = default;
    friend constexpr bool operator==(PackedId a, const std::optional<qint64> &b) noexcept { return a == PackedId(b); }
    friend constexpr bool operator==(PackedId a, qint64 b) noexcept { return a.has_value() && a.m_value == b; }

private:
    static constexpr qint64 absent = std::numeric_limits<qint64>::min();
    qint64 m_value = absent;
};

// A date-time that may be absent: a null QDateTime stands for none.
class PackedDate
{
public:
    PackedDate() noexcept = default;
    PackedDate(std::nullopt_t) noexcept { }
    PackedDate(const QDateTime &value) : m_value(value) { }
    PackedDate(const std::optional<QDateTime> &value) : m_value(value ? *value : QDateTime()) { }

    operator std::optional<QDateTime>() const
    {
        return has_value() ? std::optional<QDateTime>(m_value) : std::nullopt;
    }
    bool has_value() const noexcept { return !m_value.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }
    const QDateTime &operator*() const noexcept { return m_value; }
    const QDateTime *operator->() const noexcept { return &m_value; }
    const QDateTime &value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_value;
    }
    QDateTime value_or(const QDateTime &fallback) const { return has_value() ? m_value : fallback; }
    void reset() noexcept { m_value = QDateTime(); }

    friend bool operator==(const PackedDate &a, const PackedDate &b)
    {
        return a.has_value() == b.has_value() && (!a.has_value() || a.m_value == b.m_value);
    }
    friend bool operator==(const PackedDate &a, const std::optional<QDateTime> &b) { return a == PackedDate(b); }
    friend bool operator==(const PackedDate &a, const QDateTime &b) { return a.has_value() && a.m_value == b; }

private:
    QDateTime m_value;
};

// A text that many rows hold alike (a method, a currency, a customer's name, a reason), kept once
// for the program's run in a pool that every thread shares; each row refers to it with one word.
// Equal texts are the same copy, so two compare by their place. An empty text is the one empty
// copy.
class SharedText
{
public:
    SharedText() noexcept = default;
    SharedText(const QString &text);
    SharedText(const char16_t *text) : SharedText(QString::fromUtf16(text)) { }

    const QString &text() const noexcept { return *m_text; }
    operator const QString &() const noexcept { return *m_text; }

    bool isEmpty() const noexcept { return m_text->isEmpty(); }
    qsizetype size() const noexcept { return m_text->size(); }
    QString trimmed() const { return m_text->trimmed(); }
    QString toUpper() const { return m_text->toUpper(); }
    QString toLower() const { return m_text->toLower(); }
    bool contains(const QString &part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return m_text->contains(part, cs);
    }
    int compare(const QString &other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return m_text->compare(other, cs);
    }

    friend bool operator==(const SharedText &a, const SharedText &b) noexcept { return a.m_text == b.m_text; }
    friend bool operator==(const SharedText &a, const QString &b) noexcept { return *a.m_text == b; }
    friend bool operator==(const SharedText &a, QLatin1StringView b) noexcept { return *a.m_text == b; }

private:
    static const QString empty;
    const QString *m_text = &empty;
};

// Texts that rows of the long lists hold alone (an invoice's number, a receipt's reference), kept
// side by side in large blocks for the program's run: the QString of one reads its characters
// there (QString::fromRawData) and needs no block of its own, which takes more than twice the
// characters' room. What is kept is never given back, so the room is bounded: past it a text
// stays as it was given.
class KeptTexts
{
public:
    // The characters kept for the run at most (16 MiB).
    static constexpr qsizetype room = 8 * 1024 * 1024;

    // Keeps texts while it stands, one thread at a time.
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

        // The text now reads its characters where they are kept; an empty text, one with no
        // block of its own, or any once the room is used up, stays as it is.
        void keep(QString &text);
    };

    static QString keep(const QString &text);
    // The characters kept so far.
    static qsizetype used();
};

} // namespace records
