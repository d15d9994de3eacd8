/*
 * Looks up stored words that read their own way in one place, using a two-level table built on
 * first use and only read afterwards. A Group's forms tries the group's own row first. If that is
 * missing, an open group goes to the shared table and a closed one to its fallback word. Its text
 * picks the language from that result and returns the input unchanged when nothing is found.
 */
#include "core/i18n/stored_word_groups.h"

#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"

#include <QHash>

#include <utility>

namespace ZeltoStoredWords {

namespace {

// Keyed by group, then by the stored word.
const QHash<QString, QHash<QString, Forms>> &groups()
{
    static const QHash<QString, QHash<QString, Forms>> all = [] {
        QHash<QString, QHash<QString, Forms>> built;
        for (const QStringList &row : ZeltoCatalogs::readTableRows(QStringLiteral("word_groups"))) {
            // A usable row has a group name and all five forms after the stored word; shorter rows
            // are dropped.
            if (row.size() < 7 || row.at(0).isEmpty())
                continue;
            QHash<QString, Forms> &group = built[row.at(0)];
            // The first row for a word in a group wins, so later duplicates change nothing.
            if (!group.contains(row.at(1)))
                group.insert(row.at(1), Forms{row.at(2), row.at(3), row.at(4), row.at(5), row.at(6)});
        }
        return built;
    }();
    return all;
}

} // namespace

std::optional<Forms> groupForms(const QString &group, const QString &stored)
{
    const auto found = groups().constFind(group);
    if (found == groups().constEnd())
        return std::nullopt;
    const auto word = found->constFind(stored.trimmed());
    if (word == found->constEnd())
        return std::nullopt;
    return *word;
}

Group::Group(QString name, QString fallback) : m_name(std::move(name)), m_fallback(std::move(fallback)) {}

std::optional<Forms> Group::forms(const QString &stored) const
{
    if (std::optional<Forms> own = groupForms(m_name, stored))
        return own;
    if (m_fallback.isEmpty())
        return ZeltoStoredWords::forms(stored);
    if (std::optional<Forms> fallback = groupForms(m_name, m_fallback))
        return fallback;
    // The fallback word may have no row in the group, so the shared table is asked for it; the
    // result can still be empty.
    return ZeltoStoredWords::forms(m_fallback);
}

bool Group::contains(const QString &stored) const
{
    // A closed group contains only its own rows, although forms also answers for other words
    // through the fallback.
    return groupForms(m_name, stored) || (m_fallback.isEmpty() && ZeltoStoredWords::contains(stored));
}

QString Group::text(const QString &stored, const QString &language) const
{
    const QString code = ZeltoI18n::normalizeLanguage(language.isEmpty() ? ZeltoI18n::language() : language);
    if (const std::optional<Forms> found = forms(stored))
        return found->in(code);
    return stored;
}

} // namespace ZeltoStoredWords
