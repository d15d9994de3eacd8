/*
 * Translates texts composed of stored words by breaking them down until a piece matches the shared
 * table. The text function tries the whole text, then a bracketed tag with its note, then the
 * parts between bullet separators. Each part is tried as a word, as a lead with a name, and as a
 * lead with a document number, and stays as written if none fits. The table is built on first use
 * and not changed afterwards, and walletText adds the currency on top of text.
 */
#include "core/i18n/stored_words.h"

#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"

#include <QHash>
#include <QRegularExpression>

namespace ZeltoStoredWords {

namespace {

const QHash<QString, Forms> &table()
{
    static const QHash<QString, Forms> words = [] {
        QHash<QString, Forms> built;
        // File order sets priority: the first row for a key is kept, so a fixed name overrides the
        // same key in stored_words.
        for (const QString &file : {QStringLiteral("catalog.fixed_names"), QStringLiteral("stored_words")}) {
            for (const QStringList &row : ZeltoCatalogs::readTableRows(file)) {
                if (row.size() >= 6 && !built.contains(row.at(0)))
                    built.insert(row.at(0), Forms{row.at(1), row.at(2), row.at(3), row.at(4), row.at(5)});
            }
        }
        return built;
    }();
    return words;
}

const QString kJoin = QStringLiteral(" \u2022 ");

// Lead words written before a name ("Transfer to " + wallet).
const QStringList &leadWords()
{
    static const QStringList leads{word::transferTo,       word::transferFrom,     word::invoiceVoided,
                                   word::invoiceRestored,  word::vaultTransferTo,  word::vaultReceivedFrom};
    return leads;
}

// Lead words written before a document number ("Payroll " + the period's number). Only a number
// may follow them, so "Payroll Payable", an account's name, is no lead word and its number.
const QStringList &numberedLeads()
{
    static const QStringList leads{word::payrollOf, word::stockCountPosted};
    return leads;
}

// Needs two to eight capitals and at least one hyphenated group: "PAY-2026-000001" passes, while
// "Payable" fails.
bool isDocumentNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[A-Z]{2,8}(-[0-9A-Z]+)+$"));
    return number.match(text).hasMatch();
}

// The pointer goes into the static table, which is not modified once built, so it stays valid
// after the call.
const Forms *find(const QString &key)
{
    const auto it = table().constFind(key);
    return it == table().constEnd() ? nullptr : &it.value();
}

QString part(const QString &piece, const QString &language)
{
    const QString key = piece.trimmed();
    if (const Forms *forms = find(key))
        return forms->in(language);
    // Requires a space after the lead and at least one character beyond it. For "Transfer to Bank"
    // the lead is 11 characters, the space sits at index 11 and the name starts at 12; "Transfer
    // to" alone does not match.
    const auto leads = [&key](const QString &lead) {
        return key.size() > lead.size() + 1 && key.startsWith(lead) && key.at(lead.size()) == QLatin1Char(' ');
    };
    for (const QString &lead : leadWords()) {
        if (leads(lead)) {
            // The name after it reads as wallet names read: a name the program gave in the language.
            const QString name = key.mid(lead.size() + 1);
            const Forms *named = find(name);
            // A lead without a table row is passed over, and the piece can end up returned as
            // written.
            if (const Forms *forms = find(lead))
                return forms->in(language) + QLatin1Char(' ') + (named ? named->in(language) : name);
        }
    }
    for (const QString &lead : numberedLeads()) {
        if (leads(lead) && isDocumentNumber(key.mid(lead.size() + 1))) {
            // Cutting at the lead's length keeps the space, so "Payroll PAY-2026-000001" becomes
            // the translated lead followed by " PAY-2026-000001".
            if (const Forms *forms = find(lead))
                return forms->in(language) + key.mid(lead.size());
        }
    }
    // Returns the untrimmed input, so an unknown piece keeps its own spacing.
    return piece;
}

QString joined(const QString &text, const QString &language)
{
    if (!text.contains(kJoin))
        return part(text, language);
    QStringList pieces = text.split(kJoin);
    for (QString &piece : pieces)
        piece = part(piece, language);
    return pieces.join(kJoin);
}

} // namespace

// Codes are compared exactly, so callers pass a normalized one; anything unmatched gets English.
const QString &Forms::in(const QString &language) const
{
    if (language == QLatin1String("ku"))
        return ku;
    if (language == QLatin1String("ar"))
        return ar;
    if (language == QLatin1String("fa"))
        return fa;
    if (language == QLatin1String("tr"))
        return tr;
    return en;
}

const QStringList &written()
{
// Expands each list entry to its constant and a comma; the trailing comma is valid in a braced
// initializer.
#define ZELTO_STORED_WORD(name, stored) word::name,
    static const QStringList words{ZELTO_STORED_WORDS(ZELTO_STORED_WORD)};
#undef ZELTO_STORED_WORD
    return words;
}

std::optional<Forms> forms(const QString &stored)
{
    if (const Forms *found = find(stored.trimmed()))
        return *found;
    return std::nullopt;
}

bool contains(const QString &stored)
{
    return find(stored.trimmed()) != nullptr;
}

QString text(const QString &stored, const QString &language)
{
    if (stored.trimmed().isEmpty())
        return stored;
    const QString code = ZeltoI18n::normalizeLanguage(language.isEmpty() ? ZeltoI18n::language() : language);
    // The whole text goes first, so a table key that itself contains the separator or a bracket is
    // not split.
    if (const Forms *found = find(stored.trimmed()))
        return found->in(code);
    // "[General • Cash • Wallet] typed note": the tag's parts, then the note.
    static const QRegularExpression tagged(QStringLiteral("^\\s*\\[([^\\]]*)\\]\\s*(.*)\\z"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // The tag ends at the first closing bracket and the note may span several lines. "[General •
    // Cash] note" gives "General • Cash" and "note", each translated separately and rejoined with
    // one space.
    const QRegularExpressionMatch match = tagged.match(stored);
    if (match.hasMatch()) {
        const QString note = match.captured(2);
        return QStringLiteral("[") + joined(match.captured(1), code) + QStringLiteral("]")
            + (note.isEmpty() ? QString() : QStringLiteral(" ") + joined(note, code));
    }
    return joined(stored, code);
}

QString walletText(const QString &storedName, const QString &currency, const QString &language)
{
    const QString name = text(storedName.trimmed(), language);
    const QString code = currency.trimmed();
    // The check runs on the translated name: "Cash • IQD" with IQD is left alone if its last part
    // is still IQD, whereas "Cash" gains the suffix. A name equal to the code is not doubled, and
    // an empty name yields the code alone.
    if (code.isEmpty() || name.endsWith(kJoin + code) || name == code)
        return name;
    return name.isEmpty() ? code : name + kJoin + code;
}

} // namespace ZeltoStoredWords
