/*
 * Turns a caught exception into text prefixed by its kind, and takes such prefixes off again.
 */
#include "core/errors.h"

namespace core {

QString errorText(const std::exception &error)
{
    const QString message = QString::fromUtf8(error.what());
    // The tested classes are siblings, so the order of these casts does not matter.
    if (dynamic_cast<const StateError *>(&error))
        return QStringLiteral("Bad state: ") + message;
    if (dynamic_cast<const ArgumentError *>(&error))
        return QStringLiteral("Invalid argument(s): ") + message;
    if (dynamic_cast<const FormatError *>(&error))
        return QStringLiteral("FormatException: ") + message;
    if (dynamic_cast<const FileSystemError *>(&error))
        return QStringLiteral("FileSystemException: ") + message;
    return message;
}

QString strippedErrorText(const QString &text)
{
    static const QString prefixes[] = {
        QStringLiteral("Bad state: "),
        QStringLiteral("Invalid argument(s): "),
        QStringLiteral("FormatException: "),
    };
    QString result = text.trimmed();
    // One pass in array order, so stacked prefixes go only in that order: "Bad state:
    // FormatException: x" gives "x", but "FormatException: Bad state: x" gives "Bad state: x".
    for (const QString &prefix : prefixes) {
        if (result.startsWith(prefix))
            result = result.mid(prefix.size()).trimmed();
    }
    return result;
}

} // namespace core
