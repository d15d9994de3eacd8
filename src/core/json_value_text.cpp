/*
 * Turns a scalar JSON value into text by its type; null, arrays, objects and undefined come out as
 * a null QString.
 */
#include "core/json_value_text.h"

namespace core {

QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

} // namespace core
