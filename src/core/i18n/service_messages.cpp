#include "core/i18n/service_messages.h"

#include "core/errors.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace ZeltoServiceMessages {

namespace {

const QString kPrefixes[] = {QStringLiteral("Bad state: "), QStringLiteral("Invalid argument(s): "),
                             QStringLiteral("FormatException: "), QStringLiteral("FileSystemException: "),
                             QStringLiteral("Exception: "), QStringLiteral("Unsupported operation: ")};

struct Pattern
{
    QString key;
    QRegularExpression match;
    QList<int> places; // the number of each "%N" in the order the captures stand
};

// Guard codes: upper-case words joined by "_", then an optional ":" and what the guard adds.
const QRegularExpression &codeShape()
{
    static const QRegularExpression shape(QStringLiteral("^([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)(?::\\s*(.*))?$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return shape;
}

const std::vector<Pattern> &compiledPatterns()
{
    static const std::vector<Pattern> compiled = [] {
        static const QRegularExpression slot(QStringLiteral("%([1-9])"));
        std::vector<Pattern> list;
        for (const QString &key : patterns()) {
            Pattern pattern{key, {}, {}};
            QString expression = QStringLiteral("^");
            qsizetype at = 0;
            for (auto it = slot.globalMatch(key); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                expression += QRegularExpression::escape(key.mid(at, m.capturedStart() - at));
                expression += QStringLiteral("(.+?)");
                pattern.places.append(m.captured(1).toInt());
                at = m.capturedEnd();
            }
            expression += QRegularExpression::escape(key.mid(at)) + QStringLiteral("$");
            pattern.match = QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
            list.push_back(std::move(pattern));
        }
        // The longest fixed wording first, so "Cannot post %1 %2: its total is negative" wins over
        // "Cannot post %1".
        std::stable_sort(list.begin(), list.end(), [](const Pattern &a, const Pattern &b) {
            return a.key.size() - a.places.size() * 2 > b.key.size() - b.places.size() * 2;
        });
        return list;
    }();
    return compiled;
}

QString inLanguage(const QString &language, const QString &text)
{
    return ZeltoI18n::translateFor(language, text);
}

bool isKnownKey(const QString &text)
{
    return ZeltoCatalogs::phraseCatalog().find(text) != nullptr;
}

QString sentence(const QString &message, const QString &language, int depth = 0);

// A value inside a message that is itself a message of the catalogue (a JSON reader's "Unexpected
// character" inside "… (at character 7)") reads in the language; any other value stays as written.
QString value(const QString &text, const QString &language, int depth)
{
    static const QRegularExpression sentenceLike(QStringLiteral("[A-Za-z]+ [A-Za-z]+"));
    if (depth >= 2)
        return text;
    const QRegularExpressionMatch code = codeShape().match(text);
    if ((isKnownKey(text) && text.contains(sentenceLike)) || (code.hasMatch() && isKnownKey(code.captured(1))))
        return sentence(text, language, depth + 1);
    return text;
}

// The message as the catalogue reads it: a known text, a guard code or a pattern with its values;
// none when the catalogue holds no reading of it.
std::optional<QString> catalogueSentence(const QString &message, const QString &language, int depth)
{
    if (isKnownKey(message))
        return inLanguage(language, message);
    if (const QRegularExpressionMatch code = codeShape().match(message); code.hasMatch()) {
        const QString name = code.captured(1);
        if (isKnownKey(name)) {
            const QString detail = code.captured(2).trimmed();
            const QString said = inLanguage(language, name);
            return detail.isEmpty() ? said : said + QStringLiteral(": ") + detail;
        }
    }
    for (const Pattern &pattern : compiledPatterns()) {
        const QRegularExpressionMatch m = pattern.match.match(message);
        if (!m.hasMatch())
            continue;
        QString result = inLanguage(language, pattern.key);
        // Values go in one pass, so a value that itself holds "%2" stays as typed.
        QString filled;
        static const QRegularExpression slot(QStringLiteral("%([1-9])"));
        qsizetype at = 0;
        for (auto it = slot.globalMatch(result); it.hasNext();) {
            const QRegularExpressionMatch s = it.next();
            filled += result.mid(at, s.capturedStart() - at);
            const int index = pattern.places.indexOf(s.captured(1).toInt());
            filled += index >= 0 ? value(m.captured(index + 1), language, depth) : s.captured(0);
            at = s.capturedEnd();
        }
        filled += result.mid(at);
        return filled;
    }
    return std::nullopt;
}

QString sentence(const QString &message, const QString &language, int depth)
{
    if (std::optional<QString> read = catalogueSentence(message, language, depth))
        return *read;
    return inLanguage(language, message);
}

// Whether the text is a person's already or the catalogues read it whole. Kurdish has no
// word-by-word fallback: a Latin text that reads in Kurdish is a text of the catalogues.
bool readsWhole(const QString &message, const QString &language)
{
    return ZeltoI18n::containsArabicScript(message) || catalogueSentence(message, language, 0)
        || inLanguage(QStringLiteral("ku"), message) != message;
}

// The words of SQLite, the file system and the standard library.
bool hasLibraryWording(const QString &message)
{
    static const QRegularExpression wording(QStringLiteral(
        "^(?:(?:UNIQUE|NOT NULL|CHECK|FOREIGN KEY|PRIMARY KEY) constraint failed|constraint failed|"
        "no such (?:table|column|index|trigger|function|savepoint)|table \\S+ has no column|"
        "database (?:is locked|table is locked|disk image is malformed|or disk is full|schema has changed)|"
        "disk I/O error|attempt to write a readonly database|unable to open database file|file is not a database|"
        "(?:SQL logic|syntax) error|near \"|out of memory|interrupted|cannot (?:start|commit|rollback) a transaction|"
        "(?:std::)?bad_alloc|Permission denied|No space left on device|No such file or directory|Read-only file system|"
        "Device or resource busy|Too many open files|Is a directory|Input/output error|Unknown error)"));
    return wording.match(message).hasMatch();
}

// A library's own text (SQLite, the file system, the standard library) or a guard code that
// nothing in the catalogues reads. On a page written in Arabic script any Latin text the
// catalogues do not read is none of the person's words; on a Latin page the program's own
// sentences are Latin too, so there only the libraries' wording and codes count.
bool isLibraryText(const QString &message, const QString &language)
{
    return !readsWhole(message, language)
        && (codeShape().match(message).hasMatch() || hasLibraryWording(message) || ZeltoI18n::isRtlLanguage(language));
}

// A text of the catalogues (a key or a translation of one) in the language; none for another text.
std::optional<QString> catalogueText(const QString &text, const QString &language)
{
    if (isKnownKey(text))
        return inLanguage(language, text);
    const QString kurdish = inLanguage(QStringLiteral("ku"), text);
    if (kurdish == text)
        return std::nullopt;
    return inLanguage(language, kurdish);
}

} // namespace

QString withoutKindPrefix(const QString &errorText)
{
    QString text = errorText.trimmed();
    for (bool again = true; again;) {
        again = false;
        for (const QString &prefix : kPrefixes) {
            if (text.startsWith(prefix)) {
                text = text.mid(prefix.size()).trimmed();
                again = true;
            }
        }
    }
    return text;
}

const QStringList &patterns()
{
    static const QStringList keys = [] {
        static const QRegularExpression slot(QStringLiteral("%[1-9]"));
        QStringList list;
        for (const auto &entry : ZeltoCatalogs::phraseCatalog().entries) {
            if (entry.first.contains(slot))
                list.append(entry.first);
        }
        return list;
    }();
    return keys;
}

QString forPerson(const QString &errorText, const QString &language)
{
    const QString message = withoutKindPrefix(errorText);
    if (message.isEmpty())
        return message;
    const QString shownIn = language.isEmpty() ? ZeltoI18n::language() : language;
    if (readsWhole(message, shownIn))
        return sentence(message, shownIn);
    // A lead of the catalogue with the failure after it ("Saved, but the ledger could not be
    // brought up to date: disk I/O error"): the lead, then the failure as a person reads it.
    for (qsizetype colon = message.indexOf(u':'); colon > 0; colon = message.indexOf(u':', colon + 1)) {
        const QString rest = message.mid(colon + 1).trimmed();
        if (rest.isEmpty())
            break;
        if (const std::optional<QString> lead = catalogueText(message.left(colon + 1), shownIn))
            return *lead + QLatin1Char(' ') + forPerson(rest, shownIn);
    }
    return isLibraryText(message, shownIn) ? inLanguage(shownIn, systemFailure()) : sentence(message, shownIn);
}

QString forPerson(const std::exception &error, const QString &language)
{
    const QString text = QString::fromUtf8(error.what());
    if (isSystemFailure(text, language))
        qWarning().noquote() << "ZELTO system error:" << text;
    return forPerson(text, language);
}

bool isSystemFailure(const QString &errorText, const QString &language)
{
    const QString message = withoutKindPrefix(errorText);
    return !message.isEmpty() && !readsWhole(message, language.isEmpty() ? ZeltoI18n::language() : language);
}

const QString &systemFailure()
{
    static const QString key = QStringLiteral("A system error occurred; the details were written to the program's log");
    return key;
}

} // namespace ZeltoServiceMessages
