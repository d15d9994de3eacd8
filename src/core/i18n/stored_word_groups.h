#pragma once

#include "core/i18n/stored_words.h"

#include <QString>

#include <optional>

namespace ZeltoStoredWords {

// The stored words of one place that read their own way there: the status of a service ticket
// ("received" is a device taken in, not money), the module and action of a notification, the kind
// of an expense. The rows come from resources/i18n/word_groups*.tsv (group, stored word, then the
// Kurdish, Arabic, Persian, English and Turkish forms). An open group (no fallback) reads a word it
// lacks as the shared table has it, else as stored; a closed group reads every word it lacks as its
// fallback word ("Draft" for a status outside the list).
class Group
{
public:
    explicit Group(QString name, QString fallback = {});

    const QString &name() const { return m_name; }
    // The group's forms of the word, else the shared table's (open) or the fallback's (closed).
    std::optional<Forms> forms(const QString &stored) const;
    bool contains(const QString &stored) const;
    // The word in the language (the active interface language when empty).
    QString text(const QString &stored, const QString &language = {}) const;
    QString operator()(const QString &stored, const QString &language = {}) const { return text(stored, language); }

private:
    QString m_name;
    QString m_fallback;
};

// The forms of a word of a group, or nothing when the group's file lacks it (no fallbacks).
std::optional<Forms> groupForms(const QString &group, const QString &stored);

} // namespace ZeltoStoredWords
