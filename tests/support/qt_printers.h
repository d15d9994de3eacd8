/*
 * Google Test prints the values of a failed assertion through these overloads, so a message shows
 * strings in quotes and lists in brackets.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}
