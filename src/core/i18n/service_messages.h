#pragma once

#include <QString>
#include <QStringList>

#include <exception>

// A failure as a person reads it: the kind prefix of the error text ("Bad state: ",
// "Invalid argument(s): ", ...) is dropped, a guard code ("ACCOUNTING_PERIOD_LOCKED", with or
// without a ":detail" after it) reads as its sentence with the detail after it, a message that
// carries values ("Insufficient stock for Rice") reads through its catalogue pattern
// ("Insufficient stock for %1") with the values kept, and any other message is translated whole
// (resources/i18n/catalog.service_messages.tsv holds the messages and codes). A library's own text
// that nothing in the catalogues reads ("disk I/O error", "Permission denied", a guard code of no
// catalogue; on a right-to-left page any Latin text no catalogue reads) is never shown: the
// person reads the system-failure sentence, after the lead of the catalogue that stands before it,
// and the exception overload writes the error's text to the log.
namespace ZeltoServiceMessages {

// The error in the language (the active interface language when empty).
QString forPerson(const std::exception &error, const QString &language = {});
// An error or message text, with or without a kind prefix, in the language.
QString forPerson(const QString &errorText, const QString &language = {});

// The same in the active language, for the screens that show a failure.
inline QString shown(const std::exception &error)
{
    return forPerson(error);
}
inline QString shownWithoutPrefix(const std::exception &error)
{
    return forPerson(error);
}
inline QString translated(const QString &errorText)
{
    return forPerson(errorText);
}

// Whether nothing in the catalogues reads the text whole: a library's own text, alone or after a
// lead of the catalogue ("Saved, but the ledger could not be brought up to date: disk I/O error"),
// or a sentence the program wrote for a Latin page. Such a text belongs in the log.
bool isSystemFailure(const QString &errorText, const QString &language = {});
// The catalogue key of the sentence shown for a library's own text.
const QString &systemFailure();

// The text without its kind prefix, untranslated.
QString withoutKindPrefix(const QString &errorText);
// The catalogue's patterns of messages that carry values ("%1", "%2", ...), in catalogue order.
const QStringList &patterns();

} // namespace ZeltoServiceMessages
