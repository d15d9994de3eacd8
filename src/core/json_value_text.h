#pragma once

#include <QJsonValue>
#include <QString>

namespace core {

// A JSON value read "as text": a string as it is, a number in its shortest exact form, true or
// false for a boolean, empty for anything else.
QString jsonValueText(const QJsonValue &value);

} // namespace core
