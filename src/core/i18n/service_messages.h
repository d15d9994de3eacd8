#pragma once

#include <QString>

#include <exception>

// A failure of a service as a screen shows it: the kind prefix the error text carries ("Bad state: ",
// "Invalid argument(s): ", ...) stays as it is, and the service's message after it is shown in the
// interface language (resources/i18n/catalog.service_messages.tsv holds the messages).
namespace ZeltoServiceMessages {

// The error's text with its message translated into the active language.
QString shown(const std::exception &error);
// The same without the kind prefix.
QString shownWithoutPrefix(const std::exception &error);
// A message text (with or without a kind prefix) in the active language.
QString translated(const QString &errorText);

} // namespace ZeltoServiceMessages
