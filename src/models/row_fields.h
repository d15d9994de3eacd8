#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <functional>
#include <limits>
#include <optional>

// Narrow fields for the rows of the long lists (every invoice and receipt of the file is held for
// the whole run): an id in four bytes where it fits, a text that many rows share or that one row
// holds alone in four bytes. Each reads as the std::optional, integer or QString it stands for.
namespace records {

// Integers in one 32-bit word. Most values are held as they are; the few that do not fit (very
// large or very negative ids) are kept once in a table of the run and the word holds their place
// there. Equal values give equal words, so two compare by their words.
namespace narrow {

// The word of "no value".
constexpr qint32 absent = std::numeric_limits<qint32>::min();
// Words from just above `absent` up to below `lowestHeld` are places in the table of wide values.
constexpr qint32 lowestHeld = absent + (1 << 24);

qint32 wideWord(qint64 value);
qint64 wideValue(qint32 word) noexcept;

inline qint32 word(qint64 value)
{
    return value >= lowestHeld && value <= std::numeric_limits<qint32>::max() ? qint32(value) : wideWord(value);
}

inline qint64 value(qint32 word) noexcept
{
    return word >= lowestHeld ? qint64(word) : wideValue(word);
}

} // namespace narrow

// An id that may be absent, in four bytes. Absent reads as the smallest integer through
// operator*, as no row of the program takes it as an id.
class PackedId
{
public:
    constexpr PackedId() noexcept = default;
    constexpr PackedId(std::nullopt_t) noexcept { }
    PackedId(qint64 value) : m_word(narrow::word(value)) { }
    PackedId(const std::optional<qint64> &value) : m_word(value ? narrow::word(*value) : narrow::absent) { }

    operator std::optional<qint64>() const noexcept
    {
        return has_value() ? std::optional<qint64>(narrow::value(m_word)) : std::nullopt;
    }
    constexpr bool has_value() const noexcept { return m_word != narrow::absent; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    qint64 operator*() const noexcept
    {
        return has_value() ? narrow::value(m_word) : std::numeric_limits<qint64>::min();
    }
    qint64 value() const { return std::optional<qint64>(*this).value(); }
    qint64 value_or(qint64 fallback) const noexcept { return has_value() ? narrow::value(m_word) : fallback; }
    constexpr void reset() noexcept { m_word = narrow::absent; }

    friend constexpr bool operator==(PackedId, PackedId) noexcept = default;
    friend bool operator==(PackedId a, const std::optional<qint64> &b) noexcept
    {
        return b ? a == *b : !a.has_value();
    }
    friend bool operator==(PackedId a, qint64 b) noexcept { return a.has_value() && narrow::value(a.m_word) == b; }

private:
    qint32 m_word = narrow::absent;
};

// An integer that is always there (a foreign id the row must have), in four bytes; reads as qint64.
class PackedInteger
{
public:
    constexpr PackedInteger() noexcept = default;
    PackedInteger(qint64 value) : m_word(narrow::word(value)) { }

    // Compares as the integer it reads as.
    operator qint64() const noexcept { return narrow::value(m_word); }

private:
    qint32 m_word = 0;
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
// for the program's run in a pool that every thread shares; each row holds its number in the pool.
// Equal texts have one number, so two compare by it. The empty text is number 0.
class SharedText
{
public:
    SharedText() noexcept = default;
    SharedText(const QString &text);
    // From a literal (the defaults of the rows' fields), found again without a copy of its own.
    SharedText(const char16_t *text);

    const QString &text() const noexcept;
    operator const QString &() const noexcept { return text(); }

    bool isEmpty() const noexcept { return m_number == 0; }
    qsizetype size() const noexcept { return text().size(); }
    QString trimmed() const { return text().trimmed(); }
    QString toUpper() const { return text().toUpper(); }
    QString toLower() const { return text().toLower(); }
    bool contains(const QString &part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text().contains(part, cs);
    }
    int compare(const QString &other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return text().compare(other, cs);
    }

    friend bool operator==(SharedText a, SharedText b) noexcept { return a.m_number == b.m_number; }
    friend bool operator==(SharedText a, const QString &b) noexcept { return a.text() == b; }
    friend bool operator==(SharedText a, QLatin1StringView b) noexcept { return a.text() == b; }

private:
    quint32 m_number = 0;
};

// A text that one row of a long list holds alone (an invoice's number, a receipt's reference), in
// four bytes. Texts read for the long lists (while a KeptTexts::Scope stands on the thread) are
// kept side by side in large blocks for the program's run, their length before their characters,
// and the word is their place there; any other text, or one past the room kept for the run, is held
// in a slot of its own that goes with the last row that holds it. Reads as the QString it stands
// for (one that reads the kept characters where they are: no block of its own).
class KeptText
{
public:
    KeptText() noexcept = default;
    KeptText(const QString &text);
    KeptText(const char16_t *text) : KeptText(QString::fromUtf16(text)) { }
    KeptText(const KeptText &other) noexcept : m_word(other.m_word) { retain(); }
    KeptText(KeptText &&other) noexcept : m_word(other.m_word) { other.m_word = 0; }
    KeptText &operator=(const KeptText &other) noexcept
    {
        if (m_word != other.m_word) {
            release();
            m_word = other.m_word;
            retain();
        }
        return *this;
    }
    KeptText &operator=(KeptText &&other) noexcept
    {
        if (this != &other) {
            release();
            m_word = other.m_word;
            other.m_word = 0;
        }
        return *this;
    }
    ~KeptText() { release(); }
    void clear() noexcept { release(); }

    // The characters, valid while this text stands.
    QStringView view() const noexcept;
    QString text() const;
    operator QString() const { return text(); }
    operator QVariant() const { return text(); }

    bool isEmpty() const noexcept { return m_word == 0; }
    qsizetype size() const noexcept { return view().size(); }
    QString trimmed() const { return view().trimmed().toString(); }
    QString toUpper() const { return text().toUpper(); }
    QString toLower() const { return text().toLower(); }
    bool contains(QStringView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return view().contains(part, cs);
    }
    bool startsWith(QStringView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return view().startsWith(part, cs);
    }
    int compare(QStringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return view().compare(other, cs);
    }
    // Whether its characters are kept for the run (not in a slot of their own).
    bool isKept() const noexcept { return m_word != 0 && !(m_word & slotFlag); }

    friend bool operator==(const KeptText &a, const KeptText &b) noexcept
    {
        return a.m_word == b.m_word || a.view() == b.view();
    }
    friend bool operator==(const KeptText &a, const QString &b) noexcept { return a.view() == QStringView(b); }
    friend bool operator==(const KeptText &a, QLatin1StringView b) noexcept { return a.view() == b; }
    friend bool operator==(const KeptText &a, const char16_t *b) noexcept { return a.view() == QStringView(b); }
    friend std::strong_ordering operator<=>(const KeptText &a, const KeptText &b) noexcept
    {
        return a.view().compare(b.view()) <=> 0;
    }

private:
    friend class KeptTexts;
    static constexpr quint32 slotFlag = 0x80000000u;
    void retain() const noexcept;
    void release() noexcept;
    quint32 m_word = 0;
};

// Where texts of the long lists are kept for the run. What is kept is never given back, so the
// room is bounded: past it a text takes a slot of its own.
class KeptTexts
{
public:
    // The characters kept for the run at most (16 MiB).
    static constexpr qsizetype room = 8 * 1024 * 1024;

    // While one stands on a thread, texts made into a KeptText there are kept for the run. `known`,
    // where given, may hand a text already held for the same key and characters (a receipt's
    // invoice number held by its invoice), which is then taken instead of a kept copy.
    class Scope
    {
    public:
        using Known = std::function<const KeptText *(qint64 key, QStringView text)>;
        explicit Scope(Known known = {});
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        friend class KeptTexts;
        Scope *m_outer;
        Known m_known;
    };

    // The text for the key: the scope's known one where it has it, else a text as KeptText makes it.
    static KeptText forKey(qint64 key, const QString &text);
    // The characters kept so far.
    static qsizetype used();
    // The slots held now by texts not kept.
    static qsizetype slotsHeld();

private:
    friend class KeptText;
    static quint32 keep(QStringView text);
};

} // namespace records
