#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QVariant>

// Value conversions of a restore: snapshot values fitted to the declared column types.
namespace backup_restore {

QVariant portableRestoreValue(const QJsonValue &value, const QString &declaredType);
qint64 portableRestoreInt(const QJsonValue &value, qint64 fallback);
double portableRestoreDouble(const QJsonValue &value, double fallback);
// A wallet row with a usable id, a unique name (regardless of case), a known currency, a positive
// rate, a colour in range and a 0/1 active flag.
QJsonObject normalizePortableWalletRow(const QJsonObject &row, QSet<QString> &usedNames, int position);

} // namespace backup_restore
