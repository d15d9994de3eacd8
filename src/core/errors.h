#pragma once

#include <QString>

#include <stdexcept>

// The four kinds of failure the system reports. what() is the bare message; errorText() gives the
// prefixed form for the places that show or store the raw error text.
namespace core {

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

// A rule of the system was violated (also the codes of database guard triggers).
class StateError : public Error
{
public:
    using Error::Error;
};

// An argument was invalid.
class ArgumentError : public Error
{
public:
    using Error::Error;
};

// A file or payload did not have the expected format.
class FormatError : public Error
{
public:
    using Error::Error;
};

// The data folder could not be used.
class FileSystemError : public Error
{
public:
    using Error::Error;
};

// "Bad state: ", "Invalid argument(s): ", "FormatException: " before the message; other errors as
// they are.
QString errorText(const std::exception &error);

// The message with those prefixes taken off, as screens show it.
QString strippedErrorText(const QString &text);

} // namespace core

using core::ArgumentError;
using core::FileSystemError;
using core::FormatError;
using core::StateError;
