/*
 * Holds a JSON tree in memory and moves it between text, QVariant and code that builds it by hand.
 * Parsing runs a recursive reader over the text, which collects the members of each object and
 * hands them over in one go, so that repeated keys are settled before the object is used. Writing
 * walks the same tree back to text, either compact or indented. Small objects are searched by
 * scanning their members and larger ones through a hash of positions, so whatever changes the
 * member list has to keep that hash in step.
 */
#include "core/json_text.h"

#include "core/errors.h"
#include "core/number_text.h"

#include <QVariantMap>

#include <cmath>

namespace core {

JsonValue::JsonValue(bool value) : m_type(Type::Bool), m_bool(value) { }
JsonValue::JsonValue(int value) : m_type(Type::Integer), m_integer(value) { }
JsonValue::JsonValue(qint64 value) : m_type(Type::Integer), m_integer(value) { }
JsonValue::JsonValue(double value) : m_type(Type::Real), m_real(value) { }
JsonValue::JsonValue(const QString &value) : m_type(Type::String), m_string(value) { }
JsonValue::JsonValue(const char *value) : m_type(Type::String), m_string(QString::fromUtf8(value)) { }

// Takes the vector by value and moves it in, so a caller that passes a temporary pays for no copy
// of the items.
JsonValue JsonValue::array(std::vector<JsonValue> items)
{
    JsonValue v;
    v.m_type = Type::Array;
    v.m_items = std::move(items);
    return v;
}

// Keeps the members as given, without merging repeated keys: a lookup then answers with the first
// one, while writing puts out both. Keys that may repeat go through readObject() or insert()
// instead.
JsonValue JsonValue::object(std::vector<Member> members)
{
    JsonValue v;
    v.m_type = Type::Object;
    v.m_members = std::move(members);
    if (v.m_members.size() > kIndexThreshold)
        v.indexMembers();
    return v;
}

// Rebuilds the whole key index from m_members. Needed after positions have shifted, since the
// index stores positions and not pointers.
void JsonValue::indexMembers()
{
    m_index.clear();
    m_index.reserve(static_cast<qsizetype>(m_members.size()));
    // On a repeated key the first position answers, as a scan from the front would.
    for (size_t i = m_members.size(); i-- > 0;)
        m_index.insert(m_members[i].first, static_cast<qsizetype>(i));
}

// Returns the position of the key in m_members, or -1. An empty index means the object is small
// enough to scan, so a filled index must cover every member: a key missing from it is reported as
// absent without a scan.
qsizetype JsonValue::find(const QString &key) const
{
    if (!m_index.isEmpty())
        return m_index.value(key, -1);
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].first == key)
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// Converts recursively. Integer types end up as a 64-bit Integer and float as Real; a type without
// a case of its own is stored as the text that QVariant gives for it.
JsonValue JsonValue::fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return JsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return JsonValue(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return JsonValue(value.toDouble());
    case QMetaType::QVariantMap: {
        JsonValue object = JsonValue::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), fromVariant(it.value()));
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        JsonValue list = JsonValue::array();
        // toList() also turns a QStringList into a list of variants, so both list types share this
        // loop.
        for (const QVariant &item : value.toList())
            list.append(fromVariant(item));
        return list;
    }
    default:
        return JsonValue(value.toString());
    }
}

qint64 integerFromReal(double value)
{
    // 2^63 is exact as a double; every double below it (and at or above -2^63) fits.
    constexpr double limit = 9223372036854775808.0;
    // The check has to come before the cast, because converting an out-of-range double to an
    // integer is undefined in C++. The limits are uneven: -2^63 itself is accepted and 2^63 is
    // refused. Inside the range the cast drops the fraction, so 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(value) || value >= limit || value < -limit)
        throw FormatError(QStringLiteral("Number %1 is outside the integer range.").arg(shortestNumberText(value)));
    return static_cast<qint64>(value);
}

qint64 JsonValue::toInteger() const
{
    if (m_type == Type::Real)
        return integerFromReal(m_real);
    return m_integer;
}

// Integers beyond 2^53 in size may be rounded here, since a double cannot hold them all exactly.
double JsonValue::toReal() const
{
    if (m_type == Type::Integer)
        return static_cast<double>(m_integer);
    return m_real;
}

JsonValue JsonValue::value(const QString &key) const
{
    const qsizetype at = find(key);
    return at < 0 ? JsonValue() : m_members[static_cast<size_t>(at)].second;
}

// The returned reference points into m_members, so it is good only until this object is changed or
// destroyed. A missing key yields the one static null, which lets calls be chained without a check
// at each step.
const JsonValue &JsonValue::member(const QString &key) const
{
    static const JsonValue null;
    const qsizetype at = find(key);
    return at < 0 ? null : m_members[static_cast<size_t>(at)].second;
}

// Settles repeated keys in one pass and then closes the gaps. For the members a=1, b=2, a=3, the
// third one hands its value to position 0 and is marked as dropped, which leaves a=3, b=2.
JsonValue JsonValue::readObject(std::vector<Member> &&members)
{
    JsonValue v;
    v.m_type = Type::Object;
    v.m_members = std::move(members);
    const size_t count = v.m_members.size();
    bool repeated = false;
    std::vector<bool> dropped;
    // Moves the later value into the first member of that key. The flag vector is allocated at the
    // first repeat, so an object with distinct keys does not pay for it.
    const auto drop = [&](size_t at, size_t first) {
        v.m_members[first].second = std::move(v.m_members[at].second);
        if (!repeated)
            dropped.assign(count, false);
        repeated = true;
        dropped[at] = true;
    };
    if (count > kIndexThreshold) {
        v.m_index.reserve(static_cast<qsizetype>(count));
        for (size_t i = 0; i < count; ++i) {
            const qsizetype before = v.m_index.size();
            // operator[] adds the key when it is absent, so a grown index means a new key whose
            // slot still needs its position. An unchanged size means a repeat, and the slot
            // already holds the position of the first occurrence.
            qsizetype &slot = v.m_index[v.m_members[i].first];
            if (v.m_index.size() != before)
                slot = static_cast<qsizetype>(i);
            else
                drop(i, static_cast<size_t>(slot));
        }
    } else {
        for (size_t i = 1; i < count; ++i) {
            for (size_t j = 0; j < i; ++j) {
                // "repeated" must be tested first: until a repeat is found, the flag vector is
                // empty and must not be indexed.
                if (!(repeated && dropped[j]) && v.m_members[j].first == v.m_members[i].first) {
                    drop(i, j);
                    break;
                }
            }
        }
    }
    if (repeated) {
        std::vector<Member> kept;
        kept.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            if (!dropped[i])
                kept.push_back(std::move(v.m_members[i]));
        }
        v.m_members = std::move(kept);
        // Removing members shifts the later positions, so the index built above no longer fits. It
        // is rebuilt only if the object is still large: 17 members with one repeat shrink to 16
        // and go back to plain scanning.
        v.m_index.clear();
        if (v.m_members.size() > kIndexThreshold)
            v.indexMembers();
    }
    return v;
}

bool JsonValue::contains(const QString &key) const
{
    return find(key) >= 0;
}

// The copy is finished before the member list changes, so the value may itself be a member of this
// object.
JsonValue &JsonValue::insert(const QString &key, const JsonValue &value)
{
    return insert(key, JsonValue(value));
}

// Turns this value into an object whatever it was before, so a default-constructed null can be
// filled directly. Returns this object, so calls can be chained.
JsonValue &JsonValue::insert(const QString &key, JsonValue &&value)
{
    m_type = Type::Object;
    const qsizetype at = find(key);
    if (at >= 0) {
        m_members[static_cast<size_t>(at)].second = std::move(value);
        return *this;
    }
    m_members.emplace_back(key, std::move(value));
    // An existing index gets just the new position. With a threshold of 16, the 17th member is the
    // one that triggers the first full build, and later members are added one at a time.
    if (!m_index.isEmpty())
        m_index.insert(key, static_cast<qsizetype>(m_members.size() - 1));
    else if (m_members.size() > kIndexThreshold)
        indexMembers();
    return *this;
}

// Copies first, so a list can append one of its own items, or itself, even if the vector
// reallocates.
JsonValue &JsonValue::append(const JsonValue &value)
{
    return append(JsonValue(value));
}

JsonValue &JsonValue::append(JsonValue &&value)
{
    m_type = Type::Array;
    m_items.push_back(std::move(value));
    return *this;
}

// Converts recursively. QVariantMap sorts by key, so the member order is lost, and a round trip
// through fromVariant() can produce different text.
QVariant JsonValue::toVariant() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Bool:
        return m_bool;
    case Type::Integer:
        return m_integer;
    case Type::Real:
        return m_real;
    case Type::String:
        return m_string;
    case Type::Array: {
        QVariantList list;
        for (const auto &item : m_items)
            list.append(item.toVariant());
        return list;
    }
    case Type::Object: {
        QVariantMap map;
        for (const auto &member : m_members)
            map.insert(member.first, member.second.toVariant());
        return map;
    }
    }
    return {};
}

QString jsonQuote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Appends this value to out. depth is the level of the value itself: children are placed at depth
// + 1 and the closing bracket returns to depth. An indent of 0 turns off both the line breaks and
// the blank after the colon.
void JsonValue::write(QString &out, int indent, int depth) const
{
    const auto newline = [&](int level) {
        if (indent <= 0)
            return;
        out += QLatin1Char('\n');
        out += QString(level * indent, QLatin1Char(' '));
    };
    switch (m_type) {
    case Type::Null:
        out += QLatin1String("null");
        break;
    case Type::Bool:
        out += m_bool ? QLatin1String("true") : QLatin1String("false");
        break;
    case Type::Integer:
        out += QString::number(m_integer);
        break;
    case Type::Real:
        // JSON has no notation for NaN or infinity, so they are written as null and read back as
        // Null, not as Real.
        if (std::isfinite(m_real))
            out += shortestNumberText(m_real);
        else
            out += QLatin1String("null");
        break;
    case Type::String:
        out += jsonQuote(m_string);
        break;
    case Type::Array:
        out += QLatin1Char('[');
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            newline(depth + 1);
            m_items[i].write(out, indent, depth + 1);
        }
        // An empty array gets no line break and stays "[]" in indented text too; objects are
        // treated the same way below.
        if (!m_items.empty())
            newline(depth);
        out += QLatin1Char(']');
        break;
    case Type::Object:
        out += QLatin1Char('{');
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (i > 0)
                out += QLatin1Char(',');
            newline(depth + 1);
            out += jsonQuote(m_members[i].first);
            out += indent > 0 ? QLatin1String(": ") : QLatin1String(":");
            m_members[i].second.write(out, indent, depth + 1);
        }
        if (!m_members.empty())
            newline(depth);
        out += QLatin1Char('}');
        break;
    }
}

QString JsonValue::toCompactText() const
{
    QString out;
    write(out, 0, 0);
    return out;
}

QString JsonValue::toIndentedText() const
{
    QString out;
    write(out, 2, 0);
    return out;
}

// Strict comparison: Integer 1 differs from Real 1.0, and two objects with the same members in a
// different order are unequal. The index is left out because it follows from the members.
bool JsonValue::operator==(const JsonValue &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Null:
        return true;
    case Type::Bool:
        return m_bool == other.m_bool;
    case Type::Integer:
        return m_integer == other.m_integer;
    case Type::Real:
        return m_real == other.m_real;
    case Type::String:
        return m_string == other.m_string;
    case Type::Array:
        return m_items == other.m_items;
    case Type::Object:
        return m_members == other.m_members;
    }
    return false;
}

// Reads text in one pass; an object's key index is built once, when the object closes.
class JsonReader
{
public:
    explicit JsonReader(const QString &text) : m_text(text) { }

    // Accepts exactly one value with blanks around it. For "1 2" the reader stops at the 2 and
    // reports character 3.
    JsonValue parseDocument()
    {
        skipBlanks();
        JsonValue value = parseValue(0);
        skipBlanks();
        if (m_pos != m_text.size())
            fail("Unexpected character");
        return value;
    }

private:
    // Reports how far the reader has got, counted from 1 in UTF-16 units. Where a character is
    // consumed before it is judged, as in parseString(), the position lies just after it.
    [[noreturn]] void fail(const char *what)
    {
        throw FormatError(QStringLiteral("%1 (at character %2)").arg(QLatin1String(what)).arg(m_pos + 1));
    }

    // Skips the four blanks that JSON allows. QChar::isSpace() would accept other Unicode spaces
    // as well.
    void skipBlanks()
    {
        while (m_pos < m_text.size()) {
            const ushort c = m_text.at(m_pos).unicode();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    // Advances only on a match. It does not look at what follows the word: in "truex" the value is
    // read and the caller then rejects the "x".
    bool consume(QLatin1String word)
    {
        if (QStringView(m_text).mid(m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    JsonValue parseValue(int depth)
    {
        // The outermost value has depth 0, so depth 256 is still read and 257 is refused. The
        // bound keeps deeply nested input from exhausting the stack through recursion.
        if (depth > 256)
            fail("Nesting too deep");
        if (m_pos >= m_text.size())
            fail("Unexpected end of input");
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('{'))
            return parseObject(depth);
        if (c == QLatin1Char('['))
            return parseArray(depth);
        if (c == QLatin1Char('"'))
            return JsonValue(parseString());
        if (consume(QLatin1String("true")))
            return JsonValue(true);
        if (consume(QLatin1String("false")))
            return JsonValue(false);
        if (consume(QLatin1String("null")))
            return {};
        // isDigit() also accepts digits of other scripts; parseNumber() refuses those with "Bad
        // number".
        if (c == QLatin1Char('-') || c.isDigit())
            return parseNumber();
        fail("Unexpected character");
    }

    JsonValue parseObject(int depth)
    {
        ++m_pos;
        skipBlanks();
        // The empty object is handled before the loop because the loop demands a key on each turn.
        // That is also what refuses a trailing comma, as in {"a":1,}.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('}')) {
            ++m_pos;
            return JsonValue::object();
        }
        std::vector<JsonValue::Member> members;
        while (true) {
            skipBlanks();
            if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('"'))
                fail("Expected a key");
            QString key = parseString();
            skipBlanks();
            if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char(':'))
                fail("Expected ':'");
            ++m_pos;
            skipBlanks();
            JsonValue value = parseValue(depth + 1);
            members.emplace_back(std::move(key), std::move(value));
            skipBlanks();
            if (m_pos >= m_text.size())
                fail("Unexpected end of input");
            if (m_text.at(m_pos) == QLatin1Char(',')) {
                ++m_pos;
                continue;
            }
            if (m_text.at(m_pos) == QLatin1Char('}')) {
                ++m_pos;
                return JsonValue::readObject(std::move(members));
            }
            fail("Expected ',' or '}'");
        }
    }

    JsonValue parseArray(int depth)
    {
        ++m_pos;
        JsonValue list = JsonValue::array();
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(']')) {
            ++m_pos;
            return list;
        }
        // After a comma a value must follow, so "[1,]" fails in parseValue(), which finds the
        // bracket where a value should start.
        while (true) {
            skipBlanks();
            list.append(parseValue(depth + 1));
            skipBlanks();
            if (m_pos >= m_text.size())
                fail("Unexpected end of input");
            if (m_text.at(m_pos) == QLatin1Char(',')) {
                ++m_pos;
                continue;
            }
            if (m_text.at(m_pos) == QLatin1Char(']')) {
                ++m_pos;
                return list;
            }
            fail("Expected ',' or ']'");
        }
    }

    // Expects m_pos on the opening quote and leaves it just past the closing one.
    QString parseString()
    {
        ++m_pos; // opening quote
        QString out;
        const QChar *data = m_text.constData();
        const qsizetype size = m_text.size();
        while (true) {
            // The plain run up to the next quote, escape or control character, copied at once.
            const qsizetype runStart = m_pos;
            while (m_pos < size) {
                const char16_t u = data[m_pos].unicode();
                if (u == u'"' || u == u'\\' || u < 0x20)
                    break;
                ++m_pos;
            }
            if (m_pos > runStart) {
                // A string without escapes is returned as one slice. For "abc" at the start of the
                // text, the run goes from 1 to 4, m_pos moves to 5 and the length is 5 - 1 - 1 =
                // 3. The test that out is empty matters: after an escape, earlier text is waiting
                // there and the run has to be appended to it.
                if (out.isEmpty() && m_pos < size && data[m_pos] == QLatin1Char('"')) {
                    ++m_pos;
                    return m_text.mid(runStart, m_pos - 1 - runStart);
                }
                out += QStringView(data + runStart, m_pos - runStart);
            }
            if (m_pos >= size)
                fail("Unterminated string");
            // The run stopped at a quote, a backslash or a control character. Once the quote and
            // the control character are dealt with below, c can only be a backslash.
            const QChar c = data[m_pos++];
            if (c == QLatin1Char('"'))
                return out;
            if (c.unicode() < 0x20)
                fail("Control character in string");
            if (m_pos >= m_text.size())
                fail("Unterminated string");
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case '"':
                out += QLatin1Char('"');
                break;
            case '\\':
                out += QLatin1Char('\\');
                break;
            case '/':
                out += QLatin1Char('/');
                break;
            case 'b':
                out += QLatin1Char('\b');
                break;
            case 'f':
                out += QLatin1Char('\f');
                break;
            case 'n':
                out += QLatin1Char('\n');
                break;
            case 'r':
                out += QLatin1Char('\r');
                break;
            case 't':
                out += QLatin1Char('\t');
                break;
            case 'u': {
                if (m_pos + 4 > m_text.size())
                    fail("Bad unicode escape");
                bool ok = false;
                const ushort code = m_text.mid(m_pos, 4).toUShort(&ok, 16);
                if (!ok)
                    fail("Bad unicode escape");
                m_pos += 4;
                out += QChar(code);
                break;
            }
            default:
                fail("Bad escape");
            }
        }
    }

    // A fraction or an exponent makes the number Real, whatever its value: 1000 is read as Integer
    // and 1e3 as Real.
    JsonValue parseNumber()
    {
        const qsizetype start = m_pos;
        bool real = false;
        if (m_text.at(m_pos) == QLatin1Char('-'))
            ++m_pos;
        // Requires at least one ASCII digit, so "-", "1." and "1e+" are refused.
        const auto digits = [&] {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit() && m_text.at(m_pos).unicode() < 128)
                ++m_pos;
            if (m_pos == from)
                fail("Bad number");
        };
        digits();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            real = true;
            ++m_pos;
            digits();
        }
        if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            real = true;
            ++m_pos;
            if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('+') || m_text.at(m_pos) == QLatin1Char('-')))
                ++m_pos;
            digits();
        }
        const QString text = m_text.mid(start, m_pos - start);
        bool ok = false;
        // A whole number too large for 64 bits falls through and is kept as Real.
        // 9223372036854775808 is read this way, and toInteger() on it then throws.
        if (!real) {
            const qint64 integer = text.toLongLong(&ok);
            if (ok)
                return JsonValue(integer);
        }
        const double value = text.toDouble(&ok);
        if (!ok)
            fail("Bad number");
        return JsonValue(value);
    }

    // A reference, not a copy: the text must outlive the reader. parse() meets this by using the
    // reader within a single expression.
    const QString &m_text;
    qsizetype m_pos = 0;
};

JsonValue JsonValue::parse(const QString &text)
{
    return JsonReader(text).parseDocument();
}

} // namespace core
