#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

// JSON whose bytes matter: objects keep their insertion order, integers and reals stay apart.
// QJsonDocument sorts keys and is used only for input whose bytes are never hashed or compared.
namespace core {

class JsonValue
{
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Object };
    using Member = std::pair<QString, JsonValue>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) { }
    JsonValue(bool value);
    JsonValue(int value);
    JsonValue(qint64 value);
    JsonValue(double value);
    JsonValue(const QString &value);
    JsonValue(const char *value);

    static JsonValue array(std::vector<JsonValue> items = {});
    static JsonValue object(std::vector<Member> members = {});
    // Maps become objects in the map's key order; lists become arrays.
    static JsonValue fromVariant(const QVariant &value);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isObject() const { return m_type == Type::Object; }
    bool isArray() const { return m_type == Type::Array; }

    bool toBool() const { return m_bool; }
    // A real is cut toward zero; one outside the 64-bit range (or not finite) throws FormatError.
    qint64 toInteger() const;
    double toReal() const;
    QString toString() const { return m_string; }
    const std::vector<JsonValue> &items() const { return m_items; }
    const std::vector<Member> &members() const { return m_members; }
    // The member of that key, or null.
    JsonValue value(const QString &key) const;
    // The same without a copy: a reference to the member, or to a shared null value.
    const JsonValue &member(const QString &key) const;
    bool contains(const QString &key) const;

    // Objects: replaces the value of an existing key in place, else appends.
    JsonValue &insert(const QString &key, const JsonValue &value);
    JsonValue &insert(const QString &key, JsonValue &&value);
    // Arrays: appends.
    JsonValue &append(const JsonValue &value);
    JsonValue &append(JsonValue &&value);

    QVariant toVariant() const;

    // Compact text without blanks.
    QString toCompactText() const;
    // Text indented by two spaces.
    QString toIndentedText() const;

    // Parses JSON text; throws FormatError on malformed input. Nesting deeper than 256 levels is
    // refused.
    static JsonValue parse(const QString &text);

    bool operator==(const JsonValue &other) const;

private:
    friend class JsonReader;
    // An object of members read from text: a repeated key keeps its first place and takes the
    // last value, as insert() would.
    static JsonValue readObject(std::vector<Member> &&members);
    void write(QString &out, int indent, int depth) const;
    qsizetype find(const QString &key) const;
    void indexMembers();

    // Objects larger than this keep a key index beside their ordered members.
    static constexpr size_t kIndexThreshold = 16;

    Type m_type = Type::Null;
    bool m_bool = false;
    qint64 m_integer = 0;
    double m_real = 0;
    QString m_string;
    std::vector<JsonValue> m_items;
    std::vector<Member> m_members;
    QHash<QString, qsizetype> m_index; // key to position in m_members; empty for small objects
};

// A real number read from outside as a 64-bit integer, cut toward zero; throws FormatError naming
// the value when it lies outside the range or is not finite.
qint64 integerFromReal(double value);

// Escapes a string as a JSON string literal with its quotes.
QString jsonQuote(const QString &text);

} // namespace core
