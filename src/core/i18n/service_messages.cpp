#include "core/i18n/service_messages.h"

#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"

namespace ZeltoServiceMessages {

namespace {

const QString kPrefixes[] = {QStringLiteral("Bad state: "), QStringLiteral("Invalid argument(s): "),
                             QStringLiteral("FormatException: "), QStringLiteral("FileSystemException: ")};

} // namespace

QString translated(const QString &errorText)
{
    for (const QString &prefix : kPrefixes) {
        if (errorText.startsWith(prefix))
            return prefix + ZeltoI18n::translate(errorText.mid(prefix.size()).trimmed());
    }
    return ZeltoI18n::translate(errorText.trimmed());
}

QString shown(const std::exception &error)
{
    return translated(core::errorText(error));
}

QString shownWithoutPrefix(const std::exception &error)
{
    return ZeltoI18n::translate(QString::fromUtf8(error.what()).trimmed());
}

} // namespace ZeltoServiceMessages
